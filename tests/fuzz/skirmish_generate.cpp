// Any bytes as the skirmish generator's inputs: the first 16 bytes are the settings (teams, team
// count, environment, own regions, distance, goal type, seed, four team goals) and the length of
// a "spec.rci" that follows; then 16 slots of 20 bytes and their names. The mission is generated
// and written; it must hold at most 192 flight groups, and the flight's loader must read the
// written file back whole with the same count.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "combat_sim/craft_stats_cache.h"
#include "combat_sim/mission_setup.h"
#include "combat_sim/skirmish.h"
#include "flight/flight.h"
#include "frontend/frontend_resources.h"
#include "fuzz/fuzz_files.h"
#include "gamedata/linez.h"
#include "gamedata/pilot.h"
#include "gamedata/ship_list.h"
#include "gamedata/string_table.h"
#include "mission/mission.h"
#include "options/game_config.h"
#include "rooms/frontend_mission.h"

static void set_up_once(void)
{
    static bool done = false;
    if (done) return;
    done = true;
    const std::string &folder = FuzzGameFolder();
    // Every category, and craft types up to 120 (comment lines keep their numbers).
    std::string ships;
    static const char *const categories[] = {"Fighter",
                                             "Shuttle/Light Transport",
                                             "Utility Craft",
                                             "Container",
                                             "Freighter/Heavy Transport",
                                             "Starship",
                                             "Station",
                                             "Weapon emplacement",
                                             "Mine",
                                             "Satellite/Buoy",
                                             "Robot"};
    for (int i = 0; i < 120; i++)
        ships += i % 3 == 2 ? std::string("* none\n")
                            : "Craft" + std::to_string(i) + "," + categories[i % 11] + "," +
                                  (i % 2 ? "Flyable" : "No") + ",Known,Skirmish,a,b,c,d,1,2,3,10\n";
    FuzzWriteFile(folder + "/shiplist.txt", (const uint8_t *)ships.data(), ships.size());
    std::string strings;
    for (int i = 0; i < 1300; i++) strings += "text " + std::to_string(i) + "\n";
    FrontendString_ParseTable("strings.txt", strings.data(), strings.size());
    ShipList_Load();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::vector<uint8_t> image(FRONTEND_MISSION_BYTES);
    set_up_once();
    if (size < 16) return 0;
    g_frontendMission = image.data();
    g_filmPlaybackMode = 0;
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, 3);
    g_gameConfig.number_of_teams = data[0];
    g_gameConfig.environment = data[2];
    g_gameConfig.each_team_own_region = data[3];
    g_gameConfig.initial_distance = data[4];
    g_gameConfig.goaltype = data[5];
    g_gameConfig.time_limit = data[5];
    g_gameConfig.random_seed = data[6] | data[7] << 8;
    for (int t = 0; t < 4; t++) g_gameConfig.team_goal[t] = data[8 + t];
    MissionSetup_CountActiveTeams();
    // Some runs keep the counted teams, others take any count, as a stale set-up could leave it.
    if (data[1] & 0x80) g_teamCount = (int8_t)data[1];
    size_t cache = data[12] * 4u;
    data += 16, size -= 16;
    if (cache > size) cache = size;
    FuzzWriteFile(FuzzGameFolder() + "/user/spec.rci", data, cache);
    data += cache, size -= cache;
    for (int s = 0; s < COMBAT_SIM_SLOTS; s++) {
        CombatSimSlot &slot = g_combatSimSlots[s];
        memset(&slot, 0, sizeof slot);
        if (size >= sizeof slot) {
            memcpy(&slot, data, sizeof slot);
            data += sizeof slot, size -= sizeof slot;
        }
    }
    const size_t names = size < sizeof g_combatSimSlotNames ? size : sizeof g_combatSimSlotNames;
    memset(g_combatSimSlotNames, 0, sizeof g_combatSimSlotNames);
    memcpy(g_combatSimSlotNames, data, names);

    if (Skirmish_GenerateMission("temp.vyx") != 1) abort();
    const int16_t groups = (int16_t)(image[FM_GROUP_COUNT] | image[FM_GROUP_COUNT + 1] << 8);
    if (groups < 0 || groups > FM_MAX_GROUPS) abort();
    Linez_FreeDict();
    if (Mission_LoadFile("skirmish\\temp.vyx") != 1 || g_missionHeader.flightGroupCount != groups) abort();
    Mission_FreeOverrideStringHandles();
    return 0;
}
