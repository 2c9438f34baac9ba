// Mission lists ("mission.lst" of the list types, the ".skm" files of the skirmish type), the
// description text read from the end of a mission file and the written briefing of list missions.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "combat_sim/mission_setup.h"
#include "combat_sim/skirmish.h"
#include "frontend/frontend_dialog.h"
#include "frontend/frontend_file_list.h"
#include "gamedata/linez.h"
#include "gamedata/pilot.h"
#include "gamedata/string_table.h"
#include "host/runtime/file_io.h"
#include "host/runtime/memory.h"
#include "platform/kelvo.h"
#include "rooms/frontend_mission.h"
#include "rooms/room_strings.h"

MissionListEntry *g_missionList;
int32_t g_missionCount;
int32_t g_selectedMissionListIndex;

enum {
    LIST_LINE_BYTES = 256,
    COMPLETED_IDS = 255,      // the ids whose completion the pilot record keeps
    DESC_BLOCK_LONG = 4096,   // formats 17 and 18
    DESC_BLOCK_SHORT = 1024,  // format 12
    HIGHLIGHT_START = 6,
    HIGHLIGHT_END = 1,
};
enum { MISSION_SETUP_LIST_STRINGS(ROOM_STRING_NAME) };

const char *MissionSetup_GetMissionTitle(int32_t index)
{
    static char title[MISSION_LIST_TITLE_BYTES];
    title[0] = 0;
    if (!g_missionList || index < 0 || index >= g_missionCount) return title;
    Kelvo_CopyString(title, sizeof title, g_missionList[index].title);
    return title;
}

void MissionSetup_FreeMissionList(void)
{
    if (g_missionList) Mem_Free(g_missionList);
    g_missionList = nullptr;
    g_missionCount = 0;
}

static int32_t current_type(void) { return Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE); }

static int32_t selected_mission_id(int32_t type)
{
    return type >= 0 && type < PILOT_MODE_COUNT ? Pilot_GetInt(&g_pilotData, PILOT_OFFSET_MODE_MISSIONS + 4 * type) : 0;
}

// ---- "mission.lst" ----

// The next line without its line end and whether it is a comment (tested before the dictionary),
// passed through the dictionary; 0 at the end of the file.
static int read_list_line(KelvoVfsFile *file, char *out, size_t capacity, int *comment)
{
    char line[LIST_LINE_BYTES];
    if (!File_ReadLine(file, line, sizeof line)) return 0;
    line[strcspn(line, "\r\n")] = 0;
    *comment = line[0] == '/' && line[1] == '/';
    Kelvo_CopyString(out, capacity, Linez_ResolveString(line));
    return 1;
}

// An empty line begins nothing: the lists stay readable with blank lines between entries.
static int is_entry_line(const char *line, int comment) { return !comment && line[0] && line[0] != '['; }

int32_t MissionSetup_CountMissionListEntries(KelvoVfsFile *file)
{
    if (!file) return 0;
    char line[LIST_LINE_BYTES];
    int comment = 0;
    int32_t count = 0;
    while (read_list_line(file, line, sizeof line, &comment)) {
        if (!is_entry_line(line, comment)) continue;
        if (!read_list_line(file, line, sizeof line, &comment) || !read_list_line(file, line, sizeof line, &comment))
            break;
        count++;
    }
    return count;
}

// The pilot finished that mission; ids the record keeps no completion for count as not done.
static int mission_completed(int32_t id)
{
    if (id < 0 || id >= COMPLETED_IDS) return 0;
    return Pilot_GetInt(&g_pilotData, MISSION_LIST_COMPLETED_OFFSET + PILOT_MISSION_RECORD_BYTES * id) != 0;
}

// Fills up to `capacity` entries; the number of entries the file completes.
static int32_t read_list_entries(KelvoVfsFile *file, MissionListEntry *entries, int32_t capacity)
{
    char line[LIST_LINE_BYTES], name[LIST_LINE_BYTES], title[LIST_LINE_BYTES];
    char section[MISSION_LIST_SECTION_BYTES] = "";
    int comment = 0;
    int32_t count = 0;
    while (count < capacity && read_list_line(file, line, sizeof line, &comment)) {
        if (comment || !line[0]) continue;
        if (line[0] == '[') {
            const size_t length = strlen(line);
            snprintf(section, sizeof section, "%.*s", (int)(length > 1 ? length - 2 : 0), line + 1);
            continue;
        }
        if (!read_list_line(file, name, sizeof name, &comment) || !read_list_line(file, title, sizeof title, &comment))
            break;
        for (char *c = name; *c; c++) *c = (char)tolower((unsigned char)*c);
        MissionListEntry *e = &entries[count];
        memset(e, 0, sizeof *e);
        Kelvo_CopyString(e->section, sizeof e->section, section);
        e->missionId = (int32_t)strtol(line, nullptr, 10);
        const char *file_name = name;
        if (name[0] == '*' || name[0] == '&') {
            // "*" waits for the previous entry's mission, "&" stays locked; both marks take two
            // characters of the line.
            if (name[0] == '&')
                e->locked = 1;
            else
                e->locked = count > 0 && !mission_completed(entries[count - 1].missionId);
            file_name = name[1] ? name + 2 : name + 1;
        }
        Kelvo_CopyString(e->fileName, sizeof e->fileName, file_name);
        Kelvo_CopyString(e->title, sizeof e->title, title);
        count++;
    }
    return count;
}

static void load_list_file(int32_t kind)
{
    char path[96];
    snprintf(path, sizeof path, "%s/mission.lst", g_campaignDirNames[kind]);
    KelvoVfsFile *file;
    while (!(file = File_Open(0, path, "r"))) {
        // No answer yet, or no: the list stays empty; yes tries the file again.
        if (!FrontendDialog_ShowConfirmDialog(FrontendString_Get(STRING_LIST_MISSING_1),
                                              FrontendString_Get(STRING_LIST_MISSING_2),
                                              FrontendString_Get(STRING_LIST_MISSING_3),
                                              FrontendString_Get(STRING_RETRY), FrontendString_Get(STRING_CANCEL)))
            return;
    }
    const int32_t count = MissionSetup_CountMissionListEntries(file);
    MissionListEntry *entries = nullptr;
    if (count > 0 && File_Seek(file, 0, SEEK_SET) == 0)
        entries = (MissionListEntry *)Mem_Alloc((size_t)count * sizeof(MissionListEntry));
    if (entries) {
        g_missionCount = read_list_entries(file, entries, count);
        g_missionList = entries;
        if (!g_missionCount) MissionSetup_FreeMissionList();
    }
    File_Close(file);
}

// ---- the skirmish type ----

static void fill_entry(MissionListEntry *e, const char *file_name, const char *title, const char *section, int32_t id)
{
    memset(e, 0, sizeof *e);
    Kelvo_CopyString(e->fileName, sizeof e->fileName, file_name);
    Kelvo_CopyString(e->title, sizeof e->title, title);
    Kelvo_CopyString(e->section, sizeof e->section, section);
    e->missionId = id;
}

int MissionSetup_CompareMissionListEntries(const void *a, const void *b)
{
    const MissionListEntry *x = (const MissionListEntry *)a, *y = (const MissionListEntry *)b;
    const char *saved = FrontendString_Get(STRING_SAVED_SKIRMISH_SECTION);
    const int x_saved = strcmp(x->section, saved) == 0, y_saved = strcmp(y->section, saved) == 0;
    if (x_saved != y_saved) return x_saved ? -1 : 1;
    return strcmp(x->title, y->title);
}

static int same_name(const char *a, const char *b)
{
    while (*a && tolower((unsigned char)*a) == tolower((unsigned char)*b)) a++, b++;
    return tolower((unsigned char)*a) == tolower((unsigned char)*b);
}

// The skirmish files of one root; a name the user folder holds hides the game data's.
static int32_t add_skirmish_files(MissionListEntry *entries, int32_t count, int32_t capacity,
                                  const FrontendFileList *files)
{
    for (const FrontendFileListNode *n = files ? files->first : nullptr; n && count < capacity; n = n->next) {
        const size_t length = strlen(n->name);
        // A name the entry cannot hold whole would not open again.
        if (length < 5 || length >= MISSION_LIST_FILE_NAME_BYTES) continue;
        int seen = 0;
        for (int32_t i = 1; i < count && !seen; i++) seen = same_name(entries[i].fileName, n->name);
        if (seen) continue;
        char title[MISSION_LIST_FILE_NAME_BYTES];
        snprintf(title, sizeof title, "%.*s", (int)(length - 4), n->name);
        const int melee = MissionSetup_IsSkirmishMeleeFile(n->name) == 1;
        fill_entry(&entries[count++], n->name, title,
                   FrontendString_Get(melee ? STRING_MELEE_SKIRMISH_SECTION : STRING_SAVED_SKIRMISH_SECTION), 1);
    }
    return count;
}

static void load_skirmish_list(void)
{
    FrontendFileList *user = FrontendFileList_BuildSorted(1, SKIRMISH_FOLDER "/*.skm");
    FrontendFileList *game = FrontendFileList_BuildSorted(0, SKIRMISH_FOLDER "/*.skm");
    const int32_t capacity = 1 + (user ? user->count : 0) + (game ? game->count : 0);
    MissionListEntry *entries = (MissionListEntry *)Mem_Alloc((size_t)capacity * sizeof(MissionListEntry));
    if (entries) {
        char pilot_file[PILOT_MISSION_FILE_NAME_BYTES + 1] = "";
        memcpy(pilot_file, g_pilotData.bytes + PILOT_OFFSET_MISSION_FILE_NAME, PILOT_MISSION_FILE_NAME_BYTES);
        fill_entry(&entries[0], pilot_file, FrontendString_Get(STRING_NEW_SKIRMISH),
                   FrontendString_Get(STRING_NEW_SKIRMISH_SECTION), 0);
        int32_t count = add_skirmish_files(entries, 1, capacity, user);
        count = add_skirmish_files(entries, count, capacity, game);
        if (count > 2) qsort(entries + 1, (size_t)count - 1, sizeof *entries, MissionSetup_CompareMissionListEntries);
        g_missionList = entries;
        g_missionCount = count;
    }
    FrontendFileList_Free(user);
    FrontendFileList_Free(game);
}

void MissionSetup_LoadMissionList(int32_t kind)
{
    MissionSetup_FreeMissionList();
    if (kind < 0 || kind >= FRONTEND_MODE_FOLDERS) return;
    if (kind == COMBAT_SIM_TYPE_SKIRMISH)
        load_skirmish_list();
    else
        load_list_file(kind);
}

// ---- texts at the end of mission files ----

static const MissionListEntry *selected_entry(int32_t type)
{
    const int32_t id = selected_mission_id(type);
    for (int32_t i = 0; g_missionList && i < g_missionCount; i++)
        if (g_missionList[i].missionId == id) return &g_missionList[i];
    return nullptr;
}

// The mission file of a list entry; skirmish missions are looked for in the user folder first.
static KelvoVfsFile *open_entry_file(int32_t type, const MissionListEntry *entry)
{
    if (type < 0 || type >= FRONTEND_MODE_FOLDERS) return nullptr;
    char path[128];
    snprintf(path, sizeof path, "%s/%s", g_campaignDirNames[type], entry->fileName);
    KelvoVfsFile *file = type == COMBAT_SIM_TYPE_SKIRMISH ? File_Open(1, path, "rb") : nullptr;
    return file ? file : File_Open(0, path, "rb");
}

// The mission file's last text block (its size by the format word) into `block`, which holds
// DESC_BLOCK_LONG bytes, ending in a zero; 0 for another format or a file shorter than the block.
static int32_t read_text_block(KelvoVfsFile *file, char *block)
{
    memset(block, 0, DESC_BLOCK_LONG);
    uint16_t format = 0;
    if (!File_ReadWord(file, &format)) return 0;
    const int32_t size = format == 17 || format == 18 ? DESC_BLOCK_LONG : format == 12 ? DESC_BLOCK_SHORT : 0;
    if (!size || File_GetSize(file) < size) return 0;
    if (File_Seek(file, -size, SEEK_END) != 0 || !File_ReadCount(file, block, (uint32_t)size)) {
        memset(block, 0, DESC_BLOCK_LONG);
        return 0;
    }
    block[size - 1] = 0;
    return size;
}

// "[" starts a highlight; the first "]" after it gives way to the next character, and the
// highlight ends after that one. The text keeps its zero in the last byte.
static void mark_highlights(char *text, size_t size)
{
    for (size_t i = 0; i < size && text[i]; i++) {
        if (text[i] != '[') continue;
        text[i] = HIGHLIGHT_START;
        size_t j = i + 1;
        while (j < size && text[j] && text[j] != ']') j++;
        if (j >= size || text[j] != ']') continue;
        if (j + 1 >= size) {
            text[j] = 0;
            continue;
        }
        text[j] = text[j + 1];
        text[j + 1] = HIGHLIGHT_END;
    }
    text[size - 1] = 0;
}

void MissionSetup_LoadMissionDescText(char *text)
{
    if (!text) return;
    memset(text, 0, MISSION_DESC_TEXT_BYTES);
    const int32_t type = current_type();
    const MissionListEntry *entry = selected_entry(type);
    if (!entry) return;
    KelvoVfsFile *file = open_entry_file(type, entry);
    if (!file) return;
    static char block[DESC_BLOCK_LONG];
    const int32_t size = read_text_block(file, block);
    File_Close(file);
    if (!size) return;
    char key[MISSION_LIST_FILE_NAME_BYTES];
    Kelvo_CopyString(key, sizeof key, entry->fileName);
    char *dot = strrchr(key, '.');
    if (dot && dot != key) *dot = 0;
    // The reference "!<key>_S00!" with the block as its fallback, cut at its "#".
    static char reference[DESC_BLOCK_LONG];
    const int prefix = snprintf(reference, (size_t)size, "!%s_S00!", key);
    if (prefix < 0 || prefix >= size) return;
    snprintf(reference + prefix, (size_t)(size - prefix), "%s", block);
    char *hash = strchr(reference + prefix, '#');
    if (hash) *hash = 0;
    Kelvo_CopyString(text, MISSION_DESC_TEXT_BYTES, Linez_ResolveString(reference));
    mark_highlights(text, MISSION_DESC_TEXT_BYTES);
}

// Appends within the text's MISSION_DESC_TEXT_BYTES.
static void append_text(char *text, size_t *length, const char *more)
{
    const size_t room = MISSION_DESC_TEXT_BYTES - 1 - *length, n = strlen(more);
    const size_t take = n < room ? n : room;
    memcpy(text + *length, more, take);
    *length += take;
    text[*length] = 0;
}

// Items after the first "#", "$" between them; each resolved through its key with its own text
// as the fallback, joined by "$$".
static void compose_briefing(char *buffer, const char *block, int32_t battle, int32_t mission)
{
    const char *p = strchr(block, '#');
    if (!p) return;
    p++;
    size_t length = 0;
    static char reference[DESC_BLOCK_LONG + 32];
    for (int32_t item = 1;; item++) {
        while (*p == '$') p++;
        const size_t n = strcspn(p, "$");
        snprintf(reference, sizeof reference, "!S0%d0%d0%d!%.*s", (int)battle, (int)mission, (int)item, (int)n, p);
        append_text(buffer, &length, Linez_ResolveString(reference));
        p += n;
        if (!*p) break;
        append_text(buffer, &length, "$$");
    }
}

void MissionSetup_BuildBriefingText(char *buffer)
{
    if (!buffer) return;
    memset(buffer, 0, MISSION_DESC_TEXT_BYTES);
    const int32_t type = current_type();
    const MissionListEntry *entry = selected_entry(type);
    if (!entry) return;
    KelvoVfsFile *file = open_entry_file(type, entry);
    if (!file) return;
    // A name that begins "1b2m3" is battle 2, mission 3.
    char c0, c1, c2;
    int battle = 0, mission = 0;
    sscanf(entry->fileName, "%c%c%d%c%d", &c0, &c1, &battle, &c2, &mission);
    static char block[DESC_BLOCK_LONG];
    const int32_t size = read_text_block(file, block);
    File_Close(file);
    if (!size || !block[0]) return;
    compose_briefing(buffer, block, battle, mission);
    mark_highlights(buffer, MISSION_DESC_TEXT_BYTES);
}
