/*
 * Guards the game's music calls and passes them to the music engine. Music_Init brings the engine
 * up and sets g_musicInitialized last; until then the calls that play, pause, stop or update music
 * do nothing in the engine. Lasting states are checked against one table and one-off sequences
 * against another before the engine sees an id, and sequences must also pass region, repeat and
 * cooldown tests. Those tests rest on file-wide variables that Music_ResetState clears at
 * start-up. Music_Update has to be called repeatedly while music is up, since it drives the stream
 * refills and the script.
 */
#include "audio/music.h"

#include "audio/melvox.h"
#include "audio/mxgroup.h"
#include "audio/mxhost.h"
#include "audio/mxsound.h"
#include "flight/flight_trace.h"
#include "gamedata/model/model_mesh.h"
#include "host/runtime/debug.h"
#include "host/runtime/host_clock.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "options/game_config.h"
#include "platform/log.h"

// piece, transition type, id, label, variation-counter row, variation value, switch fade ms
const MxScriptRow g_mxStateTable[MUSIC_STATE_ROWS] = {
    {"", 0, 1000, "STATE_NULL", 0, 0, 0},
    {"StIntroSol", 3, 1100, "stateIntroSol", 0, 0, 0},
    {"StIntroFam", 3, 1102, "stateIntroFam", 0, 0, 0},
    {"StWaitSol", 3, 1106, "stateWaitingSol", 0, 0, 0},
    {"StWaitFam", 3, 1108, "stateWaitingFam", 0, 0, 0},
    {"StKragan", 3, 1110, "stateEngageKragan", 0, 0, 0},
    {"StRival", 3, 1115, "stateEngageRival", 0, 0, 0},
    {"StPirate", 3, 1120, "stateEngagePirate", 0, 0, 0},
    {"StPanicSol", 3, 1125, "statePanicSol", 0, 2, 0},
    {"StPanicFam", 3, 1127, "statePanicFam", 0, 2, 0},
    {"StChalSol", 3, 1130, "stateChallengeSol", 0, 6, 0},
    {"StChalFam", 3, 1132, "stateChallengeFam", 0, 6, 0},
    {"StConfSol", 3, 1135, "stateConfidentSol", 0, 2, 0},
    {"StConfFam", 3, 1140, "stateConfidentFam", 0, 2, 0},
    {"StClimSol", 3, 1145, "stateClimaxSol", 0, 2, 0},
    {"StClimFam", 3, 1150, "stateClimaxFam", 0, 2, 0},
    {"StFailSol", 3, 1155, "stateFailureSol", 16, 0, 0},
    {"StFailFam", 3, 1160, "stateFailureFam", 17, 0, 0},
    {"StSuccSol", 3, 1165, "stateSuccessSol", 0, 0, 0},
    {"StSuccFam", 3, 1170, "stateSuccessFam", 0, 0, 0},
    {"FrConcourse", 3, 1200, "stateConcourse", 20, 0, 0},
    {"FrFamRoom", 3, 1210, "stateFamRoom", 0, 2, 0},
    {"FrHangar", 3, 1220, "stateHangar", 0, 0, 0},
    {"FrReadyRoom", 3, 1230, "stateReadyRoom", 20, 0, 0},
    {"FrSimulator", 3, 1240, "stateSimulator", 20, 0, 0},
    {"FrTechRoom", 3, 1250, "stateTechRoom", 20, 0, 0},
    {"FrLoseSol", 3, 1260, "stateLoseSol", 16, 0, 0},
    {"FrLoseFam", 3, 1270, "stateLoseFam", 17, 0, 0},
    {"FrWin", 3, 1280, "stateWin", 0, 0, 0},
};

// Music_TriggerSequence searches the id column from row 1, so row order is free but row 0 must
// stay the null entry: asking for 2000 is refused as invalid.
const MxScriptRow g_mxSeqTable[MUSIC_SEQUENCE_ROWS] = {
    {"", 0, 2000, "SEQ_NULL", 0, 0, 0},
    {"SqSolGdLg2", 4, 2100, "seqSolGdLg", 0, 0, 0},
    {"SqSolGdSm2", 4, 2105, "seqSolGdSm", 0, 0, 0},
    {"SqSolBdLg1", 4, 2110, "seqSolBdLg", 0, 0, 0},
    {"SqSolBdSm1", 4, 2115, "seqSolBdSm", 0, 0, 0},
    {"SqFamGdLg4", 4, 2120, "seqFamGdLg", 0, 0, 0},
    {"SqFamGdSm2", 4, 2125, "seqFamGdSm", 0, 0, 0},
    {"SqFamBdLg3", 4, 2130, "seqFamBdLg", 0, 0, 0},
    {"SqFamBdSm1", 4, 2135, "seqFamBdSm", 0, 0, 0},
    {"SqKvtLg1", 4, 2140, "seqEntKvtLg", 0, 0, 0},
    {"SqKvtSm2", 4, 2145, "seqEntKvtSm", 0, 0, 0},
    {"SqSolLg3", 4, 2150, "seqEntSolLg", 0, 0, 0},
    {"SqSolSm2", 4, 2155, "seqEntSolSm", 0, 0, 0},
    {"SqPirLg", 4, 2160, "seqEntPirLg", 0, 0, 0},
    {"SqPirSm", 4, 2165, "seqEntPirSm", 0, 0, 0},
    {"SqFamLg", 4, 2170, "seqEntFamLg", 0, 0, 0},
    {"SqFamSm1", 4, 2175, "seqEntFamSm", 0, 0, 0},
    {"SqRivLg", 4, 2180, "seqEntRivLg", 0, 0, 0},
    {"SqRivSm", 4, 2185, "seqEntRivSm", 0, 0, 0},
    {"SqHyper1", 4, 2190, "seqHyperspace", 0, 0, 0},
    {"SqEject1", 4, 2195, "seqEjected", 0, 0, 0},
    {"SqRampSol", 4, 2200, "seqRampSol", 0, 0, 0},
    {"SqRampFam", 4, 2205, "seqRampFam", 0, 0, 0},
};

// Links the piece names in the first column of the state and sequence tables to their files, so a
// piece renamed there needs the same name here. Rows are not strictly sorted (SqKvtLg1 comes
// before SqFamBdLg3), which rules out a binary search. The blank pair takes the extra element
// beyond MUSIC_PIECES.
const MxMusicFileMapRow g_mxMusicFileMap[MUSIC_PIECES + 1] = {
    {"FrConcourse", "music/FrConcourse.MVC"},
    {"FrFamRoom", "music/FrFamRoom.MVC"},
    {"FrHangar", "music/FrHangar.MVC"},
    {"FrLoseFam", "music/FrLoseFam.MVC"},
    {"FrLoseSol", "music/FrLoseSol.MVC"},
    {"FrReadyRoom", "music/FrReadyRoom.MVC"},
    {"FrSimulator", "music/FrSimulator.MVC"},
    {"FrTechRoom", "music/FrTechRoom.MVC"},
    {"FrWin", "music/FrWin.MVC"},
    {"SqEject1", "music/SqEject1.MVC"},
    {"SqKvtLg1", "music/SqKvtLg1.MVC"},
    {"SqKvtSm2", "music/SqKvtSm2.MVC"},
    {"SqFamBdLg3", "music/SqFamBdLg3.MVC"},
    {"SqFamBdSm1", "music/SqFamBdSm1.MVC"},
    {"SqFamGdLg4", "music/SqFamGdLg4.MVC"},
    {"SqFamGdSm2", "music/SqFamGdSm2.MVC"},
    {"SqFamLg", "music/SqFamLg.MVC"},
    {"SqFamLg1", "music/SqFamLg1.MVC"},
    {"SqFamSm1", "music/SqFamSm1.MVC"},
    {"SqHyper1", "music/SqHyper1.MVC"},
    {"SqPirLg", "music/SqPirLg.MVC"},
    {"SqPirSm", "music/SqPirSm.MVC"},
    {"SqRampFam", "music/SqRampFam.MVC"},
    {"SqRampSol", "music/SqRampSol.MVC"},
    {"SqSolBdLg1", "music/SqSolBdLg1.MVC"},
    {"SqSolBdSm1", "music/SqSolBdSm1.MVC"},
    {"SqSolGdLg2", "music/SqSolGdLg2.MVC"},
    {"SqSolGdSm2", "music/SqSolGdSm2.MVC"},
    {"SqSolLg3", "music/SqSolLg3.MVC"},
    {"SqSolSm2", "music/SqSolSm2.MVC"},
    {"SqRivLg", "music/SqRivLg.MVC"},
    {"SqRivSm", "music/SqRivSm.MVC"},
    {"StChalFam", "music/StChalFam.MVC"},
    {"StChalSol", "music/StChalSol.MVC"},
    {"StClimFam", "music/StClimFam.MVC"},
    {"StClimSol", "music/StClimSol.MVC"},
    {"StConfFam", "music/StConfFam.MVC"},
    {"StConfSol", "music/StConfSol.MVC"},
    {"StKragan", "music/StKragan.MVC"},
    {"StFailFam", "music/StFailFam.MVC"},
    {"StFailSol", "music/StFailSol.MVC"},
    {"StIntroFam", "music/StIntroFam.MVC"},
    {"StIntroSol", "music/StIntroSol.MVC"},
    {"StPanicFam", "music/StPanicFam.MVC"},
    {"StPanicSol", "music/StPanicSol.MVC"},
    {"StPirate", "music/StPirate.MVC"},
    {"StRival", "music/StRival.MVC"},
    {"StSuccFam", "music/StSuccFam.MVC"},
    {"StSuccSol", "music/StSuccSol.MVC"},
    {"StWaitFam", "music/StWaitFam.MVC"},
    {"StWaitSol", "music/StWaitSol.MVC"},
    {"", ""},
};

uint8_t g_musicInitialized;
// Any nonzero value makes Music_TriggerSequence refuse every sequence, whatever its flags.
int32_t g_setMusicState;
// Game time before which a sequence without MUSIC_FLAG_IGNORE_COOLDOWN is refused; a request at
// exactly this time passes.
int32_t g_musicSeqCooldown;
// Last sequence accepted, not last requested. 0 matches no table id, so after a reset the repeat
// test blocks no real sequence.
int32_t g_lastMusicSeq;
// -1 stands for no state yet, because 0 is itself a valid request that silences the music.
int32_t g_musicCombatSeen, g_currentMusicState = -1, g_selectedMusicState = -1;
int32_t musicState;
int32_t g_musicVolume = 127;
int32_t g_musicHyperspaceCueLog[MUSIC_CUE_LOG];
int32_t g_musicHyperspaceCueCount;

int32_t Music_NoOp(void) { return 0; }

// Returns 1 only when the engine is fully up; a missing device or a failed step gives 0 and leaves
// the flag clear, so later calls stay harmless no-ops.
int32_t Music_Init(void *sound_device)
{
    FlightTrace_Note("Music_Init");
    if (g_musicInitialized) {
        DebugPrintf("InitMusic called when music already initialized");
        // Left running, the engine and its timer would outlive the flag that says music is off.
        Music_Shutdown();
    }
    g_musicInitialized = 0;
    // MxStartup also answers 0 when it has no device and starts nothing, so without this test a
    // null device would be taken for success.
    if (!sound_device) return 0;
    // Set before MxInit, which receives these services.
    g_mxHostServices.ticksPerSecond = 236.0f;
    if (MxInit(&g_mxHostServices, &g_mxApiTable) != 0) {
        Kelvo_LogError("qor.music", "Music_Init: MxInit failed");
        return 0;
    }
    MxSetDirectSoundDevice((DSoundDevice *)sound_device);
    if (g_mxApiTable.startup((DSoundDevice *)sound_device, &g_mxApiTable) != 0) {
        Kelvo_LogError("qor.music", "Music_Init: MxStartup failed");
        return 0;
    }
    Music_ResetState();
    g_musicInitialized = 1;
    Kelvo_LogInfo("qor.music", "Music_Init: OK");
    return 1;
}

void Music_ResetState(void)
{
    g_musicCombatSeen = 0;
    g_currentMusicState = -1;
    g_selectedMusicState = -1;
    g_lastMusicSeq = 0;
    g_musicSeqCooldown = 0;
    g_setMusicState = 0;
}

// A second call returns at once. The volume, cue log and sequence history are left as they were;
// the history is cleared by the next successful Music_Init.
void Music_Shutdown(void)
{
    if (!g_musicInitialized) return;
    MxSetState(0);
    if (g_mxApiTable.shutdown) g_mxApiTable.shutdown();
    g_musicInitialized = 0;
}

// The id the engine plays for a state, or -1 for one outside the vocabulary (logged).
static int32_t checked_state(int32_t state)
{
    if (state == 0) return 0;
    // 1011 has no row of its own and plays row 3, id 1106. The index is fixed, so inserting a
    // state row above it would silently change what 1011 plays.
    if (state == 1011) return g_mxStateTable[3].id;
    // Starts past the null row, so 1000 is refused; silence is requested with 0.
    for (int32_t row = 1; row < MUSIC_STATE_ROWS; row++)
        if (g_mxStateTable[row].id == state) return state;
    DebugPrintfChannel(MUSIC_DEBUG_LEVEL, "Invalid music state: %d.\n", state);
    return -1;
}

int32_t Music_SetState(int32_t state)
{
    if (!g_musicInitialized) return 0;
    int32_t id = checked_state(state);
    return id < 0 ? 0 : MxSetState(id);
}

// The requested state is recorded even when music is off or disabled. With datapad music disabled,
// whatever is playing is stopped rather than left running.
int32_t Music_SetDatapadState(int32_t state)
{
    musicState = state;
    if (!g_gameConfig.datapad_music) {
        if (g_musicInitialized) MxSetState(0);
        return 0;
    }
    if (!g_musicInitialized) return 0;
    int32_t id = checked_state(state);
    int32_t result = id < 0 ? 0 : MxSetState(id);
    if (g_musicInitialized) {
        MxSetVolume(3, 127);
        // Scales the 0-10 setting to the engine's 0-127: 5 gives 635 / 10 = 63, and 10 gives 127.
        // g_musicVolume is not changed, so it still holds the level last given to Music_SetVolume.
        MxSetVolume(0, g_gameConfig.datapad_music_volume * 127 / 10);
    }
    return result;
}

// Every test comes before the history is written, so a refused request neither starts the cooldown
// nor counts as the last sequence.
int32_t Music_TriggerSequence(int32_t sequence, int32_t region, int32_t flags)
{
    FlightTrace_Note("Music_TriggerSequence");
    if (!g_musicInitialized) return 0;
    // The player index is range-checked before it indexes g_players; events in a region other than
    // the local player's stay silent.
    if (g_localPlayer < 0 || g_localPlayer >= MISSION_MAX_PLAYERS || region != g_players[g_localPlayer].region)
        return 0;
    if (g_setMusicState != 0) return 0;
    // Compares with the last accepted sequence only: A, B, A passes, while A, A needs the flag
    // however much time lies between.
    if (!(flags & MUSIC_FLAG_ALLOW_REPEAT) && sequence == g_lastMusicSeq) return 0;
    if (!(flags & MUSIC_FLAG_IGNORE_COOLDOWN) && (int64_t)g_gameTime < (int64_t)g_musicSeqCooldown) return 0;
    int32_t row = 1;
    while (row < MUSIC_SEQUENCE_ROWS && g_mxSeqTable[row].id != sequence) row++;
    if (row == MUSIC_SEQUENCE_ROWS) {
        DebugPrintfChannel(MUSIC_DEBUG_LEVEL, "Invalid music sequence: %d.\n", sequence);
        return 0;
    }
    // The history is updated before the engine is called and regardless of its result. Sequences
    // that skip the cooldown test still restart it for the next one.
    g_lastMusicSeq = sequence;
    g_musicSeqCooldown = (int32_t)(g_gameTime + MUSIC_SEQUENCE_COOLDOWN_TICKS);
    DebugPrintfChannel(MUSIC_DEBUG_LEVEL, "Music sequence %d triggered.\n", sequence);
    return MxSetSequence(sequence);
}

// Picks an arrival sequence from the object's side, size and the mission kind. It passes no flags,
// so several ships arriving together give at most one cue within a cooldown.
int32_t Music_TriggerOutOfHyperspaceSequenceForObject(int32_t slot)
{
    // Logged ahead of every test, so invalid slots and cues refused later are recorded too. Once
    // the log is full, further cues are dropped from it but can still play.
    if (g_musicHyperspaceCueCount >= 0 && g_musicHyperspaceCueCount < MUSIC_CUE_LOG)
        g_musicHyperspaceCueLog[g_musicHyperspaceCueCount++] = slot;
    if (!g_objectTable || slot < 0 || slot >= g_objectTableSlotCount) return 0;
    const ObjectSlot *object = &g_objectTable[slot];
    // An object outside the flight group table has no side to look up, so it gets no cue.
    if (object->flightGroup >= MISSION_MAX_FLIGHT_GROUPS) return 0;
    int32_t iff = g_missionFlightGroups[object->flightGroup].iff;
    int32_t small = ModelMesh_HasFuselage(object->objectType) != 0 || object->genus == OBJECT_GENUS_STARFIGHTER;
    int32_t sequence;
    // Mission kind matters only when iff is not 1. A small craft with iff 1 gives 2145 in any
    // mission; a large one with iff 0 gives 2170 in kind 7 and 2150 otherwise; a small one with
    // iff 2 gives 2185 or 2165.
    if (iff == 1)
        sequence = small ? 2145 : 2140;
    else if (iff == 0)
        sequence = g_missionHeader.missionKind == 7 ? (small ? 2175 : 2170) : (small ? 2155 : 2150);
    else
        sequence = g_missionHeader.missionKind == 7 ? (small ? 2185 : 2180) : (small ? 2165 : 2160);
    return Music_TriggerSequence(sequence, object->region, 0);
}

// The level is remembered even while music is off. Group 3 is held at full and only group 0
// carries the requested level.
void Music_SetVolume(int32_t volume)
{
    g_musicVolume = volume;
    if (!g_musicInitialized) return;
    MxSetVolume(3, 127);
    MxSetVolume(0, volume);
}

// Silences the music but keeps the engine up, so a later Music_SetState can play again without a
// new Music_Init.
void Music_Stop(void)
{
    FlightTrace_Note("Music_Stop");
    if (g_musicInitialized) MxSetState(0);
}

// Pauses nest in the engine, so each one needs its own Music_ResumeIfInitialized.
void Music_PauseIfInitialized(void)
{
    if (g_musicInitialized && g_mxApiTable.pause) g_mxApiTable.pause();
}

void Music_ResumeIfInitialized(void)
{
    if (g_musicInitialized && g_mxApiTable.resume) g_mxApiTable.resume();
}

void Music_Update(void)
{
    FlightTrace_Note("Music_Update");
    if (g_musicInitialized) MxUpdate();
}
