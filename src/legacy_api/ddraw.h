// The emulated DirectDraw device and the classic frame's presentation.
#pragma once

#include <stdint.h>

#include "platform/window.h"

struct KelvoDx5Config {
    void *context;
    KelvoRect (*presentation_rect)(void *context, int32_t width, int32_t height);
    int (*presented)(void *context, int32_t width, int32_t height);
};

extern void *g_directDrawPrimary;
extern void *g_directDraw;

void KelvoDx5_Configure(const KelvoDx5Config *config);
void KelvoDx5_SetClassicFlightRenderingSuppressed(int suppressed);
void KelvoDx5_EndFrame(void);
void KelvoDx5_Shutdown(void);
int KelvoDx5_ForceSubmitRetainedFrame(void);
uint32_t KelvoDx5_GetClassicFlightFrameSerial(void);
// 0 on success.
int32_t DirectDrawCreate_Compat(void *driver, void **out_object, void *outer);
