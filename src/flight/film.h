// Films: the recording and playback of a flight's inputs.
#pragma once

#include <stdint.h>

#include "platform/vfs.h"

extern KelvoVfsFile *g_filmFile;
int32_t Film_ReadBytes(void *buffer, int32_t count);
// The film being recorded, or null; bytes written while it is null go nowhere.
extern KelvoVfsFile *g_filmRecordFile;
// 1 when the bytes went into the recording (or there is none to write to).
int32_t Film_WriteBytes(const void *buffer, int32_t count);
void Film_SeekPastHeaderAndMissionName(void);
void FlightFilm_FlushWriteBuffer(void);
void FlightFilm_CloseRecording(void);
void FlightFilm_SaveTempRecordingWithPrompt(void);

// The step driver's film hooks. Until films are recorded and read step by step, writing does
// nothing and a playback ends at its start block as a short read.
void Film_WriteStepHeader(int32_t game_time, uint16_t length, int32_t target, int32_t dt);
// 1 when the four values were read.
int32_t Film_ReadStepHeader(int32_t *game_time, uint16_t *length, int32_t *target, int32_t *dt);
void Film_WriteHeaderAndStartBlock(void);
void Film_ReadStartBlock(void);
void Film_WritePlayerFrames(int32_t player);
// The player's frame count for this step (the frames go into the input history), -1 on a short read.
int32_t Film_ReadPlayerFrames(int32_t player);
