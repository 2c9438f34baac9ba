// The ship mesh registry: one GPU mesh per model the game has loaded, from the remastered
// "remaster/models/<name>.glb" when there is one, else from the game's OPT converted in memory.
// A new model list is built into a pending registry over as many frames as the upload budgets
// need and replaces the current one only once complete. Around it: the per-object mesh tables,
// the PBR lighting tuning and uniform block, and the engine glows as billboards and lights.
#pragma once

#include <stdint.h>

#include "scene/scene.h"

struct KelvoCommandBuffer;
struct KelvoSampler;
struct KelvoTexture;
struct QorSnapshot;
struct QorSnapshotFlightObject;
struct QorSnapshotCockpit;
struct QorSnapshotLight;
struct QorRemasterSpriteFrame;

enum {
    QOR_REMASTER_SHIP_MAX_MESHES = 1024,
    QOR_REMASTER_SHIP_NAME_BYTES = 40,
    QOR_REMASTER_PBR_ENV_BYTES = 368,
};

struct QorRemasterShipMeshEntry {
    char name[QOR_REMASTER_SHIP_NAME_BYTES];  // normalised
    KelvoSceneMesh *mesh;                     // owned by the registry
    int32_t source;                           // 0 remastered glTF, 1 OPT
    int32_t created_in_batch;                 // pending only: 0 when shared with the current registry
};

struct QorRemasterPbrTuning {
    float intensity, spec_mul, wrap;
    float spec_geom_adapt;  // 1 or 0
    float fifth;            // left at 0 by the configuration
    float ambient_r, ambient_g, ambient_b;
};
static_assert(sizeof(QorRemasterPbrTuning) == 32, "eight floats");

// An image-based environment for the PBR shaders; ignored unless complete with a positive
// finite intensity.
struct QorRemasterPbrEnvironment {
    KelvoTexture *cube;
    KelvoSampler *sampler;
    float rotation[9];  // row-major
    float intensity;
};

void QorRemasterShip_Configure(float smoothing_angle_degrees, float opt_emissive_strength,
                               float projectile_emissive_strength, float engine_emissive_strength, int32_t force_opt);
// Up to the first '.', 'A'-'Z' lower-cased, at most 39 characters; null gives "".
void QorRemasterShip_NormalizeName(const char *name, char out[QOR_REMASTER_SHIP_NAME_BYTES]);
int QorRemasterShip_AssetsNeedSync(const QorSnapshot *snapshot);
// 1 every listed mesh is available (or nothing to do), 0 a budget was reached with names still
// missing (call again next frame), -1 failed with the command buffer marked. A zero budget is
// no limit.
int32_t QorRemasterShip_SyncAssets(KelvoCommandBuffer *command_buffer, const QorSnapshot *snapshot,
                                   uint64_t byte_budget, uint32_t upload_budget);
// After the batch's command buffer was submitted: publishes the pending registry when complete.
void QorRemasterShip_CommitSyncBatch(void);
// Lookups in the published registry only.
KelvoSceneMesh *QorRemasterShip_MeshForName(const char *name);
KelvoSceneMesh *QorRemasterShip_MeshForNameWithSource(const char *name, int32_t *out_source);
// The published and pending entries (null counts ignored).
const QorRemasterShipMeshEntry *QorRemasterShip_Meshes(uint32_t *out_count);
const QorRemasterShipMeshEntry *QorRemasterShip_PendingMeshes(uint32_t *out_count);
float QorRemasterShip_OptProjectileEmissiveStrength(void);
void QorRemasterShip_Shutdown(void);

// ---- Lighting ----

void QorRemasterShip_ConfigurePbrTuning(const QorRemasterPbrTuning *tuning);
void QorRemasterShip_GetPbrTuning(QorRemasterPbrTuning *out);
void QorRemasterShip_SetPbrTuning(const QorRemasterPbrTuning *tuning);
void QorRemasterShip_GetPbrTuningDefault(QorRemasterPbrTuning *out);
// Six RGB entries (+x, -x, +y, -y, +z, -z), each the tuning's ambient colour.
void QorRemasterShip_GetAmbientCube(float out[6][3]);
// The brightest light (backdrop types 521-530 first) among the first eight; null when all are 0.
const QorSnapshotLight *QorRemasterShip_SelectKeyDirectionalLight(const QorSnapshotLight *lights, uint32_t count);
// Fills the 368-byte lighting block and queues it as fragment uniform slot 1. Every pointer
// after the count may be null; ao_params are SSAO intensity, power, render width and height,
// and the SSAO direct value.
void QorRemasterShip_SetPbrEnv(KelvoScene *scene, const QorSnapshotLight *lights, uint32_t count,
                               const float view_rotation[9], const float camera_position[3], const float ao_params[5],
                               const float point_light_block[4], const float ambient_cube[6][3],
                               const QorRemasterPbrEnvironment *environment);
// The block SetPbrEnv would queue, for a caller without a scene (and the tests).
void QorRemasterShip_BuildPbrEnvBlock(const QorSnapshotLight *lights, uint32_t count, const float view_rotation[9],
                                      const float camera_position[3], const float ao_params[5],
                                      const float point_light_block[4], const float ambient_cube[6][3],
                                      const QorRemasterPbrEnvironment *environment,
                                      float out[QOR_REMASTER_PBR_ENV_BYTES / 4]);

// ---- Mesh tables ----

// 1 when the table differs from the identity table.
int QorRemasterShip_BuildMeshTable(const KelvoSceneMesh *mesh, const QorSnapshotFlightObject *object,
                                   QorRemasterMeshTable *out);
// 1 when the previous frame needs a table of its own (written), else 0.
int QorRemasterShip_BuildPreviousMeshTable(const KelvoSceneMesh *mesh, const QorSnapshotFlightObject *object,
                                           const QorSnapshotFlightObject *previous, QorRemasterMeshTable *out);
int QorRemasterShip_BuildDebrisMeshTable(const QorSnapshotFlightObject *object, QorRemasterMeshTable *out);
int QorRemasterShip_BuildCockpitMeshTable(const KelvoSceneMesh *mesh, const QorSnapshotCockpit *cockpit,
                                          const QorSnapshotFlightObject *object, QorRemasterMeshTable *out);
int QorRemasterShip_BuildPreviousCockpitMeshTable(const KelvoSceneMesh *mesh, const QorSnapshotCockpit *cockpit,
                                                  const QorSnapshotFlightObject *object,
                                                  const QorSnapshotCockpit *previous_cockpit,
                                                  const QorSnapshotFlightObject *previous, QorRemasterMeshTable *out);
// Every entry the identity transform, shown, values (1, 0, 0, 1).
void QorRemasterShip_ResetMeshTable(QorRemasterMeshTable *table);

// ---- Engine glows ----

// 0 means no glow. Flickers through a generator seeded with 0x9E3779B9.
float QorRemasterShip_EngineGlowScale(const QorSnapshotFlightObject *object);
// The same with the caller's flicker term (0-15) in place of the generator's.
float QorRemasterShip_EngineGlowScaleWithFlicker(const QorSnapshotFlightObject *object, uint32_t flicker);
// Restarts the flicker generator (tests, a new flight).
void QorRemasterShip_ResetGlowFlicker(void);
// model is the object's 3x4 matrix (camera-relative without a camera); camera rotation (3x3
// rows) and position come together or not at all.
void QorRemasterShip_SubmitEngineGlows(KelvoScene *scene, const KelvoSceneMesh *mesh, const float model[12],
                                       float model_scale, const QorRemasterMeshTable *table, uint32_t knocked_out_mask,
                                       float glow_scale, const float camera_rotation[9], const float camera_position[3],
                                       const QorRemasterSpriteFrame *sprite);
uint32_t QorRemasterShip_CollectEngineGlowPointLights(const KelvoSceneMesh *mesh, const float model[12],
                                                      const QorRemasterMeshTable *table,
                                                      const QorSnapshotFlightObject *object, KelvoScenePointLight *out,
                                                      uint32_t capacity, uint32_t *out_dropped);
