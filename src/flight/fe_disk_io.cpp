#include "flight/fe_disk_io.h"

#include "gamedata/model/model_type.h"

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
