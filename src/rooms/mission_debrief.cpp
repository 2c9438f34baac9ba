/*
 * Turns the pilot record a flight leaves behind into the debriefing's results, reads the matching
 * texts from the mission file and acts on two dialogs' answers. MissionDebrief_Prepare caches the
 * mission kind in s_kind, marks and sorts the teams, gives unfinished teams placing times, then
 * sorts the players and ranks the kills. The comparison functions read s_kind and the pilot record
 * directly, so moving a step can change the placings. MissionDebrief_BuildText finds the file and
 * hands a block of its tail to MissionDebrief_ReadTextBlock, which cuts it into keyed paragraphs.
 */
#include "rooms/mission_debrief.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "audio/frontend_wave_stream.h"
#include "combat_sim/mission_setup.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_dialog.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_screen.h"
#include "gamedata/linez.h"
#include "gamedata/pilot.h"
#include "gamedata/string_table.h"
#include "host/runtime/file_io.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "platform/kelvo.h"
#include "rooms/concourse.h"
#include "rooms/flight_handover.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_net.h"
#include "rooms/frontend_sidebar.h"
#include "rooms/mission_debrief_room.h"
#include "rooms/room_strings.h"
#include "rooms/rooms.h"

// Undecided until the first MissionDebrief_Prepare, which starts from 1 instead.
int32_t g_missionOutcome = 2;
int32_t g_debriefTeamHasPlayer[DEBRIEF_TEAMS];
int32_t g_debriefActiveTeamCount;
int32_t g_debriefSortedTeamIds[DEBRIEF_TEAMS];
int32_t g_debriefLocalTeamRankIndex;
int32_t g_debriefSortedPlayerIds[DEBRIEF_PLAYERS];
int32_t g_debriefKillsOnRankIds[DEBRIEF_RANKING_ENTRIES];
int32_t g_debriefKillsFromRankIds[DEBRIEF_RANKING_ENTRIES];
int32_t g_debriefRankByPilot;
int32_t g_debriefTarnholdTourOutcomePending;

enum { MISSION_DEBRIEF_STRINGS(ROOM_STRING_NAME) };

enum {
    // Distances back from the end of the file. The success block starts 12,288 bytes before the
    // end and is 4,096 long, so the failure block at 8,192 follows it directly.
    TAIL_BYTES = 12288,
    FAILURE_TAIL_BYTES = 8192,
    TEXT_FORMAT = 18,
    MODE_COMBAT = 2,
    KIND_SKIRMISH_SPLIT = 4,
    KIND_FAMILY = 7,
    CODE_HIGHLIGHT = 6,
    CODE_NORMAL = 1,
};

// ---- Records

int32_t MissionDebrief_HeaderByte(size_t offset)
{
    // A 0 can be a stored value, a missing image or an offset past the header. Kind 0 is a real
    // kind, so callers cannot tell these apart.
    return g_frontendMission && offset < FM_HEADER_BYTES ? g_frontendMission[FM_HEADER + offset] : 0;
}

int32_t MissionDebrief_MissionKind(void) { return MissionDebrief_HeaderByte(DEBRIEF_HEADER_KIND); }

int32_t MissionDebrief_GroupCount(void)
{
    if (!g_frontendMission) return 0;
    // The count sits at a byte offset that need not be aligned for a 16-bit read, hence the
    // memcpy. It is then clamped, so -1 gives 0 and 300 gives 192, which keeps the group checks
    // below inside the image.
    int16_t n;
    memcpy(&n, g_frontendMission + FM_GROUP_COUNT, sizeof n);
    return n < 0 ? 0 : n > (int16_t)FM_MAX_GROUPS ? (int32_t)FM_MAX_GROUPS : n;
}

// Checks the group but not the field, which has to be an offset inside one group record.
static int32_t group_byte(int32_t group, size_t field)
{
    if (group < 0 || group >= MissionDebrief_GroupCount()) return 0;
    return g_frontendMission[FM_GROUPS + (size_t)group * FM_GROUP_BYTES + field];
}

int32_t MissionDebrief_GroupTeam(int32_t group)
{
    // group_byte answers 0 for a bad group, and 0 is also a valid team, so the range is tested
    // here first to give -1.
    if (group < 0 || group >= MissionDebrief_GroupCount()) return -1;
    const int32_t team = group_byte(group, FM_GROUP_TEAM);
    return team < DEBRIEF_TEAMS ? team : -1;
}

int32_t MissionDebrief_PlayerInt(int32_t player, size_t field)
{
    if (player < 0 || player >= DEBRIEF_PLAYERS) return 0;
    return Pilot_GetInt(&g_pilotData, PILOT_OFFSET_ROSTER + (size_t)player * PILOT_ROSTER_ENTRY_BYTES + field);
}

int MissionDebrief_IsPlayerUsed(int32_t player)
{
    // The network id is tested first because a zeroed entry would name group 0, which can be a
    // real group of the mission.
    if (player < 0 || player >= DEBRIEF_PLAYERS || MissionDebrief_PlayerInt(player, PILOT_ROSTER_NET_ID) == 0) return 0;
    return MissionDebrief_GroupTeam(MissionDebrief_PlayerInt(player, PILOT_ROSTER_GROUP)) >= 0;
}

int32_t MissionDebrief_PlayerTeam(int32_t player)
{
    if (!MissionDebrief_IsPlayerUsed(player)) return -1;
    return MissionDebrief_GroupTeam(MissionDebrief_PlayerInt(player, PILOT_ROSTER_GROUP));
}

int32_t MissionDebrief_TeamInt(int32_t team, size_t field)
{
    // A team of -1, as given for an unused player, reads as 0: not won, no score, no time.
    if (team < 0 || team >= DEBRIEF_TEAMS) return 0;
    return Pilot_GetInt(&g_pilotData, PILOT_OFFSET_TEAM_RECORDS + (size_t)team * PILOT_TEAM_RECORD_BYTES + field);
}

static void set_team_int(int32_t team, size_t field, int32_t value)
{
    if (team >= 0 && team < DEBRIEF_TEAMS)
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_TEAM_RECORDS + (size_t)team * PILOT_TEAM_RECORD_BYTES + field, value);
}

static int32_t team_score(int32_t t) { return MissionDebrief_TeamInt(t, PILOT_TEAM_SCORE); }
static int32_t team_won(int32_t t) { return MissionDebrief_TeamInt(t, PILOT_TEAM_WON); }
static int32_t team_time(int32_t t) { return MissionDebrief_TeamInt(t, PILOT_TEAM_FINISH_TIME); }

// ---- Ordered insertion: the carried entry takes every place it goes before, ties keep order

typedef int (*GoesBeforeFn)(int32_t candidate, int32_t placed);

// Expects a list filled with -1 from the end of its entries on. With scores 30 and 10 placed and
// 20 inserted, 30 stays, 20 takes the second place, and the displaced 10 is carried on to the
// first -1. A carried entry that ties with a placed one moves past it. Whatever is still carried
// after the last slot is dropped, so a full ranking does not grow.
static void insert_ordered(int32_t *list, int32_t capacity, int32_t entry, GoesBeforeFn goes_before)
{
    int32_t carried = entry;
    for (int32_t i = 0; i < capacity; i++) {
        if (list[i] < 0) {
            list[i] = carried;
            return;
        }
        if (goes_before(carried, list[i])) {
            const int32_t displaced = list[i];
            list[i] = carried;
            carried = displaced;
        }
    }
}

// The comparison functions take just two entries, so they find the mission kind here. It has to be
// set before the first insertion.
static int32_t s_kind;

static int team_goes_before(int32_t a, int32_t b)
{
    if (s_kind == 2 || (s_kind == 4 && g_gameConfig.goaltype)) return team_score(a) > team_score(b);
    // In kind 0 the shorter time leads. A winner goes ahead of a team that has not won, but
    // against a placed winner the time alone counts: won at 250 goes before won at 300.
    if (s_kind == 0) {
        if (team_won(b)) return team_time(a) < team_time(b);
        return team_won(a) ? 1 : team_time(a) < team_time(b);
    }
    // Both flags are reduced to 0 or 1 before they are compared, so two different non-zero values
    // still count as the same result.
    if ((team_won(a) != 0) != (team_won(b) != 0)) return team_won(a) != 0;
    return team_score(a) > team_score(b);
}

// The team's result weighs more than the player's own score: a winner with 10 points stands before
// a loser with 90. In kind 0 team mates share one time and therefore tie.
static int player_goes_before(int32_t a, int32_t b)
{
    const int32_t ta = MissionDebrief_PlayerTeam(a), tb = MissionDebrief_PlayerTeam(b);
    if ((team_won(ta) != 0) != (team_won(tb) != 0)) return team_won(ta) != 0;
    if (s_kind == 0) return team_time(ta) < team_time(tb);
    return MissionDebrief_PlayerInt(a, PILOT_ROSTER_SCORE) > MissionDebrief_PlayerInt(b, PILOT_ROSTER_SCORE);
}

// Credits of a ranking entry: per-player record or 8 + flight group.
static void entry_credits(int32_t entry, int losses, int32_t *full, int32_t *half)
{
    size_t f, h;
    if (entry < DEBRIEF_PLAYERS) {
        f = losses ? PILOT_OFFSET_LOSSES_TO_PLAYER : PILOT_OFFSET_KILLS_ON_PLAYER;
        h = losses ? PILOT_OFFSET_LOSSES_TO_PLAYER_HALF : PILOT_OFFSET_KILLS_ON_PLAYER_HALF;
    } else {
        // Entries from 8 on are flight groups: entry 11 becomes group 3, read at byte 12 of the
        // group arrays.
        entry -= DEBRIEF_PLAYERS;
        f = losses ? PILOT_OFFSET_LOSSES_TO_GROUP : PILOT_OFFSET_KILLS_ON_GROUP;
        h = losses ? PILOT_OFFSET_LOSSES_TO_GROUP_HALF : PILOT_OFFSET_KILLS_ON_GROUP_HALF;
    }
    *full = Pilot_GetInt(&g_pilotData, f + 4 * (size_t)entry);
    *half = Pilot_GetInt(&g_pilotData, h + 4 * (size_t)entry);
}

// When set, equal full credits are settled by the half credits, so 3 full and 2 half go before 3
// full and 1 half. When 0, such entries tie.
static int s_compare_half;

static int credits_go_before(int32_t a, int32_t b, int losses)
{
    int32_t fa, ha, fb, hb;
    entry_credits(a, losses, &fa, &ha);
    entry_credits(b, losses, &fb, &hb);
    if (fa != fb || !s_compare_half) return fa > fb;
    return ha > hb;
}

// These two fix the losses flag, since insert_ordered passes nothing but the two entries.
static int kills_go_before(int32_t a, int32_t b) { return credits_go_before(a, b, 0); }
static int losses_go_before(int32_t a, int32_t b) { return credits_go_before(a, b, 1); }

// ---- Preparation, in its steps

static void mark_teams(void)
{
    memset(g_debriefTeamHasPlayer, 0, sizeof g_debriefTeamHasPlayer);
    // Kind 4 counts a team as present when one of its groups is flagged for a player, whether or
    // not the roster has anyone in it. Other kinds go by the used roster entries, whose team is
    // known to be 0 to 9 and so can index the array.
    if (s_kind == 4) {
        for (int32_t f = 0; f < MissionDebrief_GroupCount(); f++)
            if (group_byte(f, FM_GROUP_PLAYER) && MissionDebrief_GroupTeam(f) >= 0)
                g_debriefTeamHasPlayer[MissionDebrief_GroupTeam(f)] = 1;
    } else {
        for (int32_t p = 0; p < DEBRIEF_PLAYERS; p++)
            if (MissionDebrief_IsPlayerUsed(p)) g_debriefTeamHasPlayer[MissionDebrief_PlayerTeam(p)] = 1;
    }
    g_debriefActiveTeamCount = 0;
    // The marks are strictly 0 or 1, so their sum is the number of teams.
    for (int32_t t = 0; t < DEBRIEF_TEAMS; t++) g_debriefActiveTeamCount += g_debriefTeamHasPlayer[t];
}

// Replaces the shared "no finish time" with times that tell the unfinished teams apart, walking
// them in their sorted order without sorting again. The first gets 215,991. If it has no score, h
// is 8 and the next one gets 215,999 - 8 = 215,991 as well, which makes them share a place. If it
// has a score, h is 7 and the next one gets 215,992.
static void place_unfinished_teams(void)
{
    int found = 0;
    int32_t h = 0, s = 0;
    for (int32_t i = 0; i < DEBRIEF_TEAMS && g_debriefSortedTeamIds[i] >= 0; i++) {
        const int32_t t = g_debriefSortedTeamIds[i];
        if (!g_debriefTeamHasPlayer[t] || team_time(t) != DEBRIEF_NO_FINISH_TIME) continue;
        if (!found) {
            found = 1;
            set_team_int(t, PILOT_TEAM_FINISH_TIME, DEBRIEF_FIRST_PLACING_TIME);
            h = team_score(t) > 0 ? 7 : 8;
            s = team_score(t) > 0 ? team_score(t) : 0;
            continue;
        }
        set_team_int(t, PILOT_TEAM_FINISH_TIME, DEBRIEF_NO_FINISH_TIME - h);
        // h shrinks after this team's time is written, so a higher score moves the teams that
        // follow, not this one.
        if (team_score(t) > s) {
            h--;
            s = team_score(t);
        }
    }
}

static void rank_kills(void)
{
    s_compare_half = 0;
    for (int32_t p = 0; p < DEBRIEF_PLAYERS; p++) {
        if (!MissionDebrief_IsPlayerUsed(p)) continue;
        insert_ordered(g_debriefKillsOnRankIds, DEBRIEF_RANKING_ENTRIES, p, kills_go_before);
        insert_ordered(g_debriefKillsFromRankIds, DEBRIEF_RANKING_ENTRIES, p, losses_go_before);
    }
    // Flight groups are ranked beside the players in kind 2 alone; other kinds stop with player
    // entries in both lists.
    if (s_kind != 2) return;
    s_compare_half = 1;
    for (int32_t f = 0; f < MissionDebrief_GroupCount(); f++) {
        if (!group_byte(f, FM_GROUP_PLAYER)) continue;
        int flown_by_player = 0;
        // A group flown by a used player already stands in the lists as that player's entry, so it
        // is skipped to keep it from being ranked twice.
        for (int32_t p = 0; p < DEBRIEF_PLAYERS; p++)
            if (MissionDebrief_IsPlayerUsed(p) && MissionDebrief_PlayerInt(p, PILOT_ROSTER_GROUP) == f)
                flown_by_player = 1;
        if (flown_by_player) continue;
        insert_ordered(g_debriefKillsOnRankIds, DEBRIEF_RANKING_ENTRIES, DEBRIEF_PLAYERS + f, kills_go_before);
        insert_ordered(g_debriefKillsFromRankIds, DEBRIEF_RANKING_ENTRIES, DEBRIEF_PLAYERS + f, losses_go_before);
    }
}

// Exactly one winning team settles it for the local team. With no winner or several, fewer than
// two network players means failed, and kinds other than 0 stay undecided at 2.
static int32_t decide_outcome(void)
{
    const int32_t local = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_TEAM);
    int32_t winners = 0;
    for (int32_t t = 0; t < DEBRIEF_TEAMS; t++) winners += team_won(t) == 1;
    if (winners == 1) return team_won(local) != 0;
    if (Net_GetPlayerCount() < 2) return 0;
    if (s_kind != 0) return 2;
    // Kind 0 with no single winner: the local team must share the best time and also be marked as
    // won. Two winners tied at 300 seconds both get 1; a winner at 310 behind one at 300 gets 0.
    if (g_debriefSortedTeamIds[0] < 0 || team_time(local) != team_time(g_debriefSortedTeamIds[0])) return 0;
    return team_won(local) == 1;
}

int MissionDebrief_Prepare(void)
{
    s_kind = MissionDebrief_MissionKind();
    g_debriefLocalTeamRankIndex = 0;
    // This value stands when decide_outcome is not reached, which is the case for kind 2 and for a
    // non-zero goal mode.
    g_missionOutcome = 1;
    mark_teams();
    // A time of 0 means none was recorded. Left as 0 it would beat every real time in the sort
    // below, so it becomes 215,999 first.
    if (s_kind == 0)
        for (int32_t t = 0; t < DEBRIEF_TEAMS; t++)
            if (g_debriefTeamHasPlayer[t] && team_time(t) == 0)
                set_team_int(t, PILOT_TEAM_FINISH_TIME, DEBRIEF_NO_FINISH_TIME);
    // Bytes of 0xFF make each 32-bit entry -1, the end mark insert_ordered looks for.
    memset(g_debriefSortedTeamIds, 0xFF, sizeof g_debriefSortedTeamIds);
    memset(g_debriefSortedPlayerIds, 0xFF, sizeof g_debriefSortedPlayerIds);
    memset(g_debriefKillsOnRankIds, 0xFF, sizeof g_debriefKillsOnRankIds);
    memset(g_debriefKillsFromRankIds, 0xFF, sizeof g_debriefKillsFromRankIds);
    for (int32_t t = 0; t < DEBRIEF_TEAMS; t++)
        if (g_debriefTeamHasPlayer[t]) insert_ordered(g_debriefSortedTeamIds, DEBRIEF_TEAMS, t, team_goes_before);
    const int32_t local = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_TEAM);
    // The index stays 0 when the local team is not in the list. The test for >= 0 keeps a local
    // value of -1 from matching an empty slot.
    for (int32_t i = 0; i < DEBRIEF_TEAMS; i++)
        if (g_debriefSortedTeamIds[i] >= 0 && g_debriefSortedTeamIds[i] == local) {
            g_debriefLocalTeamRankIndex = i;
            break;
        }
    // Needs the sorted teams, and has to come before the players are sorted because
    // player_goes_before compares the times it writes.
    place_unfinished_teams();
    for (int32_t p = 0; p < DEBRIEF_PLAYERS; p++)
        if (MissionDebrief_IsPlayerUsed(p))
            insert_ordered(g_debriefSortedPlayerIds, DEBRIEF_PLAYERS, p, player_goes_before);
    rank_kills();
    if (s_kind == 2) {
        g_debriefRankByPilot = 1;
        // One team with a count above 1 is enough to switch kind 2 from placing pilots to placing
        // teams.
        for (int32_t t = 0; t < g_teamCount && t < DEBRIEF_TEAMS; t++)
            if (g_teamFgCountScratch[t] > 1) g_debriefRankByPilot = 0;
        return 1;
    }
    g_debriefRankByPilot = s_kind == 0;
    if (!MissionDebrief_HeaderByte(DEBRIEF_HEADER_GOAL_MODE)) g_missionOutcome = decide_outcome();
    if (g_missionOutcome == 1 && s_kind == KIND_FAMILY) Pilot_SetInt(&g_pilotData, PILOT_OFFSET_AWARD_NOTICE, 1);
    return 1;
}

// ---- Texts

int32_t MissionDebrief_FindListEntry(int32_t mission_id)
{
    // With duplicate ids the first entry wins; a list that is not loaded gives -1.
    for (int32_t i = 0; g_missionList && i < g_missionCount; i++)
        if (g_missionList[i].missionId == mission_id) return i;
    return -1;
}

static void append_bounded(char *out, const char *text)
{
    // Expects a terminated buffer of 4,096 bytes. At most 4,095 characters are kept, and longer
    // text is cut without notice.
    size_t n = strlen(out);
    while (*text && n + 1 < DEBRIEF_TEXT_BYTES) out[n++] = *text++;
    out[n] = 0;
}

// Key and paragraph together; the dictionary's text when it holds the key, else the paragraph.
static void append_resolved(char *out, const char *key, const char *paragraph, size_t length)
{
    // Shared by successive calls, which works because the resolved text is copied out before the
    // function returns.
    static char keyed[DEBRIEF_TEXT_BYTES + 32];
    const size_t k = strlen(key);
    memcpy(keyed, key, k);
    memcpy(keyed + k, paragraph, length);
    keyed[k + length] = 0;
    append_bounded(out, Linez_ResolveString(keyed));
}

// Paragraphs between runs of '$' up to the end, each under its numbered key; joined by "$$".
static void append_paragraphs(char *out, const char *block, size_t end, char letter, int32_t battle, int32_t mission)
{
    size_t pos = 0;
    // "A$$B" yields A under number 1 and B under number 2, joined again by "$$". For letter W,
    // battle 2 and mission 3 the first key is "!W020301!"; the zeros are literal. A trailing '$'
    // leads to one more lookup with an empty paragraph.
    for (int32_t i = 1;; i++) {
        while (pos < end && block[pos] == '$') pos++;
        const size_t start = pos;
        while (pos < end && block[pos] && block[pos] != '$') pos++;
        char key[48];
        snprintf(key, sizeof key, "!%c0%d0%d0%d!", letter, (int)(uint8_t)battle, (int)(uint8_t)mission, (int)i);
        append_resolved(out, key, block + start, pos - start);
        if (pos >= end || block[pos] != '$') return;
        append_bounded(out, "$$");
    }
}

void MissionDebrief_ApplyHighlights(char *text)
{
    for (char *p = text; *p; p++) {
        if (*p != '[') continue;
        *p = CODE_HIGHLIGHT;
        char *close = strchr(p + 1, ']');
        // Without a closing bracket the highlight code stays in place and the text has no switch
        // back to normal.
        if (!close) continue;
        // A closing bracket at the very end becomes the normal code itself, so the text keeps its end.
        if (!close[1]) {
            *close = CODE_NORMAL;
        } else {
            // The text is edited in place and cannot grow, so the next character moves into the
            // bracket's place: "[AB] C" becomes code 6, "AB", a space, code 1, "C".
            close[0] = close[1];
            close[1] = CODE_NORMAL;
        }
    }
}

void MissionDebrief_ReadTextBlock(const uint8_t *data, size_t size, int32_t success, int32_t battle, int32_t mission,
                                  const char *base_name, char *text, char *hints)
{
    if (!text || !hints) return;
    text[0] = hints[0] = 0;
    // A private copy, zeroed and closed with a 0 in its last byte, lets the string functions run
    // on data that is short or has no terminator.
    static char block[DEBRIEF_TEXT_BYTES];
    memset(block, 0, sizeof block);
    if (data) memcpy(block, data, size < sizeof block ? size : sizeof block);
    block[DEBRIEF_TEXT_BYTES - 1] = 0;
    if (!block[0]) return;
    if (success) {
        append_paragraphs(text, block, strlen(block), 'W', battle, mission);
    } else {
        // The failure block holds the text, a '#', then the hints. In "Lost#$Try again" the '#'
        // becomes 0, end is 4, and pos starts at 5 and skips the '$', so the hints are "Try
        // again".
        char *hash = strchr(block, '#');
        if (hash) *hash = 0;
        const size_t end = strlen(block);
        append_paragraphs(text, block, end, 'L', battle, mission);
        // Without a '#' this is the byte after the terminator, and a 0 there leaves the hints
        // empty. A text that fills the block puts pos at 4,096, which the range test stops.
        size_t pos = end + 1;
        if (pos < DEBRIEF_TEXT_BYTES && block[pos]) {
            while (pos < DEBRIEF_TEXT_BYTES && block[pos] == '$') pos++;
            const size_t start = pos < DEBRIEF_TEXT_BYTES ? pos : DEBRIEF_TEXT_BYTES - 1;
            char key[96];
            snprintf(key, sizeof key, "!%s_L00!", base_name ? base_name : "");
            append_resolved(hints, key, block + start, strlen(block + start));
        }
    }
    // Done last, so brackets in dictionary texts are turned into codes too.
    MissionDebrief_ApplyHighlights(text);
    MissionDebrief_ApplyHighlights(hints);
}

void MissionDebrief_BuildText(char *text, char *hints, int32_t success)
{
    if (!text || !hints) return;
    // Emptied before the first early return, so a missing list, entry or file leaves two empty
    // strings instead of old text.
    text[0] = hints[0] = 0;
    const int32_t mode = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE);
    if (!g_missionList || mode < 0 || mode >= FRONTEND_MODE_FOLDERS) return;
    const int32_t found =
        MissionDebrief_FindListEntry(Pilot_GetInt(&g_pilotData, PILOT_OFFSET_MODE_MISSIONS + 4 * (size_t)mode));
    if (found < 0) return;
    char name[MISSION_LIST_FILE_NAME_BYTES + 1];
    Kelvo_CopyString(name, sizeof name, g_missionList[found].fileName);
    char path[160];
    snprintf(path, sizeof path, "%s\\%s", g_campaignDirNames[mode], name);
    KelvoVfsFile *file = File_Open(0, path, "rb");
    if (!file) return;
    char base[MISSION_LIST_FILE_NAME_BYTES + 1];
    snprintf(base, sizeof base, "%s", name);
    char *dot = strrchr(base, '.');
    if (dot) *dot = 0;
    // The characters are read just to step over them: a name like "ab2c3" gives battle 2 and
    // mission 3.
    char c0, c1, c2;
    int battle = 0, mission = 0;
    // A name that does not read as "xxBxM" keys its texts as battle and mission 0.
    if (sscanf(name, "%c%c%d%c%d", &c0, &c1, &battle, &c2, &mission) < 5) mission = 0;
    uint16_t format = 0;
    const int32_t size = File_GetSize(file);
    const int32_t back = success ? TAIL_BYTES : FAILURE_TAIL_BYTES;
    // The size test keeps the seek from going before the start of the file. A 10,000-byte file can
    // give a failure text, which needs 8,192 bytes, but no success text, which needs 12,288.
    if (mode == MODE_COMBAT || MissionDebrief_MissionKind() == KIND_SKIRMISH_SPLIT || !File_ReadWord(file, &format) ||
        format != TEXT_FORMAT || size < back) {
        File_Close(file);
        return;
    }
    static uint8_t block[DEBRIEF_TEXT_BYTES];
    memset(block, 0, sizeof block);
    File_Seek(file, size - back, SEEK_SET);
    // A short read is fine: the count goes along as the block's size and the remainder is zero.
    const uint32_t got = File_ReadPartial(file, block, sizeof block);
    File_Close(file);
    MissionDebrief_ReadTextBlock(block, got, success, battle, mission, base, text, hints);
}

// ---- Dialog answers

int MissionDebrief_IsMissionIdInRecord(int32_t mission_id)
{
    return mission_id >= 0 && mission_id < DEBRIEF_MISSION_IDS;
}

int MissionDebrief_RestorePilotKeepingTourCounter(void)
{
    if (!MissionDebrief_IsMissionIdInRecord(g_currentMissionId)) return 0;
    const size_t kept = PILOT_OFFSET_TOUR_COUNTERS + PILOT_MISSION_RECORD_BYTES * (size_t)g_currentMissionId;
    // Read before the snapshot overwrites the whole record and written back after, otherwise the
    // counter would fall back to its value at launch.
    const int32_t value = Pilot_GetInt(&g_pilotData, kept);
    g_pilotData = g_pilotDataSnapshot;
    Pilot_SetInt(&g_pilotData, kept, value);
    return 1;
}

static void go_on_to_next_tour_mission(void)
{
    const int32_t mode = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE);
    // The mode indexes an array of seven mission ids in the pilot record, so other values store
    // nothing.
    if (mode >= 0 && mode < 7)
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_MODE_MISSIONS + 4 * (size_t)mode, g_currentMissionId + 1);
    Concourse_LoadNextTourMission();
    MissionSetup_CountActiveTeams();
    MissionSetup_RebuildCombatSimSlotsFromFrontendMission();
    // Runs after the rebuild call and gives each slot that has a craft to the first roster entry;
    // empty slots are left alone.
    for (int i = 0; i < COMBAT_SIM_SLOTS; i++)
        if (g_combatSimSlots[i].craftType) g_combatSimSlots[i].playerId = (uint32_t)g_mpRoster[0].networkPlayerId;
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_TEAM, 0);
    g_skipFrontendEntryMovie = 1;
    FrontendMission_InitPlayerState();
    FrontendScreen_SetCallbacks(FlightLoading_GetReadyScreen, nullptr);
}

// A negative result means the dialog is still open and keeps the pending flag at 1. Results 0 to 2
// clear it and lead to the concourse, the next tour mission, or the same flight again from the
// restored record. Larger results change nothing.
int MissionDebrief_HandleTarnholdTourOutcomeResult(int32_t result)
{
    if (result < 0) {
        g_debriefTarnholdTourOutcomePending = 1;
        return 1;
    }
    if (result > 2) return 0;
    g_debriefTarnholdTourOutcomePending = 0;
    if (result == 0) {
        FrontendCursor_Show();
        FrontendScreen_SetCallbacks(Concourse_Update, Concourse_Exit);
    } else if (result == 1) {
        go_on_to_next_tour_mission();
    } else {
        // State 2 makes both side bars run closed and then stay hidden.
        g_frontendLeftBarAnimState = g_frontendRightBarAnimState = 2;
        MissionDebrief_RestorePilotKeepingTourCounter();
        g_debriefAction = 4;
        FrontendScreen_SetCallbacks(FlightLoading_GetReadyScreen, nullptr);
    }
    return 1;
}

// Without a mission image the header byte reads 0, so the narrator speaks then too.
static int voice_set_speaks(void) { return MissionDebrief_HeaderByte(DEBRIEF_HEADER_VOICE_SET) <= 2; }

static void play_narrator(const char *file)
{
    char path[128];
    snprintf(path, sizeof path, "wave\\frontend\\MEDALANDPROMOTION\\%s", file);
    FrontendWaveStream_PlayWaveFile(path, 0);
}

int MissionDebrief_ConfirmSkipMission(void)
{
    // The dialog polls: the opening call asks (with the narrator's line), the call after the
    // answer takes it and only then stops the line.
    int32_t answer = 0;
    if (FrontendDialog_TakeConfirmDialogResult(&answer)) {
        FrontendWaveStream_Shutdown();
        if (answer && voice_set_speaks()) {
            char file[32];
            // Picks one of five lines, G2DE005 to G2DE009.
            snprintf(file, sizeof file, "G2DE00%d.wav", 5 + rand() % 5);
            play_narrator(file);
        }
        // Answering no also returns 0, so the caller cannot tell it from a dialog that is still
        // waiting.
        return answer;
    }
    // Drawn again on each call that finds no answer. The narrator's line is tied to the call in
    // which the dialog reports that it began, so question and voice come from the same variant.
    const int variant = rand() & 1;
    const int32_t first = variant ? STRING_SKIP_QUESTION_OTHER : STRING_SKIP_QUESTION;
    char l1[FRONTEND_DIALOG_TEXT_BYTES], l2[FRONTEND_DIALOG_TEXT_BYTES], l3[FRONTEND_DIALOG_TEXT_BYTES];
    char yes[FRONTEND_DIALOG_LABEL_BYTES];
    snprintf(l1, sizeof l1, "%s", FrontendString_Get(first));
    snprintf(l2, sizeof l2, "%s", FrontendString_Get(first + 1));
    snprintf(l3, sizeof l3, "%s", FrontendString_Get(first + 2));
    snprintf(yes, sizeof yes, "%s", FrontendString_Get(STRING_YES));
    if (FrontendDialog_BeginConfirmDialog(l1, l2, l3, yes, FrontendString_Get(STRING_NO)) && voice_set_speaks())
        play_narrator(variant ? "G2DE002.wav" : "G2DE001.wav");
    return 0;
}
