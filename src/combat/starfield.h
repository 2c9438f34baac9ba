// The star field drawn into the 16-bit flight frame, and the hyperspace streaks built from it.
#pragma once

#include <stdint.h>

enum {
    STARFIELD_CAP_STARS = 512,
    STARFIELD_BAND_STARS = 2048,
    STARFIELD_STARS = STARFIELD_CAP_STARS + STARFIELD_BAND_STARS,
    STARFIELD_BINS = 128,
    STARFIELD_CYCLES = 4,
    STARFIELD_BAND_COLUMNS = 32,
    HYPERSPACE_STREAK_CAPACITY = 1024,
    HYPERSPACE_RANDOM_STREAKS = 1024,
};

// A streak's offset from the camera (x, depth, y), its half-width and roll, and the screen
// position of the star it was built from (0 for random streaks).
struct HyperspaceStreak {
    int32_t x, depth, y;
    int32_t halfLength;  // ((|x| + |y|) >> 8) + 1
    int32_t angle;       // trig2_arctan(x, y) + a quarter turn
    int32_t screenX, screenY;
};
static_assert(sizeof(HyperspaceStreak) == 28, "seven words a streak");

// One brightness cycle: its pixel values written twice in a row, so no index needs a wrap.
struct StarPaletteCycle {
    int32_t count;
    uint16_t *values;
    int32_t position;  // 0..count - 1
};
static_assert(sizeof(void *) != 8 || sizeof(StarPaletteCycle) == 24, "star cycle layout");

extern int32_t g_starfieldVectors[STARFIELD_STARS][3];
extern int16_t g_starAngularBinToIndex[STARFIELD_BINS * STARFIELD_BINS];  // azimuth x 128 + elevation
extern uint8_t g_starPaletteCycleIds[STARFIELD_STARS];
extern uint16_t g_starPaletteCycleOffsets[STARFIELD_STARS];
extern uint16_t g_starBrightnessJitter[STARFIELD_STARS];
extern StarPaletteCycle **g_starPaletteCycles;  // four entries while a flight runs, else null
extern int32_t g_starColorStep16;               // one grey step: 0x841 (565) or 0x421 (555)
extern int32_t g_starPaletteLastCycleTime;
extern int32_t g_starDensity;  // 1 every star, 2 three of four, 3 half, 4 one of four

extern HyperspaceStreak g_hyperspaceStarStreaks[HYPERSPACE_STREAK_CAPACITY];
extern int32_t g_hyperspaceStarStreakCount;
extern uint32_t g_hyperspaceTunnelFrameQ16;
// The streak length and lift of the last transition pass (the quad's length D and the depth K).
extern float g_hyperspaceStreakLength;
extern int32_t g_hyperspaceStreakLift;
// The streak quad's four vertices (x, y, z), set for each streak before it is drawn.
extern float (*const g_hyperspaceStreakQuadVertices)[3];

// Builds the stars and the four cycles (flight start); nothing in missions of kind 5.
void FlightStarfield_Init(void);
void FlightStarfield_Shutdown(void);
// (Re)builds one cycle from `count` grey steps; a bad index or count is reported and ignored.
void FlightStarfield_SetPaletteCycle(int32_t index, int32_t count, const uint16_t *steps);
void FlightStarfield_RandomSignedVec3(int32_t out[3]);
// Advances the cycles and draws the stars into the flight frame.
void FlightStarfield_Render(void);
// The cross flare of a star whose pixel value is `value`, drawn at `pixel` = (x, y).
void FlightStarfield_DrawBrightStarFlare(int32_t star, int32_t x, int32_t y, uint16_t *pixel, uint16_t value);
// The first band column the star pass visits for the camera's forward row.
int32_t FlightStarfield_FirstBandColumn(void);

// Streaks from the stars visible now (jump out), or 1,024 random ones (arrival); the tunnel
// frame restarts at 1.0 and the count goes to the snapshot.
void Flight_InitOutboundHyperspaceStreaks(void);
void Flight_InitInboundHyperspaceStreaks(void);
int32_t FlightStarfield_BuildHyperspaceStreaks(void);
int32_t FlightStarfield_BuildRandomHyperspaceStreaks(void);
// No streaks, as before any transition.
void FlightStarfield_ClearHyperspaceStreaks(void);
// Draws the streaks, the flash or the tunnel for the local player's hyperspace state.
void Flight_RenderHyperspaceTransitionEffects(void);
