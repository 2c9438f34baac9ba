// The family room monitor's pages of the pilot's service record: page 0 the tour record, page 1
// the family record, page 2 the combat-simulator record, drawn each frame onto the back buffer.
#pragma once

#include <stdint.h>

// Totals kept between frames, rebuilt on the first frame after a page reset
// (`g_frontendFamilyPageResetPending`): shared kills and assists of pages 0 and 1, and the row
// count of the page shown.
extern int32_t g_statsSharedKills[2];
extern int32_t g_statsAssists[2];
extern int32_t g_statsPageRowCount;
extern int32_t g_statsCraftScrollOffset;
extern int32_t g_combatRecordScrollOffset;
extern int32_t g_combatRecordSharedKills, g_combatRecordAssists;
extern int32_t g_combatRecordPlayerPilotKills, g_combatRecordSharedPlayerPilotKills;
extern int32_t g_combatRecordNpcPilotKills, g_combatRecordSharedNpcPilotKills;
extern int32_t g_combatRecordLossesToPlayerPilots, g_combatRecordLossesToNpcPilots;
extern int32_t g_combatRecordHasCraftRows, g_combatRecordHasPlayerRatingKills, g_combatRecordHasPlayerRatingLosses;

// Draws page 0, 1 or 2; 1, or 0 for page 2 while the pilot has no name.
int FamilyTransportRoom_DrawPilotStatsPage(int32_t page);
// The combat-simulator page; 0 (nothing drawn) while the pilot has no name.
int FamilyTransportRoom_DrawCombatSimulatorRecordPage(int32_t page);
