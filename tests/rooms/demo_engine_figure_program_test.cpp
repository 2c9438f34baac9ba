// The program on the demo data as a new user flies the tour's escort, in a window on a private
// display and on scripted input: the intro skipped, a pilot named, the tour door, the briefing
// room and the launch clicked. In the flight 't' targets the Mule and ',' aims at its components
// until the targeting computer names an engine at 100% (a fighter's components get no line); a
// hit on that engine's emitter halves the figure.
#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "flight/flight.h"
#include "flight/flight_light.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "host/flight_task.h"
#include "host/main.h"
#include "host/snapshot/snapshot.h"
#include "mission/object.h"
#include "mission/player.h"
#include "platform/kelvo.h"
#include "support/program_walk.h"
#include "support/test_support.h"

namespace {

enum { MAX_FRAMES = 30000, CLICK_EVERY = 90, GROUP_MULE = 1 };
// The flight's script, by flight frame.
enum {
    MULE = 40,  // 't' every 4 frames until the Mule is the target
    MULE_BY = 140,
    COMPONENT_BY = 260,  // ',' every 6 frames until the targeting computer names an engine
    HIT_AFTER = 4,       // frames from the engine's first reading to the hit on it
    READ_AFTER = 12,     // and from the hit to the second reading
    DONE = 300,
};

struct EngineWalk {
    velmora_test::WalkSteps steps;
    int flight_frames;
    // The frame the Mule became the target, the frame the targeting computer first named an
    // engine, its percentage then and after the hit, and the component line's text.
    int mule_at, engine_at, engine_hit;
    int engine_before = -1, engine_after = -1;
    std::string engine_text;
};
EngineWalk walk;

PlayerRecord *LocalPlayer() { return &g_players[g_localPlayer & 7]; }

// The targeting computer's pane (10) in the last frame's snapshot: its text.
std::string TargetingComputerText()
{
    const QorSnapshot *shot = QorSnapshot_Current();
    if (!shot->hud.glyph_count) shot = QorSnapshot_Previous();
    std::string text;
    for (int i = 0; i < shot->hud.glyph_count; i++)
        if (shot->hud.glyphs[i].pane_id == 10) text += (char)shot->hud.glyphs[i].character;
    return text;
}

// The percentage the targeting computer's component line gives an engine, -1 when none is named.
int EnginePercent(const std::string &text)
{
    const size_t at = text.find("Engine");
    int percent = -1;
    return at != std::string::npos && sscanf(text.c_str() + at, "Engine %d%%", &percent) == 1 ? percent : -1;
}

// A hit on the aimed engine's emitter: half its strength, as a laser's damage reaches it.
int HitAimedEngine()
{
    const PlayerRecord *p = LocalPlayer();
    const ObjectSlot *o = Object_LiveSlot(p->target);
    const int32_t def = o ? GetModelIndexFromType(o->objectType) : -1;
    if (def < 0 || def >= MODEL_DEF_COUNT) return 0;
    const ModelDef *d = &g_modelDefs[def];
    for (int32_t i = 0; i < Craft_EngineEmitterCount(d); ++i)
        if (d->engineGlowMesh[i] == p->subTarget) {
            Craft_ApplyEngineEmitterDamage(p->target, i, d->engineEmitterStrength * 16 / 2);
            return 1;
        }
    return 0;
}

// The other craft of the player's flight group that the computer flies.

void FlyFrame(KelvoInputState *in, int f)
{
    PlayerRecord *p = LocalPlayer();
    if (f >= DONE) return velmora_test::LeaveWalkFlight();
    if (f >= MULE && f < MULE_BY && !walk.mule_at) {
        const ObjectSlot *t = Object_LiveSlot(p->target);
        if (t && t->flightGroup == GROUP_MULE) {
            walk.mule_at = f;
        } else if ((f - MULE) % 4 == 0) {
            velmora_test::PressKey(in, SDL_SCANCODE_T);
        }
    }
    if (walk.mule_at && f > walk.mule_at && f < COMPONENT_BY && !walk.engine_at) {
        const int percent = EnginePercent(TargetingComputerText());
        if (percent >= 0) {
            walk.engine_at = f, walk.engine_before = percent;
        } else if ((f - walk.mule_at) % 6 == 1) {
            velmora_test::PressKey(in, SDL_SCANCODE_COMMA);
        }
    }
    if (walk.engine_at && f == walk.engine_at + HIT_AFTER) walk.engine_hit = HitAimedEngine();
    if (walk.engine_at && f == walk.engine_at + HIT_AFTER + READ_AFTER) {
        walk.engine_text = TargetingComputerText();
        walk.engine_after = EnginePercent(walk.engine_text);
    }
}

void WalkFrame(KelvoInputState *in)
{
    velmora_test::WalkOneTourFlight(in, &walk.steps, &walk.flight_frames, FlyFrame, CLICK_EVERY);
}

TEST(DemoEngineFigureProgram, TheTargetingComputersEngineFigureFallsUnderAHit)
{
    velmora_test::ProgramWalk run;
    ASSERT_TRUE(run.ok()) << run.error();
    walk = EngineWalk{};
    const int code = run.Run(WalkFrame, &walk.steps, MAX_FRAMES);
    const std::string errors = run.errors();
    EXPECT_EQ(code, 0) << errors;
    ASSERT_TRUE(run.EndedWithinFrames(walk.steps, std::to_string(walk.flight_frames) + " flight frames"));
    ASSERT_TRUE(walk.steps.launched) << "the launch never started the flight";
    ASSERT_GT(walk.mule_at, 0) << "'t' never targeted the Mule";
    ASSERT_GT(walk.engine_at, 0) << "',' never aimed at an engine of the Mule";
    EXPECT_EQ(walk.engine_before, 100) << "an engine unhurt";
    ASSERT_TRUE(walk.engine_hit) << "no emitter on the aimed engine";
    EXPECT_EQ(walk.engine_after, 50) << "the hit halves the engine: " << walk.engine_text;
    EXPECT_EQ(run.log().Count("fatal"), 0) << errors;
}

}  // namespace
