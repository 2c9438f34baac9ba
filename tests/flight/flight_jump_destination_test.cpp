// A player's hyperspace jump arrives where it was sent: every start of a jump (the confirmed
// offers, the buoy's offer, the AI's hand-over, a carrier leaving with the player in its hangar,
// the rider sent along) writes the one destination the flight step reads. The world has three
// regions and, after them, the hangar's, as a flight lays them out; the player's craft starts in
// region 0 and its group is bound to the player.
#include <string.h>

#include "ai/ai_world.h"
#include "combat/collision.h"
#include "flight/flight_actions.h"
#include "hangar/hangar.h"

namespace {

using namespace ai_world;

enum { OWN = 2, WINGMAN = 3, SPARE = 4, CARRIER = 5, BUOY = 6, REGIONS = 3, CARRIER_GROUP = 1, BUOY_GROUP = 2 };

enum Start {
    CONFIRM_OUT,         // confirm code 6
    CONFIRM_REGION,      // confirm code 10 with the region as pendingActionArg
    BUOY_OFFER,          // the buoy's offer of the region, confirmed
    LEADER_HAND_OVER,    // the AI flies the bound craft, leading, to the order's region
    FOLLOWER_HAND_OVER,  // the same craft following a leader of the order
    CARRIER_AT_ONCE,     // the carrier the player waits in leaves by departure byte 2
    CARRIER_AT_SPEED,    // by departure byte 0, at hyperspace speed
};
// Where a jump ends besides a region: out of the mission, or out of it into another craft.
enum { LEAVES = -1, FLIES_ON = -2 };

struct Jump {
    Start start;
    int32_t arg;    // the region offered or the order's destination
    int32_t end;    // a region, LEAVES or FLIES_ON
    int32_t sound;  // the local player's outbound sound
};

struct Case {
    const char *name;
    Jump jumps[2];
    int32_t count;
    uint8_t mission_kind;
    int32_t pilot, rider;  // player indices; rider -1 none (player 0 is the local player)
};

class JumpDestination : public World {
   protected:
    PlayerRecord *pilot = nullptr;

    void TearDown() override
    {
        g_inHangarReady = 0;
        g_hangarSourceObjIdx = OBJECT_SLOT_NONE;
        World::TearDown();
    }

    void lay(const Case &k)
    {
        open_mission_world(REGIONS + 1, 2);  // the hangar's region last: the flight does not step it
        g_activeMissionRegionCount = REGIONS;
        load_builtin_plans();
        g_localPlayer = 0;
        g_flightPlayerCount = k.rider >= 0 ? 2 : 1;
        g_missionHeader.missionKind = k.mission_kind;
        mission_group(0, 1, 0)->boundPlayer = k.pilot;
        mission_group(CARRIER_GROUP, 1, 0);
        mission_group(BUOY_GROUP, 1, 0);
        fighter(OWN, 0, 0);  // at the origin, hyperdrive fitted and working
        table[OWN].ownerPlayer = k.pilot;
        if (k.mission_kind == 4) fighter(SPARE, 0, 0x40000);
        pilot = &g_players[k.pilot];
        pilot->craftSlot = OWN, pilot->craftSignature = table[OWN].signature;
        pilot->participation = 1;
        pilot->flightGroup = 0;
        pilot->target = -1;
        pilot->nextWashCheckTime = 0x7FFFFFFF;
        if (k.rider >= 0) {
            PlayerRecord *r = &g_players[k.rider];
            r->craftSlot = OWN, r->craftSignature = table[OWN].signature;
            r->participation = 1;
            r->flightGroup = 0;
            r->sharesCraft = 1;
            r->seat = 1;
        }
        // As the flight's start leaves them: no jump under way, destination 4.
        for (PlayerRecord &q : g_players) q.hyperspaceKind = PLAYER_JUMP_OUT_OF_MISSION;
        pilot_mode(0, 0);
        g_elapsedTicks = 236;
    }

    void confirm(uint8_t code, int32_t arg)
    {
        pilot->pendingAction = code;
        pilot->pendingActionArg = (int16_t)arg;
        pilot->pendingActionFrom = (int16_t)(pilot - g_players);
        g_currentActionKey = 0x20;
        Flight_ProcessPlayerActions((int32_t)(pilot - g_players));
        EXPECT_EQ(+pilot->pendingAction, 0);
    }

    void offer_buoy(int32_t region)
    {
        place(BUOY, 200, OBJECT_GENUS_BUOY, 300, 0, 0)->flightGroup = BUOY_GROUP;
        g_missionFlightGroups[BUOY_GROUP].roleScope1 = 8;  // for every craft
        g_missionFlightGroups[BUOY_GROUP].roleCode1 = (uint8_t)(16 + region);
        collide_RunPlayerChecks((int32_t)(pilot - g_players), pilot->craftSlot);
        ASSERT_EQ(+pilot->pendingAction, PENDING_HYPERSPACE_REGION) << "the buoy offers its region";
        EXPECT_EQ(+pilot->pendingActionArg, region);
        confirm(PENDING_HYPERSPACE_REGION, pilot->pendingActionArg);
    }

    // The bound craft at the last of its order's two hyperspace waypoints toward the region.
    void hand_over(int32_t dest, int follower)
    {
        const int32_t slot = pilot->craftSlot;
        const uint8_t region = table[slot].region;
        FlightGroupOrder *o = order(0, region, 0, 1, (uint8_t)dest);
        o->waypoints[0].enabled = o->waypoints[1].enabled = 1;
        CraftRecord *c = Object_LiveCraft(slot);
        c->leaderSlot = -1;
        if (follower) {
            fighter(WINGMAN, 0, 0x1000, 0, 0, "hyperspacepln");
            c->leaderSlot = WINGMAN;
        }
        c->ai.planId = c->ai.orderPlanId = plan("hyperspacepln");
        c->ai.maneuver = 21, c->ai.maneuverPhase = 0, c->ai.waypointIndex = 1, c->ai.orderSlot = 0;
        c->ai.aimX = table[slot].worldX, c->ai.aimY = table[slot].worldY, c->ai.aimZ = table[slot].worldZ;
        think_as(slot);
        EXPECT_EQ(paiman_intohyperspacemaneuver(), 0);
        EXPECT_EQ(+c->ai.maneuverPhase, 3) << "the player's transition takes the jump over";
    }

    // The carrier leaves the mission while the local player waits in its hangar.
    void carrier_leaves(int at_once)
    {
        CraftRecord *c = fighter(CARRIER, CARRIER_GROUP, 0x20000, 0, 0, "flyhomeevadepln");
        g_missionFlightGroups[CARRIER_GROUP].departsViaMother = at_once ? 2 : 0;
        c->ai.planId = plan("hyperspacepln");
        c->ai.maneuver = 21, c->ai.maneuverPhase = 1;
        c->state = 5;
        mobiles[CARRIER].speed = at_once ? 1000 : 3600;
        g_inHangarReady = 1;
        g_hangarSourceObjIdx = CARRIER;
        think_as(CARRIER);
        EXPECT_EQ(paiman_intohyperspacemaneuver(), 0);
        EXPECT_EQ(+table[CARRIER].objectType, 0) << "the carrier left";
        // The carrier's message comes first, then the player's jump.
        int left = -1, jump = -1;
        for (int i = 0; i < g_hudEmittedMessages.count && i < HUD_EMITTED_LOG; i++) {
            const int32_t m = g_hudEmittedMessages.log[i];
            if (left < 0 && m == (at_once ? 532 : 143)) left = i;
            if (jump < 0 && m == 113) jump = i;
        }
        EXPECT_GE(left, 0) << "message " << (at_once ? 532 : 143);
        EXPECT_GT(jump, left) << "the player's jump after the carrier's message";
    }

    void begin(const Jump &j)
    {
        switch (j.start) {
            case CONFIRM_OUT:
                return confirm(PENDING_HYPERSPACE_OUT, -1);
            case CONFIRM_REGION:
                return confirm(PENDING_HYPERSPACE_REGION, j.arg);
            case BUOY_OFFER:
                return offer_buoy(j.arg);
            case LEADER_HAND_OVER:
                return hand_over(j.arg, 0);
            case FOLLOWER_HAND_OVER:
                return hand_over(j.arg, 1);
            case CARRIER_AT_ONCE:
                return carrier_leaves(1);
            case CARRIER_AT_SPEED:
                return carrier_leaves(0);
        }
    }

    // Every player in hyperspace steps its transition, in index order as the flight's players do,
    // until no jump is left; 0 when one still runs after 40 updates. `rider_ahead` counts the
    // updates after which the rider's jump was over while its pilot's still ran.
    int run_jumps(const PlayerRecord *rider = nullptr)
    {
        rider_ahead = 0;
        for (int i = 0; i < 40; i++) {
            int any = 0;
            for (int32_t j = 0; j < MISSION_MAX_PLAYERS; j++) {
                if (!g_players[j].hyperspaceState) continue;
                any = 1;
                FlightObject_UpdatePlayerHyperspaceTransition(j);
                if (rider && !rider->hyperspaceState && pilot->hyperspaceState) rider_ahead++;
            }
            if (!any) return 1;
        }
        return 0;
    }
    int rider_ahead = 0;

    static int played(int32_t sound)
    {
        int n = 0;
        for (int i = 0; i < sounds_played_count && i < SOUNDS_LOGGED; i++) n += sounds_played[i] == sound;
        return n;
    }
};

TEST_F(JumpDestination, EveryStartOfAJumpSendsTheCraftWhereTheFlightStepTakesIt)
{
    const Case cases[] = {
        {"confirm code 6", {{CONFIRM_OUT, 0, LEAVES, 118}}, 1, 0, 0, -1},
        {"confirm code 6 with a second craft of the group", {{CONFIRM_OUT, 0, FLIES_ON, 118}}, 1, 4, 0, -1},
        // The second jump has its effects too: the first ended in the state the second begins in.
        {"code 6 again from the second craft",
         {{CONFIRM_OUT, 0, FLIES_ON, 118}, {CONFIRM_OUT, 0, LEAVES, 118}},
         2,
         4,
         0,
         -1},
        {"the buoy's offer of region 1", {{BUOY_OFFER, 1, 1, 115}}, 1, 0, 0, -1},
        {"code 10 to region 1 after a hand-over to region 2",
         {{LEADER_HAND_OVER, 2, 2, 118}, {CONFIRM_REGION, 1, 1, 115}},
         2,
         0,
         0,
         -1},
        {"code 6 after a jump to region 1", {{CONFIRM_REGION, 1, 1, 115}, {CONFIRM_OUT, 0, LEAVES, 118}}, 2, 0, 0, -1},
        {"the hand-over of a bound leader", {{LEADER_HAND_OVER, 2, 2, 118}}, 1, 0, 0, -1},
        {"the hand-over of a bound follower", {{FOLLOWER_HAND_OVER, 2, 0, 118}}, 1, 0, 0, -1},
        {"a carrier leaving at once with the player in its hangar", {{CARRIER_AT_ONCE, 0, LEAVES, 118}}, 1, 0, 0, -1},
        {"a carrier leaving at speed with the player in its hangar", {{CARRIER_AT_SPEED, 0, LEAVES, 118}}, 1, 0, 0, -1},
        {"a rider sent along out of the mission", {{CONFIRM_OUT, 0, LEAVES, 118}}, 1, 0, 0, 1},
        {"a rider stepped before its pilot, out of the mission", {{CONFIRM_OUT, 0, LEAVES, 118}}, 1, 0, 1, 0},
        {"a rider sent along to region 1", {{CONFIRM_REGION, 1, 1, 115}}, 1, 0, 0, 1},
        // The local rider hears its own destination, 4.
        {"a rider stepped before its pilot, to region 1", {{CONFIRM_REGION, 1, 1, 118}}, 1, 0, 1, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        lay(k);
        for (int32_t n = 0; n < k.count; n++) {
            const Jump &j = k.jumps[n];
            SCOPED_TRACE("jump " + std::to_string(n + 1));
            const int32_t from = pilot->craftSlot;
            const FlightGroupStats before = g_missionFgStats[0];
            uint8_t visited[MISSION_MAX_PLAYER_REGIONS];
            memcpy(visited, pilot->regionVisited, sizeof visited);
            sounds_played_count = 0;
            msg_resetEmittedMessages();
            begin(j);
            ASSERT_EQ(+pilot->hyperspaceState, 2) << "the jump begins";
            const PlayerRecord *r = k.rider >= 0 ? &g_players[k.rider] : nullptr;
            if (r) {
                EXPECT_EQ(+r->hyperspaceState, 2) << "the rider is sent along";
                EXPECT_EQ(+r->hyperspaceKind, PLAYER_JUMP_OUT_OF_MISSION);
            }
            ASSERT_TRUE(run_jumps(r)) << "the jump ends";
            EXPECT_EQ(rider_ahead, 0) << "the rider's jump ends with its pilot's";
            EXPECT_EQ(played(115), j.sound == 115) << "the outbound sound";
            EXPECT_EQ(played(118), j.sound == 118) << "the outbound sound";
            if (r) {
                EXPECT_EQ(+r->hyperspaceState, 0) << "the rider's jump ends with the craft's";
            }
            if (j.end < 0) {
                EXPECT_EQ(+g_missionFgStats[0].outcomeCount[17], +before.outcomeCount[17] + 1)
                    << "the group books the craft as gone by hyperspace, once";
                EXPECT_EQ(+table[from].objectType, 0) << "its slot is freed";
                EXPECT_EQ(memcmp(visited, pilot->regionVisited, sizeof visited), 0) << "no region visited";
                if (j.end == FLIES_ON) {
                    EXPECT_EQ(+pilot->craftSlot, SPARE);
                    EXPECT_EQ(+pilot->participation, 1);
                    EXPECT_EQ(emitted(383), 1);
                } else {
                    EXPECT_EQ(+pilot->participation, 2);
                    if (r) {
                        EXPECT_EQ(+r->participation, 2) << "the rider left with the craft";
                    }
                }
                continue;
            }
            const int32_t slot = pilot->craftSlot, first = j.end * g_objectSlotsPerRegion;
            EXPECT_GE(slot, first);
            EXPECT_LT(slot, first + g_craftObjectSlotsPerRegion) << "a craft slot of region " << j.end;
            EXPECT_EQ(+table[slot].region, j.end);
            EXPECT_EQ(+pilot->region, j.end);
            EXPECT_EQ(+pilot->regionVisited[j.end], 1);
            EXPECT_EQ(+g_missionFgStats[0].paramCount47[j.end], before.paramCount47[j.end] + 1)
                << "the group's arrival in the region it first visits";
            EXPECT_EQ(+table[from].objectType, 0) << "the old slot is freed";
            EXPECT_EQ(+g_missionFgStats[0].outcomeCount[17], +before.outcomeCount[17]) << "nothing left the mission";
            EXPECT_EQ(+pilot->participation, 1);
            if (r) {
                EXPECT_EQ(+r->craftSlot, slot) << "the rider came with the craft";
                EXPECT_EQ(+r->region, j.end);
                EXPECT_EQ(+r->participation, 1);
            }
        }
    }
}

TEST_F(JumpDestination, ADestinationThatIsNoRegionOfTheMissionWaitsInHyperspace)
{
    // Any byte can reach the destination: the offer's argument, the order's variable, a restored
    // record. The hangar's region (3) is not one the craft can fly in.
    const struct {
        Start start;
        int32_t arg;
    } cases[] = {
        {CONFIRM_REGION, 3},   {CONFIRM_REGION, 5},     {CONFIRM_REGION, 0x0107},
        {CONFIRM_REGION, -1},  {BUOY_OFFER, 5},  // role code 21
        {LEADER_HAND_OVER, 3}, {LEADER_HAND_OVER, 200},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(std::to_string(k.start) + " " + std::to_string(k.arg));
        lay({"", {}, 0, 0, 0, -1});
        const FlightGroupStats before = g_missionFgStats[0];
        begin({k.start, k.arg, 0, 0});
        ASSERT_EQ(+pilot->hyperspaceState, 2);
        EXPECT_FALSE(run_jumps()) << "the craft stays in hyperspace";
        EXPECT_EQ(+pilot->hyperspaceState, 4);
        EXPECT_EQ(+pilot->craftSlot, OWN) << "nothing moved";
        EXPECT_NE(+table[OWN].objectType, 0);
        EXPECT_EQ(+pilot->region, 0);
        for (uint8_t v : pilot->regionVisited) EXPECT_EQ(+v, 0);
        EXPECT_EQ(memcmp(before.paramCount47, g_missionFgStats[0].paramCount47, sizeof before.paramCount47), 0);
        EXPECT_EQ(+g_missionFgStats[0].outcomeCount[17], +before.outcomeCount[17]);
        EXPECT_EQ(+pilot->hyperspaceTimer, 1298 - 236) << "and tries again a second later";
    }
}

}  // namespace
