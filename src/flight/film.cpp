/*
 * Records a flight into one film stream and plays such a stream back. Film_ArmRecording opens the
 * temporary film, Film_WriteHeaderAndStartBlock fills its beginning, step headers and player
 * frames follow through a write buffer, and Film_EndRecording flushes and closes it before the
 * name prompt renames it. Playback runs Film_OpenForPlayback, then Film_ReadStartBlock, then the
 * step readers in the order they were written. Both directions share g_filmFile, and the start
 * block's items use the same functions for reading and writing, so their order is the format.
 * Failures show as a null file when recording and as playback mode 3 or 4 when playing.
 */
#include "flight/film.h"

#include <stdio.h>
#include <string.h>

#include "audio/frontend_sound.h"
#include "audio/music.h"
#include "combat/collision.h"
#include "combat/debris.h"
#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_view.h"
#include "frontend/frontend_button.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_draw.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_screen.h"
#include "frontend/frontend_scrollbar.h"
#include "frontend/frontend_text.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "gamedata/object_type.h"
#include "gamedata/pilot.h"
#include "gamedata/string_table.h"
#include "hangar/hangar.h"
#include "host/modern_flight_timing.h"
#include "host/runtime/file_io.h"
#include "host/runtime/host_clock.h"
#include "host/runtime/memory.h"
#include "host/runtime/random.h"
#include "host/runtime/time.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "net/flight_sync.h"
#include "net/net_session.h"
#include "platform/log.h"
#include "rooms/room_strings.h"

// One handle serves recording and playback, so the two exclude each other. A null handle after a
// run of writes is how the writers learn that one of them failed, because close_film clears it.
KelvoVfsFile *g_filmFile;
// Version of the film opened for playback. It decides where the embedded mission starts and which
// start-block items are read; a recording takes its version from version_to_write instead.
uint16_t g_filmVersion;
// Bytes waiting in g_filmWriteBuffer that the file does not have yet.
int32_t g_filmWriteBufferedBytes;
// Counts attempts, since it goes up before the write and so includes one that fails.
uint32_t g_filmFileWrites;
// Settings of the film last opened for playback. Films up to version 4 store neither, and
// Film_OpenForPlayback then gives both the value 1.
uint8_t g_filmHeaderDifficulty = 1, g_filmHeaderCollisionsEnabled = 1;
// Goes into the header's first word when the pilot's current mode is 4; otherwise that word is 2.
uint16_t g_currentCdDisk = 1;
static int32_t s_filmSavePending;  // an ended recording's name prompt is open

// Films live under root 1, while write_mission opens the mission file under root 0. The two MAX
// values are inclusive: a film holding exactly 2 or 7 is accepted.
enum {
    FILM_USER_ROOT = 1,
    MISSION_COPY_PIECE = 1024,
    ESCAPE_POD_NONE = -1,
    MAX_DIFFICULTY = 2,
    MAX_DEBRIS_DENSITY = 7,
};
static const char *const LOG = "qor.film";

// ---- Writing and reading ----

// Recording stops without a message; what was written stays in the file.
static int32_t close_film(void)
{
    // Bytes still in the buffer are dropped. The return value is 0 so that a failing writer can
    // return this call directly, and the null handle makes later buffered writes give up at once.
    if (g_filmFile) File_Close(g_filmFile);
    g_filmFile = nullptr;
    g_filmRecording = 0;
    return 0;
}

static int write_to_file(const void *bytes, uint32_t length)
{
    ++g_filmFileWrites;
    return File_WriteCount(g_filmFile, bytes, length);
}

static int write_buffered_out(void)
{
    // The count is cleared before the write, so bytes of a failed write are not sent a second
    // time. An empty buffer counts as success here, unlike in Film_FlushWriteBuffer.
    const int32_t count = g_filmWriteBufferedBytes;
    g_filmWriteBufferedBytes = 0;
    return count <= 0 || write_to_file(g_filmWriteBuffer, (uint32_t)count);
}

// Keeps the stream in order over three cases: the bytes fit behind those waiting, they fit once
// the buffer is emptied, or they are larger than the buffer and go straight to the file. With a
// buffer of 1000 and 900 waiting, 200 more make 1100, so the 900 are written out and the 200 start
// the buffer afresh.
int32_t Film_WriteBytesBuffered(const void *bytes, uint64_t length)
{
    if (!g_filmFile || !g_filmWriteBuffer) return 0;
    const uint64_t size = (uint64_t)g_filmWriteBufferSize;
    // Testing the length alone first keeps the 64-bit sum from wrapping on a huge length.
    if (length <= size && (uint64_t)g_filmWriteBufferedBytes + length <= size) {
        if (length) memcpy(g_filmWriteBuffer + g_filmWriteBufferedBytes, bytes, (size_t)length);
        g_filmWriteBufferedBytes += (int32_t)length;
        return 1;
    }
    // Waiting bytes must reach the file before the new ones, or the stream would be out of order.
    if (!write_buffered_out()) return close_film();
    // An armed film that has not been started (state 1) gets no further than this, which is why
    // the start block sets state 2 before its first write.
    if (g_filmRecording != 2) return 0;
    if (length <= size) {
        memcpy(g_filmWriteBuffer, bytes, (size_t)length);
        g_filmWriteBufferedBytes = (int32_t)length;
        return 1;
    }
    // The buffer is empty by now, so writing around it keeps the order. Pieces also keep a 64-bit
    // length within the 32-bit count that the file call takes.
    const uint8_t *from = (const uint8_t *)bytes;
    for (uint64_t done = 0; done < length;) {
        const uint32_t piece =
            length - done > FILM_PIECE_BYTES ? (uint32_t)FILM_PIECE_BYTES : (uint32_t)(length - done);
        if (!write_to_file(from + done, piece)) return close_film();
        done += piece;
    }
    return 1;
}

// Reads without a buffer of its own. A short read leaves the output partly filled and sets mode 3,
// and from then on every call returns 0 without touching the file. Mode 4 does not have that
// effect, so after Film_Damaged the caller must stop by itself.
int32_t Film_ReadBytes(void *buffer, int32_t length)
{
    if (!g_filmFile) {
        g_filmPlaybackMode = 3;
        return 0;
    }
    uint8_t *out = (uint8_t *)buffer;
    while (length > 0 && g_filmPlaybackMode != 3) {
        const int32_t piece = length > FILM_PIECE_BYTES ? (int32_t)FILM_PIECE_BYTES : length;
        if (!File_ReadCount(g_filmFile, out, (uint32_t)piece)) {
            g_filmPlaybackMode = 3;
            return 0;
        }
        out += piece;
        length -= piece;
    }
    return g_filmPlaybackMode != 3;
}

int32_t Film_FlushWriteBuffer(void)
{
    if (!g_filmFile || !g_filmWriteBuffer) return 0;
    if (g_filmWriteBufferedBytes <= 0 || !write_buffered_out()) return close_film();
    return 1;
}

// Takes an offset from the start of the film. A failed seek sets mode 3, just as a short read
// does.
static int32_t seek_to(int32_t offset)
{
    if (!g_filmFile || File_Seek(g_filmFile, offset, 0) != 0) {
        g_filmPlaybackMode = 3;
        return 0;
    }
    return 1;
}

// Offset of the mission's 4-byte length. Above version 4 two settings bytes come before it, so
// g_filmVersion must be set before a caller seeks by it.
static int32_t mission_length_at(void) { return FILM_HEADER_BYTES_V4 + (g_filmVersion > 4 ? 2 : 0); }

int32_t Film_SeekPastHeaderAndMissionName(void) { return seek_to(FILM_PILOT_AT); }

int32_t Film_SeekToEmbeddedMissionData(void) { return seek_to(mission_length_at() + 4); }

int32_t Film_SeekPastEmbeddedMissionData(void)
{
    if (!seek_to(mission_length_at())) return 0;
    // A film cut before the length is short, not a disc to retry: the prompt is for reads that may mend.
    uint32_t length = 0;
    // The order of the tests matters: the size is checked before the read that can prompt, and the
    // length before it is cast, so the relative seek cannot get a negative distance.
    if (File_GetSize(g_filmFile) < mission_length_at() + 4 ||
        FeDiskIo_ReadWithRetryPrompt(&length, 4, 1, g_filmFile) != 1 || length > INT32_MAX - 4 ||
        File_Seek(g_filmFile, (int32_t)length, 1) != 0) {
        g_filmPlaybackMode = 3;
        return 0;
    }
    return 1;
}

// Ends playback for content that was read but makes no sense, as opposed to a short read. It
// returns 0 so that readers can return it as their own failure.
int32_t Film_Damaged(const char *what, int32_t value)
{
    Kelvo_LogWarn(LOG, "the film %s is damaged: %s %d; playback ends", Film_PlaybackPath(), what, value);
    g_filmPlaybackMode = 4;
    g_flightMissionEndPending = 1;
    return 0;
}

// One item of the stream in the film's direction. Reading stops at the first short read (the mode
// stays 3), so an item after it never works on half-read values.
struct FilmIo {
    // Direction of the whole run: 1 reads the film into memory, 0 writes memory to the film.
    int reading;
    // Once 0 it stays 0 and later io calls do nothing, so a chain of items needs just one test at
    // its end.
    int ok;
};

static void io(FilmIo *f, void *bytes, int32_t length)
{
    if (!f->ok) return;
    f->ok = f->reading ? Film_ReadBytes(bytes, length) : Film_WriteBytesBuffered(bytes, (uint64_t)length);
}

// Values of another width than the film's go through these.
static void io_u8(FilmIo *f, int32_t *value)
{
    // Only the low eight bits travel, so 258 would be stored as 2. When reading, the caller's
    // value changes only after the byte has arrived.
    uint8_t b = (uint8_t)*value;
    io(f, &b, 1);
    if (f->reading && f->ok) *value = b;
}

static void io_i32(FilmIo *f, int32_t *value) { io(f, value, 4); }

// ---- Recording ----

void Film_ResetState(void)
{
    if (g_filmFile) File_Close(g_filmFile);
    g_filmFile = nullptr;
    g_filmPlaybackMode = 0;
    g_filmRecording = 0;
    // Bytes still waiting are discarded here, not written.
    g_filmWriteBufferedBytes = 0;
    s_filmSavePending = 0;
}

// Opens the temporary film but writes nothing yet. It refuses while a recording is armed or
// running, and closes a film left open from playback. State 1 means armed; a file that does not
// open leaves state 0, which is also the result.
int32_t Film_ArmRecording(void)
{
    if (g_filmRecording) return 0;
    if (g_filmFile) File_Close(g_filmFile);
    // A fresh settings folder has no film folder yet.
    if (g_fileState.vfs) KelvoVfs_CreateDirectory(g_fileState.vfs, FILM_USER_ROOT, "film");
    g_filmFile = File_Open(FILM_USER_ROOT, FILM_TEMP_PATH, "wb");
    g_filmRecording = g_filmFile ? 1 : 0;
    // Bytes left over from an earlier film would otherwise become the start of this one.
    g_filmWriteBufferedBytes = 0;
    return g_filmRecording;
}

// Gives 1 only for a film that was started, flushed and closed without an error. One that was
// armed but never started is closed and gives 0.
int32_t Film_EndRecording(void)
{
    // Flushing an empty buffer closes the film too: that is no failure.
    const int buffered = g_filmWriteBufferedBytes > 0;
    // Whether bytes were waiting has to be noted before the flush, which sets the count to 0. If
    // the flush has closed the film, the handle is null and the close below is skipped.
    int whole = g_filmRecording == 2 && (Film_FlushWriteBuffer() || !buffered);
    if (g_filmFile && File_Close(g_filmFile) != 0) whole = 0;
    g_filmFile = nullptr;
    g_filmRecording = 0;
    return whole;
}

// Classic-rate films keep the classic layout to the byte.
static uint16_t version_to_write(void)
{
    return QorModernFlightTiming_IsHighRate() ? (uint16_t)FILM_VERSION_HIGH_RATE : (uint16_t)FILM_VERSION;
}

static void write_header(uint16_t version)
{
    // Writing direction, nothing failed yet. A failed write makes the calls below do nothing, but
    // the function still runs to its end, which the pilot record needs to get its own value back.
    FilmIo f = {0, 1};
    uint16_t words[2] = {(uint16_t)(Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE) == 4 ? g_currentCdDisk : 2),
                         version};
    io(&f, words, 4);
    io(&f, g_currentMissionFile, FILM_PATH_BYTES);
    // The film's pilot names the cockpit's craft type; the live record keeps its own value.
    uint8_t *pilot = (uint8_t *)&g_pilotData;
    // The live record is patched, written and restored, so nothing may return between the two
    // copies into it. The field is reached with memcpy because it is a byte offset inside the
    // record.
    int32_t kept, craft = Craft_FindCraftTypeForObjectType(g_cockpitObjectTypeForFilmHeader & 0xFFFF);
    memcpy(&kept, pilot + FILM_PILOT_CRAFT_TYPE, 4);
    memcpy(pilot + FILM_PILOT_CRAFT_TYPE, &craft, 4);
    io(&f, pilot, PILOT_RECORD_BYTES);
    memcpy(pilot + FILM_PILOT_CRAFT_TYPE, &kept, 4);
    // Readers look for these two bytes only when the version is above 4.
    int32_t difficulty = g_flightDifficulty, collisions = g_flightCollisionsEnabled;
    io_u8(&f, &difficulty);
    io_u8(&f, &collisions);
}

// The mission file as it lies in the game-data folder, behind its length.
static int write_mission(void)
{
    // The separators are changed in a local copy for opening; the header keeps the name as the
    // game holds it.
    char path[sizeof g_currentMissionFile];
    snprintf(path, sizeof path, "%s", g_currentMissionFile);
    for (char *c = path; *c; ++c)
        if (*c == '\\') *c = '/';
    KelvoVfsFile *mission = File_Open(0, path, "rb");
    if (!mission) {
        Kelvo_LogWarn(LOG, "the film records nothing: mission %s does not open", g_currentMissionFile);
        close_film();
        return 0;
    }
    uint32_t length = (uint32_t)File_GetSize(mission);
    int ok = Film_WriteBytesBuffered(&length, 4);
    uint8_t piece[MISSION_COPY_PIECE];
    // A piece shorter than 1024 ends the copy, and the starting value merely lets the loop begin.
    // A mission of 2500 bytes goes as 1024, 1024 and 452; one of 2048 needs a third read of 0
    // bytes, which the buffered write accepts as a success.
    for (uint32_t got = MISSION_COPY_PIECE; ok && got == MISSION_COPY_PIECE;) {
        got = File_ReadPartial(mission, piece, MISSION_COPY_PIECE);
        ok = Film_WriteBytesBuffered(piece, got);
    }
    File_Close(mission);
    // A failed write has closed the film, so the handle tells the result.
    return g_filmFile != nullptr;
}

// ---- The world state ----

int32_t Film_WorldStateBytes(void) { return Flight_WorldStateAllocationBytes(); }

// A one-player flight keeps no world-state buffers: the film's step takes them for itself and
// frees them after. 1 with the buffers in place; without memory the allocation was fatal.
static int take_world_state_buffers(int *taken)
{
    *taken = 0;
    // Buffers that were already there belong to the flight: taken stays 0 and the caller must not
    // free them.
    if (g_worldStateBuffer) return 1;
    if (!Flight_AllocWorldStateBuffers()) return 0;
    *taken = 1;
    return 1;
}

static int write_world_state(void)
{
    int taken;
    if (!take_world_state_buffers(&taken)) return close_film();
    // The length goes first because the reader compares it with its own buffer before it reads the
    // state itself.
    const uint32_t n = (uint32_t)Flight_SaveWorldState();
    if (Film_WriteBytesBuffered(&n, 4)) Film_WriteBytesBuffered(g_worldStateBuffer, n);
    // The writes above have copied the state or put it in the file, so the buffers are no longer
    // needed, even after a failure.
    if (taken) Flight_FreeWorldStateBuffers();
    return g_filmFile != nullptr;
}

// The saved world fits the buffers of this flight's world, or the film is not of this mission;
// a world state that does not restore whole is damage, and leaves the world as it was.
static int read_world_state(void)
{
    uint32_t n = 0;
    if (!Film_ReadBytes(&n, 4)) return 0;
    const int32_t size = Film_WorldStateBytes();
    // The length is compared unsigned, so a value with its top bit set counts as too large and not
    // as negative. Zero is refused as well, since a flight has a state to restore.
    if (n == 0 || n > (uint32_t)size) return Film_Damaged("world-state length", (int32_t)n);
    int taken;
    if (!take_world_state_buffers(&taken)) return Film_Damaged("world state without memory, length", size);
    int ok = Film_ReadBytes(g_worldStateBuffer, (int32_t)n);
    if (ok) {
        // The restore works on the shared buffer, so its size must be set to what this film
        // delivered first.
        g_worldStateSize = (int32_t)n;
        if (!Flight_RestoreWorldState()) ok = Film_Damaged("world state, length", (int32_t)n);
    }
    if (taken) Flight_FreeWorldStateBuffers();
    return ok;
}

// ---- The start block's items 3 to 15, in both directions ----

static int damaged(FilmIo *f, const char *what, int32_t value)
{
    // Film_Damaged sets mode 4, which does not stop Film_ReadBytes. Clearing ok here is what keeps
    // the remaining items from being read.
    f->ok = Film_Damaged(what, value);
    return 0;
}

static FlightGroup *local_flight_group(void)
{
    // A local player index outside the table falls back to player 0. The result is null when that
    // player's flight group is not in the mission, and callers must allow for it.
    const PlayerRecord *p = &g_players[g_localPlayer >= 0 && g_localPlayer < MISSION_MAX_PLAYERS ? g_localPlayer : 0];
    return p->flightGroup < Mission_FlightGroupCount() ? &g_missionFlightGroups[p->flightGroup] : nullptr;
}

// The battle-station and hangar blocks write and read through the film themselves; a film of the
// high step rate carries the station's high-rate state right after the station's block.
static void owner_blocks(FilmIo *f, uint16_t version)
{
    // The order is station block, high-rate state, hangar block. Missions of a kind other than 5
    // have just the hangar block, and a version 5 film of kind 5 has the first and the last.
    if (!f->ok) return;
    const int tarnhold = g_missionHeader.missionKind == 5;
    const int high_rate = tarnhold && version >= FILM_VERSION_HIGH_RATE;
    if (f->reading) {
        // A damaged station block has ended the playback already: nothing after it is read.
        if (tarnhold && (!Tarnhold_ReadFilmStateBlock() || (high_rate && !Tarnhold_ReadFilmHighRateState()))) {
            f->ok = 0;
            return;
        }
        // This call returns nothing, so a short read inside it shows only as mode 3.
        Hangar_FilmReadSceneObjectState();
        f->ok = g_filmPlaybackMode != 3;
    } else {
        if (tarnhold && Tarnhold_WriteFilmStateBlock() && high_rate) Tarnhold_WriteFilmHighRateState();
        Hangar_FilmWriteSceneObjectState();
        // The writers' own results are not enough here; a null handle covers a failure in each of
        // the blocks.
        f->ok = g_filmFile != nullptr;
    }
}

// No count is stored: the loaded mission gives both sides the same regions.
static void laser_regions(FilmIo *f)
{
    // A region is in the stream only when the first two bytes of its record are nonzero in memory,
    // and the film does not say which ones are. When reading, the same regions must therefore
    // already be nonzero as when writing, or the items after them would be taken from the wrong
    // offset.
    const int32_t regions =
        g_activeMissionRegionCount < MISSION_MAX_REGIONS ? g_activeMissionRegionCount : MISSION_MAX_REGIONS;
    for (int32_t r = 0; r < regions; ++r) {
        TarnholdLaserRegion *laser = &g_tarnholdTunnelLaserRegions[r];
        int16_t first;
        memcpy(&first, laser, 2);
        if (first) io(f, laser, (int32_t)sizeof *laser);
    }
}

static void texture_overrides(FilmIo *f)
{
    // Only the object type of each slot is stored. Reading goes into locals that are checked
    // completely before the first global changes, so a damaged list leaves the slots as they were.
    uint16_t next = g_modelTextureOverrideNextSlot, models[MODEL_TEXTURE_OVERRIDE_SLOTS];
    for (int32_t i = 0; i < MODEL_TEXTURE_OVERRIDE_SLOTS; ++i) models[i] = g_modelTextureOverrideSlots[i].object_type;
    io(f, &next, 2);
    io(f, models, (int32_t)sizeof models);
    if (!f->reading || !f->ok) return;
    // The allocator leaves the next slot at 32 once all are given out; it wraps on the next one.
    if (next > MODEL_TEXTURE_OVERRIDE_SLOTS) return (void)damaged(f, "texture override slot", next);
    for (uint16_t model : models)
        if (model >= MODEL_TYPE_COUNT) return (void)damaged(f, "texture override model", model);
    g_modelTextureOverrideNextSlot = next;
    // A type of 0 marks an unused slot, which is passed over and not cleared.
    for (int32_t i = 0; i < MODEL_TEXTURE_OVERRIDE_SLOTS; ++i)
        if (models[i]) ModelMesh_AssignDebrisTexSlot(models[i], i);
}

static void escape_pod_group(FilmIo *f)
{
    // An index outside the mission's groups is written as -1 with no group behind it: with 10
    // groups, index 12 becomes -1 and the item is 2 bytes long. Otherwise the whole group record
    // follows.
    const int32_t groups = Mission_FlightGroupCount();
    int32_t at = g_escapePodPilotFlightGroupIdx;
    int16_t group = (int16_t)(at >= 0 && at < groups ? at : ESCAPE_POD_NONE);
    io(f, &group, 2);
    if (!f->ok) return;
    if (f->reading) {
        if (group != ESCAPE_POD_NONE && (group < 0 || group >= groups))
            return (void)damaged(f, "escape-pod flight group", group);
        g_escapePodPilotFlightGroupIdx = group;
    }
    // By now the index is known to be in range in both directions, so it may address the table;
    // reading overwrites that group completely.
    if (group != ESCAPE_POD_NONE) io(f, &g_missionFlightGroups[group], (int32_t)sizeof(FlightGroup));
}

static void status_bytes(FilmIo *f)
{
    // Two bytes are stored even when there is no group, so the item's length does not depend on
    // it. Reading then drops them.
    FlightGroup *g = local_flight_group();
    int32_t first = g ? g->status : 0, second = g ? g->status2 : 0;
    io_u8(f, &first);
    io_u8(f, &second);
    if (f->reading && f->ok && g) g->status = (uint8_t)first, g->status2 = (uint8_t)second;
}

// The order of these pointers is the order of the 15 values in the film; moving one would break
// films already recorded.
static int32_t *const k_collisionStaging[15] = {
    &g_collisionSegmentStartWorldX, &g_collisionSegmentStartWorldY, &g_collisionSegmentStartWorldZ,
    &g_collisionProbeWorldX,        &g_collisionProbeWorldY,        &g_collisionProbeWorldZ,
    &g_collisionSweepStartX,        &g_collisionSweepStartY,        &g_collisionSweepStartZ,
    &g_collisionSweepEndX,          &g_collisionSweepEndY,          &g_collisionSweepEndZ,
    &g_collisionHitOffsetX,         &g_collisionHitOffsetY,         &g_collisionHitOffsetZ,
};

static void timers_music_and_staging(FilmIo *f)
{
    // Only the low 16 bits of the secondary seed are carried, and the same mask is applied again
    // when it is set.
    int32_t seed = (int32_t)(GameRand_GetSecondarySeed() & 0xFFFF);
    io_i32(f, &seed);
    if (f->reading && f->ok) GameRand_SetSecondarySeed((uint32_t)seed & 0xFFFF);
    io(f, g_playerFlightTransientTimers, (int32_t)sizeof g_playerFlightTransientTimers);
    io_i32(f, &g_selectedMusicState);
    io_i32(f, &g_currentMusicState);
    // The stored value is read merely to pass over its four bytes; playback starts with 0 here.
    if (f->reading) g_currentMusicState = 0;
    io_u8(f, &g_musicCombatSeen);
    io_i32(f, &g_setMusicState);
    io(f, g_hardpointOriginOffset, (int32_t)sizeof g_hardpointOriginOffset);
    io_i32(f, &g_projOffsetY);
    for (int32_t *value : k_collisionStaging) io_i32(f, value);
    // The film holds this flag as four bytes, so it passes through a wider local, and a nonzero
    // value comes back as 1.
    int32_t ready = g_inHangarReady;
    io_i32(f, &ready);
    if (f->reading && f->ok) g_inHangarReady = (uint8_t)(ready != 0);
}

// A high-rate film begins wherever the flight stands in the classic 8-tick blocks: the step
// rate's gates travel with it, as the step found them, so playback opens them at the same steps.
static void step_rate_gates(FilmIo *f)
{
    // Filled from the running timing in both directions; when reading, the film's values replace
    // them and are set only after every one has passed its limit.
    uint16_t gates[QOR_FLIGHT_TIMING_GATES];
    QorModernFlightTiming_GetStepStartGates(gates);
    io(f, gates, (int32_t)sizeof gates);
    if (!f->reading || !f->ok) return;
    for (uint16_t g : gates)
        if (g > QOR_FLIGHT_TIMING_GATE_MAX) return (void)damaged(f, "step-rate gate", g);
    QorModernFlightTiming_SetStepStartGates(gates);
}

// Items 6 to 9 came with versions 1 to 4; version 6, of the high step rate, carries its gates
// and a station's high-rate state (after the station's block).
static void start_block_items(FilmIo *f, uint16_t version)
{
    // Neither the order nor the version tests may change, because the stream has no markers: an
    // item read for a version that lacks it would swallow the bytes of the next one.
    owner_blocks(f, version);
    laser_regions(f);
    if (version >= 1) texture_overrides(f);
    if (version >= 2) escape_pod_group(f);
    if (version >= 3) {
        // A local holds the value until it is checked, so a density outside 0 to 7 never reaches
        // the global.
        int32_t density = g_debrisDensityLevel;
        io_i32(f, &density);
        if (f->reading && f->ok && (density < 0 || density > MAX_DEBRIS_DENSITY)) damaged(f, "debris density", density);
        if (f->reading && f->ok) g_debrisDensityLevel = density;
    }
    if (version >= 4) status_bytes(f);
    timers_music_and_staging(f);
    if (version >= FILM_VERSION_HIGH_RATE) step_rate_gates(f);
}

// ---- Step records ----

static void put32(uint8_t *at, uint32_t v) { memcpy(at, &v, 4); }
// The fields are packed, so offsets such as 6 and 10 are not multiples of 4 and memcpy takes the
// place of a direct access.
static uint32_t get32(const uint8_t *at)
{
    uint32_t v;
    memcpy(&v, at, 4);
    return v;
}
static void put16(uint8_t *at, uint16_t v) { memcpy(at, &v, 2); }
static uint16_t get16(const uint8_t *at)
{
    uint16_t v;
    memcpy(&v, at, 2);
    return v;
}

void Film_WriteHeaderAndStartBlock(void)
{
    if (g_filmRecording != 1 || !g_filmFile) return;
    // Time up to here is credited to the input timestamp. The call at the end throws its result
    // away, so the time spent writing this block is not counted as flight.
    g_inputTimestamp += Time_GetFrameDelta();
    // Must come before the first write: a buffered write that has to empty the buffer goes on only
    // in state 2.
    g_filmRecording = 2;
    const uint16_t version = version_to_write();
    write_header(version);
    if (!g_filmFile || !write_mission() || !write_world_state()) return;
    FilmIo f = {0, 1};
    start_block_items(&f, version);
    // Layout: game time at 0, step length at 4, input timestamp at 6, target time at 10, dtMs at
    // 14, 18 bytes together. At game time 1000 with 8 ticks the target is 1008. Later steps leave
    // out the timestamp.
    uint8_t h[FILM_FIRST_STEP_HEADER_BYTES];
    put32(h, g_gameTime);
    put16(h + 4, g_elapsedTicks);
    put32(h + 6, (uint32_t)g_filmStepInputTimestamp);
    put32(h + 10, g_gameTime + g_elapsedTicks);
    put32(h + 14, (uint32_t)dtMs);
    if (f.ok) Film_WriteBytesBuffered(h, sizeof h);
    Time_GetFrameDelta();
}

int32_t Film_ReadStartBlock(int32_t *target)
{
    if (g_filmPlaybackMode != 1) return 0;
    g_inputTimestamp += Time_GetFrameDelta();
    // If the seek or the world state fails, ok starts at 0 and the item calls below read nothing,
    // so a single test after them is enough.
    FilmIo f = {1, Film_SeekPastEmbeddedMissionData() && read_world_state()};
    start_block_items(&f, g_filmVersion);
    uint8_t h[FILM_FIRST_STEP_HEADER_BYTES];
    io(&f, h, (int32_t)sizeof h);
    if (!f.ok) {
        // Nothing of it has played: a film cut inside its start block would replay for ever.
        if (g_filmPlaybackMode == 3)
            Film_Damaged("start block cut short at byte", g_filmFile ? File_Tell(g_filmFile) : 0);
        return 0;
    }
    g_gameTime = get32(h);
    const uint16_t length = get16(h + 4);
    g_filmStepInputTimestamp = (int32_t)get32(h + 6);
    *target = (int32_t)get32(h + 10);
    dtMs = (int32_t)get32(h + 14);
    // Replaces what was added at the top: playback goes on from the recorded timestamp.
    g_inputTimestamp = (uint32_t)g_filmStepInputTimestamp;
    // A first step of length 0 means there is nothing to play. It has to be caught before the
    // division below; one tick with scale 236 is what that division would give for a length of 1.
    if (length == 0) {
        g_filmPlaybackMode = 4;
        g_elapsedTicks = 1;
        g_simStepScale = 236;
        g_flightMissionEndPending = 1;
        return 0;
    }
    g_filmPlaybackMode = 2;
    g_elapsedTicks = length;
    // Integer division with a floor of 1: 8 ticks give 29, and 300 ticks would give 0 and so
    // become 1.
    g_simStepScale = (uint16_t)(236 / length ? 236 / length : 1);
    g_mfdLeftNeedsRedraw = g_mfdRightNeedsRedraw = 1;
    // The result is dropped, so loading time does not count towards the first step.
    Time_GetFrameDelta();
    return 1;
}

// Same packing as the first step's header but without the input timestamp, so the target sits at 6
// and dt at 10. A failed write is not reported here; it shows in the closed film.
void Film_WriteStepHeader(int32_t game_time, uint16_t length, int32_t target, int32_t dt)
{
    uint8_t h[FILM_STEP_HEADER_BYTES];
    put32(h, (uint32_t)game_time);
    put16(h + 4, length);
    put32(h + 6, (uint32_t)target);
    put32(h + 10, (uint32_t)dt);
    Film_WriteBytesBuffered(h, sizeof h);
}

// The outputs are set only after the whole header has arrived, so a short read leaves the caller's
// values alone.
int32_t Film_ReadStepHeader(int32_t *game_time, uint16_t *length, int32_t *target, int32_t *dt)
{
    uint8_t h[FILM_STEP_HEADER_BYTES];
    if (!Film_ReadBytes(h, (int32_t)sizeof h)) return 0;
    *game_time = (int32_t)get32(h);
    *length = get16(h + 4);
    *target = (int32_t)get32(h + 6);
    *dt = (int32_t)get32(h + 10);
    return 1;
}

void Film_WritePlayerFrames(int32_t player)
{
    if (player < 0 || player >= MISSION_MAX_PLAYERS) return;
    // The count is clamped to the history's size before it is stored, so it always matches the
    // frames behind it. A count of -3 is stored as 0 and no frames follow.
    int32_t count = g_inputFrameCount[player];
    count = count < 0 ? 0 : count > NET_INPUT_HISTORY_FRAMES ? NET_INPUT_HISTORY_FRAMES : count;
    const uint32_t stored = (uint32_t)count;
    if (Film_WriteBytesBuffered(&stored, 4))
        Film_WriteBytesBuffered(g_inputHistory[player], (uint64_t)count * FILM_FRAME_BYTES);
}

// Returns -1 for a bad player or a short read, a value above FILM_MAX_STEP_FRAMES for a count that
// cannot be used, and otherwise the number of frames now in the player's history.
int32_t Film_ReadPlayerFrames(int32_t player)
{
    int32_t count = 0;
    if (player < 0 || player >= MISSION_MAX_PLAYERS || !Film_ReadBytes(&count, 4)) return -1;
    if (count < 0) {
        Film_Damaged("input frame count", count);
        // A negative count must not be returned as it is, since -1 already means a short read.
        return FILM_MAX_STEP_FRAMES + 1;
    }
    // The frames are not read and the player's count stays unchanged; the caller recognises the
    // case by the size of the result.
    if (count > FILM_MAX_STEP_FRAMES) return count;
    if (!Film_ReadBytes(g_inputHistory[player], count * FILM_FRAME_BYTES)) return -1;
    g_inputFrameCount[player] = count;
    return count;
}

// ---- Playback ----

static int32_t refuse_film(char *error, int32_t error_size, const char *why, int32_t value)
{
    // The reason doubles as the format string, with the value for its %d; texts without one ignore
    // it. Going back to mode 0 undoes the mode 1 set while the header was being read.
    if (error && error_size > 0) snprintf(error, (size_t)error_size, why, value);
    if (g_filmFile) File_Close(g_filmFile);
    g_filmFile = nullptr;
    g_filmPlaybackMode = 0;
    return 0;
}

// A copy of the path, kept so that damage found later in the flight can still name the film.
static char g_filmPlaybackPath[FILM_PATH_BYTES * 2];

const char *Film_PlaybackPath(void) { return g_filmPlaybackPath; }

// Leaves the film open in mode 1 for Film_ReadStartBlock. The mission name and the header settings
// reach the globals only after the header has been accepted, but the version and the caller's
// pilot buffer may have changed even when it is refused.
int32_t Film_OpenForPlayback(const char *path, uint8_t *pilot, char *error, int32_t error_size)
{
    if (g_filmFile) File_Close(g_filmFile);
    snprintf(g_filmPlaybackPath, sizeof g_filmPlaybackPath, "%s", path ? path : "");
    g_filmFile = path && path[0] ? File_Open(FILM_USER_ROOT, path, "rb") : nullptr;
    if (!g_filmFile) return refuse_film(error, error_size, "the film does not open", 0);
    // Has to be set before the first read: a mode 3 left by an earlier film would make
    // Film_ReadBytes refuse at once.
    g_filmPlaybackMode = 1;
    uint16_t words[2] = {0, 0};
    char mission[FILM_PATH_BYTES];
    uint8_t settings[2] = {1, 1};
    int ok = Film_ReadBytes(words, 4) && Film_ReadBytes(mission, FILM_PATH_BYTES);
    g_filmVersion = words[1];
    ok = ok && Film_SeekPastHeaderAndMissionName() && Film_ReadBytes(pilot, PILOT_RECORD_BYTES);
    // These bytes lie directly behind the pilot record, where the previous read has stopped. Older
    // films keep the defaults of 1.
    if (ok && g_filmVersion > 4) ok = Film_ReadBytes(settings, 2);
    if (!ok) return refuse_film(error, error_size, "the film header does not read", 0);
    if (g_filmVersion > FILM_VERSION_HIGH_RATE)
        return refuse_film(error, error_size, "the film's version %d is newer than this program reads", g_filmVersion);
    if (settings[0] > MAX_DIFFICULTY)
        return refuse_film(error, error_size, "the film is damaged: difficulty %d", settings[0]);
    // The field has a fixed width and may come without a terminator.
    mission[FILM_PATH_BYTES - 1] = 0;
    snprintf(g_currentMissionFile, sizeof g_currentMissionFile, "%s", mission);
    g_filmHeaderDifficulty = settings[0];
    g_filmHeaderCollisionsEnabled = settings[1] != 0;
    memcpy(&g_cockpitObjectTypeForFilmHeader, pilot + FILM_PILOT_CRAFT_TYPE, 4);
    return 1;
}

// Uses a handle of its own, so it disturbs neither an open film nor the playback mode. On failure
// the output is an empty string, provided it has room for one.
int32_t Film_ReadRecordedMissionPath(const char *path, char *out, int32_t capacity)
{
    if (!out || capacity < 1) return 0;
    out[0] = 0;
    KelvoVfsFile *file = path && path[0] ? File_Open(FILM_USER_ROOT, path, "rb") : nullptr;
    if (!file) return 0;
    uint8_t words[4];
    char mission[FILM_PATH_BYTES];
    const int ok = File_ReadCount(file, words, sizeof words) && File_ReadCount(file, mission, sizeof mission);
    File_Close(file);
    if (!ok) return 0;
    mission[FILM_PATH_BYTES - 1] = 0;
    snprintf(out, (size_t)capacity, "%s", mission);
    return out[0] != 0;
}

// Whether the mission the film embeds behind its header, a length and that many bytes, is there
// whole: a film cut inside it would fail only once its flight starts, naming the mission.
static int mission_fits(KelvoVfsFile *file, int32_t header)
{
    uint32_t length = 0;
    const int64_t size = File_GetSize(file);
    if (size < (int64_t)header + 4 || File_Seek(file, header, SEEK_SET) != 0 || !File_ReadCount(file, &length, 4))
        return 0;
    // Compared in 64 bits, so a length above 2 GiB stays positive. For a film of 1000 bytes with a
    // header of 300, at most 696 are accepted, since the length itself takes 4.
    return (int64_t)length <= size - header - 4;
}

// Judges a film without opening it for playback and without changing global state. The tests stop
// at the first reason found, and each one relies on those before it.
int32_t Film_CheckHeader(const char *path, char *reason, int32_t reason_size)
{
    const char *why = nullptr;
    int32_t value = 0;
    KelvoVfsFile *file = path && path[0] ? File_Open(FILM_USER_ROOT, path, "rb") : nullptr;
    uint8_t words[4] = {0, 0, 0, 0};
    char mission[FILM_PATH_BYTES];
    if (!file) {
        why = "it does not open";
    } else if (!File_ReadCount(file, words, sizeof words) || !File_ReadCount(file, mission, sizeof mission)) {
        why = "it is empty or cut short";
    } else {
        // The version is the second 16-bit word, put together here with its low byte first.
        const uint16_t version = (uint16_t)(words[2] | words[3] << 8);
        const int32_t header = FILM_HEADER_BYTES_V4 + (version > 4 ? 2 : 0);
        // Zeros let films without these bytes pass the difficulty test below.
        uint8_t settings[2] = {0, 0};
        mission[FILM_PATH_BYTES - 1] = 0;
        if (version > FILM_VERSION_HIGH_RATE)
            why = "its version %d is newer than this program reads", value = version;
        else if (File_GetSize(file) < header)
            why = "it is cut short inside its header";
        else if (!mission[0])
            why = "its header names no mission";
        else if (version > 4 && (File_Seek(file, header - 2, SEEK_SET) != 0 || !File_ReadCount(file, settings, 2)))
            why = "its header does not read";
        else if (settings[0] > MAX_DIFFICULTY)
            why = "its header is damaged (difficulty %d)", value = settings[0];
        else if (!mission_fits(file, header))
            why = "it is cut short inside its mission";
    }
    if (file) File_Close(file);
    if (reason && reason_size > 0) {
        reason[0] = 0;
        if (why) snprintf(reason, (size_t)reason_size, why, value);
    }
    return why == nullptr;
}

// ---- Saving the temporary film under a name ----

int32_t FlightFilm_SaveTempRecordingWithPrompt(void)
{
    // Null means the prompt is still open and an empty name that it was cancelled. Both give 0, so
    // the caller has to ask the display whether a modal is active to tell them apart.
    const char *name = g_flightModalOps.run_film_name_prompt();
    if (!name || !name[0]) return 0;
    char path[256];
    // A path that does not fit is refused, not cut, so a film never lands under a shortened name.
    if (snprintf(path, sizeof path, "film\\%s.flm", name) >= (int)sizeof path) return 0;
    return File_Replace(FILM_USER_ROOT, FILM_TEMP_PATH, path) == 0 ? 1 : 0;
}

void FlightFilm_OfferSave(void)
{
    s_filmSavePending = 1;
    FlightFilm_ContinueSave();
}

// Meant to be called again for as long as it returns 1. Each call polls the prompt once, and when
// no modal is active the offer is over, whether the film was saved or not.
int32_t FlightFilm_ContinueSave(void)
{
    if (!s_filmSavePending) return 0;
    FlightFilm_SaveTempRecordingWithPrompt();
    if (FlightDisplay_IsFrontendModalActive()) return 1;
    s_filmSavePending = 0;
    // The time the prompt was open is not flown, however it ended.
    Time_GetFrameDelta();
    return 0;
}

// ---- The film-name prompt ----

char g_filmNamePromptName[FILM_NAME_PROMPT_BYTES];
int32_t g_filmNamePromptOverwriteConfirm;
// Set while the modal is open and the front end's resources are held, so it tells
// FilmNamePrompt_Run whether to open or to poll.
int32_t g_filmNamePromptRunActive;

enum {
    FILM_NAME_MAX_CHARS = 64,
    // Both views use the same two ids, since only one of them is drawn in a frame.
    BUTTON_ACCEPT = 20,
    BUTTON_CANCEL = 21,
};
enum { FILM_STRINGS(ROOM_STRING_NAME) };

// Separators, wildcards and the full stop: a name never carries a path or an extension.
static const char k_filmNameRefused[] = "\\*$~|:<>?/\t\".";

// The default name as the field would let it be typed: no refused character, at most 64.
static void default_name(const char *text)
{
    // Refused characters are dropped and do not count towards the 64, so "a.b" becomes "ab". The
    // buffer needs 65 bytes for the longest name and its terminator.
    int32_t n = 0;
    for (const char *c = text ? text : ""; *c && n < FILM_NAME_MAX_CHARS; ++c)
        if (!strchr(k_filmNameRefused, *c)) g_filmNamePromptName[n++] = *c;
    g_filmNamePromptName[n] = 0;
}

// What the opening took (FrontendScreen_PrepareFlightModal), given back: the front end's sounds
// must not stay loaded in the flight.
static void release_prompt_resources(void)
{
    FrontendCursor_Hide();
    FrontendDisplay_UnlockBackBuffer();
    FrontendCursor_FreeResources();
    FrontendSound_UnloadList("sfx\\sfx.lst");
}

// Called repeatedly: the first call opens the modal and returns null, later ones return null until
// it is done, and the last returns the name. The pointer is to the global buffer, whose text
// changes at the next opening.
const char *FilmNamePrompt_Run(void)
{
    if (!g_filmNamePromptRunActive) {
        FrontendScreen_PrepareFlightModal();
        g_drawSurfacePtr = FrontendDisplay_LockBackBuffer();
        FrontendRect rect = {0, 0, 639, 479};
        // If the modal does not open, the resources go back at once and the flag stays 0, so a
        // further call tries again.
        if (FrontendScreen_BeginModal(FilmNamePrompt_Update, &rect))
            g_filmNamePromptRunActive = 1;
        else
            release_prompt_resources();
        return nullptr;
    }
    const int32_t status = FrontendScreen_GetModalStatus();
    if (status != FRONTEND_MODAL_NONE && status != FRONTEND_MODAL_FINISHED) return nullptr;
    release_prompt_resources();
    FrontendDisplay_ClearBackBuffer();
    FrontendDisplay_ClearOffscreenSurface();
    FrontendDisplay_PresentFrame();
    FrontendDisplay_ClearBackBuffer();
    g_filmNamePromptRunActive = 0;
    return g_filmNamePromptName;
}

// 1 when the next typed character is that one; it is then removed.
static int take_char(int32_t c)
{
    // Only the front of the queue is looked at, and another character stays there for whoever asks
    // next.
    if (Keyboard_PeekChar() != c) return 0;
    Keyboard_DiscardChar();
    return 1;
}

// A sprite button with its left edge at x, centred on row 236.
static int prompt_button(const char *sprite, int32_t x, int32_t label, int32_t id)
{
    FrontendRect rect = {0, 0, 0, 0};
    FrontImage_GetResourceRect(sprite, &rect);
    // The height counts both edge rows. For rows 0 to 49 it is 50, so the top is 236 - 25 = 211
    // and the bottom 260.
    const int32_t w = rect.x1 - rect.x0, h = rect.y1 - rect.y0 + 1;
    const int32_t top = 236 - (h + 1) / 2;
    FrontendRect at = {x, top, x + w, top + h - 1};
    return FrontendButton_DrawSpriteHitTest(&at, sprite, sprite, FrontendString_Get(label), 12, 0xFFFF, id,
                                            "buttonsound") != 0;
}

int32_t FilmNamePrompt_TakeCancel(int32_t clicked)
{
    if (clicked) return 1;
    if (!take_char(GAME_KEY_ESCAPE)) return 0;
    // Escape takes the character after it too; a click leaves what was typed ahead.
    Keyboard_DiscardChar();
    return 1;
}

// Pops the glyph background pushed on frame 0, so it must run once per opening. It returns 1 so
// that a view can return it to end the modal.
static int close_prompt(void)
{
    FrontendMouse_ClearClicks();
    g_activeTextFieldId = 0;
    FrontendDraw_ForceFullScreenPresent();
    Keyboard_FlushCharBuffer();
    FrontendText_PopGlyphGradientBg();
    FrontendMouse_ClearInputGate();
    FrontendText_ResetGlyphScratch();
    FrontendScrollbar_RestoreState();
    return 1;
}

static void draw_dialog_box(void) { FrontImage_DrawSprite("dialogbox", 0, 0); }

static int name_view(void)
{
    FrontendRect question = {102, 216, 538, 236}, field = {172, 236, 468, 256};
    FrontendText_DrawCentered(15, FrontendString_Get(STRING_FILM_NAME_QUESTION), &question, g_colorLightBlue);
    FrontendDraw_FillRectTranslucent(&field, 0, 0, g_colorSlateBlue);
    // The field is handled before the keys are tested, so it sees typed characters first. The
    // limit passed is one more than 64, for the terminator.
    const int entered =
        FrontendText_DrawEditableField(&field, g_filmNamePromptName, FILM_NAME_MAX_CHARS + 1, 0, 12, k_filmNameRefused);
    const int clicked = prompt_button("yesbutton", 62, STRING_SAVE, BUTTON_ACCEPT);
    // take_char stands first so that a waiting Enter is removed even when the field or the button
    // has already accepted.
    if (take_char(GAME_KEY_ENTER) || entered || clicked) {
        char path[256];
        snprintf(path, sizeof path, "film\\%s.flm", g_filmNamePromptName);
        // Opening for reading is the test for an existing film. With none there the prompt closes
        // and keeps the name; otherwise it stays open and the next frame asks about overwriting,
        // with the cursor moved to the right-hand button.
        KelvoVfsFile *existing = File_Open(FILM_USER_ROOT, path, "rb");
        if (!existing) return close_prompt();
        File_Close(existing);
        g_filmNamePromptOverwriteConfirm = 1;
        FrontendMouse_ClearClicks();
        FrontendCursor_SetPos(556, 236);
    }
    if (FilmNamePrompt_TakeCancel(prompt_button("nobutton", 528, STRING_CANCEL, BUTTON_CANCEL))) {
        // The emptied name is what tells the caller of FilmNamePrompt_Run that the prompt was
        // cancelled.
        memset(g_filmNamePromptName, 0, sizeof g_filmNamePromptName);
        g_filmNamePromptOverwriteConfirm = 0;
        return close_prompt();
    }
    return 0;
}

static int overwrite_view(void)
{
    // The three texts must have consecutive string numbers. Their lines start at rows 206, 226 and
    // 246.
    for (int32_t i = 0; i < 3; ++i) {
        FrontendRect line = {102, 206 + 20 * i, 538, 226 + 20 * i};
        FrontendText_DrawCentered(15, FrontendString_Get(STRING_OVERWRITE_1 + i), &line, 0xFFFF);
    }
    if (prompt_button("yesbutton", 62, STRING_REPLACE, BUTTON_ACCEPT) || take_char(GAME_KEY_ENTER))
        return close_prompt();
    if (prompt_button("nobutton", 528, STRING_KEEP, BUTTON_CANCEL) || take_char(GAME_KEY_ESCAPE)) {
        // Back to the name view with the typed name intact, so it can be changed and tried again.
        g_filmNamePromptOverwriteConfirm = 0;
        FrontendCursor_SetPos(90, 236);
        FrontendMouse_ClearClicks();
    }
    return 0;
}

// Frame 0 sets up the name, the cursor and both surfaces; that frame and the later ones then draw
// the box and one view. The result is 1 on the frame that closes the prompt.
int FilmNamePrompt_Update(int32_t frame)
{
    if (frame == 0) {
        g_filmNamePromptOverwriteConfirm = 0;
        g_activeTextFieldId = 0;
        default_name(FrontendString_Get(STRING_DEFAULT_FILM_NAME));
        FrontendCursor_SetImageResourceForCurrentTheme("cursor");
        FrontendCursor_SetPos(90, 236);
        FrontendText_PushGlyphGradientBg(g_colorNearBlack);
        Keyboard_FlushCharBuffer();
        FrontendDisplay_ClearBackBuffer();
        draw_dialog_box();
        if (FrontendDisplay_LockOffscreenSurface()) {
            FrontendDisplay_ClearOffscreenSurface();
            draw_dialog_box();
            FrontendDisplay_UnlockOffscreenSurface(1);
        }
        FrontendText_ResetGlyphScratchBuffer(20);
    }
    draw_dialog_box();
    // The flag is read once per frame, so a view that changes it is replaced on the next frame.
    return g_filmNamePromptOverwriteConfirm ? overwrite_view() : name_view();
}
