/*
 * Runs the remaster asset resolver on files written to temporary folders and checks what it finds,
 * logs, keeps and releases. The usual path is to write files, create the resolver, fill the
 * snapshot, raise the generation and synchronise, then query frames or fonts and count log lines.
 * A policy of 0 tries remastered files first and 1 the game's originals. The frontend and flight
 * sides synchronise separately, even for the same group. Tests that load their own model type data
 * put the shipped data back at the end, because that data is not part of the resolver.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets_fixture.h"
#include "formats/abp_writer.h"
#include "formats/fnt_writer.h"
#include "formats/png_writer.h"
#include "gamedata/model/model_type.h"
#include "gamedata/qor_font.h"
#include "support/shipped_type_data.h"

namespace {

using assets_fixture::Bmp;
using assets_fixture::Group;
using velmora_test::LogCapture;

// Adds nothing to the fixture; TEST_F takes the suite name from the class, so this gives the tests
// their own.
class RemasterResolver : public assets_fixture::Resolver {};

std::string Lines(const LogCapture &log)
{
    std::string text;
    for (const LogCapture::Line &line : log.lines) text += line.text + "\n";
    return text;
}

// Lines whose message (after the channel) is exactly `text`.
int Exactly(const LogCapture &log, const std::string &text)
{
    int count = 0;
    for (const LogCapture::Line &line : log.lines) {
        // The first ": " ends the channel, so later colons inside the message do no harm. The rest
        // must match in full, and a line without the separator counts as 0.
        size_t colon = line.text.find(": ");
        count += colon != std::string::npos && line.text.compare(colon + 2, std::string::npos, text) == 0;
    }
    return count;
}

TEST_F(RemasterResolver, EachFileNamesItsSourceInBothPolicies)
{
    // The two flags say which files exist on disk. The width also identifies the source, since the
    // remastered picture is 16 wide and the original 3.
    struct Case {
        int32_t prefer_original;
        bool remastered, original;
        const char *source;
        int32_t width;  // of the frame found, 0 none
    };
    const Case cases[] = {
        {0, true, true, "remastered", 16}, {0, false, true, "original", 3},    {0, false, false, "missing", 0},
        {1, true, true, "original", 3},    {1, true, false, "remastered", 16}, {1, false, false, "missing", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.source) + (c.prefer_original ? " preferring original" : " preferring remastered"));
        // The folders last for the whole test, so files of the previous row must go first.
        // Removing a file that is not there is no error.
        Remove(remaster_.Join("frontres/menu/sprites/logo.ktx2"));
        Remove(game_.Join("LOGO.BMP"));
        if (c.remastered) Ktx2("frontres/menu/sprites/logo.ktx2", 16, 8);
        if (c.original) Game("LOGO.BMP", Bmp(3, 2));
        // A new resolver for each row, so a picture loaded in the row before cannot answer for
        // this one.
        ASSERT_NE(Make(c.prefer_original), nullptr);
        snapshot_->frontend_file_count = 0;
        Name("menu/logo", "logo.bmp");
        NewGeneration();
        LogCapture log;
        ASSERT_EQ(SyncFrontend(), 1);
        // Loading an original also logs a longer line that goes on with pages and time. Comparing
        // the whole message counts the bare source line alone.
        EXPECT_EQ(Exactly(log, std::string("2D file 'menu/logo': source=") + c.source), 1) << Lines(log);
        QorRemasterSpriteFrame frame = {};
        // The frame starts zeroed in each row, so the width check below also shows that a failed
        // lookup leaves the width at 0.
        EXPECT_EQ(QorRemasterAssets_FrontendSprite(assets_, "menu/logo", 0, &frame), c.width ? 1 : 0);
        EXPECT_EQ(frame.width, c.width);
        if (c.width == 16) {
            // The right edge at 1.0 means the frame spans the full width of its texture.
            EXPECT_EQ(frame.u1, 1.0f);
            EXPECT_EQ(frame.height, 8);
        }
        if (c.width == 3) {
            EXPECT_EQ(log.Count("2D file 'menu/logo': source=original pages=1 time_us="), 1);
        }
    }
}

// A damaged file of the game's own is warned about by name and counts as not found: the other
// source is drawn, or nothing, and the synchronisation goes on.
TEST_F(RemasterResolver, ADamagedGameFileIsNamedAndCountsAsNotFound)
{
    // Ten bytes end inside the 14-byte BMP file header, and the second byte is not the 'M' that
    // the signature needs.
    Game("LOGO.BMP", std::vector<uint8_t>(10, 0x42));
    Game("TIMES10.ABP", std::vector<uint8_t>(12, 0x42));
    // The list itself is sound and names A.DAT, so the search for group 15000 gets as far as the
    // damaged archive.
    Game("RESDATA.TXT", {'A', '.', 'D', 'A', 'T', '\n'});
    Game("A.DAT", std::vector<uint8_t>(30, 0x42));
    Ktx2("frontres/menu/sprites/logo.ktx2", 16, 8);
    // Originals are preferred here, so the damaged files are tried first. The logo then has a
    // remastered file to fall back on, while the other picture has none.
    ASSERT_NE(Make(1), nullptr);
    Name("menu/logo", "logo.bmp");
    Name("menu/other", "other.bmp");
    Remove(remaster_.Join("frontres/menu/sprites/other.ktx2"));
    Game("OTHER.BMP", std::vector<uint8_t>(10, 0x42));
    snapshot_->sprite_groups[0] = 15000;
    snapshot_->sprite_group_count = 1;
    NewGeneration();
    LogCapture log;
    // Five damaged or absent sources still leave the result at 1; the warnings and source lines
    // below are the only trace of them.
    ASSERT_EQ(SyncFrontend(), 1) << Lines(log);
    EXPECT_EQ(log.Count("2D file 'menu/logo': original load failed: logo.bmp: ", SDL_LOG_PRIORITY_WARN), 1)
        << Lines(log);
    EXPECT_EQ(Exactly(log, "2D file 'menu/logo': source=remastered"), 1);
    EXPECT_EQ(Exactly(log, "2D file 'menu/other': source=missing"), 1);
    EXPECT_EQ(log.Count("frontend font 10: original load failed: TIMES10.ABP: ", SDL_LOG_PRIORITY_WARN), 1);
    EXPECT_EQ(log.Count("frontend font 10: source=missing"), 1);
    EXPECT_EQ(log.Count("2D group 15000: original load failed: A.DAT: ", SDL_LOG_PRIORITY_WARN), 1);
    EXPECT_EQ(log.Count("frontend group 15000: source=missing"), 1);
}

TEST_F(RemasterResolver, AMissingFileIsTriedAgainAndAChangedSourceReloads)
{
    ASSERT_NE(Make(0), nullptr);
    Name("bg", "one.bmp");
    NewGeneration();
    ASSERT_EQ(SyncFrontend(), 1);
    QorRemasterSpriteFrame frame = {};
    // A missing file does not fail the synchronisation, it only leaves the id without a frame. The
    // file appears on disk afterwards, under the same id and source name.
    EXPECT_EQ(QorRemasterAssets_FrontendSprite(assets_, "bg", 0, &frame), 0);

    Game("ONE.BMP", Bmp(4, 4));
    Game("TWO.BMP", Bmp(8, 2));
    NewGeneration();
    ASSERT_EQ(SyncFrontend(), 1);
    ASSERT_EQ(QorRemasterAssets_FrontendSprite(assets_, "bg", 0, &frame), 1) << "missing stays unloaded, so it retries";
    EXPECT_EQ(frame.width, 4);

    // The id stays "bg" and only the source path changes, so the resolver has to compare the path
    // as well. The width going from 4 to 8 shows that the old picture was replaced.
    snprintf(snapshot_->frontend_files[0].source_path, 256, "%s", "two.bmp");
    NewGeneration();
    LogCapture log;
    ASSERT_EQ(SyncFrontend(), 1);
    EXPECT_EQ(Exactly(log, "2D file 'bg': source=original"), 1);
    ASSERT_EQ(QorRemasterAssets_FrontendSprite(assets_, "bg", 0, &frame), 1);
    EXPECT_EQ(frame.width, 8);
    EXPECT_EQ(frame.height, 2);

    // The row's bytes stay in the array, but a count of 0 means that the snapshot names no file at
    // all.
    snapshot_->frontend_file_count = 0;
    NewGeneration();
    ASSERT_EQ(SyncFrontend(), 1);
    EXPECT_EQ(QorRemasterAssets_FrontendSprite(assets_, "bg", 0, &frame), 0) << "a file no longer named is released";
}

TEST_F(RemasterResolver, AFrameFolderGrowsThenLosesEveryFrameWhenOneIsMissing)
{
    Ktx2("frontres/anim/atlas/spin/frame_00.ktx2", 4, 4);
    Ktx2("frontres/anim/atlas/spin/frame_01.ktx2", 6, 4);
    ASSERT_NE(Make(0), nullptr);
    // Two frames lie on disk, but the snapshot asks for one. The count in the snapshot decides
    // what is loaded, so frame 1 is not found at first.
    Name("anim/spin", "spin.flc", 1);
    NewGeneration();
    ASSERT_EQ(SyncFrontend(), 1);
    QorRemasterSpriteFrame frame = {};
    EXPECT_EQ(QorRemasterAssets_FrontendSprite(assets_, "anim/spin", 0, &frame), 1);
    EXPECT_EQ(QorRemasterAssets_FrontendSprite(assets_, "anim/spin", 1, &frame), 0);

    snapshot_->frontend_files[0].frame_count = 2;
    NewGeneration();
    ASSERT_EQ(SyncFrontend(), 1);
    ASSERT_EQ(QorRemasterAssets_FrontendSprite(assets_, "anim/spin", 1, &frame), 1);
    EXPECT_EQ(frame.width, 6);
    // A negative index is brought up to 0, so -3 returns the first frame, 4 wide. An index past
    // the end fails instead.
    EXPECT_EQ(QorRemasterAssets_FrontendSprite(assets_, "anim/spin", -3, &frame), 1) << "frames start at 0";
    EXPECT_EQ(frame.width, 4);

    // There is no frame_02 on disk, so a count of 3 cannot be met. Unlike a file missing from both
    // sources, this makes the whole synchronisation return 0, and SyncFrontend cancels its command
    // buffer.
    snapshot_->frontend_files[0].frame_count = 3;
    NewGeneration();
    LogCapture log;
    EXPECT_EQ(SyncFrontend(), 0);
    EXPECT_EQ(log.Count("2D file 'anim/spin': load failed"), 1);
    EXPECT_EQ(QorRemasterAssets_FrontendSprite(assets_, "anim/spin", 0, &frame), 0);

    // The frames it had were dropped too: the next load reads them from disk again.
    Ktx2("frontres/anim/atlas/spin/frame_00.ktx2", 8, 4);
    // Frame 0 is now 8 wide on disk. Finding 8 and not the earlier 4 proves that the old frame was
    // not kept through the failure.
    snapshot_->frontend_files[0].frame_count = 2;
    NewGeneration();
    ASSERT_EQ(SyncFrontend(), 1);
    ASSERT_EQ(QorRemasterAssets_FrontendSprite(assets_, "anim/spin", 0, &frame), 1);
    EXPECT_EQ(frame.width, 8);
}

TEST_F(RemasterResolver, AtlasFilesAndAnIdWithoutADirectoryPart)
{
    // The atlas is 64 wide and 16 in classic units, a ratio of one quarter. Frame 0 starts at 8/64
    // = 0.125, ends at (4 + 8)/32 = 0.375 down, and is 16/4 = 4 classic units wide. Frame 1 states
    // a classic size of 3x2, which wins over the 1x1 the ratio would give.
    Remaster("frontres/hud/atlas/icons.yaml",
             "atlas: {w: 64, h: 32, classic_w: 16, classic_h: 8}\n"
             "frames:\n"
             "  - {x: 8, y: 4, w: 16, h: 8}\n"
             "  - {x: 0, y: 0, w: 4, h: 4, classic_w: 3, classic_h: 2}\n");
    Ktx2("frontres/hud/atlas/icons.ktx2", 64, 32);
    Ktx2("frontres/sprites/title.ktx2", 10, 6);
    ASSERT_NE(Make(0), nullptr);
    Name("hud/icons", "icons.bmp");
    Name("title", "title.bmp");
    NewGeneration();
    LogCapture log;
    ASSERT_EQ(SyncFrontend(), 1);
    EXPECT_EQ(log.Count("2D file 'title': source=remastered"), 1) << "looked up under frontres with an empty part";
    QorRemasterSpriteFrame frame = {};
    ASSERT_EQ(QorRemasterAssets_FrontendSprite(assets_, "hud/icons", 0, &frame), 1);
    EXPECT_FLOAT_EQ(frame.u0, 8.0f / 64);
    EXPECT_FLOAT_EQ(frame.v1, 12.0f / 32);
    EXPECT_EQ(frame.classicWidth, 4) << "16 pixels at the atlas's quarter scale";
    ASSERT_EQ(QorRemasterAssets_FrontendSprite(assets_, "hud/icons", 1, &frame), 1);
    EXPECT_EQ(frame.classicWidth, 3);
    EXPECT_EQ(frame.classicHeight, 2);
    // Two frames are listed, so index 2 is the first one past the end.
    EXPECT_EQ(QorRemasterAssets_FrontendSprite(assets_, "hud/icons", 2, &frame), 0);
    EXPECT_EQ(log.Count("frontend assets prepared: generation=1 files=2 groups=0 textures=2"), 1);
}

TEST_F(RemasterResolver, GroupsLoadTheirPagesOrTheGamesDatGroup)
{
    // Frame id 5 lies on the second page, whose file name carries the suffix _p1. The pages differ
    // in size on purpose: 2/16 is 0.125, while dividing by the first page's width would give
    // 0.0625.
    Remaster("resdata/atlas/group_15001.yaml",
             "atlas: {w: 32, h: 32}\n"
             "frames:\n"
             "  - {x: 0, y: 0, w: 8, h: 8, id: 4}\n"
             "  - {x: 2, y: 2, w: 4, h: 4, id: 5, page: 1}\n");
    Ktx2("resdata/atlas/group_15001.ktx2", 32, 32);
    Ktx2("resdata/atlas/group_15001_p1.ktx2", 16, 16);
    // This YAML gets no texture beside it and is not named by the first snapshot, so it stays out
    // of the way until the failure cases at the end.
    Remaster("resdata/atlas/group_15002.yaml", "frames:\n  - {x: 0, y: 0, w: 8, h: 8}\n");
    Game("RESDATA.TXT", {'A', '.', 'D', 'A', 'T', '\n'});
    Game("A.DAT", formats::DatFile({Group(15003, {{5, 3}, {2, 2}})}, 0));
    ASSERT_NE(Make(0), nullptr);
    snapshot_->sprite_groups[0] = 15001;
    snapshot_->sprite_groups[1] = 15003;
    // Group 15004 exists in neither source, which counts as missing and lets the synchronisation
    // succeed.
    snapshot_->sprite_groups[2] = 15004;
    snapshot_->sprite_group_count = 3;
    NewGeneration();
    LogCapture log;
    ASSERT_EQ(SyncFrontend(), 1);
    EXPECT_EQ(log.Count("frontend group 15001: source=remastered"), 1);
    EXPECT_EQ(log.Count("frontend group 15003: source=original"), 1);
    EXPECT_EQ(log.Count("frontend group 15004: source=missing"), 1);
    QorRemasterSpriteFrame frame = {};
    ASSERT_EQ(QorRemasterAssets_FrontendAtlasSprite(assets_, 15001, 5, &frame), 1);
    EXPECT_FLOAT_EQ(frame.u0, 2.0f / 16) << "the frame lies on page 1";
    // The frame is looked up by image id, not by position: id 2 is the second image of the group,
    // 2x2.
    ASSERT_EQ(QorRemasterAssets_FrontendAtlasSprite(assets_, 15003, 2, &frame), 1);
    EXPECT_EQ(frame.width, 2);
    EXPECT_EQ(QorRemasterAssets_FrontendAtlasSprite(assets_, 15004, 1, &frame), 0);
    EXPECT_EQ(QorRemasterAssets_FlightAtlasFrame(assets_, 15001, 0, &frame), 0) << "the flight side loads its own";

    struct Broken {
        int16_t group;
        const char *why;
    };
    Remaster("resdata/atlas/group_15005.yaml", "frames: [\n");
    // A remastered group that is present but broken is a hard failure, whereas one found nowhere
    // is just missing. Both cases share the log opened above; the group number in the message
    // keeps their counts apart.
    for (const Broken &b : {Broken{15002, "a YAML without its page"}, Broken{15005, "a YAML that does not load"}}) {
        SCOPED_TRACE(b.why);
        snapshot_->sprite_groups[0] = b.group;
        snapshot_->sprite_group_count = 1;
        NewGeneration();
        EXPECT_EQ(SyncFrontend(), 0) << "a hard failure, not a missing group";
        EXPECT_EQ(log.Count("frontend group " + std::to_string(b.group) + ": load failed"), 1);
    }
}

TEST_F(RemasterResolver, ACancelledCommandBufferCommitsNothing)
{
    ASSERT_NE(Make(0), nullptr);
    // The snapshot names no files or groups; a raised generation alone is enough to ask for a
    // synchronisation.
    NewGeneration();
    EXPECT_EQ(QorRemasterAssets_FrontendAssetsNeedSync(assets_, snapshot_.get()), 1);
    ASSERT_EQ(SyncFrontend(false), 1);
    // The work succeeded, but its command buffer was cancelled and the commit skipped, so the
    // resolver must still ask for this generation.
    EXPECT_EQ(QorRemasterAssets_FrontendAssetsNeedSync(assets_, snapshot_.get()), 1);
    LogCapture log;
    ASSERT_EQ(SyncFrontend(), 1);
    EXPECT_EQ(log.Count("frontend assets committed: generation=1"), 1);
    EXPECT_EQ(QorRemasterAssets_FrontendAssetsNeedSync(assets_, snapshot_.get()), 0);
    // The cancelled run already went through the fonts before this log was opened, so the second
    // run has no font lines to write.
    EXPECT_EQ(log.Count("frontend fonts:"), 0) << "fonts are prepared once per resolver";
    EXPECT_EQ(QorRemasterAssets_FrontendAssetsNeedSync(nullptr, snapshot_.get()), 0);
}

TEST_F(RemasterResolver, AFullFileTableTakesOverARowNothingHolds)
{
    ASSERT_NE(Make(0), nullptr);
    // One distinct id per row of the table, all pointing at a file that is never written. Each id
    // takes a row even though nothing can be loaded for it.
    for (int i = 0; i < QOR_REMASTER_ASSETS_MAX_FILES; ++i) Name("missing/" + std::to_string(i), "none.bmp");
    NewGeneration();
    ASSERT_EQ(SyncFrontend(), 1);
    Game("NEW.BMP", Bmp(2, 2));
    // The old ids stop being named in the same synchronisation that brings the new one. The new
    // file finds a place only if a row that nothing holds can be reused.
    snapshot_->frontend_file_count = 0;
    Name("late/new", "new.bmp");
    NewGeneration();
    LogCapture log;
    ASSERT_EQ(SyncFrontend(), 1);
    QorRemasterSpriteFrame frame = {};
    EXPECT_EQ(QorRemasterAssets_FrontendSprite(assets_, "late/new", 0, &frame), 1);
    EXPECT_EQ(QorRemasterAssets_FrontendSprite(assets_, "missing/0", 0, &frame), 0);
}

TEST_F(RemasterResolver, AFullGroupTableTakesOverARowNeitherSideHolds)
{
    ASSERT_NE(Make(0), nullptr);
    // Names a run of consecutive group ids from entry 0 and raises the generation; entries past
    // `count` keep old ids but are not read as part of the list.
    auto name_groups = [&](int first, int count) {
        for (int i = 0; i < count; ++i) snapshot_->sprite_groups[i] = (int16_t)(first + i);
        snapshot_->sprite_group_count = (uint32_t)count;
        NewGeneration();
    };
    // Three generations of 200 missing groups fill the table; a fourth finds every row loaded.
    for (int g = 0; g < 3; ++g) {
        // The runs are 1000 to 1199, 1200 to 1399 and 1400 to 1599. They do not overlap, so the
        // 600 ids each need a row of their own.
        name_groups(1000 + 200 * g, 200);
        ASSERT_EQ(SyncFrontend(), 1) << g;
    }
    name_groups(2000, 1);
    ASSERT_EQ(SyncFrontend(), 1) << "the groups of earlier generations were released, so their rows are free";
    // Group 2000 was missing as well, so this one gets real data. Finding its image shows that a
    // row taken over can hold a loaded group, not just another missing one.
    Game("RESDATA.TXT", {'A', '.', 'D', 'A', 'T', '\n'});
    Game("A.DAT", formats::DatFile({Group(2001, {{3, 3}})}, 0));
    name_groups(2001, 1);
    ASSERT_EQ(SyncFrontend(), 1);
    QorRemasterSpriteFrame frame = {};
    EXPECT_EQ(QorRemasterAssets_FrontendAtlasSprite(assets_, 2001, 1, &frame), 1);
}

TEST_F(RemasterResolver, FrontendFontsFromBothSourcesAndASeventeenthIdFails)
{
    // One glyph of 2 by 3 needs 6 coverage levels, which is the count assigned below.
    formats::AbpGlyph glyph;
    glyph.width = 2;
    glyph.height = 3;
    glyph.levels.assign(6, 32);
    // Sizes 10, 15 and 20 exist only as the game's fonts and size 12 only as a remastered one, so
    // reaching 4/4 needs both sources.
    for (int size : {10, 15, 20}) Game("TIMES" + std::to_string(size) + ".ABP", formats::AbpFont({glyph}, 1, 12));
    formats::FntHeader header;
    header.pageWidth = 16;
    header.pageHeight = 16;
    ASSERT_EQ(formats::WriteFile(remaster_.path(), "fonts/font12.fnt", formats::FntFile(header, {{0, 0, 8, 8, 7}})), 1);
    ASSERT_EQ(formats::WriteFile(remaster_.path(), "fonts/font12.png",
                                 formats::PngFile(16, 16, std::vector<uint8_t>(16 * 16 * 4, 0xC0))),
              1);
    ASSERT_NE(Make(0), nullptr);
    NewGeneration();
    LogCapture log;
    ASSERT_EQ(SyncFrontend(), 1) << Lines(log);
    EXPECT_EQ(log.Count("frontend font 12: source=remastered"), 1);
    EXPECT_EQ(log.Count("frontend font 10: source=original"), 1);
    EXPECT_EQ(log.Count("frontend fonts: 4/4 sizes loaded"), 1);
    float scale = 0;
    const KelvoFontAtlas *original = QorRemasterAssets_FrontendFont(assets_, 10, &scale);
    ASSERT_NE(original, nullptr);
    // Original fonts come back enlarged four times and report that factor as their scale. The page
    // width and glyph metrics below must therefore be four times the decoded ones.
    EXPECT_EQ(scale, 4.0f);
    Qor2dFontAtlas decoded = {};
    {
        // Decodes the same font bytes directly, so the expected numbers come from the decoder and
        // not from constants written into the test.
        std::vector<uint8_t> abp = formats::AbpFont({glyph}, 1, 12);
        ASSERT_EQ(Qor2d_DecodeAbpFont(abp.data(), abp.size(), &decoded, nullptr, 0), 1);
    }
    EXPECT_EQ(original->pageWidth, decoded.atlas_width * 4);
    EXPECT_EQ(original->glyphs[0].width, decoded.glyphs[0].width * 4);
    EXPECT_EQ(original->glyphs[0].advance, decoded.glyphs[0].advance * 4);
    Qor2dFontAtlas_Free(&decoded);
    // Size 11 was never asked for, and the lookup does not load it on demand.
    EXPECT_EQ(QorRemasterAssets_FrontendFont(assets_, 11, &scale), nullptr);

    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    EXPECT_EQ(QorRemasterAssets_LoadFrontendFont(assets_, cb, 12), QOR_ORIGINAL_2D_OK) << "answered from its slot";
    // Sizes 10, 12, 15 and 20 hold four slots, and ids 30 to 41 take twelve more although no font
    // is found for them, which makes 16. Asking for 30 again reuses its slot, so 42 is the first
    // id without one and fails outright.
    for (int id = 30; id < 42; ++id) EXPECT_EQ(QorRemasterAssets_LoadFrontendFont(assets_, cb, id), 1) << id;
    EXPECT_EQ(QorRemasterAssets_LoadFrontendFont(assets_, cb, 30), QOR_ORIGINAL_2D_NOT_FOUND);
    EXPECT_EQ(QorRemasterAssets_LoadFrontendFont(assets_, cb, 42), QOR_ORIGINAL_2D_FAILED) << "a 17th id";
    Kelvo_CancelCommandBuffer(cb);
}

// The game's flight-font sheets: tiers 1, 0 and 2 in images 1 to 3.
formats::DatGroup FlightFontSheets(void)
{
    // The sheets are 16 cells across: 192/12, 256/16 and 160/10. The cell sizes 12, 16 and 10
    // belong to tiers 1, 0 and 2, so the image order is not the tier order.
    formats::DatGroup group = Group(QOR_REMASTER_FLIGHT_FONT_GROUP, {{192, 168}, {256, 224}, {160, 140}});
    // Group fills its images with opaque pixels; zeroing them leaves blank sheets, which is enough
    // for checking sizes and sources.
    for (formats::DatImage &image : group.images)
        for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = {0, 0};
    return group;
}

TEST_F(RemasterResolver, FlightTexturesFollowTheTextureRegistryAndRaiseTheGeneration)
{
    std::string types =
        "velmora-model-types 1\ntype 300 kind=0x04 list=15003 line=2\ntype 301 kind=0x04 flags=1 list=15003\n";
    char error[256] = "";
    ASSERT_EQ(ModelType_LoadTypeDataText("types.txt", types.data(), error, sizeof error), 1) << error;
    Game("RESDATA.TXT", {'A', '.', 'D', 'A', 'T', '\n'});
    Game("A.DAT", formats::DatFile({Group(15003, {{5, 3}, {2, 2}})}, 0));
    ASSERT_NE(Make(1), nullptr);
    int32_t before = QorRemasterAssets_Generation(assets_);
    snapshot_->texture_slots[0] = 300;
    snapshot_->texture_slots[1] = 301;
    // A type without a binding still counts in live_types=3 but brings no group, and the two bound
    // types share one, hence pages=1.
    snapshot_->texture_slots[2] = 5;  // no binding
    snapshot_->texture_slot_count = 3;
    NewGeneration();
    EXPECT_EQ(QorRemasterAssets_FlightTexturesNeedSync(assets_, snapshot_.get()), 1);
    LogCapture log;
    ASSERT_EQ(SyncFlight(), 1);
    EXPECT_EQ(log.Count("flight group 15003: source=original"), 1) << "two types share the group";
    EXPECT_EQ(log.Count("flight texture assets prepared: generation=1 live_types=3 pages=1"), 1);
    EXPECT_EQ(log.Count("flight texture assets committed: generation=1"), 1);
    EXPECT_NE(QorRemasterAssets_Generation(assets_), before);
    EXPECT_EQ(QorRemasterAssets_FlightTexturesNeedSync(assets_, snapshot_.get()), 0);
    QorRemasterSpriteFrame frame = {};
    // Frame 1 of type 300 gives the image with id 2, which is 2 wide, because its line decides.
    // Frame 1 of type 301 is the first image, 5 wide, and frame 3 is past the two there are.
    ASSERT_EQ(QorRemasterAssets_FlightModelFrame(assets_, 300, 1, &frame), 1) << "by the binding's id";
    EXPECT_EQ(frame.width, 2);
    ASSERT_EQ(QorRemasterAssets_FlightModelFrame(assets_, 301, 1, &frame), 1) << "by frame number";
    EXPECT_EQ(frame.width, 5);
    EXPECT_EQ(QorRemasterAssets_FlightModelFrame(assets_, 301, 3, &frame), 0);
    // The group was loaded by the flight side, so the frontend lookup does not see it.
    EXPECT_EQ(QorRemasterAssets_FrontendAtlasSprite(assets_, 15003, 1, &frame), 0);

    // No type is live any more. The flight side must let the group go at the next synchronisation,
    // not keep it for later use.
    snapshot_->texture_slot_count = 0;
    NewGeneration();
    ASSERT_EQ(SyncFlight(), 1);
    EXPECT_EQ(QorRemasterAssets_FlightAtlasFrame(assets_, 15003, 0, &frame), 0) << "released when no type binds it";
    // The type data is shared by the whole program, so the shipped set is put back for the tests
    // that run after this one.
    ASSERT_EQ(velmora_test::LoadShippedTypeData(error, sizeof error), 1) << error;
}

// The HUD sheet's rows as the type data has them: an animated type shows its group's sprites by
// position, a still type sharing the group its one sprite whatever frame is asked.
TEST_F(RemasterResolver, EachFrameOfAnAnimatedSpriteTypeIsItsOwnPicture)
{
    std::string types =
        "velmora-model-types 1\n"
        "type 239 list_flags=2 kind=0x0E flags=0x61 list=15004\n"
        "type 521 list_flags=2 kind=0x06 flags=0xA0 list=15004 line=3\n";
    char error[256] = "";
    ASSERT_EQ(ModelType_LoadTypeDataText("types.txt", types.data(), error, sizeof error), 1) << error;
    // No two sizes are equal, so width and height alone tell which image a frame came from.
    const std::vector<std::pair<int, int>> sizes = {{9, 4}, {3, 7}, {12, 12}, {5, 2}, {1, 16}};
    formats::DatGroup group = Group(15004, sizes);
    // The second palette entry starts with 0, 40, 80, 120 and 160 in turn, so the images differ in
    // colour as well as in size.
    for (size_t i = 0; i < group.images.size(); ++i) group.images[i].palette = {0, 0, 0, (uint8_t)(40 * i), 90, 200};
    Game("RESDATA.TXT", {'A', '.', 'D', 'A', 'T', '\n'});
    Game("A.DAT", formats::DatFile({group}, 0));
    ASSERT_NE(Make(1), nullptr);
    snapshot_->texture_slots[0] = 239;
    snapshot_->texture_slots[1] = 521;
    snapshot_->texture_slot_count = 2;
    NewGeneration();
    ASSERT_EQ(SyncFlight(), 1);
    QorRemasterSpriteFrame frames[5] = {};
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(QorRemasterAssets_FlightModelFrame(assets_, 239, n, &frames[n - 1]), 1);
        // Frame numbers start at 1 and the list at 0, so frame 2 must be sizes[1], 3 by 7.
        EXPECT_EQ(frames[n - 1].width, sizes[(size_t)n - 1].first);
        EXPECT_EQ(frames[n - 1].height, sizes[(size_t)n - 1].second);
        // Compares the new frame with the earlier ones. Two frames share a picture only when the
        // texture and both corner coordinates agree, so frames on different pages may have equal
        // coordinates.
        for (int m = 1; m < n; ++m)
            EXPECT_FALSE(frames[m - 1].u0 == frames[n - 1].u0 && frames[m - 1].v0 == frames[n - 1].v0 &&
                         frames[m - 1].texture == frames[n - 1].texture)
                << "frame " << m << " and " << n << " share a picture";
    }
    QorRemasterSpriteFrame frame = {};
    // With five images the valid frames are 1 to 5. Numbers on either side are refused and not
    // clamped, unlike a negative index in the frontend lookup.
    EXPECT_EQ(QorRemasterAssets_FlightModelFrame(assets_, 239, 0, &frame), 0);
    EXPECT_EQ(QorRemasterAssets_FlightModelFrame(assets_, 239, 6, &frame), 0);
    for (int n : {1, 4, 9}) {
        SCOPED_TRACE(n);
        ASSERT_EQ(QorRemasterAssets_FlightModelFrame(assets_, 521, n, &frame), 1) << "the still type's one sprite";
        EXPECT_EQ(frame.width, 12);
        EXPECT_EQ(frame.u0, frames[2].u0);
    }
    ASSERT_EQ(velmora_test::LoadShippedTypeData(error, sizeof error), 1) << error;
}

TEST_F(RemasterResolver, FlightFontTiersAreAttemptedOnce)
{
    ASSERT_NE(Make(0), nullptr);
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    {
        LogCapture log;
        // No font exists in either source yet. The call reports 0, and the attempt itself is
        // remembered for each tier.
        EXPECT_EQ(QorRemasterAssets_PrepareFlightFonts(assets_, cb), 0);
        EXPECT_EQ(log.Count("flight font tier 1: source=missing"), 1);
    }
    // The sheets are now on disk, but the same resolver does not look again. Unlike frontend
    // files, which are retried with a new generation, these need a new resolver.
    Game("RESDATA.TXT", {'A', '.', 'D', 'A', 'T', '\n'});
    Game("A.DAT", formats::DatFile({FlightFontSheets()}, 0));
    EXPECT_EQ(QorRemasterAssets_PrepareFlightFonts(assets_, cb), 0) << "a tier attempted before stays missing";
    Kelvo_CancelCommandBuffer(cb);

    // Creating the resolver anew forgets the failed attempts. The earlier command buffer was
    // cancelled first, before the resolver that recorded into it is destroyed.
    ASSERT_NE(Make(0), nullptr);
    cb = Kelvo_AcquireCommandBuffer();
    LogCapture log;
    EXPECT_EQ(QorRemasterAssets_PrepareFlightFonts(assets_, cb), 1);
    for (int tier = 0; tier < 3; ++tier) {
        EXPECT_EQ(log.Count("flight font tier " + std::to_string(tier) + ": source=original"), 1);
        float scale = 0;
        const KelvoFontAtlas *font = QorRemasterAssets_FlightFont(assets_, tier, &scale);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(scale, 4.0f);
        // Cells are 16, 12 and 10 wide in the game's sheets and come back four times as large: 64,
        // 48 and 40. A mix-up of image order and tier order would show here.
        EXPECT_EQ(font->cellWidth, (tier == 0 ? 16 : tier == 1 ? 12 : 10) * 4);
    }
    // Tiers run from 0 to 2, so 3 has no font.
    EXPECT_EQ(QorRemasterAssets_FlightFont(assets_, 3, nullptr), nullptr);
    EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
}

// The demo data as the program starts on it: its remaster root beside the game's own files.
TEST_F(RemasterResolver, TheDemoDataNamesBothSources)
{
    ASSERT_EQ(velmora_test::WriteDemoData(game_.path()), 1);
    // The remaster root lies inside the game folder here, so the fixture's own remaster_ folder
    // plays no part.
    ASSERT_NE(MakeAt(game_.path() + "/remaster", 0), nullptr);
    snapshot_->sprite_groups[0] = 15000;
    snapshot_->sprite_groups[1] = 15001;
    snapshot_->sprite_group_count = 2;
    NewGeneration();
    LogCapture log;
    ASSERT_EQ(SyncFrontend(), 1) << Lines(log);
    // Remastered files are preferred, yet group 15000 comes from the original, so a source is
    // chosen for each group and not for the whole set.
    EXPECT_EQ(log.Count("frontend group 15001: source=remastered"), 1);
    EXPECT_EQ(log.Count("frontend group 15000: source=original"), 1);
    EXPECT_EQ(log.Count("frontend font 12: source=remastered"), 1);
    EXPECT_EQ(log.Count("frontend fonts: 4/4 sizes loaded"), 1);
    QorRemasterSpriteFrame frame = {};
    ASSERT_EQ(QorRemasterAssets_FrontendAtlasSprite(assets_, 15001, 3100, &frame), 1);
    // 2560 pixels over 640 classic units is the factor of four; layout goes by the classic size,
    // which stays 640 by 480.
    EXPECT_EQ(frame.width, 2560) << "the backdrop at four times its size";
    EXPECT_EQ(frame.classicWidth, 640);
    EXPECT_EQ(frame.classicHeight, 480);

    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    EXPECT_EQ(QorRemasterAssets_PrepareFlightFonts(assets_, cb), 1);
    EXPECT_EQ(log.Count("flight font tier 0: source=original"), 1);
    EXPECT_EQ(log.Count("flight font tier 2: source=original"), 1);
    EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
}

}  // namespace
