// Arbitrary input frames (held keys, typed characters, clicks and held buttons anywhere) through
// the options datapad over an arbitrary settings record: every screen number and cursor row the
// datapad keeps indexes its tables, and every text of the record stays terminated in its field.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "frontend/frontend_cursor.h"
#include "frontend/frontend_dialog.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_screen.h"
#include "frontend/frontend_scrollbar.h"
#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_frontend_frame.h"
#include "host/qor_options.h"
#include "legacy_api/ddraw.h"
#include "options/game_config.h"
#include "options/options_datapad.h"

namespace {

const uint8_t *g_data;
size_t g_size, g_at;

uint8_t next_byte(void) { return g_at < g_size ? g_data[g_at++] : 0; }

int room_update(int32_t) { return 0; }

void check_texts(void)
{
    for (int i = 0; i < GAME_CONFIG_KEYWORDS - 1; ++i) {
        const GameConfigKeyword &k = g_configKeywords[i];
        if (k.kind == CONFIG_VALUE_TEXT && !memchr((const char *)&g_gameConfig + k.offset, 0, k.capacity)) abort();
    }
}

void check_state(void)
{
    if (g_pendingMenuScreen < 0 || g_pendingMenuScreen >= DATAPAD_SCREEN_COUNT) abort();
    if (g_pendingMenuScreen == DATAPAD_SCREEN_MAIN && g_configOptionsDatapadInitialized &&
        (g_menuCursorRow < 0 || g_menuCursorRow >= DATAPAD_MAIN_ROWS))
        abort();
    if (g_modalScreenDepth < 0 || g_modalScreenDepth > FRONTEND_MODAL_DEPTH) abort();
    check_texts();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int ready;
    if (!ready) {
        FuzzGameFolder();
        g_optNoFullscreen = 1;
        g_displayBpp = 16;
        g_SetCursorPos = nullptr;
        if (DirectDrawCreate(nullptr, &g_directDraw, nullptr) != DD_OK || !FrontendDisplay_InitSurfaces()) abort();
        ready = 1;
    }
    g_data = data, g_size = size, g_at = 0;
    // The record: the input's first bytes, its texts cut where the reader would keep them.
    memset(&g_gameConfig, 0, sizeof g_gameConfig);
    for (size_t i = 0; i < sizeof g_gameConfig; i++) ((uint8_t *)&g_gameConfig)[i] = next_byte();
    for (int i = 0; i < GAME_CONFIG_KEYWORDS - 1; ++i) {
        const GameConfigKeyword &k = g_configKeywords[i];
        if (k.kind == CONFIG_VALUE_TEXT) ((char *)&g_gameConfig)[k.offset + k.capacity - 1] = 0;
    }
    Config_ResetOptionsDatapad();
    g_configRestrictedOptionsModalActive = next_byte() & 1;
    memset(g_screenStates, 0, sizeof g_screenStates);
    g_screenStates[0].update = room_update;
    g_screenStackTop = 0;
    g_frameCounter = 0;
    g_modalScreenStatus = -1;
    Keyboard_FlushCharBuffer();
    FrontendRect whole = {0, 0, 639, 479};
    FrontendScreen_BeginModal(Config_OptionsDatapadUpdate, &whole);
    // A screen to start on, as the menu would reach it.
    const uint8_t start = next_byte();
    for (int frames = 0; frames < 300 && g_at < g_size && FrontendScreen_IsModalActive(); frames++) {
        FuzzFeedFrontendFrame(next_byte);
        const int r = FrontendScreen_TickModal();
        if (r == 1 || r == 2 || r == 3) FrontendScreen_EndModal();
        if (frames == 0 && start < DATAPAD_SCREEN_COUNT) g_pendingMenuScreen = start;
        FrontendMouse_ClearAllClicks();
        check_state();
    }
    while (FrontendScreen_IsModalActive()) FrontendScreen_EndModal();
    while (g_screenStackTop > 0) FrontendScreen_PopState();
    FrontendDialog_ResetState();
    Config_ResetOptionsDatapad();
    Frontend_ResetScrollableControls();
    FrontendDisplay_ResetScreenClipRect();
    return 0;
}
