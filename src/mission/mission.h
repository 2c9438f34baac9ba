// The mission: the records of the mission file held for the flight, the text handles beside
// them, the per-group statistics and the mission-wide runtime state, and the loader that fills
// them. The file records are packed and keep the file's byte layout (little-endian).
#pragma once

#include <stddef.h>
#include <stdint.h>
#include "gamedata/pilot.h"

#include "host/runtime/memory.h"
#include "mission/object.h"
#include "mission/tarnhold.h"

struct KelvoVfsFile;

enum { MISSION_MAX_REGIONS = 5 };

enum { MISSION_BACKDROPS_PER_REGION = 32 };

// One backdrop of a region: a picture far behind the scene in a fixed direction. Mission start-up
// fills all but the view position and the strip buffer, which the backdrop pass owns.
struct BackdropRecord {
    uint16_t backdropType;        // model type
    int32_t dirX, dirY, dirZ;     // direction, 20-bit fraction (face 4 and 5: vertical ±0x100000)
    int32_t viewX, viewY, viewZ;  // this frame's view position
    int32_t segmentCount;         // quads of the strip buffer, 0 none
    int32_t segmentsPerImage;
    int32_t (*coords)[3];  // segmentCount + 1 world points
    int32_t halfHeight;
    float colourR, colourG, colourB;
    float intensity;  // light intensity; lit backdrops add a directional light
    int32_t face;     // dominant axis: 0 +Y, 1 -Y, 2 -X, 3 +X, 4 +Z, 5 -Z
    int16_t scale256;
    uint8_t scaleSet;       // drawn only while backdrops are enabled
    uint8_t backdropFlags;  // 1 fixed image, 2 ring, 4 scale given
    uint8_t imageNumber;    // 1-based frame when flag 1 is set
};
static_assert(sizeof(BackdropRecord) == 80 && offsetof(BackdropRecord, dirX) == 4 &&
                  offsetof(BackdropRecord, coords) == 40 && offsetof(BackdropRecord, colourR) == 52 &&
                  offsetof(BackdropRecord, face) == 68 && offsetof(BackdropRecord, scale256) == 72 &&
                  offsetof(BackdropRecord, imageNumber) == 76,
              "backdrop record layout");

// Region r's n-th backdrop is g_backdropRecordsByRegion[r][n].
extern BackdropRecord g_backdropRecordsByRegion[MISSION_MAX_REGIONS][MISSION_BACKDROPS_PER_REGION];
extern int32_t g_backdropCountByRegion[MISSION_MAX_REGIONS];

constexpr int32_t MISSION_KIND_BATTLE_STATION = 5;
constexpr int32_t MISSION_MAX_FLIGHT_GROUPS = 192;
constexpr int32_t MISSION_MAX_MESSAGES = 64;
constexpr int32_t MISSION_TEAMS = 10;
constexpr int32_t MISSION_GOALS_PER_TEAM = 7;
constexpr int32_t MISSION_GLOBAL_GOALS = MISSION_TEAMS * MISSION_GOALS_PER_TEAM;
constexpr int32_t MISSION_ORDER_REGIONS = 4;
constexpr int32_t MISSION_ORDERS_PER_REGION = 4;
constexpr int32_t MISSION_WAYPOINTS = 8;
constexpr int32_t MISSION_GROUP_GOALS = 8;
constexpr int32_t MISSION_TEXT_BYTES = 64;  // a text of the goal, global-goal and order text sections
constexpr int32_t MISSION_FG_GOAL_TEXTS = MISSION_GROUP_GOALS * 3;
constexpr int32_t MISSION_GLOBAL_GOAL_TEXTS = MISSION_GOALS_PER_TEAM * 4 * 3;
constexpr int32_t MISSION_ORDER_TEXTS = MISSION_ORDER_REGIONS * MISSION_ORDERS_PER_REGION;
constexpr int32_t MISSION_BRIEFING_FORMAT_LONG = 'b';  // briefingFormat of the long script blocks

#pragma pack(push, 1)
struct TriggerCondition {
    uint8_t kind;
    uint8_t variableType;
    uint8_t variable;
    uint8_t amount;
    uint16_t parameter;
};

// A point in mission units; the world position is (x·256, −y·256, z·256).
struct MissionPoint {
    int16_t x, y, z;
    int16_t enabled;
};

struct MissionHeader {
    int16_t flightGroupCount;
    int16_t messageCount;
    uint8_t bytes4[3];
    uint8_t randomSeed;
    uint8_t bytes8[10];
    char names[4][20];
    uint8_t textRecords[4][132];   // each begins with a 64-byte text
    uint8_t globalCargo[16][140];  // each begins with a 64-byte text
    uint8_t nameTable1[32][87];    // a 64-byte text at +0, a 20-byte text at +66
    uint8_t nameTable2[40][87];
    uint8_t missionKind;
    uint8_t missionKindOption;
    uint8_t timeLimitMinutes;
    uint8_t timerFlag;
    uint8_t voiceFlag;
    uint8_t bytes9135[2];
    uint8_t briefingFormat;
    uint8_t bytes9138[60];
};

struct FlightGroupOrder {
    uint8_t code;
    uint8_t throttle;
    uint8_t variables[3];  // times among them are order-time codes
    uint8_t byte5;
    // Two target pairs: clauses 1 and 2 and clauses 3 and 4, each pair joined by OR when its
    // flag is 1, else by AND; a clause is a trigger variable kind and its value.
    uint8_t target1Type, target2Type, target1Value, target2Value, targets12Or;
    uint8_t byte11;
    uint8_t target3Type, target3Value, target4Type, target4Value, targets34Or;
    uint8_t byte17;
    // The speed that a manoeuvre flies at full throttle, in units of 5 (0: the throttle's share
    // of the top speed). The throttle byte is the throttle step 0-10, no speed: five times it
    // would hold a full-throttle order at a crawl.
    uint8_t speed;
    uint8_t byte19;
    MissionPoint waypoints[MISSION_WAYPOINTS];
    uint8_t bytes84[64];
};

struct FlightGroupGoal {
    uint8_t category;  // 0 primary, 1 prevent, 2 bonus
    uint8_t conditionKind;
    uint8_t amount;
    int8_t points;  // units of 250
    uint8_t enabledForTeam[MISSION_TEAMS];
    uint8_t timeLimit;  // order-time code
    uint8_t sequence;
    uint8_t bytes16[64];
};

// A non-zero first kind marks the order as one that may be skipped.
struct FlightGroupOrderSkip {
    TriggerCondition triggers[2];
    uint8_t bytes12[4];
};

// One flight-group slot: the file's 3,646-byte record and, in memory only, boundPlayer.
struct FlightGroup {
    char name[20];
    uint8_t roleScope1, roleScope2, roleCode1, roleCode2;
    uint8_t byte24;
    uint8_t matchTag1, matchTag2;
    uint8_t text27[13];  // bytes 27-42 are upper-cased on load; they run on into text40
    char text40[20];
    char text60[20];
    char text80[25];
    uint8_t specialCraft, randomSpecialCraft, craftType, craftCount, status, warheads, beam, iff, team;
    uint8_t aiSkill, craftVariant, radioChannel, byte117, formation, formationSpacing, groupTag;
    // playerNumber (byte 125), non-zero for a player slot, is also the flight group flag of the
    // end-of-battle time limit: in mission kind 2 a team with such a group's craft alive fights on.
    uint8_t byte121, waveCount, concealedFromEnemies, waveStopRule, playerNumber, arriveOnlyIfHuman, playerCraft;
    uint8_t startYaw, startPitch, startRoll;
    uint8_t bytes131[4];
    uint8_t arrivalDifficulty;
    TriggerCondition arrivalTriggers12[2];
    uint8_t bytes148[2];
    uint8_t arrivalPair1Or;
    uint8_t byte151;
    TriggerCondition arrivalTriggers34[2];
    uint8_t bytes164[2];
    uint8_t arrivalPair2Or;
    uint8_t byte167;
    uint8_t arrivalPairsOr;
    uint8_t arrivalSpreadMinutes, arrivalDelayMinutes, arrivalDelaySeconds;
    TriggerCondition waveStopTrigger1, waveStopTrigger2;
    uint8_t bytes184[2];
    uint8_t waveStopOr;
    uint8_t bytes187[4];
    uint8_t arrivalSpreadSeconds;
    uint8_t bytes192[2];
    uint8_t arrivalMother, arrivesViaMother, departureMother, departsViaMother;
    uint8_t altDepartureMother, departsViaAltMother, capturedDepartureMother, departsViaCapturedMother;
    FlightGroupOrder orders[MISSION_ORDER_REGIONS][MISSION_ORDERS_PER_REGION];
    FlightGroupOrderSkip orderSkipTriggers[MISSION_ORDER_REGIONS][MISSION_ORDERS_PER_REGION];
    FlightGroupGoal goals[MISSION_GROUP_GOALS];
    MissionPoint startPoints[4];
    uint8_t startRegion, altStartRegion;
    uint8_t bytes3500[24];
    uint8_t numberFromName;
    uint8_t bytes3525[2];
    uint8_t countermeasures;
    uint8_t deathDelay;  // a lost craft's wreck lasts this many 1,180-tick spans; 0 its own time
    uint8_t status2;
    uint8_t unitTag;
    uint8_t byte3531;
    // The loadout alternatives a mission offers for the group (0 none), read alike by the hangar's
    // choice lists and the combat-simulator set-up's option lists: eight warheads, six beam
    // systems, four countermeasures. One description of the set-up reads the six as
    // countermeasures and the four as beams; the hangar's reading is the one kept, so that a
    // mission offers the same alternatives in both.
    uint8_t altWarheadTypes[8], altBeamTypes[6], altCountermeasureTypes[4];
    // 0 the own craft, 1 any craft, 2 fighters, 3 transports, 4 the ten craft alternatives.
    uint8_t craftOptionMode;
    uint8_t altCraftType[10], altCraftCount[10], altWaveCount[10];
    char text3581[20];
    uint8_t byte3601;
    int32_t backdropIndex;
    // Memory only, cleared at the flight's start (the statistics record has no room for them):
    // the number of the group's latest wave (1 the first, 0 none yet) that the wave spawner
    // stamps on each craft; how many of its craft were sent home; set when a craft of the latest
    // wave was.
    uint8_t lastWave;
    uint8_t sentHomeFlag;
    uint16_t sentHomeCount;
    uint8_t bytes3610[36];
    int32_t boundPlayer;  // memory only: the player flying the group, -1 none
};

struct MissionMessage {
    char text[80];
    uint8_t sentToTeam[MISSION_TEAMS];
    TriggerCondition trigger1, trigger2;
    uint8_t bytes102[2];
    uint8_t pair1Or;
    uint8_t byte105;
    TriggerCondition trigger3, trigger4;
    uint8_t bytes118[2];
    uint8_t pair2Or;
    uint8_t bytes121[9];
    int32_t senderFlightGroup;
    uint8_t bytes134[4];
    uint8_t delay;  // order-time code
    uint8_t pairsOr;
    uint8_t senderIff;
    uint8_t byte141;
    TriggerCondition cancelTrigger1, cancelTrigger2;
    uint8_t bytes154[2];
    uint8_t cancelOr;
    uint8_t bytes157[3];
};

// A team goal; goals 0, 1 and 2 of a team are its primary, prevent and bonus goals.
struct GlobalGoal {
    TriggerCondition trigger1, trigger2;
    uint8_t bytes12[2];
    uint8_t pair1Or;
    uint8_t byte15;
    TriggerCondition trigger3, trigger4;
    uint8_t bytes28[2];
    uint8_t pair2Or;
    uint8_t byte31;
    uint8_t bytes32[17];  // a generated file writes a goal beyond the third only when byte 32 is set
    uint8_t pairsOr;
    uint8_t time;   // order-time code
    int8_t points;  // units of 250
    uint8_t bytes52[4];
    uint8_t sequence;
    uint8_t bytes57[65];
};

struct MissionTeam {
    char name[16];
    uint8_t bytes16[8];
    uint8_t relation[MISSION_TEAMS];  // toward each team: 0 hostile, 1 allied, 2 and up neutral
    char goalTexts[6][64];
    uint8_t times[3];  // order-time codes
    uint8_t bytes421[64];
};

// What happens to one flight group while the mission is flown.
struct FlightGroupStats {
    uint8_t arrived;
    uint8_t wavesRemaining;
    uint8_t arrivalDelayActive;
    uint8_t inPlay;
    int16_t arrivalDelay;
    uint16_t currentPoint;  // mission point code; 0x8000 at start
    uint16_t craftMade;
    uint16_t outcomeCount[33];
    uint8_t specialOutcome[33];
    uint8_t inspectCountByTeam[4][MISSION_TEAMS];
    uint8_t identifyCountByTeam[4][MISSION_TEAMS];
    uint8_t departCountByTeam[4][MISSION_TEAMS];
    uint8_t outcomeCountByTeam[4][MISSION_TEAMS];
    uint8_t goalState[MISSION_TEAMS][MISSION_GROUP_GOALS];  // 0 n/a, 1 met, 2 failed, 4 pending, 8 met unscored
    uint8_t paramCount47[5];
    uint8_t paramSpecial47[5];
    uint8_t paramCount48[5];
    uint8_t paramSpecial48[5];
    // 1 while the group still has craft to bring (fewer arrived than planned); kept by the
    // arrivals beside outcomeCount, read by the reinforcement request. The record's only free byte.
    uint8_t canArrive;
};
#pragma pack(pop)

static_assert(sizeof(TriggerCondition) == 6 && sizeof(MissionPoint) == 8, "trigger and point layouts");
static_assert(sizeof(MissionHeader) == 9198, "mission header layout");
static_assert(offsetof(MissionHeader, names) == 18 && offsetof(MissionHeader, textRecords) == 98 &&
                  offsetof(MissionHeader, globalCargo) == 626 && offsetof(MissionHeader, nameTable1) == 2866 &&
                  offsetof(MissionHeader, nameTable2) == 5650,
              "mission header text layout");
static_assert(offsetof(MissionHeader, randomSeed) == 7 && offsetof(MissionHeader, missionKind) == 9130 &&
                  offsetof(MissionHeader, timeLimitMinutes) == 9132 && offsetof(MissionHeader, briefingFormat) == 9137,
              "mission header fields");
static_assert(sizeof(FlightGroupOrder) == 148 && sizeof(FlightGroupGoal) == 80, "order and goal layouts");
static_assert(offsetof(FlightGroupOrder, target1Type) == 6 && offsetof(FlightGroupOrder, targets12Or) == 10 &&
                  offsetof(FlightGroupOrder, target3Type) == 12 && offsetof(FlightGroupOrder, targets34Or) == 16 &&
                  offsetof(FlightGroupOrder, speed) == 18 && offsetof(FlightGroupOrder, waypoints) == 20,
              "order target clauses");
static_assert(sizeof(FlightGroup) == 3650 && offsetof(FlightGroup, boundPlayer) == 3646 &&
                  offsetof(FlightGroup, lastWave) == 3606 && offsetof(FlightGroup, sentHomeCount) == 3608,
              "flight group layout");
static_assert(offsetof(FlightGroup, altWarheadTypes) == 3532 && offsetof(FlightGroup, altBeamTypes) == 3540 &&
                  offsetof(FlightGroup, altCountermeasureTypes) == 3546 &&
                  offsetof(FlightGroup, craftOptionMode) == 3550,
              "flight group hangar alternatives");
static_assert(offsetof(FlightGroup, text40) == 40 && offsetof(FlightGroup, text80) == 80 &&
                  offsetof(FlightGroup, specialCraft) == 105 && offsetof(FlightGroup, iff) == 112 &&
                  offsetof(FlightGroup, aiSkill) == 114 && offsetof(FlightGroup, groupTag) == 120 &&
                  offsetof(FlightGroup, waveCount) == 122 && offsetof(FlightGroup, startRoll) == 130 &&
                  offsetof(FlightGroup, arrivalDifficulty) == 135 && offsetof(FlightGroup, arrivalPair1Or) == 150 &&
                  offsetof(FlightGroup, arrivalTriggers34) == 152 && offsetof(FlightGroup, arrivalPair2Or) == 166 &&
                  offsetof(FlightGroup, arrivalPairsOr) == 168 && offsetof(FlightGroup, waveStopTrigger1) == 172 &&
                  offsetof(FlightGroup, waveStopOr) == 186 && offsetof(FlightGroup, arrivalSpreadSeconds) == 191 &&
                  offsetof(FlightGroup, arrivalMother) == 194 && offsetof(FlightGroup, departsViaCapturedMother) == 201,
              "flight group fields before the orders");
static_assert(offsetof(FlightGroup, orders) == 202 && offsetof(FlightGroup, orderSkipTriggers) == 2570 &&
                  offsetof(FlightGroup, goals) == 2826 && offsetof(FlightGroup, startPoints) == 3466 &&
                  offsetof(FlightGroup, startRegion) == 3498 && offsetof(FlightGroup, numberFromName) == 3524 &&
                  offsetof(FlightGroup, deathDelay) == 3528 && offsetof(FlightGroup, countermeasures) == 3527 &&
                  offsetof(FlightGroup, status2) == 3529 && offsetof(FlightGroup, unitTag) == 3530 &&
                  offsetof(FlightGroup, craftOptionMode) == 3550 && offsetof(FlightGroup, altWaveCount) == 3571 &&
                  offsetof(FlightGroup, text3581) == 3581 && offsetof(FlightGroup, backdropIndex) == 3602,
              "flight group fields from the orders on");
static_assert(sizeof(MissionMessage) == 160 && offsetof(MissionMessage, trigger1) == 90 &&
                  offsetof(MissionMessage, pair1Or) == 104 && offsetof(MissionMessage, trigger3) == 106 &&
                  offsetof(MissionMessage, pair2Or) == 120 && offsetof(MissionMessage, senderFlightGroup) == 130 &&
                  offsetof(MissionMessage, delay) == 138 && offsetof(MissionMessage, senderIff) == 140 &&
                  offsetof(MissionMessage, cancelTrigger1) == 142 && offsetof(MissionMessage, cancelOr) == 156,
              "mission message layout");
static_assert(sizeof(GlobalGoal) == 122 && offsetof(GlobalGoal, pair1Or) == 14 &&
                  offsetof(GlobalGoal, trigger3) == 16 && offsetof(GlobalGoal, pair2Or) == 30 &&
                  offsetof(GlobalGoal, pairsOr) == 49 && offsetof(GlobalGoal, time) == 50 &&
                  offsetof(GlobalGoal, points) == 51 && offsetof(GlobalGoal, sequence) == 56,
              "global goal layout");
static_assert(sizeof(MissionTeam) == 485 && offsetof(MissionTeam, relation) == 24 &&
                  offsetof(MissionTeam, goalTexts) == 34 && offsetof(MissionTeam, times) == 418,
              "mission team layout");
static_assert(sizeof(FlightGroupStats) == 370 && offsetof(FlightGroupStats, outcomeCount) == 10 &&
                  offsetof(FlightGroupStats, specialOutcome) == 76 &&
                  offsetof(FlightGroupStats, inspectCountByTeam) == 109 &&
                  offsetof(FlightGroupStats, identifyCountByTeam) == 149 &&
                  offsetof(FlightGroupStats, departCountByTeam) == 189 &&
                  offsetof(FlightGroupStats, goalState) == 269 && offsetof(FlightGroupStats, paramCount47) == 349 &&
                  offsetof(FlightGroupStats, paramSpecial48) == 364,
              "flight-group statistics layout");

// The mission-wide state of one flight; saved field by field, so it keeps natural alignment.
struct MissionRuntimeState {
    int32_t teamGoalPoints[MISSION_TEAMS];
    int32_t teamKillPoints[MISSION_TEAMS];
    int16_t teamKills[MISSION_TEAMS];
    int16_t teamSharedKills[MISSION_TEAMS];
    int16_t teamAssists[MISSION_TEAMS];
    int16_t teamCraftLosses[MISSION_TEAMS];
    uint16_t teamGroupCounters[2][MISSION_TEAMS][MISSION_MAX_FLIGHT_GROUPS];
    uint8_t teamGroupRole[MISSION_TEAMS][MISSION_MAX_FLIGHT_GROUPS];  // role code + 1, 0 none
    uint8_t anyPrimaryComplete;
    uint16_t anyCompleteWord;
    uint8_t anySecondaryComplete;
    uint8_t goalCategoryResult[MISSION_TEAMS][3];
    uint8_t goalCategoryState[MISSION_TEAMS][3];
    uint16_t goalTriggerCount[MISSION_TEAMS][3][4];
    uint16_t goalTriggerTotal[MISSION_TEAMS][3][4];
    int32_t primaryCompleteTime[MISSION_TEAMS];
    uint8_t teamInPlay[MISSION_TEAMS];
    uint8_t goalSequence[MISSION_TEAMS];
    uint8_t reinforcementCalled[MISSION_TEAMS];
    uint8_t reserved[22];
    // Appended after the record's own bytes: the obstacle course's record of who finished, per
    // flight group the finish time (mission-clock seconds) and the finish flag. The world state
    // carries them in a block of their own.
    int32_t groupFinishSeconds[MISSION_MAX_FLIGHT_GROUPS];
    uint8_t groupFinished[MISSION_MAX_FLIGHT_GROUPS];
};
static_assert(offsetof(MissionRuntimeState, groupFinishSeconds) == 10400,
              "the finish record follows the runtime state's 10,400 bytes");

// The hyperspace points of the regions: two sets of 5 points per region with a set flag each.
struct MissionRegionHyperPoints {
    int32_t point[2][MISSION_MAX_REGIONS][5][3];
    uint8_t set[2][MISSION_MAX_REGIONS][5];
};

extern MissionHeader g_missionHeader;
extern char g_currentMissionFile[260];  // the mission file the flight loaded, as the command line gave it
extern FlightGroup g_missionFlightGroups[MISSION_MAX_FLIGHT_GROUPS];
extern MissionMessage g_missionMessages[MISSION_MAX_MESSAGES];
extern GlobalGoal g_missionGlobalGoals[MISSION_GLOBAL_GOALS];  // team t's goals from 7·t
extern MissionTeam g_missionTeams[MISSION_TEAMS];
extern FlightGroupStats g_missionFgStats[MISSION_MAX_FLIGHT_GROUPS];
extern MissionRuntimeState g_missionFlightRuntimeState;
extern MissionRegionHyperPoints g_missionRegionHyperPoints;
extern TarnholdLaserRegion g_tarnholdTunnelLaserRegions[MISSION_MAX_REGIONS];

// Starts a mission: sizes, allocates and links the object pools for the pilot's region count
// and the flight's players, resets the mission-wide state, loads the file (the name loses its
// trailing blanks in place), adjusts the flight groups, seeds, builds the backdrops and sets
// the clocks. 1 started; 0 when the region count is not 1 to 5, an allocation fails (nothing
// stays allocated) or the file does not load (the storage stays, freed at clean-up).
int32_t Mission_Init(char *mission_name);
// The loaded mission's records (header, file name, flight groups, messages, goals, teams, group
// states, runtime state, hyperspace points, tunnel laser regions) empty, as before any mission
// loaded; the text handles are left to Mission_FreeOverrideStringHandles.
void Mission_ResetLoadedMission(void);
// Unlocks and frees the five object storage handles that are set, and clears them.
void Mission_FreeObjectStorageHandles(void);
// The flight-group changes for the players and the game mode, between load and seeding.
void Mission_ApplyStartupAdjustments(void);
// Turns every backdrop flight group into a backdrop record of its region (and sets up the
// battle-station laser of a region that has its backdrop).
void Mission_CreateBackdrops(void);

enum { MISSION_UNIT_TAGS = 41 };
// Live craft per unit tag; start-up clears entries 1 to 40.
extern uint16_t g_missionGlobalUnitCraftCount[MISSION_UNIT_TAGS];
extern int32_t g_currentFlightGroupIdx;
// Set when exactly one team of a team game has human players.
extern uint8_t g_aiOpponentsEnabled;
extern uint8_t g_teamVictoryTimeLimitStarted;
extern uint8_t g_teamVictoryTimeLimitMinutes;  // the end-of-battle time limit, 0 none

// Hours, minutes and seconds at bytes 3, 4 and 5, and a sub-second word after them.
struct MissionClock {
    uint8_t bytes0[3];
    uint8_t hours, minutes, seconds;
    uint16_t subSecond;
};
static_assert(sizeof(MissionClock) == 8 && offsetof(MissionClock, hours) == 3, "mission clock layout");
extern MissionClock g_missionElapsedClock;
extern MissionClock g_missionCountdownClock;
// Between flights: no backdrop in any region, no end-of-battle time limit, both mission clocks 0.
void Mission_ResetFlightState(void);

// The shared world-location scratch that the resolvers below fill and their callers read at once.
extern int32_t worldlocx, worldlocy, worldlocz;
enum { MISSION_FORMATIONS = 34, MISSION_FORMATION_PLACES = 6 };
extern const int16_t g_formPosX[MISSION_FORMATIONS * MISSION_FORMATION_PLACES + 4];
extern const int16_t g_formPosY[MISSION_FORMATIONS * MISSION_FORMATION_PLACES + 4];
extern const int16_t g_formPosZ[MISSION_FORMATIONS * MISSION_FORMATION_PLACES + 4];

// Point codes: below 0x8000 an object slot; 0x8000 the group's current point; 0x8001-0x8003 its
// start points; 0x8004 and up waypoint (code - 0x8004) of the order. A region, order or
// waypoint the group does not have gives its start point 0.
void Mission_ResolveObjectOrMissionPointWorldLoc(uint16_t code, int32_t flight_group, int32_t region, int32_t order);
// The world location of a place 0-5 of the group's formation, beside a resting leader (0xFFFF none).
void Mission_ResolveFormationSlotWorldLoc(int32_t flight_group, int32_t place, uint16_t leader_slot);
// Seconds of an order-time code: 0-19 s by 1, 20-895 s by 5, 900-1,490 s by 10.
int32_t Mission_DecodeOrderTime(uint8_t code);
int32_t Mission_GameTimeToSeconds(uint8_t hours, uint8_t minutes, uint8_t seconds);
int32_t Mission_GetElapsedClockSeconds(void);

// Trigger results: 1 satisfied, 2 failed (cannot become true now), 4 pending, 0 no result.
enum { TRIGGER_TRUE = 1, TRIGGER_FAILED = 2, TRIGGER_PENDING = 4, TRIGGER_TEAM_ALL = 10 };
extern const uint8_t g_missionConditionUsesCountByTriggerType[64];
// The satisfied and total counts of the last counting evaluation (0 after other conditions).
extern uint16_t g_missionConditionCurrentCount;
extern uint16_t g_missionConditionTotalCount;
// Per message: fired, and the seconds (message passes) still to wait before it is shown.
extern uint8_t g_missionMessageTriggered[MISSION_MAX_MESSAGES];
extern int32_t g_missionMessageDelayCountdown[MISSION_MAX_MESSAGES];

// One trigger against the mission's state; `value` non-zero counts craft that left as gone for
// condition 2; `team` 0-9 evaluates for that team, 10 for all.
int32_t Mission_EvaluateCondition(const TriggerCondition *trigger, uint8_t value, int32_t team);
// 1 when a condition of the kind can answer differently for different teams; every other kind
// gives all teams the same answer in the same state.
int32_t Mission_ConditionDependsOnTeam(uint8_t kind);
// Two consecutive triggers and the or-flag byte 14 bytes after the first.
int32_t Mission_EvaluateTriggerPair(const TriggerCondition *triggers, uint8_t value);
int32_t Mission_FlightGroupMatchesTriggerVariable(int32_t flight_group, uint8_t variable_type, uint8_t variable);
int32_t Mission_ObjectMatchesTriggerVariableEx(int32_t slot, uint8_t variable_type, uint8_t variable,
                                               uint16_t flight_group);
int32_t Mission_ObjectMatchesTriggerVariable(int32_t slot, uint8_t variable_type, uint8_t variable);
// The object's team: its mobile record's, else its flight group's (-1 without one).
inline int32_t Mission_ObjectTeam(const ObjectSlot *o)
{
    if (o->mobileObject) return o->mobileObject->team;
    return o->flightGroup < MISSION_MAX_FLIGHT_GROUPS ? g_missionFlightGroups[o->flightGroup].team : -1;
}
// The team's relation toward the other team `side`, -1 when either lies outside 0-9; *same
// whether the two are one team.
inline int32_t Mission_TeamRelationTowardTeam(int32_t team, int32_t side, int32_t *same)
{
    *same = side >= 0 && side == team;
    if (team < 0 || team >= MISSION_TEAMS || side < 0 || side >= MISSION_TEAMS) return -1;
    return g_missionTeams[team].relation[side];
}
// The team's relation toward the live object's team, -1 without one (either team outside 0-9);
// *same whether the two are one team. Inline: the target searches ask it of every craft they walk.
inline int32_t Mission_TeamRelationTowardObject(const ObjectSlot *o, int32_t team, int32_t *same)
{
    return Mission_TeamRelationTowardTeam(team, Mission_ObjectTeam(o), same);
}
// The same match with no flight group of its own, the team test (type 12, a team number) of a
// craft answered here: the target searches ask it of every craft they walk. Any other variable,
// and an object without a mobile record, goes to the whole match.
inline int32_t Mission_ObjectMatchesTriggerVariableQuick(int32_t slot, uint8_t variable_type, uint8_t variable)
{
    if (variable_type == 12 && variable < MISSION_TEAMS && g_objectTable && slot >= 0 &&
        slot < g_objectTableSlotCount) {
        const MobileObject *m = g_objectTable[slot].mobileObject;
        if (m) return m->team == variable;
    }
    return Mission_ObjectMatchesTriggerVariableEx(slot, variable_type, variable, OBJECT_SLOT_NONE);
}
// The mission header's flight-group count held to 0 … 192, so a bad file never walks past the table.
int32_t Mission_FlightGroupCount(void);
// Brings the flight to its first step after Mission_Init: participation, the groups present at
// the start, team state, roles, the players' flight fields; what the command menu's reset gives.
int32_t Mission_InitFlightRuntimeState(void);
// The course's finish of a player of the flight group: the group's finish time and flag, set
// once (the group's first finisher keeps it). 1 recorded; 0 for a group outside the table or
// one already finished.
int32_t Mission_RecordFlightGroupFinish(int32_t group, int32_t seconds);
// Texts of the goal, global-goal and order sections: handles of zero-terminated blocks, 0 none.
#define MISSION_FG_OVERRIDE_TAG "OVERRIDESTRING"
#define MISSION_GLOBAL_OVERRIDE_TAG "GLOBALOVERRIDESTRING"
#define MISSION_ORDER_OVERRIDE_TAG "AIOVERRIDESTRING"
extern MemHandle g_missionFgOverrideStringHandles[MISSION_MAX_FLIGHT_GROUPS][MISSION_FG_GOAL_TEXTS];
extern MemHandle g_globalGoalOverrideStringHandles[MISSION_TEAMS][MISSION_GLOBAL_GOAL_TEXTS];
extern MemHandle g_missionOrderStringHandles[MISSION_MAX_FLIGHT_GROUPS][MISSION_ORDER_TEXTS];

// Format word of the last mission file read (films record it).
extern int32_t g_missionFormatVersion;
// The group whose pilot an escape pod carries; an old-format load resets it to -1.
extern int32_t g_escapePodPilotFlightGroupIdx;

// Opens a mission file for reading by its game path: a skirmish mission ("skirmish\...") from the
// user folder, where the generator writes it, else from the game data; null when neither has it.
KelvoVfsFile *Mission_OpenFile(const char *path);
// Reads the mission file (game-data folder; the film's stream while a film plays) into the
// records and text handles; 1 filled, 0 not opened, refused (format, counts, a short read) or
// not closed. A refused file may leave the records cleared; never half of a previous mission.
int32_t Mission_LoadFile(const char *path);
// Frees every text handle of the loaded mission and sets it to 0; 1.
int32_t Mission_FreeOverrideStringHandles(void);
// Replaces the mission's texts by the keyed dictionary's; 0 without a dictionary, else 1.
int32_t Mission_ApplyStringLocalization(const char *file_name);

// A mission's name as its localisation keys use it: the file name up to its first '.', and the
// battle and mission numbers read as "%c%c%d%c%d".
struct MissionName {
    char name[256];
    int battle;  // second character "B" or "b": numbered keys take the battle form
    int first, second;
};
void Mission_ReadLocalizationName(const char *file_name, MissionName *n);
// The dictionary's text for "KEY" + text (the key carries both '!'), else the text; cut to
// capacity - 1 and terminated. Texts up to 4,096 bytes keep whole.
void Mission_ResolveKeyedText(const char *key, const char *text, char *out, size_t capacity);
// A NUL-padded field replaced by its keyed text, cut so its last byte stays NUL; an empty field
// is left alone unless even_empty.
void Mission_LocalizeField(char *field, size_t size, const char *key, int even_empty);

// The flight countdown words of the arrival pass and of the delay pass. The delay pass keeps a
// word of its own: word 4 is also the special object behaviour's countdown, which re-arms it to
// 15 ticks every time it runs out, so a delay pass sharing it would never see it at 0 and no
// group with an arrival delay would ever arrive.
enum { MISSION_TIMER_ARRIVAL_CHECK = 3, MISSION_TIMER_ARRIVAL_DELAY = 6 };
// Once per step: the arrival pass and the delay pass, each at most once a game second; leaves
// the region that was active.
void Mission_UpdateFlightGroupArrivals(void);
// Once per step: the goal pass (word 1, or every step while mission end is pending) and the
// message pass (word 5).
void Mission_UpdateLogic(void);
// The current group arrives now: its whole wave (0xFFFF), or the craft ordinal or static index.
int32_t Mission_StartFlightGroupArrival(uint16_t arg);
// One wave of the current group (0xFFFF) or the craft of that ordinal; 0 when a craft could not
// be made or the launch mothership is missing (the craft made so far stay counted).
int32_t Mission_SpawnFlightGroupWaveCraft(uint16_t ordinal);
// The current group's grid or field of statics: all of them (-1) or the one of that index.
void Mission_SpawnFlightGroupStaticObjects(int32_t index);
// One static of the group from the prepared parameters; its slot, 0xFFFF when the range is full.
uint16_t Mission_SpawnPreparedObject(int32_t flight_group, int32_t genus, int32_t object_type);
extern int32_t g_preparedSpawnMissionX, g_preparedSpawnMissionY, g_preparedSpawnMissionZ;  // mission units
extern uint16_t g_preparedSpawnYawByte, g_preparedSpawnPitchByte, g_preparedSpawnRollByte;
// One marker object per region at the world point; leaves region 0 active.
void Mission_CreateRegionMarkerObjects(int32_t x, int32_t y, int32_t z);
// Column steps along x and z and row steps along y and z of a static grid, by status & 3.
extern const int8_t g_staticGridSteps[4][4];

// Outcome codes of a craft that leaves the mission.
enum {
    CRAFT_OUTCOME_DESTROYED = 2,
    CRAFT_OUTCOME_GONE = 17,
    CRAFT_OUTCOME_HANGAR = 18,
    CRAFT_OUTCOME_ALT_HANGAR = 19,
    CRAFT_OUTCOME_CAPTURED_HANGAR = 20,
};
// Books the craft's final outcome once; later calls for the same craft record do nothing.
void Mission_RecordCraftOutcome(int32_t slot, int32_t flight_group, int32_t outcome);
// Books every craft of the group that has not arrived as never arriving; 1.
int32_t Mission_CloseUnavailableFlightGroupAccounting(int32_t flight_group);
// A player's craft of the group is gone: brings the group's next wave or stops its waves. A
// flying craft of the group in any region holds the next wave back.
void Mission_ProcessFlightGroupWaveCompletion(int32_t flight_group);
// Per-event bonus goals (category 2, amount 18 every craft, 19 the special one) of condition k.
void Mission_ApplyTeamGoalScoreAllEnabledTeams(int32_t condition, int32_t flight_group, int32_t is_special);
void Mission_ApplyTeamGoalScoreForTeam(int32_t condition, int32_t flight_group, int32_t is_special, int32_t team);
// For the player's n-th event (player -1: only the sum); the points awarded.
int32_t Mission_ApplyFlightGroupGoalScore(int32_t condition, int32_t flight_group, int32_t player, int32_t sequence,
                                          int32_t is_special, int32_t team);

// The goal-failure announcement for the team to the local player (sound, banner, goal texts).
void Mission_AnnounceGoalFailure(int32_t team);

// ---- Scoring and kill credit

// Credit types: by a share of the damage, above two thirds a kill, from 35 % a shared kill, from
// 5 % an assist.
enum { MISSION_CREDIT_NONE = 0, MISSION_CREDIT_ASSIST = 1, MISSION_CREDIT_SHARED = 2, MISSION_CREDIT_KILL = 3 };
int32_t Mission_CreditTypeForShare(int32_t damage, int32_t total);
extern const uint16_t g_countermeasureTypePointValue[4];
extern const uint16_t g_beamTypePointValue[5];
extern const uint16_t g_warheadProjectilePointValueByObjectType[PROJECTILE_TYPE_COUNT];  // types 280-306
extern const uint8_t g_defaultPilotRatingByAiLevel[6];
// A warhead type's point value (what its burst or its hit is worth); 0 for other types.
int32_t Mission_WarheadProjectilePointValue(int32_t object_type);
// b's relation byte toward a is hostile (0), with a and b different; allied (1) or the same team.
int32_t Team_IsHostileToTeam(int32_t a, int32_t b);
int32_t Team_IsFriendlyToTeam(int32_t a, int32_t b);
// The model's point value raised by the group's AI skill, the warheads left, countermeasures and
// beam; 0 without a model definition.
int32_t Mission_ComputeCraftPointValue(int32_t slot);
// What a loadout of the craft type is worth (combat-simulator set-up).
int32_t Mission_ComputeCraftLoadoutPointValue(int32_t craft_type, int32_t warhead, int32_t beam,
                                              int32_t countermeasure);
// A projectile's hit for its firing craft's player; with `score_warhead` the warhead's value counts.
void Mission_RecordProjectileHitStats(int32_t projectile_slot, int32_t score_warhead);
// Credits the player with a kill, shared kill or assist on the victim (victim player -1 for an AI
// craft; the rating is the victim player's or the AI skill); a friendly victim costs instead.
void Mission_CreditPlayerKillContribution(int32_t slot, int32_t is_special, int32_t credit, int32_t player,
                                          int32_t victim_player, int32_t victim_rating);
// The same for a team; the points given (negative for friendly fire).
int32_t Mission_CreditTeamKillContribution(int32_t slot, int32_t is_special, int32_t credit, int32_t team);
// Everyone who damaged the destroyed victim gets their share: players, rating points, teams.
void Mission_CreditDestructionDamageContributors(int32_t killer_slot, int32_t victim_slot);
// A player's craft is lost; the player whose damage led, -1, or 0 when no player flew it.
int32_t Mission_RecordPlayerCraftLoss(int32_t slot, int32_t credit_damage);
void Mission_RecordPlayerCraftLossAttribution(int32_t attacker, int32_t victim_slot, int32_t credit);
// Whether ending the mission now costs the player: outnumbered, or without a craft nearer a foe.
int32_t Mission_ShouldApplyEndMissionPenalty(int32_t player);
// Each session player whose id is in the pilot's roster takes it as its network id; 1.
int32_t Mission_SyncPilotNetworkPlayersToSessionSlots(void);

extern uint8_t g_debrisEnabled;  // the settings' debris switch

// An i32 field of entry 0-7 of the pilot record's session roster (flight group at +0, keep
// flag at +4, network player id at +8).
int32_t Mission_GetPilotRosterInt(int32_t entry, int32_t field);

// The spawn parameter block: every caller of Mission_InitFlightGroupObjectSlot fills it first;
// the craft's flight group is g_currentFlightGroupIdx.
extern uint16_t g_spawnObjectType;  // written by creation: the resolved object type
extern uint8_t g_spawnGenusId;      // genus whose slot range gives the slot
extern uint8_t g_spawnIff, g_spawnTeamId;
extern uint8_t g_spawnLastAssignedIff;          // written by creation
extern uint8_t g_spawnStatus1, g_spawnStatus2;  // the group's status codes, which change the loadout
extern uint8_t g_spawnGroupAI;                  // 0-5
extern uint8_t g_spawnFormation, g_spawnFormationSpacing;
extern uint16_t g_spawnCraftOrdinal;  // the craft's number in its wave, 0 first
extern int32_t g_spawnLeaderObjIdx;   // -1 before a wave; creation stores the first craft's slot
extern int32_t g_spawnWorldX, g_spawnWorldY, g_spawnWorldZ;
extern uint16_t g_spawnYaw;
extern int16_t g_spawnPitch;
extern uint8_t g_spawnRegionIdx;         // region whose orders the craft starts with
extern uint8_t g_spawnUseExactPosition;  // no formation offset
extern uint8_t g_spawnFromMothershipFlag, g_spawnOutOfHyperspaceFlag, g_spawnLinkedObjectFlag;
extern uint8_t g_spawnObjectKind;                   // the craft's first state
extern uint8_t g_initialSpawnBindPlayerCraftSlots;  // 1 while the mission's first craft are made

// The divisor of each formation's offsets.
extern const int16_t g_formationDivisor[MISSION_FORMATIONS];

// Makes one craft of the current flight group from the spawn parameter block. Object type 0xFFFF
// takes the group's craft type; slot 0xFFFF takes a free slot of the genus in the active region
// (allocation), any other slot is made again in place (re-initialisation). The slot, or 0xFFFF
// when nothing was made: type 0 or a backdrop type, a full range, or a slot without a craft
// record; then only g_spawnObjectType has changed.
uint16_t Mission_InitFlightGroupObjectSlot(uint16_t object_type, uint16_t slot);
