// The front-end model preview: a front-end screen's 3D view of a craft, rendered into a texture
// of its own for the HD front end to draw.
#pragma once

#include <stdint.h>

struct KelvoCommandBuffer;
struct KelvoTexture;
struct QorSnapshotModelPreview;
struct QorSnapshotLight;
struct QorRemasterSpriteFrame;

// Stand-in until the model preview is built: renders nothing and returns null (the HD front end
// then skips the preview); the shutdown does nothing.
KelvoTexture *QorRemasterPreview_Render(KelvoCommandBuffer *command_buffer, const QorSnapshotModelPreview *view,
                                        int32_t slot, const QorSnapshotLight *lights, uint32_t light_count,
                                        const QorRemasterSpriteFrame *glow_sprite);
void QorRemasterPreview_Shutdown(void);
