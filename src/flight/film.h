// Films: the recording and playback of a flight's inputs.
#pragma once

#include <stdint.h>

#include "platform/vfs.h"

extern KelvoVfsFile *g_filmFile;
extern int32_t g_filmTimestampOverride;
int32_t Film_ReadBytes(void *buffer, int32_t count);
void Film_SeekPastHeaderAndMissionName(void);
void FlightFilm_FlushWriteBuffer(void);
void FlightFilm_CloseRecording(void);
void FlightFilm_SaveTempRecordingWithPrompt(void);
