// The obstacle course challenge.
#pragma once

#include <stddef.h>
#include <stdint.h>

extern int32_t g_yardSelectedCraftType;  // the craft type chosen for the course, 0 none
// The obstacle-course challenge being run, 0 none; mission start-up clears it.
extern int32_t g_yardChallengeMode;
// Builds the course of the mode and resets all course state; the flight task calls it once when
// the flight proper starts.
void Yard_InitChallengeScene(void);
// The course's per-step tick: the timers, the machinery by mode and the race.
void Yard_UpdateChallengeTick(int32_t ticks);
// 1 once a player has finished the course.
int32_t Yard_AnyPlayerFinished(void);
// The player's course result: 1 finished, else 0; and its finish time in seconds.
void Yard_GetPlayerCourseResults(int32_t player, int32_t *result, float *seconds);
// The slot of the player's next checkpoint's ring, 0xFFFF none.
int32_t Yard_GetPlayerCourseObjectiveSlot(int32_t player);
// The o key in the course: in modes 6 and 7 Botrix, or the shuttle while carrying it, else (and
// on a second press) the next checkpoint's ring becomes the target.
void Yard_TargetCurrentObjective(int32_t player);
// The pick-up action: the player targets Botrix and is ordered to pick it up.
void Yard_PickUpBotrixObjective(int32_t player);

// Records where the racing player flying the craft is put back: the last checkpoint passed when
// the player is on a ring side heading for that side, else the craft's own position (also when
// the checkpoint lies farther than 0xC000 from it). 1 done, 0 for slot 0xFFFF or no player.
int32_t Yard_SavePlayerRecoveryState(int32_t craft_slot);
// The player's replacement craft takes the recovery record: containing object, position, heading
// and pitch; the course follows the new craft from then on.
void Yard_PlaceCraftAtRecoveryPoint(int32_t player, int32_t craft_slot);
// The course's result for the hangar to tell: pending flag and code (1-10 the place in the best
// times, 1000 close to the table, 1001 not close); 0 until the course keeps results.
extern int32_t g_yardFinishPlacementMessagePending, g_yardFinishPlacementResultCode;

// A player's course figures as the HUD and the MFD pages show them, read from the player's
// progress record: finished (runFinished, and timed, which also switches the clock to the
// player's own time) with its finish time; the start countdown's seconds left (startSeconds,
// counted from the clock held at 0:00); checkpoints done and to do; the carrying flag (endFlag,
// modes 6 and 7); the race score as ranking and score.
struct YardPlayerCourseRecord {
    int32_t endFlag;
    int32_t runFinished;
    int32_t finalSeconds;
    int32_t startSeconds;
    uint16_t countDone;
    uint16_t countToDo;
    int32_t ranking;
    int32_t timed;
    int32_t score;
};
static_assert(sizeof(YardPlayerCourseRecord) == 32, "course record");
// The player's figures (all zero for a player outside 0-7).
YardPlayerCourseRecord Yard_GetPlayerCourseRecord(int32_t player);

// A player's progress through the course. The stage is where the player is: 0 outside (before
// the chute mouth), 1 chute or salvage room, 2 compactor, 3 side-1 rings, 4 smelting room,
// 5 tubes, 6 centrifuge, 7 side-2 rings, 8 container, 9 and 10 crossing between the sides of
// the two-sided loop.
struct YardPlayerProgress {
    int32_t craftSlot;
    int32_t stage;
    int32_t raceScore;
    int32_t lastCheckpointIndex, lastCheckpointSide;
    int32_t nextCheckpointIndex, nextCheckpointSide;
    int32_t turned;
    int32_t backAtMouth;
    int32_t carrying;
    int32_t delivered;
    int32_t finished;
    int32_t finishSeconds;
    int32_t penaltyUntilSeconds;
    int32_t zero56;
    int32_t checkpointsRemaining;
    int32_t ringHits;
    int32_t lapsRemaining;
    int32_t recoveryObject;
    int32_t recoveryPos[3];
    int32_t recoveryAngles;  // heading and pitch, two u16
};
static_assert(sizeof(YardPlayerProgress) == 92, "course progress record");
// One of the centrifuge's three arms: state 0 idle, 1 extending, 2 spinning up, 3 spinning,
// 4 spinning down, 5 retracting; a hit on a spinning arm deals half of arm 0's speed.
struct YardCentrifugeArm {
    int32_t state;
    int32_t toggle;
    // angle: in 16-bit angle units; the model draw turns the arm's mesh of type 388 by it.
    float acceleration, speed, angle;
    int32_t timer;
};
static_assert(sizeof(YardCentrifugeArm) == 24, "centrifuge arm");
// A rubble chunk of the chute: its slot and state (0 free, 1 falling through the chute, 2 drawn to
// the compactor, 3 caught in it).
struct YardRubbleSlot {
    int32_t slot, state;
};
// A checkpoint of a ring side: its ring (or other object), the point the racers are put back
// on, the chain of rings, and the ring's launcher state.
struct YardCheckpoint {
    int32_t objectSlot;
    int32_t kind;  // always 2
    int32_t x, y, z;
    int32_t nextSlot, prevSlot;  // 0xFFFF at the ends
    int32_t launcherTarget, launcherDistance;
    int16_t launcherIndex, secondLauncherIndex;
    int32_t launcherCooldown;
};
#pragma pack(push, 1)
// A junk block of the compactor or a molten block of the centrifuge: its slot, its state and how
// far it has come on its way.
struct YardTrackedBlock {
    int32_t slot, state;
    uint16_t progress;
};
#pragma pack(pop)
static_assert(sizeof(YardRubbleSlot) == 8 && sizeof(YardCheckpoint) == 44 && sizeof(YardTrackedBlock) == 10,
              "course tables");
enum {
    YARD_PLAYERS = 8,
    YARD_RUBBLE_SLOTS = 20,
    YARD_SIDE_CHECKPOINTS = 30,
    YARD_JUNK_BLOCKS = 10,
    YARD_MOLTEN_BLOCKS = 20
};
// The course's state for one flight, in its order: the players' progress, the compactor, the
// smelting room, the centrifuge, the rubble, the checkpoints of both sides, the junk and molten
// blocks and the counters. Films and re-simulation copy it whole.
struct YardContext {
    YardPlayerProgress players[YARD_PLAYERS];
    int32_t compactorSlot, compactorState, compactorOpenTimer, compactorAccumulator;
    int32_t smeltingRoomSlot, smeltingTurretMode, smeltingAccumulator, smeltingTurretCounter;
    YardCentrifugeArm centrifugeArms[3];
    int32_t centrifugeAccumulator;
    YardRubbleSlot rubble[YARD_RUBBLE_SLOTS];
    YardCheckpoint checkpoints[2][YARD_SIDE_CHECKPOINTS];  // side 1, side 2
    YardTrackedBlock junkBlocks[YARD_JUNK_BLOCKS];
    YardTrackedBlock moltenBlocks[YARD_MOLTEN_BLOCKS];
    int32_t rubbleInUse, junkBlocksInUse, moltenBlocksInUse, rubbleAccumulator;
    int32_t startCountdown;  // seconds, 10 at set-up
};
static_assert(sizeof(YardContext) == 3964 && offsetof(YardContext, junkBlocks) == 3644 &&
                  offsetof(YardContext, rubbleInUse) == 3944,
              "course context");
extern YardContext g_yardContext;
// What the music reads of a player's course: the seconds of its time left, and whether either of
// its two alert flags is set. Both 0 until the course keeps its clock and alerts; the music takes
// 0 seconds as a course without a clock.
int32_t Yard_MusicSecondsLeft(int32_t player);
int32_t Yard_MusicAlertFlags(int32_t player);
// Game ticks since the last course chatter and since the last Botrix bump sound; the course's
// step advances both outside re-simulation.
extern int32_t g_yardChallengeEventTimer, g_yardBotrixBumpSfxTimer;
// The course beside its record. Object slots are 0xFFFF when absent; the set-up fills them.
extern int32_t g_yardChallengeLapCount;
extern uint8_t g_yardSpawnFlightGroupIdx;  // the flight group every course object joins
extern int32_t g_yardBuildParentObjIdx;    // the part the next part is joined to while building
extern int32_t g_yardBotrixObjIdx, g_yardShuttleObjIdx, g_yardChuteMouthObjIdx, g_yardChuteTunnelEndObjIdx,
    g_yardSalvageRoomObjIdx, g_yardSmeltingRoomAsteroidObjIdx, g_yardCentrifugeObjIdx, g_yardContainerGrandeObjIdx;
extern int32_t g_yardAdvancedCourseTubeFirstObjIdx, g_yardAdvancedCourseTubeLastObjIdx, g_yardAccelRingCullAnchorObjIdx;
// The advanced course's tubes by letter (N straight, U up, D down, L left, R right); each tube
// turns every part after it, so the letters fix the whole course's far end.
enum { YARD_ADVANCED_TUBES = 81 };
// A launcher ring's launcher mesh (2 hit points at creation; shot out at 0).
enum { YARD_LAUNCHER_MESH = 4 };
extern char g_yardAdvancedCourseTubeRun[YARD_ADVANCED_TUBES + 1];
extern int32_t g_yardCourseSide1FinalObjIdx, g_yardCourseSide2FinalObjIdx;
// Mode 2: the distance across the asteroid from each side's last ring to the other's first.
extern int32_t g_yardCourseSide1ToSide2GapDist, g_yardCourseSide2ToSide1GapDist;
extern int32_t g_yardCentrifugeMoltenBlockSpawnWorldX[3], g_yardCentrifugeMoltenBlockSpawnWorldY[3],
    g_yardCentrifugeMoltenBlockSpawnWorldZ[3];
extern int32_t g_yardRubbleChunkSpawnLimit;
// Messages and hints shown at most once a flight.
extern int32_t g_yardStartMessageShown, g_yardFinishMessageShown, g_yardStopCheatingMessageShown,
    g_yardAlmostDoneHintShown, g_yardCompactorHintShown, g_yardWatchLasersHintShown, g_yardDontStayLongHintShown;
extern int32_t g_yardLastSafeCourseGameTime, g_yardLastCourseWarningGameTime;  // game ticks

// Course object types.
enum {
    YARD_SHUTTLE = 50,
    YARD_BOTRIX = 209,
    YARD_CHUTE_MOUTH = 376,
    YARD_CHUTE_TUNNEL = 377,
    YARD_SALVAGE_ROOM = 378,
    YARD_COMPACTOR = 379,
    YARD_ACCEL_RING = 380,
    YARD_ACCEL_RING2 = 381,
    YARD_SMELTING_ROOM = 382,
    YARD_TUBE_STRAIGHT = 383,
    YARD_TUBE_UP = 384,
    YARD_TUBE_DOWN = 385,
    YARD_TUBE_LEFT = 386,
    YARD_TUBE_RIGHT = 387,
    YARD_CENTRIFUGE = 388,
    YARD_ACCEL_RING3 = 389,
    YARD_CONTAINER = 390,
    YARD_ASTEROID01 = 391,
    YARD_ASTEROID02 = 392,
    YARD_ASTEROID03 = 393,
    YARD_JUNK_FIRST = 394,
    YARD_JUNK_LAST = 403,
    YARD_JUNK_BLOCK = 404,
    YARD_MOLTEN_BLOCK = 405,
};
// Checkpoints per lap by mode.
int32_t Yard_CheckpointsPerLap(int32_t mode);

// Creates one course object at a world position and orientation: its model loaded on demand, a
// free slot of its genus, at rest, no owner, in the course's flight group; the launcher rings
// armed from their model's weapon groups. 0xFFFF when the model or a slot is missing.
int32_t Yard_SpawnObjectAtWorldPos(int32_t type, int32_t x, int32_t y, int32_t z, int32_t heading, int32_t pitch);
// Creates an object joined to a point of the parent (mount 0 its inlet, 1 its outlet, 2 and 3
// its side point) so that the child's own outlet (mounts 0, 3) or inlet (1, 2) lies on it.
// Orientation mode 0 takes the heading and pitch as given, 1 adds them to what the parent hands
// on, others keep that. 0xFFFF for a missing parent or a failed creation.
int32_t Yard_SpawnChildAtMount(int32_t type, int32_t parent, int32_t mount, int32_t heading, int32_t pitch,
                               int32_t orientation_mode);
// The same joined at the parent's outlet, as every ring, tube, room and chute part is.
int32_t Yard_SpawnChildAtOutlet(int32_t type, int32_t parent, int32_t heading, int32_t pitch, int32_t orientation_mode);
// A point of a model (three model coordinates) in world for the object in `slot`.
void Yard_ModelPointInWorld(int32_t slot, const int32_t point[3], int32_t out[3]);
// The named point of the object's model in world (the object's position for a model without it,
// zeros for no object): YARD_POINT_MARKER0 + n is marker point n.
enum { YARD_POINT_INLET, YARD_POINT_OUTLET, YARD_POINT_SIDE, YARD_POINT_CENTRE, YARD_POINT_MARKER0 };
void Yard_ObjectPointInWorld(int32_t slot, int32_t which, int32_t out[3]);
// A new junk block at the compactor's dock; its slot, or 0xFFFF.
int32_t Yard_SpawnJunkBlockAtChamberDock(void);
// A drifting rubble chunk in that rubble slot; its object slot, or 0xFFFF.
int32_t Yard_SpawnRubbleChunkAtWorldPos(int32_t index, int32_t x, int32_t y, int32_t z);
// The course of modes 3 to 7; called by the set-up.
void Yard_BuildAdvancedChallengeCourse(void);
// The race logic of one step; the tick calls it.
void Yard_UpdateChallengeProgressAndScoring(int32_t ticks);
// The machinery of the course by name, each one step of t ticks: the compactor (it opens in
// 50-tick quanta to its open positions, closes once it has caught 7 chunks, crushes them and
// reopens 200 ticks later), the junk blocks it lets out towards the smelting room, a rubble chunk
// down the chute every 3,000 ticks, and the chunks falling and drawn into the compactor.
void Yard_UpdateRubbleChunkMotion(int32_t ticks);
void Yard_UpdateCompactorCycle(int32_t ticks);
void Yard_UpdateSmeltingJunkStates(int32_t ticks);
void Yard_UpdatePeriodicRubbleSpawner(int32_t ticks);
// The compactor's jaws (meshes 1-4) open to these rotation bytes; meshes 5 and higher rest at 0.
enum { YARD_COMPACTOR_LIMITS = 8 };
extern const uint8_t g_yardCompactorMeshOpenLimits[YARD_COMPACTOR_LIMITS];
// 1 when the point lies strictly inside the compactor's box, bounded on each axis by its marker
// points 0 and 2 in either order: the crush test and the caught test share it.
int32_t Yard_IsInsideCompactorBox(int32_t x, int32_t y, int32_t z);
// Turns the object towards the point (the short way round, 18 or 36 angle units a tick of `rate`),
// speeds it up to 100 when it points there and hardly drifts, else slows it; the octagonal
// distance to the point, also left in g_approxDist.
int32_t Yard_SteerTrackedObjectTowardPoint(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t rate);
// The far half of the machinery, each one step of t ticks. The smelting room turns its six turret
// meshes (3-8) in 40-tick quanta and fires two laser bolts a quantum from them, from the turret's
// weapon hardpoint (rack n - 3), at the first racer within 7,168 whose pitch from the muzzle is
// near straight down the room, unless the turret's gate mesh (2 for turrets 3-5, 10 for 6-8) is
// shot away or no projectile slot is free. The laser slot n - 3 of the room records the turret
// and the rack's mesh byte (read as "the hardpoint's byte").
void Yard_UpdateSmeltingRoomTurrets(int32_t ticks);
// The centrifuge's three arms in 10-tick quanta: idle, extending (mesh 8, 7, 6 to 54), spinning up
// to 800 - 10 i, spinning, spinning down (held at 200 until the spin byte of mesh 3, 4, 12 reaches
// 231, then at 50) and retracting; after each spin a molten block drops at the arm's spawn point.
// The arm's angle is kept within one turn (the spin byte and the drawn turn are the same).
void Yard_UpdateCentrifugeMechanisms(int32_t ticks);
// One step of every molten block: falling until it meets the centrifuge (hit code 14), rising to
// its centre, following the side-2 checkpoints (texture frames 2 and 3 past checkpoints 9 and 19),
// then into the container, where it is removed.
void Yard_UpdateCentrifugeContainerStates(int32_t ticks);
// The launcher rings among checkpoints 0-28 of side 2 (AccelRing2 and AccelRing3) and of side 1
// (any but a plain AccelRing) fire at the nearest racer within 7,999 of the next checkpoint's
// point every 100 ticks; a shot-away launcher re-arms only with two or more players, once its
// re-arm timer has run out. A ring with no launchers fires nothing.
void Yard_UpdateAccelRingLaunchers(int32_t ticks);
void Yard_UpdateSecondaryAccelRingLaunchers(int32_t ticks);

// 1 when the object is drawn (and lit) for the local player in the course: only the part of the
// course around the player's stage, with a distance limit by the detail setting. Objects that
// are not course structures are always drawn. Callers ask only while the course runs.
int32_t Yard_ShouldRenderChallengeObject(int32_t slot);
// The type-level part of that rule alone, without any distance: 1 when the local player's stage
// shows the type at the detail setting.
int32_t Yard_IsObjectTypeVisibleForCurrentCourseState(int32_t type);

// The course's collision rules; callers ask only while the course runs.
// 1 when the pair is never entered in a candidate list: two players' craft with collisions off,
// course structures, and junk against the rooms and rings.
int32_t Yard_ShouldSuppressProximityPair(int32_t a, int32_t b);
// A contact of mover a with b (hit code: mesh + 1, 0xFFFF a box hit): 0 when nothing more
// follows, 1 when the caller answers it with a surface ricochet.
int32_t Yard_HandleChallengeObjectCollision(int32_t a, int32_t b, int32_t hit);
// The same for a player's craft: it slows to three quarters and takes the course's damage.
int32_t Yard_HandlePlayerChallengeObjectCollision(int32_t craft, int32_t other, int32_t mesh);
// A player's laser on another player's craft: the hit craft slows to two thirds; a carrier of
// Botrix drops it and the shooter is ordered to pick it up.
void Yard_HandleBotrixCarrierLaserHit(int32_t laser, int32_t hit_craft);
