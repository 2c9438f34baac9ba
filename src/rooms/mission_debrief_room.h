// The debriefing room the front end enters after a flight: its first frame (results, cutscenes,
// music, the tour dialog, the award to celebrate), the award ceremony, the narration part after
// part, the pages and tab bar, the buttons that lead on with their confirmations, the session's
// packets, and the way out through the closing side bars. Game thread only.
#pragma once

#include <stdint.h>

enum {
    DEBRIEF_ACTION_NONE = 0,
    DEBRIEF_ACTION_CONCOURSE = 1,
    DEBRIEF_ACTION_FLY_AGAIN = 4,
    DEBRIEF_ACTION_COMBAT_SETUP = 5,
    DEBRIEF_ACTION_SKIP = 7,
    DEBRIEF_AWARD_CRESCENT_BIT = (int32_t)0x80000000u,
};

extern int32_t g_debriefAction;
// 0 overview, 1 statistics, 2 results, 3 hints.
extern int32_t g_briefingTab;
// Low 31 bits the medal number (1-20, 0 none), bit 31 a new crescent level.
extern int32_t g_pendingAward;
// The hint text beside g_briefingText; both 4,096 bytes, owned by the room while it is open.
extern char *g_hintsText;
extern int32_t g_debriefDisconnectedFromNetGame;
extern int32_t g_debriefPreCutscenePending;
extern int32_t g_debriefCutsceneSequenceActive, g_debriefCutsceneSequencePhase, g_debriefCutsceneSequenceEndPhase;
// 0 start, 1 showing, 2 done, 3 ceremony movie started.
extern int32_t g_awardCeremonyState;
extern int32_t g_awardCeremonyFrameCounter;
extern uint32_t g_awardCeremonyLabelFillColor;
// The roster's eight ready flags the room clears on entry.
extern int32_t g_mpRosterReadyFlags[8];

// 0 go on; 1 when the escape handler ends the front end.
int MissionDebrief_Update(int32_t frame_counter);
void MissionDebrief_Exit(int32_t frame_counter);
// One frame of the ceremony; frame 0 restarts it. 1.
int MissionDebrief_ShowAwardCeremony(int32_t frame_counter);
// Marks the player of every used per-player record ready in the transport roster; 1.
int MissionDebrief_MarkNetworkPlayersReady(void);
// An interface sound at the datapad volume, when the datapad sounds are on.
void MissionDebrief_PlaySound(const char *name);
// The narration's first part "wave\frontend\B<b>M<m>\W|L<BBMM01>.wav" of the selected mission;
// 1 when it started (kept in g_pendingVoiceWav).
int MissionDebrief_StartNarration(void);
// The next part once the stream has stopped; the chain ends at the first part that is missing.
void MissionDebrief_ContinueNarration(void);
