// The flight frame's motion context over small pairs of snapshots: which previous snapshots give
// no motion context and the reasons they report, the frame clock and the blur amount under a
// paused game, the repeat count of a reported set, and objects matched across index changes.
#include "remaster/flight/flight_motion.h"

#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// A baseline the motion code accepts: a valid camera with identity rows in region 1. Two of these
// with rising times give no reset reasons, so each test changes just the field it is about.
std::unique_ptr<QorSnapshot> Snapshot(uint32_t time)
{
    std::unique_ptr<QorSnapshot> s = std::make_unique<QorSnapshot>();
    s->time = time;
    s->camera.valid = 1;
    s->camera.region = 1;
    s->camera.position[0] = 1000;
    s->camera.rows[0] = s->camera.rows[4] = s->camera.rows[8] = 1.0f;
    s->camera.projection_scale = 512;
    return s;
}

std::string Reasons(uint32_t set)
{
    // The formatter is not told the size; it fills up to 511 characters and a terminator, so the
    // buffer must hold 512.
    char text[512];
    fl_format_fsr_reset_reasons(set, text);
    return text;
}

// The first number is the upscaling mode, which comes back in settings.mode; 0 turns upscaling
// off.
const QorRemasterTemporalSettings kQuality = {2, 0.5f, 1};
const QorRemasterTemporalSettings kOff = {0, 0.0f, 0};

// Holds the history that the motion code carries from frame to frame, along with a clock the test
// moves itself, so that deltas come out exact.
class FlightMotion : public ::testing::Test {
   protected:
    void SetUp() override { history = std::make_unique<FlHistory>(); }
    // One frame: the motion context, then the temporal settings; the reported set's text.
    std::string Frame(const QorSnapshot *current, const QorSnapshot *previous, int32_t wanted,
                      const QorRemasterTemporalSettings &temporal = kQuality)
    {
        // The clock advances 16,000 microseconds per frame, and both calls see the same new time.
        // The motion context has to come first, since the temporal step reports and clears the
        // reasons gathered by it.
        fl_motion_begin(history.get(), current, previous, wanted, now += 16000);
        settings = fl_temporal_step(history.get(), &temporal, now);
        return Reasons(history->reported_reasons);
    }
    std::unique_ptr<FlHistory> history;
    KelvoSceneTemporalSettings settings = {};
    uint64_t now = 1000000;
};

// Each case spoils one thing in the previous snapshot and expects the matching text. An empty text
// stands for acceptance: the previous snapshot counts as valid and the upscaler's history is kept.
TEST_F(FlightMotion, APreviousSnapshotThatCannotBeTrustedGivesItsReasons)
{
    struct Case {
        const char *name;
        std::function<void(QorSnapshot *)> edit;  // on the previous snapshot
        int32_t previous, wanted;
        const char *reasons;
    } cases[] = {
        {"none", nullptr, 0, 1, "no previous snapshot, motion context unavailable"},
        {"camera", [](QorSnapshot *p) { p->camera.valid = 0; }, 1, 1,
         "previous camera invalid, motion context unavailable"},
        {"hyperspace", [](QorSnapshot *p) { p->camera.hyperspace_phase = 2; }, 1, 1, "previous frame was hyperspace"},
        {"map", [](QorSnapshot *p) { p->camera.map_mode = 1; }, 1, 1, "previous frame was map view"},
        {"region and hangar", [](QorSnapshot *p) { p->camera.region = 2, p->camera.hangar = 1; }, 1, 1,
         "region changed, hangar state changed"},
        {"time", [](QorSnapshot *p) { p->time = 900; }, 1, 1, "game time moved backwards"},
        {"blur and upscaling off", nullptr, 1, 0, "motion context unavailable"},
        {"accepted", nullptr, 1, 1, ""},
    };
    for (const Case &c : cases) {
        // A new history for each case, so that reasons or counts from the case before cannot show
        // up in this one.
        SetUp();
        std::unique_ptr<QorSnapshot> current = Snapshot(800), previous = Snapshot(780);
        if (c.edit) c.edit(previous.get());
        // The previous snapshot is built even for the case without one; the flag decides whether
        // it is passed or null.
        EXPECT_EQ(Frame(current.get(), c.previous ? previous.get() : nullptr, c.wanted), c.reasons) << c.name;
        EXPECT_EQ(history->previous_valid, c.reasons[0] == 0) << c.name;
        EXPECT_EQ(settings.reset_history, c.reasons[0] != 0) << c.name;
    }
}

TEST_F(FlightMotion, FramesWithoutUpscalingGatherTheirReasonsForTheFirstFrameWithIt)
{
    std::unique_ptr<QorSnapshot> a = Snapshot(800), b = Snapshot(810);
    // Three frames add the same two reasons, and the set stays at those two bits, as reasons are
    // merged and not counted here.
    for (int frame = 0; frame < 3; ++frame) {
        Frame(b.get(), a.get(), 0, kOff);
        EXPECT_EQ(settings.mode, 0);
        EXPECT_EQ(history->reset_reasons,
                  (uint32_t)(QOR_REMASTER_RESET_TEMPORAL_DISABLED | QOR_REMASTER_RESET_NO_MOTION_CONTEXT));
    }
    EXPECT_EQ(Frame(b.get(), a.get(), 1), "temporal scene disabled, motion context unavailable")
        << "the reasons wait for upscaling";
    EXPECT_EQ(settings.reset_history, 1);
    EXPECT_EQ(settings.mode, 2);
    EXPECT_EQ(Frame(b.get(), a.get(), 1), "") << "an accepted frame resets nothing";
    EXPECT_EQ(history->reported_count, 0u);

    // A request with no bits set would be lost in the set, so it is turned into a reason of its
    // own.
    fl_history_add_reset(history.get(), 0);
    EXPECT_EQ(Frame(b.get(), a.get(), 1), "unspecified caller request");
}

// The counter tells how many frames in a row reported the same set. The frame with a map view
// before it reports a different set, so the count goes back to 1 and not on to 121.
TEST_F(FlightMotion, OneReasonSetOn120FramesCounts120)
{
    std::unique_ptr<QorSnapshot> current = Snapshot(800);
    for (int frame = 0; frame < 120; ++frame) Frame(current.get(), nullptr, 1);
    EXPECT_EQ(history->reported_count, 120u);
    EXPECT_EQ(Reasons(history->reported_reasons), "no previous snapshot, motion context unavailable");
    std::unique_ptr<QorSnapshot> previous = Snapshot(700);
    previous->camera.map_mode = 1;
    Frame(current.get(), previous.get(), 1);
    EXPECT_EQ(history->reported_count, 1u) << "another set starts again";
}

TEST_F(FlightMotion, APausedGameKeepsTheDeltaAndBlursOnlyWhenAsked)
{
    std::unique_ptr<QorSnapshot> a = Snapshot(800), b = Snapshot(810), c = Snapshot(810);
    Frame(b.get(), a.get(), 1);
    EXPECT_EQ(history->frame_delta_us, 0u) << "the first frame has no delta";
    // Both times move on by ten ticks, so the game is running and the second frame has a delta to
    // measure.
    b->time = 820, a->time = 810;
    Frame(b.get(), a.get(), 1);
    EXPECT_EQ(history->frame_delta_us, 16000u);
    EXPECT_TRUE(history->view_changed);
    // The blur is scaled to a reference of 32,000 microseconds: 0.5 x 32,000 / 16,000 = 1.0. A
    // shorter frame sees less movement and gets a larger factor.
    EXPECT_FLOAT_EQ(fl_motion_blur_amount(history.get(), 0.5f, 0), 0.5f * 32000.0f / 16000.0f);

    // The same game time and camera: the view holds, the delta stays, the blur stops.
    c->time = 820;
    Frame(c.get(), b.get(), 1);
    EXPECT_FALSE(history->view_changed);
    EXPECT_EQ(history->frame_delta_us, 16000u);
    EXPECT_EQ(fl_motion_blur_amount(history.get(), 0.5f, 0), 0.0f);
    // With the last argument set, the pause is ignored and the kept delta of 16,000 gives 1.0
    // again.
    EXPECT_FLOAT_EQ(fl_motion_blur_amount(history.get(), 0.5f, 1), 1.0f) << "paused blur kept";

    // A turned camera at the same game time is a view change, measured from the last one.
    c->camera.rows[1] = 0.25f;
    Frame(c.get(), b.get(), 1);
    EXPECT_TRUE(history->view_changed);
    // The view last changed at 1,032,000 and was held at 1,048,000, so the change at 1,064,000
    // spans two frames, 32,000 in all.
    EXPECT_EQ(history->frame_delta_us, 32000u);
    EXPECT_EQ(fl_motion_blur_amount(history.get(), 0.5f, 0), 0.0f) << "the tick did not advance";
}

// The pairs are signature and slot. An object is first compared with the one at its own index,
// then searched for by both values; -1 means it has no past.
TEST_F(FlightMotion, ObjectsAreMatchedByIndexThenBySignatureAndSlot)
{
    std::unique_ptr<QorSnapshot> previous = Snapshot(800), current = Snapshot(810);
    const uint16_t before[][2] = {{7, 1}, {8, 2}, {9, 3}, {10, 4}};
    const uint16_t after[][2] = {{7, 1}, {9, 3}, {11, 5}, {8, 2}, {10, 9}};
    for (const auto &o : before) {
        QorSnapshotFlightObject &p = previous->flight_objects[previous->flight_object_count++];
        p.signature = o[0], p.slot = o[1];
    }
    for (const auto &o : after) {
        QorSnapshotFlightObject &p = current->flight_objects[current->flight_object_count++];
        p.signature = o[0], p.slot = o[1];
    }
    Frame(current.get(), previous.get(), 1);
    // Current object 1 is (9, 3), found at index 2 of the previous snapshot. Object 4 has the
    // known signature 10 but slot 9 where slot 4 was, so it stays unmatched.
    const int32_t expected[] = {0, 2, -1, 1, -1};
    for (int n = 0; n < 5; ++n) EXPECT_EQ(history->match[n], expected[n]) << n;
}

// The object whose slot equals the camera's focus slot is the cockpit's anchor. Both snapshots
// start out alike, so the first frame reports nothing and each later reason comes from a change
// made here.
TEST_F(FlightMotion, CockpitChangesGiveTheirReasons)
{
    std::unique_ptr<QorSnapshot> previous = Snapshot(800), current = Snapshot(810);
    for (QorSnapshot *s : {previous.get(), current.get()}) {
        s->cockpit.valid = 1;
        s->cockpit.look = 1;
        s->camera.cockpit_view = 1;
        s->camera.focus_slot = 4;
        strcpy(s->cockpit.model_name, "cockpit");
        QorSnapshotFlightObject &o = s->flight_objects[s->flight_object_count++];
        o.slot = 4, o.signature = 40, o.slot_class = 1, o.render_region = 1;
    }
    Frame(current.get(), previous.get(), 1);
    EXPECT_EQ(Reasons(history->reported_reasons), "");
    EXPECT_TRUE(fl_previous_cockpit_usable(current.get(), previous.get()));
    strcpy(current->cockpit.model_name, "other");
    // The slot is the same but the signature differs, so another object now sits in the anchor's
    // place.
    current->flight_objects[0].signature = 41;
    EXPECT_EQ(Frame(current.get(), previous.get(), 1), "cockpit model changed, cockpit anchor identity changed");
    // With no previous snapshot the cockpit counts as not shown before, which adds the visibility
    // and anchor reasons to the usual two.
    EXPECT_EQ(Frame(current.get(), nullptr, 1),
              "no previous snapshot, motion context unavailable, cockpit visibility changed, previous cockpit anchor "
              "missing");
}

TEST(FlightResetReasons, TheNamesAreJoinedInBitOrderWithinTheirText)
{
    char text[512];
    fl_format_fsr_reset_reasons(0xFFFFFFFFu, text);
    EXPECT_EQ(strlen(text), 511u) << "the 22 names run past the text, which ends cut";
    // Searching backwards from position 0 can match at the start alone, so this tests for a
    // prefix.
    EXPECT_EQ(std::string(text).rfind("initialization, mode change, ", 0), 0u);
    fl_format_fsr_reset_reasons(QOR_REMASTER_RESET_RENDERING_RESUMED | QOR_REMASTER_RESET_UNSPECIFIED, text);
    EXPECT_STREQ(text, "flight rendering resumed, unspecified caller request");
}

}  // namespace
