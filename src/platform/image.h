// Pure operations on tightly packed RGBA8 images (rows of width*4 bytes). Results come from the
// standard heap and are released with free.
#pragma once

#include <stddef.h>
#include <stdint.h>

void Kelvo_ImagePremultiplyRgba8(uint8_t *pixels, size_t pixel_count);
uint8_t *Kelvo_ImageUpscaleNearestRgba8(const uint8_t *pixels, int32_t width, int32_t height, int32_t factor,
                                        int32_t *out_width, int32_t *out_height);
// Next mip level of an image with premultiplied (or opaque) colour: a 2x2 box.
uint8_t *Kelvo_ImageDownsampleRgba8(const uint8_t *pixels, int32_t width, int32_t height, int32_t *out_width,
                                    int32_t *out_height);
// Next mip level of an image with straight alpha: colour weighted by alpha.
uint8_t *Kelvo_ImageDownsampleStraightAlphaRgba8(const uint8_t *pixels, int32_t width, int32_t height,
                                                 int32_t *out_width, int32_t *out_height);
