// The set-up room's slot editor: the edited slot's name, team, points, pilot, skill, craft and
// loadout, each value stepped by clicks; and the craft list that a change of craft opens.
#include <stdio.h>
#include <string.h>

#include "combat_sim/mission_setup.h"
#include "frontend/frontend_button.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_scrollbar.h"
#include "frontend/frontend_text.h"
#include "gamedata/ship_list.h"
#include "gamedata/string_table.h"
#include "mission/mission.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_net.h"
#include "rooms/frontend_sidebar.h"
#include "rooms/room_strings.h"
#include "rooms/tech_library.h"

int32_t g_missionSetupSelectedCraftCategory;
int32_t g_missionSetupCraftListScrollOffset;
int32_t g_missionSetupFilteredCraftCount;
int32_t g_missionSetupDisplayedCraftOrdinal;

enum {
    FONT = 10,
    ROW = 15,
    LABEL_RIGHT = 214,
    VALUE_X = 224,
    NAME_FIELD = 1,
    NAME_FIELD_BYTES = 10,
    CRAFT_LIST_ROWS = 16,
    CRAFT_LIST_BUTTONS = 80,
    MAX_AI_SKILL = 5,
    MAX_CRAFT_COUNT = 6,
    MAX_EXTRA_WAVES = 18,
    UNLIMITED_WAVES = 99,
};

enum { MISSION_SETUP_SLOT_EDITOR_STRINGS(ROOM_STRING_NAME) };

static int single(void) { return g_frontendMissionSessionMode == SESSION_SINGLE; }

// ---- Craft facts from the ship list ----

static const ShipListEntry *entry_of(int32_t craft_type)
{
    if (!g_shipList || g_shipCount <= 0) return nullptr;
    if (craft_type == 0) return &g_shipList[0];
    return ShipList_EntryOfCraftType(craft_type);
}

int32_t MissionSetup_CraftFlyability(int32_t craft_type)
{
    const ShipListEntry *e = craft_type ? entry_of(craft_type) : nullptr;
    return e ? e->flyable : 0;
}

int32_t MissionSetup_CraftCategory(int32_t craft_type)
{
    const ShipListEntry *e = entry_of(craft_type);
    return e ? e->category : 0;
}

// Reading where the paste's and the pick's rules differ: a role is kept when the category's own
// role table allows it (freighters 0-4, starships 0-3), so both give the same slot.
int32_t MissionSetup_LimitRoleToCategory(int32_t category, int32_t role)
{
    switch (category) {
        case 3:
            return role == 0 || role == 5 || role == 6 ? role : 0;
        case 4:
        case 10:
            return 0;
        case 5:
            return role > 4 ? 1 : role;
        case 6:
            return role > 3 ? 1 : role;
        case 7:
        case 8:
        case 9:
            return role > 2 ? 1 : role;
        default:
            return role;
    }
}

static int role_allowed(int32_t category, int32_t role)
{
    if (role < 0 || role > 6) return 0;
    return role == 0 || MissionSetup_LimitRoleToCategory(category, role) == role;
}

int32_t MissionSetup_StepRole(int32_t category, int32_t role, int32_t direction)
{
    if (direction > 0) {
        for (int32_t r = role + 1; r <= 6; r++)
            if (role_allowed(category, r)) return r;
        return 0;
    }
    for (int32_t r = (role <= 0 ? 6 : role - 1); r >= 0; r--)
        if (role_allowed(category, r)) return r;
    return 0;
}

void MissionSetup_FitSlotToCraftCategory(CombatSimSlot *s, int32_t category, int32_t picked)
{
    if (category == 6 || category == 7) {
        s->extraWaves = 0;
        s->craftCount = 1;
        if (picked) s->isPrimary = 1;
    } else if (category == 4 && !picked) {
        s->extraWaves = s->beam = s->countermeasure = s->role = 0;
        return;
    } else if (category == 8 && picked) {
        s->extraWaves = 0;
    }
    if (category == 1 || category == 2) return;
    if (picked && category != 6 && category != 7) s->isPrimary = 1;
    s->beam = s->countermeasure = 0;
    s->role = (uint8_t)MissionSetup_LimitRoleToCategory(category, s->role);
}

int32_t MissionSetup_WarheadCountShown(int32_t craft_type, int32_t warhead, int32_t capacity)
{
    if (warhead <= 0 || capacity <= 0) return 0;
    const int big = craft_type == 12 || craft_type == 113;
    const int32_t c = big ? capacity / 4 : capacity;
    int32_t n;
    if (warhead == 1)
        n = 2 * (big ? c / 4 : c / 8);
    else if (warhead == 2)
        n = 2 * (big ? c / 2 : c / 4);
    else if (warhead == 4 || warhead == 6)
        n = 2 * (3 * (big ? c : c / 2) / 4);
    else
        n = 2 * (big ? c : c / 2);
    if (warhead <= 8 && n == 0) n = 2;
    if (craft_type == 12) n += 40;
    if (craft_type == 113) n += 6;
    return n;
}

// The craft's name, with its model's long name when the model has one.
static void craft_name_text(int32_t craft_type, char *out, size_t capacity)
{
    const ShipListEntry *e = entry_of(craft_type);
    const char *name = e ? e->name : "";
    const char *long_name = craft_type ? GetCraftTypeModelLongName(craft_type) : nullptr;
    if (long_name && long_name[0] && strcmp(long_name, "NA") != 0)
        snprintf(out, capacity, "%s (%s)", name, long_name);
    else
        snprintf(out, capacity, "%s", name);
}

// ---- The editor's rows ----

struct EditorRows {
    int32_t frame, type, may;
    int32_t y;
};

static void label_at(int32_t y, int32_t string)
{
    FrontendText_DrawRightAligned(FONT, FrontendString_Get(string), LABEL_RIGHT, y, g_colorLightBlue);
}

// A value at the value column: a button when it may change (1 forward, -1 back, 0 none).
static int32_t value_at(int32_t y, const char *text, int changeable, int32_t button, int32_t x = VALUE_X)
{
    char padded[300];
    snprintf(padded, sizeof padded, "%-30s", text);
    if (!changeable) {
        FrontendText_Draw(FONT, padded, x, y, g_colorLightBlue);
        return 0;
    }
    const int click = FrontendButton_DrawMenuButton(x, y, padded, FONT, g_colorPaleBlue, button, 0, "settingsound");
    return click == 1 ? 1 : click == 2 ? -1 : 0;
}

static int32_t wrap(int32_t value, int32_t direction, int32_t lo, int32_t hi)
{
    value += direction;
    return value > hi ? lo : value < lo ? hi : value;
}

static void skill_row(const EditorRows &r, CombatSimSlot &s, int32_t y)
{
    const int32_t step = value_at(y, FrontendString_Get(STRING_AI_SKILLS + s.aiSkill), r.may, 50);
    if (step) s.aiSkill = (uint8_t)wrap(s.aiSkill, step, 0, MAX_AI_SKILL);
}

static void pilot_rows(EditorRows &r, CombatSimSlot &s)
{
    if (!s.playerId && !s.gunnerPlayerId) {
        label_at(r.y, STRING_PILOT);
        if (s.craftType)
            skill_row(r, s, r.y);
        else
            FrontendText_Draw(FONT, FrontendString_Get(STRING_NO_PILOT), VALUE_X, r.y, g_colorLightBlue);
        return;
    }
    const char *label = FrontendString_Get(STRING_PILOT);
    FrontendText_Draw(FONT, label, 74, r.y, g_colorLightBlue);
    int32_t x = 74 + FrontendText_MeasureWidth(label, FONT) + 10;
    char text[160];
    if (s.playerId) {
        const int32_t entry = MissionSetup_RosterEntryOfPlayer(s.playerId);
        if (entry >= 0)
            MissionSetup_FormatRosterPlayer(entry, 1, text, sizeof text);
        else
            snprintf(text, sizeof text, "%s", FrontendString_Get(STRING_OPEN_SEAT));
        FrontendText_Draw(FONT, text, x, r.y, MissionSetup_PlayerColour(s.playerId, r.frame));
        x += FrontendText_MeasureWidth(text, FONT) + 20;
    }
    if (s.gunnerPlayerId) {
        const int32_t entry = MissionSetup_RosterEntryOfPlayer(s.gunnerPlayerId);
        if (entry >= 0) {
            char player[80];
            MissionSetup_FormatRosterPlayer(entry, 1, player, sizeof player);
            snprintf(text, sizeof text, "%s %s", FrontendString_Get(STRING_GUNNER), player);
            FrontendText_Draw(FONT, text, x, r.y, MissionSetup_PlayerColour(s.gunnerPlayerId, r.frame));
        } else {
            snprintf(text, sizeof text, "%s %c%s", FrontendString_Get(STRING_GUNNER), 6,
                     FrontendString_Get(STRING_OPEN_SEAT));
            FrontendText_Draw(FONT, text, x, r.y, g_colorLightBlue);
        }
    }
    r.y += 30;
    label_at(r.y, STRING_SKILL);
    skill_row(r, s, r.y);
}

static int craft_clicked_in_preview(void)
{
    static const FrontendRect preview = {395, 151, 548, 302};
    int32_t cx = 0, cy = 0;
    FrontendCursor_GetPos(&cx, &cy);
    if (!FrontendDraw_PointInRect(&preview, cx, cy) || !(FrontendMouse_GetLeftClick() || FrontendMouse_GetRightClick()))
        return 0;
    FrontendMouse_ClearClicks();
    MissionSetup_PlayPanelSound("settingsound");
    return 1;
}

static void craft_row(const EditorRows &r, CombatSimSlot &s, CombatSimLoadout &o)
{
    label_at(r.y, STRING_CRAFT);
    char name[600];
    craft_name_text(s.craftType, name, sizeof name);
    int32_t step = value_at(r.y, name, r.may, 51);
    if (!step && r.may && craft_clicked_in_preview()) step = 1;
    if (!step) return;
    if (o.craftChoiceKind == 1 || r.type == COMBAT_SIM_TYPE_MELEE) {
        g_missionSetupSubpanelMode = 3;
        return;
    }
    const int32_t options = o.craftOptionCount < 1 ? 1 : o.craftOptionCount > 12 ? 12 : o.craftOptionCount;
    o.craftChoice = o.craftChoice + 1 >= options || o.craftChoice < 0 ? 0 : o.craftChoice + 1;
    s.craftType = (uint16_t)o.craftTypeOptions[o.craftChoice];
    s.craftCount = (uint8_t)o.craftCountOptions[o.craftChoice];
    s.extraWaves = (uint8_t)o.waveOptions[o.craftChoice];
    if (s.craftType)
        MissionSetup_LoadShipBmpForCraftType(s.craftType);
    else
        MissionSetup_UnloadShipBmp();
    MissionSetup_DrawBackgroundAndPreview(0);
}

// Steps an option list's choice both ways; the chosen value, or -1 when nothing moved.
static int32_t step_option(int32_t step, const int32_t *options, int32_t count, int32_t capacity, int32_t *choice)
{
    if (!step) return -1;
    const int32_t n = count < 0 ? 0 : count > capacity ? capacity : count;
    if (n <= 0) return -1;
    *choice = ((*choice + step) % n + n) % n;
    return options[*choice];
}

static void loadout_rows(EditorRows &r, CombatSimSlot &s, CombatSimLoadout &o, int32_t category)
{
    char text[300];
    const int skirmish = r.type == COMBAT_SIM_TYPE_SKIRMISH;
    const int32_t capacity = MissionSetup_CraftWarheadCapacity(s.craftType);
    r.y += ROW;
    label_at(r.y, STRING_CRAFT_COUNT);
    snprintf(text, sizeof text, "%d", (int)s.craftCount);
    int32_t step = value_at(r.y, text, r.may && skirmish && category != 6 && category != 7, 52);
    if (step) s.craftCount = (uint8_t)wrap(s.craftCount, step, 1, MAX_CRAFT_COUNT);

    r.y += ROW;
    label_at(r.y, STRING_WAVES);
    const int unlimited = s.extraWaves == UNLIMITED_WAVES ||
                          (g_gameConfig.goaltype == 1 && skirmish && MissionSetup_CraftFlyability(s.craftType));
    if (unlimited)
        snprintf(text, sizeof text, "%s", FrontendString_Get(STRING_UNLIMITED));
    else
        snprintf(text, sizeof text, "%d", (int)s.extraWaves + 1);
    step = value_at(r.y, text,
                    r.may && skirmish && !unlimited && category != 4 && category != 6 && category != 7 && category != 8,
                    53);
    if (step) s.extraWaves = (uint8_t)wrap(s.extraWaves, step, 0, MAX_EXTRA_WAVES);

    r.y += ROW;
    label_at(r.y, STRING_WARHEAD);
    if (capacity == 0 || s.warhead == 0)
        snprintf(text, sizeof text, "%s", FrontendString_Get(STRING_WARHEADS));
    else
        snprintf(text, sizeof text, "%s (%d)", FrontendString_Get(STRING_WARHEADS + s.warhead),
                 (int)MissionSetup_WarheadCountShown(s.craftType, s.warhead, capacity));
    step = value_at(r.y, text, r.may && capacity > 0 && o.warheadOptionCount > 1, 54);
    int32_t chosen = step_option(step, o.warheadOptions, o.warheadOptionCount, 10, &o.warheadChoice);
    if (chosen >= 0) s.warhead = (uint8_t)chosen;

    const int gunship = category == 1 || category == 2;
    r.y += ROW;
    label_at(r.y, STRING_COUNTERMEASURE);
    step = value_at(r.y, FrontendString_Get(STRING_COUNTERMEASURES + s.countermeasure),
                    r.may && gunship && o.countermeasureOptionCount >= 2, 55);
    chosen = step_option(step, o.countermeasureOptions, o.countermeasureOptionCount, 8, &o.countermeasureChoice);
    if (chosen >= 0) s.countermeasure = (uint8_t)chosen;

    r.y += ROW;
    label_at(r.y, STRING_BEAM);
    step = value_at(r.y, FrontendString_Get(STRING_BEAMS + s.beam), r.may && gunship && o.beamOptionCount >= 2, 56);
    chosen = step_option(step, o.beamOptions, o.beamOptionCount, 6, &o.beamChoice);
    if (chosen >= 0) s.beam = (uint8_t)chosen;
}

static void role_rows(EditorRows &r, CombatSimSlot &s, int32_t category)
{
    const int skirmish = r.type == COMBAT_SIM_TYPE_SKIRMISH;
    if (skirmish) {
        r.y += 30;
        label_at(r.y, STRING_PRIMARY);
        if (value_at(r.y, FrontendString_Get(STRING_PRIMARY_CHOICES + (s.isPrimary ? 1 : 0)), r.may, 57))
            s.isPrimary = !s.isPrimary;
    }
    r.y += 30;
    const char *label = FrontendString_Get(STRING_ORDERS);
    FrontendText_Draw(FONT, label, 74, r.y, g_colorLightBlue);
    const int32_t x = 74 + FrontendText_MeasureWidth(label, FONT) + 10;
    char text[300];
    if (skirmish) {
        snprintf(text, sizeof text, "%s: %s", FrontendString_Get(STRING_ROLES + s.role),
                 FrontendString_Get(STRING_ROLE_DESCRIPTIONS + s.role));
        const int32_t step = value_at(r.y, text, r.may && category != 4, 58, x);
        if (step) s.role = (uint8_t)MissionSetup_StepRole(category, s.role, step);
        return;
    }
    char note[sizeof(((FlightGroup *)nullptr)->text80) + 1] = {};
    if (g_frontendMission && s.flightGroup >= 0 && s.flightGroup < FM_MAX_GROUPS)
        memcpy(note,
               g_frontendMission + FM_GROUPS + (size_t)s.flightGroup * FM_GROUP_BYTES + offsetof(FlightGroup, text80),
               sizeof note - 1);
    FrontendText_Draw(FONT, note[0] ? note : FrontendString_Get(STRING_NO_ORDERS), x, r.y, g_colorLightBlue);
}

static void name_and_points(EditorRows &r, CombatSimSlot &s)
{
    const char *label = FrontendString_Get(STRING_NAME);
    FrontendText_Draw(FONT, label, 74, r.y, g_colorLightBlue);
    const int32_t name_x = 81 + FrontendText_MeasureWidth(label, FONT);
    if (r.type == COMBAT_SIM_TYPE_SKIRMISH && r.may) {
        const FrontendRect field = {name_x, 90, 204, 105};
        if (FrontendText_DrawEditableField(&field, g_selectedCombatSimSlotNameEditBuffer, NAME_FIELD_BYTES, NAME_FIELD,
                                           FONT, "\\*$~|:<>?/\t\""))
            g_activeTextFieldId = 0;
    } else {
        g_selectedCombatSimSlotNameEditBuffer[COMBAT_SIM_SLOT_NAME_BYTES - 1] = 0;
        FrontendText_Draw(FONT, g_selectedCombatSimSlotNameEditBuffer, name_x, r.y, g_colorLightBlue);
    }
    const char *team_label = FrontendString_Get(STRING_TEAM);
    FrontendText_Draw(FONT, team_label, VALUE_X, r.y, g_colorLightBlue);
    const int32_t team = MissionSetup_TeamOfFlightGroup(s.flightGroup);
    FrontendText_Draw(FONT, MissionSetup_TeamName(team), VALUE_X + FrontendText_MeasureWidth(team_label, FONT) + 10,
                      r.y, g_colorLightBlue);
    if (r.type != COMBAT_SIM_TYPE_SKIRMISH) return;
    r.y += ROW;
    char text[128];
    const int32_t own = MissionSetup_SlotPointTotal(&s);
    snprintf(text, sizeof text, "%s %d", FrontendString_Get(STRING_SLOT_POINTS), (int)own);
    FrontendText_Draw(FONT, text, 74, r.y, g_colorLightBlue);
    int32_t total = own;
    for (int32_t i = 0; i < COMBAT_SIM_SLOTS; i++) {
        const CombatSimSlot &other = g_combatSimSlots[i];
        if (i == g_selectedCombatSimSlotIdx || !other.craftType || other.flightGroup < 0 ||
            MissionSetup_TeamOfFlightGroup(other.flightGroup) != team)
            continue;
        total += MissionSetup_SlotPointTotal(&other);
    }
    const int32_t limit = (int32_t)g_gameConfig.max_points * 500;
    if (single() || g_gameConfig.max_points >= SKM_NO_POINT_LIMIT) {
        snprintf(text, sizeof text, "%s %d", FrontendString_Get(STRING_TEAM_POINTS), (int)total);
        FrontendText_Draw(FONT, text, VALUE_X, r.y, g_colorLightBlue);
    } else {
        snprintf(text, sizeof text, "%s %d  (%s: %d)", FrontendString_Get(STRING_TEAM_POINTS), (int)total,
                 FrontendString_Get(STRING_POINT_LIMIT), (int)limit);
        FrontendText_Draw(FONT, text, VALUE_X, r.y, total > limit ? g_colorRed : g_colorLightBlue);
    }
}

static void draw_main_view(int32_t frame_counter, int may)
{
    EditorRows r = {frame_counter, MissionSetup_CurrentType(), may, 93};
    CombatSimSlot &s = g_selectedCombatSimSlot;
    const int32_t slot = g_selectedCombatSimSlotIdx;
    if (slot < 0 || slot >= COMBAT_SIM_SLOTS) return;
    CombatSimLoadout &o = g_combatSimLoadoutOptions[slot];
    name_and_points(r, s);
    r.y += 30;
    pilot_rows(r, s);
    r.y += ROW;
    craft_row(r, s, o);
    const int32_t category = MissionSetup_CraftCategory(s.craftType);
    loadout_rows(r, s, o, category);
    role_rows(r, s, category);
}

// ---- The craft list ----

static int listed(const ShipListEntry &e, int manned, int32_t category)
{
    if (!e.skirmish) return 0;
    return manned ? e.flyable != 0 : e.category == category && e.type != 0;
}

static int32_t count_listed(int manned, int32_t category)
{
    int32_t n = 0;
    for (int32_t i = 0; g_shipList && i < g_shipCount; i++) n += listed(g_shipList[i], manned, category);
    return n;
}

static int slot_manned(const CombatSimSlot &s) { return s.playerId || s.gunnerPlayerId; }

static void pick_craft(int32_t craft_type)
{
    CombatSimSlot &s = g_selectedCombatSimSlot;
    const int32_t slot = g_selectedCombatSimSlotIdx;
    CombatSimLoadout *o = slot >= 0 && slot < COMBAT_SIM_SLOTS ? &g_combatSimLoadoutOptions[slot] : nullptr;
    s.craftType = (uint16_t)craft_type;
    if (craft_type && MissionSetup_CraftWarheadCapacity(craft_type) == 0) {
        s.warhead = 0;
        if (o) o->warheadChoice = 0;
    }
    const int32_t category = MissionSetup_CraftCategory(craft_type);
    MissionSetup_FitSlotToCraftCategory(&s, category, 1);
    if (o && category != 1 && category != 2) o->beamChoice = o->countermeasureChoice = 0;
    g_missionSetupSubpanelMode = 0;
    g_missionSetupCraftSelectionChangedFlag = 1;
    if (craft_type)
        MissionSetup_LoadShipBmpForCraftType(craft_type);
    else
        MissionSetup_UnloadShipBmp();
    MissionSetup_DrawBackgroundAndPreview(0);
}

void MissionSetup_DrawSelectedSlotCraftList(int32_t header, CombatSimLoadout *loadout, CraftTechStats *scratch,
                                            const FrontendRect *rect)
{
    (void)loadout;
    const CombatSimSlot &s = g_selectedCombatSimSlot;
    const int manned = slot_manned(s);
    if (header) {
        FrontImage_DrawSpriteTranslucent("leftframe", 70, 86);
        FrontendText_Draw(FONT, FrontendString_Get(STRING_CRAFT_LIST), 70, 90, g_colorGreen);
    }
    const FrontendRect area = rect ? *rect : FrontendRect{280, 90, 550, 330};
    if (g_missionSetupFilteredCraftCount > CRAFT_LIST_ROWS) {
        const FrontendRect bar = {area.x1 + 1, area.y0, area.x1 + 20, area.y1};
        g_missionSetupCraftListScrollOffset =
            FrontendScrollbar_Draw(&bar, g_missionSetupCraftListScrollOffset, g_missionSetupFilteredCraftCount - 15, 0,
                                   5, g_colorNavy, MISSION_SETUP_SCROLL_CRAFT_LIST);
    }
    if (g_missionSetupCraftListScrollOffset < 0) g_missionSetupCraftListScrollOffset = 0;
    const int skirmish = MissionSetup_CurrentType() == COMBAT_SIM_TYPE_SKIRMISH;
    int32_t skipped = 0, picked = -1;
    g_missionSetupDisplayedCraftOrdinal = 0;
    for (int32_t i = 0; g_shipList && i < g_shipCount; i++) {
        const ShipListEntry &e = g_shipList[i];
        if (!listed(e, manned, g_missionSetupSelectedCraftCategory)) continue;
        if (skipped++ < g_missionSetupCraftListScrollOffset) continue;
        const int32_t row = g_missionSetupDisplayedCraftOrdinal;
        if (row >= CRAFT_LIST_ROWS || row >= g_missionSetupFilteredCraftCount) break;
        const int32_t y = area.y0 + ROW * row;
        char name[600];
        craft_name_text(e.type, name, sizeof name);
        const int32_t button = CRAFT_LIST_BUTTONS + i;
        // Ids follow the ship list: rows past the button table are shown without a button.
        if (button < FRONTEND_BUTTON_SLOTS) {
            if (FrontendButton_DrawMenuButton(area.x0, y + 3, name, FONT, g_colorPaleBlue, button, 0, "settingsound") &&
                picked < 0)
                picked = e.type;
        } else {
            FrontendText_Draw(FONT, name, area.x0, y + 3, g_colorLightBlue);
        }
        if (skirmish) {
            CombatSimSlot priced = s;
            priced.craftType = (uint16_t)e.type;
            if (scratch) scratch->craftType = e.type;
            char points[32];
            snprintf(points, sizeof points, "%d", (int)MissionSetup_SlotPointTotal(&priced));
            FrontendText_Draw(FONT, points, 510, y + 3, g_colorLightBlue);
        }
        g_missionSetupDisplayedCraftOrdinal++;
    }
    if (picked >= 0) pick_craft(picked);
}

static void draw_category_column(void)
{
    for (int32_t i = 0; i < 12; i++) {
        const int32_t y = 90 + 20 * i;
        const char *text = FrontendString_Get(STRING_CATEGORIES + i);
        if (i == g_missionSetupSelectedCraftCategory) {
            if (i) FrontImage_DrawSpriteTranslucent("leftframe", 70, y - 4);
            FrontendText_Draw(FONT, text, 70, y, g_colorGreen);
            continue;
        }
        if (!FrontendButton_DrawMenuButton(70, y, text, FONT, g_colorPaleBlue, 50 + i, 0, "settingsound")) continue;
        if (i == 0) {
            g_missionSetupSelectedCraftCategory = 0;
            pick_craft(0);
            return;
        }
        g_missionSetupSelectedCraftCategory = i;
        g_missionSetupCraftListScrollOffset = 0;
        g_missionSetupFilteredCraftCount = count_listed(0, i);
    }
}

static void draw_craft_list(void)
{
    const CombatSimSlot &s = g_selectedCombatSimSlot;
    if (g_missionSetupSubpanelMode == 3) {
        if (!slot_manned(s)) {
            g_missionSetupSelectedCraftCategory = MissionSetup_CraftCategory(s.craftType);
            g_missionSetupFilteredCraftCount = count_listed(0, g_missionSetupSelectedCraftCategory);
            g_missionSetupSubpanelMode = 1;
        } else {
            g_missionSetupFilteredCraftCount = count_listed(1, 0);
            g_missionSetupSubpanelMode = 2;
        }
        g_missionSetupCraftListScrollOffset = 0;
        MissionSetup_DrawBackgroundAndPreview(0);
    }
    const int32_t slot = g_selectedCombatSimSlotIdx;
    CombatSimLoadout *loadout = slot >= 0 && slot < COMBAT_SIM_SLOTS ? &g_combatSimLoadoutOptions[slot] : nullptr;
    CraftTechStats scratch = {};
    static const FrontendRect list = {280, 90, 550, 330};
    if (g_missionSetupSubpanelMode == 1) {
        draw_category_column();
        if (g_missionSetupSubpanelMode == 1 && g_missionSetupSelectedCraftCategory)
            MissionSetup_DrawSelectedSlotCraftList(0, loadout, &scratch, &list);
    } else if (g_missionSetupSubpanelMode == 2) {
        MissionSetup_DrawSelectedSlotCraftList(1, loadout, &scratch, &list);
    }
}

static void close_craft_list(void)
{
    g_missionSetupSubpanelMode = 0;
    MissionSetup_DrawBackgroundAndPreview(0);
}

// The melee editor only picks a craft: with the list closed it goes back to the teams.
static void close_melee_editor(int may)
{
    MissionSetup_ReturnToTeamPanel();
    const int32_t slot = g_selectedCombatSimSlotIdx;
    if (slot >= 0 && slot < COMBAT_SIM_SLOTS && (single() || may)) MissionSetup_CommitEditedSlot(slot);
    g_frontendRightBarPanelIndex = MissionSetup_IsSkirmishSetupValid() ? 2 : 1;
}

int MissionSetup_DrawSelectedSlotEditPanel(int32_t frame_counter)
{
    const int32_t type = MissionSetup_CurrentType();
    const int may = MissionSetup_CanSelectSlotCraft(&g_selectedCombatSimSlot);
    if (g_missionSetupSubpanelMode != 0) {
        if (!may) {
            close_craft_list();
        } else if (g_missionSetupSubpanelMode >= 1 && g_missionSetupSubpanelMode <= 3) {
            draw_craft_list();
            return 1;
        } else {
            close_craft_list();
        }
    }
    if (type == COMBAT_SIM_TYPE_MELEE) {
        close_melee_editor(may);
        return 1;
    }
    draw_main_view(frame_counter, may);
    return 1;
}
