/*
 * Exercises the KTX2 writers and reader, plus the PNG reader, on small images built in memory.
 * Most tests follow one path: Pattern makes pixels, a writer turns them into a file or a malloc'd
 * buffer, the reader opens the result, and its sizes, layout and bytes are compared with values
 * worked out here. WriteForm pairs a written file with its expected level 0, while SmallFile gives
 * the corruption test a valid file to spoil at fixed byte offsets. Raw levels are views into the
 * caller's bytes, so a buffer is freed only after its reader is closed.
 */
#include "assets/ktx2.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <zstd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assets/block_codec.h"
#include "platform/image.h"
#include "support/test_support.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

std::vector<uint8_t> Pattern(int w, int h, uint8_t seed)
{
    // The cast comes first so that the whole product is computed in size_t rather than int.
    std::vector<uint8_t> px((size_t)w * h * 4);
    // `i * 37` alone repeats every 256 bytes, the size of a whole 8x8 image. Adding `i >> 5`
    // shifts the values by one every 32 bytes, so the next 256 bytes differ from the last.
    for (size_t i = 0; i < px.size(); ++i) px[i] = (uint8_t)(i * 37 + seed + (i >> 5));
    return px;
}

// A file that cannot be opened gives an empty vector, just as an empty file does, so callers test
// for emptiness where it matters.
std::vector<uint8_t> ReadFile(const std::string &path)
{
    std::vector<uint8_t> bytes;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return bytes;
    uint8_t buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    fclose(f);
    return bytes;
}

bool Exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Entries follow the header with level 0 first: after an 80-byte header, 24-byte entries put level
// 1 at 104. Copying avoids reading 64-bit fields through a pointer that may be misaligned. The
// file must already reach past the entry, since its length is not checked here.
Ktx2IndexEntry IndexEntry(const std::vector<uint8_t> &file, int level)
{
    Ktx2IndexEntry e;
    memcpy(&e, &file[KTX2_HEADER_BYTES + level * KTX2_INDEX_ENTRY_BYTES], sizeof e);
    return e;
}

// Ties written bytes to what the reader must report for them. `bytes` is empty if a buffer writer
// hands back nothing or a cube file cannot be opened, and callers test that before going on.
struct Written {
    std::vector<uint8_t> bytes;
    std::vector<std::vector<uint8_t>> level0_faces;  // what level 0 must hold, per face
    KelvoTextureFormat format;
    uint32_t faces, levels;
};

// Each writer form over the same small images, with its expected level 0.
Written WriteForm(const std::string &form, int zstd, const std::string &dir)
{
    // The writers are checked with EXPECT because gtest's fatal assertions need a function that
    // returns void. After a failed write the code runs on to the end, and the caller stops on the
    // empty `bytes`.
    Written w = {};
    std::vector<uint8_t> px = Pattern(8, 8, 3);
    uint8_t *bytes = nullptr;
    size_t size = 0;
    if (form == "rgba8") {
        EXPECT_TRUE(write_ktx2_rgba_with_generated_mips_to_buffer(px.data(), 8, 8, 1, zstd, &bytes, &size));
        std::vector<uint8_t> pm = px;
        // The count is in pixels, 8 * 8 = 64. The writer gets straight alpha and must store level
        // 0 premultiplied.
        Kelvo_ImagePremultiplyRgba8(pm.data(), 64);
        w.level0_faces = {pm};
        w.format = KELVO_TEXTURE_FORMAT_RGBA8_SRGB;
    } else if (form == "bc7") {
        EXPECT_TRUE(write_ktx2_bc7_with_generated_mips_to_buffer(px.data(), 8, 8, 1, 0, zstd, &bytes, &size));
        // Here 64 is a byte count: 8x8 pixels make four 4x4 blocks of 16 bytes each.
        std::vector<uint8_t> pm = px, enc(64);
        Kelvo_ImagePremultiplyRgba8(pm.data(), 64);
        bc7_codec_encode_image(enc.data(), enc.size(), pm.data(), 8, 8, 1);
        w.level0_faces = {enc};
        w.format = KELVO_TEXTURE_FORMAT_BC7;
    } else if (form == "bc5") {
        EXPECT_TRUE(write_ktx2_bc5_with_generated_mips_to_buffer(px.data(), 8, 8, zstd, &bytes, &size));
        std::vector<uint8_t> enc(64);
        // Encoded from `px` as it stands: unlike the two forms above, BC5 must not premultiply.
        bc5_codec_encode_image_from_rgba(enc.data(), enc.size(), px.data(), 8, 8);
        w.level0_faces = {enc};
        w.format = KELVO_TEXTURE_FORMAT_BC5;
    } else if (form == "bc7 cube") {
        std::vector<std::vector<uint8_t>> faces;
        const uint8_t *ptr[6];
        // Seeds 0, 40, up to 200 make the six faces differ, so faces stored in the wrong order
        // fail the comparison.
        for (int f = 0; f < 6; ++f) faces.push_back(Pattern(8, 8, (uint8_t)(f * 40)));
        for (int f = 0; f < 6; ++f) {
            ptr[f] = faces[f].data();
            std::vector<uint8_t> enc(64);
            // The faces are encoded without premultiplying, although their alpha varies.
            bc7_codec_encode_image(enc.data(), enc.size(), ptr[f], 8, 8, 0);
            w.level0_faces.push_back(enc);
        }
        std::string path = dir + "/cube7.ktx2";
        // The cube writers take a path instead of returning a buffer, so the result is read back
        // from `dir`.
        EXPECT_TRUE(write_ktx2_bc7_cubemap_with_generated_mips(path.c_str(), ptr, 8, 0, 1, zstd));
        w.bytes = ReadFile(path);
        w.format = KELVO_TEXTURE_FORMAT_BC7_SRGB;
    } else if (form == "bc6h cube") {
        std::vector<std::vector<float>> faces;
        const float *ptr[6];
        for (int f = 0; f < 6; ++f) {
            faces.push_back(std::vector<float>(8 * 8 * 3));
            // Values run from 0.5 to 0.5 + 12 * 0.2 = 2.9, so the input goes well above 1. `f *
            // 11` starts each face at a different point of the 13-step cycle.
            for (size_t i = 0; i < faces[f].size(); ++i) faces[f][i] = 0.5f + (float)((i + f * 11) % 13) * 0.2f;
            // Later push_back calls may move the inner vectors, but a moved vector keeps its heap
            // buffer, so pointers taken on earlier turns stay valid.
            ptr[f] = faces[f].data();
            std::vector<uint8_t> enc(64);
            bc6h_codec_encode_image(enc.data(), enc.size(), ptr[f], 8, 8);
            w.level0_faces.push_back(enc);
        }
        std::string path = dir + "/cube6h.ktx2";
        EXPECT_TRUE(write_ktx2_bc6h_cubemap_with_generated_mips(path.c_str(), ptr, 8, zstd));
        w.bytes = ReadFile(path);
        w.format = KELVO_TEXTURE_FORMAT_BC6H_UF;
    }
    // Only the buffer forms set `bytes`; the cube forms have filled `w.bytes` from their file by
    // now.
    if (bytes) {
        w.bytes.assign(bytes, bytes + size);
        free(bytes);
    }
    // The name decides the face count, so a new cube form needs "cube" in its name.
    w.faces = (uint32_t)(form.find("cube") != std::string::npos ? 6 : 1);
    w.levels = 4;  // 8x8 to 1x1
    return w;
}

// Level 0 is compared byte for byte in the zstd runs too, since that compression must lose
// nothing. Of the smaller levels, only the last one's dimensions are checked.
TEST(Ktx2, WriteThenReadRoundTrips)
{
    velmora_test::TempDir dir;
    for (const char *form : {"rgba8", "bc7", "bc5", "bc7 cube", "bc6h cube"})
        for (int zstd = 0; zstd < 2; ++zstd) {
            SCOPED_TRACE(std::string(form) + (zstd ? " zstd" : " raw"));
            Written w = WriteForm(form, zstd, dir.path());
            ASSERT_FALSE(w.bytes.empty());
            Ktx2Reader *r = ktx2_open_mem(w.bytes.data(), w.bytes.size(), form);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(ktx2_format(r), w.format);
            EXPECT_EQ(ktx2_width(r), 8);
            EXPECT_EQ(ktx2_height(r), 8);
            EXPECT_EQ(ktx2_face_count(r), w.faces);
            EXPECT_EQ(ktx2_level_count(r), w.levels);
            for (uint32_t f = 0; f < w.faces; ++f) {
                Ktx2LevelView v = ktx2_level_face(r, 0, f);
                // A size mismatch has to stop the test here, or memcmp could read past the shorter
                // buffer.
                ASSERT_EQ(v.size, w.level0_faces[f].size());
                EXPECT_EQ(memcmp(v.data, w.level0_faces[f].data(), v.size), 0) << "face " << f;
            }
            Ktx2LevelView last = ktx2_level(r, w.levels - 1);
            EXPECT_EQ(last.width, 1);
            EXPECT_EQ(last.height, 1);
            // An index equal to the count is the first one out of range, and it must give an empty
            // view instead of whatever data comes next.
            EXPECT_EQ(ktx2_level_face(r, 0, w.faces).data, nullptr);
            EXPECT_EQ(ktx2_level(r, w.levels).size, 0u);
            // Compressed levels have to be unpacked into other memory, so the pointer range can be
            // checked for raw files only.
            if (!zstd) {
                Ktx2LevelView whole = ktx2_level(r, 0);
                EXPECT_GE(whole.data, w.bytes.data()) << "raw levels are views into the bytes";
                EXPECT_LT(whole.data, w.bytes.data() + w.bytes.size());
            }
            ktx2_close(r);
        }
}

// Levels are passed largest first and must be stored in reverse. In the raw file three index
// entries end at 80 + 72 = 152, so level 2 fills 152 to 216, level 1 fills 216 to 472 and level 0
// fills 472 to 1496, the end of the file.
TEST(Ktx2, LevelDataIsSmallestFirstAndAligned)
{
    // Both the sizes and the fill values differ, so a swapped level cannot pass.
    std::vector<uint8_t> l0(16 * 16 * 4, 1), l1(8 * 8 * 4, 2), l2(4 * 4 * 4, 3);
    Ktx2LevelData levels[3] = {
        {16, 16, l0.data(), l0.size()}, {8, 8, l1.data(), l1.size()}, {4, 4, l2.data(), l2.size()}};
    velmora_test::TempDir dir;
    for (int zstd = 0; zstd < 2; ++zstd) {
        std::string path = dir.Join(zstd ? "z.ktx2" : "r.ktx2");
        ASSERT_TRUE(write_ktx2_rgba_mips(path.c_str(), levels, 3, 0, zstd));
        std::vector<uint8_t> file = ReadFile(path);
        Ktx2IndexEntry e0 = IndexEntry(file, 0), e1 = IndexEntry(file, 1), e2 = IndexEntry(file, 2);
        EXPECT_EQ(e2.byteOffset, KTX2_HEADER_BYTES + 3 * KTX2_INDEX_ENTRY_BYTES);
        EXPECT_LT(e2.byteOffset, e1.byteOffset);
        EXPECT_LT(e1.byteOffset, e0.byteOffset);
        // Raw RGBA levels are a multiple of 4 bytes long and stay aligned by themselves.
        // Compressed lengths can be any number, so the zstd pass is where padding may be needed.
        EXPECT_EQ(e0.byteOffset % 4, 0u);
        EXPECT_EQ(e1.byteOffset % 4, 0u);
        EXPECT_EQ(e0.byteOffset + e0.byteLength, file.size()) << "the file ends with level 0";
        EXPECT_EQ(e0.uncompressedByteLength, l0.size());
        Ktx2Reader *r = ktx2_open(path.c_str());
        ASSERT_NE(r, nullptr);
        const std::vector<uint8_t> *want[3] = {&l0, &l1, &l2};
        for (int i = 0; i < 3; ++i) {
            Ktx2LevelView v = ktx2_level(r, i);
            ASSERT_EQ(v.size, want[i]->size());
            EXPECT_EQ(memcmp(v.data, want[i]->data(), v.size), 0) << "level " << i;
        }
        ktx2_close(r);
    }
    // Block formats align to 16.
    std::vector<uint8_t> b0(4 * 16), b1(16);
    Ktx2LevelData blocks[2] = {{8, 8, b0.data(), b0.size()}, {4, 4, b1.data(), b1.size()}};
    std::string path = dir.Join("bc.ktx2");
    ASSERT_TRUE(write_ktx2_levels(path.c_str(), blocks, 2, KTX2_VK_BC5_UNORM, 1, 0));
    std::vector<uint8_t> file = ReadFile(path);
    // Two index entries end at 80 + 48 = 128, already a multiple of 16, so level 1 starts there.
    // Its single 16-byte block puts level 0 at 144.
    EXPECT_EQ(IndexEntry(file, 1).byteOffset, 128u);
    EXPECT_EQ(IndexEntry(file, 0).byteOffset, 144u);
}

// A limit of 0 means no limit. 256x64 halves through 128x32, 64x16, 32x8, 16x4 and 8x2 to 4x1,
// which makes seven levels and ends because one side is 1; a limit of 3 ends it at 64x16. 1x9 and
// 65536x1 start with a side of 1 and get no smaller level.
TEST(Ktx2, GeneratedChainsStopAtASideOfOneOrTheLimit)
{
    struct Case {
        int w, h, limit;
        uint32_t levels;
        int last_w, last_h;
    } cases[] = {{256, 64, 0, 7, 4, 1},
                 {256, 64, 3, 3, 64, 16},
                 {256, 64, 1, 1, 256, 64},
                 {1, 9, 0, 1, 1, 9},
                 {65536, 1, 0, 1, 65536, 1}};
    for (const Case &c : cases) {
        std::vector<uint8_t> px = Pattern(c.w, c.h, 1);
        uint8_t *bytes = nullptr;
        size_t size = 0;
        ASSERT_TRUE(
            write_ktx2_rgba_with_generated_mips_to_buffer_limited(px.data(), c.w, c.h, 0, 0, c.limit, &bytes, &size));
        Ktx2Reader *r = ktx2_open_mem(bytes, size, "chain");
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(ktx2_level_count(r), c.levels) << c.w << "x" << c.h << " limit " << c.limit;
        Ktx2LevelView last = ktx2_level(r, ktx2_level_count(r) - 1);
        EXPECT_EQ(last.width, c.last_w);
        EXPECT_EQ(last.height, c.last_h);
        ktx2_close(r);
        free(bytes);
    }
    // 2^17 x 2 would pass 16 levels: the chain stops there.
    std::vector<uint8_t> wide = Pattern(1 << 17, 2, 0);
    uint8_t *bytes = nullptr;
    size_t size = 0;
    ASSERT_TRUE(write_ktx2_rgba_with_generated_mips_to_buffer(wide.data(), 1 << 17, 2, 0, 0, &bytes, &size));
    Ktx2Reader *r = ktx2_open_mem(bytes, size, "wide");
    // 131072x2 halves once to 65536x1, where the side of 1 ends the chain at two levels. Going on
    // to 1x1 would take 18.
    EXPECT_EQ(ktx2_level_count(r), 2u);
    ktx2_close(r);
    free(bytes);
}

TEST(Ktx2, AlphaModesAndArgumentErrors)
{
    std::vector<uint8_t> px = {200, 100, 50, 128, 10, 20, 30, 255, 0, 0, 0, 0, 255, 255, 255, 64};
    uint8_t *bytes = nullptr;
    size_t size = 0;
    for (int mode = 0; mode < 2; ++mode) {
        ASSERT_TRUE(
            write_ktx2_rgba_with_generated_mips_to_buffer_limited_alpha(px.data(), 2, 2, 0, 0, 0, mode, &bytes, &size));
        Ktx2Reader *r = ktx2_open_mem(bytes, size, "alpha");
        ASSERT_NE(r, nullptr);
        const uint8_t *l0 = ktx2_level(r, 0).data;
        // Mode 0 premultiplies: red 200 with alpha 128 gives 200 * 128 / 255, about 100.4, stored
        // as 100. Mode 1 keeps the 200.
        EXPECT_EQ(l0[0], mode == 0 ? 100 : 200) << "mode " << mode;
        ktx2_close(r);
        free(bytes);
    }
    // Refused in turn are an unknown alpha mode, a negative limit, a zero width, a null size
    // output and a null face array. `bytes` may still hold the pointer freed in the loop, so
    // nothing is freed after these calls.
    EXPECT_FALSE(
        write_ktx2_rgba_with_generated_mips_to_buffer_limited_alpha(px.data(), 2, 2, 0, 0, 0, 2, &bytes, &size));
    EXPECT_FALSE(write_ktx2_rgba_with_generated_mips_to_buffer_limited(px.data(), 2, 2, 0, 0, -1, &bytes, &size));
    EXPECT_FALSE(write_ktx2_rgba_with_generated_mips_to_buffer(px.data(), 0, 2, 0, 0, &bytes, &size));
    EXPECT_FALSE(write_ktx2_rgba_with_generated_mips_to_buffer(px.data(), 2, 2, 0, 0, &bytes, nullptr));
    EXPECT_FALSE(write_ktx2_bc7_cubemap_with_generated_mips("/nonexistent/x.ktx2", nullptr, 4, 0, 0, 0));
}

// Pins down the order of the writer's checks. A wrong level size leaves no file behind, and it is
// still the error reported when the directory does not exist; only a level of the right size gets
// as far as the open error.
TEST(Ktx2, ABlockShortLevelFailsBeforeWriting)
{
    velmora_test::TempDir dir;
    std::string path = dir.Join("short.ktx2");
    // Four BC7 blocks take 64 bytes; leaving one out gives the 48 in the message.
    std::vector<uint8_t> level(bc7_codec_image_size(8, 8) - 16);
    Ktx2LevelData levels[1] = {{8, 8, level.data(), level.size()}};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(write_ktx2_bc7_mips(path.c_str(), levels, 1, 0, 0));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[ktx2-write] level 0 size 48 != expected 64 (w=8 h=8 fmt=145 faces=1)"), std::string::npos)
        << err;
    EXPECT_FALSE(Exists(path));
    // gtest allows one stderr capture at a time, so each must be collected before the next begins.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(write_ktx2_rgba_mips((dir.path() + "/missing/x.ktx2").c_str(), levels, 1, 0, 0));
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[ktx2-write] level 0 size 48 != expected 256"), std::string::npos) << err;
    // 8 * 8 * 4 = 256 bytes, which RGBA8 expects, so the size check passes this time.
    std::vector<uint8_t> good(256);
    levels[0] = {8, 8, good.data(), good.size()};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(write_ktx2_rgba_mips((dir.path() + "/missing/x.ktx2").c_str(), levels, 1, 0, 0));
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[ktx2-write] open"), std::string::npos) << err;
}

// A valid 4x4 RGBA8 file with one level, raw or zstd, for the corruption cases to edit.
std::vector<uint8_t> SmallFile(int zstd)
{
    std::vector<uint8_t> px = Pattern(4, 4, 9);
    uint8_t *bytes = nullptr;
    size_t size = 0;
    // The limit of 1 keeps a single level and so fixes the layout the edits rely on: header up to
    // 80, one index entry up to 104, then the level. Raw pixels take 64 bytes, which makes a file
    // of 168.
    EXPECT_TRUE(write_ktx2_rgba_with_generated_mips_to_buffer_limited(px.data(), 4, 4, 0, zstd, 1, &bytes, &size));
    std::vector<uint8_t> file(bytes, bytes + size);
    free(bytes);
    return file;
}

// Copies in the machine's byte order, which matches the format's little-endian fields on a
// little-endian host. `at` is not checked, so the whole field must lie inside the file.
void Put32(std::vector<uint8_t> &file, size_t at, uint32_t v) { memcpy(&file[at], &v, 4); }
void Put64(std::vector<uint8_t> &file, size_t at, uint64_t v) { memcpy(&file[at], &v, 8); }

TEST(Ktx2, CorruptFilesAreRefusedWithTheirMessage)
{
    // The edits use these offsets: format 12, width 20, height 24, layers 32, faces 36, levels 40
    // and scheme 44. In the level 0 index entry the stored length is at 88 and the uncompressed
    // length at 96.
    struct Case {
        const char *name;
        int zstd;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*edit)(std::vector<uint8_t> &);
        const char *message;  // empty: accepted
    } cases[] = {
        {"79 bytes", 0, [](std::vector<uint8_t> &f) { f.resize(79); }, "[ktx2] bad: bad magic / too small"},
        {"bad magic", 0, [](std::vector<uint8_t> &f) { f[1] = 'X'; }, "bad magic / too small"},
        {"format 999", 0, [](std::vector<uint8_t> &f) { Put32(f, 12, 999); }, "unsupported vkFormat=999"},
        {"levelCount 0", 0, [](std::vector<uint8_t> &f) { Put32(f, 40, 0); },
         "levelCount=0 (runtime mip generation) not supported"},
        {"64x32 cube", 0,
         [](std::vector<uint8_t> &f) {
             // Six faces alone would leave a square 4x4 cube, which this check lets through, so
             // the sides are made to differ as well.
             Put32(f, 20, 64);
             Put32(f, 24, 32);
             Put32(f, 36, 6);
         },
         "cubemap requires square faces (64 x 32)"},
        {"layerCount 1", 0, [](std::vector<uint8_t> &f) { Put32(f, 32, 1); }, ""},
        {"layerCount 2", 0, [](std::vector<uint8_t> &f) { Put32(f, 32, 2); },
         "only 2D or cubemap textures supported (faces=1 layers=2 depth=0)"},
        {"scheme 1", 0, [](std::vector<uint8_t> &f) { Put32(f, 44, 1); },
         "supercompression scheme 1 not supported (only 0=raw and 2=zstd)"},
        {"truncated index", 0, [](std::vector<uint8_t> &f) { f.resize(100); }, "file truncated before level index"},
        {"level past the end", 0, [](std::vector<uint8_t> &f) { Put64(f, 88, 1000); },
         "level 0 index out of range (off=104 len=1000 file=168)"},
        {"raw level short", 0, [](std::vector<uint8_t> &f) { Put64(f, 88, 60); }, "level 0 size 60 != expected 64"},
        {"zstd claims more", 1, [](std::vector<uint8_t> &f) { Put64(f, 96, 1ull << 40); },
         "level 0 size 1099511627776 != expected 64"},
        {"bad zstd", 1, [](std::vector<uint8_t> &f) { f[104] ^= 0xFF; }, "level 0 zstd decompress failed"},
        {"cut zstd frame", 1,
         [](std::vector<uint8_t> &f) {
             // The compressed length is not known beforehand, so it is read and then shortened.
             // The entry stays inside the file, which leaves the fault for the decompressor to
             // find.
             uint64_t len;
             memcpy(&len, &f[88], 8);
             Put64(f, 88, len - 3);
         },
         "level 0 zstd decompress failed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = SmallFile(c.zstd);
        c.edit(file);
        // Started after the file is built, so that only what the reader logs is counted.
        velmora_test::LogCapture log;
        // Neither expected value is meant to be -1, so a status the reader never sets shows up.
        int status = -1;
        Ktx2Reader *r = ktx2_open_mem_status(file.data(), file.size(), "bad", &status);
        if (!c.message[0]) {
            EXPECT_NE(r, nullptr);
            EXPECT_EQ(status, KTX2_STATUS_OK);
        } else {
            EXPECT_EQ(r, nullptr);
            EXPECT_EQ(status, KTX2_STATUS_INVALID);
            EXPECT_EQ(log.Count(c.message), 1) << (log.lines.empty() ? "" : log.lines[0].text);
            // Matches the prefix alone, so a second message about the same file would fail even if
            // its text differed.
            EXPECT_EQ(log.Count("kelvo.scene: [ktx2] bad: "), 1);
        }
        // `r` is null in the refused cases, so closing null must work too.
        ktx2_close(r);
    }
}

TEST(Ktx2, FacesAndBlockInfo)
{
    std::vector<uint8_t> level(6 * 16);
    for (size_t i = 0; i < level.size(); ++i) level[i] = (uint8_t)i;
    Ktx2LevelData levels[1] = {{4, 4, level.data(), level.size()}};
    velmora_test::TempDir dir;
    std::string path = dir.Join("faces.ktx2");
    ASSERT_TRUE(write_ktx2_levels(path.c_str(), levels, 1, KTX2_VK_BC7_UNORM, 6, 0));
    Ktx2Reader *r = ktx2_open(path.c_str());
    ASSERT_NE(r, nullptr);
    Ktx2LevelView f5 = ktx2_level_face(r, 0, 5);
    EXPECT_EQ(f5.size, 16u);
    // With 96 bytes over six faces, each face is one 16-byte block, and face 5 starts at 5 * 16 =
    // 80.
    EXPECT_EQ(memcmp(f5.data, &level[80], 16), 0) << "face 5 is the last sixth";
    Ktx2LevelView f6 = ktx2_level_face(r, 0, 6);
    EXPECT_EQ(f6.data, nullptr);
    EXPECT_EQ(f6.size, 0u);
    uint32_t bw = 9, bh = 9, bb = 9;
    EXPECT_EQ(ktx2_block_info(r, &bw, &bh, &bb), 4);
    EXPECT_EQ(bb, 16u);
    EXPECT_TRUE(ktx2_is_block_compressed(r));
    ktx2_close(r);
    // Without a reader the outputs must be cleared, not left at the values from the call above.
    EXPECT_EQ(ktx2_block_info(nullptr, &bw, &bh, &bb), 0);
    EXPECT_EQ(bw + bh + bb, 0u);
    EXPECT_EQ(ktx2_open((dir.path() + "/none.ktx2").c_str()), nullptr);
}

TEST(Ktx2, PngSizesTheFileCannotHoldAreRefusedBeforeDecoding)
{
    // The smallest files that once took gigabytes: a real PNG whose header then states a size no
    // deflate stream of its length could fill. Refused with the reason, fast and within a small
    // allowance; the real size still reads.
    velmora_test::TempDir dir;
    const uint8_t px[4] = {9, 8, 7, 6};
    const std::string small = dir.Join("small.png");
    ASSERT_NE(stbi_write_png(small.c_str(), 1, 1, 4, px, 4), 0);
    std::vector<uint8_t> bytes(std::filesystem::file_size(small));
    FILE *in = fopen(small.c_str(), "rb");
    ASSERT_TRUE(in && fread(bytes.data(), 1, bytes.size(), in) == bytes.size());
    fclose(in);
    const struct {
        uint32_t width, height;
        // Null marks the size that must still be read.
        const char *message;
    } cases[] = {
        {16000, 16000, "16000x16000 pixels cannot be held"},
        {16385, 1, "16385x1 pixels cannot be held"},
        {1, 16385, "1x16385 pixels cannot be held"},
        {1, 1, nullptr},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> file = bytes;
        for (int k = 0; k < 4; ++k) {  // the IHDR sizes, big-endian after the signature and chunk head
            // The chunk's checksum stays as written, so it no longer matches in the refused cases;
            // the size message is still the one expected. For 16000, which is 0x3E80, the four
            // bytes are 00 00 3E 80.
            file[16 + k] = (uint8_t)(c.width >> (24 - 8 * k));
            file[20 + k] = (uint8_t)(c.height >> (24 - 8 * k));
        }
        const std::string path = dir.Join("stated.png");
        FILE *out = fopen(path.c_str(), "wb");
        ASSERT_TRUE(out && fwrite(file.data(), 1, file.size(), out) == file.size());
        fclose(out);
        const std::string why = std::to_string(c.width) + "x" + std::to_string(c.height);
        // The lambda returns 0 whatever its checks find, so another result can come only from
        // RunBounded itself.
        const int result = velmora_test::RunBounded(why, 5, 64, [&] {
            uint8_t *pixels = nullptr;
            int32_t w = 0, h = 0;
            char message[256] = "";
            const bool ok = read_png_rgba(path.c_str(), &pixels, &w, &h, message, sizeof message);
            EXPECT_EQ(ok, c.message == nullptr) << why << ": " << message;
            if (c.message) {
                EXPECT_NE(strstr(message, c.message), nullptr) << why << ": " << message;
            }
            // `pixels` starts as null, so this also works when the reader fails without setting
            // it.
            free(pixels);
            return 0;
        });
        EXPECT_EQ(result, 0) << why;
    }
}

TEST(Ktx2, PngReader)
{
    velmora_test::TempDir dir;
    std::string path = dir.Join("p.png");
    const uint8_t px[2 * 1 * 4] = {1, 2, 3, 4, 250, 251, 252, 253};
    ASSERT_NE(stbi_write_png(path.c_str(), 2, 1, 4, px, 8), 0);
    uint8_t *out = nullptr;
    int32_t w = 0, h = 0;
    char message[256] = "";
    ASSERT_TRUE(read_png_rgba(path.c_str(), &out, &w, &h, message, sizeof message));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    // The alphas are 4 and 253, so equal bytes also show that the reader does not premultiply.
    EXPECT_EQ(memcmp(out, px, 8), 0);
    free(out);
    std::string missing = dir.Join("missing.png");
    EXPECT_FALSE(read_png_rgba(missing.c_str(), &out, &w, &h, message, sizeof message));
    // `rfind` with position 0 can match only at the start, so this asks for the path and a colon
    // as a prefix and leaves the rest of the message open.
    EXPECT_EQ(std::string(message).rfind(missing + ": ", 0), 0u) << message;
    EXPECT_FALSE(read_png_rgba(nullptr, &out, &w, &h, message, sizeof message));
    EXPECT_STREQ(message, "invalid args");
}

}  // namespace
