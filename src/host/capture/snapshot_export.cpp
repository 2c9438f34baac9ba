#include "host/capture/snapshot_export.h"

#include <string.h>

#include "flight/flight.h"
#include "flight/flight_palette.h"
#include "frontend/display.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "host/snapshot/snapshot.h"
#include "platform/log.h"

QorOptAssetEntry g_optHandles[QOR_OPT_REGISTRY_SIZE];
uint64_t g_optAssetGeneration;
uint8_t g_textureAssets[QOR_TEXTURE_SLOT_COUNT];
uint64_t g_textureAssetGeneration;

void QorSnapshot_NoteOptLoad(int32_t handle, const char *path)
{
    if (!handle || !path) return;
    QorOptAssetEntry *entry = nullptr;
    for (int32_t i = 0; i < QOR_OPT_REGISTRY_SIZE && !entry; i++)
        if (g_optHandles[i].active && g_optHandles[i].handle == (int16_t)handle) entry = &g_optHandles[i];
    for (int32_t i = 0; i < QOR_OPT_REGISTRY_SIZE && !entry; i++)
        if (!g_optHandles[i].active) entry = &g_optHandles[i];
    if (!entry) {
        Kelvo_LogWarn("qor.snapshot", "processed-OPT registry full; '%s' untracked", path);
        return;
    }
    const char *base = path;
    for (const char *p = path; *p; p++)
        if (*p == '/' || *p == '\\') base = p + 1;
    size_t n = strcspn(base, ".");
    if (n > sizeof entry->name - 1) n = sizeof entry->name - 1;
    g_optAssetGeneration++;
    entry->handle = (int16_t)handle;
    memcpy(entry->name, base, n);
    entry->name[n] = 0;
    entry->active = 1;
}

void QorSnapshot_NoteOptFree(int32_t handle)
{
    for (int32_t i = 0; i < QOR_OPT_REGISTRY_SIZE; i++) {
        QorOptAssetEntry *e = &g_optHandles[i];
        if (!e->active || e->handle != (int16_t)handle) continue;
        memset(e, 0, sizeof *e);
        g_optAssetGeneration++;
        return;
    }
}

const char *QorSnapshotExport_OptHandleName(int32_t handle)
{
    if (!handle) return nullptr;
    for (int32_t i = 0; i < QOR_OPT_REGISTRY_SIZE; i++) {
        const QorOptAssetEntry *e = &g_optHandles[i];
        if (e->active && e->handle == (int16_t)handle) return e->name[0] ? e->name : nullptr;
    }
    return nullptr;
}

void QorSnapshotExport_CaptureOptAssets(QorSnapshot *snapshot)
{
    snapshot->opt_asset_count = 0;
    snapshot->opt_generation = g_optAssetGeneration;
    for (int32_t i = 0; i < QOR_OPT_REGISTRY_SIZE; i++) {
        const QorOptAssetEntry *e = &g_optHandles[i];
        if (!e->active || !e->name[0]) continue;
        QorSnapshotOptAsset *out = &snapshot->opt_assets[snapshot->opt_asset_count++];
        out->handle = e->handle;
        memcpy(out->name, e->name, sizeof out->name);
    }
}

static void set_texture_flag(int32_t slot, uint8_t loaded)
{
    if (slot < 1 || slot >= QOR_TEXTURE_SLOT_COUNT || g_textureAssets[slot] == loaded) return;
    g_textureAssets[slot] = loaded;
    g_textureAssetGeneration++;
}

void QorSnapshot_NoteTextureLoad(int32_t slot) { set_texture_flag(slot, 1); }
void QorSnapshot_NoteTextureFree(int32_t slot) { set_texture_flag(slot, 0); }

void QorSnapshotExport_CaptureTextureAssets(QorSnapshot *snapshot)
{
    snapshot->texture_generation = g_textureAssetGeneration;
    snapshot->texture_slot_count = 0;
    for (int32_t slot = 1; slot < QOR_TEXTURE_SLOT_COUNT; slot++)
        if (g_textureAssets[slot]) snapshot->texture_slots[snapshot->texture_slot_count++] = (uint16_t)slot;
}

static const ModelTypeEntry *type_row(int32_t object_type)
{
    return object_type >= 1 && object_type < MODEL_TYPE_COUNT ? &g_modelTypeTable[object_type] : nullptr;
}

const char *QorSnapshotExport_ModelName(int32_t object_type)
{
    const ModelTypeEntry *e = type_row(object_type);
    if (!e) return nullptr;
    const char *name = QorSnapshotExport_OptHandleName(g_loadedModels[object_type]);
    if (name) return name;
    if (e->model_def < MODEL_DEF_COUNT && g_modelDefs[e->model_def].model_name[0])
        return g_modelDefs[e->model_def].model_name;
    return nullptr;
}

// A texture type's texture id is its sprite group (the list column).
int QorSnapshotExport_ModelTextureBinding(int32_t object_type, int32_t *texture_id, int32_t *flag, int32_t *frame_count)
{
    const ModelTypeEntry *e = type_row(object_type);
    if (!e || e->list == 0xFFFF) return 0;
    *texture_id = e->list;
    *flag = e->kind_flags & 1;
    *frame_count = e->line;
    return 1;
}

int QorSnapshotExport_ModelTexFrame(int32_t object_type, int32_t frame, int32_t *a, int32_t *b, int32_t *size)
{
    const ModelTypeEntry *e = type_row(object_type);
    if (!e || !e->frames || frame < 1 || frame > e->line) return 0;
    const int32_t index = (e->type_flags & 0x20) ? frame - 1 : (frame - 1) * 4;
    const uint16_t *entry = (const uint16_t *)e->frames + index * 2;
    *a = entry[0];
    *b = entry[1];
    *size = e->value;
    return 1;
}

int32_t QorSnapshotExport_ModelFrameCount(int32_t object_type)
{
    const ModelTypeEntry *e = type_row(object_type);
    return e ? e->line : 0;
}

int32_t QorSnapshotExport_ModelMeshTypes(int32_t object_type, uint8_t out[50])
{
    if (!type_row(object_type)) return 0;
    int32_t n = ModelMesh_GetObjectTypeMeshCount(object_type);
    if (n > MODEL_MESH_MAX) n = MODEL_MESH_MAX;
    for (int32_t k = 0; k < n; k++) out[k] = (uint8_t)ModelMesh_GetObjectTypeMeshType(object_type, k);
    return n < 0 ? 0 : n;
}

int QorSnapshotExport_ComponentTargetGeometry(int32_t object_type, int32_t mesh, float centre[3], int32_t *extent)
{
    if (!type_row(object_type) || mesh < 0 || mesh >= MODEL_MESH_MAX) return 0;
    centre[0] = (float)ModelMesh_GetCenterX(object_type, mesh);
    centre[1] = (float)ModelMesh_GetCenterY(object_type, mesh);
    centre[2] = (float)ModelMesh_GetCenterZ(object_type, mesh);
    *extent = ModelMesh_GetComponentMaxExtent(object_type, mesh) / 3;
    return 1;
}

void QorSnapshotExport_ColorToRgba(uint16_t pixel, uint8_t out[4])
{
    uint32_t r, g, b;
    if (Display_IsPixelFormat555()) {
        r = (pixel >> 10) & 31, g = (pixel >> 5) & 31, b = pixel & 31;
        g = (g << 3) | (g >> 2);
    } else {
        r = pixel >> 11, g = (pixel >> 5) & 63, b = pixel & 31;
        g = (g << 2) | (g >> 4);
    }
    out[0] = (uint8_t)((r << 3) | (r >> 2));
    out[1] = (uint8_t)g;
    out[2] = (uint8_t)((b << 3) | (b >> 2));
    out[3] = 255;
}

uint32_t QorSnapshotExport_FlightPaletteColor(uint8_t index)
{
    const uint32_t p = g_flightTextPalette[index];
    uint32_t r, g;
    if (Display_IsPixelFormat555()) {
        r = ((p >> 10) << 3) & 0xF8;
        g = ((p >> 5) & 31) << 3;
    } else {
        r = (p >> 11) << 3;
        g = ((p >> 5) & 63) << 2;
    }
    const uint32_t b = (p << 3) & 0xF8;
    return 0xFF000000u | r << 16 | g << 8 | b;
}

int32_t QorSnapshotExport_FlightColorCodePaletteIndex(int32_t character)
{
    if (character < 0x40 || character > 0x5F || character == g_flightColorEscapeBypassChar) return character;
    if (character <= 0x53) return 44 + (character - 0x40);
    static const uint8_t rest[] = {213, 213, 212, 211, 44, 45, 46, 47, 44, 45, 46, 47};
    return rest[character - 0x54];
}

struct PointLightRow {
    uint16_t types[6];
    float r, g, b;
    int32_t intensity, radius;
};

// Glowing objects other than explosions; a negative intensity stands for the object's value.
static const PointLightRow g_pointLights[] = {
    {{59}, 0.5f, 0.5f, 0.5f, 2048, 256},
    {{280, 281, 288, 297, 301, 302}, 1.0f, 0.2f, 0.0f, 200, 1024},
    {{282, 283, 289, 303, 304, 305}, 0.0f, 1.0f, 0.2f, 200, 1024},
    {{284, 285, 290}, 0.2f, 0.2f, 1.0f, 200, 1024},
    {{286, 291}, 0.4f, 0.2f, 1.0f, 250, 1024},
    {{287, 292, 293, 294}, 1.0f, 0.4f, 0.2f, 250, 1024},
    {{295}, 1.0f, 0.2f, 1.0f, 250, 1024},
    {{296}, 0.2f, 0.2f, 1.0f, 250, 1024},
    {{298}, 1.0f, 0.4f, 1.0f, 200, 1024},
    {{306}, 0.0f, 1.0f, 0.2f, 50000, 16384},
    {{324}, 0.3f, 0.5f, 0.9f, -1, 131072},
};

static int set_light(float colour[3], float *intensity, int32_t *radius, float r, float g, float b, double value,
                     int32_t reach)
{
    colour[0] = r, colour[1] = g, colour[2] = b;
    *intensity = (float)value;
    *radius = reach;
    return 1;
}

static int explosion_light(int32_t type, int32_t s, int32_t value, int32_t c, int32_t brightness, float colour[3],
                           float *intensity, int32_t *radius)
{
    const int in12 = s >= 1 && s <= 12;
    const int32_t grow = (c >> 5);
    const int32_t *A = g_flightLightExplosionIntensityOffsetBySubtype;
    const int32_t *B = g_explosionPointLightIntensityOffsetBySubtype;
    const int32_t *S = g_flightLightSparkIntensityBySubtype;
    switch (type) {
        case 264:
        case 267:
            return in12 && set_light(colour, intensity, radius, 1.0f, 0.4f, 0.0f, (grow + A[s]) * 4, c * 2 + 4096);
        case 265:
            return in12 && set_light(colour, intensity, radius, 1.0f, 0.4f, 0.1f, (grow + A[s]) * 4, c * 2 + 4096);
        case 266:
            return in12 && set_light(colour, intensity, radius, 0.9f, 0.4f, 0.2f, (grow + A[s]) * 4, c * 2 + 4096);
        case 268:
            return s >= 1 && s <= 11 &&
                   set_light(colour, intensity, radius, 0.8f, 0.3f, 0.0f, (grow + B[s]) * 4, c * 2 + 4096);
        case 269:
            return s >= 1 && s <= 14 &&
                   set_light(colour, intensity, radius, 0.8f, 0.35f, 0.2f, (grow + B[s]) * 4, c * 2 + 8192);
        case 270: {
            if (s < 1 || s > 42) return 0;
            const int32_t k = s < 6 ? 50 * s : s <= 38 ? 400 : 50 * (43 - s);
            return set_light(colour, intensity, radius, 0.9f, 0.4f, 0.0f, (grow + k) * 4, c * 2 + 16384);
        }
        case 271:
            return in12 && set_light(colour, intensity, radius, 1.0f, 0.4f, 0.1f, S[s] * 4, 2048);
        case 272:
        case 273:
            return in12 && set_light(colour, intensity, radius, 1.0f, 0.4f, 0.0f, S[s] * 4, 2048);
        case 274:
            if (s >= 1 && s <= 11) return set_light(colour, intensity, radius, 1.0f, 0.4f, 0.0f, S[s] * 4, 2048);
            return s >= 12 && s <= 13 && set_light(colour, intensity, radius, 1.0f, 0.4f, 0.0f, 40, 2048);
        case 300:
            return set_light(colour, intensity, radius, 0.2f, 0.2f, 1.0f, 20, 1024);
        case 321:
            return set_light(colour, intensity, radius, 0.6f, (float)((value % 6 + 2) * 0.05), 0.0f, value * 4.0,
                             1048576);
        default:
            return set_light(colour, intensity, radius, 1.0f, 1.0f, 1.0f, (brightness - 256) * 4.0, 1024);
    }
}

int QorSnapshotExport_PointLightForObject(int32_t object_type, int32_t genus, int32_t subtype, int32_t value,
                                          int32_t counter, int32_t brightness, float colour[3], float *intensity,
                                          int32_t *radius)
{
    if (genus == 13)
        return explosion_light(object_type, subtype, value, counter, brightness, colour, intensity, radius);
    if (object_type == 349) {
        if (value & 1) return set_light(colour, intensity, radius, 0.2f, 0.0f, 0.8f, value, 32768);
        return set_light(colour, intensity, radius, 0.8f, 0.0f, 0.4f, value, 1024);
    }
    for (const PointLightRow &row : g_pointLights)
        for (uint16_t t : row.types)
            if (t && t == object_type)
                return set_light(colour, intensity, radius, row.r, row.g, row.b,
                                 row.intensity < 0 ? (double)value : row.intensity, row.radius);
    return 0;
}
