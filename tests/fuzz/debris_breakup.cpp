// Rubble from writer-made models built from the input: twelve rubble boxes of any size (some
// missing, some flat or inverted), a broken model of up to 50 meshes with input bounds and
// centres, textured or not, any density level and mesh index, measured by the rubble tables and
// broken up on a small world, then a second break-up of one of its pieces.
#define FLIGHT_WORLD_NO_GTEST
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "combat/debris.h"
#include "formats/opt_writer.h"
#include "fuzz/fuzz_files.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/opt_model.h"
#include "support/flight_world.h"

using namespace flight_world;

namespace {

struct Reader {
    const uint8_t *data;
    size_t size, at;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    float coord() { return (float)(int8_t)byte() * 24.0f; }
};

enum { BROKEN = 10, OBJECT = 3, WORLD = 96 };

int32_t load(uint16_t type, const formats::OptWriter &w, std::vector<int32_t> &handles)
{
    const std::string name = "fuzz_debris_" + std::to_string(type) + ".opt";
    const std::vector<uint8_t> bytes = formats::OptWrite(w);
    FuzzWriteFile(FuzzGameFolder() + "/" + name, bytes.data(), bytes.size());
    const int32_t h = OptModel_LoadHandle(name.c_str());
    if (!h) return 0;
    handles.push_back(h);
    g_loadedModels[type] = (uint16_t)h;
    g_modelTypeTable[type].kind_flags = MODEL_KIND_OPT;
    return h;
}

void mesh(formats::OptWriter &w, Reader &r, int textured)
{
    OptMeshDescriptor d = {};
    d.mesh_type = r.byte() % 4;
    for (int k = 0; k < 3; ++k) {
        d.centre[k] = r.coord();
        d.bounds_min[k] = r.coord(), d.bounds_max[k] = r.coord();  // possibly inverted
    }
    const int root = OptAddGroup(w, OPT_NODE_GROUP, "");
    OptAddChild(w, root, OptAddMeshDescriptor(w, d));
    OptAddChild(w, root,
                OptAddMeshVertices(w, {d.bounds_min[0], d.bounds_min[1], d.bounds_min[2], d.bounds_max[0],
                                       d.bounds_max[1], d.bounds_max[2]}));
    if (textured) {
        const std::vector<uint8_t> pixels(16, 1);
        OptAddChild(w, root,
                    OptAddTextureWithPixels(w, "T" + std::to_string(w.roots.size()), 900 + (uint32_t)w.roots.size(), 4,
                                            4, pixels, formats::OptFlatPalette(0x1234)));
    }
    w.roots.push_back(root);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Reader r{data, size, 0};
    const uint8_t flags = r.byte();
    const uint8_t density = r.byte();
    const int32_t mesh_index = (int32_t)(int8_t)r.byte();
    const uint16_t missing = (uint16_t)(r.byte() | r.byte() << 8);

    open_world(WORLD);
    link_free_pools(WORLD / 2, WORLD * 3 / 4);
    Debris_ResetRubbleTables();
    ModelBounds_ClearCache();
    g_useHardware3D = 0;
    ModelTypeEntry *t = &g_modelTypeTable[RUBBLE_TEMPLATE_TYPE];
    t->type_class = (uint8_t)(flags & 1 ? OBJECT_GENUS_BATTLE_STATION : r.byte() % OBJECT_GENUS_COUNT);
    t->reserved = 3;
    t->value = 40;
    std::vector<int32_t> handles;
    for (int n = 0; n < RUBBLE_MODELS; ++n) {
        if (missing & (1u << n)) continue;
        formats::OptWriter w;
        mesh(w, r, 0);
        load((uint16_t)(RUBBLE_FIRST_TYPE + n), w, handles);
    }
    formats::OptWriter broken;
    const int meshes = r.byte() % (MODEL_MESH_MAX + 1);
    for (int i = 0; i < meshes && r.at < r.size; ++i) mesh(broken, r, flags & 2);
    if (!broken.roots.empty()) load(BROKEN, broken, handles);

    g_gameConfig.debris_density[0] = density;
    g_flightPlayerCount = flags & 4 ? 2 : 1;
    Debris_InitRubbleModelTables();
    if (flags & 8) g_debrisDensityLevel = (int8_t)density;  // a film may restore any level
    const uint16_t type = flags & 16 ? (uint16_t)(RUBBLE_FIRST_TYPE + density % RUBBLE_MODELS) : (uint16_t)BROKEN;
    ObjectSlot *o = place(OBJECT, type, OBJECT_GENUS_LARGE_CRAFT, 1000, -2000, 300);
    o->yaw = (uint16_t)(density * 0x531), o->pitch = (uint16_t)(missing * 7), o->roll = missing;
    give_craft(OBJECT);
    mobiles[OBJECT].orientDirty = 1;
    Debris_SpawnObjectFragments(OBJECT, flags & 32 ? -1 : mesh_index);
    // Break up the first piece again, as the object update does at the end of its life.
    for (int32_t s = 0; s < WORLD; ++s)
        if (s != OBJECT && table[s].objectType >= RUBBLE_FIRST_TYPE &&
            table[s].objectType < RUBBLE_FIRST_TYPE + RUBBLE_MODELS) {
            Debris_SpawnObjectFragments(s, -1);
            break;
        }

    for (int32_t h : handles) OptModel_FreeHandle(h);
    if (g_loadOptBufHandle) OptModel_FreeHandle(g_loadOptBufHandle);
    memset(g_loadedModels, 0, sizeof g_loadedModels);
    memset(g_objectTypeMeshCache, 0, sizeof g_objectTypeMeshCache);
    ModelBounds_ClearCache();
    Debris_ResetRubbleTables();
    reset_globals();
    return 0;
}
