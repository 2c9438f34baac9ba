// The 2D draw list on lavapipe: record rules, batching, the shared resources and pixels read back.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "assets/image_cache.h"
#include "platform/render_test_util.h"
#include "remaster/ui/draw_list2d.h"
#include "scene/scene_internal.h"
#include "support/test_support.h"

namespace {

using velmora_test::LogCapture;

// Owns what a test makes: the draw list in list, uploaded textures in textures and render targets
// in targets. Tests assign list themselves, and the helpers register the rest, so a test that
// stops at a failed assertion still gets cleaned up.
class DrawList : public render_test::Platform {
   protected:
    void TearDown() override
    {
        // The list goes before the textures its records point at. It can be null here, as after
        // the shared-state test, so the destroy call has to accept that.
        KelvoDrawList_Destroy(list);
        list = nullptr;
        for (KelvoTexture *t : textures) Kelvo_DestroyTexture(t);
        for (KelvoTexture *t : targets) Kelvo_DestroyRenderTarget(t);
        render_test::Platform::TearDown();
    }
    KelvoTexture *Target(int w, int h, KelvoTextureFormat format = KELVO_TEXTURE_FORMAT_RGBA8_SRGB)
    {
        KelvoTexture *t = render_test::MakeTarget(w, h, format);
        EXPECT_NE(t, nullptr);
        targets.push_back(t);
        return t;
    }
    // A w x h texture of one sRGB colour.
    KelvoTexture *Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
    {
        std::vector<uint8_t> px((size_t)w * h * 4);
        for (size_t i = 0; i < px.size(); i += 4) px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = a;
        // The upload has a command buffer of its own, submitted before the function returns, so
        // the texels are queued ahead of any drawing a test submits later.
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        KelvoTexture *t =
            Kelvo_ImageUploadRgba8(cb, px.data(), w, h, w * 4, KELVO_TEXTURE_FORMAT_RGBA8_SRGB, 0, 1, 0, "test solid");
        EXPECT_NE(t, nullptr);
        EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
        textures.push_back(t);
        return t;
    }
    static KelvoDrawListSprite Sprite(KelvoTexture *texture, float x, float y, float w, float h)
    {
        // The zeroed fields matter: sampler 0, and a scissor of width 0, which means no scissor.
        // The uv range covers the whole texture and the colour is plain white, so the texture's
        // own colour shows.
        KelvoDrawListSprite s = {};
        s.texture = texture;
        s.uv[2] = s.uv[3] = 1.0f;
        s.dest[0] = x, s.dest[1] = y, s.dest[2] = w, s.dest[3] = h;
        s.color[0] = s.color[1] = s.color[2] = s.color[3] = 1.0f;
        s.blend = 1;
        return s;
    }
    // Records the list with its own pass and submits; the command buffer's failure text.
    std::string Render()
    {
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        EXPECT_NE(cb, nullptr);
        KelvoDrawList_Render(list, cb);
        // The text is copied out first, because the command buffer is given up by the cancel or
        // the submit below. An empty result means that recording succeeded.
        std::string failure = cb->failed ? cb->failure : "";
        if (cb->failed)
            Kelvo_CancelCommandBuffer(cb);
        else
            EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
        return failure;
    }
    static std::vector<int> Pixel(KelvoTexture *target, int x, int y)
    {
        std::vector<uint8_t> bytes = render_test::ReadBytes(target);
        // Assumes four bytes per pixel and rows without padding, so it fits the RGBA8 targets used
        // here and not a wider format. The whole target is read back for each call.
        size_t at = ((size_t)y * (size_t)target->width + (size_t)x) * 4;
        return {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
    }
    KelvoDrawList *list = nullptr;
    std::vector<KelvoTexture *> textures, targets;
};

TEST_F(DrawList, ASpriteAndALineReadBack)
{
    KelvoTexture *target = Target(64, 32);
    KelvoTexture *red = Solid(4, 4, 200, 20, 40);
    list = KelvoDrawList_Create(0);
    ASSERT_NE(list, nullptr);
    const float clear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    KelvoDrawList_Begin(list, target, 64, 32, 0, clear);
    KelvoDrawListSprite s = Sprite(red, 4, 4, 10, 10);
    KelvoDrawList_AddSprite(list, &s);
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    // A thickness of 2 around y = 20 covers 19 to 21. Row 19 has its centre at 19.5 and is
    // painted; row 24 is well clear. The sprite ends at x = 14, so column 20 keeps the clear
    // colour.
    KelvoDrawList_AddLine(list, 30, 20, 60, 20, 2, green, 1, nullptr);
    EXPECT_EQ(Render(), "");
    std::vector<int> sprite = Pixel(target, 8, 8);
    // The colour is decoded from sRGB for sampling and encoded again on writing, so a small
    // rounding error is allowed. The pure 0 and 255 values below survive exactly.
    EXPECT_NEAR(sprite[0], 200, 2);
    EXPECT_NEAR(sprite[1], 20, 2);
    EXPECT_NEAR(sprite[2], 40, 2);
    EXPECT_EQ(Pixel(target, 45, 19), (std::vector<int>{0, 255, 0, 255})) << "the line's upper half";
    EXPECT_EQ(Pixel(target, 45, 24), (std::vector<int>{0, 0, 0, 255})) << "below the line";
    EXPECT_EQ(Pixel(target, 20, 8), (std::vector<int>{0, 0, 0, 255})) << "beside the sprite";
}

// The record at index i, as the list stores it.
const float *Payload(const KelvoDrawList *list, int i) { return (const float *)list->records[i].payload; }

TEST_F(DrawList, CapacityDropsAreCountedLoggedOnceAndResetByBegin)
{
    // Only the address is recorded, since this test doesn't render, so an empty struct is enough.
    KelvoTexture fake = {};
    // A capacity of 0 asks for the default of 4096 records.
    list = KelvoDrawList_Create(0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->capacity, 4096);
    KelvoDrawListSprite s = Sprite(&fake, 0, 0, 1, 1);
    KelvoDrawList_AddSprite(list, &s);
    EXPECT_EQ(list->count, 0) << "not begun: ignored";
    // The second pass shows that Begin clears the record count, the drop count and the
    // once-per-frame log latch. Without the last, the second capture would find no line.
    for (int frame = 0; frame < 2; frame++) {
        SCOPED_TRACE(frame);
        LogCapture log;
        KelvoDrawList_Begin(list, nullptr, 8, 8, 0, nullptr);
        EXPECT_EQ(list->dropped, 0);
        // 4099 sprites against 4096 places leave 3 dropped. The list doesn't grow past its
        // capacity.
        for (int i = 0; i < 4099; i++) KelvoDrawList_AddSprite(list, &s);
        EXPECT_EQ(list->count, 4096);
        EXPECT_EQ(list->dropped, 3);
        EXPECT_EQ(log.Count("drawlist2d record cap (4096) hit; dropping"), 1);
    }
}

TEST_F(DrawList, BeginClampsTheSizeAndCopiesTheClearColour)
{
    list = KelvoDrawList_Create(4);
    const float clear[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // Both 0 and the negative height become 1, so later divisions by the size stay defined.
    KelvoDrawList_Begin(list, nullptr, 0, -3, 1, clear);
    EXPECT_EQ(list->width, 1);
    EXPECT_EQ(list->height, 1);
    EXPECT_EQ(list->clear_color[2], 0.75f);
    // A null clear colour sets zeros; the colour of the previous Begin doesn't carry over.
    KelvoDrawList_Begin(list, nullptr, 5, 6, 0, nullptr);
    EXPECT_EQ(list->clear_color[3], 0.0f);
    EXPECT_EQ(KelvoDrawList_Begin(nullptr, nullptr, 1, 1, 0, nullptr), nullptr);
}

TEST_F(DrawList, LinesFramesAndProjectedLinesBuildTheirRecords)
{
    list = KelvoDrawList_Create(16);
    // No target is needed, because the test reads the stored records and doesn't render them.
    KelvoDrawList_Begin(list, nullptr, 100, 100, 0, nullptr);
    const float c[4] = {1, 1, 1, 1};
    // Thickness 10 on 12 x 40: halved to 6, top and bottom 12 x 6, left and right 6 x 28.
    KelvoDrawList_AddFrame(list, 10, 20, 12, 40, 10, c, 1, nullptr);
    ASSERT_EQ(list->count, 4);
    // Each piece is x, y, width, height. The bottom starts at 20 + 40 - 6 = 54 and the right side
    // at 10 + 12 - 6 = 16. The sides begin at 26 and are 40 - 12 = 28 high, leaving the corners to
    // the top and bottom, so a translucent frame doesn't blend there twice.
    const float pieces[4][4] = {{10, 20, 12, 6}, {10, 54, 12, 6}, {10, 26, 6, 28}, {16, 26, 6, 28}};
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        for (int k = 0; k < 4; k++) EXPECT_FLOAT_EQ(Payload(list, i)[k], pieces[i][k]);
    }
    // A line shorter than 0.0001 is a horizontal square of side thickness centred on the point.
    KelvoDrawList_AddLine(list, 50, 50, 50.00001f, 50, 4, c, 1, nullptr);
    ASSERT_EQ(list->count, 5);
    ASSERT_EQ(list->records[4].kind, KELVO_DRAW_LIST_QUAD);
    // Half the thickness, 2, is added to and taken from 50 on both axes. The payload has four
    // floats per corner, with x and y first, and this table fixes the corner order too. The
    // tolerance absorbs the tiny distance between the two end points.
    const float square[4][2] = {{48, 52}, {52, 52}, {48, 48}, {52, 48}};
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(Payload(list, 4)[i * 4 + 0], square[i][0], 1e-3);
        EXPECT_NEAR(Payload(list, 4)[i * 4 + 1], square[i][1], 1e-3);
        EXPECT_FLOAT_EQ(Payload(list, 4)[i * 4 + 2], 0.5f);
    }
    // A projected line needs both depths above 0; it carries w = z and depth = near / z.
    KelvoDrawList_AddProjectedLine(list, 0, 0, 0.0f, 10, 0, 2.0f, 1.0f, 2, c, 1, nullptr);
    EXPECT_EQ(list->count, 5);
    KelvoDrawList_AddProjectedLine(list, 0, 0, 4.0f, 10, 0, 2.0f, 1.0f, 2, c, 1, nullptr);
    ASSERT_EQ(list->count, 6);
    EXPECT_EQ(list->records[5].depth_test, 1);
    // The four corners fill floats 0 to 15. The w values start at 16 and the depths at 20, so the
    // near distance 1 gives 1 / 4 = 0.25 at the start and 1 / 2 = 0.5 at the end.
    EXPECT_FLOAT_EQ(Payload(list, 5)[16], 4.0f);
    EXPECT_FLOAT_EQ(Payload(list, 5)[17], 2.0f);
    EXPECT_FLOAT_EQ(Payload(list, 5)[20], 0.25f);
    EXPECT_FLOAT_EQ(Payload(list, 5)[21], 0.5f);
}

TEST_F(DrawList, SpritesMergeOnlyWhileTheirStateMatches)
{
    KelvoTexture *target = Target(16, 16);
    KelvoTexture *a = Solid(2, 2, 255, 255, 255);
    KelvoTexture *b = Solid(2, 2, 255, 0, 0);
    list = KelvoDrawList_Create(64);
    const float c[4] = {1, 1, 1, 1};
    struct Case {
        const char *name;
        int draws;
        // Plain function pointers, so the lambdas can't capture; the list, both textures and the
        // colour are passed in instead.
        void (*add)(KelvoDrawList *, KelvoTexture *, KelvoTexture *, const float *);
    } cases[] = {
        {"one texture, one sampler", 1,
         [](KelvoDrawList *l, KelvoTexture *a, KelvoTexture *, const float *) {
             for (int i = 0; i < 3; i++) {
                 KelvoDrawListSprite s = Sprite(a, (float)i, 0, 1, 1);
                 KelvoDrawList_AddSprite(l, &s);
             }
         }},
        {"one texture, two samplers", 2,
         [](KelvoDrawList *l, KelvoTexture *a, KelvoTexture *, const float *) {
             KelvoDrawListSprite s = Sprite(a, 0, 0, 1, 1);
             KelvoDrawList_AddSprite(l, &s);
             s.sampler = 1;
             KelvoDrawList_AddSprite(l, &s);
         }},
        {"A, fill, A", 3,
         [](KelvoDrawList *l, KelvoTexture *a, KelvoTexture *, const float *c) {
             KelvoDrawListSprite s = Sprite(a, 0, 0, 1, 1);
             KelvoDrawList_AddSprite(l, &s);
             // The fill separates two otherwise identical sprites. Joining them would move one
             // across the fill and change the painting order, so the list keeps three draws.
             KelvoDrawList_AddFill(l, 2, 2, 2, 2, c, 1, nullptr);
             KelvoDrawList_AddSprite(l, &s);
         }},
        {"two textures", 2,
         [](KelvoDrawList *l, KelvoTexture *a, KelvoTexture *b, const float *) {
             KelvoDrawListSprite s = Sprite(a, 0, 0, 1, 1);
             KelvoDrawList_AddSprite(l, &s);
             s.texture = b;
             KelvoDrawList_AddSprite(l, &s);
         }},
        {"a scissor differs", 2,
         [](KelvoDrawList *l, KelvoTexture *a, KelvoTexture *, const float *) {
             KelvoDrawListSprite s = Sprite(a, 0, 0, 1, 1);
             KelvoDrawList_AddSprite(l, &s);
             // Only the scissor changes, from width 0 (none) to 4 x 4. It is state of the whole
             // draw, so the sprites can't share one.
             s.scissor[2] = s.scissor[3] = 4;
             KelvoDrawList_AddSprite(l, &s);
         }},
        {"quads are never batched", 2,
         [](KelvoDrawList *l, KelvoTexture *, KelvoTexture *, const float *c) {
             KelvoDrawList_AddLine(l, 0, 0, 5, 5, 1, c, 1, nullptr);
             KelvoDrawList_AddLine(l, 0, 0, 5, 5, 1, c, 1, nullptr);
         }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // The list is reused for each row; Begin empties it, so the draw count belongs to this row
        // alone.
        KelvoDrawList_Begin(list, target, 16, 16, 0, nullptr);
        k.add(list, a, b, c);
        EXPECT_EQ(Render(), "");
        EXPECT_EQ(KelvoDrawList_LastDrawCount(), k.draws);
    }
}

// A screen drawn every frame allocates nothing once the first frame has sized the list: its
// record and instance arrays and its GPU buffers stay the same, and a busier frame only grows the
// buffer it needs, by doubling.
TEST_F(DrawList, AfterTheFirstFrameTheSameScreenAllocatesNothing)
{
    KelvoTexture *target = Target(64, 64);
    KelvoTexture *a = Solid(2, 2, 255, 255, 255);
    list = KelvoDrawList_Create(512);
    ASSERT_NE(list, nullptr);
    // Sprites are laid out 60 to a row. Each call is a complete frame from Begin to submit,
    // because the GPU buffers are sized while rendering and not while adding.
    auto frame = [&](int sprites, int rrects) {
        KelvoDrawList_Begin(list, target, 64, 64, 0, nullptr);
        for (int i = 0; i < sprites; i++) {
            KelvoDrawListSprite s = Sprite(a, (float)(i % 60), (float)(i / 60), 2, 2);
            KelvoDrawList_AddSprite(list, &s);
        }
        for (int i = 0; i < rrects; i++) {
            KelvoDrawListRRect r = {};
            r.rect[0] = (float)i, r.rect[1] = 4, r.rect[2] = 8, r.rect[3] = 6;
            r.shape[3] = 1;
            for (float &p : r.params[0]) p = 1;
            KelvoDrawList_AddRRect(list, &r);
        }
        EXPECT_EQ(Render(), "");
    };
    // Compares addresses as well as capacities: a reallocation to the same size would leave the
    // capacity alone but would normally move the pointer.
    struct Held {
        const void *records, *sprites, *rrects, *sprite_buffer, *rrect_buffer;
        uint32_t sprite_capacity, rrect_capacity;
        bool operator==(const Held &) const = default;
    };
    auto held = [&] {
        return Held{list->records,      list->sprite_instances,       list->rrect_instances,      list->sprite_buffer,
                    list->rrect_buffer, list->sprite_buffer_capacity, list->rrect_buffer_capacity};
    };
    frame(100, 10);
    const Held warm = held();
    ASSERT_NE(warm.sprite_buffer, nullptr);
    ASSERT_NE(warm.rrect_buffer, nullptr);
    for (int n = 0; n < 10; n++) {
        SCOPED_TRACE(n);
        // Mixes 40 or 100 sprites with 2 or 10 rounded rectangles, at most what the first frame
        // held. Shrinking and growing back within that size must leave everything in place.
        frame(n % 2 ? 100 : 40, n % 3 ? 10 : 2);
        EXPECT_TRUE(held() == warm) << "a frame after the first allocated";
    }
    // 400 sprites need 32,000 bytes: the 8,192 of 100 sprites doubled twice.
    frame(400, 10);
    // The list was created for 512 records, so 400 sprites and 10 rectangles still fit its arrays.
    // Only the sprite buffer has to grow, from 8,192 to 32,768 bytes, which is the factor of 4
    // checked below.
    const Held busy = held();
    EXPECT_EQ(busy.records, warm.records);
    EXPECT_EQ(busy.sprites, warm.sprites);
    EXPECT_EQ(busy.rrect_buffer, warm.rrect_buffer);
    EXPECT_EQ(busy.sprite_capacity, warm.sprite_capacity * 4);
    frame(100, 10);
    EXPECT_TRUE(held() == busy) << "the grown buffer is kept for the quieter frame";
}

TEST_F(DrawList, AWidthZeroScissorDrawsOverTheWholeTarget)
{
    KelvoTexture *target = Target(16, 16);
    list = KelvoDrawList_Create(8);
    KelvoDrawList_Begin(list, target, 16, 16, 0, nullptr);
    const float c[4] = {1, 1, 1, 1};
    // Position and height are set on purpose: a width of 0 alone switches the scissor off, so
    // pixel (0, 15), outside any box starting at (4, 4), is still painted.
    const int32_t none[4] = {4, 4, 0, 8};
    KelvoDrawList_AddFill(list, 0, 0, 16, 16, c, 1, none);
    EXPECT_EQ(Render(), "");
    EXPECT_EQ(Pixel(target, 0, 15), (std::vector<int>{255, 255, 255, 255}));
    // A real scissor keeps the fill inside it.
    KelvoDrawList_Begin(list, target, 16, 16, 0, nullptr);
    const int32_t box[4] = {4, 4, 4, 4};
    KelvoDrawList_AddFill(list, 0, 0, 16, 16, c, 1, box);
    EXPECT_EQ(Render(), "");
    EXPECT_EQ(Pixel(target, 5, 5), (std::vector<int>{255, 255, 255, 255}));
    // The box spans 4 to 8 on both axes, so (9, 9) keeps the clear colour, which is all zeros for
    // a null argument.
    EXPECT_EQ(Pixel(target, 9, 9), (std::vector<int>{0, 0, 0, 0}));
    // A scissor reaching outside the target is cut to it; one wholly outside draws nothing.
    KelvoDrawList_Begin(list, target, 16, 16, 0, nullptr);
    // Spans x from -8 to 4 and y from 12 to 112, cut to 0..4 and 12..16. The right edge must stay
    // at 4: moving the origin to 0 while keeping the width of 12 would wrongly paint (8, 15).
    const int32_t past[4] = {-8, 12, 12, 100};
    // Starts at x = 20 on a target 16 wide, so nothing is left after cutting. The record is
    // skipped, which is why one draw is counted for two fills.
    const int32_t outside[4] = {20, 0, 4, 4};
    KelvoDrawList_AddFill(list, 0, 0, 16, 16, c, 1, past);
    KelvoDrawList_AddFill(list, 0, 0, 16, 16, c, 1, outside);
    EXPECT_EQ(Render(), "");
    EXPECT_EQ(Pixel(target, 0, 15), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(Pixel(target, 5, 5), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(Pixel(target, 8, 15), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(KelvoDrawList_LastDrawCount(), 1);
}

TEST_F(DrawList, AnEmptyListWithoutLoadClearsToItsClearColour)
{
    // A format without sRGB encoding, so the clear values map straight to bytes. With no records,
    // the colour can only come from the pass itself, which must therefore run for an empty list
    // too.
    KelvoTexture *target = Target(8, 8, KELVO_TEXTURE_FORMAT_RGBA8);
    list = KelvoDrawList_Create(4);
    const float clear[4] = {1.0f, 0.0f, 1.0f, 1.0f};
    KelvoDrawList_Begin(list, target, 8, 8, 0, clear);
    EXPECT_EQ(Render(), "");
    EXPECT_EQ(Pixel(target, 3, 3), (std::vector<int>{255, 0, 255, 255}));
}

TEST_F(DrawList, RenderIntoPassNeedsAPrepareAfterTheLastAdd)
{
    KelvoTexture *target = Target(8, 8);
    list = KelvoDrawList_Create(4);
    // One Begin serves the three rows, and the list keeps its records between them. The first row
    // adds a second fill, still within the capacity of 4.
    KelvoDrawList_Begin(list, target, 8, 8, 1, nullptr);
    const float c[4] = {1, 1, 1, 1};
    KelvoDrawList_AddFill(list, 0, 0, 4, 4, c, 1, nullptr);
    struct Case {
        int prepare_then_add;
        int size_mismatch;
        const char *failure;
    } cases[] = {
        {1, 0, "2D draw list was not prepared before rendering"},
        {0, 1, "2D draw-list pass preparation failed"},
        {0, 0, ""},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.failure);
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        ASSERT_TRUE(KelvoDrawList_Prepare(list, cb));
        if (k.prepare_then_add) KelvoDrawList_AddFill(list, 4, 4, 4, 4, c, 1, nullptr);
        // Changes the list's size behind its back, so that it no longer agrees with the target,
        // which is 8 wide.
        if (k.size_mismatch) list->width = 9;
        KelvoRenderPassDesc desc = {};
        desc.color_target = target;
        desc.command_buffer = cb;
        KelvoRenderPass *pass = Kelvo_BeginRenderPass(&desc);
        ASSERT_NE(pass, nullptr);
        KelvoDrawList_RenderIntoPass(list, cb, pass, target);
        // The pass is ended before its command buffer is read and cancelled. RenderIntoPass
        // reports through the command buffer's failure text, so each row needs a fresh one.
        Kelvo_EndRenderPass(pass);
        EXPECT_EQ(std::string(cb->failed ? cb->failure : ""), k.failure);
        // Restored for the next row, which would otherwise fail for the wrong reason.
        list->width = 8;
        Kelvo_CancelCommandBuffer(cb);
    }
}

TEST_F(DrawList, The25thPipelineKeyOfAKindFailsTheEncode)
{
    KelvoTexture *target = Target(8, 8);
    KelvoTexture *a = Solid(1, 1, 255, 255, 255);
    list = KelvoDrawList_Create(64);
    KelvoDrawList_Begin(list, target, 8, 8, 0, nullptr);
    // Every blend value is a key of its own.
    for (int blend = 0; blend < 25; blend++) {
        KelvoDrawListSprite s = Sprite(a, 0, 0, 1, 1);
        s.blend = blend + 10;
        KelvoDrawList_AddSprite(list, &s);
    }
    LogCapture log;
    // Pipelines are made while encoding, so adding the sprites succeeds and the failure appears
    // only here. The 24 already made stay in the cache.
    EXPECT_EQ(Render(), "2D draw-list encoding failed");
    EXPECT_EQ(log.Count("blit pipeline cache full"), 1);
    EXPECT_EQ(KelvoDrawList_PipelineCount(0), 24);
}

TEST_F(DrawList, TheLastListTakesTheSharedStateAndANewListMakesItAgain)
{
    KelvoTexture *target = Target(8, 8);
    const float c[4] = {1, 0, 0, 1};
    // Pipelines belong to the lists together and go away with the last one. The second round
    // starts at 0 again and must still draw, which proves that the shared state can be rebuilt
    // after its release.
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        list = KelvoDrawList_Create(4);
        KelvoDrawList *second = KelvoDrawList_Create(4);
        EXPECT_EQ(KelvoDrawList_PipelineCount(0), 0);
        KelvoDrawList_Begin(list, target, 8, 8, 0, nullptr);
        KelvoDrawList_AddFill(list, 0, 0, 8, 8, c, 1, nullptr);
        EXPECT_EQ(Render(), "");
        EXPECT_EQ(KelvoDrawList_PipelineCount(0), 1);
        EXPECT_EQ(Pixel(target, 1, 1)[0], 255);
        // Destroying the list that drew nothing leaves the pipeline alone, since the release
        // depends on how many lists remain.
        KelvoDrawList_Destroy(second);
        EXPECT_EQ(KelvoDrawList_PipelineCount(0), 1) << "another list still lives";
        KelvoDrawList_Destroy(list);
        // Keeps TearDown from destroying the same list a second time.
        list = nullptr;
        EXPECT_EQ(KelvoDrawList_PipelineCount(0), 0);
    }
}

}  // namespace
