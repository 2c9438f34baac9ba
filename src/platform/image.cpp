/*
 * Multiplies colour by alpha in place, enlarges images by a whole factor and halves them for mip
 * levels. The resizing functions leave their source alone and return a new buffer that the caller
 * frees; the output sizes are written only on success, and null means bad arguments or no memory.
 * Both mip functions run the same box filter and differ only in how colour is averaged.
 */
#include "platform/image.h"

#include <stdlib.h>
#include <string.h>

// Adding 127 rounds to nearest: channel 128 at alpha 128 gives (16384 + 127) / 255 = 64. Alpha 255
// returns the channel unchanged and alpha 0 gives 0.
static inline uint8_t premultiply(uint32_t channel, uint32_t alpha) { return (uint8_t)((channel * alpha + 127) / 255); }

// Alpha itself is kept, so a second call on the same pixels would darken them again.
void Kelvo_ImagePremultiplyRgba8(uint8_t *pixels, size_t pixel_count)
{
    if (!pixels) return;
    size_t i = 0;
    // Sixteen pixels per pass: a fixed-count inner loop the compiler vectorises.
    for (; i + 16 <= pixel_count; i += 16) {
        uint8_t *p = pixels + i * 4;
        for (int k = 0; k < 16; ++k) {
            uint32_t a = p[k * 4 + 3];
            p[k * 4 + 0] = premultiply(p[k * 4 + 0], a);
            p[k * 4 + 1] = premultiply(p[k * 4 + 1], a);
            p[k * 4 + 2] = premultiply(p[k * 4 + 2], a);
        }
    }
    for (; i < pixel_count; ++i) {
        uint8_t *p = pixels + i * 4;
        p[0] = premultiply(p[0], p[3]);
        p[1] = premultiply(p[1], p[3]);
        p[2] = premultiply(p[2], p[3]);
    }
}

uint8_t *Kelvo_ImageUpscaleNearestRgba8(const uint8_t *pixels, int32_t width, int32_t height, int32_t factor,
                                        int32_t *out_width, int32_t *out_height)
{
    if (!pixels || !out_width || !out_height || width <= 0 || height <= 0 || factor <= 0) return nullptr;
    int64_t side = width > height ? width : height;
    // Multiplied in 64 bits so the test itself cannot overflow; if the longer side fits, so does
    // the shorter.
    if (side * factor > INT32_MAX) return nullptr;
    int32_t ow = width * factor, oh = height * factor;
    uint8_t *out = (uint8_t *)malloc((size_t)ow * (size_t)oh * 4);
    if (!out) return nullptr;
    for (int32_t y = 0; y < oh; ++y) {
        // Integer division repeats each source row: with factor 3, output rows 0 to 2 all read row
        // 0.
        const uint8_t *src = pixels + (size_t)(y / factor) * (size_t)width * 4;
        uint8_t *dst = out + (size_t)y * (size_t)ow * 4;
        for (int32_t x = 0; x < ow; ++x) memcpy(dst + (size_t)x * 4, src + (size_t)(x / factor) * 4, 4);
    }
    *out_width = ow;
    *out_height = oh;
    return out;
}

// The 2x2 box shared by both mip filters; `straight` weights colour by alpha.
static uint8_t *downsample(const uint8_t *pixels, int32_t width, int32_t height, int32_t *out_width,
                           int32_t *out_height, int straight)
{
    if (!pixels || !out_width || !out_height || width <= 0 || height <= 0) return nullptr;
    // Odd sizes round down and the last column or row is not read: width 5 gives 2, from columns 0
    // to 3. A side of 1 stays 1 and its box shrinks to one pixel, so reads stay inside the image.
    int32_t ow = width == 1 ? 1 : width / 2, oh = height == 1 ? 1 : height / 2;
    int32_t nx = width == 1 ? 1 : 2, ny = height == 1 ? 1 : 2;
    uint32_t n = (uint32_t)(nx * ny);
    uint8_t *out = (uint8_t *)malloc((size_t)ow * (size_t)oh * 4);
    if (!out) return nullptr;
    for (int32_t y = 0; y < oh; ++y) {
        for (int32_t x = 0; x < ow; ++x) {
            uint32_t sum[4] = {0, 0, 0, 0}, weighted[3] = {0, 0, 0};
            for (int32_t dy = 0; dy < ny; ++dy) {
                for (int32_t dx = 0; dx < nx; ++dx) {
                    const uint8_t *p = pixels + ((size_t)(y * ny + dy) * (size_t)width + (size_t)(x * nx + dx)) * 4;
                    for (int c = 0; c < 4; ++c) sum[c] += p[c];
                    for (int c = 0; c < 3; ++c) weighted[c] += (uint32_t)p[c] * p[3];
                }
            }
            uint8_t *o = out + ((size_t)y * (size_t)ow + (size_t)x) * 4;
            if (!straight) {
                for (int c = 0; c < 4; ++c) o[c] = (uint8_t)((sum[c] + n / 2) / n);
            } else if (sum[3] == 0) {
                // With no alpha there is no weight to divide by, so the pixel becomes transparent
                // black.
                memset(o, 0, 4);
            } else {
                // Colour is divided by the alpha sum, so transparent pixels do not tint the
                // result. One opaque pixel with red 255 among three transparent ones gives red
                // 65025 / 255 = 255 and alpha (255 + 2) / 4 = 64.
                uint32_t a = sum[3];
                for (int c = 0; c < 3; ++c) o[c] = (uint8_t)((weighted[c] + a / 2) / a);
                o[3] = (uint8_t)((a + n / 2) / n);
            }
        }
    }
    *out_width = ow;
    *out_height = oh;
    return out;
}

uint8_t *Kelvo_ImageDownsampleRgba8(const uint8_t *pixels, int32_t width, int32_t height, int32_t *out_width,
                                    int32_t *out_height)
{
    return downsample(pixels, width, height, out_width, out_height, 0);
}

uint8_t *Kelvo_ImageDownsampleStraightAlphaRgba8(const uint8_t *pixels, int32_t width, int32_t height,
                                                 int32_t *out_width, int32_t *out_height)
{
    return downsample(pixels, width, height, out_width, out_height, 1);
}
