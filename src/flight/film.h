// Films: a one-player flight recorded step by step and played back exactly. The file is one
// little-endian stream without an index: a header, a start block whose items depend on the
// version and the mission, then one record per simulation step, with the hangar's own records
// between them. Reader and writer make the same calls in the same order.
#pragma once

#include <stdint.h>

#include "platform/vfs.h"

enum {
    FILM_VERSION = 5,  // the version a classic-rate recording writes; older films lack the later start-block items
    // A recording at the high step rate: its start block ends with the step rate's gates, and a
    // station flight's carries the station's high-rate state after the station's block. The
    // newest version read.
    FILM_VERSION_HIGH_RATE = 6,
    FILM_PIECE_BYTES = 8192,
    FILM_PATH_BYTES = 128,
    FILM_PILOT_AT = 4 + FILM_PATH_BYTES,            // the pilot record, after the disc, version and path
    FILM_PILOT_CRAFT_TYPE = 69514,                  // in the film's pilot record: the cockpit's craft type
    FILM_HEADER_BYTES_V4 = FILM_PILOT_AT + 152076,  // difficulty and collisions follow from version 5
    FILM_FRAME_BYTES = 20,
    FILM_MAX_STEP_FRAMES = 8,
    FILM_STEP_HEADER_BYTES = 14,
    FILM_FIRST_STEP_HEADER_BYTES = 18,
};

// The film being written or read; recording and playback never run together. Null none.
extern KelvoVfsFile *g_filmFile;
extern uint16_t g_filmVersion;            // of the film being played
extern int32_t g_filmWriteBufferedBytes;  // bytes waiting in "FILMBUFFER"
extern uint32_t g_filmFileWrites;         // file writes made, which the buffer keeps rare
// The header's settings of a played film (both 1 before version 5); the flight task flies with them.
extern uint8_t g_filmHeaderDifficulty, g_filmHeaderCollisionsEnabled;
// The disc the game runs from, stored in a film header of a pilot at mode 4. One installed folder: 1.
extern uint16_t g_currentCdDisk;

// 1 when the bytes were buffered or written. Bytes that do not fit are written straight through
// only while recording (state 2); a failed write closes the film and ends the recording silently.
int32_t Film_WriteBytesBuffered(const void *bytes, uint64_t length);
// 1 when the whole length was read. A short read sets playback mode 3, and every later read
// fails until the film is rewound (the mode set back to 1).
int32_t Film_ReadBytes(void *buffer, int32_t length);
// Writes the buffered bytes: 1 when there were some and they reached the file. An empty buffer or
// a failed write closes the film (0).
int32_t Film_FlushWriteBuffer(void);
// Each 1 with the film positioned: at the pilot record; at the first byte of the embedded mission;
// at the world state's length, past the mission. Without a film: mode 3 and 0.
int32_t Film_SeekPastHeaderAndMissionName(void);
int32_t Film_SeekToEmbeddedMissionData(void);
int32_t Film_SeekPastEmbeddedMissionData(void);

// No film: one left open is closed, playback and recording are off, nothing is buffered.
void Film_ResetState(void);
// The film key's arming: "film\tempfilm.tmp" opened for writing, recording state 1 (0 when it
// cannot be opened, without a message). 1 armed.
int32_t Film_ArmRecording(void);
// Ends a recording: flush, close, state 0. 1 when every byte reached the file, so the film may be
// offered for saving; 0 after a failed write or close, whose partial film is never offered.
int32_t Film_EndRecording(void);
// Opens a film of the user folder for playback and reads its header: the version, the mission
// path (cut at 128 bytes; the mission itself comes from the film), the pilot record into `pilot`
// (152,076 bytes) and the difficulty and collisions. Mode 1 and 1; else the film is closed, mode 0,
// the reason in `error` and 0.
int32_t Film_OpenForPlayback(const char *path, uint8_t *pilot, char *error, int32_t error_size);
// The path of the film last opened for playback, for the messages that name it ("" before one).
const char *Film_PlaybackPath(void);
// The mission path a film of the user folder recorded (its header's 128-byte path, cut there), into
// `out`, without touching the film being recorded or played; 0 and `out` empty when the film does
// not open, its header comes up short or the path is empty.
int32_t Film_ReadRecordedMissionPath(const char *path, char *out, int32_t capacity);
// Whether a film of the user folder could play, as far as its header tells without playing it:
// it opens, holds its whole header for its version, names a mission, its version and difficulty
// are ones this program reads, and the mission it embeds is there whole. 1 sound; else 0 with the
// reason in `reason`. Touches
// neither the film being recorded nor the one being played.
int32_t Film_CheckHeader(const char *path, char *reason, int32_t reason_size);

// The step driver's film hooks. The start block goes out in the first step after arming (state 1
// to 2) and comes back at the first played step, restoring the world and giving that step's game
// time, length (`g_elapsedTicks`), `dtMs` and end time (`target`). 0 when the input pass must end:
// the film ended (mode 4), is damaged (mode 4) or came up short (mode 3).
void Film_WriteHeaderAndStartBlock(void);
int32_t Film_ReadStartBlock(int32_t *target);
void Film_WriteStepHeader(int32_t game_time, uint16_t length, int32_t target, int32_t dt);
// 1 when the four values were read.
int32_t Film_ReadStepHeader(int32_t *game_time, uint16_t *length, int32_t *target, int32_t *dt);
void Film_WritePlayerFrames(int32_t player);
// The player's frame count for this step (the frames go into the input history); -1 on a short
// read; above FILM_MAX_STEP_FRAMES for a count the history cannot take (the film has ended).
int32_t Film_ReadPlayerFrames(int32_t player);
// The world-state length of a one-player film of this flight: its objects, groups and players.
int32_t Film_WorldStateBytes(void);
// A damaged film: logged, playback ended for good (mode 4) with the mission end pending. 0.
int32_t Film_Damaged(const char *what, int32_t value);

// One flight frame of offering the temporary film for saving: the name prompt runs over the
// flight; a non-empty name renames "film\tempfilm.tmp" to "film\<name>.flm" (replacing it).
// 1 saved; 0 while the prompt runs, when cancelled or when the rename fails.
int32_t FlightFilm_SaveTempRecordingWithPrompt(void);
// Offers the ended recording for saving: the prompt opens now, and FlightFilm_ContinueSave,
// first in every flight-task tick, carries it on. 1 while its prompt is open (the flight waits).
void FlightFilm_OfferSave(void);
int32_t FlightFilm_ContinueSave(void);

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
// Whether the name view is cancelled this frame: `clicked` (its cancel button), or Esc taken
// from the character queue together with the character after it.
int32_t FilmNamePrompt_TakeCancel(int32_t clicked);
