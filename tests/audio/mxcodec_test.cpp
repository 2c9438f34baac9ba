// The music files' headers and codec over files the writers make: header kinds of every form,
// VIMA codes, the raw-sample escape and saturation, WVSM chunks, reads bounded by the packed
// block, and both encoders' round trips.
#include "audio/mxcodec.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "formats/mcmp_writer.h"
#include "formats/wav_writer.h"
#include "support/test_support.h"

namespace {

// These tests build sound files in memory, run them through the header parser, the decoders and
// the encoders, and compare the results with numbers worked out by hand. Small helpers make the
// bytes (a bare header, one wrapped in a container, a cut or altered copy) and Parse gathers what
// the parser reports into one struct. The decoder tests write packed blocks out byte by byte,
// while the encoder tests generate a tone, pack it, decode it and bound the largest difference.
// Each test makes its own buffers and decoder state, so they need no fixture and no set order.
std::vector<uint8_t> Header(int32_t kind, int32_t rate, int32_t bits, int32_t channels, int32_t data,
                            const uint8_t *sync = nullptr)
{
    std::vector<uint8_t> out(256);
    out.resize((size_t)MxBuildMap(out.data(), kind, rate, bits, channels, data, sync));
    return out;
}

// The header as an MCMP container's block 0, with an empty samples block behind it.
std::vector<uint8_t> InContainer(const std::vector<uint8_t> &header)
{
    // With two blocks the container's own head is 36 bytes: tag and count 6, two entries of 9, a
    // 2-byte name table size and 10 bytes of names. Block 0 uses codec 0, "NONE", so the header's
    // bytes lie unpacked right behind that.
    return formats::Mcmp({{0, (uint32_t)header.size(), header}, {1, 0, {}}}, {"NONE", "VIMA"});
}

// The two pointers aim into the bytes handed to Parse, so that vector must outlive the struct.
struct Parsed {
    const uint8_t *samples;
    int32_t kind, rate, bits, channels, data, syncSize;
    const uint8_t *sync;
};

Parsed Parse(const std::vector<uint8_t> &bytes)
{
    Parsed p = {};
    // Starts at a value no case expects, so a refused header passes only if the parser itself
    // writes kind 0.
    p.kind = -1;
    p.samples = MxParseSoundHeader(bytes.data(), bytes.size(), &p.kind, &p.rate, &p.bits, &p.channels, nullptr, &p.data,
                                   &p.sync, &p.syncSize);
    return p;
}

// The vector comes by value, so the caller's whole copy stays usable for the other cases.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size)
{
    bytes.resize(size);
    return bytes;
}

std::vector<uint8_t> SetByte(std::vector<uint8_t> bytes, size_t at, uint8_t value)
{
    bytes[at] = value;
    return bytes;
}

TEST(MxSoundHeader, KindsRatesAndSamplePlaces)
{
    // Eight samples are 4 frames of 2 channels, or 16 bytes, the data size the RIFF rows expect.
    std::vector<int16_t> pcm(8, 100);
    std::vector<uint8_t> wav = formats::WavPcm16(pcm.data(), 4, 2, 11025);
    // Byte 29 is the low byte of the exponent in AIFF's 80-bit sample rate, 14 for 44,100. The
    // rows that set it to 13 and 15 both expect 22,050, so an exponent of 15 does not double the
    // rate.
    std::vector<uint8_t> aiff = Header(MX_SOUND_AIFF, 44100, 16, 2, 64);
    // The sample places add up from the heads in front: 80 for Melv, 44 for RIFF, 54 for AIFF, 26
    // for Zorv, and 36 more inside a container. A container takes only Melv and RIFF; an AIFF
    // header inside one is refused.
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        int32_t kind, rate, bits, channels, data;
        long samplesAt;  // -1: null
    } cases[] = {
        {"Melv", Header(MX_SOUND_MELV, 22050, 16, 2, 1000), 1, 22050, 16, 2, 1000, 80},
        {"Melv inside MCMP", InContainer(Header(MX_SOUND_MELV, 22050, 16, 2, 1000)), 2, 22050, 16, 2, 1000, 36 + 80},
        {"RIFF", wav, 3, 11025, 16, 2, 16, 44},
        {"RIFF inside MCMP", InContainer(wav), 4, 11025, 16, 2, 16, 36 + 44},
        {"AIFF 44,100", aiff, 5, 44100, 16, 2, 64, 54},
        {"AIFF 11,025", Header(MX_SOUND_AIFF, 11025, 8, 1, 10), 5, 11025, 8, 1, 10, 54},
        {"AIFF exponent 13", SetByte(aiff, 29, 13), 5, 22050, 16, 2, 64, 54},
        {"AIFF exponent 15", SetByte(aiff, 29, 15), 5, 22050, 16, 2, 64, 54},
        {"AIFF inside MCMP", InContainer(aiff), 0, 0, 0, 0, 0, -1},
        {"RIFF format tag 3", SetByte(wav, 20, 3), 0, 0, 0, 0, 0, -1},
        {"Zorv", formats::Zorv(44100, 16, 1, {}, {1, 2, 3, 4}), 6, 44100, 16, 1, 4, 26},
        {"neither", std::vector<uint8_t>(100, 'x'), 0, 0, 0, 0, 0, -1},
        {"Melv cut short", Cut(Header(MX_SOUND_MELV, 22050, 16, 2, 9), 40), 0, 0, 0, 0, 0, -1},
        {"RIFF without data", Cut(wav, 36), 0, 0, 0, 0, 0, -1},
        {"MCMP cut in its name table", Cut(InContainer(wav), 30), 0, 0, 0, 0, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Parsed p = Parse(c.bytes);
        EXPECT_EQ(p.kind, c.kind);
        // A refused header promises only kind 0 and a null pointer. Going on would subtract from
        // null and compare fields that carry no meaning here.
        if (c.samplesAt < 0) {
            EXPECT_EQ(p.samples, nullptr);
            continue;
        }
        ASSERT_NE(p.samples, nullptr);
        EXPECT_EQ(p.samples - c.bytes.data(), c.samplesAt);
        EXPECT_EQ(p.rate, c.rate);
        EXPECT_EQ(p.bits, c.bits);
        EXPECT_EQ(p.channels, c.channels);
        EXPECT_EQ(p.data, c.data);
    }
}

TEST(MxSoundHeader, MelvMapIsFormatRegionStop)
{
    std::vector<uint8_t> h = Header(MX_SOUND_MELV, 22050, 16, 1, 500);
    ASSERT_EQ(h.size(), 80u);
    // The map's length counts its events with their 8-byte heads: FRMT 28, REGN 16 and STOP 12
    // make 56. The DATA head follows at 72, so the samples begin at 80.
    EXPECT_EQ(MxReadBE32(&h[12]), 56u);  // M
    EXPECT_EQ(memcmp(&h[16], "FRMT", 4), 0);
    // Event positions count from the start of the file, so the format takes effect at the first
    // sample byte, 80.
    EXPECT_EQ(MxReadBE32(&h[24]), 80u);
    EXPECT_EQ(memcmp(&h[44], "REGN", 4), 0);
    EXPECT_EQ(MxReadBE32(&h[56]), 500u);
    EXPECT_EQ(memcmp(&h[60], "STOP", 4), 0);
    // The stop lies just past the last sample byte: 80 + 500.
    EXPECT_EQ(MxReadBE32(&h[68]), 580u);
    EXPECT_EQ(memcmp(&h[72], "DATA", 4), 0);
    // The builder makes bare headers only; asked for a container kind it returns 0.
    EXPECT_EQ(MxBuildMap(h.data(), MX_SOUND_MCMP_MELV, 22050, 16, 1, 500, nullptr), 0);
}

TEST(MxSoundHeader, SyncTablesOfZorvAndRiff)
{
    // One entry follows the count word. Its last two bytes, 5 and 7, are what the lookup below
    // returns as the two levels.
    std::vector<uint8_t> sync = {'S', 'Y', 'N', 'C', 0, 0, 0, 1, 0x00, 0x02, 0x05, 0x07};
    std::vector<uint8_t> zorv = formats::Zorv(22050, 16, 1, sync, {9, 9});
    Parsed z = Parse(zorv);
    ASSERT_EQ(z.kind, MX_SOUND_ZORV);
    EXPECT_EQ(z.sync, zorv.data() + 26);
    EXPECT_EQ(z.syncSize, 12);
    // The samples begin behind the table: 26 header bytes + 12.
    EXPECT_EQ(z.samples, zorv.data() + 38);

    std::vector<uint8_t> riff = Header(MX_SOUND_RIFF, 22050, 16, 1, 0, sync.data());
    // In a RIFF file the 12-byte table gets a chunk head of 8 bytes on top of the plain 44-byte
    // header. The parser steps over that head and returns the table alone.
    ASSERT_EQ(riff.size(), 44u + 8 + 12);
    Parsed r = Parse(riff);
    ASSERT_EQ(r.kind, MX_SOUND_RIFF);
    ASSERT_EQ(r.syncSize, 12);
    ASSERT_NE(r.sync, nullptr);
    EXPECT_EQ(memcmp(r.sync, sync.data(), 12), 0);
    // The data length is 0, so the sample pointer is the end of the buffer and must not be read
    // through.
    EXPECT_EQ(r.samples, riff.data() + riff.size());

    int32_t level1 = -1, level2 = -1;
    EXPECT_EQ(MxSyncLookup(r.sync, r.syncSize, 40, &level1, &level2), 0);
    EXPECT_EQ(level1, 5);
    EXPECT_EQ(level2, 7);
    // A position beyond the table returns 1 and sets the level to 0 instead of leaving the 5 from
    // the call before.
    EXPECT_EQ(MxSyncLookup(r.sync, r.syncSize, 1 << 20, &level1, &level2), 1);
    EXPECT_EQ(level1, 0);
}

std::vector<int16_t> DecodeMono(const std::vector<uint8_t> &block, int samples)
{
    // The fill is a value none of these blocks decode to, so a sample the decoder failed to write
    // would show.
    std::vector<int16_t> out((size_t)samples, -999);
    MxVimaState state;
    MxVimaResetState(&state);
    MxVimaDecodeBlock(&state, (uint8_t *)out.data(), block.data(), block.size(), samples * 2);
    return out;
}

TEST(MxVima, CodesEscapeAndSaturation)
{
    MxVimaState state;
    // Index 0, predictor 0, code 0100: +7, index 1.
    std::vector<int16_t> seven(1);
    std::vector<uint8_t> block = {0, 0, 0, 0x40, 0};
    MxVimaResetState(&state);
    MxVimaDecodeBlock(&state, (uint8_t *)seven.data(), block.data(), block.size(), 2);
    // At index 0 the step is 7. Code 0100 adds the whole step and its eighth, and 7 / 8 rounds
    // down to 0.
    EXPECT_EQ(seven[0], 7);
    EXPECT_EQ(state.index[0], 1);
    EXPECT_EQ(+state.predictor[0], 7);
    // At index 1 (step 8) the same code adds 8 and the eighth of the step.
    std::vector<int16_t> two(2);
    // The block's header puts index and predictor back to 0, so the first code gives 7 again and
    // raises the index to 1 for the second.
    block = {0, 0, 0, 0x44};
    MxVimaDecodeBlock(&state, (uint8_t *)two.data(), block.data(), block.size(), 4);
    EXPECT_EQ(two[1], 7 + 8 + 1);

    // All magnitude bits set: the next 16 bits are the sample, the index moves by 6.
    std::vector<int16_t> raw(1);
    // The codes are read from the high bits down: F is the escape, and the sample 0x1234 then
    // straddles the byte borders.
    block = {0, 0, 0, 0xF1, 0x23, 0x40};
    MxVimaDecodeBlock(&state, (uint8_t *)raw.data(), block.data(), block.size(), 2);
    EXPECT_EQ(raw[0], 0x1234);
    EXPECT_EQ(state.index[0], 6);

    // Predictor 32,700 at index 30 (step 130), code 0100: the sum saturates.
    std::vector<int16_t> top(1);
    // The code adds 130 and its eighth, 16: 32,700 + 146 = 32,846, which is above the 16-bit
    // limit.
    block = {30, 0x7F, 0xBC, 0x40};
    MxVimaDecodeBlock(&state, (uint8_t *)top.data(), block.data(), block.size(), 2);
    EXPECT_EQ(top[0], 32767);
    block = {30, 0x80, 0x44, 0xC0};  // -32,700 and the negative code
    MxVimaDecodeBlock(&state, (uint8_t *)top.data(), block.data(), block.size(), 2);
    EXPECT_EQ(top[0], -32768);
    // Columns are 6-bit magnitudes. Bit 32 weighs a whole step, 16 a half and 8 a quarter, each
    // rounded down, so column 63 at step 7 gives 7 + 3 + 1 and nothing from the lower bits.
    EXPECT_EQ(g_vimaDecodeTable[30][32], 130);
    EXPECT_EQ(g_vimaDecodeTable[0][63], 7 + 3 + 1);
}

TEST(MxVima, StereoChannelsAndBitsPastTheBlock)
{
    // Only the header: every code reads as 0000, so each channel holds its predictor.
    std::vector<uint8_t> stereo = {(uint8_t)~3, 0x01, 0x00, 2, 0xFF, 0x00};
    std::vector<int16_t> out(8, 0);
    MxVimaState state;
    // A complemented first index byte marks stereo: ~3 means left index 3, and the right channel's
    // index and predictor follow. Sixteen bytes are 4 frames.
    MxVimaDecodeBlock(&state, (uint8_t *)out.data(), stereo.data(), stereo.size(), 16);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(out[(size_t)i * 2], 256);
        EXPECT_EQ(out[(size_t)i * 2 + 1], -256);
    }
    // Four zero codes bring the left index from 3 down to 0 and no further.
    EXPECT_EQ(state.index[0], 0);
    std::vector<int16_t> mono = DecodeMono({0, 0x01, 0x00}, 6);
    for (int16_t s : mono) EXPECT_EQ(s, 256);
}

TEST(MxWvsm, ShiftsAndEscapes)
{
    // Two length bytes, then one byte with both shifts: the high nibble 2 for the first channel,
    // the low 1 for the second. Code 5 becomes 5 << 2 = 20, and 0x80 is the escape, with the full
    // sample in the next two bytes, high byte first.
    uint8_t chunk[] = {0, 4, 0x21, 0x05, 0x80, 0x12, 0x34};
    int16_t frame[2] = {0, 0};
    EXPECT_EQ(MxDecodeWvsm((uint8_t *)frame, chunk, sizeof chunk, 4), 7);
    EXPECT_EQ(frame[0], 20);
    EXPECT_EQ(frame[1], 0x1234);
    // One output byte has no room for a sample, so only the 3-byte head is consumed.
    EXPECT_EQ(MxDecodeWvsm((uint8_t *)frame, chunk, sizeof chunk, 1), 3);
    // Six output bytes are three samples: the fourth code is read but has no place.
    int16_t three[4] = {0, 0, 0, 77};
    // The stated length is 0, yet 7 comes back: the return counts the bytes read, and here the
    // output size ends the decode.
    uint8_t two_frames[] = {0, 0, 0x00, 1, 2, 3, 4};
    EXPECT_EQ(MxDecodeWvsm((uint8_t *)three, two_frames, sizeof two_frames, 6), 7);
    EXPECT_EQ(three[2], 3);
    EXPECT_EQ(three[3], 77);
}

std::vector<int16_t> Tone(int frames, int channels, double amplitude)
{
    std::vector<int16_t> out((size_t)(frames * channels));
    // Each channel has its own frequency, so swapped channels would show up as a large error. The
    // small sawtooth adds up to 18, so the amplitude must stay at least that far below 32,767.
    for (int i = 0; i < frames; i++)
        for (int c = 0; c < channels; c++)
            out[(size_t)(i * channels + c)] = (int16_t)(amplitude * sin(i * (0.01 + 0.013 * c)) + (i % 7) * 3);
    return out;
}

// Walks the length of the first vector, so the second must be at least as long. The difference is
// taken as int and cannot overflow.
int MaxError(const std::vector<int16_t> &a, const std::vector<int16_t> &b)
{
    int worst = 0;
    for (size_t i = 0; i < a.size(); i++) worst = std::max(worst, abs(a[i] - b[i]));
    return worst;
}

TEST(MxEncode, McmpOfWvsmChunksRoundTripsWithinTheShift)
{
    for (int channels = 1; channels <= 2; channels++) {
        SCOPED_TRACE(channels);
        std::vector<int16_t> pcm = Tone(5000, channels, 20000.0);
        pcm[100] = 32767;  // a peak that becomes an escape
        std::vector<uint8_t> sound = Header(MX_SOUND_MELV, 22050, 16, channels, (int32_t)pcm.size() * 2);
        sound.insert(sound.end(), (const uint8_t *)pcm.data(), (const uint8_t *)(pcm.data() + pcm.size()));
        std::vector<uint8_t> mcmp(MxMcmpEncodedBound(sound.size()));
        int32_t size = MxEncodeSoundToMcmp(mcmp.data(), mcmp.size(), sound.data(), sound.size());
        ASSERT_GT(size, 0);
        mcmp.resize((size_t)size);
        EXPECT_LT(mcmp.size(), sound.size());
        Parsed p = Parse(mcmp);
        EXPECT_EQ(p.kind, MX_SOUND_MCMP_MELV);
        // The names start behind 6 bytes of head and two 9-byte entries. Octal 012 is their
        // length, 10; memcmp is needed because the text holds zero bytes.
        EXPECT_EQ(memcmp(mcmp.data() + 24, "\0\012NONE\0VIMA\0", 12), 0);
        const uint8_t *packed = mcmp.data() + 36 + 80;
        // The six bytes ahead of the WVSM mark are the same for one channel and for two. The
        // decoder is given the block from those bytes on and finds the mark itself.
        EXPECT_EQ(memcmp(packed, "\xE4\x11\x11\x64\x22\x22WVSM", 10), 0);
        std::vector<int16_t> back(pcm.size());
        MxVimaState state;
        MxVimaDecodeBlock(&state, (uint8_t *)back.data(), packed, mcmp.size() - 116, (int32_t)pcm.size() * 2);
        // A peak near 20,000 does not fit a signed byte at shift 7 (156) but does at shift 8 (78).
        EXPECT_LE(MaxError(pcm, back), 256);  // one step of shift 8, the most this amplitude takes
    }
    // Eight-bit samples are refused.
    std::vector<uint8_t> eight = Header(MX_SOUND_MELV, 22050, 8, 1, 4);
    // Adds the 4 sample bytes the header promises, so the bit depth is the only ground for
    // refusal.
    eight.resize(84);
    std::vector<uint8_t> out(200);
    EXPECT_EQ(MxEncodeSoundToMcmp(out.data(), out.size(), eight.data(), eight.size()), 0);
}

TEST(MxEncode, AdpcmBlockRoundTripsWithinItsSteps)
{
    for (int channels = 1; channels <= 2; channels++) {
        SCOPED_TRACE(channels);
        std::vector<int16_t> pcm = Tone(3000, channels, 8000.0);
        std::vector<uint8_t> packed(pcm.size() * 4 + 16);
        // The last argument is 3 for mono and 4 for stereo.
        int32_t size = MxVimaEncode(packed.data(), packed.size(), (const uint8_t *)pcm.data(), (int32_t)pcm.size() * 2,
                                    channels + 2);
        ASSERT_GT(size, 0);
        std::vector<int16_t> back(pcm.size());
        MxVimaState state;
        MxVimaDecodeBlock(&state, (uint8_t *)back.data(), packed.data(), (size_t)size, (int32_t)pcm.size() * 2);
        EXPECT_LE(MaxError(pcm, back), 64);
        // Compares packed bytes with the number of samples: 3,000 mono samples are 6,000 bytes and
        // must pack into fewer than 3,000.
        EXPECT_LT(size, (int32_t)pcm.size());  // well under half the bytes
    }
    uint8_t tiny[4];
    int16_t one[8] = {};
    // Eight samples cannot fit into 4 bytes, where a mono header alone takes 3, so the encoder
    // returns 0.
    EXPECT_EQ(MxVimaEncode(tiny, sizeof tiny, (const uint8_t *)one, 16, 3), 0);
}

TEST(MxEncode, SyncTableFollowsLoudness)
{
    // Silence, then a loud square wave of period 64 samples.
    std::vector<int16_t> pcm(4096, 0);
    for (size_t i = 2048; i < pcm.size(); i++) pcm[i] = (int16_t)((i / 32) % 2 ? -20000 : 20000);
    std::vector<uint8_t> sync(1024);
    int32_t size =
        MxBuildSyncChunk(sync.data(), sync.size(), (const uint8_t *)pcm.data(), (int32_t)pcm.size(), 16, 1, 1, 7, 7);
    ASSERT_GE(size, 12);
    EXPECT_EQ(memcmp(sync.data(), "SYNC", 4), 0);
    // The word behind the tag counts the 4-byte entries: 12 bytes in all would be one.
    EXPECT_EQ((int32_t)MxReadBE32(&sync[4]), (size - 8) / 4);
    int32_t level1 = -1, level2 = -1;
    EXPECT_EQ(MxSyncLookup(sync.data(), size, 0, &level1, &level2), 0);
    EXPECT_EQ(level1, 0);
    EXPECT_EQ(level2, 0);
    EXPECT_EQ(MxSyncLookup(sync.data(), size, 8190, &level1, &level2), 0);  // the last window
    EXPECT_GT(level1, 0);
    EXPECT_EQ(level2, 4);  // 256 samples: four rises through zero
    velmora_test::LogCapture log;
    EXPECT_EQ(MxBuildSyncChunk(sync.data(), sync.size(), nullptr, 0, 16, 1, 1, 7, 7), 0);
    // Counted before the next call, so only the refusal of the null input is measured.
    EXPECT_EQ(log.Count("MVC file is corrupt"), 1);
    EXPECT_EQ(MxBuildSyncChunk(sync.data(), sync.size(), (const uint8_t *)pcm.data(), 10, 16, 2, 1, 7, 7), 0);
}

TEST(MxEncode, ConvertedSize)
{
    std::vector<uint8_t> sound = Header(MX_SOUND_MELV, 22050, 16, 2, 44100);
    // Only the header is passed; the sizes come from the data length it states, 44,100.
    EXPECT_EQ(MxCalcConvertedSize(MX_SOUND_RIFF, 0, 0, 0, sound.data(), sound.size()), 44100 + 44);
    EXPECT_EQ(MxCalcConvertedSize(MX_SOUND_MCMP_MELV, 0, 0, 1, sound.data(), sound.size()), 44100 / 2 / 2 + 80);
    // Kind 6 is Zorv, which the parser reads but which has no converted size.
    EXPECT_EQ(MxCalcConvertedSize(6, 0, 0, 0, sound.data(), sound.size()), 0);
}

}  // namespace
