// The local input feed: the sample packed into the local frame and the history it goes into,
// kept sorted, refusing what it must, and emptied again by the step driver.
#include <SDL3/SDL_scancode.h>

#include <vector>

#include "flight/flight.h"
#include "flight/flight_input.h"
#include "net/flight_net.h"
#include "net/flight_sync.h"
#include "support/flight_world.h"

using namespace flight_world;

namespace {

// Fixture for the input feed tests. Each test starts with the ready-screen flag off and a zeroed
// current frame, then drives the real sampler and inserter and reads the global history back
// through times().
class InputFeed : public World {
   protected:
    void SetUp() override
    {
        World::SetUp();
        g_inHangarReady = 0;
        memset(&g_currentInputFrame, 0, sizeof g_currentInputFrame);
    }
    // The trace switch and the pump observer are globals, so they are reset here even when an
    // ASSERT leaves a test early; a leftover observer would keep a pointer to a vector that no
    // longer exists.
    void TearDown() override
    {
        g_inHangarReady = 0;
        FlightDebug_SetJoystickTraceEnabled(0);
        Flight_SetWindowMessagePumpObserver(nullptr, nullptr);
        World::TearDown();
    }
    // A history of frames at the times, each of the kind and pending flag given.
    static void fill(const std::vector<int32_t> &times, int32_t kind = 1, int32_t pending = 0)
    {
        // The kind is set through the returned frame, after the push. Callers pass times in
        // ascending order, the order the history is expected to hold.
        for (int32_t t : times) push_frame(0, t, (uint16_t)t, 0, 0, 0, 0, pending)->kind = kind;
    }
    // Reads only the counted entries. Tests empty a history by zeroing its count, so slots beyond
    // the count can still hold old frames.
    static std::vector<int32_t> times(int32_t player = 0)
    {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < g_inputFrameCount[player]; i++) v.push_back(g_inputHistory[player][i].time);
        return v;
    }
};

// The eight bytes are compared with a frame starting at its reserved member, and the third one,
// 0x5B, must come out as action_key. The nonzero values tell a real copy from a frame left blank.
const uint8_t kInput[8] = {0, 0, 0x5B, 0x00, 0x20, 0xE0, 0x10, 0x01};

TEST_F(InputFeed, InsertKeepsTheHistorySortedAndRefusesConfirmedPendingOrFull)
{
    // The last row crosses the signed limit: 0x80000004 is negative as an int32_t, yet it lies
    // 0x14, or 20, after 0x7FFFFFF0. Comparing the two as plain signed numbers would sort it
    // first, so the order has to come from their difference.
    const struct {
        const char *what;
        std::vector<int32_t> before;
        int32_t kind, pending;  // of the frames already held
        int32_t time;
        bool inserted;
        std::vector<int32_t> after;
    } cases[] = {
        {"empty history", {}, 1, 0, 12, true, {12}},
        {"latest time", {4, 8}, 1, 0, 12, true, {4, 8, 12}},
        {"earlier than all", {4, 8}, 1, 0, 2, true, {2, 4, 8}},
        {"between two", {4, 8}, 1, 0, 6, true, {4, 6, 8}},
        {"equal to a sampled frame: overwritten", {4, 8}, 1, 0, 8, true, {4, 8}},
        {"equal to a predicted frame: overwritten", {4, 8}, 2, 0, 4, true, {4, 8}},
        {"equal to a confirmed frame", {4, 8}, 0, 0, 8, false, {4, 8}},
        {"equal to a pending frame", {4, 8}, 1, 1, 4, false, {4, 8}},
        {"a pending frame beside a new time", {4, 8}, 1, 1, 6, true, {4, 6, 8}},
        {"times past the wrap", {0x7FFFFFF0}, 1, 0, (int32_t)0x80000004, true, {0x7FFFFFF0, (int32_t)0x80000004}},
    };
    for (const auto &c : cases) {
        memset(g_inputFrameCount, 0, sizeof g_inputFrameCount);
        fill(c.before, c.kind, c.pending);
        // Copied by value, because the insertion works on the same array. An empty history has no
        // first frame to keep, so a blank one stands in.
        const InputFrame kept = c.before.empty() ? InputFrame{} : g_inputHistory[0][0];
        InputFrame *f = FlightSync_InsertInputFrame(0, c.time, kInput);
        EXPECT_EQ(f != nullptr, c.inserted) << c.what;
        // Comparing the whole list also catches a duplicate: writing time 8 into {4, 8} must leave
        // two entries, not three.
        EXPECT_EQ(times(), c.after) << c.what;
        if (f) {
            EXPECT_EQ(f->time, c.time) << c.what;
            // An overwritten predicted frame, kind 2, must turn into kind 1 like a newly inserted
            // one.
            EXPECT_EQ(f->kind, 1) << c.what;
            EXPECT_EQ(f->pending, 0) << c.what;
            EXPECT_EQ(memcmp(&f->reserved, kInput, 8), 0) << c.what;
        } else {
            EXPECT_EQ(memcmp(&g_inputHistory[0][0], &kept, sizeof kept), 0) << c.what << ": the refused frame stays";
        }
    }
}

TEST_F(InputFeed, AFullHistoryTakesNoNewTimeButStillOverwritesItsOwn)
{
    std::vector<int32_t> all;
    // The times are 10, 12, 14 and so on, which leaves gaps: 11 is a new time between two entries,
    // while 12 is already held in slot 1.
    for (int32_t i = 0; i < NET_INPUT_HISTORY_FRAMES; i++) all.push_back(10 + 2 * i);
    fill(all);
    EXPECT_EQ(FlightSync_InsertInputFrame(0, 5000, kInput), nullptr) << "the input is lost";
    EXPECT_EQ(FlightSync_InsertInputFrame(0, 11, kInput), nullptr);
    EXPECT_EQ(g_inputFrameCount[0], NET_INPUT_HISTORY_FRAMES);
    EXPECT_EQ(times(), all);
    InputFrame *f = FlightSync_InsertInputFrame(0, 12, kInput);
    ASSERT_NE(f, nullptr) << "an overwrite needs no room";
    // The returned pointer must be the existing slot, so the overwrite happened in place.
    EXPECT_EQ(f, &g_inputHistory[0][1]);
    EXPECT_EQ(f->action_key, 0x5B);
    EXPECT_EQ(g_inputHistory[1][0].time, 0) << "another player's history is untouched";
    // The two player numbers just outside the valid range, which runs from 0 to
    // MISSION_MAX_PLAYERS - 1.
    for (int32_t player : {-1, (int32_t)MISSION_MAX_PLAYERS})
        EXPECT_EQ(FlightSync_InsertInputFrame(player, 3, kInput), nullptr) << player;
}

TEST_F(InputFeed, SampleIsPackedStampedAndInserted)
{
    g_joystickEnabled = 1;
    g_gameConfig.button_actions[0] = 0x9C;  // the fire button
    input_devices::stick = {41, -67, 0, 97, 1};
    input_devices::press_keys({SDL_SCANCODE_RIGHTBRACKET});
    g_inputTimestamp = 96;
    FlightNet_SampleAndSendInput();
    const InputFrame &f = g_currentInputFrame;
    EXPECT_EQ(f.action_key, ']');
    // The low bit of each axis is dropped in packing: 41 would become 40 and -67 would become -68.
    // The casts make both sides signed bytes.
    EXPECT_EQ((int8_t)f.axis_x, (int8_t)(g_ctrlAxisX & ~1));
    EXPECT_EQ((int8_t)f.axis_y, (int8_t)(g_ctrlAxisY & ~1));
    EXPECT_EQ((int8_t)f.axis_r, (int8_t)(g_ctrlAxisR & ~1));
    // The checks above would also pass if every axis were zero; these loose bounds prove that the
    // stick's 41 and -67 got through with their signs.
    EXPECT_GT((int8_t)f.axis_x, 30);
    EXPECT_LT((int8_t)f.axis_y, -50);
    EXPECT_EQ(f.axis_x & 1, 0);
    EXPECT_EQ(f.axis_y & 1, 0);
    EXPECT_EQ(f.axis_r & 1, 0);
    EXPECT_EQ(f.modifiers, 1) << "the fire button";
    EXPECT_EQ(f.time, 96);
    ASSERT_EQ(g_inputFrameCount[0], 1);
    const InputFrame &h = g_inputHistory[0][0];
    EXPECT_EQ(h.time, 96);
    EXPECT_EQ(h.kind, 1);
    EXPECT_EQ(memcmp(&h.reserved, &f.reserved, 8), 0);

    // The ready screen samples nothing: an empty frame, not the globals the last player left.
    g_inHangarReady = 1;
    // The time has to move on. At 96 again the sampled frame would be overwritten and the count
    // would stay at 1. The stick is still deflected, so the zero bytes expected below cannot come
    // from idle controls.
    g_inputTimestamp = 100;
    FlightNet_SampleAndSendInput();
    ASSERT_EQ(g_inputFrameCount[0], 2);
    const uint8_t none[8] = {};
    EXPECT_EQ(memcmp(&g_inputHistory[0][1].reserved, none, 8), 0);
}

// What each window-message pump found: the history's last time and the newest trace sample.
struct PumpSeen {
    int32_t frames, last_time, sample_tag, sample_valid;
};
// Runs inside FlightNet_SampleAndSendInput, so it records the state at the moment of the pump for
// the test to check later. An empty history is noted with time -1.
void NotePump(void *user)
{
    const int32_t n = g_inputFrameCount[0];
    // The cursor points one past the newest sample. Adding the ring size before the modulo keeps
    // the index from going negative: cursor 0 gives the last slot.
    const FlightJoystickInputSample &s =
        g_modernJoystickInputSamples[(g_modernJoystickInputSampleCursor + FLIGHT_JOYSTICK_TRACE_SAMPLES - 1) %
                                     FLIGHT_JOYSTICK_TRACE_SAMPLES];
    ((std::vector<PumpSeen> *)user)->push_back({n, n ? g_inputHistory[0][n - 1].time : -1, s.tag, s.valid});
}

// Each sample is traced at its input time after its insertion, then the window messages are
// pumped; a full history loses the frame but not the trace, and with the trace off only the pump
// is left.
TEST_F(InputFeed, EverySampleIsTracedAtItsInputTimeThenPumped)
{
    const struct {
        const char *what;
        int32_t trace, full;
    } cases[] = {{"trace on", 1, 0}, {"trace off", 0, 0}, {"full history, trace on", 1, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        memset(g_inputFrameCount, 0, sizeof g_inputFrameCount);
        FlightDebug_SetJoystickTraceEnabled(0);  // clears the trace
        // The trace was cleared just above, so the three samples of each case land in slots 0 to
        // 2, where the loop below looks for them.
        FlightDebug_SetJoystickTraceEnabled(c.trace);
        std::vector<int32_t> held;
        for (int32_t i = 0; c.full && i < NET_INPUT_HISTORY_FRAMES; i++) held.push_back(10 + 2 * i);
        fill(held);
        std::vector<PumpSeen> seen;
        Flight_SetWindowMessagePumpObserver(NotePump, &seen);
        g_joystickEnabled = 1;
        const int32_t input_times[3] = {1000, 1008, 1016};
        for (int32_t frame = 0; frame < 3; frame++) {
            input_devices::stick = {20 * frame, -10 * frame, 0, 0, 0};
            g_inputTimestamp = (uint32_t)input_times[frame];
            FlightNet_SampleAndSendInput();
        }
        // Detached before seen goes out of scope at the end of this case.
        Flight_SetWindowMessagePumpObserver(nullptr, nullptr);
        // An ASSERT, since the loop below indexes seen by frame.
        ASSERT_EQ(seen.size(), 3u) << "one pump a sample";
        for (int32_t frame = 0; frame < 3; frame++) {
            SCOPED_TRACE(frame);
            const PumpSeen &p = seen[frame];
            if (c.full) {
                EXPECT_EQ(p.frames, NET_INPUT_HISTORY_FRAMES) << "the frame was lost";
            } else {
                EXPECT_EQ(p.frames, frame + 1) << "inserted before the pump";
                EXPECT_EQ(p.last_time, input_times[frame]);
            }
            EXPECT_EQ(p.sample_valid, c.trace) << "traced before the pump";
            if (c.trace) {
                EXPECT_EQ(p.sample_tag, input_times[frame]);
            }
            const FlightJoystickInputSample &s = g_modernJoystickInputSamples[frame];
            EXPECT_EQ(s.valid, c.trace);
            if (!c.trace) continue;
            EXPECT_EQ(s.tag, input_times[frame]);
            EXPECT_EQ(s.input_clock, input_times[frame]);
        }
        if (c.full) {
            EXPECT_EQ(times(), held) << "the history is untouched";
        }
    }
}

// The sampler and the driver together, as the flight task runs them each frame: the keys and
// the stick reach the craft, and the driver drops each frame once it is applied.
TEST_F(InputFeed, SampledFramesReachTheCraftAndAtMostTwoAreHeld)
{
    // The craft needs a nonzero top speed and turn rates for the stick to have an effect that can
    // be measured.
    CraftRecord *c = craft_with_def(1, 10);
    c->maxSpeed = 1200;
    c->turnRateYaw = c->turnRatePitch = 0x3000;
    fly(1);
    g_joystickEnabled = 1;
    g_gameConfig.button_actions[0] = 0x9C;
    QorModernFlightTiming_Configure(8);
    QorModernFlightTiming_BeginSession(1);
    const uint16_t yaw = table[1].yaw;
    // The high-water mark of the history, taken after the insertion and again after the step,
    // because the step can shrink it.
    int32_t most = 0;
    for (int32_t frame = 1; frame <= 40; frame++) {
        input_devices::stick = {frame < 30 ? 100 : 0, 0, 0, 0, frame == 20 ? 1u : 0u};
        if (frame == 2) input_devices::press_keys({SDL_SCANCODE_BACKSPACE});  // full throttle
        // The input is stamped with the end of the coming step, 8 past the present game time, and
        // inserted before that step runs. The game time moves to the target only afterwards, and
        // the next target is computed from it.
        const uint32_t target = g_gameTime + 8;
        g_inputTimestamp = target;
        FlightNet_SampleAndSendInput();
        if (g_inputFrameCount[0] > most) most = g_inputFrameCount[0];
        dtMs = 8;
        Flight_StepSimToTime(target);
        g_gameTime = target;
        if (g_inputFrameCount[0] > most) most = g_inputFrameCount[0];
    }
    EXPECT_LE(most, 2);
    // The driver does not empty the history completely: after 40 samples at least one frame is
    // still held.
    EXPECT_GE(g_inputFrameCount[0], 1);
    const uint16_t throttle = c->throttle;  // a packed field: read by value
    EXPECT_EQ(throttle, 0xFFFF) << "the full-throttle key reached the craft";
    EXPECT_NE(table[1].yaw, yaw) << "the stick turned it";
}

}  // namespace
