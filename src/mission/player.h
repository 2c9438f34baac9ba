// The players of a flight: one packed record each, copied byte for byte by the world-state
// snapshot of films and multiplayer, so its layout is fixed. Slots are object-table indices.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct CraftRecord;

constexpr int32_t MISSION_MAX_PLAYERS = 8, PLAYER_TRANSIENT_TIMERS = 13, PLAYER_NO_CRAFT = 0xFFFF;
// The destination of a jump that takes the craft out of the mission (PlayerRecord::hyperspaceKind).
constexpr int32_t PLAYER_JUMP_OUT_OF_MISSION = 4;

enum { PLAYER_CHAT_CHARS = 48, MISSION_MAX_PLAYER_REGIONS = 8 };

// The wingman command menu's bytes at the start of PlayerRecord::commandMenuState: its level
// and item, a further position byte, the availability of level 0's items 1 to 6 (1 available),
// item 7's count (available from 2) and item 9's reinforcements (available while nonzero).
enum {
    PLAYER_MENU_LEVEL = 0,
    PLAYER_MENU_ITEM = 1,
    PLAYER_MENU_OFFSET = 2,
    PLAYER_MENU_ITEM_ENABLED = 3,
    PLAYER_MENU_ITEM7_COUNT = 9,
    PLAYER_MENU_REINFORCEMENTS = 10,
};

#pragma pack(push, 1)
// The craft's pose at the player's last applied input, for the rewind of a later frame.
struct PlayerCraftSnapshot {
    int32_t pos[3];
    uint16_t angles[4];  // heading, pitch, roll, yaw offset
    uint16_t speed, speedFraction;
    int16_t rollRate, spinRate;
    uint16_t syncWord;
    uint8_t craftLost;
};

// The cockpit HUD's bytes of a player record. The saved copies are what Hud_RestorePlayerHudState
// brings back; they are never written in the map view.
struct PlayerHudState {
    uint8_t hudOn;
    uint8_t savedHudOn;
    uint8_t mfdOverlayOn;  // the cockpit panels hidden, only the film overlay's MFD panes left
    uint8_t leftMfdShown, rightMfdShown;
    uint8_t savedLeftMfdShown, savedRightMfdShown;
    uint8_t consolePageEnabled;
    uint8_t activeMfdSide;  // 1 left, 2 right, 0 none
    uint8_t savedActiveMfdSide;
    uint8_t mfdPageBySide[3];  // by side (1 left, 2 right); entry 0 unused
    uint8_t savedMfdPageBySide[3];
    uint8_t mfdExtra[2];
    uint8_t reticleMode[2];
    uint8_t statusFlagA, statusFlagB;
    uint8_t mapHighlight;
    uint8_t leftDisplayShown;
    uint8_t secondDisplayFlag;
    uint16_t damageFlashTimers[2];  // running while not 0
};

// The camera block: everything the player's cameras build from, the keys and the flight update
// write and the playback camera copies as one unit; the film overlay keeps a block of its own in
// the same layout. Angles follow the object conventions (pitch 0x4000 level, heading 0 along +y).
// Where the records disagree these fields were chosen:
// - the angle words run pitch, heading, roll, yaw offset, and the look offsets pitch before yaw;
// - the word after the three angle offsets is a fourth offset that eases back to 0 with them;
// - the word between camDetached and camExternal is the zoom and move speed of the detached and
//   map cameras (camSpeed), so the crew animation word lives in the flight task's bytes.
struct PlayerCameraBlock {
    int32_t camX, camY, camZ;
    int32_t camObject;        // the object the camera belongs to; 0xFFFF the free camera
    int32_t camLookAtObject;  // 0xFFFF none: the playback camera's aim, the map camera's follow
    uint16_t camPitch, camHeading, camRoll;
    int16_t camYawOffset;
    int16_t camLookPitch, camLookYaw;  // the look offsets handed to the camera build
    int32_t hitJolt[3];                // the cockpit jolt of the last hit, sixteenths of a unit
    int16_t camPitchOffset, camHeadingOffset, camRollOffset;
    // The HUD view state's eleven bytes; their first word eases back to 0 with the offsets above.
    int16_t camFourthOffset;
    uint8_t hudViewState;  // 18 external, 19 cockpit, 21 map; bit 3 looking backwards
    uint8_t hudByte2941;
    uint8_t byte2942;  // 0 at binding
    uint8_t savedHudViewState;
    uint8_t lookFlags;                           // bit 3 while the view looks backwards
    int16_t savedCamLookPitch, savedCamLookYaw;  // the look offsets kept while the view is external
    int16_t camDetached;                         // the external camera is detached from its object
    uint16_t camSpeed;
    int16_t camExternal;
    int32_t camDistance;  // behind the camera's object; 1,024 after binding
    uint16_t flybyTicks;  // ticks into the running fly-by pass, 0 none
    uint16_t flybySeconds;
    uint8_t bytes75[2];
};

struct PlayerRecord {
    int32_t craftSlot;  // 0xFFFF none
    int32_t craftSignature;
    int16_t pilotRating;
    int16_t iff;
    uint16_t team;
    uint16_t flightGroup;
    uint8_t region;
    uint8_t participation;  // 0 not in the flight, 1 flying, 2 ended
    uint8_t craftLost;
    uint8_t autopilotMode;
    uint8_t flightGroupSlotInit;
    uint8_t mapViewMode;  // 0 cockpit, 255 detached map view, 1 map view following the target
    uint8_t pilotOptionFlag;
    uint8_t hyperspaceState;  // 0 none, 2 jumping out, 4 in hyperspace, 3 arriving
    // The jump's destination: 0-3 a region of the mission, 4 out of the mission, 4 at flight
    // start; any other value keeps the craft waiting in hyperspace. Every start of a jump writes
    // it (the player's own command its argument, the AI's hand-over the order's region, 0 for a
    // follower); the flight step reads it for where the craft goes, and the jump's sounds for
    // their choice. The jump's kind, the flight loop's hyperspaceDest and the AI's
    // hyperspaceDestRegion are this one byte. A film recorded while the flight step read its
    // destination from byte 378 replays the argument each jump was started with as that jump's
    // destination.
    uint8_t hyperspaceKind;
    uint8_t hyperspaceCooldown;  // seconds after an arrival without a buoy prompt
    uint8_t bytes26[5];
    int32_t hyperspaceTimer;
    uint8_t targetingEnabled;
    uint8_t lockState;
    int16_t target;  // -1 none
    int16_t targetTimer;
    int16_t lostTarget;
    int16_t targetMemory[4];
    int16_t warheadLock;  // cleared with the target, read by nobody: the lock is the craft's lockTimer
    int16_t subTarget;
    int16_t lostSubTarget;
    int16_t soundWord57;
    int16_t engineWashSound;
    uint16_t presetThrottle[2];
    uint8_t presetLaser[2], presetShield[2], presetBeam[2];
    int16_t savedThrottle;
    uint8_t savedLaserRate, savedShieldRate, savedBeamRate, savedShieldMode;
    uint8_t savedFireLink[2];
    uint8_t savedWeaponSet[2];
    uint8_t byte81;
    uint8_t radioRequest;
    int16_t radioRequestObject;
    int16_t radioRequestPlayer;
    uint8_t flightLoopBytes87[12];
    uint8_t multiplayerOptions;
    PlayerHudState hud;
    uint8_t commandMenuState[118];  // PLAYER_MENU_* bytes first
    // The flight loop's per-player state.
    int32_t inputClock;  // time of the player's last applied input frame
    PlayerCraftSnapshot craftSnapshot;
    uint16_t steerMode;
    int16_t smoothYaw, smoothPitch, smoothRoll;
    uint16_t prevKeyMods;
    uint16_t modHoldTicks;
    uint8_t swapYawRoll;
    uint8_t aiControl;  // the computer pilot flies the player's craft
    uint8_t hudRestore;
    uint8_t consoleOpen, mfdSide;
    uint8_t consoleGrace;
    uint8_t lookEnabled, lookPilotAllowed, lookGunnerAllowed, lookTrackTarget;
    char chatText[PLAYER_CHAT_CHARS + 2];  // the line, its cursor "_" and the terminator
    uint8_t chatLength;
    uint8_t chatMode;      // 0 closed, 1 team, 2 enemies, 3 everyone
    uint8_t bytes356[22];  // unused: the cameras keep all their state in `camera`
    uint8_t byte378;       // unused: the jump's destination is hyperspaceKind
    uint8_t regionVisited[MISSION_MAX_PLAYER_REGIONS];
    uint8_t gunnerCount;  // gunner positions of the craft, from its model definition
    // The weapon step's state: the selected system, warheads chosen, the strongest engine wash and
    // its starship, the gunner's turret link and barrel, the beam's drain countdown, shot counters.
    uint8_t weaponSelect, warheadMode;
    uint16_t washSourceSlot, washStrength;
    int16_t turretLink;
    uint8_t turretBarrel;
    int32_t beamDrainTimer;  // ticks until the beam next drains 125 energy
    int16_t laserShotsFired, ionShotsFired, warheadsFired;
    // The action offered to the player (1 an incoming warhead), its argument and ticks left.
    uint8_t pendingAction;
    int16_t pendingActionArg;
    int32_t pendingActionTimeout;
    int32_t nextWashCheckTime;  // game ticks; the engine-wash test runs once this is passed
    uint16_t inspectionCount;
    uint16_t ownSideInspectionCount;
    int16_t pendingActionFrom;  // the player who offered pendingAction
    // A linked object whose loop the player hears (0xFFFF none) and its level (0-8 and up).
    uint16_t linkedObject;
    uint16_t linkedObjectLevel;
    int32_t launchTime;  // game ticks at the craft's last launch from a carrier's hangar
    uint8_t bytes432[57];
    uint8_t flightLoopByte489;
    uint8_t bytes490[2];
    int32_t commandCraftSlot;  // 0xFFFF none
    uint8_t commandMenuRowItemCount[9];
    uint8_t cockpitModelState[3];  // cockpit shown (the model flag), cockpit view, toggle
    uint8_t padlockView;           // also the target arrow's state byte
    int16_t headYaw, headPitch;    // the cockpit look: yaw, pitch
    float eyeOffsets[6];           // the seat eye point as a world offset from the craft, then in model space
    int16_t seat;                  // 0 pilot, n gunner seat n
    int16_t turretMode;            // 0 free, 1 manned, 2 locked on the target
    uint8_t weaponsByte541;
    int16_t viewAxes[9];
    int32_t score;
    int32_t goalBonusPoints;
    int32_t ratingPointsBetter;
    int32_t ratingPointsWorse;
    uint8_t statistics576[8];
    int32_t teamFinishPlace;
    uint8_t statistics588[2];
    int16_t laserHits;
    uint8_t statistics592[2];
    int16_t ionHits;
    uint8_t statistics596[2];
    int16_t warheadHits;
    uint8_t statistics600[4];
    int16_t killsByFlightGroup[192];
    int16_t sharedKillsByFlightGroup[192];
    int16_t assistsByFlightGroup[192];
    int16_t playerKillsByRating[25];
    int16_t playerSharedKillsByRating[25];
    int16_t playerAssistsByRating[25];
    int16_t aiKillsBySkill[6];
    int16_t aiSharedKillsBySkill[6];
    int16_t aiAssistsBySkill[6];
    int16_t killsOfPlayer[8];
    int16_t sharedKillsOfPlayer[8];
    int16_t friendlyKills;
    int16_t craftLosses;
    int16_t lossesByCause[3];
    int16_t killedByPlayer[8];
    int16_t sharedKilledByPlayer[8];
    int16_t killedByFlightGroup[192];
    int16_t sharedKilledByFlightGroup[192];
    int16_t lossesByRating[25];
    int16_t lossesToNonPlayer;
    uint8_t flightLoopBytes2836[52];
    PlayerCameraBlock camera;
    int16_t displayMode;
    int32_t networkPlayerId;
    uint8_t inputState[35];
    int32_t radioRequestTimer;
    int32_t flightLoopTimer3010;
    int16_t crewAnimation;  // non-zero: the hangar sways the crew of the local player's craft
    uint8_t flightTask3016[6];
    uint8_t sharesCraft;
};
#pragma pack(pop)

static_assert(sizeof(PlayerHudState) == 29 && sizeof(PlayerCraftSnapshot) == 31, "player HUD bytes and snapshot");
static_assert(offsetof(PlayerRecord, inputClock) == 247 && offsetof(PlayerRecord, steerMode) == 282 &&
                  offsetof(PlayerRecord, chatText) == 304 && offsetof(PlayerRecord, bytes356) == 356 &&
                  offsetof(PlayerRecord, regionVisited) == 379 && offsetof(PlayerRecord, flightLoopByte489) == 489,
              "player record flight loop fields");
static_assert(sizeof(PlayerRecord) == 3023, "player record layout");
static_assert(offsetof(PlayerRecord, weaponSelect) == 388 && offsetof(PlayerRecord, beamDrainTimer) == 397 &&
                  offsetof(PlayerRecord, pendingActionTimeout) == 410 &&
                  offsetof(PlayerRecord, nextWashCheckTime) == 414 && offsetof(PlayerRecord, inspectionCount) == 418 &&
                  offsetof(PlayerRecord, pendingActionFrom) == 422 && offsetof(PlayerRecord, launchTime) == 428,
              "player record weapon-step fields");
static_assert(offsetof(PlayerRecord, region) == 16 && offsetof(PlayerRecord, hyperspaceKind) == 24 &&
                  offsetof(PlayerRecord, byte378) == 378 && offsetof(PlayerRecord, hyperspaceTimer) == 31 &&
                  offsetof(PlayerRecord, target) == 37 && offsetof(PlayerRecord, targetMemory) == 43 &&
                  offsetof(PlayerRecord, subTarget) == 53 && offsetof(PlayerRecord, presetThrottle) == 61 &&
                  offsetof(PlayerRecord, savedThrottle) == 71 && offsetof(PlayerRecord, radioRequest) == 82 &&
                  offsetof(PlayerRecord, hud) == 100 && offsetof(PlayerRecord, commandCraftSlot) == 492 &&
                  offsetof(PlayerRecord, cockpitModelState) == 505 && offsetof(PlayerRecord, headYaw) == 509 &&
                  offsetof(PlayerRecord, eyeOffsets) == 513 && offsetof(PlayerRecord, seat) == 537 &&
                  offsetof(PlayerRecord, viewAxes) == 542 && offsetof(PlayerRecord, score) == 560,
              "player record flight fields");
static_assert(offsetof(PlayerRecord, teamFinishPlace) == 584 && offsetof(PlayerRecord, laserHits) == 590 &&
                  offsetof(PlayerRecord, warheadHits) == 598 && offsetof(PlayerRecord, killsByFlightGroup) == 604 &&
                  offsetof(PlayerRecord, playerKillsByRating) == 1756 &&
                  offsetof(PlayerRecord, aiKillsBySkill) == 1906 && offsetof(PlayerRecord, killsOfPlayer) == 1942 &&
                  offsetof(PlayerRecord, friendlyKills) == 1974 && offsetof(PlayerRecord, killedByPlayer) == 1984 &&
                  offsetof(PlayerRecord, killedByFlightGroup) == 2016 &&
                  offsetof(PlayerRecord, lossesByRating) == 2784 && offsetof(PlayerRecord, lossesToNonPlayer) == 2834,
              "player record statistics");
static_assert(sizeof(PlayerCameraBlock) == 77 && offsetof(PlayerCameraBlock, camPitch) == 20 &&
                  offsetof(PlayerCameraBlock, camLookPitch) == 28 && offsetof(PlayerCameraBlock, hitJolt) == 32 &&
                  offsetof(PlayerCameraBlock, camFourthOffset) == 50 &&
                  offsetof(PlayerCameraBlock, hudViewState) == 52 && offsetof(PlayerCameraBlock, camDetached) == 61 &&
                  offsetof(PlayerCameraBlock, camSpeed) == 63 && offsetof(PlayerCameraBlock, camExternal) == 65 &&
                  offsetof(PlayerCameraBlock, camDistance) == 67 && offsetof(PlayerCameraBlock, flybyTicks) == 71,
              "player camera block");
static_assert(offsetof(PlayerRecord, camera) == 2888 && offsetof(PlayerRecord, displayMode) == 2965 &&
                  offsetof(PlayerRecord, networkPlayerId) == 2967 && offsetof(PlayerRecord, crewAnimation) == 3014 &&
                  offsetof(PlayerRecord, radioRequestTimer) == 3006 && offsetof(PlayerRecord, sharesCraft) == 3022,
              "player record camera and session fields");

extern PlayerRecord g_players[MISSION_MAX_PLAYERS];
extern int32_t g_localPlayer;  // index of the local player's record
// The local player's record, or null while the index names none.
PlayerRecord *Player_Local(void);
// 1 when the slot is the local player's craft.
int32_t Player_IsLocalCraft(int32_t slot);
// Forgets every remembered target (-1), or only `slot` (`slot` >= 0). The record is packed, so
// its words are reached by index, never through a reference.
void Player_ForgetTargetMemory(PlayerRecord *p, int32_t slot);
extern int32_t g_flightPlayerCount;  // players in the flight, 1 in single player
extern int32_t g_activeFlightPlayerCount;
extern uint16_t g_playerFlightTransientTimers[MISSION_MAX_PLAYERS][PLAYER_TRANSIENT_TIMERS];
// Entries of g_playerFlightTransientTimers named across subsystems: the music's choice countdown
// (an entry nothing else uses), and the banners the mission logic starts when the team's goals
// are met (won) or failed (lost), which the music reads as the mission won or lost.
enum { PLAYER_TIMER_MUSIC = 8, PLAYER_TIMER_MISSION_WON = 10, PLAYER_TIMER_MISSION_LOST = 11 };
extern int32_t g_objPrevX[MISSION_MAX_PLAYERS], g_objPrevY[MISSION_MAX_PLAYERS], g_objPrevZ[MISSION_MAX_PLAYERS];
// Players taking part now, and the largest such count of this mission.
extern int32_t g_connectedPlayerCount;
extern int32_t g_maxConnectedPlayerCountThisMission;

// Set by the session layer when a player aborts the flight; the flight task clears them.
extern int32_t g_playerAbortFlags[MISSION_MAX_PLAYERS];
// Every player record cleared and bound to no craft, no target and no camera object; one player
// in the flight, the local one player 0, no timers, counts or abort flags.
void Player_ResetRecords(void);

// ---- Craft binding
// Every search for a player's craft sweeps g_missionRegionCount - 1 regions from the player's own
// and leaves the region that was current before it current again.

// Binds the player to an available craft of its own flight group: with a signature only that
// craft (never in a one-region mission), else the first found, a start slot coming last in its
// region. `reset_target` 1 clears the target and the target memory. 0 bound, 1 none found.
int32_t Player_BindToAvailableCraft(int32_t player, int32_t start_slot, int32_t signature, int32_t reset_target);
// The player leaves its craft to its co-occupant, another player in it, or the AI (`restore_plan`
// 1: the group's plan, 0: waiting on "nullpln"). `require_another` 1: only while the player owns
// two available craft. 1 when the player left a craft.
int32_t Player_UnbindFromCurrentCraft(int32_t player, int32_t require_another, int32_t restore_plan);
// Keeps the craft's cockpit settings in the player's record for its next craft.
void Player_SaveCraftSettings(int32_t player);
// 1 while a craft of the player's flight group is neither dying, destroyed nor state 7.
int32_t Player_HasAvailableOwnedCraft(int32_t player);
// The first other taking-part player that shares a craft of the same flight group, -1 none.
int32_t Player_FindLinkedGunnerForFlightGroup(int32_t player);
// Moves shield energy from bank `source` to bank `target` (0 front, 1 rear) of the player's
// craft, never past the maximum shield nor more than the source holds.
void Player_TransferShieldBankEnergy(int32_t target, int32_t source, int32_t player);

// ---- Participation and craft loss

// Once per simulation step: lost craft, watchers without craft, aborted players.
void Player_UpdateParticipationState(void);
// Ends the player's flight: it watches in the map view while others fly, else the mission ends.
void Player_EndFlightParticipation(int32_t player);
// The player's craft was killed by `killer_slot` (0xFFFF none), credited to `killer_player` (-1
// none): death camera, HUD off, kill message.
void Player_StartPostDestructionState(int32_t player, int32_t killer_slot, int32_t killer_player);
// The player's own abandon command: the craft spins and explodes with the player aboard.
void Player_HandleCraftDestruction(int32_t player);
// Writes the craft's name as the local player may see it into the buffer (64 bytes) and registers
// it as message argument `arg`; 1.
int32_t Player_AppendKillMessageActorName(int32_t arg, char *buffer, int32_t slot);
// Tells the local player that a remote player left and how many still fly.
void Player_EmitRemotePlayerDepartedMessages(int32_t player);

// ---- Gunner seats, turrets and views

// Moves the player to its next seat (`reset` 1: back to the pilot seat, where the craft allows).
void Player_CycleGunnerSeat(int32_t player, int32_t reset);
int32_t Player_ResetGunnerSeatCameraState(int32_t player);
// From a gunner seat the AI flies; from the pilot seat the turrets aim at the target or let go.
void Player_AutoGunnerToggle(int32_t player);
void Player_UpdateHudViewForCameraFocus(int32_t player);
// Direction and distance to the object or mission point into trig2_xyangle, targetPitch and
// trig2_polardistance: from the player's craft, else from its camera.
void Player_ComputePolarToObjectRef(int32_t player, int32_t object);

// ---- Wingman radio commands
// The acting craft is commandCraftSlot while the player is in the map view, else craftSlot.

enum { PLAYER_ORDER_COVER_ME = 158, PLAYER_ORDER_EVADE = 159, PLAYER_ORDER_ATTACK = 162, PLAYER_ORDER_IGNORE = 163 };
// 1 when the player may command the AI craft by radio.
int32_t Player_CanRadioCommandCraft(int32_t slot, int32_t player);
// Order 158, 162 or 163 against the target (-1 none) to one craft, or to the player's wingmen
// (craft 0xFFFF); an own-team or allied target drops the order silently.
void Player_IssueAiWingmanTargetOrder(int32_t target, int32_t craft, int32_t order, int32_t kind, int32_t player);
void Player_HandleCoverMeCommand(int32_t player, int32_t craft);
void Player_HandleEvadeCommand(int32_t player, int32_t craft);
void Player_HandleReportInCommand(int32_t player, int32_t craft);
void Player_HandleResupplyCommand(int32_t player, int32_t craft);
// The craft's autopilot docks with or boards the target; while an autopilot runs, cancels it.
void Player_HandleDockBoardCommand(int32_t player);
// The craft's autopilot picks the target up; while an autopilot runs, cancels it.
void Player_HandlePickupCommand(int32_t player);
void Player_ReleaseCarriedObject(int32_t player);
// The player's craft jumps out of the region to the destination `kind` (hyperspaceKind: a region,
// or 4 out of the mission); in the obstacle course the player's flight ends instead.
void Player_HandleHyperspaceCommand(CraftRecord *craft, int32_t player, int32_t kind);
// The local player's side of a jump out: the ready-message queue cleared, the outbound streaks,
// the jump pulse started now and the two others off.
void Player_StartLocalHyperspaceEffects(void);
// The view side of a player's jump out, which the flight's transition steps from: jumping out
// (hyperspaceState 2, its timer 0), the camera on the player's craft and attached, the cockpit
// view, the look, jolt and view offsets cleared. The AI's manoeuvre starts the same for a player
// whose craft it flies into hyperspace.
void Player_StartHyperspaceView(int32_t player);
void Player_StepExtView(int32_t player);
