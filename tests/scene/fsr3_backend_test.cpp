// The upscaler's backend and checked dispatch on a GPU layer without a device: the resource and
// job tables, clear elision, the pipeline requests the manifest refuses, mip chains, the mode
// table and jitter, and each dispatch check failing with its own text in order.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <functional>
#include <string>

#include "fsr3_fake_gpu.h"
#include "scene/scene_temporal.h"
#include "scene/temporal_upscaler.h"

namespace {

using fsr3_fake::FakeGpu;

// Drives the upscaler's backend through its FfxInterface function pointers and the upscaler
// through its C calls, with a table of fake GPU functions in place of a device. The fixture
// installs that table first, a test then makes a backend or an upscaler, and teardown destroys
// both before it reads the count of live objects, so a leak fails the test that made it. Results
// are judged mostly by what the fake recorded: pass labels, pipeline stems, uploads and objects
// made. A second fixture adds an upscaler, its textures and one valid request, which each test
// changes a little. The table and mode tests need no fixture at all.
class Fsr3Backend : public ::testing::Test {
   protected:
    void SetUp() override { gpu.Install(); }
    void TearDown() override
    {
        // A test here sets just one of the two pointers, so the other reaches its destroy call as
        // null.
        KelvoTemporalUpscaler_Destroy(upscaler);
        KelvoFsr3Backend_Destroy(backend);
        EXPECT_EQ(gpu.live, 0) << "every object made is destroyed";
        // Uninstalling comes last because the fake's Free writes through the current fake, which
        // is null from here on.
        gpu.Uninstall();
    }
    // Fills `iface`, which the helpers below call through, so a test calls this before any of
    // them. The ASSERTs leave only this helper when they fail, not the test that called it.
    void MakeBackend(int32_t profile = 0)
    {
        backend = KelvoFsr3Backend_Create(profile, 0);
        ASSERT_NE(backend, nullptr);
        ASSERT_EQ(KelvoFsr3Backend_GetInterface(backend, &iface), FFX_OK);
    }
    // Textures share id 1 unless a test passes another, so the returned handle is what tells two
    // of them apart.
    FfxErrorCode CreateTexture(uint32_t w, uint32_t h, FfxResourceInternal *out, uint32_t id = 1)
    {
        FfxCreateResourceDescription d = {};
        d.resource_description = {FFX_RESOURCE_TYPE_TEXTURE2D, FFX_SURFACE_FORMAT_R16G16B16A16_FLOAT, w, h, 1, 1, 0,
                                  FFX_RESOURCE_USAGE_UAV};
        d.name = L"test texture";
        d.id = id;
        return iface.fp_create_resource(&iface, &d, 0, out);
    }
    // For a buffer the width slot of the description holds the size in bytes and the height slot
    // the stride, here 4.
    FfxErrorCode CreateBuffer(uint32_t size, FfxResourceInternal *out)
    {
        FfxCreateResourceDescription d = {};
        d.resource_description = {FFX_RESOURCE_TYPE_BUFFER, FFX_SURFACE_FORMAT_UNKNOWN, size, 4, 1, 1, 0,
                                  FFX_RESOURCE_USAGE_UAV};
        d.id = 2;
        return iface.fp_create_resource(&iface, &d, 0, out);
    }
    // Only queues the job: the pass is recorded when the test calls fp_execute_gpu_jobs. The clear
    // colour stays at zero.
    FfxErrorCode Clear(FfxResourceInternal target)
    {
        FfxGpuJobDescription job = {};
        job.job_type = FFX_GPU_JOB_CLEAR_FLOAT;
        job.clear.target = target;
        return iface.fp_schedule_gpu_job(&iface, &job);
    }
    FakeGpu gpu;
    KelvoFsr3Backend *backend = nullptr;
    KelvoTemporalUpscaler *upscaler = nullptr;
    FfxInterface iface = {};
};

TEST_F(Fsr3Backend, ResourcesAndJobsFailWithOutOfMemoryPastTheirTables)
{
    MakeBackend();
    FfxResourceInternal r = {};
    // Starts at 1 because index 0 is never handed out. A table of 128 entries therefore takes 127
    // buffers, with indices 1 to 127, and the next request fails.
    for (int i = 1; i < KELVO_FSR3_MAX_RESOURCES; ++i) {
        ASSERT_EQ(CreateBuffer(64, &r), FFX_OK) << i;
        EXPECT_EQ(r.internal_index, i) << "handles run from 1";
    }
    EXPECT_EQ(CreateBuffer(64, &r), FFX_ERROR_OUT_OF_MEMORY) << "the 128th resource";

    // Barriers need no resource or pipeline of their own here, so they can fill the 64 job slots
    // cheaply.
    FfxGpuJobDescription barrier = {};
    barrier.job_type = FFX_GPU_JOB_BARRIER;
    for (int i = 0; i < KELVO_FSR3_MAX_JOBS; ++i) ASSERT_EQ(iface.fp_schedule_gpu_job(&iface, &barrier), FFX_OK);
    EXPECT_EQ(iface.fp_schedule_gpu_job(&iface, &barrier), FFX_ERROR_OUT_OF_MEMORY) << "the 65th job";
    // Running the jobs empties the table. Without this the two requests below would fail for lack
    // of a slot and never reach the size check.
    ASSERT_EQ(iface.fp_execute_gpu_jobs(&iface, &gpu.command_buffer, 0), FFX_OK);

    // Constants are copied up to 4,096 bytes; a 4,100-byte block is refused.
    static uint32_t constants[1025] = {};
    FfxGpuJobDescription compute = {};
    compute.job_type = FFX_GPU_JOB_COMPUTE;
    // The second field counts 32-bit values, not bytes: 1024 * 4 = 4096 is the largest block
    // taken, 1025 * 4 = 4100 the first refused. The accepted job is never executed, so the backend
    // is destroyed with it still queued.
    compute.compute.cbs[0] = {constants, 1024};
    EXPECT_EQ(iface.fp_schedule_gpu_job(&iface, &compute), FFX_OK);
    compute.compute.cbs[0] = {constants, 1025};
    EXPECT_EQ(iface.fp_schedule_gpu_job(&iface, &compute), FFX_ERROR_INVALID_SIZE);
}

TEST_F(Fsr3Backend, ASecondClearOfATextureSupersedesTheFirst)
{
    MakeBackend();
    FfxResourceInternal a = {}, b = {};
    ASSERT_EQ(CreateTexture(16, 16, &a), FFX_OK);
    ASSERT_EQ(CreateTexture(16, 16, &b), FFX_OK);
    ASSERT_EQ(KelvoFsr3Backend_FinishInitialization(backend), 1);
    // Drops whatever was recorded up to now, so that the count below covers the three clears
    // alone.
    gpu.passes.clear();
    ASSERT_EQ(Clear(a), FFX_OK);
    ASSERT_EQ(Clear(b), FFX_OK);
    // The clear of b lies between the two clears of a, so the earlier one has to be found further
    // back in the queue than the job just before.
    ASSERT_EQ(Clear(a), FFX_OK);
    ASSERT_EQ(iface.fp_execute_gpu_jobs(&iface, &gpu.command_buffer, 0), FFX_OK);
    EXPECT_EQ(gpu.passes.size(), 2u) << "a, b: the first clear of a does nothing";
    EXPECT_TRUE(KelvoFsr3Backend_LastExecutionSucceeded(backend));
}

TEST_F(Fsr3Backend, PipelineRequestsTheManifestRefusesNameTheirPass)
{
    // The flags the manifest accepts: the RCAS request at the end succeeds with exactly these. One
    // ACCUMULATE case adds a flag to them and the other leaves two out, and both are refused, so a
    // permutation can be wrong in either direction.
    const uint32_t base = FFX_FSR3UPSCALER_SHADER_PERMUTATION_HDR_COLOR_INPUT |
                          FFX_FSR3UPSCALER_SHADER_PERMUTATION_LOW_RES_MOTION_VECTORS |
                          FFX_FSR3UPSCALER_SHADER_PERMUTATION_DEPTH_INVERTED;
    struct Case {
        int32_t profile;
        uint32_t pass, permutation;
        const char *text;
    } cases[] = {
        {0, FFX_FSR3UPSCALER_PASS_TCR_AUTOGENERATE, base, "missing manifest for pass 11"},
        {0, FFX_FSR3UPSCALER_PASS_ACCUMULATE, base | FFX_FSR3UPSCALER_SHADER_PERMUTATION_JITTER_MOTION_VECTORS,
         "invalid permutation for pass 6"},
        {0, FFX_FSR3UPSCALER_PASS_ACCUMULATE, FFX_FSR3UPSCALER_SHADER_PERMUTATION_HDR_COLOR_INPUT,
         "invalid permutation for pass 6"},
        {1, FFX_FSR3UPSCALER_PASS_RCAS, base | FFX_FSR3UPSCALER_SHADER_PERMUTATION_ALLOW_FP16, "pass 8 requested FP16"},
    };
    // The profile is fixed when a backend is made, so each case gets a new one. That also means
    // the failure text cannot be left over from the case before.
    for (const Case &c : cases) {
        MakeBackend(c.profile);
        FfxPipelineState state = {};
        EXPECT_NE(iface.fp_create_pipeline(&iface, FFX_EFFECT_FSR3UPSCALER, c.pass, c.permutation, nullptr, 0, &state),
                  FFX_OK);
        EXPECT_STREQ(KelvoFsr3Backend_LastFailedPipeline(backend), c.text);
        // Cleared after the destroy because teardown destroys whatever the pointer still holds.
        KelvoFsr3Backend_Destroy(backend);
        backend = nullptr;
    }
    // A pass the manifest has makes its pipeline by stem, entered at "CS".
    MakeBackend(1);
    // The same profile and pass as the FP16 case above, without the FP16 flag, which shows that
    // the flag alone was the reason for the refusal.
    FfxPipelineState state = {};
    EXPECT_EQ(
        iface.fp_create_pipeline(&iface, FFX_EFFECT_FSR3UPSCALER, FFX_FSR3UPSCALER_PASS_RCAS, base, nullptr, 0, &state),
        FFX_OK);
    // The test never releases this pipeline. The live count in teardown therefore also checks that
    // destroying the backend destroys its pipelines.
    EXPECT_EQ(gpu.pipelines.back(), "fsr3_rcas.comp");
}

// Any colour format the output can be written in makes an upscaler; only RGBA16F, the history's
// own format, presents the history directly. A dispatch writes the output in its own format.
TEST_F(Fsr3Backend, OnlyAnRgba16fColourFormatTriesDirectHistory)
{
    // `created` is whether the format makes an upscaler at all, `direct` whether that upscaler
    // reports direct history. The refused formats have 0 in both.
    struct Case {
        KelvoTextureFormat format;
        int32_t created, direct;
    } cases[] = {
        {KELVO_TEXTURE_FORMAT_RGBA16F, 1, 1},  {KELVO_TEXTURE_FORMAT_RGBA8, 1, 0},
        {KELVO_TEXTURE_FORMAT_RG11B10F, 1, 0}, {KELVO_TEXTURE_FORMAT_RGB10A2, 1, 0},
        {KELVO_TEXTURE_FORMAT_RGBA32F, 1, 0},  {KELVO_TEXTURE_FORMAT_R8, 0, 0},
        {KELVO_TEXTURE_FORMAT_RG16F, 0, 0},    {KELVO_TEXTURE_FORMAT_D32F, 0, 0},
        {KELVO_TEXTURE_FORMAT_BC7, 0, 0},
    };
    const uint32_t read = KELVO_TEXTURE_USAGE_SAMPLED | KELVO_TEXTURE_USAGE_COMPUTE_READ;
    for (const Case &c : cases) {
        // Render size 64 x 32 and output size 96 x 48, an upscale of 1.5 each way. The textures
        // and the dispatch below repeat these sizes.
        const KelvoTemporalUpscalerDesc desc = {64, 32, 96, 48, c.format, 0, 0};
        upscaler = KelvoTemporalUpscaler_Create(&desc);
        ASSERT_EQ(upscaler != nullptr, c.created != 0) << c.format;
        // A refused format ends here, with the pointer already null and nothing to free.
        if (!upscaler) continue;
        KelvoSceneTemporalProfileInfo info = {};
        ASSERT_EQ(KelvoTemporalUpscaler_GetProfileInfo(upscaler, &info), 1);
        EXPECT_EQ(info.direct_history, c.direct) << c.format;
        // The fake refuses no pipeline unless fail_pipelines is set, which no test here does, so
        // there is no fallback to a later profile.
        EXPECT_EQ(info.contexts_tried, 1) << c.format << ": the first profile takes it";
        EXPECT_STREQ(info.profile_name, "fp16_wave_lut");

        KelvoTexture *color = FakeGpu::Texture(64, 32, 1, c.format, read);
        KelvoTexture *depth = FakeGpu::Texture(64, 32, 1, KELVO_TEXTURE_FORMAT_R32F, read);
        KelvoTexture *motion = FakeGpu::Texture(64, 32, 1, KELVO_TEXTURE_FORMAT_RG16F, read);
        KelvoTexture *output = FakeGpu::Texture(96, 48, 1, c.format, read | KELVO_TEXTURE_USAGE_COMPUTE_WRITE);
        // Sharpening stays at zero, so the accumulate pass is the last one recorded. With it on,
        // the sharpening pass would follow and hide which accumulate shader ran.
        KelvoTemporalDispatch d = {};
        d.command_buffer = &gpu.command_buffer;
        d.color = color, d.depth = depth, d.motion_vectors = motion, d.output = output;
        d.render_width = 64, d.render_height = 32, d.output_width = 96, d.output_height = 48;
        d.frame_time_ms = 16.6f, d.pre_exposure = 1, d.camera_near = 0.1f, d.vertical_fov = 1.2f;
        gpu.passes.clear();
        EXPECT_EQ(KelvoTemporalUpscaler_Dispatch(upscaler, &d), 1) << KelvoTemporalUpscaler_LastError(upscaler);
        ASSERT_FALSE(gpu.passes.empty());
        EXPECT_EQ(gpu.passes.back(),
                  c.direct ? "fsr3_accumulate_direct_history_fp16_lut.comp" : "fsr3_accumulate_fp16_lut.comp");
        // A target is handed out only when the history itself is the picture. In the other formats
        // the caller finds the result in the texture it passed as `output`.
        EXPECT_EQ(KelvoTemporalUpscaler_OutputTarget(upscaler) != nullptr, c.direct != 0) << c.format;
        // The request's textures belong to the test and are freed while the upscaler still exists.
        // The upscaler must not destroy them as well, or the live count would go below zero.
        for (KelvoTexture *t : {color, depth, motion, output}) FakeGpu::Free(t);
        KelvoTemporalUpscaler_Destroy(upscaler);
        upscaler = nullptr;
    }
}

// Uses TEST rather than the fixture: these are lookups that work with no backend made and no GPU
// table installed.
TEST(Fsr3BackendTables, MipChainsManifestAndFormats)
{
    struct Mips {
        uint32_t w, h, asked, mips;
    } mips[] = {{64, 16, 0, 7}, {1, 1, 0, 1}, {64, 16, 3, 3}, {1920, 1080, 0, 11}};
    // Zero asks for the full chain, which follows the longer side: 64 x 16 goes 64, 32, 16, 8, 4,
    // 2, 1, which is 7 levels, and 1920 gives 10 halvings plus the first level, 11. A smaller
    // number asked for is taken as it is.
    for (const Mips &m : mips) EXPECT_EQ(KelvoFsr3Backend_MipCount(m.w, m.h, m.asked), m.mips) << m.w << "x" << m.h;
    // An index past the last row returns null, which ends the count.
    int rows = 0;
    while (KelvoFsr3Backend_ManifestRow((uint32_t)rows)) ++rows;
    EXPECT_EQ(rows, KELVO_FSR3_MANIFEST_ROWS);
    EXPECT_EQ(KelvoFsr3Backend_ManifestSchema(), 1);
    // Schema and hash are compared with literals, so a manifest that reports other values fails
    // here until these lines are changed along with it.
    EXPECT_STREQ(KelvoFsr3Backend_ManifestHash(), "eeacfb7d9544b8ac");
    EXPECT_EQ(KelvoFsr3Backend_ProfileCount(), 4);
    EXPECT_EQ(KelvoFsr3Backend_TextureFormat(KelvoFsr3Backend_SurfaceFormat(KELVO_TEXTURE_FORMAT_R32F)),
              KELVO_TEXTURE_FORMAT_R32F);
}

TEST(TemporalModes, NamesSizesBiasAndJitter)
{
    // Lies outside modes 0 to 4, so a failed parse that wrote to the output anyway would show up
    // in the check below.
    int32_t mode = 7;
    EXPECT_EQ(KelvoTemporal_ParseMode("Quality", &mode), 0) << "names are case-sensitive";
    EXPECT_EQ(mode, 7);
    EXPECT_EQ(KelvoTemporal_ParseMode("quality", &mode), 1);
    EXPECT_EQ(mode, 2);
    // log2(1280 / 1920) - 1 = -0.585 - 1 = -1.585.
    EXPECT_NEAR(KelvoTemporal_GetMipLodBias(2, 1280, 1920), -1.585f, 0.001f);
    // A render width above the output width is no upscale, and the bias is then zero rather than
    // positive.
    EXPECT_EQ(KelvoTemporal_GetMipLodBias(2, 2000, 1920), 0.0f);

    // Modes 0 and 1 keep the full size, 2 divides by 1.5 and 4 by 2. Mode 3 divides by 1.7: 1920 /
    // 1.7 = 1129.4 and 1080 / 1.7 = 635.3, which come out as 1129 and 635. The rows must stay in
    // order of falling width, because the phase check compares each with the one before.
    struct Size {
        int32_t mode, w, h;
    } sizes[] = {{0, 1920, 1080}, {1, 1920, 1080}, {2, 1280, 720}, {3, 1129, 635}, {4, 960, 540}};
    int32_t previous_phases = 0;
    for (const Size &s : sizes) {
        int32_t w = 0, h = 0;
        ASSERT_EQ(KelvoTemporal_GetRenderResolution(s.mode, 1920, 1080, &w, &h), 1) << s.mode;
        EXPECT_EQ(w, s.w) << s.mode;
        EXPECT_EQ(h, s.h) << s.mode;
        // FSR's count is 8 times the square of the upscale ratio: 8 at full size, 18 at 1.5 and 32
        // at 2. Modes 0 and 1 have the same width and so the same count, which is why the check
        // below allows equality.
        const int32_t phases = ffxFsr3UpscalerGetJitterPhaseCount(w, 1920);
        EXPECT_GT(phases, 0);
        EXPECT_GE(phases, previous_phases) << "more phases the larger the upscale";
        previous_phases = phases;
        float sum_x = 0, sum_y = 0;
        for (uint64_t frame = 0; frame < (uint64_t)phases; ++frame) {
            // Start values outside the permitted range, so a call that returned 1 without writing
            // them would fail the two checks below.
            float x = 1, y = 1;
            ASSERT_EQ(KelvoTemporal_GetJitter(frame, w, 1920, &x, &y), 1);
            EXPECT_LT(fabsf(x), 0.5f);
            EXPECT_LT(fabsf(y), 0.5f);
            sum_x += x, sum_y += y;
        }
        // The average is taken over exactly one period. A mean far from zero would shift the
        // accumulated picture by that part of a pixel.
        EXPECT_LT(fabsf(sum_x / (float)phases), 0.1f) << "the sequence covers the pixel evenly";
        EXPECT_LT(fabsf(sum_y / (float)phases), 0.1f);
    }
    int32_t w = 0, h = 0;
    // Mode 5 is the first number past the last mode.
    EXPECT_EQ(KelvoTemporal_GetRenderResolution(5, 1920, 1080, &w, &h), 0);
}

// A valid request on the fake layer; each case breaks one thing.
class Fsr3Dispatch : public Fsr3Backend {
   protected:
    // The base runs first because creating the upscaler and making fake textures both go through
    // the installed fake. Every test thus starts with an upscaler that has not dispatched yet.
    void SetUp() override
    {
        Fsr3Backend::SetUp();
        KelvoTemporalUpscalerDesc desc = {64, 32, 96, 48, KELVO_TEXTURE_FORMAT_RGBA16F, 1, 0};
        upscaler = KelvoTemporalUpscaler_Create(&desc);
        ASSERT_NE(upscaler, nullptr);
        const uint32_t read = KELVO_TEXTURE_USAGE_SAMPLED | KELVO_TEXTURE_USAGE_COMPUTE_READ;
        color = FakeGpu::Texture(64, 32, 1, KELVO_TEXTURE_FORMAT_RGBA16F, read);
        depth = FakeGpu::Texture(64, 32, 1, KELVO_TEXTURE_FORMAT_R32F, read);
        // Right in size and usage but not in format, so it fails the depth format check and no
        // earlier one.
        depth16 = FakeGpu::Texture(64, 32, 1, KELVO_TEXTURE_FORMAT_R16F, read);
        motion = FakeGpu::Texture(64, 32, 1, KELVO_TEXTURE_FORMAT_RG16F, read);
        output = FakeGpu::Texture(96, 48, 1, KELVO_TEXTURE_FORMAT_RGBA16F, read | KELVO_TEXTURE_USAGE_COMPUTE_WRITE);
        // Half the render width, with a valid format and usage, so as an input it fails on its
        // size.
        small = FakeGpu::Texture(32, 32, 1, KELVO_TEXTURE_FORMAT_RGBA16F, read);
    }
    // Frees the textures before the base teardown, which expects no live objects and then removes
    // the fake that Free needs.
    void TearDown() override
    {
        for (KelvoTexture *t : {color, depth, depth16, motion, output, small}) FakeGpu::Free(t);
        Fsr3Backend::TearDown();
    }
    // Builds a new request on each call, so one case's edit cannot reach the next. The masks stay
    // null, which a valid request may leave so.
    KelvoTemporalDispatch Request()
    {
        KelvoTemporalDispatch d = {};
        d.command_buffer = &gpu.command_buffer;
        d.color = color, d.depth = depth, d.motion_vectors = motion, d.output = output;
        d.render_width = 64, d.render_height = 32, d.output_width = 96, d.output_height = 48;
        d.jitter_x = 0.25f, d.jitter_y = -0.125f;
        // The render size with its sign turned, so one unit of motion is the whole width or
        // height.
        d.motion_vector_scale_x = -64, d.motion_vector_scale_y = -32;
        d.frame_time_ms = 16.6f, d.pre_exposure = 1, d.camera_near = 0.1f, d.vertical_fov = 1.2f;
        d.view_space_to_meters = 1;
        d.sharpening = 1, d.sharpness = 0.5f;
        return d;
    }
    KelvoTexture *color, *depth, *depth16, *motion, *output, *small;
};

TEST_F(Fsr3Dispatch, EachCheckFailsWithItsOwnTextInOrder)
{
    // Several edits break two things at once to pin the order of the checks. A width of 65 with a
    // zero frame time must report the dimensions, a small colour texture with R16F depth must
    // report the size, and R16F depth with a zero frame time must report the depth. Using `color`
    // as the output also shrinks the output to 64 x 32; otherwise the size check would answer
    // before the usage check.
    struct Case {
        const char *text;
        std::function<void(KelvoTemporalDispatch &)> edit;
    } cases[] = {
        {"missing command buffer or required FSR input", [](KelvoTemporalDispatch &d) { d.motion_vectors = nullptr; }},
        {"FSR dispatch dimensions exceed the configured context",
         [](KelvoTemporalDispatch &d) { d.render_width = 65, d.frame_time_ms = 0; }},
        {"FSR dispatch dimensions exceed the configured context",
         [](KelvoTemporalDispatch &d) { d.output_height = 0; }},
        {"FSR resource dimensions do not cover the dispatch dimensions",
         [this](KelvoTemporalDispatch &d) { d.color = small, d.depth = depth16; }},
        {"FSR resources were not created with the required compute usages",
         [this](KelvoTemporalDispatch &d) { d.output = color, d.output_width = 64, d.output_height = 32; }},
        {"FSR depth input must be an R32_FLOAT color texture",
         [this](KelvoTemporalDispatch &d) { d.depth = depth16, d.frame_time_ms = 0; }},
        {"invalid FSR reactive mask", [this](KelvoTemporalDispatch &d) { d.reactive_mask = small; }},
        {"invalid FSR transparency/composition mask",
         [this](KelvoTemporalDispatch &d) { d.transparency_and_composition_mask = small; }},
        {"invalid FSR timing, exposure, or camera values", [](KelvoTemporalDispatch &d) { d.frame_time_ms = 0; }},
        {"invalid FSR timing, exposure, or camera values", [](KelvoTemporalDispatch &d) { d.vertical_fov = NAN; }},
        {"", [](KelvoTemporalDispatch &) {}},
    };
    for (const Case &c : cases) {
        KelvoTemporalDispatch d = Request();
        c.edit(d);
        // Only the last case has an empty text, so it alone must succeed. It follows a failure,
        // which shows that a good dispatch also clears the old error text.
        EXPECT_EQ(KelvoTemporalUpscaler_Dispatch(upscaler, &d), c.text[0] == 0) << c.text;
        EXPECT_STREQ(KelvoTemporalUpscaler_LastError(upscaler), c.text);
    }
    EXPECT_STREQ(KelvoTemporalUpscaler_LastError(nullptr), "invalid temporal upscaler");
}

TEST_F(Fsr3Dispatch, ADispatchRunsTheAccumulateAndTheSharpenAsJobs)
{
    // `borrowed` says whether the upscaler hands out its own history target as the result instead
    // of leaving it in the request's output.
    struct Case {
        int32_t sharpening;
        const char *last_pass;
        int32_t borrowed;
    } cases[] = {{1, "fsr3_rcas.comp", 0}, {0, "fsr3_accumulate_direct_history_fp16_lut.comp", 1}};
    for (const Case &c : cases) {
        gpu.passes.clear();
        KelvoTemporalDispatch d = Request();
        d.sharpening = c.sharpening;
        ASSERT_EQ(KelvoTemporalUpscaler_Dispatch(upscaler, &d), 1) << KelvoTemporalUpscaler_LastError(upscaler);
        ASSERT_FALSE(gpu.passes.empty());
        EXPECT_EQ(gpu.Count("fsr3_prepare_inputs.comp"), 1u);
        EXPECT_EQ(gpu.passes.back(), c.last_pass);
        EXPECT_NE(KelvoTemporalUpscaler_DilatedDepth(upscaler), nullptr);
        // Both cases run on one upscaler, sharpened first, so the answer has to follow the latest
        // dispatch.
        EXPECT_EQ(KelvoTemporalUpscaler_OutputTarget(upscaler) != nullptr, c.borrowed != 0)
            << "without sharpening the history target is the output";
    }
    // Retained motion is offered once a dispatch wrote it, and forgotten on invalidation.
    KelvoTemporalDispatch d = Request();
    d.use_retained_motion = 1;
    ASSERT_EQ(KelvoTemporalUpscaler_Dispatch(upscaler, &d), 1);
    EXPECT_NE(KelvoTemporalUpscaler_RetainedDilatedMotionVectors(upscaler), nullptr);
    // No dispatch runs between the two queries, so the null below comes from this call alone.
    KelvoTemporalUpscaler_InvalidateRetainedMotionVectors(upscaler);
    EXPECT_EQ(KelvoTemporalUpscaler_RetainedDilatedMotionVectors(upscaler), nullptr);
}

// Every frame after the first runs on what the first one made: no GPU object is created and
// nothing is uploaded, whatever the request asks for (sharpening, debug view, retained motion,
// resets).
TEST_F(Fsr3Dispatch, FramesAfterTheFirstMakeAndUploadNothing)
{
    KelvoTemporalDispatch d = Request();
    ASSERT_EQ(KelvoTemporalUpscaler_Dispatch(upscaler, &d), 1);
    // The baseline is taken after the first dispatch, since objects may be made and data uploaded
    // up to that point.
    const int made = gpu.made, uploads = gpu.uploads;
    // This backend belongs to the upscaler. The fixture's own `backend` stays null, so teardown
    // does not destroy it a second time.
    ASSERT_EQ(KelvoFsr3Backend_GetInterface(upscaler->backend, &iface), FFX_OK);
    FfxEffectMemoryUsage before = {}, after = {};
    ASSERT_EQ(iface.fp_get_effect_gpu_memory_usage(&iface, 1, &before), FFX_OK);
    const uint32_t dispatches = gpu.dispatches;
    // The switches have periods 2, 7, 3 and 11, which share no factor, so any two of them are on
    // together at least once in 120 frames; the rarest pair, debug view and reset, meets at frame
    // 77. The first dispatch had only sharpening on, so the others are first switched on in this
    // loop.
    for (int frame = 1; frame <= 120; ++frame) {
        d = Request();
        d.sharpening = frame % 2;
        d.debug_view = frame % 7 == 0;
        d.use_retained_motion = frame % 3 == 0;
        d.reset = frame % 11 == 0;
        // Steps through -0.2, -0.1, 0, 0.1 and 0.2.
        d.jitter_x = (float)(frame % 5) * 0.1f - 0.2f;
        ASSERT_EQ(KelvoTemporalUpscaler_Dispatch(upscaler, &d), 1)
            << frame << ": " << KelvoTemporalUpscaler_LastError(upscaler);
    }
    EXPECT_GT(gpu.dispatches, dispatches + 120) << "the frames ran their passes";
    // `made` only ever grows, so an object made and destroyed within one frame is caught too,
    // which the live count would miss.
    EXPECT_EQ(gpu.made, made) << "no GPU object made after the first frame";
    EXPECT_EQ(gpu.uploads, uploads) << "nothing uploaded after the first frame";
    ASSERT_EQ(iface.fp_get_effect_gpu_memory_usage(&iface, 1, &after), FFX_OK);
    EXPECT_EQ(after.total_usage_in_bytes, before.total_usage_in_bytes);
}

}  // namespace
