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
// One flight frame of offering the temporary film for saving: the name prompt runs over the
// flight; a non-empty name renames "film\tempfilm.tmp" to "film\<name>.flm" (replacing it).
// 1 saved; 0 while the prompt runs, when cancelled or when the rename fails.
int32_t FlightFilm_SaveTempRecordingWithPrompt(void);

#define FILM_TEMP_PATH "film\\tempfilm.tmp"
enum { FILM_NAME_PROMPT_BYTES = 128 };
// The name being edited (at most 64 characters), the overwrite question, the open prompt.
extern char g_filmNamePromptName[FILM_NAME_PROMPT_BYTES];
extern int32_t g_filmNamePromptOverwriteConfirm;
extern int32_t g_filmNamePromptRunActive;
// Null while the prompt is open or when it failed to open (the first call opens it); then the
// name, empty when cancelled.
const char *FilmNamePrompt_Run(void);
// The prompt's modal frame: 0 keeps it open, 1 closes it.
int FilmNamePrompt_Update(int32_t frame);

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
