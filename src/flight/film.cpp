#include "flight/film.h"

#include "flight/flight.h"
#include "host/runtime/file_io.h"

// The film being played back, or null.
KelvoVfsFile *g_filmFile;
// Reads from the film in pieces; a short read ends the playback with a read error (mode 3).
int32_t Film_ReadBytes(void *buffer, int32_t count)
{
    uint8_t *out = (uint8_t *)buffer;
    while (count > 0) {
        uint32_t piece = count > 8192 ? 8192 : (uint32_t)count;
        if (!g_filmFile || File_ReadPartial(g_filmFile, out, piece) != piece) {
            g_filmPlaybackMode = 3;
            return 0;
        }
        out += piece;
        count -= (int32_t)piece;
    }
    return 1;
}
KelvoVfsFile *g_filmRecordFile;
int32_t Film_WriteBytes(const void *buffer, int32_t count)
{
    if (!g_filmRecordFile || count <= 0) return 1;
    return File_WriteCount(g_filmRecordFile, buffer, (uint32_t)count) ? 1 : 0;
}
// Skips the film's header word and mission name.
void Film_SeekPastHeaderAndMissionName(void)
{
    if (g_filmFile) File_Seek(g_filmFile, 4 + 128, 0);
}
// Does nothing until films are recorded.
void FlightFilm_FlushWriteBuffer(void) {}
// Does nothing until films are recorded.
void FlightFilm_CloseRecording(void) {}
// Does nothing until films are recorded.
void FlightFilm_SaveTempRecordingWithPrompt(void) {}
// Writes nothing until films are recorded step by step.
void Film_WriteStepHeader(int32_t game_time, uint16_t length, int32_t target, int32_t dt)
{
    (void)game_time, (void)length, (void)target, (void)dt;
}
// Reads nothing until films are read step by step: reports a short read.
int32_t Film_ReadStepHeader(int32_t *game_time, uint16_t *length, int32_t *target, int32_t *dt)
{
    (void)game_time, (void)length, (void)target, (void)dt;
    g_filmPlaybackMode = 3;
    return 0;
}
// Writes nothing until films are recorded: the recording counts as started.
void Film_WriteHeaderAndStartBlock(void) { g_filmRecording = 2; }
// Reads nothing until films are read step by step: the playback ends as a short read.
void Film_ReadStartBlock(void) { g_filmPlaybackMode = 3; }
// Writes nothing until films are recorded step by step.
void Film_WritePlayerFrames(int32_t player) { (void)player; }
// Reads nothing until films are read step by step: reports a short read.
int32_t Film_ReadPlayerFrames(int32_t player)
{
    (void)player;
    g_filmPlaybackMode = 3;
    return -1;
}
