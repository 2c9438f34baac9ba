/*
 * Builds flight and front-end scenes by hand, commits a snapshot and compares the text file that
 * the dump hook writes with expected lines. A request travels through the environment: a variable
 * holds a tick list or the path of a request file, the commit runs the hook, and the answer lands
 * in a file that the helpers read back by line prefix. The parsed tick list is cached in
 * g_dump_tick_count, where -1 means not read yet, so a request must be set before the capture that
 * should see it. Working folder, environment and hook belong to the whole process, and the fixture
 * puts them back.
 */
#include "host/snapshot/snapshot_dump.h"
#include "hangar/hangar.h"
#include "host/capture/snapshot_sources.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "frontend/frontend_display.h"
#include "frontend/frontend_text.h"
#include "host/capture/snapshot_export.h"
#include "support/flight_world.h"
#include "support/test_support.h"

namespace {

using namespace flight_world;
using velmora_test::LogCapture;
using velmora_test::TempDir;

// Predicts the number of the coming snapshot: one past the current one, or 0 when there is none
// yet. Call it before the capture, since afterwards it names the tick that follows.
uint64_t next_tick()
{
    const QorSnapshot *s = QorSnapshot_Current();
    return s ? s->tick + 1 : 0;
}

// A file that can't be opened yields an empty vector, so callers assert that it is not empty
// before they read lines[0].
std::vector<std::string> read_lines(const std::string &path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Adds the result of the comparison, 1 for a match and 0 otherwise. A line shorter than the prefix
// does not match.
int count_prefix(const std::vector<std::string> &lines, const std::string &prefix)
{
    int n = 0;
    for (const std::string &l : lines) n += l.compare(0, prefix.size(), prefix) == 0;
    return n;
}

// The placeholder makes a failed comparison say which prefix was absent. A trailing space in the
// prefix matters: "trail " skips the "trailpt" lines.
std::string first_with(const std::vector<std::string> &lines, const std::string &prefix)
{
    for (const std::string &l : lines)
        if (l.compare(0, prefix.size(), prefix) == 0) return l;
    return "<missing " + prefix + ">";
}

// Runs in a temporary working folder with the dump installed and the request unread.
class Dump : public World {
   protected:
    void SetUp() override
    {
        World::SetUp();
        // Saved before the chdir, because TearDown has to return here. The dump uses a bare file
        // name, so the working folder decides where it lands.
        getcwd(saved_cwd_, sizeof saved_cwd_);
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
        QorSnapshot_SetDumpHook(QorSnapshotDump_Write);
        QorSnapshotCapture_InstallSources();
        // The installed sources read the front end's glyph fade and clip; a front end that ran before leaves both.
        FrontendText_ResetGlyphScratch();
        FrontendDisplay_ResetScreenClipRect();
        // Makes the next capture parse the variable again; a count left by an earlier test would
        // hide the new request.
        g_dump_tick_count = -1;
    }
    // Leaves the temporary folder here, while dir_ still exists; members are destroyed after
    // TearDown.
    void TearDown() override
    {
        unsetenv("QOR_SNAPSHOT_DUMP_TICK");
        unsetenv("QOR_SNAPSHOT_DUMP_REQUEST");
        g_dump_tick_count = -1;
        QorSnapshot_SetDumpHook(nullptr);
        chdir(saved_cwd_);
        World::TearDown();
    }
    // Replaces an earlier value, but the dump sees it only if g_dump_tick_count is still -1 at the
    // next capture.
    void request(const std::string &value) { setenv("QOR_SNAPSHOT_DUMP_TICK", value.c_str(), 1); }
    std::string file(uint64_t tick) { return dir_.Join("qor_snapshot_" + std::to_string(tick) + ".txt"); }
    bool exists(uint64_t tick) { return access(file(tick).c_str(), F_OK) == 0; }

    TempDir dir_;
    char saved_cwd_[4096] = {};
};

// Gives the fields distinct values, so that a swapped or dropped one shows in the printed line.
TEST_F(Dump, AChosenFlightTickIsWrittenWithTheLineForms)
{
    PlayerRecord *p = &g_players[0];
    p->craftSlot = 5;
    // 0x105 is 261 in decimal, which is why the owner and player columns below read 5:261. It
    // matches the signature of the object placed in slot 5.
    p->craftSignature = 0x105;
    p->camera.camX = 1, p->camera.camY = -2, p->camera.camZ = 3;
    p->camera.camObject = 5;
    p->camera.camHeading = 10, p->camera.camPitch = 20, p->camera.camRoll = 30;
    p->hud.hudOn = 1;
    // 1.25 is an exact tie at one decimal and prints as 1.2 in the cockpit line, rounding to even.
    p->eyeOffsets[0] = 1.25f;
    p->camera.hitJolt[2] = 4;
    ObjectSlot *o = place(5, 4, 2, 100, 200, 300);
    o->flightGroup = 1;
    o->yaw = 7, o->pitch = 8, o->roll = 9;
    give_mobile(5)->speed = 55;
    table[5].mobileObject->iff = -1;
    CraftRecord *c = give_craft(5);
    c->modelDefIndex = 2;
    c->hullDamage = 10, c->hullStrength = 20;
    c->componentFlags = 0xAB;
    ObjectTrailPoint points[2] = {};
    points[0].exactPos[0] = 1, points[0].exactPos[1] = 2, points[0].exactPos[2] = 3;
    points[0].birthTime = 40, points[0].ageFraction = 0.5f, points[0].fade = 0.25f;
    points[1].exactPos[0] = 4, points[1].exactPos[1] = 5, points[1].exactPos[2] = 6;
    points[1].birthTime = 41, points[1].ageFraction = 1.0f, points[1].fade = 0.5f;
    // The emitter reaches its points through this link; pointCount must agree with the chain,
    // which prints as points 0+2.
    points[0].next = &points[1];
    ObjectTrailEmitter trail = {};
    trail.kind = 1;
    trail.texture = 12;
    trail.colour = 0xFF00FF00u;
    trail.width = 2.5f;
    trail.taper = 0.125f;
    trail.fadeStart = 0.5f;
    trail.fadeRate = 1.0f;
    trail.points = points;
    trail.pointCount = 2;
    states[5].trails = &trail;
    ParticleEffectTemplate tmpl = {};
    // Scales the particle's own size: 0.5 x 4 gives the 2.000000 in the particle line.
    tmpl.sizeScale = 4;
    tmpl.textureId = 9;
    tmpl.renderFlags = 0x20;
    ParticleRecord particle = {};
    particle.pos[0] = 1.0f;
    particle.size = 0.5f;
    particle.colour = 0x11223344u;
    ParticleEffect effect = {};
    effect.tmpl = &tmpl;
    effect.type = 2;
    effect.animCycles = 1.0f;
    effect.liveRecords = &particle;
    effect.liveCount = 1;
    // Particle positions are relative to this origin: 10.5 + 1.0 prints as 11.500.
    effect.origin[0] = 10.5f;
    g_worldParticleEffects = &effect;
    g_cockpitModel = 0x8009;
    // The cockpit line shows this path without folder and extension, found through the handle in
    // g_cockpitModel.
    QorSnapshot_NoteOptLoad(0x8009, "FlightModels\\AwingCockpit.opt");
    BackdropRecord &backdrop = g_backdropRecordsByRegion[0][0];
    backdrop = {};
    backdrop.backdropType = 1300;
    backdrop.imageNumber = 2;
    backdrop.dirZ = 32768;
    backdrop.colourR = 0.5f;
    backdrop.intensity = 1.5f;
    backdrop.scale256 = 3;
    g_backdropCountByRegion[0] = 1;
    // Entry 1 of the pool, hence pool 0:1 in the glow line.
    GlowMarkPatch *glow = &g_glowMarkPatchPool[1];
    glow->active = 1;
    glow->objectSlot = 5;
    glow->markType = 6;
    glow->age = 12;
    glow->origin[0] = 1.5f;
    glow->planeOffset = 0.25f;
    QorSnapshot_NoteGlowMarkAllocation(glow, 6);
    // Read after the allocation was noted, so it is the number that the glow line should carry.
    const uint32_t generation = g_glow_mark_generation;
    // The box has to be noted between begin and end, and the frame closed before the capture, to
    // appear as boxes 1.
    QorSnapshotHud_BeginClassicFrame();
    QorSnapshotHud_NoteTargetBox(5, 0x105, 0xFFFF, 2, 1, 900);
    QorSnapshotHud_EndClassicFrame();
    g_gameTime = 4321;

    // Worked out before the capture because the request must name the tick in advance.
    const uint64_t tick = next_tick();
    request(std::to_string(tick));
    // Has to exist before the capture, or the message about the written file is missed.
    LogCapture log;
    const QorSnapshot *s = capture_tick();
    ASSERT_EQ(s->tick, tick);
    ASSERT_TRUE(exists(tick));
    EXPECT_EQ(log.Count("dumped tick " + std::to_string(tick) + " to qor_snapshot_" + std::to_string(tick) + ".txt"),
              1);
    std::vector<std::string> lines = read_lines(file(tick));
    ASSERT_FALSE(lines.empty());
    // The generation counters are taken from the snapshot, as their values depend on what was
    // loaded earlier in the process.
    EXPECT_EQ(lines[0], "tick " + std::to_string(tick) + " scene 2 draws 0 paints 0 glyphs 0 previews 0 frontend " +
                            std::to_string(s->frontend_file_count) + "+" + std::to_string(s->sprite_group_count) + "/" +
                            std::to_string(s->frontend_generation) + " opts 1/" + std::to_string(s->opt_generation) +
                            " textures 0/0 flights 1 trails 1/2 particles 1/1 dropped 0");
    EXPECT_EQ(lines[2], "restore_enabled " + std::to_string(s->restore_enabled) + " events 0");
    EXPECT_EQ(first_with(lines, "fobj"),
              "fobj sig 261 slot 5 type 4 genus 2 fg 1 region 0 render_region 0 class 1 iff -1 pos 100,200,300 "
              "ypr 7,8,9 spd 55");
    EXPECT_EQ(first_with(lines, "trail "),
              "trail owner 5:261 kind 1 tex 12:1 points 0+2 width 2.50 bias 0.125 fade 0.500,1.000 color ff00ff00");
    EXPECT_EQ(first_with(lines, "trailpt"), "trailpt 5:261 p0 1,2,3 spawn 40 age 0.50000 tv 0.25000");
    EXPECT_EQ(count_prefix(lines, "trailpt"), 2);
    EXPECT_EQ(first_with(lines, "peffect"),
              "peffect id 0 owner 65535:0 src 0 render_region 0 type 2 mode 0 tex 9 particles 0+1 light 0 "
              "emitter 10.500,0.000,0.000 flags 00000020");
    EXPECT_EQ(first_with(lines, "particle "),
              "particle eid 0 id 0 p0 pos 11.500,0.000,0.000 tail 11.500,0.000,0.000 frame 1 size 2.000000 "
              "argb 11223344");
    EXPECT_EQ(first_with(lines, "camera"),
              "camera pos 1,-2,3 focus 5 ypr 10,20,30 ext 0 ckpt 0 hyp 0 region 0 map 0 film 0 hangar 0 floor " +
                  std::to_string(g_launchBaseZ) + " launchref " + std::to_string(g_launchRefObjIdx) + " gt 4321");
    EXPECT_EQ(first_with(lines, "hyperspace"), "hyperspace phase 0 ticks 0 streaks 0");
    EXPECT_EQ(first_with(lines, "cockpit"),
              "cockpit 'AwingCockpit' ext '' seat 0 look 0 tog 0 hp 1.2,0.0,0.0 pan 0,0,4");
    // A scale other than 1 puts a question mark into the expected text, so the comparison fails
    // and shows the real line.
    EXPECT_EQ(first_with(lines, "hud valid"),
              "hud valid 1 enabled 1 frame 1 epoch 1 scale " + std::string(s->hud.scale == 1.0f ? "1.000" : "?") +
                  " mode 00000000 player 5:261 panes 0 glyphs 0 dropped 0 scope_errors 0 radar_radius 0 blips 0 "
                  "marker 0:0@0,0 boxes 1");
    EXPECT_EQ(first_with(lines, "hud craft"),
              "hud craft type 4 model 2 speed 55 throttle 0 output 0 hull 10/20 shield 0,0/0 flash 0/0 side 0 "
              "features 00ab/0000 systems 0000/0000");
    // Compares the start of the line alone, and prints the whole line on failure. The target and
    // crt checks work the same way.
    EXPECT_EQ(count_prefix(lines, "hud reticle visible 0 mode 0 seat 0 look 0,0 hardpoints "), 1)
        << first_with(lines, "hud reticle");
    EXPECT_EQ(count_prefix(lines, "hud target valid 0 id 65535:0 component 0 dist 0.00 pct 0/0/0 name '"), 1)
        << first_with(lines, "hud target");
    EXPECT_EQ(count_prefix(lines, "hud crt visible 0 self 0 map 0 target 0:0 component 0 marker 0 exclude 0,0 "), 1)
        << first_with(lines, "hud crt");
    EXPECT_EQ(first_with(lines, "hud box"), "hud box 0 id 5:261 component 65535 color 2 selected 1 layer 1 extent 900");
    EXPECT_EQ(first_with(lines, "backdrop"),
              "backdrop type 1300 f2 side 0 flags 0 hid 0 dir 0,0,32768 scale 3 col 0.50,0.00,0.00 i1.50 segs 0 spf 0 "
              "hh 0");
    EXPECT_EQ(first_with(lines, "glow"), "glow owner 5:261 pool 0:1 gen " + std::to_string(generation) +
                                             " type 6 frame 12 age 12 center 1.50,0.00,0.00 inv 0.000000,0.000000 "
                                             "layer 0.250 persistent 0");
    // Only the chosen tick is written.
    capture_tick();
    EXPECT_FALSE(exists(tick + 1));
    // These globals outlive the test, so they go back to zero.
    g_cockpitModel = 0;
    g_gameTime = 0;
}

TEST_F(Dump, AFrontEndTickHasNoFlightViewLinesAndPrintsOnlyPlainCharacters)
{
    const uint64_t tick = next_tick();
    // Spaces around the number and one trailing comma are accepted.
    request(" " + std::to_string(tick) + " ,");
    QorSnapshot_BeginTick();
    QorSnapshot_SetSceneKind(QOR_SCENE_FRONTEND);
    // Code 200 is outside printable ASCII and comes out as '?', while 'k' below stays as it is.
    // The z number follows the order of emission.
    QorSnapshot_EmitGlyph(3, 200, 10, 20, 0x7FFF);
    QorSnapshot_EmitGlyph(3, 'k', 18, 20, 0x7FFF);
    // The commit runs the dump hook, so the file can be read straight after it.
    QorSnapshot_Commit();
    std::vector<std::string> lines = read_lines(file(tick));
    EXPECT_EQ(count_prefix(lines, "camera"), 0);
    EXPECT_EQ(count_prefix(lines, "cockpit"), 0);
    EXPECT_EQ(count_prefix(lines, "hud valid 0 "), 1);
    EXPECT_EQ(count_prefix(lines, "hud craft"), 0);
    EXPECT_EQ(count_prefix(lines, "glyph z0 t0 f3 '?' 10,20 col 00007fff"), 1);
    EXPECT_EQ(count_prefix(lines, "glyph z1 t0 f3 'k' 18,20 col 00007fff"), 1);
}

TEST_F(Dump, TwoListedTicksGetAFileEach)
{
    const uint64_t tick = next_tick();
    request(std::to_string(tick) + "," + std::to_string(tick + 5));
    // Six captures run from tick to tick + 5, just reaching the second listed number.
    for (int i = 0; i < 6; i++) capture_tick();
    EXPECT_TRUE(exists(tick));
    EXPECT_TRUE(exists(tick + 5));
    EXPECT_FALSE(exists(tick + 1));
}

TEST_F(Dump, TheRequestIsReadOnceAndKeepsAtMostEightNumbers)
{
    request("1,2,3,4,5,6,7,8,9,10");
    capture_tick();
    ASSERT_EQ(g_dump_tick_count, 8);
    // Index 7 holds 8: the first eight numbers are kept in order, and 9 and 10 are dropped.
    EXPECT_EQ(g_dump_ticks[7], 8);
    request("42");  // read once: a later change is not seen
    capture_tick();
    EXPECT_EQ(g_dump_tick_count, 8);

    g_dump_tick_count = -1;
    // Signs and leading spaces are part of a valid number.
    request(" -3, +7");
    capture_tick();
    ASSERT_EQ(g_dump_tick_count, 2);
    EXPECT_EQ(g_dump_ticks[0], -3);
    EXPECT_EQ(g_dump_ticks[1], 7);
}

TEST_F(Dump, AMalformedValueIsIgnoredWithAWarning)
{
    // No number, trailing text, an empty item, a number beyond 32 bits and a wrong separator. One
    // bad item discards the whole list: "1,,2" does not keep its 1.
    for (const char *value : {"abc", "5x", "1,,2", "99999999999", "3;4"}) {
        // Needed in each round; with the count already at 0 the new value would not be parsed and
        // no warning would come.
        g_dump_tick_count = -1;
        request(value);
        LogCapture log;
        const uint64_t tick = next_tick();
        capture_tick();
        // Zero means read and nothing to dump, unlike -1.
        EXPECT_EQ(g_dump_tick_count, 0) << value;
        EXPECT_EQ(log.Count("QOR_SNAPSHOT_DUMP_TICK", SDL_LOG_PRIORITY_WARN), 1) << value;
        EXPECT_FALSE(exists(tick)) << value;
    }
    // Unset: nothing to dump and nothing to say.
    g_dump_tick_count = -1;
    unsetenv("QOR_SNAPSHOT_DUMP_TICK");
    LogCapture log;
    capture_tick();
    EXPECT_EQ(g_dump_tick_count, 0);
    EXPECT_EQ(log.Count("QOR_SNAPSHOT_DUMP_TICK"), 0);
}

// A driver of the running program asks for the next tick by creating the request file: that
// tick's dump replaces the answer of an earlier request, the request is gone, and without a
// request nothing more is written.
TEST_F(Dump, ARequestFileGetsTheNextTickAndIsRemoved)
{
    // Hides the fixture's request() within this test. The answer goes to the same path with ".txt"
    // added.
    const std::string request = dir_.Join("ask");
    setenv("QOR_SNAPSHOT_DUMP_REQUEST", request.c_str(), 1);
    capture_tick();
    EXPECT_NE(access((request + ".txt").c_str(), F_OK), 0) << "no request, no dump";
    // The second round shows that a new answer replaces the old one, since its first line must
    // carry the later tick.
    for (int round = 0; round < 2; round++) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the capture looks for it.
        std::ofstream(request).put('\n');
        const uint64_t tick = next_tick();
        capture_tick();
        EXPECT_NE(access(request.c_str(), F_OK), 0) << "the request was answered";
        const std::vector<std::string> lines = read_lines(request + ".txt");
        ASSERT_FALSE(lines.empty()) << round;
        EXPECT_EQ(lines[0].rfind("tick " + std::to_string(tick) + " scene ", 0), 0u) << lines[0];
        // No partial file may stay behind next to the answer.
        EXPECT_NE(access((request + ".part").c_str(), F_OK), 0);
    }
    const std::vector<std::string> before = read_lines(request + ".txt");
    capture_tick();
    EXPECT_EQ(read_lines(request + ".txt"), before) << "an answered request is not repeated";
}

}  // namespace
