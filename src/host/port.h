// The game port: runs the movie, flight or front-end task each host frame.
#pragma once

#include <stdint.h>

void QorPort_SetCommandLine(const char *command_line);
int QorPort_Init(void);
void QorPort_Tick(uint64_t frame_time_us);
void QorPort_PausedFrame(void);
int QorPort_ShouldQuit(void);
int QorPort_GetExitCode(void);
uint64_t QorPort_NextWakeDelayUs(void);
// 1 when the request was accepted (a flight without a modal screen).
int QorPort_QueueMouseLookToggle(void);
void QorPort_ToggleMouseCapture(void);
void QorPort_Shutdown(void);
