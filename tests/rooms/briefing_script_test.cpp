/*
 * Drives the briefing player through hand-written event lists and checks the globals it leaves
 * behind. Script packs events as 16-bit words into g_frontendBriefingContent and resets the
 * player; the tests then step it by frame, by time or by caption. The reset itself plays frame 0,
 * so the first step after it plays frame 1. Because the player's state is global, the fixture
 * lends it a zeroed mission image and a sound-counting trace hook, and takes both back afterwards.
 */
#include "rooms/briefing_script.h"

#include <gtest/gtest.h>
#include <string.h>

#include <initializer_list>
#include <vector>

#include "flight/flight_trace.h"
#include "frontend/frontend_resources.h"
#include "options/game_config.h"
#include "rooms/frontend_mission.h"

namespace {

// Lives at namespace scope so that the trace hook's lambda can count into it without a capture.
int g_sounds;

// Writes the events one after another and ends the script with the end event at 9999.
void Script(int16_t duration, std::initializer_list<std::vector<int16_t>> events)
{
    memset(&g_frontendBriefingContent, 0, sizeof g_frontendBriefingContent);
    g_frontendBriefingContent.duration = duration;
    int w = 0;
    for (const std::vector<int16_t> &e : events)
        for (int16_t word : e) g_frontendBriefingContent.events[w++] = word;
    g_frontendBriefingContent.events[w++] = 9999;
    g_frontendBriefingContent.events[w++] = BRIEFING_OPCODE_END;
    // The length counts words, not events, and takes in the end event: {5, 4, 7} alone gives 3 + 2
    // = 5.
    g_frontendBriefingContent.eventLength = w;
    // Must come after the words are in place, as the reset plays frame 0: events at time 0 have
    // already acted when Script returns.
    BriefingScript_ResetState();
}

class BriefingScript : public ::testing::Test {
   protected:
    void SetUp() override
    {
        kept_image = g_frontendMission;
        image.assign(FRONTEND_MISSION_BYTES, 0);
        g_frontendMission = image.data();
        memset(g_briefingTitles, 0, sizeof g_briefingTitles);
        // Interface sounds must be on here, or the tests that expect silence would prove nothing.
        g_gameConfig.sfx_datapad = 1;
        g_gameConfig.sfx_datapad_volume = 5;
        g_sounds = 0;
        g_flightTraceHook = [](const char *name) { g_sounds += strcmp(name, "FrontendSound_PlayUISound") == 0; };
    }
    void TearDown() override
    {
        g_flightTraceHook = nullptr;
        // The vector behind the pointer is destroyed with the fixture, so the global would dangle
        // if it were not put back.
        g_frontendMission = kept_image;
        BriefingScript_InitDefaultScript();
    }
    // After a reset the current frame is 1, so Play(n) plays frames 1 to n and leaves the current
    // frame at n + 1.
    void Play(int frames)
    {
        for (int i = 0; i < frames; i++) BriefingScript_AdvanceFrame(0);
    }

    std::vector<uint8_t> image;
    uint8_t *kept_image = nullptr;
};

TEST_F(BriefingScript, DefaultScriptPlaysTwoHundredEmptyFramesAndWraps)
{
    BriefingScript_InitDefaultScript();
    EXPECT_EQ(+g_frontendBriefingContent.duration, 200);
    EXPECT_EQ(+g_frontendBriefingContent.eventLength, 2);
    EXPECT_EQ(+g_frontendBriefingContent.currentFrame, 1) << "a reset plays frame 0";
    for (int i = 1; i < 200; i++) {
        BriefingScript_AdvanceOrResetAtEnd();
        ASSERT_EQ(+g_frontendBriefingContent.currentFrame, i + 1);
    }
    // Values a reset would not leave, so the checks below show that the wrap clears them.
    g_briefingTextPageNumber = 4;
    g_briefingLastNarratedTextBlockIdx = 3;
    BriefingScript_AdvanceOrResetAtEnd();
    EXPECT_EQ(+g_frontendBriefingContent.currentFrame, 1) << "frame 200 wraps to the start";
    EXPECT_EQ(g_briefingTextPageNumber, 0);
    EXPECT_EQ(g_briefingLastNarratedTextBlockIdx, 0xFFFF);
    EXPECT_EQ(+g_frontendBriefingContent.eventCursor, 0);

    for (int i = 0; i < 50; i++) BriefingScript_AdvanceOrResetAtEnd();
    g_briefingTextPageNumber = 4;
    // The script holds nothing but its end event, so from frame 51 the step finds no caption or
    // pause to stop at.
    BriefingScript_AdvanceToNextVisibleLine();
    EXPECT_EQ(+g_frontendBriefingContent.currentFrame, 1) << "the step wraps at once";
    EXPECT_EQ(g_briefingTextPageNumber, 0);
    EXPECT_EQ(g_sounds, 0);
}

TEST_F(BriefingScript, OpeningEventsSetTheViewAtOnceAndLaterOnesOnlyTheTarget)
{
    // An event is its time, its opcode, then its arguments: 6 takes a map centre, 7 a scale and 30
    // a region. The same opcodes at time 0 and time 5 show the two behaviours side by side.
    Script(100, {{0, 6, 300, -400}, {0, 7, 64, 48}, {0, 30, 2}, {5, 6, 10, 20}, {5, 7, 16, 16}});
    EXPECT_EQ(+g_briefingMapCenter[0], 300);
    EXPECT_EQ(+g_briefingMapCenter[1], -400);
    EXPECT_EQ(+g_briefingMapScale[0], 64);
    EXPECT_EQ(+g_briefingMapScale[1], 48);
    EXPECT_EQ(+g_briefingMapCurrentRegionIdx, 2);
    EXPECT_EQ(+g_briefingMapRegionTransitionState, 0) << "the opening region needs no transition";
    Play(5);
    EXPECT_EQ(+g_briefingMapTargetCenter[0], 10);
    EXPECT_EQ(+g_briefingMapTargetScale[1], 16);
    EXPECT_EQ(+g_briefingMapCenter[0], 300) << "a normal frame only moves the target";
    EXPECT_EQ(+g_briefingMapScale[0], 64);

    // Opening events played as a normal frame still set the view at once.
    g_frontendBriefingContent.currentFrame = g_frontendBriefingContent.eventCursor = 0;
    // One centre and one scale value are spoiled, so the checks can't pass on what the reset left.
    g_briefingMapCenter[0] = g_briefingMapScale[1] = 1;
    BriefingScript_AdvanceFrame(0);
    EXPECT_EQ(+g_briefingMapCenter[0], 300);
    EXPECT_EQ(+g_briefingMapScale[1], 48);
}

TEST_F(BriefingScript, EventsOlderThanTheFrameAndOutsideTheirTablesDoNothing)
{
    // Out of time order: the marker at 3 sits behind the text at 5 and is stepped over.
    Script(100, {{5, 4, 7},
                 {3, 9, 1},
                 {6, 26, 192, 4, 1},
                 {6, 5, 128},
                 {6, 18, -1, 0, 0, 0},
                 {6, 30, 4},
                 {6, 27, 1, 500},
                 {6, 35},
                 {6, 40},
                 {7, 26, 191, 0x1204, 0x103}});
    // The events at 6 carry indexes outside their tables, such as 192 or -1, or unknown opcodes.
    // The one at 7 can only be read correctly if each of them was stepped over by its right
    // length.
    Play(7);
    EXPECT_EQ(+g_briefingTextSlotActive[0], 1);
    EXPECT_EQ(+g_briefingTextSlotBlockIdx[0], 7);
    EXPECT_EQ(+g_briefingMapFgMarkers.active[0], 0) << "the older event has no effect";
    EXPECT_EQ(+g_briefingTextSlotActive[1], 0);
    EXPECT_EQ(+g_briefingMapLabels.active[0], 0);
    EXPECT_EQ(+g_briefingMapCurrentRegionIdx, 0);
    EXPECT_EQ(+g_briefingMapPrimaryHighlightActive, 0);
    // Only the low byte of each argument is kept: 0x1204 gives 0x04 and 0x103 gives 0x03.
    EXPECT_EQ(+g_briefingMapCurrentRegionIcons[191].craftType, 0x04) << "opcodes past the table are stepped over";
    EXPECT_EQ(+g_briefingMapCurrentRegionIcons[191].iff, 0x03);
}

TEST_F(BriefingScript, MarkersAndLabelsShowRevealedAndSilentOnlyInAReplay)
{
    g_frontendMission[FM_GROUPS + 3 * FM_GROUP_BYTES + FM_GROUP_IFF] = 1;
    // Title 2 is the only one filled, so label 18 sounds and label 19, which names title 5, stays
    // silent.
    snprintf(g_briefingTitles[2], FM_BRIEFING_TITLE_BYTES, "Nav");
    Script(100, {{10, 9, 3}, {10, 18, 2, 50, 60, 1}, {10, 19, 5, 0, 0, 0}, {10, 1}, {20, 3}});
    Play(9);
    EXPECT_EQ(g_sounds, 0);
    Play(1);
    EXPECT_EQ(+g_briefingMapFgMarkers.active[0], 1);
    EXPECT_EQ(+g_briefingMapFgMarkers.iconIndex[0], 3);
    EXPECT_EQ(+g_briefingMapFgMarkers.reveal[0], 0);
    EXPECT_EQ(+g_briefingMapLabels.reveal[0], 0);
    EXPECT_EQ(+g_briefingMapLabels.x[0], 50);
    EXPECT_EQ(+g_briefingMapLabels.colourRamp[0], 1);
    EXPECT_EQ(g_sounds, 2) << "the marker and the label with a title; the empty title is silent";
    EXPECT_EQ(+g_briefingScriptPauseMarkerReached, 1);

    g_sounds = 0;
    BriefingScript_ResetState();
    // Plays through frame 10 and leaves the current frame at 11. The result is 1 when the player
    // moved and 0 when it already stood there.
    ASSERT_EQ(BriefingScript_AdvanceUntilTime(10, 1), 1);
    EXPECT_EQ(+g_frontendBriefingContent.currentFrame, 11);
    EXPECT_EQ(+g_briefingMapFgMarkers.active[0], 1);
    EXPECT_EQ(+g_briefingMapFgMarkers.reveal[0], 80);
    EXPECT_EQ(+g_briefingMapLabels.reveal[0], 80);
    EXPECT_EQ(g_sounds, 0) << "a replay is silent";
    EXPECT_EQ(BriefingScript_AdvanceUntilTime(10, 1), 0) << "already just after frame 10";

    g_gameConfig.sfx_datapad = 0;
    // The volume is still 5, so the switch alone must silence the sounds.
    BriefingScript_ResetState();
    Play(10);
    EXPECT_EQ(g_sounds, 0) << "interface sounds off";
}

TEST_F(BriefingScript, RegionChangeWaitsForTheMapWhenPlayedAndIsAtOnceInAReplay)
{
    // Icon 4 belongs to region 0 and icon 5 to region 1, which is shown from time 3 to time 6.
    // Opcode 21 fills label slot 3, as 18 fills slot 0.
    Script(100, {{0, 26, 4, 7, 1}, {2, 21, 0, 0, 0, 0}, {2, 27, 1, 4}, {3, 30, 1}, {4, 26, 5, 9, 0}, {6, 30, 0}});
    Play(2);
    ASSERT_EQ(+g_briefingMapPrimaryHighlightActive, 1);
    Play(1);
    EXPECT_EQ(+g_briefingMapRegionTransitionState, 1);
    EXPECT_EQ(+g_briefingMapCurrentRegionIdx, 1);
    EXPECT_EQ(+g_briefingMapPrimaryHighlightActive, 0);
    EXPECT_EQ(+g_briefingMapRegionIconSnapshots[0][4].craftType, 7) << "the region left is saved";
    EXPECT_EQ(+g_briefingMapLabels.active[3], 1) << "the map clears the labels after its wipe";

    BriefingScript_AdvanceUntilTime(6, 1);
    EXPECT_EQ(+g_briefingMapRegionTransitionState, 0);
    EXPECT_EQ(+g_briefingMapCurrentRegionIdx, 0);
    EXPECT_EQ(+g_briefingMapLabels.active[3], 0);
    // Going back to region 0 saves region 1's icon 5 in its snapshot and reloads region 0's table,
    // where icon 4 is 7 and icon 5 is empty.
    EXPECT_EQ(+g_briefingMapCurrentRegionIcons[4].craftType, 7) << "region 0's icons come back";
    EXPECT_EQ(+g_briefingMapCurrentRegionIcons[5].craftType, 0);
    EXPECT_EQ(+g_briefingMapRegionIconSnapshots[1][5].craftType, 9);
}

TEST_F(BriefingScript, StepMovesToTheNextCaptionOrPauseAndWrapsAfterTheLast)
{
    // The step plays through the frame of the next caption (5) or pause (1), so a stop at time 10
    // leaves the current frame at 12. From 32 only the opcode 3 event at 40 remains, which is no
    // stop, so the step wraps.
    Script(100, {{10, 5, 1}, {20, 3}, {20, 5, 2}, {30, 1}, {40, 3}});
    const struct {
        int16_t from;
        int16_t to;  // the current frame after the step
    } steps[] = {{1, 12}, {5, 12}, {11, 12}, {12, 22}, {15, 22}, {22, 32}, {31, 32}, {32, 1}, {60, 1}};
    for (const auto &s : steps) {
        // This must also go backwards: the step from 5 ends at 12, and the next case starts from
        // 11.
        BriefingScript_AdvanceUntilTime((int16_t)(s.from - 1), 0);
        ASSERT_EQ(+g_frontendBriefingContent.currentFrame, s.from);
        BriefingScript_AdvanceToNextVisibleLine();
        EXPECT_EQ(+g_frontendBriefingContent.currentFrame, s.to) << "from " << s.from;
    }
}

TEST_F(BriefingScript, PlayerStopsAtTheEndOfTheEventArea)
{
    memset(&g_frontendBriefingContent, 0, sizeof g_frontendBriefingContent);
    // Only the even words are set, so the pairs read as time 1, opcode 0. There is no end event
    // and eventLength stays 0, which leaves the size of the area as the only limit.
    for (int w = 0; w + 1 < BRIEFING_EVENT_WORDS; w += 2) g_frontendBriefingContent.events[w] = 1;
    g_frontendBriefingContent.events[BRIEFING_EVENT_WORDS - 1] = 18;  // a label cut off by the end
    g_frontendBriefingContent.duration = 5;
    BriefingScript_ResetState();
    BriefingScript_AdvanceFrame(0);
    // The cursor rests on the last pair, a label whose four arguments would lie past the array.
    EXPECT_EQ(+g_frontendBriefingContent.eventCursor, BRIEFING_EVENT_WORDS - 2) << "every event of time 1 played";
    BriefingScript_AdvanceToNextVisibleLine();
    BriefingScript_AdvanceUntilTime(3, 0);
    EXPECT_EQ(+g_frontendBriefingContent.eventCursor, BRIEFING_EVENT_WORDS - 2);
    EXPECT_EQ(+g_briefingMapLabels.active[0], 0);
}

}  // namespace
