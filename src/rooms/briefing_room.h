// The tour's briefing room: the session of the current tour mission, the narrator's
// introduction and a short movie, then the briefing page with the squadron logo and the order of
// battle (or, for the family narrator's missions, the order of battle with a revealed briefing
// text) while the spoken briefing plays part by part; it leads to the mission briefing screen.
// Tour missions 50 to 52 skip the room and launch at once. Game thread only.
#pragma once

#include <stdint.h>

#include "frontend/frontend_draw.h"

enum {
    BRIEFING_DIRECT_LAUNCH_FIRST = 50,
    BRIEFING_DIRECT_LAUNCH_LAST = 52,
    BRIEFING_WAV_PATH_BYTES = 256,
    OOB_CRAFT_COUNTERS = 512,
    OOB_ROW_TEXT_BYTES = 300,
    OOB_MAX_ROWS = 512,
    MISSION_KIND_FAMILY = 7,  // missions told by the family narrator
};

// The room's states; see BriefingRoom_Update.
enum {
    BRIEFING_STATE_NARRATION_WAIT = 0,
    BRIEFING_STATE_MOVIE = 1,
    BRIEFING_STATE_PAGE_OPEN = 2,
    BRIEFING_STATE_PAGE = 3,
    BRIEFING_STATE_PAGE_CLOSING = 4,
    BRIEFING_STATE_TO_BRIEFING_SCREEN = 5,
    BRIEFING_STATE_NARRATION = 6,
    BRIEFING_STATE_COMMENT = 7,
    BRIEFING_STATE_COMMENT_WAIT = 8,
    BRIEFING_STATE_FOLLOW_UP = 9,
    BRIEFING_STATE_FOLLOW_UP_WAIT = 10,
    BRIEFING_STATE_BACKGROUND = 11,
};

extern int32_t g_briefingRoomState;
extern int32_t g_briefingRoomStateFrameCounter;  // also the line position of the closing effect
extern int32_t g_briefingRoomRevealCount;        // frames since the page opened
extern int32_t g_briefingRoomSquadLogoX, g_briefingRoomSquadLogoY;
extern char g_briefingNarrationWav[BRIEFING_WAV_PATH_BYTES];
extern int32_t g_oobCraftCounts[OOB_CRAFT_COUNTERS];
extern int32_t g_oobEntryCount;
extern int32_t g_oobMaxWidth;

// Update and exit callbacks; the update returns 1 when the player quits through Escape.
int BriefingRoom_Update(int32_t frame_counter);
void BriefingRoom_Exit(int32_t frame_counter);
// Session, briefing text, order of battle and voice paths of the current tour mission; 1.
int BriefingRoom_PrepareTourBriefing(void);
int BriefingRoom_ComputeOrderOfBattle(void);
int BriefingRoom_DrawOrderOfBattle(const FrontendRect *rect, int32_t reveal);
int BriefingRoom_DrawMissionBriefingTextReveal(int32_t reveal);
// The direct launch's session set-up without the ready screen; 1.
int BriefingRoom_SetupCurrentMissionSession(void);

// One row of the order of battle as a reveal count shows it.
struct OobShownRow {
    char text[OOB_ROW_TEXT_BYTES];
    int32_t shown;  // characters revealed
    int32_t y;
};
// The rows the rectangle shows at reveal count R (at least one row fits a page); the count.
int32_t BriefingRoom_LayoutOrderOfBattle(const FrontendRect *rect, int32_t reveal, OobShownRow *out, int32_t capacity);
// Pages the order of battle takes: 1 when every row fits.
int32_t BriefingRoom_OrderOfBattlePageCount(int32_t rows, int32_t rect_height);
// "wave\frontend\...\N<D>.wav" and "...\S<D>.wav" of battle B, mission N; empty for numbers
// outside 0-99.
void BriefingRoom_BuildVoicePaths(int32_t battle, int32_t mission, char *narration, char *spoken, int32_t capacity);
// The next spoken part: the number before ".wav" raised by one; 0 when the name has none.
int BriefingRoom_NextVoicePart(char *path);
