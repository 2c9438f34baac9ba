// Turns a stored DAT sprite (plain pairs of kinds 24 and 25, or the one-bit runs of kind 7)
// into a short chain of texture levels in the renderer's pixel formats: 32-bit ARGB, 16-bit
// layouts, or 8-bit indices with a 16-bit palette. The caller owns the level images.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "gamedata/sprite_resource.h"

#define SPRITE_TEX_BORDER_FLAG 0x1000
#define SPRITE_TEX_MIN_LEVEL_SIZE 8

// One level of the chain; a record of width 0 ends it.
struct SpriteTexLevelImage {
    uint8_t *image;  // the level image: an 18-byte header in the sprite header's layout, then texels
    uint16_t width, height;
    int32_t unused;  // set to -1
    uint8_t level;   // the reduction: the sprite's size shifted right by it
};

extern const int32_t g_colorKeyAlphaThreshold;

void SpriteTexture_ConvertById(int group, int image_id, int format, SpriteTexLevelImage *levels, int first_level,
                               int count);
void SpriteTexture_ConvertByIndex(int group, int position, int format, SpriteTexLevelImage *levels, int first_level,
                                  int count);
void SpriteTexture_ConvertSprite(const SpriteRecord *sprite, int format, SpriteTexLevelImage *levels, int first_level,
                                 int count);
void SpriteTexture_FreeTexLevelImages(SpriteTexLevelImage *levels, int count);

// The encoders take the palette as 256 entries of red, green and blue; `rows` are the
// sprite's (index, alpha) pairs.
void SpriteTexture_EncodeARGB8888(const SpriteRecord *sprite, const uint8_t *palette, const uint8_t *rows, int format,
                                  SpriteTexLevelImage *levels, int count);
void SpriteTexture_EncodeRGB555(const SpriteRecord *sprite, const uint8_t *palette, int color_count,
                                const uint8_t *rows, int format, SpriteTexLevelImage *levels, int count);
void SpriteTexture_EncodeRGB565(const SpriteRecord *sprite, const uint8_t *palette, int color_count,
                                const uint8_t *rows, int format, SpriteTexLevelImage *levels, int count);
void SpriteTexture_EncodeARGB4444(const SpriteRecord *sprite, const uint8_t *palette, int color_count,
                                  const uint8_t *rows, int format, SpriteTexLevelImage *levels, int count);
void SpriteTexture_EncodePaletted(const SpriteRecord *sprite, const uint8_t *palette, int color_count,
                                  const uint8_t *rows, int format, SpriteTexLevelImage *levels, int count);
// Fills a 256-entry table (5-5-5 for formats 9 and 12, 5-6-5 for 10 and 13); entries from the
// colour count on repeat entry 0; all 0 without colours.
void SpriteTexture_BuildPalette16FromRGB24(const uint8_t *palette, int color_count, uint16_t *out, int format);
// Box-filters the pairs into (width >> level) x (height >> level) texels A<<24|R<<16|G<<8|B
// (stored byte by byte: `out` need not be aligned).
void SpriteTexture_DownsampleMip24(const uint8_t *rows, int width, int height, const uint8_t *palette, int level,
                                   uint32_t *out);
// The colour key of formats 3 and 10: the first 5-6-5 candidate that no palette colour takes.
uint16_t SpriteTexture_FindColorKey(const uint8_t *palette, int color_count);
