// The data the running program asks for is there: every object type a flight creates or looks
// up by number has its row in the shipped type data with the figures its caller reads, and its
// model or sprite in the demo data; the sound lists the flight loads are there; every plan of the
// demo's plan file has a report-in message, and that message and the other texts the flight
// reads by number exist in the demo's string tables. A unit test that sets a row by hand passes
// while the program on its data shows nothing; this check fails instead and names what is missing.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ai/pai.h"
#include "ai/pai_plan.h"
#include "ai/pai_report.h"
#include "audio/fsfx.h"
#include "classic_render/engine_glow.h"
#include "classic_render/render_scene_model.h"
#include "flight/fe_disk_io.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "gamedata/linez.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "gamedata/object_type.h"
#include "gamedata/ship_list.h"
#include "gamedata/sprite_resource.h"
#include "gamedata/string_table.h"
#include "host/runtime/file_io.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "options/game_config.h"
#include "platform/kelvo.h"
#include "rooms/family_transport_room.h"
#include "rooms/frontend_email.h"
#include "rooms/frontend_net.h"
#include "rooms/room_strings.h"
#include "rooms/tech_library.h"
#include "support/scratch_dir.h"
#include "support/shipped_type_data.h"
#include "support/test_support.h"

namespace {

// The types callers pass as literals, each listed once with the caller that reads it.
struct LiteralType {
    int32_t type;
    const char *caller;
};
const LiteralType k_literalTypes[] = {
    {ENGINE_GLOW_SPRITE_TYPE, "classic_render/engine_glow.h: the engine glows and the lens flares"},
    {MODEL_TYPE_HYPERSPACE_TUNNEL, "gamedata/model/model_type.h: the hyperspace tunnel"},
    {239, "flight/flight_render.cpp: the HUD's points and markers"},
    {420, "hud/hud_threat.cpp: the threat arrow"},
    {549, "remaster/ui/hud.h: the shield gauge's silhouettes"},
};

// Warheads are projectiles: their figures come from the projectile table and their size from the
// loaded model, so their rows name a model but no definition.
bool is_projectile(int32_t type)
{
    return type >= PROJECTILE_FIRST_TYPE && type < PROJECTILE_FIRST_TYPE + PROJECTILE_TYPE_COUNT;
}

// The in-flight messages the HUD, the radio, the keys and the hangar read by number (besides the
// report-in words), first to last, with the callers: each literal once, then the numbers a
// caller adds to a first message.
// Numbers a caller reads, first to last, with the caller.
struct IdRange {
    int32_t first, last;
    const char *caller;
};
const IdRange k_literalMessages[] = {
    {141, 142, "hud/hud_message.cpp: a craft reports, numbered or not"},
    {181, 182, "hud/hud_message.cpp: a craft reports in, numbered or not"},
    {0, 0, "flight/flight_update.cpp"},
    {1, 1, "flight/flight_update.cpp"},
    {2, 2, "flight/flight_update.cpp"},
    {9, 9, "flight/flight_actions.cpp"},
    {93, 93,
     "hud/mfd_command_menu.cpp, flight/flight_timers.cpp, flight/flight_actions.cpp, hangar/hangar_service.cpp"},
    {109, 109, "flight/flight_update.cpp"},
    {113, 113, "mission/player_radio.cpp"},
    {116, 116, "mission/player_radio.cpp"},
    {120, 120, "mission/player_radio.cpp"},
    {121, 121, "combat/collision_player.cpp"},
    {124, 124, "combat/projectile.cpp"},
    {131, 131, "flight/flight_actions.cpp"},
    {134, 134, "flight/flight_steering.cpp, hangar/hangar_launch.cpp"},
    {139, 139, "flight/flight_actions.cpp"},
    {140, 140, "flight/flight_actions.cpp"},
    {154, 154, "flight/flight_actions_common.cpp"},
    {266, 266, "flight/flight_timers.cpp"},
    {267, 267, "flight/flight_timers.cpp"},
    {268, 268, "flight/flight_timers.cpp"},
    {272, 272, "hangar/hangar_menu.cpp, hangar/hangar.cpp"},
    {285, 285, "combat/collision.cpp"},
    {286, 286, "audio/fsfx_loops.cpp"},
    {290, 290, "flight/flight_actions_common.cpp"},
    {291, 291, "flight/flight_actions.cpp"},
    {292, 292, "flight/flight_actions.cpp"},
    {293, 293, "flight/flight_actions.cpp"},
    {296, 296, "flight/flight_confirm.cpp"},
    {298, 298, "hud/mfd_command_menu.cpp"},
    {320, 320, "flight/flight_actions.cpp"},
    {329, 329, "flight/flight_confirm.cpp"},
    {334, 334, "mission/player_radio.cpp"},
    {342, 342, "mission/player_radio.cpp"},
    {343, 343, "mission/player_radio.cpp"},
    {353, 353, "mission/player_radio.cpp"},
    {363, 363, "mission/player_radio.cpp"},
    {366, 366, "flight/flight_actions.cpp"},
    {367, 367, "flight/flight_actions.cpp"},
    {370, 370, "combat/damage.cpp"},
    {385, 385, "flight/flight_actions.cpp"},
    {386, 386, "flight/flight_actions.cpp"},
    {400, 400, "combat/collision_player.cpp"},
    {451, 451, "ai/paiorder.cpp"},
    {454, 454, "flight/flight_actions.cpp"},
    {461, 461, "flight/flight_actions.cpp"},
    {462, 462, "combat/laser.cpp"},
    {463, 463, "combat/damage.cpp"},
    {464, 464, "flight/flight_actions.cpp"},
    {468, 468, "flight/flight_actions_common.cpp"},
    {469, 469, "flight/flight_actions.cpp"},
    {472, 472, "flight/flight_actions_common.cpp"},
    {474, 474, "mission/player_participation.cpp, flight/flight_confirm.cpp"},
    {475, 475, "mission/player_participation.cpp"},
    {476, 476, "mission/player_participation.cpp"},
    {477, 477, "mission/player_participation.cpp"},
    {478, 478, "flight/flight_actions_common.cpp"},
    {481, 481, "ai/paiorder.cpp"},
    {492, 492, "mission/player_participation.cpp"},
    {493, 493, "mission/player_participation.cpp"},
    {494, 494, "flight/flight_update.cpp"},
    {512, 512, "hangar/yard_race.cpp"},
    {518, 518, "hangar/yard_race.cpp"},
    {523, 523, "mission/player_views.cpp, flight/flight_actions.cpp"},
    {524, 524, "mission/player_views.cpp"},
    {525, 525, "flight/flight_actions.cpp"},
    {526, 526, "mission/player_views.cpp"},
    {527, 527, "mission/player_views.cpp"},
    {528, 528, "flight/flight_actions.cpp"},
    {536, 536, "combat/damage.cpp"},
    // Numbers a caller adds to a first message.
    {3, 3, "flight/flight_actions.cpp: 3 + the selected laser system (the demo craft have one)"},
    {5, 8, "flight/flight_actions.cpp: 4 + the laser fire mode"},
    {10, 11, "flight/flight_actions.cpp: 10 + the convergence mode"},
    {78, 82, "flight/flight_actions.cpp: 78 + the laser recharge rate"},
    {94, 94, "message 93's second argument"},
    {99, 108, "message 93's first argument: the system's name"},
    {109, 112, "flight/flight_update.cpp: 109 + the detail preset"},
    {15, 25, "flight/flight_actions.cpp: 15 + the warhead's kind"},
    {83, 87, "flight/flight_actions.cpp: 83 + the shield recharge rate"},
    {88, 92, "flight/flight_actions.cpp: 88 + the beam recharge rate"},
    {302, 305, "flight/flight_actions.cpp: 301 + the beam's kind, on a target"},
    {308, 311, "flight/flight_actions.cpp: 307 + the beam's kind, the beam off"},
    {314, 317, "flight/flight_actions.cpp: 313 + the beam's kind, without a target"},
    {456, 459, "flight/flight_actions.cpp: 456 + the countermeasure kind, none left"},
    {494, 495, "flight/flight_update.cpp: 494 + the system messages' setting"},
};

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The demo data, written once for the process, with the shipped type data and plan reports read.
class DataCompleteness : public ::testing::Test {
   protected:
    static void SetUpTestSuite()
    {
        folder_ = velmora_test::ScratchFolder("completeness");
        written_ = velmora_test::WriteDemoData(folder_) == 1;
    }
    void SetUp() override
    {
        ASSERT_TRUE(written_) << "the demo data was not written";
        ASSERT_TRUE(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, folder_.c_str()));
        // The game names its files in any case and with backslashes, as the flight opens them.
        ASSERT_TRUE(KelvoVfs_SetRootOptions(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, 1));
        File_SetVfs(Kelvo_GetVfs());
        char error[256] = {};
        ASSERT_EQ(velmora_test::LoadShippedTypeData(error, sizeof error), 1) << error;
        std::string reports = read_file(velmora_test::BinaryDir() + "/resources/gamedata/plan_reports.txt");
        ASSERT_EQ(pai_LoadPlanReportText("plan_reports.txt", reports.data(), error, sizeof error), 1) << error;
    }
    void TearDown() override
    {
        FrontendString_UnloadTable();
        pai_ResetPlanReports();
        pai_ResetPlans();
        SpriteResource_FreeGroups();
        ModelType_ResetTables();
    }
    static std::string folder_;
    static bool written_;
};
std::string DataCompleteness::folder_;
bool DataCompleteness::written_;

// The object types a flight creates: the craft map, what each craft's definition fires and
// launches, the warheads of the flight groups' codes, and the literal types above.
std::vector<std::pair<int32_t, std::string>> flight_types()
{
    std::vector<std::pair<int32_t, std::string>> types;
    std::set<int32_t> seen;
    auto add = [&](int32_t type, const std::string &why) {
        // Laser bolts draw from the projectile tables, not from a type row.
        if (type >= PROJECTILE_FIRST_TYPE && type < PROJECTILE_FIRST_TYPE + 6) return;
        if (type > 0 && type < MODEL_TYPE_COUNT && seen.insert(type).second) types.push_back({type, why});
    };
    for (int32_t c = 0; c < CRAFT_TYPE_COUNT; c++) {
        const int32_t t = g_objectTypeTables[c];
        // The map also names types no demo mission flies (rows left empty); a row that is there
        // must carry what craft creation reads.
        if (!t || !g_modelTypeTable[t].kind_flags) continue;
        add(t, "craft type " + std::to_string(c) + " (the craft map)");
        const int32_t def = GetModelIndexFromType(t);
        if (def < 0 || def >= MODEL_DEF_COUNT) continue;
        // Laser groups (kinds 1 and 2) fire bolts the projectile tables draw; the others fire types.
        for (int32_t g = 0; g < 3; g++)
            if (g_modelDefs[def].group_kind[g] > 2)
                add(g_modelDefs[def].group_weapon_type[g], "the weapon group of definition " + std::to_string(def));
        for (int16_t l : g_modelDefs[def].launcherType) add(l, "the launcher of definition " + std::to_string(def));
    }
    for (uint16_t w : g_warheadTypeIds) add(w, "mission/mission_craft.cpp: g_warheadTypeIds");
    for (const LiteralType &l : k_literalTypes) add(l.type, l.caller);
    return types;
}

// The model file a named OPT type loads: line `line` of its craft list.
std::string list_model_file(int32_t list, int32_t line)
{
    const char *const lists[] = {g_feDiskIoFileNames[0], g_feDiskIoFileNames[1]};
    if (list < 0 || list > 1) return "";
    KelvoVfsFile *f = File_Open(KELVO_VFS_ROOT_GAME_DATA, lists[list], "rb");
    if (!f) return "";
    char text[256];
    std::string found;
    for (int32_t n = 0; File_ReadLine(f, text, sizeof text); n++) {
        if (n != line) continue;
        found = text;
        break;
    }
    File_Close(f);
    while (!found.empty() && (found.back() == '\r' || found.back() == '\n' || found.back() == ' ')) found.pop_back();
    return found;
}

TEST_F(DataCompleteness, EveryFlightTypeHasItsRowAndItsModelOrSprite)
{
    ASSERT_EQ(SpriteResource_LoadCatalog("Resdata.txt"), 0);
    const auto types = flight_types();
    ASSERT_GT(types.size(), 10u) << "the code's tables name the flight's types";
    for (const auto &[type, why] : types) {
        SCOPED_TRACE("object type " + std::to_string(type) + ", " + why);
        const ModelTypeEntry &e = g_modelTypeTable[type];
        ASSERT_NE(e.kind_flags, 0) << "no row in model_types.txt";
        if (e.kind_flags & MODEL_KIND_TEXTURE) {
            EXPECT_GT(SpriteResource_GetGroupSpriteCount(e.list), 0) << "no sprites in group " << e.list;
            continue;
        }
        if (!(e.kind_flags & MODEL_KIND_OPT)) continue;
        if (!is_projectile(type)) {
            ASSERT_NE(e.model_def, 0xFFFF) << "no model definition";
            const ModelDef &d = g_modelDefs[e.model_def];
            EXPECT_TRUE(d.hull_strength > 0 || d.shield_strength > 0) << "definition " << e.model_def << " has no hull";
        }
        if (e.list_flags & MODEL_LIST_NAMED) {
            const std::string file = list_model_file(e.list, e.line);
            ASSERT_FALSE(file.empty()) << "no line " << e.line << " in craft list " << e.list;
            EXPECT_EQ(File_Exists(KELVO_VFS_ROOT_GAME_DATA, file.c_str()), 1) << "no model " << file;
        }
    }
}

// The craft that fly have the figures the target box, the engine glows and the tech library read.
TEST_F(DataCompleteness, FlyingCraftHaveEngineStrengthAndTurnFigures)
{
    int32_t checked = 0;
    for (int32_t c = 0; c < CRAFT_TYPE_COUNT; c++) {
        const int32_t def = GetModelIndexFromType(g_objectTypeTables[c]);
        if (!g_objectTypeTables[c] || def < 0 || def >= MODEL_DEF_COUNT) continue;
        const ModelDef &d = g_modelDefs[def];
        if (d.speed == 0) continue;  // stations and containers do not fly
        SCOPED_TRACE("craft type " + std::to_string(c) + ", definition " + std::to_string(def));
        EXPECT_NE(d.engineEmitterStrength, 0) << "no emitter_strength";
        EXPECT_NE(d.turnRates[0] + d.turnRates[1], 0) << "no turn_rate1-2";
        checked++;
    }
    EXPECT_GE(checked, 4);
}

// The sound lists the flight loads (flight/fe_disk_io.cpp: FeDiskIo_LoadFlightSfxBanks), the
// folders their sounds are read from (both quality folders, or the wave folder itself) and the
// sound slot of each list's first line.
const struct {
    FeDiskIoFile list;
    int quality_folders;
    int32_t first_slot;
} k_soundLists[] = {
    {FEDISKIO_FILE_SFX_BLAST, 1, 4},  {FEDISKIO_FILE_SFX_HANGAR, 1, 139},  {FEDISKIO_FILE_SFX_HANGAR_VOICE, 0, 2618},
    {FEDISKIO_FILE_SFX_YARD, 1, 172}, {FEDISKIO_FILE_SFX_STATION, 1, 161},
};

// The sound slots the flight, the HUD, the hangar, the station and the course play from those
// lists, first to last, with their callers.
const IdRange k_playedSounds[] = {
    {33, 33, "hangar/yard_race.cpp"},
    {58, 59, "hangar/hangar_launch.cpp, flight/flight_timers.cpp"},
    {61, 78,
     "combat/projectile.cpp, flight/flight_actions.cpp, audio/fsfx_loops.cpp: the cockpit's beeps, warnings and tones"},
    {79, 88, "flight/flight_actions.cpp: the beams' sounds and loops"},
    {94, 112, "audio/fsfx_loops.cpp: the engine loops and the fly-bys"},
    {113, 114, "audio/fsfx_loops.cpp: the linked object's loop"},
    {116, 117, "mission/player_radio.cpp: the hyperspace jump"},
    {119, 128, "flight/flight_actions.cpp, hangar/yard_race.cpp: the cockpit's and the radio's sounds"},
    {131, 132, "hangar/hangar_launch.cpp, hangar/hangar_traffic.cpp"},
    {137, 137, "hangar/hangar_service.cpp"},
    {139, 150, "hangar/hangar_launch.cpp, hangar/hangar_traffic.cpp: the launch, the robots and the traffic"},
    {151, 160, "hangar/hangar.cpp: the hangar's ambient noises"},
    {161, 171, "mission/tarnhold*.cpp: the battle station"},
    {172, 192, "hangar/yard.cpp, hangar/yard_machinery.cpp, hangar/yard_race.cpp: the course's machinery"},
    {194, 194, "hangar/yard_race.cpp: the delivery"},
    {203, 212, "hangar/yard_race.cpp: the course's voices"},
    {214, 216, "hangar/yard_race.cpp: the course's voices"},
    {2618, 2637, "hangar/hangar_launch.cpp, hangar/hangar_menu.cpp, hangar/hangar_service.cpp: the crew"},
    {2639, 2640, "hangar/hangar_ready.cpp: the hull and evacuation warnings"},
    {2643, 2644, "hangar/hangar_launch.cpp"},
};

// The slot each line of the lists fills and the sound it names.
std::vector<std::pair<int32_t, std::string>> listed_sounds()
{
    std::vector<std::pair<int32_t, std::string>> out;
    for (const auto &l : k_soundLists) {
        KelvoVfsFile *f = File_Open(KELVO_VFS_ROOT_GAME_DATA, g_feDiskIoFileNames[l.list], "rb");
        if (!f) continue;
        char line[256];
        for (int32_t slot = l.first_slot; File_ReadLine(f, line, sizeof line); slot++) {
            line[strcspn(line, "\r\n")] = 0;
            char name[32];
            if (fsfx_ParseSfxListLine(line, name, sizeof name, nullptr, nullptr)) out.push_back({slot, name});
        }
        File_Close(f);
    }
    return out;
}

// Every line of the sound lists the demo's flights load names a sound in the folders it is read from.
TEST_F(DataCompleteness, TheSoundListsTheFlightLoadsResolve)
{
    for (const auto &[list, quality_folders, first_slot] : k_soundLists) {
        SCOPED_TRACE(g_feDiskIoFileNames[list]);
        KelvoVfsFile *f = File_Open(KELVO_VFS_ROOT_GAME_DATA, g_feDiskIoFileNames[list], "rb");
        ASSERT_NE(f, nullptr) << "no sound list";
        char line[256];
        int32_t lines = 0;
        while (File_ReadLine(f, line, sizeof line)) {
            line[strcspn(line, "\r\n")] = 0;
            char name[32];
            if (!fsfx_ParseSfxListLine(line, name, sizeof name, nullptr, nullptr)) continue;
            lines++;
            const FeDiskIoFile both[] = {FEDISKIO_FILE_SFX_HIGH_RES, FEDISKIO_FILE_SFX_LOW_RES};
            const FeDiskIoFile own[] = {FEDISKIO_FILE_SFX_FOLDER};
            for (const FeDiskIoFile folder : quality_folders ? std::vector<FeDiskIoFile>(both, both + 2)
                                                             : std::vector<FeDiskIoFile>(own, own + 1)) {
                const std::string wave = std::string(g_feDiskIoFileNames[folder]) + name + ".wav";
                EXPECT_EQ(File_Exists(KELVO_VFS_ROOT_GAME_DATA, wave.c_str()), 1) << "no sound " << wave;
            }
        }
        File_Close(f);
        EXPECT_GT(lines, 0) << "an empty sound list";
    }
}

// Every sound slot the code plays from the base lists has a line in the demo's lists.
TEST_F(DataCompleteness, EverySoundSlotTheCodePlaysHasASound)
{
    std::set<int32_t> filled;
    for (const auto &[slot, name] : listed_sounds()) filled.insert(slot);
    ASSERT_FALSE(filled.empty()) << "no sound list";
    for (const auto &p : k_playedSounds) {
        SCOPED_TRACE(p.caller);
        for (int32_t slot = p.first; slot <= p.last; slot++)
            EXPECT_EQ(filled.count(slot), 1u) << "no sound in slot " << slot;
    }
}

// Every plan of the demo's plan file answers a report-in with a message the demo's texts have.
TEST_F(DataCompleteness, EveryPlanHasAReportMessageTheTextsHold)
{
    ASSERT_EQ(pai_loadplans("paiplan"), 1);
    ASSERT_EQ(Linez_LoadDict("qor.tab"), 1);
    char reason[256] = {};
    ASSERT_EQ(StringTable_LoadGameStrings(reason, sizeof reason), 0) << reason;
    pai_ApplyPlanReports();
    ASSERT_GT(g_planCount, 100);
    for (int32_t id = 0; id < PAI_MAX_PLANS; id++) {
        if (!g_planTable[id].name[0]) continue;
        SCOPED_TRACE(std::string("plan ") + g_planTable[id].name);
        const uint8_t message = g_planReportMessageIdByPlanId[id];
        ASSERT_NE(message, 0) << "no row in plan_reports.txt";
        ASSERT_NE(g_strInFlightMessages[message], nullptr);
        EXPECT_STRNE(g_strInFlightMessages[message], "") << "in-flight message " << (int)message << " is empty";
    }
    for (const auto &m : k_literalMessages) {
        SCOPED_TRACE(m.caller);
        for (int32_t id = m.first; id <= m.last; id++) {
            ASSERT_LT(id, IN_FLIGHT_MESSAGE_COUNT);
            EXPECT_TRUE(g_strInFlightMessages[id] && g_strInFlightMessages[id][0])
                << "in-flight message " << id << " is missing or empty";
        }
    }
}

// The family room's close-ups (rooms/family_room.cpp): the room, the monitor and the medal case
// behind them, the standing trophies, every trophy picture of its table, each score-ladder level's
// rank (levels 0 to 8, flight/fe_disk_io_results.cpp: advance_ladders) and the medal case's
// pieces of every battle medal and crescent level it shows, which the medal list names.
TEST_F(DataCompleteness, TheFamilyRoomHasEveryCloseUpItOpens)
{
    std::vector<std::string> pictures = {"frontres\\family\\familyroom.bmp", "frontres\\family\\monitor.bmp",
                                         "frontres\\medals\\medback.bmp", "frontres\\medals\\ambervane.bmp",
                                         "frontres\\medals\\cologne.bmp"};
    for (int32_t id = 0; id < FAMILY_TROPHY_MISSIONS; id++)
        if (g_familyTrophyClickable[id] && g_familyTrophyPictures[id])
            pictures.push_back(std::string("frontres\\medals\\") + g_familyTrophyPictures[id]);
    for (int32_t rank = 0; rank <= 8; rank++)
        pictures.push_back("frontres\\medals\\rankzoom" + std::to_string(rank) + ".bmp");
    for (const std::string &p : pictures) {
        // A picture may come as its run-length copy beside it, as the image loader takes it.
        char cbm[520];
        ASSERT_EQ(FrontImage_CbmFileName(p.c_str(), cbm, sizeof cbm), 1);
        EXPECT_TRUE(File_Exists(KELVO_VFS_ROOT_GAME_DATA, p.c_str()) || File_Exists(KELVO_VFS_ROOT_GAME_DATA, cbm))
            << "no picture " << p;
    }
    FrontendMedals_LoadTable();
    ASSERT_GT(g_medalCount, 0) << "no battle medal in the medal table";
    std::vector<std::string> pieces;
    for (int32_t j = 0; j < g_medalCount && j < FAMILY_BATTLE_ZOOM_SLOTS; j++)
        pieces.push_back("battlezoom" + std::to_string(j));
    for (int32_t k = 0; k < FAMILY_VANTREL_SPRITES; k++) pieces.push_back("vantrelzoom" + std::to_string(k));
    std::istringstream list(read_file(folder_ + "/FRONTRES/MEDALS/MEDALS.LST"));
    std::set<std::string> listed;
    for (std::string line; std::getline(list, line);) {
        std::istringstream words(line);
        std::string file, name;
        if (!(words >> file >> name)) continue;
        if (File_Exists(KELVO_VFS_ROOT_GAME_DATA, file.c_str())) listed.insert(name);
    }
    for (const std::string &piece : pieces) EXPECT_EQ(listed.count(piece), 1u) << "no picture for " << piece;
    // The close-ups' titles and labels: the rank titles (888 + the ladder level), a trophy's
    // (1026 + its mission), the medal case's (1025), the two standing trophies' (1077, 1078), the
    // battle medals' (941 + the medal) and the crescents' (934 + the crescent level, 1 to 6: the
    // case shows none at level 0).
    ASSERT_EQ(Linez_LoadDict("qor.tab"), 1);
    FrontendString_LoadTable("fronttxt.txt");
    ASSERT_GT(g_uiStringCount, 0) << "no front-end strings";
    std::vector<int32_t> strings = {1025, 1077, 1078};
    for (int32_t rank = 0; rank <= 8; rank++) strings.push_back(888 + rank);
    for (int32_t id = 0; id < FAMILY_TROPHY_MISSIONS; id++)
        if (g_familyTrophyClickable[id]) strings.push_back(1026 + id);
    for (int32_t j = 0; j < g_medalCount && j < FAMILY_BATTLE_ZOOM_SLOTS; j++) strings.push_back(941 + j);
    for (int32_t level = 1; level <= FAMILY_VANTREL_SPRITES; level++) strings.push_back(934 + level);
    for (int32_t id : strings) {
        const char *t = FrontendString_Get(id);
        EXPECT_TRUE(t[0] && strcmp(t, "No text.") != 0) << "front-end string " << id << " is missing or empty";
    }
}

// The rooms' lists of the front-end strings they read by number (rooms/room_strings.h), each
// with the room that reads it.
struct RoomString {
    const char *name;
    int32_t first, count;
};
#define ROOM_STRING_ROW(name, first, count) {#name, first, count},
const struct {
    const char *room;
    std::vector<RoomString> strings;
} k_roomStrings[] = {
    {"rooms/briefing_map.cpp", {BRIEFING_MAP_STRINGS(ROOM_STRING_ROW)}},
    {"rooms/briefing_room.cpp", {BRIEFING_ROOM_STRINGS(ROOM_STRING_ROW)}},
    {"rooms/combat_sim_menu.cpp", {COMBAT_SIM_MENU_STRINGS(ROOM_STRING_ROW)}},
    {"rooms/concourse.cpp", {CONCOURSE_STRINGS(ROOM_STRING_ROW)}},
    {"rooms/family_room.cpp", {FAMILY_ROOM_STRINGS(ROOM_STRING_ROW)}},
    {"rooms/family_transport_room.cpp", {FAMILY_TRANSPORT_ROOM_STRINGS(ROOM_STRING_ROW)}},
    {"rooms/film_room.cpp", {FILM_ROOM_STRINGS(ROOM_STRING_ROW)}},
    {"rooms/flight_handover.cpp", {FLIGHT_HANDOVER_STRINGS(ROOM_STRING_ROW)}},
    {"rooms/frontend_email.cpp", {FRONTEND_EMAIL_STRINGS(ROOM_STRING_ROW)}},
    {"rooms/frontend_mission.cpp", {FRONTEND_MISSION_STRINGS(ROOM_STRING_ROW)}},
    {"rooms/mission_briefing.cpp", {MISSION_BRIEFING_STRINGS(ROOM_STRING_ROW)}},
    {"rooms/mission_debrief.cpp", {MISSION_DEBRIEF_STRINGS(ROOM_STRING_ROW)}},
    {"rooms/mission_debrief_room.cpp", {MISSION_DEBRIEF_ROOM_STRINGS(ROOM_STRING_ROW)}},
    {"rooms/mission_debrief_pages.cpp", {MISSION_DEBRIEF_PAGES_STRINGS(ROOM_STRING_ROW)}},
    {"rooms/tech_library.cpp", {TECH_LIBRARY_STRINGS(ROOM_STRING_ROW)}},
    {"combat_sim/mission_setup_room.cpp", {MISSION_SETUP_ROOM_STRINGS(ROOM_STRING_ROW)}},
    {"combat_sim/mission_setup_panels.cpp", {MISSION_SETUP_PANELS_STRINGS(ROOM_STRING_ROW)}},
    {"combat_sim/mission_setup_players.cpp", {MISSION_SETUP_PLAYERS_STRINGS(ROOM_STRING_ROW)}},
    {"combat_sim/mission_setup_teams.cpp", {MISSION_SETUP_TEAMS_STRINGS(ROOM_STRING_ROW)}},
    {"combat_sim/mission_setup_slot_editor.cpp", {MISSION_SETUP_SLOT_EDITOR_STRINGS(ROOM_STRING_ROW)}},
    {"combat_sim/setup_slots.cpp", {SETUP_SLOTS_STRINGS(ROOM_STRING_ROW)}},
    {"combat_sim/mission_setup_settings.cpp", {MISSION_SETUP_SETTINGS_STRINGS(ROOM_STRING_ROW)}},
    {"combat_sim/mission_setup_lobby.cpp", {MISSION_SETUP_LOBBY_STRINGS(ROOM_STRING_ROW)}},
    {"combat_sim/skirmish.cpp", {SKIRMISH_STRINGS(ROOM_STRING_ROW)}},
    {"combat_sim/mission_setup_skm.cpp", {MISSION_SETUP_SKM_STRINGS(ROOM_STRING_ROW)}},
    {"combat_sim/mission_setup_list.cpp", {MISSION_SETUP_LIST_STRINGS(ROOM_STRING_ROW)}},
    {"flight/film.cpp", {FILM_STRINGS(ROOM_STRING_ROW)}},
    {"options/game_config.cpp", {GAME_CONFIG_STRINGS(ROOM_STRING_ROW)}},
    {"options/options_screens.cpp", {OPTIONS_SCREENS_STRINGS(ROOM_STRING_ROW)}},
    {"options/video_options.cpp", {VIDEO_OPTIONS_STRINGS(ROOM_STRING_ROW)}},
    {"options/options_datapad.cpp", {OPTIONS_DATAPAD_STRINGS(ROOM_STRING_ROW)}},
};
#undef ROOM_STRING_ROW

// The front-end strings read outside the rooms' lists, each once with its caller.
const struct {
    int32_t id;
    const char *caller;
} k_literalFrontStrings[] = {
    {24, "frontend/pilot_session.cpp"},  // a new pilot's status line
    {353, "gamedata/pilot.cpp"},         // the pilot's title after the name
    {703, "gamedata/ship_list.cpp"},     // the ship list's first, empty entry
    {FRONTEND_STRING_WAY_BACK, "rooms/frontend_net.cpp"},
};

int32_t room_string(const char *room, const char *name)
{
    for (const auto &r : k_roomStrings)
        for (const RoomString &s : r.strings)
            if (strcmp(r.room, room) == 0 && strcmp(s.name, name) == 0) return s.first;
    return -1;
}

// Every front-end string the rooms read by number is in the demo's front-end texts: the rooms'
// lists, the literals above, and the tech library's and briefing map's class name and gun-count
// words of every craft of the ship list, which its figures give.
TEST_F(DataCompleteness, EveryFrontEndStringTheRoomsReadIsInTheDemoTexts)
{
    ASSERT_EQ(Linez_LoadDict("qor.tab"), 1);
    FrontendString_LoadTable("fronttxt.txt");
    ASSERT_GT(g_uiStringCount, 0) << "no front-end strings";
    std::vector<std::pair<int32_t, std::string>> strings;
    for (const auto &r : k_roomStrings)
        for (const RoomString &s : r.strings)
            for (int32_t k = 0; k < s.count; k++)
                strings.push_back({s.first + k, std::string(r.room) + ": " + s.name + " + " + std::to_string(k)});
    for (const auto &l : k_literalFrontStrings) strings.push_back({l.id, l.caller});
    const int32_t classes = room_string("rooms/tech_library.cpp", "STRING_CLASS_NAMES");
    const int32_t numbers = room_string("rooms/tech_library.cpp", "STRING_NUMBER_WORDS");
    ASSERT_GE(classes, 0);
    ASSERT_GE(numbers, 0);
    ASSERT_EQ(ShipList_Load(), 1);
    int32_t craft = 0;
    for (int32_t i = 1; i < g_shipCount; i++) {
        CraftTechStats s = {};
        s.craftType = g_shipList[i].type;
        if (!BuildCraftTechStats(&s)) continue;
        const std::string what = std::string("rooms/tech_library.cpp: ") + g_shipList[i].name;
        strings.push_back({classes + s.modelClass, what + "'s class"});
        strings.push_back({numbers + s.primaryGuns, what + "'s guns"});
        strings.push_back({numbers + s.secondaryGuns, what + "'s second guns"});
        craft++;
    }
    ShipList_Free();
    EXPECT_GE(craft, 4) << "the tech library's figures of the demo craft";
    for (const auto &[id, why] : strings) {
        const char *t = FrontendString_Get(id);
        EXPECT_TRUE(t[0] && strcmp(t, "No text.") != 0) << "front-end string " << id << " (" << why << ") is missing";
    }
}

// The names a voice list gives its lines, in order; empty when the list is not in the demo data.
std::vector<std::string> voice_list_lines(const std::string &path)
{
    std::vector<std::string> names;
    KelvoVfsFile *f = File_Open(KELVO_VFS_ROOT_GAME_DATA, path.c_str(), "rb");
    if (!f) return names;
    char line[256];
    while (File_ReadLine(f, line, sizeof line)) {
        line[strcspn(line, "\r\n")] = 0;
        char name[64];
        if (fsfx_ParseSfxListLine(line, name, sizeof name, nullptr, nullptr)) names.push_back(name);
    }
    File_Close(f);
    return names;
}

// The voice lists each demo mission makes the flight load with the shipped voice settings
// (audio/fsfx.cpp: fsfx_LoadMissionVoiceSfx): its own list, when the data has one; the tactical
// officer's list its officer byte chooses; and for a player's flight group of a squadron, the
// lists the squadron's craft take: the set a group names, or one of the numbered sets (set 0 on
// the fleet's side). Each list is in the wave folder and every sound it names is there too.
TEST_F(DataCompleteness, TheVoiceListsTheMissionsNameResolve)
{
    const std::string resources = velmora_test::BinaryDir() + "/resources";
    const std::string kept = KelvoVfs_GetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_RESOURCES);
    ASSERT_TRUE(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_RESOURCES, resources.c_str()));
    const int sets = fsfx_LoadVoiceSetTable("audio/voice_sets.txt");
    KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_RESOURCES, kept.c_str());
    ASSERT_EQ(sets, 1) << "the shipped voice-set table";
    std::vector<std::pair<std::string, std::string>> lists;  // the list, and the mission that loads it
    int32_t missions = 0;
    for (const char *folder : {"MISSIONS", "MELEE"}) {
        for (const auto &entry : std::filesystem::directory_iterator(folder_ + "/" + folder)) {
            const std::string file = entry.path().filename().string();
            if (entry.path().extension() != ".VYX") continue;
            const std::string mission = std::string(folder) + "\\" + file;
            ASSERT_EQ(Mission_LoadFile(mission.c_str()), 1) << mission;
            missions++;
            char own[300];
            if (fsfx_MissionVoiceListPath(mission.c_str(), own, sizeof own) &&
                File_Exists(KELVO_VFS_ROOT_GAME_DATA, own))
                lists.push_back({own, mission + ": its own voices"});
            const int32_t officer = fsfx_OfficerListIndex(g_missionHeader.voiceFlag);
            if (officer >= 0)
                lists.push_back({std::string(g_fsfxWaveDir) + g_fsfxOfficerLists[officer], mission + ": the officer"});
            const int32_t groups = Mission_FlightGroupCount();
            for (int32_t p = 0; p < groups; p++) {
                const FlightGroup &player = g_missionFlightGroups[p];
                if (!player.playerNumber || !player.unitTag) continue;
                for (int32_t g = 0; g < groups; g++) {
                    const FlightGroup &wing = g_missionFlightGroups[g];
                    if (wing.unitTag != player.unitTag) continue;
                    const std::string why = mission + ": " + wing.name + "'s voices";
                    for (const FsfxVoiceSetName &c : g_fsfxCharacterVoiceSets)
                        if (c.name[0] && strcasecmp(c.name, wing.text3581) == 0)
                            lists.push_back({std::string(g_fsfxWaveDir) + c.list, why});
                    char name[32];
                    if (const int32_t n = fsfx_NumberedVoiceSet(wing.text3581)) {
                        fsfx_WingmanListName(n, name, sizeof name);
                        lists.push_back({std::string(g_fsfxWaveDir) + name, why});
                    }
                    for (int32_t n = player.iff == 1 ? 0 : 1; n <= (player.iff == 1 ? 0 : 12); n++) {
                        fsfx_WingmanListName(n, name, sizeof name);
                        lists.push_back({std::string(g_fsfxWaveDir) + name, why});
                    }
                }
            }
        }
    }
    EXPECT_GE(missions, 5) << "the demo's tour and melee missions";
    ASSERT_FALSE(lists.empty());
    std::set<std::string> checked;
    for (const auto &[list, why] : lists) {
        if (!checked.insert(list).second) continue;
        SCOPED_TRACE(why);
        const std::vector<std::string> lines = voice_list_lines(list);
        ASSERT_FALSE(lines.empty()) << "no voice list " << list;
        for (const std::string &n : std::set<std::string>(lines.begin(), lines.end())) {
            const std::string wave = std::string(g_fsfxWaveDir) + n + (n.find('.') == std::string::npos ? ".wav" : "");
            EXPECT_EQ(File_Exists(KELVO_VFS_ROOT_GAME_DATA, wave.c_str()), 1) << "no sound " << wave << " of " << list;
        }
    }
}

}  // namespace
