// Orientation and camera math: Q15 rows from 16-bit angles, cached object frames, local-to-world
// rotation, the player's turn input, the camera rows with their double shadow, the eye point.
#include <math.h>
#include <string.h>

#include "flight/flight.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "host/runtime/math3d.h"
#include "host/runtime/sim_math.h"
#include "host/runtime/trig2.h"
#include "mission/object.h"
#include "mission/player.h"
#include "options/orientation.h"
#include "platform/log.h"

// Working rows in Q15, world coordinates, shared and overwritten by every builder here: row 0 is
// side, row 1 up, row 2 backward. While a camera is being built, rows 1 and 2 are negated and
// stand for down and forward.
int32_t g_curMat[3][3];
int32_t g_fviewFwd_Q15[3], g_fviewSide_Q15[3], g_fviewUp_Q15[3], g_fviewMove_Q15[3];

int32_t g_camMat[3][3] = {{32767, 0, 0}, {0, 32767, 0}, {0, 0, 32767}};
float g_viewMtx[3][3];
// The camera rows again in double. g_camShadowSource keeps the integer rows they were turned
// beside, so a reader can tell whether g_camMat has changed since and the doubles no longer belong
// to it.
double g_camShadow[9];
int32_t g_camShadowSource[9];
int32_t g_camShadowValid;
int32_t g_objViewMat[3][3];
float g_objViewMatF[3][3];
int32_t g_gimbalLockFixEnabled = 1;
int32_t g_hardpointOriginOffset[3];

// One saved copy, not a stack: a second save before the restore replaces the first.
static float saved_view[3][3];
static double saved_shadow[9];
static int32_t saved_shadow_source[9];
static int32_t saved_shadow_valid;

static const double ANGLE_TO_RADIANS = 2.0 * 3.14159265358979323846 / 65536.0;

// Brings a Q30 sum of products back to Q15. A full 1.0 * 1.0 is 2^30, which would shift to 32768
// and overflow the int16 axes, so the top is clamped to 32767. The shift rounds down: -1 gives -1,
// not 0.
int32_t FVIEW_NarrowQ15(int64_t v)
{
    if (v > 1073741823) return 32767;
    if (v <= -1073741824) return -32766;
    return (int32_t)(v >> 15);
}

// Sums of the integer forms wrap in 32 bits.
static int32_t wrap32(int64_t v) { return (int32_t)(uint32_t)(uint64_t)v; }
// Wraps before it clamps, and the order matters: a sum of 2^31 turns negative first and comes out
// as -32766, not 32767.
static int32_t N(int64_t v) { return FVIEW_NarrowQ15(wrap32(v)); }
static int32_t sin_q15(uint16_t a) { return trig2_getsignedsin((int16_t)a); }
static int32_t cos_q15(uint16_t a) { return trig2_getsignedcos((int16_t)a); }

// Null for a negative slot too; callers pass -1 to get the bare rotation without reading or
// updating an object.
static MobileObject *mobile_of(int32_t slot)
{
    ObjectSlot *o = slot >= 0 ? Object_LiveSlot(slot) : nullptr;
    return o ? o->mobileObject : nullptr;
}

// First half of a frame: rows from pitch and heading alone, with the direction of movement. Pitch
// 0 points along +z and 0x4000 is level: with heading 0 and pitch 0x4000, a is 0x8000, so side is
// about +x, forward (minus row 2) +y and up +z.
void FVIEW_calcrotatemove(uint16_t pitch, uint16_t heading, int32_t slot)
{
    int64_t ch = cos_q15((uint16_t)-heading), sh = sin_q15((uint16_t)-heading);
    uint16_t a = (uint16_t)(0xC000 - pitch);
    int64_t ca = cos_q15(a), sa = sin_q15(a);
    int32_t(*r)[3] = g_curMat;
    r[0][0] = (int32_t)ch, r[0][1] = (int32_t)sh, r[0][2] = 0;
    r[2][0] = (int32_t)((-sh * ca) >> 15), r[2][1] = (int32_t)((ch * ca) >> 15), r[2][2] = (int32_t)sa;
    r[1][0] = (int32_t) - ((sh * sa) >> 15), r[1][1] = (int32_t) - ((-ch * sa) >> 15), r[1][2] = (int32_t)-ca;
    // Row 2 points backward, so -1 gives movement along the nose; motion class 0 with flag bit 0
    // set moves the opposite way. The direction is taken before yaw offset, roll and spin are
    // applied, so those do not bend it.
    int32_t sign = -1;
    MobileObject *m = mobile_of(slot);
    if (m && m->motionClass == 0 && (m->flags & 1)) sign = 1;
    for (int i = 0; i < 3; i++) g_fviewMove_Q15[i] = sign * r[2][i];
    if (m) {
        for (int i = 0; i < 3; i++) m->moveDir[i] = (int16_t)g_fviewMove_Q15[i];
        m->moveDirDirty = 0;
    }
}

// Turns each row of g_curMat about the Q15 axis k, using the axis-angle matrix c*I + (1 - c)*k*k'
// + s*[k]. The angle counts 65536 to a turn and is cut to 16 bits; 0 returns early, which spares
// the rows a lossy multiplication.
void FVIEW_transformaxes(int32_t kx, int32_t ky, int32_t kz, int32_t angle)
{
    uint16_t theta = (uint16_t)angle;
    if (theta == 0) return;
    int32_t c = cos_q15(theta), s = sin_q15(theta);
    const int32_t k[3] = {kx, ky, kz};
    int32_t p[3][3], sk[3];
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) p[i][j] = wrap32((int64_t)k[i] * k[j]);
        // The product drops to Q15 and is scaled back to Q30, so that it can be added to the terms
        // from base.
        sk[i] = (int32_t)(((int64_t)k[i] * s) >> 15) * 32768;
    }
    // The factor 1 - c: below c = 0 it exceeds 1 and is split into 1 + n.
    auto base = [&](int i, int j) -> int64_t {
        if (c >= 0) return (int64_t)(p[i][j] >> 15) * (32767 - c);
        return (int64_t)p[i][j] + (int64_t)(p[i][j] >> 15) * -c;
    };
    int32_t m[3][3];
    for (int i = 0; i < 3; i++) m[i][i] = N(base(i, i) + (int64_t)c * 32768);
    m[0][1] = N(base(0, 1) - sk[2]), m[0][2] = N(base(0, 2) + sk[1]);
    m[1][0] = N(base(0, 1) + sk[2]), m[1][2] = N(base(1, 2) - sk[0]);
    m[2][0] = N(base(0, 2) - sk[1]), m[2][1] = N(base(1, 2) + sk[0]);
    for (int row = 0; row < 3; row++) {
        // The old row is copied because its entries are overwritten while the later ones still
        // need them.
        int64_t v[3] = {g_curMat[row][0], g_curMat[row][1], g_curMat[row][2]};
        for (int i = 0; i < 3; i++)
            g_curMat[row][i] = N(wrap32(m[i][0] * v[0]) + (int64_t)wrap32(m[i][1] * v[1]) + wrap32(m[i][2] * v[2]));
    }
}

// The row is its own axis, so it stays put but for rounding while the other two turn about it.
static void turn_about_row(int row, int32_t angle)
{
    int32_t axis[3] = {g_curMat[row][0], g_curMat[row][1], g_curMat[row][2]};
    FVIEW_transformaxes(axis[0], axis[1], axis[2], angle);
}

// Second half of a frame; g_curMat must hold the rows FVIEW_calcrotatemove has just made. Yaw
// offset comes first, about up, then roll about the row 2 which that turn moved; swapping them
// gives another orientation.
void FVIEW_calcrotateorient(int32_t roll, int32_t yaw_offset, int32_t slot)
{
    turn_about_row(1, yaw_offset);
    turn_about_row(2, roll);
    MobileObject *m = mobile_of(slot);
    // The spin is applied last and its axis is in world coordinates, unlike the two turns before
    // it, which follow the object's own rows. The float axis is scaled to Q15.
    if (m && m->spinAngle != 0)
        FVIEW_transformaxes((int32_t)(m->spinAxis[0] * 32767.0f), (int32_t)(m->spinAxis[1] * 32767.0f),
                            (int32_t)(m->spinAxis[2] * 32767.0f), m->spinAngle);
    for (int i = 0; i < 3; i++) {
        g_fviewFwd_Q15[i] = -g_curMat[2][i];
        g_fviewSide_Q15[i] = g_curMat[0][i];
        g_fviewUp_Q15[i] = g_curMat[1][i];
    }
    if (m) {
        for (int i = 0; i < 3; i++) {
            m->axes[OBJECT_AXIS_FORWARD][i] = (int16_t)g_fviewFwd_Q15[i];
            m->axes[OBJECT_AXIS_SIDE][i] = (int16_t)g_fviewSide_Q15[i];
            m->axes[OBJECT_AXIS_UP][i] = (int16_t)g_fviewUp_Q15[i];
        }
        // From here FVIEW_RefreshObjectFrame returns at once for this object, until something sets
        // the flag again.
        m->orientDirty = 0;
    }
}

// Rebuilds the cached axes if they are marked dirty. g_curMat and the g_fview vectors change only
// when it does rebuild, so callers must read the result from the object's axes.
void FVIEW_RefreshObjectFrame(int32_t slot)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || !o->mobileObject || !o->mobileObject->orientDirty) return;
    FVIEW_calcrotatemove(o->pitch, o->yaw, slot);
    FVIEW_calcrotateorient(o->roll, (int16_t)o->spin, slot);
}

// World offset to model axes (side, backward, up), by projecting it on each cached axis. The axes
// must be fresh, as nothing is refreshed here. Each product is rounded down: 100 units along a
// forward axis of (0, 32767, 0) give 99, so out is (0, -99, 0).
void FVIEW_OffsetInModelAxes(const MobileObject *m, const int64_t offset[3], int64_t out[3])
{
    int64_t side = 0, forward = 0, up = 0;
    for (int i = 0; i < 3; i++) {
        side += (m->axes[OBJECT_AXIS_SIDE][i] * offset[i]) >> 15;
        forward += (m->axes[OBJECT_AXIS_FORWARD][i] * offset[i]) >> 15;
        up += (m->axes[OBJECT_AXIS_UP][i] * offset[i]) >> 15;
    }
    out[0] = side, out[1] = -forward, out[2] = up;
}

// Here x runs along side, y along up and z along forward, which is not the model axis order of
// FVIEW_OffsetInModelAxes. The result is left in g_rotatedX, g_rotatedY and g_rotatedZ, which the
// next rotation overwrites.
static void rotate_by(const int32_t side[3], const int32_t up[3], const int32_t fwd[3], int64_t x, int64_t y, int64_t z)
{
    int32_t out[3];
    for (int i = 0; i < 3; i++) out[i] = wrap32(((x * side[i]) >> 15) + ((y * up[i]) >> 15) + ((z * fwd[i]) >> 15));
    g_rotatedX = out[0], g_rotatedY = out[1], g_rotatedZ = out[2];
}

// The slot must have a mobile object; the callers check that, and m is used here without a test.
static void rotate_by_cache(int32_t slot, int64_t x, int64_t y, int64_t z)
{
    FVIEW_RefreshObjectFrame(slot);
    const MobileObject *m = mobile_of(slot);
    int32_t side[3], up[3], fwd[3];
    for (int i = 0; i < 3; i++) {
        side[i] = m->axes[OBJECT_AXIS_SIDE][i];
        up[i] = m->axes[OBJECT_AXIS_UP][i];
        fwd[i] = m->axes[OBJECT_AXIS_FORWARD][i];
    }
    rotate_by(side, up, fwd, x, y, z);
}

// Inputs are 16-bit, so larger offsets need the 32-bit variant below. Without a mobile object the
// g_rotated values keep their previous contents.
void pai_calcrotatedpoint(int32_t slot, int16_t x, int16_t y, int16_t z)
{
    if (mobile_of(slot)) rotate_by_cache(slot, x, y, z);
}

void pai_RotateLocalVectorToWorldScratch(int32_t slot, int32_t x, int32_t y, int32_t z)
{
    if (mobile_of(slot)) rotate_by_cache(slot, x, y, z);
}

void pai_RotateLocalVectorToWorldScratchMaybeStatic(int32_t slot, int32_t x, int32_t y, int32_t z)
{
    if (mobile_of(slot)) {
        rotate_by_cache(slot, x, y, z);
        return;
    }
    // An object without a mobile part has no cached axes, so its rows are built anew from the
    // slot's angles on each call. For a dead slot the g_rotated values stay as they were.
    ObjectSlot *o = Object_LiveSlot(slot);
    if (!o) return;
    pai_RotateVectorByExplicitAnglesScratch(x, y, z, o->yaw, o->pitch, o->roll, (int16_t)o->spin);
}

void pai_RotateVectorByExplicitAnglesScratch(int32_t x, int32_t y, int32_t z, uint16_t heading, uint16_t pitch,
                                             uint16_t roll, int16_t yaw_offset)
{
    // Slot -1 keeps this from applying an object's spin or overwriting its cached axes; g_curMat
    // and the g_fview vectors are still replaced.
    FVIEW_calcrotatemove(pitch, heading, -1);
    FVIEW_calcrotateorient(roll, yaw_offset, -1);
    rotate_by(g_fviewSide_Q15, g_fviewUp_Q15, g_fviewFwd_Q15, x, y, z);
}

// Turns the object about its own side and up axes and stores the result as angles. The first way
// works on the angles through QorOrientation; the second turns the matrix and reads the angles
// back from it.
void USER_calcdeltapitch(int16_t dpitch, int16_t dyaw, int32_t slot)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    if (!o) return;
    if (g_gimbalLockFixEnabled) {
        QorOrientation turned = {(int16_t)o->yaw, (int16_t)o->pitch, (int16_t)o->roll};
        QorOrientation_ApplyPitchYaw(&turned, &turned, dpitch, dyaw);
        o->yaw = (uint16_t)turned.yaw, o->pitch = (uint16_t)turned.pitch, o->roll = (uint16_t)turned.roll;
        // The helper is given only yaw, pitch and roll, and its result is used with no yaw offset
        // beside it.
        o->spin = 0;
        return;
    }
    if (!o->mobileObject) return;
    // The refresh may have returned early with another object's rows in g_curMat, so the rows are
    // loaded from the cached axes, with forward negated back to row 2.
    FVIEW_RefreshObjectFrame(slot);
    const MobileObject *m = o->mobileObject;
    for (int i = 0; i < 3; i++) {
        g_curMat[2][i] = -m->axes[OBJECT_AXIS_FORWARD][i];
        g_curMat[0][i] = m->axes[OBJECT_AXIS_SIDE][i];
        g_curMat[1][i] = m->axes[OBJECT_AXIS_UP][i];
    }
    turn_about_row(0, dpitch);
    turn_about_row(1, dyaw);
    int32_t(*r)[3] = g_curMat;
    // Row 2 was built from pitch and heading alone: its z entry is -cos(pitch), and its x and y
    // entries share one pitch factor, so their ratio gives the heading.
    uint16_t pitch = trig2_w_arcsin((int16_t)-r[2][2]);
    uint16_t heading = (uint16_t)-trig2_arctan(r[2][0], -r[2][1]);
    int64_t ch = cos_q15(heading), sh = sin_q15(heading), cp = cos_q15(pitch), sp = sin_q15(pitch);
    // Roll is what separates the turned side row from the side of an unrolled craft with the new
    // pitch and heading. u is its part along that unrolled side, w minus its part along the
    // unrolled up, and the angle between them is the roll.
    int64_t u = N(ch * r[0][0] - sh * r[0][1]);
    int64_t i16 = (int16_t)((cp * sh) >> 15), j16 = (int16_t)((cp * ch) >> 15);
    int64_t w = N(i16 * r[0][0] + j16 * r[0][1] - sp * r[0][2]);
    o->pitch = pitch;
    o->yaw = heading;
    o->roll = (uint16_t)-trig2_arctan((int32_t)w, (int32_t)u);
}

int32_t FlightDebug_GimbalLockFixEnabled(void) { return g_gimbalLockFixEnabled; }

void FlightDebug_SetGimbalLockFixEnabled(int32_t on)
{
    // Any nonzero value counts as 1, so that the comparison below sees real changes only and the
    // log gets one line per change.
    on = on != 0;
    if (on == g_gimbalLockFixEnabled) return;
    g_gimbalLockFixEnabled = on;
    Kelvo_LogInfo("qor.input.orientation", "ORIENTFIX state=%s", on ? "on" : "off");
}

// ---- The camera ----

// The double-precision rows, turned alongside the integer rows.
static double shadow_rows[3][3];

// The double twin of FVIEW_transformaxes. Each integer turn of the camera must be matched by this
// one, in the same order, or the two sets of rows drift apart. The axis has to be of unit length,
// since it is not normalised.
static void shadow_rotate(const double axis[3], uint16_t angle)
{
    if (angle == 0) return;
    double t = (int16_t)angle * ANGLE_TO_RADIANS;
    double s, c;
    SimMath_SinCos(t, &s, &c);
    const double k = 1.0 - c;
    double x = axis[0], y = axis[1], z = axis[2];
    double m[3][3] = {{x * x * k + c, x * y * k - z * s, x * z * k + y * s},
                      {x * y * k + z * s, y * y * k + c, y * z * k - x * s},
                      {x * z * k - y * s, y * z * k + x * s, z * z * k + c}};
    for (auto &row : shadow_rows) {
        double v[3] = {row[0], row[1], row[2]};
        for (int i = 0; i < 3; i++) row[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    }
}

static void shadow_turn_about_row(int row, uint16_t angle)
{
    double axis[3] = {shadow_rows[row][0], shadow_rows[row][1], shadow_rows[row][2]};
    shadow_rotate(axis, angle);
}

// Both forms: about the current row `first` by a, then about row `second` as it was before.
static void turn_pair(int first, int32_t a, int second, int32_t b)
{
    // Both axes of `second` are saved because the first turn moves that row. With rows 0 and 1,
    // looking up and then sideways still swings about the vertical from before the look, not about
    // the tilted one.
    int32_t saved[3] = {g_curMat[second][0], g_curMat[second][1], g_curMat[second][2]};
    double saved_shadow_axis[3] = {shadow_rows[second][0], shadow_rows[second][1], shadow_rows[second][2]};
    turn_about_row(first, a);
    shadow_turn_about_row(first, (uint16_t)a);
    FVIEW_transformaxes(saved[0], saved[1], saved[2], b);
    shadow_rotate(saved_shadow_axis, (uint16_t)b);
}

// Repeats FVIEW_calcrotatemove and FVIEW_calcrotateorient in double, starting from the exact
// angles so that no Q15 rounding gets in. -pitch - 0x4000 equals the 0xC000 - pitch used there,
// modulo 65536.
static void build_shadow_base(uint16_t roll, uint16_t pitch, uint16_t heading, int16_t yaw_offset, int32_t slot)
{
    double a = (uint16_t)(-pitch - 0x4000) * ANGLE_TO_RADIANS;
    double h = (uint16_t)-heading * ANGLE_TO_RADIANS;
    double ch, sh, ca, sa;
    SimMath_SinCos(h, &sh, &ch);
    SimMath_SinCos(a, &sa, &ca);
    double rows[3][3] = {{ch, sh, 0}, {-sh * sa, ch * sa, -ca}, {-sh * ca, ch * ca, sa}};
    memcpy(shadow_rows, rows, sizeof rows);
    shadow_turn_about_row(1, (uint16_t)yaw_offset);
    shadow_turn_about_row(2, roll);
    const MobileObject *m = mobile_of(slot);
    if (m && m->spinAngle != 0) {
        double axis[3] = {m->spinAxis[0], m->spinAxis[1], m->spinAxis[2]};
        shadow_rotate(axis, (uint16_t)m->spinAngle);
    }
}

static void camera_base(uint16_t roll, uint16_t pitch, uint16_t heading, int16_t yaw_offset, int32_t slot)
{
    FVIEW_calcrotatemove(pitch, heading, slot);
    FVIEW_calcrotateorient(roll, yaw_offset, slot);
    build_shadow_base(roll, pitch, heading, yaw_offset, slot);
    // Turns side, up, backward into the camera's side, down, forward. Two negated rows keep the
    // handedness. It comes after FVIEW_calcrotateorient, so the object's cached axes keep their
    // own signs.
    for (int row = 1; row < 3; row++)
        for (int i = 0; i < 3; i++) {
            g_curMat[row][i] = -g_curMat[row][i];
            shadow_rows[row][i] = -shadow_rows[row][i];
        }
}

// For seats 1 and 2 outside the map view, turns the camera to the turret's mounting and then by
// its current aim. The model arrays are indexed by seat, the craft's angles by seat - 1.
static void turret_stage(int32_t player)
{
    if (player < 0 || player >= MISSION_MAX_PLAYERS) return;
    PlayerRecord *p = &g_players[player];
    int32_t t = p->seat;
    if (t < 1 || t > 2 || p->mapViewMode != 0) return;
    ObjectSlot *o = Object_LiveSlot(p->craftSlot & 0xFFFF);
    CraftRecord *c = o && o->mobileObject ? o->mobileObject->craft : nullptr;
    int32_t def = o ? GetModelIndexFromType(o->objectType) : -1;
    if (!c || def < 0 || def >= MODEL_DEF_COUNT) return;
    const ModelDef *d = &g_modelDefs[def];
    turn_pair(0, d->turretBasePitch[t], 1, d->turretBaseYaw[t]);
    turn_pair(0, c->turretAngleA[t - 1], 1, c->turretAngleB[t - 1]);
    // Stored as forward, side, down, before the look angles are added, so viewAxes follow the
    // turret and not the player's head.
    static const int order[3] = {2, 0, 1};
    for (int k = 0; k < 3; k++)
        for (int i = 0; i < 3; i++) p->viewAxes[k * 3 + i] = (int16_t)g_curMat[order[k]][i];
}

// The integer rows go to g_camMat and g_camShadowSource together, which is what makes the shadow
// count as matching.
static void publish_camera(void)
{
    for (int row = 0; row < 3; row++)
        for (int i = 0; i < 3; i++) {
            g_camMat[row][i] = g_curMat[row][i];
            g_viewMtx[row][i] = (float)shadow_rows[row][i];
            g_camShadow[row * 3 + i] = shadow_rows[row][i];
            g_camShadowSource[row * 3 + i] = g_curMat[row][i];
        }
    g_camShadowValid = 1;
}

void FVIEW_BuildCameraOrient(uint16_t roll, uint16_t pitch, uint16_t heading, int16_t yaw_offset, int16_t look_pitch,
                             int16_t look_yaw, int32_t slot, int32_t player)
{
    // The order is fixed: craft, then turret, then look, each turn acting on the rows the previous
    // one left. Building the camera also refreshes the cached axes of slot.
    camera_base(roll, pitch, heading, yaw_offset, slot);
    turret_stage(player);
    turn_pair(0, look_pitch, 1, look_yaw);
    publish_camera();
}

void FVIEW_BuildCameraOrientNoTurret(uint16_t roll, uint16_t pitch, uint16_t heading, int16_t yaw_offset,
                                     int16_t look_pitch, int16_t look_yaw, int32_t slot)
{
    // Player -1 makes the turret step return at once.
    FVIEW_BuildCameraOrient(roll, pitch, heading, yaw_offset, look_pitch, look_yaw, slot, -1);
}

int32_t FVIEW_CamShadowMatchesInts(void)
{
    if (!g_camShadowValid) return 0;
    for (int i = 0; i < 9; i++)
        if (g_camShadowSource[i] != g_camMat[i / 3][i % 3]) return 0;
    return 1;
}

void FVIEW_SetObjectTransform(uint16_t roll, uint16_t pitch, uint16_t heading, int16_t yaw_offset, int32_t slot)
{
    const MobileObject *m = mobile_of(slot);
    // With fresh cached axes the angle arguments are ignored; they count only when the frame is
    // dirty or the slot has no mobile object.
    if (m && !m->orientDirty) {
        for (int i = 0; i < 3; i++) {
            g_curMat[2][i] = -m->axes[OBJECT_AXIS_FORWARD][i];
            g_curMat[0][i] = m->axes[OBJECT_AXIS_SIDE][i];
            g_curMat[1][i] = m->axes[OBJECT_AXIS_UP][i];
        }
    } else {
        FVIEW_calcrotatemove(pitch, heading, slot);
        FVIEW_calcrotateorient(roll, yaw_offset, slot);
    }
    FVIEW_ComputeObjectViewMatrix();
}

// Entry [i][j] is model axis i measured along camera row j. g_curMat must hold an object's rows
// here, not the negated rows left by a camera build.
void FVIEW_ComputeObjectViewMatrix(void)
{
    // Model axes: x side, y backward, z up.
    const int32_t *axes[3] = {g_curMat[0], g_curMat[2], g_curMat[1]};
    int precise = FVIEW_CamShadowMatchesInts();
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            int64_t dot = (int64_t)axes[i][0] * g_camMat[j][0] + (int64_t)axes[i][1] * g_camMat[j][1] +
                          (int64_t)axes[i][2] * g_camMat[j][2];
            g_objViewMat[i][j] = N(dot);
            if (precise) {
                const double *row = &g_camShadow[j * 3];
                g_objViewMatF[i][j] =
                    (float)((axes[i][0] * row[0] + axes[i][1] * row[1] + axes[i][2] * row[2]) / 32768.0);
            } else {
                // Dividing by 32767 brings a clamped full-scale entry back to 1.0. The precise
                // branch divides by 32768 because only the object's axes are in Q15 there.
                g_objViewMatF[i][j] = (float)g_objViewMat[i][j] * (1.0f / 32767.0f);
            }
        }
}

void FVIEW_SaveRenderCameraStateForViewport(void)
{
    memcpy(saved_view, g_viewMtx, sizeof saved_view);
    memcpy(saved_shadow, g_camShadow, sizeof saved_shadow);
    memcpy(saved_shadow_source, g_camShadowSource, sizeof saved_shadow_source);
    saved_shadow_valid = g_camShadowValid;
}

void FVIEW_RestoreRenderCameraStateForViewport(void)
{
    memcpy(g_viewMtx, saved_view, sizeof saved_view);
    memcpy(g_camShadow, saved_shadow, sizeof saved_shadow);
    memcpy(g_camShadowSource, saved_shadow_source, sizeof saved_shadow_source);
    g_camShadowValid = saved_shadow_valid;
    // g_camMat is not part of the saved state. If it changed in between, the restored doubles no
    // longer belong to it and are dropped, and readers fall back to the integer rows.
    if (!FVIEW_CamShadowMatchesInts()) g_camShadowValid = 0;
}

void FVIEW_CopyRenderCameraRows(float *out_rows)
{
    int precise = FVIEW_CamShadowMatchesInts();
    for (int i = 0; i < 9; i++)
        out_rows[i] = precise ? (float)g_camShadow[i] : (float)g_camMat[i / 3][i % 3] * (1.0f / 32768.0f);
}

// ---- The eye point ----

static void rotate_mesh(float point[3], const OptRotationScale *rot, double radians)
{
    float axis_angle[4] = {rot->rotation_axis[0] / 32768.0f, rot->rotation_axis[1] / 32768.0f,
                           rot->rotation_axis[2] / 32768.0f, (float)radians};
    float m[9];
    Math3D_BuildAxisAngleMatrix(m, axis_angle);
    // The pivot is moved to the origin for the turn and back afterwards; otherwise the point would
    // swing about the model's origin.
    for (int i = 0; i < 3; i++) point[i] -= rot->pivot[i];
    Math3D_RotateVec3(point, m);
    for (int i = 0; i < 3; i++) point[i] += rot->pivot[i];
}

static void turn_turret_eye(float eye[3], uint16_t turret_type, const CraftRecord *c, int32_t t)
{
    int32_t base = -1, gun = -1;
    int32_t count = ModelMesh_GetObjectTypeMeshCount(turret_type);
    // Finds the meshes of types 22 and 24; the last of each type counts. If either is missing, or
    // has no rotation data, the eye stays where it is.
    for (int32_t n = 0; n < count; n++) {
        int32_t type = ModelMesh_GetObjectTypeMeshType(turret_type, n);
        if (type == 22) base = n;
        if (type == 24) gun = n;
    }
    if (base < 0 || gun < 0) return;
    const OptRotationScale *b = ModelMesh_GetRotScaleData(turret_type, base);
    const OptRotationScale *g = ModelMesh_GetRotScaleData(turret_type, gun);
    if (!b || !g) return;
    // Angle A is applied with its sign reversed and angle B at half size: 0x4000 in A turns by -90
    // degrees, in B by 45.
    rotate_mesh(eye, b, -(double)c->turretAngleA[t - 1] * ANGLE_TO_RADIANS);
    rotate_mesh(eye, g, (double)c->turretAngleB[t - 1] * ANGLE_TO_RADIANS / 2.0);
}

// Puts the player's eye into eyeOffsets: entries 3 to 5 in model axes, 0 to 2 turned to world
// directions. The object's position is not added. On an early return the old values remain.
void ComputeHardpointWorldPos(int32_t player)
{
    if (player < 0 || player >= MISSION_MAX_PLAYERS) return;
    PlayerRecord *p = &g_players[player];
    if ((p->craftSlot & 0xFFFF) == 0xFFFF) return;
    ObjectSlot *o = Object_LiveSlot(p->craftSlot & 0xFFFF);
    MobileObject *m = o ? o->mobileObject : nullptr;
    int32_t def = o ? GetModelIndexFromType(o->objectType) : -1;
    if (!m || m->motionClass != 0 || def < 0 || def >= MODEL_DEF_COUNT) return;
    const ModelDef *d = &g_modelDefs[def];
    const int32_t *off = g_hardpointOriginOffset;
    float eye[3];
    int32_t t = p->seat;
    if (t <= 0 || t > 2) {
        // The eye point is stored as forward, up, side, while eye is side, backward, up. With no
        // origin offset, {40, 10, 0} becomes (0, -40, 10): 40 ahead and 10 up.
        const int16_t *e = d->cockpitEyePoint;
        eye[0] = (float)(off[0] + e[2]), eye[1] = (float)(off[2] - e[0]), eye[2] = (float)(off[1] + e[1]);
    } else {
        eye[0] = (float)(off[0] + d->turretEyeC[t]), eye[1] = (float)(off[1] - d->turretEyeA[t]);
        eye[2] = (float)(off[2] + d->turretEyeB[t]);
        if (m->craft) turn_turret_eye(eye, d->turretModelType[t], m->craft, t);
    }
    memcpy(&p->eyeOffsets[3], eye, sizeof eye);
    // The axes may be stale, so they are refreshed before the sum below reads them. That sum
    // subtracts the forward axis because eye[1] counts backward.
    FVIEW_RefreshObjectFrame(p->craftSlot & 0xFFFF);
    const float k = 1.0f / 32767.0f;
    for (int i = 0; i < 3; i++)
        p->eyeOffsets[i] = (eye[0] * m->axes[OBJECT_AXIS_SIDE][i] - eye[1] * m->axes[OBJECT_AXIS_FORWARD][i] +
                            eye[2] * m->axes[OBJECT_AXIS_UP][i]) *
                           k;
}
