/*
 * Prepares missions for the combat simulator, either by writing a blank skirmish into the
 * front-end mission image or by setting up an obstacle course session. The blank skirmish clears
 * the image, writes the defaults that are not zero, and resets each flight group in turn. The
 * course session fills roster entry 0 and the pilot record, loads the mission, rebuilds the slots
 * and seats the pilot. The steps work on shared globals, so their order matters.
 */
#include "combat_sim/mission_setup.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "frontend/frontend_resources.h"
#include "gamedata/linez.h"
#include "gamedata/pilot.h"

#include "host/runtime/file_io.h"
#include "host/runtime/memory.h"
#include "platform/kelvo.h"
#include "rooms/briefing_script.h"
#include "rooms/flight_handover.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_net.h"

int32_t g_frontendMissionSessionMode;

// Stores the low byte first whatever the host's byte order: 258 becomes 2, 1. Only the low 16 bits
// are kept.
static void put16(uint8_t *p, int v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

void Skirmish_ResetFlightGroupDefaults(int32_t index)
{
    // A missing image or an index out of range is ignored, so callers get no sign that nothing was
    // reset.
    if (!g_frontendMission || index < 0 || index >= FM_MAX_GROUPS) return;
    uint8_t *group = g_frontendMission + FM_GROUPS + (size_t)index * FM_GROUP_BYTES;
    static const struct {
        uint16_t offset;
        uint8_t value;
    } bytes[] = {{20, 255}, {21, 255}, {24, 2},   {25, 255}, {26, 255}, {105, 1},  {107, 1}, {108, 1},  {114, 2},
                 {119, 6},  {127, 1},  {129, 64}, {137, 1},  {143, 1},  {172, 10}, {173, 1}, {178, 10}, {179, 1}};
    memset(group, 0, FM_GROUP_BYTES);
    // The table lists only bytes that are not zero, so the memset has to come first or it would
    // wipe them.
    for (size_t i = 0; i < sizeof bytes / sizeof bytes[0]; i++) group[bytes[i].offset] = bytes[i].value;
    for (int o = 0; o < 16; o++) {
        uint8_t *order = group + FM_GROUP_ORDERS + o * FM_ORDER_BYTES;
        order[1] = 10;
        order[2] = 1;
        order[3] = 1;
        order[10] = 1;
        put16(order + 16, 1);
    }
    // Sets the second byte of eight records spaced 80 bytes apart, at offsets 2827, 2907 and so on
    // up to 3387.
    for (int g = 0; g < 8; g++) group[2826 + 80 * g + 1] = 1;
    put16(group + 3472, 1);
}

int Skirmish_InitMissionDefaults(void)
{
    uint8_t *image = g_frontendMission;
    if (!image) return 0;
    memset(image, 0, FM_IMAGE_BYTES);
    put16(image + FM_GROUP_COUNT, 1);
    put16(image + FM_FORMAT, 18);
    uint8_t *header = image + FM_HEADER;
    header[FM_HEADER_WORD2] = 1;
    header[FM_HEADER_KIND] = 4;
    header[FM_HEADER_BRIEFING_SIZE] = 'b';
    for (int i = 0; i < 4; i++) {
        // Each name has a fixed place, 132 bytes apart for regions and 20 for the neutral names.
        // snprintf stops at the given size and always ends the text, so a name cannot run into its
        // neighbour.
        snprintf((char *)header + FM_HEADER_REGION_NAMES + 132 * i, FM_TEXT_BYTES, "Region %d", i + 1);
        snprintf((char *)header + FM_HEADER_NAMES + 20 * i, 20, "Neutral %d", i + 1);
    }
    for (int i = 0; i < 16; i++) header[FM_HEADER_ENTRIES_X + 140 * i + 68] = 1;
    for (int m = 0; m < FM_MAX_MESSAGES; m++) {
        uint8_t *message = image + FM_MESSAGES + (size_t)m * FM_MESSAGE_BYTES;
        static const uint8_t tens[] = {90, 96, 106, 112, 142, 148}, ones[] = {104, 120, 139, 156};
        for (size_t i = 0; i < sizeof tens; i++) message[tens[i]] = 10;
        for (size_t i = 0; i < sizeof ones; i++) message[ones[i]] = 1;
    }
    for (int g = 0; g < FM_TEAMS * FM_GOALS_PER_TEAM; g++) {
        uint8_t *goal = image + FM_GOALS + (size_t)g * FM_GOAL_BYTES;
        static const uint8_t tens[] = {0, 6, 16, 22}, ones[] = {14, 30, 49};
        for (size_t i = 0; i < sizeof tens; i++) goal[tens[i]] = 10;
        for (size_t i = 0; i < sizeof ones; i++) goal[ones[i]] = 1;
    }
    for (int t = 0; t < FM_TEAMS; t++)
        snprintf((char *)image + FM_TEAM_RECORDS + (size_t)t * FM_TEAM_BYTES, FM_TEAM_NAME_BYTES, "Team %d", t + 1);
    // Every group record gets its defaults although the group count is 1. This must follow the
    // memset of the whole image.
    for (int g = 0; g < FM_MAX_GROUPS; g++) Skirmish_ResetFlightGroupDefaults(g);
    BriefingScript_InitDefaultScript();
    // The briefing slots, markers and labels live outside the image, so clearing the image alone
    // would leave the last mission's behind.
    g_briefingTextSlotActive[0] = g_briefingTextSlotActive[1] = 0;
    memset(&g_briefingMapFgMarkers, 0, sizeof g_briefingMapFgMarkers);
    memset(&g_briefingMapLabels, 0, sizeof g_briefingMapLabels);
    return 1;
}

int32_t g_missionSetupRosterAuthoritative;
char g_combatSimSkirmishFileName[COMBAT_SIM_SKIRMISH_FILE_NAME_BYTES];

int32_t Skirmish_SetupObstacleCourseSession(void)
{
    memset(g_mpRoster, 0, sizeof g_mpRoster);
    // The pilot's name sits at the very start of the pilot data, so the copy needs no offset.
    memcpy(g_mpRoster[0].pilotName, g_pilotData.bytes, sizeof g_mpRoster[0].pilotName);
    // Must not be 0, because a slot whose playerId is 0 counts as empty.
    g_mpRoster[0].networkPlayerId = 1;
    g_mpRoster[0].pilotRank = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_RANK);
    // The course is always melee mission 66, flown outside the tour.
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, COMBAT_SIM_COURSE_MODE);
    // Mission ids are stored one 4-byte integer per mode, so the mode number picks the entry.
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_MODE_MISSIONS + 4 * COMBAT_SIM_COURSE_MODE, COMBAT_SIM_COURSE_MISSION_ID);
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG, 0);
    g_frontendMissionSessionMode = 2;
    if (!FrontendMission_LoadCurrent()) return 1;
    MissionSetup_CountActiveTeams();
    MissionSetup_RebuildCombatSimSlotsFromFrontendMission();
    // The pilot takes the first slot that has a craft to fly; without one, nobody flies.
    for (CombatSimSlot &slot : g_combatSimSlots) slot.playerId = 0;
    for (CombatSimSlot &slot : g_combatSimSlots)
        if (slot.craftType) {
            slot.playerId = (uint32_t)g_mpRoster[0].networkPlayerId;
            break;
        }
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_TEAM, 0);
    g_skipFrontendEntryMovie = 1;
    FrontendMission_InitPlayerState();
    return 1;
}

uint32_t g_missionSetupDraggedPlayerId;
