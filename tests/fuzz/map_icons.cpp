// Any bytes as the icon file: the icons stay within the buffer, each pointer inside the data area,
// and each icon ends in 0xFF before the area's end.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "flight/fe_disk_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> buffer(FEDISKIO_ICON_BUFFER_BYTES);
    const int32_t n = FeDiskIo_ParseIconFile(data, size, buffer.data());
    if (n < 0 || n > FEDISKIO_ICON_SLOTS) abort();
    const uint8_t *area = buffer.data() + FEDISKIO_ICON_TABLE_BYTES, *end = buffer.data() + buffer.size();
    for (int32_t i = 0; i < n; i++) {
        const uint8_t *icon;
        memcpy(&icon, buffer.data() + (size_t)i * 8, sizeof icon);
        if (icon < area || icon >= end) abort();
        if (!memchr(icon, 0xFF, (size_t)(end - icon))) abort();
    }
    return 0;
}
