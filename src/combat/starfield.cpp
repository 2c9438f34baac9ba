/*
 * Builds a fixed set of star directions, draws the ones near the view as flickering 16-bit pixels,
 * and turns them or random points into hyperspace streaks. Init fills the colour cycles, star
 * vectors and angular bin table; Render then steps the cycles and walks the stars through
 * walk_visible_stars. The same walk, with other callbacks, collects the outbound streaks from the
 * stars on screen. Transition drawing reads the player's hyperspace state and timer, sets streak
 * length and lift, and draws each streak as one textured quad through a borrowed object slot and
 * model. Init must run before Render, which draws nothing while the cycle array is null.
 */
#include "combat/starfield.h"

#include <math.h>
#include <string.h>

#include "classic_render/render_quad.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_model.h"
#include "classic_render/renderer.h"
#include "classic_render/transfm2.h"
#include "combat/effects.h"
#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_palette.h"
#include "flight/flight_render.h"
#include "flight/flight_view.h"
#include "frontend/frontend_display.h"
#include "gamedata/model/model_type.h"
#include "gamedata/opt_model.h"
#include "host/capture/snapshot_flight.h"
#include "host/runtime/debug.h"
#include "host/runtime/host_clock.h"
#include "host/runtime/memory.h"
#include "host/runtime/random.h"
#include "host/runtime/trig2.h"
#include "mission/mission.h"
#include "mission/player.h"

// Directions, not places, on a scale of about 32767. Indices 0 to 511 are the cap stars around the
// pole, 512 to 2559 the band around the horizon.
int32_t g_starfieldVectors[STARFIELD_STARS][3];
// Holds -1 for an empty bin, otherwise an index into g_starfieldVectors.
int16_t g_starAngularBinToIndex[STARFIELD_BINS * STARFIELD_BINS];
uint8_t g_starPaletteCycleIds[STARFIELD_STARS];
uint16_t g_starPaletteCycleOffsets[STARFIELD_STARS];
uint16_t g_starBrightnessJitter[STARFIELD_STARS];
StarPaletteCycle **g_starPaletteCycles;
// One step raises red, green and blue by an equal shade: 2113 is 1 << 11, 2 << 5 and 1 added
// together. The largest built-in step, 23, gives 48599, which still fits 16 bits.
int32_t g_starColorStep16 = 2113;
int32_t g_starPaletteLastCycleTime;
int32_t g_starDensity = 2;

HyperspaceStreak g_hyperspaceStarStreaks[HYPERSPACE_STREAK_CAPACITY];
int32_t g_hyperspaceStarStreakCount;
// The whole frame number is in the upper 16 bits and the fraction in the lower 16, so 0x10000 is
// the start of frame 1.
uint32_t g_hyperspaceTunnelFrameQ16;
float g_hyperspaceStreakLength;
int32_t g_hyperspaceStreakLift;

// The four brightness cycles in grey steps.
static const uint16_t k_cycle0[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                    20, 21, 22, 23, 15, 14, 13, 12, 11, 10, 9,  8,  7,  6,  5,  4,  3,  2,  1};
static const uint16_t k_cycle1[] = {0,  0,  0,  1,  1,  1,  2,  2,  3,  3,  4,  4,  5,  6,  7,  8,
                                    10, 12, 14, 16, 17, 18, 19, 20, 20, 21, 21, 22, 22, 22, 23, 23,
                                    23, 23, 22, 22, 22, 21, 21, 20, 20, 19, 18, 17, 16, 14, 12, 10,
                                    8,  7,  6,  5,  4,  4,  3,  3,  2,  2,  1,  1,  1,  0,  0,  0};
static const uint16_t k_cycle2[] = {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 23, 23, 22, 20, 18, 16, 14, 12, 10, 8, 6,
                                    4, 2, 0, 0, 0, 0,  0,  0,  1,  2,  3,  2,  1,  0,  0,  0,  0,  0,  0,  0,  0,  0};
static const uint16_t k_cycle3[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                                    19, 20, 21, 22, 23, 23, 23, 23, 23, 20, 22, 18, 21, 18, 20, 19, 16, 18, 16,
                                    17, 16, 15, 13, 14, 12, 12, 11, 10, 8,  5,  2,  0,  0,  0,  0,  0,  0,  0};
static_assert(sizeof k_cycle0 / 2 == 39 && sizeof k_cycle1 / 2 == 64 && sizeof k_cycle2 / 2 == 45 &&
                  sizeof k_cycle3 / 2 == 57,
              "cycle lengths");
static const uint16_t *const k_cycles[STARFIELD_CYCLES] = {k_cycle0, k_cycle1, k_cycle2, k_cycle3};
static const int32_t k_cycle_counts[STARFIELD_CYCLES] = {39, 64, 45, 57};

static int no_star_field(void) { return g_missionHeader.missionKind == 5; }

// A sign-magnitude draw: bit 15 of a GameRand2 value is the sign of its low 15 bits.
static int32_t signed_draw(void)
{
    // 0x8005 gives -5, and both 0 and 0x8000 give 0. The range is -32767 to 32767, so negating a
    // draw or multiplying it by 32767 cannot overflow 32 bits.
    const uint32_t r = GameRand2() & 0xFFFF;
    return r & 0x8000 ? -(int32_t)(r & 0x7FFF) : (int32_t)r;
}

// Uses three draws in x, y, z order. build_stars calls it for candidates and for offsets, so
// adding or moving a call changes the whole field that a given seed produces.
void FlightStarfield_RandomSignedVec3(int32_t out[3])
{
    for (int k = 0; k < 3; ++k) out[k] = signed_draw();
}

void FlightStarfield_SetPaletteCycle(int32_t index, int32_t count, const uint16_t *steps)
{
    if (index < 0 || index > 3) {
        DebugPrintf("Invalid star palette index: %d.\n", index);
        return;
    }
    if (count < 1) {
        DebugPrintf("Invalid number of star palette entries: %d.\n", count);
        return;
    }
    // Without the pointer array there is nowhere to keep a cycle, so Init allocates the array
    // before it calls this.
    if (!g_starPaletteCycles) return;
    StarPaletteCycle *c = g_starPaletteCycles[index];
    if (!c) {
        c = (StarPaletteCycle *)Memory_CallocTagged("STARPALETTE", 1, sizeof *c);
        if (!c) return;
        g_starPaletteCycles[index] = c;
    }
    // Room for two copies: a star's offset and the cycle's position each stay below the count, so
    // their sum stays inside. For the 39-step cycle the worst case is 38 + 38 = 76 of 78 entries.
    uint16_t *values = (uint16_t *)Memory_CallocTagged("STARPALDATA", 2 * (size_t)count, sizeof *values);
    if (!values) return;  // the old cycle stays
    if (c->values) Memory_FreeTagged("STARPALDATA", c->values);
    c->values = values;
    c->count = count;
    c->position = 0;
    // The steps become pixel values here, so g_starColorStep16 must already match the display
    // format. Changing it later leaves stored cycles in the old format.
    for (int32_t n = 0; n < count; ++n) values[n] = values[count + n] = (uint16_t)(steps[n] * g_starColorStep16);
}

// The azimuth bin of an angle in -pi..pi, and the elevation bin of (z, rho).
static int32_t azimuth_bin(float theta)
{
    // Angles run once round from 0, so -1.0 becomes 5.283 and falls in bin 107. The factor is 128
    // bins over a full turn; the clamp catches an angle that rounds up to the full turn.
    const float t = theta < 0.0f ? (float)((double)theta + 6.283185307179586) : theta;
    int32_t bin = (int32_t)(t * 20.371832f);
    return bin < 0 ? 0 : bin > 127 ? 127 : bin;
}

static int32_t elevation_bin(int32_t z, int32_t rho)
{
    // The factor is 128 bins over half a turn, and the sign is then dropped, so directions equally
    // far above and below the horizon share a bin. With z = 577 and rho = 1000 the angle is about
    // 30 degrees and the bin is 21, as it is for z = -577.
    int32_t bin = (int32_t)(atan((double)z / rho) * 40.74366429772945);
    if (bin < 0) bin = -bin;
    return bin > 127 ? 127 : bin;
}

// Enough candidates for any seed many times over; stops a build that could not finish.
enum { STARFIELD_MAX_CANDIDATES = 1 << 22 };

// Draws random candidates and keeps one only if its angular bin is still empty and its group, band
// or cap, still has room. That spreads the stars, since two of them never claim the same bin.
static void build_stars(void)
{
    for (int32_t i = 0; i < STARFIELD_BINS * STARFIELD_BINS; ++i) g_starAngularBinToIndex[i] = -1;
    int32_t band = 0, cap = 0;
    for (int32_t tries = 0;
         (band < STARFIELD_BAND_STARS || cap < STARFIELD_CAP_STARS) && tries < STARFIELD_MAX_CANDIDATES; ++tries) {
        int32_t v[3];
        FlightStarfield_RandomSignedVec3(v);
        const int32_t x = v[0], y = v[1], z = v[2];
        // rho is the horizontal length, cut to an integer. It cannot fall below |x| or |y|, so the
        // acos argument further down stays within -1 to 1.
        const int32_t rho = (int32_t)sqrt((double)y * y + (double)x * x);
        // Straight up or down has no azimuth: such a candidate is drawn again.
        if (rho == 0) continue;
        float theta = (float)acos((double)y / rho);
        // acos covers only half a turn, so the sign of x picks the side. Bins therefore count from
        // +y through -x, and FlightStarfield_FirstBandColumn must keep the same convention.
        if (x > 0) theta = -theta;
        const int32_t bin = azimuth_bin(theta) * STARFIELD_BINS + elevation_bin(z, rho);
        const int32_t az = z < 0 ? -z : z;
        // Less than 45 degrees from the horizontal belongs to the band, the rest to the cap.
        if (az < rho) {
            if (band >= STARFIELD_BAND_STARS || g_starAngularBinToIndex[bin] >= 0) continue;
            // Band stars are numbered after the cap stars, hence the added 512. The band count
            // goes up only once the vector has been stored.
            g_starAngularBinToIndex[bin] = (int16_t)(band + STARFIELD_CAP_STARS);
            int32_t e[3];
            FlightStarfield_RandomSignedVec3(e);
            int32_t *s = g_starfieldVectors[STARFIELD_CAP_STARS + band];
            // Scales the candidate to a horizontal length of 32767, then shifts it by up to about
            // 2048 on each axis. For (3000, 4000, 1000) rho is 5000 and the vector before the
            // shift is (19660, 26213, 6553).
            s[0] = x * 32767 / rho + (e[0] >> 4);
            s[1] = y * 32767 / rho + (e[1] >> 4);
            s[2] = z * 32767 / rho + (e[2] >> 4);
            ++band;
        } else {
            if (cap >= STARFIELD_CAP_STARS || g_starAngularBinToIndex[bin] >= 0) continue;
            g_starAngularBinToIndex[bin] = (int16_t)cap;
            // An upper-hemisphere candidate holds its bin without a star of its own.
            if (z >= 0) continue;
            // Scales the candidate onto the plane z = 32767. For (3000, 4000, -10000) rho is 5000
            // and k is 16383, which gives x = 9829 and y = 13106 before the shift. Here rho is at
            // most -z, so k is at most 32767 and the products fit.
            const int32_t k = rho * 32767 / -z;
            int32_t e[3];
            FlightStarfield_RandomSignedVec3(e);
            int32_t *s = g_starfieldVectors[cap];
            s[0] = (e[0] >> 4) + x * k / rho;
            s[1] = (e[1] >> 4) + y * k / rho;
            // Cap stars are stored pointing up although they come from downward candidates; the
            // walk mirrors them when the camera faces down.
            s[2] = (e[2] >> 4) + 32767;
            ++cap;
        }
    }
}

void FlightStarfield_Init(void)
{
    if (no_star_field()) return;
    g_starColorStep16 = Display_IsPixelFormat555() ? 1057 : 2113;
    DebugPrintf("Staraddvalue set to 0x%4x.\n", g_starColorStep16);
    // Frees the cycles of an earlier Init, so a repeated Init does not leak them. It has to come
    // before the new array replaces the pointer.
    FlightStarfield_Shutdown();
    g_starPaletteCycles = (StarPaletteCycle **)Memory_CallocTagged("STARPALARRAY", STARFIELD_CYCLES, sizeof(void *));
    for (int32_t i = 0; i < STARFIELD_CYCLES; ++i) FlightStarfield_SetPaletteCycle(i, k_cycle_counts[i], k_cycles[i]);
    build_stars();
    for (int32_t k = 0; k < STARFIELD_STARS; ++k) {
        const uint8_t id = (uint8_t)(GameRand2() & 3);
        g_starPaletteCycleIds[k] = id;
        // The start offset must lie below the length of the star's own cycle, because the doubled
        // table allows for one wrap only.
        g_starPaletteCycleOffsets[k] = (uint16_t)((GameRand2() & 0xFFFF) % (uint32_t)k_cycle_counts[id]);
        // Adds 0 to 7 to the lowest colour field alone. The built-in cycles stop at 23 there, so
        // the sum is at most 30 and does not carry into the next field.
        g_starBrightnessJitter[k] = (uint16_t)(GameRand2() & 7);
    }
    g_starPaletteLastCycleTime = 0;
}

// Frees the values, then each cycle, then the array, since each is reached through the next. The
// null pointer left behind makes a second call harmless and turns Render off.
void FlightStarfield_Shutdown(void)
{
    if (!g_starPaletteCycles) return;
    for (int32_t i = 0; i < STARFIELD_CYCLES; ++i) {
        StarPaletteCycle *c = g_starPaletteCycles[i];
        if (!c) continue;
        if (c->values) Memory_FreeTagged("STARPALDATA", c->values);
        Memory_FreeTagged("STARPALETTE", c);
    }
    Memory_FreeTagged("STARPALARRAY", g_starPaletteCycles);
    g_starPaletteCycles = nullptr;
}

// ---- the star pass ----

// Where a star projects; 0 behind the camera or off the screen.
static int project(const int32_t v[3], int32_t zsign, int32_t *sx, int32_t *sy)
{
    const int32_t z = v[2] * zsign;
    const int32_t w = TRANSFM2_CamMatDotRow2(v[0], v[1], z);
    // Only the direction goes through the camera rows, with no camera position, so stars move when
    // the view turns and not when the craft travels.
    if (w < 1) return 0;
    *sx = TRANSFM2_ProjectStarfieldScreenX(TRANSFM2_CamMatDotRow0(v[0], v[1], z), w);
    *sy = TRANSFM2_ProjectStarfieldScreenY(TRANSFM2_CamMatDotRow1(v[0], v[1], z), w);
    return *sx >= 0 && *sx < g_screenWidth && *sy >= 0 && *sy < g_screenHeight;
}

static uint16_t *pixel_at(int32_t x, int32_t y)
{
    if (!g_flightSwFramebufferBase || !g_flightLinePitchPtr) return nullptr;
    return (uint16_t *)(g_flightSwFramebufferBase + FlightSw_ComputePixelOffset((uint32_t)x, (uint32_t)y));
}

static void plot(int32_t star, int32_t x, int32_t y)
{
    uint16_t *px = pixel_at(x, y);
    const StarPaletteCycle *c = g_starPaletteCycles ? g_starPaletteCycles[g_starPaletteCycleIds[star] & 3] : nullptr;
    if (!px || !c || !c->values) return;
    // The software path never draws over what is already in the frame.
    if (!g_useHardware3D && *px != g_flightTextPalette[g_flightColorEscapeBypassChar]) return;
    // Position is shared by every star on the cycle, and the offset gives each star its own phase.
    const uint16_t f = c->values[g_starPaletteCycleOffsets[star] + c->position];
    *px = (uint16_t)(f + g_starBrightnessJitter[star]);
    // The flare gets the cycle value without the jitter, so the random tint does not decide which
    // stars flare.
    FlightStarfield_DrawBrightStarFlare(star, x, y, px, f);
}

// Clips against the screen, so the flare can ask for neighbours of an edge pixel.
static void set_pixel(int32_t x, int32_t y, uint16_t value)
{
    if (x < 0 || y < 0 || x >= g_screenWidth || y >= g_screenHeight) return;
    uint16_t *px = pixel_at(x, y);
    if (px) *px = value;
}

void FlightStarfield_DrawBrightStarFlare(int32_t star, int32_t x, int32_t y, uint16_t *, uint16_t value)
{
    // The low five bits of a cycle value are its step number in both pixel formats. Only steps
    // above 16 flare, which for the built-in cycles means 17 to 23.
    if ((value & 31) <= 16) return;
    // Steps 17 to 23 become flare greys 1 to 7, so the flare grows with the star: step 20 gives 4
    // * 2113 = 8452.
    const uint16_t d = (uint16_t)((value & 7) * g_starColorStep16);
    // Odd stars get a four-armed cross. Even stars light the pixels to the left, above and
    // diagonally between, the diagonal one step darker, which together with the star makes a 2 by
    // 2 block.
    if (star & 1) {
        if (x < g_flightVpWidth - 1) set_pixel(x + 1, y, d);
        if (x > 0) set_pixel(x - 1, y, d);
        if (y < g_flightVpHeight - 1) set_pixel(x, y + 1, d);
        if (y > 0) set_pixel(x, y - 1, d);
    } else {
        if (x > 0) set_pixel(x - 1, y, d);
        if (y > 0) {
            set_pixel(x, y - 1, d);
            if (x > 0) set_pixel(x - 1, y - 1, (uint16_t)(d - g_starColorStep16));
        }
    }
}

int32_t FlightStarfield_FirstBandColumn(void)
{
    const int32_t fx = g_camMat[2][0], fy = g_camMat[2][1];
    // Leaves its result in trig2_polardistance, so the call must come before the read below.
    trig2_ctop2dim(fx, fy);
    const int32_t rho = (int32_t)trig2_polardistance;
    // A view straight up or down has no heading. 112 is the column that heading bin 0 would give.
    if (fx == 0 && fy == 0) return 112;
    if (rho <= 0) return 112;
    // Rounding in the quotient can carry it past one: clamped, so no NaN becomes a bin.
    double c = (double)(int32_t)(((int64_t)fy << 15) / rho) * (1.0 / 32768.0);
    c = c < -1.0 ? -1.0 : c > 1.0 ? 1.0 : c;
    double a = acos(c);
    // Repeats the half-turn choice of build_stars, so the heading and the stars are counted in the
    // same bins.
    if (fx > 0) a = 6.283185307179586 - a;
    int32_t h = (int32_t)(a * 20.3718318939209);
    h = h < 0 ? 0 : h > 127 ? 127 : h;
    // Starts 16 columns before the heading, so the 32 visited columns cover a quarter turn around
    // it. Heading bin 40 starts at 24, and bin 5 wraps round to 117.
    return h - 16 < 0 ? h + 112 : h - 16;
}

// The visits of one frame: the cap at the facing pole, then 32 band columns of 128 bins; `take`
// is asked before each (the thinning) and `visit` gets every star that projects on screen.
struct StarVisit {
    int (*take)(void *ctx);
    int (*visit)(void *ctx, int32_t star, int32_t x, int32_t y);  // 0 stops the walk
    void *ctx;
};

static void walk_visible_stars(const StarVisit *w)
{
    // The sign tells whether the camera looks above or below the horizon. Multiplying the stored
    // upward z by it lets one set of 512 cap stars serve both poles.
    const int32_t zsign = TRANSFM2_CamMatDotRow2(0, 0, 32767) > 0 ? 1 : -1;
    int32_t x, y;
    for (int32_t s = 0; s < STARFIELD_CAP_STARS; ++s) {
        if (!w->take(w->ctx)) continue;
        if (project(g_starfieldVectors[s], zsign, &x, &y) && !w->visit(w->ctx, s, x, y)) return;
    }
    const int32_t first = FlightStarfield_FirstBandColumn();
    for (int32_t c = 0; c < STARFIELD_BAND_COLUMNS; ++c) {
        // The mask wraps columns past 127 back to 0, which works because the bin count is a power
        // of two.
        const int32_t column = (first + c) & (STARFIELD_BINS - 1);
        for (int32_t e = 0; e < STARFIELD_BINS; ++e) {
            // Asked before the bin is looked up, so empty bins count too. The cap and each column
            // hold a multiple of four visits, so a bin keeps its place in the thinning count
            // whatever column comes first, and the same stars stay visible as the view turns.
            if (!w->take(w->ctx)) continue;
            const int32_t s = g_starAngularBinToIndex[column * STARFIELD_BINS + e];
            if (s < 0 || s >= STARFIELD_STARS) continue;
            if (project(g_starfieldVectors[s], 1, &x, &y) && !w->visit(w->ctx, s, x, y)) return;
        }
    }
}

// The thinning counter runs 1, 2, 3, 4 through the frame; a visit counts when it reaches the density.
static int take_thinned(void *ctx)
{
    // The context starts at 0 each frame, so the first visit gets 1. At density 3 the visits
    // numbered 3 and 4 pass and those numbered 1 and 2 are skipped.
    int32_t *b = (int32_t *)ctx;
    *b = *b % 4 + 1;
    return *b >= g_starDensity;
}

static int plot_visit(void *, int32_t star, int32_t x, int32_t y)
{
    plot(star, x, y);
    return 1;
}

void FlightStarfield_Render(void)
{
    if (no_star_field() || !g_starPaletteCycles) return;
    // Steps the cycles once when at least 60 units of game time have gone by. The time is then set
    // to now, so a long gap still moves them a single step.
    if ((int32_t)g_gameTime - g_starPaletteLastCycleTime > 59) {
        for (int32_t i = 0; i < STARFIELD_CYCLES; ++i) {
            StarPaletteCycle *c = g_starPaletteCycles[i];
            if (c && ++c->position >= c->count) c->position = 0;
        }
        g_starPaletteLastCycleTime = (int32_t)g_gameTime;
    }
    int32_t b = 0;
    const StarVisit w = {take_thinned, plot_visit, &b};
    walk_visible_stars(&w);
}

// ---- hyperspace streaks ----

static void set_streak_shape(HyperspaceStreak *h)
{
    // The added 1 keeps a streak near the centre from having no width. With x = -3000 and y = 1000
    // the result is (4000 >> 8) + 1 = 16.
    h->halfLength = (((h->x < 0 ? -h->x : h->x) + (h->y < 0 ? -h->y : h->y)) >> 8) + 1;
    // Angles are 16-bit with 0x10000 as a full turn, so the cast wraps the sum: 0xE000 plus the
    // quarter turn becomes 0x2000.
    h->angle = (uint16_t)(trig2_arctan(h->x, h->y) + 0x4000);
}

// Streaks ignore the star density setting.
static int take_all(void *) { return 1; }

static int streak_visit(void *ctx, int32_t, int32_t sx, int32_t sy)
{
    int32_t *count = (int32_t *)ctx;
    if (*count >= HYPERSPACE_STREAK_CAPACITY) return 0;
    HyperspaceStreak *h = &g_hyperspaceStarStreaks[(*count)++];
    const int32_t scale = (int32_t)g_projScaleInt;
    h->screenX = sx, h->screenY = sy;
    h->depth = 0x4000;
    // Reverses the projection at depth 0x4000, so the streak starts where the star was seen. With
    // a scale of 512, a star 100 pixels right of centre gets x = 3200.
    h->x = scale ? ((sx - g_flightVpCenterX) << 14) / scale : 0;
    // Screen y grows downward, so the subtraction is turned round to make up positive.
    h->y = scale ? ((g_flightVpHeight + g_projOffsetY - g_flightVpCenterY - sy) << 14) / scale : 0;
    set_streak_shape(h);
    // Ends the walk as soon as the array is full, so the remaining stars are not projected for
    // nothing.
    return *count < HYPERSPACE_STREAK_CAPACITY;
}

int32_t FlightStarfield_BuildHyperspaceStreaks(void)
{
    int32_t count = 0;
    const StarVisit w = {take_all, streak_visit, &count};
    walk_visible_stars(&w);
    g_hyperspaceStarStreakCount = count;
    return count;
}

// One random streak from the runtime's rand; arrival streaks start at a random depth ahead.
static void random_streak(HyperspaceStreak *h, int arrival)
{
    int32_t a, b;
    do {
        a = CRand() & 0x3FFF;
        b = CRand() & 0x3FFF;
        const int32_t m = (CRand() & 3) + 2;
        // One multiplier of 2 to 5 eighths scales both parts, which changes the distance from the
        // axis but keeps the direction. The loop draws again when the sum is below 16, too close
        // to the line of flight.
        a = (a * m) >> 3;
        b = (b * m) >> 3;
    } while (a + b < 16);
    h->x = CRand() & 0x1000 ? -a : a;
    h->y = CRand() & 0x1000 ? -b : b;
    h->depth = arrival ? (int32_t)(Particle_RandUnitFloat() * -262144.0) : 0x4000;
    h->screenX = h->screenY = 0;
    set_streak_shape(h);
}

int32_t FlightStarfield_BuildRandomHyperspaceStreaks(void)
{
    for (int32_t i = 0; i < HYPERSPACE_RANDOM_STREAKS; ++i) random_streak(&g_hyperspaceStarStreaks[i], 1);
    g_hyperspaceStarStreakCount = HYPERSPACE_RANDOM_STREAKS;
    return g_hyperspaceStarStreakCount;
}

void FlightStarfield_ClearHyperspaceStreaks(void) { g_hyperspaceStarStreakCount = 0; }

void Flight_InitOutboundHyperspaceStreaks(void)
{
    FlightStarfield_BuildHyperspaceStreaks();
    g_hyperspaceTunnelFrameQ16 = 0x10000;
    QorSnapshot_NoteHyperspaceVisibleStreakCount(g_hyperspaceStarStreakCount);
}

void Flight_InitInboundHyperspaceStreaks(void)
{
    FlightStarfield_BuildRandomHyperspaceStreaks();
    g_hyperspaceTunnelFrameQ16 = 0x10000;
    QorSnapshot_NoteHyperspaceVisibleStreakCount(g_hyperspaceStarStreakCount);
}

static void draw_quad(int32_t type, int32_t frame, int32_t x, int32_t y, int32_t size, uint32_t colour)
{
    FeDiskIo_SelectTextureFrame(type, frame, 256);
    // The size is a 16-bit field, so it is clamped before the cast. The flash asks for 32 times
    // the viewport width, and at 2048 pixels that is 65536, which would otherwise wrap to 0.
    RenderQuadPlacement p = {x, y, 0x4000, 0, (uint16_t)(size < 0 ? 0 : size > 0xFFFF ? 0xFFFF : size)};
    RenderQuad_DrawModelTexture(type, &p, colour);
}

static void draw_flash(double share)
{
    // The share becomes the alpha byte of a white quad: 0.5 gives 127. Shares outside 0 to 1 are
    // clamped, so a late timer cannot spill into other bits.
    int32_t alpha = (int32_t)(share * 255.0);
    alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
    draw_quad(237, 2, g_flightVpCenterX, g_flightVpCenterY, g_flightVpWidth * 32, (uint32_t)alpha << 24 | 0xFFFFFF);
}

// ---- the streak quad ----

enum { TYPE_STREAK_MODEL_SLOT = 280 };

// One textured four-vertex face in the model layout: vertices, texture coordinates, then the
// face list (edge count, one face record, its normal, its texture gradients).
struct StreakQuadPayload {
    float vertices[4][3];
    float texCoords[4][2];
    // The face node's data pointer aims here, so the count, face record, normal and gradients must
    // stay adjacent and in this order.
    int32_t edgeCount;
    int32_t face[16];
    float normal[3];
    float gradients[6];
};
static_assert(sizeof(StreakQuadPayload) == 48 + 32 + 4 + OPT_FACE_RECORD_SIZE + 12 + 24, "streak quad payload");

static StreakQuadPayload s_streakQuad;
// Points into the payload itself, so new corner values reach the next draw without rebuilding the
// nodes.
float (*const g_hyperspaceStreakQuadVertices)[3] = s_streakQuad.vertices;
static OptNode s_streakQuadNodes[4];
static OptNode *s_streakQuadChildren[3];
static OptNode *s_streakQuadRoots[1];
static OptModel g_hyperspaceModelHeaderPatch;

static void build_streak_quad(void)
{
    // The widths and lengths here are starting values that draw_streak_quads overwrites for each
    // streak. Corners 0 and 3 keep y = 0 as the fixed end, and corners 1 and 2 carry the length.
    static const float vertices[4][3] = {{64, 0, 0}, {64, -256, 0}, {-64, -256, 0}, {-64, 0, 0}};
    static const float uv[4][2] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
    StreakQuadPayload *q = &s_streakQuad;
    memset(q, 0, sizeof *q);
    memcpy(q->vertices, vertices, sizeof vertices);
    memcpy(q->texCoords, uv, sizeof uv);
    q->edgeCount = 4;
    // Vertices, edges, texture coordinates and normals all number the corners 0 to 3.
    for (int32_t k = 0; k < 4; ++k) q->face[k] = q->face[4 + k] = q->face[8 + k] = q->face[12 + k] = k;
    q->normal[2] = 1.0f;
    q->gradients[0] = q->gradients[4] = 1.0f;
    OptNode *root = &s_streakQuadNodes[0], *verts = &s_streakQuadNodes[1], *uvs = &s_streakQuadNodes[2],
            *faces = &s_streakQuadNodes[3];
    memset(s_streakQuadNodes, 0, sizeof s_streakQuadNodes);
    root->type = OPT_NODE_GROUP;
    s_streakQuadChildren[0] = verts, s_streakQuadChildren[1] = uvs, s_streakQuadChildren[2] = faces;
    root->children = s_streakQuadChildren;
    root->child_count = 3;
    verts->type = OPT_NODE_MESH_VERTICES, verts->data = q->vertices, verts->data_count = 4;
    uvs->type = OPT_NODE_TEXTURE_COORDINATES, uvs->data = q->texCoords, uvs->data_count = 4;
    faces->type = OPT_NODE_FACE_DATA, faces->data = &q->edgeCount, faces->data_count = 1;
    s_streakQuadRoots[0] = root;
    OptModel *m = &g_hyperspaceModelHeaderPatch;
    memset(m, 0, sizeof *m);
    m->root_count = 1;
    m->roots = s_streakQuadRoots;
    m->payload = (uint8_t *)q;
    m->payload_size = (int32_t)sizeof *q;
}

// Every streak as the quad, through object slot 0 and type 280's model slot, both borrowed and
// put back as they were.
static void draw_streak_quads(int32_t lift)
{
    const PlayerRecord *p = &g_players[g_localPlayer & 7];
    // These checks come before anything is borrowed, so an early return has nothing to put back.
    if (!g_objectTable || g_objectTableSlotCount < 1 || !g_loadedModels[TYPE_STREAK_MODEL_SLOT]) return;
    const MemHandle handle = (MemHandle)g_loadedModels[TYPE_STREAK_MODEL_SLOT];
    OptModel *model = (OptModel *)Memory_LockHandle(handle);
    if (!model) return;
    build_streak_quad();
    const OptModel saved_model = *model;
    *model = g_hyperspaceModelHeaderPatch;
    // The copied header was cleared to zero, so its self pointer has to be set to the block it now
    // occupies.
    model->self = model;
    ObjectSlot *o = &g_objectTable[0];
    const ObjectSlot saved_slot = *o;
    MobileObject *mo = o->mobileObject;
    MobileObject saved_mobile = {};
    if (mo) saved_mobile = *mo;
    o->objectType = TYPE_STREAK_MODEL_SLOT, o->genus = OBJECT_GENUS_PROJECTILE;
    // The quarter-turn pitch tips the quad so that its length runs along the depth axis; roll then
    // turns it to the streak's own angle.
    o->yaw = 0, o->pitch = 0x4000, o->spin = 0;
    float(*v)[3] = g_hyperspaceStreakQuadVertices;
    const int32_t count = g_hyperspaceStarStreakCount < HYPERSPACE_STREAK_CAPACITY ? g_hyperspaceStarStreakCount
                                                                                   : HYPERSPACE_STREAK_CAPACITY;
    for (int32_t i = 0; i < count; ++i) {
        const HyperspaceStreak *h = &g_hyperspaceStarStreaks[i];
        o->worldX = p->camera.camX + h->x;
        // Depth is added to world Y and the streak's y to world Z. Subtracting the lift moves all
        // streaks along the depth axis together.
        o->worldY = p->camera.camY + h->depth - lift;
        o->worldZ = p->camera.camZ + h->y;
        o->roll = (uint16_t)h->angle;
        v[0][0] = v[1][0] = (float)h->halfLength;
        v[2][0] = v[3][0] = (float)-h->halfLength;
        v[1][1] = v[2][1] = g_hyperspaceStreakLength;
        // Roll changes from streak to streak, so the orientation is marked dirty before each draw.
        if (mo) mo->orientDirty = 1;
        FVIEW_SetObjectTransform(o->roll, o->pitch, o->yaw, 0, 0);
        RenderScene_DrawObjectModel(o);
    }
    *o = saved_slot;
    if (mo) *mo = saved_mobile;
    *model = saved_model;
    // Comes last because the model is restored through the pointer that the lock returned.
    Memory_UnlockHandle(handle);
}

void Flight_RenderHyperspaceTransitionEffects(void)
{
    const PlayerRecord *p = &g_players[g_localPlayer & 7];
    const int32_t t = p->hyperspaceTimer;
    if (p->hyperspaceState == 4) {
        // Moves 12 frames in 236 ticks. Four ticks add 13329, about a fifth of a frame.
        g_hyperspaceTunnelFrameQ16 += ((uint32_t)g_elapsedTicks * 3 << 18) / 236;
        const uint32_t frames = g_modelTypeTable[238].line;
        // Past the last frame the animation returns to frame 1 but keeps its fraction, so the
        // speed stays even across the wrap.
        if ((g_hyperspaceTunnelFrameQ16 >> 16) > frames)
            g_hyperspaceTunnelFrameQ16 = (g_hyperspaceTunnelFrameQ16 & 0xFFFF) | 0x10000;
        draw_quad(238, (int32_t)(g_hyperspaceTunnelFrameQ16 >> 16), g_flightVpCenterX,
                  g_flightVpCenterY - g_projOffsetY, (int32_t)(2 * g_flightVpWidth - g_projOffsetY), 0xFFFFFFFFu);
        return;
    }
    QorSnapshot_NoteHyperspaceVisibleStreakCount(g_hyperspaceStarStreakCount);
    int32_t lift = 0;
    if (p->hyperspaceState == 2) {
        if (t > 471) {
            g_hyperspaceStreakLength = 20000.0f;
            // The lift is 0 at t = 472 and grows with the square of the time: at t = 536 it is 128
            // * 128 = 16384, which cancels the streaks' starting depth of 0x4000. The flash grows
            // from nothing to full white over the 118 ticks after 472.
            lift = (int32_t)((2.0 * t - 944.0) * (2.0 * t - 944.0));
            draw_flash((t - 472) * 0.008474576286971569);
        } else {
            // Before the flash the length grows in squares, one step every four ticks: t = 400
            // gives 100 * 100 = 10000.
            g_hyperspaceStreakLength = (float)((t >> 2) * (t >> 2));
            if (g_hyperspaceStarStreakCount <= 978) {
                // Adds up to 45 random streaks a pass to those made from visible stars. From the
                // limit of 978 this reaches 1023, the most this loop allows.
                for (int32_t i = 0; i < 45 && g_hyperspaceStarStreakCount < HYPERSPACE_STREAK_CAPACITY - 1; ++i)
                    random_streak(&g_hyperspaceStarStreaks[g_hyperspaceStarStreakCount++], 0);
            }
        }
    } else if (p->hyperspaceState == 3) {
        const int32_t m = 236 - t;
        if (m < 0) {
            g_hyperspaceStreakLength = 5000.0f;
        } else {
            // m counts down from 236 as the timer rises, and the lift is -3.2 times its square:
            // about -178227 at t = 0, and 0 at t = 236, where the streaks reach their own depths.
            lift = (int32_t)((float)(8 * m) * (float)(4 * m) * -0.1f);
            if (m > 117) {
                g_hyperspaceStreakLength = 10000.0f;
                draw_flash(1.0 - t * 0.008474576286971569);
            } else {
                // Shrinks the length evenly from 10000 at m = 118 to 5000 at m = 0, so it joins
                // the fixed values on either side without a jump.
                g_hyperspaceStreakLength = (float)(10000.0 - (1.0 - m * 0.008474576) * 5000.0);
            }
        }
    }
    g_hyperspaceStreakLift = lift;
    draw_streak_quads(lift);
}
