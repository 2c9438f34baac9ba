/*
 * Runs the FSR3 upscaler for the scene: it finds a shader profile that works, allocates the
 * resources shared with the scene, then checks and issues one upscale per call. Creation tries the
 * backend's profiles in order until one yields a context, and only then builds the shared textures
 * and the zeroed depth buffer. A dispatch first clears the previous result, checks the request,
 * translates it into the FSR description and publishes new results only after every step has
 * succeeded. The accessors read that published state, so they must be called after the dispatch
 * whose results they return. Retained motion is tracked apart from the rest and can outlive later
 * dispatches.
 */
#include "scene/temporal_upscaler.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/log.h"

static const char *const channel = "fsr3";

// Formats the message into last_error, cut to 255 characters, logs it and returns 0, so a caller
// can write `return fail(...)`. While creating, the object is freed right afterwards, so there
// only the log keeps the reason.
static int fail(KelvoTemporalUpscaler *u, const char *format, ...) KELVO_PRINTF(2, 3);
static int fail(KelvoTemporalUpscaler *u, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(u->last_error, sizeof u->last_error, format, args);
    va_end(args);
    Kelvo_LogError(channel, "%s", u->last_error);
    return 0;
}

// Passed to the FSR context as its message callback when debug_checking is set. Wide text is
// narrowed by hand: printable ASCII (32 to 126) is kept and any other character, a newline
// included, becomes '?'.
static void on_message(uint32_t type, const wchar_t *message)
{
    char text[512];
    size_t n = 0;
    // Stops at 511 characters to leave room for the terminator; a null message gives an empty
    // string.
    for (; message && message[n] && n + 1 < sizeof text; ++n)
        text[n] = message[n] >= 32 && message[n] < 127 ? (char)message[n] : '?';
    text[n] = 0;
    if (type == FFX_MESSAGE_TYPE_ERROR)
        Kelvo_LogError(channel, "%s", text);
    else
        Kelvo_LogWarn(channel, "%s", text);
}

// ---- Creation ----

static void release_shared(KelvoTemporalUpscaler *u)
{
    const KelvoFsr3Gpu *gpu = KelvoFsr3Backend_Gpu();
    KelvoTexture *textures[] = {u->dilated_depth, u->scratch_motion_vectors, u->retained_motion_vectors};
    for (KelvoTexture *t : textures)
        if (t) gpu->destroy_texture(t);
    if (u->reconstructed_depth) gpu->destroy_buffer(u->reconstructed_depth);
    // current_motion_vectors is only an alias of the scratch or the retained texture, so it is
    // cleared here but not destroyed, which would free the same texture twice.
    u->dilated_depth = u->scratch_motion_vectors = u->retained_motion_vectors = u->current_motion_vectors = nullptr;
    u->reconstructed_depth = nullptr;
}

// Adds a reason to the list, separated by "; " unless it is the first. A reason that does not fit
// is cut, and once the list is full (511 characters in the 512-byte buffer) further ones are
// dropped.
static void append_reason(char *reasons, size_t size, const char *reason)
{
    const size_t used = strlen(reasons);
    if (used >= size - 1) return;
    snprintf(reasons + used, size - used, "%s%s", used ? "; " : "", reason);
}

// One profile with or without direct history; 1 when its context was kept.
static int try_profile(KelvoTemporalUpscaler *u, int32_t profile, int32_t direct, char *reasons, size_t size)
{
    KelvoFsr3Backend *backend = KelvoFsr3Backend_Create(profile, direct);
    char reason[256];
    if (!backend) {
        snprintf(reason, sizeof reason, "%s%s failed at %s (0x%08x)", KelvoFsr3Backend_ProfileName(nullptr),
                 direct ? " direct-history" : "", "backend creation", FFX_ERROR_BACKEND_API_ERROR);
        append_reason(reasons, size, reason);
        Kelvo_LogWarn(channel, "%s; trying the next complete profile", reason);
        return 0;
    }
    FfxFsr3UpscalerContextDescription desc = {};
    // These depth flags go with the swapped camera_near and camera_far in the dispatch; change
    // them together.
    desc.flags = FFX_FSR3UPSCALER_ENABLE_HIGH_DYNAMIC_RANGE | FFX_FSR3UPSCALER_ENABLE_DEPTH_INVERTED |
                 FFX_FSR3UPSCALER_ENABLE_DEPTH_INFINITE;
    if (u->desc.debug_checking) {
        desc.flags |= FFX_FSR3UPSCALER_ENABLE_DEBUG_CHECKING;
        desc.message_callback = on_message;
    }
    desc.max_render_width = u->desc.max_render_width;
    desc.max_render_height = u->desc.max_render_height;
    desc.max_upscale_width = u->desc.display_width;
    desc.max_upscale_height = u->desc.display_height;
    KelvoFsr3Backend_GetInterface(backend, &desc.backend_interface);
    // Counts only tries that reach context creation; a profile whose backend could not be created
    // is left out.
    u->contexts_tried++;
    FfxErrorCode code = ffxFsr3UpscalerContextCreate(&u->context, &desc);
    if (code == FFX_OK) {
        // The backend has its own last step after the context exists, and a profile counts as
        // working only when both succeed.
        if (KelvoFsr3Backend_FinishInitialization(backend)) {
            u->backend = backend;
            u->context_created = 1;
            KelvoFsr3Backend_AppendFallbackReason(backend, reasons);
            return 1;
        }
        ffxFsr3UpscalerContextDestroy(&u->context);
        // The create call returned FFX_OK, so the code is replaced to keep the message below from
        // reporting a success value.
        code = FFX_ERROR_BACKEND_API_ERROR;
    }
    // Profile name and failed pipeline are read from the backend, so the text must be built before
    // the backend is destroyed.
    snprintf(reason, sizeof reason, "%s%s failed at %s (0x%08x)", KelvoFsr3Backend_ProfileName(backend),
             direct ? " direct-history" : "", KelvoFsr3Backend_LastFailedPipeline(backend), code);
    append_reason(reasons, size, reason);
    Kelvo_LogWarn(channel, "%s; trying the next complete profile", reason);
    KelvoFsr3Backend_Destroy(backend);
    return 0;
}

static KelvoTexture *shared_texture(KelvoTextureFormat format, uint32_t w, uint32_t h, const char *name)
{
    KelvoTextureDesc desc = {
        (int32_t)w,
        (int32_t)h,
        1,
        format,
        KELVO_TEXTURE_USAGE_SAMPLED | KELVO_TEXTURE_USAGE_COMPUTE_READ | KELVO_TEXTURE_USAGE_COMPUTE_WRITE,
        0,
        name};
    return KelvoFsr3Backend_Gpu()->create_texture(&desc);
}

// Allocates at the largest render size, so a dispatch at a smaller size needs no new resources. On
// failure, whatever was already created stays in `u` for KelvoTemporalUpscaler_Destroy to release.
static int create_shared(KelvoTemporalUpscaler *u)
{
    const uint32_t w = u->desc.max_render_width, h = u->desc.max_render_height;
    u->dilated_depth = shared_texture(KELVO_TEXTURE_FORMAT_R32F, w, h, "FSR3 shared dilated depth");
    u->scratch_motion_vectors = shared_texture(KELVO_TEXTURE_FORMAT_RG16F, w, h, "FSR3 scratch dilated motion vectors");
    if (u->desc.retain_motion_vectors)
        u->retained_motion_vectors =
            shared_texture(KELVO_TEXTURE_FORMAT_RG16F, w, h, "FSR3 retained dilated motion vectors");
    u->current_motion_vectors = u->scratch_motion_vectors;
    if (!u->dilated_depth || !u->scratch_motion_vectors ||
        (u->desc.retain_motion_vectors && !u->retained_motion_vectors))
        return 0;
    // Four bytes per render pixel, computed in 64 bits because the buffer size field holds 32:
    // 1920x1080 gives 8,294,400 bytes, while 65536x16384 gives exactly 4,294,967,296 and is
    // refused instead of wrapping to 0.
    const uint64_t bytes = (uint64_t)w * h * 4u;
    if (bytes >= 0x100000000ull) return 0;
    const KelvoFsr3Gpu *gpu = KelvoFsr3Backend_Gpu();
    KelvoBufferDesc desc = {(uint32_t)bytes, KELVO_BUFFER_USAGE_COMPUTE_READ | KELVO_BUFFER_USAGE_COMPUTE_WRITE, 0,
                            "FSR3 shared reconstructed depth"};
    u->reconstructed_depth = gpu->create_buffer(&desc);
    if (!u->reconstructed_depth) return 0;
    // The depth buffer starts out as zeros, uploaded from a temporary block.
    void *zeros = calloc(1, (size_t)bytes);
    KelvoCommandBuffer *cb = zeros ? gpu->acquire_command_buffer() : nullptr;
    int ok = cb && gpu->upload_buffer(cb, u->reconstructed_depth, 0, zeros, (uint32_t)bytes);
    // An acquired command buffer is either submitted or cancelled, never dropped; the comma
    // expression cancels it and keeps ok at 0.
    if (cb) ok = ok ? gpu->submit_command_buffer(cb) : (gpu->cancel_command_buffer(cb), 0);
    free(zeros);
    if (!ok) return 0;
    // The backend is told only after the clear has been submitted without error.
    KelvoFsr3Backend_SetReconstructedDepthInitialized(u->backend, u->reconstructed_depth);
    return 1;
}

// The colour formats the upscaler's output may have: red, green and blue, storage-writable.
static int writable_color_format(KelvoTextureFormat format)
{
    return format == KELVO_TEXTURE_FORMAT_RGBA8 || format == KELVO_TEXTURE_FORMAT_RG11B10F ||
           format == KELVO_TEXTURE_FORMAT_RGB10A2 || format == KELVO_TEXTURE_FORMAT_RGBA16F ||
           format == KELVO_TEXTURE_FORMAT_RGBA32F;
}

KelvoTemporalUpscaler *KelvoTemporalUpscaler_Create(const KelvoTemporalUpscalerDesc *desc)
{
    if (!desc || !desc->max_render_width || !desc->max_render_height || !desc->display_width || !desc->display_height) {
        Kelvo_LogError(channel, "invalid temporal upscaler description");
        return nullptr;
    }
    if (!writable_color_format(desc->color_format)) {
        Kelvo_LogError(channel, "the temporal upscaler cannot write colour format %d", desc->color_format);
        return nullptr;
    }
    // Zeroed memory makes all pointers null and all flags 0, which the cleanup paths and accessors
    // rely on.
    KelvoTemporalUpscaler *u = (KelvoTemporalUpscaler *)calloc(1, sizeof(KelvoTemporalUpscaler));
    if (!u) return nullptr;
    // The copy supplies the size limits that every later dispatch is checked against.
    u->desc = *desc;
    char reasons[512] = "";
    int found = 0;
    // The history targets are RGBA16F, so only that colour format may present them directly.
    for (int32_t direct = 1; direct >= 0 && !found; --direct) {
        if (direct && desc->color_format != KELVO_TEXTURE_FORMAT_RGBA16F) continue;
        // Every profile is tried with direct history before any is tried without. With three
        // profiles, an RGBA16F scene gets up to six tries and other formats up to three.
        for (int32_t profile = 0; profile < KelvoFsr3Backend_ProfileCount() && !found; ++profile)
            found = try_profile(u, profile, direct, reasons, sizeof reasons);
    }
    if (!found) {
        fail(u, "ffxFsr3UpscalerContextCreate failed (0x%08x): %s", FFX_ERROR_BACKEND_API_ERROR,
             reasons[0] ? reasons : "no shader profile");
        // A plain free is enough here, since no try left a backend, context or shared resource
        // behind.
        free(u);
        return nullptr;
    }
    if (!create_shared(u)) {
        fail(u, "could not allocate FSR shared resources");
        KelvoTemporalUpscaler_Destroy(u);
        return nullptr;
    }
    return u;
}

// Accepts null and a partly built object. The context goes before the backend, because it was
// created on that backend's interface.
void KelvoTemporalUpscaler_Destroy(KelvoTemporalUpscaler *u)
{
    if (!u) return;
    if (u->context_created) ffxFsr3UpscalerContextDestroy(&u->context);
    release_shared(u);
    KelvoFsr3Backend_Destroy(u->backend);
    free(u);
}

// ---- Dispatch ----

static int covers(const KelvoTexture *t, uint32_t w, uint32_t h)
{
    // The signs are tested before the casts, since -1 would turn into 4294967295 and seem to cover
    // any size.
    return t->width >= 0 && t->height >= 0 && (uint32_t)t->width >= w && (uint32_t)t->height >= h;
}

// All the requested usage bits must be present, not just one of them.
static int has(const KelvoTexture *t, uint32_t usage) { return (t->usage & usage) == usage; }

// The checks of a request, in order; 1 when it may go to the upscaler.
static int check(KelvoTemporalUpscaler *u, const KelvoTemporalDispatch *d, KelvoTexture *output)
{
    if (!d->command_buffer || !d->color || !d->depth || !d->motion_vectors || !output)
        return fail(u, "missing command buffer or required FSR input");
    if (!d->render_width || !d->render_height || !d->output_width || !d->output_height ||
        d->render_width > u->desc.max_render_width || d->render_height > u->desc.max_render_height ||
        d->output_width > u->desc.display_width || d->output_height > u->desc.display_height)
        return fail(u, "FSR dispatch dimensions exceed the configured context");
    if (!covers(d->color, d->render_width, d->render_height) || !covers(d->depth, d->render_width, d->render_height) ||
        !covers(d->motion_vectors, d->render_width, d->render_height) ||
        !covers(output, d->output_width, d->output_height))
        return fail(u, "FSR resource dimensions do not cover the dispatch dimensions");
    // The backend's alias is exempt from the compute-write test below, though it must still cover
    // the output size.
    const int direct_output = output == KelvoFsr3Backend_OutputAlias(u->backend);
    if (!has(d->color, KELVO_TEXTURE_USAGE_SAMPLED | KELVO_TEXTURE_USAGE_COMPUTE_READ) ||
        !has(d->depth, KELVO_TEXTURE_USAGE_COMPUTE_READ) || !has(d->motion_vectors, KELVO_TEXTURE_USAGE_COMPUTE_READ) ||
        (!direct_output && !has(output, KELVO_TEXTURE_USAGE_COMPUTE_WRITE)))
        return fail(u, "FSR resources were not created with the required compute usages");
    if (d->depth->format != KELVO_TEXTURE_FORMAT_R32F)
        return fail(u, "FSR depth input must be an R32_FLOAT color texture");
    if (d->reactive_mask && (!covers(d->reactive_mask, d->render_width, d->render_height) ||
                             !has(d->reactive_mask, KELVO_TEXTURE_USAGE_SAMPLED)))
        return fail(u, "invalid FSR reactive mask");
    const KelvoTexture *tcm = d->transparency_and_composition_mask;
    if (tcm && (!covers(tcm, d->render_width, d->render_height) || !has(tcm, KELVO_TEXTURE_USAGE_COMPUTE_READ)))
        return fail(u, "invalid FSR transparency/composition mask");
    if (d->use_retained_motion && !u->retained_motion_vectors)
        return fail(u, "retained FSR motion was not enabled for this context");
    // Written as !(x > 0) so that NaN is rejected along with zero and negative values.
    if (!(d->frame_time_ms > 0.0f) || !(d->pre_exposure > 0.0f) || !(d->camera_near > 0.0f) ||
        !(d->vertical_fov > 0.0f))
        return fail(u, "invalid FSR timing, exposure, or camera values");
    return 1;
}

static FfxResource read_resource(KelvoTexture *t, const wchar_t *name)
{
    return KelvoFsr3Backend_TextureResource(t, name, FFX_RESOURCE_STATE_COMPUTE_READ);
}

static FfxResource written_resource(KelvoTexture *t, const wchar_t *name)
{
    return KelvoFsr3Backend_TextureResource(t, name, FFX_RESOURCE_STATE_UNORDERED_ACCESS);
}

int KelvoTemporalUpscaler_Dispatch(KelvoTemporalUpscaler *u, const KelvoTemporalDispatch *d)
{
    if (!u) return 0;
    // Cleared before any check, so a failed call leaves the per-dispatch accessors returning null
    // instead of the previous frame's textures.
    u->dispatched = 0;
    u->borrowed_output = nullptr;
    if (!d) return fail(u, "missing command buffer or required FSR input");
    // Sharpening or the debug view turns direct history off for this dispatch alone; d->output is
    // then required and must be compute-writable.
    const int direct = KelvoFsr3Backend_UsesDirectHistory(u->backend) && !d->sharpening && !d->debug_view;
    KelvoTexture *output = direct ? KelvoFsr3Backend_OutputAlias(u->backend) : d->output;
    if (!check(u, d, output)) return 0;
    // A reset drops the retained motion from before it; a successful retained dispatch below makes
    // it valid again.
    if (d->reset) u->retained_valid = 0;
    KelvoFsr3Backend_BeginDispatch(u->backend);

    // Two textures let one frame's motion survive later ones. If frame 1 uses the retained texture
    // and frame 2 the scratch one, the retained accessor still returns frame 1's vectors after
    // frame 2.
    KelvoTexture *motion = d->use_retained_motion ? u->retained_motion_vectors : u->scratch_motion_vectors;
    FfxFsr3UpscalerDispatchDescription f = {};
    f.command_list = d->command_buffer;
    f.color = read_resource(d->color, L"Kelvo FSR input color");
    f.depth = read_resource(d->depth, L"Kelvo FSR input depth");
    f.motion_vectors = read_resource(d->motion_vectors, L"Kelvo FSR motion vectors");
    // Optional inputs that are null leave their zero-initialised resource in the description.
    if (d->exposure) f.exposure = read_resource(d->exposure, L"Kelvo FSR exposure");
    if (d->reactive_mask) f.reactive = read_resource(d->reactive_mask, L"Kelvo FSR reactive mask");
    if (d->transparency_and_composition_mask)
        f.transparency_and_composition =
            read_resource(d->transparency_and_composition_mask, L"Kelvo FSR transparency mask");
    f.dilated_depth = written_resource(u->dilated_depth, L"Kelvo FSR dilated depth");
    f.dilated_motion_vectors =
        written_resource(motion, d->use_retained_motion ? L"Kelvo FSR retained dilated motion vectors"
                                                        : L"Kelvo FSR scratch dilated motion vectors");
    f.reconstructed_previous_nearest_depth = KelvoFsr3Backend_BufferResource(
        u->reconstructed_depth, 4, L"Kelvo FSR reconstructed depth", FFX_RESOURCE_STATE_UNORDERED_ACCESS);
    f.output = written_resource(output, L"Kelvo FSR output");
    f.jitter_offset[0] = d->jitter_x;
    f.jitter_offset[1] = d->jitter_y;
    f.motion_vector_scale[0] = d->motion_vector_scale_x;
    f.motion_vector_scale[1] = d->motion_vector_scale_y;
    f.render_width = d->render_width;
    f.render_height = d->render_height;
    f.upscale_width = d->output_width;
    f.upscale_height = d->output_height;
    f.enable_sharpening = d->sharpening != 0;
    f.sharpness = d->sharpness < 0.0f ? 0.0f : d->sharpness > 1.0f ? 1.0f : d->sharpness;
    f.frame_time_delta = d->frame_time_ms;
    f.pre_exposure = d->pre_exposure;
    f.reset = d->reset != 0;
    f.camera_near = 3.402823466e38f;  // inverted infinite depth: near and far swap
    f.camera_far = d->camera_near;
    f.camera_fov_angle_vertical = d->vertical_fov;
    f.view_space_to_meters_factor = d->view_space_to_meters;
    f.flags = d->debug_view ? (uint32_t)FFX_FSR3UPSCALER_DISPATCH_DRAW_DEBUG_VIEW : 0u;

    const FfxErrorCode code = ffxFsr3UpscalerContextDispatch(&u->context, &f);
    if (code != FFX_OK) {
        // The failed dispatch may already have written part of the retained texture, so its
        // earlier contents no longer count as valid.
        if (d->use_retained_motion) u->retained_valid = 0;
        return fail(u, "ffxFsr3UpscalerContextDispatch failed (0x%08x)", code);
    }
    // FFX_OK alone is not enough: the backend keeps its own record of whether the queued jobs ran.
    if (!KelvoFsr3Backend_LastExecutionSucceeded(u->backend))
        return fail(u, "FSR backend did not execute the queued GPU jobs");
    if (direct) {
        u->borrowed_output = KelvoFsr3Backend_BorrowedOutputTarget(u->backend);
        if (!u->borrowed_output) return fail(u, "FSR direct-history accumulate did not expose its output target");
    }
    // Results are published only from here on, after the last possible failure.
    u->last_error[0] = 0;
    u->dispatched = 1;
    u->current_motion_vectors = motion;
    if (d->use_retained_motion) u->retained_valid = 1;
    return 1;
}

// ---- Accessors ----

KelvoTexture *KelvoTemporalUpscaler_DilatedDepth(const KelvoTemporalUpscaler *u)
{
    return u && u->dispatched ? u->dilated_depth : nullptr;
}
KelvoTexture *KelvoTemporalUpscaler_DilatedMotionVectors(const KelvoTemporalUpscaler *u)
{
    return u && u->dispatched ? u->current_motion_vectors : nullptr;
}
KelvoTexture *KelvoTemporalUpscaler_OutputTarget(const KelvoTemporalUpscaler *u)
{
    // Null after a successful dispatch means the image went to the caller's own output texture.
    return u && u->dispatched ? u->borrowed_output : nullptr;
}
KelvoTexture *KelvoTemporalUpscaler_RetainedDilatedMotionVectors(const KelvoTemporalUpscaler *u)
{
    // Depends on retained_valid, not on `dispatched`, so it can return a texture after a scratch
    // dispatch.
    return u && u->retained_valid ? u->retained_motion_vectors : nullptr;
}
void KelvoTemporalUpscaler_InvalidateRetainedMotionVectors(KelvoTemporalUpscaler *u)
{
    if (u) u->retained_valid = 0;
}
int32_t KelvoTemporalUpscaler_UsesDirectHistory(const KelvoTemporalUpscaler *u)
{
    // Describes the chosen backend, not the last dispatch: a sharpened frame still gives 1 here
    // while the output target is null.
    return u ? KelvoFsr3Backend_UsesDirectHistory(u->backend) : 0;
}
const char *KelvoTemporalUpscaler_LastError(const KelvoTemporalUpscaler *u)
{
    // Points into the object, so the text changes with the next dispatch and ends with the object.
    // It is empty after a successful dispatch.
    return u ? u->last_error : "invalid temporal upscaler";
}

int KelvoTemporalUpscaler_GetProfileInfo(const KelvoTemporalUpscaler *u, KelvoSceneTemporalProfileInfo *out)
{
    // On failure `out` is left untouched.
    if (!u || !u->backend || !out) return 0;
    memset(out, 0, sizeof *out);
    out->manifest_schema = KelvoFsr3Backend_ManifestSchema();
    out->manifest_hash = KelvoFsr3Backend_ManifestHash();
    out->profile_name = KelvoFsr3Backend_ProfileName(u->backend);
    out->render_driver = Kelvo_RenderDriverName();
    out->fallback_reason = KelvoFsr3Backend_FallbackReason(u->backend);
    out->atomic_layout = KelvoFsr3Backend_AtomicLayout(u->backend);
    out->contexts_tried = u->contexts_tried;
    out->fp16 = KelvoFsr3Backend_UsesFp16(u->backend);
    out->wave_spd = KelvoFsr3Backend_UsesWaveSpd(u->backend);
    out->lanczos_lut = KelvoFsr3Backend_UsesLanczosLut(u->backend);
    out->direct_history = KelvoFsr3Backend_UsesDirectHistory(u->backend);
    return 1;
}
