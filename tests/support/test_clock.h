// The tests' own clock for deadlines and polling.
#pragma once

#include <stdint.h>

#include <chrono>
#include <thread>

#include "support/test_support.h"

namespace velmora_test {

// The standard clock, not SDL's: a waiting thread that called into SDL while the program runs
// SDL_Init would race SDL's lazy set-up of its own state and leak a second copy of it.
inline uint64_t now_ms()
{
    return (uint64_t)std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

inline uint64_t deadline_ms(double seconds) { return now_ms() + (uint64_t)(ScaledSeconds(seconds) * 1000.0); }

}  // namespace velmora_test
