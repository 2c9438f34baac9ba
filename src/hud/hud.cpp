#include "hud/hud.h"

#include <stdio.h>
#include <string.h>

#include "flight/flight_text.h"
#include "flight/flight_trace.h"
#include "frontend/frontend_color.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

uint16_t g_messageLogWriteIndex = 0xFFFF;
uint16_t g_messageLogTotalCount;

uint32_t g_hudColors[7];
const uint32_t g_hudCompanionColors[HUD_COLOR_CHOICES] = {0xFF6464FF, 0xFFF06B00, 0xFF2B41FF, 0xFF641400, 0xFF10BC00};
int32_t g_hudElementEnabled[HUD_ELEMENT_FLAGS] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
float g_flightHudScaleFactor = 1.0f;
uint8_t g_filmOverlayMfdVisible = 1;

void Hud_SetColorChoice(uint32_t choice)
{
    const uint32_t n = choice < HUD_COLOR_CHOICES ? choice : HUD_COLOR_CHOICES - 1;
    g_hudColors[0] = FrontendColor_GetIndexed((int32_t)n);
    g_hudColors[1] = g_hudCompanionColors[n];
}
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
uint16_t g_msgArgTable[8];
HudMessageEmitted g_hudMessageEmitted;

static void note_message(int32_t message, int32_t player, const char *argument)
{
    if (g_hudMessageEmitted.count >= 0 && g_hudMessageEmitted.count < MSG_STAND_IN_LOG)
        g_hudMessageEmitted.log[g_hudMessageEmitted.count] = message;
    g_hudMessageEmitted.count++;
    g_hudMessageEmitted.message = message;
    g_hudMessageEmitted.player = player;
    snprintf(g_hudMessageEmitted.argument, sizeof g_hudMessageEmitted.argument, "%s", argument ? argument : "");
}

uint8_t g_msgSenderIff;
int32_t g_pendingHudMessageVoiceSfxId;
HudMessageRecord g_hudMessageLog[HUD_MESSAGE_LOG];
int32_t g_hudMessageLogCount;
static char pending_text[64];

static void log_message(int32_t message, int32_t player)
{
    if (g_hudMessageLogCount >= 0 && g_hudMessageLogCount < HUD_MESSAGE_LOG) {
        HudMessageRecord *r = &g_hudMessageLog[g_hudMessageLogCount++];
        r->message = message, r->player = player;
        r->voice = g_pendingHudMessageVoiceSfxId;
        r->senderIff = g_msgSenderIff;
        r->arg[0] = g_msgArgTable[0], r->arg[1] = g_msgArgTable[1];
        memcpy(r->text, pending_text, sizeof r->text);
    }
    pending_text[0] = 0;
}

// Keeps the text for the next message until in-flight messages are built.
void msg_addMessagePtr(int32_t slot, const char *text)
{
    (void)slot;
    snprintf(pending_text, sizeof pending_text, "%s", text ? text : "");
}
// Announces nothing until in-flight messages are built; logs the group as template -1.
void msg_reportfgcreation(int32_t flight_group, int32_t model_def)
{
    const uint16_t saved = g_msgArgTable[0];
    g_msgArgTable[0] = (uint16_t)flight_group;
    log_message(-1, (int32_t)model_def);
    g_msgArgTable[0] = saved;
}
// Resets nothing until the command menu is built.
int32_t Mfd_InitCommandMenuRuntimeState(void) { return 1; }

// Shows nothing until in-flight messages are built; notes the call and the message for tests.
void msg_emitInFlightMessage(int32_t message, int32_t player, const char *argument)
{
    note_message(message, player, argument);
    log_message(message, player);
    FlightTrace_Note("msg_emitInFlightMessage");
}
// Shows nothing until in-flight messages are built; notes the call and the message for tests.
void msg_emitLocalPlayerCraftMessage(int32_t message)
{
    note_message(message, -1, nullptr);
    FlightTrace_Note("msg_emitLocalPlayerCraftMessage");
}
// Shows nothing until craft messages are built; notes the message for tests.
void msg_emitCraftMessage(int32_t message, int32_t slot)
{
    (void)slot;
    note_message(message, -1, nullptr);
    FlightTrace_Note("msg_emitCraftMessage");
}

// Describes nothing until target descriptions are built; notes the call for tests.
int32_t msg_BuildTargetDescription(int32_t slot, int32_t player, int32_t mode, int32_t query)
{
    (void)slot, (void)player, (void)mode, (void)query;
    FlightTrace_Note("msg_BuildTargetDescription");
    return 0;
}

// Clears nothing until the message panes are built; notes the call for tests.
void Hud_ClearReadyMessageQueue(void) { FlightTrace_Note("Hud_ClearReadyMessageQueue"); }

// Until display names are built: the object's flight-group name, else "object <slot>".
void Hud_AppendObjectDisplayName(int32_t slot, int32_t style)
{
    msg_formatObjectName(slot, style, g_flightTextScratchBuffer);
}
void msg_formatObjectName(int32_t slot, int32_t style, char *buffer)
{
    (void)style;
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (o && o->flightGroup < Mission_FlightGroupCount() && g_missionFlightGroups[o->flightGroup].name[0])
        snprintf(buffer, 64, "%.19s", g_missionFlightGroups[o->flightGroup].name);
    else
        snprintf(buffer, 64, "object %d", (int)slot);
}

HudRadioRecord g_hudRadioLog[HUD_RADIO_LOG];
int32_t g_hudRadioLogCount;
static void log_radio(int32_t slot, int32_t message, int32_t kind, int32_t plural)
{
    if (g_hudRadioLogCount >= 0 && g_hudRadioLogCount < HUD_RADIO_LOG)
        g_hudRadioLog[g_hudRadioLogCount++] = {slot, message, kind, plural};
}
// Says nothing until radio messages are built; logs the message for tests.
void msg_radioMessage(int32_t slot, CraftRecord *craft, int32_t message, int32_t kind, int32_t plural)
{
    (void)craft;
    log_radio(slot, message, kind, plural);
}
void msg_reportmessage(int32_t slot, CraftRecord *craft, int32_t message)
{
    (void)craft;
    log_radio(slot, message, -1, 0);
}
// Notes the call for tests until target boxes are drawn.
void Targeting_DrawSceneObjectBoxes(void) { FlightTrace_Note("Targeting_DrawSceneObjectBoxes"); }

void Targeting_DrawObjectBox(uint16_t slot, uint16_t mesh, int32_t colour)
{
    char note[64];
    snprintf(note, sizeof note, "Targeting_DrawObjectBox(%u,%u,%d)", (unsigned)slot, (unsigned)mesh, (int)colour);
    FlightTrace_Note(note);
}
