// The report-in table: rows matched to the flight's plans by name, and bad rows named by line
// with nothing kept.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ai/pai.h"
#include "ai/pai_plan.h"
#include "ai/pai_report.h"
#include "formats/plan_writer.h"
#include "support/scratch_dir.h"

namespace {

// The text is taken by value so that each call hands the loader a writable buffer of its own; 256
// must stay the size of the error arrays the tests pass.
int load(std::string text, char *error) { return pai_LoadPlanReportText("reports.txt", text.data(), error, 256); }

class PlanReports : public ::testing::Test {
   protected:
    // Both tables are globals that outlive a test, and this runs even when an ASSERT has left the
    // body early.
    void TearDown() override
    {
        pai_ResetPlanReports();
        pai_ResetPlans();
    }
};

TEST_F(PlanReports, RowsReachThePlansOfTheirNames)
{
    const std::string folder = velmora_test::ScratchGameData("ai-reports", false);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the load reads it.
    std::ofstream(folder + "/reports.pln", std::ios::binary)
        << formats::PlanText({{"nullpln", "NOTARGET", "NULLMANR", {}},
                              {"waitpln", "NULLTARGET", "WAITMANR", {{"UNDERATTACKORDR", "capldr1pln"}}},
                              {"capldr1pln", "NORMALTARGET", "ATTACKMANR", {}}});
    ASSERT_EQ(pai_loadplans("reports"), 1);
    char error[256] = {};
    // No plan here is called orbitpln, and pai_findplanbyname gives 0 for an absent name, which is
    // also the row of nullpln, defined first. The 190 expected below therefore shows that the
    // unmatched 202 did not land on row 0.
    ASSERT_EQ(load("velmora-plan-reports 1\n# words\nreport capldr1pln 192\nreport nullpln 190\n"
                   "report orbitpln 202\n",
                   error),
              1)
        << error;
    g_planReportMessageIdByPlanId[pai_findplanbyname("waitpln")] = 77;  // a previous flight's
    pai_ApplyPlanReports();
    EXPECT_EQ(g_planReportMessageIdByPlanId[pai_findplanbyname("capldr1pln")], 192);
    EXPECT_EQ(g_planReportMessageIdByPlanId[pai_findplanbyname("nullpln")], 190);
    EXPECT_EQ(g_planReportMessageIdByPlanId[pai_findplanbyname("waitpln")], 0) << "a plan without a row";
}

TEST_F(PlanReports, BadRowsAreNamedAndLeaveNoTable)
{
    const struct {
        const char *text, *error;
    } cases[] = {
        {"", "reports.txt:0: expected the header \"velmora-plan-reports 1\""},
        {"velmora-plan-reports 2\n", "reports.txt:1: expected the header \"velmora-plan-reports 1\""},
        {"velmora-plan-reports 1\nreport nullpln\n",
         "reports.txt:2: expected a plan name and a message id after report"},
        {"velmora-plan-reports 1\nreport nullpln 256\n", "reports.txt:2: bad message id (0-255)"},
        {"velmora-plan-reports 1\nreport nullpln 1x\n", "reports.txt:2: bad message id (0-255)"},
        {"velmora-plan-reports 1\nplan nullpln 1\n", "reports.txt:2: unknown record"},
        {"velmora-plan-reports 1\nreport waitpln 1\n\nreport waitpln 2\n", "reports.txt:4: plan named twice"},
        {"velmora-plan-reports 1\nreport nullpln 1 2\n",
         "reports.txt:2: expected a plan name and a message id after report"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        char error[256] = {};
        EXPECT_EQ(load(c.text, error), 0);
        EXPECT_STREQ(error, c.error);
        // Starts at -1 so that the 0 has to come from the call.
        int32_t rows = -1;
        pai_PlanReportRows(&rows);
        EXPECT_EQ(rows, 0);
    }
}

}  // namespace
