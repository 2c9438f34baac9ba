// The 2D asset resolver: remastered and original 2D assets for the front end and the flight.
#pragma once

#include <stdint.h>

struct KelvoCommandBuffer;
struct QorSnapshot;

struct QorRemasterAssets;

// Stand-ins until the resolver is built: it is created (start-up succeeds), holds nothing and
// never needs synchronising.
QorRemasterAssets *QorRemasterAssets_Create(const char *root, int32_t prefer_original);
void QorRemasterAssets_Destroy(QorRemasterAssets *assets);
int QorRemasterAssets_FrontendAssetsNeedSync(const QorRemasterAssets *assets, const QorSnapshot *snapshot);
int QorRemasterAssets_FlightTexturesNeedSync(const QorRemasterAssets *assets, const QorSnapshot *snapshot);
int QorRemasterAssets_SyncFrontendAssets(QorRemasterAssets *assets, KelvoCommandBuffer *command_buffer,
                                         const QorSnapshot *snapshot);
int QorRemasterAssets_SyncFlightTextures(QorRemasterAssets *assets, KelvoCommandBuffer *command_buffer,
                                         const QorSnapshot *snapshot);
void QorRemasterAssets_CommitFrontendAssets(QorRemasterAssets *assets, uint64_t generation);
void QorRemasterAssets_CommitFlightTextures(QorRemasterAssets *assets, uint64_t generation);
