/*
 * Tests loading a font atlas, a metrics file paired with a PNG or KTX2 page, and building one from
 * pixels in memory. The fixture opens a command buffer that the loads record their uploads into,
 * and writes small input files to a temporary directory; loaders take the path without its
 * extension and find both files from it. An atlas record must start zeroed or released, because a
 * load refuses one that is in use. Failed loads must leave it unused.
 */
#include "assets/font_atlas.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "assets/ktx2.h"
#include "formats/fnt_writer.h"
#include "platform/render_test_util.h"
#include "platform/vfs.h"
#include "support/test_support.h"

namespace {

using velmora_test::LogCapture;
using velmora_test::TempDir;

// Gives each test its own platform, open command buffer and temporary directory. The order is
// fixed: the platform comes up before the buffer is acquired, and the buffer is submitted before
// the platform goes down.
class FontAtlas : public render_test::Platform {
   protected:
    void SetUp() override
    {
        render_test::Platform::SetUp();
        cb_ = Kelvo_AcquireCommandBuffer();
        ASSERT_NE(cb_, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp fails, so the buffer may be null here.
        if (cb_) {
            EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb_), 1);
        }
        render_test::Platform::TearDown();
    }
    void WriteBytes(const std::string &name, const std::vector<uint8_t> &bytes)
    {
        FILE *f = fopen(dir_.Join(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // An empty vector may have a null data pointer, so the write is skipped and the file is
        // left empty.
        if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    void WritePng(const std::string &name, int w, int h)
    {
        std::vector<uint8_t> px((size_t)w * h * 4, 0xC0);
        ASSERT_NE(stbi_write_png(dir_.Join(name).c_str(), w, h, 4, px.data(), w * 4), 0);
    }
    void WriteKtx2(const std::string &name, int w, int h, int levels)
    {
        std::vector<std::vector<uint8_t>> data;
        std::vector<Ktx2LevelData> level;
        // Sides halve down to 1, so 512 x 512 with two levels gives 512 and 256. The level entries
        // point into the pixel vectors; growing the outer vector moves those without moving their
        // pixels, so the pointers hold.
        for (int i = 0, lw = w, lh = h; i<levels; ++i, lw = lw> 1 ? lw / 2 : 1, lh = lh > 1 ? lh / 2 : 1) {
            data.emplace_back((size_t)lw * lh * 4, 0x80);
            level.push_back({lw, lh, data.back().data(), data.back().size()});
        }
        ASSERT_TRUE(write_ktx2_levels(dir_.Join(name).c_str(), level.data(), levels, KTX2_VK_R8G8B8A8_UNORM, 1, 0));
    }
    // Sets the page size and leaves the writer's defaults elsewhere; the tests below rely on a
    // first code of 32 and an em size of 8.
    static formats::FntHeader Header(uint16_t w, uint16_t h)
    {
        formats::FntHeader header;
        header.pageWidth = w;
        header.pageHeight = h;
        return header;
    }
    // The counter runs for the whole command buffer, so callers compare the values before and
    // after a load.
    uint32_t Regions()
    {
        KelvoUploadUsage usage = {};
        Kelvo_CommandBufferGetUploadUsage(cb_, &usage);
        return usage.texture_upload_regions;
    }
    TempDir dir_;
    KelvoCommandBuffer *cb_ = nullptr;
};

TEST_F(FontAtlas, PngPairLoadsTheMetricsAndPage)
{
    WriteBytes("f.fnt", formats::FntFile(Header(16, 8), {{0, 0, 8, 8, 7}, {8, 0, 8, 8, 0}}));
    WritePng("f.png", 16, 8);
    KelvoFontAtlas atlas = {};
    ASSERT_TRUE(KelvoFontAtlas_Load(&atlas, cb_, dir_.Join("f").c_str()));
    EXPECT_EQ(atlas.inUse, 1);
    ASSERT_NE(atlas.texture, nullptr);
    EXPECT_EQ(Kelvo_TextureGetFormat(atlas.texture), 1);
    EXPECT_EQ(Kelvo_TextureGetMipCount(atlas.texture), 1);
    EXPECT_EQ(atlas.pageWidth, 16);
    EXPECT_EQ(atlas.firstCode, 32);
    EXPECT_EQ(atlas.glyphCount, 2);
    EXPECT_EQ(atlas.emSize, 8);
    EXPECT_EQ(atlas.glyphs[1].x, 8);
    EXPECT_EQ(atlas.glyphs[0].advance, 7);

    // In use: a second load fails and leaves the atlas as it was.
    KelvoFontAtlas before = atlas;
    EXPECT_FALSE(KelvoFontAtlas_Load(&atlas, cb_, dir_.Join("f").c_str()));
    EXPECT_EQ(memcmp(&before, &atlas, sizeof atlas), 0);
    KelvoFontAtlas_Release(&atlas);
    EXPECT_EQ(atlas.texture, nullptr);
    EXPECT_EQ(atlas.inUse, 0);
    EXPECT_TRUE(KelvoFontAtlas_Load(&atlas, cb_, dir_.Join("f").c_str())) << "a released record loads again";
    KelvoFontAtlas_Release(&atlas);
    // Releasing null must do nothing.
    KelvoFontAtlas_Release(nullptr);

    LogCapture log;
    EXPECT_FALSE(KelvoFontAtlas_Load(&atlas, cb_, dir_.Join("absent").c_str()));
    EXPECT_EQ(log.Count("font:"), 0) << "a missing file fails silently";
    // The image is valid but 16 x 16 against the header's 16 x 8. Unlike a missing metrics file,
    // this failure is logged.
    WritePng("wrong.png", 16, 16);
    WriteBytes("wrong.fnt", formats::FntFile(Header(16, 8), {{0, 0, 8, 8, 7}}));
    EXPECT_FALSE(KelvoFontAtlas_Load(&atlas, cb_, dir_.Join("wrong").c_str()));
    EXPECT_EQ(log.Count("font: PNG '" + dir_.Join("wrong") + "' missing or dimensions mismatch"), 1);
    EXPECT_EQ(atlas.inUse, 0);
}

TEST_F(FontAtlas, BadMetricsFailWithTheirLine)
{
    struct Case {
        const char *name;
        formats::FntHeader header;
        std::vector<formats::FntGlyph> glyphs;
        int extra_bytes;   // appended (or, negative, cut)
        const char *line;  // null: loads
    };
    formats::FntHeader v1 = Header(64, 64);
    v1.version = 1;
    formats::FntHeader high = Header(64, 64);
    // Codes must fit in 16 bits: 65000 + 536 glyphs ends at code 65535 and loads, while a 537th
    // glyph would need 65536.
    high.firstCode = 65000;
    formats::FntHeader em0 = Header(64, 64);
    em0.emSize = 0;
    formats::FntHeader cell0 = Header(64, 64);
    cell0.cellWidth = 0;
    formats::FntHeader base = Header(64, 64);
    base.baseline = 9;
    // One small glyph that fits the page, so the cases using it fail through their header or file
    // length alone.
    const std::vector<formats::FntGlyph> one = {{0, 0, 4, 4, 4}};
    const Case cases[] = {
        {"one byte too many", Header(64, 64), one, 1, "invalid record length"},
        {"one byte short", Header(64, 64), one, -1, "invalid record length"},
        {"truncated header", Header(64, 64), {}, -10, "bad magic / truncated"},
        {"no glyphs", Header(64, 64), {}, 0, "invalid record length"},
        {"version 1", v1, one, 0, "unsupported version 1"},
        {"glyph one past the right edge", Header(64, 64), {{60, 0, 5, 4, 4}}, 0, "invalid metrics"},
        {"glyph one past the bottom", Header(64, 64), {{0, 61, 4, 4, 4}}, 0, "invalid metrics"},
        {"glyph ending on the edge", Header(64, 64), {{60, 60, 4, 4, 4}}, 0, nullptr},
        {"first code 65000, 536 glyphs", high, std::vector<formats::FntGlyph>(536), 0, nullptr},
        {"first code 65000, 537 glyphs", high, std::vector<formats::FntGlyph>(537), 0, "invalid metrics"},
        {"em size 0", em0, one, 0, "invalid metrics"},
        {"cell width 0", cell0, one, 0, "invalid metrics"},
        {"baseline below the em", base, one, 0, "invalid metrics"},
        {"page 0 wide", Header(0, 64), {{0, 0, 0, 0, 0}}, 0, "invalid metrics"},
    };
    // One matching page serves the whole table, since just the metrics file changes. A glyph may
    // end on the page edge, 60 + 4 = 64, but not pass it, 60 + 5 = 65.
    WritePng("p.png", 64, 64);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = formats::FntFile(c.header, c.glyphs);
        if (c.extra_bytes > 0) bytes.insert(bytes.end(), (size_t)c.extra_bytes, 0);
        // A negative count is cut from the end: -1 leaves the glyph record one byte short, and -10
        // without glyphs cuts into the header itself.
        if (c.extra_bytes < 0) bytes.resize(bytes.size() - (size_t)-c.extra_bytes);
        WriteBytes("p.fnt", bytes);
        LogCapture log;
        // Zeroed for each case, because the load reads the in-use mark before it fills the record.
        KelvoFontAtlas atlas = {};
        bool ok = KelvoFontAtlas_Load(&atlas, cb_, dir_.Join("p").c_str());
        EXPECT_EQ(ok, c.line == nullptr);
        if (c.line) {
            EXPECT_EQ(log.Count(std::string("font: '") + dir_.Join("p") + "' " + c.line), 1);
            EXPECT_EQ(atlas.inUse, 0);
            EXPECT_EQ(atlas.glyphs, nullptr);
        }
        KelvoFontAtlas_Release(&atlas);
    }
}

TEST_F(FontAtlas, Ktx2PagesMustMatchAndUploadEveryLevel)
{
    WriteBytes("k.fnt", formats::FntFile(Header(512, 512), {{0, 0, 16, 16, 9}}));
    WriteKtx2("k.ktx2", 512, 256, 1);
    LogCapture log;
    KelvoFontAtlas atlas = {};
    EXPECT_FALSE(KelvoFontAtlas_LoadKtx2(&atlas, cb_, dir_.Join("k").c_str()));
    EXPECT_EQ(log.Count("font: KTX2 '" + dir_.Join("k") + "' missing or dimensions mismatch"), 1);
    EXPECT_EQ(atlas.inUse, 0);
    // Overwrites the mismatched page under the same name, so the metrics file and the path stay as
    // they were.
    WriteKtx2("k.ktx2", 512, 512, 2);
    uint32_t before = Regions();
    ASSERT_TRUE(KelvoFontAtlas_LoadKtx2(&atlas, cb_, dir_.Join("k").c_str()));
    EXPECT_EQ(Regions() - before, 2u) << "both levels are uploaded";
    EXPECT_EQ(Kelvo_TextureGetMipCount(atlas.texture), 2);
    EXPECT_EQ(atlas.glyphs[0].advance, 9);
    KelvoFontAtlas_Release(&atlas);

    // Through the file system, under the size limit.
    KelvoVfsDesc desc = {};
    // The four roots share one directory, so the files are found whichever root the load looks in.
    desc.asset_root = desc.resource_root = desc.user_root = desc.spare_root = dir_.path().c_str();
    KelvoVfs *vfs = KelvoVfs_Create(&desc);
    ASSERT_NE(vfs, nullptr);
    // A limit of 0 doesn't refuse the page, which is far larger than the 100 bytes that do refuse
    // it below.
    EXPECT_TRUE(KelvoFontAtlas_LoadKtx2Vfs(&atlas, cb_, vfs, 3, "k", 0));
    KelvoFontAtlas_Release(&atlas);
    EXPECT_FALSE(KelvoFontAtlas_LoadKtx2Vfs(&atlas, cb_, vfs, 3, "k", 100)) << "the page is over the limit";
    WriteBytes("q.fnt", formats::FntFile(Header(4, 4), {{0, 0, 4, 4, 4}}));
    WritePng("q.png", 4, 4);
    EXPECT_TRUE(KelvoFontAtlas_LoadVfs(&atlas, cb_, vfs, 3, "q", 0));
    KelvoFontAtlas_Release(&atlas);
    KelvoVfs_Destroy(vfs);
}

TEST_F(FontAtlas, InitRgba8ChecksItsDescriptor)
{
    std::vector<uint8_t> px(8 * 8 * 4, 0xFF);
    // The second glyph ends at 4 + 4 = 8, exactly the page width, which lets the case with width 7
    // fail on the glyph alone.
    const KelvoFontGlyph glyphs[2] = {{0, 0, 4, 8, 4}, {4, 0, 4, 8, 4}};
    KelvoFontAtlasRgba8Desc good = {};
    good.pixels = px.data();
    good.width = good.height = 8;
    // Eight pixels of four bytes, the smallest stride allowed; the first failing case takes one
    // byte off.
    good.rowStride = 32;
    good.firstCode = 65;
    good.cellWidth = 4;
    good.emSize = 8;
    good.baseline = 8;
    good.glyphs = glyphs;
    good.glyphCount = 2;
    good.format = 2;
    good.label = "test.font";
    struct Case {
        const char *name;
        void (*change)(KelvoFontAtlasRgba8Desc &);
        bool ok;
    };
    const Case cases[] = {
        {"as given", [](KelvoFontAtlasRgba8Desc &) {}, true},
        {"stride short", [](KelvoFontAtlasRgba8Desc &d) { d.rowStride = 31; }, false},
        {"format 3", [](KelvoFontAtlasRgba8Desc &d) { d.format = 3; }, false},
        {"premultiplied 2", [](KelvoFontAtlasRgba8Desc &d) { d.premultiplied = 2; }, false},
        {"no glyphs", [](KelvoFontAtlasRgba8Desc &d) { d.glyphs = nullptr; }, false},
        {"no pixels", [](KelvoFontAtlasRgba8Desc &d) { d.pixels = nullptr; }, false},
        {"glyph past the page", [](KelvoFontAtlasRgba8Desc &d) { d.width = 7; }, false},
        {"baseline past the em", [](KelvoFontAtlasRgba8Desc &d) { d.baseline = 9; }, false},
        {"with mips", [](KelvoFontAtlasRgba8Desc &d) { d.mips = 1; }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The change is made to a copy, so the cases don't build on each other.
        KelvoFontAtlasRgba8Desc desc = good;
        c.change(desc);
        KelvoFontAtlas atlas = {};
        EXPECT_EQ(KelvoFontAtlas_InitRgba8(&atlas, cb_, &desc), c.ok);
        EXPECT_EQ(atlas.inUse, c.ok ? 1 : 0);
        if (c.ok) {
            // The atlas must own its glyphs, since the caller's array may go away after the call.
            EXPECT_NE(atlas.glyphs, glyphs) << "the table is copied";
            EXPECT_EQ(atlas.glyphs[1].x, 4);
            EXPECT_EQ(atlas.firstCode, 65);
        }
        KelvoFontAtlas_Release(&atlas);
    }
}

}  // namespace
