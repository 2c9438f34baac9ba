// The mission briefing screen: the animated map driven by the briefing script with its play,
// pause, step and rewind buttons, the text view read by the narrator, the launch and back
// choices behind the side bars, and the launch countdown of a network game. Game thread only.
#pragma once

#include <stdint.h>

#include "frontend/frontend_draw.h"

enum {
    BRIEFING_PENDING_NONE = 0,
    BRIEFING_PENDING_JOIN_SCREEN = 1,
    BRIEFING_PENDING_LAUNCH = 2,
    BRIEFING_PENDING_SETUP = 3,  // 3 and 4
    BRIEFING_PENDING_SETUP_B = 4,
    BRIEFING_PENDING_CONCOURSE = 5,
    BRIEFING_LAUNCH_COUNTDOWN_MS = 120000,
    BRIEFING_PACKET_COUNTDOWN = 101,
    BRIEFING_PACKET_LAUNCH = 112,
    BRIEFING_PACKET_HOST_BACK = 83,
    BRIEFING_PACKET_CLIENT_BACK = 71,
    BRIEFING_READY_PLAYERS = 8,
};

extern int32_t g_missionBriefingTextViewActive;  // 0 map view, 1 text view
extern int32_t g_missionBriefingPendingExitAction;
extern int32_t clipBottomAdjust;  // the text view's revealed characters
extern int32_t g_missionBriefingLaunchCountdownMs;
extern uint32_t g_missionBriefingLastTickMs;
extern uint32_t g_missionBriefingTickNowMs;
extern int32_t g_missionBriefingLastCountdownSecondSent;
extern int32_t g_missionBriefingLaunchSent;
extern int32_t g_missionBriefingReadyPlayers[BRIEFING_READY_PLAYERS];
extern int32_t g_missionBriefingReadyPlayerCount;
// The narrator file playing is the rooms' g_pendingVoiceWav (rooms.h); the text view steps its
// last digit before ".wav".
extern int32_t g_frontendChatTeamOnly;
extern int32_t g_frontendSinglePlayerFlight;

// 0 to go on, 1 when the Escape handling ended the front end.
int MissionBriefing_Update(int32_t frame_counter);
void MissionBriefing_Exit(int32_t frame_counter);
int MissionBriefing_DrawPlaybackControls(void);
int MissionBriefing_DrawTextPage(void);
// The wave stream's result; 0 when the selected mission's battle or mission number is not 0-99.
int MissionBriefing_PlayNarrationSequenceStart(void);
// The voice of caption `text_index` of the selected mission.
void MissionBriefing_PlayTextBlockVoice(int32_t text_index);
// Empty the briefing's 128 titles and 128 texts.
void BriefingText_FreeAllocatedBuffers(void);
int BriefingText_FreeAllocatedBuffersExit(void);
int MissionBriefing_DrawMapViewport(const FrontendRect *map, const FrontendRect *clip, int32_t flag);
int MissionBriefing_HandleMapMouseInput(const FrontendRect *map, const FrontendRect *clip, int32_t flag);
int BriefingMap_MouseInputStub(void);
int MissionBriefing_HandleFlyPacketStub(void);
