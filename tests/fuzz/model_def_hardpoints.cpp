// A writer-made model whose hardpoints come from the input (type, three coordinates each, spread
// over meshes of input-chosen mesh types), built into a definition row as a rack type and as a
// float-hardpoint type: counts stay within their tables and every rack names a real mesh.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "flight/fe_disk_io.h"
#include "formats/opt_writer.h"
#include "fuzz/fuzz_files.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/opt_model.h"

// Seven-byte input records become an OPT model, which is written to disk, loaded back and built
// into definitions for three model types. For each type, build runs twice on the same locked
// model: without flags into rows 10 to 12, then with floating hardpoints into rows 20 to 22. It
// fills in the type's table entry first, since the builders are given only the row and type
// numbers, and then aborts if a count exceeds its table. Handles and table entries are released
// after each type, and the definitions are cleared at the end, so that inputs do not affect each
// other.
static void build(int32_t type, int32_t row, uint16_t flags)
{
    g_modelTypeTable[type].kind_flags = MODEL_KIND_OPT;
    g_modelTypeTable[type].type_flags = flags;
    g_modelTypeTable[type].model_def = (uint16_t)row;
    FeDiskIo_BuildModelDef(row, type);
    FeDiskIo_CompleteFloatHardpointData(type);
    const ModelDef *d = &g_modelDefs[row];
    if (d->attachPointCount > MODEL_DEF_ATTACH_POINTS || d->sweepPointCount > MODEL_DEF_SWEEP_POINTS ||
        d->jammingPointCount > MODEL_DEF_JAMMING_POINTS || d->engineGlowCount > MODEL_DEF_ENGINE_GLOWS)
        abort();
    // Laser and warhead slots share one limit, so their racks are added up before the comparison.
    int32_t racks = 0;
    for (uint8_t c : d->laserSlotRackCount) racks += c;
    for (uint8_t c : d->warheadSlotRackCount) racks += c;
    if (racks > MODEL_DEF_RACKS) abort();
    // Only the low byte of the index selects a hardpoint: 260 stands for 4, and may give a result
    // only if the count is above 4.
    for (int32_t i = 0; i < 300; i++)
        if (FeDiskIo_GetMeshFloatHardpoint(type, i) && (i & 0xFF) >= d->floatHardpointCount) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    formats::OptWriter w;
    size_t at = 0;
    int root = -1;
    while (at + 7 <= size && w.roots.size() < 8) {
        const uint8_t *p = data + at;
        at += 7;
        // The first record opens a mesh whatever its top bit says, so root is valid for every
        // hardpoint. The record that opens the eighth mesh still adds its own hardpoint before the
        // loop ends.
        if (root < 0 || (p[0] & 0x80)) {
            OptMeshDescriptor d = {};
            d.mesh_type = p[1] % 32;
            for (int k = 0; k < 3; k++)
                d.bounds_min[k] = -(float)(p[2 + k] * 40), d.bounds_max[k] = (float)(p[2 + k] * 40);
            root = OptAddGroup(w, OPT_NODE_GROUP, "");
            OptAddChild(w, root, OptAddMeshDescriptor(w, d));
            w.roots.push_back(root);
        }
        // These bytes also size the mesh when the record opens one. Bytes 0x34 and 0x12 give x =
        // 4660; y and z run from -2048 to 2032.
        const float x = (float)(int16_t)(p[2] | p[3] << 8), y = (float)(int8_t)p[4] * 16, z = (float)(int8_t)p[5] * 16;
        OptAddChild(w, root, OptAddHardpoint(w, OptHardpoint{p[6] % 64, x, y, z}));
    }
    if (w.roots.empty()) return 0;
    std::vector<uint8_t> bytes = formats::OptWrite(w);
    FuzzWriteFile(FuzzGameFolder() + "/fuzz_def.opt", bytes.data(), bytes.size());
    const int32_t h = OptModel_LoadHandle("fuzz_def.opt");
    if (!h) return 0;
    static const int32_t kTypes[3] = {30, 139, 317};
    for (int32_t i = 0; i < 3; i++) {
        ModelBounds_ClearCache();
        g_loadedModels[kTypes[i]] = (uint16_t)h;
        // The lock is held across both builds because resource points into the block; the pointer
        // is cleared once it is unlocked.
        g_modelTypeTable[kTypes[i]].resource = Memory_LockHandle((MemHandle)h);
        build(kTypes[i], 10 + i, 0);
        build(kTypes[i], 20 + i, MODEL_TYPE_FLOATING_HARDPOINTS);
        Memory_UnlockHandle((MemHandle)h);
        g_loadedModels[kTypes[i]] = 0;
        g_modelTypeTable[kTypes[i]].resource = nullptr;
        if (g_modelFloatHardpointDataHandles[kTypes[i]]) {
            Memory_FreeHandle("FLOATHARDPTS", g_modelFloatHardpointDataHandles[kTypes[i]]);
            g_modelFloatHardpointDataHandles[kTypes[i]] = 0;
        }
    }
    memset(g_modelDefs, 0, sizeof g_modelDefs);
    OptModel_FreeHandle(h);
    if (g_loadOptBufHandle) OptModel_FreeHandle(g_loadOptBufHandle);
    return 0;
}
