/*
 * Runs four full-screen dialogs by polling: one call saves shared display state and opens a modal
 * level, a callback draws and reads input every frame until it returns nonzero, and a later call
 * collects the outcome. The confirmation and the name prompt learn of their closing through a
 * cleanup callback that raises ready; the editor and the tour ask for the modal status. The
 * dialogs share the text buffers, and two share g_dialogResult, so collect an outcome before
 * another dialog opens. The confirmation's cleanup puts the display state back; the other three do
 * so in the collecting call, so keep polling them.
 */
#include "frontend/frontend_dialog.h"

#include <stdio.h>
#include <string.h>

#include "audio/frontend_sound.h"
#include "combat_sim/mission_setup.h"
#include "frontend/frontend_button.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_screen.h"
#include "frontend/frontend_text.h"
#include "gamedata/string_table.h"
#include "net/net_transport.h"
#include "options/game_config.h"

int32_t g_dialogResult;
// Holds the confirmation's first line, the pilot name being typed, the text being edited or the
// path of the tour picture. Opening any of the four dialogs overwrites it, so the contents belong
// to the one opened last.
char g_frontDialogText0[FRONTEND_DIALOG_TEXT_BYTES];
// The second line of a confirmation, or the caption of the text editor.
char g_frontDialogText1[FRONTEND_DIALOG_TEXT_BYTES];
char g_frontDialogText2OrEdit[FRONTEND_DIALOG_TEXT_BYTES];
// Whether the two labels are empty decides which buttons a confirmation has, so they are control
// data as well as text.
char g_frontDialogOkayLabel[FRONTEND_DIALOG_LABEL_BYTES];
char g_frontDialogCancelLabel[FRONTEND_DIALOG_LABEL_BYTES];
uint32_t g_frontDialogPanelColor;

enum {
    FADE_FRAMES = 20,
    STRING_OKAY = 410,
    STRING_TOUR_FLY = 546,
    STRING_TOUR_MENU = 591,
    STRING_NAME_PROMPT = 596,
    STRING_NAME_CREATE = 597,
    STRING_TOUR_DONE = 1128,
    STRING_TOUR_REPLAY = 1132,
};

// What a dialog put aside when it opened, for its close to put back.
struct DialogSaved {
    int32_t open;
    // Closed with an outcome not yet collected. Used by the confirmation and the name prompt; the
    // editor and the tour leave it 0.
    int32_t ready;
    int32_t overlay_enabled;
    // Saved and put back by the confirmation and the tour, the two that call show_cursor.
    int32_t cursor_visible;
};

// The hot spot at the latest opening of any dialog, written by hide_overlay. The confirmation's
// close is the one that warps the mouse back to it.
static int32_t saved_hot_x, saved_hot_y;
static DialogSaved confirm, name_prompt, editor, tour;
static int32_t confirm_is_notice;  // the open confirmation is a notice: its close keeps no answer
static uint32_t editor_saved_gradient;
// The caller's buffer, kept from the opening call until the text is written back, so it has to
// stay valid for that long.
static char *editor_buffer;
static int32_t editor_maximum;

void FrontendDialog_ResetState(void)
{
    // Clears the records alone: no glyph gradient is popped, and neither the captions nor the
    // cursor is restored, because the saved values are what is being thrown away.
    confirm = name_prompt = editor = tour = DialogSaved{};
    confirm_is_notice = 0;
    saved_hot_x = saved_hot_y = 0;
    editor_saved_gradient = 0;
    editor_buffer = nullptr;
    editor_maximum = 0;
    g_dialogResult = 0;
    g_frontDialogText0[0] = g_frontDialogText1[0] = g_frontDialogText2OrEdit[0] = 0;
    g_frontDialogOkayLabel[0] = g_frontDialogCancelLabel[0] = 0;
}

// ---- Shared steps -------------------------------------------------------------------------------

static FrontendRect whole_screen(void)
{
    FrontendRect rect = {0, 0, FRONTEND_SCREEN_WIDTH, FRONTEND_SCREEN_HEIGHT};
    return rect;
}

// Copies at most size - 1 bytes and then a zero, so a 300-character line in a 256-byte buffer
// keeps its first 255. A null src gives an empty string. The size has to be at least 1, since size
// - 1 would wrap at 0, and the two buffers must not overlap.
static void copy_cut(char *dst, size_t size, const char *src)
{
    size_t n = src ? strlen(src) : 0;
    if (n > size - 1) n = size - 1;
    if (n) memcpy(dst, src, n);
    dst[n] = 0;
}

// Call once per opening: a second call before the restore would record the captions as already
// off, and they would stay off. A dialog opened over another records them as off, and so leaves
// them for the outer one to turn on.
static void hide_overlay(DialogSaved *d)
{
    d->overlay_enabled = FrontendButton_IsOverlayTextEnabled();
    FrontendButton_DisableOverlayText();
    FrontendCursor_GetPos(&saved_hot_x, &saved_hot_y);
}

static void restore_overlay(const DialogSaved *d)
{
    if (d->overlay_enabled) FrontendButton_EnableOverlayText();
}

static void show_cursor(DialogSaved *d)
{
    d->cursor_visible = FrontendCursor_IsVisible();
    FrontendCursor_Show();
}

// Hides the cursor again just when it was hidden at the opening; a cursor that was visible then
// stays visible.
static void restore_cursor(const DialogSaved *d)
{
    if (!d->cursor_visible) FrontendCursor_Hide();
}

static int open_modal(FrontendScreenUpdateFn update, FrontendScreenCleanupFn cleanup)
{
    FrontendRect rect = whole_screen();
    return FrontendScreen_BeginModalWithCleanup(update, &rect, cleanup);
}

// Runs a drawing step into the background surface, so that presenting rebuilds it every frame.
static void draw_into_background(void (*draw)(void))
{
    // Without the lock the step is skipped and the dialog carries on without its backdrop.
    if (!FrontendDisplay_LockOffscreenSurface()) return;
    draw();
    FrontendDisplay_UnlockOffscreenSurface(1);
}

// The image's rectangle moved by (dx, dy); h is its height for callers that centre it.
static FrontendRect image_rect_moved(const char *name, int32_t dx, int32_t dy_base, int32_t *out_w)
{
    FrontendRect rect = {0, 0, 0, 0};
    FrontImage_GetResourceRect(name, &rect);
    // The corner rows are inclusive, hence the + 1: rows 0 to 39 give h = 40, and a dy_base of 240
    // moves them down 220, to rows 220 to 259. The width handed out is the plain difference x1 -
    // x0, which suits aligning the right edge.
    int32_t h = rect.y1 - rect.y0 + 1;
    if (out_w) *out_w = rect.x1 - rect.x0;
    FrontendDraw_RectOffsetXY(&rect, dx, dy_base - h / 2);
    return rect;
}

static void play_ui_sound(const char *name)
{
    FrontendSound_PlayUISound(name, 1, 0, 255, g_gameConfig.sfx_datapad_volume * 12, 63);
}

// 1 when the next typed character is that one; it is then removed.
static int take_char(int32_t c)
{
    // A character that does not match stays queued, so callers can test for several keys one after
    // another.
    if (Keyboard_PeekChar() != c) return 0;
    Keyboard_DiscardChar();
    return 1;
}

// ---- Confirmation ---------------------------------------------------------------------------------

static const int32_t packet_types_ending_game[] = {69, 70, 71, 73, 74, 83, 91, 92, 102};

int FrontendDialog_HasNetworkDismissPacket(void)
{
    for (int32_t type : packet_types_ending_game)
        if (Net_HasQueuedPacketTypeOrBacklog(type)) return 1;
    return 0;
}

int FrontendDialog_BeginConfirmDialog(const char *line1, const char *line2, const char *line3, const char *ok_label,
                                      const char *cancel_label)
{
    // While one is open the request is refused before anything is touched, so the texts and the
    // saved state of the open confirmation survive.
    if (confirm.open) return 0;
    // Drops a choice nobody collected, which would otherwise be taken as the answer to this new
    // question.
    confirm.ready = 0;
    g_dialogResult = 0;
    hide_overlay(&confirm);
    FrontendText_PushGlyphGradientBg(FrontendDisplay_PackRGB(16, 16, 64));
    show_cursor(&confirm);
    if (g_gameConfig.sfx_datapad) play_ui_sound("warningsound");
    copy_cut(g_frontDialogText0, sizeof g_frontDialogText0, line1);
    copy_cut(g_frontDialogText1, sizeof g_frontDialogText1, line2);
    copy_cut(g_frontDialogText2OrEdit, sizeof g_frontDialogText2OrEdit, line3);
    copy_cut(g_frontDialogOkayLabel, sizeof g_frontDialogOkayLabel, ok_label);
    copy_cut(g_frontDialogCancelLabel, sizeof g_frontDialogCancelLabel, cancel_label);
    // The steps above are undone here in reverse when the modal fails to open. The open flag is
    // still 0 at this point, so the cleanup callback would return at once if it ran and could not
    // pop the gradient a second time.
    if (!open_modal(FrontendDialog_ConfirmUpdateCallback, FrontendDialog_FinishConfirmDialog)) {
        restore_cursor(&confirm);
        FrontendText_PopGlyphGradientBg();
        restore_overlay(&confirm);
        return 0;
    }
    confirm.open = 1;
    confirm_is_notice = 0;
    return 1;
}

int FrontendDialog_BeginNotice(const char *line1, const char *line2, const char *line3)
{
    // With a null cancel label the callback shows the yes button alone. The notice flag is set
    // after the call because opening a confirmation clears it.
    if (!FrontendDialog_BeginConfirmDialog(line1, line2, line3, FrontendString_Get(STRING_OKAY), nullptr)) return 0;
    confirm_is_notice = 1;
    return 1;
}

int FrontendDialog_TakeConfirmDialogResult(int32_t *out)
{
    if (!confirm.ready) return 0;
    confirm.ready = 0;
    if (out) *out = g_dialogResult;
    return 1;
}

int FrontendDialog_ShowConfirmDialog(const char *line1, const char *line2, const char *line3, const char *ok_label,
                                     const char *cancel_label)
{
    int32_t result = 0;
    // Collecting comes first, so the call that delivers the choice does not open a new dialog. The
    // choice is delivered once: repeating the call after that asks the question again.
    if (FrontendDialog_TakeConfirmDialogResult(&result)) return result;
    if (!confirm.open) FrontendDialog_BeginConfirmDialog(line1, line2, line3, ok_label, cancel_label);
    return 0;
}

static void draw_dialog_box(void) { FrontImage_DrawSpriteOpaque("dialogbox", 0, 0); }

// The top row of line 1, so that the lines present sit around the middle.
static int32_t confirm_top_row(void)
{
    int a = g_frontDialogText0[0] != 0, b = g_frontDialogText1[0] != 0, c = g_frontDialogText2OrEdit[0] != 0;
    if (a && b && !c) return 216;
    if (a && !b && !c) return 226;
    if (!a && b && c) return 196;
    if (!a && !b && c) return 186;
    return 206;
}

static void draw_confirm_lines(void)
{
    const char *lines[3] = {g_frontDialogText0, g_frontDialogText1, g_frontDialogText2OrEdit};
    int32_t top = confirm_top_row();
    for (int32_t i = 0; i < 3; i++) {
        FrontendRect rect = {102, top + 20 * i, 538, top + 20 * i + 20};
        FrontendText_DrawCentered(15, lines[i], &rect, 0xFFFF);
    }
}

static int confirm_button(const char *picture, int32_t dx, const char *label, int32_t slot)
{
    FrontendRect rect = image_rect_moved(picture, dx, 236, nullptr);
    return FrontendButton_DrawSpriteHitTest(&rect, picture, picture, label, 0, 0, slot, "buttonsound") != 0;
}

int FrontendDialog_ConfirmUpdateCallback(int32_t frame)
{
    if (frame == 0) {
        // Keys typed before the dialog appeared must not answer it.
        Keyboard_FlushCharBuffer();
        // The cursor starts near the button that will be shown: the no button on the right when it
        // stands alone, otherwise the yes button on the left.
        if (!g_frontDialogOkayLabel[0] && g_frontDialogCancelLabel[0])
            FrontendCursor_SetPos(526, 236);
        else
            FrontendCursor_SetPos(90, 236);
        draw_into_background(draw_dialog_box);
        FrontendText_ResetGlyphScratchBuffer(FADE_FRAMES);
        return 0;
    }
    int finish = 0;
    // A waiting packet closes the dialog with the answer no, though the lines and buttons are
    // still drawn and read for this last frame.
    if (FrontendDialog_HasNetworkDismissPacket()) {
        g_dialogResult = 0;
        finish = 1;
    }
    draw_confirm_lines();
    int has_ok = g_frontDialogOkayLabel[0] != 0, has_cancel = g_frontDialogCancelLabel[0] != 0;
    if (has_ok && has_cancel) {
        int yes = confirm_button("yesbutton", 62, g_frontDialogOkayLabel, 20);
        // Removes nothing but an Enter, so an Escape in front of the queue is still there for the
        // test below. The button is drawn before this test, so a key press does not keep it from
        // the screen.
        if (take_char(GAME_KEY_ENTER) || yes) {
            g_dialogResult = 1;
            finish = 1;
        }
        int no = confirm_button("nobutton", 528, g_frontDialogCancelLabel, 21);
        int32_t typed = Keyboard_PeekChar();
        // One character goes every frame whether it matched or not; otherwise an unrelated key
        // would sit in front of the queue and block Enter and Escape.
        Keyboard_DiscardChar();
        if (typed == GAME_KEY_ESCAPE) Keyboard_DiscardChar();
        // Tested last, so no wins over yes: with Enter and then Escape queued, the result becomes
        // 1 and then 0 in the same frame.
        if (typed == GAME_KEY_ESCAPE || no) {
            g_dialogResult = 0;
            return 1;
        }
        return finish;
    }
    // With the no button alone, Enter is dropped like any other key; Escape or the button closes
    // the dialog.
    if (has_cancel) {
        int no = confirm_button("nobutton", 528, g_frontDialogCancelLabel, 21);
        int32_t typed = Keyboard_PeekChar();
        Keyboard_DiscardChar();
        if (no || typed == GAME_KEY_ESCAPE) {
            g_dialogResult = 0;
            return 1;
        }
        return finish;
    }
    // Only an OK label, or none: the yes button alone, with the game's own word when unlabelled.
    int yes = confirm_button("yesbutton", 62, has_ok ? g_frontDialogOkayLabel : FrontendString_Get(STRING_OKAY), 20);
    int32_t typed = Keyboard_PeekChar();
    Keyboard_DiscardChar();
    if (yes || typed == GAME_KEY_ENTER) {
        g_dialogResult = 1;
        return 1;
    }
    return finish;
}

void FrontendDialog_FinishConfirmDialog(void)
{
    // Runs as the modal's cleanup. The guard keeps the gradient pop and the restores paired with
    // exactly one successful opening.
    if (!confirm.open) return;
    FrontendCursor_SetPos(saved_hot_x, saved_hot_y);
    FrontendText_ResetGlyphScratch();
    restore_cursor(&confirm);
    restore_overlay(&confirm);
    FrontendText_PopGlyphGradientBg();
    confirm.open = 0;
    // Raising ready lets the next poll collect the choice; a notice leaves it 0, so its OK cannot
    // answer a later question.
    confirm.ready = !confirm_is_notice;
    confirm_is_notice = 0;
}

// ---- Pilot name -----------------------------------------------------------------------------------

// Besides the game's own three, the characters a file name cannot hold.
static const char pilot_name_refused[] = "\\*$/:?<>|\"";

int FrontendDialog_IsValidPilotName(const char *name)
{
    if (!name || !name[0]) return 0;
    int dots_only = 1;
    // Read as unsigned, so bytes above 127 do not turn negative and fail the test for control
    // characters; they are accepted. The loop stops at the terminator, which strchr would
    // otherwise find in the refused list.
    for (const unsigned char *p = (const unsigned char *)name; *p; p++) {
        if (*p < 32 || *p == 127 || strchr(pilot_name_refused, *p)) return 0;
        if (*p != '.') dots_only = 0;
    }
    // Names such as "." and ".." are refused, while "a.b" passes.
    return !dots_only;
}

int FrontendDialog_PromptForPilotName(char *out)
{
    // Zeroed on every call, so out has to hold 16 bytes even while the prompt is still open.
    if (out) memset(out, 0, FRONTEND_DIALOG_NAME_BYTES);
    if (!name_prompt.open) {
        name_prompt.ready = 0;
        // The whole buffer is cleared because collecting copies 12 raw bytes, without looking for
        // the end of the name.
        memset(g_frontDialogText0, 0, sizeof g_frontDialogText0);
        hide_overlay(&name_prompt);
        FrontendText_PushGlyphGradientBg(FrontendDisplay_PackRGB(16, 16, 32));
        if (!open_modal(FrontendDialog_CreatePilotNameCallback, FrontendDialog_FinishPilotNamePrompt)) {
            FrontendText_PopGlyphGradientBg();
            restore_overlay(&name_prompt);
            return 0;
        }
        name_prompt.open = 1;
        return 0;
    }
    if (!name_prompt.ready) return 0;
    name_prompt.ready = 0;
    FrontendText_ResetGlyphScratch();
    restore_overlay(&name_prompt);
    // A prompt closed from outside (its modal ended by another) may hold a name it would not
    // have accepted: that counts as cancelled.
    if (!FrontendDialog_IsValidPilotName(g_frontDialogText0)) memset(g_frontDialogText0, 0, sizeof g_frontDialogText0);
    // Copies 12 of the 16 bytes zeroed above, so a name of the full 12 characters is still
    // terminated by out[12].
    if (out) memcpy(out, g_frontDialogText0, FRONTEND_DIALOG_NAME_CHARS);
    FrontendText_PopGlyphGradientBg();
    name_prompt.open = 0;
    return 1;
}

static void draw_name_background(void)
{
    FrontImage_DrawSpriteOpaque("backname", 0, 0);
    FrontImage_DrawSpriteTranslucent("createoverlay", 0, 0);
}

int FrontendDialog_CreatePilotNameCallback(int32_t frame)
{
    if (frame == 0) {
        FrontendCursor_SetPos(417, 291);
        Keyboard_FlushCharBuffer();
        // The picture has to be registered before the next line draws it by name; the closing
        // frame below releases it.
        FrontImage_RegisterResourceDefault("frontres\\concourse\\create.bmp", "backname");
        draw_into_background(draw_name_background);
    }
    FrontendRect prompt = {245, 225, 445, 245}, field = {250, 245, 440, 265}, button = {250, 275, 440, 295};
    FrontendText_DrawCentered(15, FrontendString_Get(STRING_NAME_PROMPT), &prompt, 0xFFFF);
    int entered = FrontendText_DrawEditableField(&field, g_frontDialogText0, FRONTEND_DIALOG_NAME_CHARS + 1, 0, 12,
                                                 pilot_name_refused);
    int clicked = FrontendButton_HandleTextButton(&button, FrontendString_Get(STRING_NAME_CREATE), 15, 0xFFFF, 20,
                                                  "buttonsound") != 0;
    // A name that cannot name a pilot file keeps the prompt open, as an empty one does.
    int acceptable = FrontendDialog_IsValidPilotName(g_frontDialogText0);
    int finish = 0;
    // An Enter is used up even when the name is refused, so it does not linger in the queue while
    // the prompt stays open.
    if (take_char(GAME_KEY_ENTER)) {
        finish = acceptable;
    } else if (take_char(GAME_KEY_ESCAPE)) {
        // An empty text is how cancelling reaches the collecting call, which then leaves out all
        // zero.
        memset(g_frontDialogText0, 0, sizeof g_frontDialogText0);
        finish = 1;
    } else {
        finish = (entered || clicked) && acceptable;
    }
    if (!finish) return 0;
    FrontImage_FreeResourceByName("backname");
    return 1;
}

void FrontendDialog_FinishPilotNamePrompt(void) { name_prompt.ready = 1; }

// ---- Text editor ----------------------------------------------------------------------------------

int FrontendDialog_EditText(char *buffer, int32_t maximum, const char *caption)
{
    if (!buffer) return 0;
    // The edit buffer holds 255 characters; a larger maximum would copy past it.
    if (maximum > FRONTEND_DIALOG_EDIT_MAX) maximum = FRONTEND_DIALOG_EDIT_MAX;
    if (maximum < 0) maximum = 0;
    // The opening call fixes the buffer and the maximum. Later calls test their own buffer
    // argument for null but write to the one kept here.
    if (!editor.open) {
        editor_saved_gradient = FrontendText_GetGlyphGradientBg();
        hide_overlay(&editor);
        FrontendText_SetGlyphGradientBg(FrontendDisplay_PackRGB(16, 16, 32));
        memset(g_frontDialogText0, 0, sizeof g_frontDialogText0);
        // strnlen stops at the maximum, so the source needs no terminator within that range. At
        // the largest maximum, 255, the last byte of the 256-byte text stays zero.
        memcpy(g_frontDialogText0, buffer, strnlen(buffer, (size_t)maximum));
        copy_cut(g_frontDialogText1, sizeof g_frontDialogText1, caption);
        editor_buffer = buffer;
        editor_maximum = maximum;
        if (!open_modal(FrontendDialog_EditTextCallback, nullptr)) {
            FrontendText_SetGlyphGradientBg(editor_saved_gradient);
            restore_overlay(&editor);
            return 0;
        }
        editor.open = 1;
        return 0;
    }
    int32_t status = FrontendScreen_GetModalStatus();
    // No cleanup callback was given, so the modal status tells when the editor has closed; any
    // other status means it is still open.
    if (status != FRONTEND_MODAL_NONE && status != FRONTEND_MODAL_FINISHED) return 0;
    FrontendText_ResetGlyphScratch();
    restore_overlay(&editor);
    // Copies the full maximum regardless of the text's length and adds a zero after it: a maximum
    // of 20 writes 21 bytes, even for a short text.
    memcpy(editor_buffer, g_frontDialogText0, (size_t)editor_maximum);
    editor_buffer[editor_maximum] = 0;
    FrontendText_SetGlyphGradientBg(editor_saved_gradient);
    editor.open = 0;
    return 1;
}

static void draw_editor_panel(void)
{
    FrontendRect panel = {160, 200, 480, 275}, caption = {160, 210, 480, 230};
    // Four translucent passes over the same area build up a denser panel than one would.
    for (int i = 0; i < 4; i++) FrontendDraw_FillRectTranslucent(&panel, 0, 0, g_frontDialogPanelColor);
    FrontendFrame_DrawSpriteBorder(&panel);
    FrontendText_DrawCentered(15, g_frontDialogText1, &caption, g_colorLightBlue);
}

int FrontendDialog_EditTextCallback(int32_t frame)
{
    if (frame == 0) {
        // Set before the panel is drawn, since draw_editor_panel reads it.
        g_frontDialogPanelColor = FrontendDisplay_PackRGB(32, 32, 64);
        Keyboard_FlushCharBuffer();
        g_activeTextFieldId = 0;
        draw_editor_panel();
        draw_into_background(draw_editor_panel);
    }
    // The field is drawn over a different glyph background than the caption, so the dialog's own
    // value is put back straight after it.
    uint32_t kept = FrontendText_GetGlyphGradientBg();
    FrontendText_SetGlyphGradientBg(g_colorNearBlack);
    FrontendRect field = {170, 240, 470, 265};
    FrontendDraw_FillRectTranslucent(&field, 0, 0, g_colorSlateBlue);
    int entered = FrontendText_DrawEditableField(&field, g_frontDialogText0, editor_maximum, 0, 12, nullptr);
    FrontendText_SetGlyphGradientBg(kept);
    // Escape does not cancel: the text typed so far goes back.
    if (take_char(GAME_KEY_ENTER) || take_char(GAME_KEY_ESCAPE)) return 1;
    return entered ? 1 : 0;
}

// ---- Tour outcome ---------------------------------------------------------------------------------

int FrontendDialog_ShowTarnholdTourOutcome(void)
{
    if (!tour.open) {
        hide_overlay(&tour);
        FrontendText_PushGlyphGradientBg(FrontendDisplay_PackRGB(64, 64, 64));
        show_cursor(&tour);
        // The number counts from the first tour mission: index 48 gives tarnhold0.bmp and index 50
        // gives tarnhold2.bmp.
        snprintf(g_frontDialogText0, sizeof g_frontDialogText0, "frontres\\tour\\tarnhold%d.bmp",
                 (int)(g_selectedMissionListIndex - FRONTEND_DIALOG_TOUR_FIRST_INDEX));
        // Registered before the modal opens because the callback's first frame draws "tarnback";
        // both the failed opening and the collecting call release it.
        FrontImage_RegisterResourceDefault(g_frontDialogText0, "tarnback");
        if (!open_modal(FrontendDialog_TarnholdTourOutcomeCallback, nullptr)) {
            FrontImage_FreeResourceByName("tarnback");
            restore_cursor(&tour);
            FrontendText_PopGlyphGradientBg();
            restore_overlay(&tour);
            return 0;
        }
        tour.open = 1;
        return -1;
    }
    int32_t status = FrontendScreen_GetModalStatus();
    if (status != FRONTEND_MODAL_NONE && status != FRONTEND_MODAL_FINISHED) return -1;
    FrontImage_FreeResourceByName("tarnback");
    FrontendText_ResetGlyphScratch();
    restore_cursor(&tour);
    restore_overlay(&tour);
    FrontendText_PopGlyphGradientBg();
    tour.open = 0;
    return g_dialogResult;
}

static void draw_tour_background(void) { FrontImage_DrawSpriteOpaque("tarnback", 0, 0); }

// 0, 1, 2, 3, 4, 3, 2, 1 for four frames each.
static int32_t tour_arrow_frame(int32_t frame)
{
    int32_t c = frame % 32;
    // The remainder of a negative frame is negative in C++, so it is moved into 0 to 31: frame -1
    // becomes 31 and shows sprite frame 1.
    if (c < 0) c += 32;
    // The halves meet without a jump: c = 19 gives 4, c = 20 gives 8 - 5 = 3, and c = 31 gives 1
    // before the cycle returns to 0.
    return c > 19 ? 8 - c / 4 : c / 4;
}

// A choice written down the screen a character a line; 1 when clicked.
static int tour_vertical_choice(const char *text, int32_t x, const char *click_sound)
{
    int32_t length = (int32_t)strlen(text);
    // Centres the column on row 240 at 20 rows a character: three characters start at 210 and the
    // click area reaches 270. The text must not be null.
    int32_t y = 240 - (20 * length) / 2;
    FrontendRect hit = {x, y, x + 20, y + 20 * length};
    int32_t hot_x = 0, hot_y = 0;
    FrontendCursor_GetPos(&hot_x, &hot_y);
    int inside = FrontendDraw_PointInRect(&hit, hot_x, hot_y) != 0;
    int clicked = inside && (FrontendMouse_GetLeftClick() || FrontendMouse_GetRightClick());
    uint32_t colour = clicked ? g_colorRed : inside ? g_colorYellow : g_colorPaleBlue;
    if (clicked) play_ui_sound(click_sound);
    for (int32_t i = 0; i < length; i++) {
        char one[2] = {text[i], 0};
        FrontendText_Draw(20, one, x, y + 20 * i, colour);
    }
    return clicked;
}

static void draw_tour_list(void)
{
    FrontendRect title = {65, 80, 575, 100};
    FrontendText_DrawCentered(20, MissionSetup_GetMissionTitle(g_selectedMissionListIndex), &title, g_colorRed);
    FrontendRect line = {65, 380, 575, 400};
    // Lists the tour missions before the selected one, 20 rows apart: index 50 lists 48 and 49 at
    // rows 380 and 400, and index 48 lists none.
    for (int32_t i = FRONTEND_DIALOG_TOUR_FIRST_INDEX; i < g_selectedMissionListIndex; i++) {
        char text[FRONTEND_DIALOG_TEXT_BYTES];
        snprintf(text, sizeof text, "%s - %s", MissionSetup_GetMissionTitle(i), FrontendString_Get(STRING_TOUR_DONE));
        FrontendText_DrawCentered(15, text, &line, g_colorGreen);
        FrontendDraw_RectOffsetXY(&line, 0, 20);
    }
}

int FrontendDialog_TarnholdTourOutcomeCallback(int32_t frame)
{
    if (frame == 0) {
        Keyboard_FlushCharBuffer();
        FrontendCursor_SetPos(90, 236);
        draw_into_background(draw_tour_background);
        FrontendText_ResetGlyphScratchBuffer(FADE_FRAMES);
        return 0;
    }
    // Both arrows get the same step, so they move together.
    FrontImage_SetSpriteFrame("lsettingleftu", tour_arrow_frame(frame));
    FrontImage_SetSpriteFrame("lsettingrightu", tour_arrow_frame(frame));
    draw_tour_list();
    int finish = 0;
    int fly = tour_vertical_choice(FrontendString_Get(STRING_TOUR_FLY), 540, "flysound");
    FrontendRect right = image_rect_moved("lsettingrightu", 570, 240, nullptr);
    // With |= the right side runs even when the word was clicked, so the arrow is still drawn and
    // tested in that frame.
    fly |= FrontendButton_DrawSpriteHitTest(&right, "lsettingrightu", "lsettingrightd", nullptr, 0, 0, 20,
                                            "settingsound") != 0;
    if (fly) {
        g_dialogResult = 1;
        finish = 1;
    }
    int replay = tour_vertical_choice(FrontendString_Get(STRING_TOUR_REPLAY), 80, "settingsound");
    int32_t left_width = 0;
    FrontendRect left = image_rect_moved("lsettingleftu", 0, 240, &left_width);
    // Puts the picture's right edge at x = 69 when its left edge is 0: a width of 40 moves it by
    // 29, to 29 to 69.
    FrontendDraw_RectOffsetXY(&left, 69 - left_width, 0);
    replay |= FrontendButton_DrawSpriteHitTest(&left, "lsettingleftu", "lsettingleftd", nullptr, 0, 0, 21,
                                               "settingsound") != 0;
    // Later tests overwrite earlier ones: replay wins over fly within a frame, and the menu choice
    // below wins over both.
    if (replay) {
        g_dialogResult = 0;
        finish = 1;
    }
    const char *menu = FrontendString_Get(STRING_TOUR_MENU);
    int32_t w = FrontendText_MeasureWidth(menu, 15);
    // Centred on the 640-pixel screen: a text 100 wide starts at x = 270.
    if (FrontendButton_DrawMenuButton(320 - w / 2, 460, menu, 15, g_colorPaleBlue, 22, 0, "settingsound")) {
        g_dialogResult = 2;
        return 1;
    }
    return finish;
}
