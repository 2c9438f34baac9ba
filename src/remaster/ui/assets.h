// The 2D asset resolver: remastered and original 2D assets for the front end and the flight.
#pragma once

#include <stdint.h>

struct KelvoCommandBuffer;
struct QorSnapshot;

struct QorRemasterAssets;

// The root is the remaster root (at most 511 characters kept); prefer_original 1 prefers the
// game's own data. Logs the policy on "qor.remaster".
QorRemasterAssets *QorRemasterAssets_Create(const char *root, int32_t prefer_original);
void QorRemasterAssets_Destroy(QorRemasterAssets *assets);
// Empty text and 0 for a null resolver. The generation is never 0.
const char *QorRemasterAssets_Root(const QorRemasterAssets *assets);
int32_t QorRemasterAssets_Generation(const QorRemasterAssets *assets);

// Stand-ins until the resolver loads: nothing ever needs synchronising and a synchronisation
// succeeds without loading.
int QorRemasterAssets_FrontendAssetsNeedSync(const QorRemasterAssets *assets, const QorSnapshot *snapshot);
int QorRemasterAssets_FlightTexturesNeedSync(const QorRemasterAssets *assets, const QorSnapshot *snapshot);
int QorRemasterAssets_SyncFrontendAssets(QorRemasterAssets *assets, KelvoCommandBuffer *command_buffer,
                                         const QorSnapshot *snapshot);
int QorRemasterAssets_SyncFlightTextures(QorRemasterAssets *assets, KelvoCommandBuffer *command_buffer,
                                         const QorSnapshot *snapshot);
void QorRemasterAssets_CommitFrontendAssets(QorRemasterAssets *assets, uint64_t generation);
void QorRemasterAssets_CommitFlightTextures(QorRemasterAssets *assets, uint64_t generation);
