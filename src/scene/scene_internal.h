// Small pieces shared by the scene's passes: shader loading with a logged failure, colour
// targets, the opaque blend record, quaternion rotation and the process-wide white textures.
#pragma once

#include <stdint.h>

#include "platform/render_backend.h"

struct KelvoScene;

// Null after logging "shader load failed: <file>"; the caller decides whether its pass can run.
KelvoShader *KelvoSceneInternal_CompileShader(const char *file, int32_t stage, uint32_t sampler_count,
                                              uint32_t uniform_buffer_count, uint32_t storage_buffer_count);
KelvoTexture *KelvoSceneInternal_CreateColorRt(KelvoTextureFormat format, int32_t width, int32_t height,
                                               const char *name);
void KelvoSceneInternal_BlendOpaque(KelvoBlendState *blend);
// Quaternion w, x, y, z to a row-major 3x3 rotation.
void KelvoSceneInternal_QuatToMat3(const float q[4], float out[9]);
// Created on first use and kept for the whole run; a failure is a fatal renderer error.
KelvoTexture *KelvoSceneInternal_WhiteTexture(void);
KelvoTexture *KelvoSceneInternal_WhiteCubeTexture(void);
// Billboard and overlay blend modes: 0 straight alpha, 1 additive, 2 premultiplied alpha.
void KelvoSceneInternal_BlendMode(int32_t mode, KelvoBlendState *blend);
// Grows a GPU buffer to hold `bytes`: kept when large enough, else remade at a size that starts
// at the old one (`first` when there was none) and doubles. 0 when it cannot be made.
int KelvoSceneInternal_GrowBuffer(KelvoBuffer **buffer, uint32_t *size, uint32_t bytes, uint32_t first, uint32_t usage,
                                  const char *name);
// A pipeline over one vertex buffer; with `depth` it tests greater-or-equal against format 7
// without writing. Callers fill the colour targets, blending and sample count.
KelvoGraphicsPipelineDesc KelvoSceneInternal_VertexPipeline(KelvoShader *vertex, KelvoShader *fragment,
                                                            const KelvoVertexBufferLayout *layout,
                                                            const KelvoVertexAttribute *attributes,
                                                            uint32_t attribute_count, int32_t depth);
// Notes a pass the render opened, for the pass list the scene keeps of its last render.
void KelvoSceneInternal_NotePass(KelvoScene *scene, const char *label);
