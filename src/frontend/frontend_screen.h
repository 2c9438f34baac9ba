// The front end's stack of ten screen levels, each an update and exit callback pair: one frame of
// the top level per front-end frame, the hand-over of a level from one room to the next, and
// modal levels that save the pixels they cover and give them back when they close. Game thread
// only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "frontend/frontend_draw.h"
#include "frontend/frontend_image.h"

// 0 to stay, 1 to finish (the exit runs; a modal then closes; on the base level the front end
// ends), 2 to end the front end. The frame number is 0 on an update's first frame.
typedef int (*FrontendScreenUpdateFn)(int32_t frame_counter);
// Sees -1 when the update handed the level over to the next room.
typedef void (*FrontendScreenExitFn)(int32_t frame_counter);
typedef void (*FrontendScreenCleanupFn)(void);

struct FrontendScreenCallbacks {
    FrontendScreenUpdateFn update;
    FrontendScreenExitFn exit;
};
static_assert(sizeof(FrontendScreenCallbacks) == 16, "FrontendScreenCallbacks layout");

// One level. From the moment level n + 1 is pushed, the fields of level n hold what that push
// took from it: the pixels it covers, their rectangle, the clip rectangle and the frame number.
struct FrontendScreenState {
    FrontImageFrame savedBackground;  // dataSize 0 when nothing was saved; 8 bits run-length, 16 raw
    FrontendRect coveredRect;         // inclusive
    FrontendRect savedClipRect;
    FrontendScreenUpdateFn update;
    FrontendScreenExitFn exit;
    int32_t savedFrameCounter;
    int32_t reserved;
};
static_assert(offsetof(FrontendScreenState, coveredRect) == 2088 &&
                  offsetof(FrontendScreenState, savedClipRect) == 2104 &&
                  offsetof(FrontendScreenState, update) == 2120 && offsetof(FrontendScreenState, exit) == 2128 &&
                  offsetof(FrontendScreenState, savedFrameCounter) == 2136 && sizeof(FrontendScreenState) == 2144,
              "FrontendScreenState layout");

enum { FRONTEND_SCREEN_SLOTS = 10, FRONTEND_MODAL_DEPTH = 10 };

enum FrontendModalStatus {
    FRONTEND_MODAL_NONE = -1,
    FRONTEND_MODAL_RUNNING = 0,
    FRONTEND_MODAL_FINISHED = 1,
    FRONTEND_MODAL_END_FRONT_END = 2,
    FRONTEND_MODAL_OPEN_FAILED = 3,
};

extern FrontendScreenState g_screenStates[FRONTEND_SCREEN_SLOTS];
extern int32_t g_screenStackTop;  // 0 to 9
extern int32_t g_frameCounter;    // handed to the running update
extern int32_t g_screenCallbacksDirty;
// A push queued for the end of the current frame.
extern FrontendScreenUpdateFn g_pendingScreenUpdateFn;
extern FrontendRect g_pendingScreenRect;
extern int32_t g_pendingScreenHasRect;
extern int32_t g_modalScreenActive;
extern int32_t g_modalScreenDepth;  // 0 to 10
extern int32_t g_modalScreenStatus;
extern FrontendScreenCleanupFn g_modalScreenCleanupFns[FRONTEND_MODAL_DEPTH];
// Set while FrontendScreen_RunFrame runs the update and exit callbacks.
extern int32_t g_frontendScreenRunFrameActive;

// Replaces both callbacks of the top level; the frame counter becomes -1, so the next update
// starts at 0.
void FrontendScreen_SetCallbacks(FrontendScreenUpdateFn update, FrontendScreenExitFn exit);
// Performed by FrontendScreen_RunFrame after the current frame; a null rectangle covers nothing.
int FrontendScreen_QueuePush(FrontendScreenUpdateFn update, const FrontendRect *rect);
// The rectangle is clamped to the screen in the caller's record. 0 when ten levels are in use,
// the clamped rectangle is empty or its pixels cannot be kept; the top, the clip and the frame
// counter then stay as they were.
int FrontendScreen_PushState(FrontendScreenUpdateFn update, FrontendRect *rect);
// Nothing on level 0.
void FrontendScreen_PopState(void);
int FrontendScreen_BeginModal(FrontendScreenUpdateFn update, FrontendRect *rect);
// The cleanup runs after the modal's level is popped, so it sees the level below restored.
int FrontendScreen_BeginModalWithCleanup(FrontendScreenUpdateFn update, FrontendRect *rect,
                                         FrontendScreenCleanupFn cleanup);
void FrontendScreen_EndModal(void);
// What a modal opened over the flight needs of the front end before it begins: the typed
// characters flushed, the cursor's pictures, the palette cache, the colours and the glyph
// background, the front end's sound list, the cursor shown.
void FrontendScreen_PrepareFlightModal(void);
int FrontendScreen_IsModalActive(void);
// No modal open, and the levels the open ones pushed dropped: a modal a session left open (its
// owner gone) no longer stacks the next one above it, which would keep that one open after it ends.
void FrontendScreen_ResetModals(void);
int32_t FrontendScreen_GetModalStatus(void);
// The update's code, or 0 when nothing ran.
int FrontendScreen_RunFrame(void);
// -1 without a modal; a non-zero status as it stands (a finished or failed modal keeps reporting
// it until closed); else one frame, giving 1 or 2 when the update returned that, else 0.
int FrontendScreen_TickModal(void);
