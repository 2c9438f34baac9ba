// Sound headers of arbitrary bytes: what the parser reports lies inside them (the samples may
// start at their end), and the converted size and SYNC lookup take the same bytes.
#include <stdint.h>
#include <stdlib.h>

#include "audio/mxcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int32_t kind = -1, rate = 0, bits = 0, channels = 0, reserved = 0, bytes = 0, sync_size = 0;
    const uint8_t *sync = nullptr;
    const uint8_t *samples =
        MxParseSoundHeader(data, size, &kind, &rate, &bits, &channels, &reserved, &bytes, &sync, &sync_size);
    if (!samples) {
        if (kind != 0 || sync || sync_size) abort();
        return 0;
    }
    if (kind < MX_SOUND_MELV || kind > MX_SOUND_ZORV || samples < data || samples > data + size) abort();
    if (sync && (sync < data || sync_size < 0 || sync + sync_size > data + size)) abort();
    int32_t level1 = 0, level2 = 0;
    MxSyncLookup(sync, sync_size, rate & 0xFFFFF, &level1, &level2);
    if (level1 < 0 || level1 > 127 || level2 < 0 || level2 > 127) abort();
    MxCalcConvertedSize(MX_SOUND_RIFF, 22050, 8, 1, data, size);
    return 0;
}
