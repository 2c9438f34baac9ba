/*
 * Exercises the sprite atlas from both ends: YAML text read through the plain file loader or the
 * virtual file system, and images packed at run time into texture pages. The YAML tests write
 * small documents into a scratch folder, load them into a zeroed record, check its flat arrays and
 * free it. The file loader tolerates odd values, while the VFS loader refuses the whole atlas for
 * one bad frame, so similar input is expected to end differently in the two. The save test closes
 * the circle by reloading what it wrote. The runtime tests need a render platform and one command
 * buffer, which stays in use through the failed builds and is submitted at the end.
 */
#include "assets/sprite_atlas.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assets/runtime_atlas.h"
#include "platform/render_test_util.h"
#include "platform/vfs.h"
#include "support/test_support.h"

namespace {

using velmora_test::LogCapture;
using velmora_test::TempDir;

// Opens in binary mode so the text reaches the parser byte for byte, and truncates, so a loop can
// reuse one name for every case. When the file can't be created, the expectation records a failure
// but the path is still returned, and the caller's load then fails as well.
std::string WriteText(const TempDir &dir, const std::string &name, const std::string &text)
{
    std::string path = dir.Join(name);
    FILE *f = fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f) {
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    return path;
}

// All the roots point at the same scratch folder, so a file from WriteText is found whichever root
// a load names. The caller ends the returned object with KelvoVfs_Destroy.
KelvoVfs *OpenVfs(const TempDir &dir)
{
    KelvoVfsDesc desc = {};
    desc.asset_root = desc.resource_root = desc.user_root = desc.spare_root = dir.path().c_str();
    return KelvoVfs_Create(&desc);
}

// Frame 0 carries fractions, an id and classic sizes; frame 1 has none of these but names a page.
// Each optional array is therefore needed by just one of the two frames, which shows what the
// other frame gets as its default.
const char *const kTwoPages =
    "atlas: {w: 64, h: 32, classic_w: 40, classic_h: 20}\n"
    "frames:\n"
    "  - {x: 12.5, y: 1, w: 10.4, h: 8, origin_x: -3, origin_y: 4, id: 7, classic_w: 5, classic_h: 2}\n"
    "  - {x: 0, y: 0, w: 4, h: 4, page: 3}\n";

TEST(SpriteAtlas, FileLoaderKeepsFractionsAndTheArraysFramesUse)
{
    TempDir dir;
    KelvoSpriteAtlas atlas = {};
    ASSERT_TRUE(Kelvo_SpriteAtlasLoad(&atlas, WriteText(dir, "a.yaml", kTwoPages).c_str()));
    EXPECT_EQ(atlas.frameCount, 2);
    EXPECT_EQ(atlas.width, 64);
    EXPECT_EQ(atlas.classicHeight, 20);
    // Rectangles lie in one flat array, four floats per frame in the order x, y, w, h, so frame 1
    // starts at index 4.
    EXPECT_FLOAT_EQ(atlas.rects[0], 12.5f);
    EXPECT_FLOAT_EQ(atlas.rects[2], 10.4f);
    EXPECT_EQ(atlas.originX[0], -3);
    // The count is the highest page number plus one, 3 + 1 = 4, although the frames use only pages
    // 0 and 3.
    EXPECT_EQ(atlas.pageCount, 4);
    ASSERT_NE(atlas.pages, nullptr);
    EXPECT_EQ(atlas.pages[1], 3);
    ASSERT_NE(atlas.ids, nullptr);
    EXPECT_EQ(atlas.ids[1], -1);
    EXPECT_EQ(Kelvo_SpriteAtlasFindById(&atlas, 7), 0);
    // Frame 1 stores -1 for "no id", so a plain search for -1 would hit it; the lookup must report
    // nothing found instead of index 1.
    EXPECT_EQ(Kelvo_SpriteAtlasFindById(&atlas, -1), -1);
    EXPECT_EQ(Kelvo_SpriteAtlasFindById(&atlas, 8), -1);
    ASSERT_NE(atlas.classicW, nullptr);
    EXPECT_EQ(atlas.classicW[0], 5);
    Kelvo_SpriteAtlasFree(&atlas);
    EXPECT_EQ(atlas.rects, nullptr);
    Kelvo_SpriteAtlasFree(nullptr);

    ASSERT_TRUE(Kelvo_SpriteAtlasLoad(
        &atlas, WriteText(dir, "b.yaml", "atlas: {w: 8, h: 8}\nframes:\n  - {x: 1, y: 1, w: 2, h: 2}\n").c_str()));
    EXPECT_EQ(atlas.pageCount, 1);
    EXPECT_EQ(atlas.pages, nullptr) << "all frames on page 0 keep no page array";
    EXPECT_EQ(atlas.ids, nullptr);
    EXPECT_EQ(atlas.classicW, nullptr);
    EXPECT_EQ(Kelvo_SpriteAtlasFindById(&atlas, 0), -1) << "an atlas without ids finds no id";
    Kelvo_SpriteAtlasFree(&atlas);
}

TEST(SpriteAtlas, BadFilesFailWithTheirLine)
{
    struct Case {
        const char *name;
        const char *text;
        const char *line;
    };
    const Case cases[] = {
        {"sequence root", "- 1\n- 2\n", "top-level node is not a mapping"},
        {"empty document", "", "top-level node is not a mapping"},
        {"no frames", "atlas: {w: 1, h: 1}\n", "no `frames:` sequence found"},
        {"empty frames", "atlas: {w: 1, h: 1}\nframes: []\n", "no `frames:` sequence found"},
        {"frames a map", "frames: {x: 1}\n", "no `frames:` sequence found"},
        {"bad syntax", "atlas: [\n", "parse error at line"},
    };
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        KelvoSpriteAtlas atlas = {};
        // A stale count is planted so that the 0 checked after the failure proves the loader
        // cleared the record itself.
        atlas.frameCount = 99;
        EXPECT_FALSE(Kelvo_SpriteAtlasLoad(&atlas, WriteText(dir, "bad.yaml", c.text).c_str()));
        EXPECT_EQ(log.Count(std::string("[atlas] ")), 1);
        EXPECT_EQ(log.Count(c.line), 1);
        EXPECT_EQ(atlas.frameCount, 0) << "a failure leaves the record zeroed";
        EXPECT_EQ(atlas.rects, nullptr);
    }
    LogCapture log;
    KelvoSpriteAtlas atlas = {};
    EXPECT_FALSE(Kelvo_SpriteAtlasLoad(&atlas, dir.Join("missing.yaml").c_str()));
    EXPECT_EQ(log.Count("[atlas] cannot open"), 1);
}

// The document has no `atlas:` mapping, which this loader accepts and the VFS loader refuses.
// Frame 0 is a bare number and still takes its place, so the values of the second entry land at
// rects[4] to rects[7]. 1e400 is beyond the range of a double and reads as 0, like the text and
// the NaN.
TEST(SpriteAtlas, NonMappingFramesKeepZerosAndNoId)
{
    TempDir dir;
    KelvoSpriteAtlas atlas = {};
    ASSERT_TRUE(Kelvo_SpriteAtlasLoad(
        &atlas, WriteText(dir, "m.yaml", "frames:\n  - 5\n  - {x: abc, y: nan, w: 1e400, h: 3, id: 0}\n").c_str()));
    ASSERT_EQ(atlas.frameCount, 2);
    EXPECT_EQ(atlas.rects[0], 0.0f);
    EXPECT_EQ(atlas.rects[4], 0.0f) << "unparsable text reads as 0";
    EXPECT_EQ(atlas.rects[5], 0.0f) << "no NaN reaches the rectangles";
    EXPECT_EQ(atlas.rects[6], 0.0f);
    EXPECT_EQ(atlas.rects[7], 3.0f);
    ASSERT_NE(atlas.ids, nullptr);
    EXPECT_EQ(atlas.ids[0], -1);
    // 0 is a real id, distinct from the -1 of a frame without one, so the search passes frame 0
    // and finds frame 1.
    EXPECT_EQ(Kelvo_SpriteAtlasFindById(&atlas, 0), 1);
    Kelvo_SpriteAtlasFree(&atlas);
}

TEST(SpriteAtlas, VfsLoaderIsStrict)
{
    struct Case {
        const char *name;
        const char *frames;
        bool ok;
    };
    // The page is 64 x 32 and its edges are inclusive: 0 + 64 fits, 1 + 64 = 65 does not, and 30 +
    // 3 = 33 passes the bottom.
    const Case cases[] = {
        {"integers inside the page", "  - {x: 0, y: 0, w: 64, h: 32}\n", true},
        {"fraction", "  - {x: 12.5, y: 0, w: 1, h: 1}\n", false},
        {"past the right edge", "  - {x: 1, y: 0, w: 64, h: 1}\n", false},
        {"past the bottom edge", "  - {x: 0, y: 30, w: 1, h: 3}\n", false},
        {"zero width", "  - {x: 0, y: 0, w: 0, h: 1}\n", false},
        {"negative x", "  - {x: -1, y: 0, w: 1, h: 1}\n", false},
        {"page 32767", "  - {x: 0, y: 0, w: 1, h: 1, page: 32767}\n", true},
        {"page 32768", "  - {x: 0, y: 0, w: 1, h: 1, page: 32768}\n", false},
        {"not a map", "  - 3\n", false},
    };
    TempDir dir;
    KelvoVfs *vfs = OpenVfs(dir);
    ASSERT_NE(vfs, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(dir, "v.yaml", std::string("atlas: {w: 64, h: 32}\nframes:\n") + c.frames);
        LogCapture log;
        KelvoSpriteAtlas atlas = {};
        EXPECT_EQ(Kelvo_SpriteAtlasLoadVfs(&atlas, vfs, 3, "v.yaml"), c.ok);
        if (!c.ok) {
            EXPECT_EQ(log.Count("invalid frame 0"), 1);
            EXPECT_EQ(atlas.rects, nullptr);
        }
        // Runs after failures too, where the record holds no arrays.
        Kelvo_SpriteAtlasFree(&atlas);
    }
    // Faults of the document as a whole: a root that is no mapping, a zero page width, no frames,
    // and no page size. They are reported without a frame index.
    const char *const documents[] = {"- 1\n", "atlas: {w: 0, h: 1}\nframes: [{x: 0, y: 0, w: 1, h: 1}]\n",
                                     "atlas: {w: 1, h: 1}\nframes: []\n", "frames: [{x: 0, y: 0, w: 1, h: 1}]\n"};
    for (const char *text : documents) {
        SCOPED_TRACE(text);
        WriteText(dir, "d.yaml", text);
        LogCapture log;
        KelvoSpriteAtlas atlas = {};
        EXPECT_FALSE(Kelvo_SpriteAtlasLoadVfs(&atlas, vfs, 3, "d.yaml"));
        EXPECT_EQ(log.Count("invalid atlas document"), 1);
    }
    KelvoSpriteAtlas atlas = {};
    // Unlike a bad rectangle, an origin out of range does not refuse the frame; 70000 is above
    // 32767, so it is ignored and the id beside it is kept.
    WriteText(dir, "o.yaml", "atlas: {w: 8, h: 8}\nframes: [{x: 0, y: 0, w: 1, h: 1, origin_x: 70000, id: 4}]\n");
    ASSERT_TRUE(Kelvo_SpriteAtlasLoadVfs(&atlas, vfs, 3, "o.yaml"));
    EXPECT_EQ(atlas.originX[0], 0) << "an origin outside 16 bits counts as absent";
    EXPECT_EQ(Kelvo_SpriteAtlasFindById(&atlas, 4), 0);
    EXPECT_EQ(atlas.pages, nullptr);
    Kelvo_SpriteAtlasFree(&atlas);
    LogCapture log;
    EXPECT_FALSE(Kelvo_SpriteAtlasLoadVfs(&atlas, vfs, 3, "absent.yaml"));
    EXPECT_EQ(log.Count("[atlas] absent.yaml:"), 1);
    KelvoVfs_Destroy(vfs);
}

TEST(SpriteAtlas, SaveReloadsToTheSameFramesRounded)
{
    TempDir dir;
    KelvoSpriteAtlas atlas = {};
    ASSERT_TRUE(Kelvo_SpriteAtlasLoad(&atlas, WriteText(dir, "a.yaml", kTwoPages).c_str()));
    // Moves frame 1 to a negative x, which the file can't keep: it comes back as 0.
    atlas.rects[4] = -2.0f;
    std::string out = dir.Join("out.yaml");
    char message[256] = "x";
    ASSERT_TRUE(Kelvo_SpriteAtlasSave(&atlas, out.c_str(), message, sizeof message)) << message;
    EXPECT_STREQ(message, "");
    FILE *tmp = fopen((out + ".tmp").c_str(), "rb");
    EXPECT_EQ(tmp, nullptr) << "the temporary file is renamed away";
    if (tmp) fclose(tmp);
    KelvoSpriteAtlas again = {};
    ASSERT_TRUE(Kelvo_SpriteAtlasLoad(&again, out.c_str()));
    ASSERT_EQ(again.frameCount, 2);
    // 12.5 becomes 13, so halves round up here and not to the even 12; 10.4 becomes 10 and the
    // planted -2 becomes 0.
    const float expected[8] = {13, 1, 10, 8, 0, 0, 4, 4};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(again.rects[i], expected[i]) << i;
    EXPECT_EQ(again.originX[0], -3);
    EXPECT_EQ(again.originY[0], 4);
    EXPECT_EQ(again.pageCount, 4);
    EXPECT_EQ(again.pages[1], 3);
    EXPECT_EQ(again.ids[0], 7);
    EXPECT_EQ(again.classicW[0], 5);
    EXPECT_EQ(again.classicH[0], 2);
    EXPECT_EQ(again.classicWidth, 40);
    Kelvo_SpriteAtlasFree(&again);

    struct Fail {
        const char *name;
        std::string path;
        const char *prefix;
    };
    // Each case stops the save at a later step: argument check, path length, opening the temporary
    // file, and the final rename.
    const Fail fails[] = {
        {"empty path", "", "invalid args"},
        {"long path", dir.Join(std::string(1100, 'p')), "path too long"},
        {"missing folder", dir.Join("no/such/a.yaml"), "open "},
        {"rename onto a folder", dir.Join("sub"), "rename "},
    };
    // The folder has to exist before the loop, otherwise saving to "sub" would succeed as an
    // ordinary file.
    ASSERT_TRUE(std::filesystem::create_directory(dir.Join("sub")));
    WriteText(dir, "sub/keep", "x");
    for (const Fail &f : fails) {
        SCOPED_TRACE(f.name);
        LogCapture log;
        EXPECT_FALSE(Kelvo_SpriteAtlasSave(&atlas, f.path.c_str(), message, sizeof message));
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(std::string(message).rfind(f.prefix, 0), 0u) << message;
        EXPECT_EQ(log.Count("[atlas]"), 0) << "saving reports to the buffer only";
    }
    FILE *left = fopen(dir.Join("sub.tmp").c_str(), "rb");
    EXPECT_EQ(left, nullptr) << "a failed rename removes the temporary file";
    if (left) fclose(left);
    EXPECT_FALSE(Kelvo_SpriteAtlasSave(nullptr, out.c_str(), message, sizeof message));
    EXPECT_STREQ(message, "invalid args");
    Kelvo_SpriteAtlasFree(&atlas);
}

// GoogleTest does not allow TEST and TEST_F in one suite, so the tests that need the render
// platform get a fixture name of their own.
class RuntimeAtlas : public render_test::Platform {};

TEST_F(RuntimeAtlas, BuildsFramesInInputOrderAndUploadsPages)
{
    std::vector<uint8_t> a(10 * 6 * 4, 0xFF), b(3 * 5 * 4, 0x40);
    // Each image gives its pixels, width, height, id and origin x and y. The first one uses both
    // ends of the 16-bit origin range, and the second has no id.
    KelvoRuntimeAtlasImage images[2] = {{a.data(), 10, 6, 11, -32768, 32767}, {b.data(), 3, 5, -1, 2, 1}};
    KelvoRuntimeAtlasOptions options = {2, 0, 0, 0, "test.atlas"};
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    ASSERT_NE(cb, nullptr);
    KelvoRuntimeAtlas atlas = {};
    ASSERT_TRUE(Kelvo_RuntimeAtlasBuild(&atlas, cb, images, 2, &options));
    EXPECT_EQ(atlas.atlas.frameCount, 2);
    EXPECT_EQ(atlas.atlas.pageCount, 1);
    ASSERT_NE(atlas.pages, nullptr);
    ASSERT_NE(atlas.pages[0].texture, nullptr);
    EXPECT_EQ(atlas.pages[0].width, atlas.atlas.width);
    EXPECT_EQ(Kelvo_TextureGetFormat(atlas.pages[0].texture), 2);
    // Width 10 at index 2 belongs to the first image and height 5 at index 7 to the second:
    // wherever the packer puts them, frames keep the input order.
    EXPECT_EQ(atlas.atlas.rects[2], 10.0f);
    EXPECT_EQ(atlas.atlas.rects[7], 5.0f);
    EXPECT_EQ(atlas.atlas.originX[0], -32768) << "the lowest 16-bit origin is accepted";
    EXPECT_EQ(atlas.atlas.originY[0], 32767);
    EXPECT_EQ(atlas.atlas.classicW[1], 3);
    EXPECT_NE(atlas.atlas.pages, nullptr) << "a runtime atlas keeps every array";
    EXPECT_EQ(Kelvo_SpriteAtlasFindById(&atlas.atlas, 11), 0);
    // The two frames do not overlap, padding included.
    const float *r = atlas.atlas.rects;
    // Two rectangles are apart if one ends, with 2 pixels of gap, before the other begins on
    // either axis. With the first at x 0 and 10 wide, the second clears it on the right from x 12.
    // Comparing them directly is valid because both are on the single page.
    bool apart =
        r[0] + r[2] + 2 <= r[4] || r[4] + r[6] + 2 <= r[0] || r[1] + r[3] + 2 <= r[5] || r[5] + r[7] + 2 <= r[1];
    EXPECT_TRUE(apart);
    Kelvo_RuntimeAtlasRelease(&atlas);
    EXPECT_EQ(atlas.pages, nullptr);
    Kelvo_RuntimeAtlasRelease(nullptr);

    struct Bad {
        const char *name;
        KelvoRuntimeAtlasImage image;
        int32_t premultiplied;
    };
    // The values sit one step outside the accepted range. The buffer holds only 240 bytes, far
    // less than a 32768-wide row needs, so that size must be refused before any pixel is read.
    const Bad bads[] = {
        {"width 32768", {a.data(), 32768, 1, 0, 0, 0}, 0},    {"height 0", {a.data(), 1, 0, 0, 0, 0}, 0},
        {"origin -32769", {a.data(), 1, 1, 0, -32769, 0}, 0}, {"origin 32768", {a.data(), 1, 1, 0, 0, 32768}, 0},
        {"no pixels", {nullptr, 1, 1, 0, 0, 0}, 0},           {"premultiplied 2", {a.data(), 1, 1, 0, 0, 0}, 2},
    };
    for (const Bad &bad : bads) {
        SCOPED_TRACE(bad.name);
        // The bad image comes second, so a valid first image must not let the build through.
        KelvoRuntimeAtlasImage both[2] = {images[0], bad.image};
        KelvoRuntimeAtlasOptions o = options;
        o.premultiplied = bad.premultiplied;
        EXPECT_FALSE(Kelvo_RuntimeAtlasBuild(&atlas, cb, both, 2, &o));
        EXPECT_EQ(atlas.pages, nullptr);
    }
    EXPECT_FALSE(Kelvo_RuntimeAtlasBuild(&atlas, cb, images, 0, &options));
    EXPECT_FALSE(Kelvo_RuntimeAtlasBuild(&atlas, nullptr, images, 2, &options));
    KelvoRuntimeAtlasOptions bad_format = options;
    bad_format.format = 0;
    EXPECT_FALSE(Kelvo_RuntimeAtlasBuild(&atlas, cb, images, 2, &bad_format)) << "a failed upload fails the build";
    EXPECT_EQ(atlas.pages, nullptr) << "and releases what was built";
    EXPECT_EQ(atlas.atlas.rects, nullptr);
    EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
}

}  // namespace
