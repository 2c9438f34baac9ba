// The OPT loader on arbitrary file bytes: read, prepare (software and hardware paths, every
// texture detail) and free, with no fault and no texture record left behind.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "classic_render/sw3d.h"
#include "gamedata/model/model_texture.h"
#include "gamedata/opt_model.h"
#include "host/runtime/memory.h"
#include "support/scratch_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string path = velmora_test::ScratchGameData("fuzz-opt") + "/fuzz.opt";
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    // The first byte picks the path: hardware or software, and the texture detail.
    uint8_t mode = size ? data[0] : 0;
    if (size > 1) fwrite(data + 1, 1, size - 1, f);
    fclose(f);
    g_useHardware3D = mode & 1;
    g_keepFullResTextures = (mode >> 1) % 3;
    int32_t h = OptModel_LoadHandle("fuzz.opt");
    if (h) {
        OptModel *m = (OptModel *)Memory_LockHandle((MemHandle)h);
        OptModel_AdjustOptimizedPolyObjectPointers(m);
        for (int32_t i = 0; m && m->roots && i < m->root_count; ++i) OptModel_ResolveNodeRef(m->roots[i], m);
        Memory_UnlockHandle((MemHandle)h);
        OptModel_FreeHandle(h);
    }
    if (g_loadOptBufHandle) OptModel_FreeHandle(g_loadOptBufHandle);
    if (g_d3dInfoActiveCount) abort();
    return 0;
}
