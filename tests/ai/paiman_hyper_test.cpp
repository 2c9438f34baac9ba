// The hyperspace manoeuvre's hand-over to a player's own transition and the departures that
// leave the mission, over a small world: one region, a player-bound craft with two waypoints, a
// second player.
#include <string.h>

#include "ai/ai_world.h"
#include "flight/flight_light.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "mission/player.h"

namespace {

using namespace ai_world;

// START_KIND differs from DEST and from 0, the two destinations the cases expect, so a hand-over
// that wrote no destination would be noticed.
enum { LEADER = 2, FOLLOWER = 3, CARGO = 5, DOCKED = 6, DEST = 2, START_KIND = 3 };

class HyperspaceHandOver : public Ai {
   protected:
    void SetUp() override
    {
        Ai::SetUp();
        msg_resetEmittedMessages();
        // The light pulses are global and outlive a test, so they are cleared both before and
        // after each one.
        FlightLight_ClearLocalPlayerPulses();
        paiman_ResetCraftStates();
    }
    void TearDown() override
    {
        FlightLight_ClearLocalPlayerPulses();
        Ai::TearDown();
    }

    // A world in which the craft in `slot`, bound to `player`, is at the last of its order's two
    // hyperspace waypoints (a follower of LEADER when asked), and both players' records hold
    // values that the transition either clears or must keep.
    CraftRecord *lay(int32_t player, int32_t slot)
    {
        // Every call starts from a reopened world, so a test can lay the same start state twice
        // and compare two ways of leaving it.
        reopen();
        g_flightPlayerCount = 2;
        g_localPlayer = 0;
        FlightGroupOrder *o = order(0, 0, 0, 1, DEST);
        o->waypoints[0].enabled = o->waypoints[1].enabled = 1;
        fighter(LEADER, 0, 0x20000, 0x1000, 0x300, "hyperspacepln");
        if (slot == FOLLOWER) {
            CraftRecord *f = fighter(FOLLOWER, 0, 0x21000, 0x1000, 0x300, "hyperspacepln");
            f->leaderSlot = LEADER;
        }
        // The leader is created in both set-ups, so this points at a live craft whether the slot
        // is LEADER or FOLLOWER.
        CraftRecord *c = &crafts[slot];
        table[slot].yaw = 0x2345;  // a turned craft with a departure point toward its destination
        g_missionRegionHyperPoints.set[0][0][DEST] = 1;
        g_missionRegionHyperPoints.point[0][0][DEST][0] = 0x90000;
        c->ai.planId = plan("hyperspacepln");
        // Index 1 is the last of the two enabled waypoints, and phase 0 is the start of the
        // manoeuvre, before the craft accelerates by itself (phase 1) or a player's transition
        // takes over (phase 3).
        c->ai.maneuver = 21, c->ai.maneuverPhase = 0, c->ai.waypointIndex = 1;
        // The aim point is the craft's own position, so it has already arrived and the first call
        // can begin the jump.
        c->ai.aimX = table[slot].worldX, c->ai.aimY = table[slot].worldY, c->ai.aimZ = table[slot].worldZ;
        table[slot].ownerPlayer = player;
        for (int32_t k = 0; k < 2; k++) {
            PlayerRecord *p = &g_players[k];
            p->participation = 1;
            // The other player gets slot 9, which holds none of the craft laid here, so that
            // record has no tie to the jumping craft.
            p->craftSlot = k == player ? slot : 9;
            p->hyperspaceState = 0;
            p->hyperspaceKind = START_KIND;  // a destination the hand-over replaces
            p->hyperspaceTimer = 555;
            p->camera.camObject = 40;
            p->camera.camDetached = 1;
            p->camera.camExternal = 1;
            p->camera.hudViewState = p->camera.hudByte2941 = 18;
            // The fill covers 24 bytes from camLookPitch on, running over the fields that follow
            // it. A nonzero pattern makes it visible which of them the transition clears.
            memset(&p->camera.camLookPitch, 0x11, 24);
            p->padlockView = 5;
            p->headYaw = 100, p->headPitch = -200;
            for (size_t i = 0; i < sizeof p->targetMemory / sizeof p->targetMemory[0]; ++i) p->targetMemory[i] = 12;
            p->target = 12;
        }
        FlightLight_ClearLocalPlayerPulses();
        // Pulse 4 is left on so that a test can see the jump switch it off.
        FlightLight_SetLocalPlayerPulseEnabled(4, 1, 0);
        return c;
    }
};

// The record fields that the hand-over writes, as the player's own jump leaves them.
struct Transition {
    uint8_t state;
    int32_t camObject, timer;
    int16_t detached, external;
    uint8_t viewState, viewCopy;
    uint8_t viewBytes[24];
    uint8_t padlock;
    int16_t headYaw, headPitch;
};
// hyperspaceKind is left out on purpose: the command keeps its own argument there, while the
// hand-over stores a destination, so the two can't be compared and the test checks that field
// separately.
Transition transition_of(const PlayerRecord *p)
{
    Transition t = {};
    t.state = p->hyperspaceState;
    t.camObject = p->camera.camObject, t.timer = p->hyperspaceTimer;
    t.detached = p->camera.camDetached, t.external = p->camera.camExternal;
    t.viewState = p->camera.hudViewState, t.viewCopy = p->camera.hudByte2941;
    // This relies on the view fields lying next to each other in the camera block, and takes the
    // same 24 bytes that lay() fills.
    memcpy(t.viewBytes, &p->camera.camLookPitch, sizeof t.viewBytes);
    t.padlock = p->padlockView, t.headYaw = p->headYaw, t.headPitch = p->headPitch;
    return t;
}
// Comparing two strings makes a failure print every field of both states at once, and keeps
// padding bytes of the struct out of the comparison.
std::string describe(const Transition &t)
{
    std::string s = "state " + std::to_string(t.state) + " camera " + std::to_string(t.camObject) + " timer " +
                    std::to_string(t.timer) + " detached " + std::to_string(t.detached) + " external " +
                    std::to_string(t.external) + " view " + std::to_string(t.viewState) + "/" +
                    std::to_string(t.viewCopy) + " bytes";
    for (uint8_t b : t.viewBytes) s += " " + std::to_string(b);
    return s + " padlock " + std::to_string(t.padlock) + " look " + std::to_string(t.headYaw) + "," +
           std::to_string(t.headPitch);
}

// Each case is laid twice from the same start. The first time the player's own command makes the
// jump and its result becomes the expected state; the second time the manoeuvre makes it and has
// to match.
TEST_F(HyperspaceHandOver, ABoundCraftLeavesThePlayerRecordAsThePlayersOwnJumpDoes)
{
    const struct Case {
        const char *name;
        int32_t player, slot;
        uint8_t dest;
    } cases[] = {
        {"local leader", 0, LEADER, DEST},
        {"remote leader", 1, LEADER, DEST},
        {"local follower", 0, FOLLOWER, 0},
        {"remote follower", 1, FOLLOWER, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // What the player's own jump command leaves for this start state.
        CraftRecord *c = lay(k.player, k.slot);
        Player_HandleHyperspaceCommand(c, k.player, START_KIND);
        const Transition want = transition_of(&g_players[k.player]);
        // If the command declined to jump, the comparison below would prove nothing, so the test
        // stops here.
        ASSERT_EQ(want.state, 2) << "the command jumps";

        c = lay(k.player, k.slot);
        // The copies are taken after the second lay() and before the manoeuvre, so any difference
        // found later comes from the manoeuvre alone.
        const PlayerRecord before = g_players[k.player], other_before = g_players[1 - k.player];
        // Messages from the command's run are dropped, so the count for 113 below covers the
        // manoeuvre only.
        msg_resetEmittedMessages();
        think_as(k.slot);
        EXPECT_EQ(paiman_intohyperspacemaneuver(), 0);
        const PlayerRecord *p = &g_players[k.player];
        Transition got = transition_of(p);
        if (k.player != g_localPlayer) {
            // The target arrow and the cockpit look are cleared for the local player only.
            EXPECT_EQ(+got.padlock, 5);
            EXPECT_EQ(got.headYaw, 100);
            EXPECT_EQ(got.headPitch, -200);
            // These three fields have just been checked for the remote player. Taking over the
            // expected values lets the string comparison judge the remaining ones.
            got.padlock = want.padlock, got.headYaw = want.headYaw, got.headPitch = want.headPitch;
        }
        EXPECT_EQ(describe(got), describe(want));
        EXPECT_EQ(got.camObject, k.slot) << "the camera stays on the jumping craft";
        EXPECT_EQ(+p->hyperspaceKind, k.dest) << "the destination, where the player's own jump keeps its argument";
        EXPECT_EQ(+c->ai.maneuverPhase, 3) << "the player's transition takes over";
        EXPECT_EQ(+c->state, 5);

        // Nothing else of the record changes: no message 113, the target memory kept.
        EXPECT_EQ(emitted(113), 0);
        // In this copy the transition's fields are set back to their old values; whatever still
        // differs is a field the hand-over should not have touched. The whole camera block is set
        // back too, and gets the same treatment on its own below.
        PlayerRecord rest = *p;
        rest.hyperspaceState = before.hyperspaceState, rest.hyperspaceKind = before.hyperspaceKind;
        rest.hyperspaceTimer = before.hyperspaceTimer;
        rest.padlockView = before.padlockView, rest.headYaw = before.headYaw, rest.headPitch = before.headPitch;
        memcpy(&rest.camera, &before.camera, sizeof rest.camera);
        EXPECT_EQ(memcmp(&rest, &before, sizeof rest), 0) << "a field outside the transition changed";
        PlayerCameraBlock cam = p->camera;
        cam.camObject = before.camera.camObject, cam.camDetached = before.camera.camDetached;
        cam.camExternal = before.camera.camExternal;
        cam.hudViewState = before.camera.hudViewState, cam.hudByte2941 = before.camera.hudByte2941;
        memcpy(&cam.camLookPitch, &before.camera.camLookPitch, 24);
        EXPECT_EQ(memcmp(&cam, &before.camera, sizeof cam), 0) << "a camera field outside the transition changed";
        // With two players, 1 - k.player is the other one: 0 gives 1 and 1 gives 0.
        EXPECT_EQ(memcmp(&g_players[1 - k.player], &other_before, sizeof other_before), 0) << "the other player";

        // The local player's own effects: the jump pulse on from now, the others off.
        const int local = k.player == g_localPlayer;
        // For a remote player both pulses stay as lay() left them: 3 off and 4 on.
        EXPECT_EQ(+g_localPlayerLightPulses[3].on, local);
        EXPECT_EQ(+g_localPlayerLightPulses[4].on, !local);
    }
}

TEST_F(HyperspaceHandOver, AnUnboundCraftOrAPlayerIndexOutsideTheRecordsTouchesNoPlayer)
{
    for (int32_t owner : {-1, 8, 200, -7}) {
        CraftRecord *c = lay(0, LEADER);
        // Player 0's record still names this craft in craftSlot, so the test also shows that the
        // binding is taken from ownerPlayer and not looked up through the players' records.
        table[LEADER].ownerPlayer = owner;
        const PlayerRecord before = g_players[0];
        think_as(LEADER);
        paiman_intohyperspacemaneuver();
        EXPECT_EQ(+c->ai.maneuverPhase, 1) << owner << ": the craft accelerates by itself";
        EXPECT_EQ(memcmp(&g_players[0], &before, sizeof before), 0) << owner;
    }
}

class Departure : public HyperspaceHandOver {
   protected:
    // A leader past its waypoints accelerating to leave the mission (not a jump plan) at the
    // speed, carrying CARGO and heading the docking chain DOCKED, in a group of the departure byte.
    CraftRecord *leaving(uint8_t departure, uint16_t speed)
    {
        reopen();
        g_missionFlightGroups[0].departsViaMother = departure;
        CraftRecord *c = fighter(LEADER, 0, 0x20000, 0, 0, "flyhomeevadepln");
        // Only the plan being flown is the hyperspace plan; the craft was created with another
        // one. The last test sets orderPlanId to the hyperspace plan as well, and that turns
        // leaving the mission into a jump.
        c->ai.planId = plan("hyperspacepln");
        c->ai.maneuver = 21, c->ai.maneuverPhase = 1;
        c->state = 5;
        mobiles[LEADER].speed = speed;
        CraftRecord *cargo = fighter(CARGO, 1, 0x20000, 0, 0);
        CraftRecord *docked = fighter(DOCKED, 2, 0x20000, 0, 0);
        // Both ends of each link are set, the carrier's and the cargo's, then the parent's and the
        // docked craft's.
        c->carriedObject = CARGO, cargo->carrierSlot = LEADER;
        c->linkNext = DOCKED, docked->linkParent = LEADER;
        msg_resetEmittedMessages();
        return c;
    }
    // An objectType of 0 marks an empty slot, and all three craft have to be gone.
    int gone() const { return !table[LEADER].objectType && !table[CARGO].objectType && !table[DOCKED].objectType; }
    void step()
    {
        think_as(LEADER);
        EXPECT_EQ(paiman_intohyperspacemaneuver(), 0);
    }
};

TEST_F(Departure, KindTwoLeavesAtOnceWithItsOwnMessageOthersAtHyperspaceSpeed)
{
    // 255 and the neighbours 1 and 3 show that the value 2 alone leaves at once, not a range or a
    // single bit.
    const struct Case {
        uint8_t departure;
        int at_once;
    } cases[] = {{2, 1}, {0, 0}, {1, 0}, {3, 0}, {255, 0}};
    for (const Case &k : cases) {
        SCOPED_TRACE("departure byte " + std::to_string(k.departure));
        leaving(k.departure, 1000);
        step();
        if (k.at_once) {
            EXPECT_EQ(emitted(532), 1);
            EXPECT_EQ(emitted(143), 0);
        } else {
            EXPECT_EQ(g_hudEmittedMessages.count, 0) << "nothing while slower than hyperspace speed";
            EXPECT_NE(+table[LEADER].objectType, 0);
            // The limit is inclusive: 3,599 keeps the craft in the mission and 3,600 lets it go.
            mobiles[LEADER].speed = 3599;
            step();
            EXPECT_NE(+table[LEADER].objectType, 0) << "3,599 is not yet hyperspace speed";
            mobiles[LEADER].speed = 3600;
            step();
            EXPECT_EQ(emitted(143), 1);
            EXPECT_EQ(emitted(532), 0);
        }
        EXPECT_TRUE(gone()) << "the craft, its cargo and its docking chain left";
        // Each of the three craft belongs to a group of its own and leaving() reopens the world,
        // so a count of exactly 1 means that each was recorded once.
        EXPECT_EQ(+g_missionFgStats[0].outcomeCount[17], 1);
        EXPECT_EQ(+g_missionFgStats[1].outcomeCount[17], 1) << "the cargo";
        EXPECT_EQ(+g_missionFgStats[2].outcomeCount[17], 1) << "the docked craft";
    }
}

TEST_F(Departure, AJumpToAnotherRegionWaitsForHyperspaceSpeedWhateverTheDepartureByte)
{
    // A departure byte of 2 would remove the craft at 1,000 if it were leaving the mission; here
    // it waits just as 0 does.
    for (uint8_t departure : {0, 2}) {
        CraftRecord *c = leaving(departure, 1000);
        c->ai.orderPlanId = plan("hyperspacepln");
        step();
        EXPECT_EQ(g_hudEmittedMessages.count, 0) << +departure;
        EXPECT_EQ(+c->state, 5) << +departure;
        mobiles[LEADER].speed = 3600;
        step();
        EXPECT_EQ(emitted(143), 1) << +departure;
        EXPECT_EQ(+c->state, 7) << +departure << ": in hyperspace, not gone";
    }
}

}  // namespace
