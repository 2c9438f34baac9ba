/*
 * Answers the CD audio calls with fixed results, keeping no state.
 */
#include "host/cd_audio.h"

int CDAudio_CloseDevice(void) { return 0; }
int CDAudio_SuspendPlayback(void) { return 0; }
int CDAudio_RequestResumePlayback(void) { return 1; }
