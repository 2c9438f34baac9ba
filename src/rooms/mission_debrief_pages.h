// The debriefing's four pages and its tab bar: the mission overview (placings and the two kill
// rankings), the player statistics (a scrolling report with logo tallies), the results text and
// the hints, and the side bars' animation with the tab buttons. Game thread only.
#pragma once

#include <stdint.h>

enum {
    DEBRIEF_PAGE_OVERVIEW = 0,
    DEBRIEF_PAGE_STATISTICS = 1,
    DEBRIEF_PAGE_RESULTS = 2,
    DEBRIEF_PAGE_HINTS = 3,
    DEBRIEF_PAGES = 4,
    // A results or hints text of this many lines gets a scroll bar.
    DEBRIEF_SCROLLED_TEXT_LINES = 19,
    DEBRIEF_LOGO_MAX = 64,
};

extern int32_t g_debriefMissionOverviewRowCount, g_debriefMissionOverviewScrollOffset;
extern int32_t g_debriefStatsTotalRows, g_debriefStatsScrollOffset, g_debriefStatsPageNeedsRebuild;
extern int32_t g_debriefMissionHintsScrollOffset;
extern int32_t g_debriefTextRevealFrame;
extern int32_t g_debriefPlayerKillsByMissionType, g_debriefNonPlayerKillsByMissionType;
extern int32_t g_debriefTotalKillsSharedByMissionType, g_debriefAssistTotalByMissionType;
extern int32_t g_debriefLossesToPlayerPilotsTotal, g_debriefLossesToNonPlayerPilotsTotal;
extern int32_t g_debriefHasPlayerKillsByRating, g_debriefHasCraftKillsByTypeSection;
extern int32_t g_debriefHasLossesFromPlayersSection;

// 1 while the left bar is open (its tabs drawn), else 0; animates both side bars.
int MissionDebrief_DrawTabBar(void);
int MissionDebrief_DrawMissionOverviewPage(int32_t frame_counter);
// 1, or 0 in a networked session when no per-player record is the local player's.
int MissionDebrief_DrawPlayerStatisticsPage(void);
// 0 when there is no text to show, else 1.
int MissionDebrief_DrawMissionResultsPage(void);
int MissionDebrief_DrawMissionHintsPage(void);

// The pages the tab bar shows, bottom tab first; their count.
int32_t MissionDebrief_ShownTabs(int32_t pages[DEBRIEF_PAGES]);
// Place (from 0) of the team at a position of the sorted list: the first position with its key.
int32_t MissionDebrief_TeamPlace(int32_t position);
// Logos of a (full, half) pair for a sprite w wide: the x of each full logo drawn, and the half
// logo's x in *half_x (-1 when none is drawn); the count of full logos.
int32_t MissionDebrief_LayoutLogoTally(int32_t full, int32_t half, int32_t w, int32_t xs[DEBRIEF_LOGO_MAX],
                                       int32_t *half_x);
