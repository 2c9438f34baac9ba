// Front-end frame blits of arbitrary frames, positions and clips: run-length data is drawn
// without reading past it or writing outside the visible part of the target, and a raw frame
// drawn encoded shows the same pixels as drawn raw.
//
// Input: flags (bit 0 sixteen bits, bits 1-2 the manner, bit 3 compare raw with encoded),
// width, height, x and y (signed), the clip's x0, y0, x1, y1, then the frame's bytes.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"

namespace {

const int32_t kWidth = 64, kHeight = 48, kGuard = 16;

// A target with guard bytes all round it.
struct Target {
    int32_t bpp, pitch;
    std::vector<uint8_t> bytes;
    explicit Target(int32_t bits) : bpp(bits), pitch(kWidth * bits / 8 + 2 * kGuard)
    {
        bytes.assign((size_t)pitch * (kHeight + 2 * kGuard), 0xA5);
        for (int32_t y = 0; y < kHeight; y++) memset(origin() + (size_t)y * pitch, 0, (size_t)kWidth * bpp / 8);
    }
    uint8_t *origin() { return bytes.data() + (size_t)kGuard * pitch + kGuard; }
    // Bytes outside the picture keep their guard value; inside, only the clip may change.
    void check_outside(const FrontendRect &clip)
    {
        uint8_t *o = origin();
        for (size_t i = 0; i < bytes.size(); i++) {
            ptrdiff_t offset = (ptrdiff_t)i - (o - bytes.data());
            ptrdiff_t row = offset >= 0 ? offset / pitch : -1, column = offset >= 0 ? offset % pitch : -1;
            int in_picture = row >= 0 && row < kHeight && column >= 0 && column < kWidth * bpp / 8;
            int in_clip = in_picture && column / (bpp / 8) >= clip.x0 && column / (bpp / 8) <= clip.x1 &&
                          row >= clip.y0 && row <= clip.y1;
            if (!in_picture && bytes[i] != 0xA5) abort();
            if (in_picture && !in_clip && bytes[i] != 0) abort();
        }
    }
};

int32_t draw(const FrontImageFrame *frame, int manner, int32_t x, int32_t y)
{
    if (manner == 0) return FrontImage_BlitClipped(frame, x, y);
    if (manner == 1) return FrontImage_BlitOpaque(frame, x, y);
    return FrontImage_BlitTranslucent(frame, x, y);
}

void aim(Target *target, const FrontendRect &clip)
{
    g_drawSurfacePtr = target->origin();
    g_drawSurfacePitch = target->pitch;
    g_displayBpp = target->bpp;
    g_clipMinX = clip.x0;
    g_clipMinY = clip.y0;
    g_clipMaxX = clip.x1;
    g_clipMaxY = clip.y1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 9) return 0;
    int32_t bpp = (data[0] & 1) ? 16 : 8, manner = ((data[0] >> 1) & 3) % 3, compare = (data[0] >> 3) & 1;
    int32_t width = data[1], height = data[2];
    int32_t x = (int8_t)data[3], y = (int8_t)data[4];
    FrontendRect clip = {data[5] % kWidth, data[6] % kHeight, data[7] % kWidth, data[8] % kHeight};
    if (clip.x1 < clip.x0 || clip.y1 < clip.y0) return 0;
    const uint8_t *bytes = data + 9;
    size_t count = size - 9;

    FrontImageFrame frame = {};
    for (uint32_t i = 0; i < 256; i++) frame.colorTable[i] = i * 0x0101u + 1;
    frame.width = width;
    frame.height = height;
    if (!compare) {
        frame.isRle = 1;
        frame.dataSize = (int32_t)count;
        frame.pixels = (uint8_t *)malloc(count ? count : 1);
        if (count) memcpy(frame.pixels, bytes, count);
        Target target(bpp);
        aim(&target, clip);
        draw(&frame, manner, x, y);
        target.check_outside(clip);
        free(frame.pixels);
        g_drawSurfacePtr = nullptr;
        return 0;
    }

    size_t raw_size = (size_t)width * (size_t)height;
    if (raw_size == 0) return 0;
    frame.dataSize = (int32_t)raw_size;
    frame.pixels = (uint8_t *)calloc(raw_size, 1);
    memcpy(frame.pixels, bytes, count < raw_size ? count : raw_size);
    FrontImage_ComputeImageBounds(&frame, &frame.bounds);
    frame.bounds.x1 = width - 1;
    frame.bounds.y1 = height - 1;
    FrontImageFrame encoded = frame;
    encoded.pixels = (uint8_t *)malloc(raw_size);
    memcpy(encoded.pixels, frame.pixels, raw_size);
    FrontImage_CompressRLE(&encoded);
    Target raw_target(bpp), encoded_target(bpp);
    aim(&raw_target, clip);
    int32_t raw_flags = draw(&frame, manner, x, y);
    aim(&encoded_target, clip);
    int32_t encoded_flags = draw(&encoded, manner, x, y);
    if (raw_flags != encoded_flags || raw_target.bytes != encoded_target.bytes) abort();
    raw_target.check_outside(clip);
    free(frame.pixels);
    free(encoded.pixels);
    g_drawSurfacePtr = nullptr;
    return 0;
}
