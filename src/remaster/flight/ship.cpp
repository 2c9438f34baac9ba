/*
 * Keeps ship meshes in a registry keyed by normalised name and turns flight snapshots into what
 * the scene needs to draw them: a lighting block, per-component transform tables, engine glow
 * billboards and point lights. Meshes reach the registry in two steps: a sync stages them in a
 * pending list within an upload budget, and a commit then swaps the finished list in. Look-ups
 * read just the committed list. The table builders and glow functions work from the mesh and
 * snapshot passed in, and a table built for a pose also moves the glows attached to its
 * components. Registry, settings, PBR tuning and flicker state share one static struct, so call
 * order matters mainly for sync, commit and shutdown.
 */
#include "remaster/flight/ship.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "assets/flight_model.h"
#include "host/snapshot/snapshot.h"
#include "platform/kelvo.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/render_backend.h"
#include "remaster/flight/flight_pose.h"
#include "remaster/flight/glow_marks.h"
#include "remaster/flight/opt_mesh.h"
#include "remaster/ui/assets.h"
#include "remaster/ui/text.h"
#include "scene/scene_mesh.h"

static const char channel[] = "qor.remaster";
// Marks a registry that matches no snapshot, so the first snapshot with any other generation
// number triggers a sync.
static const uint64_t no_generation = ~0ull;
static const float two_pi = 6.28318530717958647692f;

static struct {
    int32_t force_opt;
    float opt_smooth_angle, opt_emissive, opt_projectile_emissive, engine_emissive;
    // The committed registry. It owns its meshes, and the first mesh_count entries are valid.
    QorRemasterShipMeshEntry meshes[QOR_REMASTER_SHIP_MAX_MESHES];
    uint32_t mesh_count;
    // The registry being staged. An entry either owns a freshly built mesh (created_in_batch is 1)
    // or borrows the pointer of a live entry (created_in_batch is 0), and the flag decides who may
    // destroy it.
    QorRemasterShipMeshEntry pending[QOR_REMASTER_SHIP_MAX_MESHES];
    uint32_t pending_count;
    // opt_generation belongs to the live registry and pending_generation to the staged one.
    // batch_generation is noted when a batch starts and becomes opt_generation when a complete
    // batch is committed.
    uint64_t opt_generation, pending_generation, batch_generation;
    // batch_active spans the time from a sync to its commit. batch_completes drops to 0 when the
    // budget stops the sync with names still left to stage.
    int32_t batch_active, batch_completes;
    QorRemasterPbrTuning tuning, tuning_default;
    // State of the xorshift generator behind the glow flicker. It must not be zero, because
    // xorshift maps zero to zero and the sequence would stand still.
    uint32_t flicker;
} ship = {0, 45.0f, 1.0f, 1.0f, 1.0f, {}, 0, {}, 0, no_generation, no_generation, 0, 0, 0, {}, {}, 0x9E3779B9u};

void QorRemasterShip_Configure(float smoothing_angle_degrees, float opt_emissive_strength,
                               float projectile_emissive_strength, float engine_emissive_strength, int32_t force_opt)
{
    // The smoothing angle, OPT emissive strength and force_opt are read while a mesh is being
    // built, so a change does not affect meshes already registered. The engine strength is read at
    // each glow submission and applies at once.
    ship.opt_smooth_angle = smoothing_angle_degrees;
    ship.opt_emissive = opt_emissive_strength;
    ship.opt_projectile_emissive = projectile_emissive_strength;
    ship.engine_emissive = engine_emissive_strength;
    ship.force_opt = force_opt ? 1 : 0;
}

float QorRemasterShip_OptProjectileEmissiveStrength(void) { return ship.opt_projectile_emissive; }

// ---- Registry ----

void QorRemasterShip_NormalizeName(const char *name, char out[QOR_REMASTER_SHIP_NAME_BYTES])
{
    // Copies up to the first dot, the end of the string or the size limit, lowering just the
    // letters A to Z: "Alpha.OPT" becomes "alpha". Null gives an empty name. Names that differ
    // only in case, in extension or past the limit become the same key.
    size_t n = 0;
    if (name)
        for (; name[n] && name[n] != '.' && n < QOR_REMASTER_SHIP_NAME_BYTES - 1; ++n) {
            const char c = name[n];
            out[n] = c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
        }
    out[n] = 0;
}

// Linear search with an exact compare, so the caller must pass a name that went through
// QorRemasterShip_NormalizeName. Returns the index or -1.
static int find_entry(const QorRemasterShipMeshEntry *entries, uint32_t count, const char *normalised)
{
    for (uint32_t i = 0; i < count; ++i)
        if (!strcmp(entries[i].name, normalised)) return (int)i;
    return -1;
}

static void destroy_mesh(KelvoSceneMesh *mesh)
{
    if (!mesh) return;
    // The glow marks are told first, while the pointer still refers to a live mesh.
    QorRemasterGlowMarks_InvalidateMesh(mesh);
    KelvoScene_MeshDestroy(mesh);
}

static void discard_pending(void)
{
    // Borrowed meshes still belong to the live registry. Destroying them here would leave
    // ship.meshes with dangling pointers.
    for (uint32_t i = 0; i < ship.pending_count; ++i)
        if (ship.pending[i].created_in_batch) destroy_mesh(ship.pending[i].mesh);
    memset(ship.pending, 0, sizeof ship.pending);
    ship.pending_count = 0;
}

int QorRemasterShip_AssetsNeedSync(const QorSnapshot *snapshot)
{
    // Tests for a difference, not for a higher number, so a generation that goes backwards also
    // asks for a sync.
    return snapshot && snapshot->opt_generation != ship.opt_generation;
}

static int32_t sync_fail(KelvoCommandBuffer *command_buffer, const char *format, ...) KELVO_PRINTF(2, 3);
// Formats the message, cut to 511 characters if longer, marks the command buffer as failed and
// returns -1, so that a caller can report and leave in one statement.
static int32_t sync_fail(KelvoCommandBuffer *command_buffer, const char *format, ...)
{
    char message[512];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    Kelvo_CommandBufferSetFailure(command_buffer, message);
    return -1;
}

// Builds the mesh of one name into the entry; 1 on success, else -1 with the buffer failed.
static int32_t build_entry(KelvoCommandBuffer *command_buffer, QorRemasterShipMeshEntry *entry)
{
    KelvoFlightModel model = {};
    int status = 0;
    if (!ship.force_opt) {
        char path[1024];
        snprintf(path, sizeof path, "%s/remaster/models/%s.glb", Kelvo_AssetRoot(), entry->name);
        // When no model can be built from the GLB path, control falls through to the OPT loader
        // without a message. With force_opt set the GLB is not tried at all.
        if (Kelvo_FlightModelBuild(path, &model)) {
            KelvoSceneMesh *mesh = KelvoScene_MeshCreate(command_buffer, &model, entry->name, &status);
            // The CPU-side model is released whether or not the mesh was created, which also
            // leaves the variable free for the OPT attempt below.
            Kelvo_FlightModelFree(&model);
            if (mesh) {
                entry->mesh = mesh;
                Kelvo_LogVerbose(channel, "mesh: '%s' source=GLB", entry->name);
                return 1;
            }
            // Status 1 means the GLB content was rejected, and the OPT version gets its chance.
            // Any other status is a resource failure, which ends the build instead of falling
            // back.
            if (status != 1) {
                Kelvo_LogWarn(channel, "mesh: GLB resource creation failed '%s'", path);
                return sync_fail(command_buffer, "Ship model '%s': GLB resource creation failed for '%s'", entry->name,
                                 path);
            }
            Kelvo_LogWarn(channel, "mesh: GLB content invalid '%s'; trying OPT", path);
        }
    }
    char error[256] = "";
    if (!QorRemasterOptMesh_Build(Kelvo_GetVfs(), entry->name, ship.opt_smooth_angle, ship.opt_emissive, &model, error,
                                  sizeof error)) {
        Kelvo_LogWarn(channel, "mesh: OPT load failed '%s': %s", entry->name, error);
        return sync_fail(command_buffer, "Ship model '%s': OPT load failed: %s", entry->name, error);
    }
    // The GLB attempt may have left 1 here, and the value is printed if the next creation fails.
    status = 0;
    KelvoSceneMesh *mesh = KelvoScene_MeshCreate(command_buffer, &model, entry->name, &status);
    Kelvo_FlightModelFree(&model);
    if (!mesh) {
        Kelvo_LogError(channel, "mesh: OPT resource creation failed '%s' status=%d", entry->name, status);
        return sync_fail(command_buffer, "Ship model '%s': OPT resource creation failed (status %d)", entry->name,
                         status);
    }
    entry->mesh = mesh;
    // Source 1 stands for OPT. A GLB entry keeps the 0 that the caller's memset put there.
    entry->source = 1;
    Kelvo_LogVerbose(channel, "mesh: '%s' source=OPT smooth_angle=%.3g emissive_strength=%.3g", entry->name,
                     (double)ship.opt_smooth_angle, (double)ship.opt_emissive);
    return 1;
}

// Returns 1 when nothing is left to stage, 0 when the budget ran out and another call is needed,
// and -1 on failure. Once a batch has started, QorRemasterShip_CommitSyncBatch has to run before
// the next sync, even after a 0, because that call closes the batch.
int32_t QorRemasterShip_SyncAssets(KelvoCommandBuffer *command_buffer, const QorSnapshot *snapshot,
                                   uint64_t byte_budget, uint32_t upload_budget)
{
    if (!command_buffer || !snapshot || snapshot->opt_generation == ship.opt_generation) return 1;
    if (ship.batch_active) {
        Kelvo_LogError(channel, "mesh asset synchronization started with an unfinished batch");
        return sync_fail(command_buffer, "Ship model synchronization started with an unfinished batch");
    }

    // Static storage keeps this table off the stack. Old contents do no harm, since each call
    // counts from zero and reads only the first wanted_count rows.
    static char wanted[QOR_REMASTER_SHIP_MAX_MESHES][QOR_REMASTER_SHIP_NAME_BYTES];
    uint32_t wanted_count = 0;
    const uint32_t listed = snapshot->opt_asset_count < (uint32_t)QOR_SNAPSHOT_MAX_OPT_ASSETS
                                ? snapshot->opt_asset_count
                                : (uint32_t)QOR_SNAPSHOT_MAX_OPT_ASSETS;
    for (uint32_t i = 0; i < listed && wanted_count < QOR_REMASTER_SHIP_MAX_MESHES; ++i) {
        char name[QOR_REMASTER_SHIP_NAME_BYTES];
        // One byte longer than the snapshot field, so a name that fills its field without a
        // terminator still ends in a zero.
        char raw[sizeof snapshot->opt_assets[i].name + 1];
        memcpy(raw, snapshot->opt_assets[i].name, sizeof snapshot->opt_assets[i].name);
        raw[sizeof raw - 1] = 0;
        QorRemasterShip_NormalizeName(raw, name);
        if (!name[0]) continue;
        // Duplicates are judged after normalising, so "Alpha.opt" and "alpha" take one slot.
        int seen = 0;
        for (uint32_t k = 0; k < wanted_count && !seen; ++k) seen = !strcmp(wanted[k], name);
        if (!seen) memcpy(wanted[wanted_count++], name, sizeof name);
    }

    // Staged meshes survive between calls as long as the generation stays the same, which lets a
    // load spread over several command buffers continue. A new generation drops the partial work
    // and starts again.
    if (snapshot->opt_generation != ship.pending_generation) {
        discard_pending();
        ship.pending_generation = snapshot->opt_generation;
    }
    ship.batch_active = 1;
    ship.batch_completes = 1;
    ship.batch_generation = ship.pending_generation;
    // An empty list is still a complete batch: the commit that follows destroys the live meshes
    // and leaves an empty registry.
    if (!wanted_count) return 1;

    for (uint32_t w = 0; w < wanted_count; ++w) {
        const char *name = wanted[w];
        // Staged by an earlier call for the same generation.
        if (find_entry(ship.pending, ship.pending_count, name) >= 0) continue;
        if (ship.pending_count >= QOR_REMASTER_SHIP_MAX_MESHES) {
            Kelvo_LogError(channel, "mesh asset registry capacity exceeded");
            return sync_fail(command_buffer, "Ship model asset registry capacity exceeded");
        }
        const int current = find_entry(ship.meshes, ship.mesh_count, name);
        if (current >= 0) {
            // A mesh that is already live is shared instead of rebuilt. It stages no data, so the
            // loop goes on without looking at the budget.
            ship.pending[ship.pending_count] = ship.meshes[current];
            ship.pending[ship.pending_count++].created_in_batch = 0;
            continue;
        }
        QorRemasterShipMeshEntry *entry = &ship.pending[ship.pending_count];
        memset(entry, 0, sizeof *entry);
        memcpy(entry->name, name, sizeof entry->name);
        if (build_entry(command_buffer, entry) < 0) {
            // pending_count has not been raised yet, so the cleared slot is used again by the next
            // attempt.
            memset(entry, 0, sizeof *entry);
            return -1;
        }
        entry->created_in_batch = 1;
        ship.pending_count++;

        KelvoUploadUsage usage = {};
        if (!Kelvo_CommandBufferGetUploadUsage(command_buffer, &usage))
            return sync_fail(command_buffer, "Could not query ship model upload usage");
        // A budget of 0 means no limit. The test comes after a build, so a call that has something
        // to build finishes at least one mesh even if that mesh alone exceeds the budget. The
        // usage is that of the whole command buffer, including anything staged before this call.
        const int reached = (byte_budget && usage.bytes_staged >= byte_budget) ||
                            (upload_budget && usage.upload_regions >= upload_budget);
        if (!reached) continue;
        if (w + 1 == wanted_count) return ship.batch_completes ? 1 : 0;
        // Reaching the budget matters only if a later name is not staged yet. If all of them are,
        // the outer loop runs on, skips them and returns 1.
        for (uint32_t later = w + 1; later < wanted_count; ++later)
            if (find_entry(ship.pending, ship.pending_count, wanted[later]) < 0) {
                ship.batch_completes = 0;
                return 0;
            }
    }
    return 1;
}

void QorRemasterShip_CommitSyncBatch(void)
{
    // Without an active batch this does nothing, so it may be called when the sync had no work.
    if (!ship.batch_active) return;
    // An incomplete batch leaves both registries as they are: the old meshes stay in use and the
    // staged ones wait for the next sync.
    if (ship.batch_completes) {
        for (uint32_t i = 0; i < ship.mesh_count; ++i) {
            int referenced = 0;
            // Compares mesh pointers, not names, because a carried-over entry is recognised by
            // sharing its mesh. Only meshes that the new registry does not hold are destroyed.
            for (uint32_t p = 0; p < ship.pending_count && !referenced; ++p)
                referenced = ship.pending[p].mesh == ship.meshes[i].mesh;
            if (!referenced) destroy_mesh(ship.meshes[i].mesh);
        }
        memset(ship.meshes, 0, sizeof ship.meshes);
        memcpy(ship.meshes, ship.pending, ship.pending_count * sizeof ship.pending[0]);
        ship.mesh_count = ship.pending_count;
        for (uint32_t i = 0; i < ship.mesh_count; ++i) ship.meshes[i].created_in_batch = 0;
        // Ownership has moved to ship.meshes, so the pending list is wiped without destroying
        // anything.
        memset(ship.pending, 0, sizeof ship.pending);
        ship.pending_count = 0;
        ship.pending_generation = no_generation;
        // From here on QorRemasterShip_AssetsNeedSync answers 0 for this generation.
        ship.opt_generation = ship.batch_generation;
    }
    ship.batch_active = 0;
    ship.batch_completes = 0;
}

// Finds committed meshes only, so a name staged by a sync appears after the commit. The source is
// 0 for a GLB mesh and also for an unknown name; the returned pointer tells the two apart.
KelvoSceneMesh *QorRemasterShip_MeshForNameWithSource(const char *name, int32_t *out_source)
{
    char normalised[QOR_REMASTER_SHIP_NAME_BYTES];
    QorRemasterShip_NormalizeName(name, normalised);
    const int at = find_entry(ship.meshes, ship.mesh_count, normalised);
    if (out_source) *out_source = at >= 0 ? ship.meshes[at].source : 0;
    return at >= 0 ? ship.meshes[at].mesh : nullptr;
}

KelvoSceneMesh *QorRemasterShip_MeshForName(const char *name)
{
    return QorRemasterShip_MeshForNameWithSource(name, nullptr);
}

// Gives direct access to the static array. A commit or shutdown replaces the entries, so neither
// they nor their mesh pointers should be kept across those calls.
const QorRemasterShipMeshEntry *QorRemasterShip_Meshes(uint32_t *out_count)
{
    if (out_count) *out_count = ship.mesh_count;
    return ship.meshes;
}

// Some of these entries may share their mesh with the live registry, so a caller that walks both
// lists can meet the same pointer twice.
const QorRemasterShipMeshEntry *QorRemasterShip_PendingMeshes(uint32_t *out_count)
{
    if (out_count) *out_count = ship.pending_count;
    return ship.pending;
}

void QorRemasterShip_Shutdown(void)
{
    // Meshes shared by both registries are destroyed once, by the loop over ship.meshes, because
    // discard_pending skips borrowed ones.
    discard_pending();
    for (uint32_t i = 0; i < ship.mesh_count; ++i) destroy_mesh(ship.meshes[i].mesh);
    memset(ship.meshes, 0, sizeof ship.meshes);
    ship.mesh_count = 0;
    // A later sync then sees a different generation and loads everything again. The values from
    // QorRemasterShip_Configure and the flicker state are kept.
    ship.opt_generation = ship.pending_generation = no_generation;
    ship.batch_active = ship.batch_completes = 0;
    memset(&ship.tuning, 0, sizeof ship.tuning);
    memset(&ship.tuning_default, 0, sizeof ship.tuning_default);
}

// ---- Lighting ----

void QorRemasterShip_ConfigurePbrTuning(const QorRemasterPbrTuning *tuning)
{
    if (!tuning) return;
    // Sets the current tuning and the default together, while QorRemasterShip_SetPbrTuning changes
    // only the current one. The default therefore stays available for a reset.
    ship.tuning = *tuning;
    ship.tuning_default = *tuning;
}
void QorRemasterShip_GetPbrTuning(QorRemasterPbrTuning *out)
{
    if (out) *out = ship.tuning;
}
void QorRemasterShip_SetPbrTuning(const QorRemasterPbrTuning *tuning)
{
    if (tuning) ship.tuning = *tuning;
}
void QorRemasterShip_GetPbrTuningDefault(QorRemasterPbrTuning *out)
{
    if (out) *out = ship.tuning_default;
}

void QorRemasterShip_GetAmbientCube(float out[6][3])
{
    if (!out) return;
    // All six faces get the same colour, so this cube gives ambient light without direction.
    for (int i = 0; i < 6; ++i) {
        out[i][0] = ship.tuning.ambient_r;
        out[i][1] = ship.tuning.ambient_g;
        out[i][2] = ship.tuning.ambient_b;
    }
}

static float light_luminance(const QorSnapshotLight *l)
{
    // A NaN, infinite, zero or negative intensity counts as unlit. Otherwise the weights apply to
    // linear colour: a linear green of 1 with no red or blue and intensity 2 gives 0.7152 * 2 =
    // 1.4304.
    if (!isfinite(l->intensity) || l->intensity <= 0.0f) return 0.0f;
    const float lum =
        (0.2126f * QorRemasterText_SrgbToLinear(l->red) + 0.7152f * QorRemasterText_SrgbToLinear(l->green) +
         0.0722f * QorRemasterText_SrgbToLinear(l->blue)) *
        l->intensity;
    return isfinite(lum) && lum > 0.0f ? lum : 0.0f;
}

// Picks the brightest light whose backdrop_type is 521 to 530, or the brightest of all when none
// of those is lit. A type 525 light of luminance 0.5 thus beats a type 0 light of luminance 3. The
// compare is strict, so the first of equals wins, and the result is null when no light is lit.
const QorSnapshotLight *QorRemasterShip_SelectKeyDirectionalLight(const QorSnapshotLight *lights, uint32_t count)
{
    if (!lights) return nullptr;
    const uint32_t n = count < (uint32_t)QOR_SNAPSHOT_MAX_LIGHTS ? count : (uint32_t)QOR_SNAPSHOT_MAX_LIGHTS;
    const QorSnapshotLight *best = nullptr, *best_backdrop = nullptr;
    float best_l = 0.0f, best_backdrop_l = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        const float l = light_luminance(&lights[i]);
        if (l > best_l) best_l = l, best = &lights[i];
        if (lights[i].backdrop_type >= 521 && lights[i].backdrop_type <= 530 && l > best_backdrop_l)
            best_backdrop_l = l, best_backdrop = &lights[i];
    }
    return best_backdrop ? best_backdrop : best;
}

// Row-major product.
static void mat3_vec(const float m[9], const float v[3], float out[3])
{
    for (int r = 0; r < 3; ++r) out[r] = m[r * 3] * v[0] + m[r * 3 + 1] * v[1] + m[r * 3 + 2] * v[2];
}
// Multiplies by the transpose, which for a pure rotation undoes mat3_vec.
static void mat3_transposed_vec(const float m[9], const float v[3], float out[3])
{
    for (int c = 0; c < 3; ++c) out[c] = m[c] * v[0] + m[3 + c] * v[1] + m[6 + c] * v[2];
}

void QorRemasterShip_BuildPbrEnvBlock(const QorSnapshotLight *lights, uint32_t count, const float view_rotation[9],
                                      const float camera_position[3], const float ao_params[5],
                                      const float point_light_block[4], const float ambient_cube[6][3],
                                      const QorRemasterPbrEnvironment *environment,
                                      float out[QOR_REMASTER_PBR_ENV_BYTES / 4])
{
    // Inputs that are null leave their floats at zero. The layout is: 0-3 and 10 tuning, 5-9 AO,
    // 12-14 camera, 16 and 20 first light direction and colour, 24-47 ambient faces, 48-59 and
    // 60-71 the other three directions and colours, 72-75 point light block, 76 environment
    // intensity, 80-90 environment rotation in rows of four.
    memset(out, 0, QOR_REMASTER_PBR_ENV_BYTES);
    const QorRemasterPbrTuning *t = &ship.tuning;
    out[0] = t->intensity;
    out[1] = t->spec_mul;
    out[2] = t->fifth;
    out[3] = t->wrap;
    if (ao_params) memcpy(&out[5], ao_params, 5 * sizeof(float));
    out[10] = t->spec_geom_adapt;
    if (camera_position) memcpy(&out[12], camera_position, 3 * sizeof(float));
    for (int i = 0; i < 6; ++i) {
        float *slot = &out[24 + i * 4];
        if (ambient_cube) {
            memcpy(slot, ambient_cube[i], 3 * sizeof(float));
        } else {
            slot[0] = t->ambient_r;
            slot[1] = t->ambient_g;
            slot[2] = t->ambient_b;
        }
    }
    // Float 76 becomes positive only if the whole environment is usable, and
    // QorRemasterShip_SetPbrEnv relies on that.
    if (environment && environment->cube && environment->sampler && isfinite(environment->intensity) &&
        environment->intensity > 0.0f) {
        out[76] = environment->intensity;
        const float *e = environment->rotation;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                float v = e[r * 3 + c];
                if (view_rotation) {  // E times the transpose of A
                    v = 0.0f;
                    // Row c of view_rotation serves as a column here. The product takes a
                    // view-space direction back through the transpose and then through E; without
                    // view_rotation, E is stored unchanged.
                    for (int k = 0; k < 3; ++k) v += e[r * 3 + k] * view_rotation[c * 3 + k];
                }
                out[80 + r * 4 + c] = v;
            }
    }

    if (lights) {
        const uint32_t n = count < (uint32_t)QOR_SNAPSHOT_MAX_LIGHTS ? count : (uint32_t)QOR_SNAPSHOT_MAX_LIGHTS;
        const QorSnapshotLight *order[QOR_SNAPSHOT_MAX_LIGHTS];
        float lum[QOR_SNAPSHOT_MAX_LIGHTS];
        // Insertion sort by falling luminance. The strict compare keeps lights of equal luminance
        // in their snapshot order.
        for (uint32_t i = 0; i < n; ++i) {
            const float l = light_luminance(&lights[i]);
            uint32_t at = i;
            while (at > 0 && lum[at - 1] < l) {
                lum[at] = lum[at - 1];
                order[at] = order[at - 1];
                --at;
            }
            lum[at] = l;
            order[at] = &lights[i];
        }
        const QorSnapshotLight *key = QorRemasterShip_SelectKeyDirectionalLight(lights, count);
        if (key)
            for (uint32_t i = 0; i < n; ++i)
                if (order[i] == key) {
                    // Moves the key light to the front and shifts the brighter ones back by one.
                    // With luminances 3, 2 and 0.5, where the last is the key, the order becomes
                    // 0.5, 3, 2.
                    for (uint32_t k = i; k > 0; --k) order[k] = order[k - 1];
                    order[0] = key;
                    break;
                }
        // Unlit lights keep their slots at zero.
        for (uint32_t i = 0, written = 0; i < n && written < 4; ++i) {
            const QorSnapshotLight *l = order[i];
            // No key means that no light has a positive luminance, so all four light slots stay
            // zero.
            if (!key) break;
            float dir[3] = {l->direction[0], l->direction[1], l->direction[2]};
            if (view_rotation) {
                float d[3];
                mat3_vec(view_rotation, dir, d);
                memcpy(dir, d, sizeof dir);
            }
            const float len = sqrtf(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
            // A direction of almost no length is stored as it is, which avoids a division by zero.
            if (len > 0.0001f)
                for (float &c : dir) c /= len;
            const float intensity = isfinite(l->intensity) ? l->intensity : 0.0f;
            const float colour[3] = {QorRemasterText_SrgbToLinear(l->red) * intensity,
                                     QorRemasterText_SrgbToLinear(l->green) * intensity,
                                     QorRemasterText_SrgbToLinear(l->blue) * intensity};
            // The first light has its own pair of slots and the other three sit in two arrays. The
            // third light, with written at 2, goes to floats 52 and 64.
            float *d_slot = written == 0 ? &out[16] : &out[48 + (written - 1) * 4];
            float *c_slot = written == 0 ? &out[20] : &out[60 + (written - 1) * 4];
            memcpy(d_slot, dir, sizeof dir);
            memcpy(c_slot, colour, sizeof colour);
            ++written;
        }
    }
    if (point_light_block) memcpy(&out[72], point_light_block, 4 * sizeof(float));
}

void QorRemasterShip_SetPbrEnv(KelvoScene *scene, const QorSnapshotLight *lights, uint32_t count,
                               const float view_rotation[9], const float camera_position[3], const float ao_params[5],
                               const float point_light_block[4], const float ambient_cube[6][3],
                               const QorRemasterPbrEnvironment *environment)
{
    if (!scene) return;
    float block[QOR_REMASTER_PBR_ENV_BYTES / 4];
    QorRemasterShip_BuildPbrEnvBlock(lights, count, view_rotation, camera_position, ao_params, point_light_block,
                                     ambient_cube, environment, block);
    // A positive value here proves that environment, its cube and its sampler are not null, so
    // they can be read without another test.
    if (block[76] > 0.0f) KelvoScene_SetPbrEnvironmentMap(scene, environment->cube, environment->sampler);
    KelvoScene_SetFrameUniformData(scene, 1, 1, block, QOR_REMASTER_PBR_ENV_BYTES);
}

// ---- Mesh tables ----

// A 3x4 transform: three rows of four floats.
struct Xf {
    // Elements 3, 7 and 11 hold the translation. The fourth row 0 0 0 1 is implied.
    float m[12];
};

static Xf xf_identity(void) { return Xf{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}}; }

// B·A: A first, then B.
static Xf xf_then(const Xf &a, const Xf &b)
{
    Xf out;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            float v = b.m[r * 4] * a.m[c] + b.m[r * 4 + 1] * a.m[4 + c] + b.m[r * 4 + 2] * a.m[8 + c];
            // The translation of A has been turned by B like a point. Only this column also takes
            // B's own translation.
            if (c == 3) v += b.m[r * 4 + 3];
            out.m[r * 4 + c] = v;
        }
    }
    return out;
}

// Rodrigues rotation about the normalised axis through the pivot; identity for a short axis.
static Xf xf_rotation(const float axis[3], const float pivot[3], float radians)
{
    const float len = sqrtf(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    // Written as a negated compare so that a NaN length also gives the identity.
    if (!(len >= 0.0001f)) return xf_identity();
    const float x = axis[0] / len, y = axis[1] / len, z = axis[2] / len;
    const float c = cosf(radians), s = sinf(radians), t = 1.0f - c;
    Xf out = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y, 0, t * x * y + s * z, t * y * y + c,
               t * y * z - s * x, 0, t * x * z - s * y, t * y * z + s * x, t * z * z + c, 0}};
    // Sets the translation to pivot minus rotated pivot, which keeps the pivot in place. A half
    // turn about z with pivot (1, 0, 0) rotates the pivot to (-1, 0, 0), so the translation is (2,
    // 0, 0).
    for (int r = 0; r < 3; ++r)
        out.m[r * 4 + 3] =
            pivot[r] - (out.m[r * 4] * pivot[0] + out.m[r * 4 + 1] * pivot[1] + out.m[r * 4 + 2] * pivot[2]);
    return out;
}

// A full turn has 256 steps and the sign is reversed: 64 gives minus a quarter turn.
static float byte_angle(uint8_t a) { return -(float)a * two_pi / 256.0f; }

// Makes every component visible and unmoved. The builders below change only transform and visible,
// so value_b, value_c and value_d keep what is set here.
void QorRemasterShip_ResetMeshTable(QorRemasterMeshTable *table)
{
    const Xf id = xf_identity();
    for (int i = 0; i < KELVO_SCENE_MESH_COMPONENTS; ++i) {
        memcpy(table->transform[i], id.m, sizeof id.m);
        table->visible[i] = 1.0f;
        table->value_b[i] = 0.0f;
        table->value_c[i] = 0.0f;
        table->value_d[i] = 1.0f;
    }
}

static void set_transform(QorRemasterMeshTable *table, int i, const Xf &x)
{
    memcpy(table->transform[i], x.m, sizeof x.m);
}

// Axis and pivot come from the mesh at rest, so this turn has to be applied before any turn of a
// parent or of the whole model.
static Xf component_turn(const KelvoSceneMesh *mesh, int i, float radians)
{
    return xf_rotation(mesh->components[i].axis, mesh->components[i].pivot, radians);
}

// The first mesh-type-7 component of an object of type 4, or -1.
static int whole_model_component(const KelvoSceneMesh *mesh, const QorSnapshotFlightObject *object)
{
    if (object->type != 4) return -1;
    for (int i = 0; i < KELVO_SCENE_MESH_COMPONENTS; ++i)
        if (mesh->components[i].mesh_type == 7) return i;
    return -1;
}

// The whole-model turn G of a type-4 object, when its first type-7 component has an angle.
static int whole_model_turn(const KelvoSceneMesh *mesh, const QorSnapshotFlightObject *object, Xf *out)
{
    const int c = whole_model_component(mesh, object);
    // On a 0 return *out is not written, so callers must test the result before they use the
    // transform.
    if (c < 0 || !fl_object_mesh_angle(object, c)) return 0;
    // The axis points down and byte_angle is negative, so the two signs cancel: an angle of 64 is
    // a positive quarter turn about +y. The pivot is the model origin, not that of the component.
    static const float down[3] = {0.0f, -1.0f, 0.0f}, origin[3] = {0.0f, 0.0f, 0.0f};
    *out = xf_rotation(down, origin, byte_angle(fl_object_mesh_angle(object, c)));
    return 1;
}

// Returns 0 when the table holds nothing but the defaults, and also when an input is missing or
// the object has no craft. In the second case out is left untouched.
int QorRemasterShip_BuildMeshTable(const KelvoSceneMesh *mesh, const QorSnapshotFlightObject *object,
                                   QorRemasterMeshTable *out)
{
    if (!mesh || !object || !out || !object->has_craft) return 0;
    QorRemasterShip_ResetMeshTable(out);
    Xf g;
    const int whole = whole_model_turn(mesh, object, &g);
    int changed = whole;
    for (int i = 0; i < KELVO_SCENE_MESH_COMPONENTS; ++i) {
        if (whole) set_transform(out, i, g);
        // A destroyed component is hidden and needs no turn of its own.
        if (fl_object_destroyed(object, i)) {
            out->visible[i] = 0.0f;
            changed = 1;
            continue;
        }
        const uint8_t angle = fl_object_mesh_angle(object, i);
        if (!mesh->components[i].rotates || !angle) continue;
        const Xf own = component_turn(mesh, i, byte_angle(angle));
        // The component's own turn goes first, since its pivot refers to the unturned model. In
        // the other order it would swing about a point that the whole-model turn has already moved
        // away from.
        set_transform(out, i, whole ? xf_then(own, g) : own);
        changed = 1;
    }
    return changed;
}

// Angles of components that do not rotate are ignored, as QorRemasterShip_BuildMeshTable does not
// use them for a turn of their own.
static int any_rotating_angle_differs(const KelvoSceneMesh *mesh, const QorSnapshotFlightObject *a,
                                      const QorSnapshotFlightObject *b)
{
    for (int i = 0; i < KELVO_SCENE_MESH_COMPONENTS; ++i)
        if (mesh->components[i].rotates && fl_object_mesh_angle(a, i) != fl_object_mesh_angle(b, i)) return 1;
    return 0;
}

// Builds the table of the earlier pose only if a turn differs between the two snapshots. A 0 means
// no separate earlier table, and out is then untouched. Changes in destroyed components are not
// compared here.
int QorRemasterShip_BuildPreviousMeshTable(const KelvoSceneMesh *mesh, const QorSnapshotFlightObject *object,
                                           const QorSnapshotFlightObject *previous, QorRemasterMeshTable *out)
{
    if (!mesh || !object || !previous || !out || !object->has_craft || !previous->has_craft ||
        object->type != previous->type)
        return 0;
    if (object->type == 4) {
        const int c = whole_model_component(mesh, object);
        if (c >= 0 && fl_object_mesh_angle(object, c) != fl_object_mesh_angle(previous, c)) {
            // The result of the build is ignored on purpose: the earlier pose may be all defaults
            // and yet differ from the current one.
            QorRemasterShip_BuildMeshTable(mesh, previous, out);
            return 1;
        }
    } else if (!mesh->rotating_components) {
        // With no rotating components nothing can differ. Type 4 does not take this way out,
        // because its whole-model turn is separate from the rotating components.
        return 0;
    }
    if (!any_rotating_angle_differs(mesh, object, previous)) return 0;
    QorRemasterShip_BuildMeshTable(mesh, previous, out);
    return 1;
}

int QorRemasterShip_BuildDebrisMeshTable(const QorSnapshotFlightObject *object, QorRemasterMeshTable *out)
{
    if (!object || !out) return 0;
    const uint8_t byte = fl_object_debris_byte(object);
    // Values 0 to 99 select a component by half their value, so 6 and 7 both show component 3 and
    // the index never exceeds 49. Anything higher means there is no debris table.
    if (byte > 99) return 0;
    QorRemasterShip_ResetMeshTable(out);
    for (int i = 0; i < KELVO_SCENE_MESH_COMPONENTS; ++i) out->visible[i] = 0.0f;
    const int shown = byte / 2;
    out->visible[shown] = 1.0f;
    // This angle has 65536 steps to a turn and, like byte_angle, a reversed sign: 16384 is minus a
    // quarter turn.
    if (object->spin_angle)
        set_transform(
            out, shown,
            xf_rotation(object->spin_axis, object->spin_pivot, -(float)object->spin_angle * two_pi / 65536.0f));
    return 1;
}

// Same scale of 65536 steps, but the sign is kept, so callers negate it where they need the
// opposite turn.
static float word_angle(uint16_t v) { return (float)v * two_pi / 65536.0f; }

int QorRemasterShip_BuildCockpitMeshTable(const KelvoSceneMesh *mesh, const QorSnapshotCockpit *cockpit,
                                          const QorSnapshotFlightObject *object, QorRemasterMeshTable *out)
{
    if (!mesh || !cockpit || !object || !out) return 0;
    // Without a seat the component angles of the object apply. With one, the two seat values drive
    // component types 21, 22 and 24 instead, and the object still supplies the destroyed flags and
    // the whole-model turn.
    if (!cockpit->seat) return QorRemasterShip_BuildMeshTable(mesh, object, out);
    QorRemasterShip_ResetMeshTable(out);
    Xf g;
    const int whole = whole_model_turn(mesh, object, &g);
    int changed = whole;
    const uint16_t a = cockpit->seat_values[0], b = cockpit->seat_values[1];
    // Index of the latest intact type-24 component seen so far. Types 21 and 22 follow it, so it
    // must come before them in the mesh to have an effect on them.
    int parent = -1;
    for (int i = 0; i < KELVO_SCENE_MESH_COMPONENTS; ++i) {
        if (whole) set_transform(out, i, g);
        if (fl_object_destroyed(object, i)) {
            out->visible[i] = 0.0f;
            changed = 1;
            continue;
        }
        const KelvoSceneMeshComponent *c = &mesh->components[i];
        if (!c->rotates) continue;
        Xf own;
        if (c->mesh_type == 24) {
            // Recorded even if b is zero. The parent turn is then the identity and does no harm.
            parent = i;
            if (!b) continue;
            own = component_turn(mesh, i, word_angle(b));
        } else if (c->mesh_type == 21 || c->mesh_type == 22) {
            // If only b is set the component still has to move with its parent, so both values
            // must be zero to skip it.
            if (!a && !b) continue;
            own = component_turn(mesh, i, -word_angle(a));
            if (parent >= 0) {
                // Type 22 takes half of the parent's turn. With b at 16384, type 21 follows by 90
                // degrees and type 22 by 45.
                const float share = c->mesh_type == 22 ? 0.5f : 1.0f;
                // Own turn first, then the parent's, because the component's pivot is given for
                // the parent at rest.
                own = xf_then(own, component_turn(mesh, parent, word_angle(b) * share));
            }
        } else {
            continue;
        }
        set_transform(out, i, whole ? xf_then(own, g) : own);
        changed = 1;
    }
    return changed;
}

int QorRemasterShip_BuildPreviousCockpitMeshTable(const KelvoSceneMesh *mesh, const QorSnapshotCockpit *cockpit,
                                                  const QorSnapshotFlightObject *object,
                                                  const QorSnapshotCockpit *previous_cockpit,
                                                  const QorSnapshotFlightObject *previous, QorRemasterMeshTable *out)
{
    // A change of seat counts as no earlier table, since the two poses are driven by different
    // inputs.
    if (!mesh || !cockpit || !object || !previous_cockpit || !previous || !out || !object->has_craft ||
        !previous->has_craft || object->type != previous->type || cockpit->seat != previous_cockpit->seat)
        return 0;
    const int destroyed_changed = memcmp(object->mesh_states[0], previous->mesh_states[0], 50) != 0;
    if (cockpit->seat) {
        int whole_changed = 0;
        const int c = whole_model_component(mesh, object);
        if (c >= 0) whole_changed = fl_object_mesh_angle(object, c) != fl_object_mesh_angle(previous, c);
        // The inputs compared here are those the seat branch of the cockpit table depends on. If
        // none has changed, the earlier table would equal the current one.
        if (cockpit->seat_values[0] == previous_cockpit->seat_values[0] &&
            cockpit->seat_values[1] == previous_cockpit->seat_values[1] && !destroyed_changed && !whole_changed)
            return 0;
        QorRemasterShip_BuildCockpitMeshTable(mesh, previous_cockpit, previous, out);
        return 1;
    }
    // Has to be handled here, because QorRemasterShip_BuildPreviousMeshTable looks at angles only
    // and would miss a component that was lost between the snapshots.
    if (destroyed_changed) {
        QorRemasterShip_BuildMeshTable(mesh, previous, out);
        return 1;
    }
    return QorRemasterShip_BuildPreviousMeshTable(mesh, object, previous, out);
}

// ---- Engine glows ----

void QorRemasterShip_ResetGlowFlicker(void) { ship.flicker = 0x9E3779B9u; }

// Returns 0 for engines that are off. Outside states 5 and 6 each call also advances the shared
// flicker state, so the value depends on how many calls came before it.
float QorRemasterShip_EngineGlowScale(const QorSnapshotFlightObject *object)
{
    if (!object || !object->has_craft || !object->engine_output || !fl_object_engines_on(object)) return 0.0f;
    if (object->craft_state == 5 || object->craft_state == 6) {
        const int32_t b = fl_object_ramp_base_speed(object), s = object->speed;
        const int32_t d = 3600 - b;
        // In states 5 and 6 the scale climbs from 1 at the base speed to 12. With a base of 1600,
        // d is 2000 and the ramp is 8000 long, so a speed of 5600 gives 1 + 11 * 4000 / 8000 =
        // 6.5. Past the end, or with a base of 3600 or more, it is 12.
        if (d > 0 && s - b <= 4 * d) return 1.0f + 11.0f * (float)(s - b) / (float)(4 * d);
        return 12.0f;
    }
    uint32_t x = ship.flicker;
    // One xorshift step, of which only the low four bits are used.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    ship.flicker = x;
    return QorRemasterShip_EngineGlowScaleWithFlicker(object, x & 15);
}

float QorRemasterShip_EngineGlowScaleWithFlicker(const QorSnapshotFlightObject *object, uint32_t flicker)
{
    if (!object || !object->has_craft || !object->engine_output || !fl_object_engines_on(object)) return 0.0f;
    // This does not loop: for these two states QorRemasterShip_EngineGlowScale returns from its
    // speed ramp before it could call back.
    if (object->craft_state == 5 || object->craft_state == 6) return QorRemasterShip_EngineGlowScale(object);
    const float damage = (float)(16 - fl_object_engine_damage(object)) / 16.0f;
    // Flicker takes off at most 15 * 0.004, or 6 percent. A flicker of 10, a damage of 8 and full
    // output and throttle give 0.96 * 0.5 = 0.48.
    const float v = (1.0f - (float)(flicker & 15) * 0.004f) * damage * (float)object->engine_output / 65535.0f *
                    (float)object->throttle / 65535.0f;
    // Running engines never fall below 0.35, even at zero throttle.
    return v > 0.35f ? v : 0.35f;
}

static void xf_point(const float m[12], const float p[3], float out[3])
{
    for (int r = 0; r < 3; ++r) out[r] = m[r * 4] * p[0] + m[r * 4 + 1] * p[1] + m[r * 4 + 2] * p[2] + m[r * 4 + 3];
}
// Leaves out the translation, as needed for directions.
static void xf_dir(const float m[12], const float v[3], float out[3])
{
    for (int r = 0; r < 3; ++r) out[r] = m[r * 4] * v[0] + m[r * 4 + 1] * v[1] + m[r * 4 + 2] * v[2];
}
static float dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

static int glow_drawn(const KelvoFlightEngineGlow *glow, uint32_t index, uint32_t mask)
{
    // A set bit hides the glow of that index. The mask has no bit for indices above 31, and
    // shifting by 32 or more would be undefined, so those glows depend on enabled alone.
    return glow->enabled && (index > 31 || !((mask >> index) & 1u));
}

// The glow's position in model-matrix space, moved by its component's table transform.
static void glow_position(const KelvoFlightEngineGlow *glow, const QorRemasterMeshTable *table, const float model[12],
                          float out[3])
{
    float p[3] = {glow->position[0], glow->position[1], glow->position[2]};
    if (table && glow->component < (uint32_t)KELVO_SCENE_MESH_COMPONENTS) {
        float q[3];
        xf_point(table->transform[glow->component], p, q);
        memcpy(p, q, sizeof p);
    }
    xf_point(model, p, out);
}

static void glow_axis(const KelvoFlightEngineGlow *glow, const float axis[3], const QorRemasterMeshTable *table,
                      const float model[12], float scale, float out[3])
{
    float a[3] = {axis[0], axis[1], axis[2]};
    if (table && glow->component < (uint32_t)KELVO_SCENE_MESH_COMPONENTS) {
        float q[3];
        xf_dir(table->transform[glow->component], a, q);
        memcpy(a, q, sizeof a);
    }
    xf_dir(model, a, out);
    // Takes the model scale out again, because the sizes are multiplied by it separately and it
    // would otherwise count twice.
    for (int i = 0; i < 3; ++i) out[i] /= scale;
}

void QorRemasterShip_SubmitEngineGlows(KelvoScene *scene, const KelvoSceneMesh *mesh, const float model[12],
                                       float model_scale, const QorRemasterMeshTable *table, uint32_t knocked_out_mask,
                                       float glow_scale, const float camera_rotation[9], const float camera_position[3],
                                       const QorRemasterSpriteFrame *sprite)
{
    // The negated compares also turn away NaN scales.
    if (!scene || !mesh || !mesh->engine_glows || !mesh->engine_glow_count || !model || !(glow_scale > 0.0f) ||
        !(ship.engine_emissive > 0.0f) || !sprite || !sprite->texture)
        return;
    // The steps below expect view space, with z as depth. If either camera argument is missing,
    // the model matrix must already lead there, and the corners are submitted in that same space.
    const int camera = camera_rotation && camera_position;
    // The cap limits the width only, while the stretch further down uses the full glow_scale. A
    // scale of 12 therefore gives a long glow that is no wider than one of 0.8.
    const float k = glow_scale < 0.8f ? glow_scale : 0.8f;
    const float ms = model_scale > 0.0f ? model_scale : 1.0f;
    for (uint32_t g = 0; g < mesh->engine_glow_count; ++g) {
        const KelvoFlightEngineGlow *glow = &mesh->engine_glows[g];
        if (!glow_drawn(glow, g, knocked_out_mask)) continue;
        float c[3], ax[3], ay[3], az[3];
        glow_position(glow, table, model, c);
        glow_axis(glow, glow->axisX, table, model, ms, ax);
        glow_axis(glow, glow->axisY, table, model, ms, ay);
        glow_axis(glow, glow->axisZ, table, model, ms, az);
        if (camera) {
            float d[3] = {c[0] - camera_position[0], c[1] - camera_position[1], c[2] - camera_position[2]}, t[3];
            mat3_vec(camera_rotation, d, c);
            mat3_vec(camera_rotation, ax, t), memcpy(ax, t, sizeof t);
            mat3_vec(camera_rotation, ay, t), memcpy(ay, t, sizeof t);
            mat3_vec(camera_rotation, az, t), memcpy(az, t, sizeof t);
        }
        const float z = c[2];
        const float largest = fmaxf(glow->sizeX, fmaxf(glow->sizeY, glow->sizeZ));
        // Skips glows behind or very close to the view, then those too small at their distance.
        // With a scaled size of 10, the glow disappears beyond a depth of 2560. Testing z first
        // keeps the division away from zero.
        if (z < 1.0f || 256.0f * largest * ms / z < 1.0f) continue;

        float corners[4][3];
        static const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        const float ratio = glow->sizeY != 0.0f ? glow->sizeX / glow->sizeY : 1.0f;
        // A size of 13 by 10 has a ratio of 1.3 and keeps its own axes, while 11 by 10 counts as
        // round. A zero sizeY is treated as round, which avoids the division.
        if (glow->sizeY != 0.0f && (ratio <= 0.85f || ratio >= 1.2f)) {
            const float hx = glow->sizeX * ms * k / 2.0f, hy = glow->sizeY * ms * k / 2.0f;
            for (int i = 0; i < 4; ++i)
                for (int a = 0; a < 3; ++a) corners[i][a] = c[a] + signs[i][0] * ax[a] * hx + signs[i][1] * ay[a] * hy;
        } else {
            // A round glow turns in its plane so that its first axis points away from the view.
            const float h = glow->sizeX * ms * k * 1.415f / 2.0f;
            const float along = dot3(c, az);
            // The view sits at the origin, so c is also the line of sight to the glow. Removing
            // its part along az leaves the direction within the glow's plane.
            const float proj[3] = {c[0] - along * az[0], c[1] - along * az[1], c[2] - along * az[2]};
            const float px = dot3(proj, ax), py = dot3(proj, ay);
            float ux[3], uy[3];
            // Both are zero when the glow is seen exactly along its axis. No direction stands out
            // then, and dividing by the length would fail, so the original axes are kept.
            if (px != 0.0f || py != 0.0f) {
                const float len = sqrtf(px * px + py * py), cs = px / len, sn = py / len;
                for (int a = 0; a < 3; ++a) {
                    ux[a] = cs * ax[a] + sn * ay[a];
                    uy[a] = -sn * ax[a] + cs * ay[a];
                }
            } else {
                memcpy(ux, ax, sizeof ux);
                memcpy(uy, ay, sizeof uy);
            }
            for (int i = 0; i < 4; ++i)
                for (int a = 0; a < 3; ++a) corners[i][a] = c[a] + signs[i][0] * ux[a] * h + signs[i][1] * uy[a] * h;
        }
        const float stretch = glow->sizeZ * ms * glow_scale;
        const int facing = dot3(az, c) < 0.0f;
        for (auto &corner : corners) {
            // Depth difference between corner and centre, signed by which way az points. With az
            // towards the view, a centre at depth 100 and a stretch of 5, a corner at 102 moves 10
            // along az, and one at 98 moves about 0.61 the other way. A quad square to the view
            // has no differences and stays flat.
            const float e = facing ? corner[2] - z : z - corner[2];
            const float f = e * (e < 0.0f ? 0.30517578f : stretch);
            for (int a = 0; a < 3; ++a) corner[a] += az[a] * f;
        }
        float centre[3] = {c[0], c[1], c[2]};
        if (camera) {
            for (auto &corner : corners) {
                float w[3];
                // Reverses the earlier step into view space: first the transposed rotation, then
                // the camera position.
                mat3_transposed_vec(camera_rotation, corner, w);
                for (int a = 0; a < 3; ++a) corner[a] = w[a] + camera_position[a];
            }
            float w[3];
            mat3_transposed_vec(camera_rotation, c, w);
            for (int a = 0; a < 3; ++a) centre[a] = w[a] + camera_position[a];
        }

        KelvoSceneBillboard bb = {};
        bb.texture = sprite->texture;
        bb.blend = 2;
        bb.stage = 1;
        memcpy(bb.corners, corners, sizeof corners);
        // Runs in the same corner order as signs, so corner 0 gets u0, v0 and corner 2 gets u1,
        // v1.
        const float us[4] = {sprite->u0, sprite->u1, sprite->u1, sprite->u0};
        const float vs[4] = {sprite->v0, sprite->v0, sprite->v1, sprite->v1};
        const float e = ship.engine_emissive;
        const float *outer = glow->outerColor, *core = glow->coreColor;
        for (int i = 0; i < 4; ++i) {
            bb.uvs[i][0] = us[i];
            bb.uvs[i][1] = vs[i];
            // The colour is made linear and multiplied by its own alpha and the emissive strength.
            // The alpha itself is passed on unscaled.
            for (int a = 0; a < 3; ++a) bb.colors[i][a] = QorRemasterText_SrgbToLinear(outer[a]) * outer[3] * e;
            bb.colors[i][3] = outer[3];
        }
        float centre_color[4];
        for (int a = 0; a < 3; ++a) centre_color[a] = QorRemasterText_SrgbToLinear(core[a]) * core[3] * e;
        centre_color[3] = core[3];
        // These pointers refer to locals of this loop pass and become invalid when it ends.
        bb.centre = centre;
        bb.centre_color = centre_color;
        KelvoScene_AddBillboard(scene, &bb);
    }
}

uint32_t QorRemasterShip_CollectEngineGlowPointLights(const KelvoSceneMesh *mesh, const float model[12],
                                                      const QorRemasterMeshTable *table,
                                                      const QorSnapshotFlightObject *object, KelvoScenePointLight *out,
                                                      uint32_t capacity, uint32_t *out_dropped)
{
    uint32_t written = 0, dropped = 0;
    if (mesh && model && object && out && object->has_craft && mesh->engine_glows) {
        // Uses damage and output but neither throttle nor flicker, so these lights do not waver
        // with the sprites. A damage of 4 at full output gives 0.75, and full damage gives no
        // lights.
        const float f = (float)(16 - fl_object_engine_damage(object)) / 16.0f * (float)object->engine_output / 65535.0f;
        for (uint32_t g = 0; f > 0.0f && g < mesh->engine_glow_count; ++g) {
            const KelvoFlightEngineGlow *glow = &mesh->engine_glows[g];
            if (!glow_drawn(glow, g, object->knocked_out_engines)) continue;
            // Only glows wider or higher than 2000 after the unit conversion cast light.
            if (!(glow->sizeX * QOR_REMASTER_MODEL_UNIT > 2000.0f || glow->sizeY * QOR_REMASTER_MODEL_UNIT > 2000.0f))
                continue;
            const float energy = glow->sizeZ * QOR_REMASTER_MODEL_UNIT * f * 300.0f;
            if (!(energy > 0.0f)) continue;
            // The loop goes on when the array is full, so that dropped counts every further glow
            // that qualified. Glows with a lower index take precedence.
            if (written >= capacity) {
                ++dropped;
                continue;
            }
            KelvoScenePointLight *l = &out[written++];
            glow_position(glow, table, model, l->position);
            // Both terms grow with f. The second equals 15000 * f times the converted sizeZ, so it
            // takes over once that length exceeds about 1.09.
            l->radius = fmaxf(16384.0f * f, 50.0f * energy);
            for (int a = 0; a < 3; ++a) l->color[a] = QorRemasterText_SrgbToLinear(glow->coreColor[a]) * energy;
        }
    }
    if (out_dropped) *out_dropped = dropped;
    return written;
}
