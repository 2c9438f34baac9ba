// The star field: its build, the star pass over a software frame, and the hyperspace streaks.
#include <gtest/gtest.h>

#include <math.h>
#include <set>
#include <vector>

#include "classic_render/render_fixture.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/transfm2.h"
#include "combat/starfield.h"
#include "flight/flight_palette.h"
#include "gamedata/model/model_type.h"
#include "gamedata/opt_model.h"
#include "host/runtime/memory.h"
#include "host/runtime/random.h"
#include "support/flight_world.h"

namespace {

using namespace flight_world;

// MARGIN counts pixels on each side, so a row in memory is 640 + 8 = 648 pixels long and there are
// 488 rows.
enum { W = 640, H = 480, MARGIN = 4 };

// Each test starts with a field built from a fixed seed and a black frame, seen level along +y. A
// case that needs another field must shut this one down and build it again.
class Starfield : public World {
   protected:
    // The frame with a margin of rows and columns around it, to catch writes outside.
    std::vector<uint16_t> memory = std::vector<uint16_t>((size_t)(W + 2 * MARGIN) * (H + 2 * MARGIN), 0x5555);
    // The pitch is in bytes: two for each of the 648 pixels, or 1,296. The renderer gets its
    // address, so it has to live as long as the frame.
    int32_t pitch = 2 * (W + 2 * MARGIN);

    void SetUp() override
    {
        World::SetUp();
        // The mission kind is set before the field is built, because FlightStarfield_Init() builds
        // nothing for kind 5.
        g_missionHeader.missionKind = 0;
        // The frame starts 4 rows and 4 pixels into the memory, at element 4 x 648 + 4 = 2,596. A
        // write just outside the frame then lands in the margin, where margin_touched() finds it.
        software_star_frame(&memory[(size_t)MARGIN * (W + 2 * MARGIN) + MARGIN], &pitch, W, H, 320);
        g_projAspectY = 0;
        clear_frame();
        look(0, 32767, 0);
        g_starDensity = 1;
        // The seed is set before the build, so star positions and pixel counts are the same in
        // each run.
        GameRand_SetSecondarySeed(1234);
        FlightStarfield_Init();
    }
    void TearDown() override
    {
        FlightStarfield_Shutdown();
        // Both pointers lead into members of this fixture, which is destroyed after the test, so
        // they must not stay behind in the globals.
        g_flightSwFramebufferBase = nullptr;
        g_flightLinePitchPtr = nullptr;
        World::TearDown();
    }
    void clear_frame()
    {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) pixel(x, y) = 0;
    }
    // Coordinates from -MARGIN up to the far margin are valid here; (-4, -4) is element 0.
    // margin_touched() relies on this.
    uint16_t &pixel(int x, int y) { return memory[(size_t)(y + MARGIN) * (W + 2 * MARGIN) + x + MARGIN]; }
    int lit_pixels()
    {
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) n += pixel(x, y) != 0;
        return n;
    }
    int margin_touched()
    {
        int n = 0;
        for (int y = -MARGIN; y < H + MARGIN; ++y)
            for (int x = -MARGIN; x < W + MARGIN; ++x)
                if (x < 0 || y < 0 || x >= W || y >= H) n += pixel(x, y) != 0x5555;
        return n;
    }
    // The camera looks along the forward vector (Q15); right and down complete a frame.
    static void look(int32_t fx, int32_t fy, int32_t fz)
    {
        memset(g_camMat, 0, sizeof g_camMat);
        // Row 2 of the matrix is forward, row 0 right and row 1 down.
        g_camMat[2][0] = fx, g_camMat[2][1] = fy, g_camMat[2][2] = fz;
        if (fz == 0) {
            // Level: right is forward turned a quarter about z, down is -z.
            g_camMat[0][0] = fy, g_camMat[0][1] = -fx;
            g_camMat[1][2] = -32767;
        } else {
            // This branch suits a view straight along z. It leaves x and y of the forward vector
            // out of the other two rows, so a slanted view would not give a square frame.
            g_camMat[0][0] = 32767;
            g_camMat[1][1] = fz > 0 ? 32767 : -32767;
        }
    }
};

TEST_F(Starfield, TheFieldHas2048BandAnd512CapStarsInDistinctBins)
{
    // The table leads from direction bins to stars. A band star must own exactly one bin, while a
    // cap star may be found from several, so appearances are counted and not merely noted.
    std::vector<int> seen(STARFIELD_STARS, 0);
    for (int bin = 0; bin < STARFIELD_BINS * STARFIELD_BINS; ++bin) {
        const int s = g_starAngularBinToIndex[bin];
        // A negative entry is a bin without a star.
        if (s < 0) continue;
        ASSERT_LT(s, STARFIELD_STARS);
        seen[s]++;
        // The elevation is the fast index within a bin number, and the rest is the column around
        // the heading.
        const int elevation = bin % STARFIELD_BINS;
        if (s >= STARFIELD_CAP_STARS)
            EXPECT_LT(elevation, 32) << "band stars lie below 45 degrees";
        else
            EXPECT_GE(elevation, 32) << "cap candidates lie above";
    }
    for (int s = STARFIELD_CAP_STARS; s < STARFIELD_STARS; ++s) EXPECT_EQ(seen[s], 1) << "band star " << s;
    for (int s = 0; s < STARFIELD_CAP_STARS; ++s) EXPECT_GE(seen[s], 1) << "cap star " << s;
    for (int s = 0; s < STARFIELD_STARS; ++s) {
        // Band stars lie on an upright cylinder of radius 32,767, so their z varies. Cap stars lie
        // on a flat square at z = 32,767, so their distance from the axis varies.
        const int32_t *v = g_starfieldVectors[s];
        const double r = sqrt((double)v[0] * v[0] + (double)v[1] * v[1]);
        if (s < STARFIELD_CAP_STARS) {
            EXPECT_NEAR(v[2], 32767, 2048) << s;  // the jitter is -2,048..2,047
            // The corner of that square is 1.414 half-widths from its middle, and 1.42 covers it.
            // A jitter of up to 2,048 on both axes adds at most 2,897, and 2,900 covers that.
            EXPECT_LE(r, 32767 * 1.42 + 2900) << s;
        } else {
            EXPECT_NEAR(r, 32767, 2900) << s;
            EXPECT_LT(abs(v[2]), 32767 + 2048) << s;
        }
        EXPECT_LT(g_starPaletteCycleIds[s], 4);
        EXPECT_LT(g_starBrightnessJitter[s], 8);
    }
    for (int c = 0; c < STARFIELD_CYCLES; ++c) {
        const StarPaletteCycle *cycle = g_starPaletteCycles[c];
        // The values are stored twice in a row, so an index can run on past the count and still
        // read the right entry without wrapping.
        for (int k = 0; k < cycle->count; ++k) EXPECT_EQ(cycle->values[k], cycle->values[cycle->count + k]);
    }
    EXPECT_EQ(g_starPaletteCycles[0]->count, 39);
    // 2,113 is 2,048 + 64 + 1: one step of red, two of the finer green and one of blue in a 565
    // pixel.
    EXPECT_EQ(g_starPaletteCycles[0]->values[23], 23 * 2113) << "one 565 grey step each";
}

TEST_F(Starfield, DensityThinsTheStarsDrawn)
{
    int lit[6] = {};
    for (int density = 1; density <= 5; ++density) {
        // Rendering adds to what the frame holds and keeps pixels that are already lit, so each
        // density needs a black frame for its own count.
        clear_frame();
        g_starDensity = density;
        FlightStarfield_Render();
        lit[density] = lit_pixels();
    }
    // A floor of 100 pixels gives the ratios below something to work on; an empty field would
    // satisfy some of them.
    ASSERT_GT(lit[1], 100);
    EXPECT_GT(lit[1], lit[2]);
    EXPECT_GT(lit[2], lit[4]);
    EXPECT_NEAR(lit[4], lit[1] / 4, lit[1] / 8) << "one in four";
    EXPECT_EQ(lit[5], 0) << "5 draws none";
    EXPECT_EQ(margin_touched(), 0);
}

TEST_F(Starfield, CyclesStepOnlyAfterMoreThan59Ticks)
{
    // The time runs from the last step. After the step at 60, tick 100 is only 40 later and
    // changes nothing, while 120 is 60 later and steps again.
    struct Case {
        uint32_t now;
        int32_t position;
    } cases[] = {{59, 0}, {60, 1}, {100, 1}, {120, 2}};
    for (const Case &c : cases) {
        g_gameTime = c.now;
        FlightStarfield_Render();
        for (int i = 0; i < STARFIELD_CYCLES; ++i) EXPECT_EQ(g_starPaletteCycles[i]->position, c.position) << c.now;
    }
    // Cycle 1 is put on its last entry. The pass at 200 comes 80 ticks after the last step, so it
    // advances once and wraps.
    g_starPaletteCycles[1]->position = 63;
    g_gameTime = 200;
    FlightStarfield_Render();
    EXPECT_EQ(g_starPaletteCycles[1]->position, 0) << "back to 0 at the count";
}

TEST_F(Starfield, TheBandWalkStartsAQuarterTurnBeforeTheViewHeading)
{
    // The column is the heading's bin less 16, wrapped at 128. Bin 0 gives 112, bin 31 gives 15
    // and bin 95 gives 79.
    struct Case {
        int32_t fx, fy, fz;
        int32_t column;
    } cases[] = {
        {0, 0, 32767, 112},  // straight along z
        {0, 32767, 0, 112},  // heading 0: bin 0, wrapped back
        {-32767, 0, 0, 15},  // a quarter turn: 31.99999 cut to bin 31
        {32767, 0, 0, 79},   // three quarters: bin 95
        {1, 32767, 0, 111},  // the quotient rounds past one: clamped, still a bin
        {0, -32767, 0, 47},  // half a turn: bin 63
    };
    for (const Case &c : cases) {
        look(c.fx, c.fy, c.fz);
        EXPECT_EQ(FlightStarfield_FirstBandColumn(), c.column) << c.fx << "," << c.fy;
    }
}

TEST_F(Starfield, FlaresStopAtTheScreenEdges)
{
    // The last four columns say which neighbours are lit. Star 1, an odd one, flares to all four
    // sides; star 2, an even one, only left and up. A side beyond the frame edge must stay dark.
    struct Case {
        int32_t star, x, y;
        int left, above, right, below;
    } cases[] = {
        {1, 0, 0, 0, 0, 1, 1}, {1, 10, 10, 1, 1, 1, 1}, {1, W - 1, H - 1, 1, 1, 0, 0},
        {2, 0, 5, 0, 1, 0, 0}, {2, 5, 0, 1, 0, 0, 0},   {2, 5, 5, 1, 1, 0, 0},
    };
    const uint16_t bright = 0x1F;  // low five bits above 16: d = 7 steps
    for (const Case &c : cases) {
        clear_frame();
        FlightStarfield_DrawBrightStarFlare(c.star, c.x, c.y, &pixel(c.x, c.y), bright);
        const uint16_t d = 7 * 2113;
        // The bounds are tested before the pixel is read, so a neighbour off the frame counts as
        // dark instead of reading the margin.
        auto at = [&](int x, int y) { return x >= 0 && y >= 0 && x < W && y < H && pixel(x, y) == d; };
        EXPECT_EQ(at(c.x - 1, c.y), c.left) << c.star << " at " << c.x << "," << c.y;
        EXPECT_EQ(at(c.x, c.y - 1), c.above) << c.star << " at " << c.x << "," << c.y;
        EXPECT_EQ(at(c.x + 1, c.y), c.right) << c.star << " at " << c.x << "," << c.y;
        EXPECT_EQ(at(c.x, c.y + 1), c.below) << c.star << " at " << c.x << "," << c.y;
        EXPECT_EQ(margin_touched(), 0);
    }
    clear_frame();
    FlightStarfield_DrawBrightStarFlare(2, 5, 5, &pixel(5, 5), bright);
    EXPECT_EQ(pixel(4, 4), 6 * 2113) << "the even star's corner is one step darker";
    clear_frame();
    // 0x10 has low five bits of exactly 16. The flare needs more than 16, so this value checks the
    // border itself.
    FlightStarfield_DrawBrightStarFlare(1, 5, 5, &pixel(5, 5), 0x10);
    EXPECT_EQ(lit_pixels(), 0) << "a dim star has no flare";
}

TEST_F(Starfield, TheSoftwarePathDrawsOverTheBackgroundOnly)
{
    FlightStarfield_Render();
    const int lit = lit_pixels();
    ASSERT_GT(lit, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) pixel(x, y) = 0x1234;  // something drawn before
    FlightStarfield_Render();
    int kept = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) kept += pixel(x, y) == 0x1234;
    EXPECT_EQ(kept, W * H);
    // The frame still holds 0x1234 everywhere, as the count above has just shown, so it needs no
    // refill before the hardware pass.
    g_useHardware3D = 1;
    FlightStarfield_Render();
    kept = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) kept += pixel(x, y) == 0x1234;
    EXPECT_LT(kept, W * H) << "the hardware path writes regardless";
}

TEST_F(Starfield, NothingInMissionsOfKind5)
{
    // SetUp() has already built a field, which is removed first. After the second Init the cycle
    // table must be null, and both Render and the Shutdown in TearDown() have to accept that.
    FlightStarfield_Shutdown();
    g_missionHeader.missionKind = 5;
    FlightStarfield_Init();
    EXPECT_EQ(g_starPaletteCycles, nullptr);
    FlightStarfield_Render();
    EXPECT_EQ(lit_pixels(), 0);
}

TEST_F(Starfield, BadCycleArgumentsChangeNothing)
{
    const uint16_t steps[2] = {1, 2};
    // The copy keeps the old count and the old value pointer. Comparing the pointer afterwards
    // shows that a refused call did not replace the buffer either.
    const StarPaletteCycle before = *g_starPaletteCycles[0];
    // Cycles are numbered 0 to 3, so 4 is out of range. The next call names a good cycle but gives
    // a count of 0.
    FlightStarfield_SetPaletteCycle(4, 2, steps);
    FlightStarfield_SetPaletteCycle(0, 0, steps);
    EXPECT_EQ(g_starPaletteCycles[0]->count, before.count);
    EXPECT_EQ(g_starPaletteCycles[0]->values, before.values);
    FlightStarfield_SetPaletteCycle(0, 2, steps);
    EXPECT_EQ(g_starPaletteCycles[0]->count, 2);
    // With a count of 2, entry 3 is the second copy of entry 1, whose step is 2.
    EXPECT_EQ(g_starPaletteCycles[0]->values[3], 2 * 2113);
}

TEST_F(Starfield, AJumpOutStartsFromTheVisibleStars)
{
    Flight_InitOutboundHyperspaceStreaks();
    const int32_t n = g_hyperspaceStarStreakCount;
    ASSERT_GT(n, 0);
    EXPECT_LE(n, HYPERSPACE_STREAK_CAPACITY);
    EXPECT_EQ(g_hyperspaceTunnelFrameQ16, 0x10000u);
    for (int32_t i = 0; i < n; ++i) {
        const HyperspaceStreak *h = &g_hyperspaceStarStreaks[i];
        // A streak starts at depth 0x4000 with x and y chosen so that it projects back onto its
        // star's pixel at scale 320. A star at screen x 480 lies 160 from the middle: (160 << 14)
        // / 320 = 8,192.
        ASSERT_EQ(h->depth, 0x4000);
        ASSERT_EQ(h->x, ((h->screenX - W / 2) << 14) / 320);
        ASSERT_EQ(h->y, ((H - H / 2 - h->screenY) << 14) / 320);
        // For x = 8,192 and y = 0 this gives (8,192 >> 8) + 1 = 33. The added 1 keeps a streak in
        // the middle of the view from having no width.
        ASSERT_EQ(h->halfLength, ((abs(h->x) + abs(h->y)) >> 8) + 1);
    }
}

TEST_F(Starfield, ArrivalStreaksAreRandomFromTheSeededRand)
{
    CRand_Seed(99);
    Flight_InitInboundHyperspaceStreaks();
    ASSERT_EQ(g_hyperspaceStarStreakCount, 1024);
    // The records are copied, because the next call fills the same global array again.
    std::vector<HyperspaceStreak> first(g_hyperspaceStarStreaks, g_hyperspaceStarStreaks + 1024);
    for (const HyperspaceStreak &h : first) {
        ASSERT_GE(abs(h.x) + abs(h.y), 16);
        ASSERT_LE(abs(h.x), (0x3FFF * 5) >> 3);
        ASSERT_LE(h.depth, 0);
        ASSERT_GT(h.depth, -262144);
    }
    // Only this generator is seeded again; the secondary one keeps the state the first call left.
    // Equal x values therefore show that x does not depend on it.
    CRand_Seed(99);
    Flight_InitInboundHyperspaceStreaks();
    int same_shape = 0;
    for (int i = 0; i < 1024; ++i) same_shape += g_hyperspaceStarStreaks[i].x == first[i].x;
    EXPECT_EQ(same_shape, 1024) << "the shapes draw only the seeded rand";
    CRand_Seed(99);
    GameRand_SetSecondarySeed(5);
    Flight_InitInboundHyperspaceStreaks();
    first.assign(g_hyperspaceStarStreaks, g_hyperspaceStarStreaks + 1024);
    CRand_Seed(99);
    GameRand_SetSecondarySeed(5);
    Flight_InitInboundHyperspaceStreaks();
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(g_hyperspaceStarStreaks[i].x, first[i].x) << "same seed, same streaks";
}

TEST_F(Starfield, AJumpOutAdds45StreaksAFrameUntilMoreThan978)
{
    // 22 frames of 45 make 990, the first total above 978. The largest start that still grows,
    // 978, ends at 1,023 and so stays under 1,024 records.
    struct Case {
        int32_t start, after_one, after_many;
    } cases[] = {{0, 45, 990}, {978, 1023, 1023}, {979, 979, 979}, {960, 1005, 1005}};
    PlayerRecord *p = &g_players[0];
    p->hyperspaceState = 2;
    p->hyperspaceTimer = 100;
    for (const Case &c : cases) {
        g_hyperspaceStarStreakCount = c.start;
        Flight_RenderHyperspaceTransitionEffects();
        EXPECT_EQ(g_hyperspaceStarStreakCount, c.after_one) << c.start;
        for (int i = 0; i < 40; ++i) Flight_RenderHyperspaceTransitionEffects();
        EXPECT_EQ(g_hyperspaceStarStreakCount, c.after_many) << c.start;
        // The row that starts at 979 gains no streaks, so it has no new record to look at.
        if (c.after_many > c.start) {
            EXPECT_EQ(g_hyperspaceStarStreaks[c.after_many - 1].depth, 0x4000);
        }
    }
    EXPECT_EQ(g_hyperspaceStreakLength, 25.0f * 25.0f) << "(T >> 2) squared";
}

TEST_F(Starfield, TheTransitionPassChoosesLengthAndLiftByState)
{
    // In state 2 the lift begins after tick 472: at 500 it is (2 x 28) squared, or 3,136. In state
    // 3 it uses the ticks left below 236, so 100 gives 136. The length falls from 10,000 to 5,000
    // over the 118 ticks up to 236; at 200, 36 ticks are left and the length is about 6,525.
    struct Case {
        uint8_t state;
        int32_t ticks;
        float length;
        int32_t lift;
    } cases[] = {
        {2, 472, 20000.0f, 0},
        {2, 500, 20000.0f, 56 * 56},
        {3, 300, 5000.0f, 0},
        {3, 100, 10000.0f, (int32_t)((float)(8 * 136) * (float)(4 * 136) * -0.1f)},
        {3, 200, (float)(10000.0 - (1.0 - 36 * 0.008474576) * 5000.0),
         (int32_t)((float)(8 * 36) * (float)(4 * 36) * -0.1f)},
    };
    for (const Case &c : cases) {
        g_players[0].hyperspaceState = c.state;
        g_players[0].hyperspaceTimer = c.ticks;
        // 1,000 streaks are past the limit for adding, so state 2 leaves the count alone.
        g_hyperspaceStarStreakCount = 1000;
        Flight_RenderHyperspaceTransitionEffects();
        EXPECT_FLOAT_EQ(g_hyperspaceStreakLength, c.length) << +c.state << " " << c.ticks;
        EXPECT_EQ(g_hyperspaceStreakLift, c.lift) << +c.state << " " << c.ticks;
    }
    // Inside hyperspace the tunnel frame runs and wraps past the type's frame count.
    const int32_t widths[3] = {16, 16, 16};
    texture_type(238, 3, widths);
    g_players[0].hyperspaceState = 4;
    g_hyperspaceTunnelFrameQ16 = 0x10000;
    g_elapsedTicks = 8;
    Flight_RenderHyperspaceTransitionEffects();
    // Twelve frames run in 236 ticks. For 8 ticks that is 8 x 12 x 65,536 / 236, and (24 << 18) is
    // the same product of 6,291,456.
    const uint32_t step = (24u << 18) / 236;
    EXPECT_EQ(g_hyperspaceTunnelFrameQ16, 0x10000u + step);
    g_elapsedTicks = 236;  // twelve frames on: past the third, back to the first with the fraction kept
    Flight_RenderHyperspaceTransitionEffects();
    EXPECT_EQ(g_hyperspaceTunnelFrameQ16, 0x10000u + step);
}

TEST_F(Starfield, StreaksBorrowSlotZeroAndTheBoltModelAndPutThemBack)
{
    static uint8_t payload[16];
    const MemHandle handle = Memory_AllocHandleZeroed("TESTMODEL", (int32_t)sizeof(OptModel));
    ASSERT_NE(handle, 0);
    OptModel *model = (OptModel *)Memory_LockHandle(handle);
    model->payload = payload;
    model->payload_size = (int32_t)sizeof payload;
    const OptModel model_before = *model;
    Memory_UnlockHandle(handle);
    // The streak pass draws with the model of type 280, so a stand-alone record with its own
    // payload is put there to be borrowed.
    g_loadedModels[280] = handle;
    place(0, 10, 2, 1, 2, 3);
    give_mobile(0)->speed = 77;
    // The copies are taken after slot 0 has been filled with telling values and before the pass
    // runs. The comparison below covers each byte of both records.
    const ObjectSlot slot_before = table[0];
    const MobileObject mobile_before = mobiles[0];

    g_hyperspaceStarStreakCount = 2;
    // The first four values are x, depth, y and half-length. The half-lengths 5 and 9 differ so
    // that the vertices show which streak was written last.
    g_hyperspaceStarStreaks[0] = {100, 0x4000, 50, 5, 0, 0, 0};
    g_hyperspaceStarStreaks[1] = {-100, 0x4000, 50, 9, 0, 0, 0};
    g_players[0].hyperspaceState = 3;
    g_players[0].hyperspaceTimer = 300;  // arrived: length 5,000
    Flight_RenderHyperspaceTransitionEffects();
    // One vertex buffer serves all the streaks and is rewritten for each, so after the pass it
    // holds the last one.
    const float(*v)[3] = g_hyperspaceStreakQuadVertices;
    EXPECT_EQ(v[0][0], 9.0f) << "the last streak's half-width";
    EXPECT_EQ(v[3][0], -9.0f);
    EXPECT_EQ(v[1][1], 5000.0f) << "and the streak length";
    EXPECT_EQ(v[2][1], 5000.0f);
    EXPECT_EQ(v[0][1], 0.0f);
    EXPECT_EQ(memcmp(&table[0], &slot_before, sizeof slot_before), 0) << "slot 0 is put back";
    EXPECT_EQ(memcmp(&mobiles[0], &mobile_before, sizeof mobile_before), 0);
    EXPECT_EQ(memcmp(Memory_LockHandle(handle), &model_before, sizeof model_before), 0) << "and the model record";
    Memory_UnlockHandle(handle);
    // The table entry is cleared before the handle is freed, so it never names a freed block.
    g_loadedModels[280] = 0;
    Memory_FreeHandle("TESTMODEL", handle);
}

// The streak quad through the classic renderer: a streak beside the line of sight, the camera
// looking along +y.
class StreakQuad : public RenderViewTest {
   protected:
    void SetUp() override
    {
        RenderViewTest::SetUp();
        open_world();
        g_useHardware3D = 0;  // software output keeps every drawn mesh in the queue
        g_cockpitViewActive = 0;
        memset(g_camMat, 0, sizeof g_camMat);
        memset(g_viewMtx, 0, sizeof g_viewMtx);
        // The fixed-point and the float matrix must describe the same view: right is +x, down is
        // -z and forward is +y. Parts of the renderer would otherwise see different cameras.
        g_camMat[0][0] = 32767, g_camMat[1][2] = -32767, g_camMat[2][1] = 32767;
        g_viewMtx[0][0] = 1.0f, g_viewMtx[1][2] = -1.0f, g_viewMtx[2][1] = 1.0f;
        handle = Memory_AllocHandleZeroed("TESTMODEL", (int32_t)sizeof(OptModel));
        OptModel *model = (OptModel *)Memory_LockHandle(handle);
        model->payload = payload;
        model->payload_size = (int32_t)sizeof payload;
        Memory_UnlockHandle(handle);
        g_loadedModels[280] = handle;
        RenderScene_Initialize(1);
    }
    void TearDown() override
    {
        g_loadedModels[280] = 0;
        Memory_FreeHandle("TESTMODEL", handle);
        reset_globals();
        g_useHardware3D = 1;
        RenderViewTest::TearDown();
    }
    MemHandle handle = 0;
    // The model record points at this member, so TearDown() has to free the record while the
    // fixture still exists.
    uint8_t payload[16] = {};
};

TEST_F(StreakQuad, EachStreakIsDrawnAsOneFace)
{
    place(0, 10, 2, 0, 0, 0);
    g_hyperspaceStarStreakCount = 1;
    // Below the line of sight, unrolled: the quad's face (normal up) looks at the eye.
    g_hyperspaceStarStreaks[0] = {0, 0x4000, -100, 50, 0, 0, 0};
    // State 3 at timer 300 adds no streaks and gives the plain length of 5,000, so the one record
    // above is all that is drawn.
    g_players[0].hyperspaceState = 3;
    g_players[0].hyperspaceTimer = 300;
    Flight_RenderHyperspaceTransitionEffects();
    EXPECT_EQ(g_visFaceCount, 1) << "the quad's one face";
    g_hyperspaceStarStreakCount = 0;
    // The scene is started afresh so that the face from the first pass is not counted again.
    RenderScene_Initialize(1);
    Flight_RenderHyperspaceTransitionEffects();
    EXPECT_EQ(g_visFaceCount, 0);
}

}  // namespace
