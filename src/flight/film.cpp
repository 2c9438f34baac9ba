#include "flight/film.h"

#include <stdio.h>
#include <string.h>

#include "audio/frontend_sound.h"
#include "flight/flight.h"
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
#include "gamedata/string_table.h"
#include "host/runtime/file_io.h"

// The film being played back, or null.
KelvoVfsFile *g_filmFile;
// Reads from the film in pieces; a short read ends the playback with a read error (mode 3).
int32_t Film_ReadBytes(void *buffer, int32_t count)
{
    uint8_t *out = (uint8_t *)buffer;
    while (count > 0) {
        uint32_t piece = count > 8192 ? 8192 : (uint32_t)count;
        if (!g_filmFile || File_ReadPartial(g_filmFile, out, piece) != piece) {
            g_filmPlaybackMode = 3;
            return 0;
        }
        out += piece;
        count -= (int32_t)piece;
    }
    return 1;
}
KelvoVfsFile *g_filmRecordFile;
int32_t Film_WriteBytes(const void *buffer, int32_t count)
{
    if (!g_filmRecordFile || count <= 0) return 1;
    return File_WriteCount(g_filmRecordFile, buffer, (uint32_t)count) ? 1 : 0;
}
// Skips the film's header word and mission name.
void Film_SeekPastHeaderAndMissionName(void)
{
    if (g_filmFile) File_Seek(g_filmFile, 4 + 128, 0);
}
// Does nothing until films are recorded.
void FlightFilm_FlushWriteBuffer(void) {}
// Does nothing until films are recorded.
void FlightFilm_CloseRecording(void) {}
// Writes nothing until films are recorded step by step.
void Film_WriteStepHeader(int32_t game_time, uint16_t length, int32_t target, int32_t dt)
{
    (void)game_time, (void)length, (void)target, (void)dt;
}
// Reads nothing until films are read step by step: reports a short read.
int32_t Film_ReadStepHeader(int32_t *game_time, uint16_t *length, int32_t *target, int32_t *dt)
{
    (void)game_time, (void)length, (void)target, (void)dt;
    g_filmPlaybackMode = 3;
    return 0;
}
// Writes nothing until films are recorded: the recording counts as started.
void Film_WriteHeaderAndStartBlock(void) { g_filmRecording = 2; }
// Reads nothing until films are read step by step: the playback ends as a short read.
void Film_ReadStartBlock(void) { g_filmPlaybackMode = 3; }
// Writes nothing until films are recorded step by step.
void Film_WritePlayerFrames(int32_t player) { (void)player; }
// Reads nothing until films are read step by step: reports a short read.
int32_t Film_ReadPlayerFrames(int32_t player)
{
    (void)player;
    g_filmPlaybackMode = 3;
    return -1;
}

// ---- Saving the temporary film under a name ----

enum { FILM_USER_ROOT = 1 };

int32_t FlightFilm_SaveTempRecordingWithPrompt(void)
{
    const char *name = g_flightModalOps.run_film_name_prompt();
    if (!name || !name[0]) return 0;
    char path[256];
    if (snprintf(path, sizeof path, "film\\%s.flm", name) >= (int)sizeof path) return 0;
    File_Remove(FILM_USER_ROOT, path);
    return File_Rename(FILM_USER_ROOT, FILM_TEMP_PATH, path) == 0 ? 1 : 0;
}

// ---- The film-name prompt ----

char g_filmNamePromptName[FILM_NAME_PROMPT_BYTES];
int32_t g_filmNamePromptOverwriteConfirm;
int32_t g_filmNamePromptRunActive;

enum {
    FILM_NAME_MAX_CHARS = 64,
    STRING_DEFAULT_FILM_NAME = 1212,
    STRING_FILM_NAME_QUESTION = 1213,
    STRING_OVERWRITE_1 = 1214,
    STRING_SAVE = 410,
    STRING_CANCEL = 20,
    STRING_REPLACE = 417,
    STRING_KEEP = 418,
    BUTTON_ACCEPT = 20,
    BUTTON_CANCEL = 21,
};

// Separators, wildcards and the full stop: a name never carries a path or an extension.
static const char k_filmNameRefused[] = "\\*$~|:<>?/\t\".";

static void release_prompt_resources(void)
{
    FrontendCursor_Hide();
    FrontendDisplay_UnlockBackBuffer();
    FrontendCursor_FreeResources();
}

const char *FilmNamePrompt_Run(void)
{
    if (!g_filmNamePromptRunActive) {
        FrontendScreen_PrepareFlightModal();
        g_drawSurfacePtr = FrontendDisplay_LockBackBuffer();
        FrontendRect rect = {0, 0, 639, 479};
        if (FrontendScreen_BeginModal(FilmNamePrompt_Update, &rect))
            g_filmNamePromptRunActive = 1;
        else
            release_prompt_resources();
        return nullptr;
    }
    const int32_t status = FrontendScreen_GetModalStatus();
    if (status != FRONTEND_MODAL_NONE && status != FRONTEND_MODAL_FINISHED) return nullptr;
    release_prompt_resources();
    FrontendDisplay_ClearBackBuffer();
    FrontendDisplay_ClearOffscreenSurface();
    FrontendDisplay_PresentFrame();
    FrontendDisplay_ClearBackBuffer();
    g_filmNamePromptRunActive = 0;
    return g_filmNamePromptName;
}

// 1 when the next typed character is that one; it is then removed.
static int take_char(int32_t c)
{
    if (Keyboard_PeekChar() != c) return 0;
    Keyboard_DiscardChar();
    return 1;
}

// A sprite button with its left edge at x, centred on row 236.
static int prompt_button(const char *sprite, int32_t x, int32_t label, int32_t id)
{
    FrontendRect rect = {0, 0, 0, 0};
    FrontImage_GetResourceRect(sprite, &rect);
    const int32_t w = rect.x1 - rect.x0, h = rect.y1 - rect.y0 + 1;
    const int32_t top = 236 - (h + 1) / 2;
    FrontendRect at = {x, top, x + w, top + h - 1};
    return FrontendButton_DrawSpriteHitTest(&at, sprite, sprite, FrontendString_Get(label), 12, 0xFFFF, id,
                                            "buttonsound") != 0;
}

static int close_prompt(void)
{
    FrontendMouse_ClearClicks();
    g_activeTextFieldId = 0;
    FrontendDraw_ForceFullScreenPresent();
    Keyboard_FlushCharBuffer();
    FrontendText_PopGlyphGradientBg();
    FrontendMouse_ClearInputGate();
    FrontendText_ResetGlyphScratch();
    FrontendScrollbar_RestoreState();
    return 1;
}

static void draw_dialog_box(void) { FrontImage_DrawSprite("dialogbox", 0, 0); }

static int name_view(void)
{
    FrontendRect question = {102, 216, 538, 236}, field = {172, 236, 468, 256};
    FrontendText_DrawCentered(15, FrontendString_Get(STRING_FILM_NAME_QUESTION), &question, g_colorLightBlue);
    FrontendDraw_FillRectTranslucent(&field, 0, 0, g_colorSlateBlue);
    const int entered =
        FrontendText_DrawEditableField(&field, g_filmNamePromptName, FILM_NAME_MAX_CHARS + 1, 0, 12, k_filmNameRefused);
    const int clicked = prompt_button("yesbutton", 62, STRING_SAVE, BUTTON_ACCEPT);
    if (take_char(GAME_KEY_ENTER) || entered || clicked) {
        char path[256];
        snprintf(path, sizeof path, "film\\%s.flm", g_filmNamePromptName);
        KelvoVfsFile *existing = File_Open(FILM_USER_ROOT, path, "rb");
        if (!existing) return close_prompt();
        File_Close(existing);
        g_filmNamePromptOverwriteConfirm = 1;
        FrontendMouse_ClearClicks();
        FrontendCursor_SetPos(556, 236);
    }
    if (prompt_button("nobutton", 528, STRING_CANCEL, BUTTON_CANCEL) || take_char(GAME_KEY_ESCAPE)) {
        // Escape takes the character after it too.
        if (Keyboard_PeekChar()) Keyboard_DiscardChar();
        memset(g_filmNamePromptName, 0, sizeof g_filmNamePromptName);
        g_filmNamePromptOverwriteConfirm = 0;
        return close_prompt();
    }
    return 0;
}

static int overwrite_view(void)
{
    for (int32_t i = 0; i < 3; ++i) {
        FrontendRect line = {102, 206 + 20 * i, 538, 226 + 20 * i};
        FrontendText_DrawCentered(15, FrontendString_Get(STRING_OVERWRITE_1 + i), &line, 0xFFFF);
    }
    if (prompt_button("yesbutton", 62, STRING_REPLACE, BUTTON_ACCEPT) || take_char(GAME_KEY_ENTER))
        return close_prompt();
    if (prompt_button("nobutton", 528, STRING_KEEP, BUTTON_CANCEL) || take_char(GAME_KEY_ESCAPE)) {
        g_filmNamePromptOverwriteConfirm = 0;
        FrontendCursor_SetPos(90, 236);
        FrontendMouse_ClearClicks();
    }
    return 0;
}

int FilmNamePrompt_Update(int32_t frame)
{
    if (frame == 0) {
        g_filmNamePromptOverwriteConfirm = 0;
        g_activeTextFieldId = 0;
        snprintf(g_filmNamePromptName, FILM_NAME_MAX_CHARS + 1, "%s", FrontendString_Get(STRING_DEFAULT_FILM_NAME));
        FrontendCursor_SetImageResourceForCurrentTheme("cursor");
        FrontendCursor_SetPos(90, 236);
        FrontendText_PushGlyphGradientBg(g_colorNearBlack);
        Keyboard_FlushCharBuffer();
        FrontendDisplay_ClearBackBuffer();
        draw_dialog_box();
        if (FrontendDisplay_LockOffscreenSurface()) {
            FrontendDisplay_ClearOffscreenSurface();
            draw_dialog_box();
            FrontendDisplay_UnlockOffscreenSurface(1);
        }
        FrontendText_ResetGlyphScratchBuffer(20);
    }
    draw_dialog_box();
    return g_filmNamePromptOverwriteConfirm ? overwrite_view() : name_view();
}
