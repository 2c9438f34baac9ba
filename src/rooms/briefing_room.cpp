/*
 * Runs the room that leads into a tour mission's briefing screen, as a state machine advanced one
 * state step per update call. The call with frame 0 opens the room and prepares the mission; later
 * calls go through narrator lines, a movie and the page with the order of battle, and end by
 * handing the screen callbacks to MissionBriefing_Update. Two counters pace it: one restarts when
 * go() changes the state, the other drives the typed-out text. BriefingRoom_PrepareTourBriefing
 * has to run before the page is drawn, because it fills the team, craft counts, briefing text and
 * voice paths that the page reads. BriefingRoom_Exit releases the images and the text buffer.
 */
#include "rooms/briefing_room.h"

#include <stdio.h>
#include <string.h>

#include "audio/frontend_sound.h"
#include "audio/frontend_wave_stream.h"
#include "audio/music.h"
#include "combat_sim/mission_setup.h"
#include "frontend/frontend_button.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_screen.h"
#include "frontend/frontend_scrollbar.h"
#include "frontend/frontend_text.h"
#include "gamedata/pilot.h"
#include "gamedata/ship_list.h"
#include "gamedata/string_table.h"
#include "host/movie.h"
#include "host/runtime/file_io.h"
#include "host/runtime/host_clock.h"
#include "host/runtime/memory.h"
#include "host/runtime/random.h"
#include "options/game_config.h"
#include "platform/kelvo.h"
#include "rooms/concourse.h"
#include "rooms/flight_handover.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_mission_list.h"
#include "rooms/frontend_net.h"
#include "rooms/frontend_sidebar.h"
#include "rooms/mission_briefing.h"
#include "rooms/model_preview.h"
#include "rooms/room_strings.h"
#include "rooms/rooms.h"

// The front-end strings this room reads by number.
enum { BRIEFING_ROOM_STRINGS(ROOM_STRING_NAME) };

int32_t g_briefingRoomState;
// Frames spent in the current state. go() sets it to 0; the few places that assign
// g_briefingRoomState directly let it run on.
int32_t g_briefingRoomStateFrameCounter;
// Drives the typing effects on the page, rising by one a frame. It is separate from the state
// counter so that the text does not start over when the page enters its closing state.
int32_t g_briefingRoomRevealCount;
int32_t g_briefingRoomSquadLogoX, g_briefingRoomSquadLogoY;
char g_briefingNarrationWav[BRIEFING_WAV_PATH_BYTES];
// Indexed by craft type. BriefingRoom_ComputeOrderOfBattle fills it and the two totals below; the
// layout and the drawing only read them.
int32_t g_oobCraftCounts[OOB_CRAFT_COUNTERS];
int32_t g_oobEntryCount;
// Length in characters, not pixels, of the longest row. It sets how long a page of rows stays up.
int32_t g_oobMaxWidth;

// First visible line of the briefing text, handed to the scrollbar and replaced by its result on
// each draw.
static int32_t s_firstTextLine;
static int32_t s_textLines;  // lines the briefing text took when last drawn

enum {
    // Byte offsets inside the pilot record's first session context. The team takes the four bytes
    // at offset 0, which have no name here.
    CONTEXT_MODE = 4,
    CONTEXT_MISSION_IDS = 8,
    CONTEXT_VALUE = 68,
    MODE_TOUR = 4,
    MODE_IDS = 7,

    GROUP_NAME_BYTES = 20,
    // Byte offsets inside a flight group's record in the mission image.
    GROUP_COUNT_BYTE = 108,
    GROUP_WAVES_BYTE = 122,

    CATEGORY_FIGHTER = 1,
    CATEGORY_CONTAINER = 4,
    CATEGORY_STARSHIP = 6,

    FONT_TEXT = 12,
    FONT_SQUADRON = 15,
    BUTTON_BRIEFING = 240,

    OOB_ROW_TOP = 20,
    OOB_ROW_STEP = 15,
    OOB_TYPE_IN = 100,
    TEXT_SCROLL_LINES = 12,
    TEXT_PAGE_STEP = 5,
    TEXT_SCROLL_ID = 9,
    SPOKEN_PART_WAIT = 200,
    NARRATION_WAIT = 24,
    FOLLOW_UP_WAIT = 25,
    CLOSING_LINE_STEP = 11,
    CLOSING_TOP = 75,
    CLOSING_BOTTOM = 395,
    GENERIC_LINES = 13,
    COMMENT_BASE = 27,
    FOLLOW_UP_FIRST = 36,
    MUSIC_BRIEFING = 1230,
    MUSIC_FAMILY = 1210,
};

static const FrontendRect k_title_rect = {158, 52, 491, 68};
// Clip rectangle for the page's contents. The title starts at y 52, above its top edge of 60, so
// the title is drawn before this clip is set.
static const FrontendRect k_map_area = {65, 60, 575, 395};
static const FrontendRect k_family_oob = {70, 90, 570, 165};
static const FrontendRect k_text_heading = {65, 165, 575, 186};
static const FrontendRect k_text_area = {70, 191, 570, 383};
// Covers the right-hand columns of k_text_area, so the text is narrowed to end at x 550 whenever
// the bar is shown.
static const FrontendRect k_text_scroll = {551, 191, 570, 383};

// ---- Pilot record and mission image

static uint8_t header_byte(size_t offset) { return g_frontendMission ? g_frontendMission[FM_HEADER + offset] : 0; }
// Gives 0 when no mission image is loaded, as header_byte does.
static int32_t mission_kind(void) { return header_byte(FM_HEADER_KIND); }

// The count is a signed 16-bit value, low byte first. Bytes FF FF read as -1 and give 0, and a
// large value is cut to FM_MAX_GROUPS, so loops over the result stay inside the group table.
static int32_t group_count(void)
{
    if (!g_frontendMission) return 0;
    const int32_t n = (int16_t)(g_frontendMission[FM_GROUP_COUNT] | g_frontendMission[FM_GROUP_COUNT + 1] << 8);
    return n < 0 ? 0 : n > FM_MAX_GROUPS ? FM_MAX_GROUPS : n;
}
// Does not test for a missing mission image or a bad index. Callers stay below group_count(),
// which is 0 without an image.
static const uint8_t *group(int32_t f) { return g_frontendMission + FM_GROUPS + (size_t)f * FM_GROUP_BYTES; }

// Goes from craft type to ship list entry through the index table, checking both the type and the
// index found. Null means no such ship; the row and category helpers accept it.
static const ShipListEntry *ship_of(int32_t craft_type)
{
    if (!g_shipList || craft_type < 0 || craft_type >= SHIP_LIST_CAPACITY) return nullptr;
    const int32_t i = g_shipTypeToShipListIndex[craft_type];
    return i >= 0 && i < g_shipCount ? &g_shipList[i] : nullptr;
}

static void set_tour_flag(int32_t on) { Pilot_SetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG, on); }

// ---- Sessions

static void fill_roster_entry_zero(void)
{
    MpRosterEntry *r = &g_mpRoster[0];
    memset(r->pilotName, 0, sizeof r->pilotName);
    // One byte less than the field is copied, so the zero from the memset stays as the terminator.
    // The name is taken from the very start of the pilot record.
    memcpy(r->pilotName, g_pilotData.bytes, sizeof r->pilotName - 1);
    r->networkPlayerId = 1;
    r->pilotRank = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_RANK);
}

// Both callers write the pilot's mode and mission and the session mode before this, and walk
// g_combatSimSlots after it, so the slots are rebuilt last.
static void load_mission_and_slots(void)
{
    FrontendMission_LoadCurrent();
    MissionSetup_CountActiveTeams();
    MissionSetup_RebuildCombatSimSlotsFromFrontendMission();
}

// The short way into a mission, used by direct_launch: no briefing text, order of battle or voice
// is prepared. Unlike BriefingRoom_PrepareTourBriefing, it gives player 1 to every slot that has a
// craft and sets the team to 0.
int BriefingRoom_SetupCurrentMissionSession(void)
{
    fill_roster_entry_zero();
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, MODE_TOUR);
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CAMPAIGN_MISSION, g_currentMissionId);
    g_frontendMissionSessionMode = SESSION_SINGLE;
    set_tour_flag(1);
    load_mission_and_slots();
    for (CombatSimSlot &s : g_combatSimSlots)
        if (s.craftType) s.playerId = 1;
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_TEAM, 0);
    g_skipFrontendEntryMovie = 1;
    FrontendMission_InitPlayerState();
    return 1;
}

// ---- Voice paths

void BriefingRoom_BuildVoicePaths(int32_t battle, int32_t mission, char *narration, char *spoken, int32_t capacity)
{
    // Both paths are emptied first, so a caller can take an empty string as "no voice". Numbers
    // outside 0 to 99 stop here, which also keeps the six digits and their terminator inside d.
    // The single capacity applies to both outputs, so each buffer must be at least that large.
    narration[0] = spoken[0] = 0;
    if (battle < 0 || battle > 99 || mission < 0 || mission > 99) return;
    char d[8];
    // Two columns per number, then the padding blanks become zeros. Battle 3, mission 12 gives "
    // 312 1", then "031201", so the narration is wave\frontend\B3M12\N031201.wav. The folder name
    // keeps the unpadded numbers.
    snprintf(d, sizeof d, "%2d%2d%2d", (int)battle, (int)mission, 1);
    for (int i = 0; i < 6; i += 2)
        if (d[i] == ' ') d[i] = '0';
    snprintf(narration, (size_t)capacity, "wave\\frontend\\B%dM%d\\N%s.wav", (int)battle, (int)mission, d);
    snprintf(spoken, (size_t)capacity, "wave\\frontend\\B%dM%d\\S%s.wav", (int)battle, (int)mission, d);
}

// Raises the number before ".wav" in place, so the caller's path changes even if no such file
// exists. S010101.wav becomes S010102.wav, and S010109.wav becomes S010110.wav. An empty path, or
// one without a digit right before the extension, returns 0 unchanged.
int BriefingRoom_NextVoicePart(char *path)
{
    char *ext = strstr(path, ".wav");
    if (!ext || ext == path || ext[-1] < '0' || ext[-1] > '9') return 0;
    // Part 09 is followed by part 10: the raise carries into the digits before it.
    for (char *p = ext - 1; p >= path && *p >= '0' && *p <= '9'; --p) {
        if (*p != '9') {
            ++*p;
            return 1;
        }
        *p = '0';
    }
    return 1;
}

// Tests by opening the file and closing it again. An empty path counts as missing without an
// attempt to open it.
static int game_file_exists(const char *path)
{
    if (!path[0]) return 0;
    KelvoVfsFile *f = File_Open(0, path, "rb");
    if (!f) return 0;
    File_Close(f);
    return 1;
}

// "N01DE", "N01KU" or "N01ZL" by the narrator's voice set; null for a set without lines.
static const char *narrator_prefix(int32_t set, int generic)
{
    if (set == 0) return "N01DE";
    if (set == 1) return "N01KU";
    // A generic line falls back to this set for any other number, so choose_generic_narration
    // always gets a prefix it can format.
    if (set == 2 || generic) return "N01ZL";
    return nullptr;
}

// Returns 0 without playing anything when the mission's voice set has no lines. The number is not
// padded, unlike the generic narration's.
static int play_narrator_line(int32_t number)
{
    const char *prefix = narrator_prefix(header_byte(FM_HEADER_VOICE_SET), 0);
    if (!prefix) return 0;
    char path[BRIEFING_WAV_PATH_BYTES];
    snprintf(path, sizeof path, "wave\\frontend\\%s%d.wav", prefix, (int)number);
    return FrontendWaveStream_PlayWaveFile(path, 0);
}

static void choose_generic_narration(void)
{
    // Picks 0 to 12. The two-column format leaves a blank at index 5, just after the
    // five-character prefix, for a one-digit number: 7 gives "N01DE 7.wav", which the next step
    // turns into "N01DE07.wav".
    const int32_t k = CRand() % GENERIC_LINES;
    char line[16];
    snprintf(line, sizeof line, "%s%2d.wav", narrator_prefix(header_byte(FM_HEADER_VOICE_SET), 1), (int)k);
    if (line[5] == ' ') line[5] = '0';
    snprintf(g_briefingNarrationWav, sizeof g_briefingNarrationWav, "wave\\frontend\\%s", line);
}

// The list entry of the current tour mission, or null.
static const MissionListEntry *current_list_entry(void)
{
    for (int32_t i = 0; g_missionList && i < g_missionCount; i++) {
        if (g_missionList[i].missionId == g_currentMissionId) {
            // Finding the entry also selects it in the list. When nothing matches, the earlier
            // selection is left as it was.
            g_selectedMissionListIndex = i;
            return &g_missionList[i];
        }
    }
    return nullptr;
}

// Works out both paths from the mission's file name. They are cleared first, so each early return
// leaves the room silent instead of with the last mission's voice.
static void prepare_voice_paths(void)
{
    g_briefingNarrationWav[0] = g_pendingVoiceWav[0] = 0;
    const MissionListEntry *entry = current_list_entry();
    if (!entry) return;
    const char *file = entry->fileName;
    int first = 0, battle = 0, mission = 0;
    char c1 = 0, c2 = 0;
    // A name without all three numbers has no voice files.
    if (sscanf(file, "%d%c%d%c%d", &first, &c1, &battle, &c2, &mission) != 5) return;
    BriefingRoom_BuildVoicePaths(battle, mission, g_briefingNarrationWav, g_pendingVoiceWav,
                                 (int32_t)sizeof g_briefingNarrationWav);
    // Only the narration has a generic substitute. The spoken path is kept without looking for its
    // file.
    if (g_briefingNarrationWav[0] && !game_file_exists(g_briefingNarrationWav)) choose_generic_narration();
}

// Fills everything the page reads, in an order that matters: mission and slots, then the player's
// team, then the random seed, then the text, the order of battle and the voice. g_briefingText has
// to be allocated before the call, or the text is skipped.
int BriefingRoom_PrepareTourBriefing(void)
{
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, MODE_TOUR);
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_SESSION_CONTEXT_INDEX, 0);
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CAMPAIGN_MISSION, g_currentMissionId);
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CONTEXT_VALUE, 0);
    fill_roster_entry_zero();
    g_frontendMissionSessionMode = SESSION_SINGLE;
    load_mission_and_slots();
    // Only the first slot with a craft becomes the player's. Its flight group's team goes into the
    // pilot record, where on_player_side later reads it.
    for (CombatSimSlot &s : g_combatSimSlots) {
        if (!s.craftType) continue;
        s.playerId = 1;
        if (g_frontendMission && s.flightGroup >= 0 && s.flightGroup < group_count())
            Pilot_SetInt(&g_pilotData, PILOT_OFFSET_TEAM, group(s.flightGroup)[FM_GROUP_TEAM]);
        break;
    }
    uint8_t *context = g_pilotData.bytes + PILOT_OFFSET_SESSION_CONTEXTS;
    // The context block repeats values already set in the pilot record, so this has to follow the
    // team choice above.
    memcpy(context, g_pilotData.bytes + PILOT_OFFSET_TEAM, 4);
    const int32_t mode = MODE_TOUR;
    memcpy(context + CONTEXT_MODE, &mode, 4);
    memcpy(context + CONTEXT_MISSION_IDS, g_pilotData.bytes + PILOT_OFFSET_MODE_MISSIONS, 4 * MODE_IDS);
    memcpy(context + CONTEXT_VALUE, g_pilotData.bytes + PILOT_OFFSET_CONTEXT_VALUE, 4);

    // Seeded from the clock before the first draw, which becomes the game's random seed. The
    // generic narration, the follow-up line and the closing effect draw from the same sequence
    // afterwards.
    CRand_Seed(QorTime_GetElapsedTicks());
    g_gameConfig.random_seed = CRand();
    if (g_briefingText) MissionSetup_BuildBriefingText(g_briefingText);
    BriefingRoom_ComputeOrderOfBattle();
    prepare_voice_paths();
    return 1;
}

// ---- Order of battle

// The player's side; the full test also asks bytes +138 and +144.
static int on_player_side(const uint8_t *g, int full)
{
    // The stored team is narrowed to a byte to match the one-byte team in the group record.
    if (g[FM_GROUP_TEAM] != (uint8_t)Pilot_GetInt(&g_pilotData, PILOT_OFFSET_TEAM)) return 0;
    if (g[136] || g[142] || g[150] || g[137] != 1 || g[143] != 1) return 0;
    return !full || (!g[138] && !g[144]);
}

static int carrier_class(int32_t category) { return category == 2 || category == 3 || category == 5; }

// A flight group listed by name: a starship, or a flyable transport or utility craft.
static int named_row(const ShipListEntry *s)
{
    return s && (s->category == CATEGORY_STARSHIP || (carrier_class(s->category) && s->flyable));
}

// The complement of named_row among the carrier classes: flyable ones get a row of their own, the
// others are added up by type. No craft can pass both tests, and containers pass neither.
static int counted(const ShipListEntry *s)
{
    return s && (s->category == CATEGORY_FIGHTER || (carrier_class(s->category) && !s->flyable));
}

static int32_t group_row_text(int32_t f, char *out, size_t capacity)
{
    const uint8_t *g = group(f);
    // The name field may fill all 20 bytes without a terminator, so it is copied into 21 bytes and
    // closed before formatting.
    char name[GROUP_NAME_BYTES + 1];
    memcpy(name, g, GROUP_NAME_BYTES);
    name[GROUP_NAME_BYTES] = 0;
    const ShipListEntry *s = ship_of(g[FM_GROUP_CRAFT_TYPE]);
    return snprintf(out, capacity, "%s %s", s ? s->name : "", name);
}

// One row for all craft of a type, such as "9" followed by the ship's name. Like group_row_text,
// it returns the length that snprintf reports, which note_row uses as the row's width.
static int32_t count_row_text(int32_t type, char *out, size_t capacity)
{
    const ShipListEntry *s = ship_of(type);
    return snprintf(out, capacity, "%d %s", (int)g_oobCraftCounts[type], s ? s->name : "");
}

static void note_row(int32_t length)
{
    g_oobEntryCount++;
    if (length > g_oobMaxWidth) g_oobMaxWidth = length;
}

// Adds up the counted craft, then formats each row once just to learn its length. The totals must
// be complete before any row is measured, because the number is part of the row's text.
int BriefingRoom_ComputeOrderOfBattle(void)
{
    memset(g_oobCraftCounts, 0, sizeof g_oobCraftCounts);
    g_oobEntryCount = g_oobMaxWidth = 0;
    char text[OOB_ROW_TEXT_BYTES];
    const int32_t groups = group_count();
    for (int32_t f = 0; f < groups; f++) {
        const uint8_t *g = group(f);
        if (on_player_side(g, 1) && counted(ship_of(g[FM_GROUP_CRAFT_TYPE])))
            g_oobCraftCounts[g[FM_GROUP_CRAFT_TYPE]] += (g[GROUP_WAVES_BYTE] + 1) * g[GROUP_COUNT_BYTE];
    }
    for (int32_t t = 0; t < OOB_CRAFT_COUNTERS; t++)
        if (g_oobCraftCounts[t]) note_row(count_row_text(t, text, sizeof text));
    for (int32_t f = 0; f < groups; f++) {
        const uint8_t *g = group(f);
        if (on_player_side(g, 0) && named_row(ship_of(g[FM_GROUP_CRAFT_TYPE])))
            note_row(group_row_text(f, text, sizeof text));
    }
    return 1;
}

// The drawn rows in their order: named flight groups, then the counted craft by the ship list.
static int32_t oob_rows(OobShownRow *out, int32_t capacity)
{
    int32_t n = 0;
    const int32_t groups = group_count();
    for (int32_t f = 0; f < groups && n < capacity; f++) {
        const uint8_t *g = group(f);
        if (on_player_side(g, 1) && named_row(ship_of(g[FM_GROUP_CRAFT_TYPE])))
            group_row_text(f, out[n++].text, sizeof out[0].text);
    }
    for (int32_t i = 0; g_shipList && i < g_shipCount && n < capacity; i++) {
        const ShipListEntry *s = &g_shipList[i];
        // The walk ends at the first starship, so a counted craft is listed only if its entry
        // stands before that one in the ship list.
        if (s->category == CATEGORY_STARSHIP) break;
        if (s->category == CATEGORY_CONTAINER) continue;
        if (s->type >= 0 && s->type < OOB_CRAFT_COUNTERS && g_oobCraftCounts[s->type])
            count_row_text(s->type, out[n++].text, sizeof out[0].text);
    }
    return n;
}

// Rows that fit a rectangle of that height; at least one, so the pages always advance.
static int32_t rows_per_page(int32_t height)
{
    // The first row starts 20 pixels down and the rows are 15 apart. A height of 330 gives 311 /
    // 15 = 20 rows; the family page's height of 75 gives 56 / 15 = 3.
    const int32_t l = (height - (OOB_ROW_TOP - 1)) / OOB_ROW_STEP;
    return l < 1 ? 1 : l;
}

int32_t BriefingRoom_OrderOfBattlePageCount(int32_t rows, int32_t rect_height)
{
    const int32_t l = rows_per_page(rect_height);
    // Rounds up, so a partly filled page counts: 7 rows at 3 to a page make 3 pages. No rows at
    // all still make 1 page, which keeps the modulo in the layout from dividing by zero.
    return rows <= l ? 1 : (rows + l - 1) / l;
}

// Turns the reveal counter into the rows to draw now, with their positions and visible character
// counts. If all rows fit, they type out once and stay; otherwise the pages follow one another in
// a loop. The static row table makes the function unfit for nested calls.
int32_t BriefingRoom_LayoutOrderOfBattle(const FrontendRect *rect, int32_t reveal, OobShownRow *out, int32_t capacity)
{
    static OobShownRow all[OOB_MAX_ROWS];
    const int32_t drawn = oob_rows(all, OOB_MAX_ROWS);
    const int32_t l = rows_per_page(rect->y1 - rect->y0);
    const int32_t rows = g_oobEntryCount;
    int32_t first = 0, count = drawn;
    int32_t q = -1;
    if (rows > l) {
        // Each page lasts the longest row plus 100 frames. With a longest row of 20 characters, 7
        // rows and 3 to a page, reveal 250 gives 250 / 120 = page 2, so first is 6 and q is 10:
        // the last page, showing row 6 with 10 characters.
        const int32_t page_frames = g_oobMaxWidth + OOB_TYPE_IN;
        const int32_t pages = BriefingRoom_OrderOfBattlePageCount(rows, rect->y1 - rect->y0);
        first = (reveal / page_frames) % pages * l;
        count = l;
        q = reveal % page_frames;
    }
    int32_t n = 0;
    for (int32_t i = 0; i < count && first + i < drawn && n < capacity; i++) {
        OobShownRow *r = &out[n++];
        *r = all[first + i];
        const int32_t length = (int32_t)strlen(r->text);
        // Up to frame 100 a page types in one character a frame, then it shrinks again. A row of
        // 15 characters shows 10 at q 105 and none from q 115; the longest row is gone just as the
        // next page begins. The number may exceed the row's length, but the next step keeps it
        // from going below 0.
        int32_t shown = q < 0 ? reveal : q < OOB_TYPE_IN ? q : length - q + OOB_TYPE_IN;
        r->shown = shown < 0 ? 0 : shown;
        // Placed by the position on the page, not in the whole list, so each page starts at the
        // top.
        r->y = rect->y0 + OOB_ROW_TOP + OOB_ROW_STEP * i;
    }
    return n;
}

int BriefingRoom_DrawOrderOfBattle(const FrontendRect *rect, int32_t reveal)
{
    const int32_t heading = mission_kind() == MISSION_KIND_FAMILY ? STRING_OOB_FAMILY : STRING_OOB;
    // The heading gets the plain counter, so it types in once and stays while the pages below it
    // change.
    FrontendText_DrawReveal(FONT_TEXT, FrontendString_Get(heading), rect->x0, rect->y0, g_colorLightBlue, reveal);
    static OobShownRow rows[OOB_MAX_ROWS];
    const int32_t n = BriefingRoom_LayoutOrderOfBattle(rect, reveal, rows, OOB_MAX_ROWS);
    for (int32_t i = 0; i < n; i++)
        FrontendText_DrawReveal(FONT_TEXT, rows[i].text, rect->x0, rows[i].y, g_colorLightBlue, rows[i].shown);
    return 1;
}

int BriefingRoom_DrawMissionBriefingTextReveal(int32_t reveal)
{
    const int32_t heading = mission_kind() == MISSION_KIND_FAMILY ? STRING_TEXT_HEADING_FAMILY : STRING_TEXT_HEADING;
    FrontendText_DrawCenteredReveal(FONT_TEXT, FrontendString_Get(heading), &k_text_heading, g_colorLightBlue, reveal);
    if (!g_briefingText) return 1;
    static char shown[BRIEFING_TEXT_BYTES];
    // Held between 0 and the buffer's last usable index, so the counter can go on rising long
    // after the whole text is out.
    const int32_t n = reveal < 0 ? 0 : reveal < BRIEFING_TEXT_BYTES - 1 ? reveal : BRIEFING_TEXT_BYTES - 1;
    snprintf(shown, sizeof shown, "%.*s", (int)n, g_briefingText);
    FrontendRect area = k_text_area;
    // The bar follows the lines the text took when last drawn.
    if (s_textLines >= TEXT_SCROLL_LINES) {
        area.x1 = k_text_scroll.x0 - 1;
        s_firstTextLine = FrontendScrollbar_Draw(&k_text_scroll, s_firstTextLine, s_textLines, 0, TEXT_PAGE_STEP,
                                                 g_colorNavy, TEXT_SCROLL_ID);
    }
    // Only the revealed part is wrapped, so the line count grows as the text types in and the
    // scrollbar appears once it reaches 12. The bar drawn above therefore works with the count
    // from the frame before.
    s_textLines = FrontendText_DrawWrappedClipped(FONT_TEXT, shown, &area, g_colorLightBlue, 4, s_firstTextLine) + 1;
    return 1;
}

// ---- Drawing helpers

static void draw_on_back_and_offscreen(const char *name)
{
    FrontImage_DrawSpriteOpaque(name, 0, 0);
    if (!FrontendDisplay_LockOffscreenSurface()) return;
    FrontImage_DrawSpriteOpaque(name, 0, 0);
    FrontendDisplay_UnlockOffscreenSurface(1);
}

static void show_background(const char *file)
{
    // The old picture is released first because the new one takes over the same name.
    // BriefingRoom_Exit and handle_escape rely on that name too.
    FrontImage_FreeResourceByName("background");
    FrontImage_RegisterResourceDefault(file, "background");
    draw_on_back_and_offscreen("background");
}

static int32_t resource_width(const char *name)
{
    // Starts as an empty rectangle, so the width is 0 if the lookup fills nothing in.
    FrontendRect r = {0, 0, 0, 0};
    FrontImage_GetResourceRect(name, &r);
    return r.x1 - r.x0;
}

static void play_ui(const char *name)
{
    FrontendSound_PlayUISound(name, 1, 0, 255, g_gameConfig.sfx_datapad_volume * 12, 63);
}

static int take_skip_key(void)
{
    if (!Keyboard_BufferContains(GAME_KEY_ESCAPE) && !Keyboard_BufferContains(GAME_KEY_SPACE) &&
        !Keyboard_BufferContains(GAME_KEY_ENTER) && !Keyboard_BufferContains(GAME_KEY_BACKSPACE))
        return 0;
    // Empties the whole buffer, so one press skips one state and cannot carry over into the next.
    Keyboard_FlushCharBuffer();
    return 1;
}

static void go(int32_t state)
{
    g_briefingRoomState = state;
    g_briefingRoomStateFrameCounter = 0;
}

// ---- Opening

static void register_squadron_logo(void)
{
    const int32_t s = header_byte(FM_HEADER_SQUADRON);
    char file[64];
    int32_t x = 71, y = 157;
    // Squadron bytes 0 to 2 share squad1.flc; higher ones count from squad0.flc, so 3 gives squad0
    // and 4 gives squad1 again, at the same height of 140. Byte 6 gives squad3 with a position of
    // its own. Without a mission image the byte reads as 0.
    if (s <= 2) {
        snprintf(file, sizeof file, "frontres\\tour\\squad1.flc");
        y = 140;
    } else {
        snprintf(file, sizeof file, "frontres\\tour\\squad%d.flc", (int)(s - 3));
        if (s == 4) y = 140;
        if (s == 6) x = 70, y = 155;
    }
    g_briefingRoomSquadLogoX = x;
    g_briefingRoomSquadLogoY = y;
    FrontImage_RegisterResourceDefault(file, "squadlogo");
    FrontImage_SetSpriteFrame("squadlogo", 0);
    FrontendCursor_Hide();
}

// Runs once, at frame 0. The start picture is drawn before the mission is prepared, and the
// squadron logo comes last because its file depends on the loaded mission's header.
static void open_room(void)
{
    FrontendDisplay_SwitchDriver(0);
    FrontendColor_Init();
    g_frontendLeftBarAnimState = SIDEBAR_OPENING;
    FrontImage_SetSpriteFrame("leftbar2", 0);
    g_frontendRightBarAnimState = SIDEBAR_CLOSED;
    FrontImage_SetSpriteFrame("rightbar1", 0);
    FrontImage_SetSpriteFrame("rightbar2", 0);
    FrontImage_SetSpriteFrame("rightbar3", 0);
    go(Pilot_GetInt(&g_pilotData, PILOT_OFFSET_PENDING_COMMENT) ? BRIEFING_STATE_COMMENT : BRIEFING_STATE_NARRATION);
    g_briefingRoomRevealCount = 0;
    s_firstTextLine = s_textLines = 0;
    FrontendText_SetGlyphGradientBg(g_colorNearBlack);
    if (mission_kind() == MISSION_KIND_FAMILY) {
        FrontImage_RegisterResourceDefault("frontres\\family\\tavrenstart.bmp", "briefstart");
        // Replaces the state chosen above: family missions skip both the narrator's comment and
        // the narration and begin with the movie.
        go(BRIEFING_STATE_MOVIE);
        Music_SetDatapadState(MUSIC_FAMILY);
    } else {
        FrontImage_RegisterResourceDefault("frontres\\combat\\briefoff.bmp", "briefstart");
    }
    if (g_briefingText) Mem_Free(g_briefingText);
    // Allocated before BriefingRoom_PrepareTourBriefing, which writes the text into it. If it
    // stays null, the room runs on without the text.
    g_briefingText = (char *)Mem_Alloc(BRIEFING_TEXT_BYTES);
    if (g_briefingText) g_briefingText[0] = 0;
    draw_on_back_and_offscreen("briefstart");
    FrontendText_ResetGlyphScratchBuffer(20);
    BriefingRoom_PrepareTourBriefing();
    register_squadron_logo();
}

static void direct_launch(void)
{
    BriefingRoom_SetupCurrentMissionSession();
    FrontendScreen_SetCallbacks(FlightLoading_GetReadyScreen, nullptr);
}

// ---- The briefing page

static void draw_title(void)
{
    const MissionListEntry *entry = current_list_entry();
    char title[MISSION_LIST_TITLE_BYTES] = "";
    if (entry) {
        Kelvo_CopyString(title, sizeof title, entry->title);
        // Cuts the title at its last opening bracket, so what follows there is not shown while
        // earlier brackets stay.
        char *paren = strrchr(title, '(');
        if (paren) *paren = 0;
    }
    FrontendText_DrawCenteredReveal(FONT_TEXT, title, &k_title_rect, g_colorLightBlue, g_briefingRoomRevealCount);
}

static void draw_closing_effect(void)
{
    // A bright line climbs 11 pixels a frame from y 395. At count 29 it is at 76 and still drawn;
    // at count 30 it would be at 65, so the room moves on to the briefing screen instead.
    const int32_t y = CLOSING_BOTTOM - CLOSING_LINE_STEP * g_briefingRoomStateFrameCounter;
    if (y <= CLOSING_TOP) {
        go(BRIEFING_STATE_TO_BRIEFING_SCREEN);
        return;
    }
    FrontendDraw_HorizontalLineClipped(70, 570, y, g_textShadeRamps[31]);
    const int family = mission_kind() == MISSION_KIND_FAMILY;
    // Draws 7 to 11 lines a frame from random points on the moving line to one fixed point, in one
    // of six shades. Both end points lie outside the map area, so the clip set by briefing_page
    // cuts the lines at its edge.
    const int32_t lines = CRand() % 5 + 7;
    for (int32_t i = 0; i < lines; i++) {
        const int32_t x = 70 + CRand() % 501;
        const uint32_t colour = g_textShadeRamps[24 + CRand() % 6];
        FrontendDraw_LineAntialiased(x, y, family ? 616 : 320, family ? 338 : 450, colour);
    }
}

static void draw_squadron(void)
{
    const int32_t x = g_briefingRoomSquadLogoX, y = g_briefingRoomSquadLogoY, w = resource_width("squadlogo");
    FrontImage_DrawSprite("squadlogo", x, y);
    FrontImage_AdvanceSpriteFrame("squadlogo", 1);
    char name[256];
    snprintf(name, sizeof name, "%s", FrontendString_Get(STRING_SQUADRON_FIRST + header_byte(FM_HEADER_SQUADRON)));
    // Centred over the logo from the full name's width, measured before the marker is put in, so
    // the name does not shift while it types out.
    const int32_t name_x = x + (w + 1) / 2 - FrontendText_MeasureWidth(name, FONT_SQUADRON) / 2;
    if (g_briefingRoomState == BRIEFING_STATE_PAGE) {
        // A moving marker: the character at the reveal position is the last one, after code 5.
        const int32_t r = g_briefingRoomRevealCount;
        // With "RED" and r = 1 the buffer becomes R, code 5, E. The r + 2 test keeps the
        // terminator inside the buffer, and once r reaches the name's length the whole name is
        // drawn unchanged.
        if (r >= 0 && r < (int32_t)strlen(name) && r + 2 < (int32_t)sizeof name) {
            const char at = name[r];
            name[r] = 5;
            name[r + 1] = at;
            name[r + 2] = 0;
        }
    }
    FrontendText_Draw(FONT_SQUADRON, name, name_x, y - 40, g_colorOrangeRed);
    const int32_t rows = g_oobEntryCount;
    // A short list is centred vertically: 6 rows start at 90 + 15 * 7 = 195. Up to 20 rows still
    // fit on one page from there down to 420; longer lists start at 90 and turn pages.
    const FrontendRect area = {x + w + 20, rows > 20 ? 90 : 90 + OOB_ROW_STEP * ((20 - rows) / 2), 570, 420};
    BriefingRoom_DrawOrderOfBattle(&area, g_briefingRoomRevealCount);
}

// Plays the numbered parts one after another until the next file is missing, then starts the
// closing effect. The counter is not reset between parts, so the 200-frame minimum applies once. A
// mission with no spoken path has no next part and closes after that wait.
static void step_spoken_parts(void)
{
    if (g_briefingRoomStateFrameCounter <= SPOKEN_PART_WAIT || FrontendWaveStream_IsPlaying()) return;
    if (BriefingRoom_NextVoicePart(g_pendingVoiceWav) && game_file_exists(g_pendingVoiceWav)) {
        FrontendWaveStream_PlayWaveFile(g_pendingVoiceWav, 0);
        return;
    }
    FrontendWaveStream_Shutdown();
    go(BRIEFING_STATE_PAGE_CLOSING);
}

static void draw_right_bar(void)
{
    FrontendRect r = {0, 0, 0, 0};
    FrontImage_GetResourceRect("rightbar1", &r);
    FrontImage_DrawSprite("rightbar1", 640 - (r.x1 - r.x0), 480 - (r.y1 - r.y0));
}

static void step_right_bar(void)
{
    switch (g_frontendRightBarAnimState) {
        case SIDEBAR_OPENING:
            draw_right_bar();
            FrontImage_AdvanceSpriteFrame("rightbar1", 1);
            // Compared for equality, so the animation must land exactly on the open frame for the
            // button to appear.
            if (FrontImage_GetSpriteFrame("rightbar1") == FRONTEND_SIDEBAR_OPEN_FRAME)
                g_frontendRightBarAnimState = SIDEBAR_OPEN;
            break;
        case SIDEBAR_OPEN:
            draw_right_bar();
            if (FrontendButton_DrawSpriteWithHoverText(&g_frontendSidebarButtonRects[9], "briefing", "briefing",
                                                       FrontendString_Get(STRING_BRIEFING_BUTTON), g_colorPaleBlue,
                                                       g_colorLightBlue, BUTTON_BRIEFING, "jewelsound")) {
                g_frontendRightBarAnimState = SIDEBAR_CLOSING;
                play_ui("panelarm");
            }
            break;
        case SIDEBAR_CLOSING:
            draw_right_bar();
            FrontImage_RewindSpriteFrame("rightbar1", 1);
            if (FrontImage_GetSpriteFrame("rightbar1") == 0) {
                // Pressing the button leaves the page only when the bar has folded back to frame
                // 0. If the closing effect ends first, that moves the room on instead.
                go(BRIEFING_STATE_TO_BRIEFING_SCREEN);
                g_frontendRightBarAnimState = SIDEBAR_CLOSED;
            }
            break;
        default:
            break;
    }
}

static void briefing_page(void)
{
    FrontendCursor_Show();
    draw_title();
    FrontendRect kept;
    // The caller's clip is kept and put back before the sidebar is stepped, because the bar sits
    // in the screen's corner, outside the map area.
    FrontendDisplay_GetScreenClipRect(&kept);
    FrontendDisplay_SetScreenClipRect640x480(&k_map_area);
    if (g_briefingRoomState == BRIEFING_STATE_PAGE_CLOSING) draw_closing_effect();
    if (mission_kind() == MISSION_KIND_FAMILY) {
        FrontImage_DrawSprite("squadlogo", 254, 155);
        BriefingRoom_DrawOrderOfBattle(&k_family_oob, g_briefingRoomRevealCount);
        BriefingRoom_DrawMissionBriefingTextReveal(g_briefingRoomRevealCount);
    } else {
        draw_squadron();
    }
    FrontendDisplay_SetScreenClipRect640x480(&kept);
    // Checked again here because the closing effect may have changed the state during this same
    // frame.
    if (g_briefingRoomState == BRIEFING_STATE_PAGE) step_spoken_parts();
    step_right_bar();
    g_briefingRoomStateFrameCounter++;
    g_briefingRoomRevealCount++;
    if (take_skip_key()) go(BRIEFING_STATE_TO_BRIEFING_SCREEN);
}

// ---- The states

static void step(void)
{
    switch (g_briefingRoomState) {
        case BRIEFING_STATE_NARRATION:
            if (g_briefingNarrationWav[0]) FrontendWaveStream_PlayWaveFile(g_briefingNarrationWav, 0);
            go(BRIEFING_STATE_NARRATION_WAIT);
            Music_SetDatapadState(MUSIC_BRIEFING);
            break;
        case BRIEFING_STATE_COMMENT: {
            const int32_t c = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_PENDING_COMMENT);
            if (c != 1) play_narrator_line(c + COMMENT_BASE);
            Music_SetDatapadState(MUSIC_BRIEFING);
            Pilot_SetInt(&g_pilotData, PILOT_OFFSET_LAST_COMMENT, c);
            Pilot_SetInt(&g_pilotData, PILOT_OFFSET_PENDING_COMMENT, 0);
            go(BRIEFING_STATE_COMMENT_WAIT);
            break;
        }
        case BRIEFING_STATE_COMMENT_WAIT:
            // A key goes straight to the narration, skipping the follow-up; a line that ends by
            // itself leads on to it.
            if (take_skip_key())
                go(BRIEFING_STATE_NARRATION);
            else if (!FrontendWaveStream_IsPlaying())
                go(BRIEFING_STATE_FOLLOW_UP);
            break;
        case BRIEFING_STATE_FOLLOW_UP:
            if (++g_briefingRoomStateFrameCounter < FOLLOW_UP_WAIT) break;
            play_narrator_line(CRand() % 2 + FOLLOW_UP_FIRST);
            go(BRIEFING_STATE_FOLLOW_UP_WAIT);
            break;
        case BRIEFING_STATE_FOLLOW_UP_WAIT:
            if (take_skip_key() || !FrontendWaveStream_IsPlaying()) go(BRIEFING_STATE_NARRATION);
            break;
        case BRIEFING_STATE_NARRATION_WAIT:
            if (take_skip_key()) {
                g_briefingRoomState = BRIEFING_STATE_PAGE_OPEN;
                show_background("frontres\\combat\\solo.bmp");
            }
            // The narration need not finish: the movie starts when the wave ends or the counter
            // passes 24, whichever comes first.
            if (!FrontendWaveStream_IsPlaying() || g_briefingRoomStateFrameCounter > NARRATION_WAIT)
                g_briefingRoomState = BRIEFING_STATE_MOVIE;
            g_briefingRoomStateFrameCounter++;
            break;
        case BRIEFING_STATE_MOVIE:
            // The offscreen restore stays off through the movie and is turned on again in the
            // background state, so every way out of here must pass through that one.
            FrontendDisplay_DisableOffscreenRestore();
            FrontendDisplay_UnlockBackBuffer();
            if (Movie_Play(mission_kind() == MISSION_KIND_FAMILY ? "tavren" : "briefroom", 1)) {
                g_briefingRoomState = BRIEFING_STATE_BACKGROUND;
                break;
            }
            // A movie that returns 0 does not cost a frame: the background is set up at once.
            [[fallthrough]];
        case BRIEFING_STATE_BACKGROUND:
            go(BRIEFING_STATE_PAGE_OPEN);
            g_briefingRoomRevealCount = 0;
            FrontendDisplay_EnableOffscreenRestore();
            show_background(mission_kind() == MISSION_KIND_FAMILY ? "frontres\\family\\tavrenholo.bmp"
                                                                  : "frontres\\combat\\solo.bmp");
            break;
        case BRIEFING_STATE_PAGE_OPEN: {
            const FrontendRect *b = &g_frontendSidebarButtonRects[9];
            // Puts the cursor on the button that the opening sidebar is about to show, so the
            // player can go on without moving it.
            FrontendCursor_SetPos(b->x0 + 10, b->y0 + 10);
            if (g_pendingVoiceWav[0]) FrontendWaveStream_PlayWaveFile(g_pendingVoiceWav, 0);
            play_ui("panelarm");
            go(BRIEFING_STATE_PAGE);
            g_briefingRoomRevealCount = 0;
            g_frontendRightBarAnimState = SIDEBAR_OPENING;
            break;
        }
        case BRIEFING_STATE_PAGE:
        case BRIEFING_STATE_PAGE_CLOSING:
            briefing_page();
            break;
        case BRIEFING_STATE_TO_BRIEFING_SCREEN:
            set_tour_flag(1);
            FrontendScreen_SetCallbacks(MissionBriefing_Update, MissionBriefing_Exit);
            break;
        // Any other state value returns to the concourse and clears the tour flag that the way to
        // the briefing screen sets.
        default:
            set_tour_flag(0);
            FrontendScreen_SetCallbacks(Concourse_Update, Concourse_Exit);
            break;
    }
}

// ---- Escape, update and exit

static int handle_escape(void)
{
    // Remembered before the call, so a change of 3D device made while it runs can be noticed
    // afterwards.
    const uint8_t device = g_gameConfig.threed_device[0];
    if (Frontend_HandleEscapeQuit(FRONTEND_CALLER_CONCOURSE)) {
        FrontendDisplay_RestorePrimaryDriver();
        FrontendColor_Init();
        return 1;
    }
    if (g_gameConfig.threed_device[0] != device) {
        // Model resources are freed before the driver is switched. The colours are then set up
        // again and the background redrawn offscreen, so the final copy to the front has a picture
        // to show.
        ModelPreview_FreeTexture237();
        ModelPreview_FreeResources();
        FrontendDisplay_SwitchDriver(0);
        FrontendColor_Init();
        if (FrontendDisplay_LockOffscreenSurface()) {
            FrontImage_DrawSpriteOpaque("background", 0, 0);
            FrontendDisplay_UnlockOffscreenSurface(1);
        }
        FrontendDisplay_BlitOffscreenToFront();
    }
    return 0;
}

int BriefingRoom_Update(int32_t frame_counter)
{
    if (frame_counter == 0) {
        // Missions in this range go straight to loading. The room is not opened for them, so no
        // briefing text is allocated and no state runs.
        if (g_currentMissionId >= BRIEFING_DIRECT_LAUNCH_FIRST && g_currentMissionId <= BRIEFING_DIRECT_LAUNCH_LAST) {
            direct_launch();
            return 0;
        }
        open_room();
    }
    step();
    return handle_escape();
}

void BriefingRoom_Exit(int32_t)
{
    FrontImage_FreeResourceByName("background");
    FrontImage_FreeResourceByName("briefstart");
    FrontImage_FreeResourceByName("squadlogo");
    Frontend_ResetScrollableControls();
    FrontendWaveStream_Shutdown();
    // Balances the hide in register_squadron_logo, in case the room is left before the page has
    // shown the cursor.
    FrontendCursor_Show();
    if (g_briefingText) Mem_Free(g_briefingText);
    // Cleared after freeing, since open_room and a second exit would otherwise free the same
    // buffer again.
    g_briefingText = nullptr;
    MissionSetup_FreeMissionList();
    FrontendMouse_ClearInputGate();
}
