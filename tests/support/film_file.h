// Films in the recorder's layout for tests: the header (the disc and version words, the 128-byte
// mission path, the pilot record, from version 5 the difficulty and collision bytes), then the
// mission the film embeds behind its length. Without step records such a film opens for playback
// and its flight ends at the first step.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "gamedata/pilot.h"

namespace velmora_test {

inline std::string FilmHeaderAndMission(uint16_t version, const std::string &mission_path, uint8_t pilot_fill,
                                        uint8_t difficulty, const std::vector<uint8_t> &mission)
{
    std::string data(4, '\0');
    data[2] = (char)(version & 0xFF);
    data[3] = (char)(version >> 8);
    std::string path = mission_path;
    path.resize(128, '\0');
    data += path;
    data += std::string(PILOT_RECORD_BYTES, (char)pilot_fill);
    if (version > 4) data += std::string({(char)difficulty, '\0'});  // difficulty and collisions
    const uint32_t length = (uint32_t)mission.size();
    data += std::string(reinterpret_cast<const char *>(&length), 4);
    data += std::string(mission.begin(), mission.end());
    return data;
}

}  // namespace velmora_test
