// The obstacle course challenge.
#pragma once

#include <stdint.h>

extern int32_t g_yardSelectedCraftType;  // the craft type chosen for the course, 0 none
// The obstacle-course challenge being run, 0 none; mission start-up clears it.
extern int32_t g_yardChallengeMode;
void Yard_InitChallengeScene(void);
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

// Records where the racing player's craft is put back. Until the course keeps its start
// records: the last slot given.
void Yard_SavePlayerRecoveryState(int32_t craft_slot);
extern int32_t g_yardRecoveryStandInSlot;
// The second of the course at which each player comes back after abandoning its craft. Until the
// course context is built it stands alone here.
extern int32_t g_yardPlayerRespawnSecond[8];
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
// The course's state for one flight. Until the course is built it holds the players' progress
// alone, all zero (every player at stage 0).
struct YardContext {
    YardPlayerProgress players[8];
};
extern YardContext g_yardContext;
// Course objects by slot, 0xFFFF absent; none exist until the course builds them.
extern int32_t g_yardAdvancedCourseTubeFirstObjIdx, g_yardAdvancedCourseTubeLastObjIdx, g_yardAccelRingCullAnchorObjIdx;

// 1 when the object is drawn (and lit) for the local player in the course: only the part of the
// course around the player's stage, with a distance limit by the detail setting. Objects that
// are not course structures are always drawn. Callers ask only while the course runs.
int32_t Yard_ShouldRenderChallengeObject(int32_t slot);
