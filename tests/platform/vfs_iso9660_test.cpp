/*
 * Builds ISO 9660 images from scratch folders with the xorriso tool and checks that the image
 * reader, and the file system with an image mounted as a root, agree with the host's view of the
 * same folders. The fixture makes a small tree and its image anew for each test and keeps the
 * image's bytes in memory. Tests copy those bytes, patch single fields, wrap them in raw sectors
 * or point cue sheets at them, and open the result. Accepted images are compared by walking the
 * whole tree, refused ones mostly by the exact SDL error text.
 */
#include <SDL3/SDL_error.h>
#include <SDL3/SDL_iostream.h>
#include <gtest/gtest.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "formats/file_tree.h"
#include "formats/raw_sectors.h"
#include "platform/vfs.h"
#include "platform/vfs_iso9660.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> read_host(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_host(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write((const char *)bytes.data(), (std::streamsize)bytes.size());
}

// The low byte of i * 131 repeats every 256 bytes, so without the i >> 11 term all 2,048-byte
// sectors would be alike and reading the wrong one would go unnoticed. With seed 1, byte 0 is 7
// and byte 2048, the first of the next sector, is 8.
std::vector<uint8_t> pattern_bytes(size_t size, int seed)
{
    std::vector<uint8_t> out(size);
    for (size_t i = 0; i < size; ++i) out[i] = (uint8_t)((i * 131 + (size_t)seed * 7 + (i >> 11)) & 0xFF);
    return out;
}

// The authoring tool now and then dies on a signal under a loaded parallel run (its own fault, not the
// input's): a run that was killed is made again, a run that exits with an error is not.
int run_authoring_tool(const std::vector<std::string> &argv, std::string *output)
{
    int rc = -1;
    // Only -1 leads to another run, and at most three are made. If the third also ends in -1, that
    // value is returned and fails the callers' comparison with 0.
    for (int attempt = 0; attempt < 3 && rc == -1; ++attempt) {
        // Keeps just the last run's text, so a failure message is not mixed with that of an
        // earlier killed run.
        output->clear();
        rc = velmora_test::RunCommand(argv, output);
    }
    return rc;
}

// Makes an ISO 9660 image of `folder` with the system's authoring tool.
std::string make_iso(const std::string &folder, const std::string &iso)
{
    std::string output;
    int rc = run_authoring_tool(
        {"/usr/bin/xorriso", "-as", "mkisofs", "-quiet", "-iso-level", "2", "-V", "VELMORA", "-o", iso, folder},
        &output);
    // The ASSERT macros cannot be used in a function that returns a value, so a failed run is
    // recorded here and the path is still returned.
    EXPECT_EQ(rc, 0) << output;
    return iso;
}

// A map sorts by name, so a comparison of two listings does not depend on the order in which the
// image or the host gives its entries.
struct Listing {
    std::map<std::string, std::pair<uint64_t, int>> names;  // name -> size, is folder
};

// Returning 1 asks for the next entry; a callback that returns 0 ends the glob and makes it return
// 0.
int collect(void *userdata, const KelvoVfsGlobEntry *entry)
{
    ((Listing *)userdata)->names[entry->name] = {entry->size, entry->is_folder};
    return 1;
}

std::vector<uint8_t> read_stream(SDL_IOStream *io)
{
    std::vector<uint8_t> out;
    uint8_t buffer[3001];  // odd-sized reads cross sector boundaries
    for (;;) {
        size_t n = SDL_ReadIO(io, buffer, sizeof buffer);
        out.insert(out.end(), buffer, buffer + n);
        // A short read means either the end or an error, which is why the status is checked after
        // the loop. For 80,000 bytes, 26 full reads give 78,026 and the last one 1,974; an empty
        // file ends on the first read with 0.
        if (n < sizeof buffer) break;
    }
    EXPECT_EQ(SDL_GetIOStatus(io), SDL_IO_STATUS_EOF);
    return out;
}

// Every folder of the host tree lists the same names in the image, and every file reads the same.
void expect_same_tree(const KelvoIso9660 *image, const std::string &root)
{
    // The empty string stands for the root itself, which the recursive iterator does not yield.
    std::vector<std::string> folders = {""};
    for (const auto &e : fs::recursive_directory_iterator(root))
        if (e.is_directory()) folders.push_back(fs::relative(e.path(), root).generic_string());
    for (const std::string &folder : folders) {
        Listing listing;
        // A failed ASSERT leaves only this function; the calling test goes on and still destroys
        // its image.
        ASSERT_EQ(KelvoIso9660_Glob(image, folder.c_str(), nullptr, 0, 0, collect, &listing), 1)
            << folder << SDL_GetError();
        std::map<std::string, std::pair<uint64_t, int>> expected;
        for (const auto &e : fs::directory_iterator(root + "/" + folder))
            expected[e.path().filename().string()] = {e.is_directory() ? 0 : (uint64_t)e.file_size(), e.is_directory()};
        for (auto &entry : listing.names)
            if (entry.second.second) entry.second.first = 0;  // folders' sizes are their records'
        EXPECT_EQ(listing.names, expected) << "folder '" << folder << "'";
        for (const auto &[name, info] : expected) {
            std::string path = folder.empty() ? name : folder + "/" + name;
            KelvoVfsStat st;
            ASSERT_EQ(KelvoIso9660_Stat(image, path.c_str(), 0, &st), 1) << path;
            EXPECT_EQ(st.exists, 1);
            EXPECT_EQ(st.is_folder, info.second);
            // Folders have no stream to open, so just their stat is checked.
            if (info.second) continue;
            EXPECT_EQ(st.size, info.first);
            SDL_IOStream *io = KelvoIso9660_OpenFile(image, path.c_str(), 0);
            ASSERT_NE(io, nullptr) << path;
            EXPECT_EQ(SDL_GetIOSize(io), (Sint64)info.first);
            EXPECT_EQ(read_stream(io), read_host(root + "/" + path)) << path;
            SDL_CloseIO(io);
        }
    }
}

// The tree is chosen for its edges: a name without an extension, a file of 40 sectors (80,000
// bytes), an empty one, one a single byte longer than a sector (2,049), and AB.TXT beside AC.TXT,
// which one changed letter can turn into a clash.
class Iso9660 : public ::testing::Test {
   protected:
    void SetUp() override
    {
        src = dir.Join("src");
        ASSERT_TRUE(formats::WriteText(src, "README", "plain name: stored as README.;1\n"));
        ASSERT_TRUE(formats::WriteFile(src, "DATA/BIG.BIN", pattern_bytes(80000, 1)));
        ASSERT_TRUE(formats::WriteFile(src, "DATA/EMPTY.DAT", {}));
        ASSERT_TRUE(formats::WriteFile(src, "DATA/SUB/DEEP.DAT", pattern_bytes(2049, 2)));
        ASSERT_TRUE(formats::WriteText(src, "AB.TXT", "ab"));
        ASSERT_TRUE(formats::WriteText(src, "AC.TXT", "ac"));
        iso = make_iso(src, dir.Join("disc.iso"));
        bytes = read_host(iso);
        // RefusedImages patches bytes in sectors 16 and 17 by fixed offset, and sector 17 ends at
        // 36,864, so a shorter image would be indexed out of range.
        ASSERT_GT(bytes.size(), 40000u);
    }
    // An existing file of the same name is overwritten.
    std::string write_variant(const std::string &name, const std::vector<uint8_t> &content)
    {
        std::string path = dir.Join(name);
        write_host(path, content);
        return path;
    }
    // Clears the SDL error first, so the text returned belongs to this open and not to an earlier
    // failure. An image that does open is destroyed again and reported as "ok".
    std::string open_error(const std::string &path)
    {
        SDL_ClearError();
        KelvoIso9660 *image = KelvoIso9660_Open(path.c_str());
        if (image) {
            KelvoIso9660_Destroy(image);
            return "ok";
        }
        return SDL_GetError();
    }
    // Offset of the directory record of `name` (as stored, e.g. "AC.TXT;1").
    size_t record_of(const std::string &stored)
    {
        // A directory record has 33 fixed bytes before its name, so the search starts at 33 and
        // steps back that far from each match. The same text also occurs elsewhere, for instance
        // folder names in the path table. A match counts only if the name length at byte 32
        // agrees, the record is at least 34 bytes long, and the low bytes of the extent mirror
        // each other in its little-endian and big-endian halves.
        for (size_t at = 33; at + stored.size() < bytes.size(); ++at) {
            if (memcmp(&bytes[at], stored.data(), stored.size()) != 0) continue;
            const uint8_t *r = &bytes[at - 33];
            if (r[32] == stored.size() && r[0] >= 34 && r[2] == r[9] && r[3] == r[8]) return at - 33;
        }
        ADD_FAILURE() << "no record " << stored;
        return 0;
    }
    // ISO 9660 stores such numbers twice, little-endian and then big-endian, in eight bytes. For v
    // = 40 the bytes become 28 00 00 00 00 00 00 28 in hex; patching one half alone would leave
    // the two in disagreement.
    static void put_both32(std::vector<uint8_t> *b, size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i) {
            (*b)[at + i] = (uint8_t)(v >> (8 * i));
            (*b)[at + 7 - i] = (uint8_t)(v >> (8 * i));
        }
    }
    velmora_test::TempDir dir;
    std::string src, iso;
    // The unpatched image. Tests change copies of it, so offsets found by record_of hold for each
    // copy.
    std::vector<uint8_t> bytes;
};

TEST_F(Iso9660, ListsAndReadsLikeItsFolderInBothSectorSizes)
{
    KelvoIso9660 *image = KelvoIso9660_Open(iso.c_str());
    ASSERT_NE(image, nullptr) << SDL_GetError();
    EXPECT_EQ(image->sector_size, 2048);
    expect_same_tree(image, src);
    KelvoIso9660_Destroy(image);

    std::string raw = write_variant("disc.bin", formats::RawMode1Sectors(bytes));
    image = KelvoIso9660_Open(raw.c_str());
    ASSERT_NE(image, nullptr) << SDL_GetError();
    EXPECT_EQ(image->sector_size, 2352);
    // A raw sector begins with 12 sync bytes and a 4-byte header, so its data starts at 16.
    EXPECT_EQ(image->sector_data_offset, 16);
    expect_same_tree(image, src);
    KelvoIso9660_Destroy(image);
}

TEST_F(Iso9660, CueSheets)
{
    // Both raw.cue and the last of the bad sheets name this file, so it has to exist before either
    // is opened.
    std::string raw = write_variant("disc.bin", formats::RawMode1Sectors(bytes));
    // A data track two seconds (150 sectors) into its file.
    std::vector<uint8_t> shifted(150 * 2048, 0);
    // The extents inside the image still count from the image's own start, so the reader must add
    // the track's offset to each of them. The sheet's 00:02:00 is 2 * 75 = 150 sectors, or 307,200
    // bytes.
    shifted.insert(shifted.end(), bytes.begin(), bytes.end());
    write_variant("shifted.iso", shifted);
    // Between them the sheets vary the line ends, the case of keywords and extension, the leading
    // zeros of numbers, and an INDEX 00 ahead of INDEX 01.
    const struct {
        const char *name;
        const char *text;
    } sheets[] = {
        {"raw.cue", "FILE \"disc.bin\" BINARY\r\n  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n"},
        {"plain.CUE",
         "REM made by hand\nfile \"disc.iso\" BINARY\ntrack 1 mode1/2048\nindex 00 00:00:00\nindex 1 00:00:00\n"},
        {"shifted.ins", "FILE \"shifted.iso\" BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:02:00\n"},
    };
    for (const auto &s : sheets) {
        std::string path = dir.Join(s.name);
        ASSERT_TRUE(formats::WriteText(dir.path(), s.name, s.text));
        KelvoIso9660 *image = KelvoIso9660_Open(path.c_str());
        ASSERT_NE(image, nullptr) << s.name << ": " << SDL_GetError();
        expect_same_tree(image, src);
        KelvoIso9660_Destroy(image);
    }
    // Just the presence of an error is checked here, not its wording.
    EXPECT_EQ(open_error(dir.Join("missing.iso")).empty(), false);

    // Each sheet breaks one rule. Seconds stop at 59, so 00:60:00 is refused, while 70:00:00 is
    // well formed but means sector 315,000, far beyond the image. The last sheet declares
    // 2,048-byte sectors for a raw file, so sector 16 is looked for at 32,768, although its data
    // lies at 16 * 2352 + 16 = 37,648.
    const struct {
        const char *text;
        const char *message;
    } bad[] = {
        {"FILE \"disc.iso\" BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\nTRACK 02 MODE1/2048\nINDEX 01 00:09:00\n",
         "only single-track MODE1 disc descriptors are supported"},
        {"FILE \"disc.iso\" BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:60:00\n",
         "only single-track MODE1 disc descriptors are supported"},
        {"FILE \"disc.iso\" BINARY\nTRACK 01 MODE1/2048\nINDEX 00 00:00:00\n",
         "only single-track MODE1 disc descriptors are supported"},
        {"FILE \"sub/disc.iso\" BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\n",
         "disc descriptor references an unsupported image path"},
        {"FILE \"..\" BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\n",
         "disc descriptor references an unsupported image path"},
        {"FILE \"disc.iso\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
         "disc descriptor track is not MODE1/2048 or MODE1/2352"},
        {"FILE disc.iso BINARY\n", "disc descriptor has an invalid FILE statement"},
        {"TRACK 00 MODE1/2048\n", "disc descriptor has an invalid TRACK statement"},
        {"TRACK 01\n", "disc descriptor has an invalid TRACK statement"},
        {"", "disc descriptor has an invalid size"},
        {"FILE \"disc.iso\" BINARY\nTRACK 01 MODE1/2048\nINDEX 01 70:00:00\n",
         "disc data track begins beyond the image"},
        {"FILE \"disc.bin\" BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\n",
         "disc data track does not contain an ISO9660 primary volume descriptor"},
    };
    for (const auto &b : bad) {
        ASSERT_TRUE(formats::WriteText(dir.path(), "bad.cue", b.text));
        EXPECT_EQ(open_error(dir.Join("bad.cue")), b.message) << b.text;
    }
}

TEST_F(Iso9660, NamesAndStreams)
{
    KelvoIso9660 *image = KelvoIso9660_Open(iso.c_str());
    ASSERT_NE(image, nullptr) << SDL_GetError();
    KelvoVfsStat st;
    EXPECT_EQ(KelvoIso9660_Stat(image, "README", 0, &st), 1) << "trailing dot and version dropped";
    // Backslashes count as separators, and empty and "." components are skipped.
    EXPECT_EQ(KelvoIso9660_Stat(image, "\\DATA\\.\\SUB//DEEP.DAT", 0, &st), 1);
    EXPECT_EQ(st.size, 2049u);
    // The third argument selects case-insensitive lookup: the same path fails with 0 and is found
    // with 1 below. A failed lookup still fills in exists, as 0.
    EXPECT_EQ(KelvoIso9660_Stat(image, "data/sub/deep.dat", 0, &st), 0);
    EXPECT_EQ(st.exists, 0);
    EXPECT_EQ(KelvoIso9660_Stat(image, "data/sub/deep.dat", 1, &st), 1);
    // A ".." is refused outright, even though DATA/BIG.BIN exists.
    EXPECT_EQ(KelvoIso9660_Stat(image, "DATA/SUB/../BIG.BIN", 1, &st), 0);
    // The empty path names the root folder.
    EXPECT_EQ(KelvoIso9660_Stat(image, "", 0, &st), 1);
    EXPECT_EQ(st.is_folder, 1);
    EXPECT_EQ(KelvoIso9660_OpenFile(image, "DATA", 0), nullptr) << "a folder";
    EXPECT_EQ(KelvoIso9660_OpenFile(image, "NOPE", 0), nullptr);

    Listing listing;
    EXPECT_EQ(KelvoIso9660_Glob(image, "DATA", "*.dat", KELVO_VFS_GLOB_FILES | KELVO_VFS_GLOB_IGNORE_CASE, 0, collect,
                                &listing),
              1);
    // SUB/DEEP.DAT would match as well, but a glob lists one folder and does not go down into
    // others.
    EXPECT_EQ(listing.names.size(), 1u);
    EXPECT_EQ(listing.names.count("EMPTY.DAT"), 1u);
    // The callback adds to the map, so names from the last glob have to be cleared before the next
    // count.
    listing.names.clear();
    EXPECT_EQ(KelvoIso9660_Glob(image, "DATA", "*.dat", 0, 0, collect, &listing), 1);
    EXPECT_EQ(listing.names.size(), 0u) << "the pattern keeps case without bit 2";
    EXPECT_EQ(KelvoIso9660_Glob(image, ".", "A?.TXT", 0, 0, collect, &listing), 1);
    EXPECT_EQ(listing.names.size(), 2u);
    listing.names.clear();
    // A null folder means the root and a null pattern matches every name; DATA is the one folder
    // there.
    EXPECT_EQ(KelvoIso9660_Glob(image, nullptr, nullptr, KELVO_VFS_GLOB_FOLDERS, 0, collect, &listing), 1);
    EXPECT_EQ(listing.names.size(), 1u);
    EXPECT_EQ(KelvoIso9660_Glob(image, "README", nullptr, 0, 0, collect, &listing), 0) << "not a folder";
    EXPECT_EQ(KelvoIso9660_Glob(
                  image, "", "*", 0, 0, [](void *, const KelvoVfsGlobEntry *) { return 0; }, nullptr),
              0);

    // The same stream checks run on the plain image and then on a raw one, since positions must
    // count file data alone in both.
    for (int raw = 0; raw < 2; ++raw) {
        KelvoIso9660 *img = image;
        if (raw) {
            std::string path = write_variant("disc.bin", formats::RawMode1Sectors(bytes));
            img = KelvoIso9660_Open(path.c_str());
            ASSERT_NE(img, nullptr);
        }
        SDL_IOStream *io = KelvoIso9660_OpenFile(img, "DATA/BIG.BIN", 0);
        ASSERT_NE(io, nullptr);
        std::vector<uint8_t> expected = pattern_bytes(80000, 1);
        // 2040 + 16 = 2056, so the read takes 8 bytes from each side of the boundary at 2,048. In
        // the raw image 304 other bytes lie between the two halves.
        EXPECT_EQ(SDL_SeekIO(io, 2040, SDL_IO_SEEK_SET), 2040);
        uint8_t piece[16];
        ASSERT_EQ(SDL_ReadIO(io, piece, 16), 16u);
        EXPECT_EQ(memcmp(piece, &expected[2040], 16), 0) << "across a sector boundary, data bytes only";
        EXPECT_EQ(SDL_SeekIO(io, -10, SDL_IO_SEEK_END), 79990);
        // Only 10 bytes are left after 79,990, so the read comes back short.
        EXPECT_EQ(SDL_ReadIO(io, piece, 16), 10u);
        EXPECT_EQ(memcmp(piece, &expected[79990], 10), 0);
        EXPECT_EQ(SDL_SeekIO(io, 80000, SDL_IO_SEEK_SET), 80000) << "seeking to the size succeeds";
        EXPECT_EQ(SDL_SeekIO(io, 80001, SDL_IO_SEEK_SET), -1) << "one byte further fails";
        EXPECT_EQ(SDL_SeekIO(io, -1, SDL_IO_SEEK_SET), -1);
        // The two refused seeks left the position where the last good one put it.
        EXPECT_EQ(SDL_TellIO(io), 80000);
        EXPECT_TRUE(SDL_CloseIO(io));
        // The plain image is still needed by the caller of this loop and is destroyed after it.
        if (raw) KelvoIso9660_Destroy(img);
    }
    KelvoIso9660_Destroy(image);
}

TEST_F(Iso9660, RefusedImages)
{
    // The primary descriptor is sector 16 and holds the root's directory record at byte 156, with
    // the extent 2 bytes into it. Two bytes of the extent are enough for an image this small.
    uint32_t root_extent = bytes[16 * 2048 + 156 + 2] | (bytes[16 * 2048 + 156 + 3] << 8);
    // The offsets are found in the unpatched bytes. The patches overwrite in place and shift
    // nothing, so one offset serves every copy.
    size_t sub = record_of("SUB"), ac = record_of("AC.TXT;1"), big = record_of("BIG.BIN;1"), data = record_of("DATA");

    std::vector<uint8_t> ambiguous = bytes, cycle = bytes, bad_descriptor = bytes, block = bytes, multi = bytes,
                         slash = bytes, truncated = bytes, crossing = bytes, beyond = bytes, interleaved = bytes;
    ambiguous[ac + 33 + 1] = 'b';  // AC.TXT becomes Ab.TXT beside AB.TXT
    // SUB now points at the root's own extent, so a walk through the folders would come back to
    // where it began.
    put_both32(&cycle, sub + 2, root_extent);
    // Damages the descriptor after the primary one, which must not stop the image from opening.
    bad_descriptor[17 * 2048 + 1] = 'X';
    // Turns the little-endian block size from 0x0800 (2,048) into 0x1000 (4,096).
    block[16 * 2048 + 129] = 0x10;
    // Byte 25 of a record holds the file flags, and the top bit says that the file continues in
    // another extent.
    multi[big + 25] |= 0x80;
    // Byte 27 is the interleave gap; anything but 0 means the file's data is not contiguous.
    interleaved[big + 27] = 1;
    slash[big + 33 + 1] = '/';
    // Byte 32 is the name length, now more than the record can hold.
    truncated[big + 32] = 200;
    put_both32(&crossing, data + 10, 40);  // the second record of DATA runs past the directory's end
    // Byte 80 of the primary descriptor holds the volume's size in blocks.
    put_both32(&beyond, 16 * 2048 + 80, 100000);
    // The descriptor stays intact in the first half, so it promises more blocks than the file
    // still has.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + (long)bytes.size() / 2);
    // At 40,000 bytes sector 16 fits in either layout (it ends at 34,816 plain, 39,984 raw), so
    // the refusal comes from the content and not from the size.
    std::vector<uint8_t> noise = pattern_bytes(40000, 9);

    const struct {
        const char *name;
        std::vector<uint8_t> content;
        const char *message;
    } cases[] = {
        {"ambiguous.iso", ambiguous, "ISO9660 image contains ambiguous case-insensitive paths"},
        {"cycle.iso", cycle, "ISO9660 directory cycle or alias detected"},
        {"after the primary", bad_descriptor, "ok"},  // the scan stops at the primary descriptor
        {"block.iso", block, "disc image has an unsupported ISO9660 primary volume descriptor"},
        {"multi.iso", multi, "ISO9660 image uses unsupported multi-extent or interleaved files"},
        {"interleaved.iso", interleaved, "ISO9660 image uses unsupported multi-extent or interleaved files"},
        {"slash.iso", slash, "ISO9660 image contains invalid entry metadata"},
        {"truncated.iso", truncated, "ISO9660 directory contains a truncated record"},
        {"crossing.iso", crossing, "ISO9660 directory contains an invalid record"},
        {"beyond.iso", beyond, "ISO9660 volume extends beyond the disc image"},
        {"cut.iso", cut, "ISO9660 volume extends beyond the disc image"},
        {"noise.iso", noise, "disc image is not a supported ISO9660 MODE1 image"},
        {"empty.iso", {}, "disc image has an invalid size"},
    };
    for (const auto &c : cases) EXPECT_EQ(open_error(write_variant(c.name, c.content)), c.message) << c.name;
    EXPECT_EQ(open_error(""), "disc image path is empty");
    EXPECT_EQ(open_error(std::string(1100, 'a')), "disc image path is too long");
    EXPECT_EQ(open_error(dir.path() + "/" + std::string(1100, 'a') + ".cue").empty(), false);
}

TEST_F(Iso9660, DeepPaths)
{
    // 28 nested folders of 37-letter names (the longest the tool writes) pass 1,023 characters.
    std::string relative;
    // 27 names with 26 slashes already make 1,025 characters; all 28 make 1,063, before the file's
    // own "/F".
    for (int i = 1; i <= 28; ++i) {
        char name[40];
        snprintf(name, sizeof name, "D%036d", i);
        relative += std::string(relative.empty() ? "" : "/") + name;
    }
    std::string deep = dir.Join("deep");
    ASSERT_TRUE(formats::WriteText(deep, relative + "/F", "x"));
    std::string output;
    // Run directly because make_iso passes neither of the two extra options: -D keeps the tool
    // from moving deep folders nearer the root, which would shorten the path, and the other allows
    // 37-letter names.
    ASSERT_EQ(run_authoring_tool({"/usr/bin/xorriso", "-as", "mkisofs", "-quiet", "-D", "-iso-level", "2",
                                  "-max-iso9660-filenames", "-o", dir.Join("deep.iso"), deep},
                                 &output),
              0)
        << output;
    EXPECT_EQ(open_error(dir.Join("deep.iso")), "ISO9660 entry path is too long");
}

TEST_F(Iso9660, TooManyEntries)
{
    std::string many = dir.Join("many");
    // The names differ by more than case, so the check for ambiguous names cannot refuse the image
    // before the entry count does.
    for (int i = 0; i < 8192; ++i) ASSERT_TRUE(formats::WriteFile(many, "F" + std::to_string(i), {}));
    std::string path = make_iso(many, dir.Join("many.iso"));
    EXPECT_EQ(open_error(path), "ISO9660 image contains too many entries") << "8,192 files and the root";
}

TEST_F(Iso9660, MountedAsAVfsRoot)
{
    KelvoVfs vfs = {};
    KelvoVfsDesc desc = {};
    desc.asset_root = src.c_str();
    desc.user_root = dir.path().c_str();
    ASSERT_EQ(KelvoVfs_Init(&vfs, &desc), 1);
    EXPECT_EQ(KelvoVfs_SetDiscRoot(&vfs, KELVO_VFS_ROOT_USER, iso.c_str()), 0) << "only roots 0 and 3";
    // The path names no file, so the mount fails; the folder root set at Init has to survive that.
    EXPECT_EQ(KelvoVfs_SetDiscRoot(&vfs, KELVO_VFS_ROOT_GAME_DATA, dir.Join("missing.iso").c_str()), 0);
    EXPECT_STREQ(KelvoVfs_GetRoot(&vfs, KELVO_VFS_ROOT_GAME_DATA), src.c_str()) << "a failed mount changes nothing";
    EXPECT_EQ(vfs.disc_image[KELVO_VFS_ROOT_GAME_DATA], nullptr);
    ASSERT_EQ(KelvoVfs_SetDiscRoot(&vfs, KELVO_VFS_ROOT_GAME_DATA, iso.c_str()), 1);
    ASSERT_NE(vfs.disc_image[KELVO_VFS_ROOT_GAME_DATA], nullptr);
    EXPECT_STREQ(KelvoVfs_GetRoot(&vfs, KELVO_VFS_ROOT_GAME_DATA), iso.c_str());
    ASSERT_EQ(KelvoVfs_SetDiscRoot(&vfs, KELVO_VFS_ROOT_GAME_DATA, iso.c_str()), 1) << "replaces the mounted image";
    ASSERT_EQ(KelvoVfs_SetRoot(&vfs, KELVO_VFS_ROOT_GAME_DATA, src.c_str()), 1);
    EXPECT_EQ(vfs.disc_image[KELVO_VFS_ROOT_GAME_DATA], nullptr) << "setting a folder unmounts";
    ASSERT_EQ(KelvoVfs_SetDiscRoot(&vfs, KELVO_VFS_ROOT_RESOURCES, iso.c_str()), 1);
    // Shutting down also releases an image that is still mounted, and clears its pointer.
    KelvoVfs_DeinitInternal(&vfs);
    EXPECT_EQ(vfs.disc_image[KELVO_VFS_ROOT_RESOURCES], nullptr);
}

}  // namespace
