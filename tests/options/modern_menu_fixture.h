// The modern options menu's test frame: scripted input frames through the bridge, each screen
// frame drawn into a fresh snapshot over the demo data, and the texts drawn read back by their
// glyphs.
#pragma once

#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/frontend_screen_support.h"
#include "gamedata/string_table.h"
#include "host/runtime/host_clock.h"
#include "host/snapshot/snapshot.h"
#include "options/game_config.h"
#include "options/options_datapad.h"

namespace {

using velmora_test::At;
using velmora_test::FeedInput;
using velmora_test::InputFrame;
using velmora_test::MOUSE_LEFT;
using velmora_test::MOUSE_RIGHT;
using velmora_test::SoundCount;

const int32_t kCenter = 320;

inline InputFrame Held(int scancode)
{
    InputFrame f;
    f.keys_held = {scancode};
    return f;
}

inline InputFrame Pressed(int scancode)
{
    InputFrame f;
    f.keys_pressed = {scancode};
    return f;
}

inline InputFrame With(InputFrame mouse, const InputFrame &keys)
{
    mouse.keys_held = keys.keys_held;
    mouse.keys_pressed = keys.keys_pressed;
    return mouse;
}

class ModernMenu : public velmora_test::DemoScreenTest {
   protected:
    void SetUp() override
    {
        DemoScreenTest::SetUp();
        Config_ResetOptionsDatapad();
        QorTime_Reset();
        QorTime_AdvanceHostClock(1000000);
        g_gameConfig.sfx_datapad = 1;
        g_gameConfig.sfx_datapad_volume = 5;
    }
    void TearDown() override
    {
        Config_ResetOptionsDatapad();
        // The boot's front-end texts go with the demo data: later cases expect no table.
        FrontendString_UnloadTable();
        DemoScreenTest::TearDown();
    }
    // One frame: the input, then the body drawn into a fresh snapshot.
    void Frame(const InputFrame &in, const std::function<void()> &body)
    {
        QorTime_AdvanceHostClock(150000);
        FeedInput(in);
        QorSnapshot_BeginTick();
        body();
        QorSnapshot_Commit();
        FrontendMouse_ClearAllClicks();
    }
    // One frame of a screen with the cursor on `row`; its leave code.
    int32_t Step(int32_t (*screen)(int32_t, int32_t *), int32_t row, const InputFrame &in)
    {
        int32_t cursor = row, code = -1;
        Frame(in, [&] { code = screen(kCenter, &cursor); });
        return code;
    }
    // A record as its module hands it out.
    template <typename Record>
    static Record Got(void (*get)(Record *))
    {
        Record r;
        get(&r);
        return r;
    }
    // The text drawn on the row at y right of x, by its glyphs.
    static std::string TextAt(int32_t y, int32_t from_x)
    {
        const QorSnapshot *s = QorSnapshot_Current();
        std::vector<std::pair<int, char>> found;
        for (uint32_t i = 0; i < s->glyph_count; i++) {
            const QorSnapshotGlyph &g = s->glyphs[i];
            if (g.x >= from_x && g.y >= y - 2 && g.y <= y + 12) found.push_back({g.x, (char)g.character});
        }
        std::sort(found.begin(), found.end());
        std::string text;
        for (const auto &f : found) text += f.second;
        return text;
    }
    // Each sbarcenter column drawn.
    static int BarColumns() { return DrawsOf("sbarcenter"); }
};

// The apply and persist callbacks of one option record, counted.
template <typename Record>
struct Calls {
    static inline int applies, persists;
    static void Apply(const Record *) { ++applies; }
    static int Persist(const Record *, char *, size_t)
    {
        ++persists;
        return 1;
    }
};

}  // namespace
