/*
 * Gathers the lights that shade flight objects, in three lists: directional lights, scene point
 * lights in world coordinates, and point lights for one object at a time. Directional lights go in
 * first, because one typed light depends on that list being empty. The scene list is then cleared
 * and filled object by object, and the setup functions turn both into the coordinates of the
 * object about to be drawn. Those per-object results sit in shared globals that the next setup
 * overwrites, so they must be used before it runs. The engine emitter functions share the models'
 * glow records: knocking emitters out lowers the engine output that dims the glow lights.
 */
#include "flight/flight_light.h"

#include <math.h>
#include <string.h>

#include "classic_render/glow_mark.h"
#include "combat/collision.h"
#include "combat/effects.h"
#include "combat/fx/particle_draw.h"
#include "flight/flight.h"
#include "flight/flight_palette.h"
#include "flight/flight_trace.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "gamedata/opt_model.h"
#include "hangar/hangar.h"
#include "host/runtime/debug.h"
#include "host/runtime/host_clock.h"
#include "host/runtime/trig2.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

int32_t g_dirLightCount;
// The unit direction is kept in world axes scaled by 32768. The objX, objY and objZ fields hold it
// for whichever object was transformed last.
FlightDirectionalLight g_directionalLights[FLIGHT_MAX_DIRECTIONAL_LIGHTS];
// The backdrop each light came from, or -1 for a light added directly. The list spells out eight
// entries; with a larger maximum the extra ones would start at 0, which is a real backdrop index.
int16_t g_directionalLightBackdropIndices[FLIGHT_MAX_DIRECTIONAL_LIGHTS] = {-1, -1, -1, -1, -1, -1, -1, -1};
FlightPointLight g_scenePointLights[FLIGHT_MAX_SCENE_POINT_LIGHTS];
int32_t g_scenePointLightCount;
// Positions here are relative to the object being lit, unlike the world positions in the scene
// list.
FlightPointLight g_objectPointLights[FLIGHT_MAX_OBJECT_POINT_LIGHTS];
int32_t g_objectPointLightCount;
PlayerLightPulse g_localPlayerLightPulses[FLIGHT_LIGHT_PULSES];
// Nonzero while at least one pulse is on, so that building the object list can skip the pulses
// with one test.
int32_t g_localPlayerLightPulseActive;

// 0 turns off the object point lights, 2 adds projectiles, special objects and engine glows, and
// any other value leaves explosions and power nodes as the casters.
int32_t g_localLightsLevel = 2;
uint8_t g_specularEnabled = 1;
uint8_t g_dirLightingEnabled = 1;
const float g_directionalLightColorAverageScale = 0.33333f;

// Indexed directly by the visual variant. Variants start at 1, so entry 0 is a placeholder that
// the callers' range checks keep from being read.
const int32_t g_flightLightExplosionIntensityOffsetBySubtype[FLIGHT_LIGHT_SUBTYPES] = {
    16, 15, 100, 250, 300, 300, 300, 300, 250, 200, 150, 75, 25, 15, 100, 250};
const int32_t g_explosionPointLightIntensityOffsetBySubtype[FLIGHT_LIGHT_SUBTYPES] = {
    0, 15, 100, 250, 350, 350, 350, 350, 300, 320, 250, 192, 96, 48, 16, 0};
// Read for variants 1 to 11; from 12 on the caller uses a fixed 10 instead.
const int32_t g_flightLightSparkIntensityBySubtype[FLIGHT_LIGHT_SUBTYPES] = {30, 16, 24, 48, 64, 96, 96,
                                                                             96, 96, 64, 48, 32, 16};

static int software_path(void) { return !g_useHardware3D; }

// ---------------------------------------------------------------- directional lights

void FlightLight_ClearDirectionalLights(void)
{
    // Only the count is reset. Old entries stay in the array, and adding a light wipes its slot
    // before reuse.
    g_dirLightCount = 0;
    DebugPrintfChannel_NoOp(0x40000, "Removed all global lights from world.\n");
}

// Fixes the order of the five blended values: intensity, spare, red, blue, green. Blue comes
// before green, and blendFrom and blendTo use the same order, so this function and its inverse
// must change together.
static void light_values(const FlightDirectionalLight *l, float v[5])
{
    v[0] = l->intensity, v[1] = l->spare, v[2] = l->red, v[3] = l->blue, v[4] = l->green;
}

static void set_light_values(FlightDirectionalLight *l, const float v[5])
{
    l->intensity = v[0], l->spare = v[1], l->red = v[2], l->blue = v[3], l->green = v[4];
}

// Clamps the shared count so that the loops over the array stay inside it whatever value the
// global holds.
static int32_t light_count(void)
{
    if (g_dirLightCount < 0) return 0;
    return g_dirLightCount < FLIGHT_MAX_DIRECTIONAL_LIGHTS ? g_dirLightCount : FLIGHT_MAX_DIRECTIONAL_LIGHTS;
}

void FlightLight_AddDirectionalLight(int32_t x, int32_t y, int32_t z, float intensity, float red, float green,
                                     float blue)
{
    // Leaves the vector's length in trig2_polardistance. With a length of 500, the vector (300,
    // 400, 0) is stored as (19660, 26214, 0).
    trig2_ctop(x, y, z);
    const double length = (double)trig2_polardistance;
    // A zero vector has no direction and would divide by zero below, so no light is added.
    if (length == 0.0) return;
    // The software path folds the colour into the intensity as the mean of the channels: intensity
    // 2 with red 1, green 0.5 and blue 0 becomes about 1.
    if (software_path()) intensity *= (red + green + blue) * g_directionalLightColorAverageScale;
    if (g_dirLightCount < 0) g_dirLightCount = 0;
    // A full list drops the light silently; callers can tell only by the unchanged count.
    if (g_dirLightCount >= FLIGHT_MAX_DIRECTIONAL_LIGHTS) return;
    const int32_t n = g_dirLightCount;
    FlightDirectionalLight *light = &g_directionalLights[n];
    memset(light, 0, sizeof *light);
    g_directionalLightBackdropIndices[n] = -1;
    light->dirX = (int32_t)(x * 32768.0 / length);
    light->dirY = (int32_t)(y * 32768.0 / length);
    light->dirZ = (int32_t)(z * 32768.0 / length);
    light->intensity = intensity;
    light->red = red;
    light->blue = blue;
    light->green = green;
    // A blend over a fresh light fades it in from dark rather than from an earlier light's values.
    light_values(light, light->blendTo);
    DebugPrintfChannel_NoOp(0x40000, "Added light %d at (%ld,%ld,%ld), i%f, r%f g%f b%f.\n", n, (long)x, (long)y,
                            (long)z, (double)intensity, (double)red, (double)green, (double)blue);
    g_dirLightCount++;
}

void FlightLight_AddCurrentRegionBackdropLights(void)
{
    // An invalid local player index falls back to region 0.
    const int32_t region =
        g_localPlayer >= 0 && g_localPlayer < MISSION_MAX_PLAYERS ? g_players[g_localPlayer].region : 0;
    if (region < 0 || region >= MISSION_MAX_REGIONS) return;
    int32_t n = g_backdropCountByRegion[region];
    if (n > MISSION_BACKDROPS_PER_REGION) n = MISSION_BACKDROPS_PER_REGION;
    for (int32_t i = 0; i < n; i++) {
        const BackdropRecord *b = &g_backdropRecordsByRegion[region][i];
        // Written as a negated comparison so that a NaN intensity is skipped along with zero and
        // negative ones.
        if (!(b->intensity > 0.0f)) continue;
        const int32_t before = g_dirLightCount;
        // The shift drops the low eight bits, and a vector that becomes all zero is then refused
        // as having no direction.
        FlightLight_AddDirectionalLight(b->dirX >> 8, b->dirY >> 8, b->dirZ >> 8, b->intensity, b->colourR, b->colourG,
                                        b->colourB);
        // The count grows only if the light was accepted, so a refused one leaves no backdrop
        // index behind.
        if (g_dirLightCount > before) g_directionalLightBackdropIndices[before] = (int16_t)i;
    }
}

// Sets every light to blendFrom * (1 - t) + blendTo * t. A nonzero clear first makes the current
// values the target and darkness the start, so pass it only on the first step of a fade. With
// intensity 2, clear and t 0.25 give 0.5; passing clear again would make 0.5 the new target. t is
// not clamped.
void FlightLight_BlendDirectionalLightTargets(float t, int32_t clear)
{
    FlightTrace_Note("FlightLight_BlendDirectionalLightTargets");
    for (int32_t i = 0; i < light_count(); i++) {
        FlightDirectionalLight *l = &g_directionalLights[i];
        if (clear) {
            light_values(l, l->blendTo);
            memset(l->blendFrom, 0, sizeof l->blendFrom);
        }
        float v[5];
        for (int32_t k = 0; k < 5; k++) v[k] = l->blendFrom[k] * (1.0f - t) + l->blendTo[k] * t;
        set_light_values(l, v);
    }
}

void FlightLight_TransformDirectionalLights(int32_t slot)
{
    // A slot out of range or without a mobile object gives null, and the lights then keep their
    // world axes.
    const MobileObject *m =
        g_objectTable && slot >= 0 && slot < g_objectTableSlotCount ? g_objectTable[slot].mobileObject : nullptr;
    for (int32_t i = 0; i < light_count(); ++i) {
        FlightDirectionalLight *l = &g_directionalLights[i];
        const float d[3] = {(float)l->dirX / 32768.0f, (float)l->dirY / 32768.0f, (float)l->dirZ / 32768.0f};
        if (!m) {
            l->objX = d[0], l->objY = d[1], l->objZ = d[2];
            continue;
        }
        float dot[3];
        // Each row of axes is one of the object's own axes scaled to 32767, so the dot product is
        // the light's component along that axis.
        for (int r = 0; r < 3; ++r)
            dot[r] = (d[0] * m->axes[r][0] + d[1] * m->axes[r][1] + d[2] * m->axes[r][2]) / 32767.0f;
        l->objX = dot[OBJECT_AXIS_SIDE];
        // Model y runs opposite to the forward axis, hence the sign. A light direction along
        // forward gives objY of about -1. The point lights below use the same convention and must
        // match it.
        l->objY = -dot[OBJECT_AXIS_FORWARD];
        l->objZ = dot[OBJECT_AXIS_UP];
    }
}

// ---------------------------------------------------------------- scene point lights

void FlightLight_ClearScenePointLights(void) { g_scenePointLightCount = 0; }

void FlightLight_ClearPointLights(void)
{
    g_scenePointLightCount = 0;
    g_objectPointLightCount = 0;
}

// Copies the light, so the caller may pass a local. When the list is full the light is dropped,
// which means earlier callers win.
void FlightLight_AppendScenePointLight(const FlightPointLight *light)
{
    if (g_scenePointLightCount < 0) g_scenePointLightCount = 0;
    if (g_scenePointLightCount >= FLIGHT_MAX_SCENE_POINT_LIGHTS) return;
    g_scenePointLights[g_scenePointLightCount++] = *light;
}

// The parameters run red, blue, green. A call with 1.0, 0.1, 0.4 therefore sets blue to 0.1 and
// green to 0.4.
static void set_colour(FlightPointLight *l, float red, float blue, float green)
{
    l->alpha = 1.0f, l->red = red, l->blue = blue, l->green = green;
}

// Ranges the tables leave open reach as far as the other small casting objects.
enum { DEFAULT_LIGHT_RANGE = 1024 };

// The light of an explosion, spark or special effect object (genus 13); 0 when its frame casts none.
static int effect_object_light(const ObjectSlot *o, FlightPointLight *l)
{
    const int32_t v = o->visualVariant;
    // Bigger effects shine brighter and farther: a 32nd of the model size is added to the table
    // intensity, and twice the size to the range.
    const int32_t a = o->mobileObject ? o->mobileObject->modelSize : 0;
    const int32_t grow = a >> 5;
    const int32_t *A = g_flightLightExplosionIntensityOffsetBySubtype;
    const int32_t *B = g_explosionPointLightIntensityOffsetBySubtype;
    const int32_t *S = g_flightLightSparkIntensityBySubtype;
    float intensity = 16.0f;
    l->range = DEFAULT_LIGHT_RANGE;
    set_colour(l, 1, 1, 1);
    switch (o->objectType) {
        case 264:
        case 267:
        case 265:
        case 266:
            // Variants outside the lit frames return 0, which also keeps the table index in
            // bounds. Example: type 264, variant 4, size 640 gives 20 + 300 = 320, times 4 below =
            // 1280, with range 640 * 2 + 4096 = 5376.
            if (v < 1 || v > 12) return 0;
            intensity = (float)(grow + A[v]);
            if (o->objectType == 265)
                set_colour(l, 1.0f, 0.1f, 0.4f);
            else if (o->objectType == 266)
                set_colour(l, 0.9f, 0.2f, 0.4f);
            else
                set_colour(l, 1.0f, 0.0f, 0.4f);
            l->range = a * 2 + 4096;
            break;
        case 268:
            if (v < 1 || v > 11) return 0;
            intensity = (float)(grow + B[v]);
            set_colour(l, 0.8f, 0.0f, 0.3f);
            l->range = a * 2 + 4096;
            break;
        case 269:
            if (v < 1 || v > 14) return 0;
            intensity = (float)(grow + B[v]);
            set_colour(l, 0.8f, 0.2f, 0.35f);
            l->range = a * 2 + 8192;
            break;
        case 270:
            if (v < 1 || v > 42) return 0;
            // Ramps up, holds and ramps down over 42 frames: variants 1 to 5 give 50 to 250, 6 to
            // 38 give 400, and 39 to 42 give 200 down to 50, each plus the size term.
            intensity = (float)(v <= 5 ? v * 50 + grow : v > 38 ? (43 - v) * 50 + grow : grow + 400);
            set_colour(l, 0.9f, 0.0f, 0.4f);
            l->range = a * 2 + 16384;
            break;
        case 271:
        case 272:
        case 273:
        case 274:
            if (v < 1 || v > (o->objectType == 274 ? 13 : 12)) return 0;
            intensity = (float)(v >= 12 ? 10 : S[v]);
            set_colour(l, 1.0f, 0.0f, 0.4f);
            l->range = 2048;
            break;
        case 300:
            intensity = 5.0f;
            set_colour(l, 0.2f, 1.0f, 0.2f);
            break;
        case 321:
            intensity = (float)o->strength;
            // Green steps through six levels from 0.10 to 0.35 as strength changes; strength 13
            // leaves remainder 1 and gives 0.15.
            set_colour(l, 0.6f, 0.0f, (float)((o->strength % 6) + 2) * 0.05f);
            l->range = 1048576;
            break;
        default:
            // Other types follow the brightness scale's distance from 256, so a scale of 288 gives
            // 32 before the final factor.
            intensity = (float)(g_flightBrightnessScaleQ8 - 256);
            break;
    }
    // Applies to every case above, so the table values and constants there are a quarter of the
    // stored intensity.
    l->intensity = intensity * 4.0f;
    return 1;
}

// One light for an inclusive range of object types. The colour columns run red, blue, green,
// matching set_colour.
struct TypedLight {
    uint16_t first, last;
    float intensity;
    float red, blue, green;
    int32_t range;
};

// The first matching row wins. The ranges do not overlap, so the rows may stand in any order; keep
// it that way when adding one.
static const TypedLight s_typedLights[] = {
    {280, 281, 200, 1, 0, 0.2f, 1024},    {288, 288, 200, 1, 0, 0.2f, 1024},    {297, 297, 200, 1, 0, 0.2f, 1024},
    {301, 302, 200, 1, 0, 0.2f, 1024},    {282, 283, 200, 0, 0.2f, 1, 1024},    {289, 289, 200, 0, 0.2f, 1, 1024},
    {303, 305, 200, 0, 0.2f, 1, 1024},    {284, 285, 200, 0.2f, 1, 0.2f, 1024}, {290, 290, 200, 0.2f, 1, 0.2f, 1024},
    {286, 286, 250, 0.4f, 1, 0.2f, 1024}, {291, 291, 250, 0.4f, 1, 0.2f, 1024}, {287, 287, 250, 1, 0.2f, 0.4f, 1024},
    {292, 294, 250, 1, 0.2f, 0.4f, 1024}, {295, 295, 250, 1, 1, 0.2f, 1024},    {296, 296, 250, 0.2f, 1, 0.2f, 1024},
    {298, 298, 200, 1, 1, 0.4f, 1024},    {306, 306, 50000, 0, 0.2f, 1, 16384}, {59, 59, 2048, 0.5f, 0.5f, 0.5f, 256},
};

// The light of a laser, warhead or special object; 0 for a type without one.
static int other_object_light(const ObjectSlot *o, FlightPointLight *l)
{
    const uint16_t t = o->objectType;
    if (t == 324) {
        l->intensity = (float)o->strength;
        set_colour(l, 0.3f, 0.9f, 0.5f);
        l->range = 131072;
        return 1;
    }
    if (t == 349) {
        l->intensity = (float)o->strength;
        l->range = DEFAULT_LIGHT_RANGE;
        // The lowest bit of strength picks the look: an odd value gives a mostly blue light
        // reaching 32768, an even one a mostly red light with the default range.
        if (o->strength & 1) {
            set_colour(l, 0.2f, 0.8f, 0.0f);
            l->range = 32768;
        } else {
            set_colour(l, 0.8f, 0.4f, 0.0f);
        }
        return 1;
    }
    for (size_t i = 0; i < sizeof s_typedLights / sizeof s_typedLights[0]; i++) {
        const TypedLight *k = &s_typedLights[i];
        if (t < k->first || t > k->last) continue;
        l->intensity = k->intensity;
        set_colour(l, k->red, k->blue, k->green);
        l->range = k->range;
        return 1;
    }
    return 0;
}

// Decides whether the typed lights are tried before the engine glows. Explosions and power nodes
// qualify at every level; the others need level 2.
static int casts_typed_light(const ObjectSlot *o)
{
    if (o->genus == OBJECT_GENUS_EXPLOSION || o->genus == OBJECT_GENUS_POWER_NODE) return 1;
    if (g_localLightsLevel != 2) return 0;
    if (Object_GenusIsProjectile(o->genus) || o->objectType == 324) return 1;
    // This type lights the scene only when no directional light exists, so the directional list
    // must be complete before objects are appended.
    if (o->objectType == 59 && g_missionHeader.missionKind == 5 && g_dirLightCount == 0) return 1;
    const uint16_t t = o->objectType;
    return g_inHangarReady && (t == 50 || t == 311 || t == 312 || t == 316);
}

// Returns null when the type maps to no valid model row, which callers must check.
static const ModelDef *slot_model_def(const ObjectSlot *o)
{
    const int32_t row = GetModelIndexFromType(o->objectType);
    return row >= 0 && row < MODEL_DEF_COUNT ? &g_modelDefs[row] : nullptr;
}

static int32_t glow_count(const ModelDef *d)
{
    return d->engineGlowCount < MODEL_DEF_ENGINE_GLOWS ? d->engineGlowCount : MODEL_DEF_ENGINE_GLOWS;
}

// A glow's model point turned by its mesh's animation into world axes (x, z, -y), as the glows draw.
static void glow_world_offset(int32_t slot, const ObjectSlot *o, const OptEngineGlow *g, int32_t mesh, int32_t out[3])
{
    int32_t x = (int32_t)g->position[0], y = (int32_t)g->position[1], z = (int32_t)g->position[2];
    const CraftRecord *c = o->mobileObject ? o->mobileObject->craft : nullptr;
    // Stays 0, meaning no turn, for an object without a craft record or a mesh index outside the
    // rotation array.
    const uint8_t k = c && mesh >= 0 && mesh < CRAFT_COMPONENT_STATES ? c->meshRotation[mesh] : 0;
    if (k) {
        // The rotation byte becomes a negative 16-bit angle: 64 gives -16384, which wraps to
        // 49152.
        ModelMesh_ApplyAnimatedMeshRotationToPoint((uint16_t)(-256 * k), o->objectType, mesh, x, y, z);
        // Both rotation helpers return through the same globals, so the first result is copied out
        // before the second call overwrites it.
        x = g_rotatedX, y = g_rotatedY, z = g_rotatedZ;
    }
    pai_RotateLocalVectorToWorldScratch(slot, x, z, -y);
    out[0] = g_rotatedX, out[1] = g_rotatedY, out[2] = g_rotatedZ;
}

static void append_engine_glow_lights(int32_t slot, const ObjectSlot *o)
{
    const ModelDef *d = slot_model_def(o);
    if (!d) return;
    // The craft's engine output dims the lights of all its glows; an object without a craft
    // record has no engines to lose.
    const CraftRecord *c = o->mobileObject ? o->mobileObject->craft : nullptr;
    // Full output is 65535. Since h scales both intensity and range, output 32767 with a third
    // extent of 10 gives intensity of about 1500 and range 8191.
    const float h = c ? (float)c->engineOutput / 65535.0f : 1.0f;
    for (int32_t i = 0; i < glow_count(d) && g_scenePointLightCount < FLIGHT_MAX_SCENE_POINT_LIGHTS; i++) {
        const OptEngineGlow *g = d->engineGlows[i];
        // Skips missing glows, those whose low disabled byte is set, and small ones: at least one
        // of the first two extents must exceed 2000.
        if (!g || (g->disabled & 0xFF) != 0 || !(g->extents[0] > 2000.0f || g->extents[1] > 2000.0f)) continue;
        FlightPointLight l = {};
        l.intensity = g->extents[2] * h * 300.0f;
        l.range = (int32_t)(h * 16384.0f);
        int32_t w[3];
        glow_world_offset(slot, o, g, d->engineGlowMesh[i], w);
        l.x = o->worldX + w[0], l.y = o->worldY + w[1], l.z = o->worldZ + w[2];
        // Colour bytes are stored blue, green, red, alpha.
        l.alpha = (float)g->core_colour[3] / 256.0f;
        l.red = (float)g->core_colour[2] / 256.0f;
        l.blue = (float)g->core_colour[0] / 256.0f;
        l.green = (float)g->core_colour[1] / 256.0f;
        if (software_path()) l.intensity *= 0.4f;
        FlightLight_AppendScenePointLight(&l);
    }
}

void FlightLight_AppendStationLaserLight(void)
{
    if (regionIdx < 0 || regionIdx >= MISSION_MAX_REGIONS) return;
    const TarnholdLaserRegion *laser = &g_tarnholdTunnelLaserRegions[regionIdx];
    // The region's laser casts light only while it is both enabled and fired.
    if (!laser->enabled || !laser->fired) return;
    FlightPointLight l = {};
    // The light rides on the beam's front; a beam slot taken by something else leaves it at the dish.
    const ObjectSlot *b = Tarnhold_LaserBeam(laser);
    l.x = b ? b->worldX : laser->beamOrigin[0];
    l.y = b ? b->worldY : laser->beamOrigin[1];
    l.z = b ? b->worldZ : laser->beamOrigin[2];
    l.intensity = 100000.0f;
    l.range = 16384;
    set_colour(&l, 0.0f, 0.2f, 1.0f);
    FlightLight_AppendScenePointLight(&l);
}

void FlightLight_AppendScenePointLightForObject(int32_t slot)
{
    if (g_scenePointLightCount >= FLIGHT_MAX_SCENE_POINT_LIGHTS) return;
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o) return;
    if (casts_typed_light(o)) {
        FlightPointLight l = {};
        // Explosion objects take their light from the current animation frame; the rest go by type
        // and strength.
        const int lit = o->genus == OBJECT_GENUS_EXPLOSION ? effect_object_light(o, &l) : other_object_light(o, &l);
        if (lit) {
            l.x = o->worldX, l.y = o->worldY, l.z = o->worldZ;
            if (software_path()) l.intensity *= 0.4f;
            FlightLight_AppendScenePointLight(&l);
            // An object gets either its typed light or its engine glow lights, not both.
            return;
        }
        // An explosion frame that casts no light ends here instead of being searched for engine
        // glows.
        if (o->genus == OBJECT_GENUS_EXPLOSION || o->genus == OBJECT_GENUS_POWER_NODE) return;
    }
    if (g_localLightsLevel == 2) append_engine_glow_lights(slot, o);
}

// ---------------------------------------------------------------- the object's list

static int32_t type_extent(uint16_t type) { return type < MODEL_TYPE_COUNT ? g_modelTypeTable[type].value : 0; }

// Multiplies by an axis component in 1.15 fixed point. The product needs 64 bits: a distance of
// 70000 along a full axis would overflow 32. The shift rounds down, so with component 32767 a
// distance of 1000 gives 999 and -1000 gives -1000.
static int32_t axis_term(int16_t a, int32_t d) { return (int32_t)(((int64_t)a * (int64_t)d) >> 15); }

void FlightLight_BuildObjectPointLights(int32_t slot)
{
    // Reset before any early return, so a dead slot ends up with an empty list rather than the
    // previous object's lights.
    g_objectPointLightCount = 0;
    if (g_localLightsLevel == 0) return;
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o) return;
    const MobileObject *m = o->mobileObject;
    // On the hardware path starships get half strength. The factor goes into both the intensity
    // and the colour channels, so their product falls to a quarter.
    const float s = o->genus == OBJECT_GENUS_STARSHIP && !software_path() ? 0.5f : 1.0f;
    const int64_t extent = type_extent(o->objectType);
    const int32_t n =
        g_scenePointLightCount < FLIGHT_MAX_SCENE_POINT_LIGHTS ? g_scenePointLightCount : FLIGHT_MAX_SCENE_POINT_LIGHTS;
    // Lights are taken in scene order, not by nearness. Once the object's list is full, later ones
    // are left out even if they are closer.
    for (int32_t i = 0; i < n && g_objectPointLightCount < FLIGHT_MAX_OBJECT_POINT_LIGHTS; i++) {
        const FlightPointLight *sl = &g_scenePointLights[i];
        const int32_t d[3] = {sl->x - o->worldX, sl->y - o->worldY, sl->z - o->worldZ};
        // Keeps a light when the rough distance is below its range plus the model type's extent,
        // so large objects are reached at their edges. The sum is done in 64 bits because ranges
        // go up to 1048576 and an extent is added.
        if (!((int64_t)collide_roughdistance3d(d[0], d[1], d[2]) < (int64_t)sl->range + extent)) continue;
        FlightPointLight *l = &g_objectPointLights[g_objectPointLightCount++];
        *l = *sl;
        if (m) {
            const int16_t *S = m->axes[OBJECT_AXIS_SIDE], *F = m->axes[OBJECT_AXIS_FORWARD],
                          *U = m->axes[OBJECT_AXIS_UP];
            l->x = axis_term(S[0], d[0]) + axis_term(S[1], d[1]) + axis_term(S[2], d[2]);
            l->y = -(axis_term(F[0], d[0]) + axis_term(F[1], d[1]) + axis_term(F[2], d[2]));
            l->z = axis_term(U[0], d[0]) + axis_term(U[1], d[1]) + axis_term(U[2], d[2]);
        } else {
            // A static object keeps world axes.
            l->x = d[0], l->y = d[1], l->z = d[2];
        }
        // The float copies must be taken after the change of axes, since they repeat the final
        // integer position.
        l->fx = (float)l->x, l->fy = (float)l->y, l->fz = (float)l->z;
        l->intensity *= s;
        l->alpha *= s, l->red *= s, l->blue *= s, l->green *= s;
    }
    const int32_t own =
        g_localPlayer >= 0 && g_localPlayer < MISSION_MAX_PLAYERS ? g_players[g_localPlayer].craftSlot : -1;
    // Pulses belong to the local player's own craft alone and come last, so they get only the
    // entries the scene lights left free.
    if (slot == own && g_localPlayerLightPulseActive) FlightLight_AppendLocalPlayerPulses();
}

void FlightLight_SetupObjectLighting(int32_t slot)
{
    FlightLight_TransformDirectionalLights(slot);
    if (g_localLightsLevel) FlightLight_BuildObjectPointLights(slot);
}

void FlightLight_SetupTargetInsetObjectLighting(int32_t slot)
{
    // Cleared first so that leaving early gives the inset no point lights.
    g_objectPointLightCount = 0;
    if (!g_localLightsLevel || slot < 0 || slot >= g_regionStaticObjectSlotEnd) return;
    FlightLight_TransformDirectionalLights(slot);
    // Must come before the build, which empties the object list and refills it from the scene
    // list; anything added straight to the object list here would be lost.
    if (!software_path()) Particle_AppendObjectEffectPointLights(slot);
    FlightLight_BuildObjectPointLights(slot);
}

// ---------------------------------------------------------------- pulses

struct PulseValues {
    // Here green comes before blue, unlike the light structures and set_colour. Period is in game
    // time units, and ramp is the share of each half period spent fading.
    float period, ramp, alpha, red, green, blue, intensity;
};

// The row number is the pulse number passed to FlightLight_SetLocalPlayerPulseEnabled.
static const PulseValues s_pulses[FLIGHT_LIGHT_PULSES] = {
    {236, 0.75f, 1, 1, 0, 0, 50}, {177, 0.25f, 1, 0.7f, 0.8f, 0.1f, 40}, {354, 0.5f, 1, 0.1f, 0.2f, 1, 50},
    {1180, 1, 1, 1, 1, 1, 1024},  {35.4f, 0.25f, 1, 0, 0.1f, 1, 128},    {472, 1, 1, 1, 1, 1, 1024},
};

// Must run before a pulse is switched on: it fills in the inverse period that the factor needs,
// and it turns every pulse off.
void FlightLight_InitLocalPlayerPulses(void)
{
    for (int32_t i = 0; i < FLIGHT_LIGHT_PULSES; i++) {
        const PulseValues *v = &s_pulses[i];
        PlayerLightPulse *p = &g_localPlayerLightPulses[i];
        memset(p, 0, sizeof *p);
        p->period = v->period;
        p->inversePeriod = 1.0f / v->period;
        p->ramp = v->ramp;
        p->alpha = v->alpha, p->red = v->red, p->green = v->green, p->blue = v->blue;
        p->intensity = v->intensity;
        p->range = 256.0f;
    }
    g_localPlayerLightPulseActive = 0;
}

// Turns the pulses off but keeps their timing and colours, so they can be enabled again without
// another init.
void FlightLight_ClearLocalPlayerPulses(void)
{
    for (int32_t i = 0; i < FLIGHT_LIGHT_PULSES; i++) g_localPlayerLightPulses[i].on = 0;
    g_localPlayerLightPulseActive = 0;
}

void FlightLight_SetLocalPlayerPulseEnabled(int32_t pulse, int32_t on, int32_t start_time)
{
    if (pulse < 0 || pulse >= FLIGHT_LIGHT_PULSES) return;
    PlayerLightPulse *p = &g_localPlayerLightPulses[pulse];
    if (on) {
        p->on = 1;
        // Sets the phase, so enabling a pulse that is already on restarts its cycle.
        p->startTime = start_time;
        g_localPlayerLightPulseActive = 1;
        return;
    }
    p->on = 0;
    // The shared flag drops only when the last pulse goes out.
    for (int32_t i = 0; i < FLIGHT_LIGHT_PULSES; i++)
        if (g_localPlayerLightPulses[i].on) return;
    g_localPlayerLightPulseActive = 0;
}

// Returns the pulse's brightness from 0 to 1, and through lit whether it shows at all. The first
// half period rises and holds, the second falls and then stays dark. It expects a start time no
// later than game_time. With period 236 and ramp 0.75, 59 units in gives 0.5 / 0.75 = 0.67, and
// 177 units in gives 0.33.
float FlightLight_PulseFactor(const PlayerLightPulse *pulse, int32_t game_time, int32_t *lit)
{
    const float dt = (float)(game_time - pulse->startTime);
    // Removes the whole periods already elapsed, leaving the position in the current cycle as a
    // fraction from 0 up to 1.
    const float p = (dt - truncf(dt * pulse->inversePeriod) * pulse->period) * pulse->inversePeriod;
    const float ramp = pulse->ramp;
    *lit = 1;
    if (p > 0.5f) {
        const float q = (p - 0.5f) * 2.0f;
        // Testing ramp above 0 avoids a division by zero; a ramp of 0 makes a plain on and off
        // blink.
        if (ramp > 0.0f && q <= ramp) return 1.0f - q / ramp;
        *lit = 0;
        return 0.0f;
    }
    return ramp > 0.0f && 2.0f * p <= ramp ? 2.0f * p / ramp : 1.0f;
}

void FlightLight_AppendLocalPlayerPulses(void)
{
    if (g_localPlayer < 0 || g_localPlayer >= MISSION_MAX_PLAYERS) return;
    float eye[3];
    // Copies raw bytes of three values starting at element 3, so they must be stored as floats.
    // They are used as the position as they are, with no change of axes.
    memcpy(eye, &g_players[g_localPlayer].eyeOffsets[3], sizeof eye);
    for (int32_t i = 0; i < FLIGHT_LIGHT_PULSES && g_objectPointLightCount < FLIGHT_MAX_OBJECT_POINT_LIGHTS; i++) {
        const PlayerLightPulse *p = &g_localPlayerLightPulses[i];
        if (!p->on) continue;
        int32_t lit;
        const float e = FlightLight_PulseFactor(p, (int32_t)g_gameTime, &lit);
        // A dark pulse is skipped before an entry is claimed, so it takes no room in the list.
        if (!lit) continue;
        FlightPointLight *l = &g_objectPointLights[g_objectPointLightCount++];
        l->fx = eye[0], l->fy = eye[1], l->fz = eye[2];
        l->x = (int32_t)eye[0], l->y = (int32_t)eye[1], l->z = (int32_t)eye[2];
        // Intensity and range both follow the factor: at 0.5 the first pulse has intensity 25, or
        // 5 on the software path, and range 128.
        l->intensity = p->intensity * e * (software_path() ? 0.2f : 1.0f);
        l->range = (int32_t)(e * p->range);
        l->alpha = p->alpha, l->red = p->red, l->blue = p->blue, l->green = p->green;
    }
}

// ---------------------------------------------------------------- engine emitters

int32_t Craft_ApplyEngineEmitterDamage(int32_t slot, int32_t emitter, int32_t damage)
{
    // Lets one emitter absorb damage and returns what is left for the caller to apply elsewhere.
    // Each health point takes 16 damage: health 10 hit for 100 drops to 3 and returns 0, while a
    // hit of 200 knocks it out and returns 40.
    const ObjectSlot *o = Object_LiveSlot(slot);
    CraftRecord *c = Object_LiveCraft(slot);
    const ModelDef *def = o ? slot_model_def(o) : nullptr;
    const int32_t n = Craft_EngineEmitterCount(def);
    if (!c || emitter < 0 || emitter >= n) return damage;
    const int32_t h = c->emitterHealth[emitter];
    // Health 0 is already knocked out and 255 marks an emitter that takes no damage; both hand the
    // full damage back.
    if (h == 0 || h == 255) return damage;
    const int32_t d = damage > 1 ? damage : 1;
    if (d < h * 16) {
        const int32_t left = (h * 16 - d) >> 4;
        // A hit too weak to knock the emitter out leaves at least 1, because 0 means knocked out.
        // The division rounds down, so even 1 damage takes health 10 to 9.
        c->emitterHealth[emitter] = (uint8_t)(left > 1 ? left : 1);
        return 0;
    }
    c->emitterHealth[emitter] = 0;
    int32_t k = 0;
    for (int32_t i = 0; i < n; i++) k += c->emitterHealth[i] == 0;
    // Recomputed from the number of dead emitters rather than stepped down: one dead out of four
    // gives 49151. n cannot be 0 here, since emitter passed the range check.
    c->engineOutput = (uint16_t)((1.0 - (double)k / (double)n) * 65535.0);
    if (!software_path()) GlowMark_CreateEngineKnockoutBlastMark(slot, emitter);
    return d - h * 16;
}

void Craft_StopEngineOutput(int32_t slot)
{
    CraftRecord *c = Object_LiveCraft(slot);
    // Emitter health is left alone. With output 0, the glow lights get zero intensity and range.
    if (c) c->engineOutput = 0;
}

int32_t Craft_DamageNearestEngineEmitterForMesh(int32_t slot, int32_t mesh, int32_t damage)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    const ModelDef *d = o ? slot_model_def(o) : nullptr;
    const CraftRecord *c = Object_LiveCraft(slot);
    const int32_t n = Craft_EngineEmitterCount(d);
    if (!c || !n) return damage;
    // Reads the hit point left in the collision global, so call this before another collision test
    // replaces it.
    const float *hit = g_collisionHitPlane;
    int32_t best = -1;
    float best_d2 = 0.0f;
    for (int32_t i = 0; i < n; i++) {
        const OptEngineGlow *g = d->engineGlows[i];
        // mesh counts from 1 while engineGlowMesh counts from 0. Knocked-out emitters are passed
        // over, so the hit can go to a live neighbour.
        if (!g || !c->emitterHealth[i] || d->engineGlowMesh[i] != mesh - 1) continue;
        // The largest extent serves as the radius of a sphere around the glow, and the hit must
        // fall strictly inside it. Comparing squared distances avoids a square root.
        float reach = fabsf(g->extents[0]);
        if (fabsf(g->extents[1]) > reach) reach = fabsf(g->extents[1]);
        if (fabsf(g->extents[2]) > reach) reach = fabsf(g->extents[2]);
        float d2 = 0.0f;
        for (int32_t k = 0; k < 3; k++) d2 += (g->position[k] - hit[k]) * (g->position[k] - hit[k]);
        if (!(d2 < reach * reach)) continue;
        // The nearest emitter wins; on a tie the lower index stays.
        if (best < 0 || d2 < best_d2) best = i, best_d2 = d2;
    }
    return best < 0 ? damage : Craft_ApplyEngineEmitterDamage(slot, best, damage);
}

void Craft_ClearEffectiveAiObjectLink(CraftRecord *craft)
{
    if (!craft) return;
    ObjectSlot *link = craft->controllingObject;
    if (!link) return;
    // Also zeroes the type of the linked object's slot, not just the craft's pointer, so any other
    // holder of that slot sees the change.
    link->objectType = 0;
    craft->controllingObject = nullptr;
}

// ---------------------------------------------------------------- software face sampler

static int32_t s_faceSampleObject = -1;
static const void *s_faceSampleFace;

void FlightLight_ResetSoftwareFaceSampleCache(void)
{
    s_faceSampleObject = -1;
    s_faceSampleFace = nullptr;
}

int32_t FlightLight_ComputeSoftwareFaceSampleIntensity(const void *face_sample)
{
    (void)face_sample;
    (void)s_faceSampleObject;
    (void)s_faceSampleFace;
    return 0;
}
