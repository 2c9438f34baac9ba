// The temporal upscaler's library interface: the records, codes and callback table through which
// the upscaler asks its backend for resources, pipelines and GPU jobs, and the six upscaler calls
// (render sizes, jitter, context create, dispatch and destroy). The upscaler behind these calls
// is the program's own (fsr3_upscaler.cpp): a reprojecting accumulate over a dilated depth and
// motion pass, with an optional sharpen, scheduled as compute jobs on the backend.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

// Lays down the plain C-style records that travel between a caller, the upscaler and a backend.
// The caller fills a context description that carries the backend's callback table, creates a
// context, dispatches it once per frame and destroys it at the end. Inside a dispatch the caller's
// resources are registered and become small integer handles, jobs that name those handles are
// scheduled, and one execute call records them on the caller's command list. Enum values and field
// order are part of the contract, because both sides index tables by them and fill some records by
// position.
typedef uint32_t FfxErrorCode;
// Zero is the only success value, so callers compare with FFX_OK. A code returned by a backend
// callback during create or dispatch is passed on unchanged, so a caller can also see backend
// codes that the upscaler never makes itself.
enum : uint32_t {
    FFX_OK = 0,
    FFX_ERROR_INVALID_POINTER = 0x80000000u,
    FFX_ERROR_INVALID_SIZE = 0x80000002u,
    FFX_ERROR_OUT_OF_MEMORY = 0x80000007u,
    FFX_ERROR_INVALID_ENUM = 0x80000009u,
    FFX_ERROR_INVALID_ARGUMENT = 0x8000000au,
    FFX_ERROR_BACKEND_API_ERROR = 0x8000000du,
};

// Packs the three numbers into one word: 1 shifted by 22 is 4194304, 1 shifted by 12 is 4096, and
// 4 sits in the low bits.
enum { FFX_SDK_VERSION_1_1_4 = (1 << 22) | (1 << 12) | 4 };  // 4,198,404
enum { FFX_EFFECT_FSR3UPSCALER = 17 };
enum { FFX_SHADER_MODEL_6_2 = 3 };

// Surface formats of the library (0: none).
enum FfxSurfaceFormat : uint32_t {
    // The names after this one count up from 1, so R32_FLOAT at the end is 13. Inserting a name in
    // the middle would renumber those below it on both sides of the interface.
    FFX_SURFACE_FORMAT_UNKNOWN = 0,
    FFX_SURFACE_FORMAT_R32G32B32A32_FLOAT,
    FFX_SURFACE_FORMAT_R16G16B16A16_FLOAT,
    FFX_SURFACE_FORMAT_R32G32_FLOAT,
    FFX_SURFACE_FORMAT_R32_UINT,
    FFX_SURFACE_FORMAT_R8G8B8A8_UNORM,
    FFX_SURFACE_FORMAT_R11G11B10_FLOAT,
    FFX_SURFACE_FORMAT_R10G10B10A2_UNORM,
    FFX_SURFACE_FORMAT_R16G16_FLOAT,
    FFX_SURFACE_FORMAT_R16_FLOAT,
    FFX_SURFACE_FORMAT_R16_SNORM,
    FFX_SURFACE_FORMAT_R8_UNORM,
    FFX_SURFACE_FORMAT_R8G8_UNORM,
    FFX_SURFACE_FORMAT_R32_FLOAT,
};

enum FfxResourceType : uint32_t {
    FFX_RESOURCE_TYPE_BUFFER = 0,
    FFX_RESOURCE_TYPE_TEXTURE1D = 1,
    FFX_RESOURCE_TYPE_TEXTURE2D = 2,
    FFX_RESOURCE_TYPE_TEXTURE_CUBE = 3,
    FFX_RESOURCE_TYPE_TEXTURE3D = 4,
};

// READ_ONLY is the absence of the other bits, so it cannot be tested with a mask. The upscaler
// tests only the UAV bit, to choose a new texture's first state.
enum : uint32_t {
    FFX_RESOURCE_USAGE_READ_ONLY = 0,
    FFX_RESOURCE_USAGE_RENDERTARGET = 1,
    FFX_RESOURCE_USAGE_UAV = 2,
};

enum FfxResourceStates : uint32_t {
    FFX_RESOURCE_STATE_UNORDERED_ACCESS = 1,
    FFX_RESOURCE_STATE_COMPUTE_READ = 2,
};

// Selects which part of FfxResourceInitData counts: neither, the buffer pointer, or the repeated
// value.
enum FfxResourceInitDataType : uint32_t {
    FFX_RESOURCE_INIT_DATA_TYPE_UNINITIALIZED = 0,
    FFX_RESOURCE_INIT_DATA_TYPE_BUFFER = 1,
    FFX_RESOURCE_INIT_DATA_TYPE_VALUE = 2,
};

// The job type tells which of the payloads in FfxGpuJobDescription is meant. The upscaler itself
// schedules only CLEAR_FLOAT and COMPUTE jobs.
enum FfxGpuJobType : uint32_t {
    FFX_GPU_JOB_CLEAR_FLOAT = 0,
    FFX_GPU_JOB_COPY = 1,
    FFX_GPU_JOB_COMPUTE = 2,
    FFX_GPU_JOB_BARRIER = 3,
    FFX_GPU_JOB_DISCARD = 4,
};

// Pipeline permutation bits the backend checks.
enum : uint32_t {
    // The bits are combined into one word per pipeline. The upscaler's fixed set is 1 + 2 + 4 + 16
    // = 23; its sharpening accumulate adds 32 for 55, and 16-bit float support adds 128 to either,
    // for 151 or 183.
    FFX_FSR3UPSCALER_SHADER_PERMUTATION_REPROJECT_USE_LANCZOS_TYPE = 1,
    FFX_FSR3UPSCALER_SHADER_PERMUTATION_HDR_COLOR_INPUT = 2,
    FFX_FSR3UPSCALER_SHADER_PERMUTATION_LOW_RES_MOTION_VECTORS = 4,
    FFX_FSR3UPSCALER_SHADER_PERMUTATION_JITTER_MOTION_VECTORS = 8,
    FFX_FSR3UPSCALER_SHADER_PERMUTATION_DEPTH_INVERTED = 16,
    FFX_FSR3UPSCALER_SHADER_PERMUTATION_ENABLE_SHARPENING = 32,
    FFX_FSR3UPSCALER_SHADER_PERMUTATION_FORCE_WAVE64 = 64,
    FFX_FSR3UPSCALER_SHADER_PERMUTATION_ALLOW_FP16 = 128,
};

// Context flags.
enum : uint32_t {
    FFX_FSR3UPSCALER_ENABLE_HIGH_DYNAMIC_RANGE = 1,
    FFX_FSR3UPSCALER_ENABLE_DEPTH_INVERTED = 8,
    FFX_FSR3UPSCALER_ENABLE_DEPTH_INFINITE = 16,
    FFX_FSR3UPSCALER_ENABLE_DEBUG_CHECKING = 256,
};
// Makes the dispatch end with the debug pass, which writes over the output the earlier passes
// produced.
enum : uint32_t { FFX_FSR3UPSCALER_DISPATCH_DRAW_DEBUG_VIEW = 1 };

// The passes of the upscaler; a pipeline is made per pass.
enum {
    // The values index the pipeline arrays of the context, so PASS_COUNT has to stay one above the
    // highest pass. A pass listed here has a pipeline only if the upscaler's list of used passes
    // names it.
    FFX_FSR3UPSCALER_PASS_PREPARE_INPUTS = 0,
    FFX_FSR3UPSCALER_PASS_LUMA_PYRAMID = 1,
    FFX_FSR3UPSCALER_PASS_SHADING_CHANGE_PYRAMID = 2,
    FFX_FSR3UPSCALER_PASS_SHADING_CHANGE = 3,
    FFX_FSR3UPSCALER_PASS_PREPARE_REACTIVITY = 4,
    FFX_FSR3UPSCALER_PASS_LUMA_INSTABILITY = 5,
    FFX_FSR3UPSCALER_PASS_ACCUMULATE = 6,
    FFX_FSR3UPSCALER_PASS_ACCUMULATE_SHARPEN = 7,
    FFX_FSR3UPSCALER_PASS_RCAS = 8,
    FFX_FSR3UPSCALER_PASS_DEBUG_VIEW = 9,
    FFX_FSR3UPSCALER_PASS_GENERATE_REACTIVE = 10,
    FFX_FSR3UPSCALER_PASS_TCR_AUTOGENERATE = 11,
    FFX_FSR3UPSCALER_PASS_COUNT = 12,
};

// Resource identifiers the backend treats specially; the others are the upscaler's own.
enum {
    FFX_FSR3UPSCALER_RESOURCE_IDENTIFIER_SPD_ATOMIC_COUNT = 17,
    FFX_FSR3UPSCALER_RESOURCE_IDENTIFIER_INTERNAL_UPSCALED_COLOR_1 = 22,
    FFX_FSR3UPSCALER_RESOURCE_IDENTIFIER_INTERNAL_UPSCALED_COLOR_2 = 23,
    FFX_FSR3UPSCALER_RESOURCE_IDENTIFIER_SPD_MIPS = 27,
};

enum {
    // The limits size fixed arrays in the pipeline and job records. Code that fills a job does not
    // check them, so a pass that binds more than 16 textures of one kind needs a larger limit
    // first.
    FFX_MAX_RESOURCE_NAME = 64,
    FFX_MAX_BINDINGS = 16,
    FFX_MAX_CONSTANT_BUFFERS = 3,
    FFX_FSR3UPSCALER_CONTEXT_SIZE = 131072,  // 32-bit words: 512 KiB
};

// The upscaler fills this record by position, so reordering the fields would silently put, for
// example, a width where the format belongs.
struct FfxResourceDescription {
    uint32_t type;    // FfxResourceType
    uint32_t format;  // FfxSurfaceFormat
    uint32_t width;   // or the size in bytes of a buffer
    uint32_t height;  // or the stride of a buffer
    uint32_t depth;
    uint32_t mip_count;  // 0: the full chain
    uint32_t flags;
    uint32_t usage;  // FFX_RESOURCE_USAGE_ bits
};
static_assert(sizeof(FfxResourceDescription) == 32, "eight 32-bit fields");

// A resource of the caller's, handed in by pointer (the backend's texture or buffer).
struct FfxResource {
    // A null pointer means that the resource is not supplied. Dispatch accepts that for the
    // exposure and rejects it for the colour, depth, motion, output and dilated targets.
    void *resource;
    FfxResourceDescription description;
    uint32_t state;  // FfxResourceStates
    wchar_t name[FFX_MAX_RESOURCE_NAME];
};

// A backend resource: the handle 1..127 of its table, 0 none.
struct FfxResourceInternal {
    // Because 0 means none, a zeroed record names nothing, and cleanup can skip it without a
    // separate flag.
    int32_t internal_index;
};

struct FfxResourceInitData {
    // With kind value, a size of 4 and a zeroed value array, the four zero bytes repeat until the
    // whole resource is zero. The upscaler starts its data-less textures that way, apart from the
    // two history targets.
    uint32_t type;  // FfxResourceInitDataType
    size_t size;
    const void *buffer;  // kind buffer
    uint8_t value[16];   // kind value: the first `size` bytes repeat over the resource
};

struct FfxCreateResourceDescription {
    FfxResourceDescription resource_description;
    uint32_t initial_state;
    FfxResourceInitData init_data;
    const wchar_t *name;
    uint32_t id;  // the upscaler's resource identifier
};

struct FfxConstantBuffer {
    // The length is in 32-bit words, not bytes: a 64-byte constant block is 16 entries.
    const uint32_t *data;
    uint32_t num_32bit_entries;
};

// What a created pipeline binds, slot by slot.
struct FfxPipelineState {
    uint32_t pass;
    void *pipeline;
    // The upscaler reads uav_texture_count back after creation to learn whether an accumulate
    // pipeline also writes the output, so the backend has to fill the counts in truthfully.
    uint32_t srv_texture_count, uav_texture_count, srv_buffer_count, uav_buffer_count, const_count;
    char srv_texture_names[FFX_MAX_BINDINGS][40];
    char uav_texture_names[FFX_MAX_BINDINGS][40];
    char srv_buffer_names[FFX_MAX_BINDINGS][40];
    char uav_buffer_names[FFX_MAX_BINDINGS][40];
    char const_names[FFX_MAX_CONSTANT_BUFFERS][40];
};

struct FfxTextureBinding {
    FfxResourceInternal resource;
    // Level of the texture to bind; the upscaler binds level 0 throughout.
    uint32_t mip;
};

struct FfxComputeJobDescription {
    // Points at the pipeline record inside the context, not at a copy, so the context has to stay
    // in place until the scheduled jobs have been executed or dropped.
    const FfxPipelineState *pipeline;
    // Thread group counts, not pixels.
    uint32_t dimensions[3];
    FfxTextureBinding srv_textures[FFX_MAX_BINDINGS];
    FfxTextureBinding uav_textures[FFX_MAX_BINDINGS];
    FfxResourceInternal srv_buffers[FFX_MAX_BINDINGS];
    FfxResourceInternal uav_buffers[FFX_MAX_BINDINGS];
    FfxConstantBuffer cbs[FFX_MAX_CONSTANT_BUFFERS];
};

struct FfxClearFloatJobDescription {
    // A zero-initialised job clears to zero in all four channels, which is what the upscaler
    // relies on.
    float color[4];
    FfxResourceInternal target;
};

struct FfxCopyJobDescription {
    FfxResourceInternal src, dst;
};

// The three payloads lie side by side rather than in a union, so zeroing the record gives valid
// empty values for those the job type does not select.
struct FfxGpuJobDescription {
    uint32_t job_type;  // FfxGpuJobType
    FfxClearFloatJobDescription clear;
    FfxCopyJobDescription copy;
    FfxComputeJobDescription compute;
};

// Of these fields the upscaler uses fp16_supported, which adds the ALLOW_FP16 permutation bit to
// its pipelines.
struct FfxDeviceCapabilities {
    uint32_t maximum_supported_shader_model;
    uint32_t wave_lane_count_min, wave_lane_count_max;
    int32_t fp16_supported;
    int32_t raytracing_supported;
    int32_t wave64_supported;
    int32_t atomic64_supported;
};

struct FfxEffectMemoryUsage {
    uint64_t total_usage_in_bytes;
    uint64_t aliasable_usage_in_bytes;
};

// Declared ahead of its definition because the callbacks take a pointer to the very table that
// holds them.
struct FfxInterface;
typedef void *FfxCommandList;

// The callback table, in slot order 1 to 19; the seven slots after them stay null.
typedef uint32_t (*FfxGetSdkVersionFunc)(FfxInterface *backend);
typedef FfxErrorCode (*FfxGetEffectGpuMemoryUsageFunc)(FfxInterface *backend, uint32_t effect_context_id,
                                                       FfxEffectMemoryUsage *out_usage);
// The id written here is handed back in the later calls for resources, pipelines and execution,
// and stays in use until the backend context is destroyed.
typedef FfxErrorCode (*FfxCreateBackendContextFunc)(FfxInterface *backend, uint32_t effect,
                                                    uint32_t *out_effect_context_id);
typedef FfxErrorCode (*FfxGetDeviceCapabilitiesFunc)(FfxInterface *backend, FfxDeviceCapabilities *out_capabilities);
typedef FfxErrorCode (*FfxDestroyBackendContextFunc)(FfxInterface *backend, uint32_t effect_context_id);
// A resource made here lasts until fp_destroy_resource, unlike a registered one, which is given up
// at the end of the dispatch.
typedef FfxErrorCode (*FfxCreateResourceFunc)(FfxInterface *backend, const FfxCreateResourceDescription *desc,
                                              uint32_t effect_context_id, FfxResourceInternal *out_resource);
typedef FfxErrorCode (*FfxRegisterResourceFunc)(FfxInterface *backend, const FfxResource *in_resource,
                                                uint32_t effect_context_id, FfxResourceInternal *out_resource);
typedef FfxResource (*FfxGetResourceFunc)(FfxInterface *backend, FfxResourceInternal resource);
// Releases the registrations of a dispatch together. The upscaler calls it even when only some of
// its inputs could be registered.
typedef FfxErrorCode (*FfxUnregisterResourcesFunc)(FfxInterface *backend, FfxCommandList command_list,
                                                   uint32_t effect_context_id);
typedef FfxErrorCode (*FfxRegisterStaticResourceFunc)(FfxInterface *backend, const FfxResource *in_resource,
                                                      uint32_t effect_context_id, FfxResourceInternal *out_resource);
typedef FfxResourceDescription (*FfxGetResourceDescriptionFunc)(FfxInterface *backend, FfxResourceInternal resource);
typedef FfxErrorCode (*FfxDestroyResourceFunc)(FfxInterface *backend, FfxResourceInternal resource,
                                               uint32_t effect_context_id);
typedef FfxErrorCode (*FfxMapResourceFunc)(FfxInterface *backend, FfxResourceInternal resource, void **out_pointer);
typedef FfxErrorCode (*FfxUnmapResourceFunc)(FfxInterface *backend, FfxResourceInternal resource);
// The upscaler stages constants from a local block that is gone by the time jobs are executed, so
// the backend has to keep its own copy of the data.
typedef FfxErrorCode (*FfxStageConstantBufferDataFunc)(FfxInterface *backend, void *data, uint32_t size,
                                                       FfxConstantBuffer *out_constant_buffer);
// The upscaler passes null as pipeline_description, so a backend must be able to build the pass
// from the pass number and permutation bits alone.
typedef FfxErrorCode (*FfxCreatePipelineFunc)(FfxInterface *backend, uint32_t effect, uint32_t pass,
                                              uint32_t permutation_options, const void *pipeline_description,
                                              uint32_t effect_context_id, FfxPipelineState *out_pipeline);
typedef FfxErrorCode (*FfxDestroyPipelineFunc)(FfxInterface *backend, FfxPipelineState *pipeline,
                                               uint32_t effect_context_id);
typedef FfxErrorCode (*FfxScheduleGpuJobFunc)(FfxInterface *backend, const FfxGpuJobDescription *job);
// A null command list asks the backend to drop the queued jobs instead of recording them. Dispatch
// depends on this after a failure, so that stale jobs do not run in the next frame.
typedef FfxErrorCode (*FfxExecuteGpuJobsFunc)(FfxInterface *backend, FfxCommandList command_list,
                                              uint32_t effect_context_id);

// The context keeps a copy of this table and passes the address of that copy to the callbacks. A
// backend therefore cannot count on receiving the address of the table the caller filled.
struct FfxInterface {
    FfxGetSdkVersionFunc fp_get_sdk_version;
    FfxGetEffectGpuMemoryUsageFunc fp_get_effect_gpu_memory_usage;
    FfxCreateBackendContextFunc fp_create_backend_context;
    FfxGetDeviceCapabilitiesFunc fp_get_device_capabilities;
    FfxDestroyBackendContextFunc fp_destroy_backend_context;
    FfxCreateResourceFunc fp_create_resource;
    FfxRegisterResourceFunc fp_register_resource;
    FfxGetResourceFunc fp_get_resource;
    FfxUnregisterResourcesFunc fp_unregister_resources;
    FfxRegisterStaticResourceFunc fp_register_static_resource;
    FfxGetResourceDescriptionFunc fp_get_resource_description;
    FfxDestroyResourceFunc fp_destroy_resource;
    FfxMapResourceFunc fp_map_resource;
    FfxUnmapResourceFunc fp_unmap_resource;
    FfxStageConstantBufferDataFunc fp_stage_constant_buffer_data;
    FfxCreatePipelineFunc fp_create_pipeline;
    FfxDestroyPipelineFunc fp_destroy_pipeline;
    FfxScheduleGpuJobFunc fp_schedule_gpu_job;
    FfxExecuteGpuJobsFunc fp_execute_gpu_jobs;
    void *unused_slots[7];
    // The copy in the context holds this pointer but not the memory behind it, so the scratch
    // memory must outlive the context.
    void *scratch_buffer;
    size_t scratch_buffer_size;
    void *device;
};

// ---- The upscaler ----

typedef void (*FfxFsr3UpscalerMessageFunc)(uint32_t type, const wchar_t *message);
enum : uint32_t { FFX_MESSAGE_TYPE_ERROR = 0, FFX_MESSAGE_TYPE_WARNING = 1 };

struct FfxFsr3UpscalerContextDescription {
    uint32_t flags;
    // The maxima size the context's textures and bound the sizes of later dispatches. Neither
    // render side may exceed its upscale side; equal sizes are allowed.
    uint32_t max_render_width, max_render_height;
    uint32_t max_upscale_width, max_upscale_height;
    FfxFsr3UpscalerMessageFunc message_callback;
    FfxInterface backend_interface;
};

struct FfxFsr3UpscalerDispatchDescription {
    FfxCommandList command_list;
    FfxResource color, depth, motion_vectors, exposure, reactive, transparency_and_composition;
    // Storage that the caller lends and the prepare pass fills. They are required even though the
    // caller supplies no content in them.
    FfxResource dilated_depth, dilated_motion_vectors, reconstructed_previous_nearest_depth;
    FfxResource output;
    float jitter_offset[2];
    // Turns a stored motion value into render pixels. The upscaler then divides by the render
    // size, so vectors already in UV units need the render size here: 1280 / 1280 = 1.
    float motion_vector_scale[2];
    uint32_t render_width, render_height;
    uint32_t upscale_width, upscale_height;
    int32_t enable_sharpening;
    float sharpness;
    float frame_time_delta;  // milliseconds
    float pre_exposure;
    // Nonzero makes the dispatch ignore accumulated history, for instance after a camera cut. The
    // first successful frame of a context is treated as a reset without it.
    int32_t reset;
    float camera_near, camera_far;
    float camera_fov_angle_vertical;
    float view_space_to_meters_factor;
    uint32_t flags;
};

// Opaque storage of one context; the upscaler keeps its state in it.
struct FfxFsr3UpscalerContext {
    // Half a mebibyte is a large share of a typical thread stack, so a context belongs in static
    // or heap storage.
    uint32_t data[FFX_FSR3UPSCALER_CONTEXT_SIZE];
};

// Quality modes 0 native AA, 1 quality, 2 balanced, 3 performance.
FfxErrorCode ffxFsr3UpscalerGetRenderResolutionFromQualityMode(uint32_t *out_render_width, uint32_t *out_render_height,
                                                               uint32_t display_width, uint32_t display_height,
                                                               uint32_t quality_mode);
// At least 1; more phases the larger the upscale ratio.
int32_t ffxFsr3UpscalerGetJitterPhaseCount(int32_t render_width, int32_t display_width);
// Offsets in render pixels within (-0.5, 0.5) of phase `index` (taken modulo the count).
FfxErrorCode ffxFsr3UpscalerGetJitterOffset(float *out_x, float *out_y, int32_t index, int32_t phase_count);
// If a backend call fails, what was already made is released and the context is left zeroed, so it
// can be passed to create again.
FfxErrorCode ffxFsr3UpscalerContextCreate(FfxFsr3UpscalerContext *context,
                                          const FfxFsr3UpscalerContextDescription *description);
// Needs a context that create has completed; otherwise it returns FFX_ERROR_INVALID_POINTER.
FfxErrorCode ffxFsr3UpscalerContextDispatch(FfxFsr3UpscalerContext *context,
                                            const FfxFsr3UpscalerDispatchDescription *description);
// Zeroes the context, so a second destroy returns FFX_ERROR_INVALID_POINTER and touches nothing.
FfxErrorCode ffxFsr3UpscalerContextDestroy(FfxFsr3UpscalerContext *context);
