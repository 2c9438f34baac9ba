// The parts of the classic flight that are not meshes, as the remastered flight scene draws
// them: the frame's point lights (with the player craft's pulsing lights), camera-facing sprite
// billboards (explosions, sprite projectiles, the flames of burning wrecks) sorted back to front, backdrop quads at
// infinity (planets, nebulae, suns) and the lens flares of suns and explosions. Every quad is built in view space (x
// right, y down, z forward) and reaches the scene through one routine, fl_submit_view_quad_ex.
#pragma once

#include <stdint.h>

#include "remaster/flight/flight_pose.h"
#include "remaster/ui/assets.h"
#include "scene/scene.h"

struct QorRemasterPointLightSettings;
struct QorSnapshot;
struct QorSnapshotCamera;
struct QorRemasterAssets;
struct QorRemasterFlightView;

enum {
    QOR_REMASTER_FLIGHT_LENS_ELEMENTS = 7,
    QOR_REMASTER_FLIGHT_LENS_DEPTH = 4096,  // the view depth of every lens element's quad
};

// The scene stages of view quads.
enum { FL_STAGE_BACKDROP = 0, FL_STAGE_BILLBOARD = 1, FL_STAGE_LENS = 2 };

// The camera basis that turns view-space corners camera-local: p.x·R0 + p.y·R1 + p.z·R2 + eye.
struct FlViewBasis {
    float rotation[9];  // rows: the camera's right, down and forward axes in world space
    float eye[3];       // the camera position relative to the frame origin
};

// One backdrop quad: view-space corners in the order (+W, +H), (-W, +H), (-W, -H), (+W, -H),
// their UVs inside the frame (0 to 1 across it), and the atlas frame.
struct QorRemasterFlightBackdropQuad {
    float corners[4][3];
    float uvs[4][2];
    QorRemasterSpriteFrame frame;
};
static_assert(sizeof(QorRemasterFlightBackdropQuad) == 120, "corners, UVs, frame");

// A lens-flare source: camera-local position, its output pixel and its colour.
struct QorRemasterFlightLensSource {
    float position[3];
    float x, y;
    uint32_t argb;
};
static_assert(sizeof(QorRemasterFlightLensSource) == 24, "position, pixel, colour");

// A billboard in view space: centre x, y at depth z, half sizes W and H, roll (radians) and the
// shader value F.
struct FlBillboardSource {
    float x, y, z, W, H, roll, F;
};

// One pending billboard: its source, intensity, atlas frame, colour and the four camera-local
// corners of the last frame when it has them.
struct QorRemasterFlightBillboard {
    FlBillboardSource source;
    float intensity;
    QorRemasterSpriteFrame frame;
    uint32_t argb;
    float previous[4][3];
    int32_t has_previous;
};
static_assert(sizeof(QorRemasterFlightBillboard) == 128, "source, intensity, frame, colour, previous corners");

struct FlBillboardList {
    QorRemasterFlightBillboard records[2048];
    uint32_t count;
};

// What a sprite's size and place need of the frame's camera.
struct FlBillboardCamera {
    KelvoWorldPos position;
    float rotation[9];
    float focal;             // 512 when not above 0
    int32_t battle_station;  // the battle-station mission lifts the size cap of type 270
};

// The seven lens elements' atlas frames and their classic sizes.
struct FlLensFrames {
    QorRemasterSpriteFrame frames[QOR_REMASTER_FLIGHT_LENS_ELEMENTS];
    int32_t width[QOR_REMASTER_FLIGHT_LENS_ELEMENTS], height[QOR_REMASTER_FLIGHT_LENS_ELEMENTS];
};

// The frame's point lights: at most 256, the rest counted as dropped at the cap; the lights
// finalising refused (no range, no light, or not finite) counted as invalid.
struct FlLightPool {
    KelvoScenePointLight lights[256];
    uint32_t count, dropped, invalid;
};

extern const float fl_default_uvs[4][2];
extern const uint8_t fl_lens_frame[QOR_REMASTER_FLIGHT_LENS_ELEMENTS];
extern const uint16_t fl_lens_size[QOR_REMASTER_FLIGHT_LENS_ELEMENTS];
extern const uint32_t fl_lens_flash_argb[6];

float fl_srgb_to_linear(float c);

void fl_pool_add_light(FlLightPool *pool, const float position[3], float range, const float colour[3]);
// Scales every light's range and colour by the settings and compacts away the unusable ones;
// fills the shading record {min_distance, spec_weight, diffuse_wrap, contrib_cap} (cleared when
// point lights are off or none are held) and returns the count kept.
uint32_t fl_finalize_point_lights(FlLightPool *pool, const QorRemasterPointLightSettings *settings,
                                  float out_shading[4]);
// The player craft's pulsing lights at its pulse offset (along its rows A0, A2, A1), each whose
// bit of `mask` is clear, weighted by where the game time stands in its period.
void fl_derive_pulse_lights(const QorSnapshot *snapshot, const FlRows *rows, const float craft[3], uint32_t mask,
                            FlLightPool *pool);

// Steps of a sprite object's billboard without its atlas frame: 0 for debris, no frame, no size,
// nearer than depth 1 or a scale that wraps to 0 in 16 bits.
int fl_billboard_source(const QorSnapshotFlightObject *object, const FlBillboardCamera *camera, FlBillboardSource *out);
// The object's billboard pushed with its frame; intensity `explosion_strength` for explosions.
int fl_derive_object_billboard(const QorSnapshotFlightObject *object, QorRemasterAssets *assets,
                               const FlBillboardCamera *camera, float explosion_strength, FlBillboardList *list);
// The same with the last frame's camera-local corners (or null) for its motion.
int fl_derive_object_billboard_moving(const QorSnapshotFlightObject *object, QorRemasterAssets *assets,
                                      const FlBillboardCamera *camera, float explosion_strength,
                                      const float (*previous)[3], FlBillboardList *list);
// The camera-local corners an object's billboard had under the previous camera and its basis (the
// previous rotation and eye against this frame's origin); 0 when it made none.
int fl_bb_geometry_corners_local(const QorSnapshotFlightObject *object, const FlBillboardCamera *camera,
                                 const FlViewBasis *basis, float out[4][3]);
// The flames of a burning wreck: one billboard of its type-279 flame frame per intact fire mesh
// (mesh type 3), all at the wreck's centre, each turned further by the wreck's roll angle; the
// number pushed. Nothing without craft data, a flame frame or a depth of at least 1.
int fl_derive_wreck_flames(const QorSnapshotFlightObject *object, QorRemasterAssets *assets,
                           const FlBillboardCamera *camera, FlBillboardList *list);
// The same with each flame's last-frame corners, camera-local, from the matched previous wreck
// under the previous camera and its basis: a flame has them when the previous wreck (same type,
// class 1, genus 21, with craft data and a flame frame) had a flame of the same fire mesh.
int fl_derive_wreck_flames_moving(const QorSnapshotFlightObject *object, QorRemasterAssets *assets,
                                  const FlBillboardCamera *camera, const QorSnapshotFlightObject *previous,
                                  const FlBillboardCamera *previous_camera, const FlViewBasis *previous_basis,
                                  FlBillboardList *list);
// Appends while fewer than 2,048 are pending; the rest are dropped.
void fl_bb_push(FlBillboardList *list, const FlBillboardSource *source, const QorRemasterSpriteFrame *frame,
                const float (*previous)[3], float intensity);
// qsort order: larger depth first (back to front).
int fl_bb_depth_cmp(const void *a, const void *b);
void fl_submit_billboards(KelvoScene *scene, const FlViewBasis *basis, const FlBillboardList *list);

// One quad to the scene (premultiplied blend): corners made camera-local, UVs mapped into the
// frame's rectangle, every corner coloured (lin(rgb)·a·intensity, a). A frame without a texture,
// or a null scene, adds nothing. `lens` gives the stage-2 lens point; `previous` four
// camera-local corners of the last frame, or null.
void fl_submit_view_quad_ex(KelvoScene *scene, const FlViewBasis *basis, int32_t stage, const float corners[4][3],
                            const float uvs[4][2], const QorRemasterSpriteFrame *frame, uint32_t argb,
                            const QorRemasterFlightLensSource *lens, float value, const float (*previous)[3],
                            float intensity);

// The quads of the snapshot's shown backdrops under the camera rotation, at most `capacity`;
// returns their count. A strip draws only the segments whose points the snapshot holds.
uint32_t fl_derive_backdrops(const QorSnapshot *snapshot, QorRemasterAssets *assets, const float rotation[9],
                             QorRemasterFlightBackdropQuad *out, uint32_t capacity);

// Adds a source at a camera-local point while fewer than four are held and the point projects in
// front of the camera inside the viewport; 1 when added.
int fl_lens_add_source(const QorRemasterFlightView *view, QorRemasterFlightLensSource *sources, uint32_t *count,
                       const float point[3], uint32_t argb);
// The frame's sources: suns facing the camera first, then the flashes of dying explosions.
uint32_t fl_collect_lens_sources(const QorSnapshot *snapshot, const QorRemasterFlightView *view,
                                 const FlViewBasis *basis, QorRemasterFlightLensSource *sources);
// 0 when any of the seven elements lacks its classic size or its atlas frame.
int fl_lens_resolve_frames(QorRemasterAssets *assets, FlLensFrames *out);
// The seven elements of every source, element by element, at view depth 4,096. The flares'
// centre is the viewport's middle moved by the projection centre as the game's flare code moves
// it: right by (centre x - classic half width) and up by (centre y - classic half height), the
// vertical sense opposite to the view's own projection offset.
void fl_submit_lens_flares(KelvoScene *scene, const FlViewBasis *basis, const QorRemasterFlightView *view,
                           const QorSnapshotCamera *camera, const FlLensFrames *frames,
                           const QorRemasterFlightLensSource *sources, uint32_t count);
