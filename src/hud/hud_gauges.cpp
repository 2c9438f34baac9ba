// The shield and beam gauges with the shield percentages, the power pips and the warhead counts.
#include <stdio.h>

#include "classic_render/render_scene_core.h"
#include "flight/flight_display.h"
#include "flight/flight_palette.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "host/capture/snapshot_hud.h"
#include "host/runtime/debug.h"
#include "host/runtime/math2.h"
#include "hud/hud.h"
#include "hud/hud_instruments.h"
#include "mission/object.h"
#include "mission/player.h"

// Draws the shield, beam, power-pip and warhead parts of the HUD from the local player's craft
// record. Levels, colours and counts are computed once and shared, while a hardware and a software
// path differ in how they put them on screen: tinted sheet frames, or sprites and small text
// textures. A hit is shown through the player's transient timers together with
// g_lastShieldDamageSide, so the side must be stored for the right zone to flash. The software
// percentage labels also keep their last printed value between frames.
uint8_t g_lastShieldDamageSide;

// 0 flashes the front zone and 1 the rear; another value flashes neither. It shows only while the
// shield-hit timer runs.
void Hud_FlashShieldSide(int32_t side) { g_lastShieldDamageSide = (uint8_t)side; }

// Silhouette sprite ids by object type; the game data gives none yet, so no type shows one.
uint16_t g_shieldSilhouetteSpriteIdByObjectType[72];
// Indexed by bar level: 1-3 reds, 4-6 yellows, 7-9 greens, and 10, which is FLASH_LEVEL, white.
// Entry 0 is never drawn, as bar_3d skips level 0.
const uint32_t g_hudShieldBarArgbBySegmentCount[11] = {0xFF000000, 0xFF700000, 0xFFC00D0D, 0xFFFF1111,
                                                       0xFF888900, 0xFFC9B400, 0xFFFFE603, 0xFF007C00,
                                                       0xFF00B80A, 0xFF00F40D, 0xFFFFFFFF};
// Same order as the Hud_HullTint results, which index it directly.
static const uint32_t k_hull_tint[4] = {0xFFFF0000, 0xFFFFFF00, 0xFF00FF00, 0xFFFFFFFF};

// SYS_ bits are tested against the craft's systemFlags words and FEATURE_ bits against its
// componentFlags words. The two sets are not interchangeable: shields are 0x001 in one and 0x020
// in the other. TIMER_ values index a player's transient timers, and TEX_ values index
// g_hudTexBuffers and its sizes.
enum {
    SYS_SHIELDS = 0x001,
    SYS_BEAM = 0x100,
    FEATURE_WARHEADS = 0x008,
    FEATURE_BEAM = 0x010,
    FEATURE_SHIELDS = 0x020,
    FEATURE_LASER_PIPS = 0x200,
    FEATURE_SPARE_PIPS = 0x400,
    FEATURE_SHIELD_PIPS = 0x800,
    FEATURE_BEAM_PIPS = 0x1000,
    TIMER_SHIELD_HIT = 1,
    TIMER_HULL_HIT = 2,
    FLASH_LEVEL = 10,
    BEAM_SEGMENTS = 9,
    BEAM_UNITS = 1000,
    BEAM_BAND = 333,
    PIPS_MAX = 8,
    // The software path's small text textures ("HUDTEX4", "HUDTEX5", "HUDTEX7", "HUDTEX8").
    TEX_WARHEADS_LEFT = 3,
    TEX_WARHEADS_RIGHT = 4,
    TEX_SHIELD_FRONT = 6,
    TEX_SHIELD_REAR = 7,
};

static int software(void) { return !g_useHardware3D; }

// Software path: the texture cleared to the transparent colour and made the text's target, its
// whole size the clip rectangle; null (nothing to draw into) before the HUD made it.
static uint8_t *begin_text_texture(int32_t tex)
{
    // After a non-null return the caller must call Hud_ResetPaneRenderTarget, or later text would
    // still go into this texture.
    uint8_t *pixels = g_hudTexBuffers[tex];
    if (!pixels) return nullptr;
    const int32_t w = g_hudTexBufferSizes[tex][0], h = g_hudTexBufferSizes[tex][1];
    Hud_ClearPaneBuffer(pixels, w, h);
    Hud_SetPaneRenderTarget(pixels, w, h);
    FlightText_SetClipRect(0, 0, w, h);
    return pixels;
}

// Software path: the texture copied to the flight surface at (x, y), its transparent colour left
// out; cut at the screen's edges, as a place beside the reticle can lie beyond them.
static void copy_text_texture(int32_t tex, int32_t x, int32_t y)
{
    const uint8_t *pixels = g_hudTexBuffers[tex];
    if (!pixels) return;
    const int32_t w = g_hudTexBufferSizes[tex][0], h = g_hudTexBufferSizes[tex][1];
    // left and top are the columns and rows skipped in the source. At x = -5 with w = 40, left is
    // 5 and the copy starts at screen x 0; at x = 620 on a 640-wide screen, right is 20, so 20
    // columns remain.
    const int32_t left = x < 0 ? -x : 0, top = y < 0 ? -y : 0;
    const int32_t right = x + w > g_screenWidth ? g_screenWidth - x : w;
    const int32_t bottom = y + h > g_screenHeight ? g_screenHeight - y : h;
    // Wholly off screen. Leaving here also keeps the differences below positive before they are
    // cast to unsigned 16-bit.
    if (left >= right || top >= bottom) return;
    FlightSurface_Lock();
    // The row pitch is the full texture width in bytes, two per pixel, even when only part of a
    // row is copied.
    Blit16ToFlightSurface(pixels, g_flightColorEscapeBypassChar, (uint16_t)left, (uint16_t)top, (uint16_t)(x + left),
                          (uint16_t)(y + top), (uint16_t)(right - left), (uint16_t)(bottom - top), (uint16_t)(w * 2));
    FlightSurface_Unlock();
}

static CraftRecord *craft_for(const char *element)
{
    // `element` serves only the debug message; callers must still test the result for null.
    CraftRecord *c = Hud_GetCraftPointer();
    if (!c) DebugPrintf("NULL craft data pointer in %s()!\n", element);
    return c;
}

// Turns a distance from the top edge into the y from the bottom that Hud_DrawSheetFrame takes: 100
// on a 480-high screen gives 380. The pip positions are passed on without it.
static int32_t screen_y(int32_t y) { return g_screenHeight - y; }
// The mask keeps the player index within 0 to 7.
static int32_t timer_runs(int32_t timer) { return g_playerFlightTransientTimers[g_localPlayer & 7][timer] != 0; }

// ---------------------------------------------------------------- shields

// fraction(a, b): a share of b, 0xFFFF for the whole; a level scales it to 0-9.
static uint32_t share(int32_t a, int32_t b) { return MATH2_percentage((uint32_t)a, (uint32_t)b); }
static int32_t level_of(uint32_t fraction) { return (int32_t)MATH2_fraction(9, fraction); }

void Hud_ShieldBarLevels(int32_t value, int32_t half, int32_t *lower, int32_t *upper)
{
    // The lower bar covers the first half strength and the upper bar the excess over it. With half
    // = 100, a value of 50 fills part of the lower bar only, while 150 gives a lower level of 9
    // and a partly filled upper bar.
    if (value < 0) value = 0;
    if (value < half) {
        *lower = level_of(share(value, half));
        *upper = 0;
    } else {
        *lower = 9;
        *upper = level_of(share(value - half, half));
    }
}

int32_t Hud_ShieldPercent(int32_t value, int32_t half)
{
    // Splits at half strength as the bars do. 655 turns a share into whole percent: 65535 / 655
    // truncates to 100, where 656 would give 99. A value equal to `half` therefore reads 100, and
    // twice `half` reads 200.
    if (value < 0) value = 0;
    if (value < half) return (int32_t)(share(value, half) / 655);
    return 100 + (int32_t)(share(value - half, half) / 655);
}

int32_t Hud_HullTint(const CraftRecord *c)
{
    // The hit flash comes first, so white overrides the damage colour while the timer runs.
    if (timer_runs(TIMER_HULL_HIT)) return 3;
    // Below 3 the division by a third of the strength would have a zero divisor.
    if (c->hullStrength <= 2) return 2;
    // Counts the thirds of the hull lost. With strength 90, damage 29 gives 0 (green), 30 gives 1
    // (yellow) and 60 gives 2 (red). The third is truncated, so strength 100 with damage 99 gives
    // 3, which the test below also turns to red.
    const uint32_t t = (uint32_t)c->hullDamage / ((uint32_t)c->hullStrength / 3);
    return t <= 2 ? 2 - (int32_t)t : 0;
}

int32_t Hud_GetPlayerShieldSilhouetteSpriteId(void)
{
    // Returns 0 for no silhouette, whether the player or live craft is absent, the type is outside
    // the table's 1 to 71, or its entry is zero.
    const PlayerRecord *p = Player_Local();
    if (!p || !Object_LiveCraft(p->craftSlot)) return 0;
    const uint16_t type = g_objectTable[p->craftSlot].objectType;
    return type >= 1 && type <= 71 ? g_shieldSilhouetteSpriteIdByObjectType[type] : 0;
}

// A zone's value as the gauge counts it: 0 while the shield system is out.
static int32_t zone_value(const CraftRecord *c, int32_t zone)
{
    const int32_t v = c->shieldBank[zone];
    return (c->systemFlagsWorking & SYS_SHIELDS) && v > 0 ? v : 0;
}

// Reads Player_Local() without a null test, so it may be called only once a craft is known to
// exist; both callers have a non-null craft pointer by then. The result is the amount that counts
// as 100% of one zone.
static int32_t half_shield(void) { return Craft_GetObjectMaxShield(Player_Local()->craftSlot) / 2; }

// The gauge's decisions, shared by both paths: each bar's level, 0 not drawn. A rear hit
// flashes the rear zone's active bar even at level 0; a rear zone past half strength shows a
// full lower bar.
struct ShieldBars {
    int32_t front_lower, front_upper, rear_lower, rear_upper;
    // Set to 1 for the rear bar that flashes. The drawing code then substitutes FLASH_LEVEL for
    // that bar's level.
    int32_t rear_flash_upper, rear_flash_lower;
};

static ShieldBars shield_bars(const CraftRecord *c)
{
    ShieldBars b = {};
    const int32_t h = half_shield();
    const int32_t hit = timer_runs(TIMER_SHIELD_HIT);
    Hud_ShieldBarLevels(zone_value(c, 0), h, &b.front_lower, &b.front_upper);
    // A front hit replaces only the active bar's level, so a full lower bar stays visible under a
    // flashing upper one. The choice goes by level: a zone at exactly half strength has upper
    // level 0 and flashes its lower bar.
    if (hit && g_lastShieldDamageSide == 0) {
        if (b.front_upper > 0)
            b.front_upper = FLASH_LEVEL;
        else
            b.front_lower = FLASH_LEVEL;
    }
    const int32_t rear = zone_value(c, 1);
    Hud_ShieldBarLevels(rear, h, &b.rear_lower, &b.rear_upper);
    if (hit && g_lastShieldDamageSide == 1) {
        // The rear choice goes by value, so exactly half strength flashes the upper bar. Clearing
        // both levels leaves the flashing bar as the only rear bar drawn: with half = 100 and rear
        // = 150, the lower bar disappears until the timer ends.
        b.rear_flash_upper = rear >= h, b.rear_flash_lower = rear < h;
        b.rear_lower = b.rear_upper = 0;
    }
    return b;
}

// The frame is fixed for each bar; the level shows only through the tint. `level` must not exceed
// 10, the last colour entry.
static void bar_3d(int32_t frame, int32_t y, int32_t level)
{
    if (level > 0)
        Hud_DrawSheetFrame(frame, g_hudShieldBarSideOffsetX, screen_y(y), g_hudShieldBarArgbBySegmentCount[level]);
}

void Hud_DrawShieldStrength3D(void)
{
    HudTrace_Note("Hud_DrawShieldStrength3D");
    const CraftRecord *c = craft_for("DrawShieldStrength3D");
    if (!c) return;
    Hud_DrawSheetFrame(43, g_hudShieldGaugeSideOffsetX, screen_y(g_hudShieldGaugeBottomOffsetY), g_hudColors[0]);
    const int32_t fitted = c->systemFlags & SYS_SHIELDS;
    // A fitted shield whose component is out leaves just the gauge frame, without silhouette or
    // bars. A craft with no shields passes this test and still gets its silhouette.
    if (fitted && !(c->componentFlagsWorking & FEATURE_SHIELDS)) return;
    const int32_t id = Hud_GetPlayerShieldSilhouetteSpriteId();
    if (id) {
        // The sprite id divided by 100 is the frame of texture type 549: id 1200 would select
        // frame 12.
        Hud_DrawTypeFrame(549, id / 100, g_hudShieldHullIconSideOffsetX, screen_y(g_hudShieldHullIconBottomOffsetY), 0,
                          k_hull_tint[Hud_HullTint(c)]);
    }
    if (!fitted) return;
    const ShieldBars b = shield_bars(c);
    bar_3d(41, g_hudShieldFrontUpperBarY, b.front_upper);
    bar_3d(39, g_hudShieldFrontLowerBarY, b.front_lower);
    bar_3d(42, g_hudShieldRearUpperBarY, b.rear_flash_upper ? FLASH_LEVEL : b.rear_upper);
    bar_3d(40, g_hudShieldRearLowerBarY, b.rear_flash_lower ? FLASH_LEVEL : b.rear_lower);
}

void Hud_DrawShieldStrength2D(void)
{
    HudTrace_Note("Hud_DrawShieldStrength2D");
    const CraftRecord *c = craft_for("DrawShieldStrength2D");
    if (!c) return;
    Hud_DrawSpriteAt(4300, 0, 92);
    const int32_t fitted = c->componentFlags & FEATURE_SHIELDS;
    if (fitted && !(c->componentFlagsWorking & FEATURE_SHIELDS)) return;
    const int32_t id = Hud_GetPlayerShieldSilhouetteSpriteId();
    if (id) {
        // Resource groups in the order of Hud_HullTint's results: red, yellow, green, white.
        static const int32_t k_groups[4] = {25020, 25030, 25010, 25000};
        Hud_SetupResourceData(k_groups[Hud_HullTint(c)], id);
        if (g_curImage) Hud_DrawImageToDIB(28, 124);
    }
    if (!fitted) return;
    const ShieldBars b = shield_bars(c);
    // The level is added to each bar's base id, so lower front level 9 is sprite 16009 and the
    // flash is 16010. Level 0 has to be skipped, as for the other three bars.
    if (b.front_lower > 0) Hud_DrawSpriteAt(16000 + b.front_lower, 23, 115);
    if (b.front_upper > 0) Hud_DrawSpriteAt(16100 + b.front_upper, 21, 110);
    const int32_t rear_lower = b.rear_flash_lower ? FLASH_LEVEL : b.rear_lower;
    const int32_t rear_upper = b.rear_flash_upper ? FLASH_LEVEL : b.rear_upper;
    if (rear_lower > 0) Hud_DrawSpriteAt(16200 + rear_lower, 23, 139);
    if (rear_upper > 0) Hud_DrawSpriteAt(16300 + rear_upper, 21, 141);
}

// The hardware path prints the label at its place every frame; the software path prints it into
// the label's texture only when the percentage changed, and copies the texture every frame.
static void percent_label(int32_t x, int32_t y, int32_t percent, int32_t *cached, int32_t tex)
{
    char text[8];
    snprintf(text, sizeof text, "%d%%", (int)percent);
    if (!software()) {
        FlightText_SetRenderOffset(x, y);
        // The cursor marks the right edge for right-aligned text and matches the clip width of 30
        // scaled units set by Hud_UpdateShieldPercentLabels.
        FlightText_SetCursor((int32_t)(30 * g_flightHudScaleFactor), 0);
        FlightText_DrawStringRightAligned(text);
        // The offset is put back to zero so that later text is not shifted.
        FlightText_SetRenderOffset(0, 0);
    } else if (percent != *cached && begin_text_texture(tex)) {
        FlightText_SetCursor(g_hudTexBufferSizes[tex][0], 0);
        FlightText_DrawStringRightAligned(text);
        Hud_ResetPaneRenderTarget();
    }
    *cached = percent;
    if (software()) copy_text_texture(tex, x, y);
}

void Hud_UpdateShieldPercentLabels(void)
{
    HudTrace_Note("Hud_UpdateShieldPercentLabels");
    const CraftRecord *c = Hud_GetCraftPointer();
    if (!c || !(c->systemFlags & SYS_SHIELDS)) return;
    // -1 can't equal a percentage, which starts at 0, so the first pass prints both labels into
    // their textures.
    if (!g_hudShieldPercentLabelsInitialized) {
        g_hudShieldPercentLabelsInitialized = 1;
        g_hudShieldFrontPercentCached = g_hudShieldRearPercentCached = -1;
    }
    if (!(c->componentFlagsWorking & FEATURE_SHIELDS)) return;
    const float s = g_flightHudScaleFactor;
    // The early returns all come before this push, so it is matched by the pop at the end.
    QorSnapshotHud_PushPane(8, 0, 0, (int32_t)(40 * s), (int32_t)(200 * s));
    // Serves the hardware path; on the software path begin_text_texture replaces it with the
    // texture's own size.
    FlightText_SetClipRect(0, 0, (int32_t)(30 * s), (int32_t)(11 * s));
    FlightText_SetFontTier(0);
    FlightText_SetBackgroundColor(g_flightColorEscapeBypassChar);
    FlightText_SetColor(67);
    FlightText_SetShadowColor(64);
    FlightText_SetShadowEnabled(1);
    const int32_t h = half_shield();
    percent_label(g_hudFrontShieldPercentTextX, g_hudFrontShieldPercentTextY, Hud_ShieldPercent(zone_value(c, 0), h),
                  &g_hudShieldFrontPercentCached, TEX_SHIELD_FRONT);
    percent_label(g_hudRearShieldPercentTextX, g_hudRearShieldPercentTextY, Hud_ShieldPercent(zone_value(c, 1), h),
                  &g_hudShieldRearPercentCached, TEX_SHIELD_REAR);
    FlightText_SetShadowEnabled(0);
    QorSnapshotHud_PopPane();
}

// ---------------------------------------------------------------- beam

uint32_t Hud_BeamSegmentColour(int32_t charge, int32_t k)
{
    static const uint32_t k_bands[4] = {0, 0xFF2E13C3, 0xFF557FD7, 0xFF6FB1DB};
    if (charge <= 0) return 0;
    // Segments the charge has passed get the brightest band. At charge 2500, segments 0 and 1 end
    // here, segment 2 has 500 units left and gets band 1, and segment 3 comes out negative and is
    // not drawn.
    if (BEAM_UNITS * (k + 1) < charge) return k_bands[3];
    int32_t part = charge - BEAM_UNITS * k;
    if (part > BEAM_UNITS) part = BEAM_UNITS;
    // Truncation leaves the first 332 units of a segment dark; bands 1, 2 and 3 begin at 333, 666
    // and 999.
    const int32_t band = part / BEAM_BAND;
    return band >= 1 ? k_bands[band < 3 ? band : 3] : 0;
}

// Turns a colour from Hud_BeamSegmentColour back into its band, which the software path needs for
// sprite ids. Change these constants together with k_bands, or the segment is dropped as band 0.
static int32_t band_of(uint32_t colour)
{
    return colour == 0xFF2E13C3 ? 1 : colour == 0xFF557FD7 ? 2 : colour == 0xFF6FB1DB ? 3 : 0;
}

static void beam_state(const CraftRecord *c, int32_t *charge, int32_t *on)
{
    // With the beam system out, the charge reads 0 and the beam off, so the gauge shows the dark
    // icon and no segments.
    const int32_t working = (c->systemFlagsWorking & SYS_BEAM) != 0;
    *charge = working && c->beamCharge > 0 ? c->beamCharge : 0;
    *on = working && c->beamActive;
}

void Hud_DrawBeamStrength3D(void)
{
    HudTrace_Note("Hud_DrawBeamStrength3D");
    const CraftRecord *c = craft_for("DrawBeamStrength3D");
    if (!c || !(c->componentFlags & FEATURE_BEAM)) return;
    const int32_t W = g_screenWidth;
    Hud_DrawSheetFrame(44, W - g_hudBeamGaugeRightOffsetX, screen_y(g_hudBeamGaugeBottomOffsetY), g_hudColors[0]);
    // The gauge frame stays on screen while the beam component is out; the icon and segments do
    // not.
    if (!(c->componentFlagsWorking & FEATURE_BEAM)) return;
    int32_t charge, on;
    beam_state(c, &charge, &on);
    Hud_DrawSheetFrame(29, W - g_hudBeamIconRightOffsetX, screen_y(g_hudBeamIconBottomOffsetY),
                       on ? 0xFFFF0000 : 0xFF730000);
    int32_t y = g_hudBeamChargeBottomOffsetY;
    for (int32_t k = 0; k < BEAM_SEGMENTS; ++k) {
        const uint32_t colour = Hud_BeamSegmentColour(charge, k);
        if (colour) Hud_DrawSheetFrame(30 + k, W - g_hudBeamChargeRightOffsetX, screen_y(y), colour);
        // Nine segments have eight gaps. The step is taken for undrawn segments too, and lowering
        // y moves up the screen because screen_y flips it.
        if (k < 8) y -= g_hudBeamChargeSegmentOffsetY[k];
    }
}

void Hud_DrawBeamStrength2D(void)
{
    HudTrace_Note("Hud_DrawBeamStrength2D");
    const CraftRecord *c = craft_for("DrawBeamStrength2D");
    if (!c || !(c->componentFlags & FEATURE_BEAM)) return;
    const int32_t W = g_screenWidth;
    // Loaded ahead of drawing because g_curImageHeight must belong to this sprite for it to be
    // centred on y 142.
    Hud_SetupResourceData(HUD_SPRITE_GROUP, 4400);
    Hud_DrawSpriteAt(4400, W - 75, 142 - g_curImageHeight / 2);
    if (!(c->componentFlagsWorking & FEATURE_BEAM)) return;
    int32_t charge, on;
    beam_state(c, &charge, &on);
    Hud_DrawSpriteAt(on ? 13900 : 14000, W - 70, 107);
    // Top edges from segment 0, the lowest, to segment 8, the highest.
    static const int32_t k_tops[BEAM_SEGMENTS] = {159, 156, 152, 148, 143, 137, 130, 122, 112};
    for (int32_t k = 0; k < BEAM_SEGMENTS; ++k) {
        const int32_t band = band_of(Hud_BeamSegmentColour(charge, k));
        if (!band) continue;
        // Ten ids are set aside per segment: segment 2 in band 1 is 15021.
        const int32_t id = 15000 + 10 * k + band;
        Hud_SetupResourceData(HUD_SPRITE_GROUP, id);
        Hud_DrawSpriteAt(id, W - 43 - g_curImageWidth / 2, k_tops[k]);
    }
}

// ---------------------------------------------------------------- power pips

static int32_t clamp_pips(int32_t n) { return n < 0 ? 0 : n > PIPS_MAX ? PIPS_MAX : n; }

int32_t Hud_SparePips(const CraftRecord *c)
{
    // A setting outside the budget would give a negative count; the pips stay within 0 to 8.
    if (c->systemFlags & SYS_BEAM) {
        // With shields fitted this comes to 12 minus the three rates, so 2, 2, 2 leaves 6 and 4,
        // 4, 4 leaves 0. Without shields it is 10 minus the laser and beam rates.
        int32_t r = 8 - c->laserRate - c->beamRate + 2;
        if (c->systemFlags & SYS_SHIELDS) r -= c->shieldRate - 2;
        return clamp_pips(r);
    }
    return clamp_pips((int16_t)(8 - c->laserRate - c->shieldRate));
}

// A stack of `n` pips from the first one's y upwards (y from the bottom).
static void pips(int32_t n, int32_t x, double y, double step, int32_t frame, uint32_t colour, int32_t sprite)
{
    // The rates come in straight from the craft record, so the limit of 8 is applied here as well.
    n = clamp_pips(n);
    for (int32_t k = 0; k < n; ++k) {
        // Each position is computed from the base and truncated on its own, so fractions do not
        // add up to drift: y 10 with step 3.33 gives 10, 13, 16, 19.
        const int32_t py = (int32_t)(y + k * step);
        if (g_useHardware3D)
            Hud_DrawSheetFrame(frame, x, py, colour);
        else
            Hud_DrawSpriteCentred(sprite, x, py);
    }
}

static void power_settings(const char *element)
{
    const CraftRecord *c = craft_for(element);
    if (!c) return;
    const int32_t hw = g_useHardware3D, W = g_screenWidth;
    const int32_t type280 = c->weaponTypes[0] == 280;
    const double step = g_hudPowerPipSpacingY;
    // Element 1 switches the laser and shield stacks, element 2 the beam and spare stacks.
    if (g_hudElementEnabled[1]) {
        if (c->componentFlagsWorking & FEATURE_LASER_PIPS)
            pips(c->laserRate, g_hudPowerLaserPipX, g_hudPowerLaserPipTopY, step, 12, type280 ? 0xFFFF3A06 : 0xFF00FC0F,
                 type280 ? 10400 : 10450);
        if ((c->systemFlags & SYS_SHIELDS) && (c->componentFlagsWorking & FEATURE_SHIELD_PIPS))
            pips(c->shieldRate, g_hudPowerShieldPipX, g_hudPowerShieldPipTopY, step, 12, 0xFFFFFF00, 10500);
    }
    if (!g_hudElementEnabled[2]) return;
    const int32_t right = W - g_hudPowerBeamPipRightOffsetX;
    // The spare pips have their own position, spacing and art depending on whether a beam system
    // is fitted.
    if (c->systemFlags & SYS_BEAM) {
        if (c->componentFlagsWorking & FEATURE_BEAM_PIPS) {
            if (!hw && c->beamRate == 0) Hud_DrawSpriteAt(20800, 636, 49);
            pips(c->beamRate, right, g_hudPowerBeamPipTopY, step, 12, 0xFFC600D7, 10600);
        }
        if (c->componentFlagsWorking & FEATURE_SPARE_PIPS) {
            if (!hw) Hud_DrawSpriteAt(20800, 636, 3);
            pips(Hud_SparePips(c), W - g_hudPowerReservePipRightOffsetX, g_hudPowerBeamReserveTopY, 3.33, 14,
                 0xFFFFFFFF, 1400);
        }
    } else if (c->componentFlagsWorking & FEATURE_SPARE_PIPS) {
        if (!hw) Hud_DrawSpriteAt(20800, 636, 3);
        pips(Hud_SparePips(c), W - g_hudPowerReservePipRightOffsetX, g_hudPowerUnallocatedPipTopY,
             g_hudPowerReservePipSpacingY, 13, 0xFFFFFFFF, 1300);
    }
}

void Hud_DrawPowerSettings3D(void)
{
    HudTrace_Note("Hud_DrawPowerSettings3D");
    power_settings("DrawPowerSettings3D");
}

void Hud_DrawPowerSettings2D(void)
{
    HudTrace_Note("Hud_DrawPowerSettings2D");
    // Element 9 works as a one-shot request on this path: it is cleared after the pass, and
    // nothing is drawn until it is set again. The hardware version draws on every call.
    if (!g_hudElementEnabled[9]) return;
    power_settings("DrawPowerSettings2D");
    g_hudElementEnabled[9] = 0;
}

// ---------------------------------------------------------------- warhead counts

static const ModelDef *def_of(const CraftRecord *c)
{
    // The index is checked against the table size, so callers have to handle null.
    return c && c->modelDefIndex < MODEL_DEF_COUNT ? &g_modelDefs[c->modelDefIndex] : nullptr;
}

static int32_t has_model(uint16_t type) { return type && type < MODEL_TYPE_COUNT && g_modelTypeTable[type].resource; }

void Hud_UpdateWarheadCnt(void)
{
    HudTrace_Note("Hud_UpdateWarheadCnt");
    const PlayerRecord *p = Player_Local();
    const CraftRecord *c = p ? Hud_GetCraftPointer() : nullptr;
    if (!c) {
        DebugPrintf("NULL Craft Data Pointer in UpdateWarheadCnt()!\n");
        return;
    }
    const ModelDef *d = def_of(c);
    if (!(c->componentFlagsWorking & FEATURE_WARHEADS) || !c->launcherGroups || !d ||
        !has_model(g_objectTable[p->craftSlot].objectType) || p->warheadMode != 1 ||
        (!d->launcher_capacity[0] && !d->launcher_capacity[1]))
        return;
    // Any selection other than 1 shows system 0. Hud_OutputWarheadCount compares the real
    // selection again, so a selection of 2 shows system 0's counts dimmed.
    const int32_t g = p->weaponSelect == 1 ? 1 : 0;
    // The two mounts of a system lie two entries apart: system 1 uses entries 1 and 3, at places 2
    // and 3. The low bit of the place picks the side of the reticle, 0 left and 1 right.
    Hud_OutputWarheadCount(d->launcher_weapons[g], 2 * g, g);
    Hud_OutputWarheadCount(d->launcher_weapons[g + 2], 2 * g + 1, g);
}

void Hud_OutputWarheadCount(int32_t mount, int32_t place, int32_t system)
{
    const PlayerRecord *p = Player_Local();
    const CraftRecord *c = p ? Hud_GetCraftPointer() : nullptr;
    if (!c) {
        DebugPrintf("NULL Craft data pointer in OutputWarheadCount()!\n");
        return;
    }
    if (Hud_LookBeyond(p, 9)) return;
    int32_t x = g_reticleDrawX, y = g_reticleDrawY;
    // With the head turned by up to 9 degrees, the counts are placed around the point ahead of the
    // craft instead of the reticle's stored position.
    if (p->headYaw || p->headPitch) Hud_ProjectCraftAhead(p->craftSlot, &x, &y);
    // Entry 12 of the type table is read below to choose the digit count, so it must have a model
    // too.
    if (!has_model(g_objectTable[p->craftSlot].objectType) || !has_model(12)) return;
    // An empty launcher shows no number at all, not a zero.
    if (mount < 0 || mount >= CRAFT_WEAPONS || !c->weapon[mount].ammunition) return;
    x += (place & 1) ? g_hudWarheadCountRightReticleOffsetX : -g_hudWarheadCountLeftReticleOffsetX;
    y += g_hudWarheadCountReticleOffsetY;
    HudTrace_Note("Hud_OutputWarheadCount");
    // Each exit from here on has to pop this pane, including the one taken when the texture is
    // absent.
    QorSnapshotHud_PushRelativePane(11, x, y, 40, 11);
    const int32_t tex = (place & 1) ? TEX_WARHEADS_RIGHT : TEX_WARHEADS_LEFT;
    if (!software()) {
        FlightText_SetRenderOffset(x, y);
        FlightText_SetClipRect(0, 0, 40, 11);
    } else if (!begin_text_texture(tex)) {
        QorSnapshotHud_PopPane();
        return;
    }
    FlightText_SetCursor(0, 0);
    FlightText_SetBackgroundColor(g_flightColorEscapeBypassChar);
    FlightText_SetShadowEnabled(0);
    FlightText_SetFontTier(0);
    const uint8_t mode = system >= 0 && system < 2 ? c->weaponSet[system] : 0;
    // Low bits equal to 3 brighten both sides; otherwise bit 7 picks one. Mode 0x83 lights both,
    // 0x81 the right and 0x01 the left, provided that warheads are active and this system is
    // selected.
    const int32_t bright =
        p->warheadMode == 1 && p->weaponSelect == system && ((mode & 0x7F) == 3 || ((mode >> 7) & 1) == (place & 1));
    FlightText_SetColor(bright ? 82 : 74);
    // Craft sharing the model definition of type 12 get two digits, others one.
    const int32_t digits = c->modelDefIndex == g_modelTypeTable[12].model_def ? 2 : 1;
    FlightText_DrawDecimalNumber(c->weapon[mount].ammunition, digits, 1);
    if (software()) {
        // The text target is released before the finished texture is copied to the flight surface.
        Hud_ResetPaneRenderTarget();
        copy_text_texture(tex, x, y);
    } else {
        FlightText_SetRenderOffset(0, 0);
    }
    QorSnapshotHud_PopPane();
}
