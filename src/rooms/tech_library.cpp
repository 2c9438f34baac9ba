/*
 * Runs a room that shows one craft at a time as a turning 3D model, with paged figures and a typed
 * description. TechLibrary_Update does the work of a frame: it first starts a movie or sets the
 * room up, then either counts down to a model load or shows the model, and on leaving steps the
 * side bars until both are closed. Choosing a craft sets the list index, rebuilds the stats record
 * and restarts the countdown. Title and panel read the record, not the index, so the record has to
 * be rebuilt whenever the index changes.
 */
#include "rooms/tech_library.h"
#include "rooms/room_strings.h"

#include <stdio.h>
#include <string.h>

#include "audio/frontend_sound.h"
#include "audio/music.h"
#include "flight/fe_disk_io.h"
#include "frontend/frontend_button.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_screen.h"
#include "frontend/frontend_text.h"
#include "gamedata/pilot.h"
#include "gamedata/ship_list.h"
#include "gamedata/string_table.h"
#include "host/movie.h"
#include "host/qor_options.h"
#include "host/runtime/file_io.h"
#include "options/game_config.h"
#include "platform/kelvo.h"
#include "rooms/concourse.h"
#include "rooms/frontend_net.h"
#include "rooms/frontend_sidebar.h"
#include "rooms/model_preview.h"
#include "rooms/rooms.h"

// The front-end strings this room reads by number.
enum { TECH_LIBRARY_STRINGS(ROOM_STRING_NAME) };

TechLibraryView g_techLibraryView;
// Index into g_shipList. 0 stands for no usable list, as entry 0 is never offered for selection.
int32_t g_techLibrarySelectedShipListIdx;
// Frames left until the selected model loads. While it is not 0 the model and its figures stay
// hidden and the two counters below stand still.
int32_t g_techLibraryModelLoadCountdown;
int32_t g_techLibrarySpecPageAnimCounter;
int32_t g_techLibraryDescriptionScrollCounter;

enum {
    MUSIC_STATE_TECH_LIBRARY = 1250,
    FONT_SPEC = 10,
    FONT_TITLE = 12,
    RIGHT_BAR_PANEL = 1,
    BUTTON_BACK = 240,
};

static const char LEFT_BAR_SPRITE[] = "leftbar5";
static const FrontendRect k_screenRect = {0, 0, 640, 480};
// Only picks the cursor image; the area where the model can be dragged comes from the globe sprite
// in turn_model.
static const FrontendRect k_modelCursorRect = {120, 76, 519, 420};
static const FrontendRect k_backHotspot = {0, 191, 50, 265};
static const FrontendRect k_descriptionRect = {203, 369, 436, 429};

static TechLibraryView *view(void) { return &g_techLibraryView; }

// ---- Craft selection ----

static int has_craft(void) { return g_shipList && g_shipCount > 1; }

// Maps an index that is out of range, or a missing list, to craft type 0, so callers need no range
// check of their own.
static int32_t entry_craft_type(int32_t index)
{
    return has_craft() && index > 0 && index < g_shipCount ? g_shipList[index].type : 0;
}

// Points into the pilot record itself, so a write through it changes the pilot's data. The byte is
// 0 for a craft not met, 2 for one met but not yet looked at, and 1 once its model has been shown
// here.
static uint8_t *known_flag(int32_t craft_type)
{
    if (craft_type < 0 || craft_type >= PILOT_KNOWN_CRAFT_BYTES) return nullptr;
    return &g_pilotData.bytes[PILOT_OFFSET_KNOWN_CRAFT + craft_type];
}

static int32_t known(int32_t index)
{
    const uint8_t *flag = known_flag(entry_craft_type(index));
    return flag ? *flag : 0;
}

// Walks the list in steps of 1 or -1 and wraps past entry 0: with 5 entries, going forward from 4
// leads to 1 and going back from 1 leads to 4. Unknown craft are skipped. With other_category set,
// craft of the starting category are skipped too. When a full round finds nothing, the start comes
// back.
int32_t TechLibrary_FindCraft(int32_t start, int32_t step, int other_category)
{
    if (!has_craft() || start < 1 || start >= g_shipCount) return start;
    for (int32_t i = start;;) {
        i += step;
        if (i >= g_shipCount) i = 1;
        if (i < 1) i = g_shipCount - 1;
        // Ends the loop when no entry qualifies. It relies on the start being within 1 to
        // g_shipCount - 1, which the check above ensures; from outside that range the walk might
        // never meet it again.
        if (i == start) return start;
        if (!known(i)) continue;
        if (!other_category || g_shipList[i].category != g_shipList[start].category) return i;
    }
}

// The first craft met and not yet looked at, else the first known one, else entry 1.
static int32_t first_selection(void)
{
    if (!has_craft()) return 0;
    for (int32_t i = 1; i < g_shipCount; i++)
        if (known(i) == 2) return i;
    for (int32_t i = 1; i < g_shipCount; i++)
        if (known(i)) return i;
    return 1;
}

static int32_t selected_craft_type(void) { return entry_craft_type(g_techLibrarySelectedShipListIdx); }

// Clears the record before filling it, so no figure of the previous craft survives. Without a
// craft list it stays zeroed, which also makes its class 0.
static void rebuild_record(void)
{
    memset(&g_techLibraryCraftStats, 0, sizeof g_techLibraryCraftStats);
    g_techLibraryCraftStats.craftType = selected_craft_type();
    if (has_craft()) BuildCraftTechStats(&g_techLibraryCraftStats);
}

// Zoom multiplies the distance, so it must be at least 1 before this runs; set_up stores 1 first.
static void place_model(void) { ModelPreview_SetObjectWorldPosition(0, TECH_LIBRARY_ZOOM_DISTANCE * view()->zoom, 0); }

// The exterior model when the game data has one beside the plain name, else the plain model.
// Without a model name nothing loads and the record stays as it is.
static void load_model(void)
{
    if (!has_craft()) return;
    const char *name = FeDiskIo_GetCraftModelName(selected_craft_type());
    if (!name) return;
    char exterior[160];
    const size_t n = strlen(name);
    const char *chosen = name;
    // Cuts the last four characters, the extension, and adds the new ending: "abc.opt" becomes
    // "abcExterior.opt". A name too short to cut, or a result that would not fit the buffer, falls
    // back to the plain model.
    if (n >= 4 && snprintf(exterior, sizeof exterior, "%.*sExterior.opt", (int)(n - 4), name) < (int)sizeof exterior) {
        // Opened only to learn whether the file exists; the handle is closed at once and the
        // preview gets the name.
        KelvoVfsFile *probe = File_Open(0, exterior, "rb");
        if (probe) {
            File_Close(probe);
            chosen = exterior;
        }
    }
    ModelPreview_LoadModel(chosen, selected_craft_type());
    place_model();
    rebuild_record();
}

// ---- Light ----

// One of -1, 0, 1 stepped with wrap-around; 1 when it wrapped (the next axis steps too).
static int step_axis(int32_t *v, int forward)
{
    *v += forward ? 1 : -1;
    // The comma expression stores the wrapped value and then returns 1 as the carry.
    if (*v == 2) return *v = -1, 1;
    if (*v == -2) return *v = 1, 1;
    return 0;
}

// Counts through the light directions like an odometer, with X as the fastest digit. Forward from
// (1, 1, 1) all three axes wrap to (-1, -1, -1); backward from (-1, 0, 1) X wraps to 1 and carries
// into Y, giving (1, -1, 1).
void TechLibrary_StepLight(int forward)
{
    TechLibraryView *v = view();
    // The short-circuiting && is the carry: Y steps only if X wrapped, and Z only if Y wrapped as
    // well.
    if (step_axis(&v->lightX, forward) && step_axis(&v->lightY, forward)) step_axis(&v->lightZ, forward);
    ModelPreview_SetWhiteDirectionalLight(v->lightX, v->lightY, v->lightZ);
}

// ---- The figure panel ----

int32_t TechLibrary_PageCount(int32_t model_class)
{
    if (model_class == 0) return 4;
    if ((model_class >= 1 && model_class <= 5) || model_class == 17) return 3;
    return 2;
}

// The unit changes at 1000: 999 stays 999 metres, while 1500 becomes 1.5 kilometres. The unit is
// returned as a string number, not as text.
void TechLibrary_SizeFigure(int32_t meters, double *out_value, int32_t *out_unit_string)
{
    if (meters < 1000) {
        *out_value = meters;
        *out_unit_string = STRING_METRES;
    } else {
        *out_value = meters * 0.001;
        *out_unit_string = STRING_KILOMETRES;
    }
}

static const char *s(int32_t n) { return FrontendString_Get(n); }

// Looks up by the record's craft type. The result may be null, which the callers turn into empty
// text.
static const TechSpecTextEntry *spec_text(void) { return TechLibrary_GetSpecText(g_techLibraryCraftStats.craftType); }

static const char *spec_field(int32_t which)
{
    const TechSpecTextEntry *e = spec_text();
    if (!e) return "";
    return which == 0 ? e->firstDetail : which == 1 ? e->secondDetail : e->classText;
}

// "<n> <guns>[ <and> <m> <cannons>]" from the number words.
static void gun_words(char *out, int32_t capacity)
{
    // The string at STRING_NUMBER_WORDS itself is the word for the second kind of gun, and the
    // words for one, two and so on follow it. With 2 and 1 the result reads "two <guns> and one
    // <cannons>"; with neither it stays empty.
    const int32_t g1 = g_techLibraryCraftStats.primaryGuns, g2 = g_techLibraryCraftStats.secondaryGuns;
    out[0] = 0;
    if (g1)
        snprintf(out, (size_t)capacity, g2 ? "%s %s %s %s %s" : "%s %s", s(STRING_NUMBER_WORDS + g1), s(STRING_GUNS),
                 s(STRING_AND), s(STRING_NUMBER_WORDS + g2), s(STRING_NUMBER_WORDS));
    else if (g2)
        snprintf(out, (size_t)capacity, "%s %s", s(STRING_NUMBER_WORDS + g2), s(STRING_NUMBER_WORDS));
}

// Bytes 4 and 1 are written as raw characters ahead of the label and the value, marking the two
// parts for the text drawing. The result is 1 even for an empty value, since it says that the line
// exists.
static int text_line(char *out, int32_t capacity, int32_t label, const char *value)
{
    snprintf(out, (size_t)capacity, "%c%s %c%s", 4, s(label), 1, value);
    return 1;
}

static int figure_line(char *out, int32_t capacity, int32_t label, int32_t value, int32_t unit)
{
    snprintf(out, (size_t)capacity, "%c%s %c%d %s", 4, s(label), 1, value, s(unit));
    return 1;
}

static int size_line(char *out, int32_t capacity)
{
    double value;
    int32_t unit;
    TechLibrary_SizeFigure(ModelPreview_GetDisplayedSizeMeters(), &value, &unit);
    snprintf(out, (size_t)capacity, "%c%s %c%.1f %s", 4, s(STRING_SIZE), 1, value, s(unit));
    return 1;
}

int TechLibrary_FormatSpecLine(int32_t page, int32_t line, char *out, int32_t capacity)
{
    const CraftTechStats *st = &g_techLibraryCraftStats;
    const int32_t c = st->modelClass;
    out[0] = 0;
    if (page == 0) {
        if (line == 0) return text_line(out, capacity, STRING_CLASS_LABEL, s(STRING_CLASS_NAMES + c));
        if (line == 1) return text_line(out, capacity, STRING_FIRST_DETAIL, spec_field(0));
        if (line == 2) return text_line(out, capacity, STRING_SECOND_DETAIL, spec_field(1));
        return 0;
    }
    if (page == 1) {
        if (line == 0) return figure_line(out, capacity, STRING_SHIELD, st->shield, STRING_SHIELD_UNIT);
        // A hull of 0 is shown as 1.
        if (line == 1) return figure_line(out, capacity, STRING_HULL, st->hull ? st->hull : 1, STRING_HULL_UNIT);
        return 0;
    }
    if (page == 2 && c == 0) {
        if (line == 0) return figure_line(out, capacity, STRING_SPEED, st->speed, STRING_SPEED_UNIT);
        if (line == 1)
            return figure_line(out, capacity, STRING_ACCELERATION, st->acceleration, STRING_ACCELERATION_UNIT);
        if (line == 2) return figure_line(out, capacity, STRING_TURN_RATE, st->turnRate, STRING_TURN_RATE_UNIT);
        return 0;
    }
    if (page == 2 && ((c >= 1 && c <= 5) || c == 17)) {
        if (line == 0) return size_line(out, capacity);
        // Class 17 has a size but no class text, so its third page ends after one line.
        if (line == 1 && c != 17) return text_line(out, capacity, STRING_CLASS, spec_field(2));
        return 0;
    }
    if (page == 3 && c == 0) {
        if (line == 0) {
            char words[256];
            gun_words(words, sizeof words);
            snprintf(out, (size_t)capacity, "%c%s %c%s", 4, s(STRING_WEAPONS), 1, words);
            return 1;
        }
        if (line == 1) {
            snprintf(out, (size_t)capacity, "%c%s %c%d", 4, s(STRING_WARHEADS), 1, st->warheads);
            return 1;
        }
    }
    return 0;
}

// A line rolls in from its top over the page's first 15 frames and out over its last 15.
static void draw_spec_line(int32_t k, int32_t f, const char *text)
{
    FrontendRect r = {100, 90 + 15 * k, 539, 104 + 15 * k}, clip = r;
    if (f < 15) clip.y1 -= 14 - f;
    if (f >= 85) clip.y0 += f - 85;
    FrontendDisplay_SetScreenClipRect640x480(&clip);
    FrontendText_DrawCentered(FONT_SPEC, text, &r, g_colorPaleBlue);
    FrontendDisplay_ResetScreenClipRect();
}

// Every 200 frames the next five lines type in, stay and type out.
static void draw_description(void)
{
    const TechSpecTextEntry *e = spec_text();
    const char *text = e ? e->description : "";
    FrontendText_PushGlyphGradientBg(view()->highlightColor);
    FrontendDraw_AddDirtyRect(&k_descriptionRect);
    // Starts at a line number far past the end, so the call is made for its result, the index of
    // the last wrapped line, from which the line count follows.
    const int32_t last = FrontendText_DrawWrappedClipped(FONT_SPEC, text, &k_descriptionRect, 0xFFFF, 2, 0x7FFFFF);
    const int32_t lines = text[0] ? last + 1 : 0;
    int32_t q = g_techLibraryDescriptionScrollCounter / TECH_LIBRARY_DESCRIPTION_FRAMES;
    const int32_t o = g_techLibraryDescriptionScrollCounter % TECH_LIBRARY_DESCRIPTION_FRAMES;
    if (lines / 5 < q) g_techLibraryDescriptionScrollCounter = 0, q = 0;
    // The last argument sets how far the typing has got: it rises from 0 to 49 in the first 50
    // frames and falls from 48 to 0 in the last 49. Between them the group is drawn complete.
    if (o < 50)
        FrontendText_DrawWrappedClippedEx(FONT_SPEC, text, &k_descriptionRect, 0xFFFF, 2, 5 * q, o);
    else if (o <= 150)
        FrontendText_DrawWrappedClipped(FONT_SPEC, text, &k_descriptionRect, 0xFFFF, 2, 5 * q);
    else
        FrontendText_DrawWrappedClippedEx(FONT_SPEC, text, &k_descriptionRect, 0xFFFF, 2, 5 * q, 199 - o);
    FrontendText_PopGlyphGradientBg();
}

// Derives page and frame from one counter. For class 0, which has four pages of 100 frames,
// counter 250 means page 2 at frame 50, and 400 goes back to page 0. show_model advances the
// counter after this call.
int TechLibrary_DrawCraftSpecPanel(void)
{
    const FrontendRect dirty = {100, 90, 539, 149};
    FrontendDraw_AddDirtyRect(&dirty);
    const int32_t pages = TechLibrary_PageCount(g_techLibraryCraftStats.modelClass);
    if (g_techLibrarySpecPageAnimCounter >= pages * TECH_LIBRARY_PAGE_FRAMES) g_techLibrarySpecPageAnimCounter = 0;
    const int32_t p = g_techLibrarySpecPageAnimCounter / TECH_LIBRARY_PAGE_FRAMES;
    const int32_t f = g_techLibrarySpecPageAnimCounter % TECH_LIBRARY_PAGE_FRAMES;
    char text[512];
    for (int32_t k = 0; TechLibrary_FormatSpecLine(p, k, text, sizeof text); k++) draw_spec_line(k, f, text);
    draw_description();
    FrontendDisplay_ResetScreenClipRect();
    return 1;
}

// ---- Side bars and buttons ----

static void play_panel_sound(void)
{
    FrontendSound_PlayUISound("panelarm", 1, 0, 255, GameConfig_GetSfxDatapadVolume() * 12, 63);
}

// The title changes at once because the record is rebuilt here, but the model waits for the
// countdown. Each further selection restarts it, so paging quickly through the list loads only the
// craft the user stops at.
static void select_entry(int32_t index)
{
    g_techLibrarySelectedShipListIdx = index;
    rebuild_record();
    g_techLibraryModelLoadCountdown = TECH_LIBRARY_MODEL_LOAD_FRAMES;
    place_model();
    ModelPreview_SetWhiteDirectionalLight(view()->lightX, view()->lightY, view()->lightZ);
}

static int sprite_button(int32_t rect, const char *sprite, int32_t hover, uint32_t tint, int32_t id)
{
    return FrontendButton_DrawSpriteWithHoverText(&g_frontendSidebarButtonRects[rect], sprite, sprite, s(hover), tint,
                                                  g_colorLightBlue, id, "jewelsound");
}

static void model_buttons(void)
{
    TechLibraryView *v = view();
    int code = sprite_button(4, "lighting", STRING_LIGHTING, g_colorPaleBlue, 13);
    // Button results are 0 for no press and 1 or 2 for the two ways of pressing. The light steps
    // forward on 2, whereas the craft buttons below step forward on 1.
    if (code) TechLibrary_StepLight(code == 2);
    code = sprite_button(3, "rotation", v->rotationPaused ? 931 : 932,
                         v->rotationPaused ? g_colorLightBlue : g_colorPaleBlue, 12);
    if (code) v->rotationPaused = !v->rotationPaused;
    code = sprite_button(2, "zoom", STRING_ZOOM, g_colorPaleBlue, 11);
    // Both limits are tested before the step, which keeps zoom within 1 to TECH_LIBRARY_MAX_ZOOM.
    if ((code == 1 && v->zoom < TECH_LIBRARY_MAX_ZOOM) || (code == 2 && v->zoom > 1)) {
        v->zoom += code == 1 ? 1 : -1;
        place_model();
    }
    code = sprite_button(1, "nextcraft", STRING_NEXT_CRAFT, g_colorPaleBlue, 17);
    if (code) select_entry(TechLibrary_FindCraft(g_techLibrarySelectedShipListIdx, code == 1 ? 1 : -1, 0));
    code = sprite_button(0, "nextgenus", STRING_NEXT_GENUS, g_colorPaleBlue, 16);
    if (code) select_entry(TechLibrary_FindCraft(g_techLibrarySelectedShipListIdx, code == 1 ? 1 : -1, 1));
}

// One bar's frame: drawn and stepped unless it is closed, its place added to the dirty list.
static void step_bar(const char *sprite, int32_t right, int32_t *state)
{
    FrontendSidebar_Step(sprite, right, state);
    FrontendRect at;
    if (FrontendSidebar_GetRect(sprite, right, &at)) FrontendDraw_AddDirtyRect(&at);
}

// Steps both side bars by one frame, also while the room is being left, when it is what brings
// them to the closed state that Update waits for.
int TechLibrary_UpdateModelControls(void)
{
    char right[16];
    snprintf(right, sizeof right, "rightbar%d", g_frontendRightBarPanelIndex);
    if (g_frontendRightBarAnimState != SIDEBAR_CLOSED) step_bar(right, 1, &g_frontendRightBarAnimState);
    const int32_t left = g_frontendLeftBarAnimState;
    if (left != SIDEBAR_OPENING && left != SIDEBAR_OPEN && left != SIDEBAR_CLOSING) return 1;
    step_bar(LEFT_BAR_SPRITE, 0, &g_frontendLeftBarAnimState);
    // Reads the state again after the step, so the buttons appear in the same frame in which the
    // bar becomes fully open.
    if (g_frontendLeftBarAnimState == SIDEBAR_OPEN) model_buttons();
    return 1;
}

// ---- The room ----

static void draw_backdrop(void)
{
    FrontImage_DrawSpriteOpaque("globe", 0, 0);
    FrontImage_DrawSprite("techroom", 0, 0);
    FrontImage_DrawSprite("techtop", 172, 0);
}

// The backdrop into the background surface, which the front then shows.
static void redraw_background(void)
{
    if (FrontendDisplay_LockOffscreenSurface()) {
        draw_backdrop();
        FrontendDisplay_UnlockOffscreenSurface(1);
    }
    // Runs even if the lock failed; the front then gets whatever the background surface already
    // held.
    FrontendDisplay_BlitOffscreenToFront();
}

static void start_music(void)
{
    // Recorded even when datapad music is switched off.
    musicState = MUSIC_STATE_TECH_LIBRARY;
    if (g_gameConfig.datapad_music) {
        Music_SetState(MUSIC_STATE_TECH_LIBRARY);
        // Scales the setting so that 10 gives the full 127; 5 gives 63, as the division drops the
        // fraction.
        Music_SetVolume(g_gameConfig.datapad_music_volume * 127 / 10);
    } else {
        Music_Stop();
    }
}

// Prepares the room once per visit, either in the first frame or, after a movie, in the next one.
// It needs the driver switch made in first_frame, because the colours are packed for the current
// display.
static void set_up(void)
{
    TechLibraryView *v = view();
    // Cleared first; while it is set, Update would run this set-up again in every frame.
    v->entryMoviePending = 0;
    FrontendDisplay_EnableOffscreenRestore();
    if (g_optGenerate) TechLibrary_GenerateCraftSpecCache();
    start_music();

    v->dragActive = v->exitTransition = 0;
    g_frontendLeftBarAnimState = SIDEBAR_OPENING;
    FrontImage_SetSpriteFrame(LEFT_BAR_SPRITE, 0);
    g_frontendRightBarAnimState = SIDEBAR_OPENING;
    g_frontendRightBarPanelIndex = RIGHT_BAR_PANEL;
    FrontImage_SetSpriteFrame("rightbar1", 0);
    FrontImage_SetSpriteFrame("rightbar2", 0);
    FrontImage_SetSpriteFrame("rightbar3", 0);

    v->rotationPaused = 0;
    v->zoom = 1;
    v->baseColor = FrontendDisplay_PackRGB(41, 90, 198);
    v->highlightColor = FrontendDisplay_PackRGB(33, 115, 255);
    FrontendText_SetGlyphGradientBg(v->baseColor);
    g_techLibraryModelLoadCountdown = g_techLibrarySpecPageAnimCounter = g_techLibraryDescriptionScrollCounter = 0;

    // The selection has to precede rebuild_record below, which reads the craft type through it.
    g_techLibrarySelectedShipListIdx = first_selection();
    v->pitch = 110, v->yaw = 225, v->roll = 0, v->extraAngle = 0;
    v->lightX = v->lightY = v->lightZ = 1;

    ModelPreview_LoadTexture237();
    TechLibrary_LoadSpecTextTable();
    rebuild_record();
    g_techLibraryModelLoadCountdown = TECH_LIBRARY_MODEL_LOAD_FRAMES;
    ModelPreview_SetWhiteDirectionalLight(1, 1, 1);
    place_model();
    ModelPreview_SetNodeSwitchIndex(0);

    // Registers the globe under the name that draw_backdrop and turn_model use, so it must come
    // before the first drawing.
    FrontImage_RegisterResourceDefault("frontres\\techroom\\techglobe.bmp", "globe");
    // Draws the backdrop twice on purpose of two surfaces: here into the current drawing surface,
    // then through redraw_background into the background surface.
    draw_backdrop();
    redraw_background();
    FrontendText_ResetGlyphScratchBuffer(20);
    play_panel_sound();
}

// The first frame clears the screen and starts the entry movie; the set-up follows it.
static int first_frame(void)
{
    FrontendDisplay_SwitchDriver(0);
    FrontendColor_Init();
    FrontendDisplay_DisableOffscreenRestore();
    FrontendDisplay_UnlockBackBuffer();
    FrontendDisplay_ClearBackBuffer();
    FrontendDisplay_PresentFrame();
    // Cleared again after the present, because the buffer now up for drawing may still hold an
    // older picture.
    FrontendDisplay_ClearBackBuffer();
    // The surface was unlocked for the clear and the present, so drawing needs a new lock and the
    // pointer it returns.
    g_drawSurfacePtr = FrontendDisplay_LockBackBuffer();
    if (Movie_Play("techroom", 1)) {
        // Returning 0 makes Update stop for this frame. The flag then sends its next call to
        // set_up, even if the frame counter is 0 again.
        view()->entryMoviePending = 1;
        return 0;
    }
    return 1;
}

// Only begins the exit. Update keeps stepping the bars and hands over to the concourse once both
// are closed.
static void leave(void)
{
    g_frontendLeftBarAnimState = g_frontendRightBarAnimState = SIDEBAR_CLOSING;
    play_panel_sound();
    view()->exitTransition = 1;
}

static int hot_spot_in(const FrontendRect *r)
{
    int32_t x, y;
    FrontendCursor_GetPos(&x, &y);
    return FrontendDraw_PointInRect(r, x, y);
}

static float wrap_degrees(float a)
{
    if (a < 0) return a + 360;
    if (a >= 360) return a - 360;
    return a;
}

// Turning by hand while a button is held over the globe, else the steady turn.
static void turn_model(void)
{
    TechLibraryView *v = view();
    FrontendRect globe;
    FrontImage_GetResourceRect("globe", &globe);
    // Cuts off the drag area at y 420, whatever the height of the sprite.
    globe.y1 = 420;
    int32_t x, y;
    FrontendCursor_GetPos(&x, &y);
    if (hot_spot_in(&globe) && (FrontendMouse_GetLeftDown() || FrontendMouse_GetRightDown())) {
        FrontendCursor_SetImageResourceForCurrentTheme("cursor2");
        // The first frame of a drag only stores the cursor position. Turning starts with the
        // second, so pressing the button never makes the model jump.
        if (v->dragActive) {
            const int32_t width = globe.x1 - globe.x0 + 1 > 0 ? globe.x1 - globe.x0 + 1 : 1;
            const int32_t height = globe.y1 - globe.y0 + 1 > 0 ? globe.y1 - globe.y0 + 1 : 1;
            const int32_t dx = v->dragLastX - x;
            // Vertical movement is reversed depending on which half of the turn the model is in,
            // at yaw 90 and 270.
            const int32_t dy = v->yaw < 90 || v->yaw > 270 ? v->dragLastY - y : y - v->dragLastY;
            // A drag across the full width is worth 720 degrees, two turns: on a 360 pixel wide
            // globe, 10 pixels turn the model by 20 degrees. The division is done in integers, so
            // fractions of a degree are dropped.
            v->yaw += (float)(dx * 720 / width);
            v->pitch += (float)(dy * 720 / height);
            v->yaw = wrap_degrees(v->yaw);
            v->pitch = wrap_degrees(v->pitch);
        }
        v->dragActive = 1;
        v->dragLastX = x, v->dragLastY = y;
        return;
    }
    v->dragActive = 0;
    if (v->rotationPaused) return;
    // At 5 degrees a frame, a full turn takes 72 frames.
    v->yaw += 5;
    if (v->yaw >= 360) v->yaw = 0;
}

// While the countdown runs the model is hidden and the loading text blinks; at 1 it loads.
static void count_down(void)
{
    if (g_techLibraryModelLoadCountdown == 1) {
        load_model();
        // Needed besides the rebuild in load_model, which returns early when there is no craft or
        // no model name.
        rebuild_record();
        uint8_t *flag = known_flag(selected_craft_type());
        // Marks the craft as looked at only now that its countdown has run out, so craft merely
        // skipped past keep their 2 and first_selection still prefers them on the next visit.
        if (flag && has_craft()) *flag = 1;
        g_techLibrarySpecPageAnimCounter = g_techLibraryDescriptionScrollCounter = 0;
    }
    // Shows the text in alternate blocks of ten frames: a countdown of 25 gives 2 and shows it, 15
    // gives 1 and hides it.
    if ((g_techLibraryModelLoadCountdown / 10) % 2 == 0) {
        FrontendText_PushGlyphGradientBg(view()->highlightColor);
        FrontendText_DrawCentered(FONT_TITLE, s(STRING_LOADING), &k_screenRect, g_colorSlateBlue);
        FrontendText_PopGlyphGradientBg();
        FrontendDraw_ForceFullScreenPresent();
    }
    g_techLibraryModelLoadCountdown--;
}

static void show_model(void)
{
    TechLibraryView *v = view();
    if (has_craft()) {
        ModelPreview_SetObjectEulerDegrees(v->pitch, v->yaw, v->roll);
        ModelPreview_SetObjectAngleDDegrees(v->extraAngle);
        ModelPreview_RenderViewport(0, 0, 641, 481, nullptr, 0, 0);
    }
    // Runs after the rendering, so a change of angle is seen in the next frame.
    turn_model();
    if (has_craft()) TechLibrary_DrawCraftSpecPanel();
    g_techLibrarySpecPageAnimCounter++;
    g_techLibraryDescriptionScrollCounter++;
}

static void draw_title(void)
{
    const TechSpecTextEntry *e = has_craft() ? spec_text() : nullptr;
    const char *title = e ? e->title : "";
    const int32_t half = FrontendText_MeasureWidth(title, FONT_TITLE) / 2;
    // Centres the box on x 320: a title 100 pixels wide spans 270 to 370. Without a craft the
    // title is empty and the box is one column.
    FrontendRect r = {320 - half, 70, 320 + half, 86};
    FrontendText_DrawCentered(FONT_TITLE, title, &r, g_colorOrangeRed);
    FrontendDraw_AddDirtyRect(&r);
}

// After a change of the 3D device the preview starts over on the new driver.
static void settings_changed(int32_t device, int32_t hardware, int32_t brightness)
{
    if (g_gameConfig.threed_device[0] != device) {
        ModelPreview_FreeTexture237();
        ModelPreview_FreeResources();
        FrontendDisplay_SwitchDriver(0);
        FrontendColor_Init();
        redraw_background();
    }
    if (g_gameConfig.threed_device[0] != device || g_gameConfig.use_3d_hardware[0] != hardware ||
        g_gameConfig.brightness[0] != brightness)
        load_model();
}

int TechLibrary_Update(int32_t frame_counter)
{
    TechLibraryView *v = view();
    if (frame_counter == 0 && !v->entryMoviePending) {
        if (!first_frame()) return 0;
        set_up();
    } else if (v->entryMoviePending) {
        set_up();
    }
    const int hardware = Config_GetSinglePlayerHardware3D();
    // The key colour lets the 3D picture on the front surface show through the back buffer.
    if (hardware && g_displayBpp == 16) {
        uint8_t *p = g_drawSurfacePtr;
        for (int32_t y = 0; p && y < 480; y++)
            for (int32_t x = 0; x < 640; x++)
                ((uint16_t *)(p + (size_t)y * g_drawSurfacePitch))[x] = FRONTEND_BACK_BUFFER_COLOR_KEY;
    }
    // While leaving, a frame does nothing but step the bars, so no input can select a craft or
    // start the exit a second time.
    if (v->exitTransition) {
        TechLibrary_UpdateModelControls();
        if (g_frontendLeftBarAnimState == SIDEBAR_CLOSED && g_frontendRightBarAnimState == SIDEBAR_CLOSED)
            FrontendScreen_SetCallbacks(Concourse_Update, Concourse_Exit);
        if (hardware) FrontendDisplay_SetDirtyRectBlitEnabled(1);
        return 0;
    }
    if (FrontendDisplay_GetReactivatedFlag()) load_model();
    FrontendCursor_SetImageResourceForCurrentTheme(hot_spot_in(&k_modelCursorRect) ? "cursor1" : "cursor");
    if (g_techLibraryModelLoadCountdown)
        count_down();
    else
        show_model();
    draw_title();
    // In hardware mode the room picture is left out, as it would be drawn over the key colour that
    // lets the model show through.
    if (!hardware) FrontImage_DrawSprite("techroom", 0, 0);
    FrontImage_DrawSprite("techtop", 172, 0);
    FrontendRect top;
    FrontImage_GetResourceRect("techtop", &top);
    // The sprite's rectangle is moved by the same 172 pixels at which it was drawn, so the dirty
    // area matches.
    FrontendDraw_RectOffsetXY(&top, 172, 0);
    FrontendDraw_AddDirtyRect(&top);
    TechLibrary_UpdateModelControls();
    if (g_frontendRightBarAnimState == SIDEBAR_OPEN &&
        FrontendButton_DrawSpriteWithHoverText(&g_frontendSidebarButtonRects[9], "back", "back", s(STRING_BACK),
                                               g_colorPaleBlue, g_colorLightBlue, BUTTON_BACK, "jewelsound"))
        leave();
    // The test of exitTransition keeps a click already taken by the back button from calling leave
    // twice in one frame.
    if (!v->exitTransition && hot_spot_in(&k_backHotspot) &&
        (FrontendMouse_GetLeftClick() || FrontendMouse_GetRightClick()))
        leave();
    if (hardware) FrontendDisplay_SetDirtyRectBlitEnabled(1);

    // Copied before the escape handling, during which these settings may change, so that
    // settings_changed can tell the old from the new.
    const int32_t device = g_gameConfig.threed_device[0], brightness = g_gameConfig.brightness[0];
    const int32_t hardware_setting = g_gameConfig.use_3d_hardware[0];
    if (Frontend_HandleEscapeQuit(FRONTEND_CALLER_TECH_LIBRARY) == 1) return 1;
    settings_changed(device, hardware_setting, brightness);
    FrontendDisplay_ResetScreenClipRect();
    return 0;
}

// Undoes the set-up: releases the globe image, the spec texts and the preview, then restores the
// primary driver. FrontendColor_Init comes after that, as it does after the other driver changes
// here, so that the colours fit the display in use.
void TechLibrary_Exit(int32_t)
{
    FrontImage_FreeResourceByName("globe");
    Keyboard_FlushCharBuffer();
    FrontendScreen_PopState();
    TechLibrary_FreeSpecTextTable();
    FrontendText_ResetGlyphScratch();
    ModelPreview_FreeResources();
    FrontendDisplay_RestorePrimaryDriver();
    FrontendColor_Init();
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_IDLE_VOICE, 0);
}
