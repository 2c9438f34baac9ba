#include "hangar/yard.h"

#include "mission/targeting.h"

int32_t g_yardSelectedCraftType;

// Does nothing until the obstacle course is built.
void Yard_InitChallengeScene(void) {}
// Does nothing until the obstacle course is built.
void Yard_UpdateChallengeTick(int32_t ticks) { (void)ticks; }
int32_t Yard_AnyPlayerFinished(void) { return 0; }
void Yard_GetPlayerCourseResults(int32_t player, int32_t *result, float *seconds)
{
    (void)player;
    if (result) *result = 0;
    if (seconds) *seconds = 0;
}
int32_t g_yardChallengeMode;
YardPlayerCourseRecord g_yardPlayerCourseRecords[8];
int32_t Yard_GetPlayerCourseObjectiveSlot(int32_t player) { return (void)player, 0xFFFF; }
void Yard_TargetCurrentObjective(int32_t player) { Player_SetTarget(-1, player); }
void Yard_PickUpBotrixObjective(int32_t player) { (void)player; }

int32_t g_yardRecoveryStandInSlot = -1;
int32_t g_yardPlayerRespawnSecond[8];
void Yard_SavePlayerRecoveryState(int32_t craft_slot) { g_yardRecoveryStandInSlot = craft_slot; }
int32_t g_yardFinishPlacementMessagePending, g_yardFinishPlacementResultCode;
