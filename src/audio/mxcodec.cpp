/*
 * Parses and builds sound headers, codes 16-bit samples in two schemes, and makes and searches
 * sync maps. MxParseSoundHeader feeds the container writer, which copies the header as it stands
 * and passes the samples to MxVimaEncode, which picks a scheme by mode. MxVimaDecodeBlock tells
 * the schemes apart from the first bytes of a block. The ADPCM decoder and encoder share the step
 * tables, apply_code and next_index, so both predictors move alike, and each fills the shared
 * decode table on first use. Multi-byte fields in coded blocks, containers and sync maps are
 * big-endian.
 */
#include "audio/mxcodec.h"

#include <string.h>

#include "platform/log.h"

const int32_t g_vimaStepTable[MX_VIMA_STEPS] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767,
};

// Code width by step index, sign bit included. It grows from 4 to 7 bits as the steps grow, so
// loud passages get more magnitude bits. Encoder and decoder both read the width from the current
// index, so it is never stored in the stream.
const uint8_t g_vimaCodeBits[MX_VIMA_STEPS] = {
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 6,
    6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
};

// Index change by code, one table for each width: small magnitudes move the index down by 1, the
// largest move it up by 6. Both halves are equal because the sign has no influence, and next_index
// looks up by magnitude alone.
static const int8_t k_adjust4[16] = {-1, -1, -1, -1, 1, 2, 4, 6, -1, -1, -1, -1, 1, 2, 4, 6};
static const int8_t k_adjust5[32] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 1, 1, 2, 2, 4, 5, 6,
                                     -1, -1, -1, -1, -1, -1, -1, -1, 1, 1, 1, 2, 2, 4, 5, 6};
static const int8_t k_adjust6[64] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 5, 5, 6, 6,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 5, 5, 6, 6,
};
static const int8_t k_adjust7[128] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, 1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  2,  2,  2,  2,  2,  2,  2,  2,  4,  4,
    4,  4,  4,  4,  5,  5,  5,  5,  6,  6,  6,  6,  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1,  1,  1,  1,  1,  1,  1,  1,
    1,  1,  2,  2,  2,  2,  2,  2,  2,  2,  4,  4,  4,  4,  4,  4,  5,  5,  5,  5,  6,  6,  6,  6,
};
// Indexed by code width. Widths 0 to 3 are null, since g_vimaCodeBits holds only 4 to 7; a new
// width there needs a table here.
const int8_t *const g_vimaStepAdjust[8] = {nullptr,   nullptr,   nullptr,   nullptr,
                                           k_adjust4, k_adjust5, k_adjust6, k_adjust7};

// The sum of the step fractions that a 6-bit pattern selects, by step index. It is filled by
// build_decode_table and must be ready before apply_code runs, so both the decoder and the encoder
// check g_vimaTableInit first.
uint16_t g_vimaDecodeTable[MX_VIMA_STEPS][MX_VIMA_PATTERNS];
uint8_t g_vimaTableInit;

uint16_t MxReadBE16(const uint8_t *p) { return (uint16_t)((p[0] << 8) | p[1]); }
uint32_t MxReadBE32(const uint8_t *p)
{
    return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
}
void MxWriteBE32(uint8_t *p, uint32_t value)
{
    p[0] = (uint8_t)(value >> 24);
    p[1] = (uint8_t)(value >> 16);
    p[2] = (uint8_t)(value >> 8);
    p[3] = (uint8_t)value;
}

static uint32_t read_le32(const uint8_t *p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
static uint16_t read_le16(const uint8_t *p) { return (uint16_t)(p[0] | (p[1] << 8)); }
static void write_be16(uint8_t *p, uint32_t value)
{
    p[0] = (uint8_t)(value >> 8);
    p[1] = (uint8_t)value;
}
static void write_le16(uint8_t *p, uint32_t value)
{
    p[0] = (uint8_t)value;
    p[1] = (uint8_t)(value >> 8);
}
static void write_le32(uint8_t *p, uint32_t value)
{
    write_le16(p, value & 0xFFFF);
    write_le16(p + 2, value >> 16);
}
// Stores in the machine's byte order and keeps the low 16 bits of the value. The memcpy lets the
// destination have any alignment.
static void put_sample(uint8_t *destination, size_t index, int32_t value)
{
    int16_t sample = (int16_t)value;
    memcpy(destination + index * 2, &sample, 2);
}

// ---- Header parsing ------------------------------------------------------------------------------

// What the parser found, copied to the caller's outputs only on success.
struct ParsedHeader {
    int32_t kind, rate, bits, channels, dataSize;
    const uint8_t *sync;
    int32_t syncSize;
};

// Compares by subtraction once the offset is known to be within the size, so a huge length from a
// file cannot wrap round and pass.
static int fits(size_t size, uint64_t offset, uint64_t bytes) { return offset <= size && bytes <= size - offset; }

// The header is 26 little-endian bytes, followed by a sync table whose length is at offset 22,
// then the samples. A zero table length is reported as no sync at all.
static const uint8_t *parse_zorv(const uint8_t *p, size_t size, ParsedHeader *out)
{
    if (!fits(size, 0, 26)) return nullptr;
    uint32_t table = read_le32(p + 22);
    if (!fits(size, 26, table)) return nullptr;
    out->kind = MX_SOUND_ZORV;
    out->rate = (int32_t)read_le32(p + 6);
    out->bits = (int32_t)read_le32(p + 10);
    out->channels = (int32_t)read_le32(p + 14);
    out->dataSize = (int32_t)read_le32(p + 18);
    out->sync = table ? p + 26 : nullptr;
    out->syncSize = (int32_t)table;
    return p + 26 + table;
}

// Expects the format chunk first, at offset 12, and takes its fields from fixed places; only
// format tag 1, plain PCM, is accepted. The chunk walk stops at "data", so a "sync" chunk is found
// only when it comes before the samples.
static const uint8_t *parse_riff(const uint8_t *p, size_t size, int in_container, ParsedHeader *out)
{
    if (!fits(size, 0, 36) || read_le16(p + 20) != 1) return nullptr;
    uint64_t end = 8 + (uint64_t)read_le32(p + 4);
    // The walk is held to the smaller of the stated length and the real buffer.
    if (end > size) end = size;
    out->kind = in_container ? MX_SOUND_MCMP_RIFF : MX_SOUND_RIFF;
    out->channels = read_le16(p + 22);
    out->rate = (int32_t)read_le32(p + 24);
    out->bits = read_le16(p + 34);
    for (uint64_t at = 12; at + 8 <= end;) {
        uint32_t bytes = read_le32(p + at + 4);
        if (memcmp(p + at, "data", 4) == 0) {
            out->dataSize = (int32_t)bytes;
            return p + at + 8;
        }
        if (memcmp(p + at, "sync", 4) == 0) {
            if (at + 8 + bytes > end) return nullptr;
            out->sync = p + at + 8;
            out->syncSize = (int32_t)bytes;
        }
        // The position is 64 bits wide, so a chunk length near 4 GB moves it past the end and ends
        // the loop instead of wrapping back.
        at += 8 + (uint64_t)bytes;
    }
    return nullptr;
}

// The map length at offset 12 counts from offset 16, and an 8-byte data tag and size follow the
// map. With the 56-byte map of build_melv the size is at 76 and the samples at 80.
static const uint8_t *parse_melv(const uint8_t *p, size_t size, int in_container, ParsedHeader *out)
{
    if (!fits(size, 0, 44)) return nullptr;
    uint64_t map = MxReadBE32(p + 12);
    if (!fits(size, 24, map)) return nullptr;
    out->kind = in_container ? MX_SOUND_MCMP_MELV : MX_SOUND_MELV;
    out->bits = (int32_t)MxReadBE32(p + 32);
    out->rate = (int32_t)MxReadBE32(p + 36);
    out->channels = (int32_t)MxReadBE32(p + 40);
    out->dataSize = (int32_t)MxReadBE32(p + 20 + map);
    return p + 24 + map;
}

// Takes the low byte of the exponent of the 80-bit rate, which is enough to tell the three rates
// build_aiff writes. Every other value reads as 22,050.
static int32_t aiff_rate(uint8_t exponent)
{
    if (exponent == 14) return 44100;
    if (exponent == 12) return 11025;
    return 22050;
}

static const uint8_t *parse_aiff(const uint8_t *p, size_t size, ParsedHeader *out)
{
    if (!fits(size, 0, 38)) return nullptr;
    uint64_t end = 8 + (uint64_t)MxReadBE32(p + 4);
    if (end > size) end = size;
    out->kind = MX_SOUND_AIFF;
    out->channels = p[21];
    out->bits = p[27];
    out->rate = aiff_rate(p[29]);
    for (uint64_t at = 12; at + 8 <= end;) {
        uint32_t bytes = MxReadBE32(p + at + 4);
        if (memcmp(p + at, "SSND", 4) == 0) {
            if (at + 16 > end) return nullptr;
            // The chunk length includes two 4-byte words ahead of the samples, so 8 comes off the
            // size and the samples start 16 bytes after the tag. A length below 8 counts as no
            // data.
            out->dataSize = bytes < 8 ? 0 : (int32_t)(bytes - 8);
            return p + at + 16;
        }
        at += 8 + (uint64_t)bytes;
    }
    return nullptr;
}

// Returns the first byte after the header, or null. Each output pointer may be null. On failure
// kind, sync and sync_size are cleared but the other outputs keep their old values, so callers
// preset them. The data size is the header's own claim and is not compared with the buffer; a
// caller that reads samples must check it, as MxEncodeSoundToMcmp does.
const uint8_t *MxParseSoundHeader(const uint8_t *sound, size_t size, int32_t *kind, int32_t *rate, int32_t *bits,
                                  int32_t *channels, int32_t *reserved, int32_t *data_size, const uint8_t **sync,
                                  int32_t *sync_size)
{
    if (kind) *kind = 0;
    if (sync) *sync = nullptr;
    if (sync_size) *sync_size = 0;
    if (!sound) return nullptr;
    const uint8_t *p = sound;
    int in_container = 0;
    // In a container the sound's own header follows the entry table and the name list and is read
    // in place, which requires it to be stored uncoded. The pointer returned then leads to coded
    // data, while the data size is still the one the inner header states.
    if (size >= 6 && memcmp(p, "MCMP", 4) == 0) {
        uint64_t names_at = 6 + (uint64_t)MX_MCMP_ENTRY_BYTES * MxReadBE16(p + 4);
        if (!fits(size, names_at, 2)) return nullptr;
        uint64_t block0 = names_at + 2 + MxReadBE16(p + names_at);
        if (block0 > size) return nullptr;
        p += block0;
        size -= (size_t)block0;
        in_container = 1;
    }
    // Results gather here first, so a parser that fails halfway leaves nothing of its findings in
    // the caller's outputs.
    ParsedHeader found = {};
    const uint8_t *samples = nullptr;
    if (size >= 6 && memcmp(p, "Zorv", 4) == 0 && p[4] == 'W' && p[5] == 'V')
        samples = parse_zorv(p, size, &found);
    else if (size >= 16 && memcmp(p, "RIFF", 4) == 0 && memcmp(p + 8, "WAVEfmt ", 8) == 0)
        samples = parse_riff(p, size, in_container, &found);
    else if (size >= 20 && memcmp(p, "Melv", 4) == 0 && memcmp(p + 16, "FRMT", 4) == 0)
        samples = parse_melv(p, size, in_container, &found);
    else if (!in_container && size >= 16 && memcmp(p, "FORM", 4) == 0 && memcmp(p + 8, "AIFFCOMM", 8) == 0)
        samples = parse_aiff(p, size, &found);
    if (!samples) return nullptr;
    if (kind) *kind = found.kind;
    if (rate) *rate = found.rate;
    if (bits) *bits = found.bits;
    if (channels) *channels = found.channels;
    if (reserved) *reserved = 0;
    if (data_size) *data_size = found.dataSize;
    if (sync) *sync = found.sync;
    if (sync_size) *sync_size = found.syncSize;
    return samples;
}

// ---- VIMA decoding -------------------------------------------------------------------------------

static void build_decode_table(void)
{
    // Bit 5 of the pattern adds the whole step, bit 4 half of it, down to bit 0 for a
    // thirty-second. The largest sum, 64,506 for step 32767 with all six bits set, still fits 16
    // bits.
    for (int x = 0; x < MX_VIMA_STEPS; x++)
        for (int pattern = 0; pattern < MX_VIMA_PATTERNS; pattern++) {
            int32_t sum = 0;
            for (int k = 0; k < 6; k++)
                if (pattern & (0x20 >> k)) sum += g_vimaStepTable[x] >> k;
            g_vimaDecodeTable[x][pattern] = (uint16_t)sum;
        }
    g_vimaTableInit = 1;
}

// Most significant bit first; bytes past the stream read as 0.
struct BitReader {
    const uint8_t *data;
    size_t size;
    uint64_t position;
};

static uint8_t byte_at(const uint8_t *data, size_t size, uint64_t index) { return index < size ? data[index] : 0; }

// Takes up to 16 bits. The 24-bit window covers the worst case of 7 bits already used plus 16
// wanted. At bit position 5 with a count of 4 the window is shifted right by 15. The position
// advances even past the end, where zeros are read.
static uint32_t read_bits(BitReader *r, int count)
{
    uint64_t at = r->position >> 3;
    uint32_t window;
    if (at + 3 <= r->size)
        window = ((uint32_t)r->data[at] << 16) | ((uint32_t)r->data[at + 1] << 8) | r->data[at + 2];
    else
        window = ((uint32_t)byte_at(r->data, r->size, at) << 16) | ((uint32_t)byte_at(r->data, r->size, at + 1) << 8) |
                 byte_at(r->data, r->size, at + 2);
    uint32_t value = (window >> (24 - (int)(r->position & 7) - count)) & ((1u << count) - 1);
    r->position += (uint64_t)count;
    return value;
}

void MxVimaResetState(MxVimaState *state) { memset(state, 0, sizeof *state); }

// The predictor after one code; shared with the encoder so both stay in step.
static int32_t apply_code(int32_t x, int32_t p, int32_t width, uint32_t sign, uint32_t m)
{
    // The magnitude is moved to the top of the 6-bit pattern, so one table serves all widths. For
    // step 16, width 4 and magnitude 5 (binary 101), the table gives 16 + 4 = 20.
    int32_t delta = g_vimaDecodeTable[x][m << (7 - width)];
    // Adds half of the smallest fraction the code can express, to land mid-interval: in the same
    // example 16 >> 3 = 2, making 22. Magnitude 0 adds nothing, so silence stays still.
    if (m) delta += g_vimaStepTable[x] >> (width - 1);
    if (sign) return p - delta < -32768 ? -32768 : p - delta;
    return p + delta > 32767 ? 32767 : p + delta;
}

// The result is held to the table's range, so it can index the step tables directly.
static int32_t next_index(int32_t x, int32_t width, uint32_t m)
{
    x += g_vimaStepAdjust[width][m];
    return x < 0 ? 0 : (x > MX_VIMA_STEPS - 1 ? MX_VIMA_STEPS - 1 : x);
}

// Decodes all samples of the first channel, then all of the second, from one bit stream with no
// alignment between them, and interleaves them on output. The destination needs 2 bytes for each
// sample of each channel. The return value is the stream bytes used, rounded up; it can exceed
// stream_size, because a short stream is read on as zeros. A bad channel count or no samples
// returns 0, after any reset of the state.
uint64_t MxVimaDecodeAdpcm(MxVimaState *state, uint8_t *destination, const uint8_t *stream, size_t stream_size,
                           int32_t samples_per_channel, int32_t channels, int keep_state)
{
    if (!g_vimaTableInit) build_decode_table();
    if (!keep_state) MxVimaResetState(state);
    if (channels < 1 || channels > 2 || samples_per_channel <= 0) return 0;
    BitReader reader = {stream, stream_size, 0};
    for (int32_t c = 0; c < channels; c++) {
        // The index can come straight from a block header, so it is limited before it reaches the
        // tables.
        int32_t x = state->index[c] > MX_VIMA_STEPS - 1 ? MX_VIMA_STEPS - 1 : state->index[c];
        int32_t p = state->predictor[c];
        for (int32_t i = 0; i < samples_per_channel; i++) {
            int32_t width = g_vimaCodeBits[x];
            uint32_t code = read_bits(&reader, width);
            uint32_t sign = code >> (width - 1);
            uint32_t m = code & ((1u << (width - 1)) - 1);
            // A magnitude of all ones is an escape: the next 16 bits are the sample itself and
            // replace the predictor. The index still moves by that magnitude's entry, as it does
            // in the encoder.
            if (m == (1u << (width - 1)) - 1)
                p = (int16_t)read_bits(&reader, 16);
            else
                p = apply_code(x, p, width, sign, m);
            put_sample(destination, (size_t)i * (size_t)channels + (size_t)c, p);
            x = next_index(x, width, m);
        }
        state->index[c] = (uint8_t)x;
        state->predictor[c] = (int16_t)p;
    }
    return (reader.position + 7) >> 3;
}

// Decodes one chunk and returns the bytes it took. Bytes 0 and 1 hold the length, which the caller
// checks; byte 2 holds the left shift in its high four bits and the right shift in its low four.
// Each code is one signed byte scaled by its channel's shift.
int32_t MxDecodeWvsm(uint8_t *destination, const uint8_t *chunk, size_t chunk_size, int32_t output_bytes)
{
    // A tail too short for a sample still has its 3-byte chunk header, which MxVimaEncodeStats
    // writes for it, so this count keeps both sides in step.
    if (output_bytes < 2) return 3;
    uint8_t shifts = byte_at(chunk, chunk_size, 2);
    int shift[2] = {shifts >> 4, shifts & 15};
    // Rounds up to whole left and right pairs: 6 output bytes are 3 samples, so 2 pairs are read
    // and the fourth code is used up but not stored.
    int32_t frames = ((output_bytes / 2 - 1) / 2) + 1;
    int32_t samples_room = output_bytes / 2;
    uint64_t at = 3;
    for (int32_t f = 0; f < frames; f++)
        for (int c = 0; c < 2; c++) {
            int8_t v = (int8_t)byte_at(chunk, chunk_size, at++);
            int32_t sample;
            // The value -128 never occurs as a code; it marks a full 16-bit sample in the next two
            // bytes, to which no shift applies.
            if (v == -128) {
                sample = (int16_t)((byte_at(chunk, chunk_size, at) << 8) | byte_at(chunk, chunk_size, at + 1));
                at += 2;
            } else {
                sample = (int32_t)v << shift[c];
            }
            // An odd count of output samples leaves the last right code without a place.
            if (f * 2 + c < samples_room) put_sample(destination, (size_t)(f * 2 + c), sample);
        }
    return (int32_t)at;
}

// Byte 0 is left out of the comparison because the caller has already used its top bit to choose
// the two-channel path.
static int is_wvsm(const uint8_t *packed, size_t size)
{
    static const uint8_t signature[9] = {0x11, 0x11, 0x64, 0x22, 0x22, 'W', 'V', 'S', 'M'};
    return size >= 10 && memcmp(packed + 1, signature, 9) == 0;
}

// A clear top bit in the first byte means one channel with a 3-byte header of index and predictor.
// A set top bit means either scheme with two channels, the first index stored complemented: 0xFF
// stands for index 0. Returns the bytes used, or 0 when no output is wanted.
uint64_t MxVimaDecodeBlock(MxVimaState *state, uint8_t *destination, const uint8_t *packed, size_t packed_size,
                           int32_t output_bytes)
{
    if (output_bytes <= 0) return 0;
    uint8_t first = byte_at(packed, packed_size, 0);
    if (!(first & 0x80)) {
        state->index[0] = first;
        state->predictor[0] = (int16_t)((byte_at(packed, packed_size, 1) << 8) | byte_at(packed, packed_size, 2));
        return 3 + MxVimaDecodeAdpcm(state, destination, packed + (packed_size < 3 ? packed_size : 3),
                                     packed_size < 3 ? 0 : packed_size - 3, output_bytes / 2, 1, 1);
    }
    state->index[0] = (uint8_t)~first;
    state->predictor[0] = (int16_t)((byte_at(packed, packed_size, 1) << 8) | byte_at(packed, packed_size, 2));
    state->index[1] = byte_at(packed, packed_size, 3);
    state->predictor[1] = (int16_t)((byte_at(packed, packed_size, 4) << 8) | byte_at(packed, packed_size, 5));
    // The signature occupies the same bytes as the two-channel header, so state has already taken
    // values from it by now. The chunk decoder does not use them.
    if (is_wvsm(packed, packed_size)) {
        uint64_t at = MX_WVSM_HEADER_BYTES;
        int sound = 1;
        for (int32_t done = 0; done < output_bytes;) {
            int32_t n = output_bytes - done < MX_WVSM_CHUNK_BYTES ? output_bytes - done : MX_WVSM_CHUNK_BYTES;
            // Once the input is used up, the chunk pointer stays at the end with size 0, so the
            // remaining output is made from zero bytes without reading beyond the block.
            const uint8_t *chunk = at < packed_size ? packed + at : packed + packed_size;
            const uint64_t stated =
                2 + ((uint32_t)byte_at(packed, packed_size, at) << 8 | byte_at(packed, packed_size, at + 1));
            const uint64_t took =
                (uint64_t)MxDecodeWvsm(destination + done, chunk, at < packed_size ? packed_size - at : 0, n);
            // Each chunk begins with its own length: codes that end elsewhere were damaged.
            sound &= took == stated;
            at += took;
            done += n;
        }
        // All output is written even when a chunk length disagrees. The extra 1 is the only sign
        // of it: the result then differs from the bytes really used.
        return sound ? at : at + 1;
    }
    return 6 + MxVimaDecodeAdpcm(state, destination, packed + (packed_size < 6 ? packed_size : 6),
                                 packed_size < 6 ? 0 : packed_size - 6, output_bytes / 4, 2, 1);
}

// ---- Header and map building ---------------------------------------------------------------------

static uint8_t *put_tag(uint8_t *p, const char *tag)
{
    memcpy(p, tag, 4);
    return p + 4;
}
static uint8_t *put_be32(uint8_t *p, uint32_t value)
{
    MxWriteBE32(p, value);
    return p + 4;
}
static uint8_t *put_le16(uint8_t *p, uint32_t value)
{
    write_le16(p, value);
    return p + 2;
}
static uint8_t *put_le32(uint8_t *p, uint32_t value)
{
    write_le32(p, value);
    return p + 4;
}

// Writes 80 bytes. The map length of 56 covers everything between its own length field and the
// "DATA" tag, which is what parse_melv relies on to find the size and the samples.
static int32_t build_melv(uint8_t *d, int32_t rate, int32_t bits, int32_t channels, uint32_t data)
{
    uint8_t *p = put_tag(d, "Melv");
    p = put_be32(p, 80 + data);
    p = put_be32(put_tag(p, "MAP "), 56);
    p = put_be32(put_tag(p, "FRMT"), 20);
    p = put_be32(put_be32(p, 80), 0);
    p = put_be32(put_be32(put_be32(p, (uint32_t)bits), (uint32_t)rate), (uint32_t)channels);
    p = put_be32(put_be32(put_be32(put_tag(p, "REGN"), 8), 80), data);
    p = put_be32(put_be32(put_tag(p, "STOP"), 4), 80 + data);
    p = put_be32(put_tag(p, "DATA"), data);
    return (int32_t)(p - d);
}

static int32_t build_riff(uint8_t *d, int32_t rate, int32_t bits, int32_t channels, uint32_t data, const uint8_t *sync)
{
    // The size of the sync map comes from its own entry count, since no length is passed in; the
    // map must be complete. Three entries make 20 bytes, or 28 with tag and length, so the header
    // grows from 44 to 72 bytes.
    uint32_t sync_bytes = sync ? 8 + 4 * MxReadBE32(sync + 4) : 0;
    uint32_t chunk = sync ? 8 + sync_bytes : 0;
    uint8_t *p = put_le32(put_tag(d, "RIFF"), 36 + data + chunk);
    p = put_le32(put_tag(put_tag(p, "WAVE"), "fmt "), 16);
    p = put_le32(put_le16(put_le16(p, 1), (uint32_t)channels), (uint32_t)rate);
    p = put_le32(p, (uint32_t)(rate * channels * bits / 8));
    p = put_le16(put_le16(p, (uint32_t)(channels * bits / 8)), (uint32_t)bits);
    if (sync) {
        p = put_le32(put_tag(p, "sync"), sync_bytes);
        memcpy(p, sync, sync_bytes);
        p += sync_bytes;
    }
    p = put_le32(put_tag(p, "data"), data);
    return (int32_t)(p - d);
}

static int32_t build_aiff(uint8_t *d, int32_t rate, int32_t bits, int32_t channels, uint32_t data)
{
    int32_t frame_bytes = channels * bits / 8;
    uint8_t *p = put_be32(put_tag(d, "FORM"), 54 + data);
    p = put_be32(put_tag(put_tag(p, "AIFF"), "COMM"), 18);
    write_be16(p, (uint32_t)channels);
    // The count of sample frames, not bytes. A frame size of 0 gives 0 instead of a division by
    // zero.
    p = put_be32(p + 2, frame_bytes > 0 ? data / (uint32_t)frame_bytes : 0);
    write_be16(p, (uint32_t)bits);
    p += 2;
    // The 80-bit float: exponent 0x400C/D/E and mantissa 0xAC44 << 48 for 11,025/22,050/44,100.
    static const uint8_t k_rate_tail[8] = {0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    p[0] = 0x40;
    // Any rate other than 11,025 and 44,100 is written as 22,050, matching the fallback in
    // aiff_rate.
    p[1] = rate == 11025 ? 12 : (rate == 44100 ? 14 : 13);
    memcpy(p + 2, k_rate_tail, 8);
    p += 10;
    p = put_be32(put_tag(p, "SSND"), data + 8);
    p = put_be32(put_be32(p, 0), 0);
    return (int32_t)(p - d);
}

// Writes only the header, without samples, and returns its length; other kinds return 0. The
// destination must have room for 80, 44 or 54 bytes by kind, plus the sync chunk for RIFF, as no
// capacity is checked.
int32_t MxBuildMap(uint8_t *destination, int32_t kind, int32_t rate, int32_t bits, int32_t channels, int32_t data_size,
                   const uint8_t *sync)
{
    switch (kind) {
        case MX_SOUND_MELV:
            return build_melv(destination, rate, bits, channels, (uint32_t)data_size);
        case MX_SOUND_RIFF:
            return build_riff(destination, rate, bits, channels, (uint32_t)data_size, sync);
        case MX_SOUND_AIFF:
            return build_aiff(destination, rate, bits, channels, (uint32_t)data_size);
        default:
            return 0;
    }
}

// ---- Encoding ------------------------------------------------------------------------------------

static int32_t wvsm_code(int32_t sample, int shift)
{
    int32_t moved = sample;
    if (shift > 0) moved += sample >= 0 ? (1 << (shift - 1)) : -(1 << (shift - 1));
    // Without this limit, rounding could push a full-scale sample out of code range: at shift 8,
    // 32767 + 128 would give 128, while the limited value gives 127.
    if (moved > 32767) moved = 32767;
    if (moved < -32767) moved = -32767;
    // Toward zero: a plain arithmetic shift would round negative samples down a further step.
    return moved / (1 << shift);
}

// Counts the samples whose code would not fit in -127 to 127. Shift 8 or more never gives any,
// since 32767 / 256 is 127.
static int32_t wvsm_escapes(const int32_t *samples, int32_t count, int shift)
{
    int32_t escapes = 0;
    for (int32_t i = 0; i < count; i++) {
        int32_t code = wvsm_code(samples[i], shift);
        if (code < -127 || code > 127) escapes++;
    }
    return escapes;
}

// Encodes one chunk of interleaved sample pairs and returns its size; input past one chunk is
// ignored. It finds the smallest shift for each channel that needs no escapes, then trades escapes
// for finer shifts within a budget. The destination needs 3 bytes plus up to 3 for each sample,
// counting the padded one. The diagnostics file may be null.
int32_t MxVimaEncodeStats(uint8_t *destination, const uint8_t *samples, int32_t bytes, FILE *diagnostics)
{
    if (bytes > MX_WVSM_CHUNK_BYTES) bytes = MX_WVSM_CHUNK_BYTES;
    int32_t frames = bytes < 2 ? 0 : ((bytes / 2 - 1) / 2) + 1;
    int32_t channel[2][MX_WVSM_CHUNK_BYTES / 4];
    for (int32_t f = 0; f < frames; f++)
        for (int c = 0; c < 2; c++) {
            int32_t at = (f * 2 + c) * 2;
            // When the input ends on a left sample, the missing right one is coded as 0, and the
            // decoder drops it.
            channel[c][f] = at + 1 < bytes ? (int16_t)read_le16(samples + at) : 0;
        }
    int shift[2];
    int32_t escapes[2];
    for (int c = 0; c < 2; c++) {
        shift[c] = 0;
        while (shift[c] < 15 && wvsm_escapes(channel[c], frames, shift[c]) > 0) shift[c]++;
        escapes[c] = wvsm_escapes(channel[c], frames, shift[c]);
    }
    int32_t used = escapes[0] + escapes[1];
    int32_t saved[2] = {0, 0};
    for (;;) {
        int32_t cost[2] = {INT32_MAX, INT32_MAX};
        // The cost is the number of extra escapes one step less of shift would bring. A channel
        // already at shift 0 keeps INT32_MAX and cannot be picked; equal costs go to the right
        // channel.
        for (int c = 0; c < 2; c++)
            if (shift[c] > 0) cost[c] = wvsm_escapes(channel[c], frames, shift[c] - 1) - escapes[c];
        int pick = cost[1] <= cost[0] ? 1 : 0;
        // The INT32_MAX test must come first, as adding that value to used would overflow.
        if (cost[pick] == INT32_MAX || used + cost[pick] > MX_WVSM_ESCAPE_BUDGET) break;
        used += cost[pick];
        escapes[pick] += cost[pick];
        shift[pick]--;
        saved[pick]++;
    }
    uint8_t *p = destination + 3;
    for (int32_t f = 0; f < frames; f++)
        for (int c = 0; c < 2; c++) {
            int32_t code = wvsm_code(channel[c][f], shift[c]);
            if (code >= -127 && code <= 127) {
                *p++ = (uint8_t)(int8_t)code;
            } else {
                *p++ = 0x80;
                write_be16(p, (uint32_t)(uint16_t)channel[c][f]);
                p += 2;
            }
        }
    int32_t size = (int32_t)(p - destination);
    // The stored length leaves out its own two bytes, which MxVimaDecodeBlock adds back when it
    // checks a chunk.
    write_be16(destination, (uint32_t)(size - 2));
    destination[2] = (uint8_t)((shift[0] << 4) | shift[1]);
    if (diagnostics) {
        for (int c = 0; c < 2; c++) {
            fprintf(diagnostics, "%c:", c ? 'R' : 'L');
            for (int s = 0; s < 16; s++) fprintf(diagnostics, " %d", wvsm_escapes(channel[c], frames, s));
            fprintf(diagnostics, "\n");
        }
        fprintf(diagnostics, "%d escape slots used, %dL/%dR bits saved\n\n", used, saved[0], saved[1]);
    }
    return size;
}

// Bits most significant first into a bounded buffer; 0 once it overflows.
struct BitWriter {
    uint8_t *data;
    size_t capacity;
    uint64_t position;
    int overflow;
};

// Bits are both set and cleared, so the buffer needs no zeroing beforehand. At the end of the
// capacity it flags overflow and drops the rest without writing.
static void write_bits(BitWriter *w, uint32_t value, int count)
{
    for (int i = count - 1; i >= 0; i--) {
        uint64_t at = w->position >> 3;
        if (at >= w->capacity) {
            w->overflow = 1;
            return;
        }
        uint8_t bit = (uint8_t)(0x80 >> (w->position & 7));
        if ((value >> i) & 1)
            w->data[at] |= bit;
        else
            w->data[at] &= (uint8_t)~bit;
        w->position++;
    }
}

// Writes one ADPCM block in the layout MxVimaDecodeAdpcm reads, one whole channel after the other;
// frames counts the samples of each channel. Returns the block size, or 0 for bad arguments or
// lack of room, in which case the destination may be partly written.
int32_t MxVimaEncodeBlock(uint8_t *destination, size_t capacity, const uint8_t *samples, int32_t frames,
                          int32_t channels)
{
    if (!g_vimaTableInit) build_decode_table();
    if (channels < 1 || channels > 2 || frames < 0) return 0;
    size_t header = (size_t)channels * 3;
    if (capacity < header) return 0;
    memset(destination, 0, header);
    // Both channels start at index 0 and predictor 0; byte 0 of a stereo block is complemented.
    if (channels == 2) destination[0] = 0xFF;
    BitWriter writer = {destination + header, capacity - header, 0, 0};
    for (int32_t c = 0; c < channels; c++) {
        int32_t x = 0;
        int32_t p = 0;
        for (int32_t i = 0; i < frames; i++) {
            int32_t sample = (int16_t)read_le16(samples + ((size_t)i * (size_t)channels + (size_t)c) * 2);
            int32_t width = g_vimaCodeBits[x];
            int32_t step = g_vimaStepTable[x];
            int32_t diff = sample - p;
            uint32_t sign = diff < 0 ? 1 : 0;
            int32_t rest = diff < 0 ? -diff : diff;
            uint32_t m = 0;
            // Takes the step and its halves greedily from the difference. A difference of 20 at
            // step 16 and width 4 takes 16, skips 8 and takes 4, giving magnitude 5.
            for (int32_t b = 0; b < width - 1; b++)
                if (rest >= (step >> b)) {
                    m |= 1u << (width - 2 - b);
                    rest -= step >> b;
                }
            uint32_t escape = (1u << (width - 1)) - 1;
            write_bits(&writer, (sign << (width - 1)) | m, width);
            if (m == escape) {
                write_bits(&writer, (uint32_t)(uint16_t)sample, 16);
                p = sample;
            } else {
                // The predictor follows what the decoder will rebuild, not the true sample, so
                // coding errors are corrected by later codes and do not pile up.
                p = apply_code(x, p, width, sign, m);
            }
            x = next_index(x, width, m);
        }
    }
    if (writer.overflow) return 0;
    return (int32_t)(header + ((writer.position + 7) >> 3));
}

// Modes above 2 select ADPCM with mode - 2 channels: 3 is mono, 4 stereo. Lower modes give the
// chunked scheme, which pairs neighbouring samples whatever the real channel count. Returns the
// bytes written, or 0 on failure.
int32_t MxVimaEncode(uint8_t *destination, size_t capacity, const uint8_t *samples, int32_t bytes, int32_t mode)
{
    if (bytes < 0) return 0;
    if (mode > 2) {
        int32_t channels = mode - 2;
        return MxVimaEncodeBlock(destination, capacity, samples, bytes / (2 * channels), channels);
    }
    // The first byte has its top bit set, which sends the block down the two-channel path of
    // MxVimaDecodeBlock, where the signature is tested.
    static const uint8_t header[MX_WVSM_HEADER_BYTES] = {0xE4, 0x11, 0x11, 0x64, 0x22, 0x22, 'W', 'V', 'S', 'M'};
    if (capacity < MX_WVSM_HEADER_BYTES) return 0;
    memcpy(destination, header, MX_WVSM_HEADER_BYTES);
    size_t at = MX_WVSM_HEADER_BYTES;
    // A chunk of n input bytes is at most 3 bytes of header and 3 bytes for each sample.
    uint8_t chunk[3 + 3 * (MX_WVSM_CHUNK_BYTES / 2 + 1)];
    for (int32_t done = 0; done < bytes; done += MX_WVSM_CHUNK_BYTES) {
        int32_t n = bytes - done < MX_WVSM_CHUNK_BYTES ? bytes - done : MX_WVSM_CHUNK_BYTES;
        int32_t coded = MxVimaEncodeStats(chunk, samples + done, n, nullptr);
        if ((size_t)coded > capacity - at) return 0;
        memcpy(destination + at, chunk, (size_t)coded);
        at += (size_t)coded;
    }
    return (int32_t)at;
}

// Escapes turn each 2-byte sample into at most 3 bytes, hence the 3/2; the 9 for each chunk covers
// its header and a padded sample. The 36 is the container's head before the sound header.
size_t MxMcmpEncodedBound(size_t size)
{
    size_t chunks = size / MX_WVSM_CHUNK_BYTES + 1;
    return 36 + MX_WVSM_HEADER_BYTES + chunks * 9 + size * 3 / 2 + 16;
}

// Puts a 16-bit sound in a container: block 0 is its header uncoded, block 1 its coded samples.
// Anything after the samples is not carried over. Returns the total size, or 0 when the sound
// cannot be parsed, its data runs past the buffer, or there is no room.
int32_t MxEncodeSoundToMcmp(uint8_t *destination, size_t capacity, const uint8_t *sound, size_t size)
{
    int32_t bits = 0;
    int32_t channels = 0;
    int32_t data = 0;
    const uint8_t *samples =
        MxParseSoundHeader(sound, size, nullptr, nullptr, &bits, &channels, nullptr, &data, nullptr, nullptr);
    if (!samples || bits != 16 || data < 0 || !fits(size, (uint64_t)(samples - sound), (uint64_t)data)) return 0;
    uint32_t header = (uint32_t)(samples - sound);
    // 36 is the tag and count (6), two entries of 9 bytes, the name length (2) and the names (10).
    if (capacity < 36 + (size_t)header) return 0;
    uint8_t *p = put_tag(destination, "MCMP");
    write_be16(p, 2);
    p += 2;
    *p++ = 0;
    p = put_be32(put_be32(p, header), header);
    *p++ = 1;
    p = put_be32(p, (uint32_t)data);
    // The coded size is known only after encoding, so its place is kept and filled in at the end.
    uint8_t *coded_size_at = p;
    p = put_be32(p, 0);
    write_be16(p, 10);
    memcpy(p + 2, "NONE\0VIMA\0", 10);
    p += 12;
    memcpy(p, sound, header);
    p += header;
    // The channel count serves as the mode, so mono and stereo sounds both take the chunked
    // scheme.
    int32_t coded = MxVimaEncode(p, capacity - (size_t)(p - destination), samples, data, channels);
    if (coded <= 0 && data > 0) return 0;
    MxWriteBE32(coded_size_at, (uint32_t)coded);
    return (int32_t)(p - destination) + coded;
}

// A rough size for the sound in another format; 0 for rate, bits or channels keeps the source's
// value. Container kinds are assumed to halve the data. Returns 0 for an unknown kind or a sound
// that does not parse.
int32_t MxCalcConvertedSize(int32_t kind, int32_t rate, int32_t bits, int32_t channels, const uint8_t *sound,
                            size_t size)
{
    static const int32_t k_header[6] = {0, 80, 80, 44, 44, 54};
    if (kind < 1 || kind > 5) return 0;
    int32_t source_rate = 0, source_bits = 0, source_channels = 0, data = 0;
    if (!MxParseSoundHeader(sound, size, nullptr, &source_rate, &source_bits, &source_channels, nullptr, &data, nullptr,
                            nullptr))
        return 0;
    int64_t estimate = data;
    // The ratio uses whole units of 1024, so it is approximate: 22,050 to 44,100 scales by 43/21,
    // and to 11,025 by 10/21. The floor of 11,025 keeps the divisor from being 0.
    if (rate && rate != source_rate)
        estimate = estimate * (rate / 1024) / ((source_rate > 11025 ? source_rate : 11025) / 1024);
    if (bits && bits != source_bits) estimate = estimate * (bits / 8) / ((source_bits > 8 ? source_bits : 8) / 8);
    if (channels && channels != source_channels)
        estimate = estimate * channels / (source_channels > 1 ? source_channels : 1);
    if (kind == MX_SOUND_MCMP_MELV || kind == MX_SOUND_MCMP_RIFF) estimate /= 2;
    return (int32_t)(estimate + k_header[kind]);
}

enum { SYNC_WINDOW_SAMPLES = 256, SYNC_SMOOTH_WINDOWS = 30 };

// Keeps the top bits of a 7-bit level, so small changes vanish and fewer sync entries are needed.
// Level 93 with 3 bits becomes 80.
static int32_t keep_bits(int32_t level, int32_t bits)
{
    if (bits < 1) bits = 1;
    if (bits > 7) bits = 7;
    return (level >> (7 - bits)) << (7 - bits);
}

// Makes a map of two levels over time from mono 16-bit samples. For each window of 256, the first
// level is the peak of the high bytes averaged over up to 30 windows, and the second counts
// passages from negative to non-negative. Returns the bytes written, or 0 for unsuitable input.
int32_t MxBuildSyncChunk(uint8_t *destination, size_t capacity, const uint8_t *samples, int32_t sample_count,
                         int32_t bits, int32_t channels, int high_byte_second, int32_t peak_bits, int32_t rise_bits)
{
    if (bits != 16 || channels != 1 || capacity < 8) return 0;
    if (sample_count <= 0) {
        Kelvo_LogError("qor.audio", "MVC file is corrupt");
        return 0;
    }
    memcpy(destination, "SYNC", 4);
    uint32_t count = 0;
    int32_t peaks[SYNC_SMOOTH_WINDOWS] = {};
    // No level is negative, so -1 makes the first window differ and always yields an entry, if
    // there is room.
    int32_t last1 = -1, last2 = -1;
    int previous_negative = 0;
    for (int32_t window = 0; (int64_t)window * SYNC_WINDOW_SAMPLES < sample_count; window++) {
        int32_t start = window * SYNC_WINDOW_SAMPLES;
        int32_t end = sample_count - start < SYNC_WINDOW_SAMPLES ? sample_count : start + SYNC_WINDOW_SAMPLES;
        int32_t peak = 0, rises = 0;
        for (int32_t i = start; i < end; i++) {
            int32_t high = (int8_t)samples[(size_t)i * 2 + (high_byte_second ? 1 : 0)];
            int32_t magnitude = high < 0 ? -high : high;
            if (magnitude > peak) peak = magnitude;
            if (previous_negative && high >= 0) rises++;
            previous_negative = high < 0;
        }
        // A ring of the latest peaks. Until 30 windows have passed only the filled slots are
        // averaged, so the start is not pulled down by zeros.
        peaks[window % SYNC_SMOOTH_WINDOWS] = peak;
        int32_t windows = window + 1 < SYNC_SMOOTH_WINDOWS ? window + 1 : SYNC_SMOOTH_WINDOWS;
        int32_t sum = 0;
        for (int32_t k = 0; k < windows; k++) sum += peaks[k];
        int32_t level1 = keep_bits(sum / windows > 127 ? 127 : sum / windows, peak_bits);
        int32_t level2 = keep_bits(rises > 127 ? 127 : rises, rise_bits);
        if (level1 == last1 && level2 == last2) continue;
        // The key is the byte offset divided by 16: window 1 starts at byte 512 and gets key 32.
        // Keys have 16 bits, so the map ends at byte 1,048,576, the same limit MxSyncLookup
        // applies. A full buffer also ends the map, with the entries so far kept.
        uint32_t key = (uint32_t)start * 2 / 16;
        if (key > 0xFFFF || 8 + 4 * ((size_t)count + 1) > capacity) break;
        MxWriteBE32(destination + 8 + 4 * count, key << 16 | (uint32_t)level1 << 8 | (uint32_t)level2);
        count++;
        last1 = level1;
        last2 = level2;
    }
    MxWriteBE32(destination + 4, count);
    return (int32_t)(8 + 4 * count);
}

// Takes a byte position in the samples and returns 0 with the two levels, or 1 with both set to 0
// when the map is missing or malformed or the position is out of range. Both level pointers are
// written at once and must be valid.
int32_t MxSyncLookup(const uint8_t *sync, int32_t sync_size, int32_t position, int32_t *level1, int32_t *level2)
{
    *level1 = 0;
    *level2 = 0;
    if (!sync || sync_size < 8 || memcmp(sync, "SYNC", 4) != 0 || position < 0 || position >= 1048576) return 1;
    uint32_t count = MxReadBE32(sync + 4);
    // The entry count comes from the map itself, so it is checked against the real size before the
    // search reads by it.
    if (count == 0 || count > (uint32_t)(sync_size - 8) / 4) return 1;
    // The last entry whose time key is at most the position's: exact keys, and the last entry past
    // the end.
    uint32_t key = (uint32_t)position / 16;
    uint32_t found = 0;
    uint32_t low = 0, high = count;
    // With keys 0, 32 and 96, position 1000 has key 62 and finds the entry at 32. Positions below
    // 16 skip the search and use the first entry, which also serves when every key lies later.
    while (position >= 16 && low < high) {
        uint32_t mid = (low + high) / 2;
        if ((MxReadBE32(sync + 8 + 4 * mid) >> 16) <= key) {
            found = mid;
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    uint32_t entry = MxReadBE32(sync + 8 + 4 * found);
    *level1 = (int32_t)((entry >> 8) & 0x7F);
    *level2 = (int32_t)(entry & 0x7F);
    return 0;
}
