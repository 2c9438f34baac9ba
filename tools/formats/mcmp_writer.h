// Writes the music files' block container (MCMP) from blocks given as packed bytes, and the Zorv
// sound header. The VIMA coding of music samples is the program's own music writer
// (`MxEncodeSoundToMcmp`); this one lays out containers of any block list, raw or coded.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace formats {

struct McmpBlock {
    uint8_t codec;         // index into the codec names
    uint32_t decodedSize;  // bytes the block decodes to
    std::vector<uint8_t> packed;
};

std::vector<uint8_t> Mcmp(const std::vector<McmpBlock> &blocks, const std::vector<std::string> &codec_names);
// A container of raw ("NONE") blocks cutting `sound` at the given decoded sizes.
std::vector<uint8_t> McmpRaw(const std::vector<uint8_t> &sound, const std::vector<uint32_t> &block_sizes);
// "ZorvWV" and the little-endian rate, bits, channels, data size and SYNC table size, the table,
// then the samples.
std::vector<uint8_t> Zorv(int32_t rate, int32_t bits, int32_t channels, const std::vector<uint8_t> &sync,
                          const std::vector<uint8_t> &samples);

}  // namespace formats
