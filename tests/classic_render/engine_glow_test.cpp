// Engine glows, their knock-out marks and the other glow-mark sources, and lens flares, drawn
// into the recording back end over writer-made models.
#include <math.h>

#include <string>
#include <vector>

#include "classic_render/effects_fixture.h"
#include "classic_render/renderer.h"
#include "combat/collision.h"
#include "flight/flight_map.h"
#include "net/net_session.h"

namespace {

// A glow seen from behind its craft: normal along model -y (view +z), height along model z (view
// y), width along model x (view x).
OptEngineGlow MakeGlow(float width, float height, float depth = 0.0f)
{
    // Zeroing the record first puts the glow at the model's origin and leaves its disabled word
    // clear. The tests change only what they need, and the fixture that lists two such glows gets
    // two identical draws.
    OptEngineGlow g = {};
    g.core_colour[3] = g.outer_colour[3] = 255;
    g.extents[0] = width, g.extents[1] = height, g.extents[2] = depth;
    g.axes[0][1] = -1.0f;
    g.axes[1][2] = 1.0f;
    g.axes[2][0] = 1.0f;
    return g;
}

class EngineGlowTest : public FlightEffectsTest {
   protected:
    // The base fixture has to run first, since the craft, model and model definition are built on
    // top of it. Craft 5 carries the two glows and is watched by a player flying slot 7, so the
    // draws take another craft's path. Tests that need the own-craft path call fly(5) and set
    // craftSlot back to 7 afterwards.
    void SetUp() override
    {
        FlightEffectsTest::SetUp();
        glows[0] = MakeGlow(10, 10);
        glows[1] = MakeGlow(10, 10);
        craft = Craft(5, 40);
        craft->throttle = 0xFFFF;
        craft->laserRate = craft->shieldRate = craft->beamRate = 0;
        LoadModel(40, {Square(0, 0, 0, 5)});
        ModelDef *d = Def(5);
        d->engineGlowCount = 2;
        d->engineGlows[0] = &glows[0];
        d->engineGlows[1] = &glows[1];
        PlayerRecord *p = flight_world::fly(7);
        flight_world::place(7, 41, 0, 0, 0, -5000);
        p->craftSlot = 7;
    }
    // Triangles that this draw put into the frame buffers.
    int32_t Draw(int32_t slot)
    {
        // The counter goes on growing from draw to draw, so only the difference across one call
        // says what that call added.
        const int32_t before = g_d3dIndexCount;
        EngineGlow_RenderForObject(slot);
        return g_d3dIndexCount - before;
    }
    OptEngineGlow glows[2];
    CraftRecord *craft = nullptr;
};

// Full throttle flickers at random, so it is checked as a range over sixteen draws; the steady
// cases give the same number as both ends of their range. Four pips on each of the three systems
// make the twelve that bring the intensity down to the same 0.35 as a stopped craft.
TEST_F(EngineGlowTest, IntensityFollowsThrottleAndPowerPips)
{
    // In states 5 and 6 the excess over the top speed counts. An excess of 7,000, half of 4 x
    // 3,500, gives 6.5, midway between 1 and 12, and an excess of 14,001 gives the 12 at the top.
    struct Case {
        const char *what;
        uint16_t throttle;
        uint8_t pips, state;
        uint16_t max_speed, speed;
        float low, high;
    } cases[] = {
        {"full throttle, no pips", 0xFFFF, 0, 0, 100, 100, 0.94f, 1.0f},
        {"twelve pips", 0xFFFF, 4, 0, 100, 100, 0.35f, 0.35f},
        {"stopped", 0, 0, 0, 100, 100, 0.35f, 0.35f},
        {"hyperspace far beyond", 0xFFFF, 0, 5, 100, 100 + 4 * 3500 + 1, 12.0f, 12.0f},
        {"hyperspace half way", 0xFFFF, 0, 6, 100, 100 + 2 * 3500, 6.5f, 6.5f},
    };
    for (const Case &c : cases) {
        for (int draw = 0; draw < 16; ++draw) {
            // The inputs are written again before each draw, so no case depends on what the one
            // before it left in the craft.
            craft->throttle = c.throttle;
            craft->laserRate = craft->shieldRate = craft->beamRate = c.pips;
            craft->state = c.state;
            craft->maxSpeed = c.max_speed;
            const float s = EngineGlow_CraftIntensity(craft, c.speed);
            EXPECT_GE(s, c.low - 1e-5f) << c.what;
            EXPECT_LE(s, c.high + 1e-5f) << c.what;
        }
    }
}

// The ratio is width over height. Strictly between 0.85 and 1.2 the quad is a square standing on
// its corner; at the bounds themselves and beyond them it stays an upright rectangle.
TEST_F(EngineGlowTest, OnlyRatiosStrictlyBetweenTheBoundsGiveATurnedSquare)
{
    struct Case {
        float ratio;
        int square;
    } cases[] = {{0.85f, 0}, {1.2f, 0}, {1.0f, 1}, {1.1f, 1}, {0.5f, 0}, {2.0f, 0}};
    for (const Case &c : cases) {
        OptEngineGlow g = MakeGlow(100, 100 / c.ratio);
        EngineGlowQuad q;
        ASSERT_TRUE(EngineGlow_BuildProjectedQuad(5, &g, 0, &q, 1.0f)) << c.ratio;
        const int32_t dx = q.points[1][0] - q.points[0][0], dy = q.points[1][1] - q.points[0][1];
        if (c.square) {
            // Corner 1 lies along the width axis at the half diagonal.
            EXPECT_EQ(dy, 0) << c.ratio;
            // The glow is built at 0.8 of its size, and a square's half diagonal is about 1.415 /
            // 2 of its side: 100 x 0.8 x 1.415 x 0.5 = 56.6.
            EXPECT_NEAR(dx, 100 * 0.8 * 1.415 * 0.5, 1.0) << c.ratio;
        } else {
            // Corner 1 = centre - half width + half height.
            EXPECT_NEAR(dx, -40, 1.0) << c.ratio;
            // Half of 0.8 x 100 is 40 across, and the height follows the ratio: at 0.5 the glow is
            // 200 high and corner 1 lies 80 from the centre.
            EXPECT_NEAR(dy, 40 / c.ratio, 1.0) << c.ratio;
        }
        // Point 0 is the centre, in view units and not in pixels; it keeps the craft's distance of
        // 1,000.
        EXPECT_EQ(q.points[0][2], 1000);
    }
}

// All three refusals return false, so a caller must not use the quad after one. The tiny glow, 1
// wide at a distance of 1,000,000, projects to far less than a pixel.
TEST_F(EngineGlowTest, GlowsBehindTheEyeOrUnderAPixelAreNotBuilt)
{
    EngineGlowQuad q;
    g_objectTable[5].worldZ = -100;
    EXPECT_FALSE(EngineGlow_BuildProjectedQuad(5, &glows[0], 0, &q, 1.0f));
    g_objectTable[5].worldZ = 1000000;
    OptEngineGlow tiny = MakeGlow(1, 1);
    EXPECT_FALSE(EngineGlow_BuildProjectedQuad(5, &tiny, 0, &q, 1.0f));
    EXPECT_FALSE(EngineGlow_BuildProjectedQuad(5, nullptr, 0, &q, 1.0f));
}

TEST_F(EngineGlowTest, TheFarSideIsPulledOutFarther)
{
    // Point 0 is the centre at depth 100. Corner 1 lies 100 nearer the eye, corner 2 lies 100
    // beyond, and the other two are level with the centre and must not move.
    EngineGlowQuad q = {{{0, 0, 100}, {0, 0, 0}, {0, 0, 200}, {0, 0, 100}, {0, 0, 100}}};
    const int32_t n[3] = {0, 0, 32767};
    EngineGlow_ExtrudeQuadAlongViewNormal(&q, n, 65536);
    // d = 100 toward the eye moves by 99 x 2; d = -100 beyond by -100 x 10,000 / 32,768.
    EXPECT_EQ(q.points[1][2], 198);
    EXPECT_EQ(q.points[2][2], 200 - 31);
    EXPECT_EQ(q.points[3][2], 100);
}

// A knock-out is held in two places: a mark in the craft's list, which hides the glow, and a blast
// patch in the pool, which shows the damage. The two end at different times, and the test follows
// both.
TEST_F(EngineGlowTest, KnockOutsHideTheirGlowUntilTheCraftIsRepaired)
{
    const int32_t both = Draw(5);
    ASSERT_GT(both, 0);
    GlowMark_CreateEngineKnockoutBlastMark(5, 0);
    const EngineKnockoutMark *mark = g_objRenderState[5].knockouts;
    ASSERT_NE(mark, nullptr);
    ASSERT_NE(mark->patch, nullptr);
    EXPECT_EQ(mark->patch->permanent, 1);
    EXPECT_EQ(mark->patch->markType, GLOW_MARK_BLAST);
    // The low half holds the object's slot and the high half a row number one above it: 5 + 6 x
    // 65,536 = 393,221.
    EXPECT_EQ(mark->slot_and_row, 5u | 6u << 16);
    EXPECT_EQ(Draw(5) * 2, both);

    // A second knock-out of the same engine, or of one the model lacks, does nothing.
    const int free_patches = 32 - ActiveCount(g_blastMarkPatchPool, BLAST_MARK_PATCHES);
    GlowMark_CreateEngineKnockoutBlastMark(5, 0);
    GlowMark_CreateEngineKnockoutBlastMark(5, 2);
    EXPECT_EQ(mark->next, nullptr);
    EXPECT_EQ(32 - ActiveCount(g_blastMarkPatchPool, BLAST_MARK_PATCHES), free_patches);

    // The patch pointer is saved before the clear, because the clear drops the mark through which
    // it was reached.
    GlowMarkPatch *patch = mark->patch;
    // A blast that is not permanent ends after 10,024 updates, so 20,000 of them prove that the
    // permanent flag holds it.
    for (int i = 0; i < 20000; ++i) GlowMark_UpdateActivePatches();
    EXPECT_EQ(patch->active, 1) << "permanent";
    GlowMark_ClearEngineKnockoutBlastMarks(5);
    EXPECT_EQ(g_objRenderState[5].knockouts, nullptr);
    EXPECT_EQ(Draw(5), both) << "the glows return";
    // The clear empties the craft's list at once but leaves the patch active; taking it back into
    // the pool is left to the updater.
    EXPECT_EQ(patch->active, 1);
    GlowMark_UpdateActivePatches();
    EXPECT_EQ(patch->active, 0) << "the mark fades at the next update";
}

TEST_F(EngineGlowTest, WithHitEffectsOffAKnockOutLeavesNoMarkAndTheGlowDraws)
{
    const int32_t both = Draw(5);
    g_hitEffectsEnabled = 0;
    // Without this allocation the call under test could be the one that grows the pool, and the
    // free counts before and after it could not be compared.
    EngineGlow_FreeKnockoutMark(EngineGlow_AllocKnockoutMark());  // the pool has grown once
    const int pool_free = EngineGlow_KnockoutPoolFree();
    GlowMark_CreateEngineKnockoutBlastMark(5, 1);
    EXPECT_EQ(g_objRenderState[5].knockouts, nullptr);
    EXPECT_EQ(EngineGlow_KnockoutPoolFree(), pool_free) << "the mark went back to its pool";
    EXPECT_EQ(ActiveCount(g_blastMarkPatchPool, BLAST_MARK_PATCHES), 0);
    EXPECT_EQ(Draw(5), both);
}

TEST_F(EngineGlowTest, ListsAndSwitchesDecideWhatDraws)
{
    // Both glows are alike, so half of the full draw is the cost of one glow and the later cases
    // can count in glows.
    const int32_t one = Draw(5) / 2;
    ASSERT_GT(one, 0);
    // The own craft: the exterior list from outside, the cockpit list only with the cockpit shown.
    PlayerRecord *p = flight_world::fly(5);
    g_exteriorEngineGlows[0] = &glows[0];
    g_exteriorEngineGlowMeshIdx[0] = 0;
    g_exteriorEngineGlowCount = 1;
    g_cockpitEngineGlows[0] = &glows[0];
    g_cockpitEngineGlows[1] = &glows[1];
    g_cockpitEngineGlowMeshIdx[0] = g_cockpitEngineGlowMeshIdx[1] = 0;
    g_cockpitEngineGlowCount = 2;
    struct Case {
        const char *what;
        int16_t external;
        uint8_t cockpit;
        int32_t glows;
    } cases[] = {{"external view", 1, 0, 1}, {"cockpit shown", 0, 1, 2}, {"cockpit hidden", 0, 0, 0}};
    for (const Case &c : cases) {
        // While the player flies the drawn craft, these two fields choose the list: one glow in
        // the exterior list, two in the cockpit list, and neither list when the view is inside
        // with the cockpit hidden.
        p->camera.camExternal = c.external;
        p->cockpitModelState[0] = c.cockpit;
        EXPECT_EQ(Draw(5), c.glows * one) << c.what;
    }
    // With the player back in slot 7, craft 5 is another craft again and its glows come from the
    // model definition, not from the two global lists.
    p->craftSlot = 7;
    // A glow whose first word is set, and a craft without working systems.
    glows[1].disabled = 1;
    EXPECT_EQ(Draw(5), one);
    craft->systemFlagsWorking = 0;
    EXPECT_EQ(Draw(5), 0);
    craft->systemFlagsWorking = 0xFFFF;
    // The setting for one player is off, the one for several on: a lone player sees none.
    g_gameConfig.engine_glow[0] = 0;
    // The entry lives on the stack, so the list head must be cleared before the test returns.
    RenderListEntry entry = {};
    entry.object = 5;
    g_renderListHead = &entry;
    int32_t before = g_d3dIndexCount;
    EngineGlow_RenderSceneGlows();
    EXPECT_EQ(g_d3dIndexCount, before);
    g_gameConfig.engine_glow[0] = 1;
    EngineGlow_RenderSceneGlows();
    // One glow and not two: glow 1 still has its disabled word set from above.
    EXPECT_EQ(g_d3dIndexCount - before, one);
    g_renderListHead = nullptr;
}

// ---------------------------------------------------------------- other sources

TEST_F(EngineGlowTest, DamagedCraftFlickerOnFifteenOfSixteenFrames)
{
    g_obstacleCourseModeActive = 1;  // the course marks even where the probe misses
    struct Case {
        const char *what;
        uint16_t stun;
        int32_t disruption;
        int16_t damage;
        uint16_t working;
        int32_t mark;
    } cases[] = {{"stunned", 30, 0, 0, 0xFFFF, GLOW_MARK_STUNWAVE},
                 {"weapons disrupted", 0, 0x28000, 0, 0xFFFF, GLOW_MARK_STUNWAVE},
                 {"system damage above strength", 0, 0, 5, 0xFFFF, GLOW_MARK_HULL_LIGHT},
                 {"disabled with any damage", 0, 0, 1, 0, GLOW_MARK_HULL_LIGHT},
                 {"undamaged", 0, 0, 0, 0xFFFF, 0}};
    // With a strength of 2, a damage of 5 marks a working craft. The damage of 1 lies below the
    // strength and marks only because no system works.
    Def(5)->systemStrength = 2;
    // The probe for a surface point uses the collision code's globals. These three distinct values
    // show afterwards whether it put them back.
    g_collisionSegmentStartWorldX = 11, g_collisionProbeWorldZ = 22, g_collisionHitOffsetY = 33;
    for (const Case &c : cases) {
        craft->pulseDisabledTicks = c.stun;
        craft->beamLoad[2] = c.disruption;
        craft->ionLevel = c.damage;
        craft->systemFlagsWorking = c.working;
        int marks = 0;
        for (int frame = 0; frame < 1600; ++frame) {
            GlowMark_QueueCraftDamageSurfaceEffects(5);
            for (const GlowMarkRequest *r = g_objRenderState[5].glowMarkRequests; r; r = r->next, ++marks)
                EXPECT_EQ(r->markType, c.mark) << c.what;
            // Requests stay in the object's list until they are cleared; left there, they would be
            // counted again in the next frame and fill the queue.
            GlowMark_ClearPendingRequests();
        }
        if (c.mark) {
            EXPECT_GT(marks, 1400) << c.what;
            EXPECT_LT(marks, 1600) << c.what;
        } else {
            EXPECT_EQ(marks, 0) << c.what;
        }
    }
    EXPECT_EQ(g_collisionSegmentStartWorldX, 11) << "the collision in progress is left as it was";
    EXPECT_EQ(g_collisionProbeWorldZ, 22);
    EXPECT_EQ(g_collisionHitOffsetY, 33);
    // Outside the course a probe that misses leaves no mark.
    g_obstacleCourseModeActive = 0;
    craft->pulseDisabledTicks = 30;
    // One frame in sixteen asks for no mark anyway, so a single frame could pass by luck; 32
    // frames rule that out in practice.
    for (int frame = 0; frame < 32; ++frame) GlowMark_QueueCraftDamageSurfaceEffects(5);
    EXPECT_EQ(g_objRenderState[5].glowMarkRequests, nullptr);
}

std::vector<std::string> trace;
// The hook receives only a name, so the calls are collected in a vector at file scope, which the
// test empties before it sets the hook.
void Note(const char *name) { trace.push_back(name); }

TEST_F(EngineGlowTest, TheLocalPlayersHitLightsTheCockpitAndLeavesTheExterior)
{
    PlayerRecord *p = flight_world::fly(5);
    // The exterior model's handle is kept so that each hit can be checked to leave it in place,
    // since the lights are laid on the cockpit model instead.
    const uint16_t exterior = g_loadedModels[40];
    g_cockpitModel = (uint16_t)LoadModel(41, {Square(0, 0, 0, 1), Square(0, 0, 0, 1)});
    g_loadedModels[40] = exterior;
    g_cockpitSparkHardpointCount = 3;
    for (int i = 0; i < 3; ++i) {
        g_cockpitSparkHardpoints[i].position[0] = (float)i * 0.1f;
        g_cockpitSparkHardpoints[i].position[1] = 0;
        g_cockpitSparkHardpoints[i].position[2] = 0;
    }
    trace.clear();
    g_flightTraceHook = Note;
    // The number of lights is drawn at random between five and nine, so one hit would test too
    // little.
    for (int hit = 0; hit < 8; ++hit) {
        GlowMark_SpawnLocalPlayerHitEffects();
        GlowMark_ClearPendingRequests();
        std::vector<GlowMarkPatch *> lights = Patches(5);
        EXPECT_GE(lights.size(), 5u);
        EXPECT_LE(lights.size(), 9u);
        const OptModel *cockpit = (const OptModel *)Memory_LockHandle((MemHandle)g_cockpitModel);
        for (GlowMarkPatch *l : lights) {
            EXPECT_EQ(l->markType, GLOW_MARK_HULL_LIGHT);
            ASSERT_EQ(l->meshCount, 2) << "laid on the cockpit's two meshes";
            const uint8_t *v = (const uint8_t *)l->meshVertexArrays[0];
            // Vertex addresses inside the cockpit's payload prove that the patch lies on the
            // cockpit and not on the exterior. The model stays locked while its address is
            // compared.
            EXPECT_TRUE(v >= cockpit->payload && v < cockpit->payload + cockpit->payload_size);
            // Ending the patches here lets the next hit count only its own lights.
            GlowMark_EndPatch(l);
        }
        Memory_UnlockHandle((MemHandle)g_cockpitModel);
        EXPECT_EQ(g_loadedModels[40], exterior);
        EXPECT_EQ(g_cockpitViewActive, 0);
    }
    EXPECT_EQ(trace, std::vector<std::string>(8, "Particle_AttachEffectToObject")) << "one spark effect a hit";
    g_hitEffectsEnabled = 0;
    GlowMark_SpawnLocalPlayerHitEffects();
    EXPECT_EQ(g_objRenderState[5].glowMarkRequests, nullptr);
    p->craftSlot = 7;
}

// ---------------------------------------------------------------- lens flares

class LensFlareTest : public FlightEffectsTest {
   protected:
    void SetUp() override
    {
        FlightEffectsTest::SetUp();
        LensFlare_InitQueue();
    }
    // A light at screen (x, y) counted upward from the viewport's bottom.
    static void Light(int32_t x, int32_t y)
    {
        // At a depth equal to the projection scale of 256, one view unit is one pixel. In the 64
        // by 64 viewport with its centre at 32, the light (48, 40) becomes view (16, -8), because
        // y is turned from counting upward to counting downward.
        viewZ = 256;
        viewX = x - g_flightVpCenterX;
        viewY = (g_flightVpHeight - y) - g_flightVpCenterY;
        LensFlare_QueueSource(0xFF102030);
    }
};

TEST_F(LensFlareTest, ElementsLieAlongTheLineThroughTheCentre)
{
    Light(48, 40);  // 16 right of and 8 above the centre
    ASSERT_EQ(g_lensFlareQueueCount, 1);
    // From the centre (32, 32) the light is offset by (16, 8). The elements lie at 15/16, 3/4,
    // 1/8, -1/4, -1/2, -1 and 1/2 of that offset, with fractions lost to whole pixels: element 5
    // is the mirror image (16, 24).
    const int32_t want[7][2] = {{47, 40}, {44, 38}, {34, 33}, {28, 30}, {24, 28}, {16, 24}, {40, 36}};
    for (int e = 0; e < 7; ++e) {
        EXPECT_EQ(g_lensFlareQueue[0].elements[e].x, want[e][0]) << e;
        EXPECT_EQ(g_lensFlareQueue[0].elements[e].y, want[e][1]) << e;
    }
    EXPECT_EQ(g_lensFlareQueue[0].colour, 0xFF102030u);
    // The sizes are fixed parts of the projection scale: 128 is a half, 80 five sixteenths, 64 a
    // quarter and 48 three sixteenths.
    const uint16_t scales[7] = {128, 80, 64, 48, 128, 128, 48};  // projection scale 256
    for (int e = 0; e < 7; ++e) EXPECT_EQ(g_lensFlareQueue[0].elements[e].scale, scales[e]) << e;
}

TEST_F(LensFlareTest, ALightAtTheCentrePutsEveryElementThere)
{
    Light(32, 32);
    for (int e = 0; e < 7; ++e) {
        EXPECT_EQ(g_lensFlareQueue[0].elements[e].x, 32) << e;
        EXPECT_EQ(g_lensFlareQueue[0].elements[e].y, 32) << e;
    }
}

TEST_F(LensFlareTest, LightsThatCannotFlareAreNotQueued)
{
    // Valid positions run from 0 to 63 on both axes, so 64 is the first one refused. The light at
    // depth 0 has no projection at all.
    Light(64, 10);  // one pixel past the screen's width
    Light(10, 64);
    viewZ = 0;
    LensFlare_QueueSource(1);
    g_gameConfig.lensflare[0] = 0;  // off for one player, on for several: a lone player sees none
    Light(10, 10);
    EXPECT_EQ(g_lensFlareQueueCount, 0);
    g_gameConfig.lensflare[0] = 1;
    for (int i = 0; i < 5; ++i) Light(10 + i, 10);
    EXPECT_EQ(g_lensFlareQueueCount, 4) << "a fifth light is dropped";
    // The last kept light is the fourth, at x = 13, so the fifth did not overwrite it. The shift
    // rounds down: -19 >> 4 is -2, which puts the element at 15.
    EXPECT_EQ(g_lensFlareQueue[3].elements[0].x, 13 - ((13 - 32) >> 4));
}

TEST_F(LensFlareTest, DrawingEmptiesTheQueue)
{
    Light(20, 20);
    Light(40, 44);
    const int32_t before = g_d3dIndexCount;
    LensFlare_RenderQueuedSources();
    EXPECT_GT(g_d3dIndexCount - before, 0);
    EXPECT_EQ(g_lensFlareQueueCount, 0);
    const int32_t after = g_d3dIndexCount;
    // A second call with nothing queued must add no triangles; otherwise the flares of one frame
    // would show again in the next.
    LensFlare_RenderQueuedSources();
    EXPECT_EQ(g_d3dIndexCount, after);
}

}  // namespace
