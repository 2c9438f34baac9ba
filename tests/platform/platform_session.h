// Shared by the window, input, controller and clock tests: a started platform with a real
// window, events pushed into SDL's queue as a device would deliver them, and a clock the test
// drives.
#pragma once

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/events.h"
#include "platform/kelvo.h"
#include "platform/time.h"

namespace platform_test {

inline KelvoInitDesc session_desc()
{
    KelvoInitDesc desc = {};
    desc.organisation = "Ostrevan";
    desc.application_name = "VelmoraTest";
    desc.resource_folder = "resources";
    desc.shader_folder = "shaders";
    desc.window_title = "test";
    desc.logical_width = 1920;
    desc.logical_height = 1080;
    desc.presentation_mode = 1;
    return desc;
}

// Other test processes open windows on the same display and take the keyboard focus from
// ours; only focus events a test pushes itself may reach the platform.
inline bool &pushing_event()
{
    static bool pushing = false;
    return pushing;
}

inline bool SDLCALL keep_pushed_focus_events(void *, SDL_Event *event)
{
    if (event->type == SDL_EVENT_WINDOW_FOCUS_GAINED || event->type == SDL_EVENT_WINDOW_FOCUS_LOST)
        return pushing_event();
    return true;
}

inline void push(SDL_Event event)
{
    pushing_event() = true;
    EXPECT_TRUE(SDL_PushEvent(&event)) << SDL_GetError();
    pushing_event() = false;
}

inline void push_key(SDL_EventType type, SDL_Scancode code, SDL_Keymod mod = SDL_KMOD_NONE, bool repeat = false)
{
    SDL_Event e = {};
    e.type = type;
    e.key.scancode = code;
    e.key.mod = mod;
    e.key.repeat = repeat;
    e.key.down = type == SDL_EVENT_KEY_DOWN;
    push(e);
}

inline void push_window(SDL_EventType type)
{
    SDL_Event e = {};
    e.type = type;
    e.window.windowID = SDL_GetWindowID(g_kelvo.window);
    push(e);
}

// A clock that moves only when told to, or by the sleeps it is asked for.
struct FakeClock {
    uint64_t now_us = 1000000;
    std::vector<uint64_t> sleeps_ns;
    KelvoClockOps ops = {Now, Sleep, this};
    const KelvoClockOps *previous = nullptr;

    void Install() { previous = Kelvo_SetClockOps(&ops); }
    void Remove() { Kelvo_SetClockOps(previous); }
    static uint64_t Now(void *self) { return static_cast<FakeClock *>(self)->now_us; }
    static void Sleep(void *self, uint64_t ns)
    {
        FakeClock *clock = static_cast<FakeClock *>(self);
        clock->sleeps_ns.push_back(ns);
        clock->now_us += ns / 1000;
    }
};

// A started platform for one test, with the real window on the test display.
class PlatformSession : public ::testing::Test {
   protected:
    void SetUp() override { Start(session_desc()); }
    void TearDown() override
    {
        Kelvo_Shutdown();
        SDL_SetEventFilter(nullptr, nullptr);
    }
    void Start(const KelvoInitDesc &desc)
    {
        ASSERT_EQ(Kelvo_Init(&desc), 1);
        SDL_SetEventFilter(keep_pushed_focus_events, nullptr);
        Settle();
    }
    // Lets the new window's own events arrive and drains them, so a test starts clean.
    void Settle()
    {
        SDL_Delay(20);
        Kelvo_BeginFrame();
    }
};

}  // namespace platform_test
