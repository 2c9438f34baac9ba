/*
 * Loads a mission file into one flat byte image, converts old delay values, swaps its texts for
 * localized ones, and fills the pilot record from the image, roster and slots before a flight. A
 * load first sets the list position from the pilot's mode and mission id. It then reads the
 * sections, reads or steps over two briefing sections, closes the file, and only then asks whether
 * a read ran short. Delay conversion and localisation work on the finished image in place. The
 * list position is shared state: both the path and the localisation keys come from it, so it must
 * be set before either is built.
 */
#include "rooms/frontend_mission.h"

#include <stdio.h>
#include <string.h>

#include "combat_sim/mission_setup.h"
#include "frontend/frontend_dialog.h"
#include "frontend/frontend_resources.h"
#include "gamedata/linez.h"
#include "gamedata/pilot.h"
#include "gamedata/ship_list.h"
#include "gamedata/string_table.h"
#include "host/runtime/file_io.h"
#include "mission/mission.h"
#include "net/net_session.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "platform/log.h"
#include "rooms/frontend_net.h"
#include "rooms/room_strings.h"

// The front-end strings this room reads by number.
enum { FRONTEND_MISSION_STRINGS(ROOM_STRING_NAME) };

// The clears here run over FM_IMAGE_BYTES, so a smaller allocation would be written past its end.
static_assert((int)FM_IMAGE_BYTES == (int)FRONTEND_MISSION_BYTES, "the boot loading allocates the whole image");

// Indexed by the pilot's current mode; modes 0, 4 and 5 share a folder. Check the mode against
// FRONTEND_MODE_FOLDERS before indexing, as FrontendMission_CurrentFilePath does.
const char *const g_campaignDirNames[FRONTEND_MODE_FOLDERS] = {"missions", "melee",    "combat",
                                                               "skirmish", "missions", "missions"};

// Which of the file's two briefing sections was taken for the pilot's team, 0 or 1. The localized
// title keys carry it plus one.
int32_t g_briefingTeamIndex;
// Titles and texts are filled only from a section flagged for the pilot's team; when neither
// section is, they keep what they held before the load.
char g_briefingTitles[FM_BRIEFING_STRINGS][FM_BRIEFING_TITLE_BYTES];
char g_briefingTexts[FM_BRIEFING_STRINGS][FM_BRIEFING_TEXT_BYTES];

enum {
    SKIRMISH_GROUPS = 16,
    SKIRMISH_KIND = 4,
};

static const char *const LOG_CHANNEL = "qor.frontend";

// Little-endian and signed whatever the host: bytes FF FF give -1, which is how a negative count
// shows up.
static int16_t get16(const uint8_t *p) { return (int16_t)(p[0] | p[1] << 8); }
static void put16(uint8_t *p, int v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

static int32_t current_mode(void) { return Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE); }
// The pilot record keeps one 4-byte mission id for each of the modes 0 to 6; any other mode yields
// -1 instead of a read outside that table.
static int32_t current_mission_id(int32_t mode)
{
    return mode >= 0 && mode <= 6 ? Pilot_GetInt(&g_pilotData, PILOT_OFFSET_MODE_MISSIONS + 4 * (size_t)mode) : -1;
}

// find_current returns the entry count when nothing matches, so an index one past the end is a
// normal input here and gives an empty name.
static const char *list_file_name(int32_t index)
{
    if (!g_missionList || index < 0 || index >= g_missionCount) return "";
    return g_missionList[index].fileName;
}

// The list position of the mode's current mission, or the entry count.
static int32_t find_current(int32_t mode)
{
    // The first entry with the id wins. The count returned on a miss fails the range test in
    // FrontendMission_CurrentFilePath, which is how a missing mission is noticed.
    const int32_t id = current_mission_id(mode);
    for (int32_t i = 0; i < g_missionCount; i++)
        if (g_missionList[i].missionId == id) return i;
    return g_missionCount;
}

// ---- reading

// Set by any read or skip that ran past the end since the format word: a file cut short.
static int cut_short;

// A failed read only raises the flag and lets the caller go on, so the section readers need no
// error paths; the load checks the flag once at the end.
static void read_in(KelvoVfsFile *file, void *out, uint32_t bytes)
{
    if (!File_ReadCount(file, out, bytes)) cut_short = 1;
}

static void skip(KelvoVfsFile *file, int32_t bytes)
{
    // A seek beyond the end may succeed, so the new position is also compared with the file size.
    // Zero and negative lengths move nothing.
    if (bytes > 0 && (File_Seek(file, bytes, SEEK_CUR) != 0 || File_Tell(file) > File_GetSize(file))) cut_short = 1;
}

static int16_t read16(KelvoVfsFile *file)
{
    // Starts at zero so that a failed read does not hand back uninitialised bytes as a count or
    // length.
    uint8_t b[2] = {0, 0};
    read_in(file, b, 2);
    return get16(b);
}

// Counts, header, groups, messages, goals and teams; 0 on a count the image cannot hold.
static int read_sections(KelvoVfsFile *file, uint8_t *image)
{
    const int16_t groups = read16(file);
    const int16_t messages = read16(file);
    // Both counts are checked before they are stored or used as loop bounds, since each one sizes
    // writes into the fixed image.
    if (groups < 0 || groups > FM_MAX_GROUPS || messages < 0 || messages > FM_MAX_MESSAGES) return 0;
    put16(image + FM_GROUP_COUNT, groups);
    put16(image + FM_MESSAGE_COUNT, messages);
    read_in(file, image + FM_HEADER, FM_HEADER_BYTES);
    for (int g = 0; g < groups; g++) read_in(file, image + FM_GROUPS + (size_t)g * FM_GROUP_BYTES, FM_GROUP_BYTES);
    for (int m = 0; m < messages; m++) {
        // The record goes to the slot named by its own index, not by its place in the file. Slots
        // that are not named stay zero, and a repeated index overwrites the earlier record.
        const int16_t index = read16(file);
        // A message whose index has no record is stepped over.
        if (index < 0 || index >= FM_MAX_MESSAGES)
            skip(file, FM_MESSAGE_BYTES);
        else
            read_in(file, image + FM_MESSAGES + (size_t)index * FM_MESSAGE_BYTES, FM_MESSAGE_BYTES);
    }
    for (int t = 0; t < FM_TEAMS; t++) {
        // Goals beyond the table are still stepped over, because the next team's count follows
        // them directly. A negative count reads no goals.
        const int16_t count = read16(file);
        for (int n = 0; n < count; n++) {
            if (n >= FM_GOALS_PER_TEAM)
                skip(file, FM_GOAL_BYTES);
            else
                read_in(file, image + FM_GOALS + ((size_t)t * FM_GOALS_PER_TEAM + n) * FM_GOAL_BYTES, FM_GOAL_BYTES);
        }
    }
    // A word stands before each team's record; when it is zero no record follows and the team
    // keeps its zeroed bytes.
    for (int t = 0; t < FM_TEAMS; t++)
        if (read16(file)) read_in(file, image + FM_TEAM_RECORDS + (size_t)t * FM_TEAM_BYTES, FM_TEAM_BYTES);
    return 1;
}

// Zeroes the image and reads the format word; 0 unless it is 17 or 18.
static int read_format(KelvoVfsFile *file, uint8_t *image, uint16_t *format)
{
    // The sections fill only what the file contains, so the clear keeps the previous mission's
    // groups, messages and goals from showing through.
    memset(image, 0, FM_IMAGE_BYTES);
    // Cleared here so the flag covers one file at a time; otherwise one short file would make
    // later good ones be refused.
    cut_short = 0;
    *format = (uint16_t)read16(file);
    put16(image + FM_FORMAT, *format);
    return *format == 17 || *format == 18;
}

// A length-prefixed string into a buffer of `capacity` bytes (or nowhere); bytes past the
// buffer are stepped over.
static void read_string(KelvoVfsFile *file, char *out, int32_t capacity)
{
    // With a length of 50 and a capacity of 40, 39 bytes are kept, the last stays zero as
    // terminator, and 11 are skipped. Without a buffer the whole length is skipped. A length of
    // zero or less returns before the buffer is cleared.
    const int16_t length = read16(file);
    if (length <= 0) return;
    int32_t kept = 0;
    if (out) {
        kept = length < capacity - 1 ? length : capacity - 1;
        memset(out, 0, (size_t)capacity);
        read_in(file, out, (uint32_t)kept);
    }
    skip(file, length - kept);
}

// The team flags come after the block and the icons, so both are read into scratch buffers and
// copied out only once the section is known to be for the pilot's team. The header must already be
// in the image, because one of its bytes selects the block size.
static void read_briefing(KelvoVfsFile *file, const uint8_t *image, int32_t section)
{
    static uint8_t block[FM_BRIEFING_LONG_BYTES];
    static uint8_t icons[FM_BRIEFING_ICONS * FM_BRIEFING_ICON_BYTES];
    // The whole block is copied out later, so the part that a short block does not fill has to be
    // zero.
    memset(block, 0, sizeof block);
    const int long_blocks = image[FM_HEADER + FM_HEADER_BRIEFING_SIZE] == 'b';
    read_in(file, block, long_blocks ? FM_BRIEFING_LONG_BYTES : FM_BRIEFING_SHORT_BYTES);
    memset(icons, 0, sizeof icons);
    read_in(file, icons, sizeof icons);
    uint8_t flags[FM_TEAMS] = {0};
    read_in(file, flags, sizeof flags);
    const int32_t team = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_TEAM);
    const int mine = team >= 0 && team < FM_TEAMS && flags[team];
    // If both sections are flagged for the team, the second one read replaces the first.
    if (mine) {
        memcpy(&g_frontendBriefingContent, block, sizeof block);
        memcpy(g_briefingMapCurrentRegionIcons, icons, sizeof icons);
        g_briefingTeamIndex = section;
    }
    // The strings are consumed even when the section is for another team, since the next section
    // starts right after them.
    for (int s = 0; s < FM_BRIEFING_STRINGS; s++) {
        // read_string leaves its buffer alone for an empty string, so the old title is cleared
        // here first.
        if (mine) memset(g_briefingTitles[s], 0, FM_BRIEFING_TITLE_BYTES);
        read_string(file, mine ? g_briefingTitles[s] : nullptr, FM_BRIEFING_TITLE_BYTES);
    }
    for (int s = 0; s < FM_BRIEFING_STRINGS; s++) {
        if (mine) memset(g_briefingTexts[s], 0, FM_BRIEFING_TEXT_BYTES);
        read_string(file, mine ? g_briefingTexts[s] : nullptr, FM_BRIEFING_TEXT_BYTES);
    }
}

// Steps over a briefing section, so that a load which needs none still finds a file cut short.
static void skip_briefing(KelvoVfsFile *file, const uint8_t *image)
{
    // Must step over the same bytes that read_briefing reads: block, icons, team flags, then
    // titles and texts. The last two share one length-prefixed form, so a single loop covers both.
    const int long_blocks = image[FM_HEADER + FM_HEADER_BRIEFING_SIZE] == 'b';
    skip(file, (long_blocks ? FM_BRIEFING_LONG_BYTES : FM_BRIEFING_SHORT_BYTES) +
                   FM_BRIEFING_ICONS * FM_BRIEFING_ICON_BYTES + FM_TEAMS);
    for (int s = 0; s < 2 * FM_BRIEFING_STRINGS; s++) read_string(file, nullptr, 0);
}

// ---- delays

static uint8_t legacy_delay(uint8_t v)
{
    // Three slopes that join without a step back: 3 gives 15, 4 gives 20, 179 gives 195, 180 gives
    // 196 and 255 gives 233. The result always fits a byte, and 0 stays 0.
    if (v <= 3) return (uint8_t)(5 * v);
    if (v <= 179) return (uint8_t)(v + 16);
    return (uint8_t)(v / 2 + 106);
}

static void convert(uint8_t *p) { *p = legacy_delay(*p); }

// Order types whose time value sits at +2.
static int order_time_at_2(uint8_t type)
{
    // Types 16 and 42 are left out because they keep time values at other places; the caller
    // handles them itself.
    static const uint8_t types[] = {1,  12, 13, 14, 15, 17, 18, 19, 20, 22, 23, 24, 25,
                                    29, 31, 32, 33, 34, 35, 36, 43, 44, 45, 57, 58, 61};
    for (size_t i = 0; i < sizeof types; i++)
        if (types[i] == type) return 1;
    return 0;
}

// Rewrites the delay bytes in place and must run once per load: a second pass would change them
// again, 4 becoming 20 and then 36. Since zero maps to zero, unused goals, teams and messages can
// be converted along with the used ones.
void FrontendMission_ConvertLegacyDelayValues(uint8_t *image)
{
    int groups = get16(image + FM_GROUP_COUNT);
    if (groups > FM_MAX_GROUPS) groups = FM_MAX_GROUPS;
    for (int g = 0; g < groups; g++) {
        uint8_t *group = image + FM_GROUPS + (size_t)g * FM_GROUP_BYTES;
        for (int o = 0; o < 16; o++) {
            uint8_t *order = group + FM_GROUP_ORDERS + o * FM_ORDER_BYTES;
            const uint8_t type = order[0];
            if (type > 61) continue;
            if (order_time_at_2(type)) convert(order + 2);
            if (type == 42) convert(order + 3);
            // This type carries two time values, at +2 and +4.
            if (type == 16) {
                convert(order + 2);
                convert(order + 4);
            }
        }
        // The group's eight delay bytes lie 80 bytes apart.
        for (int d = 0; d < 8; d++) convert(group + FM_GROUP_DELAYS + 80 * d);
    }
    for (int t = 0; t < FM_TEAMS; t++) {
        for (int n = 0; n < FM_GOALS_PER_TEAM; n++)
            convert(image + FM_GOALS + ((size_t)t * FM_GOALS_PER_TEAM + n) * FM_GOAL_BYTES + FM_GOAL_DELAY);
        for (int d = 0; d < 3; d++) convert(image + FM_TEAM_RECORDS + (size_t)t * FM_TEAM_BYTES + FM_TEAM_DELAYS + d);
    }
    for (int m = 0; m < FM_MAX_MESSAGES; m++)
        convert(image + FM_MESSAGES + (size_t)m * FM_MESSAGE_BYTES + FM_MESSAGE_DELAY);
}

// ---- localisation

// A numbered key "!<letter>0B0N%2d!" whose seventh character, the blank of a one-digit number,
// becomes '0'.
static void numbered_key(char *key, size_t size, char letter, const MissionName *n, int number)
{
    // With battle 1, mission 2 and number 5 the format gives "!R0102 5!", and the blank at
    // position 6 turns into "!R010205!". A two-digit number fills that place itself and is left as
    // it is.
    snprintf(key, size, "!%c0%d0%d%2d!", letter, n->first, n->second, number);
    if (strlen(key) > 6 && key[6] == ' ') key[6] = '0';
}

static void localize(uint8_t *image, size_t offset, size_t size, const char *key)
{
    Mission_LocalizeField((char *)image + offset, size, key, 0);
}

static void append(char *out, size_t capacity, const char *text)
{
    // Text that does not fit is cut, and a full buffer takes nothing more; the result stays
    // terminated either way.
    const size_t used = strlen(out);
    if (used + 1 < capacity) snprintf(out + used, capacity - used, "%s", text);
}

// Splits the text at '$', looks up each piece under a key numbered from 1, and joins the results
// with "$$". Runs of '$' count as one separator and leading ones are dropped, so "$A$$B" gives
// pieces 1 and 2 and comes back as "A$$B" when the lookups leave them unchanged. The work buffers
// are static, so calls must not overlap.
void FrontendMission_LocalizeDelimitedText(char *text, size_t capacity, const char *mission_name, int battle,
                                           int32_t battle_number, int32_t mission_number, char letter)
{
    static char source[FM_CLOSING_TEXT_BYTES];
    static char out[FM_CLOSING_TEXT_BYTES];
    static char part[FM_CLOSING_TEXT_BYTES];
    // The text is both input and output, so it is split from a copy. The copy also limits a piece
    // to what the part buffer can hold.
    snprintf(source, sizeof source, "%s", text);
    out[0] = 0;
    int k = 0;
    const char *p = source;
    while (*p) {
        while (*p == '$') p++;
        if (!*p) break;
        const char *end = strchr(p, '$');
        const size_t length = end ? (size_t)(end - p) : strlen(p);
        memcpy(part, p, length);
        part[length] = 0;
        p += length;
        k++;
        char key[300];
        // For letter W, battle 1, mission 2 and piece 3 this makes "!W010203!"; outside battles
        // the mission name stands in place of the two numbers.
        if (battle)
            snprintf(key, sizeof key, "!%c0%d0%d0%d!", letter, battle_number, mission_number, k);
        else
            snprintf(key, sizeof key, "!%c_%s_%d!", letter, mission_name, k);
        char resolved[FM_CLOSING_TEXT_BYTES];
        Mission_ResolveKeyedText(key, part, resolved, sizeof resolved);
        if (k > 1) append(out, sizeof out, "$$");
        append(out, sizeof out, resolved);
    }
    snprintf(text, capacity, "%s", out);
}

// A closing text as a terminated copy of its field, whatever the file held.
static char *closing_text(uint8_t *image, size_t offset)
{
    // The field may be full to its last byte, and the string searches that follow need a
    // terminator inside it.
    image[offset + FM_CLOSING_TEXT_BYTES - 1] = 0;
    return (char *)image + offset;
}

// The part before the first '#' is looked up whole under the S00 key; what follows is split at '$'
// into numbered pieces. "A#B$C" therefore comes back as "A#B$$C" when nothing is replaced. The '#'
// is written even if the source had none.
static void localize_closing_s(uint8_t *image, const MissionName *n)
{
    char *text = closing_text(image, FM_CLOSING_S);
    if (!text[0]) return;
    static char rest[FM_CLOSING_TEXT_BYTES];
    char *hash = strchr(text, '#');
    rest[0] = 0;
    if (hash) {
        snprintf(rest, sizeof rest, "%s", hash + 1);
        *hash = 0;
    }
    char key[300];
    snprintf(key, sizeof key, "!%s_S00!", n->name);
    static char out[FM_CLOSING_TEXT_BYTES];
    Mission_ResolveKeyedText(key, text, out, sizeof out);
    append(out, sizeof out, "#");
    if (hash) {
        FrontendMission_LocalizeDelimitedText(rest, sizeof rest, n->name, n->battle, n->first, n->second, 'S');
        append(out, sizeof out, rest);
    }
    snprintf(text, FM_CLOSING_TEXT_BYTES, "%s", out);
}

static void localize_closing_w(uint8_t *image, const MissionName *n)
{
    char *text = closing_text(image, FM_CLOSING_W);
    if (!text[0]) return;
    FrontendMission_LocalizeDelimitedText(text, FM_CLOSING_TEXT_BYTES, n->name, n->battle, (uint8_t)n->first,
                                          (uint8_t)n->second, 'W');
}

// The layout is the reverse of the S text: numbered pieces come before the '#', and one whole text
// under the L00 key comes after it. The '$' signs directly behind the '#' are dropped, so "A$B#$C"
// comes back as "A$$B#C" when nothing is replaced.
static void localize_closing_l(uint8_t *image, const MissionName *n)
{
    char *text = closing_text(image, FM_CLOSING_L);
    if (!text[0]) return;
    static char rest[FM_CLOSING_TEXT_BYTES];
    char *hash = strchr(text, '#');
    rest[0] = 0;
    if (hash) {
        const char *after = hash + 1;
        while (*after == '$') after++;
        snprintf(rest, sizeof rest, "%s", after);
        *hash = 0;
    }
    static char out[FM_CLOSING_TEXT_BYTES];
    snprintf(out, sizeof out, "%s", text);
    FrontendMission_LocalizeDelimitedText(out, sizeof out, n->name, n->battle, (uint8_t)n->first, (uint8_t)n->second,
                                          'L');
    append(out, sizeof out, "#");
    if (rest[0]) {
        char key[300];
        snprintf(key, sizeof key, "!%s_L00!", n->name);
        static char resolved[FM_CLOSING_TEXT_BYTES];
        Mission_ResolveKeyedText(key, rest, resolved, sizeof resolved);
        append(out, sizeof out, resolved);
    }
    snprintf(text, FM_CLOSING_TEXT_BYTES, "%s", out);
}

static void localize_messages_and_teams(uint8_t *image, const MissionName *n)
{
    char key[300];
    // Every message slot is visited, whatever the mission's message count, because messages sit at
    // their own index and may leave gaps.
    for (int m = 0; m < FM_MAX_MESSAGES; m++) {
        if (n->battle)
            numbered_key(key, sizeof key, 'R', n, m + 1);
        else
            snprintf(key, sizeof key, "!R_%s_%d!", n->name, m + 1);
        localize(image, FM_MESSAGES + (size_t)m * FM_MESSAGE_BYTES, 80, key);
    }
    for (int t = 0; t < FM_TEAMS; t++) {
        const size_t team = FM_TEAM_RECORDS + (size_t)t * FM_TEAM_BYTES;
        snprintf(key, sizeof key, "!%s_G%d!", n->name, t + 1);
        localize(image, team, FM_TEAM_NAME_BYTES, key);
        // These keys hold no team number, so the same six keys serve each team. The piece number
        // stays a single digit, which is why the blank-filling helper is not needed here.
        for (int k = 0; k < 6; k++) {
            if (n->battle)
                snprintf(key, sizeof key, "!M0%d0%d0%d!", n->first, n->second, k + 1);
            else
                snprintf(key, sizeof key, "!M_%s_%d!", n->name, k + 1);
            localize(image, team + FM_TEAM_TEXTS + (size_t)k * FM_TEXT_BYTES, FM_TEXT_BYTES, key);
        }
    }
}

static void localize_goal_texts(uint8_t *image, const MissionName *n, int groups)
{
    char key[300];
    for (int f = 0; f < groups; f++)
        for (int k = 0; k < FM_GROUP_GOAL_TEXTS; k++) {
            // Key numbers count from 1 while the image counts from 0: the first text of the third
            // group uses "O3_1".
            snprintf(key, sizeof key, "!%s_O%d_%d!", n->name, f + 1, k + 1);
            localize(image, FM_GROUP_GOAL_TEXT + ((size_t)f * FM_GROUP_GOAL_TEXTS + k) * FM_TEXT_BYTES, FM_TEXT_BYTES,
                     key);
        }
    for (int t = 0; t < FM_TEAMS; t++)
        for (int k = 0; k < FM_GLOBAL_GOAL_TEXTS; k++) {
            snprintf(key, sizeof key, "!%s_C%d_%d!", n->name, t + 1, k + 1);
            localize(image, FM_GLOBAL_GOAL_TEXT + ((size_t)t * FM_GLOBAL_GOAL_TEXTS + k) * FM_TEXT_BYTES, FM_TEXT_BYTES,
                     key);
        }
}

static void localize_header(uint8_t *image, const MissionName *n)
{
    const size_t h = FM_HEADER;
    char key[300];
    for (int i = 0; i < 4; i++) {
        snprintf(key, sizeof key, "!%s_N%d!", n->name, i + 1);
        localize(image, h + FM_HEADER_NAMES + 20 * (size_t)i, 20, key);
    }
    for (int i = 0; i < 4; i++) {
        snprintf(key, sizeof key, "!%s_I%d!", n->name, i + 1);
        localize(image, h + FM_HEADER_REGION_NAMES + 132 * (size_t)i, FM_TEXT_BYTES, key);
    }
    // Each 87-byte entry holds a text and a 20-byte field at +66; in this table both are looked up
    // under the same key.
    for (int i = 0; i < 32; i++) {
        const size_t entry = h + FM_HEADER_ENTRIES_S + 87 * (size_t)i;
        snprintf(key, sizeof key, "!%s_S%d!", n->name, i + 1);
        localize(image, entry, FM_TEXT_BYTES, key);
        localize(image, entry + 66, 20, key);
    }
    // Here the field at +66 has a Q key of its own, while the text in front of it uses an S key.
    for (int i = 0; i < 40; i++) {
        const size_t entry = h + FM_HEADER_ENTRIES_Q + 87 * (size_t)i;
        snprintf(key, sizeof key, "!%s_S%d!", n->name, i + 1);
        localize(image, entry, FM_TEXT_BYTES, key);
        snprintf(key, sizeof key, "!%s_Q%d!", n->name, i + 1);
        localize(image, entry + 66, 20, key);
    }
    for (int i = 0; i < 16; i++) {
        snprintf(key, sizeof key, "!%s_X%d!", n->name, i + 1);
        localize(image, h + FM_HEADER_ENTRIES_X + 140 * (size_t)i, FM_TEXT_BYTES, key);
    }
}

static void localize_groups(uint8_t *image, const MissionName *n, int groups)
{
    // Each row gives a field's offset in the group record, its size, and the number that ends its
    // key. The numbers are not consecutive, so they are stored instead of being taken from the
    // row's position: the field at 40 in the first group uses "F1_3".
    static const struct {
        uint16_t offset, size;
        uint8_t number;
    } texts[] = {{0, 20, 1}, {40, 20, 3}, {60, 20, 4}, {80, 25, 5}, {3581, 20, 6}};
    char key[300];
    for (int f = 0; f < groups; f++)
        for (int k = 0; k < FM_ORDER_TEXTS; k++) {
            snprintf(key, sizeof key, "!%s_A%d_%d!", n->name, f + 1, k + 1);
            localize(image, FM_ORDER_TEXT + ((size_t)f * FM_ORDER_TEXTS + k) * FM_TEXT_BYTES, FM_TEXT_BYTES, key);
        }
    for (int f = 0; f < groups; f++)
        for (size_t t = 0; t < sizeof texts / sizeof texts[0]; t++) {
            snprintf(key, sizeof key, "!%s_F%d_%d!", n->name, f + 1, texts[t].number);
            localize(image, FM_GROUPS + (size_t)f * FM_GROUP_BYTES + texts[t].offset, texts[t].size, key);
        }
}

// Works on the global briefing strings rather than the image, so read_briefing must have run
// first. Only the title keys depend on which section was taken; the text keys do not.
static void localize_briefing(const MissionName *n, int32_t briefing_index)
{
    char key[300];
    for (int s = 0; s < FM_BRIEFING_STRINGS; s++) {
        if (n->battle)
            numbered_key(key, sizeof key, 'B', n, s + 1);
        else
            snprintf(key, sizeof key, "!B_%s_%d!", n->name, s + 1);
        Mission_LocalizeField(g_briefingTexts[s], FM_BRIEFING_TEXT_BYTES, key, 0);
    }
    for (int s = 0; s < FM_BRIEFING_STRINGS; s++) {
        snprintf(key, sizeof key, "!%s_T%d_%d!", n->name, briefing_index + 1, s + 1);
        Mission_LocalizeField(g_briefingTitles[s], FM_BRIEFING_TITLE_BYTES, key, 0);
    }
}

// The file name is parsed once and every key is built from that result, so a wrong name misdirects
// all lookups together. Without the loaded text table nothing is changed and the result is 0.
int FrontendMission_Localize(uint8_t *image, int with_briefing, int32_t briefing_index, const char *file_name)
{
    if (!Linez_IsLoaded() || !image) return 0;
    MissionName n;
    Mission_ReadLocalizationName(file_name, &n);
    int groups = get16(image + FM_GROUP_COUNT);
    if (groups > FM_MAX_GROUPS) groups = FM_MAX_GROUPS;
    localize_closing_s(image, &n);
    localize_closing_w(image, &n);
    localize_closing_l(image, &n);
    localize_messages_and_teams(image, &n);
    localize_goal_texts(image, &n, groups > 0 ? groups : 0);
    localize_header(image, &n);
    if (groups > 0) localize_groups(image, &n, groups);
    if (with_briefing) localize_briefing(&n, briefing_index);
    return 1;
}

// ---- loads

void FrontendMission_Reset(void)
{
    g_briefingPlaybackActive = 1;
    g_briefingMapCenter[0] = g_briefingMapCenter[1] = 0;
    g_briefingMapTargetCenter[0] = g_briefingMapTargetCenter[1] = 0;
    g_briefingMapScale[0] = g_briefingMapScale[1] = BRIEFING_START_SCALE;
    g_briefingMapTargetScale[0] = g_briefingMapTargetScale[1] = BRIEFING_START_SCALE;
    g_briefingTeamIndex = 0;
    g_briefingLastNarratedTextBlockIdx = BRIEFING_NO_NARRATED_TEXT;
    g_briefingTextPageNumber = 0;
    // The empty mission is zeroed except for a group count of 1 and one header word. The image may
    // not be allocated yet, in which case only the briefing state is reset.
    if (g_frontendMission) {
        memset(g_frontendMission, 0, FM_IMAGE_BYTES);
        put16(g_frontendMission + FM_GROUP_COUNT, 1);
        put16(g_frontendMission + FM_HEADER + FM_HEADER_WORD2, 1);
    }
    BriefingScript_InitDefaultScript();
    BriefingScript_ResetState();
    memset(g_briefingTitles, 0, sizeof g_briefingTitles);
    memset(g_briefingTexts, 0, sizeof g_briefingTexts);
    g_briefingTextSlotsChanged = 0;
    // Only the active flags are cleared; the rest of each marker and label keeps its old contents.
    memset(g_briefingMapFgMarkers.active, 0, sizeof g_briefingMapFgMarkers.active);
    memset(g_briefingMapLabels.active, 0, sizeof g_briefingMapLabels.active);
    g_briefingMapSourceRect = {0, 0, 510, 335};
}

// A mission cut short is not shown in part: the image goes back to the empty mission and the log
// names the file (the flight refuses the same file).
static int refused_as_cut_short(const char *path)
{
    // Ask this after the last section was read or skipped, because a file can end inside the
    // briefings with everything before them intact. The image is left all zero, so its group count
    // is 0.
    if (!cut_short) return 0;
    Kelvo_LogWarn(LOG_CHANNEL, "Frontend mission '%s' is cut short; it is not loaded", path);
    memset(g_frontendMission, 0, FM_IMAGE_BYTES);
    return 1;
}

// The open file after its format and sections; null, with the reason logged, when it cannot be.
static KelvoVfsFile *open_sections(const char *path, uint16_t *format)
{
    // On success the caller owns the open file, which stands at the first briefing section, and
    // must close it; the failures after opening close it here. The image must be allocated, which
    // both callers check first.
    KelvoVfsFile *file = Mission_OpenFile(path);
    if (!file) {
        Kelvo_LogError(LOG_CHANNEL, "Failed to open frontend mission '%s'", path);
        return nullptr;
    }
    if (!read_format(file, g_frontendMission, format)) {
        Kelvo_LogError(LOG_CHANNEL, "Unsupported frontend mission format %u in '%s'", (unsigned)*format, path);
        File_Close(file);
        return nullptr;
    }
    if (!read_sections(file, g_frontendMission)) {
        Kelvo_LogError(LOG_CHANNEL, "Frontend mission '%s' counts more flight groups or messages than it can hold",
                       path);
        File_Close(file);
        return nullptr;
    }
    return file;
}

int FrontendMission_LoadFile(const char *path)
{
    if (!g_frontendMission) return 0;
    uint16_t format = 0;
    KelvoVfsFile *file = open_sections(path, &format);
    if (!file) return 0;
    // Nothing from the briefings is kept, but both must be stepped over before the cut-short test
    // has covered the whole file.
    skip_briefing(file, g_frontendMission);
    skip_briefing(file, g_frontendMission);
    File_Close(file);
    if (refused_as_cut_short(path)) return 0;
    // read_format lets through 17 and 18 only, so this means format 17.
    if (format < 18) FrontendMission_ConvertLegacyDelayValues(g_frontendMission);
    // The keys use the selected list entry's name, not the path passed in, so the selection must
    // already point at this mission.
    if (Linez_IsLoaded())
        FrontendMission_Localize(g_frontendMission, 0, g_briefingTeamIndex, list_file_name(g_selectedMissionListIndex));
    return 1;
}

void FrontendMission_BuildSkirmishDefault(void)
{
    Skirmish_InitMissionDefaults();
    uint8_t *image = g_frontendMission;
    if (!image) return;
    image[FM_HEADER + FM_HEADER_KIND] = SKIRMISH_KIND;
    // The built mission carries the same format, block-size and group-count marks that a file load
    // would leave in the image.
    put16(image + FM_FORMAT, 18);
    image[FM_HEADER + FM_HEADER_BRIEFING_SIZE] = 'b';
    put16(image + FM_GROUP_COUNT, SKIRMISH_GROUPS);
    for (int t = 0; t < 8; t++) {
        char *name = (char *)image + FM_TEAM_RECORDS + (size_t)t * FM_TEAM_BYTES;
        memset(name, 0, FM_TEAM_NAME_BYTES);
        snprintf(name, FM_TEAM_NAME_BYTES, "%s", FrontendString_Get(STRING_FIRST_TEAM_NAME + t));
    }
    // Counted as 1 to 8 so the split never divides by zero.
    int teams = g_gameConfig.number_of_teams;
    if (teams < 1) teams = 1;
    if (teams > 8) teams = 8;
    // Groups are handed out in consecutive runs: with 4 teams each run is 16 / 4 = 4 long, so
    // groups 0 to 3 get team 0 and groups 12 to 15 get team 3.
    for (int k = 0; k < SKIRMISH_GROUPS; k++)
        image[FM_GROUPS + (size_t)k * FM_GROUP_BYTES + FM_GROUP_TEAM] = (uint8_t)(k / (SKIRMISH_GROUPS / teams));
}

// Leaves an empty string on each failure, unless the capacity is 0 and there is nothing to write
// to. A selection equal to the entry count, the mark of a mission not found, fails here.
int FrontendMission_CurrentFilePath(char *out, size_t capacity)
{
    if (!capacity) return 0;
    out[0] = 0;
    const int32_t mode = current_mode();
    if (!g_missionList || g_selectedMissionListIndex < 0 || g_selectedMissionListIndex >= g_missionCount || mode < 0 ||
        mode >= FRONTEND_MODE_FOLDERS)
        return 0;
    const int n =
        snprintf(out, capacity, "%s\\%s", g_campaignDirNames[mode], list_file_name(g_selectedMissionListIndex));
    // A cut path could name a different file, so it is refused instead of being returned
    // shortened.
    if (n < 0 || (size_t)n >= capacity) {
        out[0] = 0;
        return 0;
    }
    return 1;
}

int FrontendMission_NoticeNotLoaded(const char *path)
{
    return FrontendDialog_BeginNotice("The mission could not be loaded:", path, "Its file is missing or damaged.");
}

int FrontendMission_LoadCurrent(void)
{
    const int32_t mode = current_mode();
    MissionSetup_LoadMissionList(mode);
    if (!g_missionList) {
        g_selectedMissionListIndex = 0;
        Kelvo_LogError(LOG_CHANNEL, "Cannot load current frontend mission: mission list for directory %d is missing",
                       (int)mode);
        return 0;
    }
    // The list has to be loaded for this mode first, since the position is only meaningful within
    // it.
    g_selectedMissionListIndex = find_current(mode);
    // Skirmish is built in memory, so a mission id that is missing from the list is no failure in
    // this mode.
    if (mode == 3) {
        FrontendMission_BuildSkirmishDefault();
        return 1;
    }
    char path[160];
    if (FrontendMission_CurrentFilePath(path, sizeof path)) return FrontendMission_LoadFile(path);
    Kelvo_LogError(LOG_CHANNEL, "Cannot load current frontend mission: mission id %d not found in directory %d",
                   (int)current_mission_id(mode), (int)mode);
    return 0;
}

// Unlike FrontendMission_LoadCurrent this keeps the briefing for the pilot's team, and it reads
// mode 3 from its file like the other modes.
int FrontendMission_LoadCurrentMissionData(void)
{
    const int32_t mode = current_mode();
    MissionSetup_LoadMissionList(mode);
    if (!g_missionList) {
        g_selectedMissionListIndex = 0;
        return 0;
    }
    g_selectedMissionListIndex = find_current(mode);
    char path[160];
    if (!g_frontendMission || !FrontendMission_CurrentFilePath(path, sizeof path)) return 0;
    uint16_t format = 0;
    KelvoVfsFile *file = open_sections(path, &format);
    if (!file) return 0;
    // The sections must be read in file order; the number passed is what g_briefingTeamIndex
    // becomes, and the localisation below depends on it.
    read_briefing(file, g_frontendMission, 0);
    read_briefing(file, g_frontendMission, 1);
    File_Close(file);
    if (refused_as_cut_short(path)) return 0;
    if (format < 18) FrontendMission_ConvertLegacyDelayValues(g_frontendMission);
    if (Linez_IsLoaded())
        FrontendMission_Localize(g_frontendMission, 1, g_briefingTeamIndex, list_file_name(g_selectedMissionListIndex));
    return 1;
}

// The load's result is ignored and 1 is returned regardless, so a caller cannot learn from it
// whether a mission was found. The reset comes first so that a failed load does not leave the
// previous briefing behind.
int FrontendMission_LoadForBriefing(void)
{
    FrontendMission_Reset();
    FrontendMission_LoadCurrentMissionData();
    BriefingScript_ResetState();
    return 1;
}

// ---- launch preparation

int32_t g_localPilotNetworkPlayerIndex;

static void clear_roster_for_launch(void)
{
    for (int i = 0; i < MP_ROSTER_ENTRIES; i++) {
        const int32_t id = g_mpRoster[i].networkPlayerId;
        // In session mode 2 only the first entry survives. Otherwise an entry goes when its player
        // id is no longer known to the network layer; entries with id 0 are already unused and are
        // skipped.
        const int clear = g_frontendMissionSessionMode == 2 ? i > 0 : id != 0 && !Net_FindPlayer((uint32_t)id);
        if (clear) memset(&g_mpRoster[i], 0, sizeof g_mpRoster[i]);
    }
}

// The first slot the player flies or sits in as gunner, or -1.
static int owned_slot(uint32_t id)
{
    // Callers pass a nonzero id, so slot fields left at 0 do not match. A player found in several
    // slots gets the lowest one.
    for (int s = 0; s < COMBAT_SIM_SLOTS; s++)
        if (g_combatSimSlots[s].playerId == id || g_combatSimSlots[s].gunnerPlayerId == id) return s;
    return -1;
}

static int craft_is_flyable(uint16_t craft_type)
{
    const ShipListEntry *entry = ShipList_EntryOfCraftType(craft_type);
    return entry && entry->flyable != 0;
}

// The record takes the roster entry's own index, so gaps in the roster remain gaps in the pilot
// record.
static void fill_player_record(int i, const MpRosterEntry *entry, const CombatSimSlot *slot)
{
    const size_t r = PILOT_OFFSET_ROSTER + (size_t)i * PILOT_ROSTER_ENTRY_BYTES;
    const uint32_t id = (uint32_t)entry->networkPlayerId;
    uint8_t *record = g_pilotData.bytes + r;
    // 13 bytes are cleared and at most 12 copied, so the name is terminated even when the roster
    // name fills its field.
    memset(record + 14, 0, 13);
    memcpy(record + 14, entry->pilotName, strnlen(entry->pilotName, 12));
    Pilot_SetInt(&g_pilotData, r + 28, slot->flightGroup);
    Pilot_SetInt(&g_pilotData, r + 32, slot->gunnerPlayerId == id);
    Pilot_SetInt(&g_pilotData, r + 36, (int32_t)id);
    Pilot_SetInt(&g_pilotData, r + 40, entry->pilotRank);
    memset(record + 44, 0, 24);
    Pilot_SetInt(&g_pilotData, r + 68, 1);
    Pilot_SetInt(&g_pilotData, r + 72, slot->craftType);
    // The loadout in the order the mission start reads it: warheads, beam, countermeasure (one
    // description of this record puts the countermeasure before the beam, which would give the
    // flight's craft the slot's countermeasure as its beam).
    Pilot_SetInt(&g_pilotData, r + 76, slot->warhead);
    Pilot_SetInt(&g_pilotData, r + 80, slot->beam);
    Pilot_SetInt(&g_pilotData, r + 84, slot->countermeasure);
    Pilot_SetInt(&g_pilotData, r + 88, slot->craftCount);
    // When the goal type is set in mode 3, a flyable craft gets 99 waves in place of the slot's
    // own number; other craft keep theirs.
    const int unlimited = g_gameConfig.goaltype && current_mode() == 3 && craft_is_flyable(slot->craftType);
    Pilot_SetInt(&g_pilotData, r + 92, unlimited ? 99 : slot->extraWaves);
    Pilot_SetInt(&g_pilotData, r + 96, 0);
    // Stays at the 0 set by FrontendMission_InitPlayerState when the local player has no slot.
    if (id == Net_GetLocalPlayerId()) g_localPilotNetworkPlayerIndex = i;
}

static int32_t region_count(void)
{
    int groups = g_frontendMission ? get16(g_frontendMission + FM_GROUP_COUNT) : 0;
    if (groups > FM_MAX_GROUPS) groups = FM_MAX_GROUPS;
    int largest = 0;
    for (int g = 0; g < groups; g++) {
        const int region = g_frontendMission[FM_GROUPS + (size_t)g * FM_GROUP_BYTES + FM_GROUP_REGION];
        if (region > largest) largest = region;
    }
    // Regions are numbered from 0: a largest region of 3 gives 5, and no groups or no mission
    // gives 2.
    return largest + 2;
}

static void write_session_fields(void)
{
    const int kind = g_frontendMission ? g_frontendMission[FM_HEADER + FM_HEADER_KIND] : 0;
    const int32_t tour = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG);
    const int32_t mode = current_mode();
    const int32_t id = current_mission_id(mode);
    const int single = g_frontendMissionSessionMode == 2;
    // A nonzero tour flag selects context 3 for kind 7 and context 0 for other kinds; without it
    // the index is 2.
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_SESSION_CONTEXT_INDEX, kind == 7 ? (tour ? 3 : 2) : (tour ? 0 : 2));
    g_pilotData.bytes[PILOT_OFFSET_FAMILY_BASE] = kind == 7 && id <= 6;
    // Only kind 0 uses the offset: mission id 60 gives 2, and session mode 2 gives -1. That last
    // case then returns before any context is written.
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_BATTLE_OFFSET, kind == 0 ? (single ? -1 : id - 58) : 0);
    if (kind == 0 && single) return;
    // Session mode 2 writes context 0, the others context 2.
    const size_t context = PILOT_OFFSET_SESSION_CONTEXTS + (size_t)(single ? 0 : 2) * PILOT_SESSION_CONTEXT_BYTES;
    Pilot_SetInt(&g_pilotData, context, Pilot_GetInt(&g_pilotData, PILOT_OFFSET_TEAM));
    Pilot_SetInt(&g_pilotData, context + 4, mode);
    if (single) {
        if (mode >= 0 && mode <= 6) Pilot_SetInt(&g_pilotData, context + 8 + 4 * (size_t)mode, id);
    } else {
        // The 28 bytes are the seven 4-byte mission ids of modes 0 to 6; the single case stores
        // just the current mode's id.
        memcpy(g_pilotData.bytes + context + 8, g_pilotData.bytes + PILOT_OFFSET_MODE_MISSIONS, 28);
        Pilot_SetInt(&g_pilotData, context + 68, Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CONTEXT_VALUE));
    }
    // Context 2 is left out because its value at +68 may have just been written.
    const int cleared[] = {0, 1, 3};
    for (int c = 0; c < 3; c++)
        Pilot_SetInt(&g_pilotData,
                     PILOT_OFFSET_SESSION_CONTEXTS + (size_t)cleared[c] * PILOT_SESSION_CONTEXT_BYTES + 68, 0);
}

// The order matters: departed players leave the roster first so that they get no record, and the
// old data is cleared before new records are written. The result is that of the final peer-slot
// compaction.
int FrontendMission_InitPlayerState(void)
{
    clear_roster_for_launch();
    // Both ends of each range are inclusive, hence the + 1: 20234 to 23437 is 3204 bytes.
    memset(g_pilotData.bytes + 20234, 0, 23437 - 20234 + 1);
    memset(g_pilotData.bytes + 24206, 0, 44281 - 24206 + 1);
    memset(g_pilotData.bytes + 70242, 0, 70521 - 70242 + 1);
    g_localPilotNetworkPlayerIndex = 0;
    for (int i = 0; i < MP_ROSTER_ENTRIES; i++) {
        const MpRosterEntry entry = g_mpRoster[i];
        if (!entry.networkPlayerId) continue;
        // A player who neither flies nor guns in a slot gets no record.
        const int s = owned_slot((uint32_t)entry.networkPlayerId);
        if (s >= 0) fill_player_record(i, &entry, &g_combatSimSlots[s]);
    }
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_REGION_COUNT, region_count());
    write_session_fields();
    return NetSession_CompactReliablePeerSlotsForRoster();
}
