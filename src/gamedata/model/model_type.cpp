/*
 * Answers questions about object types from the type table, and loads or frees single hangar and
 * course models. A load takes the file name from g_hangarModelFiles and the definition row from
 * the type table, so both must be filled first. It stores the handle and the locked record, then
 * builds the model definition and the mesh cache row. g_loadingModel is 1 during the load and is
 * cleared on success and failure alike.
 */
#include "gamedata/model/model_type.h"

#include <string.h>

#include "flight/fe_disk_io.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/opt_model.h"
#include "host/runtime/debug.h"
#include "host/runtime/memory.h"

ModelTypeEntry g_modelTypeTable[MODEL_TYPE_COUNT];
uint16_t g_loadedModels[MODEL_TYPE_COUNT];
char g_hangarModelFiles[MODEL_TYPE_COUNT][MODEL_FILE_NAME_SIZE];

int32_t GetModelIndexFromType(int32_t object_type)
{
    if (object_type < 0 || object_type >= MODEL_TYPE_COUNT) return -1;
    return g_modelTypeTable[object_type].model_def;
}

int ModelType_IsOptModel(int32_t object_type)
{
    if (object_type < 0 || object_type >= MODEL_TYPE_COUNT) return 0;
    return g_modelTypeTable[object_type].kind_flags & MODEL_KIND_OPT;
}

int ModelType_IsHangarType(int32_t object_type)
{
    // These 16 types, the 10 from 308 to 317 and the 30 from 376 to 405 make up the 56.
    static const uint16_t shown_craft[] = {1, 2, 3, 4, 14, 43, 50, 58, 59, 65, 80, 83, 84, 179, 489, 490};
    for (uint32_t i = 0; i < sizeof shown_craft / sizeof shown_craft[0]; i++)
        if (shown_craft[i] == object_type) return 1;
    // The hangar's props, then the obstacle course's rooms, rings, tubes, asteroids and junk.
    return (object_type >= 308 && object_type <= 317) || (object_type >= 376 && object_type <= 405);
}

static int32_t hangar_load_failed(void)
{
    g_loadingModel = 0;
    return 0;
}

int32_t Hangar_LoadCraftModelByType(int32_t object_type)
{
    g_loadingModel = 1;
    if (object_type < 0 || object_type >= MODEL_TYPE_COUNT || !ModelType_IsHangarType(object_type) ||
        !g_hangarModelFiles[object_type][0])
        return hangar_load_failed();
    const char *file = g_hangarModelFiles[object_type];
    // The folder prefix takes 13 characters and a name at most 39, so with the terminator 53 of
    // the 56 bytes are used.
    char path[MODEL_FILE_NAME_SIZE + 16];
    strcpy(path, "FlightModels\\");
    strcat(path, file);
    int32_t handle = OptModel_LoadHandle(path);
    if (!handle) {
        DebugPrintf("Failed to load hangar model '%s'", file);
        return hangar_load_failed();
    }
    void *record = Memory_LockHandle((MemHandle)handle);
    if (!record) {
        DebugPrintf("Failed to lock hangar model '%s' handle %u", file, (unsigned)handle);
        OptModel_FreeHandle(handle);
        return hangar_load_failed();
    }
    ModelTypeEntry *e = &g_modelTypeTable[object_type];
    // The row is filled before the two build calls below, which are handed numbers and no record.
    g_loadedModels[object_type] = (uint16_t)handle;
    e->resource = record;
    FeDiskIo_BuildModelDef(e->model_def, object_type);
    ModelMesh_FillObjectTypeMeshCacheRow(object_type);
    g_loadingModel = 0;
    return handle;
}

void ModelType_FreeLoadedModel(int32_t object_type)
{
    if (object_type <= 0 || object_type >= MODEL_TYPE_COUNT || !g_loadedModels[object_type]) return;
    OptModel_FreeHandle(g_loadedModels[object_type]);
    g_loadedModels[object_type] = 0;
    g_modelTypeTable[object_type].resource = nullptr;
}
