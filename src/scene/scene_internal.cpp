/*
 * Fills the render backend's description records and wraps its create calls for the scene's
 * passes. Apart from the white textures the functions keep no state of their own. Those two are
 * cached with the device generation they were made on: each getter first drops textures of another
 * generation, then creates its own if absent, so a device restart needs no extra call. Shader and
 * buffer failures are left to the caller, while a failed white texture also requests a fatal
 * renderer error.
 */
#include "scene/scene_internal.h"

#include <string.h>

#include "platform/log.h"
#include "scene/scene.h"

KelvoShader *KelvoSceneInternal_CompileShader(const char *file, int32_t stage, uint32_t sampler_count,
                                              uint32_t uniform_buffer_count, uint32_t storage_buffer_count)
{
    KelvoShaderDesc desc = {file, stage, sampler_count, uniform_buffer_count, storage_buffer_count};
    KelvoShader *shader = Kelvo_CreateShader(&desc);
    if (!shader) Kelvo_LogError("kelvo.scene", "shader load failed: %s", file ? file : "(null)");
    return shader;
}

KelvoTexture *KelvoSceneInternal_CreateColorRt(KelvoTextureFormat format, int32_t width, int32_t height,
                                               const char *name)
{
    KelvoRenderTargetDesc desc = {width, height, format, 1, 0, name};
    return Kelvo_CreateRenderTarget(&desc);
}

void KelvoSceneInternal_BlendOpaque(KelvoBlendState *blend)
{
    memset(blend, 0, sizeof *blend);
    // A zeroed record has an empty write mask, so all four channels are switched on explicitly.
    blend->write_mask_enabled = 1;
    blend->write_mask = 0xF;
}

void KelvoSceneInternal_BlendMode(int32_t mode, KelvoBlendState *blend)
{
    enum { ZERO = 0, ONE = 1, SRC_ALPHA = 6, ONE_MINUS_SRC_ALPHA = 7 };
    KelvoSceneInternal_BlendOpaque(blend);
    blend->enabled = 1;
    // For a source of 0.8 with alpha 0.5 over a target of 0.4, mode 0 gives 0.4 + 0.2 = 0.6, mode
    // 1 gives 1.2 and mode 2 gives 0.8 + 0.2 = 1.0.
    blend->src_color = mode == 0 ? SRC_ALPHA : ONE;
    blend->dst_color = mode == 1 ? ONE : ONE_MINUS_SRC_ALPHA;
    // Additive drawing leaves the target's alpha untouched; the other modes accumulate coverage in
    // it.
    blend->src_alpha = mode == 1 ? ZERO : ONE;
    blend->dst_alpha = mode == 1 ? ONE : ONE_MINUS_SRC_ALPHA;
}

int KelvoSceneInternal_GrowBuffer(KelvoBuffer **buffer, uint32_t *size, uint32_t bytes, uint32_t first, uint32_t usage,
                                  const char *name)
{
    if (*buffer && *size >= bytes) return 1;
    // Counts in 64 bits so that doubling cannot wrap round and loop forever; `first` must not be
    // zero for the same reason. A 256-byte buffer asked for 1000 bytes goes through 512 to 1024.
    uint64_t grown = *size ? *size : first;
    while (grown < bytes) grown *= 2;
    if (grown > 0xFFFFFFFFull) return 0;
    KelvoBufferDesc desc = {(uint32_t)grown, usage, 0, name};
    // The new buffer is made before the old one is destroyed, so a failure leaves the caller's
    // pointer and size valid. The contents are not carried over: callers must write the data again
    // after a growth.
    KelvoBuffer *made = Kelvo_CreateBuffer(&desc);
    if (!made) return 0;
    Kelvo_DestroyBuffer(*buffer);
    *buffer = made;
    *size = (uint32_t)grown;
    return 1;
}

KelvoGraphicsPipelineDesc KelvoSceneInternal_VertexPipeline(KelvoShader *vertex, KelvoShader *fragment,
                                                            const KelvoVertexBufferLayout *layout,
                                                            const KelvoVertexAttribute *attributes,
                                                            uint32_t attribute_count, int32_t depth)
{
    KelvoGraphicsPipelineDesc desc = {};
    desc.vertex_shader = vertex;
    desc.fragment_shader = fragment;
    // The layout and attribute pointers are stored as given, so the caller's arrays must live
    // until the pipeline has been created.
    desc.vertex_buffers = layout;
    desc.vertex_buffer_count = 1;
    desc.vertex_attributes = attributes;
    desc.vertex_attribute_count = attribute_count;
    if (depth) {
        desc.depth_format = KELVO_TEXTURE_FORMAT_D32F;
        desc.depth_test = 1;
        // Suits a depth buffer in which nearer surfaces hold larger values.
        desc.depth_compare = 5;  // greater or equal
    }
    return desc;
}

void KelvoSceneInternal_QuatToMat3(const float q[4], float out[9])
{
    // Expects a unit quaternion; another length would not give a pure rotation. A quarter turn
    // about z, (0.7071, 0, 0, 0.7071), makes out[1] = -1 and out[3] = 1, which takes the x axis to
    // the y axis.
    float w = q[0], x = q[1], y = q[2], z = q[3];
    out[0] = 1.0f - 2.0f * (y * y + z * z);
    out[1] = 2.0f * (x * y - w * z);
    out[2] = 2.0f * (x * z + w * y);
    out[3] = 2.0f * (x * y + w * z);
    out[4] = 1.0f - 2.0f * (x * x + z * z);
    out[5] = 2.0f * (y * z - w * x);
    out[6] = 2.0f * (x * z - w * y);
    out[7] = 2.0f * (y * z + w * x);
    out[8] = 1.0f - 2.0f * (x * x + y * y);
}

// Kept for the whole run; a texture of an earlier device (a restarted platform) is forgotten,
// since that device released it.
static KelvoTexture *white_texture, *white_cube_texture;
static uint32_t white_generation;

static void forget_stale_white_textures(void)
{
    // Both textures are dropped together, because one generation number stands for the pair.
    uint32_t generation = Kelvo_RenderDeviceGeneration();
    if (generation == white_generation) return;
    // Made on a device since gone: only their records remain to free.
    Kelvo_DestroyTexture(white_texture);
    Kelvo_DestroyTexture(white_cube_texture);
    white_texture = white_cube_texture = nullptr;
    white_generation = generation;
}

// One white texel on each layer; the names of the failed operation differ between the two.
static KelvoTexture *create_white(int32_t cube, const char *name, const char *create_failure,
                                  const char *upload_failure)
{
    KelvoTextureDesc desc = {
        1, 1, 1, KELVO_TEXTURE_FORMAT_RGBA8, KELVO_TEXTURE_USAGE_SAMPLED | KELVO_TEXTURE_USAGE_UPLOAD, cube, name};
    KelvoTexture *texture = Kelvo_CreateTexture(&desc);
    if (!texture) {
        Kelvo_RequestFatalRendererError(create_failure);
        return nullptr;
    }
    static const uint8_t white[4] = {255, 255, 255, 255};
    // A cube needs its texel on all six faces; a plain texture has one layer.
    for (int32_t layer = 0; layer < (cube ? 6 : 1); ++layer) {
        KelvoTextureUpload upload = {};
        upload.texture = texture;
        upload.width = upload.height = 1;
        upload.pixels = white;
        upload.pitch = 4;
        upload.pixel_format = KELVO_PIXEL_FORMAT_ABGR8888;
        upload.color_encoding = 1;
        upload.layer = layer;
        if (!Kelvo_UploadTextureData(&upload)) {
            // Returning null leaves the getter's cache empty, so the next request tries again and
            // never finds a half-filled texture.
            Kelvo_DestroyTexture(texture);
            Kelvo_RequestFatalRendererError(upload_failure);
            return nullptr;
        }
    }
    return texture;
}

KelvoTexture *KelvoSceneInternal_WhiteTexture(void)
{
    forget_stale_white_textures();
    if (!white_texture)
        white_texture =
            create_white(0, "scene.white_1x1", "shared scene texture creation", "shared scene texture upload");
    return white_texture;
}

KelvoTexture *KelvoSceneInternal_WhiteCubeTexture(void)
{
    forget_stale_white_textures();
    if (!white_cube_texture)
        white_cube_texture = create_white(1, "scene.white_cube_1x1", "shared scene cube texture creation",
                                          "shared scene cube texture upload");
    return white_cube_texture;
}

void KelvoSceneInternal_NotePass(KelvoScene *scene, const char *label)
{
    // Labels beyond the limit are dropped; the pass itself is not affected.
    if (scene->pass_count < KELVO_SCENE_MAX_PASS_LABELS) scene->pass_labels[scene->pass_count++] = label;
}
