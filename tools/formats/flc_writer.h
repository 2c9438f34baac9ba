// Writes FLIC animations (FLI and FLC) from 8-bit index frames and a 256-colour palette.
#pragma once

#include <stdint.h>

#include <vector>

namespace formats {

enum {
    FLC_MAGIC_FLI = 0xAF11,
    FLC_MAGIC_FLC = 0xAF12,
    FLC_CHUNK_FRAME = 0xF1FA,
    FLC_CHUNK_PREFIX = 0xF100,
    FLC_SUB_COLOR_256 = 4,
    FLC_SUB_DELTA_FLC = 7,
    FLC_SUB_COLOR_64 = 11,
    FLC_SUB_DELTA_FLI = 12,
    FLC_SUB_BLACK = 13,
    FLC_SUB_BYTE_RUN = 15,
    FLC_SUB_COPY = 16,
};

struct FlcSubChunk {
    uint16_t type;
    std::vector<uint8_t> data;  // the payload after the 6-byte header
};

// The 128-byte header followed by the given chunks (whole, as FlcChunk makes them).
std::vector<uint8_t> FlcFile(uint16_t magic, uint16_t frame_count, uint16_t width, uint16_t height,
                             const std::vector<std::vector<uint8_t>> &chunks);
// How an odd sub-chunk is padded: not at all, by a byte after its declared size (readers skip it
// only inside an even-sized chunk), or by a byte its declared size counts (every reader agrees).
enum { FLC_PAD_NONE = 0, FLC_PAD_AFTER = 1, FLC_PAD_COUNTED = 2 };

// A chunk of `type` holding sub-chunks, padded as `pad` says.
std::vector<uint8_t> FlcChunk(uint16_t type, const std::vector<FlcSubChunk> &subs, int pad = FLC_PAD_AFTER);

// Sub-chunk payloads. Palettes are 256 RGB triples.
std::vector<uint8_t> FlcColorPackets(const uint8_t *rgb, int first, int count);
std::vector<uint8_t> FlcByteRun(const uint8_t *image, int width, int height);
std::vector<uint8_t> FlcDeltaFlc(const uint8_t *previous, const uint8_t *image, int width, int height);
std::vector<uint8_t> FlcDeltaFli(const uint8_t *previous, const uint8_t *image, int width, int height);

// A whole animation: the first frame as palette + byte runs, each later one as a word delta
// (or a byte delta for FLI), ending with a ring frame back to the first.
std::vector<uint8_t> FlcAnimation(uint16_t magic, int width, int height,
                                  const std::vector<std::vector<uint8_t>> &frames, const uint8_t *rgb_palette);

}  // namespace formats
