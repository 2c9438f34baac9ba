// The movie task: plays a movie on top of the front end or a flight.
#pragma once

#include <stdint.h>

void QorMovieTask_ReapFinished(void);
int QorMovieTask_IsActive(void);
void QorMovieTask_Tick(void);
void QorMovieTask_PausedFrame(void);
uint64_t QorMovieTask_NextWakeDelayUs(void);
void QorMovieTask_Shutdown(void);
