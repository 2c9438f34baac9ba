/*
 * Lays out a music file as a map of tagged events followed by sample data. Melv does the layout;
 * MelvLoop and MelvOnce only compose event lists for it. Tags are followed by big-endian sizes,
 * and event offsets count from the start of the file, so they depend on the size of the map that
 * holds them.
 */
#include "formats/melv_writer.h"

namespace formats {

static void be32(std::vector<uint8_t> &out, uint32_t v)
{
    out.push_back((uint8_t)(v >> 24)), out.push_back((uint8_t)(v >> 16));
    out.push_back((uint8_t)(v >> 8)), out.push_back((uint8_t)v);
}

static void tag(std::vector<uint8_t> &out, const char *t)
{
    for (int i = 0; i < 4; ++i) out.push_back((uint8_t)t[i]);
}

std::vector<uint8_t> Melv(int32_t rate, int32_t channels, const std::vector<MelvEvent> &events,
                          const std::vector<int16_t> &samples)
{
    std::vector<uint8_t> map;
    // The size given here counts the payload alone, without the 8 bytes of tag and size.
    auto event = [&](const char *t, uint32_t size) { tag(map, t), be32(map, size); };
    // Offsets are known once the map's size is: lay it out twice.
    uint32_t data = 0;
    // The first pass runs with data at 0 and yields wrong offsets but the right map size, since
    // numbers take four bytes whatever their value. The second pass writes the real offsets.
    for (int pass = 0; pass < 2; pass++) {
        map.clear();
        event("FRMT", 20), be32(map, data), be32(map, 1), be32(map, 16), be32(map, (uint32_t)rate),
            be32(map, (uint32_t)channels);
        for (const MelvEvent &e : events) {
            uint32_t at = data + (uint32_t)e.at;
            switch (e.kind) {
                case MelvEvent::REGION:
                    event("REGN", 8), be32(map, at), be32(map, (uint32_t)e.length);
                    break;
                case MelvEvent::MARKER:
                    // The payload is the offset, the text and its ending zero: "_end" gives 4 + 4
                    // + 1 = 9.
                    event("TEXT", (uint32_t)(4 + e.text.size() + 1)), be32(map, at);
                    map.insert(map.end(), e.text.begin(), e.text.end());
                    map.push_back(0);
                    break;
                case MelvEvent::JUMP:
                    event("JUMP", 16), be32(map, at), be32(map, data + (uint32_t)e.destination),
                        be32(map, (uint32_t)e.hook), be32(map, (uint32_t)e.crossfadeMs);
                    break;
                case MelvEvent::STOP:
                    event("STOP", 4), be32(map, at);
                    break;
            }
        }
        // The 24 bytes are three tag and size pairs: "Melv", "MAP " and "DATA". For MelvOnce the
        // map takes 28 + 16 + 17 + 12 = 73 bytes, so the samples start at 97.
        data = 24 + (uint32_t)map.size();
    }
    uint32_t bytes = (uint32_t)samples.size() * 2;
    std::vector<uint8_t> out;
    // This size is that of the whole file, its own first 8 bytes included.
    tag(out, "Melv"), be32(out, data + bytes);
    tag(out, "MAP "), be32(out, (uint32_t)map.size());
    out.insert(out.end(), map.begin(), map.end());
    tag(out, "DATA"), be32(out, bytes);
    for (int16_t s : samples) out.push_back((uint8_t)s), out.push_back((uint8_t)((uint16_t)s >> 8));
    return out;
}

std::vector<int16_t> MelvTone(int32_t frames, int32_t channels, int16_t level)
{
    std::vector<int16_t> samples((size_t)frames * (size_t)channels);
    for (int32_t f = 0; f < frames; f++)
        for (int32_t c = 0; c < channels; c++)
            samples[(size_t)f * (size_t)channels + (size_t)c] = (f / 32) % 2 ? (int16_t)-level : level;
    return samples;
}

std::vector<uint8_t> MelvLoop(int32_t rate, int32_t channels, const std::vector<int16_t> &samples,
                              const std::string &marker)
{
    int32_t bytes = (int32_t)samples.size() * 2;
    std::vector<MelvEvent> events = {{MelvEvent::REGION, 0, bytes}};
    // The marker has the same offset as the jump, so its place before it in the list is what puts
    // it ahead of the loop.
    if (!marker.empty()) events.push_back({MelvEvent::MARKER, bytes, 0, 0, 0, 0, marker});
    // Destination 0 is the first sample; Melv turns it into a file offset.
    events.push_back({MelvEvent::JUMP, bytes, 0, 0});
    return Melv(rate, channels, events, samples);
}

std::vector<uint8_t> MelvOnce(int32_t rate, int32_t channels, const std::vector<int16_t> &samples)
{
    int32_t bytes = (int32_t)samples.size() * 2;
    return Melv(
        rate, channels,
        {{MelvEvent::REGION, 0, bytes}, {MelvEvent::MARKER, bytes, 0, 0, 0, 0, "_end"}, {MelvEvent::STOP, bytes}},
        samples);
}

}  // namespace formats
