/*
 * Runs the FSR 3 upscaler on the Kelvo GPU layer by filling an FfxInterface with callbacks that
 * all work on one KelvoFsr3Backend. A fixed manifest says which shader serves a pass and in which
 * order its inputs and outputs are bound; pipeline creation copies those names out, and job
 * execution later binds by the same positions. Resources live in a slot table whose index is the
 * handle the upscaler holds. Jobs are queued by scheduling, run in order by execution, and then
 * dropped. Creation opens a command buffer for initial data, which must be submitted by finishing
 * the initialisation. Flags on the backend remember which contents are already clear and which
 * history texture holds the result, and a failed run resets them.
 */
#include "scene/fsr3_backend.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/log.h"

static const char *const channel = "fsr3";

// ---- The GPU layer ----

static int upload_buffer_cmd(KelvoCommandBuffer *cb, KelvoBuffer *buffer, uint32_t offset, const void *data,
                             uint32_t size)
{
    // The table needs an entry of exactly this signature, so the call is wrapped here. The result
    // is handed on unchanged, and callers in this file read 0 as failure.
    return Kelvo_UploadBufferDataCmd(cb, buffer, offset, data, size);
}

// The initialiser is positional, so the entries must stay in the member order of KelvoFsr3Gpu. A
// member added to that struct needs its function at the same place here.
static const KelvoFsr3Gpu platform_gpu = {
    Kelvo_CreateTexture,
    Kelvo_DestroyTexture,
    Kelvo_CreateRenderTarget,
    Kelvo_DestroyRenderTarget,
    Kelvo_CreateBuffer,
    Kelvo_DestroyBuffer,
    Kelvo_CreateSampler,
    Kelvo_DestroySampler,
    Kelvo_CreateComputePipeline,
    Kelvo_DestroyComputePipeline,
    Kelvo_AcquireCommandBuffer,
    Kelvo_SubmitCommandBuffer,
    Kelvo_CancelCommandBuffer,
    upload_buffer_cmd,
    Kelvo_UploadTextureDataCmd,
    Kelvo_BeginComputePass,
    Kelvo_EndComputePass,
    Kelvo_BindComputePipeline,
    Kelvo_BindComputeTextureSampler,
    Kelvo_BindComputeStorageTexture,
    Kelvo_BindComputeStorageBuffer,
    Kelvo_BindComputeUniformData,
    Kelvo_DispatchCompute,
};
// One table for the whole process, shared by all backends. GPU work in this file goes through it
// and not straight to the platform functions, which is what makes the layer replaceable.
static const KelvoFsr3Gpu *gpu = &platform_gpu;

// Keeps the pointer and does not copy the table, so the table must live as long as it is set; null
// returns to the platform's own. Change it only while no backend exists, because objects made
// through one table would otherwise be destroyed through another.
void KelvoFsr3Backend_SetGpu(const KelvoFsr3Gpu *table) { gpu = table ? table : &platform_gpu; }
const KelvoFsr3Gpu *KelvoFsr3Backend_Gpu(void) { return gpu; }

// ---- Profiles and the manifest ----

struct Profile {
    // The name is the key that ties a profile to its manifest rows, since find_row compares the
    // text and not the index.
    const char *name;
    // Each is 0 or 1. fp16 also decides what the capabilities report and whether an FP16
    // permutation is accepted, and wave also decides which SPD mips a clear touches.
    int32_t fp16, wave, lut;
    const char *atomic_layout;
};
// The index is the profile number passed to KelvoFsr3Backend_Create. Name, wave, lut and atomic
// layout must equal those of the matching manifest rows, or find_row finds nothing and pipeline
// creation fails for that profile.
static const Profile profiles[4] = {
    {"fp16_wave_lut", 1, 1, 1, "structured_buffer"},
    {"fp32_wave_lut", 0, 1, 1, "structured_buffer"},
    {"fp16_scalar_lut", 1, 0, 1, "structured_buffer"},
    {"fp32_scalar_lut", 0, 0, 1, "structured_buffer"},
};
// Only logged and returned by an accessor; no lookup in this file depends on it.
static const char manifest_hash[] = "eeacfb7d9544b8ac";

// These lists end with a null pointer, which is how count_names finds their length. A name's
// position is its binding slot: entry i here is entry i in the pipeline state and in the job that
// uses it, so reordering a list changes what the shader reads.
static const char *const none[] = {nullptr};
static const char *const cb_upscaler[] = {"cbFSR3Upscaler", nullptr};
// The first `sampled` names of a read list are bound with a sampler and the rest as storage
// textures. The accumulate rows have sampled = 2, so the colour and the LUT take sampler slots 0
// and 1, and r_input_exposure starts again at storage slot 0. Sampled inputs must therefore stay
// at the front.
static const char *const accumulate_reads[] = {"r_input_color_jittered",
                                               "r_lanczos_lut",
                                               "r_input_exposure",
                                               "r_dilated_reactive_masks",
                                               "r_dilated_motion_vectors",
                                               "r_internal_upscaled_color",
                                               "r_farthest_depth_mip1",
                                               "r_luma_instability",
                                               nullptr};
static const char *const prepare_reads[] = {"r_input_motion_vectors", "r_input_depth", "r_input_color_jittered",
                                            nullptr};
static const char *const prepare_writes[] = {"rw_dilated_motion_vectors", "rw_dilated_depth", "rw_farthest_depth",
                                             "rw_current_luma", nullptr};
static const char *const reconstructed[] = {"rw_reconstructed_previous_nearest_depth", nullptr};
static const char *const spd_atomic[] = {"rw_spd_global_atomic", nullptr};
static const char *const cb_spd[] = {"cbFSR3Upscaler", "cbSPD", nullptr};
static const char *const luma_pyramid_reads[] = {"r_current_luma", "r_farthest_depth", nullptr};
static const char *const luma_pyramid_writes[] = {"rw_frame_info", "rw_spd_mip5", "rw_farthest_depth_mip1", nullptr};
static const char *const shading_pyramid_reads[] = {"r_current_luma", "r_previous_luma", "r_dilated_motion_vectors",
                                                    "r_input_exposure", nullptr};
static const char *const shading_pyramid_writes[] = {"rw_spd_mip0", "rw_spd_mip1", "rw_spd_mip2", "rw_spd_mip3",
                                                     "rw_spd_mip4", "rw_spd_mip5", nullptr};
static const char *const shading_reads[] = {"r_spd_mips", nullptr};
static const char *const shading_writes[] = {"rw_shading_change", nullptr};
static const char *const reactivity_reads[] = {"r_reactive_mask",
                                               "r_dilated_motion_vectors",
                                               "r_dilated_depth",
                                               "r_transparency_and_composition_mask",
                                               "r_accumulation",
                                               "r_shading_change",
                                               "r_current_luma",
                                               "r_input_exposure",
                                               nullptr};
static const char *const reactivity_buffers[] = {"r_reconstructed_previous_nearest_depth", nullptr};
static const char *const reactivity_writes[] = {"rw_dilated_reactive_masks", "rw_new_locks", "rw_accumulation",
                                                nullptr};
static const char *const instability_reads[] = {"r_luma_history",           "r_input_exposure",
                                                "r_dilated_reactive_masks", "r_dilated_motion_vectors",
                                                "r_current_luma",           nullptr};
static const char *const instability_writes[] = {"rw_luma_history", "rw_luma_instability", nullptr};
static const char *const accumulate_writes[] = {"rw_internal_upscaled_color", "rw_upscaled_output", "rw_new_locks",
                                                nullptr};
// Used by the direct-history and sharpening rows, which write no rw_upscaled_output. With direct
// history the finished image is the history texture itself; run_compute lends it out as the
// borrowed output.
static const char *const history_writes[] = {"rw_internal_upscaled_color", "rw_new_locks", nullptr};
static const char *const rcas_reads[] = {"r_input_exposure", "r_rcas_input", nullptr};
static const char *const output_writes[] = {"rw_upscaled_output", nullptr};
static const char *const cb_rcas[] = {"cbRCAS", nullptr};
static const char *const debug_reads[] = {"r_internal_upscaled_color", "r_dilated_reactive_masks",
                                          "r_dilated_motion_vectors", "r_dilated_depth", nullptr};
static const char *const reactive_reads[] = {"r_input_opaque_only", "r_input_color_jittered", nullptr};
static const char *const reactive_writes[] = {"rw_output_autoreactive", nullptr};
static const char *const cb_reactive[] = {"cbGenerateReactive", nullptr};

// The twelve rows of one profile; `w` picks the pyramid pair, `h` the FP16 pair.
#define PROFILE_ROWS(P, FP, WAVE, w, h)                                                                                 \
    {0,                                                                                                                 \
     0,                                                                                                                 \
     P,                                                                                                                 \
     0,                                                                                                                 \
     WAVE,                                                                                                              \
     1,                                                                                                                 \
     "structured_buffer",                                                                                               \
     "fsr3_prepare_inputs.comp",                                                                                        \
     8,                                                                                                                 \
     8,                                                                                                                 \
     0,                                                                                                                 \
     prepare_reads,                                                                                                     \
     none,                                                                                                              \
     prepare_writes,                                                                                                    \
     reconstructed,                                                                                                     \
     cb_upscaler},                                                                                                      \
        {1,                                                                                                             \
         0,                                                                                                             \
         P,                                                                                                             \
         0,                                                                                                             \
         WAVE,                                                                                                          \
         1,                                                                                                             \
         "structured_buffer",                                                                                           \
         "fsr3_luma_pyramid_" w ".comp",                                                                                \
         256,                                                                                                           \
         1,                                                                                                             \
         0,                                                                                                             \
         luma_pyramid_reads,                                                                                            \
         none,                                                                                                          \
         luma_pyramid_writes,                                                                                           \
         spd_atomic,                                                                                                    \
         cb_spd},                                                                                                       \
        {2,                                                                                                             \
         0,                                                                                                             \
         P,                                                                                                             \
         0,                                                                                                             \
         WAVE,                                                                                                          \
         1,                                                                                                             \
         "structured_buffer",                                                                                           \
         "fsr3_shading_change_pyramid_" w ".comp",                                                                      \
         256,                                                                                                           \
         1,                                                                                                             \
         0,                                                                                                             \
         shading_pyramid_reads,                                                                                         \
         none,                                                                                                          \
         shading_pyramid_writes,                                                                                        \
         spd_atomic,                                                                                                    \
         cb_spd},                                                                                                       \
        {3,                                                                                                             \
         0,                                                                                                             \
         P,                                                                                                             \
         FP,                                                                                                            \
         WAVE,                                                                                                          \
         1,                                                                                                             \
         "structured_buffer",                                                                                           \
         "fsr3_shading_change_" h ".comp",                                                                              \
         8,                                                                                                             \
         8,                                                                                                             \
         1,                                                                                                             \
         shading_reads,                                                                                                 \
         none,                                                                                                          \
         shading_writes,                                                                                                \
         none,                                                                                                          \
         cb_upscaler},                                                                                                  \
        {4,                                                                                                             \
         0,                                                                                                             \
         P,                                                                                                             \
         FP,                                                                                                            \
         WAVE,                                                                                                          \
         1,                                                                                                             \
         "structured_buffer",                                                                                           \
         "fsr3_prepare_reactivity_" h ".comp",                                                                          \
         8,                                                                                                             \
         8,                                                                                                             \
         1,                                                                                                             \
         reactivity_reads,                                                                                              \
         reactivity_buffers,                                                                                            \
         reactivity_writes,                                                                                             \
         none,                                                                                                          \
         cb_upscaler},                                                                                                  \
        {5,                                                                                                             \
         0,                                                                                                             \
         P,                                                                                                             \
         0,                                                                                                             \
         WAVE,                                                                                                          \
         1,                                                                                                             \
         "structured_buffer",                                                                                           \
         "fsr3_luma_instability.comp",                                                                                  \
         8,                                                                                                             \
         8,                                                                                                             \
         1,                                                                                                             \
         instability_reads,                                                                                             \
         none,                                                                                                          \
         instability_writes,                                                                                            \
         reconstructed,                                                                                                 \
         cb_upscaler},                                                                                                  \
        {6,                                                                                                             \
         0,                                                                                                             \
         P,                                                                                                             \
         FP,                                                                                                            \
         WAVE,                                                                                                          \
         1,                                                                                                             \
         "structured_buffer",                                                                                           \
         "fsr3_accumulate_" h "_lut.comp",                                                                              \
         8,                                                                                                             \
         8,                                                                                                             \
         2,                                                                                                             \
         accumulate_reads,                                                                                              \
         none,                                                                                                          \
         accumulate_writes,                                                                                             \
         none,                                                                                                          \
         cb_upscaler},                                                                                                  \
        {6,                                                                                                             \
         1,                                                                                                             \
         P,                                                                                                             \
         FP,                                                                                                            \
         WAVE,                                                                                                          \
         1,                                                                                                             \
         "structured_buffer",                                                                                           \
         "fsr3_accumulate_direct_history_" h "_lut.comp",                                                               \
         8,                                                                                                             \
         8,                                                                                                             \
         2,                                                                                                             \
         accumulate_reads,                                                                                              \
         none,                                                                                                          \
         history_writes,                                                                                                \
         none,                                                                                                          \
         cb_upscaler},                                                                                                  \
        {7,                                                                                                             \
         0,                                                                                                             \
         P,                                                                                                             \
         FP,                                                                                                            \
         WAVE,                                                                                                          \
         1,                                                                                                             \
         "structured_buffer",                                                                                           \
         "fsr3_accumulate_sharpen_" h "_lut.comp",                                                                      \
         8,                                                                                                             \
         8,                                                                                                             \
         2,                                                                                                             \
         accumulate_reads,                                                                                              \
         none,                                                                                                          \
         history_writes,                                                                                                \
         none,                                                                                                          \
         cb_upscaler},                                                                                                  \
        {8,    0,      P, 0, WAVE, 1, "structured_buffer", "fsr3_rcas.comp", 64, 1, 0, rcas_reads, none, output_writes, \
         none, cb_rcas},                                                                                                \
        {9, 0, P,           0,    WAVE,          1,    "structured_buffer", "fsr3_debug_view.comp", 8,                  \
         8, 1, debug_reads, none, output_writes, none, cb_upscaler},                                                    \
    {                                                                                                                   \
        10, 0, P, FP, WAVE, 1, "structured_buffer", "fsr3_generate_reactive_" h ".comp", 8, 8, 0, reactive_reads,       \
            none, reactive_writes, none, cb_reactive                                                                    \
    }

// Four profiles of twelve rows make 48, which KELVO_FSR3_MANIFEST_ROWS has to match. A larger
// count would leave zeroed rows at the end, whose null profile name find_row could hand to strcmp.
static const KelvoFsr3ManifestRow manifest[KELVO_FSR3_MANIFEST_ROWS] = {
    PROFILE_ROWS("fp16_wave_lut", 1, 1, "wave", "fp16"),
    PROFILE_ROWS("fp32_wave_lut", 0, 1, "wave", "fp32"),
    PROFILE_ROWS("fp16_scalar_lut", 1, 0, "scalar", "fp16"),
    PROFILE_ROWS("fp32_scalar_lut", 0, 0, "scalar", "fp32"),
};
#undef PROFILE_ROWS

// An index past the end gives null, so a caller can walk the table until null without knowing its
// length.
const KelvoFsr3ManifestRow *KelvoFsr3Backend_ManifestRow(uint32_t index)
{
    return index < KELVO_FSR3_MANIFEST_ROWS ? &manifest[index] : nullptr;
}

// Counts up to the closing null; a null list counts as empty.
static uint32_t count_names(const char *const *names)
{
    uint32_t n = 0;
    while (names && names[n]) ++n;
    return n;
}

// ---- Formats ----

struct FormatPair {
    // One line of the two-way format table: the Kelvo format and the FFX surface format it stands
    // for.
    KelvoTextureFormat format;
    uint32_t surface;
};
// Searched in both directions, so a format and a surface value may each appear only once; a second
// entry would be reachable from one side only. A surface added here also needs its size in
// KelvoFsr3Backend_TexelBytes, where a missing one counts as 0 bytes.
static const FormatPair format_pairs[] = {
    {KELVO_TEXTURE_FORMAT_RGBA8, FFX_SURFACE_FORMAT_R8G8B8A8_UNORM},
    {KELVO_TEXTURE_FORMAT_R32F, FFX_SURFACE_FORMAT_R32_FLOAT},
    {KELVO_TEXTURE_FORMAT_R8, FFX_SURFACE_FORMAT_R8_UNORM},
    {KELVO_TEXTURE_FORMAT_RG8, FFX_SURFACE_FORMAT_R8G8_UNORM},
    {KELVO_TEXTURE_FORMAT_R16_SNORM, FFX_SURFACE_FORMAT_R16_SNORM},
    {KELVO_TEXTURE_FORMAT_R16F, FFX_SURFACE_FORMAT_R16_FLOAT},
    {KELVO_TEXTURE_FORMAT_R32_UINT, FFX_SURFACE_FORMAT_R32_UINT},
    {KELVO_TEXTURE_FORMAT_RG16F, FFX_SURFACE_FORMAT_R16G16_FLOAT},
    {KELVO_TEXTURE_FORMAT_RG32F, FFX_SURFACE_FORMAT_R32G32_FLOAT},
    {KELVO_TEXTURE_FORMAT_RG11B10F, FFX_SURFACE_FORMAT_R11G11B10_FLOAT},
    {KELVO_TEXTURE_FORMAT_RGBA16F, FFX_SURFACE_FORMAT_R16G16B16A16_FLOAT},
    {KELVO_TEXTURE_FORMAT_RGBA32F, FFX_SURFACE_FORMAT_R32G32B32A32_FLOAT},
    {KELVO_TEXTURE_FORMAT_RGB10A2, FFX_SURFACE_FORMAT_R10G10B10A2_UNORM},
};

uint32_t KelvoFsr3Backend_SurfaceFormat(KelvoTextureFormat format)
{
    // Depth is handed to the upscaler as a plain 32-bit float. It has no table entry because the
    // way back must give R32F: converting D32F to a surface and back does not return D32F.
    if (format == KELVO_TEXTURE_FORMAT_D32F) return FFX_SURFACE_FORMAT_R32_FLOAT;
    for (const FormatPair &pair : format_pairs)
        if (pair.format == format) return pair.surface;
    return FFX_SURFACE_FORMAT_UNKNOWN;
}

// An unlisted surface gives NONE, which create_texture_resource turns into a refusal before it
// computes any size.
KelvoTextureFormat KelvoFsr3Backend_TextureFormat(uint32_t surface)
{
    for (const FormatPair &pair : format_pairs)
        if (pair.surface == surface) return pair.format;
    return KELVO_TEXTURE_FORMAT_NONE;
}

// Covers the same thirteen surfaces as format_pairs. An unknown one yields 0, which would make
// sizes and upload offsets 0, so callers check the format first.
uint32_t KelvoFsr3Backend_TexelBytes(uint32_t surface)
{
    switch (surface) {
        case FFX_SURFACE_FORMAT_R32G32B32A32_FLOAT:
            return 16;
        case FFX_SURFACE_FORMAT_R16G16B16A16_FLOAT:
        case FFX_SURFACE_FORMAT_R32G32_FLOAT:
            return 8;
        case FFX_SURFACE_FORMAT_R32_UINT:
        case FFX_SURFACE_FORMAT_R8G8B8A8_UNORM:
        case FFX_SURFACE_FORMAT_R11G11B10_FLOAT:
        case FFX_SURFACE_FORMAT_R10G10B10A2_UNORM:
        case FFX_SURFACE_FORMAT_R16G16_FLOAT:
        case FFX_SURFACE_FORMAT_R32_FLOAT:
            return 4;
        case FFX_SURFACE_FORMAT_R16_FLOAT:
        case FFX_SURFACE_FORMAT_R16_SNORM:
        case FFX_SURFACE_FORMAT_R8G8_UNORM:
            return 2;
        case FFX_SURFACE_FORMAT_R8_UNORM:
            return 1;
        default:
            return 0;
    }
}

uint32_t KelvoFsr3Backend_MipCount(uint32_t width, uint32_t height, uint32_t mip_count)
{
    // A given count is taken as it stands; only 0 asks for the full chain.
    if (mip_count) return mip_count;
    uint32_t side = width > height ? width : height, count = 1;
    // Counts the halvings of the longer side down to 1. For 1,920 x 1,080 the side goes 1920, 960,
    // 480, 240, 120, 60, 30, 15, 7, 3, 1, which makes 11 mips. A side of 0 or 1 gives a single
    // mip.
    while (side > 1) {
        side /= 2;
        ++count;
    }
    return count;
}

// The size of the next mip along one side, rounded down but held at 1, so the short side of a long
// texture stays valid while the other side still shrinks.
static uint32_t halve(uint32_t side) { return side > 1 ? side / 2 : 1; }

// Sums the tightly packed mips, with no row padding. A 4 x 2 RGBA8 texture with 3 mips takes 32 +
// 8 + 4 = 44 bytes. The mip count must already be resolved, since 0 would give 0 bytes. The 64-bit
// sum holds sizes that would overflow 32 bits.
static uint64_t texture_bytes(const FfxResourceDescription *d)
{
    uint64_t total = 0, w = d->width, h = d->height;
    const uint32_t texel = KelvoFsr3Backend_TexelBytes(d->format);
    for (uint32_t mip = 0; mip < d->mip_count; ++mip) {
        total += w * h * texel;
        w = halve((uint32_t)w);
        h = halve((uint32_t)h);
    }
    return total;
}

// ---- Resources ----

static void copy_name(char *out, size_t size, const wchar_t *name)
{
    size_t n = 0;
    // Stops one short of the buffer to leave room for the terminator, so a longer name is cut and
    // a null name becomes empty. Characters outside printable ASCII become '?', because the result
    // goes into log lines and debug labels. The size must be at least 1.
    for (; name && name[n] && n + 1 < size; ++n) {
        const wchar_t c = name[n];
        out[n] = c >= 32 && c < 127 ? (char)c : '?';
    }
    out[n] = 0;
}

static KelvoFsr3Backend *backend_of(FfxInterface *iface)
{
    // GetInterface stores the backend itself as the scratch buffer, so the callbacks find their
    // state here without a global. A null interface gives null, which the callbacks that need the
    // backend check for.
    return iface ? (KelvoFsr3Backend *)iface->scratch_buffer : nullptr;
}

static KelvoFsr3Resource *entry_of(KelvoFsr3Backend *b, FfxResourceInternal r)
{
    // Slot 0 is never handed out, so a zeroed handle means "no resource". Valid handles run from 1
    // to KELVO_FSR3_MAX_RESOURCES - 1, and a slot not in use gives null too, so callers need only
    // the one test.
    if (!b || r.internal_index < 1 || r.internal_index >= KELVO_FSR3_MAX_RESOURCES) return nullptr;
    KelvoFsr3Resource *e = &b->resources[r.internal_index];
    return e->in_use ? e : nullptr;
}

static int32_t free_entry(const KelvoFsr3Backend *b)
{
    // Starts at 1 to keep 0 free as the "none" value, and returns 0 when the table is full. The
    // lowest free slot is taken first, so the handle of a destroyed resource soon names another
    // one and must not be kept.
    for (int32_t i = 1; i < KELVO_FSR3_MAX_RESOURCES; ++i)
        if (!b->resources[i].in_use) return i;
    return 0;
}

// History textures made for direct output live in render_target, all others in texture. Callers
// use this so that they need not know which kind they hold; a buffer entry gives null.
static KelvoTexture *texture_of(const KelvoFsr3Resource *e) { return e->render_target ? e->render_target : e->texture; }

// Works on a half-built entry as well, since only the objects that exist are destroyed. The
// pointers are cleared so that a second call does nothing. Call it only for objects the backend
// made itself; registered ones belong to the caller.
static void destroy_entry_objects(KelvoFsr3Resource *e)
{
    if (e->render_target) gpu->destroy_render_target(e->render_target);
    if (e->texture) gpu->destroy_texture(e->texture);
    if (e->buffer) gpu->destroy_buffer(e->buffer);
    e->render_target = e->texture = nullptr;
    e->buffer = nullptr;
}

// An empty range counts as zero and its pointer is not read. That fits create_buffer_resource,
// where a value of size 0 fills the buffer with zeros.
static int all_zero(const void *data, size_t size)
{
    const uint8_t *p = (const uint8_t *)data;
    for (size_t i = 0; i < size; ++i)
        if (p[i]) return 0;
    return 1;
}

// Makes the buffer and records its initial contents. On an error the buffer may already exist in
// the entry; cb_create_resource destroys it, so the early returns here need no clean-up of their
// own.
static FfxErrorCode create_buffer_resource(KelvoFsr3Backend *b, const FfxCreateResourceDescription *d,
                                           KelvoFsr3Resource *e)
{
    const FfxResourceInitData *init = &d->init_data;
    // The value is stored inside the description, so a size beyond that array would read past its
    // end when the pattern is repeated below.
    if (init->type == FFX_RESOURCE_INIT_DATA_TYPE_VALUE && init->size > sizeof init->value)
        return FFX_ERROR_INVALID_SIZE;
    if (init->type == FFX_RESOURCE_INIT_DATA_TYPE_BUFFER && !init->buffer) return FFX_ERROR_BACKEND_API_ERROR;
    // For a buffer the description's width is its size in bytes.
    const uint32_t size = d->resource_description.width;
    // Initial data is staged on the CPU; the upscaler's own buffers are far below this.
    if (init->type != FFX_RESOURCE_INIT_DATA_TYPE_UNINITIALIZED && size > 0x40000000u)
        return FFX_ERROR_BACKEND_API_ERROR;
    KelvoBufferDesc desc = {size, KELVO_BUFFER_USAGE_COMPUTE_READ | KELVO_BUFFER_USAGE_COMPUTE_WRITE, 0,
                            "FSR 3.1.4 buffer"};
    // A size of 0 is not passed on; it leaves the pointer null and ends in the same error as a
    // failed creation.
    e->buffer = size ? gpu->create_buffer(&desc) : nullptr;
    if (!e->buffer) return FFX_ERROR_BACKEND_API_ERROR;
    e->bytes = size;
    if (init->type == FFX_RESOURCE_INIT_DATA_TYPE_UNINITIALIZED) return FFX_OK;
    uint8_t *block = (uint8_t *)malloc(size);
    if (!block) return FFX_ERROR_BACKEND_API_ERROR;
    if (init->type == FFX_RESOURCE_INIT_DATA_TYPE_VALUE) {
        // The value is repeated as a pattern over the whole buffer: four bytes 1, 2, 3, 4 in a
        // 10-byte buffer give 1, 2, 3, 4, 1, 2, 3, 4, 1, 2. The test for size 0 avoids a division
        // by zero.
        for (uint32_t i = 0; i < size; ++i) block[i] = init->size ? init->value[i % init->size] : 0;
    } else {
        // Source data may be shorter or longer than the buffer. A short source leaves zeros behind
        // it, and the surplus of a long one is dropped.
        memset(block, 0, size);
        memcpy(block, init->buffer, init->size < size ? init->size : size);
    }
    // The upload is recorded in the initialisation command buffer, which exists only between
    // Create and FinishInitialization; a buffer with initial data asked for later fails here. The
    // staging block is freed right after the call, so the table's upload entry must be done with
    // the data when it returns.
    const int ok = b->init_command_buffer && gpu->upload_buffer(b->init_command_buffer, e->buffer, 0, block, size);
    free(block);
    return ok ? FFX_OK : FFX_ERROR_BACKEND_API_ERROR;
}

// Makes a texture, or a render target for a direct-output history, and uploads the initial mips.
// As with buffers, an error may leave objects in the entry for cb_create_resource to destroy.
static FfxErrorCode create_texture_resource(KelvoFsr3Backend *b, const FfxCreateResourceDescription *d,
                                            KelvoFsr3Resource *e)
{
    // Works on the entry's own copy of the description, so the mip count resolved below is also
    // what later clears and description queries see.
    FfxResourceDescription *rd = &e->description;
    const KelvoTextureFormat format = KelvoFsr3Backend_TextureFormat(rd->format);
    if (!rd->width || !rd->height || rd->width > 16384 || rd->height > 16384 || format == KELVO_TEXTURE_FORMAT_NONE)
        return FFX_ERROR_INVALID_ARGUMENT;
    // Must come before texture_bytes and the creation calls, which take the count as final and
    // would treat 0 as no mips.
    rd->mip_count = KelvoFsr3Backend_MipCount(rd->width, rd->height, rd->mip_count);
    const uint64_t bytes = texture_bytes(rd);
    const int uav = (rd->usage & FFX_RESOURCE_USAGE_UAV) != 0;
    const uint32_t write_usage = uav ? KELVO_TEXTURE_USAGE_COMPUTE_WRITE | KELVO_TEXTURE_USAGE_COMPUTE_READ_WRITE : 0;
    const FfxResourceInitData *init = &d->init_data;
    // With direct history the two internal upscaled colours become render targets, so that the
    // scene can use the one just written as the upscaler's output without a copy. Without it they
    // are ordinary textures like the rest.
    const int history = b->direct_history && (d->id == FFX_FSR3UPSCALER_RESOURCE_IDENTIFIER_INTERNAL_UPSCALED_COLOR_1 ||
                                              d->id == FFX_FSR3UPSCALER_RESOURCE_IDENTIFIER_INTERNAL_UPSCALED_COLOR_2);
    if (history) {
        // The render target is created without a mip chain, so a description that asks for more
        // than one mip cannot be met.
        if (rd->mip_count != 1) return FFX_ERROR_INVALID_SIZE;
        KelvoRenderTargetDesc desc = {(int32_t)rd->width,
                                      (int32_t)rd->height,
                                      format,
                                      1,
                                      KELVO_TEXTURE_USAGE_COMPUTE_READ | write_usage,
                                      "FSR 3.1.4 internal upscaled history"};
        e->render_target = gpu->create_render_target(&desc);
        if (!e->render_target) return FFX_ERROR_BACKEND_API_ERROR;
        // The first history texture made becomes the output alias, stored as its slot index. As
        // slot 0 is never used, 0 can mean that there is none yet.
        if (!b->output_alias) b->output_alias = (int32_t)(e - b->resources);
    } else {
        // Upload usage is asked for only when there is something to upload.
        const uint32_t upload =
            init->type != FFX_RESOURCE_INIT_DATA_TYPE_UNINITIALIZED ? KELVO_TEXTURE_USAGE_UPLOAD : 0;
        KelvoTextureDesc desc = {(int32_t)rd->width,
                                 (int32_t)rd->height,
                                 (int32_t)rd->mip_count,
                                 format,
                                 KELVO_TEXTURE_USAGE_SAMPLED | KELVO_TEXTURE_USAGE_COMPUTE_READ | write_usage | upload,
                                 0,
                                 "FSR 3.1.4 texture"};
        e->texture = gpu->create_texture(&desc);
        if (!e->texture) return FFX_ERROR_BACKEND_API_ERROR;
    }
    e->bytes = bytes;
    if (init->type == FFX_RESOURCE_INIT_DATA_TYPE_UNINITIALIZED) return FFX_OK;
    // A history target has no entry in `texture`, which is where the upload below writes, so
    // initial data for it is refused. The limit of 0x40000000 bytes (1 GiB) also keeps the per-mip
    // sizes within 32 bits.
    if (history || bytes > 0x40000000u) return FFX_ERROR_BACKEND_API_ERROR;
    // Unlike a buffer, a texture needs source data for its whole mip chain, because the upload
    // loop reads every mip from it without a further check.
    if (init->type == FFX_RESOURCE_INIT_DATA_TYPE_BUFFER && (!init->buffer || init->size < bytes))
        return FFX_ERROR_BACKEND_API_ERROR;
    uint8_t *block = nullptr;
    const void *data = init->buffer;
    if (init->type == FFX_RESOURCE_INIT_DATA_TYPE_VALUE) {
        block = (uint8_t *)malloc((size_t)bytes);
        if (!block) return FFX_ERROR_BACKEND_API_ERROR;
        // A texture takes the value's first byte, repeated over all mips; an empty value gives
        // zeros.
        memset(block, init->size ? init->value[0] : 0, (size_t)bytes);
        data = block;
    }
    // One region per mip, each packed tightly after the one before.
    int ok = b->init_command_buffer != nullptr;
    const uint8_t *at = (const uint8_t *)data;
    uint32_t w = rd->width, h = rd->height;
    const uint32_t texel = KelvoFsr3Backend_TexelBytes(rd->format);
    // The position advances by the packed size of each mip, so the layout must agree with
    // texture_bytes. For a 4 x 2 RGBA8 texture the mips start at bytes 0, 32 and 40. The loop
    // stops at the first failed upload, or does not start without an initialisation command
    // buffer.
    for (uint32_t mip = 0; ok && mip < rd->mip_count; ++mip) {
        KelvoTextureUpload up = {};
        up.texture = e->texture;
        up.mip_level = (int32_t)mip;
        up.width = (int32_t)w;
        up.height = (int32_t)h;
        up.packed_data = at;
        up.packed_size = w * h * texel;
        ok = gpu->upload_texture(b->init_command_buffer, &up);
        at += (size_t)w * h * texel;
        w = halve(w);
        h = halve(h);
    }
    free(block);
    return ok ? FFX_OK : FFX_ERROR_BACKEND_API_ERROR;
}

// Creates a resource the backend owns. The slot is filled first and marked in use only on success,
// so a failure leaves the table as it was and `out` untouched.
static FfxErrorCode cb_create_resource(FfxInterface *iface, const FfxCreateResourceDescription *d, uint32_t,
                                       FfxResourceInternal *out)
{
    KelvoFsr3Backend *b = backend_of(iface);
    if (!b || !d || !out) return FFX_ERROR_INVALID_POINTER;
    const int32_t handle = free_entry(b);
    if (!handle) return FFX_ERROR_OUT_OF_MEMORY;
    KelvoFsr3Resource *e = &b->resources[handle];
    // The slot may hold leftovers of an earlier attempt, and the creation functions rely on null
    // pointers and zero sizes.
    memset(e, 0, sizeof *e);
    e->description = d->resource_description;
    e->id = (int32_t)d->id;
    copy_name(e->name, sizeof e->name, d->name);
    // Stands when the type is neither a buffer nor a 2D texture, so other kinds are refused
    // without a branch of their own.
    FfxErrorCode code = FFX_ERROR_INVALID_ENUM;
    // Initial data of an unknown kind would be read from wherever its pointer points.
    if (d->init_data.type > FFX_RESOURCE_INIT_DATA_TYPE_VALUE)
        code = FFX_ERROR_INVALID_ENUM;
    else if (e->description.type == FFX_RESOURCE_TYPE_BUFFER)
        code = create_buffer_resource(b, d, e);
    else if (e->description.type == FFX_RESOURCE_TYPE_TEXTURE2D)
        code = create_texture_resource(b, d, e);
    if (code != FFX_OK) {
        // A history texture may have become the output alias before its creation failed. The alias
        // must go with it, or it would point at an empty slot and keep the next history texture
        // from taking the role.
        if (b->output_alias == handle) b->output_alias = 0;
        destroy_entry_objects(e);
        memset(e, 0, sizeof *e);
        // Only the enum and size errors pass through. The rest become a backend error: a texture
        // wider than 16,384 is INVALID_ARGUMENT inside create_texture_resource but reaches the
        // upscaler as BACKEND_API_ERROR.
        return code == FFX_ERROR_INVALID_ENUM || code == FFX_ERROR_INVALID_SIZE ? code : FFX_ERROR_BACKEND_API_ERROR;
    }
    e->in_use = e->owned = 1;
    // Only owned resources are counted. cb_destroy_resource subtracts the same e->bytes again.
    b->total_bytes += e->bytes;
    // A new SPD texture has undefined contents, so its first clear has to run whatever happened to
    // the one before it.
    if (e->id == FFX_FSR3UPSCALER_RESOURCE_IDENTIFIER_SPD_MIPS) b->spd_cleared = 0;
    if (e->id == FFX_FSR3UPSCALER_RESOURCE_IDENTIFIER_SPD_ATOMIC_COUNT) {
        const FfxResourceInitData *init = &d->init_data;
        // A counter created with zeros counts as cleared already, and run_clear then skips the
        // first clear asked for. With uninitialised or non-zero data the flag is 0 and that clear
        // runs.
        b->atomic_cleared = (init->type == FFX_RESOURCE_INIT_DATA_TYPE_VALUE && all_zero(init->value, init->size)) ||
                            (init->type == FFX_RESOURCE_INIT_DATA_TYPE_BUFFER && all_zero(init->buffer, init->size));
    }
    out->internal_index = handle;
    return FFX_OK;
}

// Gives the caller's own texture or buffer a handle without taking ownership. The entry lasts
// until cb_unregister_resources drops it, and its memory is not counted in the backend's total.
static FfxErrorCode cb_register_resource(FfxInterface *iface, const FfxResource *in, uint32_t, FfxResourceInternal *out)
{
    KelvoFsr3Backend *b = backend_of(iface);
    if (!b || !in || !out || !in->resource) return FFX_ERROR_INVALID_POINTER;
    const int32_t handle = free_entry(b);
    if (!handle) return FFX_ERROR_OUT_OF_MEMORY;
    KelvoFsr3Resource *e = &b->resources[handle];
    memset(e, 0, sizeof *e);
    e->description = in->description;
    // No upscaler identifier is given to registered resources, so the special handling of SPD,
    // counter and history resources cannot apply to them.
    e->id = -1;
    copy_name(e->name, sizeof e->name, in->name);
    if (in->description.type == FFX_RESOURCE_TYPE_BUFFER)
        e->buffer = (KelvoBuffer *)in->resource;
    else
        e->texture = (KelvoTexture *)in->resource;
    e->in_use = e->registered = 1;
    out->internal_index = handle;
    return FFX_OK;
}

// An unknown or freed handle gives an all-zero resource and not an error, so the caller has to
// look at its pointer.
static FfxResource cb_get_resource(FfxInterface *iface, FfxResourceInternal r)
{
    FfxResource out = {};
    const KelvoFsr3Resource *e = entry_of(backend_of(iface), r);
    if (!e) return out;
    out.resource = e->buffer ? (void *)e->buffer : (void *)texture_of(e);
    out.description = e->description;
    // No state is tracked per resource; it is derived from the usage. What compute may write is
    // reported as unordered access, the rest as readable.
    out.state = (e->description.usage & FFX_RESOURCE_USAGE_UAV) ? FFX_RESOURCE_STATE_UNORDERED_ACCESS
                                                                : FFX_RESOURCE_STATE_COMPUTE_READ;
    return out;
}

static FfxErrorCode cb_unregister_resources(FfxInterface *iface, FfxCommandList, uint32_t)
{
    KelvoFsr3Backend *b = backend_of(iface);
    if (!b) return FFX_ERROR_INVALID_POINTER;
    // Only the entries are cleared; the objects belong to whoever registered them. Jobs look up
    // their handles when they run, so this must come after the jobs that use registered resources
    // have been executed.
    for (KelvoFsr3Resource &e : b->resources)
        if (e.in_use && e.registered) memset(&e, 0, sizeof e);
    return FFX_OK;
}

static FfxResourceDescription cb_get_resource_description(FfxInterface *iface, FfxResourceInternal r)
{
    const KelvoFsr3Resource *e = entry_of(backend_of(iface), r);
    return e ? e->description : FfxResourceDescription{};
}

static FfxErrorCode cb_destroy_resource(FfxInterface *iface, FfxResourceInternal r, uint32_t)
{
    KelvoFsr3Backend *b = backend_of(iface);
    KelvoFsr3Resource *e = entry_of(b, r);
    // Destroying an unknown or already freed handle counts as done, so a repeated call does no
    // harm.
    if (!e) return FFX_OK;
    if (e->owned || e->id == FFX_FSR3UPSCALER_RESOURCE_IDENTIFIER_SPD_MIPS ||
        e->id == FFX_FSR3UPSCALER_RESOURCE_IDENTIFIER_SPD_ATOMIC_COUNT) {
        if (b->output_alias == r.internal_index) b->output_alias = 0;
        // Has to compare before destroy_entry_objects clears the pointers. Otherwise the accessor
        // would go on returning a target that no longer exists.
        if (b->borrowed_output && b->borrowed_output == texture_of(e)) b->borrowed_output = nullptr;
        if (e->owned) {
            destroy_entry_objects(e);
            // The total is unsigned, so the subtraction is capped at what is left and cannot wrap
            // to a huge number.
            b->total_bytes -= e->bytes < b->total_bytes ? e->bytes : b->total_bytes;
        }
        // The flags describe the contents of this one resource; a successor must start as not
        // cleared.
        if (e->id == FFX_FSR3UPSCALER_RESOURCE_IDENTIFIER_SPD_MIPS) b->spd_cleared = 0;
        if (e->id == FFX_FSR3UPSCALER_RESOURCE_IDENTIFIER_SPD_ATOMIC_COUNT) b->atomic_cleared = 0;
    }
    memset(e, 0, sizeof *e);
    return FFX_OK;
}

// ---- Small callbacks ----

static uint32_t cb_get_sdk_version(FfxInterface *) { return FFX_SDK_VERSION_1_1_4; }

static FfxErrorCode cb_get_memory_usage(FfxInterface *iface, uint32_t, FfxEffectMemoryUsage *out)
{
    KelvoFsr3Backend *b = backend_of(iface);
    if (!b || !out) return FFX_ERROR_INVALID_POINTER;
    // Adds up the sizes computed from the descriptions, not what the driver allocated. Nothing is
    // offered for aliasing, since each owned resource has its own object.
    out->total_usage_in_bytes = b->total_bytes;
    out->aliasable_usage_in_bytes = 0;
    return FFX_OK;
}

static FfxErrorCode cb_create_backend_context(FfxInterface *iface, uint32_t, uint32_t *out)
{
    // There is one context per backend, so the id is fixed; the other callbacks take it and ignore
    // it.
    if (!backend_of(iface) || !out) return FFX_ERROR_INVALID_POINTER;
    *out = 1;
    return FFX_OK;
}

static FfxErrorCode cb_get_capabilities(FfxInterface *iface, FfxDeviceCapabilities *out)
{
    KelvoFsr3Backend *b = backend_of(iface);
    if (!b || !out) return FFX_ERROR_INVALID_POINTER;
    memset(out, 0, sizeof *out);
    out->maximum_supported_shader_model = FFX_SHADER_MODEL_6_2;
    // Read from the same profile that cb_create_pipeline checks. If the two disagreed, the
    // upscaler could ask for FP16 permutations that are then refused. Capabilities not set here
    // stay 0.
    out->fp16_supported = profiles[b->profile].fp16;
    return FFX_OK;
}

// Nothing is released here: the owned resources, pipelines and samplers stay until
// KelvoFsr3Backend_Destroy.
static FfxErrorCode cb_destroy_backend_context(FfxInterface *, uint32_t) { return FFX_OK; }

static FfxErrorCode cb_unsupported_register(FfxInterface *, const FfxResource *, uint32_t, FfxResourceInternal *)
{
    // Static resources and CPU mapping are not offered. These entries exist so that a call gets an
    // error and does not run into a null pointer.
    return FFX_ERROR_INVALID_ARGUMENT;
}
static FfxErrorCode cb_unsupported_map(FfxInterface *, FfxResourceInternal, void **)
{
    return FFX_ERROR_INVALID_ARGUMENT;
}
static FfxErrorCode cb_unsupported_unmap(FfxInterface *, FfxResourceInternal) { return FFX_ERROR_INVALID_ARGUMENT; }

// Only notes the pointer; the copy is made when the job is scheduled, so the data must stay valid
// until then. The size is rounded up to whole 32-bit words: 10 bytes become 3 entries, and the
// source must be readable for all 12 bytes.
static FfxErrorCode cb_stage_constants(FfxInterface *iface, void *data, uint32_t size, FfxConstantBuffer *out)
{
    if (!backend_of(iface) || !out) return FFX_ERROR_INVALID_POINTER;
    out->data = (const uint32_t *)data;
    out->num_32bit_entries = (size + 3) / 4;
    return FFX_OK;
}

// ---- Pipelines ----

static void failed_pipeline(KelvoFsr3Backend *b, const char *format, ...) KELVO_PRINTF(2, 3);
// Keeps the text of the latest refusal for KelvoFsr3Backend_LastFailedPipeline, replacing the one
// before. Text too long for the field is cut.
static void failed_pipeline(KelvoFsr3Backend *b, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(b->last_failed_pipeline, sizeof b->last_failed_pipeline, format, args);
    va_end(args);
}

// The shaders are built for one way of feeding the upscaler: HDR colour, motion vectors at render
// resolution and inverted depth, in line with the scene's reversed depth. A permutation without
// one of these, or with jittered motion vectors or forced wave64, has no shader that fits and is
// refused.
static int permutation_valid(const KelvoFsr3Backend *b, uint32_t pass, uint32_t p)
{
    const uint32_t required = FFX_FSR3UPSCALER_SHADER_PERMUTATION_HDR_COLOR_INPUT |
                              FFX_FSR3UPSCALER_SHADER_PERMUTATION_LOW_RES_MOTION_VECTORS |
                              FFX_FSR3UPSCALER_SHADER_PERMUTATION_DEPTH_INVERTED;
    const uint32_t refused =
        FFX_FSR3UPSCALER_SHADER_PERMUTATION_JITTER_MOTION_VECTORS | FFX_FSR3UPSCALER_SHADER_PERMUTATION_FORCE_WAVE64;
    if (p > 255 || (p & required) != required || (p & refused)) return 0;
    const int sharpen = (p & FFX_FSR3UPSCALER_SHADER_PERMUTATION_ENABLE_SHARPENING) != 0;
    // Sharpening belongs to the ACCUMULATE_SHARPEN pass and to no other, so the flag must be set
    // there and clear everywhere else.
    if (sharpen != (pass == FFX_FSR3UPSCALER_PASS_ACCUMULATE_SHARPEN)) return 0;
    // The Lanczos lookup needs a profile with the LUT; without that flag the profile does not
    // matter here.
    return !(p & FFX_FSR3UPSCALER_SHADER_PERMUTATION_REPROJECT_USE_LANCZOS_TYPE) || profiles[b->profile].lut;
}

// Picks the row for a pass under the backend's profile. Null means that no shader serves the
// request, and cb_create_pipeline then reports a missing manifest.
static const KelvoFsr3ManifestRow *find_row(const KelvoFsr3Backend *b, uint32_t pass, int fp16)
{
    const Profile *p = &profiles[b->profile];
    for (const KelvoFsr3ManifestRow &row : manifest) {
        // ACCUMULATE has two rows per profile, told apart by direct_history. For other passes the
        // column is not compared, because their only row has 0 there and would otherwise be lost
        // with direct history on.
        if (row.pass != pass || (pass == FFX_FSR3UPSCALER_PASS_ACCUMULATE && row.direct_history != b->direct_history))
            continue;
        // The FP16 test works in one direction. An FP16 row needs an FP16 permutation, but a
        // 32-bit row also serves one, as passes such as fsr3_prepare_inputs.comp have no FP16
        // shader. On profile fp16_wave_lut, pass 3 without the FP16 flag therefore finds no row,
        // while pass 0 is found with or without it.
        if (strcmp(row.profile, p->name) || strcmp(row.atomic_layout, p->atomic_layout) || row.wave != p->wave ||
            row.lut != p->lut || (row.fp16 && !fp16))
            continue;
        return &row;
    }
    return nullptr;
}

static void copy_names(char (*out)[40], const char *const *names, uint32_t count)
{
    // The fields hold 40 characters with the terminator. The longest name in the manifest,
    // rw_reconstructed_previous_nearest_depth, has 39 and just fits; a longer one would be cut and
    // no longer match by name.
    for (uint32_t i = 0; i < count; ++i) snprintf(out[i], 40, "%s", names[i]);
}

// Turns a pass request into a compute pipeline and describes its bindings. All checks come before
// the GPU call, and each refusal after the pointer test leaves its reason in last_failed_pipeline.
static FfxErrorCode cb_create_pipeline(FfxInterface *iface, uint32_t effect, uint32_t pass, uint32_t permutation,
                                       const void *, uint32_t, FfxPipelineState *out)
{
    KelvoFsr3Backend *b = backend_of(iface);
    if (!b || !out) return FFX_ERROR_INVALID_POINTER;
    // The pass number indexes b->passes further down, so its range has to be settled first.
    if (effect != FFX_EFFECT_FSR3UPSCALER || pass >= FFX_FSR3UPSCALER_PASS_COUNT) {
        failed_pipeline(b, "invalid pipeline request for pass %u", pass);
        return FFX_ERROR_INVALID_ARGUMENT;
    }
    if (!permutation_valid(b, pass, permutation)) {
        failed_pipeline(b, "invalid permutation for pass %u", pass);
        return FFX_ERROR_INVALID_ARGUMENT;
    }
    const int fp16 = (permutation & FFX_FSR3UPSCALER_SHADER_PERMUTATION_ALLOW_FP16) != 0;
    if (fp16 && !profiles[b->profile].fp16) {
        failed_pipeline(b, "pass %u requested FP16", pass);
        return FFX_ERROR_INVALID_ARGUMENT;
    }
    const KelvoFsr3ManifestRow *row = find_row(b, pass, fp16);
    if (!row) {
        failed_pipeline(b, "missing manifest for pass %u", pass);
        return FFX_ERROR_INVALID_ARGUMENT;
    }
    // A pass has one slot, and the slot is what owns the pipeline. Overwriting it would lose the
    // old pipeline, so the old one has to be destroyed before the pass is created again.
    if (b->passes[pass].pipeline) {
        failed_pipeline(b, "%s (duplicate)", row->shader);
        return FFX_ERROR_INVALID_ARGUMENT;
    }
    const uint32_t srv = count_names(row->srv_textures), uav = count_names(row->uav_textures);
    const uint32_t srv_buffers = count_names(row->srv_buffers), uav_buffers = count_names(row->uav_buffers);
    const uint32_t constants = count_names(row->constants);
    KelvoComputePipelineDesc desc = {};
    desc.stem = row->shader;
    desc.entry_point = "CS";
    desc.sampler_count = row->sampled;
    // Read textures are split by the manifest's sampled count: the accumulate rows have 8 reads
    // and sampled = 2, which leaves 6 storage textures. The count must not exceed the length of
    // the list, or the unsigned difference wraps.
    desc.readonly_storage_texture_count = srv - row->sampled;
    desc.readonly_storage_buffer_count = srv_buffers;
    desc.readwrite_storage_texture_count = uav;
    desc.readwrite_storage_buffer_count = uav_buffers;
    desc.uniform_buffer_count = constants;
    desc.thread_count_x = row->threads_x;
    desc.thread_count_y = row->threads_y;
    desc.thread_count_z = 1;
    KelvoComputePipeline *pipeline = gpu->create_compute_pipeline(&desc);
    if (!pipeline) {
        failed_pipeline(b, "%s", row->shader);
        return FFX_ERROR_BACKEND_API_ERROR;
    }
    // The row is kept next to the pipeline because run_compute needs its lists and its sampled
    // count to bind the job in the layout declared above.
    b->passes[pass].pipeline = pipeline;
    b->passes[pass].row = row;
    memset(out, 0, sizeof *out);
    out->pass = pass;
    out->pipeline = pipeline;
    out->srv_texture_count = srv;
    out->uav_texture_count = uav;
    out->srv_buffer_count = srv_buffers;
    out->uav_buffer_count = uav_buffers;
    out->const_count = constants;
    // The upscaler learns the binding order from these names and must fill its jobs in the same
    // order, because run_compute goes by index and does not look at names again.
    copy_names(out->srv_texture_names, row->srv_textures, srv);
    copy_names(out->uav_texture_names, row->uav_textures, uav);
    copy_names(out->srv_buffer_names, row->srv_buffers, srv_buffers);
    copy_names(out->uav_buffer_names, row->uav_buffers, uav_buffers);
    copy_names(out->const_names, row->constants, constants);
    return FFX_OK;
}

static FfxErrorCode cb_destroy_pipeline(FfxInterface *iface, FfxPipelineState *state, uint32_t)
{
    KelvoFsr3Backend *b = backend_of(iface);
    if (!b || !state) return FFX_ERROR_INVALID_POINTER;
    // The slot is found by pipeline pointer, not by the pass in the state. Clearing it lets the
    // pass be created again and keeps KelvoFsr3Backend_Destroy from freeing the pipeline twice. A
    // state whose pipeline is already null matches nothing and still returns OK.
    for (KelvoFsr3PassSlot &slot : b->passes)
        if (slot.pipeline && slot.pipeline == state->pipeline) {
            gpu->destroy_compute_pipeline(slot.pipeline);
            slot.pipeline = nullptr;
            slot.row = nullptr;
        }
    state->pipeline = nullptr;
    return FFX_OK;
}

// ---- Jobs ----

static FfxErrorCode cb_schedule_job(FfxInterface *iface, const FfxGpuJobDescription *job)
{
    KelvoFsr3Backend *b = backend_of(iface);
    if (!b || !job) return FFX_ERROR_INVALID_POINTER;
    // A full queue refuses the job and leaves the queued ones as they are.
    if (b->job_count >= KELVO_FSR3_MAX_JOBS) return FFX_ERROR_OUT_OF_MEMORY;
    KelvoFsr3Job *slot = &b->jobs[b->job_count];
    slot->job = *job;
    if (job->job_type == FFX_GPU_JOB_COMPUTE) {
        for (uint32_t i = 0; i < FFX_MAX_CONSTANT_BUFFERS; ++i) {
            const FfxConstantBuffer *cb = &job->compute.cbs[i];
            if (!cb->num_32bit_entries) continue;
            // An oversized or missing constant block is refused before anything is copied.
            // job_count has not been raised yet, so the half-filled slot is simply overwritten by
            // the next job.
            if (cb->num_32bit_entries > KELVO_FSR3_CONSTANT_BYTES / 4 || !cb->data) return FFX_ERROR_INVALID_SIZE;
            memcpy(slot->constants[i], cb->data, cb->num_32bit_entries * 4u);
            // The copied job still points at the caller's constants, which may change before
            // execution. Each slot has its own storage, so several jobs can carry different values
            // for the same constant buffer.
            slot->job.compute.cbs[i].data = slot->constants[i];
        }
    }
    b->job_count++;
    return FFX_OK;
}

static const char *name_or(const KelvoFsr3Resource *e, const char *fallback) { return e->name[0] ? e->name : fallback; }

// One compute pass writing mip `mip` of `texture` with the clear value.
static int fill_texture_mip(KelvoFsr3Backend *b, KelvoCommandBuffer *cb, const KelvoFsr3Resource *e,
                            KelvoTexture *texture, uint32_t mip, uint32_t w, uint32_t h, const float value[4])
{
    char label[160];
    snprintf(label, sizeof label, "FSR 3.1.4 clear %s mip %u", name_or(e, "texture"), mip);
    KelvoStorageTextureBinding written = {texture, mip, 0, 0};
    KelvoComputePassDesc desc = {cb, &written, 1, nullptr, 0, label};
    KelvoComputePass *pass = gpu->begin_compute_pass(&desc);
    if (!pass) return 0;
    // Matches the fill shader's uniform block: the clear value, then the mip's size, padded to 32
    // bytes.
    struct {
        float value[4];
        uint32_t width, height, pad[2];
    } uniform = {{value[0], value[1], value[2], value[3]}, w, h, {0, 0}};
    static_assert(sizeof uniform == 32, "the fill's uniform block");
    gpu->bind_compute_pipeline(pass, b->fill_texture);
    gpu->bind_uniform(pass, 0, &uniform, sizeof uniform);
    // The fill shader works in groups of 8 x 8, so the counts are rounded up to cover the edges: a
    // 1,920 x 1,080 mip takes 240 x 135 groups, and a 5 x 3 mip still takes one. The size in the
    // uniform tells the shader where the mip ends.
    gpu->dispatch(pass, (w + 7) / 8, (h + 7) / 8, 1);
    gpu->end_compute_pass(pass);
    return 1;
}

static int is_spd(const KelvoFsr3Resource *e) { return e->id == FFX_FSR3UPSCALER_RESOURCE_IDENTIFIER_SPD_MIPS; }

// Clears a texture mip by mip, one compute pass each, since a pass binds a single mip for writing.
// Returns 0 at the first pass that cannot start; passes recorded before that stay in the command
// buffer.
static int clear_texture(KelvoFsr3Backend *b, KelvoCommandBuffer *cb, KelvoFsr3Resource *e, const float value[4])
{
    KelvoTexture *texture = texture_of(e);
    if (!texture || !b->fill_texture) return 0;
    const int wave = profiles[b->profile].wave;
    // The entry keeps its flag as long as it lives, so the plan is logged once per texture and not
    // on every clear.
    if (!e->clear_logged) {
        e->clear_logged = 1;
        Kelvo_LogVerbose(channel, "clear plan resource %u (%s): %ux%u, %u mips, %llu bytes%s", (unsigned)e->id,
                         name_or(e, "unnamed"), e->description.width, e->description.height, e->description.mip_count,
                         (unsigned long long)e->bytes,
                         !is_spd(e) ? ""
                         : wave     ? ", wave SPD clears mips 0-5"
                                    : ", scalar SPD clears mips 0-2 and 5");
    }
    uint32_t w = e->description.width, h = e->description.height;
    for (uint32_t mip = 0; mip < e->description.mip_count; ++mip) {
        // Ordinary textures are cleared in full. For the SPD texture only some mips are wanted: 0
        // to 5 on a wave profile, and 0, 1, 2 and 5 on a scalar one, so a scalar profile saves the
        // passes for mips 3 and 4. The log text above states the same choice and must change with
        // it.
        const int wanted = !is_spd(e) || (mip <= 5 && (wave || mip <= 2 || mip == 5));
        if (wanted && !fill_texture_mip(b, cb, e, texture, mip, w, h, value)) return 0;
        // Runs for skipped mips too, so that the size stays in step with the mip index.
        w = halve(w);
        h = halve(h);
    }
    return 1;
}

static int clear_buffer(KelvoFsr3Backend *b, KelvoCommandBuffer *cb, KelvoFsr3Resource *e, const float value[4])
{
    if (!e->buffer || !b->fill_buffer) return 0;
    const uint32_t size = e->description.width;
    // Registered entries are wiped by cb_unregister_resources, and a flag inside them would be
    // lost, repeating the message after each registration. They share one flag on the backend
    // instead.
    int *logged = e->registered ? &b->registered_buffer_logged : &e->clear_logged;
    if (!*logged) {
        *logged = 1;
        Kelvo_LogVerbose(channel, "clear plan resource %u (%s): %u-byte buffer", (unsigned)e->id, name_or(e, "unnamed"),
                         size);
    }
    char label[160];
    snprintf(label, sizeof label, "FSR 3.1.4 clear %s", name_or(e, "buffer"));
    KelvoStorageBufferBinding written = {e->buffer, 0};
    KelvoComputePassDesc desc = {cb, nullptr, 0, &written, 1, label};
    KelvoComputePass *pass = gpu->begin_compute_pass(&desc);
    if (!pass) return 0;
    // The second word is the number of 32-bit words to fill, so the buffer size should be a
    // multiple of 4.
    uint32_t uniform[4] = {0, size / 4, 0, 0};
    // Copies the bits of the float and does not convert the number: 0.0 fills the buffer with zero
    // words, and 1.0 with 0x3F800000. Only the first component is used.
    memcpy(&uniform[0], &value[0], 4);
    gpu->bind_compute_pipeline(pass, b->fill_buffer);
    gpu->bind_uniform(pass, 0, uniform, sizeof uniform);
    // Groups of 64 words, rounded up: 1,024 bytes are 256 words and 4 groups, while 260 bytes are
    // 65 words and take 2.
    gpu->dispatch(pass, (size / 4 + 63) / 64, 1, 1);
    gpu->end_compute_pass(pass);
    return 1;
}

// A clear followed by another clear of the same resource before any compute job does nothing.
static int clear_superseded(const KelvoFsr3Backend *b, uint32_t index)
{
    const int32_t target = b->jobs[index].job.clear.target.internal_index;
    for (uint32_t j = index + 1; j < b->job_count; ++j) {
        const FfxGpuJobDescription *next = &b->jobs[j].job;
        // A compute job might read the cleared contents, so the search ends there without checking
        // its bindings. Barriers, discards and clears of other resources are passed over. In the
        // order clear A, clear B, clear A, compute, only the first clear of A is dropped.
        if (next->job_type == FFX_GPU_JOB_COMPUTE) return 0;
        if (next->job_type == FFX_GPU_JOB_CLEAR_FLOAT && next->clear.target.internal_index == target) return 1;
    }
    return 0;
}

// Runs one queued clear, or leaves it out when the contents are known to be clear already. A
// skipped clear returns 1 like a finished one, since 0 would abort the whole run.
static int run_clear(KelvoFsr3Backend *b, KelvoCommandBuffer *cb, uint32_t index)
{
    if (clear_superseded(b, index)) return 1;
    const FfxClearFloatJobDescription *clear = &b->jobs[index].job.clear;
    KelvoFsr3Resource *e = entry_of(b, clear->target);
    if (!e) return 0;
    if (is_spd(e) || e->id == FFX_FSR3UPSCALER_RESOURCE_IDENTIFIER_SPD_ATOMIC_COUNT) {
        // The SPD texture and the counter have a flag on the backend. It is set by a successful
        // clear, or for the counter by zeros at creation, and falls back to 0 when the resource is
        // made anew or destroyed or when a run fails. While it is set, further clears are skipped.
        int32_t *cleared = is_spd(e) ? &b->spd_cleared : &b->atomic_cleared;
        int32_t *logged = is_spd(e) ? &b->spd_skip_logged : &b->atomic_skip_logged;
        if (*cleared) {
            if (!*logged) {
                *logged = 1;
                Kelvo_LogVerbose(channel, "clear of resource %d skipped: still clear since its creation", e->id);
            }
            return 1;
        }
        const int ok = e->buffer ? clear_buffer(b, cb, e, clear->color) : clear_texture(b, cb, e, clear->color);
        if (ok) *cleared = 1;
        return ok;
    }
    // Recognised by its buffer pointer, because a registered resource may get another handle each
    // time. State 1 means that the buffer counts as clear and the job can be skipped; state 2
    // means that it holds data or is unknown, and the clear has to run.
    if (e->buffer && e->buffer == b->shared_depth) {
        if (b->shared_depth_state == 1) return 1;
        if (!clear_buffer(b, cb, e, clear->color)) return 0;
        b->shared_depth_state = 1;
        return 1;
    }
    return e->buffer ? clear_buffer(b, cb, e, clear->color) : clear_texture(b, cb, e, clear->color);
}

// Records one compute pass. Every binding is looked up before the pass begins, so a bad handle
// returns 0 without leaving a pass open.
static int run_compute(KelvoFsr3Backend *b, KelvoCommandBuffer *cb, const FfxComputeJobDescription *job)
{
    const FfxPipelineState *state = job->pipeline;
    if (!state || state->pass >= FFX_FSR3UPSCALER_PASS_COUNT) return 0;
    const KelvoFsr3PassSlot *slot = &b->passes[state->pass];
    // The state belongs to the caller and may outlive its pipeline. Comparing it with the slot
    // makes sure that the pipeline still exists and that the row describes its layout.
    if (!slot->pipeline || slot->pipeline != state->pipeline || !slot->row) return 0;
    const KelvoFsr3ManifestRow *row = slot->row;
    const uint32_t srv = count_names(row->srv_textures), uav = count_names(row->uav_textures);
    const uint32_t srv_buffers = count_names(row->srv_buffers), uav_buffers = count_names(row->uav_buffers);
    const uint32_t constants = count_names(row->constants);
    KelvoStorageTextureBinding written[FFX_MAX_BINDINGS] = {};
    KelvoStorageBufferBinding written_buffers[FFX_MAX_BINDINGS] = {};
    KelvoTexture *history_written = nullptr;
    for (uint32_t i = 0; i < uav; ++i) {
        const KelvoFsr3Resource *e = entry_of(b, job->uav_textures[i].resource);
        if (!e || !texture_of(e)) return 0;
        written[i] = {texture_of(e), job->uav_textures[i].mip, 0, 0};
        // Remembers the history target this pass writes. Only entries with a render_target
        // qualify, so without direct history this stays null.
        if (e->render_target && (e->id == FFX_FSR3UPSCALER_RESOURCE_IDENTIFIER_INTERNAL_UPSCALED_COLOR_1 ||
                                 e->id == FFX_FSR3UPSCALER_RESOURCE_IDENTIFIER_INTERNAL_UPSCALED_COLOR_2))
            history_written = e->render_target;
    }
    for (uint32_t i = 0; i < uav_buffers; ++i) {
        const KelvoFsr3Resource *e = entry_of(b, job->uav_buffers[i]);
        if (!e || !e->buffer) return 0;
        written_buffers[i] = {e->buffer, 0};
    }
    KelvoTexture *read[FFX_MAX_BINDINGS] = {};
    KelvoBuffer *read_buffers[FFX_MAX_BINDINGS] = {};
    for (uint32_t i = 0; i < srv; ++i) {
        const KelvoFsr3Resource *e = entry_of(b, job->srv_textures[i].resource);
        if (!e || !(read[i] = texture_of(e))) return 0;
    }
    for (uint32_t i = 0; i < srv_buffers; ++i) {
        const KelvoFsr3Resource *e = entry_of(b, job->srv_buffers[i]);
        if (!e || !(read_buffers[i] = e->buffer)) return 0;
    }
    const int direct = row->pass == FFX_FSR3UPSCALER_PASS_ACCUMULATE && row->direct_history;
    // The direct-history shader has no separate output. Without a history target there would be
    // nothing to hand out as the result, so the job is refused.
    if (direct && !history_written) return 0;
    KelvoComputePassDesc desc = {cb, written, uav, written_buffers, uav_buffers, row->shader};
    KelvoComputePass *pass = gpu->begin_compute_pass(&desc);
    if (!pass) return 0;
    gpu->bind_compute_pipeline(pass, slot->pipeline);
    for (uint32_t i = 0; i < srv; ++i) {
        // Sampler slots and storage slots count separately, so the storage index restarts at 0
        // after the sampled inputs. This split must equal the counts given to the pipeline in
        // cb_create_pipeline.
        if (i < row->sampled)
            gpu->bind_texture_sampler(pass, i, read[i], b->linear_sampler);
        else
            gpu->bind_storage_texture(pass, i - row->sampled, read[i]);
    }
    for (uint32_t i = 0; i < srv_buffers; ++i) gpu->bind_storage_buffer(pass, i, read_buffers[i]);
    for (uint32_t i = 0; i < constants && i < FFX_MAX_CONSTANT_BUFFERS; ++i)
        if (job->cbs[i].num_32bit_entries)
            gpu->bind_uniform(pass, i, job->cbs[i].data, job->cbs[i].num_32bit_entries * 4u);
    gpu->dispatch(pass, job->dimensions[0], job->dimensions[1], job->dimensions[2]);
    gpu->end_compute_pass(pass);
    // Set only once the pass has been recorded. The sharpening pass does not lend out its history,
    // as it is not the ACCUMULATE pass tested for above.
    if (direct) b->borrowed_output = history_written;
    // This pass writes the reconstructed depth, so the next clear of that buffer must run.
    if (row->pass == FFX_FSR3UPSCALER_PASS_PREPARE_INPUTS) b->shared_depth_state = 2;
    // The luma instability pass also binds the reconstructed depth for writing, and the buffer
    // counts as clear after it. A clear before the next prepare pass can then be skipped.
    if (row->pass == FFX_FSR3UPSCALER_PASS_LUMA_INSTABILITY) b->shared_depth_state = 1;
    return 1;
}

// Runs the queue in the order in which it was scheduled and stops at the first job that fails.
// Commands recorded up to then stay in the caller's command buffer.
static FfxErrorCode cb_execute_jobs(FfxInterface *iface, FfxCommandList list, uint32_t)
{
    KelvoFsr3Backend *b = backend_of(iface);
    if (!b) return FFX_ERROR_INVALID_POINTER;
    KelvoCommandBuffer *cb = (KelvoCommandBuffer *)list;
    // A null command list runs nothing and ends in the failure path, which still empties the
    // queue.
    int ok = cb != nullptr;
    for (uint32_t i = 0; ok && i < b->job_count; ++i) {
        const FfxGpuJobDescription *job = &b->jobs[i].job;
        switch (job->job_type) {
            case FFX_GPU_JOB_CLEAR_FLOAT:
                ok = run_clear(b, cb, i);
                break;
            case FFX_GPU_JOB_COMPUTE:
                ok = run_compute(b, cb, &job->compute);
                break;
            case FFX_GPU_JOB_BARRIER:
            case FFX_GPU_JOB_DISCARD:
                break;  // the GPU layer orders its passes itself
            default:
                ok = 0;
                break;
        }
    }
    // The queue is emptied on failure as well, so that old jobs do not run again with handles that
    // may since have been released.
    b->job_count = 0;
    b->execution_succeeded = ok;
    if (ok) return FFX_OK;
    // After a partial run nobody knows which clears and passes took effect. Everything that would
    // let a clear be skipped is withdrawn, and a history target written by an incomplete run is
    // not offered as output.
    b->shared_depth_state = 2;
    b->spd_cleared = b->atomic_cleared = 0;
    b->borrowed_output = nullptr;
    return FFX_ERROR_BACKEND_API_ERROR;
}

// ---- Creation ----

FfxErrorCode KelvoFsr3Backend_GetInterface(KelvoFsr3Backend *b, FfxInterface *out)
{
    if (!b || !out) return FFX_ERROR_INVALID_POINTER;
    memset(out, 0, sizeof *out);
    out->fp_get_sdk_version = cb_get_sdk_version;
    out->fp_get_effect_gpu_memory_usage = cb_get_memory_usage;
    out->fp_create_backend_context = cb_create_backend_context;
    out->fp_get_device_capabilities = cb_get_capabilities;
    out->fp_destroy_backend_context = cb_destroy_backend_context;
    out->fp_create_resource = cb_create_resource;
    out->fp_register_resource = cb_register_resource;
    out->fp_get_resource = cb_get_resource;
    out->fp_unregister_resources = cb_unregister_resources;
    out->fp_register_static_resource = cb_unsupported_register;
    out->fp_get_resource_description = cb_get_resource_description;
    out->fp_destroy_resource = cb_destroy_resource;
    out->fp_map_resource = cb_unsupported_map;
    out->fp_unmap_resource = cb_unsupported_unmap;
    out->fp_stage_constant_buffer_data = cb_stage_constants;
    out->fp_create_pipeline = cb_create_pipeline;
    out->fp_destroy_pipeline = cb_destroy_pipeline;
    out->fp_schedule_gpu_job = cb_schedule_job;
    out->fp_execute_gpu_jobs = cb_execute_jobs;
    // The backend is its own scratch memory, and backend_of reads it back from here. Pointing it
    // elsewhere would break the callbacks that look up their state.
    out->scratch_buffer = b;
    out->scratch_buffer_size = sizeof *b;
    out->device = b;
    return FFX_OK;
}

// Builds a clear shader that writes either one texture or one buffer. The thread counts must agree
// with the rounding in the clears: 8 x 8 for textures in fill_texture_mip, 64 x 1 for buffers in
// clear_buffer.
static KelvoComputePipeline *fill_pipeline(const char *stem, uint32_t textures, uint32_t buffers, uint32_t x)
{
    KelvoComputePipelineDesc desc = {};
    desc.stem = stem;
    desc.readwrite_storage_texture_count = textures;
    desc.readwrite_storage_buffer_count = buffers;
    desc.uniform_buffer_count = 1;
    desc.thread_count_x = x;
    desc.thread_count_y = textures ? 8 : 1;
    desc.thread_count_z = 1;
    return gpu->create_compute_pipeline(&desc);
}

// Builds a backend with its samplers and clear pipelines and opens the command buffer for initial
// data. Create the upscaler's resources next, then call KelvoFsr3Backend_FinishInitialization. A
// profile outside 0 to 3 or a failed GPU object gives null.
KelvoFsr3Backend *KelvoFsr3Backend_Create(int32_t profile, int32_t direct_history)
{
    if (profile < 0 || profile > 3) return nullptr;
    KelvoFsr3Backend *b = (KelvoFsr3Backend *)calloc(1, sizeof(KelvoFsr3Backend));
    if (!b) return nullptr;
    b->profile = profile;
    b->direct_history = direct_history != 0;
    // The contents of the shared depth buffer are unknown at first, so its first clear must not be
    // skipped.
    b->shared_depth_state = 2;
    KelvoSamplerDesc linear = {};
    linear.min_filter = linear.mag_filter = linear.mipmap_mode = 1;
    // A limit far above any mip count here, so sampling is not held to the top mips.
    linear.max_lod = 1000.0f;
    KelvoSamplerDesc point = {};
    point.max_lod = 1000.0f;
    b->linear_sampler = gpu->create_sampler(&linear);
    b->point_sampler = gpu->create_sampler(&point);
    b->fill_texture = fill_pipeline("compute_fill.comp", 1, 0, 8);
    b->fill_buffer = fill_pipeline("compute_fill_buffer.comp", 0, 1, 64);
    b->init_command_buffer = gpu->acquire_command_buffer();
    if (!b->linear_sampler || !b->point_sampler || !b->fill_texture || !b->fill_buffer || !b->init_command_buffer) {
        // Destroy copes with a half-built backend: calloc left the missing objects null, and it
        // releases only what exists.
        KelvoFsr3Backend_Destroy(b);
        return nullptr;
    }
    Kelvo_LogInfo(channel, "shader profile %s%s (manifest %s)%s%s", profiles[profile].name,
                  b->direct_history ? " with direct history output" : "", manifest_hash, "", "");
    return b;
}

int KelvoFsr3Backend_FinishInitialization(KelvoFsr3Backend *b)
{
    if (!b || !b->init_command_buffer) return 0;
    KelvoCommandBuffer *cb = b->init_command_buffer;
    // Cleared before the submit, whatever its result, so Destroy cannot cancel a buffer that was
    // already handed over and a second call returns 0. From here on, creating a resource with
    // initial data fails.
    b->init_command_buffer = nullptr;
    return gpu->submit_command_buffer(cb) != 0;
}

void KelvoFsr3Backend_Destroy(KelvoFsr3Backend *b)
{
    if (!b) return;
    // An initialisation that was never finished still has its uploads recorded. They are cancelled
    // before the resources they refer to are destroyed.
    if (b->init_command_buffer) gpu->cancel_command_buffer(b->init_command_buffer);
    for (KelvoFsr3PassSlot &slot : b->passes)
        if (slot.pipeline) gpu->destroy_compute_pipeline(slot.pipeline);
    // Registered resources belong to the caller and are left alone; only the table entry goes,
    // together with the backend.
    for (KelvoFsr3Resource &e : b->resources)
        if (e.in_use && e.owned) destroy_entry_objects(&e);
    if (b->fill_texture) gpu->destroy_compute_pipeline(b->fill_texture);
    if (b->fill_buffer) gpu->destroy_compute_pipeline(b->fill_buffer);
    if (b->linear_sampler) gpu->destroy_sampler(b->linear_sampler);
    if (b->point_sampler) gpu->destroy_sampler(b->point_sampler);
    free(b);
}

// ---- Accessors ----

const char *KelvoFsr3Backend_ProfileName(const KelvoFsr3Backend *b)
{
    return b ? profiles[b->profile].name : "unavailable";
}
// Must equal the length of `profiles` and the range that KelvoFsr3Backend_Create accepts.
int32_t KelvoFsr3Backend_ProfileCount(void) { return 4; }
int32_t KelvoFsr3Backend_ManifestSchema(void) { return 1; }
const char *KelvoFsr3Backend_ManifestHash(void) { return manifest_hash; }
const char *KelvoFsr3Backend_FallbackReason(const KelvoFsr3Backend *b)
{
    return b ? b->fallback_reason : "FSR backend unavailable";
}
const char *KelvoFsr3Backend_LastFailedPipeline(const KelvoFsr3Backend *b)
{
    return b && b->last_failed_pipeline[0] ? b->last_failed_pipeline : "unknown pipeline";
}

void KelvoFsr3Backend_AppendFallbackReason(KelvoFsr3Backend *b, const char *reason)
{
    if (!b || !reason || !reason[0]) return;
    const size_t used = strlen(b->fallback_reason);
    // Once the text has reached 511 characters nothing more is added. Below that, snprintf cuts
    // whatever does not fit.
    if (used >= 511) return;
    // Reasons are joined with "; ", except before the first: "a" followed by "b" gives "a; b".
    snprintf(b->fallback_reason + used, sizeof b->fallback_reason - used, "%s%s", used ? "; " : "", reason);
}

// These answer for the chosen profile and return 0 for a null backend, so callers can ask without
// checking first.
int32_t KelvoFsr3Backend_UsesFp16(const KelvoFsr3Backend *b) { return b ? profiles[b->profile].fp16 : 0; }
int32_t KelvoFsr3Backend_UsesWaveSpd(const KelvoFsr3Backend *b) { return b ? profiles[b->profile].wave : 0; }
int32_t KelvoFsr3Backend_UsesLanczosLut(const KelvoFsr3Backend *b) { return b ? profiles[b->profile].lut : 0; }
int32_t KelvoFsr3Backend_UsesDirectHistory(const KelvoFsr3Backend *b) { return b ? b->direct_history : 0; }
const char *KelvoFsr3Backend_AtomicLayout(const KelvoFsr3Backend *b)
{
    return b ? profiles[b->profile].atomic_layout : "";
}

// Call before each dispatch of the upscaler. Without it, a dispatch that fails before its jobs run
// would leave the success flag and the borrowed output of the dispatch before.
void KelvoFsr3Backend_BeginDispatch(KelvoFsr3Backend *b)
{
    if (!b) return;
    b->execution_succeeded = 0;
    b->borrowed_output = nullptr;
}

int32_t KelvoFsr3Backend_LastExecutionSucceeded(const KelvoFsr3Backend *b) { return b ? b->execution_succeeded : 0; }

KelvoTexture *KelvoFsr3Backend_OutputAlias(const KelvoFsr3Backend *b)
{
    // The alias is fixed when the first history texture is made and does not say which history was
    // written last; KelvoFsr3Backend_BorrowedOutputTarget answers that. Null without direct
    // history.
    if (!b || !b->output_alias) return nullptr;
    const KelvoFsr3Resource *e = &b->resources[b->output_alias];
    return e->in_use ? texture_of(e) : nullptr;
}

KelvoTexture *KelvoFsr3Backend_BorrowedOutputTarget(const KelvoFsr3Backend *b)
{
    // The history target written by the last direct-history pass, still owned by the backend. It
    // is null after BeginDispatch, after a failed run and once the target is destroyed.
    return b ? b->borrowed_output : nullptr;
}

// By calling this the caller states that the buffer already holds its cleared contents, so the
// next clear of it is skipped. The buffer is not owned here. Jobs recognise it by pointer, so call
// this again when the buffer is replaced.
void KelvoFsr3Backend_SetReconstructedDepthInitialized(KelvoFsr3Backend *b, KelvoBuffer *buffer)
{
    if (!b) return;
    b->shared_depth = buffer;
    b->shared_depth_state = 1;
}

static void copy_wide(wchar_t *out, const wchar_t *name)
{
    size_t n = 0;
    // Keeps one place for the terminator; a longer name is cut, and a null name becomes empty.
    for (; name && name[n] && n + 1 < FFX_MAX_RESOURCE_NAME; ++n) out[n] = name[n];
    out[n] = 0;
}

FfxResource KelvoFsr3Backend_TextureResource(KelvoTexture *texture, const wchar_t *name, uint32_t state)
{
    FfxResource r = {};
    r.resource = texture;
    r.state = state;
    copy_wide(r.name, name);
    // Without a texture only the name and the state are filled in. The null pointer marks the
    // input as absent, and cb_register_resource refuses it.
    if (!texture) return r;
    r.description.type = FFX_RESOURCE_TYPE_TEXTURE2D;
    r.description.format = KelvoFsr3Backend_SurfaceFormat(texture->format);
    r.description.width = (uint32_t)texture->width;
    r.description.height = (uint32_t)texture->height;
    r.description.depth = 1;
    // A texture that reports no mips still counts as one, because the clear loop and the size sum
    // run over this number.
    r.description.mip_count = (uint32_t)(texture->mip_count > 0 ? texture->mip_count : 1);
    // Decides later which state cb_get_resource reports: unordered access with the UAV flag,
    // compute read without it.
    r.description.usage = (texture->usage & KELVO_TEXTURE_USAGE_COMPUTE_WRITE) ? (uint32_t)FFX_RESOURCE_USAGE_UAV : 0u;
    return r;
}

FfxResource KelvoFsr3Backend_BufferResource(KelvoBuffer *buffer, uint32_t stride, const wchar_t *name, uint32_t state)
{
    FfxResource r = {};
    r.resource = buffer;
    r.state = state;
    copy_wide(r.name, name);
    if (!buffer) return r;
    r.description.type = FFX_RESOURCE_TYPE_BUFFER;
    // For buffers the description's width holds the size in bytes and its height the stride.
    // clear_buffer takes the number of words to fill from this width.
    r.description.width = buffer->size;
    r.description.height = stride;
    r.description.usage = (buffer->usage & KELVO_BUFFER_USAGE_COMPUTE_WRITE) ? (uint32_t)FFX_RESOURCE_USAGE_UAV : 0u;
    return r;
}
