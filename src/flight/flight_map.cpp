#include "flight/flight_map.h"

#include <stdio.h>

#include "classic_render/render_scene_core.h"
#include "classic_render/renderer.h"
#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_render.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_bounds.h"
#include "host/runtime/math2.h"
#include "host/runtime/trig2.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

RenderListEntry *g_renderListHead;
int32_t g_renderObjectListCount;

void RenderList_Reset(void)
{
    g_renderObjectListCount = 0;
    g_renderListHead = nullptr;
}

void RenderList_QueueObject(int32_t slot, int32_t depth, int32_t view_x, int32_t view_y, int32_t view_z, int32_t clip,
                            int32_t size)
{
    RenderListEntry *entries = (RenderListEntry *)g_renderObjectListEntries;
    if (!entries || g_renderObjectListCount >= RENDER_LIST_CAPACITY) return;
    RenderListEntry *e = &entries[g_renderObjectListCount++];
    *e = {depth, slot, g_renderListHead, view_x, view_y, view_z, clip, size};
    g_renderListHead = e;
}

// Bottom-up merge sort by relinking: runs of 1, 2, 4 ... merged pairwise, no extra memory. An
// entry of the second run goes after every equal one of the first.
static void sort(int descending)
{
    for (int32_t width = 1; width < g_renderObjectListCount; width *= 2) {
        RenderListEntry *rest = g_renderListHead, *head = nullptr, **tail = &head;
        while (rest) {
            RenderListEntry *a = rest;
            int32_t na = 0, nb = 0;
            while (na < width && rest) rest = rest->next, ++na;
            RenderListEntry *b = rest;
            while (nb < width && rest) rest = rest->next, ++nb;
            while (na > 0 || nb > 0) {
                int take_a;
                if (na == 0) {
                    take_a = 0;
                } else if (nb == 0) {
                    take_a = 1;
                } else {
                    take_a = descending ? a->depth >= b->depth : a->depth <= b->depth;
                }
                RenderListEntry *picked = take_a ? a : b;
                if (take_a) {
                    a = a->next, --na;
                } else {
                    b = b->next, --nb;
                }
                *tail = picked;
                tail = &picked->next;
            }
        }
        *tail = nullptr;
        g_renderListHead = head;
    }
}

void RenderList_SortDepthAscending(void) { sort(0); }
void RenderList_SortDepthDescending(void) { sort(1); }

// ---------------------------------------------------------------- loose test

static int64_t row_dot(int32_t row, const int64_t rel[3])
{
    return ((int64_t)g_camMat[row][0] * rel[0] + (int64_t)g_camMat[row][1] * rel[1] +
            (int64_t)g_camMat[row][2] * rel[2]) >>
           15;
}

static int32_t clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v; }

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
    const int64_t h = z + r;
    if (h < 0) return 0;
    const int64_t x = row_dot(0, rel);
    viewX = clamp32(x);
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
    int32_t step = ad / 2;
    if (step < 16) step = 16;
    if (step > 4096) step = 4096;
    if (step > ad) step = ad;
    return d < 0 ? value - step : value + step;
}

int32_t FlightMap_TiltLookPitch(int32_t tilt) { return -(tilt * 16384) / 127; }

static const ObjectSlot *map_object(int32_t slot)
{
    return slot >= 0 && slot < 0xFFFF ? Object_LiveSlot(slot) : nullptr;
}

static void take_object_angles(PlayerCameraBlock *b, int32_t slot, const ObjectSlot *o)
{
    b->camRoll = o->roll, b->camPitch = o->pitch, b->camHeading = o->yaw;
    Mission_ResolveObjectOrMissionPointWorldLoc((uint16_t)slot, o->flightGroup, o->region, 0);
    b->camX = worldlocx, b->camY = worldlocy, b->camZ = worldlocz;
}

static void move_back(PlayerCameraBlock *b)
{
    b->camX -= (int32_t)(((int64_t)b->camDistance * g_camMat[2][0]) >> 15);
    b->camY -= (int32_t)(((int64_t)b->camDistance * g_camMat[2][1]) >> 15);
    b->camZ -= (int32_t)(((int64_t)b->camDistance * g_camMat[2][2]) >> 15);
}

static void build(const PlayerCameraBlock *b, int32_t look_pitch, int32_t look_yaw, int32_t player)
{
    FVIEW_BuildCameraOrient(b->camRoll, b->camPitch, b->camHeading, 0, (int16_t)look_pitch, (int16_t)look_yaw, -1,
                            player);
}

static void aim_from_camera(PlayerCameraBlock *b, const ObjectSlot *o)
{
    trig2_ctop((int32_t)((uint32_t)o->worldX - (uint32_t)b->camX), (int32_t)((uint32_t)o->worldY - (uint32_t)b->camY),
               (int32_t)((uint32_t)o->worldZ - (uint32_t)b->camZ));
    b->camPitch = targetPitch, b->camHeading = trig2_xyangle, b->camRoll = 0;
}

// The camera of the map's state; with `keep` set nothing of the block changes (the centre pick).
static void map_camera(int32_t player, PlayerCameraBlock *b, int32_t keep)
{
    const uint8_t mode = g_players[player].mapViewMode;
    const ObjectSlot *o = map_object(b->camObject);
    if (mode >= 2) {
        if (!o || keep) {
            b->camRoll = 0, b->camPitch = 0x4000, b->camHeading = 0;
            b->camLookYaw = 0;
            b->camLookPitch = (int16_t)FlightMap_TiltLookPitch(mode & 0x7F);
            build(b, b->camLookPitch, 0, player);
            return;
        }
        take_object_angles(b, b->camObject, o);
        if (!g_flightSimSideEffectsSuppressed) {
            b->camLookYaw = (int16_t)FlightMap_EaseTowards(b->camLookYaw, 0);
            if (mode & 0x80) {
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
        if (!keep && (b->camLookPitch || b->camLookYaw)) {
            build(b, b->camLookPitch, b->camLookYaw, player);
            trig2_ctop(g_camMat[2][0], g_camMat[2][1], g_camMat[2][2]);
            b->camPitch = targetPitch, b->camHeading = trig2_xyangle;
            b->camLookPitch = b->camLookYaw = 0;
        }
        build(b, keep ? b->camLookPitch : 0, keep ? b->camLookYaw : 0, player);
    } else {
        take_object_angles(b, b->camObject, o);
        build(b, b->camLookPitch, b->camLookYaw, player);
        move_back(b);
    }
    const ObjectSlot *look = map_object(b->camLookAtObject);
    if (look) {
        aim_from_camera(b, look);
        build(b, 0, 0, player);
    }
}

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

static int64_t pick_score(int32_t shift)
{
    if (viewZ == 0) return INT64_MAX;
    const int64_t x = ((int64_t)viewX << shift) / viewZ, y = ((int64_t)viewY << shift) / viewZ;
    return x * x + y * y;
}

static int32_t type_extent(uint16_t type) { return ModelBounds_GetMaxExtent(type); }

int32_t FlightMap_PickObjectNearestScreenCenter(int32_t player)
{
    if (player < 0 || player >= MISSION_MAX_PLAYERS || !g_objectTable) return 0xFFFF;
    PlayerCameraBlock b;
    FlightView_LoadCameraBlock(player, &b);
    map_camera(player, &b, 1);
    const int64_t w = g_screenWidth, h = g_screenHeight;
    int64_t best = (w * w + h * h) >> 3;
    int32_t picked = 0xFFFF;
    const int32_t shift = (int32_t)(perspShift & 31);
    const int32_t end =
        g_explosionObjectSlotEnd < g_objectTableSlotCount ? g_explosionObjectSlotEnd : g_objectTableSlotCount;
    const int32_t statics_end =
        g_regionStaticObjectSlotEnd < g_objectTableSlotCount ? g_regionStaticObjectSlotEnd : g_objectTableSlotCount;
    for (int32_t slot = g_activeRegionObjectSlotStart > 0 ? g_activeRegionObjectSlotStart : 0; slot < statics_end;
         slot++) {
        const ObjectSlot *o = &g_objectTable[slot];
        if (!o->objectType || o->genus > 19) continue;
        const int main_slot = slot < end;
        if (main_slot ? s_pickPrimaryGenusDispatch[o->genus] >= 3 : !(o->genus == 8 || o->genus == 15)) continue;
        if (!main_slot && slot < g_regionMainObjectSlotEnd) continue;
        if (!RenderList_ProjectObjectBoundsForCulling(slot, type_extent(o->objectType), player)) continue;
        int64_t score = pick_score(shift);
        if (slot == b.camObject || slot == b.camLookAtObject) score += (w / 16) * (w / 16) + (h / 16) * (h / 16);
        if (score < best) best = score, picked = slot;
    }
    return picked;
}

// ---------------------------------------------------------------- boxes and labels

int32_t FlightMap_CornerStrokeLength(int32_t side)
{
    const int32_t want = side < 24 ? 3 : side / 8;
    return side < want ? side : want;
}

static void stroke(int32_t x0, int32_t y0, int32_t dx, int32_t dy, int32_t n, uint8_t colour)
{
    const int32_t ox = (int32_t)g_flightVpOriginX, oy = (int32_t)g_flightVpOriginY;
    for (int32_t i = 0; i < n; i++) {
        const int32_t x = x0 + dx * i, y = y0 + dy * i;
        if (x < 0 || y < 0 || x >= g_flightVpWidth || y >= g_flightVpHeight) continue;
        if (g_flightDrawPixelFn) g_flightDrawPixelFn((uint16_t)(x + ox), (uint16_t)(y + oy), colour);
    }
}

void FlightMap_DrawObjectBoxCorners(int32_t x, int32_t y, int32_t width, int32_t height, int32_t colour)
{
    if (width <= 0 || height <= 0) return;
    if (x + width < 0 || y + height < 0 || x >= g_flightVpWidth || y >= g_flightVpHeight) return;
    const int32_t sx = FlightMap_CornerStrokeLength(width), sy = FlightMap_CornerStrokeLength(height);
    const int32_t r = x + width - 1, b = y + height - 1;
    const uint8_t c = (uint8_t)colour;
    FlightSurface_Lock();
    stroke(x, y, 1, 0, sx, c), stroke(x, y, 0, 1, sy, c);
    stroke(r, y, -1, 0, sx, c), stroke(r, y, 0, 1, sy, c);
    stroke(x, b, 1, 0, sx, c), stroke(x, b, 0, -1, sy, c);
    stroke(r, b, -1, 0, sx, c), stroke(r, b, 0, -1, sy, c);
    FlightSurface_Unlock();
}

int32_t FlightMap_FormatDistance(uint32_t distance, char *out, int32_t size)
{
    if (!out || size <= 0) return 0;
    const uint64_t d = (uint64_t)distance * 161u;
    uint64_t whole = d / 6553600u, hundredths = (d >> 16) % 100u;
    if (d > 655359999u) whole = hundredths = 99;
    return snprintf(out, (size_t)size, "%02u.%02u", (unsigned)whole, (unsigned)hundredths);
}
