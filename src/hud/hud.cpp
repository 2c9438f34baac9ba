#include "hud/hud.h"

#include <stdio.h>
#include <string.h>

#include "flight/flight_text.h"
#include "flight/flight_trace.h"
#include "frontend/frontend_color.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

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

// Describes nothing until target descriptions are built; notes the call for tests.
int32_t msg_BuildTargetDescription(int32_t slot, int32_t player, int32_t mode, int32_t query)
{
    (void)slot, (void)player, (void)mode, (void)query;
    FlightTrace_Note("msg_BuildTargetDescription");
    return 0;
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

void Hud_DrawTargetBoxReadout(int32_t x, int32_t y, int32_t w, int32_t h)
{
    char note[64];
    snprintf(note, sizeof note, "Hud_DrawTargetBoxReadout(%d,%d,%d,%d)", (int)x, (int)y, (int)w, (int)h);
    FlightTrace_Note(note);
}
