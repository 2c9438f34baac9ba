// Any bytes as the combat-simulator set-up's inputs: the first 8 bytes are the settings (teams,
// point limit, craft-selection rule, goal type), the session mode, the set-up type, the summary
// mode and the length of a "spec.rci" that follows; the rest fills the front-end mission image's
// flight groups from the first. The slots are rebuilt, their points, rights, readiness, choices
// and summaries worked out; nothing may index outside its table, unused slots stay empty and
// every summary ends inside the scratch buffer.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "combat_sim/craft_stats_cache.h"
#include "combat_sim/mission_setup.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_text.h"
#include "fuzz/fuzz_files.h"
#include "gamedata/pilot.h"
#include "gamedata/ship_list.h"
#include "gamedata/string_table.h"
#include "options/game_config.h"
#include "rooms/frontend_mission.h"

static void set_up_once(void)
{
    static bool done = false;
    if (done) return;
    done = true;
    const std::string &folder = FuzzGameFolder();
    static const char ships[] =
        "Kestrel,Fighter,Flyable,Known,Skirmish,a,b,c,d,1,2,3,10\n"
        "* a comment line keeps its number\n"
        "Mule,Freighter/Heavy Transport,GunnerFlyable,Known,Skirmish,a,b,c,d,1,2,3,40\n";
    FuzzWriteFile(folder + "/shiplist.txt", (const uint8_t *)ships, sizeof ships - 1);
    std::string strings;
    for (int i = 0; i < 900; i++) strings += "text " + std::to_string(i) + "\n";
    FrontendString_ParseTable("strings.txt", strings.data(), strings.size());
    ShipList_Load();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::vector<uint8_t> image(FRONTEND_MISSION_BYTES);
    set_up_once();
    if (size < 8) return 0;
    g_frontendMission = image.data();
    memset(image.data(), 0, image.size());
    g_gameConfig.number_of_teams = data[0];
    g_gameConfig.max_points = data[1];
    g_gameConfig.craft_selection = data[2];
    g_gameConfig.goaltype = data[3];
    g_frontendMissionSessionMode = data[4] % 6;
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, (int8_t)data[5] % 8);
    g_missionSetupSlotSummaryMode = data[6] % 5 - 1;
    size_t cache = data[7] * 4u;
    data += 8, size -= 8;
    if (cache > size) cache = size;
    FuzzWriteFile(FuzzGameFolder() + "/user/spec.rci", data, cache);
    CraftStatsCache_Load();
    data += cache, size -= cache;
    const size_t groups_bytes =
        size < (size_t)FM_MAX_GROUPS * FM_GROUP_BYTES ? size : (size_t)FM_MAX_GROUPS * FM_GROUP_BYTES;
    if (groups_bytes) memcpy(image.data() + FM_GROUPS, data, groups_bytes);
    const int16_t groups = (int16_t)(groups_bytes / FM_GROUP_BYTES + 1 + (size & 0x100 ? 300 : 0));
    memcpy(image.data() + FM_GROUP_COUNT, &groups, 2);

    MissionSetup_CountActiveTeams();
    MissionSetup_RebuildCombatSimSlotsFromFrontendMission();
    for (int32_t s = 0; s < COMBAT_SIM_SLOTS; s++) {
        const CombatSimSlot &slot = g_combatSimSlots[s];
        if (slot.flightGroup < 0) {
            CombatSimSlot unused = {};
            unused.flightGroup = -1;
            if (memcmp(&slot, &unused, sizeof slot) != 0) abort();
        }
        if (g_combatSimLoadoutOptions[s].warheadOptionCount > 10 ||
            g_combatSimLoadoutOptions[s].countermeasureOptionCount > 8 ||
            g_combatSimLoadoutOptions[s].beamOptionCount > 6)
            abort();
        if (g_combatSimSlotNames[s][COMBAT_SIM_SLOT_NAME_BYTES - 1] != 0) abort();
    }
    // Slots as the set-up room may leave them: owners, any craft type, a waves count.
    for (int32_t s = 0; s < COMBAT_SIM_SLOTS && 2 + 3 * (size_t)s < size; s++) {
        CombatSimSlot &slot = g_combatSimSlots[s];
        slot.playerId = data[3 * s] % 4;
        slot.craftType = data[3 * s + 1];
        slot.extraWaves = data[3 * s + 2];
        slot.warhead = data[3 * s + 2] ^ 0x5A;
    }
    for (int32_t t = -1; t <= 10; t++) MissionSetup_GetTeamCraftPointTotal(t);
    for (int32_t s = -1; s <= COMBAT_SIM_SLOTS; s++) {
        MissionSetup_IsSlotWithinPointLimit(s);
        if (s >= 0 && s < COMBAT_SIM_SLOTS) MissionSetup_CanSelectSlotCraft(&g_combatSimSlots[s]);
        MissionSetup_SyncSlotLoadoutSelection(s);
        MissionSetup_FormatCombatSimSlotSummaryText(s);
        if (!memchr(g_frontendScratchBuffer, 0, sizeof g_frontendScratchBuffer)) abort();
    }
    MissionSetup_AreReadyPlayersAssignedToSlots();
    g_selectedCombatSimSlotIdx = size ? data[0] - 100 : 0;
    MissionSetup_SelectedSlotHasChanges();
    CraftStatsCache_Free();
    return 0;
}
