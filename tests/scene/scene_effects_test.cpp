// Mesh overlays, billboards and motion blur on lavapipe, read back pixel by pixel; the variant
// clamp of mesh instances.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <memory>
#include <vector>

#include "scene/scene_internal.h"
#include "scene/scene_mesh.h"
#include "scene/scene_post.h"
#include "scene_fixture.h"
#include "support/test_support.h"

namespace {

using scene_test::FakeMesh;
using scene_test::Pixel;
using scene_test::SceneRender;
using velmora_test::LogCapture;

// Renders small scenes and checks them in two ways: by pixels read back from the render targets,
// and by the counts, draw ranges and pass labels the scene keeps about its frame. The builders
// make a quad, an overlay, a mesh table and a billboard large enough to cover the middle of the
// picture, so one pixel often decides a case. A frame is always begun, then filled, then rendered,
// and beginning the next one drops what was added. The blur tests render two frames and hand the
// first one's view-projection to the second. The variant tests at the end draw nothing.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Two triangles over x0..x1 and the whole height at depth z, seen by the fixture's camera.
std::vector<KelvoSceneMeshOverlayVertex> Quad(float x0, float x1, float mesh_index, float z = 1.0f)
{
    const float y0 = -2.0f, y1 = 2.0f;
    const float a = -0.5f, b = 0.5f;  // the whole patch
    // Six vertices without an index buffer: the triangles share the diagonal from (x0, y0) to (x1,
    // y1) and wind the same way, so culling treats them alike. All six carry the same mesh_index,
    // which picks the component of the mesh table that moves or hides the quad.
    return {{{x0, y0, z}, {a, a}, mesh_index}, {{x1, y0, z}, {b, a}, mesh_index}, {{x1, y1, z}, {b, b}, mesh_index},
            {{x0, y0, z}, {a, a}, mesh_index}, {{x1, y1, z}, {b, b}, mesh_index}, {{x0, y1, z}, {a, b}, mesh_index}};
}

// The overlay only points at the vertices and the table, so the caller keeps both alive. Passing a
// temporary vector would leave it pointing at freed memory.
KelvoSceneMeshOverlay Overlay(const std::vector<KelvoSceneMeshOverlayVertex> &vertices, const float tint[4],
                              const QorRemasterMeshTable *table = nullptr)
{
    KelvoSceneMeshOverlay overlay = {};
    overlay.vertices = vertices.data();
    overlay.vertex_count = (uint32_t)vertices.size();
    // On a white texture the drawn colour is the tint alone, which lets the tests compare exact
    // bytes.
    overlay.texture = KelvoSceneInternal_WhiteTexture();
    memcpy(overlay.model, kIdentity, sizeof kIdentity);
    // With null the overlay ends up on table index 0, as the first overlay of the next test shows.
    overlay.mesh_table = table;
    const float whole_texture[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    memcpy(overlay.fragment_params[0], whole_texture, sizeof whole_texture);
    memcpy(overlay.fragment_params[2], tint, 4 * sizeof(float));
    return overlay;
}

std::unique_ptr<QorRemasterMeshTable> IdentityTable()
{
    // The parentheses zero the whole table, so the loop has to set only the diagonal and the
    // visibility. A component left at visible 0 would not show.
    std::unique_ptr<QorRemasterMeshTable> table(new QorRemasterMeshTable());
    for (int i = 0; i < KELVO_SCENE_MESH_COMPONENTS; ++i) {
        // Each transform is three rows of four, so the diagonal lies at 0, 5 and 10 and the shift
        // along x at 3.
        table->transform[i][0] = table->transform[i][5] = table->transform[i][10] = 1.0f;
        table->visible[i] = 1.0f;
    }
    return table;
}

const float kRed[4] = {1, 0, 0, 1}, kGreen[4] = {0, 1, 0, 1}, kBlue[4] = {0, 0, 1, 1};

TEST_F(SceneRender, OverlaysFollowTheirMeshTable)
{
    Create(32, 32);
    KelvoScene_SetClearColor(scene, 0, 0, 0, 1);
    KelvoSceneCamera camera = Camera();
    ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
    // Component 2 of the table is moved far to the side, component 3 is hidden: only the red
    // overlay on the identity table shows.
    std::unique_ptr<QorRemasterMeshTable> table = IdentityTable();
    table->transform[2][3] = -1000.0f;
    table->visible[3] = 0.0f;
    // Same area for all three; only the component number differs: 0, 2 and 3.
    std::vector<KelvoSceneMeshOverlayVertex> plain = Quad(-2, 2, 0), moved = Quad(-2, 2, 2), hidden = Quad(-2, 2, 3);
    KelvoSceneMeshOverlay overlays[3] = {Overlay(plain, kRed), Overlay(moved, kGreen, table.get()),
                                         Overlay(hidden, kBlue, table.get())};
    for (const KelvoSceneMeshOverlay &overlay : overlays) KelvoScene_AddMeshOverlay(scene, &overlay, nullptr, nullptr);
    ASSERT_EQ(RenderFrame(), 1);
    // Moved and hidden overlays still count as drawn. The table's values keep them out of the
    // picture; the overlays are not dropped from the list.
    EXPECT_EQ(scene->overlays.drawn, 3u);
    EXPECT_EQ(scene->overlays.overlays[0].table_index, 0u);
    EXPECT_EQ(scene->overlays.overlays[1].table_index, 1u) << "one table, registered once";
    EXPECT_EQ(scene->overlays.overlays[2].table_index, 1u);
    // Index 0 for the overlay without a table, plus the one that the other two share by pointer.
    EXPECT_EQ(scene->table_count, 2u);
    // Near the left edge, in the middle and near the right edge, so the red quad has to span the
    // 32 pixels.
    for (int x : {2, 16, 29}) EXPECT_EQ(Pixel(KelvoScene_ColorRt(scene), x, 16), (std::vector<int>{255, 0, 0, 255}));
    // The next frame starts empty: only the clear colour.
    ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
    ASSERT_EQ(RenderFrame(), 1);
    EXPECT_EQ(Pixel(KelvoScene_ColorRt(scene), 16, 16), (std::vector<int>{0, 0, 0, 255}));
}

TEST_F(SceneRender, OverlayCapsAndClampedModes)
{
    Create(16, 16);
    KelvoSceneCamera camera = Camera();
    std::vector<KelvoSceneMeshOverlayVertex> small = Quad(-1, 1, 0);
    // Together 300,000 vertices, above the pool's 262,144, though each fits alone. All copies are
    // the same point, which is enough since this frame is never rendered.
    std::vector<KelvoSceneMeshOverlayVertex> big(100000, small[0]), bigger(200000, small[0]);
    LogCapture log;
    ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
    KelvoSceneMeshOverlay first = Overlay(big, kRed), second = Overlay(bigger, kRed);
    KelvoScene_AddMeshOverlay(scene, &first, nullptr, nullptr);
    KelvoScene_AddMeshOverlay(scene, &second, nullptr, nullptr);
    // The overlay that does not fit is dropped whole: the pool stays at 100,000 rather than being
    // filled up with part of the second.
    EXPECT_EQ(scene->overlays.count, 1u) << "262,144 vertices would be exceeded";
    EXPECT_EQ(scene->overlays.pool_count, 100000u);
    EXPECT_EQ(log.Count("mesh-overlay cap hit; dropping"), 1);

    // Beginning a frame empties the list and also allows the cap warning again, which the second
    // count of the log relies on.
    ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
    // Values out of range fall back to 0, not to the nearest valid one: blend 7 is stored as 0 and
    // cull 5 as 0, while blend 2 and cull 2 are kept.
    struct Case {
        uint8_t blend, cull, stored_blend, stored_cull;
    } modes[] = {{7, 1, 0, 1}, {2, 5, 2, 0}, {1, 2, 1, 2}};
    for (const Case &c : modes) {
        KelvoSceneMeshOverlay overlay = Overlay(small, kRed);
        overlay.blend = c.blend;
        overlay.cull = c.cull;
        KelvoScene_AddMeshOverlay(scene, &overlay, nullptr, nullptr);
    }
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(scene->overlays.overlays[i].blend, modes[i].stored_blend) << i;
        EXPECT_EQ(scene->overlays.overlays[i].cull, modes[i].stored_cull) << i;
    }
    KelvoSceneMeshOverlay no_texture = Overlay(small, kRed), no_vertices = Overlay(small, kRed);
    no_texture.texture = nullptr;
    no_vertices.vertex_count = 0;
    KelvoScene_AddMeshOverlay(scene, &no_texture, nullptr, nullptr);
    KelvoScene_AddMeshOverlay(scene, &no_vertices, nullptr, nullptr);
    // The three mode overlays and these 63 make 66 requests for 64 places. The last two are
    // dropped, but they add just one warning.
    for (int i = 3; i < 66; ++i) {
        KelvoSceneMeshOverlay overlay = Overlay(small, kRed);
        KelvoScene_AddMeshOverlay(scene, &overlay, nullptr, nullptr);
    }
    EXPECT_EQ(scene->overlays.count, 64u);
    EXPECT_EQ(log.Count("mesh-overlay cap hit; dropping"), 2) << "one warning for this frame";
    ASSERT_EQ(RenderFrame(), 1);
    EXPECT_EQ(scene->overlays.drawn, 64u) << "each overlay is its own draw, blend 7 as blend 0";
}

// The corners run round the quad from (-2, -2), and all four get the same colour. Blend, lens
// point and previous corners stay zero, and tests set them afterwards. Corners and colours are
// copied into the struct, but the texture is only pointed at.
KelvoSceneBillboard Billboard(KelvoTexture *texture, int32_t stage, const float color[4], float z = 1.0f)
{
    KelvoSceneBillboard b = {};
    b.texture = texture;
    b.stage = stage;
    const float corners[4][3] = {{-2, -2, z}, {2, -2, z}, {2, 2, z}, {-2, 2, z}};
    memcpy(b.corners, corners, sizeof corners);
    for (int c = 0; c < 4; ++c) memcpy(b.colors[c], color, 4 * sizeof(float));
    return b;
}

TEST_F(SceneRender, BillboardsDrawByStage)
{
    Create(32, 32);
    KelvoScene_SetClearColor(scene, 0, 0, 0, 1);
    KelvoSceneCamera camera = Camera();
    KelvoTexture *white = KelvoSceneInternal_WhiteTexture();
    // `overlay_draws` counts the draws of stage 1 alone, so the sky and lens rows expect 0 even
    // where something shows. In the row with an overlay over the sky the overlay is added first
    // and still ends up on top: the stage decides the order, not the order of adding. The additive
    // row needs two draws although both billboards share a texture, because their blends differ.
    struct Case {
        const char *name;
        std::vector<KelvoSceneBillboard> billboards;
        std::vector<int> pixel;
        bool lens_pass;
        uint32_t overlay_draws;
    } cases[] = {
        {"overlay stage", {Billboard(white, 1, kBlue)}, {0, 0, 255, 255}, false, 1},
        {"sky stage", {Billboard(white, 0, kGreen)}, {0, 255, 0, 255}, false, 0},
        {"an overlay over the sky",
         {Billboard(white, 1, kBlue), Billboard(white, 0, kGreen)},
         {0, 0, 255, 255},
         false,
         1},
        {"additive", {Billboard(white, 1, kBlue), Billboard(white, 1, kRed)}, {255, 0, 255, 255}, false, 2},
        {"blend 3 is never drawn", {Billboard(white, 1, kBlue), Billboard(white, 1, kRed)}, {0, 0, 255, 255}, false, 1},
        {"a lens in view", {Billboard(white, 2, kRed)}, {255, 0, 0, 255}, true, 0},
        {"a lens behind the camera", {Billboard(white, 2, kRed)}, {0, 0, 0, 255}, true, 0},
        {"a frame after billboards has none", {}, {0, 0, 0, 255}, false, 0},
    };
    // These edits go by position in the table, so a case inserted above them means changing the
    // indices too. Blend 1 adds the colours: blue plus red gives 255, 0, 255.
    cases[3].billboards[1].blend = 1;
    cases[4].billboards[1].blend = 3;
    cases[5].billboards[0].lens_point[2] = 5.0f;
    // The camera looks along +z, so a negative z lies behind it. The lens pass is still recorded
    // in that case; only the billboard is left out of the picture.
    cases[6].billboards[0].lens_point[2] = -5.0f;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
        for (const KelvoSceneBillboard &b : c.billboards) KelvoScene_AddBillboard(scene, &b);
        ASSERT_EQ(RenderFrame(), 1);
        EXPECT_EQ(Pixel(KelvoScene_SceneRt(scene), 16, 16), c.pixel);
        bool lens_pass = false;
        // Looks the pass up by its label among those of the frame just rendered.
        for (uint32_t i = 0; i < scene->pass_count; ++i)
            lens_pass = lens_pass || strcmp(scene->pass_labels[i], "Scene lens billboards") == 0;
        EXPECT_EQ(lens_pass, c.lens_pass);
        EXPECT_EQ(scene->billboards.stage_draws[1].draw_count, c.overlay_draws);
    }
}

TEST_F(SceneRender, BillboardRunsMergeByTextureAndTheCapWarnsOncePerFrame)
{
    Create(16, 16);
    KelvoSceneCamera camera = Camera();
    KelvoTexture *a = KelvoSceneInternal_WhiteTexture();
    // One texel that is never filled: the test compares draw ranges and no pixels, so all that
    // matters is that this is a different texture from `a`.
    KelvoTextureDesc desc = {1, 1, 1, KELVO_TEXTURE_FORMAT_RGBA8, KELVO_TEXTURE_USAGE_SAMPLED, 0, "test.b"};
    KelvoTexture *b = Kelvo_CreateTexture(&desc);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
    // Neighbours with the same texture share a draw, so this order gives three runs. The last `a`
    // does not join the first three, since that would move it ahead of `b`.
    for (KelvoTexture *texture : {a, a, a, b, a}) {
        KelvoSceneBillboard bb = Billboard(texture, 1, kRed);
        KelvoScene_AddBillboard(scene, &bb);
    }
    ASSERT_EQ(RenderFrame(), 1);
    const KelvoSceneRecordedDraws &draws = scene->billboards.stage_draws[1];
    ASSERT_EQ(draws.draw_count, 3u);
    // Each billboard takes 12 vertices: three make 36, then 12 and 12, and each run starts where
    // the one before ends, at 0, 36 and 48.
    const uint32_t first[3] = {0, 36, 48}, count[3] = {36, 12, 12};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(draws.first[i], first[i]) << i;
        EXPECT_EQ(draws.count[i], count[i]) << i;
    }
    EXPECT_EQ(scene->billboards.stage_draws[0].draw_count, 0u);

    LogCapture log;
    // Two frames, each two billboards over the cap. The log adds one line per frame, not one per
    // dropped billboard, so the count is 1 and then 2.
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
        for (int i = 0; i < 2306; ++i) {
            KelvoSceneBillboard bb = Billboard(a, 1, kRed);
            KelvoScene_AddBillboard(scene, &bb);
        }
        EXPECT_EQ(scene->billboards.count, 2304u);
        EXPECT_EQ(log.Count("billboard cap (2304) hit; dropping"), frame + 1);
    }
    // Renders the second frame with all 2,304 places taken, which shows that a full list still
    // draws.
    ASSERT_EQ(RenderFrame(), 1);
    Kelvo_DestroyTexture(b);
}

// A camera turned about y by `angle` radians.
KelvoSceneCamera Turned(KelvoSceneCamera camera, float angle)
{
    // A quaternion with w first, hence the half angle: 0.15 radians gives cos(0.075) and
    // sin(0.075). Only w and y are written, so the camera passed in must not already be turned
    // about x or z.
    camera.orientation[0] = cosf(angle * 0.5f);
    camera.orientation[2] = sinf(angle * 0.5f);
    return camera;
}

// Shares the two-frame turn among the blur tests. The target and pass labels a test reads
// afterwards are those of the second frame.
class SceneMotionBlur : public SceneRender {
   protected:
    // Two frames of a red and blue split, the camera turning between them; the second frame's
    // output row through the middle.
    std::vector<uint8_t> TurnAndRender(const KelvoScenePostSettings &post, KelvoScenePassHook hook1 = nullptr)
    {
        KelvoScene_SetPost(scene, &post);
        // Set on every call, so a call without a hook also removes the one an earlier call
        // installed.
        KelvoScene_SetPassHook(scene, 1, hook1, nullptr);
        // The quads meet at x = 0 and reach well past the view, so the turn moves the edge between
        // the colours without uncovering the background at the sides.
        std::vector<KelvoSceneMeshOverlayVertex> left = Quad(-4, 0, 0), right = Quad(0, 4, 0);
        KelvoSceneCamera camera = Camera();
        float prev_view_proj[16] = {};
        for (int frame = 0; frame < 2; ++frame) {
            KelvoSceneCamera now = Turned(camera, frame * 0.15f);
            // EXPECT and not ASSERT throughout this function, because gtest's ASSERT can only be
            // used where the function returns void.
            EXPECT_EQ(KelvoScene_Begin(scene, &now), 1);
            // The first frame has no predecessor and so gets no motion context. The matrix is
            // handed over after the frame is begun.
            if (frame) KelvoScene_SetMotionContext(scene, prev_view_proj, 1);
            KelvoSceneMeshOverlay l = Overlay(left, kRed), r = Overlay(right, kBlue);
            KelvoScene_AddMeshOverlay(scene, &l, nullptr, nullptr);
            KelvoScene_AddMeshOverlay(scene, &r, nullptr, nullptr);
            // Copied out because the scene's own matrix is a different one once the next frame
            // begins with the turned camera.
            memcpy(prev_view_proj, KelvoScene_ViewProj(scene), sizeof prev_view_proj);
            std::string failure;
            EXPECT_EQ(RenderFrame(&failure), 1) << failure;
        }
        std::vector<uint8_t> bytes = render_test::ReadBytes(KelvoScene_SceneRt(scene));
        int32_t w = KelvoScene_SceneRt(scene)->width;
        // Row 16 of four-byte pixels: at a width of 64 these are bytes 4096 up to 4352. The tests
        // use a height of 32, which makes this the middle row.
        return std::vector<uint8_t>(bytes.begin() + (size_t)(16 * w * 4), bytes.begin() + (size_t)(17 * w * 4));
    }
    // Counts pixels with both red and blue above 25, about a tenth of full strength. A sharp edge
    // gives none, as each pixel is then one colour or the other.
    static int MixedPixels(const std::vector<uint8_t> &row)
    {
        int mixed = 0;
        for (size_t i = 0; i < row.size(); i += 4) mixed += row[i] > 25 && row[i + 2] > 25;
        return mixed;
    }
    // Searches only the latest frame's passes, since the list starts again with each frame.
    bool HasPass(const char *label) const
    {
        for (uint32_t i = 0; i < scene->pass_count; ++i)
            if (strcmp(scene->pass_labels[i], label) == 0) return true;
        return false;
    }
    // All other post settings stay zero, so the blur is the one effect these tests switch on.
    static KelvoScenePostSettings Blur(int32_t mode, float amount)
    {
        KelvoScenePostSettings post = {};
        post.motion_blur.mode = mode;
        post.motion_blur.amount = amount;
        post.motion_blur.camera_motion = 1;
        return post;
    }
};

// Draws nothing: that a hook is set is enough to bring in the extra pass.
void NoHook(KelvoCommandBuffer *, KelvoRenderPass *, int32_t, int32_t, void *) {}

TEST_F(SceneMotionBlur, ATurningCameraBlursTheEdge)
{
    Create(64, 32, 0, 1);
    KelvoScene_SetClearColor(scene, 0, 0, 0, 1);
    // The third row separates the two settings: with a mode but no amount the velocity prepass
    // still runs, yet nothing is resolved. Only mode 0 drops the prepass as well.
    struct Case {
        const char *name;
        int32_t mode;
        float amount;
        bool blurred;
    } cases[] = {
        {"reconstruction", 1, 1.0f, true},
        {"tiled", 2, 1.0f, true},
        {"no amount", 1, 0.0f, false},
        {"off", 0, 1.0f, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> row = TurnAndRender(Blur(c.mode, c.amount));
        EXPECT_EQ(MixedPixels(row) > 0, c.blurred);
        // The scene hands out the blur target only when the blur ran; otherwise callers get
        // another target.
        EXPECT_EQ(KelvoScene_SceneRt(scene) == scene->post_state.motion_blur_rt, c.blurred);
        EXPECT_EQ(HasPass("Scene prepass (depth + normal + velocity)"), c.mode != 0);
        // Far from the edge the colours stay pure.
        EXPECT_EQ(row[0], 255);
        // The last pixel starts four bytes before the end, so this is its blue byte.
        EXPECT_EQ(row[row.size() - 2], 255);
    }
}

TEST_F(SceneMotionBlur, HookOneDrawsSharpAfterTheBlur)
{
    Create(64, 32, 0, 1);
    TurnAndRender(Blur(1, 1.0f), NoHook);
    EXPECT_TRUE(HasPass("Scene sharp overlays after motion blur"));
    TurnAndRender(Blur(1, 1.0f));
    // The default argument has taken the hook away again, so the pass has to disappear with it.
    EXPECT_FALSE(HasPass("Scene sharp overlays after motion blur")) << "no extra pass without hook 1";
    EXPECT_EQ(scene->pass_count, 2u);
}

TEST_F(SceneMotionBlur, TheDebugViewShowsTheVelocity)
{
    Create(64, 32, 0, 1);
    KelvoScenePostSettings post = Blur(1, 1.0f);
    post.motion_blur.debug_view = 1;
    std::vector<uint8_t> row = TurnAndRender(post);
    EXPECT_EQ(KelvoScene_SceneRt(scene), KelvoScene_ColorRt(scene)) << "no resolve under the debug view";
    // Pixel 32 is the middle of the row; its red byte is at 128 and its blue byte at 130. The
    // scene is pure red and pure blue, so red without any blue at this place comes from the
    // velocity once the turn has put the blue quad here.
    EXPECT_GT(row[32 * 4], 100) << "horizontal motion shows red";
    EXPECT_EQ(row[32 * 4 + 2], 0);
}

TEST_F(SceneMotionBlur, SetPostCopiesAndAChangedDirectFlagReleases)
{
    Create(64, 32, 0, 1);
    TurnAndRender(Blur(1, 1.0f));
    ASSERT_EQ(scene->post_state.mb_ready, 1);
    KelvoScenePostSettings post = Blur(1, 0.5f);
    // Changes a value of another effect besides the blur amount. Neither may cost the blur its
    // resources.
    post.ssao.radius_view = 2.0f;
    // Cleared by hand, so that the later check shows which call set it.
    scene->history_reset = 0;
    KelvoScene_SetPost(scene, &post);
    // Compares the whole struct, so a field left out of the copy would be noticed.
    EXPECT_EQ(memcmp(&scene->post, &post, sizeof post), 0);
    EXPECT_EQ(scene->post_state.mb_ready, 1) << "the same configuration keeps its resources";
    EXPECT_EQ(scene->history_reset, 0);
    // Unlike an amount, this flag changes the configuration: the blur target is released at once
    // and the history is marked for a reset, before any new frame begins.
    post.motion_blur.direct_temporal_motion = 1;
    KelvoScene_SetPost(scene, &post);
    EXPECT_EQ(scene->post_state.mb_ready, 0);
    EXPECT_EQ(scene->post_state.motion_blur_rt, nullptr);
    EXPECT_EQ(scene->history_reset, 1);
    KelvoScene_SetPost(scene, nullptr);
    // Null settings mean all zeros, which turns the effects off, rather than keeping the previous
    // ones.
    KelvoScenePostSettings cleared = {};
    EXPECT_EQ(memcmp(&scene->post, &cleared, sizeof cleared), 0);
}

TEST_F(SceneMotionBlur, HookFourRunsInPrepassFramesWithoutTemporal)
{
    Create(64, 32, 0, 1);
    // The hook is a plain function pointer, so the lambda may capture nothing and has to count in
    // a static. It is reset below because a static keeps its value when the test is run again in
    // the same process.
    static int runs;
    runs = 0;
    KelvoScene_SetPassHook(
        scene, 4, [](KelvoCommandBuffer *, KelvoRenderPass *, int32_t, int32_t, void *) { runs++; }, nullptr);
    TurnAndRender(Blur(0, 0.0f));
    EXPECT_EQ(runs, 0) << "the main path has no prepass";
    // The amount is zero, so no blur is resolved; the mode alone brings the prepass in. The
    // counter still stood at 0, so 2 is one run for each frame.
    TurnAndRender(Blur(1, 0.0f));
    EXPECT_EQ(runs, 2) << "both frames had a prepass";
}

TEST_F(SceneRender, BillboardVelocityNeedsPreviousCorners)
{
    Create(32, 32, 0, 1);
    KelvoScenePostSettings post = {};
    post.motion_blur.mode = 1;
    post.motion_blur.camera_motion = 1;
    KelvoScene_SetPost(scene, &post);
    KelvoSceneCamera camera = Camera();
    // The same corners the billboard has now. Having previous corners is what counts, not whether
    // they differ from the present ones.
    const float prev[4][3] = {{-2, -2, 1}, {2, -2, 1}, {2, 2, 1}, {-2, 2, 1}};
    // A billboard without previous corners, then (in the second frame) one with them behind it:
    // only that one writes motion vectors.
    for (int with_previous = 0; with_previous < 2; ++with_previous) {
        ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
        // Passes the current matrix as the previous one, so the camera itself adds no motion.
        KelvoScene_SetMotionContext(scene, KelvoScene_ViewProj(scene), 1);
        KelvoSceneBillboard still = Billboard(KelvoSceneInternal_WhiteTexture(), 1, kRed), moving = still;
        // Only the copy points at the previous corners, and that array outlives both frames.
        moving.prev_corners = prev;
        KelvoScene_AddBillboard(scene, &still);
        if (with_previous) KelvoScene_AddBillboard(scene, &moving);
        ASSERT_EQ(RenderFrame(), 1);
        const KelvoSceneRecordedDraws &velocity = scene->billboards.velocity_draws;
        ASSERT_EQ(velocity.draw_count, (uint32_t)with_previous);
        if (with_previous) {
            // The moving billboard was added second, so its 12 vertices follow the 12 of the still
            // one. The velocity draw reuses that place in the shared vertices.
            EXPECT_EQ(velocity.first[0], 12u);
            EXPECT_EQ(velocity.count[0], 12u);
        }
        // In colour the two still merge into one draw, as they share texture and blend.
        EXPECT_EQ(scene->billboards.stage_draws[1].draw_count, 1u);
    }
}

TEST(SceneMesh, TheVariantIsClampedToTheMeshsSlots)
{
    // The result lies between 0 and slots - 1: with 2 slots variant 5 becomes 1 and -3 becomes 0.
    // A mesh with no slots has no last slot to clamp to and gives 0.
    struct Case {
        uint32_t slots;
        int32_t variant, used;
    } cases[] = {{2, 5, 1}, {2, 1, 1}, {2, -3, 0}, {0, 4, 0}, {1, 0, 0}, {8, 7, 7}};
    for (const Case &c : cases) {
        KelvoSceneMesh mesh = {};
        mesh.variant_slots = c.slots;
        EXPECT_EQ(KelvoSceneMesh_ClampVariant(&mesh, c.variant), c.used) << c.slots << " " << c.variant;
    }
}

TEST_F(SceneRender, InstancesKeepTheClampedVariant)
{
    Create(16, 16);
    KelvoSceneCamera camera = Camera();
    ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
    // An otherwise empty mesh is enough, because the instance is only stored and the frame is
    // never rendered.
    KelvoSceneMesh mesh = {};
    mesh.variant_slots = 2;
    KelvoSceneMeshInstance instance = {};
    instance.mesh = &mesh;
    instance.variant = 5;
    // Both lists must clamp in the same way, or a mesh could cast the shadow of another variant
    // than the one drawn: 5 becomes 1 in each.
    KelvoScene_AddMeshInstance(scene, &instance);
    KelvoScene_AddShadowCaster(scene, &instance);
    EXPECT_EQ(scene->instances[0].variant, 1);
    EXPECT_EQ(scene->casters[0].variant, 1);
}

}  // namespace
