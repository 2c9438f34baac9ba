// The fuzz targets' input read front to back: bytes, then zeros once it is used up.
#pragma once

#include <stddef.h>
#include <stdint.h>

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
};
