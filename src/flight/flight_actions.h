// The action keys of a flight: one player's action code for the step turned into its effect on
// the player's own records (so replayed codes repeat it), the map view's keys, the keys of flight
// and map alike, and Space carrying out the action offered to the player. Game thread only.
#pragma once

#include <stdint.h>

#include "mission/player.h"

struct CraftRecord;

// Four taunt texts per player, each a 70-byte field that need not be terminated; the session
// fills them.
enum { FLIGHT_TAUNTS = 4, FLIGHT_TAUNT_BYTES = 70 };
extern char g_playerTauntText[MISSION_MAX_PLAYERS][FLIGHT_TAUNTS * FLIGHT_TAUNT_BYTES];
// On unless the user's config.yaml sets `flight.films` false: then the film key records and the
// concourse's film door leads to the film room, for the whole run.
extern int32_t g_filmFeatureEnabled;
// 1 lets the j key move the player to another craft of its flight group.
extern int32_t g_flightCraftJumpingEnabled;
// Items of the command menu's levels 9 and above, by level / 10.
enum { FLIGHT_SUBMENU_TENS = 6 };
extern const uint8_t g_mfdCommandSubMenuItemCount[FLIGHT_SUBMENU_TENS];

// Pending offers (PlayerRecord::pendingAction) that Space carries out.
enum {
    PENDING_ATTACK_ORDER = 1,
    PENDING_LEAVE = 2,  // with an argument: enter that mothership's hangar
    PENDING_REINFORCEMENTS = 3,
    PENDING_IGNORE_ORDER = 4,
    PENDING_COVER_ME = 5,
    PENDING_HYPERSPACE_OUT = 6,
    PENDING_WAIT_ORDER = 7,
    PENDING_GO_ORDER = 8,
    PENDING_NEAREST_ENEMY = 9,
    PENDING_HYPERSPACE_REGION = 10,
    PENDING_END_FLIGHT = 11,
};
enum { PENDING_ORDER_TICKS = 1416, PENDING_LEAVE_TICKS = 1888 };

// Carries out the player's offer (the craft null when the player has none) and clears it; with
// none, Space moves the map camera.
void FlightAction_ConfirmPendingAction(int32_t player, CraftRecord *craft);

// The dispatch's parts: each returns 1 when it took the code.
int32_t FlightAction_MapKey(int32_t player, CraftRecord *craft, uint16_t key);
int32_t FlightAction_CommonKey(int32_t player, CraftRecord *craft, uint16_t key);
// Tab: opens or closes the wingman command menu on the MFDs.
void FlightAction_ToggleCommandMenu(int32_t player);

// One-screen effects, only for the local player and never on a predicted step.
int32_t FlightAction_Shown(int32_t player);
void FlightAction_Sound(int32_t player, int32_t sound);
void FlightAction_Message(int32_t player, int32_t message);
// Message 93 naming a broken system (its name message and state word).
void FlightAction_MissingSystem(int32_t player, int32_t system, int32_t state);
// The player's craft record and craft slot (0xFFFF none).
int32_t FlightAction_CraftSlot(const PlayerRecord *p);
// The player's target slot, 0xFFFF none.
uint16_t FlightAction_Target(const PlayerRecord *p);
// The player's session name read within its 132-byte field, terminated; kept until the next call.
const char *FlightAction_PlayerName(int32_t player);
// 1 when the player's team has met its primary goals (state 1).
int32_t FlightAction_GoalsDone(const PlayerRecord *p);
// 1 in a tournament: mission kind 4 with its option set, the pilot in game mode 1.
int32_t FlightAction_Tournament(void);
// 1 when the craft's radio works (outside the map view it must).
int32_t FlightAction_HasRadio(const CraftRecord *craft);
