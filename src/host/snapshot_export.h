// The registry of loaded OPT models that the snapshot copies (the registry itself comes later).
#pragma once

#include <stdint.h>

void QorSnapshot_NoteOptLoad(int32_t handle, const char *path);
void QorSnapshot_NoteOptFree(int32_t handle);
