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
