// The AI of a crowd gives the same world with the fast searches (attacker counts per search, early
// stops, the attack search taken outward from its origin, the pointed-attacker search measuring
// only the slots that pass its field tests) as with the straightforward walks: randomised crowded
// worlds of two hostile sides, fighters and turreted gunships of every AI level, craft already
// attacking, hit, ignoring a target or flying on another's controller, stepped many times while
// they move, and while other craft change between the searches of one step. The world takes in
// the direction results, which the last tested slot leaves.
#include <algorithm>
#include <vector>

#include "ai/ai_world.h"
#include "combat/collision.h"
#include "host/runtime/trig2.h"

namespace {

using namespace ai_world;

enum { CROWD_SLOTS = 512, CROWD_GROUPS = 6, CROWD_STEPS = 12, CROWD_STATICS = 32 };
// The crowd alone, with targetable static objects of every group after the craft, or with craft 0
// the one craft of its side (the only target of all the others).
enum Layout { CRAFT_ONLY, WITH_STATICS, ONE_TARGET };

// Every built-in plan tries every order the crowd benchmark's plan tries, each time it thinks.
void load_crowd_plans()
{
    std::string text;
    for (int i = 0; i < PAI_BUILTIN_PLANS; i++)
        text += std::string(g_builtinPlanNameTable[i]) +
                " NULLTARGET ATTACKMANR SCANFORTARGETORDR nullpln FIGHTERSHOOTORDR nullpln GUNNEROFFENSEORDR nullpln"
                " GUNNERSELFDEFENSEORDR nullpln UNDERATTACKORDR nullpln AVOIDHITORDR nullpln STILLATTACKORDR nullpln"
                " BREAKOFFORDR nullpln ABORTMISSIONORDR nullpln STOPGOHOMEORDR nullpln COMPLETEGOHOMEORDR nullpln"
                " COMMANDFROMPLAYERORDR nullpln INSPECTEDORDR nullpln UPDATECOURSEORDR nullpln NULLORDR\n";
    text += "*\n";
    const std::string folder = velmora_test::ScratchGameData("ai", false);
    std::ofstream(folder + "/aicrowd.pln", std::ios::binary) << text;
    ASSERT_EQ(pai_loadplans("aicrowd"), 1);
    kept_plans = "aicrowd";
    pai_cacheBuiltinPlanIds();
}

struct Lcg {
    uint32_t state;
    uint32_t next(uint32_t n)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    }
};

// Between two orders of a craft's think other craft move, leave the table and come back, take
// another target or manoeuvre, or fly on another's controller: the searches after it in the same
// step must see the change. The hook runs before the fighter's shot order, so it falls between
// the scan and the gunners' and attackers' searches.
Lcg s_midStep = {0};
int32_t s_midStepCraft = 0;
int s_midStepCopies = 0;  // whether the hook also copies slots over others
AiOrderHandler s_shootOrder = nullptr;
int32_t change_craft_then_shoot(void)
{
    const int32_t self = (int32_t)g_paiContext.craftSlot;
    const int32_t k = (int32_t)s_midStep.next((uint32_t)s_midStepCraft);
    const uint32_t change = s_midStep.next(s_midStepCopies ? 6 : 5);
    // Another craft's changes are counted, as the table's writers count theirs (a slot cleared
    // counts its own).
    const int clear = change == 1 && table[k].objectType && s_midStep.next(2);
    if (k != self && change < 4 && !clear) g_objectPlaceOrAimWrites++;
    if (k != self) {
        if (change == 0) table[k].worldX += (int32_t)s_midStep.next(60001) - 30000;
        if (change == 1 && clear) Object_ClearSlotState(k);
        if (change == 1 && !clear) table[k].objectType = table[k].objectType ? 0 : 4;
        if (change == 2) {
            crafts[k].ai.target = (uint16_t)s_midStep.next((uint32_t)s_midStepCraft);
            crafts[k].ai.maneuver = s_midStep.next(2) ? 12 : 11;
        }
        if (change == 3) crafts[k].ai.maneuver = 0, crafts[k].ignoredTarget = (int16_t)crafts[k].ai.target;
        if (change == 4 && !s_midStep.next(4)) {
            const int32_t leader = (k + 3) % s_midStepCraft;
            crafts[k].controllingObject = crafts[k].controllingObject ? nullptr : &table[leader];
            crafts[k].controllerLinkSignature = (int16_t)table[leader].signature;
            g_objectLinkOrOwnerWrites++;  // as the table's own writers of links count theirs
        }
        // A craft's state copied over another's, as a jump moves a craft: the copy carries a link
        // (made stale, as when the leader's slot has since been taken again) or a player's
        // ownership into the slot, so that the slot's tests leave a trace from then on.
        if (change == 5 && s_midStepCopies) {
            Object_CopyStatePreservingStorage(k, s_midStep.next(3) ? k / 9 * 9 : 4);
            crafts[k].controllerLinkSignature = (int16_t)(crafts[k].controllerLinkSignature ^ 0x4000);
        }
    }
    return s_shootOrder();
}
// Before its scan the thinking craft's own aim and place change, uncounted, as its own orders
// change them: its search must see them.
AiOrderHandler s_scanOrder = nullptr;
int32_t change_self_then_scan(void)
{
    const int32_t self = (int32_t)g_paiContext.craftSlot;
    if (self < s_midStepCraft && !s_midStep.next(3)) {
        if (!s_midStep.next(4)) table[self].worldX += (int32_t)s_midStep.next(20001) - 10000;
        crafts[self].ai.target = (uint16_t)s_midStep.next((uint32_t)s_midStepCraft);
        crafts[self].ai.maneuver = s_midStep.next(2) ? 12 : 11;
    }
    return s_scanOrder();
}
// Puts the hook in the order table for one scope.
struct MidStepChanges {
    MidStepChanges()
    {
        s_shootOrder = g_orderTable[5];
        g_orderTable[5] = change_craft_then_shoot;
        s_scanOrder = g_orderTable[9];
        g_orderTable[9] = change_self_then_scan;
    }
    ~MidStepChanges()
    {
        g_orderTable[5] = s_shootOrder;
        g_orderTable[9] = s_scanOrder;
    }
};

class Crowd : public Ai {
   protected:
    void SetUp() override
    {
        Ai::SetUp();
        load_crowd_plans();
        plan_id = g_builtinPlanIdByNameIndex[69];
        ASSERT_EQ(pai_PlanCode(plan_id)[1], 12) << "the attack manoeuvre";
    }
    void TearDown() override
    {
        paifight_UseReferenceSearches(0);
        paifight_EndStep();  // a case that stopped inside a step of its own
        s_midStepCopies = 0;
        Ai::TearDown();
    }
    // A world of `count` craft from the seed; `links` lets some craft fly on another's controller.
    void build(uint32_t seed, int32_t count, int links, Layout layout)
    {
        Lcg r = {seed};
        s_midStep = {seed ^ 0xC4A6u}, s_midStepCraft = count;
        open_world(CROWD_SLOTS);
        reload_plans();
        g_paifightSearchCount = 0;
        g_randSeed = (uint16_t)seed;
        g_targetRangeScore = g_approxDist = 0;
        memset(g_paifightGunnerTargetCandidateSet, 0, sizeof g_paifightGunnerTargetCandidateSet);
        g_projectileObjectSlotStart = g_projectileObjectSlotEnd = CROWD_SLOTS / 2;
        g_regionMainObjectSlotEnd = CROWD_SLOTS * 3 / 4;
        g_objScanStart = g_regionStaticObjectSlotEnd = CROWD_SLOTS;
        if (layout == WITH_STATICS) {
            g_objScanStart = CROWD_SLOTS - CROWD_STATICS;
            g_modelTypeTable[50].list_flags = MODEL_LIST_NAMED;
            for (int32_t s = g_objScanStart; s < g_objScanStart + CROWD_STATICS / 2; s++) {
                place(s, 50, OBJECT_GENUS_PLATFORM, (int32_t)r.next(80000) - 40000, (int32_t)r.next(80000) - 40000, 0);
                table[s].flightGroup = (uint8_t)r.next(CROWD_GROUPS);
            }
        }
        for (int32_t g = 0; g < CROWD_GROUPS; g++) {
            FlightGroup *fg = mission_group(g, 1, (uint8_t)(g & 1));
            FlightGroupOrder *o = &fg->orders[0][0];
            o->code = (uint8_t)(g % 3 ? 7 : 2);                                             // free attack, or another
            o->target1Type = 12, o->target1Value = (uint8_t) !(g & 1), o->targets12Or = 1;  // the other side
            if (g == 4) o->target3Type = 1, o->target3Value = 1, o->targets34Or = 1;        // one group first
        }
        g_missionTeams[0].relation[1] = g_missionTeams[1].relation[0] = 0;
        g_missionTeams[0].relation[0] = g_missionTeams[1].relation[1] = 1;
        g_modelDefs[1].group_kind[0] = 4;
        g_modelDefs[1].launcher_first[0] = g_modelDefs[1].launcher_last[0] = 2;
        g_flightDifficulty = (int32_t)(seed % 3);
        for (int32_t s = 0; s < count; s++) {
            const int32_t level = (int32_t)r.next(AI_LEVELS);
            CraftRecord *c = ai_craft(s, plan_id, g_aiThinkIntervalByGroupAI[level]);
            // Order plans of every search: the attack, disable and inspection searches and the
            // attacker search of the others.
            static const char *const order_plans[] = {"capfreeldr1pln", "capfreeldr1pln", "capfreeldr1pln",
                                                      "disableldr1pln", "homing1pln",     "inspectldr1pln",
                                                      "escortldr1pln"};
            c->ai.orderPlanId = plan(order_plans[r.next(7)]);
            ObjectSlot *o = &table[s];
            o->flightGroup = (uint8_t)r.next(CROWD_GROUPS);
            if (layout == ONE_TARGET) o->flightGroup = (uint8_t)(s == 0 ? 1 : o->flightGroup & ~1);
            o->worldX = (int32_t)r.next(80000) - 40000, o->worldY = (int32_t)r.next(80000) - 40000;
            o->worldZ = (int32_t)r.next(8000) - 4000;
            o->yaw = (uint16_t)r.next(65536), o->pitch = 0x4000;
            o->signature = (uint16_t)(s + 1);
            mobiles[s].team = (uint8_t)(o->flightGroup & 1);
            mobiles[s].speed = 100;
            c->ai.thinkCountdown = (int32_t)r.next(3) * 100;
            c->ai.maneuver = 12;
            c->aiSkill = g_aiSkillValueQ16ByLevel[level];
            c->hullStrength = 1000;
            c->systemFlags = c->systemFlagsWorking = 0x3FF;
            c->ignoredTarget = r.next(8) ? -1 : (int16_t)r.next((uint32_t)count);
            c->lastAttacker = -1, c->lastHitBySlot = OBJECT_SLOT_NONE;
            if (!r.next(5))
                c->lastHitBySlot = (uint16_t)r.next((uint32_t)count), c->teamMark[!(o->flightGroup & 1)] = 1;
            c->carriedObject = c->linkParent = c->linkNext = OBJECT_SLOT_NONE;
            c->laserGroups = 1, c->weaponTypes[0] = 280;
            c->modelDefIndex = 0xFFFF;
            if (r.next(3) == 0) {
                c->ai.target = (uint16_t)r.next((uint32_t)count);
                if (r.next(2)) c->ignoredTarget = (int16_t)c->ai.target;  // attacks what it was told to leave
            }
            if (r.next(4) == 3) {
                o->genus = (uint8_t)(3 + r.next(3));
                c->modelDefIndex = 1;
                c->weaponCount = 3, c->launcherGroups = 1, c->warheadTypes[0] = 287;
                c->weapon[0].kind = 4, c->weapon[1].kind = 5, c->weapon[2].kind = 3;
                c->weapon[2].weaponType = 287, c->weapon[2].ammunition = 4;
                for (int32_t i = 0; i < 3; i++) c->weapon[i].turretTarget = -1;
            }
        }
        // The copies of the mid-step hook also spread a player's craft with its decoy on, whose
        // tests measure its range.
        if (s_midStepCopies && count > 4) {
            table[4].ownerPlayer = 1;
            crafts[4].beamActive = 1, crafts[4].beamKind = CRAFT_BEAM_DECOY, crafts[4].beamCharge = 10;
        }
        for (int32_t s = 0; links && s < count; s += 9) {
            const int32_t leader = (s + 5) % count;
            crafts[s].controllingObject = &table[leader];
            // Every other link is stale: its slot no longer carries the signature it was made for.
            crafts[s].controllerLinkSignature = (int16_t)(table[leader].signature + (s / 9) % 2);
        }
    }
    // Steps the AI, moving every craft between steps; the world after each step goes to `out`.
    void run(uint32_t seed, int32_t count, int links, Layout layout, std::vector<std::vector<uint8_t>> *out)
    {
        build(seed, count, links, layout);
        Lcg r = {seed ^ 0x5EEDu};
        for (int32_t step = 0; step < CROWD_STEPS; step++) {
            pai_UpdateAllCraftAI();
            std::vector<uint8_t> world;
            append(&world, table, sizeof(ObjectSlot) * CROWD_SLOTS);
            append(&world, mobiles, sizeof(MobileObject) * CROWD_SLOTS);
            append(&world, crafts, sizeof(CraftRecord) * CROWD_SLOTS);
            append(&world, g_paifightGunnerTargetCandidateSet, sizeof g_paifightGunnerTargetCandidateSet);
            append(&world, &g_randSeed, sizeof g_randSeed);
            append(&world, &g_targetRangeScore, sizeof g_targetRangeScore);
            append(&world, &g_approxDist, sizeof g_approxDist);
            append(&world, &g_paifightSearchCount, sizeof g_paifightSearchCount);
            // The direction results the last test of a search leaves.
            append(&world, &trig2_xyangle, sizeof trig2_xyangle);
            append(&world, &targetPitch, sizeof targetPitch);
            append(&world, &trig2_polardistance, sizeof trig2_polardistance);
            append(&world, &trig2_angleplane, sizeof trig2_angleplane);
            append(&world, &trig2_divisorhilo, sizeof trig2_divisorhilo);
            out->push_back(world);
            // The craft move, and most come back to the plan's own manoeuvre so that they scan again.
            for (int32_t s = 0; s < count; s++) {
                table[s].worldX += (int32_t)r.next(2001) - 1000, table[s].worldY += (int32_t)r.next(2001) - 1000;
                crafts[s].ai.thinkCountdown -= 236;
                if (r.next(4)) crafts[s].ai.maneuver = 12, crafts[s].ai.planId = plan_id;
            }
        }
    }
    // The straightforward walks, then the fast searches, over the same world: every step's world
    // the same. The fast run's world stays.
    void expect_same_worlds(uint32_t seed, int32_t count, int links, Layout layout)
    {
        std::vector<std::vector<uint8_t>> reference, fast;
        paifight_UseReferenceSearches(1);
        run(seed, count, links, layout, &reference);
        paifight_UseReferenceSearches(0);
        run(seed, count, links, layout, &fast);
        ASSERT_EQ(reference.size(), fast.size());
        for (size_t step = 0; step < reference.size(); step++)
            ASSERT_TRUE(reference[step] == fast[step])
                << "the worlds part after step " << step << " at byte "
                << std::mismatch(reference[step].begin(), reference[step].end(), fast[step].begin()).first -
                       reference[step].begin();
    }
    static void append(std::vector<uint8_t> *bytes, const void *data, size_t size)
    {
        bytes->insert(bytes->end(), (const uint8_t *)data, (const uint8_t *)data + size);
    }
    uint8_t plan_id = 0;
};

TEST_F(Crowd, FastSearchesLeaveTheWorldOfTheStraightforwardOnes)
{
    struct Case {
        uint32_t seed;
        int32_t count;
        int links;
        Layout layout;
    };
    // Crowds, crowds with links or static targets, a few craft, and a crowd on one lone craft.
    const Case cases[] = {{1, 60, 0, CRAFT_ONLY},    {2, 150, 0, CRAFT_ONLY},  {3, 250, 0, CRAFT_ONLY},
                          {4, 200, 1, CRAFT_ONLY},   {5, 250, 0, CRAFT_ONLY},  {6, 120, 1, CRAFT_ONLY},
                          {7, 180, 0, WITH_STATICS}, {8, 90, 1, WITH_STATICS}, {9, 3, 0, CRAFT_ONLY},
                          {10, 4, 0, WITH_STATICS},  {11, 40, 0, ONE_TARGET},  {12, 30, 1, ONE_TARGET}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << k.seed << ", " << k.count << " craft, links " << k.links
                                        << ", layout " << k.layout);
        expect_same_worlds(k.seed, k.count, k.links, k.layout);
        int targets = 0, static_targets = 0;
        for (int32_t s = 0; s < k.count; s++) {
            targets += crafts[s].ai.target != OBJECT_SLOT_NONE;
            static_targets += crafts[s].ai.target >= CROWD_SLOTS - CROWD_STATICS && crafts[s].ai.target < CROWD_SLOTS;
        }
        if (k.layout == WITH_STATICS) {
            EXPECT_GT(static_targets, 0) << "no craft took a static target";
        }
        EXPECT_GT(targets, k.count / 4) << "too few craft found a target to tell anything";
        EXPECT_GT(targets, 0);
    }
}

TEST_F(Crowd, CraftChangedBetweenTheSearchesOfOneStepLeaveTheSameWorld)
{
    ASSERT_EQ(g_orderTable[5], paifight_fightershootorder) << "the hook wraps the fighter's shot order";
    ASSERT_EQ(g_orderTable[9], paifight_scanfortargetorder) << "and the scan";
    MidStepChanges changes;
    const struct {
        uint32_t seed;
        int32_t count;
        int links, copies;
        Layout layout;
    } cases[] = {{21, 120, 0, 0, CRAFT_ONLY}, {22, 250, 0, 0, CRAFT_ONLY}, {23, 160, 1, 0, WITH_STATICS},
                 {24, 40, 0, 0, ONE_TARGET},  {25, 150, 1, 1, CRAFT_ONLY}, {26, 90, 0, 1, WITH_STATICS}};
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << k.seed << ", " << k.count << " craft, copies " << k.copies);
        s_midStepCopies = k.copies;
        expect_same_worlds(k.seed, k.count, k.links, k.layout);
    }
}

}  // namespace

namespace {

using namespace ai_world;

// Whether any target remains stops at the first one, but the tests it skips would have cleared
// a stale controller link and measured a decoy's range: those slots are still tested, in order.
TEST_F(Crowd, TheRemainingTargetTestStillLeavesWhatTheWholeCountLeft)
{
    // The player's craft walked past in the middle of the craft slots and as the last of them.
    for (int fast = 0; fast < 2; fast++)
        for (int at_end = 0; at_end < 2; at_end++) {
            SCOPED_TRACE(fast ? "fast" : "straightforward");
            SCOPED_TRACE(at_end ? "the player's craft last" : "the player's craft in the middle");
            paifight_UseReferenceSearches(!fast);
            open_world(64);
            const int32_t player = at_end ? g_activeRegionCraftObjectSlotEnd - 1 : 3;
            reload_plans();
            mission_group(0, 1, 0);
            FlightGroup *enemies = mission_group(1, 1, 1);
            enemies->orders[0][0].code = 7;
            g_missionFlightGroups[0].orders[0][0].code = 7;
            FlightGroupOrder *o = &g_missionFlightGroups[0].orders[0][0];
            o->target1Type = 1, o->target1Value = 1, o->targets12Or = 1;
            fighter(0, 0, 0);
            fighter(1, 1, 4000);  // the first remaining target
            CraftRecord *linked = fighter(2, 1, 8000);
            linked->controllingObject = &table[5];  // a stale link: slot 5 never carried signature 7
            linked->controllerLinkSignature = 7;
            CraftRecord *decoy = fighter(player, 1, 30000, 2000, 500);  // a player's craft with its decoy on
            table[player].ownerPlayer = 1;
            decoy->beamActive = 1, decoy->beamKind = CRAFT_BEAM_DECOY, decoy->beamCharge = 10;
            fighter(4, 0, 100);
            pai_setupcraftcontext(0);
            g_targetRangeScore = 0;
            EXPECT_EQ(paifight_OrderSlotHasRemainingTargets(0, 0), 1);
            EXPECT_EQ(+(crafts[2].controllingObject), nullptr) << "the stale link stays";
            EXPECT_EQ(g_targetRangeScore, 30000 + 1000 + 250) << "the decoy's range was not measured last";
        }
}

// A slot whose tests leave a trace may appear after the remaining-target test has walked once:
// by a copy of a player's craft inside an AI step (counted by the copy), or by any write between
// steps or outside them. The next test still measures its decoy's range as the whole count does.
TEST_F(Crowd, TheRemainingTargetTestSeesATraceSlotThatAppearedSinceItsLastWalk)
{
    enum How { COPIED_IN_STEP, WRITTEN_BETWEEN_STEPS, WRITTEN_OUTSIDE_STEPS };
    const struct {
        How how;
        const char *name;
    } cases[] = {{COPIED_IN_STEP, "copied inside the step"},
                 {WRITTEN_BETWEEN_STEPS, "written between steps"},
                 {WRITTEN_OUTSIDE_STEPS, "written outside the steps"}};
    for (const auto &k : cases)
        for (int fast = 0; fast < 2; fast++) {
            SCOPED_TRACE(k.name);
            SCOPED_TRACE(fast ? "fast" : "straightforward");
            paifight_UseReferenceSearches(!fast);
            open_world(64);
            reload_plans();
            mission_group(0, 1, 0);
            mission_group(1, 1, 1);
            FlightGroupOrder *o = &g_missionFlightGroups[0].orders[0][0];
            o->code = 7, o->target1Type = 1, o->target1Value = 1, o->targets12Or = 1;
            fighter(0, 0, 0);
            fighter(1, 1, 4000);  // the first remaining target
            CraftRecord *decoy = fighter(3, 1, 30000, 2000, 500);
            table[3].ownerPlayer = 1;
            decoy->beamActive = 1, decoy->beamKind = CRAFT_BEAM_DECOY, decoy->beamCharge = 10;
            // A computer's craft for now, in a slot of each case's own, so that no list an earlier
            // case made holds it.
            const int32_t at = 10 + k.how;
            CraftRecord *later = fighter(at, 1, 9000);
            paifight_BeginStep();
            pai_setupcraftcontext(0);
            g_targetRangeScore = 0;
            ASSERT_EQ(paifight_OrderSlotHasRemainingTargets(0, 0), 1);
            ASSERT_EQ(g_targetRangeScore, 30000 + 1000 + 250) << "the decoy's range was not measured";
            if (k.how != COPIED_IN_STEP) paifight_EndStep();
            // The slot becomes a player's craft with its decoy on, farther off.
            if (k.how == COPIED_IN_STEP) {
                Object_CopyStatePreservingStorage(at, 3);
            } else {
                table[at].ownerPlayer = 1;
                later->beamActive = 1, later->beamKind = CRAFT_BEAM_DECOY, later->beamCharge = 10;
            }
            table[at].worldX = 60000, table[at].worldY = table[at].worldZ = 0;
            if (k.how == WRITTEN_BETWEEN_STEPS) paifight_BeginStep();
            pai_setupcraftcontext(0);
            g_targetRangeScore = 0;
            EXPECT_EQ(paifight_OrderSlotHasRemainingTargets(0, 0), 1);
            EXPECT_EQ(g_targetRangeScore, 60000) << "the range of the new decoy was not measured last";
            paifight_EndStep();
        }
}

}  // namespace
