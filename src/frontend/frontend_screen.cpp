#include "frontend/frontend_screen.h"

FrontendScreenState g_screenStates[FRONTEND_SCREEN_SLOTS];
int32_t g_screenStackTop;
int32_t g_screenCallbacksDirty;
FrontendScreenUpdateFn g_pendingScreenUpdateFn;
int32_t g_modalScreenActive;
int32_t g_modalScreenDepth;
int32_t g_modalScreenStatus = -1;
int32_t g_frameCounter;

int FrontendScreen_IsModalActive(void) { return g_modalScreenActive && g_modalScreenDepth > 0; }

static FrontendScreenState *top_screen(void)
{
    if (g_screenStackTop < 0 || g_screenStackTop >= FRONTEND_SCREEN_SLOTS) return nullptr;
    return &g_screenStates[g_screenStackTop];
}

int FrontendScreen_TickModal(void)
{
    if (!FrontendScreen_IsModalActive()) return -1;
    if (g_modalScreenStatus == 1 || g_modalScreenStatus == 2) return g_modalScreenStatus;
    FrontendScreenState *screen = top_screen();
    int result = screen && screen->update ? screen->update(g_frameCounter) : 0;
    g_frameCounter++;
    if (result == 1 || result == 2) g_modalScreenStatus = result;
    return g_modalScreenStatus;
}

void FrontendScreen_EndModal(void)
{
    if (!FrontendScreen_IsModalActive()) return;
    FrontendScreenState *screen = top_screen();
    FrontendScreenExitFn exit = screen ? screen->exit : nullptr;
    if (g_screenStackTop > 0) g_screenStackTop--;
    if (--g_modalScreenDepth <= 0) {
        g_modalScreenDepth = 0;
        g_modalScreenActive = 0;
    }
    g_modalScreenStatus = -1;
    if (exit) exit();
}

int FrontendScreen_RunFrame(void)
{
    FrontendScreenState *screen = top_screen();
    if (!screen || !screen->update) return 0;
    FrontendScreenUpdateFn update = screen->update;
    FrontendScreenExitFn exit = screen->exit;  // the leaving screen's, even when it replaced itself
    g_screenCallbacksDirty = 0;
    int result = update(g_frameCounter);
    if ((result == 1 || g_screenCallbacksDirty) && exit) exit();
    if (g_pendingScreenUpdateFn && g_screenStackTop + 1 < FRONTEND_SCREEN_SLOTS) {
        FrontendScreenState *next = &g_screenStates[++g_screenStackTop];
        next->update = g_pendingScreenUpdateFn;
        next->exit = nullptr;
        g_pendingScreenUpdateFn = nullptr;
    }
    g_frameCounter++;
    return result;
}
