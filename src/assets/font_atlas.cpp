/*
 * Builds a font atlas, a texture page plus a glyph table, from a metrics file and a PNG or KTX2
 * page that share a base path, or from pixels the caller already holds. The disk and VFS loaders
 * go through one routine that reads both files, parses the metrics and checks that the page has
 * the size they state. A PNG page then goes through the raw-pixel initialiser, while a KTX2 page
 * is uploaded directly and the atlas is filled in on the spot. The atlas is written only once its
 * texture exists, so a failed load leaves it as it was. It must start zeroed, and must be released
 * before it is loaded again.
 */
#include "assets/font_atlas.h"

#include <stb_image.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "assets/image_cache.h"
#include "assets/ktx2.h"
#include "platform/log.h"
#include "platform/vfs.h"

namespace {

const char *const kChannel = "kelvo.scene";

// Assembles the value low byte first, so the file layout does not depend on host byte order or
// alignment.
uint16_t U16(const uint8_t *p) { return (uint16_t)(p[0] | (p[1] << 8)); }

// Any one of these marks the atlas as occupied, which stops a second load from overwriting, and so
// leaking, a texture or glyph table.
bool Busy(const KelvoFontAtlas *atlas) { return atlas->inUse || atlas->texture || atlas->glyphs; }

// Shared by the file parser and the raw-pixel path, so both accept the same ranges. The 64-bit
// page sizes let int and 16-bit callers pass their values without narrowing before the check.
bool MetricsOk(int64_t page_width, int64_t page_height, uint32_t first_code, uint32_t count, uint32_t cell_width,
               uint32_t em_size, uint32_t baseline, const KelvoFontGlyph *glyphs)
{
    if (page_width < 1 || page_width > 65535 || page_height < 1 || page_height > 65535) return false;
    // The last code must fit in 16 bits: first code 65535 with count 1 gives 65536 and passes,
    // count 2 fails.
    if (count < 1 || first_code + count > 65536u || cell_width == 0 || em_size == 0 || baseline > em_size) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const KelvoFontGlyph &g = glyphs[i];
        // A glyph may touch the page edge but not cross it: on a 512-wide page, x 500 with width
        // 12 passes and width 13 fails.
        if ((int64_t)g.x + g.width > page_width || (int64_t)g.y + g.height > page_height) return false;
    }
    return true;
}

uint8_t *ReadVfs(KelvoVfs *vfs, int root, const char *path, uint64_t limit, size_t *out_size)
{
    void *data = nullptr;
    uint64_t size = 0;
    if (!KelvoVfs_ReadAll(vfs, root, path, limit, &data, &size)) return nullptr;
    // A successful read may hand back no buffer. A one-byte allocation keeps null meaning failure
    // for the caller.
    if (!data) data = malloc(1);
    *out_size = data ? (size_t)size : 0;
    return (uint8_t *)data;
}

// Says where both files of a pair come from. The last three fields are read only when disk is
// false, and the limit applies to each file separately.
struct Source {
    bool disk;
    KelvoVfs *vfs;
    int root;
    uint64_t limit;
};

uint8_t *ReadFile(const Source &src, const char *path, size_t *out_size)
{
    return src.disk ? Kelvo_ReadDiskFile(path, out_size) : ReadVfs(src.vfs, src.root, path, src.limit, out_size);
}

// Loads base.fnt and its page. Both file buffers are freed here on every path; the glyph table is
// either freed or handed to the atlas.
bool LoadPair(KelvoFontAtlas *atlas, KelvoCommandBuffer *cb, const char *base, const Source &src, bool ktx2)
{
    if (!atlas || !cb || !base || Busy(atlas)) return false;
    char fnt_path[1024], page_path[1024];
    int n1 = snprintf(fnt_path, sizeof fnt_path, "%s.fnt", base);
    int n2 = snprintf(page_path, sizeof page_path, "%s.%s", base, ktx2 ? "ktx2" : "png");
    // snprintf returns the length it wanted to write, so a result of 1024 or more means a cut-off
    // path, which could name a different file.
    if (n1 < 0 || n2 < 0 || (size_t)n1 >= sizeof fnt_path || (size_t)n2 >= sizeof page_path) return false;
    size_t fnt_size = 0, page_size = 0;
    uint8_t *fnt = ReadFile(src, fnt_path, &fnt_size);
    if (!fnt) return false;
    uint8_t *page = ReadFile(src, page_path, &page_size);
    if (!page) {
        free(fnt);
        return false;
    }
    KelvoFontAtlas metrics = {};
    KelvoFontGlyph *glyphs = nullptr;
    bool ok = KelvoFontAtlas_ParseMetrics(fnt, fnt_size, base, &metrics, &glyphs);
    free(fnt);
    // When parsing failed, neither branch runs, and glyphs is still null, so nothing is left to
    // free.
    if (ok && !ktx2) {
        int w = 0, h = 0, channels = 0;
        // stb_image takes an int length, hence the size cap. Asking for 4 channels forces RGBA
        // whatever the PNG holds, which is what makes the row stride w * 4 correct.
        uint8_t *pixels =
            page_size <= 0x7FFFFFFFu ? stbi_load_from_memory(page, (int)page_size, &w, &h, &channels, 4) : nullptr;
        if (!pixels || w != metrics.pageWidth || h != metrics.pageHeight) {
            Kelvo_LogError(kChannel, "font: PNG '%s' missing or dimensions mismatch", base);
            ok = false;
        } else {
            KelvoFontAtlasRgba8Desc desc = {};
            desc.pixels = pixels;
            desc.width = w;
            desc.height = h;
            desc.rowStride = (uint64_t)w * 4;
            desc.firstCode = metrics.firstCode;
            desc.cellWidth = metrics.cellWidth;
            desc.emSize = metrics.emSize;
            desc.baseline = metrics.baseline;
            desc.glyphs = glyphs;
            desc.glyphCount = metrics.glyphCount;
            desc.format = 1;
            desc.linear = 0;
            desc.premultiplied = 1;  // the page is uploaded as it is
            desc.mips = 0;
            desc.label = base;
            ok = KelvoFontAtlas_InitRgba8(atlas, cb, &desc);
        }
        stbi_image_free(pixels);
        // The initialiser made its own copy of the table, so this one is freed on success as well
        // as on failure.
        free(glyphs);
    } else if (ok) {
        Ktx2Reader *reader = ktx2_open_mem(page, page_size, base);
        // The null test comes first, so the queries run only on an open reader. A face count other
        // than 1, such as a cube map, is rejected.
        if (!reader || ktx2_face_count(reader) != 1 || ktx2_width(reader) != metrics.pageWidth ||
            ktx2_height(reader) != metrics.pageHeight) {
            Kelvo_LogError(kChannel, "font: KTX2 '%s' missing or dimensions mismatch", base);
            ok = false;
        } else {
            KelvoTexture *texture = Kelvo_ImageUploadKtx2(cb, reader, base);
            if (!texture) {
                ok = false;
            } else {
                *atlas = metrics;
                atlas->texture = texture;
                atlas->glyphs = glyphs;
                atlas->inUse = 1;
                // The atlas now owns the table; clearing the local pointer turns the free below
                // into a no-op.
                glyphs = nullptr;
            }
        }
        if (reader) ktx2_close(reader);
        free(glyphs);
    }
    free(page);
    return ok;
}

}  // namespace

// Parses a little-endian header followed by 10-byte glyph records. On success the caller owns the
// table in out_glyphs and must free it; on any failure that pointer is null and out is all zero.
// The texture, glyphs and inUse fields of out are left zero for the caller to fill.
bool KelvoFontAtlas_ParseMetrics(const uint8_t *bytes, size_t size, const char *label, KelvoFontAtlas *out,
                                 KelvoFontGlyph **out_glyphs)
{
    *out_glyphs = nullptr;
    memset(out, 0, sizeof *out);
    if (!bytes || size < KELVO_FONT_HEADER_BYTES || memcmp(bytes, "TFNT", 4) != 0) {
        Kelvo_LogError(kChannel, "font: '%s' bad magic / truncated", label);
        return false;
    }
    unsigned version = U16(bytes + 4);
    if (version != 2) {
        Kelvo_LogError(kChannel, "font: '%s' unsupported version %u", label, version);
        return false;
    }
    uint32_t count = U16(bytes + 8);
    // The size must match exactly, so trailing bytes fail as well as missing ones: 95 glyphs need
    // 950 bytes after the header. This check also keeps the record loop inside the buffer.
    if (count < 1 || size != KELVO_FONT_HEADER_BYTES + 10u * count) {
        Kelvo_LogError(kChannel, "font: '%s' invalid record length", label);
        return false;
    }
    KelvoFontGlyph *glyphs = (KelvoFontGlyph *)malloc(count * sizeof(KelvoFontGlyph));
    if (!glyphs) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t *r = bytes + KELVO_FONT_HEADER_BYTES + 10 * i;
        glyphs[i] = {U16(r), U16(r + 2), U16(r + 4), U16(r + 6), U16(r + 8)};
    }
    out->firstCode = U16(bytes + 6);
    out->glyphCount = (uint16_t)count;
    out->pageWidth = U16(bytes + 10);
    out->pageHeight = U16(bytes + 12);
    out->cellWidth = U16(bytes + 14);
    out->emSize = U16(bytes + 16);
    out->baseline = U16(bytes + 18);
    if (!MetricsOk(out->pageWidth, out->pageHeight, out->firstCode, count, out->cellWidth, out->emSize, out->baseline,
                   glyphs)) {
        Kelvo_LogError(kChannel, "font: '%s' invalid metrics", label);
        free(glyphs);
        memset(out, 0, sizeof *out);
        return false;
    }
    *out_glyphs = glyphs;
    return true;
}

// Copies the glyph table, so the caller keeps ownership of everything in desc. The atlas is left
// untouched unless the upload succeeds.
bool KelvoFontAtlas_InitRgba8(KelvoFontAtlas *atlas, KelvoCommandBuffer *command_buffer,
                              const KelvoFontAtlasRgba8Desc *desc)
{
    if (!atlas || !command_buffer || !desc || Busy(atlas) || !desc->pixels || !desc->glyphs) return false;
    // Rows may be padded but not short: a width of 512 needs a stride of at least 2048 bytes.
    if (desc->width < 1 || desc->height < 1 || desc->rowStride < (uint64_t)desc->width * 4) return false;
    // The division tests that stride times height fits in 64 bits without doing the
    // multiplication. The INT32_MAX bound makes the cast in the upload call lossless.
    if (desc->rowStride > UINT64_MAX / (uint64_t)desc->height || desc->rowStride > INT32_MAX) return false;
    if ((desc->premultiplied != 0 && desc->premultiplied != 1) || (desc->format != 1 && desc->format != 2))
        return false;
    if (!MetricsOk(desc->width, desc->height, desc->firstCode, desc->glyphCount, desc->cellWidth, desc->emSize,
                   desc->baseline, desc->glyphs))
        return false;
    KelvoFontGlyph *glyphs = (KelvoFontGlyph *)malloc((size_t)desc->glyphCount * sizeof(KelvoFontGlyph));
    if (!glyphs) return false;
    memcpy(glyphs, desc->glyphs, (size_t)desc->glyphCount * sizeof(KelvoFontGlyph));
    KelvoTexture *texture =
        kelvo_scene_upload_rgba8(command_buffer, desc->pixels, desc->width, desc->height, (int32_t)desc->rowStride,
                                 desc->format, desc->linear, desc->premultiplied, desc->mips, desc->label);
    if (!texture) {
        free(glyphs);
        return false;
    }
    atlas->texture = texture;
    atlas->pageWidth = desc->width;
    atlas->pageHeight = desc->height;
    atlas->firstCode = desc->firstCode;
    atlas->glyphCount = desc->glyphCount;
    atlas->cellWidth = desc->cellWidth;
    atlas->emSize = desc->emSize;
    atlas->baseline = desc->baseline;
    atlas->glyphs = glyphs;
    atlas->inUse = 1;
    return true;
}

bool KelvoFontAtlas_Load(KelvoFontAtlas *atlas, KelvoCommandBuffer *command_buffer, const char *base_path)
{
    return LoadPair(atlas, command_buffer, base_path, Source{true, nullptr, 0, 0}, false);
}

bool KelvoFontAtlas_LoadKtx2(KelvoFontAtlas *atlas, KelvoCommandBuffer *command_buffer, const char *base_path)
{
    return LoadPair(atlas, command_buffer, base_path, Source{true, nullptr, 0, 0}, true);
}

bool KelvoFontAtlas_LoadVfs(KelvoFontAtlas *atlas, KelvoCommandBuffer *command_buffer, KelvoVfs *vfs, int root,
                            const char *base_path, uint64_t size_limit)
{
    // Checked here because the shared loader does not look inside its source.
    if (!vfs) return false;
    return LoadPair(atlas, command_buffer, base_path, Source{false, vfs, root, size_limit}, false);
}

bool KelvoFontAtlas_LoadKtx2Vfs(KelvoFontAtlas *atlas, KelvoCommandBuffer *command_buffer, KelvoVfs *vfs, int root,
                                const char *base_path, uint64_t size_limit)
{
    if (!vfs) return false;
    return LoadPair(atlas, command_buffer, base_path, Source{false, vfs, root, size_limit}, true);
}

// Zeroing the struct at the end clears the occupied state, so the same atlas can be loaded again.
void KelvoFontAtlas_Release(KelvoFontAtlas *atlas)
{
    if (!atlas) return;
    Kelvo_DestroyTexture(atlas->texture);
    free(atlas->glyphs);
    memset(atlas, 0, sizeof *atlas);
}
