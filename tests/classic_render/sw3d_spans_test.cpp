// The software face spans: the occlusion walk, 16-pixel pieces with perspective at their ends,
// 8.8 texel coordinates, shade and dither, the level choice and the two entry points.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "classic_render/render_clip.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_model.h"
#include "classic_render/renderer.h"
#include "classic_render/sw3d.h"
#include "flight/flight_display.h"
#include "flight/flight_view.h"

namespace {

// A W x H 16-bit software viewport at the surface's origin, already locked, and one textured
// face whose spans the tests lay row by row. The shade table entry of level l and texel t is
// (l << 8 | t) + 1, so every drawn pixel is nonzero and tells its level and texel.
struct SpanFrame : ::testing::Test {
    static constexpr int W = 64, H = 8;
    std::vector<uint16_t> pixels = std::vector<uint16_t>(W * H, 0);
    std::vector<uint16_t> table = std::vector<uint16_t>(4096, 0);
    std::vector<uint8_t> texels;
    OptTextureHeader desc = {};
    ModelNodeWalkState context = {};
    VisibleFace face = {};
    SceneSpan spans[32] = {};
    SceneSpan *rows[H] = {};
    int used = 0;
    // The scene's own face list, put back after each test: the buffers exist first, so what is
    // put back is the list every later scene starts from.
    VisibleFace *saved_faces;
    int32_t saved_face_max;
    float saved_lod_scale = g_mipLodScale;
    SpanFrame()
    {
        sw3d_InitSceneBuffers();
        saved_faces = g_visFaceList;
        saved_face_max = g_sceneFaceMax;
    }
    void SetUp() override
    {
        Renderer_ResetSettings();
        std::fill(pixels.begin(), pixels.end(), 0);
        for (int i = 0; i < 4096; ++i) table[i] = (uint16_t)(i + 1);
        g_surfacePixels = (uint8_t *)pixels.data();
        g_surfacePitch = W * 2;
        g_flight16bppBytesPerPixel = 2;
        g_flightVpX = g_flightVpY = 0;
        g_flightVpWidth = W, g_flightVpHeight = H;
        g_surfaceLockCount = 1;
        g_mipLodScale = 1.0f;
        g_sw3dMipmapEnabled = 1;
        texture(256, 8, 0);
        memset(&face, 0, sizeof face);
        memset(rows, 0, sizeof rows);
        used = 0;
        face.context = &context;
        face.first_row = 0, face.end_row = H;
        face.row_spans = rows;
        face.planes[6] = 0.0f, face.planes[8] = 1.0f;  // q = 1: affine
        g_visFaceList = &face;
        g_sceneFaceMax = 1;
        g_visFaceDrawStartIndex = 0, g_visFaceCount = 1;
        memset(g_scanlineSpanHeads, 0, sizeof g_scanlineSpanHeads);
    }
    void TearDown() override
    {
        g_surfacePixels = nullptr;
        g_surfaceLockCount = 0;
        g_visFaceList = saved_faces;
        g_sceneFaceMax = saved_face_max;
        g_mipLodScale = saved_lod_scale;
        g_visFaceCount = g_visFaceDrawStartIndex = 0;
    }
    // A w x h texture whose texel i of each level is i & 0xFF, with `levels` smaller levels after it.
    void texture(int w, int h, int levels)
    {
        int total = 0;
        for (int l = 0, lw = w, lh = h; l <= levels; ++l, lw >>= 1, lh >>= 1) total += lw * lh;
        texels.assign(total, 0);
        for (int i = 0; i < total; ++i) texels[i] = (uint8_t)i;
        desc = {};
        desc.width = w, desc.height = h, desc.pixel_count = w * h, desc.byte_count = total;
        context.texture_desc = &desc;
        context.shade_tables = texels.data();
        context.palette = table.data();
    }
    // The face's own span of the row, then the spans in front of it in increasing x.
    SceneSpan *own(int row, int x0, int x1, float shade = 0.0f, float step = 0.0f)
    {
        SceneSpan *s = &spans[used++];
        *s = {nullptr, x0, x1, shade, step, &face};
        rows[row] = s;
        return s;
    }
    void in_front(int row, int x0, int x1)
    {
        SceneSpan *s = &spans[used++];
        *s = {nullptr, x0, x1, 0.0f, 0.0f, &g_sw3dCockpitMaskSentinelFace};
        SceneSpan **at = &rows[row]->next;
        while (*at) at = &(*at)->next;
        *at = s;
    }
    uint16_t at(int x, int row) const { return pixels[row * W + x]; }
    uint16_t at_pixel(int x, int row) const { return at(x, row); }
    int texel(int x, int row) const { return (at(x, row) - 1) & 0xFF; }
    int level(int x, int row) const { return (at(x, row) - 1) >> 8; }
    std::vector<std::pair<int, int>> runs(int row) const
    {
        std::vector<std::pair<int, int>> out;
        for (int x = 0; x < W; ++x) {
            if (!at(x, row)) continue;
            if (out.empty() || out.back().second != x) out.push_back({x, x});
            out.back().second = x + 1;
        }
        return out;
    }
};

TEST_F(SpanFrame, RowSpansAreCutAroundTheSpansInFront)
{
    using Runs = std::vector<std::pair<int, int>>;
    struct Case {
        const char *what;
        int x0, x1;
        Runs front, drawn;
    } cases[] = {
        {"two spans in front", 0, 50, {{10, 20}, {30, 40}}, {{0, 10}, {20, 30}, {40, 50}}},
        {"wholly inside a span in front", 12, 18, {{10, 20}}, {}},
        {"nothing in front", 5, 9, {}, {{5, 9}}},
        {"a front span ending before the walk reaches it",
         0,
         40,
         {{5, 15}, {8, 12}, {20, 25}},
         {{0, 5}, {15, 20}, {25, 40}}},
        {"front spans past the own span's end", 0, 20, {{30, 40}}, {{0, 20}}},
        {"clipped to the viewport", -6, 80, {{10, 12}}, {{0, 10}, {12, 64}}},
    };
    int row = 0;
    for (const Case &c : cases) {
        SetUp();
        own(row, c.x0, c.x1);
        for (const auto &f : c.front) in_front(row, f.first, f.second);
        RenderScene_DrawVisibleFaces();
        EXPECT_EQ(runs(row), c.drawn) << c.what;
    }
}

TEST_F(SpanFrame, PiecesEndAtSixteenPixelBoundariesWithPerspectiveAtTheirEnds)
{
    // u = x / (4 + x): strongly curved, so a pixel inside a piece misses the exact value that
    // every piece start gets.
    face.planes[0] = 0.25f;
    face.planes[6] = 0.25f, face.planes[8] = 1.0f;
    own(0, 5, 40);
    RenderScene_DrawVisibleFaces();
    auto exact = [](int x) { return (int)floor(0.25 * x / (1.0 + x / 4.0) * 256.0); };
    EXPECT_EQ(runs(0), (std::vector<std::pair<int, int>>{{5, 40}}));
    for (int x : {5, 16, 32}) EXPECT_EQ(texel(x, 0), exact(x)) << "a piece starts at " << x;
    for (int x : {8, 10}) EXPECT_GT(abs(texel(x, 0) - exact(x)), 6) << "affine inside the piece at " << x;
}

TEST_F(SpanFrame, ConstantHalfShadeDithersBetweenTwoLevelsByRowParity)
{
    own(0, 0, 8, 8.5f / 15.0f);
    own(1, 0, 8, 8.5f / 15.0f);
    RenderScene_DrawVisibleFaces();
    std::string even, odd;
    for (int x = 0; x < 8; ++x) even += (char)('0' + level(x, 0)), odd += (char)('0' + level(x, 1));
    EXPECT_EQ(even, "89898989") << "even rows start the dither at 0";
    EXPECT_EQ(odd, "98989898") << "odd rows start it at 128";
}

TEST_F(SpanFrame, ShadeRampStepsAcrossThePiece)
{
    // From level 0 at x 0 to just under level 15 at x 16: each piece end is exact, the step
    // rounded; with no dither carry below a level, levels rise through the span.
    own(2, 0, 16, 0.0f, 1.0f / 16.0f);
    RenderScene_DrawVisibleFaces();
    EXPECT_EQ(level(0, 2), 0);
    EXPECT_EQ(level(8, 2), 7);
    EXPECT_EQ(level(15, 2), 14);
}

TEST(Sw3dSpans, ShadeAndCoordinatesInFixedPoint)
{
    EXPECT_EQ(sw3d_ShadeQ8(0.0f), 0);
    EXPECT_EQ(sw3d_ShadeQ8(0.5f), 1920) << "7.5 levels";
    EXPECT_EQ(sw3d_ShadeQ8(8.5f / 15.0f), 0x880);
    EXPECT_EQ(sw3d_ShadeQ8(1.0f), 0xEFF) << "clamped below level 15";
    EXPECT_EQ(sw3d_ShadeQ8(-0.25f), 0) << "clamped at 0";
    for (int s = 3; s <= 8; ++s) {
        const float side = (float)(1 << s);
        EXPECT_EQ(sw3d_FloatBitsDelta(0.25f, g_sw3dTexCoordBiasByShift[s]), (int)(side * 64)) << "side " << side;
        EXPECT_EQ(sw3d_FloatBitsDelta(1.4f / (side * 256.0f), g_sw3dTexCoordBiasByShift[s]), 1) << "rounds down";
        EXPECT_EQ(sw3d_FloatBitsDelta(-1.6f / (side * 256.0f), g_sw3dTexCoordBiasByShift[s]), -2) << "rounds up";
    }
    EXPECT_EQ(sw3d_FloatBitsDelta(3.3f, 12582912.0f), 3) << "the shade step's whole-number bias";
    const int shifts[][2] = {{8, 3}, {16, 4}, {32, 5}, {64, 6}, {128, 7}, {256, 8}};
    for (const auto &s : shifts) EXPECT_EQ(g_sw3dTextureShiftBySizeDiv16[s[0] / 16], s[1]) << "side " << s[0];
    EXPECT_EQ(g_sw3dSpanLengthReciprocal[0], 1.0f);
    EXPECT_EQ(g_sw3dSpanLengthReciprocal[16], 1.0f / 16.0f);
    EXPECT_EQ(g_sw3dSpanLengthReciprocal[69], 1.0f / 69.0f);
}

TEST(Sw3dSpans, TextureLevelByFaceSize)
{
    struct Case {
        const char *what;
        int w, h, pixel_count, face_size, mipmaps;
        int level, offset, lw, lh;
    } cases[] = {
        {"64 x 64 at 300: level 1", 64, 64, 4096, 300, 1, 1, 4096, 32, 32},
        {"at 256 the base level", 64, 64, 4096, 256, 1, 0, 0, 64, 64},
        {"256 x 256 at 5,000: three levels down", 256, 256, 65536, 5000, 1, 3, 86016, 32, 32},
        {"a side of 8 stops the walk", 16, 8, 128, 100000, 1, 0, 0, 16, 8},
        {"16 x 64 stops at 8 x 32", 16, 64, 1024, 100000, 1, 1, 1024, 8, 32},
        {"mip-mapping off", 64, 64, 4096, 300, 0, 0, 0, 64, 64},
        {"a texel count that is not w x h", 64, 64, 4000, 300, 1, 0, 0, 64, 64},
    };
    g_mipLodScale = 1.0f;
    for (const Case &c : cases) {
        OptTextureHeader d = {};
        d.width = c.w, d.height = c.h, d.pixel_count = c.pixel_count;
        g_sw3dMipmapEnabled = c.mipmaps;
        int32_t offset, w, h;
        EXPECT_EQ(sw3d_ChooseTextureLevel(&d, c.face_size, &offset, &w, &h), c.level) << c.what;
        EXPECT_EQ(offset, c.offset) << c.what;
        EXPECT_EQ(w, c.lw) << c.what;
        EXPECT_EQ(h, c.lh) << c.what;
    }
    g_sw3dMipmapEnabled = 1;
}

TEST_F(SpanFrame, FarFaceDrawsFromItsSmallerLevel)
{
    texture(64, 64, 1);
    for (size_t i = 4096; i < texels.size(); ++i) texels[i] = 0x77;
    face.lod_size = 300;
    own(0, 0, 4);
    RenderScene_DrawVisibleFaces();
    EXPECT_EQ(texel(0, 0), 0x77) << "level 1 starts at texel 4,096";
    // A texture that lacks the level draws from its base level rather than read past its texels.
    SetUp();
    texture(64, 64, 0);
    face.lod_size = 300;
    own(0, 0, 4);
    RenderScene_DrawVisibleFaces();
    EXPECT_EQ(runs(0), (std::vector<std::pair<int, int>>{{0, 4}}));
    EXPECT_EQ(texel(0, 0), 0);
}

TEST_F(SpanFrame, RowsWithoutSpansAndTheViewportOffset)
{
    std::vector<uint16_t> big(W * 16, 0);
    g_surfacePixels = (uint8_t *)big.data();
    g_flightVpX = 3, g_flightVpY = 2;
    g_flightVpWidth = 40, g_flightVpHeight = 6;
    own(1, 0, 5);
    own(4, 38, 50);  // cut at the viewport's right edge
    rows[6] = nullptr;
    RenderScene_DrawVisibleFaces();
    std::vector<int> drawn;
    for (int i = 0; i < W * 16; ++i)
        if (big[i]) drawn.push_back(i);
    std::vector<int> expected;
    for (int x = 0; x < 5; ++x) expected.push_back((2 + 1) * W + 3 + x);
    for (int x = 38; x < 40; ++x) expected.push_back((2 + 4) * W + 3 + x);
    EXPECT_EQ(drawn, expected);
}

TEST_F(SpanFrame, PreviewBufferIsDrawnWithoutTouchingTheFlightSurface)
{
    std::vector<uint16_t> preview(32 * 4, 0);
    g_flightVpWidth = 32, g_flightVpHeight = 4;
    own(2, 30, 40);
    sw3d_DrawVisibleFacesToSurface((uint8_t *)preview.data(), 32 * 2, 4);
    EXPECT_EQ(g_surfacePixels, (uint8_t *)pixels.data()) << "the flight surface is the target again";
    for (const uint16_t p : pixels) ASSERT_EQ(p, 0);
    int drawn = 0;
    for (int i = 0; i < 32 * 4; ++i) drawn += preview[i] != 0;
    EXPECT_EQ(drawn, 2) << "columns 30 and 31 of row 2";
    EXPECT_NE(preview[2 * 32 + 30], 0);
    EXPECT_NE(preview[2 * 32 + 31], 0);
}

// Two faces scanned from their projected corners: a far one at q 1 over columns 0-40 and a
// nearer one at q 2 over columns 20-60, both drawn in that order, with a cockpit-mask span.
TEST_F(SpanFrame, ScannedFacesHideWhatLiesBehindThem)
{
    sw3d_InitSceneBuffers();
    RenderScene_Initialize(1);  // software: empty pools and row lists
    auto corner = [](float x, float y, float shade) {
        ClipVertex v = {};
        v.x = x, v.y = y, v.red = shade;
        return v;
    };
    VisibleFace faces[2] = {};
    for (VisibleFace &f : faces) f.context = &context;
    faces[0].planes[8] = 1.0f, faces[0].min_q = faces[0].max_q = 1.0f;
    faces[1].planes[8] = 2.0f, faces[1].min_q = faces[1].max_q = 2.0f;
    const ClipVertex far_quad[4] = {corner(0, 0, 0), corner(40, 0, 0), corner(40, 8, 0), corner(0, 8, 0)};
    const ClipVertex near_quad[4] = {corner(20, 0, 0.5f), corner(60, 0, 0.5f), corner(60, 8, 0.5f),
                                     corner(20, 8, 0.5f)};
    const ClipVertex *fc[4] = {&far_quad[0], &far_quad[1], &far_quad[2], &far_quad[3]};
    const ClipVertex *nc[4] = {&near_quad[0], &near_quad[1], &near_quad[2], &near_quad[3]};
    EXPECT_EQ(sw3d_ScanFaceSpans(&faces[0], fc, 4), H);
    EXPECT_EQ(sw3d_ScanFaceSpans(&faces[1], nc, 4), H);
    EXPECT_EQ(faces[0].row_spans[3]->first_x, 0);
    EXPECT_EQ(faces[0].row_spans[3]->end_x, 40);
    // The mask in front of everything on row 5, columns 50-55.
    static SceneSpan mask = {nullptr, 50, 55, 0.0f, 0.0f, &g_sw3dCockpitMaskSentinelFace};
    SceneSpan **at = &g_scanlineSpanHeads[5];
    while (*at && (*at)->first_x <= 50) at = &(*at)->next;
    mask.next = *at, *at = &mask;
    g_visFaceList = faces, g_sceneFaceMax = 2;
    g_visFaceDrawStartIndex = 0, g_visFaceCount = 2;
    RenderScene_DrawVisibleFaces();
    auto who = [&](int x, int row) { return !at_pixel(x, row) ? '.' : level(x, row) == 0 ? 'F' : 'N'; };
    std::string row3, row5;
    for (int x = 0; x < W; ++x) row3 += who(x, 3), row5 += who(x, 5);
    EXPECT_EQ(row3, std::string(20, 'F') + std::string(40, 'N') + std::string(4, '.'))
        << "the far face only where the near one is not";
    EXPECT_EQ(row5, std::string(20, 'F') + std::string(30, 'N') + std::string(5, '.') + std::string(5, 'N') +
                        std::string(4, '.'));
    // Drawn the other way round, the near face still wins.
    std::fill(pixels.begin(), pixels.end(), 0);
    std::swap(faces[0], faces[1]);
    for (SceneSpan *s = g_scanlineSpanHeads[3]; s; s = s->next)
        if (s->owner == &faces[1] || s->owner == &faces[0]) s->owner = s->owner == &faces[0] ? &faces[1] : &faces[0];
    for (VisibleFace &f : faces)
        for (int r = f.first_row; r < f.end_row; ++r) f.row_spans[r - f.first_row]->owner = &f;
    RenderScene_DrawVisibleFaces();
    row3.clear();
    for (int x = 0; x < W; ++x) row3 += who(x, 3);
    EXPECT_EQ(row3, std::string(20, 'F') + std::string(40, 'N') + std::string(4, '.'));
    memset(g_scanlineSpanHeads, 0, sizeof g_scanlineSpanHeads);
}

TEST_F(SpanFrame, ScanCoversRowCentresInsideTheViewport)
{
    sw3d_InitSceneBuffers();
    RenderScene_Initialize(1);
    auto corner = [](float x, float y) {
        ClipVertex v = {};
        v.x = x, v.y = y;
        return v;
    };
    // A triangle from (10, 0.5) down to a base on y 6.5 from x 4 to 16, and one cut by the edges.
    const ClipVertex tri[3] = {corner(10, 0.5f), corner(16, 6.5f), corner(4, 6.5f)};
    const ClipVertex *tc[3] = {&tri[0], &tri[1], &tri[2]};
    VisibleFace f = {};
    EXPECT_EQ(sw3d_ScanFaceSpans(&f, tc, 3), 5) << "row 0 has none";
    EXPECT_EQ(f.first_row, 0);
    EXPECT_EQ(f.end_row, 6);
    EXPECT_EQ(f.row_spans[0], nullptr) << "row 0's centre meets only the apex";
    EXPECT_EQ(f.row_spans[3]->first_x, 7);
    EXPECT_EQ(f.row_spans[3]->end_x, 13);
    EXPECT_EQ(f.row_spans[5]->first_x, 5);
    EXPECT_EQ(f.row_spans[5]->end_x, 15);
    const ClipVertex big[4] = {corner(-30, -30), corner(100, -30), corner(100, 100), corner(-30, 100)};
    const ClipVertex *bc[4] = {&big[0], &big[1], &big[2], &big[3]};
    VisibleFace g = {};
    EXPECT_EQ(sw3d_ScanFaceSpans(&g, bc, 4), H);
    EXPECT_EQ(g.first_row, 0);
    EXPECT_EQ(g.end_row, H);
    EXPECT_EQ(g.row_spans[H - 1]->first_x, 0);
    EXPECT_EQ(g.row_spans[H - 1]->end_x, W);
    memset(g_scanlineSpanHeads, 0, sizeof g_scanlineSpanHeads);
}

}  // namespace
