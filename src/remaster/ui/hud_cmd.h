// The HUD's CMD target display: the targeted craft drawn in the CMD's picture-in-picture. A private
// scene built in eye space (the camera at the origin, the target the viewing distance in front),
// lit by the flight's directional lights and the target's own point lights, tone-mapped into a
// picture of the panel's size at output resolution, then put onto the HUD by a small draw list
// with the aim-point marker.
//
// How the display record and the layout are read here:
// - The panel (w0 x h0 at x, y) is the profile's "cmd_crt" anchor, in the profile's own units,
//   which its output transform scales into pixels.
// - The snapshot's object record carries the firing object's slot (`parent_slot`) but no link
//   slot, so a target's linked object is never found and only the target is drawn with its
//   shots and effects.
// - The aim point `focus` is in the target's model units, the same size as world units: it is
//   carried through the eye matrix's rotation divided by the model scale, then its translation.
#pragma once

#include <stdint.h>

#include "scene/scene.h"

struct KelvoCommandBuffer;
struct KelvoRenderPass;
struct KelvoTexture;
struct QorRemasterAssets;
struct QorSnapshot;

enum {
    QOR_REMASTER_HUD_CMD_BILLBOARDS = 1764,
    QOR_REMASTER_HUD_CMD_MESH_TABLES = 2,
    QOR_REMASTER_HUD_CMD_LIGHTS = 256,
    QOR_REMASTER_HUD_CMD_LIT_EFFECTS = 36,
};

// What a frame prepared; the first byte is the valid flag.
struct QorRemasterHudCmdPrepared {
    uint8_t valid;
    uint8_t marker;
    uint16_t profile_index;
    uint16_t target_slot, target_signature;
    uint16_t width, height;                  // the picture in pixels
    uint16_t display_width, display_height;  // the classic display
    float x, y, w, h;                        // destination in layout units
    float marker_x, marker_y;                // fractions of the display
    KelvoTexture *texture;
};
static_assert(sizeof(QorRemasterHudCmdPrepared) == 48, "flags, ids, sizes, rectangle, marker, texture");

// What the last preparation built, for the tests and the benchmarks.
struct QorRemasterHudCmdFrameCounts {
    uint32_t instances, mesh_tables, lights, dropped_lights, billboards;
    int32_t scene_created;  // the scene and picture were made anew for this frame
    int32_t msaa_samples;   // the count they were made for
};

int QorRemasterHudCmd_Init(void);
void QorRemasterHudCmd_Shutdown(void);
void QorRemasterHudCmd_Prepare(KelvoCommandBuffer *command_buffer, const QorSnapshot *snapshot,
                               QorRemasterAssets *assets, int32_t profile_index, int32_t width, int32_t height);
void QorRemasterHudCmd_PrepareDrawList(KelvoCommandBuffer *command_buffer, int32_t width, int32_t height);
void QorRemasterHudCmd_Render(KelvoCommandBuffer *command_buffer, KelvoRenderPass *pass, KelvoTexture *target,
                              int32_t width, int32_t height);
const QorRemasterHudCmdPrepared *QorRemasterHudCmd_Prepared(void);
void QorRemasterHudCmd_GetFrameCounts(QorRemasterHudCmdFrameCounts *out);
// The private scene, null before the first picture.
KelvoScene *QorRemasterHudCmd_Scene(void);

// ---- The billboard pool, which the fuzz target reaches with a fake frame resolver ----

struct QorRemasterHudCmdBillboard {
    float centre[3];  // eye space
    float half_width, half_height, roll, param;
    KelvoTexture *texture;
    float uv[4];  // u0, v0, u1, v1
};

struct QorRemasterHudCmdBillboardPool {
    QorRemasterHudCmdBillboard entries[QOR_REMASTER_HUD_CMD_BILLBOARDS];
    uint32_t count;
};

// What an entry needs of an object besides its place: its type's sprite sizes and its own size
// fields. The resolver gives the frame's texture and UVs (0: none).
struct QorRemasterHudCmdBillboardSource {
    int32_t type, frame;
    int32_t size;  // 0: the classic base size from billboard_size
    uint32_t billboard_size;
    int32_t depth_offset;
    int32_t source_type;
    float roll;
};
typedef int (*QorRemasterHudCmdFrameFn)(void *user, int32_t type, int32_t frame, int32_t *out_width,
                                        int32_t *out_height, int32_t *out_base, KelvoTexture **out_texture,
                                        float out_uv[4]);

// 1 when an entry was made at eye-space position c.
int QorRemasterHudCmd_AddBillboard(QorRemasterHudCmdBillboardPool *pool, const QorRemasterHudCmdBillboardSource *src,
                                   const float c[3], float projection, QorRemasterHudCmdFrameFn frames, void *user);
// Farthest first.
void QorRemasterHudCmd_SortBillboards(QorRemasterHudCmdBillboardPool *pool);
