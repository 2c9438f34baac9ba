// Presentation-layer calls the movie player and the movie task need before the GPU backend's
// layer composition exists in this tree.
#pragma once

#include <stdint.h>

#include "platform/window.h"

#ifndef KELVO_HAVE_PIXEL_LAYERS
#define KELVO_HAVE_PIXEL_LAYERS 1

enum KelvoPixelFormat {
    KELVO_PIXEL_FORMAT_NONE = 0,
    KELVO_PIXEL_FORMAT_INDEX8 = 1,
    KELVO_PIXEL_FORMAT_XRGB1555 = 2,
    KELVO_PIXEL_FORMAT_RGB565 = 3,
    KELVO_PIXEL_FORMAT_BGRX8888 = 4,
    KELVO_PIXEL_FORMAT_BGRA8888 = 5,
    KELVO_PIXEL_FORMAT_ABGR8888 = 6,  // bytes red, green, blue, alpha
    KELVO_PIXEL_FORMAT_ARGB8888 = 7,
};

struct KelvoFrameView {
    const void *pixels;
    int32_t width, height;
    int32_t pitch;
    int32_t bits_per_pixel;
    int32_t format;
    uint32_t color_encoding;
    const uint8_t *palette;
    uint32_t generation;
};

struct KelvoPixelLayerDesc {
    const void *pixels;
    int32_t width, height;
    int32_t pitch;
    int32_t bits_per_pixel;
    int32_t format;
    uint32_t color_encoding;
    const uint8_t *palette;
    uint32_t generation;
    KelvoRect destination;
    int32_t blend_mode;
    int32_t filter;
    int32_t raw;
    int32_t color_key_enabled;
    uint32_t color_key;
    const uint8_t *coverage_mask;
    int32_t coverage_mask_pitch;
    int32_t tint_enabled;
    float tint[4];
    KelvoRect clip;
};

uint32_t Kelvo_SubmitPixelLayer(const KelvoPixelLayerDesc *desc);
void Kelvo_CancelRenderSubmission(uint32_t handle);
#endif
