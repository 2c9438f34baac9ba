// The image table, run-length frames and their blits, and sub-rectangle blits.
#include "frontend/frontend_image.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "frontend/frontend_display.h"
#include "host/snapshot/snapshot.h"

namespace {

// A raw frame owning malloc'd pixels, as the loaders make them; colours are distinct per index.
FrontImageFrame make_frame(int32_t width, int32_t height, const std::vector<uint8_t> &pixels)
{
    // The pixel vector must hold at least width * height bytes, because that many are copied from
    // it. The caller owns the returned pixels and frees them, unless the frame is handed to the
    // table.
    FrontImageFrame f = {};
    f.width = width;
    f.height = height;
    f.dataSize = width * height;
    f.pixels = (uint8_t *)malloc((size_t)f.dataSize);
    memcpy(f.pixels, pixels.data(), (size_t)f.dataSize);
    // 0x0123 is odd, so the 256 products stay distinct modulo 65536. Entry 5 is 0x105EF. The extra
    // bit above the low 16 must not reach a 16-bit surface, which is why the expected values below
    // are masked with 0xFFFF.
    for (uint32_t i = 0; i < 256; i++) f.colorTable[i] = 0x10000u | ((i * 0x0123u + 0x0040u) & 0xFFFFu);
    // Comes last, since the bounds are found by scanning the pixels with the width and height set
    // above.
    FrontImage_ComputeImageBounds(&f, &f.bounds);
    return f;
}

FrontImageFrame copy_frame(const FrontImageFrame &f)
{
    // The struct copy alone would share one pixel buffer, and compressing or freeing one frame
    // would break the other. The copy therefore gets a buffer of its own.
    FrontImageFrame c = f;
    c.pixels = (uint8_t *)malloc((size_t)f.dataSize);
    memcpy(c.pixels, f.pixels, (size_t)f.dataSize);
    return c;
}

// A frame with long and short runs, literals of every size and transparent stretches.
FrontImageFrame mixed_frame(int32_t width, int32_t height)
{
    std::vector<uint8_t> px((size_t)width * height);
    // The seed is fixed, so the frame is the same on each run and a failing clip position can be
    // repeated.
    uint32_t seed = 99;
    for (size_t i = 0; i < px.size();) {
        seed = seed * 1103515245u + 12345u;
        // Kind 0 is a transparent stretch, 1 a run of one index and 2 or 3 a literal of changing
        // values. Lengths go from 1 to 70, past the 63 pixels one run code can hold, so long runs
        // have to be split. Stretches are laid over the flat buffer and may continue on the next
        // row.
        uint32_t kind = (seed >> 16) % 4, length = 1 + (seed >> 20) % 70;
        uint8_t index = (uint8_t)(1 + (seed >> 8) % 200);
        for (uint32_t j = 0; j < length && i < px.size(); j++, i++) {
            if (kind == 0) px[i] = 0;
            if (kind == 1) px[i] = index;
            // The added 1 keeps the index away from 0, so only kind 0 produces transparent pixels.
            if (kind >= 2) px[i] = (uint8_t)(1 + (seed >> (j % 16)) % 250);
        }
    }
    return make_frame(width, height, px);
}

// A small draw surface for the blits, which find their target through globals. Building one makes
// it the current target, so with several alive the last one built is drawn on until Target() is
// called on another.
struct Canvas {
    int32_t width, height, bpp, pitch;
    std::vector<uint8_t> bytes;
    // Each row has four bytes more than its pixels need, so a blit that steps by width instead of
    // pitch goes wrong visibly. These bytes stay 0, and comparing the whole buffer also catches
    // writes past the end of a row.
    Canvas(int32_t w, int32_t h, int32_t bits) : width(w), height(h), bpp(bits), pitch(w * bits / 8 + 4)
    {
        bytes.assign((size_t)pitch * h, 0);
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++) set(x, y, (uint32_t)(0x0841 * ((x + 3 * y) % 7) + 3));
        Target();
    }
    // The globals must not go on pointing at the freed buffer. This clears the target even if
    // another canvas is still alive.
    ~Canvas()
    {
        g_drawSurfacePtr = nullptr;
        g_displayBpp = 16;
        FrontendDisplay_ResetScreenClipRect();
    }
    // Besides the surface it sets the clip rectangle to the whole canvas, so a test has to narrow
    // the clip after this call. The clip edges are inclusive, hence the - 1.
    void Target()
    {
        g_drawSurfacePtr = bytes.data();
        g_drawSurfacePitch = pitch;
        g_displayBpp = bpp;
        g_clipMinX = 0;
        g_clipMinY = 0;
        g_clipMaxX = width - 1;
        g_clipMaxY = height - 1;
    }
    uint32_t at(int32_t x, int32_t y) const
    {
        const uint8_t *p = bytes.data() + (size_t)y * pitch;
        return bpp == 8 ? p[x] : ((const uint16_t *)p)[x];
    }
    void set(int32_t x, int32_t y, uint32_t v)
    {
        uint8_t *p = bytes.data() + (size_t)y * pitch;
        if (bpp == 8)
            p[x] = (uint8_t)v;
        else
            ((uint16_t *)p)[x] = (uint16_t)v;
    }
};

class ImageTable : public ::testing::Test {
   protected:
    void TearDown() override
    {
        // The table owns the images that were registered, so this frees their frames and pixels
        // too. The count check covers each test, including images without frames.
        FrontImage_FreeAllResources();
        EXPECT_EQ(g_resourceCount, 0);
    }
    // Registers an image of frame_count copies of one frame.
    static FrontImage *Register(const char *name, int32_t frame_count, const FrontImageFrame *frame = nullptr)
    {
        // The image and its frames are allocated with calloc, because the table releases them
        // later. The returned pointer is only good until the image is freed by name or with the
        // table.
        FrontImage *image = (FrontImage *)calloc(1, sizeof(FrontImage));
        image->frameCount = frame_count;
        FrontendDraw_RectAssign(&image->rect, 1, 2, 3, 4);
        if (frame_count > 0) {
            image->frames = (FrontImageFrame *)calloc((size_t)frame_count, sizeof(FrontImageFrame));
            for (int32_t i = 0; i < frame_count; i++) {
                // Without a given frame, frame i is 2x2 and filled with i + 1, so frames can be
                // told apart. A given frame is copied for each slot and stays with the caller.
                std::vector<uint8_t> one(4, (uint8_t)(i + 1));
                image->frames[i] = frame ? copy_frame(*frame) : make_frame(2, 2, one);
            }
        }
        FrontImageSlot slot = {};
        // Copies at most the size of the field. A name that fills it has no terminator, so the
        // table must not rely on finding one.
        memcpy(slot.name, name, strnlen(name, sizeof slot.name));
        slot.image = image;
        FrontImage_InsertResourceSorted(&slot);
        return image;
    }
};

TEST_F(ImageTable, NamesSortAsBytesAndMatchOverSixtyFourBytes)
{
    const char *names[] = {"beta", "alpha", "Alpha", "ALPHA", "al", "b"};
    for (const char *name : names) Register(name, 1);
    // Byte order puts capitals before small letters: "ALPHA" comes before "Alpha" because 'L' is
    // below 'l'. A shorter name comes before a longer one that starts with it, as "b" before
    // "beta".
    const char *sorted[] = {"ALPHA", "Alpha", "al", "alpha", "b", "beta"};
    ASSERT_EQ(g_resourceCount, 6);
    for (int32_t i = 0; i < 6; i++) {
        EXPECT_STREQ(g_resourceTable[i].name, sorted[i]);
        EXPECT_EQ(FrontImage_FindResourceByName(sorted[i]), i);
    }
    EXPECT_EQ(FrontImage_FindResourceByName("ALPHa"), -1);
    EXPECT_EQ(FrontImage_FindResourceByName(""), -1);
    EXPECT_EQ(FrontImage_FindResourceByName(nullptr), -1);
    // A negative count is treated as an empty table and not searched.
    EXPECT_EQ(FrontImage_BSearchResource(g_resourceTable, -1, "ALPHA"), -1);

    std::string long_name(64, 'q');
    Register((long_name + "first").c_str(), 1);
    EXPECT_TRUE(FrontImage_ResourceExists((long_name + "second").c_str())) << "only the first 64 bytes count";
    FrontendRect r = {9, 9, 9, 9};
    EXPECT_EQ(FrontImage_GetResourceRect("beta", &r), 1);
    EXPECT_EQ(r.x1, 3);
    // An unknown name does not leave the caller's old values in place. The nines set above must be
    // cleared to zero.
    EXPECT_EQ(FrontImage_GetResourceRect("gamma", &r), 0);
    EXPECT_EQ(r.x0 | r.y0 | r.x1 | r.y1, 0);
    FrontImage_FreeResourceByName("alpha");
    FrontImage_FreeResourceByName("unknown");
    FrontImage_FreeResourceByName(nullptr);
    // Seven names were registered and only "alpha" goes. The unknown name and the null are
    // ignored. With "ALPHA", "Alpha" and "al" left in front, "b" moves from index 4 to 3, so the
    // order survives a removal.
    EXPECT_EQ(g_resourceCount, 6);
    EXPECT_EQ(FrontImage_FindResourceByName("b"), 3);
}

TEST_F(ImageTable, FrameSteppingHoldsWrapsAndKeepsFrameZeroWithoutFrames)
{
    Register("five", 5);
    Register("none", 0);
    struct Case {
        const char *name;
        int32_t start;
        int op;  // 0 advance, 1 rewind, 2 set
        int32_t argument, expected;
    } cases[] = {
        {"five", 4, 0, 0, 4}, {"five", 4, 0, 1, 0}, {"five", 2, 0, 0, 3},  {"five", 0, 1, 1, 4},
        {"five", 0, 1, 0, 0}, {"five", 3, 1, 0, 2}, {"five", 0, 2, 99, 4}, {"five", 2, 2, -3, 0},
        {"none", 0, 0, 0, 0}, {"none", 0, 0, 1, 0}, {"none", 0, 1, 1, 0},  {"none", 0, 2, 5, 0},
    };
    for (const Case &c : cases) {
        FrontImage_SetSpriteFrame(c.name, c.start);
        // The start is also written directly, so the case does not depend on the setter, which is
        // itself one of the functions under test.
        FrontImage_GetImage(c.name)->currentFrame = c.start;
        int32_t found = c.op == 0   ? FrontImage_AdvanceSpriteFrame(c.name, c.argument)
                        : c.op == 1 ? FrontImage_RewindSpriteFrame(c.name, c.argument)
                                    : FrontImage_SetSpriteFrame(c.name, c.argument);
        // The result says that the name was found, not that the frame changed. It is 1 even when
        // the frame is held at an end or there are no frames.
        EXPECT_EQ(found, 1);
        EXPECT_EQ(FrontImage_GetSpriteFrame(c.name), c.expected)
            << c.name << " from " << c.start << " op " << c.op << " arg " << c.argument;
    }
    EXPECT_EQ(FrontImage_AdvanceSpriteFrame("absent", 1), 0);
    // An unknown name reads as frame 0, the same as an image that stands on its first frame.
    EXPECT_EQ(FrontImage_GetSpriteFrame("absent"), 0);
}

// The snapshot hears of a free before the image goes, and only of registered names.
TEST_F(ImageTable, FreeingTellsTheSnapshotAndFreesEverything)
{
    Register("door", 3);
    Register("atlas", 0)->atlasFirstSprite = 7;
    FrontImage_NoteSnapshotResourceBinding("frontres/door.bmp", "door");
    // Known to the snapshot but not registered in the image table, which is what separates the two
    // frees further down.
    QorSnapshot_NoteResourceBinding("ghost.bmp", "ghost", 1);
    // Starts a new tick, so that draws[0] is the sprite emitted here, and reports whether the
    // snapshot could attach a resource id to the name.
    auto bound = [](const char *name) {
        QorSnapshot_BeginTick();
        QorSnapshot_EmitSprite(0, name, 0, nullptr, 0, 0, 1, 1, 0, 0, 0);
        return QorSnapshot_WriteCopy()->draws[0].resource_id[0] != 0;
    };
    EXPECT_TRUE(bound("door"));
    FrontImage_FreeResourceByName("ghost");
    EXPECT_TRUE(bound("ghost")) << "an unregistered name tells the snapshot nothing";
    FrontImage_FreeResourceByName("door");
    EXPECT_FALSE(bound("door"));
    // The binding of "ghost" is still there, since freeing it through the image table did nothing.
    // It is removed by hand so that it does not reach later tests.
    QorSnapshot_NoteResourceFree("ghost");
}

// Each case: one row of pixels and the bounds' x1; the encoded bytes of that row.
TEST(RunLengthEncoding, RowsEncodeAsTheFormatSays)
{
    struct Case {
        const char *name;
        std::vector<uint8_t> row;
        int32_t x1;
        std::vector<uint8_t> encoded;
    };
    // These lengths sit around the code limits: one run code holds up to 63 pixels and one literal
    // up to 127. The alternating pixels contain no runs, so all 128 have to be literals and need
    // two codes.
    std::vector<uint8_t> hundred(100, 9), sixty_four(64, 9), alternating(128);
    for (size_t i = 0; i < alternating.size(); i++) alternating[i] = (uint8_t)(1 + i % 2);
    std::vector<uint8_t> long_literal;
    long_literal.reserve(131);
    // 0xFF is 0x80 | 127, a full literal. The 128th pixel follows as a literal of one, 0x81 and
    // its value, and 0x80 ends the row.
    long_literal.push_back(0xFF);
    long_literal.insert(long_literal.end(), alternating.begin(), alternating.begin() + 127);
    for (uint8_t b : {(uint8_t)0x81, alternating[127], (uint8_t)0x80}) long_literal.push_back(b);
    // Codes: 1 to 0x3F is a run followed by its index, 0x40 | n skips n transparent pixels, 0x80 |
    // n is a literal of n indices, and 0x80 alone ends the row. 100 pixels split into 63 and 37,
    // or 0x3F and 0x25. 64 leave a single pixel, which is written as a literal. Two equal pixels,
    // the 6, 6 here, are also a literal and not a run.
    const Case cases[] = {
        {"skip run literal", {0, 0, 0, 5, 5, 5, 5, 7, 0}, 7, {0x43, 0x04, 0x05, 0x81, 0x07, 0x80}},
        {"run of 100", hundred, 99, {0x3F, 9, 0x25, 9, 0x80}},
        {"run of 64", sixty_four, 63, {0x3F, 9, 0x81, 9, 0x80}},
        {"literal skip literal",
         {1, 2, 3, 4, 5, 0, 0, 0, 6, 6, 0, 0},
         9,
         {0x85, 1, 2, 3, 4, 5, 0x43, 0x82, 6, 6, 0x80}},
        {"literal of 127 then one", alternating, 127, long_literal},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A transparent second row keeps the frame smaller encoded than raw.
        int32_t width = (int32_t)c.row.size();
        std::vector<uint8_t> pixels(c.row);
        pixels.resize((size_t)width * 3, 0);
        FrontImageFrame f = make_frame(width, 3, pixels);
        // The bounds decide what is encoded. The first case keeps columns 0 to 7 of 9, so its
        // trailing transparent pixel is dropped and the width becomes 8. The third row lies below
        // y1 and is dropped as well.
        f.bounds.x1 = c.x1;
        f.bounds.y1 = 1;
        ASSERT_EQ(FrontImage_CompressRLE(&f), 1);
        EXPECT_EQ(f.isRle, 1);
        EXPECT_EQ(f.width, c.x1 + 1);
        EXPECT_EQ(f.height, 2) << "rows below y1 are dropped";
        // Each row starts with a 4-byte header whose first two bytes are the row's length, low
        // byte first, and that length includes the header. The first case has 6 bytes of codes, so
        // it is 10.
        uint32_t length = (uint32_t)f.pixels[0] | (uint32_t)f.pixels[1] << 8;
        EXPECT_EQ(length, c.encoded.size() + 4);
        EXPECT_EQ(std::vector<uint8_t>(f.pixels + 4, f.pixels + length), c.encoded);
        EXPECT_GT(f.dataSize, (int32_t)length);
        free(f.pixels);
    }
}

TEST(RunLengthEncoding, BoundsSmallFramesAndFramesThatStayRaw)
{
    std::vector<uint8_t> corner(12, 0);
    corner[0] = 7;
    FrontImageFrame f = make_frame(4, 3, corner);
    EXPECT_EQ(f.bounds.x0 | f.bounds.y0 | f.bounds.x1 | f.bounds.y1, 0);
    ASSERT_EQ(FrontImage_CompressRLE(&f), 1);
    // Cropped to its single pixel, the frame takes 7 bytes: four of header, a literal of one and
    // the end code. That is below the 12 raw bytes, so it is encoded.
    EXPECT_EQ(std::vector<uint8_t>(f.pixels, f.pixels + f.dataSize), (std::vector<uint8_t>{7, 0, 0, 0, 0x81, 7, 0x80}));
    free(f.pixels);

    FrontImageFrame empty = make_frame(640, 480, std::vector<uint8_t>(640 * 480, 0));
    // A frame without visible pixels gets bounds that run backwards, from 1 to 0. Compressing
    // still has to give a valid frame, one column by one row with a skip of one, so 307,200 raw
    // bytes become 6.
    EXPECT_EQ(empty.bounds.x0, 1);
    EXPECT_EQ(empty.bounds.y0, 1);
    EXPECT_EQ(empty.bounds.x1, 0);
    EXPECT_EQ(empty.bounds.y1, 0);
    ASSERT_EQ(FrontImage_CompressRLE(&empty), 1);
    EXPECT_EQ(std::vector<uint8_t>(empty.pixels, empty.pixels + empty.dataSize),
              (std::vector<uint8_t>{6, 0, 0, 0, 0x41, 0x80}));
    free(empty.pixels);

    std::vector<uint8_t> box(20, 0);
    // In a frame 5 wide, index 6 is (1, 1) and index 13 is (3, 2), so the box spans both pixels
    // and its corners are inclusive.
    box[6] = 1;
    box[13] = 2;
    FrontImageFrame boxed = make_frame(5, 4, box);
    EXPECT_EQ(boxed.bounds.x0, 1);
    EXPECT_EQ(boxed.bounds.y0, 1);
    EXPECT_EQ(boxed.bounds.x1, 3);
    EXPECT_EQ(boxed.bounds.y1, 2);
    free(boxed.pixels);

    // The too-wide frame's first row is the costliest kind (a pixel, a gap) and would not fit
    // the row buffer; its blank second row keeps the whole smaller than raw.
    struct Raw {
        const char *name;
        int32_t width, height;
    } raws[] = {{"larger encoded than raw", 3, 1}, {"too wide for the row buffer", 44000, 2}};
    for (const Raw &r : raws) {
        std::vector<uint8_t> px((size_t)r.width * r.height, 0);
        for (int32_t i = 0; i < r.width; i++) px[(size_t)i] = r.height > 1 ? (uint8_t)(i % 2 == 0) : (uint8_t)(1 + i);
        FrontImageFrame raw = make_frame(r.width, r.height, px);
        raw.bounds.x1 = r.width - 1;
        raw.bounds.y1 = r.height - 1;
        // A refused frame must be left as it was, with the same pixel buffer and width, because
        // the caller goes on using it as a raw frame.
        uint8_t *before = raw.pixels;
        EXPECT_EQ(FrontImage_CompressRLE(&raw), 0) << r.name;
        EXPECT_EQ(raw.isRle, 0);
        EXPECT_EQ(raw.pixels, before);
        EXPECT_EQ(raw.width, r.width);
        free(raw.pixels);
    }
}

typedef int32_t (*WholeBlit)(const FrontImageFrame *, int32_t, int32_t);

// Drawn with its left columns and top rows outside the clip, an encoded or raw frame shows
// exactly the pixels of the uncut draw that lie inside.
TEST(FrameBlits, EveryClippedBlitIsTheCropOfTheUncutOne)
{
    FrontImageFrame raw = mixed_frame(150, 7);
    FrontImageFrame rle = copy_frame(raw);
    // The bounds are widened to the whole frame before encoding, so that nothing is cropped and
    // the raw and encoded frames cover the same area.
    rle.bounds.x1 = raw.width - 1;
    rle.bounds.y1 = raw.height - 1;
    ASSERT_EQ(FrontImage_CompressRLE(&rle), 1);
    const WholeBlit blits[] = {FrontImage_BlitClipped, FrontImage_BlitOpaque, FrontImage_BlitTranslucent};
    const int32_t x = 5, y = 3;
    for (int32_t bpp : {8, 16}) {
        for (int b = 0; b < 3; b++) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, blit " << b);
            Canvas uncut(170, 12, bpp);
            // The frame spans columns 5 to 154 and rows 3 to 9 of a 170x12 canvas, so nothing is
            // clipped and the result, a set of clip flags, is 0.
            EXPECT_EQ(blits[b](&raw, x, y), 0);
            Canvas encoded(170, 12, bpp);
            blits[b](&rle, x, y);
            ASSERT_EQ(encoded.bytes, uncut.bytes) << "encoded and raw agree uncut";
            for (const FrontImageFrame *frame : {&raw, &rle}) {
                for (int32_t top = 0; top <= raw.height; top++) {
                    for (int32_t left = 0; left <= raw.width; left++) {
                        Canvas cut(170, 12, bpp);
                        Canvas background(170, 12, bpp);
                        // background was built after cut and took over as the target, so cut has
                        // to be made current again. This must come before the clip edges are set,
                        // as it resets them.
                        cut.Target();
                        g_clipMinX = x + left;
                        g_clipMinY = y + top;
                        // Two lefts out of three also cut the right side, further in as left
                        // grows: left 100 gives columns 105 to 121. At left 112 one column
                        // remains, and from 113 on these windows are empty, where the blit must
                        // draw nothing at all.
                        g_clipMaxX = left % 3 == 0 ? 169 : x + raw.width - 1 - left / 3;
                        blits[b](frame, x, y);
                        int wrong = 0;
                        for (int32_t py = 0; py < 12; py++)
                            for (int32_t px = 0; px < 170; px++) {
                                int inside = px >= g_clipMinX && px <= g_clipMaxX && py >= g_clipMinY;
                                // Pixels inside the clip must equal the full draw, and those
                                // outside must still be background. The bottom edge is not cut
                                // here, so no test on the lower rows is needed.
                                uint32_t want = inside ? uncut.at(px, py) : background.at(px, py);
                                if (cut.at(px, py) != want) wrong++;
                            }
                        ASSERT_EQ(wrong, 0) << (frame->isRle ? "encoded" : "raw") << " left " << left << " top " << top;
                    }
                }
            }
        }
    }
    free(raw.pixels);
    free(rle.pixels);
}

TEST(FrameBlits, PixelRulesAtBothDepths)
{
    FrontImageFrame raw = make_frame(3, 1, {0, 5, 6});
    FrontImageFrame rle = copy_frame(raw);
    rle.bounds.x1 = 2;
    rle.colorTable[0] = 0x0ABC;
    raw.colorTable[0] = 0x0ABC;
    ASSERT_EQ(FrontImage_CompressRLE(&rle), 0) << "three pixels stay raw";
    struct Case {
        WholeBlit blit;
        int32_t bpp;
        uint32_t first, second;  // pixel 0 (transparent) and pixel 1 (index 5)
    } cases[] = {
        {FrontImage_BlitClipped, 8, 3, 5},
        {FrontImage_BlitOpaque, 8, 0, 5},
        {FrontImage_BlitTranslucent, 8, 3, 5},
        {FrontImage_BlitClipped, 16, 3, raw.colorTable[5] & 0xFFFF},
        {FrontImage_BlitOpaque, 16, 0x0ABC, raw.colorTable[5] & 0xFFFF},
        {FrontImage_BlitTranslucent, 16, 3, FrontendDraw_Mix16((uint16_t)raw.colorTable[5], 3)},
    };
    for (const Case &c : cases) {
        Canvas canvas(4, 1, c.bpp);
        canvas.set(0, 0, 3);
        canvas.set(1, 0, 3);
        c.blit(&raw, 0, 0);
        EXPECT_EQ(canvas.at(0, 0), c.first) << c.bpp;
        EXPECT_EQ(canvas.at(1, 0), c.second) << c.bpp;
    }
    // Wholly outside: nothing drawn, the flags all the same.
    Canvas canvas(4, 4, 16);
    std::vector<uint8_t> before = canvas.bytes;
    // The result is a set of flags for the sides that were cut, 1 for left and 8 for the bottom.
    // They are returned even if no pixel is left to draw.
    EXPECT_EQ(FrontImage_BlitClipped(&raw, -10, 1), 1);
    EXPECT_EQ(FrontImage_BlitOpaque(&raw, 1, 10), 8);
    EXPECT_EQ(canvas.bytes, before);
    EXPECT_EQ(FrontImage_BlitClipped(nullptr, 0, 0), 0);
    free(raw.pixels);
    free(rle.pixels);
}

TEST(RectBlits, OrientationsTurnAndMirrorWithTheirCorners)
{
    // Each corner has its own index and the rest is 9. Nothing in the frame is 0, so on a cleared
    // canvas a 0 means that the pixel was not drawn.
    std::vector<uint8_t> px(40, 9);
    px[0] = 1;   // top-left
    px[9] = 2;   // top-right
    px[30] = 3;  // bottom-left
    px[39] = 4;  // bottom-right
    FrontImageFrame f = make_frame(10, 4, px);
    FrontendRect whole = {0, 0, 9, 3};
    struct Case {
        int32_t code, columns, rows;
        uint8_t corner, bottom_left;  // the source pixels at the top-left and bottom-left
    } cases[] = {{1, 4, 10, 2, 1}, {2, 10, 4, 3, 1}, {3, 4, 10, 3, 4},
                 {4, 10, 4, 2, 4}, {0, 10, 4, 1, 3}, {7, 10, 4, 1, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        Canvas canvas(20, 20, 8);
        memset(canvas.bytes.data(), 0, canvas.bytes.size());
        FrontImage_BlitRectOriented(&f, &whole, 2, 3, c.code);
        EXPECT_EQ(canvas.at(2, 3), c.corner);
        EXPECT_EQ(canvas.at(2, 3 + c.rows - 1), c.bottom_left);
        // The far corner is drawn and the pixels one step past the width and height are not, which
        // pins the drawn size for each orientation.
        EXPECT_NE(canvas.at(2 + c.columns - 1, 3 + c.rows - 1), 0u);
        EXPECT_EQ(canvas.at(2 + c.columns, 3), 0u);
        EXPECT_EQ(canvas.at(2, 3 + c.rows), 0u);
        // A left cut shows exactly the uncut pixels inside.
        std::vector<uint8_t> uncut = canvas.bytes;
        for (int32_t left = 1; left < c.columns; left++) {
            memset(canvas.bytes.data(), 0, canvas.bytes.size());
            // The clip is cut in destination columns, after turning. For a quarter turn a cut
            // column is therefore a row of the source, and the blit has to start at the right one.
            g_clipMinX = 2 + left;
            memset(canvas.bytes.data(), 0, canvas.bytes.size());
            EXPECT_EQ(FrontImage_BlitRectOriented(&f, &whole, 2, 3, c.code), 1);
            for (int32_t py = 0; py < 20; py++)
                for (int32_t x = 0; x < 20; x++) {
                    uint8_t want = x >= 2 + left ? uncut[(size_t)py * canvas.pitch + x] : 0;
                    ASSERT_EQ(canvas.at(x, py), want) << "left " << left << " at " << x << "," << py;
                }
        }
    }
    free(f.pixels);
}

TEST(RectBlits, TintsScaleByTheBlueLevel)
{
    FrontImageFrame f = make_frame(3, 1, {1, 2, 0});
    f.colorTable[1] = 0xFFFF;  // blue 31
    f.colorTable[2] = 0x000F;  // blue 15, red and green play no part
    FrontendRect source = {0, 0, 2, 0};
    struct Case {
        // Each channel of the tint is multiplied by blue / 31 and rounded down. With blue 15, tint
        // 0xFFFF gives 31 * 15 / 31 = 15 for red and 63 * 15 / 31 = 30 for green. Tint 0x8410,
        // which is 16, 32, 16, gives 7, 15, 7. In 555 green has five bits as well, so white gives
        // 15 three times.
        uint8_t is555;
        uint32_t tint, full, half;
    } cases[] = {
        {0, 0xFFFF, 0xFFFF, (15u << 11) | (30u << 5) | 15u},
        {0, 0x8410, 0x8410, (7u << 11) | (15u << 5) | 7u},
        {1, 0x7FFF, 0x7FFF, (15u << 10) | (15u << 5) | 15u},
    };
    for (const Case &c : cases) {
        Canvas canvas(3, 1, 16);
        canvas.set(2, 0, 0x1357);
        g_pixelFormat555 = c.is555;
        FrontImage_BlitRectTinted(&f, &source, 0, 0, c.tint);
        EXPECT_EQ(canvas.at(0, 0), c.full) << std::hex << c.tint;
        EXPECT_EQ(canvas.at(1, 0), c.half) << std::hex << c.tint;
        EXPECT_EQ(canvas.at(2, 0), 0x1357u) << "index 0 untouched";
    }
    // The canvas does not restore the pixel format, so it is put back here before the next blits
    // and tests.
    g_pixelFormat555 = 0;
    for (int32_t code : {0, 1}) {
        Canvas canvas(3, 3, 8);
        memset(canvas.bytes.data(), 0, canvas.bytes.size());
        FrontImage_BlitRectTintedOriented(&f, &source, 0, 0, 0x77, code);
        // Code 1 turns the row 1, 2, 0 into a column with the transparent pixel on top, so (0, 0)
        // stays empty and (0, 1) is drawn. At 8 bits the tint is written as it is, without scaling
        // by blue.
        EXPECT_EQ(canvas.at(0, 0), code == 1 ? 0u : 0x77u);
        EXPECT_EQ(canvas.at(code == 1 ? 0 : 1, code == 1 ? 1 : 0), 0x77u) << "the tint index at 8 bits";
    }
    free(f.pixels);
}

TEST_F(ImageTable, DrawsByNameReportThenDraw)
{
    FrontImageFrame frame = make_frame(4, 2, {1, 2, 3, 4, 0, 5, 0, 6});
    FrontImage *image = Register("panel", 2, &frame);
    image->currentFrame = 1;
    FrontImageFrame *encoded = &Register("packed", 1, &frame)->frames[0];
    encoded->bounds.x1 = 3;
    encoded->bounds.y1 = 1;
    std::vector<uint8_t> flat(64 * 4, 1);
    FrontImageFrame wide = make_frame(64, 4, flat);
    FrontImage_FreeResourceByName("packed");
    encoded = &Register("packed", 1, &wide)->frames[0];
    encoded->bounds.x1 = 63;
    encoded->bounds.y1 = 3;
    ASSERT_EQ(FrontImage_CompressRLE(encoded), 1);
    Register("sheet", 0)->atlasFirstSprite = 3;
    Canvas canvas(20, 10, 16);
    QorSnapshot_BeginTick();
    // The corners are inclusive, so this is a 2x2 piece starting at column 1.
    FrontendRect source = {1, 0, 2, 1};
    // One column lies left of the canvas, hence the flag 1. Further down, the piece at x 19 has
    // its second column past the last one, 19, and returns 4 for the right side.
    EXPECT_EQ(FrontImage_DrawSpriteOpaque("panel", -1, 2), 1);
    EXPECT_EQ(FrontImage_DrawSpriteTranslucent("panel", 3, 3), 0);
    EXPECT_EQ(FrontImage_DrawSpriteRectTransparent("panel", &source, 0, 0), 0);
    EXPECT_EQ(FrontImage_DrawSpriteRectTinted("panel", &source, 5, 5, 0x1234), 0);
    EXPECT_EQ(FrontImage_DrawSpriteRectOriented("panel", &source, 5, 5, 3), 0);
    EXPECT_EQ(FrontImage_DrawSpriteRectTintedOriented("panel", &source, 19, 5, 0x4321, 1), 4);
    EXPECT_EQ(FrontImage_DrawSpriteRectTinted("packed", &source, 10, 0, 1), 0) << "reported, not drawn";
    // An image without frames and an unknown name draw nothing, return 0 and are not reported.
    // That is why ten calls leave seven draws in the snapshot.
    EXPECT_EQ(FrontImage_DrawSpriteOpaque("sheet", 0, 0), 0);
    EXPECT_EQ(FrontImage_DrawSpriteRectTinted("sheet", &source, 0, 0, 1), 0);
    EXPECT_EQ(FrontImage_DrawSpriteOpaque("nothing", 0, 0), 0);
    const QorSnapshot *s = QorSnapshot_WriteCopy();
    ASSERT_EQ(s->draw_count, 7u);
    struct Want {
        int kind;
        const char *name;
        uint32_t tint, fill;
        int32_t orientation;
        int has_source;
    } want[] = {
        {1, "panel", 0, frame.colorTable[0] & 0xFFFF, 0, 0},
        {2, "panel", 0, 0, 0, 0},
        {3, "panel", 0, 0, 0, 1},
        {4, "panel", 0x1234, 0, 0, 1},
        {5, "panel", 0, 0, 3, 1},
        {6, "panel", 0x4321, 0, 1, 1},
        {4, "packed", 1, 0, 0, 1},
    };
    for (int i = 0; i < 7; i++) {
        SCOPED_TRACE(i);
        const QorSnapshotDraw &d = s->draws[i];
        EXPECT_EQ(d.kind, want[i].kind);
        EXPECT_STREQ(d.name, want[i].name);
        // The first six draws show "panel" at its current frame, 1, and the last one "packed" at
        // frame 0.
        EXPECT_EQ(d.frame, i < 6 ? 1 : 0);
        EXPECT_EQ(d.tint, want[i].tint);
        EXPECT_EQ(d.opaque_fill, want[i].fill);
        EXPECT_EQ(d.orientation, want[i].orientation);
        EXPECT_EQ(d.has_source_rect, want[i].has_source);
        EXPECT_EQ(d.frame_width, i < 6 ? 4 : 64);
    }
    EXPECT_EQ(s->draws[3].source_x, 1);
    EXPECT_EQ(s->draws[3].source_w, 2) << "the source as x0, y0, x1, y1";
    EXPECT_EQ(canvas.at(0, 2), frame.colorTable[2] & 0xFFFF) << "opaque draw with its left column cut";
    EXPECT_EQ(canvas.at(0, 0), frame.colorTable[2] & 0xFFFF) << "source pixel (1, 0)";
    uint32_t shown = canvas.at(10, 0);
    // A fresh canvas of the same size supplies the background value to compare with, since the
    // pattern depends only on the position.
    Canvas untouched(20, 10, 16);
    EXPECT_EQ(shown, untouched.at(10, 0)) << "nothing of the encoded frame";
    // The table holds copies of both frames, so the originals are still owned here and are freed
    // apart from it.
    free(frame.pixels);
    free(wide.pixels);
}

}  // namespace
