// Flight lights: up to eight directional lights (lit backdrops, the hangar), the frame's scene
// point lights cast by lasers, warheads, explosions, special objects and engine glows, the
// per-object list of eight in model axes, and the six light pulses of the local player's
// cockpit; with the damage of engine emitters that dims a craft's engines and their glow lights.
// Game thread only: the lists are scratch of the frame being drawn.
#pragma once

#include <stdint.h>

struct CraftRecord;

enum {
    FLIGHT_MAX_DIRECTIONAL_LIGHTS = 8,
    FLIGHT_MAX_SCENE_POINT_LIGHTS = 128,
    FLIGHT_MAX_OBJECT_POINT_LIGHTS = 8,
    FLIGHT_LIGHT_PULSES = 6,
    FLIGHT_LIGHT_SUBTYPES = 16,
};

struct FlightDirectionalLight {
    int32_t dirX, dirY, dirZ;  // scaled to length 32,768
    float objX, objY, objZ;    // the direction in the model axes of the object being drawn
    float intensity;
    float spare;  // blended with the others, not otherwise used
    float red, blue, green;
    float blendFrom[5];  // intensity to green at blend factor 0
    float blendTo[5];    // and at 1
};
static_assert(sizeof(FlightDirectionalLight) == 84, "directional light layout");

struct FlightPointLight {
    int32_t x, y, z;   // world position (scene list) or model position (object list)
    float fx, fy, fz;  // the model position as floats (object list)
    float intensity;
    int32_t range;  // reach in game units
    float alpha;    // filled for engine glows and pulses; 1 elsewhere
    float red, blue, green;
};
static_assert(sizeof(FlightPointLight) == 48, "point light layout");

struct PlayerLightPulse {
    uint16_t on;
    int32_t startTime;  // game time the phase counts from
    float period;       // ticks
    float inversePeriod;
    float ramp;  // share of a half period spent fading
    float alpha, red, green, blue;
    float intensity;
    float range;
};
static_assert(sizeof(PlayerLightPulse) == 44, "pulse layout");

extern int32_t g_dirLightCount;
extern FlightDirectionalLight g_directionalLights[FLIGHT_MAX_DIRECTIONAL_LIGHTS];
// The backdrop record that made each light, -1 for the others.
extern int16_t g_directionalLightBackdropIndices[FLIGHT_MAX_DIRECTIONAL_LIGHTS];
extern FlightPointLight g_scenePointLights[FLIGHT_MAX_SCENE_POINT_LIGHTS];
extern int32_t g_scenePointLightCount;
extern FlightPointLight g_objectPointLights[FLIGHT_MAX_OBJECT_POINT_LIGHTS];
extern int32_t g_objectPointLightCount;
extern PlayerLightPulse g_localPlayerLightPulses[FLIGHT_LIGHT_PULSES];
extern int32_t g_localPlayerLightPulseActive;  // set while any pulse may be on

// The settings' light switches.
extern int32_t g_localLightsLevel;  // 0 no point lights, 1 only genus 13 and 15 cast, 2 all
extern uint8_t g_specularEnabled;
extern uint8_t g_dirLightingEnabled;
extern const float g_directionalLightColorAverageScale;

// Light of explosions and sparks by the object's animation frame.
extern const int32_t g_flightLightExplosionIntensityOffsetBySubtype[FLIGHT_LIGHT_SUBTYPES];
extern const int32_t g_explosionPointLightIntensityOffsetBySubtype[FLIGHT_LIGHT_SUBTYPES];
extern const int32_t g_flightLightSparkIntensityBySubtype[FLIGHT_LIGHT_SUBTYPES];

void FlightLight_ClearDirectionalLights(void);
// Nothing for a zero direction (no slot taken) or with all eight lights in use.
void FlightLight_AddDirectionalLight(int32_t x, int32_t y, int32_t z, float intensity, float red, float green,
                                     float blue);
// One light for each lit backdrop of the local player's region.
void FlightLight_AddCurrentRegionBackdropLights(void);
// Each light's five values = blendFrom (1 - t) + blendTo t. With clear set the lights' current
// values become the blend's targets and its sources go dark first (the start of a fade-in).
void FlightLight_BlendDirectionalLightTargets(float t, int32_t clear);

// The scene list: emptied for each frame, at most 128 lights.
void FlightLight_ClearScenePointLights(void);
// Both point-light lists empty, the scene's and the drawn object's.
void FlightLight_ClearPointLights(void);
void FlightLight_AppendScenePointLight(const FlightPointLight *light);
void FlightLight_AppendScenePointLightForObject(int32_t slot);
// The battle station's beam as a scene light while the active region's shot has its beam.
void FlightLight_AppendStationLaserLight(void);
// The object's list of at most 8 from the scene lights that reach it, in its model axes, then
// the pulses for the local player's craft; nothing while local lights are off.
void FlightLight_BuildObjectPointLights(int32_t slot);
// Directional lights into the current object rows, then the object's point lights.
void FlightLight_SetupObjectLighting(int32_t slot);
void FlightLight_SetupTargetInsetObjectLighting(int32_t slot);
// Directional lights into the model axes of the object (its cached frame; world axes without one).
void FlightLight_TransformDirectionalLights(int32_t slot);

void FlightLight_InitLocalPlayerPulses(void);
// The flight task's clearing of the six pulses at flight start and end: all off, flag clear.
void FlightLight_ClearLocalPlayerPulses(void);
// Switches a pulse (0-5). A pulse switched on keeps its phase clock unless the caller gives a
// start time (the hyperspace code starts its pulses at a set time); start_time is ignored for off.
void FlightLight_SetLocalPlayerPulseEnabled(int32_t pulse, int32_t on, int32_t start_time);
// The lit pulses into the object list at the player's eye point.
void FlightLight_AppendLocalPlayerPulses(void);
// The pulse's light factor at the game time: 0 when dark.
float FlightLight_PulseFactor(const PlayerLightPulse *pulse, int32_t game_time, int32_t *lit);

// Damage the engine emitter of the hit mesh (1-based) nearest the hit point in
// g_collisionHitPlane; returns the damage left over.
int32_t Craft_DamageNearestEngineEmitterForMesh(int32_t slot, int32_t mesh, int32_t damage);
// A dying craft's engines stop: its engine output becomes 0.
void Craft_StopEngineOutput(int32_t slot);
// Damages emitter i (one of the model's glows) of the slot's craft record: a destroyed emitter
// lowers the engine output to the share still working and, in the hardware path, leaves its
// knock-out blast mark. Returns the damage left over.
int32_t Craft_ApplyEngineEmitterDamage(int32_t slot, int32_t emitter, int32_t damage);
void Craft_ClearEffectiveAiObjectLink(CraftRecord *craft);

void FlightLight_ResetSoftwareFaceSampleCache(void);
// The software renderer has no per-face light: always 0.
int32_t FlightLight_ComputeSoftwareFaceSampleIntensity(const void *face_sample);
