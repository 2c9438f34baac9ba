#include "gamedata/pilot.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "combat_sim/mission_setup.h"
#include "frontend/frontend_file_list.h"
#include "gamedata/ship_list.h"
#include "gamedata/string_table.h"
#include "host/file_io.h"
#include "host/memory.h"
#include "host/qor_options.h"
#include "host/string.h"
#include "host/time.h"
#include "options/game_config.h"
#include "platform/kelvo.h"
#include "platform/log.h"

PilotRecord g_pilotData;

enum { PILOT_PATH_BYTES = 128, USER_ROOT = 1, UNLOCK_EXCLUDED_TYPE = 182, MAX_PILOT_NUMBER = 10000 };

static PilotRecord scratch;
// A file shorter than a record is never saved back over itself.
static char short_file[PILOT_PATH_BYTES];

static const char *const builtin_pilot_names[40] = {
    "Arden",  "Brisco", "Calder", "Dagny",  "Elric",  "Fenna",  "Garrow", "Halsey", "Ilsa",   "Jory",
    "Kestin", "Lorne",  "Maren",  "Nolan",  "Orrin",  "Petra",  "Quill",  "Rhosyn", "Soren",  "Tamsin",
    "Ulric",  "Vesna",  "Wyeth",  "Xander", "Yara",   "Zeno",   "Aldric", "Brenna", "Cyrus",  "Delia",
    "Emrys",  "Freya",  "Gideon", "Hollis", "Ingrid", "Jasper", "Kaia",   "Leif",   "Mirela", "Nessa",
};

int32_t Pilot_GetInt(const PilotRecord *record, int32_t offset)
{
    const uint8_t *p = record->bytes + offset;
    return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

int32_t Pilot_CurrentMission(void) { return Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CAMPAIGN_MISSION); }

void Pilot_SetInt(PilotRecord *record, int32_t offset, int32_t value)
{
    uint8_t *p = record->bytes + offset;
    for (int i = 0; i < 4; i++) p[i] = (uint8_t)((uint32_t)value >> (8 * i));
}

static void record_name(const PilotRecord *record, char out[PILOT_NAME_BYTES + 1])
{
    memcpy(out, record->bytes, PILOT_NAME_BYTES);
    out[PILOT_NAME_BYTES] = 0;
}

// The name cut to what a record can hold, so comparisons read the same bytes a file holds.
static void bounded_name(const char *name, char out[PILOT_NAME_BYTES + 1])
{
    size_t length = strnlen(name, PILOT_NAME_BYTES);
    memcpy(out, name, length);
    out[length] = 0;
}

// The file-name part made from a pilot name: path separators, drive colons and ".." can never
// lead out of the user folder.
static int pilot_file_name(const char *name, int32_t number, char *out, size_t size)
{
    char safe[PILOT_NAME_BYTES + 1];
    bounded_name(name, safe);
    if (!safe[0]) return 0;
    for (char *c = safe; *c; c++) {
        if (*c == '/' || *c == '\\' || *c == ':') *c = '_';
        if (c[0] == '.' && c[1] == '.') c[0] = c[1] = '_';
    }
    int written = snprintf(out, size, "%s%d.plt", safe, number);
    return written > 0 && (size_t)written < size;
}

static int file_exists(const char *path)
{
    KelvoVfsFile *file = File_Open(USER_ROOT, path, "rb");
    if (!file) return 0;
    File_Close(file);
    return 1;
}

// The first name%d.plt that no file holds yet.
static int next_free_file(const char *name, char *out, size_t size)
{
    for (int32_t n = 0; n < MAX_PILOT_NUMBER; n++) {
        if (!pilot_file_name(name, n, out, size)) return 0;
        if (!file_exists(out)) return 1;
    }
    return 0;
}

static int file_holds_name(const char *path, const char *name)
{
    char stored[PILOT_NAME_BYTES + 1] = {0};
    KelvoVfsFile *file = File_Open(USER_ROOT, path, "rb");
    if (!file) return 0;
    File_ReadPartial(file, stored, PILOT_NAME_BYTES);
    File_Close(file);
    char wanted[PILOT_NAME_BYTES + 1];
    bounded_name(name, wanted);
    return Qor_Stricmp(stored, wanted) == 0;
}

// The first pilot file in byte order whose stored name matches, ignoring case.
static int find_file_by_name(const char *name, char *out, size_t size)
{
    FrontendFileList *list = FrontendFileList_BuildSorted(USER_ROOT, "*.plt");
    if (!list) return 0;
    int found = 0;
    for (FrontendFileNode *node = list->first; node && !found; node = node->next) {
        if (!file_holds_name(node->name, name)) continue;
        Kelvo_CopyString(out, size, node->name);
        found = 1;
    }
    FrontendFileList_Free(list);
    return found;
}

// Reads a whole file into the scratch record first, so a failed read leaves g_pilotData alone.
static int load_file(const char *path)
{
    KelvoVfsFile *file = File_Open(USER_ROOT, path, "rb");
    if (!file) return 0;
    memset(&scratch, 0, sizeof scratch);
    uint32_t count = File_ReadPartial(file, scratch.bytes, PILOT_RECORD_BYTES);
    File_Close(file);
    g_pilotData = scratch;
    if (count < PILOT_RECORD_BYTES) {
        Kelvo_LogWarn("qor.pilot", "pilot file '%s' is short (%u of %d bytes); it will not be saved over", path, count,
                      (int)PILOT_RECORD_BYTES);
        Kelvo_CopyString(short_file, sizeof short_file, path);
    } else {
        short_file[0] = 0;
    }
    return 1;
}

static void set_display_title(PilotRecord *record)
{
    char name[PILOT_NAME_BYTES + 1];
    record_name(record, name);
    char *title = (char *)record->bytes + PILOT_OFFSET_TITLE;
    snprintf(title, PILOT_TITLE_BYTES, "%s%s", name, FrontendString_Get(353));
    memcpy(record->bytes + PILOT_OFFSET_TITLE_COPY, title, PILOT_TITLE_BYTES);
}

int Pilot_FindAndLoadByName(const char *name)
{
    int loaded = 0;
    char path[PILOT_PATH_BYTES];
    if (name && name[0] && find_file_by_name(name, path, sizeof path)) loaded = load_file(path);
    if (!g_pilotData.bytes[PILOT_OFFSET_TITLE]) set_display_title(&g_pilotData);
    return loaded;
}

int Pilot_LoadFile(const char *file_name)
{
    if (!file_name || !load_file(file_name)) return 0;
    return 1;
}

// Writes beside the target and renames over it, so an interrupted save keeps the old file.
static int write_record_atomically(const char *path, const PilotRecord *record)
{
    char temporary[PILOT_PATH_BYTES + 8];
    snprintf(temporary, sizeof temporary, "%s.tmp", path);
    KelvoVfsFile *file = File_Open(USER_ROOT, temporary, "wb");
    if (!file) return 0;
    int ok = File_WriteCount(file, record->bytes, PILOT_RECORD_BYTES);
    ok = File_Close(file) == 0 && ok;
    if (ok) ok = File_Rename(USER_ROOT, temporary, path) == 0;
    if (!ok) File_Remove(USER_ROOT, temporary);
    return ok;
}

int Pilot_Save(int use_temporary_name)
{
    char name[PILOT_NAME_BYTES + 1];
    record_name(&g_pilotData, name);
    if (!name[0]) return 0;
    char path[PILOT_PATH_BYTES];
    if (use_temporary_name)
        Kelvo_CopyString(path, sizeof path, "__temp__.tmp");
    else if (!find_file_by_name(name, path, sizeof path) && !next_free_file(name, path, sizeof path))
        return 0;
    if (short_file[0] && strcmp(path, short_file) == 0) {
        Kelvo_LogWarn("qor.pilot", "pilot file '%s' was short when loaded; keeping it as it is", path);
        return 0;
    }
    return write_record_atomically(path, &g_pilotData);
}

static int32_t first_mission_number(void)
{
    return g_missionList && g_missionCount > 0 ? g_missionList[MISSION_LIST_NUMBER_WORD] : 0;
}

static void free_mission_list(void)
{
    if (g_missionList) Mem_Free(g_missionList);
    g_missionList = nullptr;
    g_missionCount = 0;
}

static void unlock_everything(PilotRecord *record, int second_name)
{
    for (int32_t i = 0; i < g_missionCount; i++) {
        int32_t mission = g_missionList[(size_t)i * MISSION_LIST_ENTRY_WORDS + MISSION_LIST_NUMBER_WORD];
        int32_t at = PILOT_OFFSET_MISSION_RECORDS + mission * PILOT_MISSION_RECORD_BYTES;
        if (mission < 0 || at + PILOT_MISSION_RECORD_BYTES > PILOT_OFFSET_KNOWN_CRAFT) continue;
        Pilot_SetInt(record, at + 0 * 4, 1);
        Pilot_SetInt(record, at + 4 * 4, 1);
        Pilot_SetInt(record, at + 9 * 4, 1);
        Pilot_SetInt(record, at + 6 * 4, 50000);
        Pilot_SetInt(record, at + 7 * 4, 60);
    }
    for (int i = 0; i < 3; i++) Pilot_SetInt(record, PILOT_OFFSET_RANKS + 4 * i, 0);
    for (int32_t i = 0; i < g_shipCount; i++) {
        int32_t type = g_shipList[i].type;
        if (type >= 0 && type < SHIP_LIST_CAPACITY && type != UNLOCK_EXCLUDED_TYPE)
            record->bytes[PILOT_OFFSET_KNOWN_CRAFT + type] = 1;
    }
    if (second_name) {
        Pilot_SetInt(record, PILOT_OFFSET_RANKS, 25);
        Pilot_SetInt(record, PILOT_OFFSET_RANKS + 4, 8);
        Pilot_SetInt(record, PILOT_OFFSET_RANKS + 8, 6);
    }
}

int Pilot_CreateNew(const char *name)
{
    if (!name || !name[0]) return 0;
    static PilotRecord kept;
    kept = g_pilotData;
    int32_t kept_mode = g_frontendMissionSessionMode;
    char kept_short[PILOT_PATH_BYTES];
    Kelvo_CopyString(kept_short, sizeof kept_short, short_file);
    char path[PILOT_PATH_BYTES];
    if (!next_free_file(name, path, sizeof path)) return 0;

    memset(&g_pilotData, 0, sizeof g_pilotData);
    memcpy(g_pilotData.bytes, name, strnlen(name, PILOT_NAME_BYTES - 1));
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_RANKS, 2);
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_FINAL_WORD, 3);
    Kelvo_CopyString((char *)g_pilotData.bytes + PILOT_OFFSET_STATUS_TEXT, 64, FrontendString_Get(24));
    set_display_title(&g_pilotData);

    MissionSetup_LoadMissionList(4);
    if (g_missionList) {
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CAMPAIGN_LIST_KIND, 4);
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CAMPAIGN_MISSION, first_mission_number());
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CAMPAIGN_FIRST, first_mission_number());
        int first = strcmp(name, "wubmir") == 0, second = strcmp(name, "GlimTrev") == 0;
        if (first || second) unlock_everything(&g_pilotData, second);
    }
    free_mission_list();
    g_frontendMissionSessionMode = 4;
    MissionSetup_LoadMissionList(1);
    if (g_missionList) {
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_MELEE_MISSION, first_mission_number());
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_MELEE_FIRST, first_mission_number());
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_MELEE_FIRST_COPY, first_mission_number());
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_MELEE_LIST_KIND, 3);
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_MELEE_ZERO, 0);
    }
    free_mission_list();
    g_frontendMissionSessionMode = 0;

    // The file is claimed before the known craft are added, as the numbering asks.
    int ok = write_record_atomically(path, &g_pilotData);
    if (ok) {
        for (int32_t i = 0; i < g_shipCount; i++) {
            int32_t type = g_shipList[i].type;
            if (g_shipList[i].known && type >= 0 && type < SHIP_LIST_CAPACITY)
                g_pilotData.bytes[PILOT_OFFSET_KNOWN_CRAFT + type] = 1;
        }
        short_file[0] = 0;
        ok = Pilot_Save(0);
    }
    if (!ok) {
        File_Remove(USER_ROOT, path);
        g_pilotData = kept;
        g_frontendMissionSessionMode = kept_mode;
        Kelvo_CopyString(short_file, sizeof short_file, kept_short);
        return 0;
    }
    return 1;
}

static void clear_host_and_client(void)
{
    g_optIsHost = 0;
    g_optIsClient = 0;
}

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
        if (token[0] == 'a' && token[1] == '=') {
            Kelvo_CopyString(g_gameConfig.join_address, sizeof g_gameConfig.join_address, token + 2);
            have_join = 1;
        } else if (token[0] == 'a') {
            continue;
        } else if (token[0] && token[1] == '=') {
            Kelvo_CopyString(pilot_name, 13, token + 2);
            have_pilot = 1;
        }
    }
    if (!have_pilot) {
        clear_host_and_client();
        return 1;
    }
    if (!(g_gameConfig.last_pilot_name[0] && Pilot_FindAndLoadByName(g_gameConfig.last_pilot_name))) {
        const char *name = pilot_name;
        if (strcmp(name, "joiner") == 0 || strcmp(name, "host") == 0) {
            srand(GetTickCount());
            name = builtin_pilot_names[rand() % 40];
        }
        Kelvo_CopyString(g_gameConfig.last_pilot_name, 13, name);
        Pilot_CreateNew(g_gameConfig.last_pilot_name);
    }
    if (have_join) {
        g_gameConfig.network_launch = 1;
        g_gameConfig.network_join = 1;
        return 1;
    }
    clear_host_and_client();
    return 1;
}
