// The concourse, the hub of the front end: the backdrop with its seeded planet and twinkling
// stars, the doors that open under the cursor and lead to the rooms, the robot whose hotspot
// plays a Tavren clip and leads to the family room, and the idle voice. Its entry steps also
// pick the next tour mission and take the command line's host and client switches. Game thread
// only.
#pragma once

#include <stdint.h>

enum {
    CONCOURSE_STARS = 128,
    CONCOURSE_STAR_COLORS = 31,
    // Places tried for one star before the last is kept, so a sky without black cannot hang it.
    CONCOURSE_STAR_TRIES = 64,
    CONCOURSE_SPRITE_GROUP = 15001,
    CONCOURSE_SPRITE_FIRST = 3100,
    CONCOURSE_PLANET_GROUP_BASE = 15009,  // + planet number 1-60
    CONCOURSE_NET_APPLICATION_ID = 0x564C4D52,
};

// The sprite group of the registered planet; 0 when none.
extern int32_t g_concoursePlanetGroupId;
extern int32_t g_concourseStarX[CONCOURSE_STARS];         // 0-639
extern int32_t g_concourseStarY[CONCOURSE_STARS];         // 25-124
extern int32_t g_concourseStarColorIdx[CONCOURSE_STARS];  // 0-30, the place in the colour cycle
extern int32_t g_concourseStarPeriod[CONCOURSE_STARS];    // 2-9; 9 never steps
// Entries 0-15 brighten, 16-30 repeat 14 down to 0.
extern uint32_t g_concourseStarPalette[CONCOURSE_STAR_COLORS];
extern uint32_t g_concourseLabelColor;
extern int32_t g_concourseIdleVoiceFrame;  // 0-479
extern int32_t g_concourseTavrenHovered;

// 1 when the player quits through Escape, else 0. Asks for a pilot name first while the pilot
// has none; frame 0 runs the entry steps.
int Concourse_Update(int32_t frame_counter);
// Frees what the visit loaded: the backdrop, the planet, the mission list, the Tavren clip.
void Concourse_Exit(int32_t frame_counter);
// Loads the first tour mission the pilot has not completed (the pilot's mode and tour mission
// id are put back afterwards); g_frontendMissionLoaded says whether one is loaded. 1.
int Concourse_LoadNextTourMission(void);
// One idle clip on the wave stream. 1.
int Concourse_PlayIdleVoice(int32_t frame_counter);
// The robot's clip into the sound bank as "tavrenvoice" (or none). 1.
int Concourse_LoadTavrenVoiceClip(void);
// The colour cycle, and the stars placed on black pixels of the current draw target. 1.
int Concourse_InitStarfield(void);
int Concourse_DrawStarfield(int32_t frame_counter);
// The registered planet at its position seeded by the mission (or mode). 1.
int Concourse_DrawPlanet(void);
int Concourse_LoadBackground(void);
int Concourse_FreeBackground(void);
int Concourse_LoadPlanetSprite(int32_t planet);
int Concourse_FreePlanetSprite(void);
