#include "remaster/ui/assets.h"

#include <stdlib.h>

struct QorRemasterAssets {
    int32_t prefer_original;
};

QorRemasterAssets *QorRemasterAssets_Create(const char *, int32_t prefer_original)
{
    QorRemasterAssets *assets = (QorRemasterAssets *)calloc(1, sizeof(QorRemasterAssets));
    if (assets) assets->prefer_original = prefer_original;
    return assets;
}

void QorRemasterAssets_Destroy(QorRemasterAssets *assets) { free(assets); }
int QorRemasterAssets_FrontendAssetsNeedSync(const QorRemasterAssets *, const QorSnapshot *) { return 0; }
int QorRemasterAssets_FlightTexturesNeedSync(const QorRemasterAssets *, const QorSnapshot *) { return 0; }
int QorRemasterAssets_SyncFrontendAssets(QorRemasterAssets *, KelvoCommandBuffer *, const QorSnapshot *) { return 1; }
int QorRemasterAssets_SyncFlightTextures(QorRemasterAssets *, KelvoCommandBuffer *, const QorSnapshot *) { return 1; }
void QorRemasterAssets_CommitFrontendAssets(QorRemasterAssets *, uint64_t) {}
void QorRemasterAssets_CommitFlightTextures(QorRemasterAssets *, uint64_t) {}
