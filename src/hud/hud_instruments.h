// The cockpit instruments: radar blips, the reticle with its aim markers and lock tone, the laser
// and ion charge display, the shield and beam gauges, the power pips, the warhead counts, the
// threat indicators and the off-screen target arrow. Game thread only.
#pragma once

#include <stdint.h>

struct CraftRecord;
struct FlightPoint;
struct PlayerRecord;

// ---------------------------------------------------------------- drawing

// What an instrument put on screen, for the tests' observer: a frame of the HUD texture sheet (or
// of another texture type) as a quad centred at (x, y) with y from the bottom, or a sprite of the
// HUD group with its top-left corner at (x, y).
enum { HUD_ART_QUAD = 0, HUD_ART_SPRITE = 1 };
struct HudArtDrawn {
    int32_t how;  // HUD_ART_*
    int32_t type, frame;
    int32_t x, y;
    uint32_t colour;
    uint16_t roll;
};
// Null unless a test installs it.
extern void (*g_hudArtObserver)(const HudArtDrawn *art);
// Frame `frame` of texture type `type` centred at (x, y from the bottom), turned and tinted.
void Hud_DrawTypeFrame(int32_t type, int32_t frame, int32_t x, int32_t y, uint16_t roll, uint32_t colour);
// A frame of the HUD texture sheet at the HUD scale.
void Hud_DrawSheetFrame(int32_t frame, int32_t x, int32_t y, uint32_t colour);
// A HUD sprite with its top-left corner at (x, y); centred: its centre at (x, y).
void Hud_DrawSpriteAt(int32_t id, int32_t x, int32_t y);
void Hud_DrawSpriteCentred(int32_t id, int32_t x, int32_t y);
// 1 when the pilot looks more than `limit` whole degrees away in yaw or pitch.
int32_t Hud_LookBeyond(const PlayerRecord *p, int32_t limit);
// The screen point 1,000,000 units straight ahead of the craft; 0 when it lies behind the eye.
int32_t Hud_ProjectCraftAhead(int32_t slot, int32_t *x, int32_t *y);
// The quad scale of the HUD art: int(256 × s).
int32_t Hud_ArtScale(void);

// ---------------------------------------------------------------- radar

// A blip is a point record of the flight display (flight_render.h): x, y and the 16-bit colour
// whose low byte indexes the flight palette (its high byte in `reserved`).
enum { HUD_RADAR_BLIPS = 48 };
// [set][scope]: set 0 is A, 1 is B; scope 0 fore, 1 aft.
extern FlightPoint g_radarBlipBuffers[2][2][HUD_RADAR_BLIPS];
extern int32_t g_radarBlipBufferParity;
extern int32_t g_radarForeBlipCount, g_radarAftBlipCount, g_radarForePrevBlipCount, g_radarAftPrevBlipCount;
// The marker positions are the flight display's (0xFFFF, 0xFFFF none).
extern int32_t g_radarTargetMarkerBackgroundSaved;
void Hud_AddBlipToRadar(uint16_t slot);
// The colour of a blip at the range score: entry far, mid or near of the object's triple.
uint16_t Hud_RadarBlipColour(int32_t slot, int32_t range_score);

// ---------------------------------------------------------------- reticle

enum { HUD_RETICLE_MOUNTS = 16 };
extern int32_t g_reticleDrawX, g_reticleDrawY;
extern int32_t g_reticleAimPointDistanceBias;
extern uint8_t g_reticleDirty;
void Hud_SetupReticle(void);
// Readiness of laser entry i: the hardware reticle lights an unselected group at link 4 too.
int32_t Hud_LaserEntryReady(const CraftRecord *c, const PlayerRecord *p, int32_t entry, int32_t hardware);

// ---------------------------------------------------------------- laser and ion charge

// One quad record of the charge display: x, y from the bottom.
struct HudChargeQuad {
    int32_t x, y;
    int32_t depth;
    int16_t angle;
    uint16_t scale;
};
static_assert(sizeof(HudChargeQuad) == 16, "charge quad record");
extern HudChargeQuad g_hudLaserChargeQuads[HUD_RETICLE_MOUNTS], g_hudIonChargeQuads[HUD_RETICLE_MOUNTS];
// Given no values: they stay zero.
extern int32_t g_hudLaserChargeFiveLeftOffsetX, g_hudLaserChargeFiveRightOffsetX, g_hudLaserChargeFiveUpperY,
    g_hudLaserChargeFiveLowerY, g_hudLaserChargeSixLeftOffsetX, g_hudLaserChargeSixRightInnerOffsetX,
    g_hudLaserChargeSixRightOuterOffsetX, g_hudLaserChargeSixUpperY, g_hudLaserChargeSixLowerY;
void Hud_SetupLaserChargePositions3D(void);
void Hud_DrawEnergyBar3D(int32_t bank, int32_t n);
void Hud_DrawEnergyBar2D(int32_t bank, int32_t n);
// Segments of a charge: *high of them in the high colour, the rest of the count in the low one.
int32_t Hud_ChargeSegments(int32_t charge, int32_t *high);

// ---------------------------------------------------------------- shield, beam, pips, warheads

extern const uint32_t g_hudShieldBarArgbBySegmentCount[11];
// Bar levels 0-9 of a zone value against the half strength h.
void Hud_ShieldBarLevels(int32_t value, int32_t half, int32_t *lower, int32_t *upper);
// 0-200 % of a zone value.
int32_t Hud_ShieldPercent(int32_t value, int32_t half);
// 0 red, 1 yellow, 2 green, 3 white.
int32_t Hud_HullTint(const CraftRecord *c);
int32_t Hud_GetPlayerShieldSilhouetteSpriteId(void);
// The colour of beam segment k at charge c, 0 when it is not drawn.
uint32_t Hud_BeamSegmentColour(int32_t charge, int32_t k);
// Reserve (beam fitted) or unallocated pips, clamped to 0-8.
int32_t Hud_SparePips(const CraftRecord *c);
void Hud_OutputWarheadCount(int32_t mount, int32_t place, int32_t system);

// ---------------------------------------------------------------- threats and arrow

extern int32_t g_panelLastLaserThreatVoiceTime, g_panelLastBeamThreatVoiceTime;
void Hud_DrawThreatIndicator3D(int32_t kind, int32_t level);
void Hud_DrawThreatIndicator2D(int32_t kind, int32_t level);
void Hud_DrawThreatIndicatorSprite(int32_t id, int32_t dx, int32_t dy);
// The levels of the last scan: laser, turret, beam.
extern int32_t g_hudThreatLevels[3];
// The arrow's last placement: hardware the centre (y from the bottom) and rotation, software the
// sprite's top-left corner and id in `rotation`; drawn 0 when none.
struct HudArrowPlacement {
    int32_t drawn;
    int32_t x, y;
    uint16_t rotation;
    int32_t behind;
};
extern HudArrowPlacement g_hudTargetArrow;
