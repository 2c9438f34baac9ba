// Any bytes as a skirmish file (".skm") in the user folder: the goal-type walker, the skirmish
// list and the loader. A load that succeeds leaves every value within its table (team count 1-8,
// craft options and choices inside their lists, loadout choices naming the slot's values, names
// ended, slots computer-flown, slot k on group k) and saves again into a file that loads back; a
// refused one changes no slot.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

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
    mkdir((folder + "/user/skirmish").c_str(), 0755);
    static const char ships[] =
        "Kestrel,Fighter,Flyable,Known,Skirmish,a,b,c,d,1,2,3,10\n"
        "Mule,Freighter/Heavy Transport,GunnerFlyable,Known,Skirmish,a,b,c,d,1,2,3,40\n";
    FuzzWriteFile(folder + "/shiplist.txt", (const uint8_t *)ships, sizeof ships - 1);
    std::string strings;
    for (int i = 0; i < 1200; i++) strings += "text " + std::to_string(i) + "\n";
    FrontendString_ParseTable("strings.txt", strings.data(), strings.size());
    ShipList_Load();
}

// A synced choice indexes inside its list, and names the slot's value when the list holds it.
static bool names_its_value(const int32_t *options, int32_t count, int32_t choice, int32_t value)
{
    if (choice < 0 || choice >= count) return false;
    for (int32_t i = 0; i < count; i++)
        if (options[i] == value) return options[choice] == value;
    return true;
}

static void check_loaded(void)
{
    if (g_gameConfig.number_of_teams < 1 || g_gameConfig.number_of_teams > 8) abort();
    for (int32_t s = 0; s < COMBAT_SIM_SLOTS; s++) {
        const CombatSimSlot &slot = g_combatSimSlots[s];
        const CombatSimLoadout &o = g_combatSimLoadoutOptions[s];
        if (slot.playerId || slot.gunnerPlayerId || slot.flightGroup != s) abort();
        if (slot.craftType && !ShipList_EntryOfCraftType(slot.craftType)) abort();
        if (o.craftOptionCount == 255) {
            if (o.craftChoice < 0 || o.craftChoice >= (g_shipCount > 0 ? g_shipCount : 1)) abort();
        } else if (o.craftOptionCount < 0 || o.craftOptionCount > 12 ||
                   (o.craftChoice && (o.craftChoice < 0 || o.craftChoice >= o.craftOptionCount))) {
            abort();
        }
        if (o.warheadOptionCount != 9 || o.craftChoiceKind != 1) abort();
        if (!names_its_value(o.warheadOptions, o.warheadOptionCount, o.warheadChoice, slot.warhead) ||
            !names_its_value(o.countermeasureOptions, o.countermeasureOptionCount, o.countermeasureChoice,
                             slot.countermeasure) ||
            !names_its_value(o.beamOptions, o.beamOptionCount, o.beamChoice, slot.beam))
            abort();
        if (!memchr(g_combatSimSlotNames[s], 0, COMBAT_SIM_SLOT_NAME_BYTES)) abort();
    }
    if (!memchr(g_frontendScratchBuffer, 0, sizeof g_frontendScratchBuffer)) abort();
    if (!memchr(g_combatSimSkirmishFileName, 0, sizeof g_combatSimSkirmishFileName)) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::vector<uint8_t> image(FRONTEND_MISSION_BYTES);
    set_up_once();
    g_frontendMission = image.data();
    const std::string &folder = FuzzGameFolder();
    FuzzWriteFile(folder + "/user/skirmish/f.skm", data, size);
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, COMBAT_SIM_TYPE_SKIRMISH);
    g_frontendMissionSessionMode = size & 1 ? 4 : 2;
    const int32_t goaltype = MissionSetup_IsSkirmishMeleeFile("f.skm");
    if (size < SKM_FILE_BYTES && goaltype) abort();
    MissionSetup_LoadMissionList(COMBAT_SIM_TYPE_SKIRMISH);
    if (g_missionCount < 1) abort();
    for (int32_t s = 0; s < COMBAT_SIM_SLOTS; s++) g_combatSimSlots[s].flightGroup = -1;
    if (MissionSetup_LoadSkirmishFile("f.skm", 1)) {
        check_loaded();
        g_missionSetupSubpanelMode = 0;
        if (!MissionSetup_SaveSkirmishFile("g", 1) && !g_missionSetupSubpanelMode) abort();
        g_missionSetupSubpanelMode = 1;
        if (!MissionSetup_SaveSkirmishFile("g", 1) || !MissionSetup_LoadSkirmishFile("g.skm", 0)) abort();
        check_loaded();
        g_missionSetupSubpanelMode = 0;
    } else {
        for (int32_t s = 0; s < COMBAT_SIM_SLOTS; s++)
            if (g_combatSimSlots[s].flightGroup != -1) abort();
    }
    MissionSetup_LoadMissionList(-1);
    return 0;
}
