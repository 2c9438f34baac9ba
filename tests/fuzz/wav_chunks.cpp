// WAV file images of arbitrary bytes: the chunk walk never reads outside the image, and what it
// finds lies inside it with a format of at least the fixed part.
#include <stdint.h>
#include <stdlib.h>

#include "audio/frontend_sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    WAVEFORMATEX format;
    const uint8_t *samples = nullptr;
    uint32_t bytes = 0;
    if (!DirectSound_FindFormatAndDataChunks(data, size, &format, &samples, &bytes)) return 0;
    if (!samples || bytes == 0 || samples < data || samples + bytes > data + size) abort();
    return 0;
}
