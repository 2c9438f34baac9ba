// The temporal upscaler's backend on the platform's GPU layer: the callback table of
// fsr3_interface.h, serving the upscaler's passes from a fixed manifest of compute shaders in four
// shader profiles, with fixed tables of resources (handles 1-127), jobs (64, constants copied) and
// one pipeline per pass. Render thread only; nothing is allocated per frame.
#pragma once

#include <stdint.h>

#include "platform/render_backend.h"
#include "scene/fsr3_interface.h"

enum {
    KELVO_FSR3_MAX_RESOURCES = 128,  // entry 0 is never used
    KELVO_FSR3_MAX_JOBS = 64,
    KELVO_FSR3_CONSTANT_BYTES = 4096,
    KELVO_FSR3_MANIFEST_ROWS = 48,
};

// The GPU calls the backend makes, so tests and the fuzz target can run it on a fake layer.
struct KelvoFsr3Gpu {
    KelvoTexture *(*create_texture)(const KelvoTextureDesc *desc);
    void (*destroy_texture)(KelvoTexture *texture);
    KelvoTexture *(*create_render_target)(const KelvoRenderTargetDesc *desc);
    void (*destroy_render_target)(KelvoTexture *target);
    KelvoBuffer *(*create_buffer)(const KelvoBufferDesc *desc);
    void (*destroy_buffer)(KelvoBuffer *buffer);
    KelvoSampler *(*create_sampler)(const KelvoSamplerDesc *desc);
    void (*destroy_sampler)(KelvoSampler *sampler);
    KelvoComputePipeline *(*create_compute_pipeline)(const KelvoComputePipelineDesc *desc);
    void (*destroy_compute_pipeline)(KelvoComputePipeline *pipeline);
    KelvoCommandBuffer *(*acquire_command_buffer)(void);
    int (*submit_command_buffer)(KelvoCommandBuffer *command_buffer);
    void (*cancel_command_buffer)(KelvoCommandBuffer *command_buffer);
    int (*upload_buffer)(KelvoCommandBuffer *command_buffer, KelvoBuffer *buffer, uint32_t offset, const void *data,
                         uint32_t size);
    int (*upload_texture)(KelvoCommandBuffer *command_buffer, const KelvoTextureUpload *upload);
    KelvoComputePass *(*begin_compute_pass)(const KelvoComputePassDesc *desc);
    void (*end_compute_pass)(KelvoComputePass *pass);
    void (*bind_compute_pipeline)(KelvoComputePass *pass, KelvoComputePipeline *pipeline);
    void (*bind_texture_sampler)(KelvoComputePass *pass, uint32_t slot, KelvoTexture *texture, KelvoSampler *sampler);
    void (*bind_storage_texture)(KelvoComputePass *pass, uint32_t slot, KelvoTexture *texture);
    void (*bind_storage_buffer)(KelvoComputePass *pass, uint32_t slot, KelvoBuffer *buffer);
    void (*bind_uniform)(KelvoComputePass *pass, uint32_t slot, const void *data, uint32_t size);
    void (*dispatch)(KelvoComputePass *pass, uint32_t x, uint32_t y, uint32_t z);
};
// The table in use; null restores the platform's own.
void KelvoFsr3Backend_SetGpu(const KelvoFsr3Gpu *gpu);
const KelvoFsr3Gpu *KelvoFsr3Backend_Gpu(void);

// One pipeline of the manifest.
struct KelvoFsr3ManifestRow {
    uint32_t pass;
    int32_t direct_history;
    const char *profile;
    int32_t fp16, wave, lut;
    const char *atomic_layout;
    const char *shader;
    uint32_t threads_x, threads_y;
    uint32_t sampled;                 // the first read-only textures, each with the linear sampler
    const char *const *srv_textures;  // null-terminated lists of binding names
    const char *const *srv_buffers;
    const char *const *uav_textures;
    const char *const *uav_buffers;
    const char *const *constants;
};
const KelvoFsr3ManifestRow *KelvoFsr3Backend_ManifestRow(uint32_t index);  // null past the last

struct KelvoFsr3Resource {
    int32_t in_use, owned, registered, clear_logged;
    int32_t id;  // the upscaler's resource identifier (-1 for registered ones)
    FfxResourceDescription description;
    KelvoTexture *render_target, *texture;
    KelvoBuffer *buffer;
    uint64_t bytes;
    char name[96];
};

struct KelvoFsr3Job {
    FfxGpuJobDescription job;
    uint32_t constants[FFX_MAX_CONSTANT_BUFFERS][KELVO_FSR3_CONSTANT_BYTES / 4];
};

struct KelvoFsr3PassSlot {
    KelvoComputePipeline *pipeline;
    const KelvoFsr3ManifestRow *row;
};

struct KelvoFsr3Backend {
    KelvoFsr3Resource resources[KELVO_FSR3_MAX_RESOURCES];
    KelvoFsr3Job jobs[KELVO_FSR3_MAX_JOBS];
    uint32_t job_count;
    KelvoFsr3PassSlot passes[FFX_FSR3UPSCALER_PASS_COUNT];
    uint64_t total_bytes;
    KelvoSampler *linear_sampler, *point_sampler;
    KelvoComputePipeline *fill_texture, *fill_buffer;
    KelvoCommandBuffer *init_command_buffer;
    int32_t profile;
    int32_t direct_history;
    int32_t output_alias;  // resource handle of the first internal history target, 0 none
    KelvoTexture *borrowed_output;
    int32_t execution_succeeded;
    KelvoBuffer *shared_depth;
    int32_t shared_depth_state;  // 1 clean, 2 written
    int32_t spd_cleared, atomic_cleared;
    int32_t spd_skip_logged, atomic_skip_logged, registered_buffer_logged;
    char fallback_reason[512];
    char last_failed_pipeline[128];
};

// Profiles 0-3 ("fp16_wave_lut", "fp32_wave_lut", "fp16_scalar_lut", "fp32_scalar_lut"); null for
// another index or when the samplers, fill pipelines or initialisation command buffer fail.
KelvoFsr3Backend *KelvoFsr3Backend_Create(int32_t profile, int32_t direct_history);
// Submits the initialisation uploads; 0 without a buffer or when the submit fails.
int KelvoFsr3Backend_FinishInitialization(KelvoFsr3Backend *backend);
void KelvoFsr3Backend_Destroy(KelvoFsr3Backend *backend);
// Fills the callback table; the backend is its scratch memory and device.
FfxErrorCode KelvoFsr3Backend_GetInterface(KelvoFsr3Backend *backend, FfxInterface *out);

const char *KelvoFsr3Backend_ProfileName(const KelvoFsr3Backend *backend);  // "unavailable" for null
int32_t KelvoFsr3Backend_ProfileCount(void);
int32_t KelvoFsr3Backend_ManifestSchema(void);
const char *KelvoFsr3Backend_ManifestHash(void);
const char *KelvoFsr3Backend_FallbackReason(const KelvoFsr3Backend *backend);
const char *KelvoFsr3Backend_LastFailedPipeline(const KelvoFsr3Backend *backend);
// Joined with "; " while the text is under 511 characters.
void KelvoFsr3Backend_AppendFallbackReason(KelvoFsr3Backend *backend, const char *reason);
int32_t KelvoFsr3Backend_UsesFp16(const KelvoFsr3Backend *backend);
int32_t KelvoFsr3Backend_UsesWaveSpd(const KelvoFsr3Backend *backend);
int32_t KelvoFsr3Backend_UsesLanczosLut(const KelvoFsr3Backend *backend);
int32_t KelvoFsr3Backend_UsesDirectHistory(const KelvoFsr3Backend *backend);
const char *KelvoFsr3Backend_AtomicLayout(const KelvoFsr3Backend *backend);
void KelvoFsr3Backend_BeginDispatch(KelvoFsr3Backend *backend);
int32_t KelvoFsr3Backend_LastExecutionSucceeded(const KelvoFsr3Backend *backend);
KelvoTexture *KelvoFsr3Backend_OutputAlias(const KelvoFsr3Backend *backend);
KelvoTexture *KelvoFsr3Backend_BorrowedOutputTarget(const KelvoFsr3Backend *backend);
void KelvoFsr3Backend_SetReconstructedDepthInitialized(KelvoFsr3Backend *backend, KelvoBuffer *buffer);
// The program's textures and buffers as library resources; names copied up to 63 characters.
FfxResource KelvoFsr3Backend_TextureResource(KelvoTexture *texture, const wchar_t *name, uint32_t state);
FfxResource KelvoFsr3Backend_BufferResource(KelvoBuffer *buffer, uint32_t stride, const wchar_t *name, uint32_t state);
// Format mapping both ways, and the bytes of a texel (0 for none).
uint32_t KelvoFsr3Backend_SurfaceFormat(KelvoTextureFormat format);
KelvoTextureFormat KelvoFsr3Backend_TextureFormat(uint32_t surface_format);
uint32_t KelvoFsr3Backend_TexelBytes(uint32_t surface_format);
// Mip count 0 means the full chain down to 1 x 1.
uint32_t KelvoFsr3Backend_MipCount(uint32_t width, uint32_t height, uint32_t mip_count);
