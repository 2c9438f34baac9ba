// Tracks over writer-made music files read through the streamer: read-ahead across jumps with
// their crossfade tails, a hook change undoing a prepared jump, stealing by priority, and stream
// switches under a crossfade.
#include "audio/mxplayer.h"

#include <gtest/gtest.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/melvox.h"
#include "audio/mx_test_engine.h"
#include "audio/mxcodec.h"
#include "audio/mxgroup.h"
#include "audio/mxhost.h"
#include "audio/mxmap.h"
#include "audio/mxscript.h"
#include "audio/mxsound.h"
#include "audio/mxstream.h"
#include "formats/file_tree.h"
#include "formats/melv_writer.h"
#include "host/runtime/file_io.h"
#include "support/test_support.h"

namespace {

using formats::MelvEvent;

// Each test starts from freshly set engine globals, and most of them inspect the global pools
// directly. Helpers assume that the sound under test landed in track 0 and dispatch 0, which holds
// as long as a test starts its first sound on an empty pool.
class MxTracks : public ::testing::Test {
   protected:
    // The virtual file system has to be in place before any file is opened. The busy count is put
    // at 0 here and back to 1 in TearDown, so the engine counts as up and idle only while a test
    // runs.
    void SetUp() override
    {
        ASSERT_TRUE(velmora_test::InitVfsWithUserFolder(&vfs_, game_.path(), user_.path()));
        ASSERT_TRUE(MxTestEngineUp());
        g_mxInitialized = 1;
        g_mxBusyCount = 0;
        g_mxEnginePaused = 0;
    }
    void TearDown() override
    {
        // Sounds are stopped before their resources are closed, so no playing track is left with a
        // handle that is gone. The file system pointer is cleared last, because vfs_ is a member
        // and ends with the fixture.
        MxStopAllSoundsCore();
        for (int32_t id = MX_RES_FIRST_ID; id < MX_RES_FIRST_ID + MX_RES_HANDLES; id++) MxHostCloseResource(id);
        MxDispatchTerminate();
        g_mxInitialized = 0;
        g_mxBusyCount = 1;
        File_SetVfs(nullptr);
    }
    // The bytes go into the temporary game folder and are opened again by relative path, so the
    // test takes the same route as a real file. The returned resource id doubles as the sound id
    // in the calls that follow.
    int32_t Open(const std::string &name, const std::vector<uint8_t> &bytes)
    {
        EXPECT_TRUE(formats::WriteFile(game_.path(), "music/" + name + ".MVC", bytes));
        return MxHostOpenResource(("music/" + name + ".MVC").c_str(), 0, 0, 0);
    }
    // Game-thread refills and mixed blocks, as the update and the heartbeat run them.
    static void Run(int32_t rounds)
    {
        // One round mixes 512 output frames, which at 22,050 Hz 16-bit stereo consumes 2,048 bytes
        // of the sound. The refill comes first so the render finds data, and the clear leaves the
        // buffer holding the last round's block alone, which is what Loudest() then measures.
        for (int32_t i = 0; i < rounds; i++) {
            MxProcessStreams();
            MxClearMixBuffer();
            MxRenderTracks(512);
        }
    }
    // The first refill and the navigation to the first region, with nothing played yet.
    static void Prime()
    {
        // A stream's map is known only after its first bytes have arrived, so navigating before
        // the refill would have nothing to work on. The assertion returns from this helper only;
        // the calling test carries on after a failure.
        MxProcessStreams();
        ASSERT_EQ(MxNavigateMap(&g_mxTrackPool[0], Dispatch()), 0);
    }
    // Refills, then a prediction pass over what they brought.
    static void Fill(int32_t rounds)
    {
        // Nothing is rendered here, so the read-ahead only grows and no zone is consumed. The
        // single prediction pass at the end sees all the refills at once; with 0 rounds it judges
        // what was already read.
        for (int32_t i = 0; i < rounds; i++) MxProcessStreams();
        MxServiceStreamJumps();
    }
    static MxDispatch *Dispatch() { return &g_mxDispatchPool[0]; }
    static int32_t Loudest()
    {
        // The 1,024 values are the 512 stereo frames of one block, left and right interleaved, and
        // the result is the highest absolute level on either side.
        int32_t loudest = 0;
        for (int32_t i = 0; i < 1024; i++) loudest = std::max(loudest, std::abs(g_mxMixBuffer[i]));
        return loudest;
    }
    static const MxStreamZone *Tail()
    {
        // The first zone marked as a fade is the crossfade tail. Null means that the jump was
        // prepared without one, or has not been prepared yet.
        for (const MxStreamZone *z = Dispatch()->zones; z; z = z->next)
            if (z->fade) return z;
        return nullptr;
    }
    static int32_t Zones()
    {
        int32_t n = 0;
        for (const MxStreamZone *z = Dispatch()->zones; z; z = z->next) n++;
        return n;
    }
    velmora_test::TempDir game_, user_;
    KelvoVfs vfs_{};
};

// The data offset of a writer file with this many events (it does not depend on their values).
int32_t DataOffset(const std::vector<uint8_t> &file) { return (int32_t)MxReadBE32(file.data() + 12) + 24; }

TEST_F(MxTracks, JumpsGetCrossfadeTailsExceptShortForwardOnesAtTheStart)
{
    // At 4 bytes per stereo frame the tone is 240,000 bytes long, which leaves more than a full
    // 44,100-byte tail after the farthest jump point at 100,000.
    const int32_t frames = 60000, bytes = frames * 4;
    std::vector<int16_t> tone = formats::MelvTone(frames, 2, 1000);
    // The map plays up to the jump, jumps under hook 0 with a 500 ms fade, and describes the rest
    // from the destination on. Both arguments count from the start of the sample data, not from
    // the start of the sound.
    auto file = [&](int32_t jump_at, int32_t destination) {
        return formats::Melv(22050, 2,
                             {{MelvEvent::REGION, 0, jump_at},
                              {MelvEvent::JUMP, jump_at, 0, destination, 0, 500},
                              {MelvEvent::REGION, destination, bytes - destination},
                              {MelvEvent::STOP, bytes}},
                             tone);
    };
    // The values 4 and 0 are arbitrary, since the offset depends only on the number of events. It
    // has to be known first because the cases below give absolute offsets, from which it is
    // subtracted again when the real file is built.
    int32_t data = DataOffset(file(4, 0));
    // A tail of 0 means that the jump is made without a crossfade. The second and third cases
    // leave from the same point and differ only in direction, so together they show that nearness
    // to the start alone does not suppress the tail.
    struct Case {
        const char *name;
        int32_t jump_at, destination;  // absolute offsets in the sound
        int32_t tail;
        int32_t covering;  // refills after the first until the jump point is read but not its tail
    } cases[] = {
        {"a loop back from far in", data + 100000, data, 44100, 2},
        {"a short forward jump at the start", 1000, 5000, 0, 0},
        {"the same jump backwards", 1000, 500, 44100, 0},
    };
    int32_t n = 0;
    for (const Case &c : cases) {
        int32_t id = Open("jump" + std::to_string(n++), file(c.jump_at - data, c.destination - data));
        ASSERT_NE(id, 0);
        ASSERT_EQ(MxStartSoundCore(id, 50, MX_MUSIC_BUFFER), 0) << c.name;
        // Cleared for each case so that the size checked below was worked out for this jump and is
        // not left over from the one before.
        g_mxJumpZoneSize = 0;
        Prime();
        Fill(c.covering);
        // Half a second of 22,050 Hz 16-bit stereo is 88,200 / 2 = 44,100 bytes. The size is asked
        // for in the no-tail case as well; the decision to go without a tail is separate from it.
        EXPECT_EQ(g_mxJumpZoneSize, 44100) << c.name << ": 500 ms asked";
        EXPECT_EQ(Zones(), 1) << c.name << ": not prepared before the tail is read";
        // Five more refills bring in the 44,100 bytes behind the jump point, and the prediction
        // pass that follows can then split the read-ahead.
        Fill(5);
        const MxStreamZone *tail = Tail();
        EXPECT_EQ(tail ? tail->size : 0, c.tail) << c.name;
        if (tail) {
            // The tail begins exactly at the jump point: it is the sound that would have followed
            // had the jump not been taken, faded out under the destination.
            EXPECT_EQ(tail->offset, c.jump_at) << c.name;
        }
        const MxStreamZone *last = Dispatch()->zones;
        while (last->next) last = last->next;
        EXPECT_EQ(last->offset, c.destination) << c.name << ": the stream reads the destination next";
        MxStopAllSoundsCore();
        MxHostCloseResource(id);
    }
}

TEST_F(MxTracks, AHookChangeUndoesAPreparedJump)
{
    // The jump at 20,000 asks for hook 5 and names no fade, so a prepared jump shows up as exactly
    // two zones, the head and the destination, with no tail between them.
    const int32_t bytes = 40000 * 4;
    std::vector<MelvEvent> events = {{MelvEvent::REGION, 0, 20000},
                                     {MelvEvent::JUMP, 20000, 0, 80000, 5},
                                     {MelvEvent::REGION, 20000, bytes - 20000},
                                     {MelvEvent::STOP, bytes}};
    std::vector<uint8_t> file = formats::Melv(22050, 2, events, formats::MelvTone(40000, 2, 1000));
    int32_t data = DataOffset(file), id = Open("hooked", file);
    ASSERT_EQ(MxStartSoundCore(id, 50, MX_MUSIC_BUFFER), 0);
    // The hook is set before anything is read, so the first prediction pass already finds the jump
    // due.
    ASSERT_EQ(MxSetHook(id, 5), 0);
    Prime();
    Fill(2);
    ASSERT_EQ(Zones(), 2) << "the jump is prepared";
    EXPECT_EQ(Dispatch()->zones->next->offset, data + 80000);
    EXPECT_EQ(Dispatch()->zones->offset + Dispatch()->zones->size, data + 20000) << "the head ends at the jump";
    ASSERT_EQ(MxSetHook(id, 0), 0);
    // Changing the hook does not touch the zones by itself in this test's sequence; the prediction
    // pass is run again before the result is looked at.
    MxServiceStreamJumps();
    ASSERT_EQ(Zones(), 1) << "the read-ahead after the head is dropped";
    const MxStreamZone *head = Dispatch()->zones;
    // The bytes read from the destination are thrown away, so the file position has to go back to
    // where the head ends. If it stayed behind the destination's bytes, the next refill would join
    // unrelated audio to the head.
    EXPECT_EQ(Dispatch()->stream->filePosition, head->offset + head->size) << "and the file is read on linearly";
    // The fill level has to shrink with the dropped zone, otherwise the stream would count bytes
    // that no zone describes any more.
    EXPECT_EQ(MxGetStreamFill(Dispatch()->stream), head->size);
    Fill(2);
    EXPECT_GT(Dispatch()->zones->size, 20000) << "the head grows past the jump point again";
}

// A wave file of `frames` 16-bit frames of a steady level, its header from the music writer.
std::vector<uint8_t> Wave(int32_t rate, int32_t channels, int32_t frames, const uint8_t *sync = nullptr)
{
    // The header's length is known only once it has been built, so the buffer starts with 256
    // spare bytes and is cut to header plus samples afterwards.
    int32_t bytes = frames * channels * 2;
    std::vector<uint8_t> file(256 + (size_t)bytes);
    int32_t header = MxBuildMap(file.data(), MX_SOUND_RIFF, rate, 16, channels, bytes, sync);
    file.resize((size_t)(header + bytes));
    // Only the low byte of each sample is written and the high byte stays 0, giving a level of 100
    // in little-endian order. Read the wrong way round, the same bytes would be 25,600.
    for (int32_t i = 0; i < bytes; i += 2) file[(size_t)(header + i)] = 100;
    return file;
}

TEST_F(MxTracks, AWaveFilePlaysAsOneRegionAndEnds)
{
    int32_t id = Open("wave", Wave(11025, 1, 3000));
    ASSERT_EQ(MxStartSoundCore(id, 50, MX_MUSIC_BUFFER), 0);
    Run(1);
    const MxTrack *t = &g_mxTrackPool[0];
    ASSERT_EQ(t->soundId, id);
    EXPECT_EQ(t->bits, 16);
    EXPECT_EQ(t->rate, 11025);
    EXPECT_EQ(t->channels, 1);
    EXPECT_FALSE(t->bigEndian) << "wave samples are little-endian";
    // The mixer puts out 512 frames at 22,050 Hz, so a sound at 11,025 Hz uses up half as many:
    // 256 mono frames of 2 bytes, counted from the 44-byte header on.
    EXPECT_EQ(Dispatch()->zones->offset, 44 + 256 * 2) << "after the header, 256 frames played";
    EXPECT_NE(Loudest(), 0);
    // After the first block 2,744 of the 3,000 frames remain. Twelve rounds of 256 ask for 3,072,
    // enough to run over the end of the region.
    Run(12);
    EXPECT_EQ(t->soundId, 0) << "the region's end is the sound's end";

    // A header that reaches past the bytes the loader looks at is refused, not read beyond.
    uint8_t sync[8 + 4 * 8] = {'S', 'Y', 'N', 'C', 0, 0, 0, 8};
    int32_t long_header = Open("synced", Wave(11025, 1, 3000, sync));
    // Starting succeeds even for a header that will be refused, because a streamed sound's header
    // is parsed only when its first bytes arrive. The refusal therefore shows after a round, as a
    // freed track and a log line.
    ASSERT_EQ(MxStartSoundCore(long_header, 50, MX_MUSIC_BUFFER), 0);
    Run(1);
    EXPECT_EQ(t->soundId, 0);
    EXPECT_STREQ(g_mxLogBuf, "ERR2: unrecognized file format in stream buf... 52 49 46 46");

    // Files that end before their header does are refused once the stream has read them whole.
    std::vector<uint8_t> melv = formats::MelvOnce(22050, 2, formats::MelvTone(8, 2, 100));
    // The cuts at 40 and 70 bytes keep a valid beginning but lose what follows, while the third
    // file is too short and has no known tag at all.
    const std::vector<uint8_t> shorts[] = {std::vector<uint8_t>(melv.begin(), melv.begin() + 40),
                                           std::vector<uint8_t>(melv.begin(), melv.begin() + 70),
                                           std::vector<uint8_t>(10, 'R')};
    int32_t n = 0;
    for (const std::vector<uint8_t> &bytes : shorts) {
        int32_t tiny = Open("short" + std::to_string(n), bytes);
        ASSERT_EQ(MxStartSoundCore(tiny, 50, MX_MUSIC_BUFFER), 0);
        Run(3);
        EXPECT_EQ(t->soundId, 0) << "file " << n << " of " << bytes.size() << " bytes";
        MxHostCloseResource(tiny);
        n++;
    }
}

// A sound the host holds in memory: the two memory-resident slots hand out its Melv block.
std::vector<uint8_t> g_residentSound;
// The pointer goes straight into g_residentSound, so that vector must not be reassigned or resized
// while a track plays from it. The tests stop the sound first.
void *ResidentSound(int32_t id, void *)
{
    return id == 77 && !g_residentSound.empty() ? g_residentSound.data() : nullptr;
}
void *ResidentData(int32_t id, int32_t) { return ResidentSound(id, nullptr); }

TEST_F(MxTracks, AMemoryResidentSoundPlaysItsRegionAndEnds)
{
    // The host callbacks are global and outlive the fixture, so the old set is kept and put back
    // at the end of the test.
    MxScriptHost saved = g_mxScriptHost;
    g_mxScriptHost.soundAddress = ResidentSound;
    g_mxScriptHost.resourceAddress = ResidentData;
    EXPECT_EQ(MxStartSound(77, 50), -1) << "no block";
    g_residentSound = std::vector<uint8_t>(64, 'R');
    EXPECT_EQ(MxStartSound(77, 50), -1) << "no Melv block";
    EXPECT_EQ(MxStartSound(0, 50), -1) << "no valid id";
    const int32_t frames = 1024;
    g_residentSound = formats::Melv(22050, 2, {{MelvEvent::REGION, 0, frames * 4}, {MelvEvent::STOP, frames * 4}},
                                    formats::MelvTone(frames, 2, 1000));
    ASSERT_EQ(MxStartSound(77, 50), 0);
    const MxTrack *t = &g_mxTrackPool[0];
    ASSERT_EQ(t->soundId, 77);
    EXPECT_EQ(Dispatch()->stream, nullptr);
    EXPECT_EQ(t->offset, DataOffset(g_residentSound));
    // A resident sound needs no refill, so the start itself has already parsed the map and moved
    // to the first region. That is why this test does without Prime().
    EXPECT_EQ(t->regionLeft, frames * 4) << "navigated to its region";
    EXPECT_STREQ(g_mxLogBuf, "End of NON-Stream section.\n");
    MxClearMixBuffer();
    MxRenderTracks(512);
    EXPECT_EQ(t->offset, DataOffset(g_residentSound) + 512 * 4);
    EXPECT_EQ(std::abs(g_mxMixBuffer[0]), 1000 * 128) << "the first frame of the data, at stereo gain 128";
    // Gain (volume + 1) x group gain / 128: volume 90 under a master of 110 plays at 78.
    ASSERT_EQ(MxTrSetParam(77, MX_PARAM_VOLUME, 90), 0);
    MxSetGroupVol(0, 110);
    MxClearMixBuffer();
    MxRenderTracks(1);
    // (90 + 1) x 110 / 128 is 78.2, cut to 78, and the mixer multiplies a sample by that volume
    // plus one, 79. At full level the same sum gives 128 x 127 / 128 = 127, hence the factor of
    // 128 above.
    EXPECT_EQ(std::abs(g_mxMixBuffer[0]), 1000 * (78 + 1));
    MxSetGroupVol(0, 127);
    // 511 of the 1,024 frames are left after the renders of 512 and 1. The limit of four blocks
    // keeps a track that fails to end from hanging the test.
    for (int32_t i = 0; i < 4 && t->soundId; i++) MxRenderTracks(512);
    EXPECT_EQ(t->soundId, 0) << "the STOP ends it";
    // Through the dispatcher's opcode 8 too; a block that is no Melv map fails to start.
    intptr_t start[MX_COMMAND_OPERANDS] = {77, 50};
    EXPECT_EQ(MxCommandDispatch(8, start), 0);
    MxStopAllSoundsCore();
    // Only byte 8 is changed, so the block still begins correctly. This reaches a later check than
    // the block of 'R' bytes did, and the track must be given back when it fails.
    g_residentSound[8] = 'X';
    EXPECT_EQ(MxStartSound(77, 50), -1);
    EXPECT_EQ(t->soundId, 0);
    g_residentSound.clear();
    g_mxScriptHost = saved;
}

TEST_F(MxTracks, StealingTakesTheOldestOfTheLowestPriority)
{
    int32_t id = Open("steal", formats::MelvLoop(22050, 2, formats::MelvTone(4096, 2, 1000)));
    // The pool is filled by hand with made-up ids, all at priority 50, so a new sound can get in
    // only by stealing. A lower order means an older start.
    for (int32_t k = 0; k < MX_TRACK_POOL; k++) {
        g_mxTrackPool[k].soundId = 20 + k;
        g_mxTrackPool[k].priority = 50;
        g_mxTrackPool[k].order = (uint32_t)(k == 3 ? 1 : 10 + k);  // track 3 is the oldest
    }
    // Priority 49 is below the lowest one playing, so the start is refused with -6. An equal
    // priority, as in the next start, is enough to steal.
    EXPECT_EQ(MxStartSoundCore(id, 49, MX_MUSIC_BUFFER), -6);
    EXPECT_EQ(g_mxTrackPool[3].soundId, 23) << "nothing is stopped";
    EXPECT_EQ(MxStartSoundCore(id, 50, MX_MUSIC_BUFFER), 0);
    EXPECT_EQ(g_mxTrackPool[3].soundId, id) << "the oldest at the same priority gives way";
    // The start's own search on its own: nothing below the lowest, else the oldest of it, freed.
    g_mxTrackPool[5].order = 0;
    // Track 5 is now the oldest, but age does not help a request whose priority is below the
    // pool's lowest.
    EXPECT_EQ(MxAllocTrack(49), nullptr);
    EXPECT_EQ(g_mxTrackPool[5].soundId, 25);
    EXPECT_EQ(MxAllocTrack(300), &g_mxTrackPool[5]) << "a higher priority steals";
    EXPECT_EQ(g_mxTrackPool[5].soundId, 0);
    // The search hands back a freed track without claiming it. Its id is still 0, so the next
    // search finds the same slot, even at priority 0.
    EXPECT_EQ(MxAllocTrack(0), &g_mxTrackPool[5]) << "a free track needs no priority";
    // The made-up ids are taken out before TearDown stops the sounds, since no real start stands
    // behind them.
    for (int32_t k = 0; k < MX_TRACK_POOL; k++) g_mxTrackPool[k].soundId = 0;
}

TEST_F(MxTracks, SoundsAreVisitedByAscendingIdAndTheStreamingPosition)
{
    EXPECT_EQ(MxGetNextSound(0), 0u);
    EXPECT_EQ(MxGetStreamingSoundPos(), -4) << "nothing streams";
    const int32_t ids[] = {30, 7, 12, 7};  // pool order; track 0 started last
    for (int32_t k = 0; k < 4; k++) {
        g_mxTrackPool[k].soundId = ids[k];
        g_mxTrackPool[k].order = (uint32_t)(10 - k);
    }
    std::vector<uint32_t> seen, twin;
    // The visit goes on from the id returned last and ends at 0, which is why 0 cannot be a
    // sound's id. The size limit stops the loop if an id were returned over and over.
    for (uint32_t id = MxGetNextSound(0); id && seen.size() < 8; id = MxGetNextSound(id)) seen.push_back(id);
    for (uint32_t id = MxNextSoundId(0); id && twin.size() < 8; id = MxNextSoundId(id)) twin.push_back(id);
    EXPECT_EQ(seen, (std::vector<uint32_t>{7, 12, 30})) << "two tracks of 7 give 7 once";
    EXPECT_EQ(twin, seen);
    EXPECT_EQ(MxGetNextSound(8), 12u) << "any id, not only a playing one";
    g_mxTrackPool[0].soundId = -20;  // ids are unsigned: the largest comes last
    // -20 as an unsigned 32-bit number is 0xFFFFFFEC, so the comparison has to be unsigned. In a
    // signed order the sound would come before 7 and never be reached from 12.
    EXPECT_EQ(MxGetNextSound(12), 0xFFFFFFECu);
    // The position of the lowest id streaming through the music buffer: 7 streams elsewhere.
    MxTrack &other = g_mxTrackPool[1], &music = g_mxTrackPool[2];
    other.streaming = 1, other.bufferIndex = 1;
    EXPECT_EQ(MxGetStreamingSoundPos(), -4);
    music.streaming = 1, music.bufferIndex = MX_MUSIC_BUFFER;
    music.bits = 16, music.rate = 22050, music.channels = 2, music.offset = 88200 * 3;
    // 22,050 Hz 16-bit stereo runs at 88,200 bytes a second, so an offset of three times that is
    // 3,000 ms.
    EXPECT_EQ(MxGetStreamingSoundPos(), 3000);
    for (int32_t k = 0; k < 4; k++) g_mxTrackPool[k] = MxTrack{};
}

TEST_F(MxTracks, TheSavedSectionsOfFadesAndTriggers)
{
    // One buffer serves both sections in turn, first the triggers and then the fades. A size one
    // byte short is refused with -5 rather than filled in part.
    std::vector<uint8_t> buffer(MX_SAVE_TRIGGERS_BYTES);
    EXPECT_EQ(MxSaveFades(buffer.data(), MX_SAVE_FADES_BYTES - 1), -5);
    EXPECT_EQ(MxSaveTriggers(buffer.data(), MX_SAVE_TRIGGERS_BYTES - 1), -5);
    ASSERT_EQ(MxSetTrigger(40, "exit", 9, nullptr, 0), 0);
    ASSERT_EQ(MxDeferCommand(3, 9, nullptr, 0), 0);
    EXPECT_EQ(MxSaveTriggers(buffer.data(), (int32_t)buffer.size()), MX_SAVE_TRIGGERS_BYTES);
    // The live tables and the active flag are wiped by hand, so whatever the checks find
    // afterwards can only have come from the buffer. The restore has to raise the flag again
    // itself.
    MxTriggersInit();
    g_mxTriggersActive = 0;
    EXPECT_EQ(MxRestoreTriggers(buffer.data()), MX_SAVE_TRIGGERS_BYTES);
    EXPECT_EQ(MxCheckTriggerCore(40, "exit", 9), 1);
    EXPECT_EQ(g_mxTriggers[0].ticks, 3);
    EXPECT_EQ(g_mxTriggersActive, 1);
    // A null marker and an opcode of -1 match anything, so this clears the trigger without naming
    // its marker or command.
    EXPECT_EQ(MxClearTriggerCore(40, nullptr, -1), 0);
    EXPECT_EQ(MxCheckTrigger(-1, nullptr, -1), 0);
    MxTriggersInit();
    g_mxFades[3] = MxFade{1, 40, 1536, 100, 10, 10, -1, 0, 0, -1};
    EXPECT_EQ(MxSaveFades(buffer.data(), MX_SAVE_FADES_BYTES), MX_SAVE_FADES_BYTES);
    MxFadesInit();
    g_mxFadesActive = 0;
    EXPECT_EQ(MxRestoreFades(buffer.data()), MX_SAVE_FADES_BYTES);
    // The fade was saved from slot 3 and comes back in slot 3: the section keeps the table's
    // layout and does not pack the entries in use.
    EXPECT_EQ(g_mxFades[3].value, 100);
    EXPECT_EQ(g_mxFadesActive, 1);
    MxFadesInit();
    EXPECT_EQ(MxStopSound(40), -1) << "nothing played it";
    EXPECT_EQ(MxFreeTrack(nullptr), -1);
    EXPECT_EQ(MxFreeTrack(&g_mxTrackPool[0]), -1) << "a free track";
}

TEST_F(MxTracks, PausingTheEngineLeavesThePauseCount)
{
    // The pause state runs from 1, asked for, to 2, taken up by the renderer, and back to 0 on
    // resuming. The separate pause count is set to a known value here to show that none of these
    // steps moves it.
    g_mxPauseCount = 0;
    MxPauseEngine();
    EXPECT_EQ(g_mxEnginePaused, 1);
    EXPECT_EQ(g_mxPauseCount, 0);
    EXPECT_EQ(MxRenderFrame(), 0);
    EXPECT_EQ(g_mxEnginePaused, 2) << "the renderer takes it on";
    MxResumeEngine();
    EXPECT_EQ(g_mxEnginePaused, 0);
    EXPECT_EQ(g_mxBusyCount, 0);
}

TEST_F(MxTracks, TheListsPushAtTheHeadAndRemoveOnlyWhatIsOnThem)
{
    // The two list implementations have to agree in results and links; only the prefix of their
    // log messages differs, so one table drives the same checks through both.
    struct Case {
        int32_t (*add)(MxListLink **, MxListLink *);
        int32_t (*remove)(MxListLink **, MxListLink *);
        const char *prefix;
    };
    static const Case cases[] = {{MxListAdd2, MxListRemove2, "ERR: "}, {MxListAdd, MxListRemove, "Melvox.C: "}};
    for (const Case &c : cases) {
        MxListLink a{}, b{}, cc{}, *head = nullptr;
        EXPECT_EQ(c.remove(&head, &a), -5) << "empty list";
        EXPECT_EQ(std::string(g_mxLogBuf), std::string(c.prefix) + "list arg err when removing...");
        EXPECT_EQ(c.add(&head, nullptr), -5);
        EXPECT_EQ(std::string(g_mxLogBuf), std::string(c.prefix) + "list arg err when adding...");
        ASSERT_EQ(c.add(&head, &a), 0);
        ASSERT_EQ(c.add(&head, &b), 0);
        ASSERT_EQ(c.add(&head, &cc), 0);
        EXPECT_EQ(head, &cc);
        EXPECT_EQ(cc.next, &b);
        EXPECT_EQ(a.prev, &b);
        // An item that still has links is refused with -5. Pushing it a second time would
        // overwrite them and cut the list apart.
        EXPECT_EQ(c.add(&head, &b), -5) << "an item still linked";
        EXPECT_EQ(c.remove(&head, &b), 0);
        // Removal clears the item's own links, which is what later lets it be added again. The
        // second removal then gives -3, not on the list, as opposed to -5 for a bad argument.
        EXPECT_EQ(b.prev, nullptr);
        EXPECT_EQ(b.next, nullptr);
        EXPECT_EQ(cc.next, &a);
        EXPECT_EQ(a.prev, &cc);
        EXPECT_EQ(c.remove(&head, &b), -3);
        EXPECT_EQ(std::string(g_mxLogBuf), std::string(c.prefix) + "item not on list...");
        EXPECT_EQ(c.remove(&head, &cc), 0) << "the head";
        EXPECT_EQ(head, &a);
        // Taking off the head has to move the list pointer and also clear the new head's backward
        // link, which would otherwise still point at the removed item.
        EXPECT_EQ(a.prev, nullptr);
        EXPECT_EQ(c.remove(&head, &a), 0);
        EXPECT_EQ(head, nullptr);
    }
}

TEST_F(MxTracks, ASwitchCrossfadesForAtMostTwoSeconds)
{
    int32_t loud = Open("loud", formats::MelvLoop(22050, 2, formats::MelvTone(60000, 2, 1000)));
    int32_t quiet = Open("quiet", formats::MelvLoop(22050, 2, formats::MelvTone(60000, 2, 1000)));
    int32_t other = Open("other", formats::MelvLoop(22050, 2, formats::MelvTone(60000, 2, 0)));
    ASSERT_EQ(MxStartSoundCore(loud, 50, MX_MUSIC_BUFFER), 0);
    Run(6);
    int32_t solo = Loudest();
    // The tail of a switch is taken from the old sound's read-ahead. At least two seconds must be
    // buffered, or the fade would come out shorter for lack of data and the limit would not be
    // seen.
    ASSERT_GT(Dispatch()->zones->size, 176400);
    EXPECT_EQ(MxDpSwitchStream(loud + 100, quiet, 500, 0), -1) << "nothing plays that sound";
    ASSERT_EQ(MxDpSwitchStream(loud, quiet, 3000, 0), 0);
    EXPECT_EQ(g_mxTrackPool[0].soundId, quiet);
    EXPECT_EQ(Dispatch()->fadeLeft, 176400) << "two seconds of 22,050 Hz 16-bit stereo";
    // The fade volume carries 16 fractional bits: 0x7F0000 is 127 x 65,536, the full volume, from
    // which it can fall in small steps.
    EXPECT_EQ(Dispatch()->fadeVolume, 0x7F0000);
    // The tail falls as the new piece rises: together never louder than one piece at full level.
    int32_t blocks = 0, loudest = 0;
    // The fade buffer is released when the tail has run out, and that ends the loop. The limit of
    // 200 blocks guards against a tail that never finishes.
    for (; Dispatch()->fadeBuf && blocks < 200; blocks++) {
        Run(1);
        loudest = std::max(loudest, Loudest());
    }
    // 176,400 bytes are 44,100 frames, and 44,100 / 512 is 86.1, so the last, partly filled block
    // is the 87th.
    EXPECT_EQ(blocks, 87) << "44,100 frames of tail in blocks of 512";
    // Both pieces have the same level, so a matched fall and rise should add up to about one of
    // them. The allowance is a twentieth.
    EXPECT_LE(loudest, solo + solo / 20);
    EXPECT_GE(Dispatch()->fadeVolume, 0);
    Run(1);
    EXPECT_EQ(Loudest(), solo) << "the new piece alone at full level";

    // With the offset sync the new sound carries on at the same byte, under the same map.
    int32_t offset = g_mxTrackPool[0].offset, left = g_mxTrackPool[0].regionLeft;
    // The offset sync is asked for in the upper half of the 64-bit argument, here as bit 32. It
    // fits these two sounds because they have the same length and the same map, so a byte offset
    // means the same place in both.
    ASSERT_EQ(MxDpSwitchStream(quiet, other, 100, (int64_t)1 << 32), 0);
    EXPECT_EQ(g_mxTrackPool[0].offset, offset);
    EXPECT_EQ(g_mxTrackPool[0].regionLeft, left);
    // 100 ms is 8,820 bytes, well under the limit, so this request is not shortened.
    EXPECT_EQ(Dispatch()->fadeLeft, 8820);
    EXPECT_EQ(Dispatch()->fadeSync, 1) << "the offset sync keeps the tail aligned";
    Run(2);
    EXPECT_EQ(g_mxTrackPool[0].soundId, other);
    EXPECT_GT(g_mxTrackPool[0].offset, offset);
}

TEST_F(MxTracks, SaveAndRestoreCarryAPlayingStreamOn)
{
    int32_t id = Open("saved", formats::MelvLoop(22050, 2, formats::MelvTone(20000, 2, 1000)));
    ASSERT_EQ(MxStartSoundCore(id, 50, MX_MUSIC_BUFFER), 0);
    MxSetHook(id, 7);
    Run(4);
    std::vector<uint8_t> image(200000);
    // Two refusals are told apart: a buffer below the smallest accepted size gives -1 at once,
    // while one that passes that check but cannot hold the pools gives -5.
    EXPECT_EQ(MxSaveState(image.data(), 79999), -1);
    EXPECT_EQ(MxSaveState(image.data(), 100000), -5) << "the records do not fit";
    int32_t length = MxSaveState(image.data(), (int32_t)image.size());
    ASSERT_EQ(length, MX_SAVE_HEADER_BYTES + (int32_t)(sizeof g_mxDispatchPool + sizeof g_mxTrackPool));
    int32_t offset = g_mxTrackPool[0].offset;

    // The first byte of the image is the engine version. The restore stops all sounds before it
    // looks at it, so a refused image still leaves silence behind.
    image[0] = 48;
    EXPECT_EQ(MxRestoreState(image.data(), length), -1) << "another version";
    EXPECT_EQ(g_mxTrackPool[0].soundId, 0) << "after every sound was stopped";
    image[0] = MX_ENGINE_VERSION;
    EXPECT_EQ(MxRestoreState(image.data(), length), length);
    EXPECT_EQ(g_mxTrackPool[0].soundId, id);
    EXPECT_EQ(g_mxTrackPool[0].offset, offset);
    EXPECT_EQ(MxGetHook(id), 7);
    ASSERT_NE(Dispatch()->stream, nullptr) << "the stream is opened again";
    // The read-ahead is not part of the image, whose length covers just the header and the two
    // pools. The reopened stream therefore has to start reading at the track's own offset, or
    // playback would skip what had been buffered.
    EXPECT_EQ(Dispatch()->stream->filePosition, offset);
    Run(3);
    EXPECT_EQ(g_mxTrackPool[0].soundId, id) << "and plays on";
    EXPECT_GT(g_mxTrackPool[0].offset, offset);
}

TEST_F(MxTracks, RestoredRecordsAreCheckedBeforeUse)
{
    int32_t id = Open("checked", formats::MelvLoop(22050, 2, formats::MelvTone(20000, 2, 1000)));
    ASSERT_EQ(MxStartSoundCore(id, 50, MX_MUSIC_BUFFER), 0);
    Run(2);
    std::vector<uint8_t> image(200000);
    int32_t length = MxSaveState(image.data(), (int32_t)image.size());
    ASSERT_GT(length, 0);
    // A map size past the record, a group and pan out of range, and a stored command that takes
    // pointers.
    // The image's records are not aligned: edit them through copies.
    uint8_t *dispatch = image.data() + MX_SAVE_HEADER_BYTES;
    uint32_t huge = 0x10000;
    memcpy(dispatch + offsetof(MxDispatch, map) + 4, &huge, 4);
    uint8_t *record = dispatch + sizeof g_mxDispatchPool;
    const int32_t group = 99, pan = -5;
    memcpy(record + offsetof(MxTrack, group), &group, 4);
    memcpy(record + offsetof(MxTrack, pan), &pan, 4);
    MxMarkerTrigger trigger = {};
    trigger.sound = id;
    trigger.opcode = 28;
    // The marker is filled to its last byte with no terminating zero, so a reader relying on one
    // would run past the field.
    memset(trigger.marker, 'x', sizeof trigger.marker);
    memcpy(image.data() + 644, &trigger, sizeof trigger);
    // Damaged records do not make the whole image fail. Each one is dealt with separately: the map
    // is unloaded, the group and the pan are brought to the nearest allowed value, and the trigger
    // is dropped.
    ASSERT_EQ(MxRestoreState(image.data(), length), length);
    EXPECT_EQ(g_mxDispatchPool[0].map[0], 0) << "the broken map is unloaded";
    EXPECT_EQ(g_mxTrackPool[0].group, MX_GROUPS - 1);
    EXPECT_EQ(g_mxTrackPool[0].pan, 0);
    EXPECT_EQ(g_mxMarkerTriggers[0].sound, 0) << "opcode 28 is not kept";
    // The region under way plays out; the navigation after it finds no map.
    ASSERT_EQ(g_mxTrackPool[0].soundId, id);
    // A block uses 2,048 bytes of the region, so the division gives the whole blocks left, and
    // three more rounds reach the navigation behind its end.
    Run(g_mxTrackPool[0].regionLeft / 2048 + 3);
    EXPECT_EQ(g_mxTrackPool[0].soundId, 0) << "a track without its map ends instead of reading past it";
}

TEST_F(MxTracks, TheMusicStreamStatusAndFeeds)
{
    int32_t id = Open("status", formats::MelvLoop(22050, 2, formats::MelvTone(30000, 2, 1000)));
    // Each output pointer may be null. With no stream in the music group the call returns 0, and
    // the buffer counts as full, so a caller waiting for it to fill does not wait for nothing.
    EXPECT_EQ(MxGetMusicStreamStatus(nullptr, nullptr, nullptr, nullptr), 0) << "no music stream";
    EXPECT_EQ(MxIsMusicBufferFull(), 1);
    ASSERT_EQ(MxStartSoundCore(id, 50, MX_MUSIC_BUFFER), 0);
    EXPECT_EQ(MxGetMusicStreamStatus(nullptr, nullptr, nullptr, nullptr), 0) << "group 0 is no music group";
    ASSERT_EQ(MxTrSetParam(id, MX_PARAM_GROUP, MX_MUSIC_GROUP), 0);
    int32_t size = 0, threshold = 0, fill = -1, eof = -1;
    ASSERT_EQ(MxGetMusicStreamStatus(&size, &threshold, &fill, &eof), 1);
    EXPECT_EQ(size, MX_SOUND_BUFFER_BYTES - MX_TRACK_MAX_READ - 4);
    EXPECT_EQ(threshold, MX_SOUND_BUFFER_THRESHOLD);
    EXPECT_EQ(fill, 0);
    EXPECT_EQ(eof, 0);
    // The stream has just been opened and holds nothing, so the music counts as critical until
    // refills bring data in.
    EXPECT_EQ(MxIsMusicCritical(), 1);
    g_mxRunning = 1;
    // The filling loop is run with the running flag set, which is taken back right after it. The
    // two passes are enough to read the whole 120,000-byte piece.
    EXPECT_EQ(MxFillStreamsWhileMusicCritical(2), 2);
    g_mxRunning = 0;
    MxGetMusicStreamStatus(nullptr, nullptr, &fill, &eof);
    EXPECT_EQ(eof, 1) << "the whole piece is read";
    EXPECT_EQ(MxIsMusicCritical(), 0);
    EXPECT_EQ(MxIsMusicBufferFull(), 1);
    uint8_t more[24] = {};
    EXPECT_EQ(MxFeedSound(id, more, 24, 0), 0);
    int32_t fed = 0;
    MxQueryStream(id, nullptr, nullptr, &fed, &eof);
    EXPECT_EQ(fed, fill + 24);
    // A feed brings its own end flag and replaces the stream's, so passing 0 takes back the end
    // that reading the file had set.
    EXPECT_EQ(eof, 0) << "the feed's own end flag";
    EXPECT_EQ(MxFeedSound(id + 1, more, 24, 0), -1);
}

TEST_F(MxTracks, HooksAndStoredCommandsRefuseBadValues)
{
    int32_t id = Open("hooks", formats::MelvLoop(22050, 2, formats::MelvTone(4096, 2, 1000)));
    ASSERT_EQ(MxStartSoundCore(id, 50, MX_MUSIC_BUFFER), 0);
    // 128 is the highest hook taken and 129 the first one refused. The last row puts the hook back
    // to 0, and each value goes through both the outer call and the core one, which must agree.
    struct Case {
        int32_t value, result;
    } hooks[] = {{128, 0}, {129, -5}, {-1, -5}, {0, 0}};
    for (const Case &c : hooks) {
        EXPECT_EQ(MxSetHook(id, c.value), c.result) << c.value;
        EXPECT_EQ(MxSetHookCore(id, c.value), c.result) << c.value;
    }
    EXPECT_EQ(MxSetHookCore(id, 5), 0);
    EXPECT_EQ(MxGetHookCore(id), 5);
    EXPECT_EQ(MxGetHookCore(id + 1), -4);
    EXPECT_EQ(MxSetHookCore(id + 1, 5), -4);
    // These commands are refused both as triggers and as deferred commands. At least 5, 28 and 29
    // take addresses as operands, as the dispatcher test shows, and a stored command runs at a
    // later time.
    const int32_t opcodes[] = {5, 6, 28, 29};
    for (int32_t op : opcodes) {
        EXPECT_EQ(MxSetTrigger(id, "exit", op, nullptr, 0), -5) << op;
        EXPECT_EQ(MxDeferCommand(10, op, nullptr, 0), -5) << op;
    }
    EXPECT_EQ(MxSetTrigger(id, "exit", 9, nullptr, 0), 0);
    EXPECT_EQ(MxDeferCommand(10, 9, nullptr, 0), 0);
    MxTriggersInit();
}

TEST_F(MxTracks, TheDispatcherTakesPointerOperands)
{
    int32_t id = Open("commands", formats::MelvLoop(22050, 2, formats::MelvTone(4096, 2, 1000)));
    // The operands are intptr_t, so a slot can hold a number or an address. A 32-bit operand would
    // cut the pointers passed below on a 64-bit build.
    intptr_t start[MX_COMMAND_OPERANDS] = {id, 50, MX_MUSIC_BUFFER};
    ASSERT_EQ(MxCommandDispatch(25, start), 0);
    int32_t size = 0, threshold = 0, fill = -1, eof = -1;
    intptr_t query[MX_COMMAND_OPERANDS] = {id, (intptr_t)&size, (intptr_t)&threshold, (intptr_t)&fill, (intptr_t)&eof};
    EXPECT_EQ(MxCommandDispatch(28, query), 0);
    EXPECT_EQ(size, MX_SOUND_BUFFER_BYTES - MX_TRACK_MAX_READ - 4);
    uint8_t data[36] = {};
    intptr_t feed[MX_COMMAND_OPERANDS] = {id, (intptr_t)data, 36, 1};
    EXPECT_EQ(MxCommandDispatch(29, feed), 0);
    MxCommandDispatch(28, query);
    // No refill has run since the start, so the fill is just the 36 bytes fed, and the end flag is
    // the 1 given with them.
    EXPECT_EQ(fill, 36);
    EXPECT_EQ(eof, 1);
    const char *marker = "exit";
    intptr_t set[MX_COMMAND_OPERANDS] = {id, (intptr_t)marker, 9, id};
    EXPECT_EQ(MxCommandDispatch(17, set), 0);
    // -1 stands for any marker in the second operand and any opcode in the third, so a marker word
    // is not always an address and must be tested before it is read as text.
    intptr_t any[MX_COMMAND_OPERANDS] = {id, -1, -1};
    EXPECT_EQ(MxCommandDispatch(18, any), 1);
    EXPECT_EQ(MxCommandDispatch(19, any), 0);
    EXPECT_EQ(MxCommandDispatch(18, any), 0);
    for (int32_t op = 21; op <= 24; op++) EXPECT_EQ(MxCommandDispatch(op, any), -1) << op;
    std::vector<uint8_t> image(200000);
    intptr_t save[MX_COMMAND_OPERANDS] = {(intptr_t)image.data(), (intptr_t)image.size()};
    EXPECT_GT(MxCommandDispatch(5, save), 0);
    // A deferred check whose marker word is no text is refused when it comes due.
    EXPECT_EQ(MxCommandDispatch(17, set), 0);
    // After one tick this would run the check, opcode 18, with 12345 in the place of the marker's
    // address. Reading text there would crash, so the command has to be dropped; the trigger set
    // just before must still be there afterwards.
    intptr_t defer[MX_COMMAND_OPERANDS] = {1, 18, id, 12345, -1};
    EXPECT_EQ(MxCommandDispatch(20, defer), 0);
    MxProcessTriggers();
    EXPECT_EQ(g_mxTriggers[0].ticks, 0) << "it came due and did nothing";
    EXPECT_EQ(MxCommandDispatch(18, any), 1);
    MxTriggersInit();
}

TEST_F(MxTracks, ParametersAndTheRateFactor)
{
    int32_t id = Open("params", formats::MelvLoop(22050, 2, formats::MelvTone(60000, 2, 1000)));
    ASSERT_EQ(MxStartSoundCore(id, 50, MX_MUSIC_BUFFER), 0);
    Run(2);
    // The refused values lie outside each parameter's range, while the word and the position can
    // be read but not set. The last two rows show that a mailbox takes negative numbers and that a
    // priority is accepted.
    struct Case {
        int32_t parameter, value, result;
    } sets[] = {
        {MX_PARAM_VOLUME, 200, -5},  {MX_PARAM_GROUP, 16, -5},       {MX_PARAM_PAN, 128, -5},
        {MX_PARAM_DETUNE, 9217, -5}, {MX_PARAM_RATE_BASE, 4096, -5}, {MX_PARAM_WORD, 1, -5},
        {MX_PARAM_POSITION, 0, -5},  {MX_PARAM_MAILBOX, -77, 0},     {MX_PARAM_PRIORITY, 90, 0},
    };
    // Compared again after the table, so a refused call that returned without lowering the count
    // it had raised would be noticed.
    int32_t busy = g_mxBusyCount;
    for (const Case &c : sets) EXPECT_EQ(MxTrSetParam(id, c.parameter, c.value), c.result) << c.parameter;
    EXPECT_EQ(g_mxBusyCount, busy);
    EXPECT_EQ(MxTrGetParam(id, MX_PARAM_MAILBOX), -77);
    EXPECT_EQ(MxTrGetParam(id, MX_PARAM_PRIORITY), 90);
    EXPECT_EQ(MxTrGetParam(id, MX_PARAM_WORD), 0);
    EXPECT_EQ(MxTrGetParam(id, 0), -1);
    EXPECT_EQ(MxTrGetParam(id, MX_PARAM_STREAMING), 1);
    // Two blocks of 512 frames of 22,050 Hz stereo: 4,096 bytes, 46 ms.
    EXPECT_EQ(MxTrGetParam(id, MX_PARAM_POSITION), (g_mxTrackPool[0].offset * 5) / (2 * 22050 * 2 / 200));
    // A factor of 256 is normal speed, 2,048 bytes for 512 stereo frames; 512 doubles it and 128
    // halves it. The detune of 512 follows a rate base of 512 and still gives 4,096 bytes, not
    // 8,192, so the later setting replaces the earlier one and does not multiply it.
    struct Speed {
        int32_t parameter, value;
        int32_t bytes_per_block;
    } speeds[] = {{MX_PARAM_RATE_BASE, 256, 2048},
                  {MX_PARAM_RATE_BASE, 512, 4096},
                  {MX_PARAM_DETUNE, 512, 4096},
                  {MX_PARAM_DETUNE, 128, 1024}};
    for (const Speed &c : speeds) {
        ASSERT_EQ(MxTrSetParam(id, c.parameter, c.value), 0);
        int32_t before = g_mxTrackPool[0].offset;
        Run(1);
        EXPECT_EQ(g_mxTrackPool[0].offset - before, c.bytes_per_block) << c.parameter << " " << c.value;
    }
    EXPECT_EQ(MxTrGetParam(id, MX_PARAM_RATE_BASE), 0) << "the base stays 0";
}

// The pair stands in for a save file: Write appends to the vector and Read hands it out from
// g_readAt on. The position is global, so it must be set back to 0 before each restore.
std::vector<uint8_t> g_saved;
size_t g_readAt;
int32_t Write(const void *data, int32_t count)
{
    g_saved.insert(g_saved.end(), (const uint8_t *)data, (const uint8_t *)data + count);
    return count;
}
int32_t Read(void *data, int32_t count)
{
    // A request past the end gets only what is left and returns the shorter count, as a file read
    // does.
    int32_t n = (int32_t)std::min<size_t>((size_t)count, g_saved.size() - g_readAt);
    memcpy(data, g_saved.data() + g_readAt, (size_t)n);
    g_readAt += (size_t)n;
    return n;
}

TEST_F(MxTracks, GameRestoreRefusesLengthsPastItsBuffer)
{
    MxApiTable table = {};
    MxInit(nullptr, &table);
    ASSERT_EQ(table.saveGame, MxSaveGame);
    ASSERT_EQ(table.restoreGame, MxRestoreGame);
    g_saved.clear();
    // The save as a whole succeeds although the engine's part does not fit: the failure code is
    // written where the length would stand. A restore must therefore expect a negative length,
    // which is why -5 is among the cases.
    ASSERT_EQ(MxSaveGame(Write), 0);
    int32_t engine = 0;
    memcpy(&engine, g_saved.data(), 4);
    EXPECT_EQ(engine, -5) << "the engine's records do not fit the work buffer";
    struct Case {
        int32_t length;
        int32_t result;
    } cases[] = {{200000, 1}, {131073, 1}, {-5, 1}};
    for (const Case &c : cases) {
        g_saved.clear();
        Write(&c.length, 4);
        // Sixteen zero bytes follow the length, so a restore that went on reading would find data
        // and move g_readAt past 4.
        g_saved.resize(g_saved.size() + 16, 0);
        g_readAt = 0;
        EXPECT_EQ(MxRestoreGame(Read), c.result) << c.length;
        if (c.length > MX_SAVE_WORK_BYTES) {
            EXPECT_EQ(g_readAt, 4u) << "nothing read past a refused length";
        }
    }
}

}  // namespace
