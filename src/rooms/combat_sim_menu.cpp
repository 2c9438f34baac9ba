/*
 * Runs the combat simulator room as a small state machine and, behind it, a bare multiplayer
 * set-up screen. CombatSimMenu_Update prepares the room on frame 0, then either lets the player
 * choose or carries out the state kept in g_combatSimMenuPendingTransition. Choosing single or
 * multiplayer stores a state that a later frame acts on, by playing a pod animation or opening the
 * set-up screen; the film room and the way out install their screens at once. Which of the two
 * looks is shown follows from the loaded mission, and both register their backdrop under one name,
 * so the exit frees it without knowing the look.
 */
#include "rooms/combat_sim_menu.h"

#include <string.h>

#include "audio/frontend_sound.h"
#include "combat_sim/mission_setup.h"
#include "flight/flight_actions.h"
#include "frontend/frontend_button.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_draw.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_screen.h"
#include "frontend/frontend_scrollbar.h"
#include "frontend/frontend_text.h"
#include "gamedata/pilot.h"
#include "gamedata/string_table.h"
#include "options/game_config.h"
#include "rooms/concourse.h"
#include "rooms/film_room.h"
#include "rooms/frontend_net.h"
#include "rooms/room_strings.h"
#include "rooms/rooms.h"

// The front-end strings this room reads by number.
enum { COMBAT_SIM_MENU_STRINGS(ROOM_STRING_NAME) };

// The exit leaves this as it is, so the last choice stays here until enter puts it back to
// choosing.
int32_t g_combatSimMenuPendingTransition;
uint32_t g_combatSimMenuTranslucentFillColor;

// The pods run in opposite directions: the multiplayer one from frame 34 down to 0, the
// single-player one from 0 up to 35. Button slots are counted from 1, so the four buttons use
// slots 1 to 4.
enum {
    FONT_LABEL = 15,
    MULTI_LAST_FRAME = 34,
    SINGLE_LAST_FRAME = 35,
    FAMILY_LAST_MISSION = 6,
    BUTTON_SLOT_FIRST = 1,
};

static const char *const BACKGROUND = "background";

// Asked by enter and again on each choosing frame, so the loaded mission must stay the same while
// the room is up: the hot spots use sprites that enter registers in their own look only.
static int family_look(void) { return g_frontendMissionLoaded && g_currentMissionId <= FAMILY_LAST_MISSION; }

// The volume is the player's setting times the scale: a setting of 5 with a scale of 8 asks for
// 40, and a setting of 0 asks for 0.
static void play_sound(const char *name, int32_t volume_scale)
{
    FrontendSound_PlayUISound(name, 1, 0, 255, g_gameConfig.sfx_datapad_volume * volume_scale, 63);
}

// A picture the boot's lists already hold under the name is the same one: not loaded twice.
static void register_picture(const char *file_name, const char *name)
{
    if (!FrontImage_ResourceExists(name)) FrontImage_RegisterResourceDefault(file_name, name);
}

static void install(FrontendScreenUpdateFn update, FrontendScreenExitFn exit)
{
    FrontendScreen_SetCallbacks(update, exit);
}

static void clear_roster(void) { memset(g_mpRoster, 0, sizeof g_mpRoster); }

// Both looks come through here, so the roster is empty and the session mode is single before
// mission set-up opens, with or without the animation. The multiplayer choice leaves both alone.
static void choose_single_player(int32_t next_state)
{
    clear_roster();
    g_frontendMissionSessionMode = SESSION_SINGLE;
    g_combatSimMenuPendingTransition = next_state;
}

// ---- Frame 0

static void enter(void)
{
    g_combatSimMenuTranslucentFillColor = FrontendDisplay_PackRGB(96, 12, 12);
    FrontendText_SetGlyphGradientBg(g_combatSimMenuTranslucentFillColor);
    // Must happen before the switch in CombatSimMenu_Update, which runs in the same frame: a 4
    // left from the last visit would open mission set-up at once.
    g_combatSimMenuPendingTransition = COMBAT_SIM_MENU_CHOOSING;
    g_activeTextFieldId = 0;
    if (family_look()) {
        // Puts the cursor on the single-player button, which spans 100 to 140 with films and 140
        // to 180 without: at its top edge in the first case, halfway down in the second.
        if (g_filmFeatureEnabled)
            FrontendCursor_SetPos(320, 100);
        else
            FrontendCursor_SetPos(320, 160);
        register_picture("frontres\\combat\\podopen.bmp", BACKGROUND);
    } else {
        // This point lies right of the multiplayer spot's 318 and left of the single-player spot's
        // 384, so no label shows until the cursor moves.
        FrontendCursor_SetPos(360, 260);
        register_picture("frontres\\combat\\combat.bmp", BACKGROUND);
        register_picture("frontres\\combat\\doors.flc", "doors");
        register_picture("frontres\\combat\\multi.flc", "multi");
        register_picture("frontres\\combat\\single.flc", "single");
    }
    // The backdrop goes to the current draw surface and again to the offscreen one; the second
    // drawing is left out when the lock fails.
    FrontImage_DrawSpriteOpaque(BACKGROUND, 0, 0);
    if (FrontendDisplay_LockOffscreenSurface()) {
        FrontImage_DrawSpriteOpaque(BACKGROUND, 0, 0);
        FrontendDisplay_UnlockOffscreenSurface(1);
    }
    // register_picture leaves a picture that is already held as it stands, so the frames are put
    // back here. The single pod needs it: frame 0 is where its run and its sound begin.
    FrontImage_SetSpriteFrame("doors", 0);
    FrontImage_SetSpriteFrame("multi", 0);
    FrontImage_SetSpriteFrame("single", 0);
}

// ---- State 0, the family look: a column of text buttons

struct MenuButton {
    int32_t label;
    int32_t top_with_films, top_without;  // -1: not shown
};

// The order is the index into k_buttons and, with BUTTON_SLOT_FIRST added, the button's slot.
enum { BUTTON_SINGLE, BUTTON_MULTI, BUTTON_FILM, BUTTON_LEAVE, BUTTONS };
// The shown buttons stand 80 pixels apart: four from 100 with films, three from 140 without.
static const MenuButton k_buttons[BUTTONS] = {
    {STRING_SINGLE, 100, 140},
    {STRING_MULTI, 180, 220},
    {STRING_FILM_ROOM, 260, -1},
    {STRING_LEAVE, 340, 300},
};

// Uses the GO states, which go straight to the set-up screens, because this look registers no pod
// animations.
static void press_button(int32_t b)
{
    switch (b) {
        case BUTTON_SINGLE:
            choose_single_player(COMBAT_SIM_MENU_GO_SINGLE);
            break;
        case BUTTON_MULTI:
            g_combatSimMenuPendingTransition = COMBAT_SIM_MENU_GO_MULTI;
            break;
        case BUTTON_FILM:
            install(FilmRoom_Update, FilmRoom_Exit);
            break;
        default:
            install(Concourse_Update, Concourse_Exit);
            break;
    }
}

static void family_buttons(void)
{
    // Every button is as wide as the leave button's label.
    const int32_t w = FrontendText_MeasureWidth(FrontendString_Get(STRING_LEAVE), FONT_LABEL);
    for (int32_t b = 0; b < BUTTONS; b++) {
        const int32_t top = g_filmFeatureEnabled ? k_buttons[b].top_with_films : k_buttons[b].top_without;
        if (top < 0) continue;
        // The box is 40 pixels wider than the text and centred on 320. A width of 101 gives 250 to
        // 391; taking the half from the whole on the right keeps the odd pixel.
        FrontendRect box = {300 - w / 2, top, w - w / 2 + 340, top + 40};
        FrontendDraw_FillRectTranslucent(&box, 0, 0, g_combatSimMenuTranslucentFillColor);
        if (FrontendButton_HandleTextButton(&box, FrontendString_Get(k_buttons[b].label), FONT_LABEL, g_colorLightBlue,
                                            BUTTON_SLOT_FIRST + b, "jewelsound")) {
            press_button(b);
            // One press ends the loop, so a frame handles at most one button and those below it
            // are not drawn that time.
            return;
        }
    }
}

// ---- State 0, the normal look: hot spots on the pods and the door

enum { SPOT_SINGLE, SPOT_MULTI, SPOT_DOOR, SPOTS };
struct MenuSpot {
    FrontendRect rect;
    int32_t label;
};
// The rectangles do not overlap, so at most one label is drawn in a frame.
static const MenuSpot k_spots[SPOTS] = {
    {{384, 252, 630, 424}, STRING_SINGLE},
    {{36, 148, 318, 256}, STRING_MULTI},
    {{326, 22, 412, 148}, STRING_DOOR},
};

// Opens while the cursor is over it and closes after; each sound plays once per swing.
static void step_door(int inside)
{
    // Frame 0 is fully shut. The closing sound belongs to frame 1, the last one before that, so a
    // door at rest stays silent.
    const int32_t frame = FrontImage_GetSpriteFrame("doors");
    if (inside) {
        if (frame == 0) play_sound("tourdooropen", 8);
        FrontImage_AdvanceSpriteFrame("doors", 0);
    } else {
        if (frame == 1) play_sound("tourdoorclose", 8);
        FrontImage_RewindSpriteFrame("doors", 0);
    }
}

static void draw_label(int32_t label)
{
    const char *text = FrontendString_Get(label);
    const int32_t w = FrontendText_MeasureWidth(text, FONT_LABEL);
    const FrontendRect box = {300 - w / 2, 400, w - w / 2 + 340, 440};
    FrontendDraw_FillRectTranslucent(&box, 0, 0, g_combatSimMenuTranslucentFillColor);
    FrontendText_DrawCentered(FONT_LABEL, text, &box, FrontendDisplay_PackRGB(255, 255, 255));
}

static void press_spot(int32_t s)
{
    switch (s) {
        case SPOT_SINGLE:
            choose_single_player(COMBAT_SIM_MENU_SINGLE_ANIMATING);
            break;
        case SPOT_MULTI:
            g_combatSimMenuPendingTransition = COMBAT_SIM_MENU_MULTI_ANIMATING;
            // The multiplayer run plays backwards, so it is set to its end here; run_multi_pod
            // starts the sound on that same frame.
            FrontImage_SetSpriteFrame("multi", MULTI_LAST_FRAME);
            break;
        default:
            install(Concourse_Update, Concourse_Exit);
            break;
    }
}

static void pod_spots(void)
{
    int32_t cx = 0, cy = 0;
    FrontendCursor_GetPos(&cx, &cy);
    const int clicked = FrontendMouse_GetLeftClick() || FrontendMouse_GetRightClick();
    for (int32_t s = 0; s < SPOTS; s++) {
        const int inside = FrontendDraw_PointInRect(&k_spots[s].rect, cx, cy);
        // The door is stepped with the cursor inside or not, because it has to go on closing after
        // the cursor has left. At frame 0 it is not drawn and the backdrop shows instead.
        if (s == SPOT_DOOR) {
            step_door(inside);
            if (FrontImage_GetSpriteFrame("doors") != 0) FrontImage_DrawSprite("doors", 299, 90);
        }
        if (!inside) continue;
        draw_label(k_spots[s].label);
        if (clicked) {
            press_spot(s);
            return;
        }
    }
}

// ---- States 1 and 2: the pod animations, which any key or click cuts short

static int input_waiting(void) { return Keyboard_BufferContains(GAME_KEY_ESCAPE) || FrontendNet_WayBackInputWaiting(); }

static void open_multiplayer_setup(void) { install(MultiplayerSetup_Update, MultiplayerSetup_Exit); }
static void open_single_player_setup(void) { install(MissionSetup_Update, MissionSetup_Exit); }

// The frame is read before the step, so when a rewind reaches 0 that frame is still drawn and the
// next update opens the set-up screen.
static void run_multi_pod(void)
{
    if (input_waiting()) {
        // The key that cut the run short is dropped; the set-up screen takes keys as its way back
        // and could otherwise act on it too.
        Keyboard_FlushCharBuffer();
        open_multiplayer_setup();
    } else {
        const int32_t frame = FrontImage_GetSpriteFrame("multi");
        if (frame == MULTI_LAST_FRAME) play_sound("podopen", 10);
        if (frame != 0)
            FrontImage_RewindSpriteFrame("multi", 0);
        else
            open_multiplayer_setup();
    }
    FrontImage_DrawSprite("multi", 24, 140);
}

// The mirror of run_multi_pod: forwards, with the sound on frame 0 and mission set-up opened once
// frame 35 is read.
static void run_single_pod(void)
{
    if (input_waiting()) {
        Keyboard_FlushCharBuffer();
        open_single_player_setup();
    } else {
        const int32_t frame = FrontImage_GetSpriteFrame("single");
        if (frame == 0) play_sound("podopen", 10);
        if (frame == SINGLE_LAST_FRAME)
            open_single_player_setup();
        else
            FrontImage_AdvanceSpriteFrame("single", 0);
    }
    FrontImage_DrawSprite("single", 373, 313);
}

int CombatSimMenu_Update(int32_t frame_counter)
{
    if (frame_counter == 0) enter();
    // The four pending states return before the Escape handling below, so Escape during a pod
    // animation skips the animation and does not ask about quitting.
    switch (g_combatSimMenuPendingTransition) {
        case COMBAT_SIM_MENU_MULTI_ANIMATING:
            run_multi_pod();
            return 0;
        case COMBAT_SIM_MENU_SINGLE_ANIMATING:
            run_single_pod();
            return 0;
        case COMBAT_SIM_MENU_GO_MULTI:
            open_multiplayer_setup();
            return 0;
        case COMBAT_SIM_MENU_GO_SINGLE:
            open_single_player_setup();
            return 0;
        default:
            break;
    }
    if (family_look())
        family_buttons();
    else
        pod_spots();
    return Frontend_HandleEscapeQuit(FRONTEND_CALLER_ROOM) == 1 ? 1 : 0;
}

void CombatSimMenu_Exit(int32_t)
{
    FrontImage_FreeResourceByName(BACKGROUND);
    FrontImage_FreeResourceByName("multi");
    FrontImage_FreeResourceByName("doors");
    FrontImage_FreeResourceByName("single");
    Frontend_ResetScrollableControls();
}

// ---- The multiplayer set-up screen

// Joining or hosting needs a transport this system lacks: the screen offers its way back to the
// menu, and Escape's datapad.
int MultiplayerSetup_Update(int32_t)
{
    const int way = FrontendNet_WayBackFrame();
    // The pending state can still name multiplayer here; the menu's own frame 0 resets it to
    // choosing, or the player would be sent straight back.
    if (way == FRONTEND_WAY_BACK) install(CombatSimMenu_Update, CombatSimMenu_Exit);
    return way == FRONTEND_WAY_QUIT;
}

void MultiplayerSetup_Exit(int32_t)
{
    FrontImage_FreeResourceByName(BACKGROUND);
    MultiplayerSetup_FreeTransportSprites();
    Keyboard_FlushCharBuffer();
    Frontend_ResetScrollableControls();
    // The two title fields must not overlap, as memcpy requires.
    memcpy(g_pilotData.bytes + PILOT_OFFSET_TITLE_COPY, g_pilotData.bytes + PILOT_OFFSET_TITLE, PILOT_TITLE_BYTES);
}
