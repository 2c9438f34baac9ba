#include "remaster/flight/ship.h"

void QorRemasterShip_Configure(float, float, float, float, int32_t) {}
int QorRemasterShip_AssetsNeedSync(const QorSnapshot *) { return 0; }
int32_t QorRemasterShip_SyncAssets(KelvoCommandBuffer *, const QorSnapshot *, uint64_t, uint32_t) { return 1; }
void QorRemasterShip_CommitSyncBatch(void) {}
void QorRemasterShip_Shutdown(void) {}
