/*
 * Draws the three pages of the pilot's record from a blank pilot with a few chosen counters, and
 * checks the text, the insignia and the row totals. Tests first write counters into the pilot data
 * and then call Draw, which runs one page inside a front-end frame and reads the recorded glyphs
 * and sprites back. The order matters, because a page adds up its totals only when a reset is
 * pending and keeps them until the next one. Pixels of the back buffer are read only where an
 * image is cut.
 */
#include "rooms/family_transport_room.h"

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "frontend/frontend_image.h"
#include "frontend/frontend_screen_support.h"
#include "gamedata/pilot.h"
#include "gamedata/ship_list.h"
#include "gamedata/string_table.h"
#include "host/snapshot/snapshot.h"
#include "rooms/rooms.h"

namespace {

class PilotPages : public velmora_test::DemoScreenTest {
   protected:
    void SetUp() override
    {
        DemoScreenTest::SetUp();
        // TearDown frees the ship list, so it is normally loaded again for each test.
        if (!g_shipList) {
            ASSERT_EQ(ShipList_Load(), 1);
        }
        // The tests use the ships at index 1 and 2, which needs at least three in the list.
        ASSERT_GT(g_shipCount, 2);
        memset(&g_pilotData, 0, sizeof g_pilotData);
        memcpy(g_pilotData.bytes, "Kira", 4);
        g_frontendMissionLoaded = 0;
        g_currentMissionId = 0;
    }
    void TearDown() override
    {
        // The request is a global, so one left up by a test that stopped early would reach the
        // next test.
        g_frontendFamilyPageResetPending = 0;
        ShipList_Free();
        DemoScreenTest::TearDown();
    }
    static void Put(int32_t offset, int32_t value) { Pilot_SetInt(&g_pilotData, offset, value); }
    // The page drawn after a page reset, as text rows by their y (glyphs left to right), and the
    // sprite draws.
    struct Drawn {
        int result = 0;
        std::map<int, std::string> rows;
        std::vector<QorSnapshotDraw> draws;
        std::string All() const
        {
            std::string s;
            for (const auto &r : rows) s += r.second + "\n";
            return s;
        }
    };
    static Drawn Draw(int32_t page)
    {
        // Asks for a rebuild, so the page shows the counters as they are now and not the totals of
        // an earlier draw.
        g_frontendFamilyPageResetPending = 1;
        QorSnapshot_BeginTick();
        Drawn d;
        // Inside a front-end frame, whose back buffer the page draws into.
        static int32_t shown;
        // The callback is a plain function pointer and its lambda can capture nothing, so the page
        // number and the result pass through statics.
        static int result;
        shown = page;
        FrontendScreen_SetCallbacks(
            [](int32_t) {
                result = FamilyTransportRoom_DrawPilotStatsPage(shown);
                return 0;
            },
            nullptr);
        g_screenCallbacksDirty = 0;
        velmora_test::FeedInput(velmora_test::At(5, 470));
        FrontendScreen_RunFrame();
        d.result = result;
        QorSnapshot_Commit();
        // Taken back by hand, so that a test can call the page directly afterwards and have it
        // keep its totals and scroll position.
        g_frontendFamilyPageResetPending = 0;
        const QorSnapshot *s = QorSnapshot_Current();
        std::map<int, std::vector<std::pair<int, char>>> glyphs;
        for (uint32_t i = 0; i < s->glyph_count; i++)
            glyphs[s->glyphs[i].y].push_back({s->glyphs[i].x, (char)s->glyphs[i].character});
        for (auto &g : glyphs) {
            std::sort(g.second.begin(), g.second.end());
            std::string row;
            int last = -1000;
            for (const auto &c : g.second) {
                // Glyphs come back without their spaces, so a gap stands for one. Starts at 290
                // and 298 belong to one word, while 290 and 300 are more than 9 apart and get a
                // space.
                if (c.first - last > 9 && !row.empty()) row += ' ';
                row += c.second;
                last = c.first;
            }
            d.rows[g.first] = row;
        }
        for (uint32_t i = 0; i < s->draw_count; i++) d.draws.push_back(s->draws[i]);
        return d;
    }
    static int Count(const Drawn &d, const char *sprite)
    {
        int n = 0;
        for (const auto &dr : d.draws) n += strcmp(dr.name, sprite) == 0;
        return n;
    }
};

TEST_F(PilotPages, APilotWithoutKillsHasNoCraftRowsAndZeroCountersShowDashes)
{
    for (int32_t page : {0, 1, 2}) {
        SCOPED_TRACE(page);
        const Drawn d = Draw(page);
        EXPECT_EQ(d.result, 1);
        const std::string all = d.All();
        const std::string heading = FrontendString_Get(248);
        // An empty heading would be found in any text, so the search below would prove nothing.
        ASSERT_FALSE(heading.empty());
        EXPECT_EQ(all.find(heading), std::string::npos) << all;
        EXPECT_NE(all.find("----"), std::string::npos) << all;
        EXPECT_NE(all.find("Kira"), std::string::npos) << all;
        EXPECT_EQ(Count(d, "kzvlogo1"), 0);
    }
    // Wipes the name field, which is the only thing changed before page 2 is drawn again.
    memset(g_pilotData.bytes, 0, 14);
    const Drawn none = Draw(2);
    EXPECT_EQ(none.result, 0) << "page 2 needs a pilot name";
    EXPECT_TRUE(none.rows.empty());
}

TEST_F(PilotPages, EveryLabelOfTheDemoTextsEndsInOneColon)
{
    for (int32_t page : {0, 1, 2}) {
        SCOPED_TRACE(page);
        const std::string all = Draw(page).All();
        EXPECT_EQ(all.find("::"), std::string::npos) << all;
        EXPECT_NE(all.find("Mission score: 0"), std::string::npos) << all;
    }
}

TEST_F(PilotPages, TheProgressIsShownBelowTheTopRatingOnly)
{
    const std::string progress = FrontendString_Get(239);
    ASSERT_FALSE(progress.empty());
    Put(PILOT_OFFSET_RANK_PROGRESS, 37);
    // 24 is the top rating: 3 shows the progress, 24 and 99 do not. Titles start at string 22, so
    // rating 3 looks for string 25, and 99 is held to 24 and looks for string 46.
    for (int32_t rating : {3, 24, 99}) {
        Put(PILOT_OFFSET_RANK, rating);
        const std::string all = Draw(0).All();
        EXPECT_EQ(all.find("37%") != std::string::npos, rating < 24) << rating << ":\n" << all;
        // A rating past the table is clamped for its title.
        EXPECT_NE(all.find(FrontendString_Get(22 + std::min(rating, 24))), std::string::npos) << rating;
    }
}

TEST_F(PilotPages, InsigniaBarsShowWholeImagesAndTheLeftTenthsOfOneMore)
{
    const int32_t type = g_shipList[1].type;
    FrontendRect r;
    ASSERT_EQ(FrontImage_GetResourceRect("kzvlogo1", &r), 1);
    const int32_t w = r.x1 - r.x0;
    // Ten points make a whole image and two shared kills make one point, rounded down. 25 kills
    // with 3 shared give 25 + 1 = 26, so two images and 6 tenths; with 4 shared it is 27.
    struct {
        int32_t kills, shared;
        int whole;
        int32_t tenths;
    } cases[] = {{25, 3, 2, 6}, {25, 4, 2, 7}, {9, 0, 0, 9}, {10, 0, 1, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.kills << " (" << c.shared << ")");
        const PilotServiceRecordLayout &rec = g_pilotServiceRecords[0];
        // The counters are 4 bytes each and are indexed by the ship's type, not by its place in
        // the ship list.
        Put(rec.craft_kills + 4 * type, c.kills);
        Put(rec.craft_shared_kills + 4 * type, c.shared);
        // Blackens the back buffer first, because the checks below take a pixel that is not 0 as
        // part of the image.
        FillBack(0);
        const Drawn d = Draw(0);
        EXPECT_NE(d.All().find(FrontendString_Get(248)), std::string::npos) << "the craft heading";
        EXPECT_NE(d.All().find(std::to_string(c.kills) + " (" + std::to_string(c.shared) + ")"), std::string::npos);
        std::vector<QorSnapshotDraw> bars;
        for (const auto &dr : d.draws)
            if (strcmp(dr.name, "kzvlogo1") == 0) bars.push_back(dr);
        ASSERT_EQ((int)bars.size(), c.whole + (c.tenths ? 1 : 0));
        for (int k = 0; k < c.whole; k++) {
            EXPECT_EQ(bars[k].dest_x, 290 + k * (w + 2)) << k;
        }
        // Images stand w + 2 apart from x = 290, and the cut is a tenth share of w + 1, rounded
        // down. With a width of 20, 6 tenths would be cut at 21 * 6 / 10 = 12.
        if (c.tenths) {
            // The partial image: drawn up to its cut, nothing of it beyond.
            const int32_t x0 = 290 + c.whole * (w + 2), cut = (w + 1) * c.tenths / 10;
            EXPECT_EQ(bars.back().dest_x, x0);
            const int32_t y0 = bars.back().dest_y, h = r.y1 - r.y0;
            int inside = 0, beyond = 0, unlike_whole = 0;
            for (int32_t y = y0; y < y0 + h; y++)
                for (int32_t x = x0; x < x0 + w; x++) {
                    (x < x0 + cut ? inside : beyond) += BackPixel(x, y) != 0;
                    // Up to the cut the same pixels as the first whole image's.
                    if (c.whole && x < x0 + cut) unlike_whole += BackPixel(x, y) != BackPixel(290 + x - x0, y);
                }
            // Something must be drawn left of the cut, or an image that is missing altogether
            // would pass the other two checks.
            EXPECT_GT(inside, 0);
            EXPECT_EQ(unlike_whole, 0);
            EXPECT_EQ(beyond, 0) << "the image is cut at " << cut << " of " << w;
        }
    }
}

TEST_F(PilotPages, APageResetRebuildsTheTotalsAndTheCombatRecordsRows)
{
    const PilotServiceRecordLayout &sim = g_pilotServiceRecords[2];
    Draw(2);
    // The rows of the page with no lists on it, which is the base for the sum further down.
    EXPECT_EQ(g_statsPageRowCount, 18);
    Put(sim.craft_shared_kills + 4 * g_shipList[1].type, 4);
    Put(sim.craft_assists + 4 * g_shipList[2].type, 6);
    Put(PILOT_OFFSET_SIM_PLAYER_KILLS + 4 * 3, 2);
    Put(PILOT_OFFSET_SIM_LOSSES_TO_PLAYERS + 4 * 7, 1);
    Put(PILOT_OFFSET_SIM_LOSSES_TO_PLAYERS + 4 * 9, 1);
    EXPECT_EQ(g_combatRecordSharedKills, 0) << "kept until the next reset";
    const Drawn d = Draw(2);
    EXPECT_EQ(g_combatRecordSharedKills, 4);
    EXPECT_EQ(g_combatRecordAssists, 6);
    EXPECT_EQ(g_combatRecordPlayerPilotKills, 2);
    EXPECT_EQ(g_combatRecordLossesToPlayerPilots, 2);
    EXPECT_EQ(g_combatRecordHasCraftRows, 1);
    // One craft, one rating shot down and two ratings lost to give 3 + 3 + 4 = 10 rows, 28 in all.
    // The ship with nothing but assists adds to the total but gets no row.
    EXPECT_EQ(g_statsPageRowCount, 18 + (1 + 2) + (1 + 2) + (2 + 2)) << "each list's entries and 2";
    EXPECT_NE(d.All().find("0 (4)"), std::string::npos) << d.All();
    EXPECT_EQ(Count(d, "sollogo1"), 0) << "the loss list is below the 22 rows shown";
    // 28 rows less the 22 shown leave 6, so this offset brings the end of the page into view. The
    // page is called directly, without a reset.
    g_combatRecordScrollOffset = 6;
    QorSnapshot_BeginTick();
    FamilyTransportRoom_DrawPilotStatsPage(2);
    QorSnapshot_Commit();
    int losses = 0;
    for (uint32_t i = 0; i < QorSnapshot_Current()->draw_count; i++)
        losses += strcmp(QorSnapshot_Current()->draws[i].name, "sollogo1") == 0;
    EXPECT_EQ(losses, 2) << "scrolled down: a loss insignia for each of the two ratings";
    // Page 0 reads another service record, so the simulator's shared kills must not turn up in its
    // totals, and its reset sets the row count back to 0.
    Draw(0);
    EXPECT_EQ(g_statsSharedKills[0], 0);
    EXPECT_EQ(g_statsPageRowCount, 0);
}

}  // namespace
