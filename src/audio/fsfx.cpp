#include "audio/fsfx.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "audio/sound.h"
#include "combat/collision.h"
#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "flight/flight_trace.h"
#include "flight/flight_view.h"
#include "host/runtime/file_io.h"
#include "host/runtime/random.h"
#include "host/runtime/string.h"
#include "host/runtime/trig2.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "options/game_config.h"
#include "platform/kelvo.h"

int32_t g_sfxIds[FSFX_SLOT_COUNT];
char g_fsfxSfxNameTable[FSFX_SLOT_COUNT][32];
uint8_t g_fsfxBaseVolumeBySfxSlot[FSFX_TABLE_SLOTS];
uint16_t g_fsfxMinDistanceOrRolloffBySfxSlot[FSFX_TABLE_SLOTS];
const char g_fsfxWaveDir[] = "wave\\";
uint8_t g_fsfxLoaded;
uint16_t g_fsfxMissionVoiceFgSlots[FSFX_MISSION_VOICE_SETS];
int32_t g_fsfxMissionVoiceBaseSfxSlot[FSFX_MISSION_VOICE_SETS];
int32_t g_fsfxLoadedWingmanVoiceCount;
uint8_t g_fsfxEnemyWarheadAttackCalloutPlayed;
uint8_t g_fsfxEnemyFighterAttackCalloutPlayed;
int32_t g_fsfxLocalPlayerTargetedProjectileFriendlyHitCount;
FsfxVoiceSetName g_fsfxCharacterVoiceSets[FSFX_CHARACTER_SETS];
char g_fsfxOfficerLists[FSFX_OFFICER_LISTS][64];

static const uint16_t g_fsfxDefaultMinDistanceOrRolloff = 8192;

struct SlotRange {
    int16_t first, last;
    uint16_t value;
};

static const SlotRange default_volumes[] = {{0, 3, 0},       {4, 93, 127},   {94, 100, 96},
                                            {101, 138, 127}, {139, 139, 64}, {140, 195, 127}};
static const SlotRange default_distances[] = {
    {0, 3, 0},         {4, 6, 8192},      {7, 11, 10240},    {12, 14, 12288},   {15, 17, 8192},    {18, 20, 10240},
    {21, 23, 8192},    {24, 24, 49152},   {25, 33, 24576},   {34, 34, 8192},    {35, 39, 24576},   {40, 138, 8192},
    {139, 139, 4096},  {140, 176, 8192},  {177, 180, 16384}, {181, 183, 20480}, {184, 185, 16384}, {186, 186, 24576},
    {187, 187, 20480}, {188, 189, 16384}, {190, 190, 8192},  {191, 191, 12288}, {192, 192, 8192},  {193, 193, 16384},
    {194, 194, 24576}, {195, 195, 8192},
};

static int fill_default_tables(void)
{
    for (const SlotRange &r : default_volumes)
        for (int s = r.first; s <= r.last; s++) g_fsfxBaseVolumeBySfxSlot[s] = (uint8_t)r.value;
    for (const SlotRange &r : default_distances)
        for (int s = r.first; s <= r.last; s++) g_fsfxMinDistanceOrRolloffBySfxSlot[s] = r.value;
    for (int i = 0; i < FSFX_SLOT_COUNT; i++) g_sfxIds[i] = -1;
    for (int i = 0; i < FSFX_MISSION_VOICE_SETS; i++)
        g_fsfxMissionVoiceFgSlots[i] = 0xFFFF, g_fsfxMissionVoiceBaseSfxSlot[i] = FSFX_WINGMAN_VOICE_SLOT;
    return 1;
}
static const int tables_ready = fill_default_tables();

// ---- Voice categories ----------------------------------------------------------------------------

const uint8_t g_fsfxVoiceCategoryBaseOffset[FSFX_VOICE_CATEGORIES] = {
    0,   12,  31,  43,  44,  45,  47,  50,  60,  64,  66,  67,  73,  76,  78,  80,  81,  82,  83,  89, 94,
    101, 102, 105, 106, 122, 132, 133, 145, 146, 147, 153, 154, 155, 156, 167, 168, 169, 185, 188, 189};
const uint8_t g_fsfxVoiceCategoryVariantCount[FSFX_VOICE_CATEGORIES] = {
    12, 19, 12, 1,  1,  2, 3,  10, 4, 2, 1, 6, 3, 2,  2, 1, 1,  1, 6, 5, 7,
    1,  3,  1,  16, 10, 1, 12, 1,  1, 6, 1, 1, 1, 11, 1, 1, 16, 3, 1, 7};
const uint8_t g_fsfxVoiceCategoryRepeatThreshold[FSFX_VOICE_CATEGORIES] = {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                                           0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 0,
                                                                           1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 0};
const uint8_t g_fsfxVoiceCategoryLoadFlags[FSFX_VOICE_CATEGORIES] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                                     1, 1, 1, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1,
                                                                     1, 1, 1, 0, 0, 0, 1, 0, 0, 1, 1, 1, 1};

static int category_of_line(int32_t line)
{
    for (int k = FSFX_VOICE_CATEGORIES - 1; k >= 0; k--)
        if (line >= g_fsfxVoiceCategoryBaseOffset[k]) return k;
    return 0;
}

// ---- Sound lists ---------------------------------------------------------------------------------

static int is_blank(char c) { return c == ' ' || c == '\t'; }

int32_t fsfx_ParseSfxListLine(const char *line, char *name, int32_t name_size, int32_t *volume, int32_t *distance)
{
    if (!line || !name || name_size <= 0) return 0;
    const char *p = line;
    while (is_blank(*p)) p++;
    int32_t n = 0;
    while (*p && !is_blank(*p)) {
        if (n < name_size - 1) name[n++] = *p;
        p++;
    }
    name[n] = 0;
    if (n == 0) return 0;
    while (is_blank(*p)) p++;
    if (*p >= '0' && *p <= '9') {
        int32_t v = 0;
        while (*p >= '0' && *p <= '9') v = v < 100000 ? v * 10 + (*p++ - '0') : (p++, v);
        if (volume) *volume = v > 127 ? 127 : v;
        while (is_blank(*p)) p++;
        // The distance's digits stop at any letter but a-f and F.
        int32_t d = 0, digits = 0;
        for (;; p++, digits++) {
            int32_t k;
            if (*p >= '0' && *p <= '9')
                k = *p - '0';
            else if (*p >= 'a' && *p <= 'f')
                k = *p - 'a' + 10;
            else if (*p == 'F')
                k = 15;
            else
                break;
            d = (d & 0x0FFFFFFF) * 16 + k;
        }
        if (digits && distance) *distance = d > 0xFFFF ? 0xFFFF : d;
    }
    return 1;
}

static int voice_category_filter;  // on while the wingman voice blocks load

static int flyby_slot_of_other_mode(int32_t s)
{
    if (s < 101 || s > 112) return 0;
    return g_sound3DEnabled ? (s & 1) : !(s & 1);
}

static int32_t load_list_line(const char *line, int32_t s, int32_t first_slot, const char *folder)
{
    char name[256];
    int32_t distance =
        s < FSFX_TABLE_SLOTS ? g_fsfxMinDistanceOrRolloffBySfxSlot[s] : g_fsfxDefaultMinDistanceOrRolloff;
    int32_t given_volume = -1, given_distance = -1;
    fsfx_ParseSfxListLine(line, name, sizeof name, &given_volume, &given_distance);
    if (given_distance >= 0) distance = given_distance;
    if ((!g_flightConfVoiceEnabled && s > 196) || flyby_slot_of_other_mode(s)) return 0;
    if (g_sfxIds[s] >= 0) return 1;
    if (strlen(name) >= sizeof g_fsfxSfxNameTable[0]) return 0;
    Kelvo_CopyString(g_fsfxSfxNameTable[s], sizeof g_fsfxSfxNameTable[s], name);
    if (voice_category_filter &&
        !g_fsfxVoiceCategoryLoadFlags[category_of_line((s - first_slot) % FSFX_VOICE_BLOCK_LINES)])
        return 0;
    char path[320];
    // A name without an extension is a WAV file of that name.
    snprintf(path, sizeof path, "%s%s%s", folder ? folder : "", name, strchr(name, '.') ? "" : ".wav");
    if (Sound_LoadEffect(path, name, (uint16_t)distance)) {
        g_sfxIds[s] = 0;
        g_fsfxLoaded = 1;
        if (s < FSFX_TABLE_SLOTS) {
            if (given_volume >= 0) g_fsfxBaseVolumeBySfxSlot[s] = (uint8_t)given_volume;
            if (given_distance >= 0) g_fsfxMinDistanceOrRolloffBySfxSlot[s] = (uint16_t)given_distance;
        }
    }
    return 1;
}

// The whole text of a game-data file, NUL-terminated; null when it does not open.
static char *read_text(int32_t root, const char *path)
{
    KelvoVfsFile *file = path ? File_Open(root, path, "rb") : nullptr;
    if (!file) return nullptr;
    int32_t size = File_GetSize(file);
    if (size < 0) size = 0;
    char *text = (char *)malloc((size_t)size + 1);
    if (text && size && !File_ReadCount(file, text, (uint32_t)size)) {
        free(text);
        text = nullptr;
    }
    File_Close(file);
    if (text) text[size] = 0;
    return text;
}

int32_t fsfx_LoadSfxList(const char *list_path, int32_t first_slot, const char *wave_folder)
{
    char *text = read_text(0, list_path);
    if (!text) return 0;
    int32_t counted = 0, s = first_slot;
    for (char *p = text; *p;) {
        char line[256];
        int32_t n = 0;
        while (*p && *p != '\n' && *p != '\r') {
            if (n < 255) line[n++] = *p;
            p++;
        }
        line[n] = 0;
        if (*p) p++;
        char name[2];
        if (!fsfx_ParseSfxListLine(line, name, sizeof name, nullptr, nullptr)) continue;
        if (s >= 0 && s < FSFX_SLOT_COUNT) counted += load_list_line(line, s, first_slot, wave_folder);
        s++;
    }
    free(text);
    for (int32_t i = 0; i < FSFX_SLOT_COUNT; i++)
        g_sfxIds[i] = g_fsfxSfxNameTable[i][0] ? Sound_FindEffectByName(g_fsfxSfxNameTable[i]) : -1;
    return counted;
}

int32_t fsfx_ClearSfxNameTable(void)
{
    memset(g_fsfxSfxNameTable, 0, sizeof g_fsfxSfxNameTable);
    return 0;
}

void fsfx_UnloadAllEffects_Thunk(void) { Sound_UnloadAllEffects(); }

// ---- Mission voices ------------------------------------------------------------------------------

int32_t fsfx_LoadVoiceSetTable(const char *path)
{
    memset(g_fsfxCharacterVoiceSets, 0, sizeof g_fsfxCharacterVoiceSets);
    memset(g_fsfxOfficerLists, 0, sizeof g_fsfxOfficerLists);
    char *text = read_text(3, path);
    if (!text) return 0;
    int ok = 1;
    for (char *line = strtok(text, "\r\n"); line; line = strtok(nullptr, "\r\n")) {
        while (is_blank(*line)) line++;
        if (!*line || *line == '#') continue;
        char kind[16], name[64], list[64];
        int index = -1;
        if (sscanf(line, "%15s %d %63s %63s", kind, &index, name, list) == 4 && strcmp(kind, "character") == 0 &&
            index >= 0 && index < FSFX_CHARACTER_SETS && strlen(name) < sizeof g_fsfxCharacterVoiceSets[0].name) {
            Kelvo_CopyString(g_fsfxCharacterVoiceSets[index].name, sizeof g_fsfxCharacterVoiceSets[index].name, name);
            Kelvo_CopyString(g_fsfxCharacterVoiceSets[index].list, sizeof g_fsfxCharacterVoiceSets[index].list, list);
        } else if (sscanf(line, "%15s %d %63s", kind, &index, list) == 3 && strcmp(kind, "officer") == 0 &&
                   index >= 0 && index < FSFX_OFFICER_LISTS) {
            snprintf(g_fsfxOfficerLists[index], sizeof g_fsfxOfficerLists[index], "%s", list);
        } else if (strcmp(line, "velmora-voice-sets 1") != 0) {
            ok = 0;
        }
    }
    free(text);
    if (!ok) {
        memset(g_fsfxCharacterVoiceSets, 0, sizeof g_fsfxCharacterVoiceSets);
        memset(g_fsfxOfficerLists, 0, sizeof g_fsfxOfficerLists);
    }
    return ok;
}

int32_t fsfx_MissionVoiceListPath(const char *mission_file, char *out, int32_t out_size)
{
    if (!mission_file || !out || out_size <= 0) return 0;
    out[0] = 0;
    const char *name = strchr(mission_file, '\\');
    name = name ? name + 1 : mission_file;
    const char *dot = strrchr(name, '.');
    if (!dot) return 0;
    int n = snprintf(out, (size_t)out_size, "%sMissionVoice\\%.*slst", g_fsfxWaveDir, (int)(dot - name + 1), name);
    if (n < 0 || n >= out_size) {
        out[0] = 0;
        return 0;
    }
    return 1;
}

static void load_wingman_list(const char *file, int32_t block)
{
    char path[128];
    snprintf(path, sizeof path, "%s%s", g_fsfxWaveDir, file);
    fsfx_LoadSfxList(path, FSFX_WINGMAN_VOICE_SLOT + FSFX_VOICE_BLOCK_LINES * block, g_fsfxWaveDir);
}

int32_t fsfx_NumberedVoiceSet(const char *name)
{
    if ((name[0] != 'S' && name[0] != 's') || (name[1] != 'P' && name[1] != 'p')) return 0;
    int n = atoi(name + 2);
    char check[8];
    snprintf(check, sizeof check, "%d", n);
    return n >= 1 && n <= 12 && strcmp(check, name + 2) == 0 ? n : 0;
}

static int character_set(const char *name)
{
    for (int i = 0; i < FSFX_CHARACTER_SETS; i++)
        if (g_fsfxCharacterVoiceSets[i].name[0] && Qor_Stricmp(g_fsfxCharacterVoiceSets[i].name, name) == 0) return i;
    return -1;
}

static int32_t local_player_group(void)
{
    for (int32_t g = 0; g < g_missionHeader.flightGroupCount && g < MISSION_MAX_FLIGHT_GROUPS; g++)
        if (g_missionFlightGroups[g].boundPlayer == g_localPlayer) return g;
    return -1;
}

struct WingmanWalk {
    int32_t block;
    int32_t cursor;
    uint8_t used[13];   // generic sets given out in this mission
    uint8_t named[13];  // numbered sets some group of the squadron names
};

void fsfx_WingmanListName(int32_t n, char *out, int32_t out_size)
{
    if (!out || out_size <= 0) return;
    if (n == 0)
        snprintf(out, (size_t)out_size, "KSP1.LST");
    else
        snprintf(out, (size_t)out_size, "RSPQOR%d.LST", (int)n);
}

static void give_generic_set(WingmanWalk *w)
{
    char file[32];
    if (g_localPlayer >= 0 && g_players[g_localPlayer].iff == 1) {
        fsfx_WingmanListName(0, file, sizeof file);
    } else {
        int pick = 0;
        for (int i = 0; i < 12; i++) {
            pick = (w->cursor + i) % 12 + 1;
            if (!w->used[pick] && !w->named[pick]) break;
        }
        w->used[pick] = 1;
        w->cursor = pick % 12;
        fsfx_WingmanListName(pick, file, sizeof file);
    }
    int voice = g_gameConfig.voice_pilot;
    if (voice == 2 || (voice == 1 && (w->block & 1))) load_wingman_list(file, w->block);
    w->block++;
}

static void load_wingmen(void)
{
    int32_t own = local_player_group();
    if (own < 0) return;
    uint8_t squadron = g_missionFlightGroups[own].unitTag;
    if (!squadron) return;
    WingmanWalk w;
    memset(&w, 0, sizeof w);
    w.cursor = (int32_t)(GameRand2() % 12);
    int32_t groups = g_missionHeader.flightGroupCount;
    if (groups > MISSION_MAX_FLIGHT_GROUPS) groups = MISSION_MAX_FLIGHT_GROUPS;
    for (int32_t g = 0; g < groups; g++) {
        const FlightGroup *fg = &g_missionFlightGroups[g];
        if (fg->unitTag != squadron) continue;
        int c = character_set(fg->text3581);
        int n = c == 3 ? 10 : fsfx_NumberedVoiceSet(fg->text3581);
        if (n) w.named[n] = 1;
    }
    voice_category_filter = 1;
    for (int32_t g = 0; g < groups && w.block < FSFX_WINGMAN_BLOCKS; g++) {
        const FlightGroup *fg = &g_missionFlightGroups[g];
        if (fg->unitTag != squadron) continue;
        int c = character_set(fg->text3581);
        int n = c == 3 ? 10 : c < 0 ? fsfx_NumberedVoiceSet(fg->text3581) : 0;
        int craft = fg->craftCount;
        if (c >= 0 || n) {
            int entry = c >= 0 && c < 3 ? c : c == 3 ? 3 : 3 + n;
            int again = c < 0 && g_fsfxMissionVoiceFgSlots[entry] != 0xFFFF;
            if (c >= 0 && c < 3)
                load_wingman_list(g_fsfxCharacterVoiceSets[c].list, w.block);
            else {
                char file[32];
                fsfx_WingmanListName(n, file, sizeof file);
                load_wingman_list(file, w.block);
            }
            g_fsfxMissionVoiceFgSlots[entry] = (uint16_t)g;
            g_fsfxMissionVoiceBaseSfxSlot[entry] = FSFX_WINGMAN_VOICE_SLOT + FSFX_VOICE_BLOCK_LINES * w.block;
            w.block++;
            if (again) continue;  // a numbered set named twice gives its group no further blocks
            craft--;
        }
        for (int k = 0; k < craft && w.block < FSFX_WINGMAN_BLOCKS; k++) give_generic_set(&w);
    }
    voice_category_filter = 0;
    g_fsfxLoadedWingmanVoiceCount = w.block;
}

static int voice_set_table_read;

int32_t fsfx_OfficerListIndex(uint8_t voice_byte) { return voice_byte <= 2 ? voice_byte : voice_byte == 8 ? 3 : -1; }

void fsfx_LoadMissionVoiceSfx(void)
{
    g_fsfxEnemyWarheadAttackCalloutPlayed = 0;
    g_fsfxEnemyFighterAttackCalloutPlayed = 0;
    g_fsfxLocalPlayerTargetedProjectileFriendlyHitCount = 0;
    if (!g_flightConfVoiceEnabled || !g_gameConfig.voice_volume) return;
    if (!voice_set_table_read) voice_set_table_read = 1, fsfx_LoadVoiceSetTable("audio/voice_sets.txt");
    char path[300];
    if (g_gameConfig.voice_special && fsfx_MissionVoiceListPath(g_currentMissionFile, path, sizeof path))
        fsfx_LoadSfxList(path, FSFX_MISSION_VOICE_SLOT, g_fsfxWaveDir);
    if (g_gameConfig.voice_tactical_officer && !g_obstacleCourseModeActive) {
        const int32_t list = fsfx_OfficerListIndex(g_missionHeader.voiceFlag);
        if (list >= 0 && g_fsfxOfficerLists[list][0]) {
            snprintf(path, sizeof path, "%s%s", g_fsfxWaveDir, g_fsfxOfficerLists[list]);
            fsfx_LoadSfxList(path, FSFX_OFFICER_SLOT, g_fsfxWaveDir);
        }
    }
    g_fsfxLoadedWingmanVoiceCount = 0;
    if (g_gameConfig.voice_pilot && g_missionHeader.flightGroupCount > 0) load_wingmen();
}

// ---- Reset and explosions ------------------------------------------------------------------------

static uint8_t small_explosion_used[8];
static int32_t g_fsfxSmallExplosionRemainingChoices;

int32_t fsfx_PickRandomSmallExplosionSfx(void)
{
    if (g_fsfxSmallExplosionRemainingChoices <= 0) {
        memset(small_explosion_used, 0, sizeof small_explosion_used);
        g_fsfxSmallExplosionRemainingChoices = 8;
    }
    uint32_t k;
    do k = GameRand2() & 7;
    while (small_explosion_used[k]);
    small_explosion_used[k] = 1;
    g_fsfxSmallExplosionRemainingChoices--;
    return 25 + (int32_t)k;
}

void fsfx_ResetFlightSfxState(int32_t clear_slots)
{
    if (g_fsfxCurrentVoiceSfxSlot > 0 && g_fsfxCurrentVoiceSfxSlot < FSFX_SLOT_COUNT)
        Sound_StopOldestInstance(g_sfxIds[g_fsfxCurrentVoiceSfxSlot]);
    g_fsfxCurrentVoiceSfxSlot = 0;
    if (clear_slots) {
        for (int32_t i = 0; i < FSFX_SLOT_COUNT; i++) g_sfxIds[i] = -1;
        g_fsfxLoaded = 0;
    }
    memset(g_fsfxVoiceLinePlayCounts, 0, sizeof g_fsfxVoiceLinePlayCounts);
    memset(g_fsfxTacOfficerLastSpeakSecondsByObj, 0, sizeof g_fsfxTacOfficerLastSpeakSecondsByObj);
    g_fsfxVoiceQueueCount = 0;
    g_nextNearbyWeaponSfxScanTime = 0;
    g_fsfxSmallExplosionRemainingChoices = 0;
}
