/*
 * Plays a briefing script: a flat array of 16-bit words holding timed events that set text slots,
 * map icons, markers, labels, regions and the map view. Playback moves one frame at a time; events
 * due on that frame are read at a shared cursor and applied to the global display state. A jump is
 * done by replaying frames, backwards by resetting and starting again from frame 0, so the display
 * state follows from the events alone. Most handlers take an instant flag, which makes such a
 * replay silent and skips gradual reveals. A script must be in place before a reset, because the
 * reset already plays frame 0.
 */
#include "rooms/briefing_script.h"

#include <string.h>

#include "audio/frontend_sound.h"
#include "frontend/frontend_resources.h"
#include "options/game_config.h"
#include "rooms/frontend_mission.h"

// Argument words per opcode, which is also how far the reader steps: opcode 6 has 2 arguments, so
// its event takes 4 words with time and opcode. A wrong count would misalign every later event.
const int16_t g_briefingScriptOpcodeArgCounts[BRIEFING_OPCODES] = {
    0, 0, 1, 0, 1, 1, 2, 2, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0,  // 0-17
    4, 4, 4, 4, 4, 4, 4, 4, 3, 2, 3, 2, 1, 1, 0, 0, 0, 0,  // 18-35
};

BriefingEventBlock g_frontendBriefingContent;
// The icons of the region now shown; icon events write only here. The snapshots below keep the
// icons of regions that were left.
BriefingMapIcon g_briefingMapCurrentRegionIcons[BRIEFING_ICONS];
BriefingMapIcon g_briefingMapRegionIconSnapshots[BRIEFING_REGIONS][BRIEFING_ICONS];
// Centre and scale exist as a current and a target pair; an event during normal playback changes
// only the target.
int16_t g_briefingMapCenter[2];
int16_t g_briefingMapTargetCenter[2];
int16_t g_briefingMapScale[2] = {BRIEFING_START_SCALE, BRIEFING_START_SCALE};
int16_t g_briefingMapTargetScale[2] = {BRIEFING_START_SCALE, BRIEFING_START_SCALE};
int16_t g_briefingMapCurrentRegionIdx;
int16_t g_briefingMapRegionTransitionState;
BriefingMapMarkers g_briefingMapFgMarkers;
BriefingMapLabels g_briefingMapLabels;
// Holds a meaningful string index only while the matching active flag is set.
int16_t g_briefingTextSlotBlockIdx[BRIEFING_TEXT_SLOTS];
int16_t g_briefingTextSlotActive[BRIEFING_TEXT_SLOTS];
int16_t g_briefingMapPrimaryHighlightActive;
int16_t g_briefingMapPrimaryHighlightIconIndex;
int16_t g_briefingMapPrimaryHighlightPhase;
int16_t g_briefingCraftStatsRevealEnabled;
// This flag and the slots-changed flag describe only the last frame played; each frame clears them
// first.
int16_t g_briefingScriptPauseMarkerReached;
int16_t g_briefingTextSlotsChanged;
int32_t g_briefingTextPageNumber;
int32_t g_briefingLastNarratedTextBlockIdx = BRIEFING_NO_NARRATED_TEXT;
int32_t g_briefingPlaybackActive = 1;
FrontendRect g_briefingMapSourceRect = {0, 0, 510, 335};

struct BriefingEvent {
    int16_t time;
    int16_t opcode;
    int16_t args[4];
    int32_t next;  // word index after the event
};

// The event at `cursor`; 0 when no whole event fits in the event area, which counts as the end.
static int read_event(int32_t cursor, BriefingEvent *ev)
{
    if (cursor < 0 || cursor + 2 > BRIEFING_EVENT_WORDS) return 0;
    ev->time = g_frontendBriefingContent.events[cursor];
    ev->opcode = g_frontendBriefingContent.events[cursor + 1];
    // An unknown opcode counts as having no arguments, so the cursor still moves on by 2 words and
    // the loop cannot stall.
    const int count =
        ev->opcode >= 0 && ev->opcode < BRIEFING_OPCODES ? g_briefingScriptOpcodeArgCounts[ev->opcode] : 0;
    if (cursor + 2 + count > BRIEFING_EVENT_WORDS) return 0;
    // Unused arguments read as 0, so the handler can load all four whatever the opcode.
    memset(ev->args, 0, sizeof ev->args);
    for (int i = 0; i < count; i++) ev->args[i] = g_frontendBriefingContent.events[cursor + 2 + i];
    ev->next = cursor + 2 + count;
    return 1;
}

// The opcode at the cursor, the end event when none fits.
static int16_t opcode_at_cursor(void)
{
    BriefingEvent ev;
    return read_event(g_frontendBriefingContent.eventCursor, &ev) ? ev.opcode : (int16_t)BRIEFING_OPCODE_END;
}

static int in_table(int16_t index, int count) { return index >= 0 && index < count; }

static void play_sound(const char *name, int16_t instant)
{
    // Replayed frames stay silent; otherwise a jump would fire the sounds of all skipped events at
    // once.
    if (instant || !g_gameConfig.sfx_datapad) return;
    FrontendSound_PlayUISound(name, 1, 0, 127, 12 * g_gameConfig.sfx_datapad_volume, 63);
}

static int flight_group_iff(int16_t group)
{
    // Without a loaded mission or with an index outside the group table the result is 0, which
    // selects the ordinary marker sound.
    if (!g_frontendMission || !in_table(group, FM_MAX_GROUPS)) return 0;
    return g_frontendMission[FM_GROUPS + (size_t)group * FM_GROUP_BYTES + FM_GROUP_IFF];
}

// Only the active flags are cleared. Positions, indices and reveal values stay behind, so a slot's
// other fields mean nothing until its flag is set again.
static void clear_labels_and_markers(void)
{
    memset(g_briefingMapLabels.active, 0, sizeof g_briefingMapLabels.active);
    memset(g_briefingMapFgMarkers.active, 0, sizeof g_briefingMapFgMarkers.active);
}

static void change_region(int16_t region, int16_t time, int16_t instant)
{
    if (!in_table(region, BRIEFING_REGIONS)) return;
    // A region event on frame 0 just picks the starting region. Nothing is saved or loaded, so
    // icons set by other frame 0 events stay in the live table.
    if (time == 0) {
        g_briefingMapCurrentRegionIdx = region;
        g_briefingMapRegionTransitionState = 0;
        return;
    }
    // Save under the old index before it changes, or the icons would land in the new region's
    // snapshot. A region not yet left since the reset has an all-zero snapshot.
    memcpy(g_briefingMapRegionIconSnapshots[g_briefingMapCurrentRegionIdx], g_briefingMapCurrentRegionIcons,
           sizeof g_briefingMapCurrentRegionIcons);
    g_briefingMapCurrentRegionIdx = region;
    // The highlight refers to an icon by index, and that index would point at a different icon in
    // the new region.
    g_briefingMapPrimaryHighlightActive = 0;
    g_briefingMapPrimaryHighlightPhase = 0;
    if (instant) {
        clear_labels_and_markers();
        memcpy(g_briefingMapCurrentRegionIcons, g_briefingMapRegionIconSnapshots[region],
               sizeof g_briefingMapCurrentRegionIcons);
        g_briefingMapRegionTransitionState = 0;
    } else {
        // The map wipes to the new region and loads its icons; the screen waits for it.
        g_briefingMapRegionTransitionState = 1;
    }
}

static void apply(const BriefingEvent *ev, int16_t instant)
{
    const int16_t op = ev->opcode, a = ev->args[0], b = ev->args[1], c = ev->args[2], d = ev->args[3];
    // On frame 0 or in a replay the view jumps straight to its target; at any other time the
    // current centre and scale are left as they are.
    const int at_once = ev->time == 0 || instant;
    if (op == 1) {
        g_briefingScriptPauseMarkerReached = 1;
    } else if (op == 3) {
        g_briefingTextSlotActive[0] = g_briefingTextSlotActive[1] = 0;
        // Tells the jump to the next line that the text was cleared on this frame, so new text on
        // the same frame counts as a new line even though a slot is active before and after.
        g_briefingTextSlotsChanged = 1;
    } else if (op == 4 || op == 5) {
        if (!in_table(a, BRIEFING_STRING_COUNT)) return;
        g_briefingTextSlotActive[op - 4] = 1;
        g_briefingTextSlotBlockIdx[op - 4] = a;
    } else if (op == 6 || op == 7) {
        int16_t *target = op == 6 ? g_briefingMapTargetCenter : g_briefingMapTargetScale;
        int16_t *now = op == 6 ? g_briefingMapCenter : g_briefingMapScale;
        target[0] = a;
        target[1] = b;
        if (at_once) {
            now[0] = a;
            now[1] = b;
        }
    } else if (op == 8) {
        memset(g_briefingMapFgMarkers.active, 0, sizeof g_briefingMapFgMarkers.active);
    } else if (op >= 9 && op <= 16) {
        if (!in_table(a, BRIEFING_ICONS)) return;
        // The opcode itself selects the slot: opcode 9 is slot 0 and opcode 12 is slot 3. Labels
        // work the same way from opcode 18.
        const int slot = op - 9;
        g_briefingMapFgMarkers.active[slot] = 1;
        g_briefingMapFgMarkers.iconIndex[slot] = a;
        // Reveal starts at 0 in normal playback; a replay shows the marker complete.
        g_briefingMapFgMarkers.reveal[slot] = instant ? BRIEFING_REVEALED : 0;
        play_sound(flight_group_iff(a) == 1 ? "sfxTarget2" : "sfxTarget1", instant);
    } else if (op == 17) {
        memset(g_briefingMapLabels.active, 0, sizeof g_briefingMapLabels.active);
    } else if (op >= 18 && op <= 25) {
        if (!in_table(a, BRIEFING_STRING_COUNT)) return;
        const int slot = op - 18;
        g_briefingMapLabels.active[slot] = 1;
        g_briefingMapLabels.titleIndex[slot] = a;
        g_briefingMapLabels.x[slot] = b;
        g_briefingMapLabels.y[slot] = c;
        g_briefingMapLabels.colourRamp[slot] = d;
        g_briefingMapLabels.reveal[slot] = instant ? BRIEFING_REVEALED : 0;
        if (g_briefingTitles[a][0]) play_sound("sfxText", instant);
    } else if (op >= 26 && op <= 29) {
        if (op == 27) {
            // The icon index matters only when switching on, so switching off works whatever the
            // second argument holds.
            if (a == 1 && !in_table(b, BRIEFING_ICONS)) return;
            g_briefingMapPrimaryHighlightActive = a;
            if (a == 1) {
                g_briefingMapPrimaryHighlightPhase = 0;
                g_briefingMapPrimaryHighlightIconIndex = b;
            }
            return;
        }
        if (!in_table(a, BRIEFING_ICONS)) return;
        BriefingMapIcon *icon = &g_briefingMapCurrentRegionIcons[a];
        if (op == 26) {
            icon->craftType = (uint8_t)b;
            icon->iff = (uint8_t)c;
        } else if (op == 28) {
            icon->x = b;
            icon->y = c;
        } else {
            icon->orientation = b;
        }
    } else if (op == 30) {
        // The event's own time is passed on, not the combined at-once value, because frame 0 and a
        // later instant change are handled differently.
        change_region(a, ev->time, instant);
    } else if (op == 31) {
        // 0 or a text string's number n, shown as string n - 1.
        if (a >= 0 && a <= BRIEFING_STRING_COUNT) g_briefingCraftStatsRevealEnabled = a;
    }
}

// Plays the frame numbered currentFrame and then raises it, so between calls currentFrame is the
// next frame to play: after frame 40 it holds 41.
void BriefingScript_AdvanceFrame(int16_t instant)
{
    g_briefingTextSlotsChanged = 0;
    g_briefingScriptPauseMarkerReached = 0;
    const int16_t frame = g_frontendBriefingContent.currentFrame;
    BriefingEvent ev;
    while (read_event(g_frontendBriefingContent.eventCursor, &ev) && ev.time <= frame) {
        g_frontendBriefingContent.eventCursor = (int16_t)ev.next;
        // An event older than the frame was missed and stays without effect.
        if (ev.time == frame && ev.opcode >= 0 && ev.opcode <= BRIEFING_LAST_EFFECT_OPCODE) apply(&ev, instant);
    }
    g_frontendBriefingContent.currentFrame = (int16_t)(frame + 1);
}

// Returns to the state just after frame 0, with currentFrame at 1. Everything is cleared before
// frame 0 runs, since its events set the starting view, region and icons. The narration index and
// page number are not touched here.
void BriefingScript_ResetState(void)
{
    g_briefingMapPrimaryHighlightIconIndex = 0;
    g_briefingMapScale[0] = g_briefingMapScale[1] = BRIEFING_START_SCALE;
    g_briefingMapTargetScale[0] = g_briefingMapTargetScale[1] = BRIEFING_START_SCALE;
    g_briefingMapPrimaryHighlightActive = 0;
    g_briefingMapPrimaryHighlightPhase = 0;
    memset(g_briefingMapCurrentRegionIcons, 0, sizeof g_briefingMapCurrentRegionIcons);
    clear_labels_and_markers();
    g_briefingTextSlotActive[0] = g_briefingTextSlotActive[1] = 0;
    memset(g_briefingMapRegionIconSnapshots, 0, sizeof g_briefingMapRegionIconSnapshots);
    g_briefingMapCurrentRegionIdx = 0;
    g_briefingMapCenter[0] = g_briefingMapCenter[1] = 0;
    g_briefingMapTargetCenter[0] = g_briefingMapTargetCenter[1] = 0;
    g_briefingMapRegionTransitionState = 0;
    g_briefingCraftStatsRevealEnabled = 0;
    g_frontendBriefingContent.currentFrame = 0;
    g_frontendBriefingContent.eventCursor = 0;
    BriefingScript_AdvanceFrame(1);
}

// Plays up to and including the given frame. With currentFrame 60 and time 40 it resets, then
// plays frames 1 to 40 and ends at 41. Returns 0 only when that frame was already the last one
// played.
int BriefingScript_AdvanceUntilTime(int16_t time, int16_t instant)
{
    // The last frame number has no frame after it to stand on.
    if (time > INT16_MAX - 1) time = INT16_MAX - 1;
    if (g_frontendBriefingContent.currentFrame == time + 1) return 0;
    if (time < g_frontendBriefingContent.currentFrame) {
        BriefingScript_ResetState();
        // The reset has played frame 0 already, so a time of 0 or less is finished here.
        if (time < g_frontendBriefingContent.currentFrame) return 1;
    }
    while (g_frontendBriefingContent.currentFrame <= time) BriefingScript_AdvanceFrame(instant);
    return 1;
}

static void wrap_to_start(void)
{
    g_briefingLastNarratedTextBlockIdx = BRIEFING_NO_NARRATED_TEXT;
    g_briefingTextPageNumber = 0;
    BriefingScript_ResetState();
}

// With a duration of 200, frames up to 199 play; the call that finds currentFrame at 200 restarts
// the briefing instead.
void BriefingScript_AdvanceOrResetAtEnd(void)
{
    if (g_frontendBriefingContent.currentFrame < g_frontendBriefingContent.duration)
        BriefingScript_AdvanceFrame(0);
    else
        wrap_to_start();
}

// Finds the next stop by silently replaying from the start, since the stops depend on text state
// built up by earlier events. A stop is a pause marker, the first frame with text, or new text set
// on the frame that cleared the old.
void BriefingScript_AdvanceToNextVisibleLine(void)
{
    // Taken before the reset, which rewinds the counter; stops earlier than this frame are passed
    // over.
    const int16_t entry = g_frontendBriefingContent.currentFrame;
    BriefingScript_ResetState();
    int32_t run = 0;
    int seen = 0, stopped = 0;
    // Every event is consumed within one pass over the frame numbers, so the end is reached.
    for (int32_t guard = 0; guard <= 2 * 65536; guard++) {
        const int showing = g_briefingTextSlotActive[0] || g_briefingTextSlotActive[1];
        const int pause = g_briefingScriptPauseMarkerReached != 0;
        int stop = pause;
        if (g_briefingTextSlotsChanged) {
            run = showing ? 1 : 0;
            seen = showing;
            stop = showing || pause;
        } else if (showing || seen) {
            run++;
            seen = 1;
            // Text first set on frame 30 gives run 1 with currentFrame 31, which is a stop; later
            // frames with the same text raise run and do not stop.
            stop = run == 1 || pause;
        }
        if (stop && g_frontendBriefingContent.currentFrame >= entry) {
            stopped = 1;
            break;
        }
        // Read before the frame is played, because playing it may move the cursor past the event.
        const int16_t next = opcode_at_cursor();
        BriefingScript_AdvanceFrame(1);
        if (next == BRIEFING_OPCODE_END) break;
    }
    if (stopped || g_briefingScriptPauseMarkerReached) {
        // One more frame in normal mode leaves the counter past the stop: a stop at 31 ends at 32,
        // so the next call does not halt on the same line again.
        BriefingScript_AdvanceFrame(0);
        return;
    }
    BriefingEvent ev;
    if (!read_event(g_frontendBriefingContent.eventCursor, &ev) || ev.opcode == BRIEFING_OPCODE_END)
        wrap_to_start();
    else
        BriefingScript_AdvanceUntilTime(ev.time, 0);
}

// An empty script: one end event, timed later than the duration, so ordinary playback loops over
// blank frames without reaching it. The reset comes last because it reads the events written here.
void BriefingScript_InitDefaultScript(void)
{
    memset(&g_frontendBriefingContent, 0, sizeof g_frontendBriefingContent);
    g_frontendBriefingContent.duration = 200;
    g_frontendBriefingContent.eventLength = 2;
    g_frontendBriefingContent.events[0] = 9999;
    g_frontendBriefingContent.events[1] = BRIEFING_OPCODE_END;
    BriefingScript_ResetState();
}
