// Films of a tiny test world: the buffered writer and the sticky reader, the seeks, the header
// and the start block in both directions and in every version, step records, damaged and cut films.
#include <gtest/gtest.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "audio/music.h"
#include "combat/collision.h"
#include "combat/debris.h"
#include "flight/fe_disk_io.h"
#include "flight/film.h"
#include "flight/flight_display.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/object_type.h"
#include "gamedata/pilot.h"
#include "hangar/hangar.h"
#include "host/modern_flight_timing.h"
#include "host/runtime/file_io.h"
#include "host/runtime/host_clock.h"
#include "host/runtime/memory.h"
#include "host/runtime/random.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "net/flight_sync.h"
#include "support/flight_world.h"
#include "support/test_support.h"
#include "support/world_state_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace flight_world;

// The two bytes after the version 4 header are the difficulty and the collisions setting. Versions
// below 5 lack them, so every offset built on this constant holds for films as Record writes them,
// not for the cut-down older ones.
constexpr int32_t kStartAt = FILM_HEADER_BYTES_V4 + 2;  // the start block of a version 5 film
constexpr int32_t kMissionBytes = 3000;                 // three whole 1,024-byte reads and a short one
// This comes to 112 bytes. The size is fixed, so Item6At can step over it without reading anything
// from the film.
constexpr int32_t kHangarBlockBytes = 2 * 46 + 5 * 4;

// The offsets in a film need not be multiples of 4, so the value is copied out instead of read
// through a cast pointer. There is no range check: the caller must leave at least 4 bytes from the
// offset on.
uint32_t Get32(const Bytes &b, size_t at)
{
    uint32_t v;
    memcpy(&v, b.data() + at, 4);
    return v;
}
// Overwrites 4 bytes in place and never grows the vector. A film patched this way keeps its size,
// so a changed length word disagrees with the data behind it unless the test rebuilds that data
// too.
void Put32(Bytes &b, size_t at, uint32_t v) { memcpy(b.data() + at, &v, 4); }

// Gives each test a temporary game folder with one mission and a user folder for films. The usual
// path is SetStart, Record for the film's bytes, an edit of those bytes, then Open and
// Film_ReadStartBlock. Nearly all state lies in globals, so a test that plays several films calls
// Film_ResetState between them.
class Film : public World {
   protected:
    void SetUp() override
    {
        World::SetUp();
        game = dir.Join("game");
        std::filesystem::create_directories(game + "/missions");
        std::filesystem::create_directories(dir.Join("user"));
        Bytes mission(kMissionBytes);
        // Neighbouring bytes differ by 7, so a copy shifted by a byte shows. The first byte is 1
        // and the last, at 2999, is 20994 modulo 256, which is 2; the header test checks both
        // ends.
        for (int32_t i = 0; i < kMissionBytes; ++i) mission[(size_t)i] = (uint8_t)(i * 7 + 1);
        std::ofstream(game + "/missions/tiny.tie", std::ios::binary)
            .write(reinterpret_cast<const char *>(mission.data()), (std::streamsize)mission.size());
        const std::string user = dir.Join("user");
        // The user and spare roots are the same folder, which is where File and Open look on the
        // real disk for what the game code reaches through its own paths.
        KelvoVfsDesc desc = {};
        desc.asset_root = game.c_str();
        desc.resource_root = game.c_str();
        desc.user_root = user.c_str();
        desc.spare_root = user.c_str();
        ASSERT_TRUE(KelvoVfs_Init(&vfs, &desc));
        File_SetVfs(&vfs);
        File_ClearFatalError();
        saved_hardware_ = g_useHardware3D;
        g_useHardware3D = 1;  // the write buffer without the software path's fonts
        FeDiskIo_InitGlobalBuffers();
        Film_ResetState();
        open_mission_world(2);
        mission_group(0, 1, 1);
        mission_group(1, 1, 2);
        // The header stores this text as it stands, backslash included, while the file on disk was
        // made with a forward slash. Opening the mission therefore depends on the file layer
        // accepting the backslash.
        snprintf(g_currentMissionFile, sizeof g_currentMissionFile, "%s", "missions\\tiny.tie");
        memset(&g_pilotData, 0, sizeof g_pilotData);
        g_flightPlayerCount = 1;
        g_localPlayer = 0;
        g_players[0].flightGroup = 0;
        g_players[0].participation = 1;
        // With -1 the writer stores no flight group slot, so a film has its shortest form unless a
        // test names a group.
        g_escapePodPilotFlightGroupIdx = -1;
        g_debrisDensityLevel = 2;
        g_flightDifficulty = 1;
        g_flightCollisionsEnabled = 1;
    }
    void TearDown() override
    {
        // The film state goes first, while the global buffers and the file system it works with
        // are still there. World::TearDown comes last, the reverse of SetUp.
        Film_ResetState();
        FeDiskIo_FreeGlobalBuffers();
        File_ClearFatalError();
        File_SetVfs(nullptr);
        KelvoVfs_DeinitInternal(&vfs);
        memset(g_tarnholdTunnelLaserRegions, 0, sizeof g_tarnholdTunnelLaserRegions);
        memset(g_modelTextureOverrideSlots, 0, sizeof g_modelTextureOverrideSlots);
        g_modelTextureOverrideNextSlot = 0;
        g_escapePodPilotFlightGroupIdx = -1;
        g_inHangarReady = 0;
        g_useHardware3D = saved_hardware_;
        g_missionHeader.missionKind = 0;
        QorModernFlightTiming_Reset();  // a case's high-rate session ends with it
        World::TearDown();
    }
    int32_t saved_hardware_ = 0;

    // The header and start block of the first recorded step (game time 500, 8 ticks), as written.
    Bytes Record()
    {
        // Arming only opens the temporary film. Writing the header and start block moves the
        // recording on to state 2, in which full buffers go out to the file.
        EXPECT_EQ(Film_ArmRecording(), 1);
        g_gameTime = 500;
        g_elapsedTicks = 8;
        dtMs = 8;
        // The step starts at 500 and lasts 8, so 508 is its end time. Playback must hand back this
        // number as the target, which makes it a handy sign that the reader reached the first step
        // header at the right byte.
        g_filmStepInputTimestamp = 508;
        Film_WriteHeaderAndStartBlock();
        EXPECT_EQ(g_filmRecording, 2);
        // Ending the recording writes out what is still buffered, so the file may be read only
        // after this.
        EXPECT_EQ(Film_EndRecording(), 1);
        return File("film/tempfilm.tmp");
    }
    Bytes File(const std::string &name)
    {
        // A file that cannot be opened gives an empty vector and no error, so a wrong name shows
        // up as a size of 0 in the caller's checks.
        std::ifstream in(dir.Join("user/" + name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // The film in the user folder, opened for playback: 1 when its header read.
    int Open(const Bytes &film)
    {
        // The same name serves every film; opening the stream truncates the former one. The error
        // text is dropped, since the tests look at the return value and the globals.
        std::filesystem::create_directories(dir.Join("user/film"));
        std::ofstream(dir.Join("user/film/play.flm"), std::ios::binary)
            .write(reinterpret_cast<const char *>(film.data()), (std::streamsize)film.size());
        char error[128] = "";
        return Film_OpenForPlayback("film\\play.flm", pilot, error, sizeof error);
    }
    // Where start-block item 6 begins in a version 5 film written by Record.
    size_t Item6At(const Bytes &film) const
    {
        // Walks the variable parts: the mission's length word and 3,000 bytes, the world state's
        // length word and its bytes, then the 112 fixed bytes and 128 for each stored laser
        // region. With one region, item 6 starts 240 bytes after the end of the world state.
        const size_t world = (size_t)kStartAt + 4 + kMissionBytes;
        return world + 4 + Get32(film, world) + kHangarBlockBytes + 128 * laser_regions;
    }

    velmora_test::TempDir dir;
    std::string game;
    KelvoVfs vfs = {};
    uint8_t pilot[PILOT_RECORD_BYTES];
    // How many laser regions the recorded film stores. Nothing derives it from the globals: a test
    // that calls Item6At must set it to match, which is 1 after SetStart(1).
    int32_t laser_regions = 0;
};

// ---- The buffered writer and the reader ----

TEST_F(Film, WritesGoThroughTheBufferUntilItIsFull)
{
    // Each row fills the buffer with a first write and measures the second. The buffer flushes
    // only when the sum exceeds 8,192: 100 + 8,092 is exactly full and stays, while 8,000 + 500
    // sends the 8,000 out and keeps 500. In the third row 100, 8,192 and 1 go out as three writes.
    const struct {
        const char *what;
        int32_t buffered, length;
        int32_t file_after, buffered_after;
        uint32_t writes;
    } cases[] = {
        {"a byte into a full buffer flushes it first", 8192, 1, 8192, 1, 1},
        {"bytes that fill the buffer stay in it", 100, 8092, 0, 8192, 0},
        {"a write larger than the buffer goes out in 8,192 and 1", 100, 8193, 100 + 8193, 0, 3},
        {"the same without buffered bytes", 0, 8193, 8193, 0, 2},
        {"a small write that does not fit flushes and is kept", 8000, 500, 8000, 500, 1},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(Film_ArmRecording(), 1);
        // Set by hand, because in the merely armed state a write that does not fit is dropped
        // after the flush.
        g_filmRecording = 2;
        const Bytes bytes((size_t)(c.buffered + c.length), 0x5A);
        ASSERT_EQ(Film_WriteBytesBuffered(bytes.data(), (uint64_t)c.buffered), 1);
        // Cleared after the first write, so the count covers the measured write alone.
        g_filmFileWrites = 0;
        EXPECT_EQ(Film_WriteBytesBuffered(bytes.data(), (uint64_t)c.length), 1) << c.what;
        // The file position counts only flushed bytes; those still in the buffer are checked
        // separately, and the size after Film_EndRecording proves that none were lost between the
        // two.
        EXPECT_EQ(File_Tell(g_filmFile), c.file_after) << c.what;
        EXPECT_EQ(g_filmWriteBufferedBytes, c.buffered_after) << c.what;
        EXPECT_EQ(g_filmFileWrites, c.writes) << c.what;
        EXPECT_EQ(Film_EndRecording(), 1) << c.what;
        EXPECT_EQ(File("film/tempfilm.tmp").size(), (size_t)(c.buffered + c.length)) << c.what;
    }
}

TEST_F(Film, TheWriterStopsQuietlyWhereItCannotWrite)
{
    // Bytes that do not fit before the recording has begun are dropped after the flush.
    ASSERT_EQ(Film_ArmRecording(), 1);
    // Larger than the 8,192-byte buffer, so it can supply each of the writes below without being
    // built again.
    const Bytes big(9000, 1);
    EXPECT_EQ(Film_WriteBytesBuffered(big.data(), 8000), 1) << "the buffer takes bytes in any state";
    // 8,000 + 500 does not fit, so the flush takes place and the file stands at 8,000. The
    // recording is only armed, so the new 500 bytes are refused and the buffer is left empty.
    EXPECT_EQ(Film_WriteBytesBuffered(big.data(), 500), 0);
    EXPECT_EQ(File_Tell(g_filmFile), 8000);
    EXPECT_EQ(g_filmWriteBufferedBytes, 0);
    // Flushing an empty buffer closes the film.
    EXPECT_EQ(Film_FlushWriteBuffer(), 0);
    EXPECT_EQ(g_filmFile, nullptr);
    EXPECT_EQ(g_filmRecording, 0);
    EXPECT_EQ(Film_WriteBytesBuffered(big.data(), 1), 0) << "no film";
    EXPECT_EQ(Film_EndRecording(), 0) << "nothing to offer";

    // A write that fails closes the film and ends the recording; it is never offered for saving.
    std::filesystem::create_directories(dir.Join("user/film"));
    std::ofstream(dir.Join("user/film/ro.flm")) << "x";
    // A file opened for reading stands in for a disk that refuses writes. The film's globals are
    // set by hand, since arming would open the temporary film instead.
    g_filmFile = File_Open(1, "film\\ro.flm", "rb");
    ASSERT_NE(g_filmFile, nullptr);
    g_filmRecording = 2;
    g_filmWriteBufferedBytes = 0;
    // Exactly 8,192 bytes fit without touching the file, so this succeeds on a film that cannot be
    // written. The failure appears with the next byte, which forces the flush.
    EXPECT_EQ(Film_WriteBytesBuffered(big.data(), 8192), 1);
    EXPECT_EQ(Film_WriteBytesBuffered(big.data(), 1), 0);
    EXPECT_EQ(g_filmFile, nullptr);
    EXPECT_EQ(g_filmRecording, 0);
    EXPECT_EQ(Film_EndRecording(), 0);
}

TEST_F(Film, AShortReadStopsThePlaybackUntilTheFilmIsRewound)
{
    // Each byte is its index modulo 256, so a value read back tells where in the film it came
    // from.
    Bytes data(20000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = (uint8_t)i;
    ASSERT_EQ(Open(data), 0) << "not a film: its header is short";
    std::ofstream(dir.Join("user/film/raw.flm"), std::ios::binary)
        .write(reinterpret_cast<const char *>(data.data()), (std::streamsize)data.size());
    // Opened directly because Film_OpenForPlayback has just refused these bytes. The playback mode
    // is set by hand for the same reason.
    g_filmFile = File_Open(1, "film\\raw.flm", "rb");
    g_filmPlaybackMode = 2;
    Bytes out(20001);
    EXPECT_EQ(Film_ReadBytes(out.data(), 0), 1);
    // This takes two pieces of 8,192 and one of 2,616. Checking the last byte shows that the
    // pieces were placed one behind the other.
    EXPECT_EQ(Film_ReadBytes(out.data(), 19000), 1) << "in pieces of 8,192";
    EXPECT_EQ(out[18999], data[18999]);
    // 19,000 + 1,001 is one byte more than the film holds. A partly filled read counts as a
    // failure, not as a shorter success.
    EXPECT_EQ(Film_ReadBytes(out.data(), 1001), 0);
    EXPECT_EQ(g_filmPlaybackMode, 3);
    // Moving the file position back does not lift the stop, as mode 3 refuses every read, even one
    // of no bytes. The position stays at 0, so once the mode is changed the four bytes read are 0
    // to 3.
    File_Seek(g_filmFile, 0, 0);
    EXPECT_EQ(Film_ReadBytes(out.data(), 4), 0) << "the stop sticks";
    EXPECT_EQ(Film_ReadBytes(out.data(), 0), 0);
    g_filmPlaybackMode = 1;
    EXPECT_EQ(Film_ReadBytes(out.data(), 4), 1) << "the rewind reads again";
    EXPECT_EQ(out[3], 3);
    Film_ResetState();
    EXPECT_EQ(Film_ReadBytes(out.data(), 4), 0) << "no film";
    EXPECT_EQ(g_filmPlaybackMode, 3);
}

TEST_F(Film, SeeksWithoutAFilmStopThePlayback)
{
    int32_t (*const seeks[])(void) = {Film_SeekPastHeaderAndMissionName, Film_SeekToEmbeddedMissionData,
                                      Film_SeekPastEmbeddedMissionData};
    for (auto seek : seeks) {
        // Set again for each seek, since the one before leaves mode 3 and would hide a seek that
        // does not set it.
        g_filmPlaybackMode = 2;
        EXPECT_EQ(seek(), 0);
        EXPECT_EQ(g_filmPlaybackMode, 3);
    }
}

// ---- The header ----

TEST_F(Film, TheHeaderCarriesTheVersionPathPilotAndSettings)
{
    // The first word of the film depends on the pilot's current mode: mode 4 gives 1 and mode 0
    // gives 2.
    const struct {
        int32_t pilot_mode;
        uint16_t disc;
    } cases[] = {{4, 1}, {0, 2}};
    for (const auto &c : cases) {
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, c.pilot_mode);
        // A value that must not reach the film. The header holds the cockpit's craft type at this
        // offset instead, while the live pilot record keeps this number, as the comparison with
        // the copy taken before recording proves.
        Pilot_SetInt(&g_pilotData, FILM_PILOT_CRAFT_TYPE, 0x1234567);
        g_pilotData.bytes[1000] = 0x77;
        // Entry 9 of the table names object type 77, so the writer has to turn type 77 back into
        // craft type 9. The 0x30000 above it checks that the upper bits are masked off before the
        // match.
        g_objectTypeTables[9] = 77;
        g_cockpitObjectTypeForFilmHeader = 0x30000 + 77;  // the low 16 bits name the type
        g_flightDifficulty = 2;
        g_flightCollisionsEnabled = 0;
        const PilotRecord live = g_pilotData;
        const Bytes film = Record();
        // The header's 16-bit words have their low byte first, so they are put together by hand.
        EXPECT_EQ(film[0] | film[1] << 8, c.disc);
        EXPECT_EQ(film[2] | film[3] << 8, FILM_VERSION);
        EXPECT_STREQ(reinterpret_cast<const char *>(film.data() + 4), "missions\\tiny.tie");
        EXPECT_EQ(Get32(film, FILM_PILOT_AT + FILM_PILOT_CRAFT_TYPE), 9u) << "the cockpit's craft type";
        EXPECT_EQ(film[FILM_PILOT_AT + 1000], 0x77);
        EXPECT_EQ(film[FILM_HEADER_BYTES_V4], 2) << "difficulty";
        EXPECT_EQ(film[FILM_HEADER_BYTES_V4 + 1], 0) << "collisions";
        EXPECT_EQ(memcmp(&live, &g_pilotData, sizeof live), 0) << "the live pilot is as it was";
        EXPECT_EQ(Get32(film, kStartAt), (uint32_t)kMissionBytes);
        EXPECT_EQ(film[kStartAt + 4 + 2999], (uint8_t)(2999 * 7 + 1)) << "the mission copied whole";

        ASSERT_EQ(Open(film), 1);
        EXPECT_EQ(g_filmVersion, FILM_VERSION);
        EXPECT_EQ(g_filmHeaderDifficulty, 2);
        EXPECT_EQ(g_filmHeaderCollisionsEnabled, 0);
        // Opening a film leaves the craft type 9 here, not the object type 77 the recording
        // started from. The global thus changes meaning between the two directions, and the loop
        // sets it afresh for each case.
        EXPECT_EQ(g_cockpitObjectTypeForFilmHeader, 9);
        EXPECT_EQ(pilot[1000], 0x77);
        ASSERT_EQ(Film_SeekToEmbeddedMissionData(), 1);
        uint8_t first = 0;
        EXPECT_EQ(Film_ReadBytes(&first, 1), 1);
        EXPECT_EQ(first, 1) << "the seek lands on the mission's first byte";
        Film_ResetState();
        // Put back by hand, so that no later lookup of type 77 finds craft type 9.
        g_objectTypeTables[9] = 0;
    }
}

TEST_F(Film, AMissionThatDoesNotOpenEndsTheRecordingAfterTheHeader)
{
    snprintf(g_currentMissionFile, sizeof g_currentMissionFile, "%s", "missions\\gone.tie");
    ASSERT_EQ(Film_ArmRecording(), 1);
    // The call returns nothing; a failure is seen only in the recording state and the closed film.
    Film_WriteHeaderAndStartBlock();
    EXPECT_EQ(g_filmRecording, 0);
    EXPECT_EQ(g_filmFile, nullptr);
    // The settings bytes were still in the buffer, which a failed film never flushes.
    EXPECT_EQ(File("film/tempfilm.tmp").size(), (size_t)FILM_HEADER_BYTES_V4) << "nothing after the header";
}

// ---- The start block ----

struct StartState {
    // Holds what the start block should bring back, as plain copies, so a test can alter single
    // members for the items a given film lacks. The current music state is missing on purpose:
    // reading a start block sets it to 0 whatever was recorded.
    TarnholdLaserRegion laser;
    uint16_t next_slot, model;
    int32_t escape_group;
    FlightGroup group;
    int32_t density;
    uint8_t status, status2;
    uint32_t seed;
    uint16_t timers[MISSION_MAX_PLAYERS][PLAYER_TRANSIENT_TIMERS];
    int32_t selected, combat, set;
    int32_t hardpoint[3], proj;
    int32_t staging[15];
    uint8_t ready;
    int32_t hangar_values[2];
};

// One list of addresses serves both SetStart and GetStart, so the two cannot fall out of step over
// the order of the fifteen values.
int32_t *const kStaging[15] = {
    &g_collisionSegmentStartWorldX, &g_collisionSegmentStartWorldY, &g_collisionSegmentStartWorldZ,
    &g_collisionProbeWorldX,        &g_collisionProbeWorldY,        &g_collisionProbeWorldZ,
    &g_collisionSweepStartX,        &g_collisionSweepStartY,        &g_collisionSweepStartZ,
    &g_collisionSweepEndX,          &g_collisionSweepEndY,          &g_collisionSweepEndZ,
    &g_collisionHitOffsetX,         &g_collisionHitOffsetY,         &g_collisionHitOffsetZ,
};

// Every item's globals from one seed: 1 for the recorded world, 2 for what playback overwrites.
void SetStart(int32_t k)
{
    // Fills the whole of region 1 with 0x10 or 0x20, which makes its first word nonzero; only such
    // records are stored. Region 0 is left alone.
    memset(&g_tarnholdTunnelLaserRegions[1], 0x10 * k, sizeof g_tarnholdTunnelLaserRegions[1]);
    // The slots become 3 or 6, both accepted by the reader, which refuses 33. All values here must
    // stay within what playback checks, or a film would be refused for the wrong reason.
    g_modelTextureOverrideNextSlot = (uint16_t)(3 * k);
    g_modelTextureOverrideSlots[5].object_type = (uint16_t)(40 + k);
    // Seed 1 names group 1, so its whole slot goes into the film; seed 2 names none. Tests that
    // need fixed offsets or no slot set this back to -1 after calling SetStart.
    g_escapePodPilotFlightGroupIdx = k == 1 ? 1 : -1;
    memset(&g_missionFlightGroups[1].status, 0x20 + k, 1);
    g_missionFlightGroups[1].craftCount = (uint8_t)(3 * k);
    // Gives 2 for the recorded world and 4 for the overwritten one. The damaged-film test relies
    // on the 4 to show that the density was not applied.
    g_debrisDensityLevel = 2 * k;
    g_missionFlightGroups[0].status = (uint8_t)(5 * k);
    g_missionFlightGroups[0].status2 = (uint8_t)(6 * k);
    GameRand_SetSecondarySeed((uint32_t)(0x1111 * k));
    for (int p = 0; p < MISSION_MAX_PLAYERS; ++p)
        for (int t = 0; t < PLAYER_TRANSIENT_TIMERS; ++t) g_playerFlightTransientTimers[p][t] = (uint16_t)(k * (p + t));
    g_selectedMusicState = 11 * k, g_currentMusicState = 12 * k, g_musicCombatSeen = k, g_setMusicState = 13 * k;
    for (int i = 0; i < 3; ++i) g_hardpointOriginOffset[i] = -100 * k - i;
    g_projOffsetY = 17 * k;
    for (int i = 0; i < 15; ++i) *kStaging[i] = 1000 * k + i;
    g_inHangarReady = (uint8_t)(k == 1);
    g_hangarHullDamageWarningPlayed = k;
    g_hangarReturnToFlightAvailable = 2 * k;
}

StartState GetStart()
{
    StartState s;
    s.laser = g_tarnholdTunnelLaserRegions[1];
    s.next_slot = g_modelTextureOverrideNextSlot;
    s.model = g_modelTextureOverrideSlots[5].object_type;
    s.escape_group = g_escapePodPilotFlightGroupIdx;
    s.group = g_missionFlightGroups[1];
    s.density = g_debrisDensityLevel;
    s.status = g_missionFlightGroups[0].status, s.status2 = g_missionFlightGroups[0].status2;
    // Only the low 16 bits are compared; the seeds set here, 0x1111 and 0x2222, fit in them.
    s.seed = GameRand_GetSecondarySeed() & 0xFFFF;
    memcpy(s.timers, g_playerFlightTransientTimers, sizeof s.timers);
    s.selected = g_selectedMusicState, s.combat = g_musicCombatSeen, s.set = g_setMusicState;
    memcpy(s.hardpoint, g_hardpointOriginOffset, sizeof s.hardpoint);
    s.proj = g_projOffsetY;
    for (int i = 0; i < 15; ++i) s.staging[i] = *kStaging[i];
    s.ready = g_inHangarReady;
    s.hangar_values[0] = g_hangarHullDamageWarningPlayed, s.hangar_values[1] = g_hangarReturnToFlightAvailable;
    return s;
}

void ExpectSame(const StartState &a, const StartState &b, const std::string &what)
{
    // Members are compared one by one, not the struct as a whole, since GetStart leaves the
    // padding between them undefined. It also makes a failure name the item that went wrong.
    EXPECT_EQ(memcmp(&a.laser, &b.laser, sizeof a.laser), 0) << what << ": the laser region";
    EXPECT_EQ(a.next_slot, b.next_slot) << what << ": the next override slot";
    EXPECT_EQ(a.escape_group, b.escape_group) << what << ": the escape-pod group";
    EXPECT_EQ(memcmp(&a.group, &b.group, sizeof a.group), 0) << what << ": the escape-pod group's slot";
    EXPECT_EQ(a.density, b.density) << what << ": the debris density";
    EXPECT_EQ(a.status, b.status) << what << ": the first status byte";
    EXPECT_EQ(a.status2, b.status2) << what << ": the second status byte";
    EXPECT_EQ(a.seed, b.seed) << what << ": the secondary seed";
    EXPECT_EQ(memcmp(a.timers, b.timers, sizeof a.timers), 0) << what << ": the timers";
    EXPECT_EQ(a.selected, b.selected) << what << ": the music";
    EXPECT_EQ(a.combat, b.combat) << what << ": the music";
    EXPECT_EQ(a.set, b.set) << what << ": the music";
    EXPECT_EQ(memcmp(a.hardpoint, b.hardpoint, sizeof a.hardpoint), 0) << what << ": the hardpoint origin";
    EXPECT_EQ(a.proj, b.proj) << what << ": the projection offset";
    EXPECT_EQ(memcmp(a.staging, b.staging, sizeof a.staging), 0) << what << ": the collision staging";
    EXPECT_EQ(a.ready, b.ready) << what << ": the hangar ready flag";
    EXPECT_EQ(a.hangar_values[0], b.hangar_values[0]) << what << ": the hangar values";
    EXPECT_EQ(a.hangar_values[1], b.hangar_values[1]) << what << ": the hangar values";
}

TEST_F(Film, TheStartBlockComesBackAsItWasWritten)
{
    SetStart(1);
    laser_regions = 1;  // region 0's record begins with 0 and is not stored
    const StartState recorded = GetStart();
    const Bytes film = Record();
    // The second seed gives the globals other values than the film holds, so an item the reader
    // skips cannot pass by still having its recorded value.
    SetStart(2);
    ASSERT_EQ(Open(film), 1);
    g_inputTimestamp = 0;
    int32_t target = 0;
    ASSERT_EQ(Film_ReadStartBlock(&target), 1);
    ExpectSame(GetStart(), recorded, "version 5");
    EXPECT_EQ(g_currentMusicState, 0) << "the music state starts over";
    EXPECT_EQ(g_filmPlaybackMode, 2);
    EXPECT_EQ(g_gameTime, 500u);
    EXPECT_EQ(g_elapsedTicks, 8);
    // An integer division: 236 / 8 gives 29, worked out from the step length in the film and not
    // stored as such.
    EXPECT_EQ(g_simStepScale, 236 / 8);
    EXPECT_EQ(dtMs, 8);
    EXPECT_EQ(target, 508) << "the step's end time";
    EXPECT_EQ(g_filmStepInputTimestamp, 508);
    EXPECT_EQ(g_inputTimestamp, 508u);
    EXPECT_EQ(g_mfdLeftNeedsRedraw, 1);
    EXPECT_EQ(g_mfdRightNeedsRedraw, 1);
    EXPECT_EQ(File_Tell(g_filmFile), (int32_t)film.size()) << "the reader took every byte the writer wrote";
}

// A film carries the flight groups' finish record in its world state; a film recorded before the
// record had a place (its world state without the finish block, format 0) still plays, with
// nobody finished.
TEST_F(Film, AFilmRecordedBeforeTheFinishRecordStillPlays)
{
    SetStart(1);
    laser_regions = 1;
    g_escapePodPilotFlightGroupIdx = -1;
    // Must come before Record, as the finish goes into the world state that the film takes up.
    ASSERT_EQ(Mission_RecordFlightGroupFinish(1, 42), 1);
    const StartState recorded = GetStart();
    const Bytes now = Record();
    const size_t world = (size_t)kStartAt + 4 + kMissionBytes;
    const uint32_t n = Get32(now, world);
    const Bytes state(now.begin() + (long)world + 4, now.begin() + (long)(world + 4 + n));
    // Checks that the helper finds the finish block in this state, before the older film is built
    // on the same knowledge.
    ASSERT_EQ(Get32(state, world_state_bytes::FinishBlockAt(state, 1) + 4), 42u) << "group 1's finish time";
    const Bytes old_state = world_state_bytes::BeforeTheFinishBlock(state, 1, 0);
    // The older film is the new one with a shorter world state: everything up to and including the
    // length word, that word patched to the new size, the shorter state, then the rest unchanged.
    // Without the patched length the reader would take bytes of the next items for world state.
    Bytes old(now.begin(), now.begin() + (long)world + 4);
    Put32(old, world, (uint32_t)old_state.size());
    old.insert(old.end(), old_state.begin(), old_state.end());
    old.insert(old.end(), now.begin() + (long)(world + 4 + n), now.end());
    for (const Bytes *film : {&now, (const Bytes *)&old}) {
        const int before = film == &old;
        SCOPED_TRACE(before ? "recorded before" : "recorded now");
        SetStart(2);
        StartState expect = recorded;
        expect.group = GetStart().group;  // no slot stored for group -1
        // Fills the times with a value that is neither 0 nor 42, so both results must come from
        // reading the film and not from what was there before.
        memset(g_missionFlightRuntimeState.groupFinishSeconds, 0x11,
               sizeof g_missionFlightRuntimeState.groupFinishSeconds);
        ASSERT_EQ(Open(*film), 1);
        int32_t target = 0;
        ASSERT_EQ(Film_ReadStartBlock(&target), 1);
        EXPECT_EQ(target, 508);
        ExpectSame(GetStart(), expect, before ? "before the finish record" : "with it");
        EXPECT_EQ(g_missionFlightRuntimeState.groupFinishSeconds[1], before ? 0 : 42);
        EXPECT_EQ(g_missionFlightRuntimeState.groupFinished[1], before ? 0 : 1);
        EXPECT_EQ(g_missionFlightRuntimeState.groupFinishSeconds[0], 0);
        EXPECT_EQ(File_Tell(g_filmFile), (int32_t)film->size());
        Film_ResetState();
    }
}

TEST_F(Film, WhatTheWriterLeavesOutTakesNoBytes)
{
    g_escapePodPilotFlightGroupIdx = -1;
    // The size with no escape-pod group and no stored laser region is the base for the comparisons
    // below.
    const size_t without = Record().size();
    g_escapePodPilotFlightGroupIdx = 0;
    EXPECT_EQ(Record().size(), without + sizeof(FlightGroup)) << "the escape-pod group's whole slot";
    g_escapePodPilotFlightGroupIdx = -1;
    // Data further on in a record does not count. The writer decides by the first word alone, so
    // this region still takes no bytes.
    g_tarnholdTunnelLaserRegions[1].zero124[0] = 1;  // a record whose first word is 0
    EXPECT_EQ(Record().size(), without);
    memset(&g_tarnholdTunnelLaserRegions[0], 0, 2);
    g_tarnholdTunnelLaserRegions[0].zero124[0] = 0;
    // One nonzero byte in the first word is enough to store region 1. Region 0, whose first word
    // is 0, adds nothing, so the film grows by exactly one record.
    memset(&g_tarnholdTunnelLaserRegions[1], 1, 1);
    EXPECT_EQ(Record().size(), without + sizeof(TarnholdLaserRegion));
}

// Older films: version 4 and below carry no settings bytes (both 1) and their mission data
// starts 2 bytes earlier; version 0 has none of items 6 to 9, versions 1, 2 and 3 stop after
// items 6, 7 and 8.
TEST_F(Film, OlderVersionsReadOnlyTheItemsTheyHave)
{
    SetStart(1);
    laser_regions = 1;
    g_escapePodPilotFlightGroupIdx = -1;
    const StartState recorded = GetStart();
    const Bytes v5 = Record();
    const size_t item6 = Item6At(v5);
    // Item 6 is a 2-byte slot number and 32 override models of 2 bytes each, item 7 the escape-pod
    // group, item 8 the debris density and item 9 the two status bytes.
    const size_t item_bytes[4] = {2 + 64, 2, 4, 2};  // items 6 to 9
    for (uint16_t version = 0; version <= 5; ++version) {
        Bytes film = v5;
        if (version < 5) {
            // Finds the items this version lacks, which lie together at the end. For version 2,
            // items 6 and 7 stay, so the cut starts 68 bytes after item 6 begins and takes 4 + 2 =
            // 6 bytes; for version 0 it takes all 74.
            size_t from = item6, cut = 0;
            for (int item = 0; item < 4; ++item)
                if (item >= version)
                    cut += item_bytes[item];
                else
                    from += item_bytes[item];
            // The later bytes are erased first. Removing the two settings bytes beforehand would
            // move the items and make these offsets wrong.
            film.erase(film.begin() + (long)from, film.begin() + (long)(from + cut));
            film.erase(film.begin() + FILM_HEADER_BYTES_V4, film.begin() + FILM_HEADER_BYTES_V4 + 2);
        }
        film[2] = (uint8_t)version;
        SetStart(2);
        const StartState overwritten = GetStart();
        ASSERT_EQ(Open(film), 1) << "version " << version;
        if (version < 5) {
            EXPECT_EQ(g_filmHeaderDifficulty, 1) << "version " << version;
            EXPECT_EQ(g_filmHeaderCollisionsEnabled, 1) << "version " << version;
        }
        int32_t target = 0;
        ASSERT_EQ(Film_ReadStartBlock(&target), 1) << "version " << version;
        EXPECT_EQ(target, 508) << "version " << version << ": the first header follows the items it has";
        // Starts from the recorded state and puts back the SetStart(2) value of each item the
        // version lacks, because the reader must leave those globals alone. A version 3 film, for
        // example, keeps the status bytes 10 and 12.
        StartState expect = recorded;
        if (version < 1) expect.next_slot = overwritten.next_slot;
        if (version < 2) expect.escape_group = overwritten.escape_group;
        if (version < 3) expect.density = overwritten.density;
        if (version < 4) expect.status = overwritten.status, expect.status2 = overwritten.status2;
        expect.group = overwritten.group;  // no slot stored for group -1
        ExpectSame(GetStart(), expect, "version " + std::to_string(version));
        Film_ResetState();
    }
}

// A damaged film ends the playback for good, with the mission end pending, and writes nothing
// past the values it could check.
TEST_F(Film, ADamagedStartBlockEndsThePlayback)
{
    SetStart(1);
    laser_regions = 1;
    g_escapePodPilotFlightGroupIdx = -1;
    const Bytes v5 = Record();
    const size_t world = (size_t)kStartAt + 4 + kMissionBytes, item6 = Item6At(v5);
    // Past item 6 with its 66 bytes and item 7 with its 2. This holds only because no escape-pod
    // group slot is stored in this film.
    const size_t density_at = item6 + 66 + 2;
    const struct {
        const char *what;
        size_t at;
        // The bytes to write at the offset, low byte first: 0x2D, 0x02 is 557. An empty list means
        // that the length word there is raised by 1 instead, as its value is not known beforehand.
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a world state one byte longer", world, {}},
        {"a world state longer than any buffer", world, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"a world state whose first object has type 557", world + 4, {0x2D, 0x02}},
        {"the next override slot 33", item6, {33, 0}},
        {"an override model of 557", item6 + 2 + 2 * 7, {0x2D, 0x02}},
        {"an escape-pod group of 2 with two groups", item6 + 66, {2, 0}},
        {"an escape-pod group of -2", item6 + 66, {0xFE, 0xFF}},
        {"a debris density of 8", density_at, {8, 0, 0, 0}},
        {"a negative debris density", density_at, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto &c : cases) {
        Bytes film = v5;
        if (c.bytes.empty())
            Put32(film, c.at, Get32(film, c.at) + 1);
        else
            memcpy(film.data() + c.at, c.bytes.data(), c.bytes.size());
        SetStart(2);
        g_flightMissionEndPending = 0;
        ASSERT_EQ(Open(film), 1) << c.what;
        // A start value no film here could give, so the check below shows that a failed read
        // leaves the caller's target untouched.
        int32_t target = -5;
        EXPECT_EQ(Film_ReadStartBlock(&target), 0) << c.what;
        EXPECT_EQ(g_filmPlaybackMode, 4) << c.what;
        EXPECT_EQ(g_flightMissionEndPending, 1) << c.what;
        EXPECT_EQ(target, -5) << c.what;
        EXPECT_EQ(g_debrisDensityLevel, 4) << c.what << ": nothing after the damage is applied";
        // The failing path must also give back the world state buffer, or it would stay allocated
        // after the film is given up.
        EXPECT_EQ(g_worldStateBuffer, nullptr) << c.what;
        Film_ResetState();
    }
}

// The reactor's high-step-rate values, a set of each bound's edge, and back to the reset state.
struct HighRateState {
    int32_t words[11];
    double directed[3];
    int16_t light;
};
// The order is that of the film: the test reads value i at 4 * i bytes into the reactor's block.
// The three directed remainders follow at byte 44 and the light value at byte 68, so changing this
// list breaks the offsets of the damage cases.
int32_t *const kHighRateWords[11] = {
    &g_modernTarnholdReactorCylinderYawRemainder,
    &g_modernTarnholdReactorRandomDriftRemainderX,
    &g_modernTarnholdReactorRandomDriftRemainderY,
    &g_modernTarnholdReactorRandomDriftRemainderZ,
    &g_modernTarnholdReactorRandomDriftX,
    &g_modernTarnholdReactorRandomDriftY,
    &g_modernTarnholdReactorRandomDriftZ,
    &g_modernTarnholdReactorCoreDriftSpeedRemainder,
    &g_modernTarnholdReactorCorePitchRemainder,
    &g_modernTarnholdReactorShockwaveDistanceRemainder,
    &g_modernTarnholdReactorShockwaveFalloffRemainder,
};
double *const kDirected[3] = {&g_modernTarnholdReactorCoreDirectedDriftRemainderX,
                              &g_modernTarnholdReactorCoreDirectedDriftRemainderY,
                              &g_modernTarnholdReactorCoreDirectedDriftRemainderZ};
// These values lie on the bounds and must still be accepted: 235 both ways for several remainders,
// 750 both ways for the held drift and 17,500 for the falloff. The damage cases go one step
// further, to 236, 751 and 17,501.
const HighRateState kEdges = {{235, -235, 6, -1, 749, -750, 750, 200, -235, 235, 7 * 2500}, {0.25, -0.5, 0.999}, 5119};
void SetHighRate(const HighRateState &h)
{
    for (int i = 0; i < 11; ++i) *kHighRateWords[i] = h.words[i];
    for (int i = 0; i < 3; ++i) *kDirected[i] = h.directed[i];
    g_modernTarnholdShockwaveLightValue = h.light;
}
HighRateState GetHighRate()
{
    HighRateState h;
    memset(&h, 0, sizeof h);
    for (int i = 0; i < 11; ++i) h.words[i] = *kHighRateWords[i];
    for (int i = 0; i < 3; ++i) h.directed[i] = *kDirected[i];
    h.light = g_modernTarnholdShockwaveLightValue;
    return h;
}
bool operator==(const HighRateState &a, const HighRateState &b)
{
    // The padding after the light value is left out. The doubles are compared by their bytes, so a
    // remainder must come back bit for bit.
    return memcmp(a.words, b.words, sizeof a.words) == 0 && memcmp(a.directed, b.directed, sizeof a.directed) == 0 &&
           a.light == b.light;
}

// A battle-station film of the classic step rate is the classic film with the station's block after
// the world state, byte for byte, whatever high-rate values the flight holds. At the high step rate
// it is of version 6: the reactor's high-rate state follows the station's block and the step
// rate's gates (as the step found them) follow the last item; playback takes both back, and refuses
// a value no step could leave. A version-5 station film leaves them as the playback's flight has them.
TEST_F(Film, AStationFilmCarriesTheHighRateStateOnlyAtTheHighStepRate)
{
    Tarnhold_ResetState();
    SetHighRate(kEdges);
    // Recorded with the high-rate values set but no station mission, as the base for the byte
    // comparison.
    const Bytes plain = Record();
    g_missionHeader.missionKind = TARNHOLD_MISSION_KIND;
    const Bytes classic = Record();
    ASSERT_EQ(Film_ArmRecording(), 1);
    // The station's block is written alone into a film of its own, which yields its exact bytes
    // without having to know its layout.
    g_filmRecording = 2;
    ASSERT_EQ(Tarnhold_WriteFilmStateBlock(), 1);
    ASSERT_EQ(Film_EndRecording(), 1);
    const Bytes block = File("film/tempfilm.tmp");
    // The length word is taken from the plain film. The station's block belongs directly behind
    // the world state, so inserting it there must give the classic film.
    const size_t world = (size_t)kStartAt + 4 + kMissionBytes, station = world + 4 + Get32(plain, world);
    Bytes expect = plain;
    expect.insert(expect.begin() + (long)station, block.begin(), block.end());
    EXPECT_TRUE(classic == expect) << "the classic film: " << classic.size() << " bytes, " << expect.size()
                                   << " expected";
    EXPECT_EQ(classic[2] | classic[3] << 8, FILM_VERSION);

    QorModernFlightTiming_Configure(1);
    QorModernFlightTiming_BeginSession(1);
    const uint16_t gates[QOR_FLIGHT_TIMING_GATES] = {3, 5, 6, 7};
    QorModernFlightTiming_SetStepStartGates(gates);
    const Bytes high = Record();
    EXPECT_EQ(high[2] | high[3] << 8, FILM_VERSION_HIGH_RATE);
    // The reactor's state starts where the station's block ends. The gates are four 16-bit values,
    // 8 bytes in all, directly before the first step header that closes the start block.
    const size_t item = station + block.size(), gates_at = high.size() - FILM_FIRST_STEP_HEADER_BYTES - 8;
    ASSERT_EQ(high.size(), classic.size() + TARNHOLD_FILM_HIGH_RATE_BYTES + 8);
    Bytes without = high;
    // The gates lie behind the reactor's state, so they go first and the offset of the other item
    // stays good. With the version byte set back as well, the classic film must remain.
    without.erase(without.begin() + (long)gates_at, without.begin() + (long)gates_at + 8);
    without.erase(without.begin() + (long)item, without.begin() + (long)item + TARNHOLD_FILM_HIGH_RATE_BYTES);
    without[2] = (uint8_t)FILM_VERSION;
    EXPECT_TRUE(without == classic) << "the classic film and the two items";
    for (int i = 0; i < 11; ++i) EXPECT_EQ((int32_t)Get32(high, item + 4 * i), kEdges.words[i]) << "value " << i;

    const uint16_t cleared[QOR_FLIGHT_TIMING_GATES] = {0, 0, 0, 0};
    auto play = [&](const Bytes &film) {
        // Clears the reactor and the gates before each film, so whatever is found afterwards came
        // from the film. The high-rate session goes on during all of this, for the version 5 film
        // too.
        Tarnhold_ResetReactorState();
        QorModernFlightTiming_SetStepStartGates(cleared);
        g_flightMissionEndPending = 0;
        EXPECT_EQ(Open(film), 1);
        int32_t target = 0;
        const int32_t ok = Film_ReadStartBlock(&target);
        Film_ResetState();
        return ok;
    };
    ASSERT_EQ(play(high), 1);
    EXPECT_TRUE(GetHighRate() == kEdges) << "the reactor's high-rate state comes back";
    uint16_t back[QOR_FLIGHT_TIMING_GATES];
    QorModernFlightTiming_GetStepStartGates(back);
    EXPECT_EQ(memcmp(back, gates, sizeof back), 0) << "the gates come back";
    // The reactor was cleared in play, so the all-zero state expected here means that the reader
    // wrote none of these values.
    ASSERT_EQ(play(classic), 1);
    EXPECT_TRUE(GetHighRate() == HighRateState{}) << "a version-5 film carries none";

    const double one = 1.0, nan = std::numeric_limits<double>::quiet_NaN();
    auto bytes_of = [](const void *p, size_t n) {
        return std::vector<uint8_t>((const uint8_t *)p, (const uint8_t *)p + n);
    };
    // Each value is the nearest one outside its range, except that the light value has one on
    // either side, 3,071 and 5,120, and the falloff has -1 below as well as 17,501 above.
    const int32_t over = 236, held = 751, falloff = 7 * 2500 + 1, under = -1;
    const int16_t dim = 3071, bright = 5120;
    const uint16_t gate = QOR_FLIGHT_TIMING_GATE_MAX + 1;
    const struct {
        const char *what;
        size_t at;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a cylinder remainder of 236", item, bytes_of(&over, 4)},
        {"a held drift of 751", item + 4 * 5, bytes_of(&held, 4)},
        {"a falloff held past seven ticks", item + 4 * 10, bytes_of(&falloff, 4)},
        {"a negative falloff", item + 4 * 10, bytes_of(&under, 4)},
        {"a directed remainder of 1", item + 44, bytes_of(&one, 8)},
        {"a directed remainder that is no number", item + 44 + 16, bytes_of(&nan, 8)},
        {"a light value of 3,071", item + 68, bytes_of(&dim, 2)},
        {"a light value of 5,120", item + 68, bytes_of(&bright, 2)},
        {"a gate past its largest", gates_at + 2, bytes_of(&gate, 2)},
    };
    for (const auto &c : cases) {
        Bytes film = high;
        memcpy(film.data() + c.at, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(play(film), 0) << c.what;
        EXPECT_EQ(g_flightMissionEndPending, 1) << c.what;
        // The gates are read after the reactor's block, which has been taken by then; only damage
        // within the block itself must leave the reactor as it was cleared.
        EXPECT_TRUE(c.at >= gates_at || GetHighRate() == HighRateState{}) << c.what << ": nothing of it is taken";
    }
}

TEST_F(Film, ACutFilmNeverPlays)
{
    const Bytes v5 = Record();
    // The cuts go in coarse steps through the header and finer ones through the start block. The
    // full length is never reached, so every film here is a cut one.
    for (size_t length = 0; length < v5.size(); length += length < (size_t)kStartAt ? 9973 : 3331) {
        const Bytes film(v5.begin(), v5.begin() + (long)length);
        g_flightMissionEndPending = 0;
        if (!Open(film)) {
            EXPECT_LT(length, (size_t)kStartAt) << "only a cut header refuses the film";
            EXPECT_EQ(g_filmPlaybackMode, 0);
            EXPECT_EQ(g_filmFile, nullptr);
            continue;
        }
        int32_t target = 0;
        EXPECT_EQ(Film_ReadStartBlock(&target), 0) << length;
        // A plain short read leaves mode 3, which a rewind lifts. The start block raises that to
        // mode 4, which ends the playback.
        EXPECT_EQ(g_filmPlaybackMode, 4) << length << ": a start block cut short would replay for ever";
        Film_ResetState();
    }
}

TEST_F(Film, AFirstStepOfLengthZeroEndsThePlaybackForGood)
{
    Bytes film = Record();
    // The first step header is the last 14 bytes of the film, with its 16-bit length in front, so
    // both bytes are cleared.
    film[film.size() - 14] = film[film.size() - 13] = 0;  // the first header's length
    ASSERT_EQ(Open(film), 1);
    int32_t target = 0;
    EXPECT_EQ(Film_ReadStartBlock(&target), 0);
    EXPECT_EQ(g_filmPlaybackMode, 4);
    EXPECT_EQ(g_flightMissionEndPending, 1);
    // The film's 0 is not left in the global; it ends up as 1. The step scale is 236 divided by
    // the ticks, which has no result for 0.
    EXPECT_EQ(g_elapsedTicks, 1);
}

TEST_F(Film, TheWorldStateBuffersThatCannotBeHadAreAFatalError)
{
    velmora_test::ScriptedDialogs dialogs;
    // Supplies the answer to the message box beforehand, so the fatal error does not wait for a
    // user.
    dialogs.PushButton(0);
    std::vector<MemHandle> taken;
    // Takes one-byte blocks until the allocator returns 0, so that no handle is left when the
    // writer asks for its buffers.
    for (MemHandle h; (h = Memory_AllocHandle("FILLER", 1)) != 0;) taken.push_back(h);
    ASSERT_EQ(Film_ArmRecording(), 1);
    Film_WriteHeaderAndStartBlock();
    // Given back before the checks, so the tear-down and later tests can allocate again.
    for (MemHandle h : taken) Memory_FreeHandle("FILLER", h);
    EXPECT_TRUE(File_HasFatalError());
    EXPECT_EQ(g_worldStateBuffer, nullptr);
    EXPECT_EQ(g_filmFile, nullptr) << "the film is closed";
}

// ---- Step records ----

TEST_F(Film, StepRecordsAndPlayerFramesComeBack)
{
    ASSERT_EQ(Film_ArmRecording(), 1);
    g_filmRecording = 2;
    Film_WriteStepHeader(1000, 6, 1006, 9);
    g_inputFrameCount[0] = 2;
    g_inputHistory[0][0].time = 1001, g_inputHistory[0][0].action_key = 'f';
    g_inputHistory[0][1].time = 1004, g_inputHistory[0][1].axis_x = 0x40;
    Film_WritePlayerFrames(0);
    // Bare frame counts with no frames behind them: a negative one, one above the limit, and one
    // the limit allows but the film cannot supply.
    const int32_t counts[] = {-1, 9, 3};
    for (int32_t count : counts) Film_WriteBytesBuffered(&count, 4);
    // The 14-byte step header, player 0's 4-byte count, two frames of 20 bytes and the three bare
    // counts make 70 bytes, all still in the buffer.
    EXPECT_EQ(g_filmWriteBufferedBytes, 14 + 4 + 40 + 12);
    ASSERT_EQ(Film_EndRecording(), 1);

    memset(g_inputHistory, 0, sizeof g_inputHistory);
    g_inputFrameCount[0] = 0;
    g_filmFile = File_Open(1, FILM_TEMP_PATH, "rb");
    g_filmPlaybackMode = 2;
    int32_t time = 0, target = 0, dt = 0;
    uint16_t length = 0;
    ASSERT_EQ(Film_ReadStepHeader(&time, &length, &target, &dt), 1);
    EXPECT_EQ(time, 1000);
    EXPECT_EQ(length, 6);
    EXPECT_EQ(target, 1006);
    EXPECT_EQ(dt, 9);
    EXPECT_EQ(Film_ReadPlayerFrames(0), 2);
    EXPECT_EQ(g_inputFrameCount[0], 2);
    EXPECT_EQ(g_inputHistory[0][0].action_key, 'f');
    EXPECT_EQ(g_inputHistory[0][1].axis_x, 0x40);
    // The result is above the limit, so one comparison by the caller catches negative and
    // oversized counts alike. Only the 4 bytes of the count are consumed, which is why the next
    // call finds the 9.
    EXPECT_GT(Film_ReadPlayerFrames(1), FILM_MAX_STEP_FRAMES) << "a negative count";
    EXPECT_EQ(g_filmPlaybackMode, 4);
    // Damage has set mode 4, which must be lifted by hand before the next count can be read.
    g_filmPlaybackMode = 2;
    EXPECT_EQ(Film_ReadPlayerFrames(1), 9) << "more than a step holds";
    // The count 3 is acceptable, so the reader goes on to the frames, runs into the end of the
    // film and stops in mode 3, the mode of a short read and not of damage.
    EXPECT_EQ(Film_ReadPlayerFrames(1), -1) << "three frames announced, none there";
    EXPECT_EQ(g_filmPlaybackMode, 3);
}

}  // namespace
