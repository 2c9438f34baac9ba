// The family room itself: its picture with the trophies and the medal case, the robot's remarks,
// the monitor that opens the record pages and the inbox, the close-ups with their award texts and
// the doors out. The record pages are drawn in family_transport_room.cpp.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "audio/frontend_sound.h"
#include "audio/frontend_wave_stream.h"
#include "audio/music.h"
#include "combat_sim/mission_setup.h"
#include "frontend/frontend_button.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_draw.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_screen.h"
#include "frontend/frontend_scrollbar.h"
#include "frontend/frontend_text.h"
#include "gamedata/linez.h"
#include "gamedata/pilot.h"
#include "gamedata/string_table.h"
#include "host/qor_options.h"
#include "host/runtime/file_io.h"
#include "host/runtime/host_clock.h"
#include "host/runtime/random.h"
#include "net/net_session.h"
#include "options/game_config.h"
#include "rooms/briefing_room.h"
#include "rooms/combat_sim_menu.h"
#include "rooms/concourse.h"
#include "rooms/family_transport_room.h"
#include "rooms/flight_handover.h"
#include "rooms/frontend_email.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_net.h"
#include "rooms/frontend_sidebar.h"
#include "rooms/room_strings.h"
#include "rooms/rooms.h"

// The front-end strings this room reads by number.
enum { FAMILY_ROOM_STRINGS(ROOM_STRING_NAME) };

// Storage is fixed, so freeing the list means zeroing it. Entries below
// g_frontendFamilyAwardTextCount hold what the file gave; the zeroed text of a fresh entry is what
// lets append_text start from strlen.
FrontendFamilyAwardText g_frontendFamilyAwardTexts[FAMILY_AWARD_TEXTS];
int32_t g_frontendFamilyAwardTextCount;
int32_t g_frontendFamilySelectedAwardTextIdx;
int32_t g_frontendFamilyDetailMode;
// Two meanings by mode: with the monitor open it is the selected page, in a close-up it is the
// number of title characters shown so far. Whoever changes the mode has to set it too, as
// open_monitor and open_close_up do.
int32_t g_familyTransportRoomPageOrRevealCounter;
// Set by the doors in room() and acted on by pending_transition at the start of the next frame.
// enter() puts it back to FAMILY_GO_NOWHERE.
int32_t g_familyTransportRoomPendingTransition;
// Counts frames without a voice clip up to FAMILY_REMARK_DELAY, when the second remark is due.
// FAMILY_NO_MORE_REMARKS is the resting value that keeps the robot silent for the rest of the
// visit.
int32_t g_frontendFamilyMekeyeVoiceTimer;
char g_frontendFamilyDetailTitle[FAMILY_DETAIL_TITLE_BYTES];
char g_frontendFamilyDetailImagePath[FAMILY_DETAIL_PATH_BYTES];
uint32_t g_familyTransportRoomLabelColor;

// The missions with a trophy of their own: 0-6, 10, 13, 18, 23, 26, 29, 31, 37, 40, 43, 44, 48.
const char *const g_familyTrophyPictures[FAMILY_TROPHY_MISSIONS] = {
    "trophy00.bmp", "trophy01.bmp", "trophy02.bmp", "trophy03.bmp", "trophy04.bmp", "trophy05.bmp", "trophy06.bmp",
    nullptr,        nullptr,        nullptr,        "trophy10.bmp", nullptr,        nullptr,        "trophy13.bmp",
    nullptr,        nullptr,        nullptr,        nullptr,        "trophy18.bmp", nullptr,        nullptr,
    nullptr,        nullptr,        "trophy23.bmp", nullptr,        nullptr,        "trophy26.bmp", nullptr,
    nullptr,        "trophy29.bmp", nullptr,        "trophy31.bmp", nullptr,        nullptr,        nullptr,
    nullptr,        nullptr,        "trophy37.bmp", nullptr,        nullptr,        "trophy40.bmp", nullptr,
    nullptr,        "trophy43.bmp", "trophy44.bmp", nullptr,        nullptr,        nullptr,        "trophy48.bmp",
};
// Holds 1 exactly where g_familyTrophyPictures has a name. Change the two tables together: a 1
// beside a null picture would open a close-up whose path is just the medals folder.
const uint8_t g_familyTrophyClickable[FAMILY_TROPHY_MISSIONS] = {
    1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0,
    0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1,
};
// Indexed by battle. The same pair places the medal picture and, in medal_case_labels, its hover
// area, so battle 3 is both drawn and labelled at 158, 170.
const int16_t g_familyBattleZoomX[FAMILY_BATTLE_ZOOM_SLOTS] = {190, 260, 330, 158, 378, 196, 328};
const int16_t g_familyBattleZoomY[FAMILY_BATTLE_ZOOM_SLOTS] = {70, 90, 70, 170, 168, 300, 296};

// The BUTTON_ values are the slots handed to the button calls, one for each control of this room.
// The monitor frame counts are lengths in game frames, with four game frames to a picture: 20
// gives 5 pictures, 24 gives 6.
enum {
    GAME_DATA = 0,
    MUSIC_FAMILY_ROOM = 1210,
    FONT_TITLE = 12,
    FONT_LABEL = 15,
    FAMILY_KIND = 7,
    FAMILY_LAST_MISSION = 6,
    MISSION_COLOGNE = 8,
    MISSION_AMBERVANE = 22,
    TOP_RATING = 24,
    RIGHT_BAR_PANEL = 1,
    MONITOR_FRAMES_NEW = 20,
    MONITOR_FRAMES_LIGHT = 24,
    KEY_SKIP = 'w',
    AWARD_LINE_BYTES = 2048,
    BUTTON_MEDAL_CASE = 28,
    BUTTON_JACKET = 29,
    BUTTON_AMBERVANE = 31,
    BUTTON_COLOGNE = 32,
    BUTTON_MEDALS = 35,  // + list position
    BUTTON_BACK = 241,
};

static const char BACKGROUND[] = "background";
static const char MEDAL_LIST[] = "frontres\\medals\\medals.lst";
static const char LEFT_BAR[] = "leftbar4";  // the left bar's panel 4
static const char ROBOT[] = "mqoeye";
static const char NO_SPRITE[] = "";
// Left, top, right, bottom in screen pixels. The door, monitor and briefing areas belong to the
// room picture and have to follow it if the picture changes.
static const FrontendRect k_doorRect = {0, 150, 120, 287};
static const FrontendRect k_monitorRect = {403, 228, 499, 307};
static const FrontendRect k_briefingRect = {103, 288, 234, 416};
static const FrontendRect k_titleRect = {65, 10, 575, 25};
static const FrontendRect k_awardTextRect = {120, 436, 520, 480};
// The tinted band behind the award text: 4 pixels wider on both sides and 2 higher than
// k_awardTextRect, with the same bottom edge.
static const FrontendRect k_awardBandRect = {116, 434, 524, 480};

// ---- The pilot and the mission

static int32_t pint(int32_t offset) { return Pilot_GetInt(&g_pilotData, offset); }

// A missing string becomes an empty one, so callers can measure, format or draw the result without
// a null check.
static const char *text(int32_t n)
{
    const char *t = FrontendString_Get(n);
    return t ? t : "";
}

// Checks the pointer as well as the flag, because the header is read here and again in
// family_remark, which relies on this test having passed.
static int family_mission(void)
{
    return g_frontendMissionLoaded && g_frontendMission && g_frontendMission[FM_HEADER + FM_HEADER_KIND] == FAMILY_KIND;
}

// The first family missions keep the room bare: no helmet, jacket or rating, and the door leads
// to the combat simulator.
static int early_family_mission(void) { return family_mission() && g_currentMissionId <= FAMILY_LAST_MISSION; }

// The range shared by the trophy tables and the mission records. Test an id with this before using
// it as an index or turning it into a record offset.
static int known_mission(int32_t id) { return id >= 0 && id < FAMILY_TROPHY_MISSIONS; }

static int32_t mission_record(int32_t id) { return PILOT_OFFSET_MISSION_RECORDS + PILOT_MISSION_RECORD_BYTES * id; }

static int completed(int32_t id)
{
    // The range test comes first, so an id outside 0 to FAMILY_TROPHY_MISSIONS - 1 counts as not
    // completed and no offset is formed from it.
    return known_mission(id) && pint(mission_record(id) + PILOT_MISSION_RECORD_STATUS) == 1;
}

static int32_t list_mission_id(int32_t index) { return g_missionList[index].missionId; }

// Held to 0-24 because callers split it into a picture and a frame: value / 4 picks one of rating0
// to rating6 and value % 4 the frame. A rating of 13 is frame 1 of "rating3"; 24 is frame 0 of
// "rating6".
static int32_t rating(void)
{
    const int32_t r = pint(PILOT_OFFSET_RANK);
    return r < 0 ? 0 : r > TOP_RATING ? TOP_RATING : r;
}

// A crescent level above the number of Vantrel sprites draws the full set, and a negative one
// draws none, so the loops over it stay within the sprites that have names.
static int32_t vantrel_count(void)
{
    const int32_t level = pint(PILOT_OFFSET_CRESCENT_LEVEL);
    return level < 0 ? 0 : level > FAMILY_VANTREL_SPRITES ? FAMILY_VANTREL_SPRITES : level;
}

static void play_sound(const char *name)
{
    FrontendSound_PlayUISound(name, 1, 0, 255, g_gameConfig.sfx_datapad_volume * 12, 63);
}

static int clicked(void) { return FrontendMouse_GetLeftClick() || FrontendMouse_GetRightClick(); }

static int cursor_in(const FrontendRect *rect)
{
    int32_t x, y;
    FrontendCursor_GetPos(&x, &y);
    return FrontendDraw_PointInRect(rect, x, y);
}

static void set_cursor(const char *name) { FrontendCursor_SetImageResourceForCurrentTheme(name); }

// ---- The award texts

// One line without its line end; a line longer than the buffer keeps its start and loses the
// rest, so it still counts as one line of its pair.
static int read_line(KelvoVfsFile *file, char *line)
{
    // 0 means no line could be read. An empty line is still a line and returns 1, so blank lines
    // take part in the pairing.
    if (!File_ReadLine(file, line, AWARD_LINE_BYTES)) return 0;
    size_t n = strlen(line);
    int whole = n && line[n - 1] == '\n';
    char rest[256];
    // Drains the tail of an overlong line. A line of 3000 characters and its newline leaves 2047
    // in the buffer; the other 954 are read as 255, 255, 255 and 189, and the newline in the last
    // piece ends the loop.
    while (!whole && n == AWARD_LINE_BYTES - 1 && File_ReadLine(file, rest, sizeof rest)) {
        const size_t r = strlen(rest);
        whole = !r || rest[r - 1] == '\n' || r < sizeof rest - 1;
    }
    while (n && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
    return 1;
}

static int comment(const char *line) { return line[0] == '/' && line[1] == '/'; }

// Resolves the line, then adds it to the entry's text without line ends. Nothing is put between
// two pieces, so a space between them has to come from the text itself. What exceeds
// FAMILY_AWARD_TEXT_BYTES - 1 is dropped, leaving room for the terminator.
static void append_text(FrontendFamilyAwardText *entry, const char *line)
{
    const char *resolved = Linez_ResolveString(line);
    size_t used = strlen(entry->text);
    for (const char *c = resolved; *c && used < FAMILY_AWARD_TEXT_BYTES - 1; c++)
        if (*c != '\n' && *c != '\r') entry->text[used++] = *c;
    entry->text[used] = 0;
}

// The pairs after an id line: 0 when the file ended inside the entry.
static int read_pairs(KelvoVfsFile *file, FrontendFamilyAwardText *entry, char *line)
{
    // The first line of a pair is tested and then discarded; the second is the text. Lines "a",
    // "one", "b", "two", "*" therefore append what "one" and "two" resolve to. A star or a double
    // slash counts as a marker only in the first place of a pair; in the second it is text.
    for (;;) {
        if (!read_line(file, line)) return 0;
        if (line[0] == '*') return 1;
        if (comment(line)) continue;  // the pairing starts again after it
        if (!read_line(file, line)) return 0;
        append_text(entry, line);
    }
}

void FrontendFamily_FreeAwardTextList(void)
{
    memset(g_frontendFamilyAwardTexts, 0, sizeof g_frontendFamilyAwardTexts);
    g_frontendFamilyAwardTextCount = 0;
    g_frontendFamilySelectedAwardTextIdx = 0;
}

// Starts from an empty table, then takes an id line followed by its pairs until the file or the
// table ends. The result is 0 on both paths and says nothing about success;
// g_frontendFamilyAwardTextCount tells how many entries there are.
int FrontendFamily_LoadAwardTextList(void)
{
    FrontendFamily_FreeAwardTextList();
    KelvoVfsFile *file = File_Open(GAME_DATA, "frontres\\medals\\familyawards.txt", "rb");
    if (!file) return 0;
    static char line[AWARD_LINE_BYTES];
    // The room left in the table is tested before reading, so a full table ends the load without
    // taking another line.
    while (g_frontendFamilyAwardTextCount < FAMILY_AWARD_TEXTS && read_line(file, line)) {
        if (comment(line)) continue;
        // Counted before its pairs are read, so an entry cut short by the end of the file stays in
        // the list with the text gathered so far.
        FrontendFamilyAwardText *entry = &g_frontendFamilyAwardTexts[g_frontendFamilyAwardTextCount++];
        // A line without a leading number gives id 0. The same buffer is then reused by
        // read_pairs, so the id has to be taken from it first.
        entry->awardId = atoi(line);
        if (!read_pairs(file, entry, line)) break;
    }
    File_Close(file);
    return 0;
}

// The first entry of the id, else entry 0.
static void select_award_text(int32_t id)
{
    // The ids in the text file are mission numbers plus one: callers pass id + 1 for a medal, 9
    // for mission 8 and 23 for mission 22.
    g_frontendFamilySelectedAwardTextIdx = 0;
    for (int32_t i = 0; i < g_frontendFamilyAwardTextCount; i++)
        if (g_frontendFamilyAwardTexts[i].awardId == id) {
            g_frontendFamilySelectedAwardTextIdx = i;
            return;
        }
}

// ---- The robot's remarks

static int play_remark(const char *format, int32_t a, int32_t b, const char *code)
{
    char path[FRONTEND_VOICE_PATH_BYTES];
    // The format must fit the choice made here: with a code it takes two numbers and a string,
    // without one it takes a single number and b is ignored.
    const int n =
        code ? snprintf(path, sizeof path, format, (int)a, (int)b, code) : snprintf(path, sizeof path, format, (int)a);
    if (n < 0 || n >= (int)sizeof path) return 0;  // never a cut name
    return FrontendWaveStream_PlayWaveFile(path, 0);
}

static int play_file(const char *path) { return FrontendWaveStream_PlayWaveFile(path, 0); }

// The battle and mission numbers of the current mission's list entry, as the briefing reads them.
static int current_numbers(int32_t *battle, int32_t *mission)
{
    // The first list entry with the current mission's id decides, even if its name does not parse.
    // A null list skips the loop and gives 0.
    for (int32_t i = 0; g_missionList && i < g_missionCount; i++) {
        if (list_mission_id(i) != g_currentMissionId) continue;
        const char *name = g_missionList[i].fileName;
        int first;
        char a, b;
        // All five parts must be found: "1B4M2" gives battle 4 and mission 2. The outputs may be
        // partly written on failure, so read them only after a 1. The limit of 99 keeps both
        // numbers to two digits for the clip's code.
        return sscanf(name, "%d%c%d%c%d", &first, &a, battle, &b, mission) == 5 && *battle >= 0 && *battle <= 99 &&
               *mission >= 0 && *mission <= 99;
    }
    return 0;
}

static int family_remark(void)
{
    int32_t battle, mission;
    if (current_numbers(&battle, &mission)) {
        char code[16];
        // Width 2 pads with blanks, which the loop turns into zeros. Battle 1, mission 2 gives " 1
        // 2 1", then "010201", and the path becomes wave\frontend\B1M2\N010201.wav.
        snprintf(code, sizeof code, "%2d%2d%2d", (int)battle, (int)mission, 1);
        for (char *c = code; *c; c++)
            if (*c == ' ') *c = '0';
        if (play_remark("wave\\frontend\\B%dM%d\\N%s.wav", battle, mission, code)) return 1;
    }
    // Reached when the numbers could not be read or the mission's own clip did not start.
    // Squadrons 7, 10 and 9 have a general clip; others stay silent.
    const int32_t squadron = g_frontendMission[FM_HEADER + FM_HEADER_SQUADRON];
    const char *by_squadron = squadron == 7    ? "wave\\frontend\\N01MC01.wav"
                              : squadron == 10 ? "wave\\frontend\\N01MC02.wav"
                              : squadron == 9  ? "wave\\frontend\\N01MC03.wav"
                                               : nullptr;
    return by_squadron && FrontendWaveStream_PlayWaveFile(by_squadron, 0);
}

// Flag 0 asks for the remark made on entering, any other value for the later one. Just the entry
// call's result is used: 1 makes robot() wait out the delay before the second remark, 0 lets that
// remark come on the next room frame.
int FrontendFamily_PlayMekeyeVoiceLine(int32_t flag)
{
    CRand_Seed(QorTime_GetElapsedTicks());
    FrontImage_SetSpriteFrame(ROBOT, 0);
    if (flag == 0) {
        // A last comment comes before an award notice, but if its clip cannot be played the notice
        // still gets its turn.
        if (pint(PILOT_OFFSET_LAST_COMMENT) != 0 && play_file("wave\\frontend\\N01MC08.wav")) return 1;
        const int32_t notice = pint(PILOT_OFFSET_AWARD_NOTICE);
        // CRand() % 3 is 0 to 2, so the clip is one of N01MC04 to N01MC06.
        if (notice == 1) return play_remark("wave\\frontend\\N01MC0%d.wav", 4 + CRand() % 3, 0, nullptr);
        if (notice == 2) return play_file("wave\\frontend\\N01MC07.wav");
        return 0;
    }
    if (!g_frontendMissionLoaded) return 1;
    if (family_mission()) {
        family_remark();
        return 1;
    }
    // The early missions with new mail draw attention to it with one of T01MC02 to T01MC05.
    if (g_currentMissionId <= FAMILY_LAST_MISSION && g_frontendFamilyHasNewEmail) {
        play_remark("wave\\frontend\\T01MC0%d.wav", 2 + CRand() % 4, 0, nullptr);
        return 1;
    }
    static const char *const idle[] = {"wave\\frontend\\N01MC09.wav", "wave\\frontend\\N01MC10.wav",
                                       "wave\\frontend\\N01MC11.wav"};
    // Picks 0 to 2 play an idle clip and 3 to 5 play none, so about half of the visits that get
    // here stay quiet.
    const int32_t pick = CRand() % 6;
    if (pick < 3) play_file(idle[pick]);
    return 1;
}

// ---- The pictures

static void draw_at_origin(const char *sprite) { FrontImage_DrawSprite(sprite, 0, 0); }

static void numbered(char *out, size_t capacity, const char *prefix, int32_t n)
{
    snprintf(out, capacity, "%s%d", prefix, (int)n);
}

// Paints back to front, so the order of the calls decides what covers what: the medal case lies
// over the medals, and the battle medals over the case. The sprites go to the origin because their
// own areas already hold their place in the room.
int FamilyTransportRoom_DrawNormalBackgroundLayer(void)
{
    char name[32];
    FrontImage_DrawSpriteOpaque(BACKGROUND, 0, 0);
    if (completed(MISSION_COLOGNE)) draw_at_origin("cologne");
    const int bare = early_family_mission();
    if (!bare) {
        draw_at_origin("helmet");
        draw_at_origin("jacket");
    }
    for (int32_t i = 0; g_missionList && i < g_missionCount; i++) {
        const int32_t id = list_mission_id(i);
        if (!completed(id)) continue;
        numbered(name, sizeof name, "medal", id);
        draw_at_origin(name);
    }
    draw_at_origin("medalcase");
    for (int32_t j = 0; j < g_medalCount; j++) {
        // g_medalValues[j] is a mission id: the battle's medal appears once that mission is
        // completed, while the sprite is named after the battle's position j.
        if (!completed(g_medalValues[j])) continue;
        numbered(name, sizeof name, "battle", j);
        draw_at_origin(name);
    }
    if (!bare) {
        numbered(name, sizeof name, "rating", rating() / 4);
        FrontImage_SetSpriteFrame(name, rating() % 4);
        draw_at_origin(name);
    }
    for (int32_t k = 0; k < vantrel_count(); k++) {
        numbered(name, sizeof name, "vantrel", k);
        draw_at_origin(name);
    }
    if (completed(MISSION_AMBERVANE)) draw_at_origin("ambervane");
    return 1;
}

int FamilyTransportRoom_DrawMedalCaseZoomLayer(void)
{
    char name[32];
    FrontImage_DrawSpriteOpaque(BACKGROUND, 0, 0);
    // The second limit protects the position tables, which have FAMILY_BATTLE_ZOOM_SLOTS places
    // whatever g_medalCount says.
    for (int32_t j = 0; j < g_medalCount && j < FAMILY_BATTLE_ZOOM_SLOTS; j++) {
        if (!completed(g_medalValues[j])) continue;
        numbered(name, sizeof name, "battlezoom", j);
        FrontImage_DrawSprite(name, g_familyBattleZoomX[j], g_familyBattleZoomY[j]);
    }
    for (int32_t k = 0; k < vantrel_count(); k++) {
        numbered(name, sizeof name, "vantrelzoom", k);
        FrontImage_DrawSprite(name, 224, 168);
    }
    return 1;
}

// Paints the current mode's picture on whichever surface is the draw target. It keeps no state, so
// FrontendFamily_DrawRoomBackground can run it twice for two surfaces. Monitor and rank close-up
// take the default branch, the bare picture.
static void paint_background(void)
{
    switch (g_frontendFamilyDetailMode) {
        case FAMILY_MODE_ROOM:
            FamilyTransportRoom_DrawNormalBackgroundLayer();
            break;
        case FAMILY_MODE_MEDAL_CASE:
            FamilyTransportRoom_DrawMedalCaseZoomLayer();
            break;
        case FAMILY_MODE_TROPHY:
            FrontImage_DrawSpriteOpaque(BACKGROUND, 0, 0);
            FrontendDraw_FillRectTranslucent(&k_awardBandRect, 0, 0, g_colorSlateBlue);
            break;
        default:
            FrontImage_DrawSpriteOpaque(BACKGROUND, 0, 0);
            break;
    }
}

// Call it after each change of mode, and after the image path is set for a close-up, since both
// choose the file. The new picture takes over the one name "background", so the painting code
// needs no knowledge of which file is loaded.
int FrontendFamily_DrawRoomBackground(void)
{
    const int32_t mode = g_frontendFamilyDetailMode;
    const char *file = mode == FAMILY_MODE_ROOM         ? "frontres\\family\\familyroom.bmp"
                       : mode == FAMILY_MODE_MONITOR    ? "frontres\\family\\monitor.bmp"
                       : mode == FAMILY_MODE_MEDAL_CASE ? "frontres\\medals\\medback.bmp"
                                                        : g_frontendFamilyDetailImagePath;
    // The old picture goes first because the new one is registered under the same name.
    FrontImage_FreeResourceByName(BACKGROUND);
    FrontImage_RegisterResourceDefault(file, BACKGROUND);
    // Relies on the order of the modes: those from FAMILY_MODE_TROPHY on are close-ups with a
    // picture of their own. Both surfaces are cleared so that no part of the room remains around
    // it.
    if (mode >= FAMILY_MODE_TROPHY) {
        FrontendDisplay_ClearBackBuffer();
        FrontendDisplay_ClearOffscreenSurface();
        FrontendCursor_SetPos(551, 459);
    }
    // Painted once on the current target and once on the offscreen surface. If that surface cannot
    // be locked, the second painting is skipped and the first still stands.
    paint_background();
    if (FrontendDisplay_LockOffscreenSurface()) {
        paint_background();
        FrontendDisplay_UnlockOffscreenSurface(1);
    }
    return 1;
}

// ---- The trophies

static void open_close_up(int32_t mode, const char *picture, const char *title)
{
    // Mode and path have to be stored before the background call below, which reads both. A null
    // picture leaves the old path alone; the medal case can pass null because its file is fixed by
    // the mode.
    g_frontendFamilyDetailMode = mode;
    if (picture) snprintf(g_frontendFamilyDetailImagePath, sizeof g_frontendFamilyDetailImagePath, "%s", picture);
    snprintf(g_frontendFamilyDetailTitle, sizeof g_frontendFamilyDetailTitle, "%s", title);
    g_frontendRightBarAnimState = SIDEBAR_OPENING;
    g_frontendRightBarPanelIndex = RIGHT_BAR_PANEL;
    FrontImage_SetSpriteFrame("rightbar1", 0);
    // The title starts with no characters shown and close_up() lets it grow.
    g_familyTransportRoomPageOrRevealCounter = 0;
    FrontendFamily_DrawRoomBackground();
    play_sound("panelarm");
}

// An invisible button over a sprite's own area; 1 when clicked. *over is set while the cursor
// is inside it.
static int trophy_button(const char *sprite, const char *label, int32_t slot, int *over)
{
    FrontendRect rect;
    // A sprite without a resource has no area, so it can be neither hovered nor clicked.
    if (!FrontImage_GetResourceRect(sprite, &rect)) return 0;
    *over |= cursor_in(&rect);
    return FrontendButton_DrawSimpleSpriteHitTest(&rect, NO_SPRITE, NO_SPRITE, label, 0, 0, slot, "settingsound");
}

static void trophy_picture(int32_t id, char *out, size_t capacity)
{
    snprintf(out, capacity, "frontres\\medals\\%s", g_familyTrophyPictures[id] ? g_familyTrophyPictures[id] : "");
}

// Offers a button for the completed missions that have a trophy. The first click opens the
// close-up and ends the search with 1, which tells room_hotspots to stop as well.
static int medal_hotspots(int *over)
{
    char name[32], picture[FAMILY_DETAIL_PATH_BYTES];
    for (int32_t i = 0; i < g_missionCount; i++) {
        const int32_t id = list_mission_id(i);
        // completed() also proves the id is in range, so it must stand before the table lookup.
        if (!completed(id) || !g_familyTrophyClickable[id]) continue;
        numbered(name, sizeof name, "medal", id);
        if (!trophy_button(name, text(STRING_TROPHIES + id), BUTTON_MEDALS + i, over)) continue;
        trophy_picture(id, picture, sizeof picture);
        select_award_text(id + 1);
        open_close_up(FAMILY_MODE_TROPHY, picture, text(STRING_TROPHIES + id));
        return 1;
    }
    return 0;
}

static void room_hotspots(int *over)
{
    // Each click that opens a close-up leaves this function at once: the mode and the background
    // have already changed, and a further hotspot would act on a room that is no longer shown.
    if (medal_hotspots(over)) return;
    if (trophy_button("medalcase", text(STRING_MEDAL_CASE), BUTTON_MEDAL_CASE, over)) {
        open_close_up(FAMILY_MODE_MEDAL_CASE, nullptr, "");
        return;
    }
    if (!early_family_mission()) {
        const int32_t rank = pint(PILOT_OFFSET_LADDER_LEVEL);
        if (trophy_button("jacket", text(STRING_RANK_TITLES + rank), BUTTON_JACKET, over)) {
            char picture[FAMILY_DETAIL_PATH_BYTES];
            snprintf(picture, sizeof picture, "frontres\\medals\\rankzoom%d.bmp", (int)rank);
            open_close_up(FAMILY_MODE_RANK, picture, text(STRING_RANK_TITLES + rank));
            return;
        }
        // The rating carries its title only as a label.
        char name[32];
        numbered(name, sizeof name, "rating", rating() / 4);
        // The frame is chosen before the area is asked for and the sprite drawn, so both use the
        // current rating, just as the room's background does.
        FrontImage_SetSpriteFrame(name, rating() % 4);
        FrontendRect rect;
        if (FrontImage_GetResourceRect(name, &rect)) {
            FrontendButton_DrawSpriteAtOriginWithTooltip(&rect, name, text(STRING_RATING_TITLES + rating()));
            *over |= cursor_in(&rect);
        }
    }
    if (completed(MISSION_AMBERVANE) && trophy_button("ambervane", text(STRING_AMBERVANE), BUTTON_AMBERVANE, over)) {
        select_award_text(23);
        open_close_up(FAMILY_MODE_TROPHY, "frontres\\medals\\ambervane.bmp", text(STRING_AMBERVANE));
        return;
    }
    if (completed(MISSION_COLOGNE) && trophy_button("cologne", text(STRING_COLOGNE), BUTTON_COLOGNE, over)) {
        select_award_text(9);
        open_close_up(FAMILY_MODE_TROPHY, "frontres\\medals\\cologne.bmp", text(STRING_COLOGNE));
    }
}

// The close-ups' labels: a battle medal's name, each Vantrel the crescent level's.
static int medal_case_labels(void)
{
    char name[32];
    int over = 0;
    for (int32_t j = 0; j < g_medalCount && j < FAMILY_BATTLE_ZOOM_SLOTS; j++) {
        if (!completed(g_medalValues[j])) continue;
        numbered(name, sizeof name, "battlezoom", j);
        FrontendRect rect;
        if (!FrontImage_GetResourceRect(name, &rect)) continue;
        // The area comes back relative to the sprite's own origin, so it is moved to where
        // DrawMedalCaseZoomLayer put the picture. Without this the labels would answer in the
        // wrong place.
        FrontendDraw_RectOffsetXY(&rect, g_familyBattleZoomX[j], g_familyBattleZoomY[j]);
        FrontendButton_DrawSpriteAndTooltip(&rect, NO_SPRITE, text(STRING_BATTLE_MEDALS + j));
        over |= cursor_in(&rect);
    }
    for (int32_t k = 0; k < vantrel_count(); k++) {
        numbered(name, sizeof name, "vantrelzoom", k);
        FrontendRect rect;
        if (!FrontImage_GetResourceRect(name, &rect)) continue;
        FrontendDraw_RectOffsetXY(&rect, 224, 168);
        FrontendButton_DrawSpriteAndTooltip(&rect, NO_SPRITE, text(STRING_VANTREL + pint(PILOT_OFFSET_CRESCENT_LEVEL)));
        over |= cursor_in(&rect);
    }
    return over;
}

int FrontendFamily_HandleTrophyHotspots(void)
{
    // Without a mission list no hotspot is offered. A result of 1 matters beyond the cursor:
    // room() then ignores the doors and the monitor, so one click cannot serve a trophy and a door
    // behind it.
    if (!g_missionList) return 0;
    int over = 0;
    if (g_frontendFamilyDetailMode == FAMILY_MODE_ROOM)
        room_hotspots(&over);
    else if (g_frontendFamilyDetailMode == FAMILY_MODE_MEDAL_CASE)
        over = medal_case_labels();
    if (over) set_cursor("cursor3");
    return over;
}

// ---- The monitor and its bars

int FrontendFamily_DrawEmailMonitor(int32_t frame_counter)
{
    const char *sprite = g_frontendFamilyHasNewEmail ? "emailmon" : "lightmon";
    const int32_t frames = g_frontendFamilyHasNewEmail ? MONITOR_FRAMES_NEW : MONITOR_FRAMES_LIGHT;
    // Both pictures change every fourth frame. At frame counter 27 the mail animation is at 27 %
    // 20 = 7, picture 1, and the plain one at 27 % 24 = 3, picture 0.
    FrontImage_SetSpriteFrame(sprite, (frame_counter % frames) / 4);
    FrontImage_DrawSprite(sprite, 426, 243);
    return 1;
}

static void open_bar(const char *sprite, int32_t *state)
{
    *state = SIDEBAR_OPENING;
    FrontImage_SetSpriteFrame(sprite, 0);
}

static int sidebar_button(int32_t rect, const char *sprite, int32_t tooltip, int32_t slot)
{
    return FrontendButton_DrawSpriteWithHoverText(&g_frontendSidebarButtonRects[rect], sprite, sprite, text(tooltip),
                                                  g_colorPaleBlue, g_colorLightBlue, slot, "jewelsound");
}

struct PageButton {
    int32_t rect, tooltip, slot, page;
};
// rect is the place in g_frontendSidebarButtonRects, slot the button's own number, page the value
// stored when it is clicked.
static const PageButton k_pageButtons[] = {
    {3, STRING_PAGE_EMAIL, 12, FAMILY_PAGE_EMAIL},
    {2, STRING_PAGE_COMBAT, 13, FAMILY_PAGE_COMBAT},
    {1, STRING_PAGE_FAMILY, 14, FAMILY_PAGE_FAMILY},
    {0, STRING_PAGE_TOUR, 15, FAMILY_PAGE_TOUR},
};

static const char *page_sprite(int32_t page)
{
    switch (page) {
        case FAMILY_PAGE_EMAIL:
            return g_frontendFamilyHasNewEmail ? "newemail" : "nonewemail";
        case FAMILY_PAGE_COMBAT:
            return "comrecord";
        case FAMILY_PAGE_FAMILY:
            return "Vxrecord";
        default:
            return "todrecord";
    }
}

static void page_buttons(void)
{
    for (const PageButton &b : k_pageButtons) {
        const char *sprite = page_sprite(b.page);
        // The page already shown is drawn in green without a button, so clicking it does not start
        // its reset again.
        if (g_familyTransportRoomPageOrRevealCounter == b.page) {
            FrontendButton_DrawCenteredTintedSpriteWithTooltip(&g_frontendSidebarButtonRects[b.rect], sprite,
                                                               text(b.tooltip), g_colorGreen);
        } else if (sidebar_button(b.rect, sprite, b.tooltip, b.slot)) {
            // Opening the inbox takes the new-mail mark down, which also changes this button's
            // sprite and the picture on the room's monitor.
            if (b.page == FAMILY_PAGE_EMAIL) g_frontendFamilyHasNewEmail = 0;
            g_familyTransportRoomPageOrRevealCounter = b.page;
            g_frontendFamilyPageResetPending = 1;
        }
    }
}

// A bar that closes back to the room: once closed, the room returns (the right bar redraws it).
static void step_bar(const char *sprite, int32_t right, int32_t *state)
{
    if (*state == SIDEBAR_CLOSED) return;
    const int32_t before = *state;
    FrontendRect at;
    // Marked before the step, while the rectangle still describes where the bar is now.
    if (FrontendSidebar_GetRect(sprite, right, &at)) FrontendDraw_AddDirtyRect(&at);
    // The earlier state is kept because the step may change it. A finished step closes the view
    // only for a bar that was in SIDEBAR_SWITCH_A; one that has finished opening stays open.
    if (!FrontendSidebar_Step(sprite, right, state) || before != SIDEBAR_SWITCH_A) return;
    *state = SIDEBAR_CLOSED;
    g_frontendFamilyDetailMode = FAMILY_MODE_ROOM;
    if (right) FrontendFamily_DrawRoomBackground();
}

int FrontendFamily_DrawSidebarsAndStatsControls(void)
{
    char right[16];
    snprintf(right, sizeof right, "rightbar%d", (int)g_frontendRightBarPanelIndex);
    // The bars move before the buttons are tested, so buttons appear in the same frame in which a
    // bar reaches SIDEBAR_OPEN.
    step_bar(LEFT_BAR, 0, &g_frontendLeftBarAnimState);
    step_bar(right, 1, &g_frontendRightBarAnimState);
    if (g_frontendFamilyDetailMode == FAMILY_MODE_MONITOR && g_frontendLeftBarAnimState == SIDEBAR_OPEN) page_buttons();
    // Back merely starts the closing; step_bar returns to the room once the movement ends. The
    // left bar is sent along only from the monitor, since close-ups open just the right one.
    if (g_frontendRightBarAnimState == SIDEBAR_OPEN && sidebar_button(9, "back", STRING_BACK, BUTTON_BACK)) {
        if (g_frontendFamilyDetailMode == FAMILY_MODE_MONITOR) g_frontendLeftBarAnimState = SIDEBAR_SWITCH_A;
        g_frontendRightBarAnimState = SIDEBAR_SWITCH_A;
    }
    return 1;
}

// ---- The room's frame

static void hover_label(const char *label)
{
    const int32_t w = FrontendText_MeasureWidth(label, FONT_LABEL);
    // Centred on x 320 with 20 pixels to spare on both sides. w - w / 2 keeps the odd pixel: a
    // width of 101 gives 250 to 391, which is 101 + 40.
    const FrontendRect box = {300 - w / 2, 400, 340 + (w - w / 2), 440};
    FrontendDraw_FillRectTranslucent(&box, 0, 0, g_familyTransportRoomLabelColor);
    // The glyphs' edges are smoothed over the label's colour, not the room's near black.
    FrontendText_PushGlyphGradientBg(g_familyTransportRoomLabelColor);
    FrontendText_DrawCentered(FONT_LABEL, label, &box, FrontendDisplay_PackRGB(255, 255, 255));
    FrontendText_PopGlyphGradientBg();
}

static void start_music(void)
{
    // Recorded even when the music is switched off and stopped below, so the state names this room
    // either way.
    musicState = MUSIC_FAMILY_ROOM;
    if (g_gameConfig.datapad_music) {
        Music_SetState(MUSIC_FAMILY_ROOM);
        // Scales the setting so that 10 gives 127; 7 gives 889 / 10, cut to 88.
        Music_SetVolume(g_gameConfig.datapad_music_volume * 127 / 10);
    } else {
        Music_Stop();
    }
}

static void deliver_email(void)
{
    if (!g_frontendMissionLoaded) return;
    for (int32_t i = 0; i < g_frontendEmailCount; i++) {
        const FrontendEmailEntry &e = g_frontendEmailEntries[i];
        // Delivers a message once the current mission has reached its availability and its status
        // is still 0. Raising the status to 1 keeps a later visit from announcing it again.
        if (e.availability > g_currentMissionId || FrontendEmail_GetStatus(e.index) != 0) continue;
        FrontendEmail_SetStatus(e.index, 1);
        g_frontendFamilyHasNewEmail = 1;
    }
}

// The order matters: the mail list is loaded before deliver_email walks it, and the medal sprites
// and the mission list are there before the background is drawn, because the room picture uses
// both for its trophies.
static void enter(void)
{
    start_music();
    g_frontendFamilyDetailMode = FAMILY_MODE_ROOM;
    // The point lies inside k_briefingRect, so a family mission starts with the cursor on the way
    // to the briefing.
    if (family_mission()) FrontendCursor_SetPos(172, 357);
    g_familyTransportRoomPendingTransition = FAMILY_GO_NOWHERE;
    g_frontendLeftBarAnimState = g_frontendRightBarAnimState = SIDEBAR_CLOSED;
    g_frontendRightBarPanelIndex = RIGHT_BAR_PANEL;
    static const char *const bars[] = {LEFT_BAR, "rightbar1", "rightbar2", "rightbar3"};
    for (const char *bar : bars) FrontImage_SetSpriteFrame(bar, 0);
    FrontImage_LoadResourceList(MEDAL_LIST);
    FrontendEmail_LoadList();
    FrontendFamily_LoadAwardTextList();
    deliver_email();
    FrontendText_SetGlyphGradientBg(g_colorNearBlack);
    g_familyTransportRoomLabelColor = FrontendDisplay_PackRGB(96, 12, 12);
    MissionSetup_LoadMissionList(4);
    FrontendFamily_DrawRoomBackground();
    // The flag silences both remarks of this visit and is cleared below, so it works for one
    // entry. Otherwise a successful first remark starts the count at 1, and a silent entry starts
    // it at the full delay.
    if (g_skipFrontendEntryMovie)
        g_frontendFamilyMekeyeVoiceTimer = FAMILY_NO_MORE_REMARKS;
    else
        g_frontendFamilyMekeyeVoiceTimer = FrontendFamily_PlayMekeyeVoiceLine(0) ? 1 : FAMILY_REMARK_DELAY;
    g_skipFrontendEntryMovie = 0;
}

// 1 when the transition was taken this frame, or waits for the bars.
static int pending_transition(void)
{
    if (g_familyTransportRoomPendingTransition == FAMILY_GO_NOWHERE) return 0;
    // The rest of the frame is skipped while a transition is pending, so the bars have to be moved
    // here or they would never finish closing.
    FrontendFamily_DrawSidebarsAndStatsControls();
    if (g_frontendLeftBarAnimState != SIDEBAR_CLOSED || g_frontendRightBarAnimState != SIDEBAR_CLOSED) return 1;
    switch (g_familyTransportRoomPendingTransition) {
        case FAMILY_GO_CONCOURSE:
            // The concourse and the combat simulator are entered with the pilot's tour flag
            // cleared; the briefing leaves it as it is.
            Pilot_SetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG, 0);
            FrontendScreen_SetCallbacks(Concourse_Update, Concourse_Exit);
            break;
        case FAMILY_GO_COMBAT_SIM:
            Pilot_SetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG, 0);
            FrontendScreen_SetCallbacks(CombatSimMenu_Update, CombatSimMenu_Exit);
            break;
        case FAMILY_GO_BRIEFING:
            FrontendScreen_SetCallbacks(BriefingRoom_Update, BriefingRoom_Exit);
            break;
        default:
            break;
    }
    return 1;
}

// The debug key: the current mission counts as flown and the next one is loaded.
static void mission_skip(void)
{
    if (!g_optWkey || !Keyboard_BufferContains(KEY_SKIP)) return;
    // Empties the buffer so that one key press skips one mission.
    Keyboard_FlushCharBuffer();
    if (known_mission(g_currentMissionId)) {
        // The record has to be written before the next mission is loaded, since that search takes
        // the first one not completed. With an id outside the records nothing is written and the
        // search still runs.
        const int32_t record = mission_record(g_currentMissionId);
        Pilot_SetInt(&g_pilotData, record + PILOT_MISSION_RECORD_FLIGHTS, 1);
        Pilot_SetInt(&g_pilotData, record + PILOT_MISSION_RECORD_STATUS, 1);
    }
    Concourse_LoadNextTourMission();
    // The mission just marked may have earned a trophy, which is part of the painted background.
    FrontendFamily_DrawRoomBackground();
}

static void robot(int32_t frame_counter)
{
    // The robot is drawn only while a clip plays, moving on by one frame at odd counters. These
    // frames return before the timer, so the delay runs from the end of the clip.
    if (FrontendWaveStream_IsPlaying()) {
        FrontImage_DrawSprite(ROBOT, 160, 200);
        if (frame_counter & 1) FrontImage_AdvanceSpriteFrame(ROBOT, 1);
        return;
    }
    if (g_frontendFamilyMekeyeVoiceTimer >= FAMILY_NO_MORE_REMARKS) return;
    if (++g_frontendFamilyMekeyeVoiceTimer < FAMILY_REMARK_DELAY) return;
    // Any nonzero flag would select the later remark. The timer is then set to its resting value
    // whether or not a clip was played, so it is tried once.
    FrontendFamily_PlayMekeyeVoiceLine(FAMILY_REMARK_DELAY);
    g_frontendFamilyMekeyeVoiceTimer = FAMILY_NO_MORE_REMARKS;
}

static void open_monitor(void)
{
    play_sound("panelarm");
    open_bar(LEFT_BAR, &g_frontendLeftBarAnimState);
    g_frontendRightBarPanelIndex = RIGHT_BAR_PANEL;
    open_bar("rightbar1", &g_frontendRightBarAnimState);
    g_frontendFamilyPageResetPending = 1;
    // Set before the background call, which chooses the monitor's picture by it.
    g_frontendFamilyDetailMode = FAMILY_MODE_MONITOR;
    g_familyTransportRoomPageOrRevealCounter = g_frontendFamilyHasNewEmail ? FAMILY_PAGE_EMAIL : FAMILY_PAGE_TOUR;
    FrontendFamily_DrawRoomBackground();
}

static void room(int32_t frame_counter, int over_trophy)
{
    robot(frame_counter);
    FrontendFamily_DrawEmailMonitor(frame_counter);
    // The pointer image for the trophy has been set already; returning here also keeps the code
    // below from putting the plain cursor back.
    if (over_trophy) return;
    if (cursor_in(&k_doorRect)) {
        hover_label(text(early_family_mission() ? STRING_DOOR_COMBAT_SIM : STRING_DOOR_CONCOURSE));
        // The click is just noted. pending_transition runs before the room in the next frame and
        // makes the change there.
        if (clicked())
            g_familyTransportRoomPendingTransition =
                early_family_mission() ? FAMILY_GO_COMBAT_SIM : FAMILY_GO_CONCOURSE;
    }
    if (cursor_in(&k_monitorRect)) {
        set_cursor("cursor3");
        hover_label(text(STRING_MONITOR));
        if (clicked()) {
            open_monitor();
            // The mode is now the monitor's, so the briefing hotspot must not be handled in this
            // frame.
            return;
        }
    } else {
        set_cursor("cursor");
    }
    if (family_mission() && cursor_in(&k_briefingRect)) {
        hover_label(text(STRING_DOOR_BRIEFING));
        if (clicked()) g_familyTransportRoomPendingTransition = FAMILY_GO_BRIEFING;
    }
}

static void monitor_page(void)
{
    const int32_t page = g_familyTransportRoomPageOrRevealCounter;
    // Pages numbered up to FAMILY_PAGE_COMBAT share one drawing function; the inbox has its own.
    if (page <= FAMILY_PAGE_COMBAT)
        FamilyTransportRoom_DrawPilotStatsPage(page);
    else if (page == FAMILY_PAGE_EMAIL)
        FrontendEmail_DrawInbox();
    else
        NetSession_StubReturnTrue();
    // The pages rebuild their totals and scroll places while the reset is asked for and leave
    // the flag standing; the room takes it down once the page has been drawn.
    g_frontendFamilyPageResetPending = 0;
}

static void close_up(void)
{
    set_cursor("cursor");
    char shown[FAMILY_DETAIL_TITLE_BYTES];
    // Shows the old count, then raises it, so the title gains one character per frame: a title of
    // 12 is empty in the first frame and whole in the thirteenth. Larger counts print the whole
    // title.
    const int32_t n = g_familyTransportRoomPageOrRevealCounter++;
    // A negative precision would print the whole string, hence the change to 0.
    snprintf(shown, sizeof shown, "%.*s", n < 0 ? 0 : (int)n, g_frontendFamilyDetailTitle);
    FrontendText_DrawCentered(FONT_TITLE, shown, &k_titleRect, g_colorLightBlue);
    if (g_frontendFamilyDetailMode == FAMILY_MODE_TROPHY && g_frontendFamilyAwardTextCount > 0)
        FrontendText_DrawWrappedClipped(FONT_TITLE,
                                        g_frontendFamilyAwardTexts[g_frontendFamilySelectedAwardTextIdx].text,
                                        &k_awardTextRect, g_colorLightBlue, 2, 0);
}

// Entry steps come first, then a pending transition, which takes the whole frame. The hotspots run
// before the mode is examined, so a clicked trophy is already shown as a close-up in the same
// frame. The bars are drawn last, over the page. 1 is returned when the player quits through
// Escape.
int FamilyTransportRoom_Update(int32_t frame_counter)
{
    if (frame_counter == 0) enter();
    if (pending_transition()) return 0;
    const int over_trophy = FrontendFamily_HandleTrophyHotspots();
    mission_skip();
    switch (g_frontendFamilyDetailMode) {
        case FAMILY_MODE_ROOM:
            room(frame_counter, over_trophy);
            break;
        case FAMILY_MODE_MONITOR:
            monitor_page();
            break;
        default:
            close_up();
            break;
    }
    FrontendFamily_DrawSidebarsAndStatsControls();
    return Frontend_HandleEscapeQuit(FRONTEND_CALLER_ROOM) == 1 ? 1 : 0;
}

// Undoes what enter() loaded and stops the voice. Both pilot notes that drive the entry remark are
// cleared at the end, so the next visit does not repeat it.
void FamilyTransportRoom_Exit(int32_t)
{
    FrontImage_FreeResourceByName(BACKGROUND);
    Frontend_ResetScrollableControls();
    FrontendWaveStream_Shutdown();
    FrontImage_UnloadResourceList(MEDAL_LIST);
    FrontendCursor_SetImageResourceForCurrentTheme("cursor");
    MissionSetup_FreeMissionList();
    FrontendEmail_FreeList();
    FrontendFamily_FreeAwardTextList();
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_AWARD_NOTICE, 0);
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_LAST_COMMENT, 0);
}
