/*
 * Answers queries about an object type's model name, texture, meshes and light, and turns the
 * game's 16-bit colours into 8-bit channels. The model queries go through one range check on the
 * type before they touch any table. Results come from global game tables and the current display
 * format, and the functions write only to the caller's out parameters. A query that returns 0 or
 * null leaves those parameters as they were.
 */
#include "host/capture/snapshot_export.h"

#include <string.h>

#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "flight/flight_palette.h"
#include "frontend/frontend_display.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "gamedata/sprite_texture.h"
#include "host/snapshot/snapshot.h"

static const ModelTypeEntry *type_row(int32_t object_type)
{
    // Row 0 is refused along with negative and too large types, so callers need only a null test.
    return object_type >= 1 && object_type < MODEL_TYPE_COUNT ? &g_modelTypeTable[object_type] : nullptr;
}

const char *QorSnapshotExport_ModelName(int32_t object_type)
{
    const ModelTypeEntry *e = type_row(object_type);
    if (!e) return nullptr;
    // The loaded model's own name wins; the definition table is the fallback, and an empty name
    // there counts as none. The row check above must come first because object_type is used as an
    // index here.
    const char *name = QorSnapshotExport_OptHandleName(g_loadedModels[object_type]);
    if (name) return name;
    if (e->model_def < MODEL_DEF_COUNT && g_modelDefs[e->model_def].model_name[0])
        return g_modelDefs[e->model_def].model_name;
    return nullptr;
}

// A texture type's group is its list column. Frames follow the loader: an animated type holds
// its group's sprites by position (addressed by frame number), a still type the one sprite whose
// id is its line column.
int QorSnapshotExport_ModelTextureBinding(int32_t object_type, int32_t *texture_id, int32_t *flag, int32_t *id)
{
    const ModelTypeEntry *e = type_row(object_type);
    // A list of 0xFFFF means the type has no texture group to report.
    if (!e || e->list == 0xFFFF) return 0;
    *texture_id = e->list;
    *flag = (e->type_flags & FEDISKIO_TEX_ANIMATED) != 0;
    *id = e->line;
    return 1;
}

int QorSnapshotExport_ModelTexFrame(int32_t object_type, int32_t frame, int32_t *a, int32_t *b, int32_t *size)
{
    const ModelTypeEntry *e = type_row(object_type);
    // Frames are numbered from 1, and the line column is the last valid number.
    if (!e || !e->frames || frame < 1 || frame > e->line) return 0;
    // The table holds each frame's levels in a row: one level with flag 0x20, else four.
    const int32_t index = (e->type_flags & 0x20) ? frame - 1 : (frame - 1) * 4;
    // The cast comes before the addition, so index steps over whole level records. Frame 3 starts
    // at record 8 with four levels per frame, or at record 2 with flag 0x20; either way its first
    // level is the one reported.
    const SpriteTexLevelImage *level = (const SpriteTexLevelImage *)e->frames + index;
    *a = level->width;
    *b = level->height;
    *size = e->value;
    return 1;
}

int32_t QorSnapshotExport_ModelFrameCount(int32_t object_type)
{
    const ModelTypeEntry *e = type_row(object_type);
    // The same column that bounds the frame number in QorSnapshotExport_ModelTexFrame, returned as
    // stored.
    return e ? e->line : 0;
}

int32_t QorSnapshotExport_ModelMeshTypes(int32_t object_type, uint8_t out[50])
{
    if (!type_row(object_type)) return 0;
    int32_t n = ModelMesh_GetObjectTypeMeshCount(object_type);
    // Caps the writes to out whatever count the model reports. A negative count skips the loop and
    // is returned as 0.
    if (n > MODEL_MESH_MAX) n = MODEL_MESH_MAX;
    for (int32_t k = 0; k < n; k++) out[k] = (uint8_t)ModelMesh_GetObjectTypeMeshType(object_type, k);
    return n < 0 ? 0 : n;
}

int QorSnapshotExport_ComponentTargetGeometry(int32_t object_type, int32_t mesh, float centre[3], int32_t *extent)
{
    // The mesh number is checked against the general maximum, not against this type's own mesh
    // count.
    if (!type_row(object_type) || mesh < 0 || mesh >= MODEL_MESH_MAX) return 0;
    centre[0] = (float)ModelMesh_GetCenterX(object_type, mesh);
    centre[1] = (float)ModelMesh_GetCenterY(object_type, mesh);
    centre[2] = (float)ModelMesh_GetCenterZ(object_type, mesh);
    *extent = ModelMesh_GetComponentMaxExtent(object_type, mesh) / 3;
    return 1;
}

// Writes bytes in the order red, green, blue, alpha. The top bits of each channel are repeated in
// its low bits so that full scale reaches 255: a 5-bit 31 gives 248 | 7 = 255, and 16 gives 128 |
// 4 = 132.
void QorSnapshotExport_ColorToRgba(uint16_t pixel, uint8_t out[4])
{
    uint32_t r, g, b;
    if (Display_IsPixelFormat555()) {
        r = (pixel >> 10) & 31, g = (pixel >> 5) & 31, b = pixel & 31;
        // Green is widened inside each branch because it has 5 bits in one format and 6 in the
        // other; red and blue have 5 in both and share the code below.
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

// Packs alpha, red, green and blue from the high byte down. Unlike QorSnapshotExport_ColorToRgba
// it leaves the low bits zero, so a 565 white of 0xFFFF becomes 0xFFF8FCF8.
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
    // Characters outside 0x40-0x5F, and the current bypass character even inside that range, come
    // back unchanged.
    if (character < 0x40 || character > 0x5F || character == g_flightColorEscapeBypassChar) return character;
    // 0x40-0x53 map in a straight run to 44-63. The remaining twelve codes use the list below, so
    // 0x54 gives 213 and 0x58 gives 44.
    if (character <= 0x53) return 44 + (character - 0x40);
    static const uint8_t rest[] = {213, 213, 212, 211, 44, 45, 46, 47, 44, 45, 46, 47};
    return rest[character - 0x54];
}

struct PointLightRow {
    // Unused slots are zero, which the lookup skips, so a row may list fewer than six types.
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

// Returns 1 so that a case can join it to its range test with &&; when the test fails, nothing is
// written and the result is 0.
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
    // The range test stands before each table read, so a subtype outside the range never becomes
    // an index.
    const int in12 = s >= 1 && s <= 12;
    // One step of strength for every 32 of c. At c = 64 this is 2, adding 8 to the intensity after
    // the factor 4, while a radius of c * 2 + 4096 becomes 4224.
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
            // Rises by 50 per subtype from 50 to 250, holds 400 from 6 to 38, then falls from 200
            // at 39 to 50 at 42.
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
            // Subtypes 12 and 13 get a fixed 40 in place of a table value; beyond 13 there is no
            // light.
            return s >= 12 && s <= 13 && set_light(colour, intensity, radius, 1.0f, 0.4f, 0.0f, 40, 2048);
        case 300:
            return set_light(colour, intensity, radius, 0.2f, 0.2f, 1.0f, 20, 1024);
        case 321:
            // For a value of 0 or more, green cycles through six steps from 0.10 to 0.35: a value
            // of 10 gives (4 + 2) * 0.05 = 0.30 and an intensity of 40.
            return set_light(colour, intensity, radius, 0.6f, (float)((value % 6 + 2) * 0.05), 0.0f, value * 4.0,
                             1048576);
        default:
            // Other explosion types still get a white light, measured from a brightness of 256:
            // 300 gives 176, and 256 gives 0.
            return set_light(colour, intensity, radius, 1.0f, 1.0f, 1.0f, (brightness - 256) * 4.0, 1024);
    }
}

int QorSnapshotExport_PointLightForObject(int32_t object_type, int32_t genus, int32_t subtype, int32_t value,
                                          int32_t counter, int32_t brightness, float colour[3], float *intensity,
                                          int32_t *radius)
{
    // The genus decides first, so an explosion never reaches the type 349 case or the table, even
    // if its subtype yields no light.
    if (genus == OBJECT_GENUS_EXPLOSION)
        return explosion_light(object_type, subtype, value, counter, brightness, colour, intensity, radius);
    if (object_type == 349) {
        // The lowest bit of value picks colour and radius while the whole value is the intensity:
        // 5 reaches 32768, 4 only 1024.
        if (value & 1) return set_light(colour, intensity, radius, 0.2f, 0.0f, 0.8f, value, 32768);
        return set_light(colour, intensity, radius, 0.8f, 0.0f, 0.4f, value, 1024);
    }
    // The first matching row wins. A type number should appear in one row only, as a later
    // duplicate would have no effect.
    for (const PointLightRow &row : g_pointLights)
        for (uint16_t t : row.types)
            if (t && t == object_type)
                return set_light(colour, intensity, radius, row.r, row.g, row.b,
                                 row.intensity < 0 ? (double)value : row.intensity, row.radius);
    return 0;
}
