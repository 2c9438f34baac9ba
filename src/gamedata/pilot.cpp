#include "gamedata/pilot.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "frontend/frontend_file_list.h"
#include "gamedata/ship_list.h"
#include "gamedata/string_table.h"
#include "host/runtime/file_io.h"
#include "host/runtime/memory.h"
#include "host/runtime/string.h"
#include "platform/kelvo.h"
#include "platform/log.h"

PilotRecord g_pilotData;

enum { PILOT_PATH_BYTES = 128, USER_ROOT = 1, MAX_PILOT_NUMBER = 10000 };

static PilotRecord scratch;
// A file shorter than a record is never saved back over itself.
static char short_file[PILOT_PATH_BYTES];

int32_t Pilot_GetInt(const PilotRecord *record, int32_t offset)
{
    if (offset < 0 || offset > PILOT_RECORD_BYTES - 4) return 0;
    const uint8_t *p = record->bytes + offset;
    return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

int32_t Pilot_CurrentMission(void) { return Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CAMPAIGN_MISSION); }

int32_t Pilot_CurrentModeMission(void)
{
    const int32_t mode = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE);
    return mode >= 0 && mode < 8 ? Pilot_GetInt(&g_pilotData, PILOT_OFFSET_MODE_MISSIONS + 4 * mode) : 0;
}

void Pilot_SetInt(PilotRecord *record, int32_t offset, int32_t value)
{
    if (offset < 0 || offset > PILOT_RECORD_BYTES - 4) return;
    uint8_t *p = record->bytes + offset;
    for (int i = 0; i < 4; i++) p[i] = (uint8_t)((uint32_t)value >> (8 * i));
}

uint8_t *Pilot_MissionProgressRecord(PilotRecord *record, int32_t id)
{
    if (!record || id < 0) return nullptr;
    const int64_t at = PILOT_OFFSET_MISSION_RECORDS + (int64_t)PILOT_MISSION_RECORD_BYTES * id;
    if (at + PILOT_MISSION_RECORD_BYTES > PILOT_OFFSET_KNOWN_CRAFT) return nullptr;
    return record->bytes + at;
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
int Pilot_NextFreeFileName(const char *name, char *out, size_t size)
{
    for (int32_t n = 0; n < MAX_PILOT_NUMBER; n++) {
        if (!pilot_file_name(name, n, out, size)) return 0;
        // A folder of that name is the user's too: the name is taken.
        if (File_Exists(USER_ROOT, out) && !file_exists(out))
            Kelvo_LogWarn("qor.pilot", "pilot file '%s' is not a file that can be read; it is left as it is", out);
        if (!File_Exists(USER_ROOT, out)) return 1;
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
    for (FrontendFileListNode *node = list->first; node && !found; node = node->next) {
        if (!file_holds_name(node->name, name)) continue;
        Kelvo_CopyString(out, size, node->name);
        found = 1;
    }
    FrontendFileList_Free(list);
    return found;
}

static char lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

// "<prefix><digits>.plt", ignoring case: a file the numbering made for the pilot's name.
static int named_after(const char *file, const char *prefix)
{
    size_t length = strlen(prefix), at = length;
    for (size_t i = 0; i < length; i++)
        if (lower(file[i]) != lower(prefix[i])) return 0;
    while (file[at] >= '0' && file[at] <= '9') at++;
    return at > length && Qor_Stricmp(file + at, ".plt") == 0;
}

// A file no lookup by name can find: cut inside its name (zero-length included), or holding a
// name that is no name at all (empty, unterminated or with control bytes).
static int file_is_damaged(const char *path, int32_t *out_size)
{
    KelvoVfsFile *file = File_Open(USER_ROOT, path, "rb");
    if (!file) return 0;
    *out_size = File_GetSize(file);
    char stored[PILOT_NAME_BYTES] = {0};
    const uint32_t count = File_ReadPartial(file, stored, PILOT_NAME_BYTES);
    File_Close(file);
    const size_t length = strnlen(stored, count);
    if (length == 0 || length == count) return 1;
    for (size_t i = 0; i < length; i++)
        if ((uint8_t)stored[i] < 32 || stored[i] == 127) return 1;
    return 0;
}

// "<file>.bad", else "<file>.<n>.bad": a name no file holds yet.
static int free_bad_name(const char *path, char *out, size_t size)
{
    for (int32_t n = 1; n < 100; n++) {
        int written = n == 1 ? snprintf(out, size, "%s.bad", path) : snprintf(out, size, "%s.%d.bad", path, n);
        if (written <= 0 || (size_t)written >= size) return 0;
        if (!file_exists(out)) return 1;
    }
    return 0;
}

// The damaged files of the pilot's name are moved aside whole, so that a new pilot of that name
// never writes over what is left of the old one, and the log says where it went.
static void set_aside_damaged_files(const char *name)
{
    char prefix[PILOT_PATH_BYTES];
    if (!pilot_file_name(name, 0, prefix, sizeof prefix)) return;
    prefix[strlen(prefix) - strlen("0.plt")] = 0;
    FrontendFileList *list = FrontendFileList_BuildSorted(USER_ROOT, "*.plt");
    if (!list) return;
    for (FrontendFileListNode *node = list->first; node; node = node->next) {
        int32_t size = 0;
        if (!named_after(node->name, prefix) || !file_is_damaged(node->name, &size)) continue;
        char kept[PILOT_PATH_BYTES + 16];
        if (free_bad_name(node->name, kept, sizeof kept) && File_Rename(USER_ROOT, node->name, kept) == 0)
            Kelvo_LogWarn("qor.pilot", "pilot file '%s' is damaged (%d of %d bytes, no readable name); kept as '%s'",
                          node->name, (int)size, (int)PILOT_RECORD_BYTES, kept);
        else
            Kelvo_LogWarn("qor.pilot", "pilot file '%s' is damaged (%d of %d bytes, no readable name); left as it is",
                          node->name, (int)size, (int)PILOT_RECORD_BYTES);
    }
    FrontendFileList_Free(list);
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

void Pilot_SetDisplayTitle(PilotRecord *record)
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
    if (!loaded && name && name[0]) set_aside_damaged_files(name);
    if (!g_pilotData.bytes[PILOT_OFFSET_TITLE]) Pilot_SetDisplayTitle(&g_pilotData);
    return loaded;
}

int Pilot_LoadFile(const char *file_name)
{
    if (!file_name || !load_file(file_name)) return 0;
    return 1;
}

// Writes beside the target and renames over it, so an interrupted save keeps the old file.
int Pilot_WriteRecordFile(const char *path, const PilotRecord *record)
{
    KelvoVfsFile *file = File_OpenReplacement(USER_ROOT, path);
    if (!file) return 0;
    return File_CloseReplacement(file, USER_ROOT, path, File_WriteCount(file, record->bytes, PILOT_RECORD_BYTES));
}

int Pilot_Save(int use_temporary_name)
{
    char name[PILOT_NAME_BYTES + 1];
    record_name(&g_pilotData, name);
    if (!name[0]) return 0;
    char path[PILOT_PATH_BYTES];
    if (use_temporary_name)
        Kelvo_CopyString(path, sizeof path, "__temp__.tmp");
    else if (!find_file_by_name(name, path, sizeof path) && !Pilot_NextFreeFileName(name, path, sizeof path))
        return 0;
    if (short_file[0] && strcmp(path, short_file) == 0) {
        Kelvo_LogWarn("qor.pilot", "pilot file '%s' was short when loaded; keeping it as it is", path);
        return 0;
    }
    return Pilot_WriteRecordFile(path, &g_pilotData);
}

void Pilot_GetShortFile(char *out, size_t size) { Kelvo_CopyString(out, size, short_file); }
void Pilot_SetShortFile(const char *path) { Kelvo_CopyString(short_file, sizeof short_file, path ? path : ""); }

void Pilot_ResetRecord(void)
{
    memset(&g_pilotData, 0, sizeof g_pilotData);
    short_file[0] = 0;
}

const PilotServiceRecordLayout g_pilotServiceRecords[3] = {
    {70726, 70734, 70766, 70790, 76934, 83078, 90398, 90422, 90434, 90410},
    {131602, 131610, 131646, 133714, 139858, 146002, 151278, 151302, 151314, 151290},
    {111310, 111318, 111358, 115470, 121614, 127758, 130990, 131014, 131026, 131002},
};
