// The front end's surfaces on the emulated DirectDraw object for tests that run screens, and
// scripted input frames fed through the input bridge as the platform would report them.
#pragma once

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "frontend/frontend_button.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_dialog.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_screen.h"
#include "frontend/frontend_scrollbar.h"
#include "host/presentation.h"
#include "host/qor_options.h"
#include "legacy_api/config.h"
#include "legacy_api/ddraw.h"
#include "options/input_bridge.h"
#include "platform/input.h"
#include "platform/kelvo.h"
#include "support/test_support.h"

namespace velmora_test {

// One frame of platform input: the mouse at a classic point, its buttons, typed text and held
// keys by scancode.
struct InputFrame {
    int32_t x = 0, y = 0;  // the cursor picture's corner, so the hot spot is 5 pixels further in
    uint32_t held = 0, released = 0, double_clicked = 0;  // 1 left, 4 right
    std::string text;
    std::vector<int> keys_held;
    std::vector<int> keys_pressed;
};

enum { MOUSE_LEFT = 1u << 0, MOUSE_RIGHT = 1u << 2 };

// What the bridge writes before a front-end frame.
inline void FeedInput(const InputFrame &f)
{
    static KelvoInputState in;
    memset(&in, 0, sizeof in);
    in.focused = 1;
    in.mouse_in_canvas = 1;
    QorPresentation_FromClassic(f.x, f.y, &in.mouse_x, &in.mouse_y);
    in.buttons_held = f.held;
    in.buttons_released = f.released;
    in.buttons_double_clicked = f.double_clicked;
    Kelvo_CopyString(in.text, sizeof in.text, f.text.c_str());
    in.text_length = (uint32_t)strlen(in.text);
    for (int k : f.keys_held) in.key_held[k] = 1;
    for (int k : f.keys_pressed) in.key_pressed[k] = 1;
    QorInputBridge_UpdateFrontend(&in);
}

// A frame of input with the hot spot at (x, y).
inline InputFrame At(int32_t x, int32_t y, uint32_t held = 0, uint32_t released = 0)
{
    InputFrame f;
    f.x = x - FRONTEND_CURSOR_HOT_SPOT;
    f.y = y - FRONTEND_CURSOR_HOT_SPOT;
    f.held = held;
    f.released = released;
    return f;
}

// The four surfaces in the windowed mode, a fresh stack with nothing on it and open input.
class FrontendScreenTest : public ::testing::Test {
   protected:
    void SetUp() override
    {
        g_optNoFullscreen = 1;
        g_displayBpp = 16;
        g_offscreenRestoreEnabled = 0;
        g_SetCursorPos = nullptr;
        FrontendDisplay_ResetScreenClipRect();
        // The object is the primary one, as the front-end task makes it: screens that select the
        // active object come back to this one.
        ASSERT_EQ(DirectDrawCreate(nullptr, &made_, nullptr), DD_OK);
        g_directDraw = g_directDrawPrimary = made_;
        ASSERT_EQ(FrontendDisplay_InitSurfaces(), 1);
        ResetStack();
    }
    void TearDown() override
    {
        for (int i = 0; i < FRONTEND_MODAL_DEPTH && FrontendScreen_IsModalActive(); i++) FrontendScreen_EndModal();
        for (int i = 0; i < FRONTEND_SCREEN_SLOTS && g_screenStackTop > 0; i++) FrontendScreen_PopState();
        ResetStack();
        FrontendDisplay_FreeSurfaces();
        // The fixture's own object goes, whichever of the two names still holds it.
        if (made_) made_->vtbl->Release(made_);
        if (g_directDrawPrimary == made_) g_directDrawPrimary = nullptr;
        g_directDraw = nullptr;
        made_ = nullptr;
        KelvoDx5_Shutdown();
        g_optNoFullscreen = 0;
        g_SetCursorPos = FrontendDisplay_SetCursorPos;
        FrontendCursor_Init();
        FrontendCursor_Hide();
    }
    DDDevice *made_ = nullptr;
    static void ResetStack()
    {
        memset(g_screenStates, 0, sizeof g_screenStates);
        memset(g_buttonHoverState, 0, sizeof g_buttonHoverState);
        g_screenStackTop = 0;
        g_screenCallbacksDirty = 0;
        g_pendingScreenUpdateFn = nullptr;
        FrontendScreen_ResetModals();
        g_frameCounter = 0;
        g_mouseInputGate = 0;
        g_scrollbarRepeatCountdown = g_scrollbarRepeatInterval = 0;
        Frontend_ResetScrollableControls();
        FrontendDialog_ResetState();  // the modals ended above leave their dialogs waiting
        Keyboard_FlushCharBuffer();
        FrontendMouse_ClearAllClicks();
        g_mouseLeftDown = g_mouseRightDown = 0;
        memset(KeyState, 0, sizeof KeyState);
        FrontendDisplay_ResetScreenClipRect();
    }
    // One back-buffer pixel at 16 bits.
    static uint16_t BackPixel(int32_t x, int32_t y)
    {
        uint8_t *p = FrontendDisplay_LockBackBuffer();
        uint16_t v = p ? ((const uint16_t *)(p + (size_t)y * g_backBufferPitch))[x] : 0xDEAD;
        FrontendDisplay_UnlockBackBuffer();
        return v;
    }
    static void FillBack(uint16_t value)
    {
        uint8_t *p = FrontendDisplay_LockBackBuffer();
        ASSERT_NE(p, nullptr);
        for (int32_t y = 0; y < 480; y++)
            for (int32_t x = 0; x < 640; x++) ((uint16_t *)(p + (size_t)y * g_backBufferPitch))[x] = value;
        FrontendDisplay_UnlockBackBuffer();
    }
};

// The same over the demo data's boot resources: fonts, widget pictures and the cursor sprites.
class DemoScreenTest : public FrontendScreenTest {
   protected:
    void SetUp() override;
    void TearDown() override;
    // Sprite draws of the current snapshot by name.
    static int DrawsOf(const char *name);
    // One front-end frame as the task runs it (the modal on top, else the screen), with characters
    // typed after the bridge's input; a modal that answered is closed.
    static void Frame(const InputFrame &input = InputFrame(), const std::string &typed = "");
    TempDir dir_;
    KelvoVfs vfs_ = {};
};

// Counts the front-end sounds asked for while it lives.
struct SoundCount {
    SoundCount();
    ~SoundCount();
    static int played;
};

}  // namespace velmora_test
