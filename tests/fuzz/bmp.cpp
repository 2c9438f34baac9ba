// BMP decoding of arbitrary bytes: never crashes, and a failure leaves the set empty.
#include <stdint.h>
#include <stdlib.h>

#include "gamedata/qor_frontend_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Qor2dFrameSet set = {};
    char err[64];
    if (!Qor2d_DecodeBmp(data, size, &set, err, sizeof err) && (set.count != 0 || set.frames)) abort();
    Qor2dFrameSet_Free(&set);
    return 0;
}
