// The radar: the hardware frames and the blips of the fore and aft scopes with the target marker.
#include <string.h>

#include "ai/pai.h"
#include "classic_render/render_scene_core.h"
#include "flight/flight.h"
#include "flight/flight_render.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_type.h"
#include "host/capture/snapshot_hud.h"
#include "host/runtime/debug.h"
#include "host/runtime/math2.h"
#include "hud/hud.h"
#include "hud/hud_instruments.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

// Turns the objects around the local player's craft into coloured points on a fore and an aft
// scope and draws them with a marker on the target. Each frame the slot ranges are scanned, every
// accepted object is projected into the list of its scope, and the finished lists are drawn. Two
// sets of lists swap roles by a parity flag, so the software path can erase exactly the points of
// the frame before. Counts, marker position and parity are globals shared by these steps, so their
// order within a frame matters.
FlightPoint g_radarBlipBuffers[2][2][HUD_RADAR_BLIPS];
// Zero sends new blips to set 1 and nonzero to set 0; the other set holds the previous frame's.
int32_t g_radarBlipBufferParity;
int32_t g_radarForeBlipCount, g_radarAftBlipCount, g_radarForePrevBlipCount, g_radarAftPrevBlipCount;
// Set once a marker has been drawn, so that the next software frame puts back what lay under it.
int32_t g_radarTargetMarkerBackgroundSaved;

enum {
    // Two bits, and the craft needs both of them working for blips to appear.
    FEATURE_RADAR = 0x180,
    // Limits of the range score. Both limits themselves belong to the middle shade.
    NEAR_BELOW = 61084,
    FAR_ABOVE = 122166,
    SCOPE_FORE = 0,
    SCOPE_AFT = 1,
    // Indices into g_hudElementEnabled. These two say whether a scope is shown; the two redraw
    // entries below are requests used by the software path.
    ELEMENT_FORE_SCOPE = 1,
    ELEMENT_AFT_SCOPE = 2,
    ELEMENT_FORE_REDRAW = 4,
    ELEMENT_AFT_REDRAW = 5,
};

// Cuts toward zero: 61 at a factor of 1.5 gives 91, not 92.
static int32_t scaled(int32_t n) { return (int32_t)((float)n * g_flightHudScaleFactor); }

void Hud_DrawRadarFrames3D(void)
{
    HudTrace_Note("Hud_DrawRadarFrames3D");
    if (!g_hudElementEnabled[3]) return;
    const int32_t y = g_screenHeight - g_hudRadarFrameOffsetY;
    Hud_DrawSheetFrame(27, g_hudCenterX - g_hudRadarFrameLeftOffsetX, y, g_hudColors[0]);
    Hud_DrawSheetFrame(28, g_hudCenterX + g_hudRadarFrameRightOffsetX, y, g_hudColors[0]);
    // The two small frames below are left out on the obstacle course. Their offsets are plain
    // pixels, not scaled: centre 320 and height 480 put them at (272, 464) and (350, 464).
    if (g_obstacleCourseModeActive) return;
    Hud_DrawSheetFrame(49, g_hudCenterX - 48, g_screenHeight - 16, 0xFFFFFFFF);
    Hud_DrawSheetFrame(50, g_hudCenterX + 30, g_screenHeight - 16, 0xFFFFFFFF);
}

void Hud_DrawRadars3D(void)
{
    HudTrace_Note("Hud_DrawRadars3D");
    const CraftRecord *c = Hud_GetCraftPointer();
    if (!c) {
        DebugPrintf("NULL craft data pointer in DrawRadars3D()!\n");
        return;
    }
    const int32_t y = g_screenHeight - g_hudRadarScopeOffsetY;
    if (g_hudElementEnabled[ELEMENT_FORE_SCOPE]) Hud_DrawSheetFrame(45, g_hudRadarScopeOffsetX, y, g_hudColors[0]);
    // Bit 0x100 of the craft's system flags only picks which picture the aft scope gets; whether
    // it is drawn at all depends on the element switch.
    if (g_hudElementEnabled[ELEMENT_AFT_SCOPE])
        Hud_DrawSheetFrame((c->systemFlags & 0x100) ? 46 : 4, g_screenWidth - g_hudRadarScopeOffsetX, y,
                           g_hudColors[0]);
}

// A fixed-place sprite, or the cockpit art of a mask piece that covers a hidden scope.
static void cover(int32_t id, int32_t piece)
{
    Hud_DrawSpriteAt(id, g_hudCockpitMaskSprites[piece].x, g_hudCockpitMaskSprites[piece].y);
}

void Hud_DrawRadars2D(void)
{
    HudTrace_Note("Hud_DrawRadars2D");
    const CraftRecord *c = Hud_GetCraftPointer();
    if (!c) {
        DebugPrintf("NULL Craft pointer in DrawRadars2D()!\n");
        return;
    }
    // Nothing is painted without a redraw request. With one, the area gets either the scope or the
    // cockpit art over it.
    if (g_hudElementEnabled[ELEMENT_FORE_REDRAW]) {
        if (g_hudElementEnabled[ELEMENT_FORE_SCOPE])
            Hud_DrawSpriteAt(4500, 0, 0);
        else
            cover((c->systemFlags & 0x001) ? 20200 : 20000, 0);
    }
    if (g_hudElementEnabled[ELEMENT_AFT_REDRAW]) {
        const int32_t fitted = (c->systemFlags & 0x100) != 0;
        if (g_hudElementEnabled[ELEMENT_AFT_SCOPE]) {
            const int32_t id = fitted ? 4600 : 400;
            // Set up here only to learn the width, which the right alignment on the next line
            // needs.
            Hud_SetupResourceData(HUD_SPRITE_GROUP, id);
            Hud_DrawSpriteAt(id, g_screenWidth - g_curImageWidth, 0);
        } else {
            cover(fitted ? 20300 : 20100, 1);
        }
    }
    g_hudElementEnabled[ELEMENT_FORE_REDRAW] = g_hudElementEnabled[ELEMENT_AFT_REDRAW] = 0;
}

uint16_t Hud_RadarBlipColour(int32_t slot, int32_t range_score)
{
    // The columns run from far to near and the rows are chosen below. The last row holds values
    // above 255, which is why colours are 16 bits wide here.
    static const uint16_t k_triples[][3] = {
        {45, 46, 47}, {53, 54, 55}, {57, 58, 59},    {61, 62, 63},        {53, 54, 55},
        {49, 50, 51}, {57, 58, 59}, {213, 212, 211}, {0xFFFE, 0xFFFF, 0},
    };
    // Worked example: a score of 100000 lies between the limits and takes column 1, so a craft of
    // side 2 (row 5) gets colour 50.
    const int32_t entry = range_score > FAR_ABOVE ? 0 : range_score < NEAR_BELOW ? 2 : 1;
    const MobileObject *m = g_objectTable[slot].mobileObject;
    int32_t row;
    if (!m) {
        row = 0;
    } else if (m->motionClass == 1) {
        // Blinks between two rows: the tested bit changes every 4 counts of the sub-second clock.
        row = (g_missionElapsedClock.subSecond & 4) ? 2 : 1;
    } else {
        switch (m->iff) {
            case 0:
                row = 3;
                break;
            case 1:
            case 4:
                row = 4;
                break;
            case 2:
                row = 5;
                break;
            case 3:
                row = 6;
                break;
            case 5:
                row = 7;
                break;
            default:
                row = 8;
                break;
        }
    }
    return k_triples[row][entry];
}

// The axis is a fraction of 32768, so 16384 times 1000 gives 500. Products are taken in 64 bits
// because a world distance times an axis can overflow 32. Each term is shifted by itself, so the
// sum can differ slightly from shifting the total once.
static int32_t dot_q15(const int16_t *row, const int32_t d[3])
{
    return (int32_t)(((int64_t)row[0] * d[0]) >> 15) + (int32_t)(((int64_t)row[1] * d[1]) >> 15) +
           (int32_t)(((int64_t)row[2] * d[2]) >> 15);
}

// Needs a local player and a valid slot; Hud_DrawRadarBlips and on_radar see to that before the
// call. It adds to the lists and counts of the current frame, which must have been reset first.
void Hud_AddBlipToRadar(uint16_t slot)
{
    const PlayerRecord *p = Player_Local();
    const ObjectSlot *self = &g_objectTable[p->craftSlot], *o = &g_objectTable[slot];
    const int32_t d[3] = {o->worldX - self->worldX, o->worldY - self->worldY, o->worldZ - self->worldZ};
    MobileObject *m = self->mobileObject;
    // The axes are read just below, so a stale orientation has to be rebuilt first.
    if (m && m->orientDirty) FVIEW_RefreshObjectFrame(p->craftSlot);
    int32_t a, b, c;
    if (p->seat) {
        int16_t axes[9];  // the packed player records leave them unaligned: read from a copy
        memcpy(axes, p->viewAxes, sizeof axes);
        a = dot_q15(&axes[0], d), b = dot_q15(&axes[3], d), c = dot_q15(&axes[6], d);
    } else if (m) {
        // The third axis is negated here but not for the seat view above. Without a mobile object
        // there are no axes, and the function leaves without a blip.
        a = dot_q15(m->axes[0], d), b = dot_q15(m->axes[1], d), c = -dot_q15(m->axes[2], d);
    } else {
        return;
    }
    // The sign along the first axis picks the scope, with exactly 0 counting as fore. Only the
    // size goes on, so both scopes share the same projection.
    const int32_t front = a >= 0;
    if (a < 0) a = -a;
    // The score is picked up from g_targetRangeScore on the next line, so this call has to come
    // directly before it.
    pai_ObjectRefUpdateApproxRangeScore(p->craftSlot, slot);
    const uint16_t colour = Hud_RadarBlipColour(slot, g_targetRangeScore);
    // One call yields both coordinates: y is returned and x is left in radarx, so radarx has to be
    // read after the call, as the order here ensures.
    const int32_t ry = MATH2_getradarcoord(b, c, a), rx = radarx;
    const int32_t scope = front ? SCOPE_FORE : SCOPE_AFT;
    const int32_t target = p->target >= 0 && p->target == slot;
    if (!g_hudElementEnabled[front ? ELEMENT_FORE_SCOPE : ELEMENT_AFT_SCOPE]) {
        // Both coordinates at 0xFFFF mean no marker; Hud_DrawRadarBlips tests for exactly this
        // pair.
        if (target) g_radarTargetMarkerDrawX = g_radarTargetMarkerDrawY = 0xFFFF;
        return;
    }
    int32_t *count = front ? &g_radarForeBlipCount : &g_radarAftBlipCount;
    // The spare last record is never drawn, so a blip that lands there is not noted in the
    // snapshot either.
    if (*count < HUD_RADAR_BLIPS - 1) QorSnapshotHud_NoteRadarBlip(slot, o->signature, scope, target, rx, ry, colour);
    if (target) QorSnapshotHud_NoteRadarTargetMarker(scope, rx, ry);
    // Must choose the same set as `draw` in Hud_DrawRadarBlips, or the new blips would land in the
    // list about to be erased.
    const int32_t set = g_radarBlipBufferParity ? 0 : 1;
    FlightPoint *blip = &g_radarBlipBuffers[set][scope][*count];
    // The aft centre mirrors the fore one: at scale 1 on a 640 wide screen they lie at x 61 and x
    // 579, both at y 45.
    const int32_t cx = front ? scaled(61) : g_screenWidth - scaled(61);
    const int32_t y = ry + scaled(45);
    // A y above the screen is held at 0, since in 16 bits -3 would turn into 65533.
    blip->x = (uint16_t)(rx + cx), blip->y = (uint16_t)(y < 0 ? 0 : y);
    // The 16-bit colour is split over two bytes: 0xFFFE is stored as 0xFE and 0xFF.
    blip->colour = (uint8_t)colour, blip->reserved = (uint8_t)(colour >> 8);
    // The last record is a spare that further blips overwrite; it is never drawn.
    if (++*count == HUD_RADAR_BLIPS) *count = HUD_RADAR_BLIPS - 1;
    // Taken from the stored blip, so the marker sits on the clamped position.
    if (target) g_radarTargetMarkerDrawX = blip->x, g_radarTargetMarkerDrawY = blip->y;
}

static int32_t on_radar(uint16_t type)
{
    // The type is checked against 0 and the table size before it is used as an index.
    return type && type < MODEL_TYPE_COUNT && (g_modelTypeTable[type].list_flags & 1);
}

static void add_range(int32_t first, int32_t end, const PlayerRecord *p, int32_t crafts)
{
    // `end` is exclusive, and the table's slot count caps it.
    for (int32_t i = first; i < end && i < g_objectTableSlotCount; ++i) {
        const ObjectSlot *o = &g_objectTable[i];
        if (!on_radar(o->objectType)) continue;
        if (crafts) {
            if (i == p->craftSlot) continue;
            // The current target skips both filters below, so it stays on the radar with an active
            // decoy beam or in state 3 or 4. The player's own craft was already dropped above.
            if (i != p->target) {
                const CraftRecord *c = Object_LiveCraft(i);
                if (Object_HasActiveDecoyBeam(i) || (c && (c->state == 3 || c->state == 4))) continue;
            }
        }
        Hud_AddBlipToRadar((uint16_t)i);
    }
}

// Last frame's blips erased (software path only), this frame's drawn; empty lists make no call.
static void draw_points(int32_t software, const FlightPoint *old_points, int32_t old_count, const FlightPoint *now,
                        int32_t count)
{
    if (software && old_count && g_flightDrawPointArrayMaskedFn)
        g_flightDrawPointArrayMaskedFn(old_points, (uint16_t)old_count);
    if (count && g_flightDrawPointArrayFn) g_flightDrawPointArrayFn(now, (uint16_t)count);
}

void Hud_DrawRadarBlips(void)
{
    HudTrace_Note("Hud_DrawRadarBlips");
    // Comes before the early returns, so the snapshot's radar section is started even when no
    // blips follow.
    QorSnapshotHud_BeginRadar(g_radarEllipseClampRadius);
    const PlayerRecord *p = Player_Local();
    const CraftRecord *c = p ? Hud_GetCraftPointer() : nullptr;
    if (!c) {
        DebugPrintf("NULL craft data pointer in DrawRadarBlips()!\n");
        return;
    }
    // Leaving here changes neither counts nor parity, so the lists still describe what was last
    // drawn.
    if ((c->componentFlagsWorking & FEATURE_RADAR) != FEATURE_RADAR) return;
    // The old counts are kept before the reset because the erase below needs to know how many
    // points the other set holds.
    g_radarForePrevBlipCount = g_radarForeBlipCount, g_radarAftPrevBlipCount = g_radarAftBlipCount;
    g_radarForeBlipCount = g_radarAftBlipCount = 0;
    // Saved before the scan, which may overwrite the draw position.
    g_radarTargetMarkerRestoreX = g_radarTargetMarkerDrawX, g_radarTargetMarkerRestoreY = g_radarTargetMarkerDrawY;
    const int32_t draw = g_radarBlipBufferParity ? 0 : 1, erase = 1 - draw;
    // Only the craft range is scanned with the craft filters on.
    add_range(g_activeRegionObjectSlotStart, g_activeRegionCraftObjectSlotEnd, p, 1);
    add_range(g_projectileObjectSlotStart, g_projectileObjectSlotEnd, p, 0);
    add_range(g_objScanStart, g_regionStaticObjectSlotEnd, p, 0);
    if (g_obstacleCourseModeActive) add_range(g_salvageJunkObjectSlotStart, g_debrisObjectSlotStart, p, 0);
    // The marker was drawn last, over the blips, so it is taken away first, before the old blips
    // are erased.
    const int32_t software = !g_useHardware3D;
    if (software && g_radarTargetMarkerBackgroundSaved && g_flightRestoreRadarTargetMarkerFn)
        g_flightRestoreRadarTargetMarkerFn();
    draw_points(software, g_radarBlipBuffers[erase][SCOPE_FORE], g_radarForePrevBlipCount,
                g_radarBlipBuffers[draw][SCOPE_FORE], g_radarForeBlipCount);
    draw_points(software, g_radarBlipBuffers[erase][SCOPE_AFT], g_radarAftPrevBlipCount,
                g_radarBlipBuffers[draw][SCOPE_AFT], g_radarAftBlipCount);
    g_radarTargetMarkerBackgroundSaved = 0;
    // A target on a hidden scope has no marker (-1, -1).
    if (p->target != -1 && (g_radarTargetMarkerDrawX != 0xFFFF || g_radarTargetMarkerDrawY != 0xFFFF)) {
        if (g_flightDrawRadarTargetMarkerFn) g_flightDrawRadarTargetMarkerFn();
        g_radarTargetMarkerBackgroundSaved = 1;
    }
    // This frame's set becomes the one to erase next time: parity 0 draws set 1, then parity 1
    // draws set 0 and erases set 1.
    g_radarBlipBufferParity = !g_radarBlipBufferParity;
}
