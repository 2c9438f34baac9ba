// Arbitrary typed bytes and clicks through two entry fields of any capacity, the pilot-name
// prompt and the text editor: no field grows past its capacity less one, every text stays
// terminated, the prompt hands out only a name that can name a pilot file (or none), and the
// editor writes nothing past its buffer's end.
#include <stdlib.h>
#include <string.h>

#include "frontend/frontend_cursor.h"
#include "frontend/frontend_dialog.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_screen.h"
#include "frontend/frontend_text.h"
#include "host/qor_options.h"
#include "legacy_api/ddraw.h"

namespace {

const uint8_t *g_data;
size_t g_size, g_at;
uint8_t next_byte(void) { return g_at < g_size ? g_data[g_at++] : 0; }

char g_fields[2][64];
int32_t g_capacity[2];
char g_edit[256 + 8];
int32_t g_edit_max;
int g_mode;  // 0 fields, 1 name prompt, 2 editor
int g_prompt_open, g_editor_open;

int32_t edit_end(void) { return g_edit_max < 0 ? 0 : g_edit_max > 255 ? 255 : g_edit_max; }

void check_edited(void)
{
    if (g_edit[edit_end()] != 0) abort();
    for (size_t i = (size_t)edit_end() + 1; i < sizeof g_edit; i++)
        if (g_edit[i] != '#') abort();
}

void check_name(const char *name)
{
    if (memcmp(name + FRONTEND_DIALOG_NAME_CHARS, "\0\0\0\0", 4) != 0) abort();
    if (name[0] && !FrontendDialog_IsValidPilotName(name)) abort();
}

void check_field(int i)
{
    size_t length = strnlen(g_fields[i], sizeof g_fields[i]);
    if (length >= sizeof g_fields[i] || (int32_t)length > (g_capacity[i] > 0 ? g_capacity[i] - 1 : 0)) abort();
}

int room(int32_t)
{
    const FrontendRect a = {100, 100, 300, 120}, b = {100, 200, 300, 220};
    const char *reject = (next_byte() & 1) ? "\\*$" : nullptr;
    FrontendText_DrawEditableField(&a, g_fields[0], g_capacity[0], 1, 12, reject);
    FrontendText_DrawEditableField(&b, g_fields[1], g_capacity[1], 2, 12, nullptr);
    check_field(0);
    check_field(1);
    if (g_mode == 1) {
        char name[FRONTEND_DIALOG_NAME_BYTES];
        g_prompt_open = 1;
        if (FrontendDialog_PromptForPilotName(name) == 1) {
            check_name(name);
            g_prompt_open = 0;
            g_mode = 0;
        } else if (name[0]) {
            abort();  // nothing while the prompt is open
        }
    } else if (g_mode == 2) {
        g_editor_open = 1;
        if (FrontendDialog_EditText(g_edit, g_edit_max, "Edit") == 1) {
            check_edited();
            g_editor_open = 0;
            g_mode = 0;
        }
    }
    return 0;
}

void feed_frame(void)
{
    uint8_t control = next_byte();
    g_mouseX = (control & 1) ? 150 : 400;
    g_mouseY = (control & 2) ? 205 : 105;
    g_mouseClickLatch[0] = (control >> 2) & 1;
    g_mouseClickLatch[1] = (control >> 3) & 1;
    for (int n = (control >> 4) & 7; n > 0; n--) Keyboard_EnqueueChar(next_byte());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int ready;
    if (!ready) {
        g_optNoFullscreen = 1;
        g_displayBpp = 16;
        g_SetCursorPos = nullptr;
        if (DirectDrawCreate(nullptr, &g_directDraw, nullptr) != DD_OK || !FrontendDisplay_InitSurfaces()) abort();
        ready = 1;
    }
    g_data = data, g_size = size, g_at = 0;
    memset(g_fields, 0, sizeof g_fields);
    g_capacity[0] = (int32_t)(next_byte() % 65);
    g_capacity[1] = (int32_t)(next_byte() % 65);
    g_edit_max = (int32_t)(next_byte() | next_byte() << 8) - 100;
    memset(g_edit, '#', sizeof g_edit);
    // The caller's text, terminated within the buffer's first maximum + 1 bytes.
    size_t initial = next_byte() % (size_t)(edit_end() + 1);
    memset(g_edit, 'e', initial);
    g_edit[initial] = 0;
    g_mode = next_byte() % 3;
    memset(g_screenStates, 0, sizeof g_screenStates);
    g_screenStates[0].update = room;
    g_screenStackTop = 0;
    g_frameCounter = 0;
    g_modalScreenStatus = -1;
    Keyboard_FlushCharBuffer();
    for (int frames = 0; frames < 300 && g_at < g_size; frames++) {
        feed_frame();
        if (FrontendScreen_IsModalActive()) {
            int r = FrontendScreen_TickModal();
            if (r == 1 || r == 2 || r == 3) FrontendScreen_EndModal();
        } else {
            FrontendScreen_RunFrame();
        }
        FrontendMouse_ClearAllClicks();
    }
    // Close what is still open and collect it, so the next input starts with no dialog.
    while (FrontendScreen_IsModalActive()) FrontendScreen_EndModal();
    char name[FRONTEND_DIALOG_NAME_BYTES];
    if (g_prompt_open && FrontendDialog_PromptForPilotName(name) != 1) abort();
    if (g_prompt_open) check_name(name);
    if (g_editor_open && FrontendDialog_EditText(g_edit, g_edit_max, "Edit") != 1) abort();
    if (g_editor_open) check_edited();
    g_prompt_open = g_editor_open = 0;
    FrontendDisplay_ResetScreenClipRect();
    return 0;
}
