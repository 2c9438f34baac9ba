#include "remaster/ui/assets.h"

#include <stdio.h>
#include <stdlib.h>

#include "assets/image_cache.h"
#include "platform/log.h"

#define QOR_REMASTER_ASSETS_ROOT_BYTES 512

// The record's start: its root, policy, one image cache per side and its generations. The file,
// group and font tables join it when the resolver loads.
struct QorRemasterAssets {
    char root[QOR_REMASTER_ASSETS_ROOT_BYTES];
    int32_t prefer_original;
    KelvoImageCache *frontend_images;
    KelvoImageCache *flight_images;
    uint64_t synced_frontend_generation;  // all ones: nothing synchronised yet
    uint64_t synced_flight_generation;
    int32_t generation;
};

// Each resolver starts a generation of its own, so a lookup cached against an earlier resolver
// never matches a later one.
static int32_t s_generation_counter;

QorRemasterAssets *QorRemasterAssets_Create(const char *root, int32_t prefer_original)
{
    QorRemasterAssets *assets = (QorRemasterAssets *)calloc(1, sizeof(QorRemasterAssets));
    if (!assets) return nullptr;
    snprintf(assets->root, sizeof assets->root, "%s", root ? root : "");
    assets->prefer_original = prefer_original ? 1 : 0;
    assets->frontend_images = Kelvo_ImageCacheCreate();
    assets->flight_images = Kelvo_ImageCacheCreate();
    if (!assets->frontend_images || !assets->flight_images) {
        QorRemasterAssets_Destroy(assets);
        return nullptr;
    }
    assets->synced_frontend_generation = UINT64_MAX;
    assets->synced_flight_generation = UINT64_MAX;
    s_generation_counter = (int32_t)((uint32_t)s_generation_counter + 1u);
    if (s_generation_counter == 0) s_generation_counter = 1;
    assets->generation = s_generation_counter;
    Kelvo_LogInfo("qor.remaster", "2D asset policy: prefer=%s alternate=%s",
                  assets->prefer_original ? "original" : "remastered",
                  assets->prefer_original ? "remastered" : "original");
    return assets;
}

void QorRemasterAssets_Destroy(QorRemasterAssets *assets)
{
    if (!assets) return;
    Kelvo_ImageCacheDestroy(assets->frontend_images);
    Kelvo_ImageCacheDestroy(assets->flight_images);
    free(assets);
}

const char *QorRemasterAssets_Root(const QorRemasterAssets *assets) { return assets ? assets->root : ""; }
int32_t QorRemasterAssets_Generation(const QorRemasterAssets *assets) { return assets ? assets->generation : 0; }

int QorRemasterAssets_FrontendAssetsNeedSync(const QorRemasterAssets *, const QorSnapshot *) { return 0; }
int QorRemasterAssets_FlightTexturesNeedSync(const QorRemasterAssets *, const QorSnapshot *) { return 0; }
int QorRemasterAssets_SyncFrontendAssets(QorRemasterAssets *, KelvoCommandBuffer *, const QorSnapshot *) { return 1; }
int QorRemasterAssets_SyncFlightTextures(QorRemasterAssets *, KelvoCommandBuffer *, const QorSnapshot *) { return 1; }
void QorRemasterAssets_CommitFrontendAssets(QorRemasterAssets *, uint64_t) {}
void QorRemasterAssets_CommitFlightTextures(QorRemasterAssets *, uint64_t) {}
