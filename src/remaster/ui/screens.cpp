#include "remaster/ui/screens.h"

KelvoTexture *QorRemasterFrontend_Render(KelvoCommandBuffer *, const QorSnapshot *, QorRemasterAssets *, int32_t,
                                         int32_t)
{
    return nullptr;
}
void QorRemasterFrontend_Shutdown(void) {}
KelvoTexture *QorRemasterCutscene_Render(KelvoCommandBuffer *, const QorSnapshot *, QorRemasterAssets *, int32_t,
                                         int32_t)
{
    return nullptr;
}
void QorRemasterCutscene_Shutdown(void) {}
int QorRemasterHud_Init(KelvoVfs *) { return 1; }
void QorRemasterHud_Shutdown(void) {}
