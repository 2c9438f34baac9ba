// The briefing's timed event script: the event block of the current briefing, the player that
// steps it frame by frame, and the map state the briefing map draws from it. Game thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "frontend/frontend_draw.h"

enum {
    BRIEFING_EVENT_WORDS = 6400,
    BRIEFING_OPCODES = 36,
    BRIEFING_OPCODE_END = 34,
    BRIEFING_LAST_EFFECT_OPCODE = 31,
    BRIEFING_ICONS = 192,
    BRIEFING_REGIONS = 4,
    BRIEFING_MARKERS = 8,
    BRIEFING_LABELS = 8,
    BRIEFING_TEXT_SLOTS = 2,
    BRIEFING_STRING_COUNT = 128,
    BRIEFING_REVEALED = 80,  // a reveal counter at its end: shown whole
    BRIEFING_START_SCALE = 32,
    BRIEFING_NO_NARRATED_TEXT = 0xFFFF,
};

// The event block exactly as a mission file stores it; the player owns the frame and cursor.
#pragma pack(push, 1)
struct BriefingEventBlock {
    int16_t duration;      // frames the briefing runs
    int16_t currentFrame;  // the next frame to play
    int16_t eventCursor;   // word index of the next unplayed event
    int32_t eventLength;   // words of event data; never read
    int16_t events[BRIEFING_EVENT_WORDS];
};
#pragma pack(pop)
static_assert(sizeof(BriefingEventBlock) == 12810 && offsetof(BriefingEventBlock, eventLength) == 6 &&
                  offsetof(BriefingEventBlock, events) == 10,
              "briefing event block layout");

// One flight group's craft icon on the map.
#pragma pack(push, 1)
struct BriefingMapIcon {
    uint8_t craftType;    // 0 no icon
    uint8_t iff;          // 0 to 5
    int16_t x, y;         // map units
    int16_t orientation;  // 1 to 4; odd turns the icon through 90 degrees
    uint8_t carried[16];  // kept along, never read
};
#pragma pack(pop)
static_assert(sizeof(BriefingMapIcon) == 24 && offsetof(BriefingMapIcon, orientation) == 6, "map icon layout");

struct BriefingMapMarkers {
    int16_t active[BRIEFING_MARKERS];
    int16_t iconIndex[BRIEFING_MARKERS];
    int16_t reveal[BRIEFING_MARKERS];
};
static_assert(sizeof(BriefingMapMarkers) == 48, "marker slots layout");

struct BriefingMapLabels {
    int16_t active[BRIEFING_LABELS];
    int16_t titleIndex[BRIEFING_LABELS];
    int16_t x[BRIEFING_LABELS];
    int16_t y[BRIEFING_LABELS];
    int16_t reveal[BRIEFING_LABELS];
    int16_t colourRamp[BRIEFING_LABELS];
};
static_assert(sizeof(BriefingMapLabels) == 96, "label slots layout");

extern const int16_t g_briefingScriptOpcodeArgCounts[BRIEFING_OPCODES];

extern BriefingEventBlock g_frontendBriefingContent;
extern BriefingMapIcon g_briefingMapCurrentRegionIcons[BRIEFING_ICONS];
extern BriefingMapIcon g_briefingMapRegionIconSnapshots[BRIEFING_REGIONS][BRIEFING_ICONS];
extern int16_t g_briefingMapCenter[2];  // x, y in map units
extern int16_t g_briefingMapTargetCenter[2];
extern int16_t g_briefingMapScale[2];  // screen pixels per 256 map units
extern int16_t g_briefingMapTargetScale[2];
extern int16_t g_briefingMapCurrentRegionIdx;
extern int16_t g_briefingMapRegionTransitionState;  // 1: the script asked for a region change
extern BriefingMapMarkers g_briefingMapFgMarkers;
extern BriefingMapLabels g_briefingMapLabels;
extern int16_t g_briefingTextSlotBlockIdx[BRIEFING_TEXT_SLOTS];
extern int16_t g_briefingTextSlotActive[BRIEFING_TEXT_SLOTS];
extern int16_t g_briefingMapPrimaryHighlightActive;
extern int16_t g_briefingMapPrimaryHighlightIconIndex;
extern int16_t g_briefingMapPrimaryHighlightPhase;
extern int16_t g_briefingCraftStatsRevealEnabled;  // 0, or text string n - 1 as the craft's description
extern int16_t g_briefingScriptPauseMarkerReached;
extern int16_t g_briefingTextSlotsChanged;
extern int32_t g_briefingTextPageNumber;
extern int32_t g_briefingLastNarratedTextBlockIdx;
// Set while the briefing plays; only the screen's pause and play buttons change it.
extern int32_t g_briefingPlaybackActive;
extern FrontendRect g_briefingMapSourceRect;

// One frame; a non-zero instant flag catches up silently with everything shown at once.
void BriefingScript_AdvanceFrame(int16_t instant);
// The map state at its start, then frame 0 played instantly.
void BriefingScript_ResetState(void);
// Plays until frame `time` has been played; 0 when the player stood just after it already.
int BriefingScript_AdvanceUntilTime(int16_t time, int16_t instant);
// The viewer's forward step: on to the next pause marker or newly shown caption.
void BriefingScript_AdvanceToNextVisibleLine(void);
// The per-frame call while the briefing plays; wraps to the start after the last frame.
void BriefingScript_AdvanceOrResetAtEnd(void);
// 200 empty frames and an end event, then a reset.
void BriefingScript_InitDefaultScript(void);
