// The modern video options record: validity, Configure with a bad record, Set and Flush with
// the persist callback.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <functional>
#include <string>

#include "options/modern_video_options.h"
#include "support/test_support.h"

namespace {

using velmora_test::LogCapture;

// A record that passes the validity check, from which the tests derive their bad and changed ones.
// FSR is on here, so msaa has to stay 0: the two together are refused.
QorModernVideoOptions Valid()
{
    QorModernVideoOptions o;
    // The tests compare whole records with memcmp, so every byte needs a known value, padding
    // included. Fields not set below stay 0.
    memset(&o, 0, sizeof o);
    o.window_mode = 1;
    o.ssao_quality = 2;
    o.fsr_upscaling = 3;
    o.motion_blur_quality = 1;
    o.motion_blur_amount = 0.25f;
    o.sdr_content_gamma = 2;
    o.paper_white_nits = 4;
    return o;
}

// The callbacks receive no user pointer, so what they saw is kept in statics. SetUp clears the
// counters, fail and text before each test; buffer_size and buffer_was_empty describe the latest
// Persist call.
struct Calls {
    static int applies, persists, fail;
    static std::string text;  // what a failing persist writes
    static size_t buffer_size;
    static int buffer_was_empty;
    static void Apply(const QorModernVideoOptions *) { ++applies; }
    static int Persist(const QorModernVideoOptions *, char *error, size_t size)
    {
        ++persists;
        buffer_size = size;
        // Looked at before anything is written. The module has to pass in an empty string, or it
        // could not tell a failure without a reason from one with a reason.
        buffer_was_empty = error[0] == 0;
        if (!fail) return 1;
        snprintf(error, size, "%s", text.c_str());
        return 0;
    }
};
int Calls::applies, Calls::persists, Calls::fail, Calls::buffer_was_empty;
std::string Calls::text;
size_t Calls::buffer_size;

class VideoOptions : public ::testing::Test {
   protected:
    void SetUp() override
    {
        Calls::applies = Calls::persists = Calls::fail = 0;
        Calls::text.clear();
        QorModernVideoOptions o = Valid();
        QorModernVideoOptions_Configure(&o, Calls::Apply, Calls::Persist);
    }
    // Configuring with null leaves the module unconfigured and passes no callbacks on to the next
    // test. That call logs an error, which the capture is there to take.
    void TearDown() override
    {
        LogCapture quiet;
        QorModernVideoOptions_Configure(nullptr, nullptr, nullptr);
    }
    static QorModernVideoOptions Current()
    {
        // Left uninitialised, so Get has to fill the whole record, even when nothing is
        // configured.
        QorModernVideoOptions o;
        QorModernVideoOptions_Get(&o);
        return o;
    }
};

TEST_F(VideoOptions, ABadStartUpRecordIsLoggedAndTakenMadeValid)
{
    const struct {
        const char *what;
        // change turns one copy of the valid record into the bad one; expect turns another copy
        // into what the module should hold afterwards. A bad field falls to 0 and the rest is
        // kept. With FSR 3 and MSAA 2 together, it is MSAA that gives way.
        std::function<void(QorModernVideoOptions &)> change, expect;
    } cases[] = {
        {"FSR and MSAA both on", [](QorModernVideoOptions &o) { o.msaa = 2; },
         [](QorModernVideoOptions &o) { o.msaa = 0; }},
        {"window mode 2", [](QorModernVideoOptions &o) { o.window_mode = 2; },
         [](QorModernVideoOptions &o) { o.window_mode = 0; }},
        {"SSAO 3", [](QorModernVideoOptions &o) { o.ssao_quality = 3; },
         [](QorModernVideoOptions &o) { o.ssao_quality = 0; }},
        {"negative FSR", [](QorModernVideoOptions &o) { o.fsr_upscaling = (uint32_t)-1; },
         [](QorModernVideoOptions &o) { o.fsr_upscaling = 0; }},
        {"MSAA 4 without FSR",
         [](QorModernVideoOptions &o) {
             // With FSR left on, the record would already fail for the pairing. With it off, the
             // value 4 itself is what gets rejected.
             o.fsr_upscaling = 0;
             o.msaa = 4;
         },
         [](QorModernVideoOptions &o) { o.fsr_upscaling = 0; }},
        {"NaN amount", [](QorModernVideoOptions &o) { o.motion_blur_amount = NAN; },
         [](QorModernVideoOptions &o) { o.motion_blur_amount = 0.0f; }},
        {"amount 1.5", [](QorModernVideoOptions &o) { o.motion_blur_amount = 1.5f; },
         [](QorModernVideoOptions &o) { o.motion_blur_amount = 0.0f; }},
        {"gamma 3 and paper white 7",
         [](QorModernVideoOptions &o) {
             // Two bad fields in one record: both become 0, yet the error is still logged once.
             o.sdr_content_gamma = 3;
             o.paper_white_nits = 7;
         },
         [](QorModernVideoOptions &o) {
             o.sdr_content_gamma = 0;
             o.paper_white_nits = 0;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QorModernVideoOptions bad = Valid(), expected = Valid();
        c.change(bad);
        c.expect(expected);
        LogCapture log;
        QorModernVideoOptions_Configure(&bad, Calls::Apply, Calls::Persist);
        EXPECT_EQ(log.Count("qor.config: cannot configure invalid modern video options", SDL_LOG_PRIORITY_ERROR), 1);
        QorModernVideoOptions now = Current();
        EXPECT_EQ(memcmp(&now, &expected, sizeof now), 0);
        // The repaired record does not count as a change to be saved. From the second case on this
        // also shows that Configure drops the dirty mark left by the Set of the case before.
        EXPECT_EQ(QorModernVideoOptions_IsDirty(), 0);
        // Configured: a later change, the full-screen toggle among them, is taken.
        now.window_mode = !now.window_mode;
        // The toggled mode is 0, or 1 after the window mode 2 case, so it is valid and differs
        // from the stored one each time. That makes one apply per case, eight in all.
        EXPECT_EQ(QorModernVideoOptions_Set(&now), 1);
    }
    EXPECT_EQ(Calls::applies, 8) << "only the later changes apply; Configure never does";
}

TEST_F(VideoOptions, WithoutARecordTheModuleStaysUnconfigured)
{
    LogCapture log;
    // SetUp has already configured a valid record, so this call must also discard it: Get gives
    // zeros below, not the earlier values.
    QorModernVideoOptions_Configure(nullptr, Calls::Apply, Calls::Persist);
    EXPECT_EQ(log.Count("cannot configure invalid modern video options", SDL_LOG_PRIORITY_ERROR), 1);
    QorModernVideoOptions o = Valid(), zero;
    memset(&zero, 0, sizeof zero);
    EXPECT_EQ(QorModernVideoOptions_Set(&o), 0);
    o = Current();
    EXPECT_EQ(memcmp(&o, &zero, sizeof o), 0);
    // Nothing can be dirty without a configuration, so Flush reports success without calling
    // Persist.
    EXPECT_EQ(QorModernVideoOptions_Flush(), 1);
    EXPECT_EQ(Calls::persists, 0);
}

TEST_F(VideoOptions, SetRefusesBadRecordsAndStoresAnyHdrWishAsOne)
{
    QorModernVideoOptions o = Valid();
    // NaN fails every ordered comparison, so a check that only looks for values below 0 or above 1
    // would let it through.
    for (float amount : {1.5f, -0.1f, NAN, INFINITY}) {
        o.motion_blur_amount = amount;
        EXPECT_EQ(QorModernVideoOptions_Set(&o), 0) << amount;
    }
    o = Valid();
    o.msaa = 1;
    EXPECT_EQ(QorModernVideoOptions_Set(&o), 0) << "FSR and MSAA together";
    EXPECT_EQ(QorModernVideoOptions_Set(nullptr), 0);
    EXPECT_EQ(Calls::applies, 0);
    EXPECT_EQ(QorModernVideoOptions_IsDirty(), 0);

    o = Valid();
    EXPECT_EQ(QorModernVideoOptions_Set(&o), 1) << "the same record";
    EXPECT_EQ(Calls::applies, 0);
    EXPECT_EQ(QorModernVideoOptions_IsDirty(), 0);
    o.hdr_output = 5;
    EXPECT_EQ(QorModernVideoOptions_Set(&o), 1);
    EXPECT_EQ(Current().hdr_output, 1u);
    EXPECT_EQ(Calls::applies, 1);
    EXPECT_EQ(QorModernVideoOptions_IsDirty(), 1);
    // The wish is reduced to 0 or 1 before it is compared with the stored record. So 9 equals the
    // stored 1, and Set succeeds without a second apply.
    o.hdr_output = 9;
    EXPECT_EQ(QorModernVideoOptions_Set(&o), 1);
    EXPECT_EQ(Calls::applies, 1) << "9 is the stored 1";
}

TEST_F(VideoOptions, FlushWritesOnlyWhatIsDirtyAndAFailureStaysDirty)
{
    EXPECT_EQ(QorModernVideoOptions_Flush(), 1);
    EXPECT_EQ(Calls::persists, 0) << "nothing dirty";
    QorModernVideoOptions o = Valid();
    o.shadow_quality = 1;
    ASSERT_EQ(QorModernVideoOptions_Set(&o), 1);

    const struct {
        // A reason given by Persist is logged behind the module's prefix. An empty one is replaced
        // by a general message.
        const char *text, *logged;
    } failures[] = {
        {"could not save user configuration: disk full", "qor.config: could not save user configuration: disk full"},
        {"", "qor.config: could not persist modern video options to user configuration"}};
    for (const auto &f : failures) {
        LogCapture log;
        Calls::fail = 1;
        Calls::text = f.text;
        EXPECT_EQ(QorModernVideoOptions_Flush(), 0);
        EXPECT_EQ(log.Count(f.logged, SDL_LOG_PRIORITY_ERROR), 1) << f.text;
        // The change stays pending after a failure, so the second round can flush again without a
        // new Set.
        EXPECT_EQ(QorModernVideoOptions_IsDirty(), 1);
        EXPECT_EQ(Calls::buffer_size, 512u);
        EXPECT_EQ(Calls::buffer_was_empty, 1);
    }
    Calls::fail = 0;
    EXPECT_EQ(QorModernVideoOptions_Flush(), 1) << "the next flush tries again";
    EXPECT_EQ(QorModernVideoOptions_IsDirty(), 0);
    // Two failed calls and the successful one; the flush with nothing dirty never reached Persist.
    EXPECT_EQ(Calls::persists, 3);
}

TEST_F(VideoOptions, FlushWithoutAPersistCallbackWarnsAndStaysDirty)
{
    QorModernVideoOptions o = Valid();
    // Null callbacks are allowed: the Set below still stores the change and marks it dirty.
    QorModernVideoOptions_Configure(&o, nullptr, nullptr);
    o.ssao_quality = 0;
    ASSERT_EQ(QorModernVideoOptions_Set(&o), 1);
    LogCapture log;
    // A pending change that cannot be written is a failure, unlike a flush with nothing pending,
    // which returns 1.
    EXPECT_EQ(QorModernVideoOptions_Flush(), 0);
    EXPECT_EQ(log.Count("qor.config: modern video options are dirty but no persistence callback is registered",
                        SDL_LOG_PRIORITY_WARN),
              1);
    EXPECT_EQ(QorModernVideoOptions_IsDirty(), 1);
}

}  // namespace
