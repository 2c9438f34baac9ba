// Writes Melv music files with maps of any events: regions, markers, jumps and the stop, over
// little-endian 16-bit samples (the byte order the music codec decodes to).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace formats {

// One map event; offsets are byte offsets into the samples (the writer adds the header's size).
struct MelvEvent {
    enum Kind { REGION, MARKER, JUMP, STOP } kind;
    int32_t at;
    int32_t length = 0;       // REGION: bytes to play
    int32_t destination = 0;  // JUMP
    int32_t hook = 0;         // JUMP: 0 unconditional
    int32_t crossfadeMs = 0;  // JUMP
    std::string text = {};    // MARKER
};

// "Melv", the map (FRMT first, then the events in order), "DATA" and the samples.
std::vector<uint8_t> Melv(int32_t rate, int32_t channels, const std::vector<MelvEvent> &events,
                          const std::vector<int16_t> &samples);
// `frames` frames of a steady tone of `level` (a square wave of period 64 frames).
std::vector<int16_t> MelvTone(int32_t frames, int32_t channels, int16_t level);
// The Melv file of a piece that plays its samples and loops to the start, with an optional marker
// just before the loop.
std::vector<uint8_t> MelvLoop(int32_t rate, int32_t channels, const std::vector<int16_t> &samples,
                              const std::string &marker = "");
// The Melv file of a piece that plays its samples once, passes "_end" and stops.
std::vector<uint8_t> MelvOnce(int32_t rate, int32_t channels, const std::vector<int16_t> &samples);

}  // namespace formats
