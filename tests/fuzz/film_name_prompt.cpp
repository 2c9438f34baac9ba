// Arbitrary frames of the film-name prompt: typed characters (Enter, Tab, Esc, backspace, the
// refused characters, letters and any byte), the mouse on its buttons, its field or anywhere, and
// clicks, over a film folder where some names exist (so that Enter asks whether to replace them).
// The name never holds a refused character or more than 64, its "film\%s.flm" path always fits
// the save's 256 bytes, and the prompt's two views are the only ones it shows.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>

#include "flight/film.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_screen.h"
#include "frontend/frontend_scrollbar.h"
#include "frontend/frontend_text.h"
#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_frontend_frame.h"

namespace {

const uint8_t *g_data;
size_t g_size, g_at;
uint8_t next_byte(void) { return g_at < g_size ? g_data[g_at++] : 0; }

int room_update(int32_t) { return 0; }

const char k_refused[] = "\\*$~|:<>?/\t\".";
const char k_typed[] = "\r\t\x1b\b a1Z\\*$~|:<>?/\".";

// The centre of a prompt button whose left edge is at x, placed as the prompt places it.
void button_centre(const char *sprite, int32_t x, int32_t *cx, int32_t *cy)
{
    FrontendRect r = {0, 0, 0, 0};
    FrontImage_GetResourceRect(sprite, &r);
    const int32_t w = r.x1 - r.x0, h = r.y1 - r.y0 + 1;
    *cx = x + w / 2;
    *cy = 236 - (h + 1) / 2 + h / 2;
}

// One frame of input: where the mouse is, its clicks and up to seven typed characters.
void feed_frame(void)
{
    const uint8_t control = next_byte();
    int32_t x = 0, y = 0;
    switch (control & 3) {
        case 0:
            button_centre("yesbutton", 62, &x, &y);
            break;
        case 1:
            button_centre("nobutton", 528, &x, &y);
            break;
        case 2:
            x = 200, y = 246;  // the name field
            break;
        default:
            x = next_byte() * 3 - 60, y = next_byte() * 2 - 20;
            break;
    }
    const uint8_t wobble = next_byte();
    g_mouseX = x - FRONTEND_CURSOR_HOT_SPOT + (wobble & 7) - 3;
    g_mouseY = y - FRONTEND_CURSOR_HOT_SPOT + (wobble >> 3 & 7) - 3;
    g_mouseClickLatch[0] = (control >> 2) & 1;
    g_mouseClickLatch[1] = (control >> 3) & 1;
    for (int n = (control >> 4) & 7; n > 0; n--) {
        const uint8_t c = next_byte();
        Keyboard_EnqueueChar(c < 160 ? (uint8_t)k_typed[c % (sizeof k_typed - 1)] : c);
    }
}

void check_name(void)
{
    const char *name = g_filmNamePromptName;
    const size_t length = strnlen(name, FILM_NAME_PROMPT_BYTES);
    if (length > 64) abort();
    if (strpbrk(name, k_refused)) abort();
    char path[256];
    if (snprintf(path, sizeof path, "film\\%s.flm", name) >= (int)sizeof path) abort();
    if (g_filmNamePromptOverwriteConfirm != 0 && g_filmNamePromptOverwriteConfirm != 1) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int ready;
    if (!ready) {
        const std::string &game = FuzzGameFolder();
        FuzzInitFrontendDisplay();
        // Films of the default name, of an empty one and of "a": Enter on them asks to replace.
        std::filesystem::create_directories(game + "/user/film");
        for (const char *film : {"No text.flm", ".flm", "a.flm", "No texta.flm"})
            FuzzWriteFile(game + "/user/film/" + film, (const uint8_t *)"old", 3);
        ready = 1;
    }
    g_data = data, g_size = size, g_at = 0;
    memset(g_screenStates, 0, sizeof g_screenStates);
    g_screenStates[0].update = room_update;
    g_screenStackTop = 0;
    g_frameCounter = 0;
    g_modalScreenStatus = -1;
    Keyboard_FlushCharBuffer();
    FrontendMouse_ClearAllClicks();
    FrontendRect whole = {0, 0, 639, 479};
    if (!FrontendScreen_BeginModal(FilmNamePrompt_Update, &whole)) abort();
    for (int frames = 0; frames < 200 && g_at < g_size && FrontendScreen_IsModalActive(); frames++) {
        feed_frame();
        const int r = FrontendScreen_TickModal();
        check_name();
        if (r == 1 || r == 2 || r == 3) FrontendScreen_EndModal();
        FrontendMouse_ClearAllClicks();
    }
    while (FrontendScreen_IsModalActive()) FrontendScreen_EndModal();
    while (g_screenStackTop > 0) FrontendScreen_PopState();
    Keyboard_FlushCharBuffer();
    Frontend_ResetScrollableControls();
    FrontendDisplay_ResetScreenClipRect();
    g_activeTextFieldId = 0;
    return 0;
}
