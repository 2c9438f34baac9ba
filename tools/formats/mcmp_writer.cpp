/*
 * Lays out a block container and a sound header as byte vectors. The container's numbers are
 * big-endian and the sound header's are little-endian, hence the two families of helpers. McmpRaw
 * cuts a sound into uncoded blocks and hands them to Mcmp, which does the layout.
 */
#include "formats/mcmp_writer.h"

namespace formats {

// Keeps the low 16 bits only, so a block count or name table size must stay below 65,536.
static void put_be16(std::vector<uint8_t> &out, uint32_t v)
{
    out.push_back((uint8_t)(v >> 8));
    out.push_back((uint8_t)v);
}

static void put_be32(std::vector<uint8_t> &out, uint32_t v)
{
    put_be16(out, v >> 16);
    put_be16(out, v & 0xFFFF);
}

static void put_le32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int i = 0; i < 4; i++) out.push_back((uint8_t)(v >> (8 * i)));
}

std::vector<uint8_t> Mcmp(const std::vector<McmpBlock> &blocks, const std::vector<std::string> &codec_names)
{
    std::vector<uint8_t> out = {'M', 'C', 'M', 'P'};
    put_be16(out, (uint32_t)blocks.size());
    for (const McmpBlock &block : blocks) {
        out.push_back(block.codec);
        put_be32(out, block.decodedSize);
        put_be32(out, (uint32_t)block.packed.size());
    }
    // The names are gathered first because their total size, ending zeros included, precedes them:
    // {"NONE"} gives 5.
    std::vector<uint8_t> names;
    for (const std::string &name : codec_names) {
        names.insert(names.end(), name.begin(), name.end());
        names.push_back(0);
    }
    put_be16(out, (uint32_t)names.size());
    out.insert(out.end(), names.begin(), names.end());
    for (const McmpBlock &block : blocks) out.insert(out.end(), block.packed.begin(), block.packed.end());
    return out;
}

std::vector<uint8_t> McmpRaw(const std::vector<uint8_t> &sound, const std::vector<uint32_t> &block_sizes)
{
    std::vector<McmpBlock> blocks;
    size_t at = 0;
    for (uint32_t size : block_sizes) {
        // The cut stops at the end of the sound. Bytes beyond the last listed size are left out:
        // 10 bytes cut at {4, 4} lose the last 2.
        size_t end = at + size < sound.size() ? at + size : sound.size();
        blocks.push_back({0, size, std::vector<uint8_t>(sound.begin() + (long)at, sound.begin() + (long)end)});
        at = end;
    }
    // Codec 0 of the blocks above is the index of this single name.
    return Mcmp(blocks, {"NONE"});
}

std::vector<uint8_t> Zorv(int32_t rate, int32_t bits, int32_t channels, const std::vector<uint8_t> &sync,
                          const std::vector<uint8_t> &samples)
{
    std::vector<uint8_t> out = {'Z', 'o', 'r', 'v', 'W', 'V'};
    put_le32(out, (uint32_t)rate);
    put_le32(out, (uint32_t)bits);
    put_le32(out, (uint32_t)channels);
    // The sample size is written before the table size although the table's bytes come first.
    put_le32(out, (uint32_t)samples.size());
    put_le32(out, (uint32_t)sync.size());
    out.insert(out.end(), sync.begin(), sync.end());
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

}  // namespace formats
