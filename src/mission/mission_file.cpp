// The mission file reader: formats 16-18 as they stand, the old formats 12, 14 and 15
// converted record by record, the texts into tagged handles.
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "flight/fe_disk_io.h"
#include "flight/film.h"
#include "flight/flight.h"
#include "gamedata/linez.h"
#include "host/runtime/file_io.h"
#include "mission/mission.h"
#include "platform/log.h"

// Loads one mission, from its own file or the copy inside a film, into the global header, group,
// message, goal and team records, with its texts in memory handles. The data is one forward
// stream: Mission_LoadFile takes the format word and clears the records, then read_sections works
// through the sections in file order, so a section that consumes one byte too few or too many
// spoils what follows. Below format 16, headers, groups, messages and goals pass through a byte
// buffer and range tables; later formats are read straight over the structs. Earlier text handles
// must be freed first, because read_text overwrites them.
enum {
    OLD_HEADER_BYTES = 162,
    OLD_GROUP_BYTES = 1378,
    OLD_MESSAGE_BYTES = 114,
    OLD_GOAL_BYTES = 42,
    GROUP_FILE_BYTES = 3646,
    SCRIPT_BLOCK_LONG = 12810,
    SCRIPT_BLOCK_SHORT = 3210,
    BRIEFING_ICON_BYTES = 192 * 24,
    BRIEFING_TEAM_BYTES = 10,
    BRIEFING_STRINGS = 256,
    FORMAT18_BLOCK_BYTES = 32768,
    TEXT_UNUSED_KIND = 10,  // the condition kind of an unused trigger slot
};

// Where the bytes come from: the mission file, which is the disk service's shared stream while
// the loader reads, or the film being played back.
struct MissionSource {
    // Null selects the film: source_read chooses its path by this pointer alone.
    KelvoVfsFile *file;
};

// A short read of the file gets the disk service's quiet attempts; mission start-up cannot wait
// frames for the retry prompt, so when they fail too the load gives up.
static int source_read(MissionSource *src, void *buffer, uint32_t size)
{
    if (!size) return 1;
    if (!src->file) return Film_ReadBytes(buffer, (int32_t)size) ? 1 : 0;
    return FeDiskIo_ReadWithQuietRetries(buffer, 1, (int32_t)size, src->file) == (int32_t)size;
}

// Builds the word low byte first, whatever the host's byte order. On a failed read the output
// keeps its earlier value.
static int source_read_i16(MissionSource *src, int16_t *out)
{
    uint8_t b[2];
    if (!source_read(src, b, 2)) return 0;
    *out = (int16_t)(b[0] | b[1] << 8);
    return 1;
}

// Skips by reading and discarding, which works for the film as well as the file. A skip of 17428
// bytes takes four reads of 4096 and a last one of 1044.
static int source_skip(MissionSource *src, uint32_t size)
{
    uint8_t scratch[4096];
    while (size) {
        uint32_t piece = size < sizeof scratch ? size : (uint32_t)sizeof scratch;
        if (!source_read(src, scratch, piece)) return 0;
        size -= piece;
    }
    return 1;
}

// One byte range of a converted record: new bytes first..last from the old record at old.
struct ByteRange {
    // Both ends are inclusive, so {38, 49, 38} moves 12 bytes.
    uint16_t first, last, old;
};

// Bytes between the ranges are not written, so the destination must be zeroed beforehand. Nothing
// is checked against the record sizes: a table entry has to fit both records.
static void copy_ranges(uint8_t *to, const uint8_t *from, const ByteRange *ranges, size_t count)
{
    for (size_t i = 0; i < count; i++)
        memcpy(to + ranges[i].first, from + ranges[i].old, (size_t)(ranges[i].last - ranges[i].first + 1));
}

// The first four ranges keep their offsets; only the last one moves, taking old bytes 98 to 100 to
// 9130.
static const ByteRange kOldHeaderRanges[] = {{0, 29, 0}, {38, 49, 38}, {58, 69, 58}, {78, 89, 78}, {9130, 9132, 98}};

// These offsets depend on the exact layout of FlightGroup: moving a field there silently misplaces
// the converted bytes. Orders, points and goals are not covered here; convert_old_group copies
// them separately.
static const ByteRange kOldGroupRanges[] = {
    {0, 19, 0},        {40, 79, 40},      {105, 120, 80},    {122, 130, 97},     {135, 139, 109},
    {142, 145, 114},   {150, 150, 120},   {152, 155, 121},   {158, 161, 125},    {166, 166, 131},
    {168, 175, 132},   {178, 181, 140},   {186, 186, 146},   {188, 193, 147},    {194, 201, 154},
    {2618, 2621, 490}, {2624, 2627, 494}, {2632, 2632, 500}, {3524, 3530, 1312}, {3531, 3580, 1327},
};
// Bytes of an old order (82 bytes each, from 162) copied into order j of region 0.
static const ByteRange kOldOrderRanges[] = {{0, 10, 0}, {12, 16, 12}, {18, 18, 18}};

// Old bytes that no range names are dropped, such as 96 to 103.
static const ByteRange kOldMessageRanges[] = {{0, 63, 0},      {80, 93, 64},   {96, 99, 78},   {104, 104, 84},
                                              {106, 109, 85},  {112, 115, 89}, {120, 120, 95}, {130, 137, 104},
                                              {138, 138, 112}, {139, 139, 113}};

// The first three ranges and the next three follow one pattern, shifted by 11 bytes in the old
// record and by 16 in the new one.
static const ByteRange kOldGoalRanges[] = {{0, 3, 0},    {6, 9, 4},    {14, 14, 10}, {16, 19, 11}, {22, 25, 15},
                                           {30, 30, 21}, {32, 49, 22}, {50, 50, 40}, {51, 51, 41}};

static int16_t old_i16(const uint8_t *b, int offset) { return (int16_t)(b[offset] | b[offset + 1] << 8); }

// The old group's 22 points: x, y, z and enabled as four arrays of 22 words.
static MissionPoint old_point(const uint8_t *old, int i)
{
    // The four fields of a point lie 44 bytes apart, not side by side: point 4 has x at 1134, y at
    // 1178, z at 1222 and enabled at 1266.
    MissionPoint p;
    p.x = old_i16(old, 1126 + 2 * i);
    p.y = old_i16(old, 1170 + 2 * i);
    p.z = old_i16(old, 1214 + 2 * i);
    p.enabled = old_i16(old, 1258 + 2 * i);
    return p;
}

static void convert_old_group(FlightGroup *fg, const uint8_t *old)
{
    uint8_t *to = (uint8_t *)fg;
    // The tables leave gaps, and only region 0 gets orders, so whatever is not copied below has to
    // read as zero.
    memset(fg, 0, sizeof *fg);
    copy_ranges(to, old, kOldGroupRanges, sizeof kOldGroupRanges / sizeof kOldGroupRanges[0]);
    for (int j = 0; j < MISSION_ORDERS_PER_REGION; j++) {
        FlightGroupOrder *order = &fg->orders[0][j];
        copy_ranges((uint8_t *)order, old + 162 + 82 * j, kOldOrderRanges, 3);
        // The old record has one set of waypoints for the whole group, starting at point 4, so
        // every order of region 0 receives the same copy.
        for (int w = 0; w < MISSION_WAYPOINTS; w++) order->waypoints[w] = old_point(old, 4 + w);
    }
    // Start points are not contiguous in the old list: the third and fourth come from points 12
    // and 13.
    static const int kStartFromOld[4] = {0, 1, 12, 13};
    for (int s = 0; s < 4; s++) fg->startPoints[s] = old_point(old, kStartFromOld[s]);
    // Old goals are 78 bytes apart, but only the first 15 bytes of each are carried over; the rest
    // of the new goal stays zero.
    for (int g = 0; g < MISSION_GROUP_GOALS; g++) memcpy(&fg->goals[g], old + 501 + 78 * g, 15);
    fg->boundPlayer = -1;
}

// 5-second units to the order-time code: 0-15 seconds stay exact, longer keep ~5 s steps.
static uint8_t order_time_from_old(uint8_t v)
{
    // The three branches join without overlap: 3 gives 15, 4 gives 20, 179 gives 195 and 180 gives
    // 196. From 180 on, two old values share a code (180 and 181 both give 196), and 255 gives
    // 233, so the byte cannot overflow. Converting twice would corrupt a time: 4 becomes 20, then
    // 36.
    if (v < 4) return (uint8_t)(5 * v);
    if (v < 180) return (uint8_t)(v + 16);
    return (uint8_t)((v >> 1) + 106);
}

// Tells whether an order code keeps a time in variables[0]. Codes 16 and 42 are absent because
// convert_times handles them itself.
static int order_time_in_variable1(uint8_t code)
{
    static const uint8_t kCodes[] = {1,  12, 13, 14, 15, 17, 18, 19, 20, 22, 23, 24, 25,
                                     29, 31, 32, 33, 34, 35, 36, 43, 44, 45, 57, 58, 61};
    for (uint8_t c : kCodes)
        if (c == code) return 1;
    return 0;
}

static void convert_times(void)
{
    // Runs over whole arrays rather than the loaded counts. That does no harm, since unloaded
    // records were cleared and a time of 0 converts to 0.
    for (FlightGroup &fg : g_missionFlightGroups) {
        for (auto &region : fg.orders)
            for (FlightGroupOrder &order : region) {
                if (order.code > 61) continue;
                if (order_time_in_variable1(order.code) || order.code == 16)
                    order.variables[0] = order_time_from_old(order.variables[0]);
                if (order.code == 42) order.variables[1] = order_time_from_old(order.variables[1]);
                // Code 16 holds two times, in variables[0] and variables[2], whereas code 42 has
                // its only one in variables[1].
                if (order.code == 16) order.variables[2] = order_time_from_old(order.variables[2]);
            }
        for (FlightGroupGoal &goal : fg.goals) goal.timeLimit = order_time_from_old(goal.timeLimit);
    }
    for (GlobalGoal &goal : g_missionGlobalGoals) goal.time = order_time_from_old(goal.time);
    for (MissionTeam &team : g_missionTeams)
        for (uint8_t &t : team.times) t = order_time_from_old(t);
    for (MissionMessage &message : g_missionMessages) message.delay = order_time_from_old(message.delay);
}

// Kind 10 marks an unused trigger: a goal's unused later triggers and their combining bytes go.
static void fix_up_goal(GlobalGoal *goal)
{
    const int a = goal->trigger1.kind == TEXT_UNUSED_KIND, b = goal->trigger2.kind == TEXT_UNUSED_KIND;
    const int c = goal->trigger3.kind == TEXT_UNUSED_KIND, d = goal->trigger4.kind == TEXT_UNUSED_KIND;
    // Only a goal with a used first trigger and an unused fourth is changed. An all-zero goal also
    // leaves here, as kind 0 is not the unused mark, and so does a goal already fixed up with its
    // fourth trigger zeroed.
    if (a || !d) return;
    if (!c) {
        if (b) return;  // a used third trigger after an unused second: left as it is
        memset(&goal->trigger4, 0, sizeof goal->trigger4);
        goal->pair2Or = 0;
        return;
    }
    // Triggers 3 and 4 are both unused from here on. Kinds 5, 10, 10, 10 keep only the first
    // trigger, while 5, 7, 10, 10 keep two triggers and the pair1Or that joins them.
    if (b) {
        memset(&goal->trigger2, 0, sizeof goal->trigger2);
        goal->pair1Or = 0;
    }
    memset(&goal->trigger3, 0, sizeof goal->trigger3);
    memset(&goal->trigger4, 0, sizeof goal->trigger4);
    goal->pair2Or = 0;
    goal->pairsOr = 0;
}

static void finish_records(void)
{
    for (FlightGroup &fg : g_missionFlightGroups) {
        uint8_t *bytes = (uint8_t *)&fg;
        // Upper-cases at most 16 bytes in place, stopping at the first zero byte. The explicit a
        // to z test leaves other bytes alone and does not depend on the locale.
        for (int i = 27; i <= 42 && bytes[i]; i++)
            if (bytes[i] >= 'a' && bytes[i] <= 'z') bytes[i] = (uint8_t)(bytes[i] - 'a' + 'A');
    }
    for (int t = 0; t < MISSION_TEAMS; t++) {
        // Each team's relation to itself is forced to 1, whatever the file said or if the team was
        // absent from it.
        g_missionTeams[t].relation[t] = 1;
        for (int g = 0; g < 3; g++) fix_up_goal(&g_missionGlobalGoals[MISSION_GOALS_PER_TEAM * t + g]);
    }
}

// Sets the state that the readers rely on: groups past the count, message slots not named and
// teams not present keep these values. The old header also needs it, because its ranges leave
// gaps.
static void clear_records(void)
{
    memset(&g_missionHeader, 0, sizeof g_missionHeader);
    memset(g_missionFlightGroups, 0, sizeof g_missionFlightGroups);
    for (FlightGroup &fg : g_missionFlightGroups) fg.boundPlayer = -1;
    memset(g_missionMessages, 0, sizeof g_missionMessages);
    memset(g_missionGlobalGoals, 0, sizeof g_missionGlobalGoals);
    memset(g_missionTeams, 0, sizeof g_missionTeams);
}

static int read_header(MissionSource *src, int old)
{
    if (!old) return source_read(src, &g_missionHeader, sizeof g_missionHeader);
    uint8_t bytes[OLD_HEADER_BYTES];
    if (!source_read(src, bytes, sizeof bytes)) return 0;
    copy_ranges((uint8_t *)&g_missionHeader, bytes, kOldHeaderRanges,
                sizeof kOldHeaderRanges / sizeof kOldHeaderRanges[0]);
    g_escapePodPilotFlightGroupIdx = -1;
    return 1;
}

static int read_groups(MissionSource *src, int old)
{
    // The count indexes a fixed array here, so read_sections must have checked its range first.
    for (int i = 0; i < g_missionHeader.flightGroupCount; i++) {
        FlightGroup *fg = &g_missionFlightGroups[i];
        if (old) {
            uint8_t bytes[OLD_GROUP_BYTES];
            if (!source_read(src, bytes, sizeof bytes)) return 0;
            convert_old_group(fg, bytes);
        } else if (!source_read(src, fg, GROUP_FILE_BYTES)) {
            return 0;
        }
        fg->boundPlayer = -1;
    }
    return 1;
}

static int read_messages(MissionSource *src, int old)
{
    for (int i = 0; i < g_missionHeader.messageCount; i++) {
        int16_t slot;
        if (!source_read_i16(src, &slot)) return 0;
        // Each message names its own slot, so file order does not decide its place, and a repeated
        // slot lets the later record win. One bad slot fails the whole load.
        if (slot < 0 || slot >= MISSION_MAX_MESSAGES) return 0;
        MissionMessage *message = &g_missionMessages[slot];
        if (!old) {
            if (!source_read(src, message, sizeof *message)) return 0;
            continue;
        }
        uint8_t bytes[OLD_MESSAGE_BYTES];
        if (!source_read(src, bytes, sizeof bytes)) return 0;
        // An earlier message may already have filled this slot, and the ranges would leave its
        // bytes showing in the gaps.
        memset(message, 0, sizeof *message);
        copy_ranges((uint8_t *)message, bytes, kOldMessageRanges,
                    sizeof kOldMessageRanges / sizeof kOldMessageRanges[0]);
    }
    return 1;
}

static int read_goals_and_teams(MissionSource *src, int old)
{
    for (int t = 0; t < MISSION_TEAMS; t++) {
        int16_t count;
        // The upper limit keeps a team's goals inside its own row of the flat array; one more
        // would land in the next team's first goal.
        if (!source_read_i16(src, &count) || count < 0 || count > MISSION_GOALS_PER_TEAM) return 0;
        for (int g = 0; g < count; g++) {
            GlobalGoal *goal = &g_missionGlobalGoals[MISSION_GOALS_PER_TEAM * t + g];
            if (!old) {
                if (!source_read(src, goal, sizeof *goal)) return 0;
                continue;
            }
            uint8_t bytes[OLD_GOAL_BYTES];
            if (!source_read(src, bytes, sizeof bytes)) return 0;
            memset(goal, 0, sizeof *goal);
            copy_ranges((uint8_t *)goal, bytes, kOldGoalRanges, sizeof kOldGoalRanges / sizeof kOldGoalRanges[0]);
        }
    }
    for (int t = 0; t < MISSION_TEAMS; t++) {
        int16_t present;
        if (!source_read_i16(src, &present)) return 0;
        // An absent team costs only its two-byte word in the file. The team record has the same
        // layout in every format read, so there is no old branch.
        if (present && !source_read(src, &g_missionTeams[t], sizeof g_missionTeams[t])) return 0;
    }
    return 1;
}

// The briefings belong to the front end; the runtime steps over both blocks.
static int skip_briefings(MissionSource *src, int format)
{
    // The script size comes from the header, so the header must be read before this. A long
    // block's fixed part is 12810 + 4608 + 10 = 17428 bytes, a short one's 7828.
    const uint32_t script =
        g_missionHeader.briefingFormat == MISSION_BRIEFING_FORMAT_LONG ? SCRIPT_BLOCK_LONG : SCRIPT_BLOCK_SHORT;
    for (int block = 0; block < 2; block++) {
        if (!source_skip(src, script + BRIEFING_ICON_BYTES + BRIEFING_TEAM_BYTES)) return 0;
        // Each string is a length word followed by that many bytes, so an empty one still takes
        // two bytes.
        for (int s = 0; s < BRIEFING_STRINGS; s++) {
            int16_t length;
            if (!source_read_i16(src, &length) || length < 0 || !source_skip(src, (uint32_t)length)) return 0;
        }
    }
    // Format 18 has one further block after both briefings; it must be passed over to reach the
    // texts.
    return format != 18 || source_skip(src, FORMAT18_BLOCK_BYTES);
}

// One text: a marker byte (0 empty, else the first of 64 bytes) or, in old files, 64 bytes.
static int read_text(MissionSource *src, int old, const char *tag, MemHandle *out)
{
    // The extra zero byte ends the string even when all the text bytes are used, so strlen stays
    // inside the buffer.
    char field[MISSION_TEXT_BYTES + 1] = {0};
    if (old) {
        if (!source_read(src, field, MISSION_TEXT_BYTES)) return 0;
    } else {
        if (!source_read(src, field, 1)) return 0;
        if (field[0] && !source_read(src, field + 1, MISSION_TEXT_BYTES - 1)) return 0;
    }
    *out = 0;
    const int32_t length = (int32_t)strlen(field);
    if (!length) return 1;
    MemHandle handle = Memory_AllocHandleZeroed(tag, length + 1);
    char *block = handle ? (char *)Memory_LockHandle(handle) : nullptr;
    if (!block) {
        if (handle) Memory_FreeHandle(tag, handle);
        return 1;  // the mission goes on without this text
    }
    memcpy(block, field, (size_t)length + 1);
    Memory_UnlockHandle(handle);
    *out = handle;
    return 1;
}

static int read_texts(MissionSource *src, int old)
{
    const int groups = g_missionHeader.flightGroupCount;
    for (int i = 0; i < groups; i++)
        for (MemHandle &h : g_missionFgOverrideStringHandles[i])
            if (!read_text(src, old, MISSION_FG_OVERRIDE_TAG, &h)) return 0;
    for (auto &team : g_globalGoalOverrideStringHandles)
        for (MemHandle &h : team)
            if (!read_text(src, old, MISSION_GLOBAL_OVERRIDE_TAG, &h)) return 0;
    // Old files end their texts here. The order handles remain 0 because Mission_LoadFile freed
    // them before reading.
    if (old) return 1;
    for (int i = 0; i < groups; i++)
        for (MemHandle &h : g_missionOrderStringHandles[i])
            if (!read_text(src, old, MISSION_ORDER_OVERRIDE_TAG, &h)) return 0;
    return 1;
}

static int read_sections(MissionSource *src, int format)
{
    const int old = format < 16;
    if (!read_header(src, old)) return 0;
    // These counts drive the loops over fixed arrays in the readers below, so they are checked
    // before any of those run.
    if (g_missionHeader.flightGroupCount < 0 || g_missionHeader.flightGroupCount > MISSION_MAX_FLIGHT_GROUPS ||
        g_missionHeader.messageCount < 0 || g_missionHeader.messageCount > MISSION_MAX_MESSAGES)
        return 0;
    if (!read_groups(src, old) || !read_messages(src, old) || !read_goals_and_teams(src, old)) return 0;
    if (!skip_briefings(src, format) || !read_texts(src, old)) return 0;
    // Formats 16 and 17 share the current record layout but still hold times in the old units;
    // format 18 is left as read.
    if (format <= 17) convert_times();
    finish_records();
    return 1;
}

// Passes on only the part after the last slash of either kind: both "a/b.x" and "a\b.x" give
// "b.x".
static void hand_name_to_localization(const char *path)
{
    char name[256];
    snprintf(name, sizeof name, "%s", path);
    const char *base = name;
    for (const char *p = name; *p; p++)
        if (*p == '\\' || *p == '/') base = p + 1;
    Mission_ApplyStringLocalization(base);
}

KelvoVfsFile *Mission_OpenFile(const char *path)
{
    if (!path) return nullptr;
    char folders[260];
    snprintf(folders, sizeof folders, "%s", path);
    // Slashes are unified before the folder test, so a path starting "Skirmish\" matches too. If
    // the user folder lacks the file or it does not open, folder 0 is tried.
    for (char *p = folders; *p; ++p)
        if (*p == '\\') *p = '/';
    // Generated skirmish missions are written into the user folder, the game data may hold
    // the shipped ones.
    KelvoVfsFile *file = nullptr;
    if (strncasecmp(folders, "skirmish/", 9) == 0 && File_Exists(1, folders)) file = File_Open(1, folders, "rb");
    if (!file) file = File_Open(0, folders, "rb");
    return file;
}

int32_t Mission_LoadFile(const char *path)
{
    // Runs before the path check, so even a call with a null path drops the texts of the previous
    // mission.
    Mission_FreeOverrideStringHandles();
    if (!path) return 0;
    const int film = g_filmPlaybackMode != 0;
    MissionSource src = {nullptr};
    if (!film) {
        src.file = Mission_OpenFile(path);
        if (!src.file) return 0;
        // Makes this file the disk service's global stream, which is what
        // FeDiskIo_CloseGlobalStream closes at the end.
        g_stream = src.file;
    } else if (!Film_SeekToEmbeddedMissionData()) {
        Kelvo_LogWarn("qor", "film %s is cut short before its copy of mission %s", Film_PlaybackPath(), path);
        return 0;
    }
    // A film carries its own copy of the mission: when that copy is damaged, the film is.
    char what[400];
    if (film)
        snprintf(what, sizeof what, "film %s (its copy of mission %s)", Film_PlaybackPath(), path);
    else
        snprintf(what, sizeof what, "mission %s", path);
    int16_t format = 0;
    int ok = source_read_i16(&src, &format);
    if (!ok) {
        Kelvo_LogWarn("qor", "%s has no format word", what);
    } else if (!(format == 12 || (format >= 14 && format <= 18))) {
        // Format 13 ends up here as well. The records have not been cleared at this point, so they
        // still hold what was there before the call.
        Kelvo_LogWarn("qor", "%s has format %d, which is not read", what, format);
        ok = 0;
    } else {
        g_missionFormatVersion = format;
        clear_records();
        ok = read_sections(&src, format);
        if (!ok) {
            Kelvo_LogWarn("qor", "%s is cut short or holds counts out of range", what);
            // Some texts may already be allocated when a later section fails. Freeing them and
            // clearing the records leaves no half-read mission behind.
            Mission_FreeOverrideStringHandles();
            clear_records();
        }
    }
    // Closed through the service, which forgets it: nothing closes it a second time.
    if (src.file && FeDiskIo_CloseGlobalStream(0) != 0) ok = 0;
    if (!ok) return 0;
    if (Linez_IsLoaded()) hand_name_to_localization(path);
    return 1;
}

// Each handle is freed under the tag it was allocated with in read_texts and then set to 0, so a
// repeated call finds nothing to free.
int32_t Mission_FreeOverrideStringHandles(void)
{
    // Every row, not only the loaded count: rows past it hold 0, and a changed count leaks nothing.
    for (int i = 0; i < MISSION_MAX_FLIGHT_GROUPS; i++) {
        for (MemHandle &h : g_missionFgOverrideStringHandles[i])
            if (h) Memory_FreeHandle(MISSION_FG_OVERRIDE_TAG, h), h = 0;
        for (MemHandle &h : g_missionOrderStringHandles[i])
            if (h) Memory_FreeHandle(MISSION_ORDER_OVERRIDE_TAG, h), h = 0;
    }
    for (auto &team : g_globalGoalOverrideStringHandles)
        for (MemHandle &h : team)
            if (h) Memory_FreeHandle(MISSION_GLOBAL_OVERRIDE_TAG, h), h = 0;
    return 1;
}
