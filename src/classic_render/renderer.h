// The classic renderer's scene buffers and front-end device settings.
#pragma once

void sw3d_InitSceneBuffers(void);
void Renderer_InitFrontendHardwareSettings(void);
