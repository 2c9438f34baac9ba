// The game port: runs the movie, flight or front-end task each host frame.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/window.h"

extern char *g_cmdLine;

// The tasks and frame calls the port makes; tests put their own in place.
struct QorPortTaskOps {
    void (*movie_reap_finished)(void);
    int (*movie_is_active)(void);
    void (*movie_tick)(void);
    void (*movie_paused_frame)(void);
    uint64_t (*movie_next_wake_delay_us)(void);
    void (*movie_shutdown)(void);
    int (*flight_is_active)(void);
    void (*flight_tick)(void);
    int (*flight_is_complete)(void);
    int (*flight_shutdown)(void);
    uint64_t (*flight_next_wake_delay_us)(void);
    int (*flight_modal_active)(void);
    int (*flight_pump_modal)(void);
    uint64_t (*flight_modal_wake_delay_us)(void);
    int (*flight_loading_attached)(void);
    void (*set_classic_flight_suppressed)(int suppressed);
    void (*end_classic_frame)(void);
};

// Null puts the game's own tasks back.
void QorPort_SetTaskOps(const QorPortTaskOps *ops);

void QorPort_SetCommandLine(const char *command_line);
// 0 when start-up failed; the reason (naming the game file when one is at fault) is in `error`,
// and whatever the port had started is released again.
int QorPort_Init(char *error, size_t error_size);
// The reason of a required game file that did not load: its name and what is wrong with it.
void QorPort_FormatFileFailure(char *error, size_t error_size, const char *file, const char *what);
void QorPort_Tick(uint64_t frame_time_us);
void QorPort_PausedFrame(void);
int QorPort_ShouldQuit(void);
int QorPort_GetExitCode(void);
uint64_t QorPort_NextWakeDelayUs(void);
// 1 when the request was accepted (a flight without a modal screen).
int QorPort_QueueMouseLookToggle(void);
void QorPort_ToggleMouseCapture(void);
int QorPort_IsMouseCaptureSuspended(void);
int QorPort_EverHadFocus(void);
// 1 while no task runs a frame because the front end lost the window's focus.
int QorPort_IsPaused(void);
// 1 when the last tick only waited (the front end's next frame was not due): nothing new to show.
int QorPort_OnlyWaited(void);
void QorPort_SetClassicFlightRenderingEnabled(int enabled);
int QorPort_ClassicFlightRenderingEnabled(void);
void QorPort_SubmitRetainedClassicFrame(void);
uint64_t QorPort_GetClassicFlightFrameSerial(void);
KelvoRect QorPort_Dx5PresentationRect(void *context, int32_t width, int32_t height);
int QorPort_Dx5Presented(void *context, int32_t width, int32_t height);
void QorPort_Shutdown(void);
