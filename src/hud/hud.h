// The cockpit HUD: its frame (layout, colours, player defaults, the software path's sprite
// group, draw target, blend table, pane buffers and cockpit masks), the software sprite
// blitters, the per-frame update and render with the toggles, the panel frames and labels, and
// the elements, MFD pages, target boxes and message shorthands it draws and emits. Game thread
// only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "host/runtime/math2.h"  // g_radarEllipseClampRadius, which Hud_InitHUD sets
#include "hud/hud_cues.h"
#include "hud/hud_message.h"

struct CraftRecord;
struct PlayerRecord;
struct SpriteRecord;

// HUD state the snapshot's HUD capture reads.
extern uint32_t g_hudColors[7];  // [0] the HUD colour, [1] its companion for the MFD frames
enum { HUD_COLOR_CHOICES = 5 };
extern const uint32_t g_hudCompanionColors[HUD_COLOR_CHOICES];  // ARGB, by HUD colour choice
// The HUD colour pair of a colour choice (0 to 4; larger choices take 4).
void Hud_SetColorChoice(uint32_t choice);
// 0-3 the player's element groups (targeting computer, left, right, top); 4-11 software redraw
// requests. All 1 at program start.
enum { HUD_ELEMENT_FLAGS = 12 };
extern int32_t g_hudElementEnabled[HUD_ELEMENT_FLAGS];
extern int32_t g_savedHudCmdPanelEnabled;
// Set by the flight task per resolution mode; every layout value scales by it.
extern float g_flightHudScaleFactor;
// The HUD as the program starts: scale 1 (before any flight task set it), every element shown,
// no reticle mounts, an empty target readout, no trace hook.
void Hud_ResetState(void);
// The cockpit mask in run-length rows and its size in bytes; null until the HUD builds it.
extern uint8_t *g_cockpitMaskRle;
extern int32_t g_cockpitMaskRleSize;
// The boxes of the active region's craft other than the own craft and the current target: the
// own team and the leading team in team games, other players' craft by team or IFF; concealed
// craft and running decoys get none. Notes the call for tests.
void Targeting_DrawSceneObjectBoxes(void);
// The team with the highest score above 0 among teams 0-7 (the first on ties) in a team game of
// mission kind 2 or 4; -1 none.
int32_t Targeting_LeadingTeam(void);
// The palette index of the slot's scene box given the leading team, or -1 for no box.
int32_t Targeting_SceneObjectBoxColour(int32_t slot, int32_t leading);
// Brackets around an object (mesh 0xFFFF the whole object) in a palette index, sized from its
// extent and distance; nothing in a replay view or with targeting off. Notes the call for tests.
void Targeting_DrawObjectBox(uint16_t slot, uint16_t mesh, int32_t colour);
enum { TARGET_BOX_WHOLE = 0, TARGET_BOX_AIMED_COMPONENT = 1, TARGET_BOX_OTHER_COMPONENT = 2 };
// The side of a box of that kind for an extent at view depth z (at least 1): at least 8, 2 or 1,
// at most three quarters of the screen width, and 8 more for a whole object.
int32_t Targeting_BoxSide(int32_t extent, int32_t z, int32_t kind);
// The bracket length along a box side: 3 below 24, else an eighth, never past the side.
int32_t Hud_BoxCornerLength(int32_t side);
// Bracket corners of a viewport box in a palette index; on the software path hidden behind nearer
// scene spans (depth the view depth of the box), on the hardware path as overlay quads.
void Hud_DrawBoxInXTrans(int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour, int32_t depth);
// Untextured bracket quads without depth test; 4 x 4 at depth 1 is the component marker.
void Hud_DrawBoxOverlayHW(int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour, int32_t depth);
// The current target's figures around its box (name above, hull, shield, system and distance at
// its corners, status below) when the local player has a target; notes the call for tests.
void Hud_DrawTargetBoxReadout(int32_t x, int32_t y, int32_t w, int32_t h);
// The targeting computer's 3D inset, for the local player when its HUD, the targeting computer's
// element group and system allow it (the own craft on the hangar's ready screen); notes the call
// for tests. Hud_Update3DCrt renders it into the screen rectangle with the camera, viewport and
// vertical projection offset restored afterwards, and describes it to the HUD snapshot.
int32_t Hud_TargetInsetAllowed(int32_t player);
// The craft's targeting computer works: bit 0 of its working features (componentFlagsWorking);
// the targeting computer's text and its inset both ask it.
int32_t Hud_TargetingComputerWorking(const CraftRecord *craft);
void Hud_DrawHudTargetInsetIfEnabled(int32_t player);
void Hud_Update3DCrt(int32_t x, int32_t y, int32_t width, int32_t height, int32_t unused);
// Aims the player's camera at the object from the viewer's side (the hangar's fixed direction on
// the ready screen; fixed to the object when docked to it or carried by the own craft), at
// g_hudCrtCameraDistance.
void Hud_PointCamera(int32_t slot, int32_t unused, int32_t player);
extern int32_t g_hudCrtCameraDistance;
// (v + v / 4) << k with v = size × 512 / 102 halved k times to fit 14 bits; the halvings.
int32_t Hud_CrtDistanceForSize(int32_t size, int32_t *halvings);
// The run the software brackets copy from.
extern uint16_t g_panelBoxSpanScratch[2048];
// 1 at start: the film overlay shows its two MFD panes.
extern uint8_t g_filmOverlayMfdVisible;
// The current target's information, refilled by Hud_UpdateTargetInfoCache: name and status (at
// most 29 characters each), the shield (0-200), system and hull percentages, and the distance as
// whole and hundredths (99.99 at most).
enum { HUD_TARGET_TEXT_BYTES = 30 };
extern char g_hudTargetNameText[HUD_TARGET_TEXT_BYTES];
extern char g_hudTargetStatusText[HUD_TARGET_TEXT_BYTES];
extern uint16_t g_hudTargetDistanceWhole, g_hudTargetDistanceFrac;
extern int32_t g_hudTargetShieldDisplayPct, g_hudTargetSystemDisplayPct, g_hudTargetHullDisplayPct;
// The targeting computer's panel (snapshot pane 10) and its lines.
void Hud_UpdateCMDText(void);
void Hud_DrawCmdTargetComponentLine(void);
void Hud_DrawCmdTargetOrderLine(void);
void Hud_DrawCmdSystemPercent(void);
void Hud_DrawCmdTargetStatusText(void);
// The health percentage of the target's component (-1 none) and the index of its name.
int32_t Hud_CmdComponentPercent(int32_t slot, int32_t component, int32_t *name_index);
// The same for a craft (null none) of the object type whose component has the mesh type.
int32_t Hud_ComponentPercentOf(const CraftRecord *craft, int32_t object_type, int32_t component, int32_t mesh_type,
                               int32_t damageable, int32_t *name_index);
// A polar distance as kilometres with two decimals ("12.34"), capped at 99.99.
void Hud_FormatCmdDistance(uint32_t polar, char *out, size_t size);
// Refills the cache for the local player's current target.
void Hud_UpdateTargetInfoCache(void);
// The cache's distance from a polar distance (× 161 in 64 bits, capped at 99.99).
void Hud_SetTargetDistance(uint32_t distance);
// 1 when in a multiplayer game of kind 2 or 4 the craft's group name is hidden from the team: the
// craft is hostile, not identified by the team, its group concealed and players not located.
int32_t Hud_TargetConcealed(int32_t slot, int32_t team);
extern int32_t g_reticleLaserHardpointCount, g_reticleWarheadHardpointCount;
extern int32_t g_reticleLaserHardpointIndices[16];
extern int32_t g_reticleWarheadHardpointIndices[16];
extern int32_t g_reticleLaserAimPoints[16][2];
extern int32_t g_reticleCenterX, g_reticleCenterY;
extern uint8_t g_hudEnergyBankLaserSelector, g_hudEnergyBankIonSelector;
extern uint8_t g_lastShieldDamageSide;
extern int32_t g_incomingMissileWarningFlashFrame;
extern uint16_t g_shieldSilhouetteSpriteIdByObjectType[72];

// ---------------------------------------------------------------- frame and resources

// The layout of every element, in screen pixels, recomputed by every Hud_InitHUD from the
// screen size and g_flightHudScaleFactor.
extern int32_t g_hudCenterX, g_hudCenterY;
extern int32_t g_hudRadarCenterOffsetX, g_hudRadarCenterY, g_hudRadarScopeOffsetX, g_hudRadarScopeOffsetY;
extern int32_t g_hudRadarFrameLeftOffsetX, g_hudRadarFrameRightOffsetX, g_hudRadarFrameOffsetY;
extern int16_t g_hudMfdPaneWidth, g_hudMfdPaneHeight;
extern int32_t g_hudMfdFrameY, g_hudMfdFrameSideOffsetX, g_hudMfdTextInsetX, g_hudMfdSurfaceY;
extern int16_t g_hudCmdPanelWidth, g_hudCmdPanelHeight;
extern int32_t g_hudCmdPanelOriginX, g_hudCmdPanelOriginY, g_hudCmdFrameY;
extern int32_t g_hudTargetInsetWidth, g_hudTargetInsetHeight;
extern int32_t g_hudCmdTargetNameTextY, g_hudCmdOrderLineY;
extern int32_t g_hudCmdShieldLabelX, g_hudCmdShieldLabelY, g_hudCmdShieldPercentX, g_hudCmdShieldPercentY;
extern int32_t g_hudCmdSystemLabelX, g_hudCmdSystemLabelY, g_hudCmdSystemPercentX, g_hudCmdSystemPercentY;
extern int32_t g_hudCmdHullLabelX, g_hudCmdHullLabelY, g_hudCmdHullPercentX, g_hudCmdHullPercentY;
extern int32_t g_hudCmdDistanceLabelX, g_hudCmdDistanceLabelY, g_hudCmdDistanceValueX, g_hudCmdDistanceValueY;
extern int32_t g_hudCmdTargetStatusX, g_hudCmdTargetStatusY, g_hudCmdComponentLineY;
extern int32_t g_hudSystemMessagePaneX, g_hudSystemMessagePaneY;
extern int32_t g_hudFlightGroupMessagePaneX, g_hudFlightGroupMessagePaneY;
extern int32_t g_hudReadyMessagePaneX, g_hudReadyMessagePaneY;
extern int32_t g_hudSpeedTextX, g_hudSpeedTextY, g_hudThrottleTextX, g_hudThrottleTextY;
extern int32_t g_hudCraftNameTextX, g_hudCraftNameTextY, g_hudMissionClockTextX, g_hudMissionClockTextY;
extern int32_t g_hudWarheadCountTextX, g_hudWarheadCountTextY, g_hudDualWarheadCountTextX;
extern int32_t g_hudCountermeasureCountTextX, g_hudCountermeasureCountTextY;
extern int32_t g_hudObstacleCourseStatusTextX, g_hudObstacleCourseStatusTextY, g_hudFilmRecTextX, g_hudFilmRecTextY;
extern int32_t g_hudSubsystemLabelLaserX, g_hudSubsystemLabelLaserY, g_hudSubsystemLabelShieldX,
    g_hudSubsystemLabelShieldY;
extern int32_t g_hudSubsystemLabelEngineX, g_hudSubsystemLabelEngineY, g_hudSubsystemLabelBeamX,
    g_hudSubsystemLabelBeamY;
extern int32_t g_hudFrontShieldPercentTextX, g_hudFrontShieldPercentTextY, g_hudRearShieldPercentTextX,
    g_hudRearShieldPercentTextY;
// Slots 0-3 of the laser and warhead threat indicators, offsets from the reticle.
extern int32_t g_hudLaserThreatSlotOffsetX[4], g_hudLaserThreatSlotOffsetY[4];
extern int32_t g_hudWarheadThreatSlotOffsetX[4], g_hudWarheadThreatSlotOffsetY[4];
extern int32_t g_hudWarheadCountLeftReticleOffsetX, g_hudWarheadCountRightReticleOffsetX,
    g_hudWarheadCountReticleOffsetY;
extern int32_t g_hudPowerLaserPipX, g_hudPowerShieldPipX, g_hudPowerBeamPipRightOffsetX,
    g_hudPowerReservePipRightOffsetX;
extern int32_t g_hudPowerLaserPipTopY, g_hudPowerBeamReserveTopY, g_hudPowerShieldPipTopY, g_hudPowerBeamPipTopY;
extern int32_t g_hudPowerUnallocatedPipTopY, g_hudPowerPipSpacingY, g_hudPowerReservePipSpacingY;
extern int32_t g_hudShieldGaugeBottomOffsetY, g_hudBeamGaugeBottomOffsetY, g_hudShieldGaugeSideOffsetX,
    g_hudBeamGaugeRightOffsetX;
extern int32_t g_hudShieldHullIconSideOffsetX, g_hudBeamChargeRightOffsetX, g_hudBeamIconRightOffsetX,
    g_hudShieldBarSideOffsetX;
extern int32_t g_hudShieldFrontUpperBarY, g_hudShieldFrontLowerBarY, g_hudShieldRearUpperBarY, g_hudShieldRearLowerBarY;
extern int32_t g_hudShieldHullIconBottomOffsetY, g_hudBeamChargeBottomOffsetY, g_hudBeamIconBottomOffsetY;
extern int32_t g_hudBeamChargeSegmentOffsetY[8];
// Laser charge: Y by form (single, pair, triple, quad lower, quad upper) and the X offsets (pair
// left/right, triple left/right inner/right outer, quad left/right); the ion charge shares the X.
extern int32_t g_hudLaserChargeSingleY, g_hudLaserChargePairY, g_hudLaserChargeTripleY, g_hudLaserChargeQuadLowerY,
    g_hudLaserChargeQuadUpperY;
extern int32_t g_hudIonChargeSingleY, g_hudIonChargePairY, g_hudIonChargeTripleY, g_hudIonChargeQuadLowerY,
    g_hudIonChargeQuadUpperY, g_hudIonChargeYOffsetFromLaser;
extern int32_t g_hudEnergyChargePairLeftX, g_hudEnergyChargePairRightX, g_hudEnergyChargeTripleLeftX,
    g_hudEnergyChargeTripleRightInnerX, g_hudEnergyChargeTripleRightOuterX, g_hudEnergyChargeQuadLeftX,
    g_hudEnergyChargeQuadRightX;
extern int32_t g_hudEnergyChargeTripleSegmentStepX, g_hudEnergyChargeTripleInitialBackstepX,
    g_hudEnergyChargeNonTripleSegmentStepX, g_hudEnergyChargeNonTripleInitialBackstepX;
extern int32_t g_mfdCommandMenuNumberX, g_mfdCommandMenuLineExtraSpacingY, g_mfdCommandMenuTextX;
extern int32_t g_mfdFriendlyCraftShieldHullHeaderX, g_mfdFriendlyCraftNameColumnWidth,
    g_mfdFriendlyCraftTargetColumnWidth;
extern int32_t g_mfdFlightGroupsNameColumnWidth, g_mfdFlightGroupsShieldHullHeaderX, g_mfdFlightGroupsShieldHullValueX,
    g_mfdFlightGroupsTargetColumnX, g_mfdFlightGroupsTargetColumnWidth, g_mfdFlightGroupsStatusColumnX,
    g_mfdFlightGroupsStatusColumnWidth;
extern int32_t g_mfdMessageLogLeftScrollOffset, g_mfdMessageLogRightScrollOffset;

// The target of the software sprite blitters, in field order.
struct HudDrawTarget {
    uint16_t kind;
    uint8_t *pixels;
    int32_t width, rowLength, lastColumn, height, height2, lastRow;
    int32_t clipLeft, clipTop, clipRight, clipBottom;  // right and bottom exclusive
    int32_t reserved0[2];
    int32_t lastColumn2, lastRow2;
    int32_t bitsPerPixel, bytesPerPixel, pitch;
    int32_t rowOrder;  // 1 rows from the top; any other value from the bottom (row y at lastRow - y)
    int32_t reserved1[2];
};
static_assert(offsetof(HudDrawTarget, pixels) == sizeof(void *) &&
                  offsetof(HudDrawTarget, clipLeft) == 2 * sizeof(void *) + 24 &&
                  offsetof(HudDrawTarget, rowOrder) == 2 * sizeof(void *) + 68 &&
                  sizeof(HudDrawTarget) == 2 * sizeof(void *) + 80,
              "HUD draw target layout");
extern HudDrawTarget g_defaultHudDrawTarget;
extern HudDrawTarget *g_drawTarget;

// One cockpit mask region: the cover sprite of the HUD group and its top-left corner (fixed
// 640 x 480 places, not scaled).
struct HudMaskSprite {
    uint16_t sprite, x, y;
};
static_assert(sizeof(HudMaskSprite) == 6, "mask sprite entry");
enum { HUD_MASK_REGIONS = 6 };
extern HudMaskSprite g_hudCockpitMaskSprites[HUD_MASK_REGIONS];
// W x H mask bytes (1 where a shown panel covers the pixel) and its stream's capacity.
extern uint8_t *g_cockpitMaskBitmap;
extern int32_t g_cockpitMaskRleCapacity;

enum {
    HUD_SPRITE_GROUP = 10000,
    HUD_ALPHA_SPRITE_GROUP = 10100,
    HUD_BLEND_TABLE_ENTRIES = 65536 * 8,
    HUD_TEXTURE_SHEET_TYPE = 239,
    HUD_MASK_STREAM_MIN_BYTES = 8000,
};
// The translucent sprite group option: off unless set before the flight; the hardware path
// clears it. With it every group the HUD asks for is raised by the offset (100).
extern int32_t g_hudUseAlphaSpriteAtlas10100;
extern int32_t g_hudAlphaSpriteGroupOffset;
// "HUDOPTABLE": row c, entry k is c with each channel times k/8 (null unless built).
extern uint16_t *g_hudBlendTable;

// The software path's pane buffers (16-bit pixels) and their sizes.
enum { HUD_TEX_BUFFERS = 19 };
extern uint8_t *g_hudTexBuffers[HUD_TEX_BUFFERS];  // "HUDTEX1" to "HUDTEX19"
extern const int16_t g_hudTexBufferSizes[HUD_TEX_BUFFERS][2];
extern uint8_t *g_hudSystemMessagePaneSurface, *g_hudFlightGroupMessagePaneSurface, *g_hudReadyMessagePaneSurface;
extern int32_t g_hudSystemMessagePaneSurfaceWidth, g_hudSystemMessagePaneSurfaceHeight;
extern int32_t g_hudFlightGroupMessagePaneSurfaceWidth, g_hudFlightGroupMessagePaneSurfaceHeight;
extern int32_t g_hudReadyMessagePaneSurfaceWidth, g_hudReadyMessagePaneSurfaceHeight;
extern int32_t g_hudMfdSurfaceWidth, g_hudMfdSurfaceHeight;
extern uint8_t *g_hudMfdTitleTexPixels, *g_hudFilmRecordingIndicatorSurface, *g_hudCmdTexPixels;
extern uint8_t *g_hudMfdLeftTexPixels, *g_hudMfdRightTexPixels, *g_hudFpsCountPixels;

// The current image of the blitters: the sprite the last Hud_SetupResourceData chose (null when
// missing), its size, row data (up to the end of its payload) and 16-bit palette (entries stored
// unaligned; `g_curImagePaletteCount` of them).
extern const SpriteRecord *g_curImage;
extern uint16_t g_curImageWidth, g_curImageHeight;
extern const uint8_t *g_curImageRLE, *g_curImageRLEEnd;
extern const uint8_t *g_curImagePalette;
extern uint32_t g_curImagePaletteCount;
extern const uint16_t *g_curImageBlendLut;
extern int32_t g_curImageRunRemaining;

// Once per flight after the flight display and the mission are set up.
void Hud_InitHUD(void);
// Frees every software resource in order; safe twice and on the hardware path.
void Hud_FreeHUDResources(void);
// Sprite `id` of `group` (raised by the alpha offset when that option is on) becomes the
// current image; a missing sprite makes it null.
void Hud_SetupResourceData(int32_t group, int32_t id);
// The sprite (null none) becomes the current image.
void Hud_SetCurrentImage(const SpriteRecord *sprite);
void Hud_SetDrawTargetSurface(void);
// Software text into a 16-bit pane buffer (pitch width x 2), and back to the flight surface with
// its pixel pointer as it was: the flight's render target leaves it at the buffer otherwise.
void Hud_SetPaneRenderTarget(uint8_t *buffer, int32_t width, int32_t height);
void Hud_ResetPaneRenderTarget(void);
// Clears a 16-bit buffer (null: nothing) to the transparent colour through the fill callback.
void Hud_ClearPaneBuffer(uint8_t *buffer, int32_t width, int32_t height);
void Hud_ClearFlightSurface(void);
// Sets `on` under every opaque pixel of the region's cover sprite and re-encodes the stream.
void Hud_UpdateHUDMask(int32_t region, int32_t on);
void Hud_UpdateHUDMaskOn(int32_t region);
void Hud_UpdateHUDMaskOff(int32_t region);
// Writes `on` into the mask under every opaque run of the current image placed at (x, y),
// clipped to the screen in rows and columns; the stream is not re-encoded.
void Hud_MarkCockpitMask(int32_t x, int32_t y, int32_t on);
// Encodes the whole bitmap: per row the run count, (value, length) pairs, the closing 255.
void Hud_CompressMask(void);
// The stream bytes that a W x H screen needs at most.
int32_t Hud_MaskStreamCapacity(int32_t width, int32_t height);
// Fills a blend table (HUD_BLEND_TABLE_ENTRIES entries) for the 565 or the 555 layout.
void Hud_BuildBlendTable(uint16_t *table, int32_t is555);
// c with each channel of the layout times k/8, each truncated.
uint16_t Hud_ScalePixel(uint16_t c, int32_t k, int32_t is555);

// ---------------------------------------------------------------- software blitters

uint8_t *Hud_DrawTarget_GetPixelPtr(int32_t x, int32_t y);
// Draw the current image at (x, y) with no rejection of their own.
void Hud_BlitSpriteType7(int32_t x, int32_t y);
void Hud_BlitSpriteType23(int32_t x, int32_t y);
// Rejects an image outside the clip rectangle, then draws a type 7 or 23 image.
void Hud_DrawImageToDIB(int32_t x, int32_t y);

// ---------------------------------------------------------------- per-frame update and toggles

extern uint8_t g_mfdLeftNeedsRedraw, g_mfdRightNeedsRedraw;
// 0 off, 1-3 the frame-rate readout's forms; nothing in a flight changes it.
extern int32_t g_flightFpsOverlayMode;
extern int32_t g_hudLaserChargeDisplayDrawn, g_hudShieldPercentLabelsInitialized;
extern int32_t g_hudShieldFrontPercentCached, g_hudShieldRearPercentCached;

void Hud_UpdateHUD(void);
// Draws the HUD in the effects pass and in every software redraw.
void Hud_RenderHud(void);
void Hud_ResetHudRuntimeState(void);
void Hud_MarkFilmOverlayElementsVisible(void);
// On the software path: redraws scene and HUD and presents.
void Hud_RedrawSoftwareHudFrame(void);
void Hud_SyncSoftwareHudMasks(int32_t player, int32_t on);
void Hud_SetupCraftEntryHudMasks(void);
void Hud_ToggleMfdOverlay(int32_t player);
void Hud_SetFilmOverlayMfdVisible(int32_t visible);
void Hud_ForceHudRefresh(int32_t player, int32_t side);
// Side 1 left, 2 right.
void Hud_ToggleMfdSide(int32_t player, int32_t side);
void Hud_BlitSoftwareHudTextPanes(void);
void Hud_DrawFpsOverlay(void);

// ---------------------------------------------------------------- panel frames and labels

void Hud_DrawMfdFrames3D(void);
void Hud_DrawMfdFrames2D(void);
void Hud_DrawFilmMfdFrames3D(void);
void Hud_DrawFilmMfdFrames2D(void);
void Hud_DrawCMD3D(void);
void Hud_DrawCMD2D(void);
void Hud_DrawFilmRecordingIndicator(void);
// Only with two or more players; the body alone is Hud_DrawNetworkStatusLabels.
void Hud_DrawNetworkStatusIndicators(void);
void Hud_DrawNetworkStatusLabels(void);
// The local player's craft record, or null (with a debug line).
struct CraftRecord *Hud_GetCraftPointer(void);

// ---------------------------------------------------------------- later elements

// Each notes its call for tests (HudTrace_Note), as the instruments of hud_instruments.h do.
void Hud_DrawOffscreenTargetIndicator2D(void);
void Hud_UpdateMfdPages(void);
// The cockpit text boxes (snapshot panes 1-7): speed, throttle, own craft name, mission clock or
// obstacle-course status, warhead and countermeasure counts.
void Hud_UpdateHUDText(void);
void Mfd_DrawCommandMenuPage(int32_t side);
// The MFD page and command-menu services of the action keys (hud/mfd.h holds the rest): the side
// (1 left, 2 right) shows the page (the saved copy too outside the map view), cycling steps the
// active side to the next available page, items are available by the menu's rules.
void Hud_SetMfdPage(int32_t player, int32_t side, int32_t page);
void Hud_CycleActiveMfdPage(int32_t player, int32_t direction);
int32_t Mfd_IsCommandMenuItemAvailable(int32_t player, int32_t level, int32_t item);
void Mfd_SelectCommandMenuItem(int32_t player);
void Hud_UpdateWarheadCnt(void);
void Hud_UpdateShieldPercentLabels(void);
void Hud_DrawReticle2D(void);
void Hud_DrawReticle3D(void);
void Hud_UpdateThreatIndicators(void);
void Hud_DrawLaserCharge2D(void);
void Hud_DrawLaserCharge3D(void);
void Hud_DrawFilmOverlayMfdTitles(void);
void Mfd_DrawFilmLeftStatusPage(void);
void Mfd_DrawFilmRightOptionsPage(void);
void Hud_DetermineLockStatus(void);
void Hud_DrawTargetArrow3D(void);
void Hud_DrawRadarFrames3D(void);
void Hud_DrawRadars3D(void);
void Hud_DrawRadars2D(void);
void Hud_DrawRadarBlips(void);
void Hud_DrawPowerSettings3D(void);
void Hud_DrawPowerSettings2D(void);
void Hud_DrawShieldStrength3D(void);
void Hud_DrawShieldStrength2D(void);
void Hud_DrawBeamStrength3D(void);
void Hud_DrawBeamStrength2D(void);
// The message panes' visible bytes; set by the panes once built.
extern uint8_t g_systemMessagePaneVisible, g_flightGroupMessagePaneVisible, g_readyMessagePaneVisible;
// Null unless a test installs it; the HUD's draw steps and elements pass their names.
extern void (*g_hudTraceHook)(const char *name);
void HudTrace_Note(const char *name);
