// The fuzz targets' input read front to back: bytes, then zeros once it is used up.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

struct FuzzBytes {
    const uint8_t *data;
    size_t size;
    uint8_t byte()
    {
        if (!size) return 0;
        --size;
        return *data++;
    }
    int32_t word() { return (int32_t)(int16_t)(byte() | byte() << 8); }  // little-endian, signed
    // A whole record from as many bytes as are left, the rest zero.
    template <typename T>
    void record(T *out)
    {
        memset(out, 0, sizeof *out);
        const size_t used = size < sizeof *out ? size : sizeof *out;
        memcpy(out, data, used);
        data += used, size -= used;
    }
};
