// The device, HDR output settings, the renderer's error text, shaders, pipelines and passes.
#include <SDL3/SDL_error.h>
#include <SDL3/SDL_stdinc.h>
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "platform/kelvo.h"
#include "platform/render_backend.h"
#include "platform/render_backend_internal.h"
#include "platform/render_test_util.h"
#include "support/test_support.h"

namespace {

using velmora_test::LogCapture;
using velmora_test::ScriptedDialogs;

// The fixture adds only a suite name. The tests use the device without starting it, so the base
// class must have it running before a test body, and must also cope with a body that has already
// shut it down, as the first test does.
class RenderDevice : public render_test::Platform {};

TEST_F(RenderDevice, StartsWithSdrSwapChainAndShutsDownTwiceHarmlessly)
{
    // Points into the global g_kelvo rather than at the device, so it can still be read after the
    // shutdown below.
    const KelvoRenderBackendState *r = &g_kelvo.render;
    EXPECT_STREQ(Kelvo_RenderDriverName(), "vulkan");
    EXPECT_NE(r->fullscreen_vertex_shader, nullptr);
    EXPECT_NE(r->linear_sampler, nullptr);
    EXPECT_EQ(r->fullscreen_pipeline_count, 2);
    EXPECT_EQ(r->hdr_active, 0);
    EXPECT_NE(Kelvo_SwapchainFormat(), 0);
    EXPECT_FLOAT_EQ(Kelvo_OutputSdrContentGamma(), 2.2f);
    EXPECT_EQ(Kelvo_WaitForPresentationSlot(), 1);
    // The tests draw on lavapipe, which names itself after its rasterizer.
    char name[256] = "";
    EXPECT_EQ(Kelvo_RenderDeviceIsSoftware(name, sizeof name), 1);
    EXPECT_NE(strstr(name, "llvmpipe"), nullptr) << name;

    Kelvo_RenderBackendShutdown();
    EXPECT_EQ(g_kelvo.render.device, nullptr);
    // name still holds the llvmpipe text from the call above. Without a device the call must also
    // empty the buffer, or a caller that ignores the result would show a device that is gone.
    EXPECT_EQ(Kelvo_RenderDeviceIsSoftware(name, sizeof name), 0);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(r->fullscreen_pipeline_count, 0);
    // A second shutdown finds no device and must leave the state as it is. The calls that follow
    // then have to refuse with their failure value, 0 or null, instead of reaching for the missing
    // device.
    Kelvo_RenderBackendShutdown();
    EXPECT_STREQ(Kelvo_RenderDriverName(), "unavailable");
    EXPECT_EQ(Kelvo_WaitForPresentationSlot(), 0);
    EXPECT_STREQ(Kelvo_RenderLastError(), "Cannot wait for presentation without a GPU device and window");
    EXPECT_EQ(Kelvo_Present(), 0);
    EXPECT_STREQ(Kelvo_RenderLastError(), "Kelvo_Present called without an initialized GPU device");
    EXPECT_EQ(Kelvo_CreateTexture(nullptr), nullptr);
    EXPECT_EQ(Kelvo_AcquireCommandBuffer(), nullptr);
    EXPECT_EQ(Kelvo_SetOutputHdr(1), 0);
}

// Textures outliving their device (a renderer restart) are released with it and destroyed later
// without reaching the new device: only their records are freed, and nothing leaks.
TEST_F(RenderDevice, TexturesOfAGoneDeviceAreFreedWithoutTheNewOne)
{
    const KelvoTextureDesc desc = {4, 4, 1, KELVO_TEXTURE_FORMAT_RGBA8, KELVO_TEXTURE_USAGE_SAMPLED, 0, "old"};
    KelvoTexture *texture = Kelvo_CreateTexture(&desc);
    KelvoRenderTargetDesc target_desc = {};
    target_desc.width = target_desc.height = 8;
    target_desc.format = KELVO_TEXTURE_FORMAT_RGBA8;
    target_desc.sample_count = 1;
    KelvoTexture *target = Kelvo_CreateRenderTarget(&target_desc);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(target, nullptr);
    const uint32_t old_generation = Kelvo_RenderDeviceGeneration();
    Kelvo_RenderBackendShutdown();
    ASSERT_EQ(Kelvo_RenderBackendInit(), 1) << Kelvo_RenderLastError();
    // The number must differ after a restart, so that the two devices can be told apart. The test
    // asks only for a difference, not for old + 1.
    ASSERT_NE(Kelvo_RenderDeviceGeneration(), old_generation);
    // Opened after the restart, so messages from the shutdown and the new start are not counted
    // against the destroy calls.
    velmora_test::LogCapture log;
    Kelvo_DestroyTexture(texture);
    Kelvo_DestroyRenderTarget(target);
    EXPECT_EQ(log.Errors(), "");
    // The new device still makes and frees its own.
    KelvoTexture *fresh = Kelvo_CreateTexture(&desc);
    ASSERT_NE(fresh, nullptr);
    Kelvo_DestroyTexture(fresh);
}

TEST_F(RenderDevice, HdrRequestOnAnSdrDisplay)
{
    LogCapture log;
    EXPECT_EQ(Kelvo_OutputSupportsHdr(), 0);
    // The status is an index into the names at the end of this test: 1 is "disabled", the state
    // before HDR is asked for.
    EXPECT_EQ(Kelvo_OutputHdrStatus(), 1);
    // A return of 1 means the wish was taken, not that HDR is on: hdr_requested becomes 1 while
    // Kelvo_OutputHdrEnabled stays 0 on this display.
    EXPECT_EQ(Kelvo_SetOutputHdr(1), 1);
    EXPECT_EQ(Kelvo_OutputHdrEnabled(), 0);
    EXPECT_EQ(g_kelvo.render.hdr_requested, 1);
    int status = Kelvo_OutputHdrStatus();
    // Which of the two depends on the machine: 2 is a display that is not in HDR mode, 3 a backend
    // without support.
    EXPECT_TRUE(status == 2 || status == 3);
    EXPECT_EQ(log.Count("HDR output"), 0);  // nothing changed, nothing logged

    // The notice of a display change only marks a recheck as pending. The work waits for
    // Kelvo_ApplyPendingOutputHdr, which also clears the mark, so both steps are needed before the
    // output follows the display.
    Kelvo_OnOutputHdrStateChanged();
    EXPECT_EQ(g_kelvo.render.hdr_recheck_pending, 1);
    Kelvo_ApplyPendingOutputHdr();
    EXPECT_EQ(g_kelvo.render.hdr_recheck_pending, 0);
    EXPECT_EQ(Kelvo_OutputHdrEnabled(), 0);
    EXPECT_EQ(Kelvo_SetOutputHdr(0), 1);
    EXPECT_EQ(Kelvo_OutputHdrStatus(), 1);

    const char *names[] = {"active", "disabled", "display not in HDR mode", "unsupported by the render backend",
                           "unknown"};
    for (int s = 0; s < 5; ++s) EXPECT_STREQ(Kelvo_OutputHdrStatusName(s), names[s]);
    EXPECT_STREQ(Kelvo_OutputHdrStatusName(-1), "unknown");
}

TEST_F(RenderDevice, WhiteLevelHeadroomPaperWhiteAndGamma)
{
    struct Clamp {
        float in, paper, gamma;
    };
    // One input feeds both setters. Paper white is held to 80..1000 and gamma to 1..3, while zero
    // and negative input become 0 instead of the lower bound: 0.5 gives 80 and 1, but -1 gives 0
    // and 0. A paper white of 0 has a meaning of its own, seen at the end of this test.
    const Clamp clamps[] = {{50, 80, 3}, {5000, 1000, 3}, {-1, 0, 0},   {0.5f, 80, 1},
                            {4, 80, 3},  {0, 0, 0},       {200, 200, 3}};
    for (const Clamp &c : clamps) {
        Kelvo_SetOutputPaperWhiteNits(c.in);
        Kelvo_SetOutputSdrContentGamma(c.in);
        EXPECT_FLOAT_EQ(Kelvo_OutputPaperWhiteNits(), c.paper) << c.in;
        EXPECT_FLOAT_EQ(Kelvo_OutputSdrContentGamma(), c.gamma) << c.in;
    }

    KelvoRenderBackendState *r = &g_kelvo.render;
    // The display values are written straight into the state, so the formulas can be checked
    // without an HDR display. The getters work from the state at the time of the call, so a value
    // can be changed between two checks.
    r->display_hdr_headroom = 4.0f;
    r->display_sdr_white_level = 2.5f;
    Kelvo_SetOutputPaperWhiteNits(160);
    EXPECT_FLOAT_EQ(Kelvo_OutputHdrHeadroom(), 4.0f);  // SDR: unscaled
    EXPECT_FLOAT_EQ(Kelvo_OutputSdrWhiteLevel(), 1.0f);
    // Kept so that the real composition is back in place before the fixture takes the renderer
    // down. The checks in between are EXPECT, which does not leave the test, so the restore is
    // reached even when one fails.
    int32_t saved = r->swapchain_composition;
    r->swapchain_composition = 2;  // as if in HDR extended linear
    // 4 × 2.5 × 80 = 800, and 800 / 160 = 5: the brighter paper white is, the less headroom
    // remains above it.
    EXPECT_FLOAT_EQ(Kelvo_OutputHdrHeadroom(), 4.0f * 2.5f * 80.0f / 160.0f);
    // A paper white that is set wins over the display's own level: 160 / 80 = 2, not 2.5.
    EXPECT_FLOAT_EQ(Kelvo_OutputSdrWhiteLevel(), 2.0f);
    Kelvo_SetOutputPaperWhiteNits(1000);
    // Without a floor the formula would give 1 × 1 × 80 / 1000 = 0.08 here.
    r->display_hdr_headroom = 1.0f;
    r->display_sdr_white_level = 1.0f;
    EXPECT_FLOAT_EQ(Kelvo_OutputHdrHeadroom(), 1.0f);  // never below 1
    // With paper white 0 the display's own white level is used, so the 3.0 set next comes back
    // unchanged.
    Kelvo_SetOutputPaperWhiteNits(0);
    r->display_sdr_white_level = 3.0f;
    EXPECT_FLOAT_EQ(Kelvo_OutputSdrWhiteLevel(), 3.0f);
    r->swapchain_composition = saved;
}

TEST_F(RenderDevice, FatalRendererErrorTextAndOnlyOnce)
{
    ScriptedDialogs dialogs;
    // An empty first byte counts as no error recorded, which brings up the substitute sentence
    // instead of an empty string.
    g_kelvo.last_render_error[0] = 0;
    EXPECT_STREQ(Kelvo_RenderLastError(), "No renderer diagnostic was recorded.");
    KelvoRender_Error("SDL_WaitForGPUSwapchain failed: %s", "device lost");
    LogCapture log;
    // The first request wins: it sets the text, shows the box and writes the critical log line.
    // The second, for another operation, must add neither a box nor a line, so the user sees the
    // first cause only.
    Kelvo_RequestFatalRendererError("waiting for the next presentation slot");
    Kelvo_RequestFatalRendererError("frame presentation");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Renderer Error");
    EXPECT_EQ(dialogs.boxes[0].message,
              "An unexpected rendering error occurred during waiting for the next presentation slot.\n\n"
              "GPU backend: vulkan\nError: SDL_WaitForGPUSwapchain failed: device lost\n\n"
              "The application cannot continue safely. See the log for additional context.");
    EXPECT_EQ(log.Count("fatal: An unexpected rendering error", SDL_LOG_PRIORITY_CRITICAL), 1);
    // The request returns to its caller; the program learns of the failure through these two
    // flags.
    EXPECT_EQ(Kelvo_QuitRequested(), 1);
    EXPECT_EQ(Kelvo_FatalErrorRequested(), 1);
}

TEST_F(RenderDevice, FatalRendererErrorWithoutOperationOrDevice)
{
    ScriptedDialogs dialogs;
    // Shut down before the text is cleared, so that nothing the shutdown may record ends up in the
    // message. Without a device the driver name is "unavailable", and a null operation is worded
    // as "GPU work".
    Kelvo_RenderBackendShutdown();
    g_kelvo.last_render_error[0] = 0;
    Kelvo_RequestFatalRendererError(nullptr);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].message,
              "An unexpected rendering error occurred during GPU work.\n\nGPU backend: unavailable\n"
              "Error: No renderer diagnostic was recorded.\n\n"
              "The application cannot continue safely. See the log for additional context.");
}

TEST_F(RenderDevice, ErrorTextIsCutTo512Bytes)
{
    std::string long_text(2000, 'x');
    // Passed through "%s", so the text itself is not read as a format. Of 2000 characters 511
    // remain, which with the terminator fill 512 bytes.
    KelvoRender_Error("%s", long_text.c_str());
    EXPECT_EQ(strlen(Kelvo_RenderLastError()), 511u);
}

TEST_F(RenderDevice, ShadersAndGraphicsPipelines)
{
    KelvoShaderDesc vs_desc = {"fullscreen.vert", 5, 0, 0, 0};  // 5 counts as vertex
    KelvoShaderDesc fs_desc = {"fullscreen.frag", 1, 1, 1, 0};
    KelvoShader *vs = Kelvo_CreateShader(&vs_desc);
    KelvoShader *fs = Kelvo_CreateShader(&fs_desc);
    ASSERT_NE(vs, nullptr) << Kelvo_RenderLastError();
    ASSERT_NE(fs, nullptr) << Kelvo_RenderLastError();
    EXPECT_EQ(vs->stage, 0);
    EXPECT_EQ(fs->stage, 1);
    KelvoShaderDesc compute = {"fullscreen.frag", 2, 0, 0, 0};
    EXPECT_EQ(Kelvo_CreateShader(&compute), nullptr);
    KelvoShaderDesc missing = {"no_such.frag", 1, 0, 0, 0};
    EXPECT_EQ(Kelvo_CreateShader(&missing), nullptr);
    std::string expected = std::string("Failed to load SPIR-V shader '") + g_kelvo.shader_folder + "/no_such.frag.spv'";
    EXPECT_EQ(std::string(Kelvo_RenderLastError()).rfind(expected, 0), 0u) << Kelvo_RenderLastError();
    // 1100 characters are more than the path may hold. The call must refuse instead of opening a
    // shortened path, and the reason is read from SDL's own error text.
    std::string long_stem(1100, 'a');
    KelvoShaderDesc too_long = {long_stem.c_str(), 1, 0, 0, 0};
    EXPECT_EQ(Kelvo_CreateShader(&too_long), nullptr);
    EXPECT_STREQ(SDL_GetError(), "shader path is too long");

    KelvoComputePipelineDesc cdesc = {};
    cdesc.stem = "no_such.comp";
    cdesc.thread_count_x = cdesc.thread_count_y = 8;
    g_kelvo.last_render_error[0] = 0;
    EXPECT_EQ(Kelvo_CreateComputePipeline(&cdesc), nullptr);  // z is 0: refused silently
    EXPECT_EQ(g_kelvo.last_render_error[0], 0);
    // With all three counts above 0 the same description gets as far as loading the file, which
    // shows that the zero alone stopped it before.
    cdesc.thread_count_z = 1;
    EXPECT_EQ(Kelvo_CreateComputePipeline(&cdesc), nullptr);
    EXPECT_EQ(std::string(Kelvo_RenderLastError()).rfind("Failed to load SPIR-V compute shader '", 0), 0u);

    struct Case {
        const char *what;
        // A plain function pointer, so the lambdas in the table cannot capture. That is why the
        // arrays they use are static.
        void (*set)(KelvoGraphicsPipelineDesc *);
        bool made;
    };
    static KelvoColorTargetDesc five[5] = {};
    static const KelvoVertexAttribute bad_attribute = {0, 0, 8, 0};
    static const KelvoVertexBufferLayout layout = {0, 16, 0};
    static const KelvoVertexAttribute attribute = {0, 0, 3, 0};
    const Case cases[] = {
        {"one colour target", [](KelvoGraphicsPipelineDesc *) {}, true},
        {"depth only",
         [](KelvoGraphicsPipelineDesc *d) {
             d->color_format = 0;
             d->depth_format = 5;
             d->depth_test = 1;
         },
         true},
        {"source factor 12 is one", [](KelvoGraphicsPipelineDesc *d) { d->blend = {1, 12, 7, 0, 1, 7, 0, 1, 0x0F}; },
         true},
        {"vertex input",
         [](KelvoGraphicsPipelineDesc *d) {
             d->vertex_buffers = &layout;
             d->vertex_buffer_count = 1;
             d->vertex_attributes = &attribute;
             d->vertex_attribute_count = 1;
         },
         true},
        {"five colour targets",
         [](KelvoGraphicsPipelineDesc *d) {
             for (auto &t : five) t.format = 1;
             d->color_target_count = 5;
             d->color_targets = five;
         },
         false},
        {"colour target array missing", [](KelvoGraphicsPipelineDesc *d) { d->color_target_count = 2; }, false},
        {"unknown colour format", [](KelvoGraphicsPipelineDesc *d) { d->color_format = 31; }, false},
        {"unknown depth format", [](KelvoGraphicsPipelineDesc *d) { d->depth_format = 40; }, false},
        {"sample count 3", [](KelvoGraphicsPipelineDesc *d) { d->sample_count = 3; }, false},
        {"attribute format 8",
         [](KelvoGraphicsPipelineDesc *d) {
             d->vertex_buffers = &layout;
             d->vertex_buffer_count = 1;
             d->vertex_attributes = &bad_attribute;
             d->vertex_attribute_count = 1;
         },
         false},
        {"vertex buffers missing", [](KelvoGraphicsPipelineDesc *d) { d->vertex_buffer_count = 1; }, false},
        {"shaders swapped", [](KelvoGraphicsPipelineDesc *d) { std::swap(d->vertex_shader, d->fragment_shader); },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same accepted description and changes it through set, so a
        // refusal is owed to that change. Fields left at 0, such as the sample count, are accepted
        // as they are, as the first case shows.
        KelvoGraphicsPipelineDesc desc = {};
        desc.vertex_shader = vs;
        desc.fragment_shader = fs;
        desc.color_format = KELVO_TEXTURE_FORMAT_RGBA8;
        c.set(&desc);
        KelvoGraphicsPipeline *p = Kelvo_CreateGraphicsPipeline(&desc);
        EXPECT_EQ(p != nullptr, c.made) << Kelvo_RenderLastError();
        // In the refused cases p is null, so destroying null must be harmless.
        Kelvo_DestroyGraphicsPipeline(p);
    }
    Kelvo_DestroyShader(vs);
    Kelvo_DestroyShader(fs);
}

// Draws with the caller's side of the API: shaders, pipeline, pass, bindings, uniform data.
TEST_F(RenderDevice, PassBindingsAndDrawReachTheTarget)
{
    KelvoShaderDesc vs_desc = {"fullscreen.vert", 0, 0, 0, 0};
    KelvoShaderDesc fs_desc = {"fullscreen.frag", 1, 1, 1, 0};
    KelvoShader *vs = Kelvo_CreateShader(&vs_desc);
    KelvoShader *fs = Kelvo_CreateShader(&fs_desc);
    KelvoGraphicsPipelineDesc pdesc = {};
    pdesc.vertex_shader = vs;
    pdesc.fragment_shader = fs;
    pdesc.color_format = KELVO_TEXTURE_FORMAT_RGBA8;
    KelvoGraphicsPipeline *pipeline = Kelvo_CreateGraphicsPipeline(&pdesc);
    ASSERT_NE(pipeline, nullptr);
    KelvoTextureDesc tdesc = {1, 1, 1, KELVO_TEXTURE_FORMAT_RGBA8, 0x09, 0, "white"};
    KelvoTexture *white = Kelvo_CreateTexture(&tdesc);
    // A single white texel: the shader's output is then the tint itself, whatever the texture
    // coordinates are.
    uint32_t pixel = 0xFFFFFFFFu;
    KelvoTextureUpload up = {};
    up.texture = white;
    up.width = up.height = 1;
    up.pixels = &pixel;
    up.pitch = 4;
    up.pixel_format = KELVO_PIXEL_FORMAT_ABGR8888;
    ASSERT_EQ(Kelvo_UploadTextureData(&up), 1);
    KelvoSamplerDesc sdesc = {};
    KelvoSampler *sampler = Kelvo_CreateSampler(&sdesc);
    KelvoTexture *target = render_test::MakeTarget(4, 4, KELVO_TEXTURE_FORMAT_RGBA8);

    memset(&g_kelvo.render_stats, 0, sizeof g_kelvo.render_stats);
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    KelvoRenderPassDesc desc = {};
    desc.color_target = target;
    desc.color_clear = 1;
    desc.command_buffer = cb;
    // The viewport limits the draw but not the clear, which still fills columns 0 and 1.
    desc.viewport = {2, 0, 2, 4};  // the right half only
    KelvoRenderPass *pass = Kelvo_BeginRenderPass(&desc);
    ASSERT_NE(pass, nullptr) << Kelvo_RenderLastError();
    EXPECT_EQ(Kelvo_RenderPassGetSampleCount(pass), 1);
    EXPECT_FLOAT_EQ(Kelvo_RenderPassOutputRgbScale(pass), 1.0f);
    Kelvo_BindGraphicsPipeline(pass, pipeline);
    Kelvo_BindTextureSampler(pass, 1, 0, white, sampler);
    float uniforms[12] = {0, 0, 1, 0, 0.5f, 1, 0, 1};  // tint (0.5, 1, 0, 1)
    char big[1025] = {};
    {
        LogCapture log;
        // One byte over the limit: the data is dropped and logged, the counter stays at 0, and the
        // pass remains usable for the binds and the draw that follow. Stage 1 is the fragment
        // stage, as the message says.
        Kelvo_BindUniformData(pass, 1, 0, big, 1025);
        EXPECT_EQ(log.Count("Kelvo_BindUniformData rejected fragment slot 0: 1025 bytes exceeds the 1024-byte uniform "
                            "limit; use a storage buffer"),
                  1);
    }
    EXPECT_EQ(g_kelvo.render_stats.uniform_bytes, 0u);
    // 1024 is the largest size accepted. These zeros go to the same slot as the real uniforms,
    // which are bound afterwards, so the draw sees the later data.
    Kelvo_BindUniformData(pass, 1, 0, big, 1024);
    EXPECT_EQ(g_kelvo.render_stats.largest_uniform_push, 1024u);
    Kelvo_BindUniformData(pass, 1, 0, uniforms, sizeof uniforms);
    Kelvo_Draw(pass, 3, 0);
    Kelvo_EndRenderPass(pass);
    EXPECT_EQ(cb->render_pass_active, 0);
    ASSERT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
    std::vector<uint8_t> got = render_test::ReadBytes(target);
    EXPECT_EQ(got[0], 0);  // left half: cleared to transparent black
    // Byte 8 is pixel 2 of the top row, the first column inside the viewport. The tint's 0.5
    // becomes 0.5 × 255 = 127.5, stored as 128.
    EXPECT_EQ(got[8 + 0], 128);
    EXPECT_EQ(got[8 + 1], 255);
    EXPECT_EQ(got[8 + 2], 0);

    Kelvo_DestroyRenderTarget(target);
    Kelvo_DestroySampler(sampler);
    Kelvo_DestroyTexture(white);
    Kelvo_DestroyGraphicsPipeline(pipeline);
    Kelvo_DestroyShader(vs);
    Kelvo_DestroyShader(fs);
}

TEST_F(RenderDevice, RenderPassChecks)
{
    // The format picks the creating function, since depth and colour targets are made, and later
    // destroyed, by different calls. Equal 8×8 sizes leave sample count, format and role as the
    // differences between cases.
    auto target = [](int samples, KelvoTextureFormat format = KELVO_TEXTURE_FORMAT_RGBA8) {
        KelvoRenderTargetDesc d = {8, 8, format, samples, 0, "t"};
        return KelvoRender_IsDepthFormat(format) ? Kelvo_CreateDepthTarget(&d) : Kelvo_CreateRenderTarget(&d);
    };
    KelvoTexture *c1 = target(1), *c4 = target(4), *d4 = target(4, KELVO_TEXTURE_FORMAT_D32F);
    KelvoTexture *d1 = target(1, KELVO_TEXTURE_FORMAT_D16);
    KelvoTexture *extra[4] = {target(1), target(1), target(1), target(1)};
    struct Case {
        const char *what;
        KelvoTexture *color, *resolve, *depth;
        int clear, discard;
        uint32_t extras;
        const char *error;  // null: begins
    };
    const Case cases[] = {
        {"clear and discard", c1, nullptr, nullptr, 1, 1, 0,
         "Render pass cannot clear and discard its color attachment"},
        {"multisampled with resolve", c4, c1, d4, 1, 0, 0, nullptr},
        {"resolve of a single-sampled target", c1, c1, nullptr, 0, 0, 0,
         "Invalid render-pass attachment or resolve target"},
        {"three extra targets", c1, nullptr, nullptr, 0, 0, 3, nullptr},
        {"four extra targets", c1, nullptr, nullptr, 0, 0, 4, "Invalid extra color attachments for render pass"},
        {"sample counts differ", c1, nullptr, d4, 0, 0, 0, "Render-pass color/depth sample counts do not match"},
        {"depth only", nullptr, nullptr, d1, 0, 0, 0, nullptr},
        {"depth only with resolve", nullptr, c1, d1, 0, 0, 0,
         "Depth-only render pass cannot have a color resolve target"},
        {"nothing", nullptr, nullptr, nullptr, 0, 0, 0, "Invalid render-pass description or attachments"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh command buffer per case: a refused begin stores its reason in cb->failure and
        // makes the later submit return 0, which would spoil the next case.
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        KelvoRenderPassDesc desc = {};
        desc.color_target = c.color;
        desc.resolve_target = c.resolve;
        desc.depth_target = c.depth;
        desc.color_clear = c.clear;
        desc.color_discard = c.discard;
        desc.command_buffer = cb;
        desc.extra_color_count = c.extras;
        desc.extra_color_targets = extra;
        KelvoRenderPass *pass = Kelvo_BeginRenderPass(&desc);
        if (c.error) {
            EXPECT_EQ(pass, nullptr);
            EXPECT_STREQ(cb->failure, c.error);
            EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 0);
            continue;
        }
        ASSERT_NE(pass, nullptr) << Kelvo_RenderLastError();
        EXPECT_EQ(Kelvo_RenderPassGetDepthFormat(pass), c.depth ? c.depth->format : 0);
        // A second pass on the same command buffer cannot begin.
        EXPECT_EQ(Kelvo_BeginRenderPass(&desc), nullptr);
        // The first pass was valid, yet the refused second one fails the whole command buffer.
        // Ending the first pass does not mend that, so the submit still returns 0.
        EXPECT_STREQ(cb->failure, "Command buffer cannot begin the requested render pass");
        Kelvo_EndRenderPass(pass);
        EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 0);
    }
    // Without a description there is no command buffer to carry the reason, so it is read from the
    // general error text.
    EXPECT_EQ(Kelvo_BeginRenderPass(nullptr), nullptr);
    EXPECT_STREQ(Kelvo_RenderLastError(), "Invalid render-pass description or attachments");

    // Compute passes: one at a time per command buffer.
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    KelvoComputePassDesc cdesc = {cb, nullptr, 0, nullptr, 0, "compute"};
    KelvoComputePass *first = Kelvo_BeginComputePass(&cdesc);
    ASSERT_NE(first, nullptr);
    {
        LogCapture log;
        EXPECT_EQ(Kelvo_BeginComputePass(&cdesc), nullptr);
        EXPECT_EQ(log.Count("Nested compute passes are not supported on one command buffer"), 1);
    }
    EXPECT_EQ(cb->compute_pass_active, 1);
    char big[1025] = {};
    {
        LogCapture log;
        Kelvo_BindComputeUniformData(first, 0, big, 1025);
        EXPECT_EQ(log.Count("Kelvo_BindComputeUniformData rejected slot 0: 1025 bytes"), 1);
    }
    // A read-only storage texture cannot be written by a pass.
    KelvoTextureDesc ro = {4, 4, 1, KELVO_TEXTURE_FORMAT_RGBA8, KELVO_TEXTURE_USAGE_COMPUTE_READ, 0, "ro"};
    KelvoTexture *read_only = Kelvo_CreateTexture(&ro);
    ASSERT_NE(read_only, nullptr);
    KelvoStorageTextureBinding write = {read_only, 0, 0, 0};
    // Closed first, so that the next refusal comes from the read-only texture and not from a
    // nested pass.
    Kelvo_EndComputePass(first);
    EXPECT_EQ(cb->compute_pass_active, 0);
    KelvoComputePassDesc writing = {cb, &write, 1, nullptr, 0, nullptr};
    EXPECT_EQ(Kelvo_BeginComputePass(&writing), nullptr);
    // A refused compute pass does not block the command buffer: the earlier description begins
    // again on it.
    first = Kelvo_BeginComputePass(&cdesc);
    ASSERT_NE(first, nullptr);
    Kelvo_BindComputeStorageTexture(first, 0, read_only);
    {
        LogCapture log;
        // The second pass is still open here, and that is what the submit refuses.
        EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 0);
        EXPECT_EQ(log.Count("Cannot submit a command buffer with an active compute pass"), 1);
    }
    Kelvo_DestroyTexture(read_only);
    for (KelvoTexture *t : extra) Kelvo_DestroyRenderTarget(t);
    Kelvo_DestroyRenderTarget(c1);
    Kelvo_DestroyRenderTarget(c4);
    Kelvo_DestroyDepthTarget(d4);
    Kelvo_DestroyDepthTarget(d1);
}

}  // namespace
