// The datapad's general, network, sound and performance screens, and the three detail presets
// that the performance screen applies whole and the sound screen's reset applies in part.
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "audio/frontend_sound.h"
#include "combat_sim/mission_setup.h"
#include "frontend/frontend_button.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_dialog.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_draw.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_text.h"
#include "gamedata/pilot.h"
#include "gamedata/string_table.h"
#include "options/game_config.h"
#include "options/options_datapad.h"
#include "rooms/room_strings.h"

// ---- Detail presets -----------------------------------------------------------------------------

enum { PRESET_UNCHANGED = 0xFF, PRESET_COUNT = 3 };

// One row of the preset table: a single byte of GameConfig, found by its offset, with the value it
// takes at each of the three levels. A field listed here has to be one byte wide, because the
// preset stores one byte and leaves its neighbours alone.
struct DetailPresetField {
    int32_t group;
    // An offset instead of a pointer lets the table stay constant and name single array elements,
    // so backdrop[0] and backdrop[1] are separate rows in separate groups.
    uint32_t offset;              // into GameConfig
    // Since 0xFF means keep, 255 cannot be used as a preset value.
    uint8_t value[PRESET_COUNT];  // low, medium, high; PRESET_UNCHANGED keeps the field
};

#define AT(field) (uint32_t) offsetof(GameConfig, field)

// Fields with two elements use [0] in the SP groups and [1] in the MP groups. The columns are
// indexed directly by the level: lod[0] becomes 5, 10 or 15 for levels 0, 1 and 2, while lod[1]
// stops at 10.
static const DetailPresetField k_detail_presets[] = {
    {DETAIL_GROUP_SP_SCENE, AT(backdrop[0]), {0, 1, 1}},
    {DETAIL_GROUP_SP_SCENE, AT(stardensity[0]), {0, 1, 2}},
    {DETAIL_GROUP_SP_SCENE, AT(debris[0]), {0, 1, 1}},
    {DETAIL_GROUP_SP_SCENE, AT(textureres[0]), {0, 1, 2}},
    {DETAIL_GROUP_SP_SCENE, AT(lod[0]), {5, 10, 15}},
    {DETAIL_GROUP_SP_SCENE, AT(yard_lod[0]), {5, 10, 15}},
    {DETAIL_GROUP_SP_SCENE, AT(debris_density[0]), {0, 4, 6}},
    {DETAIL_GROUP_SP_SCENE, AT(explosion_res[0]), {0, 1, 2}},
    {DETAIL_GROUP_SP_HARDWARE, AT(locallights[0]), {0, 1, 2}},
    {DETAIL_GROUP_SP_HARDWARE, AT(hit_effects[0]), {0, 1, 1}},
    {DETAIL_GROUP_SP_HARDWARE, AT(engine_glow[0]), {0, 1, 1}},
    {DETAIL_GROUP_SP_HARDWARE, AT(lensflare[0]), {0, 1, 1}},
    {DETAIL_GROUP_SP_HARDWARE, AT(hardware_mipmap[0]), {0, 0, 0}},
    {DETAIL_GROUP_SP_HARDWARE, AT(particle_effects[0]), {0, 1, 1}},
    {DETAIL_GROUP_SP_HARDWARE, AT(trails[0]), {0, 1, 1}},
    {DETAIL_GROUP_SP_SOFTWARE, AT(specular[0]), {0, 1, 1}},
    {DETAIL_GROUP_SP_SOFTWARE, AT(mipmap[0]), {5, 10, 10}},
    {DETAIL_GROUP_MP_SCENE, AT(backdrop[1]), {0, 1, 1}},
    {DETAIL_GROUP_MP_SCENE, AT(stardensity[1]), {0, 0, 1}},
    {DETAIL_GROUP_MP_SCENE, AT(debris[1]), {0, 0, 1}},
    {DETAIL_GROUP_MP_SCENE, AT(textureres[1]), {0, 1, 2}},
    {DETAIL_GROUP_MP_SCENE, AT(lod[1]), {5, 10, 10}},
    {DETAIL_GROUP_MP_SCENE, AT(yard_lod[1]), {5, 10, 10}},
    {DETAIL_GROUP_MP_SCENE, AT(debris_density[1]), {0, 0, 0}},
    {DETAIL_GROUP_MP_SCENE, AT(explosion_res[1]), {0, 0, 1}},
    {DETAIL_GROUP_MP_HARDWARE, AT(locallights[1]), {0, 1, 1}},
    {DETAIL_GROUP_MP_HARDWARE, AT(hit_effects[1]), {0, 1, 1}},
    {DETAIL_GROUP_MP_HARDWARE, AT(engine_glow[1]), {0, 1, 1}},
    {DETAIL_GROUP_MP_HARDWARE, AT(lensflare[1]), {0, 0, 1}},
    {DETAIL_GROUP_MP_HARDWARE, AT(hardware_mipmap[1]), {0, 0, 0}},
    {DETAIL_GROUP_MP_HARDWARE, AT(particle_effects[1]), {0, 1, 1}},
    {DETAIL_GROUP_MP_HARDWARE, AT(trails[1]), {0, 1, 1}},
    {DETAIL_GROUP_MP_SOFTWARE, AT(specular[1]), {0, 0, 1}},
    {DETAIL_GROUP_MP_SOFTWARE, AT(mipmap[1]), {5, 5, 10}},
    {DETAIL_GROUP_SOUND, AT(music), {0, 1, 1}},
    {DETAIL_GROUP_SOUND, AT(music_volume), {0, 5, 5}},
    {DETAIL_GROUP_SOUND, AT(voice_pilot), {0, 1, 2}},
    {DETAIL_GROUP_SOUND, AT(voice_tactical_officer), {0, 1, 2}},
    {DETAIL_GROUP_SOUND, AT(voice_commander), {0, 1, 1}},
    {DETAIL_GROUP_SOUND, AT(voice_special), {1, 1, 1}},
    {DETAIL_GROUP_SOUND, AT(number_of_sfx), {PRESET_UNCHANGED, 12, 16}},
};
#undef AT

// Writes the rows whose group is in the mask and leaves the other fields as they are. The level
// indexes value[] without a check, so it must be 0, 1 or 2.
static int32_t apply_detail_preset(int32_t preset, int32_t mask)
{
    uint8_t *record = (uint8_t *)&g_gameConfig;
    // With the low preset and the sound group, number_of_sfx holds PRESET_UNCHANGED and keeps its
    // old count, while music and music_volume both go to 0.
    for (const DetailPresetField &f : k_detail_presets)
        if ((mask & f.group) && f.value[preset] != PRESET_UNCHANGED) record[f.offset] = f.value[preset];
    // The level is recorded even when the mask covers a single group. A caller that applies part
    // of a preset must save and restore this field itself, as reset_sound does.
    g_gameConfig.performance = (uint8_t)preset;
    return 1;
}

int32_t Config_SetDetailDefaultsLow(int32_t mask) { return apply_detail_preset(0, mask); }
int32_t Config_SetDetailDefaultsMedium(int32_t mask) { return apply_detail_preset(1, mask); }
int32_t Config_SetDetailDefaultsHigh(int32_t mask) { return apply_detail_preset(2, mask); }

// Clamps at both ends, so the table is never indexed out of range: -1 gives low and 7 gives high.
int32_t Config_SetDetailDefaultsForLevel(int32_t preset, int32_t mask)
{
    if (preset <= 0) return Config_SetDetailDefaultsLow(mask);
    if (preset == 1) return Config_SetDetailDefaultsMedium(mask);
    return Config_SetDetailDefaultsHigh(mask);
}

// ---- What the four screens share --------------------------------------------------------------

enum {
    ENTRY_SIZE = 15,
    TITLE_SIZE = 15,
    ROW_STEP = 20,
    // Longest taunt the text field accepts; the field needs one byte more for the terminator, so
    // each taunt buffer must hold at least 47 bytes.
    TAUNT_CHARS = 46,
    PASSWORD_CHARS = 15,
};
// Several of these ids are the start of a run and are used with an offset: a preset side's four
// labels, the three lines of a question, the taunts, the preset names and their texts. Strings
// within such a run must stay consecutive.
enum { OPTIONS_SCREENS_STRINGS(ROOM_STRING_NAME) };

// Tests whether the datapad was opened in its restricted form; the screens use it to grey out the
// rows that may not change then.
static int in_flight(void) { return g_configRestrictedOptionsModalActive != 0; }

// Called once at the start of a screen's frame, before its rows, since the rows compare their
// index with the cursor set here. The caller passes the number of rows it will draw, which must be
// above 0; a wrong count would make the cursor stop on nothing or skip the last rows.
uint8_t Config_BeginScreenKey(int32_t rows)
{
    // The cursor is shared by the screens, whose row counts differ, so a value left by a longer
    // screen may not exist here.
    if (g_menuCursorRow < 0 || g_menuCursorRow >= rows) g_menuCursorRow = 0;
    const int32_t key = Config_GetMenuNavKey();
    if (key == NAV_KEY_UP || key == NAV_KEY_DOWN) {
        // Adding rows before the subtraction keeps the left side of the modulo from going
        // negative: with 18 rows, Up from 0 gives 17 % 18 = 17, and Down from 17 gives 18 % 18 =
        // 0.
        g_menuCursorRow = key == NAV_KEY_UP ? (g_menuCursorRow + rows - 1) % rows : (g_menuCursorRow + 1) % rows;
        Config_PlayInterfaceSound("configsound");
        // Characters queued while the arrow was held are dropped, or they would be handed out as
        // keys once it is released.
        Keyboard_FlushCharBuffer();
        return NAV_KEY_NONE;
    }
    // Left, Right, Enter, Escape and typed characters go on to the rows, which take what concerns
    // them through the key pointer.
    return (uint8_t)key;
}

void Config_DrawTitleText(const char *title, int32_t center_x, int32_t y, int32_t title_size, int32_t underline_size)
{
    const FrontendRect band = {0, y, 639, y + 15};
    FrontendText_DrawCentered(title_size, title, &band, g_colorLightBlue);
    const int32_t w = FrontendText_MeasureWidth(title, underline_size);
    FrontendDraw_Line(center_x - w / 2, y + 17, center_x + w / 2, y + 17, g_colorLightBlue);
}

void Config_DrawScreenTitle(int32_t string, int32_t y, int32_t title_size, int32_t underline_size)
{
    // The underline is centred on the fixed 320, matching the 0 to 639 band of the title, and does
    // not follow g_configMenuCenterX.
    Config_DrawTitleText(FrontendString_Get(string), 320, y, title_size, underline_size);
}

static void draw_title(int32_t string, int32_t y, int32_t underline_size)
{
    Config_DrawScreenTitle(string, y, TITLE_SIZE, underline_size);
}

int32_t Config_DrawActionRow(const char *text, int32_t size, int32_t step, int32_t *row_y, int32_t *row_index,
                             uint8_t *key, int32_t id, int32_t disabled)
{
    // Rows are numbered by the order in which they are drawn, so a row is the cursor row when the
    // running index has reached the cursor.
    const int selected = *row_index == g_menuCursorRow;
    const int32_t x = g_configMenuCenterX - FrontendText_MeasureWidth(text, size) / 2;
    int32_t chosen = 0;
    // A disabled row gets no button and leaves Enter in *key, but it still advances the position
    // and index below, so the rows after it keep their numbers.
    if (disabled) {
        FrontendText_Draw(size, text, x, *row_y, selected ? FrontendDisplay_PackRGB(255, 255, 255) : g_colorGray);
    } else {
        chosen = FrontendButton_DrawMenuButton(x, *row_y, text, size, selected ? g_colorGreen : g_colorPaleBlue, id, 0,
                                               "settingsound") != 0;
        // Enter is looked at only when no click chose the row, so the sound is not asked for a
        // second time. Clearing the key keeps the rows drawn later from seeing the same Enter.
        if (!chosen && selected && *key == NAV_KEY_ENTER) {
            *key = NAV_KEY_NONE;
            Config_PlayInterfaceSound("settingsound");
            Keyboard_FlushCharBuffer();
            chosen = 1;
        }
    }
    *row_y += step;
    *row_index += 1;
    return chosen;
}

static int32_t action_entry(int32_t string, int32_t *row_y, int32_t *row_index, uint8_t *key, int32_t id,
                            int32_t disabled)
{
    return Config_DrawActionRow(FrontendString_Get(string), ENTRY_SIZE, ROW_STEP, row_y, row_index, key, id, disabled);
}

int32_t Config_DrawBackRow(int32_t size, int32_t step, int32_t *row_y, int32_t *row_index, uint8_t *key, int32_t id)
{
    const int32_t chosen =
        Config_DrawActionRow(FrontendString_Get(STRING_BACK), size, step, row_y, row_index, key, id, 0);
    // Escape is tested after the row is drawn and whatever the cursor's row. An earlier widget
    // that sets *key to 0 hides it from this test.
    if (chosen || *key == NAV_KEY_ESCAPE) {
        // Empties the queue on leaving, so further characters typed here are not taken by the
        // screen shown next.
        Keyboard_FlushCharBuffer();
        return 1;
    }
    return 0;
}

static int32_t back_entry(int32_t *row_y, int32_t *row_index, uint8_t *key, int32_t id)
{
    return Config_DrawBackRow(ENTRY_SIZE, ROW_STEP, row_y, row_index, key, id);
}

// Meant to be polled each frame while a question is open. The pending flag is cleared with the
// answer, so one answer is handed out once; choice stays readable afterwards for the caller to act
// on.
int32_t Config_TakeConfirm(ConfigPendingConfirm *c, int32_t *yes)
{
    if (!c->pending) return 0;
    if (!FrontendDialog_TakeConfirmDialogResult(yes)) return 0;
    c->pending = 0;
    return 1;
}

void Config_AskConfirm(ConfigPendingConfirm *c, int32_t first_text, int32_t yes_text, int32_t no_text, int32_t choice)
{
    // The question's three lines are first_text, first_text + 1 and first_text + 2. If the dialog
    // does not open, the structure is left untouched and the screen carries on as if nothing had
    // been chosen.
    if (FrontendDialog_BeginConfirmDialog(FrontendString_Get(first_text), FrontendString_Get(first_text + 1),
                                          FrontendString_Get(first_text + 2), FrontendString_Get(yes_text),
                                          FrontendString_Get(no_text))) {
        c->pending = 1;
        c->choice = choice;
    }
}

// Copies at most `most` characters and always leaves a terminator. The capacity must be at least
// 1, as capacity - 1 would otherwise wrap round, and the two buffers must not overlap.
static void copy_bounded(char *dest, size_t capacity, const char *src, size_t most)
{
    // Clearing the whole buffer supplies the terminator and also removes the tail of a longer text
    // that was there before.
    memset(dest, 0, capacity);
    // With a capacity of 10, a limit of 20 is cut to 9, leaving the last byte zero; a limit of 5
    // is used as it is.
    const size_t limit = most < capacity ? most : capacity - 1;
    memcpy(dest, src, strnlen(src, limit));
}

// ---- General -------------------------------------------------------------------------------------

static ConfigPendingConfirm s_generalReset;

// Four game settings, the taunts, two sides of four presets, reset and back: 4 + 4 + 8 + 2. A
// change in GAME_CONFIG_TAUNTS has to be matched here.
enum { GENERAL_ROWS = 18 };

// Resets the tour's settings and leaves difficulty, collisions, invulnerable and unlimited_ammo
// alone. That agrees with the screen, where the reset row is enabled only outside flight, when the
// tour's fields are the ones shown.
static void reset_general(void)
{
    GameConfig &c = g_gameConfig;
    c.tour_invulnerable = c.tour_unlimited_ammo = 0;
    c.tour_difficulty = c.tour_collisions = 1;
    for (int i = 0; i < GAME_CONFIG_TAUNTS; i++)
        copy_bounded(c.taunt[i], sizeof c.taunt[i], FrontendString_Get(FIRST_TAUNT_STRING + i),
                     GAME_CONFIG_TAUNT_BYTES - 1);
    c.preset_throttle[0] = 100, c.preset_throttle[1] = 33;
    c.preset_laser[0] = 3, c.preset_laser[1] = 2;
    c.preset_shield[0] = c.preset_shield[1] = 2;
    c.preset_beam[0] = c.preset_beam[1] = 2;
}

int32_t Config_GeneralOptionsScreen(void)
{
    int32_t yes = 0;
    // While the question is unanswered the frame ends here, before a key is read or a row drawn,
    // so the screen does not compete with the dialog for input. With no question pending, yes
    // stays 0.
    if (s_generalReset.pending && !Config_TakeConfirm(&s_generalReset, &yes)) return 0;
    // Applied before the rows are drawn, so this same frame already shows the reset values.
    if (yes) reset_general();
    uint8_t key = Config_BeginScreenKey(GENERAL_ROWS);
    draw_title(STRING_GENERAL_TITLE, 40, TITLE_SIZE);
    GameConfig &c = g_gameConfig;
    // Outside flight the tour's settings; in flight those of the mission flown.
    const int tour = !in_flight() || Pilot_GetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG) != 0;
    int32_t y = 60, row = 0;
    // Each of these four rows changes its field and label together and keeps its place and button
    // id, so the row count is the same in both cases.
    Config_DrawOptionCycle(tour ? &c.tour_difficulty : &c.difficulty, tour ? STRING_TOUR_DIFFICULTY : STRING_DIFFICULTY,
                           STRING_DIFFICULTIES, 3, &y, &row, &key, 20);
    Config_DrawOptionCycle(tour ? &c.tour_collisions : &c.collisions, tour ? STRING_TOUR_COLLISIONS : STRING_COLLISIONS,
                           STRING_OFF_ON, 2, &y, &row, &key, 21);
    Config_DrawOptionCycle(tour ? &c.tour_invulnerable : &c.invulnerable,
                           tour ? STRING_TOUR_INVULNERABLE : STRING_INVULNERABLE, STRING_OFF_ON, 2, &y, &row, &key, 35);
    Config_DrawOptionCycle(tour ? &c.tour_unlimited_ammo : &c.unlimited_ammo,
                           tour ? STRING_TOUR_UNLIMITED_AMMO : STRING_UNLIMITED_AMMO, STRING_OFF_ON, 2, &y, &row, &key,
                           36);
    for (int i = 0; i < GAME_CONFIG_TAUNTS; i++) {
        char label[FRONTEND_DIALOG_LABEL_BYTES];
        snprintf(label, sizeof label, "%s %d", FrontendString_Get(TAUNT_LABEL_STRING), i + 1);
        // The button ids run from 22 up to 25 for four taunts, just below the 26 of the first
        // throttle stepper; a fifth taunt would share that id.
        Config_DrawOptionTextEdit(c.taunt[i], TAUNT_CHARS, label, &y, &row, &key, 22 + i, 0);
    }
    for (int side = 0; side < 2; side++) {
        const int32_t first_label = side ? STRING_PRESETS_SECOND : STRING_PRESETS_FIRST;
        // The stepper keeps its hold counters by button id, so the two sides need different ids.
        Config_DrawOptionNumericStepper(&c.preset_throttle[side], first_label, 15, GAME_CONFIG_PRESET_THROTTLE_MAX, &y,
                                        &row, &key, side ? 31 : 26);
        // The three sliders use the labels right after the throttle's and run from 0 to 4.
        Config_DrawOptionSlider(&c.preset_laser[side], first_label + 1, PRESET_ENDS, 4, &y, &row, &key);
        Config_DrawOptionSlider(&c.preset_shield[side], first_label + 2, PRESET_ENDS, 4, &y, &row, &key);
        Config_DrawOptionSlider(&c.preset_beam[side], first_label + 3, PRESET_ENDS, 4, &y, &row, &key);
    }
    if (action_entry(STRING_RESET, &y, &row, &key, 49, in_flight()))
        Config_AskConfirm(&s_generalReset, STRING_GENERAL_RESET_QUESTION, STRING_YES, STRING_NO, 0);
    if (back_entry(&y, &row, &key, 50)) {
        g_pendingMenuScreen = DATAPAD_SCREEN_MAIN;
        g_menuCursorRow = 0;
    }
    return 0;
}

// ---- Network -------------------------------------------------------------------------------------

int32_t Config_NetworkOptionsScreen(void)
{
    // A client sees the session's settings greyed and has no password row, hence 4 rows instead of
    // 5.
    const int client = g_frontendMissionSessionMode == SESSION_CLIENT;
    uint8_t key = Config_BeginScreenKey(client ? 4 : 5);
    draw_title(STRING_NETWORK_TITLE, client ? 180 : 170, TITLE_SIZE);
    GameConfig &c = g_gameConfig;
    // The shorter list starts 10 lower, which keeps both centred on 240: five rows span 190 to
    // 290, four span 200 to 280.
    int32_t y = client ? 200 : 190, row = 0;
    uint8_t rate = c.server_update_rate;
    // Turns the stored rate into the index of a two-way choice: 6 and 7 give 0, 8 and 9 give 1,
    // and a rate outside 6 to 9 gives 0.
    uint8_t choice = rate >= 6 && rate <= 9 ? (uint8_t)((rate - 6) / 2) : 0;
    if (client) {
        Config_DrawOptionCycleDisabled(&c.require_password, STRING_REQUIRE_PASSWORD, STRING_OFF_ON, 2, &y, &row);
        Config_DrawOptionCycleDisabled(&c.async_flag, STRING_ASYNC, STRING_OFF_ON, 2, &y, &row);
        Config_DrawOptionCycleDisabled(&choice, STRING_UPDATE_RATE, STRING_UPDATE_RATES, 2, &y, &row);
        // Stores the even rate the choice stands for, the same result as the formula in the other
        // branch: 9 becomes 8, 7 becomes 6, and 12 becomes 6.
        c.server_update_rate = rate >= 6 && rate <= 9 ? (uint8_t)(rate & ~1u) : 6;
    } else {
        Config_DrawOptionCycle(&c.require_password, STRING_REQUIRE_PASSWORD, STRING_OFF_ON, 2, &y, &row, &key, 20);
        Config_DrawOptionTextEdit(c.password, PASSWORD_CHARS, FrontendString_Get(STRING_PASSWORD), &y, &row, &key, 21,
                                  1);
        Config_DrawOptionCycle(&c.async_flag, STRING_ASYNC, STRING_OFF_ON, 2, &y, &row, &key, 22);
        Config_DrawOptionCycle(&choice, STRING_UPDATE_RATE, STRING_UPDATE_RATES, 2, &y, &row, &key, 23);
        // Written back each frame, whether or not the row was used, so opening the screen is
        // enough to bring an odd or out-of-range rate to 6 or 8.
        c.server_update_rate = (uint8_t)(6 + 2 * choice);
    }
    if (back_entry(&y, &row, &key, 29)) {
        g_pendingMenuScreen = DATAPAD_SCREEN_MAIN;
        g_menuCursorRow = 5;
        // The host sends its state once, on leaving by the row or by Escape, and not after each
        // edit.
        if (g_frontendMissionSessionMode == SESSION_HOST) MissionSetup_BroadcastStatePacket(0);
    }
    return 0;
}

// ---- Sound ---------------------------------------------------------------------------------------

static ConfigPendingConfirm s_soundReset;

// SOUND_ROWS must equal the rows drawn by the screen below, reset and back included.
enum { SOUND_ROWS = 15, SFX_COUNT_MIN = 6, SFX_COUNT_MAX = 32 };

// Sets fixed defaults first and then lays the sound group of the current performance level over
// them, so the order matters. At level 2 the effect count ends at 16 and the pilot voice at 2; at
// level 0 the music ends switched off.
static void reset_sound(void)
{
    GameConfig &c = g_gameConfig;
    // Needed for the low level, whose preset keeps the count as it finds it; the result is then
    // 12.
    c.number_of_sfx = 12;
    c.sfx_datapad = 1;
    c.threed_sound_enabled = 0;
    c.sfx_quality = 0;
    c.sfx_exterior = c.sfx_interior = c.sfx_engine = 1;
    c.voice_pilot = c.voice_tactical_officer = c.voice_commander = c.voice_special = 1;
    c.sfx_datapad_volume = c.sfx_exterior_volume = c.sfx_interior_volume = 9;
    c.sfx_engine_volume = 5;
    c.voice_volume = 9;
    c.music = 1;
    c.music_volume = 5;
    c.datapad_music = 1;
    c.datapad_music_volume = 5;
    // Applying the preset overwrites the performance level, so it is kept and put back. A stored 5
    // takes the high preset's sound values and is still 5 afterwards.
    const uint8_t performance = c.performance;
    Config_SetDetailDefaultsForLevel(performance > 2 ? 2 : performance, DETAIL_GROUP_SOUND);
    c.performance = performance;
}

// A volume slider whose switch follows it: on while the volume is above 0.
static void volume_row(uint8_t *volume, uint8_t *on, int32_t label, int32_t *y, int32_t *row, uint8_t *key)
{
    Config_DrawOptionSlider(volume, label, VOLUME_ENDS, 10, y, row, key);
    // Runs each frame, so a switch that disagrees with its volume is corrected as soon as the row
    // is drawn. A null `on` is for a volume without a switch of its own, as with the voice volume.
    if (on) *on = *volume != 0;
}

// The count of effects, 6 to 32 round: a left click or Right adds one, a right click or Left takes one.
static void effect_count_row(uint8_t *count, int32_t *y, int32_t *row, uint8_t *key, int32_t id, int32_t disabled)
{
    const int selected = *row == g_menuCursorRow;
    const char *label = FrontendString_Get(STRING_EFFECT_COUNT);
    const uint32_t label_colour = disabled ? (selected ? FrontendDisplay_PackRGB(255, 255, 255) : g_colorGray)
                                           : (selected ? g_colorGreen : g_colorLightBlue);
    FrontendText_Draw(15, label, g_configMenuCenterX - FrontendText_MeasureWidth(label, 15) - 10, *y, label_colour);
    char text[48];
    // Pads the number with trailing spaces to 30 characters; with the terminator that takes 31 of
    // the 48 bytes.
    snprintf(text, sizeof text, "%-30d", (int)*count);
    if (disabled) {
        FrontendText_Draw(15, text, g_configMenuCenterX + 10, *y, g_colorGray);
    } else {
        int32_t action = FrontendButton_DrawMenuButton(g_configMenuCenterX + 10, *y, text, 15, g_colorPaleBlue, id, 0,
                                                       "settingsound");
        // A key replaces the button's action for this frame, so a click and an arrow together move
        // the count by one step.
        if (selected && (*key == NAV_KEY_LEFT || *key == NAV_KEY_RIGHT)) {
            action = *key == NAV_KEY_RIGHT ? 1 : 2;
            *key = NAV_KEY_NONE;
            Config_PlayInterfaceSound("settingsound");
            Keyboard_FlushCharBuffer();
        }
        // From 32, one more gives 6, and from 6, one less gives 32. A stored count outside the
        // range enters it at the first step: 40 goes to 6 by Right and to 32 by Left.
        if (action == 1)
            *count = *count >= SFX_COUNT_MAX || *count < SFX_COUNT_MIN ? (uint8_t)SFX_COUNT_MIN : (uint8_t)(*count + 1);
        else if (action == 2)
            *count = *count <= SFX_COUNT_MIN || *count > SFX_COUNT_MAX ? (uint8_t)SFX_COUNT_MAX : (uint8_t)(*count - 1);
    }
    *y += ROW_STEP;
    *row += 1;
}

int32_t Config_SoundOptionsScreen(void)
{
    int32_t yes = 0;
    if (s_soundReset.pending && !Config_TakeConfirm(&s_soundReset, &yes)) return 0;
    if (yes) reset_sound();
    uint8_t key = Config_BeginScreenKey(SOUND_ROWS);
    draw_title(STRING_SOUND_TITLE, 70, 20);
    GameConfig &c = g_gameConfig;
    const int flight = in_flight();
    int32_t y = 90, row = 0;
    volume_row(&c.datapad_music_volume, &c.datapad_music, STRING_DATAPAD_MUSIC, &y, &row, &key);
    volume_row(&c.sfx_datapad_volume, &c.sfx_datapad, STRING_DATAPAD_EFFECTS, &y, &row, &key);
    volume_row(&c.music_volume, &c.music, STRING_MUSIC, &y, &row, &key);
    // In flight this row, the effect count, the quality, the voice choices and the reset are
    // disabled, while the volume sliders stay usable.
    Config_DrawOptionCycleImpl(&c.threed_sound_enabled, STRING_3D_SOUND, STRING_3D_SOUND_CHOICES, 3, &y, &row, &key, 23,
                               flight);
    effect_count_row(&c.number_of_sfx, &y, &row, &key, 24, flight);
    Config_DrawOptionCycleImpl(&c.sfx_quality, STRING_EFFECT_QUALITY, STRING_EFFECT_QUALITIES, 2, &y, &row, &key, 34,
                               flight);
    volume_row(&c.sfx_exterior_volume, &c.sfx_exterior, STRING_EXTERIOR, &y, &row, &key);
    volume_row(&c.sfx_interior_volume, &c.sfx_interior, STRING_INTERIOR, &y, &row, &key);
    volume_row(&c.sfx_engine_volume, &c.sfx_engine, STRING_ENGINE, &y, &row, &key);
    Config_DrawOptionCycleImpl(&c.voice_pilot, STRING_PILOT_VOICE, STRING_VOICE_CHOICES, 3, &y, &row, &key, 28, flight);
    Config_DrawOptionCycleImpl(&c.voice_tactical_officer, STRING_TACTICAL_VOICE, STRING_VOICE_CHOICES, 3, &y, &row,
                               &key, 29, flight);
    Config_DrawOptionCycleImpl(&c.voice_special, STRING_SPECIAL_VOICE, STRING_SPECIAL_CHOICES, 2, &y, &row, &key, 32,
                               flight);
    volume_row(&c.voice_volume, nullptr, STRING_VOICE_VOLUME, &y, &row, &key);
    if (action_entry(STRING_RESET, &y, &row, &key, 49, flight))
        Config_AskConfirm(&s_soundReset, STRING_SOUND_RESET_QUESTION, STRING_YES, STRING_NO, 0);
    if (back_entry(&y, &row, &key, 50)) {
        g_pendingMenuScreen = DATAPAD_SCREEN_MAIN;
        g_menuCursorRow = 3;
    }
    return 0;
}

// ---- Performance ---------------------------------------------------------------------------------

static ConfigPendingConfirm s_performanceChoice;

enum { PERFORMANCE_ROWS = 4 };

int32_t Config_PerformanceOptionsScreen(void)
{
    int32_t yes = 0;
    // The answer belongs to a level picked on an earlier frame, so the level applied is the one
    // kept in the confirmation's choice.
    if (s_performanceChoice.pending && !Config_TakeConfirm(&s_performanceChoice, &yes)) return 0;
    if (yes) Config_SetDetailDefaultsForLevel(s_performanceChoice.choice, DETAIL_GROUP_ALL);
    uint8_t key = Config_BeginScreenKey(PERFORMANCE_ROWS);
    draw_title(STRING_PERFORMANCE_TITLE, 45, TITLE_SIZE);
    const int flight = in_flight();
    const int32_t cx = g_configMenuCenterX;
    // Tops of the low, medium and high blocks, 110 apart; with texts 100 high they cannot overlap.
    static const int32_t block_y[PRESET_COUNT] = {75, 185, 295};
    int32_t chosen = -1;
    int32_t mx, my;
    FrontendCursor_GetPos(&mx, &my);
    for (int32_t b = 0; b < PRESET_COUNT; b++) {
        const int selected = g_menuCursorRow == b;
        const char *name = FrontendString_Get(PRESET_NAME + b);
        // The name is right-aligned, ending 200 left of the centre: with the centre at 320 it ends
        // at 120, and the description starts at 140.
        const int32_t w = FrontendText_MeasureWidth(name, ENTRY_SIZE), x = cx - w - 200, y = block_y[b];
        FrontendRect text_rect;
        FrontendDraw_RectAssign(&text_rect, cx - 180, y, 600, y + 100);
        uint32_t colour = g_colorPaleBlue;
        int picked = 0;
        // In flight no block can be picked, by mouse or by Enter, which leaves the back row as the
        // one that acts.
        if (flight) {
            colour = g_colorGray;
            FrontendText_Draw(ENTRY_SIZE, name, x, y, selected ? FrontendDisplay_PackRGB(255, 255, 255) : g_colorGray);
        } else {
            const int over = FrontendDraw_PointInRect(&text_rect, mx, my);
            // The description is a target too, with either mouse button, in addition to the name's
            // own button below.
            const int clicked = over && (FrontendMouse_GetLeftClick() || FrontendMouse_GetRightClick());
            if (over) colour = clicked ? g_colorRed : g_colorYellow;
            if (clicked) {
                Config_PlayInterfaceSound("settingsound");
                picked = 1;
            }
            if (FrontendButton_DrawMenuButton(x, y, name, ENTRY_SIZE, selected ? g_colorGreen : g_colorPaleBlue, 20 + b,
                                              0, "settingsound"))
                picked = 1;
            if (selected && key == NAV_KEY_ENTER) {
                key = NAV_KEY_NONE;
                Config_PlayInterfaceSound("settingsound");
                Keyboard_FlushCharBuffer();
                picked = 1;
            }
        }
        FrontendText_DrawWrappedClipped(ENTRY_SIZE, FrontendString_Get(PRESET_TEXT + b), &text_rect, colour, 2, 0);
        // Marks the recorded level with a bar and an underline. It shows the last preset applied,
        // and stays after single settings are edited on other screens; a recorded value above 2
        // marks no block.
        if (g_gameConfig.performance == b) {
            FrontendDraw_Line(x - 6, y, x - 6, y + 16, g_colorGreen);
            FrontendDraw_Line(x, y + 18, x + w, y + 18, g_colorGreen);
        }
        if (picked) chosen = b;  // the later block wins: High before Medium before Low
    }
    // Picking a block changes nothing yet; the preset is applied on the later frame that brings a
    // yes.
    if (chosen >= 0)
        Config_AskConfirm(&s_performanceChoice, STRING_PRESET_QUESTION, STRING_PRESET_YES, STRING_PRESET_NO, chosen);
    // The blocks are drawn without a running index, so the back row's index is given outright as
    // 3, the number after the last block.
    int32_t y = 405, row = 3;
    if (back_entry(&y, &row, &key, 29)) {
        g_pendingMenuScreen = DATAPAD_SCREEN_MAIN;
        g_menuCursorRow = 1;
    }
    return 0;
}

// Forgets the questions without closing a dialog. A pending flag left over from an earlier opening
// would make its screen return early, drawing nothing, until some dialog result arrived.
void Config_ResetOptionScreens(void)
{
    s_generalReset = {};
    s_soundReset = {};
    s_performanceChoice = {};
}
