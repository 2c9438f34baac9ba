#include "classic_render/renderer.h"

// The renderer's pools come with the renderer; start-up only needs the calls to exist.
void sw3d_InitSceneBuffers(void) {}
void Renderer_InitFrontendHardwareSettings(void) {}
