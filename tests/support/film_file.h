// Films in the recorder's layout for tests: the header (the disc and version words, the 128-byte
// mission path, the pilot record, from version 5 the difficulty and collision bytes), then the
// mission the film embeds behind its length. The pilot is `pilot_fill` throughout but for the
// region count, 1, as a recording's pilot holds its mission's (the playback's mission start reads
// it). Without step records such a film opens for playback and its flight ends at the first step.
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
    std::string pilot(PILOT_RECORD_BYTES, (char)pilot_fill);
    const int32_t regions = 1;
    pilot.replace(PILOT_OFFSET_REGION_COUNT, 4, reinterpret_cast<const char *>(&regions), 4);
    data += pilot;
    if (version > 4) data += std::string({(char)difficulty, '\0'});  // difficulty and collisions
    const uint32_t length = (uint32_t)mission.size();
    data += std::string(reinterpret_cast<const char *>(&length), 4);
    data += std::string(mission.begin(), mission.end());
    return data;
}

}  // namespace velmora_test
