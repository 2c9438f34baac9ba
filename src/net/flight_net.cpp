#include "net/flight_net.h"

#include "flight/flight.h"
#include "flight/flight_input.h"
#include "mission/player.h"
#include "net/flight_sync.h"
#include "net/net_session.h"

// Nothing to exchange until multiplayer is built: succeeds.
int32_t FlightNet_SyncPlayerOptionsAndTaunts(void) { return 1; }

int32_t g_flightNetMissionStartRefused;
// No one to wait for until multiplayer is built: succeeds unless g_flightNetMissionStartRefused is set.
int32_t FlightNet_WaitForMissionStart(void) { return !g_flightNetMissionStartRefused; }
// No packets until multiplayer is built.
void FlightNet_ProcessIncomingPackets(void) {}
// An axis as the frame carries it: a signed byte, its lowest bit clear.
static uint8_t axis_byte(int16_t axis)
{
    int32_t v = axis < -128 ? -128 : axis > 127 ? 127 : axis;
    return (uint8_t)(v & ~1);
}

// Until multiplayer is built the sample is only recorded, never sent.
void FlightNet_SampleAndSendInput(void)
{
    // The hangar's ready screen samples nothing: its frame is empty, not the last player's input.
    g_actionKey = g_keyMods = 0;
    g_ctrlAxisX = g_ctrlAxisY = g_ctrlAxisR = 0;
    FlightInput_Read(-2);
    InputFrame *f = &g_currentInputFrame;
    f->reserved = 0;
    f->action_key = g_actionKey;
    f->axis_x = axis_byte(g_ctrlAxisX);
    f->axis_y = axis_byte(g_ctrlAxisY);
    f->axis_r = axis_byte(g_ctrlAxisR);
    f->modifiers = (uint8_t)(g_keyMods & 3);
    f->time = (int32_t)g_inputTimestamp;
    FlightSync_InsertInputFrame(g_localPlayer & 7, f->time, (const uint8_t *)&f->reserved);
}
int32_t g_flightNetStillLoadingPulses;
// Sends nothing until multiplayer is built: counts the pulses in g_flightNetStillLoadingPulses.
void FlightNet_SendStillLoadingPulse(void) { g_flightNetStillLoadingPulses++; }
// Sends nothing until multiplayer is built: counts the pulses in g_flightNetStillLoadingPulses.
void FlightNet_BroadcastStillLoadingPulse(void) { g_flightNetStillLoadingPulses++; }
// Sends nothing until multiplayer is built.
void FlightNet_BroadcastPlayerDisconnected(int32_t player) { (void)player; }
// Sends nothing until multiplayer is built.
void FlightNet_BroadcastPlayerAbort(int32_t player) { (void)player; }
// Does nothing until multiplayer is built.
void FlightNet_MarkPilotNetworkPlayerLeft(int32_t player) { (void)player; }
// No remote player to name until multiplayer is built.
const char *FlightNet_GetStatusPlayerName(void) { return nullptr; }
int32_t g_flightNetLocalPlayerLeftBroadcasts;
// Sends nothing until the exchange exists; counts the call for tests.
void FlightNet_BroadcastLocalPlayerLeft(void) { g_flightNetLocalPlayerLeftBroadcasts++; }
