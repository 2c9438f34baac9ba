// The asset registries the snapshot copies at every commit: loaded OPT models by base name and
// loaded classic texture slots.
#pragma once

#include <stdint.h>

struct QorSnapshot;

enum { QOR_OPT_REGISTRY_SIZE = 1024, QOR_TEXTURE_SLOT_COUNT = 600 };

struct QorOptAssetEntry {
    int16_t handle;
    char name[40];
    uint8_t active;
};

extern QorOptAssetEntry g_optHandles[QOR_OPT_REGISTRY_SIZE];
extern uint64_t g_optAssetGeneration;
extern uint8_t g_textureAssets[QOR_TEXTURE_SLOT_COUNT];
extern uint64_t g_textureAssetGeneration;

void QorSnapshot_NoteOptLoad(int32_t handle, const char *path);
void QorSnapshot_NoteOptFree(int32_t handle);
// The active entry's base name when not empty, else null.
const char *QorSnapshotExport_OptHandleName(int32_t handle);
void QorSnapshotExport_CaptureOptAssets(QorSnapshot *snapshot);
void QorSnapshot_NoteTextureLoad(int32_t slot);
void QorSnapshot_NoteTextureFree(int32_t slot);
void QorSnapshotExport_CaptureTextureAssets(QorSnapshot *snapshot);
// Both registries as at program start: empty, generation 0.
void QorSnapshot_ResetAssetRegistries(void);
