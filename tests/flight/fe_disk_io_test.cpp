// Flight resources: model lists, shared models, fatal file errors, the retry prompt, icons, and
// the results committed to the pilot.
#include <SDL3/SDL_scancode.h>
#include <string>
#include <vector>

#include "flight/fe_disk_io.h"
#include "gamedata/model_fixture.h"
#include "gamedata/sprite_resource.h"
#include "gamedata/sprite_texture.h"
#include "gamedata/string_table.h"
#include "support/flight_world.h"
#include "support/shipped_type_data.h"

namespace {

class Resources : public ModelSlotsTest {
   protected:
    void SetUp() override
    {
        ModelSlotsTest::SetUp();
        File_ClearFatalError();
        g_missionHeader.missionKind = 0;
    }
    void TearDown() override
    {
        File_ClearFatalError();
        memset(g_loadedModels, 0, sizeof g_loadedModels);
        ModelSlotsTest::TearDown();
    }
    void Write(const std::string &name, const std::string &text)
    {
        ASSERT_TRUE(formats::WriteFile(dir.path(), name, std::vector<uint8_t>(text.begin(), text.end())));
    }
    void WriteModel(const std::string &name)
    {
        formats::OptWriter w;
        Mesh(w, Box(1, -10, -10, -10, 10, 10, 10), {-10, -10, -10, 10, 10, 10, -10, -10, -10, 10, 10, 10});
        ASSERT_TRUE(formats::WriteFile(dir.path(), name, formats::OptWrite(w)));
    }
    static void List(int32_t type, int32_t list, int32_t line, uint8_t load_flags = 0x09)
    {
        ModelTypeEntry *e = &g_modelTypeTable[type];
        e->list_flags = MODEL_LIST_NAMED, e->kind_flags = load_flags, e->list = (uint16_t)list,
        e->line = (uint16_t)line;
        e->model_def = 0xFFFF;
    }
};

TEST_F(Resources, ListLinesCountUnnamedOnesAndSkipBlankOnes)
{
    const uint8_t text[] = "a\r\n\r\n\nb\0junk\nc";
    std::vector<std::string> lines;
    const int32_t n = FeDiskIo_ParseModelList(
        text, sizeof text - 1,
        [](int32_t number, const char *line, void *user) {
            ((std::vector<std::string> *)user)->push_back(std::to_string(number) + line);
        },
        &lines);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(lines, std::vector<std::string>({"1a", "2b", "3c"}));
}

TEST_F(Resources, TwoTypesOfOneLineShareAModelFreedOnce)
{
    WriteModel("FlightModels/A.opt");
    WriteModel("FlightModels/B.opt");
    Write("FlightModels/Spacecraft0.LST", "FlightModels\\Unnamed.opt\n\nFlightModels\\A.opt\nFlightModels\\B.opt\n");
    Write("FlightModels/Equipment0.LST", "");
    List(5, 0, 1);  // the second counted line: A
    List(6, 0, 1);
    List(7, 0, 2);               // B
    List(8, 0, 2, 0x04 | 0x08);  // a texture type never takes a list line
    FeDiskIo_LoadResources();
    EXPECT_EQ(File_HasFatalError(), 0);
    ASSERT_NE(g_loadedModels[5], 0);
    EXPECT_EQ(g_loadedModels[5], g_loadedModels[6]);
    EXPECT_NE(g_loadedModels[7], 0);
    EXPECT_EQ(g_loadedModels[8], 0);
    const int32_t live = g_memHandleStats.live;
    FeDiskIo_FreeModelResources();
    EXPECT_EQ(g_loadedModels[5], 0);
    EXPECT_EQ(g_loadedModels[6], 0);
    EXPECT_EQ(g_memHandleStats.live, live - 2);  // each model freed exactly once
    EXPECT_EQ(g_modelTypeTable[6].resource, nullptr);
}

TEST_F(Resources, AMissingListIsFatalError1)
{
    velmora_test::ScriptedDialogs dialogs;
    g_strFileErrorMessages[1] = "Cannot read ";
    FeDiskIo_LoadResources();
    EXPECT_EQ(File_HasFatalError(), 1);
    EXPECT_EQ(File_GetFatalExitCode(), -256);
    EXPECT_NE(File_ExitCodeForFatal(-256), 0);  // the port never reports it as success
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Velmora");
    EXPECT_EQ(dialogs.boxes[0].message, "Cannot read FlightModels\\Spacecraft0.LST\n");
    g_strFileErrorMessages[1] = nullptr;
}

// Game data that leaves the file-error texts out or empty still gives a message with words in it.
TEST_F(Resources, MissingFileErrorTextsGiveWayToTheProgramsOwn)
{
    for (const char *text : {(const char *)nullptr, ""}) {
        SCOPED_TRACE(text ? "an empty text" : "no text");
        g_fileState.fatal = 0, g_fileState.fatal_exit_code = 0;
        velmora_test::ScriptedDialogs dialogs;
        g_strFileErrorMessages[1] = text;
        FeDiskIo_LoadResources();
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].message, "This game file could not be read: FlightModels\\Spacecraft0.LST\n");
    }
    g_strFileErrorMessages[1] = nullptr;
}

// The program's demo data carries every file a flight's resources read: the two lists, both
// software fonts and the icon file load without a fatal error.
TEST_F(Resources, DemoDataHoldsTheFlightResources)
{
    velmora_test::ScriptedDialogs dialogs;
    ASSERT_TRUE(velmora_test::WriteDemoData(dir.path()));
    ASSERT_TRUE(KelvoVfs_SetRootOptions(&vfs, KELVO_VFS_ROOT_GAME_DATA, 1));  // as the program reads it
    FeDiskIo_InitGlobalBuffers();
    FeDiskIo_LoadResources();
    EXPECT_EQ(File_HasFatalError(), 0);
    EXPECT_TRUE(dialogs.boxes.empty()) << (dialogs.boxes.empty() ? "" : dialogs.boxes[0].message);
    ASSERT_NE(g_flightFontSmallSw, nullptr);
    ASSERT_NE(g_flightFontMediumSw, nullptr);
    // The characters carry their own widths, records 66 and 82 bytes long from the space on.
    struct Font {
        const uint8_t *records;
        int stride;
    } fonts[] = {{g_flightFontSmallSw, 66}, {g_flightFontMediumSw, 82}};
    for (const Font &f : fonts) {
        auto width = [&](char c) { return (int)f.records[(size_t)(c - 32) * f.stride]; };
        SCOPED_TRACE(f.stride);
        EXPECT_GT(width(' '), 0);
        EXPECT_GT(width('M'), width('i'));
        EXPECT_GT(width('W'), width('l'));
        int inked = 0;
        for (int i = 1; i < f.stride; ++i) inked += f.records[(size_t)('A' - 32) * f.stride + i] != 0;
        EXPECT_GT(inked, 4) << "the letter has pixels";
    }
    // One icon a craft type, each its width, its height and a byte a pixel, ended by 0xFF.
    ASSERT_NE(g_mapRoomIconsBuffer, nullptr);
    int icons = 0;
    for (int i = 0; i < 16; ++i) {
        const uint8_t *icon;
        memcpy(&icon, g_mapRoomIconsBuffer + 8 * (size_t)i, sizeof icon);
        if (!icon) break;
        SCOPED_TRACE(i);
        const int w = icon[0], h = icon[1];
        int set = 0;
        for (int p = 0; p < w * h; ++p) set += icon[2 + p] == 1;
        EXPECT_GT(set, w * h / 5) << "a shape, not an empty cell";
        EXPECT_EQ(icon[2 + w * h], 0xFF);
        icons++;
    }
    EXPECT_EQ(icons, 7);
    FeDiskIo_FreeModelResources();
}

// With the shipped type data, a flight of the demo mission loads the demo fighter for both of
// its craft types and the hardware HUD's and map's texture types with every frame they select.
TEST_F(Resources, DemoFlightLoadsTheCraftModelAndTheHudTextures)
{
    velmora_test::ScriptedDialogs dialogs;
    ASSERT_TRUE(velmora_test::WriteDemoData(dir.path()));
    ASSERT_TRUE(KelvoVfs_SetRootOptions(&vfs, KELVO_VFS_ROOT_GAME_DATA, 1));
    char error[256] = "";
    ASSERT_EQ(velmora_test::LoadShippedTypeData(error, sizeof error), 1) << error;
    ASSERT_EQ(SpriteResource_LoadCatalog("Resdata.txt"), 0);
    for (int32_t type : {1, 2}) g_modelTypeTable[type].kind_flags |= 0x10;  // as the mission start marks them
    FeDiskIo_InitGlobalBuffers();
    FeDiskIo_LoadResources();
    EXPECT_EQ(File_HasFatalError(), 0);
    EXPECT_TRUE(dialogs.boxes.empty()) << (dialogs.boxes.empty() ? "" : dialogs.boxes[0].message);
    EXPECT_NE(g_loadedModels[1], 0) << "the player's craft";
    EXPECT_NE(g_loadedModels[2], 0) << "the raiders' own model";
    EXPECT_NE(g_loadedModels[2], g_loadedModels[1]) << "on a list line of their own";
    EXPECT_NE(g_modelTypeTable[1].resource, nullptr);
    EXPECT_EQ(g_modelTypeTable[239].line, 50) << "the HUD sheet's frame count";
    EXPECT_EQ(g_modelTypeTable[420].line, 1) << "the target arrow";
    struct Frame {
        int32_t frame, width, height;
    } frames[] = {{1, 100, 74}, {11, 240, 125}, {45, 64, 64}, {48, 8, 8}, {50, 12, 6}};
    for (const Frame &f : frames) {
        FeDiskIo_SelectTextureFrame(239, f.frame, 256);
        const SpriteTexLevelImage *l = (const SpriteTexLevelImage *)g_modelTypeTable[239].resource;
        ASSERT_NE(l, nullptr) << "frame " << f.frame;
        EXPECT_EQ(l->width, f.width) << "frame " << f.frame;
        EXPECT_EQ(l->height, f.height) << "frame " << f.frame;
    }
    // The in-flight map's icons: the frame of each demo craft's icon number (its map table entry
    // / 100) is that craft's shape, the Mule's taller than wide.
    EXPECT_GE(g_modelTypeTable[537].line, 13) << "the map icons' frames";
    struct Icon {
        int32_t frame, width, height;
    } icons[] = {{1, 13, 13}, {3, 15, 19}, {12, 23, 23}};
    for (const Icon &i : icons) {
        FeDiskIo_SelectTextureFrame(537, i.frame, 256);
        const SpriteTexLevelImage *l = (const SpriteTexLevelImage *)g_modelTypeTable[537].resource;
        ASSERT_NE(l, nullptr) << "icon " << i.frame;
        EXPECT_EQ(l->width, i.width) << "icon " << i.frame;
        EXPECT_EQ(l->height, i.height) << "icon " << i.frame;
    }
    for (int32_t type : {239, 420, 537}) FeDiskIo_FreeTexturesForType(type);
    FeDiskIo_FreeModelResources();
    SpriteResource_FreeGroups();
}

TEST_F(Resources, TheFatalTextKeeps128Bytes)
{
    std::string base(120, 'x');
    g_strFileErrorMessages[1] = base.c_str();
    char text[FEDISKIO_FATAL_TEXT_BYTES + 1];
    FeDiskIo_FormatFatalText(1, "ABCDEFGHIJKLMNOP", text, sizeof text);
    EXPECT_EQ(std::string(text), base + "ABCDEFG\n");
    std::string full(200, 'y');
    g_strFileErrorMessages[0] = full.c_str();
    FeDiskIo_FormatFatalText(0, "", text, sizeof text);
    EXPECT_EQ(strlen(text), 128u);
    g_strFileErrorMessages[0] = g_strFileErrorMessages[1] = nullptr;
}

TEST_F(Resources, WholeFileCopiesCutAtTheBuffer)
{
    Write("big.bin", std::string(2000, 'z'));
    char buffer[700] = {};
    EXPECT_EQ(FeDiskIo_ReadAllBytesOrFatal("big.bin", buffer, sizeof buffer), 700u);
    EXPECT_EQ(FeDiskIo_ReadAllBytesOrFatal("big.bin", buffer, 0), 0u);
    EXPECT_EQ(File_HasFatalError(), 0);
}

TEST_F(Resources, TheRetryPromptTakesRAndFInEitherCase)
{
    velmora_test::ScriptedDialogs dialogs;
    Write("rec.bin", std::string(10, 'r'));
    struct Case {
        std::initializer_list<int> keys;  // scancodes pressed together
        char key;
        int32_t result;
        uint16_t abort;
    } cases[] = {{{SDL_SCANCODE_X}, 'x', FEDISKIO_READ_PENDING, 0},
                 {{SDL_SCANCODE_R}, 'r', FEDISKIO_READ_PENDING, 0},
                 {{SDL_SCANCODE_F}, 'f', 0, 1},
                 {{SDL_SCANCODE_LSHIFT, SDL_SCANCODE_F}, 'F', 0, 1}};
    input_devices::open_keyboard();
    for (const Case &c : cases) {
        KelvoVfsFile *f = File_Open(0, "rec.bin", "rb");
        ASSERT_NE(f, nullptr);
        char buffer[64];
        g_fileReadAbortFlag = 0;
        EXPECT_EQ(FeDiskIo_ReadWithRetryPrompt(buffer, 4, 8, f), FEDISKIO_READ_PENDING);  // only 2 records there
        EXPECT_TRUE(FeDiskIo_RetryPromptActive());
        g_flightConfDirectInput = 1;
        input_devices::press_keys(c.keys);
        EXPECT_EQ(FeDiskIo_ReadWithRetryPrompt(buffer, 4, 8, f), c.result) << (char)c.key;
        EXPECT_EQ(g_fileReadAbortFlag, c.abort) << (char)c.key;
        EXPECT_EQ(File_HasFatalError(), (int)c.abort) << (char)c.key;
        File_ClearFatalError();
        DInput_DrainKeyboardEvents();
        if (FeDiskIo_RetryPromptActive()) {  // end the pending read with "f"
            input_devices::press_keys({SDL_SCANCODE_F});
            FeDiskIo_ReadWithRetryPrompt(buffer, 4, 8, f);
            File_ClearFatalError();
        }
        File_Close(f);
    }
    KelvoVfsFile *f = File_Open(0, "rec.bin", "rb");
    char buffer[16];
    EXPECT_EQ(FeDiskIo_ReadWithRetryPrompt(buffer, 5, 2, f), 2);  // all there: no prompt
    EXPECT_FALSE(FeDiskIo_RetryPromptActive());
    File_Close(f);
}

TEST_F(Resources, IconsEndAtTheirTerminatorAndTheFileEnd)
{
    std::vector<uint8_t> buffer(FEDISKIO_ICON_BUFFER_BYTES);
    const uint8_t file[] = {1, 2, 0xFF, 3, 0xFF, 4, 5};
    EXPECT_EQ(FeDiskIo_ParseIconFile(file, sizeof file, buffer.data()), 3);
    uint8_t *third;
    memcpy(&third, buffer.data() + 16, sizeof third);
    EXPECT_EQ(third[0], 4);
    EXPECT_EQ(third[2], 0xFF);  // the icon under way at the end is closed
    std::vector<uint8_t> huge(40000, 7);
    EXPECT_EQ(FeDiskIo_ParseIconFile(huge.data(), huge.size(), buffer.data()), 1);
    EXPECT_EQ(buffer.back(), 0xFF);
}

TEST_F(Resources, CraftModelNamesStopAt231)
{
    EXPECT_EQ(FeDiskIo_GetCraftModelName(232), nullptr);
    EXPECT_EQ(FeDiskIo_GetCraftModelName(-1), nullptr);
}

// A craft without its own cockpit or exterior file takes the simulator's cockpit and no exterior
// without an error; a variant file that is there but damaged is still reported.
TEST_F(Resources, AMissingCockpitOrExteriorFallsBackQuietlyAndADamagedOneIsLogged)
{
    struct Case {
        const char *what;
        int damaged_cockpit;
        int errors;
    } cases[] = {{"both variants missing", 0, 0}, {"a damaged cockpit file", 1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        flight_world::open_world();
        WriteModel("FlightModels/CombatSimCockpit.opt");
        if (c.damaged_cockpit) Write("FlightModels/ShuttleCockpit.opt", "not a model");
        g_modelTypeTable[50].model_def = 3;
        snprintf(g_modelDefs[3].model_name, sizeof g_modelDefs[3].model_name, "Shuttle");
        flight_world::place(0, 50, 0, 0, 0, 0);
        flight_world::fly(0);
        velmora_test::LogCapture log;
        FeDiskIo_LoadCockpitModel();
        FeDiskIo_LoadExteriorModel();
        EXPECT_NE(g_cockpitModel, 0) << "the simulator's cockpit stands in";
        EXPECT_EQ(g_exteriorModelLoaded, 0);
        EXPECT_EQ(log.Count("Failed to open OPT"), 0) << log.Errors();
        EXPECT_EQ(log.Count("ShuttleCockpit.opt", SDL_LOG_PRIORITY_ERROR), c.errors) << log.Errors();
        EXPECT_EQ(log.Count("ShuttleExterior.opt"), 0) << log.Errors();
        OptModel_FreeHandle(g_cockpitModel);
        g_cockpitModel = 0;
        memset(&g_modelDefs[3], 0, sizeof g_modelDefs[3]);
        flight_world::reset_globals();
    }
}

using namespace flight_world;

class Results : public World {
   protected:
    void SetUp() override
    {
        World::SetUp();
        g_players[0].networkPlayerId = 0;
        g_flightDifficulty = 1;
    }
    static int32_t pilot(int32_t off) { return Pilot_GetInt(&g_pilotData, off); }
};

TEST_F(Results, Kind1LeavesThePilotUntouched)
{
    g_missionHeader.missionKind = 1;
    g_players[0].score = 5000;
    PilotRecord before = g_pilotData;
    EXPECT_EQ(FeDiskIo_CommitFlightResults(), 0);
    EXPECT_EQ(memcmp(&before, &g_pilotData, sizeof before), 0);
}

TEST_F(Results, PromotionRules)
{
    struct Case {
        const char *name;
        int kind, rank, points, promo;
        int rank_after, points_after, progress, change;
    } cases[] = {
        {"rule B keeps the rest", 2, 0, 0, 300, 1, 50, 10, 1},
        {"rule A rank 6 promotes", 0, 6, 2700, 100, 7, 0, 0, 1},
        {"rule A rank 7 adds nothing", 0, 7, 0, 500, 7, 0, 0, 0},
        {"rule A rank 7 demotes", 0, 7, 0, -2500, 6, 0, 0, -1},
        {"rule A progress", 0, 2, 0, 375, 2, 375, 50, 0},
        {"bad rank skips", 0, 40, 0, 500, 40, 0, 0, 0},
    };
    for (const Case &c : cases) {
        memset(&g_pilotData, 0, sizeof g_pilotData);
        g_missionHeader.missionKind = (uint8_t)c.kind;
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_RANK, c.rank);
        Pilot_SetInt(&g_pilotData, 142, c.points);
        g_players[0].ratingPointsBetter = c.promo;
        FeDiskIo_CommitFlightResults();
        EXPECT_EQ(pilot(PILOT_OFFSET_RANK), c.rank_after) << c.name;
        EXPECT_EQ(pilot(142), c.points_after) << c.name;
        EXPECT_EQ(pilot(154), c.progress) << c.name;
        EXPECT_EQ(pilot(150), c.change) << c.name;
    }
}

TEST_F(Results, TeamPlacementWithTwoPlayersAndThreeTeams)
{
    g_missionHeader.missionKind = 2;
    g_players[0].networkPlayerId = 11, g_players[1].networkPlayerId = 12;
    for (int t = 0; t < 3; t++) {
        FlightGroup *g = mission_group(t, 1, (uint8_t)t);
        g->playerNumber = 1;
        g->boundPlayer = t;
        g_missionFgStats[t].arrived = 1;
    }
    g_missionFlightRuntimeState.teamGoalPoints[0] = 40000;
    g_missionFlightRuntimeState.teamGoalPoints[1] = 28000;
    g_missionFlightRuntimeState.teamGoalPoints[2] = 1000;
    FeDiskIo_CommitFlightResults();
    EXPECT_EQ(pilot(70526 + 172), 3);  // table value 5 for three teams, first place, better by 2
}

TEST_F(Results, StatisticsFoldIntoCareerAndLastMission)
{
    g_missionHeader.missionKind = 0;
    mission_group(0, 7, 0);
    g_players[0].score = 1200;
    g_players[0].killsByFlightGroup[0] = 3;
    g_players[0].friendlyKills = 1;
    FeDiskIo_CommitFlightResults();
    EXPECT_EQ(pilot(14), 1200);
    EXPECT_EQ(pilot(20234), 1200);
    EXPECT_EQ(pilot(158 + 8), 1200);               // the score at side 2
    EXPECT_EQ(pilot(158 + 24 + 8), 3);             // the kills summed
    EXPECT_EQ(pilot(158 + 48 + 4 * 7 + 4096), 3);  // by craft type 7 at side 2
    EXPECT_EQ(pilot(24206 + 48 + 4 * 7), 3);
    EXPECT_EQ(pilot(158 + 36 + 8), 1);
    EXPECT_EQ(pilot(69290), 1);
    // A craft type beyond the craft table is skipped, not written outside the block.
    g_missionFlightGroups[0].craftType = 250;
    FeDiskIo_CommitFlightResults();
    EXPECT_EQ(pilot(69290), 2);
}

// A skirmish (a generated mission, kind 8 and above) launched outside a tour runs in session
// context 2: its figures fold into the combat-simulator record page at side 2, the craft lost
// into the counter the page shows beside string 251, and the tour record page stays as it was.
TEST_F(Results, ASkirmishLandsInTheCombatSimulatorRecordPage)
{
    g_missionHeader.missionKind = 8;
    mission_group(0, 7, 0);
    g_players[0].killsByFlightGroup[0] = 2;
    g_players[0].craftLosses = 1;
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_SESSION_CONTEXT_INDEX, 2);
    FeDiskIo_CommitFlightResults();
    const PilotServiceRecordLayout &sim = g_pilotServiceRecords[2], &tour = g_pilotServiceRecords[0];
    EXPECT_EQ(pilot(sim.kills), 2);
    EXPECT_EQ(pilot(sim.counter_251), 1);
    EXPECT_EQ(pilot(tour.kills), 0);
    EXPECT_EQ(pilot(tour.counter_251), 0);
    EXPECT_EQ(pilot(24206 + 19656), 1) << "the debriefing's figure of the flight";
}

}  // namespace
