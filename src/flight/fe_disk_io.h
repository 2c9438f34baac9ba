// The flight-resource loader as far as the model textures reach it (the loader comes later).
#pragma once

#include <stdint.h>

// Makes frame `frame` (1 up to the type's frame count) the current frame of a texture type;
// 0 or a frame above the count clears it. Returns size shifted by the frame's scale shift.
int32_t FeDiskIo_SelectTextureFrame(int32_t object_type, int32_t frame, int32_t size);

// Completes model definition `row` from the loaded model of `object_type`; 0 when either is out of
// range. The model-derived figures come with the full loader.
int32_t FeDiskIo_BuildModelDef(int32_t row, int32_t object_type);
// The per-vertex component map of a type's mesh; null while the loader keeps no component data.
const uint8_t *FeDiskIo_GetMeshVertexComponentMap(int32_t object_type, int32_t mesh);

void FeDiskIo_InitGlobalBuffers(void);
void FeDiskIo_InitResources(void);
void FeDiskIo_LoadCockpitModel(void);
void FeDiskIo_LoadExteriorModel(void);
void FeDiskIo_LoadFlightSfxBanks(void);
int32_t FeDiskIo_ReadAllBytesOrFatal(const char *path, void *buffer, int32_t capacity);
void FeDiskIo_CommitFlightResults(void);
void FeDiskIo_FreeModelResources(void);
