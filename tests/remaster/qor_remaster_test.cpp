// The remaster layer's entry: the F5 and F2 tables with the deferred switch, the cross-fade,
// the settled render size, video options and the minimised window, through scripted host
// services (fake input, a fake classic frame serial, renderers that hand back a texture).
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "host/host_config.h"
#include "host/snapshot/snapshot.h"
#include "platform/input.h"
#include "platform/kelvo.h"
#include "platform/vfs.h"
#include "remaster/flight/flight_settings.h"
#include "remaster/flight/opt_mesh.h"
#include "remaster/ui/qor_remaster.h"
#include "scene/scene_present.h"
#include "support/test_support.h"

namespace {

using velmora_test::LogCapture;

// What the scripted host answers and what it has recorded. A test sets the upper values to steer
// the layer and reads the counters and lists to see what the layer did. The safe frame is a 4:3
// picture centred in 1920 by 1080: 1440 wide with (1920 - 1440) / 2 = 240 at each side.
struct FakeHost {
    std::unique_ptr<QorSnapshot> snapshot{new QorSnapshot()};
    int has_snapshot = 1;
    // Stands for the number of the newest classic picture; a test raises it to release a switch
    // that waits for one.
    uint64_t serial = 1;
    uint64_t now = 1000000;
    int32_t pixel_w = 1920, pixel_h = 1080;
    KelvoRect frame = {0, 0, 1920, 1080};
    KelvoRect safe = {240, 0, 1440, 1080};
    // Starts at -1, "not called yet", which differs from both values the layer can set.
    int classic_enabled = -1;
    int retained_submits = 0;
    int frontend_renders = 0, flight_renders = 0;
    int frontend_fails = 0;  // the front end hands back no output
    int flight_fails = 0;    // likewise the flight scene
    std::vector<KelvoTextureLayerDesc> layers;
    std::vector<std::string> fatal;
    int acquisitions = 0;
    std::vector<std::string> calls;  // command buffers, renders and synchronisation, in order
    // Never drawn into here. Its address is what counts: the renderers return it, and tests look
    // for it in the submitted layers.
    KelvoTexture output = {};
    KelvoCommandBuffer command_buffer = {};
    int software_device = 0;
};
// The host services are plain functions without a context argument, so they reach the test's state
// through this pointer. It must be set before the layer can call them.
FakeHost *host;

int fake_pixel_size(int32_t *w, int32_t *h)
{
    *w = host->pixel_w;
    *h = host->pixel_h;
    return 1;
}
uint64_t fake_now(void) { return host->now; }
uint64_t fake_serial(void) { return host->serial; }
void fake_set_classic(int enabled) { host->classic_enabled = enabled; }
void fake_retained(void) { host->retained_submits++; }
const QorSnapshot *fake_snapshot(void) { return host->has_snapshot ? host->snapshot.get() : nullptr; }
KelvoRect fake_frame(void) { return host->frame; }
KelvoRect fake_safe(void) { return host->safe; }
// One buffer serves all acquisitions and is cleared on each, so a pointer from an earlier call
// refers to the new recording. The entry in the call list shows where in the order it was taken.
KelvoCommandBuffer *fake_acquire(void)
{
    host->acquisitions++;
    host->calls.push_back("acquire");
    host->command_buffer = {};
    return &host->command_buffer;
}
int fake_submit(KelvoCommandBuffer *)
{
    host->calls.push_back("submit");
    return 1;
}
// Leaves no trace in the call list, so a cancelled buffer would show as an "acquire" without its
// "submit".
void fake_cancel(KelvoCommandBuffer *) {}
// The description is copied, because the caller's struct need not outlive the call.
uint32_t fake_layer(const KelvoTextureLayerDesc *desc)
{
    host->layers.push_back(*desc);
    return 1;
}
int fake_hdr(int) { return 1; }
// Records the operation and returns, so a test can go on and count the fatal errors.
int fake_fatal(const char *operation)
{
    host->fatal.push_back(operation);
    return 1;
}
KelvoTexture *fake_frontend(KelvoCommandBuffer *, const QorSnapshot *, QorRemasterAssets *, int32_t, int32_t)
{
    host->frontend_renders++;
    host->calls.push_back("frontend");
    return host->frontend_fails ? nullptr : &host->output;
}
KelvoTexture *fake_flight(KelvoCommandBuffer *, const QorSnapshot *, QorRemasterAssets *, int32_t, int32_t, int32_t)
{
    host->flight_renders++;
    host->calls.push_back("flight");
    return host->flight_fails ? nullptr : &host->output;
}

// The name is written in both cases, empty for a graphics card; the return value decides.
int fake_software(char *name, size_t size)
{
    snprintf(name, size, "%s", host->software_device ? "llvmpipe (LLVM 15.0.6, 256 bits)" : "");
    return host->software_device;
}

// Filled by position. Several members have the same type, such as the two times and the two
// rectangles, so a swapped pair would compile and feed the layer the wrong value.
const QorRemasterHostOps fake_ops = {fake_pixel_size, fake_now,     fake_serial, fake_set_classic, fake_retained,
                                     fake_snapshot,   fake_frame,   fake_safe,   fake_acquire,     fake_submit,
                                     fake_cancel,     fake_layer,   fake_hdr,    fake_fatal,       fake_frontend,
                                     fake_flight,     fake_software};

// The HD asset synchronisation, scripted: which needs are set, what the ship batches return,
// and how often each call ran. A commit clears its need, as a committed generation does.
struct FakeSync {
    // The needs stay set until the matching commit clears them, so a frame that only asks changes
    // nothing.
    int frontend_need = 0, ship_need = 0, textures_need = 0, process_need = 0;
    std::vector<int32_t> ship_results;  // one per batch; 1 (finished) once they run out
    int32_t last_ship = 1;
    int frontend = 0, ship = 0, textures = 0, process = 0;
};
FakeSync *sync;

int need_frontend(const QorRemasterAssets *, const QorSnapshot *) { return sync->frontend_need; }
int need_ship(const QorSnapshot *) { return sync->ship_need; }
int need_textures(const QorRemasterAssets *, const QorSnapshot *) { return sync->textures_need; }
int need_process(void) { return sync->process_need; }
int sync_frontend(QorRemasterAssets *, KelvoCommandBuffer *, const QorSnapshot *)
{
    sync->frontend++;
    host->calls.push_back("sync frontend");
    return 1;
}
// Expects the budget of one batch, 64 MiB (64 × 1024 × 1024 = 67,108,864 bytes) and 4,096 uploads.
// It then takes the next scripted result from the front: with {0, 1} the first batch stops at its
// budget, the second finishes, and later ones finish too.
int32_t sync_ship(KelvoCommandBuffer *, const QorSnapshot *, uint64_t bytes, uint32_t uploads)
{
    EXPECT_EQ(bytes, 67108864u);
    EXPECT_EQ(uploads, 4096u);
    sync->ship++;
    host->calls.push_back("sync ship");
    sync->last_ship = 1;
    if (!sync->ship_results.empty()) {
        sync->last_ship = sync->ship_results.front();
        sync->ship_results.erase(sync->ship_results.begin());
    }
    return sync->last_ship;
}
int sync_textures(QorRemasterAssets *, KelvoCommandBuffer *, const QorSnapshot *)
{
    sync->textures++;
    host->calls.push_back("sync textures");
    return 1;
}
int prepare_process(KelvoCommandBuffer *, QorRemasterAssets *)
{
    sync->process++;
    host->calls.push_back("prepare process");
    return 1;
}
// A batch that stopped early is committed as well, but the need stays, so the next frame asks
// again. Only a finished batch, result 1, ends it.
void commit_ship(void)
{
    host->calls.push_back("commit ship");
    if (sync->last_ship == 1) sync->ship_need = 0;
}
void commit_frontend(QorRemasterAssets *, uint64_t)
{
    host->calls.push_back("commit frontend");
    sync->frontend_need = 0;
}
void commit_textures(QorRemasterAssets *, uint64_t)
{
    host->calls.push_back("commit textures");
    sync->textures_need = 0;
}
void commit_process(void)
{
    host->calls.push_back("commit process");
    sync->process_need = 0;
}

// Also filled by position: four questions, then the four synchronisation calls, then the four
// commits, in the same order of assets except that the ship commit comes first.
const QorRemasterAssetSyncOps fake_sync_ops = {
    need_frontend, need_ship,       need_textures, need_process,    sync_frontend,   sync_ship,
    sync_textures, prepare_process, commit_ship,   commit_frontend, commit_textures, commit_process,
};

// One frame at 60 Hz in microseconds, the unit of both the fake clock and the frame call.
const uint64_t frame_us = 16667;

class RemasterTest : public ::testing::Test {
   protected:
    // The order matters. The OPT rules are reset after the root is changed, so that they load from
    // the new one, and the host services are in place before the start, which already asks for the
    // device's name.
    void SetUp() override
    {
        // The layer's start loads the shipped OPT alpha overrides from the resource root.
        const char *root = KelvoVfs_GetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_RESOURCES);
        // Copied before the root is replaced. An empty string means that there was none, and
        // TearDown then has nothing to put back.
        resources = root ? root : "";
        ASSERT_EQ(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_RESOURCES,
                                   (velmora_test::BinaryDir() + "/resources").c_str()),
                  1);
        QorRemasterOptMesh_Reset();
        host = &fake;
        QorRemaster_SetHostOps(&fake_ops);
        QorRemasterInitOptions options = {};
        ASSERT_EQ(QorRemaster_Init(&options), 1);
        fake.snapshot->scene_kind = 1;
    }
    // The layer shuts down while the fake services still work; only then are they taken away and
    // the pointers cleared. The OPT rules are dropped too, so the next user loads them from its
    // own root.
    void TearDown() override
    {
        QorRemaster_Shutdown();
        QorRemaster_SetHostOps(nullptr);
        QorRemaster_SetAssetSyncOps(nullptr);
        host = nullptr;
        sync = nullptr;
        QorRemasterOptMesh_Reset();
        if (!resources.empty()) KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_RESOURCES, resources.c_str());
    }
    std::string resources;
    // One host frame: the keys pressed, a new committed tick, and the frame after the tick.
    void Frame(int f5 = 0, int f2 = 0)
    {
        // Keys are read in BeginFrame, so a switch asked for here is settled before the picture of
        // the same frame is made.
        KelvoInputState input = {};
        input.key_pressed[62] = (uint8_t)f5;
        input.key_pressed[59] = (uint8_t)f2;
        QorRemaster_BeginFrame(&input);
        // The layer draws a tick once, so without this step a frame would make no new HD picture.
        fake.snapshot->tick++;
        fake.now += frame_us;
        QorRemaster_Frame(frame_us);
    }
    // Leaves the layer where a switch cannot happen at once: flight with a valid camera, the HD
    // picture fully opaque and classic rendering off.
    void EnterHdFlight()
    {
        fake.snapshot->scene_kind = 2;
        fake.snapshot->camera.valid = 1;
        Frame();
        Frame();
        ASSERT_EQ(fake.classic_enabled, 0) << "classic flight rendering is off in HD flight at full opacity";
    }
    FakeHost fake;
};

TEST_F(RemasterTest, F5FadesTheHdPictureOutInAboutOnePointSevenSeconds)
{
    Frame();
    ASSERT_FLOAT_EQ(QorRemaster_BlendRamp().current, 1.0f);
    // Capturing starts after the first frame, so only what the key press logs is counted.
    LogCapture log;
    Frame(1);
    EXPECT_EQ(QorRemaster_ViewMode(), QOR_VIEW_CLASSIC);
    EXPECT_EQ(log.Count("view mode: CLASSIC"), 1);
    // The frame with the key already moved the ramp, hence the count starts at 1. The limit of
    // 1,000 keeps a ramp that never ends from hanging the test.
    int frames = 1;
    while (QorRemaster_BlendRamp().current > 0.0f && frames < 1000) {
        Frame();
        frames++;
    }
    // An exponential fall with a constant of 0.32 s takes 0.32 × ln 200 = 1.70 s to come down to
    // 0.005, about 102 frames, which lies between the two bounds.
    double seconds = frames * frame_us * 1e-6;
    EXPECT_GT(seconds, 1.6);
    EXPECT_LT(seconds, 1.8);
    // Pressed again, it fades back in from where it stands.
    Frame(1);
    EXPECT_EQ(QorRemaster_ViewMode(), QOR_VIEW_HD);
    // One frame from 0 towards 1 gives 1 - exp(-0.016667 / 0.32), about 0.05. A jump to full
    // opacity would break the upper bound.
    EXPECT_GT(QorRemaster_BlendRamp().current, 0.0f);
    EXPECT_LT(QorRemaster_BlendRamp().current, 0.1f);
    EXPECT_EQ(log.Count("view mode: HD"), 1);
    EXPECT_TRUE(fake.fatal.empty());
}

TEST_F(RemasterTest, F2ShowsSplitAtOnceAndReturnsWhereItCameFrom)
{
    // The steps run on from each other. F2 goes from HD to SPLIT and back; both keys together end
    // in CLASSIC, as F5 alone does; F2 from CLASSIC shows SPLIT at full opacity and returns to
    // CLASSIC at 0. The last F5 leaves a SPLIT entered from CLASSIC, so HD starts its fade at 0.
    struct Step {
        int f5, f2;
        int32_t mode;
        float ramp;  // -1: fading, not checked
    } steps[] = {
        {0, 1, QOR_VIEW_SPLIT, 1.0f}, {0, 1, QOR_VIEW_HD, 1.0f},      {1, 1, QOR_VIEW_CLASSIC, -1.0f},
        {0, 1, QOR_VIEW_SPLIT, 1.0f}, {0, 1, QOR_VIEW_CLASSIC, 0.0f}, {0, 1, QOR_VIEW_SPLIT, 1.0f},
        {1, 0, QOR_VIEW_HD, 0.0f},
    };
    Frame();
    int index = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(index++);
        // The frame is spelled out instead of using the helper, because the mode and the ramp have
        // to be read after the keys and before the picture.
        KelvoInputState input = {};
        input.key_pressed[62] = (uint8_t)s.f5;
        input.key_pressed[59] = (uint8_t)s.f2;
        QorRemaster_BeginFrame(&input);
        EXPECT_EQ(QorRemaster_ViewMode(), s.mode);
        if (s.ramp >= 0.0f) {
            EXPECT_FLOAT_EQ(QorRemaster_BlendRamp().current, s.ramp);
        }
        fake.snapshot->tick++;
        QorRemaster_Frame(0);  // no time passes: the ramp stays where the key put it
    }
    // In SPLIT the HD output covers the right half only.
    Frame(0, 1);
    ASSERT_EQ(QorRemaster_ViewMode(), QOR_VIEW_SPLIT);
    ASSERT_FALSE(fake.layers.empty());
    const KelvoTextureLayerDesc &layer = fake.layers.back();
    // For the safe frame of x 240 and width 1440 the clip starts at 960 and is 720 wide. The
    // destination itself is not halved, so the HD half lines up with the classic picture.
    EXPECT_EQ(layer.clip.x, layer.destination.x + layer.destination.w / 2);
    EXPECT_EQ(layer.clip.w, layer.destination.w / 2);
}

TEST_F(RemasterTest, InHdFlightASwitchWaitsForTheNextClassicFrame)
{
    EnterHdFlight();
    LogCapture log;
    // With classic rendering off there is no current classic picture to fade to, so the key press
    // can only be noted.
    Frame(1);
    EXPECT_EQ(QorRemaster_ViewMode(), QOR_VIEW_HD) << "nothing visible changes yet";
    EXPECT_EQ(QorRemaster_SwitchDeferred(), 1);
    EXPECT_EQ(log.Count("view mode:"), 0);
    Frame();
    EXPECT_EQ(fake.classic_enabled, 1) << "the classic picture is made again while the switch waits";
    EXPECT_EQ(QorRemaster_ViewMode(), QOR_VIEW_HD);

    // A new serial says that a fresh classic picture exists, and the next frame may carry out the
    // switch.
    fake.serial++;
    Frame();
    EXPECT_EQ(QorRemaster_ViewMode(), QOR_VIEW_CLASSIC);
    EXPECT_EQ(QorRemaster_SwitchDeferred(), 0);
    EXPECT_EQ(log.Count("view mode: CLASSIC"), 1);
    // The fade starts when the switch is applied, not when the key was pressed: one frame from 1
    // leaves about 0.95.
    float ramp = QorRemaster_BlendRamp().current;
    EXPECT_GT(ramp, 0.0f) << "the deferred F5 fades";
    EXPECT_LT(ramp, 1.0f);
}

TEST_F(RemasterTest, DeferredSwitchesFollowTheTables)
{
    // The keys act on the mode that is waiting, not on the one shown. F5 then F5 asks for CLASSIC
    // and then for HD again, so nothing is left to do when the serial moves.
    struct Case {
        const char *name;
        std::vector<std::pair<int, int>> keys;  // (F5, F2) presses while the switch waits
        int32_t mode_after_serial;
        float ramp_after_serial;  // -1: fading
    } cases[] = {
        {"F2 defers SPLIT, applied at once", {{0, 1}}, QOR_VIEW_SPLIT, 1.0f},
        {"F5 then F5 cancels", {{1, 0}, {1, 0}}, QOR_VIEW_HD, 1.0f},
        {"F5 then F2 asks for SPLIT", {{1, 0}, {0, 1}}, QOR_VIEW_SPLIT, 1.0f},
        {"F2 then F2 cancels", {{0, 1}, {0, 1}}, QOR_VIEW_HD, 1.0f},
        {"F2 then F5 fades to CLASSIC", {{0, 1}, {1, 0}}, QOR_VIEW_CLASSIC, -1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The mode, the ramp and a waiting switch outlive a case, so the layer is started anew for
        // each.
        QorRemaster_Shutdown();
        QorRemasterInitOptions options = {};
        ASSERT_EQ(QorRemaster_Init(&options), 1);
        EnterHdFlight();
        // One frame for each press with the serial unchanged, so the presses pile up in the
        // waiting switch while the picture stays HD.
        for (auto [f5, f2] : c.keys) Frame(f5, f2);
        EXPECT_EQ(QorRemaster_ViewMode(), QOR_VIEW_HD);
        fake.serial++;
        // Checked after a new classic picture. A cancelled switch must not show up late, and no
        // case may leave one waiting.
        Frame();
        EXPECT_EQ(QorRemaster_SwitchDeferred(), 0);
        EXPECT_EQ(QorRemaster_ViewMode(), c.mode_after_serial);
        if (c.ramp_after_serial >= 0.0f) {
            EXPECT_FLOAT_EQ(QorRemaster_BlendRamp().current, c.ramp_after_serial);
        }
    }
}

TEST_F(RemasterTest, ARenderSizeCountsAfterItStayedUnchangedFor150Ms)
{
    LogCapture log;
    fake.pixel_w = 1280;
    fake.pixel_h = 720;
    QorRemaster_BeginFrame(nullptr);  // observed
    fake.now += 100000;
    QorRemaster_BeginFrame(nullptr);
    EXPECT_EQ(log.Count("physical render size"), 0);
    // A second change restarts the wait. At the next check 249,999 us have passed since the first
    // change but only 149,999 since this one, so the size does not count yet; one microsecond more
    // makes it 150,000.
    fake.pixel_w = 1300;  // still moving
    QorRemaster_BeginFrame(nullptr);
    fake.now += 149999;
    QorRemaster_BeginFrame(nullptr);
    EXPECT_EQ(log.Count("physical render size"), 0);
    fake.now += 1;
    QorRemaster_BeginFrame(nullptr);
    // Another frame at the settled size must not log it again, which the exact count of 1 shows.
    QorRemaster_BeginFrame(nullptr);
    EXPECT_EQ(log.Count("physical render size: 1300x720"), 1);
}

TEST_F(RemasterTest, VideoOptionsRoundTripAndABadFieldChangesNothing)
{
    // FSR is on here and MSAA off, which leaves one sample.
    QorModernVideoOptions set = {0, 2, 1, 3, 0, 1, 0.5f, 1, 1, 4};
    QorRemaster_SetVideoOptions(&set);
    QorModernVideoOptions got;
    QorRemaster_GetVideoOptions(&got);
    EXPECT_EQ(memcmp(&set, &got, sizeof set), 0);
    EXPECT_EQ(QorRemaster_MsaaSampleCount(), 1);
    QorModernVideoOptions msaa = {0, 0, 0, 0, 3, 0, 0.0f, 0, 2, 0};
    QorRemaster_SetVideoOptions(&msaa);
    // The level is a power of two: 3 stands for 8 samples. FSR is 0 in this set, since the two
    // exclude each other.
    EXPECT_EQ(QorRemaster_MsaaSampleCount(), 8);
    QorRemaster_GetVideoOptions(&got);
    EXPECT_EQ(memcmp(&msaa, &got, sizeof msaa), 0);

    // Each entry spoils a valid set. The set before must survive as a whole, so one bad field also
    // throws away the good ones that came with it.
    struct Bad {
        const char *name;
        // Lambdas without captures convert to plain function pointers, so the table needs no other
        // type.
        void (*spoil)(QorModernVideoOptions *);
    } bad[] = {
        {"FSR with MSAA", [](QorModernVideoOptions *o) { o->fsr_upscaling = 1, o->msaa = 1; }},
        {"SSAO 3", [](QorModernVideoOptions *o) { o->ssao_quality = 3; }},
        {"shadow 2", [](QorModernVideoOptions *o) { o->shadow_quality = 2; }},
        {"FSR 5", [](QorModernVideoOptions *o) { o->fsr_upscaling = 5; }},
        {"MSAA 4", [](QorModernVideoOptions *o) { o->msaa = 4; }},
        {"blur quality 3", [](QorModernVideoOptions *o) { o->motion_blur_quality = 3; }},
        {"blur amount NaN", [](QorModernVideoOptions *o) { o->motion_blur_amount = NAN; }},
        {"blur amount 1.5", [](QorModernVideoOptions *o) { o->motion_blur_amount = 1.5f; }},
        {"blur amount -0.1", [](QorModernVideoOptions *o) { o->motion_blur_amount = -0.1f; }},
        {"gamma 3", [](QorModernVideoOptions *o) { o->sdr_content_gamma = 3; }},
        {"paper white 7", [](QorModernVideoOptions *o) { o->paper_white_nits = 7; }},
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.name);
        // Differs from the accepted set in several fields, so a set taken over in part would show
        // in the comparison. The NaN case needs a check of its own: a test for "below 0 or above
        // 1" is false for NaN and would let it through.
        QorModernVideoOptions spoiled = {0, 1, 0, 0, 1, 2, 0.25f, 0, 0, 2};
        b.spoil(&spoiled);
        QorRemaster_SetVideoOptions(&spoiled);
        QorRemaster_GetVideoOptions(&got);
        EXPECT_EQ(memcmp(&msaa, &got, sizeof msaa), 0);
    }
    // Null is accepted by both calls and must not crash.
    QorRemaster_SetVideoOptions(nullptr);
    QorRemaster_GetVideoOptions(nullptr);
}

TEST_F(RemasterTest, AMinimisedWindowDrawsNothingAndKeepsTheTick)
{
    struct Empty {
        const char *name;
        KelvoRect frame, safe;
    } cases[] = {
        {"empty presentation frame", {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"empty safe frame", {0, 0, 1920, 1080}, {0, 0, 0, 0}},
    };
    for (const Empty &c : cases) {
        SCOPED_TRACE(c.name);
        Frame();
        int drawn = fake.frontend_renders;
        fake.frame = c.frame;
        fake.safe = c.safe;
        // The tick moves on while there is no area to draw into. The layer has to leave that tick
        // undrawn instead of marking it as done.
        Frame();
        EXPECT_EQ(fake.frontend_renders, drawn);
        EXPECT_TRUE(fake.fatal.empty());
        // Back from the task bar, the same tick is drawn without a new commit.
        fake.frame = {0, 0, 1920, 1080};
        fake.safe = {240, 0, 1440, 1080};
        // Called directly, without the helper, because the helper would raise the tick and hide
        // whether the skipped one is still due.
        QorRemaster_Frame(frame_us);
        EXPECT_EQ(fake.frontend_renders, drawn + 1);
    }
    // A render size below 1 in flight makes no HD frame either.
    fake.pixel_w = 0;
    // The zero width must settle like any other size, so it is seen once and again 200 ms later,
    // past the 150 ms wait.
    QorRemaster_BeginFrame(nullptr);
    fake.now += 200000;
    QorRemaster_BeginFrame(nullptr);
    fake.snapshot->scene_kind = 2;
    fake.snapshot->camera.valid = 1;
    int flights = fake.flight_renders;
    Frame();
    EXPECT_EQ(fake.flight_renders, flights);
    EXPECT_TRUE(fake.fatal.empty());
}

TEST_F(RemasterTest, AnUnchangedTickMakesNoHdFrame)
{
    Frame();
    int drawn = fake.frontend_renders;
    QorRemaster_BeginFrame(nullptr);
    // The tick has not moved since the first frame, so time alone must not cause a new HD picture,
    // however often the call comes.
    QorRemaster_Frame(frame_us);
    QorRemaster_Frame(frame_us);
    EXPECT_EQ(fake.frontend_renders, drawn);
}

TEST_F(RemasterTest, TheFrontEndOutputGoesOverTheSafeFrameWithTheRampInItsTint)
{
    Frame();
    Frame(1);  // F5: fading out
    Frame();
    ASSERT_FALSE(fake.layers.empty());
    const KelvoTextureLayerDesc &layer = fake.layers.back();
    EXPECT_EQ(layer.texture, &fake.output);
    EXPECT_EQ(layer.destination.x, 240);
    EXPECT_EQ(layer.destination.y, 0);
    EXPECT_EQ(layer.destination.w, 1440);
    EXPECT_EQ(layer.destination.h, 1080);
    EXPECT_EQ(layer.blend_mode, KELVO_BLEND_PREMULTIPLIED);
    EXPECT_EQ(layer.color_encoding, 0) << "read by its format, as the classic frame is";
    EXPECT_EQ(layer.tint_enabled, 1);
    float ramp = QorRemaster_BlendRamp().current;
    EXPECT_GT(ramp, 0.0f);
    EXPECT_LT(ramp, 1.0f);
    // All four channels carry the ramp, alpha included. The output is premultiplied, so dimming
    // the colour without its alpha would darken the classic picture beneath it.
    for (float t : layer.tint) EXPECT_FLOAT_EQ(t, ramp);
    EXPECT_EQ(layer.clip.w, 0) << "HD is not clipped";
}

TEST_F(RemasterTest, FlightLoadingIsDrawnOnlyOnAClassicFramePresentedEvent)
{
    fake.snapshot->scene_kind = 4;
    QorRemasterFlight_CommitProcessAssets();  // the flight's fonts and sky are another test's
    // The event counts only in its own frame: kind 7 is a different event and draws nothing, kind
    // 4 draws once, and the next frame without an event draws nothing again although its tick is
    // new.
    struct Step {
        uint8_t event_kind;  // 0xFF none
        int drawn;
    } steps[] = {{0xFF, 0}, {7, 0}, {4, 1}, {0xFF, 0}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.event_kind);
        fake.snapshot->surface_event_count = 0;
        if (s.event_kind != 0xFF) {
            // The whole slot is cleared first, so no other field is left over from the step
            // before.
            fake.snapshot->surface_events[0] = {};
            fake.snapshot->surface_events[0].kind = s.event_kind;
            fake.snapshot->surface_event_count = 1;
        }
        int before = fake.frontend_renders;
        Frame();
        EXPECT_EQ(fake.frontend_renders - before, s.drawn);
    }
}

TEST_F(RemasterTest, ARendererThatGivesNoOutputIsAFatalRendererError)
{
    // The front end, and the flight with a valid camera; a flight without one draws nothing.
    struct Case {
        int32_t scene_kind;
        uint8_t camera_valid;
        size_t fatal;
    } cases[] = {{1, 0, 1}, {2, 1, 1}, {2, 0, 0}};
    for (const Case &k : cases) {
        // Puts both inputs in the trace: 10 is the front end, 21 a flight with a camera, 20 one
        // without.
        SCOPED_TRACE(k.scene_kind * 10 + k.camera_valid);
        fake.fatal.clear();
        // Both renderers fail, so the case alone decides which is asked. The last case stays
        // without an error only because no renderer is called.
        fake.frontend_fails = fake.flight_fails = 1;
        fake.snapshot->scene_kind = k.scene_kind;
        fake.snapshot->camera.valid = k.camera_valid;
        Frame();
        ASSERT_EQ(fake.fatal.size(), k.fatal);
        if (k.fatal) {
            EXPECT_EQ(fake.fatal[0], "HD render-target production");
        }
    }
}

// On a software rasterizer the start takes the cheapest SSAO, shadow, MSAA and motion-blur levels
// the user has not chosen and the one-tap bloom kernel (no setting of the user's names it), and
// says so once; the render scale stays whole. On a graphics card the shipped levels stand.
TEST_F(RemasterTest, ASoftwareRasterizerStartsAtLowerLevelsTheUserHasNotChosen)
{
    // The fields after the user's options are the expected results. The mask tells a chosen value
    // from a default: shadow level 0 can mean "standard, chosen by the user" or "not chosen", and
    // the two lead to different shadow maps.
    struct Case {
        const char *name;
        int software;
        uint32_t mask;
        QorModernVideoOptions user;  // only the fields in the mask count
        uint32_t ssao, shadow, msaa;
        int32_t atlas, cascades, filter;
        int32_t bloom_kernel;
        int said;
    } cases[] = {
        {"graphics card", 0, 0, {}, 1, 0, 0, 4096, 4, 2, 1, 0},
        {"software, nothing chosen", 1, 0, {}, 0, 0, 0, 1024, 2, 0, 0, 1},
        {"software, all four chosen",
         1,
         QOR_VIDEO_PRESENT_SSAO | QOR_VIDEO_PRESENT_SHADOW | QOR_VIDEO_PRESENT_MSAA |
             QOR_VIDEO_PRESENT_MOTION_BLUR_QUALITY,
         {0, 2, 1, 0, 2, 1, 0.0f, 0, 0, 0},
         2,
         1,
         2,
         8192,
         4,
         2,
         0,
         1},  // the kernel alone is lowered
        {"software, SSAO low chosen",
         1,
         QOR_VIDEO_PRESENT_SSAO,
         {0, 1, 0, 0, 0, 0, 0.0f, 0, 0, 0},
         1,
         0,
         0,
         1024,
         2,
         0,
         0,
         1},
        {"software, standard shadows chosen", 1, QOR_VIDEO_PRESENT_SHADOW, {}, 0, 0, 0, 4096, 4, 2, 0, 1},
        {"software, FSR chosen",
         1,
         QOR_VIDEO_PRESENT_FSR,
         {0, 0, 0, 2, 0, 0, 0.0f, 0, 0, 0},
         0,
         0,
         0,
         1024,
         2,
         0,
         0,
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QorRemaster_Shutdown();
        // The bloom kernel belongs to the present settings, not to the layer, so a shutdown does
        // not bring it back; without this reset it would stay lowered from the case before.
        KelvoScenePresent_ResetSettings();
        fake.software_device = c.software;
        QorRemasterInitOptions options = {};
        options.video = c.user;
        options.video_presence_mask = c.mask;
        LogCapture log;
        ASSERT_EQ(QorRemaster_Init(&options), 1);
        QorModernVideoOptions got;
        QorRemaster_GetVideoOptions(&got);
        EXPECT_EQ(got.ssao_quality, c.ssao);
        EXPECT_EQ(got.shadow_quality, c.shadow);
        EXPECT_EQ(got.fsr_upscaling, c.mask & QOR_VIDEO_PRESENT_FSR ? c.user.fsr_upscaling : 0u) << "the scale stays";
        EXPECT_EQ(got.msaa, c.msaa);
        // A chosen blur quality stands; otherwise it is 0 on a software rasterizer and 1 on a
        // graphics card.
        const uint32_t blur = c.mask & QOR_VIDEO_PRESENT_MOTION_BLUR_QUALITY ? c.user.motion_blur_quality
                              : c.software                                   ? 0u
                                                                             : 1u;
        EXPECT_EQ(got.motion_blur_quality, blur);
        // The shadow level alone does not show the lowering. With nothing chosen and with standard
        // shadows chosen it reads 0 both times, but the atlas is 1024 with 2 cascades in one and
        // 4096 with 4 in the other.
        KelvoSceneShadowSettings shadows;
        QorRemasterFlight_GetShadows(&shadows);
        EXPECT_EQ(shadows.atlas_size, c.atlas);
        EXPECT_EQ(shadows.cascade_count, c.cascades);
        EXPECT_EQ(shadows.filter_quality, c.filter);
        EXPECT_EQ(KelvoScenePresent_BloomKernel(), c.bloom_kernel);
        EXPECT_EQ(log.Count("software rasterizer 'llvmpipe (LLVM 15.0.6, 256 bits)': HD starts at lower quality"),
                  c.said);
        // The layer is already running, so this call repeats the first answer and must neither
        // lower anything again nor log a second line.
        EXPECT_EQ(QorRemaster_Init(&options), 1);
        EXPECT_EQ(log.Count("HD starts at lower quality"), c.said) << "said once";
        EXPECT_EQ(log.Count("bloom kernel 1 tap"), c.bloom_kernel ? 0 : 1) << "named in the line";
    }
    // Puts the kernel back, since the last case ran on a software device and TearDown does not
    // touch these settings.
    KelvoScenePresent_ResetSettings();
}

TEST_F(RemasterTest, ASecondInitGivesTheFirstAnswer)
{
    QorRemasterInitOptions options = {};
    EXPECT_EQ(QorRemaster_Init(&options), 1);
    // Needed before the null case: while the layer is running, a second call gives the earlier
    // answer.
    QorRemaster_Shutdown();
    LogCapture log;
    EXPECT_EQ(QorRemaster_Init(nullptr), 0);
    EXPECT_EQ(log.Count("resolved initialization options are required"), 1);
    EXPECT_EQ(QorRemaster_Init(&options), 1) << "a call without options leaves the layer uninitialised";
}

TEST_F(RemasterTest, ABadOptAlphaDatabaseStopsTheStart)
{
    // SetUp has already started the layer with the shipped rules. Both have to be undone, or the
    // start below would not read the bad file.
    QorRemaster_Shutdown();
    QorRemasterOptMesh_Reset();
    velmora_test::TempDir dir;
    mkdir(dir.Join("remaster").c_str(), 0755);
    FILE *f = fopen(dir.Join("remaster/opt_alpha_overrides.yaml").c_str(), "wb");
    ASSERT_TRUE(f);
    // The entry is well formed except for the cut-off of 1.5, so the start can only fail on that
    // value.
    fputs("version: 1\nmaterials:\n  - model: A.OPT\n    texture: T\n    mode: mask\n    alpha_cutoff: 1.5\n", f);
    fclose(f);
    ASSERT_EQ(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_RESOURCES, dir.path().c_str()), 1);
    LogCapture log;
    QorRemasterInitOptions options = {};
    EXPECT_EQ(QorRemaster_Init(&options), 0);
    // The loader's own message has to reach the log behind the layer's prefix, which tells the
    // user what is wrong in the file.
    EXPECT_EQ(log.Count("OPT mesh initialization failed: invalid OPT alpha override value"), 1);
}

// The frame driver over a scripted synchronisation: which frames ask the needs, which
// synchronise, and which draw.
class RemasterSyncTest : public RemasterTest {
   protected:
    // The base start runs first without the scripted calls. The pointer is set before they are
    // installed, since they read it; the inherited TearDown removes both.
    void SetUp() override
    {
        RemasterTest::SetUp();
        sync = &fake_sync;
        QorRemaster_SetAssetSyncOps(&fake_sync_ops);
    }
    // Brings the layer into the scene with an HD output made from it (or, fully classic, with
    // none), nothing asked of the synchronisation.
    void Enter(int32_t kind, int camera_valid, int fully_classic)
    {
        if (fully_classic) {
            Frame(1);  // F5 in the front end fades the HD picture out
            // Plain frames let the fade run out. The limit only stops an endless loop, and the
            // check after it fails if the ramp did not reach 0.
            for (int i = 0; i < 1000 && QorRemaster_BlendRamp().current > 0.0f; ++i) Frame();
            ASSERT_EQ(QorRemaster_BlendRamp().current, 0.0f);
        }
        fake.snapshot->scene_kind = kind;
        // The camera is valid during these two frames even if the case wants none, because a
        // flight without one would make no output. The wanted value is set at the end.
        fake.snapshot->camera.valid = 1;
        // Flight loading, kind 4, is drawn only with this event, so it is shown while the output
        // is made and taken away afterwards.
        SetClassicPresented(kind == 4);
        Frame();
        Frame();
        fake.snapshot->camera.valid = (uint8_t)camera_valid;
        SetClassicPresented(0);
    }
    // Event kind 4 reports a presented classic frame. The count is set to 0 first, so switching it
    // off leaves no event behind.
    void SetClassicPresented(int on)
    {
        fake.snapshot->surface_event_count = 0;
        if (!on) return;
        fake.snapshot->surface_events[0] = {};
        fake.snapshot->surface_events[0].kind = 4;
        fake.snapshot->surface_event_count = 1;
    }
    // Clears the records only. The needs, the scripted batch results and the submitted layers stay
    // as they are.
    void ClearCounts()
    {
        fake.acquisitions = fake.frontend_renders = fake.flight_renders = 0;
        fake.calls.clear();
        fake_sync.frontend = fake_sync.ship = fake_sync.textures = fake_sync.process = 0;
    }
    int Drawn() const { return fake.frontend_renders + fake.flight_renders; }
    FakeSync fake_sync;
};

TEST_F(RemasterSyncTest, TheNeedsAreSynchronisedInEveryFrameThatIsNeitherFullyClassicNorCameraLess)
{
    struct Case {
        const char *name;
        int32_t kind;
        int camera_valid, fully_classic, new_tick, classic_presented;
        // The two arrays share one order, so a case can be read across. In the case with front-end
        // and texture needs both calls ran on a single command buffer.
        int needs[4];      // front end, ship, flight textures, process
        int synced[4];     // the same four calls, how often each ran
        // Synchronising takes one buffer and a drawn frame another: the loading scene with a
        // classic frame takes 2, an unchanged tick with a need only 1.
        int acquisitions;  // command buffers, for the synchronisation and the frame
        int drawn;
    } cases[] = {
        {"unchanged flight tick, ship need", 2, 1, 0, 0, 0, {0, 1, 0, 0}, {0, 1, 0, 0}, 1, 0},
        {"unchanged front-end tick, front-end and texture needs", 1, 0, 0, 0, 0, {1, 0, 1, 0}, {1, 0, 1, 0}, 1, 0},
        {"new flight-loading tick without a classic frame, process need",
         4,
         0,
         0,
         1,
         0,
         {0, 0, 0, 1},
         {0, 0, 0, 1},
         1,
         0},
        {"new flight-loading tick with a classic frame, process need", 4, 0, 0, 1, 1, {0, 0, 0, 1}, {0, 0, 0, 1}, 2, 1},
        {"new flight tick: the process need is the loading scene's only",
         2,
         1,
         0,
         1,
         0,
         {0, 0, 0, 1},
         {0, 0, 0, 0},
         1,
         1},
        {"fully classic flight, every need", 2, 1, 1, 1, 0, {1, 1, 1, 1}, {0, 0, 0, 0}, 0, 0},
        {"camera-less flight, every need", 2, 0, 0, 1, 0, {1, 1, 1, 1}, {0, 0, 0, 0}, 0, 0},
        {"unchanged front-end tick, no need", 1, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0},
        {"new front-end tick, no need", 1, 0, 0, 1, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QorRemaster_Shutdown();
        QorRemasterInitOptions options = {};
        ASSERT_EQ(QorRemaster_Init(&options), 1);
        // No need is set while Enter runs, so its frames synchronise nothing and only build the
        // output.
        fake_sync = FakeSync();
        fake.snapshot->scene_kind = 1;
        Enter(c.kind, c.camera_valid, c.fully_classic);
        // Drops what Enter recorded, so the counts below belong to the single frame under test.
        ClearCounts();
        fake_sync.frontend_need = c.needs[0];
        fake_sync.ship_need = c.needs[1];
        fake_sync.textures_need = c.needs[2];
        fake_sync.process_need = c.needs[3];
        SetClassicPresented(c.classic_presented);
        // The frame call is made directly, since the helper would always raise the tick and the
        // unchanged-tick cases could not be built.
        if (c.new_tick) fake.snapshot->tick++;
        QorRemaster_Frame(frame_us);
        EXPECT_EQ(fake_sync.frontend, c.synced[0]);
        EXPECT_EQ(fake_sync.ship, c.synced[1]);
        EXPECT_EQ(fake_sync.textures, c.synced[2]);
        EXPECT_EQ(fake_sync.process, c.synced[3]);
        EXPECT_EQ(fake.acquisitions, c.acquisitions);
        EXPECT_EQ(Drawn(), c.drawn);
        EXPECT_TRUE(fake.fatal.empty());
    }
}

TEST_F(RemasterSyncTest, AFlightLoadingTickIsSynchronisedThenDrawnOrConsumed)
{
    // Kind 4 needs no camera; the output comes from the frames Enter ran with the event shown.
    Enter(4, 0, 0);
    // With the classic frame presented: the uploads go first, committed once submitted, then the
    // frame on a command buffer of its own.
    ClearCounts();
    fake_sync.process_need = 1;
    SetClassicPresented(1);
    Frame();
    // The commit stands after the submit because assets may count as ready only once their uploads
    // have been handed over. The picture comes last, so it can use them.
    std::vector<std::string> drawn = {"acquire", "prepare process", "submit", "commit process",
                                      "acquire", "frontend",        "submit"};
    EXPECT_EQ(fake.calls, drawn);

    // Without it the tick is consumed: the same tick draws nothing once the event shows.
    ClearCounts();
    // Set again, because the commit in the first half cleared it.
    fake_sync.process_need = 1;
    SetClassicPresented(0);
    Frame();
    std::vector<std::string> consumed = {"acquire", "prepare process", "submit", "commit process"};
    EXPECT_EQ(fake.calls, consumed);
    SetClassicPresented(1);
    // Still the same tick, now with the event present. It was used up by the frame before, so only
    // the new tick of the next frame is drawn.
    QorRemaster_Frame(frame_us);
    EXPECT_EQ(Drawn(), 0);
    Frame();
    EXPECT_EQ(Drawn(), 1);
    EXPECT_TRUE(fake.fatal.empty());
}

TEST_F(RemasterSyncTest, AShipBatchStoppedAtItsBudgetDrawsNothingUntilItIsDone)
{
    Enter(2, 1, 0);
    // Makes sure there is an earlier HD output to fall back on, as the partial batch below relies
    // on it.
    ASSERT_FALSE(fake.layers.empty());
    ClearCounts();
    fake.layers.clear();
    fake_sync.ship_need = fake_sync.textures_need = 1;
    // The first batch stops at its budget, the second finishes.
    fake_sync.ship_results = {0, 1};
    Frame();
    // The partial batch is submitted and committed too, so its uploads are not lost, but the
    // texture need has to wait for the ship.
    std::vector<std::string> partial = {"acquire", "sync ship", "submit", "commit ship"};
    EXPECT_EQ(fake.calls, partial) << "no textures and no frame while the batch is partial";
    ASSERT_EQ(fake.layers.size(), 1u);
    EXPECT_EQ(fake.layers[0].texture, &fake.output) << "the previous output stays";

    // The next host frame, still on that tick, finishes the batch and draws it.
    ClearCounts();
    // The tick must not have been marked as done by the frame that drew nothing; otherwise this
    // call would finish the batch and still show no picture.
    QorRemaster_Frame(frame_us);
    // Ship and textures now share one buffer and one submit, and both commits follow it before the
    // picture is begun.
    std::vector<std::string> finished = {"acquire",         "sync ship", "sync textures", "submit", "commit ship",
                                         "commit textures", "acquire",   "flight",        "submit"};
    EXPECT_EQ(fake.calls, finished);
    ClearCounts();
    QorRemaster_Frame(frame_us);
    EXPECT_TRUE(fake.calls.empty()) << "nothing left to do";
    EXPECT_TRUE(fake.fatal.empty());
}

TEST(BlendRamp, AdvanceToggleAndSolid)
{
    KelvoBlendRamp ramp;
    Kelvo_BlendRampInit(&ramp);
    EXPECT_FLOAT_EQ(ramp.time_constant, 0.32f);
    EXPECT_TRUE(Kelvo_BlendRampIsSolid(&ramp));
    // A step of zero must leave the value exactly as it was, even with a target far from it.
    Kelvo_BlendRampAdvance(&ramp, 0, 0.0f);
    EXPECT_FLOAT_EQ(ramp.current, 1.0f) << "no time, no change";
    Kelvo_BlendRampAdvance(&ramp, 320000, -5.0f);  // the target is clamped to 0
    // 320,000 us is one time constant, so exp(-1) = 0.36788 of the way is left. Without the clamp
    // the value would head for -5 and stand near -2.79.
    EXPECT_NEAR(ramp.current, 0.36788f, 1e-4);
    EXPECT_FALSE(Kelvo_BlendRampIsSolid(&ramp));
    Kelvo_BlendRampToggle(&ramp);
    // The first flip gives 0 and the second 1, so the stored target was still 1: the one passed to
    // the advance call is not kept.
    EXPECT_FLOAT_EQ(ramp.target, 0.0f);
    Kelvo_BlendRampToggle(&ramp);
    EXPECT_FLOAT_EQ(ramp.target, 1.0f);
    ramp.current = 0.996f;
    // One microsecond moves 0.996 by almost nothing, so reaching exactly 1 shows the snap; without
    // it the ramp would only creep towards 1 and never count as solid.
    Kelvo_BlendRampAdvance(&ramp, 1, 1.0f);
    EXPECT_FLOAT_EQ(ramp.current, 1.0f) << "snaps above 0.995";
}

}  // namespace
