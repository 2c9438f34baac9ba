// Bloom and the tone-mapped present chain: the bloom levels, the bright pass's viewport, the
// process-wide settings and their log lines, the present uniform, and on lavapipe the tone curves,
// the bloom's threshold, and a generated textured craft lit, bloomed and tone-mapped.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scene/scene_bloom.h"
#include "scene/scene_mesh.h"
#include "scene/scene_present.h"
#include "scene_fixture.h"
#include "scene_mesh_fixture.h"
#include "support/test_support.h"

namespace {

using namespace scene_mesh_test;
using velmora_test::LogCapture;

// Every test starts from the first settings.
class ScenePresent : public scene_test::SceneRender {
   protected:
    // The settings are process-wide, so values left by an earlier test would carry into this one.
    // The base SetUp runs first because the sampler below is a GPU object. A failed ASSERT here
    // skips the test body, but TearDown still runs.
    void SetUp() override
    {
        scene_test::SceneRender::SetUp();
        KelvoScenePresent_ResetSettings();
        KelvoSceneBloom_SetIntensity(0.5f);
        KelvoSamplerDesc desc = {};
        desc.min_filter = desc.mag_filter = 1;
        desc.max_lod = 1000.0f;
        sampler = Kelvo_CreateSampler(&desc);
        ASSERT_NE(sampler, nullptr);
    }
    // Destroys what the test registered or kept in the members. A member the test never used is
    // still null and is passed on as null. The settings are put back once more so that tests of
    // other fixtures in the same process also start from the defaults, and the base class is torn
    // down last.
    void TearDown() override
    {
        for (KelvoTexture *t : textures) Kelvo_DestroyTexture(t);
        for (KelvoTexture *t : targets) Kelvo_DestroyRenderTarget(t);
        KelvoSceneBloom_Destroy(bloom);
        KelvoScenePresentChain_Destroy(chain);
        KelvoScene_MeshDestroy(mesh);
        Kelvo_DestroySampler(sampler);
        KelvoScenePresent_ResetSettings();
        KelvoSceneBloom_SetIntensity(0.5f);
        scene_test::SceneRender::TearDown();
    }
    // A linear float texture of w x h grey values.
    KelvoTexture *Source(int w, int h, const std::vector<float> &grey)
    {
        // `grey` must hold w x h values, because the upload size below is taken from the vector
        // and not from the desc. A 64 x 64 source becomes 4096 texels of 16 bytes, 65536 in all.
        KelvoTextureDesc desc = {w,
                                 h,
                                 1,
                                 KELVO_TEXTURE_FORMAT_RGBA32F,
                                 KELVO_TEXTURE_USAGE_SAMPLED | KELVO_TEXTURE_USAGE_UPLOAD,
                                 0,
                                 "test.hdr_source"};
        KelvoTexture *texture = Kelvo_CreateTexture(&desc);
        // EXPECT and not ASSERT: the fatal macros return without a value, so they do not compile
        // in a function that returns one.
        EXPECT_NE(texture, nullptr);
        std::vector<float> rgba;
        // The grey value goes into all three colour channels and alpha is 1, so tests can judge a
        // pixel by its red byte alone.
        for (float v : grey) rgba.insert(rgba.end(), {v, v, v, 1.0f});
        KelvoTextureUpload upload = {};
        upload.texture = texture;
        upload.width = w;
        upload.height = h;
        upload.packed_data = rgba.data();
        upload.packed_size = (uint32_t)(rgba.size() * sizeof(float));
        EXPECT_EQ(Kelvo_UploadTextureData(&upload), 1);
        // The fixture owns the texture from here and destroys it in TearDown, so callers only
        // borrow the pointer.
        textures.push_back(texture);
        return texture;
    }
    // Presents `source` (with `bloom_texture` at `intensity`) into a new RGBA8 target through `with`
    // (the fixture's own chain when null); its bytes.
    std::vector<uint8_t> Present(KelvoTexture *source, int w, int h, KelvoTexture *bloom_texture = nullptr,
                                 float intensity = 0.0f, KelvoCommandBuffer *cb = nullptr,
                                 KelvoScenePresentChain *with = nullptr, const float *tint = nullptr, float mode = 1.0f)
    {
        // The chain is made on the first call that needs it and reused by the later calls of the
        // same test. A caller that passes its own chain keeps ownership of it and leaves the
        // fixture's one alone.
        if (!with && !chain) chain = KelvoScenePresentChain_Create(KELVO_TEXTURE_FORMAT_RGBA8);
        if (!with) with = chain;
        EXPECT_NE(with, nullptr);
        KelvoTexture *target = render_test::MakeTarget(w, h, KELVO_TEXTURE_FORMAT_RGBA8);
        // Targets stay alive until TearDown, one per call, so a test can present many times
        // without the draws sharing a target.
        targets.push_back(target);
        // A caller's command buffer may already hold bloom or scene passes; the present is
        // recorded behind them and sees their result. This function submits the buffer, so the
        // caller must not submit or reuse it afterwards.
        if (!cb) cb = Kelvo_AcquireCommandBuffer();
        KelvoRenderPassDesc desc = {};
        desc.color_target = target;
        desc.color_clear = 1;
        desc.command_buffer = cb;
        desc.viewport = {0, 0, w, h};
        KelvoRenderPass *pass = Kelvo_BeginRenderPass(&desc);
        EXPECT_NE(pass, nullptr);
        KelvoScenePresentChain_Draw(with, pass, source, sampler, bloom_texture, intensity, w, h, 1.0f, tint, mode);
        Kelvo_EndRenderPass(pass);
        EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
        // The read comes after the submit, since before that the draw is only recorded.
        return render_test::ReadBytes(target);
    }
    // Null until SetUp or a test fills them. Whatever a test stores here is destroyed in TearDown,
    // also when an ASSERT ends the test early.
    KelvoSampler *sampler = nullptr;
    KelvoScenePresentChain *chain = nullptr;
    KelvoSceneBloom *bloom = nullptr;
    KelvoSceneMesh *mesh = nullptr;
    std::vector<KelvoTexture *> textures, targets;
};

TEST_F(ScenePresent, BloomLevelsAndTheBrightPassViewport)
{
    // Each level is half the one before, rounded down and never below 1: 1080 gives 540, 270, 135
    // and then 67, while a height of 1 stays 1 at each level.
    struct Size {
        int32_t w, h;
        int32_t levels[4][2];
    } sizes[] = {{1920, 1080, {{960, 540}, {480, 270}, {240, 135}, {120, 67}}},
                 {4, 4, {{2, 2}, {1, 1}, {1, 1}, {1, 1}}},
                 {3, 1, {{1, 1}, {1, 1}, {1, 1}, {1, 1}}}};
    for (const Size &s : sizes) {
        KelvoSceneBloom *chain_of = KelvoSceneBloom_Create(s.w, s.h);
        ASSERT_NE(chain_of, nullptr) << s.w;
        for (int n = 0; n < 4; ++n) {
            EXPECT_EQ(chain_of->level_width[n], s.levels[n][0]) << s.w << " level " << n;
            EXPECT_EQ(chain_of->level_height[n], s.levels[n][1]) << s.w << " level " << n;
            EXPECT_EQ(chain_of->levels[n]->width, s.levels[n][0]);
        }
        // The bloom's result is its largest level, not a separate target.
        EXPECT_EQ(KelvoSceneBloom_ColorRt(chain_of), chain_of->levels[0]);
        KelvoSceneBloom_Destroy(chain_of);
    }
    // An empty size yields no bloom at all, and asking null for its target yields null.
    EXPECT_EQ(KelvoSceneBloom_Create(0, 10), nullptr);
    EXPECT_EQ(KelvoSceneBloom_ColorRt(nullptr), nullptr);
    // The valid source height is scaled to the level and rounded down: 540 x 540 / 1080 is 270,
    // and 2 x 3 / 4 is 1. A valid height of 1 would round to 0 and is raised to 1. Zero or a
    // negative height stands for the whole source, so -5 gives the full 540.
    const int32_t bright[][4] = {// level height, source height, valid height, viewport height
                                 {540, 1080, 0, 540}, {540, 1080, 1080, 540}, {540, 1080, 540, 270},
                                 {540, 1080, 1, 1},   {540, 1080, -5, 540},   {2, 4, 3, 1}};
    for (const auto &b : bright) EXPECT_EQ(KelvoSceneBloom_BrightHeight(b[0], b[1], b[2]), b[3]) << b[2];

    // Apply records the passes and keeps the viewport it used.
    bloom = KelvoSceneBloom_Create(64, 64);
    ASSERT_NE(bloom, nullptr);
    KelvoTexture *source = Source(64, 64, std::vector<float>(64 * 64, 0.0f));
    // Level 0 is 32 high for this source. A valid height of 32 out of 64 leaves 16 rows, while 0
    // and 64 both give the full 32.
    for (int valid : {0, 32, 64}) {
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        ASSERT_EQ(KelvoSceneBloom_Apply(bloom, cb, source, 64, 64, valid), 1);
        EXPECT_EQ(bloom->bright_viewport_height, valid == 32 ? 16 : 32) << valid;
        ASSERT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
    }
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    // A null source or an empty source size is refused with 0. This buffer is never submitted, so
    // it has to be cancelled.
    EXPECT_EQ(KelvoSceneBloom_Apply(bloom, cb, nullptr, 64, 64, 0), 0);
    EXPECT_EQ(KelvoSceneBloom_Apply(bloom, cb, source, 0, 64, 0), 0);
    Kelvo_CancelCommandBuffer(cb);
}

// Between levels exactly twice and half each other the chain resamples with fewer taps; what it
// adds up is the general passes' sum. A source exact on one axis only takes the general passes.
TEST_F(ScenePresent, TheFewerTapBloomPassesAddWhatTheGeneralOnesAdd)
{
    // The level holds floats. Presenting it through a tone curve turns it into bytes that can be
    // compared exactly, and fixing the operator keeps both chains on the same curve.
    KelvoScenePresent_SetTonemapOp(0);
    struct Case {
        int w, h;
    } cases[] = {{64, 32}, {64, 46}};  // 46: level heights 23, 11, 5, 2, none twice the next
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        std::vector<float> grey((size_t)c.w * c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                // A repeatable pattern: the unsigned products wrap the same way on each run.
                // Blocks 3 wide and 5 high alternate between black and values from 1.5 to 1.5 + 96
                // x 0.05 = 6.3, so neighbouring texels differ and a misplaced tap would change the
                // sum.
                const uint32_t hash = (uint32_t)(x * 73856093u) ^ (uint32_t)(y * 19349663u);
                grey[(size_t)y * c.w + x] = (x / 3 + y / 5) % 2 ? 1.5f + (float)(hash % 97) * 0.05f : 0.0f;
            }
        KelvoTexture *source = Source(c.w, c.h, grey);
        KelvoSceneBloom *fewer = KelvoSceneBloom_Create(c.w, c.h), *general = KelvoSceneBloom_Create(c.w, c.h);
        ASSERT_NE(fewer, nullptr);
        ASSERT_NE(general, nullptr);
        // Both pipelines have to exist on a new chain, or the two runs would take the same passes
        // and the comparison would show nothing.
        ASSERT_NE(fewer->up_halved, nullptr);
        ASSERT_NE(fewer->down_halved, nullptr);
        // Takes the fewer-tap pipelines away so that this chain is left with the general passes.
        // The pointers are cleared because the chain is still applied and later destroyed, and
        // must not meet pipelines that are already gone.
        Kelvo_DestroyGraphicsPipeline(general->up_halved);
        Kelvo_DestroyGraphicsPipeline(general->down_halved);
        general->up_halved = general->down_halved = nullptr;
        std::vector<uint8_t> presented[2];
        KelvoSceneBloom *chains[2] = {fewer, general};
        for (int k = 0; k < 2; ++k) {
            // One command buffer carries both the bloom and the present of its level; Present
            // submits it.
            KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
            ASSERT_EQ(KelvoSceneBloom_Apply(chains[k], cb, source, c.w, c.h, 0), 1);
            // The level itself, tone-mapped 1:1 into bytes.
            presented[k] = Present(KelvoSceneBloom_ColorRt(chains[k]), chains[k]->level_width[0],
                                   chains[k]->level_height[0], nullptr, 0.0f, cb);
        }
        ASSERT_EQ(presented[0].size(), presented[1].size());
        // Only colour bytes count as lit, since each fourth byte is alpha. More than a quarter of
        // all bytes must be lit, which is over a third of the colour bytes; two black pictures
        // would otherwise pass as equal.
        int differing = 0, lit = 0;
        for (size_t i = 0; i < presented[0].size(); ++i)
            differing += presented[0][i] != presented[1][i], lit += (i % 4 != 3 && presented[1][i] > 40);
        EXPECT_GT(lit, (int)presented[0].size() / 4) << "the glow covers the level";
        EXPECT_EQ(differing, 0);
        KelvoSceneBloom_Destroy(fewer);
        KelvoSceneBloom_Destroy(general);
    }
}

// A chain's result depends on its source alone, not on what its levels held from the frame before:
// a bright frame, then a dark one drawn over the whole height and over its upper half only (the
// rest of the level then black), each against a new chain's run of the same.
TEST_F(ScenePresent, TheBloomOfAFrameDoesNotKeepTheFrameBefore)
{
    KelvoScenePresent_SetTonemapOp(0);
    const int w = 64, h = 32;
    std::vector<float> dark((size_t)w * h, 0.0f);
    // Row 4 lies in the upper half of the 32 rows, so the 8 bright texels (x = 0, 9, up to 63) are
    // drawn with both valid heights.
    for (int x = 0; x < w; x += 9) dark[(size_t)4 * w + x] = 6.0f;  // a few bright texels near the top
    KelvoTexture *bright_source = Source(w, h, std::vector<float>((size_t)w * h, 8.0f));
    KelvoTexture *dark_source = Source(w, h, dark);
    for (int valid : {0, h / 2}) {
        SCOPED_TRACE("valid height " + std::to_string(valid));
        KelvoSceneBloom *used = KelvoSceneBloom_Create(w, h), *fresh = KelvoSceneBloom_Create(w, h);
        ASSERT_NE(used, nullptr);
        ASSERT_NE(fresh, nullptr);
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        // Only `used` sees the bright frame, and it is submitted on its own first, so its levels
        // really hold that glow when the dark frame is recorded.
        ASSERT_EQ(KelvoSceneBloom_Apply(used, cb, bright_source, w, h, 0), 1);
        ASSERT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
        std::vector<uint8_t> level[2];
        KelvoSceneBloom *chains[2] = {used, fresh};
        for (int k = 0; k < 2; ++k) {
            cb = Kelvo_AcquireCommandBuffer();
            // With a valid height of 16 the bright pass covers only part of level 0. The rows
            // below are where the frame before could survive if they were not cleared.
            ASSERT_EQ(KelvoSceneBloom_Apply(chains[k], cb, dark_source, w, h, valid), 1);
            level[k] = Present(KelvoSceneBloom_ColorRt(chains[k]), chains[k]->level_width[0],
                               chains[k]->level_height[0], nullptr, 0.0f, cb);
        }
        // Judged on the new chain's picture, so the equality below cannot be met by two black
        // levels.
        int lit = 0;
        for (size_t i = 0; i < level[1].size(); ++i) lit += i % 4 != 3 && level[1][i] > 20;
        EXPECT_GT(lit, 0) << "the dark frame's bright texels glow";
        EXPECT_EQ(level[0], level[1]);
        KelvoSceneBloom_Destroy(used);
        KelvoSceneBloom_Destroy(fresh);
    }
}

// The bright pass keeps what is above the threshold of the mean of the 2x2 source texels under
// each level texel: a bright texel counts the same wherever it lies in its 2x2 box, and as much as
// its box filled with a quarter of it. The smallest level (the mean of the whole bright-passed
// level, written by the last downsample only) shows it.
TEST_F(ScenePresent, TheBrightPassKeepsTheMeanOfEachTwoByTwoBox)
{
    KelvoScenePresent_SetTonemapOp(0);
    const int w = 16, h = 16;
    bloom = KelvoSceneBloom_Create(w, h);
    ASSERT_NE(bloom, nullptr);
    // 16 x 16 halves to 8, 4, 2 and 1. The test rests on the last level being a single texel,
    // because only then is it the mean of the whole of level 0.
    ASSERT_EQ(bloom->level_width[3], 1);
    // 16 of the 64 boxes hold 16 in one texel (its place in the box given per source), or 4 in all.
    auto boxes = [&](int place) {
        std::vector<float> grey((size_t)w * h, 0.0f);
        // Taking each fourth of the 64 boxes gives 16, at x = 0 or 8 in each of the 8 box rows.
        // Box 12 starts at (8, 2), and place 3 puts its bright texel at (9, 3).
        for (int b = 0; b < 64; b += 4) {
            const int bx = (b % 8) * 2, by = (b / 8) * 2;
            for (int k = 0; k < 4; ++k)
                if (place == 4 || place == k) grey[(size_t)(by + k / 2) * w + bx + k % 2] = place == 4 ? 4.0f : 16.0f;
        }
        return grey;
    };
    // Places 0 to 3 are the four corners of the box, and place 4 is the evenly filled one.
    std::vector<uint8_t> smallest[5];
    for (int place = 0; place < 5; ++place) {
        KelvoTexture *source = Source(w, h, boxes(place));
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        ASSERT_EQ(KelvoSceneBloom_Apply(bloom, cb, source, w, h, 0), 1);
        // Reads the smallest level itself and not the bloom's usual result, which also holds what
        // the upsampling passes add.
        smallest[place] = Present(bloom->levels[3], 1, 1, nullptr, 0.0f, cb);
    }
    // A box's mean of 4 keeps 3: the whole level's mean is 3 x 16 / 64.
    const std::vector<uint8_t> expected = Present(Source(1, 1, {0.75f}), 1, 1);
    // Keeps the equality below from being met by black results.
    EXPECT_GT(expected[0], 60);
    for (int place = 0; place < 5; ++place) EXPECT_EQ(smallest[place], expected) << "the bright texel at " << place;
}

TEST_F(ScenePresent, SettingsClampAndLogOnlyOnAChange)
{
    // The table gives each setter a value and what its getter must return. Values outside the
    // range move to the nearer limit, as 3.0 does to 2.6 for the exponent, and 2.4 inside the
    // range passes unchanged. NaN must not be stored: the exposure falls to its lower limit of 1.
    struct FloatCase {
        void (*set)(float);
        float (*get)(void);
        float given, stored;
    } floats[] = {
        {KelvoScenePresent_SetEotfExponent, KelvoScenePresent_EotfExponent, 3.0f, 2.6f},
        {KelvoScenePresent_SetEotfExponent, KelvoScenePresent_EotfExponent, 1.0f, 1.8f},
        {KelvoScenePresent_SetEotfExponent, KelvoScenePresent_EotfExponent, 2.4f, 2.4f},
        {KelvoScenePresent_SetAgxPunchyPower, KelvoScenePresent_AgxPunchyPower, 0.1f, 0.5f},
        {KelvoScenePresent_SetAgxPunchyPower, KelvoScenePresent_AgxPunchyPower, 9.0f, 2.0f},
        {KelvoScenePresent_SetAgxPunchySaturation, KelvoScenePresent_AgxPunchySaturation, -1.0f, 0.0f},
        {KelvoScenePresent_SetAgxPunchySaturation, KelvoScenePresent_AgxPunchySaturation, 2.5f, 2.0f},
        {KelvoScenePresent_SetAcesExposure, KelvoScenePresent_AcesExposure, 0.5f, 1.0f},
        {KelvoScenePresent_SetAcesExposure, KelvoScenePresent_AcesExposure, 5.0f, 3.0f},
        {KelvoScenePresent_SetAcesExposure, KelvoScenePresent_AcesExposure, NAN, 1.0f},
    };
    for (const FloatCase &c : floats) {
        c.set(c.given);
        EXPECT_FLOAT_EQ(c.get(), c.stored) << c.given;
    }
    // The cases above leave the settings at their limits, so they are reset before the defaults
    // are checked.
    KelvoScenePresent_ResetSettings();
    EXPECT_EQ(KelvoScenePresent_TonemapOp(), 1);
    EXPECT_EQ(KelvoScenePresent_AgxLook(), 1);
    EXPECT_EQ(KelvoScenePresent_BloomKernel(), 1);
    EXPECT_FLOAT_EQ(KelvoScenePresent_EotfExponent(), 2.2f);
    EXPECT_FLOAT_EQ(KelvoScenePresent_AcesExposure(), 1.6f);

    // Capturing starts only now, so lines logged by the float cases and the reset are not counted.
    LogCapture log;
    // Operator 2 and kernel -1 are out of range, and the two 1s repeat what is already set. None
    // of them may log a line.
    KelvoScenePresent_SetTonemapOp(2);
    KelvoScenePresent_SetTonemapOp(1);
    KelvoScenePresent_SetAgxLook(1);
    KelvoScenePresent_SetBloomKernel(-1);
    EXPECT_EQ(log.lines.size(), 0u) << "nothing changed";
    EXPECT_EQ(KelvoScenePresent_TonemapOp(), 1);
    KelvoScenePresent_SetTonemapOp(0);
    KelvoScenePresent_SetAgxLook(0);
    KelvoScenePresent_SetBloomKernel(0);
    // From operator 0 the first toggle goes to AgX and the second back to ACES. With the
    // SetTonemapOp(0) above, that makes two ACES lines and one AgX line.
    KelvoScenePresent_ToggleTonemapOp();
    KelvoScenePresent_ToggleTonemapOp();
    EXPECT_EQ(log.Count("tonemap operator: ACES Fitted"), 2);
    EXPECT_EQ(log.Count("tonemap operator: AGX (parametric)"), 1);
    EXPECT_EQ(log.Count("AgX look: base"), 1);
    EXPECT_EQ(log.Count("bloom kernel: 1 tap"), 1);

    // The record goes through the same limits as the single setters: exponent 3.0 becomes 2.6,
    // punchy power 0.1 becomes 0.5 and exposure 0.5 becomes 1.0.
    KelvoSceneTonemapSettings applied = {1, 1, 3.0f, 0.1f, 1.0f, 0.5f};
    KelvoScenePresent_ApplySettings(&applied);
    EXPECT_EQ(KelvoScenePresent_TonemapOp(), 1);
    EXPECT_EQ(KelvoScenePresent_AgxLook(), 1);
    EXPECT_FLOAT_EQ(KelvoScenePresent_EotfExponent(), 2.6f);
    EXPECT_FLOAT_EQ(KelvoScenePresent_AgxPunchyPower(), 0.5f);
    EXPECT_FLOAT_EQ(KelvoScenePresent_AcesExposure(), 1.0f);
    EXPECT_EQ(KelvoScenePresent_BloomKernel(), 0) << "not part of the record";
    // An operator out of range in the record leaves the current one in place.
    applied.op = 7;
    KelvoScenePresent_ApplySettings(&applied);
    EXPECT_EQ(KelvoScenePresent_TonemapOp(), 1);

    // A negative intensity is stored as 0, since it would otherwise take light away.
    KelvoSceneBloom_SetIntensity(-1.0f);
    EXPECT_EQ(KelvoSceneBloom_Intensity(), 0.0f);
    KelvoSceneBloom_SetIntensity(0.7f);
    EXPECT_FLOAT_EQ(KelvoSceneBloom_Intensity(), 0.7f);
}

TEST_F(ScenePresent, TheUniformFollowsTheArgumentsAndTheOutput)
{
    // Nothing is drawn in this test; the uniform is computed from its arguments and the settings,
    // and the texture only has to be something other than null.
    KelvoTexture *some = KelvoSceneInternal_WhiteTexture();
    struct Case {
        int32_t hdr;
        float platform, headroom;
    } headrooms[] = {{1, 0.8f, 1.0f}, {1, 2.5f, 2.5f}, {0, 3.0f, 1.0f}};
    // With HDR on, the headroom is the platform's value but at least 1, so 0.8 becomes 1 and 2.5
    // stays. With HDR off it is 1 even when the platform reports 3.
    for (const Case &c : headrooms) {
        KelvoScenePresentUniform u =
            KelvoScenePresent_Uniform(some, 0.4f, 100, 50, 1.0f, nullptr, 1.0f, 0.75f, c.hdr, c.platform);
        EXPECT_FLOAT_EQ(u.hdr_headroom, c.headroom) << c.platform;
        EXPECT_FLOAT_EQ(u.bloom_intensity, 0.4f);
        // The steps are two texels of the given size: 2 / 100 and 2 / 50. A null tint gives an
        // alpha of 1.
        EXPECT_FLOAT_EQ(u.texel_x2, 0.02f);
        EXPECT_FLOAT_EQ(u.texel_y2, 0.04f);
        EXPECT_FLOAT_EQ(u.output_rgb_scale, 0.75f);
        EXPECT_FLOAT_EQ(u.tint[3], 1.0f);
    }
    const float tint[4] = {0.5f, 0.25f, 1.0f, 0.5f};
    // A missing bloom texture forces the intensity to 0 whatever was asked for. A width of 0 and a
    // height of -3 give steps of 0 instead of a division by zero or a negative step.
    KelvoScenePresentUniform none = KelvoScenePresent_Uniform(nullptr, 0.9f, 0, -3, 1.0f, tint, 0.0f, 1.0f, 0, 1.0f);
    EXPECT_EQ(none.bloom_intensity, 0.0f) << "without a bloom texture";
    EXPECT_EQ(none.texel_x2, 0.0f);
    EXPECT_EQ(none.texel_y2, 0.0f);
    EXPECT_EQ(memcmp(none.tint, tint, sizeof tint), 0);
    // The remaining fields come from the process-wide settings, which SetUp put at their defaults.
    EXPECT_EQ(none.tonemap_op, 1.0f);
    EXPECT_FLOAT_EQ(none.eotf_exponent, 2.2f);
    EXPECT_FLOAT_EQ(none.agx_punchy_saturation, 1.3f);
}

// The fitted ACES curve, display-encoded with exponent 2.2, as 8-bit.
int AcesByte(float value, float exposure)
{
    const float in[3][3] = {
        {0.59719f, 0.35458f, 0.04823f}, {0.07600f, 0.90834f, 0.01566f}, {0.02840f, 0.13383f, 0.83777f}};
    const float out[3][3] = {
        {1.60475f, -0.53108f, -0.07367f}, {-0.10208f, 1.10813f, -0.00605f}, {-0.00327f, -0.07276f, 1.07602f}};
    float v[3], w[3];
    for (int r = 0; r < 3; ++r) {
        // For grey input each row of the matrix adds up to 1, so x is just the value times the
        // exposure. A value of 1 at exposure 1.6 gives x = 1.6, a fitted v of about 0.754 and,
        // after the encoding, byte 224.
        float x = (in[r][0] + in[r][1] + in[r][2]) * value * exposure;
        v[r] = (x * (x + 0.0245786f) - 0.000090537f) / (x * (0.983729f * x + 0.4329510f) + 0.238081f);
    }
    for (int r = 0; r < 3; ++r) w[r] = out[r][0] * v[0] + out[r][1] * v[1] + out[r][2] * v[2];
    // At value 0 the fit is slightly negative, and powf of a negative base with this exponent is
    // NaN, so the clamp has to come before the encoding. Only the red row is used because the
    // result is grey.
    float c = std::min(std::max(w[0], 0.0f), 1.0f);
    return (int)lroundf(powf(c, 1.0f / 2.2f) * 255.0f);
}

TEST_F(ScenePresent, TheToneCurvesAreMonotoneAndAcesFollowsItsFit)
{
    // The values must stay in ascending order, because the monotone checks compare each pixel with
    // the one before it.
    const std::vector<float> values = {0.0f, 0.02f, 0.1f, 0.3f, 0.6f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f};
    const int n = (int)values.size();
    // The source is n x 1 and is presented at n x 1, so pixel i shows values[i].
    KelvoTexture *source = Source(n, 1, values);
    KelvoScenePresent_SetTonemapOp(0);
    std::vector<uint8_t> aces = Present(source, n, 1);
    KelvoScenePresent_SetTonemapOp(1);
    std::vector<uint8_t> agx = Present(source, n, 1);
    // The operator is still AgX here; only its look changes, which gives the third picture.
    KelvoScenePresent_SetAgxLook(0);
    std::vector<uint8_t> agx_base = Present(source, n, 1);
    int different = 0;
    for (int i = 0; i < n; ++i) {
        // Two steps of tolerance leave room for the shader's own precision and rounding; 1.6 is
        // the default exposure.
        EXPECT_NEAR(aces[i * 4], AcesByte(values[i], 1.6f), 2) << values[i];
        if (i > 0) {
            EXPECT_GE(aces[i * 4], aces[(i - 1) * 4]) << values[i];
            EXPECT_GE(agx[i * 4], agx[(i - 1) * 4]) << values[i];
            EXPECT_GE(agx_base[i * 4], agx_base[(i - 1) * 4]) << values[i];
        }
        // Counts only differences of more than 4 steps, so rounding alone cannot pass for two
        // different curves.
        different += abs(aces[i * 4] - agx[i * 4]) > 4;
        EXPECT_EQ(aces[i * 4], aces[i * 4 + 1]) << "grey stays grey";
    }
    EXPECT_GT(different, 2) << "the two operators differ";
    EXPECT_GT(agx[(n - 1) * 4], 240);
    EXPECT_LT(agx[1 * 4], 40);
    EXPECT_NE(agx, agx_base) << "the punchy look changes the picture";
}

// The tone-map shaders fixed to the settings draw the pixels the unfixed one draws, for every
// operator, look, bloom kernel, display encoding and scene coverage.
TEST_F(ScenePresent, TheShadersFixedToTheSettingsDrawWhatTheUnfixedOneDraws)
{
    const int w = 32, h = 8;
    std::vector<float> grey((size_t)w * h);
    // The ramp runs from 0 to about 9 over the 256 texels, so the comparison covers dark, middle
    // and very bright input.
    for (int i = 0; i < w * h; ++i) grey[(size_t)i] = (float)(i % 37) * 0.11f + (float)(i / 37) * 0.9f;
    KelvoTexture *source = Source(w, h, grey);
    // Drawn 1:1 the fixed shaders read the scene texel by texel; stretched, through the filter.
    KelvoTexture *half = Source(w / 2, h / 2, std::vector<float>(grey.begin(), grey.begin() + w * h / 4));
    bloom = KelvoSceneBloom_Create(w, h);
    ASSERT_NE(bloom, nullptr);
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    ASSERT_EQ(KelvoSceneBloom_Apply(bloom, cb, source, w, h, h), 1);
    ASSERT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
    KelvoTexture *glow = KelvoSceneBloom_ColorRt(bloom);
    KelvoScenePresentChain *fixed = KelvoScenePresentChain_Create(KELVO_TEXTURE_FORMAT_RGBA8);
    KelvoScenePresentChain *unfixed = KelvoScenePresentChain_Create(KELVO_TEXTURE_FORMAT_RGBA8);
    ASSERT_NE(fixed, nullptr);
    ASSERT_NE(unfixed, nullptr);
    // Keeps this chain on the general shader; the check at the end of the test confirms that it
    // made no fixed one.
    unfixed->unfixed_only = 1;
    const float tint[4] = {1.0f, 0.8f, 0.6f, 0.75f};
    int drawn = 0;
    // op 0 is ACES, 1 is AgX with the base look and 2 is AgX with the punchy look. Bit 0 of cell
    // is the coverage and bit 1 the stretched source, so cell 3 has both.
    for (int op = 0; op < 3; ++op)
        for (int kernel = 0; kernel < 2; ++kernel)
            for (int mode = 0; mode < 2; ++mode)
                for (int cell = 0; cell < 4; ++cell) {
                    const int coverage = cell & 1, stretched = cell >> 1;
                    KelvoTexture *scene = stretched ? half : source;
                    KelvoScenePresent_SetTonemapOp(op ? 1 : 0);
                    KelvoScenePresent_SetAgxLook(op == 2);
                    KelvoScenePresent_SetBloomKernel(kernel);
                    KelvoScenePresentChain_SetSceneCoverage(fixed, coverage);
                    KelvoScenePresentChain_SetSceneCoverage(unfixed, coverage);
                    // Both draws run under the same settings, which are process-wide, so the
                    // shader is the only thing that differs between the two pictures.
                    const std::vector<uint8_t> expected =
                        Present(scene, w, h, glow, 0.8f, nullptr, unfixed, tint, (float)mode);
                    const std::vector<uint8_t> got =
                        Present(scene, w, h, glow, 0.8f, nullptr, fixed, tint, (float)mode);
                    ASSERT_EQ(got.size(), expected.size());
                    int differing = 0;
                    for (size_t i = 0; i < got.size(); ++i) differing += got[i] != expected[i];
                    EXPECT_EQ(differing, 0) << "operator " << op << ", kernel " << kernel << ", mode " << mode
                                            << ", coverage " << coverage << (stretched ? ", stretched" : ", 1:1");
                    ++drawn;
                }
    int made = 0;
    // The loops make 3 x 2 x 2 x 4 = 48 comparisons. Coverage accounts for a factor of two without
    // needing its own shader, so 24 fixed pipelines must exist.
    for (KelvoGraphicsPipeline *p : fixed->fixed) made += p != nullptr;
    EXPECT_EQ(made, drawn / 2) << "each setting and scene read drew with its own fixed shader (coverage is not fixed)";
    for (KelvoGraphicsPipeline *p : unfixed->fixed) EXPECT_EQ(p, nullptr);
    KelvoScenePresentChain_Destroy(fixed);
    KelvoScenePresentChain_Destroy(unfixed);
}

TEST_F(ScenePresent, BloomSpreadsOnlyFromWhatIsAboveTheThreshold)
{
    const int w = 64, h = 64;
    // The same bright patch, with and without a dim one beside it.
    std::vector<float> images[2];
    // Image 0 has only the bright patch at x 12 to 19; image 1 adds the dim one at x 44 to 51 in
    // the same rows. Any difference between the two away from the dim patch must come from that
    // patch.
    for (int dim = 0; dim < 2; ++dim) {
        images[dim].assign((size_t)w * h, 0.0f);
        for (int y = 28; y < 36; ++y)
            for (int x = 0; x < 8; ++x) {
                images[dim][(size_t)y * w + 12 + x] = 6.0f;           // above the threshold
                if (dim) images[dim][(size_t)y * w + 44 + x] = 0.6f;  // below it and its knee
            }
    }
    bloom = KelvoSceneBloom_Create(w, h);
    ASSERT_NE(bloom, nullptr);
    KelvoScenePresent_SetTonemapOp(0);
    std::vector<uint8_t> bloomed[2], plain[2];
    for (int dim = 0; dim < 2; ++dim) {
        KelvoTexture *source = Source(w, h, images[dim]);
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        ASSERT_EQ(KelvoSceneBloom_Apply(bloom, cb, source, w, h, 0), 1);
        // The bloomed picture has to be presented, and so submitted, before the bloom is applied
        // to the next image, because both images use the same levels.
        bloomed[dim] = Present(source, w, h, KelvoSceneBloom_ColorRt(bloom), 1.0f, cb);
        plain[dim] = Present(source, w, h);
    }
    auto at = [&](const std::vector<uint8_t> &img, int x, int y) { return (int)img[((size_t)y * w + x) * 4]; };
    // (8, 31) lies 4 texels left of the bright patch and (15, 24) 4 rows above it. The plain
    // picture is black at the first point, so light there can only be glow.
    EXPECT_GT(at(bloomed[1], 8, 31), at(plain[1], 8, 31) + 20) << "the glow passes the bright patch's edge";
    EXPECT_GT(at(bloomed[1], 15, 24), at(plain[1], 15, 24) + 10);
    EXPECT_EQ(at(plain[1], 8, 31), 0);
    EXPECT_GT(at(plain[1], 47, 31), 100) << "the dim patch itself shows";
    int spread = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The dim patch itself differs between the two images and is left out. Elsewhere a
            // difference of one step is allowed for rounding.
            bool inside = y >= 28 && y < 36 && x >= 44 && x < 52;
            if (!inside) spread += abs(at(bloomed[1], x, y) - at(bloomed[0], x, y)) > 1;
        }
    EXPECT_EQ(spread, 0) << "nothing spreads from the dim patch";
}

TEST_F(ScenePresent, AGeneratedCraftIsLitBloomedAndToneMapped)
{
    // A textured sphere hull and an emissive panel beside it, in one mesh.
    const float origin[3] = {0, 0, 0}, panel_xy[2] = {-1.7f, 0.2f};
    formats::GlbPrimitive panel = scene_mesh_test::Quad(0.25f, -1.0f, panel_xy);
    panel.material = 1;
    formats::GlbDocument doc = Document({Sphere(1.0f, origin), panel}, 2);
    const uint8_t atlases[4][4] = {
        {210, 200, 190, 255}, {128, 128, 255, 255}, {255, 200, 0, 255}, {255, 255, 255, 255}};
    AddAtlases(doc, atlases);
    KelvoFlightModel model;
    ASSERT_TRUE(Build(doc, &model));
    const float whole[4] = {0, 0, 1, 1};
    memcpy(model.mesh.materials[0].baseColorTransform, whole, sizeof whole);
    memcpy(model.mesh.materials[0].metallicRoughnessTransform, whole, sizeof whole);
    KelvoGltfMeshMaterial &glow = model.mesh.materials[1];
    // With a black base colour the panel's brightness comes from its emissive colour, which is far
    // above the bloom's threshold in each channel.
    glow.baseColorFactor[0] = glow.baseColorFactor[1] = glow.baseColorFactor[2] = 0.0f;
    const float hot[3] = {8.0f, 7.0f, 6.0f};
    memcpy(glow.emissiveFactor, hot, sizeof hot);
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    int status = -1;
    mesh = KelvoScene_MeshCreate(cb, &model, "craft", &status);
    // Creating the mesh records work into this buffer, so it is submitted before the scene that
    // draws the mesh. The model is not needed after that and is freed at once.
    ASSERT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
    Kelvo_FlightModelFree(&model);
    ASSERT_NE(mesh, nullptr) << status;

    const int size = 96;
    KelvoSceneDesc desc = {size, size, 0, 0, 1, 0, 0.0f, 0.0f};
    scene = KelvoScene_Create(&desc);
    ASSERT_NE(scene, nullptr);
    // A black background adds no glow of its own, so light beside the panel can be put down to the
    // panel.
    KelvoScene_SetClearColor(scene, 0, 0, 0, 1);
    const float eye[3] = {0, 0, 0}, target[3] = {2.0f, 0.5f, 6.0f};
    KelvoSceneCamera camera = LookAt(eye, target);
    ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
    KelvoSceneMeshInstance instance = {};
    instance.mesh = mesh;
    Translation(instance.model, target[0], target[1], target[2]);
    instance.emissive_strength = 1.0f;
    KelvoScene_AddMeshInstance(scene, &instance);
    float r[9];
    // Rows 0 and 2 of the matrix are the camera's right and forward directions in world space.
    // Placing the light and the test points along them keeps left, right and near true on the
    // picture whatever way the camera turns.
    KelvoSceneInternal_QuatToMat3(camera.orientation, r);
    const float right[3] = {r[0], r[1], r[2]}, forward[3] = {r[6], r[7], r[8]};
    KelvoScenePointLight light = {};
    // The light sits 2.5 to the right of the craft and 1.5 towards the camera, about 2.9 away and
    // well inside its radius of 12.
    for (int i = 0; i < 3; ++i) light.position[i] = target[i] + 2.5f * right[i] - 1.5f * forward[i];
    light.radius = 12.0f;
    const float light_color[3] = {1.2f, 0.7f, 0.3f};
    memcpy(light.color, light_color, sizeof light_color);
    KelvoScene_AddLight(scene, &light);
    cb = Kelvo_AcquireCommandBuffer();
    ASSERT_EQ(KelvoScene_Render(scene, cb), 1) << cb->failure;
    bloom = KelvoSceneBloom_Create(size, size);
    ASSERT_NE(bloom, nullptr);
    // Scene, bloom and the first present share one command buffer in this order, since each reads
    // what the one before it draws.
    ASSERT_EQ(KelvoSceneBloom_Apply(bloom, cb, KelvoScene_SceneRt(scene), size, size, 0), 1);
    KelvoScenePresent_SetTonemapOp(0);
    std::vector<uint8_t> aces =
        Present(KelvoScene_SceneRt(scene), size, size, KelvoSceneBloom_ColorRt(bloom), KelvoSceneBloom_Intensity(), cb);
    // Drawn while the operator is still ACES, so it differs from `aces` only in the glow. The
    // scene's target and the bloom keep their contents after the submit, which is why this and the
    // AgX picture need no new render.
    std::vector<uint8_t> unbloomed = Present(KelvoScene_SceneRt(scene), size, size);
    KelvoScenePresent_SetTonemapOp(1);
    std::vector<uint8_t> agx =
        Present(KelvoScene_SceneRt(scene), size, size, KelvoSceneBloom_ColorRt(bloom), KelvoSceneBloom_Intensity());

    // The point is given in world space and must land inside the picture, as the index is used as
    // it comes.
    auto pixel = [&](const std::vector<uint8_t> &img, const float p[3]) {
        int x = 0, y = 0;
        Project(KelvoScene_ViewProj(scene), p, size, size, &x, &y);
        size_t at = ((size_t)y * size + x) * 4;
        return std::vector<int>{img[at], img[at + 1], img[at + 2]};
    };
    float lit[3], far[3], panel_edge[3], panel_centre[3];
    for (int i = 0; i < 3; ++i) {
        // 0.75 and 0.66 make a vector of length about 0.999, so both points lie practically on the
        // unit sphere, on the half that faces the camera. They mirror each other left and right,
        // and only `lit` is on the light's side.
        lit[i] = target[i] + 0.75f * right[i] - 0.66f * forward[i];
        far[i] = target[i] - 0.75f * right[i] - 0.66f * forward[i];
    }
    // The panel in model space is offset along the model's x and y (the instance is not turned).
    const float edge_model[3] = {-1.7f - 0.45f, 0.2f, -1.0f}, centre_model[3] = {-1.7f, 0.2f, -1.0f};
    for (int i = 0; i < 3; ++i) {
        panel_edge[i] = target[i] + edge_model[i];
        panel_centre[i] = target[i] + centre_model[i];
    }
    // The lighting is judged without the glow, which reaches the far side from the panel.
    std::vector<int> bright = pixel(unbloomed, lit), dark = pixel(unbloomed, far);
    EXPECT_GT(bright[0], dark[0] + 50) << "the side towards the light is brighter";
    // The light's colour falls from red to blue (1.2, 0.7, 0.3), and so must the lit pixel.
    EXPECT_GT(bright[0], bright[1]);
    EXPECT_GT(bright[1], bright[2]) << "in the light's colour";
    EXPECT_GT(pixel(aces, panel_centre)[0], 240) << "the panel glows";
    EXPECT_GT(pixel(aces, panel_edge)[0], pixel(unbloomed, panel_edge)[0] + 15) << "the glow passes the panel's edge";
    int different = 0;
    // Compares only the red bytes, and over 100 of the 9216 pixels must differ by more than 4
    // steps.
    for (size_t i = 0; i < aces.size(); i += 4) different += abs(aces[i] - agx[i]) > 4;
    EXPECT_GT(different, 100) << "AgX and ACES give different pixels";
}

}  // namespace
