// Execute buffers recorded into scene buffers, and scene segments drawn in one render pass.
#include <stdlib.h>
#include <string.h>

#include "legacy_api/d3d.h"
#include "platform/kelvo.h"
#include "platform/log.h"

// Caps the vertices gathered for one scene segment. The largest offset still fits the signed
// vertex_offset of a draw record, and at 32 bytes a vertex the upload size is 0x7FFFFFF * 32 =
// 0xFFFFFFE0, just inside 32 bits.
#define D3D_MAX_SCENE_VERTICES 0x7FFFFFFu

// A stretch of consecutive triangles drawn with one texture handle and one set of state words.
// first_index counts from the start of the index scratch, so it has to be rebased before it means
// anything in the scene's index array.
struct D3DRun {
    uint32_t texture_handle;
    uint32_t state[D3D_STATE_WORDS];
    uint32_t first_index, index_count;
};
static_assert(sizeof(D3DRun) == 44, "a run is 44 bytes");

// Cached pipeline in a singly linked list. The key is plain 32-bit words without padding, which is
// what lets pipeline_for compare it with memcmp. Entries stay until D3DCompat_Shutdown, so draw
// records may hold the bare pipeline pointer.
struct D3DPipelineEntry {
    uint32_t key[8];
    KelvoGraphicsPipeline *pipeline;
    D3DPipelineEntry *next;
};

struct D3DSamplerEntry {
    uint32_t key[3];
    KelvoSampler *sampler;
    D3DSamplerEntry *next;
};

// Work arrays reused by each D3DCompat_ExecuteBuffer call and overwritten from the start, so
// nothing in them outlives a call. Capacities count elements, not bytes.
static uint16_t *g_d3dIndexScratch;
static uint32_t g_d3dIndexScratchCapacity;
static D3DRun *g_d3dRunScratch;
static uint32_t g_d3dRunScratchCapacity;
D3DPipelineEntry *g_d3dPipelineCache;
D3DSamplerEntry *g_d3dSamplerCache;
KelvoShader *g_d3dVertexShader;
KelvoShader *g_d3dFragmentShader;
KelvoTexture *g_d3dWhiteTexture;

// Returns 0 so that a failing function can report and leave in one statement.
static int fatal(const char *text)
{
    Kelvo_RequestFatalRendererError(text);
    return 0;
}

// Turns one render-state token into the form the pipeline and sampler keys use. The texture handle
// is kept outside the words, so a run has to compare both to notice a change.
static void apply_state(D3DRenderState *state, uint32_t type, uint32_t value)
{
    uint32_t *w = state->words;
    switch (type) {
        case D3DRENDERSTATE_TEXTUREHANDLE:
            state->texture_handle = value;
            break;
        case D3DRENDERSTATE_TEXTUREADDRESS:
            w[D3D_STATE_WRAP] = value == D3DTADDRESS_CLAMP ? 0 : 1;
            break;
        case D3DRENDERSTATE_ZWRITEENABLE:
            w[D3D_STATE_DEPTH_WRITE] = value != 0;
            break;
        case D3DRENDERSTATE_ALPHATESTENABLE:
            w[D3D_STATE_ALPHA_TEST] = value != 0;
            break;
        case D3DRENDERSTATE_TEXTUREMAG:
            w[D3D_STATE_MAG_FILTER] = value;
            break;
        case D3DRENDERSTATE_TEXTUREMIN:
            // Values outside 1 to 6 fall back to 1, so sampler_for sees only filters it can
            // decode. For example 0 and 9 both become 1.
            w[D3D_STATE_MIN_FILTER] = value >= 1 && value <= 6 ? value : 1;
            break;
        case D3DRENDERSTATE_TEXTUREMAPBLEND:
            w[D3D_STATE_TEXTURE_BLEND] = value;
            break;
        case D3DRENDERSTATE_ZFUNC: {
            // A value of 4 is stored as 2, for instance, and values of 8 or more as 0. A stored 0
            // together with depth write off makes pipeline_for leave the depth test off.
            static const uint32_t compare[8] = {0, 0, 1, 3, 2, 4, 0, 5};  // by D3DCMP value
            w[D3D_STATE_DEPTH_COMPARE] = value < 8 ? compare[value] : 0;
            break;
        }
        case D3DRENDERSTATE_ALPHABLENDENABLE:
            w[D3D_STATE_ALPHA_BLEND] = value != 0;
            break;
        case D3DRENDERSTATE_FOGENABLE:
            if (value) Kelvo_LogWarn("kelvo.dx5", "std3D fog is not implemented yet");
            break;
        // These tokens are accepted without touching the tracked state; listing them keeps them
        // away from the warning in the default branch.
        case D3DRENDERSTATE_MONOENABLE:
        case D3DRENDERSTATE_SRCBLEND:
        case D3DRENDERSTATE_DESTBLEND:
        case D3DRENDERSTATE_ALPHAFUNC:
        case D3DRENDERSTATE_FOGCOLOR:
        case D3DRENDERSTATE_FOGTABLEMODE:
        case D3DRENDERSTATE_FOGTABLESTART:
        case D3DRENDERSTATE_FOGTABLEEND:
            break;
        default:
            Kelvo_LogWarn("kelvo.dx5", "Unexpected D3DRENDERSTATE token %u in execute buffer", type);
            break;
    }
}

// Walks the instruction stream; with runs null only the render state is tracked.
static void walk(const D3DExecBuf *buffer, D3DRenderState *state, D3DRun *runs, uint32_t *run_count,
                 uint32_t *index_count)
{
    // The caller must already have checked offset and length against the buffer size, because the
    // walk trusts these two bounds.
    const uint8_t *at = buffer->data + buffer->instruction_offset;
    const uint8_t *end = at + buffer->instruction_length;
    while ((size_t)(end - at) >= sizeof(D3DINSTRUCTION)) {
        D3DINSTRUCTION instruction;
        // Records are copied out with memcpy because the stream gives no promise of alignment.
        memcpy(&instruction, at, sizeof instruction);
        // Widened before multiplying; the largest body is 65,535 * 255 = 16,711,425 bytes.
        size_t body = (size_t)instruction.wCount * instruction.bSize;
        // A body that runs past the end stops the walk. Instructions handled before it keep their
        // effect.
        if (body > (size_t)(end - at) - sizeof instruction) return;
        const uint8_t *record = at + sizeof instruction;
        // Moves to the next instruction before this one is handled, so a break out of any case,
        // even for records that are too short, resumes at the right place.
        at = record + body;
        switch (instruction.bOpcode) {
            case D3DOP_TRIANGLE:
                // In tracking mode the index scratch and both counters must not be touched, since
                // the caller passes null for them.
                if (!runs || instruction.bSize < sizeof(D3DTRIANGLE)) break;
                for (uint32_t i = 0; i < instruction.wCount; i++, record += instruction.bSize) {
                    D3DTRIANGLE triangle;
                    memcpy(&triangle, record, sizeof triangle);
                    // A triangle that names a vertex outside this buffer is dropped alone. The
                    // loop still advances record, so the following triangles are read correctly.
                    if (triangle.wV1 >= buffer->vertex_count || triangle.wV2 >= buffer->vertex_count ||
                        triangle.wV3 >= buffer->vertex_count)
                        continue;
                    // A run is opened by a triangle, not by a state change. With texture 5, a
                    // triangle, texture 7, texture 5 and another triangle, the state matches again
                    // at the second triangle and both land in one run of 6 indices.
                    D3DRun *last = *run_count ? &runs[*run_count - 1] : nullptr;
                    if (!last || last->texture_handle != state->texture_handle ||
                        memcmp(last->state, state->words, sizeof last->state) != 0) {
                        last = &runs[(*run_count)++];
                        last->texture_handle = state->texture_handle;
                        memcpy(last->state, state->words, sizeof last->state);
                        last->first_index = *index_count;
                        last->index_count = 0;
                    }
                    g_d3dIndexScratch[(*index_count)++] = triangle.wV1;
                    g_d3dIndexScratch[(*index_count)++] = triangle.wV2;
                    g_d3dIndexScratch[(*index_count)++] = triangle.wV3;
                    last->index_count += 3;
                }
                break;
            case D3DOP_STATERENDER:
                // Changes apply in stream order, so they affect the triangles after them and leave
                // earlier runs alone.
                if (instruction.bSize < sizeof(D3DSTATE)) break;
                for (uint32_t i = 0; i < instruction.wCount; i++, record += instruction.bSize) {
                    D3DSTATE change;
                    memcpy(&change, record, sizeof change);
                    apply_state(state, change.dtstTransformStateType, change.dwArg[0]);
                }
                break;
            // The vertices arrive as D3DTLVERTEX, already transformed and lit, so there is no
            // vertex work to do here.
            case D3DOP_PROCESSVERTICES:
                break;
            case D3DOP_EXIT:
                return;
            default:
                Kelvo_LogWarn("kelvo.dx5", "Unexpected execute-buffer opcode %u", instruction.bOpcode);
                break;
        }
    }
}

// Grows to exactly the size asked for. The pointer and capacity change only after realloc
// succeeds; on failure the old block and its contents remain valid.
static int grow(void **array, uint32_t *capacity, uint32_t need, size_t element)
{
    if (*capacity >= need) return 1;
    void *grown = realloc(*array, (size_t)need * element);
    if (!grown) return 0;
    *array = grown;
    *capacity = need;
    return 1;
}

// Doubling from at least 256 entries; the exact need when doubling overflows.
static int grow_doubling(void **array, uint32_t *capacity, uint32_t need, size_t element)
{
    if (*capacity >= need) return 1;
    // The size is 64-bit so that doubling cannot wrap. A capacity of 256 and a need of 600 gives
    // 512, then 1,024.
    uint64_t size = *capacity < 256 ? 256 : *capacity;
    while (size < need) size *= 2;
    if (size > 0xFFFFFFFFu) size = need;
    return grow(array, capacity, (uint32_t)size, element);
}

// Provides the texture used by runs that have none of their own; sampling it yields full white.
static int ensure_white_texture(void)
{
    if (g_d3dWhiteTexture) return 1;
    KelvoTextureDesc desc = {1,
                             1,
                             1,
                             KELVO_TEXTURE_FORMAT_RGBA8,
                             KELVO_TEXTURE_USAGE_SAMPLED | KELVO_TEXTURE_USAGE_UPLOAD,
                             0,
                             "classic white fallback"};
    KelvoTexture *texture = Kelvo_CreateTexture(&desc);
    if (!texture) return fatal("classic white fallback texture creation");
    static const uint8_t white[4] = {255, 255, 255, 255};
    KelvoTextureUpload upload = {};
    upload.texture = texture;
    upload.width = 1;
    upload.height = 1;
    upload.pixels = white;
    upload.pitch = 4;
    upload.pixel_format = KELVO_PIXEL_FORMAT_ABGR8888;
    upload.color_encoding = 1;
    // The global is set only after the upload succeeds, so a failed attempt leaves it null and a
    // later call starts again.
    if (!Kelvo_UploadTextureData(&upload)) {
        Kelvo_DestroyTexture(texture);
        return fatal("classic white fallback texture upload");
    }
    g_d3dWhiteTexture = texture;
    return 1;
}

// Each shader is loaded once and kept. If the fragment shader fails, the vertex shader stays
// loaded and the next call retries just the missing one.
static int load_shaders(void)
{
    if (!g_d3dVertexShader) {
        KelvoShaderDesc desc = {"kelvo_dx5_projected_triangle.vert", 0, 0, 1, 0};
        g_d3dVertexShader = Kelvo_CreateShader(&desc);
        if (!g_d3dVertexShader) {
            Kelvo_LogError("kelvo.dx5", "Failed to load DX5 projected triangle vertex shader");
            return 0;
        }
    }
    if (!g_d3dFragmentShader) {
        KelvoShaderDesc desc = {"kelvo_dx5_projected_triangle.frag", 1, 1, 1, 0};
        g_d3dFragmentShader = Kelvo_CreateShader(&desc);
        if (!g_d3dFragmentShader) {
            Kelvo_LogError("kelvo.dx5", "Failed to load DX5 projected triangle fragment shader");
            return 0;
        }
    }
    return 1;
}

// Looks the state up in the cache and builds a pipeline on a miss. Equal keys give the same
// pointer, which the flush relies on to skip repeated binds. Returns null on failure.
static KelvoGraphicsPipeline *pipeline_for(const uint32_t *state)
{
    // The depth test is enabled when either a comparison or depth writing is wanted, so compare 0
    // with write 1 still turns it on. Alpha test and texture blend do not alter the description
    // below; they reach the fragment shader as uniforms, yet still separate the cache entries.
    uint32_t key[8] = {KELVO_TEXTURE_FORMAT_RGBA8,
                       KELVO_TEXTURE_FORMAT_D16,
                       state[D3D_STATE_DEPTH_COMPARE] != 0 || state[D3D_STATE_DEPTH_WRITE] != 0,
                       state[D3D_STATE_DEPTH_WRITE],
                       state[D3D_STATE_DEPTH_COMPARE],
                       state[D3D_STATE_ALPHA_TEST],
                       state[D3D_STATE_ALPHA_BLEND],
                       state[D3D_STATE_TEXTURE_BLEND]};
    for (D3DPipelineEntry *entry = g_d3dPipelineCache; entry; entry = entry->next)
        if (memcmp(entry->key, key, sizeof key) == 0) return entry->pipeline;
    if (!load_shaders()) return nullptr;
    static const KelvoVertexBufferLayout layout = {0, sizeof(D3DGpuVertex), 0};
    // The offsets 0, 16 and 24 must match D3DGpuVertex as convert_vertex fills it: position with
    // rhw, then the two packed colours, then the texture coordinates.
    static const KelvoVertexAttribute attributes[3] = {{0, 0, 3, 0}, {1, 0, 4, 16}, {2, 0, 1, 24}};
    KelvoGraphicsPipelineDesc desc = {};
    desc.vertex_shader = g_d3dVertexShader;
    desc.fragment_shader = g_d3dFragmentShader;
    desc.vertex_buffers = &layout;
    desc.vertex_buffer_count = 1;
    desc.vertex_attributes = attributes;
    desc.vertex_attribute_count = 3;
    desc.color_format = KELVO_TEXTURE_FORMAT_RGBA8;
    desc.depth_format = KELVO_TEXTURE_FORMAT_D16;
    desc.depth_test = (int32_t)key[2];
    desc.depth_write = (int32_t)key[3];
    desc.depth_compare = (int32_t)key[4];
    // The factors are fixed because apply_state ignores the source and destination blend tokens;
    // the state only switches blending on or off.
    if (key[6]) {
        desc.blend.enabled = 1;
        desc.blend.src_color = desc.blend.src_alpha = 6;
        desc.blend.dst_color = desc.blend.dst_alpha = 7;
    }
    KelvoGraphicsPipeline *pipeline = Kelvo_CreateGraphicsPipeline(&desc);
    // A null entry means that either the pipeline or its list node could not be made, so one
    // branch handles both. Nothing is cached then, and a later run with this key tries again.
    D3DPipelineEntry *entry = pipeline ? (D3DPipelineEntry *)calloc(1, sizeof(D3DPipelineEntry)) : nullptr;
    if (!entry) {
        Kelvo_DestroyGraphicsPipeline(pipeline);
        Kelvo_LogError("kelvo.dx5", "Failed to create projected triangle pipeline");
        return nullptr;
    }
    memcpy(entry->key, key, sizeof key);
    entry->pipeline = pipeline;
    entry->next = g_d3dPipelineCache;
    g_d3dPipelineCache = entry;
    return pipeline;
}

// Works like pipeline_for, with a key of min filter, mag filter and wrap mode.
static KelvoSampler *sampler_for(const uint32_t *state)
{
    uint32_t key[3] = {state[D3D_STATE_MIN_FILTER], state[D3D_STATE_MAG_FILTER], state[D3D_STATE_WRAP]};
    for (D3DSamplerEntry *entry = g_d3dSamplerCache; entry; entry = entry->next)
        if (memcmp(entry->key, key, sizeof key) == 0) return entry->sampler;
    uint32_t f = key[0];
    KelvoSamplerDesc desc = {};
    // The single min filter value is split into three settings. Filter 6 sets min_filter and
    // mipmap_mode to 1 with max_lod 16, while filter 1 sets all three to 0, which holds sampling
    // at the base level.
    desc.min_filter = f == 2 || f == 4 || f == 6;
    desc.mipmap_mode = f == 5 || f == 6;
    desc.max_lod = f >= 3 && f <= 6 ? 16.0f : 0.0f;
    desc.mag_filter = key[1] == 2;
    int32_t address = key[2] == 1 ? 1 : 0;
    desc.address_u = desc.address_v = desc.address_w = address;
    KelvoSampler *sampler = Kelvo_CreateSampler(&desc);
    D3DSamplerEntry *entry = sampler ? (D3DSamplerEntry *)calloc(1, sizeof(D3DSamplerEntry)) : nullptr;
    if (!entry) {
        Kelvo_DestroySampler(sampler);
        Kelvo_LogError("kelvo.dx5", "Failed to create std3D sampler");
        return nullptr;
    }
    memcpy(entry->key, key, sizeof key);
    entry->sampler = sampler;
    entry->next = g_d3dSamplerCache;
    g_d3dSamplerCache = entry;
    return sampler;
}

// Positions stay in screen space; the segment rectangle travels to the vertex shader separately as
// uniforms.
static void convert_vertex(const D3DTLVERTEX *in, D3DGpuVertex *out)
{
    out->x = in->sx;
    out->y = in->sy;
    out->z = in->sz;
    out->rhw = in->rhw;
    const D3DCOLOR colors[2] = {in->color, in->specular};
    uint8_t *bytes[2] = {out->diffuse, out->specular};
    for (int i = 0; i < 2; i++) {
        // D3DCOLOR holds alpha in the top byte, then red, green and blue, while the output wants
        // red first. 0x80FF4020 becomes the bytes FF, 40, 20, 80.
        bytes[i][0] = (uint8_t)(colors[i] >> 16);
        bytes[i][1] = (uint8_t)(colors[i] >> 8);
        bytes[i][2] = (uint8_t)colors[i];
        bytes[i][3] = (uint8_t)(colors[i] >> 24);
    }
    out->u = in->tu;
    out->v = in->tv;
}

// Records a buffer's triangles into the scene arrays without drawing them;
// D3DCompat_FlushSceneSegment does that later. The scene counts are raised last, so a failure on
// the way leaves the earlier draws of the segment intact.
int D3DCompat_ExecuteBuffer(D3DDevice *device, D3DExecBuf *buffer)
{
    // The offset is tested before it is subtracted from the size, so the subtraction cannot wrap.
    // At most 65,536 vertices are accepted because triangle indices are 16 bits wide.
    if (!device || !buffer || !buffer->data || buffer->vertex_count > 65536 ||
        buffer->instruction_offset > buffer->size ||
        buffer->instruction_length > buffer->size - buffer->instruction_offset || !device->in_scene)
        return 0;
    // With nothing to draw or nowhere to draw it, the stream is still walked, because later
    // buffers inherit the render state it leaves behind.
    if (buffer->vertex_count == 0 || g_ddClassicFlightRenderingSuppressed || !device->target ||
        !device->target->draw_target) {
        walk(buffer, &device->state, nullptr, nullptr, nullptr);
        return 1;
    }
    if (!device->segment_open) D3DCompat_OpenSegment(device);
    // One entry per instruction byte is more than enough: a triangle record takes at least 6 bytes
    // and yields 3 indices and at most 1 run. This is why walk can write without checking
    // capacity.
    uint32_t scratch = buffer->instruction_length;
    if (!grow((void **)&g_d3dIndexScratch, &g_d3dIndexScratchCapacity, scratch, sizeof(uint16_t)) ||
        !grow((void **)&g_d3dRunScratch, &g_d3dRunScratchCapacity, scratch, sizeof(D3DRun)))
        return 0;
    if (!ensure_white_texture()) return 0;
    D3DRenderState state = device->state;
    uint32_t run_count = 0, index_count = 0;
    walk(buffer, &state, g_d3dRunScratch, &run_count, &index_count);
    // The state is committed before the scene arrays grow, so it advances even if a later step
    // returns 0.
    device->state = state;
    if (!run_count || !index_count) return 1;

    D3DSceneBuffers *scene = device->scene;
    // Sums are made in 64 bits, so the 32-bit additions below cannot overflow.
    if ((uint64_t)scene->vertex_count + buffer->vertex_count > D3D_MAX_SCENE_VERTICES ||
        (uint64_t)scene->index_count + index_count > 0xFFFFFFFFu ||
        (uint64_t)scene->draw_count + run_count > 0xFFFFFFFFu)
        return 0;
    uint32_t vertex_need = scene->vertex_count + buffer->vertex_count;
    uint32_t index_need = scene->index_count + index_count;
    uint32_t draw_need = scene->draw_count + run_count;
    if (!grow_doubling((void **)&scene->vertices, &scene->vertex_capacity, vertex_need, sizeof(D3DGpuVertex)) ||
        !grow_doubling((void **)&scene->indices, &scene->index_capacity, index_need, sizeof(uint16_t)) ||
        !grow_doubling((void **)&scene->draws, &scene->draw_capacity, draw_need, sizeof(D3DDrawRecord)))
        return 0;
    const D3DTLVERTEX *vertices = (const D3DTLVERTEX *)buffer->data;
    for (uint32_t i = 0; i < buffer->vertex_count; i++) {
        D3DTLVERTEX vertex;
        memcpy(&vertex, &vertices[i], sizeof vertex);
        convert_vertex(&vertex, &scene->vertices[scene->vertex_count + i]);
    }
    // Indices stay relative to this buffer's vertices, and each draw's vertex_offset shifts them.
    // If the scene already holds 100 vertices and 300 indices, a run starting at 6 is drawn from
    // index 306, and its index value 2 fetches vertex 102.
    memcpy(scene->indices + scene->index_count, g_d3dIndexScratch, (size_t)index_count * sizeof(uint16_t));
    for (uint32_t i = 0; i < run_count; i++) {
        const D3DRun *run = &g_d3dRunScratch[i];
        D3DDrawRecord *draw = &scene->draws[scene->draw_count + i];
        memcpy(draw->state, run->state, sizeof draw->state);
        draw->pipeline = pipeline_for(run->state);
        draw->sampler = sampler_for(run->state);
        KelvoTexture *texture = nullptr;
        // Handle 0 means no texture. That case, a handle out of range and an empty slot all end up
        // with the white texture. The record keeps the texture pointer, so the texture must live
        // until the flush.
        if (run->texture_handle && run->texture_handle < device->handle_count)
            texture = device->handles[run->texture_handle];
        draw->texture = texture ? texture : g_d3dWhiteTexture;
        const float uniforms[8] = {(float)device->segment_rect.x,
                                   (float)device->segment_rect.y,
                                   (float)device->segment_rect.w,
                                   (float)device->segment_rect.h,
                                   1.0f,
                                   0,
                                   0,
                                   0};
        memcpy(draw->vertex_uniforms, uniforms, sizeof uniforms);
        draw->first_index = scene->index_count + run->first_index;
        draw->index_count = run->index_count;
        draw->vertex_offset = (int32_t)scene->vertex_count;
        // Returning here leaves the counts unchanged, so the records written so far are ignored
        // and the next buffer overwrites them.
        if (!draw->pipeline || !draw->sampler || !draw->texture) return 0;
    }
    scene->vertex_count = vertex_need;
    scene->index_count = index_need;
    scene->draw_count = draw_need;
    return 1;
}

// Replaces a GPU buffer that is too small: at least 4,096 bytes, doubled until it fits.
static int ensure_gpu_buffer(KelvoBuffer **buffer, uint32_t *capacity, uint64_t need, uint32_t usage, const char *label)
{
    // A buffer that is already large enough is kept, even when the need has shrunk.
    if (*buffer && *capacity >= need) return 1;
    // A need of 5,000 bytes gives 8,192. Past 32 bits the exact need is tried instead, and a need
    // that is itself over 32 bits creates nothing.
    uint64_t size = *capacity < 4096 ? 4096 : *capacity;
    while (size < need) size *= 2;
    if (size > 0xFFFFFFFFu) size = need;
    KelvoBufferDesc desc = {(uint32_t)size, usage, 0, label};
    KelvoBuffer *fresh = need <= 0xFFFFFFFFu ? Kelvo_CreateBuffer(&desc) : nullptr;
    if (!fresh) {
        Kelvo_LogError("kelvo.dx5", "Failed to create %s buffer for %u bytes", label, (uint32_t)size);
        return 0;
    }
    // The old buffer goes only once its replacement exists. Its contents are not carried over, as
    // the flush uploads the whole arrays afterwards.
    Kelvo_DestroyBuffer(*buffer);
    *buffer = fresh;
    *capacity = (uint32_t)size;
    return 1;
}

// Empties the scene but keeps its arrays and GPU buffers for the next segment. The target is
// marked as newer on the GPU, so its CPU pixels no longer count as current. The caller must have
// checked device->target.
static void end_segment(D3DDevice *device)
{
    D3DSceneBuffers *scene = device->scene;
    scene->vertex_count = scene->index_count = scene->draw_count = 0;
    device->segment_open = 0;
    device->segment_depth_clear = 0;
    device->target->depth_upload_pending = 0;
    device->target->gpu_newer = 1;
}

// Draws the whole open segment in one render pass and closes it. Having no open segment counts as
// success, so callers can flush before any access to the target. If a step before submission
// fails, the segment stays open with its counts.
int D3DCompat_FlushSceneSegment(D3DDevice *device)
{
    if (!device || !device->segment_open) return 1;
    D3DSceneBuffers *scene = device->scene;
    DDSurface *target = device->target;
    if (!scene || !target || !target->draw_target) return fatal("Direct3D scene-segment validation");
    // A segment without draws still goes through the pass, because it may carry a depth clear or a
    // depth upload.
    if (scene->draw_count) {
        if (scene->vertex_count < 1 || scene->vertex_count > D3D_MAX_SCENE_VERTICES || !scene->index_count ||
            !ensure_gpu_buffer(&scene->vertex_buffer, &scene->vertex_buffer_capacity,
                               (uint64_t)scene->vertex_count * sizeof(D3DGpuVertex), KELVO_BUFFER_USAGE_VERTEX,
                               "projected vertex") ||
            !ensure_gpu_buffer(&scene->index_buffer, &scene->index_buffer_capacity,
                               (uint64_t)scene->index_count * sizeof(uint16_t), KELVO_BUFFER_USAGE_INDEX,
                               "projected index"))
            return fatal("Direct3D scene buffer creation");
    }
    KelvoCommandBuffer *command_buffer = Kelvo_AcquireCommandBuffer();
    if (!command_buffer) return fatal("Direct3D command-buffer acquisition");
    if (scene->draw_count) {
        // These 32-bit products cannot wrap, since ensure_gpu_buffer has already refused anything
        // larger. The uploads are recorded ahead of the pass that reads them.
        KelvoBufferUpload uploads[2] = {
            {scene->vertex_buffer, 0, scene->vertices, scene->vertex_count * (uint32_t)sizeof(D3DGpuVertex)},
            {scene->index_buffer, 0, scene->indices, scene->index_count * (uint32_t)sizeof(uint16_t)},
        };
        if (!Kelvo_UploadBufferBatchCmd(command_buffer, uploads, 2)) {
            Kelvo_CancelCommandBuffer(command_buffer);
            return fatal("Direct3D scene buffer upload");
        }
    }
    KelvoRect whole = {0, 0, target->width, target->height};
    if (target->depth_upload_pending && target->depth_target) {
        // The clear has to come before the CPU depth is copied in. Left to the main pass, it would
        // wipe out the upload, so it gets a pass of its own and the flag is dropped.
        if (device->segment_depth_clear) {
            KelvoRenderPassDesc clear = {};
            clear.depth_target = target->depth_target;
            clear.depth_clear = 1;
            clear.clear_depth = device->segment_depth_value;
            clear.command_buffer = command_buffer;
            clear.label = "DX5 Direct3D depth clear before CPU update";
            KelvoRenderPass *pass = Kelvo_BeginRenderPass(&clear);
            if (!pass) {
                Kelvo_CancelCommandBuffer(command_buffer);
                return fatal("Direct3D depth-surface upload");
            }
            Kelvo_EndRenderPass(pass);
            device->segment_depth_clear = 0;
        }
        const KelvoRect *r = &target->depth_upload_rect;
        // Depth texels are 16 bits, hence the factor 2: a 640 by 480 region is 614,400 bytes.
        if (!Kelvo_UploadDepthTargetD16RegionCmd(command_buffer, target->depth_target, r->x, r->y, r->w, r->h,
                                                 target->depth_upload, (uint64_t)r->w * (uint64_t)r->h * 2)) {
            Kelvo_CancelCommandBuffer(command_buffer);
            return fatal("Direct3D depth-surface upload");
        }
    }
    KelvoRenderPassDesc desc = {};
    desc.color_target = target->draw_target;
    desc.depth_target = target->depth_target;
    desc.depth_clear = device->segment_depth_clear ? 1 : 0;
    desc.clear_depth = device->segment_depth_value;
    // An unset segment rectangle, with width 0, means the whole target.
    desc.viewport = device->segment_rect.w > 0 ? device->segment_rect : whole;
    desc.scissor = desc.viewport;
    desc.command_buffer = command_buffer;
    desc.label = "DX5 Direct3D scene segment";
    KelvoRenderPass *pass = Kelvo_BeginRenderPass(&desc);
    if (!pass) {
        Kelvo_CancelCommandBuffer(command_buffer);
        return fatal("Direct3D render-pass creation");
    }
    if (scene->draw_count) {
        Kelvo_BindVertexBuffer(pass, 0, scene->vertex_buffer, 0);
        Kelvo_BindIndexBuffer(pass, scene->index_buffer, 2, 0);
        // Bindings persist within the pass, so each one is repeated only when it differs from the
        // previous draw. The first draw has no previous and binds everything.
        const D3DDrawRecord *previous = nullptr;
        float fragment_bound[4] = {};
        for (uint32_t i = 0; i < scene->draw_count; i++) {
            const D3DDrawRecord *draw = &scene->draws[i];
            if (!previous || draw->pipeline != previous->pipeline) Kelvo_BindGraphicsPipeline(pass, draw->pipeline);
            if (!previous || memcmp(draw->vertex_uniforms, previous->vertex_uniforms, sizeof draw->vertex_uniforms))
                Kelvo_BindUniformData(pass, 0, 0, draw->vertex_uniforms, sizeof draw->vertex_uniforms);
            if (!previous || draw->texture != previous->texture || draw->sampler != previous->sampler)
                Kelvo_BindTextureSampler(pass, 1, 0, draw->texture, draw->sampler);
            float fragment[4] = {(float)draw->state[D3D_STATE_TEXTURE_BLEND], (float)draw->state[D3D_STATE_ALPHA_TEST],
                                 1.0f, 1.0f};
            // Compared with the values last bound; the zeros it starts with are never relied on,
            // because the first draw always binds.
            if (!previous || memcmp(fragment, fragment_bound, sizeof fragment)) {
                Kelvo_BindUniformData(pass, 1, 0, fragment, sizeof fragment);
                memcpy(fragment_bound, fragment, sizeof fragment);
            }
            Kelvo_DrawIndexed(pass, draw->index_count, draw->first_index, draw->vertex_offset);
            previous = draw;
        }
    }
    Kelvo_EndRenderPass(pass);
    if (!Kelvo_SubmitCommandBuffer(command_buffer)) {
        // The segment is closed even when submission fails, so its geometry is not drawn again in
        // the next one.
        end_segment(device);
        return fatal("Direct3D scene submission");
    }
    end_segment(device);
    return 1;
}

// Frees what the struct owns but not the struct itself. Zeroing it leaves null pointers and zero
// capacities, from which the grow functions can start afresh.
void D3DCompat_DestroySceneBuffers(D3DSceneBuffers *scene)
{
    if (!scene) return;
    Kelvo_DestroyBuffer(scene->vertex_buffer);
    Kelvo_DestroyBuffer(scene->index_buffer);
    free(scene->vertices);
    free(scene->indices);
    free(scene->draws);
    memset(scene, 0, sizeof *scene);
}

// Must run after the last flush, as draw records point into these caches. Pipelines are destroyed
// before the shaders they were built from.
void D3DCompat_Shutdown(void)
{
    while (g_d3dPipelineCache) {
        D3DPipelineEntry *entry = g_d3dPipelineCache;
        g_d3dPipelineCache = entry->next;
        Kelvo_DestroyGraphicsPipeline(entry->pipeline);
        free(entry);
    }
    while (g_d3dSamplerCache) {
        D3DSamplerEntry *entry = g_d3dSamplerCache;
        g_d3dSamplerCache = entry->next;
        Kelvo_DestroySampler(entry->sampler);
        free(entry);
    }
    Kelvo_DestroyShader(g_d3dVertexShader);
    Kelvo_DestroyShader(g_d3dFragmentShader);
    Kelvo_DestroyTexture(g_d3dWhiteTexture);
    free(g_d3dIndexScratch);
    free(g_d3dRunScratch);
    g_d3dVertexShader = g_d3dFragmentShader = nullptr;
    g_d3dWhiteTexture = nullptr;
    g_d3dIndexScratch = nullptr;
    g_d3dRunScratch = nullptr;
    // Capacities are reset along with the pointers; otherwise grow would take a null array for one
    // that is large enough.
    g_d3dIndexScratchCapacity = g_d3dRunScratchCapacity = 0;
}
