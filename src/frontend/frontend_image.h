// The front end's named images: the sorted table of 1,024 names, the image and frame records,
// frame stepping and freeing; the run-length encoding of frames and the blits of whole frames
// (transparent, opaque, translucent) and of sub-rectangles (tinted, turned, mirrored) into the
// current draw target, clipped, at 8 or 16 bits per pixel. Pixel index 0 is transparent
// everywhere. Game thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "frontend/frontend_draw.h"

struct FrontendGlyph;

enum {
    FRONT_IMAGE_TABLE_CAPACITY = 1024,
    FRONT_IMAGE_NAME_BYTES = 64,
    // The row buffer of the encoder: a wider frame than fits stays raw.
    FRONT_IMAGE_RLE_ROW_BUFFER_BYTES = 65568,
};

struct FrontImageFrame {
    int32_t width;             // pixels per row; a raw frame stores exactly this many bytes a row
    int32_t height;            // rows
    int32_t isRle;             // 1: run-length rows; 0: raw 8-bit palette indices
    int32_t dataSize;          // bytes at pixels
    FrontendRect bounds;       // inclusive box of the non-zero pixels
    uint8_t *pixels;           // owned
    uint32_t colorTable[256];  // display pixel per index (low 16 bits at 16 bits per pixel)
    uint8_t palette[256][4];   // red, green, blue, 0
};
static_assert(offsetof(FrontImageFrame, bounds) == 16 && offsetof(FrontImageFrame, pixels) == 32 &&
                  offsetof(FrontImageFrame, colorTable) == 40 && offsetof(FrontImageFrame, palette) == 1064 &&
                  sizeof(FrontImageFrame) == 2088,
              "FrontImageFrame layout");

struct FrontImage {
    int32_t frameCount;
    int32_t currentFrame;      // the frame the draw calls use
    FrontendRect rect;         // union of the frames' boxes
    int32_t atlasFirstSprite;  // 0 for an image loaded from a file
    uint16_t atlasGroup;
    FrontImageFrame *frames;  // owned; null for an atlas image
};
static_assert(offsetof(FrontImage, rect) == 8 && offsetof(FrontImage, atlasFirstSprite) == 24 &&
                  offsetof(FrontImage, atlasGroup) == 28 && offsetof(FrontImage, frames) == 32 &&
                  sizeof(FrontImage) == 40,
              "FrontImage layout");

struct FrontImageSlot {
    char name[FRONT_IMAGE_NAME_BYTES];  // zero padded; 64 characters or more keep no terminator
    FrontImage *image;                  // owned by the table
};
static_assert(offsetof(FrontImageSlot, image) == 64 && sizeof(FrontImageSlot) == 72, "FrontImageSlot layout");

// Slots 0 to g_resourceCount - 1 sorted by name as unsigned bytes, case-sensitive.
extern FrontImageSlot *g_resourceTable;
extern int32_t g_resourceCount;
extern uint8_t g_rleRowBuffer[FRONT_IMAGE_RLE_ROW_BUFFER_BYTES];

// ---- The table ----

// Byte comparison over at most the first 64 bytes: <0, 0, >0.
int32_t FrontImage_CompareNames(const char *a, const char *b);
// Index of the name in slots 0..last, or -1.
int32_t FrontImage_BSearchResource(const FrontImageSlot *slots, int32_t last, const char *name);
int32_t FrontImage_FindResourceByName(const char *name);
// Callers refuse first when the table is full; returns the new count.
int32_t FrontImage_InsertResourceSorted(const FrontImageSlot *slot);
// Removes the slot without freeing its image.
void FrontImage_RemoveResourceAt(int32_t index);
void FrontImage_FreeResourceByName(const char *name);
void FrontImage_FreeAllResources(void);
int32_t FrontImage_ResourceExists(const char *name);
// (0, 0, 0, 0) and 0 for an unknown name.
int32_t FrontImage_GetResourceRect(const char *name, FrontendRect *out_rect);
int32_t FrontImage_GetSpriteFrame(const char *name);
// The frame operations keep frame 0 on an image without frames.
int32_t FrontImage_AdvanceSpriteFrame(const char *name, int32_t wrap);
int32_t FrontImage_RewindSpriteFrame(const char *name, int32_t wrap);
int32_t FrontImage_SetSpriteFrame(const char *name, int32_t frame);
void FrontImage_NoteSnapshotResourceBinding(const char *file_name, const char *resource_name);
// The image of a registered name, or null.
FrontImage *FrontImage_GetImage(const char *name);

// ---- Encoding and whole-frame blits ----

// Inclusive box of the non-zero pixels of a raw frame; (1, 1, 0, 0) when there are none.
int32_t FrontImage_ComputeImageBounds(const FrontImageFrame *frame, FrontendRect *out_rect);
// Encodes a raw frame whose bounds are set, keeping columns 0..x1 and rows 0..y1; 1 when it is
// now encoded, 0 when it stays raw (larger than raw, too wide, or out of memory).
int32_t FrontImage_CompressRLE(FrontImageFrame *frame);

// Part of an encoded frame: its top-left visible pixel goes to (x, y); the caller has clipped.
void FrontImage_BlitRLE8(const FrontImageFrame *frame, int32_t x, int32_t y, int32_t skip_columns, int32_t skip_rows,
                         int32_t columns, int32_t rows);
void FrontImage_BlitRLE16(const FrontImageFrame *frame, int32_t x, int32_t y, int32_t skip_columns, int32_t skip_rows,
                          int32_t columns, int32_t rows);
void FrontImage_BlitRLE8Opaque(const FrontImageFrame *frame, int32_t x, int32_t y, int32_t skip_columns,
                               int32_t skip_rows, int32_t columns, int32_t rows);
void FrontImage_BlitRLE16Opaque(const FrontImageFrame *frame, int32_t x, int32_t y, int32_t skip_columns,
                                int32_t skip_rows, int32_t columns, int32_t rows);
void FrontImage_BlitRLE16Translucent(const FrontImageFrame *frame, int32_t x, int32_t y, int32_t skip_columns,
                                     int32_t skip_rows, int32_t columns, int32_t rows);

// A frame, raw or encoded, with its top-left at (x, y), clipped; the clip's side flags.
int32_t FrontImage_BlitClipped(const FrontImageFrame *frame, int32_t x, int32_t y);
int32_t FrontImage_BlitOpaque(const FrontImageFrame *frame, int32_t x, int32_t y);
// Translucent at 16 bits per pixel, transparent at 8.
int32_t FrontImage_BlitTranslucent(const FrontImageFrame *frame, int32_t x, int32_t y);
int32_t FrontImage_DrawSpriteOpaque(const char *name, int32_t x, int32_t y);
int32_t FrontImage_DrawSpriteTranslucent(const char *name, int32_t x, int32_t y);

// ---- Sub-rectangles of raw frames ----

// Orientation codes: 1 quarter turn counter-clockwise, 2 mirrored top to bottom, 3 quarter
// turn clockwise, 4 mirrored left to right, other values unchanged. The caller keeps the source
// rectangle inside the frame. Encoded frames are not drawn (0).
int32_t FrontImage_BlitRectTransparent(const FrontImageFrame *frame, const FrontendRect *source, int32_t x, int32_t y);
// At 16 bits the tint is scaled by the blue level of each pixel's own colour.
int32_t FrontImage_BlitRectTinted(const FrontImageFrame *frame, const FrontendRect *source, int32_t x, int32_t y,
                                  uint32_t tint);
int32_t FrontImage_BlitRectOriented(const FrontImageFrame *frame, const FrontendRect *source, int32_t x, int32_t y,
                                    int32_t orientation);
int32_t FrontImage_BlitRectTintedOriented(const FrontImageFrame *frame, const FrontendRect *source, int32_t x,
                                          int32_t y, uint32_t tint, int32_t orientation);
int32_t FrontImage_DrawSpriteRectTransparent(const char *name, const FrontendRect *source, int32_t x, int32_t y);
int32_t FrontImage_DrawSpriteRectTinted(const char *name, const FrontendRect *source, int32_t x, int32_t y,
                                        uint32_t tint);
int32_t FrontImage_DrawSpriteRectOriented(const char *name, const FrontendRect *source, int32_t x, int32_t y,
                                          int32_t orientation);
int32_t FrontImage_DrawSpriteRectTintedOriented(const char *name, const FrontendRect *source, int32_t x, int32_t y,
                                                uint32_t tint, int32_t orientation);

// ---- Glyphs and palettes ----

// Display index of an image colour index, 256 when not yet mapped (8-bit displays).
extern int16_t g_paletteRemapCache[256];

// One glyph, clipped; at 16 bits smoothed over the gradient background and, with fade set while
// a fade runs, in the faded colour. The clip's side flags.
int32_t FrontImage_DrawGlyph(const FrontendGlyph *glyph, int32_t x, int32_t y, uint32_t colour, int32_t fade);
// The caller has clipped: (x, y) takes the first visible pixel.
void FrontImage_BlitGlyphRLE_8bpp(const FrontendGlyph *glyph, int32_t x, int32_t y, int32_t skip_x, int32_t skip_y,
                                  int32_t columns, int32_t rows, uint32_t colour);
void FrontImage_BlitGlyphRLE_16bpp(const FrontendGlyph *glyph, int32_t x, int32_t y, int32_t skip_x, int32_t skip_y,
                                   int32_t columns, int32_t rows, uint32_t colour);
// The colour as the running fade shows it, cached per colour; never 0.
uint32_t FrontImage_GetFadedGlyphColor16(uint32_t colour);
// Colour tables of every loaded image from its palette (at 16 bits), the text colour codes, and
// a new gradient on the next glyph.
int32_t FrontImage_RebuildPaletteCache(void);
int32_t FrontImage_RemapPaletteIndex(const uint8_t *rgb, int32_t index);
void FrontImage_RemapPalette(uint8_t *pixels, const uint8_t palette[256][4], int32_t width, int32_t rows);
void FrontImage_ResetRemapCache(void);
// Every non-zero index through the remap cache; the caller resets the cache per picture.
void FrontImage_RemapPixels(uint8_t *pixels, size_t count, const uint8_t palette[256][4]);
// One row of width coverage bytes as a glyph row record; its length.
uint32_t FrontImage_EncodeGlyphRow(uint8_t *record, const uint8_t *pixels, int32_t width);
// A palette colour in the current 16-bit format, and the 256 of a palette.
uint32_t FrontImage_PackPalette16(uint32_t red, uint32_t green, uint32_t blue);
void FrontImage_ColorTableFromPalette(uint32_t table[256], const uint8_t palette[256][4]);

// ---- Files: the CBM cache, BMP pictures, screenshots ----

struct KelvoVfsFile;

// Frees an image, its frames and (for an image loaded from a file) their pixels.
void FrontImage_FreeImage(FrontImage *image);
// Inserts under the first 64 bytes of the name; the caller has checked the name and the room.
int32_t FrontImage_InsertImage(const char *name, FrontImage *image);
// The cache file of a source: its last four characters (when longer than three) become ".cbm".
int32_t FrontImage_CbmFileName(const char *source, char *out, size_t capacity);
// 1 when the encoded rows of a frame lie inside its data.
int32_t FrontImage_RleRowsInside(const FrontImageFrame *frame);
// Into the user folder; a partly written file is removed. 1 or 0. The header's reserved word
// (offset 32) holds the source's File_Fingerprint, so that a changed source is decoded again.
int32_t FrontImage_WriteCbmResourceCache(const char *source, const FrontImage *image);
// From the user folder, then the game data, each as built and in upper case; registers the
// image under the name (the caller has checked it is free and there is room). 1 or 0; 0 too,
// with a log line, when the source is there and its fingerprint is not the cache's.
int32_t FrontImage_LoadCbmResource(const char *source, const char *name);

int32_t FrontImage_ReadBmpPalette(KelvoVfsFile *file, uint8_t palette[256][4], int32_t count);
int32_t FrontImage_DecodeBmp4bpp(KelvoVfsFile *file, uint8_t *pixels, const uint8_t *file_header,
                                 const uint8_t *info_header);
int32_t FrontImage_DecodeBmp8bpp(KelvoVfsFile *file, uint8_t *pixels, const uint8_t *file_header,
                                 const uint8_t *info_header);
// A 4- or 8-bit picture of the game data into a frame: remap translates indices to the display
// palette at 8 bits, compress run-length encodes. Sides must be 1 to 4,096. 1 or 0.
int32_t FrontImage_LoadBmpFile(const char *name, FrontImageFrame *frame, int32_t remap, int32_t compress);
// A 24-bit screenshot into the user folder, only while g_bmpSaveEnabled is set; palette (8 bits)
// in blue, green, red, reserved order. 1, or 0 with no file left behind.
int32_t FrontImage_SaveBmpFile(const char *name, const uint8_t *pixels, int32_t width, int32_t height, int32_t pitch,
                               int32_t bits, int32_t is555, const uint8_t *palette);

// ---- FLIC animations ----

// Loads, registers under the name and caches a FLI or FLC animation of the game data. 1 or 0.
int32_t FrontImage_RegisterFlicResource(const char *file_name, const char *name, int32_t remap, int32_t compress);

// ---- Registration and resource lists ----

// One image by file name: the cache, else a FLIC (".flc" in any case), else a BMP. 1 or 0.
int32_t FrontImage_RegisterResource(const char *file_name, const char *name, int32_t remap, int32_t compress);
// The same with remap and compress, logging every refusal and failure.
int32_t FrontImage_RegisterResourceDefault(const char *file_name, const char *name);
// Every image of a ".lst" file; 0 only when the list cannot be opened. Music runs between images.
int32_t FrontImage_LoadResourceList(const char *list_name);
int32_t FrontImage_UnloadResourceList(const char *list_name);
int32_t FrontImage_LoadResourceListImpl(const char *list_name, int32_t unload);

// ---- Atlas sprites and drawing by name ----

enum { FRONT_IMAGE_BLEND_LUT_ENTRIES = 65536 * 8 };

// Entry [c x 8 + k]: the 16-bit pixel c with each channel times k/8, truncated, in the current
// format; rebuilt whenever the format changes. Null when not built: blends then mix directly.
extern uint16_t *g_atlasBlendLut;
// The sprite being drawn.
extern int32_t g_atlasSpriteWidth, g_atlasSpriteHeight;
extern const uint8_t *g_atlasSpriteRows;
extern const uint8_t *g_atlasSpriteRowsEnd;  // the end of the sprite's payload
extern const uint16_t *g_atlasColorTable;
extern int32_t g_atlasColorCount;
extern int32_t g_atlasRunRemaining;

uint16_t *FrontImage_BuildAtlasBlendLut(void);
// Refused (0): first sprite 0, an empty or taken name, a full table.
int32_t FrontImage_CreateAtlasResource(const char *name, int32_t group, int32_t first_sprite, int32_t count,
                                       const FrontendRect *rect);
// With the union of the run's sprites that resolve.
int32_t FrontImage_RegisterAtlasSprite(const char *name, int32_t group, int32_t first_sprite, int32_t count);
// Groups 15000 and 15900 and the rooms' fixed list of names.
int32_t FrontImage_RegisterAtlasSprites(void);
int32_t FrontImage_InitAtlasSprites(void);
// Frees the blend table and unloads the two groups; the atlas images stay registered.
int32_t FrontImage_FreeAtlasResources(void);
int32_t FrontImage_UnloadAtlasSpriteGroups(void);
int32_t FrontImage_GetAtlasSpriteBounds(FrontendRect *rect, int32_t group, int32_t sprite_id);
// At (x, y) plus the sprite's anchor (16-bit positions); 0 when it does not resolve. Drawn at 16
// bits only, reported at every depth.
int32_t FrontImage_DrawAtlasSprite(int32_t group, int32_t sprite_id, int32_t x, int32_t y);
void FrontImage_BlitAtlasSprite(int32_t x, int32_t y);
// The current frame of a named image, atlas or loaded, at (x, y); the loaded frame's clip flags.
int32_t FrontImage_DrawSprite(const char *name, int32_t x, int32_t y);
