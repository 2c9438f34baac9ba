// The policy for meshes built from the game's OPT models, with the per-model alpha overrides.
#pragma once

#include <stddef.h>

struct KelvoVfs;

// Stand-in until the OPT mesh policy is built: no overrides, success.
int QorRemasterOptMesh_Init(KelvoVfs *vfs, char *error, size_t error_size);
