// Target selection: a player's target and sub-target, cycling through the active region's
// objects, the object in sight, the nearest enemy, attacker and objective, and the view cone
// score that weapons fire and the HUD's threat indicators share.
#pragma once

#include <stdint.h>

// The last approximate range (g_targetRangeScore, ai/pai.h) and angle score (0xFFFF none) that
// the scoring left.
extern uint16_t g_targetAngleScore;

// Sets the player's target with its sub-target; a broken targeting computer refuses (message 93).
void Player_SetTarget(int32_t slot, int32_t player);
// Drops a target that is gone, exploding, hidden or dead, or that a broken computer cannot hold.
void Player_ValidateCurrentTargets(int32_t player);
// Every taking-part player in its own region; the last such region stays current.
void Player_ValidateAllCurrentTargets(void);
// The next slot after `start` by `step` (+1 or -1, wrapping over the region) of the IFF kind
// (0 any, 1 own team, 2 friendly, 3 hostile, 4 human-flown, 5 neutral) and filter bits (1 skip
// genus 8, 2 skip the static range, 4 skip projectiles); 0xFFFF none.
int32_t Player_CycleTarget(int32_t start, int32_t step, int32_t player, int32_t kind, int32_t filter);
int32_t Player_CycleTargetAnyIFF(int32_t start, int32_t step, int32_t player);
// The nearest object in the player's cone, else the one nearest the line of sight (angle score
// below 50, 249 in the map view); 0xFFFF none. May refine the current target's sub-target.
int32_t Player_PickTargetInSight(int32_t player);
int32_t Player_FindNearestEnemyFighter(int32_t player, int32_t skip);
int32_t Player_FindAttackerOfTarget(int32_t target, int32_t skip);
int32_t Player_FindNearestObjective(int32_t selector, int32_t player);
// 1 when the object (or its component mesh, 0xFFFF the whole) lies in the player's cone; leaves
// g_targetRangeScore and g_targetAngleScore.
int32_t Targeting_ScoreCandidate(int32_t slot, int32_t in_sight, int32_t player, int32_t mesh);
// Size of the object's target box: the model definition's mean extent, else the type's size.
uint32_t Targeting_GetObjectBoxExtent(int32_t slot);
// 1 when the mesh stands for its damageable component (the first of its target id and mesh type).
int32_t Craft_IsSelectableDamageComponentMesh(int32_t object_type, int32_t mesh);
