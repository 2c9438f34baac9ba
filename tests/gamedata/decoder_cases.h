// Tables of bad inputs for the 2D decoders: each case names the exact message expected.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/qor_2d.h"

namespace velmora_test {

struct DecoderCase {
    const char *name;
    std::vector<uint8_t> file;
    size_t size;          // 0: the whole file
    const char *message;  // "ok" for a file that decodes
};

typedef int (*FrameSetDecoder)(const uint8_t *data, size_t size, Qor2dFrameSet *set, char *err, size_t errsize);

// "ok" or the failure message; a failed decode must leave the set empty.
inline std::string FrameSetDecodeResult(FrameSetDecoder decode, const std::vector<uint8_t> &file, size_t size = 0)
{
    Qor2dFrameSet set = {};
    char err[128] = "";
    int ok = decode(file.data(), size ? size : file.size(), &set, err, sizeof err);
    if (!ok) {
        EXPECT_EQ(set.count, 0);
        EXPECT_EQ(set.frames, nullptr);
    }
    Qor2dFrameSet_Free(&set);
    return ok ? "ok" : err;
}

inline void ExpectDecoderCases(FrameSetDecoder decode, const std::vector<DecoderCase> &cases)
{
    for (const auto &c : cases) EXPECT_EQ(FrameSetDecodeResult(decode, c.file, c.size), c.message) << c.name;
}

}  // namespace velmora_test
