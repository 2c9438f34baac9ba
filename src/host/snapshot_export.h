// The processed-OPT registry: which OPT models are loaded, under which base names.
#pragma once

#include <stdint.h>

void QorSnapshot_NoteOptLoad(int32_t handle, const char *path);
void QorSnapshot_NoteOptFree(int32_t handle);
// The active entry's base name when not empty, else null.
const char *QorSnapshotExport_OptHandleName(int32_t handle);
