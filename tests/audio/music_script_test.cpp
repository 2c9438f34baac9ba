// The music script over writer-made pieces in a scratch game-data folder, with the engine's
// tables up but no output or timer: tracks are mixed by hand, fades and markers stepped by the
// test. States, sequences and their queue, hooks and same-position switches, the file list and
// its save block, attributes and opcodes.
#include "audio/mxscript.h"

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/melvox.h"
#include "audio/music.h"
#include "audio/mx_test_engine.h"
#include "audio/mxgroup.h"
#include "audio/mxhost.h"
#include "audio/mxplayer.h"
#include "audio/mxsound.h"
#include "audio/mxstream.h"
#include "formats/file_tree.h"
#include "formats/melv_writer.h"
#include "host/runtime/file_io.h"
#include "support/test_support.h"

namespace {

// Calls through the script's open and close callbacks. SetUp zeroes both, so a test can tell a
// real open from a piece found already listed; closes made directly on the host, as in TearDown,
// are not counted.
int g_opens, g_closes;
int32_t CountingOpen(const char *name, int32_t value)
{
    g_opens++;
    return MxHostOpenResource(name, value, 0, 0);
}
void CountingClose(int32_t id)
{
    g_closes++;
    MxHostCloseResource(id);
}
// Stand in for the script's load and free callbacks: nothing is ever loaded, so the tests exercise
// streamed pieces only.
int32_t NoLoad(const char *, int32_t) { return 0; }
void NoFree(int32_t) {}

// A frame is two 16-bit channels, 4 bytes, so a piece is 4096 * 4 = 16384 bytes of samples.
enum { PIECE_FRAMES = 4096, PIECE_BYTES = PIECE_FRAMES * 4 };

// Runs the script on an engine whose time moves only when a test moves it: mixing advances the
// streams, MX_SCRIPT_REFRESH lets the script react, and MxProcessFades steps the fades. Results
// can therefore be checked to the exact step.
class MusicScript : public ::testing::Test {
   protected:
    void SetUp() override
    {
        ASSERT_TRUE(velmora_test::InitVfsWithUserFolder(&vfs_, game_.path(), user_.path()));
        std::vector<int16_t> tone = formats::MelvTone(PIECE_FRAMES, 2, 1000);
        for (const char *state : {"FrConcourse", "FrReadyRoom", "FrHangar", "StPanicSol", "StWaitSol"})
            Write(state, formats::MelvLoop(22050, 2, tone));
        // States are written as loops and sequences as pieces that play once, because a sequence
        // has to reach its end for the script to move on. At 1024 frames they are short enough to
        // finish within MixUntil's default 64 blocks.
        for (const char *sequence : {"SqFamSm1", "SqKvtSm2", "SqHyper1"})
            Write(sequence, formats::MelvOnce(22050, 2, formats::MelvTone(1024, 2, 2000)));
        ASSERT_TRUE(MxTestEngineUp());
        // These globals outlive a test, so each is put back to a known value before the script
        // starts; otherwise a pause or a pending sequence end would carry over into the next test.
        g_mxInitialized = 1;
        g_mxRunning = 1;
        g_mxBusyCount = 0;
        g_mxPauseCount = 0;
        g_mxEnginePaused = 0;
        g_mxScriptInitialized = 0;
        g_mxSeqEndPending = 0;
        // The hooks picked for a state depend on these counters; the variation test expects its
        // first hook to be 0 and relies on this reset.
        memset(g_mxStateVariationCtr, 0, sizeof g_mxStateVariationCtr);
        g_opens = g_closes = 0;
        MxScriptInitArgs init = {&g_mxScriptHost, NoLoad, NoFree, CountingOpen, CountingClose, 0, 0, 1};
        ASSERT_EQ(MxScriptCommand(MX_SCRIPT_INIT, (intptr_t)&init, 0, 0), 0);
    }
    void TearDown() override
    {
        // The script goes down before the sounds and the dispatcher it works with. The loop then
        // closes the whole range of handle ids, whichever a test left open, so the next test has
        // all of them free.
        MxScriptCommand(MX_SCRIPT_TERMINATE, 0, 0, 0);
        MxStopAllSoundsCore();
        MxDispatchTerminate();
        for (int32_t id = MX_RES_FIRST_ID; id < MX_RES_FIRST_ID + MX_RES_HANDLES; id++) MxHostCloseResource(id);
        g_mxInitialized = g_mxRunning = 0;
        g_mxBusyCount = 1;
        File_SetVfs(nullptr);
    }
    void Write(const std::string &piece, const std::vector<uint8_t> &bytes)
    {
        ASSERT_TRUE(formats::WriteFile(game_.path(), "music/" + piece + ".MVC", bytes));
    }
    // Mixes whole blocks until the predicate holds; false when it never does in `blocks`.
    template <class F>
    bool MixUntil(F done, int blocks = 64)
    {
        // The predicate is checked before each block and once more after the last, so a condition
        // that already holds mixes nothing, and one that is always false mixes exactly `blocks`
        // blocks. Streams are fed before the tracks are rendered, and the refresh comes last so
        // that the script sees markers reached in the block just mixed.
        for (int i = 0; i < blocks; i++) {
            if (done()) return true;
            MxProcessStreams();
            MxClearMixBuffer();
            MxRenderTracks(512);
            MxScriptCommand(MX_SCRIPT_REFRESH, 0, 0, 0);
        }
        return done();
    }
    static int32_t Music() { return MxScriptMusicStream(); }
    static std::string PieceOf(int32_t sound)
    {
        // A sound that is not in the list gives an empty name, so a comparison with a piece fails
        // cleanly when no music is playing.
        for (const MxSoundFileEntry *e = g_mxStreamSoundList; e; e = e->next)
            if (e->soundId == sound) return e->name;
        return "";
    }

    velmora_test::TempDir game_, user_;
    KelvoVfs vfs_{};
};

TEST_F(MusicScript, AStateStartsItsStreamInTheMusicGroup)
{
    EXPECT_EQ(MxScriptSetState(1200), 1200);
    int32_t music = Music();
    ASSERT_NE(music, 0);
    EXPECT_EQ(PieceOf(music), "music/FrConcourse.MVC");
    EXPECT_EQ(MxTrGetParam(music, MX_PARAM_VOLUME), 127);
    EXPECT_EQ(MxTrGetParam(music, MX_PARAM_GROUP), MX_MUSIC_GROUP);
    EXPECT_EQ(MxTrGetParam(music, MX_PARAM_BUFFER), MX_MUSIC_BUFFER);
    // The engine keeps a table row, not the public number: state 1200 is row 20. The setter still
    // answers in public numbers.
    EXPECT_EQ(g_mxCurMusicState, 20);
    EXPECT_EQ(MxScriptSetState(1200), 1200) << "the current state again";
    EXPECT_EQ(g_opens, 1) << "the current state again opens nothing";
    // -1 asks for the current state without changing it.
    EXPECT_EQ(MxScriptSetState(-1), 1200);

    MxProcessStreams();
    MxClearMixBuffer();
    MxRenderTracks(512);
    int32_t heard = 0;
    // 512 stereo frames fill 1024 mix values; one value other than zero is enough.
    for (int i = 0; i < 1024; i++) heard |= g_mxMixBuffer[i] != 0;
    EXPECT_TRUE(heard) << "the piece's samples reach the mix";
    // The loop's jump takes the piece round past its end.
    MixUntil([] { return false; }, 40);
    EXPECT_EQ(Music(), music) << "a looping state keeps playing";
}

TEST_F(MusicScript, SameGroupContinuesAtThePositionWithoutANewHook)
{
    MxScriptSetState(1200);
    int32_t concourse = Music();
    // 7 is a marker value set by hand: if the switch chose a hook of its own, the check on the new
    // stream would no longer find 7.
    MxSetHook(concourse, 7);
    MixUntil([] { return false; }, 3);
    int32_t position = MxTrGetParam(concourse, MX_PARAM_POSITION);
    // At position 0, carrying on and starting afresh would look the same, so the three mixed
    // blocks must have moved the stream.
    ASSERT_GT(position, 0);
    MxScriptSetState(1230);
    int32_t ready = Music();
    ASSERT_NE(ready, 0);
    EXPECT_NE(ready, concourse);
    EXPECT_EQ(PieceOf(ready), "music/FrReadyRoom.MVC");
    EXPECT_EQ(MxTrGetParam(ready, MX_PARAM_POSITION), position) << "the ready room carries on where the concourse was";
    EXPECT_EQ(MxGetHook(ready), 7) << "no new hook";
    EXPECT_EQ(MxFindSound("music/FrConcourse.MVC"), 0) << "the concourse piece is closed by the flush";

    // Another group starts from its start.
    MxScriptSetState(1220);
    int32_t hangar = Music();
    EXPECT_EQ(PieceOf(hangar), "music/FrHangar.MVC");
    EXPECT_LT(MxTrGetParam(hangar, MX_PARAM_POSITION), position);
}

TEST_F(MusicScript, VariationCountersCycleTheHooks)
{
    std::vector<int32_t> hooks;
    // Setting the current state again does nothing, so 1106 is set in between to make each 1125 a
    // real change. The hook read on each round shows the counter wrap after three: 0, 1, 2, then 0
    // again.
    for (int i = 0; i < 4; i++) {
        MxScriptSetState(1125);
        hooks.push_back(MxGetHook(Music()));
        MxScriptSetState(1106);
    }
    EXPECT_EQ(hooks, (std::vector<int32_t>{0, 1, 2, 0}));
}

TEST_F(MusicScript, StateZeroFadesTheMusicOutOverTwoSeconds)
{
    MxScriptSetState(1200);
    int32_t music = Music();
    EXPECT_EQ(MxScriptSetState(0), 0);
    // The state is already 0 here while the old stream still sounds; only the fade steps below
    // bring it to its stop.
    EXPECT_EQ(g_mxCurMusicState, 0);
    int32_t steps = 0;
    // The bound of 200 ends the test if the fade never finishes. The expected 100 steps are 2000
    // ms at 20 ms each.
    while (Music() && steps < 200) {
        MxProcessFades();
        steps++;
    }
    EXPECT_EQ(steps, 100) << "120 sixtieths of a second in 20 ms steps";
    // -4 is what a parameter query returns here once the sound no longer plays, not a volume.
    EXPECT_EQ(MxTrGetParam(music, MX_PARAM_VOLUME), -4) << "the faded sound is stopped";
}

TEST_F(MusicScript, SequencesQueueAndReturnToTheStateSetMeanwhile)
{
    MxScriptSetState(1200);
    EXPECT_EQ(MxScriptSetSequence(2175), 2175);
    EXPECT_EQ(PieceOf(Music()), "music/SqFamSm1.MVC");
    // The answer names the sequence that is playing, not the one asked for; 2145 goes into the
    // single queue place and is then pushed out by 2190, row 19.
    EXPECT_EQ(MxScriptSetSequence(2145), 2175) << "the playing sequence goes on";
    EXPECT_EQ(MxScriptSetSequence(2190), 2175);
    EXPECT_EQ(g_mxPendingMusicSeq, 19) << "the newest request replaces the queued one";
    EXPECT_EQ(MxScriptSetState(1230), 1230);
    EXPECT_EQ(PieceOf(Music()), "music/SqFamSm1.MVC") << "a state during a sequence is only recorded";

    // The refresh in MixUntil starts the queued sequence once the first one's end marker is
    // reached. With the queue then empty, the next end goes to the recorded state, 1230.
    ASSERT_TRUE(MixUntil([] { return PieceOf(Music()) == "music/SqHyper1.MVC"; })) << "the queued sequence follows";
    EXPECT_EQ(g_mxPendingMusicSeq, 0);
    ASSERT_TRUE(MixUntil([] { return PieceOf(Music()) == "music/FrReadyRoom.MVC"; }))
        << "\"_end\" returns to the state set meanwhile";
    EXPECT_EQ(g_mxCurMusicSeq, 0);
    // 2000 is the answer for no sequence, and -1 only asks.
    EXPECT_EQ(MxScriptSetSequence(-1), 2000);
}

TEST_F(MusicScript, SequenceRequestsAndMarkers)
{
    EXPECT_EQ(MxScriptSetSequence(0), 2000) << "nothing playing: the end of no sequence";
    // A number with no sequence behind it is refused with -1 and leaves its message in g_mxLogBuf,
    // which the tests read as the latest message.
    EXPECT_EQ(MxScriptSetSequence(2001), -1);
    EXPECT_STREQ(g_mxLogBuf, "ERR: bogus sequence...");
    // The marker handler is called directly, with no sound playing. It only raises the pending
    // flag; it does not switch the music itself.
    MxScriptOnSoundEnd("exit", nullptr);
    EXPECT_EQ(g_mxSeqEndPending, 0) << "only markers starting with '_' end a sequence";
    MxScriptOnSoundEnd("_x", nullptr);
    EXPECT_EQ(g_mxSeqEndPending, 1);
}

TEST_F(MusicScript, FileListCountsHoldersAndIsBounded)
{
    int32_t first = MxOpenSound("music/FrHangar.MVC", 0);
    ASSERT_NE(first, 0);
    // Opening a listed name returns the same handle and adds a holder, so each open needs its own
    // MxCloseSound.
    EXPECT_EQ(MxOpenSound("music/FrHangar.MVC", 0), first);
    EXPECT_EQ(g_opens, 1) << "an open piece is not opened again";
    EXPECT_EQ(g_mxStreamSoundList->useCount, 2);
    // One character over the limit; an empty name is refused as well, both with 0.
    EXPECT_EQ(MxOpenSound(std::string(33, 'a').c_str(), 0), 0) << "names over 32 characters";
    EXPECT_EQ(MxOpenSound("", 0), 0);

    // Ten entries at most: the handles run out at five, so the rest are given by a host of names.
    MxScriptInitArgs init = {&g_mxScriptHost,
                             NoLoad,
                             NoFree,
                             [](const char *name, int32_t) -> int32_t { return 500 + (int32_t)strlen(name); },
                             NoFree,
                             0,
                             0,
                             1};
    // A second init is refused while the script is up, so it must be terminated before the other
    // host callbacks can be installed.
    MxScriptCommand(MX_SCRIPT_TERMINATE, 0, 0, 0);
    MxScriptCommand(MX_SCRIPT_INIT, (intptr_t)&init, 0, 0);
    std::string name;
    // Each name is one letter longer than the last, and the host lambda answers 500 plus the
    // length. The ten names thus get the distinct ids 501 to 510, and the eleventh finds the list
    // full.
    for (int i = 0; i < 10; i++) ASSERT_NE(MxOpenSound((name += "n").c_str(), 0), 0) << i;
    EXPECT_EQ(MxOpenSound((name += "n").c_str(), 0), 0);
    EXPECT_STREQ(g_mxLogBuf, "Sound List FULL!...");
}

TEST_F(MusicScript, AStoppedPieceClosesAtTheNextRefreshUnlessATriggerWillStartIt)
{
    MxScriptSetState(1200);
    int32_t concourse = Music();
    int32_t hangar = MxOpenSound("music/FrHangar.MVC", 0);
    // The only holder lets go of a piece that never played, so it is closed at once, without
    // waiting for a refresh.
    MxCloseSound(hangar);
    EXPECT_EQ(MxFindSound("music/FrHangar.MVC"), 0) << "released and not playing: closed";

    hangar = MxOpenSound("music/FrHangar.MVC", 0);
    // The count is zeroed by hand because MxCloseSound would close the piece straight away, as
    // just shown. This leaves a released entry in the list for the refresh to judge. It relies on
    // the newly opened piece being at the head.
    g_mxStreamSoundList->useCount = 0;
    const int32_t switch_args[2] = {concourse, hangar};
    // The trigger waits on the concourse piece and has the hangar handle among its arguments; that
    // mention is what keeps the released piece open through the refresh.
    ASSERT_EQ(MxSetTrigger(concourse, "exit", 26, switch_args, 2), 0);
    MxScriptCommand(MX_SCRIPT_REFRESH, 0, 0, 0);
    EXPECT_EQ(MxFindSound("music/FrHangar.MVC"), hangar) << "a pending start holds it";
    // With the trigger gone and the concourse stopped, nothing holds either piece, so a single
    // refresh closes both, hence the two closes.
    MxClearTrigger(concourse, nullptr, -1);
    MxStopSound(concourse);
    int32_t closes = g_closes;
    MxScriptCommand(MX_SCRIPT_REFRESH, 0, 0, 0);
    EXPECT_EQ(MxFindSound("music/FrHangar.MVC"), 0);
    EXPECT_EQ(MxFindSound("music/FrConcourse.MVC"), 0);
    EXPECT_EQ(g_closes, closes + 2);
}

TEST_F(MusicScript, SaveBlockSizesAndRestoreUnderTheSavedHandles)
{
    MxScriptSetState(1200);
    MxScriptSetAttribute(5, 9, 0);
    int32_t held = MxOpenSound("music/FrHangar.MVC", 0);
    ASSERT_NE(held, 0);
    std::vector<uint8_t> block(MX_SCRIPT_SAVE_BYTES);
    // The fixed part takes 244 bytes, and one byte less is refused outright. 500 bytes would hold
    // the 356 needed here, yet still get only the fixed part, without the file list.
    EXPECT_EQ(MxScriptHandleSave(block.data(), 243), -1);
    EXPECT_EQ(MxScriptHandleSave(block.data(), 500), 244);
    // 244 fixed bytes, two 4-byte counts and two entries of 52: 244 + 8 + 104 = 356.
    EXPECT_EQ(MxScriptHandleSave(block.data(), (int32_t)block.size()), 356) << "two streamed entries";
    EXPECT_EQ(MxSaveScript(block.data(), (int32_t)block.size()), 356) << "the engine's own call";
    int32_t music = Music();

    // Stands for a fresh start before loading: the sounds stop, the script ends and a new one
    // comes up with an empty list. The check that the concourse is not found proves that the
    // restore is what opens it again.
    MxStopAllSounds();
    MxScriptCommand(MX_SCRIPT_TERMINATE, 0, 0, 0);
    EXPECT_EQ(MxInitializeScript(NoLoad, NoFree, CountingOpen, CountingClose, 0, 0, 1), 0);
    EXPECT_EQ(MxFindSound("music/FrConcourse.MVC"), 0);
    EXPECT_EQ(MxRestoreScript(block.data(), (int32_t)block.size()), 356);
    EXPECT_EQ(g_mxCurMusicState, 20);
    EXPECT_EQ(g_mxScriptAttribs[5], 9);
    // Handles must survive the restore unchanged, since anything else saved with the old number
    // would otherwise point to the wrong sound.
    EXPECT_EQ(MxFindSound("music/FrConcourse.MVC"), music) << "reopened under its saved handle";
    EXPECT_EQ(MxFindSound("music/FrHangar.MVC"), held);
    // The piece playing for the state has no holder and is kept by playing; only the one opened
    // explicitly has a count of 1.
    for (const MxSoundFileEntry *e = g_mxStreamSoundList; e; e = e->next)
        EXPECT_EQ(e->useCount, e->soundId == held ? 1 : 0) << e->name << ": the saved use count";
}

TEST_F(MusicScript, RestoreRefusesBlocksThatDoNotHoldTheirEntries)
{
    // Room for eleven entries, so that only the count can refuse them.
    std::vector<uint8_t> block(252 + 11 * 52);
    MxOpenSound("music/FrHangar.MVC", 0);
    // One entry gives 252 + 52 = 304 bytes.
    ASSERT_EQ(MxScriptHandleSave(block.data(), (int32_t)block.size()), 304);
    // A result of 244 means the fixed part was taken and the file list refused. With a loaded
    // count of -1 and a streamed count of 1 the sum is 0, so a check on the sum alone would let it
    // pass. Two entries need 356 bytes and so do not fit in 304. At 250 bytes the second count is
    // cut short.
    struct Case {
        const char *name;
        int32_t loaded, streamed, size;
        int32_t want;
    } cases[] = {
        {"as saved", 0, 1, 304, 304},
        {"eleven entries", 0, 11, 252 + 11 * 52, 244},
        {"a negative count", -1, 1, 252 + 11 * 52, 244},
        {"counts past the block", 0, 2, 304, 244},
        {"a block cut in the counts", 0, 1, 250, 244},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> copy = block;
        // Every entry the saved one, so that only the counts can refuse the block.
        for (int32_t e = 1; e <= MX_SOUND_FILES; e++) memcpy(&copy[252 + e * 52], &copy[252], 52);
        // The counts are stored lowest byte first, loaded at 244 and streamed at 248. Eleven
        // becomes 0B 00 00 00, and -1 becomes four FF bytes through the unsigned cast.
        for (int b = 0; b < 4; b++) {
            copy[244 + b] = (uint8_t)((uint32_t)c.loaded >> (8 * b));
            copy[248 + b] = (uint8_t)((uint32_t)c.streamed >> (8 * b));
        }
        EXPECT_EQ(MxScriptHandleRestore(copy.data(), c.size), c.want) << c.name;
    }
    // A stored id that the reopened file does not carry.
    std::vector<uint8_t> copy = block;
    // An entry keeps its sound id at offset 8, here bytes 260 to 263. With it zeroed, the id of
    // the reopened file no longer matches and the list is refused.
    for (int b = 0; b < 4; b++) copy[252 + 8 + b] = 0;
    EXPECT_EQ(MxScriptHandleRestore(copy.data(), 304), 244);
    EXPECT_STREQ(g_mxLogBuf, "ERR: MxRestoreFilelist() detected modified sound number...");
    // Rows outside the tables restore as none.
    copy = block;
    // The block begins with the state row; 99 is past the table, and using it as an index later
    // would read outside it.
    copy[0] = 99;
    MxScriptHandleRestore(copy.data(), 304);
    EXPECT_EQ(g_mxCurMusicState, 0);
}

TEST_F(MusicScript, AttributesAndOpcodes)
{
    struct Case {
        int32_t index;
        intptr_t value;
        int32_t want;
    } cases[] = {{5, 9, 9}, {5, -1, 9}, {57, 3, 3}, {58, 1, 0}, {-1, 5, 0}};
    for (const Case &c : cases) EXPECT_EQ(MxScriptCommand(MX_SCRIPT_ATTRIBUTE, c.index, c.value, 0), c.want) << c.index;
    EXPECT_EQ(MxSetAttribute(56, 4, 0), 4) << "the engine's own call";
    EXPECT_EQ(g_mxScriptAttribs[56], 4);
    EXPECT_EQ(MxSetCuePoint(3), 0);
    // Index -1 addresses the script as a whole: value -1 clears the attributes, 0 pauses and 1
    // resumes. The value 5 in the table above is none of these and answers 0.
    EXPECT_EQ(MxScriptCommand(MX_SCRIPT_ATTRIBUTE, -1, -1, 0), 0);
    EXPECT_EQ(g_mxScriptAttribs[5], 0) << "-1 clears them all";
    EXPECT_EQ(MxScriptCommand(MX_SCRIPT_ATTRIBUTE, -1, 0, 0), 0);
    EXPECT_EQ(g_mxPauseCount, 1);
    MxScriptCommand(MX_SCRIPT_ATTRIBUTE, -1, 1, 0);
    EXPECT_EQ(g_mxPauseCount, 0);

    std::vector<char> names(MX_SCRIPT_NAMES_MIN_BYTES);
    // One byte under the minimum is refused with -5; with 1664 the call writes the names and
    // returns the 52 rows.
    EXPECT_EQ(MxScriptCommand(MX_SCRIPT_ATTRIBUTE, 10000, (intptr_t)names.data(), 1663), -5);
    EXPECT_EQ(MxScriptCommand(MX_SCRIPT_ATTRIBUTE, 10000, (intptr_t)names.data(), 1664), 52);
    EXPECT_STREQ(names.data(), "") << "row 0 has no piece";
    // The names are packed one after another with their terminators, so the empty row 0 takes one
    // byte and row 1 begins at offset 1.
    EXPECT_STREQ(names.data() + 1, "StIntroSol");

    EXPECT_EQ(MxScriptCommand(9, 0, 0, 0), -1);
    EXPECT_STREQ(g_mxLogBuf, "ERROR:unrecognized opcode in script...");
    MxScriptInitArgs init = {&g_mxScriptHost, NoLoad, NoFree, CountingOpen, CountingClose, 0, 0, 1};
    EXPECT_EQ(MxScriptCommand(MX_SCRIPT_INIT, (intptr_t)&init, 0, 0), -1);
    EXPECT_STREQ(g_mxLogBuf, "ERROR:script already initialized...");
    MxScriptCommand(MX_SCRIPT_TERMINATE, 0, 0, 0);
    EXPECT_EQ(MxScriptCommand(MX_SCRIPT_SET_STATE, 1200, 0, 0), -1);
    EXPECT_STREQ(g_mxLogBuf, "ERROR:script not initialized...");
    // Brought up again so that TearDown finds the script in the state it has after SetUp.
    MxScriptCommand(MX_SCRIPT_INIT, (intptr_t)&init, 0, 0);
}

TEST_F(MusicScript, RoomRuleOutsideTheTableCountsAsNoState)
{
    // Starting from a real state makes the 0 below a change rather than the value left by SetUp.
    MxScriptSetState(1200);
    MxScriptSetAttribute(0, 40, 0);
    EXPECT_EQ(MxScriptSetState(5), 0);
    EXPECT_EQ(g_mxCurMusicState, 0);
    EXPECT_STREQ(g_mxLogBuf, "ERR: room state row outside the table...");
    // State 5 has no fixed row: it takes the one in attribute 0. Row 3 is the waiting piece, and
    // row 40 above was past the table.
    MxScriptSetAttribute(0, 3, 0);
    MxScriptSetState(5);
    EXPECT_EQ(g_mxCurMusicState, 3) << "attribute 0 chooses the row";
    EXPECT_EQ(PieceOf(Music()), "music/StWaitSol.MVC");
}

}  // namespace

// ---- The game-side interface on the same engine ---------------------------------------------------

#include <stdarg.h>

#include "host/runtime/debug.h"
#include "host/runtime/host_clock.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "options/game_config.h"

namespace {

std::vector<std::string> g_debugLines;
// Takes the place of the debug channel and keeps each line as "level:text", so a test can compare
// level and wording together. Lines longer than 255 characters are cut by vsnprintf.
int CaptureDebug(uint32_t level, const char *format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    g_debugLines.push_back(std::to_string(level) + ":" + line);
    return 0;
}

// Puts the game-side calls on top of the same hand-stepped engine. Setting g_musicInitialized
// directly stands in for Music_Init, so no sound device is needed.
class MusicInterface : public MusicScript {
   protected:
    void SetUp() override
    {
        MusicScript::SetUp();
        g_musicInitialized = 1;
        g_setMusicState = 0;
        g_lastMusicSeq = 0;
        g_musicSeqCooldown = 0;
        g_gameTime = 10000;
        g_localPlayer = 0;
        // The local player's region decides which sequences are let through, so the tests use 2
        // for requests that may play and 3 for those that must not.
        g_players[0].region = 2;
        g_debugLines.clear();
        DebugPrintfChannel = CaptureDebug;
    }
    void TearDown() override
    {
        // The channel is restored before the base class tears the engine down, so nothing logged
        // there reaches g_debugLines.
        DebugPrintfChannel = DebugPrintfChannel_NoOp;
        g_musicInitialized = 0;
        MusicScript::TearDown();
    }
};

TEST_F(MusicInterface, StatesAreCheckedAgainstTheVocabulary)
{
    // The answer is the state actually set, 1106, not the 1011 that was asked for.
    EXPECT_EQ(Music_SetState(1011), 1106) << "1011 plays the waiting state";
    EXPECT_EQ(g_mxCurMusicState, 3);
    EXPECT_EQ(Music_SetState(1101), 0);
    EXPECT_EQ(g_debugLines, (std::vector<std::string>{"256:Invalid music state: 1101.\n"}));
    EXPECT_EQ(g_mxCurMusicState, 3) << "an invalid state changes nothing";
    EXPECT_EQ(Music_SetState(0), 0);
    EXPECT_EQ(g_mxCurMusicState, 0) << "0 is never refused";
}

TEST_F(MusicInterface, SequenceRulesInOrder)
{
    struct Step {
        const char *name;
        int32_t sequence, region, flags;
        uint32_t time;
        int32_t forced;
        // Each step builds on what the last accepted one left. The first, at 10000, blocks until
        // 13540, so "again" at 20000 fails only for being a repeat. The one allowed at 20000
        // blocks until 23540, and 23539 is one tick short. Flag 1 permits a repeat and flag 2
        // ignores the cool-down, but neither overrides the region or a forced state.
        bool plays;
    } steps[] = {
        {"first", 2190, 2, 0, 10000, 0, true},
        {"again", 2190, 2, 0, 20000, 0, false},
        {"again allowed", 2190, 2, 1, 20000, 0, true},
        {"within the cool-down", 2195, 2, 0, 20000 + 3539, 0, false},
        {"cool-down ignored", 2195, 2, 2, 20000 + 3539, 0, true},
        {"another region", 2200, 3, 3, 40000, 0, false},
        {"a forced state", 2200, 2, 3, 40000, 1140, false},
        {"after the cool-down", 2200, 2, 0, 40000, 0, true},
    };
    for (const Step &s : steps) {
        g_gameTime = s.time;
        g_setMusicState = s.forced;
        // A refused request must leave both values alone, or it would lengthen the cool-down or
        // count as the last sequence; they are noted here for that check.
        int32_t last = g_lastMusicSeq, cooldown = g_musicSeqCooldown;
        int32_t result = Music_TriggerSequence(s.sequence, s.region, s.flags);
        if (s.plays) {
            EXPECT_NE(result, 0) << s.name;
            EXPECT_EQ(g_lastMusicSeq, s.sequence) << s.name;
            EXPECT_EQ(g_musicSeqCooldown, (int32_t)s.time + 3540) << s.name;
        } else {
            EXPECT_EQ(result, 0) << s.name;
            EXPECT_EQ(g_lastMusicSeq, last) << s.name;
            EXPECT_EQ(g_musicSeqCooldown, cooldown) << s.name;
        }
    }
    g_setMusicState = 0;
    g_debugLines.clear();
    g_gameTime = 90000;
    // Both flags, the right region, no forced state and a late time remove every other reason to
    // refuse, leaving only the unknown number.
    EXPECT_EQ(Music_TriggerSequence(2101, 2, 3), 0);
    EXPECT_EQ(g_debugLines, (std::vector<std::string>{"256:Invalid music sequence: 2101.\n"}));
    g_debugLines.clear();
    Music_TriggerSequence(2205, 3, 3);
    EXPECT_TRUE(g_debugLines.empty()) << "another region's sequence is refused silently";
}

TEST_F(MusicInterface, ArrivalSequenceBySideSizeAndMissionKind)
{
    ObjectSlot slots[1] = {};
    ObjectSlot *table = g_objectTable;
    int32_t count = g_objectTableSlotCount;
    // The game's object table is swapped for a single slot and put back at the end. The checks are
    // all EXPECT, which go on after a failure, so the restoring lines are always reached and no
    // pointer to the local array is left behind.
    g_objectTable = slots;
    g_objectTableSlotCount = 1;
    struct Case {
        // With iff 0, mission kind matters: genus 0 gives 2175 for kind 7 but 2155 for kind 1.
        // With iff 1 it does not: genus 2 gives 2140 for both.
        int iff, genus, kind;
        int32_t want;
    } cases[] = {{0, 0, 7, 2175}, {0, 2, 7, 2170}, {0, 0, 1, 2155}, {0, 2, 1, 2150}, {1, 2, 7, 2140},
                 {1, 2, 1, 2140}, {1, 0, 1, 2145}, {2, 0, 7, 2185}, {3, 2, 1, 2160}};
    for (const Case &c : cases) {
        // The side is not read from the slot but from the flight group it names, here entry 4.
        slots[0].flightGroup = 4;
        slots[0].region = 2;
        slots[0].genus = (uint8_t)c.genus;
        g_missionFlightGroups[4].iff = (uint8_t)c.iff;
        g_missionHeader.missionKind = (uint8_t)c.kind;
        // Two neighbouring cases both want 2140; without this reset the second would be refused as
        // a repeat, and the others by the cool-down.
        g_lastMusicSeq = 0;
        g_musicSeqCooldown = 0;
        Music_TriggerOutOfHyperspaceSequenceForObject(0);
        EXPECT_EQ(g_lastMusicSeq, c.want) << "iff " << c.iff << " genus " << c.genus << " kind " << c.kind;
    }
    g_lastMusicSeq = 0;
    EXPECT_EQ(Music_TriggerOutOfHyperspaceSequenceForObject(5), 0) << "a slot outside the table";
    g_objectTable = table;
    g_objectTableSlotCount = count;
}

TEST_F(MusicInterface, DatapadStateFollowsTheSetting)
{
    GameConfig saved = g_gameConfig;
    g_gameConfig.datapad_music = 0;
    // 90 differs from both volumes expected later, so an untouched volume can be told from one
    // that was set.
    MxSetGroupVol(0, 90);
    Music_SetState(1200);
    Music_SetDatapadState(1210);
    // The requested state is remembered although the engine is told to play none.
    EXPECT_EQ(musicState, 1210);
    EXPECT_EQ(g_mxCurMusicState, 0) << "datapad music off silences";
    EXPECT_EQ(MxSetGroupVol(0, -1), 90) << "and leaves the volume";
    g_gameConfig.datapad_music = 1;
    g_gameConfig.datapad_music_volume = 10;
    EXPECT_EQ(Music_SetDatapadState(1210), 1210);
    EXPECT_EQ(MxSetGroupVol(0, -1), 127);
    // The setting runs to 10 for full volume: 5 * 127 / 10 is 63.5, cut to 63.
    g_gameConfig.datapad_music_volume = 5;
    Music_SetDatapadState(1999);
    EXPECT_EQ(MxSetGroupVol(0, -1), 63) << "an invalid state still sets the volume";
    g_gameConfig = saved;
}

TEST_F(MusicInterface, NothingHappensBeforeInit)
{
    // Undoes the flag set by SetUp while the engine below stays up, so any effect on its pause
    // count or state would show.
    g_musicInitialized = 0;
    EXPECT_EQ(Music_SetState(1200), 0);
    EXPECT_EQ(Music_TriggerSequence(2190, 2, 3), 0);
    EXPECT_EQ(Music_Init(nullptr), 0) << "a null device";
    Music_PauseIfInitialized();
    Music_Update();
    EXPECT_EQ(g_mxPauseCount, 0);
    EXPECT_EQ(g_mxCurMusicState, 0);
    EXPECT_TRUE(g_debugLines.empty());
}

}  // namespace

namespace {

// The demo data's pieces play through the script: coded by the music writer, they decode to the
// byte order their maps give, loop as states and end as sequences.
class MusicDemo : public MusicScript {
   protected:
    void SetUp() override
    {
        // The base class has already written its plain tones, so the demo data comes after them.
        // No piece is opened before the first state is set, so the tests read the demo versions.
        MusicScript::SetUp();
        ASSERT_EQ(velmora_test::WriteDemoData(game_.path()), 1);
    }
};

TEST_F(MusicDemo, ConcourseLoopsAndASequenceReturnsToIt)
{
    MxScriptSetState(1200);
    ASSERT_EQ(PieceOf(Music()), "music/FrConcourse.MVC");
    int32_t loudest = 0;
    // Mixed by hand because MixUntil clears the buffer for every block, and the peak has to be
    // taken from each one. The shift by 7 divides the mix values by 128 before they are held
    // against the bounds: 512000 counts as 4000.
    for (int block = 0; block < 8; block++) {
        MxProcessStreams();
        MxClearMixBuffer();
        MxRenderTracks(512);
        for (int i = 0; i < 1024; i++) loudest = std::max(loudest, std::abs(g_mxMixBuffer[i] >> 7));
    }
    EXPECT_GT(loudest, 3000) << "the chord, not noise or silence";
    EXPECT_LT(loudest, 12000);
    MxScriptSetSequence(2190);
    ASSERT_EQ(PieceOf(Music()), "music/SqHyper1.MVC");
    // 200 blocks of 512 are 102400 frames, about 4.6 seconds at 22050 a second; the default 64
    // would be about 1.5 and end before the sequence does.
    EXPECT_TRUE(MixUntil([] { return PieceOf(Music()) == "music/FrConcourse.MVC"; }, 200))
        << "two seconds of sequence, then the concourse again";
}

// The flight's pieces under the script's names: the intro, the conflict it ramps into, and the
// states the close fight chooses between, each a piece of its own.
TEST_F(MusicDemo, TheFlightStatesAndTheRampHaveTheirPieces)
{
    const struct {
        int32_t state;
        const char *piece;
    } states[] = {{1100, "music/StIntroSol.MVC"}, {1106, "music/StWaitSol.MVC"}, {1110, "music/StKragan.MVC"},
                  {1125, "music/StPanicSol.MVC"}, {1130, "music/StChalSol.MVC"}, {1135, "music/StConfSol.MVC"}};
    for (const auto &k : states) {
        MxScriptSetState(k.state);
        EXPECT_EQ(PieceOf(Music()), k.piece) << k.state;
    }
    // The conflict state is set before the ramp, so it is the one the sequence's end returns to.
    MxScriptSetState(1100);
    MxScriptSetState(1110);
    MxScriptSetSequence(2200);
    ASSERT_EQ(PieceOf(Music()), "music/SqRampSol.MVC");
    EXPECT_TRUE(MixUntil([] { return PieceOf(Music()) == "music/StKragan.MVC"; }, 200))
        << "the ramp, then the conflict";
}

}  // namespace
