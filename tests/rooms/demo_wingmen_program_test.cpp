// The program on the demo data as a new user flies the tour's escort, in a window on a private
// display and on scripted input: the intro skipped, a pilot named, the tour door, the briefing
// room and the launch clicked. The player flies Alpha 2 between the computer's Alpha 1 and 3. In
// the flight 't' targets the scout; Tab opens the command menu, which lists both wingmen, and
// 7 1 1 orders all of them to attack the player's target: they take the command, close on the
// scout and shoot it down.
#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "ai/pai_plan.h"
#include "host/flight_task.h"
#include "host/main.h"
#include "host/snapshot/snapshot.h"
#include "mission/object.h"
#include "mission/player.h"
#include "platform/kelvo.h"
#include "support/film_walk.h"
#include "support/program_walk.h"
#include "support/test_support.h"

namespace {

enum { MAX_FRAMES = 30000, GROUP_ALPHA = 0, GROUP_SCOUT = 7, WINGMEN = 2 };
enum { COMMAND_ATTACK_MY_TARGET = 10, COMMAND_TAKEN = 1 };
// The flight's script, by flight frame.
enum {
    SCOUT = 40,  // 't' every 4 frames until the scout is the target
    SCOUT_BY = 160,
    MENU_KEYS_EVERY = 8,  // Tab, 7, 1, 1 this many frames apart once the scout is the target
    CLOSE_FOR = 1500,     // frames the wingmen get to close on the scout after the order
};

struct WingmenWalk {
    velmora_test::WalkSteps steps;
    int flight_frames;
    int scout_at, ordered_at, done;
    int scout_gone;  // the scout destroyed before the frames ran out
    int player_number;
    int wingman_numbers[WINGMEN];
    std::string menu_text;  // every pane's text the frame after Tab
    int command_code[WINGMEN], command_state[WINGMEN];
    int attack_plan[WINGMEN];  // the wingman's order is the attack on the player's target
    double start_distance[WINGMEN], closest_distance[WINGMEN];
};
WingmenWalk walk;

PlayerRecord *LocalPlayer() { return &g_players[g_localPlayer & 7]; }

// The last frame's snapshot objects by slot; null when the slot is not in it.
const QorSnapshotFlightObject *SnapshotObject(int32_t slot)
{
    const QorSnapshot *shot = QorSnapshot_Current();
    if (!shot->flight_object_count) shot = QorSnapshot_Previous();
    for (uint32_t i = 0; i < shot->flight_object_count; i++)
        if (shot->flight_objects[i].slot == slot) return &shot->flight_objects[i];
    return nullptr;
}

// The snapshot's slots of Alpha's craft other than the player's, in slot order.
std::vector<int32_t> WingmanSlots()
{
    const QorSnapshot *shot = QorSnapshot_Current();
    if (!shot->flight_object_count) shot = QorSnapshot_Previous();
    std::vector<int32_t> slots;
    const int32_t own = LocalPlayer()->craftSlot & 0xFFFF;
    for (uint32_t i = 0; i < shot->flight_object_count; i++) {
        const QorSnapshotFlightObject &o = shot->flight_objects[i];
        if (o.flight_group == GROUP_ALPHA && o.has_mobile && o.slot != own && Object_LiveCraft(o.slot))
            slots.push_back(o.slot);
    }
    return slots;
}

double SnapshotDistance(int32_t a, int32_t b)
{
    const QorSnapshotFlightObject *x = SnapshotObject(a), *y = SnapshotObject(b);
    if (!x || !y) return -1;
    double d = 0;
    for (int k = 0; k < 3; k++)
        d += ((double)x->position[k] - y->position[k]) * ((double)x->position[k] - y->position[k]);
    return sqrt(d);
}

std::string HudText()
{
    const QorSnapshot *shot = QorSnapshot_Current();
    if (!shot->hud.glyph_count) shot = QorSnapshot_Previous();
    std::string text;
    for (int i = 0; i < shot->hud.glyph_count; i++) text += (char)shot->hud.glyphs[i].character;
    return text;
}

void FlyFrame(KelvoInputState *in, int f)
{
    PlayerRecord *p = LocalPlayer();
    if (walk.done) return velmora_test::LeaveWalkFlight();
    if (f >= SCOUT && f < SCOUT_BY && !walk.scout_at) {
        const ObjectSlot *t = Object_LiveSlot(p->target);
        if (t && t->flightGroup == GROUP_SCOUT) {
            walk.scout_at = f;
            const CraftRecord *own = Object_LiveCraft(p->craftSlot & 0xFFFF);
            walk.player_number = own ? own->craftNumber : -1;
        } else if ((f - SCOUT) % 4 == 0) {
            velmora_test::PressKey(in, SDL_SCANCODE_T);
        }
        return;
    }
    if (!walk.scout_at) return;
    const int since = f - walk.scout_at;
    static const SDL_Scancode keys[4] = {SDL_SCANCODE_TAB, SDL_SCANCODE_7, SDL_SCANCODE_1, SDL_SCANCODE_1};
    if (since > 0 && since % MENU_KEYS_EVERY == 0 && since / MENU_KEYS_EVERY <= 4)
        velmora_test::PressKey(in, keys[since / MENU_KEYS_EVERY - 1]);
    if (since == MENU_KEYS_EVERY + 4) walk.menu_text = HudText();
    const std::vector<int32_t> wingmen = WingmanSlots();
    if (since == 4 * MENU_KEYS_EVERY) {
        walk.ordered_at = f;
        for (size_t k = 0; k < wingmen.size() && k < WINGMEN; k++) {
            walk.wingman_numbers[k] = Object_LiveCraft(wingmen[k])->craftNumber;
            walk.start_distance[k] = walk.closest_distance[k] = SnapshotDistance(wingmen[k], p->target);
        }
    }
    if (!walk.ordered_at || f <= walk.ordered_at) return;
    for (size_t k = 0; k < wingmen.size() && k < WINGMEN; k++) {
        const CraftRecord *c = Object_LiveCraft(wingmen[k]);
        if (f == walk.ordered_at + 30) {
            walk.command_code[k] = c->playerCommandCode, walk.command_state[k] = c->playerCommandState;
            // The plan by name: a name the flight's plans lack would read as row 0.
            walk.attack_plan[k] = pai_getplandataptrbyname("playercapldr2pln") &&
                                  c->ai.orderPlanId == pai_findplanbyname("playercapldr2pln");
        }
        const double d = SnapshotDistance(wingmen[k], p->target);
        if (d >= 0 && d < walk.closest_distance[k]) walk.closest_distance[k] = d;
    }
    if (f >= walk.ordered_at + CLOSE_FOR || !Object_LiveCraft(p->target)) {
        walk.done = 1;
        walk.scout_gone = !Object_LiveCraft(p->target);
        printf("the wingmen closed from %.0f and %.0f to %.0f and %.0f in %d frames\n", walk.start_distance[0],
               walk.start_distance[1], walk.closest_distance[0], walk.closest_distance[1], f - walk.ordered_at);
    }
}

void WalkFrame(KelvoInputState *in)
{
    velmora_test::FlyTheEscortOnce(in, &walk.steps, [](KelvoInputState *k) { FlyFrame(k, ++walk.flight_frames); });
}

TEST(DemoWingmenProgram, TheWingmenOfThePlayersFlightAttackThePlayersTargetOnCommand)
{
    velmora_test::ProgramWalk run;
    ASSERT_TRUE(run.ok()) << run.error();
    walk = WingmenWalk{};
    const int code = run.Run(WalkFrame, &walk.steps, MAX_FRAMES);
    const std::string errors = run.errors();
    EXPECT_EQ(code, 0) << errors;
    ASSERT_TRUE(run.EndedWithinFrames(walk.steps, std::to_string(walk.flight_frames) + " flight frames"));
    ASSERT_TRUE(walk.steps.launched) << "the launch never started the flight";
    ASSERT_GT(walk.scout_at, 0) << "'t' never targeted the scout";
    EXPECT_EQ(walk.player_number, 1) << "the player flies Alpha 2 (numbers count from 0)";
    ASSERT_GT(walk.ordered_at, 0) << "the menu keys were never pressed";
    EXPECT_NE(walk.menu_text.find("Alpha 1"), std::string::npos) << walk.menu_text;
    EXPECT_NE(walk.menu_text.find("Alpha 3"), std::string::npos) << walk.menu_text;
    for (int k = 0; k < WINGMEN; k++) {
        SCOPED_TRACE("wingman Alpha " + std::to_string(walk.wingman_numbers[k] + 1));
        EXPECT_EQ(walk.wingman_numbers[k], k ? 2 : 0);
        EXPECT_EQ(walk.command_code[k], COMMAND_ATTACK_MY_TARGET);
        EXPECT_EQ(walk.command_state[k], COMMAND_TAKEN) << "the wingman never took the command";
        EXPECT_TRUE(walk.attack_plan[k]) << "the wingman's order did not change to the attack";
        ASSERT_GT(walk.start_distance[k], 0) << "the wingman or the scout is not in the snapshot";
        EXPECT_LT(walk.closest_distance[k], walk.start_distance[k] * 3 / 4)
            << "the wingman never closed on the scout from " << walk.start_distance[k];
    }
    EXPECT_TRUE(walk.scout_gone) << "the wingmen never shot the scout in " << CLOSE_FOR << " frames";
    EXPECT_EQ(run.log().Count("fatal"), 0) << errors;
}

}  // namespace
