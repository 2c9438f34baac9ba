// The family room and its monitor's pages of the pilot's service record: page 0 the tour record, page 1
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

// ---- The room: its picture with the trophies, the robot, the monitor and the doors ----
// FamilyTransportRoom_Update and FamilyTransportRoom_Exit are its screen callbacks; the concourse
// installs them. Game thread only.

enum {
    FAMILY_MODE_ROOM = 0,
    FAMILY_MODE_MONITOR = 1,     // the record pages and the inbox, both bars open
    FAMILY_MODE_TROPHY = 2,      // a trophy's picture with its award text
    FAMILY_MODE_MEDAL_CASE = 3,  // the medal case close-up
    FAMILY_MODE_RANK = 4,        // the rank insignia picture
    FAMILY_PAGE_TOUR = 0,
    FAMILY_PAGE_FAMILY = 1,
    FAMILY_PAGE_COMBAT = 2,
    FAMILY_PAGE_EMAIL = 3,
    FAMILY_PAGE_NONE = 4,
    FAMILY_GO_NOWHERE = 0,
    FAMILY_GO_CONCOURSE = 1,
    FAMILY_GO_COMBAT_SIM = 3,
    FAMILY_GO_BRIEFING = 4,
    FAMILY_REMARK_DELAY = 48,  // frames from the end of the first remark to the second
    FAMILY_NO_MORE_REMARKS = 9999,
    FAMILY_TROPHY_MISSIONS = 100,  // mission ids the trophy tables and the skip key know
    FAMILY_AWARD_TEXTS = 100,
    FAMILY_AWARD_TEXT_BYTES = 1024,
    FAMILY_DETAIL_TITLE_BYTES = 256,
    FAMILY_DETAIL_PATH_BYTES = 260,
    FAMILY_BATTLE_ZOOM_SLOTS = 7,  // close-up places of the battle medals; later medals stay out of it
    FAMILY_VANTREL_SPRITES = 6,    // a crescent level above this shows six
};

// One entry of "frontres\medals\familyawards.txt": the award id and its text.
struct FrontendFamilyAwardText {
    int32_t awardId;
    char text[FAMILY_AWARD_TEXT_BYTES];
};
static_assert(sizeof(FrontendFamilyAwardText) == 1028, "award text entry");
extern FrontendFamilyAwardText g_frontendFamilyAwardTexts[FAMILY_AWARD_TEXTS];
extern int32_t g_frontendFamilyAwardTextCount;
extern int32_t g_frontendFamilySelectedAwardTextIdx;

extern int32_t g_frontendFamilyDetailMode;                // FAMILY_MODE_*
extern int32_t g_familyTransportRoomPageOrRevealCounter;  // mode 1 the page, modes 2-4 the title's reveal
extern int32_t g_familyTransportRoomPendingTransition;    // FAMILY_GO_*
extern int32_t g_frontendFamilyMekeyeVoiceTimer;          // 0-48, or FAMILY_NO_MORE_REMARKS
extern char g_frontendFamilyDetailTitle[FAMILY_DETAIL_TITLE_BYTES];
extern char g_frontendFamilyDetailImagePath[FAMILY_DETAIL_PATH_BYTES];
extern uint32_t g_familyTransportRoomLabelColor;  // packed (96, 12, 12), behind the hover labels
// By mission id: the close-up picture under "frontres\medals\" (null for none), and whether the
// mission's medal in the room can be clicked.
extern const char *const g_familyTrophyPictures[FAMILY_TROPHY_MISSIONS];
extern const uint8_t g_familyTrophyClickable[FAMILY_TROPHY_MISSIONS];
// Close-up places of the battle medals 0-6.
extern const int16_t g_familyBattleZoomX[FAMILY_BATTLE_ZOOM_SLOTS], g_familyBattleZoomY[FAMILY_BATTLE_ZOOM_SLOTS];

// 0 to go on; 1 when the escape handling ended the front end.
int FamilyTransportRoom_Update(int32_t frame_counter);
// Frees what the visit loaded and clears the pilot's award notice and last narrator comment.
void FamilyTransportRoom_Exit(int32_t frame_counter);
// The current mode's picture into the back buffer and again into the off-screen surface; 1.
int FrontendFamily_DrawRoomBackground(void);
// The room picture with its trophies, and the medal case close-up, into the current target; 1.
int FamilyTransportRoom_DrawNormalBackgroundLayer(void);
int FamilyTransportRoom_DrawMedalCaseZoomLayer(void);
// 0 without a mission list; else nonzero while the cursor is over a trophy (mode 0) or a
// close-up (mode 3). A click opens the trophy's picture.
int FrontendFamily_HandleTrophyHotspots(void);
// Starts a robot remark on the wave stream: flag 0 the entry remark, any other the delayed one.
// Nonzero when one started or nothing more is to be tried. The squadron remarks N01MC01-03 are
// read from "wave\frontend\", where every other N01MC remark lies: of the two folders the
// family remark's could mean, that is the one its siblings share. A path too long for its
// buffer is not played.
int FrontendFamily_PlayMekeyeVoiceLine(int32_t flag);
// Reads the award texts (none when the file is missing); 0.
int FrontendFamily_LoadAwardTextList(void);
void FrontendFamily_FreeAwardTextList(void);
// The monitor's animated sprite at its place; 1. The update draws the same inline.
int FrontendFamily_DrawEmailMonitor(int32_t frame_counter);
// The two bars, the page buttons of the monitor and the way back; 1.
int FrontendFamily_DrawSidebarsAndStatsControls(void);
