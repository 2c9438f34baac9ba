// The set-up room's backdrop and pictures, and its panels that choose what to fly: the side bars
// with the type, load, save and clear buttons, the mission list, the arrows and the description.
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "audio/frontend_sound.h"
#include "combat_sim/mission_setup.h"
#include "frontend/frontend_button.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_dialog.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_scrollbar.h"
#include "frontend/frontend_text.h"
#include "gamedata/pilot.h"
#include "gamedata/ship_list.h"
#include "gamedata/sprite_resource.h"
#include "gamedata/string_table.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_mission_list.h"
#include "rooms/frontend_net.h"
#include "rooms/frontend_sidebar.h"
#include "rooms/room_strings.h"
#include "rooms/rooms.h"
#include "rooms/tech_library.h"

// Draws the set-up room's panels frame by frame and acts on the mouse in the same calls, so
// painting and input share one path. A choice of mission stores its id in the pilot data, loads
// the mission, recounts the teams, rebuilds the slots, reloads the description and then looks up
// the list index from the stored id; in a lobby the state is broadcast afterwards. The panels meet
// through globals: the active panel, the side bars' states, the selected index, the slots and the
// bounds of the current battle. The backdrop is painted apart from the panels, so a change that
// alters its picture has to ask for a redraw.
int32_t g_missionSetupShipBmpGroupId;
// Counted in rows as the list shows them, section headings included and locked entries left out;
// the scroll bar takes it as its length.
int32_t g_missionSetupMissionListRowCount;
int32_t g_missionSetupMissionListScrollOffset;
// The highlighted entry of the list panel, kept apart from g_selectedMissionListIndex, which
// follows the mission actually chosen.
int32_t g_missionSetupSelectedMissionListIndex;
int32_t g_missionSetupCraftSelectionChangedFlag;
char g_selectedCombatSimSlotNameEditBuffer[COMBAT_SIM_SLOT_NAME_BYTES];

static const char BACKGROUND[] = "background";
static const char BACKGROUND_FILE[] = "frontres\\combat\\multiplayer.bmp";
static const char SHIP_BMP[] = "shipbmp";

enum { MISSION_SETUP_PANELS_STRINGS(ROOM_STRING_NAME) };

// The SIDEBAR_ values index g_frontendSidebarButtonRects, so their numbers follow that table. The
// row height and the indent are in pixels.
enum {
    SIDEBAR_LOAD = 2,
    SIDEBAR_SAVE = 3,
    SIDEBAR_CLEAR = 4,
    SIDEBAR_SKIRMISH = 1,
    SIDEBAR_TYPE = 0,
    LIST_ROW_HEIGHT = 15,
    LIST_SECTION_INDENT = 37,
    MISLARGE_FRAMES = 53,
    BATTLEBACK_FRAMES = 8,
};

// ---- Shared steps of the panels and the room ----

int32_t MissionSetup_CurrentType(void) { return Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE); }

// Each type remembers its own mission in 4 bytes: type 2 sits 8 bytes past
// PILOT_OFFSET_MODE_MISSIONS. A type out of range reads as 0, which a caller cannot tell from a
// stored id of 0.
int32_t MissionSetup_SelectedIdOfType(int32_t type)
{
    return type >= 0 && type < PILOT_MODE_COUNT ? Pilot_GetInt(&g_pilotData, PILOT_OFFSET_MODE_MISSIONS + 4 * type) : 0;
}

// Changes the pilot data alone; the loaded mission and the list index do not follow until the
// caller reloads. A type out of range is dropped silently.
void MissionSetup_StoreSelectedId(int32_t type, int32_t id)
{
    if (type >= 0 && type < PILOT_MODE_COUNT) Pilot_SetInt(&g_pilotData, PILOT_OFFSET_MODE_MISSIONS + 4 * type, id);
}

void MissionSetup_PlayPanelSound(const char *name)
{
    FrontendSound_PlayUISound(name, 1, 0, 255, g_gameConfig.sfx_datapad_volume * 12, 63);
}

static void play_jewel(void)
{
    // The switch is tested here and not in MissionSetup_PlayPanelSound, so the side bars' sounds
    // do not depend on it.
    if (g_gameConfig.sfx_datapad) MissionSetup_PlayPanelSound("jewelsound");
}

static int multiplayer(void) { return g_frontendMissionSessionMode == 3 || g_frontendMissionSessionMode == 4; }

// Reads one figure of a mission's record: table start, plus the record size times id, plus the
// field's offset. An id out of range gives 0, which callers take as not open, no rating or no
// flights.
static int32_t record_field(int32_t table, int32_t id, int32_t field)
{
    if (id < 0 || id >= PILOT_MISSION_RECORDS) return 0;
    return Pilot_GetInt(&g_pilotData, table + PILOT_MISSION_RECORD_BYTES * id + field);
}

// Takes a position in the list, not a mission id. A position outside the list, or no list at all,
// counts as not open, so loops may ask about an index just past either end.
int MissionSetup_IsMissionOpen(int32_t index)
{
    if (!g_missionList || index < 0 || index >= g_missionCount) return 0;
    return record_field(PILOT_OFFSET_MISSION_RECORDS, g_missionList[index].missionId, PILOT_MISSION_RECORD_STATUS) != 0;
}

void MissionSetup_FindSelection(void)
{
    if (!g_missionList) return;
    const int32_t id = MissionSetup_SelectedIdOfType(MissionSetup_CurrentType());
    // An id that is not in the list leaves the index equal to g_missionCount, one past the end, so
    // code that uses the index has to check its range first.
    int32_t i = 0;
    while (i < g_missionCount && g_missionList[i].missionId != id) i++;
    g_selectedMissionListIndex = i;
}

// Does nothing when the bar is already open, which avoids replaying its sound. In other states the
// bar starts opening again with panel 1.
void MissionSetup_ReopenRightBar(void)
{
    if (g_frontendRightBarAnimState == SIDEBAR_OPEN) return;
    g_frontendRightBarAnimState = SIDEBAR_OPENING;
    g_frontendRightBarPanelIndex = 1;
    MissionSetup_PlayPanelSound("panelarm");
}

static void load_description(void)
{
    if (g_briefingText) MissionSetup_LoadMissionDescText(g_briefingText);
}

// The load comes first because the later steps work on the mission it brings in. The scroll
// position goes back to 0 so that one from a longer text does not carry over, and the index is
// looked up last from the stored id.
void MissionSetup_ReloadMission(void)
{
    FrontendMission_LoadCurrent();
    MissionSetup_CountActiveTeams();
    MissionSetup_RebuildCombatSimSlotsFromFrontendMission();
    load_description();
    g_frontendFirstVisibleLine = 0;
    MissionSetup_FindSelection();
}

// Sends nothing in a single session or from a client: the lobby's state is the host's to announce.
static void host_broadcast(void)
{
    if (multiplayer() && Net_IsHost()) MissionSetup_BroadcastStatePacket(0);
}

// Freeing the name makes the next draw register the file again. The 0 asks for the offscreen
// surface alone, without painting at once.
void MissionSetup_RedrawBackdrop(void)
{
    FrontImage_FreeResourceByName(BACKGROUND);
    MissionSetup_DrawBackgroundAndPreview(0);
}

// ---- Pictures ----

int MissionSetup_UnloadShipBmp(void)
{
    // The name goes before the sprite group it draws from. Setting the group id to 0 afterwards
    // marks that no picture is loaded, so a second call unloads no group.
    FrontImage_FreeResourceByName(SHIP_BMP);
    if (g_missionSetupShipBmpGroupId) SpriteResource_UnloadGroup(g_missionSetupShipBmpGroupId);
    g_missionSetupShipBmpGroupId = 0;
    return 1;
}

int MissionSetup_LoadShipBmpForCraftType(int32_t craft_type)
{
    const int32_t group = MISSION_SETUP_SHIP_SPRITE_GROUP_BASE + craft_type;
    // The loaded group id doubles as a cache key, so asking for the same craft again costs
    // nothing. Another craft's picture has to go first, because both use the one name SHIP_BMP.
    if (g_missionSetupShipBmpGroupId == group) return 1;
    if (g_missionSetupShipBmpGroupId) MissionSetup_UnloadShipBmp();
    SpriteResource_LoadGroup(group);  // a craft without a picture shows none
    // Recorded whatever the load gave, so a craft without a picture is not tried again on the next
    // call.
    g_missionSetupShipBmpGroupId = group;
    FrontImage_RegisterAtlasSprite(SHIP_BMP, group, 1, 1);
    return 1;
}

int MissionSetup_LoadBattleSprites(void)
{
    SpriteResource_LoadGroup(MISSION_SETUP_BATTLE_SPRITE_GROUP);
    FrontImage_RegisterAtlasSprite("mislarge", MISSION_SETUP_BATTLE_SPRITE_GROUP, 1, MISLARGE_FRAMES);
    FrontImage_RegisterAtlasSprite("missmall", MISSION_SETUP_BATTLE_SPRITE_GROUP, 1000, MISLARGE_FRAMES);
    FrontImage_RegisterAtlasSprite("battleback", MISSION_SETUP_BATTLE_SPRITE_GROUP, 2000, BATTLEBACK_FRAMES);
    // Kept registered across visits: the table refuses the name again, and it draws once the
    // group is loaded again.
    if (!FrontImage_ResourceExists("battle00"))
        FrontImage_RegisterAtlasSprite("battle00", MISSION_SETUP_BATTLE_SPRITE_GROUP, 2100, 1);
    return 1;
}

int MissionSetup_FreeBattleSprites(void)
{
    // "battle00" stays registered here, which is why MissionSetup_LoadBattleSprites asks before
    // registering it.
    FrontImage_FreeResourceByName("mislarge");
    FrontImage_FreeResourceByName("missmall");
    FrontImage_FreeResourceByName("battleback");
    SpriteResource_UnloadGroup(MISSION_SETUP_BATTLE_SPRITE_GROUP);
    return 1;
}

int MultiplayerSetup_FreeTransportSprites(void)
{
    static const char *const names[] = {"ipxbmp",  "tcpipbmp",  "modembmp",  "serialbmp",
                                        "sipxbmp", "stcpipbmp", "smodembmp", "sserialbmp"};
    // The names are tested one by one, since a name may not be registered at this point; the group
    // is unloaded in either case.
    for (const char *name : names)
        if (FrontImage_ResourceExists(name)) FrontImage_FreeResourceByName(name);
    SpriteResource_UnloadGroup(MISSION_SETUP_TRANSPORT_SPRITE_GROUP);
    return 1;
}

static int32_t width_of(const char *name)
{
    FrontendRect r;
    FrontImage_GetResourceRect(name, &r);
    return r.x1 - r.x0;
}

static int32_t height_of(const char *name)
{
    FrontendRect r;
    FrontImage_GetResourceRect(name, &r);
    return r.y1 - r.y0;
}

// The name the melee editor shows under its craft: "%s", or "%s (%s)" with the model's long name.
static void craft_caption(int32_t craft_type, char *out, size_t capacity)
{
    // A craft missing from the ship list has an empty name, and craft 0 is not asked for a long
    // name. A null or empty long name drops the brackets, and snprintf cuts what does not fit.
    const ShipListEntry *entry = ShipList_EntryOfCraftType(craft_type);
    const char *name = entry ? entry->name : "";
    const char *long_name = craft_type ? GetCraftTypeModelLongName(craft_type) : nullptr;
    if (long_name && long_name[0])
        snprintf(out, capacity, "%s (%s)", name, long_name);
    else
        snprintf(out, capacity, "%s", name);
}

static void paint_craft_list_frame(int32_t type)
{
    const int32_t x = 71 + width_of("leftframe");
    FrontImage_DrawSpriteTranslucent("topframe", x, 89 - height_of("topframe"));
    FrontImage_DrawSpriteTranslucent("bottomframe", x, 330);
    // Sixteen strips 15 pixels apart, from 90 to 315; the next would start at 330, where the
    // bottom frame is drawn.
    for (int32_t y = 90; y <= 315; y += 15) FrontImage_DrawSpriteTranslucent("centerframe", x, y);
    if (type != COMBAT_SIM_TYPE_MELEE) return;
    // The picture is centred around y 220 and the captions follow its lower edge. A picture 100
    // high gives h = 101, so it is drawn at 40 + 129 = 169 and ends at 269, and the first
    // caption's box starts at 220 + 50 = 270. The second caption lies 15 lower.
    const int32_t h = height_of(SHIP_BMP) + 1;
    FrontImage_DrawSprite(SHIP_BMP, 70, 40 + ((360 - h) >> 1));
    FrontendRect box = {70, 220 + (h >> 1), x, 235 + (h >> 1)};
    FrontendText_DrawCentered(10, FrontendString_Get(STRING_NO_DESCRIPTION), &box, g_colorLightBlue);
    FrontendDraw_RectOffsetXY(&box, 0, 15);
    char caption[2 * 256 + 4];
    // Reads the slot being edited, not its entry in g_combatSimSlots, so the caption follows a
    // craft before it is committed.
    craft_caption(g_selectedCombatSimSlot.craftType, caption, sizeof caption);
    FrontendText_DrawCentered(10, caption, &box, g_colorLightBlue);
}

// In a battle set-up the battle panel shows the battle's picture and the other panels the
// mission's. Melee and skirmish have a picture just in the slot editor: the craft list's frame
// from subpanel 1 on, or, for a skirmish in subpanel 0, the ship at the right edge.
static void paint_preview(void)
{
    const int32_t type = MissionSetup_CurrentType();
    if (type == COMBAT_SIM_TYPE_BATTLE) {
        if (g_missionSetupActivePanel == MISSION_SETUP_PANEL_BATTLE) {
            const char *image = "battle00";
            // Battle number 0 with its first mission at list index 7 keeps "battle00". Other cases
            // use "battleback" with the battle number as the frame: number 3 shows frame 3, and
            // number 0 starting elsewhere shows frame 0.
            if (g_missionSetupBattleNumber != 0 || g_missionSetupBattleFirstMissionIdx != 7) {
                image = "battleback";
                FrontImage_SetSpriteFrame(image, g_missionSetupBattleNumber);
            }
            // Centres the picture in a width of 509 from x 65: one 409 wide starts at 115.
            FrontImage_DrawSprite(image, 65 + ((509 - width_of(image)) >> 1), 90);
        } else {
            // The mission id itself serves as the frame number.
            FrontImage_SetSpriteFrame("mislarge", MissionSetup_SelectedIdOfType(COMBAT_SIM_TYPE_BATTLE));
            FrontImage_DrawSprite("mislarge", 65, 90);
        }
        return;
    }
    if (g_missionSetupActivePanel != MISSION_SETUP_PANEL_SLOT_EDITOR) return;
    if ((type == COMBAT_SIM_TYPE_MELEE || type == COMBAT_SIM_TYPE_SKIRMISH) && g_missionSetupSubpanelMode >= 1)
        paint_craft_list_frame(type);
    else if (type == COMBAT_SIM_TYPE_SKIRMISH && g_missionSetupSubpanelMode == 0)
        FrontImage_DrawSprite(SHIP_BMP, 564 - width_of(SHIP_BMP), 40 + ((359 - height_of(SHIP_BMP)) >> 1));
}

static void paint_backdrop(void)
{
    // The opaque background covers what was there, so it has to come before the bar and the
    // preview.
    FrontImage_DrawSpriteOpaque(BACKGROUND, 0, 0);
    FrontImage_DrawSprite("settingbar", 57, 348);
    paint_preview();
}

// A nonzero now paints at once and then again on the offscreen surface; 0 paints offscreen alone.
// If the surface cannot be locked, that part is skipped and the result is still 1.
int MissionSetup_DrawBackgroundAndPreview(int32_t now)
{
    // Registered once; the redraws that want the file read again free it first.
    if (!FrontImage_ResourceExists(BACKGROUND)) FrontImage_RegisterResourceDefault(BACKGROUND_FILE, BACKGROUND);
    if (now) paint_backdrop();
    if (FrontendDisplay_LockOffscreenSurface()) {
        paint_backdrop();
        FrontendDisplay_UnlockOffscreenSurface(1);
    }
    return 1;
}

// ---- Side bars and the left bar's buttons ----

static void bar_sprite(char *out, size_t capacity, int right, int32_t index)
{
    snprintf(out, capacity, "%sbar%d", right ? "right" : "left", (int)index);
}

static void step_right_bar(void)
{
    if (g_frontendRightBarAnimState == SIDEBAR_CLOSED) return;
    char sprite[16];
    bar_sprite(sprite, sizeof sprite, 1, g_frontendRightBarPanelIndex);
    // The step below may change the state through its pointer, so the old value is kept to tell
    // which switch has just ended.
    const int32_t state = g_frontendRightBarAnimState;
    if (!FrontendSidebar_Step(sprite, 1, &g_frontendRightBarAnimState) || state < SIDEBAR_SWITCH_A) return;
    static const int32_t next_panel[] = {2, 1, 3, 4};
    MissionSetup_PlayPanelSound("panelarm");
    // The switch states are consecutive and each names the panel to open once the old one has
    // shut: SIDEBAR_SWITCH_A leads to panel 2, the state two after it to panel 3. A new switch
    // state needs an entry in this table.
    g_frontendRightBarPanelIndex = next_panel[state - SIDEBAR_SWITCH_A];
    bar_sprite(sprite, sizeof sprite, 1, g_frontendRightBarPanelIndex);
    // The new panel's sprite may still hold the frame of its last use, so it is set back to 0
    // before the opening starts.
    FrontImage_SetSpriteFrame(sprite, 0);
    g_frontendRightBarAnimState = SIDEBAR_OPENING;
}

// 1 when the left bar was open at the frame's start, so its buttons work.
static int step_left_bar(void)
{
    const int32_t state = g_frontendLeftBarAnimState;
    if (state == SIDEBAR_CLOSED) return 0;
    char sprite[16];
    bar_sprite(sprite, sizeof sprite, 0, g_frontendLeftBarPanelIndex);
    if (state > SIDEBAR_SWITCH_B) return 0;  // the left bar has no other switches
    if (FrontendSidebar_Step(sprite, 0, &g_frontendLeftBarAnimState) && state >= SIDEBAR_SWITCH_A) {
        MissionSetup_PlayPanelSound("panelarm");
        // SIDEBAR_SWITCH_A leads to bar 2. SIDEBAR_SWITCH_B, which press_skirmish sets, leads to
        // bar 5, except for a client, who gets bar 2 here as well.
        g_frontendLeftBarPanelIndex =
            state == SIDEBAR_SWITCH_A || g_frontendMissionSessionMode == SESSION_CLIENT ? 2 : 5;
        bar_sprite(sprite, sizeof sprite, 0, g_frontendLeftBarPanelIndex);
        FrontImage_SetSpriteFrame(sprite, 0);
        g_frontendLeftBarAnimState = SIDEBAR_OPENING;
    }
    // Tests the state from before the step, so the buttons first work in the frame after the bar
    // has finished opening.
    return state == SIDEBAR_OPEN;
}

static const FrontendRect *left_rect(int32_t n) { return &g_frontendSidebarButtonRects[n]; }

static int active_button(int32_t rect, const char *sprite, int32_t tooltip, int32_t id)
{
    return FrontendButton_DrawSpriteWithHoverText(left_rect(rect), sprite, sprite, FrontendString_Get(tooltip),
                                                  g_colorPaleBlue, g_colorLightBlue, id, "jewelsound");
}

// Draws without reporting clicks, which is why step_selected_type reads the mouse itself over the
// same rectangle.
static void passive_button(int32_t rect, const char *sprite, int32_t tooltip, uint32_t tint)
{
    FrontendButton_DrawCenteredTintedSpriteWithTooltip(left_rect(rect), sprite, FrontendString_Get(tooltip), tint);
}

void MissionSetup_OpenMissionList(void)
{
    g_missionSetupSelectedMissionListIndex = 0;
    // Starts from the number of entries, takes off the locked ones and adds a row for each
    // heading: 10 entries with 2 locked, in 3 sections, give 11 rows. walk_rows has to count
    // headings by the same rule, or the scroll bar's length would not match the rows drawn.
    int32_t rows = g_missionCount, scroll = 0;
    const int32_t id = MissionSetup_SelectedIdOfType(MissionSetup_CurrentType());
    const char *previous = "";
    for (int32_t i = 0; g_missionList && i < g_missionCount; i++) {
        const MissionListEntry *e = &g_missionList[i];
        if (e->locked) {
            rows--;
            continue;
        }
        if (e->missionId == id) scroll = i;
        // Compared with the last unlocked entry's section, so a section whose entries are all
        // locked adds no heading, and one that returns after another is counted again.
        if (strcmp(e->section, previous) != 0) {
            rows++;
            previous = e->section;
        }
    }
    // A list that fits the panel gets no scroll bar, so it has to start at the top.
    if (rows < MISSION_SETUP_LIST_ROWS + 1 || !g_missionList) scroll = 0;
    g_missionSetupMissionListRowCount = rows;
    g_missionSetupMissionListScrollOffset = scroll;
}

// A bar already closed stays silent; otherwise the closing starts, even if the bar was still
// opening.
static void close_right_bar(void)
{
    if (g_frontendRightBarAnimState == SIDEBAR_CLOSED) return;
    g_frontendRightBarAnimState = SIDEBAR_CLOSING;
    MissionSetup_PlayPanelSound("panelarm");
}

static void press_load(void)
{
    g_missionSetupActivePanel = MISSION_SETUP_PANEL_LIST;
    g_missionSetupCarouselSlideOffset = g_missionSetupCarouselQueuedSlideOffset = 0;
    MissionSetup_OpenMissionList();
    close_right_bar();
}

static void press_save(void)
{
    g_missionSetupActivePanel = MISSION_SETUP_PANEL_SAVE;
    g_missionSetupCarouselSlideOffset = g_missionSetupCarouselQueuedSlideOffset = 0;
    g_missionSetupSubpanelMode = 0;
    // Offers the current skirmish's file name, or the word for a skirmish when there is none, cut
    // to the buffer's size.
    snprintf(g_missionSetupSaveNameBuffer, sizeof g_missionSetupSaveNameBuffer, "%s",
             g_combatSimSkirmishFileName[0] ? g_combatSimSkirmishFileName : FrontendString_Get(STRING_SKIRMISH));
    close_right_bar();
}

// Set while this room's own question is open. The answer arrives in a later frame, and without the
// flag take_clear_answer could take the answer to another dialog.
static int s_clearAsked;

// 1 when a confirmed clear emptied the slots.
static int take_clear_answer(void)
{
    int32_t yes = 0;
    if (!s_clearAsked || !FrontendDialog_TakeConfirmDialogResult(&yes)) return 0;
    // Either answer ends the wait, but only a yes goes on to empty the slots.
    s_clearAsked = 0;
    if (yes != 1) return 0;
    // Emptied before the reload, so the rebuild starts from blank slots.
    memset(g_combatSimSlots, 0, sizeof g_combatSimSlots);
    FrontendMission_LoadCurrent();
    MissionSetup_CountActiveTeams();
    MissionSetup_RebuildCombatSimSlotsFromFrontendMission();
    g_frontendFirstVisibleLine = 0;
    // No test for the host is needed here: the clear button is not offered to a client.
    if (multiplayer()) {
        MissionSetup_BroadcastStatePacket(0);
        if (MissionSetup_CurrentType() == COMBAT_SIM_TYPE_SKIRMISH) MissionSetup_BroadcastSkirmishMetadata();
    }
    MissionSetup_RedrawBackdrop();
    return 1;
}

static void press_clear(void)
{
    // Only opens the question; take_clear_answer acts on the reply. The question's three lines are
    // consecutive string ids.
    s_clearAsked = FrontendDialog_BeginConfirmDialog(
        FrontendString_Get(STRING_CLEAR_QUESTION), FrontendString_Get(STRING_CLEAR_QUESTION + 1),
        FrontendString_Get(STRING_CLEAR_QUESTION + 2), FrontendString_Get(STRING_YES), FrontendString_Get(STRING_NO));
}

static int craft_flyable(int32_t craft_type)
{
    const ShipListEntry *entry = ShipList_EntryOfCraftType(craft_type);
    return entry && entry->flyable != 0;
}

// Takes the first slot that has a flyable craft and no player. If there is none, nobody is seated
// and the caller is not told. It does not look for a seat the player already has, so a second call
// would seat the same id twice.
void MissionSetup_SeatInFirstFlyableSlot(uint32_t player_id)
{
    for (CombatSimSlot &slot : g_combatSimSlots)
        if (slot.craftType && craft_flyable(slot.craftType) && slot.playerId == 0) {
            slot.playerId = player_id;
            return;
        }
}

static int press_skirmish(void)
{
    char *file = (char *)g_pilotData.bytes + PILOT_OFFSET_MISSION_FILE_NAME;
    // The name is copied without its terminator, so the cleared bytes after it end the string and
    // no rest of a longer name remains.
    memset(file, 0, PILOT_MISSION_FILE_NAME_BYTES);
    memcpy(file, SKIRMISH_GENERATED_MISSION, sizeof SKIRMISH_GENERATED_MISSION - 1);
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, COMBAT_SIM_TYPE_SKIRMISH);
    g_missionSetupActivePanel = MISSION_SETUP_PANEL_TEAMS;
    g_missionSetupBattleSelectedMissionOrdinal = 0;
    MissionSetup_ReopenRightBar();
    g_frontendLeftBarAnimState = SIDEBAR_SWITCH_B;
    FrontendMission_LoadCurrent();
    MissionSetup_CountActiveTeams();
    MissionSetup_RebuildCombatSimSlotsFromFrontendMission();
    // Brings back the skirmish that leave_type_for saved under this name. It comes after the
    // rebuild, which would otherwise replace the loaded slots with the mission's.
    MissionSetup_LoadSkirmishFile("temp\\temp6753908.skm", 0);
    load_description();
    g_frontendFirstVisibleLine = 0;
    // Seated after the file is loaded, because the choice depends on which craft the loaded slots
    // hold.
    if (g_frontendMissionSessionMode == SESSION_SINGLE)
        MissionSetup_SeatInFirstFlyableSlot((uint32_t)g_mpRoster[0].networkPlayerId);
    MissionSetup_FindSelection();
    MissionSetup_RedrawBackdrop();
    return 1;
}

// The melee list and the battle list open on their first unlocked entry when the remembered one
// is locked.
static void skip_locked_selection(int32_t type)
{
    // An index past the end, as MissionSetup_FindSelection leaves it for an unknown id, is left
    // alone here, and so is an entry that is not locked.
    if (!g_missionList || g_selectedMissionListIndex >= g_missionCount ||
        !g_missionList[g_selectedMissionListIndex].locked)
        return;
    for (int32_t i = 0; i < g_missionCount; i++)
        if (!g_missionList[i].locked) {
            g_selectedMissionListIndex = i;
            MissionSetup_StoreSelectedId(type, g_missionList[i].missionId);
            break;
        }
    // The caller has already loaded the locked mission, so the replacement has to go through the
    // same loading steps.
    FrontendMission_LoadCurrent();
    MissionSetup_CountActiveTeams();
    MissionSetup_RebuildCombatSimSlotsFromFrontendMission();
    load_description();
}

// Shared by the buttons that switch to melee or battle. The skirmish is saved first, while the
// slots still hold it, because the reload rebuilds them. The mode is set before the reload, which
// reads the stored id of the new type.
static void leave_type_for(int32_t type)
{
    MissionSetup_SaveSkirmishFile("temp\\temp6753908", 0);
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, type);
    MissionSetup_ReopenRightBar();
    g_frontendLeftBarAnimState = SIDEBAR_SWITCH_A;
    // Difficulty 3 does not outlast the change of type; it goes back to 0.
    if (g_gameConfig.difficulty == 3) g_gameConfig.difficulty = 0;
    MissionSetup_ReloadMission();
    skip_locked_selection(type);
}

static int press_melee(void)
{
    g_missionSetupActivePanel = MISSION_SETUP_PANEL_TEAMS;
    g_missionSetupSlotSummaryMode = 0;
    g_missionSetupBattleSelectedMissionOrdinal = 0;
    leave_type_for(COMBAT_SIM_TYPE_MELEE);
    MissionSetup_RedrawBackdrop();
    return 1;
}

static int press_battle(void)
{
    g_missionSetupActivePanel = MISSION_SETUP_PANEL_BATTLE;
    leave_type_for(COMBAT_SIM_TYPE_BATTLE);
    g_missionSetupBattleSelectedMissionOrdinal = 0;
    g_missionSetupCarouselSlideOffset = g_missionSetupCarouselQueuedSlideOffset = 0;
    // A remembered mission not yet open gives way to the one before it; the first stays.
    if (g_selectedMissionListIndex > 0 && g_selectedMissionListIndex < g_missionCount &&
        !MissionSetup_IsMissionOpen(g_selectedMissionListIndex)) {
        // Goes back one entry and does not test that one again.
        g_selectedMissionListIndex--;
        MissionSetup_StoreSelectedId(COMBAT_SIM_TYPE_BATTLE, g_missionList[g_selectedMissionListIndex].missionId);
    }
    // Comes after the selection is settled, so the bounds are worked out with the final id stored.
    MissionSetup_ComputeBattleBounds(0);
    MissionSetup_RedrawBackdrop();
    return 1;
}

// Needs a loaded list and an index inside it. A battle mission must also be open in the pilot's
// records, while the other types need just an unlocked entry.
static int step_selectable(int32_t type, int32_t index)
{
    return !g_missionList[index].locked && (type != COMBAT_SIM_TYPE_BATTLE || MissionSetup_IsMissionOpen(index));
}

// The next (or previous) entry that may be chosen, wrapping; the start itself when none is.
static int32_t step_entry(int32_t type, int32_t start, int32_t direction)
{
    if (g_missionCount <= 0) return start;
    // A start outside the list walks from 0, so a step forward tries entry 1 first.
    int32_t i = start < 0 || start >= g_missionCount ? 0 : start;
    for (int32_t n = 0; n < g_missionCount; n++) {
        // Adding the count keeps a step back from going negative: from 0 in a list of 10 it gives
        // 9. After as many steps as there are entries the walk has come back to where it began.
        i = (i + direction + g_missionCount) % g_missionCount;
        if (step_selectable(type, i)) return i;
    }
    return start;
}

// The IFF of the first group with a nonzero player byte. Without a mission or such a group the
// result is 0, the same as a real IFF of 0.
static uint8_t player_group_iff(void)
{
    if (!g_frontendMission) return 0;
    for (int32_t g = 0; g < FM_MAX_GROUPS; g++) {
        const uint8_t *group = g_frontendMission + FM_GROUPS + (size_t)g * FM_GROUP_BYTES;
        if (group[FM_GROUP_PLAYER]) return group[FM_GROUP_IFF];
    }
    return 0;
}

// The green type button: a left click steps to the next entry, a right click to the previous.
static int step_selected_type(int32_t type, int32_t rect)
{
    if (!g_missionList) return 0;
    int32_t x = 0, y = 0;
    FrontendCursor_GetPos(&x, &y);
    if (!FrontendDraw_PointInRect(left_rect(rect), x, y)) return 0;
    // When both buttons were clicked in one frame, the left one decides the direction.
    const int left = FrontendMouse_GetLeftClick(), right = FrontendMouse_GetRightClick();
    if (!left && !right) return 0;
    play_jewel();
    const int32_t found = step_entry(type, g_selectedMissionListIndex, left ? 1 : -1);
    MissionSetup_StoreSelectedId(type, g_missionList[found].missionId);
    int changed = 0;
    MissionSetup_ReopenRightBar();
    if (type == COMBAT_SIM_TYPE_BATTLE) {
        g_missionSetupActivePanel = MISSION_SETUP_PANEL_DESCRIPTION;
        // Has to be read before the load replaces the mission; the two values tell whether the
        // player's side has changed, which is the one change this function reports.
        const uint8_t before = player_group_iff();
        FrontendMission_LoadCurrent();
        changed = player_group_iff() != before;
    } else {
        FrontendMission_LoadCurrent();
    }
    MissionSetup_CountActiveTeams();
    MissionSetup_RebuildCombatSimSlotsFromFrontendMission();
    load_description();
    g_frontendFirstVisibleLine = 0;
    MissionSetup_FindSelection();
    // Sent once the slots are rebuilt, so the packet carries those of the new mission.
    host_broadcast();
    // The preview follows the mission on every step (its picture is the mission's).
    MissionSetup_RedrawBackdrop();
    return changed;
}

// Draws the side bars and the type buttons and returns 1 when a click or a confirmed clear has
// changed the set-up. The clear's answer is taken before the left bar is tested, so it is not held
// up while that bar is moving.
int MissionSetup_DrawMissionTypeControls(void)
{
    step_right_bar();
    int changed = take_clear_answer();
    if (!step_left_bar()) return changed;
    const int32_t type = MissionSetup_CurrentType();
    const int can_act = g_frontendMissionSessionMode == SESSION_SINGLE || Net_IsHost();
    if (type == COMBAT_SIM_TYPE_SKIRMISH && g_frontendMissionSessionMode != SESSION_CLIENT) {
        if (active_button(SIDEBAR_LOAD, "load", STRING_LOAD, 13)) press_load();
        if (active_button(SIDEBAR_SAVE, "save", STRING_SAVE, 14)) press_save();
        if (active_button(SIDEBAR_CLEAR, "clear", STRING_CLEAR, 15)) press_clear();
    }
    if (type == COMBAT_SIM_TYPE_SKIRMISH)
        passive_button(SIDEBAR_SKIRMISH, "skirmish", STRING_SKIRMISH, g_colorGreen);
    else if (can_act) {
        // Leaves at once after the press: the type has changed, and the code below would still
        // draw by the old one.
        if (active_button(SIDEBAR_SKIRMISH, "skirmish", STRING_SKIRMISH, 18)) return press_skirmish();
    } else {
        passive_button(SIDEBAR_SKIRMISH, "skirmish", STRING_SKIRMISH, g_colorLightBlue);
    }
    // One place on the bar serves two types: melee in a lobby, battle otherwise. The current type
    // is shown green and steps through its entries on a click; the other is a button that switches
    // to it.
    if (multiplayer()) {
        if (type == COMBAT_SIM_TYPE_MELEE) {
            passive_button(SIDEBAR_TYPE, "yard", STRING_MELEE, g_colorGreen);
            if (can_act) changed |= step_selected_type(type, SIDEBAR_TYPE);
        } else if (can_act) {
            if (active_button(SIDEBAR_TYPE, "yard", STRING_MELEE, 12)) return press_melee();
        } else {
            passive_button(SIDEBAR_TYPE, "yard", STRING_MELEE, g_colorLightBlue);
        }
    } else if (type == COMBAT_SIM_TYPE_BATTLE) {
        passive_button(SIDEBAR_TYPE, "todrecord", STRING_BATTLE, g_colorGreen);
        changed |= step_selected_type(type, SIDEBAR_TYPE);
    } else if (g_missionSetupTourButtonEnabled) {
        // The battle button works just while g_missionSetupTourButtonEnabled is set; otherwise it
        // is drawn gray and takes no click.
        if (active_button(SIDEBAR_TYPE, "todrecord", STRING_BATTLE, 11)) return press_battle();
    } else {
        passive_button(SIDEBAR_TYPE, "todrecord", STRING_BATTLE, g_colorGray);
    }
    return changed;
}

// ---- The mission list ----

void MissionSetup_PickListEntry(int32_t index)
{
    // Ends with the teams panel active and the right bar opening, whichever branch runs. An index
    // outside the list changes nothing.
    if (!g_missionList || index < 0 || index >= g_missionCount) return;
    const MissionListEntry *e = &g_missionList[index];
    const int32_t type = MissionSetup_CurrentType();
    play_jewel();
    if (type == COMBAT_SIM_TYPE_SKIRMISH) {
        // Entry 0 of the skirmish list loads the current mission instead of a saved file. In a
        // lobby the slots are emptied first.
        if (e->missionId == 0) {
            if (multiplayer()) memset(g_combatSimSlots, 0, sizeof g_combatSimSlots);
            FrontendMission_LoadCurrent();
            MissionSetup_CountActiveTeams();
            MissionSetup_RebuildCombatSimSlotsFromFrontendMission();
            load_description();
        } else {
            char file[MISSION_LIST_FILE_NAME_BYTES];
            snprintf(file, sizeof file, "%s", e->fileName);  // the load rebuilds the list
            MissionSetup_LoadSkirmishFile(file, 1);
            if (multiplayer()) g_missionSetupActivePanel = MISSION_SETUP_PANEL_TEAMS;
            // A loaded skirmish seats nobody: the lone pilot takes its first flyable craft, as
            // the skirmish button seats him, and may be dragged to another slot.
            if (g_frontendMissionSessionMode == SESSION_SINGLE)
                MissionSetup_SeatInFirstFlyableSlot((uint32_t)g_mpRoster[0].networkPlayerId);
        }
        g_frontendFirstVisibleLine = 0;
        if (multiplayer()) {
            MissionSetup_BroadcastStatePacket(0);
            MissionSetup_BroadcastSkirmishMetadata();
        }
    } else if (!multiplayer() || e->fileName[0] != '1') {
        // In a lobby, an entry whose file name starts with '1' does not get here. The list draws
        // such entries gray, and picking one leaves the mission as it was.
        MissionSetup_StoreSelectedId(type, e->missionId);
        MissionSetup_ReloadMission();
        if (multiplayer()) MissionSetup_BroadcastStatePacket(0);
    }
    g_missionSetupActivePanel = MISSION_SETUP_PANEL_TEAMS;
    g_frontendRightBarAnimState = SIDEBAR_OPENING;
    // The list gives way to another panel, so no text field keeps the keyboard.
    g_activeTextFieldId = 0;
    MissionSetup_PlayPanelSound("panelarm");
}

// Walks the shown rows: `visit` gets each shown entry's index and row rectangle; 1 from it ends
// the walk (the list changed under it).
template <typename Visit>
static void walk_rows(int draw_sections, Visit visit)
{
    // The rectangle stands for the next shown row and moves just when a row is shown, while r
    // counts rows from the top of the whole list, scrolled-off ones included. With an offset of 1,
    // the first heading is row 0 and is skipped, and the first entry, row 1, is drawn at y 90.
    FrontendRect row = {110, 90, 550, 90 + LIST_ROW_HEIGHT - 1};
    const int32_t offset = g_missionSetupMissionListScrollOffset;
    int32_t r = 0;
    const char *previous = "";
    for (int32_t i = 0; g_missionList && i < g_missionCount; i++) {
        const MissionListEntry *e = &g_missionList[i];
        if (e->locked) continue;
        if (strcmp(e->section, previous) != 0) {
            previous = e->section;
            const int32_t at = r - offset;
            if (at >= 0 && at <= (draw_sections ? MISSION_SETUP_LIST_ROWS + 1 : MISSION_SETUP_LIST_ROWS - 1)) {
                if (draw_sections) {
                    FrontendRect heading = row;
                    FrontendDraw_RectOffsetXY(&heading, -LIST_SECTION_INDENT, 0);
                    FrontendText_DrawAlignedInRect(12, e->section, &heading, 0, 1, g_colorOrangeRed);
                }
                // Moved in both kinds of walk, so the rating icons of the second walk land on the
                // rows of the first.
                FrontendDraw_RectOffsetXY(&row, 0, LIST_ROW_HEIGHT);
            }
            r++;
        }
        if (r - offset > MISSION_SETUP_LIST_ROWS) break;
        if (r - offset >= 0 && r - offset < MISSION_SETUP_LIST_ROWS) {
            if (visit(i, row)) return;
            FrontendDraw_RectOffsetXY(&row, 0, LIST_ROW_HEIGHT);
        }
        r++;
        // Stops once the window is full, so a long list costs no more than the entries down to its
        // last shown row.
        if (r - offset >= MISSION_SETUP_LIST_ROWS) break;
    }
}

int MissionSetup_DrawMissionListPanel(void)
{
    if (g_missionSetupMissionListRowCount > MISSION_SETUP_LIST_ROWS) {
        const FrontendRect bar = {551, 90, 570, 345};
        // The bar is drawn before the rows, so they follow a new offset in the same frame.
        g_missionSetupMissionListScrollOffset =
            FrontendScrollbar_Draw(&bar, g_missionSetupMissionListScrollOffset, g_missionSetupMissionListRowCount, 0, 5,
                                   g_colorNavy, MISSION_SETUP_SCROLL_LIST);
    }
    int32_t cx = 0, cy = 0;
    FrontendCursor_GetPos(&cx, &cy);
    const int picked_with = FrontendMouse_GetLeftDblClick() || FrontendMouse_GetRightDblClick();
    const int held = FrontendMouse_GetLeftDown() || FrontendMouse_GetRightDown();
    // The pick is remembered and handled after the walk, because MissionSetup_PickListEntry may
    // rebuild the list that is being walked.
    int32_t picked = -1;
    walk_rows(1, [&](int32_t i, const FrontendRect &row) {
        const MissionListEntry *e = &g_missionList[i];
        const int under = FrontendDraw_PointInRect(&row, cx, cy);
        if (under && held) g_missionSetupSelectedMissionListIndex = i;
        // The later tests win: gray for an entry closed to a lobby overrides the highlight, which
        // overrides the colour under the cursor.
        uint32_t colour = g_colorPaleBlue;
        if (under) colour = g_colorYellow;
        if (i == g_missionSetupSelectedMissionListIndex) colour = g_colorGreen2;
        if (multiplayer() && e->fileName[0] == '1') colour = g_colorGray;
        FrontendText_DrawAlignedInRect(12, e->title, &row, 0, 1, colour);
        if (under && picked_with && picked < 0) picked = i;
        return 0;
    });
    if (picked >= 0) {
        MissionSetup_PickListEntry(picked);
        return 1;
    }
    if (MissionSetup_CurrentType() == COMBAT_SIM_TYPE_SKIRMISH) return 1;
    walk_rows(0, [&](int32_t i, const FrontendRect &row) {
        const int32_t level =
            record_field(PILOT_OFFSET_MISSION_RECORDS_B, g_missionList[i].missionId, PILOT_MISSION_RECORD_RATING);
        // Level 0 has no icon. Level 1 shows "rcitlvl1" with the first of the level strings, hence
        // the -1 in the string's id.
        if (level == 0) return 0;
        char sprite[24];
        snprintf(sprite, sizeof sprite, "rcitlvl%d", (int)level);
        // The 37 pixels to the left of the row, which section headings start in as well.
        const FrontendRect icon = {row.x0 - LIST_SECTION_INDENT, row.y0, row.x0, row.y1};
        FrontendButton_DrawSpriteAndTooltip(&icon, sprite, FrontendString_Get(STRING_RECORD_LEVELS - 1 + level));
        return 0;
    });
    return 1;
}

// ---- The arrows ----

static FrontendRect arrow_rect(const char *up, int right, int side)
{
    FrontendRect r;
    FrontImage_GetResourceRect(up, &r);
    // The left arrow is shifted by its own width so that it ends at x 57: one 20 wide starts at
    // 37. The right arrow starts at 582.
    const int32_t dx = right ? 582 : 57 + r.x0 - r.x1;
    // A side arrow is centred in a height of 274 from y 75, so one 74 high is drawn at 175; a top
    // arrow sits at y 65.
    const int32_t dy = side ? 75 + ((274 + r.y0 - r.y1) >> 1) : 65;
    FrontendDraw_RectOffsetXY(&r, dx, dy);
    return r;
}

// -1 left, 1 right, 0 neither clicked.
static int32_t arrows(int side, int32_t tip_left, int32_t tip_right)
{
    const char *lu = side ? "lsettingleftu" : "settingleftup", *ld = side ? "lsettingleftd" : "settingleftdown";
    const char *ru = side ? "lsettingrightu" : "settingrightup", *rd = side ? "lsettingrightd" : "settingrightdown";
    FrontendRect l = arrow_rect(lu, 0, side), r = arrow_rect(ru, 1, side);
    int32_t step = 0;
    // The two pairs have separate ids, 71 and 72 against 73 and 75, because a battle draws both in
    // one frame.
    if (FrontendButton_DrawSpriteHitTest(&l, lu, ld, FrontendString_Get(tip_left), 0, 0, side ? 71 : 73,
                                         "settingsound"))
        step = -1;
    if (FrontendButton_DrawSpriteHitTest(&r, ru, rd, FrontendString_Get(tip_right), 0, 0, side ? 72 : 75,
                                         "settingsound"))
        step = 1;
    return step;
}

enum { PACKET_SLOT_NAME = LOBBY_PACKET_SLOT_NAME, PACKET_SLOT = LOBBY_PACKET_SLOT };

// A client's edit goes to the host as the slot packet or the name packet: type, slot, 20 bytes.
static void send_slot_packet(int32_t type, int32_t slot, const void *bytes)
{
    // Reads 20 bytes whatever is passed, so the source must be at least that long. With the 4
    // bytes of the slot number and the 4 of the type, the packet is 28 bytes.
    uint8_t fields[24];
    memcpy(fields, &slot, 4);
    memcpy(fields + 4, bytes, 20);
    MissionSetup_SendLobbyPacket(Net_GetHostPlayerId(), type, fields, sizeof fields);
}

// The local slot of a lobby changes only by the host's state.
void MissionSetup_CommitEditedSlot(int32_t slot)
{
    if (slot < 0 || slot >= COMBAT_SIM_SLOTS) return;
    // A lone pilot's edit is written straight into the slots. An emptied name is ignored, so the
    // slot keeps its old one.
    if (g_frontendMissionSessionMode == SESSION_SINGLE) {
        g_combatSimSlots[slot] = g_selectedCombatSimSlot;
        g_selectedCombatSimSlotNameEditBuffer[COMBAT_SIM_SLOT_NAME_BYTES - 1] = 0;
        if (g_selectedCombatSimSlotNameEditBuffer[0])
            memcpy(g_combatSimSlotNames[slot], g_selectedCombatSimSlotNameEditBuffer, COMBAT_SIM_SLOT_NAME_BYTES);
        return;
    }
    // From here on the session is a lobby, and the edit goes to the host as a request. Just what
    // differs from the slot is sent, so looking through the slots without editing causes no
    // traffic.
    if (!MissionSetup_CanSelectSlotCraft(&g_combatSimSlots[slot])) return;
    if (memcmp(&g_selectedCombatSimSlot, &g_combatSimSlots[slot], sizeof g_selectedCombatSimSlot) != 0)
        send_slot_packet(PACKET_SLOT, slot, &g_selectedCombatSimSlot);
    char name[COMBAT_SIM_SLOT_NAME_BYTES];
    memcpy(name, g_selectedCombatSimSlotNameEditBuffer, sizeof name);
    name[sizeof name - 1] = 0;
    if (name[0] && strncmp(name, g_combatSimSlotNames[slot], sizeof name) != 0)
        send_slot_packet(PACKET_SLOT_NAME, slot, name);
}

static void step_slot(int32_t direction)
{
    const int32_t old = g_selectedCombatSimSlotIdx;
    // Has to come first: the edited slot and name are overwritten below with those of the next
    // slot.
    MissionSetup_CommitEditedSlot(old);
    // The second modulo makes a negative remainder positive, so one step back from slot 0 gives
    // the last slot.
    const int32_t next = ((old + direction) % COMBAT_SIM_SLOTS + COMBAT_SIM_SLOTS) % COMBAT_SIM_SLOTS;
    g_selectedCombatSimSlotIdx = next;
    MissionSetup_SyncSlotLoadoutSelection(next);
    g_missionSetupCraftSelectionChangedFlag = 0;
    g_missionSetupSubpanelMode = 0;
    g_selectedCombatSimSlot = g_combatSimSlots[next];
    memcpy(g_selectedCombatSimSlotNameEditBuffer, g_combatSimSlotNames[next], COMBAT_SIM_SLOT_NAME_BYTES);
    if (g_selectedCombatSimSlot.craftType == 0)
        MissionSetup_UnloadShipBmp();
    else
        MissionSetup_LoadShipBmpForCraftType(g_selectedCombatSimSlot.craftType);
    MissionSetup_DrawBackgroundAndPreview(0);
}

// Compares with g_missionSetupCurrentBattleSectionName, so step_battle must not change that name
// until its search is over.
static int battle_candidate(int32_t i)
{
    return !g_missionList[i].locked && MissionSetup_IsMissionOpen(i) &&
           strcmp(g_missionList[i].section, g_missionSetupCurrentBattleSectionName) != 0;
}

static int32_t battle_number_of(int32_t index)
{
    int32_t a = 0, battle = 0;
    // The number after the 'b': a name starting with "2b5" gives 5. A name that does not follow
    // the pattern gives 0.
    if (sscanf(g_missionList[index].fileName, "%db%d", &a, &battle) != 2) battle = 0;
    return battle;
}

static void count_selectable(void)
{
    int32_t n = 0;
    for (int32_t i = g_missionSetupBattleFirstMissionIdx; i <= g_missionSetupBattleLastMissionIdx; i++)
        if (i >= 0 && i < g_missionCount && !g_missionList[i].locked && MissionSetup_IsMissionOpen(i)) n++;
    // A count of zero is not stored, so the old value would survive; step_battle clears it
    // beforehand.
    if (n) g_missionSetupBattleSelectableMissionCount = n;
}

static void step_battle(int32_t direction)
{
    const int32_t n = g_missionCount;
    if (!g_missionList || n <= 0) return;
    int32_t found = -1;
    // The search starts from the near edge of the current battle and moves away from it, so the
    // first candidate belongs to the neighbouring battle in that direction.
    int32_t i = direction < 0 ? g_missionSetupBattleFirstMissionIdx : g_missionSetupBattleLastMissionIdx;
    for (int32_t k = 0; k < n && found < 0; k++) {
        i = ((i + direction) % n + n) % n;
        if (battle_candidate(i)) found = i;
    }
    // With no other battle open, the bounds and the picture stay as they are.
    if (found < 0) return;
    // Set before the edges are sought, because the loops below compare with it.
    snprintf(g_missionSetupCurrentBattleSectionName, sizeof g_missionSetupCurrentBattleSectionName, "%s",
             g_missionList[found].section);
    if (direction < 0) {
        int32_t first = found;
        // Walking back meets the battle at its last open mission, so that is the upper bound and
        // the lower one is the section's start.
        while (first > 0 && strcmp(g_missionList[first - 1].section, g_missionSetupCurrentBattleSectionName) == 0)
            first--;
        g_missionSetupBattleFirstMissionIdx = first;
        g_missionSetupBattleLastMissionIdx = found;
    } else {
        int32_t last = found;
        // Walking forward meets the battle at its first open mission; the upper bound then stops
        // before the first one not yet open.
        while (last + 1 < n && strcmp(g_missionList[last + 1].section, g_missionSetupCurrentBattleSectionName) == 0 &&
               MissionSetup_IsMissionOpen(last + 1))
            last++;
        g_missionSetupBattleFirstMissionIdx = found;
        g_missionSetupBattleLastMissionIdx = last;
    }
    g_missionSetupBattleSelectableMissionCount = 0;
    count_selectable();
    g_missionSetupBattleNumber = battle_number_of(g_missionSetupBattleFirstMissionIdx);
    g_missionSetupBattleSelectedMissionOrdinal = 0;
    g_missionSetupCarouselSlideOffset = g_missionSetupCarouselQueuedSlideOffset = 0;
    // If the chosen mission lies in this battle, its place there is marked: index 12 with the
    // first at 10 gives 2. Otherwise the first mission is marked.
    if (g_selectedMissionListIndex >= g_missionSetupBattleFirstMissionIdx &&
        g_selectedMissionListIndex <= g_missionSetupBattleLastMissionIdx)
        g_missionSetupBattleSelectedMissionOrdinal = g_selectedMissionListIndex - g_missionSetupBattleFirstMissionIdx;
    MissionSetup_DrawBackgroundAndPreview(0);
}

// The id is stored before the reload, which finds the mission and the list index through it, and
// the broadcast follows so that it describes the new mission.
static void select_stepped(int32_t type, int32_t index, int keep_panel)
{
    if (!keep_panel) g_missionSetupActivePanel = MISSION_SETUP_PANEL_DESCRIPTION;
    MissionSetup_StoreSelectedId(type, g_missionList[index].missionId);
    MissionSetup_ReopenRightBar();
    MissionSetup_ReloadMission();
    host_broadcast();
    MissionSetup_DrawBackgroundAndPreview(0);
}

// The top arrows: the nearest open mission of another battle.
static void step_battle_mission(int32_t type, int32_t direction)
{
    const int32_t n = g_missionCount, start = g_selectedMissionListIndex;
    if (!g_missionList || n <= 0 || start < 0 || start >= n) return;
    int32_t i = start;
    for (int32_t k = 0; k < n; k++) {
        i = ((i + direction) % n + n) % n;
        // A full lap without a match ends back at the start, and the current mission is then
        // selected again.
        if (i == start) break;
        if (!g_missionList[i].locked && MissionSetup_IsMissionOpen(i) &&
            strcmp(g_missionList[i].section, g_missionList[start].section) != 0)
            break;
    }
    select_stepped(type, i, 0);
}

int MissionSetup_DrawMissionNavigationPanel(int32_t frame_counter)
{
    // Eight steps of 4 counts each, shown as frames 0 1 2 3 4 3 2 1 so that the arrows pulse back
    // and forth. A count of 22 gives step 5 and frame 3.
    const int32_t f = (frame_counter & 31) >> 2;
    const int32_t shown = f < 5 ? f : 8 - f;
    for (const char *sprite : {"lsettingleftu", "lsettingrightu", "settingleftup", "settingrightup"})
        FrontImage_SetSpriteFrame(sprite, shown);
    const int32_t type = MissionSetup_CurrentType();
    if (type == COMBAT_SIM_TYPE_SKIRMISH) {
        // A skirmish has no missions to step through here; its arrows change the slot being
        // edited, and just while no craft list is open over it.
        if (g_missionSetupActivePanel != MISSION_SETUP_PANEL_SLOT_EDITOR || g_missionSetupSubpanelMode != 0) return 1;
        const int32_t step = arrows(1, STRING_ARROWS_C, STRING_ARROWS_C + 1);
        if (step) step_slot(step);
        return 1;
    }
    // While the battle panel is shown, the side arrows change the battle without choosing a
    // mission.
    if (g_missionSetupActivePanel == MISSION_SETUP_PANEL_BATTLE) {
        const int32_t step = arrows(1, STRING_ARROWS_A, STRING_ARROWS_A + 1);
        if (step) step_battle(step);
        return 1;
    }
    if (type == COMBAT_SIM_TYPE_BATTLE) {
        const int32_t step = arrows(0, STRING_ARROWS_A, STRING_ARROWS_A + 1);
        if (step) step_battle_mission(type, step);
    }
    // A client may not choose the mission, so the arrows that would are not drawn.
    if (g_frontendMissionSessionMode == SESSION_CLIENT) return 1;
    const int32_t step = arrows(1, STRING_ARROWS_B, STRING_ARROWS_B + 1);
    if (step && g_missionList && g_missionCount > 0) {
        const int32_t found = step_entry(type, g_selectedMissionListIndex, step);
        // step_entry hands back its start when nothing can be chosen, and that may lie past the
        // end of the list, so the result is tested before use.
        if (found >= 0 && found < g_missionCount && step_selectable(type, found))
            select_stepped(type, found, type == COMBAT_SIM_TYPE_MELEE);
    }
    return 1;
}

// ---- The description ----

struct DescriptionLayout {
    // Horizontal positions in pixels. The text runs to bar_x1 while it fits and to narrow_right
    // once a scroll bar needs the room.
    int32_t text_x, label_x, column_x[2], narrow_right, bar_x0, bar_x1;
};

static void draw_statistics(const DescriptionLayout &l, int32_t id)
{
    char value[32];
    const int32_t tables[2] = {PILOT_OFFSET_MISSION_RECORDS, PILOT_OFFSET_MISSION_RECORDS_B};
    FrontendText_Draw(12, FrontendString_Get(STRING_RECORD), l.label_x, 258, g_colorLightBlue);
    FrontendText_Draw(10, FrontendString_Get(STRING_RECORD_COLUMN_1), l.column_x[0], 272, g_colorLightBlue);
    FrontendText_Draw(10, FrontendString_Get(STRING_RECORD_COLUMN_2), l.column_x[1], 272, g_colorLightBlue);
    FrontendText_Draw(10, FrontendString_Get(STRING_RECORD_LABEL), l.label_x, 286, g_colorLightBlue);
    // The row labels below are aligned on the right end of this label, whatever its length in the
    // current language.
    const int32_t label_right = l.label_x + FrontendText_MeasureWidth(FrontendString_Get(STRING_RECORD_LABEL), 10);
    static const int32_t labels[] = {STRING_RECORD_ROW_1, STRING_RECORD_ROW_2, STRING_RECORD_ROW_3};
    for (int32_t row = 0; row < 3; row++)
        FrontendText_DrawRightAligned(10, FrontendString_Get(labels[row]), label_right, 300 + 14 * row,
                                      g_colorLightBlue);
    const uint32_t white = FrontendDisplay_PackRGB(255, 255, 255);
    for (int32_t t = 0; t < 2; t++) {
        const int32_t first = record_field(tables[t], id, PILOT_MISSION_RECORD_FLIGHTS);
        // The first column shows its figures even when they are 0. The second shows dashes in
        // place of them until its first figure is nonzero.
        const int recorded = t == 0 || first != 0;
        snprintf(value, sizeof value, "%d", (int)first);
        FrontendText_Draw(10, value, l.column_x[t], 286, white);
        if (recorded)
            snprintf(value, sizeof value, "%d", (int)record_field(tables[t], id, PILOT_MISSION_RECORD_SECOND));
        else
            snprintf(value, sizeof value, "----");
        FrontendText_Draw(10, value, l.column_x[t], 300, white);
        // The record holds ten times the shown figure, and the division drops the rest: 125 shows
        // as 12.
        if (recorded)
            snprintf(value, sizeof value, "%u",
                     (unsigned)(uint32_t)record_field(tables[t], id, PILOT_MISSION_RECORD_THIRD) / 10u);
        else
            snprintf(value, sizeof value, "----");
        FrontendText_Draw(10, value, l.column_x[t], 314, white);
        const char *time = "----";
        // A time is shown only for a flown mission whose status is exactly 1. The text lies in the
        // shared scratch buffer, so it has to be drawn before the next column formats its own.
        if (first != 0 && record_field(tables[t], id, PILOT_MISSION_RECORD_STATUS) == 1) {
            Frontend_FormatSecondsToClockString((uint32_t)record_field(tables[t], id, PILOT_MISSION_RECORD_TIME));
            time = (const char *)g_frontendScratchBuffer;
        }
        FrontendText_Draw(10, time, l.column_x[t], 328, white);
    }
}

int MissionSetup_DrawMissionDescriptionPanel(void)
{
    // The two layouts are the same one 230 pixels apart. Melee and battle use the right one, the
    // skirmish the left.
    static const DescriptionLayout left = {70, 72, {182, 242}, 320, 321, 340};
    static const DescriptionLayout right = {300, 302, {412, 472}, 550, 551, 570};
    const int32_t type = MissionSetup_CurrentType();
    const DescriptionLayout &l = type == COMBAT_SIM_TYPE_MELEE || type == COMBAT_SIM_TYPE_BATTLE ? right : left;
    // The index can lie past the end when the stored id is not in the list, so it is checked
    // before the record is read. Melee has no statistics, which leaves its text the greater
    // height.
    if (type != COMBAT_SIM_TYPE_MELEE && g_missionList && g_selectedMissionListIndex >= 0 &&
        g_selectedMissionListIndex < g_missionCount)
        draw_statistics(l, g_missionList[g_selectedMissionListIndex].missionId);
    FrontendText_Draw(12, FrontendString_Get(STRING_DESCRIPTION), l.text_x, 90, g_colorLightBlue);
    if (!g_briefingText) return 1;
    const int32_t bottom = type == COMBAT_SIM_TYPE_MELEE ? 345 : 247;
    const int32_t window = type == COMBAT_SIM_TYPE_MELEE ? 17 : 10;
    FrontendRect box = {l.text_x, 107, l.bar_x1, bottom};
    int32_t lines = FrontendText_DrawWrappedClipped(10, g_briefingText, &box, g_colorLightBlue, 4, 4096);
    if (lines >= window) {
        // The narrower box can break the text into more lines, so they are counted again before
        // the scroll bar gets its length.
        box.x1 = l.narrow_right;
        lines = FrontendText_DrawWrappedClipped(10, g_briefingText, &box, g_colorLightBlue, 4, 4096);
        const FrontendRect bar = {l.bar_x0, 107, l.bar_x1, bottom};
        g_frontendFirstVisibleLine = FrontendScrollbar_Draw(&bar, g_frontendFirstVisibleLine, lines + 1, 0, 5,
                                                            g_colorNavy, MISSION_SETUP_SCROLL_DESCRIPTION);
    }
    // Drawn after the scroll bar, so the text follows a new position in the same frame.
    FrontendText_DrawWrappedClipped(10, g_briefingText, &box, g_colorLightBlue, 4, g_frontendFirstVisibleLine);
    return 1;
}
