// The obstacle course challenge.
#pragma once

#include <stdint.h>

extern int32_t g_yardSelectedCraftType;  // the craft type chosen for the course, 0 none
// The obstacle-course challenge being run, 0 none; mission start-up clears it.
extern int32_t g_yardChallengeMode;
void Yard_InitChallengeScene(void);
// The course's per-step tick. Until the race logic is built it only advances the course timers.
void Yard_UpdateChallengeTick(int32_t ticks);
// 1 once a player has finished the course; 0 until the course keeps its players' results.
int32_t Yard_AnyPlayerFinished(void);
// The player's course result (an integer and a time); 0 and 0 until the course keeps results.
void Yard_GetPlayerCourseResults(int32_t player, int32_t *result, float *seconds);
// The slot of the player's current course objective (its checkpoint's, by its phase), 0xFFFF
// none. Until the course keeps its checkpoints: none.
int32_t Yard_GetPlayerCourseObjectiveSlot(int32_t player);
// The o key in the course: the player's current objective becomes its target. Until the course
// keeps its checkpoints: the target is cleared.
void Yard_TargetCurrentObjective(int32_t player);
// Space in a pick-up challenge: targets the course's pick-up objective and orders the pick-up.
// Until the course keeps its objectives: nothing.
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

// A player's obstacle-course record as the MFD pages read it: the end and run-finished flags,
// the final and start times in seconds, the count done and to do, and for the race scoreboard
// the ranking value, the timed flag and the score. The course fills it once it keeps results.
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
extern YardPlayerCourseRecord g_yardPlayerCourseRecords[8];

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
static_assert(sizeof(YardRubbleSlot) == 8 && sizeof(YardCheckpoint) == 44, "course tables");
// The course's state for one flight, in its order as far as it is kept: the players' progress,
// the compactor, the smelting room, the centrifuge, the rubble and the checkpoints. Until the course is built all zero
// (every player at stage 0, every arm still).
struct YardContext {
    YardPlayerProgress players[8];
    int32_t compactorSlot, compactorState, compactorOpenTimer, compactorAccumulator;
    int32_t smeltingRoomSlot, smeltingTurretMode, smeltingAccumulator, smeltingTurretCounter;
    YardCentrifugeArm centrifugeArms[3];
    int32_t centrifugeAccumulator;
    YardRubbleSlot rubble[20];
    YardCheckpoint checkpoints[2][30];  // side 1, side 2
};
static_assert(sizeof(YardContext) == 8 * 92 + 32 + 3 * 24 + 4 + 20 * 8 + 60 * 44, "course context head");
extern YardContext g_yardContext;
// Game ticks since the last course chatter and since the last Botrix bump sound; the course's
// step advances both outside re-simulation.
extern int32_t g_yardChallengeEventTimer, g_yardBotrixBumpSfxTimer;
// Course objects by slot, 0xFFFF absent; none exist until the course builds them.
extern int32_t g_yardAdvancedCourseTubeFirstObjIdx, g_yardAdvancedCourseTubeLastObjIdx, g_yardAccelRingCullAnchorObjIdx;

// 1 when the object is drawn (and lit) for the local player in the course: only the part of the
// course around the player's stage, with a distance limit by the detail setting. Objects that
// are not course structures are always drawn. Callers ask only while the course runs.
int32_t Yard_ShouldRenderChallengeObject(int32_t slot);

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
