// The cockpit instruments on small craft records: radar blips, the reticle and its lock colour,
// the charge display, the shield, beam and pip gauges, the warhead counts, the threat scan with
// its callouts and missile flash, and the off-screen target arrow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "audio/fsfx.h"
#include "classic_render/renderer.h"
#include "combat/laser.h"
#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "flight/flight_light.h"
#include "flight/flight_palette.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "host/runtime/host_clock.h"
#include "hud/hud.h"
#include "hud/hud_instruments.h"
#include "support/flight_world.h"

namespace {

using namespace flight_world;

// Filled by the hooks that SetUp installs. It keeps growing across draws, so a test that wants the
// result of one draw out of several clears it first, or the earlier quads count as well.
std::vector<HudArtDrawn> drawn;
// Copies the record by value, so what was drawn can still be looked up after the draw call has
// returned.
void Observe(const HudArtDrawn *art) { drawn.push_back(*art); }
std::vector<std::string> trace;
void Note(const char *name) { trace.push_back(name); }
std::vector<FlightPoint> points;
// Appends the whole batch, so points.size() is the total over however many calls one radar draw
// makes.
void Points(const FlightPoint *b, uint16_t n) { points.insert(points.end(), b, b + n); }
int32_t markers;
void Marker(void) { ++markers; }

int loaded_model;  // stands for a loaded model: the instruments only ask whether one exists

// Blip() places its craft as type 11, so the list flag it sets there leaves the player's own type
// alone.
enum { PLAYER = 0, CRAFT_TYPE = 10 };

class HudInstruments : public World {
   protected:
    PlayerRecord *p = nullptr;
    CraftRecord *c = nullptr;
    // gtest builds a new fixture object for each test, but the vectors and the g_ variables are
    // global. Whatever an earlier test left in them has to be overwritten or dropped here.
    void SetUp() override
    {
        World::SetUp();
        open_world(128);
        g_useHardware3D = 1;
        g_flightHudScaleFactor = 1.0f;
        g_screenWidth = 640, g_screenHeight = 480;
        // Comes after the path flag, scale and screen size are set. What it builds depends on the
        // path: HudSoftwareTexts has to call it again after switching to software.
        Hud_InitHUD();
        drawn.clear(), trace.clear(), points.clear(), markers = 0;
        g_hudArtObserver = Observe;
        g_hudTraceHook = Note;
        g_flightDrawPointArrayFn = Points;
        g_flightDrawRadarTargetMarkerFn = Marker;
        c = craft_with_def(PLAYER, CRAFT_TYPE);
        p = fly(PLAYER);
        // -1 means no target; tests that need one store the slot number of a blip here.
        p->target = -1;
        g_modelTypeTable[CRAFT_TYPE].resource = &loaded_model;
        g_modelTypeTable[12].resource = &loaded_model;
        g_reticleCenterX = 320, g_reticleCenterY = 240;
        // The craft slots only: no projectile or scanned-object ranges.
        g_projectileObjectSlotStart = g_projectileObjectSlotEnd = 0;
        // Start and end are equal, so the range is empty, and 128 is the size given to open_world,
        // which puts it just past the last slot.
        g_objScanStart = g_regionStaticObjectSlotEnd = 128;
    }
    // Takes the hooks out before the world goes down, so nothing drawn later lands in these
    // vectors. The flash variables are reset here too, because the missile test starts a flash and
    // relies on its frame counter beginning at 0.
    void TearDown() override
    {
        g_hudArtObserver = nullptr;
        g_hudTraceHook = nullptr;
        g_flightDrawPointArrayFn = nullptr;
        g_flightDrawRadarTargetMarkerFn = nullptr;
        g_modelTypeTable[CRAFT_TYPE].resource = g_modelTypeTable[12].resource = nullptr;
        g_incomingMissileWarningFlashActive = 0;
        g_incomingMissileWarningFlashFrame = 0;
        World::TearDown();
    }
    // A quad is identified by its frame number, so this tells how often one picture was drawn. Art
    // drawn in another way is left out even if its frame number matches.
    int32_t Frames(int32_t frame) const
    {
        int32_t n = 0;
        for (const HudArtDrawn &a : drawn) n += a.how == HUD_ART_QUAD && a.frame == frame;
        return n;
    }
    // Gives the first match, or null when the picture was not drawn. The pointer leads into the
    // vector, so it is good only until the next draw or clear.
    const HudArtDrawn *Frame(int32_t frame) const
    {
        for (const HudArtDrawn &a : drawn)
            if (a.how == HUD_ART_QUAD && a.frame == frame) return &a;
        return nullptr;
    }
    // A craft of side `iff` on radar in the slot at (x, y, z) from the player.
    CraftRecord *Blip(int32_t slot, int32_t x, int32_t y, int32_t z, uint8_t iff = 2)
    {
        place(slot, 11, 0, x, y, z);
        CraftRecord *k = give_craft(slot);
        table[slot].mobileObject->iff = iff;
        // The flag belongs to type 11 as a whole, so the first blip sets it for later ones too.
        g_modelTypeTable[11].list_flags |= 1;
        return k;
    }
    // Writes only the first n mounts and does not rebuild the reticle lists. A test calls
    // Hud_SetupReticle() afterwards, and changes any mount kinds before that call, or the lists
    // still describe the old mounts.
    void Lasers(int32_t n, uint8_t kind = 1)
    {
        c->weaponCount = (uint8_t)n;
        for (int32_t i = 0; i < n; ++i) c->weapon[i].kind = kind, c->weapon[i].byte4 = 100;
    }
};

// ---------------------------------------------------------------- radar

TEST_F(HudInstruments, RadarRangeScoresPickTheTriple)
{
    Blip(5, 0, 0, 1000, 0);
    // The scores sit on both sides of each limit: 61083 still gives 63 and 61084 gives 62, then
    // 122166 still gives 62 and 122167 gives 61.
    const struct {
        int32_t score;
        uint16_t colour;
    } cases[] = {{61083, 63}, {61084, 62}, {122166, 62}, {122167, 61}};
    for (const auto &k : cases) EXPECT_EQ(Hud_RadarBlipColour(5, k.score), k.colour) << k.score;
    mobiles[5].motionClass = 1;  // a projectile blinks between two triples
    // The score stays 0 in both checks, so the change from 55 to 59 comes from the clock alone.
    g_missionElapsedClock.subSecond = 0;
    EXPECT_EQ(Hud_RadarBlipColour(5, 0), 55);
    g_missionElapsedClock.subSecond = 4;
    EXPECT_EQ(Hud_RadarBlipColour(5, 0), 59);
}

TEST_F(HudInstruments, AFullScopeDrawsFortySevenBlips)
{
    c->componentFlagsWorking = 0x180;
    // The craft flies along +y and the 50 blips stand at y 5000, so they all belong to the fore
    // scope. The count stops at 47 and the three left over add no points.
    for (int32_t s = 1; s <= 50; ++s) Blip(s, s * 10, 5000, 0);
    Hud_DrawRadarBlips();
    EXPECT_EQ(g_radarForeBlipCount, 47);
    EXPECT_EQ(points.size(), 47u) << "the 48th and later blips only overwrite the spare record";
    EXPECT_EQ(g_radarAftBlipCount, 0);
}

TEST_F(HudInstruments, TargetInStateThreeAndAbeamObjectsShowInFront)
{
    c->componentFlagsWorking = 0x180;
    // The craft flies along +y.
    CraftRecord *t = Blip(3, 0, 4000, 0);
    // Slots 3 and 4 have the same place and the same state. Being the target is the one
    // difference, and it keeps slot 3 visible.
    t->state = 3;
    Blip(4, 0, 4000, 0)->state = 3;  // not the target: hidden
    Blip(6, 3000, 0, 0);             // abeam: counts as in front
    Blip(7, 0, -4000, 0);            // behind
    p->target = 3;
    Hud_DrawRadarBlips();
    // The two in front are the target in slot 3 and the abeam craft in slot 6; slot 7 is the one
    // behind.
    EXPECT_EQ(g_radarForeBlipCount, 2);
    EXPECT_EQ(g_radarAftBlipCount, 1);
    EXPECT_EQ(markers, 1);
    EXPECT_NE(g_radarTargetMarkerDrawX, 0xFFFF);
    // The target has not moved, so only the hidden scope can remove its marker. 0xFFFF in both
    // coordinates is the value for no marker, and the switch is set back because it is global.
    g_hudElementEnabled[1] = 0;  // the fore scope hidden: no marker for the target in front
    markers = 0;
    Hud_DrawRadarBlips();
    g_hudElementEnabled[1] = 1;
    EXPECT_EQ(g_radarTargetMarkerDrawX, 0xFFFF);
    EXPECT_EQ(g_radarTargetMarkerDrawY, 0xFFFF);
    EXPECT_EQ(markers, 0);
    // 0x180 has lost its 0x100 bit here. The points of the two draws above are cleared first, so
    // an empty vector proves that this call drew none.
    c->componentFlagsWorking = 0x80;  // radar out: nothing moves
    points.clear();
    Hud_DrawRadarBlips();
    EXPECT_TRUE(points.empty());
}

// ---------------------------------------------------------------- reticle

TEST_F(HudInstruments, LookLimitIsFortyFourDegrees)
{
    // Angles are 16-bit with 65536 to the full turn, so a degree is about 182 units. 44 degrees is
    // 8008 and still shows the reticle, 45 degrees is 8190 and hides it, and the same limit holds
    // for negative pitch.
    const struct {
        int16_t yaw, pitch;
        int shown;
    } cases[] = {{0, 0, 1}, {44 * 182, 0, 1}, {45 * 182, 0, 0}, {0, -44 * 182, 1}, {0, -45 * 182, 0}};
    for (const auto &k : cases) {
        drawn.clear();
        p->headYaw = k.yaw, p->headPitch = k.pitch;
        Hud_DrawReticle3D();
        EXPECT_EQ(Frames(5), k.shown) << k.yaw << " " << k.pitch;
    }
}

TEST_F(HudInstruments, PairsLightOneOrTwoMounts)
{
    g_modelDefs[c->modelDefIndex].group_last[0] = 15;
    // At link 2 the lit entries are every second one, starting from `next`. With four lasers, next
    // 0 lights entries 0 and 2, and next 1 lights entries 1 and 3.
    struct Case {
        int32_t lasers, next;
        std::vector<int32_t> lit;
    } cases[] = {{2, 0, {1, 0}}, {2, 1, {0, 1}}, {4, 0, {1, 0, 1, 0}}, {4, 1, {0, 1, 0, 1}}};
    for (const Case &k : cases) {
        Lasers(k.lasers);
        Hud_SetupReticle();
        c->fireLink[0] = 2, c->groupFirstHardpoint[0] = (uint8_t)k.next;
        for (int32_t i = 0; i < k.lasers; ++i)
            EXPECT_EQ(Hud_LaserEntryReady(c, p, i, 1), k.lit[i]) << k.lasers << " lasers, entry " << i;
    }
    Lasers(2);
    Hud_SetupReticle();
    c->weapon[0].byte4 = 0;  // no charge: never ready
    // At link 3 charge decides for each entry by itself: entry 0 was just emptied and stays dark,
    // while entry 1 still has its 100 and lights.
    c->fireLink[0] = 3;
    EXPECT_EQ(Hud_LaserEntryReady(c, p, 0, 1), 0);
    EXPECT_EQ(Hud_LaserEntryReady(c, p, 1, 1), 1);
    p->weaponSelect = 1;  // the group not selected: only at link 4 and on the hardware reticle
    c->fireLink[0] = 4;
    // The last argument stands for the hardware reticle. Nothing else differs between these two
    // calls, yet 1 gives ready and 0 does not.
    EXPECT_EQ(Hud_LaserEntryReady(c, p, 1, 1), 1);
    EXPECT_EQ(Hud_LaserEntryReady(c, p, 1, 0), 0);
}

TEST_F(HudInstruments, MountListsStopAtSixteen)
{
    // Sixteen mounts of one kind fill the laser list to its end. The second round splits the same
    // mounts, 0 to 7 as lasers and 8 to 15 as warheads.
    c->weaponCount = 16;
    for (int32_t i = 0; i < 16; ++i) c->weapon[i].kind = 1;
    Hud_SetupReticle();
    EXPECT_EQ(g_reticleLaserHardpointCount, 16);
    for (int32_t i = 0; i < 16; ++i) c->weapon[i].kind = i < 8 ? 1 : 4;
    Hud_SetupReticle();
    EXPECT_EQ(g_reticleLaserHardpointCount, 8);
    EXPECT_EQ(g_reticleWarheadHardpointCount, 8);
    // The lists hold mount numbers, not positions in the list, so the first warhead entry is mount
    // 8.
    EXPECT_EQ(g_reticleWarheadHardpointIndices[0], 8);
    // This entry was in use after the first round, so -1 shows that setting up again also clears
    // the tail that is no longer needed.
    EXPECT_EQ(g_reticleLaserHardpointIndices[8], -1);
}

TEST_F(HudInstruments, AMountOnTheCentreAimsAtTheCentre)
{
    Lasers(1);
    memset(&g_modelDefs[c->modelDefIndex].rackHardpoints[0], 0, sizeof(ModelRackHardpoint));
    // With the mount at the craft's origin and the craft at the world's, no offset is left that
    // could move the aim point.
    table[PLAYER].worldX = table[PLAYER].worldY = table[PLAYER].worldZ = 0;
    memset(g_camMat, 0, sizeof g_camMat);  // every point projects onto the centre
    Hud_SetupReticle();
    EXPECT_EQ(g_reticleLaserAimPoints[0][0], g_reticleCenterX);
    EXPECT_EQ(g_reticleLaserAimPoints[0][1], g_reticleCenterY);
}

TEST_F(HudInstruments, LockColourByModel)
{
    p->warheadMode = 1, p->target = 3, p->lockState = 2;
    Blip(3, 0, 0, 4000);
    // In ARGB the three colours are yellow-green, orange and red. A craft that shares its model
    // with type 12 is still yellow-green at 353 and turns red at 354 with lockState 3. Another
    // craft is orange at 300 and red at 708, both with lockState 2.
    const struct {
        int type12;
        int16_t readiness;
        uint8_t state;
        uint32_t colour;
    } cases[] = {
        {1, 100, 2, 0xFFC8FF00}, {1, 353, 2, 0xFFC8FF00}, {1, 354, 3, 0xFFFF0000},
        {0, 300, 2, 0xFFFF9B00}, {0, 708, 2, 0xFFFF0000}, {0, 0, 2, 0xFFC8FF00},
    };
    for (const auto &k : cases) {
        // The table entry changes and not the craft, so one craft plays both models: its own index
        // makes type 12 match, and 0xFFFF makes it differ.
        g_modelTypeTable[12].model_def = k.type12 ? c->modelDefIndex : 0xFFFF;
        c->lockTimer = k.readiness;
        p->lockState = k.state;
        drawn.clear();
        Hud_DrawReticle3D();
        ASSERT_NE(Frame(8), nullptr);
        EXPECT_EQ(Frame(8)->colour, k.colour) << k.type12 << " " << k.readiness;
    }
    g_modelTypeTable[12].model_def = 0;
}

TEST_F(HudInstruments, TurretViewDrawsNoMarkersButKeepsTheRangeMark)
{
    Lasers(2);
    Hud_SetupReticle();
    // Link 3 with two charged lasers lights both mounts, which gives the two frame 10 markers the
    // pilot sees.
    c->fireLink[0] = 3;
    c->systemFlagsWorking = 0xFFFF;
    Blip(3, 0, 300, 0);
    p->target = 3;
    Hud_DrawReticle3D();
    EXPECT_EQ(Frames(10), 2);
    // Kept from the pilot's view and compared with the gunner's below: what is tested is that both
    // seats agree, not how far the range reaches.
    const int in_range_pilot = Frames(6);
    drawn.clear();
    p->seat = 1;
    Hud_DrawReticle3D();
    EXPECT_EQ(Frames(10), 0);
    EXPECT_EQ(Frames(9), 0);
    EXPECT_EQ(Frames(5), 1);
    EXPECT_EQ(Frames(6), in_range_pilot) << "the gunner's view tests the same range";
}

// ---------------------------------------------------------------- charge display

TEST_F(HudInstruments, ChargeLayoutSortsStrictly)
{
    Lasers(2);
    Hud_SetupReticle();
    // Written after Hud_SetupReticle(), which computes these points itself and would overwrite
    // them. Equal x values make the tie.
    g_reticleLaserAimPoints[0][0] = g_reticleLaserAimPoints[1][0] = 300;
    Hud_SetupLaserChargePositions3D();
    EXPECT_EQ(g_hudLaserChargeQuads[2].x, g_hudCenterX - 36) << "entry 1 takes the left place on a tie";
    EXPECT_EQ(g_hudLaserChargeQuads[1].x, g_hudCenterX + 38);
    // Charge records are numbered from 1, so record 1 belongs to entry 0. At 290 against 300 it is
    // now truly further left and takes the left place it lost on the tie.
    g_reticleLaserAimPoints[0][0] = 290;
    Hud_SetupLaserChargePositions3D();
    EXPECT_EQ(g_hudLaserChargeQuads[1].x, g_hudCenterX - 36);
    // Four lasers and two ion cannons: the ions move down by 7.
    Lasers(6);
    c->weapon[4].kind = c->weapon[5].kind = 2;
    Hud_SetupReticle();
    // Rising values leave no ties, so each place is fixed. Lasers in records 1 and 3 get rows 133
    // and 126, and the ions go one step of 7 below, at 140. Ion records count from 1 again, so ion
    // record 1 is mount 4.
    for (int32_t i = 0; i < 6; ++i) g_reticleLaserAimPoints[i][0] = 300 + i, g_reticleLaserAimPoints[i][1] = 200 + i;
    Hud_SetupLaserChargePositions3D();
    EXPECT_EQ(g_hudLaserChargeQuads[1].y, 133);
    EXPECT_EQ(g_hudLaserChargeQuads[3].y, 126);
    EXPECT_EQ(g_hudIonChargeQuads[1].y, 140);
    EXPECT_EQ(g_hudIonChargeQuads[1].x, g_hudCenterX - 36);
}

TEST_F(HudInstruments, SevenLasersOrFiveIonsGetNoLayout)
{
    // In the second case the five ions leave the single laser's record at zero too: the layout is
    // dropped as a whole, not for one kind.
    const struct {
        int32_t lasers, ions;
    } cases[] = {{7, 0}, {1, 5}};
    for (const auto &k : cases) {
        Lasers(k.lasers + k.ions);
        for (int32_t i = k.lasers; i < k.lasers + k.ions; ++i) c->weapon[i].kind = 2;
        Hud_SetupReticle();
        Hud_SetupLaserChargePositions3D();
        for (int32_t r = 0; r < 8; ++r) {
            EXPECT_EQ(g_hudLaserChargeQuads[r].x, 0) << k.lasers << " lasers, record " << r;
            EXPECT_EQ(g_hudLaserChargeQuads[r].y, 0) << k.lasers << " lasers, record " << r;
            EXPECT_EQ(g_hudIonChargeQuads[r].x, 0) << k.ions << " ions, record " << r;
        }
    }
}

TEST_F(HudInstruments, ChargeSegments)
{
    // Up to 63 the charge fills the six low segments. From 64 on these stay at 6 and the high
    // count starts, with the same steps 64 higher: 18 gives 1 and 19 gives 2, just as 82 gives 1
    // high segment and 83 gives 2. The smallest charge in each half already lights one.
    const struct {
        int32_t charge, segments, high;
    } cases[] = {{0, 0, 0},  {1, 1, 0},  {18, 1, 0}, {19, 2, 0},  {28, 2, 0},  {63, 6, 0},
                 {64, 6, 1}, {82, 6, 1}, {83, 6, 2}, {122, 6, 5}, {123, 6, 6}, {127, 6, 6}};
    for (const auto &k : cases) {
        // Has no starting value, so Hud_ChargeSegments must store a count even for charge 0.
        int32_t high;
        EXPECT_EQ(Hud_ChargeSegments(k.charge, &high), k.segments) << k.charge;
        EXPECT_EQ(high, k.high) << k.charge;
    }
}

// ---------------------------------------------------------------- gauges

TEST_F(HudInstruments, ShieldBarsAndPercentages)
{
    // A level is value * 9 / h rounded to the nearest: 250 gives 4.5 and so 5, 400 gives 7.2 and
    // so 7. Above h the rest fills the upper bar, so 750 leaves 250 and again 5. The percentage is
    // cut and not rounded, 499 giving 99.8 and so 99, and it stays within 0 to 200.
    const int32_t h = 500;
    const struct {
        int32_t value, lower, upper, percent;
        // Levels round to the nearest of 0-9; half strength is a full lower bar, full strength 9 and 9.
    } cases[] = {{-5, 0, 0, 0},    {0, 0, 0, 0},     {250, 5, 0, 50},   {400, 7, 0, 80},  {499, 9, 0, 99},
                 {500, 9, 0, 100}, {750, 9, 5, 150}, {1000, 9, 9, 200}, {1200, 9, 9, 200}};
    for (const auto &k : cases) {
        int32_t lower, upper;
        Hud_ShieldBarLevels(k.value, h, &lower, &upper);
        EXPECT_EQ(lower, k.lower) << k.value;
        EXPECT_EQ(upper, k.upper) << k.value;
        EXPECT_EQ(Hud_ShieldPercent(k.value, h), k.percent) << k.value;
    }
}

// A hit flashes only the hit zone's active bar; the other zone keeps its level colour.
TEST_F(HudInstruments, ShieldHitFlashesItsZoneOnly)
{
    g_modelDefs[c->modelDefIndex].shield_strength = 500;  // half strength 500 a zone
    c->systemFlags = c->systemFlagsWorking = 0x001;
    c->componentFlagsWorking = 0x020;
    // The front at 750 shows a full lower bar of 9 and an upper bar of 5, so its active bar is the
    // upper one, frame 41. The rear at 250 has only a lower bar of 5, frame 40, and that one is
    // active; its upper bar, frame 42, is not drawn.
    c->shieldBank[0] = 750, c->shieldBank[1] = 250;
    const uint32_t white = 0xFFFFFFFF;
    const struct {
        int hit;
        uint8_t side;
        uint32_t front_upper, front_lower, rear_lower;
    } cases[] = {
        {0, 0, g_hudShieldBarArgbBySegmentCount[5], g_hudShieldBarArgbBySegmentCount[9],
         g_hudShieldBarArgbBySegmentCount[5]},
        {1, 0, white, g_hudShieldBarArgbBySegmentCount[9], g_hudShieldBarArgbBySegmentCount[5]},
        {1, 1, g_hudShieldBarArgbBySegmentCount[5], g_hudShieldBarArgbBySegmentCount[9], white},
    };
    for (const auto &k : cases) {
        // A running timer means a recent hit and g_lastShieldDamageSide tells which zone took it:
        // 0 is the front, 1 the rear.
        g_playerFlightTransientTimers[g_localPlayer][1] = k.hit ? 59 : 0;
        g_lastShieldDamageSide = k.side;
        drawn.clear();
        Hud_DrawShieldStrength3D();
        ASSERT_NE(Frame(41), nullptr);
        ASSERT_NE(Frame(40), nullptr);
        EXPECT_EQ(Frame(41)->colour, k.front_upper) << k.hit << " " << (int)k.side;
        EXPECT_EQ(Frame(39)->colour, k.front_lower) << k.hit << " " << (int)k.side;
        EXPECT_EQ(Frame(40)->colour, k.rear_lower) << k.hit << " " << (int)k.side;
        EXPECT_EQ(Frames(42), 0);
    }
    g_playerFlightTransientTimers[g_localPlayer][1] = 0;
}

TEST_F(HudInstruments, BeamSegments)
{
    // Segment s covers the charge from 1000 * s to 1000 * (s + 1). A charge of 8500 fills segment
    // 7 and leaves 500 for segment 8, which gets the first partial colour; 700 gets the second,
    // and 1000 the full one. The first partial colour begins at 333, so 332 gives 0, as does the
    // 200 left from 8200.
    const struct {
        int32_t charge, segment;
        uint32_t colour;
    } cases[] = {{8500, 7, 0xFF6FB1DB}, {8500, 8, 0xFF2E13C3},
                 {8200, 8, 0},          {8700, 8, 0xFF557FD7},
                 {9000, 8, 0xFF6FB1DB}, {0, 0, 0},
                 {333, 0, 0xFF2E13C3},  {332, 0, 0}};
    for (const auto &k : cases) EXPECT_EQ(Hud_BeamSegmentColour(k.charge, k.segment), k.colour) << k.charge;
}

TEST_F(HudInstruments, SparePipsStayWithinZeroToEight)
{
    // Without 0x100 the rates are taken from 8: 2 and 2 leave 4, while 8 and 4 would give -4 and
    // stop at 0. With 0x100, rates of 2, 2 and 2 leave 6, which fits a total of 12, and zero rates
    // then stop at 8.
    const struct {
        uint16_t systems;
        uint8_t laser, shield, beam;
        int32_t pips;
    } cases[] = {{0x001, 2, 2, 0, 4}, {0x001, 8, 4, 0, 0}, {0x000, 0, 0, 0, 8},
                 {0x101, 2, 2, 2, 6}, {0x101, 8, 8, 8, 0}, {0x100, 0, 0, 0, 8}};
    for (const auto &k : cases) {
        c->systemFlags = k.systems;
        c->laserRate = k.laser, c->shieldRate = k.shield, c->beamRate = k.beam;
        EXPECT_EQ(Hud_SparePips(c), k.pips) << (int)k.laser << " " << (int)k.shield << " " << (int)k.beam;
    }
}

TEST_F(HudInstruments, WarheadCountsHideBeyondNineDegrees)
{
    c->weapon[2].kind = 3, c->weapon[2].ammunition = 4;
    const struct {
        int16_t yaw;
        int shown;
    } cases[] = {{9 * 182, 1}, {10 * 182, 0}, {-9 * 182, 1}};
    for (const auto &k : cases) {
        p->headYaw = k.yaw;
        trace.clear();
        Hud_OutputWarheadCount(2, 0, 0);
        // The trace holds the function's name once for each count it really prints, so this tells
        // printing from returning early.
        EXPECT_EQ((int)std::count(trace.begin(), trace.end(), "Hud_OutputWarheadCount"), k.shown) << k.yaw;
    }
    // Looks straight ahead again, so that the empty launcher is the only reason left for printing
    // nothing.
    p->headYaw = 0;
    c->weapon[2].ammunition = 0;  // an empty launcher prints nothing
    trace.clear();
    Hud_OutputWarheadCount(2, 0, 0);
    EXPECT_TRUE(trace.empty());
}

// The software path on a 16-bit CPU screen: the labels and counts go through their textures.
// A character paints its own code as one pixel at the cursor, 3 pixels wide, so the screen
// shows which text stands where; the fill callback clears the clip rectangle to the key colour.
std::vector<uint16_t> screen;
int32_t painted;
int32_t PaintChar(uint8_t c)
{
    // The line table gives the byte offset of a row, and a pixel takes two bytes, so x is doubled.
    uint8_t *row = g_flightSwFramebufferBase + g_flightLineBufferTable[g_flightCursorY];
    const uint16_t code = c;
    memcpy(row + 2 * g_flightCursorX, &code, 2);
    // Must equal the width 3 that SetUp stores in the font records. Right alignment measures the
    // text with those widths, so a different step here would put the characters in the wrong
    // columns.
    g_flightCursorX = (int16_t)(g_flightCursorX + 3);
    // Tells printing into a texture from copying one: a copy puts text on the screen without
    // raising this.
    ++painted;
    return 1;
}
int32_t FillClip(void)
{
    const uint16_t key = g_flightTextPalette[g_flightColorEscapeBypassChar];
    for (int32_t y = g_flightClipTop; y < g_flightClipBottom; ++y)
        for (int32_t x = g_flightClipLeft; x < g_flightClipRight; ++x)
            memcpy(g_flightSwFramebufferBase + g_flightLineBufferTable[y] + 2 * x, &key, 2);
    return 1;
}

// Puts the software path on top of the hardware set-up of its base. The drawing callbacks and the
// font are globals, so their old values are saved and put back in TearDown.
class HudSoftwareTexts : public HudInstruments {
   protected:
    // Larger than 0xFF, so a pixel painted with an 8-bit character code can never be taken for
    // background.
    enum { BACKGROUND = 0x1111 };
    int32_t (*savedDraw)(uint8_t) = nullptr, (*savedFill)(void) = nullptr;
    uint8_t *savedGlyphs = nullptr;
    uint8_t glyphs[96 * 66] = {};  // the small font's records, 66 bytes each, the width first
    void SetUp() override
    {
        HudInstruments::SetUp();
        screen.assign(640 * 480, BACKGROUND);
        // All three point into the vector's own buffer, so `screen` must not be resized while a
        // test runs. Clear() fills it in place for that reason.
        g_surfacePixels = g_swFramebufferBase = g_flightSwFramebufferBase = (uint8_t *)screen.data();
        g_surfacePitch = 640 * 2;
        g_flightRenderToFrontend = 0;
        // Has to come before the second Hud_InitHUD(), since the base set-up ran with hardware on.
        g_useHardware3D = 0;
        Hud_InitHUD();  // the software path's textures
        savedDraw = g_flightDrawCharFn, savedFill = g_flightFillClipRectFn;
        g_flightDrawCharFn = PaintChar, g_flightFillClipRectFn = FillClip;
        savedGlyphs = g_flightFontSmallSw;
        for (int32_t k = 0; k < 96; ++k) glyphs[k * 66] = 3;  // every character 3 pixels wide
        g_flightFontSmallSw = glyphs;
        painted = 0;
    }
    void TearDown() override
    {
        g_flightDrawCharFn = savedDraw, g_flightFillClipRectFn = savedFill;
        g_flightFontSmallSw = savedGlyphs;
        // Runs while g_useHardware3D is still 0, so the textures are freed under the same path
        // that made them.
        Hud_FreeHUDResources();
        g_surfacePixels = g_swFramebufferBase = g_flightSwFramebufferBase = nullptr;
        g_flightRenderToFrontend = 1;
        g_useHardware3D = 1;
        HudInstruments::TearDown();
    }
    // The characters the screen shows in row y from x on, `width` pixels, and the first one's x.
    static std::string Shown(int32_t x, int32_t y, int32_t width, int32_t *first = nullptr)
    {
        // A pixel that is not background is read as one character code, which works because
        // PaintChar writes a single pixel per character. `first` is left untouched when nothing is
        // shown, so callers start it at -1.
        std::string text;
        for (int32_t i = x; i < x + width; ++i) {
            const uint16_t p = screen[(size_t)y * 640 + i];
            if (p == BACKGROUND) continue;
            if (text.empty() && first) *first = i;
            text += (char)p;
        }
        return text;
    }
    static void Clear() { std::fill(screen.begin(), screen.end(), (uint16_t)BACKGROUND); }
};

// Front and rear labels at 40 %, 40 %, then 55 %: printed into their textures in frames 1 and 3
// only, and the textures copied right-aligned into their 30-pixel boxes every frame.
TEST_F(HudSoftwareTexts, ShieldLabelsRedrawOnChangeAndCopyEveryFrame)
{
    g_modelDefs[1].shield_strength = 100;  // half strength 100
    c->componentFlagsWorking = 0x20;
    c->systemFlagsWorking = 0xFFFF;
    // With 100 as half strength a shield value is its own percentage, and the check confirms that
    // model record 1 is the one the player's craft uses.
    ASSERT_EQ(Craft_GetObjectMaxShield(PLAYER) / 2, 100);
    // Six is three characters for each of the two labels. The second frame has the same value and
    // prints none, yet both texts must show again.
    const struct {
        int32_t value;
        int32_t painted;
        const char *shown;
    } frames[] = {{40, 6, "40%"}, {40, 0, "40%"}, {55, 6, "55%"}};
    for (const auto &f : frames) {
        // Wipes the last frame's text, so whatever Shown() finds was copied in this one.
        Clear();
        painted = 0;
        c->shieldBank[0] = c->shieldBank[1] = f.value;
        Hud_UpdateShieldPercentLabels();
        EXPECT_EQ(painted, f.painted) << f.value << " %: characters printed into the textures";
        const struct {
            const char *zone;
            int32_t x, y;
        } places[] = {{"front", g_hudFrontShieldPercentTextX, g_hudFrontShieldPercentTextY},
                      {"rear", g_hudRearShieldPercentTextX, g_hudRearShieldPercentTextY}};
        for (const auto &at : places) {
            int32_t first = -1;
            EXPECT_EQ(Shown(at.x, at.y, 30, &first), f.shown) << at.zone;
            // Three characters of 3 pixels take 9 of the 30, so the text starts 21 pixels into the
            // box: for the front label at 7 that is x 28.
            EXPECT_EQ(first, at.x + 30 - 9) << at.zone << ": right-aligned in the box";
        }
    }
    EXPECT_EQ(g_hudFrontShieldPercentTextX, 7);
    EXPECT_EQ(g_hudFrontShieldPercentTextY, 91);
    EXPECT_EQ(g_hudRearShieldPercentTextY, 179);
}

// Counts 3 on the left launcher and 0 on the right: "3" left of the reticle, nothing on the right,
// not even what the right texture held from an earlier frame.
TEST_F(HudSoftwareTexts, WarheadCountsCopyOnlyWhatALauncherHolds)
{
    c->componentFlagsWorking = 0x08;
    c->launcherGroups = 1;
    g_modelDefs[1].launcher_capacity[0] = 2;
    // Mount 2 becomes the left launcher and mount 3 the right one, so weapon[2] and weapon[3]
    // below are their stocks.
    g_modelDefs[1].launcher_weapons[0] = 2, g_modelDefs[1].launcher_weapons[2] = 3;
    p->warheadMode = 1, p->weaponSelect = 0;
    g_reticleDrawX = 320, g_reticleDrawY = 240;
    const int32_t y = 240 + g_hudWarheadCountReticleOffsetY;
    const int32_t left = 320 - g_hudWarheadCountLeftReticleOffsetX, right = 320 + g_hudWarheadCountRightReticleOffsetX;
    // The right launcher holds 2 in this first frame so that its texture has an old digit in it,
    // which must not come back once the launcher is empty.
    c->weapon[2].ammunition = 3, c->weapon[3].ammunition = 2;
    Hud_UpdateWarheadCnt();
    ASSERT_EQ(Shown(right, y, 40), "2") << "the right texture holds a count";
    Clear();
    c->weapon[3].ammunition = 0;
    Hud_UpdateWarheadCnt();
    int32_t first = -1;
    EXPECT_EQ(Shown(left, y, 40, &first), "3");
    EXPECT_EQ(first, left);
    EXPECT_EQ(Shown(right, y, 40), "") << "an empty launcher copies nothing";
    // A place beyond the screen's edge is cut, never written outside it.
    g_reticleDrawX = 2;
    Clear();
    Hud_UpdateWarheadCnt();
    // The right launcher is still empty, so only the left count could draw, at a negative x. Rows
    // follow each other in memory, so an uncut write would land at the end of the row above; that
    // is why the whole screen is searched.
    EXPECT_EQ(std::count_if(screen.begin(), screen.end(), [](uint16_t p) { return p != BACKGROUND; }), 0)
        << "the left count lies left of the screen and nothing of it lands elsewhere";
}

// ---------------------------------------------------------------- threats

class HudThreats : public HudInstruments {
   protected:
    // A hostile capital ship of genus 4 with a turret mount in the slot, near the player.
    CraftRecord *Turret(int32_t slot, uint8_t genus)
    {
        CraftRecord *k = Blip(slot, 0, 0, 2000);
        table[slot].genus = genus;
        // The level test changes this to 0 to bring g_missionFlightGroups[0] into play.
        table[slot].flightGroup = 255;
        table[slot].mobileObject->team = 1;
        k->systemFlagsWorking = 0xFFFF;
        k->weaponCount = 1;
        k->weapon[0].kind = 4;
        // The turret aims at nobody. Tests on the threat level point it at PLAYER themselves.
        k->weapon[0].turretTarget = -1;
        return k;
    }
};

TEST_F(HudThreats, CalloutsWaitOverTheirGap)
{
    Turret(3, 4);
    p->team = 0;
    g_panelLastLaserThreatVoiceTime = 0;
    // More than 3776 must have passed since the last callout. From 0 it is silent at 3776 and
    // speaks at 3777; from there it is silent at 7553 and speaks at 7554. The turret has no target
    // in any step, so its presence is enough for the callout.
    const struct {
        uint32_t time;
        int32_t spoken_at;
    } steps[] = {{3776, 0}, {3777, 3777}, {3777 + 3776, 3777}, {3777 + 3777, 7554}};
    for (const auto &k : steps) {
        g_gameTime = k.time;
        Hud_UpdateThreatIndicators();
        EXPECT_EQ(g_panelLastLaserThreatVoiceTime, k.spoken_at) << k.time;
    }
    table[3].genus = 0;  // genus 0 never calls turret fire
    // This is 12446 after the last callout, far beyond the gap, so the silence can only come from
    // the genus.
    g_gameTime = 20000;
    Hud_UpdateThreatIndicators();
    EXPECT_EQ(g_panelLastLaserThreatVoiceTime, 7554);
    g_gameTime = 0;
}

TEST_F(HudThreats, TurretLevelNeedsALiveMeshAndAnOpenGroup)
{
    CraftRecord *k = Turret(3, 4);
    k->weapon[0].turretTarget = PLAYER;
    // The mesh number picks the component that carries the mount, so componentState[2] decides
    // below whether this turret counts.
    g_modelDefs[k->modelDefIndex].rackHardpoints[0].mesh = 2;
    Hud_UpdateThreatIndicators();
    EXPECT_EQ(g_hudThreatLevels[1], 1);
    k->componentState[2] = CRAFT_COMPONENT_KNOCKED_OUT;
    Hud_UpdateThreatIndicators();
    EXPECT_EQ(g_hudThreatLevels[1], 0);
    // Restores the component, so that the group's status alone explains the zero that follows.
    k->componentState[2] = 0;
    table[3].flightGroup = 0;
    g_missionFlightGroups[0].status = 5;
    Hud_UpdateThreatIndicators();
    EXPECT_EQ(g_hudThreatLevels[1], 0) << "status 5 skips the turrets";
    g_missionFlightGroups[0].status = 0;
}

TEST_F(HudThreats, MissileFlashHoldsLevelTwoFourFrames)
{
    // No missile is reported, so the red comes from the flash alone. Each update moves it on by
    // one frame: frames 0 to 3 are red, and 4 and 5 are back to the level 0 colour.
    g_incomingMissileWarningState = 0;
    g_incomingMissileWarningFlashActive = 1;
    for (int32_t frame = 0; frame < 6; ++frame) {
        drawn.clear();
        Hud_UpdateThreatIndicators();
        ASSERT_NE(Frame(18), nullptr);
        EXPECT_EQ(Frame(18)->colour, frame < 4 ? 0xFFFF0000u : g_hudColors[0]) << frame;
    }
    p->hyperspaceState = 2;  // in hyperspace nothing at all
    drawn.clear();
    Hud_UpdateThreatIndicators();
    EXPECT_TRUE(drawn.empty());
}

TEST_F(HudThreats, WithoutACraftRecordEveryLevelIsZero)
{
    CraftRecord *k = Turret(3, 4);
    k->weapon[0].turretTarget = PLAYER;
    g_modelDefs[k->modelDefIndex].rackHardpoints[0].mesh = 2;
    table[PLAYER].mobileObject = nullptr;  // the player's craft record is gone
    // A leftover 1, so the zero below proves that the update writes the level and does not just
    // leave it. The two pulses get different values for the opposite reason: neither may change.
    g_hudThreatLevels[1] = 1;
    g_localPlayerLightPulses[0].on = 1, g_localPlayerLightPulses[1].on = 0;
    Hud_UpdateThreatIndicators();
    EXPECT_EQ(g_hudThreatLevels[0], 0);
    EXPECT_EQ(g_hudThreatLevels[1], 0) << "the turret aiming at the slot is not scanned";
    ASSERT_NE(Frame(16), nullptr);
    EXPECT_EQ(Frame(16)->colour, g_hudColors[0]);
    EXPECT_EQ(g_localPlayerLightPulses[0].on, 1) << "the pulses keep their state";
    EXPECT_EQ(g_localPlayerLightPulses[1].on, 0);
}

TEST_F(HudThreats, DamagePulseNeedsLowShieldsAndTheLastThirdOfTheHull)
{
    // The shields must add up to less than 100, so 50 and 49 pass and 50 and 50 do not. The hull
    // must have lost two thirds, 200 of 300, but not all of it. Strength 2 fits a third rounded
    // down to 0, whose double is 0 as well, so no damage at all is enough.
    const struct {
        int32_t front, rear, damage, strength;
        int on;
    } cases[] = {
        {50, 49, 200, 300, 1}, {50, 50, 200, 300, 0}, {0, 0, 199, 300, 0}, {0, 0, 0, 2, 1}, {0, 0, 300, 300, 0}};
    for (const auto &k : cases) {
        c->shieldBank[0] = k.front, c->shieldBank[1] = k.rear;
        c->hullDamage = k.damage, c->hullStrength = k.strength;
        Hud_UpdateThreatIndicators();
        EXPECT_EQ(g_localPlayerLightPulses[0].on, k.on) << k.front + k.rear << " " << k.damage << "/" << k.strength;
    }
}

// ---------------------------------------------------------------- target arrow

TEST_F(HudInstruments, TargetArrow)
{
    c->systemFlagsWorking = 0xFFFF;
    memset(g_camMat, 0, sizeof g_camMat);
    // 32767 is about 1.0 in 16-bit fixed point, so the camera looks along the world axes and z is
    // the depth.
    g_camMat[0][0] = g_camMat[1][1] = g_camMat[2][2] = 32767;
    p->camera.camX = p->camera.camY = p->camera.camZ = 0;
    Blip(3, 10, 10, -5000);  // behind, its mirror on the screen
    p->target = 3;
    Hud_DrawTargetArrow3D();
    ASSERT_EQ(g_hudTargetArrow.drawn, 1);
    EXPECT_EQ(g_hudTargetArrow.y, 6);
    EXPECT_EQ(g_hudTargetArrow.rotation, 0x7FF8);
    ASSERT_NE(Frame(1), nullptr);
    EXPECT_EQ(Frame(1)->type, 420);
    EXPECT_EQ(Frame(1)->colour, 0xFFC8C800u);
    // Look mode: a point past the left and top edges goes to the left edge, with no corner.
    p->padlockView = 1;
    p->headYaw = 8000, p->headPitch = -6000;
    Hud_DrawTargetArrow3D();
    ASSERT_EQ(g_hudTargetArrow.drawn, 1);
    EXPECT_EQ(g_hudTargetArrow.x, 6);
    // The arrow sits 6 pixels inside an edge. The left edge wins over the top one, and y stays
    // free between 6 and 474 instead of snapping to a corner.
    EXPECT_NE(g_hudTargetArrow.y, 6);
    EXPECT_NE(g_hudTargetArrow.y, g_screenHeight - 6);
    // The target is still behind the craft, so the missing arrow shows that in look mode it
    // follows the reticle centre and not the target.
    p->headYaw = p->headPitch = 0;  // the reticle centre is on the screen: no arrow
    Hud_DrawTargetArrow3D();
    EXPECT_EQ(g_hudTargetArrow.drawn, 0);
}

}  // namespace
