// The cockpit HUD's state that the host's helpers read (the rest of the HUD comes later).
#pragma once

#include <stdint.h>

#include "host/runtime/math2.h"

// Radius in radar pixels of the cockpit radar's disc; set when the HUD starts a flight.

// The in-flight message log: index of the newest record (0xFFFF none since the reset) and the
// records logged since the reset.
extern uint16_t g_messageLogWriteIndex;
extern uint16_t g_messageLogTotalCount;

// HUD state the snapshot's HUD capture reads.
extern uint32_t g_hudColors[7];  // [0] the HUD colour, [1] its companion for the MFD frames
enum { HUD_COLOR_CHOICES = 5 };
extern const uint32_t g_hudCompanionColors[HUD_COLOR_CHOICES];  // ARGB, by HUD colour choice
extern int32_t g_hudElementEnabled[12];
extern float g_flightHudScaleFactor;
// The cockpit mask in run-length rows and its size in bytes; null until the HUD builds it.
extern uint8_t *g_cockpitMaskRle;
extern int32_t g_cockpitMaskRleSize;
// Draws the HUD in the effects pass; draws nothing until the HUD is built.
void Hud_RenderHud(void);
// Draws the target boxes of the scene objects; draws nothing until target boxes are built.
void Targeting_DrawSceneObjectBoxes(void);
extern uint8_t g_filmOverlayMfdVisible;
extern char g_hudTargetNameText[30];    // at most 29 characters
extern char g_hudTargetStatusText[30];  // at most 29 characters
extern uint16_t g_hudTargetDistanceWhole, g_hudTargetDistanceFrac;
extern int32_t g_hudTargetShieldDisplayPct, g_hudTargetSystemDisplayPct, g_hudTargetHullDisplayPct;
extern int32_t g_reticleLaserHardpointCount, g_reticleWarheadHardpointCount;
extern int32_t g_reticleLaserHardpointIndices[16];
extern int32_t g_reticleWarheadHardpointIndices[16];
extern int32_t g_reticleLaserAimPoints[16][2];
extern int32_t g_reticleCenterX, g_reticleCenterY;
extern uint8_t g_hudEnergyBankLaserSelector, g_hudEnergyBankIonSelector;
extern uint8_t g_lastShieldDamageSide;
extern uint8_t g_incomingMissileWarningFlashFrame;
extern uint16_t g_shieldSilhouetteSpriteIdByObjectType[72];

extern int32_t g_messageLogFileRequested;
void Hud_InitHUD(void);
void Hud_FreeHUDResources(void);
void Hud_ResetHudRuntimeState(void);
void Hud_ResetFlightMessagePanes(int32_t flag);
void Hud_AdvanceFlightMessagePaneTimers(void);
void Hud_UpdateFlightMessagePanes(void);
void msg_writeMessageLogFile(void);

void Mfd_UpdateCommandMenuTargets(void);
// Shows an in-flight message (index into the game's message table) to a player.
void msg_emitInFlightMessage(int32_t message, int32_t player, const char *argument);
// The message-id arguments of the next message.
extern uint16_t g_msgArgTable[8];
// A message naming the local player's own craft.
void msg_emitLocalPlayerCraftMessage(int32_t message);
// Until in-flight messages are shown: how many were emitted, the last one's index, player and argument,
// and the indices of the first 32 in order.
enum { MSG_STAND_IN_LOG = 32 };
struct HudMessageEmitted {
    int32_t count;
    int32_t message, player;
    char argument[64];
    int32_t log[MSG_STAND_IN_LOG];
};
extern HudMessageEmitted g_hudMessageEmitted;
void Hud_SetHudEnabled(int32_t player, int32_t on);
// On the software path: redraws scene and HUD and presents.
void Hud_RedrawSoftwareHudFrame(void);

// Builds the target description of the object for the player (`mode` 1 shown, 0 asked); with
// `query` only answers non-zero when one exists. Until target descriptions are built: none
// exists; notes the call.
int32_t msg_BuildTargetDescription(int32_t slot, int32_t player, int32_t mode, int32_t query);
// The sender IFF of the next message (its colour) and the voice to play with it (0 none).
extern uint8_t g_msgSenderIff;
extern int32_t g_pendingHudMessageVoiceSfxId;
// Registers a text as argument `slot` of the next message.
void msg_addMessagePtr(int32_t slot, const char *text);
// Announces the arrival of the group's wave to the local player.
void msg_reportfgcreation(int32_t flight_group, int32_t model_def);
// Resets the wingman command menu; 1.
int32_t Mfd_InitCommandMenuRuntimeState(void);
// Until in-flight messages are shown: each message with what was set for it, the first 64 since
// tests cleared the count (the wave announcements with template -1 and the group in `arg`).
enum { HUD_MESSAGE_LOG = 64 };
struct HudMessageRecord {
    int32_t message, player;
    int32_t voice;
    uint8_t senderIff;
    uint16_t arg[2];
    char text[64];
};
extern HudMessageRecord g_hudMessageLog[HUD_MESSAGE_LOG];
extern int32_t g_hudMessageLogCount;

// The player's HUD view state (18 external, 19 cockpit, 21 map). Until the HUD is built: stores
// it in the player's record; notes the call.
void Hud_SetHudViewState(int32_t state, int32_t player);
// Until the HUD is built: each notes its call and changes nothing.
void Hud_EnterPlayerMapView(int32_t player);
void Hud_RestorePlayerHudState(int32_t player);
void Hud_ClearReadyMessageQueue(void);
void Hud_SyncLocalSoftwareHudMasks(int32_t flag);
void Hud_EnableHudDrawElements(void);
// Writes the object's display name (style 1 or 3) into g_flightTextScratchBuffer. Until names are
// built: its flight group's name, else "object <slot>".
void Hud_AppendObjectDisplayName(int32_t slot, int32_t style);
// Writes an object's name into the buffer (64 bytes). Until names are built: as the display name.
void msg_formatObjectName(int32_t slot, int32_t style, char *buffer);
// A radio message from a craft, and a craft's status report (kind -1 in the log). Until radio
// messages are built: each is logged for tests (the first 16 since tests cleared the count).
struct CraftRecord;
void msg_radioMessage(int32_t slot, CraftRecord *craft, int32_t message, int32_t kind, int32_t plural);
void msg_reportmessage(int32_t slot, CraftRecord *craft, int32_t message);
enum { HUD_RADIO_LOG = 16 };
struct HudRadioRecord {
    int32_t slot, message, kind, plural;
};
extern HudRadioRecord g_hudRadioLog[HUD_RADIO_LOG];
extern int32_t g_hudRadioLogCount;
