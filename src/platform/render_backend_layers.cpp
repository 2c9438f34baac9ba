// Presentation layers: submission, the pixel-upload slots, the fullscreen pipelines, the present
// and the immediate composition of a CPU frame into a render target.
#include <SDL3/SDL_gpu.h>
#include <SDL3/SDL_pixels.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_surface.h>
#include <SDL3/SDL_video.h>
#include <string.h>

#include "platform/kelvo.h"
#include "platform/render_backend.h"
#include "platform/render_backend_internal.h"
#include "platform/window.h"

// The contract with "fullscreen.frag": fragment uniform slot 0.
struct PresentUniforms {
    float transfer;  // 2 sRGB-decoded texture, 1 linear texture, 0 raw values
    // 1 or 0, set from LayerDraw's filter_flag. A shader form fixed to one filter is picked by the
    // same flag, so the two have to agree.
    float filter_flag;
    float output_scale;
    // 0 turns SDR decoding off. draw_layer clamps a negative gamma to 0 and replaces a scale of 0
    // or less by 1.
    float sdr_gamma;
    float tint[4];
    float params[3];
    float reserved;
};
// Four floats (16 bytes), the tint (16), three params (12) and the reserved float (4) make 48. The
// reserved float pads the block to a multiple of 16, as uniform block layout wants, and the tint
// starts on a 16-byte boundary. A reordered field would still pass this check but reach the shader
// in the wrong place.
static_assert(sizeof(PresentUniforms) == 48, "presentation uniform block");

// Immediate compositions all go through this one pixel slot, whatever their target. Two frames of
// different sizes or texture formats composed in turn therefore make slot_has_texture release and
// remake the slot's texture and transfer buffer each time.
static const int kCompositionSlot = 8;

// The frames last uploaded into targets, as the targets still hold them while nothing else wrote
// there since: a frame uploaded over one again sends only the cells that differ. Two, for a frame
// flipped between two targets; `last_upload[newest]` is the latest.
struct UploadedFrame {
    const KelvoTexture *target;
    // The target's write counter as it stood just after this upload. MarkWritten raises the
    // counter for any later write, so a mismatch tells that the copy no longer describes the
    // target.
    uint32_t writes;
    KelvoRect at;
    // Owned by the entry: upload_into_target hands over the block it allocated and forget_upload
    // frees it. Null marks an unused entry.
    uint8_t *bytes;  // tightly packed RGBA8
    size_t size;
};
static UploadedFrame last_upload[2];
// Index 0 or 1. The other entry, 1 - newest, is the one given up when a frame finds no entry to
// renew.
static int32_t newest;
static void forget_upload(UploadedFrame *u);

// The kept frame `target` still holds at `at` (null when another write came since).
static const UploadedFrame *still_held(const KelvoTexture *target, const KelvoRect *at, size_t size)
{
    // The order of the tests matters: an entry with bytes has a target, so a null `target` fails
    // the pointer comparison before target->writes is read. upload_into_target relies on this when
    // it asks about an entry that was not filled yet.
    for (const UploadedFrame &u : last_upload)
        if (u.bytes && u.target == target && u.writes == target->writes && u.size == size &&
            !memcmp(&u.at, at, sizeof *at))
            return &u;
    return nullptr;
}

// ---- Submission -----------------------------------------------------------------------------

void Kelvo_ClearRenderSubmissions(void)
{
    // Only the counts go back to zero. The layer records stay until append_layer overwrites them,
    // and the pixel slots keep their textures, so that an unchanged frame submitted again needs no
    // new upload.
    KelvoRenderBackendState *r = &g_kelvo.render;
    r->layer_count = 0;
    r->pixel_layer_count = 0;
    // The generation is the upper half of a layer handle, so handles from before this call stop
    // matching. It runs from 65535 back to 1 and skips 0.
    r->frame_generation = r->frame_generation >= 65535 ? 1 : (uint16_t)(r->frame_generation + 1);
}

// Takes the next record and makes its handle: generation in the upper 16 bits, one-based position
// in the lower 16. The first layer of generation 3 gets 0x30001. As the position starts at 1, no
// handle is 0, which leaves 0 free to mean failure. The capacity is not tested here: each caller
// has to do it first.
static KelvoLayerRecord *append_layer(int32_t kind, uint32_t *out_handle)
{
    KelvoRenderBackendState *r = &g_kelvo.render;
    KelvoLayerRecord *layer = &r->layers[r->layer_count++];
    // layer_as_drawn compares whole records byte by byte, so what a submission leaves unset must
    // not hold remains of an older layer.
    memset(layer, 0, sizeof *layer);
    layer->kind = kind;
    // Stays -1 for every kind but pixel layers, which get their slot number right after this call.
    layer->pixel_slot = -1;
    *out_handle = (uint32_t)r->frame_generation << 16 | (uint32_t)r->layer_count;
    return layer;
}

// A row of the caller's pixels is read whole: a pitch below the row's bytes reads past them.
static int pitch_holds_a_row(const KelvoPixelLayerDesc *d)
{
    int bpp = KelvoPixelFormat_BytesPerPixel(d->format);
    // The product is taken in 64 bits so that a huge width cannot wrap to a small number. At 4
    // bytes per pixel a width of 640 needs a pitch of at least 2560; at 2 bytes, 1280. A format
    // with no known pixel size gives 0 and is refused, and so is a negative pitch.
    return bpp != 0 && d->pitch > 0 && (int64_t)d->pitch >= (int64_t)d->width * bpp;
}

uint32_t Kelvo_SubmitPixelLayer(const KelvoPixelLayerDesc *d)
{
    KelvoRenderBackendState *r = &g_kelvo.render;
    if (!d || !d->pixels || d->width <= 0 || d->height <= 0 || d->pitch <= 0 || d->format == 0 ||
        d->destination.w <= 0 || d->destination.h <= 0 || d->filter > 2) {
        KelvoRender_Error("Invalid pixel-layer submission");
        return 0;
    }
    if (!pitch_holds_a_row(d)) {
        KelvoRender_Error("Invalid pixel-layer pitch or pixel format");
        return 0;
    }
    // Two limits apply: the frame's layers of all kinds, and the upload slots. Nothing has been
    // changed yet at this point, so a refused layer leaves no trace in the frame.
    if (r->layer_count >= KELVO_MAX_LAYERS || r->pixel_layer_count >= KELVO_MAX_PIXEL_LAYERS) {
        KelvoRender_Error("Pixel-layer submission capacity exceeded");
        return 0;
    }
    uint32_t handle;
    KelvoLayerRecord *layer = append_layer(KELVO_LAYER_PIXEL, &handle);
    layer->pixel_slot = r->pixel_layer_count++;
    // The description is copied, but not the pixels, palette and coverage mask it points to. They
    // are read when the frame is presented, so the caller has to keep them in place until then.
    layer->desc.pixel = *d;
    return handle;
}

uint32_t Kelvo_SubmitTextureLayer(const KelvoTextureLayerDesc *d)
{
    // The record can outlive its GPU texture, so both pointers are tested. Only the pointer to the
    // record is stored with the layer; KelvoRender_CancelTextureLayers is what takes such layers
    // out of the frame again.
    if (!d || !d->texture || !d->texture->texture || d->destination.w <= 0 || d->destination.h <= 0) {
        KelvoRender_Error("Invalid texture-layer submission");
        return 0;
    }
    if (g_kelvo.render.layer_count >= KELVO_MAX_LAYERS) {
        KelvoRender_Error("Texture-layer submission capacity exceeded");
        return 0;
    }
    uint32_t handle;
    append_layer(KELVO_LAYER_TEXTURE, &handle)->desc.texture = *d;
    return handle;
}

int Kelvo_SubmitSwapchainRenderLayer(const KelvoSwapchainLayerDesc *d)
{
    if (!d || !d->render || d->required_width <= 0 || d->required_height <= 0 ||
        g_kelvo.render.layer_count >= KELVO_MAX_LAYERS) {
        KelvoRender_Error("Invalid or overflowing direct swapchain-layer submission");
        return 0;
    }
    uint32_t handle;
    append_layer(KELVO_LAYER_SWAPCHAIN, &handle)->desc.swapchain = *d;
    // The result is 1 for success and not the handle, so a direct layer cannot be cancelled
    // through Kelvo_CancelRenderSubmission.
    return 1;
}

void Kelvo_CancelRenderSubmission(uint32_t handle)
{
    KelvoRenderBackendState *r = &g_kelvo.render;
    uint32_t number = handle & 0xFFFFu;
    // A handle from an earlier frame, a 0 from a failed submission and a position past the last
    // layer are all ignored silently.
    if ((handle >> 16) != r->frame_generation || number < 1 || number > (uint32_t)r->layer_count) return;
    // The record keeps its place in the list, since removing it would shift the positions that
    // later handles encode. Drawing skips this kind, but the layer and its pixel slot still count
    // against the frame's limits.
    r->layers[number - 1].kind = KELVO_LAYER_CANCELLED;
}

void KelvoRender_CancelTextureLayers(const KelvoTexture *texture)
{
    KelvoRenderBackendState *r = &g_kelvo.render;
    // A texture made later at the same address is another.
    for (UploadedFrame &u : last_upload)
        if (u.target == texture) forget_upload(&u);
    // The texture may itself have been the target of the last present. Without this, a new target
    // at the same address could be taken for it and be redrawn only in part.
    if (r->drawn_target == texture) KelvoRender_ForgetDrawn();
    for (int32_t i = 0; i < r->layer_count; ++i)
        if (r->layers[i].kind == KELVO_LAYER_TEXTURE && r->layers[i].desc.texture.texture == texture)
            r->layers[i].kind = KELVO_LAYER_CANCELLED;
}

// ---- Fullscreen pipelines -------------------------------------------------------------------

static SDL_GPUGraphicsPipeline *create_fullscreen_pipeline(SDL_GPUTextureFormat format, int32_t blend_mode,
                                                           SDL_GPUShader *fragment)
{
    KelvoRenderBackendState *r = &g_kelvo.render;
    SDL_GPUColorTargetDescription color = {};
    color.format = format;
    // Any other mode leaves blending off, so the source replaces the target, alpha included.
    // layer_blend sorts the modes by the same test; if the two part ways, layers that still show
    // through would be dropped as hidden.
    if (blend_mode == KELVO_BLEND_ALPHA || blend_mode == KELVO_BLEND_PREMULTIPLIED) {
        SDL_GPUColorTargetBlendState *b = &color.blend_state;
        b->enable_blend = true;
        // Straight alpha multiplies the colour here, premultiplied colour already carries it.
        // Half-transparent white over 0.2 gives 1.0 * 0.5 + 0.2 * 0.5 = 0.6 in the first mode, and
        // a stored 0.5 gives 0.5 + 0.1 = 0.6 in the second.
        b->src_color_blendfactor =
            blend_mode == KELVO_BLEND_ALPHA ? SDL_GPU_BLENDFACTOR_SRC_ALPHA : SDL_GPU_BLENDFACTOR_ONE;
        b->dst_color_blendfactor = SDL_GPU_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
        b->color_blend_op = SDL_GPU_BLENDOP_ADD;
        // Alpha adds up the same way in both modes: 0.5 over an opaque target gives 0.5 + 1.0 *
        // 0.5 = 1.0, so an opaque target stays opaque. A source factor of SRC_ALPHA would give
        // 0.75 here.
        b->src_alpha_blendfactor = SDL_GPU_BLENDFACTOR_ONE;
        b->dst_alpha_blendfactor = SDL_GPU_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
        b->alpha_blend_op = SDL_GPU_BLENDOP_ADD;
    }
    // No vertex input is described: the vertex shader gets only the vertex index, and draw_layer
    // draws three vertices without binding a buffer.
    SDL_GPUGraphicsPipelineCreateInfo info = {};
    info.vertex_shader = r->fullscreen_vertex_shader;
    info.fragment_shader = fragment;
    info.primitive_type = SDL_GPU_PRIMITIVETYPE_TRIANGLELIST;
    info.rasterizer_state.fill_mode = SDL_GPU_FILLMODE_FILL;
    info.rasterizer_state.cull_mode = SDL_GPU_CULLMODE_NONE;
    info.rasterizer_state.front_face = SDL_GPU_FRONTFACE_COUNTER_CLOCKWISE;
    info.rasterizer_state.enable_depth_clip = true;
    // Fixes the pipeline to single-sampled colour targets without depth, which is how the passes
    // in the present and in the composition are begun.
    info.multisample_state.sample_count = SDL_GPU_SAMPLECOUNT_1;
    info.target_info.color_target_descriptions = &color;
    info.target_info.num_color_targets = 1;
    SDL_GPUGraphicsPipeline *pipeline = SDL_CreateGPUGraphicsPipeline(r->device, &info);
    if (!pipeline)
        KelvoRender_Error("SDL_CreateGPUGraphicsPipeline failed for fullscreen target format %d: %s", (int)format,
                          KelvoRender_SdlError());
    return pipeline;
}

// A cache is kept least recently used first, so that a new pair beyond its capacity replaces
// the pipeline that has gone longest unused instead of failing the draw.
static SDL_GPUGraphicsPipeline *cached_pipeline(KelvoFullscreenPipelineEntry *cache, int32_t *count,
                                                SDL_GPUShader *fragment, SDL_GPUTextureFormat format,
                                                int32_t blend_mode)
{
    KelvoRenderBackendState *r = &g_kelvo.render;
    // The vertex shader is shared by all caches, the fragment shader belongs to the cache: a cache
    // must be asked with the same one every time, because the key holds only format and blend
    // mode.
    if (!r->device || !r->fullscreen_vertex_shader || !fragment) return nullptr;
    int32_t n = *count;
    for (int32_t i = 0; i < n; ++i) {
        if (cache[i].target_format != (uint32_t)format || cache[i].blend_mode != blend_mode) continue;
        KelvoFullscreenPipelineEntry hit = cache[i];
        // Closes the gap and puts the hit at the end. With A, B, C, D and a hit on B, two entries
        // move down and the order becomes A, C, D, B; a hit on the last entry moves nothing.
        memmove(&cache[i], &cache[i + 1], (size_t)(n - 1 - i) * sizeof *cache);
        cache[n - 1] = hit;
        return hit.pipeline;
    }
    // Created before anything is evicted, so a failure leaves the cache as it was. Failures are
    // not remembered, and the next draw with this pair tries again.
    SDL_GPUGraphicsPipeline *pipeline = create_fullscreen_pipeline(format, blend_mode, fragment);
    if (!pipeline) return nullptr;
    if (n == KELVO_FULLSCREEN_PIPELINES) {
        // SDL keeps a released pipeline alive until the work that uses it has finished.
        SDL_ReleaseGPUGraphicsPipeline(r->device, cache[0].pipeline);
        memmove(&cache[0], &cache[1], (size_t)(n - 1) * sizeof *cache);
        n--;
    }
    cache[n] = {(uint32_t)format, blend_mode, pipeline};
    *count = n + 1;
    return pipeline;
}

SDL_GPUGraphicsPipeline *Kelvo_PipelineForTarget(SDL_GPUTextureFormat format, int32_t blend_mode)
{
    KelvoRenderBackendState *r = &g_kelvo.render;
    return cached_pipeline(r->fullscreen_pipelines, &r->fullscreen_pipeline_count, r->fullscreen_fragment_shader,
                           format, blend_mode);
}

static void release_pipelines(KelvoFullscreenPipelineEntry *cache, int32_t *count)
{
    for (int32_t i = 0; i < *count; ++i) SDL_ReleaseGPUGraphicsPipeline(g_kelvo.render.device, cache[i].pipeline);
    // The whole array is cleared, not just the used part, so no released pointer stays behind.
    // With a count of 0 nothing is released, which lets this run on an unused cache.
    memset(cache, 0, sizeof *cache * KELVO_FULLSCREEN_PIPELINES);
    *count = 0;
}

void KelvoRender_ReleaseFullscreenPipelines(void)
{
    KelvoRenderBackendState *r = &g_kelvo.render;
    release_pipelines(r->fullscreen_pipelines, &r->fullscreen_pipeline_count);
    // The filter-specific shader forms each have a cache of their own, which has to go along with
    // the general one.
    for (KelvoFullscreenForm &form : r->fullscreen_fixed) release_pipelines(form.pipelines, &form.pipeline_count);
}

// ---- Pixel-upload slots ---------------------------------------------------------------------

static void release_slot(KelvoPixelSlot *slot)
{
    SDL_GPUDevice *device = g_kelvo.render.device;
    if (slot->transfer) SDL_ReleaseGPUTransferBuffer(device, slot->transfer);
    if (slot->texture) SDL_ReleaseGPUTexture(device, slot->texture);
    // Zeroing also clears the remembered pixel pointer, so upload_pixel_slot cannot take the next
    // frame for one already uploaded. An empty slot passes through unchanged.
    memset(slot, 0, sizeof *slot);
}

void KelvoRender_ReleasePixelSlots(void)
{
    for (KelvoPixelSlot &slot : g_kelvo.render.pixel_slots) release_slot(&slot);
}

static int slot_has_texture(KelvoPixelSlot *slot, const KelvoPixelLayerDesc *d, SDL_GPUTextureFormat format,
                            uint32_t bytes)
{
    // The texture has to match exactly in size and format, while the transfer buffer only has to
    // be large enough. A switch between raw and sRGB content changes the format and so rebuilds
    // the slot even when the size stays.
    if (slot->texture && slot->width == d->width && slot->height == d->height &&
        slot->texture_format == (uint32_t)format && slot->transfer && slot->transfer_size >= bytes)
        return 1;
    release_slot(slot);  // a fresh texture has received nothing yet
    SDL_GPUDevice *device = g_kelvo.render.device;
    SDL_GPUTextureCreateInfo info = {};
    info.type = SDL_GPU_TEXTURETYPE_2D;
    info.format = format;
    info.usage = SDL_GPU_TEXTUREUSAGE_SAMPLER;
    info.width = (Uint32)d->width;
    info.height = (Uint32)d->height;
    info.layer_count_or_depth = 1;
    info.num_levels = 1;
    slot->texture = SDL_CreateGPUTexture(device, &info);
    if (!slot->texture) {
        KelvoRender_Error("SDL_CreateGPUTexture failed for pixel frame: %s", KelvoRender_SdlError());
        return 0;
    }
    SDL_GPUTransferBufferCreateInfo tinfo = {};
    tinfo.usage = SDL_GPU_TRANSFERBUFFERUSAGE_UPLOAD;
    tinfo.size = bytes;
    slot->transfer = SDL_CreateGPUTransferBuffer(device, &tinfo);
    if (!slot->transfer) {
        KelvoRender_Error("SDL_CreateGPUTransferBuffer failed for pixel frame: %s", KelvoRender_SdlError());
        // Drops the texture made just before, so that a slot either has both objects or neither.
        release_slot(slot);
        return 0;
    }
    // Written last: size and format in a slot describe objects that exist, and the test at the top
    // of this function relies on that.
    slot->texture_format = (uint32_t)format;
    slot->transfer_size = bytes;
    slot->width = d->width;
    slot->height = d->height;
    return 1;
}

// Reads a pixel as a number in the machine's byte order, the form in which the colour key is
// compared. memcpy is used because a row need not be aligned for 16- or 32-bit reads. Any size but
// 2 is read as 4 bytes, so a format of another size would need its own case.
static uint32_t raw_pixel(const uint8_t *p, int bytes_per_pixel)
{
    if (bytes_per_pixel == 2) {
        uint16_t v;
        memcpy(&v, p, 2);
        return v;
    }
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

// Writes the frame as tightly packed RGBA8 (bytes red, green, blue, alpha).
static int fill_pixels(const KelvoPixelLayerDesc *d, uint8_t *out)
{
    const uint8_t *src = (const uint8_t *)d->pixels;
    size_t row_bytes = (size_t)d->width * 4u;
    if (d->format == KELVO_PIXEL_FORMAT_INDEX8) {
        // An indexed frame without a palette counts as invalid. Palette entries are 4 bytes in the
        // output's own order and are copied as they are: index 3 takes bytes 12 to 15.
        if (!d->palette) return 0;
        // Indices have 8 bits, so only the key's low byte counts: a key of 0x105 matches index 5.
        uint32_t key = d->color_key & 0xFFu;
        for (int32_t y = 0; y < d->height; ++y) {
            const uint8_t *row = src + (size_t)y * (size_t)d->pitch;
            uint8_t *o = out + (size_t)y * row_bytes;
            for (int32_t x = 0; x < d->width; ++x, o += 4) {
                memcpy(o, d->palette + (size_t)row[x] * 4u, 4);
                if (d->color_key_enabled && row[x] == key) o[3] = 0;
            }
        }
        return 1;
    }
    // Of the formats other than INDEX8, only numbers 2 to 7 are converted. Returning 0 lets the
    // caller report the frame; the output may then be unfilled or partly filled and must not be
    // used.
    if (d->format < 2 || d->format > 7) return 0;
    // This format already has the output's layout, so only the padding at the end of each source
    // row has to go. With a colour key the frame takes the slower way below, where single pixels
    // are looked at.
    if (d->format == KELVO_PIXEL_FORMAT_ABGR8888 && !d->color_key_enabled) {
        for (int32_t y = 0; y < d->height; ++y)
            memcpy(out + (size_t)y * row_bytes, src + (size_t)y * (size_t)d->pitch, row_bytes);
        return 1;
    }
    if (!SDL_ConvertPixels(d->width, d->height, (SDL_PixelFormat)KelvoPixelFormat_ToSdl(d->format), src, d->pitch,
                           SDL_PIXELFORMAT_ABGR8888, out, (int)row_bytes))
        return 0;
    if (d->color_key_enabled) {
        int bpp = KelvoPixelFormat_BytesPerPixel(d->format);
        for (int32_t y = 0; y < d->height; ++y) {
            const uint8_t *row = src + (size_t)y * (size_t)d->pitch;
            uint8_t *o = out + (size_t)y * row_bytes;
            // The key is compared with the source pixel, not with the converted one, since the key
            // is given in the source format. A 2-byte pixel is at most 65535, so a larger key
            // matches nothing there. Only alpha is cleared; the colour bytes stay and can still be
            // reached by linear filtering.
            for (int32_t x = 0; x < d->width; ++x)
                if (raw_pixel(row + (size_t)x * (size_t)bpp, bpp) == d->color_key) o[(size_t)x * 4u + 3] = 0;
        }
    }
    return 1;
}

static void apply_coverage(const KelvoPixelLayerDesc *d, uint8_t *out)
{
    // A pitch of 0 or less means that the mask's rows follow each other without padding, one byte
    // per pixel.
    int32_t pitch = d->coverage_mask_pitch > 0 ? d->coverage_mask_pitch : d->width;
    for (int32_t y = 0; y < d->height; ++y) {
        const uint8_t *mask = d->coverage_mask + (size_t)y * (size_t)pitch;
        uint8_t *o = out + (size_t)y * (size_t)d->width * 4u;
        for (int32_t x = 0; x < d->width; ++x) {
            uint8_t *alpha = &o[(size_t)x * 4u + 3];
            if (mask[x] == 0)
                *alpha = 0;
            else if (mask[x] != 255)
                *alpha = (uint8_t)(((unsigned)*alpha * mask[x] + 127u) / 255u);
        }
    }
}

// Brings a slot up to date with a frame, recording the upload on the command buffer.
static int upload_pixel_slot(SDL_GPUCommandBuffer *cmd, KelvoPixelSlot *slot, const KelvoPixelLayerDesc *d)
{
    // Raw content goes into a plain format so that sampling returns the stored values. Anything
    // else goes into an sRGB format, which the GPU decodes to linear light on sampling;
    // pixel_layer_draw picks the shader's transfer mode from the same format.
    int raw = d->raw || d->color_encoding == 1;
    SDL_GPUTextureFormat format =
        raw ? SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM : SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM_SRGB;
    uint64_t bytes = (uint64_t)d->width * (uint64_t)d->height * 4u;
    // Transfer sizes are 32-bit. A frame of 32768 by 32768 needs exactly 0x100000000 bytes and is
    // refused, where the cast below would have turned it into 0.
    if (bytes >= 0x100000000ull) return 0;
    if (!slot_has_texture(slot, d, format, (uint32_t)bytes)) return 0;
    // The content itself is not compared: the caller has to raise the generation when it changes
    // pixels in the same memory, or the palette, pitch or format. A frame with a mask is uploaded
    // every time, and so is the first one after it, because the mask is worked into the alpha the
    // slot holds. A freshly made slot has null pixels and falls through to the upload.
    if (slot->pixels && d->generation == slot->generation && d->pixels == slot->pixels && (d->raw != 0) == slot->raw &&
        (d->color_key_enabled != 0) == slot->color_key_enabled && d->color_key == slot->color_key &&
        !d->coverage_mask && !slot->coverage_mask)
        return 1;

    SDL_GPUDevice *device = g_kelvo.render.device;
    // An earlier frame's copy may still be reading this buffer on the GPU. Cycling gives new
    // storage in that case instead of overwriting it, and the old contents are lost, so the frame
    // is written whole.
    uint8_t *mapped = (uint8_t *)SDL_MapGPUTransferBuffer(device, slot->transfer, true);
    if (!mapped) {
        KelvoRender_Error("SDL_MapGPUTransferBuffer failed for pixel frame: %s", KelvoRender_SdlError());
        return 0;
    }
    if (!fill_pixels(d, mapped)) {
        SDL_UnmapGPUTransferBuffer(device, slot->transfer);
        KelvoRender_Error("Unsupported or invalid Kelvo pixel frame format");
        return 0;
    }
    // Comes after fill_pixels because it scales the alpha written there. A pixel cleared by the
    // colour key stays at 0 whatever the mask says.
    if (d->coverage_mask) apply_coverage(d, mapped);
    SDL_UnmapGPUTransferBuffer(device, slot->transfer);
    // A copy pass cannot be opened inside a render pass, so the callers upload before they begin
    // drawing.
    SDL_GPUCopyPass *copy = SDL_BeginGPUCopyPass(cmd);
    if (!copy) {
        KelvoRender_Error("SDL_BeginGPUCopyPass failed for pixel frame: %s", KelvoRender_SdlError());
        return 0;
    }
    SDL_GPUTextureTransferInfo from = {};
    from.transfer_buffer = slot->transfer;
    from.pixels_per_row = (Uint32)d->width;
    from.rows_per_layer = (Uint32)d->height;
    SDL_GPUTextureRegion to = {};
    to.texture = slot->texture;
    to.w = (Uint32)d->width;
    to.h = (Uint32)d->height;
    to.d = 1;
    // Cycling is allowed here because the upload replaces the whole texture: nothing of the former
    // frame has to survive, and draws still in flight keep the old storage.
    SDL_UploadToGPUTexture(copy, &from, &to, true);
    SDL_EndGPUCopyPass(copy);
    // Remembered only after the copy is recorded. The early returns above leave the former values,
    // so a later call with this frame tries the upload again.
    slot->generation = d->generation;
    slot->pixels = d->pixels;
    slot->raw = d->raw != 0;
    slot->color_key_enabled = d->color_key_enabled != 0;
    slot->color_key = d->color_key;
    slot->coverage_mask = d->coverage_mask;
    return 1;
}

// ---- Drawing one layer ----------------------------------------------------------------------

struct LayerDraw {
    SDL_GPUTexture *texture;
    SDL_GPUSampler *sampler;
    // Target pixels. It sets the viewport and is not cut to the target, so it may reach outside.
    KelvoRect destination;
    const KelvoRect *clip;  // null for none
    int32_t blend_mode;
    // Uses the codes of PresentUniforms.transfer.
    float transfer;
    int filter_flag;
    const float *tint;    // null for none
    const float *params;  // null for none
};

// What one pass draws into. The present fills it from the swap chain or a render target, the
// composition from its own target, and the drawing code below does not need to know which.
struct DrawTarget {
    SDL_GPURenderPass *pass;
    SDL_GPUCommandBuffer *command_buffer;
    // Has to be the format of the pass's colour target, because the pipelines are chosen and
    // created by it.
    SDL_GPUTextureFormat format;
    int32_t width, height;
    // Content scale and SDR gamma for HDR output. Without HDR they are 1 and 0, which change
    // nothing.
    float scale, gamma;
};

// Cuts `a` to its overlap with `b`: {0, 0, 100, 100} with {80, 10, 50, 20} becomes {80, 10, 20,
// 20}. Rectangles that only touch give 0, and then `a` keeps its former value. The edges are added
// in 64 bits, so a far-off rectangle does not overflow.
static int intersect(KelvoRect *a, const KelvoRect *b)
{
    int64_t x0 = a->x > b->x ? a->x : b->x, y0 = a->y > b->y ? a->y : b->y;
    int64_t x1 = (int64_t)a->x + a->w < (int64_t)b->x + b->w ? (int64_t)a->x + a->w : (int64_t)b->x + b->w;
    int64_t y1 = (int64_t)a->y + a->h < (int64_t)b->y + b->h ? (int64_t)a->y + a->h : (int64_t)b->y + b->h;
    if (x1 <= x0 || y1 <= y0) return 0;
    *a = {(int32_t)x0, (int32_t)y0, (int32_t)(x1 - x0), (int32_t)(y1 - y0)};
    return 1;
}

// Adds a rectangle to a list of at most `capacity`; a full list grows the one rectangle whose
// bounds grow least by taking it in.
static void add_rect(KelvoRect *list, int32_t *count, int32_t capacity, const KelvoRect *r)
{
    if (*count < capacity) {
        list[(*count)++] = *r;
        return;
    }
    int32_t best = 0;
    int64_t best_growth = INT64_MAX;
    KelvoRect best_union = {};
    for (int32_t i = 0; i < *count; ++i) {
        const KelvoRect &d = list[i];
        const int32_t x0 = d.x < r->x ? d.x : r->x, y0 = d.y < r->y ? d.y : r->y;
        const int32_t x1 = d.x + d.w > r->x + r->w ? d.x + d.w : r->x + r->w;
        const int32_t y1 = d.y + d.h > r->y + r->h ? d.y + d.h : r->y + r->h;
        // Growth is the area the union adds. For a list holding {0, 0, 10, 10} and {30, 0, 10,
        // 10}, a new {20, 0, 5, 10} would add 150 to the first and 100 to the second, so the
        // second becomes {20, 0, 20, 10}. The merged list covers at least what was put in,
        // possibly more, and equal growth goes to the earlier entry.
        const int64_t growth = (int64_t)(x1 - x0) * (y1 - y0) - (int64_t)d.w * d.h;
        if (growth < best_growth) best_growth = growth, best = i, best_union = {x0, y0, x1 - x0, y1 - y0};
    }
    list[best] = best_union;
}

void KelvoRender_MarkWritten(KelvoTexture *texture, const KelvoRect *rect)
{
    // Done before any early return: the counter and the link to another texture must be right even
    // when damage is not being tracked. still_held and layer_as_drawn tell by the counter whether
    // a texture is still what they remember.
    if (texture) texture->writes++, texture->same_as = nullptr;
    // With damage_known at 0 the whole texture already counts as changed, and a rectangle could
    // add nothing. note_drawn turns tracking on once a picture shows the texture.
    if (!texture || !texture->damage_known) return;
    KelvoRect r = rect ? *rect : KelvoRect{0, 0, texture->width, texture->height};
    const KelvoRect bounds = {0, 0, texture->width, texture->height};
    if (!intersect(&r, &bounds)) return;
    // A rectangle inside one already listed adds nothing. Repeated writes to the same place
    // therefore do not fill the list and force merging.
    for (int32_t i = 0; i < texture->damage_count; ++i) {
        const KelvoRect &d = texture->damage[i];
        if (d.x <= r.x && d.y <= r.y && d.x + d.w >= r.x + r.w && d.y + d.h >= r.y + r.h) return;
    }
    // A write that may be anywhere ends the tracking instead of listing the full size; plan_redraw
    // then asks for a whole picture.
    if (!rect) {
        texture->damage_known = 0;
        texture->damage_count = 0;
        return;
    }
    add_rect(texture->damage, &texture->damage_count, KELVO_TEXTURE_DAMAGE_RECTS, &r);
}

// The form fixed to the layer's filter when the output decodes no SDR content (the shader's only
// other branch) and the form is there; else the unfixed shader.
static SDL_GPUGraphicsPipeline *layer_pipeline(const DrawTarget *t, const LayerDraw *l)
{
    KelvoRenderBackendState *r = &g_kelvo.render;
    // A linear texture (transfer 1) is not decoded even when the output has an SDR gamma, so it
    // can still use a fixed form.
    const int sharp = l->filter_flag ? 1 : 0, decodes = t->gamma > 0.0f && l->transfer != 1.0f;
    KelvoFullscreenForm *form = &r->fullscreen_fixed[sharp];
    if (!r->fullscreen_unfixed_only && !decodes && form->fragment) {
        SDL_GPUGraphicsPipeline *fixed =
            cached_pipeline(form->pipelines, &form->pipeline_count, form->fragment, t->format, l->blend_mode);
        // When the fixed pipeline cannot be created, the draw goes on with the general shader
        // instead of failing.
        if (fixed) return fixed;
    }
    return Kelvo_PipelineForTarget(t->format, l->blend_mode);
}

static int draw_layer(const DrawTarget *t, const LayerDraw *l)
{
    SDL_GPUGraphicsPipeline *pipeline = layer_pipeline(t, l);
    // Something missing is a failure and returns 0. A layer that merely has no visible pixels
    // returns 1 below, since one failed layer makes the present give up the whole frame.
    if (!t->command_buffer || !l->texture || !l->sampler || !pipeline) return 0;
    // A destination that maps to nothing (a tiny layer on a small window) draws nothing.
    if (l->destination.w <= 0 || l->destination.h <= 0) return 1;
    PresentUniforms u = {};
    u.transfer = l->transfer;
    u.filter_flag = l->filter_flag ? 1.0f : 0.0f;
    u.output_scale = t->scale > 0.0f ? t->scale : 1.0f;
    u.sdr_gamma = t->gamma > 0.0f ? t->gamma : 0.0f;
    for (int i = 0; i < 4; ++i) u.tint[i] = l->tint ? l->tint[i] : 1.0f;
    for (int i = 0; i < 3; ++i) u.params[i] = l->params ? l->params[i] : 0.0f;

    // The viewport keeps the full destination and only the scissor is cut. Shrinking the viewport
    // to the clip would squeeze the whole picture into the clip instead of showing a part of it.
    KelvoRect scissor = l->destination;
    if (l->clip && !intersect(&scissor, l->clip)) return 1;
    // Keeps the scissor inside the target even when the destination starts at a negative position
    // or reaches past the edge.
    KelvoRect bounds = {0, 0, t->width, t->height};
    if (t->width > 0 && t->height > 0 && !intersect(&scissor, &bounds)) return 1;

    // Every draw sets its pipeline, bindings, viewport and scissor anew and so does not depend on
    // what the layer before it, perhaps a direct one with its own state, left in the pass.
    SDL_BindGPUGraphicsPipeline(t->pass, pipeline);
    SDL_GPUTextureSamplerBinding binding = {l->texture, l->sampler};
    SDL_BindGPUFragmentSamplers(t->pass, 0, &binding, 1);
    SDL_PushGPUFragmentUniformData(t->command_buffer, 0, &u, sizeof u);
    KelvoRender_CountUniformPush(sizeof u);
    SDL_GPUViewport viewport = {
        (float)l->destination.x, (float)l->destination.y, (float)l->destination.w, (float)l->destination.h, 0.0f, 1.0f};
    SDL_SetGPUViewport(t->pass, &viewport);
    SDL_Rect sdl_scissor = {scissor.x, scissor.y, scissor.w, scissor.h};
    SDL_SetGPUScissor(t->pass, &sdl_scissor);
    // A single triangle, large enough to cover the viewport, takes the place of a quad; its
    // corners come from the vertex index.
    SDL_DrawGPUPrimitives(t->pass, 3, 1, 0, 0);
    return 1;
}

static LayerDraw pixel_layer_draw(const KelvoPixelSlot *slot, const KelvoPixelLayerDesc *d, KelvoRect destination,
                                  const KelvoRect *clip)
{
    const KelvoRenderBackendState *r = &g_kelvo.render;
    LayerDraw l = {};
    l.texture = slot->texture;
    // Filter 1 samples the nearest texel, 0 and 2 sample linearly, and 2 also sets the shader's
    // filter flag below.
    l.sampler = d->filter == 1 ? r->nearest_sampler : r->linear_sampler;
    l.destination = destination;
    l.clip = clip;
    l.blend_mode = d->blend_mode;
    // `raw` wins over the declared encoding, as it does in upload_pixel_slot. The result 1 ends as
    // transfer 0: the shader takes the values as they are.
    int32_t encoding = d->raw ? 1 : d->color_encoding;
    int srgb = slot->texture_format == (uint32_t)SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM_SRGB ||
               slot->texture_format == (uint32_t)SDL_GPU_TEXTUREFORMAT_B8G8R8A8_UNORM_SRGB;
    l.transfer = encoding == 0 ? (srgb ? 2.0f : 1.0f) : encoding == 2 ? 2.0f : 0.0f;
    l.filter_flag = d->filter == 2;
    l.tint = d->tint_enabled ? d->tint : nullptr;
    return l;
}

// ---- Present --------------------------------------------------------------------------------

static KelvoRect map_rect(const KelvoRect *r, const KelvoRect *p)
{
    // Scales from logical to target pixels inside the presentation rectangle. With a logical size
    // of 640x360 and `p` = {0, 60, 1280, 720}, the rectangle {10, 20, 100, 50} becomes {20, 100,
    // 200, 100}. Divisions cut toward zero, so a 1-pixel width at half scale becomes 0 and the
    // layer draws nothing. Without a logical size the rectangle is used unscaled.
    int64_t w = g_kelvo.logical_width, h = g_kelvo.logical_height;
    if (w <= 0 || h <= 0) return *r;
    return {(int32_t)(p->x + (int64_t)r->x * p->w / w), (int32_t)(p->y + (int64_t)r->y * p->h / h),
            (int32_t)((int64_t)r->w * p->w / w), (int32_t)((int64_t)r->h * p->h / h)};
}

// Runs a direct swap-chain layer inside the presentation pass; 0 when it reported a failure.
static int run_direct_layer(const DrawTarget *t, const KelvoSwapchainLayerDesc *d)
{
    // The callback gets a command buffer, pass and image that exist only on this stack for the
    // length of the call, so it must not keep pointers to them. The wrapper says that a render
    // pass is already active, because the callback draws inside the presentation's own pass.
    KelvoCommandBuffer wrapper = {};
    wrapper.command_buffer = t->command_buffer;
    wrapper.render_pass_active = 1;
    KelvoRenderPass pass = {};
    pass.command_buffer = t->command_buffer;
    pass.pass = t->pass;
    // Ties the pass to the wrapper, whose failure flag is read after the callback.
    pass.owner = &wrapper;
    pass.output_rgb_scale = t->scale;
    // Describes size and format only; its GPU texture is null, so the callback cannot sample or
    // copy from the image.
    KelvoTexture image = {};
    image.width = t->width;
    image.height = t->height;
    image.mip_count = 1;
    image.format = Kelvo_SwapchainFormat();
    image.usage = KELVO_TEXTURE_USAGE_COLOR_TARGET;
    // The layer before may have left a small viewport and scissor in the pass; the callback starts
    // with the whole target.
    SDL_GPUViewport viewport = {0.0f, 0.0f, (float)t->width, (float)t->height, 0.0f, 1.0f};
    SDL_SetGPUViewport(t->pass, &viewport);
    SDL_Rect scissor = {0, 0, t->width, t->height};
    SDL_SetGPUScissor(t->pass, &scissor);
    d->render(&wrapper, &pass, &image, t->width, t->height, d->user_data);
    if (!wrapper.failed) return 1;
    if (wrapper.failure[0]) KelvoRender_Error("%s", wrapper.failure);
    return 0;
}

// The target pixels a pixel or texture layer can write (its mapped destination cut by its clip
// and the target); 0 when it writes none or is of another kind.
static int layer_extent(const DrawTarget *t, const KelvoRect *p, const KelvoLayerRecord *layer, KelvoRect *out)
{
    const KelvoRect *destination, *clip;
    if (layer->kind == KELVO_LAYER_PIXEL)
        destination = &layer->desc.pixel.destination, clip = &layer->desc.pixel.clip;
    else if (layer->kind == KELVO_LAYER_TEXTURE)
        destination = &layer->desc.texture.destination, clip = &layer->desc.texture.clip;
    else
        return 0;
    *out = map_rect(destination, p);
    if (out->w <= 0 || out->h <= 0) return 0;
    // A clip with no width or height means no clip, not an empty one. region_clip follows the same
    // rule, and the two must agree, or a layer could be judged hidden by pixels that are not
    // drawn.
    if (clip->w > 0 && clip->h > 0) {
        KelvoRect c = map_rect(clip, p);
        if (!intersect(out, &c)) return 0;
    }
    KelvoRect bounds = {0, 0, t->width, t->height};
    return t->width <= 0 || t->height <= 0 || intersect(out, &bounds);
}

// A pixel or texture layer's blend; the others count as blending.
static int32_t layer_blend(const KelvoLayerRecord *layer)
{
    const int32_t blend = layer->kind == KELVO_LAYER_PIXEL     ? layer->desc.pixel.blend_mode
                          : layer->kind == KELVO_LAYER_TEXTURE ? layer->desc.texture.blend_mode
                                                               : KELVO_BLEND_ALPHA;
    // Cancelled and swap-chain layers count as blending and so are never taken as a cover.
    // Premultiplied and straight alpha come out the same, as callers only ask whether a layer
    // replaces what lies under it.
    return blend == KELVO_BLEND_ALPHA || blend == KELVO_BLEND_PREMULTIPLIED ? KELVO_BLEND_ALPHA : KELVO_BLEND_OPAQUE;
}

static int covers(const KelvoRect *cover, const KelvoRect *own)
{
    // Shared edges count as covered, so a rectangle covers itself. The far edges are added in 64
    // bits.
    return cover->x <= own->x && cover->y <= own->y && (int64_t)cover->x + cover->w >= (int64_t)own->x + own->w &&
           (int64_t)cover->y + cover->h >= (int64_t)own->y + own->h;
}

// A layer wholly under a later opaque one would have every pixel it writes replaced (the opaque
// pipeline writes without blending): drawing it is wasted work, the picture the same without it.
static int hidden_by_later_opaque(const DrawTarget *t, const KelvoRect *p, int32_t index)
{
    const KelvoRenderBackendState *r = &g_kelvo.render;
    KelvoRect own;
    // Swap-chain layers report no extent and are therefore not dropped here, whatever lies over
    // them.
    if (!layer_extent(t, p, &r->layers[index], &own)) return 0;
    for (int32_t j = index + 1; j < r->layer_count; ++j) {
        const KelvoLayerRecord *later = &r->layers[j];
        KelvoRect cover;
        if (layer_blend(later) == KELVO_BLEND_OPAQUE && layer_extent(t, p, later, &cover) && covers(&cover, &own))
            return 1;
    }
    return 0;
}

// ---- Drawing only what changed --------------------------------------------------------------

// Up to this many target rectangles are redrawn; more are merged.
#define KELVO_REDRAW_RECTS 64

// The layer is the one last drawn in its place, or the same but for a texture whose pixels are
// known against the texture drawn there (itself unchanged since).
static int layer_as_drawn(int32_t i)
{
    const KelvoRenderBackendState *r = &g_kelvo.render;
    const KelvoLayerRecord *now = &r->layers[i], *was = &r->drawn_layers[i];
    // An equal record says that the same texture is shown in the same way, not that its pixels are
    // unchanged; plan_redraw asks the texture's damage for that. For a pixel layer the record
    // includes the generation.
    if (!memcmp(now, was, sizeof *now)) return 1;
    if (now->kind != KELVO_LAYER_TEXTURE || was->kind != KELVO_LAYER_TEXTURE) return 0;
    const KelvoTexture *shown = was->desc.texture.texture, *texture = now->desc.texture.texture;
    // The new texture's difference list holds only against the shown texture at one exact write
    // count. The shown texture must also have no damage since the last present, or the picture on
    // the target would not match what the list was made against.
    if (texture->same_as != shown || texture->same_as_writes != shown->writes || !shown->damage_known ||
        shown->damage_count != 0)
        return 0;
    // Puts the shown texture into a copy of the new record, so that the comparison tests all the
    // rest: place, clip, blend, tint and encoding.
    KelvoLayerRecord as_shown = *now;
    as_shown.desc.texture.texture = was->desc.texture.texture;
    return !memcmp(&as_shown, was, sizeof *now);
}

// The layers, what the present draws besides them and the target it draws into are those of the
// last present, and nothing else wrote into the target since.
static int same_as_drawn(const DrawTarget *t, const KelvoTexture *target)
{
    const KelvoRenderBackendState *r = &g_kelvo.render;
    const float clear[4] = {g_kelvo.clear_color[0], g_kelvo.clear_color[1], g_kelvo.clear_color[2],
                            g_kelvo.clear_color[3]};
    // A non-empty damage list on the target means that something other than the present wrote
    // there. Testing the layer count first also keeps layer_as_drawn within the records that were
    // kept.
    if (r->drawn_target != target || !target->damage_known || target->damage_count != 0 ||
        r->drawn_layer_count != r->layer_count)
        return 0;
    for (int32_t i = 0; i < r->layer_count; ++i)
        if (!layer_as_drawn(i)) return 0;
    return r->drawn_logical_width == g_kelvo.logical_width && r->drawn_logical_height == g_kelvo.logical_height &&
           memcmp(r->drawn_clear, clear, sizeof clear) == 0 && r->drawn_scale == t->scale && r->drawn_gamma == t->gamma;
}

// The target rectangles to redraw when the layers are those last drawn into the same, untouched
// target and their textures say where they changed: each changed texture rectangle mapped onto its
// layer's place, two texels wider on every side for the filter's reach. 0 when the whole picture
// must be drawn: something else changed, a texture does not know where, or a rectangle is not
// wholly under an opaque layer (whose pixels replace whatever was there).
static int plan_redraw(const DrawTarget *t, const KelvoTexture *target, KelvoRect *out, int32_t *count)
{
    const KelvoRenderBackendState *r = &g_kelvo.render;
    *count = 0;
    if (!same_as_drawn(t, target)) return 0;
    KelvoRect p;
    Kelvo_ComputePresentationRect(t->width, t->height, &p);
    for (int32_t i = 0; i < r->layer_count; ++i) {
        const KelvoLayerRecord *layer = &r->layers[i];
        // The callback can draw anything anywhere, and nothing tells what it changed.
        if (layer->kind == KELVO_LAYER_SWAPCHAIN) return 0;
        // Pixel layers add no rectangle: same_as_drawn has already found their records equal,
        // generation included. Changes under a later opaque layer cannot be seen and are left out
        // too.
        if (layer->kind != KELVO_LAYER_TEXTURE || hidden_by_later_opaque(t, &p, i)) continue;
        const KelvoTexture *texture = layer->desc.texture.texture;
        // In the place of the one drawn there, its difference from that one; else its own changes.
        const int swapped = texture != r->drawn_layers[i].desc.texture.texture;
        if (!swapped && !texture->damage_known) return 0;
        const int32_t changes = swapped ? texture->same_as_count : texture->damage_count;
        const KelvoRect *changed = swapped ? texture->same_as_damage : texture->damage;
        KelvoRect extent;
        if (!layer_extent(t, &p, layer, &extent)) continue;
        const KelvoRect at = map_rect(&layer->desc.texture.destination, &p);
        const int64_t tw = texture->width, th = texture->height;
        // The size is the divisor below.
        if (tw <= 0 || th <= 0) return 0;
        for (int32_t k = 0; k < changes; ++k) {
            const KelvoRect &d = changed[k];
            // For a texture 100 wide shown 200 wide at x = 0, a change at 10 with width 5 covers
            // target pixels 20 to 30. Two texels more on each side give 16 and 34, and the extra
            // pixels for the cut divisions give 15 and 36.
            const int64_t x0 = at.x + ((int64_t)d.x - 2) * at.w / tw - 1,
                          y0 = at.y + ((int64_t)d.y - 2) * at.h / th - 1;
            const int64_t x1 = at.x + ((int64_t)d.x + d.w + 2) * at.w / tw + 2,
                          y1 = at.y + ((int64_t)d.y + d.h + 2) * at.h / th + 2;
            KelvoRect redraw = {(int32_t)x0, (int32_t)y0, (int32_t)(x1 - x0), (int32_t)(y1 - y0)};
            // The widened rectangle can reach past the layer, so it is cut to what the layer
            // writes.
            if (intersect(&redraw, &extent)) add_rect(out, count, KELVO_REDRAW_RECTS, &redraw);
        }
    }
    // The partial pass loads the old picture and does not clear. Without an opaque layer
    // underneath, blended layers would be added on top of their own earlier result. The same rule
    // lets rectangles overlap: the shared part is simply built again from the opaque layer up.
    for (int32_t k = 0; k < *count; ++k) {
        int covered = 0;
        for (int32_t i = 0; i < r->layer_count && !covered; ++i) {
            KelvoRect extent;
            covered = layer_blend(&r->layers[i]) == KELVO_BLEND_OPAQUE && layer_extent(t, &p, &r->layers[i], &extent) &&
                      covers(&extent, &out[k]);
        }
        if (!covered) return 0;
    }
    // Success with a count of 0 is a result of its own: the target already shows this picture, and
    // the present skips the render pass.
    return 1;
}

// What the present drew, kept for the next one; the textures' changes are now shown.
static void note_drawn(const DrawTarget *t, KelvoTexture *target)
{
    // Runs only after the command buffer was submitted, so that the record describes a picture the
    // target really received.
    KelvoRenderBackendState *r = &g_kelvo.render;
    r->drawn_target = target;
    r->drawn_layer_count = r->layer_count;
    memcpy(r->drawn_layers, r->layers, sizeof r->layers[0] * (size_t)r->layer_count);
    r->drawn_logical_width = g_kelvo.logical_width;
    r->drawn_logical_height = g_kelvo.logical_height;
    for (int i = 0; i < 4; ++i) r->drawn_clear[i] = g_kelvo.clear_color[i];
    r->drawn_scale = t->scale;
    r->drawn_gamma = t->gamma;
    // From here on MarkWritten lists foreign writes into the target, and an empty list means that
    // the picture is still the one drawn.
    target->damage_known = 1;
    target->damage_count = 0;
    for (int32_t i = 0; i < r->layer_count; ++i)
        if (r->layers[i].kind == KELVO_LAYER_TEXTURE) {
            // Texture damage is counted from this one picture. That is why a present into a
            // different target cannot use it and draws whole, which same_as_drawn decides by
            // comparing the target.
            r->layers[i].desc.texture.texture->damage_known = 1;
            r->layers[i].desc.texture.texture->damage_count = 0;
        }
}

void KelvoRender_ForgetDrawn(void)
{
    KelvoRenderBackendState *r = &g_kelvo.render;
    // A null target matches none, as plan_redraw is only called with a real one, so the next
    // present draws every layer.
    r->drawn_target = nullptr;
    r->drawn_layer_count = 0;
}

// The swap chain's picture is drawn into a texture of its size and format that stays, then copied
// to the acquired image; null (draw straight into the image) when there is none to be had.
static KelvoTexture *kept_frame_for(int32_t w, int32_t h)
{
    KelvoRenderBackendState *r = &g_kelvo.render;
    const KelvoTextureFormat format = Kelvo_SwapchainFormat();
    if (r->kept_frame && r->kept_frame->width == w && r->kept_frame->height == h && r->kept_frame->format == format)
        return r->kept_frame;
    if (r->kept_frame) {
        // Has to come before the texture is destroyed, since drawn_target would otherwise point to
        // a record that is gone.
        if (r->drawn_target == r->kept_frame) KelvoRender_ForgetDrawn();
        Kelvo_DestroyRenderTarget(r->kept_frame);
        r->kept_frame = nullptr;
    }
    // The kept frame is later copied to the image texel for texel, which needs the same format on
    // both sides. When the backend's format does not lead back to the swap chain's own, no kept
    // frame is made.
    if (!format || KelvoRender_SdlTextureFormat(format) != (SDL_GPUTextureFormat)r->swapchain_format) return nullptr;
    KelvoRenderTargetDesc desc = {w, h, format, 1, 0, "kelvo.kept_frame"};
    r->kept_frame = Kelvo_CreateRenderTarget(&desc);
    // Null after a failed creation is not an error for the caller: the present then draws straight
    // into the image, and the next one tries again.
    return r->kept_frame;
}

void KelvoRender_ReleaseKeptFrame(void)
{
    KelvoRenderBackendState *r = &g_kelvo.render;
    KelvoRender_ForgetDrawn();
    Kelvo_DestroyRenderTarget(r->kept_frame);
    r->kept_frame = nullptr;
}

// The layer's clip (target pixels) cut to `region` when one is given; 0 when nothing is left.
static int region_clip(const KelvoRect *layer_clip, const KelvoRect *p, const KelvoRect *region, KelvoRect *out,
                       const KelvoRect **use)
{
    const int has_clip = layer_clip->w > 0 && layer_clip->h > 0;
    *use = nullptr;
    // `use` points to the caller's `out`, so that rectangle has to live as long as the draw that
    // uses it. A null `use` means that neither a clip nor a region limits the layer.
    if (has_clip) *out = map_rect(layer_clip, p), *use = out;
    if (!region) return 1;
    if (!has_clip) *out = *region, *use = out;
    return intersect(out, region);
}

// The layers in order, or with `region` only what they draw inside it, from the last opaque layer
// that covers it (what lies under that one is replaced).
static int draw_layers(const DrawTarget *t, const KelvoRect *region)
{
    const KelvoRenderBackendState *r = &g_kelvo.render;
    KelvoRect p;
    Kelvo_ComputePresentationRect(t->width, t->height, &p);
    int32_t from = 0;
    // Runs to the end without stopping at the first match: the last opaque layer that covers the
    // region wins. Without a region the loop does not run and drawing starts at layer 0.
    for (int32_t i = 0; region && i < r->layer_count; ++i) {
        const KelvoLayerRecord *layer = &r->layers[i];
        KelvoRect extent;
        if (layer_blend(layer) == KELVO_BLEND_OPAQUE && layer_extent(t, &p, layer, &extent) && covers(&extent, region))
            from = i;
    }
    for (int32_t i = from; i < r->layer_count; ++i) {
        const KelvoLayerRecord *layer = &r->layers[i];
        if (hidden_by_later_opaque(t, &p, i)) continue;
        if (layer->kind == KELVO_LAYER_PIXEL) {
            const KelvoPixelLayerDesc *d = &layer->desc.pixel;
            KelvoRect clip;
            const KelvoRect *use;
            if (!region_clip(&d->clip, &p, region, &clip, &use)) continue;
            // Reads the slot that the present filled before the pass began. Only the clip is
            // narrowed to the region; the destination stays whole, so a partial redraw samples the
            // same texels as a full one.
            LayerDraw l = pixel_layer_draw(&r->pixel_slots[layer->pixel_slot], d, map_rect(&d->destination, &p), use);
            if (!draw_layer(t, &l)) {
                KelvoRender_Error("Failed to record pixel layer %d for presentation", i);
                return 0;
            }
        } else if (layer->kind == KELVO_LAYER_TEXTURE) {
            const KelvoTextureLayerDesc *d = &layer->desc.texture;
            KelvoRect clip;
            const KelvoRect *use;
            if (!region_clip(&d->clip, &p, region, &clip, &use)) continue;
            LayerDraw l = {};
            l.texture = d->texture->texture;
            l.sampler = r->linear_sampler;
            l.destination = map_rect(&d->destination, &p);
            l.clip = use;
            l.blend_mode = d->blend_mode;
            // Encoding 0 follows the texture's format: sRGB formats give 2, others are taken as
            // linear and give 1. Encoding 2 forces 2, and the rest pass raw values.
            l.transfer = d->color_encoding == 0   ? (KelvoRender_IsSrgbFormat(d->texture->format) ? 2.0f : 1.0f)
                         : d->color_encoding == 2 ? 2.0f
                                                  : 0.0f;
            l.filter_flag = 1;
            l.tint = d->tint_enabled ? d->tint : nullptr;
            l.params = d->tint_enabled ? d->shader_params : nullptr;
            if (!draw_layer(t, &l)) {
                KelvoRender_Error("Failed to record texture layer %d for presentation", i);
                return 0;
            }
        } else if (layer->kind == KELVO_LAYER_SWAPCHAIN) {
            const KelvoSwapchainLayerDesc *d = &layer->desc.swapchain;
            // A direct layer is neither scaled nor moved, so it runs only when the picture fills
            // the target and both sizes are equal. Otherwise it is skipped with a warning and the
            // present goes on: the window may have changed size since the layer was submitted.
            if (p.x == 0 && p.y == 0 && p.w == t->width && p.h == t->height && d->required_width == t->width &&
                d->required_height == t->height) {
                if (!run_direct_layer(t, d)) return 0;
            } else {
                Kelvo_LogWarn("kelvo", "skipping direct swapchain layer: required %dx%d, acquired %ux%u",
                              d->required_width, d->required_height, (unsigned)t->width, (unsigned)t->height);
            }
        }
    }
    return 1;
}

int KelvoRender_PresentInto(KelvoTexture *offscreen)
{
    KelvoRenderBackendState *r = &g_kelvo.render;
    if (!g_kelvo.initialised || !r->device) {
        KelvoRender_Error("Kelvo_Present called without an initialized GPU device");
        return 0;
    }
    // Without layers nothing is acquired or shown, and that counts as success. Cancelled layers
    // still count, so a frame with nothing else is presented as the clear colour.
    if (r->layer_count == 0) return 1;
    SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(r->device);
    if (!cmd) {
        KelvoRender_Error("SDL_AcquireGPUCommandBuffer failed for presentation: %s", KelvoRender_SdlError());
        return 0;
    }
    // Uploads need copy passes, which cannot be opened once the render pass has begun, so all
    // pixel layers go first.
    for (int32_t i = 0; i < r->layer_count; ++i) {
        const KelvoLayerRecord *layer = &r->layers[i];
        if (layer->kind != KELVO_LAYER_PIXEL) continue;
        if (layer->pixel_slot < 0 || layer->pixel_slot >= KELVO_MAX_PIXEL_LAYERS ||
            !upload_pixel_slot(cmd, &r->pixel_slots[layer->pixel_slot], &layer->desc.pixel)) {
            KelvoRender_Error("Failed to upload pixel layer %d for presentation", i);
            SDL_CancelGPUCommandBuffer(cmd);
            return 0;
        }
    }
    DrawTarget t = {};
    t.command_buffer = cmd;
    SDL_GPUTexture *image = nullptr;
    KelvoTexture *draw_into = offscreen;  // null: straight into the swap chain's image
    if (offscreen) {
        image = offscreen->texture;
        t.width = offscreen->width;
        t.height = offscreen->height;
    } else {
        Uint32 w = 0, h = 0;
        if (!SDL_WaitAndAcquireGPUSwapchainTexture(cmd, g_kelvo.window, &image, &w, &h)) {
            KelvoRender_Error("SDL_WaitAndAcquireGPUSwapchainTexture failed: %s", KelvoRender_SdlError());
            SDL_CancelGPUCommandBuffer(cmd);
            return 0;
        }
        t.width = (int32_t)w;
        t.height = (int32_t)h;
        if (image) draw_into = kept_frame_for(t.width, t.height);
    }
    // The pipelines must match the texture actually drawn into: the offscreen target, the kept
    // frame or the image itself.
    t.format = draw_into ? KelvoRender_SdlTextureFormat(draw_into->format) : (SDL_GPUTextureFormat)r->swapchain_format;
    if (image) {  // none while the window is minimised or hidden; the uploads still go
        int hdr = r->swapchain_composition == (int32_t)SDL_GPU_SWAPCHAINCOMPOSITION_HDR_EXTENDED_LINEAR;
        // In HDR, SDR content is brought to the display's SDR white level. Other outputs keep the
        // values, with scale 1 and no gamma.
        t.scale = hdr ? Kelvo_OutputSdrWhiteLevel() : 1.0f;
        t.gamma = hdr ? r->sdr_content_gamma : 0.0f;
        KelvoRect redraw[KELVO_REDRAW_RECTS];
        int32_t redraw_count = 0;
        const int in_part = draw_into && plan_redraw(&t, draw_into, redraw, &redraw_count);
        // With nothing to redraw there is no render pass, but the copy below still runs, since the
        // newly acquired image does not hold the last picture.
        if (!in_part || redraw_count > 0) {
            SDL_GPUColorTargetInfo color = {};
            color.texture = draw_into ? draw_into->texture : image;
            // A partial redraw has to keep everything outside its rectangles. A whole one starts
            // from the clear colour, which also fills the borders around the presentation
            // rectangle.
            color.load_op = in_part ? SDL_GPU_LOADOP_LOAD : SDL_GPU_LOADOP_CLEAR;
            color.store_op = SDL_GPU_STOREOP_STORE;
            // The clear colour gets the same scale as the layers, so borders and content match in
            // brightness: 0.1 at scale 2 clears to 0.2. Alpha is not a brightness and stays.
            color.clear_color = {g_kelvo.clear_color[0] * t.scale, g_kelvo.clear_color[1] * t.scale,
                                 g_kelvo.clear_color[2] * t.scale, g_kelvo.clear_color[3]};
            t.pass = SDL_BeginGPURenderPass(cmd, &color, 1, nullptr);
            if (!t.pass) {
                KelvoRender_Error("SDL_BeginGPURenderPass failed for presentation: %s", KelvoRender_SdlError());
                SDL_CancelGPUCommandBuffer(cmd);
                return 0;
            }
            int ok = 1;
            for (int32_t k = 0; ok && k < (in_part ? redraw_count : 1); ++k) {
                ok = draw_layers(&t, in_part ? &redraw[k] : nullptr);
                // Counts the area asked for in each round, so overlapping rectangles count twice
                // and the layers drawn over each other count once.
                r->presented_pixels +=
                    in_part ? (uint64_t)redraw[k].w * (uint64_t)redraw[k].h : (uint64_t)t.width * (uint64_t)t.height;
            }
            // Ended on success and failure alike, because a command buffer cannot be finished
            // while a pass is open.
            SDL_EndGPURenderPass(t.pass);
            if (!ok) {
                SDL_CancelGPUCommandBuffer(cmd);
                KelvoRender_ForgetDrawn();
                return 0;
            }
        }
        // An offscreen present is already where it belongs. The kept frame is copied whole even
        // after a partial redraw, as the images of a swap chain take turns and each holds an older
        // picture.
        if (!offscreen && draw_into) {
            SDL_GPUCopyPass *copy = SDL_BeginGPUCopyPass(cmd);
            if (!copy) {
                KelvoRender_Error("SDL_BeginGPUCopyPass failed for presentation: %s", KelvoRender_SdlError());
                SDL_CancelGPUCommandBuffer(cmd);
                KelvoRender_ForgetDrawn();
                return 0;
            }
            SDL_GPUTextureLocation from = {draw_into->texture, 0, 0, 0, 0, 0};
            SDL_GPUTextureLocation to = {image, 0, 0, 0, 0, 0};
            SDL_CopyGPUTextureToTexture(copy, &from, &to, (Uint32)t.width, (Uint32)t.height, 1, false);
            SDL_EndGPUCopyPass(copy);
        }
    }
    if (!SDL_SubmitGPUCommandBuffer(cmd)) {
        KelvoRender_Error("SDL_SubmitGPUCommandBuffer failed for presentation: %s", KelvoRender_SdlError());
        // It is unknown whether the target received the picture, so the next present must not
        // build on it.
        KelvoRender_ForgetDrawn();
        return 0;
    }
    // Three cases: a picture in a lasting texture is remembered, one drawn straight into the image
    // is not, and without an image nothing was drawn and the older record still holds.
    if (image && draw_into)
        note_drawn(&t, draw_into);
    else if (image)
        KelvoRender_ForgetDrawn();
    return 1;
}

int Kelvo_Present(void) { return KelvoRender_PresentInto(nullptr); }

// The window's presentation rectangle in pixels; 0 when the window's size cannot be read.
static int window_presentation_rect(KelvoRect *out, int32_t *out_w, int32_t *out_h)
{
    int w = 0, h = 0;
    if (!g_kelvo.window || !SDL_GetWindowSizeInPixels(g_kelvo.window, &w, &h)) return 0;
    Kelvo_ComputePresentationRect(w, h, out);
    *out_w = w;
    *out_h = h;
    return 1;
}

int Kelvo_CanRenderDirectToSwapchain(int32_t width, int32_t height)
{
    const KelvoRenderBackendState *r = &g_kelvo.render;
    if (!r->device || !g_kelvo.window || width <= 0 || height <= 0) return 0;
    // Direct drawing is offered only for these swap-chain formats; any other answers 0, and the
    // caller has to take another way.
    switch ((SDL_GPUTextureFormat)r->swapchain_format) {
        case SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM:
        case SDL_GPU_TEXTUREFORMAT_R10G10B10A2_UNORM:
        case SDL_GPU_TEXTUREFORMAT_B8G8R8A8_UNORM:
        case SDL_GPU_TEXTUREFORMAT_R16G16B16A16_FLOAT:
        case SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM_SRGB:
        case SDL_GPU_TEXTUREFORMAT_B8G8R8A8_UNORM_SRGB:
            break;
        default:
            return 0;
    }
    KelvoRect p;
    int32_t w, h;
    if (!window_presentation_rect(&p, &w, &h)) return 0;
    // True only when the picture fills the window without borders and the asked size is the
    // window's in pixels: 1920x1080 passes in a window of that size, 1280x720 does not.
    // draw_layers tests again with the acquired size, which can differ by then.
    return p.x == 0 && p.y == 0 && p.w == w && p.h == h && width == w && height == h;
}

int Kelvo_GetContentPixelRect(KelvoRect *out)
{
    if (!out) return 0;
    *out = {0, 0, 0, 0};
    int32_t w, h;
    if (!window_presentation_rect(out, &w, &h)) return 0;
    // `out` was emptied first, so it reads as an empty rectangle when the window's size cannot be
    // read.
    return out->w > 0 && out->h > 0;
}

// ---- Composition into a render target -------------------------------------------------------

// A layer composed 1:1 and opaque, its raw values unaltered, onto a plain 8-bit RGBA target writes
// exactly its own texels: every pixel centre samples its texel's centre and nothing converts the
// value. Those bytes go straight into the target's rectangle, instead of being shaded pixel by
// pixel from a texture holding the same bytes.
static int writes_texels_as_they_stand(const KelvoTexture *target, const KelvoPixelLayerDesc *d)
{
    const KelvoRect &at = d->destination;
    // A copy, unlike a draw, is not cut at the target's edge, so the whole rectangle has to lie
    // inside: a frame 100 wide at x = 600 on a 640-wide target is left to the shader. Key, mask
    // and tint would change the bytes and rule the copy out as well.
    return target->format == KELVO_TEXTURE_FORMAT_RGBA8 && target->mip_count <= 1 && target->sample_count <= 1 &&
           d->blend_mode == KELVO_BLEND_OPAQUE && (d->raw || d->color_encoding == 1) && !d->color_key_enabled &&
           !d->coverage_mask && !d->tint_enabled && at.w == d->width && at.h == d->height && at.x >= 0 && at.y >= 0 &&
           (int64_t)at.x + at.w <= target->width && (int64_t)at.y + at.h <= target->height;
}

static void forget_upload(UploadedFrame *u)
{
    // Frees the owned copy. The zeroed entry then fails still_held on its null bytes and can be
    // forgotten again without effect.
    SDL_free(u->bytes);
    memset(u, 0, sizeof *u);
}

void KelvoRender_ForgetLastUpload(void)
{
    for (UploadedFrame &u : last_upload) forget_upload(&u);
}

// Cells of 32 pixels square; a row of cells that differ in runs, or as one rectangle when there
// are too many runs for the target's damage record.
static int32_t changed_rects(const uint8_t *now, const uint8_t *was, int32_t w, int32_t h, KelvoRect *out,
                             int32_t capacity)
{
    const int32_t cell = 32, row_bytes = w * 4;
    int32_t count = 0, bands = 0;
    KelvoRect band[64];
    for (int32_t y0 = 0; y0 < h; y0 += cell) {
        const int32_t rows = h - y0 < cell ? h - y0 : cell;
        int32_t first = -1, last = -1, run_from = -1;
        for (int32_t x0 = 0; x0 <= w; x0 += cell) {
            int differs = 0;
            if (x0 < w) {
                const int32_t bytes = (w - x0 < cell ? w - x0 : cell) * 4;
                // Stops at the first row that differs, so only unchanged cells are read in full.
                for (int32_t y = y0; y < y0 + rows && !differs; ++y)
                    differs = memcmp(now + (size_t)y * row_bytes + (size_t)x0 * 4,
                                     was + (size_t)y * row_bytes + (size_t)x0 * 4, (size_t)bytes) != 0;
            }
            if (differs) {
                if (first < 0) first = x0;
                last = x0;
                if (run_from < 0) run_from = x0;
            } else if (run_from >= 0) {
                // In a frame 128 wide where the cells at 32 and 64 differ, the run starts at 32
                // and ends when the cell at 96 is equal, giving {32, y0, 64, rows}. The count goes
                // on past the capacity without writing, which is how the overflow is noticed after
                // the loops.
                if (count < capacity) out[count] = {run_from, y0, (x0 < w ? x0 : w) - run_from, rows};
                count++;
                run_from = -1;
            }
        }
        if (first >= 0 && bands < 64) {
            // Spans from the first to the last differing cell, equal cells between them included:
            // cells 0 and 64 in a frame 128 wide give one rectangle 96 wide.
            const int32_t end = last + cell < w ? last + cell : w;
            band[bands++] = {first, y0, end - first, rows};
        }
    }
    if (count <= capacity) return count;
    const int32_t n = bands < capacity ? bands : capacity;
    memcpy(out, band, sizeof band[0] * (size_t)n);
    return n;
}

static int upload_into_target(SDL_GPUCommandBuffer *cmd, KelvoPixelSlot *slot, const KelvoPixelLayerDesc *d,
                              KelvoTexture *target)
{
    const size_t bytes = (size_t)d->width * (size_t)d->height * 4u;
    // Only the slot's transfer buffer is used here. The pixels go straight to the target, and the
    // slot's own texture is not written.
    if (bytes >= 0x100000000ull || !slot_has_texture(slot, d, SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, (uint32_t)bytes))
        return 0;
    const KelvoRect &at = d->destination;
    // Looked up before anything is uploaded, since MarkWritten raises the target's counter below
    // and the entry would no longer match.
    const UploadedFrame *held = still_held(target, &at, bytes);
    // The latest frame, in another target that still holds it: the one this replaces on screen.
    const UploadedFrame *other = &last_upload[newest];
    if (other->target == target || !still_held(other->target, &at, bytes)) other = nullptr;
    // Built in its own memory because it is compared with the kept frames and then kept itself,
    // while the mapped buffer is only good for this upload. Every early return from here on has to
    // free it; at the end last_upload takes it over.
    uint8_t *frame = (uint8_t *)SDL_malloc(bytes);
    if (!frame) {
        KelvoRender_Error("Out of memory for a pixel frame");
        return 0;
    }
    if (!fill_pixels(d, frame)) {
        SDL_free(frame);
        KelvoRender_Error("Unsupported or invalid Kelvo pixel frame format");
        return 0;
    }
    KelvoRect cells[KELVO_TEXTURE_DAMAGE_RECTS];
    int32_t count = 1;
    cells[0] = {0, 0, d->width, d->height};
    if (held) count = changed_rects(frame, held->bytes, d->width, d->height, cells, KELVO_TEXTURE_DAMAGE_RECTS);
    // A count of 0 skips the copy and MarkWritten alike, so the target's counter stays and the
    // present sees no damage.
    if (count > 0) {
        SDL_GPUDevice *device = g_kelvo.render.device;
        uint8_t *mapped = (uint8_t *)SDL_MapGPUTransferBuffer(device, slot->transfer, true);
        if (!mapped) {
            SDL_free(frame);
            KelvoRender_Error("SDL_MapGPUTransferBuffer failed for pixel frame: %s", KelvoRender_SdlError());
            return 0;
        }
        // The whole frame goes in, even for a few cells: cycling may have given a buffer with
        // other contents, and the offsets below count from the start of a full frame.
        memcpy(mapped, frame, bytes);
        SDL_UnmapGPUTransferBuffer(device, slot->transfer);
        SDL_GPUCopyPass *copy = SDL_BeginGPUCopyPass(cmd);
        if (!copy) {
            SDL_free(frame);
            KelvoRender_Error("SDL_BeginGPUCopyPass failed for pixel frame: %s", KelvoRender_SdlError());
            return 0;
        }
        for (int32_t i = 0; i < count; ++i) {
            const KelvoRect &c = cells[i];
            SDL_GPUTextureTransferInfo from = {};
            from.transfer_buffer = slot->transfer;
            // Byte position of the cell's first pixel: in a frame 640 wide, the cell at {32, 64}
            // starts at (64 * 640 + 32) * 4 = 163968. The row length stays the frame's width, so
            // the copy steps over the pixels beside the cell.
            from.offset = (Uint32)(((size_t)c.y * (size_t)d->width + (size_t)c.x) * 4u);
            from.pixels_per_row = (Uint32)d->width;
            from.rows_per_layer = (Uint32)c.h;
            SDL_GPUTextureRegion to = {};
            to.texture = target->texture;
            to.x = (Uint32)(at.x + c.x);
            to.y = (Uint32)(at.y + c.y);
            to.w = (Uint32)c.w;
            to.h = (Uint32)c.h;
            to.d = 1;
            // The rest of the target keeps its pixels: no cycling.
            SDL_UploadToGPUTexture(copy, &from, &to, false);
            // Cells are relative to the frame, damage is relative to the target, hence the added
            // position.
            const KelvoRect written = {at.x + c.x, at.y + c.y, c.w, c.h};
            KelvoRender_MarkWritten(target, &written);
        }
        SDL_EndGPUCopyPass(copy);
    }
    if (other) {
        // Has to follow the MarkWritten calls, which clear same_as. The rectangles come relative
        // to the frame and are then moved to the target's coordinates, as plan_redraw expects
        // them.
        target->same_as_count =
            changed_rects(frame, other->bytes, d->width, d->height, target->same_as_damage, KELVO_TEXTURE_DAMAGE_RECTS);
        for (int32_t i = 0; i < target->same_as_count; ++i)
            target->same_as_damage[i].x += at.x, target->same_as_damage[i].y += at.y;
        target->same_as = other->target;
        // Pins the difference to the other target's present state; a later write there makes
        // layer_as_drawn refuse it.
        target->same_as_writes = other->target->writes;
    }
    // Renews the entry that matched, or else gives up the older one. The entry behind `other` is
    // not overwritten in either case: a match belongs to a different target, and 1 - newest is the
    // other index.
    UploadedFrame *into = held ? &last_upload[held - last_upload] : &last_upload[1 - newest];
    forget_upload(into);
    *into = {target, target->writes, at, frame, bytes};
    newest = (int32_t)(into - last_upload);
    return 1;
}

int Kelvo_ComposePixelLayerToRenderTarget(KelvoTexture *target, const KelvoPixelLayerDesc *d, int clear,
                                          const float *clear_color)
{
    KelvoRenderBackendState *r = &g_kelvo.render;
    if (!r->device || !target || !target->texture || !d || !d->pixels || d->width <= 0 || d->height <= 0 ||
        d->destination.w <= 0 || d->destination.h <= 0 || d->filter > 2 || !pitch_holds_a_row(d)) {
        KelvoRender_Error("Invalid pixel-layer render-target composition description");
        return 0;
    }
    SDL_GPUTextureFormat format = KelvoRender_SdlTextureFormat(target->format);
    // Tried before a command buffer is acquired, so a target format that cannot be drawn to fails
    // with nothing to cancel.
    if (!Kelvo_PipelineForTarget(format, d->blend_mode)) {
        KelvoRender_Error("Could not create the pixel-layer composition pipeline");
        return 0;
    }
    SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(r->device);
    if (!cmd) {
        KelvoRender_Error("SDL_AcquireGPUCommandBuffer failed for render-target composition: %s",
                          KelvoRender_SdlError());
        return 0;
    }
    KelvoPixelSlot *slot = &r->pixel_slots[kCompositionSlot];
    // The direct copy touches only its own rectangle, so a composition that also has to clear the
    // target goes through the render pass.
    if (!clear && writes_texels_as_they_stand(target, d)) {
        if (!upload_into_target(cmd, slot, d, target)) {
            char reason[512];
            // Copied out first, because KelvoRender_Error records its new message as the last
            // error and the old one is an argument of it.
            Kelvo_CopyString(reason, sizeof reason, g_kelvo.last_render_error);
            KelvoRender_Error("Pixel upload failed during render-target composition: %s", reason);
            SDL_CancelGPUCommandBuffer(cmd);
            return 0;
        }
        if (!SDL_SubmitGPUCommandBuffer(cmd)) {
            KelvoRender_Error("SDL_SubmitGPUCommandBuffer failed for render-target composition: %s",
                              KelvoRender_SdlError());
            return 0;
        }
        return 1;
    }
    // A clear changes the whole target, a plain composition only its destination. Marked before
    // the work is recorded, so that a failure further down can at worst cause more redrawing than
    // needed.
    KelvoRender_MarkWritten(target, clear ? nullptr : &d->destination);
    if (!upload_pixel_slot(cmd, slot, d)) {
        char reason[512];
        Kelvo_CopyString(reason, sizeof reason, g_kelvo.last_render_error);
        KelvoRender_Error("Pixel upload failed during render-target composition: %s", reason);
        SDL_CancelGPUCommandBuffer(cmd);
        return 0;
    }
    SDL_GPUColorTargetInfo color = {};
    color.texture = target->texture;
    color.store_op = SDL_GPU_STOREOP_STORE;
    if (clear) {
        color.load_op = SDL_GPU_LOADOP_CLEAR;
        if (clear_color) color.clear_color = {clear_color[0], clear_color[1], clear_color[2], clear_color[3]};
        // The old contents are not needed after a clear, so the target may get new storage while
        // earlier work still reads the old. With LOAD below this would lose the picture that has
        // to be kept.
        color.cycle = true;
    } else {
        color.load_op = SDL_GPU_LOADOP_LOAD;
    }
    DrawTarget t = {};
    t.command_buffer = cmd;
    t.format = format;
    t.width = target->width;
    t.height = target->height;
    // The gamma stays 0 and the scale 1: the target gets the content as it is, and any HDR
    // adjustment is left to the present that shows it.
    t.scale = 1.0f;
    t.pass = SDL_BeginGPURenderPass(cmd, &color, 1, nullptr);
    if (!t.pass) {
        KelvoRender_Error("SDL_BeginGPURenderPass failed for render-target composition: %s", KelvoRender_SdlError());
        SDL_CancelGPUCommandBuffer(cmd);
        return 0;
    }
    // The destination is already in target pixels and is not mapped from the logical size. The
    // description's clip is not used here; only the target's edges cut the draw.
    LayerDraw l = pixel_layer_draw(slot, d, d->destination, nullptr);
    if (!draw_layer(&t, &l)) {
        KelvoRender_Error("Pixel-layer draw setup failed during render-target composition");
        SDL_EndGPURenderPass(t.pass);
        SDL_CancelGPUCommandBuffer(cmd);
        return 0;
    }
    SDL_EndGPURenderPass(t.pass);
    if (!SDL_SubmitGPUCommandBuffer(cmd)) {
        KelvoRender_Error("SDL_SubmitGPUCommandBuffer failed for render-target composition: %s",
                          KelvoRender_SdlError());
        return 0;
    }
    return 1;
}
