// The reticle: its aim markers per laser mount, the in-range mark, the warhead lock and the
// targeting tone; the laser and ion charge display beneath it; and the drawing helpers the
// instruments share.
#include <math.h>
#include <string.h>

#include "ai/pai.h"
#include "audio/fsfx.h"
#include "classic_render/render_quad.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/renderer.h"
#include "classic_render/transfm2.h"
#include "combat/collision.h"
#include "flight/fe_disk_io.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "host/capture/snapshot_hud.h"
#include "host/runtime/debug.h"
#include "hud/hud.h"
#include "hud/hud_instruments.h"
#include "mission/object.h"
#include "mission/player.h"

// ---------------------------------------------------------------- drawing helpers

void (*g_hudArtObserver)(const HudArtDrawn *art);

// The record lives on this function's stack and goes out by pointer, so an observer must copy
// whatever it wants to keep. With no observer installed the draw helpers carry on unchanged.
static void observe(int32_t how, int32_t type, int32_t frame, int32_t x, int32_t y, uint32_t colour, uint16_t roll)
{
    if (!g_hudArtObserver) return;
    const HudArtDrawn art = {how, type, frame, x, y, colour, roll};
    g_hudArtObserver(&art);
}

// Fixed-point form of the HUD scale, where 256 means full size: a factor of 1.5 gives 384. The
// cast drops any fraction.
int32_t Hud_ArtScale(void) { return (int32_t)(256.0 * (double)g_flightHudScaleFactor); }

void Hud_DrawTypeFrame(int32_t type, int32_t frame, int32_t x, int32_t y, uint16_t roll, uint32_t colour)
{
    // The observer is told before anything is drawn and gets the full 32-bit coordinates, while
    // the placement below keeps their low 16 bits.
    observe(HUD_ART_QUAD, type, frame, x, y, colour, roll);
    // The frame must be selected before the draw, because the draw call names the type but not the
    // frame.
    FeDiskIo_SelectTextureFrame(type, frame, 256);
    const RenderQuadPlacement q = {(uint16_t)x, (uint16_t)y, 1, roll, (uint16_t)Hud_ArtScale()};
    RenderQuad_DrawModelTexture(type, &q, colour);
}

void Hud_DrawSheetFrame(int32_t frame, int32_t x, int32_t y, uint32_t colour)
{
    Hud_DrawTypeFrame(HUD_TEXTURE_SHEET_TYPE, frame, x, y, 0, colour);
}

void Hud_DrawSpriteAt(int32_t id, int32_t x, int32_t y)
{
    Hud_SetupResourceData(HUD_SPRITE_GROUP, id);
    // Reported even when no image is loaded for the id, so an observer sees the attempted draw as
    // well as the successful one. The sprite group travels in the type field and the id in the
    // frame field.
    observe(HUD_ART_SPRITE, HUD_SPRITE_GROUP, id, x, y, 0, 0);
    if (g_curImage) Hud_DrawImageToDIB(x, y);
}

void Hud_DrawSpriteCentred(int32_t id, int32_t x, int32_t y)
{
    // The resource has to be set up first, since the image size read below belongs to the current
    // image. Integer halving puts a 15-pixel-wide image centred on 100 at left edge 93.
    Hud_SetupResourceData(HUD_SPRITE_GROUP, id);
    const int32_t left = (int16_t)(x - g_curImageWidth / 2), top = (int16_t)(y - g_curImageHeight / 2);
    observe(HUD_ART_SPRITE, HUD_SPRITE_GROUP, id, left, top, 0, 0);
    if (g_curImage) Hud_DrawImageToDIB(left, top);
}

// A full turn is 65536 units, so one degree is about 182. Division truncates toward zero, so
// anything from -181 to 181 counts as 0 degrees.
static int32_t whole_degrees(int16_t angle) { return angle / 182; }

// The limit itself still counts as within. With limit 44, an angle of 8189 is 44 whole degrees and
// passes, while 8190 is 45 and is beyond. Yaw and pitch are tested separately, so a diagonal look
// may exceed the limit in total.
int32_t Hud_LookBeyond(const PlayerRecord *p, int32_t limit)
{
    const int32_t yaw = whole_degrees(p->headYaw), pitch = whole_degrees(p->headPitch);
    return yaw > limit || yaw < -limit || pitch > limit || pitch < -limit;
}

// A craft-local offset (side, up, forward) as a view point of the local camera.
static void local_to_view(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t view[3])
{
    const ObjectSlot *o = &g_objectTable[slot];
    const PlayerRecord *p = Player_Local();
    // The rotated offset comes back in g_rotatedX, g_rotatedY and g_rotatedZ, so these must be
    // read before another rotation overwrites them.
    pai_RotateLocalVectorToWorldScratch(slot, x, y, z);
    // Adding the craft's position gives a world point, and subtracting the camera's makes it
    // camera-relative, which the matrix rows need because they only rotate.
    const int32_t wx = g_rotatedX + o->worldX - p->camera.camX;
    const int32_t wy = g_rotatedY + o->worldY - p->camera.camY;
    const int32_t wz = g_rotatedZ + o->worldZ - p->camera.camZ;
    view[0] = TRANSFM2_CamMatDotRow0(wx, wy, wz);
    view[1] = TRANSFM2_CamMatDotRow1(wx, wy, wz);
    view[2] = TRANSFM2_CamMatDotRow2(wx, wy, wz);
}

int32_t Hud_ProjectCraftAhead(int32_t slot, int32_t *x, int32_t *y)
{
    int32_t v[3];
    // The point lies so far ahead that the distance between the camera and the craft's origin
    // hardly shifts its place on screen.
    local_to_view(slot, 0, 0, 1000000, v);
    *x = TRANSFM2_ProjectScreenX(v[0], v[2]);
    *y = TRANSFM2_ProjectScreenY(v[1], v[2]);
    // The coordinates are written in either case; the result says whether the point lies in front
    // of the camera.
    return v[2] > 0;
}

// ---------------------------------------------------------------- reticle state

int32_t g_reticleLaserHardpointCount, g_reticleWarheadHardpointCount;
// Holds weapon indices in mount order, with -1 for an unused entry. The entry number, not the
// mount index, is what ties a laser to its aim point and, within its bank, to its charge record.
int32_t g_reticleLaserHardpointIndices[HUD_RETICLE_MOUNTS];
int32_t g_reticleWarheadHardpointIndices[HUD_RETICLE_MOUNTS];
int32_t g_reticleLaserAimPoints[HUD_RETICLE_MOUNTS][2];
int32_t g_reticleCenterX, g_reticleCenterY;
// Recomputed from the centre whenever a reticle draw starts; the stored aim points stay relative
// to the centre and are shifted by the difference.
int32_t g_reticleDrawX, g_reticleDrawY;
// Distance of the aim markers from the centre before HUD scaling: 40 at a scale of 1.5 puts them
// 60 pixels out.
int32_t g_reticleAimPointDistanceBias = 40;
uint8_t g_reticleDirty;

// These values belong to different fields: a bit of systemFlagsWorking, two values of warheadMode,
// two of lockState, and colours laid out as alpha, red, green, blue.
enum {
    SYS_TARGETING = 0x004,
    WEAPON_LASERS = 0,
    WEAPON_WARHEADS = 1,
    LOCK_ACQUIRING = 2,
    LOCK_LOCKED = 3,
    LOCK_COLOUR = 0xFFC8FF00u,
    RED = 0xFFFF0000u,
    WHITE = 0xFFFFFFFFu,
};

// Returns null for a null craft or a model index outside the table, so callers test the result
// before using it.
static const ModelDef *def_of(const CraftRecord *c)
{
    return c && c->modelDefIndex < MODEL_DEF_COUNT ? &g_modelDefs[c->modelDefIndex] : nullptr;
}

static CraftRecord *craft_for(const char *element)
{
    CraftRecord *c = Hud_GetCraftPointer();
    if (!c) DebugPrintf("NULL craft data pointer in %s()!\n", element);
    return c;
}

// A mount index of the lists, -1 outside them.
static int32_t laser_mount(int32_t entry)
{
    return entry >= 0 && entry < HUD_RETICLE_MOUNTS ? g_reticleLaserHardpointIndices[entry] : -1;
}

static void append(int32_t *list, int32_t *count, int32_t mount)
{
    // The lists hold 16 mounts; a craft with more keeps its first 16.
    if (*count < HUD_RETICLE_MOUNTS) list[(*count)++] = mount;
}

// Rebuilds the mount lists, centre and aim points from the current craft. The order matters: aim
// points need the finished list and centre, and the charge layout at the end sorts by aim points.
void Hud_SetupReticle(void)
{
    const PlayerRecord *p = Player_Local();
    CraftRecord *c = p ? craft_for("SetupReticle") : nullptr;
    if (!c) return;
    g_hudLaserChargeDisplayDrawn = 0;
    memset(g_reticleLaserAimPoints, 0, sizeof g_reticleLaserAimPoints);
    g_reticleLaserHardpointCount = g_reticleWarheadHardpointCount = 0;
    // Entries past the counts must read -1, because the drawing code takes a negative mount as
    // nothing there.
    for (int32_t i = 0; i < HUD_RETICLE_MOUNTS; ++i)
        g_reticleLaserHardpointIndices[i] = g_reticleWarheadHardpointIndices[i] = -1;
    g_reticleCenterX = g_flightVpCenterX;
    g_reticleCenterY = g_flightVpCenterY + g_projOffsetY;
    for (int32_t m = 0; m < c->weaponCount && m < CRAFT_WEAPONS; ++m) {
        const uint8_t kind = c->weapon[m].kind;
        // Kinds 1 and 2 share one list, which the charge display later splits by count: the first
        // entries as lasers, the rest as ions. That split relies on kind 1 mounts coming before
        // kind 2 mounts.
        if (kind == 1 || kind == 2) append(g_reticleLaserHardpointIndices, &g_reticleLaserHardpointCount, m);
        if (kind == 4) append(g_reticleWarheadHardpointIndices, &g_reticleWarheadHardpointCount, m);
    }
    const ModelDef *d = def_of(c);
    // The radius of the circle on which the aim markers sit, in screen pixels.
    const double reach = (double)g_flightHudScaleFactor * g_reticleAimPointDistanceBias;
    for (int32_t l = 0; d && l < g_reticleLaserHardpointCount && l < MODEL_DEF_RACKS; ++l) {
        // The rack hardpoint is picked by list entry, not by mount index, so both tables must
        // follow the same order.
        const ModelRackHardpoint *h = &d->rackHardpoints[l];
        int32_t v[3];
        // The model keeps its axes in another order: its third value is up, and its second,
        // negated, is forward.
        local_to_view(p->craftSlot, h->first, h->third, -h->second, v);
        // Depth is fixed at 1, so the mount's real distance has no influence. The offset serves
        // only as a direction, which is then stretched or shrunk to the reach: an offset of (30,
        // 40) has length 50, and a reach of 40 turns it into (24, 32).
        const float dx = (float)(TRANSFM2_ProjectScreenX(v[0], 1) - g_reticleCenterX);
        const float dy = (float)(TRANSFM2_ProjectScreenY(v[1], 1) - g_reticleCenterY);
        const double dist = sqrt((double)dx * dx + (double)dy * dy);
        // A mount that projects onto the centre has no direction: its marker sits on the centre.
        g_reticleLaserAimPoints[l][0] = g_reticleCenterX + (dist > 0 ? (int32_t)(dx / dist * reach) : 0);
        g_reticleLaserAimPoints[l][1] = g_reticleCenterY + (dist > 0 ? (int32_t)(dy / dist * reach) : 0);
    }
    // Comes last because the layout reads the aim points just computed. The software path does its
    // own setup when it draws the charge display.
    if (g_useHardware3D) Hud_SetupLaserChargePositions3D();
    g_reticleDirty = 0;
}

// Tells whether a laser entry would fire with the current selection and fire link. The hardware
// flag lets link 4 also mark entries outside the selected group.
int32_t Hud_LaserEntryReady(const CraftRecord *c, const PlayerRecord *p, int32_t entry, int32_t hardware)
{
    const int32_t mount = laser_mount(entry);
    const ModelDef *d = def_of(c);
    // The charge byte is read as signed, so 0 and anything from 128 up count as empty. The mount
    // check comes first because it guards the array index.
    if (mount < 0 || mount >= CRAFT_WEAPONS || (int8_t)c->weapon[mount].byte4 <= 0) return 0;
    // Entries up to group_last[0] form group 0 and later ones group 1; without a model definition
    // everything falls into group 0.
    const int32_t g = d && entry > d->group_last[0] ? 1 : 0;
    const int32_t E = c->fireLink[g], n = c->groupFirstHardpoint[g];
    if (p->warheadMode == WEAPON_LASERS && p->weaponSelect == g) {
        // Links 3 and 4 ready the whole group, link 1 its current entry, and link 2 that entry and
        // the one two further on when there are at least four. With four entries and n at 0, link
        // 2 readies 0 and 2.
        if (E == 3 || E == 4) return 1;
        if (E == 1) return entry == n;
        if (E == 2) return entry == n || (g_reticleLaserHardpointCount >= 4 && entry == n + 2);
        return 0;
    }
    return hardware && E == 4;
}

static int32_t in_range(int32_t slot, int32_t target, int32_t mount)
{
    return collide_targetinrange(slot, target, mount) > 0;
}

static int32_t object_type_12_model(const CraftRecord *c) { return c->modelDefIndex == g_modelTypeTable[12].model_def; }

// 0 when the reticle is not drawn for the craft's type.
static int32_t reticle_drawable(int32_t slot)
{
    // Type 0 and numbers past the table are turned away before the table is indexed. The craft's
    // own type and type 12 must both have a resource.
    const uint16_t type = g_objectTable[slot].objectType;
    return type != 0 && type < MODEL_TYPE_COUNT && g_modelTypeTable[type].resource && g_modelTypeTable[12].resource;
}

// The draw position this frame: the centre, or the point ahead while the pilot looks around.
static void place_reticle(const PlayerRecord *p)
{
    g_reticleDrawX = g_reticleCenterX, g_reticleDrawY = g_reticleCenterY;
    // Either head angle being non-zero moves the reticle to the projected point; with the head
    // straight it stays exactly on the centre and skips the projection.
    if (p->headYaw || p->headPitch) Hud_ProjectCraftAhead(p->craftSlot, &g_reticleDrawX, &g_reticleDrawY);
}

// Flips the vertical coordinate for the hardware reticle's sheet frames: on a screen 480 high, 100
// becomes 380. The software reticle passes its coordinates unflipped.
static int32_t screen_y(int32_t y) { return g_screenHeight - y; }

// The craft when the reticle shows this frame, its draw position set; else null.
static CraftRecord *reticle_start(const PlayerRecord *p, const char *element)
{
    CraftRecord *c = p ? craft_for(element) : nullptr;
    if (!c) return nullptr;
    // Set before the visibility tests, so the shared draw position holds the centre even when the
    // reticle is hidden this frame.
    g_reticleDrawX = g_reticleCenterX, g_reticleDrawY = g_reticleCenterY;
    // Looking 45 whole degrees or more off in yaw or pitch hides the reticle.
    if (!reticle_drawable(p->craftSlot) || Hud_LookBeyond(p, 44)) return nullptr;
    place_reticle(p);
    return c;
}

// The lock colour while acquiring: constant while the readiness is within its divisor, red at the
// full lock, else red with the green falling as the readiness rises.
static uint32_t lock_colour(const CraftRecord *c)
{
    const int32_t k = object_type_12_model(c) ? 1 : 3;
    const int32_t p = c->lockTimer, q = p / k;
    if (p <= q) return LOCK_COLOUR;
    if (p == (k == 1 ? 354 : 708)) return RED;
    // Complementing the quotient and shifting it by 8 fills alpha and red and leaves the green as
    // 255 minus q. With divisor 3, a readiness of 300 gives q 100 and colour 0xFFFF9B00. This
    // holds while q is below 256; beyond that the red would change too.
    return (uint32_t)~q << 8;
}

// Draws the aim markers and also returns whether something is in range, so the caller can choose
// the centre mark and the tone from one pass.
static int32_t hardware_markers(const CraftRecord *c, const PlayerRecord *p)
{
    const int32_t slot = p->craftSlot, target = p->target;
    // Moves the stored markers along with the reticle when the pilot looks aside.
    const int32_t dx = g_reticleDrawX - g_reticleCenterX, dy = g_reticleDrawY - g_reticleCenterY;
    int32_t hit = 0;
    for (int32_t i = 0; i < g_reticleLaserHardpointCount; ++i) {
        const int32_t mount = laser_mount(i);
        if (mount < 0) continue;
        const int32_t ready = Hud_LaserEntryReady(c, p, i, 1);
        if (p->seat == 0) {
            const int32_t x = g_reticleLaserAimPoints[i][0] + dx, y = g_reticleLaserAimPoints[i][1] + dy;
            QorSnapshotHud_NoteReticleReady(i, ready);
            // The plain marker goes down first and the ready marker over it, so swapping the two
            // would hide the ready state.
            Hud_DrawSheetFrame(10, x, screen_y(y), g_hudColors[0]);
            if (ready) Hud_DrawSheetFrame(9, x, screen_y(y), WHITE);
        }
        // Tested after the drawing, so the markers still appear without a target.
        if (target == -1) continue;
        // With warheads aboard and the turret mode at 0, an entry that is not ready still goes on
        // to the range tests.
        const int32_t warheads = g_reticleWarheadHardpointCount > 0 && p->turretMode == 0;
        if (p->seat == 0) {
            if (!(c->systemFlagsWorking & SYS_TARGETING) || !(ready || warheads)) continue;
            if (in_range(slot, target, mount)) {
                hit = 1;
            } else if (!hit && warheads) {
                // Warhead mounts are asked only while nothing has hit, and the search stops at the
                // first one in range.
                for (int32_t w = 0; w < g_reticleWarheadHardpointCount && !hit; ++w)
                    hit = in_range(slot, target, g_reticleWarheadHardpointIndices[w]);
            }
        } else {
            // Other seats ask the first warhead mount if there is one, else this laser. Neither
            // laser readiness nor the targeting system matters here.
            const int32_t asked = g_reticleWarheadHardpointCount > 0 ? g_reticleWarheadHardpointIndices[0] : mount;
            if (in_range(slot, target, asked)) hit = 1;
        }
    }
    return hit;
}

void Hud_DrawReticle3D(void)
{
    HudTrace_Note("Hud_DrawReticle3D");
    const PlayerRecord *p = Player_Local();
    CraftRecord *c = reticle_start(p, "DrawReticle3D");
    if (!c) return;
    int32_t hit = 0;
    // The markers are handled before the centre mark because their result decides whether the
    // in-range frame is laid over it.
    if (p->warheadMode == WEAPON_LASERS && g_reticleLaserHardpointCount > 0) {
        hit = hardware_markers(c, p);
        fsfx_UpdateTargetingTone(hit ? 1 : 0);
    } else if (p->warheadMode == WEAPON_LASERS) {
        // Without lasers there is nothing to be in range with, so the tone is reset here;
        // otherwise a tone from an earlier state would remain.
        fsfx_UpdateTargetingTone(0);
    }
    QorSnapshotHud_NoteReticleInRange(hit);
    const int32_t x = g_reticleDrawX, y = screen_y(g_reticleDrawY);
    if (p->warheadMode == WEAPON_LASERS) {
        Hud_DrawSheetFrame(5, x, y, g_hudColors[0]);
        if (hit) Hud_DrawSheetFrame(6, x, y, WHITE);
    } else if (p->warheadMode == WEAPON_WARHEADS) {
        Hud_DrawSheetFrame(7, x, y, g_hudColors[0]);
        // The target is checked before the lock state, so a lock state left over without a target
        // shows no lock mark and resets the tone.
        if (p->target == -1) {
            fsfx_UpdateTargetingTone(0);
        } else if (p->lockState == LOCK_LOCKED) {
            Hud_DrawSheetFrame(8, x, y, RED);
            fsfx_UpdateTargetingTone(3);
        } else if (p->lockState == LOCK_ACQUIRING) {
            Hud_DrawSheetFrame(8, x, y, lock_colour(c));
            fsfx_UpdateTargetingTone(2);
        } else {
            fsfx_UpdateTargetingTone(0);
        }
    }
}

// The software counterpart draws sprites instead of tinted frames. It asks for readiness without
// the hardware flag, so link 4 does not light the group that is not selected.
void Hud_DrawReticle2D(void)
{
    HudTrace_Note("Hud_DrawReticle2D");
    const PlayerRecord *p = Player_Local();
    CraftRecord *c = reticle_start(p, "DrawReticle2D");
    if (!c) return;
    const int32_t dx = g_reticleDrawX - g_reticleCenterX, dy = g_reticleDrawY - g_reticleCenterY;
    if (p->warheadMode == WEAPON_LASERS) {
        int32_t hit = 0;
        for (int32_t i = 0; i < g_reticleLaserHardpointCount; ++i) {
            const int32_t mount = laser_mount(i);
            if (mount < 0) continue;
            const int32_t ready = Hud_LaserEntryReady(c, p, i, 0);
            if (p->seat == 0)
                Hud_DrawSpriteCentred(ready ? 900 : 1000, g_reticleLaserAimPoints[i][0] + dx,
                                      g_reticleLaserAimPoints[i][1] + dy);
            // Stricter than the hardware path: the laser must be ready and the targeting system
            // working whatever the seat, and warhead mounts do not count.
            if (ready && (c->systemFlagsWorking & SYS_TARGETING) && p->target != -1 &&
                in_range(p->craftSlot, p->target, mount))
                hit = 1;
        }
        fsfx_UpdateTargetingTone(hit ? 1 : 0);
        Hud_DrawSpriteCentred(hit ? 600 : 500, g_reticleDrawX, g_reticleDrawY);
    } else if (p->warheadMode == WEAPON_WARHEADS) {
        Hud_DrawSpriteCentred(700, g_reticleDrawX, g_reticleDrawY);
        if (p->target != -1 && p->lockState == LOCK_ACQUIRING) {
            Hud_DrawSpriteCentred(13700, g_reticleDrawX, g_reticleDrawY);
            fsfx_UpdateTargetingTone(2);
        } else if (p->target != -1 && p->lockState == LOCK_LOCKED) {
            Hud_DrawSpriteCentred(13800, g_reticleDrawX, g_reticleDrawY);
            fsfx_UpdateTargetingTone(3);
        } else {
            fsfx_UpdateTargetingTone(0);
        }
    }
}

// Updates the targeting tone from target, weapon mode and lock state without drawing anything.
// Having no target resets the tone in any mode; with a target, modes other than lasers and
// warheads leave it as it was.
void Hud_DetermineLockStatus(void)
{
    HudTrace_Note("Hud_DetermineLockStatus");
    const PlayerRecord *p = Player_Local();
    CraftRecord *c = p ? craft_for("DetermineLockStatus") : nullptr;
    if (!c) return;
    if (p->target == -1) {
        fsfx_UpdateTargetingTone(0);
        return;
    }
    if (p->warheadMode == WEAPON_WARHEADS) {
        fsfx_UpdateTargetingTone(p->lockState == LOCK_ACQUIRING ? 2 : p->lockState == LOCK_LOCKED ? 3 : 0);
        return;
    }
    if (p->warheadMode != WEAPON_LASERS) return;
    int32_t ready = 0;
    for (int32_t i = 0; i < g_reticleLaserHardpointCount; ++i) {
        ready = Hud_LaserEntryReady(c, p, i, 0);
        // A third laser that will not fire settles it.
        if (i == 2 && g_reticleLaserHardpointCount == 3 && !ready) break;
    }
    const int32_t tone = ready && (c->systemFlagsWorking & SYS_TARGETING) &&
                         in_range(p->craftSlot, p->target, g_reticleLaserHardpointCount);
    fsfx_UpdateTargetingTone(tone ? 1 : 0);
}

// ---------------------------------------------------------------- laser and ion charge

HudChargeQuad g_hudLaserChargeQuads[HUD_RETICLE_MOUNTS], g_hudIonChargeQuads[HUD_RETICLE_MOUNTS];
// Bank numbers passed to the energy bar functions, which compare against the ion one and treat any
// other number as the laser bank.
uint8_t g_hudEnergyBankLaserSelector = 0, g_hudEnergyBankIonSelector = 1;
// The X values are distances from the HUD centre, but the Y values are used as screen positions
// just as they stand, with no scaling in the layout.
int32_t g_hudLaserChargeFiveLeftOffsetX, g_hudLaserChargeFiveRightOffsetX, g_hudLaserChargeFiveUpperY,
    g_hudLaserChargeFiveLowerY, g_hudLaserChargeSixLeftOffsetX, g_hudLaserChargeSixRightInnerOffsetX,
    g_hudLaserChargeSixRightOuterOffsetX, g_hudLaserChargeSixUpperY, g_hudLaserChargeSixLowerY;

// MAX_LASERS also sizes the entry array in lay_out, so the counts must be checked against these
// limits before the layout runs.
enum { MAX_LASERS = 6, MAX_IONS = 4, BAR_SEGMENTS = 6 };

static int32_t scaled(int32_t n) { return (int32_t)((float)n * g_flightHudScaleFactor); }

// Entries first..first+n-1 sorted by aim x (or y), strictly, so equal values keep their order.
static void sort_entries(int32_t *entries, int32_t n, int32_t axis)
{
    // An insertion sort over entry numbers: the aim points themselves never move. Axis 0 compares
    // x and axis 1 compares y.
    for (int32_t i = 1; i < n; ++i)
        for (int32_t j = i; j > 0; --j) {
            const int32_t a = entries[j - 1], b = entries[j];
            if (!(g_reticleLaserAimPoints[b][axis] < g_reticleLaserAimPoints[a][axis])) break;
            entries[j - 1] = b, entries[j] = a;
        }
}

// Writes the position alone, so the remaining fields keep the defaults given by the setup.
static void put(HudChargeQuad *q, int32_t x, int32_t y) { q->x = x, q->y = y; }

// Lays out the `n` entries of one bank (from entry `first`) into its records 1 to n.
static void lay_out(HudChargeQuad *quads, int32_t first, int32_t n, int32_t ion, int32_t o)
{
    const int32_t cx = g_hudCenterX;
    // At scale 1 the laser rows lie at 126 and 133, the ion rows at 133 and 140 plus the offset.
    const int32_t low = ion ? scaled(133) + o : scaled(126), high = ion ? scaled(140) + o : scaled(133);
    const int32_t left = scaled(36), right = scaled(38);
    int32_t e[MAX_LASERS];
    // Sorting shuffles these numbers to decide screen places, while each record stays tied to its
    // entry. That lets the bars find the record for a mount by counting from the start of the
    // bank.
    for (int32_t i = 0; i < n; ++i) e[i] = first + i;
    // A record belongs to the entry's place within its bank.
    auto rec = [&](int32_t entry) { return &quads[entry - first + 1]; };
    if (n == 1) {
        put(rec(e[0]), cx, low);
    } else if (n == 2) {
        // The smaller aim x goes left; on a tie the second entry does.
        const int32_t first_left = g_reticleLaserAimPoints[e[0]][0] < g_reticleLaserAimPoints[e[1]][0];
        put(rec(e[first_left ? 0 : 1]), cx - left, low);
        put(rec(e[first_left ? 1 : 0]), cx + right, low);
    } else if (n == 3) {
        sort_entries(e, 3, 0);
        put(rec(e[0]), cx - scaled(49), low), put(rec(e[1]), cx + scaled(1), low), put(rec(e[2]), cx + scaled(50), low);
    } else if (n == 4) {
        // Sorts by y to split the entries into two rows, then orders each pair by x. The two
        // smallest y values take the high row and the other two the low row.
        sort_entries(e, 4, 1);
        sort_entries(e, 2, 0), sort_entries(e + 2, 2, 0);
        put(rec(e[0]), cx - left, high), put(rec(e[1]), cx + right, high);
        put(rec(e[2]), cx - left, low), put(rec(e[3]), cx + right, low);
    } else if (n == 5) {
        sort_entries(e, 5, 1);
        sort_entries(e, 2, 0), sort_entries(e + 2, 2, 0);
        const int32_t l = g_hudLaserChargeFiveLeftOffsetX, r = g_hudLaserChargeFiveRightOffsetX;
        put(rec(e[0]), cx - l, g_hudLaserChargeFiveUpperY), put(rec(e[1]), cx + r, g_hudLaserChargeFiveUpperY);
        put(rec(e[2]), cx - l, g_hudLaserChargeFiveLowerY), put(rec(e[3]), cx + r, g_hudLaserChargeFiveLowerY);
        put(rec(e[4]), cx + r, g_hudLaserChargeFiveLowerY);
    } else if (n == 6) {
        sort_entries(e, 6, 1);
        sort_entries(e, 2, 0), sort_entries(e + 3, 2, 0);
        const int32_t cols[3] = {cx - g_hudLaserChargeSixLeftOffsetX, cx + g_hudLaserChargeSixRightInnerOffsetX,
                                 cx + g_hudLaserChargeSixRightOuterOffsetX};
        for (int32_t k = 0; k < 3; ++k) {
            put(rec(e[k]), cols[k], g_hudLaserChargeSixUpperY);
            put(rec(e[3 + k]), cols[k], g_hudLaserChargeSixLowerY);
        }
    }
}

// Counts kind 1 and kind 2 mounts among the listed entries. Without a live craft both counts stay
// 0, so nothing is laid out or drawn.
static void count_banks(int32_t *lasers, int32_t *ions)
{
    *lasers = *ions = 0;
    const CraftRecord *c = Object_LiveCraft(Player_Local()->craftSlot);
    for (int32_t i = 0; c && i < g_reticleLaserHardpointCount && i < HUD_RETICLE_MOUNTS; ++i) {
        const int32_t m = g_reticleLaserHardpointIndices[i];
        if (m < 0 || m >= CRAFT_WEAPONS) continue;
        if (c->weapon[m].kind == 1) ++*lasers;
        if (c->weapon[m].kind == 2) ++*ions;
    }
}

void Hud_SetupLaserChargePositions3D(void)
{
    if (!Hud_GetCraftPointer()) return;
    // Resetting first means that after an early return below the records hold defaults rather than
    // positions from a previous craft.
    for (int32_t i = 0; i < HUD_RETICLE_MOUNTS; ++i)
        g_hudLaserChargeQuads[i] = g_hudIonChargeQuads[i] = HudChargeQuad{0, 0, 1, 0, 256};
    if (g_reticleLaserHardpointCount <= 0) return;
    int32_t L, I;
    count_banks(&L, &I);
    if (L > MAX_LASERS || I > MAX_IONS) {
        DebugPrintf("Craft has more than MAX hardpoints in SetupLaserChargePositions3D()!\n");
        return;
    }
    lay_out(g_hudLaserChargeQuads, 0, L, 0, 0);
    // Four or more lasers fill the row at 133 as well, where the ions would start, so the ions
    // move by 7 to rows 140 and 147 at scale 1.
    lay_out(g_hudIonChargeQuads, L, I, 1, L >= 4 ? scaled(7) : 0);
}

// Turns a charge into lit segments, of which the first `high` use the brighter look. Charge 40
// gives four segments and none high; charge 100 gives six with three high.
int32_t Hud_ChargeSegments(int32_t charge, int32_t *high)
{
    *high = 0;
    if (charge <= 0) return 0;
    if (charge <= 63) {
        // Charges 1 to 18 light one segment, 19 the second, and 59 to 63 all six.
        const int32_t k = charge <= 8 ? 1 : (charge + 1) / 10;
        return k < BAR_SEGMENTS ? k : BAR_SEGMENTS;
    }
    // Above 63 the bar is full and the count starts again for the high look: 64 to 82 give one, 83
    // gives two and 123 reaches six.
    const int32_t h = charge <= 72 ? 1 : (charge - 63) / 10;
    *high = h < BAR_SEGMENTS ? h : BAR_SEGMENTS;
    return BAR_SEGMENTS;
}

enum { FEATURE_LASER_BITS = 0x06, SYS_LASERS = 0x010 };

// One bank's bars: each mount's segments, drawn by `segment`(index, high, x, y).
static void energy_bars(int32_t bank, int32_t n, int32_t software,
                        void (*segment)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t))
{
    const CraftRecord *c = Hud_GetCraftPointer();
    if (!c || n <= 0) return;
    const int32_t ion = bank == g_hudEnergyBankIonSelector;
    const HudChargeQuad *quads = ion ? g_hudIonChargeQuads : g_hudLaserChargeQuads;
    // The ion bank takes the last n entries of the shared list, the laser bank the first n.
    const int32_t first = ion ? g_reticleLaserHardpointCount - n : 0;
    const int32_t triple = n == 3;
    const int32_t back = triple ? g_hudEnergyChargeTripleInitialBackstepX : g_hudEnergyChargeNonTripleInitialBackstepX;
    const int32_t step = triple ? g_hudEnergyChargeTripleSegmentStepX : g_hudEnergyChargeNonTripleSegmentStepX;
    // Both laser component bits and the laser system must be working for bars to appear. The
    // frames behind them depend on componentFlags instead, so they can remain while the bars are
    // gone.
    const int32_t lasers_on =
        (c->componentFlagsWorking & FEATURE_LASER_BITS) == FEATURE_LASER_BITS && (c->systemFlagsWorking & SYS_LASERS);
    for (int32_t k = 0; k < n && k + 1 < HUD_RETICLE_MOUNTS; ++k) {
        const int32_t mount = laser_mount(first + k);
        if (!lasers_on || mount < 0 || mount >= CRAFT_WEAPONS) continue;
        int32_t high;
        const int32_t count = Hud_ChargeSegments((int8_t)c->weapon[mount].byte4, &high);
        // The record marks the middle of the bar's frame; the backstep moves to where the first
        // segment goes.
        const int32_t x = quads[k + 1].x - back, y = quads[k + 1].y;
        for (int32_t s = 0; s < count; ++s) segment(ion, triple, s < high, x + s * step, y, software);
    }
}

static int32_t type_280_lasers(void)
{
    const CraftRecord *c = Hud_GetCraftPointer();
    return c && c->weaponTypes[0] == 280;
}

static void segment_3d(int32_t ion, int32_t triple, int32_t high, int32_t x, int32_t y, int32_t)
{
    static const uint32_t k_colours[3][2] = {
        {0xFF9B1E00, 0xFFFF0000}, {0xFF008C00, 0xFF00FC0F}, {0xFF006992, 0xFF00B4FF}};
    // The ion test comes first, so the weapon type affects the laser bank's colour alone. The
    // column is the high flag, which must therefore be 0 or 1.
    const int32_t row = ion ? 2 : type_280_lasers() ? 0 : 1;
    Hud_DrawSheetFrame(triple ? 26 : 24, x, y, k_colours[row][high]);
}

static void segment_2d(int32_t ion, int32_t triple, int32_t high, int32_t x, int32_t y, int32_t)
{
    const int32_t base = ion ? 12900 : type_280_lasers() ? 12700 : 12756;
    // The sprite number is built from bank, brightness and width: a low ion segment in a
    // three-mount bank is 12900 + 100 + 600 = 13600.
    const int32_t id = base + (high ? 0 : 100) + (triple ? 600 : 0);
    // Loads the image ahead of the draw so that its size is known for centring; the draw then sets
    // it up again under the same id.
    Hud_SetupResourceData(HUD_SPRITE_GROUP, id);
    Hud_DrawSpriteAt(id, x - g_curImageWidth / 2, y - g_curImageHeight / 2);
}

void Hud_DrawEnergyBar3D(int32_t bank, int32_t n) { energy_bars(bank, n, 0, segment_3d); }
void Hud_DrawEnergyBar2D(int32_t bank, int32_t n) { energy_bars(bank, n, 1, segment_2d); }

void Hud_DrawLaserCharge3D(void)
{
    HudTrace_Note("Hud_DrawLaserCharge3D");
    if (!g_hudElementEnabled[0]) return;
    const CraftRecord *c = craft_for("DrawLaserCharge3D");
    if (!c || g_reticleLaserHardpointCount <= 0 || (c->componentFlags & FEATURE_LASER_BITS) != FEATURE_LASER_BITS)
        return;
    int32_t L, I;
    count_banks(&L, &I);
    // Records start at 1, and these positions come from the last setup, as nothing is laid out
    // here. The frames go down before the bars so the segments end up on top.
    for (int32_t k = 1; k <= L && k < HUD_RETICLE_MOUNTS; ++k)
        Hud_DrawSheetFrame(L == 3 || L == 6 ? 25 : 23, g_hudLaserChargeQuads[k].x, g_hudLaserChargeQuads[k].y,
                           g_hudColors[0]);
    Hud_DrawEnergyBar3D(g_hudEnergyBankLaserSelector, L);
    for (int32_t k = 1; k <= I && k < HUD_RETICLE_MOUNTS; ++k)
        Hud_DrawSheetFrame(I == 3 ? 25 : 23, g_hudIonChargeQuads[k].x, g_hudIonChargeQuads[k].y, g_hudColors[0]);
    Hud_DrawEnergyBar3D(g_hudEnergyBankIonSelector, I);
}

void Hud_DrawLaserCharge2D(void)
{
    HudTrace_Note("Hud_DrawLaserCharge2D");
    if (!g_hudElementEnabled[0]) return;
    const CraftRecord *c = craft_for("DrawLaserCharge3D");
    if (!c || (c->componentFlags & FEATURE_LASER_BITS) != FEATURE_LASER_BITS) return;
    if (g_reticleLaserHardpointCount <= 0) {
        Hud_SetupLaserChargePositions3D();
        return;
    }
    int32_t L, I;
    count_banks(&L, &I);
    // Has to precede the loops and the bars, because positions are not laid out for counts above
    // these limits.
    if (L > MAX_LASERS || I > MAX_IONS) {
        DebugPrintf("Craft has more than MAX laser hardpoints in DrawLaserCharge2D()!\n");
        return;
    }
    // Laid out anew on each draw, since Hud_SetupReticle does this only in hardware mode.
    Hud_SetupLaserChargePositions3D();
    for (int32_t k = 1; k <= L; ++k)
        Hud_DrawSpriteCentred(L == 3 || L == 6 ? 2500 : 2300, g_hudLaserChargeQuads[k].x, g_hudLaserChargeQuads[k].y);
    Hud_DrawEnergyBar2D(g_hudEnergyBankLaserSelector, L);
    for (int32_t k = 1; k <= I; ++k)
        Hud_DrawSpriteCentred(I == 3 ? 2500 : 2300, g_hudIonChargeQuads[k].x, g_hudIonChargeQuads[k].y);
    Hud_DrawEnergyBar2D(g_hudEnergyBankIonSelector, I);
}
