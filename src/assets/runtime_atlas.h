// Runtime atlases: sprite groups decoded from the game's own data, packed onto RGBA8 pages at run
// time and uploaded, with the same frame arrays as a sprite atlas read from YAML. Main thread only.
#pragma once

#include <stdint.h>

#include "assets/sprite_atlas.h"
#include "platform/render_backend.h"

struct KelvoRuntimeAtlasPage {
    KelvoTexture *texture;
    int32_t width, height;
};

struct KelvoRuntimeAtlas {
    KelvoSpriteAtlas atlas;
    KelvoRuntimeAtlasPage *pages;  // atlas.pageCount entries
};

struct KelvoRuntimeAtlasImage {
    const uint8_t *pixels;  // RGBA8, tightly packed
    int32_t width, height;  // 1..32,767 each
    int32_t id;
    int32_t originX, originY;  // 16-bit
};

// Handed unchanged to every page upload.
struct KelvoRuntimeAtlasOptions {
    int32_t format;  // KelvoTextureFormat
    int32_t linear;  // colour-space flag
    int32_t premultiplied;
    int32_t mips;
    const char *label;
};

// No message on failure; a failed upload releases everything built so far.
bool Kelvo_RuntimeAtlasBuild(KelvoRuntimeAtlas *atlas, KelvoCommandBuffer *command_buffer,
                             const KelvoRuntimeAtlasImage *images, int32_t count,
                             const KelvoRuntimeAtlasOptions *options);
void Kelvo_RuntimeAtlasRelease(KelvoRuntimeAtlas *atlas);
