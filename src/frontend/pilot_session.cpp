/*
 * Builds a new pilot in g_pilotData and chooses the pilot for a start with command-line tokens.
 * Creation fills the record in memory, loads the shared mission list twice to find the starting
 * missions, writes the file, then adds the known craft and saves again. It works directly on the
 * live record, session mode and short file name, so it keeps copies of all three and puts them
 * back when a write fails. Parsing falls back to creation when the last pilot cannot be loaded.
 */
#include "frontend/pilot_session.h"

#include <stdlib.h>
#include <string.h>

#include "combat_sim/mission_setup.h"
#include "gamedata/ship_list.h"
#include "gamedata/string_table.h"
#include "host/qor_options.h"
#include "host/runtime/file_io.h"
#include "host/runtime/memory.h"
#include "host/runtime/time.h"
#include "options/game_config.h"
#include "platform/kelvo.h"
#include "platform/log.h"

enum { PILOT_PATH_BYTES = 128, USER_ROOT = 1, UNLOCK_EXCLUDED_TYPE = 182 };

// Each name has at most six letters, so it fits whole into the 13-byte copy to lastpilot. The
// random pick uses modulo 40, which must stay equal to the array's length.
static const char *const builtin_pilot_names[40] = {
    "Arden",  "Brisco", "Calder", "Dagny",  "Elric",  "Fenna",  "Garrow", "Halsey", "Ilsa",   "Jory",
    "Kestin", "Lorne",  "Maren",  "Nolan",  "Orrin",  "Petra",  "Quill",  "Rhosyn", "Soren",  "Tamsin",
    "Ulric",  "Vesna",  "Wyeth",  "Xander", "Yara",   "Zeno",   "Aldric", "Brenna", "Cyrus",  "Delia",
    "Emrys",  "Freya",  "Gideon", "Hollis", "Ingrid", "Jasper", "Kaia",   "Leif",   "Mirela", "Nessa",
};

// The current mission until it is read from the pilot record.

static int32_t first_mission_number(void)
{
    // A missing or empty list gives 0, so call this after a load and before the matching free.
    return g_missionList && g_missionCount > 0 ? g_missionList[0].missionId : 0;
}

// Needs the mission list still loaded, because its ids locate the records to fill. The rank
// Pilot_CreateNew has just set is overwritten: with 0 in all three fields, or with 25, 8 and 6
// when second_name is set.
static void unlock_everything(PilotRecord *record, int second_name)
{
    for (int32_t i = 0; i < g_missionCount; i++) {
        int32_t mission = g_missionList[i].missionId;
        int32_t at = PILOT_OFFSET_MISSION_RECORDS + mission * PILOT_MISSION_RECORD_BYTES;
        // A negative id, or a record that would run into the known-craft bytes, is skipped so that
        // it cannot overwrite other fields of the pilot.
        if (mission < 0 || at + PILOT_MISSION_RECORD_BYTES > PILOT_OFFSET_KNOWN_CRAFT) continue;
        Pilot_SetInt(record, at + 0 * 4, 1);
        Pilot_SetInt(record, at + 4 * 4, 1);
        Pilot_SetInt(record, at + 9 * 4, 1);
        Pilot_SetInt(record, at + 6 * 4, 50000);
        Pilot_SetInt(record, at + 7 * 4, 60);
    }
    for (int i = 0; i < 3; i++) Pilot_SetInt(record, PILOT_OFFSET_RANK + 4 * i, 0);
    for (int32_t i = 0; i < g_shipCount; i++) {
        int32_t type = g_shipList[i].type;
        // The type is used directly as an index into one-byte flags, hence the range check before
        // the write.
        if (type >= 0 && type < SHIP_LIST_CAPACITY && type != UNLOCK_EXCLUDED_TYPE)
            record->bytes[PILOT_OFFSET_KNOWN_CRAFT + type] = 1;
    }
    if (second_name) {
        Pilot_SetInt(record, PILOT_OFFSET_RANK, 25);
        Pilot_SetInt(record, PILOT_OFFSET_RANK + 4, 8);
        Pilot_SetInt(record, PILOT_OFFSET_RANK + 8, 6);
    }
}

int Pilot_CreateNew(const char *name)
{
    if (!name || !name[0]) return 0;
    // Static storage keeps the whole record off the stack, but makes the function non-reentrant.
    static PilotRecord kept;
    kept = g_pilotData;
    int32_t kept_mode = g_frontendMissionSessionMode;
    char kept_short[PILOT_PATH_BYTES];
    Pilot_GetShortFile(kept_short, sizeof kept_short);
    char path[PILOT_PATH_BYTES];
    if (!Pilot_NextFreeFileName(name, path, sizeof path)) return 0;

    memset(&g_pilotData, 0, sizeof g_pilotData);
    // At most PILOT_NAME_BYTES - 1 bytes are copied into the cleared record, so a longer name is
    // cut and still ends in a 0.
    memcpy(g_pilotData.bytes, name, strnlen(name, PILOT_NAME_BYTES - 1));
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_RANK, 2);
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_SKIPS_LEFT, 3);
    Kelvo_CopyString((char *)g_pilotData.bytes + PILOT_OFFSET_STATUS_TEXT, 64, FrontendString_Get(24));
    Pilot_SetDisplayTitle(&g_pilotData);

    MissionSetup_LoadMissionList(4);
    if (g_missionList) {
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CAMPAIGN_LIST_KIND, 4);
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CAMPAIGN_MISSION, first_mission_number());
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CAMPAIGN_FIRST, first_mission_number());
        int first = strcmp(name, "wubmir") == 0, second = strcmp(name, "GlimTrev") == 0;
        if (first || second) unlock_everything(&g_pilotData, second);
    }
    // Both loads go through g_missionList, so the campaign fields must be filled before this list
    // is dropped for the next one.
    MissionSetup_FreeMissionList();
    g_frontendMissionSessionMode = 4;
    MissionSetup_LoadMissionList(1);
    if (g_missionList) {
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_MODE_MISSIONS, first_mission_number());
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_MELEE_FIRST, first_mission_number());
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_MELEE_FIRST_COPY, first_mission_number());
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_MELEE_LIST_KIND, 3);
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_MELEE_ZERO, 0);
    }
    MissionSetup_FreeMissionList();
    g_frontendMissionSessionMode = 0;

    // The file is claimed before the known craft are added, as the numbering asks.
    const int claimed = Pilot_WriteRecordFile(path, &g_pilotData);
    int ok = claimed;
    if (ok) {
        for (int32_t i = 0; i < g_shipCount; i++) {
            int32_t type = g_shipList[i].type;
            if (g_shipList[i].known && type >= 0 && type < SHIP_LIST_CAPACITY)
                g_pilotData.bytes[PILOT_OFFSET_KNOWN_CRAFT + type] = 1;
        }
        Pilot_SetShortFile(nullptr);
        ok = Pilot_Save(0);
    }
    if (!ok) {
        // Only the file this call wrote goes: whatever held the name before is the user's.
        if (claimed) File_Remove(USER_ROOT, path);
        Kelvo_LogWarn("qor.pilot", "the new pilot could not be saved as '%s'", path);
        // Record, mode and short file name go back together, so the previous pilot's session
        // continues as it was before the call.
        g_pilotData = kept;
        g_frontendMissionSessionMode = kept_mode;
        Pilot_SetShortFile(kept_short);
        return 0;
    }
    return 1;
}

static void clear_host_and_client(void)
{
    g_optIsHost = 0;
    g_optIsClient = 0;
}

// Each quoted token is judged by its first two characters. With "p=Nolan" "a=somehost" the pilot
// name becomes Nolan and somehost goes to the configured address. A repeated token replaces the
// earlier value, and text outside quotes is ignored.
int Pilot_ParseCommandLine(const char *command_line)
{
    char pilot_name[16] = "";
    int have_pilot = 0, have_join = 0;
    const char *cursor = command_line ? command_line : "";
    while ((cursor = strchr(cursor, '"')) != nullptr) {
        cursor++;
        char token[256];
        size_t length = 0;
        while (cursor[length] && cursor[length] != '"' && length < sizeof token - 1) length++;
        memcpy(token, cursor, length);
        token[length] = 0;
        cursor += length;
        if (*cursor == '"') cursor++;
        // This test must come before the next one, which drops every other token starting with
        // "a"; any other first character followed by "=" gives the pilot name.
        if (token[0] == 'a' && token[1] == '=') {
            Kelvo_CopyString(g_gameConfig.ipaddress, sizeof g_gameConfig.ipaddress, token + 2);
            have_join = 1;
        } else if (token[0] == 'a') {
            continue;
        } else if (token[0] && token[1] == '=') {
            Kelvo_CopyString(pilot_name, 13, token + 2);
            have_pilot = 1;
        }
    }
    // An address without a pilot name does not start a join: the network settings below are not
    // reached.
    if (!have_pilot) {
        clear_host_and_client();
        return 1;
    }
    // The last pilot takes precedence. The name from the command line is used only when lastpilot
    // is empty or fails to load.
    if (!(g_gameConfig.lastpilot[0] && Pilot_FindAndLoadByName(g_gameConfig.lastpilot))) {
        const char *name = pilot_name;
        // These two names are swapped for a random built-in one before the pilot is created.
        if (strcmp(name, "joiner") == 0 || strcmp(name, "host") == 0) {
            srand(GetTickCount());
            name = builtin_pilot_names[rand() % 40];
        }
        Kelvo_CopyString(g_gameConfig.lastpilot, 13, name);
        Pilot_CreateNew(g_gameConfig.lastpilot);
    }
    // A join leaves the host and client flags as they were; the other ways out clear them.
    if (have_join) {
        g_gameConfig.networktype = 1;
        g_gameConfig.async_flag = 1;
        return 1;
    }
    clear_host_and_client();
    return 1;
}
