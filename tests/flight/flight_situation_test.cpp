// The radio's fighter warnings and the music's choice of state, read from small worlds round the
// local player's fighter: hostiles behind, ahead, far off and near, friends under starship fire,
// and the fight's balance as the music hears it.
#include <gtest/gtest.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "audio/fsfx.h"
#include "audio/music.h"
#include "host/runtime/debug.h"
#include "support/flight_world.h"

namespace {

using namespace flight_world;

// TAIL and FORWARD are the variants of a CALLOUT_FIGHTERS call: a hunter behind the player, or a
// hostile ahead.
enum { TYPE = 100, OWN = 3, HOSTILE_GROUP = 1, OWN_GROUP = 0, CALLOUT_FIGHTERS = 25, TAIL = 1, FORWARD = 2 };

// One radio call as the observer saw it. The equality operator lets tests compare whole calls, so
// a wrong speaker or chance fails as surely as a wrong category.
struct Callout {
    int32_t speaker, category, variant, subject, chance;
    bool operator==(const Callout &o) const
    {
        return speaker == o.speaker && category == o.category && variant == o.variant && subject == o.subject &&
               chance == o.chance;
    }
};
std::vector<Callout> callouts;
// The first argument is dropped here, so no test depends on it.
void note_callout(int32_t, int32_t speaker, int32_t category, int32_t variant, int32_t subject, int32_t chance)
{
    callouts.push_back({speaker, category, variant, subject, chance});
}

std::vector<std::string> debug_lines;
// Stands in for the debug printer and has to keep its variable-argument form. Each entry is the
// channel number, a colon and the formatted text, with text beyond 159 characters cut off.
int capture_debug(uint32_t channel, const char *format, ...)
{
    char line[160];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    debug_lines.push_back(std::to_string(channel) + ":" + line);
    return 0;
}

std::vector<std::string> traced;
void note_trace(const char *name) { traced.push_back(name); }
// Counts calls by name in the trace log, which lets tests see whether the music was pumped or a
// sequence started without any audio.
int traced_count(const char *name)
{
    int n = 0;
    for (const std::string &t : traced) n += t == name;
    return n;
}

// A world with the player's fighter at the origin and two groups, team 0 for friends and team 1
// for hostiles. Observers collect radio calls, debug lines and traced function names.
class Situation : public World {
   protected:
    void SetUp() override
    {
        World::SetUp();
        Mission_SetActiveRegionObjectRanges(0);
        mission_group(OWN_GROUP, 1, 0);
        mission_group(HOSTILE_GROUP, 1, 1);
        // Nose along +y, at the origin.
        craft(OWN, OWN_GROUP, 0, 0, 32767, 0);
        fly(OWN);
        g_players[0].team = 0;
        // The warning counts and cooldowns are globals, so a reset has to clear what an earlier
        // test left behind.
        Flight_UpdateFighterWarnings(1);
        callouts.clear();
        g_fsfxSpeakOrderAckObserver = note_callout;
        debug_lines.clear();
        DebugPrintfChannel = capture_debug;
        traced.clear();
        g_flightTraceHook = note_trace;
    }
    void TearDown() override
    {
        // The observers are global pointers that outlive the fixture, so they are taken out before
        // the rest of the world is torn down.
        g_fsfxSpeakOrderAckObserver = nullptr;
        DebugPrintfChannel = DebugPrintfChannel_NoOp;
        g_musicInitialized = 0;
        Music_ResetState();
        World::TearDown();
    }
    // A flying craft of the group at (0, y, 0) whose nose points along (fx, fy, fz), Q15.
    CraftRecord *craft(int32_t slot, uint8_t group, int32_t y, int16_t fx, int16_t fy, int16_t fz,
                       uint8_t genus = OBJECT_GENUS_STARFIGHTER)
    {
        CraftRecord *c = group_craft(slot, group, TYPE);
        table[slot].worldY = y;
        table[slot].genus = genus;
        MobileObject *m = table[slot].mobileObject;
        // The team is read from the flight group, so mission_group has to run for that group
        // before a craft is made in it.
        m->team = g_missionFlightGroups[group].team;
        // Just the forward row is filled in; side and up stay zero. A test that needs a full frame
        // cannot use this craft as it is.
        memset(m->axes, 0, sizeof m->axes);
        m->axes[OBJECT_AXIS_FORWARD][0] = fx, m->axes[OBJECT_AXIS_FORWARD][1] = fy,
        m->axes[OBJECT_AXIS_FORWARD][2] = fz;
        c->systemFlags = 0xFFFF;
        c->state = 0;
        // No model definition by default; the starship test puts in a real row for its turret.
        c->modelDefIndex = 0xFFFF;
        return c;
    }
    // A hostile fighter behind the player, nose on it, hunting it.
    void tail_attacker(int32_t slot, int32_t y = -5000) { craft(slot, HOSTILE_GROUP, y, 0, 32767, 0)->ai.target = OWN; }
    int fighter_calls(int32_t variant) const
    {
        int n = 0;
        for (const Callout &c : callouts) n += c.category == CALLOUT_FIGHTERS && c.variant == variant;
        return n;
    }
    // Sets the clock and runs one scan. The result is the number of hostiles near the player,
    // whether or not a call is made.
    int32_t scan_at(uint32_t time)
    {
        g_gameTime = time;
        return Flight_UpdateFighterWarnings(0);
    }
};

TEST_F(Situation, ATailAttackerIsCalledOnceAndAgainOnlyAfterTheCooldownWithMore)
{
    tail_attacker(10);
    EXPECT_EQ(scan_at(1000), 1);
    ASSERT_EQ(callouts.size(), 2u);
    EXPECT_EQ(callouts[0], (Callout{-1, 30, -1, 0xFFFF, 0x8000})) << "after the first second: hostiles are here";
    EXPECT_EQ(callouts[1], (Callout{-1, CALLOUT_FIGHTERS, TAIL, OWN, -1})) << "one behind";
    EXPECT_EQ(debug_lines, (std::vector<std::string>{"16384:Triggering fighter warning 1.\n"}));
    // A call needs a scan, a tail count above that of the last scan, and an expired cooldown.
    // Scans come 118 ticks apart, so 1117 is one tick early after 1000. The count drops to one
    // before each rise, as an unchanged two would be silent anyway: 7800 is 6,800 ticks after the
    // first call and still quiet, 8080 is 7,080 after it and speaks.
    const struct {
        const char *what;
        uint32_t time;
        int attackers;
        int calls;
    } scans[] = {
        {"within 118 ticks no scan runs", 1117, 2, 0},     {"the same attacker", 1118, 1, 0},
        {"a second, but within the cooldown", 1236, 2, 0}, {"back to one", 1354, 1, 0},
        {"a second, late in the cooldown", 7800, 2, 0},    {"one again", 7920, 1, 0},
        {"a second after the cooldown", 8080, 2, 1},       {"the same two", 8198, 2, 0},
    };
    for (const auto &k : scans) {
        callouts.clear();
        // The second attacker comes and goes by filling slot 11 or setting its type to 0, while
        // the first stays throughout.
        if (k.attackers == 2)
            tail_attacker(11, -6000);
        else
            table[11].objectType = 0;
        scan_at(k.time);
        EXPECT_EQ(fighter_calls(TAIL), k.calls) << k.what;
        EXPECT_EQ(callouts.size(), (size_t)k.calls) << k.what << ": nothing else";
    }
    EXPECT_EQ(g_fighterWarningPrevTailAttackerCount, 2);
    Flight_UpdateFighterWarnings(1);
    EXPECT_EQ(g_fighterWarningTailCooldownUntil, 0) << "a reset clears the cooldowns";
    EXPECT_EQ(g_fighterWarningPrevTailAttackerCount, 0);
    callouts.clear();
    // This is 102 ticks after the scan at 8198, less than the usual 118, so the reset must also
    // have cleared the time of the next scan.
    scan_at(8300);
    EXPECT_EQ(fighter_calls(TAIL), 1) << "after a reset the call comes again";
}

TEST_F(Situation, WhatCountsAsAThreat)
{
    // The nearby count looks at distance alone, up to and including 98303. A tail call also needs
    // the hostile to be behind, within its shorter range, hunting the player and pointing at him;
    // a forward call needs neither hunting nor aim. At 400 units the hostile still counts as
    // nearby but draws no call.
    const struct {
        const char *what;
        int32_t y;
        int16_t fy;
        int hunts;
        int32_t nearby;
        int32_t call;  // 0 none
    } cases[] = {
        {"ahead", 20000, 32767, 0, 1, FORWARD},
        {"ahead and hunting still only ahead", 20000, -32767, 1, 1, FORWARD},
        {"behind, not hunting the player", -5000, 32767, 0, 1, 0},
        {"behind, hunting, facing away", -5000, -32767, 1, 1, 0},
        {"behind beyond the tail range", -70000, 32767, 1, 1, 0},
        {"at the edge of the near range", 98303, 32767, 0, 1, FORWARD},
        {"farther than 98,303", 98304, 32767, 1, 0, 0},
        {"too close to aim", 400, 32767, 1, 1, 0},
    };
    for (const auto &k : cases) {
        // Without the reset the second row would find no scan due, since each row scans at the
        // same time of 200.
        Flight_UpdateFighterWarnings(1);
        callouts.clear();
        CraftRecord *c = craft(10, HOSTILE_GROUP, k.y, 0, k.fy, 0);
        if (k.hunts) c->ai.target = OWN;
        EXPECT_EQ(scan_at(200), k.nearby) << k.what;
        EXPECT_EQ(fighter_calls(FORWARD), k.call == FORWARD ? 1 : 0) << k.what;
        EXPECT_EQ(fighter_calls(TAIL), k.call == TAIL ? 1 : 0) << k.what;
    }
    // Needed before the refusals: 300 is just 100 ticks after the last scan, and a scan that was
    // not yet due would also return 0. The hostile ahead would otherwise count as 1.
    Flight_UpdateFighterWarnings(1);
    craft(10, HOSTILE_GROUP, 20000, 0, 32767, 0);
    g_flightSideEffectsEnabled = 0;
    EXPECT_EQ(scan_at(300), 0) << "outside the local player's region no scan runs";
    g_flightSideEffectsEnabled = 1;
    table[OWN].objectType = 0;
    EXPECT_EQ(scan_at(300), 0) << "nor without a craft";
}

TEST_F(Situation, AStarshipFiringAtAFriendIsCalledOut)
{
    // The test edits a shared model definition, so the row is saved here and put back at the end.
    // EXPECT does not leave the function, so a failed case still reaches the restore.
    enum { FRIEND = 6, SHIP = 12, DEF_ROW = 7, MESH = 2 };
    const ModelDef saved = g_modelDefs[DEF_ROW];
    craft(FRIEND, OWN_GROUP, 40000, 0, 32767, 0);
    CraftRecord *s = craft(SHIP, HOSTILE_GROUP, 60000, 0, 32767, 0, OBJECT_GENUS_STARSHIP);
    s->modelDefIndex = DEF_ROW;
    // Links the weapon's rack to a mesh: rack 0 uses mesh 2, and componentHp[2] then decides
    // whether the battery still exists.
    g_modelDefs[DEF_ROW].rackHardpoints[0].mesh = MESH;
    s->weaponCount = 1;
    s->weapon[0].kind = 4;
    s->weapon[0].turretTarget = FRIEND;
    const struct {
        const char *what;
        uint8_t strength, kind;
        int calls;
    } cases[] = {{"a battery with its mesh", 9, 4, 1}, {"its mesh shot away", 0, 4, 0}, {"a laser rack", 9, 3, 0}};
    for (const auto &k : cases) {
        Flight_UpdateFighterWarnings(1);
        callouts.clear();
        s->componentHp[MESH] = k.strength;
        s->weapon[0].kind = k.kind;
        scan_at(300);
        int calls = 0;
        // Other calls come in the same scan because the ship is itself a hostile, so just the
        // exact call is counted. Its speaker is the friend under fire, not the -1 of the fighter
        // warnings.
        for (const Callout &c : callouts) calls += c == Callout{FRIEND, 4, -1, 0xFFFF, 52428};
        EXPECT_EQ(calls, k.calls) << k.what;
    }
    g_modelDefs[DEF_ROW] = saved;
}

// ---- Music ----

class DynamicMusic : public Situation {
   protected:
    void SetUp() override
    {
        Situation::SetUp();
        Music_ResetState();
        // Set after the reset, and together with the music option, so that the chooser has music
        // to choose for.
        g_musicInitialized = 1;
        g_gameConfig.music = 1;
        g_gameTime = 50000;
    }
    // The countdown has run out: the next call chooses.
    int32_t choose()
    {
        // The countdown has to be zero, or the update returns without choosing. The logs are
        // cleared as well, so afterwards they hold what this one call produced.
        g_playerFlightTransientTimers[0][PLAYER_TIMER_MUSIC] = 0;
        debug_lines.clear();
        traced.clear();
        Flight_UpdateDynamicMusicState();
        return g_currentMusicState;
    }
    void hostile_at(int32_t slot, int32_t y, uint8_t genus = OBJECT_GENUS_STARFIGHTER)
    {
        craft(slot, HOSTILE_GROUP, y, 0, 32767, 0, genus);
    }
};

TEST_F(DynamicMusic, TheIntroHoldsWhileEveryHostileIsFarAndTheThresholdDoublesAfterCombat)
{
    EXPECT_EQ(choose(), 1100);
    EXPECT_EQ(debug_lines, (std::vector<std::string>{"256:Music state set to 1100, Intro, no enemies.\n"}));
    EXPECT_EQ(g_playerFlightTransientTimers[0][PLAYER_TIMER_MUSIC], 59) << "the next choice in 59 ticks";
    traced.clear();
    Flight_UpdateDynamicMusicState();
    EXPECT_EQ(traced_count("Music_Update"), 0) << "nothing while the countdown runs";
    // Both stand beyond 0x80000. The nearest hostile decides, which is why moving slot 11 alone
    // brings on the conflict.
    hostile_at(10, 0x90000);
    hostile_at(11, 0x81000);
    EXPECT_EQ(choose(), 1100) << "every hostile beyond 0x80000";
    EXPECT_TRUE(debug_lines.empty()) << "the same state prints nothing";
    EXPECT_EQ(traced_count("Music_Update"), 1) << "and only pumps the music";
    EXPECT_EQ(traced_count("Music_TriggerSequence"), 0);
    hostile_at(11, 0x70000);
    EXPECT_EQ(choose(), 1110) << "one within it: conflict";
    EXPECT_EQ(debug_lines, (std::vector<std::string>{"256:Music state set to 1110, Conflict.\n",
                                                     "256:Music sequence 2200 triggered.\n"}));
    EXPECT_EQ(g_lastMusicSeq, 2200) << "leaving the intro for conflict plays the ramp";
    EXPECT_EQ(g_musicCombatSeen, 1);
    // The same distance kept the intro before the fight; now it lies inside the doubled threshold
    // and the conflict goes on.
    hostile_at(11, 0x90000);
    EXPECT_EQ(choose(), 1110) << "after combat the threshold is 0x100000";
    hostile_at(10, 0x110000);
    hostile_at(11, 0x101000);
    EXPECT_EQ(choose(), 1100) << "beyond it: intro again";
    // An empty sky after combat gives 1106, while the same empty sky at the start of the test gave
    // 1100.
    table[10].objectType = table[11].objectType = 0;
    EXPECT_EQ(choose(), 1106) << "no hostile after combat: waiting";
    EXPECT_EQ(debug_lines, (std::vector<std::string>{"256:Music state set to 1106, Waiting, no enemies.\n"}));
}

TEST_F(DynamicMusic, TheRampPlaysOnlyFromTheIntroIntoAnEngagement)
{
    // The ramp needs both ends to fit: from 1100 or 1102, and to 1110, 1115 or 1120. Entering 1125
    // from an intro plays none, nor does moving between two engagement states.
    const struct {
        int32_t from, to;
        int ramp;
    } cases[] = {{1100, 1110, 1}, {1102, 1115, 1}, {1100, 1120, 1}, {1102, 1110, 1}, {1106, 1110, 0},
                 {1100, 1125, 0}, {1100, 1106, 0}, {1135, 1110, 0}, {1110, 1115, 0}};
    for (const auto &k : cases) {
        // The starting state is forced and entered by a full choice first. The second choose()
        // clears the trace, so the count belongs to the change alone.
        g_setMusicState = k.from;
        choose();
        ASSERT_EQ(g_currentMusicState, k.from);
        g_setMusicState = k.to;
        EXPECT_EQ(choose(), k.to) << "a forced state wins";
        EXPECT_EQ(g_selectedMusicState, k.to);
        EXPECT_EQ(traced_count("Music_TriggerSequence"), k.ramp) << k.from << " to " << k.to;
    }
    // Zero lifts the forced state and lets the world decide again.
    g_setMusicState = 0;
    g_missionHeader.missionKind = 7;
    choose();
    EXPECT_EQ(g_currentMusicState, 1102) << "kind 7's intro";
    hostile_at(10, 0x70000);
    traced.clear();
    EXPECT_EQ(choose(), 1110);
    EXPECT_EQ(g_lastMusicSeq, 2205) << "and its ramp";
    g_missionHeader.missionKind = 0;
}

TEST_F(DynamicMusic, WonLostAndTheCloseFight)
{
    enum { NEAR = 50000 };
    // Static, because the lambdas below must convert to plain function pointers and so cannot
    // capture a local variable.
    static WarheadGuidance guidance;
    // The player's side weighs 1 + 2 × friends and the other 1 + 2 × hostiles. From 7/8 upward the
    // state is 1135, from one half 1130, below that 1125: 15 / 17 is 0.88, 7 / 9 is 0.78, 3 / 5 is
    // 0.6 and 1 / 3 is 0.33. The special rows pick sides whose balance alone would give a
    // different state, so the change has to come from make().
    const struct {
        const char *what;
        int friends,
            hostiles;  // genus-1 craft on each side, each worth 2, beside the own fighter and one hostile fighter
        void (*make)(void);
        int32_t state;
    } cases[] = {
        {"outnumbering", 0, 0, [] {}, 1135},
        {"outnumbered, at least half as strong", 1, 2, [] {}, 1130},  // 3 against 5
        {"way outnumbered", 0, 3, [] {}, 1125},
        {"a third as strong", 0, 1, [] {}, 1125},       // 1 against 3                       // 1 against 7
        {"at least 7/8 as strong", 7, 8, [] {}, 1135},  // 15 against 17
        {"below 7/8", 3, 4, [] {}, 1130},               // 7 against 9
        {"almost dead", 0, 0,
         [] {
             // The sides are equal here, which would give 1135; the weak shields and half-spent
             // hull bring it down to 1125.
             crafts[OWN].shieldBank[0] = crafts[OWN].shieldBank[1] = 400;
             crafts[OWN].hullStrength = 1000, crafts[OWN].hullDamage = 500;
         },
         1125},
        {"a starship close", 0, 0, [] { place(20, TYPE, OBJECT_GENUS_STARSHIP, 0, 30000, 0); }, 1125},
        {"targeted by a missile", 0, 0,
         [] {
             place(33, TYPE, OBJECT_GENUS_PROJECTILE, 0, 0, 0);
             give_mobile(33)->warheadGuidance = &guidance;
             guidance.homingLevel = 2, guidance.targetSlot = OWN;
         },
         1125},
        {"one open goal left", 0, 1,
         [] {
             // One hostile goal for team 0 is left open. It outranks the balance of 1 against 3,
             // which would give 1125.
             g_missionFlightGroups[HOSTILE_GROUP].goals[0].enabledForTeam[0] = 1;
             g_missionFgStats[HOSTILE_GROUP].goalState[0][0] = 4;
         },
         1145},
        {"won", 0, 3, [] { g_playerFlightTransientTimers[0][PLAYER_TIMER_MISSION_WON] = 100; }, 1165},
        {"lost", 0, 3, [] { g_playerFlightTransientTimers[0][PLAYER_TIMER_MISSION_LOST] = 100; }, 1155},
    };
    for (const auto &k : cases) {
        // Clears the table from slot 4 up, which removes the craft and missile of the row before.
        // The player's slot 3 is kept and set up anew below.
        memset(table + 4, 0, sizeof table - 4 * sizeof table[0]);
        memset(&crafts[OWN], 0, sizeof crafts[OWN]);
        craft(OWN, OWN_GROUP, 0, 0, 32767, 0);
        // The record was just zeroed; full shields keep the player out of the weakened state that
        // the almost-dead row sets up for itself.
        crafts[OWN].shieldBank[0] = 2000;
        memset(g_playerFlightTransientTimers, 0, sizeof g_playerFlightTransientTimers);
        mission_group(HOSTILE_GROUP, 1, 1);
        hostile_at(10, NEAR);
        // The largest counts fill slots 12 to 18 with friends and 21 to 28 with hostiles, leaving
        // 20 for the starship and 33 for the missile. Larger counts would overlap them.
        for (int i = 0; i < k.friends; i++) craft(12 + i, OWN_GROUP, -NEAR, 0, 32767, 0, OBJECT_GENUS_SMALL_CRAFT);
        for (int i = 0; i < k.hostiles; i++) hostile_at(21 + i, NEAR + 1000 * i, OBJECT_GENUS_SMALL_CRAFT);
        guidance = {};
        k.make();
        // The lambda cannot call the fixture's craft(), so it just places an object in slot 20,
        // and this line makes it a hostile starship with a team, an axis and a craft record.
        if (table[20].objectType) craft(20, HOSTILE_GROUP, 30000, 0, 32767, 0, OBJECT_GENUS_STARSHIP);
        EXPECT_EQ(choose(), k.state) << k.what;
    }
}

}  // namespace
