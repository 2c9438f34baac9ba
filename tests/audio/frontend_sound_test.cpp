// The front-end sound bank on a recording device: the sorted bank, the twelve voices, the WAV
// chunk walk and the sound lists.
#include <gtest/gtest.h>

#include "audio/sound_device_recorder.h"
#include "frontend/frontend_display.h"
#include "support/test_support.h"

namespace {

using namespace sound_recorder;

// Adds nothing to Fixture. It gives these tests their own suite name and is the base for
// FrontendVoices, which loads a small bank on top of it.
class FrontendSound : public Fixture {};

// Builds one RIFF chunk: four id bytes, a size field, the body and a pad byte where needed.
// `declared` replaces the size field alone, so a case can claim 4000 bytes while storing six. The
// default 0xFFFFFFFF stands for the real size and so cannot itself be declared. The id must have
// four readable characters, hence the trailing space in "fmt ".
std::vector<uint8_t> Chunk(const char *id, std::vector<uint8_t> body, uint32_t declared = 0xFFFFFFFFu)
{
    uint32_t size = declared == 0xFFFFFFFFu ? (uint32_t)body.size() : declared;
    std::vector<uint8_t> out(id, id + 4);
    // Little-endian, lowest byte first: a size of 6 is stored as 06 00 00 00.
    for (int i = 0; i < 4; i++) out.push_back((uint8_t)(size >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
    // Padding follows the bytes really stored and is not counted in the size field. A three-byte
    // LIST body therefore declares 3 but takes up 4, and a walk that steps by the size alone lands
    // one byte early.
    if (body.size() & 1) out.push_back(0);
    return out;
}

// Wraps finished chunks in a RIFF header. The size field counts "WAVE" and the chunks but not the
// eight header bytes. The parameter is 64 bits wide so that -1 can mean the real size while every
// 32-bit value can still be passed.
std::vector<uint8_t> Riff(std::vector<std::vector<uint8_t>> chunks, int64_t riff_size = -1)
{
    std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
    for (auto &c : chunks) body.insert(body.end(), c.begin(), c.end());
    uint32_t size = riff_size < 0 ? (uint32_t)body.size() : (uint32_t)riff_size;
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    for (int i = 0; i < 4; i++) out.push_back((uint8_t)(size >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// tag 1, mono, 11,025 Hz, 22,050 bytes/s, block 2, 16 bits, cut to `bytes`.
std::vector<uint8_t> Fmt(size_t bytes)
{
    // The full record is 18 bytes, the last two being cbSize. A cut at 16 drops cbSize, at 14 the
    // bits per sample as well, and at 12 the block size too.
    std::vector<uint8_t> f = {1, 0, 1, 0, 0x11, 0x2B, 0, 0, 0x22, 0x56, 0, 0, 2, 0, 16, 0, 0, 0};
    f.resize(bytes);
    return f;
}

TEST_F(FrontendSound, ChunkWalkFindsFormatAndData)
{
    std::vector<uint8_t> samples = {1, 2, 3, 4, 5, 6};
    // The last three fields matter only where `found` is 1. In "riff end before data" the declared
    // end is 4 bytes of "WAVE" plus 24 for the fmt chunk with its header, so the walk must stop
    // exactly where the data chunk begins. The huge size sits near the 32-bit top, where adding it
    // to an offset in 32 bits would wrap.
    struct Case {
        const char *what;
        std::vector<uint8_t> file;
        int found;
        uint32_t data_bytes;
        int bits;
    } cases[] = {
        {"fmt then data", Riff({Chunk("fmt ", Fmt(16)), Chunk("data", samples)}), 1, 6, 16},
        {"data before fmt", Riff({Chunk("data", samples), Chunk("fmt ", Fmt(16))}), 1, 6, 16},
        {"12-byte fmt", Riff({Chunk("fmt ", Fmt(12)), Chunk("data", samples)}), 0, 0, 0},
        {"14-byte fmt derives its bits", Riff({Chunk("fmt ", Fmt(14)), Chunk("data", samples)}), 1, 6, 16},
        {"empty data skipped", Riff({Chunk("fmt ", Fmt(16)), Chunk("data", {}), Chunk("data", samples)}), 1, 6, 16},
        {"odd chunk padded", Riff({Chunk("LIST", {9, 9, 9}), Chunk("fmt ", Fmt(16)), Chunk("data", samples)}), 1, 6,
         16},
        {"data cut to the file", Riff({Chunk("fmt ", Fmt(16)), Chunk("data", samples, 4000)}), 1, 6, 16},
        {"riff larger than the file", Riff({Chunk("fmt ", Fmt(16)), Chunk("data", samples, 4000)}, 100000), 1, 6, 16},
        {"huge chunk size", Riff({Chunk("junk", {1, 2}, 0xFFFFFFF0u), Chunk("fmt ", Fmt(16))}), 0, 0, 0},
        {"riff end before data", Riff({Chunk("fmt ", Fmt(16)), Chunk("data", samples)}, 4 + 24), 0, 0, 0},
        {"no data", Riff({Chunk("fmt ", Fmt(16))}), 0, 0, 0},
        {"not a WAVE", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WAVEFORMATEX format;
        // Filling the record with 0xEE makes an untouched field visible. A 16-byte fmt chunk
        // carries no cbSize, so the zero expected below has to be written by the function itself.
        memset(&format, 0xEE, sizeof format);
        const uint8_t *data = nullptr;
        uint32_t bytes = 0;
        EXPECT_EQ(DirectSound_FindFormatAndDataChunks(c.file.data(), c.file.size(), &format, &data, &bytes), c.found);
        if (!c.found) continue;
        EXPECT_EQ(bytes, c.data_bytes);
        EXPECT_EQ(memcmp(data, samples.data(), bytes), 0);
        // The unary plus makes a temporary copy. WAVEFORMATEX is a packed structure, and EXPECT_EQ
        // binds its arguments to references, which a packed field may not allow.
        EXPECT_EQ(+format.nSamplesPerSec, 11025u);
        EXPECT_EQ(+format.wBitsPerSample, c.bits);
        EXPECT_EQ(+format.cbSize, 0) << "the format record starts zeroed";
    }
}

TEST_F(FrontendSound, LoadsIntoAStaticBufferByTheFlightEngineMode)
{
    Wav("a.wav", 10);
    // Going from mode 0 to mode 1 with kind 0 drops bit 0x40 and adds 0x20010. Kind 1 drops 0x28
    // in mode 0, but just 0x8 in mode 1, where 0x20 stays set.
    struct Case {
        uint8_t mode;
        int kind;
        DWORD flags;
    } cases[] = {{0, 0, 0xEA}, {0, 1, 0xC2}, {1, 0, 0x200BA}, {1, 1, 0x200B2}};
    for (const Case &c : cases) {
        g_sound3DEnabled = c.mode;
        DSoundBuffer *b = DirectSound_LoadWaveBuffer(g_frontendDirectSound, "a.wav", c.kind);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(as_rec(b)->flags, c.flags) << +c.mode << " " << c.kind;
        // Ten samples of 16 bits each. The next check reads the low byte of the first sample: 1000
        // & 0xFF is 232.
        EXPECT_EQ(as_rec(b)->bytes, 20u);
        EXPECT_EQ(as_rec(b)->data[0], 1000 & 0xFF) << "the samples are copied in";
        DirectSound_ReleaseBufferPtr(&b);
    }
    g_sound3DEnabled = 0;
    EXPECT_EQ(DirectSound_LoadWaveBuffer(g_frontendDirectSound, "missing.wav", 0), nullptr);
    // The RIFF and WAVE tags are in place, but behind them stands a bare chunk id without a size,
    // so neither a format nor data can be found.
    formats::WriteText(Dir(), "bad.wav", "RIFF....WAVEjunk");
    EXPECT_EQ(DirectSound_LoadWaveBuffer(g_frontendDirectSound, "bad.wav", 0), nullptr);
    rec().fail_lock = 1;
    // Counted after all the earlier loads, so a difference can come from the failed load alone.
    int before = rec().live_buffers;
    EXPECT_EQ(DirectSound_LoadWaveBuffer(g_frontendDirectSound, "a.wav", 0), nullptr);
    EXPECT_EQ(rec().live_buffers, before) << "a failed lock releases the new buffer";
}

// Loads names out of order, then fills the bank to its limit. Lookups return an index into the
// sorted bank, so both the order and the uniqueness of the names matter.
TEST_F(FrontendSound, BankStaysSortedAndCapped)
{
    Wav("s.wav");
    EXPECT_EQ(FrontendSound_LoadSound("s.wav", "m"), 1);
    EXPECT_EQ(FrontendSound_LoadSound("s.wav", "c"), 1);
    EXPECT_EQ(FrontendSound_LoadSound("s.wav", "x"), 1);
    ASSERT_EQ(g_frontendSoundBufferCount, 3);
    EXPECT_STREQ(g_frontendSoundBuffers[0].name, "c");
    EXPECT_STREQ(g_frontendSoundBuffers[2].name, "x");
    DSoundBuffer *first = g_frontendSoundBuffers[1].buffer;
    // This test never writes other.wav, yet the call answers 1: a name that is already present
    // counts as success without needing the file.
    EXPECT_EQ(FrontendSound_LoadSound("other.wav", "m"), 1) << "a name already in the bank keeps its sound";
    EXPECT_EQ(+g_frontendSoundBuffers[1].buffer, first);
    EXPECT_EQ(FrontendSound_LoadSound("", "y"), 0);
    // Three sounds are present, so 125 more reach exactly 128. The local `name` is overwritten on
    // each pass, so the order check below holds only if the bank keeps its own copy of the text.
    for (int i = 3; i < 128; i++) {
        char name[16];
        snprintf(name, sizeof name, "n%03d", i);
        ASSERT_EQ(FrontendSound_LoadSound("s.wav", name), 1);
    }
    EXPECT_EQ(g_frontendSoundBufferCount, 128);
    EXPECT_EQ(FrontendSound_LoadSound("s.wav", "zz"), 0) << "a 129th sound is ignored";
    EXPECT_EQ(FrontendSound_FindBufferByName("zz"), -1);
    // Strictly less, so the check rules out repeated names as well as a wrong order.
    for (int i = 1; i < g_frontendSoundBufferCount; i++)
        EXPECT_LT(strcmp(g_frontendSoundBuffers[i - 1].name, g_frontendSoundBuffers[i].name), 0);
    // The order is c, m, n003 to n127, x. With n003 at index 2, n100 is at 2 + 97 = 99.
    EXPECT_EQ(FrontendSound_FindBufferByName("n100"), 100 - 3 + 2);
}

// Loads and unloads the same list in each case. The first line is skipped as a header, blank lines
// are passed over, a line with one word ends the walk with 0, and a WAV that is missing does not
// end it.
TEST_F(FrontendSound, ListsReadPathAndNameAfterTheHeader)
{
    // Written with forward slashes while the lists use backslashes, so the lookup has to treat
    // both as the same path.
    Wav("sfx/click.wav");
    Wav("sfx/door.wav");
    struct Case {
        const char *what, *text;
        int result, loaded;
    } cases[] = {
        {"two sounds", "header\nsfx\\click.wav click\n\n   \nsfx\\door.wav door\n", 1, 2},
        {"header only", "only a header", 1, 0},
        {"empty file", "", 1, 0},
        {"second line one word", "header\nsfx\\click.wav\nsfx\\door.wav door\n", 0, 0},
        {"single word stops", "header\nsfx\\click.wav click\nlonely\nsfx\\door.wav door\n", 0, 1},
        {"missing wav skipped", "header\nnone.wav none\nsfx\\door.wav door\n", 1, 1},
    };
    // Each case relies on the one before leaving the bank empty. The unload comes before list.lst
    // is written again, while the file still names what was loaded. It returns the same result as
    // the load, since it meets the same bad line: with "lonely", click is loaded and then removed,
    // and both calls give 0.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Text("list.lst", c.text);
        EXPECT_EQ(FrontendSound_LoadList("list.lst"), c.result);
        EXPECT_EQ(g_frontendSoundBufferCount, c.loaded);
        EXPECT_EQ(FrontendSound_UnloadList("list.lst"), c.result);
        EXPECT_EQ(g_frontendSoundBufferCount, 0) << "unloading the list removes what it loaded";
    }
    // An absent list gives 0, whereas an empty file above gives 1.
    EXPECT_EQ(FrontendSound_LoadList("absent.lst"), 0);
}

TEST_F(FrontendSound, NamesTooLongForTheBankAreRefusedNotAddedTwice)
{
    // The smallest list that once left the bank with a repeated name: one name longer than the
    // field, loaded twice. A name that fits (63 bytes) still loads once.
    Wav("a.wav");
    // The field's size includes the terminating zero, so the longest name that fits is one
    // character shorter than FRONTEND_SOUND_NAME_BYTES.
    const std::string fits(FRONTEND_SOUND_NAME_BYTES - 1, 'f'), too_long(FRONTEND_SOUND_NAME_BYTES, 'l');
    // A refused name is logged and passed over, and the list load still returns 1. The repeated
    // name that fits is not a refusal: its second line finds the name in the bank, which leaves
    // one sound and no log entry.
    const struct {
        const char *what;
        std::string list;
        int loaded, refusals;
    } cases[] = {
        {"a name one byte too long, twice", "header\na.wav " + too_long + "\na.wav " + too_long + "\n", 0, 2},
        {"a long name between two short ones", "header\na.wav b\na.wav " + too_long + "x\na.wav a\n", 2, 1},
        {"a name that just fits, twice", "header\na.wav " + fits + "\na.wav " + fits + "\n", 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Created anew for each case, so that the refusals of one list are not counted for the
        // next.
        velmora_test::LogCapture log;
        Text("long.lst", c.list);
        EXPECT_EQ(FrontendSound_LoadList("long.lst"), 1);
        EXPECT_EQ(g_frontendSoundBufferCount, c.loaded);
        EXPECT_EQ(log.Count("too long for the bank"), c.refusals);
        for (int32_t i = 1; i < g_frontendSoundBufferCount; i++)
            EXPECT_LT(strcmp(g_frontendSoundBuffers[i - 1].name, g_frontendSoundBuffers[i].name), 0);
        FrontendSound_UnloadList("long.lst");
        EXPECT_EQ(g_frontendSoundBufferCount, 0);
    }
}

class FrontendVoices : public FrontendSound {
   protected:
    // The sorted bank is b, d, f at indices 0, 1 and 2. The bankIndex values in the tests below
    // rest on this order.
    void SetUp() override
    {
        FrontendSound::SetUp();
        Wav("s.wav");
        for (const char *n : {"b", "d", "f"}) ASSERT_EQ(FrontendSound_LoadSound("s.wav", n), 1);
    }
    // Looks the buffer up on each call, so after a steal it gives the new buffer. A test that
    // wants to check the old one must keep its pointer beforehand.
    RecBuffer *Voice(int i) { return as_rec(g_frontendSoundVoices[i].buffer); }
};

TEST_F(FrontendVoices, PlaysOnTwelveVoicesAndStealsByPriority)
{
    // The last two arguments are volume and pan. Both pans checked here fit (pan - 63) x 2000 /
    // 63, cut to a whole number: 127 gives 64 x 2000 / 63 = 2031, and 0 gives -2000.
    EXPECT_EQ(FrontendSound_PlayUISound("d", 1, 0, 255, 127, 127), 1);
    EXPECT_EQ(Voice(0)->volume, 0);
    EXPECT_EQ(Voice(0)->pan, 2031);
    EXPECT_EQ(FrontendSound_PlayUISound("d", 1, 1, 255, 63, 0), 1);
    EXPECT_EQ(Voice(1)->volume, -1000);
    EXPECT_EQ(Voice(1)->pan, -2000);
    EXPECT_EQ(Voice(1)->status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    // Ten more sounds take voices 2 to 11, so that no voice is free for the steal that follows.
    for (int i = 2; i < 12; i++) ASSERT_EQ(FrontendSound_PlayUISound("b", 1, 0, 255, 100, 63), 1);
    EXPECT_EQ(g_frontendActiveVoiceCount, 12);
    RecBuffer *old0 = Voice(0);
    EXPECT_EQ(FrontendSound_PlayUISound("f", 1, 0, 255, 100, 63), 1) << "12 busy voices: voice 0 is stolen";
    EXPECT_EQ(old0->stops, 1);
    EXPECT_EQ(g_frontendSoundVoices[0].bankIndex, 2);
    // Priority 0 steals nothing: with the restart flag the first voice of that sound restarts.
    Voice(2)->position = 500;
    EXPECT_EQ(FrontendSound_PlayUISound("b", 1, 0, 0, 100, 63), 1);
    EXPECT_EQ(Voice(2)->position, 0u);
    // With every voice busy, priority 0 and no restart flag, nothing is left to try and the call
    // gives 0.
    EXPECT_EQ(FrontendSound_PlayUISound("b", 0, 0, 0, 100, 63), 0);
    EXPECT_EQ(FrontendSound_PlayUISound("absent", 1, 0, 255, 100, 63), 0);
    // A finished voice is reused before any steal.
    Voice(7)->status = 0;
    RecBuffer *old7 = Voice(7);
    EXPECT_EQ(FrontendSound_PlayUISound("d", 0, 0, 0, 100, 63), 1);
    EXPECT_EQ(old7->released, 1);
    // A finished buffer is released without being stopped first, unlike the stolen voice 0 above,
    // which was stopped once.
    EXPECT_EQ(old7->stops, 0);
}

// Voices refer to their sound by bank index, so each insertion or removal in front of it must
// shift that index. Inserting "a" moves d from 1 to 2, and removing it moves d back.
TEST_F(FrontendVoices, InsertingAndRemovingKeepsVoicesOnTheirSounds)
{
    ASSERT_EQ(FrontendSound_PlayUISound("d", 1, 0, 255, 100, 63), 1);
    ASSERT_EQ(g_frontendSoundVoices[0].bankIndex, 1);
    ASSERT_EQ(FrontendSound_LoadSound("s.wav", "a"), 1);
    EXPECT_EQ(g_frontendSoundVoices[0].bankIndex, 2);
    EXPECT_STREQ(g_frontendSoundBuffers[2].name, "d");
    ASSERT_EQ(FrontendSound_UnloadBufferByName("a"), 1);
    EXPECT_EQ(g_frontendSoundVoices[0].bankIndex, 1);
    EXPECT_EQ(FrontendSound_UnloadBufferByName("a"), 0);
    EXPECT_EQ(FrontendSound_UnloadBufferByName(""), 0);
}

TEST_F(FrontendVoices, UnloadingFreesItsVoicesEvenWhenStopFails)
{
    ASSERT_EQ(FrontendSound_PlayUISound("d", 1, 0, 255, 100, 63), 1);
    ASSERT_EQ(FrontendSound_PlayUISound("d", 1, 0, 255, 100, 63), 1);
    ASSERT_EQ(FrontendSound_PlayUISound("f", 1, 0, 255, 100, 63), 1);
    // The first of d's two voices refuses to stop. Both must still be marked free with -1, since
    // the bank entry they refer to is going away.
    Voice(0)->stop_fails = 1;
    EXPECT_EQ(FrontendSound_UnloadBufferByName("d"), 1);
    EXPECT_EQ(g_frontendSoundVoices[0].bankIndex, -1);
    EXPECT_EQ(g_frontendSoundVoices[1].bankIndex, -1);
    EXPECT_EQ(g_frontendSoundVoices[2].bankIndex, 1) << "f moved down with the bank";
    EXPECT_EQ(g_frontendActiveVoiceCount, 1);
    EXPECT_EQ(FrontendSound_StopOldestVoiceByName("f"), 1);
    EXPECT_EQ(FrontendSound_StopOldestVoiceByName("f"), 0);
}

TEST_F(FrontendVoices, BackBufferIsLockedAgainOnlyWhenItWasLocked)
{
    // Without surfaces the relock gives no pixels: a pointer taken again reads null.
    uint8_t marker = 0;
    for (int locked : {0, 1}) {
        g_backBufferLocked = (uint8_t)locked;
        // The address of a local stands for the pointer taken before the call. It survives when
        // the buffer was not locked and is replaced when it was.
        g_drawSurfacePtr = &marker;
        FrontendSound_PlayUISound("d", 1, 0, 255, 100, 63);
        EXPECT_EQ(g_drawSurfacePtr == &marker, !locked) << locked;
    }
    // Both globals are put back because `marker` ends with this test and the pointer must not
    // outlive it.
    g_backBufferLocked = 0;
    g_drawSurfacePtr = nullptr;
}

TEST_F(FrontendVoices, ShutdownEmptiesBankAndVoices)
{
    ASSERT_EQ(FrontendSound_PlayUISound("d", 1, 0, 255, 100, 63), 1);
    EXPECT_EQ(FrontendSound_ShutdownDirectSound(), 1);
    EXPECT_EQ(FrontendSound_GetDirectSound(), nullptr);
    EXPECT_EQ(g_frontendSoundBufferCount, 0);
    EXPECT_EQ(g_frontendActiveVoiceCount, 0);
    EXPECT_EQ(rec().live_buffers, 0) << "every bank buffer and voice duplicate is released";
    // After the shutdown a play request is turned down with 0, while the flight hand-over calls
    // below still report success with no device present.
    EXPECT_EQ(FrontendSound_PlayUISound("d", 1, 0, 255, 100, 63), 0);
    EXPECT_EQ(FrontendSound_ReleaseForFlight(), 1);
    EXPECT_EQ(FrontendSound_RecreateAfterFlight(), 1);
}

TEST(FrontendSoundTables, MillibelsAndStart)
{
    // Volumes outside 0 to 127 are held to the ends. The listed steps fit 1,000 millibels for each
    // halving of volume + 1: 127 gives 0, 63 gives -1000, 3 gives -5000 and 1 gives -6000. Zero
    // drops straight to -10000.
    struct Case {
        int32_t volume, millibels;
    } cases[] = {{-5, -10000}, {0, -10000}, {1, -6000}, {3, -5000}, {63, -1000}, {127, 0}, {300, 0}};
    for (const Case &c : cases) EXPECT_EQ(DirectSound_VolumeToMillibels(c.volume), c.millibels) << c.volume;
    // The bank is shut down before its memory block is taken away below, so no loaded sound is
    // left behind it. The saved pointer goes back at the end, as other tests use the same block.
    FrontendSound_ShutdownDirectSound();
    FrontendSoundBuffer *bank = g_frontendSoundBuffers;
    g_frontendSoundBuffers = nullptr;
    EXPECT_EQ(FrontendSound_InitDirectSound(nullptr), 0) << "without its blocks the bank stays off";
    g_frontendSoundBuffers = bank;
}

}  // namespace
