// The obstacle course on a small world with writer-made course models: the set-up and the three
// course shapes, the race's checkpoints, penalties and scores, its end with the best times, the
// drawing rules measured from model points, and the course state re-run from a saved record.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "combat/collision.h"
#include "flight/fe_disk_io.h"
#include "formats/opt_writer.h"
#include "gamedata/gamedata_files.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/opt_model.h"
#include "hangar/yard.h"
#include "hangar/yard_scores.h"
#include "host/runtime/trig2.h"
#include "net/world_state.h"
#include "support/course_part.h"
#include "support/flight_world.h"
// after flight_world.h
#include "support/course_world.h"

using namespace flight_world;

namespace {

enum { WORLD_SLOTS = 512, CRAFT = 0, PART_HALF = 500, PLAYER_TYPE = 1, COURSE_GENUS = 18 };

class YardCourse : public World {
   protected:
    void SetUp() override
    {
        World::SetUp();
        static_assert((int)WORLD_SLOTS == (int)COURSE_WORLD_SLOTS, "the course world's slots");
        CourseWorld_OpenEmpty();
        for (int32_t t = YARD_CHUTE_MOUTH; t <= YARD_MOLTEN_BLOCK; t++) Model(t);
        Model(YARD_BOTRIX);
        Model(YARD_SHUTTLE);
        g_missionHeader.flightGroupCount = 2;
        saved_mode = g_yardChallengeMode;
        place(CRAFT, PLAYER_TYPE, 0, 0, 0, 0)->ownerPlayer = 0;
        give_mobile(CRAFT)->containingObject = 0xFFFF;
        table[CRAFT].mobileObject->craft = &crafts[CRAFT];
        crafts[CRAFT].systemFlagsWorking = 0xFFFF;  // every system working, targeting among them
        fly(CRAFT);
        g_flightPlayerCount = 1;
    }
    void TearDown() override
    {
        g_yardChallengeMode = saved_mode;
        memset(&g_yardContext, 0, sizeof g_yardContext);
        for (int32_t h : handles) OptModel_FreeHandle(h);
        handles.clear();
        memset(g_modelTypeTable, 0, sizeof g_modelTypeTable);
        memset(g_loadedModels, 0, sizeof g_loadedModels);
        memset(g_modelDefs, 0, sizeof g_modelDefs);
        ModelBounds_ClearCache();
        World::TearDown();
    }
    // A part 1,000 long: inlet behind, outlet ahead, side point to the right, centre in the
    // middle and nine marker points.
    // Meshes past the first are small plates at the centre; `kinds` gives their mesh types (1
    // when absent), and meshes from `guns_first` to `guns_last` carry a laser hardpoint at the centre.
    void Model(int32_t type, int32_t meshes = 1, const std::vector<int> &kinds = {}, int32_t guns_first = 0,
               int32_t guns_last = -1)
    {
        formats::OptWriter w;
        AddCoursePart(w, PART_HALF);
        AddCourseMovingMeshes(w, meshes, kinds, guns_first, guns_last);
        const std::string name = "m" + std::to_string(type) + "_" + std::to_string(meshes) + "_" +
                                 std::to_string(kinds.size()) + "_" + std::to_string(guns_last) + ".opt";
        const std::vector<uint8_t> bytes = formats::OptWrite(w);
        data.Write(name, std::string(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
        const int32_t handle = OptModel_LoadHandle(name.c_str());
        ASSERT_NE(handle, 0) << type;
        handles.push_back(handle);
        g_loadedModels[type] = (uint16_t)handle;
        ModelTypeEntry *e = &g_modelTypeTable[type];
        e->kind_flags = MODEL_KIND_OPT;
        e->type_class = COURSE_GENUS;
        e->model_def = (uint16_t)(100 + type % 130);
        FeDiskIo_BuildModelDef(e->model_def, type);
    }
    // The course of the mode for the players; returns the count of objects of the type.
    void Build(int32_t mode, int32_t players = 1, int32_t laps = 0)
    {
        g_yardChallengeMode = mode;
        g_flightPlayerCount = players;
        g_gameConfig.laps = (uint8_t)laps;
        Yard_InitChallengeScene();
    }
    static int32_t Count(int32_t first, int32_t last)
    {
        int32_t n = 0;
        for (int32_t s = 0; s < WORLD_SLOTS; s++)
            if (table[s].objectType >= first && table[s].objectType <= last) n++;
        return n;
    }
    static void Clock(int32_t seconds)
    {
        g_missionElapsedClock.hours = 0;
        g_missionElapsedClock.minutes = (uint8_t)(seconds / 60);
        g_missionElapsedClock.seconds = (uint8_t)(seconds % 60);
    }
    // Puts the player's craft into the object and runs one race step.
    static void FlyInto(int32_t slot)
    {
        const ObjectSlot *o = &table[slot];
        table[CRAFT].worldX = o->worldX, table[CRAFT].worldY = o->worldY, table[CRAFT].worldZ = o->worldZ;
        table[CRAFT].mobileObject->containingObject = slot;
        Yard_UpdateChallengeProgressAndScoring(8);
    }
    velmora_test::GameDataFolder data;
    std::vector<int32_t> handles;
    int32_t saved_mode = 0;
};

TEST_F(YardCourse, EachModeBuildsItsCourse)
{
    struct Case {
        int32_t mode, players, laps;
        int32_t rings, tubes, rubble, laps_raced, checkpoints;
    } cases[] = {
        {0, 1, 3, 60, 0, 0, 2, 120},  // alone two laps whatever the setting
        {1, 2, 3, 60, 0, 0, 4, 240},  // two players race laps + 1
        {2, 1, 0, 60, 0, 0, 2, 120},   {3, 1, 0, 60, 81, 0, 1, 60},  {4, 1, 0, 60, 81, 20, 1, 60},
        {5, 4, 0, 60, 81, 10, 1, 120}, {7, 6, 0, 60, 81, 5, 1, 120},
    };
    for (const Case &c : cases) {
        SetUp();
        Build(c.mode, c.players, c.laps);
        const char *what = "mode";
        EXPECT_EQ(Count(YARD_ACCEL_RING, YARD_ACCEL_RING2) + Count(YARD_ACCEL_RING3, YARD_ACCEL_RING3), c.rings)
            << what << c.mode;
        EXPECT_EQ(Count(YARD_TUBE_STRAIGHT, YARD_TUBE_RIGHT), c.tubes) << what << c.mode;
        EXPECT_EQ(Count(YARD_JUNK_FIRST, YARD_JUNK_LAST), c.rubble) << what << c.mode;
        EXPECT_EQ(Count(403, 403), 0) << "Junk10 is never spawned";
        EXPECT_EQ(g_yardContext.rubbleInUse, c.rubble) << what << c.mode;
        EXPECT_EQ(g_yardChallengeLapCount, c.laps_raced) << what << c.mode;
        EXPECT_EQ(g_yardContext.players[0].checkpointsRemaining, c.checkpoints) << what << c.mode;
        EXPECT_EQ(g_yardContext.startCountdown, 10);
        for (int side = 0; side < 2; side++)
            for (int n = 0; n < 30; n++) {
                const YardCheckpoint &k = g_yardContext.checkpoints[side][n];
                ASSERT_NE(k.objectSlot, 0xFFFF) << c.mode << " side " << side << " ring " << n;
                EXPECT_EQ(k.kind, 2);
                EXPECT_EQ(k.nextSlot, n < 29 ? g_yardContext.checkpoints[side][n + 1].objectSlot : 0xFFFF);
                EXPECT_EQ(table[k.objectSlot].mobileObject->nodeSwitchIndex, n == 0 ? 0 : 1);
            }
        TearDown();
    }
}

TEST_F(YardCourse, BotrixLeavesModes0To5AndPerchesIn6And7)
{
    for (int32_t mode : {0, 4, 5, 6, 7}) {
        SetUp();
        place(300, YARD_BOTRIX, COURSE_GENUS, 5, 5, 5)->flightGroup = 0;
        place(301, YARD_SHUTTLE, COURSE_GENUS, 9, 9, 9)->flightGroup = 1;
        place(302, 2, 0, 1, 1, 1)->flightGroup = 1;  // a craft of the course's group
        Build(mode);
        EXPECT_EQ(table[300].objectType, mode >= 6 ? YARD_BOTRIX : 0) << mode;
        EXPECT_EQ(table[301].objectType, YARD_SHUTTLE) << "the shuttle stays";
        EXPECT_EQ(table[302].objectType, 0) << "the course's group is emptied";
        EXPECT_STREQ(g_missionFlightGroups[1].name, "Salvage Yard");
        EXPECT_EQ(+g_players[0].target, mode >= 6 ? 300 : g_yardContext.checkpoints[0][0].objectSlot) << mode;
        if (mode >= 6) {
            const int32_t perch = mode == 6 ? g_yardContext.smeltingRoomSlot : g_yardContainerGrandeObjIdx;
            int32_t centre[3];
            Yard_ObjectPointInWorld(perch, YARD_POINT_CENTRE, centre);
            EXPECT_EQ(table[300].worldX, centre[0]);
            EXPECT_EQ(table[300].worldZ, centre[2] + ModelBounds_GetSizeZ(YARD_BOTRIX) / 2 + 3);
        }
        TearDown();
    }
}

// The advanced course's parts in building order, as (slot, type, position, heading, pitch).
struct PartRow {
    int32_t slot, type, x, y, z, yaw, pitch;
    bool operator==(const PartRow &o) const { return memcmp(this, &o, sizeof o) == 0; }
};
static std::vector<PartRow> CourseParts()
{
    std::vector<PartRow> rows;
    for (int32_t s = 0; s < WORLD_SLOTS; s++) {
        const ObjectSlot &o = table[s];
        if (o.objectType < YARD_CHUTE_MOUTH || o.objectType > YARD_MOLTEN_BLOCK) continue;
        rows.push_back({s, o.objectType, o.worldX, o.worldY, o.worldZ, o.yaw, o.pitch});
    }
    return rows;
}
static uint32_t Fnv(const std::vector<PartRow> &rows)
{
    uint32_t h = 2166136261u;
    for (const PartRow &r : rows)
        for (size_t k = 0; k < sizeof r; k++) h = (h ^ reinterpret_cast<const uint8_t *>(&r)[k]) * 16777619u;
    return h;
}

// A golden table of the advanced course (mode 3: no rubble, so no drawn positions): its landmark
// parts where they must stand, and a checksum over every part, so any change to a turn table, a
// mount or the join rule shows here.
TEST_F(YardCourse, TheAdvancedCourseStandsWhereItAlwaysHas)
{
    Math_SeedRandom(1234);
    Build(3);
    const std::vector<PartRow> rows = CourseParts();
    auto at = [&](int32_t slot) {
        for (const PartRow &r : rows)
            if (r.slot == slot) return r;
        return PartRow{-1, 0, 0, 0, 0, 0, 0};
    };
    const PartRow golden[] = {
        {1, 376, 0, 0, 0, 0x0000, 0x4000},
        {5, 377, 0, 3996, 0, 0x0000, 0x4000},
        {7, 378, 0, 4995, 0, 0x0000, 0x4000},
        {8, 379, 0, 5994, 0, 0x0000, 0x4000},
        {38, 380, -12823, 23242, -5067, 0x0200, 0x4600},
        {39, 382, -12799, 24235, -5141, 0x0000, 0x4000},
        {41, 385, -12299, 24734, -5141, 0x4000, 0x4000},
        {81, 384, -16564, 20323, -10443, 0x4000, 0x6000},
        {121, 383, -26570, 21822, -15331, 0x0000, 0x4000},
        {122, 388, -26570, 22821, -15331, 0x0000, 0x4000},
        {152, 380, -32652, 39490, -27868, 0xEE00, 0x2E00},
        {153, 390, -33039, 40307, -27441, 0xEE00, 0x2E00},
    };
    const int32_t slots[] = {g_yardChuteMouthObjIdx,
                             g_yardChuteTunnelEndObjIdx,
                             g_yardSalvageRoomObjIdx,
                             g_yardContext.compactorSlot,
                             g_yardCourseSide1FinalObjIdx,
                             g_yardContext.smeltingRoomSlot,
                             g_yardAdvancedCourseTubeFirstObjIdx,
                             g_yardAdvancedCourseTubeFirstObjIdx + 40,
                             g_yardAdvancedCourseTubeLastObjIdx,
                             g_yardCentrifugeObjIdx,
                             g_yardCourseSide2FinalObjIdx,
                             g_yardContainerGrandeObjIdx};
    static_assert(sizeof slots / sizeof *slots == sizeof golden / sizeof *golden);
    for (size_t k = 0; k < sizeof slots / sizeof *slots; k++) {
        const PartRow r = at(slots[k]);
        if (getenv("VELMORA_PRINT_GOLDEN"))
            printf("{%d, %d, %d, %d, %d, 0x%04X, 0x%04X},\n", r.slot, r.type, r.x, r.y, r.z, r.yaw, r.pitch);
        EXPECT_TRUE(r == golden[k]) << "landmark " << k << " (slot " << slots[k] << ") moved";
    }
    if (getenv("VELMORA_PRINT_GOLDEN")) printf("%zu parts, checksum 0x%08X\n", rows.size(), Fnv(rows));
    EXPECT_EQ(rows.size(), (size_t)153);
    EXPECT_EQ(Fnv(rows), 0x34F39252u);
}

// One changed tube letter leaves every earlier part where it was and moves every later one.
TEST_F(YardCourse, OneChangedTubeLetterMovesEveryLaterPart)
{
    Build(3);
    const std::vector<PartRow> before = CourseParts();
    const int32_t first = g_yardAdvancedCourseTubeFirstObjIdx;
    enum { CHANGED = 40 };
    char saved[sizeof g_yardAdvancedCourseTubeRun];
    memcpy(saved, g_yardAdvancedCourseTubeRun, sizeof saved);
    g_yardAdvancedCourseTubeRun[CHANGED] = g_yardAdvancedCourseTubeRun[CHANGED] == 'U' ? 'D' : 'U';
    TearDown();
    SetUp();
    Build(3);
    const std::vector<PartRow> after = CourseParts();
    memcpy(g_yardAdvancedCourseTubeRun, saved, sizeof saved);
    ASSERT_EQ(before.size(), after.size());
    int32_t moved = 0;
    for (size_t k = 0; k < before.size(); k++) {
        ASSERT_EQ(before[k].slot, after[k].slot);
        const bool same = before[k].x == after[k].x && before[k].y == after[k].y && before[k].z == after[k].z;
        // The changed tube itself still starts where it did; it turns what follows it.
        if (before[k].slot <= first + CHANGED) {
            EXPECT_TRUE(same) << "part at slot " << before[k].slot << " before the changed tube moved";
        } else if (before[k].slot <= g_yardContainerGrandeObjIdx) {
            EXPECT_FALSE(same) << "part at slot " << before[k].slot << " after the changed tube stayed";
            moved++;
        }
    }
    EXPECT_GT(moved, 40);
}

// Every part's inlet lies on the outlet of the part before it, so one changed turn moves every
// later part; the first ring of the ring courses sits at the origin.
TEST_F(YardCourse, PartsJoinInletToOutlet)
{
    Build(4);
    int32_t prev = g_yardAdvancedCourseTubeFirstObjIdx;
    int32_t joined = 0;
    for (int32_t s = prev + 1; s <= g_yardAdvancedCourseTubeLastObjIdx; s++) {
        int32_t outlet[3], inlet[3];
        Yard_ObjectPointInWorld(prev, YARD_POINT_OUTLET, outlet);
        Yard_ObjectPointInWorld(s, YARD_POINT_INLET, inlet);
        for (int k = 0; k < 3; k++) EXPECT_NEAR(inlet[k], outlet[k], 2) << "tube " << s << " axis " << k;
        prev = s, joined++;
    }
    EXPECT_EQ(joined, 80);
    EXPECT_NE(table[g_yardAdvancedCourseTubeLastObjIdx].yaw, table[g_yardAdvancedCourseTubeFirstObjIdx].yaw)
        << "the tubes turn";
    TearDown();
    SetUp();
    Build(0);
    const ObjectSlot &first = table[g_yardContext.checkpoints[0][0].objectSlot];
    EXPECT_EQ(first.objectType, YARD_ACCEL_RING2);
    EXPECT_EQ(first.worldX | first.worldY | first.worldZ, 0);
    EXPECT_EQ(first.yaw, 0x8000);
    EXPECT_EQ(first.pitch, 0x4000);
}

TEST_F(YardCourse, SkippedRingsCostTimeAndRemainingCheckpoints)
{
    struct Case {
        int32_t ring;
        int32_t remaining, penalty, last, next;
    } cases[] = {
        {5, 115, 110, 5, 6},  // two skipped: 10 s
        {3, 116, 0, 3, 4},    // the expected ring
        {1, 117, 0, 1, 2},    // back to an earlier ring: no penalty
    };
    for (const Case &c : cases) {
        SetUp();
        Build(0);
        YardPlayerProgress *r = &g_yardContext.players[0];
        r->lastCheckpointIndex = 2, r->nextCheckpointIndex = 3, r->checkpointsRemaining = 117;
        g_yardContext.startCountdown = 0;
        Clock(100);
        FlyInto(g_yardContext.checkpoints[0][c.ring].objectSlot);
        EXPECT_EQ(r->checkpointsRemaining, c.remaining) << c.ring;
        EXPECT_EQ(r->penaltyUntilSeconds, c.penalty) << c.ring;
        EXPECT_EQ(r->lastCheckpointIndex, c.last) << c.ring;
        EXPECT_EQ(r->nextCheckpointIndex, c.next) << c.ring;
        EXPECT_EQ(r->raceScore, 300 + c.last) << "side 1, first lap";
        TearDown();
    }
}

// The shot-ring bonus: passing a ring pays 60 more when the first launcher ring among it and the
// four behind it has its launcher shot out and this player's fire hit it.
TEST_F(YardCourse, AShotOutLauncherRingPaysItsShootersBonus)
{
    struct Case {
        int32_t side, index;  // where the launcher ring stands
        uint8_t launcher_hp;
        int32_t share;
        int32_t speed;
        const char *what;
    } cases[] = {
        {0, 3, 0, 1, 180, "the ring passed, shot out by this player"},
        {0, 0, 0, 2, 180, "three behind"},
        {1, 29, 0, 1, 180, "four behind, on the other side"},
        {1, 28, 0, 1, 120, "five behind: too far"},
        {0, 3, 2, 1, 120, "its launcher still stands"},
        {0, 3, 0, 0, 120, "another player shot it out"},
    };
    for (const Case &c : cases) {
        SetUp();
        Build(0);
        for (int side = 0; side < 2; side++)
            for (int k = 0; k < 30; k++)
                table[g_yardContext.checkpoints[side][k].objectSlot].objectType = YARD_ACCEL_RING;
        const int32_t launcher = g_yardContext.checkpoints[c.side][c.index].objectSlot;
        table[launcher].objectType = YARD_ACCEL_RING2;
        CraftRecord *ring = table[launcher].mobileObject->craft;
        ring->componentHp[YARD_LAUNCHER_MESH] = c.launcher_hp;
        ring->damageByPlayer[0] = c.share;
        ring->damageByPlayer[1] = 1;
        YardPlayerProgress *r = &g_yardContext.players[0];
        r->lastCheckpointIndex = 2, r->nextCheckpointIndex = 3, r->checkpointsRemaining = 117;
        g_yardContext.startCountdown = 0;
        Clock(100);
        table[CRAFT].mobileObject->speed = 0;
        FlyInto(g_yardContext.checkpoints[0][3].objectSlot);
        EXPECT_EQ(table[CRAFT].mobileObject->speed, c.speed) << c.what;
        TearDown();
    }
}

TEST_F(YardCourse, LeavingTheCourseGoesBackToTheLastRingOrTheOrigin)
{
    Build(2);
    YardPlayerProgress *r = &g_yardContext.players[0];
    g_yardContext.startCountdown = 0;
    Clock(50);
    r->stage = 3, r->lastCheckpointIndex = 4, r->nextCheckpointIndex = 5;
    // Straight into a side-2 ring without crossing at the asteroid.
    FlyInto(g_yardContext.checkpoints[1][0].objectSlot);
    const ObjectSlot &ring4 = table[g_yardContext.checkpoints[0][4].objectSlot];
    EXPECT_EQ(table[CRAFT].worldX, ring4.worldX);
    EXPECT_EQ(table[CRAFT].worldY, ring4.worldY);
    EXPECT_EQ(table[CRAFT].worldZ, ring4.worldZ);
    EXPECT_EQ(r->penaltyUntilSeconds, 54);
    // Far from the chute mouth before any checkpoint: to the origin.
    TearDown();
    SetUp();
    Build(4);
    r = &g_yardContext.players[0];
    g_yardContext.startCountdown = 0;
    r->turned = 1;
    table[CRAFT].worldX = 0x20000, table[CRAFT].worldY = table[CRAFT].worldZ = 0;
    Yard_UpdateChallengeProgressAndScoring(8);
    EXPECT_EQ(table[CRAFT].worldX | table[CRAFT].worldY | table[CRAFT].worldZ, 0);
    EXPECT_EQ(r->turned, 0);
}

// A checkpoint whose ring is missing measures nothing: the racer is not sent back for it.
TEST_F(YardCourse, AMissingRingSendsNobodyBack)
{
    Build(0);
    YardPlayerProgress *r = &g_yardContext.players[0];
    g_yardContext.startCountdown = 0;
    r->lastCheckpointIndex = 2, r->nextCheckpointIndex = 3;
    const int32_t ring = g_yardContext.checkpoints[0][3].objectSlot;
    table[ring].objectType = 0;
    table[CRAFT].worldX = 0x40000;
    Yard_UpdateChallengeProgressAndScoring(8);
    EXPECT_EQ(table[CRAFT].worldX, 0x40000);
    EXPECT_EQ(r->penaltyUntilSeconds, 0);
}

TEST_F(YardCourse, PenaltyCapsTheSpeedExceptBeforeThePickUp)
{
    for (int32_t mode : {0, 6}) {
        SetUp();
        Build(mode);
        g_yardContext.startCountdown = 0;
        Clock(30);
        g_yardContext.players[0].penaltyUntilSeconds = 40;
        table[CRAFT].mobileObject->speed = 90;
        Yard_UpdateChallengeProgressAndScoring(8);
        EXPECT_EQ(table[CRAFT].mobileObject->speed, mode == 6 ? 90 : 20) << mode;
        TearDown();
    }
}

TEST_F(YardCourse, TheRaceScoreRanksByLapStageAndRing)
{
    struct Case {
        int32_t mode, finished, finish, stage, last, turned, laps_left;
        int32_t score;
    } cases[] = {
        {0, 1, 140, 3, 0, 0, 0, 2360000 - 140},   {0, 0, 0, 3, 5, 0, 2, 305}, {0, 0, 0, 7, 5, 0, 1, 100705},
        {4, 0, 0, 7, 10, 1, 1, 10800 - 700 + 20}, {2, 0, 0, 7, 6, 0, 2, 306},
    };
    for (const Case &c : cases) {
        SetUp();
        Build(c.mode);
        YardPlayerProgress *r = &g_yardContext.players[0];
        r->finished = c.finished, r->finishSeconds = c.finish, r->stage = c.stage, r->turned = c.turned;
        r->lastCheckpointIndex = c.last, r->lapsRemaining = c.laps_left;
        r->nextCheckpointSide = c.stage == 7 ? 2 : 1, r->nextCheckpointIndex = c.last + (c.turned ? -1 : 1);
        r->lastCheckpointSide = r->nextCheckpointSide;
        g_yardContext.startCountdown = 0;
        g_flightSimSideEffectsSuppressed = 1;  // scores only: no keeping, no goals
        const ObjectSlot &ring = table[g_yardContext.checkpoints[r->lastCheckpointSide - 1][c.last].objectSlot];
        table[CRAFT].worldX = ring.worldX, table[CRAFT].worldY = ring.worldY, table[CRAFT].worldZ = ring.worldZ;
        Yard_UpdateChallengeProgressAndScoring(8);
        g_flightSimSideEffectsSuppressed = 0;
        EXPECT_EQ(r->raceScore, c.score) << "mode " << c.mode << " stage " << c.stage;
        TearDown();
    }
}

TEST_F(YardCourse, TheRaceEndsThreeSecondsAfterTheFinishAndEntersTheBestTime)
{
    Build(6);
    YardPlayerProgress *r = &g_yardContext.players[0];
    g_yardContext.startCountdown = 0;
    r->finished = 1, r->finishSeconds = 100;
    g_flightSimSideEffectsSuppressed = 1;
    Clock(110);
    Yard_UpdateChallengeProgressAndScoring(8);
    g_flightSimSideEffectsSuppressed = 0;
    EXPECT_EQ(g_flightMissionEndPending, 0) << "re-simulation records nothing";
    Clock(103);
    Yard_UpdateChallengeProgressAndScoring(8);
    EXPECT_EQ(g_flightMissionEndPending, 0) << "not yet 3 s after";
    Clock(104);
    Yard_UpdateChallengeProgressAndScoring(8);
    EXPECT_EQ(g_flightMissionEndPending, 1);
    EXPECT_EQ(g_yardFinishPlacementMessagePending, 1);
    EXPECT_EQ(g_yardFinishPlacementResultCode, 1) << "first in a fresh table";
    YardHighScoreSet *set = Yard_LoadHighScoreTable();
    ASSERT_NE(set, nullptr) << "qorhs.tbl was written";
    const YardHighScoreTable *t = Yard_FindCraftScoreTableByObjectType(PLAYER_TYPE, set);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->times[6][0], 100);
    Yard_FreeHighScoreTable(set);
    g_flightMissionEndPending = 0;
}

TEST_F(YardCourse, MultiplayerResultsAreOnlyToldHowCloseTheyCame)
{
    struct Case {
        int32_t seconds, code;
    } cases[] = {{4000, 1000}, {4001, 1001}};  // 10/9 of the tenth time, 3600 in a fresh table
    for (const Case &c : cases) {
        SetUp();
        YardHighScoreSet *set = Yard_LoadOrCreateHighScoreTable();
        Yard_InsertCraftHighScore(set, 3, PLAYER_TYPE, "Ace", 50);
        Yard_FreeHighScoreTable(set);
        Build(3, 2);
        g_players[1].participation = 0;
        g_yardContext.startCountdown = 0;
        g_yardContext.players[0].finished = 1, g_yardContext.players[0].finishSeconds = c.seconds;
        Clock(c.seconds + 4);
        Yard_UpdateChallengeProgressAndScoring(8);
        EXPECT_EQ(g_yardFinishPlacementResultCode, c.code) << c.seconds;
        set = Yard_LoadHighScoreTable();
        const YardHighScoreTable *t = Yard_FindCraftScoreTableByObjectType(PLAYER_TYPE, set);
        ASSERT_NE(t, nullptr);
        for (int32_t k = 0; k < YARD_SCORE_ENTRIES; k++) EXPECT_NE(t->times[3][k], c.seconds) << "nothing entered";
        Yard_FreeHighScoreTable(set);
        g_flightMissionEndPending = 0;
        TearDown();
    }
}

// The smelting room's side point and outlet, and the centrifuge's centre point, decide around
// their boundaries.
TEST_F(YardCourse, StageRulesMeasureFromModelPoints)
{
    Build(4);
    const int32_t room = g_yardContext.smeltingRoomSlot, spin = g_yardCentrifugeObjIdx;
    int32_t side[3], outlet[3], centre[3];
    Yard_ObjectPointInWorld(room, YARD_POINT_SIDE, side);
    Yard_ObjectPointInWorld(room, YARD_POINT_OUTLET, outlet);
    Yard_ObjectPointInWorld(spin, YARD_POINT_CENTRE, centre);
    g_gameConfig.yard_lod[0] = 20;
    struct Case {
        int32_t stage;
        uint16_t type;
        const int32_t *from;
        int32_t dx, shown;
        uint8_t detail;
    } cases[] = {
        {4, YARD_ACCEL_RING, side, 18432, 1, 20},      {4, YARD_ACCEL_RING, side, 18433, 0, 20},
        {4, YARD_ACCEL_RING2, side, 18433, 0, 20},     {4, YARD_TUBE_STRAIGHT, outlet, 32768, 1, 20},
        {4, YARD_TUBE_STRAIGHT, outlet, 32769, 0, 20}, {6, YARD_ACCEL_RING, centre, 40960, 1, 10},
        {6, YARD_ACCEL_RING, centre, 40961, 0, 10},    {6, YARD_ACCEL_RING3, centre, 4096, 1, 1},
        {6, YARD_ACCEL_RING3, centre, 4097, 0, 1},     {6, YARD_ASTEROID02, centre, 0x4800, 1, 20},
        {6, YARD_ASTEROID02, centre, 0x4801, 0, 20},
    };
    const int32_t probe = g_yardAdvancedCourseTubeFirstObjIdx;  // a tube slot within the first five
    for (const Case &c : cases) {
        g_yardContext.players[0].stage = c.stage;
        g_gameConfig.yard_lod[0] = c.detail;
        ObjectSlot saved = table[probe];
        table[probe].objectType = c.type;
        table[probe].worldX = c.from[0] + c.dx, table[probe].worldY = c.from[1], table[probe].worldZ = c.from[2];
        table[CRAFT].worldX = table[probe].worldX, table[CRAFT].worldY = table[probe].worldY;
        table[CRAFT].worldZ = table[probe].worldZ;
        EXPECT_EQ(Yard_ShouldRenderChallengeObject(probe), c.shown)
            << "stage " << c.stage << " type " << c.type << " at " << c.dx;
        table[probe] = saved;
    }
    EXPECT_EQ(Yard_IsObjectTypeVisibleForCurrentCourseState(YARD_ASTEROID02), 1) << "no distances";
    g_gameConfig.yard_lod[0] = 2;
    EXPECT_EQ(Yard_IsObjectTypeVisibleForCurrentCourseState(YARD_TUBE_UP), 0);
}

// The compactor of mode 4 with jaws (meshes 1-4) and a sixth mesh: it opens in 50-tick quanta to
// its open positions, closes on seven caught chunks (not on six), takes mesh 5 back to rest in one
// closing quantum, and 200 ticks after closing crushes its chunks and lets in a junk block.
TEST_F(YardCourse, TheCompactorOpensInQuantaAndCrushesWhatItCaught)
{
    Model(YARD_COMPACTOR, 6);
    ModelMesh_FillObjectTypeMeshCacheRow(YARD_COMPACTOR);
    Build(4);
    YardContext *y = &g_yardContext;
    CraftRecord *c = table[y->compactorSlot].mobileObject->craft;
    ASSERT_EQ(ModelMesh_GetCount(YARD_COMPACTOR), 6);
    ASSERT_EQ(y->compactorState, 1) << "built opening";
    Yard_UpdateCompactorCycle(49);
    EXPECT_EQ(c->meshRotation[1], 0) << "no whole quantum yet";
    Yard_UpdateCompactorCycle(1 + 50 * 2);
    EXPECT_EQ(c->meshRotation[1], 3);
    EXPECT_EQ(c->meshRotation[2], 3);
    Yard_UpdateCompactorCycle(50 * 80);
    const uint8_t open[6] = {0, 32, 64, 32, 32, 0};
    for (int n = 0; n < 6; n++) EXPECT_EQ(c->meshRotation[n], open[n]) << "mesh " << n;
    EXPECT_EQ(y->compactorState, 2);

    const int32_t junk_before = y->junkBlocksInUse;
    for (int k = 0; k < y->rubbleInUse; k++) y->rubble[k].state = k < 6 ? 3 : 1;
    Yard_UpdateCompactorCycle(50);
    EXPECT_EQ(y->compactorState, 2) << "six caught chunks keep it open";
    y->rubble[6].state = 3;
    const int32_t caught = y->rubble[0].slot;
    Yard_UpdateCompactorCycle(50);
    ASSERT_EQ(y->compactorState, 3) << "seven close it";
    c->meshRotation[5] = 9;
    Yard_UpdateCompactorCycle(50);
    EXPECT_EQ(c->meshRotation[5], 0) << "a mesh past the jaws rests in one quantum";
    EXPECT_EQ(c->meshRotation[2], 63);
    Yard_UpdateCompactorCycle(50 * 70);
    EXPECT_EQ(c->meshRotation[1] | c->meshRotation[2] | c->meshRotation[3] | c->meshRotation[4], 0);
    ASSERT_EQ(y->compactorState, 0);
    EXPECT_EQ(y->compactorOpenTimer, 200);
    Yard_UpdateCompactorCycle(150);
    EXPECT_EQ(y->compactorState, 0) << "50 ticks still to wait";
    EXPECT_GE(table[caught].objectType, YARD_JUNK_FIRST);
    Yard_UpdateCompactorCycle(50);
    EXPECT_EQ(y->compactorState, 1);
    EXPECT_FALSE(table[caught].objectType >= YARD_JUNK_FIRST && table[caught].objectType <= YARD_JUNK_LAST)
        << "the caught chunks are crushed";
    EXPECT_EQ(y->rubble[0].state, 0);
    EXPECT_EQ(y->rubble[7].state, 1) << "a chunk not caught is left";
    EXPECT_EQ(y->junkBlocksInUse, junk_before + 1) << "a junk block is let in";
}

// Mode 3 stops running the compactor once it is open, even with chunks caught.
TEST_F(YardCourse, InMode3TheCompactorStaysOpen)
{
    Build(3);
    g_yardContext.startCountdown = 0;
    Clock(20);
    g_yardContext.compactorState = 2;
    g_yardContext.rubbleInUse = 8;
    for (int k = 0; k < 8; k++) g_yardContext.rubble[k].state = 3;
    for (int k = 0; k < 40; k++) Yard_UpdateChallengeTick(50);
    EXPECT_EQ(g_yardContext.compactorState, 2);
}

// Alone the chute starts with 20 chunks; the spawner takes a freed slot first and appends only
// while fewer than the spawn limit − 1 are in use; a chunk whose object went frees its slot.
TEST_F(YardCourse, TheChuteRefillsFreedSlotsAndAppendsBelowItsLimit)
{
    Build(4);
    YardContext *y = &g_yardContext;
    ASSERT_EQ(y->rubbleInUse, 20);
    y->rubble[3].state = 0;
    Yard_UpdatePeriodicRubbleSpawner(2999);
    EXPECT_EQ(y->rubble[3].state, 0) << "every 3,000 ticks";
    Yard_UpdatePeriodicRubbleSpawner(1);
    EXPECT_EQ(y->rubble[3].state, 1);
    EXPECT_EQ(y->rubbleInUse, 20);
    Yard_UpdatePeriodicRubbleSpawner(3000);
    EXPECT_EQ(y->rubbleInUse, 20) << "none free and 20 in use: no more";

    y->rubbleInUse = 18;
    Yard_UpdatePeriodicRubbleSpawner(3000);
    EXPECT_EQ(y->rubbleInUse, 19) << "appended below the limit less one";
    Yard_UpdatePeriodicRubbleSpawner(3000);
    EXPECT_EQ(y->rubbleInUse, 19);

    table[y->rubble[5].slot].objectType = 0;
    Yard_UpdateRubbleChunkMotion(8);
    EXPECT_EQ(y->rubble[5].state, 0) << "its object was removed";
}

// Chunks: one drawn to the compactor is caught within 499 of the drawing point and stops; one
// caught but outside the box is let go again at drift speed 100.
TEST_F(YardCourse, RubbleIsCaughtAtTheDrawingPointAndLetGoOutsideTheBox)
{
    Build(4);
    YardContext *y = &g_yardContext;
    int32_t point[3];
    Yard_ObjectPointInWorld(y->compactorSlot, YARD_POINT_MARKER0 + 1, point);
    ObjectSlot *o = &table[y->rubble[0].slot];
    MobileObject *m = o->mobileObject;
    memset(m->spinPivot, 0, sizeof m->spinPivot);
    y->rubble[0].state = 2;
    o->worldX = point[0] + 300, o->worldY = point[1], o->worldZ = point[2];
    Yard_UpdateRubbleChunkMotion(8);
    EXPECT_EQ(y->rubble[0].state, 3);
    EXPECT_EQ(m->driftActive, 0);
    EXPECT_EQ(m->driftSpeed, 0);
    EXPECT_EQ(m->spinRate, 0);
    o->worldX = point[0] + 100000;
    Yard_UpdateRubbleChunkMotion(8);
    EXPECT_EQ(y->rubble[0].state, 2);
    EXPECT_EQ(m->driftActive, 1);
    EXPECT_EQ(m->driftSpeed, 100);
}

// A junk block let out of the open compactor speeds up to 30 and, never touching the compactor,
// keeps sliding.
TEST_F(YardCourse, AJunkBlockClearOfTheCompactorKeepsSliding)
{
    Build(4);
    YardContext *y = &g_yardContext;
    ASSERT_GE(y->junkBlocksInUse, 1);
    YardTrackedBlock *b = &y->junkBlocks[0];
    ASSERT_EQ(b->state, 1) << "waiting in the compactor";
    ObjectSlot *o = &table[b->slot];
    o->worldX += 200000, o->worldY += 200000;
    o->mobileObject->prevWorldPos[0] = o->worldX, o->mobileObject->prevWorldPos[1] = o->worldY;
    o->mobileObject->prevWorldPos[2] = o->worldZ;
    Yard_UpdateSmeltingJunkStates(8);
    EXPECT_EQ(b->state, 1) << "the compactor is not open";
    y->compactorState = 2;
    for (int k = 0; k < 10; k++) Yard_UpdateSmeltingJunkStates(8);
    EXPECT_EQ(b->state, 2);
    EXPECT_EQ(o->mobileObject->driftSpeed, 30);
    EXPECT_EQ(o->mobileObject->driftDir[0], -32767);

    // Slid back into the compactor, it hits it, goes back to where it was and rises.
    const ObjectSlot *jaws = &table[y->compactorSlot];
    o->mobileObject->prevWorldPos[0] = jaws->worldX + 2000, o->mobileObject->prevWorldPos[1] = jaws->worldY;
    o->mobileObject->prevWorldPos[2] = jaws->worldZ;
    o->worldX = jaws->worldX, o->worldY = jaws->worldY, o->worldZ = jaws->worldZ;
    Yard_UpdateSmeltingJunkStates(8);
    EXPECT_EQ(b->state, 3);
    EXPECT_EQ(o->mobileObject->driftDir[1], 32767);
    EXPECT_EQ(o->worldX, jaws->worldX + 2000);
}

// Steering: the heading turns by 18 units a tick within a quarter turn, by 36 beyond, the short
// way round past a half turn; aimed within 4,608 on both angles the object speeds up, else slows.
TEST_F(YardCourse, SteeringTurnsTheShortWayAndSpeedsUpOnceAimed)
{
    Build(0);
    const int32_t s = 300;
    struct Case {
        int32_t x, y;    // the point, in the plane of the object
        uint16_t yaw;    // the object's heading before
        int32_t turn;    // the heading's change
        uint16_t speed;  // after one step of rate 4 from speed 50
    } cases[] = {
        {0, 0, 0, 0, 0},  // filled below from the point's own heading
    };
    (void)cases;
    place(s, YARD_JUNK_BLOCK, 21, 0, 0, 0);
    give_mobile(s);
    ObjectSlot *o = &table[s];
    auto steer = [&](uint16_t yaw, int32_t px, int32_t py) {
        o->yaw = yaw, o->pitch = 0x4000;
        o->mobileObject->speed = 50;
        o->mobileObject->driftSpeed = 0;
        Yard_SteerTrackedObjectTowardPoint(s, px, py, 0, 4);
        return (int32_t)(int16_t)(uint16_t)(o->yaw - yaw);
    };
    trig2_ctop(10000, 0, 0);
    const uint16_t east = trig2_xyangle;
    EXPECT_EQ(steer(east, 10000, 0), 0) << "already on it";
    EXPECT_EQ(o->mobileObject->speed, 54) << "aimed: faster";
    EXPECT_EQ(steer((uint16_t)(east - 0x3000), 10000, 0), 72) << "within a quarter turn: 18 a tick";
    EXPECT_EQ(o->mobileObject->speed, 46) << "not aimed: slower";
    EXPECT_EQ(steer((uint16_t)(east - 0x6000), 10000, 0), 144) << "beyond: 36 a tick";
    EXPECT_EQ(steer((uint16_t)(east + 0x9000), 10000, 0), 144) << "past a half turn the short way round";
    EXPECT_EQ(steer((uint16_t)(east - 0x20), 10000, 0), 0x20) << "never past the point's heading";
    EXPECT_EQ(g_approxDist, (int32_t)collide_roughdistance3d(10000, 0, 0));
}

static const std::vector<int> k_roomMeshes = k_courseMachines[1].kinds;
static const std::vector<int> k_ringMeshes = k_courseMachines[3].kinds;

// Steps from a saved record, world and random state repeat the same record byte for byte over
// 450 steps of the whole machinery, in a plain flight and while re-simulating.
TEST_F(YardCourse, StepsRepeatFromASavedRecord)
{
    Model(YARD_SMELTING_ROOM, 11, k_roomMeshes, 3, 8);
    Model(YARD_CENTRIFUGE, 14);
    Model(YARD_ACCEL_RING2, 5, k_ringMeshes);
    Model(YARD_ACCEL_RING3, 5, k_ringMeshes);
    for (int32_t t : {YARD_SMELTING_ROOM, YARD_CENTRIFUGE, YARD_ACCEL_RING2, YARD_ACCEL_RING3})
        ModelMesh_FillObjectTypeMeshCacheRow(t);
    Build(4);
    g_yardContext.startCountdown = 0;
    Clock(20);
    g_yardContext.players[0].stage = 4;  // in the smelting room: the turrets fire
    static CourseWorldCopy world;
    world.Keep();
    const YardContext saved = g_yardContext;
    int32_t *flags[] = {&g_yardStartMessageShown,     &g_yardFinishMessageShown,  &g_yardStopCheatingMessageShown,
                        &g_yardAlmostDoneHintShown,   &g_yardCompactorHintShown,  &g_yardWatchLasersHintShown,
                        &g_yardDontStayLongHintShown, &g_yardChallengeEventTimer, &g_yardBotrixBumpSfxTimer};
    int32_t saved_flags[9];
    for (int k = 0; k < 9; k++) saved_flags[k] = *flags[k];
    const uint32_t seed = GameRand_GetPrimarySeed(), seed2 = GameRand_GetSecondarySeed();
    auto run = [&](int resim) {
        world.PutBack();
        g_yardContext = saved;
        for (int k = 0; k < 9; k++) *flags[k] = saved_flags[k];
        Math_SeedRandom(seed);
        GameRand_SetSecondarySeed(seed2);
        g_flightSimSideEffectsSuppressed = (uint8_t)resim;
        for (int k = 0; k < 450; k++) {
            table[CRAFT].mobileObject->containingObject =
                k < 300 ? g_yardContext.smeltingRoomSlot : g_yardContext.checkpoints[1][k % 30].objectSlot;
            Yard_UpdateChallengeTick(8);
        }
        g_flightSimSideEffectsSuppressed = 0;
        return g_yardContext;
    };
    for (int resim = 0; resim < 2; resim++) {
        const YardContext first = run(resim);
        EXPECT_NE(memcmp(&first, &saved, sizeof first), 0) << "the machinery moved";
        const YardContext again = run(resim);
        EXPECT_EQ(memcmp(&first, &again, sizeof first), 0) << "re-simulating " << resim;
    }
    EXPECT_EQ(Count(301, 301) > 0, true) << "the turrets fired";
}

// The smelting room: in graded mode meshes 3-8 turn by 7q ... 2q, in uniform mode by q; two bolts a
// quantum from turrets 3 → 8 → 3; a turret whose gate mesh is shot away keeps turning but never
// fires; a racer 7,167 from the muzzle in the window is aimed at, one 7,168 away is not.
TEST_F(YardCourse, TheSmeltingRoomTurnsItsTurretsAndFiresThroughItsGates)
{
    Model(YARD_SMELTING_ROOM, 11, k_roomMeshes, 3, 8);
    ModelMesh_FillObjectTypeMeshCacheRow(YARD_SMELTING_ROOM);
    Build(4);
    YardContext *y = &g_yardContext;
    const int32_t room = y->smeltingRoomSlot;
    CraftRecord *c = table[room].mobileObject->craft;
    ASSERT_EQ(y->smeltingTurretMode, 1);
    ASSERT_EQ(c->componentHp[2], 20);
    ASSERT_EQ(c->componentHp[10], 20);
    auto bolts = [] { return Count(301, 301); };
    Yard_UpdateSmeltingRoomTurrets(39);
    EXPECT_EQ(bolts(), 0) << "no whole quantum yet";
    Yard_UpdateSmeltingRoomTurrets(1 + 80);
    for (int n = 3; n <= 8; n++) EXPECT_EQ(c->meshRotation[n], (10 - n) * 3) << "graded, mesh " << n;
    EXPECT_EQ(bolts(), 2) << "two shots a step";
    EXPECT_EQ(y->smeltingTurretCounter, 5);
    EXPECT_EQ(c->weapon[1].lastMesh, 4) << "turret 4 fired from laser slot 1";
    y->smeltingTurretMode = 2;
    Yard_UpdateSmeltingRoomTurrets(40);
    for (int n = 3; n <= 8; n++) EXPECT_EQ(c->meshRotation[n], (10 - n) * 3 + 1) << "uniform, mesh " << n;
    EXPECT_EQ(y->smeltingTurretCounter, 7);
    Yard_UpdateSmeltingRoomTurrets(40);
    EXPECT_EQ(y->smeltingTurretCounter, 3) << "after 8 comes 3";
    EXPECT_EQ(bolts(), 6);

    // Gate mesh 10 shot away: turrets 6-8 keep turning, only 3-5 fire.
    c->componentHp[10] = 0;
    const uint8_t before = c->meshRotation[7];
    for (int n = 3; n <= 8; n++) c->weapon[n - 3].lastMesh = 0;
    for (int k = 0; k < 3; k++) Yard_UpdateSmeltingRoomTurrets(40);  // turrets 4 … 8, 3
    EXPECT_EQ(bolts(), 6 + 3);
    for (int n = 3; n <= 8; n++) EXPECT_EQ(c->weapon[n - 3].lastMesh, n <= 5 ? n : 0) << "turret " << n;
    EXPECT_EQ(c->meshRotation[7], (uint8_t)(before + 3));
    c->componentHp[2] = 0;
    Yard_UpdateSmeltingRoomTurrets(400);
    EXPECT_EQ(bolts(), 9) << "both gates down: silent";

    // Every projectile slot taken: no shot, and the turrets still count on.
    c->componentHp[2] = c->componentHp[10] = 20;
    std::vector<int32_t> taken;
    for (uint16_t s; (s = Object_AllocSlotForGenus(7)) != 0xFFFF && taken.size() < WORLD_SLOTS;) {
        table[s].objectType = 280;
        taken.push_back(s);
    }
    const int32_t counter = y->smeltingTurretCounter;
    Yard_UpdateSmeltingRoomTurrets(40);
    EXPECT_EQ(bolts(), 9) << "no free projectile slot";
    EXPECT_NE(y->smeltingTurretCounter, counter);
    for (int32_t s : taken) table[s].objectType = 0;

    // Aiming: the racer straight along the turret's window, just in and just out of reach.
    c->componentHp[2] = c->componentHp[10] = 20;
    y->smeltingTurretMode = 0;
    const ObjectSlot *r = &table[room];
    const int32_t dirs[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    int dir = -1;
    for (int k = 0; k < 6 && dir < 0; k++)
        if (abs((int32_t)trig2_ctop(dirs[k][0], dirs[k][1], dirs[k][2]) - 0x8000) <= 4351) dir = k;
    ASSERT_GE(dir, 0);
    y->smeltingTurretMode = 3;  // no turning: the muzzle stays on the room's centre
    for (int32_t reach : {7167, 7168}) {
        ObjectSlot *me = &table[CRAFT];
        me->worldX = r->worldX + dirs[dir][0] * reach, me->worldY = r->worldY + dirs[dir][1] * reach;
        me->worldZ = r->worldZ + dirs[dir][2] * reach;
        me->mobileObject->speed = 0;
        for (int32_t s = 0; s < WORLD_SLOTS; s++)
            if (table[s].objectType == 301) table[s].objectType = 0;
        Yard_UpdateSmeltingRoomTurrets(40);
        int32_t shot = -1;
        for (int32_t s = 0; s < WORLD_SLOTS && shot < 0; s++)
            if (table[s].objectType == 301) shot = s;
        ASSERT_GE(shot, 0) << reach;
        const ObjectSlot *b = &table[shot];
        EXPECT_EQ(b->genus, 7);
        EXPECT_EQ(b->mobileObject->speed, 400);
        EXPECT_EQ(b->mobileObject->ownerSlot, room);
        EXPECT_EQ(b->mobileObject->originType, YARD_SMELTING_ROOM);
        if (reach == 7167) {
            EXPECT_EQ(b->pitch, trig2_ctop(dirs[dir][0], dirs[dir][1], dirs[dir][2])) << "at the racer";
        } else {
            EXPECT_EQ(b->yaw, r->yaw) << "along the room";
            EXPECT_EQ(b->pitch, (uint16_t)(r->pitch + 0x4000));
        }
    }
}

// The centrifuge: arm 0 waits 5 quanta, then extends mesh 8 to 54 and spins up; arm 1 starts
// spinning at 4.0 and spins down held at 200 until its spin byte (mesh 4) reaches 231, then at 50,
// and at rest drops a molten block at its spawn point and retracts.
TEST_F(YardCourse, TheCentrifugeSpinsItsArmsAndDropsMoltenBlocks)
{
    Model(YARD_CENTRIFUGE, 14);
    ModelMesh_FillObjectTypeMeshCacheRow(YARD_CENTRIFUGE);
    Build(4);
    YardContext *y = &g_yardContext;
    CraftRecord *c = table[g_yardCentrifugeObjIdx].mobileObject->craft;
    YardCentrifugeArm *a0 = &y->centrifugeArms[0], *a1 = &y->centrifugeArms[1];
    ASSERT_EQ(a1->state, 3);
    EXPECT_EQ(a1->speed, 4.0f);
    for (int k = 0; k < 4; k++) Yard_UpdateCentrifugeMechanisms(10);
    EXPECT_EQ(a0->state, 0) << "timer 5: still idle";
    EXPECT_EQ(a1->state, 4) << "spinning down";
    Yard_UpdateCentrifugeMechanisms(10);
    EXPECT_EQ(a0->state, 1);
    int held = 0, below = 0;
    for (int k = 0; k < 4000 && a1->state == 4; k++) {
        const uint8_t spin = c->meshRotation[4];
        Yard_UpdateCentrifugeMechanisms(10);
        if (a1->state != 4) break;
        if (spin < 231) {
            EXPECT_EQ(a1->speed, 200.0f) << "held at 200 below byte 231";
            held++;
        } else {
            EXPECT_GE(a1->speed, 50.0f);
            below += a1->speed < 200.0f;
        }
    }
    EXPECT_GT(held, 0);
    EXPECT_GT(below, 0) << "past byte 231 it slows below 200";
    ASSERT_EQ(a1->state, 5);
    EXPECT_EQ(c->meshRotation[4], 0);
    ASSERT_EQ(y->moltenBlocksInUse, 1);
    const YardTrackedBlock *b = &y->moltenBlocks[0];
    EXPECT_EQ(b->state, 1);
    EXPECT_EQ(table[b->slot].objectType, YARD_MOLTEN_BLOCK);
    EXPECT_EQ(table[b->slot].worldX, g_yardCentrifugeMoltenBlockSpawnWorldX[1]);
    EXPECT_EQ(table[b->slot].mobileObject->driftDir[2], 32767);
    EXPECT_EQ(a0->state >= 2, true) << "arm 0 spun up meanwhile";
    EXPECT_EQ(c->meshRotation[8], 54) << "its extension mesh out";
    for (int k = 0; k < 60; k++) Yard_UpdateCentrifugeMechanisms(10);
    EXPECT_EQ(c->meshRotation[7], 0) << "arm 1 retracted";
    EXPECT_EQ(a1->state, 0);

    // No more than 19 blocks in use.
    y->moltenBlocksInUse = 19;
    for (int k = 0; k < 19; k++) y->moltenBlocks[k].state = 3;
    a1->state = 4, a1->speed = 50, a1->acceleration = 0, a1->angle = 255 * 256 + 250, c->meshRotation[4] = 255;
    Yard_UpdateCentrifugeMechanisms(10);
    EXPECT_EQ(a1->state, 5);
    EXPECT_EQ(y->moltenBlocksInUse, 19) << "a 20th block is not dropped";
}

// Molten blocks: within 7,999 of the centrifuge's centre a rising block starts along the side-2
// checkpoints (not at 8,000); it changes to frames 2 and 3 after checkpoints 9 and 19, heads for
// the container after 29 and is removed past the container's marker point 1.
TEST_F(YardCourse, AMoltenBlockFollowsTheSide2RingsIntoTheContainer)
{
    Build(4);
    YardContext *y = &g_yardContext;
    const int32_t s = Yard_SpawnObjectAtWorldPos(YARD_MOLTEN_BLOCK, 0, 0, 0, 0, 0x4000);
    ASSERT_NE(s, 0xFFFF);
    y->moltenBlocksInUse = 1;
    YardTrackedBlock *b = &y->moltenBlocks[0];
    b->slot = s, b->state = 2;
    ObjectSlot *o = &table[s];
    int32_t centre[3];
    Yard_ObjectPointInWorld(g_yardCentrifugeObjIdx, YARD_POINT_CENTRE, centre);
    o->worldX = centre[0] + 8000, o->worldY = centre[1], o->worldZ = centre[2];
    Yard_UpdateCentrifugeContainerStates(8);
    EXPECT_EQ(b->state, 2) << "8,000 from the centre";
    o->worldX = centre[0] + 7999;
    Yard_UpdateCentrifugeContainerStates(8);
    ASSERT_EQ(b->state, 3);
    EXPECT_EQ(o->mobileObject->nodeSwitchIndex, 1);
    EXPECT_EQ(o->mobileObject->driftDecay, 12);
    for (int32_t n = 0; n < 30; n++) {
        const YardCheckpoint &k = y->checkpoints[1][n];
        o->worldX = k.x, o->worldY = k.y, o->worldZ = k.z;
        Yard_UpdateCentrifugeContainerStates(8);
        EXPECT_EQ(b->progress, n + 1);
        const uint8_t frame = n >= 19 ? 3 : n >= 9 ? 2 : 1;
        EXPECT_EQ(o->mobileObject->nodeSwitchIndex, frame) << "after checkpoint " << n;
    }
    ASSERT_EQ(b->state, 4);
    int32_t mouth[3], inside[3];
    Yard_ObjectPointInWorld(g_yardContainerGrandeObjIdx, YARD_POINT_MARKER0, mouth);
    Yard_ObjectPointInWorld(g_yardContainerGrandeObjIdx, YARD_POINT_MARKER0 + 1, inside);
    o->worldX = mouth[0], o->worldY = mouth[1], o->worldZ = mouth[2];
    Yard_UpdateCentrifugeContainerStates(8);
    ASSERT_EQ(b->state, 7);
    EXPECT_EQ(o->mobileObject->driftDir[0], -4096);
    EXPECT_EQ(o->mobileObject->driftActive, 1);
    o->worldX = inside[0] + 1;
    Yard_UpdateCentrifugeContainerStates(8);
    EXPECT_EQ(b->state, 7);
    EXPECT_EQ(o->mobileObject->driftSpeed, 2) << "doubling on cadence steps";
    o->worldX = inside[0] - 1;
    Yard_UpdateCentrifugeContainerStates(8);
    EXPECT_EQ(b->state, 0);
    EXPECT_EQ(o->objectType, 0) << "removed in the container";
}

// The launcher rings: the nearest racer within 7,999 of the next checkpoint's point is the
// target (8,000 is not), the launcher index cycles, the AccelRing3 fires its second launcher 3 ↔ 4;
// side 1 leaves a craft of three steps or fewer alone and fires nothing without launchers; a
// shot-away launcher stays silent alone and re-arms with two players once its timer ran out.
TEST_F(YardCourse, LauncherRingsFireAtRacersNearTheNextCheckpoint)
{
    Model(YARD_ACCEL_RING2, 5, k_ringMeshes);
    Model(YARD_ACCEL_RING3, 5, k_ringMeshes);
    ModelMesh_FillObjectTypeMeshCacheRow(YARD_ACCEL_RING2);
    ModelMesh_FillObjectTypeMeshCacheRow(YARD_ACCEL_RING3);
    Build(4);
    YardContext *y = &g_yardContext;
    ObjectSlot *me = &table[CRAFT];
    auto at = [&](const YardCheckpoint &k, int32_t dx) { me->worldX = k.x + dx, me->worldY = k.y, me->worldZ = k.z; };
    struct Case {
        int32_t side, ring, gap, age;
        int32_t target, index, second;
    } cases[] = {
        {2, 4, 7999, 0, CRAFT, 1, 3},  // taken as an AccelRing2: one launcher
        {2, 4, 8000, 0, 0xFFFF, 0, 3}, {1, 4, 7999, 4, CRAFT, 1, 3}, {1, 4, 7999, 3, 0xFFFF, 0, 3},  // too young
        {1, 4, 8000, 4, 0xFFFF, 0, 3},
    };
    const int32_t ring3 = y->checkpoints[1][4].objectSlot;
    table[ring3].objectType = YARD_ACCEL_RING2;
    for (const Case &c : cases) {
        YardCheckpoint *k = &y->checkpoints[c.side - 1][c.ring];
        k->launcherCooldown = 0, k->launcherIndex = 0, k->secondLauncherIndex = 3;
        CraftRecord *ring = table[k->objectSlot].mobileObject->craft;
        ring->weaponCount = 3;
        ASSERT_EQ(ring->componentHp[YARD_LAUNCHER_MESH], 2);
        at(*(k + 1), c.gap);
        me->mobileObject->link = (uint16_t)c.age;
        if (c.side == 2)
            Yard_UpdateAccelRingLaunchers(8);
        else
            Yard_UpdateSecondaryAccelRingLaunchers(8);
        EXPECT_EQ(k->launcherTarget, c.target) << c.side << " " << c.gap << " " << c.age;
        EXPECT_EQ(k->launcherIndex, c.index) << c.side << " " << c.gap;
        EXPECT_EQ(k->launcherCooldown, c.target == CRAFT ? 100 : 0);
    }

    // The AccelRing3's second launcher takes a racer near its own point: 3 → 4 → 3.
    table[ring3].objectType = YARD_ACCEL_RING3;
    YardCheckpoint *k = &y->checkpoints[1][4];
    ASSERT_EQ(table[k->objectSlot].objectType, YARD_ACCEL_RING3);
    at(*k, 100);
    for (int16_t want : {4, 3}) {
        k->launcherCooldown = 0;
        Yard_UpdateAccelRingLaunchers(8);
        EXPECT_EQ(k->secondLauncherIndex, want);
        EXPECT_EQ(k->launcherTarget, CRAFT);
    }
    k->launcherCooldown = 50;
    Yard_UpdateAccelRingLaunchers(8);
    EXPECT_EQ(k->launcherCooldown, 42) << "cooling";

    // Side 1 wraps its launcher index at the launcher count and fires nothing with none.
    YardCheckpoint *k1 = &y->checkpoints[0][8];
    CraftRecord *r1 = table[k1->objectSlot].mobileObject->craft;
    at(*(k1 + 1), 0);
    me->mobileObject->link = 10;
    r1->weaponCount = 2, k1->launcherIndex = 1, k1->launcherCooldown = 0;
    Yard_UpdateSecondaryAccelRingLaunchers(8);
    EXPECT_EQ(k1->launcherIndex, 0) << "wrapped at 2";
    r1->weaponCount = 0, k1->launcherCooldown = 0;
    Yard_UpdateSecondaryAccelRingLaunchers(8);
    EXPECT_EQ(k1->launcherTarget, 0xFFFF) << "no launchers";
    EXPECT_EQ(k1->launcherCooldown, 0);

    // Shot away: alone silent for good; with two players re-armed once the timer ran out.
    k = &y->checkpoints[1][8];
    CraftRecord *ring = table[k->objectSlot].mobileObject->craft;
    at(*(k + 1), 0);
    for (int32_t players : {1, 2}) {
        g_flightPlayerCount = players;
        ring->componentHp[YARD_LAUNCHER_MESH] = 0;
        ring->damageByPlayer[0] = 3;
        ring->ai.eventTimer = 50;
        k->launcherCooldown = 0, k->launcherTarget = 0xFFFF;
        Yard_UpdateAccelRingLaunchers(8);
        EXPECT_EQ(ring->componentHp[YARD_LAUNCHER_MESH], 0) << players << " timer running";
        ring->ai.eventTimer = 0;
        for (int s = 0; s < 3; s++) Yard_UpdateAccelRingLaunchers(8);
        EXPECT_EQ(ring->componentHp[YARD_LAUNCHER_MESH], players == 1 ? 0 : 2) << players;
        EXPECT_EQ((int32_t)ring->damageByPlayer[0], players == 1 ? 3 : 0) << players;
        EXPECT_EQ((int32_t)k->launcherTarget, players == 1 ? 0xFFFF : CRAFT) << players;
    }
}

// ---- The finish as the mission's record ----

// The mode's course for one or two racers, racer p flying for flight group p, the countdown over.
class CourseFinish : public World {
   protected:
    void TearDown() override
    {
        Flight_FreeWorldStateBuffers();
        memset(&g_yardContext, 0, sizeof g_yardContext);
        g_yardChallengeMode = 0;
        g_flightSimSideEffectsSuppressed = 0;
        g_flightMissionEndPending = 0;
        World::TearDown();
    }
    static void Open(int32_t mode, int32_t racers)
    {
        CourseWorld_Open(racers, mode, 5);
        mission_group(2, 1, 1);  // a group of the other team, which nobody flies
        for (int32_t p = 0; p < racers; p++) g_players[p].flightGroup = (uint16_t)p, table[p].flightGroup = (uint8_t)p;
        g_yardContext.startCountdown = 0;
    }
    // The racer's run as it stands on the step that finishes it: the last lap's end armed in
    // modes 0-2, the turn in modes 3 and 4, back at the chute's mouth in mode 5, Botrix
    // delivered in modes 6 and 7.
    static void AtTheFinish(int32_t mode, int32_t p)
    {
        YardPlayerProgress *r = &g_yardContext.players[p];
        if (mode <= 2) r->lapsRemaining = 1, r->checkpointsRemaining = 0, r->nextCheckpointSide = 1;
        if (mode <= 2) r->nextCheckpointIndex = 0;
        if (mode >= 3 && mode <= 5) r->turned = 1;
        if (mode == 5) r->backAtMouth = 1;
        if (mode >= 6) r->delivered = 1;
    }
    // One race step at the mission clock's second.
    static void Step(int32_t seconds)
    {
        g_missionElapsedClock.hours = 0;
        g_missionElapsedClock.minutes = (uint8_t)(seconds / 60);
        g_missionElapsedClock.seconds = (uint8_t)(seconds % 60);
        Yard_UpdateChallengeProgressAndScoring(8);
    }
    // The groups' record, group by group: 0 for none, else the seconds.
    static std::vector<int32_t> Record()
    {
        std::vector<int32_t> v;
        const MissionRuntimeState *rs = &g_missionFlightRuntimeState;
        for (int32_t g = 0; g < MISSION_MAX_FLIGHT_GROUPS; g++) {
            EXPECT_EQ(rs->groupFinished[g] != 0, rs->groupFinishSeconds[g] != 0) << "group " << g;
            v.push_back(rs->groupFinished[g] ? rs->groupFinishSeconds[g] : 0);
        }
        return v;
    }
    static std::vector<int32_t> Expected(int32_t group0, int32_t group1)
    {
        std::vector<int32_t> v(MISSION_MAX_FLIGHT_GROUPS, 0);
        v[0] = group0, v[1] = group1;
        return v;
    }
};

// Each finisher's group gets the mission clock's seconds and the flag, once: a later step past
// the finish keeps the first time, a racer who never finishes leaves the group's entry 0, and the
// other groups are untouched. The second racer finishes first, two seconds before the first.
TEST_F(CourseFinish, EachFinishersGroupGetsTheMissionClockOnce)
{
    struct Case {
        int32_t racers;
        int first_finishes, second_finishes;
    } cases[] = {{1, 1, 0}, {2, 1, 1}, {2, 0, 1}, {2, 1, 0}};
    for (int32_t mode = 0; mode < 8; mode++) {
        for (const Case &c : cases) {
            SetUp();
            SCOPED_TRACE("mode " + std::to_string(mode) + ", " + std::to_string(c.racers) + " racers, finishing " +
                         std::to_string(c.first_finishes) + std::to_string(c.second_finishes));
            Open(mode, c.racers);
            Step(124);
            EXPECT_EQ(Record(), Expected(0, 0)) << "nobody finished yet";
            if (c.second_finishes) AtTheFinish(mode, 1);
            Step(125);
            if (c.first_finishes) AtTheFinish(mode, 0);
            Step(127);
            const std::vector<int32_t> finished = Expected(c.first_finishes ? 127 : 0, c.second_finishes ? 125 : 0);
            EXPECT_EQ(Record(), finished);
            if (c.first_finishes) AtTheFinish(mode, 0);
            if (c.second_finishes) AtTheFinish(mode, 1);
            Step(128);
            EXPECT_EQ(Record(), finished) << "a second pass keeps the first times";
            TearDown();
        }
    }
}

// The finish record travels in the world state: restored it repeats both arrays byte for byte,
// and re-simulating a step from it (as rollback does) writes no finish again.
TEST_F(CourseFinish, TheWorldStateKeepsTheFinishAndReSimulationWritesNoneAgain)
{
    Open(3, 2);
    AtTheFinish(3, 0);
    Step(125);
    ASSERT_EQ(Record(), Expected(125, 0));
    ASSERT_NE(Flight_AllocWorldStateBuffers(), nullptr);
    ASSERT_GT(Flight_SaveWorldState(), 0);
    MissionRuntimeState *rs = &g_missionFlightRuntimeState;
    int32_t seconds[MISSION_MAX_FLIGHT_GROUPS];
    uint8_t flags[MISSION_MAX_FLIGHT_GROUPS];
    memcpy(seconds, rs->groupFinishSeconds, sizeof seconds);
    memcpy(flags, rs->groupFinished, sizeof flags);
    memset(rs->groupFinishSeconds, 0x5A, sizeof rs->groupFinishSeconds);
    memset(rs->groupFinished, 7, sizeof rs->groupFinished);
    ASSERT_EQ(Flight_RestoreWorldState(), 1);
    EXPECT_EQ(memcmp(seconds, rs->groupFinishSeconds, sizeof seconds), 0);
    EXPECT_EQ(memcmp(flags, rs->groupFinished, sizeof flags), 0);
    g_flightSimSideEffectsSuppressed = 1;
    AtTheFinish(3, 0), AtTheFinish(3, 1);
    Step(127);
    g_flightSimSideEffectsSuppressed = 0;
    EXPECT_EQ(Record(), Expected(125, 0)) << "the re-simulated step finishes nobody";
    Step(128);
    EXPECT_EQ(Record(), Expected(125, 128)) << "the live step finishes the second racer";
}

}  // namespace
