// The hangar's camera: the cockpit view (shot 0) and the fixed external shots around the hangar,
// some following a robot or the roof crane, and the warm-up frames drawn before the view jumps.
#include <math.h>

#include "classic_render/render_scene_core.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_map.h"
#include "flight/flight_object.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_texture.h"
#include "hangar/hangar.h"
#include "hangar/hangar_internal.h"
#include "host/capture/snapshot_hud.h"
#include "host/runtime/sim_math.h"
#include "host/runtime/trig2.h"
#include "hud/hud_cues.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

// Moves the local player's view between the cockpit and numbered outside shots of the hangar.
// Hangar_SetCameraShot looks a shot up in the table of the current hangar, has place_shot fill in
// a position, and stores the camera block. The object a shot follows is kept in
// g_hangarCamFocusObj, which Hangar_UpdateReadyCamera reads afterwards to carry the camera along
// as that object moves. The last part draws frames through the same camera with the craft turned
// and shifted, then puts the craft back.
int32_t g_hangarCamFocusObj = OBJECT_SLOT_NONE;

enum {
    SHOT_FIXED,     // R + the offset
    SHOT_FOLLOW_0,  // scene object 0 + the offset
    SHOT_FOLLOW_1,  // scene object 1 + the offset
    SHOT_CRANE,     // the crane's X, R's Y and Z + the offset's
    SHOT_BY_CRAFT,  // by the craft's type, near it
    SHOT_NONE,      // no such shot in this hangar
    CARRIER_SHOTS = 11,
    FAMILY_SHOTS = 10,
};
struct HangarShot {
    uint8_t kind;
    int32_t x, y, z;
};
// The index is the shot number, so reordering the entries renumbers the shots. R in the kinds
// above is the object in g_launchRefObjIdx. Entry 0 stands for the cockpit, which takes no
// position from the table.
static const HangarShot carrier_shots[CARRIER_SHOTS] = {
    {SHOT_NONE, 0, 0, 0},
    {SHOT_FIXED, 1130, -2320, -300},
    {SHOT_FIXED, 1240, -330, -700},
    {SHOT_FIXED, -1120, 1360, -790},
    {SHOT_FOLLOW_0, 0, 0, 30},
    {SHOT_FOLLOW_1, 0, 0, 30},
    {SHOT_FIXED, -1200, -1530, -850},
    {SHOT_BY_CRAFT, 0, 0, 0},
    {SHOT_CRANE, 0, 1440, -290},
    {SHOT_FIXED, 1070, 4640, -130},
    {SHOT_FIXED, 481, 668, -562},
};
static const HangarShot family_shots[FAMILY_SHOTS] = {
    {SHOT_NONE, 0, 0, 0},
    {SHOT_FIXED, 780, -6471, -4977},
    {SHOT_FIXED, -1970, -8810, -4707},
    {SHOT_FIXED, 2510, -5391, -5067},
    {SHOT_FOLLOW_0, 0, 0, -10},
    {SHOT_BY_CRAFT, 0, 0, 0},
    {SHOT_FIXED, 1740, -8461, -5047},
    {SHOT_FIXED, 3180, 2629, -3777},
    {SHOT_FIXED, 8242, 6600, 10},
    {SHOT_FIXED, -13360, 35019, -6537},
};

// The near-craft shots with a fixed place for some craft types: type, then the offset from R.
struct CraftShot {
    int16_t type;
    int32_t x, y, z;
};
static const CraftShot carrier_craft_shots[] = {
    {2, -280, -135, -741}, {50, -280, -135, -741}, {4, 470, -650, -770}, {14, 150, -492, -817},
    {58, 470, -500, -710}, {59, 470, -500, -710},  {65, 80, 60, -590},
};
static const CraftShot family_craft_shots[] = {
    {58, 610, -6480, -5000},
    {59, 610, -6480, -5000},
    {65, 400, -5420, -4870},
};

static int is_family_base(void) { return g_hangarBackdropObjectType == 179; }

// Gives null for a negative number or one past the current hangar's table. Shot 10, for example,
// is found among the carrier's 11 but gives null in the family base, which has 10.
static const HangarShot *shot_of(int32_t shot)
{
    if (shot < 0) return nullptr;
    if (is_family_base()) return shot < FAMILY_SHOTS ? &family_shots[shot] : nullptr;
    return shot < CARRIER_SHOTS ? &carrier_shots[shot] : nullptr;
}

static void set_camera(PlayerCameraBlock *b, const ObjectSlot *at, int32_t x, int32_t y, int32_t z)
{
    b->camX = at->worldX + x, b->camY = at->worldY + y, b->camZ = at->worldZ + z;
}

// Near the player's craft: a fixed place for the types that have one; for the others beside the
// craft, raised by half the carrier hangar's height (the family base: by half the craft's own).
static void near_craft(PlayerCameraBlock *b, const ObjectSlot *model, const ObjectSlot *craft)
{
    const int family = is_family_base();
    const CraftShot *table = family ? family_craft_shots : carrier_craft_shots;
    const size_t n = family ? sizeof family_craft_shots / sizeof family_craft_shots[0]
                            : sizeof carrier_craft_shots / sizeof carrier_craft_shots[0];
    // A type with an entry is finished here. Type 14 in the carrier hangar, for example, puts the
    // camera at the reference object's X + 150, Y - 492 and Z - 817, wherever the craft itself
    // stands.
    for (size_t i = 0; i < n; i++)
        if (table[i].type == craft->objectType) return set_camera(b, model, table[i].x, table[i].y, table[i].z);
    const int32_t half_y = ModelBounds_GetSizeY(craft->objectType) / 2;
    b->camX = craft->worldX - 90;
    // With a size of 200 in Y, half_y is 100 and the camera stands 145 further along Y. The
    // carrier hangar measures this from the reference object, so the craft's own Y has no effect
    // there.
    b->camY = (family ? craft->worldY : model->worldY) + half_y + 45;
    b->camZ = craft->worldZ +
              (family ? Hangar_GetLaunchModelZOffset(craft->objectType)
                      : Hangar_GetLaunchModelZOffset(g_hangarBackdropObjectType)) +
              80;
}

static int32_t scene_object_slot(int32_t i)
{
    // An index past the count and a slot whose object is no longer live both give
    // OBJECT_SLOT_NONE, so callers have one case to test.
    if (i >= g_hangarSceneObjectCount) return OBJECT_SLOT_NONE;
    const int32_t slot = g_hangarSceneObjects[i].slot;
    return Object_LiveSlot(slot) ? slot : OBJECT_SLOT_NONE;
}

// The shot's camera position; the focus object of the shots that follow one.
static void place_shot(PlayerCameraBlock *b, int32_t shot, const HangarShot *s)
{
    const ObjectSlot *model = Object_LiveSlot(g_launchRefObjIdx);
    // Without the reference object the block keeps the position it was loaded with; the caller
    // still sets the angles and flags.
    if (!model) return;
    const ObjectSlot *craft = Object_LiveSlot(Hangar_LocalPlayer()->craftSlot);
    // During the launch, and without a craft, the near-craft shot of the carrier is shot 3.
    if (s->kind == SHOT_BY_CRAFT && !is_family_base() && (g_launchSeqPhase != 0 || !craft)) s = &carrier_shots[3];
    switch (s->kind) {
        case SHOT_FIXED:
            set_camera(b, model, s->x, s->y, s->z);
            break;
        case SHOT_FOLLOW_0:
        case SHOT_FOLLOW_1: {
            g_hangarCamFocusObj = scene_object_slot(s->kind == SHOT_FOLLOW_0 ? 0 : 1);
            const ObjectSlot *o = Object_LiveSlot(g_hangarCamFocusObj);
            // The X and Y set here are a starting point, since Hangar_UpdateReadyCamera moves the
            // camera 150 away from the object. If the object is gone, the focus is
            // OBJECT_SLOT_NONE and the loaded position stays.
            if (o) set_camera(b, o, 0, 0, s->z);
            break;
        }
        case SHOT_CRANE: {
            // If the crane is missing, X falls back to the reference object and no focus is set,
            // which makes this a fixed shot.
            const ObjectSlot *crane = Object_LiveSlot(g_hangarRoofCraneState.slot);
            if (crane) g_hangarCamFocusObj = g_hangarRoofCraneState.slot;
            b->camX = crane ? crane->worldX : model->worldX;
            b->camY = model->worldY + s->y, b->camZ = model->worldZ + s->z;
            break;
        }
        case SHOT_BY_CRAFT:
            if (craft) near_craft(b, model, craft);
            break;
        default:
            break;
    }
    (void)shot;
}

// An unknown shot returns before anything changes. The rest edits a local copy of the camera
// block, which takes effect when either branch stores it.
void Hangar_SetCameraShot(int32_t shot)
{
    const HangarShot *s = shot_of(shot);
    if (!s) return;
    PlayerRecord *p = Hangar_LocalPlayer();
    const int32_t player = g_localPlayer;
    g_hangarCameraShot = shot;
    g_hangarAutoCam = shot != 0;
    // Cleared before place_shot, which sets it again for the shots that follow something. A focus
    // left from an earlier shot would make Hangar_UpdateReadyCamera drag a fixed camera along.
    g_hangarCamFocusObj = OBJECT_SLOT_NONE;

    FlightView_UpdatePlayerCamera(player);
    PlayerCameraBlock b;
    FlightView_LoadCameraBlock(player, &b);
    if (shot != 0) place_shot(&b, shot, s);
    b.camRoll = 0, b.camHeading = 0, b.camYawOffset = 0;
    // Angles are 16-bit with 65536 to a full turn, so 0x4000 is a quarter turn; it is also the
    // pitch at which the launch code holds a craft level.
    b.camPitch = 0x4000;
    b.camLookPitch = b.camLookYaw = 0;
    b.flybyTicks = 0;
    p->headYaw = p->headPitch = 0;
    if (g_hangarAutoCam) {
        b.camObject = OBJECT_SLOT_NONE;
        b.camExternal = 1;
        FlightView_StoreCameraBlock(player, &b);
        g_drawingOwnCraft = 1;
        Hud_SetHudViewState(18, player);
    } else {
        FlightObject_AnimateCrewMeshRotations(p->craftSlot, 1);
        g_drawingOwnCraft = 0;
        b.camExternal = 0, b.camDetached = 0;
        b.camObject = p->craftSlot;
        FlightView_StoreCameraBlock(player, &b);
        Hud_SetHudViewState(19, player);
    }
    // An external shot hides the HUD. The cockpit shows it again just while g_inHangarReady is
    // set, and otherwise leaves the HUD as it was.
    if (shot != 0)
        Hud_SetHudEnabled(player, 0);
    else if (g_inHangarReady)
        Hud_SetHudEnabled(player, 1);
}

void Hangar_UpdateReadyCamera(void)
{
    const int32_t player = g_localPlayer;
    const ObjectSlot *focus = g_hangarAutoCam ? Object_LiveSlot(g_hangarCamFocusObj) : nullptr;
    const ObjectSlot *craft = Object_LiveSlot(Hangar_LocalPlayer()->craftSlot);
    if (focus && craft) {
        PlayerCameraBlock b;
        FlightView_LoadCameraBlock(player, &b);
        // The crane shot tracks X alone; Y and Z stay as place_shot left them.
        if (g_hangarCamFocusObj == g_hangarRoofCraneState.slot) {
            b.camX = focus->worldX;
        } else {
            // Opposite the craft, 150 from the object it follows.
            trig2_ctop(craft->worldX - focus->worldX, craft->worldY - focus->worldY, 0);
            // Turns 65536 units into 2 pi radians. At angle 0 the sine is 0 and the cosine 1, so
            // the camera stands at the object's Y - 150; at 16384 it stands at X - 150.
            const double a = (double)trig2_xyangle * (2.0 * M_PI / 65536.0);
            double s, c;
            SimMath_SinCos(a, &s, &c);
            b.camX = focus->worldX - (int32_t)(150.0 * s);
            b.camY = focus->worldY - (int32_t)(150.0 * c);
            // For other types the height is not refreshed and remains the one place_shot gave.
            if (focus->objectType == 489) b.camZ = focus->worldZ - 10;
        }
        FlightView_StoreCameraBlock(player, &b);
    }
    // The external camera, with no object of its own, looks at the craft; the cockpit is the
    // flight's.
    FlightView_UpdatePlayerCamera(player);
}

// --- the warm-up frames ----------------------------------------------------------------------

static void warm_up_frame(void)
{
    const PlayerRecord *p = Hangar_LocalPlayer();
    FlightView_UpdatePlayerCamera(g_localPlayer);
    Mission_SetActiveRegionObjectRanges(p->region);
    RenderList_Reset();
    QorSnapshotHud_BeginClassicFrame();
    // The entry runs with this flag set and the launch clears it before its own warm-up, so each
    // draws the scene the player is about to see.
    if (g_inHangarReady)
        Hangar_RenderScene();
    else
        FlightView_Render();
    QorSnapshotHud_EndClassicFrame();
}

// Draws four frames: one with the heading mirrored, then three with the true heading at different
// places. Without a live craft none are drawn, but the 3D scene is still ended and the buffers
// cleared.
void Hangar_RenderFourStepCameraTransition(void)
{
    ModelTexture_CacheHyperspaceTunnelFrames();
    const int32_t slot = Hangar_LocalPlayer()->craftSlot;
    ObjectSlot *o = Object_LiveSlot(slot);
    if (o) {
        const uint16_t heading = o->yaw;
        const int32_t x = o->worldX, y = o->worldY, z = o->worldZ;
        // Worked out in 32 bits and cut to 16: heading 0x2000 gives 0x6000, and heading 0 gives
        // 0x8000. The rotation has to be rebuilt after each change of yaw.
        o->yaw = (uint16_t)(-(int32_t)heading - 0x8000);
        Hangar_RebuildRotation(slot);
        warm_up_frame();
        // Read after the first frame and before the heading is put back, so the steps come from
        // the matrix of the turned view.
        const int32_t step[3] = {g_camMat[2][0] / 2, g_camMat[2][1] / 2, g_camMat[2][2] / 2};
        o->yaw = heading;
        Hangar_RebuildRotation(slot);
        for (int32_t k = 1; k <= 3; k++) {
            // k of 1, 2 and 3 gives n of 1, 2 and 0, so the last frame is drawn from the craft's
            // true position.
            const int32_t n = k == 3 ? 0 : k;
            o->worldX = x + n * step[0], o->worldY = y + n * step[1], o->worldZ = z + n * step[2];
            warm_up_frame();
        }
        o->worldX = x, o->worldY = y, o->worldZ = z;
    }
    RenderScene_End3D();
    RenderScene_ClearFrameBuffers();
    g_flightInitialTextureCacheFlushPending = 0;
}
