/*
 * Rebuilds the frame's table and light data on the CPU, then grows the GPU buffers and uploads.
 * KelvoSceneStorage_Prepare resets the counts, gathers instances, casters, overlays and point
 * lights into arrays owned by the scene, and leaves each draw holding indices into them. Those
 * indices mean something only for the preparation that wrote them. CPU memory and buffers are kept
 * from frame to frame and go only in KelvoSceneStorage_Release. A step that fails ends the
 * preparation with 0 through storage_fail.
 */
#include "scene/scene_storage.h"

#include <stdlib.h>
#include <string.h>

#include "platform/log.h"
#include "scene/scene.h"
#include "scene/scene_clustered_lights.h"
#include "scene/scene_internal.h"
#include "scene/scene_pbr.h"

// Every staging array has this stride, and an append copies this many bytes whatever the entry's
// type, so a light type must not be smaller.
constexpr uint32_t STAGING_ENTRY = 32, TABLE_BYTES = (uint32_t)sizeof(QorRemasterMeshTable);

// Logs a failure unless one is already latched; the next success clears the latch.
static int storage_fail(KelvoScene *scene, const char *name, uint64_t bytes)
{
    if (!scene->storage_failed) {
        const char *reason = Kelvo_RenderLastError();
        Kelvo_LogError("kelvo.scene", "%s preparation failed (%u bytes): %s", name, (unsigned)bytes,
                       reason && reason[0] ? reason : "out of memory");
    }
    scene->storage_failed = 1;
    // The constant 0 lets callers return this call as their own failure.
    return 0;
}

// Folds the pointer's higher bits into the low ones before and after the multiply, then masks. The
// mask reaches every slot only while the slot count is a power of two. A null table hashes to slot
// 0.
static uint32_t table_slot(const QorRemasterMeshTable *table)
{
    uint64_t p = (uint64_t)(uintptr_t)table;
    uint64_t h = ((p >> 17) ^ p) * 0xED5AD4BBull;
    return (uint32_t)(((h >> 11) ^ h) & (KELVO_SCENE_TABLE_SLOTS - 1));
}

// The table's index, registering and copying it on first sight; 0 with *ok cleared when the
// registry is full or the table array cannot grow.
static uint32_t register_table(KelvoScene *scene, const QorRemasterMeshTable *table, int *ok)
{
    uint32_t slot = table_slot(table);
    // Linear probing with wrap-around: a start at slot 4,094 goes on to 4,095, 0 and 1. Entries
    // are never removed singly, so the first unused slot proves the key is absent.
    for (uint32_t probe = 0; probe < KELVO_SCENE_TABLE_SLOTS; ++probe) {
        uint32_t at = (slot + probe) & (KELVO_SCENE_TABLE_SLOTS - 1);
        if (scene->table_used[at]) {
            if (scene->table_keys[at] == table) return scene->table_values[at];
            continue;
        }
        // Growth doubles from 16 to 32 to 64 and so on. When realloc fails, the old array is still
        // valid and still owned by the scene, and the break leads to the failure exit.
        if (scene->table_count == scene->table_capacity) {
            uint32_t capacity = scene->table_capacity ? scene->table_capacity * 2 : 16;
            void *grown = realloc(scene->tables, (size_t)capacity * TABLE_BYTES);
            if (!grown) break;
            scene->tables = (QorRemasterMeshTable *)grown;
            scene->table_capacity = capacity;
        }
        uint32_t index = scene->table_count++;
        // The contents are copied, so the upload does not depend on the caller's table staying
        // unchanged. The key is the address: two equal tables at different addresses take two
        // indices.
        scene->tables[index] = table ? *table : *KelvoScenePbr_IdentityTable();
        scene->table_used[at] = 1;
        scene->table_keys[at] = table;
        scene->table_values[at] = index;
        return index;
    }
    *ok = 0;
    // Index 0 is also a valid result, so callers must look at *ok to tell a failure.
    return 0;
}

// For tests: the nth staging reservation of each preparation is refused (0 refuses none).
static uint32_t refused_reservation, reservations;

void KelvoSceneStorage_RefuseStagingReservation(uint32_t nth) { refused_reservation = nth; }

// Makes room for count entries in total, not count more. With a capacity of 16, a count of 50
// doubles to 32 and then 64, which is 2,048 bytes. Entries already staged survive the growth, and
// a failure leaves the array as it was.
static int staging_reserve(KelvoSceneStaging *staging, uint32_t count)
{
    // Counted ahead of the capacity check, so a reservation that needs no growth can be refused
    // too. Counting starts at 1, which is why 0 refuses none.
    if (++reservations == refused_reservation) return 0;
    if (count <= staging->capacity) return 1;
    uint32_t capacity = staging->capacity ? staging->capacity : 16;
    while (capacity < count) capacity *= 2;
    void *grown = realloc(staging->data, (size_t)capacity * STAGING_ENTRY);
    if (!grown) return 0;
    staging->data = (uint8_t *)grown;
    staging->capacity = capacity;
    return 1;
}

// Into room the caller reserved.
static int staging_append(KelvoSceneStaging *staging, const void *entry)
{
    if (staging->count >= staging->capacity) return 0;
    memcpy(staging->data + (size_t)staging->count * STAGING_ENTRY, entry, STAGING_ENTRY);
    staging->count++;
    return 1;
}

static int ensure_buffer(KelvoScene *scene, KelvoSceneStorageBuffer *storage, uint32_t bytes, uint32_t usage,
                         const char *name)
{
    if (KelvoSceneInternal_GrowBuffer(&storage->buffer, &storage->size, bytes, 256, usage, name)) return 1;
    return storage_fail(scene, name, bytes);
}

static int gather_instances(KelvoScene *scene)
{
    int ok = 1;
    for (uint32_t i = 0; i < scene->instance_count && ok; ++i) {
        const KelvoSceneMeshInstance *instance = &scene->instances[i];
        KelvoSceneTableIndex *index = &scene->instance_tables[i];
        index->table = register_table(scene, instance->mesh_table, &ok);
        // Without a previous table the current one stands in, so both indices are equal and the
        // instance shows no table change between frames.
        const QorRemasterMeshTable *prev = instance->prev_mesh_table ? instance->prev_mesh_table : instance->mesh_table;
        index->prev_table = register_table(scene, prev, &ok);
        // Set even when the instance has no lights, giving an empty range. Three instances with 2,
        // no and 3 lights get first_light 0, 2 and 2 with counts 2, 0 and 3.
        index->first_light = scene->local_lights.count;
        index->light_count = 0;
        if (instance->no_local_lights || !instance->local_lights) continue;
        uint32_t count = instance->local_lights->count;
        if (count > KELVO_SCENE_MAX_LOCAL_LIGHTS) count = KELVO_SCENE_MAX_LOCAL_LIGHTS;
        if (!staging_reserve(&scene->local_lights, scene->local_lights.count + count))
            return storage_fail(scene, "scene.local_lights.cpu", (uint64_t)(scene->local_lights.count + count) * 32);
        // The reservation above covers all of these, so the append results need no check.
        for (uint32_t l = 0; l < count; ++l) staging_append(&scene->local_lights, &instance->local_lights->lights[l]);
        index->light_count = count;
    }
    for (uint32_t i = 0; i < scene->caster_count && ok; ++i) {
        uint32_t table = register_table(scene, scene->casters[i].mesh_table, &ok);
        scene->caster_tables[i] = {table, table, 0, 0};
    }
    KelvoSceneOverlayState *overlays = &scene->overlays;
    for (uint32_t i = 0; i < overlays->count && ok; ++i)
        overlays->overlays[i].table_index = register_table(scene, overlays->overlays[i].mesh_table, &ok);
    // One flag serves all three loops, and each stops at its first failure. The logged size is
    // that of the tables so far plus the one that did not fit.
    if (!ok) return storage_fail(scene, "scene.mesh_tables.cpu", (uint64_t)(scene->table_count + 1) * TABLE_BYTES);
    return 1;
}

static int gather_point_lights(KelvoScene *scene)
{
    float rotation[9];
    KelvoSceneInternal_QuatToMat3(scene->camera.orientation, rotation);
    const uint64_t bytes = (uint64_t)scene->light_count * STAGING_ENTRY;
    if (!staging_reserve(&scene->point_lights, scene->light_count))
        return storage_fail(scene, "scene.point_lights.cpu", bytes);
    // Both arrays are reserved before the loop, so its appends cannot run out of room halfway.
    if (!staging_reserve(&scene->cluster_lights, scene->light_count))
        return storage_fail(scene, "scene.cluster_lights.cpu", bytes);
    for (uint32_t i = 0; i < scene->light_count; ++i) {
        const KelvoScenePointLight *light = &scene->lights[i];
        KelvoSceneGpuLight gpu = {{light->position[0], light->position[1], light->position[2]},
                                  light->radius,
                                  {light->color[0], light->color[1], light->color[2]},
                                  0.0f};
        staging_append(&scene->point_lights, &gpu);
        // The point light entry keeps the scene position, while the cluster entry holds the offset
        // from the camera turned by the camera's rotation matrix.
        float rel[3] = {light->position[0] - scene->camera.position[0], light->position[1] - scene->camera.position[1],
                        light->position[2] - scene->camera.position[2]};
        KelvoSceneClusterLight cluster = {};
        for (int r = 0; r < 3; ++r)
            cluster.view_position[r] =
                rotation[r * 3] * rel[0] + rotation[r * 3 + 1] * rel[1] + rotation[r * 3 + 2] * rel[2];
        cluster.radius = light->radius;
        // Both arrays are filled in step, so i is also this light's index in the point light
        // buffer.
        cluster.light_index = (int32_t)i;
        // Rec. 709 weights: white (1, 1, 1) gives 1.0 and pure green 0.7152.
        cluster.luminance = 0.2126f * light->color[0] + 0.7152f * light->color[1] + 0.0722f * light->color[2];
        staging_append(&scene->cluster_lights, &cluster);
    }
    // Needs every light staged first. The count it returns, not light_count, decides how many
    // leading cluster entries are uploaded.
    scene->cluster_light_count = KelvoSceneClusteredLights_Classify(scene);
    return 1;
}

int KelvoSceneStorage_Prepare(KelvoScene *scene, KelvoCommandBuffer *command_buffer)
{
    if (!scene) return 0;
    // Only the counts go back to zero. The capacities stay, so a frame no larger than earlier ones
    // allocates no CPU memory.
    scene->table_count = 0;
    scene->local_lights.count = scene->point_lights.count = scene->cluster_lights.count = 0;
    scene->cluster_light_count = 0;
    reservations = 0;
    // Clearing the flags is enough, because keys and values are read only behind a set flag.
    memset(scene->table_used, 0, sizeof scene->table_used);
    int ok = 1;
    // The identity table takes index 0, which every instance without a table shares.
    if (register_table(scene, nullptr, &ok) != 0 || !ok)
        return storage_fail(scene, "scene.mesh_tables.cpu", TABLE_BYTES);
    if (!gather_instances(scene) || !gather_point_lights(scene)) return 0;

    // An empty light array still uploads one zeroed entry, so its buffer exists and is never sized
    // 0.
    static const uint8_t zero_entry[STAGING_ENTRY] = {};
    uint32_t table_bytes = scene->table_count * TABLE_BYTES;
    uint32_t local_bytes = scene->local_lights.count ? scene->local_lights.count * STAGING_ENTRY : STAGING_ENTRY;
    uint32_t point_bytes = scene->point_lights.count ? scene->point_lights.count * STAGING_ENTRY : STAGING_ENTRY;
    uint32_t cluster_bytes = scene->cluster_light_count ? scene->cluster_light_count * STAGING_ENTRY : STAGING_ENTRY;
    int has_lights = scene->light_count > 0;
    uint32_t graphics = KELVO_BUFFER_USAGE_GRAPHICS_STORAGE_READ;
    if (!ensure_buffer(scene, &scene->mesh_table_buffer, table_bytes, graphics, "scene.mesh_tables") ||
        !ensure_buffer(scene, &scene->local_light_buffer, local_bytes, graphics, "scene.local_lights") ||
        !ensure_buffer(scene, &scene->point_light_buffer, point_bytes, graphics, "scene.point_lights"))
        return 0;
    if (has_lights && !ensure_buffer(scene, &scene->cluster_light_buffer, cluster_bytes,
                                     KELVO_BUFFER_USAGE_COMPUTE_READ, "scene.cluster_lights"))
        return 0;

    KelvoBufferUpload uploads[4] = {
        {scene->mesh_table_buffer.buffer, 0, scene->tables, table_bytes},
        {scene->local_light_buffer.buffer, 0, scene->local_lights.count ? scene->local_lights.data : zero_entry,
         local_bytes},
        {scene->point_light_buffer.buffer, 0, scene->point_lights.count ? scene->point_lights.data : zero_entry,
         point_bytes},
        {scene->cluster_light_buffer.buffer, 0, scene->cluster_light_count ? scene->cluster_lights.data : zero_entry,
         cluster_bytes},
    };
    // The cluster upload sits last so that a count of 3 drops it when there are no lights; its
    // buffer was not grown in that case.
    if (!Kelvo_UploadBufferBatchCmd(command_buffer, uploads, has_lights ? 4u : 3u))
        return storage_fail(scene, "scene.dynamic_storage",
                            (uint64_t)table_bytes + local_bytes + point_bytes + (has_lights ? cluster_bytes : 0));
    scene->storage_failed = 0;
    scene->storage_prepared = 1;
    return 1;
}

uint32_t KelvoSceneStorage_ShadowTableIndex(const KelvoScene *scene, uint32_t draw_index)
{
    if (!scene || !scene->storage_prepared) return 0;
    if (draw_index < scene->instance_count) return scene->instance_tables[draw_index].table;
    // The first test keeps the unsigned subtraction from wrapping. Draw index 2,051 reads caster
    // 3, provided more than 3 casters exist. An index in neither range gets 0, the identity table.
    if (draw_index >= KELVO_SCENE_MAX_INSTANCES && draw_index - KELVO_SCENE_MAX_INSTANCES < scene->caster_count)
        return scene->caster_tables[draw_index - KELVO_SCENE_MAX_INSTANCES].table;
    return 0;
}

void KelvoSceneStorage_Release(KelvoScene *scene)
{
    if (!scene) return;
    KelvoSceneStorageBuffer *buffers[4] = {&scene->mesh_table_buffer, &scene->local_light_buffer,
                                           &scene->point_light_buffer, &scene->cluster_light_buffer};
    for (KelvoSceneStorageBuffer *b : buffers) {
        Kelvo_DestroyBuffer(b->buffer);
        b->buffer = nullptr;
        b->size = 0;
    }
    KelvoSceneStaging *stagings[3] = {&scene->local_lights, &scene->point_lights, &scene->cluster_lights};
    // Resetting pointer, count and capacity together lets a later preparation start again from an
    // empty array.
    for (KelvoSceneStaging *s : stagings) {
        free(s->data);
        *s = {};
    }
    free(scene->tables);
    scene->tables = nullptr;
    scene->table_count = scene->table_capacity = 0;
}
