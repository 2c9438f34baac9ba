// The image loaders: BMP pictures and screenshots, the CBM cache, FLIC animations, registration
// and resource lists.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/bmp_writer.h"
#include "formats/cbm_writer.h"
#include "formats/file_tree.h"
#include "formats/flc_writer.h"
#include "formats/run_length_rows.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "host/qor_options.h"
#include "host/runtime/file_io.h"
#include "platform/kelvo.h"
#include "support/test_support.h"

namespace {

// Entry i is (i, 255 - i, 128), so red and green run against each other and a swapped channel
// shows. Entry 200 is (200, 55, 128), the colour that the 555/565 test works out by hand.
std::vector<uint8_t> ramp_rgb(void)
{
    std::vector<uint8_t> rgb(256 * 3);
    for (int i = 0; i < 256; i++) rgb[i * 3] = (uint8_t)i, rgb[i * 3 + 1] = (uint8_t)(255 - i), rgb[i * 3 + 2] = 0x80;
    return rgb;
}

// A file that cannot be opened gives an empty vector rather than an error, so a missing output
// shows up as a failed comparison in the caller.
std::vector<uint8_t> read_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Copies the bytes the frame holds, so the result outlives the frame. For a frame with isRle 0
// these are the palette indices, top row first. Call it before the pixels are freed.
std::vector<uint8_t> raw(const FrontImageFrame &f) { return std::vector<uint8_t>(f.pixels, f.pixels + f.dataSize); }

// Gives each test its own temporary game folder with the user folder inside it. The tests put
// sources in the first with Game() and look for written caches and screenshots in the second. dir_
// is declared before vfs_, so the folder outlives the file system object that is set up on it.
class FrontImageLoad : public ::testing::Test {
   protected:
    // The user folder has to exist before the file system is set up on it. The depth and pixel
    // format are set here as well, because the loaders pack palette colours for the current format
    // and the expected values below are worked out for 565.
    void SetUp() override
    {
        std::filesystem::create_directories(user());
        ASSERT_TRUE(velmora_test::InitVfsWithUserFolder(&vfs_, dir_.path(), user()));
        KelvoVfs_SetRootOptions(&vfs_, KELVO_VFS_ROOT_GAME_DATA, 1);  // as the program's game data
        g_displayBpp = 16;
        g_pixelFormat555 = 0;
    }
    void TearDown() override
    {
        // The file layer goes back to the global file system before vfs_ is torn down. In the
        // other order it could be left with a file system that is already gone.
        File_SetVfs(Kelvo_GetVfs());
        KelvoVfs_DeinitInternal(&vfs_);
        FrontImage_FreeAllResources();
        // These globals outlive the fixture. A test that stops at a failed ASSERT may leave 555 or
        // screenshot saving switched on, so they are put back here and not only at the end of the
        // tests that change them.
        g_displayBpp = 16;
        g_pixelFormat555 = 0;
        g_bmpSaveEnabled = 0;
    }
    std::string user() const { return dir_.Join("user"); }
    // Replaces a file of the same name, which the table-driven tests rely on when they reuse one
    // name for each case. A failed ASSERT in here leaves only this helper, and the test itself
    // runs on.
    void Game(const std::string &name, const std::vector<uint8_t> &bytes)
    {
        ASSERT_TRUE(formats::WriteFile(dir_.path(), name, bytes));
    }
    velmora_test::TempDir dir_;
    KelvoVfs vfs_ = {};
};

// ---- BMP ------------------------------------------------------------------------------------------

TEST_F(FrontImageLoad, BmpDepthsAndWidthsDecodeTopRowFirst)
{
    // The sizes test row padding, since BMP rows are stored in multiples of four bytes. Three
    // pixels at 8 bits take 3 bytes and one of padding, five pixels at 4 bits also take 3 and one,
    // and eight pixels at 4 bits fill four bytes exactly.
    const struct {
        int width, height, bits;
    } cases[] = {{3, 2, 8}, {5, 3, 4}, {1, 1, 8}, {8, 2, 4}};
    std::vector<uint8_t> rgb = ramp_rgb();
    for (const auto &c : cases) {
        std::vector<uint8_t> indices((size_t)c.width * c.height);
        // Steps of 7 give 1, 8, 15, 6, 13 and so on modulo 16. Seven shares no factor with 16 or
        // 256, so neighbouring pixels differ and a swapped nibble or row cannot pass unnoticed.
        for (size_t i = 0; i < indices.size(); i++) indices[i] = (uint8_t)((i * 7 + 1) % (c.bits == 4 ? 16 : 256));
        Game("pic.bmp", formats::BmpFile(c.width, c.height, c.bits, indices, rgb));
        FrontImageFrame frame;
        ASSERT_EQ(FrontImage_LoadBmpFile("pic.bmp", &frame, 0, 0), 1) << c.width;
        EXPECT_EQ(frame.width, c.width);
        EXPECT_EQ(frame.isRle, 0);
        EXPECT_EQ(raw(frame), indices) << c.width << "x" << c.bits;
        // Index 1 is (1, 254, 128). Red 1 >> 3 is 0, green 254 >> 2 is 63 and blue 128 >> 3 is 16,
        // which makes 0x07F0.
        EXPECT_EQ(frame.colorTable[1], (uint32_t)((1 >> 3) << 11 | (254 >> 2) << 5 | 0x80 >> 3));  // 565
        // A frame loaded straight from a file belongs to the caller, who frees its pixels. Frames
        // reached through the resource table are released with the table instead.
        free(frame.pixels);
    }
}

TEST_F(FrontImageLoad, Rle8DeltasLeaveTransparentPixels)
{
    // 4x3: row 0 (the bottom) "5 5 5 5"; then a delta of 1 right and 1 up, a literal 7 8 9.
    std::vector<uint8_t> stream = {4, 5, 0, 0, 0, 2, 1, 1, 0, 3, 7, 8, 9, 0, 0, 1};
    // The pair 0, 0 ends the bottom row and moves to column 0 of the row above. The delta 0, 2, 1,
    // 1 then leads to column 1 of the top row, where 0, 3 starts the three literals. The 0 after
    // the 9 pads that odd literal to an even length, and 0, 1 ends the picture.
    Game("rle.bmp", formats::BmpRle8File(4, 3, stream, ramp_rgb()));
    FrontImageFrame frame;
    ASSERT_EQ(FrontImage_LoadBmpFile("rle.bmp", &frame, 0, 0), 1);
    // Top row first: the literals start at column 1, the middle row was jumped over entirely, and
    // the run of fives is last. Pixels the stream passes over have to read as index 0.
    std::vector<uint8_t> expected = {0, 7, 8, 9, 0, 0, 0, 0, 5, 5, 5, 5};
    EXPECT_EQ(raw(frame), expected);
    free(frame.pixels);
}

TEST_F(FrontImageLoad, BmpSizesAndKindsOutsideTheFormatAreRefused)
{
    // One valid 2x2 file is the base, and each case overwrites a single header field at its byte
    // offset: type at 0, width at 18, height at 22, planes at 26 and bits at 28. The numbers are
    // little-endian, so FE FF FF FF is a height of -2 and 01 10 00 00 a width of 4097.
    std::vector<uint8_t> good = formats::BmpFile(2, 2, 8, {1, 2, 3, 4}, ramp_rgb());
    const struct {
        size_t at;
        std::vector<uint8_t> bytes;
        const char *why;
    } cases[] = {
        {0, {'B', 'N'}, "type"},       {22, {0xFE, 0xFF, 0xFF, 0xFF}, "top-down"},
        {18, {0, 0, 0, 0}, "width 0"}, {18, {1, 0x10, 0, 0}, "4097"},
        {26, {2, 0}, "planes"},        {28, {24, 0}, "24 bits"},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> bad = good;
        memcpy(&bad[c.at], c.bytes.data(), c.bytes.size());
        Game("bad.bmp", bad);
        FrontImageFrame frame;
        EXPECT_EQ(FrontImage_LoadBmpFile("bad.bmp", &frame, 0, 0), 0) << c.why;
    }
}

TEST_F(FrontImageLoad, ScreenshotsAreByteExact)
{
    g_bmpSaveEnabled = 1;
    // 2 is an even width whose rows need padding, 3 is an odd width that the file rounds up, and
    // 640 is a full screen row that needs neither.
    for (int width : {2, 3, 640}) {
        const int height = 2;
        std::vector<uint16_t> pixels((size_t)width * height);
        // 0x0841 adds 1 to red, 2 to green and 1 to blue in 565, so neighbouring pixels differ.
        // Pixel 0 is 0x001F, pure blue, and pixel 1 is 0x0860, red 1, green 3 and blue 0. Later
        // values wrap at 16 bits.
        for (size_t i = 0; i < pixels.size(); i++) pixels[i] = (uint16_t)(i * 0x0841 + 0x1F);
        ASSERT_EQ(FrontImage_SaveBmpFile("shot.bmp", (const uint8_t *)pixels.data(), width, height, width * 2, 16, 0,
                                         nullptr),
                  1);
        // The file is as wide as the next even number, and its rows are padded to four bytes.
        // Width 3 becomes 4 with rows of 12 bytes, width 2 stays 2 with rows of 8, and 640 gives
        // 1920.
        int file_width = (width + 1) & ~1;
        int row = (file_width * 3 + 3) & ~3;
        // 54 bytes are the 14-byte file header and the 40-byte info header. Fields that are not
        // set below must be zero in the file too, since the comparison covers each byte.
        std::vector<uint8_t> expected(54, 0);
        expected[0] = 'B', expected[1] = 'M';
        formats::SetU32(&expected, 2, (uint32_t)(54 + row * height));
        formats::SetU32(&expected, 10, 54);
        formats::SetU32(&expected, 14, 40);
        formats::SetU32(&expected, 18, (uint32_t)file_width);
        formats::SetU32(&expected, 22, (uint32_t)height);
        expected[26] = 1, expected[28] = 24;
        formats::SetU32(&expected, 34, (uint32_t)(row * height));
        // Rows go into the file bottom first. The line starts as zeros and only the real pixels
        // are filled in, so the column added to an odd width is expected to be black.
        for (int y = height - 1; y >= 0; y--) {
            std::vector<uint8_t> line((size_t)row, 0);
            for (int x = 0; x < width; x++) {
                uint16_t p = pixels[(size_t)y * width + x];
                // Bytes are stored blue, green, red. Channels are only scaled up, by 8 or by 4 for
                // the six green bits, so full blue 31 becomes 248 and not 255.
                line[3 * x] = (uint8_t)((p & 31) * 8);
                line[3 * x + 1] = (uint8_t)(((p >> 5) & 63) * 4);
                line[3 * x + 2] = (uint8_t)(((p >> 11) & 31) * 8);
            }
            expected.insert(expected.end(), line.begin(), line.end());
        }
        EXPECT_EQ(read_bytes(user() + "/shot.bmp"), expected) << width;
    }
    // The last width of the loop was 640, so the file left behind has two rows of 1920 bytes after
    // the header, 3894 bytes in all.
    EXPECT_EQ(read_bytes(user() + "/shot.bmp").size(), 54u + 1920u * 2u);
    g_bmpSaveEnabled = 0;
    uint16_t one = 0;
    // With saving switched off the call has to return 0 and leave no file behind.
    EXPECT_EQ(FrontImage_SaveBmpFile("off.bmp", (const uint8_t *)&one, 1, 1, 2, 16, 0, nullptr), 0);
    EXPECT_FALSE(std::filesystem::exists(user() + "/off.bmp"));
}

// ---- CBM ------------------------------------------------------------------------------------------

TEST_F(FrontImageLoad, CacheWrittenAt555ReadsAt565)
{
    g_pixelFormat555 = 1;
    Game("frontres/pic.bmp", formats::BmpFile(3, 2, 8, {1, 2, 3, 0, 200, 255}, ramp_rgb()));
    ASSERT_EQ(FrontImage_RegisterResource("frontres\\pic.bmp", "pic", 0, 1), 1);
    EXPECT_TRUE(std::filesystem::exists(user() + "/frontres/pic.cbm"));
    // Emptying the table forces the next load to read the cache file instead of finding the image
    // still registered.
    FrontImage_FreeAllResources();
    g_pixelFormat555 = 0;
    ASSERT_EQ(FrontImage_LoadCbmResource("frontres\\pic.bmp", "pic"), 1);
    const FrontImageFrame &f = FrontImage_GetImage("pic")->frames[0];
    // The colour words depend on the pixel format, so they have to be packed again for the format
    // in force at load time. Entry 200 is (200, 55, 128): 25, 13 and 16 in 565 make 0xC9B0,
    // whereas the 555 word from the time of writing would be 0x64D0.
    EXPECT_EQ(f.colorTable[200], FrontImage_PackPalette16(200, 55, 0x80));
    EXPECT_EQ(f.colorTable[200], (uint32_t)((200 >> 3) << 11 | (55 >> 2) << 5 | 0x80 >> 3));
}

TEST_F(FrontImageLoad, SecondRunReadsTheCacheWithoutTheBmp)
{
    Game("frontres/family/monitor.bmp", formats::BmpFile(3, 1, 8, {4, 5, 6}, ramp_rgb()));
    ASSERT_EQ(FrontImage_RegisterResourceDefault("frontres\\family\\monitor.bmp", "monitor"), 1);
    FrontImage_FreeAllResources();
    // With the picture gone, the second registration can only succeed from the cache that the
    // first one wrote. The table was emptied before, because a name that is still registered is
    // refused.
    std::filesystem::remove(dir_.Join("frontres/family/monitor.bmp"));
    ASSERT_EQ(FrontImage_RegisterResourceDefault("frontres\\family\\monitor.bmp", "monitor"), 1);
    FrontImage *image = FrontImage_GetImage("monitor");
    ASSERT_EQ(image->frameCount, 1);
    EXPECT_EQ(image->frames[0].width, 3);
}

// A cache stands for its source only while the source is the one it was made from: a changed
// picture or animation shows at once, and the log says the cache was made again.
TEST_F(FrontImageLoad, AChangedSourceIsDecodedAgainAndSaysSo)
{
    const std::vector<uint8_t> rgb = ramp_rgb();
    // The two pictures differ only in their first pixel, so the BMP files have the same size and
    // dimensions. Only their content can tell them apart, and the first pixel, 1 or 9, shows which
    // one was used.
    const std::vector<uint8_t> first = {1, 2, 3, 4, 5, 6}, second = {9, 2, 3, 4, 5, 6};
    auto bmp = [&](const std::vector<uint8_t> &pixels) { return formats::BmpFile(3, 2, 8, pixels, rgb); };
    auto flc = [&](const std::vector<uint8_t> &pixels) {
        return formats::FlcAnimation(formats::FLC_MAGIC_FLC, 3, 2, {pixels}, rgb.data());
    };
    // Stands for a cache delivered with the game. It holds the first picture, so a first pixel of
    // 1 means that it was used and 9 that the source beside it was decoded.
    formats::CbmFrame shipped;
    shipped.width = 3, shipped.height = 2, shipped.indices = first, shipped.rgb = rgb;
    struct Case {
        const char *what;
        std::string source;  // beside frontres/ in the game data
        std::vector<uint8_t> before, after;
        bool remove_source;
        bool game_cache;  // the game's own cache, without a fingerprint, in the game data
        uint8_t shows;    // the first pixel registered the second time
        bool rebuilt;
    } cases[] = {
        {"picture unchanged", "same.bmp", bmp(first), bmp(first), false, false, 1, false},
        {"picture changed, same size", "pic.bmp", bmp(first), bmp(second), false, false, 9, true},
        {"animation changed", "anim.flc", flc(first), flc(second), false, false, 9, true},
        {"picture removed: the cache stands in", "gone.bmp", bmp(first), {}, true, false, 1, false},
        {"the game's cache and its picture", "game.bmp", {}, bmp(second), false, true, 9, true},
    };
    for (const Case &c : cases) {
        // Dropping the last four characters, the dot and the extension, gives the cache's name:
        // pic.bmp is cached as pic.cbm.
        const std::string source = "frontres\\" + c.source, cache_name = c.source.substr(0, c.source.size() - 4);
        if (c.game_cache)
            Game("frontres/" + cache_name + ".cbm", formats::CbmFile({shipped}));
        else
            Game("frontres/" + c.source, c.before);
        // The first run, which writes the cache from the old source. The game-cache case skips it,
        // since its cache is already in place and no cache of its own has been written yet.
        if (!c.game_cache) {
            ASSERT_EQ(FrontImage_RegisterResource(source.c_str(), "img", 0, 0), 1) << c.what;
            FrontImage_FreeAllResources();
        }
        // The unchanged case writes the same bytes again here, so a rewritten source with equal
        // content still has to match its cache.
        if (c.remove_source)
            std::filesystem::remove(dir_.Join("frontres/" + c.source));
        else
            Game("frontres/" + c.source, c.after);
        // The capture starts after the first run, so only messages of the second registration are
        // counted.
        velmora_test::LogCapture log;
        ASSERT_EQ(FrontImage_RegisterResource(source.c_str(), "img", 0, 0), 1) << c.what;
        EXPECT_EQ(FrontImage_GetImage("img")->frames[0].pixels[0], c.shows) << c.what;
        EXPECT_EQ(log.Count("image cache frontres\\" + cache_name + ".cbm does not match " + source), c.rebuilt ? 1 : 0)
            << c.what;
        FrontImage_FreeAllResources();
        // What was made again is the cache of the next run, taken without a word.
        velmora_test::LogCapture again;
        // Loads from the cache alone. In the game-cache case the 9 shows that the rebuilt cache is
        // read and not the delivered one, whose first pixel is 1.
        ASSERT_EQ(FrontImage_LoadCbmResource(source.c_str(), "img"), 1) << c.what;
        EXPECT_EQ(FrontImage_GetImage("img")->frames[0].pixels[0], c.shows) << c.what;
        EXPECT_EQ(again.Count("does not match"), 0) << c.what;
        FrontImage_FreeAllResources();
    }
}

TEST_F(FrontImageLoad, CacheInTheGameDataAndShortNames)
{
    formats::CbmFrame frame;
    frame.width = 2, frame.height = 1, frame.indices = {9, 9}, frame.rgb = ramp_rgb();
    Game("ab.cbm", formats::CbmFile({frame}));
    EXPECT_EQ(FrontImage_LoadCbmResource("ab", "ab"), 1);  // three characters or fewer keep them all
    // The file is stored in upper case and asked for as none.bmp, so the lookup has to ignore
    // case. A cache with no frames is valid and registers an image with a frameCount of 0.
    Game("NONE.CBM", formats::CbmFile({}));
    ASSERT_EQ(FrontImage_LoadCbmResource("none.bmp", "none"), 1);
    EXPECT_EQ(FrontImage_GetImage("none")->frameCount, 0);
    EXPECT_EQ(FrontImage_LoadCbmResource("missing.bmp", "missing"), 0);
    char name[16];
    ASSERT_EQ(FrontImage_CbmFileName("abcd", name, sizeof name), 1);
    EXPECT_STREQ(name, ".cbm");  // longer than three: the last four go
    ASSERT_EQ(FrontImage_CbmFileName("abc", name, sizeof name), 1);
    EXPECT_STREQ(name, "abc.cbm");
}

TEST_F(FrontImageLoad, BrokenCachesRegisterNothing)
{
    formats::CbmFrame f;
    f.width = 4, f.height = 2, f.indices = {1, 2, 3, 4, 5, 6, 7, 8}, f.rgb = ramp_rgb();
    formats::CbmFrame rle = f;
    rle.run_length = true;
    std::vector<uint8_t> three = formats::CbmFile({f, f, rle});
    // The file header takes 36 bytes, and each raw frame 2084 bytes of its own header plus its 8
    // pixels. The third frame, the run-length one, thus starts at 36 + 2 * 2092 = 4220, and its
    // data 2084 bytes further on.
    const size_t frame0 = 36, frame2 = 36 + 2 * (2084 + 8);
    struct Case {
        const char *why;
        size_t at;
        uint32_t value;
        size_t cut;
    } cases[] = {
        {"cut in the third frame", 0, 0, three.size() - 3},
        {"negative frame count", 0, 0xFFFFFFFF, 0},
        {"4,097 frames", 0, 4097, 0},
        {"width 0", frame0, 0, 0},
        {"height -1", frame0 + 4, 0xFFFFFFFF, 0},
        {"short raw data", frame0 + 12, 7, 0},
        {"rows outside the data", frame2 + 2084, 200, 0},
        {"bounds outside", frame0 + 24, 4, 0},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> bad = three;
        if (c.cut)
            bad.resize(c.cut);
        else
            formats::SetU32(&bad, c.at, c.value);
        Game("bad.cbm", bad);
        EXPECT_EQ(FrontImage_LoadCbmResource("bad.bmp", "bad"), 0) << c.why;
        // A fault in a late frame must not leave the image half registered: the file cut in its
        // third frame has two good frames before it, and still nothing may be in the table.
        EXPECT_EQ(g_resourceCount, 0) << c.why;
    }
    // A raw frame whose data is shorter than its rows, though the file holds all it declares.
    std::vector<uint8_t> one = formats::CbmFile({f});
    formats::SetU32(&one, frame0 + 12, 7);
    // Dropping the last byte makes the file end exactly where the declared 7 bytes end. The load
    // can then only be refused by comparing the size with the 4x2 frame.
    one.pop_back();
    Game("short.cbm", one);
    EXPECT_EQ(FrontImage_LoadCbmResource("short.bmp", "short"), 0);
    // Atlas fields are dropped and the current frame is kept to the frames there are.
    std::vector<uint8_t> odd = three;
    // Offset 4 holds the current frame and offset 24 the first atlas sprite. Three frames are
    // numbered 0 to 2, so a stored 9 becomes 2. Neither value makes the cache invalid.
    formats::SetU32(&odd, 4, 9);
    formats::SetU32(&odd, 24, 1234);
    Game("odd.cbm", odd);
    ASSERT_EQ(FrontImage_LoadCbmResource("odd.bmp", "odd"), 1);
    EXPECT_EQ(FrontImage_GetImage("odd")->atlasFirstSprite, 0);
    EXPECT_EQ(FrontImage_GetImage("odd")->currentFrame, 2);
}

// ---- FLIC -----------------------------------------------------------------------------------------

using formats::FlcChunk;
using formats::FlcSubChunk;
const int kCounted = formats::FLC_PAD_COUNTED;

// Builds the payload of a colour sub-chunk that sets count entries from first on to one grey
// level. The table behind it has 256 entries, so first + count must not exceed 256.
std::vector<uint8_t> colours(int first, int count, uint8_t value)
{
    std::vector<uint8_t> rgb(256 * 3, value);
    return formats::FlcColorPackets(rgb.data(), first, count);
}

// A copy sub-chunk carries its pixels unencoded, so the payload is the picture itself.
std::vector<uint8_t> copy_of(const std::vector<uint8_t> &pixels) { return pixels; }

TEST_F(FrontImageLoad, FlicChunksAndSubChunks)
{
    const int w = 4, h = 2;
    // Only the fourth pixel differs, 4 against 9. The delta therefore changes one line, and the
    // rest of the last frame must come from the frame before it.
    std::vector<uint8_t> a = {1, 2, 3, 4, 5, 6, 7, 8}, b = {1, 2, 3, 9, 5, 6, 7, 8};
    std::vector<uint8_t> skip2 = {1, 0, 2, 1, 10, 20, 30};  // one packet: skip 2, one colour
    std::vector<std::vector<uint8_t>> chunks = {
        FlcChunk(formats::FLC_CHUNK_PREFIX, {}),
        FlcChunk(formats::FLC_CHUNK_FRAME,
                 {{formats::FLC_SUB_COLOR_256, colours(0, 256, 40)}, {formats::FLC_SUB_COPY, copy_of(a)}}, kCounted),
        FlcChunk(formats::FLC_CHUNK_FRAME, {}),  // the same again
        FlcChunk(formats::FLC_CHUNK_FRAME,
                 {{formats::FLC_SUB_COLOR_256, skip2},
                  {formats::FLC_SUB_DELTA_FLC, formats::FlcDeltaFlc(a.data(), b.data(), w, h)}},
                 kCounted),
        {0xFF, 0xFF},  // past the header's frame count: never read
    };
    Game("anim.flc", formats::FlcFile(formats::FLC_MAGIC_FLC, 3, w, h, chunks));
    ASSERT_EQ(FrontImage_RegisterFlicResource("anim.flc", "anim", 0, 0), 1);
    FrontImage *image = FrontImage_GetImage("anim");
    // The prefix chunk is passed over without counting as a frame. The chunk without sub-chunks
    // does count, and repeats the picture and colours before it.
    ASSERT_EQ(image->frameCount, 3);
    EXPECT_EQ(raw(image->frames[0]), a);
    EXPECT_EQ(raw(image->frames[1]), a);
    EXPECT_EQ(raw(image->frames[2]), b);
    // Each frame has its own colour table. The last frame changes entry 2 to (10, 20, 30), and the
    // frame before it must keep the grey 40 it was decoded with.
    EXPECT_EQ(image->frames[1].colorTable[2], FrontImage_PackPalette16(40, 40, 40));
    EXPECT_EQ(image->frames[2].colorTable[2], FrontImage_PackPalette16(10, 20, 30));
    EXPECT_EQ(image->frames[2].palette[2][0], 10);
    EXPECT_TRUE(std::filesystem::exists(user() + "/anim.cbm"));
}

TEST_F(FrontImageLoad, FlicLastPixelWordAndCompressedFrames)
{
    const int w = 40, h = 1;
    // One line: a last-pixel word (0x80 | 77), then one packet copying one word at column 0.
    std::vector<uint8_t> delta = {1, 0, 77, 0x80, 1, 0, 0, 1, 5, 6};
    std::vector<std::vector<uint8_t>> chunks = {
        FlcChunk(formats::FLC_CHUNK_FRAME, {{formats::FLC_SUB_BLACK, {}}}, kCounted),
        FlcChunk(formats::FLC_CHUNK_FRAME, {{formats::FLC_SUB_DELTA_FLC, delta}}, kCounted),
    };
    Game("last.flc", formats::FlcFile(formats::FLC_MAGIC_FLC, 2, w, h, chunks));
    ASSERT_EQ(FrontImage_RegisterFlicResource("last.flc", "last", 0, 1), 1);
    FrontImage *image = FrontImage_GetImage("last");
    const FrontImageFrame &f = image->frames[1];
    ASSERT_EQ(f.isRle, 1);
    EXPECT_EQ(f.bounds.x0, 0);
    // If the last-pixel word were lost or taken for something else, the bounds would end at column
    // 1, the second of the two copied pixels.
    EXPECT_EQ(f.bounds.x1, 39);  // the last pixel of the line
    EXPECT_EQ(image->rect.x1, 39);
}

TEST_F(FrontImageLoad, FlicSizesThatDoNotAddUpFail)
{
    const int w = 2, h = 1;
    auto frame = [](std::vector<FlcSubChunk> subs) {
        return FlcChunk(formats::FLC_CHUNK_FRAME, subs, formats::FLC_PAD_COUNTED);
    };
    // The frame would be complete (the black sub-chunk) but for the unknown one's odd size.
    std::vector<uint8_t> unknown =
        FlcChunk(formats::FLC_CHUNK_FRAME, {{99, {1, 2, 3}}, {formats::FLC_SUB_BLACK, {}}}, formats::FLC_PAD_NONE);
    unknown.push_back(0);  // keeps the chunk's own size even
    formats::SetU32(&unknown, 0, (uint32_t)unknown.size());
    std::vector<uint8_t> small = frame({{formats::FLC_SUB_COPY, {1, 2}}});
    // The first four bytes of a chunk are its size. Eight is less than the 16 bytes of the frame
    // header, so a reader that trusted it would go on in the middle of that header.
    formats::SetU32(&small, 0, 8);  // below its header
    std::vector<uint8_t> wide = frame({{formats::FLC_SUB_COPY, {1, 2}}});
    // Offset 16 is the size field of the first sub-chunk, right after the frame header. The whole
    // chunk is only 16 + 6 + 2 = 24 bytes long, so 60 reaches far past its end.
    formats::SetU32(&wide, 16, 60);  // the sub-chunk past its chunk
    const struct {
        const char *why;
        std::vector<std::vector<uint8_t>> chunks;
    } cases[] = {
        {"odd unknown sub-chunk in an even chunk", {unknown}},
        {"chunk below its header", {small}},
        {"sub-chunk past its chunk", {wide}},
        {"too few frames", {}},
    };
    for (const auto &c : cases) {
        // The header declares one frame in each case, so the case with an empty chunk list runs
        // out of chunks before its frame.
        Game("bad.flc", formats::FlcFile(formats::FLC_MAGIC_FLC, 1, w, h, c.chunks));
        EXPECT_EQ(FrontImage_RegisterFlicResource("bad.flc", "bad", 0, 0), 0) << c.why;
        EXPECT_EQ(g_resourceCount, 0) << c.why;
    }
}

TEST_F(FrontImageLoad, FlicRunsEndAtZeroAndColoursStopAt255)
{
    // Byte runs: a zero count ends the line; colour packets run past entry 255 harmlessly.
    std::vector<uint8_t> runs = {1, 0x02, 9, 0};
    // One packet: skip 255, two colours, the second past the last entry.
    std::vector<uint8_t> packet = {1, 0, 255, 2, 11, 12, 13, 14, 15, 16};
    std::vector<std::vector<uint8_t>> chunks = {FlcChunk(
        formats::FLC_CHUNK_FRAME, {{formats::FLC_SUB_COLOR_256, packet}, {formats::FLC_SUB_BYTE_RUN, runs}}, kCounted)};
    Game("runs.flc", formats::FlcFile(formats::FLC_MAGIC_FLC, 1, 4, 1, chunks));
    ASSERT_EQ(FrontImage_RegisterFlicResource("runs.flc", "runs", 0, 0), 1);
    const FrontImageFrame &f = FrontImage_GetImage("runs")->frames[0];
    EXPECT_EQ(raw(f), (std::vector<uint8_t>{9, 9, 0, 0}));
    // The first colour (11, 12, 13) lands in entry 255. The second would belong to entry 256,
    // which does not exist, so it is dropped without failing the load.
    EXPECT_EQ(f.palette[255][0], 11);
}

TEST_F(FrontImageLoad, FlicSizesBeyondTheFileOrTheScreenAreRefusedBeforeAllocating)
{
    // The smallest files that once took gigabytes: a header of huge frames, or of many frames the
    // file has no chunks for. Each is refused with its reason, fast and within a small allowance.
    std::vector<std::vector<uint8_t>> one_frame = {FlcChunk(formats::FLC_CHUNK_FRAME, {{formats::FLC_SUB_BLACK, {}}})};
    // The sizes are checked against the 640x480 screen and the frame count against the chunks
    // present. 65535 full-screen frames of 307,200 bytes would need about 20 GB, so the count must
    // be checked before memory is taken. The cases with 481 lines and with 3 frames for 2 chunks
    // sit just past the two limits.
    const struct {
        const char *why;
        uint16_t frames, width, height;
        int chunks;
        const char *message;
    } cases[] = {
        {"frames of 65535 x 65535", 1, 65535, 65535, 1, "larger than the 640x480 screen"},
        {"one line past the screen", 1, 640, 481, 1, "larger than the 640x480 screen"},
        {"65535 frames in a file of two chunks", 65535, 640, 480, 2, "65535 frames cannot be held"},
        {"a frame more than the file has chunks for", 3, 640, 480, 2, "3 frames cannot be held"},
    };
    for (const auto &c : cases) {
        // The same small black frame is repeated as often as the case has chunks, so the files
        // stay tiny whatever their headers declare.
        std::vector<std::vector<uint8_t>> chunks(c.chunks, one_frame[0]);
        Game("huge.flc", formats::FlcFile(formats::FLC_MAGIC_FLC, c.frames, c.width, c.height, chunks));
        const int result = velmora_test::RunBounded(c.why, 5, 64, [&] {
            velmora_test::LogCapture log;
            EXPECT_EQ(FrontImage_RegisterFlicResource("huge.flc", "huge", 0, 0), 0) << c.why;
            EXPECT_EQ(log.Count(c.message), 1) << c.why;
            EXPECT_EQ(g_resourceCount, 0) << c.why;
            return 0;
        });
        EXPECT_EQ(result, 0) << c.why;
    }
    // The screen's own size, with as many frames as chunks, still loads.
    Game("full.flc", formats::FlcFile(formats::FLC_MAGIC_FLC, 2, 640, 480, {one_frame[0], one_frame[0]}));
    EXPECT_EQ(FrontImage_RegisterFlicResource("full.flc", "full", 0, 0), 1);
}

// ---- Registration and lists -----------------------------------------------------------------------

TEST_F(FrontImageLoad, ListsRegisterSkipAndReport)
{
    velmora_test::LogCapture log;
    std::vector<uint8_t> rgb = ramp_rgb();
    // Sixteen equal pixels encode to fewer bytes than they take raw, so the entry with a 1 in the
    // list really ends up run-length encoded.
    Game("frontres/a.bmp", formats::BmpFile(16, 1, 8, std::vector<uint8_t>(16, 5), rgb));
    Game("frontres/b.bmp", formats::BmpFile(2, 1, 8, {3, 4}, rgb));
    std::vector<std::vector<uint8_t>> anim = {{1, 1}, {2, 2}};
    Game("frontres/anim.FLC", formats::FlcAnimation(formats::FLC_MAGIC_FLC, 2, 1, anim, rgb.data()));
    // This picture exists and is valid. The list entries that reach for it through "..", a leading
    // backslash or a drive letter can thus only fail because of their paths.
    Game("secret.bmp", formats::BmpFile(2, 1, 8, {1, 2}, rgb));
    ASSERT_TRUE(formats::WriteText(dir_.path(), "frontres/room.lst",
                                   "room list\r\n"
                                   "frontres\\a.bmp a 1\r\n"
                                   "frontres\\b.bmp onlytwo\r\n"
                                   "frontres\\b.bmp a 0\r\n"
                                   "frontres\\anim.FLC anim 1\r\n"
                                   "..\\secret.bmp s1 0\r\n"
                                   "\\secret.bmp s2 0\r\n"
                                   "C:secret.bmp s3 0\r\n"
                                   "frontres\\b.bmp b 0\r\n"));
    // The list loads as a whole although some of its entries are refused, and it is found despite
    // the different case. The title and the line with only two fields are passed over without a
    // message, while a name already taken and a path outside the game folder are each reported.
    ASSERT_EQ(FrontImage_LoadResourceList("FRONTRES\\ROOM.LST"), 1);
    EXPECT_EQ(g_resourceCount, 3);  // a, anim, b
    EXPECT_EQ(FrontImage_GetImage("a")->frames[0].isRle, 1);
    ASSERT_NE(FrontImage_GetImage("anim"), nullptr);
    EXPECT_EQ(FrontImage_GetImage("anim")->frameCount, 2);
    EXPECT_EQ(FrontImage_GetImage("b")->frames[0].isRle, 0);
    EXPECT_EQ(log.Count("Failed to register frontend resource 'a' from 'frontres\\b.bmp' (id 0)"), 1);
    for (const char *name : {"s1", "s2", "s3"}) EXPECT_EQ(log.Count(std::string("'") + name + "'"), 1) << name;
    EXPECT_EQ(log.Count("onlytwo"), 0);
    // Unloading goes by the names in the list. It has to cope with a name that is listed twice and
    // with s1 to s3, which were not registered.
    ASSERT_EQ(FrontImage_UnloadResourceList("frontres\\room.lst"), 1);
    EXPECT_EQ(g_resourceCount, 0);
    EXPECT_EQ(FrontImage_LoadResourceList("frontres\\none.lst"), 0);
    EXPECT_EQ(log.Count("Failed to open frontend resource list 'frontres\\none.lst'"), 1);
}

TEST_F(FrontImageLoad, DefaultRegistrationReportsEachRefusal)
{
    velmora_test::LogCapture log;
    Game("a.bmp", formats::BmpFile(2, 1, 8, {1, 2}, ramp_rgb()));
    EXPECT_EQ(FrontImage_RegisterResourceDefault("", "x"), 0);
    EXPECT_EQ(FrontImage_RegisterResourceDefault("a.bmp", ""), 0);
    EXPECT_EQ(FrontImage_RegisterResourceDefault("a.bmp", "a"), 1);
    EXPECT_EQ(FrontImage_RegisterResourceDefault("a.bmp", "a"), 0);
    // The last extension picks the loader, as the messages below show: gone.flc goes to the FLIC
    // loader, and gone.flc.bak, which only has .flc in the middle, to the BMP loader.
    EXPECT_EQ(FrontImage_RegisterResourceDefault("gone.flc", "g"), 0);
    EXPECT_EQ(FrontImage_RegisterResourceDefault("gone.flc.bak", "g"), 0);
    EXPECT_EQ(log.Count("with empty file name as 'x'"), 1);
    EXPECT_EQ(log.Count("'a.bmp' with empty name"), 1);
    EXPECT_EQ(log.Count("Default frontend resource name 'a' is already registered from 'a.bmp'"), 1);
    EXPECT_EQ(log.Count("Failed to load default FLIC frontend resource 'gone.flc' as 'g'"), 1);
    EXPECT_EQ(log.Count("Failed to load default BMP frontend resource 'gone.flc.bak' as 'g'"), 1);
}

}  // namespace
