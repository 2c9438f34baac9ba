// Textures, colour and depth targets, buffers, samplers and the synchronous 16-bit read-back.
#include <SDL3/SDL_gpu.h>
#include <SDL3/SDL_stdinc.h>
#include <string.h>

#include "platform/kelvo.h"
#include "platform/render_backend.h"
#include "platform/render_backend_internal.h"

// Creates and frees the GPU textures, render targets, buffers and samplers behind the Kelvo
// handles, and copies a target's pixels back to the CPU as 16-bit colour. Each create function
// checks its description, translates Kelvo codes into SDL values, makes the SDL object and wraps
// it in a zeroed heap record, freeing that record if SDL refuses. Textures and both kinds of
// target share one record type and one linked list, so their GPU handles can be dropped together
// while the device still exists. The device is read from g_kelvo.render.device, and nothing can be
// created or read back while it is unset.
static const SDL_GPUTextureFormat sdl_texture_formats[31] = {
    SDL_GPU_TEXTUREFORMAT_INVALID,
    SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM,
    SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM_SRGB,
    SDL_GPU_TEXTUREFORMAT_B8G8R8A8_UNORM,
    SDL_GPU_TEXTUREFORMAT_B8G8R8A8_UNORM_SRGB,
    SDL_GPU_TEXTUREFORMAT_D16_UNORM,
    SDL_GPU_TEXTUREFORMAT_D24_UNORM,
    SDL_GPU_TEXTUREFORMAT_D32_FLOAT,
    SDL_GPU_TEXTUREFORMAT_R8_UNORM,
    SDL_GPU_TEXTUREFORMAT_R8G8_UNORM,
    SDL_GPU_TEXTUREFORMAT_R16_SNORM,
    SDL_GPU_TEXTUREFORMAT_R16_FLOAT,
    SDL_GPU_TEXTUREFORMAT_R32_FLOAT,
    SDL_GPU_TEXTUREFORMAT_R32_UINT,
    SDL_GPU_TEXTUREFORMAT_R16G16_FLOAT,
    SDL_GPU_TEXTUREFORMAT_R16G16_SNORM,
    SDL_GPU_TEXTUREFORMAT_R32G32_FLOAT,
    SDL_GPU_TEXTUREFORMAT_R11G11B10_UFLOAT,
    SDL_GPU_TEXTUREFORMAT_R16G16B16A16_FLOAT,
    SDL_GPU_TEXTUREFORMAT_R32G32B32A32_FLOAT,
    SDL_GPU_TEXTUREFORMAT_R10G10B10A2_UNORM,
    SDL_GPU_TEXTUREFORMAT_BC1_RGBA_UNORM,
    SDL_GPU_TEXTUREFORMAT_BC1_RGBA_UNORM_SRGB,
    SDL_GPU_TEXTUREFORMAT_BC3_RGBA_UNORM,
    SDL_GPU_TEXTUREFORMAT_BC3_RGBA_UNORM_SRGB,
    SDL_GPU_TEXTUREFORMAT_BC4_R_UNORM,
    SDL_GPU_TEXTUREFORMAT_BC5_RG_UNORM,
    SDL_GPU_TEXTUREFORMAT_BC6H_RGB_FLOAT,
    SDL_GPU_TEXTUREFORMAT_BC6H_RGB_UFLOAT,
    SDL_GPU_TEXTUREFORMAT_BC7_RGBA_UNORM,
    SDL_GPU_TEXTUREFORMAT_BC7_RGBA_UNORM_SRGB,
};

// The format code is the index into sdl_texture_formats, so the table order must follow the codes:
// 5 gives D16_UNORM and 21 gives BC1_RGBA_UNORM. The predicates below use the same numbers and
// have to change with the table.
SDL_GPUTextureFormat KelvoRender_SdlTextureFormat(KelvoTextureFormat format)
{
    // Code 0 and anything outside 1 to 30 become INVALID, which the create functions test for
    // before calling SDL.
    return format >= 1 && format <= 30 ? sdl_texture_formats[format] : SDL_GPU_TEXTUREFORMAT_INVALID;
}

// These are the positions of the _SRGB entries in the table: RGBA8, BGRA8, BC1, BC3 and BC7.
int KelvoRender_IsSrgbFormat(KelvoTextureFormat format)
{
    return format == 2 || format == 4 || format == 22 || format == 24 || format == 30;
}
// Covers D16, D24 and D32_FLOAT, which sit together at 5 to 7; a depth format added elsewhere in
// the table would be missed by this range.
int KelvoRender_IsDepthFormat(KelvoTextureFormat format) { return format >= 5 && format <= 7; }
// The block-compressed formats fill the end of the table, from BC1 at 21 to BC7 sRGB at 30.
int KelvoRender_IsCompressedFormat(KelvoTextureFormat format) { return format >= 21 && format <= 30; }

// Translates bit by bit and drops any bit without a line here, so a nonzero Kelvo usage can still
// come out as 0. Callers that take usage from outside check the result for that.
static SDL_GPUTextureUsageFlags sdl_texture_usage(uint32_t usage)
{
    SDL_GPUTextureUsageFlags out = 0;
    if (usage & KELVO_TEXTURE_USAGE_SAMPLED) out |= SDL_GPU_TEXTUREUSAGE_SAMPLER;
    if (usage & KELVO_TEXTURE_USAGE_COLOR_TARGET) out |= SDL_GPU_TEXTUREUSAGE_COLOR_TARGET;
    if (usage & KELVO_TEXTURE_USAGE_DEPTH_TARGET) out |= SDL_GPU_TEXTUREUSAGE_DEPTH_STENCIL_TARGET;
    if (usage & KELVO_TEXTURE_USAGE_COMPUTE_READ) out |= SDL_GPU_TEXTUREUSAGE_COMPUTE_STORAGE_READ;
    if (usage & KELVO_TEXTURE_USAGE_COMPUTE_WRITE) out |= SDL_GPU_TEXTUREUSAGE_COMPUTE_STORAGE_WRITE;
    if (usage & KELVO_TEXTURE_USAGE_COMPUTE_READ_WRITE)
        out |= SDL_GPU_TEXTUREUSAGE_COMPUTE_STORAGE_SIMULTANEOUS_READ_WRITE;
    return out;
}

// 0 for a sample count other than 1, 2, 4 or 8 (0 is read as 1 where a caller allows it).
static int sdl_sample_count(int32_t count, SDL_GPUSampleCount *out)
{
    // On an unlisted count *out is left unwritten, so callers may read it only after a return of
    // 1.
    switch (count) {
        case 1:
            *out = SDL_GPU_SAMPLECOUNT_1;
            return 1;
        case 2:
            *out = SDL_GPU_SAMPLECOUNT_2;
            return 1;
        case 4:
            *out = SDL_GPU_SAMPLECOUNT_4;
            return 1;
        case 8:
            *out = SDL_GPU_SAMPLECOUNT_8;
            return 1;
        default:
            return 0;
    }
}

// ---- Textures -------------------------------------------------------------------------------

// A texture left live when its device goes would hand the next device a handle it never made,
// and the device's own records of it would never be freed.
static KelvoTexture *live_textures;

// Pushes at the head, so linking takes constant time and the newest texture comes first.
static void link_live(KelvoTexture *texture)
{
    texture->live_prev = nullptr;
    texture->live_next = live_textures;
    if (live_textures) live_textures->live_prev = texture;
    live_textures = texture;
}

// Harmless on a texture that is already unlinked: both its links are null and it is not the head,
// so no branch changes the list. release_gpu_texture relies on this when it runs a second time for
// the same record.
static void unlink_live(KelvoTexture *texture)
{
    // With no previous entry the texture is the head or not in the list at all; the comparison
    // with live_textures tells the two apart. For a list C, B, A, removing B joins C to A, while
    // removing C moves the head to B.
    if (texture->live_prev)
        texture->live_prev->live_next = texture->live_next;
    else if (live_textures == texture)
        live_textures = texture->live_next;
    if (texture->live_next) texture->live_next->live_prev = texture->live_prev;
    // Clearing both links is what makes a repeated unlink do nothing.
    texture->live_prev = texture->live_next = nullptr;
}

// Makes a sampled, target or compute texture, 2D or cube, with one sample per pixel. The caller
// owns the result and gives it back through Kelvo_DestroyTexture. Null means failure, and a few of
// the checks return it without logging anything.
KelvoTexture *Kelvo_CreateTexture(const KelvoTextureDesc *desc)
{
    SDL_GPUDevice *device = g_kelvo.render.device;
    if (!device || !desc || desc->width <= 0 || desc->height <= 0 || desc->usage == 0) return nullptr;
    SDL_GPUTextureFormat format = KelvoRender_SdlTextureFormat(desc->format);
    SDL_GPUTextureUsageFlags usage = sdl_texture_usage(desc->usage);
    // Catches a usage that was nonzero in the description but holds no bit SDL has a counterpart
    // for.
    if (format == SDL_GPU_TEXTUREFORMAT_INVALID || usage == 0) {
        Kelvo_LogError("kelvo", "Unsupported Kelvo texture %dx%d format %d usage 0x%08x", desc->width, desc->height,
                       desc->format, desc->usage);
        return nullptr;
    }
    int depth = KelvoRender_IsDepthFormat(desc->format);
    // A depth target needs a depth format and cannot also be a colour target. A depth format
    // without the target bit, for sampling only, passes.
    if ((desc->usage & KELVO_TEXTURE_USAGE_DEPTH_TARGET) &&
        (!depth || (desc->usage & KELVO_TEXTURE_USAGE_COLOR_TARGET)))
        return nullptr;
    // Colour rendering needs a plain colour format, so D16 or BC1 with the colour-target bit is
    // turned away here.
    if ((desc->usage & KELVO_TEXTURE_USAGE_COLOR_TARGET) && (depth || KelvoRender_IsCompressedFormat(desc->format)))
        return nullptr;

    KelvoTexture *texture = (KelvoTexture *)SDL_calloc(1, sizeof *texture);
    if (!texture) {
        KelvoRender_Error("Could not allocate the %dx%d Kelvo texture wrapper", desc->width, desc->height);
        return nullptr;
    }
    SDL_GPUTextureCreateInfo info = {};
    info.type = desc->cube ? SDL_GPU_TEXTURETYPE_CUBE : SDL_GPU_TEXTURETYPE_2D;
    info.format = format;
    info.usage = usage;
    info.width = (Uint32)desc->width;
    info.height = (Uint32)desc->height;
    // A cube is stored as six layers, one for each face.
    info.layer_count_or_depth = desc->cube ? 6 : 1;
    // A mip count of 0, 1 or below means a single level; 5 asks for five levels. The count is not
    // checked here against the texture's size.
    info.num_levels = desc->mip_count > 1 ? (Uint32)desc->mip_count : 1;
    info.sample_count = SDL_GPU_SAMPLECOUNT_1;
    texture->texture = SDL_CreateGPUTexture(device, &info);
    if (!texture->texture) {
        KelvoRender_Error("SDL_CreateGPUTexture failed for texture %dx%d format %d usage 0x%08x: %s", desc->width,
                          desc->height, desc->format, desc->usage, KelvoRender_SdlError());
        SDL_free(texture);
        return nullptr;
    }
    texture->width = desc->width;
    texture->height = desc->height;
    // Recorded from info and not from desc, so the record holds the count in use: a requested 0 is
    // stored as 1.
    texture->mip_count = (int32_t)info.num_levels;
    texture->layer_count = (int32_t)info.layer_count_or_depth;
    texture->format = desc->format;
    texture->usage = desc->usage;
    texture->sample_count = 1;
    // Only this function sets owned. Records from create_target_texture keep the 0 from calloc,
    // which makes Kelvo_DestroyTexture ignore them.
    texture->owned = 1;
    link_live(texture);
    return texture;
}

// The device's texture goes; the record stays for its owner.
static void release_gpu_texture(KelvoTexture *texture)
{
    unlink_live(texture);
    // After this the record may outlive its GPU texture, so code that uses the handle must allow
    // for null. With no device set, the handle is forgotten without a call to SDL.
    if (texture->texture && g_kelvo.render.device) SDL_ReleaseGPUTexture(g_kelvo.render.device, texture->texture);
    texture->texture = nullptr;
}

static void release_texture_record(KelvoTexture *texture)
{
    // Unlinks the record first, so the walk below visits only other live textures, and the list
    // never points at freed memory.
    release_gpu_texture(texture);
    // A texture made later at the same address is another: none may count its pixels as this one's.
    for (KelvoTexture *t = live_textures; t; t = t->live_next)
        if (t->same_as == texture) t->same_as = nullptr;
    SDL_free(texture);
}

// Has to run while the device is still set, or the handles are cleared without being released. The
// loop ends because release_gpu_texture unlinks the head each time. Records are not freed, so
// their holders can still read sizes from them and must still destroy them.
void KelvoRender_ReleaseLiveTextures(void)
{
    while (live_textures) release_gpu_texture(live_textures);
}

void Kelvo_DestroyTexture(KelvoTexture *texture)
{
    // Render and depth targets have owned at 0 and pass through here untouched; they need their
    // own destroy functions.
    if (!texture || !texture->owned) return;
    // Comes before the release because it takes the record's pointer, which is invalid once the
    // record is freed.
    KelvoRender_CancelTextureLayers(texture);
    release_texture_record(texture);
}

int32_t Kelvo_TextureGetWidth(const KelvoTexture *texture) { return texture ? texture->width : 0; }
int32_t Kelvo_TextureGetHeight(const KelvoTexture *texture) { return texture ? texture->height : 0; }
// Null gives 0, the table's INVALID entry, so it cannot be mistaken for a real format.
KelvoTextureFormat Kelvo_TextureGetFormat(const KelvoTexture *texture) { return texture ? texture->format : 0; }
int32_t Kelvo_TextureGetMipCount(const KelvoTexture *texture) { return texture ? texture->mip_count : 0; }
uint32_t Kelvo_TextureGetUsage(const KelvoTexture *texture) { return texture ? texture->usage : 0; }

// Asks about 2D textures only, so a yes does not cover a cube of the same format. Without a device
// the answer is 0.
int Kelvo_TextureFormatSupported(KelvoTextureFormat format, uint32_t usage)
{
    SDL_GPUTextureFormat sdl_format = KelvoRender_SdlTextureFormat(format);
    SDL_GPUTextureUsageFlags sdl_usage = sdl_texture_usage(usage);
    if (!g_kelvo.render.device || sdl_format == SDL_GPU_TEXTUREFORMAT_INVALID || sdl_usage == 0) return 0;
    return SDL_GPUTextureSupportsFormat(g_kelvo.render.device, sdl_format, SDL_GPU_TEXTURETYPE_2D, sdl_usage) ? 1 : 0;
}

// A count of 0 is unsupported here, whereas the target create functions read it as 1.
int Kelvo_TextureFormatSupportsSampleCount(KelvoTextureFormat format, int32_t sample_count)
{
    SDL_GPUTextureFormat sdl_format = KelvoRender_SdlTextureFormat(format);
    SDL_GPUSampleCount count;
    // The order matters: count is filled by the last test, and SDL is asked only if that test
    // succeeded.
    if (!g_kelvo.render.device || sdl_format == SDL_GPU_TEXTUREFORMAT_INVALID ||
        !sdl_sample_count(sample_count, &count))
        return 0;
    return SDL_GPUTextureSupportsSampleCount(g_kelvo.render.device, sdl_format, count) ? 1 : 0;
}

// ---- Colour and depth targets ---------------------------------------------------------------

// The single-level, single-layer 2D texture behind a colour or depth target.
static KelvoTexture *create_target_texture(const KelvoRenderTargetDesc *desc, const char *kind, uint32_t usage,
                                           SDL_GPUSampleCount count)
{
    KelvoTexture *target = (KelvoTexture *)SDL_calloc(1, sizeof *target);
    if (!target) {
        KelvoRender_Error("Could not allocate the %dx%d %s wrapper", desc->width, desc->height, kind);
        return nullptr;
    }
    SDL_GPUTextureCreateInfo info = {};
    info.type = SDL_GPU_TEXTURETYPE_2D;
    info.format = KelvoRender_SdlTextureFormat(desc->format);
    info.usage = sdl_texture_usage(usage);
    info.width = (Uint32)desc->width;
    info.height = (Uint32)desc->height;
    info.layer_count_or_depth = 1;
    info.num_levels = 1;
    info.sample_count = count;
    target->texture = SDL_CreateGPUTexture(g_kelvo.render.device, &info);
    if (!target->texture) {
        KelvoRender_Error("SDL_CreateGPUTexture failed for %dx%d %s '%s': %s", desc->width, desc->height, kind,
                          desc->name ? desc->name : "<unnamed>", KelvoRender_SdlError());
        SDL_free(target);
        return nullptr;
    }
    target->width = desc->width;
    target->height = desc->height;
    target->mip_count = 1;
    target->format = desc->format;
    target->usage = usage;
    // Stores the effective count, so an unspecified 0 reads as 1 later, which the read-back
    // requires.
    target->sample_count = desc->sample_count > 0 ? desc->sample_count : 1;
    link_live(target);
    return target;
}

// Makes a colour target, sampleable when it has one sample. Free it with
// Kelvo_DestroyRenderTarget.
KelvoTexture *Kelvo_CreateRenderTarget(const KelvoRenderTargetDesc *desc)
{
    if (!g_kelvo.render.device) return nullptr;
    if (!desc || desc->width <= 0 || desc->height <= 0 || KelvoRender_IsDepthFormat(desc->format) ||
        KelvoRender_IsCompressedFormat(desc->format)) {
        KelvoRender_Error("Invalid render-target description");
        return nullptr;
    }
    SDL_GPUSampleCount count;
    int32_t samples = desc->sample_count > 0 ? desc->sample_count : 1;
    // The negative test looks at desc because samples has already turned -2 into 1. A count of 3
    // fails in sdl_sample_count, and a multisampled target may not ask for extra usage, since SDL
    // does not allow sampling or storage use on multisample textures.
    if (desc->sample_count < 0 || !sdl_sample_count(samples, &count) || (samples > 1 && desc->extra_usage)) {
        KelvoRender_Error("Invalid render-target sample count or multisample usage");
        return nullptr;
    }
    if (KelvoRender_SdlTextureFormat(desc->format) == SDL_GPU_TEXTUREFORMAT_INVALID) {
        KelvoRender_Error("Unsupported render-target texture format %d", desc->format);
        return nullptr;
    }
    // One sample gives colour target plus sampled plus the extra bits; four samples give colour
    // target alone, as extra_usage is then known to be 0.
    uint32_t usage = KELVO_TEXTURE_USAGE_COLOR_TARGET | (samples == 1 ? (uint32_t)KELVO_TEXTURE_USAGE_SAMPLED : 0u) |
                     desc->extra_usage;
    KelvoTexture *target = create_target_texture(desc, "render target", usage, count);
    if (target) target->layer_count = 0;  // takes no uploads
    return target;
}

// A target and its texture are the same record, so the result lives only as long as the target and
// is not destroyed separately.
KelvoTexture *Kelvo_RenderTargetGetTexture(KelvoTexture *target) { return target; }

void Kelvo_DestroyRenderTarget(KelvoTexture *target)
{
    if (!target) return;
    KelvoRender_CancelTextureLayers(target);
    release_texture_record(target);
}

// Works like Kelvo_CreateRenderTarget but takes only depth formats, and sampling has to be
// requested.
KelvoTexture *Kelvo_CreateDepthTarget(const KelvoRenderTargetDesc *desc)
{
    if (!g_kelvo.render.device) return nullptr;
    if (!desc || desc->width <= 0 || desc->height <= 0 || !KelvoRender_IsDepthFormat(desc->format)) {
        KelvoRender_Error("Invalid depth-target description");
        return nullptr;
    }
    SDL_GPUSampleCount count;
    int32_t samples = desc->sample_count > 0 ? desc->sample_count : 1;
    // Any nonzero extra_usage simply means the depth will be sampled; the bits themselves are not
    // passed on, unlike for a render target.
    int sampleable = desc->extra_usage != 0;
    if (desc->sample_count < 0 || !sdl_sample_count(samples, &count) || (samples > 1 && sampleable)) {
        KelvoRender_Error("Invalid depth-target sample count or sampled multisample request");
        return nullptr;
    }
    if (KelvoRender_SdlTextureFormat(desc->format) == SDL_GPU_TEXTUREFORMAT_INVALID) {
        KelvoRender_Error("Unsupported depth-target texture format %d", desc->format);
        return nullptr;
    }
    uint32_t usage = KELVO_TEXTURE_USAGE_DEPTH_TARGET | KELVO_TEXTURE_USAGE_UPLOAD |
                     (sampleable ? (uint32_t)KELVO_TEXTURE_USAGE_SAMPLED : 0u);
    KelvoTexture *target = create_target_texture(desc, "depth target", usage, count);
    // Set to 1 here, where a render target gets 0, in step with the upload usage given above.
    if (target) target->layer_count = 1;
    return target;
}

// Null also means the target was made without sampling, so callers must be ready for it even when
// the target is valid.
KelvoTexture *Kelvo_DepthTargetGetTexture(KelvoTexture *target)
{
    return target && (target->usage & KELVO_TEXTURE_USAGE_SAMPLED) ? target : nullptr;
}

void Kelvo_DestroyDepthTarget(KelvoTexture *target)
{
    if (target) release_texture_record(target);
}

// ---- Buffers --------------------------------------------------------------------------------

KelvoBuffer *Kelvo_CreateBuffer(const KelvoBufferDesc *desc)
{
    SDL_GPUDevice *device = g_kelvo.render.device;
    if (!device || !desc || desc->size == 0 || desc->usage == 0) return nullptr;
    SDL_GPUBufferUsageFlags usage = 0;
    if (desc->usage & KELVO_BUFFER_USAGE_VERTEX) usage |= SDL_GPU_BUFFERUSAGE_VERTEX;
    if (desc->usage & KELVO_BUFFER_USAGE_INDEX) usage |= SDL_GPU_BUFFERUSAGE_INDEX;
    if (desc->usage & KELVO_BUFFER_USAGE_GRAPHICS_STORAGE_READ) usage |= SDL_GPU_BUFFERUSAGE_GRAPHICS_STORAGE_READ;
    if (desc->usage & KELVO_BUFFER_USAGE_COMPUTE_READ) usage |= SDL_GPU_BUFFERUSAGE_COMPUTE_STORAGE_READ;
    if (desc->usage & KELVO_BUFFER_USAGE_COMPUTE_WRITE) usage |= SDL_GPU_BUFFERUSAGE_COMPUTE_STORAGE_WRITE;
    // Reached when desc->usage has only bits that have no SDL counterpart above.
    if (usage == 0) {
        Kelvo_LogError("kelvo", "Unsupported Kelvo buffer usage 0x%08x", desc->usage);
        return nullptr;
    }
    KelvoBuffer *buffer = (KelvoBuffer *)SDL_calloc(1, sizeof *buffer);
    if (!buffer) {
        KelvoRender_Error("Could not allocate the %u-byte Kelvo buffer wrapper", desc->size);
        return nullptr;
    }
    SDL_GPUBufferCreateInfo info = {};
    info.usage = usage;
    info.size = desc->size;
    buffer->buffer = SDL_CreateGPUBuffer(device, &info);
    if (!buffer->buffer) {
        KelvoRender_Error("SDL_CreateGPUBuffer failed for %u bytes usage 0x%08x: %s", desc->size, desc->usage,
                          KelvoRender_SdlError());
        SDL_free(buffer);
        return nullptr;
    }
    buffer->size = desc->size;
    buffer->usage = desc->usage;
    // Only kept in the record; it has no effect on how the buffer is created.
    buffer->cycle_on_upload = desc->cycle_on_upload;
    return buffer;
}

// Buffers are not in the live list, so this is where the GPU buffer is released, and only while
// the device is set. Without one, just the wrapper is freed.
void Kelvo_DestroyBuffer(KelvoBuffer *buffer)
{
    if (!buffer) return;
    if (g_kelvo.render.device) SDL_ReleaseGPUBuffer(g_kelvo.render.device, buffer->buffer);
    SDL_free(buffer);
}

uint32_t Kelvo_BufferSize(const KelvoBuffer *buffer) { return buffer ? buffer->size : 0; }
uint32_t Kelvo_BufferUsageFlags(const KelvoBuffer *buffer) { return buffer ? buffer->usage : 0; }

// ---- Samplers -------------------------------------------------------------------------------

static SDL_GPUSamplerAddressMode sdl_address_mode(int32_t mode)
{
    return mode == 1   ? SDL_GPU_SAMPLERADDRESSMODE_REPEAT
           : mode == 2 ? SDL_GPU_SAMPLERADDRESSMODE_MIRRORED_REPEAT
                       : SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE;
}

// Codes 1 to 5 are translated; 0 and unknown codes become ALWAYS, a comparison that passes for
// every value.
SDL_GPUCompareOp KelvoRender_SdlCompareOp(int32_t op)
{
    switch (op) {
        case 1:
            return SDL_GPU_COMPAREOP_LESS;
        case 2:
            return SDL_GPU_COMPAREOP_LESS_OR_EQUAL;
        case 3:
            return SDL_GPU_COMPAREOP_EQUAL;
        case 4:
            return SDL_GPU_COMPAREOP_GREATER;
        case 5:
            return SDL_GPU_COMPAREOP_GREATER_OR_EQUAL;
        default:
            return SDL_GPU_COMPAREOP_ALWAYS;
    }
}

KelvoSampler *Kelvo_CreateSampler(const KelvoSamplerDesc *desc)
{
    if (!g_kelvo.render.device || !desc) return nullptr;
    KelvoSampler *sampler = (KelvoSampler *)SDL_calloc(1, sizeof *sampler);
    if (!sampler) return nullptr;
    SDL_GPUSamplerCreateInfo info = {};
    // Just the value 1 selects linear, for the filters and the mipmap mode alike; anything else
    // means nearest.
    info.min_filter = desc->min_filter == 1 ? SDL_GPU_FILTER_LINEAR : SDL_GPU_FILTER_NEAREST;
    info.mag_filter = desc->mag_filter == 1 ? SDL_GPU_FILTER_LINEAR : SDL_GPU_FILTER_NEAREST;
    info.mipmap_mode = desc->mipmap_mode == 1 ? SDL_GPU_SAMPLERMIPMAPMODE_LINEAR : SDL_GPU_SAMPLERMIPMAPMODE_NEAREST;
    info.address_mode_u = sdl_address_mode(desc->address_u);
    info.address_mode_v = sdl_address_mode(desc->address_v);
    info.address_mode_w = sdl_address_mode(desc->address_w);
    info.mip_lod_bias = desc->mip_lod_bias;
    info.min_lod = desc->min_lod;
    info.max_lod = desc->max_lod;
    info.enable_anisotropy = desc->anisotropy != 0;
    // max_anisotropy is passed on only when anisotropy is enabled, so a leftover value in the
    // description has no effect.
    info.max_anisotropy = desc->anisotropy ? desc->max_anisotropy : 0.0f;
    info.enable_compare = desc->compare != 0;
    info.compare_op = KelvoRender_SdlCompareOp(desc->compare_op);
    sampler->sampler = SDL_CreateGPUSampler(g_kelvo.render.device, &info);
    if (!sampler->sampler) {
        KelvoRender_Error("SDL_CreateGPUSampler failed: %s", KelvoRender_SdlError());
        SDL_free(sampler);
        return nullptr;
    }
    // Keeps the description as given, not as translated: an address mode of 7 clamps on the GPU
    // but is still reported as 7 by Kelvo_SamplerGetDesc.
    sampler->desc = *desc;
    return sampler;
}

int Kelvo_SamplerGetDesc(const KelvoSampler *sampler, KelvoSamplerDesc *out_desc)
{
    if (!sampler || !out_desc) return 0;
    *out_desc = sampler->desc;
    return 1;
}

void Kelvo_DestroySampler(KelvoSampler *sampler)
{
    if (!sampler) return;
    // Needs the device that made the sampler; with none set, only the wrapper is freed.
    if (g_kelvo.render.device) SDL_ReleaseGPUSampler(g_kelvo.render.device, sampler->sampler);
    SDL_free(sampler);
}

// ---- Read-back ------------------------------------------------------------------------------

int Kelvo_ReadRenderTargetPixels(KelvoTexture *target, void *pixels, int32_t pitch, KelvoPixelFormat format)
{
    SDL_GPUDevice *device = g_kelvo.render.device;
    // A record whose GPU texture was dropped by KelvoRender_ReleaseLiveTextures has a null texture
    // and stops here, as does a multisampled target.
    if (!device || !target || !target->texture || !pixels || pitch <= 0 || target->sample_count != 1) {
        KelvoRender_Error("Invalid render-target readback description");
        return 0;
    }
    if (format != KELVO_PIXEL_FORMAT_XRGB1555 && format != KELVO_PIXEL_FORMAT_RGB565) {
        KelvoRender_Error("Unsupported destination format for render-target readback");
        return 0;
    }
    // pitch is in bytes and each output pixel takes two, so a 320-pixel row needs at least 640.
    // The 64-bit product keeps a very large width from overflowing.
    if (target->width < 1 || target->height < 1 || (int64_t)pitch < (int64_t)target->width * 2) {
        KelvoRender_Error("Invalid dimensions or pitch for render-target readback");
        return 0;
    }
    // The range holds the RGBA8 and BGRA8 formats with their sRGB variants, all four bytes per
    // pixel, which the size and row arithmetic below depends on.
    if (target->format < KELVO_TEXTURE_FORMAT_RGBA8 || target->format > KELVO_TEXTURE_FORMAT_BGRA8_SRGB) {
        KelvoRender_Error("Unsupported source format for render-target readback");
        return 0;
    }
    // A 1920x1080 target needs 8,294,400 bytes. The product is made in 64 bits because the
    // transfer size is a Uint32, and a cast of anything from 4 GiB up would lose its high bits.
    uint64_t bytes = (uint64_t)target->width * (uint64_t)target->height * 4u;
    if (bytes >= 0x100000000ull) {
        KelvoRender_Error("Render-target readback exceeds the transfer-buffer size limit");
        return 0;
    }
    SDL_GPUTransferBufferCreateInfo tinfo = {};
    tinfo.usage = SDL_GPU_TRANSFERBUFFERUSAGE_DOWNLOAD;
    tinfo.size = (Uint32)bytes;
    SDL_GPUTransferBuffer *transfer = SDL_CreateGPUTransferBuffer(device, &tinfo);
    if (!transfer) {
        KelvoRender_Error("SDL_CreateGPUTransferBuffer failed for render-target readback: %s", KelvoRender_SdlError());
        return 0;
    }
    SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(device);
    if (!cmd) {
        KelvoRender_Error("SDL_AcquireGPUCommandBuffer failed for render-target readback: %s", KelvoRender_SdlError());
        SDL_ReleaseGPUTransferBuffer(device, transfer);
        return 0;
    }
    SDL_GPUCopyPass *copy = SDL_BeginGPUCopyPass(cmd);
    if (!copy) {
        KelvoRender_Error("SDL_BeginGPUCopyPass failed for render-target readback: %s", KelvoRender_SdlError());
        // Nothing has been submitted yet, so the command buffer must be cancelled as well as the
        // transfer buffer released.
        SDL_CancelGPUCommandBuffer(cmd);
        SDL_ReleaseGPUTransferBuffer(device, transfer);
        return 0;
    }
    SDL_GPUTextureRegion region = {};
    region.texture = target->texture;
    region.w = (Uint32)target->width;
    region.h = (Uint32)target->height;
    region.d = 1;
    SDL_GPUTextureTransferInfo dest = {};
    dest.transfer_buffer = transfer;
    // Rows are packed with no padding, which lets the loop below step by width * 4 whatever the
    // caller's pitch is.
    dest.pixels_per_row = (Uint32)target->width;
    dest.rows_per_layer = (Uint32)target->height;
    SDL_DownloadFromGPUTexture(copy, &region, &dest);
    SDL_EndGPUCopyPass(copy);
    SDL_GPUFence *fence = SDL_SubmitGPUCommandBufferAndAcquireFence(cmd);
    if (!fence) {
        KelvoRender_Error("SDL_SubmitGPUCommandBufferAndAcquireFence failed for readback: %s", KelvoRender_SdlError());
        // No cancel here: a command buffer may not be used again once it has been passed to
        // submit.
        SDL_ReleaseGPUTransferBuffer(device, transfer);
        return 0;
    }
    // The wait has to come before mapping, as the transfer buffer holds the pixels only once the
    // copy has finished on the GPU.
    SDL_WaitForGPUFences(device, true, &fence, 1);
    SDL_ReleaseGPUFence(device, fence);
    const uint8_t *src = (const uint8_t *)SDL_MapGPUTransferBuffer(device, transfer, false);
    if (!src) {
        KelvoRender_Error("SDL_MapGPUTransferBuffer failed for render-target readback: %s", KelvoRender_SdlError());
        SDL_ReleaseGPUTransferBuffer(device, transfer);
        return 0;
    }
    // Blue-first formats keep red in byte 2. No sRGB conversion is made.
    int red = target->format >= KELVO_TEXTURE_FORMAT_BGRA8 ? 2 : 0;
    for (int32_t y = 0; y < target->height; ++y) {
        const uint8_t *row = src + (size_t)y * (size_t)target->width * 4u;
        // Output rows are pitch bytes apart; bytes between the end of a row's pixels and the next
        // row are left as they were.
        uint16_t *out = (uint16_t *)((uint8_t *)pixels + (size_t)y * (size_t)pitch);
        for (int32_t x = 0; x < target->width; ++x) {
            const uint8_t *p = row + (size_t)x * 4u;
            // With red at 2, blue is byte 0; with red at 0, blue is byte 2. Green is byte 1 in
            // both layouts, and alpha in byte 3 is ignored.
            unsigned r = p[red], g = p[1], b = p[2 - red];
            // Low bits are cut off, not rounded. For r 255, g 128, b 0, RGB565 gives 31 << 11 | 32
            // << 5 = 0xFC00, and XRGB1555 gives 31 << 10 | 16 << 5 = 0x7E00 with the top bit left
            // at 0.
            out[x] = format == KELVO_PIXEL_FORMAT_RGB565 ? (uint16_t)((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3))
                                                         : (uint16_t)((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
        }
    }
    SDL_UnmapGPUTransferBuffer(device, transfer);
    SDL_ReleaseGPUTransferBuffer(device, transfer);
    return 1;
}
