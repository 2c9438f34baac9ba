// Arbitrary input frames (held arrows, queued characters, mouse moves, holds and clicks, cursor
// rows in and out of range) through the video and input options screens over arbitrary option
// records and an output whose HDR state flips: every record the screens hand to the two Set
// calls is valid. The link wraps both Set calls (tests/CMakeLists.txt) so each is checked here
// before the module sees it.
#include <SDL3/SDL_log.h>
#include <stdlib.h>
#include <string.h>

#include "frontend/frontend_display.h"
#include "frontend/frontend_input.h"
#include "fuzz/fuzz_frontend_frame.h"
#include "host/qor_options.h"
#include "host/runtime/host_clock.h"
#include "legacy_api/ddraw.h"
#include "options/input_options_fixture.h"
#include "options/modern_input_options.h"
#include "options/modern_option_screens.h"
#include "options/modern_video_options.h"
#include "options/options_datapad.h"

extern "C" int __real__Z25QorModernVideoOptions_SetPK21QorModernVideoOptions(const QorModernVideoOptions *);
extern "C" int __real__Z25QorModernInputOptions_SetPK21QorModernInputOptions(const QorModernInputOptions *);

namespace {

const uint8_t *g_data;
size_t g_size, g_at;
int g_in_screen;
int g_supports_hdr, g_hdr_enabled;

uint8_t next_byte(void) { return g_at < g_size ? g_data[g_at++] : 0; }

void next_bytes(void *out, size_t n)
{
    uint8_t *p = (uint8_t *)out;
    for (size_t i = 0; i < n; i++) p[i] = next_byte();
}

int supports_hdr(void) { return g_supports_hdr; }
int hdr_enabled(void) { return g_hdr_enabled; }
const QorVideoOutputQueries k_output = {supports_hdr, hdr_enabled};

}  // namespace

extern "C" int __wrap__Z25QorModernVideoOptions_SetPK21QorModernVideoOptions(const QorModernVideoOptions *o)
{
    if (g_in_screen && !QorModernVideoOptions_IsValid(o)) abort();
    return __real__Z25QorModernVideoOptions_SetPK21QorModernVideoOptions(o);
}

extern "C" int __wrap__Z25QorModernInputOptions_SetPK21QorModernInputOptions(const QorModernInputOptions *o)
{
    if (g_in_screen && !QorModernInputOptions_Validate(o)) abort();
    return __real__Z25QorModernInputOptions_SetPK21QorModernInputOptions(o);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int ready;
    if (!ready) {
        SDL_SetLogPriorities(SDL_LOG_PRIORITY_CRITICAL);
        g_optNoFullscreen = 1;
        g_displayBpp = 16;
        g_SetCursorPos = nullptr;
        if (DirectDrawCreate(nullptr, &g_directDraw, nullptr) != DD_OK || !FrontendDisplay_InitSurfaces()) abort();
        QorModernVideoOptionsScreen_SetOutputQueries(&k_output);
        ready = 1;
    }
    g_data = data, g_size = size, g_at = 0;
    Config_ResetOptionsDatapad();
    Keyboard_FlushCharBuffer();

    QorModernVideoOptions video;
    next_bytes(&video, sizeof video);
    QorModernVideoOptions_Configure(next_byte() & 1 ? &video : nullptr, nullptr, nullptr);
    QorModernInputOptions input = options_test::ValidOptions(), defaults = input;
    next_bytes(&input, 4 * sizeof(int32_t));  // the four mouse fields, in range or not
    QorModernInputOptions_Configure(&defaults, &input, nullptr, nullptr);

    for (int frames = 0; frames < 120 && g_at < g_size; frames++) {
        const uint8_t pick = next_byte();
        const uint8_t row = next_byte();
        int32_t cursor = row < 240 ? row % 12 : (int8_t)row;  // mostly a row of the screens
        const uint8_t output = next_byte();
        g_supports_hdr = output & 1;
        g_hdr_enabled = (output >> 1) & 1;
        FuzzFeedFrontendFrame(next_byte);
        QorTime_AdvanceHostClock(150000);  // past the arrows' repeat: every frame may hand one out
        g_in_screen = 1;
        const int32_t code = pick & 1 ? QorModernVideoOptionsScreen_Update(320, &cursor)
                                      : QorModernInputOptionsScreen_Update(320, &cursor);
        g_in_screen = 0;
        if (code < 0 || code > 2 || ((pick & 1) && code > 1)) abort();
        QorModernVideoOptions now;
        QorModernVideoOptions_Get(&now);
        if (!QorModernVideoOptions_IsValid(&now) || now.hdr_output > 1) abort();
        FrontendMouse_ClearAllClicks();
    }
    QorModernVideoOptions_Configure(nullptr, nullptr, nullptr);
    QorModernInputOptions_Configure(nullptr, nullptr, nullptr, nullptr);
    return 0;
}
