// What the film walks share: a settings folder with films turned on, the film key pressed as a
// player presses it, a walk frame that flies the tour's escort once, and a file read whole.
#pragma once

#include <SDL3/SDL_scancode.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/input.h"
#include "support/program_walk.h"

namespace velmora_test {

// The user's settings folder, with films turned on and its film folder made.
inline std::string FilmsOnSettingsFolder()
{
    const std::string settings = std::string(getenv("XDG_DATA_HOME")) + "/Ostrevan/Velmora";
    std::filesystem::create_directories(settings + "/film");
    std::ofstream(settings + "/config.yaml") << "flight:\n  films: true\n";
    return settings;
}

// Shift goes down a frame before F and comes up a frame after it, as a player's fingers do: the
// keyboard device reads the modifier from its own down and up events.
inline void ShiftF(KelvoInputState *in, int frame, int at)
{
    if (frame == at - 1 || frame == at) in->key_held[SDL_SCANCODE_LSHIFT] = 1;
    if (frame == at - 1) in->key_pressed[SDL_SCANCODE_LSHIFT] = 1;
    if (frame == at) PressKey(in, SDL_SCANCODE_F);
    if (frame == at + 1) in->key_released[SDL_SCANCODE_LSHIFT] = 1;
}

// One frame of a walk that takes the concourse's tour door to the escort and flies it once:
// `fly` runs on the flight's flying frames.
inline void FlyTheEscortOnce(KelvoInputState *in, WalkSteps *steps, void (*fly)(KelvoInputState *in))
{
    in->motion_x = in->motion_y = 0;
    memset(in->key_released, 0, sizeof in->key_released);
    in->frame_number++;  // a new platform frame: the emulated devices sample it
    switch (OneFlightWalkStage(steps, in)) {
        case WALK_FLIGHT:
            if (WalkFlightFlies()) fly(in);
            break;
        case WALK_FRONT_END:
            ChooseClassicView(in, &steps->classic_pressed);
            WalkToTheTourLaunch(in, 90, steps);
            break;
        case WALK_WAIT:
            break;
    }
}

inline std::vector<uint8_t> ReadWholeFile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

}  // namespace velmora_test
