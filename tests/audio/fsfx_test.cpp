// The flight's sfx slots, lists and voice sets, the radio voice queue, and the distance volume
// and pan of one-shot sounds, on the recording device.
#include <gtest/gtest.h>

#include <vector>

#include "audio/sound_device_recorder.h"
#include "combat/collision.h"
#include "combat/laser.h"
#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "hangar/hangar.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "options/game_config.h"

namespace {

using namespace sound_recorder;

// Sets known options and flags for the flight sounds and puts the options back afterwards. The
// sound engine is not started here: a test calls Start once it knows which sound mode it wants,
// and tests of plain calculations leave it off.
class Fsfx : public Fixture {
   protected:
    void SetUp() override
    {
        Fixture::SetUp();
        saved_ = g_gameConfig;
        g_gameConfig.threed_sound_enabled = 0;
        g_gameConfig.number_of_sfx = 8;
        g_gameConfig.music = 0;
        g_gameConfig.voice_volume = 10;
        g_gameConfig.voice_pilot = 2;
        g_gameConfig.voice_tactical_officer = 1;
        g_gameConfig.sfx_exterior_volume = 10;
        g_gameConfig.sfx_interior_volume = 10;
        g_flightConfVoiceEnabled = 1;
        g_flightSideEffectsEnabled = 1;
        g_flightSimSideEffectsSuppressed = 0;
        // Clears names and slot state before the test as well as after it, since both live in
        // globals shared by all tests.
        fsfx_ClearSfxNameTable();
        fsfx_ResetFlightSfxState(1);
    }
    void TearDown() override
    {
        fsfx_ResetFlightSfxState(1);
        fsfx_ClearSfxNameTable();
        Fixture::TearDown();
        g_gameConfig = saved_;
        // Tests point this table at their own members or locals, which end with the test, so the
        // pointer must not stay behind.
        g_objectTable = nullptr;
        g_objectTableSlotCount = 0;
    }
    // The mode has to be in the options before the engine starts, because the start reads it from
    // there.
    void Start(uint8_t mode = 0)
    {
        g_gameConfig.threed_sound_enabled = mode;
        ASSERT_EQ(Sound_Init_Sound_Engine(nullptr), 1);
    }
    GameConfig saved_;
};

// The volume is decimal and the distance hexadecimal, and text behind them is ignored. 300 is held
// to 127. "G" is no hex digit, so that distance counts as missing. The value 1A00 is stored as 1,
// while 1F00 is kept as it stands.
TEST_F(Fsfx, ListLinesGiveNameVolumeAndDistance)
{
    struct Case {
        const char *line, *name;
        int32_t volume, distance;
    } cases[] = {
        {"boom 100 1F00", "boom", 100, 0x1F00}, {"boom 100 1A00", "boom", 100, 1},
        {"boom\t7\tff junk", "boom", 7, 0xFF},  {"  lone", "lone", -1, -1},
        {"loud 300", "loud", 127, -1},          {"x 5 G", "x", 5, -1},
    };
    for (const Case &c : cases) {
        char name[32];
        // Both start at -1, so a field missing from the line can be told from one that was read:
        // the parser must leave the caller's value alone.
        int32_t volume = -1, distance = -1;
        ASSERT_EQ(fsfx_ParseSfxListLine(c.line, name, sizeof name, &volume, &distance), 1) << c.line;
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(volume, c.volume) << c.line;
        EXPECT_EQ(distance, c.distance) << c.line;
    }
    char name[8];
    EXPECT_EQ(fsfx_ParseSfxListLine(" \t", name, sizeof name, nullptr, nullptr), 0);
}

TEST_F(Fsfx, ListsFillSlotsAndTheirTables)
{
    Start();
    for (const char *n : {"boom", "bang", "pass", "pass3d"}) Wav(std::string("wave/") + n + ".wav");
    // The blank line takes up no slot, so bang follows boom directly in slot 41. The carriage
    // return at the end must not become part of the distance.
    Text("b.lst", "boom 100 1F00\n\nbang 90 1A00\r");
    EXPECT_EQ(fsfx_LoadSfxList("b.lst", 40, "wave\\"), 2);
    EXPECT_GE(g_sfxIds[40], 0);
    EXPECT_EQ(g_sfxIds[41], Sound_FindEffectByName("bang"));
    EXPECT_EQ(+g_fsfxBaseVolumeBySfxSlot[40], 100);
    EXPECT_EQ(+g_fsfxMinDistanceOrRolloffBySfxSlot[40], 0x1F00);
    EXPECT_EQ(+g_fsfxMinDistanceOrRolloffBySfxSlot[41], 1);
    EXPECT_EQ(g_fsfxLoaded, 1);
    Text("same.lst", "boom\n");
    EXPECT_EQ(fsfx_LoadSfxList("same.lst", 300, "wave\\"), 1);
    EXPECT_EQ(g_sfxIds[300], g_sfxIds[40]) << "two lists naming one WAV share the effect";
    Text("missing.lst", "gone\nboom\n");
    // The result counts lines that took a slot, not sounds that loaded: "gone" has no WAV but
    // still uses slot 2870, which keeps boom in 2871.
    EXPECT_EQ(fsfx_LoadSfxList("missing.lst", 2870, "wave\\"), 2);
    EXPECT_EQ(g_sfxIds[2870], -1) << "a missing WAV leaves its slot empty";
    Text("end.lst", "a\nb\nboom\n");
    fsfx_LoadSfxList("end.lst", 2871, "wave\\");
    EXPECT_EQ(fsfx_LoadSfxList("absent.lst", 4, "wave\\"), 0);
    // Fly-by pairs: the odd slot plays in stereo, the even one in 3D.
    Text("fly.lst", "pass\npass3d\n");
    // The first line lands in slot 101 and the second in 102. Without 3D sound the second is left
    // empty, although its WAV exists.
    fsfx_LoadSfxList("fly.lst", 101, "wave\\");
    EXPECT_GE(g_sfxIds[101], 0);
    EXPECT_EQ(g_sfxIds[102], -1);
}

// The mirror of the fly-by check above: the same list, but with 3D sound on it is the even slot
// that loads.
TEST_F(Fsfx, With3DTheStereoFlyBySlotLoadsNothing)
{
    Start(1);
    Wav("wave/pass.wav");
    Wav("wave/pass3d.wav");
    Text("fly.lst", "pass\npass3d\n");
    fsfx_LoadSfxList("fly.lst", 101, "wave\\");
    EXPECT_EQ(g_sfxIds[101], -1) << "slot 101 is used but loads nothing";
    EXPECT_GE(g_sfxIds[102], 0);
}

TEST_F(Fsfx, MissionVoiceListPath)
{
    // The directory goes and only the last extension is cut, so x.y.mis keeps "x.y". A name
    // without an extension is refused, and the path is then left as an empty string.
    struct Case {
        const char *mission, *path;
        int ok;
    } cases[] = {
        {"MISSIONS\\a1.vyx", "wave\\MissionVoice\\a1.lst", 1},
        {"b2.vyx", "wave\\MissionVoice\\b2.lst", 1},
        {"MISSIONS\\x.y.mis", "wave\\MissionVoice\\x.y.lst", 1},
        {"MISSIONS\\noext", "", 0},
        {"", "", 0},
    };
    for (const Case &c : cases) {
        char path[64];
        EXPECT_EQ(fsfx_MissionVoiceListPath(c.mission, path, sizeof path), c.ok) << c.mission;
        EXPECT_STREQ(path, c.path);
    }
    char tiny[8];
    EXPECT_EQ(fsfx_MissionVoiceListPath("MISSIONS\\a1.vyx", tiny, sizeof tiny), 0) << "a path that does not fit";
}

TEST_F(Fsfx, VoiceSetTableNamesCharactersAndOfficerLists)
{
    // Each entry gives a kind, an index and the rest of its fields. The index decides the table
    // row, so officer 3 fills row 3 whatever stood before it.
    formats::WriteText(Dir(), "audio/voice_sets.txt",
                       "velmora-voice-sets 1\n# comment\ncharacter 0 Vantor VANTOR.LST\nofficer 3 TAC8.LST\n");
    EXPECT_EQ(fsfx_LoadVoiceSetTable("audio/voice_sets.txt"), 1);
    EXPECT_STREQ(g_fsfxCharacterVoiceSets[0].name, "Vantor");
    EXPECT_STREQ(g_fsfxOfficerLists[3], "TAC8.LST");
    formats::WriteText(Dir(), "audio/bad.txt", "character 9 X Y\n");
    EXPECT_EQ(fsfx_LoadVoiceSetTable("audio/bad.txt"), 0);
    // The refused table also cleared what the good one had loaded, so a failure leaves no mixture
    // of two files.
    EXPECT_STREQ(g_fsfxCharacterVoiceSets[0].name, "");
    EXPECT_EQ(fsfx_LoadVoiceSetTable("audio/none.txt"), 0);
}

// Eight independent random picks would all differ in only about 0.24 percent of runs (8! / 8^8).
// The picker therefore has to remember which of the slots 25 to 32 it has used, and start again
// once all have sounded.
TEST_F(Fsfx, SmallExplosionsSoundOnceBeforeRepeating)
{
    int seen[8] = {};
    for (int i = 0; i < 8; i++) {
        int32_t s = fsfx_PickRandomSmallExplosionSfx();
        ASSERT_GE(s, 25);
        ASSERT_LE(s, 32);
        seen[s - 25]++;
    }
    for (int n : seen) EXPECT_EQ(n, 1);
    int32_t ninth = fsfx_PickRandomSmallExplosionSfx();
    EXPECT_EQ(seen[ninth - 25], 1) << "the ninth repeats one";
}

// A small world: the local player's craft in slot 1, wingmen in 2 and 3 of squadron 5.
class FsfxVoices : public Fsfx {
   protected:
    // Slots 1 to 5 get a craft each and the signatures 11 to 15, which the stale-report test
    // passes along with the slot number. Slot 1 alone has an owner, player 0. All belong to flight
    // group 0, whose unit tag is 5.
    void SetUp() override
    {
        Fsfx::SetUp();
        Start();
        Wav("v.wav");
        // One effect is enough, since these tests look at the order of queued lines and not at the
        // sound itself.
        ASSERT_EQ(Sound_LoadEffect("v.wav", "v", 0), 1);
        memset(slots_, 0, sizeof slots_);
        memset(mobiles_, 0, sizeof mobiles_);
        memset(crafts_, 0, sizeof crafts_);
        for (int i = 1; i < 6; i++) {
            slots_[i].objectType = 1;
            slots_[i].signature = (uint16_t)(10 + i);
            slots_[i].flightGroup = 0;
            slots_[i].ownerPlayer = -1;
            slots_[i].mobileObject = &mobiles_[i];
            mobiles_[i].craft = &crafts_[i];
            crafts_[i].displayNumber = i;
            crafts_[i].hullStrength = 100;
        }
        slots_[1].ownerPlayer = 0;
        g_objectTable = slots_;
        g_objectTableSlotCount = 8;
        g_activeRegionObjectSlotStart = 0;
        g_activeRegionCraftObjectSlotEnd = 6;
        g_missionFlightGroups[0].unitTag = 5;
        g_localPlayer = 0;
        g_players[0].craftSlot = 1;
        g_fsfxLoadedWingmanVoiceCount = 4;
        // Every slot counts as loaded: the queue holds slot numbers.
        for (int i = 0; i < FSFX_SLOT_COUNT; i++) g_sfxIds[i] = 0;
    }
    void TearDown() override
    {
        g_missionFlightGroups[0].unitTag = 0;
        g_players[0].craftSlot = 0;
        g_fsfxLoadedWingmanVoiceCount = 0;
        Fsfx::TearDown();
    }
    // Copies the waiting lines from the front of the queue, so that a test can compare them with a
    // list in one step.
    std::vector<int32_t> Queued()
    {
        return std::vector<int32_t>(g_fsfxVoiceQueueSfxSlot, g_fsfxVoiceQueueSfxSlot + g_fsfxVoiceQueueCount);
    }
    ObjectSlot slots_[8];
    MobileObject mobiles_[8];
    CraftRecord crafts_[8];
};

TEST_F(FsfxVoices, WingmanThreeAcknowledges)
{
    const int32_t block = FSFX_WINGMAN_VOICE_SLOT + FSFX_VOICE_BLOCK_LINES * 1;  // (3 - 2) % 4
    for (int round = 0; round < 8; round++) {
        g_fsfxVoiceQueueCount = 0;
        ASSERT_EQ(fsfx_speakorderack(0, 3, 1, 5, 0xFFFF, 0xFFFF), 1);
        std::vector<int32_t> q = Queued();
        std::vector<int32_t> plain = {block + 2, block + 17}, lead = {block + 2, block + 12, block + 17};
        EXPECT_TRUE(q == plain || q == lead) << "round " << round;
        EXPECT_EQ(g_fsfxVoiceQueueChainFlag[q.size() - 1], 1);
    }
    EXPECT_EQ(fsfx_speakorderack(0, 1, 1, 5, 0xFFFF, 0xFFFF), 0) << "the player's own craft does not speak";
    EXPECT_EQ(fsfx_speakorderack(1, 3, 1, 5, 0xFFFF, 0xFFFF), 0) << "only for the local player";
    g_gameConfig.voice_pilot = 0;
    EXPECT_EQ(fsfx_speakorderack(0, 3, 1, 5, 0xFFFF, 0xFFFF), 0);
}

TEST_F(FsfxVoices, QueueRefusalsAndStaleReports)
{
    for (int i = 0; i < FSFX_VOICE_QUEUE_CAPACITY; i++) ASSERT_EQ(fsfx_QueueVoiceSfx(300 + i, 1, 5, 0, -1, 0xFFFF), 1);
    EXPECT_EQ(fsfx_QueueVoiceSfx(500, 1, 5, 0, -1, 0xFFFF), 0) << "a 129th line";
    fsfx_ClearVoiceQueue();
    EXPECT_EQ(fsfx_IsVoiceQueueEmpty(), 1);
    // Each row breaks one condition. Where it is a global flag, the loop sets it for a single call
    // and puts it back, so a refusal in the next row cannot come from this one.
    struct Refusal {
        const char *what;
        int32_t slot;
        int32_t *flag;
        int32_t value;
    } refusals[] = {
        {"slot past the table", FSFX_SLOT_COUNT, nullptr, 0},
        {"negative slot", -1, nullptr, 0},
        {"re-simulation", 400, &g_flightSimSideEffectsSuppressed, 1},
        {"side effects off", 400, &g_flightSideEffectsEnabled, 0},
    };
    for (const Refusal &r : refusals) {
        int32_t saved = r.flag ? *r.flag : 0;
        if (r.flag) *r.flag = r.value;
        EXPECT_EQ(fsfx_QueueVoiceSfx(r.slot, 1, 5, 0, -1, 0xFFFF), 0) << r.what;
        if (r.flag) *r.flag = saved;
    }
    // Two officer reports about one object: the second is refused.
    EXPECT_EQ(fsfx_QueueVoiceSfx(2650, 2, 4, 0, 13, 3), 1);
    EXPECT_EQ(fsfx_QueueVoiceSfx(2700, 2, 4, 1, 13, 3), 1);
    EXPECT_EQ(fsfx_QueueVoiceSfx(2651, 2, 4, 0, 14, 4), 1);
    EXPECT_EQ(fsfx_QueueVoiceSfx(2652, 2, 4, 0, 14, 4), 0);
    EXPECT_EQ(fsfx_QueueVoiceSfx(2735, 2, 4, 1, 14, 4), 1) << "line 89 follows the report about 4";
    // Object 3 is destroyed before its turn: its report goes with its chained line; object 4's
    // report stays because line 89 follows it.
    crafts_[3].state = 3;
    crafts_[4].state = 4;
    g_fsfxLoaded = 1;
    // One update drops the dead entries at the front and then starts the next line: 2650 and its
    // chained 2700 go, 2651 moves to the sound queue, and 2735 stays waiting.
    fsfx_UpdateVoiceQueue();
    EXPECT_EQ(g_fsfxCurrentVoiceSfxSlot, 2651) << "the stale report and its chain were dropped first";
    EXPECT_EQ(Queued(), (std::vector<int32_t>{2735}));
    EXPECT_EQ(g_soundQueueCount, 1);
    EXPECT_EQ(g_soundQueue[0].priority, 126);
    EXPECT_EQ(g_soundQueue[0].volume, 127);
    // The flush turns the queued request into a playing sound. From then on the update must hold
    // the next line back.
    Sound_FlushQueuedEffects();
    fsfx_UpdateVoiceQueue();
    EXPECT_EQ(g_fsfxVoiceQueueCount, 1) << "the next line waits while one plays";
}

// With three lines waiting the call gives 0. After one is removed the two left are few enough, and
// the answer adds two more, making four. The repeated call returns 1 although it adds nothing, so
// the result does not tell whether anything was queued.
TEST_F(FsfxVoices, CategorySevenWaitsForAShortQueue)
{
    for (int i = 0; i < 3; i++) fsfx_QueueVoiceSfx(300, 1, 5 + i, 0, -1, 0xFFFF);
    EXPECT_EQ(fsfx_speakorderack(0, 3, 7, 2, 0xFFFF, 0xFFFF), 0) << "three lines wait";
    fsfx_RemoveVoiceQueueEntryChain(0);
    EXPECT_EQ(fsfx_speakorderack(0, 3, 7, 2, 0xFFFF, 0xFFFF), 1);
    EXPECT_EQ(g_fsfxVoiceQueueCount, 4);
    EXPECT_EQ(fsfx_speakorderack(0, 3, 7, 2, 0xFFFF, 0xFFFF), 1) << "silent by the repeat limit";
    EXPECT_EQ(g_fsfxVoiceQueueCount, 4);
}

TEST_F(FsfxVoices, OfficerRepeatsAnObjectAfterElevenSeconds)
{
    g_missionFlightGroups[0].roleCode1 = 5;  // a designation with a line
    struct Step {
        uint8_t seconds;
        int32_t line;
        int32_t queued;
    } steps[] = {{20, 50, 1}, {25, 50, 0}, {30, 89, 1}, {30, 93, 1}, {30, 51, 0}, {31, 51, 1}};
    for (const Step &s : steps) {
        g_missionElapsedClock.seconds = s.seconds;
        // Emptied before each step, so that a refusal comes from the time limit and not from an
        // older report about the same object still waiting.
        g_fsfxVoiceQueueCount = 0;
        EXPECT_EQ(fsfx_SpeakTacticalOfficerEvent(4, s.line, 3, -1), s.queued) << +s.seconds << " " << s.line;
    }
    // This event needs an object and is refused without one, while the event below speaks without
    // any.
    EXPECT_EQ(fsfx_SpeakTacticalOfficerEvent(4, 50, 0xFFFF, -1), 0);
    EXPECT_EQ(fsfx_SpeakTacticalOfficerEvent(1, 7, 0xFFFF, -1), 1);
    EXPECT_EQ(g_fsfxVoiceQueueSfxSlot[g_fsfxVoiceQueueCount - 1], FSFX_OFFICER_SLOT + 7);
    g_missionFlightGroups[0].roleCode1 = 0;
    g_missionElapsedClock.seconds = 0;
}

TEST_F(Fsfx, DistanceVolumeLaw)
{
    // The distance is an approximation, so the cases use one axis, where it is exact, and can
    // state their limits as plain multiples of d.
    ASSERT_EQ(collide_roughdistance3d(12288, 0, 0), 12288u) << "the table below uses one axis";
    const int32_t d = 8192;
    // Lists keep what they stored in the tables: slot 40 gets its defaults back for this test.
    const uint8_t saved_volume = g_fsfxBaseVolumeBySfxSlot[40];
    const uint16_t saved_distance = g_fsfxMinDistanceOrRolloffBySfxSlot[40];
    g_fsfxBaseVolumeBySfxSlot[40] = 127;
    g_fsfxMinDistanceOrRolloffBySfxSlot[40] = d;
    // In mode 0 the volume falls in steps beyond d: 31 at 1.5d, 15 at 3d and nothing at 4d, where
    // the exterior setting makes no difference. Inside d it does: 80 becomes 40 at setting 5. In
    // mode 1 the result stays at 127 up to the cut past 2d, and the second value carries the fall:
    // 127 x (2d - d) / 2d = 63.
    struct Case {
        uint8_t mode, exterior;
        int32_t distance, volume, attenuated;
    } cases[] = {
        {0, 10, d * 3 / 2, 127 / 4, 127 / 4},
        {0, 5, d * 3 / 2, 127 / 4, 127 / 4},
        {0, 5, d * 3, 127 / 8, 127 / 8},
        {0, 10, d * 4, 0, 0},
        {0, 10, d / 2, 80, 80},
        {0, 5, d / 2, 40, 40},
        {1, 10, d * 2 + 1, 0, 0},
        {1, 10, d, 127, 63},
        {1, 10, 0, 127, 127},
    };
    for (const Case &c : cases) {
        g_sound3DEnabled = c.mode;
        g_gameConfig.sfx_exterior_volume = c.exterior;
        // Starts at -1, a value no case expects, so a call that leaves it unwritten fails the
        // check.
        int32_t attenuated = -1;
        EXPECT_EQ(fsfx_ComputeDistanceVolume(c.distance, 0, 0, 40, &attenuated), c.volume)
            << +c.mode << " " << c.distance << " " << +c.exterior;
        EXPECT_EQ(attenuated, c.attenuated);
    }
    g_sound3DEnabled = 1;
    uint8_t v = g_fsfxBaseVolumeBySfxSlot[150];
    uint16_t saved = g_fsfxMinDistanceOrRolloffBySfxSlot[150];
    g_fsfxMinDistanceOrRolloffBySfxSlot[150] = 0;
    int32_t attenuated = -1;
    EXPECT_EQ(fsfx_ComputeDistanceVolume(5000, 0, 0, 150, &attenuated), v) << "a zero scale in 3D keeps the volume";
    EXPECT_EQ(attenuated, v);
    g_fsfxMinDistanceOrRolloffBySfxSlot[150] = saved;
    g_sound3DEnabled = 0;
    // A sound without a source takes the interior setting, not the exterior one that the loop
    // above was changing, and no distance applies to it.
    g_gameConfig.sfx_interior_volume = 5;
    EXPECT_EQ(fsfx_ComputeSourceVolume(0xFFFF, 40, &attenuated), 65 * 127 / 127) << "no source: the interior scale";
    g_fsfxBaseVolumeBySfxSlot[40] = saved_volume;
    g_fsfxMinDistanceOrRolloffBySfxSlot[40] = saved_distance;
}

TEST_F(Fsfx, PanFollowsTheCamera)
{
    int32_t saved[3][3];
    memcpy(saved, g_camMat, sizeof saved);
    memset(g_camMat, 0, sizeof g_camMat);
    // 32767 is 1.0 in the matrix's fixed point, so this is the identity: dx runs to the right and
    // dz straight ahead.
    for (int i = 0; i < 3; i++) g_camMat[i][i] = 32767;
    g_sound3DEnabled = 0;
    // The middle is 64 and the right end 127. A source straight behind has no side of its own: it
    // goes fully to pan 0 and loses half its volume, 100 becoming 50.
    struct Case {
        const char *what;
        int32_t dx, dz;
        int32_t pan, volume;
    } cases[] = {
        {"ahead", 0, 1000, 64, 100},
        {"behind: half, fully to one side", 0, -1000, 0, 50},
        {"right", 1000, 100, 127, 100},
    };
    for (const Case &c : cases) {
        int32_t volume = 100;
        int32_t pan = fsfx_ComputeSoftwarePan(c.dx, 0, c.dz, &volume);
        EXPECT_EQ(pan, c.pan) << c.what;
        EXPECT_EQ(volume, c.volume) << c.what;
    }
    // With 3D sound on, the same point behind the camera gives the middle value, so that the sound
    // is not panned twice.
    g_sound3DEnabled = 1;
    int32_t volume = 100;
    EXPECT_EQ(fsfx_ComputeSoftwarePan(0, 0, -1000, &volume), 64) << "3D: the buffer pans";
    g_sound3DEnabled = 0;
    memcpy(g_camMat, saved, sizeof saved);
}

TEST_F(Fsfx, TonesAndWarningLoops)
{
    Start();
    std::string lines;
    // List lines fill slots in order from the start slot, so naming each file after its slot lets
    // a test check which sound was chosen.
    for (int slot = 62; slot <= 78; slot++) {
        Wav("wave/t" + std::to_string(slot) + ".wav");
        lines += "t" + std::to_string(slot) + "\n";
    }
    Text("tones.lst", lines);
    ASSERT_GT(fsfx_LoadSfxList("tones.lst", 62, "wave\\"), 0);
    g_flightConfSfxEnabled = 1;
    g_gameConfig.sfx_interior = 1;
    g_localPlayer = 0;
    g_players[0].craftSlot = 0xFFFF;
    // Without a craft there is no lock: the seeker beep waits more than 152 ticks, whatever the
    // player record holds.
    struct Beep {
        int16_t lock;
        uint32_t after;
        int beeps;
    } beeps[] = {{0, 152, 0}, {0, 153, 1}, {708, 152, 0}, {708, 153, 1}};
    for (const Beep &b : beeps) {
        g_players[0].warheadLock = b.lock;
        g_soundQueueCount = 0;
        g_gameTime = 1000;
        g_targetingToneLastSeekBeepTime = 1000 - b.after;
        fsfx_UpdateTargetingTone(2);
        EXPECT_EQ(g_soundQueueCount, b.beeps) << b.lock << " after " << b.after;
    }
    g_soundQueueCount = 0;
    fsfx_UpdateTargetingTone(1);
    EXPECT_EQ(g_soundQueueCount, 1);
    Sound_FlushQueuedEffects();
    // Marks every playing instance as finished. Without this a second tone could be held back just
    // because the first was still sounding, and the next check would prove less.
    for (int i = 0; i < SOUND_INSTANCE_CAPACITY; i++)
        if (g_activeSoundInstances[i].buffer) as_rec(g_activeSoundInstances[i].buffer)->status = 0;
    fsfx_UpdateTargetingTone(1);
    EXPECT_EQ(g_soundQueueCount, 0) << "the weapon-ready tone plays once per state change, also when it ended";
    g_soundQueueCount = 0;
    fsfx_UpdateIncomingMissileWarning(1);
    ASSERT_EQ(g_soundQueueCount, 1);
    EXPECT_EQ(g_soundQueue[0].effect, g_sfxIds[64]);
    EXPECT_EQ(g_soundQueue[0].loop, 1);
    EXPECT_EQ(g_soundQueue[0].priority, 125);
    g_players[0].warheadLock = 0;
    g_players[0].craftSlot = 0;
    g_gameTime = 0;
}

TEST_F(Fsfx, WorldPositionSoundsPassTheGates)
{
    Start();
    Wav("wave/boom.wav");
    Text("boom.lst", "boom\n");
    ASSERT_EQ(fsfx_LoadSfxList("boom.lst", 45, "wave\\"), 1);
    const uint8_t saved_volume = g_fsfxBaseVolumeBySfxSlot[45];
    const uint16_t saved_distance = g_fsfxMinDistanceOrRolloffBySfxSlot[45];
    g_fsfxBaseVolumeBySfxSlot[45] = 100;
    g_fsfxMinDistanceOrRolloffBySfxSlot[45] = 8192;
    g_flightConfSfxEnabled = 1;
    g_gameConfig.sfx_exterior = 1;
    g_gameConfig.sfx_quality = 0;
    g_localPlayer = 0;
    g_players[0].camera.camX = g_players[0].camera.camY = g_players[0].camera.camZ = 0;
    int32_t saved_camera[3][3];
    memcpy(saved_camera, g_camMat, sizeof saved_camera);
    memset(g_camMat, 0, sizeof g_camMat);
    for (int i = 0; i < 3; i++) g_camMat[i][i] = 32767;  // the sound straight ahead keeps its volume
    // Gate 0 plays unless the step is a re-simulation, gate 1 plays in the suppressed case, and
    // gate 2 does not play. Each remaining row turns off one further condition, with the others
    // left as in the first row.
    struct Case {
        const char *what;
        int32_t gate, suppressed, player, side_effects, exterior, result, queued;
    } cases[] = {
        {"plays", 0, 0, 0, 1, 1, 1, 1},
        {"re-simulation", 0, 1, 0, 1, 1, 0, 0},
        {"gate 2 never", 2, 0, 0, 1, 1, 0, 0},
        {"gate 1 only while suppressed", 1, 1, 0, 1, 1, 1, 1},
        {"another player", 0, 0, 1, 1, 1, 0, 0},
        {"side effects off", 0, 0, 0, 0, 1, 0, 0},
        {"exterior sounds off", 0, 0, 0, 1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        g_flightSfxSideEffectGate = c.gate;
        g_flightSimSideEffectsSuppressed = c.suppressed;
        g_flightSideEffectsEnabled = c.side_effects;
        g_gameConfig.sfx_exterior_volume = (uint8_t)(c.exterior ? 10 : 0);
        g_soundQueueCount = 0;
        // 8192 x 3 / 2 is 12,288, which reappears as the queued worldZ. The pitch factor 0.5 gives
        // 5512, which is half of 11,025 cut to a whole number.
        EXPECT_EQ(fsfx_PlaySfxAtWorldPosition(45, 0.5f, 0, 0, 8192 * 3 / 2, c.player), c.result) << c.what;
        EXPECT_EQ(g_soundQueueCount, c.queued) << c.what;
        if (!c.queued) continue;
        EXPECT_EQ(g_soundQueue[0].volume, 25) << "a quarter of the base volume at 1.5d";
        EXPECT_EQ(g_soundQueue[0].pitch, 5512);
        EXPECT_EQ(g_soundQueue[0].worldZ, 12288);
        EXPECT_EQ(g_soundQueue[0].hasWorldPosition, 1);
    }
    g_flightSfxSideEffectGate = 0;
    g_flightSimSideEffectsSuppressed = 0;
    g_flightSideEffectsEnabled = 1;
    g_gameConfig.sfx_exterior_volume = 10;
    g_soundQueueCount = 0;
    // At four times the distance the call still returns 1. The result says that the sound passed
    // the gates, not that anything was queued.
    EXPECT_EQ(fsfx_PlaySfxAtWorldPosition(45, 1.0f, 0, 0, 8192 * 4, 0), 1) << "silent by distance";
    EXPECT_EQ(g_soundQueueCount, 0);
    EXPECT_EQ(fsfx_ShouldSuppressFlightSfx(46, 0), 1) << "an empty slot";
    g_fsfxBaseVolumeBySfxSlot[45] = saved_volume;
    g_fsfxMinDistanceOrRolloffBySfxSlot[45] = saved_distance;
    memcpy(g_camMat, saved_camera, sizeof saved_camera);
}

TEST_F(Fsfx, OneShotSoundsOfObjectsAndTheCockpit)
{
    Start();
    std::string lines;
    for (int slot = 48; slot <= 52; slot++) {
        Wav("wave/s" + std::to_string(slot) + ".wav");
        lines += "s" + std::to_string(slot) + "\n";
    }
    Text("shots.lst", lines);
    ASSERT_EQ(fsfx_LoadSfxList("shots.lst", 48, "wave\\"), 5);
    for (int slot = 48; slot <= 52; slot++)
        g_fsfxBaseVolumeBySfxSlot[slot] = 100, g_fsfxMinDistanceOrRolloffBySfxSlot[slot] = 8192;
    g_flightConfSfxEnabled = 1;
    g_gameConfig.sfx_exterior = g_gameConfig.sfx_interior = 1;
    g_gameConfig.sfx_quality = 1;
    g_localPlayer = 0;
    g_players[0].camera.camX = g_players[0].camera.camY = g_players[0].camera.camZ = 0;
    int32_t saved_camera[3][3];
    memcpy(saved_camera, g_camMat, sizeof saved_camera);
    memset(g_camMat, 0, sizeof g_camMat);
    for (int i = 0; i < 3; i++) g_camMat[i][i] = 32767;
    // Slot 0 the player's craft, 1 another craft, 2 the player's bolt, 3 a far craft.
    ObjectSlot table[4] = {};
    MobileObject mobiles[4] = {};
    for (int i = 0; i < 4; i++)
        table[i].objectType = 10, table[i].ownerPlayer = -1, table[i].mobileObject = &mobiles[i];
    // Cleared first, because a zeroed ownerSlot would name slot 0 and make every object belong to
    // the player's craft. The bolt in slot 2 then gets that owner on purpose.
    for (MobileObject &m : mobiles) m.ownerSlot = OBJECT_SLOT_NONE;
    table[0].ownerPlayer = 0;
    mobiles[2].ownerSlot = 0;
    table[1].worldZ = table[2].worldZ = 4096;
    table[3].worldZ = 8192 * 4;
    g_objectTable = table;
    g_objectTableSlotCount = 4;
    // Priority shows whose sound it is. The player's own, from the cockpit or from his bolt, get
    // 125 at any volume, while another craft's sound takes its volume as priority, 63 at half the
    // 8192 distance. The far craft is past the limit, so it gives 1 with nothing queued.
    struct Case {
        const char *what;
        int32_t sound, source, player, result, queued, volume, priority;
    } cases[] = {
        {"the cockpit: interior scale, the player's own", 48, 0xFFFF, 0, 1, 1, 100, 125},
        {"a negative source is none", 48, -1, 0, 1, 1, 100, 125},
        {"another craft: by distance", 49, 1, 0, 1, 1, 63, 63},
        {"the player's shot is his own", 49, 2, 0, 1, 1, 63, 125},
        {"too far: silent but played", 49, 3, 0, 1, 0, 0, 0},
        {"another player hears nothing", 49, 1, 1, 0, 0, 0, 0},
        {"an empty slot", 53, 1, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        g_soundQueueCount = 0;
        EXPECT_EQ(fsfx_PlaySound(c.sound, c.source, c.player), c.result) << c.what;
        ASSERT_EQ(g_soundQueueCount, c.queued) << c.what;
        if (!c.queued) continue;
        EXPECT_EQ(g_soundQueue[0].volume, c.volume) << c.what;
        EXPECT_EQ(g_soundQueue[0].priority, c.priority) << c.what;
        EXPECT_EQ(g_soundQueue[0].pitch, -1) << c.what;
        EXPECT_EQ(g_soundQueue[0].loop, 0) << c.what;
    }
    // Cockpit and outside sounds have separate switches, so turning off the first must leave the
    // second playing.
    g_gameConfig.sfx_interior = 0;
    g_soundQueueCount = 0;
    EXPECT_EQ(fsfx_PlaySound(48, 0xFFFF, 0), 0) << "cockpit sounds off";
    EXPECT_EQ(fsfx_PlaySound(49, 1, 0), 1) << "outside sounds still on";
    g_gameConfig.sfx_exterior = 0;
    EXPECT_EQ(fsfx_PlaySound(49, 1, 0), 0) << "outside sounds off";
    g_gameConfig.sfx_exterior = g_gameConfig.sfx_interior = 1;
    // The two engine-noise slots wander in pitch: 18,701 to 25,299 at high quality.
    for (int k = 0; k < 20; k++) {
        // The pitch is random, hence twenty draws, with k & 1 switching between slots 50 and 51.
        // The bounds lie 3,299 to either side of 22,000.
        g_soundQueueCount = 0;
        ASSERT_EQ(fsfx_PlaySound(50 + (k & 1), 1, 0), 1);
        ASSERT_EQ(g_soundQueueCount, 1);
        EXPECT_GE(g_soundQueue[0].pitch, 18701);
        EXPECT_LE(g_soundQueue[0].pitch, 25299);
    }
    memcpy(g_camMat, saved_camera, sizeof saved_camera);
}

TEST(FsfxWeapons, FiringSoundSlotsByProjectileAndFirer)
{
    // For firer 10 the types 280 to 290 listed here give type - 276, so 283 is slot 7. Some firers
    // replace that slot: 285 would give 9 but gives 20 for firer 22. Others do not change it, as
    // with 282 by 59, which stays 6. A result of -1 means that the type has no firing sound.
    struct Case {
        int32_t type, firer, slot;
    } cases[] = {
        {280, 10, 4},  {283, 10, 7},  {287, 10, 11}, {290, 10, 14}, {288, 10, 12}, {301, 10, 12}, {289, 10, 13},
        {305, 10, 13}, {291, 10, 10}, {292, 10, 11}, {293, 10, 17}, {294, 10, 18}, {295, 10, 19}, {298, 10, 19},
        {280, 5, 20},  {285, 22, 20}, {286, 5, 10},  {287, 18, 11}, {280, 58, 15}, {281, 65, 16}, {282, 59, 6},
        {299, 10, -1}, {300, 10, -1}, {306, 10, -1}, {279, 10, -1},
    };
    for (const Case &c : cases) EXPECT_EQ(fsfx_WeaponSfxSlot(c.type, c.firer), c.slot) << c.type << " by " << c.firer;
}

TEST(FsfxWarning, LockStrengthPulsesOrHolds)
{
    // Up to 944 a lock pulses with a period of 118 ticks: off from 0, on from 59 to 117, off again
    // at 118. From 945 on the level is 2 whatever the clock says.
    struct Case {
        int32_t strength, clock, level;
    } cases[] = {{0, 0, 0}, {944, 0, 0}, {944, 59, 1}, {944, 117, 1}, {944, 118, 0}, {945, 0, 2}, {2000, 59, 2}};
    for (const Case &c : cases)
        EXPECT_EQ(fsfx_MissileWarningLevel(c.strength, c.clock), c.level) << c.strength << " at " << c.clock;
}

// A small region for the per-step loops: slot 0 the player's craft, 1 and 2 other craft, 3 an
// emplacement, 4 a warhead; the slots 20 to 134 loaded with short tones.
class FsfxLoops : public Fsfx {
   protected:
    // Loads the slots, saves the global tables it is about to change, and then builds the region.
    // The order matters for the volumes and distances: they are saved after the load and before
    // the test values go in.
    void SetUp() override
    {
        Fsfx::SetUp();
        Start();
        std::string lines;
        for (int slot = 20; slot <= 134; slot++) {
            Wav("wave/l" + std::to_string(slot) + ".wav");
            lines += "l" + std::to_string(slot) + "\n";
        }
        Text("loops.lst", lines);
        // Without 3D sound the six 3D fly-by slots stay empty.
        ASSERT_EQ(fsfx_LoadSfxList("loops.lst", 20, "wave\\"), 109);
        g_fsfxLoaded = 1;
        memcpy(saved_volume_, g_fsfxBaseVolumeBySfxSlot, sizeof saved_volume_);
        memcpy(saved_distance_, g_fsfxMinDistanceOrRolloffBySfxSlot, sizeof saved_distance_);
        for (int slot = 20; slot <= 134; slot++)
            g_fsfxBaseVolumeBySfxSlot[slot] = 100, g_fsfxMinDistanceOrRolloffBySfxSlot[slot] = 8192;
        saved_def_ = g_modelDefs[0];
        saved_types_[0] = g_modelTypeTable[5], saved_types_[1] = g_modelTypeTable[60];
        g_modelTypeTable[5].value = 1000;
        g_modelTypeTable[60].list_flags |= 0x10;
        g_flightConfSfxEnabled = 1;
        g_gameConfig.sfx_exterior = g_gameConfig.sfx_interior = g_gameConfig.sfx_engine = 1;
        g_gameConfig.sfx_engine_volume = 10;
        g_gameConfig.sfx_quality = 1;
        g_localPlayer = 0;
        for (int i = 0; i < 5; i++) {
            table_[i].objectType = 5;
            table_[i].ownerPlayer = -1;
            table_[i].mobileObject = &mobiles_[i];
            mobiles_[i].ownerSlot = OBJECT_SLOT_NONE;
            // All ten system bits are set, so a test can switch off one system by clearing its
            // bit: 0x3BF lacks 0x40 and 0x2FF lacks 0x100.
            if (i < 3) mobiles_[i].craft = &crafts_[i], crafts_[i].systemFlags = 0x3FF;
            mobiles_[i].speed = 100;
        }
        table_[0].ownerPlayer = 0;
        table_[3].objectType = 60, table_[3].mobileObject = nullptr;
        table_[4].objectType = 286, table_[4].genus = 6, mobiles_[4].warheadGuidance = &guidance_;
        guidance_.targetSlot = 0xFFFF;
        g_objectTable = table_;
        g_objectTableSlotCount = 5;
        saved_ranges_[0] = g_activeRegionObjectSlotStart, saved_ranges_[1] = g_activeRegionCraftObjectSlotEnd;
        saved_ranges_[2] = g_projectileObjectSlotStart, saved_ranges_[3] = g_projectileObjectSlotEnd;
        // The end values are exclusive: slots 0 to 3 are scanned as craft and slot 4 as the one
        // projectile.
        g_activeRegionObjectSlotStart = 0, g_activeRegionCraftObjectSlotEnd = 4;
        g_projectileObjectSlotStart = 4, g_projectileObjectSlotEnd = 5;
        saved_player_ = g_players[0];
        g_players[0].craftSlot = 0;
        g_players[0].linkedObject = OBJECT_SLOT_NONE;
        g_players[0].camera.camExternal = 0;
        g_players[0].mapViewMode = 0;
        g_players[0].camera.camX = g_players[0].camera.camY = g_players[0].camera.camZ = 0;
        memcpy(saved_camera_, g_camMat, sizeof saved_camera_);
        memset(g_camMat, 0, sizeof g_camMat);
        for (int i = 0; i < 3; i++) g_camMat[i][i] = 32767;
        g_soundQueueCount = 0;
    }
    // Puts back all the globals that SetUp replaced, and does so before the base class, which
    // clears the object table and the slots.
    void TearDown() override
    {
        memcpy(g_camMat, saved_camera_, sizeof saved_camera_);
        g_players[0] = saved_player_;
        g_activeRegionObjectSlotStart = saved_ranges_[0], g_activeRegionCraftObjectSlotEnd = saved_ranges_[1];
        g_projectileObjectSlotStart = saved_ranges_[2], g_projectileObjectSlotEnd = saved_ranges_[3];
        g_modelDefs[0] = saved_def_;
        g_modelTypeTable[5] = saved_types_[0], g_modelTypeTable[60] = saved_types_[1];
        memcpy(g_fsfxBaseVolumeBySfxSlot, saved_volume_, sizeof saved_volume_);
        memcpy(g_fsfxMinDistanceOrRolloffBySfxSlot, saved_distance_, sizeof saved_distance_);
        g_incomingMissileLockStrength = g_incomingMissileWarningState = 0;
        g_playerEngineLoopObjectType = -1;
        g_gameTime = 0;
        Fsfx::TearDown();
    }
    // The queued requests for a slot's effect.
    int Queued(int slot, SoundQueueEntry *first = nullptr)
    {
        int n = 0;
        for (int i = 0; i < g_soundQueueCount; i++)
            if (g_soundQueue[i].effect == g_sfxIds[slot]) {
                if (!n && first) *first = g_soundQueue[i];
                n++;
            }
        return n;
    }
    // Plays what is queued so that the loops count as playing.
    void Play()
    {
        Sound_FlushQueuedEffects();
        g_soundQueueCount = 0;
    }
    ObjectSlot table_[5] = {};
    MobileObject mobiles_[5] = {};
    CraftRecord crafts_[3] = {};
    WarheadGuidance guidance_ = {};
    PlayerRecord saved_player_;
    ModelDef saved_def_;
    ModelTypeEntry saved_types_[2];
    int32_t saved_ranges_[4];
    int32_t saved_camera_[3][3];
    uint8_t saved_volume_[FSFX_TABLE_SLOTS];
    uint16_t saved_distance_[FSFX_TABLE_SLOTS];
};

// The beeps of slot 76 the recording device played since the count was taken last.
int SeekerBeepsPlayed(int *seen)
{
    const int32_t effect = g_sfxIds[76];
    // The master buffer belongs to the loaded effect, and playing may use duplicates of it. Both
    // are counted, the duplicates through their `source` pointer.
    const RecBuffer *master = effect >= 0 ? as_rec(g_soundDefs[effect].master) : nullptr;
    int plays = 0;
    for (const RecBuffer &b : rec().buffers)
        if (master && (&b == master || b.source == master)) plays += b.plays;
    // The device holds running totals, so the new beeps are the difference from the last call. A
    // first call with *seen at 0 takes in everything played so far and sets the starting point.
    const int fresh = plays - *seen;
    *seen = plays;
    return fresh;
}

// Seeking, the game time stepped a tick at a time: the beep waits (P - L) x 141 / P + 11 ticks, L
// the lock the player's craft builds on its target (its lock counter) held to 0 ... P, P 354 for a
// craft of object type 12's model and 708 for the others.
TEST_F(FsfxLoops, TheSeekerBeepQuickensAsTheCraftsLockBuilds)
{
    const ModelTypeEntry saved_type12 = g_modelTypeTable[12];
    // The shorter limit goes by model definition, not by object type: type 12 is given definition
    // 9 here, and the player's craft, of type 1, gets the limit 354 as soon as its own definition
    // is 9.
    g_modelTypeTable[12].model_def = 9;
    table_[0].objectType = 1;
    // The ticks are one more than the wait, since the beep needs more than that. At half the lock,
    // (708 - 354) x 141 / 708 + 11 is 81, so the beep comes on tick 82. No lock gives 152 and a
    // full one 11.
    struct Case {
        const char *what;
        uint16_t model_def;
        int16_t lock, record_lock;
        uint32_t ticks;
    } cases[] = {
        {"no lock: more than 152", 3, 0, 0, 153},
        {"half the lock: more than 81", 3, 354, 0, 82},
        {"full lock: more than 11", 3, 708, 0, 12},
        {"above P is held to P", 3, 900, 0, 12},
        {"type 12's model definition: full at 354", 9, 354, 0, 12},
        {"below 0 is held to 0", 3, -5, 0, 153},
        {"the player record's field is not the lock", 3, 0, 708, 153},
    };
    for (const Case &c : cases) {
        crafts_[0].modelDefIndex = c.model_def;
        crafts_[0].lockTimer = c.lock;
        g_players[0].warheadLock = c.record_lock;
        fsfx_UpdateTargetingTone(0);  // forgets the last beep
        Play();
        int seen = 0;
        // Takes in what earlier cases played, so that counting starts from zero for this one.
        SeekerBeepsPlayed(&seen);
        std::vector<uint32_t> beeps;
        // Three beeps at the longest spacing need 306 ticks, so 400 are enough for every case.
        for (uint32_t t = 1000; t < 1400 && beeps.size() < 3; t++) {
            g_gameTime = t;
            fsfx_UpdateTargetingTone(2);
            Play();
            for (int n = SeekerBeepsPlayed(&seen); n > 0; n--) beeps.push_back(t);
            for (int i = 0; i < SOUND_INSTANCE_CAPACITY; i++)  // each beep is over by the next tick
                if (g_activeSoundInstances[i].buffer) as_rec(g_activeSoundInstances[i].buffer)->status = 0;
        }
        ASSERT_GE(beeps.size(), 2u) << c.what;
        EXPECT_EQ(beeps[0], 1000u) << c.what << ": the first beep at once";
        EXPECT_EQ(beeps[1] - beeps[0], c.ticks) << c.what;
        ASSERT_EQ(beeps.size(), 3u) << c.what;
        EXPECT_EQ(beeps[2] - beeps[1], c.ticks) << c.what << ": and again";
    }
    g_players[0].warheadLock = 0;
    g_modelTypeTable[12] = saved_type12;
}

TEST_F(FsfxLoops, EngineLoopFollowsTheThrottleAndStopsOutside)
{
    // The rate is a base plus a step for each percent of throttle. For slot 97 full throttle gives
    // 11000 + 100 x 220 = 33000. Low quality halves the step, so half throttle gives 11000 + 50 x
    // 110 = 16500. The heavy family starts at 5500 with a step of 110.
    struct Case {
        const char *what;
        uint16_t type, throttle, flags;
        int16_t external;
        uint8_t quality;
        int slot, rate;
    } cases[] = {
        {"light fighter at full throttle", 5, 0xFFFF, 0x3FF, 0, 1, 97, 11000 + 100 * 220},
        {"half throttle at low quality", 5, 0x8000, 0x3FF, 0, 0, 97, 11000 + 50 * 110},
        {"the heavy family", 3, 0xFFFF, 0x3FF, 0, 1, 96, 5500 + 100 * 110},
        {"engine off: nothing", 5, 0xFFFF, 0x3BF, 0, 1, -1, 0},
        {"outside view: nothing", 5, 0xFFFF, 0x3FF, 1, 1, -1, 0},
        {"a type without engine sound", 200, 0xFFFF, 0x3FF, 0, 1, -1, 0},
    };
    for (const Case &c : cases) {
        table_[0].objectType = c.type;
        crafts_[0].throttle = c.throttle;
        crafts_[0].systemFlags = c.flags;
        g_players[0].camera.camExternal = c.external;
        g_gameConfig.sfx_quality = c.quality;
        g_soundQueueCount = 0;
        fsfx_UpdatePlayerEngineLoop();
        if (c.slot < 0) {
            EXPECT_EQ(g_soundQueueCount, 0) << c.what;
            continue;
        }
        SoundQueueEntry e;
        ASSERT_EQ(Queued(c.slot, &e), 1) << c.what;
        EXPECT_EQ(e.pitch, c.rate) << c.what;
        // 12700 / 128 cut to a whole number is 99.
        EXPECT_EQ(e.volume, 127 * 100 / 128) << c.what;
        EXPECT_EQ(e.loop, 1) << c.what;
        EXPECT_EQ(e.priority, 125) << c.what;
    }
    // A playing loop is adjusted, not queued again; the outside view then stops it.
    table_[0].objectType = 5, crafts_[0].systemFlags = 0x3FF, g_players[0].camera.camExternal = 0;
    g_soundQueueCount = 0;
    fsfx_UpdatePlayerEngineLoop();
    Play();
    ASSERT_EQ(Sound_CountPlayingInstances(g_sfxIds[97]), 1);
    // With the loop already playing, the change goes straight to it: the frequency falls to the
    // base of 11000 and no second request is queued.
    crafts_[0].throttle = 0;
    fsfx_UpdatePlayerEngineLoop();
    EXPECT_EQ(g_soundQueueCount, 0);
    EXPECT_EQ(g_playerEngineLoopFrequency, 11000);
    g_players[0].camera.camExternal = 1;
    fsfx_UpdatePlayerEngineLoop();
    EXPECT_EQ(Sound_CountPlayingInstances(g_sfxIds[97]), 0);
}

TEST_F(FsfxLoops, CockpitLoopsOfCountermeasuresBeamsAndBeamEffects)
{
    // The countermeasure loop needs kind 1 and seconds left to run. Its volume is 127 / 4, cut to
    // 31.
    crafts_[0].countermeasureType = 1;
    crafts_[0].countermeasureSeconds = 5;
    fsfx_UpdateChaffLoop();
    SoundQueueEntry e;
    ASSERT_EQ(Queued(22, &e), 1);
    EXPECT_EQ(e.volume, 31) << "a quarter of the interior scale";
    crafts_[0].countermeasureType = 2;
    g_soundQueueCount = 0;
    fsfx_UpdateChaffLoop();
    EXPECT_EQ(Queued(22), 0) << "only the first countermeasure kind loops";

    // Kinds 1 and 2 have two loops each, one without a target (-1) and the next slot with one, so
    // kind 1 goes from 80 to 81. Clearing system bit 0x100 silences the beam although its kind is
    // still set.
    struct Beam {
        uint8_t kind;
        int32_t target;
        uint16_t flags;
        int slot;
    } beams[] = {{1, -1, 0x3FF, 80}, {1, 7, 0x3FF, 81},  {2, -1, 0x3FF, 83}, {2, 7, 0x3FF, 84},
                 {3, -1, 0x3FF, 86}, {4, -1, 0x3FF, 88}, {1, -1, 0x2FF, -1}};
    for (const Beam &b : beams) {
        crafts_[0].beamKind = b.kind;
        crafts_[0].systemFlags = b.flags;
        g_localBeamTargetObjIdx = b.target;
        g_soundQueueCount = 0;
        fsfx_UpdateBeamSystemLoop(1, 0);
        if (b.slot < 0) {
            EXPECT_EQ(g_soundQueueCount, 0) << "no beam fitted";
            continue;
        }
        ASSERT_EQ(Queued(b.slot, &e), 1) << "beam kind " << (int)b.kind;
        EXPECT_EQ(e.loop, 1);
        EXPECT_EQ(e.volume, 100);
    }
    g_localBeamTargetObjIdx = -1;
    crafts_[0].systemFlags = 0x3FF;
    g_soundQueueCount = 0;
    fsfx_UpdateBeamSystemLoop(0, 1);
    EXPECT_EQ(g_soundQueueCount, 0) << "another player's beam is not heard";

    crafts_[0].beamLoad[1] = 0x10000;
    crafts_[0].beamLoad[2] = 0x28000;
    g_soundQueueCount = 0;
    fsfx_UpdateBeamEffectLoops();
    ASSERT_GE(Queued(90), 1);
    ASSERT_EQ(Queued(93, &e), 1);
    EXPECT_EQ(e.volume, 63) << "the second effect loop at half the interior scale";
    Play();
    // Taking the load away must stop a loop that is already playing, which is why the loops were
    // played first.
    crafts_[0].beamLoad[1] = crafts_[0].beamLoad[2] = 0;
    fsfx_UpdateBeamEffectLoops();
    EXPECT_EQ(Sound_CountPlayingInstances(g_sfxIds[93]), 0);
    crafts_[0].beamLoad[1] = 0;
}

TEST_F(FsfxLoops, FlyBysSoundWhenACraftComesWithinRange)
{
    // Craft 1 was 5,000 away and is now 1,500 away: inside 1,000 + 1,024 only now.
    table_[1].worldY = 1500;
    // A fly-by needs the craft to cross the limit between two steps. The limit is 1,000 from the
    // type's value plus 1,024: craft 1 goes from 5,000 to 1,500 and crosses it, while craft 2 was
    // at 1,500 before and stays silent.
    mobiles_[1].prevWorldPos[1] = 5000;
    table_[2].worldY = 1500;  // and craft 2 was already as close
    mobiles_[2].prevWorldPos[1] = 1500;
    g_objPrevX[0] = g_objPrevY[0] = g_objPrevZ[0] = 0;
    fsfx_UpdateFlightSfx();
    SoundQueueEntry e;
    ASSERT_EQ(Queued(101, &e), 1) << "one fly-by, from the craft that came close";
    EXPECT_EQ(e.sourceObject, 1);
    // The update ends by storing the present position as the previous one, so that the next step
    // measures from here.
    EXPECT_EQ(g_objPrevX[0], table_[0].worldX);
    // The result is the odd, stereo slot of a pair. Type 18 has no fly-by sound and gives -1.
    struct Case {
        int32_t type, slot;
    } cases[] = {{5, 101}, {9, 101}, {43, 103}, {56, 103}, {31, 105}, {23, 107}, {27, 109}, {65, 111}, {18, -1}};
    for (const Case &c : cases) EXPECT_EQ(fsfx_FlyBySlot(c.type), c.slot) << c.type;
    // The linked object's loop shows message 286 and loops at its level.
    g_players[0].linkedObject = 3;
    g_players[0].linkedObjectLevel = 4;
    // Emptied so that the count below belongs to the second update alone. At level 4 the loop has
    // volume 64 and priority 65.
    g_soundQueueCount = 0;
    fsfx_UpdateFlightSfx();
    ASSERT_EQ(Queued(114, &e), 1);
    EXPECT_EQ(e.volume, 64);
    EXPECT_EQ(e.priority, 65);
}

TEST_F(FsfxLoops, LockStrengthFromCraftWithWarheadsReady)
{
    // Craft 1 flies the warhead attack at the player with a launcher that has warheads left.
    crafts_[1].ai.target = 0;
    crafts_[1].ai.maneuver = 23;
    crafts_[1].modelDefIndex = 0;
    crafts_[1].launcherGroups = 1;
    // The one launcher group covers weapon 0 alone, so that weapon's ammunition decides whether a
    // warhead is ready.
    g_modelDefs[0].launcher_first[0] = g_modelDefs[0].launcher_last[0] = 0;
    crafts_[1].weapon[0].ammunition = 2;
    // Times 59 and 118 fall into the on and off halves of the pulse. The last two rows keep the
    // lock at 945 but take away the attack manoeuvre or the ammunition, and either one brings the
    // strength down to 0.
    struct Case {
        const char *what;
        int16_t lock;
        uint8_t maneuver, ammunition;
        uint32_t time;
        int32_t strength, state;
    } cases[] = {
        {"pulsing on", 944, 23, 2, 59, 944, 1},    {"pulsing off", 944, 23, 2, 118, 944, 0},
        {"steady", 945, 23, 2, 0, 945, 2},         {"another manoeuvre", 945, 12, 2, 0, 0, 0},
        {"no warheads left", 945, 23, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        crafts_[1].lockTimer = c.lock;
        crafts_[1].ai.maneuver = c.maneuver;
        crafts_[1].weapon[0].ammunition = c.ammunition;
        g_gameTime = c.time;
        fsfx_UpdateMissileThreatWarning();
        EXPECT_EQ(g_incomingMissileLockStrength, c.strength) << c.what;
        EXPECT_EQ(g_incomingMissileWarningState, c.state) << c.what;
    }
    // The last case left the launcher empty, so the attacking state is set up again before the
    // sounds are checked.
    crafts_[1].ai.maneuver = 23, crafts_[1].weapon[0].ammunition = 2, crafts_[1].lockTimer = 945;
    g_soundQueueCount = 0;
    fsfx_UpdateMissileThreatWarning();
    EXPECT_EQ(Queued(63), 1) << "the steady warning loops";
    // A warhead homing on the player within 0x4000 beeps.
    guidance_.targetSlot = 0;
    table_[4].worldX = 0x3000;
    g_soundQueueCount = 0;
    fsfx_UpdateMissileThreatWarning();
    EXPECT_EQ(Queued(62), 1);
    table_[4].worldX = 0x5000;
    g_soundQueueCount = 0;
    fsfx_UpdateMissileThreatWarning();
    EXPECT_EQ(Queued(62), 0) << "too far to beep";
}

TEST_F(FsfxLoops, EmplacementLoopAndItsScanTimes)
{
    // The scan runs less often the farther away the emplacement is: again after 118 ticks at
    // 1,000, after 236 at 4,000 and 9,000, and after 944 at 20,000. At 9,000 nothing sounds any
    // more, but the wait is still the shorter one.
    struct Case {
        int32_t x;
        int queued;
        int32_t wait;
    } cases[] = {{1000, 1, 118}, {4000, 1, 236}, {9000, 0, 236}, {20000, 0, 944}};
    for (const Case &c : cases) {
        table_[3].worldX = c.x;
        g_gameTime = 1000;
        // Zero lies before the game time of 1000, which makes the scan due. Otherwise the wait set
        // by the previous case would block it.
        g_nextNearbyWeaponSfxScanTime = 0;
        g_soundQueueCount = 0;
        fsfx_UpdateNearbyWeaponLoop();
        SoundQueueEntry e;
        EXPECT_EQ(Queued(134, &e), c.queued) << c.x;
        EXPECT_EQ(g_nextNearbyWeaponSfxScanTime, 1000 + c.wait) << c.x;
        if (c.queued) {
            EXPECT_EQ(e.sourceObject, 3);
        }
    }
    g_gameTime = 1100;
    g_nextNearbyWeaponSfxScanTime = 1200;
    fsfx_UpdateNearbyWeaponLoop();
    EXPECT_EQ(g_nextNearbyWeaponSfxScanTime, 1200) << "not due yet";
}

TEST_F(FsfxLoops, CockpitSoundsOfParticularCraft)
{
    // Slots 121-125 need the craft types 1 or 2, or a carried object of type 209, outside the
    // hangar's ready screen.
    struct Case {
        const char *what;
        uint16_t type, carried_type;
        int32_t hangar, result;
    } cases[] = {
        {"type 1", 1, 0, 0, 1},
        {"type 2", 2, 0, 0, 1},
        {"another type", 5, 0, 0, 0},
        {"carrying a 209", 5, 209, 0, 1},
        {"carrying something else", 5, 60, 0, 0},
        {"in the hangar's ready screen", 5, 0, 1, 1},
    };
    const uint16_t saved_carried_type = table_[3].objectType;
    for (const Case &c : cases) {
        table_[0].objectType = c.type;
        // Slot 3 serves as the carried object, and its type is rewritten for each case. Without a
        // carried type the craft points to no object at all.
        crafts_[0].carriedObject = c.carried_type ? 3 : OBJECT_SLOT_NONE;
        table_[3].objectType = c.carried_type ? c.carried_type : saved_carried_type;
        g_inHangarReady = (uint8_t)c.hangar;
        EXPECT_EQ(fsfx_PlaySound(122, 0xFFFF, 0), c.result) << c.what;
        // The gate function must agree with the play call in every case: it gives 1 exactly where
        // the sound was refused.
        EXPECT_EQ(fsfx_ShouldSuppressFlightSfx(122, 0), !c.result) << c.what;
    }
    g_inHangarReady = 0;
    table_[3].objectType = saved_carried_type;
}

}  // namespace
