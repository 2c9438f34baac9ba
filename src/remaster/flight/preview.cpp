#include "remaster/flight/preview.h"

KelvoTexture *QorRemasterPreview_Render(KelvoCommandBuffer *, const QorSnapshotModelPreview *, int32_t,
                                        const QorSnapshotLight *, uint32_t, const QorRemasterSpriteFrame *)
{
    return nullptr;
}

void QorRemasterPreview_Shutdown(void) {}
