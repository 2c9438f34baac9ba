#include "classic_render/renderer.h"

// The renderer's pools come with the renderer; start-up only needs the calls to exist.
void sw3d_InitSceneBuffers(void) {}
void Renderer_InitFrontendHardwareSettings(void) {}

int32_t g_renderFlags;
const float g_defaultQuadTexCoords[4][2] = {{1.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}};
const float (*g_currentQuadTexCoords)[2] = g_defaultQuadTexCoords;
