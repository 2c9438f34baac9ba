// A craft's engine emitters over a writer-made model of four engines: the emitter damage, the
// steering step's speed, the engine glows and their knock-out marks, the targeting computer's
// engine lines and the engine wash, then the await-board repair; and the targeting computer's
// feature flag. Drawn into the recording back end.
#include <string>

#include "ai/ai_world.h"
#include "classic_render/effects_fixture.h"
#include "combat/collision.h"
#include "flight/fe_disk_io.h"
#include "flight/flight_light.h"
#include "gamedata/model/model_mesh.h"
#include "host/capture/snapshot_hud.h"
#include "hud/hud.h"

namespace {

enum { CRAFT = 5, PLAYER = 7, TYPE = 40, ENGINES = 4, STRENGTH = 200, ENGINE_X = 2000 };

// Engine n: a box of half size 200 around (x_n, 0, 0) with x_n = (2n - 3) × 1,000, mesh type 6
// (engine), damageable, with one glow facing the viewer at its centre.
int32_t EngineX(int32_t n) { return (2 * n - 3) * ENGINE_X / 2; }

formats::OptWriter FourEngines()
{
    formats::OptWriter w;
    for (int32_t n = 0; n < ENGINES; ++n) {
        const float x = (float)EngineX(n), h = 200.0f;
        OptMeshDescriptor d = {};
        d.mesh_type = 6;
        d.explosion_flags = 2;
        d.centre[0] = x;
        d.bounds_min[0] = x - h, d.bounds_min[1] = -h, d.bounds_min[2] = -h;
        d.bounds_max[0] = x + h, d.bounds_max[1] = h, d.bounds_max[2] = h;
        const int root = OptAddGroup(w, OPT_NODE_GROUP, "");
        OptAddChild(w, root, OptAddMeshDescriptor(w, d));
        OptAddChild(w, root, OptAddMeshVertices(w, {x - h, -h, 0, x + h, -h, 0, x + h, h, 0, x - h, h, 0}));
        OptAddChild(w, root, OptAddFaceDataWithNormals(w, 4, {0, 1, 2, 3}, {0, 0, 1}));
        OptEngineGlow g = {};
        g.core_colour[3] = g.outer_colour[3] = 255;
        g.extents[0] = g.extents[1] = 400.0f;
        g.position[0] = x;
        g.axes[0][1] = -1.0f, g.axes[1][2] = 1.0f, g.axes[2][0] = 1.0f;
        OptAddChild(w, root, OptAddEngineGlow(w, g));
        w.roots.push_back(root);
    }
    return w;
}

class EngineEmitters : public FlightEffectsTest {
   protected:
    void SetUp() override
    {
        ai_world::load_builtin_plans();  // before the fixture's folder becomes the game's
        FlightEffectsTest::SetUp();
        // The starship 48,000 ahead of the eye, level, computer-flown at full throttle.
        craft = Craft(CRAFT, TYPE, 0, 0, 48000);
        flight_world::table[CRAFT].genus = 3;  // a starship, whose engines wash
        ASSERT_NE(InstallWrittenModel(dir.path(), TYPE, FourEngines(), &loaded), 0);
        ModelMesh_FillObjectTypeMeshCacheRow(TYPE);
        FeDiskIo_BuildModelDef(CRAFT + 1, TYPE);
        def = Def(CRAFT);
        ASSERT_EQ(def->engineGlowCount, ENGINES);
        def->engineEmitterStrength = STRENGTH;
        def->acceleration = def->deceleration = 60000;  // the speed reaches its target in a step
        g_modelTypeTable[TYPE].value = 4000;            // the wash reaches three radii
        Craft_InitEngineEmitters(craft, def);
        craft->throttle = 0xFFFF;
        craft->maxSpeed = 400;
        craft->laserRate = craft->shieldRate = craft->beamRate = 2;  // no power taken from the engines
        craft->componentFlagsWorking = 0xFFFF;
        flight_world::table[CRAFT].flightGroup = 0;
        flight_world::mission_group(0, 1, 1);
        // The player flies a shielded craft behind engine 3 and targets the craft.
        flight_world::place(PLAYER, 41, 0, EngineX(3), 0, 48000 - 300);
        CraftRecord *own = flight_world::give_craft(PLAYER);
        own->systemFlags = own->systemFlagsWorking = own->componentFlagsWorking = 0xFFFF;
        own->hullStrength = 1 << 30;
        own->shieldBank[0] = 1 << 20;
        flight_world::table[PLAYER].ownerPlayer = 0;
        PlayerRecord *p = flight_world::fly(PLAYER);
        p->target = CRAFT;
        p->hud.hudOn = 1;
        p->camera.hudViewState = 0;
        for (int32_t &e : g_hudElementEnabled) e = 1;
        g_hudCmdPanelOriginX = g_hudCmdPanelOriginY = 0;
        g_hudCmdPanelWidth = 400, g_hudCmdPanelHeight = 200;
        g_strComponentStrings[6] = "ENG";
    }
    // The triangles the craft's glows put into the frame buffers.
    int32_t Drawn()
    {
        const int32_t before = g_d3dIndexCount;
        EngineGlow_RenderForObject(CRAFT);
        return g_d3dIndexCount - before;
    }
    // The glow intensity on a fixed flicker draw.
    float Intensity()
    {
        GameRand_SetSecondarySeed(0x4321);
        return EngineGlow_CraftIntensity(craft, flight_world::mobiles[CRAFT].speed);
    }
    // The speed the steering step settles on from a standstill.
    uint16_t SteeredSpeed()
    {
        flight_world::mobiles[CRAFT].speed = 0;
        g_elapsedTicks = 236;  // steps of a second each
        for (int i = 0; i < 4; ++i) Flight_UpdateCraftSteeringAndSpeed();
        g_elapsedTicks = 0;
        return flight_world::mobiles[CRAFT].speed;
    }
    // The wash the player takes from the craft's engines.
    uint16_t Wash()
    {
        g_players[0].washStrength = 0;
        collide_ApplyEngineWashDamage(PLAYER, CRAFT);
        return g_players[0].washStrength;
    }
    // The targeting computer's text of one frame, with the aimed engine (-1 none).
    std::string CmdText(int32_t engine)
    {
        g_players[0].subTarget = engine;
        QorSnapshotHud_BeginClassicFrame();
        Hud_UpdateCMDText();
        QorSnapshotHud_EndClassicFrame();
        static QorSnapshotHud hud;
        QorSnapshotHud_Capture(&hud);
        std::string text;
        for (int i = 0; i < hud.glyph_count; ++i)
            if (hud.glyphs[i].pane_id == 10) text += (char)hud.glyphs[i].character;
        return text;
    }
    int HasKnockout(int32_t engine)
    {
        for (const EngineKnockoutMark *m = g_objRenderState[CRAFT].knockouts; m; m = m->next)
            if (m->engine_index == engine && m->patch && m->patch->active) return 1;
        return 0;
    }
    CraftRecord *craft = nullptr;
    ModelDef *def = nullptr;
};

TEST_F(EngineEmitters, DamageDimsAndSlowsTheCraftAndTheRepairRestoresIt)
{
    const int32_t all = Drawn();
    ASSERT_GT(all, 0);
    ASSERT_EQ(all % ENGINES, 0);
    const int32_t one = all / ENGINES;
    const float full_intensity = Intensity();
    const uint16_t full_speed = SteeredSpeed();
    ASSERT_GT(full_speed, 0);
    const uint16_t full_wash = Wash();
    ASSERT_GT(full_wash, 0) << "the player sits in engine 3's wash";
    EXPECT_NE(CmdText(3).find("ENG 100% "), std::string::npos) << CmdText(3);

    struct Step {
        const char *what;
        int32_t emitter, damage;
        uint8_t health;
        uint16_t output;
        int32_t glows;
        double share;  // of the full speed and intensity
        const char *line1, *line3;
        int wash;  // 1: the full wash, 0 none
    } steps[] = {
        {"emitter 3 to 100", 3, 1600, 100, 0xFFFF, 4, 1.0, "ENG 100% ", "ENG  50% ", 0},
        {"emitter 1 knocked out", 1, 3200, 0, 49151, 3, 0.75, "ENG   0% ", "ENG  50% ", 0},
    };
    for (const Step &s : steps) {
        EXPECT_EQ(Craft_ApplyEngineEmitterDamage(CRAFT, s.emitter, s.damage), 0) << s.what;
        EXPECT_EQ(craft->emitterHealth[s.emitter], s.health) << s.what;
        EXPECT_EQ(+craft->engineOutput, s.output) << s.what;
        EXPECT_NEAR(SteeredSpeed(), full_speed * s.share, 1.0) << s.what;
        EXPECT_EQ(Drawn(), s.glows * one) << s.what;
        EXPECT_EQ(HasKnockout(1), s.glows < ENGINES) << s.what << ": glow 1's blast patch";
        EXPECT_NEAR(Intensity(), full_intensity * s.share, 1e-3) << s.what;
        EXPECT_NE(CmdText(1).find(s.line1), std::string::npos) << s.what << ": " << CmdText(1);
        EXPECT_NE(CmdText(3).find(s.line3), std::string::npos) << s.what << ": " << CmdText(3);
        EXPECT_EQ(Wash(), s.wash ? full_wash : 0) << s.what << ": an engine below full washes nothing";
    }

    // Boarded as often as the order asks: the repair.
    ai_world::order(0, 0, 0, 0, 2);
    craft->cargoState = 2;
    craft->timesBoarded = 2;
    GlowMarkPatch *blast = g_objRenderState[CRAFT].knockouts->patch;
    pai_setupcraftcontext(CRAFT);
    EXPECT_EQ(paiorder_awaitboardorder(), 0);
    for (int32_t e = 0; e < ENGINES; ++e) EXPECT_EQ(craft->emitterHealth[e], STRENGTH) << e;
    EXPECT_EQ(+craft->engineOutput, 0xFFFF);
    EXPECT_EQ(g_objRenderState[CRAFT].knockouts, nullptr);
    EXPECT_EQ(blast->active, 1) << "until the next update";
    GlowMark_UpdateActivePatches();
    EXPECT_EQ(blast->active, 0) << "the blast mark ends at the next update";
    EXPECT_EQ(Drawn(), all);
    EXPECT_EQ(SteeredSpeed(), full_speed);
    EXPECT_NE(CmdText(1).find("ENG 100% "), std::string::npos) << CmdText(1);
    EXPECT_NE(CmdText(3).find("ENG 100% "), std::string::npos) << CmdText(3);
    EXPECT_EQ(Wash(), full_wash);

    // A model without a strength: the emitters come back not tracked.
    def->engineEmitterStrength = 0;
    craft->cargoState = 2;
    pai_setupcraftcontext(CRAFT);
    paiorder_awaitboardorder();
    for (int32_t e = 0; e < ENGINES; ++e) EXPECT_EQ(craft->emitterHealth[e], 255) << e;
    EXPECT_EQ(CmdText(1).find('%'), std::string::npos) << "an engine not tracked shows no percentage";
}

TEST_F(EngineEmitters, WithHitEffectsOffAKnockOutLeavesNoMarkAndTheRepairHasNoneToClear)
{
    g_hitEffectsEnabled = 0;
    const int32_t all = Drawn();
    Craft_ApplyEngineEmitterDamage(CRAFT, 1, 5000);
    EXPECT_EQ(+craft->engineOutput, 49151);
    EXPECT_EQ(g_objRenderState[CRAFT].knockouts, nullptr);
    EXPECT_EQ(ActiveCount(g_blastMarkPatchPool, BLAST_MARK_PATCHES), 0);
    EXPECT_EQ(Drawn(), all) << "the knocked-out engine still glows, dimmer";
    ai_world::order(0, 0, 0, 0, 1);
    craft->cargoState = 3;
    craft->timesBoarded = 1;
    pai_setupcraftcontext(CRAFT);
    paiorder_awaitboardorder();
    EXPECT_EQ(craft->emitterHealth[1], STRENGTH);
    EXPECT_EQ(+craft->engineOutput, 0xFFFF);
}

TEST_F(EngineEmitters, TheTargetingComputerFollowsItsFeatureFlag)
{
    struct Case {
        const char *what;
        uint16_t features, systems;
        int shown;
    } cases[] = {
        {"feature bit 0 clear, every system working", 0xFFFE, 0xFFFF, 0},
        {"feature bit 0 set, the shields' system bit clear", 0x0001, 0xFFFE, 1},
        {"every feature and system", 0xFFFF, 0xFFFF, 1},
    };
    CraftRecord *own = Object_LiveCraft(PLAYER);
    for (const Case &c : cases) {
        own->componentFlagsWorking = c.features;
        own->systemFlagsWorking = c.systems;
        EXPECT_EQ(!CmdText(-1).empty(), c.shown) << c.what << ": the text";
        EXPECT_EQ(Hud_TargetInsetAllowed(0), c.shown) << c.what << ": the inset";
    }
}

}  // namespace
