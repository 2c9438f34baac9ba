// The fighting code: the combat target searches, the orders that pick a craft's own target and
// fire its guns and warheads, and the turret gunnery and missile defence of large craft. All of
// it works on the craft of the AI context; the weapons code fires what these choose.
#pragma once

#include <stdint.h>

enum {
    PAIFIGHT_SEARCH_CAPACITY = 0x01,
    PAIFIGHT_SEARCH_REMAINING = 0x02,
    PAIFIGHT_SEARCH_ORDER_RANGE = 0x04,
    PAIFIGHT_SEARCH_TURRET_RANGE = 0x10,
    PAIFIGHT_SEARCH_TURRET = 0x20,
    PAIFIGHT_SEARCH_TURRET_ORIGIN = 0x40,
    PAIFIGHT_SEARCH_HEAVY_TURRET = 0x50,  // exactly this value
};

extern int32_t g_aiEscortCandidateFgIdx;
extern int32_t g_paifightSearchOriginX, g_paifightSearchOriginY, g_paifightSearchOriginZ;
// One byte per craft slot and set: index slot × 2 + set number (0 or 1).
enum { PAIFIGHT_CANDIDATE_SLOTS = 4096 };
extern uint8_t g_paifightGunnerTargetCandidateSet[PAIFIGHT_CANDIDATE_SLOTS * 2];
extern const int32_t g_aiFighterShootMaxRangeBySkill[3];
extern const uint8_t g_aiFighterShootLinkSlot3ValueBySkill[3];
extern const int32_t g_aiWarheadThreatRangeBySkill[3];
// Candidate searches made since the counter was last cleared (benchmarks read it).
extern uint32_t g_paifightSearchCount;

// Searches on a pair of clauses (kind 1, value 1, OR flag, kind 2, value 2); -1 for none or an
// empty pair. The "FromOrder" forms try clauses 3 and 4 of the order slot, then 1 and 2.
int32_t paifight_FindNearestAttackOrderTarget(uint8_t type_a, uint8_t value_a, uint8_t or_flag, uint8_t type_b,
                                              uint8_t value_b);
int32_t paifight_FindAttackOrderTargetFromOrder(int32_t slot, int32_t region);
int32_t paifight_FindNearestAttackerOfMatchingTarget(uint8_t type_a, uint8_t value_a, uint8_t or_flag, uint8_t type_b,
                                                     uint8_t value_b);
int32_t paifight_FindAttackerOfOrderTargetFromOrder(int32_t slot, int32_t region);
int32_t paifight_FindNearestUninspectedOrderTarget(uint8_t type_a, uint8_t value_a, uint8_t or_flag, uint8_t type_b,
                                                   uint8_t value_b);
int32_t paifight_FindInspectOrderTargetFromOrder(int32_t slot, int32_t region);
// Also makes the found craft the controller's picked target.
int32_t paifight_FindNearestEscortLeaderTarget(uint8_t type_a, uint8_t value_a, uint8_t or_flag, uint8_t type_b,
                                               uint8_t value_b);
int32_t paifight_FindEscortLeaderTargetFromOrder(int32_t slot, int32_t region);
// -1 for none; otherwise the nearest's group is in g_aiEscortCandidateFgIdx.
int32_t paifight_searchforclosestingroup(uint8_t type_a, uint8_t value_a, uint8_t or_flag, uint8_t type_b,
                                         uint8_t value_b);
// From the search origin, which the caller sets with searchForDisable; nothing beyond 0x10000.
int32_t paifight_FindNearestMatchingTargetFromOrigin(uint8_t type_a, uint8_t value_a, uint8_t or_flag, uint8_t type_b,
                                                     uint8_t value_b, int32_t line);
// Counts over every region; -1 for none.
int32_t paifight_CountRemainingOrderTargets(uint8_t type_a, uint8_t value_a, uint8_t or_flag, uint8_t type_b,
                                            uint8_t value_b);
int32_t paifight_CountHiddenInspectTargets(uint8_t type_a, uint8_t value_a, uint8_t or_flag, uint8_t type_b,
                                           uint8_t value_b);
int32_t paifight_HasFutureFgTargets(uint8_t type_a, uint8_t value_a, uint8_t or_flag, uint8_t type_b, uint8_t value_b);
int32_t paifight_OrderSlotHasRemainingTargets(int32_t slot, int32_t region);
int32_t paifight_OrderSlotHasFutureTargets(int32_t slot, int32_t region);
int32_t paifight_OrderSlotCanTarget(int32_t slot, int32_t region);
// Few enough craft attack the target already; the mode is the attack search's candidate count,
// 0 for the uninspected search, 255 for the others.
int32_t paifight_TargetHasAttackCapacity(int32_t target, int32_t mode);
// 1: every search takes its straightforward walk, without the per-search attacker counts, early
// stops and the outward sweep of the attack search (src/ai/pai_sweep.h) that give the same
// choices faster; the differential test compares the two.
void paifight_UseReferenceSearches(int on);
// Around one AI step (pai_UpdateAllCraftAI): the searches inside may keep what only the writers
// that mark their changes alter (mission/object.h g_objectLinkOrOwnerWrites) for the whole step.
void paifight_BeginStep(void);
void paifight_EndStep(void);
int32_t paifight_SelectTargetComponentMesh(int32_t target);
// Some launcher of warhead system 0 or 1 of the craft still has warheads.
struct CraftRecord;
int32_t paifight_WarheadSystemArmed(const CraftRecord *c, int32_t system);
int32_t paifight_CanCountStunwaveAsRocket(int32_t target, int32_t warhead_type, int32_t wanted_class,
                                          int32_t no_target);

// The order handlers (slots 5, 9, 13, 14, 18, 23, 57, 59 and 6, 7, 8 of the order table).
int32_t paifight_fightershootorder(void);
int32_t paifight_scanfortargetorder(void);
int32_t paifight_coverleaderorder(void);
int32_t paifight_followleadatkorder(void);
int32_t paifight_checkescortorder(void);
int32_t paifight_escorttargetorder(void);
int32_t paifight_scanforplayertargettypeorder(void);
int32_t paifight_scanforplayerinspecttypeorder(void);
int32_t paifight_gunnerselfdefenseorder(void);
int32_t paifight_gunneroffenseorder(void);
int32_t paifight_missiledefenseorder(void);

void paifight_BuildGunnerTargetCandidateSet(uint8_t type_a, uint8_t value_a, uint8_t or_flag, uint8_t type_b,
                                            uint8_t value_b, int32_t set);
int32_t paifight_FindNearestGunnerTargetInCandidateSet(uint8_t type_a, uint8_t value_a, uint8_t or_flag, uint8_t type_b,
                                                       uint8_t value_b, int32_t set);
