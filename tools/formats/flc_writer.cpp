/*
 * Encodes a looping animation: the first frame in full, each later one as its difference from the
 * frame before, and a last difference leading back to the start. FlcAnimation picks the encoders
 * for the wanted format, FlcChunk wraps their payloads and FlcFile puts the chunks behind the file
 * header. Chunk and file sizes are filled in once the content is complete. The delta encoders read
 * both images without checks, so these must hold width * height bytes.
 */
#include "formats/flc_writer.h"

#include <string.h>

#include "formats/run_length_rows.h"

namespace formats {

// The frame count is a parameter because it differs from the number of chunks: FlcAnimation makes
// five chunks for three frames, adding the prefix and the ring frame.
std::vector<uint8_t> FlcFile(uint16_t magic, uint16_t frame_count, uint16_t width, uint16_t height,
                             const std::vector<std::vector<uint8_t>> &chunks)
{
    std::vector<uint8_t> out(128, 0);
    out[4] = (uint8_t)magic;
    out[5] = (uint8_t)(magic >> 8);
    out[6] = (uint8_t)frame_count;
    out[7] = (uint8_t)(frame_count >> 8);
    out[8] = (uint8_t)width;
    out[9] = (uint8_t)(width >> 8);
    out[10] = (uint8_t)height;
    out[11] = (uint8_t)(height >> 8);
    out[12] = 8;  // depth
    for (const auto &chunk : chunks) out.insert(out.end(), chunk.begin(), chunk.end());
    SetU32(&out, 0, (uint32_t)out.size());
    return out;
}

std::vector<uint8_t> FlcChunk(uint16_t type, const std::vector<FlcSubChunk> &subs, int pad)
{
    std::vector<uint8_t> out;
    PutU32(&out, 0);
    PutU16(&out, type);
    PutU16(&out, (uint32_t)subs.size());
    // Eight bytes are written so far; the rest of the 16-byte chunk header stays zero.
    out.resize(16, 0);
    for (const auto &sub : subs) {
        int padded = pad != FLC_PAD_NONE && (sub.data.size() & 1);
        // The declared size includes the 6-byte sub-chunk header. A 5-byte payload declares 12
        // with a counted pad and 11 otherwise, though either kind of padding makes it occupy 12.
        PutU32(&out, (uint32_t)(sub.data.size() + 6 + (padded && pad == FLC_PAD_COUNTED ? 1 : 0)));
        PutU16(&out, sub.type);
        out.insert(out.end(), sub.data.begin(), sub.data.end());
        if (padded) out.push_back(0);
    }
    // The chunk's own size includes the pad bytes in both padding modes.
    SetU32(&out, 0, (uint32_t)out.size());
    return out;
}

std::vector<uint8_t> FlcColorPackets(const uint8_t *rgb, int first, int count)
{
    std::vector<uint8_t> out;
    // A single packet skips `first` colours and carries `count`, where 256 does not fit a byte and
    // is stored as 0. `rgb` points at colour 0, not at colour `first`.
    PutU16(&out, 1);
    out.push_back((uint8_t)first);
    out.push_back((uint8_t)(count == 256 ? 0 : count));
    out.insert(out.end(), rgb + first * 3, rgb + (first + count) * 3);
    return out;
}

std::vector<uint8_t> FlcByteRun(const uint8_t *image, int width, int height)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < height; ++y) {
        const uint8_t *row = image + (size_t)y * (size_t)width;
        out.push_back(0);  // packet count: readers do not use it
        int x = 0;
        // A positive count repeats one byte and a negative one announces literals, the opposite of
        // the delta packets below. The row 7 7 7 1 2 becomes 3, 7, then -2, 1, 2.
        while (x < width) {
            int run = 1;
            while (x + run < width && run < 127 && row[x + run] == row[x]) ++run;
            if (run >= 2) {
                out.push_back((uint8_t)run);
                out.push_back(row[x]);
                x += run;
                continue;
            }
            // Literals stop before two equal neighbours, so that those can start a repeat of their
            // own.
            int n = 1;
            while (x + n < width && n < 127 && !(x + n + 1 < width && row[x + n] == row[x + n + 1])) ++n;
            out.push_back((uint8_t)(int8_t)-n);
            out.insert(out.end(), row + x, row + x + n);
            x += n;
        }
    }
    return out;
}

// Word-delta packets of one line (pairs of bytes); returns the packet count.
static int flc_line_packets(const uint8_t *before, const uint8_t *after, int pairs, std::vector<uint8_t> *out)
{
    // `column` is the byte position the packets have reached and `q` the pair being looked at;
    // `column` never passes q * 2.
    int packets = 0, column = 0, q = 0;
    while (q < pairs) {
        if (before[q * 2] == after[q * 2] && before[q * 2 + 1] == after[q * 2 + 1]) {
            ++q;
            continue;
        }
        int gap = q * 2 - column;
        if (gap > 255) {
            // Too far for one skip byte: step 254 bytes and rewrite one unchanged pair.
            out->push_back(254);
            out->push_back(1);
            out->push_back(after[column + 254]);
            out->push_back(after[column + 255]);
            // The skip and the rewritten pair advance 256 bytes while `q` stays, so a gap of 600
            // shrinks to 344 and then 88 before the change itself is written.
            column += 256;
            ++packets;
            continue;
        }
        int run = 1;
        while (q + run < pairs && run < 127 &&
               (before[(q + run) * 2] != after[(q + run) * 2] || before[(q + run) * 2 + 1] != after[(q + run) * 2 + 1]))
            ++run;
        int same = 1;
        while (same < run && after[(q + same) * 2] == after[q * 2] && after[(q + same) * 2 + 1] == after[q * 2 + 1])
            ++same;
        out->push_back((uint8_t)gap);
        // Five equal changed pairs take one pair and the count -5 instead of ten bytes. A single
        // pair would gain nothing and goes out as a literal.
        if (same == run && run >= 2) {
            out->push_back((uint8_t)(int8_t)-run);
            out->push_back(after[q * 2]);
            out->push_back(after[q * 2 + 1]);
        } else {
            out->push_back((uint8_t)run);
            out->insert(out->end(), after + q * 2, after + (q + run) * 2);
        }
        column = (q + run) * 2;
        q += run;
        ++packets;
    }
    return packets;
}

std::vector<uint8_t> FlcDeltaFlc(const uint8_t *previous, const uint8_t *image, int width, int height)
{
    std::vector<uint8_t> out;
    PutU16(&out, 0);
    int lines = 0, skipped = 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t *before = previous + (size_t)y * (size_t)width, *after = image + (size_t)y * (size_t)width;
        // Unchanged lines are only counted. The count is written as a negative word before the
        // next changed line, 0xFFFD for three, so unchanged lines at the bottom leave no trace.
        if (memcmp(before, after, (size_t)width) == 0) {
            ++skipped;
            continue;
        }
        if (skipped) PutU16(&out, (uint16_t)(int16_t)-skipped);
        skipped = 0;
        // The last byte of an odd width belongs to no pair, so it travels in a word of its own
        // ahead of the packet count. That count may then be 0.
        if ((width & 1) && before[width - 1] != after[width - 1]) PutU16(&out, 0x8000u | after[width - 1]);
        std::vector<uint8_t> packets;
        int count = flc_line_packets(before, after, width / 2, &packets);
        PutU16(&out, (uint32_t)count);
        out.insert(out.end(), packets.begin(), packets.end());
        ++lines;
    }
    // Only lines with changes count here, not the skipped ones.
    out[0] = (uint8_t)lines;
    out[1] = (uint8_t)(lines >> 8);
    return out;
}

// Byte-delta packets of one line; the whole line as literals when it needs too many packets.
static void fli_line(const uint8_t *before, const uint8_t *after, int width, std::vector<uint8_t> *out)
{
    std::vector<uint8_t> packets;
    int count = 0, column = 0, x = 0;
    while (x < width) {
        if (before[x] == after[x]) {
            ++x;
            continue;
        }
        // Works like the word form but in single bytes: 255 skipped plus one rewritten make 256,
        // so a gap of 300 leaves 44.
        if (x - column > 255) {
            packets.push_back(255);
            packets.push_back(1);
            packets.push_back(after[column + 255]);
            column += 256;
            ++count;
            continue;
        }
        int run = 1;
        while (x + run < width && run < 127 && before[x + run] != after[x + run]) ++run;
        int same = 1;
        while (same < run && after[x + same] == after[x]) ++same;
        packets.push_back((uint8_t)(x - column));
        if (same == run && run >= 2) {
            packets.push_back((uint8_t)(int8_t)-run);
            packets.push_back(after[x]);
        } else {
            packets.push_back((uint8_t)run);
            packets.insert(packets.end(), after + x, after + x + run);
        }
        x += run;
        column = x;
        ++count;
    }
    // The packet count has to fit one byte. With every second pixel changed, a width of 640 needs
    // 320 packets; rewriting the whole line takes 6.
    if (count > 255) {
        packets.clear();
        count = 0;
        for (x = 0; x < width; x += 127, ++count) {
            int n = width - x < 127 ? width - x : 127;
            packets.push_back(0);
            packets.push_back((uint8_t)n);
            packets.insert(packets.end(), after + x, after + x + n);
        }
    }
    out->push_back((uint8_t)count);
    out->insert(out->end(), packets.begin(), packets.end());
}

std::vector<uint8_t> FlcDeltaFli(const uint8_t *previous, const uint8_t *image, int width, int height)
{
    // Only the span from the first to the last changed line is coded; an unchanged line inside it
    // costs a single zero count.
    int first = -1, last = -1;
    for (int y = 0; y < height; ++y) {
        if (memcmp(previous + (size_t)y * (size_t)width, image + (size_t)y * (size_t)width, (size_t)width) != 0) {
            if (first < 0) first = y;
            last = y;
        }
    }
    std::vector<uint8_t> out;
    PutU16(&out, first < 0 ? 0 : (uint32_t)first);
    PutU16(&out, first < 0 ? 0 : (uint32_t)(last - first + 1));
    // Without the test on `first`, two identical images would enter the loop at y = -1 and read
    // before their data.
    for (int y = first; first >= 0 && y <= last; ++y)
        fli_line(previous + (size_t)y * (size_t)width, image + (size_t)y * (size_t)width, width, &out);
    return out;
}

std::vector<uint8_t> FlcAnimation(uint16_t magic, int width, int height,
                                  const std::vector<std::vector<uint8_t>> &frames, const uint8_t *rgb_palette)
{
    // At least one frame is required, since the first and last are read unconditionally, and the
    // palette must hold 768 bytes.
    std::vector<std::vector<uint8_t>> chunks;
    chunks.push_back(FlcChunk(FLC_CHUNK_PREFIX, {}));
    uint16_t colour_type = magic == FLC_MAGIC_FLI ? FLC_SUB_COLOR_64 : FLC_SUB_COLOR_256;
    chunks.push_back(FlcChunk(FLC_CHUNK_FRAME,
                              {{colour_type, FlcColorPackets(rgb_palette, 0, 256)},
                               {FLC_SUB_BYTE_RUN, FlcByteRun(frames[0].data(), width, height)}},
                              FLC_PAD_COUNTED));
    // Sub-chunk type and encoder are chosen together, because the two delta forms are laid out
    // differently.
    auto delta = [&](const std::vector<uint8_t> &a, const std::vector<uint8_t> &b) {
        if (magic == FLC_MAGIC_FLI)
            return FlcSubChunk{FLC_SUB_DELTA_FLI, FlcDeltaFli(a.data(), b.data(), width, height)};
        return FlcSubChunk{FLC_SUB_DELTA_FLC, FlcDeltaFlc(a.data(), b.data(), width, height)};
    };
    for (size_t i = 1; i < frames.size(); ++i)
        chunks.push_back(FlcChunk(FLC_CHUNK_FRAME, {delta(frames[i - 1], frames[i])}, FLC_PAD_COUNTED));
    // The ring frame back to the first.
    chunks.push_back(FlcChunk(FLC_CHUNK_FRAME, {delta(frames.back(), frames[0])}, FLC_PAD_COUNTED));
    return FlcFile(magic, (uint16_t)frames.size(), (uint16_t)width, (uint16_t)height, chunks);
}

}  // namespace formats
