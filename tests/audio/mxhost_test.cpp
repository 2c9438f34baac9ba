// The music engine's host services and its resources over writer-made files in a scratch game
// data folder: the folders of the modes, formatted writes, the fatal request of a failed
// assertion, the five sound ids, block reads with their one-block cache, plain files, and
// containers that do not fit their files.
#include "audio/mxhost.h"

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/file_tree.h"
#include "formats/mcmp_writer.h"
#include "formats/melv_writer.h"
#include "host/runtime/file_io.h"
#include "platform/kelvo.h"
#include "support/test_support.h"

namespace {

// These tests write music files into a scratch game folder and open, seek, read and close them
// through the music engine's host functions, comparing bytes, return values, open file counts and
// log lines. The fixture mounts two temporary folders, one for game data and one for what the game
// writes, and swaps the engine's read service for one that counts its calls. The five resource
// ids, the stream records, the service table and the file state are global and outlive a test.
// Teardown therefore closes the ids first, while the file system is still set, and then puts the
// service and the file system back.
int g_fileReads;
// Counts calls rather than bytes, then passes on to the real read, so a test can tell a block
// served from the cache from one fetched again.
uint32_t CountingRead(KelvoVfsFile *file, void *buffer, uint32_t count)
{
    g_fileReads++;
    return MxHost_ReadFile(file, buffer, count);
}

class MxHost : public ::testing::Test {
   protected:
    void SetUp() override
    {
        ASSERT_TRUE(velmora_test::InitVfsWithUserFolder(&vfs_, game_.path(), user_.path()));
        g_mxHostServices.readFile = CountingRead;
        g_fileReads = 0;
    }
    void TearDown() override
    {
        // Closing an id that is not open only returns 1, so the loop can run over all five
        // whatever the test left behind.
        for (int32_t id = MX_RES_FIRST_ID; id < MX_RES_FIRST_ID + MX_RES_HANDLES; id++) MxHostCloseResource(id);
        g_mxHostServices.readFile = MxHost_ReadFile;
        // The file system object is a member of the fixture and dies with it; the global pointer
        // must not outlive it.
        File_SetVfs(nullptr);
    }
    void Write(const std::string &path, const std::vector<uint8_t> &bytes)
    {
        // ASSERT leaves only this helper when it fails; the calling test carries on with the file
        // absent.
        ASSERT_TRUE(formats::WriteFile(game_.path(), path, bytes));
    }
    // Multiplying by 13 alone would repeat every 256 bytes. Adding i / 251 breaks that: byte 0 is
    // 0 but byte 256 is 1, so data read from the wrong offset does not match by chance.
    static std::vector<uint8_t> Pattern(size_t bytes)
    {
        std::vector<uint8_t> out(bytes);
        for (size_t i = 0; i < bytes; i++) out[i] = (uint8_t)(i * 13 + i / 251);
        return out;
    }

    // Members are destroyed in reverse order, so the folders outlive the file system mounted on
    // them.
    velmora_test::TempDir game_;
    velmora_test::TempDir user_;
    KelvoVfs vfs_{};
};

TEST_F(MxHost, FilesOfTheModesFolders)
{
    // A file opened for writing lands in the user folder, which is why the size query below,
    // looking in the game data, gives 0.
    KelvoVfsFile *out = MxHost_OpenFile("saved.txt", "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(MxHost_FilePrintf(out, "%s=%d", "level", 7), 7);
    // A long argument shows that the formatted text is written whole and its full length returned.
    std::string long_text(600, 'q');
    EXPECT_EQ(MxHost_FilePrintf(out, "%s", long_text.c_str()), 600);
    MxHost_CloseFile(out);
    EXPECT_EQ(MxHost_GetFileSize("saved.txt"), 0);  // the game data has no such file
    FILE *check = fopen(user_.Join("saved.txt").c_str(), "rb");
    ASSERT_NE(check, nullptr);
    // Larger than the 607 bytes expected, so surplus output would show up in the comparison.
    std::string written(700, 0);
    written.resize(fread(&written[0], 1, written.size(), check));
    fclose(check);
    EXPECT_EQ(written, "level=7" + long_text);

    Write("music/text.txt", {'a', 'b', '\n', 'c', '\n'});
    EXPECT_EQ(MxHost_GetFileSize("music/text.txt"), 5);
    KelvoVfsFile *in = MxHost_OpenFile("music/text.txt", "rb");
    ASSERT_NE(in, nullptr);
    char line[16] = "untouched";
    // A buffer size of 0 gives null and leaves the buffer alone, without even a terminator.
    EXPECT_EQ(MxHost_ReadLine(in, line, 0), nullptr);
    EXPECT_STREQ(line, "untouched");
    EXPECT_EQ(MxHost_ReadLine(in, line, sizeof line), line);
    EXPECT_EQ(line[0], 'a');
    MxHost_CloseFile(in);
    EXPECT_EQ(MxHost_OpenFile("music/none.txt", "rb"), nullptr);
    int handle_value = 5;
    // Locking hands the same pointer back; nothing is moved or copied.
    EXPECT_EQ(MxHost_LockHandle(&handle_value), &handle_value);
}

TEST_F(MxHost, FailedAssertionRequestsTheFatalShutdownAndReturns)
{
    velmora_test::ScriptedDialogs dialogs;
    // The flags are global: cleared here so that the assertion must set them, and again at the end
    // so that later tests do not see a pending shutdown.
    g_kelvo.fatal_error = 0;
    g_kelvo.quit_requested = 0;
    MxHost_AssertFail("count > 0", "mxplayer.cpp", 42);
    // Reaching this line already proves that the failed assertion returns to its caller.
    EXPECT_EQ(Kelvo_FatalErrorRequested(), 1);
    EXPECT_EQ(Kelvo_QuitRequested(), 1);
    EXPECT_STREQ(g_mxHostLogScratch, "ASSERT! (mxplayer.cpp:42) count > 0");
    g_kelvo.fatal_error = 0;
    g_kelvo.quit_requested = 0;
}

TEST_F(MxHost, ReadsAcrossBlocksDecodeEachOnceAndTheCachedBlockSkipsTheFile)
{
    std::vector<uint8_t> sound = Pattern(3000);
    Write("music/raw.mvc", formats::McmpRaw(sound, {1000, 1000, 1000}));
    int32_t id = MxHostOpenResource("music/raw.mvc", 0, 0, 0);
    ASSERT_EQ(id, MX_RES_FIRST_ID);
    // Origin 2 counts from the end, so this returns the decoded size; origin 0 counts from the
    // start.
    EXPECT_EQ(MxHostSeekResource(id, 0, 2), 3000);
    EXPECT_EQ(MxHostSeekResource(id, 500, 0), 500);

    std::vector<uint8_t> got(2200, 0);
    // Opening has already read the container's head, so the counter starts afresh for the data
    // alone.
    g_fileReads = 0;
    ASSERT_EQ(MxHostReadResource(id, got.data(), 2000), 2000);
    // Bytes 500 to 2,499 touch all three blocks of 1,000, with one file read for each.
    EXPECT_EQ(g_fileReads, 3);
    EXPECT_EQ(memcmp(got.data(), sound.data() + 500, 2000), 0);

    g_fileReads = 0;
    ASSERT_EQ(MxHostReadResource(id, got.data(), 300), 300);  // inside the third block
    EXPECT_EQ(g_fileReads, 0);
    EXPECT_EQ(memcmp(got.data(), sound.data() + 2500, 300), 0);

    ASSERT_EQ(MxHostReadResource(id, got.data(), 1000), 200);  // cut to what is left
    EXPECT_EQ(memcmp(got.data(), sound.data() + 2800, 200), 0);
    EXPECT_EQ(MxHostReadResource(id, got.data(), 10), 0);
    // An origin that is not known returns 0.
    EXPECT_EQ(MxHostSeekResource(id, 0, 7), 0);
    EXPECT_EQ(MxHostCloseResource(id), 0);
    // The second close finds the id free and reports 1.
    EXPECT_EQ(MxHostCloseResource(id), 1);
}

TEST_F(MxHost, CodedMusicReadsBackAsItsDecodedImage)
{
    // 9,000 samples are 18,000 bytes; with the 80-byte header the decoded sound is 18,080.
    std::vector<int16_t> pcm(9000);
    for (size_t i = 0; i < pcm.size(); i++) pcm[i] = (int16_t)((i * 37) % 4000 - 2000);
    std::vector<uint8_t> sound(80);
    MxBuildMap(sound.data(), MX_SOUND_MELV, 22050, 16, 2, (int32_t)pcm.size() * 2, nullptr);
    sound.insert(sound.end(), (const uint8_t *)pcm.data(), (const uint8_t *)(pcm.data() + pcm.size()));
    std::vector<uint8_t> mcmp(MxMcmpEncodedBound(sound.size()));
    mcmp.resize((size_t)MxEncodeSoundToMcmp(mcmp.data(), mcmp.size(), sound.data(), sound.size()));
    Write("music/coded.mvc", mcmp);

    // The codec loses precision, so the reads are compared with a one-shot decode of the same
    // file. Only the header, stored unpacked, must equal the original.
    std::vector<uint8_t> image(sound.size());
    ASSERT_EQ(MxMcmpDecodedSize(mcmp.data(), mcmp.size()), (int32_t)sound.size());
    ASSERT_EQ(MxDecodeMcmpBlock(image.data(), image.size(), mcmp.data(), mcmp.size()), 0);
    EXPECT_EQ(memcmp(image.data(), sound.data(), 80), 0);

    int32_t id = MxHostOpenResource("music/coded.mvc", 0, 0, 0);
    ASSERT_NE(id, 0);
    EXPECT_EQ(MxHostSeekResource(id, 0, 2), (int32_t)sound.size());
    MxHostSeekResource(id, 0, 0);
    std::vector<uint8_t> got(sound.size());
    size_t at = 0;
    // Pieces of 777 bytes do not line up with the blocks. The last request, at 17,871, still asks
    // for 777 but gets the 209 that are left; that cut keeps the write inside the buffer.
    for (int32_t n; at < got.size() && (n = MxHostReadResource(id, got.data() + at, 777)) > 0;) at += (size_t)n;
    EXPECT_EQ(at, sound.size());
    EXPECT_EQ(got, image);
}

TEST_F(MxHost, SoundIdsPlainFilesAndExplicitReopens)
{
    Write("music/raw.mvc", formats::McmpRaw(Pattern(100), {60, 40}));
    Write("music/plain.wav", Pattern(77));
    // Passing id 0 takes the next free one, 10000 to 10004.
    for (int i = 0; i < MX_RES_HANDLES; i++) EXPECT_EQ(MxHostOpenResource("music/raw.mvc", 0, 0, 0), 10000 + i);
    EXPECT_EQ(MxHostOpenResource("music/raw.mvc", 0, 0, 0), 0);  // a sixth
    // An explicit id outside the five comes straight back, even with all of them in use.
    EXPECT_EQ(MxHostOpenResource("music/raw.mvc", 12345, 0, 0), 12345);

    // Reopening an id closes what it held: far more reopens than stream records still open.
    int open_files = g_fileState.open_count;
    for (int i = 0; i < 3 * MX_MCMP_STREAMS; i++) ASSERT_EQ(MxHostOpenResource("music/raw.mvc", 10002, 0, 0), 10002);
    // The count is the same as before the loop, so each reopen closed the file it replaced.
    EXPECT_EQ(g_fileState.open_count, open_files);
    uint8_t byte = 0;
    EXPECT_EQ(MxHostReadResource(10002, &byte, 1), 1);

    // A file without a container is served byte for byte, with the same seek and read calls.
    ASSERT_EQ(MxHostOpenResource("music/plain.wav", 10004, 0, 0), 10004);
    EXPECT_EQ(MxHostSeekResource(10004, 0, 2), 77);
    EXPECT_EQ(MxHostSeekResource(10004, 10, 0), 10);
    ASSERT_EQ(MxHostReadResource(10004, &byte, 1), 1);
    EXPECT_EQ(byte, Pattern(77)[10]);
    // With an explicit id the return value does not tell whether the file opened: the id comes
    // back, and only the read of 0 bytes shows that nothing is there.
    EXPECT_EQ(MxHostOpenResource("music/none.mvc", 10003, 0, 0), 10003);
    EXPECT_EQ(MxHostReadResource(10003, &byte, 1), 0);
}

TEST_F(MxHost, AllStreamRecordsTakenClosesTheFile)
{
    Write("music/raw.mvc", formats::McmpRaw(Pattern(100), {100}));
    std::vector<void *> open;
    for (int i = 0; i < MX_MCMP_STREAMS; i++) {
        open.push_back(MxResFopen("music/raw.mvc", "rb"));
        ASSERT_NE(open.back(), nullptr);
    }
    // Taken with all stream records in use, so the failed open must leave the count at exactly
    // this level.
    int open_files = g_fileState.open_count;
    EXPECT_EQ(MxResFopen("music/raw.mvc", "rb"), nullptr);
    EXPECT_EQ(g_fileState.open_count, open_files);
    // The records are global; later tests need them back.
    for (void *stream : open) EXPECT_EQ(MxMcmpClose(stream), 0);
}

TEST_F(MxHost, ContainersThatDoNotFitTheirFilesFailToOpen)
{
    std::vector<uint8_t> good = formats::McmpRaw(Pattern(100), {50, 50});
    // The first block's entry starts at byte 6, behind tag and count: one codec byte, then the
    // decoded and the packed size as 4-byte big-endian words. Each damaged copy changes one of
    // these fields or the count.
    std::vector<uint8_t> codec = good, packed = good, count = good, huge = good;
    codec[6] = 3;             // codec index without a name
    packed[6 + 5 + 3] = 200;  // block 0's packed size past the file
    count[5] = 40;            // forty blocks
    MxWriteBE32(&huge[6 + 1], MX_MCMP_BLOCK_LIMIT + 1);
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        int opens;
    } cases[] = {
        {"fits", good, 1},
        {"codec index", codec, 0},
        {"packed size", packed, 0},
        {"block count", count, 0},
        {"decoded block above 16 MiB", huge, 0},
        {"only the tag", {'M', 'C', 'M', 'P'}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Write("music/case.mvc", c.bytes);
        int open_files = g_fileState.open_count;
        int32_t id = MxHostOpenResource("music/case.mvc", 0, 0, 0);
        EXPECT_EQ(id != 0, c.opens != 0);
        if (id) MxHostCloseResource(id);
        // Checked for refused files too: a failed open must not leave its file open.
        EXPECT_EQ(g_fileState.open_count, open_files);
    }
}

// A damaged music file, a container or a plain sound, is named in the log each time it is opened:
// the engine itself would only fall silent or stop early.
TEST_F(MxHost, DamagedMusicFilesAreNamed)
{
    const std::vector<uint8_t> container = formats::McmpRaw(Pattern(100), {50, 50});
    const std::vector<uint8_t> plain = formats::MelvLoop(22050, 2, formats::MelvTone(1024, 2, 4000));
    auto half = [](const std::vector<uint8_t> &b) { return std::vector<uint8_t>(b.begin(), b.begin() + b.size() / 2); };
    auto flipped = [](std::vector<uint8_t> b) {
        b[1] ^= 0x04;  // the tag: "MGMP", "Mblv"
        return b;
    };
    const struct {
        const char *what;
        std::vector<uint8_t> bytes;
        const char *says;  // null: whole, nothing said
    } cases[] = {
        {"whole container", container, nullptr},
        {"whole sound", plain, nullptr},
        {"zero-length", {}, "is empty"},
        {"container cut in half", half(container), "block table does not fit"},
        {"sound cut in half", half(plain), "is cut short"},
        {"container tag flipped", flipped(container), "is no sound the music plays"},
        {"sound tag flipped", flipped(plain), "is no sound the music plays"},
        {"a folder in its place", {}, "does not open"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string host = game_.path() + "/music/FrHangar.MVC";
        // The case before may have left a file or a folder under this name, and neither can
        // replace the other in place.
        std::filesystem::remove_all(host);
        if (strcmp(c.what, "a folder in its place") == 0)
            std::filesystem::create_directories(host);
        else
            Write("music/FrHangar.MVC", c.bytes);
        // A new capture for each case starts the counts at zero.
        velmora_test::LogCapture log;
        int32_t id = MxHostOpenResource("music/FrHangar.MVC", 0, 0, 0);
        // A damaged file may still give an id, so it is released whenever there is one.
        if (id) MxHostCloseResource(id);
        EXPECT_EQ(log.Count("music file music/FrHangar.MVC", SDL_LOG_PRIORITY_WARN), c.says ? 1 : 0);
        // For the whole files this looks for the general words instead, so a music file message
        // with any other wording would fail as well.
        EXPECT_EQ(log.Count(c.says ? c.says : "music file"), c.says ? 1 : 0);
    }
}

// The coded samples of a music file with flipped bytes: the codes no longer come out at the
// block's length, and the file is named once when its block is decoded; what it decodes to is
// played all the same, to the end of the sound. (A flip that leaves every chunk's codes at their
// stated lengths, one inside a sample's byte, goes unseen.)
TEST_F(MxHost, AMusicBlockWithFlippedBytesIsNamedAndPlaysOn)
{
    const std::vector<uint8_t> sound = formats::MelvLoop(22050, 2, formats::MelvTone(4096, 2, 4000));
    std::vector<uint8_t> coded(MxMcmpEncodedBound(sound.size()));
    coded.resize((size_t)MxEncodeSoundToMcmp(coded.data(), coded.size(), sound.data(), sound.size()));
    // The flips reach 19 * 7 = 133 bytes on from their start. Above 400 bytes, half the size is at
    // least 200, so they stay inside the buffer.
    ASSERT_GT(coded.size(), 400u);
    auto flipped = [&](size_t from_end) {
        std::vector<uint8_t> b = coded;
        for (size_t k = 0; k < 20; k++) b[b.size() - from_end + k * 7] ^= 0xFF;
        return b;
    };
    // The samples' block begins with its "WVSM" mark; the first chunk's two length bytes follow.
    std::vector<uint8_t> chunk_length_flipped = coded;
    const auto mark = std::search(coded.begin(), coded.end(), std::begin("WVSM"), std::end("WVSM") - 1);
    ASSERT_NE(mark, coded.end());
    // Changes only the high byte of the length, so the stated size is far off while the codes stay
    // intact.
    chunk_length_flipped[(size_t)(mark - coded.begin()) + 4] ^= 0xFF;
    const struct {
        const char *what;
        std::vector<uint8_t> bytes;
        int named;
    } cases[] = {
        {"whole", coded, 0},
        {"flipped in the middle of the samples", flipped(coded.size() / 2), 1},
        {"the first chunk's stated length flipped", chunk_length_flipped, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Write("music/FrHangar.MVC", c.bytes);
        velmora_test::LogCapture log;
        const int32_t id = MxHostOpenResource("music/FrHangar.MVC", 0, 0, 0);
        ASSERT_NE(id, 0);
        const int32_t total = MxHostSeekResource(id, 0, 2);
        // Asking for the size left the position at the end; the reading has to start from the
        // beginning again.
        MxHostSeekResource(id, 0, 0);
        std::vector<uint8_t> out((size_t)total);
        int32_t at = 0;
        for (int32_t n; at < total && (n = MxHostReadResource(id, out.data() + at, 1000)) > 0;) at += n;
        // The damage does not shorten the sound: as many bytes arrive as the seek to the end
        // reported.
        EXPECT_EQ(at, total) << "the whole sound is read";
        MxHostSeekResource(id, 0, 0);
        MxHostReadResource(id, out.data(), total);  // a second pass names nothing more
        MxHostCloseResource(id);
        EXPECT_EQ(log.Count("music file music/FrHangar.MVC is damaged: its block", SDL_LOG_PRIORITY_WARN), c.named);
    }
}

}  // namespace
