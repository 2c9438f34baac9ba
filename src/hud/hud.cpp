#include "hud/hud.h"
#include "flight/flight_trace.h"

uint16_t g_messageLogWriteIndex = 0xFFFF;
uint16_t g_messageLogTotalCount;

uint32_t g_hudColors[7];
int32_t g_hudElementEnabled[12];
float g_flightHudScaleFactor = 1.0f;
uint8_t g_filmOverlayMfdVisible;
char g_hudTargetNameText[30];
char g_hudTargetStatusText[30];
uint16_t g_hudTargetDistanceWhole, g_hudTargetDistanceFrac;
int32_t g_hudTargetShieldDisplayPct, g_hudTargetSystemDisplayPct, g_hudTargetHullDisplayPct;
int32_t g_reticleLaserHardpointCount, g_reticleWarheadHardpointCount;
int32_t g_reticleLaserHardpointIndices[16];
int32_t g_reticleWarheadHardpointIndices[16];
int32_t g_reticleLaserAimPoints[16][2];
int32_t g_reticleCenterX, g_reticleCenterY;
uint8_t g_hudEnergyBankLaserSelector, g_hudEnergyBankIonSelector;
uint8_t g_lastShieldDamageSide;
uint8_t g_incomingMissileWarningFlashFrame;
uint16_t g_shieldSilhouetteSpriteIdByObjectType[72];

// Set when the player asks for the message log file.
int32_t g_messageLogFileRequested;
// Does nothing until the HUD is built.
void Hud_InitHUD(void) {}
// Does nothing until the HUD is built.
void Hud_FreeHUDResources(void) {}
// Does nothing until the HUD is built.
void Hud_ResetHudRuntimeState(void) {}
// Does nothing until the message panes are built.
void Hud_ResetFlightMessagePanes(int32_t flag) { (void)flag; }
// Does nothing until the message panes are built.
void Hud_AdvanceFlightMessagePaneTimers(void) {}
// Does nothing until the message panes are built.
// Advances no pane until the message panes are built; notes the call for tests.
void Hud_UpdateFlightMessagePanes(void) { FlightTrace_Note("Hud_UpdateFlightMessagePanes"); }
// Writes nothing until the message log is built.
void msg_writeMessageLogFile(void) {}

// Updates no menu until the command menu is built; notes the call for tests.
void Mfd_UpdateCommandMenuTargets(void) { FlightTrace_Note("Mfd_UpdateCommandMenuTargets"); }
// Shows nothing until in-flight messages are built; notes the call for tests.
uint16_t g_msgArgTable[8];
int32_t g_msgStandInLog[MSG_STAND_IN_LOG];
int32_t g_msgStandInCount;
void msg_emitInFlightMessage(int32_t message, int32_t player, const char *argument)
{
    (void)player, (void)argument;
    if (g_msgStandInCount >= 0 && g_msgStandInCount < MSG_STAND_IN_LOG) g_msgStandInLog[g_msgStandInCount++] = message;
    FlightTrace_Note("msg_emitInFlightMessage");
}
