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
