// Any bytes as the plan report table: a read table has at most one row a plan, each name ended
// and unique, each row's message where the table put it; a failed one keeps no row and names its
// line; applying a table never writes past the plans.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "ai/pai.h"
#include "ai/pai_report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text((const char *)data, size);
    char error[128] = {};
    const int ok = pai_LoadPlanReportText("plan_reports.txt", text.data(), error, sizeof error);
    int32_t count = -1;
    const PaiReportRow *rows = pai_PlanReportRows(&count);
    if (!ok) {
        if (count != 0 || !strstr(error, "plan_reports.txt:")) abort();
        return 0;
    }
    if (count < 0 || count > PAI_REPORT_MAX_ROWS) abort();
    for (int32_t i = 0; i < count; i++) {
        if (!memchr(rows[i].plan, 0, sizeof rows[i].plan) || !rows[i].plan[0]) abort();
        for (int32_t j = 0; j < i; j++)
            if (!strcmp(rows[i].plan, rows[j].plan)) abort();
    }
    pai_ApplyPlanReports();
    pai_ResetPlanReports();
    return 0;
}
