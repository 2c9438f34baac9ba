// The report-in message of each plan: which in-flight message a craft answers with while it
// flies a plan. The game's files give no such table, so the program ships its own
// (resources/gamedata/plan_reports.txt), keyed by plan name because plan ids come from the
// flight's plan file; the rows are matched to the ids once a flight's plans are loaded.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "ai/pai_plan.h"

enum {
    PAI_REPORT_MAX_ROWS = PAI_MAX_PLANS,
};

struct PaiReportRow {
    char plan[PAI_PLAN_NAME_CHARS];
    uint8_t message;  // an entry of the in-flight messages
};
static_assert(sizeof(PaiReportRow) == 81, "report row layout");

// Reads the table text ("velmora-plan-reports 1", then "report <plan name> <message id>" rows;
// '#' starts a comment). 1 read; 0 with "path:line: reason" in the buffer and an empty table.
// The text is changed in place.
int pai_LoadPlanReportText(const char *path, char *text, char *error, size_t cap);
// Reads the table from the program's resources; 1/0 as the text reader.
int pai_LoadPlanReports(const char *path, char *error, size_t cap);
// Fills g_planReportMessageIdByPlanId from the table for the plans now loaded: each row's plan,
// when the plan file has it, answers with the row's message; every other plan with 0.
void pai_ApplyPlanReports(void);
// The table as read: its rows and their count.
const PaiReportRow *pai_PlanReportRows(int32_t *count);
// Empties the table, as a process starts.
void pai_ResetPlanReports(void);
