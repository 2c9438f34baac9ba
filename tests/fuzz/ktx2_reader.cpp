// Any bytes as a KTX2 file: the reader either refuses them or offers levels and faces that lie
// wholly inside the bytes (or its own decompressed buffers) with the sizes their format needs.
#include <SDL3/SDL_log.h>
#include <stdint.h>
#include <stdlib.h>

#include "assets/ktx2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SDL_SetLogPriority(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_CRITICAL);
    int status = -1;
    Ktx2Reader *r = ktx2_open_mem_status(data, size, "fuzz", &status);
    if (!r) {
        if (status != KTX2_STATUS_INVALID && status != KTX2_STATUS_NO_MEMORY) abort();
        return 0;
    }
    uint32_t sum = 0;
    for (uint32_t level = 0; level < ktx2_level_count(r); ++level) {
        Ktx2LevelView whole = ktx2_level(r, level);
        if (whole.width < 1 || whole.height < 1) abort();
        for (uint32_t face = 0; face < ktx2_face_count(r); ++face) {
            Ktx2LevelView v = ktx2_level_face(r, level, face);
            if (v.size * ktx2_face_count(r) != whole.size) abort();
            for (uint64_t i = 0; i < v.size; i += 61) sum += v.data[i];
            if (v.size) sum += v.data[v.size - 1];
        }
        if (ktx2_level_face(r, level, ktx2_face_count(r)).data) abort();
    }
    ktx2_close(r);
    return (int)(sum & 0);
}
