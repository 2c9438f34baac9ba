// Any bytes as a briefing: the first 16 bytes a list of player calls (frames, resets, seeks,
// steps, per-frame playback), the rest the event block. Whatever the events say, the player
// must stay inside the event area and every table the map state indexes.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "frontend/frontend_resources.h"
#include "rooms/briefing_script.h"
#include "rooms/frontend_mission.h"

// Plays a briefing made of raw input and aborts as soon as the player's state breaks a rule. The
// event block is copied in before the reset, then each call byte picks one player function.
// check_state runs after the reset and after each call, so an abort points at the call that caused
// it.
constexpr int32_t CALLS = 16;

static void check(int ok)
{
    if (!ok) abort();
}

static void check_state(void)
{
    // The cursor may equal BRIEFING_EVENT_WORDS, one past the last word, when the events are used
    // up.
    check(g_frontendBriefingContent.eventCursor >= 0 && g_frontendBriefingContent.eventCursor <= BRIEFING_EVENT_WORDS);
    check(g_briefingMapCurrentRegionIdx >= 0 && g_briefingMapCurrentRegionIdx < BRIEFING_REGIONS);
    // Indices are checked for active entries only; an inactive one may hold anything.
    for (int i = 0; i < BRIEFING_MARKERS; i++)
        if (g_briefingMapFgMarkers.active[i])
            check(g_briefingMapFgMarkers.iconIndex[i] >= 0 && g_briefingMapFgMarkers.iconIndex[i] < BRIEFING_ICONS);
    for (int i = 0; i < BRIEFING_LABELS; i++)
        if (g_briefingMapLabels.active[i])
            check(g_briefingMapLabels.titleIndex[i] >= 0 && g_briefingMapLabels.titleIndex[i] < BRIEFING_STRING_COUNT);
    for (int i = 0; i < BRIEFING_TEXT_SLOTS; i++)
        if (g_briefingTextSlotActive[i])
            check(g_briefingTextSlotBlockIdx[i] >= 0 && g_briefingTextSlotBlockIdx[i] < BRIEFING_STRING_COUNT);
    if (g_briefingMapPrimaryHighlightActive == 1)
        check(g_briefingMapPrimaryHighlightIconIndex >= 0 && g_briefingMapPrimaryHighlightIconIndex < BRIEFING_ICONS);
    check(g_briefingCraftStatsRevealEnabled >= 0 && g_briefingCraftStatsRevealEnabled <= BRIEFING_STRING_COUNT);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::vector<uint8_t> image(FRONTEND_MISSION_BYTES);
    g_frontendMission = image.data();
    uint8_t calls[CALLS] = {0};
    const size_t n = size < CALLS ? size : CALLS;
    // An empty input may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (n) memcpy(calls, data, n);
    // The global outlives a run, so without this a short block would keep the previous input's
    // tail.
    memset(&g_frontendBriefingContent, 0, sizeof g_frontendBriefingContent);
    if (size > CALLS) {
        const size_t block =
            size - CALLS < sizeof g_frontendBriefingContent ? size - CALLS : sizeof g_frontendBriefingContent;
        memcpy(&g_frontendBriefingContent, data + CALLS, block);
    }
    snprintf(g_briefingTitles[1], FM_BRIEFING_TITLE_BYTES, "label");
    BriefingScript_ResetState();
    check_state();
    for (int i = 0; i < CALLS; i++) {
        const uint8_t c = calls[i];
        switch (c & 7) {
            case 0:
                BriefingScript_AdvanceFrame(0);
                break;
            case 1:
                BriefingScript_AdvanceFrame(1);
                break;
            case 2:
                BriefingScript_ResetState();
                break;
            case 3:
                // Bit 3 serves both arguments: byte 43 gives time 5 * 40 = 200 with flag 8, byte
                // 35 gives 160 with flag 0.
                BriefingScript_AdvanceUntilTime((int16_t)(c >> 3) * 40, (int16_t)(c & 8));
                break;
            case 4:
                BriefingScript_AdvanceToNextVisibleLine();
                break;
            default:
                BriefingScript_AdvanceOrResetAtEnd();
                break;
        }
        check_state();
    }
    return 0;
}
