// Particles and trails of the remastered flight scene: the snapshot's particle effects and trails
// turned once a frame into camera-facing or stretched quads, built in camera space where sizes are
// pixels, then handed to a scene as premultiplied overlay billboards, by region or by owner.
#pragma once

#include <stdint.h>

#include "scene/scene.h"
#include "scene/world.h"

struct KelvoCommandBuffer;
struct KelvoTexture;
struct QorRemasterAssets;
struct QorRemasterFlightView;
struct QorRemasterSpriteFrame;
struct QorSnapshot;

// The camera frame quads are built in. A world point p maps to camera space as
// rotation * (p - origin) + eye; a camera-space corner c back to scene space as
// inverse_rotation * c + camera_position.
struct QorRemasterEffectView {
    KelvoWorldPos origin;
    float eye[3];
    float rotation[9];  // world to camera, rows
    float camera_position[3];
    float inverse_rotation[9];  // camera to scene, rows
    float focal_x, focal_y;     // pixels
    float pixel_scale;          // pixels per unit of size at the reference focal length
    float near;
};
static_assert(sizeof(QorRemasterEffectView) == 124, "origin, eye, rotation, position, inverse, focal, scale, near");

enum {
    QOR_REMASTER_PARTICLE_QUADS = 3600,
    QOR_REMASTER_TRAIL_QUADS_FIRST = 256,
    QOR_REMASTER_TRAIL_QUADS_MAX = 32768,
};

struct QorRemasterParticleQuad {
    uint32_t owner_key;  // slot in the low 16 bits, signature in the high 16
    uint8_t has_owner, region, attached_a, attached_b;
    KelvoTexture *texture;
    float corners[4][3];  // scene space
    float prev_corners[4][3];
    float uvs[4][2];
    float color[4];  // linear RGB premultiplied by alpha, then alpha
    uint8_t has_prev;
};

struct QorRemasterParticles {
    QorRemasterParticleQuad *quads;  // QOR_REMASTER_PARTICLE_QUADS, made at creation
    uint32_t count, capacity, cap_hit;
};

struct QorRemasterTrailQuad {
    uint32_t owner_key;
    uint32_t region;
    KelvoTexture *texture;
    float corners[4][3];
    float uvs[4][2];
    float colors[4][4];
};

struct QorRemasterTrails {
    QorRemasterTrailQuad *quads;  // grows from 256 by doubling up to 32,768; never shrinks
    uint32_t count, capacity, cap_hit;
};

// The frame view of the flight scene, with its camera rotation (3x3 rows).
void QorRemasterEffectView_Main(QorRemasterEffectView *out, const QorRemasterFlightView *view, const float rotation[9]);
// For a scene built in camera space: eye may be null (0); focal lengths from the camera's viewport
// (each side at least 1) and half angles.
void QorRemasterEffectView_EyeLocal(QorRemasterEffectView *out, const KelvoWorldPos *origin, const float *eye,
                                    const float rotation[9], const KelvoSceneCamera *camera, float pixel_scale);

// Null on allocation failure; Destroy ignores null.
QorRemasterParticles *QorRemasterParticles_Create(void);
void QorRemasterParticles_Destroy(QorRemasterParticles *particles);
QorRemasterTrails *QorRemasterTrails_Create(void);
void QorRemasterTrails_Destroy(QorRemasterTrails *trails);

// Rebuild every quad; the command buffer must be given and is not used otherwise. The previous
// snapshot and view are optional (no previous corners without them).
void QorRemasterParticles_Prepare(QorRemasterParticles *particles, KelvoCommandBuffer *command_buffer,
                                  const QorSnapshot *snapshot, const QorSnapshot *previous, QorRemasterAssets *assets,
                                  const QorRemasterEffectView *view, const QorRemasterEffectView *previous_view);
void QorRemasterTrails_Prepare(QorRemasterTrails *trails, KelvoCommandBuffer *command_buffer,
                               const QorSnapshot *snapshot, QorRemasterAssets *assets,
                               const QorRemasterEffectView *view);

// Add the prepared quads of one region, or of one owner object, in prepared order. With a snapshot,
// particles of the player's own craft are left out while its view hides them: attached flag B in
// film playback, attached flag A in the external view.
void QorRemasterParticles_SubmitRegion(const QorRemasterParticles *particles, KelvoScene *scene,
                                       const QorSnapshot *snapshot, uint32_t region);
void QorRemasterParticles_SubmitOwner(const QorRemasterParticles *particles, KelvoScene *scene,
                                      const QorSnapshot *snapshot, uint16_t slot, uint16_t signature);
void QorRemasterTrails_SubmitRegion(const QorRemasterTrails *trails, KelvoScene *scene, uint32_t region);
void QorRemasterTrails_SubmitOwner(const QorRemasterTrails *trails, KelvoScene *scene, uint16_t slot,
                                   uint16_t signature);

// ---- The pieces the tests and the fuzz targets reach ----

// Resolves a model type's texture frame (1-based): its texture and UV rectangle, and in width
// and height its classic size in pixels; 0 when there is none to draw.
struct FlEffectFrames {
    int (*resolve)(void *user, int32_t model_type, int32_t frame, QorRemasterSpriteFrame *out);
    void *user;
};
// The resolver over the asset set and the snapshot's exports.
FlEffectFrames fl_effect_frames(QorRemasterAssets *assets);

void fl_particles_prepare(QorRemasterParticles *particles, const QorSnapshot *snapshot, const QorSnapshot *previous,
                          const FlEffectFrames *frames, const QorRemasterEffectView *view,
                          const QorRemasterEffectView *previous_view);
void fl_trails_prepare(QorRemasterTrails *trails, const QorSnapshot *snapshot, const FlEffectFrames *frames,
                       const QorRemasterEffectView *view);
// A world point (integer position and float offset, which may be null) in camera space.
void fl_effect_to_camera(const QorRemasterEffectView *view, const int32_t position[3], const float offset[3],
                         float out[3]);
// The four camera-space corners of a particle: mode 0 faces the camera, 1 and 2 stretch from head
// to tail. 0 when the quad cannot be built (behind the near plane, not finite).
int fl_particle_corners(const QorRemasterEffectView *view, int32_t mode, const float head[3], const float tail[3],
                        float width, float height, float size, float out[4][3]);
