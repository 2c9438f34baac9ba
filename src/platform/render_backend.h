// The GPU backend on SDL's GPU API: device and swap chain, textures, buffers, samplers, shaders,
// pipelines, command buffers with batched uploads, passes and draws, and the presentation layers.
// No caller sees SDL's GPU enumerations: formats and flags are the backend's own and are
// translated at every boundary. Every failure leaves its reason in the last renderer error.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/surface.h"
#include "platform/window.h"

struct SDL_GPUDevice;
struct SDL_GPUShader;
struct SDL_GPUGraphicsPipeline;
struct SDL_GPUComputePipeline;
struct SDL_GPUSampler;
struct SDL_GPUTexture;
struct SDL_GPUTransferBuffer;
struct SDL_GPUBuffer;
struct SDL_GPUCommandBuffer;
struct SDL_GPURenderPass;
struct SDL_GPUComputePass;

// ---- Formats and flags ----------------------------------------------------------------------

typedef int32_t KelvoTextureFormat;  // 0 none
enum {
    KELVO_TEXTURE_FORMAT_NONE = 0,
    KELVO_TEXTURE_FORMAT_RGBA8 = 1,
    KELVO_TEXTURE_FORMAT_RGBA8_SRGB = 2,
    KELVO_TEXTURE_FORMAT_BGRA8 = 3,
    KELVO_TEXTURE_FORMAT_BGRA8_SRGB = 4,
    KELVO_TEXTURE_FORMAT_D16 = 5,
    KELVO_TEXTURE_FORMAT_D24 = 6,
    KELVO_TEXTURE_FORMAT_D32F = 7,
    KELVO_TEXTURE_FORMAT_R8 = 8,
    KELVO_TEXTURE_FORMAT_RG8 = 9,
    KELVO_TEXTURE_FORMAT_R16_SNORM = 10,
    KELVO_TEXTURE_FORMAT_R16F = 11,
    KELVO_TEXTURE_FORMAT_R32F = 12,
    KELVO_TEXTURE_FORMAT_R32_UINT = 13,
    KELVO_TEXTURE_FORMAT_RG16F = 14,
    KELVO_TEXTURE_FORMAT_RG16_SNORM = 15,
    KELVO_TEXTURE_FORMAT_RG32F = 16,
    KELVO_TEXTURE_FORMAT_RG11B10F = 17,
    KELVO_TEXTURE_FORMAT_RGBA16F = 18,
    KELVO_TEXTURE_FORMAT_RGBA32F = 19,
    KELVO_TEXTURE_FORMAT_RGB10A2 = 20,
    KELVO_TEXTURE_FORMAT_BC1 = 21,
    KELVO_TEXTURE_FORMAT_BC1_SRGB = 22,
    KELVO_TEXTURE_FORMAT_BC3 = 23,
    KELVO_TEXTURE_FORMAT_BC3_SRGB = 24,
    KELVO_TEXTURE_FORMAT_BC4 = 25,
    KELVO_TEXTURE_FORMAT_BC5 = 26,
    KELVO_TEXTURE_FORMAT_BC6H_SF = 27,
    KELVO_TEXTURE_FORMAT_BC6H_UF = 28,
    KELVO_TEXTURE_FORMAT_BC7 = 29,
    KELVO_TEXTURE_FORMAT_BC7_SRGB = 30,
};

enum {
    KELVO_TEXTURE_USAGE_SAMPLED = 0x01,
    KELVO_TEXTURE_USAGE_COLOR_TARGET = 0x02,
    KELVO_TEXTURE_USAGE_DEPTH_TARGET = 0x04,
    KELVO_TEXTURE_USAGE_UPLOAD = 0x08,  // CPU data may be uploaded into it
    KELVO_TEXTURE_USAGE_COMPUTE_READ = 0x20,
    KELVO_TEXTURE_USAGE_COMPUTE_WRITE = 0x40,
    KELVO_TEXTURE_USAGE_COMPUTE_READ_WRITE = 0x80,
};

enum {
    KELVO_BUFFER_USAGE_VERTEX = 0x01,
    KELVO_BUFFER_USAGE_INDEX = 0x02,
    KELVO_BUFFER_USAGE_GRAPHICS_STORAGE_READ = 0x08,
    KELVO_BUFFER_USAGE_COMPUTE_READ = 0x20,
    KELVO_BUFFER_USAGE_COMPUTE_WRITE = 0x40,
};

enum {
    KELVO_BLEND_OPAQUE = 0,
    KELVO_BLEND_ALPHA = 1,
    KELVO_BLEND_PREMULTIPLIED = 2,
};

// ---- Textures, targets, buffers, samplers ---------------------------------------------------

// Also the record of colour render targets, depth targets and the swap-chain image description.
#define KELVO_TEXTURE_DAMAGE_RECTS 64

struct KelvoTexture {
    SDL_GPUTexture *texture;
    int32_t width, height;
    int32_t mip_count;
    int32_t layer_count;  // 6 cube, 1 plain or depth, 0 colour render target
    KelvoTextureFormat format;
    uint32_t usage;
    int32_t sample_count;
    int32_t owned;  // 1 only for Kelvo_CreateTexture's textures
    // Where it was written since a present last drew it: with `damage_known` 0 (a new texture, or
    // a write the backend cannot bound) anywhere, else only inside the rectangles (mip 0 pixels).
    int32_t damage_known, damage_count;
    KelvoRect damage[KELVO_TEXTURE_DAMAGE_RECTS];
    uint32_t writes;  // counts every write
    // Its pixels are those of `same_as` (as it stood at `same_as_writes` writes) but inside the
    // rectangles; null when that is not known. A frame flipped between two targets tells the
    // present how little the picture changed.
    const KelvoTexture *same_as;
    uint32_t same_as_writes;
    int32_t same_as_count;
    KelvoRect same_as_damage[KELVO_TEXTURE_DAMAGE_RECTS];
    // The device's live textures: its shutdown releases what is still live, and a texture
    // destroyed after that frees only its record.
    KelvoTexture *live_prev, *live_next;
};

struct KelvoTextureDesc {
    int32_t width, height;
    int32_t mip_count;  // 0 or less means 1
    KelvoTextureFormat format;
    uint32_t usage;
    int32_t cube;
    const char *name;
};

struct KelvoRenderTargetDesc {
    int32_t width, height;
    KelvoTextureFormat format;
    int32_t sample_count;  // 0 means 1
    uint32_t extra_usage;  // for a depth target any non-zero value makes it sampleable
    const char *name;
};

struct KelvoBufferDesc {
    uint32_t size;
    uint32_t usage;
    int32_t cycle_on_upload;
    const char *name;
};

struct KelvoBuffer {
    SDL_GPUBuffer *buffer;
    uint32_t size;
    uint32_t usage;
    int32_t cycle_on_upload;  // exactly 1 cycles on upload
};

struct KelvoSamplerDesc {
    int32_t min_filter, mag_filter, mipmap_mode;  // 1 linear, else nearest
    int32_t address_u, address_v, address_w;      // 1 repeat, 2 mirrored, else clamp
    float mip_lod_bias, min_lod, max_lod;
    int32_t anisotropy;
    float max_anisotropy;
    int32_t compare;
    int32_t compare_op;  // 1 less, 2 less-equal, 3 equal, 4 greater, 5 greater-equal, else always
};
static_assert(sizeof(KelvoSamplerDesc) == 52, "thirteen 32-bit fields");

struct KelvoSampler {
    SDL_GPUSampler *sampler;
    KelvoSamplerDesc desc;
};

// ---- Shaders and pipelines ------------------------------------------------------------------

struct KelvoShaderDesc {
    const char *stem;  // "fullscreen.frag" reads "<shader folder>/fullscreen.frag.spv"
    int32_t stage;     // 0 vertex, 1 fragment, 2 refused, other values vertex
    uint32_t sampler_count, uniform_buffer_count, storage_buffer_count;
};

struct KelvoShader {
    SDL_GPUShader *shader;
    int32_t stage;
    uint32_t sampler_count, uniform_buffer_count, storage_buffer_count;
};

struct KelvoComputePipelineDesc {
    const char *stem;
    const char *entry_point;  // null for "main"
    uint32_t sampler_count;
    uint32_t readonly_storage_texture_count, readonly_storage_buffer_count;
    uint32_t readwrite_storage_texture_count, readwrite_storage_buffer_count;
    uint32_t uniform_buffer_count;
    uint32_t thread_count_x, thread_count_y, thread_count_z;
};

struct KelvoComputePipeline {
    SDL_GPUComputePipeline *pipeline;
};

struct KelvoVertexBufferLayout {
    uint32_t slot, pitch;
    int32_t per_instance;
};

// format: 0 float, 1 float2, 2 float3, 3 float4, 4 ubyte4 norm, 5 short2 norm, 6 short4 norm, 7 uint.
struct KelvoVertexAttribute {
    uint32_t location, buffer_slot, format, offset;
};

// Factors: 0 zero, 1 one, 2 src colour, 3 1-src colour, 4 dst colour, 5 1-dst colour, 6 src alpha,
// 7 1-src alpha, 8 dst alpha, 9 1-dst alpha, 10+ one. Ops: 1 sub, 2 rev sub, 3 min, 4 max, else add.
struct KelvoBlendState {
    int32_t enabled;
    int32_t src_color, dst_color, color_op;
    int32_t src_alpha, dst_alpha, alpha_op;
    int32_t write_mask_enabled;
    uint8_t write_mask;
};

struct KelvoColorTargetDesc {
    KelvoTextureFormat format;
    KelvoBlendState blend;
};

struct KelvoGraphicsPipelineDesc {
    KelvoShader *vertex_shader, *fragment_shader;
    int32_t primitive_type;  // 1 line list, 2 point list, 3 triangle strip, else triangle list
    int32_t cull_mode;       // 1 front, 2 back, else none
    const KelvoVertexBufferLayout *vertex_buffers;
    uint32_t vertex_buffer_count;
    const KelvoVertexAttribute *vertex_attributes;
    uint32_t vertex_attribute_count;
    KelvoTextureFormat color_format;  // with color_target_count 0; 0 means no colour target
    KelvoTextureFormat depth_format;  // 0 none
    int32_t depth_bias;
    float depth_bias_constant, depth_bias_clamp, depth_bias_slope;
    int32_t depth_test, depth_write;
    int32_t depth_compare;  // as KelvoSamplerDesc's compare_op
    KelvoBlendState blend;
    uint32_t color_target_count;  // 0 to 4
    const KelvoColorTargetDesc *color_targets;
    int32_t sample_count;  // 0 means 1
};

struct KelvoGraphicsPipeline {
    SDL_GPUGraphicsPipeline *pipeline;
};

// ---- Command buffers and uploads ------------------------------------------------------------

struct KelvoCommandBuffer;

struct KelvoTransferChunk {
    SDL_GPUTransferBuffer *buffer;
    uint32_t size;
    uint32_t used;
};

struct KelvoCycleEntry {
    const void *destination;  // KelvoBuffer or KelvoTexture
    uint8_t kind;             // 0 buffer, 1 texture
    uint8_t cycled;
};

// The open compute pass of a command buffer; lives inside it.
struct KelvoComputePass {
    SDL_GPUCommandBuffer *command_buffer;
    SDL_GPUComputePass *pass;
    KelvoCommandBuffer *owner;
    int32_t labelled;
};

struct KelvoCommandBuffer {
    SDL_GPUCommandBuffer *command_buffer;
    KelvoTransferChunk *chunks;
    int32_t chunk_count, chunk_capacity;
    uint64_t bytes_staged;
    uint64_t chunk_bytes;
    uint32_t upload_regions, buffer_upload_regions, texture_upload_regions, upload_batches, largest_upload;
    uint32_t next_chunk_size;
    KelvoCycleEntry *cycles;
    int32_t cycle_count, cycle_capacity;
    KelvoComputePass compute_pass;
    int32_t compute_pass_active, render_pass_active;
    int32_t owned;     // 0 for the present's wrapper handed to a direct swap-chain layer
    int32_t one_shot;  // the internal command buffers of Kelvo_UploadBufferData/TextureData
    int32_t failed;
    char failure[512];
};

struct KelvoUploadUsage {
    uint64_t bytes_staged;
    uint64_t chunk_bytes;
    uint32_t upload_regions, buffer_upload_regions, texture_upload_regions;
    uint32_t chunk_count, upload_batches, largest_upload;
};

struct KelvoBufferUpload {
    KelvoBuffer *buffer;
    uint32_t offset;
    const void *data;
    uint32_t size;
};

struct KelvoTextureUpload {
    KelvoTexture *texture;
    int32_t mip_level, x, y, width, height;
    const void *pixels;
    int32_t pitch;
    KelvoPixelFormat pixel_format;
    int32_t color_encoding;  // 1 linear, else sRGB; the same colour space on both sides
    const uint8_t *palette;  // 256 entries of r, g, b, a for format 1
    int32_t cycle;
    const void *packed_data;  // already in the texture's format; used instead of pixels when set
    uint32_t packed_size;
    int32_t layer;
};

struct KelvoTextureCopy {
    KelvoTexture *source;
    uint32_t source_mip, source_layer, source_x, source_y;
    KelvoTexture *destination;
    uint32_t dest_mip, dest_layer, dest_x, dest_y;
    uint32_t width, height;
    int32_t cycle;
};

// ---- Passes ---------------------------------------------------------------------------------

struct KelvoRenderPassDesc {
    KelvoTexture *color_target, *resolve_target, *depth_target;
    KelvoRect viewport;  // applied when width and height are above 0
    KelvoRect scissor;   // likewise
    int32_t color_discard, color_clear;
    float clear_color[4];
    int32_t depth_clear;
    float clear_depth;
    int32_t depth_discard;
    KelvoCommandBuffer *command_buffer;
    uint32_t extra_color_count;  // 0 to 3
    KelvoTexture *const *extra_color_targets;
    const char *label;
};

struct KelvoRenderPass {
    SDL_GPUCommandBuffer *command_buffer;
    SDL_GPURenderPass *pass;
    KelvoCommandBuffer *owner;
    float output_rgb_scale;
    int32_t sample_count;
    KelvoTextureFormat depth_format;
    int32_t labelled;
};

struct KelvoStorageTextureBinding {
    KelvoTexture *texture;
    uint32_t mip_level, layer;
    int32_t cycle;
};

struct KelvoStorageBufferBinding {
    KelvoBuffer *buffer;
    int32_t cycle;
};

struct KelvoComputePassDesc {
    KelvoCommandBuffer *command_buffer;
    const KelvoStorageTextureBinding *storage_textures;
    uint32_t storage_texture_count;  // at most 64
    const KelvoStorageBufferBinding *storage_buffers;
    uint32_t storage_buffer_count;  // at most 64
    const char *label;
};

// ---- Presentation layers --------------------------------------------------------------------

// A CPU frame to show; its head is exactly a KelvoFrameView (up to and including the generation).
struct KelvoPixelLayerDesc {
    const void *pixels;
    int32_t width, height, pitch;
    int32_t bits_per_pixel;
    KelvoPixelFormat format;
    int32_t color_encoding;  // 0 or 2 sRGB colours, 1 raw values
    const uint8_t *palette;  // 256 entries of r, g, b, a; required for format 1
    uint32_t generation;
    KelvoRect destination;  // logical coordinates
    int32_t blend_mode;
    int32_t filter;  // 0 linear, 1 nearest, 2 linear with the shader's filter flag
    int32_t raw;     // forces encoding 1
    int32_t color_key_enabled;
    uint32_t color_key;  // raw source value; for format 1 its low byte is an index
    const uint8_t *coverage_mask;
    int32_t coverage_mask_pitch;  // 0 or less means the width
    int32_t tint_enabled;
    float tint[4];
    KelvoRect clip;  // logical; used when width and height are above 0
};

struct KelvoTextureLayerDesc {
    KelvoTexture *texture;
    KelvoRect destination;
    int32_t blend_mode;
    int32_t color_encoding;  // 0 from the texture's format, 1 raw, 2 sRGB
    int32_t tint_enabled;
    float tint[4];
    float shader_params[4];  // the first three reach the shader, only with the tint flag
    KelvoRect clip;
};

typedef void (*KelvoSwapchainRenderFn)(KelvoCommandBuffer *command_buffer, KelvoRenderPass *pass, KelvoTexture *target,
                                       int32_t width, int32_t height, void *user_data);

struct KelvoSwapchainLayerDesc {
    KelvoSwapchainRenderFn render;
    void *user_data;
    int32_t required_width, required_height;
    const char *label;
};

enum {
    KELVO_LAYER_CANCELLED = 0,
    KELVO_LAYER_PIXEL = 1,
    KELVO_LAYER_TEXTURE = 2,
    KELVO_LAYER_SWAPCHAIN = 3,
};

#define KELVO_MAX_LAYERS 64
#define KELVO_MAX_PIXEL_LAYERS 8
#define KELVO_PIXEL_SLOTS 9  // slot 8 serves Kelvo_ComposePixelLayerToRenderTarget
#define KELVO_FULLSCREEN_PIPELINES 8

struct KelvoLayerRecord {
    int32_t kind;
    int32_t pixel_slot;  // 0-7 for pixel layers, -1 for the others
    union {
        KelvoPixelLayerDesc pixel;
        KelvoTextureLayerDesc texture;
        KelvoSwapchainLayerDesc swapchain;
    } desc;
};

// A pixel-upload slot's texture, staging buffer and what it last received.
struct KelvoPixelSlot {
    SDL_GPUTexture *texture;
    SDL_GPUTransferBuffer *transfer;
    uint32_t texture_format;  // SDL GPU texture format
    uint32_t generation;
    const void *pixels;
    int32_t raw, color_key_enabled;
    uint32_t color_key;
    const uint8_t *coverage_mask;
    uint32_t transfer_size;
    int32_t width, height;
};

struct KelvoFullscreenPipelineEntry {
    uint32_t target_format;  // SDL GPU texture format
    int32_t blend_mode;
    SDL_GPUGraphicsPipeline *pipeline;
};

// A form of the presentation shader fixed when compiled, with a pipeline cache of its own like
// the unfixed shader's.
struct KelvoFullscreenForm {
    SDL_GPUShader *fragment;  // null: its layers take the unfixed shader
    KelvoFullscreenPipelineEntry pipelines[KELVO_FULLSCREEN_PIPELINES];
    int32_t pipeline_count;
};

// The backend's group of fields in g_kelvo.
struct KelvoRenderBackendState {
    SDL_GPUDevice *device;
    SDL_GPUShader *fullscreen_vertex_shader, *fullscreen_fragment_shader;
    // Kept in order of use, least recently used first.
    KelvoFullscreenPipelineEntry fullscreen_pipelines[KELVO_FULLSCREEN_PIPELINES];
    int32_t fullscreen_pipeline_count;
    // The presentation shader's forms fixed to the plain and the sharp filter for an SDR output
    // ("fullscreen_s0.frag", "fullscreen_s1.frag").
    KelvoFullscreenForm fullscreen_fixed[2];
    int32_t fullscreen_unfixed_only;  // nonzero: every layer takes the unfixed shader
    SDL_GPUSampler *linear_sampler, *nearest_sampler;
    uint32_t swapchain_format;      // SDL GPU texture format; 0 until set
    int32_t swapchain_composition;  // 0 SDR, 1 SDR linear, 2 HDR extended linear
    int32_t hdr_requested, hdr_active, hdr_recheck_pending;
    float display_hdr_headroom;     // at least 1
    float display_sdr_white_level;  // relative to 80 nits
    float sdr_content_gamma;
    float paper_white_nits;  // 0: the display's own SDR white
    KelvoLayerRecord layers[KELVO_MAX_LAYERS];
    uint16_t frame_generation;
    KelvoPixelSlot pixel_slots[KELVO_PIXEL_SLOTS];
    int32_t layer_count, pixel_layer_count;
    int32_t software_device;  // the device reports itself as a software rasterizer
    char device_name[256];    // empty where the driver does not tell
    // The swap chain's last picture, drawn here and copied to the swap chain's image, and what
    // the last present drew (into it or into an offscreen target): a present of the same layers
    // whose textures changed in part redraws only that part.
    KelvoTexture *kept_frame;
    const KelvoTexture *drawn_target;  // null: nothing kept
    KelvoLayerRecord drawn_layers[KELVO_MAX_LAYERS];
    int32_t drawn_layer_count;
    int32_t drawn_logical_width, drawn_logical_height;
    float drawn_clear[4], drawn_scale, drawn_gamma;
    uint64_t presented_pixels;  // the pixels all presents drew (rectangles redrawn in part counted alone)
};

// Per-frame counters, zeroed by Kelvo_BeginFrame.
struct KelvoRenderDataStats {
    uint32_t largest_uniform_push;
    uint32_t storage_buffer_bindings;
    uint64_t uniform_bytes;
    uint64_t storage_read_buffer_bytes;  // uploaded into graphics-storage-read buffers
    uint64_t bytes_staged;
    uint64_t chunk_bytes;
    uint32_t chunks_created;
    uint32_t buffer_upload_regions;
    uint32_t texture_upload_regions;
    uint32_t upload_batches;
    uint32_t submits_with_chunks;
    uint32_t one_shot_submits_with_chunks;
    uint32_t largest_upload;
    uint32_t command_buffer_failures;
};

// ---- Device, swap chain and output ----------------------------------------------------------

int Kelvo_RenderBackendInit(void);
void Kelvo_RenderBackendShutdown(void);
int Kelvo_WaitForPresentationSlot(void);
KelvoTextureFormat Kelvo_SwapchainFormat(void);
const char *Kelvo_RenderDriverName(void);
// Changes with every device the backend creates; 0 while there is none.
uint32_t Kelvo_RenderDeviceGeneration(void);
// 1 when the device drawn on reports itself as a software rasterizer (a Vulkan device of the CPU
// type: lavapipe, llvmpipe, SwiftShader), 0 otherwise or without a device; its name, where the
// driver tells it, goes into `name` (may be null).
int Kelvo_RenderDeviceIsSoftware(char *name, size_t name_size);
void Kelvo_GetRenderDataStats(KelvoRenderDataStats *out_stats);

int Kelvo_OutputSupportsHdr(void);
int Kelvo_SetOutputHdr(int enabled);
void Kelvo_OnOutputHdrStateChanged(void);
void Kelvo_ApplyPendingOutputHdr(void);
int Kelvo_OutputHdrEnabled(void);
int Kelvo_OutputHdrStatus(void);  // 0 active, 1 disabled, 2 display not HDR, 3 unsupported
const char *Kelvo_OutputHdrStatusName(int status);
float Kelvo_OutputHdrHeadroom(void);
float Kelvo_OutputSdrWhiteLevel(void);
void Kelvo_SetOutputPaperWhiteNits(float nits);
float Kelvo_OutputPaperWhiteNits(void);
void Kelvo_SetOutputSdrContentGamma(float gamma);
float Kelvo_OutputSdrContentGamma(void);

const char *Kelvo_RenderLastError(void);
int Kelvo_RequestFatalRendererError(const char *operation);

// Debug labelling: these put nothing on the GPU, and callers must not depend on any effect.
// Groups open and close in matched pairs; a marker goes into a pass or, where none is open, on
// the command buffer.
void Kelvo_GpuDebugPush(KelvoCommandBuffer *command_buffer, const char *label);
void Kelvo_GpuDebugPop(KelvoCommandBuffer *command_buffer);
void Kelvo_GpuDebugMarker(KelvoRenderPass *target, const char *label);
void Kelvo_GpuDebugMarker(KelvoCommandBuffer *command_buffer, const char *label);
// For tests: sees every label above as it is given (null stops it).
enum { KELVO_GPU_DEBUG_MARKER = 0, KELVO_GPU_DEBUG_PUSH = 1, KELVO_GPU_DEBUG_POP = 2 };
typedef void (*KelvoGpuDebugRecorder)(int32_t kind, const char *label, void *user);  // a pop's label is null
void Kelvo_SetGpuDebugRecorder(KelvoGpuDebugRecorder recorder, void *user);
void Kelvo_GpuDebugNameTexture(KelvoTexture *texture, const char *name);
void Kelvo_GpuDebugNameBuffer(KelvoBuffer *buffer, const char *name);

// ---- Textures, targets, buffers, samplers ---------------------------------------------------

KelvoTexture *Kelvo_CreateTexture(const KelvoTextureDesc *desc);
void Kelvo_DestroyTexture(KelvoTexture *texture);
int32_t Kelvo_TextureGetWidth(const KelvoTexture *texture);
int32_t Kelvo_TextureGetHeight(const KelvoTexture *texture);
KelvoTextureFormat Kelvo_TextureGetFormat(const KelvoTexture *texture);
int32_t Kelvo_TextureGetMipCount(const KelvoTexture *texture);
uint32_t Kelvo_TextureGetUsage(const KelvoTexture *texture);
int Kelvo_TextureFormatSupported(KelvoTextureFormat format, uint32_t usage);
int Kelvo_TextureFormatSupportsSampleCount(KelvoTextureFormat format, int32_t sample_count);

KelvoTexture *Kelvo_CreateRenderTarget(const KelvoRenderTargetDesc *desc);
KelvoTexture *Kelvo_RenderTargetGetTexture(KelvoTexture *target);
void Kelvo_DestroyRenderTarget(KelvoTexture *target);
KelvoTexture *Kelvo_CreateDepthTarget(const KelvoRenderTargetDesc *desc);
KelvoTexture *Kelvo_DepthTargetGetTexture(KelvoTexture *target);
void Kelvo_DestroyDepthTarget(KelvoTexture *target);

KelvoBuffer *Kelvo_CreateBuffer(const KelvoBufferDesc *desc);
void Kelvo_DestroyBuffer(KelvoBuffer *buffer);
uint32_t Kelvo_BufferSize(const KelvoBuffer *buffer);
uint32_t Kelvo_BufferUsageFlags(const KelvoBuffer *buffer);

KelvoSampler *Kelvo_CreateSampler(const KelvoSamplerDesc *desc);
int Kelvo_SamplerGetDesc(const KelvoSampler *sampler, KelvoSamplerDesc *out_desc);
void Kelvo_DestroySampler(KelvoSampler *sampler);

// Synchronous read-back of an RGBA8/BGRA8 target into XRGB1555 (2) or RGB565 (3) pixels.
int Kelvo_ReadRenderTargetPixels(KelvoTexture *target, void *pixels, int32_t pitch, KelvoPixelFormat format);

// ---- Shaders and pipelines ------------------------------------------------------------------

KelvoShader *Kelvo_CreateShader(const KelvoShaderDesc *desc);
void Kelvo_DestroyShader(KelvoShader *shader);
KelvoComputePipeline *Kelvo_CreateComputePipeline(const KelvoComputePipelineDesc *desc);
void Kelvo_DestroyComputePipeline(KelvoComputePipeline *pipeline);
KelvoGraphicsPipeline *Kelvo_CreateGraphicsPipeline(const KelvoGraphicsPipelineDesc *desc);
void Kelvo_DestroyGraphicsPipeline(KelvoGraphicsPipeline *pipeline);

// ---- Command buffers and uploads ------------------------------------------------------------

KelvoCommandBuffer *Kelvo_AcquireCommandBuffer(void);
void Kelvo_CommandBufferSetFailure(KelvoCommandBuffer *command_buffer, const char *message);
int Kelvo_SubmitCommandBuffer(KelvoCommandBuffer *command_buffer);  // always frees it
void Kelvo_CancelCommandBuffer(KelvoCommandBuffer *command_buffer);
int Kelvo_CommandBufferGetUploadUsage(const KelvoCommandBuffer *command_buffer, KelvoUploadUsage *out_usage);

int Kelvo_UploadBufferBatchCmd(KelvoCommandBuffer *command_buffer, const KelvoBufferUpload *uploads, uint32_t count);
int Kelvo_UploadBufferDataCmd(KelvoCommandBuffer *command_buffer, KelvoBuffer *buffer, uint32_t offset,
                              const void *data, uint32_t size);
int Kelvo_UploadBufferData(KelvoBuffer *buffer, uint32_t offset, const void *data, uint32_t size);
int Kelvo_UploadTextureBatchCmd(KelvoCommandBuffer *command_buffer, const KelvoTextureUpload *uploads, uint32_t count);
int Kelvo_UploadTextureDataCmd(KelvoCommandBuffer *command_buffer, const KelvoTextureUpload *upload);
int Kelvo_UploadTextureData(const KelvoTextureUpload *upload);
int Kelvo_UploadDepthTargetD16RegionCmd(KelvoCommandBuffer *command_buffer, KelvoTexture *depth_target, int32_t x,
                                        int32_t y, int32_t width, int32_t height, const void *data, uint64_t size);
int Kelvo_CopyTextureCmd(KelvoCommandBuffer *command_buffer, const KelvoTextureCopy *copy);

// ---- Passes, binding and draws --------------------------------------------------------------

KelvoRenderPass *Kelvo_BeginRenderPass(const KelvoRenderPassDesc *desc);
void Kelvo_EndRenderPass(KelvoRenderPass *pass);
int32_t Kelvo_RenderPassGetSampleCount(const KelvoRenderPass *pass);
KelvoTextureFormat Kelvo_RenderPassGetDepthFormat(const KelvoRenderPass *pass);
float Kelvo_RenderPassOutputRgbScale(const KelvoRenderPass *pass);
KelvoComputePass *Kelvo_BeginComputePass(const KelvoComputePassDesc *desc);
void Kelvo_EndComputePass(KelvoComputePass *pass);

void Kelvo_BindGraphicsPipeline(KelvoRenderPass *pass, KelvoGraphicsPipeline *pipeline);
void Kelvo_BindVertexBuffer(KelvoRenderPass *pass, uint32_t slot, KelvoBuffer *buffer, uint32_t offset);
void Kelvo_BindIndexBuffer(KelvoRenderPass *pass, KelvoBuffer *buffer, int32_t element_size, uint32_t offset);
void Kelvo_BindTextureSampler(KelvoRenderPass *pass, int32_t stage, uint32_t slot, KelvoTexture *texture,
                              KelvoSampler *sampler);
void Kelvo_BindStorageBuffer(KelvoRenderPass *pass, int32_t stage, uint32_t slot, KelvoBuffer *buffer);
void Kelvo_BindUniformData(KelvoRenderPass *pass, int32_t stage, uint32_t slot, const void *data, uint32_t size);
void Kelvo_SetViewport(KelvoRenderPass *pass, const KelvoRect *rect);
void Kelvo_SetScissor(KelvoRenderPass *pass, const KelvoRect *rect);
void Kelvo_Draw(KelvoRenderPass *pass, uint32_t vertex_count, uint32_t first_vertex);
void Kelvo_DrawIndexed(KelvoRenderPass *pass, uint32_t index_count, uint32_t first_index, int32_t vertex_offset);
void Kelvo_DrawInstanced(KelvoRenderPass *pass, uint32_t vertex_count, uint32_t instance_count, uint32_t first_vertex);
void Kelvo_DrawIndexedInstanced(KelvoRenderPass *pass, uint32_t index_count, uint32_t instance_count,
                                uint32_t first_index, int32_t vertex_offset);

void Kelvo_BindComputePipeline(KelvoComputePass *pass, KelvoComputePipeline *pipeline);
void Kelvo_BindComputeTextureSampler(KelvoComputePass *pass, uint32_t slot, KelvoTexture *texture,
                                     KelvoSampler *sampler);
void Kelvo_BindComputeStorageTexture(KelvoComputePass *pass, uint32_t slot, KelvoTexture *texture);
void Kelvo_BindComputeStorageBuffer(KelvoComputePass *pass, uint32_t slot, KelvoBuffer *buffer);
void Kelvo_BindComputeUniformData(KelvoComputePass *pass, uint32_t slot, const void *data, uint32_t size);
void Kelvo_DispatchCompute(KelvoComputePass *pass, uint32_t groups_x, uint32_t groups_y, uint32_t groups_z);

// ---- Presentation layers and present --------------------------------------------------------

void Kelvo_ClearRenderSubmissions(void);
// Handles: layer number (from 1) in the low 16 bits, frame generation in the high 16; 0 failure.
uint32_t Kelvo_SubmitPixelLayer(const KelvoPixelLayerDesc *desc);
uint32_t Kelvo_SubmitTextureLayer(const KelvoTextureLayerDesc *desc);
int Kelvo_SubmitSwapchainRenderLayer(const KelvoSwapchainLayerDesc *desc);
void Kelvo_CancelRenderSubmission(uint32_t handle);
int Kelvo_Present(void);
int Kelvo_CanRenderDirectToSwapchain(int32_t width, int32_t height);
int Kelvo_GetContentPixelRect(KelvoRect *out_rect);
int Kelvo_ComposePixelLayerToRenderTarget(KelvoTexture *target, const KelvoPixelLayerDesc *desc, int clear,
                                          const float *clear_color);

static_assert(offsetof(KelvoPixelLayerDesc, generation) == offsetof(KelvoFrameView, generation) &&
                  offsetof(KelvoPixelLayerDesc, palette) == offsetof(KelvoFrameView, palette) &&
                  offsetof(KelvoPixelLayerDesc, destination) == offsetof(KelvoFrameView, generation) + sizeof(uint32_t),
              "a frame view is the head of a pixel-layer descriptor");
