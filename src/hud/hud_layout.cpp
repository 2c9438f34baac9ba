// The HUD frame: layout, colours and player defaults for one flight, and on the software path
// the sprite group, draw target, blend table, pane buffers and cockpit masks.
#include <stdlib.h>
#include <string.h>

#include "classic_render/render_scene_core.h"
#include "classic_render/renderer.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_palette.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "flight/flight_view.h"
#include "frontend/frontend_display.h"
#include "gamedata/sprite_resource.h"
#include "gamedata/string_table.h"
#include "host/runtime/debug.h"
#include "host/runtime/memory.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "options/game_config.h"

// Turns the screen size, the flight HUD scale factor and the font metrics into the pixel positions
// the HUD is drawn at, and sets up the players' HUD state for a flight. Hud_InitHUD drives the
// work in a fixed order, because later layout steps read centres and panel sizes stored by earlier
// ones, and the software path allocates its panes from those sizes. With hardware 3D the sprite
// group, blend table, pane buffers and masks are not set up. The cockpit mask exists twice, as a
// bitmap with one byte per pixel and as a run-length stream rebuilt from that bitmap after a
// change. The results live in globals that init overwrites, so Hud_FreeHUDResources has to come
// before another Hud_InitHUD.
int32_t g_savedHudCmdPanelEnabled = 1;
int32_t g_hudCenterX, g_hudCenterY;
int32_t g_hudRadarCenterOffsetX, g_hudRadarCenterY, g_hudRadarScopeOffsetX, g_hudRadarScopeOffsetY;
int32_t g_hudRadarFrameLeftOffsetX, g_hudRadarFrameRightOffsetX, g_hudRadarFrameOffsetY;
int16_t g_hudMfdPaneWidth, g_hudMfdPaneHeight;
int32_t g_hudMfdFrameY, g_hudMfdFrameSideOffsetX, g_hudMfdTextInsetX, g_hudMfdSurfaceY;
int16_t g_hudCmdPanelWidth, g_hudCmdPanelHeight;
int32_t g_hudCmdPanelOriginX, g_hudCmdPanelOriginY, g_hudCmdFrameY;
int32_t g_hudTargetInsetWidth, g_hudTargetInsetHeight;
int32_t g_hudCmdTargetNameTextY, g_hudCmdOrderLineY;
int32_t g_hudCmdShieldLabelX, g_hudCmdShieldLabelY, g_hudCmdShieldPercentX, g_hudCmdShieldPercentY;
int32_t g_hudCmdSystemLabelX, g_hudCmdSystemLabelY, g_hudCmdSystemPercentX, g_hudCmdSystemPercentY;
int32_t g_hudCmdHullLabelX, g_hudCmdHullLabelY, g_hudCmdHullPercentX, g_hudCmdHullPercentY;
int32_t g_hudCmdDistanceLabelX, g_hudCmdDistanceLabelY, g_hudCmdDistanceValueX, g_hudCmdDistanceValueY;
int32_t g_hudCmdTargetStatusX, g_hudCmdTargetStatusY, g_hudCmdComponentLineY;
int32_t g_hudSystemMessagePaneX, g_hudSystemMessagePaneY;
int32_t g_hudFlightGroupMessagePaneX, g_hudFlightGroupMessagePaneY;
int32_t g_hudReadyMessagePaneX, g_hudReadyMessagePaneY;
int32_t g_hudSpeedTextX, g_hudSpeedTextY, g_hudThrottleTextX, g_hudThrottleTextY;
int32_t g_hudCraftNameTextX, g_hudCraftNameTextY, g_hudMissionClockTextX, g_hudMissionClockTextY;
int32_t g_hudWarheadCountTextX, g_hudWarheadCountTextY, g_hudDualWarheadCountTextX;
int32_t g_hudCountermeasureCountTextX, g_hudCountermeasureCountTextY;
int32_t g_hudObstacleCourseStatusTextX, g_hudObstacleCourseStatusTextY, g_hudFilmRecTextX, g_hudFilmRecTextY;
int32_t g_hudSubsystemLabelLaserX, g_hudSubsystemLabelLaserY, g_hudSubsystemLabelShieldX, g_hudSubsystemLabelShieldY;
int32_t g_hudSubsystemLabelEngineX, g_hudSubsystemLabelEngineY, g_hudSubsystemLabelBeamX, g_hudSubsystemLabelBeamY;
int32_t g_hudFrontShieldPercentTextX, g_hudFrontShieldPercentTextY, g_hudRearShieldPercentTextX,
    g_hudRearShieldPercentTextY;
int32_t g_hudLaserThreatSlotOffsetX[4], g_hudLaserThreatSlotOffsetY[4];
int32_t g_hudWarheadThreatSlotOffsetX[4], g_hudWarheadThreatSlotOffsetY[4];
int32_t g_hudWarheadCountLeftReticleOffsetX, g_hudWarheadCountRightReticleOffsetX, g_hudWarheadCountReticleOffsetY;
int32_t g_hudPowerLaserPipX, g_hudPowerShieldPipX, g_hudPowerBeamPipRightOffsetX, g_hudPowerReservePipRightOffsetX;
int32_t g_hudPowerLaserPipTopY, g_hudPowerBeamReserveTopY, g_hudPowerShieldPipTopY, g_hudPowerBeamPipTopY;
int32_t g_hudPowerUnallocatedPipTopY, g_hudPowerPipSpacingY, g_hudPowerReservePipSpacingY;
int32_t g_hudShieldGaugeBottomOffsetY, g_hudBeamGaugeBottomOffsetY, g_hudShieldGaugeSideOffsetX,
    g_hudBeamGaugeRightOffsetX;
int32_t g_hudShieldHullIconSideOffsetX, g_hudBeamChargeRightOffsetX, g_hudBeamIconRightOffsetX,
    g_hudShieldBarSideOffsetX;
int32_t g_hudShieldFrontUpperBarY, g_hudShieldFrontLowerBarY, g_hudShieldRearUpperBarY, g_hudShieldRearLowerBarY;
int32_t g_hudShieldHullIconBottomOffsetY, g_hudBeamChargeBottomOffsetY, g_hudBeamIconBottomOffsetY;
int32_t g_hudBeamChargeSegmentOffsetY[8];
int32_t g_hudLaserChargeSingleY, g_hudLaserChargePairY, g_hudLaserChargeTripleY, g_hudLaserChargeQuadLowerY,
    g_hudLaserChargeQuadUpperY;
int32_t g_hudIonChargeSingleY, g_hudIonChargePairY, g_hudIonChargeTripleY, g_hudIonChargeQuadLowerY,
    g_hudIonChargeQuadUpperY, g_hudIonChargeYOffsetFromLaser;
int32_t g_hudEnergyChargePairLeftX, g_hudEnergyChargePairRightX, g_hudEnergyChargeTripleLeftX,
    g_hudEnergyChargeTripleRightInnerX, g_hudEnergyChargeTripleRightOuterX, g_hudEnergyChargeQuadLeftX,
    g_hudEnergyChargeQuadRightX;
int32_t g_hudEnergyChargeTripleSegmentStepX, g_hudEnergyChargeTripleInitialBackstepX,
    g_hudEnergyChargeNonTripleSegmentStepX, g_hudEnergyChargeNonTripleInitialBackstepX;
int32_t g_mfdCommandMenuNumberX, g_mfdCommandMenuLineExtraSpacingY, g_mfdCommandMenuTextX;
int32_t g_mfdFriendlyCraftShieldHullHeaderX, g_mfdFriendlyCraftNameColumnWidth, g_mfdFriendlyCraftTargetColumnWidth;
int32_t g_mfdFlightGroupsNameColumnWidth, g_mfdFlightGroupsShieldHullHeaderX, g_mfdFlightGroupsShieldHullValueX,
    g_mfdFlightGroupsTargetColumnX, g_mfdFlightGroupsTargetColumnWidth, g_mfdFlightGroupsStatusColumnX,
    g_mfdFlightGroupsStatusColumnWidth;
int32_t g_mfdMessageLogLeftScrollOffset, g_mfdMessageLogRightScrollOffset;

HudDrawTarget g_defaultHudDrawTarget;
HudDrawTarget *g_drawTarget = &g_defaultHudDrawTarget;
// Each row is a sprite id and the screen position of its top left corner. The positions reach the
// mask as they stand, without the HUD scale factor. Row 1 is not fixed: build_masks picks its
// sprite again for the local player's craft.
HudMaskSprite g_hudCockpitMaskSprites[HUD_MASK_REGIONS] = {
    {20200, 0, 0}, {20100, 531, 0}, {20400, 94, 0}, {20700, 194, 359}, {20500, 0, 335}, {20600, 441, 335},
};
uint8_t *g_cockpitMaskBitmap;
uint8_t *g_cockpitMaskRle;
int32_t g_cockpitMaskRleSize, g_cockpitMaskRleCapacity;
int32_t g_hudUseAlphaSpriteAtlas10100;
int32_t g_hudAlphaSpriteGroupOffset;
// Indexed by colour * 8 + level, with levels 0 to 7. It stays null unless the alternative sprite
// group is in use.
uint16_t *g_hudBlendTable;

uint8_t *g_hudTexBuffers[HUD_TEX_BUFFERS];
// Width and height in pixels, in the same order as k_tex_tags. Rows 0, 1, 2 and 13 repeat the pane
// sizes held in the variables below, such as 470 by 11 for the system messages. The layout centres
// panes by those variables while allocation uses this table, so the two have to change together.
const int16_t g_hudTexBufferSizes[HUD_TEX_BUFFERS][2] = {
    {470, 11}, {380, 11}, {420, 47}, {40, 11},  {40, 11},  {75, 11}, {30, 11}, {30, 11}, {75, 11}, {75, 11},
    {100, 10}, {80, 11},  {25, 11},  {200, 11}, {130, 11}, {10, 10}, {10, 10}, {10, 10}, {10, 10},
};
// Allocation and freeing both look the tag up by buffer index, so a block is released under the
// tag it was allocated with.
static const char *const k_tex_tags[HUD_TEX_BUFFERS] = {
    "HUDTEX1",  "HUDTEX2",  "HUDTEX3",  "HUDTEX4",  "HUDTEX5",  "HUDTEX6",  "HUDTEX7",
    "HUDTEX8",  "HUDTEX9",  "HUDTEX10", "HUDTEX11", "HUDTEX12", "HUDTEX13", "HUDTEX14",
    "HUDTEX15", "HUDTEX16", "HUDTEX17", "HUDTEX18", "HUDTEX19",
};
// These three are second pointers to entries 0, 1 and 2 of g_hudTexBuffers and own nothing. They
// are set to null when the buffers are freed, and must never be freed themselves.
uint8_t *g_hudSystemMessagePaneSurface, *g_hudFlightGroupMessagePaneSurface, *g_hudReadyMessagePaneSurface;
int32_t g_hudSystemMessagePaneSurfaceWidth = 470, g_hudSystemMessagePaneSurfaceHeight = 11;
int32_t g_hudFlightGroupMessagePaneSurfaceWidth = 380, g_hudFlightGroupMessagePaneSurfaceHeight = 11;
int32_t g_hudReadyMessagePaneSurfaceWidth = 420, g_hudReadyMessagePaneSurfaceHeight = 47;
int32_t g_hudMfdSurfaceWidth = 200, g_hudMfdSurfaceHeight = 11;
uint8_t *g_hudMfdTitleTexPixels, *g_hudFilmRecordingIndicatorSurface, *g_hudCmdTexPixels;
uint8_t *g_hudMfdLeftTexPixels, *g_hudMfdRightTexPixels, *g_hudFpsCountPixels;

enum { FPS_READOUT_WIDTH = 50, FPS_READOUT_HEIGHT = 15, FILM_LABEL_WIDTH = 50, FILM_LABEL_HEIGHT = 11 };

// k·s truncated toward zero, and rounded.
static int32_t ks(float k) { return (int32_t)(k * g_flightHudScaleFactor); }
// Adding a half before the cast rounds to nearest for values that are not negative. At scale 1.25,
// 10 becomes 13 here but 12 through ks.
static int32_t rks(float k) { return (int32_t)(k * g_flightHudScaleFactor + 0.5f); }

// A null string measures 0, so a panel string that is not there takes up no width in the layout.
static int32_t text_width(const char *text) { return text ? FlightText_MeasureStringWidth(text) : 0; }
static int32_t panel_width(int32_t n) { return text_width(g_strPanelStrings[n]); }

// ---------------------------------------------------------------- player defaults and colours

static void set_player_defaults(PlayerRecord *p, uint8_t left_page, uint8_t right_page)
{
    // Nine counts of one byte each, copied as raw bytes, so commandMenuRowItemCount needs room for
    // at least nine bytes.
    static const uint8_t k_row_items[9] = {9, 4, 4, 4, 4, 4, 4, 4, 2};
    PlayerHudState *h = &p->hud;
    h->hudOn = h->savedHudOn = 1;
    // The HUD the external and map views give back: on, or the cockpit came back without it
    // until the HUD key was pressed.
    p->hudRestore = 1;
    h->leftMfdShown = h->rightMfdShown = h->savedLeftMfdShown = h->savedRightMfdShown = 1;
    h->activeMfdSide = h->savedActiveMfdSide = 1;
    // Pages are indexed by side, 1 for left and 2 for right, so entry 0 is not set here. Current
    // and saved values start out equal, which makes a restore that comes before any save give
    // these defaults.
    h->mfdPageBySide[1] = h->savedMfdPageBySide[1] = left_page;
    h->mfdPageBySide[2] = h->savedMfdPageBySide[2] = right_page;
    memcpy(p->commandMenuRowItemCount, k_row_items, sizeof k_row_items);
    p->cockpitModelState[0] = 1;  // the cockpit is shown
}

// The pages depend on the mission header alone, so all players start with the same pair. Kind 4
// with the team option set gives pages 4 and 0, kind 4 without it gives 4 and 1, and another kind
// without it keeps 2 and 1.
static void init_player_defaults(void)
{
    const int team_flag = g_missionHeader.missionKindOption != 0;
    uint8_t left = 2, right = 1;  // message log, goals
    if (g_missionHeader.missionKind == 4)
        left = 4, right = team_flag ? 0 : 1;  // flight groups with the scoreboard or the goals
    else if (team_flag)
        left = 4, right = 5;  // flight groups, friendly craft
    // The loop covers all the player slots, not just the ones taking part in the flight.
    for (int32_t i = 0; i < MISSION_MAX_PLAYERS; ++i) set_player_defaults(&g_players[i], left, right);
}

// ---------------------------------------------------------------- layout

static void layout_radar_and_panels(void)
{
    const int32_t W = g_screenWidth, H = g_screenHeight, L = g_flightFontLineHeight;
    g_radarEllipseClampRadius = (uint16_t)ks(42);
    g_hudRadarCenterOffsetX = ks(61), g_hudRadarCenterY = ks(45);
    g_hudRadarScopeOffsetX = ks(55), g_hudRadarScopeOffsetY = ks(47);
    g_hudRadarFrameLeftOffsetX = ks(114);
    // Above scale 1 the right frame uses one unit less than the left. At scale 2 the offsets are
    // 228 on the left and 226 on the right.
    g_hudRadarFrameRightOffsetX = g_flightHudScaleFactor > 1.0f ? ks(113) : ks(114);
    g_hudRadarFrameOffsetY = ks(16);
    g_hudMfdPaneWidth = (int16_t)ks(177), g_hudMfdPaneHeight = (int16_t)ks(120);
    g_hudMfdFrameY = ks(74), g_hudMfdFrameSideOffsetX = ks(100), g_hudMfdTextInsetX = ks(3);
    // Works upwards from the bottom edge and reads the pane height stored two lines earlier. With
    // a 480 line screen, scale 1 and a line height of 10 this gives 480 - 120 - 10 - 5 = 345.
    g_hudMfdSurfaceY = H - g_hudMfdPaneHeight - L - ks(5);
    const int16_t P = (int16_t)ks(240), Q = (int16_t)ks(125);
    g_hudCmdPanelWidth = P, g_hudCmdPanelHeight = Q;
    // The panel is centred and rests on the bottom edge. At scale 1 on a 640 by 480 screen its
    // origin is (200, 355).
    g_hudCmdPanelOriginX = (W - P) / 2, g_hudCmdPanelOriginY = H - Q;
    g_hudCmdFrameY = ks(62);
    g_hudTargetInsetWidth = ks(140), g_hudTargetInsetHeight = ks(114);
}

static void layout_cmd_text(void)
{
    // Reads the panel size that layout_radar_and_panels stored, so it has to run after it. The
    // positions are relative to the panel, as the panel origin is not added. Vertical places are
    // fractions of the height: at 125 pixels the target name sits at 14.43, cut to 14.
    const int32_t L = g_flightFontLineHeight, P = g_hudCmdPanelWidth, Q = g_hudCmdPanelHeight;
    g_hudCmdTargetNameTextY = (int32_t)(0.115473441108545 * Q);
    g_hudCmdOrderLineY = L + g_hudCmdTargetNameTextY + ks(2);
    g_hudCmdShieldLabelX = (int16_t)P / 20, g_hudCmdShieldPercentX = (int16_t)P / 15;
    g_hudCmdShieldLabelY = g_hudCmdSystemLabelY = (int32_t)(0.4694835680751174 * Q);
    g_hudCmdShieldPercentY = L + g_hudCmdShieldLabelY;
    g_hudCmdHullLabelX = (int16_t)P / 16;
    g_hudCmdHullLabelY = (int32_t)(0.6944444444444444 * Q);
    g_hudCmdHullPercentY = L + g_hudCmdHullLabelY;
    g_hudCmdHullPercentX = (int32_t)(0.07501875468867217 * P);
    g_hudCmdSystemLabelX = P - ks(36);
    g_hudCmdSystemPercentX = g_hudCmdSystemLabelX + text_width(" ");
    g_hudCmdSystemPercentY = L + g_hudCmdSystemLabelY;
    // Aligned on the right: the label's own width is taken off, so its end stays ks(10) short of
    // the panel edge however long the string is.
    g_hudCmdDistanceLabelX = P - ks(10) - panel_width(0);
    g_hudCmdDistanceLabelY = (int32_t)(0.6944444444444444 * Q);
    g_hudCmdDistanceValueY = g_hudCmdDistanceLabelY + L;
    g_hudCmdDistanceValueX = P - ks(32);
    g_hudCmdTargetStatusX = (int16_t)P / 16;
    // One and a half text lines above the panel's bottom. With a height of 125 and a line height
    // of 10 that is 125 - 5 - 10 = 110.
    g_hudCmdTargetStatusY = g_hudCmdComponentLineY = Q - L / 2 - L;
}

static void layout_texts(void)
{
    // Many of the x positions hang off the horizontal screen centre, which Hud_InitHUD must have
    // stored before this runs.
    const int32_t W = g_screenWidth, H = g_screenHeight, f = g_hudCenterX;
    g_hudSystemMessagePaneY = (int32_t)(0.1333333333333333 * H);
    g_hudFlightGroupMessagePaneY = (int32_t)(0.6666666666666666 * H);
    g_hudReadyMessagePaneY = (int32_t)(0.07299270072992702 * H);
    // Message panes keep a fixed pixel size at any scale, so centring uses their surface widths
    // directly. On a 640 pixel screen the 470 pixel pane starts at 85. A screen narrower than the
    // pane gives a negative start.
    g_hudSystemMessagePaneX = (W - g_hudSystemMessagePaneSurfaceWidth) / 2;
    g_hudFlightGroupMessagePaneX = (W - g_hudFlightGroupMessagePaneSurfaceWidth) / 2;
    g_hudReadyMessagePaneX = (W - g_hudReadyMessagePaneSurfaceWidth) / 2;
    g_hudSpeedTextX = g_hudThrottleTextX = f - ks(160);
    g_hudSpeedTextY = g_hudCraftNameTextY = ks(2);
    g_hudCraftNameTextX = g_hudMissionClockTextX = f + ks(100);
    g_hudThrottleTextY = g_hudMissionClockTextY = g_hudWarheadCountTextY = g_hudCountermeasureCountTextY =
        g_hudObstacleCourseStatusTextY = g_hudFilmRecTextY = ks(11);
    g_hudWarheadCountTextX = f - ks(25);
    g_hudDualWarheadCountTextX = g_hudObstacleCourseStatusTextX = f - ks(35);
    g_hudCountermeasureCountTextX = f + ks(45);
    g_hudFilmRecTextX = f - ks(200);
    g_hudSubsystemLabelLaserX = g_hudSubsystemLabelShieldX = ks(9);
    g_hudSubsystemLabelLaserY = g_hudSubsystemLabelEngineY = ks(6);
    g_hudSubsystemLabelShieldY = g_hudSubsystemLabelBeamY = ks(80);
    g_hudSubsystemLabelEngineX = g_hudSubsystemLabelBeamX = W - ks(14);
    g_hudFrontShieldPercentTextX = g_hudRearShieldPercentTextX = ks(7);
    g_hudFrontShieldPercentTextY = ks(91), g_hudRearShieldPercentTextY = ks(179);
}

static void layout_indicators(void)
{
    // In the two threat tables the first row holds x distances and the second y distances, for
    // slots 0 to 3. All are positive magnitudes in unscaled units.
    static const float k_laser[2][4] = {{18, 8, 9, 19}, {28, 33, 33, 28}};
    static const float k_warhead[2][4] = {{19, 6, 7, 19}, {34, 32, 32, 34}};
    static const float k_beam_segments[8] = {3, 4, 2, 3, 5, 5, 6, 7};
    for (int i = 0; i < 4; ++i) {
        g_hudLaserThreatSlotOffsetX[i] = ks(k_laser[0][i]), g_hudLaserThreatSlotOffsetY[i] = ks(k_laser[1][i]);
        g_hudWarheadThreatSlotOffsetX[i] = ks(k_warhead[0][i]), g_hudWarheadThreatSlotOffsetY[i] = ks(k_warhead[1][i]);
    }
    g_hudWarheadCountLeftReticleOffsetX = ks(20), g_hudWarheadCountRightReticleOffsetX = ks(15);
    g_hudWarheadCountReticleOffsetY = ks(30);
    // The power pips are rounded with rks, while the other values in this function are truncated.
    // At scale 1.25 an offset of 3 becomes 4 here and would be 3 through ks.
    g_hudPowerLaserPipX = g_hudPowerShieldPipX = g_hudPowerBeamPipRightOffsetX = g_hudPowerReservePipRightOffsetX =
        rks(3);
    g_hudPowerLaserPipTopY = rks(38), g_hudPowerBeamReserveTopY = rks(42);
    g_hudPowerShieldPipTopY = g_hudPowerBeamPipTopY = rks(83);
    g_hudPowerUnallocatedPipTopY = rks(41), g_hudPowerPipSpacingY = rks(10), g_hudPowerReservePipSpacingY = rks(5);
    g_hudShieldGaugeBottomOffsetY = g_hudBeamGaugeBottomOffsetY = ks(142);
    g_hudShieldGaugeSideOffsetX = g_hudBeamGaugeRightOffsetX = ks(38);
    g_hudShieldHullIconSideOffsetX = g_hudBeamChargeRightOffsetX = g_hudBeamIconRightOffsetX = ks(43);
    g_hudShieldBarSideOffsetX = ks(44);
    g_hudShieldFrontUpperBarY = ks(125), g_hudShieldFrontLowerBarY = ks(127);
    // The rear pair mirrors the front pair, so its upper bar has the larger value. In unscaled
    // units 125 and 127 in front answer to 157 and 155 behind, both about a middle of 141.
    g_hudShieldRearUpperBarY = ks(157), g_hudShieldRearLowerBarY = ks(155);
    g_hudShieldHullIconBottomOffsetY = ks(140), g_hudBeamChargeBottomOffsetY = ks(163);
    g_hudBeamIconBottomOffsetY = ks(141);
    for (int i = 0; i < 8; ++i) g_hudBeamChargeSegmentOffsetY[i] = ks(k_beam_segments[i]);
}

static void layout_charges_and_menu(void)
{
    // Ion rows lie 7 units beyond the laser rows, 126 against 133 and 133 against 140. Each value
    // is scaled and truncated on its own, so after scaling the gap need not equal the stored
    // offset: at 1.25 the rows are 157 and 166, while ks(7) is 8.
    g_hudLaserChargeSingleY = g_hudLaserChargePairY = g_hudLaserChargeTripleY = g_hudLaserChargeQuadLowerY = ks(126);
    g_hudLaserChargeQuadUpperY = ks(133);
    g_hudIonChargeSingleY = g_hudIonChargePairY = g_hudIonChargeTripleY = g_hudIonChargeQuadLowerY = ks(133);
    g_hudIonChargeQuadUpperY = ks(140);
    g_hudIonChargeYOffsetFromLaser = ks(7);
    g_hudEnergyChargePairLeftX = ks(36), g_hudEnergyChargePairRightX = ks(38);
    g_hudEnergyChargeTripleLeftX = ks(49), g_hudEnergyChargeTripleRightInnerX = ks(1);
    g_hudEnergyChargeTripleRightOuterX = ks(50);
    g_hudEnergyChargeQuadLeftX = ks(36), g_hudEnergyChargeQuadRightX = ks(38);
    g_hudEnergyChargeTripleSegmentStepX = ks(7), g_hudEnergyChargeTripleInitialBackstepX = ks(17);
    g_hudEnergyChargeNonTripleSegmentStepX = ks(10), g_hudEnergyChargeNonTripleInitialBackstepX = ks(24);
    g_mfdCommandMenuNumberX = ks(30), g_mfdCommandMenuLineExtraSpacingY = ks(2), g_mfdCommandMenuTextX = ks(60);
}

// Measured last, in font tier 0.
static void layout_mfd_columns(void)
{
    // Column widths follow from the width of "200/100", the sample for a shield and hull pair, so
    // the measured strings and the font tier decide the result. The pane width must already be
    // set.
    const int32_t M = g_hudMfdPaneWidth;
    const int32_t pair = text_width("200/100"), slash = text_width("/");
    // Half the width of the heading made of two panel strings with a slash between them.
    // Subtracting it from a column's centre gives the heading's left edge. The halves are
    // truncated one by one.
    const int32_t header = panel_width(3) / 2 + slash / 2 + panel_width(7) / 2;
    g_mfdFriendlyCraftShieldHullHeaderX = M / 2 - header - ks(8);
    // K is the centre of the value column and B half its width. At scale 1 the pane is 177 wide;
    // if the pair measures 36, K is 80 and B is 18. Names then get 62 pixels, values run from 62
    // to 98, and after a gap of 2 the target column has the remaining 77.
    const int32_t K = (int16_t)(M / 2 - ks(8)), B = pair / 2;
    g_mfdFriendlyCraftNameColumnWidth = K - B;
    g_mfdFriendlyCraftTargetColumnWidth = M + B - K - pair - ks(2);
    g_mfdFlightGroupsNameColumnWidth = ks(46);
    g_mfdFlightGroupsShieldHullHeaderX = ks(65) - header;
    // C is the negated left edge of a value column centred on ks(65), so subtracting C adds that
    // edge. At scale 1 with a pair width of 36, C is -47: values start at 47, targets at 36 + 2 +
    // 47 = 85 and status at 36 + 51 + 47 + 4 = 138. The status column's 39 pixels then end exactly
    // at the pane width of 177.
    const int32_t C = pair / 2 - ks(65);
    g_mfdFlightGroupsShieldHullValueX = -C;
    g_mfdFlightGroupsTargetColumnX = pair + ks(2) - C;
    g_mfdFlightGroupsTargetColumnWidth = ks(51);
    g_mfdFlightGroupsStatusColumnX = pair + ks(51) - C + ks(4);
    g_mfdFlightGroupsStatusColumnWidth = ks(39);
    g_mfdMessageLogLeftScrollOffset = g_mfdMessageLogRightScrollOffset = 0;
}

// ---------------------------------------------------------------- blend table

uint16_t Hud_ScalePixel(uint16_t c, int32_t k, int32_t is555)
{
    // Channels are scaled in place by k/8 without being shifted down, and the second mask drops
    // the fraction that spills into the channel below. For 565 white at k = 4, red gives 0x7800,
    // green 0x03E0 and blue 0x000F, together 0x7BEF. k has to stay within 0 to 8, as a larger
    // factor can push a channel out of its mask. In 555 mode the top bit of the input is dropped.
    const uint32_t r_mask = is555 ? 0x7C00u : 0xF800u, g_mask = is555 ? 0x03E0u : 0x07E0u, b_mask = 0x001Fu;
    const uint32_t r = ((c & r_mask) * (uint32_t)k / 8) & r_mask;
    const uint32_t g = ((c & g_mask) * (uint32_t)k / 8) & g_mask;
    const uint32_t b = ((c & b_mask) * (uint32_t)k / 8) & b_mask;
    return (uint16_t)(r | g | b);
}

// The table must have room for 65536 * 8 = 524288 entries of 16 bits. Level 0 is black for every
// colour, and the highest level is 7/8, so full strength is not in the table.
void Hud_BuildBlendTable(uint16_t *table, int32_t is555)
{
    // The counter is wider than a pixel because a 16-bit one would wrap to 0 and never reach
    // 65536.
    for (uint32_t c = 0; c < 65536; ++c)
        for (int32_t k = 0; k < 8; ++k) table[c * 8 + (uint32_t)k] = Hud_ScalePixel((uint16_t)c, k, is555);
}

// ---------------------------------------------------------------- current image and masks

void Hud_SetCurrentImage(const SpriteRecord *s)
{
    // The current image is a set of globals pointing into the sprite's own data. Nothing is
    // copied, so the record has to stay loaded for as long as they are used.
    g_curImage = s;
    g_curImageWidth = s ? s->header.width : 0;
    g_curImageHeight = s ? s->header.height : 0;
    // Cleared before the null check, so a null sprite leaves an empty image with zero size and no
    // pointers instead of remnants of the one before.
    g_curImageRLE = g_curImageRLEEnd = g_curImagePalette = nullptr;
    g_curImagePaletteCount = 0;
    if (!s) return;
    const uint8_t *payload = SpriteResource_GetSpritePayload(s);
    const uint8_t *end = payload + s->header.payload_size;
    const uint8_t *rows = SpriteResource_GetRowData(s);
    // Row data that starts outside the payload is no row data at all.
    g_curImageRLE = g_curImageRLEEnd = end;
    // A start equal to the end stands for an empty stream, and Hud_MarkCockpitMask then reads
    // nothing from it.
    if (rows >= payload && rows <= end) g_curImageRLE = rows;
    const QorDatPayloadHeader *ph = SpriteResource_GetPayloadHeader(s);
    // Sprites of other kinds keep the null palette and count 0 set above. The count is capped, so
    // a header that claims 300 colours yields 256.
    if (ph && QorDat_KindHasPalette16(s->header.kind)) {
        g_curImagePalette = payload + ph->palette16_offset;
        g_curImagePaletteCount = ph->color_count > 256 ? 256 : ph->color_count;
    }
}

void Hud_SetupResourceData(int32_t group, int32_t id)
{
    // The group offset is added here, so callers pass the base group whichever atlas is active. A
    // sprite that cannot be found is logged and empties the current image, so callers can test
    // g_curImage afterwards.
    const SpriteRecord *s = SpriteResource_ResolveSprite(group + g_hudAlphaSpriteGroupOffset, id);
    if (!s) DebugPrintf("HUD sprite %d of group %d is missing\n", (int)id, (int)group);
    Hud_SetCurrentImage(s);
}

// Sizes the stream for the worst case, where neighbouring pixels all differ. A 640 by 480 screen
// needs 480 * (2 + 1280) = 615360 bytes. The product is formed in 64 bits so that the comparison
// with the minimum is not upset by overflow.
int32_t Hud_MaskStreamCapacity(int32_t width, int32_t height)
{
    // Per row at most one pair per pixel, the count and the closing byte.
    const int64_t bytes = (int64_t)height * (2 + 2 * (int64_t)(width > 0 ? width : 0));
    // The minimum also covers a zero or negative height, so the result is not below it.
    return bytes < HUD_MASK_STREAM_MIN_BYTES ? HUD_MASK_STREAM_MIN_BYTES : (int32_t)bytes;
}

// The length of the run of equal bytes at x: it ends where the value changes or after 255.
static int32_t run_at(const uint8_t *row, int32_t x, int32_t W)
{
    // Starting at 1 means each step over a row moves forward. The limit of 255 is there because
    // the length is stored in one byte: 640 equal pixels become runs of 255, 255 and 130.
    int32_t n = 1;
    while (x + n < W && n < 255 && row[x + n] == row[x]) ++n;
    return n;
}

// Rebuilds the whole stream from the bitmap. A row is written as its run count, then a value and
// length for each run, then a closing 255. A 640 pixel row of zeros becomes 3, 0, 255, 0, 255, 0,
// 130, 255, which is 2 + 2 * 3 = 8 bytes.
void Hud_CompressMask(void)
{
    uint8_t *out = g_cockpitMaskRle;
    if (!out || !g_cockpitMaskBitmap) {
        DebugPrintf("No cockpit mask to compress\n");
        return;
    }
    const int32_t W = g_screenWidth, H = g_screenHeight, cap = g_cockpitMaskRleCapacity;
    // If not even the first row fits, the stream starts with zeros and not with what an earlier
    // build left there.
    memset(out, 0, cap < 4 ? (size_t)cap : 4);
    int32_t at = 0;
    for (int32_t y = 0; y < H; ++y) {
        const uint8_t *row = g_cockpitMaskBitmap + (size_t)y * (size_t)W;
        int32_t runs = 0;
        // Runs are counted in a pass of their own because the count precedes the pairs, and
        // because the space check needs the row's full size before its first byte is written.
        for (int32_t x = 0; x < W; x += run_at(row, x, W)) ++runs;
        if (at + 2 + 2 * runs > cap) break;  // never past the stream; the renderer stops there too
        out[at++] = (uint8_t)runs;
        for (int32_t x = 0, n; x < W; x += n) {
            n = run_at(row, x, W);
            out[at++] = row[x];
            out[at++] = (uint8_t)n;
        }
        out[at++] = 255;
    }
    // The size covers whole rows, since the loop breaks before any byte of a row that does not
    // fit.
    g_cockpitMaskRleSize = at;
}

// Walks the current image's row data and sets or clears the bitmap under its opaque pixels, so the
// image must be selected first. Each row is a count of codes. A code with the high bit set skips
// that many pixels; one without it is followed by that many pixel bytes, whose colours are
// ignored. With x0 = 100, the codes 0x8A and 0x03 skip ten pixels and mark 110 to 112. Clearing
// keeps no record of who set a pixel, so ground shared with another region is cleared too.
void Hud_MarkCockpitMask(int32_t x0, int32_t y0, int32_t on)
{
    if (!g_cockpitMaskBitmap) return;
    const int32_t W = g_screenWidth, H = g_screenHeight;
    const uint8_t *p = g_curImageRLE, *end = g_curImageRLEEnd;
    for (int32_t r = 0; r < g_curImageHeight && p && p < end; ++r) {
        const int32_t y = y0 + r;
        int32_t n = *p++, x = x0;
        for (; n > 0 && p < end; --n) {
            const uint8_t b = *p++;
            const int32_t len = b & 0x7F;
            if (!(b & 0x80)) {
                // A run that claims more bytes than remain ends the whole walk. Rows and runs
                // marked before it stay marked.
                if (end - p < len) return;
                p += len;
                // Rows above or below the screen are still decoded, because the next row can be
                // found only by reading through this one.
                if (y >= 0 && y < H) {
                    // Clips the run to the screen as a half-open range. A run of 12 starting at x
                    // = -5 fills columns 0 to 6, and one wholly outside leaves a not below e.
                    const int32_t a = x < 0 ? 0 : x, e = x + len > W ? W : x + len;
                    if (a < e)
                        memset(g_cockpitMaskBitmap + (size_t)y * (size_t)W + (size_t)a, on ? 1 : 0, (size_t)(e - a));
                }
            }
            x += len;
        }
    }
}

// Selects a region's sprite and reports whether it was found. The range check comes before the
// table is read, so callers may index the table once this returns true. It replaces the current
// image, so a caller that was using another has to select it again.
static int mask_region_sprite(int32_t region)
{
    if (region < 0 || region >= HUD_MASK_REGIONS) return 0;
    const HudMaskSprite *m = &g_hudCockpitMaskSprites[region];
    Hud_SetupResourceData(HUD_SPRITE_GROUP, m->sprite);
    return g_curImage != nullptr;
}

// Changes one region in the bitmap, then compresses the full screen again, since a changed row can
// alter the length of its runs and move everything after it. The stream is rebuilt even when the
// region has no sprite.
void Hud_UpdateHUDMask(int32_t region, int32_t on)
{
    if (!g_cockpitMaskBitmap || !g_cockpitMaskRle) {
        DebugPrintf("No cockpit mask for region %d\n", (int)region);
        return;
    }
    if (mask_region_sprite(region))
        Hud_MarkCockpitMask(g_hudCockpitMaskSprites[region].x, g_hudCockpitMaskSprites[region].y, on ? 1 : 0);
    Hud_CompressMask();
}

void Hud_UpdateHUDMaskOn(int32_t region) { Hud_UpdateHUDMask(region, 1); }
void Hud_UpdateHUDMaskOff(int32_t region) { Hud_UpdateHUDMask(region, 0); }

// Needs the HUD sprite group loaded and a live craft for the local player. Without a craft it
// returns before allocating, so after a free the mask pointers remain null and the update
// functions do nothing but log.
static void build_masks(void)
{
    const PlayerRecord *p = Player_Local();
    const CraftRecord *c = p ? Object_LiveCraft(p->craftSlot) : nullptr;
    if (!c) {
        DebugPrintf("No craft for the local player\n");
        DebugPrintf("Cockpit masks not built\n");
        return;
    }
    // Set before the region loop reads the table, and written in both cases so that the choice of
    // an earlier flight does not carry over.
    g_hudCockpitMaskSprites[1].sprite = (c->systemFlags & 0x100) ? 20300 : 20100;
    const int32_t W = g_screenWidth, H = g_screenHeight;
    // The bitmap starts at zero, meaning no pixel is covered. Negative screen sizes count as 0.
    g_cockpitMaskBitmap = (uint8_t *)Memory_CallocTagged("HUDPMASKBUF", (size_t)(W > 0 ? W : 0) * (H > 0 ? H : 0), 1);
    g_cockpitMaskRleCapacity = Hud_MaskStreamCapacity(W, H);
    g_cockpitMaskRle = (uint8_t *)Memory_CallocTagged("HUDPMASKDATA", (size_t)g_cockpitMaskRleCapacity, 1);
    // When just one of the two allocations succeeds, that block stays in its global until
    // Hud_FreeHUDResources releases it.
    if (!g_cockpitMaskBitmap || !g_cockpitMaskRle) {
        DebugPrintf("Cockpit mask allocation failed\n");
        return;
    }
    for (int32_t region = 0; region < HUD_MASK_REGIONS; ++region)
        if (mask_region_sprite(region))
            Hud_MarkCockpitMask(g_hudCockpitMaskSprites[region].x, g_hudCockpitMaskSprites[region].y, 1);
    Hud_CompressMask();
}

// ---------------------------------------------------------------- software resources

static void fill_clip(void)
{
    // The hook may be unset, in which case nothing is filled. Callers set the clip rectangle and
    // background colour first, as the call passes neither.
    if (g_flightFillClipRectFn) g_flightFillClipRectFn();
}

static uint8_t *pane_saved_surface;
static int pane_target_set;

// Points drawing at a pane buffer of 16-bit pixels, hence a pitch of width * 2. The real surface
// is saved on the first call alone, so moving from one pane straight to another does not replace
// the saved pointer with a pane's.
void Hud_SetPaneRenderTarget(uint8_t *buffer, int32_t width, int32_t height)
{
    if (!pane_target_set) pane_saved_surface = g_surfacePixels;
    pane_target_set = 1;
    FlightSw_SetRenderTarget(buffer, (uint32_t)width, (uint32_t)height, width * 2);
}

// The saved pointer goes back after the target call, so it is the value left in g_surfacePixels.
// With no pane target set there is nothing to put back, and the global is left alone here.
void Hud_ResetPaneRenderTarget(void)
{
    FlightSw_SetRenderTarget(nullptr, 320, 200, 0);
    if (pane_target_set) g_surfacePixels = pane_saved_surface;
    pane_target_set = 0;
}

// Fills a pane with the escape colour. A null buffer is ignored, which lets alloc_panes pass on a
// failed allocation unchecked. The clip rectangle and background colour are left at the pane's
// values, so later drawing has to set its own.
void Hud_ClearPaneBuffer(uint8_t *buffer, int32_t width, int32_t height)
{
    if (!buffer) return;
    Hud_SetPaneRenderTarget(buffer, width, height);
    FlightText_SetClipRect(0, 0, width, height);
    FlightText_SetBackgroundColor(g_flightColorEscapeBypassChar);
    fill_clip();
    Hud_ResetPaneRenderTarget();
}

static uint8_t *alloc_pixels(const char *tag, int32_t width, int32_t height)
{
    // Two bytes per pixel. The sizes are cast to an unsigned type before multiplying, so neither
    // may be negative.
    return (uint8_t *)Memory_AllocTagged(tag, (size_t)width * (size_t)height * 2);
}

// Copies the surface pointer and pitch, so the caller runs it while the surface is locked.
// lastColumn and lastRow name the final pixel, while clipRight and clipBottom lie one past it: for
// a width of 640 they are 639 and 640.
static void init_draw_target(void)
{
    const int32_t W = g_screenWidth, H = g_screenHeight;
    HudDrawTarget *t = &g_defaultHudDrawTarget;
    memset(t, 0, sizeof *t);
    t->pixels = g_surfacePixels;
    t->width = t->rowLength = W;
    t->lastColumn = t->lastColumn2 = W - 1;
    t->height = t->height2 = H;
    t->lastRow = t->lastRow2 = H - 1;
    t->clipRight = W, t->clipBottom = H;
    t->bitsPerPixel = 16, t->bytesPerPixel = 2;
    t->pitch = g_surfacePitch;
    t->rowOrder = 1;
    t->reserved1[1] = 1;
    g_drawTarget = t;
}

// The command and MFD panes take their sizes from the layout globals, so the layout has to be done
// first. The numbered buffers use the fixed table.
static void alloc_panes(void)
{
    for (int i = 0; i < HUD_TEX_BUFFERS; ++i)
        g_hudTexBuffers[i] = alloc_pixels(k_tex_tags[i], g_hudTexBufferSizes[i][0], g_hudTexBufferSizes[i][1]);
    g_hudSystemMessagePaneSurface = g_hudTexBuffers[0];
    g_hudFlightGroupMessagePaneSurface = g_hudTexBuffers[1];
    g_hudReadyMessagePaneSurface = g_hudTexBuffers[2];
    g_hudMfdTitleTexPixels = g_hudTexBuffers[13];
    g_hudFilmRecordingIndicatorSurface = alloc_pixels("HUDTEXFILM", FILM_LABEL_WIDTH, FILM_LABEL_HEIGHT);
    // Just these four numbered buffers are filled here. The other fifteen and the film label still
    // have to be drawn in full before they are shown.
    static const int k_cleared[4] = {13, 0, 1, 2};
    for (int i : k_cleared)
        Hud_ClearPaneBuffer(g_hudTexBuffers[i], g_hudTexBufferSizes[i][0], g_hudTexBufferSizes[i][1]);
    g_hudCmdTexPixels = alloc_pixels("HUDCMDTEX", g_hudCmdPanelWidth, g_hudCmdPanelHeight);
    Hud_ClearPaneBuffer(g_hudCmdTexPixels, g_hudCmdPanelWidth, g_hudCmdPanelHeight);
    g_hudMfdLeftTexPixels = alloc_pixels("HUDMFDTEX1", g_hudMfdPaneWidth, g_hudMfdPaneHeight);
    g_hudMfdRightTexPixels = alloc_pixels("HUDMFDTEX2", g_hudMfdPaneWidth, g_hudMfdPaneHeight);
    Hud_ClearPaneBuffer(g_hudMfdLeftTexPixels, g_hudMfdPaneWidth, g_hudMfdPaneHeight);
    Hud_ClearPaneBuffer(g_hudMfdRightTexPixels, g_hudMfdPaneWidth, g_hudMfdPaneHeight);
}

// The sprite group offset is settled first because both loading and lookup use it. The group is
// then loaded before build_masks, which reads its sprites.
static void init_software_resources(void)
{
    g_hudAlphaSpriteGroupOffset = g_hudUseAlphaSpriteAtlas10100 ? 100 : 0;
    SpriteResource_LoadGroup(HUD_SPRITE_GROUP + g_hudAlphaSpriteGroupOffset);
    // The flag goes up before the lock and comes down after the unlock, so it holds for the whole
    // time the surface is locked.
    g_flightLockBackBufferForHudDraw = 1;
    FlightSurface_Lock();
    FlightText_SetClipRect(0, 0, g_screenWidth, g_screenHeight);
    FlightText_SetBackgroundColor(g_flightColorEscapeBypassChar);
    fill_clip();
    if (g_hudUseAlphaSpriteAtlas10100) {
        g_hudBlendTable = (uint16_t *)Memory_CallocTagged("HUDOPTABLE", HUD_BLEND_TABLE_ENTRIES, 2);
        if (g_hudBlendTable) Hud_BuildBlendTable(g_hudBlendTable, Display_IsPixelFormat555());
        // If the allocation failed this is null, so code using the lookup table has to allow for
        // that.
        g_curImageBlendLut = g_hudBlendTable;
    }
    init_draw_target();
    FlightSurface_Unlock();
    g_flightLockBackBufferForHudDraw = 0;
    build_masks();
    alloc_panes();
    // Both MFDs start shown.
    if (g_cockpitMaskBitmap) {
        Hud_UpdateHUDMaskOn(4);
        Hud_UpdateHUDMaskOn(5);
    }
    // Elements 4 to 9 are switched on in any case. Elements 10 and 11 are switched on for film
    // playback and are otherwise left as they were.
    for (int i = 4; i <= 9; ++i) g_hudElementEnabled[i] = 1;
    if (g_filmPlaybackMode) g_hudElementEnabled[10] = g_hudElementEnabled[11] = 1;
    g_hudFpsCountPixels = alloc_pixels("HUDFPSCOUNT", FPS_READOUT_WIDTH, FPS_READOUT_HEIGHT);
}

// Sets up the HUD for one flight. The screen centre comes before layout_texts, and
// layout_radar_and_panels before the text and column layouts that read its sizes. Buffers are
// allocated last of all but the MFD columns.
void Hud_InitHUD(void)
{
    init_player_defaults();
    g_hudCenterX = g_screenWidth / 2, g_hudCenterY = g_screenHeight / 2;
    g_savedHudCmdPanelEnabled = 1;
    // The configuration holds two colour choices: the first for a flight with one player, the
    // second for more.
    Hud_SetColorChoice(g_gameConfig.hud_color[g_flightPlayerCount > 1 ? 1 : 0]);
    layout_radar_and_panels();
    layout_cmd_text();
    layout_texts();
    layout_indicators();
    layout_charges_and_menu();
    if (g_useHardware3D) {
        // Both are zeroed so that sprite lookups use the base group, even if an earlier flight on
        // the software path had used the offset.
        g_hudUseAlphaSpriteAtlas10100 = 0;
        g_hudAlphaSpriteGroupOffset = 0;
    } else {
        init_software_resources();
    }
    // Text widths depend on the tier, so it must be set before the columns are measured.
    // layout_cmd_text has already measured its strings in whichever tier was current then.
    FlightText_SetFontTier(0);
    layout_mfd_columns();
}

// ---------------------------------------------------------------- freeing

static void free_block(const char *tag, uint8_t **block)
{
    // The pointer is set to null afterwards, so freeing the same block a second time does nothing.
    if (*block) Memory_FreeTagged(tag, *block);
    *block = nullptr;
}

// Releases whatever init_software_resources allocated. Null blocks are skipped, so it also works
// after a hardware init, after partial allocation or when called twice.
void Hud_FreeHUDResources(void)
{
    // free_block takes a byte pointer and clears this local copy, so the table's own global has to
    // be cleared separately. The current image's lookup pointer refers to the same block and goes
    // with it.
    uint8_t *table = (uint8_t *)g_hudBlendTable;
    free_block("HUDOPTABLE", &table);
    g_hudBlendTable = nullptr;
    g_curImageBlendLut = nullptr;
    for (int i = 0; i < HUD_TEX_BUFFERS; ++i) free_block(k_tex_tags[i], &g_hudTexBuffers[i]);
    // These panes and the MFD title point into the numbered buffers just freed, so they are
    // cleared without a free of their own.
    g_hudSystemMessagePaneSurface = g_hudFlightGroupMessagePaneSurface = g_hudReadyMessagePaneSurface = nullptr;
    g_hudMfdTitleTexPixels = nullptr;
    free_block("HUDTEXFILM", &g_hudFilmRecordingIndicatorSurface);
    free_block("HUDCMDTEX", &g_hudCmdTexPixels);
    free_block("HUDMFDTEX1", &g_hudMfdLeftTexPixels);
    free_block("HUDMFDTEX2", &g_hudMfdRightTexPixels);
    free_block("HUDFPSCOUNT", &g_hudFpsCountPixels);
    free_block("HUDPMASKBUF", &g_cockpitMaskBitmap);
    free_block("HUDPMASKDATA", &g_cockpitMaskRle);
    g_cockpitMaskRleSize = g_cockpitMaskRleCapacity = 0;
}

// Refreshes the pointer and pitch that init_draw_target copied, for when the surface globals have
// changed since. Size and clip fields keep their values from init.
void Hud_SetDrawTargetSurface(void)
{
    g_defaultHudDrawTarget.pixels = g_surfacePixels;
    g_defaultHudDrawTarget.pitch = g_surfacePitch;
}

void Hud_ClearFlightSurface(void)
{
    // The flag's former value is put back at the end, so a caller that had already raised it finds
    // it still raised.
    const uint8_t saved = g_flightLockBackBufferForHudDraw;
    g_flightLockBackBufferForHudDraw = 1;
    FlightSurface_Lock();
    FlightText_SetBackgroundColor(g_flightColorEscapeBypassChar);
    // The clip rectangle is widened to the whole screen so that one left by earlier drawing does
    // not limit the fill. It stays that wide afterwards.
    FlightText_SetClipRect(0, 0, g_screenWidth, g_screenHeight);
    fill_clip();
    FlightSurface_Unlock();
    g_flightLockBackBufferForHudDraw = saved;
}
