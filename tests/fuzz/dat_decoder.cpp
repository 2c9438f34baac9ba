// The in-memory DAT decoder over arbitrary bytes: list the groups, merge each into a set, and
// decode the input as a single image record.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "gamedata/qor_dat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int16_t ids[QOR_DAT_MAX_GROUPS];
    int count = 0;
    char err[128];
    if (Qor2d_DatListGroups(data, size, ids, QOR_DAT_MAX_GROUPS, &count, err, sizeof err)) {
        Qor2dFrameSet set = {};
        for (int i = 0; i < count && i < 16; ++i) Qor2d_DatAppendGroup(data, size, ids[i], &set, err, sizeof err);
        Qor2dFrameSet_Free(&set);
    }
    Qor2dFrame frame;
    if (Qor2d_DecodeDatSprite(data, size, &frame, err, sizeof err)) free(frame.pixels);
    return 0;
}
