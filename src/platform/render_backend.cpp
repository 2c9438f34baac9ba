#include "platform/render_backend.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_gpu.h>
#include <stdarg.h>
#include <stdio.h>

#include "platform/kelvo.h"
#include "platform/log.h"

void Kelvo_RenderSetLastError(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(g_kelvo.last_render_error, sizeof g_kelvo.last_render_error, format, args);
    va_end(args);
}

const char *Kelvo_RenderLastError(void) { return g_kelvo.last_render_error; }

const char *Kelvo_RenderDriverName(void)
{
    const char *name = g_kelvo.render.device ? SDL_GetGPUDeviceDriver(g_kelvo.render.device) : nullptr;
    return name && name[0] ? name : "unavailable";
}

int Kelvo_RenderBackendInit(void)
{
    SDL_GPUDevice *device = SDL_CreateGPUDevice(SDL_GPU_SHADERFORMAT_SPIRV, false, nullptr);
    if (!device) {
        Kelvo_LogError("kelvo", "SDL_CreateGPUDevice failed: %s", SDL_GetError());
        return 0;
    }
    if (!SDL_ClaimWindowForGPUDevice(device, g_kelvo.window)) {
        Kelvo_LogError("kelvo", "SDL_ClaimWindowForGPUDevice failed: %s", SDL_GetError());
        SDL_DestroyGPUDevice(device);
        return 0;
    }
    g_kelvo.render.device = device;
    g_kelvo.render.window_claimed = 1;
    Kelvo_LogInfo("kelvo", "GPU backend: %s", SDL_GetGPUDeviceDriver(device));
    return 1;
}

void Kelvo_RenderBackendShutdown(void)
{
    SDL_GPUDevice *device = g_kelvo.render.device;
    if (!device) return;
    SDL_WaitForGPUIdle(device);
    if (g_kelvo.render.window_claimed) SDL_ReleaseWindowFromGPUDevice(device, g_kelvo.window);
    SDL_DestroyGPUDevice(device);
    g_kelvo.render.device = nullptr;
    g_kelvo.render.window_claimed = 0;
}

int Kelvo_RenderWaitForFrameSlot(void)
{
    if (!g_kelvo.render.device) return 1;
    if (!SDL_WaitForGPUSwapchain(g_kelvo.render.device, g_kelvo.window)) {
        Kelvo_RenderSetLastError("SDL_WaitForGPUSwapchain failed: %s", SDL_GetError());
        return 0;
    }
    return 1;
}

int Kelvo_Present(void)
{
    SDL_GPUDevice *device = g_kelvo.render.device;
    if (!g_kelvo.initialised || !device) {
        Kelvo_RenderSetLastError("Kelvo_Present called without an initialized GPU device");
        return 0;
    }
    SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(device);
    if (!cmd) {
        Kelvo_RenderSetLastError("SDL_AcquireGPUCommandBuffer failed: %s", SDL_GetError());
        return 0;
    }
    SDL_GPUTexture *target = nullptr;
    Uint32 w = 0, h = 0;
    if (!SDL_AcquireGPUSwapchainTexture(cmd, g_kelvo.window, &target, &w, &h)) {
        Kelvo_RenderSetLastError("SDL_AcquireGPUSwapchainTexture failed: %s", SDL_GetError());
        SDL_CancelGPUCommandBuffer(cmd);
        return 0;
    }
    if (target) {
        SDL_GPUColorTargetInfo color = {};
        color.texture = target;
        color.load_op = SDL_GPU_LOADOP_CLEAR;
        color.store_op = SDL_GPU_STOREOP_STORE;
        color.clear_color = {g_kelvo.clear_color[0], g_kelvo.clear_color[1], g_kelvo.clear_color[2],
                             g_kelvo.clear_color[3]};
        SDL_GPURenderPass *pass = SDL_BeginGPURenderPass(cmd, &color, 1, nullptr);
        if (pass) SDL_EndGPURenderPass(pass);
    }
    if (!SDL_SubmitGPUCommandBuffer(cmd)) {
        Kelvo_RenderSetLastError("SDL_SubmitGPUCommandBuffer failed: %s", SDL_GetError());
        return 0;
    }
    return 1;
}

int Kelvo_RequestFatalRendererError(const char *operation)
{
    char text[1024];
    const char *error =
        g_kelvo.last_render_error[0] ? g_kelvo.last_render_error : "No renderer diagnostic was recorded.";
    snprintf(text, sizeof text,
             "An unexpected rendering error occurred during %s.\n\nGPU backend: %s\nError: %s\n\n"
             "The application cannot continue safely. See the log for additional context.",
             operation && operation[0] ? operation : "GPU work", Kelvo_RenderDriverName(), error);
    return Kelvo_RequestFatalError("Renderer Error", text);
}
