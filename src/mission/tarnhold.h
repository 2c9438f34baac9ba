// The battle station: the scripted mission (kind 5) that flies the player through the station's
// tunnel. Its segment sets, scripted objects, the window of live segments around the player, the
// tunnel's frame step and the chain of craft following the player's path; the main laser of a
// region and the hits on the station's objects.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "mission/object.h"

struct BackdropRecord;

// The battle station's main laser in one region. Films store enabled records byte for byte, so the
// layout is fixed; the two backdrop references are live pointers and mean nothing once saved.
struct TarnholdLaserRegion {
    uint16_t enabled;  // the region has the station backdrop
    uint16_t firing;   // a shot is charging, holding or travelling
    uint16_t armed;
    uint16_t fired;  // the current shot's beam exists
    int32_t chargeTicks, holdTicks, travelTicks;
    int32_t stateTime;
    int32_t target;  // object slot; 0xFFFF and 4095 none
    int32_t beam;
    int32_t firstDelay, repeatDelay;
    BackdropRecord *dishBackdrop;
    BackdropRecord *beamBackdrop;  // the type-488 companion whose frame animates the dish
    // What the target slot held when it was chosen, so a slot freed and reused during a shot
    // is not mistaken for the target.
    uint16_t targetType, targetSignature;
    int32_t origin[3];
    int32_t scriptedTargets[4];
    int32_t scriptedTargetCount;
    int32_t nextScriptedTarget;
    int32_t beamOrigin[3];
    int32_t aimPoint[3];
    float beamDistance;
    uint8_t zero124[4];
};
static_assert(sizeof(TarnholdLaserRegion) == 128 && offsetof(TarnholdLaserRegion, dishBackdrop) == 40 &&
                  offsetof(TarnholdLaserRegion, origin) == 60 && offsetof(TarnholdLaserRegion, scriptedTargets) == 72 &&
                  offsetof(TarnholdLaserRegion, beamOrigin) == 96 && offsetof(TarnholdLaserRegion, beamDistance) == 120,
              "laser region layout");

// The tunnel's sprite scale: 0 outside the battle station, 20.0 from the reactor assault's set-up.
extern float g_tarnholdTunnelBillboardScale;

// Puts every region's laser record back to its idle defaults.
void Tarnhold_ResetLaserRegions(void);
// The current region's laser target: the slot, or 0xFFFF for the scripted list and then the
// biggest visible craft of genus 0-3 on a side other than 1. Nothing while a shot runs or when
// no candidate is found.
void Tarnhold_SelectLaserTarget(int32_t slot);
// Creates the current region's beam from the dish toward its target; no target or no free
// projectile slot (and no team-1 bolt to take over) fires nothing.
void Tarnhold_FireLaserAtTarget(void);
// The live target and beam of a region's shot, or null once either slot holds something else.
ObjectSlot *Tarnhold_LaserTarget(const TarnholdLaserRegion *laser);
ObjectSlot *Tarnhold_LaserBeam(const TarnholdLaserRegion *laser);

// ---- The battle station's tunnel: segments, scripted objects and hits on them ----
// Every slot and index below stays none (0xFFFF, an empty set, timer 0) outside the station's
// mission; Tarnhold_Init fills them and Tarnhold_Shutdown empties the sets again.

enum {
    TARNHOLD_FIRST_POINT_TYPE = 323,  // the point tables cover object types 323-375
    TARNHOLD_POINT_TABLES = 53,
    TARNHOLD_SEGMENT_SETS = 8,
    TARNHOLD_SEGMENT_CHILDREN = 10,
};

#pragma pack(push, 1)
// A station model's connection points (hardpoint type 24; 0 meets the predecessor, 1 the
// successor) and mount points (type 23), each as (side, up, forward).
struct TarnholdPointTable {
    uint16_t connectionCount;  // at most 5
    int32_t connection[5][3];
    uint16_t mountCount;  // at most 10
    int32_t mount[10][3];
};
static_assert(sizeof(TarnholdPointTable) == 184, "station point table layout");

struct TarnholdSegmentChild {
    uint16_t objectType;  // 0 no child
    uint16_t orientationOffset;
    uint16_t objectSlot;  // 0xFFFF not spawned
    uint16_t objectSignature;
};
static_assert(sizeof(TarnholdSegmentChild) == 8, "segment child layout");

typedef void (*TarnholdSegmentCallback)(int32_t slot_of_segment, int32_t slot_of_player, int32_t window_count);
struct TarnholdSegment {
    uint16_t objectType;
    uint32_t flags;
    int32_t x, y, z;
    uint16_t heading, pitch;
    uint16_t linkSet;
    int16_t linkSegment;
    uint16_t windowSize;
    TarnholdSegmentCallback callback;  // null none
    TarnholdSegmentChild children[TARNHOLD_SEGMENT_CHILDREN];
};
static_assert(sizeof(TarnholdSegment) == 116 && offsetof(TarnholdSegment, children) == 36, "segment layout");

// One rule of a set's static list (ended by type 0). Negative segment indices count from the end
// of the set they name.
struct TarnholdSegmentRule {
    int16_t segment;
    uint16_t objectType;
    uint32_t flags;
    uint16_t heading, pitch;
    uint16_t ownPoint;
    int16_t parentSegment;
    uint16_t parentPoint;
    uint16_t windowSize;
    uint16_t copySet;
    int16_t copySegment;
    uint16_t linkSet;
    int16_t linkSegment;
    TarnholdSegmentCallback callback;  // filled by Tarnhold_BuildSegmentSets
};
struct TarnholdSegmentSet {
    TarnholdSegment *segments;  // null while not built
    uint16_t segmentCount;
    uint16_t baseHeading;
    int16_t basePitch;
    int16_t fixedType;  // 0 random middle pieces
    const TarnholdSegmentRule *rules;
};
#pragma pack(pop)

extern TarnholdPointTable g_tarnholdObjectPointTables[TARNHOLD_POINT_TABLES];
extern TarnholdSegmentSet g_tarnholdSegmentSets[TARNHOLD_SEGMENT_SETS];

// Object slots of the scripted objects, 0xFFFF none.
extern int32_t g_tarnholdReactorCoreObjIdx, g_tarnholdReactorCylinderObjIdx;
extern int32_t g_tarnholdTripodGunObjIdx, g_tarnholdFocusChamberObjIdx;
extern int32_t g_tarnholdPowerSourceLinkedFocusLensObjIdx;
extern int32_t g_tarnholdLaserPowerSourceObjIdx;
// The flight group of the segment children and containers, 0xFFFF none.
extern int32_t g_tarnholdGeneratedObjectFgIdx;
// 0 until the core falls, then the ticks of its destruction.
extern uint32_t g_tarnholdReactorDestructionTimer;

// A projectile (or other mover) `hitter` hits a reactor part (object types 323 core, 324 cylinder,
// 326 focus lens) on mesh `kind` (0-based; 0xFFFE a hit on the box alone): damages the part as
// the weapon may and turns a projectile into its impact explosion at the hit point. A heavy
// warhead that destroys the core's mesh 2 starts the station's destruction once.
void Tarnhold_HandleReactorHit(int32_t hitter, int32_t hit, int32_t kind);
// Seven girders fall from the second-to-last segment of set 3; none while set 3 is shorter.
void Tarnhold_SpawnReactorDebrisGirders(void);
// A hit on a station object of genus 15: the object type of the impact effect, 0 none. Wears
// down generated objects and the laser's power source, whose fall damages its linked lens.
int32_t Tarnhold_HandlePowerNodeHit(int32_t hitter, int32_t hit);

enum {
    TARNHOLD_MISSION_KIND = 5,
    TARNHOLD_ROLE_GROUPS = 14,  // the last fourteen flight groups play the station's roles
    TARNHOLD_WINDOW_SLOTS = 10,
    TARNHOLD_SCRIPTED_OBJECTS = 16,
    TARNHOLD_POINT_CONNECTION = 24,
    TARNHOLD_POINT_MOUNT = 23,
    TARNHOLD_PLACEHOLDER_TYPE = 359,
    TARNHOLD_MAX_LAYOUT_PASSES = 64,  // layouts built at most; the last one is kept
};

// Segment flags of the rules and segments.
enum : uint32_t {
    TARNHOLD_SEG_TYPE = 0x001,
    TARNHOLD_SEG_ANGLES = 0x002,
    TARNHOLD_SEG_NO_INHERIT = 0x004,
    TARNHOLD_SEG_TURNED = 0x008,
    TARNHOLD_SEG_PITCH_STEP = 0x010,
    TARNHOLD_SEG_HEADING_STEP = 0x020,
    TARNHOLD_SEG_ORIGIN = 0x040,
    TARNHOLD_SEG_POINTS = 0x080,
    TARNHOLD_SEG_WINDOW = 0x100,
    TARNHOLD_SEG_COPY = 0x200,
    TARNHOLD_SEG_LINK = 0x400,
};

// The built-in sets: counts, fixed types and rule lists, kept for rebuilding the set table
// (a played film rebuilds it from these).
struct TarnholdSegmentSetInitializer {
    uint16_t segmentCount;
    int16_t fixedType;
    TarnholdSegmentRule *rules;
};
extern const TarnholdSegmentSetInitializer g_tarnholdSegmentSetInitializers[TARNHOLD_SEGMENT_SETS];
extern uint16_t g_tarnholdLastGeneratedRandomSegmentType;
extern uint8_t g_tarnholdRandomChildObjectLimit;  // 2 x difficulty + 4
// The nine segment callbacks in the order films number them 1-9 (entry 0 none).
extern const TarnholdSegmentCallback g_tarnholdSegmentCallbacks[10];

// ---- segment sets ----
// Fills the point tables from the loaded models of types 323-375: hardpoints of type 24 (at most
// 5) and 23 (at most 10), in mesh and hardpoint order.
void Tarnhold_FillObjectPointTables(void);
// Builds all eight sets from the game random generator, again while the layout's branch points
// are out of order (at most TARNHOLD_MAX_LAYOUT_PASSES passes; the last is kept); 1.
int32_t Tarnhold_BuildSegmentSets(void);
// Makes the segment a copy of the segment the rule names (following copies of copies), with the
// rule's own flags; returns it.
TarnholdSegment *Tarnhold_ResolveSegmentRedirect(const TarnholdSegmentRule *rule, TarnholdSegment *segment);
void Tarnhold_PopulateRandomSegmentChildren(int32_t set, TarnholdSegment *segment);
int32_t Tarnhold_AreSegmentSetStartDistancesOrdered(void);
TarnholdSegment *Tarnhold_ApplySegmentOrientationFlags(TarnholdSegment *segment, const TarnholdSegment *parent);
// The world offset of connection (24) or mount (23) point `index` of the segment's type turned by
// its heading and pitch; zeros for an index past the count or another point type.
void Tarnhold_ComputeSegmentPointOffset(const TarnholdSegment *segment, int32_t index, int32_t point_type, int32_t *x,
                                        int32_t *y, int32_t *z);
// The segment whose children a segment uses: a copy's source, else itself; null for none.
TarnholdSegment *Tarnhold_ChildSource(TarnholdSegment *segment);
// Segment `index` of a built set, null outside it.
TarnholdSegment *Tarnhold_Segment(int32_t set, int32_t index);
// Frees every built set's array.
void Tarnhold_FreeSegmentSets(void);
// Gives the built-in rules their callbacks (set-up and a played film's block do).
void Tarnhold_InstallSegmentRuleCallbacks(void);

// ---- scripted objects ----
struct TarnholdScriptedObjectDef {
    int16_t number;  // 14: a lens linked to the laser's power source
    uint16_t objectType;
    int32_t ownPointType;  // 24, 23, other none
    uint16_t heading, pitch;
    uint16_t ownPoint;
    int16_t parentSegment;  // with parent set 8 the number of the parent row
    uint16_t parentPoint;
    uint16_t craft;      // 1: a craft-range object with mobile object and craft record
    uint16_t parentSet;  // 0-7, 8 another row
    int16_t objectSlot;  // filled when spawned
    uint16_t parentPointType;
};
extern TarnholdScriptedObjectDef g_tarnholdScriptedObjectDefs[TARNHOLD_SCRIPTED_OBJECTS + 1];
extern int32_t g_tarnholdReactorCoreRoomObjIdx;
extern int16_t g_tarnholdFocusChamberSegmentIdx;
void Tarnhold_SpawnScriptedObjects(void);
// The mobile object (and, where the slot has one, the craft record) of a station object. A type
// without a model definition still gets its craft record cleared with the "none" slot words
// (leader, target, carrier, carried object, chain links): left as the pool holds them they name
// slot 0, and that craft would be carried along with the object. The definition's figures
// (speed, hull, shields, working systems, component hit points) need a definition.
void Tarnhold_InitMobileObjectForType(uint16_t object_type, int32_t slot);
// Waypoint `waypoint` of order `order` (region 0) of the group: the object's position plus its
// point turned by its heading and pitch, in mission units.
void Tarnhold_SetOrderWaypointFromSegmentPoint(int32_t slot, int32_t point, int32_t point_type, int32_t flight_group,
                                               int32_t order, int32_t waypoint);

// ---- set-up, window and tunnel step ----
extern int32_t g_tarnholdReactorCoreRoomFgIdx, g_tarnholdActiveSegmentPlaceholderFgIdx;
extern int32_t g_tarnholdDefaultScriptedObjectFgIdx, g_tarnholdReactorCoreFgIdx, g_tarnholdTripodGunFgIdx;
extern int32_t g_tarnholdFocusChamberFgIdx, g_tarnholdTankLightsFgIdx, g_tarnholdBentTubeGrayFgIdx;
extern int32_t g_tarnholdBentTubeRedFgIdx, g_tarnholdTankPipeRedFgIdx, g_tarnholdFocusLensFgIdx;
extern int32_t g_tarnholdTankPipeBlueFgIdx, g_tarnholdBentTubeBlueFgIdx;
extern int32_t g_tarnholdReactorAssaultFgIdx;  // 1
extern int32_t g_tarnholdPlayerObjIdx;
extern int32_t g_tarnholdSegmentSetIdx;
extern int16_t g_tarnholdCurrentSegmentIdx;
extern int32_t g_tarnholdActiveSegmentObjIdx[TARNHOLD_WINDOW_SLOTS];  // 0xFFFF no placeholder
extern int16_t g_tarnholdActiveSegmentIdx[TARNHOLD_WINDOW_SLOTS];
extern uint16_t g_tarnholdActiveSegmentCount;
extern int32_t g_tarnholdTunnelTimer;
extern uint8_t g_tarnholdSegmentChildInitialHitCount;
extern int32_t g_tarnholdEntranceTransitionState, g_tarnholdEntranceTransitionTimer;
extern int16_t g_tarnholdEntranceProximityArmed;
extern int32_t g_tarnholdReactorAssaultCraftObjIdx;
extern int16_t g_tarnholdReactorCoreRoomSegmentIdx;
extern const uint16_t g_tarnholdSegmentDepthProjScale[28];  // by segment type 348-375
// 1 while the station's mission runs; a kind-5 mission without its role groups flies as a plain
// mission and leaves it 0.
extern int32_t g_tarnholdActive;

// Every station state as before any mission: no sets built, no scripted objects, no window.
void Tarnhold_ResetState(void);
// Set-up at the flight's start (mission kind 5).
void Tarnhold_Init(void);
// The frame's step: window, sets, children, callbacks. Nothing outside the station's mission.
void TarnholdTunnel_Update(void);
void Tarnhold_Shutdown(void);

void Tarnhold_ResizeActiveSegmentSlots(int32_t count);
void Tarnhold_UpdateActiveSegmentWindow(int32_t segment);
void Tarnhold_LoadActiveSegments(void);
void Tarnhold_RebuildSegmentChildObjects(const int16_t *old_indices, int32_t old_set, int32_t old_count);
void Tarnhold_SpawnSegmentChildObject(TarnholdSegmentChild *children, int32_t index, const TarnholdSegment *segment);

// The segment callbacks (window slot of the segment, window slot of the player, window count).
void Tarnhold_UpdateEntranceSegment(int32_t j, int32_t w, int32_t count);
void Tarnhold_ClearAccelChamberContainersAtSegment(int32_t j, int32_t w, int32_t count);
void Tarnhold_UpdateAccelChamberSegment(int32_t j, int32_t w, int32_t count);
// 4: in the player's own segment, when no pass is pending, every candidate into follow override.
void Tarnhold_EnableFollowOverrideAtSegment(int32_t j, int32_t w, int32_t count);
void Tarnhold_UpdateContainerCollisions(int32_t j, int32_t w, int32_t count);
void Tarnhold_ActivateTripodGunsNearFocusChamber(int32_t j, int32_t w, int32_t count);
void Tarnhold_UpdateReactorCylinderAndFollowMode(int32_t j, int32_t w, int32_t count);
void Tarnhold_UpdateLaserChamberFiring(int32_t j, int32_t w, int32_t count);
void Tarnhold_UpdateTunnelExitSegment(int32_t j, int32_t w, int32_t count);

// ---- the follow chain ----
// Inside the tunnel the other fighters ride the path the leader (the local player's craft) has
// flown, one behind the other, each a number of ticks behind its predecessor; a follower of
// another team fires at the craft ahead. A candidate is a live object of genus 0 or 1 in the
// active region's slots up to the end of its craft range, other than the leader.
enum { TARNHOLD_PATH_POINTS = 30, TARNHOLD_FOLLOW_SLOTS = 10 };

// One recorded point of the leader's path. Films store the points and slots byte for byte.
struct TarnholdPathPoint {
    int32_t x, y, z;
    uint16_t heading, pitch, roll;
    uint16_t speed;  // the leader's speed when recorded
    int32_t dt;      // ticks since the previous recording
};
static_assert(sizeof(TarnholdPathPoint) == 24 && offsetof(TarnholdPathPoint, dt) == 20, "path point layout");

// A ring: the newest point is the one before writeIndex, the oldest the one at it.
struct TarnholdPathHistory {
    int32_t writeIndex;      // 0-29
    int32_t lastRecordTime;  // tunnel timer
    TarnholdPathPoint points[TARNHOLD_PATH_POINTS];
};
static_assert(sizeof(TarnholdPathHistory) == 728, "path history layout");

// A chain slot; slot 0 rides directly behind the leader.
struct TarnholdFollowSlot {
    int32_t objectSlot;    // 0xFFFF empty
    uint16_t signature;    // the object's signature when it joined
    uint16_t work;         // the speed interpolated last; read nowhere
    int32_t lag;           // ticks behind the leader along the path
    int32_t spacing;       // the lag wanted
    int32_t releaseTimer;  // 0 none, else ticks until the follower is let go
};
static_assert(sizeof(TarnholdFollowSlot) == 20 && offsetof(TarnholdFollowSlot, lag) == 8, "follow slot layout");

extern TarnholdPathHistory g_tarnholdPathHistory;
extern TarnholdFollowSlot g_tarnholdFollowChainSlots[TARNHOLD_FOLLOW_SLOTS];
extern int32_t g_tarnholdFollowLeaderObjIdx, g_tarnholdFollowLeaderObjectType;
extern int32_t g_tarnholdFollowLeaderExtentX4;      // the leader type's size x 4
extern int32_t g_tarnholdFollowBaseDesiredSpacing;  // 30 x difficulty + 110
extern int32_t g_tarnholdFollowChainLastValidateTime;
// 1 after the candidates were put into follow override, 0 after the refresh that ends the pass.
extern int32_t g_tarnholdFollowRefreshPending;

// Path, chain and leader as before any mission: an empty ring, every slot empty, no leader.
void Tarnhold_ResetFollowState(void);
// Set-up: the ring prefilled as a straight line behind the origin along -Y, the chain empty,
// every candidate put into follow override with the local player.
void Tarnhold_InitFollowOverrideState(void);
// Set-up: the player 35,000 back at 3.3 x its maximum speed in scripted flight, the candidates
// 3,000 apart behind it.
void Tarnhold_PositionPlayerAndFollowersAtStart(void);
// The follow manoeuvre's step for one craft. A craft not in the chain turns at the path's tail
// and joins the chain within 800 of it, and then rides in the same call; while no override pass
// is pending (after the refresh) a craft outside the chain is left to its own flight, so a
// released follower is not pulled back to the tail before its plan changes. Firing needs the
// craft to be the one the AI is running (g_paiContext).
void Tarnhold_UpdateFollowOverrideCraft(int32_t slot);
// Puts the craft into the first empty slot at the tail of the path; the slot, or -1 when the
// chain is full or the craft is not live.
int32_t Tarnhold_AddFollowChainSlot(int32_t slot);
// Lets the slot's craft go (speed 80) and closes the gap; slot 9 ends empty.
void Tarnhold_RemoveFollowChainSlot(int32_t index);
// The slot's spacing (adding up along the chain) and its craft's target: none behind a craft of
// its own team, else the craft ahead, fired at first after 2,000 ticks.
void Tarnhold_UpdateFollowChainSlot(int32_t index);
// Puts the craft d ticks past the older point u toward the newer point v. A point with dt 0 or
// less, or d beyond it, puts the craft on v: it never runs ahead of the newest point.
void Tarnhold_InterpolateFollowCraftOnPath(int32_t slot, const TarnholdPathPoint *u, const TarnholdPathPoint *v,
                                           int32_t d, int32_t index);
// Within 999 of the craft ahead, the follower of slot b gives way along up, side, -up or -side
// (b mod 4) by a third or a half of the overlap.
void Tarnhold_ApplyFollowSeparationOffset(int32_t slot, int32_t index);
// Ends a pending pass: every chain slot is released after its lag (at least one tick), every
// other candidate leaves the follow plan.
void Tarnhold_RefreshFollowOverrideCandidates(void);
// Path recording and the chain check of the tunnel step.
void TarnholdTunnel_RecordLeaderPath(void);

// ---- the chambers ----
// The accelerator (set 1, type 349) launches containers (type 322) and pulls every craft and
// container near it in; lined up with it and within 700 one is captured (craft state 8) and shot
// through at 3,000. The exit chamber (also 349) brakes captured craft and turns containers about
// until they vanish. An object's strength is its point light and the source of a looping sound.
extern int32_t g_tarnholdAccelChamberContainerSpawnInterval;  // 1200 - 200 x difficulty ticks
extern int32_t g_tarnholdAccelChamberLastContainerSpawnTime;  // tunnel timer
extern uint8_t g_tarnholdAccelChamberContainersCleared;
extern uint16_t g_tarnholdAccelChamberPitchOffset;  // the launch line's pitch, from the chamber's model
extern int32_t g_tarnholdAccelChamberLightTimer, g_tarnholdContainerCollisionLightTimer;  // ticks, 0 idle
extern int32_t g_tarnholdTripodGunsActivated;
// The two looping sounds: channel 0 the accelerator's (sfx 165), 1 the core room's (164).
extern uint8_t g_tarnholdLoopSfxActive[2];
extern int32_t g_tarnholdLoopSfxVolume[2];  // 0-127
extern const int32_t g_tarnholdLoopSfxSlotByChannel[2];
// How the looping sounds reach the sound engine: the engine's own calls, or a test's recorder.
struct TarnholdLoopSfxOps {
    int32_t (*queue)(int32_t effect, int32_t volume, int32_t source);  // -1 refused
    int32_t (*setVolume)(int32_t effect, int32_t volume);
    int32_t (*stopOldest)(int32_t effect);
};
extern const TarnholdLoopSfxOps g_tarnholdDefaultLoopSfxOps;
extern const TarnholdLoopSfxOps *g_tarnholdLoopSfxOps;

// The laser chamber (type 350, the end of set 2) fires in a cycle while it is in the window: 944
// ticks of charge, a beam of moving pieces built down its axis to tick 1415, run out to 2124,
// then 4,248 ticks of cool-down; the first cycle waits 1,180.
enum { TARNHOLD_LASER_EFFECT_SLOTS = 10 };
#pragma pack(push, 1)
struct TarnholdLaserEffectSlot {
    int32_t objectSlot;
    uint16_t signature;
};
#pragma pack(pop)
static_assert(sizeof(TarnholdLaserEffectSlot) == 6, "beam object entry layout");
extern int32_t g_tarnholdLaserChamberSegmentSetIdx;
extern int16_t g_tarnholdLaserChamberSegmentIdx;                                           // -1 none
extern int32_t g_tarnholdLaserChamberX, g_tarnholdLaserChamberY, g_tarnholdLaserChamberZ;  // on the axis
// Half a beam piece along the axis: the step between the beam's pieces.
extern int32_t g_tarnholdLaserChamberDirX, g_tarnholdLaserChamberDirY, g_tarnholdLaserChamberDirZ;
extern int32_t g_tarnholdLaserCooldownTimer, g_tarnholdLaserFireTimer;
extern TarnholdLaserEffectSlot g_tarnholdLaserEffectSlots[TARNHOLD_LASER_EFFECT_SLOTS];
extern int32_t g_tarnholdLaserEffectSlotCount;
// 1 once the power source was placed (or could not be, set 2 being empty): it is placed once.
extern int32_t g_tarnholdLaserPowerSourcePlaced;

// The chambers' state as before any mission.
void Tarnhold_ResetChamberState(void);
// Set-up: the launch interval by difficulty and the launch line's pitch from the chamber's third
// and fourth connection points.
void Tarnhold_InitAccelChamberState(void);
// Set-up: the zero-g troopers' first two waypoints on the focus chamber's mount points; that
// segment becomes the plain piece 354 at the origin and the tripod guns sleep. Nothing without set 3.
void Tarnhold_InitZeroGVoidtrooperWaypoints(void);
// Set-up: the first type-350 segment is the chamber; without one it never fires.
void Tarnhold_InitLaserChamber(void);
// The power source (type 556) at set 2's last segment and its connection point 4.
void Tarnhold_SpawnLaserPowerSourceObject(void);
// Keeps channel 0 or 1 in step with the object: its strength (capped at 127) when direct, else
// strength x the object's source volume / 128, capped at 127. The strength is read in
// proportion, so a chamber glowing under 128 still sounds, softer.
void Tarnhold_UpdateLoopingObjectSfxVolume(int32_t channel, int32_t slot, int32_t direct);
// Turns the object's heading and pitch toward the targets by at most max(512, k x ticks x 40 /
// (n + 1)) each (0x7FFF from 0x8000), the shorter way round.
void Tarnhold_SteerObjectAnglesToward(uint16_t heading, uint16_t pitch, int32_t slot, int32_t k, int32_t n);
// One object's pull toward the accelerator, its capture, glow and line-up.
void Tarnhold_PullObjectTowardAccelChamber(int32_t chamber, int32_t slot);
// One object at the exit chamber of window slot j: braked and released, or turned and freed.
void Tarnhold_UpdateContainerCollision(int32_t j, int32_t slot);
// The beam: stale pieces dropped, a new pair when asked and the last one has moved a step, the
// damage near the axis while the beam is built.
void Tarnhold_UpdateLaserEffectSegments(int32_t spawn);
void Tarnhold_SpawnLaserGlowSegment(void);
void Tarnhold_SpawnLaserInternalSegment(void);
// The point of the chamber's axis nearest the local player's craft; 0 and nothing written
// without a craft.
int32_t Tarnhold_ProjectPlayerOntoLaserChamberAxis(int32_t *x, int32_t *y, int32_t *z);

// ---- the reactor ----
// The core room (set 4's last segment) holds the core and its spinning cylinder. Once a heavy
// warhead destroys the core's critical mesh the destruction runs on its timer: 36 explosions
// spread from the core between ticks 217 and 2,550, then five rings of the shock wave chase the
// player 3,000 apart and burn what they pass; the core drifts at random, from 2,100 falls away,
// tilts from 1,900, and dies in the first frame past 2,550. The mission ends when the wave is
// 10,000 past the player.
enum { TARNHOLD_SHOCKWAVE_RINGS = 5 };
extern int32_t g_tarnholdReactorExplosionOriginX, g_tarnholdReactorExplosionOriginY,
    g_tarnholdReactorExplosionOriginZ;                                      // the core's connection point 1
extern uint32_t g_tarnholdReactorExplosionSpawnCount;                       // 0-36
extern int32_t g_tarnholdReactorShockwaveObjIdx[TARNHOLD_SHOCKWAVE_RINGS];  // 0xFFFF none
extern int32_t g_tarnholdReactorShockwaveSpeed;                             // units a second
extern float g_tarnholdReactorShockwaveDistance;                            // from the origin toward the player
extern float g_tarnholdReactorCoreDriftDirX, g_tarnholdReactorCoreDriftDirY, g_tarnholdReactorCoreDriftDirZ;
extern uint16_t g_tarnholdReactorCoreDriftSpeed;
extern int32_t g_tarnholdReactorCylinderAnimTimer;  // ticks to the cylinder's next frame
extern int32_t g_tarnholdReactorReservedFilmState;  // always 0; films keep its place
// At the high step rate (fewer than 8 ticks a step) the per-tick amounts keep their division
// remainders, dropped when the classic 8-tick cadence is due, so each classic block adds what a
// classic frame adds; random values (the held random drift, the wave's light, the cylinder's) and
// the explosions, which draw them, come at the cadence only, and the timeline's gates (150, 1,900,
// 2,100, 2,550) open by the timer at the end of the cadence block, as the classic frame sees it.
// The wave distance keeps a remainder too, and the rings' falloff damage is held back (in 236ths,
// at most 7 ticks x 2,500) and dealt at the cadence for the whole block. Films recorded at the
// high step rate carry them all after the station's block (Tarnhold_WriteFilmHighRateState).
extern int32_t g_modernTarnholdReactorCylinderYawRemainder;
extern int32_t g_modernTarnholdReactorRandomDriftRemainderX, g_modernTarnholdReactorRandomDriftRemainderY,
    g_modernTarnholdReactorRandomDriftRemainderZ;
extern int32_t g_modernTarnholdReactorRandomDriftX, g_modernTarnholdReactorRandomDriftY,
    g_modernTarnholdReactorRandomDriftZ;
extern int32_t g_modernTarnholdReactorCoreDriftSpeedRemainder, g_modernTarnholdReactorCorePitchRemainder;
extern double g_modernTarnholdReactorCoreDirectedDriftRemainderX, g_modernTarnholdReactorCoreDirectedDriftRemainderY,
    g_modernTarnholdReactorCoreDirectedDriftRemainderZ;
extern int32_t g_modernTarnholdReactorShockwaveDistanceRemainder;
extern int32_t g_modernTarnholdReactorShockwaveFalloffRemainder;
extern int16_t g_modernTarnholdShockwaveLightValue;

// The reactor's state as before any mission.
void Tarnhold_ResetReactorState(void);
// Set-up: the core room's segment; with a core, the explosion origin, the wave's speed and start
// distance, the tunnel's sprite scale and the core's group indestructible (status 20); the assault
// group's waypoints on the core's and the core room's points (order 3 waypoint 0, order 1
// waypoints 0-7, start point 3); one warhead in each of the two launcher weapon records of the
// assault craft's definition (launcher positions 0 and 2; an index above 15 is left alone).
void Tarnhold_InitReactorAssaultState(void);
// One explosion object of the type and size in the genus-13 range, with its sound, shake and
// blast where it stands; its slot, or 0xFFFF without a free one.
uint16_t TarnholdTunnel_SpawnExplosionEffectObject(int32_t type, int32_t size);
// One frame of the destruction (w the player's window slot). The sequence's explosions are placed
// before their shake and blast, so both are felt where the explosion is; the five rings stand at
// the explosion origin from their spawn (and blast there) until the wave moves them.
void TarnholdTunnel_UpdateReactorDestructionSequence(int32_t w);

// ---- the film block ----
// A film of a battle-station flight carries the module's whole state right after the world
// state, so that playback flies the same tunnel: a fixed part of TARNHOLD_FILM_FIXED_BYTES, one
// 110-byte record per segment of the eight sets, then the flight-group points the set-up moved.
enum { TARNHOLD_FILM_FIXED_BYTES = 11154, TARNHOLD_FILM_SEGMENT_BYTES = 110 };
// The block's length for the module's state now.
int32_t Tarnhold_FilmStateBlockBytes(void);
// Appends the block to the film being recorded; 1 when the film took it.
int32_t Tarnhold_WriteFilmStateBlock(void);
// Reads the block from the film being played and rebuilds the sets from it without drawing a
// random number. A short read leaves playback mode 3; a block that breaks the module's bounds
// (a set index of 8 or more, a window over 10, a window or current segment outside its set, a
// slot outside the object table other than 0xFFFF, a set count above the built-in one, a path or
// beam index past its table, a flight group past the table, a drift direction longer than 1, a
// wave or sprite scale that is not a number or lies outside the world) is a damaged film: 0, and
// nothing allocated for a count it refused.
int32_t Tarnhold_ReadFilmStateBlock(void);
// The reactor's high-step-rate state, which only films recorded at the high step rate carry, right
// after the block: the eleven i32 remainders and held values (cylinder yaw, random drift X, Y, Z,
// held drift X, Y, Z, drift speed, pitch, wave distance, falloff), the three f64 directed-drift
// remainders and the i16 light value of the wave, TARNHOLD_FILM_HIGH_RATE_BYTES in all.
enum { TARNHOLD_FILM_HIGH_RATE_BYTES = 11 * 4 + 3 * 8 + 2 };
int32_t Tarnhold_WriteFilmHighRateState(void);
// Reads it back; a short read leaves playback mode 3, and a value no step could leave (a remainder
// beyond +-235, a held drift beyond +-750, a falloff outside 0..17,500, a directed remainder not
// inside +-1, a light value neither 0 nor 3,072..5,119) is a damaged film: 0, nothing changed.
int32_t Tarnhold_ReadFilmHighRateState(void);
