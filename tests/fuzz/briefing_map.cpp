// Any bytes as the map state a briefing script can leave behind: view, icons, markers, labels
// and their titles, the caption, the region wipe and the craft selection, then a few map frames
// drawn into a screen of memory. Whatever the state, drawing must stay inside the screen, the
// image buffers and every table it indexes, and must end.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "frontend/frontend_color.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_resources.h"
#include "options/game_config.h"
#include "rooms/briefing_map.h"
#include "rooms/briefing_script.h"
#include "rooms/frontend_mission.h"
#include "support/fuzz_bytes.h"

// Fills the briefing map's globals from the fuzz bytes, then runs four rounds of animation update
// and drawing over them. Values that index a table are reduced by a modulo first, while positions,
// scales and reveal values go in unreduced, so drawing meets negative and far off-screen numbers.
// The default script is set up before the input is laid over it, so that the input has the last
// word. The buffers are static and keep their contents from one run to the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::vector<uint8_t> image(FRONTEND_MISSION_BYTES);
    static std::vector<uint16_t> screen(640 * 480);
    static std::vector<uint16_t> preview(640 * 480), wire(640 * 480);
    static int ready = 0;
    if (!ready) {
        g_displayBpp = 16;
        FrontendColor_Init();
        ready = 1;
    }
    g_frontendMission = image.data();
    g_drawSurfacePtr = (uint8_t *)screen.data();
    // The pitch is in bytes: 640 pixels of two bytes each make 1280.
    g_drawSurfacePitch = 1280;
    FrontendDisplay_ResetScreenClipRect();
    g_briefingPreviewImageBuffer = preview.data();
    g_briefingSelectionImageBuffer = wire.data();
    FuzzBytes in = {data, size};
    BriefingScript_InitDefaultScript();
    for (int i = 0; i < 2; i++) {
        g_briefingMapCenter[i] = (int16_t)in.word();
        g_briefingMapTargetCenter[i] = (int16_t)in.word();
        g_briefingMapScale[i] = (int16_t)in.word();
        g_briefingMapTargetScale[i] = (int16_t)in.word();
    }
    for (int i = 0; i < 24; i++) {
        // The 24 rounds can pick the same icon again, and the later values then replace the
        // earlier ones.
        BriefingMapIcon *icon = &g_briefingMapCurrentRegionIcons[in.byte() % BRIEFING_ICONS];
        icon->craftType = in.byte();
        icon->iff = in.byte();
        icon->x = (int16_t)in.word();
        icon->y = (int16_t)in.word();
        icon->orientation = (int16_t)in.word();
    }
    for (int i = 0; i < BRIEFING_MARKERS; i++) {
        g_briefingMapFgMarkers.active[i] = in.byte() & 1;
        g_briefingMapFgMarkers.iconIndex[i] = (int16_t)(in.byte() % BRIEFING_ICONS);
        g_briefingMapFgMarkers.reveal[i] = (int16_t)in.word();
    }
    for (int i = 0; i < BRIEFING_LABELS; i++) {
        g_briefingMapLabels.active[i] = in.byte() & 1;
        g_briefingMapLabels.titleIndex[i] = (int16_t)(in.byte() % BRIEFING_STRING_COUNT);
        g_briefingMapLabels.x[i] = (int16_t)in.word();
        g_briefingMapLabels.y[i] = (int16_t)in.word();
        g_briefingMapLabels.reveal[i] = (int16_t)in.word();
        g_briefingMapLabels.colourRamp[i] = (int16_t)in.word();
        // No terminating zero is added, so a reader cannot count on finding one within these
        // bytes. Labels may share a title, in which case the last label's characters stay.
        for (int c = 0; c < FM_BRIEFING_TITLE_BYTES; c++)
            g_briefingTitles[g_briefingMapLabels.titleIndex[i]][c] = (char)in.byte();
    }
    g_briefingTextSlotActive[1] = in.byte() & 1;
    g_briefingTextSlotBlockIdx[1] = (int16_t)(in.byte() % BRIEFING_STRING_COUNT);
    // Characters after the first 64 are left as they were.
    for (int c = 0; c < 64; c++) g_briefingTexts[g_briefingTextSlotBlockIdx[1]][c] = (char)in.byte();
    g_briefingMapRegionTransitionState = (int16_t)(in.byte() % 5);
    g_briefingMapRegionTransitionFrame = in.word();
    g_briefingMapCurrentRegionIdx = (int16_t)(in.byte() % BRIEFING_REGIONS);
    g_briefingMapPrimaryHighlightActive = in.byte() & 1;
    g_briefingMapPrimaryHighlightIconIndex = (int16_t)(in.byte() % BRIEFING_ICONS);
    g_briefingMapPrimaryHighlightPhase = (int16_t)(in.byte() % 18);
    g_briefingSelectionRevealComplete = in.byte() & 1;
    g_briefingSelectionRevealColumn = in.word();
    g_briefingSelectionRevealRow = in.word();
    // The range is 0 to BRIEFING_STRING_COUNT inclusive, so the top value is one past the last
    // string index.
    g_briefingCraftStatsRevealEnabled = (int16_t)(in.byte() % (BRIEFING_STRING_COUNT + 1));
    g_briefingPlaybackActive = in.byte() & 1;
    g_gameConfig.use_3d_hardware[0] = in.byte() & 1;
    const FrontendRect origin = {64, 81, 573, 419};
    // The update comes before the draw, so even the first draw sees state that the animation step
    // has already handled.
    for (int frame = 0; frame < 4; frame++) {
        BriefingMap_UpdatePlaybackAnimation();
        BriefingMap_DrawViewportAndSelection(&origin, &origin, 0);
    }
    g_briefingPreviewImageBuffer = g_briefingSelectionImageBuffer = nullptr;
    g_drawSurfacePtr = nullptr;
    return 0;
}
