// The device, its swap chain and HDR output, the renderer's error text and the frame statistics.
#include "platform/render_backend.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_gpu.h>
#include <SDL3/SDL_properties.h>
#include <SDL3/SDL_video.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "platform/kelvo.h"
#include "platform/log.h"
#include "platform/render_backend_internal.h"

// ---- Errors ---------------------------------------------------------------------------------

void KelvoRender_Error(const char *format, ...)
{
    // Keeps only the latest error: each call overwrites the text that Kelvo_RenderLastError
    // returns, then logs it. The log call passes it through "%s" because driver texts may hold
    // percent signs.
    va_list args;
    va_start(args, format);
    vsnprintf(g_kelvo.last_render_error, sizeof g_kelvo.last_render_error, format, args);
    va_end(args);
    Kelvo_LogError("kelvo", "%s", g_kelvo.last_render_error);
}

const char *KelvoRender_SdlError(void)
{
    // SDL returns an empty text, not null, when no error is set, so both are tested before the
    // text goes into a message.
    const char *error = SDL_GetError();
    return error && error[0] ? error : "<no SDL error provided>";
}

const char *Kelvo_RenderLastError(void)
{
    return g_kelvo.last_render_error[0] ? g_kelvo.last_render_error : "No renderer diagnostic was recorded.";
}

const char *Kelvo_RenderDriverName(void)
{
    // Also called for error texts when no device exists, as after a failed start, so it must not
    // ask SDL about a null device.
    const char *name = g_kelvo.render.device ? SDL_GetGPUDeviceDriver(g_kelvo.render.device) : nullptr;
    return name && name[0] ? name : "unavailable";
}

int Kelvo_RequestFatalRendererError(const char *operation)
{
    char text[1024];
    snprintf(text, sizeof text,
             "An unexpected rendering error occurred during %s.\n\nGPU backend: %s\nError: %s\n\n"
             "The application cannot continue safely. See the log for additional context.",
             operation && operation[0] ? operation : "GPU work", Kelvo_RenderDriverName(), Kelvo_RenderLastError());
    return Kelvo_RequestFatalError("Renderer Error", text);
}

void Kelvo_GetRenderDataStats(KelvoRenderDataStats *out_stats)
{
    if (out_stats) *out_stats = g_kelvo.render_stats;
}

static KelvoGpuDebugRecorder debug_recorder;
static void *debug_recorder_user;

void Kelvo_SetGpuDebugRecorder(KelvoGpuDebugRecorder recorder, void *user)
{
    debug_recorder = recorder;
    // A null recorder turns recording off and drops the user pointer with it, so no pointer to the
    // old recorder's data stays behind.
    debug_recorder_user = recorder ? user : nullptr;
}

static void record_debug_label(int32_t kind, const char *label)
{
    if (debug_recorder) debug_recorder(kind, label, debug_recorder_user);
}

void Kelvo_GpuDebugPush(KelvoCommandBuffer *, const char *label) { record_debug_label(KELVO_GPU_DEBUG_PUSH, label); }
// A pop carries no label, so the recorder must accept null for this kind.
void Kelvo_GpuDebugPop(KelvoCommandBuffer *) { record_debug_label(KELVO_GPU_DEBUG_POP, nullptr); }
void Kelvo_GpuDebugMarker(KelvoRenderPass *, const char *label) { record_debug_label(KELVO_GPU_DEBUG_MARKER, label); }
void Kelvo_GpuDebugMarker(KelvoCommandBuffer *, const char *label)
{
    record_debug_label(KELVO_GPU_DEBUG_MARKER, label);
}
void Kelvo_GpuDebugNameTexture(KelvoTexture *, const char *) {}
void Kelvo_GpuDebugNameBuffer(KelvoBuffer *, const char *) {}

// ---- Swap chain and HDR ---------------------------------------------------------------------

static void read_display_values(void)
{
    KelvoRenderBackendState *r = &g_kelvo.render;
    // Neutral values come first, so that without a window or its properties the values of an
    // earlier display do not remain.
    r->display_hdr_headroom = 1.0f;
    r->display_sdr_white_level = 1.0f;
    SDL_PropertiesID props = g_kelvo.window ? SDL_GetWindowProperties(g_kelvo.window) : 0;
    if (!props) return;
    float headroom = SDL_GetFloatProperty(props, SDL_PROP_WINDOW_HDR_HEADROOM_FLOAT, 1.0f);
    // Headroom is a multiple of SDR white, so less than 1 has no use here; Kelvo_OutputHdrStatus
    // takes a value above 1 to mean that the display is in HDR mode.
    r->display_hdr_headroom = headroom > 1.0f ? headroom : 1.0f;
    float white = SDL_GetFloatProperty(props, SDL_PROP_WINDOW_SDR_WHITE_LEVEL_FLOAT, 1.0f);
    r->display_sdr_white_level = white > 0.0f ? white : 1.0f;
}

// Sets the window's composition, then reads back the format that SDL chose for it. The recorded
// composition, format and hdr_active change together at the end, so each early return leaves the
// earlier record in place. Needs r->device set and the window claimed.
static int configure_swapchain(int hdr)
{
    KelvoRenderBackendState *r = &g_kelvo.render;
    SDL_GPUSwapchainComposition composition;
    if (hdr) {
        composition = SDL_GPU_SWAPCHAINCOMPOSITION_HDR_EXTENDED_LINEAR;
        // HDR has no fallback here: the call fails, and the choice between HDR and SDR stays with
        // the caller.
        if (!SDL_WindowSupportsGPUSwapchainComposition(r->device, g_kelvo.window, composition)) {
            KelvoRender_Error("HDR extended-linear swapchain composition is unavailable");
            return 0;
        }
        if (!SDL_SetGPUSwapchainParameters(r->device, g_kelvo.window, composition, SDL_GPU_PRESENTMODE_VSYNC)) {
            KelvoRender_Error("SDL_SetGPUSwapchainParameters failed for HDR output: %s", KelvoRender_SdlError());
            return 0;
        }
    } else {
        // SDR prefers an sRGB swap chain, into which the hardware encodes linear shader output.
        composition = SDL_WindowSupportsGPUSwapchainComposition(r->device, g_kelvo.window,
                                                                SDL_GPU_SWAPCHAINCOMPOSITION_SDR_LINEAR)
                          ? SDL_GPU_SWAPCHAINCOMPOSITION_SDR_LINEAR
                          : SDL_GPU_SWAPCHAINCOMPOSITION_SDR;
        bool ok = SDL_SetGPUSwapchainParameters(r->device, g_kelvo.window, composition, SDL_GPU_PRESENTMODE_VSYNC);
        // A composition reported as supported can still be refused when it is set, so plain SDR
        // gets one more try before this counts as a failure.
        if (!ok && composition == SDL_GPU_SWAPCHAINCOMPOSITION_SDR_LINEAR) {
            composition = SDL_GPU_SWAPCHAINCOMPOSITION_SDR;
            ok = SDL_SetGPUSwapchainParameters(r->device, g_kelvo.window, composition, SDL_GPU_PRESENTMODE_VSYNC);
        }
        if (!ok) {
            KelvoRender_Error("SDL_SetGPUSwapchainParameters failed for SDR output: %s", KelvoRender_SdlError());
            return 0;
        }
    }
    // The format follows from the composition, so it can be read only after the parameters are
    // set.
    SDL_GPUTextureFormat format = SDL_GetGPUSwapchainTextureFormat(r->device, g_kelvo.window);
    if (format == SDL_GPU_TEXTUREFORMAT_INVALID) {
        KelvoRender_Error("SDL returned an invalid swapchain texture format");
        return 0;
    }
    r->swapchain_composition = (int32_t)composition;
    r->swapchain_format = (uint32_t)format;
    r->hdr_active = hdr ? 1 : 0;
    return 1;
}

int Kelvo_OutputSupportsHdr(void)
{
    if (!g_kelvo.render.device || !g_kelvo.window) {
        KelvoRender_Error("Cannot reconfigure output without a GPU device and window");
        return 0;
    }
    return SDL_WindowSupportsGPUSwapchainComposition(g_kelvo.render.device, g_kelvo.window,
                                                     SDL_GPU_SWAPCHAINCOMPOSITION_HDR_EXTENDED_LINEAR)
               ? 1
               : 0;
}

// Brings the swap chain to the recorded request where the window allows it.
static int apply_hdr_request(void)
{
    KelvoRenderBackendState *r = &g_kelvo.render;
    // An unsupported request counts as SDR, not as an error. With HDR requested but not supported,
    // wanted is 0; if hdr_active is 0 too, the function returns 1 and changes nothing. The request
    // stays recorded, so a later recheck can still turn HDR on.
    int wanted = r->hdr_requested && Kelvo_OutputSupportsHdr() ? 1 : 0;
    if (wanted == r->hdr_active) return 1;
    if (!configure_swapchain(wanted)) return 0;
    // Logged after the change, because the status name is worked out from the new hdr_active.
    Kelvo_LogInfo("kelvo", "HDR output %s (%s, headroom %.2f)", wanted ? "enabled" : "disabled",
                  Kelvo_OutputHdrStatusName(Kelvo_OutputHdrStatus()), (double)r->display_hdr_headroom);
    return 1;
}

int Kelvo_SetOutputHdr(int enabled)
{
    KelvoRenderBackendState *r = &g_kelvo.render;
    if (!r->device || !g_kelvo.window) {
        KelvoRender_Error("Cannot reconfigure output without a GPU device and window");
        return 0;
    }
    // The request is applied right here, which covers any recheck still waiting.
    r->hdr_recheck_pending = 0;
    r->hdr_requested = enabled ? 1 : 0;
    // A result of 1 means the swap chain matches what the window allows, not that HDR is on;
    // Kelvo_OutputHdrEnabled tells that.
    return apply_hdr_request();
}

void Kelvo_OnOutputHdrStateChanged(void)
{
    // The display values are refreshed at once, but the swap chain waits for
    // Kelvo_ApplyPendingOutputHdr. Several changes before that call lead to one recheck.
    read_display_values();
    g_kelvo.render.hdr_recheck_pending = 1;
}

void Kelvo_ApplyPendingOutputHdr(void)
{
    KelvoRenderBackendState *r = &g_kelvo.render;
    if (!r->hdr_recheck_pending) return;
    // Cleared before the attempt, or a failing change would be tried again on every call.
    r->hdr_recheck_pending = 0;
    // A failure stays in the last renderer error; the next change tries again.
    if (r->device && g_kelvo.window) apply_hdr_request();
}

int Kelvo_OutputHdrEnabled(void) { return g_kelvo.render.hdr_active; }

int Kelvo_OutputHdrStatus(void)
{
    const KelvoRenderBackendState *r = &g_kelvo.render;
    // The order of the tests matters: an active HDR output reports 0 whatever the headroom says,
    // and a missing request is reported before any limit of the display or backend.
    if (r->hdr_active) return 0;
    if (!r->hdr_requested) return 1;
    // HDR was asked for but is off. Headroom above 1 shows that the display is in HDR mode, which
    // leaves the backend as the cause (3); otherwise the display is (2).
    return r->display_hdr_headroom > 1.0f ? 3 : 2;
}

const char *Kelvo_OutputHdrStatusName(int status)
{
    switch (status) {
        case 0:
            return "active";
        case 1:
            return "disabled";
        case 2:
            return "display not in HDR mode";
        case 3:
            return "unsupported by the render backend";
        default:
            return "unknown";
    }
}

static int hdr_composition(void)
{
    return g_kelvo.render.swapchain_composition == (int32_t)SDL_GPU_SWAPCHAINCOMPOSITION_HDR_EXTENDED_LINEAR;
}

float Kelvo_OutputHdrHeadroom(void)
{
    const KelvoRenderBackendState *r = &g_kelvo.render;
    if (!hdr_composition() || r->paper_white_nits <= 0.0f) return r->display_hdr_headroom;
    // In extended linear output 1.0 stands for 80 nits, so headroom times white level times 80 is
    // the display's peak in nits, and dividing by paper white gives the headroom above paper
    // white. With headroom 5, white level 2 and paper white 200: 5 * 2 * 80 = 800 nits, and 800 /
    // 200 = 4. A paper white above the peak would give less than 1 and is held at 1.
    float scaled = r->display_hdr_headroom * r->display_sdr_white_level * 80.0f / r->paper_white_nits;
    return scaled > 1.0f ? scaled : 1.0f;
}

float Kelvo_OutputSdrWhiteLevel(void)
{
    const KelvoRenderBackendState *r = &g_kelvo.render;
    if (!hdr_composition()) return 1.0f;
    // A chosen paper white of 200 nits gives 200 / 80 = 2.5; with none chosen, the display's own
    // white level is used. Outside HDR composition the level is 1, so SDR output is not scaled.
    return r->paper_white_nits > 0.0f ? r->paper_white_nits / 80.0f : r->display_sdr_white_level;
}

static float clamp_or_zero(float value, float lo, float hi)
{
    // Zero means "not set" and must survive the clamp, so it is handled before the lower limit:
    // for paper white, 0 stays 0, while 50 becomes 80 and 5000 becomes 1000.
    if (value <= 0.0f) return 0.0f;
    return value < lo ? lo : value > hi ? hi : value;
}

void Kelvo_SetOutputPaperWhiteNits(float nits)
{
    g_kelvo.render.paper_white_nits = clamp_or_zero(nits, 80.0f, 1000.0f);
}
float Kelvo_OutputPaperWhiteNits(void) { return g_kelvo.render.paper_white_nits; }
void Kelvo_SetOutputSdrContentGamma(float gamma)
{
    // A gamma of zero or less is stored as 0, others are held within 1 to 3;
    // Kelvo_RenderBackendInit starts it at 2.2.
    g_kelvo.render.sdr_content_gamma = clamp_or_zero(gamma, 1.0f, 3.0f);
}
float Kelvo_OutputSdrContentGamma(void) { return g_kelvo.render.sdr_content_gamma; }

KelvoTextureFormat Kelvo_SwapchainFormat(void)
{
    switch ((SDL_GPUTextureFormat)g_kelvo.render.swapchain_format) {
        case SDL_GPU_TEXTUREFORMAT_B8G8R8A8_UNORM:
            return KELVO_TEXTURE_FORMAT_BGRA8;
        case SDL_GPU_TEXTUREFORMAT_B8G8R8A8_UNORM_SRGB:
            return KELVO_TEXTURE_FORMAT_BGRA8_SRGB;
        case SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM:
            return KELVO_TEXTURE_FORMAT_RGBA8;
        case SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM_SRGB:
            return KELVO_TEXTURE_FORMAT_RGBA8_SRGB;
        case SDL_GPU_TEXTUREFORMAT_R16G16B16A16_FLOAT:
            return KELVO_TEXTURE_FORMAT_RGBA16F;
        case SDL_GPU_TEXTUREFORMAT_R10G10B10A2_UNORM:
            return KELVO_TEXTURE_FORMAT_RGB10A2;
        // Covers formats without a Kelvo counterpart, and the zero the record holds before a swap
        // chain is configured.
        default:
            return KELVO_TEXTURE_FORMAT_NONE;
    }
}

int Kelvo_WaitForPresentationSlot(void)
{
    if (!g_kelvo.render.device || !g_kelvo.window) {
        KelvoRender_Error("Cannot wait for presentation without a GPU device and window");
        return 0;
    }
    // Start-up allows one frame in flight, so this blocks while the GPU is still busy with the
    // frame before.
    if (!SDL_WaitForGPUSwapchain(g_kelvo.render.device, g_kelvo.window)) {
        KelvoRender_Error("SDL_WaitForGPUSwapchain failed: %s", KelvoRender_SdlError());
        return 0;
    }
    return 1;
}

// ---- Start-up and shutdown ------------------------------------------------------------------

static SDL_GPUSampler *create_present_sampler(SDL_GPUFilter filter)
{
    SDL_GPUSamplerCreateInfo info = {};
    info.min_filter = filter;
    info.mag_filter = filter;
    info.mipmap_mode = SDL_GPU_SAMPLERMIPMAPMODE_NEAREST;
    // Clamping keeps linear filtering at the picture's border from mixing in texels of the
    // opposite edge.
    info.address_mode_u = SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE;
    info.address_mode_v = SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE;
    info.address_mode_w = SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE;
    // Only the top level is ever sampled.
    info.min_lod = 0.0f;
    info.max_lod = 0.0f;
    SDL_GPUSampler *sampler = SDL_CreateGPUSampler(g_kelvo.render.device, &info);
    if (!sampler) KelvoRender_Error("SDL_CreateGPUSampler failed: %s", KelvoRender_SdlError());
    return sampler;
}

// Stops at the first required object that fails and leaves those already made in the record;
// Kelvo_RenderBackendInit then has Kelvo_RenderBackendShutdown release them.
static int init_presentation_objects(void)
{
    KelvoRenderBackendState *r = &g_kelvo.render;
    const KelvoShaderForm *form = KelvoRender_ShaderForm();
    if (!form) {
        KelvoRender_Error("GPU backend does not support Kelvo compiled shader formats");
        return 0;
    }
    Kelvo_LogInfo("kelvo", "Loading %s shaders for SDL GPU driver '%s'", form->name, Kelvo_RenderDriverName());
    r->fullscreen_vertex_shader = KelvoRender_LoadShader("fullscreen.vert", 0, 0, 0, 0);
    if (!r->fullscreen_vertex_shader) return 0;
    r->fullscreen_fragment_shader = KelvoRender_LoadShader("fullscreen.frag", 1, 1, 1, 0);
    if (!r->fullscreen_fragment_shader) return 0;
    // Without its fixed forms the unfixed shader draws every layer: the same pixels, dearer.
    r->fullscreen_fixed[0].fragment = KelvoRender_LoadShader("fullscreen_s0.frag", 1, 1, 1, 0);
    r->fullscreen_fixed[1].fragment = KelvoRender_LoadShader("fullscreen_s1.frag", 1, 1, 1, 0);
    r->linear_sampler = create_present_sampler(SDL_GPU_FILTER_LINEAR);
    if (!r->linear_sampler) return 0;
    r->nearest_sampler = create_present_sampler(SDL_GPU_FILTER_NEAREST);
    if (!r->nearest_sampler) return 0;
    // The pipelines are built for the swap chain's format, so configure_swapchain must have run.
    // Making both now lets a failure end start-up instead of turning up while drawing.
    SDL_GPUTextureFormat format = (SDL_GPUTextureFormat)r->swapchain_format;
    return Kelvo_PipelineForTarget(format, KELVO_BLEND_OPAQUE) && Kelvo_PipelineForTarget(format, KELVO_BLEND_ALPHA);
}

// Counts the devices made, so that objects kept for the whole run can tell a device they
// were made on from a newer one.
static uint32_t device_generation;

// The first device is generation 1, and 0 means there is none. After a shutdown and a new start
// the value is 2, so an object marked 1 is known to belong to the old device.
uint32_t Kelvo_RenderDeviceGeneration(void) { return g_kelvo.render.device ? device_generation : 0; }

// Brings up the device, swap chain and presentation objects in that order. Until r->device is set,
// a failure must destroy the local device itself, because Kelvo_RenderBackendShutdown returns at
// once when the record holds none.
int Kelvo_RenderBackendInit(void)
{
    KelvoRenderBackendState *r = &g_kelvo.render;
    r->sdr_content_gamma = 2.2f;

    SDL_PropertiesID props = SDL_CreateProperties();
    SDL_GPUDevice *device = nullptr;
    if (props) {
        SDL_SetBooleanProperty(props, "SDL.gpu.device.create.debugmode", false);
        SDL_SetBooleanProperty(props, "SDL.gpu.device.create.shaders.msl", false);
        // SDL picks a backend that takes one of the shader formats declared here, SPIR-V or DXIL,
        // so they must match the compiled shaders that are shipped.
        SDL_SetBooleanProperty(props, "SDL.gpu.device.create.shaders.spirv", true);
        SDL_SetBooleanProperty(props, "SDL.gpu.device.create.shaders.dxil", true);
        // These features are on by default and limit which devices are accepted; turning them off
        // lets in hardware that lacks them.
        SDL_SetBooleanProperty(props, "SDL.gpu.device.create.feature.clip_distance", false);
        SDL_SetBooleanProperty(props, "SDL.gpu.device.create.feature.depth_clamping", false);
        SDL_SetBooleanProperty(props, "SDL.gpu.device.create.feature.indirect_draw_first_instance", false);
        device = SDL_CreateGPUDeviceWithProperties(props);
        SDL_DestroyProperties(props);
    }
    // Also reached when the properties could not be made, since device is then still null.
    if (!device) {
        KelvoRender_Error("SDL_CreateGPUDevice failed: %s", KelvoRender_SdlError());
        return 0;
    }
    // One frame in flight keeps input delay low, at the price of the CPU waiting for the GPU more
    // often.
    if (!SDL_SetGPUAllowedFramesInFlight(device, 1)) {
        KelvoRender_Error("SDL_SetGPUAllowedFramesInFlight failed: %s", KelvoRender_SdlError());
        SDL_DestroyGPUDevice(device);
        return 0;
    }
    if (!SDL_ClaimWindowForGPUDevice(device, g_kelvo.window)) {
        KelvoRender_Error("SDL_ClaimWindowForGPUDevice failed: %s", KelvoRender_SdlError());
        SDL_DestroyGPUDevice(device);
        return 0;
    }
    // Recorded before the steps below, which read the device from the record.
    r->device = device;
    ++device_generation;
    KelvoRender_DetectDeviceKind();
    read_display_values();
    // The output starts in SDR; HDR comes later through Kelvo_SetOutputHdr.
    if (!configure_swapchain(0)) {
        SDL_ReleaseWindowFromGPUDevice(device, g_kelvo.window);
        SDL_DestroyGPUDevice(device);
        r->device = nullptr;
        return 0;
    }
    if (!init_presentation_objects()) {
        Kelvo_RenderBackendShutdown();
        return 0;
    }
    return 1;
}

void Kelvo_RenderBackendShutdown(void)
{
    KelvoRenderBackendState *r = &g_kelvo.render;
    if (!r->device) return;
    // The GPU may still be using the objects released below, so its work has to finish first.
    SDL_WaitForGPUIdle(r->device);
    // These helpers run while the record still holds the device their objects were made on.
    KelvoRender_ReleaseKeptFrame();
    KelvoRender_ForgetLastUpload();
    KelvoRender_ReleasePixelSlots();
    KelvoRender_ReleaseLiveTextures();
    KelvoRender_ReleaseFullscreenPipelines();
    // The null tests let this also clean up a start that stopped halfway. The pointers are cleared
    // afterwards, so a later start that fails early does not release them a second time.
    if (r->linear_sampler) SDL_ReleaseGPUSampler(r->device, r->linear_sampler);
    if (r->nearest_sampler) SDL_ReleaseGPUSampler(r->device, r->nearest_sampler);
    if (r->fullscreen_fragment_shader) SDL_ReleaseGPUShader(r->device, r->fullscreen_fragment_shader);
    for (KelvoFullscreenForm &form : r->fullscreen_fixed) {
        if (form.fragment) SDL_ReleaseGPUShader(r->device, form.fragment);
        form.fragment = nullptr;
    }
    if (r->fullscreen_vertex_shader) SDL_ReleaseGPUShader(r->device, r->fullscreen_vertex_shader);
    r->linear_sampler = r->nearest_sampler = nullptr;
    r->fullscreen_fragment_shader = r->fullscreen_vertex_shader = nullptr;
    // The window's swap chain belongs to the device, so it is released before the device is
    // destroyed.
    if (g_kelvo.window) SDL_ReleaseWindowFromGPUDevice(r->device, g_kelvo.window);
    SDL_DestroyGPUDevice(r->device);
    // Cleared last: from here on a second shutdown does nothing and Kelvo_RenderDeviceGeneration
    // returns 0.
    r->device = nullptr;
}
