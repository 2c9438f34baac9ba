// Flight lights: directional lights, the scene and object point lights, the pulses and engine emitters.
#include <gtest/gtest.h>
#include <string.h>

#include "classic_render/render_scene_core.h"
#include "flight/flight_light.h"
#include "mission/mission.h"
#include "support/flight_world.h"

using namespace flight_world;

namespace {

// Checks that flight lights are gathered, capped and scaled correctly, by filling the global light
// lists through the flight light calls and reading the globals back. Scene lights go into one
// shared list, from which a separate build step picks the ones that reach an object and then adds
// the local player's pulses. Since lists, pulses and settings are global, the fixture empties them
// before and after each test, and a test may switch the renderer or light level freely. Engine
// emitter damage is tested here too, on a craft's own record instead of the light lists.
class FlightLights : public ::testing::Test {
   protected:
    void SetUp() override
    {
        open_world();
        // Kept so that a test which switches to the software path doesn't change the path for
        // tests that run later.
        saved_hardware = g_useHardware3D;
        g_useHardware3D = 1;
        g_localLightsLevel = 2;
        FlightLight_ClearDirectionalLights();
        FlightLight_ClearScenePointLights();
        FlightLight_InitLocalPlayerPulses();
    }
    void TearDown() override
    {
        g_useHardware3D = saved_hardware;
        g_localLightsLevel = 2;
        FlightLight_ClearDirectionalLights();
        FlightLight_ClearScenePointLights();
        FlightLight_InitLocalPlayerPulses();
        // Reset by hand because the object list is a third list beside the directional and scene
        // ones. TearDown also runs after a failed ASSERT has left the test body early.
        g_objectPointLightCount = 0;
        reset_globals();
    }
    int32_t saved_hardware = 0;
};

// Gives a white light on the x axis; y and z stay 0 unless the caller sets them, so distance to an
// object on that axis is just the difference in x.
FlightPointLight scene_light(int32_t x, int32_t range)
{
    FlightPointLight l = {};
    l.x = x;
    l.intensity = 10.0f;
    l.range = range;
    l.alpha = l.red = l.blue = l.green = 1.0f;
    return l;
}

}  // namespace

TEST_F(FlightLights, DirectionalLightsStopAtEightAndIgnoreZeroDirections)
{
    FlightLight_AddDirectionalLight(0, 0, 0, 1.0f, 1, 1, 1);
    EXPECT_EQ(g_dirLightCount, 0) << "a zero direction takes no slot";
    // Nine calls for eight slots. Slot 7 is filled when i is 7, with intensity 1 + 7 = 8; had the
    // ninth call replaced it, the value would be 9.
    for (int32_t i = 0; i < 9; i++) FlightLight_AddDirectionalLight(100 + i, 0, 0, 1.0f + i, 1, 1, 1);
    EXPECT_EQ(g_dirLightCount, 8);
    EXPECT_FLOAT_EQ(g_directionalLights[7].intensity, 8.0f) << "the ninth is ignored";
    // The direction (100, 0, 0) is scaled to unit length, where 1.0 is 32768. That is one more
    // than a signed 16-bit value can hold, so the field must stay wider.
    EXPECT_EQ(g_directionalLights[0].dirX, 32768);
    EXPECT_EQ(g_directionalLightBackdropIndices[0], -1);

    // Software path: intensity by the colour average.
    FlightLight_ClearDirectionalLights();
    g_useHardware3D = 0;
    FlightLight_AddDirectionalLight(0, 0, 5, 3.0f, 1.0f, 0.5f, 0.0f);
    // The three colours sum to 1.5, so the average is about 0.5 and intensity 3.0 becomes about
    // 1.5.
    EXPECT_NEAR(g_directionalLights[0].intensity, 3.0f * 1.5f * 0.33333f, 1e-5);
}

TEST_F(FlightLights, BlendFadesTheLightsInFromDark)
{
    FlightLight_AddDirectionalLight(0, 1, 0, 2.0f, 1.0f, 0.5f, 0.25f);
    // The first blend passes 1 and the later ones 0. At factor 0 the live intensity is already 0,
    // so later blends can't scale the live value; they must work from the full values remembered
    // earlier, giving 2.0 x 0.5 = 1.0 at the halfway point.
    FlightLight_BlendDirectionalLightTargets(0.0f, 1);
    EXPECT_FLOAT_EQ(g_directionalLights[0].intensity, 0.0f);
    FlightLight_BlendDirectionalLightTargets(0.5f, 0);
    EXPECT_FLOAT_EQ(g_directionalLights[0].intensity, 1.0f);
    EXPECT_FLOAT_EQ(g_directionalLights[0].green, 0.25f);
    FlightLight_BlendDirectionalLightTargets(1.0f, 0);
    EXPECT_FLOAT_EQ(g_directionalLights[0].red, 1.0f);
}

TEST_F(FlightLights, PulseFactorsByPhase)
{
    // pulse 0: period 236, ramp 0.75. phase, lit, factor
    struct Case {
        float phase;
        int32_t lit;
        // The rows fit a rise of twice the phase over the ramp, held at 1: 0.25 gives 0.5 / 0.75,
        // and 0.4 would give 1.07 but is capped. Past the ramp the factor falls as 1 minus the
        // phase, so 0.8 gives 0.2, and by 0.95 the pulse is dark. At phase 0 it counts as lit
        // although its factor is 0.
        float factor;
    } cases[] = {{0.25f, 1, 0.5f / 0.75f}, {0.8f, 1, 0.2f}, {0.95f, 0, 0.0f}, {0.4f, 1, 1.0f}, {0.0f, 1, 0.0f}};
    const PlayerLightPulse *p = &g_localPlayerLightPulses[0];
    EXPECT_EQ(p->period, 236.0f);
    for (const Case &c : cases) {
        int32_t lit = -1;
        // Adding three whole periods shows that only the time within the period matters. The phase
        // is rounded to a whole tick, 0.8 becoming 189 of 236, which is why the factor is compared
        // with a tolerance of 0.01.
        const float e = FlightLight_PulseFactor(p, (int32_t)(c.phase * 236.0f + 0.5f) + 236 * 3, &lit);
        EXPECT_EQ(lit, c.lit) << c.phase;
        if (c.lit) {
            EXPECT_NEAR(e, c.factor, 0.01f) << c.phase;
        }
    }
}

TEST_F(FlightLights, PulseSwitchesKeepTheFlagWhileAnyIsOn)
{
    FlightLight_SetLocalPlayerPulseEnabled(0, 1, 0);
    FlightLight_SetLocalPlayerPulseEnabled(3, 1, 0);
    FlightLight_SetLocalPlayerPulseEnabled(5, 0, 0);
    EXPECT_EQ(g_localPlayerLightPulseActive, 1) << "switching off a pulse that is off keeps the flag";
    FlightLight_SetLocalPlayerPulseEnabled(0, 0, 0);
    EXPECT_EQ(g_localPlayerLightPulseActive, 1);
    FlightLight_SetLocalPlayerPulseEnabled(3, 0, 0);
    EXPECT_EQ(g_localPlayerLightPulseActive, 0) << "the last one off clears it";
    FlightLight_SetLocalPlayerPulseEnabled(6, 1, 0);
    EXPECT_EQ(g_localPlayerLightPulseActive, 0) << "no seventh pulse";
}

TEST_F(FlightLights, ObjectListTakesNearSceneLightsInModelAxesThenPulses)
{
    place(3, 4, 0, 1000, 0, 0);
    give_mobile(3);  // side = +x, up = +y, forward = +z
    g_players[0].craftSlot = 3;
    FlightPointLight near = scene_light(1500, 1024), far = scene_light(90000, 1024);
    near.y = 200;
    // The far light goes in first, so finding the near one at index 0 proves that the far one was
    // left out and not merely sorted behind.
    FlightLight_AppendScenePointLight(&far);
    FlightLight_AppendScenePointLight(&near);
    FlightLight_SetLocalPlayerPulseEnabled(1, 1, 0);
    g_gameTime = 236 * 2 + 88;  // pulse 1 past its ramp: fully lit
    FlightLight_BuildObjectPointLights(3);
    ASSERT_EQ(g_objectPointLightCount, 2) << "the near light and the pulse";
    // The light is 500 away in x and 200 in y. The axes hold 32767 for 1.0, so 500 x 32767 / 32768
    // is just under 500 and truncates to 499; likewise 200 becomes 199.
    EXPECT_EQ(g_objectPointLights[0].x, 499) << "model x along the side vector, Q15";
    EXPECT_EQ(g_objectPointLights[0].z, 199) << "model z along the up vector";
    EXPECT_FLOAT_EQ(g_objectPointLights[0].fx, 499.0f);
    EXPECT_FLOAT_EQ(g_objectPointLights[1].intensity, 40.0f);
    g_players[0].craftSlot = 9;
    // Each build starts the list afresh. If it appended, the count would grow from 2 here instead
    // of dropping to 1.
    FlightLight_BuildObjectPointLights(3);
    EXPECT_EQ(g_objectPointLightCount, 1) << "the pulses light only the local player's own craft";

    // Local lights off: nothing; a full list takes no pulses.
    g_localLightsLevel = 0;
    FlightLight_BuildObjectPointLights(3);
    EXPECT_EQ(g_objectPointLightCount, 0);
    g_localLightsLevel = 2;
    FlightLight_ClearScenePointLights();
    // Ten lights lie 0 to 9 units from the object, all well inside their range of 1024, so only
    // the limit of eight can keep any out.
    for (int32_t i = 0; i < 10; i++) {
        FlightPointLight l = scene_light(1000 + i, 1024);
        FlightLight_AppendScenePointLight(&l);
    }
    FlightLight_BuildObjectPointLights(3);
    EXPECT_EQ(g_objectPointLightCount, 8);
    EXPECT_EQ(g_objectPointLights[7].range, 1024) << "the eighth is a scene light, not a pulse";
}

TEST_F(FlightLights, SceneLightsByTypeAndFrame)
{
    // type, genus, animation frame, size, intensity (0 none), range
    struct Case {
        uint16_t type;
        uint8_t genus, frame;
        int32_t size;
        float intensity;
        int32_t range;
    } cases[] = {
        {264, 13, 3, 320, (10 + 250) * 4.0f, 320 * 2 + 4096},
        {264, 13, 13, 320, 0, 0},  // a frame outside 1-12 casts nothing
        {270, 13, 40, 0, 3 * 50 * 4.0f, 16384},
        {274, 13, 13, 0, 10 * 4.0f, 2048},
        {300, 13, 0, 0, 5 * 4.0f, 1024},
        {280, 7, 0, 0, 200, 1024},
        {306, 7, 0, 0, 50000, 16384},
    };
    for (const Case &c : cases) {
        FlightLight_ClearScenePointLights();
        ObjectSlot *o = place(4, c.type, c.genus, 10, 20, 30);
        // The size feeds the range of type 264: 320 x 2 + 4096 = 4736. Both size and frame must be
        // set before the append call, which reads them from the slot and its mobile object.
        give_mobile(4)->modelSize = c.size;
        o->visualVariant = c.frame;
        FlightLight_AppendScenePointLightForObject(4);
        if (c.intensity == 0) {
            // The unary plus makes the 8-bit frame print as a number instead of a character.
            EXPECT_EQ(g_scenePointLightCount, 0) << c.type << "/" << +c.frame;
            continue;
        }
        ASSERT_EQ(g_scenePointLightCount, 1) << c.type;
        EXPECT_FLOAT_EQ(g_scenePointLights[0].intensity, c.intensity) << c.type;
        EXPECT_EQ(g_scenePointLights[0].range, c.range) << c.type;
        EXPECT_EQ(g_scenePointLights[0].z, 30);
    }
    // Software path: a typed light at 0.4; local lights 1: only genus 13 and 15 cast.
    g_useHardware3D = 0;
    FlightLight_ClearScenePointLights();
    place(4, 280, 7, 0, 0, 0);
    FlightLight_AppendScenePointLightForObject(4);
    ASSERT_EQ(g_scenePointLightCount, 1);
    // The same type gives 200 on the hardware path, and 200 x 0.4 = 80.
    EXPECT_FLOAT_EQ(g_scenePointLights[0].intensity, 80.0f);
    g_localLightsLevel = 1;
    FlightLight_AppendScenePointLightForObject(4);
    // The list is not cleared after the previous append, so a count still at 1 means that this
    // call added nothing.
    EXPECT_EQ(g_scenePointLightCount, 1);
    // A full scene list takes nothing more.
    g_localLightsLevel = 2;
    g_scenePointLightCount = FLIGHT_MAX_SCENE_POINT_LIGHTS;
    FlightLight_AppendScenePointLightForObject(4);
    EXPECT_EQ(g_scenePointLightCount, FLIGHT_MAX_SCENE_POINT_LIGHTS);
}

TEST_F(FlightLights, TheStationBeamLightsTheSceneOnlyWhileItExists)
{
    TarnholdLaserRegion *laser = &g_tarnholdTunnelLaserRegions[0];
    regionIdx = 0;
    laser->enabled = 1;
    laser->beamOrigin[0] = 700;
    // enabled and fired words, beam slot live, lights
    struct Case {
        uint16_t enabled, fired;
        int beam_live;
        int lights;
        int32_t x;
    } cases[] = {{1, 1, 1, 1, 5000}, {1, 1, 0, 1, 700}, {1, 0, 1, 0, 0}, {0, 1, 1, 0, 0}};
    for (const Case &c : cases) {
        FlightLight_ClearScenePointLights();
        laser->enabled = c.enabled, laser->fired = c.fired;
        laser->beam = 6;
        place(6, c.beam_live ? 306 : 0, 7, 5000, 0, 0);
        give_mobile(6)->originType = 487;
        FlightLight_AppendStationLaserLight();
        // An ASSERT, because entry 0 is read below and holds a light only when the count is right.
        ASSERT_EQ(g_scenePointLightCount, c.lights) << c.enabled << c.fired << c.beam_live;
        if (!c.lights) continue;
        const FlightPointLight *l = &g_scenePointLights[0];
        EXPECT_EQ(l->x, c.x) << "on the beam's front, or at the dish without a beam object";
        EXPECT_FLOAT_EQ(l->intensity, 100000.0f);
        EXPECT_EQ(l->range, 16384);
        EXPECT_FLOAT_EQ(l->red, 0.0f);
        EXPECT_FLOAT_EQ(l->blue, 0.2f);
        EXPECT_FLOAT_EQ(l->green, 1.0f);
    }
}

TEST_F(FlightLights, EngineEmitterDamage)
{
    g_useHardware3D = 0;  // no knock-out blast mark to leave
    place(6, 4, 0, 0, 0, 0);
    CraftRecord *craft = give_craft(6);
    // The object placed above has type 4, which leads through model definition 2 to the glow count
    // that bounds the valid emitter numbers.
    g_modelTypeTable[4].model_def = 2;
    g_modelDefs[2].engineGlowCount = 2;  // emitters 0 and 1
    struct Case {
        int32_t emitter;
        uint8_t health;
        int32_t damage;
        uint8_t after;
        int32_t returned;
        uint16_t output;  // from full with the other emitter working
    } cases[] = {
        {0, 4, 100, 0, 36, 32767}, {0, 4, 10, 3, 0, 0xFFFF},    {0, 4, 63, 1, 0, 0xFFFF},
        {0, 4, 0, 3, 0, 0xFFFF},   {0, 0, 50, 0, 50, 0xFFFF},   {0, 255, 50, 255, 50, 0xFFFF},
        {1, 4, 64, 0, 0, 32767},   {2, 4, 100, 4, 100, 0xFFFF},  // past the model's glows: neither read nor written
    };
    for (const Case &c : cases) {
        // All rows share one craft, so health and output are restored each time. The other
        // emitters get 9 so that they count as working, and this must come before the tested one
        // is set.
        memset(craft->emitterHealth, 9, sizeof craft->emitterHealth);
        craft->emitterHealth[c.emitter] = c.health;
        craft->engineOutput = 0xFFFF;
        EXPECT_EQ(Craft_ApplyEngineEmitterDamage(6, c.emitter, c.damage), c.returned) << +c.health << "/" << c.damage;
        EXPECT_EQ(craft->emitterHealth[c.emitter], c.after) << +c.health << "/" << c.damage;
        EXPECT_EQ(+craft->engineOutput, c.output) << +c.health << "/" << c.damage;
    }
}
