// The GPU backend on SDL's GPU API: device, swap chain and presentation.
#pragma once

#include <stdint.h>

struct SDL_GPUDevice;

struct KelvoRenderBackendState {
    SDL_GPUDevice *device;
    int32_t window_claimed;
};

struct KelvoRenderDataStats {
    uint64_t uploaded_bytes;
    uint32_t draw_calls;
    uint32_t layers;
};

int Kelvo_RenderBackendInit(void);
void Kelvo_RenderBackendShutdown(void);
// Waits until the GPU can take another frame; 0 on failure (reason in the last renderer error).
int Kelvo_RenderWaitForFrameSlot(void);
int Kelvo_Present(void);
const char *Kelvo_RenderLastError(void);
void Kelvo_RenderSetLastError(const char *format, ...) __attribute__((format(printf, 1, 2)));
const char *Kelvo_RenderDriverName(void);
int Kelvo_RequestFatalRendererError(const char *operation);
