// The remastered HUD over small HUD captures: anchors, visibility, artwork requests and the cache,
// the registry's validation and start-up, fixed widgets and pane text, against a fake resolver.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "host/snapshot/snapshot.h"
#include "platform/kelvo.h"
#include "platform/render_test_util.h"
#include "remaster/flight/flight.h"
#include "remaster/ui/hud.h"
#include "remaster/ui/hud_boxes.h"
#include "remaster/ui/hud_fixed.h"
#include "remaster/ui/hud_text.h"
#include "support/test_support.h"

namespace {

using velmora_test::LogCapture;

// ---- Anchors ----

TEST(HudLayout, AnchorsDockToTheirEdgesAtTheOutputHeight)
{
    // The layout starts without a profile, so Profile answers null until a Resolve succeeds.
    // Callers have to resolve an output size before they read anchors.
    QorRemasterHudLayout layout;
    QorRemasterHudLayout_Init(&layout);
    EXPECT_EQ(QorRemasterHudLayout_Profile(&layout, 0), nullptr) << "not resolved yet";
    // The output height sets the scale: 1080 / 480 = 2.25. The 640-wide reference becomes 1440
    // pixels, which leaves 480 spare, and each anchor's dock decides where that spare width goes.
    ASSERT_EQ(QorRemasterHudLayout_Resolve(&layout, 1920, 1080), 1);
    const QorRemasterHudProfile *p = QorRemasterHudLayout_Profile(&layout, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->name, "logical");
    struct Case {
        int anchor;
        int32_t x, y, w, h, radius;
    } cases[] = {
        {QOR_HUD_ANCHOR_FORE_RADAR, 18, 869, 212, 212, 95},  // halves away from zero
        {QOR_HUD_ANCHOR_AFT_RADAR, 1691, 869, 212, 212, 95},
        {QOR_HUD_ANCHOR_TARGET_EDGE_BOUNDS, 0, 0, 1920, 1080, 0},
        {QOR_HUD_ANCHOR_RETICLE, 240, 0, 1440, 1080, 0},      // centred
        {QOR_HUD_ANCHOR_RIGHT_BEAM, 1695, 203, 225, 270, 0},  // top-right
        {19, 600, 5, 169, 25, 0},                             // top_speed, top-centre
    };
    // The reticle is centred, so its x is (1920 - 1440) / 2 = 240. The right beam keeps to the
    // right edge: 1920 - 225 = 1695. The radar shows the rounding: a reference size of 94 gives
    // 211.5, stored as 212.
    for (const Case &c : cases) {
        const QorRemasterHudAnchor &a = p->anchors[c.anchor];
        EXPECT_EQ(a.x, c.x) << QorRemasterHud_AnchorName(c.anchor);
        EXPECT_EQ(a.y, c.y) << QorRemasterHud_AnchorName(c.anchor);
        EXPECT_EQ(a.width, c.w) << QorRemasterHud_AnchorName(c.anchor);
        EXPECT_EQ(a.height, c.h) << QorRemasterHud_AnchorName(c.anchor);
        EXPECT_EQ(a.radius, c.radius) << QorRemasterHud_AnchorName(c.anchor);
    }
    EXPECT_EQ(p->anchors[QOR_HUD_ANCHOR_FORE_RADAR].radar, 1);

    // resolve_count tells a real resolve from a repeated one. Asking again for the current size
    // succeeds but must leave the count alone.
    const uint32_t revision = layout.resolve_count;
    EXPECT_EQ(QorRemasterHudLayout_Resolve(&layout, 1920, 1080), 1);
    EXPECT_EQ(layout.resolve_count, revision) << "the same size is resolved once";
    // A zero width is refused without spoiling the profile resolved before. The checks below still
    // read p and expect it to answer for 1920 x 1080.
    EXPECT_EQ(QorRemasterHudLayout_Resolve(&layout, 0, 1080), 0);
    EXPECT_EQ(QorRemasterHudLayout_Profile(&layout, 1), nullptr);

    float x, y, scale;
    // The anchors are already in output pixels, so at the resolved size the transform is the plain
    // scale 1. A profile does not stretch to other sizes: 1280 x 720 is refused, and the scale is
    // written as 0 instead of being left unset.
    EXPECT_EQ(QorRemasterHudLayout_OutputTransform(p, 1920, 1080, &x, &y, &scale), 1);
    EXPECT_EQ(scale, 1.0f);
    EXPECT_EQ(QorRemasterHudLayout_OutputTransform(p, 1280, 720, &x, &y, &scale), 0);
    EXPECT_EQ(scale, 0.0f) << "another size has no transform";
    EXPECT_EQ(QorRemasterHudLayout_TargetToReference(p, 1280, 720, 1, 2, &x, &y), 0);
}

// At 640 x 480 the scale is 1 and no width is spare, so docking and rounding have nothing to
// change. Any difference from the canonical table would be an offset added by the resolve itself.
TEST(HudLayout, AtTheReferenceSizeEveryAnchorKeepsItsRectangle)
{
    QorRemasterHudLayout layout;
    QorRemasterHudLayout_Init(&layout);
    ASSERT_EQ(QorRemasterHudLayout_Resolve(&layout, 640, 480), 1);
    for (int i = 0; i < QOR_HUD_ANCHOR_COUNT; i++) {
        const QorRemasterHudAnchorDef *d = QorRemasterHudLayout_CanonicalAnchor(i);
        const QorRemasterHudAnchor &a = layout.profile.anchors[i];
        EXPECT_EQ(a.x, d->x) << d->name;
        EXPECT_EQ(a.y, d->y) << d->name;
        EXPECT_EQ(a.width, d->width) << d->name;
        EXPECT_EQ(a.height, d->height) << d->name;
        EXPECT_EQ(a.radius, d->radius) << d->name;
    }
    // Both lookups answer null for id 35 instead of reading past their tables. The registry test
    // below uses the same number as its invalid anchor.
    EXPECT_EQ(QorRemasterHudLayout_CanonicalAnchor(35), nullptr);
    EXPECT_EQ(QorRemasterHud_AnchorName(35), nullptr);
}

// The scale here is 2, so the 640 x 480 reference covers 1280 x 960 of a 2000 x 960 output and 720
// pixels of width are spare. That makes docks which would agree on a 4:3 output give different x
// values.
TEST(HudLayout, PointsDockByTheirType)
{
    struct Case {
        int dock;
        float x, y, want_x, want_y;
    } cases[] = {
        {QOR_HUD_DOCK_TOP_LEFT, 10, 20, 20, 40},          {QOR_HUD_DOCK_TOP_CENTRE, 320, 0, 1000, 0},
        {QOR_HUD_DOCK_BOTTOM_RIGHT, 630, 470, 1980, 940}, {QOR_HUD_DOCK_CENTRE, 330, 250, 1020, 500},
        {QOR_HUD_DOCK_STRETCHED, 320, 240, 1000, 480},
    };
    for (const Case &c : cases) {
        float x, y;
        // Docked points keep their scaled distance from their edge or centre: bottom-right x 630
        // is 10 from the right, so 2000 - 10 * 2 = 1980, and centred x 330 gives 1000 + 10 * 2 =
        // 1020. A stretched point ignores the scale and keeps its fraction of the output: 320 /
        // 640 of 2000 is 1000.
        QorRemasterHudLayout_MapPoint(c.dock, 640, 480, 2000, 960, 2, c.x, c.y, &x, &y);
        EXPECT_FLOAT_EQ(x, c.want_x) << c.dock;
        EXPECT_FLOAT_EQ(y, c.want_y) << c.dock;
    }
    float x, y;
    // Stretching divides by the reference size, so a reference of 0 x 0 has no answer. The point
    // is expected at the origin instead of as infinity or NaN.
    QorRemasterHudLayout_MapPoint(QOR_HUD_DOCK_STRETCHED, 0, 0, 2000, 960, 2, 5, 5, &x, &y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
}

// ---- Visibility and requests ----

std::unique_ptr<QorSnapshot> NewSnapshot()
{
    // The parentheses value-initialise the snapshot, so a plain struct starts with its fields at
    // zero. The tests lean on this: whatever they do not set counts as off, empty or absent.
    std::unique_ptr<QorSnapshot> s(new QorSnapshot());
    s->hud.valid = 1;
    s->hud.enabled = 1;
    s->hud.scale = 1;
    return s;
}

// The set flags are joined in index order, such as "V10 V14". The expected strings must list them
// in that order too, and a failed comparison then prints both sets in readable form.
std::string Flags(const QorRemasterHudVisibility &v)
{
    std::string out;
    for (int i = 0; i < QOR_HUD_V_COUNT; i++)
        if (v.v[i]) out += (out.empty() ? "V" : " V") + std::to_string(i);
    return out;
}

TEST(HudVisibility, ModeBitsChooseTheWidgets)
{
    // The rows differ from the plain cockpit by a field or two. Bit 0x10 takes V3 and V10 away,
    // and a set seat_flag leaves V8, V9, V10 and V14. V14 survives in every row, even with the HUD
    // invalid or switched off.
    struct Case {
        const char *what;
        uint8_t valid, enabled, mfd_frame, reticle_only;
        uint32_t mode;
        const char *want;
    } cases[] = {
        {"cockpit", 1, 1, 0, 0, 0, "V1 V2 V3 V4 V5 V6 V7 V8 V9 V10 V11 V12 V13 V14"},
        {"hyperspace", 1, 1, 0, 0, 0x10, "V1 V2 V4 V5 V6 V7 V8 V9 V11 V12 V13 V14"},
        {"film overlay", 1, 1, 1, 0, 0x180, "V0 V14"},
        {"film without overlay", 1, 1, 1, 0, 0x80, "V0 V1 V2 V3 V4 V5 V6 V7 V8 V9 V10 V11 V12 V13 V14"},
        {"hud off outside", 1, 0, 0, 0, 0x1, "V10 V14"},
        {"hud off inside", 1, 0, 0, 0, 0, "V14"},
        {"map", 1, 1, 0, 0, 0x2, "V11 V12 V13 V14"},
        {"hangar, invalid", 0, 1, 0, 0, 0x4, "V11 V12 V13 V14"},
        {"invalid", 0, 1, 0, 0, 0, "V14"},
        {"turret", 1, 1, 0, 1, 0, "V8 V9 V10 V14"},
        {"turret in hyperspace", 1, 1, 0, 1, 0x10, "V14"},
        {"mission end", 1, 1, 0, 0, 0x40, "V14"},
        {"outside", 1, 1, 0, 0, 0x1, "V10 V14"},
        {"outside in hyperspace", 1, 1, 0, 0, 0x11, "V14"},
    };
    for (const Case &c : cases) {
        // A new snapshot for each row keeps a mode or flag of one case from leaking into the next.
        auto s = NewSnapshot();
        s->hud.valid = c.valid;
        s->hud.enabled = c.enabled;
        s->hud.film_mfd_visible = c.mfd_frame;
        s->hud.seat_flag = c.reticle_only;
        s->hud.mode = c.mode;
        QorRemasterHudVisibility v;
        QorRemasterHud_BuildVisibility(&s->hud, &v);
        EXPECT_EQ(Flags(v), c.want) << c.what;
    }
    QorRemasterHudVisibility v;
    // The flags are filled with ones first, so the empty result proves that a null HUD clears them
    // and does not merely leave them untouched.
    memset(&v, 1, sizeof v);
    QorRemasterHud_BuildVisibility(nullptr, &v);
    EXPECT_EQ(Flags(v), "");
}

TEST(HudVisibility, RequestsFollowTheVisibleWidgets)
{
    auto s = NewSnapshot();
    // The odd starting value shows that the call writes the tier mask even when the answer is no
    // tier. Both results are bit masks: bit n of the return value asks for asset n, bit n of the
    // tiers for font tier n.
    uint32_t tiers = 99;
    // Everything in the cockpit: assets 1 to 11.
    EXPECT_EQ(QorRemasterHud_BuildAssetRequests(&s->hud, &tiers), 0xffeu);
    EXPECT_EQ(tiers, 0u) << "no glyphs and no target: no tier";

    // With the HUD off and mode bit 0x1 set, the visibility table above leaves V10 and V14. Of
    // those, just the target arrow needs artwork, which is asset 11.
    s->hud.enabled = 0;
    s->hud.mode = 0x1;
    EXPECT_EQ(QorRemasterHud_BuildAssetRequests(&s->hud, &tiers), 1u << 11) << "the target arrow alone";
    // Tiers are collected from the glyphs' text styles. Two glyphs of style 2 set the same bit
    // once, and style 5 is skipped instead of setting a bit for a tier that does not exist.
    s->hud.glyph_count = 3;
    s->hud.glyphs[0].text_style = 2;
    s->hud.glyphs[1].text_style = 5;  // not a tier
    s->hud.glyphs[2].text_style = 2;
    QorRemasterHud_BuildAssetRequests(&s->hud, &tiers);
    EXPECT_EQ(tiers, 1u << 2) << "pane text stays visible";
    s->hud.mode = 0;  // no target arrow either: the glyphs alone ask
    QorRemasterHud_BuildAssetRequests(&s->hud, &tiers);
    EXPECT_EQ(tiers, 1u << 2);

    // These rows hold no glyphs, so the tier comes from the labels. They need a valid target plus
    // either mode bit 0x1 or at least one box; three boxes without a target ask for nothing.
    struct Case {
        float scale;
        uint8_t target;
        uint16_t boxes;
        uint32_t mode;
        uint32_t want;
    } cases[] = {
        {1.2f, 1, 0, 0x1, 1u << 1}, {1.0f, 1, 0, 0x1, 1u << 2}, {1.5f, 1, 0, 0x1, 1u << 0},
        {1.5f, 0, 3, 0x1, 0},       {1.5f, 1, 0, 0x0, 0},       {1.5f, 1, 2, 0x0, 1u << 0},
    };
    // The HUD scale picks the label tier, and a larger scale gives a lower tier number: 1.0 asks
    // for tier 2, 1.2 for tier 1 and 1.5 for tier 0.
    for (const Case &c : cases) {
        auto t = NewSnapshot();
        t->hud.enabled = 0;
        t->hud.mode = c.mode;
        t->hud.scale = c.scale;
        t->hud.target_valid = c.target;
        t->hud.box_count = c.boxes;
        QorRemasterHud_BuildAssetRequests(&t->hud, &tiers);
        EXPECT_EQ(tiers, c.want) << c.scale << " target " << +c.target << " boxes " << c.boxes;
    }
    // A null HUD asks for no assets and also resets the tier mask, which still holds the last
    // row's answer at this point.
    EXPECT_EQ(QorRemasterHud_BuildAssetRequests(nullptr, &tiers), 0u);
    EXPECT_EQ(tiers, 0u);
}

// ---- Registry ----

TEST(HudRegistry, ValidationNamesTheFirstFault)
{
    char error[128];
    EXPECT_EQ(QorRemasterHud_ValidateWidgetRegistry(error, sizeof error), 1);
    int32_t count = 0;
    const QorRemasterHudWidget *rows = QorRemasterHud_WidgetRegistry(&count);
    ASSERT_EQ(count, 26);
    // Read against the expected texts, a row's values are id, anchor, a field kept at 1 here,
    // phase, draw order and asset. Each change breaks one of them, so the message shows which
    // check spoke. Id 26 equals the row count and is already out of range.
    struct Case {
        int row;
        QorRemasterHudWidget change;
        const char *want;
    } cases[] = {
        {3, {1, 2, 1, 0, 40, 2}, "duplicate/invalid widget id 1"},
        {3, {26, 2, 1, 0, 40, 2}, "duplicate/invalid widget id 26"},
        {3, {4, 35, 1, 0, 40, 2}, "invalid anchor id 35"},
        {3, {4, 2, 1, 8, 40, 2}, "invalid phase for widget 4"},
        {3, {4, 2, 1, 0, 40, 12}, "invalid asset for widget 4"},
        {3, {4, 2, 1, 0, 30, 2}, "unstable draw order at widget 4"},
    };
    for (const Case &c : cases) {
        // The registry's own rows are const and shared, so each fault goes into a new copy that is
        // otherwise valid.
        std::vector<QorRemasterHudWidget> copy(rows, rows + count);
        copy[c.row] = c.change;
        // Emptying the buffer keeps the previous row's message from passing for this one if the
        // validator writes nothing.
        error[0] = 0;
        EXPECT_EQ(QorRemasterHud_ValidateWidgetRows(copy.data(), count, error, sizeof error), 0) << c.want;
        EXPECT_STREQ(error, c.want);
    }
    // An asset row without frames has no manifest.
    std::vector<QorRemasterHudWidget> copy(rows, rows + count);
    copy[0].asset = 11;
    EXPECT_EQ(QorRemasterHud_ValidateWidgetRows(copy.data(), count, error, sizeof error), 1) << "11 needs no row";
}

TEST(HudRegistry, AStartWithAnUnstableOrderLogsTheTextAndFails)
{
    // The HUD may still be running from an earlier test, so it is shut down first and the Init
    // below is a real start.
    QorRemasterHud_Shutdown();
    int32_t count = 0;
    const QorRemasterHudWidget *rows = QorRemasterHud_WidgetRegistry(&count);
    std::vector<QorRemasterHudWidget> copy(rows, rows + count);
    // Two neighbouring rows with the same order are enough to fail. The order has to rise from row
    // to row, since a tie would leave the drawing sequence undecided.
    copy[5].order = copy[4].order;
    QorRemasterHud_OverrideWidgetRows(copy.data(), count);
    // The capture has to exist before Init, because the message is logged during the start.
    LogCapture log;
    EXPECT_EQ(QorRemasterHud_Init(nullptr), 0);
    // The override is lifted before the copy goes out of scope, so a later Init starts from the
    // registry's own rows.
    QorRemasterHud_OverrideWidgetRows(nullptr, 0);
    EXPECT_EQ(log.Count("widget registry invalid: unstable draw order at widget 16"), 1) << log.Errors();
    // A refused start leaves nothing behind that could be drawn with: there is no layout to ask
    // for.
    EXPECT_EQ(QorRemasterHud_Layout(), nullptr);
}

// ---- The frame, with a fake resolver ----

struct FakeResolver {
    // The resolver is a table of plain function pointers with no object behind it, so the fake
    // keeps its state in statics. They outlive a test, which is why the fixture's SetUp resets
    // them.
    static int32_t generation;
    static int calls;
    static std::vector<std::pair<int, int>> missing;
    static int32_t Generation(const QorRemasterAssets *) { return generation; }
    static int Frame(QorRemasterAssets *, int32_t type, int32_t frame, QorRemasterSpriteFrame *out)
    {
        // The call is counted before the missing list is searched, so a lookup that fails counts
        // as well. The cache test relies on that when it compares calls with cached entries.
        calls++;
        for (auto m : missing)
            if (m.first == type && m.second == frame) return 0;
        // A found frame covers its whole texture, from (0, 0) to (1, 1), and claims 10 x 8 classic
        // pixels. The numbers are plain, but the size must not be zero for sprites that are scaled
        // by it.
        memset(out, 0, sizeof *out);
        out->u1 = out->v1 = 1;
        out->classicWidth = 10;
        out->classicHeight = 8;
        return 1;
    }
    static const KelvoFontAtlas *Font(const QorRemasterAssets *, int32_t, float *scale)
    {
        // One empty atlas answers for every tier. It is static so that the pointer stays valid
        // after the call, and the scale is written only when the caller passes a place for it.
        static KelvoFontAtlas font = {};
        if (scale) *scale = 1;
        return &font;
    }
};
int32_t FakeResolver::generation = 1;
int FakeResolver::calls = 0;
std::vector<std::pair<int, int>> FakeResolver::missing;

// Runs the whole HUD without artwork. A test fills in the snapshot, Prepare turns it into one
// frame, and Records reads back what would be drawn. The HUD, the resolver and the platform are
// set up and torn down around each test, so no cache carries over.
class HudFrame : public render_test::Platform {
   protected:
    void SetUp() override
    {
        render_test::Platform::SetUp();
        FakeResolver::generation = 1;
        FakeResolver::calls = 0;
        FakeResolver::missing.clear();
        // Static, so the address given to SetResolver stays good after SetUp returns. The fake is
        // installed before Init, so the HUD does not start with the real resolver.
        static const QorRemasterHudResolver fake = {FakeResolver::Generation, FakeResolver::Frame, FakeResolver::Font};
        QorRemasterHud_SetResolver(&fake);
        ASSERT_EQ(QorRemasterHud_Init(nullptr), 1);
        snapshot = NewSnapshot();
        snapshot->camera.valid = 1;
        // Elements 0, 4 and 8 are the diagonal of the 3 x 3 camera matrix. The camera therefore
        // looks along +z from the origin, and a craft with only a z position is straight ahead.
        snapshot->camera.rows[0] = snapshot->camera.rows[4] = snapshot->camera.rows[8] = 1;
        snapshot->camera.viewport_width = 640;
        snapshot->camera.viewport_height = 480;
        snapshot->camera.viewport_center_x = 320;
        snapshot->camera.viewport_center_y = 240;
        // The two palette entries are opaque and easy to tell apart, green for normal and red for
        // highlighted parts, so a test can see from a record's colour which entry was used.
        snapshot->hud.colours[0] = 0xff00ff00;
        snapshot->hud.colours[1] = 0xffff0000;
    }
    void TearDown() override
    {
        // Teardown runs opposite to the setup: the HUD goes first, while its resolver and the
        // platform still exist, and null then removes the fake.
        QorRemasterHud_Shutdown();
        QorRemasterHud_SetResolver(nullptr);
        render_test::Platform::TearDown();
    }
    // Prepares one frame at the size; the command buffer is submitted.
    void Prepare(int32_t w = 1920, int32_t h = 1080)
    {
        // The view is rebuilt from the snapshot's camera for the same size as the frame. Changes a
        // test makes to the camera take effect here, while changes made directly to view are
        // overwritten.
        ASSERT_EQ(QorRemasterFlight_BuildView(&snapshot->camera, w, h, &view), 1);
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        ASSERT_NE(cb, nullptr);
        QorRemasterHud_PrepareFrame(cb, snapshot.get(), assets(), &view, w, h);
        Kelvo_SubmitCommandBuffer(cb);
    }
    // The fake resolver ignores its assets argument, so the address of an int does as a non-null
    // handle. It must not reach code that looks inside it.
    QorRemasterAssets *assets() { return reinterpret_cast<QorRemasterAssets *>(&assets_dummy); }
    // The pointers lead into the HUD's prepared state, in the order the records were emitted. They
    // describe the latest frame, so the tests fetch them again after each Prepare.
    std::vector<const QorRemasterHudFixedRecord *> Records(int widget)
    {
        std::vector<const QorRemasterHudFixedRecord *> out;
        const QorRemasterHudFixedState *st = QorRemasterHud_PreparedDrawState();
        for (uint32_t i = 0; i < st->record_count; i++)
            if (st->records[i].widget == widget) out.push_back(&st->records[i]);
        return out;
    }
    std::unique_ptr<QorSnapshot> snapshot;
    QorRemasterFlightView view = {};
    int assets_dummy = 0;
};

TEST_F(HudFrame, ArtworkIsResolvedOncePerGenerationAndMissingFramesStayMissing)
{
    // One missing frame makes the whole of asset 2 missing, though its other frames resolve. Frame
    // 27 of the same type stays available, so the gap is kept to the asset that needs it.
    FakeResolver::missing = {{239, 45}};
    Prepare();
    // p is read again after later frames without being fetched anew, so it has to point at the
    // live state and not at a copy.
    const QorRemasterHudPreparedAssets *p = QorRemasterHud_PreparedAssets();
    EXPECT_EQ(p->requested_assets, 0xffeu);
    EXPECT_EQ(p->missing_assets, 1u << 2) << "asset 2 holds frame 45";
    EXPECT_EQ(p->ready_assets, 0xffeu & ~(1u << 2));
    // The counts per asset add up to 50. The missing frame is among them and also takes a cache
    // entry, which is why cache_count equals the number of calls.
    const int first = FakeResolver::calls;
    EXPECT_EQ(first, 4 + 3 + 1 + 2 + 3 + 4 + 5 + 11 + 8 + 8 + 1) << "every frame of assets 1 to 11 once";
    EXPECT_EQ(p->cache_count, first);
    EXPECT_NE(QorRemasterHud_AssetFrame(239, 27), nullptr);
    EXPECT_EQ(QorRemasterHud_AssetFrame(239, 45), nullptr);

    // The second frame makes no calls at all, not even for the missing frame. A failure is
    // remembered like a success until the generation changes.
    Prepare();
    EXPECT_EQ(FakeResolver::calls, first) << "cached frames are not resolved again";
    // Raising the generation is the only way this test lets the missing frame back in. All 50
    // frames are asked for again, which makes 100 calls, and asset 2 is no longer missing.
    FakeResolver::generation = 2;
    FakeResolver::missing.clear();
    Prepare();
    EXPECT_EQ(FakeResolver::calls, 2 * first) << "a new generation empties the cache";
    EXPECT_EQ(p->missing_assets, 0u);
    EXPECT_NE(QorRemasterHud_AssetFrame(239, 45), nullptr);

    QorRemasterHud_BeginRenderPhase();
    // Frames 200 and 201 are both absent from the cache, but only the first is looked up inside
    // the phase. The earlier null answer for frame 45 was outside it too, so the count stays at 1.
    QorRemasterHud_AssetFrame(239, 200);
    QorRemasterHud_EndRenderPhase();
    QorRemasterHud_AssetFrame(239, 201);
    EXPECT_EQ(p->missed_lookups, 1u) << "only misses inside the render phase count";
}

TEST_F(HudFrame, AShieldAtHalfFillsTheInnerRowOnly)
{
    snapshot->hud.elements = 0x2;
    snapshot->hud.systems = 0x1;
    snapshot->hud.systems2 = 0x1;
    // Each facing has two rows, and each row stands for half of the maximum, here 100. The inner
    // row fills first: a shield of 150 gives a full inner row, and the remaining 50 show as a
    // half-strength outer one.
    snapshot->hud.shield_maximum = 200;
    struct Case {
        int32_t front, back;
        uint32_t front_outer, front_inner, back_outer, back_inner;  // colours, 0 not drawn
    } cases[] = {
        {100, 0, 0, 0xff00f40d, 0, 0},                               // exactly half: inner 9, outer empty
        {200, 150, 0xff00f40d, 0xff00f40d, 0xff888900, 0xff00f40d},  // full; 3/4: outer 4
        {12, -5, 0, 0xff700000, 0, 0},                               // 12 of 100: one segment; a negative shield none
    };
    for (const Case &c : cases) {
        snapshot->hud.shields[0] = c.front;
        snapshot->hud.shields[1] = c.back;
        Prepare();
        // Zero stands for a row that was not drawn. It cannot be mistaken for a drawn colour,
        // because the expected ones are all opaque.
        uint32_t got[4] = {};
        for (const QorRemasterHudFixedRecord *r : Records(12)) {
            // The frame number tells the four rows apart: 41 and 39 are the front's outer and
            // inner, 42 and 40 the back's. Widget 12 draws other things as well, and those get -1
            // and are skipped.
            const int slot = r->frame == 41 ? 0 : r->frame == 39 ? 1 : r->frame == 42 ? 2 : r->frame == 40 ? 3 : -1;
            if (slot >= 0) got[slot] = r->colour;
        }
        EXPECT_EQ(got[0], c.front_outer) << c.front;
        EXPECT_EQ(got[1], c.front_inner) << c.front;
        EXPECT_EQ(got[2], c.back_outer) << c.back;
        EXPECT_EQ(got[3], c.back_inner) << c.back;
    }
}

TEST_F(HudFrame, TheRightMfdIsTheLeftOneMirroredAndRecordsFollowTheDrawOrder)
{
    // Both displays are on and the value 2 selects the right one, which should change only the
    // colour of its face.
    snapshot->hud.mfd_enabled[1] = snapshot->hud.mfd_enabled[2] = 1;
    snapshot->hud.mfd = 2;
    snapshot->hud.elements = 0x8;
    Prepare();
    auto left = Records(6), right = Records(7);
    ASSERT_EQ(left.size(), 2u);
    ASSERT_EQ(right.size(), 2u);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(left[i]->frame, right[i]->frame);
        EXPECT_EQ(left[i]->size, right[i]->size);
        EXPECT_EQ(+left[i]->mirror, 0);
        EXPECT_EQ(+right[i]->mirror, 1);
        EXPECT_FLOAT_EQ(left[i]->y, right[i]->y);
        // Mirrored positions add up to the output width, so a left record at x has its partner at
        // 1920 - x. The test would miss a wrong dock if it compared the sizes and frames alone.
        EXPECT_FLOAT_EQ(left[i]->x, 1920 - right[i]->x) << "docked to opposite edges";
    }
    EXPECT_EQ(left[0]->frame, 1) << "the plate before the face";
    EXPECT_EQ(right[1]->colour, 0xffff0000u) << "the highlighted right face";
    EXPECT_EQ(left[1]->colour, 0xff00ff00u);
    const QorRemasterHudFixedState *st = QorRemasterHud_PreparedDrawState();
    // Equal orders are allowed, since one widget may emit several records. What must not happen is
    // a record with a lower order after a higher one, because later records draw on top.
    for (uint32_t i = 1; i < st->record_count; i++) EXPECT_LE(st->records[i - 1].order, st->records[i].order) << i;
    EXPECT_EQ(st->records[0].widget, 1) << "the radar frames first";
}

TEST_F(HudFrame, PaneTextIsPlacedAtItsAnchorAndClippedToTheOutput)
{
    QorSnapshotHud &h = snapshot->hud;
    h.pane_count = 2;
    h.panes[0] = {};
    h.panes[0].pane_id = 16;  // message_system, top-centre
    h.panes[0].x = 100;
    h.panes[0].y = 64;
    h.panes[1] = {};
    h.panes[1].pane_id = 11;  // follows the reticle
    h.glyph_count = 4;
    QorSnapshotHudGlyph g = {};
    g.pane_id = 16;
    g.character = 'A';
    g.size = 8;
    g.advance = 6;
    h.glyphs[0] = g;
    h.glyphs[1] = g;
    // The pane starts at 960 + (100 - 320) * 2.25 = 465. A glyph at 641 begins at 465 + 1442.25 =
    // 1907.25, and its advance of 13.5 ends at 1920.75, just past the edge. At 640 it ends at
    // 1918.5 and is kept.
    h.glyphs[1].x = 641;  // its advance crosses the right edge
    h.glyphs[2] = g;
    h.glyphs[2].pane_id = 3;  // no such pane in the capture
    h.glyphs[3] = g;
    h.glyphs[3].pane_id = 11;
    Prepare();
    QorRemasterHudGlyphBox box;
    ASSERT_EQ(QorRemasterHudText_MapGlyph(&h.panes[0], &h.glyphs[0], 0, 640, 480, &box), 1);
    EXPECT_FLOAT_EQ(box.x, 960 + (100 - 320) * 2.25f);
    EXPECT_FLOAT_EQ(box.y, 64 * 2.25f);
    EXPECT_FLOAT_EQ(box.size, 18);
    EXPECT_EQ(QorRemasterHudText_GlyphVisible(&h.panes[0], &h.glyphs[0], 0, 640, 480), 1);
    EXPECT_EQ(QorRemasterHudText_GlyphVisible(&h.panes[0], &h.glyphs[1], 0, 640, 480), 0);
    QorSnapshotHudGlyph inside = h.glyphs[1];
    inside.x = 640;  // ends 1.5 pixels short of the edge
    EXPECT_EQ(QorRemasterHudText_GlyphVisible(&h.panes[0], &inside, 0, 640, 480), 1);
    // Glyph 2 names pane 3 while pane 16 is passed in. Mapping refuses the pair, so a glyph is
    // never placed relative to the wrong pane.
    EXPECT_EQ(QorRemasterHudText_MapGlyph(&h.panes[0], &h.glyphs[2], 0, 640, 480, &box), 0)
        << "the glyph's pane must match";
    EXPECT_EQ(QorRemasterHudText_Build(snapshot.get(), 0, 1), 4);

    float x0, y0, x1, y1;
    ASSERT_EQ(QorRemasterHudFixed_ReticleCenter(&x0, &y0), 1);
    EXPECT_NEAR(x0, 960, 1);
    // Projection offsets run over a range of 2 across the output, so 0.25 is an eighth of the
    // width: 1920 / 8 = 240 pixels.
    view.camera.offset_x += 0.25f;  // the projection centre moved right by an eighth
    // The frame is prepared by hand because the fixture's Prepare would rebuild the view from the
    // camera and lose the shift.
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    QorRemasterHud_PrepareFrame(cb, snapshot.get(), assets(), &view, 1920, 1080);
    Kelvo_SubmitCommandBuffer(cb);
    ASSERT_EQ(QorRemasterHudFixed_ReticleCenter(&x1, &y1), 1);
    EXPECT_NEAR(x1 - x0, 240, 1);
    const QorSnapshotHudPane *pane11 = QorRemasterHudText_BuiltPane(11);
    ASSERT_NE(pane11, nullptr);
    EXPECT_EQ(pane11->x, 427) << "pane 11 moved with the reticle: 320 + 240 / 2.25, rounded";
    EXPECT_EQ(pane11->y, 240);
}

// While the pilot looks aside the reticle stays on the craft's nose: the point a million units
// ahead of the craft, under a turned camera away from the origin. Without the look, or without
// the craft's offsets, it stays at the view's centre.
TEST_F(HudFrame, TheReticleFollowsTheCraftsNoseWhileThePilotLooksAside)
{
    // The camera is turned and also far from the origin. Code that mixed up view and world space,
    // or forgot to subtract the camera's position, would still pass with the fixture's plain
    // camera.
    const float yaw = 0.6f, c = cosf(yaw), sn = sinf(yaw);
    QorSnapshotCamera &cam = snapshot->camera;
    const float rows[9] = {c, 0, -sn, 0, 1, 0, sn, 0, c};  // right, down, forward in world space
    memcpy(cam.rows, rows, sizeof rows);
    cam.position[0] = 500000, cam.position[1] = -20000, cam.position[2] = 70000;
    cam.craft_slot = 12;
    // The nose in view space: right and up of the view's centre.
    const float len = sqrtf(0.2f * 0.2f + 0.1f * 0.1f + 1.0f);
    const float nose_view[3] = {0.2f / len, -0.1f / len, 1.0f / len};
    // craft is a reference into the snapshot, so the changes made to it in the loop below reach
    // the next Prepare directly.
    QorSnapshotFlightObject &craft = snapshot->flight_objects[snapshot->flight_object_count++];
    craft = {};
    craft.slot = 12;
    craft.signature = 7;
    for (int i = 0; i < 3; i++) {
        // Each world component is the sum of the right, down and forward rows weighted by the view
        // direction, which undoes the camera's turn. For y only the down row counts: -0.1 / 1.0247
        // = -0.0976, stored as -3198.
        const float world = rows[i] * nose_view[0] + rows[3 + i] * nose_view[1] + rows[6 + i] * nose_view[2];
        craft.cockpit_offset[i] = (int16_t)lrintf(world * 32767.0f);
        // The hull is set apart from the eye on purpose. Against a point a million units ahead, 90
        // units hardly turn the direction, so the result must still fall within a pixel.
        craft.position[i] = cam.position[i] + (i == 1 ? 30 : -90);  // the eye sits ahead of and above the hull
    }
    struct Case {
        const char *what;
        int16_t look_x, look_y;
        uint8_t offsets;
        uint16_t slot;
        int nose;
    } cases[] = {
        {"looking aside", 400, 0, 1, 12, 1},
        {"looking up", 0, -300, 1, 12, 1},
        {"looking ahead", 0, 0, 1, 12, 0},
        {"no offsets captured", 400, 0, 0, 12, 0},
        {"offsets of another craft", 400, 0, 1, 13, 0},
    };
    ASSERT_EQ(QorRemasterFlight_BuildView(&cam, 1920, 1080, &view), 1);
    const float ahead[3] = {0, 0, 1};
    float centre_x, centre_y, nose_x, nose_y;
    // The expected positions go through the same projection as the frame, so the test compares
    // which direction was chosen and does not repeat the projection's arithmetic.
    ASSERT_EQ(QorRemasterFlight_ProjectView(&view, ahead, &centre_x, &centre_y), 1);
    ASSERT_EQ(QorRemasterFlight_ProjectView(&view, nose_view, &nose_x, &nose_y), 1);
    // The two possible answers must lie far apart, or the one-pixel comparison below would pass
    // whichever of them the reticle used.
    ASSERT_GT(nose_x - centre_x, 100) << "the nose is well right of the centre";
    ASSERT_GT(centre_y - nose_y, 50) << "and above it";
    for (const Case &k : cases) {
        // A look on either axis switches the reticle to the nose. 400 sideways and -300 upwards
        // give the same position, so the look's size does not enter into it.
        snapshot->hud.look_x = k.look_x, snapshot->hud.look_y = k.look_y;
        craft.cockpit_offset_valid = k.offsets;
        // The camera names craft 12. With the object renamed to slot 13 no captured craft matches,
        // and the reticle falls back to the view's centre.
        craft.slot = k.slot;
        Prepare();
        float x, y;
        ASSERT_EQ(QorRemasterHudFixed_ReticleCenter(&x, &y), 1) << k.what;
        EXPECT_NEAR(x, k.nose ? nose_x : centre_x, 1.0f) << k.what;
        EXPECT_NEAR(y, k.nose ? nose_y : centre_y, 1.0f) << k.what;
    }
}

}  // namespace

namespace {

// ---- Target boxes ----

class HudBoxes : public HudFrame {
   protected:
    // A craft straight ahead at the depth, boxed by the capture.
    void AddBoxedCraft(uint16_t slot, int32_t depth, uint16_t component, int32_t extent, uint8_t selected,
                       uint8_t colour = 59)
    {
        // The object and its box are made as a pair that agrees in slot and signature, because the
        // box is matched to its object by them. Clearing the object first leaves x and y at zero,
        // which puts it on the camera's axis.
        QorSnapshotFlightObject &o = snapshot->flight_objects[snapshot->flight_object_count++];
        o = {};
        o.slot = slot;
        o.signature = (uint16_t)(slot + 100);
        o.type = 1;
        o.position[2] = depth;
        QorSnapshotTargetBox &b = snapshot->hud.boxes[snapshot->hud.box_count++];
        b = {};
        b.slot = (int16_t)slot;
        b.signature = o.signature;
        b.component = component;
        b.extent = extent;
        b.selected = selected;
        b.colour = colour;
    }
};

TEST_F(HudBoxes, BoxesAreSizedByExtentAndDistance)
{
    // The expected widths are in reference pixels, and k turns them into output pixels: 58 becomes
    // 130.5.
    const float k = 1080.0f / 480.0f;
    AddBoxedCraft(1, 1024, 0xffff, 6, 0);    // 6 x 512 / 1024 = 3: at least 8, plus 8
    AddBoxedCraft(2, 1024, 0xffff, 100, 0);  // 50 + 8
    AddBoxedCraft(3, 40000, 2, 800, 0);      // a component beyond 32,768: the minimum 1
    AddBoxedCraft(4, 40000, 2, 800, 1);      // selected: 10
    AddBoxedCraft(5, -100, 0xffff, 6, 0);    // behind: not projected
    // The last box copies the slot of the first but not its signature, 101. It stands for a slot
    // that now holds another object, and it must be dropped. Together with the craft behind the
    // camera that leaves four of six boxes.
    snapshot->hud.boxes[snapshot->hud.box_count] = snapshot->hud.boxes[0];
    snapshot->hud.boxes[snapshot->hud.box_count++].signature = 7;  // no such object
    Prepare();
    const QorRemasterHudBoxState *st = QorRemasterHudBoxes_Prepared();
    ASSERT_EQ(+st->built, 1);
    ASSERT_EQ(st->box_count, 4);
    const float want[4] = {16, 58, 1, 10};
    for (int i = 0; i < 4; i++) {
        EXPECT_FLOAT_EQ(st->boxes[i].width, want[i] * k) << i;
        // The width is halved to get from the box's left edge to its middle. One reference pixel
        // of tolerance covers rounding of the corner.
        EXPECT_NEAR(st->boxes[i].x + st->boxes[i].width / 2, 960, k) << "centred on the craft " << i;
    }
    // The bracket is an eighth of the box width but not under 3: 16 >> 3 is 2, raised to 3, while
    // 58 >> 3 gives 7.
    EXPECT_FLOAT_EQ(st->boxes[0].bracket_length, 3 * k);
    EXPECT_FLOAT_EQ(st->boxes[1].bracket_length, 7 * k) << "58 >> 3";
    EXPECT_EQ(QorRemasterHudBoxes_SelectedReadout(), nullptr) << "only outside the cockpit";

    snapshot->hud.mode = QOR_HUD_MODE_EXTERNAL;
    Prepare();
    ASSERT_NE(QorRemasterHudBoxes_SelectedReadout(), nullptr);
    EXPECT_EQ(QorRemasterHudBoxes_SelectedReadout()->object, 1u) << "the first whole box of colour 59";
    EXPECT_EQ(QorRemasterHudText_LabelCount(nullptr), 0) << "no readouts without a valid target";
    // The same boxes produced no labels a moment ago, so the valid target alone brings them out.
    // The one-letter name keeps the count easy to follow: 1 + 9 + 5 = 15 characters.
    snapshot->hud.target_valid = 1;
    strcpy(snapshot->hud.target_name, "A");
    Prepare();
    EXPECT_EQ(QorRemasterHudText_LabelCount(nullptr), 1 + 3 * 3 + 5) << "name, three percentages, distance";

    // The captured boxes are still in the snapshot. The map view has to leave them out itself, and
    // the prepared state must not keep those of the frame before.
    snapshot->camera.map_mode = 1;
    Prepare();
    EXPECT_EQ(QorRemasterHudBoxes_Prepared()->box_count, 0) << "no boxes in the map view";
}

TEST_F(HudBoxes, BracketsAreCutAtTheViewportEdge)
{
    QorRemasterHudBox b = {};
    // The box runs from x 90 to 130 and y 200 to 240. Four corners with two strokes each make
    // eight fills, each one x, y, width and height.
    b.x = 90, b.y = 200, b.width = b.height = 40, b.bracket_length = 6, b.line_width = 2;
    const float whole[4] = {0, 0, 1920, 1080};
    float fills[8][4];
    ASSERT_EQ(QorRemasterHudBoxes_BracketFills(&b, whole, fills), 8);
    // This stroke is 6 + 2 = 8 long, the bracket length plus the line width. Without the extra
    // width a notch would stay open where the two strokes meet.
    EXPECT_FLOAT_EQ(fills[3][2], 8) << "the bottom-right stroke closes the corner";
    const float cut[4] = {93, 0, 1827, 1080};
    // The viewport now starts at 93. The horizontal strokes on the left run from 90 to 96 and keep
    // 93 to 96, a width of 3, while both vertical ones end at 92 and vanish, so 8 - 2 = 6 remain.
    const int32_t n = QorRemasterHudBoxes_BracketFills(&b, cut, fills);
    EXPECT_EQ(n, 6) << "the left vertical strokes (90 to 92) fall outside";
    for (int32_t i = 0; i < n; i++) EXPECT_GE(fills[i][0], 93.0f) << i;
    EXPECT_FLOAT_EQ(fills[0][0], 93) << "the top-left stroke is cut, not dropped";
    EXPECT_FLOAT_EQ(fills[0][2], 3);
}

}  // namespace

namespace {

// ---- The target arrow ----

TEST_F(HudBoxes, TheTargetArrowPointsAtTargetsOffTheView)
{
    snapshot->hud.target_valid = 1;
    snapshot->hud.systems2 = 0x4;
    snapshot->hud.scale = 1.2f;
    snapshot->hud.distance_whole = 3;
    snapshot->hud.distance_fraction = 7;
    strcpy(snapshot->hud.target_name, "RAIDER");
    // With the camera at x 5000, a target's direction is right only if that position is subtracted
    // first. The cases below place their targets relative to it.
    snapshot->camera.position[0] = 5000;  // a camera away from the world's origin
    // The camera turned a quarter to the right: its forward axis is world +x.
    float *r = snapshot->camera.rows;
    // The fixture's identity matrix has to be cleared first, or its ones at elements 0 and 8 would
    // remain beside the new axes.
    memset(r, 0, 9 * sizeof(float));
    r[2] = -1;  // right = -z
    r[4] = 1;   // down = +y
    r[6] = 1;   // forward = +x
    // For the last case the offset is (10, 0, -2000). Along the right axis, -z, that is 2000, and
    // along the forward axis only 10, so the target is still in front but far outside the view.
    struct Case {
        const char *what;
        int32_t x, y, z;  // the target, world units
        int arrow;
        uint32_t colour;
        int16_t heading;
    } cases[] = {
        {"ahead", 5000 + 2000, 0, 0, 0, 0, 0},
        {"behind", 5000 - 2000, 0, 0, 1, 0xffc8c800, 32760},
        {"far to the right", 5000 + 10, 0, -2000, 1, 0xffe6e600, 0},
    };
    for (const Case &c : cases) {
        // The object list is restarted for each case, so the target's slot and signature match one
        // object and not a leftover.
        snapshot->flight_object_count = 0;
        QorSnapshotFlightObject &o = snapshot->flight_objects[snapshot->flight_object_count++];
        o = {};
        o.slot = 9;
        o.signature = 3;
        o.position[0] = c.x, o.position[1] = c.y, o.position[2] = c.z;
        snapshot->hud.target_slot = 9;
        snapshot->hud.target_signature = 3;
        Prepare();
        auto arrows = Records(21);
        ASSERT_EQ((int)arrows.size(), c.arrow) << c.what;
        // No arrow is also reported as null by TargetArrow, so the accessor must not keep
        // returning the arrow of an earlier frame.
        if (!c.arrow) {
            EXPECT_EQ(QorRemasterHudFixed_TargetArrow(), nullptr) << c.what;
            continue;
        }
        EXPECT_EQ(arrows[0]->colour, c.colour) << c.what;
        EXPECT_EQ(arrows[0]->model_type, QOR_HUD_MODEL_TARGET_ARROW);
        // The arrow stays 6 reference pixels inside the edge, which is 13.5 output pixels at this
        // height.
        const float k = 6 * 1080.0f / 480.0f;
        // The tier starts at -1, which is no valid tier, so the check fails if LabelCount does not
        // fill it in.
        int32_t tier = -1;
        EXPECT_EQ(QorRemasterHudText_LabelCount(&tier), 6 + 5) << "the name, then the distance: " << c.what;
        EXPECT_EQ(tier, 1) << "a HUD scale of 1.2 labels with tier 1";
        // The darker yellow belongs to the target behind, whose arrow goes to the bottom edge. The
        // brighter one marks a target in front but off to the side, and its exact heading is left
        // open apart from not being zero.
        if (c.colour == 0xffc8c800) {
            EXPECT_EQ(arrows[0]->heading, c.heading) << c.what;
            EXPECT_FLOAT_EQ(arrows[0]->y, 1080 - k) << "on the bottom edge";
        } else {
            EXPECT_FLOAT_EQ(arrows[0]->x, 1920 - k) << "pinned to the right edge";
            EXPECT_NE(arrows[0]->heading, 0) << "heading to the right";
        }
    }
}

TEST_F(HudFrame, RadarBlipsSitInsideTheirScopes)
{
    QorSnapshotHud &h = snapshot->hud;
    h.elements = 0x6;
    h.radar_radius = 53;
    const struct {
        uint8_t scope;
        int16_t x, y;
    } blips[] = {{0, 0, 0}, {0, 10, -20}, {1, 0, 0}, {1, -12, 30}};
    // The blips are appended with the two of scope 0 first. Records keeps that order, so index 0
    // is the blip at the scope's centre and index 1 the offset one.
    for (const auto &b : blips) {
        QorSnapshotRadarBlip &r = h.blips[h.blip_count++];
        r.scope = b.scope, r.x = b.x, r.y = b.y;
    }
    // Two heights catch offsets that were left unscaled, since at 480 the factor is 1 and at 1080
    // it is 2.25. The widths are 853 and 1920; the first is cut to a whole number.
    for (int height : {480, 1080}) {
        SCOPED_TRACE(height);
        Prepare(height * 16 / 9, height);
        const float k = height / 480.0f;
        const auto fore_ring = Records(3), aft_ring = Records(4), fore = Records(15), aft = Records(16);
        ASSERT_EQ(fore_ring.size(), 1u);
        ASSERT_EQ(aft_ring.size(), 1u);
        ASSERT_EQ(fore.size(), 2u);
        ASSERT_EQ(aft.size(), 2u);
        // The game's scope centre, (61, 45) from the top corner, lies within a few pixels of the
        // scope artwork's centre.
        for (const auto &pair : {std::make_pair(fore_ring[0], fore[0]), std::make_pair(aft_ring[0], aft[0])}) {
            // The tolerance is 6 reference pixels across and 2 down, scaled with the output, plus
            // half a pixel for rounding of the artwork's rectangle.
            EXPECT_NEAR(pair.second->x, pair.first->x, 6 * k + 0.5f);
            EXPECT_NEAR(pair.second->y, pair.first->y, 2 * k + 0.5f);
        }
        EXPECT_FLOAT_EQ(fore[0]->x, 61 * k);
        EXPECT_FLOAT_EQ(fore[0]->y, 45 * k);
        // The same integer expression as the width passed to Prepare is used here. At height 480
        // it gives 853 - 61 = 792, where an unrounded width would be off by a third of a pixel.
        EXPECT_FLOAT_EQ(aft[0]->x, height * 16 / 9 - 61 * k) << "docked to the right edge";
        EXPECT_FLOAT_EQ(fore[1]->x - fore[0]->x, 10 * k);
        EXPECT_FLOAT_EQ(fore[1]->y - fore[0]->y, -20 * k) << "a negative offset is up the screen";
        EXPECT_FLOAT_EQ(aft[1]->y - aft[0]->y, 30 * k);
    }
}

TEST_F(HudFrame, EnergyBarsShowOneBarPerLevel)
{
    QorSnapshotHud &h = snapshot->hud;
    h.elements = 0x6;
    h.features2 = 0x200 | 0x800 | 0x400;
    h.systems = 0x1;
    // There are eight pips to share. The laser's level of 3 shows as green ones, the shield's
    // level of 2 as yellow ones, and what is left, 8 - 3 - 2 = 3, goes to the spare stack of
    // widget 9.
    h.craft_bytes_a_d[0] = 2;  // shield
    h.craft_bytes_a_d[1] = 3;  // laser
    Prepare();
    int green = 0, yellow = 0, white = 0;
    for (const QorRemasterHudFixedRecord *r : Records(8))
        green += r->colour == 0xff00fc0f, yellow += r->colour == 0xffffff00;
    for (const QorRemasterHudFixedRecord *r : Records(9)) white += r->frame == 13;
    EXPECT_EQ(green, 3);
    EXPECT_EQ(yellow, 2);
    EXPECT_EQ(white, 3) << "8 - 3 - 2 spare";
    h.laser_colour = 280;
    h.scale = 0.8f;  // a smaller HUD: the stacks keep to their corners
    Prepare();
    // The HUD scale multiplies the output scale: 0.8 * 2.25 = 1.8. Distances are measured from the
    // corner, so the first laser pip is at 1080 - 38 * 1.8 = 1011.6 and the next one 18 pixels
    // higher.
    const float s = 0.8f * 1080 / 480;
    int red = 0;
    for (const QorRemasterHudFixedRecord *r : Records(8)) red += r->colour == 0xffff3a06;
    EXPECT_EQ(red, 3) << "the red laser set";
    // The check for an empty list stops the test before the index below would read past its end.
    ASSERT_FALSE(Records(8).empty());
    EXPECT_FLOAT_EQ(Records(8)[0]->y, 1080 - 38 * s) << "the first laser pip near the bottom edge";
    EXPECT_FLOAT_EQ(Records(8)[1]->y, 1080 - 48 * s) << "the stack rises";
    EXPECT_FLOAT_EQ(Records(8)[0]->x, 3 * s);
    ASSERT_FALSE(Records(9).empty());
    EXPECT_FLOAT_EQ(Records(9)[0]->y, 1080 - 41 * s) << "the spare pips in the bottom-right corner";
    EXPECT_FLOAT_EQ(Records(9)[0]->x, 1920 - 3 * s);
}

}  // namespace

namespace {

// ---- Laser and ion charge, the beam and the warhead lock ----

class HudCharge : public HudFrame {
   protected:
    // Mounts of the kinds, at aim x 10 apart (left to right in mount order), with the charges.
    void SetMounts(std::vector<uint8_t> kinds, std::vector<int8_t> charges)
    {
        QorSnapshotHud &h = snapshot->hud;
        // The feature and system bits set here let both lasers and ions show with their bars. A
        // test that wants bars missing clears systems2 after this call and before Prepare.
        h.elements = 0x1;
        h.features = 0x6;
        h.features2 = 0x6;
        h.systems2 = 0x10;
        h.charge_mount_count = (uint8_t)kinds.size();
        // Every listed mount is written whole, so positions a test changed earlier go back to a y
        // of 0 and an x of 10 per index. Entries past the new count may keep old values, but the
        // count leaves them out.
        for (size_t i = 0; i < kinds.size(); i++) h.charge_mounts[i] = {kinds[i], 0, (int16_t)(10 * i), 0};
        for (size_t i = 0; i < charges.size(); i++) h.charges[i] = charges[i];
    }
    // Segment colours of one widget, frame 24 or 26, in emission order.
    std::vector<uint32_t> Segments(int widget)
    {
        // The frame check separates the bar's segments from the mount frames, 23 and 25, which the
        // same widgets emit.
        std::vector<uint32_t> out;
        for (const QorRemasterHudFixedRecord *r : Records(widget))
            if (r->frame == 24 || r->frame == 26) out.push_back(r->colour);
        return out;
    }
};

TEST_F(HudCharge, AChargeShowsBrightSegmentsThenDimOnes)
{
    const uint32_t B = 0xff00fc0f, D = 0xff008c00;
    struct Case {
        int8_t charge;
        std::vector<uint32_t> segments;
    } cases[] = {
        {100, {B, B, B, D, D, D}}, {8, {D}}, {0, {}}, {-20, {}}, {63, {D, D, D, D, D, D}}, {64, {B, D, D, D, D, D}},
        {127, {B, B, B, B, B, B}},
    };
    // A bar has at most six segments. Charges up to 63 light dim ones, and from 64 bright ones
    // replace them from the front: 64 gives one bright and five dim, 100 three of each, 127 six
    // bright. Zero or a negative charge lights none.
    for (const Case &c : cases) {
        SetMounts({1}, {c.charge});
        Prepare();
        EXPECT_EQ(Segments(10), c.segments) << +c.charge;
        ASSERT_EQ(Records(10).size(), 1 + c.segments.size()) << "the mount's frame and its bar";
        EXPECT_EQ(Records(10)[0]->frame, 23);
    }
    SetMounts({1}, {100});
    snapshot->hud.laser_colour = 280;
    Prepare();
    const uint32_t R = 0xffff0000, r = 0xff9b1e00;
    EXPECT_EQ(Segments(10), (std::vector<uint32_t>{R, R, R, r, r, r})) << "the red laser set";
    // Clearing the system bit removes the segments but not the mount's frame, so the player still
    // sees that the laser is fitted.
    snapshot->hud.systems2 = 0;
    Prepare();
    EXPECT_EQ(Segments(10).size(), 0u) << "no bars while the lasers' system is down";
    EXPECT_EQ(Records(10).size(), 1u);
}

TEST_F(HudCharge, MountsAreLaidOutLikeTheCraftAndTooManyShowNothing)
{
    const float k = 1080.0f / 480.0f;
    // Two lasers, the first to the right of the second; two ions under four lasers.
    SetMounts({1, 1, 2, 2}, {0, 0, 0, 0});
    // Mount 0 moves from x 0 to 30 and so passes mount 1 at 10. The records keep the mount order,
    // but the positions must follow the aim points.
    snapshot->hud.charge_mounts[0].x = 30;
    Prepare();
    auto lasers = Records(10), ions = Records(11);
    ASSERT_EQ(lasers.size(), 2u);
    ASSERT_EQ(ions.size(), 2u);
    EXPECT_FLOAT_EQ(lasers[0]->x - lasers[1]->x, (358 - 284) * k) << "the right-hand mount on the right";
    EXPECT_FLOAT_EQ(lasers[0]->y, 1080 - 126 * k);
    // One row is 7 reference pixels high: the lasers sit 126 above the bottom and the ions 133.
    EXPECT_FLOAT_EQ(ions[0]->y, 1080 - 133 * k) << "the ions a row above";

    SetMounts({1, 1, 1, 1, 2}, {0, 0, 0, 0, 0});
    // Aim y grows downwards, so the first two mounts at 5 are the lower pair and the two at -5 the
    // upper. The lasers now take two rows, which pushes the ions up to 140.
    for (int i = 0; i < 4; i++) snapshot->hud.charge_mounts[i].y = (int16_t)(i < 2 ? 5 : -5);
    Prepare();
    lasers = Records(10);
    ASSERT_EQ(lasers.size(), 4u);
    EXPECT_FLOAT_EQ(lasers[2]->y, 1080 - 133 * k) << "the mounts higher on screen take the upper row";
    EXPECT_FLOAT_EQ(lasers[0]->y, 1080 - 126 * k);
    ASSERT_EQ(Records(11).size(), 1u);
    EXPECT_FLOAT_EQ(Records(11)[0]->y, 1080 - 140 * k) << "the ions a row above the upper laser row";

    // All seven are charged, so an empty result can only come from their number and not from empty
    // bars.
    SetMounts({1, 1, 1, 1, 1, 1, 1}, {100, 100, 100, 100, 100, 100, 100});
    Prepare();
    EXPECT_EQ(Records(10).size(), 0u) << "seven lasers show no indicators";
    // Three lasers use another set of artwork: frame 25 takes the place of 23 and frame 26 that of
    // 24.
    SetMounts({1, 1, 1}, {100, 100, 100});
    Prepare();
    EXPECT_EQ(Records(10)[0]->frame, 25) << "a bank of three";
    EXPECT_EQ(Records(10)[3]->frame, 26);
}

TEST_F(HudCharge, TheBeamIconIsRedWhileTheBeamIsOn)
{
    QorSnapshotHud &h = snapshot->hud;
    h.elements = 0x4;
    h.features = 0x10;
    h.features2 = 0x10;
    for (int on : {0, 1}) {
        for (int working : {0, 1}) {
            h.beam_active = (uint8_t)on;
            h.systems2 = working ? 0x100 : 0;
            Prepare();
            // Icon starts at zero, so an icon that is not drawn fails the comparison. The beam is
            // shown in dark red even when it is off or not working, and bright red needs both
            // conditions.
            uint32_t icon = 0;
            for (const QorRemasterHudFixedRecord *r : Records(13))
                if (r->frame == 29) icon = r->colour;
            EXPECT_EQ(icon, on && working ? 0xffff0000u : 0xff730000u) << on << working;
        }
    }
}

TEST_F(HudCharge, TheSilhouetteSitsInItsGaugeTintedByTheHullDamage)
{
    QorSnapshotHud &h = snapshot->hud;
    h.elements = 0x2;
    h.shield_silhouette = 200;
    // hull counts damage, not strength, so 0 of 300 is green, half is yellow and the full 300 is
    // red. A flash overrides the tint with white.
    h.hull_maximum = 300;
    struct Case {
        int32_t hull;  // damage taken
        uint8_t flash;
        uint32_t colour;
    } cases[] = {{0, 0, 0xff00ff00},
                 {150, 0, 0xffffff00},
                 {300, 0, 0xffff0000},
                 {0, 1, 0xffffffff},
                 {-5, 0, 0xffff0000}};  // a count gone negative reads as past the last third
    for (const Case &c : cases) {
        h.hull = c.hull, h.flash_b = c.flash;
        Prepare();
        const QorRemasterHudFixedRecord *ring = nullptr, *craft = nullptr;
        // Widget 12 draws both the gauge and the craft. The frame number alone would not do,
        // because frames are numbered separately for each model type.
        for (const QorRemasterHudFixedRecord *r : Records(12)) {
            if (r->model_type == QOR_HUD_MODEL_SPRITES && r->frame == 43) ring = r;
            if (r->model_type == QOR_HUD_MODEL_SHIELD_GRAPHICS) craft = r;
        }
        ASSERT_NE(ring, nullptr);
        ASSERT_NE(craft, nullptr) << c.hull;
        EXPECT_EQ(craft->frame, 2) << "the silhouette id / 100";
        EXPECT_EQ(craft->colour, c.colour) << c.hull;
        // The two axis distances are added, and the sum must stay under 8 reference pixels, which
        // is 18 here.
        EXPECT_LT(fabsf(craft->x - ring->x) + fabsf(craft->y - ring->y), 8 * 1080.0f / 480.0f)
            << "inside the gauge's ring";
    }
}

TEST_F(HudCharge, TheLaserReticleMarksItsMountsOnlyFromThePilotSeat)
{
    QorSnapshotHud &h = snapshot->hud;
    h.reticle_visible = 1;
    // The count covers all three entries, including the empty one at 0xFFFF. That entry gets no
    // marker, yet it keeps its place, so the third mount still uses aim point and ready flag 2.
    h.laser_hardpoints = 3;
    const uint16_t mounts[3] = {4, 0xFFFF, 6};  // the second entry is empty
    for (int i = 0; i < 3; i++) {
        h.laser_hardpoint_indices[i] = mounts[i];
        h.aim_points[i][0] = (int16_t)(10 * (i + 1));
    }
    h.reticle_ready[2] = 1;
    Prepare();
    auto markers = Records(14);
    // Mount 0 gives one record, and mount 2 gives its marker plus the lit one of frame 9. Their
    // aim points are 10 and 30, so they lie 20 * 2.25 = 45 pixels apart.
    ASSERT_EQ(markers.size(), 3u) << "two mounts, the ready one lit";
    EXPECT_EQ(markers[0]->frame, 10);
    EXPECT_EQ(markers[2]->frame, 9);
    EXPECT_FLOAT_EQ(markers[2]->x - markers[0]->x, 20 * 1080.0f / 480.0f) << "the third mount's aim point";
    // Only the seat changes. The markers of widget 14 go, while widget 19 still draws the reticle
    // itself.
    h.seat = 1;
    Prepare();
    EXPECT_EQ(Records(14).size(), 0u) << "a gunner's seat shows no mount markers";
    EXPECT_EQ(Records(19).size(), 1u) << "but the reticle";
}

TEST_F(HudCharge, TheWarheadReticleShowsTheLockColour)
{
    QorSnapshotHud &h = snapshot->hud;
    h.reticle_visible = 1;
    h.reticle_mode = 1;
    h.target_valid = 1;
    struct Case {
        uint8_t lock;
        uint16_t type;
        int16_t timer;
        uint32_t colour;  // frame 8's, 0 none
    } cases[] = {
        {3, 1, 0, 0xffff0000},   {2, 12, 300, 0xffc8ff00},
        {2, 1, 708, 0xffff0000}, {2, 1, 300, 0xffff9b00},  // 100 of the lock time's third: green 255 - 100
        {2, 1, 0, 0xffc8ff00},   {0, 1, 300, 0},
    };
    // In lock state 2 the colour moves with the timer, from yellow-green at 0 through orange at
    // 300 to red at 708. Type 12 stays yellow-green in spite of a timer of 300, and state 0 leaves
    // the coloured part out.
    for (const Case &c : cases) {
        h.lock = c.lock, h.lock_type = c.type, h.lock_timer = c.timer;
        Prepare();
        uint32_t got = 0;
        int crosses = 0;
        for (const QorRemasterHudFixedRecord *r : Records(19)) {
            if (r->frame == 8) got = r->colour;
            crosses += r->frame == 7;
        }
        // The plain cross of frame 7 appears once in every lock state, so the lock only adds the
        // coloured frame 8 and does not replace the reticle.
        EXPECT_EQ(crosses, 1);
        EXPECT_EQ(got, c.colour) << +c.lock << " " << c.type << " " << c.timer;
    }
}

// ---- The target arrow in CRT mode ----

TEST_F(HudBoxes, TheCrtArrowFollowsTheLookOffsets)
{
    // No flight object is added here. In this mode the arrow comes from the look offsets alone and
    // does not need the target's position.
    snapshot->hud.target_valid = 1;
    snapshot->hud.systems2 = 0x4;
    snapshot->hud.crt_target = 1;
    snapshot->camera.projection_scale = 512;
    const float k = 6 * 1080.0f / 480.0f;
    // A heading is a 16-bit value, so 99999 cannot be a real one and is free to mean that the row
    // does not check it.
    enum { ANY = 99999 };
    struct Case {
        const char *what;
        int16_t look_x, look_y;
        int arrow;
        float x, y;       // NAN not checked
        int32_t heading;  // ANY not checked
    } cases[] = {
        {"a look inside the view", 100, 100, 0, 0, 0, ANY},
        {"a look far left", 8000, 0, 1, k, 540, -16392},  // 32,760 + a quarter turn
        {"a look far right", -8000, 0, 1, 1920 - k, 540, 16376},
        {"a look far up", 0, -8000, 1, 960, k, 32760},
        {"a look far down", 0, 8000, 1, 960, 1080 - k, 0},
        {"a look left and up", 8000, -2000, 1, k, 540 - 108 * 2.25f, ANY},
        // 6.75 pixels below the top, within the inset: the turned-over sense puts it at the bottom.
        {"a look left, just below the top", 8000, -4385, 1, k, 1080 - k, ANY},
    };
    // A large positive look_x sends the arrow to the left edge and a large negative look_y to the
    // top, each 13.5 pixels inside. Headings wrap at 65536: 32760 + 16384 = 49144, which reads as
    // -16392 in 16 bits.
    for (const Case &c : cases) {
        snapshot->hud.look_x = c.look_x, snapshot->hud.look_y = c.look_y;
        Prepare();
        ASSERT_EQ((int)Records(22).size(), c.arrow) << c.what;
        EXPECT_EQ(Records(21).size(), 0u) << "a CRT arrow is widget 22";
        // The row without an arrow has no record to index, and its x and y are only placeholders.
        if (!c.arrow) continue;
        const QorRemasterHudTargetArrow *a = QorRemasterHudFixed_TargetArrow();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(+a->crt, 1);
        EXPECT_NEAR(Records(22)[0]->x, c.x, 0.01f) << c.what;
        EXPECT_NEAR(Records(22)[0]->y, c.y, 0.01f) << c.what;
        if (c.heading != ANY) {
            EXPECT_EQ(Records(22)[0]->heading, c.heading) << c.what;
        }
        EXPECT_EQ(Records(22)[0]->colour, 0xffe6e600u);
    }
}

}  // namespace
