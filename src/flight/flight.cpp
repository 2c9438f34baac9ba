#include "flight/flight.h"

#include <stdio.h>

#include "classic_render/sw3d.h"
#include "flight/flight_trace.h"
#include "host/runtime/trig2.h"
#include "mission/mission.h"

int32_t g_dirLightCount;
FlightDirectionalLight g_directionalLights[FLIGHT_MAX_DIRECTIONAL_LIGHTS];
int16_t g_directionalLightBackdropIndices[FLIGHT_MAX_DIRECTIONAL_LIGHTS] = {-1, -1, -1, -1, -1, -1, -1, -1};

FlightLightPulse g_localPlayerLightPulses[FLIGHT_LIGHT_PULSES];
uint8_t g_localPlayerLightPulseActive;
int32_t g_localLightsLevel = 2;
uint8_t g_specularEnabled = 1;
uint8_t g_dirLightingEnabled = 1;

int32_t g_flightLightExplosionIntensityOffsetBySubtype[FLIGHT_LIGHT_SUBTYPES];
int32_t g_explosionPointLightIntensityOffsetBySubtype[FLIGHT_LIGHT_SUBTYPES];
int32_t g_flightLightSparkIntensityBySubtype[FLIGHT_LIGHT_SUBTYPES];

uint16_t g_cockpitModel;
uint16_t g_exteriorModel;
uint8_t g_exteriorModelLoaded;

int32_t g_filmPlaybackMode;
uint8_t g_filmOverlayActive;
uint8_t g_filmRecording;
uint8_t g_replayViewMode;
uint8_t g_obstacleCourseModeActive;
int32_t g_flightSystemMessagesEnabled;
int32_t g_singleObjectUpdateOverrideIdx = -1;
uint8_t g_flightMissionEndPending;
uint8_t g_flightInitialTextureCacheFlushPending;
uint8_t g_flightRegionSessionGateMode;
uint8_t g_backdropsEnabled;
uint8_t g_flightLocatePlayersEnabled;
uint8_t g_padlockMouseLookEnabled;

// The flight task sets it and clears it; the hangar's menus and keys clear it.
int32_t g_flightReturnToMissionSetupRequested;
// No one aborts a flight yet.
int32_t g_hostAbort;
// No player aborts a flight yet.
// No options modal in flight yet: reports it closed.
int32_t Flight_ContinueOptionsModal(void) { return 0; }

void (*g_flightTraceHook)(const char *name);
void FlightTrace_Note(const char *name)
{
    if (g_flightTraceHook) g_flightTraceHook(name);
}

// Does nothing until the playback keys are built; notes the call for tests.
void Pause_ProcessInput(void) { FlightTrace_Note("Pause_ProcessInput"); }
// Does nothing until object behaviour is built; notes the call for tests.
void FlightObject_UpdateSpecialBehavior(void) { FlightTrace_Note("FlightObject_UpdateSpecialBehavior"); }
// Does nothing until object animations are built; notes the call for tests.
void FlightObject_UpdateDebrisAndTransientAnimations(void)
{
    FlightTrace_Note("FlightObject_UpdateDebrisAndTransientAnimations");
}
// Does nothing until the interactive music is built.
void Flight_UpdateDynamicMusicState(void) { FlightTrace_Note("Flight_UpdateDynamicMusicState"); }
// Does nothing until the cockpit warnings are built.
void Flight_UpdateFighterWarnings(int32_t reset)
{
    (void)reset;
    FlightTrace_Note("Flight_UpdateFighterWarnings");
}
// Does nothing until the flight lights are built.
void FlightLight_InitLocalPlayerPulses(void) {}
// Does nothing until the flight lights are built.
void FlightLight_ClearLocalPlayerPulses(void) {}
// Switches the pulse's flag only until the flight lights are built.
void FlightLight_SetLocalPlayerPulseEnabled(int32_t pulse, int32_t on, int32_t start_time)
{
    if (pulse < 0 || pulse >= FLIGHT_LIGHT_PULSES) return;
    g_localPlayerLightPulses[pulse].active = (int16_t)(on != 0);
    if (on) g_localPlayerLightPulses[pulse].start_time = start_time;
}
// Blends nothing until the flight lights are built; notes the call for tests.
void FlightLight_BlendDirectionalLightTargets(float share, int32_t clear)
{
    (void)share, (void)clear;
    FlightTrace_Note("FlightLight_BlendDirectionalLightTargets");
}

uint8_t g_flightDifficulty;
uint8_t g_missionTimeLimitActive;
uint8_t g_playerFlightGroupWaveMode = 1;
uint8_t g_missionRandomVariationEnabled;
uint8_t g_flightConfNoPilot;

void FlightLight_ClearDirectionalLights(void) { g_dirLightCount = 0; }

void FlightLight_AddDirectionalLight(int32_t x, int32_t y, int32_t z, float intensity, float red, float green,
                                     float blue)
{
    trig2_ctop(x, y, z);
    const double length = (double)trig2_polardistance;
    if (length == 0.0) return;
    if (!g_useHardware3D) intensity *= (red + green + blue) * 0.33333f;
    if (g_dirLightCount < 0) g_dirLightCount = 0;
    if (g_dirLightCount >= FLIGHT_MAX_DIRECTIONAL_LIGHTS) return;
    FlightDirectionalLight *light = &g_directionalLights[g_dirLightCount];
    g_directionalLightBackdropIndices[g_dirLightCount] = -1;
    light->direction[0] = (int32_t)(x * 32768.0 / length);
    light->direction[1] = (int32_t)(y * 32768.0 / length);
    light->direction[2] = (int32_t)(z * 32768.0 / length);
    light->intensity = intensity;
    light->red = red;
    light->blue = blue;
    light->green = green;
    g_dirLightCount++;
}

void FlightLight_AddCurrentRegionBackdropLights(void)
{
    const int32_t region =
        g_localPlayer >= 0 && g_localPlayer < MISSION_MAX_PLAYERS ? g_players[g_localPlayer].region : 0;
    if (region >= MISSION_MAX_REGIONS) return;
    int32_t n = g_backdropCountByRegion[region];
    if (n > MISSION_BACKDROPS_PER_REGION) n = MISSION_BACKDROPS_PER_REGION;
    for (int32_t i = 0; i < n; i++) {
        const BackdropRecord *b = &g_backdropRecordsByRegion[region][i];
        if (!(b->intensity > 0.0f)) continue;
        const int32_t before = g_dirLightCount;
        FlightLight_AddDirectionalLight(b->dirX >> 8, b->dirY >> 8, b->dirZ >> 8, b->intensity, b->colourR, b->colourG,
                                        b->colourB);
        if (g_dirLightCount > before) g_directionalLightBackdropIndices[before] = (int16_t)i;
    }
}

FlightPointLight g_objectPointLights[FLIGHT_MAX_OBJECT_POINT_LIGHTS];
int32_t g_objectPointLightCount;

// Model axes are (side, -forward, up); an object without stored vectors keeps world axes.
void FlightLight_SetupObjectLighting(int32_t slot)
{
    const MobileObject *m =
        g_objectTable && slot >= 0 && slot < g_objectTableSlotCount ? g_objectTable[slot].mobileObject : nullptr;
    int32_t n = g_dirLightCount < FLIGHT_MAX_DIRECTIONAL_LIGHTS ? g_dirLightCount : FLIGHT_MAX_DIRECTIONAL_LIGHTS;
    for (int32_t i = 0; i < n; ++i) {
        FlightDirectionalLight *l = &g_directionalLights[i];
        float d[3] = {(float)l->direction[0] / 32768.0f, (float)l->direction[1] / 32768.0f,
                      (float)l->direction[2] / 32768.0f};
        if (!m) {
            for (int k = 0; k < 3; ++k) l->objectDirection[k] = d[k];
            continue;
        }
        float dot[3];
        for (int r = 0; r < 3; ++r)
            dot[r] = (d[0] * m->axes[r][0] + d[1] * m->axes[r][1] + d[2] * m->axes[r][2]) / 32767.0f;
        l->objectDirection[0] = dot[OBJECT_AXIS_SIDE];
        l->objectDirection[1] = -dot[OBJECT_AXIS_FORWARD];
        l->objectDirection[2] = dot[OBJECT_AXIS_UP];
    }
}
