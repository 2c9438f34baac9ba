#include "remaster/ui/hud_cmd.h"

int QorRemasterHudCmd_Init(void) { return 1; }
void QorRemasterHudCmd_Shutdown(void) {}
void QorRemasterHudCmd_Prepare(KelvoCommandBuffer *, const QorSnapshot *, QorRemasterAssets *, int32_t, int32_t,
                               int32_t)
{
}
void QorRemasterHudCmd_PrepareDrawList(KelvoCommandBuffer *, int32_t, int32_t) {}
void QorRemasterHudCmd_Render(KelvoCommandBuffer *, KelvoRenderPass *, KelvoTexture *, int32_t, int32_t) {}
