// The datapad's video branch: the video menu and the classic video screens of single player
// (variant 0) and multiplayer (variant 1), with the copy between the two and the restore of
// defaults, each behind a confirmation.
#include <ctype.h>
#include <stddef.h>
#include <string.h>

#include "frontend/frontend_button.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_draw.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_text.h"
#include "gamedata/string_table.h"
#include "options/game_config.h"
#include "options/options_datapad.h"
#include "rooms/room_strings.h"

// The two actions are separate bits, so a row can OR the result of the side keys with that of its
// button and test both at once.
enum {
    RESOLUTIONS = DISPLAY_DRIVER_RESOLUTIONS,
    ROW_STEP = 20,
    MENU_STEP = 25,
    ENTRY_SIZE = 15,
    MENU_SIZE = 20,
    DRIVER_NAME_SIZE = 12,
    ACTION_NEXT = 1,
    ACTION_PREVIOUS = 2,
    HUD_PREVIEW_MIN_X = 420,
};
enum { VIDEO_OPTIONS_STRINGS(ROOM_STRING_NAME) };

// Read afresh on each call. Rows that are inert under it still draw their value and still count as
// rows, so the cursor numbering stays the same.
static int restricted(void) { return g_configRestrictedOptionsModalActive != 0; }

// Only records the request; the calling screen still returns 0. The row is an index on the target
// screen, so adding or removing rows there means changing the callers' numbers.
static void go_to(int32_t screen, int32_t row)
{
    g_pendingMenuScreen = screen;
    g_menuCursorRow = row;
}

// ---- The display drivers -----------------------------------------------------------------------

static const ConfigVideoDrivers k_frontend_drivers = {FrontendDisplay_GetDriverTable,
                                                      FrontendDisplay_DriverSupportsResolutionBpp};
static const ConfigVideoDrivers *s_drivers = &k_frontend_drivers;

// Keeps the pointer, not a copy, so the given struct must outlive its use here. Null puts the
// frontend's own functions back.
void Config_SetVideoDrivers(const ConfigVideoDrivers *drivers) { s_drivers = drivers ? drivers : &k_frontend_drivers; }

static const DisplayDriverInfo *driver_table(int32_t *count)
{
    *count = 0;
    // A null table or a negative count both come out as count 0, so callers test the count before
    // they index the table.
    const DisplayDriverInfo *table = s_drivers->get_table(count);
    if (!table || *count < 0) *count = 0;
    return table;
}

static int32_t driver_count(void)
{
    int32_t count = 0;
    driver_table(&count);
    return count;
}

// Asks about 16 bits per pixel only; a resolution the driver has solely at another depth counts as
// not offered.
static int offers(int32_t driver, int32_t resolution) { return s_drivers->supports(driver, resolution, 16) != 0; }

// The stored device, an index past the table read as driver 0.
static int32_t device_of(int32_t v)
{
    // A reference, so the correction is written back to the configuration: a stored 3 with two
    // drivers becomes 0 for good. With no drivers the result is 0 as well, which is no valid table
    // index then.
    uint8_t &device = g_gameConfig.threed_device[v];
    if (device >= driver_count()) device = 0;
    return device;
}

// From the stored resolution on in steps of `direction`, the first the driver offers; a search
// that comes back to where it began gives 0.
static uint8_t search_resolution(int32_t driver, int32_t start, int32_t direction, int skip_start)
{
    // An index outside the table starts the search at 0, which also keeps the loop finite: r must
    // be able to meet start again.
    if (start < 0 || start >= RESOLUTIONS) start = 0;
    int32_t r = start;
    // With skip_start 0 the present resolution is kept when the driver offers it; with 1 the
    // search moves on at once, as a key press needs.
    if (!skip_start && offers(driver, r)) return (uint8_t)r;
    do {
        // Adding RESOLUTIONS before the modulo keeps a backward step from going negative: with six
        // resolutions, 0 and direction -1 give (0 - 1 + 6) % 6 = 5. Forward from 4, with only 0
        // and 2 offered, it tries 5 and then returns 0.
        r = (r + direction + RESOLUTIONS) % RESOLUTIONS;
        if (r == start) return 0;
    } while (!offers(driver, r));
    return (uint8_t)r;
}

// Turns a left or right key into an action bit for the selected row. The key is cleared once used,
// so rows drawn later in the same frame can't act on it again; other keys are left for them.
static int32_t side_key_action(uint8_t *key, int selected)
{
    if (!selected || (*key != NAV_KEY_LEFT && *key != NAV_KEY_RIGHT)) return 0;
    const int32_t action = *key == NAV_KEY_RIGHT ? ACTION_NEXT : ACTION_PREVIOUS;
    *key = NAV_KEY_NONE;
    Config_PlayInterfaceSound("settingsound");
    Keyboard_FlushCharBuffer();
    return action;
}

// Right-aligns the label so that it ends 10 pixels left of the menu centre; the values start 10
// pixels right of it, which leaves a fixed gap whatever the text length.
static void draw_label(int32_t string, int32_t y, uint32_t colour)
{
    const char *text = FrontendString_Get(string);
    FrontendText_Draw(ENTRY_SIZE, text, g_configMenuCenterX - FrontendText_MeasureWidth(text, ENTRY_SIZE) - 10, y,
                      colour);
}

// An inert row can still hold the cursor, so the selected one is white rather than gray to keep
// the cursor visible.
static uint32_t inert_label_colour(int selected)
{
    return selected ? FrontendDisplay_PackRGB(255, 255, 255) : g_colorGray;
}

// Both values must move together, on inert rows too: the index decides which row the cursor
// selects, and a skipped step would shift every row below.
static void next_row(int32_t *row_y, int32_t *row_index)
{
    *row_y += ROW_STEP;
    *row_index += 1;
}

// Draws the driver name and steps through the drivers, wrapping at both ends. A change of driver
// also adjusts the resolution and may turn 3D hardware on, so this row must run before the
// hardware and resolution rows.
static void device_row(int32_t v, int32_t *row_y, int32_t *row_index, uint8_t *key)
{
    const int selected = *row_index == g_menuCursorRow;
    int32_t count = 0;
    const DisplayDriverInfo *table = driver_table(&count);
    const int32_t before = device_of(v);
    // The count is tested first because device_of gives 0 even for an empty table, where reading
    // entry 0 would be out of bounds.
    const char *name = count > 0 ? table[before].name : "";
    const int32_t x = g_configMenuCenterX + 10, y = *row_y;
    if (restricted() || count <= 0) {
        draw_label(STRING_DRIVER, y, inert_label_colour(selected));
        FrontendText_Draw(DRIVER_NAME_SIZE, name, x, y + 4, g_colorGray);
        next_row(row_y, row_index);
        return;
    }
    draw_label(STRING_DRIVER, y, selected ? g_colorGreen : g_colorLightBlue);
    int32_t action = side_key_action(key, selected);
    action |= FrontendButton_DrawMenuButton(x, y + 4, name, DRIVER_NAME_SIZE, g_colorPaleBlue, 24, 0, "settingsound");
    int32_t device = before;
    // With three drivers, next from 2 wraps to 0 and previous from 0 wraps to 2. If both bits are
    // set, next wins.
    if (action & ACTION_NEXT)
        device = device + 1 >= count ? 0 : device + 1;
    else if (action & ACTION_PREVIOUS)
        device = device == 0 ? count - 1 : device - 1;
    if (action) {
        GameConfig &c = g_gameConfig;
        c.threed_device[v] = (uint8_t)device;
        // The new driver may lack the stored resolution. The search includes the present one: a
        // stored 2 stays if offered, while a driver offering 0, 1 and 4 moves it to 4.
        c.screenres[v] = search_resolution(device, c.screenres[v], 1, 0);
        // Moving to a driver other than 0 turns hardware on; moving to driver 0 leaves the flag
        // alone. With a single driver the step wraps to itself and changes nothing here.
        if (device != 0 && device != before) c.use_3d_hardware[v] = 1;
    }
    next_row(row_y, row_index);
}

static void hardware_row(int32_t v, int32_t *row_y, int32_t *row_index, uint8_t *key)
{
    GameConfig &c = g_gameConfig;
    // Taken before the cycle row, which edits the flag through its pointer; without it the change
    // from off to on could not be seen below.
    const uint8_t before = c.use_3d_hardware[v];
    Config_DrawOptionCycleImpl(&c.use_3d_hardware[v], STRING_3D_HARDWARE, STRING_OFF_ON, 2, row_y, row_index, key, 25,
                               restricted());
    // Only the step from off to on resets the brightness, so a value set later with the slider
    // survives the following frames.
    if (!before && c.use_3d_hardware[v]) c.brightness[v] = 0;
    // Leaves before the resolution and the runtime switch are touched, so drawing the inert row
    // has no such side effects.
    if (restricted()) return;
    // Runs on each unrestricted frame, not just on a change: while hardware is off the resolution
    // is held at index 0. The resolution row comes next and so already shows the new value in this
    // frame.
    if (!c.use_3d_hardware[v]) c.screenres[v] = 0;
    // Only the single player setting drives the runtime switch; drawing the multiplayer variant
    // just edits its stored value.
    if (v == 0) Frontend3D_SetRuntimeHardwareEnabled(c.use_3d_hardware[0] != 0);
}

static void resolution_row(int32_t v, int32_t *row_y, int32_t *row_index, uint8_t *key)
{
    GameConfig &c = g_gameConfig;
    const int selected = *row_index == g_menuCursorRow;
    // A stored index past the six is shown as the last.
    const int32_t shown = c.screenres[v] < RESOLUTIONS ? c.screenres[v] : RESOLUTIONS - 1;
    // The resolution names are consecutive strings, so the index is added to the first; the clamp
    // above keeps the lookup inside that run.
    const char *value = FrontendString_Get(STRING_FIRST_RESOLUTION + shown);
    const int32_t x = g_configMenuCenterX + 10, y = *row_y;
    // Without hardware the row is inert, since hardware_row has just set the resolution to 0 and
    // would undo any choice made here.
    if (restricted() || !c.use_3d_hardware[v]) {
        draw_label(STRING_RESOLUTION, y, inert_label_colour(selected));
        FrontendText_Draw(ENTRY_SIZE, value, x, y, g_colorGray);
        next_row(row_y, row_index);
        return;
    }
    draw_label(STRING_RESOLUTION, y, selected ? g_colorGreen : g_colorLightBlue);
    int32_t action = side_key_action(key, selected);
    action |= FrontendButton_DrawMenuButton(x, y, value, ENTRY_SIZE, g_colorPaleBlue, 26, 0, "settingsound");
    // The search skips the present entry, so a press moves on. With 0, 2 and 3 offered, next from
    // 3 passes 4 and 5 and wraps to 0; previous from 0 passes 5 and 4 and gives 3.
    if (action & ACTION_NEXT)
        c.screenres[v] = search_resolution(device_of(v), c.screenres[v], 1, 1);
    else if (action & ACTION_PREVIOUS)
        c.screenres[v] = search_resolution(device_of(v), c.screenres[v], -1, 1);
    next_row(row_y, row_index);
}

// Draws 14 rows for variant 0 and 13 for variant 1, which has no debris density. main_video_screen
// relies on these counts for its key handling, and the return from the advanced screens relies on
// them for the cursor row, so a new row must be added there too.
void Config_DrawVideoOptionRows(int32_t v, int32_t *y, int32_t *row, uint8_t *key)
{
    // Any non-zero variant becomes 1, because v indexes two-element arrays throughout.
    v = v ? 1 : 0;
    GameConfig &c = g_gameConfig;
    const int r = restricted();
    // The order of these three matters: a driver change may set the hardware flag, and the
    // hardware row may then reset the resolution that the third row shows.
    device_row(v, y, row, key);
    hardware_row(v, y, row, key);
    resolution_row(v, y, row, key);
    Config_DrawOptionSliderImpl(&c.brightness[v], STRING_BRIGHTNESS, STRING_BRIGHTNESS + 1, 8, y, row, key, r);
    Config_DrawOptionCycleImpl(&c.debris[v], STRING_DEBRIS, STRING_NO_YES, 2, y, row, key, 28, 0);
    if (v == 0)
        Config_DrawOptionSliderImpl(&c.debris_density[0], STRING_DEBRIS_DENSITY, STRING_DEBRIS_DENSITY + 1, 7, y, row,
                                    key, 0);
    Config_DrawOptionCycleImpl(&c.backdrop[v], STRING_BACKDROP, STRING_NO_YES, 2, y, row, key, 31, 0);
    Config_DrawOptionCycleImpl(&c.stardensity[v], STRING_STAR_DENSITY, STRING_STAR_DENSITIES, 3, y, row, key, 32, 0);
    Config_DrawOptionSliderImpl(&c.lod[v], STRING_DETAIL, STRING_DETAIL + 1, 20, y, row, key, 0);
    Config_DrawOptionSliderImpl(&c.yard_lod[v], STRING_YARD_DETAIL, STRING_YARD_DETAIL + 1, 20, y, row, key, 0);
    Config_DrawOptionCycleImpl(&c.textureres[v], STRING_TEXTURES, STRING_RESOLUTIONS_LOW_HIGH, 3, y, row, key, 34, r);
    Config_DrawOptionCycleImpl(&c.explosion_res[v], STRING_EXPLOSIONS, STRING_RESOLUTIONS_LOW_HIGH, 3, y, row, key, 35,
                               r);
    Config_DrawOptionCycleImpl(&c.locallights[v], STRING_LOCAL_LIGHTS, STRING_LIGHT_CHOICES, 3, y, row, key, 36, 0);
    Config_DrawOptionCycleImpl(&c.diffuse[v], STRING_DIFFUSE, STRING_NO_YES, 2, y, row, key, 37, 0);
}

// ---- Hardware and software rows ----------------------------------------------------------------

struct VideoCycleRow {
    // An offset rather than a pointer, so one table serves both variants: the variant is added to
    // it when the row is drawn.
    uint32_t offset;  // of element [0] of the pair in GameConfig
    int32_t label, first_value, count, button_id, restricted_disables;
};

// Gives the offset of the single player element. Usable only for fields that are pairs of single
// bytes, as the multiplayer element is found one byte further on.
#define PAIR(field) (uint32_t) offsetof(GameConfig, field)

// Drawn in this order. The nine entries are part of the row count 12 in hardware_video_screen, so
// a new entry changes that number. The HUD colour has to stay last, because its preview is placed
// relative to the row after the table.
static const VideoCycleRow k_hardware_rows[] = {
    {PAIR(hardware_mipmap), STRING_HARDWARE_MIPMAP, STRING_MIPMAP_CHOICES, 3, 24, 1},
    {PAIR(palettized_textures), STRING_PALETTIZED, STRING_NO_YES, 2, 25, 1},
    {PAIR(bilinear), STRING_BILINEAR, STRING_NO_YES, 2, 26, 1},
    {PAIR(hit_effects), STRING_HIT_EFFECTS, STRING_NO_YES, 2, 27, 0},
    {PAIR(particle_effects), STRING_PARTICLES, STRING_NO_YES, 2, 28, 0},
    {PAIR(trails), STRING_TRAILS, STRING_NO_YES, 2, 29, 0},
    {PAIR(engine_glow), STRING_ENGINE_GLOW, STRING_NO_YES, 2, 31, 0},
    {PAIR(lensflare), STRING_LENS_FLARE, STRING_NO_YES, 2, 32, 0},
    {PAIR(hud_color), STRING_HUD_COLOUR, STRING_HUD_COLOURS, FRONTEND_INDEXED_COLORS, 33, 0},
};

// Plain byte arithmetic with no bounds check: v must be 0 or 1, and the offset must come from
// PAIR.
static uint8_t *field(uint32_t offset, int32_t v) { return (uint8_t *)&g_gameConfig + offset + v; }

// The "hud" picture tinted in the chosen colour, right of the value and never left of x 420,
// its bottom one pixel above the next row.
static void hud_preview(int32_t v, int32_t next_row_y)
{
    const uint8_t colour = g_gameConfig.hud_color[v];
    // A stored colour past the palette uses the last entry, which keeps both the string lookup and
    // the tint lookup in range.
    const int32_t index = colour < FRONTEND_INDEXED_COLORS ? colour : FRONTEND_INDEXED_COLORS - 1;
    FrontendRect source;
    // Without the picture there is no preview at all, not even the outline; the rows themselves
    // are already drawn.
    if (!FrontImage_GetResourceRect("hud", &source)) return;
    const int32_t value_width = FrontendText_MeasureWidth(FrontendString_Get(STRING_HUD_COLOURS + index), ENTRY_SIZE);
    // A value 60 pixels wide gives 380, which is raised to 420; one 130 wide gives 450 and stays,
    // so long colour names push the picture right.
    int32_t x = 320 + value_width;
    if (x < HUD_PREVIEW_MIN_X) x = HUD_PREVIEW_MIN_X;
    // The rectangle's end coordinates are inclusive, hence the + 1: a picture from 0 to 19 is 20
    // pixels high.
    const int32_t h = source.y1 - source.y0 + 1, w = source.x1 - source.x0 + 1;
    const int32_t y = next_row_y - 1 - h;
    FrontImage_DrawSpriteRectTinted("hud", &source, x, y, g_hudPreviewColors[index]);
    FrontendRect outline;
    // The outline lies one pixel outside the picture on each side. With the next row at 300 and a
    // height of 20, the picture starts at 279 and the outline's lower edge is at 299, just above
    // that row.
    FrontendDraw_RectAssign(&outline, x - 1, y - 1, x + w, y + h);
    FrontendDraw_RectOutline(&outline, 0, 0, g_colorLightBlue);
}

void Config_DrawHardwareVideoAdvancedRows(int32_t v, int32_t *y, int32_t *row, uint8_t *key)
{
    v = v ? 1 : 0;
    for (const VideoCycleRow &r : k_hardware_rows)
        Config_DrawOptionCycleImpl(field(r.offset, v), r.label, r.first_value, r.count, y, row, key, r.button_id,
                                   r.restricted_disables && restricted());
    // Must follow the loop: *y then stands below the HUD colour row, which is what the preview
    // measures from.
    hud_preview(v, *y);
}

void Config_DrawSoftwareVideoAdvancedRows(int32_t v, int32_t *y, int32_t *row, uint8_t *key)
{
    v = v ? 1 : 0;
    GameConfig &c = g_gameConfig;
    Config_DrawOptionSliderImpl(&c.mipmap[v], STRING_MIPMAP, STRING_MIPMAP + 1, 20, y, row, key, 0);
    // Read after the slider has been drawn, so that the index is that of the specular row and not
    // of the slider.
    const int selected = *row == g_menuCursorRow;
    draw_label(STRING_SPECULAR, *y, selected ? g_colorGreen : g_colorLightBlue);
    int32_t action = side_key_action(key, selected);
    action |=
        FrontendButton_DrawMenuButton(g_configMenuCenterX + 10, *y, FrontendString_Get(STRING_NO_YES + c.specular[v]),
                                      ENTRY_SIZE, g_colorPaleBlue, 25, 0, "settingsound");
    // Either direction toggles between 0 and 1. They differ only for a larger stored value: from
    // 3, next gives 0 and previous gives 2.
    uint8_t &s = c.specular[v];
    if (action & ACTION_NEXT)
        s = s == 0 ? 1 : 0;
    else if (action & ACTION_PREVIOUS)
        s = s == 0 ? 1 : (uint8_t)(s - 1);
    next_row(y, row);
}

// ---- Copy and restore --------------------------------------------------------------------------

enum VideoGroup { VIDEO_GROUP_MAIN, VIDEO_GROUP_HARDWARE, VIDEO_GROUP_SOFTWARE };

// The marker shares a byte with real defaults, so 255 can't be used as a plain default value in
// the table.
enum { RESTORE_BY_DEVICE = 0xFF, COPY_INTO_MULTIPLAYER_ONLY = 1 };

// One setting as copy and restore see it. The group ties it to a kind of screen, so a confirmation
// on an advanced screen leaves the main settings alone.
struct VideoField {
    int32_t group;
    uint32_t offset;
    uint8_t restored;  // RESTORE_BY_DEVICE: the device rule
    uint8_t copy_into_multiplayer_only;
};

// Drives both copy_group and the plain part of restore_group; a new video setting needs an entry
// here to take part in either. The driver and hardware flag are copied like the rest, but restored
// by looking at the driver names.
static const VideoField k_video_fields[] = {
    {VIDEO_GROUP_MAIN, PAIR(threed_device), RESTORE_BY_DEVICE, 0},
    {VIDEO_GROUP_MAIN, PAIR(use_3d_hardware), RESTORE_BY_DEVICE, 0},
    {VIDEO_GROUP_MAIN, PAIR(screenres), 0, 0},
    {VIDEO_GROUP_MAIN, PAIR(brightness), 2, 0},
    {VIDEO_GROUP_MAIN, PAIR(debris), 1, 0},
    {VIDEO_GROUP_MAIN, PAIR(debris_density), 4, COPY_INTO_MULTIPLAYER_ONLY},
    {VIDEO_GROUP_MAIN, PAIR(backdrop), 1, 0},
    {VIDEO_GROUP_MAIN, PAIR(stardensity), 2, 0},
    {VIDEO_GROUP_MAIN, PAIR(lod), 10, 0},
    {VIDEO_GROUP_MAIN, PAIR(yard_lod), 10, 0},
    {VIDEO_GROUP_MAIN, PAIR(textureres), 1, 0},
    {VIDEO_GROUP_MAIN, PAIR(locallights), 2, 0},
    {VIDEO_GROUP_MAIN, PAIR(diffuse), 1, 0},
    {VIDEO_GROUP_MAIN, PAIR(explosion_res), 1, 0},
    {VIDEO_GROUP_HARDWARE, PAIR(hit_effects), 1, 0},
    {VIDEO_GROUP_HARDWARE, PAIR(engine_glow), 1, 0},
    {VIDEO_GROUP_HARDWARE, PAIR(lensflare), 1, 0},
    {VIDEO_GROUP_HARDWARE, PAIR(hud_color), 0, 0},
    {VIDEO_GROUP_HARDWARE, PAIR(hardware_mipmap), 0, 0},
    {VIDEO_GROUP_HARDWARE, PAIR(palettized_textures), 1, 0},
    {VIDEO_GROUP_HARDWARE, PAIR(bilinear), 1, 0},
    {VIDEO_GROUP_HARDWARE, PAIR(trails), 1, 0},
    {VIDEO_GROUP_HARDWARE, PAIR(particle_effects), 1, 0},
    {VIDEO_GROUP_SOFTWARE, PAIR(mipmap), 10, 0},
    {VIDEO_GROUP_SOFTWARE, PAIR(specular), 1, 0},
};
#undef PAIR

// The detail preset group each restore applies, by video group and variant.
static const int32_t k_preset_group[3][2] = {{DETAIL_GROUP_SP_SCENE, DETAIL_GROUP_MP_SCENE},
                                             {DETAIL_GROUP_SP_HARDWARE, DETAIL_GROUP_MP_HARDWARE},
                                             {DETAIL_GROUP_SP_SOFTWARE, DETAIL_GROUP_MP_SOFTWARE}};

// The source is the other variant, 1 - into, so into must be 0 or 1. Debris density is carried
// along only when into is 1; with 0 the single player value stays.
static void copy_group(int32_t group, int32_t into)
{
    for (const VideoField &f : k_video_fields) {
        if (f.group != group || (f.copy_into_multiplayer_only && into != 1)) continue;
        *field(f.offset, into) = *field(f.offset, 1 - into);
    }
}

static int names_a_3dfx_card(const char *name)
{
    char lower[DISPLAY_DRIVER_NAME_BYTES];
    size_t i = 0;
    // Stops one short of the buffer to leave room for the terminator, so a longer name is cut. The
    // cast matters because tolower is undefined for negative char values.
    for (; i + 1 < sizeof lower && name[i]; i++) lower[i] = (char)tolower((unsigned char)name[i]);
    lower[i] = 0;
    return strstr(lower, "voodoo") || strstr(lower, "3dfx");
}

// Works in three steps: the fixed defaults of the table, the driver choice for the main group,
// then the detail preset. The preset comes last, so where it sets the same fields its values win.
static void restore_group(int32_t group, int32_t v)
{
    GameConfig &c = g_gameConfig;
    for (const VideoField &f : k_video_fields)
        if (f.group == group && f.restored != RESTORE_BY_DEVICE) *field(f.offset, v) = f.restored;
    if (group == VIDEO_GROUP_MAIN) {
        int32_t count = 0;
        const DisplayDriverInfo *table = driver_table(&count);
        // The fallback when no driver name matches: driver 0 with hardware off. The first match
        // replaces it and ends the search, so matches at 1 and 2 select 1.
        c.threed_device[v] = c.use_3d_hardware[v] = 0;
        for (int32_t i = 0; i < count; i++) {
            if (!names_a_3dfx_card(table[i].name)) continue;
            c.threed_device[v] = (uint8_t)i;
            c.use_3d_hardware[v] = 1;
            break;
        }
    }
    // Saved and put back around the preset call, so that restoring one group of settings leaves
    // the stored performance level as it was.
    const uint8_t performance = c.performance;
    Config_SetDetailDefaultsForLevel(performance, k_preset_group[group][v]);
    c.performance = performance;
}

// ---- The screens -------------------------------------------------------------------------------

enum { CHOICE_COPY = 0, CHOICE_RESTORE = 1 };

// One confirmation waits per screen.
static ConfigPendingConfirm s_confirm[DATAPAD_SCREEN_COUNT];

// Drops waiting confirmations without applying them, and puts the default driver functions back in
// case others were set.
void Config_ResetVideoOptionScreens(void)
{
    memset(s_confirm, 0, sizeof s_confirm);
    Config_SetVideoDrivers(nullptr);
}

// The answer of the screen's confirmation applied: 0 while one waits (the screen draws nothing).
static int confirm_answered(int32_t screen, int32_t group, int32_t variant)
{
    ConfigPendingConfirm *c = &s_confirm[screen];
    // The pending flag, not the choice, tells whether a question is open: a zeroed entry has
    // choice 0, which is also CHOICE_COPY.
    if (!c->pending) return 1;
    int32_t yes = 0;
    if (!Config_TakeConfirm(c, &yes)) return 0;
    if (yes && c->choice == CHOICE_COPY) copy_group(group, variant);
    if (yes && c->choice == CHOICE_RESTORE) restore_group(group, variant);
    // Reached for yes and no alike, so the screen is drawn again in the very frame of the answer,
    // with any new values already in place.
    return 1;
}

// The copy and restore rows of a screen, both inert in flight.
static void copy_and_restore_rows(int32_t screen, int32_t copy_text, int32_t *y, int32_t *row, uint8_t *key)
{
    const int r = restricted();
    // Selecting a row only opens the question. The change itself is made by confirm_answered on a
    // later call of the same screen, which supplies the group and variant again, as they are not
    // stored here.
    if (Config_DrawActionRow(FrontendString_Get(copy_text), ENTRY_SIZE, ROW_STEP, y, row, key, 21, r))
        Config_AskConfirm(&s_confirm[screen], COPY_TEXTS, STRING_YES, STRING_NO, CHOICE_COPY);
    if (Config_DrawActionRow(FrontendString_Get(STRING_RESET), ENTRY_SIZE, ROW_STEP, y, row, key, 22, r))
        Config_AskConfirm(&s_confirm[screen], RESTORE_TEXTS, STRING_YES, STRING_NO, CHOICE_RESTORE);
}

static void video_title(int32_t string, int32_t y) { Config_DrawScreenTitle(string, y, ENTRY_SIZE, MENU_SIZE); }

int32_t Config_VideoOptionsMenu(void)
{
    // Four rows: the three entries below and the return row. Each screen passes its own row total
    // here.
    uint8_t key = Config_BeginScreenKey(4);
    Config_DrawScreenTitle(STRING_VIDEO_TITLE, 178, MENU_SIZE, MENU_SIZE);
    int32_t y = 203, row = 0;
    static const int32_t k_leave[3][2] = {
        {DATAPAD_SCREEN_MODERN_VIDEO, 0}, {DATAPAD_SCREEN_SP_VIDEO, 0}, {DATAPAD_SCREEN_MP_VIDEO, 0}};
    const char *texts[3] = {"Velmora Video Options", FrontendString_Get(STRING_VIDEO_FIRST),
                            FrontendString_Get(STRING_VIDEO_SECOND)};
    int32_t chosen = -1;
    // The row is drawn before chosen is tested, so all entries appear even after one was picked;
    // the first pick wins, also over the return row.
    for (int32_t i = 0; i < 3; i++)
        if (Config_DrawActionRow(texts[i], MENU_SIZE, MENU_STEP, &y, &row, &key, 20 + i, 0) && chosen < 0) chosen = i;
    if (Config_DrawBackRow(MENU_SIZE, MENU_STEP, &y, &row, &key, 24) && chosen < 0)
        go_to(DATAPAD_SCREEN_MAIN, 2);
    else if (chosen >= 0)
        go_to(k_leave[chosen][0], k_leave[chosen][1]);
    return 0;
}

// Screens 7 and 8: the main rows, the way to the advanced screen, copy, restore and return.
static int32_t main_video_screen(int32_t v)
{
    const int32_t screen = v ? DATAPAD_SCREEN_MP_VIDEO : DATAPAD_SCREEN_SP_VIDEO;
    // Comes before any drawing or key handling, so while a question is open this screen neither
    // shows its rows nor reacts to keys.
    if (!confirm_answered(screen, VIDEO_GROUP_MAIN, v)) return 0;
    const int32_t main_rows = v ? 13 : 14;
    // The four extra rows are advanced, copy, restore and return: 18 in all for single player and
    // 17 for multiplayer.
    uint8_t key = Config_BeginScreenKey(main_rows + 4);
    video_title(v ? STRING_VIDEO_SECOND : STRING_VIDEO_FIRST, v ? 50 : 40);
    // Single player has one row more and starts 10 pixels higher.
    int32_t y = v ? 70 : 60, row = 0;
    Config_DrawVideoOptionRows(v, &y, &row, &key);
    // Read after the rows are drawn, since they can change the flag; the advanced row then names
    // and opens the screen that fits the new setting in the same frame.
    const int hardware = g_gameConfig.use_3d_hardware[v] != 0;
    const int32_t advanced_text = v ? (hardware ? STRING_ADVANCED_SECOND_HARDWARE : STRING_ADVANCED_SECOND_SOFTWARE)
                                    : (hardware ? STRING_ADVANCED_FIRST_HARDWARE : STRING_ADVANCED_FIRST_SOFTWARE);
    if (Config_DrawActionRow(FrontendString_Get(advanced_text), ENTRY_SIZE, ROW_STEP, &y, &row, &key, 20, 0)) {
        const int32_t next = v ? (hardware ? DATAPAD_SCREEN_MP_HARDWARE_VIDEO : DATAPAD_SCREEN_MP_SOFTWARE_VIDEO)
                               : (hardware ? DATAPAD_SCREEN_SP_HARDWARE_VIDEO : DATAPAD_SCREEN_SP_SOFTWARE_VIDEO);
        go_to(next, 0);
        // Skips the remaining rows for this frame, so none of them can replace the screen request
        // just made.
        return 0;
    }
    copy_and_restore_rows(screen, v ? STRING_COPY_TO_FIRST : STRING_COPY_TO_SECOND, &y, &row, &key);
    if (Config_DrawBackRow(ENTRY_SIZE, ROW_STEP, &y, &row, &key, 23)) go_to(DATAPAD_SCREEN_VIDEO_MENU, 1);
    return 0;
}

int32_t Config_SinglePlayerVideoOptionsScreen(void) { return main_video_screen(0); }
int32_t Config_MultiplayerVideoOptionsScreen(void) { return main_video_screen(1); }

// Screens 9 and 11, back to the row of the screen that opened them.
static int32_t hardware_video_screen(int32_t v)
{
    const int32_t screen = v ? DATAPAD_SCREEN_MP_HARDWARE_VIDEO : DATAPAD_SCREEN_SP_HARDWARE_VIDEO;
    if (!confirm_answered(screen, VIDEO_GROUP_HARDWARE, v)) return 0;
    // The nine table rows plus copy, restore and return.
    uint8_t key = Config_BeginScreenKey(12);
    video_title(v ? STRING_ADVANCED_SECOND_HARDWARE : STRING_ADVANCED_FIRST_HARDWARE, 100);
    int32_t y = 120, row = 0;
    Config_DrawHardwareVideoAdvancedRows(v, &y, &row, &key);
    copy_and_restore_rows(screen, v ? STRING_COPY_TO_FIRST : STRING_COPY_TO_SECOND, &y, &row, &key);
    if (Config_DrawBackRow(ENTRY_SIZE, ROW_STEP, &y, &row, &key, 23))
        go_to(v ? DATAPAD_SCREEN_MP_VIDEO : DATAPAD_SCREEN_SP_VIDEO, v ? 13 : 14);
    return 0;
}

int32_t Config_SinglePlayerHardwareVideoScreen(void) { return hardware_video_screen(0); }
int32_t Config_MultiplayerHardwareVideoScreen(void) { return hardware_video_screen(1); }

int32_t Config_SinglePlayerSoftwareVideoScreen(void)
{
    const int32_t screen = DATAPAD_SCREEN_SP_SOFTWARE_VIDEO;
    if (!confirm_answered(screen, VIDEO_GROUP_SOFTWARE, 0)) return 0;
    // Mipmap, specular, copy, restore and return.
    uint8_t key = Config_BeginScreenKey(5);
    video_title(STRING_ADVANCED_FIRST_SOFTWARE, 170);
    int32_t y = 190, row = 0;
    GameConfig &c = g_gameConfig;
    Config_DrawOptionSliderImpl(&c.mipmap[0], STRING_MIPMAP, STRING_MIPMAP + 1, 20, &y, &row, &key, 0);
    // Single player uses the common cycle row for specular, whereas the multiplayer screen goes
    // through Config_DrawSoftwareVideoAdvancedRows, which handles the toggle itself.
    Config_DrawOptionCycleImpl(&c.specular[0], STRING_SPECULAR, STRING_NO_YES, 2, &y, &row, &key, 25, 0);
    copy_and_restore_rows(screen, STRING_COPY_TO_SECOND, &y, &row, &key);
    if (Config_DrawBackRow(ENTRY_SIZE, ROW_STEP, &y, &row, &key, 23)) go_to(DATAPAD_SCREEN_SP_VIDEO, 14);
    return 0;
}

int32_t Config_MultiplayerSoftwareVideoScreen(void)
{
    // Two settings and the return row. With no copy or restore here, this screen never opens a
    // question and needs no confirm_answered check first.
    uint8_t key = Config_BeginScreenKey(3);
    video_title(STRING_ADVANCED_SECOND_SOFTWARE, 170);
    int32_t y = 190, row = 0;
    Config_DrawSoftwareVideoAdvancedRows(1, &y, &row, &key);
    if (Config_DrawBackRow(ENTRY_SIZE, ROW_STEP, &y, &row, &key, 23)) go_to(DATAPAD_SCREEN_MP_VIDEO, 13);
    return 0;
}
