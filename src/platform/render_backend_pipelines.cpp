// Compiled shaders from the shader folder, and graphics and compute pipelines.
#include <SDL3/SDL_error.h>
#include <SDL3/SDL_gpu.h>
#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_stdinc.h>
#include <stdio.h>

#include "platform/kelvo.h"
#include "platform/render_backend.h"
#include "platform/render_backend_internal.h"

// The compiled-shader forms in order of preference.
static const KelvoShaderForm g_shaderFormats[2] = {
    {SDL_GPU_SHADERFORMAT_SPIRV, "spv", "SPIR-V", "main"},
    {SDL_GPU_SHADERFORMAT_DXIL, "dxil", "DXIL", "main"},
};

// Returns the first table entry that the device supports, so a device reporting both forms gets
// SPIR-V. The result points into static storage and must not be freed; it is null without a device
// or a common format.
const KelvoShaderForm *KelvoRender_ShaderForm(void)
{
    if (!g_kelvo.render.device) return nullptr;
    SDL_GPUShaderFormat formats = SDL_GetGPUShaderFormats(g_kelvo.render.device);
    for (const KelvoShaderForm &form : g_shaderFormats)
        if (formats & form.format) return &form;
    return nullptr;
}

// Reads "<shader folder>/<stem>.<extension>"; null with SDL's error set on failure.
static void *load_shader_file(const char *stem, const KelvoShaderForm *form, char *path, size_t path_size,
                              size_t *out_size)
{
    // snprintf returns the length the full path would need, so the check below catches truncation:
    // a 1024-byte buffer holds at most 1023 characters plus the terminator. A missing stem or
    // extension gives -1 and takes the same failure path.
    int n = stem && form->extension
                ? snprintf(path, path_size, "%s/%s.%s", g_kelvo.shader_folder, stem, form->extension)
                : -1;
    if (n < 0 || (size_t)n >= path_size) {
        // Nothing was formatted in this case, so the stem is copied into the buffer for the
        // callers, which print it in their error message.
        if (n < 0) Kelvo_CopyString(path, path_size, stem);
        SDL_SetError("shader path is too long");
        return nullptr;
    }
    // The returned block is owned by the caller and released with SDL_free.
    return SDL_LoadFile(path, out_size);
}

// Picks the form, reads the file and creates the GPU shader, reporting an error at whichever step
// fails. The resource counts go to SDL unchecked and must match what the compiled shader declares.
// The caller owns the result.
SDL_GPUShader *KelvoRender_LoadShader(const char *stem, int32_t stage, uint32_t samplers, uint32_t uniform_buffers,
                                      uint32_t storage_buffers)
{
    const KelvoShaderForm *form = KelvoRender_ShaderForm();
    if (!form) {
        KelvoRender_Error("GPU backend does not support Kelvo compiled shader formats");
        return nullptr;
    }
    char path[1024];
    size_t size = 0;
    void *code = load_shader_file(stem, form, path, sizeof path, &size);
    if (!code) {
        KelvoRender_Error("Failed to load %s shader '%s': %s", form->name, path, KelvoRender_SdlError());
        return nullptr;
    }
    SDL_GPUShaderCreateInfo info = {};
    info.code_size = size;
    info.code = (const Uint8 *)code;
    info.entrypoint = form->entry_point;
    info.format = form->format;
    // Stage 1 is fragment and anything else becomes vertex.
    info.stage = stage == 1 ? SDL_GPU_SHADERSTAGE_FRAGMENT : SDL_GPU_SHADERSTAGE_VERTEX;
    info.num_samplers = samplers;
    // Graphics shaders loaded here cannot use storage textures; only samplers, storage buffers and
    // uniform buffers can be declared.
    info.num_storage_textures = 0;
    info.num_storage_buffers = storage_buffers;
    info.num_uniform_buffers = uniform_buffers;
    SDL_GPUShader *shader = SDL_CreateGPUShader(g_kelvo.render.device, &info);
    // The path is still available here to identify the shader, and SDL's error is read before any
    // further SDL call.
    if (!shader) KelvoRender_Error("SDL_CreateGPUShader failed for '%s': %s", path, KelvoRender_SdlError());
    // Runs on success and failure alike, since the file contents are needed only during creation.
    SDL_free(code);
    return shader;
}

// Wraps a loaded shader together with its stage and resource counts. Stage 2 is refused, 1 is
// fragment and every other value is stored as 0, vertex. Null means failure, and nothing stays
// allocated in that case.
KelvoShader *Kelvo_CreateShader(const KelvoShaderDesc *desc)
{
    if (!g_kelvo.render.device || !desc || !desc->stem || desc->stage == 2) return nullptr;
    if (!KelvoRender_ShaderForm()) {
        KelvoRender_Error("GPU backend does not support Kelvo compiled shader formats");
        return nullptr;
    }
    KelvoShader *shader = (KelvoShader *)SDL_calloc(1, sizeof *shader);
    if (!shader) return nullptr;
    int32_t stage = desc->stage == 1 ? 1 : 0;
    shader->shader = KelvoRender_LoadShader(desc->stem, stage, desc->sampler_count, desc->uniform_buffer_count,
                                            desc->storage_buffer_count);
    if (!shader->shader) {
        SDL_free(shader);
        return nullptr;
    }
    // Kelvo_CreateGraphicsPipeline checks this normalized stage to make sure a vertex and a
    // fragment shader are not swapped.
    shader->stage = stage;
    shader->sampler_count = desc->sampler_count;
    shader->uniform_buffer_count = desc->uniform_buffer_count;
    shader->storage_buffer_count = desc->storage_buffer_count;
    return shader;
}

// If the device is already gone, only the wrapper is freed and no SDL release is attempted. The
// same pattern is used by both pipeline destroy functions.
void Kelvo_DestroyShader(KelvoShader *shader)
{
    if (!shader) return;
    if (g_kelvo.render.device) SDL_ReleaseGPUShader(g_kelvo.render.device, shader->shader);
    SDL_free(shader);
}

// Builds a compute pipeline straight from a shader file, with no separate shader object. A thread
// count of 0 on any axis is refused, because such a workgroup would contain no invocations.
KelvoComputePipeline *Kelvo_CreateComputePipeline(const KelvoComputePipelineDesc *desc)
{
    if (!g_kelvo.render.device || !desc || !desc->stem || desc->thread_count_x == 0 || desc->thread_count_y == 0 ||
        desc->thread_count_z == 0)
        return nullptr;
    const KelvoShaderForm *form = KelvoRender_ShaderForm();
    if (!form) return nullptr;
    char path[1024];
    size_t size = 0;
    void *code = load_shader_file(desc->stem, form, path, sizeof path, &size);
    if (!code) {
        KelvoRender_Error("Failed to load %s compute shader '%s': %s", form->name, path, KelvoRender_SdlError());
        return nullptr;
    }
    KelvoComputePipeline *pipeline = (KelvoComputePipeline *)SDL_calloc(1, sizeof *pipeline);
    if (!pipeline) {
        // The file contents are already loaded at this point, so this early return has to release
        // them.
        SDL_free(code);
        return nullptr;
    }
    SDL_GPUComputePipelineCreateInfo info = {};
    info.code_size = size;
    info.code = (const Uint8 *)code;
    // The description may name its own entry point; otherwise the default of the chosen shader
    // form applies.
    info.entrypoint = desc->entry_point ? desc->entry_point : form->entry_point;
    info.format = form->format;
    info.num_samplers = desc->sampler_count;
    info.num_readonly_storage_textures = desc->readonly_storage_texture_count;
    info.num_readonly_storage_buffers = desc->readonly_storage_buffer_count;
    info.num_readwrite_storage_textures = desc->readwrite_storage_texture_count;
    info.num_readwrite_storage_buffers = desc->readwrite_storage_buffer_count;
    info.num_uniform_buffers = desc->uniform_buffer_count;
    // These are the threads per workgroup and must agree with the size compiled into the shader.
    // With 8 x 8 x 1, a dispatch of 10 x 10 x 1 groups runs 6400 invocations.
    info.threadcount_x = desc->thread_count_x;
    info.threadcount_y = desc->thread_count_y;
    info.threadcount_z = desc->thread_count_z;
    pipeline->pipeline = SDL_CreateGPUComputePipeline(g_kelvo.render.device, &info);
    SDL_free(code);
    if (!pipeline->pipeline) {
        KelvoRender_Error("SDL_CreateGPUComputePipeline failed for '%s': %s", path, KelvoRender_SdlError());
        SDL_free(pipeline);
        return nullptr;
    }
    return pipeline;
}

void Kelvo_DestroyComputePipeline(KelvoComputePipeline *pipeline)
{
    if (!pipeline) return;
    if (g_kelvo.render.device) SDL_ReleaseGPUComputePipeline(g_kelvo.render.device, pipeline->pipeline);
    SDL_free(pipeline);
}

// SDL reserves 0 for its invalid factor, so the 0-based input is shifted up by one: 0 becomes
// ZERO, 1 becomes ONE and 6 becomes SRC_ALPHA. Anything outside 0 to 9 falls back to ONE. The
// input numbering must keep SDL's order.
static SDL_GPUBlendFactor sdl_blend_factor(int32_t v)
{
    return v >= 0 && v < 10 ? (SDL_GPUBlendFactor)(v + 1) : SDL_GPU_BLENDFACTOR_ONE;
}

// Uses the same shift by one, with 0 and unknown values falling to ADD: 1 becomes SUBTRACT and 4
// becomes MAX.
static SDL_GPUBlendOp sdl_blend_op(int32_t v)
{
    return v >= 1 && v <= 4 ? (SDL_GPUBlendOp)(v + 1) : SDL_GPU_BLENDOP_ADD;
}

// Blending and the write mask are independent, so a target can mask channels without blending.
// Whatever is not enabled stays zeroed, and SDL then overwrites the target or writes all channels.
static SDL_GPUColorTargetBlendState sdl_blend_state(const KelvoBlendState *blend)
{
    SDL_GPUColorTargetBlendState out = {};
    if (blend->enabled) {
        out.src_color_blendfactor = sdl_blend_factor(blend->src_color);
        out.dst_color_blendfactor = sdl_blend_factor(blend->dst_color);
        out.color_blend_op = sdl_blend_op(blend->color_op);
        out.src_alpha_blendfactor = sdl_blend_factor(blend->src_alpha);
        out.dst_alpha_blendfactor = sdl_blend_factor(blend->dst_alpha);
        out.alpha_blend_op = sdl_blend_op(blend->alpha_op);
        out.enable_blend = true;
    }
    if (blend->write_mask_enabled) {
        out.color_write_mask = blend->write_mask;
        out.enable_color_write_mask = true;
    }
    return out;
}

// Indexed directly by the attribute's format number, so the order is part of the interface: 2
// means three floats and 4 means four normalized bytes. Adding an entry also means raising the
// bound checked in Kelvo_CreateGraphicsPipeline.
static const SDL_GPUVertexElementFormat vertex_formats[8] = {
    SDL_GPU_VERTEXELEMENTFORMAT_FLOAT,       SDL_GPU_VERTEXELEMENTFORMAT_FLOAT2,
    SDL_GPU_VERTEXELEMENTFORMAT_FLOAT3,      SDL_GPU_VERTEXELEMENTFORMAT_FLOAT4,
    SDL_GPU_VERTEXELEMENTFORMAT_UBYTE4_NORM, SDL_GPU_VERTEXELEMENTFORMAT_SHORT2_NORM,
    SDL_GPU_VERTEXELEMENTFORMAT_SHORT4_NORM, SDL_GPU_VERTEXELEMENTFORMAT_UINT,
};

// Checks shaders, sample count and target formats before allocating anything, so those early
// returns need no cleanup. It then builds temporary vertex-layout arrays, creates the pipeline and
// frees the arrays. Invalid descriptions return null without a message; only a failure in SDL is
// reported.
KelvoGraphicsPipeline *Kelvo_CreateGraphicsPipeline(const KelvoGraphicsPipelineDesc *desc)
{
    if (!g_kelvo.render.device || !desc || !desc->vertex_shader || !desc->fragment_shader ||
        !desc->vertex_shader->shader || !desc->fragment_shader->shader || desc->vertex_shader->stage != 0 ||
        desc->fragment_shader->stage != 1)
        return nullptr;
    int32_t samples = desc->sample_count;
    // Zero is allowed and means one sample, as the mapping further down shows.
    if (samples != 0 && samples != 1 && samples != 2 && samples != 4 && samples != 8) return nullptr;

    SDL_GPUColorTargetDescription colors[4] = {};
    uint32_t color_count = 0;
    // A target list takes precedence, and the single color_format with its blend state is used
    // only when the list is empty. With neither, color_count stays 0 and the pipeline has no color
    // output, as a depth-only pass needs.
    if (desc->color_target_count > 0) {
        if (desc->color_target_count > 4 || !desc->color_targets) return nullptr;
        for (uint32_t i = 0; i < desc->color_target_count; ++i) {
            colors[i].format = KelvoRender_SdlTextureFormat(desc->color_targets[i].format);
            // A format without an SDL equivalent stops creation here, before SDL sees it.
            if (colors[i].format == SDL_GPU_TEXTUREFORMAT_INVALID) return nullptr;
            colors[i].blend_state = sdl_blend_state(&desc->color_targets[i].blend);
        }
        color_count = desc->color_target_count;
    } else if (desc->color_format != 0) {
        colors[0].format = KelvoRender_SdlTextureFormat(desc->color_format);
        if (colors[0].format == SDL_GPU_TEXTUREFORMAT_INVALID) return nullptr;
        colors[0].blend_state = sdl_blend_state(&desc->blend);
        color_count = 1;
    }
    SDL_GPUTextureFormat depth_format = SDL_GPU_TEXTUREFORMAT_INVALID;
    // Zero means no depth attachment, while a nonzero format that cannot be mapped is an error.
    // Both give INVALID, so they are told apart here.
    if (desc->depth_format != 0) {
        depth_format = KelvoRender_SdlTextureFormat(desc->depth_format);
        if (depth_format == SDL_GPU_TEXTUREFORMAT_INVALID) return nullptr;
    }
    if (desc->vertex_buffer_count > 0 && !desc->vertex_buffers) return nullptr;

    SDL_GPUVertexBufferDescription *buffers = nullptr;
    SDL_GPUVertexAttribute *attributes = nullptr;
    if (desc->vertex_buffer_count > 0) {
        buffers = (SDL_GPUVertexBufferDescription *)SDL_calloc(desc->vertex_buffer_count, sizeof *buffers);
        if (!buffers) return nullptr;
        for (uint32_t i = 0; i < desc->vertex_buffer_count; ++i) {
            buffers[i].slot = desc->vertex_buffers[i].slot;
            buffers[i].pitch = desc->vertex_buffers[i].pitch;
            buffers[i].input_rate = desc->vertex_buffers[i].per_instance ? SDL_GPU_VERTEXINPUTRATE_INSTANCE
                                                                         : SDL_GPU_VERTEXINPUTRATE_VERTEX;
            // SDL requires this field to be 0; stepping per instance is selected by the input rate
            // alone.
            buffers[i].instance_step_rate = 0;
        }
    }
    // A missing attribute array counts as no attributes whatever the stated count, which suits
    // shaders that generate their vertices.
    uint32_t attribute_count = desc->vertex_attributes ? desc->vertex_attribute_count : 0;
    if (attribute_count > 0) {
        attributes = (SDL_GPUVertexAttribute *)SDL_calloc(attribute_count, sizeof *attributes);
        for (uint32_t i = 0; attributes && i < attribute_count; ++i) {
            const KelvoVertexAttribute *a = &desc->vertex_attributes[i];
            // An unknown format drops the array and leaves it null, so the check after the loop
            // handles it just like a failed allocation and also frees the buffer descriptions.
            if (a->format > 7) {
                SDL_free(attributes);
                attributes = nullptr;
                break;
            }
            attributes[i] = {a->location, a->buffer_slot, vertex_formats[a->format], a->offset};
        }
        if (!attributes) {
            SDL_free(buffers);
            return nullptr;
        }
    }

    SDL_GPUGraphicsPipelineCreateInfo info = {};
    info.vertex_shader = desc->vertex_shader->shader;
    info.fragment_shader = desc->fragment_shader->shader;
    info.vertex_input_state.vertex_buffer_descriptions = buffers;
    info.vertex_input_state.num_vertex_buffers = desc->vertex_buffer_count;
    info.vertex_input_state.vertex_attributes = attributes;
    info.vertex_input_state.num_vertex_attributes = attribute_count;
    // Unlisted values fall back to a triangle list, so a zeroed description draws ordinary
    // triangles.
    info.primitive_type = desc->primitive_type == 1   ? SDL_GPU_PRIMITIVETYPE_LINELIST
                          : desc->primitive_type == 2 ? SDL_GPU_PRIMITIVETYPE_POINTLIST
                          : desc->primitive_type == 3 ? SDL_GPU_PRIMITIVETYPE_TRIANGLESTRIP
                                                      : SDL_GPU_PRIMITIVETYPE_TRIANGLELIST;
    info.rasterizer_state.fill_mode = SDL_GPU_FILLMODE_FILL;
    // Zero or an unlisted value disables culling. Which side counts as front is fixed to
    // counter-clockwise winding just below, so meshes wound the other way have 1 and 2 swapped in
    // effect.
    info.rasterizer_state.cull_mode = desc->cull_mode == 1   ? SDL_GPU_CULLMODE_FRONT
                                      : desc->cull_mode == 2 ? SDL_GPU_CULLMODE_BACK
                                                             : SDL_GPU_CULLMODE_NONE;
    info.rasterizer_state.front_face = SDL_GPU_FRONTFACE_COUNTER_CLOCKWISE;
    info.rasterizer_state.depth_bias_constant_factor = desc->depth_bias_constant;
    info.rasterizer_state.depth_bias_clamp = desc->depth_bias_clamp;
    info.rasterizer_state.depth_bias_slope_factor = desc->depth_bias_slope;
    info.rasterizer_state.enable_depth_bias = desc->depth_bias != 0;
    // Geometry outside the depth range is clipped instead of having its depth clamped.
    info.rasterizer_state.enable_depth_clip = true;
    // Must match the sample count of the render pass the pipeline is used in;
    // Kelvo_RenderPassGetSampleCount returns that value.
    info.multisample_state.sample_count = samples == 2   ? SDL_GPU_SAMPLECOUNT_2
                                          : samples == 4 ? SDL_GPU_SAMPLECOUNT_4
                                          : samples == 8 ? SDL_GPU_SAMPLECOUNT_8
                                                         : SDL_GPU_SAMPLECOUNT_1;
    info.depth_stencil_state.compare_op = KelvoRender_SdlCompareOp(desc->depth_compare);
    // Depth test and depth write are separate switches. Stencil testing stays off because its
    // fields are left zeroed.
    info.depth_stencil_state.enable_depth_test = desc->depth_test != 0;
    info.depth_stencil_state.enable_depth_write = desc->depth_write != 0;
    info.target_info.color_target_descriptions = colors;
    info.target_info.num_color_targets = color_count;
    info.target_info.depth_stencil_format = depth_format;
    info.target_info.has_depth_stencil_target = depth_format != SDL_GPU_TEXTUREFORMAT_INVALID;

    KelvoGraphicsPipeline *pipeline = (KelvoGraphicsPipeline *)SDL_calloc(1, sizeof *pipeline);
    if (pipeline) {
        pipeline->pipeline = SDL_CreateGPUGraphicsPipeline(g_kelvo.render.device, &info);
        if (!pipeline->pipeline) {
            KelvoRender_Error("SDL_CreateGPUGraphicsPipeline failed: %s", KelvoRender_SdlError());
            SDL_free(pipeline);
            pipeline = nullptr;
        }
    }
    // Reached on success and on failure. The arrays only have to outlive the creation call, and
    // freeing a null one does nothing.
    SDL_free(buffers);
    SDL_free(attributes);
    return pipeline;
}

void Kelvo_DestroyGraphicsPipeline(KelvoGraphicsPipeline *pipeline)
{
    if (!pipeline) return;
    if (g_kelvo.render.device) SDL_ReleaseGPUGraphicsPipeline(g_kelvo.render.device, pipeline->pipeline);
    SDL_free(pipeline);
}
