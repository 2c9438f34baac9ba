// The program's own temporal upscaler behind the calls of fsr3_interface.h. Each dispatch runs,
// as backend jobs: the once-only clears of its pyramid resources, the clear of the reconstructed
// depth; a prepare pass that dilates depth and motion (the nearest of each 3 x 3 neighbourhood);
// a reprojecting accumulate that resamples the jittered colour with a Lanczos-2 table, clamps the
// reprojected history to the neighbourhood and blends it with a weight that grows with the
// number of frames it has held; then, when asked, a contrast-adaptive sharpen into the output,
// or the debug view. History ping-pongs between two targets.
#include <math.h>
#include <string.h>

#include "scene/fsr3_interface.h"

// Turns a frame description into a short, ordered queue of backend jobs and keeps the state that
// has to survive between frames. Creation builds that state inside the caller's opaque context: a
// copy of the callback table, the pipelines, the textures, and last a tag that marks it usable. A
// dispatch checks its arguments, registers the caller's resources, schedules the passes, executes
// them and unregisters again. Only when all of this succeeds does it swap the history targets and
// count the frame, so a failed dispatch leaves the history index as it was. The size and jitter
// helpers need no context.
static const double quality_ratios[4] = {1.0, 1.5, 1.7, 2.0};

// Divides each display side by the mode's ratio and drops the fraction: 1920 x 1080 gives 1280 x
// 720 in mode 1 and 1129 x 635 in mode 2.
FfxErrorCode ffxFsr3UpscalerGetRenderResolutionFromQualityMode(uint32_t *out_w, uint32_t *out_h, uint32_t display_w,
                                                               uint32_t display_h, uint32_t quality)
{
    if (!out_w || !out_h) return FFX_ERROR_INVALID_POINTER;
    // The mode is unsigned, so this one test keeps the index inside the four-entry ratio table.
    if (quality > 3) return FFX_ERROR_INVALID_ENUM;
    *out_w = (uint32_t)((double)display_w / quality_ratios[quality]);
    *out_h = (uint32_t)((double)display_h / quality_ratios[quality]);
    return FFX_OK;
}

// Returns 0 for a width that is not positive, and ffxFsr3UpscalerGetJitterOffset rejects that
// count.
int32_t ffxFsr3UpscalerGetJitterPhaseCount(int32_t render_width, int32_t display_width)
{
    if (render_width <= 0 || display_width <= 0) return 0;
    const double ratio = (double)display_width / (double)render_width;
    // The ratio is squared because the display pixels covered by one render pixel grow with area.
    // Native size gives 8 phases, 1280 to 1920 gives 8 * 2.25 = 18, and a ratio of 2 gives 32.
    const int32_t count = (int32_t)ceil(8.0 * ratio * ratio);
    return count > 1 ? count : 1;
}

// Mirrors the digits of the index in the given base behind the point, which spreads successive
// results evenly over 0 to 1. Index 3 in base 2 has the digits 1 and 1, so the result is 0.5 +
// 0.25 = 0.75. Index 0 skips the loop and gives 0.
static float halton(int32_t index, int32_t base)
{
    float f = 1.0f, result = 0.0f;
    for (int32_t i = index; i > 0; i /= base) {
        f /= (float)base;
        result += f * (float)(i % base);
    }
    return result;
}

// Uses base 2 for x and base 3 for y so that the two axes do not repeat together. Phase 0 gives x
// = 1/2 - 0.5 = 0 and y = 1/3 - 0.5, about -0.167.
FfxErrorCode ffxFsr3UpscalerGetJitterOffset(float *out_x, float *out_y, int32_t index, int32_t phase_count)
{
    if (!out_x || !out_y) return FFX_ERROR_INVALID_POINTER;
    if (phase_count <= 0) return FFX_ERROR_INVALID_ARGUMENT;
    // The remainder of a negative number is negative in C++, so the count is added and the
    // remainder taken again: index -1 with 8 phases becomes 7. The sequence is then read from i +
    // 1, because index 0 would give the corner offset -0.5 on both axes.
    const int32_t i = ((index % phase_count) + phase_count) % phase_count;
    *out_x = halton(i + 1, 2) - 0.5f;
    *out_y = halton(i + 1, 3) - 0.5f;
    return FFX_OK;
}

// ---- The context ----

enum {
    // These are positions in the context's own resource array, not the identifiers given to the
    // backend. RES_HISTORY_1 and RES_HISTORY_2 must stay next to each other, because
    // schedule_frame adds 0 or 1 to the first to pick one.
    RES_LANCZOS,
    RES_EXPOSURE,
    RES_HISTORY_1,
    RES_HISTORY_2,
    RES_REACTIVE_MASKS,
    RES_FARTHEST_DEPTH,
    RES_FARTHEST_DEPTH_MIP1,
    RES_LUMA_INSTABILITY,
    RES_NEW_LOCKS,
    RES_CURRENT_LUMA,
    RES_SPD_MIPS,
    RES_SPD_ATOMIC,
    RES_COUNT,
};
enum { LANCZOS_SIZE = 128 };
// Both accumulate variants are built up front, so sharpening can be switched from one dispatch to
// the next without creating a pipeline.
static const uint32_t used_passes[] = {FFX_FSR3UPSCALER_PASS_PREPARE_INPUTS, FFX_FSR3UPSCALER_PASS_ACCUMULATE,
                                       FFX_FSR3UPSCALER_PASS_ACCUMULATE_SHARPEN, FFX_FSR3UPSCALER_PASS_RCAS,
                                       FFX_FSR3UPSCALER_PASS_DEBUG_VIEW};
// Marks a context that create has finished; state_of accepts no other.
static const uint32_t context_magic = 0x4b465233u;

// Lives in the words of the opaque context through a cast and is started by clearing its bytes, so
// its members must stay plain data for which all-zero means empty.
struct UpscalerState {
    uint32_t magic;
    // A copy of the caller's description, including the callback table, so the caller need not
    // keep the original.
    FfxFsr3UpscalerContextDescription desc;
    uint32_t effect_context;
    FfxPipelineState pipelines[FFX_FSR3UPSCALER_PASS_COUNT];
    // Set only after a pipeline was created, which lets cleanup tell a made pipeline from an empty
    // or failed slot.
    int32_t has_pipeline[FFX_FSR3UPSCALER_PASS_COUNT];
    FfxResourceInternal resources[RES_COUNT];
    uint32_t history;  // the history written last (0 or 1)
    // Counts successful dispatches; while it is 0 the frame is forced to reset, since no history
    // has been written yet.
    uint32_t frame;
};
static_assert(sizeof(UpscalerState) <= sizeof(FfxFsr3UpscalerContext), "the state fits the opaque context");

// The shared constant block of the prepare, accumulate and debug passes (std140-compatible).
struct UpscalerConstants {
    // The shaders read this block by offset, so the order and size of the fields must match their
    // declaration. The two-component fields come first, so each starts on the 8-byte boundary that
    // std140 asks for.
    int32_t render_size[2];
    int32_t display_size[2];
    float jitter[2];
    float motion_scale[2];  // motion vectors times this give the UV offset to the previous frame
    float pre_exposure;
    float reset;
    float frame_time_ms;
    float history_cap;  // the most frames history may stand for
    float debug;
    // Four pairs take 32 bytes and five floats another 20, so three more floats fill the block
    // from 52 to 64 bytes.
    float pad[3];
};
static_assert(sizeof(UpscalerConstants) == 64, "four vec4");

// Padding after the sharpness moves display_size to byte 16, the start of the second vec4; the
// whole block is 32 bytes.
struct RcasConstants {
    float sharpness;
    float pad[3];
    int32_t display_size[2];
    int32_t pad2[2];
};

// Gatekeeper for dispatch and destroy: a null context, or one that was destroyed or whose creation
// failed in the backend, yields null because its tag is not set.
static UpscalerState *state_of(FfxFsr3UpscalerContext *context)
{
    UpscalerState *s = context ? (UpscalerState *)context->data : nullptr;
    return s && s->magic == context_magic ? s : nullptr;
}

// Returns the context's own copy of the table, which stays at one address as long as the context
// is not moved.
static FfxInterface *iface_of(UpscalerState *s) { return &s->desc.backend_interface; }

// Also cleans up after a creation that stopped halfway, so it skips empty slots and does not look
// at the tag. The backend context goes last because the calls before it still pass its id. The
// final clearing removes the tag, and with it any further use of the context.
static void destroy_all(UpscalerState *s)
{
    FfxInterface *iface = iface_of(s);
    for (uint32_t pass = 0; pass < FFX_FSR3UPSCALER_PASS_COUNT; ++pass)
        if (s->has_pipeline[pass]) iface->fp_destroy_pipeline(iface, &s->pipelines[pass], s->effect_context);
    for (FfxResourceInternal &r : s->resources)
        if (r.internal_index) iface->fp_destroy_resource(iface, r, s->effect_context);
    iface->fp_destroy_backend_context(iface, s->effect_context);
    memset(s, 0, sizeof *s);
}

// Entries are spaced evenly in squared distance: entry 0 stands for distance 0 and entry 127 for
// distance 2, the edge of the kernel. The shader can so look up a weight without taking a square
// root. Changing the spacing or the size needs the same change there.
static void lanczos_table(float out[LANCZOS_SIZE])
{
    // Lanczos-2 weights over squared distances 0..4, so the shader indexes by d*d/4.
    for (int i = 0; i < LANCZOS_SIZE; ++i) {
        const double x = sqrt(4.0 * (double)i / (double)(LANCZOS_SIZE - 1));
        const double pi = 3.14159265358979323846;
        // At distance 0 the formula is 0 / 0, so its limit, 1, is written instead.
        out[i] = x < 1e-6 ? 1.0f : (float)(2.0 * sin(pi * x) * sin(pi * x / 2.0) / (pi * pi * x * x));
    }
}

// Creates one 2D texture and stores its handle straight into the given slot, where destroy_all
// finds it even if a later texture fails.
static FfxErrorCode create_texture(UpscalerState *s, uint32_t slot, uint32_t id, uint32_t format, uint32_t w,
                                   uint32_t h, uint32_t mips, uint32_t usage, const void *data, size_t size,
                                   const wchar_t *name)
{
    FfxCreateResourceDescription d = {};
    // Halving a render side of 1 gives 0, so both sides are raised to at least 1 here.
    d.resource_description = {FFX_RESOURCE_TYPE_TEXTURE2D, format, w > 0 ? w : 1, h > 0 ? h : 1, 1, mips, 0, usage};
    d.initial_state =
        usage & FFX_RESOURCE_USAGE_UAV ? FFX_RESOURCE_STATE_UNORDERED_ACCESS : FFX_RESOURCE_STATE_COMPUTE_READ;
    // Without initial data the texture is filled from the value array, which the zeroed record
    // leaves at zero; the size of 4 covers one four-byte pattern.
    d.init_data.type = data ? FFX_RESOURCE_INIT_DATA_TYPE_BUFFER : FFX_RESOURCE_INIT_DATA_TYPE_VALUE;
    d.init_data.size = data ? size : 4;
    d.init_data.buffer = data;
    if (id == FFX_FSR3UPSCALER_RESOURCE_IDENTIFIER_INTERNAL_UPSCALED_COLOR_1 ||
        id == FFX_FSR3UPSCALER_RESOURCE_IDENTIFIER_INTERNAL_UPSCALED_COLOR_2)
        d.init_data.type = FFX_RESOURCE_INIT_DATA_TYPE_UNINITIALIZED;  // the first frame resets it
    d.name = name;
    d.id = id;
    FfxInterface *iface = iface_of(s);
    return iface->fp_create_resource(iface, &d, s->effect_context, &s->resources[slot]);
}

// Render-sized textures follow the maximum render size and display-sized ones the maximum upscale
// size, so smaller dispatches reuse them without reallocation. The table and exposure values are
// locals, so the backend has to take the initial data during the create call.
static FfxErrorCode create_resources(UpscalerState *s)
{
    const uint32_t rw = s->desc.max_render_width, rh = s->desc.max_render_height;
    const uint32_t dw = s->desc.max_upscale_width, dh = s->desc.max_upscale_height;
    float lut[LANCZOS_SIZE];
    lanczos_table(lut);
    // Bound in place of an exposure texture when a dispatch does not supply one.
    const float exposure[2] = {1.0f, 1.0f};
    // Counts the levels of a chain that starts at half the render size, up to 6. A longer side of
    // 16 starts at 8 and passes 4, 2 and 1, giving 4 levels; 1920 starts at 960 and stops at the
    // limit of 6.
    uint32_t spd_mips = 1, side = (rw > rh ? rw : rh) / 2;
    while (side > 1 && spd_mips < 6) side /= 2, ++spd_mips;
    const struct {
        uint32_t slot, id, format, w, h, mips, usage;
        const void *data;
        size_t size;
        const wchar_t *name;
    } table[] = {
        {RES_LANCZOS, 36, FFX_SURFACE_FORMAT_R32_FLOAT, LANCZOS_SIZE, 1, 1, 0, lut, sizeof lut, L"FSR3 lanczos lut"},
        {RES_EXPOSURE, 37, FFX_SURFACE_FORMAT_R32G32_FLOAT, 1, 1, 1, 0, exposure, sizeof exposure,
         L"FSR3 default exposure"},
        {RES_HISTORY_1, FFX_FSR3UPSCALER_RESOURCE_IDENTIFIER_INTERNAL_UPSCALED_COLOR_1,
         FFX_SURFACE_FORMAT_R16G16B16A16_FLOAT, dw, dh, 1, FFX_RESOURCE_USAGE_UAV, nullptr, 0,
         L"FSR3 internal upscaled color 1"},
        {RES_HISTORY_2, FFX_FSR3UPSCALER_RESOURCE_IDENTIFIER_INTERNAL_UPSCALED_COLOR_2,
         FFX_SURFACE_FORMAT_R16G16B16A16_FLOAT, dw, dh, 1, FFX_RESOURCE_USAGE_UAV, nullptr, 0,
         L"FSR3 internal upscaled color 2"},
        {RES_REACTIVE_MASKS, 14, FFX_SURFACE_FORMAT_R8G8_UNORM, rw, rh, 1, FFX_RESOURCE_USAGE_UAV, nullptr, 0,
         L"FSR3 dilated reactive masks"},
        {RES_FARTHEST_DEPTH, 30, FFX_SURFACE_FORMAT_R16_FLOAT, rw, rh, 1, FFX_RESOURCE_USAGE_UAV, nullptr, 0,
         L"FSR3 farthest depth"},
        {RES_FARTHEST_DEPTH_MIP1, 31, FFX_SURFACE_FORMAT_R16_FLOAT, rw / 2, rh / 2, 1, FFX_RESOURCE_USAGE_UAV, nullptr,
         0, L"FSR3 farthest depth mip1"},
        {RES_LUMA_INSTABILITY, 32, FFX_SURFACE_FORMAT_R16_FLOAT, dw, dh, 1, FFX_RESOURCE_USAGE_UAV, nullptr, 0,
         L"FSR3 luma instability"},
        {RES_NEW_LOCKS, 33, FFX_SURFACE_FORMAT_R8_UNORM, dw, dh, 1, FFX_RESOURCE_USAGE_UAV, nullptr, 0,
         L"FSR3 new locks"},
        {RES_CURRENT_LUMA, 34, FFX_SURFACE_FORMAT_R16_FLOAT, rw, rh, 1, FFX_RESOURCE_USAGE_UAV, nullptr, 0,
         L"FSR3 current luma"},
        {RES_SPD_MIPS, FFX_FSR3UPSCALER_RESOURCE_IDENTIFIER_SPD_MIPS, FFX_SURFACE_FORMAT_R16G16_FLOAT, rw / 2, rh / 2,
         spd_mips, FFX_RESOURCE_USAGE_UAV, nullptr, 0, L"FSR3 spd mips"},
        {RES_SPD_ATOMIC, FFX_FSR3UPSCALER_RESOURCE_IDENTIFIER_SPD_ATOMIC_COUNT, FFX_SURFACE_FORMAT_R32_UINT, 1, 1, 1,
         FFX_RESOURCE_USAGE_UAV, nullptr, 0, L"FSR3 spd global atomic"},
    };
    // Stops at the first failure and leaves the textures made so far to destroy_all, which the
    // creating call runs.
    for (const auto &r : table) {
        const FfxErrorCode code =
            create_texture(s, r.slot, r.id, r.format, r.w, r.h, r.mips, r.usage, r.data, r.size, r.name);
        if (code != FFX_OK) return code;
    }
    return FFX_OK;
}

static FfxErrorCode create_pipelines(UpscalerState *s, int32_t fp16)
{
    FfxInterface *iface = iface_of(s);
    // Bits shared by the pipelines of all used passes; they are baked in at creation, so a
    // dispatch cannot change them.
    uint32_t base = FFX_FSR3UPSCALER_SHADER_PERMUTATION_REPROJECT_USE_LANCZOS_TYPE |
                    FFX_FSR3UPSCALER_SHADER_PERMUTATION_HDR_COLOR_INPUT |
                    FFX_FSR3UPSCALER_SHADER_PERMUTATION_LOW_RES_MOTION_VECTORS |
                    FFX_FSR3UPSCALER_SHADER_PERMUTATION_DEPTH_INVERTED;
    if (fp16) base |= FFX_FSR3UPSCALER_SHADER_PERMUTATION_ALLOW_FP16;
    for (uint32_t pass : used_passes) {
        uint32_t permutation = base;
        // The two accumulate variants differ by this bit alone. Which textures the variant then
        // writes is read back from the pipeline record in schedule_frame.
        if (pass == FFX_FSR3UPSCALER_PASS_ACCUMULATE_SHARPEN)
            permutation |= FFX_FSR3UPSCALER_SHADER_PERMUTATION_ENABLE_SHARPENING;
        const FfxErrorCode code = iface->fp_create_pipeline(iface, FFX_EFFECT_FSR3UPSCALER, pass, permutation, nullptr,
                                                            s->effect_context, &s->pipelines[pass]);
        if (code != FFX_OK) return code;
        // Set after the check, so that cleanup does not hand a failed pipeline to the backend.
        s->has_pipeline[pass] = 1;
    }
    return FFX_OK;
}

// Checks the callbacks this upscaler calls, so the calls elsewhere need no null test. Callbacks it
// does not call, such as fp_map_resource, may stay null. Extend this list when a new one comes
// into use.
static int interface_complete(const FfxInterface *i)
{
    return i->fp_create_backend_context && i->fp_get_device_capabilities && i->fp_destroy_backend_context &&
           i->fp_create_resource && i->fp_register_resource && i->fp_unregister_resources && i->fp_destroy_resource &&
           i->fp_stage_constant_buffer_data && i->fp_create_pipeline && i->fp_destroy_pipeline &&
           i->fp_schedule_gpu_job && i->fp_execute_gpu_jobs;
}

FfxErrorCode ffxFsr3UpscalerContextCreate(FfxFsr3UpscalerContext *context,
                                          const FfxFsr3UpscalerContextDescription *desc)
{
    if (!context || !desc || !interface_complete(&desc->backend_interface)) return FFX_ERROR_INVALID_POINTER;
    // The upscaler does not scale down, so a render side larger than its upscale side is refused,
    // while equal sides pass for the native mode.
    if (!desc->max_render_width || !desc->max_render_height || !desc->max_upscale_width || !desc->max_upscale_height ||
        desc->max_render_width > desc->max_upscale_width || desc->max_render_height > desc->max_upscale_height)
        return FFX_ERROR_INVALID_ARGUMENT;
    UpscalerState *s = (UpscalerState *)context->data;
    // Clears the state so that cleanup can run at any later step. Handles of a live context would
    // be lost here, so it has to be destroyed before it is created again.
    memset(s, 0, sizeof *s);
    s->desc = *desc;
    FfxInterface *iface = iface_of(s);
    FfxErrorCode code = iface->fp_create_backend_context(iface, FFX_EFFECT_FSR3UPSCALER, &s->effect_context);
    if (code != FFX_OK) {
        // No backend context exists at this point, so there is nothing for destroy_all to release
        // and the state is simply cleared.
        memset(s, 0, sizeof *s);
        return code;
    }
    FfxDeviceCapabilities caps = {};
    code = iface->fp_get_device_capabilities(iface, &caps);
    // Each step runs only if the one before succeeded, so code keeps the first error for the
    // caller.
    if (code == FFX_OK) code = create_pipelines(s, caps.fp16_supported);
    if (code == FFX_OK) code = create_resources(s);
    if (code != FFX_OK) {
        destroy_all(s);
        return code;
    }
    // Written last, so a context that is only partly built is not accepted by dispatch or destroy.
    s->magic = context_magic;
    return FFX_OK;
}

FfxErrorCode ffxFsr3UpscalerContextDestroy(FfxFsr3UpscalerContext *context)
{
    UpscalerState *s = state_of(context);
    if (!s) return FFX_ERROR_INVALID_POINTER;
    destroy_all(s);
    return FFX_OK;
}

// ---- Dispatch ----

struct Registered {
    // Handles for one dispatch. They lose their meaning when the resources are unregistered, so
    // they are kept on the stack and not in the context.
    FfxResourceInternal color, depth, motion, exposure, dilated_depth, dilated_motion, reconstructed, output;
};

// Stops at the first failure without undoing earlier registrations; the dispatch unregisters them
// whichever way it ends.
static FfxErrorCode register_inputs(UpscalerState *s, const FfxFsr3UpscalerDispatchDescription *d, Registered *r)
{
    FfxInterface *iface = iface_of(s);
    const struct {
        const FfxResource *resource;
        FfxResourceInternal *out;
    } inputs[] = {
        {&d->color, &r->color},
        {&d->depth, &r->depth},
        {&d->motion_vectors, &r->motion},
        {&d->dilated_depth, &r->dilated_depth},
        {&d->dilated_motion_vectors, &r->dilated_motion},
        {&d->reconstructed_previous_nearest_depth, &r->reconstructed},
        {&d->output, &r->output},
    };
    for (const auto &in : inputs) {
        const FfxErrorCode code = iface->fp_register_resource(iface, in.resource, s->effect_context, in.out);
        if (code != FFX_OK) return code;
    }
    // Starts with the context's default exposure, which the caller's texture replaces if there is
    // one. The default belongs to the context and is not registered.
    r->exposure = s->resources[RES_EXPOSURE];
    if (d->exposure.resource) return iface->fp_register_resource(iface, &d->exposure, s->effect_context, &r->exposure);
    return FFX_OK;
}

// The colour is left at the zero of the empty job, so this clears to zero.
static FfxErrorCode schedule_clear(UpscalerState *s, FfxResourceInternal target)
{
    FfxGpuJobDescription job = {};
    job.job_type = FFX_GPU_JOB_CLEAR_FLOAT;
    job.clear.target = target;
    FfxInterface *iface = iface_of(s);
    return iface->fp_schedule_gpu_job(iface, &job);
}

// Entry i of each handle array lands in binding slot i at mip 0, so the caller's array order is
// the pipeline's slot order. The counts must not exceed FFX_MAX_BINDINGS, which is not checked
// here. The job is only queued; nothing reaches the command list until the dispatch executes it.
static FfxErrorCode schedule_compute(UpscalerState *s, uint32_t pass, const FfxResourceInternal *srv, uint32_t srvs,
                                     const FfxResourceInternal *uav, uint32_t uavs,
                                     const FfxResourceInternal *uav_buffer, void *constants, uint32_t size, uint32_t gx,
                                     uint32_t gy)
{
    FfxInterface *iface = iface_of(s);
    FfxGpuJobDescription job = {};
    job.job_type = FFX_GPU_JOB_COMPUTE;
    job.compute.pipeline = &s->pipelines[pass];
    job.compute.dimensions[0] = gx;
    job.compute.dimensions[1] = gy;
    job.compute.dimensions[2] = 1;
    for (uint32_t i = 0; i < srvs; ++i) job.compute.srv_textures[i] = {srv[i], 0};
    for (uint32_t i = 0; i < uavs; ++i) job.compute.uav_textures[i] = {uav[i], 0};
    if (uav_buffer) job.compute.uav_buffers[0] = *uav_buffer;
    // Staging comes before scheduling because it fills the constant buffer entry that the job
    // carries.
    FfxErrorCode code = iface->fp_stage_constant_buffer_data(iface, constants, size, &job.compute.cbs[0]);
    if (code != FFX_OK) return code;
    return iface->fp_schedule_gpu_job(iface, &job);
}

// Rounds up so that a partly covered group at the edge still runs: 1281 pixels in groups of 8 need
// (1281 + 7) / 8 = 161 groups.
static uint32_t groups(uint32_t pixels, uint32_t size) { return (pixels + size - 1) / size; }

// Queues the passes in the order of their data flow: clears, prepare, accumulate, then the
// optional sharpen and debug view. It leaves the context's history index and frame count alone, so
// a failure here needs no rollback.
static FfxErrorCode schedule_frame(UpscalerState *s, const FfxFsr3UpscalerDispatchDescription *d, const Registered *r)
{
    const FfxResourceInternal *res = s->resources;
    // With history at 0, RES_HISTORY_1 is read and RES_HISTORY_2 written; after the dispatch flips
    // the index the roles swap. A pass cannot sample the target it is writing, hence the pair.
    const uint32_t previous = s->history, current = 1 - s->history;
    const FfxResourceInternal history_prev = res[RES_HISTORY_1 + previous], history_now = res[RES_HISTORY_1 + current];
    const int sharpen = d->enable_sharpening != 0;
    const int debug = (d->flags & FFX_FSR3UPSCALER_DISPATCH_DRAW_DEBUG_VIEW) != 0;

    UpscalerConstants c = {};
    c.render_size[0] = (int32_t)d->render_width;
    c.render_size[1] = (int32_t)d->render_height;
    c.display_size[0] = (int32_t)d->upscale_width;
    c.display_size[1] = (int32_t)d->upscale_height;
    c.jitter[0] = d->jitter_offset[0];
    c.jitter[1] = d->jitter_offset[1];
    // Combines the caller's scale to render pixels with the division into UV. At a render width of
    // 1280 and a scale of 1, a stored motion of 64 becomes 64 / 1280 = 0.05 of the width.
    c.motion_scale[0] = d->motion_vector_scale[0] / (float)d->render_width;
    c.motion_scale[1] = d->motion_vector_scale[1] / (float)d->render_height;
    c.pre_exposure = d->pre_exposure;
    // The history targets start without defined contents, so frame 0 has to reset even if the
    // caller did not ask for it.
    c.reset = d->reset || s->frame == 0 ? 1.0f : 0.0f;
    c.frame_time_ms = d->frame_time_delta;
    c.history_cap = 16.0f;
    c.debug = debug ? 1.0f : 0.0f;

    FfxErrorCode code = FFX_OK;
    // Queued in every dispatch, not only the first. The reconstructed depth has to be emptied
    // before the prepare pass writes it, or values from the last frame would remain.
    const FfxResourceInternal clears[] = {res[RES_SPD_MIPS], res[RES_SPD_ATOMIC], r->reconstructed};
    for (const FfxResourceInternal &target : clears)
        if (code == FFX_OK) code = schedule_clear(s, target);
    if (code != FFX_OK) return code;

    // The order here and in the arrays below is the slot order of the pass, so entries cannot be
    // rearranged on their own.
    const FfxResourceInternal prepare_srv[] = {r->motion, r->depth, r->color};
    const FfxResourceInternal prepare_uav[] = {r->dilated_motion, r->dilated_depth, res[RES_FARTHEST_DEPTH],
                                               res[RES_CURRENT_LUMA]};
    // Runs at render resolution, unlike the passes after it, which cover the upscale size.
    code = schedule_compute(s, FFX_FSR3UPSCALER_PASS_PREPARE_INPUTS, prepare_srv, 3, prepare_uav, 4, &r->reconstructed,
                            &c, sizeof c, groups(d->render_width, 8), groups(d->render_height, 8));
    if (code != FFX_OK) return code;

    // The dilated motion is the prepare pass's result, so this job must be queued after it.
    const FfxResourceInternal accumulate_srv[] = {r->color,
                                                  res[RES_LANCZOS],
                                                  r->exposure,
                                                  res[RES_REACTIVE_MASKS],
                                                  r->dilated_motion,
                                                  history_prev,
                                                  res[RES_FARTHEST_DEPTH_MIP1],
                                                  res[RES_LUMA_INSTABILITY]};
    // The sharpening variant is followed by the sharpen pass below, which produces the output from
    // the new history.
    const uint32_t accumulate = sharpen ? FFX_FSR3UPSCALER_PASS_ACCUMULATE_SHARPEN : FFX_FSR3UPSCALER_PASS_ACCUMULATE;
    const uint32_t accumulate_uavs = s->pipelines[accumulate].uav_texture_count;
    // With the output among its written textures the accumulate writes it too; otherwise the
    // history is the result, for the sharpen or the caller to read.
    const FfxResourceInternal with_output[] = {history_now, r->output, res[RES_NEW_LOCKS]};
    const FfxResourceInternal history_only[] = {history_now, res[RES_NEW_LOCKS]};
    // In the two-texture layout the locks move from slot 2 to slot 1. Any count other than 3 is
    // taken as that layout.
    code = schedule_compute(s, accumulate, accumulate_srv, 8, accumulate_uavs == 3 ? with_output : history_only,
                            accumulate_uavs == 3 ? 3 : 2, nullptr, &c, sizeof c, groups(d->upscale_width, 8),
                            groups(d->upscale_height, 8));
    if (code != FFX_OK) return code;

    if (sharpen) {
        RcasConstants rc = {};
        rc.sharpness = d->sharpness;
        rc.display_size[0] = (int32_t)d->upscale_width;
        rc.display_size[1] = (int32_t)d->upscale_height;
        const FfxResourceInternal rcas_srv[] = {r->exposure, history_now};
        // The height is passed undivided, so the groups are spread as 64 x 1 pixels: 1920 x 1080
        // needs 30 x 1080 groups. A different group size in the shader needs a matching change
        // here.
        code = schedule_compute(s, FFX_FSR3UPSCALER_PASS_RCAS, rcas_srv, 2, &r->output, 1, nullptr, &rc, sizeof rc,
                                groups(d->upscale_width, 64), d->upscale_height);
        if (code != FFX_OK) return code;
    }
    // Queued last so that its picture replaces what the accumulate or sharpen wrote to the output.
    if (debug) {
        const FfxResourceInternal debug_srv[] = {history_now, res[RES_REACTIVE_MASKS], r->dilated_motion,
                                                 r->dilated_depth};
        code = schedule_compute(s, FFX_FSR3UPSCALER_PASS_DEBUG_VIEW, debug_srv, 4, &r->output, 1, nullptr, &c, sizeof c,
                                groups(d->upscale_width, 8), groups(d->upscale_height, 8));
    }
    return code;
}

// The shaders write the output without a declared format: any format holding red, green and blue.
static int color_output_format(uint32_t format)
{
    return format == FFX_SURFACE_FORMAT_R8G8B8A8_UNORM || format == FFX_SURFACE_FORMAT_R11G11B10_FLOAT ||
           format == FFX_SURFACE_FORMAT_R10G10B10A2_UNORM || format == FFX_SURFACE_FORMAT_R16G16B16A16_FLOAT ||
           format == FFX_SURFACE_FORMAT_R32G32B32A32_FLOAT;
}

// Runs one frame from checks to bookkeeping. The argument checks come before the first backend
// call, so their early returns have nothing to undo.
FfxErrorCode ffxFsr3UpscalerContextDispatch(FfxFsr3UpscalerContext *context,
                                            const FfxFsr3UpscalerDispatchDescription *d)
{
    UpscalerState *s = state_of(context);
    // The exposure is left out of this test because register_inputs has a default for it.
    if (!s || !d || !d->command_list || !d->color.resource || !d->depth.resource || !d->motion_vectors.resource ||
        !d->output.resource || !d->dilated_depth.resource || !d->dilated_motion_vectors.resource ||
        !d->reconstructed_previous_nearest_depth.resource)
        return FFX_ERROR_INVALID_POINTER;
    // Nonzero render sizes are needed for the division in the motion scale, and the maxima matter
    // because the context's textures were allocated for them.
    if (!d->render_width || !d->render_height || !d->upscale_width || !d->upscale_height ||
        d->render_width > s->desc.max_render_width || d->render_height > s->desc.max_render_height ||
        d->upscale_width > s->desc.max_upscale_width || d->upscale_height > s->desc.max_upscale_height)
        return FFX_ERROR_INVALID_SIZE;
    if (!color_output_format(d->output.description.format)) return FFX_ERROR_INVALID_ARGUMENT;
    FfxInterface *iface = iface_of(s);
    Registered r = {};
    FfxErrorCode code = register_inputs(s, d, &r);
    if (code == FFX_OK) code = schedule_frame(s, d, &r);
    // Executes only a completely scheduled frame; otherwise the earlier error is carried along.
    const FfxErrorCode executed =
        code == FFX_OK ? iface->fp_execute_gpu_jobs(iface, d->command_list, s->effect_context) : code;
    // Runs on success and on failure alike, since some inputs may be registered even when a later
    // one failed. It follows the execute call because the queued jobs name the registered handles.
    iface->fp_unregister_resources(iface, d->command_list, s->effect_context);
    if (code != FFX_OK) {
        // Jobs queued before the failure are dropped with the registered inputs they name.
        iface->fp_execute_gpu_jobs(iface, nullptr, s->effect_context);
        return code;
    }
    // Returning before the swap keeps the index on the history of the last successful frame, and
    // the next dispatch reads that one again.
    if (executed != FFX_OK) return executed;
    // The target just written becomes the one to read next time.
    s->history = 1 - s->history;
    s->frame++;
    return FFX_OK;
}
