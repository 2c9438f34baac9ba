// The generated mission as a format-18 mission file: the image's sections in file order, the
// variable ones counted here, the parts a generated mission leaves unused as zeros.
#include <string.h>

#include "combat_sim/skirmish.h"
#include "frontend/frontend_resources.h"
#include "host/runtime/file_io.h"
#include "mission/mission.h"
#include "rooms/briefing_script.h"
#include "rooms/frontend_mission.h"

enum {
    FORMAT_GENERATED = 18,
    GOALS_ALWAYS_WRITTEN = 3,
    GOAL_PRESENT_BYTE = offsetof(GlobalGoal, bytes32),
    BRIEFING_TEAM_FLAG_BYTES = 10,
    BRIEFING_STRING_SLOTS = 2 * FM_BRIEFING_STRINGS,  // titles, then texts: each an empty i16 length
    FORMAT18_BLOCK_BYTES = 32768,
    GLOBAL_GOAL_TEXT_MARKERS = FM_TEAMS * FM_GLOBAL_GOAL_TEXTS,
    ORDER_TEXT_MARKERS = FM_MAX_GROUPS * FM_ORDER_TEXTS,
};
static_assert(GOAL_PRESENT_BYTE == 32, "a goal beyond the third is present by its byte 32");

namespace {

// Counts the writes that failed; one failure spoils the file.
struct Writer {
    KelvoVfsFile *file;
    int failed;
};

void bytes(Writer *w, const void *data, uint32_t size)
{
    if (size && !File_WriteCount(w->file, data, size)) w->failed = 1;
}

void word(Writer *w, int32_t value)
{
    if (!File_WriteWord(w->file, (uint32_t)(uint16_t)value)) w->failed = 1;
}

void zeros(Writer *w, uint32_t size)
{
    static const uint8_t none[4096] = {0};
    while (size) {
        const uint32_t piece = size < sizeof none ? size : (uint32_t)sizeof none;
        bytes(w, none, piece);
        size -= piece;
    }
}

const uint8_t *message(int32_t m) { return g_frontendMission + FM_MESSAGES + (size_t)m * FM_MESSAGE_BYTES; }

const uint8_t *goal(int32_t team, int32_t k)
{
    return g_frontendMission + FM_GOALS + ((size_t)team * FM_GOALS_PER_TEAM + k) * FM_GOAL_BYTES;
}

int goal_written(int32_t team, int32_t k) { return k < GOALS_ALWAYS_WRITTEN || goal(team, k)[GOAL_PRESENT_BYTE]; }

void write_goals(Writer *w)
{
    for (int32_t t = 0; t < FM_TEAMS; t++) {
        int32_t k = 0;
        for (int32_t n = 0; n < FM_GOALS_PER_TEAM; n++) k += goal_written(t, n);
        word(w, k);
        for (int32_t n = 0; n < FM_GOALS_PER_TEAM; n++)
            if (goal_written(t, n)) bytes(w, goal(t, n), FM_GOAL_BYTES);
    }
}

void write_briefing(Writer *w)
{
    bytes(w, &g_frontendBriefingContent, FM_BRIEFING_LONG_BYTES);
    bytes(w, g_briefingMapCurrentRegionIcons, FM_BRIEFING_ICONS * FM_BRIEFING_ICON_BYTES);
    zeros(w, BRIEFING_TEAM_FLAG_BYTES + 2 * BRIEFING_STRING_SLOTS);
}

}  // namespace

int Skirmish_WriteGeneratedMissionFile(KelvoVfsFile *file)
{
    if (!file || !g_frontendMission) return 0;
    uint8_t *image = g_frontendMission;
    image[FM_FORMAT] = FORMAT_GENERATED, image[FM_FORMAT + 1] = 0;
    image[FM_HEADER + FM_HEADER_BRIEFING_SIZE] = MISSION_BRIEFING_FORMAT_LONG;
    int32_t groups = (int16_t)(image[FM_GROUP_COUNT] | image[FM_GROUP_COUNT + 1] << 8);
    if (groups < 0) groups = 0;
    if (groups > FM_MAX_GROUPS) groups = FM_MAX_GROUPS;
    int32_t messages = 0;
    for (int32_t m = 0; m < FM_MAX_MESSAGES; m++) messages += message(m)[0] != 0;

    Writer w = {file, 0};
    word(&w, FORMAT_GENERATED);
    word(&w, groups);
    word(&w, messages);
    bytes(&w, image + FM_HEADER, FM_HEADER_BYTES);
    bytes(&w, image + FM_GROUPS, (uint32_t)groups * FM_GROUP_BYTES);
    for (int32_t m = 0; m < FM_MAX_MESSAGES; m++)
        if (message(m)[0]) word(&w, m), bytes(&w, message(m), FM_MESSAGE_BYTES);
    write_goals(&w);
    for (int32_t t = 0; t < FM_TEAMS; t++) {
        word(&w, 1);
        bytes(&w, image + FM_TEAM_RECORDS + (size_t)t * FM_TEAM_BYTES, FM_TEAM_BYTES);
    }
    write_briefing(&w);
    write_briefing(&w);
    // The text sections as empty markers: one byte per goal text of each group, per global goal
    // text of each team and per order text of every group the image can hold.
    zeros(&w, FORMAT18_BLOCK_BYTES);
    zeros(&w, (uint32_t)groups * FM_GROUP_GOAL_TEXTS);
    zeros(&w, GLOBAL_GOAL_TEXT_MARKERS);
    zeros(&w, ORDER_TEXT_MARKERS);
    bytes(&w, image + FM_CLOSING_W, 3 * FM_CLOSING_TEXT_BYTES);
    if (File_Flush(file) != 0) w.failed = 1;
    return !w.failed;
}
