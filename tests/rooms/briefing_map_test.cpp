// The briefing map over small pictures of its own: projection, easing, grid density, the
// highlight phases, label shading, the region wipe, the craft selection and what pausing freezes.
#include "rooms/briefing_map.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "classic_render/sw3d.h"
#include "flight/flight_trace.h"
#include "formats/file_tree.h"
#include "formats/opt_writer.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_screen_support.h"
#include "frontend/frontend_text.h"
#include "gamedata/pilot.h"
#include "gamedata/ship_list.h"
#include "host/runtime/file_io.h"
#include "host/snapshot/snapshot.h"
#include "options/game_config.h"
#include "rooms/briefing_script.h"
#include "rooms/frontend_mission.h"
#include "rooms/model_preview.h"
#include "support/square_image.h"
#include "support/test_support.h"

namespace {

// Draws the briefing map off screen and checks it through two kinds of evidence: the records of a
// snapshot begun before each drawing (sprites, paints, glyphs, previews) and the map's own global
// state read back. The map keeps its view, icons, highlight and wipe in globals, so the cases set
// those directly, draw or animate a number of frames and compare. The first fixture lends a tiny
// ship list, mission image and square icons and puts the old ones back afterwards. Label and panel
// cases stand on a second fixture instead, as they need real text.
enum { ICON_CRAFT = 5, ICON_SIDE = 16 };

// Both rectangles start at the same corner. The centre of kArea is column 64 + 510 / 2 = 319 and
// row 81 + 293 / 2 = 227, the two numbers from which the expected positions below are worked out.
const FrontendRect kOrigin = {64, 81, 573, 419};
const FrontendRect kArea = {64, 81, 574, 374};

// Kept at namespace scope so that the trace hook's lambda can reach it without a capture.
std::vector<std::string> g_notes;

// Adds one for each exact match, so a function traced twice counts twice and one never reached
// gives 0.
int Notes(const char *name)
{
    int n = 0;
    for (const std::string &s : g_notes) n += s == name;
    return n;
}

// Owns the memory that the map's globals point into for the length of a case. Whatever SetUp
// replaces by pointer has to go back in TearDown, before the vectors are destroyed with the
// fixture.
class BriefingMap : public velmora_test::FrontendScreenTest {
   protected:
    void SetUp() override
    {
        FrontendScreenTest::SetUp();
        FrontendColor_Init();
        kept_image = g_frontendMission;
        // The buffer gets its full size before its address is handed out; resizing it later could
        // move it and leave g_frontendMission dangling. The zero fill also ends any string that a
        // case writes into it.
        image.assign(FRONTEND_MISSION_BYTES, 0);
        g_frontendMission = image.data();
        memset(&g_pilotData, 0, sizeof g_pilotData);
        ships.assign(2, ShipListEntry{});
        const int32_t icon[4] = {0, 0, ICON_SIDE - 1, ICON_SIDE - 1};
        // The icon rectangle goes in by byte offset as four 32-bit numbers. Its corners are
        // inclusive: 0 to 15 makes the 16 pixels of ICON_SIDE.
        memcpy((uint8_t *)&ships[1] + 280, icon, sizeof icon);
        ships[1].category = 1;
        // Only the two craft types used here lead to entry 1; every other type leads to entry 0,
        // which is blank.
        int32_t index[SHIP_LIST_CAPACITY] = {};
        index[ICON_CRAFT] = 1;
        index[BRIEFING_BATTLE_STATION_TYPE] = 1;
        ShipList_Lend(ships.data(), 2, index, &kept_ships);
        velmora_test::RegisterSquareImage("lgreyicon", ICON_SIDE);
        for (int r = 0; r < 5; r++)
            velmora_test::RegisterSquareImage(("lmapicon" + std::to_string(r)).c_str(), ICON_SIDE);
        g_gameConfig.sfx_datapad = 0;
        // Most cases run with this on; the case about the reveal buffers turns it off to go
        // through the images in memory.
        g_gameConfig.use_3d_hardware[0] = 1;
        g_briefingMapMinorGridColor = 1;
        g_briefingMapMajorGridColor = 2;
        g_briefingPlaybackActive = 1;
        BriefingScript_InitDefaultScript();
        g_briefingMapRegionTransitionState = 0;
        g_notes.clear();
        g_flightTraceHook = [](const char *name) { g_notes.push_back(name); };
        g_drawSurfacePtr = FrontendDisplay_LockBackBuffer();
        g_drawSurfacePitch = g_backBufferPitch;
    }
    void TearDown() override
    {
        // The hook goes first, so nothing done during the clean-up is added to g_notes.
        g_flightTraceHook = nullptr;
        FrontendDisplay_UnlockBackBuffer();
        FrontImage_FreeAllResources();
        // The list a case before found comes back whole, its type index too.
        ShipList_Restore(&kept_ships);
        g_frontendMission = kept_image;
        g_briefingPlaybackActive = 1;
        // The case that allocates these buffers leaves freeing them to this place. Setting both to
        // null keeps the next case from finding freed memory, and free accepts null when no buffer
        // was made.
        free(g_briefingPreviewImageBuffer);
        free(g_briefingSelectionImageBuffer);
        g_briefingPreviewImageBuffer = g_briefingSelectionImageBuffer = nullptr;
        BriefingScript_InitDefaultScript();
        FrontendScreenTest::TearDown();
    }
    // Fills a slot of the current region at map coordinates, not screen ones: 0, 0 appears at the
    // centre of the area while the map centre is 0. Craft and IFF are cut to 8 bits.
    static void PlaceIcon(int index, int craft, int16_t x, int16_t y, int iff = 1)
    {
        BriefingMapIcon *icon = &g_briefingMapCurrentRegionIcons[index];
        icon->craftType = (uint8_t)craft;
        icon->iff = (uint8_t)iff;
        icon->x = x;
        icon->y = y;
        icon->orientation = 0;
    }
    // One screen frame of the map with a fresh snapshot; the snapshot it wrote.
    static const QorSnapshot *Frame()
    {
        // Starting a new tick for each frame keeps the counts to that frame alone; the cases
        // compare exact numbers.
        QorSnapshot_BeginTick();
        BriefingMap_DrawViewportAndSelection(&kOrigin, &kOrigin, 0);
        return QorSnapshot_WriteCopy();
    }
    static int Sprites(const QorSnapshot *s, const char *name)
    {
        int n = 0;
        for (uint32_t i = 0; i < s->draw_count; i++) n += strcmp(s->draws[i].name, name) == 0;
        return n;
    }
    static int Paints(const QorSnapshot *s, int kind, uint32_t colour)
    {
        int n = 0;
        for (uint32_t i = 0; i < s->paint_count; i++) n += s->paints[i].kind == kind && s->paints[i].colour == colour;
        return n;
    }

    // Backing store for g_frontendMission and for the lent ship list. Neither may be resized while
    // a case runs.
    std::vector<uint8_t> image;
    std::vector<ShipListEntry> ships;
    uint8_t *kept_image = nullptr;
    ShipListSaved kept_ships = {};
};

TEST_F(BriefingMap, RectanglesProjectionAndStepping)
{
    FrontendRect area, caption;
    BriefingMap_GetAreaRect(64, 81, &area);
    BriefingMap_GetCaptionRect(64, 81, &caption);
    EXPECT_EQ(area.x0, 64);
    EXPECT_EQ(area.y1, 374);
    EXPECT_EQ(caption.y0, 375);
    EXPECT_EQ(caption.y1, 416);
    // Expected column is 319 + (x - centre) * scale / 256. For -9 at scale 32 that is -288 / 256 =
    // -1, so 318, where rounding down would give 317; for 0 with centre 512 at scale 64 it is
    // -128, so 191.
    struct Case {
        int16_t x, centre, scale, expect;
    };
    // Centre column 64 + 510 / 2 = 319; the division by 256 truncates toward zero.
    const Case cases[] = {
        {256, 0, 32, 351}, {-1, 0, 32, 319}, {-9, 0, 32, 318}, {1000, 1000, 7, 319}, {0, 512, 64, 191}};
    for (const Case &c : cases) {
        g_briefingMapCenter[0] = c.centre;
        g_briefingMapScale[0] = c.scale;
        int16_t x, y;
        BriefingMap_ProjectPointToViewport(&area, c.x, 0, &x, &y);
        EXPECT_EQ(x, c.expect) << c.x << " " << c.centre << " " << c.scale;
    }
    EXPECT_EQ(BriefingMap_StepS16TowardTarget(0, 10, 3), 3);
    EXPECT_EQ(BriefingMap_StepS16TowardTarget(9, 10, 3), 10);
    EXPECT_EQ(BriefingMap_StepS16TowardTarget(10, -5, 100), -5);
    // The distance here is 65535, more than 16 bits can hold. A difference taken in int16_t would
    // wrap and turn the step the wrong way.
    EXPECT_EQ(BriefingMap_StepS16TowardTarget(-32768, 32767, 16), -32752);
}

TEST_F(BriefingMap, ViewEasesByZoomAndPanSteps)
{
    // Each case moves either the scale or the centre and leaves the other at its target, so one
    // result can't hide an error in the other. With unit 9, a distance of 100 is under 15 x 9 =
    // 135 and moves 18, while 1000 is over it and moves 36.
    struct Case {
        int16_t scale, target_scale, centre, target_centre;
        int16_t scale_after, centre_after;
    };
    const Case cases[] = {
        {100, 50, 0, 0, 92, 0},     // far: 8
        {20, 15, 0, 0, 18, 0},      // within 11: 2
        {9, 100, 0, 0, 10, 0},      // small scale: 1
        {32, 32, 0, 100, 32, 18},   // unit 256 / 32 + 1 = 9: 2 units
        {32, 32, 0, 1000, 32, 36},  // over 15 units away: 4 units
        {32, 32, 0, 10, 32, 10},    // never past the target
        {0, 0, 0, 100, 0, 4},       // scale 0: unit 1, far away
    };
    for (const Case &c : cases) {
        g_briefingMapScale[0] = g_briefingMapScale[1] = c.scale;
        g_briefingMapTargetScale[0] = g_briefingMapTargetScale[1] = c.target_scale;
        g_briefingMapCenter[0] = c.centre;
        g_briefingMapTargetCenter[0] = c.target_centre;
        g_briefingMapCenter[1] = g_briefingMapTargetCenter[1] = 0;
        BriefingMap_AnimateViewState();
        EXPECT_EQ(g_briefingMapScale[0], c.scale_after) << c.scale << " to " << c.target_scale;
        EXPECT_EQ(g_briefingMapCenter[0], c.centre_after) << c.centre << " to " << c.target_centre;
    }
}

// The grid index of every vertical line in a colour, from its column (centre 0).
std::vector<int> VerticalLineIndices(const QorSnapshot *s, uint32_t colour, int scale)
{
    std::vector<int> k;
    for (uint32_t i = 0; i < s->paint_count; i++) {
        const QorSnapshotPaint &p = s->paints[i];
        if (p.kind != QOR_PAINT_VLINE || p.colour != colour) continue;
        // A line off the grid would be rounded to a neighbouring index by the division below, so
        // the remainder is checked first. At scale 16, column 351 gives 32 / 16 = index 2.
        EXPECT_EQ((p.x0 - 319) % scale, 0);
        k.push_back((p.x0 - 319) / scale);
    }
    return k;
}

// Major lines fall on every fourth index at all scales. Minor lines are absent below 16, fall
// halfway between the major ones from 16 to 31, and from 32 on fill the odd indices too.
TEST_F(BriefingMap, GridDensityFollowsTheScale)
{
    for (int scale : {8, 15, 16, 24, 31, 32, 48}) {
        SCOPED_TRACE(scale);
        g_briefingMapScale[0] = g_briefingMapScale[1] = scale;
        g_briefingMapTargetScale[0] = g_briefingMapTargetScale[1] = scale;
        g_briefingMapCenter[0] = g_briefingMapCenter[1] = 0;
        QorSnapshot_BeginTick();
        BriefingMap_DrawGrid(&kArea);
        const QorSnapshot *s = QorSnapshot_WriteCopy();
        const std::vector<int> minor = VerticalLineIndices(s, 1, scale), major = VerticalLineIndices(s, 2, scale);
        ASSERT_FALSE(major.empty());
        // Lines left of the centre have negative indices, and C++ gives those a negative
        // remainder. Adding 4 and reducing again brings it into 0 to 3: -3 becomes 1.
        for (int k : major) EXPECT_EQ(((k % 4) + 4) % 4, 0);
        if (scale < 16) {
            EXPECT_TRUE(minor.empty());
            continue;
        }
        ASSERT_FALSE(minor.empty());
        int odd = 0;
        for (int k : minor) {
            const int m = ((k % 4) + 4) % 4;
            EXPECT_NE(m, 0);
            if (scale < 32) {
                EXPECT_EQ(m, 2) << k;
            }
            // m is 1, 2 or 3 here, so this counts the indices next to a major line. Without the
            // count, a grid of halfway lines alone would pass at scale 32.
            odd += m % 2;
        }
        if (scale >= 32) {
            EXPECT_GT(odd, 0);
        }
        // The lines cover the area from its left edge and stop before the right one.
        for (uint32_t i = 0; i < s->paint_count; i++) {
            EXPECT_GE(s->paints[i].x0, kArea.x0);
            EXPECT_LT(s->paints[i].x0, kArea.x1);
        }
    }
}

TEST_F(BriefingMap, HighlightGhostsConvergeThenLeaveABox)
{
    PlaceIcon(3, ICON_CRAFT, 0, 0, 2);
    // The ghosts come in fours, one to a diagonal: 4 at phase 0, 16 by phase 3, back to 4 at phase
    // 11 and none from 12. The filled box joins at phase 8, so ghosts and box overlap for a while.
    // Phase -1 draws neither.
    struct Case {
        int phase, ghosts, fills;
    };
    const Case cases[] = {{0, 4, 0},  {3, 16, 0}, {4, 16, 0}, {7, 16, 0}, {8, 16, 1},
                          {11, 4, 1}, {12, 0, 1}, {80, 0, 1}, {-1, 0, 0}};
    // A ramp takes 8 entries of the table. IFF 2 uses the one that starts at 24, and the box is
    // filled with its shade 2; the IFF 1 icons of other cases use the one at 8.
    const uint32_t fill = g_textShadeRamps[24 + 2];
    for (const Case &c : cases) {
        QorSnapshot_BeginTick();
        BriefingMap_DrawCraftIconHighlight(&kArea, &kArea, 3, c.phase);
        const QorSnapshot *s = QorSnapshot_WriteCopy();
        EXPECT_EQ(Sprites(s, "lgreyicon"), c.ghosts) << "phase " << c.phase;
        EXPECT_EQ(Paints(s, QOR_PAINT_FILL, fill), c.fills) << "phase " << c.phase;
    }
    // Phase 0: one ghost 16 pixels out on each diagonal, brightest shade.
    QorSnapshot_BeginTick();
    BriefingMap_DrawCraftIconHighlight(&kArea, &kArea, 3, 0);
    const QorSnapshot *s = QorSnapshot_WriteCopy();
    ASSERT_EQ(Sprites(s, "lgreyicon"), 4);
    // From the centre column 319, 8 takes off half the icon and 16 is the ghost's distance: 295.
    // The row is 227 - 24 = 203 in the same way, so the first ghost drawn is the upper left one.
    EXPECT_EQ(s->draws[0].dest_x, 319 - 8 - 16);
    EXPECT_EQ(s->draws[0].dest_y, 227 - 8 - 16);
    EXPECT_EQ(s->draws[0].tint, g_textShadeRamps[24 + 7]);
}

// The reveal counter decides between the two looks: BRIEFING_REVEALED goes straight to the box,
// and 0 runs through the ghosts first.
TEST_F(BriefingMap, MarkerInAReplayShowsItsBoxAtOnceInPlayAfterTwelveGhostFrames)
{
    PlaceIcon(4, ICON_CRAFT, 0, 0);
    g_briefingMapFgMarkers.active[0] = 1;
    g_briefingMapFgMarkers.iconIndex[0] = 4;
    g_briefingMapFgMarkers.reveal[0] = BRIEFING_REVEALED;
    const QorSnapshot *s = Frame();
    EXPECT_EQ(Sprites(s, "lgreyicon"), 0);
    EXPECT_EQ(Paints(s, QOR_PAINT_FILL, g_textShadeRamps[8 + 2]), 1);

    g_briefingMapFgMarkers.reveal[0] = 0;
    int ghost_frames = 0;
    // Drawing doesn't advance the marker here; BriefingMap_AnimateViewState does, once after each
    // frame with ghosts. The limit of 20 ends the loop if the ghosts never stop, and the count
    // then misses 12.
    for (int frame = 0; frame < 20; frame++) {
        s = Frame();
        if (Sprites(s, "lgreyicon") == 0) {
            EXPECT_EQ(Paints(s, QOR_PAINT_FILL, g_textShadeRamps[8 + 2]), 1);
            break;
        }
        ghost_frames++;
        BriefingMap_AnimateViewState();
    }
    EXPECT_EQ(ghost_frames, 12);
}

TEST_F(BriefingMap, IconsDrawFromTheirSheetRow)
{
    PlaceIcon(0, ICON_CRAFT, 0, 0, 4);    // IFF 4 shares row 1
    PlaceIcon(1, ICON_CRAFT, 256, 0, 9);  // past the table: row 0
    PlaceIcon(2, 0, 0, 0, 2);             // no craft, no icon
    const QorSnapshot *s = Frame();
    EXPECT_EQ(Sprites(s, "lmapicon1"), 1);
    EXPECT_EQ(Sprites(s, "lmapicon0"), 1);
    EXPECT_EQ(Sprites(s, "lmapicon2"), 0);
}

TEST_F(BriefingMap, RegionWipeOutNameAndIn)
{
    // Writes one letter into the name of region 2, at 132 bytes a name; the zeroed image ends the
    // string after it.
    g_frontendMission[FM_HEADER + FM_HEADER_REGION_NAMES + 132 * 2] = 'R';
    g_briefingMapCurrentRegionIdx = 2;
    g_briefingMapRegionIconSnapshots[2][7].craftType = ICON_CRAFT;
    g_briefingMapLabels.active[1] = 1;
    g_briefingMapRegionTransitionState = 1;
    std::vector<int> states;
    // The state is noted after each frame, so the closing 0 is in the list as well. A wipe that
    // got stuck would stop at 200 frames and fail the check on the last state.
    for (int frame = 0; frame < 200 && g_briefingMapRegionTransitionState != 0; frame++) {
        Frame();
        states.push_back(g_briefingMapRegionTransitionState);
    }
    auto count = [&](int st) { return (int)std::count(states.begin(), states.end(), st); };
    // 293 rows at 12 a frame out, the name for 48 frames, then back in.
    EXPECT_EQ(count(2), 1 + 25);
    EXPECT_EQ(count(3), 49);
    EXPECT_EQ(count(4), 26);
    EXPECT_EQ(states.back(), 0);
    // The icons and labels belong to the region: slot 7 is filled from the snapshot of region 2,
    // and the label that was active before the wipe is off.
    EXPECT_EQ(g_briefingMapCurrentRegionIcons[7].craftType, ICON_CRAFT);
    EXPECT_EQ(g_briefingMapLabels.active[1], 0);
}

TEST_F(BriefingMap, PausingFreezesViewRevealsWipeAndSelection)
{
    PlaceIcon(2, ICON_CRAFT, 0, 0);
    g_briefingMapTargetScale[0] = g_briefingMapTargetScale[1] = 100;
    g_briefingMapFgMarkers.active[0] = 1;
    g_briefingMapFgMarkers.iconIndex[0] = 2;
    g_briefingMapFgMarkers.reveal[0] = 0;
    g_briefingMapPrimaryHighlightActive = 1;
    g_briefingMapPrimaryHighlightIconIndex = 2;
    g_briefingMapPrimaryHighlightPhase = 5;
    g_briefingMapRegionTransitionState = 2;
    g_briefingMapRegionTransitionFrame = 3;
    const int16_t frame = g_frontendBriefingContent.currentFrame;
    g_briefingPlaybackActive = 0;
    // Ten rounds of both update and drawing, because some of this state moves in the update and
    // some while the frame is drawn.
    for (int i = 0; i < 10; i++) {
        BriefingMap_UpdatePlaybackAnimation();
        Frame();
    }
    EXPECT_EQ(g_briefingMapScale[0], BRIEFING_START_SCALE);
    EXPECT_EQ(g_briefingMapFgMarkers.reveal[0], 0);
    EXPECT_EQ(g_briefingMapPrimaryHighlightPhase, 5);
    EXPECT_EQ(g_briefingMapRegionTransitionFrame, 3);
    EXPECT_EQ(g_frontendBriefingContent.currentFrame, frame);
    // Playing again moves them all; the script waits while the wipe runs.
    g_briefingPlaybackActive = 1;
    BriefingMap_UpdatePlaybackAnimation();
    Frame();
    EXPECT_EQ(g_briefingMapPrimaryHighlightPhase, 6);
    EXPECT_EQ(g_briefingMapRegionTransitionFrame, 4);
    EXPECT_EQ(g_frontendBriefingContent.currentFrame, frame);
    g_briefingMapRegionTransitionState = 0;
    BriefingMap_UpdatePlaybackAnimation();
    EXPECT_GT(g_briefingMapScale[0], BRIEFING_START_SCALE);
    // Playback was on for two updates, yet the counter stands at 1: the update made during the
    // wipe didn't advance it.
    EXPECT_EQ(g_briefingMapFgMarkers.reveal[0], 1);
}

// Frames of a selection of the craft until its reveal is done; how many frames that took.
int OpenSelection(int craft)
{
    // Changes only the craft type; position and IFF stay as the caller placed them in slot 2.
    g_briefingMapCurrentRegionIcons[2].craftType = (uint8_t)craft;
    g_briefingMapPrimaryHighlightActive = 1;
    g_briefingMapPrimaryHighlightIconIndex = 2;
    g_briefingMapPrimaryHighlightPhase = 0;
    int frames = 0;
    // The complete flag may still be set from a selection shown earlier in the same case, so phase
    // 17 is required as well. A return value of 200 means the reveal never finished, which callers
    // check for.
    while (frames < 200 && !(g_briefingMapPrimaryHighlightPhase == 17 && g_briefingSelectionRevealComplete)) {
        BriefingMap_DrawViewportAndSelection(&kOrigin, &kOrigin, 0);
        frames++;
    }
    for (int i = 0; i < 5; i++) BriefingMap_DrawViewportAndSelection(&kOrigin, &kOrigin, 0);
    return frames;
}

TEST_F(BriefingMap, BattleStationShowsNoModelOtherCraftDo)
{
    PlaceIcon(2, ICON_CRAFT, 0, 0);
    ASSERT_LT(OpenSelection(ICON_CRAFT), 200);
    EXPECT_GT(Notes("ModelPreview_RenderViewport"), 0);
    EXPECT_GT(Notes("ModelPreview_RenderWireframeViewport"), 0);
    EXPECT_EQ(g_briefingSelectedCraftStats.craftType, ICON_CRAFT);

    // The first craft has filled the list with the same names, so it has to be emptied before the
    // zero counts below mean anything.
    g_notes.clear();
    ASSERT_LT(OpenSelection(BRIEFING_BATTLE_STATION_TYPE), 200);
    EXPECT_EQ(Notes("ModelPreview_RenderViewport"), 0);
    EXPECT_EQ(Notes("ModelPreview_RenderWireframeViewport"), 0);
    EXPECT_EQ(Notes("ModelPreview_LoadModel"), 0);
    EXPECT_EQ(g_briefingSelectedCraftStats.craftType, BRIEFING_BATTLE_STATION_TYPE);
}

// Type 127 shows the second child of its model's switch, other craft the first: a switch over a
// triangle and a quad (both seen from either side), traced as 8 or 10 wireframe entries, and
// reported so in the preview records.
TEST_F(BriefingMap, TheType127PreviewShowsItsSecondSwitchChild)
{
    velmora_test::TempDir dir;
    KelvoVfs vfs = {};
    ASSERT_TRUE(velmora_test::InitVfsAt(&vfs, dir.path()));
    sw3d_InitSceneBuffers();  // as the port does at its start
    formats::OptWriter w;
    const int sw = formats::OptAddGroup(w, OPT_NODE_SWITCH, "");
    for (int quad = 0; quad < 2; ++quad) {
        const int g = formats::OptAddGroup(w, OPT_NODE_GROUP, "");
        formats::OptAddChild(w, g,
                             formats::OptAddMeshVertices(w, {-1, 0, -0.6f, 1, 0, -0.6f, 1, 0, 0.6f, -1, 0, 0.6f}));
        // An index of -1 in the fourth place makes the face a triangle; 3 makes it a quad over the
        // same four vertices.
        const int32_t last = quad ? 3 : -1;
        // Two faces cover the same corners in opposite order with opposite normals, so one faces
        // the viewer from either side. The quad's extra corner on both faces accounts for 10
        // entries against 8.
        formats::OptAddChild(
            w, g, formats::OptAddFaceDataWithNormals(w, 4, {0, 1, 2, last, 2, 1, 0, last}, {0, -1, 0, 0, 1, 0}));
        // The order of adding sets the switch index: the triangle is child 0 and the quad child 1.
        formats::OptAddChild(w, sw, g);
    }
    w.roots.push_back(sw);
    ASSERT_TRUE(formats::WriteFile(dir.path(), "switch.opt", formats::OptWrite(w)));
    // The game data names no model for these craft: the one loaded here stays on show.
    ASSERT_EQ(ModelPreview_LoadModel("switch", 0), 1);
    // SetUp leaves type 127 on the blank entry 0; it borrows the filled entry for this case and is
    // set back at the end.
    g_shipTypeToShipListIndex[127] = 1;
    const struct {
        int craft, index, entries;
    } cases[] = {{127, 1, 10}, {ICON_CRAFT, 0, 8}};
    for (const auto &c : cases) {
        PlaceIcon(2, c.craft, 0, 0);
        ASSERT_LT(OpenSelection(c.craft), 200) << c.craft;
        const QorSnapshot *s = Frame();
        // Without any preview record the loop below would check nothing and pass.
        ASSERT_GT(s->preview_count, 0u) << c.craft;
        for (uint32_t i = 0; i < s->preview_count; ++i) EXPECT_EQ(s->previews[i].mesh_switch_index, c.index) << c.craft;
        EXPECT_EQ(g_modelPreviewMobileObject.nodeSwitchIndex, c.index) << c.craft;
        // A selection still opening draws the wireframe.
        g_briefingSelectionRevealComplete = 0;
        g_briefingMapPrimaryHighlightPhase = BRIEFING_SELECTION_OPEN_PHASE;
        // Cleared right before the frame, so the number read afterwards comes from this one
        // drawing.
        g_projectedFaceTraceCount = 0;
        Frame();
        EXPECT_EQ(g_projectedFaceTraceCount, c.entries) << c.craft << ": the wireframe walk's child";
    }
    g_shipTypeToShipListIndex[127] = 0;
    ModelPreview_FreeResources();
    // The file layer lets go of the file system before it is taken down, since vfs is a local of
    // this case.
    File_SetVfs(nullptr);
    KelvoVfs_DeinitInternal(&vfs);
}

TEST_F(BriefingMap, SelectionClosesFromFullOverFiveFramesWithoutGhosts)
{
    PlaceIcon(2, ICON_CRAFT, 0, 0);
    OpenSelection(ICON_CRAFT);
    g_briefingMapPrimaryHighlightActive = 0;
    std::vector<int> phases;
    for (int i = 0; i < 7; i++) {
        BriefingMap_DrawViewportAndSelection(&kOrigin, &kOrigin, 0);
        phases.push_back(g_briefingMapPrimaryHighlightPhase);
    }
    // Closing counts down from 16 to 12 and then drops straight to 0. Phases 11 and below would
    // bring back the ghosts of the opening.
    EXPECT_EQ(phases, (std::vector<int>{16, 15, 14, 13, 12, 0, 0}));
}

TEST_F(BriefingMap, RevealCopiesTheShadedImageAndTheWaitingWireframeSkippingEmptyPixels)
{
    g_gameConfig.use_3d_hardware[0] = 0;
    g_briefingPreviewImageBuffer = (uint16_t *)malloc(BRIEFING_IMAGE_BUFFER_BYTES);
    g_briefingSelectionImageBuffer = (uint16_t *)malloc(BRIEFING_IMAGE_BUFFER_BYTES);
    PlaceIcon(2, ICON_CRAFT, 0, 0);
    g_briefingMapPrimaryHighlightActive = 1;
    g_briefingMapPrimaryHighlightIconIndex = 2;
    g_briefingMapPrimaryHighlightPhase = 16;
    g_briefingSelectionRevealComplete = 0;
    BriefingMap_DrawViewportAndSelection(&kOrigin, &kOrigin, 0);  // reaches 17: both buffers emptied
    ASSERT_EQ(g_briefingMapPrimaryHighlightPhase, 17);
    EXPECT_EQ(g_briefingPreviewImageBuffer[200 * 640 + 300], BRIEFING_EMPTY_PIXEL);
    EXPECT_EQ(g_briefingSelectionImageBuffer[200 * 640 + 300], BRIEFING_EMPTY_PIXEL);
    // The buffers are 640 pixels wide, so a pixel is at row * 640 + column. One marked pixel goes
    // into the shaded image at column 100, row 100, and one into the wireframe at column 500, row
    // 300.
    g_briefingPreviewImageBuffer[100 * 640 + 100] = 0x1234;
    g_briefingSelectionImageBuffer[300 * 640 + 500] = 0x4321;
    FillBack(0x0001);
    g_drawSurfacePtr = FrontendDisplay_LockBackBuffer();
    // Ten sweep steps in all: the last edges stood at column 64 + 9 x 16 and row 81 + 9 x 11.
    for (int i = 0; i < 9; i++) BriefingMap_DrawViewportAndSelection(&kOrigin, &kOrigin, 0);
    FrontendDisplay_UnlockBackBuffer();
    EXPECT_EQ(g_briefingSelectionRevealColumn, 10);
    EXPECT_EQ(BackPixel(100, 100), 0x1234);
    EXPECT_EQ(BackPixel(500, 300), 0x4321);
    EXPECT_EQ(BackPixel(560, 200), 0x0001) << "an empty wireframe pixel leaves the screen alone";
    EXPECT_EQ(BackPixel(150, 180), 0xFFFF) << "the horizontal sweep edge";
}

// Adds nothing to its base; it only gives the text cases a suite apart from the made-up ship list
// of BriefingMap.
class BriefingMapText : public velmora_test::DemoScreenTest {};

// The colour each character of the label ends up in, from the glyph records.
std::vector<uint32_t> CharColours(const QorSnapshot *s, size_t length)
{
    std::vector<int16_t> xs;
    std::vector<uint32_t> colours;
    for (uint32_t i = 0; i < s->glyph_count; i++) {
        const int16_t x = s->glyphs[i].x;
        size_t at = 0;
        while (at < xs.size() && xs[at] != x) at++;
        if (at == xs.size()) {
            xs.push_back(x);
            colours.push_back(0);
        }
        // Glyphs at the same x count as one character, and the one recorded last sets its colour.
        // This holds only for a label on a single line.
        colours[at] = s->glyphs[i].colour;
    }
    EXPECT_LE(colours.size(), length);
    return colours;
}

TEST_F(BriefingMapText, ShadesFromTheNewestCharacterAndBlockCursorUntilWhole)
{
    FrontendText_ResetGlyphScratch();
    const char *text = "ABCDEFGHIJ";  // L = 10, ramp 1: b = 8
    const int b = 8, len = 10;
    // The newest character has the lowest shade and each older one is a step higher, up to b + 6.
    // With 2 shown, the newest starts at 8 + 2 * (3 - 2) = 10 and the one before it has 11. Two
    // counts past the full length the whole label flashes at b + 7, then settles at b + 6.
    struct Case {
        int n;
        int visible;
        int block;
        int whole_shade;  // -1: shaded from the newest character
    };
    const Case cases[] = {{-1, 0, 0, -1},  {0, 0, 1, -1},   {2, 2, 1, -1},  {3, 3, 1, -1},  {9, 9, 1, -1},
                          {10, 10, 0, -1}, {11, 10, 0, -1}, {12, 10, 0, 7}, {13, 10, 0, 6}, {40, 10, 0, 6}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        QorSnapshot_BeginTick();
        BriefingMap_DrawRevealedLabel(text, 100, 100, c.n, 1);
        const QorSnapshot *s = QorSnapshot_WriteCopy();
        const std::vector<uint32_t> colours = CharColours(s, len);
        ASSERT_EQ((int)colours.size(), c.visible);
        const int s0 = c.n < 4 ? b + 2 * (3 - c.n) : b;
        for (int i = 0; i < c.visible; i++) {
            const int want = c.whole_shade >= 0 ? b + c.whole_shade : std::min(s0 + (c.visible - 1 - i), b + 6);
            EXPECT_EQ(colours[i], g_textShadeRamps[want]) << "character " << i;
        }
        // The cursor block is told from other fills by the brightest shade, a width of 6 and the
        // label's own row. At count 0 it stands alone, and it goes once all 10 characters are out.
        int blocks = 0;
        for (uint32_t i = 0; i < s->paint_count; i++)
            blocks += s->paints[i].kind == QOR_PAINT_FILL && s->paints[i].colour == g_textShadeRamps[b + 7] &&
                      s->paints[i].x1 - s->paints[i].x0 == 6 && s->paints[i].y0 == 100;
        EXPECT_EQ(blocks, c.block);
    }
}

TEST_F(BriefingMapText, ActiveLabelDoublesItsCounterAndHidesPastTheEnd)
{
    FrontendText_ResetGlyphScratch();
    // Doubled, 16383 becomes 32766 and still fits a signed 16-bit number, while 16384 becomes
    // 32768 and doesn't. Counter 1 already shows both letters of "AB".
    for (int counter : {-1, 0, 1, 16383, 16384}) {
        QorSnapshot_BeginTick();
        BriefingMap_DrawRevealedLabelIfActive("AB", 10, 10, counter, 0);
        const QorSnapshot *s = QorSnapshot_WriteCopy();
        const bool shown = counter >= 1 && counter < 16384;
        EXPECT_EQ(s->glyph_count > 0, shown) << counter;
    }
}

// Glyph rows of the panel, top to bottom, with the colours drawn on each.
std::vector<std::vector<uint32_t>> PanelRows(const QorSnapshot *s)
{
    std::vector<int16_t> ys;
    std::vector<std::vector<uint32_t>> rows;
    for (uint32_t i = 0; i < s->glyph_count; i++) {
        // Rows are told apart by y and kept in the order of their first glyph, so rows[0] is the
        // title as long as the panel draws it first.
        size_t at = 0;
        while (at < ys.size() && ys[at] != s->glyphs[i].y) at++;
        if (at == ys.size()) {
            ys.push_back(s->glyphs[i].y);
            rows.emplace_back();
        }
        rows[at].push_back(s->glyphs[i].colour);
    }
    return rows;
}

TEST_F(BriefingMapText, PanelLinesByModelClassAndTheirRevealShades)
{
    FrontendText_ResetGlyphScratch();
    ASSERT_NE(g_shipList, nullptr);
    const int32_t kept = g_shipTypeToShipListIndex[BRIEFING_BATTLE_STATION_TYPE];
    // Points the battle station at the same ship list entry as type 1 for this case; the old index
    // is kept and put back at the end.
    g_shipTypeToShipListIndex[BRIEFING_BATTLE_STATION_TYPE] = g_shipTypeToShipListIndex[1];
    g_briefingCraftStatsRevealEnabled = 0;
    const FrontendRect column = {64, 81, 263, 374};
    // The counts add up as 1 + 5 + 2 = 8 for class 0, 1 + 2 + 2 = 5 for class 3 and 1 + 2 = 3 for
    // classes 8 and 9. They are drawn at step 500, far past the early step looked at below.
    struct Case {
        int32_t type, model_class;
        size_t rows;
    };
    // Title, then speed, acceleration, turn rate, weapons and warheads for class 0, size and
    // class for the others but 8 and 9, then the two ratings; the battle station shows its name.
    const Case cases[] = {{1, 0, 8}, {1, 3, 5}, {1, 8, 3}, {1, 9, 3}, {BRIEFING_BATTLE_STATION_TYPE, 0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type * 100 + c.model_class);
        memset(&g_briefingSelectedCraftStats, 0, sizeof g_briefingSelectedCraftStats);
        g_briefingSelectedCraftStats.craftType = c.type;
        g_briefingSelectedCraftStats.modelClass = c.model_class;
        g_briefingSelectedCraftStats.primaryGuns = 2;
        QorSnapshot_BeginTick();
        EXPECT_EQ(BriefingMap_DrawCraftCharacteristicsPanel(&column, 500), 1);
        EXPECT_EQ(PanelRows(QorSnapshot_WriteCopy()).size(), c.rows);
    }
    // At step 4 the title (stage 4) is bright and the first figure (stage 1) two shades up.
    g_briefingSelectedCraftStats.craftType = 1;
    QorSnapshot_BeginTick();
    BriefingMap_DrawCraftCharacteristicsPanel(&column, 4);
    const std::vector<std::vector<uint32_t>> rows = PanelRows(QorSnapshot_WriteCopy());
    ASSERT_EQ(rows.size(), 8u);
    for (uint32_t colour : rows[0]) EXPECT_EQ(colour, g_textShadeRamps[6]);
    for (uint32_t colour : rows[1]) EXPECT_EQ(colour, g_textShadeRamps[2]);
    // The third row is still at shade 0, which shows that the lines light up one after another and
    // not together.
    for (uint32_t colour : rows[2]) EXPECT_EQ(colour, g_textShadeRamps[0]);
    g_shipTypeToShipListIndex[BRIEFING_BATTLE_STATION_TYPE] = kept;
}

}  // namespace
