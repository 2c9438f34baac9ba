/*
 * Holds HUD state shared with the other HUD code, puts most of it back to its program-start
 * values, and turns a colour choice into the HUD's colour pair.
 */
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

// Leaves g_hudColors and g_filmOverlayMfdVisible alone, so a colour choice outlasts the reset.
void Hud_ResetState(void)
{
    g_flightHudScaleFactor = 1.0f;
    for (int32_t &shown : g_hudElementEnabled) shown = 1;
    // Only the counts are cleared; the hardpoint index arrays keep their old entries.
    g_reticleLaserHardpointCount = g_reticleWarheadHardpointCount = 0;
    // The whole target readout: the snapshot and the remastered HUD read every field of it.
    g_hudTargetNameText[0] = g_hudTargetStatusText[0] = 0;
    g_hudTargetDistanceWhole = g_hudTargetDistanceFrac = 0;
    g_hudTargetShieldDisplayPct = g_hudTargetSystemDisplayPct = g_hudTargetHullDisplayPct = 0;
    g_hudTraceHook = nullptr;
}
uint8_t g_filmOverlayMfdVisible = 1;

void Hud_SetColorChoice(uint32_t choice)
{
    // The choice is unsigned, so a negative argument wraps to a huge value and also ends at 4,
    // inside the table.
    const uint32_t n = choice < HUD_COLOR_CHOICES ? choice : HUD_COLOR_CHOICES - 1;
    g_hudColors[0] = FrontendColor_GetIndexed((int32_t)n);
    g_hudColors[1] = g_hudCompanionColors[n];
}
