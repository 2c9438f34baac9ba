// The one craft model the rooms show turning in a rectangle of the front end, shaded or as a
// wireframe. Game thread only.
#pragma once

#include <stdint.h>

// Until the preview is built these load and draw nothing and note each call for tests: loading
// reports 0, drawing 0, the size 0 metres.
int ModelPreview_LoadModel(const char *file_name, int32_t object_type_index);
// A null buffer draws on the front-end surface.
int ModelPreview_RenderViewport(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t *pixels, int32_t pitch,
                                int32_t rows);
int ModelPreview_RenderWireframeViewport(int32_t x, int32_t y, int32_t width, int32_t height, int32_t colour,
                                         uint8_t *pixels, int32_t pitch, int32_t rows);
void ModelPreview_SetWhiteDirectionalLight(int32_t x, int32_t y, int32_t z);
void ModelPreview_SetObjectEulerDegrees(float pitch, float heading, float roll);
void ModelPreview_SetObjectAngleDDegrees(float degrees);
void ModelPreview_SetObjectWorldPosition(int32_t x, int32_t y, int32_t z);
void ModelPreview_SetNodeSwitchIndex(int32_t index);
int32_t ModelPreview_GetDisplayedSizeMeters(void);
int ModelPreview_LoadTexture237(void);
int ModelPreview_FreeTexture237(void);
int ModelPreview_FreeResources(void);
