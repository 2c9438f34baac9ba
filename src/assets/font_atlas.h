// Font atlases: one texture page of a bitmap font's glyphs with the table of where each glyph
// lies and how far it advances. Read from a ".fnt" metrics file with a PNG or KTX2 page, or built
// from RGBA8 pixels and a glyph table. Messages go to "kelvo.scene". Main thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/render_backend.h"

struct KelvoVfs;

// The layout of a ".fnt" glyph record as well (little-endian u16 fields).
struct KelvoFontGlyph {
    uint16_t x, y, width, height;
    uint16_t advance;  // pixels on the page; 0: text uses half the text size
};
static_assert(sizeof(KelvoFontGlyph) == 10, "glyph record");

// Caller-owned, zeroed before the first load. While in use, or holding a texture or glyph table,
// every load is refused until released.
struct KelvoFontAtlas {
    KelvoTexture *texture;
    int32_t pageWidth, pageHeight;
    uint16_t firstCode;  // character code of glyph 0
    uint16_t glyphCount;
    uint16_t cellWidth;
    uint16_t emSize;  // cell height; advances are divided by it to scale text
    uint16_t baseline;
    KelvoFontGlyph *glyphs;  // owned
    uint8_t inUse;
};

struct KelvoFontAtlasRgba8Desc {
    const uint8_t *pixels;
    int32_t width, height;
    uint64_t rowStride;  // bytes
    uint16_t firstCode, cellWidth, emSize, baseline;
    const KelvoFontGlyph *glyphs;  // copied
    uint16_t glyphCount;
    int32_t format;         // 1 RGBA8 or 2 RGBA8 sRGB
    int32_t linear;         // colour-space flag
    int32_t premultiplied;  // 0 or 1
    int32_t mips;
    const char *label;
};

#define KELVO_FONT_HEADER_BYTES 24

// "<base>.fnt" with "<base>.png" or "<base>.ktx2".
bool KelvoFontAtlas_Load(KelvoFontAtlas *atlas, KelvoCommandBuffer *command_buffer, const char *base_path);
bool KelvoFontAtlas_LoadKtx2(KelvoFontAtlas *atlas, KelvoCommandBuffer *command_buffer, const char *base_path);
// The same through the file system, each file under the size limit.
bool KelvoFontAtlas_LoadVfs(KelvoFontAtlas *atlas, KelvoCommandBuffer *command_buffer, KelvoVfs *vfs, int root,
                            const char *base_path, uint64_t size_limit);
bool KelvoFontAtlas_LoadKtx2Vfs(KelvoFontAtlas *atlas, KelvoCommandBuffer *command_buffer, KelvoVfs *vfs, int root,
                                const char *base_path, uint64_t size_limit);
// No message on failure.
bool KelvoFontAtlas_InitRgba8(KelvoFontAtlas *atlas, KelvoCommandBuffer *command_buffer,
                              const KelvoFontAtlasRgba8Desc *desc);
void KelvoFontAtlas_Release(KelvoFontAtlas *atlas);

// The metrics of a ".fnt" file alone (no page): 1 with the glyph table in *out_glyphs (free()).
// Logs like the loaders under the label.
bool KelvoFontAtlas_ParseMetrics(const uint8_t *bytes, size_t size, const char *label, KelvoFontAtlas *out_metrics,
                                 KelvoFontGlyph **out_glyphs);
