// The front end's named images: the sorted table of 1,024 names, the image and frame records,
// frame stepping and freeing; the run-length encoding of frames and the blits of whole frames
// (transparent, opaque, translucent) and of sub-rectangles (tinted, turned, mirrored) into the
// current draw target, clipped, at 8 or 16 bits per pixel. Pixel index 0 is transparent
// everywhere. Game thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "frontend/frontend_draw.h"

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
