// The front-end model preview: a front-end screen's 3D view of a craft, rendered with the craft's
// remastered mesh in a private scene with the flight's PBR lighting, SSAO, bloom and tone mapping,
// into one of four textures of its own for the HD front end to draw.
//
// How the snapshot's preview record is read here: the classic preview projects at scale 512 over
// its window, so the projection values p and q are the window's width and height (half angles
// atan(p / 1024) and atan(q / 1024)); the material variant is the record's mesh switch byte; the
// orientation is `object_view_matrix`, whose rows are the model axes in view space; the position
// is `view_offset`; the light rotation is `camera_matrix`.
#pragma once

#include <stdint.h>

struct KelvoCommandBuffer;
struct KelvoTexture;
struct QorSnapshotModelPreview;
struct QorSnapshotLight;
struct QorRemasterSpriteFrame;

enum {
    QOR_REMASTER_PREVIEW_SLOTS = 4,
    QOR_REMASTER_PREVIEW_WIDTH = 2048,
    QOR_REMASTER_PREVIEW_HEIGHT = 1536,
};

// The slot's texture (2,048 x 1,536), or null: for invalid arguments (slot above 3, no record,
// a zero window) without touching the command buffer, else with the command buffer failed.
KelvoTexture *QorRemasterPreview_Render(KelvoCommandBuffer *command_buffer, const QorSnapshotModelPreview *view,
                                        int32_t slot, const QorSnapshotLight *lights, uint32_t light_count,
                                        const QorRemasterSpriteFrame *glow_sprite);
void QorRemasterPreview_Shutdown(void);

// What the last render built, for the tests: the scene's instances and billboards, and whether
// the scene was made anew for it.
struct QorRemasterPreviewFrameInfo {
    uint32_t instances, billboards;
    int32_t scene_created;
    int32_t msaa_samples;
};
void QorRemasterPreview_GetFrameInfo(QorRemasterPreviewFrameInfo *out);
// The slot's target, null before its first preview.
KelvoTexture *QorRemasterPreview_SlotTarget(int32_t slot);
