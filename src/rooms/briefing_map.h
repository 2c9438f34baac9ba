// The briefing screen's animated map: the view easing toward the script's targets, the grid,
// craft icons, marker highlights, typed-out labels, the caption with its voice, the wipes
// between regions and the craft selection that grows an icon into a box with the craft's
// turning model and its figures. Everything is drawn into the front end's back buffer; the
// animations step only while the briefing plays. Game thread only.
#pragma once

#include <stdint.h>

#include "frontend/frontend_draw.h"
#include "rooms/tech_library.h"

enum {
    BRIEFING_IMAGE_WIDTH = 640,
    BRIEFING_IMAGE_HEIGHT = 480,
    BRIEFING_IMAGE_PITCH = 1280,
    BRIEFING_IMAGE_BUFFER_BYTES = 614400,
    BRIEFING_EMPTY_PIXEL = 0x2020,  // a pixel of the two image buffers that holds nothing
    BRIEFING_BATTLE_STATION_TYPE = 227,
    BRIEFING_SELECTION_OPEN_PHASE = 12,
    BRIEFING_SELECTION_LAST_PHASE = 17,
    BRIEFING_LABEL_HIDDEN = 16384,   // a label's reveal counter from here on draws nothing
    BRIEFING_MAP_BOTTOM_STRIP = 42,  // the caption's rows under the map area
};

// The area's colours; the screen packs them when it opens.
extern uint32_t g_briefingMapMinorGridColor;
extern uint32_t g_briefingMapMajorGridColor;

extern int32_t g_briefingSelectionRevealComplete;
extern int32_t g_briefingSelectionRevealColumn;  // also the seed of each reveal frame's noise
extern int32_t g_briefingSelectionRevealRow;
extern int32_t g_briefingSelectionPreviewBaseY;  // distance offset; 600 once a model is loaded
extern float g_briefingPreviewPitch, g_briefingPreviewTurnAngle, g_briefingPreviewRoll, g_briefingPreviewExtraAngle;
extern int32_t g_briefingPreviewLight[3];
extern CraftTechStats g_briefingSelectedCraftStats;
extern int32_t g_briefingBattleStationAnimCounter;
// 640 x 480 16-bit images, rows 1,280 bytes apart; the screen allocates them.
extern uint16_t *g_briefingPreviewImageBuffer;    // the shaded model
extern uint16_t *g_briefingSelectionImageBuffer;  // the wireframe
extern int32_t g_briefingMapRegionTransitionFrame;

// Rectangles of the map placed at the screen's origin: the area the map draws in and the
// caption strip under it.
void BriefingMap_GetAreaRect(int32_t origin_x, int32_t origin_y, FrontendRect *out_area);
void BriefingMap_GetCaptionRect(int32_t origin_x, int32_t origin_y, FrontendRect *out_caption);
void BriefingMap_ProjectPointToViewport(const FrontendRect *area, int16_t x, int16_t y, int16_t *out_x, int16_t *out_y);
int16_t BriefingMap_StepS16TowardTarget(int16_t value, int16_t target, int16_t step);

void BriefingMap_AnimateViewState(void);
// One animation step and one script frame while the briefing plays and no wipe runs.
void BriefingMap_UpdatePlaybackAnimation(void);
void BriefingMap_DrawGrid(const FrontendRect *area);
void BriefingMap_DrawCraftIconHighlight(const FrontendRect *area, const FrontendRect *clip, int32_t icon_index,
                                        int32_t phase);
void BriefingMap_DrawRevealedLabel(const char *text, int32_t x, int32_t y, int32_t revealed, int32_t colour_ramp);
void BriefingMap_DrawRevealedLabelIfActive(const char *text, int32_t x, int32_t y, int32_t reveal_counter,
                                           int32_t colour_ramp);
void BriefingMap_DrawOverlays(const FrontendRect *area, const FrontendRect *clip);
int BriefingMap_DrawCraftCharacteristicsPanel(const FrontendRect *rect, int32_t reveal_step);
// Only the origin's corner is used; the clip narrows everything drawn. 1.
int BriefingMap_DrawViewportAndSelection(const FrontendRect *origin, const FrontendRect *clip, int32_t flag);

// Loads the selected icon's craft model for the preview again (the display lost it); nothing
// for the battle station or while no selection is open.
void BriefingMap_ReloadSelectedModel(void);
// 1 while the selection is open at phase 12 to 17 on a craft with a model.
int BriefingMap_SelectionShowsModel(void);
