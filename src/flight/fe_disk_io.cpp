#include "flight/fe_disk_io.h"

#include <stdio.h>
#include "host/runtime/file_io.h"

#include "gamedata/model/model_type.h"
#include "mission/mission.h"

// Until frames load with their scale shifts, frames are ModelTextureFrame records at full size.
int32_t FeDiskIo_SelectTextureFrame(int32_t object_type, int32_t frame, int32_t size)
{
    if (object_type < 0 || object_type >= MODEL_TYPE_COUNT) return size;
    ModelTypeEntry *e = &g_modelTypeTable[object_type];
    if (frame < 1 || frame > e->line || !e->frames) {
        e->resource = nullptr;
        return size;
    }
    e->resource = &((ModelTextureFrame *)e->frames)[frame - 1];
    return size;
}

int32_t FeDiskIo_BuildModelDef(int32_t row, int32_t object_type)
{
    return row >= 0 && row < 265 && object_type >= 0 && object_type < MODEL_TYPE_COUNT;
}

const uint8_t *FeDiskIo_GetMeshVertexComponentMap(int32_t, int32_t) { return nullptr; }

// Does nothing until the flight resources are loaded.
void FeDiskIo_InitGlobalBuffers(void) {}
// Does nothing until the flight resources are loaded.
void FeDiskIo_InitResources(void) {}
// Loads nothing until the flight resources are loaded.
void FeDiskIo_LoadCockpitModel(void) {}
// Loads nothing until the flight resources are loaded.
void FeDiskIo_LoadExteriorModel(void) {}
// Loads nothing until the flight sounds are built.
void FeDiskIo_LoadFlightSfxBanks(void) {}
// Reads the whole file (at most capacity bytes); a missing file is fatal.
int32_t FeDiskIo_ReadAllBytesOrFatal(const char *path, void *buffer, int32_t capacity)
{
    KelvoVfsFile *file = File_Open(0, path, "rb");
    if (!file) {
        char message[300];
        snprintf(message, sizeof message, "File not found: %s", path);
        File_PrintFatalMessageAndExit(message, -1);
        return 0;
    }
    int32_t size = File_GetSize(file);
    if (size > capacity) size = capacity;
    if (size < 0 || !File_ReadCount(file, buffer, (uint32_t)size)) size = 0;
    File_Close(file);
    return size;
}
// Commits nothing until the flight results are built.
void FeDiskIo_CommitFlightResults(void) {}
// Frees the mission's object storage; the model resources join it once they load.
void FeDiskIo_FreeModelResources(void) { Mission_FreeObjectStorageHandles(); }
