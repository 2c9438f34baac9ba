// The threat indicators beside the reticle with their scan, callouts and light pulses, and the
// off-screen target arrow.
#include "ai/pai.h"
#include "audio/fsfx.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/transfm2.h"
#include "combat/laser.h"
#include "flight/flight.h"
#include "flight/flight_light.h"
#include "flight/flight_palette.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "hangar/hangar.h"
#include "host/capture/snapshot_hud.h"
#include "host/runtime/debug.h"
#include "host/runtime/host_clock.h"
#include "host/runtime/trig2.h"
#include "hud/hud.h"
#include "hud/hud_instruments.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "mission/targeting.h"

// Game time of the last callout of each kind. They are separate so that a laser callout doesn't
// hold back a beam one.
int32_t g_panelLastLaserThreatVoiceTime, g_panelLastBeamThreatVoiceTime;
// Counts the calls during which the missile flash has been shown; it returns to 0 when the flash
// ends.
int32_t g_incomingMissileWarningFlashFrame;
// Levels from the latest scan, indexed by THREAT_LASER, THREAT_TURRET and THREAT_BEAM. The beam
// entry holds the beam kind, 1 or 2, while the others hold 0 or 1.
int32_t g_hudThreatLevels[3];

// The first three THREAT values index the level arrays, and all four are added to frame numbers,
// so their order is fixed. The PULSE values are a separate numbering: the beam is threat 2 and
// pulse 2, but the missile is threat 3 and pulse 1.
enum {
    THREAT_LASER = 0,
    THREAT_TURRET = 1,
    THREAT_BEAM = 2,
    THREAT_MISSILE = 3,
    CALLOUT_GAP = 3776,
    PULSE_DAMAGE = 0,
    PULSE_MISSILE = 1,
    PULSE_BEAM = 2,
    ACTIVE = 0xFF10BC00u,
};

// ---------------------------------------------------------------- indicators

void Hud_DrawThreatIndicator3D(int32_t kind, int32_t level)
{
    // Noted before the checks below, so the snapshot gets the level even when nothing is drawn.
    QorSnapshotHud_NoteThreat(kind, level);
    const PlayerRecord *p = Player_Local();
    if (!p || Hud_LookBeyond(p, 44) || kind < 0 || kind > 3) return;
    const int32_t warheads = p->warheadMode == 1;
    // Each mode has four consecutive frames, one per kind: 15 to 18 normally, 19 to 22 in warhead
    // mode. A missile threat in warhead mode uses 19 + 3 = 22.
    const int32_t frame = (warheads ? 19 : 15) + kind;
    const int32_t ox = (uint16_t)(warheads ? g_hudWarheadThreatSlotOffsetX : g_hudLaserThreatSlotOffsetX)[kind];
    const int32_t oy = (uint16_t)(warheads ? g_hudWarheadThreatSlotOffsetY : g_hudLaserThreatSlotOffsetY)[kind];
    // The offset tables hold plain distances. Kinds 0 and 1 go to the left of the reticle, 2 and 3
    // to the right.
    const int32_t x = kind < 2 ? g_reticleDrawX - ox : g_reticleDrawX + ox;
    const int32_t y = g_reticleDrawY - oy;
    uint32_t colour;
    // The first three kinds are simply off or on, so beam kinds 1 and 2 look alike. The missile
    // has three looks: idle at 0, yellow at 1, red for anything else, which is what the flash asks
    // for with level 2.
    if (kind < 3)
        colour = level ? ACTIVE : g_hudColors[0];
    else
        colour = level == 0 ? g_hudColors[0] : level == 1 ? 0xFFFCD400u : 0xFFFF0000u;
    // y counts from the top here, but the sheet frame wants it from the bottom: on a 480 line
    // screen, y 210 is passed as 270.
    Hud_DrawSheetFrame(frame, x, g_screenHeight - y, colour);
}

void Hud_DrawThreatIndicatorSprite(int32_t id, int32_t dx, int32_t dy)
{
    Hud_DrawSpriteCentred(id, (int16_t)(g_reticleDrawX + dx), (int16_t)(g_reticleDrawY + dy));
}

// Software counterpart of the 3D version: the state picks a different sprite instead of a colour,
// and the signed offsets already hold the side.
void Hud_DrawThreatIndicator2D(int32_t kind, int32_t level)
{
    struct Art {
        int16_t off, on, dx, dy;
    };
    static const Art k_laser[3] = {{10700, 10800, -18, -28}, {10900, 11000, -8, -33}, {11100, 11200, 9, -33}};
    static const Art k_warhead[3] = {{11600, 11700, -19, -34}, {11800, 11900, -6, -32}, {12000, 12100, 7, -32}};
    const PlayerRecord *p = Player_Local();
    if (!p || Hud_LookBeyond(p, 44) || kind < 0 || kind > 3) return;
    const int32_t warheads = p->warheadMode == 1;
    // Handled before the tables, which have entries for kinds 0 to 2 only. The level picks one of
    // three sprites 100 apart: level 2 gives 11500, or 12400 in warhead mode.
    if (kind == THREAT_MISSILE) {
        const int32_t step = level == 0 ? 0 : level == 1 ? 100 : 200;
        Hud_DrawThreatIndicatorSprite((warheads ? 12200 : 11300) + step, 19, warheads ? -34 : -28);
        return;
    }
    const Art *a = &(warheads ? k_warhead : k_laser)[kind];
    Hud_DrawThreatIndicatorSprite(level ? a->on : a->off, a->dx, a->dy);
}

// ---------------------------------------------------------------- the scan

static int32_t laser_firing(const CraftRecord *c)
{
    // Masking out bit 1 makes types 280 and 282 both match. At most three groups are read,
    // whatever laserGroups says.
    for (int32_t g = 0; g < c->laserGroups && g < 3; ++g)
        if ((c->weaponTypes[g] & ~2) == 280 && c->fireLink[g]) return 1;
    return 0;
}

// Writes only when the beam is running, charged and of kind 1 or 2, so a craft without one leaves
// the level found earlier. With several beams on the player, the last one scanned sets the kind.
static void beam_test(const CraftRecord *c, int32_t *beam)
{
    if (c->beamActive && c->beamCharge && (c->beamKind == 1 || c->beamKind == 2)) *beam = c->beamKind;
}

// The direction call leaves the distance in a global, which must be read before another call
// overwrites it.
static uint32_t distance_to(int32_t from, int32_t to)
{
    pai_ObjectRefDirectionToObjectRef(from, to);
    return trig2_polardistance;
}

// Says the callout when its cool-down is over and a hostile craft is near enough.
static void callout(int32_t slot, int32_t me, int32_t team, int32_t *last, int32_t variant, uint32_t reach,
                    int32_t chance)
{
    // The unsigned subtraction stays right when the game time wraps. A gap of exactly 3776 is
    // still silent; 3777 may speak. The distance is tested last because it takes a calculation,
    // which most calls can skip during the cool-down.
    if ((uint32_t)(g_gameTime - (uint32_t)*last) <= CALLOUT_GAP || !Object_IsHostileToTeam(slot, team) ||
        distance_to(slot, me) > reach)
        return;
    *last = (int32_t)g_gameTime;
    // The cool-down has already started by now, so it runs whatever comes of this request.
    fsfx_speakorderack(g_localPlayer, -1, 25, variant, me, chance);
}

// Follows the mount to its rack hardpoint, then to the mesh that carries it, and checks that this
// mesh isn't knocked out. An unknown model, a mount beyond the racks or a mesh without a state
// counts as not alive, so such a turret raises no warning.
static int32_t mounted_mesh_alive(const CraftRecord *c, int32_t mount)
{
    const ModelDef *d = c->modelDefIndex < MODEL_DEF_COUNT ? &g_modelDefs[c->modelDefIndex] : nullptr;
    if (!d || mount >= MODEL_DEF_RACKS) return 0;
    const uint8_t mesh = d->rackHardpoints[mount].mesh;
    return mesh < CRAFT_COMPONENT_STATES && c->componentState[mesh] != CRAFT_COMPONENT_KNOCKED_OUT;
}

// Adds one craft's threats to levels. It never puts a level back to 0, so the results build up
// over the scan and the caller must clear the array first.
static void scan_craft(int32_t i, const PlayerRecord *local, const CraftRecord *mine, int32_t levels[3])
{
    const int32_t me = local->craftSlot;
    const ObjectSlot *o = &g_objectTable[i];
    CraftRecord *c = Object_LiveCraft(i);
    if (!o->objectType || !o->mobileObject || o->mobileObject->motionClass != 0 || !c || !c->systemFlagsWorking ||
        c->state != 0)
        return;
    // An AI craft counts here only while it targets the player in maneuver 12 or 23; the beam test
    // at the end of the function has no such condition.
    if (o->ownerPlayer == -1) {
        const AiController *ai = pai_GetEffectiveAIController(c);
        if (ai && ai->target == me && (ai->maneuver == 12 || ai->maneuver == 23)) {
            if (laser_firing(c)) levels[THREAT_LASER] = 1;
            beam_test(c, &levels[THREAT_BEAM]);
        }
    } else {
        const int32_t k = o->ownerPlayer & 7;
        const PlayerRecord *attacker = &g_players[k];
        const int32_t now = (uint16_t)Mission_GameTimeToSeconds(
            g_missionElapsedClock.hours, g_missionElapsedClock.minutes, g_missionElapsedClock.seconds);
        // A recent hit lights the laser warning even if that player is now targeting someone else.
        // A hit at second 100 keeps it lit through 104 and no longer at 105.
        if (i == mine->lastAttacker && now - mine->lastHitSecond <= 4) levels[THREAT_LASER] = 1;
        if (attacker->target == me) {
            if (attacker->warheadMode == 0) {
                // The call refreshes g_targetRangeScore for this pair, so the test has to come
                // straight after it. The candidate score is worked out only when the range is
                // short enough, and just its low 16 bits count.
                pai_ObjectRefUpdateApproxRangeScore(i, me);
                if (g_targetRangeScore < 65536 && (Targeting_ScoreCandidate(me, 0, k, 0xFFFF) & 0xFFFF))
                    levels[THREAT_LASER] = 1;
            }
            beam_test(c, &levels[THREAT_BEAM]);
        }
    }
    // Ends the scan of this craft before turrets, callouts and the last beam test. Levels raised
    // above stay raised.
    if (o->flightGroup < MISSION_MAX_FLIGHT_GROUPS && g_missionFlightGroups[o->flightGroup].status == 5) return;
    int32_t considered = 0;
    for (int32_t j = 0; j < c->weaponCount && j < CRAFT_WEAPONS; ++j) {
        if (c->weapon[j].kind <= 3) continue;
        // considered limits a craft to one laser callout attempt per scan, at its first weapon of
        // a kind above 3. Starfighters make none, but their weapons still go through the turret
        // test below.
        if (!considered && o->genus != OBJECT_GENUS_STARFIGHTER)
            callout(i, me, local->team, &g_panelLastLaserThreatVoiceTime, 6, 0x9FFF, 0x6000);
        considered = 1;
        if (c->weapon[j].turretTarget == me && mounted_mesh_alive(c, j)) levels[THREAT_TURRET] = 1;
    }
    // Doesn't ask whether the beam is running, so the warning can come before it is used.
    if (c->beamKind == 1) callout(i, me, local->team, &g_panelLastBeamThreatVoiceTime, 5, 0x7FFF, 0xC000);
    // The beam acts on its pilot's target: the player's or the AI's.
    const int32_t beam_target = o->ownerPlayer == -1 ? c->ai.target : g_players[o->ownerPlayer & 7].target;
    if (c->beamActive && c->beamCharge && beam_target == me && (c->beamKind == 1 || c->beamKind == 2))
        levels[THREAT_BEAM] = c->beamKind;
}

// Switches a light pulse; one already on keeps its start so that it goes on pulsing.
static void pulse(int32_t k, int32_t on)
{
    // The update calls this on each pass, so a fresh start time every call would keep the pulse at
    // its beginning. Only a pulse that was off starts at the current game time.
    const PlayerLightPulse *l = &g_localPlayerLightPulses[k];
    FlightLight_SetLocalPlayerPulseEnabled(k, on, l->on ? l->startTime : (int32_t)g_gameTime);
}

static void draw_indicator(int32_t kind, int32_t level)
{
    if (g_useHardware3D)
        Hud_DrawThreatIndicator3D(kind, level);
    else
        Hud_DrawThreatIndicator2D(kind, level);
}

// Scans the craft slots of the active region, then publishes and draws the three levels, then the
// missile indicator, and last sets the light pulses. In hyperspace it returns at once and the old
// levels stay.
void Hud_UpdateThreatIndicators(void)
{
    HudTrace_Note("Hud_UpdateThreatIndicators");
    const PlayerRecord *p = Player_Local();
    if (!p || p->hyperspaceState) return;
    const CraftRecord *mine = Object_LiveCraft(p->craftSlot);
    // Without a craft record nothing threatens it: every level stays 0 and the pulses keep
    // their state.
    int32_t levels[3] = {0, 0, 0};
    for (int32_t i = g_activeRegionObjectSlotStart;
         mine && i < g_activeRegionCraftObjectSlotEnd && i < g_objectTableSlotCount; ++i)
        scan_craft(i, p, mine, levels);
    for (int32_t k = 0; k < 3; ++k) {
        g_hudThreatLevels[k] = levels[k];
        draw_indicator(k, levels[k]);
    }
    if (mine) pulse(PULSE_BEAM, levels[THREAT_BEAM] != 0);
    const int32_t warning = g_incomingMissileWarningState;
    if (g_incomingMissileWarningFlashActive) {
        draw_indicator(THREAT_MISSILE, 2);
        // The counter is compared before it goes up, so the flash lasts four calls, with values 0,
        // 1, 2 and 3, and the fourth clears it. Meanwhile it hides the ordinary warning level,
        // though the missile pulse still follows that level.
        if (g_incomingMissileWarningFlashFrame++ >= 3) {
            g_incomingMissileWarningFlashFrame = 0;
            g_incomingMissileWarningFlashActive = 0;
        }
    } else {
        draw_indicator(THREAT_MISSILE, warning);
    }
    if (!mine) return;
    pulse(PULSE_MISSILE, warning);
    const uint32_t shields = (uint32_t)mine->shieldBank[0] + (uint32_t)mine->shieldBank[1];
    // True when the damage lies in the last third of the hull: with strength 300 a third is 100,
    // so damage of 200 to 299 gives 2. A strength below 3 is taken as true first, since its third
    // would be 0 and the division would fail.
    const int32_t last_third =
        mine->hullStrength < 3 || (uint32_t)mine->hullDamage / ((uint32_t)mine->hullStrength / 3) == 2;
    // Both are needed: the two shield banks together at 99 or less, and the hull in its last
    // third.
    pulse(PULSE_DAMAGE, shields <= 99 && last_third);
}

// ---------------------------------------------------------------- target arrow

HudArrowPlacement g_hudTargetArrow;

// Rotations are 16-bit, with 0x10000 as a full turn. EDGE is the distance of the 3D arrow's centre
// from the screen border.
enum { ARROW_TYPE = 420, EDGE = 6, HALF_TURN = 0x7FF8 };

// Pixels per unit of head yaw or pitch: a yaw of 1000 moves the point 54 pixels.
static const double k_look_to_pixels = 0.05405405405405406;

// The point the arrow is about: 1 when found, with *behind set for a target behind the eye.
static int32_t arrow_point(const PlayerRecord *p, int32_t *px, int32_t *py, int32_t *behind)
{
    *behind = 0;
    // In padlock view the point comes from the head angles, not from the target's position, and
    // never counts as behind.
    if (p->padlockView) {
        *px = g_reticleCenterX - (int32_t)(p->headYaw * k_look_to_pixels);
        *py = g_reticleCenterY + (int32_t)(p->headPitch * k_look_to_pixels);
        return 1;
    }
    // Leaves the target's eye-space position in viewX, viewY and viewZ, which the projection below
    // reads.
    FlightView_ComputeObjectViewPosition(p->target);
    int32_t z = viewZ;
    // A target behind is projected as if it were the same distance in front, with the flag keeping
    // the difference.
    if (z < 0) *behind = 1, z = -z;
    *px = TRANSFM2_ProjectScreenX(viewX, z);
    *py = TRANSFM2_ProjectScreenY(viewY, z);
    return 1;
}

// The arrow's centre (X, Y from the bottom) and rotation for a point off the screen.
static void place_off_screen(int32_t look, int32_t px, int32_t py, int32_t *X, int32_t *Y, uint16_t *rot)
{
    const int32_t W = g_screenWidth, H = g_screenHeight, cx = g_hudCenterX, cy = g_hudCenterY;
    // Takes absolute distances, so the angle has no quadrant. The branches below restore it by
    // using t, HALF_TURN - t, HALF_TURN + t or 0x10000 - t.
    const uint16_t t = trig2_arctan(cx > px ? cx - px : px - cx, cy > py ? cy - py : py - cy);
    *X = px;
    *Y = py >= 0 && py <= H ? H - py : py;
    uint32_t r = 0;
    if (!look) {
        if (px < 0)
            *X = EDGE, r = *Y < cy ? HALF_TURN - t : t;
        else if (px > W)
            *X = W - EDGE, r = *Y < cy ? t + HALF_TURN : 0x10000u - t;
        else if (*Y < 0)
            *Y = H - EDGE, r = *X < g_reticleCenterX ? t : 0x10000u - t;
        else if (*Y > H)
            *Y = EDGE, r = *X < cx ? HALF_TURN - t : HALF_TURN + t;
        if (*X <= EDGE && *Y >= H - EDGE)
            *X = EDGE, *Y = H - EDGE, r = t;
        else if (*X <= EDGE && *Y <= EDGE)
            *X = EDGE, *Y = EDGE, r = HALF_TURN - t;
        else if (*X >= W - EDGE && *Y >= H - EDGE)
            *X = W - EDGE, *Y = H - EDGE, r = 0x10000u - t;
        else if (*X >= W - EDGE && *Y <= EDGE)
            *X = W - EDGE, *Y = EDGE, r = HALF_TURN + t;
    } else {
        // The padlock rotations are those of the normal view turned by about half a circle: on the
        // left edge, t becomes t + HALF_TURN.
        if (px < 0)
            *X = EDGE, r = *Y < cy ? 0x10000u - t : t + HALF_TURN;
        else if (px > W)
            *X = W - EDGE, r = *Y >= cy ? HALF_TURN - t : t;
        else if (*Y < 0)
            *Y = H - EDGE, r = *X >= g_reticleCenterX ? HALF_TURN - t : HALF_TURN + t;
        else if (*Y >= H - 5)
            *Y = EDGE, r = *X < cx ? 0x10000u - t : t;
    }
    *rot = (uint16_t)r;
}

// The name and the distance beside the arrow at (X, Y from the bottom).
static void arrow_text(int32_t look, int32_t behind, int32_t X, int32_t Y)
{
    const int32_t W = g_screenWidth, H = g_screenHeight, L = g_flightFontLineHeight;
    const int32_t nw = FlightText_MeasureStringWidth(g_hudTargetNameText);
    // Moves the text origin to the arrow's centre, with Y turned to count from the top, so the
    // positions below are relative to the arrow.
    FlightText_SetRenderOffset((uint16_t)X, (uint16_t)(H - Y));
    FlightText_SetClipRect(0, 0, 50, 50);
    int32_t name_x, name_y, row, whole_x, dot_x, frac_x, u;
    // The layout is chosen by exact comparison with the edge positions, so these must match what
    // the caller placed. The side edges are tested first, so a corner uses a side layout. u is the
    // X at or below which the name would run off the left of the screen, and -1 on the left edge
    // turns that check off.
    if (X == EDGE)
        name_x = 12, name_y = -L, row = 0, whole_x = 9, dot_x = 19, frac_x = 22, u = -1;
    else if (X == W - EDGE)
        name_x = -15 - nw, name_y = -L, row = 0, whole_x = -35, dot_x = -25, frac_x = -22, u = nw + 15;
    else if (Y == EDGE)
        name_x = -nw / 2, name_y = -15 - L, row = -15, whole_x = -12, dot_x = -2, frac_x = 1, u = nw / 2;
    else if (Y == H - EDGE)
        name_x = -nw / 2, name_y = L + 5, row = 7, whole_x = -12, dot_x = -2, frac_x = 1, u = nw / 2;
    else
        name_x = 0, name_y = 0, row = 0, whole_x = 0, dot_x = 10, frac_x = 13, u = 0;
    // Close to the top or bottom, both text rows slide inwards together. With Y at H - 6 they move
    // down 4 pixels; in the next line, Y 6 moves them up 4.
    if (!look && Y >= H - 10) name_y += Y - H + 10, row += Y - H + 10;
    if (Y < 11) name_y += Y - 10, row += Y - 10;
    // Starts the name at screen column 0: an arrow at X 20 gets name_x -20.
    if (u >= 0 && X <= u) name_x = -X;
    // Here name_x is half the name's width, negated, so this makes the name end at the right
    // border. With W 640, X 620 and a 60 pixel name, -30 becomes -40, which spans 580 to 640.
    if (X - name_x >= W && (Y == EDGE || Y == H - EDGE) && X != EDGE && X != W - EDGE) name_x = 2 * name_x + W - X;
    FlightText_SetCursor(name_x, name_y);
    FlightText_DrawString(g_hudTargetNameText);
    FlightText_SetFontTier(0);
    FlightText_SetBackgroundColor(g_flightColorEscapeBypassChar);
    FlightText_SetColor(behind && !look ? 77 : 78);
    FlightText_SetCursor(whole_x, row);
    FlightText_DrawDecimalNumber(g_hudTargetDistanceWhole, 2, 1);
    FlightText_SetCursor(dot_x, row);
    if (g_flightDrawCharFn) g_flightDrawCharFn('.');
    FlightText_SetCursor(frac_x, row);
    FlightText_DrawDecimalNumber(g_hudTargetDistanceFrac, 2, 2);
    FlightText_SetRenderOffset(0, 0);
}

// Clears drawn before the checks, so an early return doesn't leave the previous arrow marked as
// shown. It needs system flag 0x004 and a target, where both -1 and 0xFFFF mean none.
void Hud_DrawTargetArrow3D(void)
{
    HudTrace_Note("Hud_DrawTargetArrow3D");
    g_hudTargetArrow.drawn = 0;
    if (g_inHangarReady) return;
    const PlayerRecord *p = Player_Local();
    const CraftRecord *c = p ? Hud_GetCraftPointer() : nullptr;
    if (!c) {
        DebugPrintf("NULL craft data pointer in DrawTargetArrow3D()!\n");
        return;
    }
    FlightText_SetFontTier(0);
    FlightText_SetBackgroundColor(g_flightColorEscapeBypassChar);
    FlightText_SetShadowEnabled(0);
    if (!(c->systemFlagsWorking & 0x004) || p->target == -1 || (uint16_t)p->target == 0xFFFF) return;
    const int32_t look = p->padlockView != 0;
    int32_t px, py, behind;
    arrow_point(p, &px, &py, &behind);
    const int32_t W = g_screenWidth, H = g_screenHeight;
    int32_t X, Y;
    uint16_t rot;
    // A point on the screen needs no arrow, except for a target behind in the normal view, whose
    // mirrored point would otherwise pass for a visible target.
    if (px >= 0 && px <= W && py >= 0 && py <= H) {
        if (look || !behind) return;
        // A target behind whose mirrored point is on the screen: the bottom edge, pointing down.
        X = px, Y = EDGE, rot = HALF_TURN;
    } else {
        place_off_screen(look, px, py, &X, &Y, &rot);
    }
    arrow_text(look, behind, X, Y);
    g_hudTargetArrow = {1, X, Y, rot, behind};
    Hud_DrawTypeFrame(ARROW_TYPE, 1, X, Y, rot, behind ? 0xFFC8C800u : 0xFFE6E600u);
}

// The software arrow's sprite: its top-left corner and id for a point off the screen.
static int32_t arrow_sprite(int32_t look, int32_t px, int32_t py, int32_t *X, int32_t *Y)
{
    // Y counts from the top here. A point off to the side overrides the up or down sprite, and the
    // corner test below overrides both.
    const int32_t W = g_screenWidth, H = g_screenHeight;
    int32_t id = 0;
    *Y = py, *X = px;
    if (py < 0)
        *Y = 0, id = look ? 16600 : 16500;
    else if (py > H)
        *Y = H - 16, id = look ? 16500 : 16600;
    if (px < 0)
        *X = 0, id = look ? 16800 : 16700;
    else if (px > W)
        *X = W - 16, id = look ? 16700 : 16800;
    // Pulls a 16 pixel sprite back inside when its point is on the screen but too near the border:
    // at W 640, X 630 becomes 624.
    if (*X + 15 >= W) *X = W - 16;
    if (*Y + 15 >= H) *Y = H - 16;
    static const int32_t k_corners[4] = {16900, 17000, 17100, 17200};  // up-left, up-right, down-left, down-right
    const int32_t left = *X == 0, right = *X == W - 16, top = *Y == 0, bottom = *Y == H - 16;
    if ((left || right) && (top || bottom)) {
        // Bottom adds 2 and right adds 1, so down-right is 3. In padlock 3 - k takes the opposite
        // corner, and down-right becomes up-left.
        const int32_t k = (bottom ? 2 : 0) + (right ? 1 : 0);
        id = k_corners[look ? 3 - k : k];
    }
    return id;
}

static void arrow_text_2d(int32_t behind, int32_t look, int32_t X, int32_t Y)
{
    const int32_t W = g_screenWidth, H = g_screenHeight, L = g_flightFontLineHeight, F = g_flightFontHalfHeight;
    // The size is that of the current image, so this must run after the arrow's sprite is drawn.
    // Without an image, 16 by 16 is assumed.
    const int32_t w = g_curImage ? g_curImageWidth : 16, h = g_curImage ? g_curImageHeight : 16;
    const int32_t nw = FlightText_MeasureStringWidth(g_hudTargetNameText);
    const int32_t wide = g_hudTargetDistanceWhole > 9;
    const int32_t dw = FlightText_MeasureStringWidth(wide ? "00.00" : "0.00");
    int32_t nx, ny, row, dx;
    // Beside a left or right arrow, the name starts 5 pixels from it and the distance is centred
    // on the row below. Top and bottom arrows have both rows centred below or above them. Corners
    // take the side layout.
    if (X == 0 || X == W - 16) {
        nx = X == 0 ? w + 5 : W - 21 - nw, ny = Y, row = Y + L + 5;
        dx = nx + nw / 2 - (dw + 2) / 2;
    } else if (Y == H - 16 || Y == 0) {
        nx = X + w / 2 - nw / 2;
        ny = Y == 0 ? h + 5 : Y - 2 * L - 5;
        row = Y == 0 ? h + L + 10 : Y - L - 2;
        dx = X + w / 2 - (dw + 2) / 2;
    } else {
        return;
    }
    // dx moves by the same amount as the name, so the distance stays centred under it: a name at
    // -8 moves both 8 pixels right.
    if (nx < 0) dx -= nx, nx = 0;
    if (nx + nw > W) dx -= nx + nw - W, nx = W - nw;
    if (row + L > H) ny -= row + L - H, row = H - L;
    FlightText_SetCursor(nx, ny);
    FlightText_DrawString(g_hudTargetNameText);
    FlightText_SetColor(behind || look ? 77 : 78);
    FlightText_SetCursor(dx, row);
    FlightText_DrawDecimalNumber(g_hudTargetDistanceWhole, wide ? 2 : 1, wide ? 2 : 1);
    // Steps over one or two whole digits of F pixels each. With F 6 and a distance of 12, the
    // point lands at dx + 14 and the fraction at dx + 18.
    const int32_t width = wide ? 2 * F : F;
    FlightText_SetCursor(dx + width + 2, row);
    if (g_flightDrawCharFn) g_flightDrawCharFn('.');
    FlightText_SetCursor(dx + width + F, row);
    FlightText_DrawDecimalNumber(g_hudTargetDistanceFrac, 2, 2);
}

// Software counterpart of the 3D arrow, with the same conditions but text placed in whole-screen
// coordinates. The clip rectangle is therefore opened to the full screen first.
void Hud_DrawOffscreenTargetIndicator2D(void)
{
    HudTrace_Note("Hud_DrawOffscreenTargetIndicator2D");
    g_hudTargetArrow.drawn = 0;
    if (g_inHangarReady) return;
    const PlayerRecord *p = Player_Local();
    const CraftRecord *c = p ? Hud_GetCraftPointer() : nullptr;
    if (!c) return;
    const int32_t W = g_screenWidth, H = g_screenHeight;
    FlightSw_SetRenderTarget(nullptr, 0, 0, 0);
    FlightText_SetClipRect(0, 0, W, H);
    FlightText_SetFontTier(0);
    FlightText_SetBackgroundColor(g_flightColorEscapeBypassChar);
    FlightText_SetShadowEnabled(0);
    if (!(c->systemFlagsWorking & 0x004) || p->target == -1) return;
    const int32_t look = p->padlockView != 0;
    int32_t px, py, behind;
    arrow_point(p, &px, &py, &behind);
    if (px >= 0 && px <= W && py >= 0 && py <= H) {
        // A target behind whose mirrored point is on the screen gets the down arrow at the bottom,
        // here without name or distance.
        if (look || !behind) return;
        Hud_DrawSpriteAt(16600, px, H - 16);
        g_hudTargetArrow = {1, px, H - 16, 0, behind};
        return;
    }
    int32_t X, Y;
    const int32_t id = arrow_sprite(look, px, py, &X, &Y);
    // Drawn before the text, which takes its spacing from the current image.
    Hud_DrawSpriteAt(id, X, Y);
    g_hudTargetArrow = {1, X, Y, (uint16_t)id, behind};
    arrow_text_2d(behind, look, X, Y);
}
