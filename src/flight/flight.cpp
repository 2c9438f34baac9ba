#include "flight/flight.h"

uint32_t g_gameTime;

int32_t g_dirLightCount;
FlightDirectionalLight g_directionalLights[FLIGHT_MAX_DIRECTIONAL_LIGHTS];
int16_t g_directionalLightBackdropIndices[FLIGHT_MAX_DIRECTIONAL_LIGHTS] = {-1, -1, -1, -1, -1, -1, -1, -1};

FlightLightPulse g_localPlayerLightPulses[FLIGHT_LIGHT_PULSES];
uint8_t g_localPlayerLightPulseActive;

int32_t g_flightLightExplosionIntensityOffsetBySubtype[FLIGHT_LIGHT_SUBTYPES];
int32_t g_explosionPointLightIntensityOffsetBySubtype[FLIGHT_LIGHT_SUBTYPES];
int32_t g_flightLightSparkIntensityBySubtype[FLIGHT_LIGHT_SUBTYPES];

uint16_t g_cockpitModel;
uint16_t g_exteriorModel;
uint8_t g_exteriorModelLoaded;
uint8_t g_cockpitViewActive;

uint8_t g_inHangarReady;
uint8_t g_hangarAutoCam;
int32_t g_hangarSavedMissionRegionIdx;
int32_t g_launchBaseZ;
int32_t g_launchRefObjIdx;
int32_t g_filmPlaybackMode;
uint8_t g_filmOverlayActive;
uint8_t g_filmRecording;
uint8_t g_replayViewMode;
uint8_t g_obstacleCourseModeActive;
uint8_t g_flightConfPowerVr;
uint8_t g_flightMissionEndPending;
uint8_t g_backdropsEnabled;
uint8_t g_flightLocatePlayersEnabled;
uint8_t g_padlockMouseLookEnabled;
