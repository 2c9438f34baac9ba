// Skirmish files (".skm"): the set-up's slots, option lists, names and rules, read by version and
// written as version 6, and the dialog that saves them under a typed name.
#include <stdio.h>
#include <string.h>

#include "audio/frontend_sound.h"
#include "combat_sim/mission_setup.h"
#include "combat_sim/skirmish.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_draw.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_text.h"
#include "gamedata/pilot.h"
#include "gamedata/ship_list.h"
#include "gamedata/string_table.h"
#include "host/runtime/file_io.h"
#include "mission/mission.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "platform/kelvo.h"
#include "platform/vfs.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_mission_list.h"
#include "rooms/frontend_sidebar.h"
#include "rooms/room_strings.h"

int32_t g_missionSetupPendingRandomSeed;
int32_t g_skirmishFileRandomSeed;
int32_t g_missionSetupActivePanel;
int32_t g_missionSetupSubpanelMode;
char g_missionSetupSaveNameBuffer[SKM_NAME_BYTES];

enum {
    SKM_TEAM_GOALS = 10,
    SKM_SETTINGS = 5,
    CRAFT_OPTIONS = 12,
    CRAFT_OPTIONS_ANY = 255,  // with choice kind 1: any craft of the ship list
    SAVE_NAME_FIELD = 2,
    SAVE_NAME_FONT = 10,
};
enum { MISSION_SETUP_SKM_STRINGS(ROOM_STRING_NAME) };

// A skirmish file as read, before any of it reaches the set-up.
struct SkmContents {
    char name[SKM_NAME_BYTES];
    uint32_t version;
    int32_t seed;
    CombatSimSlot slots[COMBAT_SIM_SLOTS];
    CombatSimLoadout loadouts[COMBAT_SIM_SLOTS];
    int32_t settings[SKM_SETTINGS];
    int32_t goals[SKM_TEAM_GOALS];
    char names[COMBAT_SIM_SLOTS][COMBAT_SIM_SLOT_NAME_BYTES];
    int32_t goaltype;
    int32_t setting_count, has_loadouts, has_goals, has_names;
};

struct Reader {
    const uint8_t *bytes;
    size_t size, at;
};

static int take(Reader *r, void *out, size_t size)
{
    if (r->size - r->at < size) return 0;
    memcpy(out, r->bytes + r->at, size);
    r->at += size;
    return 1;
}

// The parts of the version in file order; 0 when the bytes end before the version's last part or
// the version is newer than 6.
static int parse_skm(const uint8_t *bytes, size_t size, SkmContents *out)
{
    memset(out, 0, sizeof *out);
    Reader r = {bytes, size, 0};
    if (!take(&r, out->name, sizeof out->name) || !take(&r, &out->version, 4) || out->version > SKM_VERSION) return 0;
    if (!take(&r, &out->seed, 4) || !take(&r, out->slots, sizeof out->slots)) return 0;
    const uint32_t v = out->version;
    out->has_loadouts = v >= 4;
    out->setting_count = v <= 1 ? SKM_SETTINGS - 1 : SKM_SETTINGS;
    out->has_goals = v >= 3;
    out->has_names = v >= 5;
    if (out->has_loadouts && !take(&r, out->loadouts, sizeof out->loadouts)) return 0;
    if (!take(&r, out->settings, 4 * (size_t)out->setting_count)) return 0;
    if (out->has_goals && !take(&r, out->goals, sizeof out->goals)) return 0;
    if (out->has_names && !take(&r, out->names, sizeof out->names)) return 0;
    if (v >= 6 && !take(&r, &out->goaltype, 4)) return 0;
    out->name[SKM_NAME_BYTES - 1] = 0;
    for (auto &name : out->names) name[COMBAT_SIM_SLOT_NAME_BYTES - 1] = 0;
    return 1;
}

// "skirmish/<name>" with the name's folder separators as the file system's; 0 for a name that
// would leave the skirmish folder.
static int skirmish_path(char *out, size_t capacity, const char *name, const char *extension)
{
    if (!name || !name[0] || name[0] == '/' || name[0] == '\\') return 0;
    const int n = snprintf(out, capacity, SKIRMISH_FOLDER "/%s%s", name, extension);
    if (n < 0 || (size_t)n >= capacity) return 0;
    for (char *c = out; *c; c++)
        if (*c == '\\') *c = '/';
    for (const char *c = out; (c = strstr(c, "..")) != nullptr; c += 2)
        if ((c == out || c[-1] == '/') && (c[2] == 0 || c[2] == '/')) return 0;
    return 1;
}

// The whole file (at most a version-6 file's bytes), the user folder's copy first.
static size_t read_skirmish_file(const char *file_name, uint8_t *bytes)
{
    char path[160];
    if (!skirmish_path(path, sizeof path, file_name, "")) return 0;
    KelvoVfsFile *file = File_Open(1, path, "rb");
    if (!file) file = File_Open(0, path, "rb");
    if (!file) return 0;
    const size_t size = File_ReadPartial(file, bytes, SKM_FILE_BYTES);
    File_Close(file);
    return size;
}

static int read_skm(const char *file_name, SkmContents *out)
{
    static uint8_t bytes[SKM_FILE_BYTES];
    const size_t size = read_skirmish_file(file_name, bytes);
    return size && parse_skm(bytes, size, out);
}

int32_t MissionSetup_IsSkirmishMeleeFile(const char *file_name)
{
    static SkmContents contents;
    if (!read_skm(file_name, &contents) || contents.version < SKM_VERSION) return 0;
    return contents.goaltype;
}

static int32_t known_craft_type(int32_t craft_type) { return ShipList_EntryOfCraftType(craft_type) ? craft_type : 0; }

// The file's craft options within their tables; every other list at the skirmish defaults.
static void apply_loadout(CombatSimLoadout *o, const CombatSimLoadout *file)
{
    MissionSetup_SetSkirmishDefaultLoadout(o);
    const int32_t count = file->craftOptionCount;
    if (count >= 0 && count <= CRAFT_OPTIONS) {
        o->craftOptionCount = count;
        o->craftChoice = file->craftChoice >= 0 && file->craftChoice < count ? file->craftChoice : 0;
    } else if (count == CRAFT_OPTIONS_ANY && file->craftChoiceKind == 1 && file->craftChoice >= 0 &&
               file->craftChoice < g_shipCount) {
        o->craftChoice = file->craftChoice;
    }
    for (int32_t i = 0; i < CRAFT_OPTIONS; i++) {
        o->craftTypeOptions[i] = known_craft_type(file->craftTypeOptions[i]);
        o->craftCountOptions[i] = file->craftCountOptions[i];
        o->waveOptions[i] = file->waveOptions[i];
    }
}

static void apply_settings(const SkmContents *c)
{
    GameConfig *g = &g_gameConfig;
    g->number_of_teams = c->settings[0] >= 1 && c->settings[0] <= 8 ? (uint8_t)c->settings[0] : 2;
    g->each_team_own_region = (uint8_t)c->settings[1];
    g->environment = (uint8_t)c->settings[2];
    g->initial_distance = (uint8_t)c->settings[3];
    g->max_points = c->setting_count == SKM_SETTINGS ? (uint8_t)c->settings[4] : (uint8_t)SKM_NO_POINT_LIMIT;
    if (c->has_goals)
        for (int32_t t = 0; t < SKM_TEAM_GOALS; t++) g->team_goal[t] = (uint8_t)c->goals[t];
    else
        memset(g->team_goal, 0, 9);
    if (c->has_names) memcpy(g_combatSimSlotNames, c->names, sizeof g_combatSimSlotNames);
    g->goaltype = c->version >= SKM_VERSION ? (uint8_t)c->goaltype : 0;
}

// The image of a skirmish: the defaults, sixteen flight groups, teams named and the groups dealt
// to the teams in equal runs.
static void rebuild_skirmish_image(void)
{
    if (!Skirmish_InitMissionDefaults()) return;
    uint8_t *image = g_frontendMission;
    image[FM_HEADER + FM_HEADER_KIND] = 4;
    image[FM_FORMAT] = 18, image[FM_FORMAT + 1] = 0;
    image[FM_HEADER + FM_HEADER_BRIEFING_SIZE] = 'b';
    image[FM_GROUP_COUNT] = COMBAT_SIM_SLOTS, image[FM_GROUP_COUNT + 1] = 0;
    for (int32_t t = 0; t < 8; t++)
        Kelvo_CopyString((char *)image + FM_TEAM_RECORDS + (size_t)t * FM_TEAM_BYTES, FM_TEAM_NAME_BYTES,
                         FrontendString_Get(STRING_FIRST_TEAM_NAME + t));
    const int32_t run = COMBAT_SIM_SLOTS / g_gameConfig.number_of_teams;
    for (int32_t k = 0; k < COMBAT_SIM_SLOTS; k++)
        image[FM_GROUPS + (size_t)k * FM_GROUP_BYTES + offsetof(FlightGroup, team)] = (uint8_t)(k / run);
}

int MissionSetup_LoadSkirmishFile(const char *file_name, int32_t set_name)
{
    static SkmContents c;
    if (!read_skm(file_name, &c)) return 0;
    Kelvo_CopyString(g_frontendScratchBuffer, sizeof g_frontendScratchBuffer, c.name);
    g_missionSetupPendingRandomSeed = c.seed;
    for (int32_t s = 0; s < COMBAT_SIM_SLOTS; s++) {
        CombatSimSlot *slot = &g_combatSimSlots[s];
        *slot = c.slots[s];
        // Whoever flew it then is not in this set-up: the computer flies it until someone joins.
        slot->playerId = slot->gunnerPlayerId = 0;
        slot->craftType = (uint16_t)known_craft_type(slot->craftType);
        if (c.has_loadouts)
            apply_loadout(&g_combatSimLoadoutOptions[s], &c.loadouts[s]);
        else
            MissionSetup_SetSkirmishDefaultLoadout(&g_combatSimLoadoutOptions[s]);
    }
    apply_settings(&c);
    rebuild_skirmish_image();
    MissionSetup_CountActiveTeams();
    if (g_briefingText) MissionSetup_LoadMissionDescText(g_briefingText);
    // The choices name the slots' values again: a file's own are those of its writer (older
    // files held the values themselves), and the lists are the defaults now.
    for (int32_t s = 0; s < COMBAT_SIM_SLOTS; s++) {
        g_combatSimSlots[s].flightGroup = (int16_t)s;
        MissionSetup_SyncSlotLoadoutSelection(s);
    }
    if (set_name) {
        const size_t length = strlen(file_name);
        snprintf(g_combatSimSkirmishFileName, sizeof g_combatSimSkirmishFileName, "%.*s",
                 (int)(length > 4 ? length - 4 : 0), file_name);
    }
    return 1;
}

static int is_multiplayer(void)
{
    return g_frontendMissionSessionMode == SESSION_CLIENT || g_frontendMissionSessionMode == SESSION_HOST;
}

static void put32(uint8_t *at, int32_t value) { memcpy(at, &value, 4); }

static void build_skm(uint8_t *bytes, const char *name, int32_t user_save)
{
    memset(bytes, 0, SKM_FILE_BYTES);
    snprintf((char *)bytes, SKM_NAME_BYTES, "%s", name);
    put32(bytes + SKM_VERSION_OFFSET, SKM_VERSION);
    put32(bytes + SKM_SEED_OFFSET, g_skirmishFileRandomSeed);
    for (int32_t s = 0; s < COMBAT_SIM_SLOTS; s++) {
        CombatSimSlot slot = g_combatSimSlots[s];
        slot.playerId = slot.gunnerPlayerId = 0;
        memcpy(bytes + SKM_SLOTS_OFFSET + (size_t)s * sizeof slot, &slot, sizeof slot);
    }
    memcpy(bytes + SKM_LOADOUTS_OFFSET, g_combatSimLoadoutOptions, sizeof g_combatSimLoadoutOptions);
    const GameConfig *g = &g_gameConfig;
    const int32_t settings[SKM_SETTINGS] = {
        g->number_of_teams, g->each_team_own_region, g->environment, g->initial_distance,
        user_save && !is_multiplayer() ? (int32_t)SKM_NO_POINT_LIMIT : g->max_points};
    for (int32_t i = 0; i < SKM_SETTINGS; i++) put32(bytes + SKM_SETTINGS_OFFSET + 4 * i, settings[i]);
    for (int32_t t = 0; t < SKM_TEAM_GOALS; t++) put32(bytes + SKM_TEAM_GOALS_OFFSET + 4 * t, g->team_goal[t]);
    memcpy(bytes + SKM_SLOT_NAMES_OFFSET, g_combatSimSlotNames, sizeof g_combatSimSlotNames);
    for (int32_t s = 0; s < COMBAT_SIM_SLOTS; s++)
        bytes[SKM_SLOT_NAMES_OFFSET + (s + 1) * COMBAT_SIM_SLOT_NAME_BYTES - 1] = 0;
    put32(bytes + SKM_GOALTYPE_OFFSET, g->goaltype);
}

static int skirmish_file_exists(const char *path)
{
    for (int32_t root = 1; root >= 0; root--) {
        KelvoVfsFile *file = File_Open(root, path, "rb");
        if (file) {
            File_Close(file);
            return 1;
        }
    }
    return 0;
}

// The skirmish folder and the name's own folder under it in the user folder.
static void make_folders(const char *path)
{
    if (!g_fileState.vfs) return;
    char folder[160];
    Kelvo_CopyString(folder, sizeof folder, path);
    for (char *c = folder; *c; c++)
        if (*c == '/') {
            *c = 0;
            KelvoVfs_CreateDirectory(g_fileState.vfs, 1, folder);
            *c = '/';
        }
}

int MissionSetup_SaveSkirmishFile(const char *name, int32_t user_save)
{
    char path[160];
    if (!skirmish_path(path, sizeof path, name, ".skm")) return 0;
    if (user_save && skirmish_file_exists(path) && g_missionSetupSubpanelMode == 0) {
        g_missionSetupSubpanelMode = 1;
        return 0;
    }
    static uint8_t bytes[SKM_FILE_BYTES];
    build_skm(bytes, name, user_save);
    make_folders(path);
    KelvoVfsFile *file = File_OpenReplacement(1, path);
    if (!file) return 0;
    const int written = File_WriteCount(file, bytes, SKM_FILE_BYTES);
    if (!File_CloseReplacement(file, 1, path, written)) return 0;
    MissionSetup_LoadMissionList(Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE));
    return 1;
}

// The typed name saved and made the current skirmish's; the lobby hears of it; back to the teams.
// A save that only raised the overwrite question keeps the dialog open to show it.
void MissionSetup_FinishSaveSkirmishDialog(void)
{
    if (!MissionSetup_SaveSkirmishFile(g_missionSetupSaveNameBuffer, 1) && g_missionSetupSubpanelMode == 1) return;
    g_missionSetupSubpanelMode = 0;
    Kelvo_CopyString(g_combatSimSkirmishFileName, sizeof g_combatSimSkirmishFileName, g_missionSetupSaveNameBuffer);
    if (is_multiplayer() && Net_IsHost()) {
        MissionSetup_BroadcastStatePacket(0);
        MissionSetup_BroadcastSkirmishMetadata();
    }
    g_activeTextFieldId = 0;
    g_missionSetupActivePanel = 1;
    g_frontendRightBarAnimState = 0;
    FrontendSound_PlayUISound("panelarm", 1, 0, 255, g_gameConfig.sfx_datapad_volume * 12, 63);
}

int MissionSetup_UpdateSaveSkirmishDialog(void)
{
    // Characters a file name may not hold, and the full stop that would start an extension.
    static const char refused[] = "\\*$~|:<>?/\t\".";
    FrontendRect panel, box;
    FrontendDraw_RectAssign(&panel, 72, 75, 440, 348);
    FrontendDraw_AddDirtyRect(&panel);
    FrontendText_Draw(SAVE_NAME_FONT, FrontendString_Get(STRING_SAVE_TITLE), 204, 135, g_colorLightBlue);
    FrontendDraw_RectAssign(&box, 84, 150, 428, 165);
    FrontendDraw_FillRectTranslucent(&box, 0, 0, g_colorSlateBlue);
    g_missionSetupSaveNameBuffer[SKM_NAME_BYTES - 1] = 0;
    if (g_missionSetupSubpanelMode == 1) {
        FrontendText_Draw(SAVE_NAME_FONT, g_missionSetupSaveNameBuffer, box.x0 + 2, box.y0 + 2, g_colorPaleBlue);
        FrontendText_Draw(SAVE_NAME_FONT, FrontendString_Get(STRING_OVERWRITE), 86, 175, g_colorRed);
        // Enter answers the question (the second save writes); Escape stays for the room, and
        // the name is not edited meanwhile.
        const int32_t c = Keyboard_PeekChar();
        if (c && c != 27) {
            Keyboard_DiscardChar();
            if (c == FRONTEND_TEXT_FIELD_ENTER) MissionSetup_FinishSaveSkirmishDialog();
        }
        return 1;
    }
    g_activeTextFieldId = SAVE_NAME_FIELD;
    if (FrontendText_DrawEditableField(&box, g_missionSetupSaveNameBuffer, SKM_NAME_BYTES, SAVE_NAME_FIELD,
                                       SAVE_NAME_FONT, refused))
        MissionSetup_FinishSaveSkirmishDialog();
    return 1;
}
