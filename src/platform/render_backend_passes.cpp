// Render and compute passes, binding and draws.
#include <SDL3/SDL_gpu.h>
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_stdinc.h>
#include <string.h>

#include "platform/kelvo.h"
#include "platform/render_backend.h"
#include "platform/render_backend_internal.h"

// Records render and compute passes into a command buffer and issues the binds, uniform pushes,
// draws and dispatches that belong inside them. A begin call validates its description, opens the
// SDL pass and sets an active flag on the command buffer; the matching end call clears that flag,
// so at most one pass is open per command buffer at a time. The calls between begin and end go
// through a wrapper holding the SDL pass handle, and they quietly do nothing when the wrapper is
// null, has no open pass or gets unusable arguments. A render-pass wrapper is heap memory freed at
// its end, whereas the compute-pass wrapper lives inside the command buffer and is zeroed for
// reuse. Storage-buffer binds and uniform pushes also update shared counters in
// g_kelvo.render_stats.
static const uint32_t uniform_limit = 1024;
static const char invalid_pass[] = "Invalid render-pass description or attachments";
static const char invalid_attachment[] = "Invalid render-pass attachment or resolve target";

static int usable(const KelvoTexture *t) { return t && t->texture; }
// Accepts the four counts that SDL's sample-count enum can express; 0 is refused, so callers that
// want zero to mean one go through samples_of first.
static int valid_sample_count(int32_t n) { return n == 1 || n == 2 || n == 4 || n == 8; }
// Treats an unset count as single-sampled: 0 becomes 1, while 4 stays 4. The texture must be
// non-null.
static int32_t samples_of(const KelvoTexture *t) { return t->sample_count > 0 ? t->sample_count : 1; }

// Builds the SDL description for one color target. The main and extra targets of a pass all go
// through here with the same description, so they share one clear color and one load operation.
static SDL_GPUColorTargetInfo color_attachment(const KelvoRenderPassDesc *desc, KelvoTexture *target)
{
    SDL_GPUColorTargetInfo info = {};
    info.texture = target->texture;
    info.clear_color = {desc->clear_color[0], desc->clear_color[1], desc->clear_color[2], desc->clear_color[3]};
    // Loading is the default, so a pass that asks for neither clear nor discard draws on top of
    // the existing contents.
    info.load_op = desc->color_clear     ? SDL_GPU_LOADOP_CLEAR
                   : desc->color_discard ? SDL_GPU_LOADOP_DONT_CARE
                                         : SDL_GPU_LOADOP_LOAD;
    info.store_op = SDL_GPU_STOREOP_STORE;
    // Cycling lets SDL switch to another backing texture when the current one is still in use by
    // the GPU, which loses the old contents. It is therefore requested only when those contents
    // are not loaded.
    info.cycle = desc->color_clear || desc->color_discard;
    return info;
}

// Validates in stages, then opens the pass. Failures return null, and once a command buffer is
// known they are also reported against it through KelvoRender_FailCommandBuffer. A returned
// wrapper belongs to the caller until Kelvo_EndRenderPass frees it.
KelvoRenderPass *Kelvo_BeginRenderPass(const KelvoRenderPassDesc *desc)
{
    KelvoCommandBuffer *cb = desc ? desc->command_buffer : nullptr;
    // Without a command buffer there is nothing to mark as failed, so this case only reports an
    // error.
    if (!g_kelvo.render.device || !cb) {
        KelvoRender_Error("%s", invalid_pass);
        return nullptr;
    }
    // A target whose GPU texture is missing counts as absent. The pass can still go ahead on the
    // other attachment, but not with neither.
    KelvoTexture *color = usable(desc->color_target) ? desc->color_target : nullptr;
    KelvoTexture *depth = usable(desc->depth_target) ? desc->depth_target : nullptr;
    if (!color && !depth) {
        KelvoRender_FailCommandBuffer(cb, "%s", invalid_pass);
        return nullptr;
    }
    // The two flags ask for different load operations on the same attachment, so the combination
    // is refused instead of letting one win.
    if (desc->color_discard && desc->color_clear) {
        KelvoRender_FailCommandBuffer(cb, "Render pass cannot clear and discard its color attachment");
        return nullptr;
    }
    int32_t samples;
    if (!color) {
        if (desc->extra_color_count > 0) {
            KelvoRender_FailCommandBuffer(cb, "Invalid extra color attachments for render pass");
            return nullptr;
        }
        if (desc->resolve_target) {
            KelvoRender_FailCommandBuffer(cb, "Depth-only render pass cannot have a color resolve target");
            return nullptr;
        }
        samples = samples_of(depth);
        if (!valid_sample_count(depth->sample_count)) {
            KelvoRender_FailCommandBuffer(cb, "Invalid render-pass sample count");
            return nullptr;
        }
    } else {
        // The limit of 3 extras plus the main target matches the four-element arrays filled below;
        // raising it means enlarging those arrays too.
        if (desc->extra_color_count > 3 || (desc->extra_color_count > 0 && !desc->extra_color_targets)) {
            KelvoRender_FailCommandBuffer(cb, "Invalid extra color attachments for render pass");
            return nullptr;
        }
        samples = samples_of(color);
        if (!valid_sample_count(samples)) {
            KelvoRender_FailCommandBuffer(cb, "Invalid render-pass sample count");
            return nullptr;
        }
        // Attachments of one pass must share a sample count. A depth texture with count 0 matches
        // a single-sampled color target, because both sides are normalized to 1.
        if (depth && samples_of(depth) != samples) {
            KelvoRender_FailCommandBuffer(cb, "Render-pass color/depth sample counts do not match");
            return nullptr;
        }
    }
    KelvoRenderPass *pass = (KelvoRenderPass *)SDL_calloc(1, sizeof *pass);
    if (!pass) {
        KelvoRender_FailCommandBuffer(cb, "Could not allocate the render-pass wrapper");
        return nullptr;
    }
    // Zeroed memory would leave a scale of 0, so the neutral value is set explicitly.
    pass->output_rgb_scale = 1.0f;
    pass->sample_count = samples;
    pass->depth_format = depth ? depth->format : 0;
    pass->labelled = desc->label ? 1 : 0;
    pass->owner = cb;
    pass->command_buffer = cb->command_buffer;
    // An open render or compute pass blocks a new one, as does an earlier failure. From here on
    // the wrapper exists, so each failing path must free it before returning.
    if (!cb->command_buffer || cb->failed || cb->render_pass_active || cb->compute_pass_active) {
        KelvoRender_FailCommandBuffer(cb, "Command buffer cannot begin the requested render pass");
        SDL_free(pass);
        return nullptr;
    }

    SDL_GPUColorTargetInfo colors[4] = {};
    uint32_t color_count = 0;
    if (color) {
        // Places the main target at index 0 and the extras after it. With two extras, indices 0 to
        // 2 are checked and color_count becomes 3.
        KelvoTexture *targets[4] = {color};
        for (uint32_t i = 0; i < desc->extra_color_count; ++i) targets[1 + i] = desc->extra_color_targets[i];
        for (uint32_t i = 0; i < 1 + desc->extra_color_count; ++i) {
            if (!usable(targets[i]) || samples_of(targets[i]) != samples) {
                KelvoRender_FailCommandBuffer(cb, invalid_attachment);
                SDL_free(pass);
                return nullptr;
            }
            colors[i] = color_attachment(desc, targets[i]);
        }
        color_count = 1 + desc->extra_color_count;
        KelvoTexture *resolve = desc->resolve_target;
        if (resolve) {
            // A resolve needs a multisampled source and a single-sampled destination of identical
            // size and format. For example, a 4-sample 1280x720 target needs a 1-sample 1280x720
            // texture in the same format; a 1-sample source is refused because there is nothing to
            // resolve.
            if (!resolve->texture || samples == 1 || samples_of(resolve) != 1 || resolve->width != color->width ||
                resolve->height != color->height || resolve->format != color->format) {
                KelvoRender_FailCommandBuffer(cb, invalid_attachment);
                SDL_free(pass);
                return nullptr;
            }
            // Only the main color target is resolved; extra targets keep the plain store
            // operation. The store operation changes from STORE to RESOLVE, so the multisampled
            // contents should not be relied on after the pass.
            colors[0].store_op = SDL_GPU_STOREOP_RESOLVE;
            colors[0].resolve_texture = resolve->texture;
            // The resolve overwrites the destination, so its old contents need not be kept and SDL
            // may cycle it.
            colors[0].cycle_resolve_texture = true;
        }
    }
    SDL_GPUDepthStencilTargetInfo depth_info = {};
    if (depth) {
        depth_info.texture = depth->texture;
        depth_info.clear_depth = desc->clear_depth;
        depth_info.load_op = desc->depth_clear ? SDL_GPU_LOADOP_CLEAR : SDL_GPU_LOADOP_LOAD;
        depth_info.store_op = desc->depth_discard ? SDL_GPU_STOREOP_DONT_CARE : SDL_GPU_STOREOP_STORE;
        // Stencil is neither loaded nor stored, so no stencil values carry over from one pass to
        // the next.
        depth_info.stencil_load_op = SDL_GPU_LOADOP_DONT_CARE;
        depth_info.stencil_store_op = SDL_GPU_STOREOP_DONT_CARE;
        depth_info.cycle = desc->depth_clear || desc->depth_discard;
    }
    // A depth-only pass hands SDL a null color array with a count of 0, and a color-only pass
    // hands it a null depth description.
    pass->pass = SDL_BeginGPURenderPass(cb->command_buffer, color_count ? colors : nullptr, color_count,
                                        depth ? &depth_info : nullptr);
    if (!pass->pass) {
        KelvoRender_FailCommandBuffer(cb, "SDL_BeginGPURenderPass failed: %s", KelvoRender_SdlError());
        SDL_free(pass);
        return nullptr;
    }
    // Set only after SDL has opened the pass, so the failure paths above never leave the command
    // buffer marked as busy.
    cb->render_pass_active = 1;
    // Index 0 is the main target and index i maps to extra i - 1, undoing the shift used when the
    // target list was built.
    for (uint32_t i = 0; i < color_count; ++i)
        KelvoRender_MarkWritten(i == 0 ? color : desc->extra_color_targets[i - 1], nullptr);
    if (desc->resolve_target) KelvoRender_MarkWritten(desc->resolve_target, nullptr);
    if (depth) KelvoRender_MarkWritten(depth, nullptr);
    // These setters ignore a wrapper without an open SDL pass, so they must run after pass->pass
    // is assigned. An empty rectangle in the description leaves SDL's own default in place.
    if (desc->viewport.w > 0 && desc->viewport.h > 0) Kelvo_SetViewport(pass, &desc->viewport);
    if (desc->scissor.w > 0 && desc->scissor.h > 0) Kelvo_SetScissor(pass, &desc->scissor);
    return pass;
}

// Ends the SDL pass, lets the command buffer begin another one and frees the wrapper. The pointer
// is dangling afterwards and must not be used again, not even for a second end call. Null is
// accepted.
void Kelvo_EndRenderPass(KelvoRenderPass *pass)
{
    if (!pass) return;
    if (pass->pass) SDL_EndGPURenderPass(pass->pass);
    if (pass->owner) pass->owner->render_pass_active = 0;
    SDL_free(pass);
}

// Falls back to 1 for a null pass or an unsupported count, so the result can be used directly as a
// pipeline sample count.
int32_t Kelvo_RenderPassGetSampleCount(const KelvoRenderPass *pass)
{
    return pass && valid_sample_count(pass->sample_count) ? pass->sample_count : 1;
}

// A result of 0 means either a null pass or a pass without a depth attachment.
KelvoTextureFormat Kelvo_RenderPassGetDepthFormat(const KelvoRenderPass *pass) { return pass ? pass->depth_format : 0; }

// A null pass or a scale that is not positive reads as 1, so callers never multiply by zero or a
// negative number.
float Kelvo_RenderPassOutputRgbScale(const KelvoRenderPass *pass)
{
    return pass && pass->output_rgb_scale > 0.0f ? pass->output_rgb_scale : 1.0f;
}

// ---- Compute passes -------------------------------------------------------------------------

KelvoComputePass *Kelvo_BeginComputePass(const KelvoComputePassDesc *desc)
{
    // Writable textures and buffers are fixed here, when the pass begins; read-only resources,
    // samplers and uniforms are bound later. Bad arguments return null without failing the command
    // buffer, while a failure in SDL does fail it.
    KelvoCommandBuffer *cb = desc ? desc->command_buffer : nullptr;
    if (!g_kelvo.render.device || !cb || !cb->command_buffer || cb->failed || cb->render_pass_active) return nullptr;
    // A nonzero count needs its array, and 64 is the capacity of the local binding arrays below.
    if ((desc->storage_texture_count > 0 && !desc->storage_textures) ||
        (desc->storage_buffer_count > 0 && !desc->storage_buffers) || desc->storage_texture_count > 64 ||
        desc->storage_buffer_count > 64)
        return nullptr;
    if (cb->compute_pass_active) {
        Kelvo_LogError("kelvo", "Nested compute passes are not supported on one command buffer");
        return nullptr;
    }
    SDL_GPUStorageTextureReadWriteBinding textures[64] = {};
    SDL_GPUStorageBufferReadWriteBinding buffers[64] = {};
    const uint32_t writable = KELVO_TEXTURE_USAGE_COMPUTE_WRITE | KELVO_TEXTURE_USAGE_COMPUTE_READ_WRITE;
    for (uint32_t i = 0; i < desc->storage_texture_count; ++i) {
        const KelvoStorageTextureBinding *b = &desc->storage_textures[i];
        // The texture must have been created with a compute-write usage, and the mip level must
        // exist: a texture with 5 mips accepts levels 0 to 4.
        if (!usable(b->texture) || !(b->texture->usage & writable) || b->mip_level >= (uint32_t)b->texture->mip_count)
            return nullptr;
        textures[i].texture = b->texture->texture;
        textures[i].mip_level = b->mip_level;
        textures[i].layer = b->layer;
        textures[i].cycle = b->cycle != 0;
    }
    for (uint32_t i = 0; i < desc->storage_buffer_count; ++i) {
        const KelvoStorageBufferBinding *b = &desc->storage_buffers[i];
        if (!b->buffer || !b->buffer->buffer || !(b->buffer->usage & KELVO_BUFFER_USAGE_COMPUTE_WRITE)) return nullptr;
        buffers[i].buffer = b->buffer->buffer;
        buffers[i].cycle = b->cycle != 0;
    }
    // The wrapper is embedded in the command buffer, so nothing is allocated and the pointer is
    // valid only as long as the command buffer is.
    KelvoComputePass *pass = &cb->compute_pass;
    pass->command_buffer = cb->command_buffer;
    pass->owner = cb;
    pass->labelled = desc->label ? 1 : 0;
    pass->pass = SDL_BeginGPUComputePass(cb->command_buffer, textures, desc->storage_texture_count, buffers,
                                         desc->storage_buffer_count);
    if (!pass->pass) {
        Kelvo_LogError("kelvo", "SDL_BeginGPUComputePass failed: %s", KelvoRender_SdlError());
        // Clears the half-filled wrapper so that compute_open reports it as closed.
        memset(pass, 0, sizeof *pass);
        KelvoRender_FailCommandBuffer(cb, "GPU command buffer recording failed");
        return nullptr;
    }
    cb->compute_pass_active = 1;
    for (uint32_t i = 0; i < desc->storage_texture_count; ++i)
        KelvoRender_MarkWritten(desc->storage_textures[i].texture, nullptr);
    return pass;
}

void Kelvo_EndComputePass(KelvoComputePass *pass)
{
    // Accepts only the wrapper embedded in its own command buffer while that pass is active. A
    // second end call stops here, because the first one zeroed the owner.
    if (!pass || !pass->owner || pass != &pass->owner->compute_pass || !pass->owner->compute_pass_active) return;
    // Saved first, because the memset below wipes pass->owner and the active flag still has to be
    // cleared.
    KelvoCommandBuffer *owner = pass->owner;
    SDL_EndGPUComputePass(pass->pass);
    memset(pass, 0, sizeof *pass);
    owner->compute_pass_active = 0;
}

// ---- Binding inside a render pass -----------------------------------------------------------

static int pass_open(const KelvoRenderPass *pass) { return pass && pass->pass; }

void Kelvo_BindGraphicsPipeline(KelvoRenderPass *pass, KelvoGraphicsPipeline *pipeline)
{
    if (pass_open(pass) && pipeline && pipeline->pipeline) SDL_BindGPUGraphicsPipeline(pass->pass, pipeline->pipeline);
}

// Ignores buffers created without vertex usage and offsets at or past the end: a 256-byte buffer
// accepts offsets 0 to 255.
void Kelvo_BindVertexBuffer(KelvoRenderPass *pass, uint32_t slot, KelvoBuffer *buffer, uint32_t offset)
{
    if (!pass_open(pass) || !buffer || !buffer->buffer || !(buffer->usage & KELVO_BUFFER_USAGE_VERTEX) ||
        offset >= buffer->size)
        return;
    SDL_GPUBufferBinding binding = {buffer->buffer, offset};
    SDL_BindGPUVertexBuffers(pass->pass, slot, &binding, 1);
}

void Kelvo_BindIndexBuffer(KelvoRenderPass *pass, KelvoBuffer *buffer, int32_t element_size, uint32_t offset)
{
    if (!pass_open(pass) || !buffer || !buffer->buffer || !(buffer->usage & KELVO_BUFFER_USAGE_INDEX) ||
        offset >= buffer->size)
        return;
    SDL_GPUBufferBinding binding = {buffer->buffer, offset};
    // The value 1 selects 32-bit indices and any other value 16-bit ones. It is a selector and not
    // a byte width, so passing 4 gives 16-bit indices.
    SDL_BindGPUIndexBuffer(pass->pass, &binding,
                           element_size == 1 ? SDL_GPU_INDEXELEMENTSIZE_32BIT : SDL_GPU_INDEXELEMENTSIZE_16BIT);
}

// Shared check for render and compute sampling: both GPU objects must exist and the texture must
// have been created with sampled usage.
static int sampleable(const KelvoTexture *texture, const KelvoSampler *sampler)
{
    return usable(texture) && (texture->usage & KELVO_TEXTURE_USAGE_SAMPLED) && sampler && sampler->sampler;
}

void Kelvo_BindTextureSampler(KelvoRenderPass *pass, int32_t stage, uint32_t slot, KelvoTexture *texture,
                              KelvoSampler *sampler)
{
    if (!pass_open(pass) || !sampleable(texture, sampler)) return;
    SDL_GPUTextureSamplerBinding binding = {texture->texture, sampler->sampler};
    // Stage 0 binds for the vertex shader and any other value for the fragment shader.
    if (stage == 0)
        SDL_BindGPUVertexSamplers(pass->pass, slot, &binding, 1);
    else
        SDL_BindGPUFragmentSamplers(pass->pass, slot, &binding, 1);
}

void Kelvo_BindStorageBuffer(KelvoRenderPass *pass, int32_t stage, uint32_t slot, KelvoBuffer *buffer)
{
    if (!pass_open(pass) || !buffer || !buffer->buffer || !(buffer->usage & KELVO_BUFFER_USAGE_GRAPHICS_STORAGE_READ))
        return;
    if (stage == 0)
        SDL_BindGPUVertexStorageBuffers(pass->pass, slot, &buffer->buffer, 1);
    else
        SDL_BindGPUFragmentStorageBuffers(pass->pass, slot, &buffer->buffer, 1);
    // Counts only binds that reached SDL; rejected calls return earlier. Compute binds add to the
    // same counter.
    g_kelvo.render_stats.storage_buffer_bindings++;
}

// Called after each accepted render or compute push. Pushes of 64, 256 and 128 bytes add 448 to
// the total and leave the largest at 256, if it was lower before.
void KelvoRender_CountUniformPush(uint32_t size)
{
    g_kelvo.render_stats.uniform_bytes += size;
    if (size > g_kelvo.render_stats.largest_uniform_push) g_kelvo.render_stats.largest_uniform_push = size;
}

void Kelvo_BindUniformData(KelvoRenderPass *pass, int32_t stage, uint32_t slot, const void *data, uint32_t size)
{
    // Unlike the texture and storage binds, this accepts only stages 0 and 1 and ignores other
    // values.
    if (!pass_open(pass) || (stage != 0 && stage != 1) || !data || size == 0) return;
    // A push of exactly 1024 bytes goes through and 1025 is rejected. The rejection is logged,
    // since the shader would otherwise run with earlier or unset data and give no hint why.
    if (size > uniform_limit) {
        SDL_LogError(SDL_LOG_CATEGORY_RENDER,
                     "Kelvo_BindUniformData rejected %s slot %u: %u bytes exceeds the %u-byte uniform limit; use a "
                     "storage buffer",
                     stage == 0 ? "vertex" : "fragment", slot, size, uniform_limit);
        return;
    }
    // SDL pushes uniforms on the command buffer and not on the pass, which is why the wrapper
    // keeps its own copy of that handle. Push before the draw that needs the data.
    if (stage == 0)
        SDL_PushGPUVertexUniformData(pass->command_buffer, slot, data, size);
    else
        SDL_PushGPUFragmentUniformData(pass->command_buffer, slot, data, size);
    KelvoRender_CountUniformPush(size);
}

// Ignores rectangles smaller than one pixel, leaving the previous viewport in force. The depth
// range is fixed at 0 to 1.
void Kelvo_SetViewport(KelvoRenderPass *pass, const KelvoRect *rect)
{
    if (!pass_open(pass) || !rect || rect->w < 1 || rect->h < 1) return;
    SDL_GPUViewport viewport = {(float)rect->x, (float)rect->y, (float)rect->w, (float)rect->h, 0.0f, 1.0f};
    SDL_SetGPUViewport(pass->pass, &viewport);
}

// Follows the same rule as the viewport: an empty rectangle changes nothing, so it cannot be used
// to clip everything away.
void Kelvo_SetScissor(KelvoRenderPass *pass, const KelvoRect *rect)
{
    if (!pass_open(pass) || !rect || rect->w < 1 || rect->h < 1) return;
    SDL_Rect scissor = {rect->x, rect->y, rect->w, rect->h};
    SDL_SetGPUScissor(pass->pass, &scissor);
}

void Kelvo_Draw(KelvoRenderPass *pass, uint32_t vertex_count, uint32_t first_vertex)
{
    Kelvo_DrawInstanced(pass, vertex_count, 1, first_vertex);
}

void Kelvo_DrawIndexed(KelvoRenderPass *pass, uint32_t index_count, uint32_t first_index, int32_t vertex_offset)
{
    Kelvo_DrawIndexedInstanced(pass, index_count, 1, first_index, vertex_offset);
}

// A zero vertex or instance count is skipped, so callers may pass empty batches. The first
// instance is fixed at 0.
void Kelvo_DrawInstanced(KelvoRenderPass *pass, uint32_t vertex_count, uint32_t instance_count, uint32_t first_vertex)
{
    if (pass_open(pass) && vertex_count && instance_count)
        SDL_DrawGPUPrimitives(pass->pass, vertex_count, instance_count, first_vertex, 0);
}

// vertex_offset is added to each index before the vertex is fetched: index 5 with an offset of 100
// reads vertex 105. That lets several meshes share one vertex buffer.
void Kelvo_DrawIndexedInstanced(KelvoRenderPass *pass, uint32_t index_count, uint32_t instance_count,
                                uint32_t first_index, int32_t vertex_offset)
{
    if (pass_open(pass) && index_count && instance_count)
        SDL_DrawGPUIndexedPrimitives(pass->pass, index_count, instance_count, first_index, vertex_offset, 0);
}

// ---- Binding inside a compute pass ----------------------------------------------------------

static int compute_open(const KelvoComputePass *pass) { return pass && pass->pass; }

void Kelvo_BindComputePipeline(KelvoComputePass *pass, KelvoComputePipeline *pipeline)
{
    if (compute_open(pass) && pipeline && pipeline->pipeline)
        SDL_BindGPUComputePipeline(pass->pass, pipeline->pipeline);
}

void Kelvo_BindComputeTextureSampler(KelvoComputePass *pass, uint32_t slot, KelvoTexture *texture,
                                     KelvoSampler *sampler)
{
    if (!compute_open(pass) || !sampleable(texture, sampler)) return;
    SDL_GPUTextureSamplerBinding binding = {texture->texture, sampler->sampler};
    SDL_BindGPUComputeSamplers(pass->pass, slot, &binding, 1);
}

// Read-only access, which needs the compute-read usage; textures that the shader writes must be
// listed when the pass begins.
void Kelvo_BindComputeStorageTexture(KelvoComputePass *pass, uint32_t slot, KelvoTexture *texture)
{
    if (compute_open(pass) && usable(texture) && (texture->usage & KELVO_TEXTURE_USAGE_COMPUTE_READ))
        SDL_BindGPUComputeStorageTextures(pass->pass, slot, &texture->texture, 1);
}

void Kelvo_BindComputeStorageBuffer(KelvoComputePass *pass, uint32_t slot, KelvoBuffer *buffer)
{
    if (!compute_open(pass) || !buffer || !buffer->buffer || !(buffer->usage & KELVO_BUFFER_USAGE_COMPUTE_READ)) return;
    SDL_BindGPUComputeStorageBuffers(pass->pass, slot, &buffer->buffer, 1);
    g_kelvo.render_stats.storage_buffer_bindings++;
}

// Applies the same size limit and counters as the render version, but has no stage argument
// because a compute pass has a single shader stage.
void Kelvo_BindComputeUniformData(KelvoComputePass *pass, uint32_t slot, const void *data, uint32_t size)
{
    if (!compute_open(pass) || !data || size == 0) return;
    if (size > uniform_limit) {
        SDL_LogError(SDL_LOG_CATEGORY_RENDER,
                     "Kelvo_BindComputeUniformData rejected slot %u: %u bytes exceeds the %u-byte uniform limit; use a "
                     "storage buffer",
                     slot, size, uniform_limit);
        return;
    }
    SDL_PushGPUComputeUniformData(pass->command_buffer, slot, data, size);
    KelvoRender_CountUniformPush(size);
}

// A zero on any axis means no work, so the dispatch is skipped.
void Kelvo_DispatchCompute(KelvoComputePass *pass, uint32_t groups_x, uint32_t groups_y, uint32_t groups_z)
{
    if (compute_open(pass) && groups_x && groups_y && groups_z)
        SDL_DispatchGPUCompute(pass->pass, groups_x, groups_y, groups_z);
}
