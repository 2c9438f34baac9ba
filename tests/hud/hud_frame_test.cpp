// The HUD frame: the layout at two scales, the player defaults by mission kind, the software
// path's resources and cockpit masks built from writer-made covers, the toggles and the per-frame
// orders of update and render.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "classic_render/render_scene_core.h"
#include "classic_render/renderer.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "formats/dat_writer.h"
#include "formats/file_tree.h"
#include "frontend/frontend_color.h"
#include "gamedata/qor_dat.h"
#include "gamedata/sprite_resource.h"
#include "host/flight_task.h"
#include "host/runtime/file_io.h"
#include "hud/hud.h"
#include "hud/hud_support.h"
#include "options/game_config.h"
#include "platform/kelvo.h"
#include "support/flight_world.h"
#include "support/test_support.h"

namespace {

using namespace flight_world;

// Names reported through g_hudTraceHook, in call order. Tests clear it just before the call they
// measure, so setup calls do not count.
std::vector<std::string> trace;
void Note(const char *name) { trace.push_back(name); }

// Fixture for both drawing paths. It starts on the hardware path at 640 x 480 and scale 1;
// SoftwareScreen() switches to the software path. Sprites, screen and pilot have to be in place
// before Hud_InitHUD, which builds its layout, buffers and masks from them.
class HudFrame : public World {
   protected:
    void SetUp() override
    {
        World::SetUp();
        g_useHardware3D = 1;
        g_flightRenderToFrontend = 0;
        g_flightHudScaleFactor = 1.0f;
        g_screenWidth = 640, g_screenHeight = 480;
        trace.clear();
        g_hudTraceHook = Note;
    }
    void TearDown() override
    {
        // The sprite groups and the file system are global and would otherwise reach the next
        // test, along with a root directory that belongs to this fixture.
        SpriteResource_FreeGroups();
        File_SetVfs(nullptr);
        g_useHardware3D = 1;
        g_flightRenderToFrontend = 1;
        // These point into the screen vector, which is destroyed with the fixture.
        g_surfacePixels = g_swFramebufferBase = g_flightSwFramebufferBase = nullptr;
        g_filmPlaybackMode = 0;
        g_filmOverlayActive = 0;
        g_filmOverlayMfdVisible = 1;
        for (int32_t &e : g_hudElementEnabled) e = 1;
        World::TearDown();
    }
    // A cover sprite of the HUD group: opaque from column `from` to the sprite's right edge.
    static formats::DatImage Cover(uint16_t id, uint16_t w, uint16_t h, uint16_t from)
    {
        formats::DatImage image;
        image.kind = 7;
        image.width = w, image.height = h;
        image.group_id = HUD_SPRITE_GROUP, image.image_id = id;
        // Two palette entries: black at 0 and white at 1. Opaque and clear pixels both use entry 1
        // and differ only in their second value.
        image.palette = {0, 0, 0, 63, 63, 63};
        // Row by row, a colour index and an opacity. A cover 40 wide with from at 10 has 10 clear
        // and 30 opaque pixels in a row.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.pixels.push_back({1, (uint8_t)(x >= from ? 255 : 0)});
        return image;
    }
    // Writes a data file with one sprite group plus the catalogue that names it, then loads the
    // catalogue. The root has to be set first, as the catalogue is looked up through it. A failed
    // ASSERT leaves only this helper, not the calling test.
    void LoadGroup(const std::vector<formats::DatImage> &images)
    {
        ASSERT_TRUE(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, dir.path().c_str()));
        File_SetVfs(Kelvo_GetVfs());
        ASSERT_TRUE(formats::WriteFile(dir.path(), "HUD.DAT", formats::DatFile({{HUD_SPRITE_GROUP, images}}, 1)));
        ASSERT_TRUE(formats::WriteText(dir.path(), "Resdata.txt", "HUD.DAT\r\n"));
        ASSERT_EQ(SpriteResource_LoadCatalog("Resdata.txt"), 0);
    }
    // The software path drawing into a W x H screen of its own.
    std::vector<uint16_t> &SoftwareScreen(int16_t w, int16_t h)
    {
        // Filling the vector may move its storage, so the global pointers are taken afterwards.
        screen.assign((size_t)w * h, 0);
        g_screenWidth = w, g_screenHeight = h;
        g_surfacePixels = g_swFramebufferBase = g_flightSwFramebufferBase = (uint8_t *)screen.data();
        // The pitch counts bytes: 640 pixels of 16 bits give 1280.
        g_surfacePitch = w * 2;
        g_useHardware3D = 0;
        return screen;
    }
    // Puts the player in a craft at slot 5 of group 0. Without this call there is no craft, and
    // the software path then builds no masks.
    PlayerRecord *Pilot()
    {
        group_craft(5, 0);
        return fly(5);
    }
    velmora_test::TempDir dir;
    // Owns the pixels the framebuffer globals point to, so it must live as long as the HUD draws.
    std::vector<uint16_t> screen;
};

// The demo's MFD frames hold the pane's text at both scales: the hardware pair (sheet frames 1 at
// twice the scale and 2, centred at the frame offset) and the software frames (sprites
// 10000-10300 at the screen's side) reach past the text's first and last columns.
TEST_F(HudFrame, TheDemoMfdFramesHoldThePanesText)
{
    ASSERT_TRUE(velmora_test::WriteDemoData(dir.path()));
    std::ifstream in(dir.Join("SPRITES.DAT"), std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Returns widths in the order of the ids asked for. An id that is not in the group keeps width
    // 0.
    auto widths = [&](int16_t group, std::vector<int32_t> ids) {
        Qor2dFrameSet set = {};
        char err[128] = "";
        EXPECT_EQ(Qor2d_DatAppendGroup(file.data(), file.size(), group, &set, err, sizeof err), 1) << err;
        std::vector<int32_t> out(ids.size(), 0);
        for (int32_t i = 0; i < set.count; i++)
            for (size_t k = 0; k < ids.size(); k++)
                if (set.frames[i].image_id == ids[k]) out[k] = set.frames[i].width;
        // Only the widths are kept, so the frames can be released here.
        Qor2dFrameSet_Free(&set);
        return out;
    };
    const std::vector<int32_t> sheet = widths(12000, {1, 2}), sprites = widths(HUD_SPRITE_GROUP, {10000, 10100});
    // The product is above zero only if all four sprites were found.
    ASSERT_GT(sheet[0] * sheet[1] * sprites[0] * sprites[1], 0);
    for (float s : {1.0f, 1.5f}) {
        SCOPED_TRACE(s);
        g_flightHudScaleFactor = s;
        Hud_InitHUD();
        // Both are columns inside the text, hence the -1. The frames have to reach strictly beyond
        // them.
        const int32_t first = g_hudMfdTextInsetX, last = g_hudMfdTextInsetX + g_hudMfdPaneWidth - 1;
        const float centre = (float)g_hudMfdFrameSideOffsetX;
        // Frame 1 is drawn at twice the scale, so half of its drawn width is its full width times
        // s. Frame 2 is drawn at the plain scale and keeps the division by 2.
        const float outer = sheet[0] * s, inner = sheet[1] * s / 2;  // half widths
        EXPECT_LT(centre - outer, first);
        EXPECT_LT(centre - inner, first);
        EXPECT_GT(centre + inner, last);
        EXPECT_GT(centre + outer, last);
        if (s == 1.0f) {  // the software sprites are not scaled
            // A software sprite starts at column 0, so its last column is w - 1.
            for (int32_t w : sprites) EXPECT_GT(w - 1, last);
        }
    }
}

// Checks the layout at two sizes. The panel at the bottom is centred and stands on the lower edge:
// (640 - 240) / 2 = 200 and 480 - 125 = 355, then (960 - 360) / 2 = 300 and 720 - 187 = 533.
TEST_F(HudFrame, LayoutFollowsScreenAndScale)
{
    struct Case {
        int16_t w, h;
        float s;
        // The message panes keep a fixed distance from the centre column whatever the scale: sys_x
        // is 85 and 245, both 235 to the left of columns 320 and 480.
        int32_t mfd_w, mfd_h, cmd_w, cmd_h, cmd_x, cmd_y, sys_x, sys_y, fg_x, fg_y, ready_x, ready_y;
        int32_t radar_left, radar_right;
        uint16_t clamp;
        int32_t pip_spacing;
    } cases[] = {
        {640, 480, 1.0f, 177, 120, 240, 125, 200, 355, 85, 63, 130, 320, 110, 35, 114, 114, 42, 10},
        {960, 720, 1.5f, 265, 180, 360, 187, 300, 533, 245, 95, 290, 480, 270, 52, 171, 169, 63, 15},
    };
    for (const Case &c : cases) {
        // Set before Hud_InitHUD, which reads screen size and scale and stores the finished
        // positions.
        g_screenWidth = c.w, g_screenHeight = c.h;
        g_flightHudScaleFactor = c.s;
        Hud_InitHUD();
        const int32_t got[] = {g_hudMfdPaneWidth,
                               g_hudMfdPaneHeight,
                               g_hudCmdPanelWidth,
                               g_hudCmdPanelHeight,
                               g_hudCmdPanelOriginX,
                               g_hudCmdPanelOriginY,
                               g_hudSystemMessagePaneX,
                               g_hudSystemMessagePaneY,
                               g_hudFlightGroupMessagePaneX,
                               g_hudFlightGroupMessagePaneY,
                               g_hudReadyMessagePaneX,
                               g_hudReadyMessagePaneY,
                               g_hudRadarFrameLeftOffsetX,
                               g_hudRadarFrameRightOffsetX};
        // Must list its values in the same order as got, since a failure names only the index.
        const int32_t want[] = {c.mfd_w, c.mfd_h, c.cmd_w, c.cmd_h,   c.cmd_x,   c.cmd_y,      c.sys_x,
                                c.sys_y, c.fg_x,  c.fg_y,  c.ready_x, c.ready_y, c.radar_left, c.radar_right};
        for (size_t i = 0; i < sizeof want / sizeof want[0]; ++i)
            EXPECT_EQ(got[i], want[i]) << "value " << i << " at scale " << c.s;
        EXPECT_EQ(g_radarEllipseClampRadius, c.clamp);
        EXPECT_EQ(g_hudPowerPipSpacingY, c.pip_spacing) << "rounded";
        EXPECT_EQ(g_hudCenterX, c.w / 2);
    }
    // Cleared by hand so the radius from the second case does not stay behind.
    g_radarEllipseClampRadius = 0;
}

// Options 0 and 1 change only the right page, while option 3 sets 4 and 5 for both sides, even for
// kind 2, whose left page is otherwise 2.
TEST_F(HudFrame, PlayerDefaultsFollowTheMissionKind)
{
    struct Case {
        uint8_t kind, flag, left, right;
    } cases[] = {{4, 0, 4, 1}, {4, 1, 4, 0}, {2, 0, 2, 1}, {2, 3, 4, 5}};
    for (const Case &c : cases) {
        g_missionHeader.missionKind = c.kind;
        g_missionHeader.missionKindOption = c.flag;
        // One player starts with the HUD off, so a 1 afterwards must have been written by the init
        // and not simply left there.
        g_players[3].hud.hudOn = 0;
        g_players[3].hudRestore = 0;
        Hud_InitHUD();
        for (int i = 0; i < MISSION_MAX_PLAYERS; ++i) {
            const PlayerHudState &h = g_players[i].hud;
            // Index 1 is the left side and 2 the right. The unary plus widens the byte so that a
            // failure prints a number and not a character.
            EXPECT_EQ(+h.mfdPageBySide[1], c.left) << "kind " << int(c.kind) << " flag " << int(c.flag);
            EXPECT_EQ(+h.mfdPageBySide[2], c.right);
            EXPECT_EQ(+h.savedMfdPageBySide[1], c.left);
            EXPECT_EQ(+h.savedMfdPageBySide[2], c.right);
            EXPECT_EQ(+h.hudOn, 1);
            EXPECT_EQ(+g_players[i].hudRestore, 1) << "the HUD the external view gives back";
            EXPECT_EQ(+h.activeMfdSide, 1);
            EXPECT_EQ(+g_players[i].commandMenuRowItemCount[0], 9);
            EXPECT_EQ(+g_players[i].commandMenuRowItemCount[8], 2);
        }
    }
}

// On the hardware path the software buffers stay null, so both calls to free have to cope with
// having nothing to release.
TEST_F(HudFrame, HardwarePathAllocatesNothingAndFreeIsSafeTwice)
{
    Pilot();
    Hud_InitHUD();
    EXPECT_EQ(g_cockpitMaskRle, nullptr);
    EXPECT_EQ(g_hudTexBuffers[0], nullptr);
    EXPECT_EQ(g_hudFpsCountPixels, nullptr);
    Hud_FreeHUDResources();
    Hud_FreeHUDResources();
    EXPECT_EQ(g_cockpitMaskRle, nullptr);
}

// Follows a cover from its sprite through the run-length mask to the scene spans the renderer
// keeps for a row.
TEST_F(HudFrame, MasksOfWriterMadeCoversComeBackAsTheRenderersSpans)
{
    // Region 0's cover at (0, 0) opaque from column 10; region 1's at (531, 0) is wider than
    // the room left and is cut at the screen's edge. The others are missing and skipped.
    LoadGroup({Cover(20200, 40, 3, 10), Cover(20100, 200, 2, 0)});
    SoftwareScreen(640, 480);
    Pilot();
    Hud_InitHUD();
    ASSERT_NE(g_cockpitMaskRle, nullptr);
    EXPECT_EQ(g_defaultHudDrawTarget.pixels, (uint8_t *)screen.data());
    // clipRight is one past the last column, whereas lastRow2 is the last row itself.
    EXPECT_EQ(g_defaultHudDrawTarget.clipRight, 640);
    EXPECT_EQ(g_defaultHudDrawTarget.lastRow2, 479);
    EXPECT_NE(g_hudTexBuffers[18], nullptr);
    // A row free of panels: three runs of 255, 255 and 130 and the closing byte.
    const std::vector<uint8_t> free_row = {3, 0, 255, 0, 255, 0, 130, 255};
    size_t at = 0;
    // A row is a count n, n pairs of a clear and a masked length, and a closing byte: 2 + 2n
    // bytes. The covers touch rows 0 to 2, so three steps lead to row 3, whose runs 255 + 255 +
    // 130 make up the full 640 columns.
    for (int row = 0; row < 3; ++row) at += 2 + 2 * g_cockpitMaskRle[at];
    EXPECT_EQ(std::vector<uint8_t>(g_cockpitMaskRle + at, g_cockpitMaskRle + at + 8), free_row);

    // The span heads live in these buffers, so they come before RenderScene_Initialize, which
    // turns the mask into spans.
    sw3d_InitSceneBuffers();
    RenderScene_Initialize(1);
    struct Row {
        int row;
        // Pairs of first column and one past the last. The second cover would reach 731 and ends
        // at 640; it is two rows high, so row 2 keeps only the span from 10 to 40.
        std::vector<std::pair<int, int>> spans;
    } rows[] = {{0, {{10, 40}, {531, 640}}}, {1, {{10, 40}, {531, 640}}}, {2, {{10, 40}}}, {3, {}}};
    for (const Row &r : rows) {
        std::vector<std::pair<int, int>> got;
        for (SceneSpan *s = g_scanlineSpanHeads[r.row]; s; s = s->next) got.push_back({s->first_x, s->end_x});
        EXPECT_EQ(got, r.spans) << "row " << r.row;
    }
    EXPECT_EQ(g_sceneMaskErrorRows, 0);

    // The left panel group off: its region's spans go.
    Hud_UpdateHUDMask(0, 0);
    // Changing the mask does not touch spans that already exist, so the scene is set up again to
    // take them from the new mask.
    RenderScene_Initialize(1);
    EXPECT_EQ(g_scanlineSpanHeads[2], nullptr);
    // Stops the test before the next line would follow a null pointer.
    ASSERT_NE(g_scanlineSpanHeads[0], nullptr);
    EXPECT_EQ(g_scanlineSpanHeads[0]->first_x, 531);
    Hud_FreeHUDResources();
    EXPECT_EQ(g_cockpitMaskRle, nullptr);
    EXPECT_EQ(g_hudTexBuffers[0], nullptr);
    Hud_UpdateHUDMask(0, 1);  // no mask: nothing happens
}

// A run covers at most 255 pixels. A row of 640 needs 3 runs and 8 bytes, which over 480 rows is
// 3840; a row of 1920 needs 8 runs and 18 bytes, which over 1080 rows is 19440.
TEST_F(HudFrame, MaskStreamIsSizedFromTheScreen)
{
    struct Case {
        int16_t w, h;
        int32_t bytes;
    } cases[] = {{640, 480, 3840}, {1920, 1080, 19440}};
    for (const Case &c : cases) {
        LoadGroup({});
        SoftwareScreen(c.w, c.h);
        Pilot();
        Hud_InitHUD();
        EXPECT_EQ(g_cockpitMaskRleSize, c.bytes) << c.w;
        // The buffer may be larger than the stream, but never smaller.
        EXPECT_GE(g_cockpitMaskRleCapacity, c.bytes);
        EXPECT_EQ(g_cockpitMaskRle[c.bytes - 1], 255);
        // Both are released before the next round loads the group again and asks for a buffer of
        // another size.
        Hud_FreeHUDResources();
        SpriteResource_FreeGroups();
    }
}

// Pilot() is left out on purpose, so there is no craft to take a cockpit from. The mask update at
// the end must return without a bitmap to work on.
TEST_F(HudFrame, WithoutACraftNoMasksAreBuilt)
{
    LoadGroup({Cover(20200, 4, 1, 0)});
    SoftwareScreen(640, 480);
    Hud_InitHUD();
    EXPECT_EQ(g_cockpitMaskBitmap, nullptr);
    EXPECT_NE(g_hudCmdTexPixels, nullptr) << "the panes are still there";
    Hud_UpdateHUDMask(0, 1);
}

TEST_F(HudFrame, MapViewSetsItsPagesAndRestoreBringsTheSavedOnesBack)
{
    PlayerRecord *p = Pilot();
    Hud_InitHUD();
    PlayerHudState *h = &p->hud;
    // Live and saved pages start equal, with values the map view does not use, so any later
    // difference comes from the calls under test.
    h->mfdPageBySide[1] = h->savedMfdPageBySide[1] = 3;
    h->mfdPageBySide[2] = h->savedMfdPageBySide[2] = 5;
    Hud_EnterPlayerMapView(g_localPlayer);
    EXPECT_EQ(+h->mfdPageBySide[1], 8);
    EXPECT_EQ(+h->mfdPageBySide[2], 2);
    // The saved pages are what the way back depends on, so entering the map must leave them alone.
    EXPECT_EQ(+h->savedMfdPageBySide[1], 3);
    EXPECT_EQ(+h->savedMfdPageBySide[2], 5);
    EXPECT_EQ(+p->mapViewMode, 255);
    Hud_RestorePlayerHudState(g_localPlayer);
    // The test leaves the map mode itself; the checks around it are about the pages only.
    p->mapViewMode = 0;
    EXPECT_EQ(+h->mfdPageBySide[1], 3);
    EXPECT_EQ(+h->mfdPageBySide[2], 5);

    // Entering with only the left shown brings the right up without touching its saved copy.
    Hud_ToggleMfdSide(g_localPlayer, 2);
    // Outside the map a toggle also updates the saved copy, and this is why the restore below
    // hides the right side again.
    EXPECT_EQ(+h->savedRightMfdShown, 0);
    Hud_EnterPlayerMapView(g_localPlayer);
    EXPECT_EQ(+h->rightMfdShown, 1);
    EXPECT_EQ(+h->savedRightMfdShown, 0);
    Hud_RestorePlayerHudState(g_localPlayer);
    EXPECT_EQ(+h->rightMfdShown, 0);
}

// The steps form one sequence, each starting from the state the last one left, so their order
// matters. The first relies on the init state with both sides shown and the left one active.
TEST_F(HudFrame, MfdSideToggles)
{
    PlayerRecord *p = Pilot();
    Hud_InitHUD();
    PlayerHudState *h = &p->hud;
    struct Step {
        int32_t side;
        uint8_t left, right, active;
    } steps[] = {
        {2, 1, 0, 1},  // right off: the left stays active
        {1, 0, 0, 0},  // left off with the right hidden: no side
        {2, 0, 1, 2},  // right on: active
        {1, 1, 1, 1},  // left on: active
        {1, 0, 1, 2},  // left off: the right takes over
    };
    for (const Step &s : steps) {
        Hud_ToggleMfdSide(g_localPlayer, s.side);
        EXPECT_EQ(+h->leftMfdShown, s.left);
        EXPECT_EQ(+h->rightMfdShown, s.right);
        EXPECT_EQ(+h->activeMfdSide, s.active);
        EXPECT_EQ(+h->savedActiveMfdSide, s.active) << "outside the map the saved copies follow";
        EXPECT_EQ(+h->savedLeftMfdShown, s.left);
    }
    Hud_ForceHudRefresh(g_localPlayer, 1);
    EXPECT_EQ(+h->activeMfdSide, 1);
    // In the map view the refresh to side 2 may change the live side only; the saved one stays 1
    // for the return to the cockpit.
    p->mapViewMode = 1;
    Hud_ForceHudRefresh(g_localPlayer, 2);
    EXPECT_EQ(+h->savedActiveMfdSide, 1) << "never written in the map view";
    p->mapViewMode = 0;
    Hud_ToggleMfdOverlay(g_localPlayer);
    EXPECT_EQ(+h->mfdOverlayOn, 1);
    // With the HUD off the second toggle must do nothing. If it worked, the overlay would drop
    // back to 0.
    h->hudOn = 0;
    Hud_ToggleMfdOverlay(g_localPlayer);
    EXPECT_EQ(+h->mfdOverlayOn, 1) << "only while the HUD is on";
}

// Uses one pixel of a region to stand for the whole of it, and follows these through the side, HUD
// and film switches.
TEST_F(HudFrame, SoftwareTogglesMoveTheMasks)
{
    LoadGroup({Cover(20500, 8, 2, 0), Cover(20600, 8, 2, 0), Cover(20200, 4, 1, 0)});
    SoftwareScreen(640, 480);
    PlayerRecord *p = Pilot();
    Hud_InitHUD();
    // One byte per pixel, 1 where the scene is kept out. The pointer is taken once, so the toggles
    // have to change this bitmap in place.
    const uint8_t *m = g_cockpitMaskBitmap;
    auto left_mfd = [&] { return m[335 * 640 + 0]; };
    // Row 335, column 441, where the right cover begins; the left one begins at column 0 of the
    // same row.
    auto right_mfd = [&] { return m[335 * 640 + 441]; };
    auto left_panel = [&] { return m[0]; };
    EXPECT_EQ(left_mfd(), 1);
    Hud_ToggleMfdSide(g_localPlayer, 1);
    EXPECT_EQ(left_mfd(), 0);
    EXPECT_EQ(right_mfd(), 1);
    Hud_SetHudEnabled(g_localPlayer, 0);
    EXPECT_EQ(+p->hud.hudOn, 0);
    EXPECT_EQ(left_panel(), 0);
    EXPECT_EQ(right_mfd(), 0);
    Hud_SetHudEnabled(g_localPlayer, 1);
    EXPECT_EQ(left_panel(), 1);
    EXPECT_EQ(right_mfd(), 1);
    // Turning the HUD on again brings back only what was showing: the left side was hidden earlier
    // and remains so.
    EXPECT_EQ(left_mfd(), 0);
    // The film overlay claims both places whatever the side switches say; taking it away returns
    // to those switches.
    Hud_SetFilmOverlayMfdVisible(1);
    EXPECT_EQ(left_mfd(), 1);
    Hud_SetFilmOverlayMfdVisible(0);
    EXPECT_EQ(left_mfd(), 0) << "the hidden left MFD loses its region again";
    EXPECT_EQ(right_mfd(), 1);
}

// Compares the full list of draw calls for a view, so an extra, missing or moved call fails alike.
// The order matters because later parts are drawn over earlier ones.
TEST_F(HudFrame, RenderOrderPerView)
{
    PlayerRecord *p = Pilot();
    Hud_InitHUD();
    // The text panes are traced only while visible, so they are switched on for the views that
    // should draw them.
    g_systemMessagePaneVisible = g_flightGroupMessagePaneVisible = g_readyMessagePaneVisible = 1;
    const std::vector<std::string> cockpit = {"Hud_DrawRadarFrames3D",
                                              "Hud_DrawRadars3D",
                                              "Hud_DrawRadarBlips",
                                              "Hud_DrawPowerSettings3D",
                                              "Hud_DrawLaserCharge3D",
                                              "Hud_DrawShieldStrength3D",
                                              "Hud_DrawBeamStrength3D",
                                              "Hud_DrawReticle3D",
                                              "Hud_UpdateThreatIndicators",
                                              "Hud_DrawTargetArrow3D",
                                              "Hud_DrawCMD3D",
                                              "Hud_DrawMfdFrames3D",
                                              "Hud_DrawSystemTextPane",
                                              "Hud_DrawFlightGroupTextPane",
                                              "Hud_DrawReadyMessageTextPane"};
    const std::vector<std::string> hyperspace = {
        "Hud_DrawRadarFrames3D", "Hud_DrawRadars3D",           "Hud_DrawPowerSettings3D",
        "Hud_DrawLaserCharge3D", "Hud_DrawShieldStrength3D",   "Hud_DrawBeamStrength3D",
        "Hud_DrawReticle3D",     "Hud_UpdateThreatIndicators", "Hud_DrawCMD3D",
        "Hud_DrawMfdFrames3D"};
    const std::vector<std::string> hud_off_external = {"Hud_DrawTargetArrow3D", "Hud_DrawSystemTextPane",
                                                       "Hud_DrawFlightGroupTextPane", "Hud_DrawReadyMessageTextPane",
                                                       "Hud_DetermineLockStatus"};
    const std::vector<std::string> map = {"Hud_DrawCMD3D", "Hud_DrawMfdFrames3D", "Hud_DrawSystemTextPane",
                                          "Hud_DrawFlightGroupTextPane", "Hud_DrawReadyMessageTextPane"};
    struct Case {
        const char *name;
        uint8_t hud_on, hyperspace, map;
        int16_t external;
        int32_t film;
        const std::vector<std::string> *want;
    } cases[] = {
        {"cockpit", 1, 0, 0, 0, 0, &cockpit},
        {"hyperspace leaves out blips, arrow and panes", 1, 2, 0, 0, 0, &hyperspace},
        {"HUD off in the external view", 0, 0, 0, 1, 0, &hud_off_external},
        {"map view", 1, 0, 1, 0, 0, &map},
    };
    for (const Case &c : cases) {
        p->hud.hudOn = c.hud_on;
        p->hyperspaceState = c.hyperspace;
        p->mapViewMode = c.map;
        p->camera.camExternal = c.external;
        // Dropped before the call under test, so the list holds this view's draws alone.
        trace.clear();
        Hud_RenderHud();
        EXPECT_EQ(trace, *c.want) << c.name;
    }
}

TEST_F(HudFrame, UpdateOrderInTheCockpit)
{
    PlayerRecord *p = Pilot();
    Hud_InitHUD();
    CraftRecord *c = Object_LiveCraft(p->craftSlot);
    // Flags for the systems must be set, as the craft made by Pilot() is not relied on to have
    // them.
    c->systemFlags = 0x111;  // laser, shield, beam
    c->componentFlagsWorking = 0x20;
    // Comes after the init, so only the update's own calls are compared.
    trace.clear();
    Hud_UpdateHUD();
    const std::vector<std::string> want = {"Hud_UpdateTargetInfoCache",
                                           "Hud_UpdateHUDText",
                                           "Hud_UpdateShieldPercentLabels",
                                           "Hud_UpdateWarheadCnt",
                                           "Hud_DrawHudTargetInsetIfEnabled",
                                           "Hud_UpdateCMDText",
                                           "Hud_UpdateMfdPages"};
    EXPECT_EQ(trace, want);
    EXPECT_EQ(g_hudShieldPercentLabelsInitialized, 1);
    EXPECT_GE(g_hudShieldFrontPercentCached, 0) << "the first frame prints the labels";
    EXPECT_GE(g_hudShieldRearPercentCached, 0);
}

TEST_F(HudFrame, LabelsShowOnlyWhenDue)
{
    Pilot();
    Hud_InitHUD();
    struct Case {
        const char *name;
        uint8_t recording;
        // The recording label depends on the position within the second: 1500 ms is 500 into it
        // and still dark, 2501 ms is 501 into it and lit.
        uint64_t ms;
        // The network label needs both more than one player and a ping level above 0.
        int32_t players, ping;
        int recording_label, network_label;
    } cases[] = {
        {"recording in the first half of the second", 2, 1500, 1, 0, 0, 0},
        {"recording at 501 ms", 2, 2501, 1, 0, 1, 0},
        {"not recording", 0, 2700, 1, 0, 0, 0},
        {"one player never shows the network labels", 0, 0, 1, 3, 0, 0},
        {"two players with a ping level", 0, 0, 2, 1, 0, 1},
        {"two players, no level", 0, 0, 2, 0, 0, 0},
    };
    for (const Case &c : cases) {
        g_filmRecording = c.recording;
        // The clock counts microseconds.
        g_qorElapsedUs = c.ms * 1000;
        g_flightPlayerCount = c.players;
        g_pingIndicator = c.ping;
        trace.clear();
        Hud_DrawFilmRecordingIndicator();
        Hud_DrawNetworkStatusIndicators();
        int rec = 0, net = 0;
        // Adds 1 for a matching name and 0 otherwise, so the counts also catch a label drawn
        // twice.
        for (const std::string &t : trace)
            rec += t == "Hud_DrawFilmRecordingIndicator", net += t == "Hud_DrawNetworkStatusLabels";
        EXPECT_EQ(rec, c.recording_label) << c.name;
        EXPECT_EQ(net, c.network_label) << c.name;
    }
    // These would otherwise keep the labels in later tests' traces.
    g_filmRecording = 0;
    g_qorElapsedUs = 0;
    g_pingIndicator = 0;
    g_flightPlayerCount = 1;
}

TEST_F(HudFrame, SoftwareMfdFramesChooseTheirSprites)
{
    // Each frame sprite is one pixel of its own colour; the covers too.
    std::vector<formats::DatImage> images;
    const uint16_t ids[] = {10000, 10100, 10200, 10300, 20500, 20600, 1100, 20700};
    for (int i = 0; i < 8; ++i) {
        formats::DatImage image = Cover(ids[i], 1, 1, 0);
        // Reds from 7 to 56 in steps of 7, so that a pixel's colour tells which sprite was drawn
        // there.
        image.palette = {0, 0, 0, (uint8_t)(7 * (i + 1)), 0, 0};
        images.push_back(image);
    }
    LoadGroup(images);
    SoftwareScreen(640, 480);
    PlayerRecord *p = Pilot();
    Hud_InitHUD();
    // The loader's 16-bit palette may sit on an odd address.
    auto colour_of = [](uint16_t id) {
        uint16_t c;
        // Entry 1 of the palette, as entry 0 is not used by the covers. Copying the bytes avoids a
        // misaligned 16-bit read.
        memcpy(&c, SpriteResource_GetSpritePalette16(SpriteResource_ResolveSprite(HUD_SPRITE_GROUP, id)) + 1, 2);
        return c;
    };
    struct Case {
        const char *name;
        uint8_t left, right, active, hangar;
        uint16_t left_sprite, right_sprite;
        // Row times width plus column: 479 * 640 is the bottom left pixel and 639 more the bottom
        // right. The covers go to row 335 instead, at columns 0 and 441.
        int32_t left_at, right_at;  // pixel index where each lands
    } cases[] = {
        {"left active", 1, 1, 1, 0, 10000, 10300, 479 * 640, 479 * 640 + 639},
        {"right active", 1, 1, 2, 0, 10100, 10200, 479 * 640, 479 * 640 + 639},
        {"both hidden: the covers in the mask places", 0, 0, 1, 0, 20500, 20600, 335 * 640, 335 * 640 + 441},
        {"hangar ready screen: the frames whatever the switches", 0, 0, 2, 1, 10100, 10200, 479 * 640, 479 * 640 + 639},
    };
    for (const Case &c : cases) {
        p->hud.leftMfdShown = c.left, p->hud.rightMfdShown = c.right, p->hud.activeMfdSide = c.active;
        g_inHangarReady = c.hangar;
        // Drawing clears these switches, as the last check in the loop shows, so they are set
        // again for each case.
        g_hudElementEnabled[7] = g_hudElementEnabled[8] = 1;
        // Wipes the previous case's pixels, which could otherwise pass for this one's.
        std::fill(screen.begin(), screen.end(), 0);
        Hud_DrawMfdFrames2D();
        EXPECT_EQ(screen[(size_t)c.left_at], colour_of(c.left_sprite)) << c.name;
        EXPECT_EQ(screen[(size_t)c.right_at], colour_of(c.right_sprite)) << c.name;
        EXPECT_EQ(g_hudElementEnabled[7], 0);
    }
    g_inHangarReady = 0;
    g_filmPlaybackMode = 2;
    g_hudElementEnabled[7] = 1;
    std::fill(screen.begin(), screen.end(), 0);
    Hud_DrawMfdFrames2D();
    EXPECT_EQ(screen[479 * 640], 0) << "film playback draws no ordinary frames";
    Hud_DrawFilmMfdFrames2D();
    // Side 2 is still active and the left side still hidden from the last case, yet the left film
    // frame appears.
    EXPECT_EQ(screen[479 * 640], colour_of(10100)) << "the film forms are always inactive";
    g_filmPlaybackMode = 0;
    g_hudElementEnabled[0] = 1;
    Hud_DrawCMD2D();
    EXPECT_EQ(screen[479 * 640 + 320], colour_of(1100));
    // Without the panel its place is filled by a cover, which begins at column 194 of row 359 and
    // not at the bottom centre.
    g_hudElementEnabled[0] = 0;
    Hud_DrawCMD2D();
    EXPECT_EQ(screen[359 * 640 + 194], colour_of(20700)) << "the cover in the panel's place";
}

// Runs the demo data through the same path as the small covers: sprites, masks, spans, then
// drawing.
TEST_F(HudFrame, DemoCoversMaskTheCockpit)
{
    ASSERT_EQ(velmora_test::WriteDemoData(dir.path()), 1);
    ASSERT_TRUE(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, dir.path().c_str()));
    File_SetVfs(Kelvo_GetVfs());
    ASSERT_EQ(SpriteResource_LoadCatalog("Resdata.txt"), 0);
    SoftwareScreen(640, 480);
    Pilot();
    Hud_InitHUD();
    sw3d_InitSceneBuffers();
    RenderScene_Initialize(1);
    struct Row {
        int row;
        // Row 100 is masked at both sides with a gap from 109 to 531, row 250 is free, and row 400
        // is masked over its full width.
        std::vector<std::pair<int, int>> spans;
    } rows[] = {{100, {{0, 109}, {531, 640}}}, {250, {}}, {400, {{0, 640}}}};
    for (const Row &r : rows) {
        std::vector<std::pair<int, int>> got;
        for (SceneSpan *s = g_scanlineSpanHeads[r.row]; s; s = s->next) got.push_back({s->first_x, s->end_x});
        EXPECT_EQ(got, r.spans) << "row " << r.row;
    }
    // The panels are drawn where the masks keep the scene out.
    Hud_RenderHud();
    // The buffer started out zeroed, so any other value here was drawn by the HUD.
    EXPECT_NE(screen[479 * 640 + 320], 0) << "the targeting computer's frame";
    EXPECT_NE(screen[479 * 640 + 5], 0) << "the left MFD frame";
}

std::string drawn;
// Takes the place of the glyph drawing and collects the characters, so a test can compare the text
// without looking at pixels.
int32_t DrawChar(uint8_t c)
{
    drawn += (char)c;
    return 1;
}

TEST_F(HudFrame, FrameRateReadoutAveragesSamplesOneToFour)
{
    Hud_InitHUD();
    // Sample 0 stands apart on purpose: the other four give (10 + 20 + 30 + 40) / 4 = 25, while
    // counting the 100 as well would give 40.
    const float samples[5] = {100, 10, 20, 30, 40};
    memcpy(g_fpsSampleHistory, samples, sizeof samples);
    // Different values from 1 to 6, so the expected text also proves the order in which they are
    // printed.
    g_flightRenderStatVertCount = 1, g_flightRenderStatTriCount = 2;
    g_flightRenderStatTexSwitches = 3, g_flightRenderStatStateChanges = 4;
    g_flightRenderStatBytesPurged = 5, g_flightRenderStatTexMemUsedBytes = 6;
    g_flightRenderStatTexCreateFailed = 1;
    g_flightDrawCharFn = DrawChar;
    struct Case {
        // In mode 2 the software path falls back to the plain rate, without the render counters.
        int32_t hardware, mode;
        const char *text;
        uint8_t colour;
    } cases[] = {
        {1, 1, "25.0  FPS", 78},
        {1, 2, "25.0 1 2 3 4", 78},
        {1, 3, "25.0 5 6", 78},
        {0, 2, "25.0  FPS", 67},
    };
    for (const Case &c : cases) {
        if (!c.hardware) {
            SoftwareScreen(640, 480);  // exactly the screen: the readout's blit must stay inside
            // The first init ran on the hardware path, which allocates no buffers, so the software
            // case needs another.
            Hud_InitHUD();
        }
        g_useHardware3D = c.hardware;
        g_flightFpsOverlayMode = c.mode;
        drawn.clear();
        Hud_DrawFpsOverlay();
        EXPECT_EQ(drawn, c.text) << "mode " << c.mode;
        EXPECT_EQ(+g_flightTextColorIndex, +FlightText_ColorIndexForCode(c.colour)) << "colour letter " << c.colour;
    }
    g_flightDrawCharFn = nullptr;
    g_flightFpsOverlayMode = 0;
    g_flightRenderStatTexCreateFailed = 0;
}

// One player uses the first setting and two players the second. The 9 lies past the end of the
// choices and is brought down to 4.
TEST_F(HudFrame, ColoursFollowTheGameSettings)
{
    g_gameConfig.hud_color[0] = 2, g_gameConfig.hud_color[1] = 9;
    for (int32_t players : {1, 2}) {
        g_flightPlayerCount = players;
        Hud_InitHUD();
        const uint32_t n = players == 1 ? 2 : 4;  // a choice past the last takes the last
        EXPECT_EQ(g_hudColors[0], FrontendColor_GetIndexed((int32_t)n)) << players;
        EXPECT_EQ(g_hudColors[1], g_hudCompanionColors[n]) << players;
    }
    EXPECT_EQ(g_hudCompanionColors[1], 0xFFF06B00u);
    // Back to the first colour, since the settings are shared by the whole test program.
    g_gameConfig.hud_color[0] = g_gameConfig.hud_color[1] = 0;
}

// The craft's offset applies only in state 19, outside the map and for the local player. For the
// local player the other cases set 0; another player's change leaves the projection alone.
TEST_F(HudFrame, ViewStateSetsTheCockpitOffset)
{
    PlayerRecord *p = Pilot();
    Object_LiveCraft(p->craftSlot)->modelDefIndex = 3;
    g_modelDefs[3].cockpitViewOffset = -12;
    struct Case {
        int32_t state, player;
        uint8_t map;
        int16_t offset;
    } cases[] = {{19, 0, 0, -12}, {18, 0, 0, 0}, {19, 0, 1, 0}, {19, 1, 0, 0}};
    for (const Case &c : cases) {
        // A marker value that tells an offset set to 0 from one that was not written.
        g_projOffsetY = 99;
        p->mapViewMode = c.map;
        Hud_SetHudViewState(c.state, c.player);
        EXPECT_EQ(+g_players[c.player].camera.hudViewState, c.state);
        EXPECT_EQ(+g_players[c.player].camera.hudByte2941, c.state) << "both copies";
        EXPECT_EQ(g_projOffsetY, c.player == 0 ? c.offset : 99) << "state " << c.state << " map " << int(c.map);
    }
    g_projOffsetY = 0;
    g_projOffsetYf = 0;
}

// Kept apart from trace because it is fed by the flight hook, which reports other calls than the
// HUD hook.
std::vector<std::string> flight_calls;
void FlightNote(const char *name) { flight_calls.push_back(name); }

// With the mission end pending, rendering updates the tone and draws nothing, with the overlay on
// or off.
TEST_F(HudFrame, MissionEndStopsTheTargetingTone)
{
    PlayerRecord *p = Pilot();
    Hud_InitHUD();
    g_flightTraceHook = FlightNote;
    for (uint8_t overlay : {0, 1}) {
        p->hud.mfdOverlayOn = overlay;
        // Set in each round, so the second does not depend on what rendering did with the flag.
        g_flightMissionEndPending = 1;
        flight_calls.clear();
        trace.clear();
        Hud_RenderHud();
        EXPECT_EQ(flight_calls, (std::vector<std::string>{"Hud_RenderHud", "fsfx_UpdateTargetingTone"}));
        EXPECT_TRUE(trace.empty()) << "nothing else is drawn";
    }
    g_flightMissionEndPending = 0;
    g_flightTraceHook = nullptr;
}

TEST_F(HudFrame, RecordingLabelText)
{
    Hud_InitHUD();
    const char *saved = g_strPanelStrings[8];
    g_strPanelStrings[8] = "REC";
    g_filmRecording = 2;
    // 750 ms lies in the second half of the second, when the label is lit; at 0 nothing would be
    // drawn.
    g_qorElapsedUs = 750000;
    g_flightDrawCharFn = DrawChar;
    drawn.clear();
    Hud_DrawFilmRecordingIndicator();
    EXPECT_EQ(drawn, "REC");
    EXPECT_EQ(+g_flightTextColorIndex, +FlightText_ColorIndexForCode(74));
    g_flightDrawCharFn = nullptr;
    // The panel strings are global, so the borrowed entry is handed back.
    g_strPanelStrings[8] = saved;
    g_filmRecording = 0;
    g_qorElapsedUs = 0;
}

}  // namespace
