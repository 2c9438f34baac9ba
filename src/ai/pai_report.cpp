/*
 * Reads a text table that pairs plan names with message ids, keeps it in static rows, and copies
 * the messages into an array indexed by plan id. Reading does not check names against the loaded
 * plans; that happens in pai_ApplyPlanReports, which must run after the plans are loaded and again
 * whenever their ids change. A failed read leaves no rows behind.
 */
#include "ai/pai_report.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ai/pai.h"
#include "platform/kelvo.h"
#include "platform/vfs.h"

// Only the first s_rowCount rows hold data.
static PaiReportRow s_rows[PAI_REPORT_MAX_ROWS];
static int32_t s_rowCount;

void pai_ResetPlanReports(void)
{
    memset(s_rows, 0, sizeof s_rows);
    s_rowCount = 0;
}

const PaiReportRow *pai_PlanReportRows(int32_t *count)
{
    if (count) *count = s_rowCount;
    return s_rows;
}

// Empties the table as well, so rows accepted before the bad line do not survive.
static int fail(char *error, size_t cap, const char *path, int32_t line, const char *why)
{
    if (error && cap) snprintf(error, cap, "%s:%d: %s", path, (int)line, why);
    pai_ResetPlanReports();
    return 0;
}

// Returns null when the row was stored, otherwise a fixed reason text. strtok_r cuts the line in
// place.
static const char *parse_row(char *cur)
{
    char *save = nullptr;
    const char *kind = strtok_r(cur, " \t", &save);
    if (!kind) return nullptr;
    if (strcmp(kind, "report") != 0) return "unknown record";
    const char *name = strtok_r(nullptr, " \t", &save), *id = strtok_r(nullptr, " \t", &save);
    // The last strtok_r call must find nothing: a fourth word is an error.
    if (!name || !id || strtok_r(nullptr, " \t", &save)) return "expected a plan name and a message id after report";
    if (strlen(name) >= PAI_PLAN_NAME_CHARS) return "plan name longer than 79 characters";
    char *end = nullptr;
    const long value = strtol(id, &end, 10);
    // *end refuses trailing characters, as in "12x". A number too large for long is clamped by
    // strtol and fails the 255 limit.
    if (*end || end == id || value < 0 || value > 255) return "bad message id (0-255)";
    for (int32_t i = 0; i < s_rowCount; i++)
        if (!strcmp(s_rows[i].plan, name)) return "plan named twice";
    if (s_rowCount == PAI_REPORT_MAX_ROWS) return "more rows than plans";
    // The row is claimed only after every check has passed, so a refused line never leaves a
    // half-filled row.
    PaiReportRow *r = &s_rows[s_rowCount++];
    snprintf(r->plan, sizeof r->plan, "%s", name);
    r->message = (uint8_t)value;
    return nullptr;
}

int pai_LoadPlanReportText(const char *path, char *text, char *error, size_t cap)
{
    pai_ResetPlanReports();
    int32_t line = 0;
    int header = 0;
    char *next = text;
    for (char *cur; (cur = KelvoVfs_NextTextLine(&next));) {
        line++;
        // Blank lines are skipped but still counted, which keeps the reported line number in step
        // with the lines read.
        if (!cur[strspn(cur, " \t")]) continue;
        if (!header) {
            if (strcmp(cur, "velmora-plan-reports 1") != 0)
                return fail(error, cap, path, line, "expected the header \"velmora-plan-reports 1\"");
            header = 1;
            continue;
        }
        if (const char *why = parse_row(cur)) return fail(error, cap, path, line, why);
    }
    // Reached without a header when the text has no line with content.
    if (!header) return fail(error, cap, path, line, "expected the header \"velmora-plan-reports 1\"");
    return 1;
}

int pai_LoadPlanReports(const char *path, char *error, size_t cap)
{
    char *text = KelvoVfs_ReadAllText(Kelvo_GetVfs(), KELVO_VFS_ROOT_RESOURCES, path, 1u << 20);
    if (!text) return fail(error, cap, path, 0, "cannot read the plan reports");
    const int ok = pai_LoadPlanReportText(path, text, error, cap);
    // The rows hold copies of the names, so the text can go.
    free(text);
    return ok;
}

void pai_ApplyPlanReports(void)
{
    // Clearing first removes the messages of previously loaded plans, whose ids may now belong to
    // others.
    memset(g_planReportMessageIdByPlanId, 0, sizeof g_planReportMessageIdByPlanId);
    for (int32_t i = 0; i < s_rowCount; i++) {
        const uint8_t id = pai_findplanbyname(s_rows[i].plan);
        // Id 0 is both "no such plan" and the file's first row; only a row that carries the
        // name counts.
        if (pai_PlanIs(id, s_rows[i].plan)) g_planReportMessageIdByPlanId[id] = s_rows[i].message;
    }
}
