// The HD front end, remastered text and the cutscene subtitles: hand-made snapshots replayed on
// lavapipe and read back, and text laid out over small fonts.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "formats/fnt_writer.h"
#include "formats/png_writer.h"
#include "host/capture/snapshot_export.h"
#include "platform/render_backend_internal.h"
#include "remaster/assets_fixture.h"
#include "remaster/ui/cutscene.h"
#include "remaster/ui/frontend.h"
#include "remaster/ui/text.h"

namespace {

using velmora_test::LogCapture;

// In a 5-6-5 format the red field of 0xF800 is 31 of 31; in 5-5-5 it is 30 of 31. Green and blue
// are 0 in both.
const uint16_t red = 0xF800;  // red in both 16-bit pixel formats
const uint16_t white = 0xFFFF;
const std::vector<int> black_pixel = {0, 0, 0, 255};

// Red has a threshold because its full value differs between the two 16-bit formats; green, blue
// and alpha must match exactly, so a blended or see-through red does not pass.
bool IsRed(const std::vector<int> &p) { return p[0] > 200 && p[1] == 0 && p[2] == 0 && p[3] == 255; }
// Alpha is not compared here, so a white pixel passes whatever its coverage.
bool IsWhite(const std::vector<int> &p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; }

// Fills a clip with the inclusive corners of the 640 x 480 classic screen. Such a clip counts as
// no clip at all, so the records that carry it produce no scissor.
void WholeScreen(int16_t clip[4])
{
    clip[0] = clip[1] = 0;
    clip[2] = 639;
    clip[3] = 479;
}

// Plays hand-made snapshots through the front end. A test fills the snapshot with Paint and Event,
// or writes draws and glyphs itself, then calls Frame and inspects the texture with Pixel. The
// renderer keeps its screen target and save stack from one Frame to the next within a test, so the
// order of frames matters.
class FrontendReplay : public assets_fixture::Resolver {
   protected:
    void SetUp() override
    {
        assets_fixture::Resolver::SetUp();
        // The tests switch away from this kind when they want the kept screen cleared, so the
        // starting value has to be known.
        snapshot_->scene_kind = 1;
    }
    void TearDown() override
    {
        // The front end and the cutscene renderer hold state between frames. They are shut down
        // before the base fixture, so the next test starts with an empty save stack and no kept
        // picture.
        QorRemasterFrontend_Shutdown();
        QorRemasterCutscene_Shutdown();
        assets_fixture::Resolver::TearDown();
    }
    // Appends a paint to the snapshot in classic 640 x 480 coordinates with inclusive corners. The
    // array is not checked for room, so a test has to stay within its capacity.
    void Paint(uint32_t z, uint8_t kind, uint8_t target, int16_t x0, int16_t y0, int16_t x1, int16_t y1,
               uint16_t colour)
    {
        QorSnapshotPaint &p = snapshot_->paints[snapshot_->paint_count++];
        // ClearRecords resets counts and leaves the old contents in the slots, so a reused slot is
        // wiped before its fields are set.
        p = {};
        p.z = z;
        p.kind = kind;
        p.target = target;
        p.x0 = x0, p.y0 = y0, p.x1 = x1, p.y1 = y1;
        p.colour = colour;
        WholeScreen(p.clip);
    }
    // Appends a surface event, by default over the whole screen. The meaning of the last two
    // arguments depends on the kind: a clear reads colour as a pixel, while the briefing selection
    // takes colour and extra as its dx and dy.
    void Event(uint32_t z, uint8_t kind, int16_t x0 = 0, int16_t y0 = 0, int16_t x1 = 639, int16_t y1 = 479,
               uint16_t colour = 0, uint16_t extra = 0)
    {
        QorSnapshotSurfaceEvent &e = snapshot_->surface_events[snapshot_->surface_event_count++];
        e = {};
        e.z = z;
        e.kind = kind;
        e.x0 = x0, e.y0 = y0, e.x1 = x1, e.y1 = y1;
        e.colour = colour;
        e.extra = extra;
    }
    // Empties the records for the next frame. The scene kind, the restore flag and what the
    // renderer has kept are untouched, which is what lets a test see what survives a frame.
    void ClearRecords()
    {
        snapshot_->paint_count = snapshot_->draw_count = snapshot_->glyph_count = 0;
        snapshot_->surface_event_count = snapshot_->preview_count = 0;
    }
    // One frame at w x h on its own command buffer; the output target (null on failure).
    KelvoTexture *Frame(int32_t w = 64, int32_t h = 48)
    {
        // The default 64 x 48 output is a tenth of the classic screen, so classic (100, 100) lands
        // on pixel (10, 10). The buffer is submitted before returning, so the caller can read the
        // texture back at once.
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        KelvoTexture *out = QorRemasterFrontend_Render(cb, snapshot_.get(), assets_, w, h);
        // The message is copied into a string first, because the command buffer is given up by the
        // cancel or submit below.
        std::string failure = cb->failed ? cb->failure : "";
        EXPECT_EQ(failure, "");
        if (cb->failed)
            Kelvo_CancelCommandBuffer(cb);
        else
            EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
        return out;
    }
    static std::vector<int> Pixel(KelvoTexture *target, int x, int y)
    {
        // Reads the whole target back for one pixel, four bytes each in RGBA order with no padding
        // between rows. The target must not be null and x, y must lie inside it; tests that sample
        // a large picture many times read it once themselves.
        std::vector<uint8_t> bytes = render_test::ReadBytes(target);
        size_t at = ((size_t)y * (size_t)target->width + (size_t)x) * 4;
        return {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
    }
    // A remastered front-end font 12 whose glyph for 'A' is 8 x 8 on a 16 x 16 page.
    void Font12()
    {
        // The page is filled with 0xFF, opaque white, so a drawn glyph shows exactly the colour of
        // its record. The glyph entry {0, 0, 8, 8, 7} is its place on the page, its size and an
        // advance of 7. The files are written before Make and Sync, which pick them up.
        formats::FntHeader header;
        header.firstCode = 'A';
        header.pageWidth = 16;
        header.pageHeight = 16;
        ASSERT_EQ(formats::WriteFile(remaster_.path(), "fonts/font12.fnt", formats::FntFile(header, {{0, 0, 8, 8, 7}})),
                  1);
        ASSERT_EQ(formats::WriteFile(remaster_.path(), "fonts/font12.png",
                                     formats::PngFile(16, 16, std::vector<uint8_t>(16 * 16 * 4, 0xFF))),
                  1);
    }
    void Sync()
    {
        // The tests call this after Make, once the files and names are in place. An ASSERT in a
        // helper returns from the helper alone, so a failed sync is reported while the calling
        // test goes on.
        NewGeneration();
        ASSERT_EQ(SyncFrontend(), 1);
    }
};

// Paints and events sit in separate arrays, so their order on screen comes from z alone. Both
// cover the whole screen, and whichever is applied last decides the colour. On a tie the clear
// runs first and the red paint covers it.
TEST_F(FrontendReplay, RecordsMergeByZOrderWithEventsBeforeDrawsOnTies)
{
    struct Case {
        const char *name;
        uint32_t paint_z, event_z;
        bool red_stays;
    } cases[] = {
        {"the event first", 3, 2, true},
        {"the paint first", 2, 3, false},
        {"equal orders: the event precedes the paint", 2, 2, true},
    };
    ASSERT_NE(Make(0), nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClearRecords();
        Paint(c.paint_z, QOR_PAINT_FILL, QOR_EMIT_BACK_BUFFER, 0, 0, 639, 479, red);
        Event(c.event_z, QOR_SURFACE_BACK_CLEARED, 0, 0, 639, 479, white);
        KelvoTexture *out = Frame();
        ASSERT_NE(out, nullptr);
        std::vector<int> p = Pixel(out, 10, 10);
        EXPECT_EQ(IsRed(p), c.red_stays) << p[0] << "," << p[1] << "," << p[2];
        if (!c.red_stays) {
            EXPECT_TRUE(IsWhite(p));
        }
    }
    // Two paints of equal order keep the order they were recorded in.
    ClearRecords();
    // With equal z the later red must cover the earlier white, which holds only if the merge is
    // stable within one array.
    Paint(5, QOR_PAINT_FILL, QOR_EMIT_BACK_BUFFER, 0, 0, 639, 479, white);
    Paint(5, QOR_PAINT_FILL, QOR_EMIT_BACK_BUFFER, 0, 0, 639, 479, red);
    EXPECT_TRUE(IsRed(Pixel(Frame(), 30, 30)));
}

// The classic frame is presented from a plain 8-bit texture of the game's pixels; the HD picture
// goes over it and must show the same colours, not the game's pixels decoded once more from sRGB
// (the pilot prompt came out as a dark copy of the classic one). Each picture is presented alone,
// as the window presents it, onto an sRGB target like the swap chain.
TEST_F(FrontendReplay, ThePicturePresentsAtTheClassicFramesBrightness)
{
    // The colours are neither black nor full white, because 0 and 255 are the same with or without
    // an sRGB decoding and would hide a second one. In 5-6-5 the grey 0x8410 is red 16 of 31,
    // green 32 of 63 and blue 16 of 31.
    struct Case {
        const char *name;
        uint16_t colour;
    } cases[] = {
        {"the pilot registry's dark blue backdrop", 0x10C6},
        {"a middle grey", 0x8410},
        {"a light yellow", 0xFFE8},
    };
    ASSERT_NE(Make(0), nullptr);
    // 64 x 36 has the 16:9 shape of the 1920 x 1080 destination used below, so the layer covers
    // the whole target.
    KelvoTexture *screen = render_test::MakeTarget(64, 36, KELVO_TEXTURE_FORMAT_BGRA8_SRGB);
    ASSERT_NE(screen, nullptr);
    // Presents one texture layer over the whole window and reads the middle of the picture.
    auto presented = [&](KelvoTexture *texture, int32_t blend) {
        KelvoTextureLayerDesc layer = {};
        layer.texture = texture;
        layer.destination = {0, 0, 1920, 1080};
        layer.blend_mode = blend;
        // Submissions are cleared before and after, so no layer from an earlier picture is blended
        // under or over this one.
        Kelvo_ClearRenderSubmissions();
        EXPECT_NE(Kelvo_SubmitTextureLayer(&layer), 0u);
        EXPECT_EQ(KelvoRender_PresentInto(screen), 1) << Kelvo_RenderLastError();
        Kelvo_ClearRenderSubmissions();
        std::vector<uint8_t> bytes = render_test::ReadBytes(screen);
        // Row 18, column 32 is the centre of the 64 x 36 target. The pictures are one flat colour,
        // so scaling them cannot change this pixel.
        size_t at = ((size_t)18 * 64 + 32) * 4;
        return std::vector<int>{bytes[at + 2], bytes[at + 1], bytes[at]};  // BGRA
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t rgba[4];
        // The classic texture is built from the same conversion of the 16-bit colour that the
        // game's pixels go through, which makes it the reference for the HD picture.
        QorSnapshotExport_ColorToRgba(c.colour, rgba);
        KelvoTextureDesc desc = {64,
                                 48,
                                 1,
                                 KELVO_TEXTURE_FORMAT_RGBA8,
                                 KELVO_TEXTURE_USAGE_SAMPLED | KELVO_TEXTURE_USAGE_UPLOAD,
                                 0,
                                 "classic frame"};
        KelvoTexture *classic = Kelvo_CreateTexture(&desc);
        ASSERT_NE(classic, nullptr);
        std::vector<uint8_t> pixels;
        for (int i = 0; i < 64 * 48; i++) pixels.insert(pixels.end(), rgba, rgba + 4);
        KelvoTextureUpload upload = {};
        upload.texture = classic;
        upload.width = 64;
        upload.height = 48;
        upload.pixels = pixels.data();
        upload.pitch = 64 * 4;
        upload.pixel_format = KELVO_PIXEL_FORMAT_ABGR8888;
        ASSERT_EQ(Kelvo_UploadTextureData(&upload), 1) << Kelvo_RenderLastError();
        std::vector<int> expected = presented(classic, KELVO_BLEND_OPAQUE);
        // The classic texture can go here because presented() has already drawn it and read the
        // result back.
        Kelvo_DestroyTexture(classic);

        ClearRecords();
        Paint(1, QOR_PAINT_FILL, QOR_EMIT_BACK_BUFFER, 0, 0, 639, 479, c.colour);
        KelvoTexture *out = Frame();
        ASSERT_NE(out, nullptr);
        // The HD picture is blended premultiplied. With alpha 255 that reduces to source +
        // destination x 0, so the result compares directly with the opaque classic layer.
        std::vector<int> got = presented(out, KELVO_BLEND_PREMULTIPLIED);
        // Two steps of tolerance leave room for rounding in the two paths, while a second sRGB
        // decoding moves a middle grey by far more.
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(got[i], expected[i], 2) << "channel " << i << ": the game's " << (int)rgba[i] << " shows as "
                                                << got[i] << " in HD and " << expected[i] << " in the classic frame";
    }
    Kelvo_DestroyRenderTarget(screen);
}

TEST_F(FrontendReplay, ARestoreAfterTheFramePresentedEventDoesNothing)
{
    ASSERT_NE(Make(0), nullptr);
    // With restore on, back-buffer paints do not reach the screen target, so it stays black
    // through both rounds and a restore that takes effect shows as black.
    snapshot_->restore_enabled = 1;
    for (bool presented : {true, false}) {
        SCOPED_TRACE(presented);
        ClearRecords();
        Paint(1, QOR_PAINT_FILL, QOR_EMIT_BACK_BUFFER, 0, 0, 639, 479, red);
        // Paint at 1, presented at 2, restore at 3: the restore comes too late and red stays.
        // Without the presented event the restore at 3 copies the black screen target over the
        // red.
        if (presented) Event(2, QOR_SURFACE_PRESENTED);
        Event(3, QOR_SURFACE_RESTORED);
        std::vector<int> p = Pixel(Frame(), 5, 5);
        if (presented) {
            EXPECT_TRUE(IsRed(p));
        } else {
            EXPECT_EQ(p, black_pixel) << "the screen target, still black, is copied back";
        }
    }
}

TEST_F(FrontendReplay, RecordsReachTheScreenTargetByTheirSurfaceAndTheRestoreFlag)
{
    // Each case paints once and then plays an empty frame. The first frame shows whether the
    // surface reaches the output, the second whether the paint was written to the screen target.
    struct Case {
        const char *name;
        uint8_t restore, target;
        bool kept;  // still shown on the next frame, which records nothing
    } cases[] = {
        {"back buffer with restore: this frame only", 1, QOR_EMIT_BACK_BUFFER, false},
        {"back buffer without restore: kept", 0, QOR_EMIT_BACK_BUFFER, true},
        {"off-screen surface: kept", 1, QOR_EMIT_OFFSCREEN, true},
        {"external surface: not on the output", 1, QOR_EMIT_EXTERNAL_BUFFER, false},
    };
    ASSERT_NE(Make(0), nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        snapshot_->restore_enabled = c.restore;
        // Kinds 1 and 5 alternate, so each case differs from the one before and starts on a black
        // screen, even after a case whose red was kept.
        snapshot_->scene_kind = snapshot_->scene_kind == 1 ? 5 : 1;  // a new scene kind clears
        ClearRecords();
        Paint(1, QOR_PAINT_FILL, c.target, 0, 0, 639, 479, red);
        EXPECT_EQ(IsRed(Pixel(Frame(), 8, 8)), c.target != QOR_EMIT_EXTERNAL_BUFFER);
        ClearRecords();
        EXPECT_EQ(IsRed(Pixel(Frame(), 8, 8)), c.kept);
    }
    // The external surface is shown through event 6: the part from x0 + dx on, and the part left
    // of it from y0 + dy down.
    ClearRecords();
    Paint(1, QOR_PAINT_FILL, QOR_EMIT_EXTERNAL_BUFFER, 0, 0, 639, 479, red);
    // The last two arguments are dx 320 and dy 240, which at 64 x 48 are column 32 and row 24.
    // Pixel (48, 8) lies right of the column, (8, 40) left of it but below the row, and (8, 8) in
    // neither part.
    Event(2, QOR_SURFACE_BRIEFING_SELECTION, 0, 0, 639, 479, 320, 240);
    KelvoTexture *out = Frame();
    EXPECT_TRUE(IsRed(Pixel(out, 48, 8)));
    EXPECT_TRUE(IsRed(Pixel(out, 8, 40)));
    EXPECT_EQ(Pixel(out, 8, 8), black_pixel) << "left of x0 + dx and above y0 + dy";
}

// The picture says it is opaque (so that nothing under it need be drawn) only while every pixel
// of it is: translucent paints blend over the opaque screen, but the external surface, cleared
// transparent and shown without blending, leaves see-through pixels until a new scene's clear.
TEST_F(FrontendReplay, ThePictureIsOpaqueUntilTheExternalSurfaceIsShown)
{
    ASSERT_NE(Make(0), nullptr);
    // The smallest alpha over the whole picture, so a single see-through pixel is enough to
    // contradict the renderer's claim. It starts at 255 and steps through the fourth byte of each
    // pixel.
    auto least_alpha = [](KelvoTexture *picture) {
        std::vector<uint8_t> bytes = render_test::ReadBytes(picture);
        int least = 255;
        for (size_t i = 3; i < bytes.size(); i += 4) least = bytes[i] < least ? bytes[i] : least;
        return least;
    };
    snapshot_->restore_enabled = 1;
    // A translucent fill and an opaque one, each over a part of the screen: the untouched rest has
    // to be opaque as well, from the cleared screen below.
    Paint(1, QOR_PAINT_TRANSLUCENT_FILL, QOR_EMIT_BACK_BUFFER, 0, 0, 319, 479, red);
    Paint(2, QOR_PAINT_FILL, QOR_EMIT_BACK_BUFFER, 400, 0, 639, 239, white);
    KelvoTexture *out = Frame();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(least_alpha(out), 255);
    EXPECT_EQ(QorRemasterFrontend_PictureIsOpaque(out), 1);
    // The answer belongs to the picture Render returned. The screen target and null both give 0,
    // so a caller may ask about a texture that is not the front end's.
    EXPECT_EQ(QorRemasterFrontend_PictureIsOpaque(QorRemasterFrontend_ScreenTarget()), 0) << "not the picture";
    EXPECT_EQ(QorRemasterFrontend_PictureIsOpaque(nullptr), 0);

    ClearRecords();
    Event(1, QOR_SURFACE_BRIEFING_VIEWPORT);
    // No paint in this test targets the external surface, so showing it brings its transparent
    // pixels into the picture and the claim has to turn to 0.
    Event(2, QOR_SURFACE_BRIEFING_SELECTION, 0, 0, 639, 479, 320, 240);
    out = Frame();
    EXPECT_LT(least_alpha(out), 255);
    EXPECT_EQ(QorRemasterFrontend_PictureIsOpaque(out), 0);

    snapshot_->scene_kind = 5;  // a new scene clears the screen
    ClearRecords();
    out = Frame();
    EXPECT_EQ(least_alpha(out), 255);
    EXPECT_EQ(QorRemasterFrontend_PictureIsOpaque(out), 1);
}

// A frame records nothing over the kept screen: its picture is the screen target's bytes as they
// stand, copied and not drawn (no draw pushes its uniforms).
TEST_F(FrontendReplay, AFrameWithoutRecordsIsTheScreenTargetsBytesUnshaded)
{
    ASSERT_NE(Make(0), nullptr);
    snapshot_->restore_enabled = 0;  // kept on the screen target
    // 32 stripes, 40 wide and 20 apart, overlap and start 7 lower each time; every third one is
    // translucent. The last reaches x = 660 and is cut at the clip. Its colour, 31 x 2111 + 977 =
    // 66418, wraps to 882 in 16 bits.
    for (int i = 0; i < 32; ++i)
        Paint((uint32_t)i + 1, i % 3 ? QOR_PAINT_FILL : QOR_PAINT_TRANSLUCENT_FILL, QOR_EMIT_BACK_BUFFER,
              (int16_t)(i * 20), (int16_t)(i * 7), (int16_t)(i * 20 + 40), 479, (uint16_t)(i * 2111u + 977u));
    ASSERT_NE(Frame(), nullptr);
    snapshot_->restore_enabled = 1;
    ClearRecords();
    // The first frame drew the stripes and pushed uniforms, so the counters are zeroed to measure
    // the second frame by itself.
    g_kelvo.render_stats = {};
    KelvoTexture *out = Frame();
    ASSERT_NE(out, nullptr);
    KelvoRenderDataStats stats;
    Kelvo_GetRenderDataStats(&stats);
    EXPECT_EQ(stats.uniform_bytes, 0u) << "a draw";
    const std::vector<uint8_t> picture = render_test::ReadBytes(out),
                               screen = render_test::ReadBytes(QorRemasterFrontend_ScreenTarget());
    ASSERT_EQ(picture.size(), screen.size());
    int differ = 0, colours = 0;
    for (size_t i = 0; i < picture.size(); ++i) differ += picture[i] != screen[i];
    // Counts pixels whose colour differs from the one before, alpha left out. This guards the
    // comparison above: two blank textures would also be equal byte for byte.
    for (size_t i = 4; i < screen.size(); i += 4) colours += memcmp(&screen[i], &screen[i - 4], 3) != 0;
    EXPECT_EQ(differ, 0) << "bytes unlike the screen target's";
    EXPECT_GT(colours, 32) << "the screen holds the painted stripes";
}

// Frames of records alone are composed in part (the cells last frame's records drew restored
// from the screen target, only they and this frame's handed on): each picture is byte for byte
// the one a whole composition makes of the same records (a screen save pushed and popped first
// makes the frame composed whole).
TEST_F(FrontendReplay, AFrameComposedInPartShowsWhatAWholeCompositionShows)
{
    ASSERT_NE(Make(0), nullptr);
    snapshot_->restore_enabled = 0;  // stripes kept on the screen target
    // Stripes 30 wide every 40 leave black gaps of 10. Cells restored from the wrong place, or not
    // at all, then show up as differing bytes.
    for (int i = 0; i < 16; ++i)
        Paint((uint32_t)i + 1, QOR_PAINT_FILL, QOR_EMIT_BACK_BUFFER, (int16_t)(i * 40), 0, (int16_t)(i * 40 + 30), 479,
              (uint16_t)(i * 4099u + 31u));
    ASSERT_NE(Frame(128, 96), nullptr);
    // From here the records last one frame, so each new frame has to take back what the previous
    // one drew.
    snapshot_->restore_enabled = 1;
    // The records depend on step and z alone, so calling this twice with the same arguments gives
    // identical input to both compositions.
    auto records = [&](int step, uint32_t z) {
        // Small marks that move each frame, a line and a translucent box over the stripes.
        for (int k = 0; k < 6; ++k) {
            // The remainders keep the marks on the screen: x is at most 619 + 9 = 628 and y at
            // most 459 + 5 = 464. For step 1, k = 1 gives x = 150 and y = 98.
            const int16_t x = (int16_t)((k * 97 + step * 53) % 620), y = (int16_t)((k * 61 + step * 37) % 460);
            Paint(z++, k % 2 ? QOR_PAINT_PIXEL : QOR_PAINT_FILL, QOR_EMIT_BACK_BUFFER, x, y, (int16_t)(x + 9),
                  (int16_t)(y + 5), white);
        }
        Paint(z++, QOR_PAINT_LINE, QOR_EMIT_BACK_BUFFER, (int16_t)(step * 30), 400, 600, (int16_t)(20 + step * 10),
              red);
        Paint(z++, QOR_PAINT_TRANSLUCENT_FILL, QOR_EMIT_BACK_BUFFER, 300, (int16_t)(step * 40), 420,
              (int16_t)(step * 40 + 50), red);
    };
    for (int step = 0; step < 5; ++step) {
        SCOPED_TRACE(step);
        ClearRecords();
        // z starts at 3 here too, although 1 and 2 are free, so the two snapshots differ in
        // nothing but the pushed and popped save.
        records(step, 3);
        KelvoTexture *out = Frame(128, 96);
        ASSERT_NE(out, nullptr);
        const std::vector<uint8_t> in_part = render_test::ReadBytes(out);
        ClearRecords();
        // Pushing the screen and popping it at once leaves the pixels as they were. The pair
        // changes how the frame is composed, not what it shows.
        Event(1, QOR_SURFACE_STATE_PUSHED);
        Event(2, QOR_SURFACE_STATE_POPPED);
        records(step, 3);
        out = Frame(128, 96);
        ASSERT_NE(out, nullptr);
        const std::vector<uint8_t> whole = render_test::ReadBytes(out);
        ASSERT_EQ(in_part.size(), whole.size());
        int differ = 0;
        for (size_t i = 0; i < whole.size(); ++i) differ += in_part[i] != whole[i];
        EXPECT_EQ(differ, 0) << "bytes unlike the whole composition's";
        // The same records once more, composed whole after the pushed save: the next frame is in
        // part again.
        ClearRecords();
        records(step, 3);
        ASSERT_NE(Frame(128, 96), nullptr);
    }
}

TEST_F(FrontendReplay, AResizeKeepsThePictureAndAChangeOfSceneKindClearsIt)
{
    ASSERT_NE(Make(0), nullptr);
    // With restore off the red is written to the screen target, which is what a resize has to
    // carry over.
    snapshot_->restore_enabled = 0;
    Paint(1, QOR_PAINT_FILL, QOR_EMIT_BACK_BUFFER, 0, 0, 319, 479, red);
    // The capture starts before the first frame, because the 64x48 line is logged when that size
    // is first used.
    LogCapture log;
    ASSERT_TRUE(IsRed(Pixel(Frame(64, 48), 10, 10)));
    ClearRecords();
    KelvoTexture *bigger = Frame(128, 96);
    ASSERT_NE(bigger, nullptr);
    EXPECT_EQ(bigger->width, 128);
    // In the 128 wide picture the classic left half ends at column 63, so column 60 is red and
    // column 70 black: the kept screen was scaled, not copied into a corner.
    EXPECT_TRUE(IsRed(Pixel(bigger, 60, 90))) << "the left half, stretched";
    EXPECT_EQ(Pixel(bigger, 70, 10), black_pixel);
    EXPECT_EQ(log.Count("frontend render size: 64x48"), 1);
    EXPECT_EQ(log.Count("frontend render size: 128x96"), 1);
    // Textures replaced by the resize are set aside rather than destroyed at once, as earlier work
    // may still use them. The next frame, at an unchanged size, brings the count back to 0.
    EXPECT_EQ(QorRemasterFrontend_ReleasedCount(), 4) << "the old targets and picture wait a frame";
    snapshot_->scene_kind = 4;
    EXPECT_EQ(Pixel(Frame(128, 96), 10, 10), black_pixel);
    EXPECT_EQ(QorRemasterFrontend_ReleasedCount(), 0);
}

TEST_F(FrontendReplay, ScreenSavesNestEightDeepAndAPopOnAnEmptyStackChangesNothing)
{
    ASSERT_NE(Make(0), nullptr);
    // Restore is off so that the red of the first frame is still on the screen when the second
    // frame saves it.
    snapshot_->restore_enabled = 0;
    // A pop with nothing saved leaves the picture alone.
    Paint(1, QOR_PAINT_FILL, QOR_EMIT_BACK_BUFFER, 0, 0, 639, 479, red);
    Event(2, QOR_SURFACE_STATE_POPPED);
    EXPECT_TRUE(IsRed(Pixel(Frame(), 20, 20)));
    EXPECT_EQ(QorRemasterFrontend_SavedRegionDepth(), 0);
    // A saved region comes back at its place when popped.
    ClearRecords();
    // The push has z 1 and the white paint z 2, so the save holds the red. The save then outlives
    // its frame and is popped by the next one.
    Event(1, QOR_SURFACE_STATE_PUSHED, 0, 0, 319, 239);
    Paint(2, QOR_PAINT_FILL, QOR_EMIT_BACK_BUFFER, 0, 0, 639, 479, white);
    EXPECT_TRUE(IsWhite(Pixel(Frame(), 5, 5)));
    EXPECT_EQ(QorRemasterFrontend_SavedRegionDepth(), 1);
    ClearRecords();
    Event(1, QOR_SURFACE_STATE_POPPED);
    KelvoTexture *out = Frame();
    // The saved quarter covers 32 x 24 pixels at this size. (5, 5) is inside and turns red again,
    // while (40, 30) is outside and keeps the white.
    EXPECT_TRUE(IsRed(Pixel(out, 5, 5)));
    EXPECT_TRUE(IsWhite(Pixel(out, 40, 30)));
    EXPECT_EQ(QorRemasterFrontend_SavedRegionDepth(), 0);
    // Eight saves nest; the ninth is ignored with one line, once until shutdown.
    LogCapture log;
    // Depth carries over between frames. The first round fills the eight places and drops the
    // ninth save; in the second the stack is already full and nine more are dropped, yet the
    // message is not repeated.
    for (int round = 0; round < 2; round++) {
        ClearRecords();
        for (uint32_t i = 0; i < 9; i++) Event(i + 1, QOR_SURFACE_STATE_PUSHED, 0, 0, 9, 9);
        ASSERT_NE(Frame(), nullptr);
        EXPECT_EQ(QorRemasterFrontend_SavedRegionDepth(), 8);
    }
    EXPECT_EQ(log.Count("screen save stack overflow"), 1);
}

// At 1920 x 1080 (three target pixels a classic column, 2.25 a row) a region saved and restored
// comes back whole: its first and last scaled column and row, and nothing beyond them.
TEST_F(FrontendReplay, ARegionSavedAtOutputResolutionComesBackToItsLastColumnAndRow)
{
    // The edges come from scaling x0 and x1 + 1, rounding each and taking one off the end. Rows
    // 101 to 200 give 101 x 2.25 = 227.25, so 227, and 201 x 2.25 = 452.25, so 452 and a last row
    // of 451. For rows 1 to 2 the end is 6.75, rounded to 7, so the last row is 6.
    const struct {
        const char *what;
        int16_t x0, y0, x1, y1;
        int first_x, first_y, last_x, last_y;  // target pixels, inclusive
    } cases[] = {
        {"the whole screen", 0, 0, 639, 479, 0, 0, 1919, 1079},
        {"rows rounded at both ends", 100, 101, 199, 200, 300, 227, 599, 451},
        {"the bottom-right corner", 600, 440, 639, 479, 1800, 990, 1919, 1079},
        {"two classic pixels", 1, 1, 2, 2, 3, 2, 8, 6},
    };
    ASSERT_NE(Make(0), nullptr);
    snapshot_->restore_enabled = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        snapshot_->scene_kind = snapshot_->scene_kind == 1 ? 5 : 1;  // a new scene kind clears
        ClearRecords();
        Paint(1, QOR_PAINT_FILL, QOR_EMIT_BACK_BUFFER, 0, 0, 639, 479, red);
        // The save sits between the red and the white paint, so after the pop red marks what was
        // restored and white what was not.
        Event(2, QOR_SURFACE_STATE_PUSHED, c.x0, c.y0, c.x1, c.y1);
        Paint(3, QOR_PAINT_FILL, QOR_EMIT_BACK_BUFFER, 0, 0, 639, 479, white);
        ASSERT_NE(Frame(1920, 1080), nullptr);
        ASSERT_EQ(QorRemasterFrontend_SavedRegionDepth(), 1);
        ClearRecords();
        Event(1, QOR_SURFACE_STATE_POPPED);
        KelvoTexture *out = Frame(1920, 1080);
        ASSERT_NE(out, nullptr);
        // The picture is over 8 MB at this size, so it is read back once and sampled from memory.
        const std::vector<uint8_t> bytes = render_test::ReadBytes(out);
        auto at = [&](int x, int y) {
            const size_t i = ((size_t)y * 1920 + (size_t)x) * 4;
            return std::vector<int>{bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]};
        };
        const int mid_x = (c.first_x + c.last_x) / 2, mid_y = (c.first_y + c.last_y) / 2;
        const struct {
            // The middle of each edge plus two opposite corners: a region that is short by one
            // column or row fails on at least one of these points.
            int x, y;
        } inside[] = {{c.first_x, mid_y}, {c.last_x, mid_y},    {mid_x, c.first_y},
                      {mid_x, c.last_y},  {c.last_x, c.last_y}, {c.first_x, c.first_y}};
        for (const auto &p : inside) EXPECT_TRUE(IsRed(at(p.x, p.y))) << "restored at " << p.x << ", " << p.y;
        const struct {
            // The direct neighbours of the four edges, which catch a restore that is one pixel too
            // large.
            int x, y;
        } outside[] = {{c.first_x - 1, mid_y}, {c.last_x + 1, mid_y}, {mid_x, c.first_y - 1}, {mid_x, c.last_y + 1}};
        for (const auto &p : outside) {
            // Neighbours off the target do not exist: the whole screen has none left to test, and
            // the bottom-right corner keeps its left and upper ones.
            if (p.x < 0 || p.y < 0 || p.x >= 1920 || p.y >= 1080) continue;
            EXPECT_TRUE(IsWhite(at(p.x, p.y))) << "untouched at " << p.x << ", " << p.y;
        }
    }
}

TEST_F(FrontendReplay, DrawsShowTheirPictureAndAnInvertedSourceRectangleIsSkipped)
{
    // The picture file is in place before Make, and the name is given before Sync, so the sync can
    // tie the id menu/logo to it.
    Ktx2("frontres/menu/sprites/logo.ktx2", 16, 8);
    ASSERT_NE(Make(0), nullptr);
    Name("menu/logo", "logo.bmp");
    Sync();
    struct Case {
        const char *name;
        uint8_t has_rect;
        int16_t rect[4];
        bool drawn;
    } cases[] = {
        {"whole picture", 0, {0, 0, 0, 0}, true},
        {"a source rectangle", 1, {0, 0, 7, 3}, true},
        {"an inverted source rectangle", 1, {7, 0, 0, 3}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClearRecords();
        // A new scene kind clears the screen, so a sprite kept from the previous case cannot make
        // the skipped one look drawn.
        snapshot_->scene_kind = snapshot_->scene_kind == 1 ? 5 : 1;
        QorSnapshotDraw &d = snapshot_->draws[snapshot_->draw_count++];
        d = {};
        d.z = 1;
        d.kind = QOR_DRAW_SPRITE;
        snprintf(d.resource_id, sizeof d.resource_id, "menu/logo");
        d.frame_width = 16;
        d.frame_height = 8;
        d.dest_x = 100;
        d.dest_y = 100;
        d.has_source_rect = c.has_rect;
        // The rectangle is given by its corners despite the names source_w and source_h. {0, 0, 7,
        // 3} runs from column 0 to 7, while {7, 0, 0, 3} ends left of where it starts and is
        // skipped.
        d.source_x = c.rect[0], d.source_y = c.rect[1], d.source_w = c.rect[2], d.source_h = c.rect[3];
        WholeScreen(d.clip);
        // At 640 x 480 a classic pixel is one target pixel, so (102, 102) lies inside both the 16
        // x 8 picture and its 8 x 4 part placed at (100, 100).
        KelvoTexture *out = Frame(640, 480);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(Pixel(out, 102, 102) != black_pixel, c.drawn);
        EXPECT_EQ(Pixel(out, 98, 98), black_pixel);
        EXPECT_EQ(Pixel(out, 97, 101), black_pixel) << "nothing left of the destination";
    }
}

TEST_F(FrontendReplay, ClassicClipsScaleUnlessTheyCoverTheWholeScreen)
{
    // The output is x, y, width and height, from inclusive corners at a scale of 2.25. For {10,
    // 20, 19, 29} the left edge 22.5 rounds to 23 and the right is 20 x 2.25 = 45, so the width is
    // 22. The top is 45 and the bottom 67.5 rounds to 68, so the height is 23.
    struct Case {
        int16_t clip[4];
        int clipped;
        int32_t out[4];
    } cases[] = {
        {{0, 0, 639, 479}, 0, {0, 0, 0, 0}},
        {{-5, -5, 700, 500}, 0, {0, 0, 0, 0}},
        {{1, 0, 639, 479}, 1, {2, 0, 1438, 1080}},  // round(2.25) = 2
        {{10, 20, 19, 29}, 1, {23, 45, 22, 23}},    // halves round away from zero
    };
    for (const Case &c : cases) {
        // Left without a value on purpose of the comparison below: for a clip that covers the
        // screen the function returns 0 and must still write four zeros.
        int32_t out[4];
        EXPECT_EQ(QorRemasterText_ScaleClassicClip(c.clip, 2.25f, 2.25f, out), c.clipped);
        EXPECT_EQ(std::vector<int32_t>(out, out + 4), std::vector<int32_t>(c.out, c.out + 4)) << c.clip[0];
    }
}

TEST_F(FrontendReplay, FrontendGlyphsKeepTheirClassicSize)
{
    Font12();
    ASSERT_NE(Make(0), nullptr);
    Sync();
    KelvoDrawList *list = KelvoDrawList_Create(8);
    // The list is begun without a texture to draw to, as the test reads the recorded entries and
    // nothing is rendered. 1280 x 960 makes the classic scale exactly 2.
    KelvoDrawList_Begin(list, nullptr, 1280, 960, 0, nullptr);
    QorSnapshotGlyph g = {};
    g.font = 12;
    g.character = 'A';
    g.x = 100;
    g.y = 50;
    g.colour = white;
    WholeScreen(g.clip);
    EXPECT_EQ(QorRemasterText_AddFrontendGlyph(list, assets_, &g, 1280, 960), 1);
    ASSERT_EQ(list->count, 1);
    // The payload begins with the destination as x, y, width and height. Classic (100, 50) becomes
    // (200, 100), and 8 page pixels / 4 x 2 gives a side of 4.
    const float *dest = (const float *)list->records[0].payload;
    EXPECT_FLOAT_EQ(dest[0], 200.0f);
    EXPECT_FLOAT_EQ(dest[1], 100.0f);
    EXPECT_FLOAT_EQ(dest[2], 4.0f) << "8 glyph pixels at scale 4 are 2 classic pixels";
    EXPECT_FLOAT_EQ(dest[3], 4.0f);
    EXPECT_EQ(list->records[0].scissor[2], 0) << "the whole-screen clip is no clip";
    // The font holds the single code 'A', so 'B' adds no record and returns 0. An unknown font
    // number below does the same rather than failing the frame.
    g.character = 'B';
    EXPECT_EQ(QorRemasterText_AddFrontendGlyph(list, assets_, &g, 1280, 960), 0) << "outside the font";
    g.character = 'A';
    g.font = 15;
    EXPECT_EQ(QorRemasterText_AddFrontendGlyph(list, assets_, &g, 1280, 960), 0) << "no such font";
    KelvoDrawList_Destroy(list);
}

TEST_F(FrontendReplay, SubtitlesNeedABackBufferGlyphAndFitA43Overlay)
{
    Font12();
    ASSERT_NE(Make(0), nullptr);
    Sync();
    snapshot_->scene_kind = 3;
    // Marks the case that records no glyph, so it must differ from the surface values used in the
    // other rows.
    const uint8_t no_glyph = 0xFF;
    // The overlay is the largest 4:3 rectangle in the window. At 1920 x 1080 the height limits it,
    // 1080 x 4 / 3 = 1440; at 800 x 1200 the width does, 800 x 3 / 4 = 600. A glyph off the back
    // buffer or of colour 0 does not count as a subtitle, so there is no overlay.
    struct Case {
        const char *name;
        uint8_t target;
        uint16_t colour;
        int32_t w, h;
        int32_t overlay_w, overlay_h;  // 0: no overlay
    } cases[] = {
        {"no glyph", no_glyph, 0, 1920, 1080, 0, 0},
        {"a back-buffer glyph at 1920 x 1080", QOR_EMIT_BACK_BUFFER, white, 1920, 1080, 1440, 1080},
        {"an off-screen glyph", QOR_EMIT_OFFSCREEN, white, 1920, 1080, 0, 0},
        {"an external glyph", QOR_EMIT_EXTERNAL_BUFFER, white, 1920, 1080, 0, 0},
        {"a glyph of colour 0", QOR_EMIT_BACK_BUFFER, 0, 1920, 1080, 0, 0},
        {"a tall window", QOR_EMIT_BACK_BUFFER, white, 800, 1200, 800, 600},
        // The overlay is presented by its plain 8-bit format, as the classic frame is: a coloured
        // subtitle must hold the game's own bytes, not one sRGB decoding darker.
        {"a grey glyph", QOR_EMIT_BACK_BUFFER, 0x8410, 1920, 1080, 1440, 1080},
        {"a light yellow glyph", QOR_EMIT_BACK_BUFFER, 0xFFE8, 1920, 1080, 1440, 1080},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClearRecords();
        if (c.target != no_glyph) {
            QorSnapshotGlyph &g = snapshot_->glyphs[snapshot_->glyph_count++];
            g = {};
            g.target = c.target;
            g.font = 12;
            g.character = 'A';
            g.x = 320;
            g.y = 400;
            g.colour = c.colour;
            WholeScreen(g.clip);
        }
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        KelvoTexture *overlay = QorRemasterCutscene_Render(cb, snapshot_.get(), assets_, c.w, c.h);
        // The buffer is submitted also when no overlay came back, since it was acquired either
        // way.
        EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
        ASSERT_EQ(overlay != nullptr, c.overlay_w != 0);
        if (!overlay) continue;
        EXPECT_EQ(overlay->width, c.overlay_w);
        EXPECT_EQ(overlay->height, c.overlay_h);
        float sx = (float)c.overlay_w / 640.0f, sy = (float)c.overlay_h / 480.0f;
        uint8_t rgba[4];
        QorSnapshotExport_ColorToRgba(c.colour, rgba);
        // The glyph is 2 classic pixels wide from (320, 400), so (321, 401) is near its middle. At
        // a scale of 2.25 it spans columns 720 to 724.5 and the sample is column 722, clear of the
        // edges.
        std::vector<int> glyph = Pixel(overlay, (int)(321 * sx), (int)(401 * sy));
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(glyph[i], rgba[i], 2) << "the glyph's channel " << i << ": the game's " << (int)rgba[i];
        EXPECT_EQ(glyph[3], 255) << "the glyph is opaque";
        EXPECT_EQ(Pixel(overlay, 10, 10), (std::vector<int>{0, 0, 0, 0})) << "transparent elsewhere";
    }
}

// ---- Flight strings over a font without a GPU texture ----

struct TextFont {
    // A blank texture that gives the atlas a page to point at; the layout needs the pointer and
    // the tables, not pixels. The atlas points into this object, so a TextFont has to stay where
    // it was built and must not be copied.
    KelvoTexture page = {};
    std::vector<KelvoFontGlyph> glyphs;
    KelvoFontAtlas atlas = {};
    // Codes first..first+count-1, each glyph 8 x 8 with the given advance.
    TextFont(uint16_t first, uint16_t count, uint16_t advance)
    {
        for (uint16_t i = 0; i < count; i++) glyphs.push_back({(uint16_t)(i * 8), 0, 8, 8, advance});
        atlas.texture = &page;
        atlas.pageWidth = 8 * count;
        atlas.pageHeight = 8;
        atlas.firstCode = first;
        atlas.glyphCount = count;
        // Advances are in units of this size, so text of size 10 scales them by 10 / 8: an advance
        // of 4 becomes 5.
        atlas.emSize = 8;
        atlas.glyphs = glyphs.data();
    }
};

TEST(RemasterText, AdvancesFollowTheFontsTableOrTheFallbacks)
{
    TextFont zero('A', 2, 0), wide('A', 2, 4);
    // Literals with an escape are split because a hex escape in C++ takes in every hex digit that
    // follows: "\x41B" would be read as one character. The trailing 254 has no code after it and
    // lies outside this font, so it adds 0.6 x 10 to the 5 of A.
    struct Case {
        const KelvoFontAtlas *font;
        const char *text;
        float size, width;
    } cases[] = {
        {&zero.atlas, "AB", 10.0f, 10.0f},  // 0.5 x 10 each
        {&wide.atlas, "AB", 10.0f, 10.0f},  // 4 x 10 / 8 each
        {&wide.atlas, "AZ", 10.0f, 11.0f},  // Z outside the range: 0.6 x 10
        {nullptr, "AB", 10.0f, 12.0f},      // no font
        {&wide.atlas,
         "A\xFE\x41"
         "B",
         10.0f, 10.0f},                           // an escape adds nothing
        {&wide.atlas, "A\x01\x1F", 10.0f, 5.0f},  // control bytes are skipped
        {&wide.atlas, "A\xFE", 10.0f, 11.0f},     // a trailing 254 is a character
        {&wide.atlas, "AB", 0.0f, 0.0f},
        {&wide.atlas, nullptr, 10.0f, 0.0f},
    };
    for (const Case &c : cases) EXPECT_FLOAT_EQ(QorRemasterText_MeasureFlightString(c.font, c.text, c.size), c.width);
}

TEST(RemasterText, FlightStringsAlignAndAnEscapeChangesOnlyTheColour)
{
    // The range reaches 254 so that the escape byte itself has a glyph; an escape wrongly drawn as
    // text would then add a record.
    TextFont font('A', 190, 4);  // 'A' to 254
    KelvoDrawList *list = KelvoDrawList_Create(16);
    const uint32_t argb = 0xFF808080;
    for (int32_t align : {QOR_TEXT_ALIGN_LEFT, QOR_TEXT_ALIGN_CENTER, QOR_TEXT_ALIGN_RIGHT}) {
        SCOPED_TRACE(align);
        // The list is begun anew for each alignment, so record 0 is the A of this round.
        KelvoDrawList_Begin(list, nullptr, 100, 100, 0, nullptr);
        // Three records for five bytes: 254 and the code after it are used up as a colour change.
        // The text size equals the font's em size, so each advance is exactly 4.
        ASSERT_EQ(QorRemasterText_AddFlightString(list, &font.atlas,
                                                  "AB\xFE\x41"
                                                  "C",
                                                  50.0f, 0.0f, 8.0f, align, argb, nullptr),
                  3);
        const float *a = (const float *)list->records[0].payload;
        const float *c = (const float *)list->records[2].payload;
        // The width is 3 x 4 = 12, so centred text starts at 50 - 6 = 44 and right-aligned text at
        // 50 - 12 = 38.
        float start = align == QOR_TEXT_ALIGN_LEFT ? 50.0f : align == QOR_TEXT_ALIGN_CENTER ? 44.0f : 38.0f;
        EXPECT_FLOAT_EQ(a[0], start);
        EXPECT_FLOAT_EQ(c[0], start + 8.0f) << "the escape took no room";
        if (align == QOR_TEXT_ALIGN_RIGHT) {
            EXPECT_FLOAT_EQ(c[0] + 4.0f, 50.0f) << "the last advance ends at x";
        }
        EXPECT_FLOAT_EQ(a[8], ((const float *)list->records[1].payload)[8]) << "A and B share the colour";
        float escaped[4];
        // The expected colour follows the escape's path: the code selects a palette index, the
        // palette gives an ARGB value, and that is turned into premultiplied linear floats, as
        // found from payload element 8 on.
        QorRemasterText_ArgbToPremultipliedLinear(
            QorSnapshotExport_FlightPaletteColor((uint8_t)QorSnapshotExport_FlightColorCodePaletteIndex(0x41)),
            escaped);
        for (int k = 0; k < 4; k++) EXPECT_FLOAT_EQ(c[8 + k], escaped[k]);
    }
    // A trailing 254 draws as a character.
    KelvoDrawList_Begin(list, nullptr, 100, 100, 0, nullptr);
    // With no code after it, 254 cannot be an escape. The font has a glyph for it, so both
    // characters give a record.
    EXPECT_EQ(QorRemasterText_AddFlightString(list, &font.atlas, "A\xFE", 0, 0, 8.0f, 0, argb, nullptr), 2);
    float colour[4];
    // White is 1.0 in linear light and alpha is 0x80 / 255 = 0.502, so each colour channel times
    // alpha equals alpha itself. Alpha is taken as it stands, without an sRGB decoding.
    QorRemasterText_ArgbToPremultipliedLinear(0x80FFFFFF, colour);
    EXPECT_NEAR(colour[0], 0.502f, 0.001f) << "premultiplied";
    EXPECT_FLOAT_EQ(colour[3], colour[0]);
    KelvoDrawList_Destroy(list);
}

}  // namespace
