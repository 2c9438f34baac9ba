// One briefing-map frame at 640x480 and 16 bits: the grid with 192 icons, 8 marker highlights
// and 8 typed-out labels, and the frame of the craft reveal with its sweep over the whole box.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "frontend/frontend_color.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_resources.h"
#include "gamedata/ship_list.h"
#include "options/game_config.h"
#include "rooms/briefing_map.h"
#include "rooms/briefing_script.h"
#include "rooms/frontend_mission.h"
#include "support/square_image.h"

namespace {

// Draws briefing-map frames into a memory surface, using a fixed scene instead of a loaded
// mission. One shared Map object builds the ship list, images and preview buffers once, and its
// aim method resets the drawing target and scene before each benchmark's loop. The globals point
// into vectors that the object owns, so it has to stay alive while anything draws.
const FrontendRect kOrigin = {64, 81, 573, 419};

struct Map {
    std::vector<uint16_t> target = std::vector<uint16_t>(640 * 480);
    std::vector<ShipListEntry> ships = std::vector<ShipListEntry>(2);
    std::vector<uint8_t> image = std::vector<uint8_t>(FM_IMAGE_BYTES);
    Map()
    {
        g_displayBpp = 16;
        FrontendColor_Init();
        const int32_t icon[4] = {0, 0, 15, 15};
        memcpy((uint8_t *)&ships[1] + 280, icon, sizeof icon);
        int32_t index[SHIP_LIST_CAPACITY] = {};
        // Craft type 5 maps to ship entry 1, the one given an icon above; aim gives every icon
        // that type.
        index[5] = 1;
        ShipListSaved kept;
        ShipList_Lend(ships.data(), 2, index, &kept);
        g_frontendMission = image.data();
        velmora_test::RegisterSquareImage("lgreyicon", 16, 1);
        velmora_test::RegisterSquareImage("lmapicon0", 16, 1);
        velmora_test::RegisterSquareImage("lmapicon1", 16, 1);
        g_briefingMapMinorGridColor = 0x2800;
        g_briefingMapMajorGridColor = 0x4800;
        g_briefingPreviewImageBuffer = (uint16_t *)malloc(BRIEFING_IMAGE_BUFFER_BYTES);
        g_briefingSelectionImageBuffer = (uint16_t *)malloc(BRIEFING_IMAGE_BUFFER_BYTES);
        // The preview buffer gets the empty pixel at every seventh position, while the selection
        // buffer is empty except at every fifth.
        for (int32_t i = 0; i < 640 * 480; i++) {
            g_briefingPreviewImageBuffer[i] = (uint16_t)(i % 7 ? i : BRIEFING_EMPTY_PIXEL);
            g_briefingSelectionImageBuffer[i] = (uint16_t)(i % 5 ? BRIEFING_EMPTY_PIXEL : 0x7C00);
        }
    }
    void aim()
    {
        g_drawSurfacePtr = (uint8_t *)target.data();
        // In bytes: 640 pixels of 2 bytes each.
        g_drawSurfacePitch = 1280;
        FrontendDisplay_ResetScreenClipRect();
        // Has to run before the icons, markers and labels are filled in, as they replace parts of
        // the scene it sets up.
        BriefingScript_InitDefaultScript();
        g_briefingPlaybackActive = 0;  // the same frame every time
        g_briefingMapScale[0] = g_briefingMapScale[1] = 40;
        for (int i = 0; i < BRIEFING_ICONS; i++) {
            BriefingMapIcon *icon = &g_briefingMapCurrentRegionIcons[i];
            icon->craftType = 5;
            icon->iff = (uint8_t)(i % 2);
            // The icons form a grid of 16 columns and 12 rows, spaced 300 apart: x runs from -2400
            // to 2100 and y from -1800 to 1500.
            icon->x = (int16_t)((i % 16 - 8) * 300);
            icon->y = (int16_t)((i / 16 - 6) * 300);
            icon->orientation = (int16_t)(i % 4 + 1);
        }
        for (int i = 0; i < BRIEFING_MARKERS; i++) {
            g_briefingMapFgMarkers.active[i] = 1;
            // Markers point at icons 0, 20, 40 and so on up to 140, within the 192 icons.
            g_briefingMapFgMarkers.iconIndex[i] = (int16_t)(i * 20);
            g_briefingMapFgMarkers.reveal[i] = (int16_t)(i * 2);
        }
        for (int i = 0; i < BRIEFING_LABELS; i++) {
            strcpy(g_briefingTitles[i], "[Convoy] leaves the depot");
            g_briefingMapLabels.active[i] = 1;
            g_briefingMapLabels.titleIndex[i] = (int16_t)i;
            g_briefingMapLabels.x[i] = (int16_t)(i * 400 - 1600);
            g_briefingMapLabels.y[i] = (int16_t)(i * 200 - 800);
            // Staggered reveal values, 0 to 21, put the labels at different stages of being typed
            // out.
            g_briefingMapLabels.reveal[i] = (int16_t)(i * 3);
            g_briefingMapLabels.colourRamp[i] = (int16_t)(i % 5);
        }
    }
};

Map &map()
{
    // Built on first use and then shared, so the one-time setup is not repeated for the second
    // benchmark.
    static Map m;
    return m;
}

void BM_MapFrameIconsMarkersLabels(benchmark::State &state)
{
    Map &m = map();
    m.aim();
    for (auto _ : state) BriefingMap_DrawViewportAndSelection(&kOrigin, &kOrigin, 0);
}

void BM_MapFrameCraftRevealWholeBox(benchmark::State &state)
{
    Map &m = map();
    m.aim();
    g_gameConfig.use_3d_hardware[0] = 0;
    g_briefingMapPrimaryHighlightActive = 1;
    g_briefingMapPrimaryHighlightIconIndex = 0;
    g_briefingMapPrimaryHighlightPhase = BRIEFING_SELECTION_LAST_PHASE;
    // The sweep state is set again on every pass, so each frame starts from the same position
    // whatever the previous draw left behind.
    for (auto _ : state) {
        // The sweep stands just short of the box's far corner, so the whole box is revealed.
        g_briefingSelectionRevealComplete = 0;
        g_briefingSelectionRevealColumn = 31;
        g_briefingSelectionRevealRow = 26;
        BriefingMap_DrawViewportAndSelection(&kOrigin, &kOrigin, 0);
    }
    // The highlight is global state and would otherwise show up in later map frames.
    g_briefingMapPrimaryHighlightActive = 0;
    g_briefingMapPrimaryHighlightPhase = 0;
}

}  // namespace

BENCHMARK(BM_MapFrameIconsMarkersLabels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapFrameCraftRevealWholeBox)->Unit(benchmark::kMicrosecond);
