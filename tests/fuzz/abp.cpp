// ABP font decoding of arbitrary bytes: never crashes, and a failure leaves the atlas empty.
#include <stdint.h>
#include <stdlib.h>

#include "gamedata/qor_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Qor2dFontAtlas atlas = {};
    char err[64];
    if (!Qor2d_DecodeAbpFont(data, size, &atlas, err, sizeof err) && (atlas.pixels || atlas.glyphs)) abort();
    Qor2dFontAtlas_Free(&atlas);
    return 0;
}
