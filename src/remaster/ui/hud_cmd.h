// The HUD's CMD target display: the targeted craft drawn in the CMD's picture-in-picture.
#pragma once

#include <stdint.h>

struct KelvoCommandBuffer;
struct KelvoRenderPass;
struct KelvoTexture;
struct QorRemasterAssets;
struct QorSnapshot;

// Stand-ins until "HUD CMD target display and the front-end model preview": the layer starts (1),
// has nothing to prepare and draws nothing.
int QorRemasterHudCmd_Init(void);
void QorRemasterHudCmd_Shutdown(void);
void QorRemasterHudCmd_Prepare(KelvoCommandBuffer *command_buffer, const QorSnapshot *snapshot,
                               QorRemasterAssets *assets, int32_t profile_index, int32_t width, int32_t height);
void QorRemasterHudCmd_PrepareDrawList(KelvoCommandBuffer *command_buffer, int32_t width, int32_t height);
void QorRemasterHudCmd_Render(KelvoCommandBuffer *command_buffer, KelvoRenderPass *pass, KelvoTexture *target,
                              int32_t width, int32_t height);
