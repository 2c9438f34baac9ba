// What the backend's files share among themselves; not for callers.
#pragma once

#include <SDL3/SDL_gpu.h>

#include "platform/log.h"
#include "platform/render_backend.h"

// Records the last renderer error (cut to 512 bytes) and logs it on "kelvo" at error level.
void KelvoRender_Error(const char *format, ...) KELVO_PRINTF(1, 2);
// SDL's error, or "<no SDL error provided>" when it is empty.
const char *KelvoRender_SdlError(void);
// Fails a command buffer once (the first message stays); without one only records the error.
void KelvoRender_FailCommandBuffer(KelvoCommandBuffer *command_buffer, const char *format, ...) KELVO_PRINTF(2, 3);

SDL_GPUTextureFormat KelvoRender_SdlTextureFormat(KelvoTextureFormat format);  // INVALID outside 1-30
int KelvoRender_IsSrgbFormat(KelvoTextureFormat format);
int KelvoRender_IsDepthFormat(KelvoTextureFormat format);
int KelvoRender_IsCompressedFormat(KelvoTextureFormat format);
SDL_GPUCompareOp KelvoRender_SdlCompareOp(int32_t op);  // 1 less ... 5 greater-equal, else always

// The compiled-shader form the device takes, or null when it takes neither.
struct KelvoShaderForm {
    SDL_GPUShaderFormat format;
    const char *extension;
    const char *name;
    const char *entry_point;
};
const KelvoShaderForm *KelvoRender_ShaderForm(void);
SDL_GPUShader *KelvoRender_LoadShader(const char *stem, int32_t stage, uint32_t samplers, uint32_t uniform_buffers,
                                      uint32_t storage_buffers);

// Finds whether the device just made is a software rasterizer, and its name (once per device).
void KelvoRender_DetectDeviceKind(void);

// Adds one uniform push to the frame statistics.
void KelvoRender_CountUniformPush(uint32_t size);

// The fullscreen presentation pipeline for (target format, blend mode), built on first use.
SDL_GPUGraphicsPipeline *Kelvo_PipelineForTarget(SDL_GPUTextureFormat format, int32_t blend_mode);
void KelvoRender_ReleasePixelSlots(void);
// Releases every texture still live before the device goes; their records stay for their owners to destroy.
void KelvoRender_ReleaseLiveTextures(void);
void KelvoRender_ReleaseFullscreenPipelines(void);
// Notes a write into the texture: within `rect` (mip 0 pixels), or anywhere when it is null.
void KelvoRender_MarkWritten(KelvoTexture *texture, const KelvoRect *rect);
// The present keeps nothing from the pictures it drew: the next draws every layer whole.
void KelvoRender_ForgetDrawn(void);
// Frees the copy of the frame last uploaded into a render target.
void KelvoRender_ForgetLastUpload(void);
// Destroys the swap chain's kept picture.
void KelvoRender_ReleaseKeptFrame(void);
// Cancels the frame's texture layers that show the texture.
void KelvoRender_CancelTextureLayers(const KelvoTexture *texture);

// The present, composed into the given colour render target instead of the swap chain (the
// same steps; the tests read the result back).
int KelvoRender_PresentInto(KelvoTexture *target);
