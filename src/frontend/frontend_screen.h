// The front end's screen stack: each screen is an update and exit routine pair.
#pragma once

#include <stdint.h>

typedef int (*FrontendScreenUpdateFn)(int32_t frame_counter);
typedef void (*FrontendScreenExitFn)(void);

struct FrontendScreenState {
    uint8_t saved[64];
    FrontendScreenUpdateFn update;
    FrontendScreenExitFn exit;
};

enum { FRONTEND_SCREEN_SLOTS = 10 };

extern FrontendScreenState g_screenStates[FRONTEND_SCREEN_SLOTS];
extern int32_t g_screenStackTop;
extern int32_t g_screenCallbacksDirty;
extern FrontendScreenUpdateFn g_pendingScreenUpdateFn;
extern int32_t g_modalScreenActive;
extern int32_t g_modalScreenDepth;
extern int32_t g_modalScreenStatus;
extern int32_t g_frameCounter;

int FrontendScreen_IsModalActive(void);
// -1 without a modal; otherwise the modal's sticky status after one frame.
int FrontendScreen_TickModal(void);
void FrontendScreen_EndModal(void);
// The top screen's update result, 0 without an update routine.
int FrontendScreen_RunFrame(void);
