// The ship mesh registry: every GPU mesh of the flight's models, built from glTF or OPT.
#pragma once

#include <stdint.h>

struct KelvoCommandBuffer;
struct QorSnapshot;

// Stand-ins until the ship registry is built: the settings are ignored and nothing ever needs
// synchronising.
void QorRemasterShip_Configure(float smoothing_angle_degrees, float opt_emissive_strength,
                               float projectile_emissive_strength, float engine_emissive_strength, int32_t force_opt);
int QorRemasterShip_AssetsNeedSync(const QorSnapshot *snapshot);
// 1 finished, 0 stopped at a budget, -1 failed.
int32_t QorRemasterShip_SyncAssets(KelvoCommandBuffer *command_buffer, const QorSnapshot *snapshot,
                                   uint64_t byte_budget, uint32_t upload_budget);
void QorRemasterShip_CommitSyncBatch(void);
void QorRemasterShip_Shutdown(void);
