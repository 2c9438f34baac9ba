/*
 * Runs the flight map: it moves the map camera, queues the visible objects of the active region,
 * draws them around a flat grid and finds the object nearest the screen centre. A frame goes from
 * the queue through a far-to-near sort into two drawing passes, one for each side of the grid
 * plane, with the grid between them and the HUD, particles and text after. The camera is kept in
 * the player's camera block and its axes in g_camMat, and both must belong to the same view before
 * anything is projected. Projection results pass through the globals viewX, viewY and viewZ, which
 * later calls overwrite, so they are read or copied at once.
 */
#include "flight/flight_map.h"

#include <stdio.h>

#include "ai/pai.h"
#include "classic_render/render_billboard.h"
#include "classic_render/render_quad.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_model.h"
#include "classic_render/renderer.h"
#include "classic_render/scene_billboard.h"
#include "classic_render/transfm2.h"
#include "combat/damage.h"
#include "combat/effects.h"
#include "combat/fx/craft_billboards.h"
#include "combat/fx/particle_draw.h"
#include "combat/object_trail.h"
#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_light.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_bounds.h"
#include "host/runtime/math2.h"
#include "host/runtime/trig2.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "mission/targeting.h"

// Icon number x 100 by object type; 0 for none.
const uint16_t g_flightMapIconByObjectType[FLIGHT_MAP_ICON_TYPES] = {
    0,     100,   200,   300,   400,   1200,  1300,  900,   500,   1100,  4500,  16400, 5600,  16800, 17200, 14000,
    9200,  15200, 700,   600,   1400,  800,   1000,  9000,  14100, 7200,  16100, 6900,  9900,  7900,  0,     15300,
    15400, 0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     16500, 11000, 3800,  6300,  1800,
    1900,  0,     15100, 2100,  2300,  9400,  2200,  16300, 14800, 6400,  5200,  5200,  6700,  4000,  9300,  4900,
    2600,  8000,  0,     0,     0,     0,     0,     11300, 12000, 12600, 12200, 11900, 12300, 12100, 11500, 12700,
    10500, 13600, 11600, 11200, 12400, 11800, 0,     0,     0,     0,     0,     2900,  10700, 6200,  12500, 16700,
    15800, 8200,  8300,  17100, 2800,  3000,  2700,  0,     0,     0,     0,     0,     0,     0,     0,     0,
    0,     0,     0,     16200, 0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     1500,  5900,
    3100,  6000,  6800,  10800, 16000, 2000,  1700,  13300, 4800,  13000, 13200, 12900, 13100, 16700, 4600,  10000,
    9100,  8600,  8700,  4200,  10400, 13200, 12900, 0,     0,     7300,  7400,  7500,  7600,  7700,  7800,  9500,
    2400,  15000, 14300, 3200,  3300,  3400,  1600,  14900, 11100, 15500, 15600, 15700, 10900, 10600, 8800,  9700,
    13500, 14200, 4100,  8900,  2500,  7100,  4300,  7100,  0,     0,     0,     0,     0,     0,     0,     0,
    4700,  4400,  4700,  9800,  3700,  3500,  3600,  3900,  3900,  5300,  5400,  7000,  7000,  7000,  17300, 17400,
    5100,  13900, 14700, 14400, 14500, 12800, 13400, 10100, 10200, 10300, 10300, 5300,  5400,  5500,  0,
};

// Linked through the entry pool: the newest entry until a sort, then the first in sorted order.
RenderListEntry *g_renderListHead;
// Also the index of the next free pool entry and the bound of the sort, so it must match the
// number of linked entries.
int32_t g_renderObjectListCount;

// Entries keep their old contents and links; they become unreachable and are overwritten as new
// ones are queued.
void RenderList_Reset(void)
{
    g_renderObjectListCount = 0;
    g_renderListHead = nullptr;
}

// Puts the object at the front, so before sorting the list runs from last queued to first. With no
// pool or a full one the object is dropped without notice.
void RenderList_QueueObject(int32_t slot, int32_t depth, int32_t view_x, int32_t view_y, int32_t view_z, int32_t clip,
                            int32_t size)
{
    RenderListEntry *entries = (RenderListEntry *)g_renderObjectListEntries;
    if (!entries || g_renderObjectListCount >= RENDER_LIST_CAPACITY) return;
    RenderListEntry *e = &entries[g_renderObjectListCount++];
    *e = {depth, slot, g_renderListHead, view_x, view_y, view_z, clip, size};
    // The entry already holds the old head as its next link, so the head can move now.
    g_renderListHead = e;
}

// Bottom-up merge sort by relinking: runs of 1, 2, 4 ... merged pairwise, no extra memory. An
// entry of the second run goes after every equal one of the first.
static void sort(int descending)
{
    // Five entries take three passes, with runs of 1, 2 and 4. An empty or single list is left as
    // it is.
    for (int32_t width = 1; width < g_renderObjectListCount; width *= 2) {
        RenderListEntry *rest = g_renderListHead, *head = nullptr, **tail = &head;
        while (rest) {
            RenderListEntry *a = rest;
            int32_t na = 0, nb = 0;
            while (na < width && rest) rest = rest->next, ++na;
            // Run a still links on into run b, so the counts na and nb mark where the runs end,
            // not a null link.
            RenderListEntry *b = rest;
            while (nb < width && rest) rest = rest->next, ++nb;
            while (na > 0 || nb > 0) {
                int take_a;
                if (na == 0) {
                    take_a = 0;
                } else if (nb == 0) {
                    take_a = 1;
                } else {
                    // Ties keep list order in both directions. As queueing prepends, of two
                    // objects at equal depth the later queued one stays in front.
                    take_a = descending ? a->depth >= b->depth : a->depth <= b->depth;
                }
                RenderListEntry *picked = take_a ? a : b;
                if (take_a) {
                    // Step past the picked node first: its next link is overwritten through tail
                    // when the following node is attached.
                    a = a->next, --na;
                } else {
                    b = b->next, --nb;
                }
                *tail = picked;
                tail = &picked->next;
            }
        }
        *tail = nullptr;
        // The next pass, with runs twice as long, starts from the relinked list.
        g_renderListHead = head;
    }
}

// Nearest first.
void RenderList_SortDepthAscending(void) { sort(0); }
// Farthest first, the order in which nearer objects are drawn over farther ones.
void RenderList_SortDepthDescending(void) { sort(1); }

// ---------------------------------------------------------------- loose test

static int64_t row_dot(int32_t row, const int64_t rel[3])
{
    // Matrix entries are fixed point with 32,768 as 1: an entry of 32,768 and an offset of 1,000
    // give 1,000. The shift comes after the sum, so the fractions of the three products are not
    // lost one by one.
    return ((int64_t)g_camMat[row][0] * rel[0] + (int64_t)g_camMat[row][1] * rel[1] +
            (int64_t)g_camMat[row][2] * rel[2]) >>
           15;
}

// Offsets across the whole 32-bit range can leave that range once rotated; they stick at its ends
// and keep their sign.
static int32_t clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v; }

// Tests a sphere against a square view cone and leaves its centre in viewX, viewY and viewZ. A
// rejected object may leave some of the three from an earlier call, so read them after a nonzero
// result. The position comes from the player's stored block, the axes from g_camMat.
int32_t RenderList_ProjectObjectBoundsForCulling(int32_t slot, int32_t radius, int32_t player)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || player < 0 || player >= MISSION_MAX_PLAYERS) return 0;
    PlayerCameraBlock b;
    FlightView_LoadCameraBlock(player, &b);
    const int64_t rel[3] = {(int64_t)o->worldX - b.camX, (int64_t)o->worldY - b.camY, (int64_t)o->worldZ - b.camZ};
    const int64_t r = radius;
    const int64_t z = row_dot(2, rel);
    viewZ = clamp32(z);
    // Depth of the sphere's far side. A centre behind the eye still passes while part of the
    // sphere is in front, so viewZ can be zero or negative on success.
    const int64_t h = z + r;
    if (h < 0) return 0;
    const int64_t x = row_dot(0, rel);
    viewX = clamp32(x);
    // The margin is the radius or a sixteenth of the far depth, whichever is larger. With h =
    // 16,000 and a radius of 200 it is 1,000, so x may reach 17,000 to either side.
    const int64_t a = r > (h >> 4) ? r : (h >> 4);
    if (h < (x < 0 ? -x : x) - a) return 0;
    const int64_t y = row_dot(1, rel);
    viewY = clamp32(y);
    return h >= (y < 0 ? -y : y) - a;
}

// ---------------------------------------------------------------- camera

int32_t FlightMap_EaseTowards(int32_t value, int32_t target)
{
    const int32_t d = target - value;
    const int32_t ad = d < 0 ? -d : d;
    if (ad == 0) return target;
    // Half the gap, held between 16 and 4,096. From 0 towards 100 the values are 50, 75, 91 and
    // 100.
    int32_t step = ad / 2;
    if (step < 16) step = 16;
    if (step > 4096) step = 4096;
    // The minimum of 16 would overshoot a smaller gap, so the last step lands exactly on the
    // target.
    if (step > ad) step = ad;
    return d < 0 ? value - step : value + step;
}

// Maps 0 to 127 onto 0 to -16,384; a tilt of 64 gives -8,256.
int32_t FlightMap_TiltLookPitch(int32_t tilt) { return -(tilt * 16384) / 127; }

// Negative numbers and 0xFFFF mean no object; these and slots that are not live give null.
static const ObjectSlot *map_object(int32_t slot)
{
    return slot >= 0 && slot < 0xFFFF ? Object_LiveSlot(slot) : nullptr;
}

// The position is read from the worldloc globals right after the resolver is called. It puts the
// camera on the object itself; move_back then draws it away.
static void take_object_angles(PlayerCameraBlock *b, int32_t slot, const ObjectSlot *o)
{
    b->camRoll = o->roll, b->camPitch = o->pitch, b->camHeading = o->yaw;
    Mission_ResolveObjectOrMissionPointWorldLoc((uint16_t)slot, o->flightGroup, o->region, 0);
    b->camX = worldlocx, b->camY = worldlocy, b->camZ = worldlocz;
}

// Row 2 of the matrix is the viewing direction, so the matrix must be built from the new angles
// before this runs.
static void move_back(PlayerCameraBlock *b)
{
    b->camX -= (int32_t)(((int64_t)b->camDistance * g_camMat[2][0]) >> 15);
    b->camY -= (int32_t)(((int64_t)b->camDistance * g_camMat[2][1]) >> 15);
    b->camZ -= (int32_t)(((int64_t)b->camDistance * g_camMat[2][2]) >> 15);
}

// Callers use g_camMat straight after this, to move the camera back or to read its direction.
static void build(const PlayerCameraBlock *b, int32_t look_pitch, int32_t look_yaw, int32_t player)
{
    FVIEW_BuildCameraOrient(b->camRoll, b->camPitch, b->camHeading, 0, (int16_t)look_pitch, (int16_t)look_yaw, -1,
                            player);
}

// Turns the camera without moving it, so its position must be final. The differences are taken
// unsigned so that they wrap instead of overflowing, and the angles come back in targetPitch and
// trig2_xyangle.
static void aim_from_camera(PlayerCameraBlock *b, const ObjectSlot *o)
{
    trig2_ctop((int32_t)((uint32_t)o->worldX - (uint32_t)b->camX), (int32_t)((uint32_t)o->worldY - (uint32_t)b->camY),
               (int32_t)((uint32_t)o->worldZ - (uint32_t)b->camZ));
    b->camPitch = targetPitch, b->camHeading = trig2_xyangle, b->camRoll = 0;
}

// The camera of the map's state; with `keep` set nothing of the block changes (the centre pick).
static void map_camera(int32_t player, PlayerCameraBlock *b, int32_t keep)
{
    // Values from 2 up are the tilted map, with the tilt in the low seven bits and a flag in the
    // top bit. Values 0 and 1 use the block's own angles.
    const uint8_t mode = g_players[player].mapViewMode;
    const ObjectSlot *o = map_object(b->camObject);
    if (mode >= 2) {
        if (!o || keep) {
            // With nothing to follow, or for the pick, the tilt applies at once without easing,
            // and the position stays as stored.
            b->camRoll = 0, b->camPitch = 0x4000, b->camHeading = 0;
            b->camLookYaw = 0;
            b->camLookPitch = (int16_t)FlightMap_TiltLookPitch(mode & 0x7F);
            build(b, b->camLookPitch, 0, player);
            return;
        }
        take_object_angles(b, b->camObject, o);
        // Each call is one step of easing, so the look angles hold still while side effects are
        // suppressed.
        if (!g_flightSimSideEffectsSuppressed) {
            b->camLookYaw = (int16_t)FlightMap_EaseTowards(b->camLookYaw, 0);
            if (mode & 0x80) {
                // With the top bit set the view does not turn with the object: fixed angles
                // replace those just taken, and the look pitch eases to the value a full tilt of
                // 127 gives. Without it the look offsets ease to zero and the view settles on the
                // object's own orientation.
                b->camRoll = 0, b->camPitch = 0x4000, b->camHeading = 0;
                b->camLookPitch = (int16_t)FlightMap_EaseTowards(b->camLookPitch, -16384);
            } else {
                b->camLookPitch = (int16_t)FlightMap_EaseTowards(b->camLookPitch, 0);
            }
        }
        build(b, b->camLookPitch, b->camLookYaw, player);
        move_back(b);
        return;
    }
    if (!o) {
        // When the followed object is gone, the look offset is folded into the camera's pitch and
        // heading. The view goes on in the same direction, and the offsets can be cleared without
        // a jump.
        if (!keep && (b->camLookPitch || b->camLookYaw)) {
            build(b, b->camLookPitch, b->camLookYaw, player);
            // The forward row of the matrix just built is that direction as a vector.
            trig2_ctop(g_camMat[2][0], g_camMat[2][1], g_camMat[2][2]);
            b->camPitch = targetPitch, b->camHeading = trig2_xyangle;
            b->camLookPitch = b->camLookYaw = 0;
        }
        build(b, keep ? b->camLookPitch : 0, keep ? b->camLookYaw : 0, player);
    } else {
        // The camera orbits the object: look angles are added to the object's angles, and the
        // camera backs off along the resulting direction.
        take_object_angles(b, b->camObject, o);
        build(b, b->camLookPitch, b->camLookYaw, player);
        move_back(b);
    }
    // Comes last because the aim depends on where the steps above left the camera. It replaces
    // their angles but not their position.
    const ObjectSlot *look = map_object(b->camLookAtObject);
    if (look) {
        aim_from_camera(b, look);
        build(b, 0, 0, player);
    }
}

// Works on a copy of the block and stores it back, so the new angles and position carry over to
// the next call. A player number out of range does nothing.
void FlightMap_UpdateCamera(int32_t player)
{
    if (player < 0 || player >= MISSION_MAX_PLAYERS) return;
    PlayerCameraBlock b;
    FlightView_LoadCameraBlock(player, &b);
    map_camera(player, &b, 0);
    FlightView_StoreCameraBlock(player, &b);
}

// ---------------------------------------------------------------- centre pick

static const uint8_t s_pickPrimaryGenusDispatch[20] = {0, 0, 0, 0, 0, 0, 3, 3, 3, 1, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2};

// Squared distance from the view axis in projected units. Shifting before the division keeps
// precision, and depth 0, which has no projection, gets the largest score instead of a division by
// zero.
static int64_t pick_score(int32_t shift)
{
    if (viewZ == 0) return INT64_MAX;
    const int64_t x = ((int64_t)viewX << shift) / viewZ, y = ((int64_t)viewY << shift) / viewZ;
    return x * x + y * y;
}

// A region bound kept inside the object table.
static int32_t min_slots(int32_t bound) { return bound < g_objectTableSlotCount ? bound : g_objectTableSlotCount; }

// Serves as the bounding radius for culling and as the size that decides between an icon and a
// full drawing.
static int32_t type_extent(uint16_t type) { return ModelBounds_GetMaxExtent(type); }

// Returns the slot with the smallest score, or 0xFFFF when none is close enough. It depends on the
// viewport of the current frame and rebuilds g_camMat for this player.
int32_t FlightMap_PickObjectNearestScreenCenter(int32_t player)
{
    if (player < 0 || player >= MISSION_MAX_PLAYERS || !g_objectTable) return 0xFFFF;
    PlayerCameraBlock b;
    FlightView_LoadCameraBlock(player, &b);
    // Changes made to b stay in this local copy and are not stored. The cull test below reads the
    // position from the stored block and the axes from the matrix built here.
    map_camera(player, &b, 1);
    const int64_t w = g_screenWidth, h = g_screenHeight;
    // The starting score is also the reach of the pick. On a 640 by 480 screen it is 80,000, a
    // radius of about 282 around the centre.
    int64_t best = (w * w + h * h) >> 3;
    int32_t picked = 0xFFFF;
    const int32_t shift = (int32_t)(perspShift & 31);
    const int32_t end = min_slots(g_explosionObjectSlotEnd), statics_end = min_slots(g_regionStaticObjectSlotEnd);
    for (int32_t slot = g_activeRegionObjectSlotStart > 0 ? g_activeRegionObjectSlotStart : 0; slot < statics_end;
         slot++) {
        const ObjectSlot *o = &g_objectTable[slot];
        if (!o->objectType || o->genus > OBJECT_GENUS_PLATFORM) continue;
        // Slots below the first bound use the genus table, where a value under 3 (genus 0 to 5, 9
        // and 17 to 19) can be picked. Beyond it, mines and power nodes alone qualify.
        const int main_slot = slot < end;
        if (main_slot ? s_pickPrimaryGenusDispatch[o->genus] >= 3
                      : !(o->genus == OBJECT_GENUS_MINE || o->genus == OBJECT_GENUS_POWER_NODE))
            continue;
        // Slots between the first bound and the end of the region's main objects are passed over.
        if (!main_slot && slot < g_regionMainObjectSlotEnd) continue;
        // Must come before the score, which reads the view position this test leaves behind.
        if (!RenderList_ProjectObjectBoundsForCulling(slot, type_extent(o->objectType), player)) continue;
        int64_t score = pick_score(shift);
        // The objects the camera already follows or looks at are handicapped, so a neighbour can
        // win. At 640 by 480 the addition is 2,500: such an object at dead centre loses to another
        // less than 50 units away.
        if (slot == b.camObject || slot == b.camLookAtObject) score += (w / 16) * (w / 16) + (h / 16) * (h / 16);
        // A strict comparison, so the lower slot keeps a tie.
        if (score < best) best = score, picked = slot;
    }
    return picked;
}

// ---------------------------------------------------------------- boxes and labels

int32_t FlightMap_CornerStrokeLength(int32_t side)
{
    // The two rules meet at 24, where an eighth is also 3. A side of 80 gives 10, and a side of 2
    // gives 2, as a stroke is not longer than its side.
    const int32_t want = side < 24 ? 3 : side / 8;
    return side < want ? side : want;
}

// Coordinates are relative to the viewport, and its origin is added when plotting. The caller
// holds the surface lock.
static void stroke(int32_t x0, int32_t y0, int32_t dx, int32_t dy, int32_t n, uint8_t colour)
{
    const int32_t ox = (int32_t)g_flightVpOriginX, oy = (int32_t)g_flightVpOriginY;
    for (int32_t i = 0; i < n; i++) {
        const int32_t x = x0 + dx * i, y = y0 + dy * i;
        // Clipping pixel by pixel lets a box that hangs over the edge show the part inside.
        if (x < 0 || y < 0 || x >= g_flightVpWidth || y >= g_flightVpHeight) continue;
        if (g_flightDrawPixelFn) g_flightDrawPixelFn((uint16_t)(x + ox), (uint16_t)(y + oy), colour);
    }
}

void FlightMap_DrawObjectBoxCorners(int32_t x, int32_t y, int32_t width, int32_t height, int32_t colour)
{
    if (width <= 0 || height <= 0) return;
    // A box wholly outside is dropped before the surface is locked.
    if (x + width < 0 || y + height < 0 || x >= g_flightVpWidth || y >= g_flightVpHeight) return;
    const int32_t sx = FlightMap_CornerStrokeLength(width), sy = FlightMap_CornerStrokeLength(height);
    // The last column and row belong to the box, hence the minus 1: x = 10 and width 5 end at 14.
    const int32_t r = x + width - 1, b = y + height - 1;
    const uint8_t c = (uint8_t)colour;
    FlightSurface_Lock();
    stroke(x, y, 1, 0, sx, c), stroke(x, y, 0, 1, sy, c);
    stroke(r, y, -1, 0, sx, c), stroke(r, y, 0, 1, sy, c);
    stroke(x, b, 1, 0, sx, c), stroke(x, b, 0, -1, sy, c);
    stroke(r, b, -1, 0, sx, c), stroke(r, b, 0, -1, sy, c);
    FlightSurface_Unlock();
}

// Multiplying by 161 and dividing by 65,536 gives hundredths. A distance of 40,960 gives 100 of
// them and prints as 01.00. The product is taken in 64 bits because a large distance would
// overflow 32.
int32_t FlightMap_FormatDistance(uint32_t distance, char *out, int32_t size)
{
    if (!out || size <= 0) return 0;
    const uint64_t d = (uint64_t)distance * 161u;
    uint64_t whole = d / 6553600u, hundredths = (d >> 16) % 100u;
    // From 4,070,560 up the whole part would need three digits, so the text stays at 99.99.
    if (d > 655359999u) whole = hundredths = 99;
    return snprintf(out, (size_t)size, "%02u.%02u", (unsigned)whole, (unsigned)hundredths);
}

// ---------------------------------------------------------------- drawing

enum { MAP_GRID_Z = -65536, MAP_GRID_HALF = 1048576, MAP_GRID_STEP = 65536 };

// By IFF code 0-4; other codes take the last entry.
static const uint8_t s_iffIconGroup[6] = {10, 20, 30, 40, 20, 50};
// Tints the icon quad in the hardware path; the software path uses the icon group instead. Codes 1
// and 4 look the same in all three tables.
static const uint32_t s_iffIconArgb[6] = {0xFF00B400, 0xFFB82400, 0xFF008CF8, 0xFFC0A400, 0xFFB82400, 0xFFB844A8};
// Code 3 and the last row share 59 here, though their icon colours differ. The same number marks
// the local player's target.
static const uint8_t s_iffBoxColour[6] = {63, 55, 51, 59, 55, 59};

// A mobile object's own code wins over that of its flight group. 255 stands for a slot that is not
// live or has no valid group, and takes the last row of the tables.
int32_t FlightMap_ObjectIff(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o) return 255;
    if (o->mobileObject) return o->mobileObject->iff;
    return o->flightGroup < MISSION_MAX_FLIGHT_GROUPS ? g_missionFlightGroups[o->flightGroup].iff : 255;
}

static int32_t iff_row(int32_t slot)
{
    const int32_t iff = FlightMap_ObjectIff(slot);
    return iff >= 0 && iff <= 4 ? iff : 5;
}

// This and the next two take an IFF code, not a slot, and apply the same row rule as iff_row.
uint32_t FlightMap_IffIconColour(int32_t iff) { return s_iffIconArgb[iff >= 0 && iff <= 4 ? iff : 5]; }
int32_t FlightMap_IffIconGroup(int32_t iff) { return s_iffIconGroup[iff >= 0 && iff <= 4 ? iff : 5]; }
int32_t FlightMap_IffBoxColour(int32_t iff) { return s_iffBoxColour[iff >= 0 && iff <= 4 ? iff : 5]; }

// The view position of a world point against the current camera.
static void view_of(int64_t x, int64_t y, int64_t z, const PlayerCameraBlock *b, int32_t out[3])
{
    // The position is from the block and the axes are from g_camMat, so b must be the block the
    // matrix was built for.
    const int64_t rel[3] = {x - b->camX, y - b->camY, z - b->camZ};
    for (int32_t r = 0; r < 3; r++) out[r] = clamp32(row_dot(r, rel));
}

// Adds the viewport origin for the line and text calls, which work in whole-screen coordinates.
// Callers make sure the depth is in front of the eye.
static int32_t screen_x(int32_t x, int32_t z) { return TRANSFM2_ProjectScreenX(x, z) + (int32_t)g_flightVpOriginX; }
static int32_t screen_y(int32_t y, int32_t z) { return TRANSFM2_ProjectScreenY(y, z) + (int32_t)g_flightVpOriginY; }

// A view-space line: skipped when both ends are behind the eye, an end behind it clipped to the
// near plane.
static void draw_view_line(const int32_t a[3], const int32_t b[3], int32_t colour)
{
    if (a[2] <= 0 && b[2] <= 0) return;
    // Clip copies, because callers use their points again: annotate draws two lines from the same
    // foot.
    int32_t p[3] = {a[0], a[1], a[2]}, q[3] = {b[0], b[1], b[2]};
    int32_t *behind = p[2] <= 0 ? p : q[2] <= 0 ? q : nullptr;
    if (behind) {
        const int32_t *other = behind == p ? q : p;
        // The clipper takes one end in the view globals and changes it in place, with the other as
        // arguments. Any view position held in those globals is lost here.
        viewX = behind[0], viewY = behind[1], viewZ = behind[2];
        TRANSFM2_clipobjecteyez(other[0], other[1], other[2]);
        behind[0] = viewX, behind[1] = viewY, behind[2] = viewZ;
    }
    if (g_flightDrawLineFn)
        g_flightDrawLineFn(screen_x(p[0], p[2]), screen_y(p[1], p[2]), screen_x(q[0], q[2]), screen_y(q[1], q[2]),
                           colour);
}

// Draws 33 lines along each axis, 65,536 apart, from -1,048,576 to 1,048,576.
void FlightMap_DrawGrid(void)
{
    PlayerCameraBlock b;
    FlightView_LoadCameraBlock(g_localPlayer & 7, &b);
    for (int32_t axis = 0; axis < 2; axis++) {
        for (int32_t i = 0; i <= 2 * MAP_GRID_HALF / MAP_GRID_STEP; i++) {
            const int32_t c = -MAP_GRID_HALF + i * MAP_GRID_STEP;
            int32_t near_end[3], far_end[3];
            if (axis == 0) {
                view_of(-MAP_GRID_HALF, c, MAP_GRID_Z, &b, near_end);
            } else {
                view_of(c, -MAP_GRID_HALF, MAP_GRID_Z, &b, near_end);
            }
            // A line is 2,097,152 long, and 2,097,152 / 32,768 = 64, so the far end is the near
            // end plus 64 times the matrix column of that axis. This saves a second transform, and
            // unsigned arithmetic lets the sum wrap.
            for (int32_t r = 0; r < 3; r++)
                far_end[r] = (int32_t)((uint32_t)near_end[r] + 64u * (uint32_t)g_camMat[r][axis]);
            draw_view_line(near_end, far_end, 49);
        }
    }
}

// Draws nothing for a slot that is not live, a point at or behind the eye, or a type without an
// icon.
void FlightMap_DrawObjectIconAtViewPos(int32_t slot, int32_t view_x, int32_t view_y, int32_t view_z)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || view_z <= 0) return;
    const int32_t row = iff_row(slot);
    const int32_t x = TRANSFM2_ProjectScreenX(view_x, view_z), y = TRANSFM2_ProjectScreenY(view_y, view_z);
    // The hardware quad is centred on the point, so room is kept to the right and below: 8 pixels
    // at a HUD scale of 1.
    const int32_t half = g_useHardware3D ? (int32_t)(g_flightHudScaleFactor * 16.0f) / 2 : 0;
    if (x < 0 || y < 0 || x + half >= g_screenWidth || y + half >= g_screenHeight) return;
    // Keeps the type inside the icon table.
    if (o->objectType == 0 || o->objectType > 222) return;
    const int32_t icon = g_flightMapIconByObjectType[o->objectType];
    if (!icon) return;
    if (!g_useHardware3D) {
        FlightSurface_Lock();
        Hud_SetDrawTargetSurface();
        // The IFF row chooses the resource group, so row 0 reads from 14610.
        Hud_SetupResourceData(14600 + s_iffIconGroup[row], icon);
        Hud_DrawImageToDIB(x, y);
        FlightSurface_Unlock();
        return;
    }
    // Table values are the frame number times 100: 16,400 selects frame 164.
    FeDiskIo_SelectTextureFrame(537, icon / 100, 256);
    // The quad's vertical position is counted from the bottom of the screen, so y is turned over.
    const RenderQuadPlacement at = {x, g_screenHeight - y, view_z, 0, 512};
    RenderQuad_DrawModelTexture(537, &at, s_iffIconArgb[row]);
}

// The kinds drawn as models, or as icons when small.
static int model_genus(uint8_t g) { return g <= 5 || g == 9 || g == 14 || (g >= 17 && g <= 20); }

// Wider than its name: an object without a mobile part counts too. Past the craft slots, what
// fails is a mobile object with no craft record.
static int is_craft(int32_t slot, const ObjectSlot *o)
{
    if (slot < g_activeRegionCraftObjectSlotEnd) return 1;
    return !o->mobileObject || o->mobileObject->craft;
}

// Slots of the region's main range go through the textured queue; others have their matrix built
// step by step and are drawn directly. The queue is flushed for each object, which keeps the depth
// order of the list.
static void draw_billboard(int32_t slot, ObjectSlot *o)
{
    if (slot >= g_regionMainObjectSlotStart && slot < g_regionMainObjectSlotEnd) {
        FVIEW_SetObjectTransform(o->roll, o->pitch, o->yaw, 0, slot);
        SceneBillboard_QueueObjectTextured((uint16_t)slot);
    } else {
        FVIEW_calcrotatemove(o->pitch, o->yaw, -1);
        FVIEW_calcrotateorient(o->roll, 0, -1);
        FVIEW_ComputeObjectViewMatrix();
        RenderNonCraftSceneObject((uint16_t)slot);
    }
    SceneBillboard_RenderQueuedTextured(0);
}

static void draw_model_object(int32_t slot, ObjectSlot *o)
{
    // Cleared for objects without a craft, so that the previous object's record is not left in
    // place.
    g_curCraft = o->mobileObject ? o->mobileObject->craft : nullptr;
    FVIEW_SetObjectTransform(o->roll, o->pitch, o->yaw, 0, slot);
    // Needs the transform above, since the directional lights are turned into the axes it sets.
    FlightLight_SetupObjectLighting(slot);
    Damage_QueueCraftBillboards(slot);
    RenderScene_DrawObjectModel(o);
    // The light list belongs to this object alone; emptying it keeps these lights off what is
    // drawn next.
    g_objectPointLightCount = 0;
}

// Its box: the camera object, the target, and for models other players' craft in their IFF colour
// unless hidden from the local side.
static void draw_box(int32_t slot, const ObjectSlot *o, const PlayerCameraBlock *b)
{
    const PlayerRecord *p = &g_players[g_localPlayer & 7];
    // -1 means no box. The tests run in order, so a camera object that is also the target gets the
    // camera colour.
    int32_t colour = -1;
    if (slot == b->camObject) {
        colour = 47;
    } else if (slot == (p->target & 0xFFFF)) {
        colour = 59;
    } else if (model_genus(o->genus) && o->ownerPlayer != -1) {
        const uint8_t team = p->team;
        const CraftRecord *c = o->mobileObject ? o->mobileObject->craft : nullptr;
        const int unidentified = c && team < CRAFT_TEAMS && c->teamInspection[team] < 1;
        // Three things together hide a craft: it is hostile, the local team has not inspected it,
        // and player locating is off. An active decoy beam also removes the box, whatever these
        // say.
        const int hidden = Object_IsHostileToTeam(slot, team) && unidentified && !g_flightLocatePlayersEnabled;
        if (!hidden && !Object_HasActiveDecoyBeam(slot)) colour = s_iffBoxColour[iff_row(slot)];
    }
    if (colour >= 0) Targeting_DrawObjectBox((uint16_t)slot, 0xFFFF, colour);
}

enum { MAP_TARGET_LINK_COLOUR = 54 };

// The local player's target, when it is a craft of the region, is linked to what it aims at.
static void target_link(int32_t slot, const ObjectSlot *o, const PlayerCameraBlock *b, const int32_t at[3])
{
    const PlayerRecord *p = &g_players[g_localPlayer & 7];
    // The target must lie in the active region's craft slots to get a link.
    if (slot != (p->target & 0xFFFF) || slot < g_activeRegionObjectSlotStart ||
        slot >= g_activeRegionCraftObjectSlotEnd)
        return;
    const AiController *ai = pai_GetEffectiveAIController(o->mobileObject ? o->mobileObject->craft : nullptr);
    if (!ai || ai->target == OBJECT_SLOT_NONE) return;
    // The aim may be an object or a mission point; either way its place arrives in the worldloc
    // globals and must be used at once.
    Mission_ResolveObjectOrMissionPointWorldLoc(ai->target, o->flightGroup, regionIdx, ai->orderSlot & 3);
    int32_t aim[3];
    view_of(worldlocx, worldlocy, worldlocz, b, aim);
    draw_view_line(aim, at, MAP_TARGET_LINK_COLOUR);
}

// The map's foot of an object: straight below or above it on the grid plane.
static void annotate(int32_t slot, ObjectSlot *o, const PlayerCameraBlock *b)
{
    if (o->genus == OBJECT_GENUS_DEBRIS || o->genus == OBJECT_GENUS_EXPLOSION) return;
    int32_t at[3];
    view_of(o->worldX, o->worldY, o->worldZ, b, at);
    if (at[2] <= 0) return;
    const int32_t sx = screen_x(at[0], at[2]), sy = screen_y(at[1], at[2]);
    // Comes before the craft test, as it has its own conditions.
    target_link(slot, o, b, at);
    FlightText_SetFontTier(0);
    if (!is_craft(slot, o)) return;
    int32_t foot[3];
    // The same x and y as the object with the height of the grid, so the line shows how far it is
    // above or below the plane.
    view_of(o->worldX, o->worldY, MAP_GRID_Z, b, foot);
    draw_view_line(foot, at, g_flightTextShadowColor);
    const MobileObject *m = o->mobileObject;
    if (m && m->motionClass == 0) {
        // Brings the movement direction up to date before it is read below.
        if (m->moveDirDirty) FVIEW_RefreshObjectFrame(slot);
        int64_t end[2];
        const int64_t world[2] = {o->worldX, o->worldY};
        for (int32_t k = 0; k < 2; k++) {
            const int64_t d = m->moveDir[k];
            // The heading line grows with speed up to 1,024 and keeps a short stub at rest. For a
            // direction part of 32,768, speed 0 gives 256, speed 512 gives 16,640, and 1,024 or
            // more gives 33,024.
            end[k] = world[k] + (d >> 7) + (m->speed < 1024 ? ((int64_t)m->speed * d) >> 10 : d);
        }
        int32_t tip[3];
        // Taken at grid height, without the vertical part of the movement, so the line lies flat
        // on the plane.
        view_of(end[0], end[1], MAP_GRID_Z, b, tip);
        draw_view_line(tip, foot, g_flightTextShadowColor);
    }
    FlightText_SetBackgroundColor(64);
    const int64_t extent = Targeting_GetObjectBoxExtent(slot);
    // The object's size on screen, which sets the spacing of the labels. The depth was checked
    // above, so it is not zero. On a 640 wide screen the result is held between 8 and 320.
    int64_t r = extent * g_projScaleInt / at[2];
    if (r < g_screenWidth / 80) r = g_screenWidth / 80;
    if (r > g_screenWidth / 2) r = g_screenWidth / 2;
    const int32_t box = (int32_t)r + 4;
    // A mine without a mobile part gets no name, but still gets its distance.
    if (!(o->genus == OBJECT_GENUS_MINE && !m)) {
        Hud_AppendObjectDisplayName(slot, 2);
        FlightText_SetCursor(sx, sy - (box / 2 + g_flightFontLineHeight + 1));
        FlightText_DrawStringCentered(g_flightTextScratchBuffer);
    }
    if (Object_GenusIsProjectile(o->genus)) return;
    // The call leaves the range in trig2_polardistance, which is read next. With no camera object
    // there is nothing to measure from, so no distance is shown.
    if (!map_object(b->camObject) || !pai_ObjectRefDirectionToObjectRef(b->camObject, slot)) return;
    char text[16];
    FlightMap_FormatDistance(trig2_polardistance, text, sizeof text);
    // Moved left by the width of two digits, so the decimal point, not the text's left edge, falls
    // at the object's centre.
    FlightText_SetCursor(sx - FlightText_MeasureStringWidth("00"), sy + box / 2 + 1);
    FlightText_DrawString(text);
}

// Draws the queued objects on one side of the grid plane; nonzero selects those at or above it.
// Two calls with opposite values cover the list without drawing an object twice.
void FlightMap_DrawObjectPass(int32_t above)
{
    g_sceneBillboardQueueCount = 0;
    RenderScene_Initialize(1);
    PlayerCameraBlock b;
    FlightView_LoadCameraBlock(g_localPlayer & 7, &b);
    // Put back at the end, so the other pass walks the same list whatever the drawing calls do to
    // the head.
    RenderListEntry *const head = g_renderListHead;
    for (RenderListEntry *e = head; e; e = e->next) {
        const int32_t slot = e->object & 0xFFFF;
        if (slot >= g_objectTableSlotCount) continue;
        ObjectSlot *o = &g_objectTable[slot];
        if ((o->worldZ >= MAP_GRID_Z) != (above != 0)) continue;
        // Computed again for each object because drawing the one before it has overwritten the
        // view globals; they are copied for the same reason.
        FlightView_ComputeObjectViewPosition(slot);
        const int32_t vx = viewX, vy = viewY, vz = viewZ;
        // An object smaller than a sixteenth of its depth counts as small. With an extent of 500
        // it is drawn in full at depth 8,000 and as an icon at 9,000.
        const int small = type_extent(o->objectType) < e->depth / 16;
        g_renderFlags = e->clip;
        if (Object_GenusIsProjectile(o->genus)) {
            FVIEW_SetObjectTransform(o->roll, o->pitch, o->yaw, 0, slot);
            RenderBillboard_DrawRollAlignedObjectModel(slot);
        } else if (model_genus(o->genus)) {
            if (small) {
                FlightMap_DrawObjectIconAtViewPos(slot, vx, vy, vz);
            } else {
                draw_model_object(slot, o);
            }
        } else if (o->genus == OBJECT_GENUS_MINE && small) {
            FlightMap_DrawObjectIconAtViewPos(slot, vx, vy, vz);
        } else if (o->genus == OBJECT_GENUS_MINE || o->genus == OBJECT_GENUS_FIELD || o->genus == OBJECT_GENUS_DEBRIS ||
                   o->genus == OBJECT_GENUS_EXPLOSION || o->genus == OBJECT_GENUS_POWER_NODE) {
            draw_billboard(slot, o);
        }
        draw_box(slot, o, &b);
        annotate(slot, o, &b);
    }
    g_renderListHead = head;
    // Finishes this side's faces before the caller goes on to the grid or the other side.
    RenderScene_DrawVisibleFaces();
}

// Fills the list from the same slot ranges as the centre pick, but also lets in genus 6, 7, 11 and
// 13, which cannot be picked.
static void queue_map_objects(int32_t player)
{
    RenderList_Reset();
    const int32_t end = min_slots(g_explosionObjectSlotEnd), statics_end = min_slots(g_regionStaticObjectSlotEnd);
    for (int32_t slot = g_activeRegionObjectSlotStart > 0 ? g_activeRegionObjectSlotStart : 0; slot < statics_end;
         slot++) {
        const ObjectSlot *o = &g_objectTable[slot];
        if (!o->objectType || o->genus > OBJECT_GENUS_PLATFORM) continue;
        const int32_t radius = type_extent(o->objectType);
        int seen = 0;
        if (slot < end) {
            const uint8_t g = o->genus;
            if (g <= 5 || g == 9 || g >= 17) {
                seen = RenderList_ProjectObjectBoundsForCulling(slot, radius, player);
            } else if (g == 6 || g == 7 || g == 11 || g == 13) {
                seen = FlightView_IsObjectSphereVisible(slot, radius);
                // The queue call below reads the view globals, so the position is computed here
                // after the sphere test.
                if (seen) FlightView_ComputeObjectViewPosition(slot);
            }
        } else if (slot >= g_regionMainObjectSlotEnd &&
                   (o->genus == OBJECT_GENUS_MINE || o->genus == OBJECT_GENUS_POWER_NODE)) {
            seen = RenderList_ProjectObjectBoundsForCulling(slot, radius, player);
        }
        if (seen) RenderList_QueueObject(slot, viewZ, viewX, viewY, viewZ, 31, g_screenWidth);
    }
}

// Builds no camera: it uses the stored block and g_camMat as they stand, so FlightMap_UpdateCamera
// has to run first.
void FlightMap_RenderView(void)
{
    const int32_t player = g_localPlayer & 7;
    FlightText_SetClipRect((int32_t)g_flightVpOriginX, (int32_t)g_flightVpOriginY,
                           (int32_t)g_flightVpOriginX + g_flightVpWidth, (int32_t)g_flightVpOriginY + g_flightVpHeight);
    if (!g_objectTable) return;
    queue_map_objects(player);
    RenderList_SortDepthDescending();
    PlayerCameraBlock b;
    FlightView_LoadCameraBlock(player, &b);
    // The side of the plane the camera is on is drawn last, over the grid.
    const int32_t first = b.camZ < MAP_GRID_Z ? 1 : 0;
    // With the camera at height -100,000, below the plane at -65,536, the objects above are drawn
    // first, then the grid, then those below.
    FlightMap_DrawObjectPass(first);
    FlightMap_DrawGrid();
    FlightMap_DrawObjectPass(!first);
    RenderScene_Initialize(1);
    if (g_useHardware3D) {
        Hud_RenderHud();
        RenderScene_DrawVisibleFaces();
    }
    // Runs in both paths; the software path ends after its text panes.
    Hud_UpdateHUD();
    Hud_BlitSoftwareHudTextPanes();
    if (!g_useHardware3D) return;
    if (g_worldParticleEffects) Particle_UpdateWorldEffects();
    Particle_UpdateObjectEffects();
    ObjectTrail_RenderObjectTrails();
    RenderScene_DrawVisibleFaces();
    // Queued text gets a scene of its own after particles and trails, so labels lie over them.
    RenderScene_Initialize(1);
    FlightText_FlushQueue();
    RenderScene_DrawVisibleFaces();
}
