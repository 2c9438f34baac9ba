// Writes RIFF WAVE files of 16-bit PCM, the form of the game's voice and sound files.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace formats {

std::vector<uint8_t> WavPcm16(const int16_t *samples, size_t frame_count, int channels, int sample_rate);

}  // namespace formats
