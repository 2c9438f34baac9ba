// The front-end task: the 640x480 menus at their own cadence inside the host's frames.
#pragma once

#include <stddef.h>
#include <stdint.h>

extern int32_t g_qorFrontendShouldQuit;
extern uint64_t g_qorFrontendNextFrameElapsedUs;
// 1 when the last QorFrontendTask_Tick ran a frame, 0 when its next frame was not due yet.
extern int32_t g_qorFrontendFrameRan;

enum { FRONTEND_SOUND_BUFFER_BYTES = 42112, FRONTEND_SOUND_VOICE_BYTES = 192 };

// 1 when the front end is up; else 0 with the reason in `error` (may be null), and nothing of
// the task left behind.
int QorFrontendTask_Init(char *error, size_t error_size);
void QorFrontendTask_Tick(void);
void QorFrontendTask_Pause(void);
// Joysticks, network pump and music: lent to the movie task and to modal screens in flight.
void QorFrontendTask_ServiceFrameSystems(void);
int QorFrontendTask_ShouldQuit(void);
uint64_t QorFrontendTask_NextWakeDelayUs(void);
void QorFrontendTask_Shutdown(void);
