// The music engine's map navigation over writer-made Melv files: conversion limits, the hook rules
// of jumps, markers handed to the triggers, and the end of a sound.
#include "audio/mxmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/melvox.h"
#include "audio/mx_test_engine.h"
#include "audio/mxcodec.h"
#include "audio/mxhost.h"
#include "audio/mxplayer.h"
#include "audio/mxscript.h"
#include "audio/mxsound.h"
#include "audio/mxstream.h"
#include "formats/file_tree.h"
#include "formats/melv_writer.h"
#include "host/runtime/file_io.h"
#include "support/test_support.h"

namespace {

using formats::MelvEvent;

// These tests check how a sound's map of regions, jumps, markers and stops is converted, searched
// and followed. The first group works on maps in memory: a map is converted into a fixed buffer,
// then the event, jump and chunk searches are called on it directly and their log texts compared.
// The second group brings up the engine without an output device, opens a small written file and
// alternates between navigating the map and playing the region found. Track, dispatch and stream
// zone must advance together in that loop, because the next navigation starts from where the last
// region ended. The log buffer, the triggers and the streamer are global, so the fixture and the
// tests reset what they use.
std::vector<uint8_t> Map(uint32_t event_bytes)
{
    std::vector<uint8_t> map(8 + event_bytes);
    memcpy(map.data(), "MAP ", 4);
    MxWriteBE32(map.data() + 4, event_bytes);
    memcpy(map.data() + 8, "SYNC", 4);
    MxWriteBE32(map.data() + 12, event_bytes - 8);
    return map;
}

TEST(MxMap, ConversionFitsTheMapLimit)
{
    static uint8_t converted[MX_MAP_BYTES];
    // The limit includes the 8-byte MAP head: 8,184 + 8 = 8,192 still fits, 8,188 + 8 = 8,196 does
    // not.
    std::vector<uint8_t> fits = Map(8184), big = Map(8188);
    EXPECT_EQ(MxConvertMap(fits.data(), (int32_t)fits.size(), converted), 0);
    EXPECT_EQ(MxConvertMap(big.data(), (int32_t)big.size(), converted), -1);
    EXPECT_STREQ(g_mxLogBuf, "ERR: MAP TOO BIG (8196)!!!...");
    // Sixteen event bytes hold one event head of 8 and 8 bytes of content. Stating 12 makes the
    // event 20 bytes long, 4 past the end of the map, and the conversion refuses it.
    std::vector<uint8_t> short_event = Map(16);
    MxWriteBE32(short_event.data() + 12, 12);  // the event ends before the map
    EXPECT_EQ(MxConvertMap(short_event.data(), (int32_t)short_event.size(), converted), -1);
}

// The event walk, the jump search and the chunk search, on a converted writer-made map.
TEST(MxMap, EventsJumpsAndChunksAreFoundWithinTheirBounds)
{
    std::vector<uint8_t> file = formats::Melv(22050, 2,
                                              {{MelvEvent::REGION, 0, 400},
                                               {MelvEvent::JUMP, 400, 0, 800, 3},
                                               {MelvEvent::JUMP, 400, 0, 0, 0},
                                               {MelvEvent::STOP, 400}},
                                              formats::MelvTone(200, 2, 100));
    static uint8_t map[MX_MAP_BYTES];
    // The conversion starts at the MAP tag, behind the file's own 8-byte head.
    ASSERT_EQ(MxConvertMap(file.data() + 8, (int32_t)file.size() - 8, map), 0);
    // Where the samples start: the events' length plus three 8-byte heads, those of the file, the
    // map and the data. Event positions count from the file's start, so the searches below add to
    // this.
    int32_t data = (int32_t)MxReadBE32(file.data() + 12) + 24;
    // A previous event of -1 starts the search from the top. Passing the last result gives the
    // next event at the same position, so the two jumps and the stop at 400 come out one by one,
    // in file order.
    int32_t first = MxGetNextMapEvent(map, data + 400, -1);
    ASSERT_GT(first, 0);
    int32_t second = MxGetNextMapEvent(map, data + 400, first);
    int32_t third = MxGetNextMapEvent(map, data + 400, second);
    EXPECT_GT(second, first);
    EXPECT_GT(third, second);
    EXPECT_EQ(MxGetNextMapEvent(map, data + 400, third), -1) << "the STOP is the map's last event";
    EXPECT_STREQ(g_mxLogBuf, "ERR: GetNextMapEvent() map overrun...");
    // The position must match exactly; one byte into the region there is no event.
    EXPECT_EQ(MxGetNextMapEvent(map, data + 1, -1), -1);
    EXPECT_EQ(std::string(g_mxLogBuf),
              "ERR: GetNextMapEvent() couldn't find event at offset " + std::to_string(data + 1) + "...");

    MxStreamZone zone{};
    zone.offset = data;
    // The zone ends exactly at the jump point, which still counts as inside; at 399 it no longer
    // does.
    zone.size = 400;
    int32_t hook = 3;
    EXPECT_EQ(MxFindJump(map, &zone, &hook), first) << "hook 3 takes the hook-3 jump";
    // A jump taken by its hook uses the hook up, so the same search then finds the unconditional
    // jump.
    EXPECT_EQ(hook, 0);
    EXPECT_EQ(MxFindJump(map, &zone, &hook), second) << "then the unconditional one";
    zone.size = 399;
    EXPECT_EQ(MxFindJump(map, &zone, &hook), -1) << "the jump point lies past the zone";

    // "FORM": "AAAA" (2 bytes), "BBBB" (0), "AAAA" (1); the size word claims more than is given.
    const uint8_t form[] = {'F', 'O', 'R', 'M', 0, 0, 1, 0, 'A', 'A', 'A', 'A', 0, 0, 0, 2, 1, 2,
                            'B', 'B', 'B', 'B', 0, 0, 0, 0, 'A', 'A', 'A', 'A', 0, 0, 0, 1, 9};
    const uint32_t a = 0x41414141u;
    // Chunks follow each other without padding: the first at 8, "BBBB" at 8 + 8 + 2 = 18, the
    // second "AAAA" at 18 + 8 = 26. A length of 26 ends just before that one, and 7 is less than
    // the container's head.
    struct Case {
        int32_t length, n;
        int32_t want;  // chunk position, -1 none
    } cases[] = {{sizeof form, 0, 8}, {sizeof form, 1, 26}, {sizeof form, 2, -1}, {26, 1, -1}, {7, 0, -1}};
    for (const Case &c : cases) {
        const uint8_t *chunk = MxFindChunk(form, c.length, a, c.n);
        EXPECT_EQ(chunk ? (int32_t)(chunk - form) : -1, c.want) << c.length << " bytes, n " << c.n;
    }
    // A chunk without content is still found.
    EXPECT_EQ(MxFindChunk(form, sizeof form, 0x42424242u, 0), form + 18);
    const uint8_t empty[] = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'A', 'A', 'A', 'A', 0, 0, 0, 0};
    // The bytes of a chunk are there, but the container states size 0. The search stops at the
    // stated size or the given length, whichever comes first.
    EXPECT_EQ(MxFindChunk(empty, sizeof empty, a, 0), nullptr) << "an empty container";
}

class MxNavigation : public ::testing::Test {
   protected:
    void SetUp() override
    {
        ASSERT_TRUE(velmora_test::InitVfsWithUserFolder(&vfs_, game_.path(), user_.path()));
        ASSERT_TRUE(MxTestEngineUp());
        // At 4 a hook-5 jump to 200, then two hook-0 jumps to 100 and to 300; a marker at 100.
        std::vector<MelvEvent> events = {
            {MelvEvent::REGION, 0, 4},
            {MelvEvent::JUMP, 4, 0, 200, 5},
            {MelvEvent::JUMP, 4, 0, 100, 0},
            {MelvEvent::JUMP, 4, 0, 300, 0},
            {MelvEvent::MARKER, 100, 0, 0, 0, 0, "exit"},
            {MelvEvent::REGION, 100, 4},
            {MelvEvent::STOP, 104},
            {MelvEvent::REGION, 200, 4},
            {MelvEvent::STOP, 204},
            {MelvEvent::REGION, 300, 4},
            {MelvEvent::STOP, 304},
        };
        // 200 samples are 400 bytes, enough to cover the last region, which ends at 304. A region
        // of 4 bytes is one stereo frame of 16 bits.
        ASSERT_TRUE(formats::WriteFile(game_.path(), "music/jumps.MVC",
                                       formats::Melv(22050, 2, events, std::vector<int16_t>(200, 7))));
        id_ = MxHostOpenResource("music/jumps.MVC", 0, 0, 0);
        ASSERT_NE(id_, 0);
    }
    void TearDown() override
    {
        MxHostCloseResource(id_);
        // The streamer is reset and the dispatch buffers released before the file system goes, so
        // nothing of this test's streams reaches the next one.
        MxStreamerInit();
        MxDispatchTerminate();
        File_SetVfs(nullptr);
    }
    // The track's stream opened and read in, as a track start and the game thread's refill do.
    void Open(MxTrack *track, MxDispatch *dispatch)
    {
        dispatch->stream = MxStreamOpen((uint32_t)track->soundId, MX_MUSIC_BUFFER, MX_TRACK_MAX_READ);
        ASSERT_NE(dispatch->stream, nullptr);
        Refill(dispatch);
    }
    static void Refill(MxDispatch *dispatch)
    {
        // The refill runs with the busy count raised; every increment needs its decrement, or the
        // count stays up for later calls.
        MxIncBusyCount();
        MxStreamRefill(dispatch->stream);
        MxDecBusyCount();
    }
    // Plays the region out of the stream as the renderer does: prediction, refill, then the bytes.
    static void Play(MxTrack *track, MxDispatch *dispatch)
    {
        // The first prediction works out which bytes are needed, the refill fetches them, and the
        // second prediction brings the zones up to date with the refilled stream.
        MxPredictStream(track, dispatch);
        Refill(dispatch);
        MxPredictStream(track, dispatch);
        ASSERT_NE(MxStreamGet(dispatch->stream, track->regionLeft), nullptr);
        // Zone and track move by the same amount, so their offsets stay equal. With nothing left
        // of the region, the next navigation has to consult the map.
        dispatch->zones->offset += track->regionLeft;
        dispatch->zones->size -= track->regionLeft;
        track->offset += track->regionLeft;
        track->regionLeft = 0;
    }
    static void Close(MxDispatch *dispatch)
    {
        // The stream goes first, since it is reached through the dispatch that is deleted next.
        MxDpFreeStream(dispatch);
        delete dispatch;
    }
    velmora_test::TempDir game_, user_;
    KelvoVfs vfs_{};
    int32_t id_ = 0;
};

TEST_F(MxNavigation, JumpsFollowTheHookRules)
{
    // Hook 0 passes over the hook-5 jump and takes the first free one. Hook 5 takes its own jump
    // and is cleared. Hook 3 matches none, so it falls to the free jump and stays set. Hook 128
    // skips the first free jump, lands on the second and is cleared.
    struct Case {
        int32_t hook;
        int32_t lands, hook_after;
    } cases[] = {{0, 100, 0}, {5, 200, 0}, {3, 100, 3}, {128, 300, 0}};
    for (const Case &c : cases) {
        MxTrack track = {};
        MxDispatch *dispatch = new MxDispatch();
        track.soundId = id_;
        track.hook = c.hook;
        Open(&track, dispatch);
        ASSERT_EQ(MxNavigateMap(&track, dispatch), 0) << c.hook;
        // The first region starts at 0, so this offset is the first sample's place and the landing
        // points are measured from it.
        int32_t data = track.offset;
        EXPECT_EQ(track.regionLeft, 4);
        EXPECT_EQ(track.bits, 16);
        EXPECT_EQ(track.channels, 2);
        EXPECT_FALSE(track.bigEndian);
        Play(&track, dispatch);
        ASSERT_EQ(MxNavigateMap(&track, dispatch), 0) << c.hook;
        EXPECT_EQ(track.offset - data, c.lands) << "hook " << c.hook;
        EXPECT_EQ(track.hook, c.hook_after) << "hook " << c.hook;
        EXPECT_EQ(dispatch->zones->offset, track.offset) << "the read-ahead followed the jump";
        Play(&track, dispatch);
        // Each landing region is followed by a stop, so one more navigation ends the sound.
        EXPECT_EQ(MxNavigateMap(&track, dispatch), -1) << "the sound stops";
        Close(dispatch);
    }
}

TEST_F(MxNavigation, MarkersReachTheTriggersOfTheSound)
{
    MxTrack track = {};
    MxDispatch *dispatch = new MxDispatch();
    track.soundId = id_;
    Open(&track, dispatch);
    ASSERT_EQ(MxNavigateMap(&track, dispatch), 0);
    const int32_t hook_args[2] = {id_, 9};
    // The engine is brought up without its full start, so the flag is raised by hand for the
    // trigger calls and lowered again afterwards.
    g_mxInitialized = 1;
    ASSERT_EQ(MxSetTrigger(id_, "exit", 16, hook_args, 1), 0);
    ASSERT_EQ(MxSetTrigger(id_ + 1, "exit", 15, hook_args, 2), 0) << "another sound's trigger";
    Play(&track, dispatch);
    // With hook 0 the track jumps to 100, where the marker lies in front of the region, so this
    // call passes it.
    EXPECT_EQ(MxNavigateMap(&track, dispatch), 0);
    // A null name and -1 match any trigger of this sound, so 0 means none is left waiting.
    EXPECT_EQ(MxCheckTrigger(id_, nullptr, -1), 0) << "the sound's trigger fired once";
    EXPECT_EQ(MxCheckTrigger(id_ + 1, "exit", 15), 1) << "another sound's trigger waits";
    g_mxInitialized = 0;
    // The other sound's trigger never fired; clearing the table keeps it out of later tests.
    MxTriggersInit();
    Close(dispatch);
}

}  // namespace
