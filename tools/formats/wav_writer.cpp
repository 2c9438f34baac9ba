/*
 * Builds the whole file in memory as a 44-byte header followed by interleaved little-endian
 * samples.
 */
#include "formats/wav_writer.h"

namespace formats {

static void put16(std::vector<uint8_t> &out, uint32_t v)
{
    out.push_back((uint8_t)v);
    out.push_back((uint8_t)(v >> 8));
}

static void put32(std::vector<uint8_t> &out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

std::vector<uint8_t> WavPcm16(const int16_t *samples, size_t frame_count, int channels, int sample_rate)
{
    std::vector<uint8_t> out;
    uint32_t data_size = (uint32_t)(frame_count * (size_t)channels * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // Counts what follows this field: 4 bytes of form type, 24 of format chunk, 8 of data chunk
    // header, then the samples. 100 stereo frames give 400 data bytes and 436 here.
    put32(out, 36 + data_size);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, (uint32_t)channels);
    put32(out, (uint32_t)sample_rate);
    put32(out, (uint32_t)(sample_rate * channels * 2));
    put16(out, (uint32_t)(channels * 2));
    put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, data_size);
    for (size_t i = 0; i < frame_count * (size_t)channels; ++i) put16(out, (uint16_t)samples[i]);
    return out;
}

}  // namespace formats
