/*
 * Checks the sprite resource module from its catalogue text, through the DAT files that text
 * lists, to loaded groups and single sprites. Each test writes small DAT files and a catalogue
 * into a temporary folder set as the game data root, loads the catalogue, and then asks for groups
 * or sprites. The catalogue must come first, because a group is found through its entries.
 * Catalogue, group slots, hooks and pixel format are global, so the fixture sets them up and puts
 * them back around each test. Snapshot hooks record resets, loads and frees in `notes`.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "formats/dat_writer.h"
#include "formats/file_tree.h"
#include "gamedata//sprite_resource.h"
#include "host/runtime/file_io.h"
#include "platform/kelvo.h"
#include "support/test_support.h"

namespace {

using formats::DatGroup;
using formats::DatImage;

DatImage tiny_image(uint16_t kind, int16_t group, uint16_t id, int colors = 4)
{
    DatImage image;
    image.kind = kind;
    image.width = 3;
    image.height = 2;
    image.group_id = group;
    image.image_id = id;
    // Both anchors need more than 16 unsigned bits, which shows that the getters return the low 16
    // only: 0x2345, and 0xFFFE for -2.
    image.anchor_x = 0x12345;
    image.anchor_y = -2;
    for (int i = 0; i < colors; ++i) image.palette.insert(image.palette.end(), {(uint8_t)(i * 60), 128, 255});
    // The first pixel has alpha 0 and the others 255. Without colours the index stays 0, which
    // avoids a division by zero.
    for (int p = 0; p < 6; ++p)
        image.pixels.push_back({(uint8_t)(colors ? p % colors : 0), (uint8_t)(p == 0 ? 0 : 255)});
    return image;
}

struct Notes {
    int resets = 0;
    std::vector<int> loads, frees;
};
// Global because the hooks are lambdas without captures, which cannot reach the fixture.
Notes notes;

class SpriteResource : public ::testing::Test {
   protected:
    void SetUp() override
    {
        ASSERT_TRUE(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, dir_.path().c_str()));
        File_SetVfs(Kelvo_GetVfs());
        notes = Notes{};
        // Static, so the table outlives SetUp and stays valid for as long as the module may call
        // through it.
        static const SpriteResourceSnapshotHooks hooks = {[] { ++notes.resets; },
                                                          [](int16_t g) { notes.loads.push_back(g); },
                                                          [](int16_t g) { notes.frees.push_back(g); }};
        SpriteResource_SetSnapshotHooks(&hooks);
    }
    void TearDown() override
    {
        // Groups go while the hooks are still set, and the pixel format returns to 5-6-5 for the
        // next test.
        SpriteResource_FreeGroups();
        SpriteResource_SetSnapshotHooks(nullptr);
        SpriteResource_SetPixelFormat555(0);
    }
    void Write(const std::string &name, const std::vector<DatGroup> &groups, int wide = 1)
    {
        ASSERT_TRUE(formats::WriteFile(dir_.path(), name, formats::DatFile(groups, wide)));
    }
    void Catalog(const std::string &text, const std::string &name = "Resdata.txt")
    {
        ASSERT_TRUE(formats::WriteText(dir_.path(), name, text));
    }
    velmora_test::TempDir dir_;
};

TEST_F(SpriteResource, CatalogueHoldsOneRunOfEntriesPerLine)
{
    // A.DAT uses the wide layout and B.DAT the narrow one. The catalogue names the first in lower
    // case, which still finds the upper-case file.
    Write("A.DAT", {{10, {tiny_image(24, 10, 1)}}, {11, {tiny_image(9, 11, 1), tiny_image(9, 11, 2)}}}, 1);
    Write("B.DAT", {{12, {tiny_image(24, 12, 1)}}}, 0);
    Catalog("a.dat\r\nmissing.dat\r\nB.DAT\r\n");
    ASSERT_EQ(SpriteResource_LoadCatalog("Resdata.txt"), 0);
    EXPECT_EQ(g_resourceFileCount, 3);
    EXPECT_EQ(notes.resets, 1);
    // Each line gives its groups and then an end entry of -1. The missing file leaves only an end
    // entry, so the third run of entries still belongs to the third line.
    const struct {
        int16_t group;
        uint16_t count;
    } expected[] = {{10, 1}, {11, 2}, {-1, 0}, {-1, 0}, {12, 1}, {-1, 0}};
    for (size_t i = 0; i < sizeof expected / sizeof expected[0]; ++i) {
        EXPECT_EQ(g_spriteCatalog[i].group_id, expected[i].group) << i;
        EXPECT_EQ(g_spriteCatalog[i].image_count, expected[i].count) << i;
    }
    // Room: the group length, plus 4 x the colours in the wide layout.
    std::vector<uint8_t> one = formats::DatImageRecord(tiny_image(24, 10, 1));
    // Four colours add 16 bytes in the wide layout, while the narrow one has the bare group
    // length.
    EXPECT_EQ(g_spriteCatalog[0].room, (int32_t)one.size() + 4 * 4);
    EXPECT_EQ(g_spriteCatalog[4].room, (int32_t)one.size());
    EXPECT_EQ(g_spriteCatalog[6].group_id, -1);
    // Groups of a line after a missing file still load from their own file.
    EXPECT_GE(SpriteResource_LoadGroup(12), 0);
}

TEST_F(SpriteResource, StoredRecordsRoundTripWithTheirPalette)
{
    DatImage paletted = tiny_image(9, 10, 2);
    DatImage pairs = tiny_image(24, 10, 1);
    Write("A.DAT", {{10, {paletted, pairs}}}, 1);
    Catalog("A.DAT\n");
    ASSERT_EQ(SpriteResource_LoadCatalog("Resdata.txt"), 0);
    int slot = SpriteResource_LoadGroup(10);
    ASSERT_GE(slot, 0);
    // Asking again returns the same slot, and the load hook is not called a second time.
    EXPECT_EQ(SpriteResource_LoadGroup(10), slot);
    EXPECT_EQ(notes.loads, std::vector<int>{10});
    EXPECT_EQ(SpriteResource_GetGroupSpriteCount(10), 2);

    const SpriteRecord *s = SpriteResource_ResolveSprite(10, 2);
    ASSERT_NE(s, nullptr);
    std::vector<uint8_t> written = formats::DatImageRecord(paletted);
    EXPECT_EQ(memcmp(s, written.data(), written.size()), 0);
    const uint16_t *palette16 = SpriteResource_GetSpritePalette16(s);
    ASSERT_NE(palette16, nullptr);
    for (int i = 0; i < 4; ++i) {
        uint16_t r = (uint16_t)(i * 60), g = 128, b = 255;
        // Stored colours have 8 bits a channel and are packed to 5-6-5. Colour 1 is 60, 128, 255,
        // which gives 0x3800 | 0x0400 | 0x1F = 0x3C1F.
        uint16_t v;
        // Copying the bytes avoids relying on the palette being aligned for 16-bit reads.
        memcpy(&v, palette16 + i, 2);
        EXPECT_EQ(v, (uint16_t)(((r << 8) & 0xF800) | ((g << 3) & 0x07E0) | (b >> 3))) << i;
    }
    EXPECT_EQ(SpriteResource_GetSpriteType(s), 9u);
    EXPECT_EQ(SpriteResource_GetSpriteWidth(s), 3u);
    EXPECT_EQ(SpriteResource_GetSpriteHeight(s), 2u);
    EXPECT_EQ(SpriteResource_GetSpriteGroupId(s), 10u);
    EXPECT_EQ(SpriteResource_GetSpriteId(s), 2u);
    EXPECT_EQ(SpriteResource_GetSpriteAnchorX(s), 0x2345u);
    EXPECT_EQ(SpriteResource_GetSpriteAnchorY(s), 0xFFFEu);
    // Pixel rows come after 44 bytes of header and 4 colours of 3 bytes.
    EXPECT_EQ(SpriteResource_GetRowData(s), SpriteResource_GetSpritePayload(s) + 44 + 12);
    EXPECT_EQ(SpriteResource_GetSpriteType(nullptr), 0u);
    EXPECT_EQ(SpriteResource_GetSpritePayload(nullptr), nullptr);

    const SpriteRecord *p = SpriteResource_ResolveSprite(10, 1);
    ASSERT_NE(p, nullptr);
    written = formats::DatImageRecord(pairs);
    EXPECT_EQ(memcmp(p, written.data(), written.size()), 0);
    uint16_t ids[4] = {};
    EXPECT_EQ(SpriteResource_GetGroupSpriteIds(10, ids, 4), 2);
    // The ids come out in rising order, although image 2 was stored first.
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 2);
    EXPECT_EQ(SpriteResource_GetGroupSpriteIds(10, ids, 0), 0);
    // The buffer was shrunk to what the images use.
    size_t used = formats::DatImageRecord(paletted).size() + 2 * 4 + formats::DatImageRecord(pairs).size();
    // Two index entries of 8 bytes come first, then both records. The paletted one also has 4
    // converted colours of 2 bytes, less than the 4 bytes a colour set aside in the catalogue's
    // room.
    EXPECT_EQ(g_spriteGroups[slot].buffer_size, (int32_t)(2 * 8 + used));

    EXPECT_EQ(SpriteResource_UnloadGroup(10), 0);
    EXPECT_EQ(notes.frees, std::vector<int>{10});
    EXPECT_EQ(SpriteResource_UnloadGroup(10), -2);
    EXPECT_EQ(notes.frees.size(), 1u) << "an unload of nothing reports nothing";
    // 5-5-5 palettes for groups loaded afterwards.
    EXPECT_EQ(SpriteResource_SetPixelFormat555(7), 1);
    // Resolving a sprite loads its group when needed, as it was just unloaded. Colours are
    // converted during that load, so the format has to be set before it.
    s = SpriteResource_ResolveSprite(10, 2);
    ASSERT_NE(s, nullptr);
    uint16_t v;
    memcpy(&v, SpriteResource_GetSpritePalette16(s) + 1, 2);
    // Colour 1 is now 0x1C00 | 0x0200 | 0x1F = 0x1E1F.
    EXPECT_EQ(v, (uint16_t)(((60 << 7) & 0x7C00) | ((128 << 2) & 0x03E0) | (255 >> 3)));
}

TEST_F(SpriteResource, CatalogueLinesEndAtAnEmptyLineAndKeep255Characters)
{
    std::string long_name(255, 'N');
    Write(long_name, {{20, {tiny_image(24, 20, 1)}}});
    Write("A.DAT", {{21, {tiny_image(24, 21, 1)}}});
    // The first line has 300 characters. The last 45 must be dropped and not taken for another
    // file name, which would raise the file count to 3.
    Catalog(long_name + std::string(45, 'x') + "\nA.DAT\n\nA.DAT\n");
    ASSERT_EQ(SpriteResource_LoadCatalog("Resdata.txt"), 0);
    EXPECT_EQ(g_resourceFileCount, 2);
    EXPECT_GE(SpriteResource_LoadGroup(20), 0);
    // Two files with one group each fill entries 0 to 3, so nothing was added after the empty
    // line.
    EXPECT_EQ(g_spriteCatalog[4].group_id, -1);
}

TEST_F(SpriteResource, GroupSplitOverTwoFiles)
{
    // A.DAT lists an image of group 31 under group 30, and B.DAT has a second, wider image 5. Of
    // the five images listed, 5, 7 and 1 remain.
    Write("A.DAT", {{30, {tiny_image(24, 30, 5), tiny_image(24, 31, 6), tiny_image(24, 30, 7)}}});
    DatImage later = tiny_image(24, 30, 5);
    later.width = 9;
    later.pixels.resize(18, {1, 255});
    Write("B.DAT", {{30, {tiny_image(24, 30, 1), later}}});
    Catalog("A.DAT\nB.DAT\n");
    ASSERT_EQ(SpriteResource_LoadCatalog("Resdata.txt"), 0);
    int slot = SpriteResource_LoadGroup(30);
    ASSERT_GE(slot, 0);
    // The image of another group is skipped, yet the index was sized for all five.
    EXPECT_EQ(g_spriteGroups[slot].index_size, 5 * 8);
    EXPECT_EQ(SpriteResource_GetGroupSpriteCount(30), 3);
    const SpriteRecord *s = SpriteResource_ResolveSprite(30, 5);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SpriteResource_GetSpriteWidth(s), 3u) << "the earlier file's image stays";
    EXPECT_NE(SpriteResource_ResolveSprite(30, 1), nullptr);
    EXPECT_EQ(SpriteResource_ResolveSprite(30, 6), nullptr);
    EXPECT_EQ(SpriteResource_ResolveSprite(30, 1000), nullptr);
}

TEST_F(SpriteResource, TwoHundredSlotsAndTheBoundedSearch)
{
    std::vector<DatGroup> groups;
    // Groups 100 to 300 are one more than the 200 slots can hold.
    for (int g = 0; g < 201; ++g) groups.push_back({(int16_t)(100 + g), {tiny_image(24, (int16_t)(100 + g), 1)}});
    DatGroup big{400, {}};
    // Ids are multiples of 3 stored from 897 down to 0, so a lookup cannot rely on the order in
    // the file.
    for (int i = 299; i >= 0; --i) big.images.push_back(tiny_image(24, 400, (uint16_t)(i * 3)));
    groups.push_back(big);
    Write("MANY.DAT", groups);
    Catalog("MANY.DAT\n");
    ASSERT_EQ(SpriteResource_LoadCatalog("Resdata.txt"), 0);

    ASSERT_GE(SpriteResource_LoadGroup(400), 0);
    for (int i = 0; i < 300; ++i) {
        const SpriteRecord *s = SpriteResource_ResolveSprite(400, i * 3);
        ASSERT_NE(s, nullptr) << i;
        EXPECT_EQ(SpriteResource_GetSpriteId(s), (uint32_t)(i * 3));
        // Misses fall between two ids, and at the end above the highest: 898 after 897.
        EXPECT_EQ(SpriteResource_ResolveSprite(400, i * 3 + 1), nullptr) << i;
    }
    // Group 400 holds slot 0, so groups 100 to 298 take slots 1 to 199 and fill the table.
    for (int g = 0; g < 199; ++g) EXPECT_EQ(SpriteResource_LoadGroup(100 + g), g + 1);
    EXPECT_EQ(SpriteResource_LoadGroup(100), 1) << "a loaded group returns its slot";
    EXPECT_EQ(SpriteResource_LoadGroup(299), -3);
    EXPECT_EQ(SpriteResource_ResolveSprite(299, 1), nullptr);
    EXPECT_EQ(SpriteResource_GetGroupSpriteCount(299), -1);
    EXPECT_EQ(SpriteResource_UnloadGroup(150), 0);
    // Group 150 was in slot 150 - 100 + 1 = 51.
    EXPECT_EQ(SpriteResource_LoadGroup(299), 51) << "the freed slot is taken";
    SpriteResource_FreeGroups();
    for (const SpriteGroupSlot &slot : g_spriteGroups) {
        EXPECT_EQ(slot.group_id, -1);
        EXPECT_EQ(slot.buffer, nullptr);
    }
}

TEST_F(SpriteResource, CatalogueStopsAtItsCapacity)
{
    std::vector<DatGroup> groups;
    // 499 groups and the end entry make 500 entries. MORE.DAT has one group more, so the second
    // catalogue would need 500 + 501 = 1001.
    for (int g = 0; g < 499; ++g) groups.push_back({(int16_t)g, {}});
    Write("HALF.DAT", groups);
    groups.push_back({499, {}});
    Write("MORE.DAT", groups);
    velmora_test::LogCapture log;
    Catalog("HALF.DAT\nHALF.DAT\n");
    EXPECT_EQ(SpriteResource_LoadCatalog("Resdata.txt"), 0) << "2 x 500 entries fill the table exactly";
    EXPECT_EQ(g_spriteCatalog[999].group_id, -1);
    Catalog("HALF.DAT\nMORE.DAT\n");
    EXPECT_EQ(SpriteResource_LoadCatalog("Resdata.txt"), -1);
    EXPECT_EQ(log.Count("Sprite resource catalog 'Resdata.txt' needs more than 1000 entries"), 1);
    EXPECT_EQ(g_resourceFileCount, 1) << "the catalogue stays as far as it was built";
}

TEST_F(SpriteResource, FailuresAndTheirMessages)
{
    velmora_test::LogCapture log;
    EXPECT_EQ(SpriteResource_LoadCatalog("Resdata.txt"), -1);
    EXPECT_EQ(log.Count("Failed to open sprite resource catalog 'Resdata.txt'"), 1);

    // Upper-case retry for the catalogue and its lines.
    Write("A.DAT", {{10, {tiny_image(24, 10, 1)}}});
    // The messages keep the name as it was asked for, not the upper-case name that was opened.
    Catalog("a.dat\n", "RESDATA.TXT");
    ASSERT_EQ(SpriteResource_LoadCatalog("Resdata.txt"), 0);
    EXPECT_EQ(SpriteResource_LoadGroup(99), -2);
    EXPECT_EQ(log.Count("Sprite group 99 not found in catalog 'Resdata.txt'"), 1);
    // -1 is also the id of the end entries, so it must not match one of them.
    EXPECT_EQ(SpriteResource_LoadGroup(-1), -2);

    // A listed DAT whose directory cannot be read.
    ASSERT_TRUE(formats::WriteText(dir_.path(), "BAD.DAT", "short"));
    Catalog("A.DAT\nBAD.DAT\n", "RESDATA.TXT");
    // A listed file that exists but cannot be read fails the load, unlike a missing one, which is
    // passed over. Entries of the lines before it stay.
    EXPECT_EQ(SpriteResource_LoadCatalog("Resdata.txt"), -1);
    EXPECT_EQ(log.Count("Failed to read sprite DAT directory 'BAD.DAT'"), 1);
    EXPECT_EQ(g_spriteCatalog[0].group_id, 10);

    // The DAT changed after the catalogue was read.
    Catalog("A.DAT\n", "RESDATA.TXT");
    ASSERT_EQ(SpriteResource_LoadCatalog("Resdata.txt"), 0);
    // Loading a group reopens the catalogue text, opens the DAT, reads its directory and then
    // looks for the group. The steps below break these stages from the last to the first, so each
    // message comes from the earliest stage that fails.
    Write("A.DAT", {{11, {tiny_image(24, 11, 1)}}});
    EXPECT_EQ(SpriteResource_LoadGroup(10), -2);
    EXPECT_EQ(log.Count("Sprite group 10 missing from DAT 'A.DAT'"), 1);
    ASSERT_TRUE(formats::WriteText(dir_.path(), "A.DAT", "x"));
    EXPECT_EQ(SpriteResource_LoadGroup(10), -1);
    EXPECT_EQ(log.Count("Failed to read sprite DAT directory 'A.DAT' for group 10"), 1);
    ASSERT_EQ(remove((dir_.path() + "/A.DAT").c_str()), 0);
    EXPECT_EQ(SpriteResource_LoadGroup(10), -1);
    EXPECT_EQ(log.Count("Failed to open sprite DAT 'A.DAT' for group 10"), 1);
    ASSERT_EQ(remove((dir_.path() + "/RESDATA.TXT").c_str()), 0);
    EXPECT_EQ(SpriteResource_LoadGroup(10), -1);
    EXPECT_EQ(log.Count("Failed to reopen sprite resource catalog 'Resdata.txt'"), 1);
    // A failed load must not keep a slot or call the load hook.
    for (const SpriteGroupSlot &slot : g_spriteGroups) EXPECT_EQ(slot.group_id, -1);
    EXPECT_TRUE(notes.loads.empty());
}

TEST_F(SpriteResource, BadGroupsFailInsteadOfOverflowing)
{
    struct Case {
        const char *name;
        DatImage image;
        int wide;
    };
    std::vector<Case> cases;
    // A narrow record leaves no room for the converted palette, so a paletted image (kind 9)
    // cannot load from it. The pairs image (kind 24) has no such palette and loads from the same
    // layout.
    cases.push_back({"palette without room (narrow records)", tiny_image(9, 10, 1), 0});
    DatImage no_colors = tiny_image(9, 10, 1, 0);
    cases.push_back({"no colours", no_colors, 1});
    DatImage many = tiny_image(9, 10, 1, 4);
    many.color_count = 257;
    cases.push_back({"257 colours", many, 1});
    DatImage short_payload = tiny_image(24, 10, 1);
    short_payload.raw_rows = {};
    cases.push_back({"good pairs", short_payload, 0});
    for (const Case &c : cases) {
        Write("A.DAT", {{10, {c.image}}}, c.wide);
        Catalog("A.DAT\n");
        ASSERT_EQ(SpriteResource_LoadCatalog("Resdata.txt"), 0) << c.name;
        // Slot 0 is expected because the groups are freed at the end of each pass.
        int expected = std::string(c.name) == "good pairs" ? 0 : -1;
        EXPECT_EQ(SpriteResource_LoadGroup(10), expected) << c.name;
        SpriteResource_FreeGroups();
    }

    // A payload larger than the group's room in the directory.
    std::vector<uint8_t> file = formats::DatFile({{10, {tiny_image(24, 10, 1)}}}, 0);
    // The length is a little-endian 32-bit value starting at byte 26. With 20 the room is smaller
    // than the 44-byte header of an image alone, so the copy must be refused before it runs past
    // the buffer.
    file[10 + 12 + 4] = 20;  // group length 20
    file[10 + 12 + 5] = file[10 + 12 + 6] = file[10 + 12 + 7] = 0;
    ASSERT_TRUE(formats::WriteFile(dir_.path(), "A.DAT", file));
    ASSERT_EQ(SpriteResource_LoadCatalog("Resdata.txt"), 0);
    EXPECT_EQ(SpriteResource_LoadGroup(10), -1);
    // A file cut inside an image.
    file = formats::DatFile({{10, {tiny_image(24, 10, 1)}}}, 1);
    ASSERT_TRUE(formats::WriteFile(dir_.path(), "A.DAT", std::vector<uint8_t>(file.begin(), file.end() - 3)));
    // The catalogue still loads because it needs the directory only; the three lost bytes matter
    // when the image is read.
    ASSERT_EQ(SpriteResource_LoadCatalog("Resdata.txt"), 0);
    EXPECT_EQ(SpriteResource_LoadGroup(10), -1);
    EXPECT_EQ(g_spriteGroups[0].group_id, -1);
}

}  // namespace
