// Mission texts replaced by the keyed dictionary: each key is built from the mission's name,
// the kind of text and its number; a text without an entry keeps the file's wording.
#include <stdio.h>
#include <string.h>

#include "gamedata/linez.h"
#include "mission/mission.h"

// Rewrites the texts of a loaded mission in place with wording from the string dictionary.
// Mission_ApplyStringLocalization splits the file name into a MissionName, and the localize_
// functions build from it one key per text. Fixed-size fields go through Mission_LocalizeField and
// texts held in memory handles through localize_handle; both get their wording from
// Mission_ResolveKeyedText. The mission globals must be filled beforehand, because the group count
// and the old texts are read from them.
enum { KEY_TEXT_BYTES = 512 };

// Room for a key and a whole closing text of the front end's image.
enum { KEYED_TEXT_BYTES = 4096 + 320 };

// Key and text are joined and looked up as one string, so the resolver sees the file's wording
// right behind the key. A null result gives an empty text, and a long one is cut to capacity - 1
// characters.
void Mission_ResolveKeyedText(const char *key, const char *text, char *out, size_t capacity)
{
    char key_text[KEYED_TEXT_BYTES];
    snprintf(key_text, sizeof key_text, "%s%s", key, text);
    const char *result = Linez_ResolveString(key_text);
    // Copied while key_text is still alive, so a result that points into that buffer stays
    // readable.
    snprintf(out, capacity, "%s", result ? result : "");
}

// The size must stay below KEY_TEXT_BYTES, since the local copy needs one byte more than the
// field. An empty field is left alone unless even_empty asks for its key to be looked up anyway.
void Mission_LocalizeField(char *field, size_t size, const char *key, int even_empty)
{
    if (!field[0] && !even_empty) return;
    char text[KEY_TEXT_BYTES];
    memcpy(text, field, size);
    text[size] = 0;  // a full field has no terminator of its own
    char result[KEY_TEXT_BYTES];
    // Capped at the field's own size, terminator included: a 20-byte field takes at most 19
    // characters.
    Mission_ResolveKeyedText(key, text, result, size);
    // Clearing first supplies the terminator that the copy below leaves out, and removes the tail
    // of a longer old text.
    memset(field, 0, size);
    memcpy(field, result, strlen(result));
}

// A handle text is reallocated at the result's length under its tag; a failed allocation
// leaves the slot empty.
static void localize_handle(MemHandle *slot, const char *tag, const char *key)
{
    if (!*slot) return;
    // Zero-filled, so a block that can't be locked is looked up with an empty text.
    char text[KEY_TEXT_BYTES] = {0};
    const char *locked = (const char *)Memory_LockHandle(*slot);
    if (locked) snprintf(text, sizeof text, "%s", locked);
    Memory_UnlockHandle(*slot);
    char result[KEY_TEXT_BYTES];
    Mission_ResolveKeyedText(key, text, result, sizeof result);
    // The old wording is already copied, so its block can go before the new one is allocated. The
    // slot is cleared at once; otherwise the early return below would leave it holding a freed
    // handle.
    Memory_FreeHandle(tag, *slot);
    *slot = 0;
    const int32_t length = (int32_t)strlen(result);
    MemHandle handle = Memory_AllocHandleZeroed(tag, length + 1);
    char *block = handle ? (char *)Memory_LockHandle(handle) : nullptr;
    if (!block) {
        if (handle) Memory_FreeHandle(tag, handle);
        return;
    }
    // The extra byte brings the terminator along. The slot receives the handle only after the
    // block is filled and unlocked.
    memcpy(block, result, (size_t)length + 1);
    Memory_UnlockHandle(handle);
    *slot = handle;
}

// The name is cut at its first dot. A name such as 1B8M2 gives first 8 and second 2, and the B in
// second place makes it a battle; a null name becomes an empty one and no battle.
void Mission_ReadLocalizationName(const char *file_name, MissionName *n)
{
    snprintf(n->name, sizeof n->name, "%s", file_name ? file_name : "");
    char *dot = strchr(n->name, '.');
    if (dot) *dot = 0;
    char c1 = 0, c2 = 0, c3 = 0;
    n->first = n->second = 0;
    const int read = sscanf(n->name, "%c%c%d%c%d", &c1, &c2, &n->first, &c3, &n->second);
    // Two characters settle this; numbers that could not be read stay 0.
    n->battle = read >= 2 && (c2 == 'B' || c2 == 'b');
}

static void localize_messages(const MissionName *n)
{
    char key[300];
    for (int m = 0; m < MISSION_MAX_MESSAGES; m++) {
        if (n->battle) {
            // With first 8 and second 2, message 3 gives "!R0802 3!", which the loop below turns
            // into "!R080203!".
            snprintf(key, sizeof key, "!R0%d0%d%2d!", n->first, n->second, m + 1);
            for (char *p = key; *p; p++)
                if (*p == ' ') *p = '0';  // the blank tens digit of the message number
        } else {
            snprintf(key, sizeof key, "!R_%s_%d!", n->name, m + 1);
        }
        Mission_LocalizeField(g_missionMessages[m].text, sizeof g_missionMessages[m].text, key, 0);
    }
}

static void localize_teams(const MissionName *n)
{
    char key[300];
    for (int t = 0; t < MISSION_TEAMS; t++) {
        MissionTeam *team = &g_missionTeams[t];
        snprintf(key, sizeof key, "!%s_G%d!", n->name, t + 1);
        // A team name is looked up even when the file leaves it empty.
        Mission_LocalizeField(team->name, sizeof team->name, key, 1);
        for (int i = 0; i < 6; i++) {
            // The goal key holds no team number, so goal i of every team shares one entry.
            if (n->battle)
                snprintf(key, sizeof key, "!M0%d0%d0%d!", n->first, n->second, i + 1);
            else
                snprintf(key, sizeof key, "!M_%s_%d!", n->name, i + 1);
            Mission_LocalizeField(team->goalTexts[i], sizeof team->goalTexts[i], key, 0);
        }
    }
}

static void localize_handles(const MissionName *n, int groups)
{
    char key[300];
    for (int g = 0; g < groups; g++)
        for (int s = 0; s < MISSION_FG_GOAL_TEXTS; s++) {
            snprintf(key, sizeof key, "!%s_O%d_%d!", n->name, g + 1, s + 1);
            localize_handle(&g_missionFgOverrideStringHandles[g][s], MISSION_FG_OVERRIDE_TAG, key);
        }
    for (int t = 0; t < MISSION_TEAMS; t++)
        for (int s = 0; s < MISSION_GLOBAL_GOAL_TEXTS; s++) {
            snprintf(key, sizeof key, "!%s_C%d_%d!", n->name, t + 1, s + 1);
            localize_handle(&g_globalGoalOverrideStringHandles[t][s], MISSION_GLOBAL_OVERRIDE_TAG, key);
        }
    for (int g = 0; g < groups; g++)
        for (int s = 0; s < MISSION_ORDER_TEXTS; s++) {
            snprintf(key, sizeof key, "!%s_A%d_%d!", n->name, g + 1, s + 1);
            localize_handle(&g_missionOrderStringHandles[g][s], MISSION_ORDER_OVERRIDE_TAG, key);
        }
}

static void localize_header(const MissionName *n)
{
    MissionHeader *h = &g_missionHeader;
    char key[300];
    for (int i = 0; i < 4; i++) {
        snprintf(key, sizeof key, "!%s_N%d!", n->name, i + 1);
        Mission_LocalizeField(h->names[i], sizeof h->names[i], key, 0);
    }
    for (int i = 0; i < 4; i++) {
        snprintf(key, sizeof key, "!%s_I%d!", n->name, i + 1);
        Mission_LocalizeField((char *)h->textRecords[i], 64, key, 0);
    }
    for (int i = 0; i < 32; i++) {
        snprintf(key, sizeof key, "!%s_S%d!", n->name, i + 1);
        Mission_LocalizeField((char *)h->nameTable1[i], 64, key, 0);
        // The short text starts at offset 66 of the record; bytes 64 and 65 stay as they were.
        Mission_LocalizeField((char *)h->nameTable1[i] + 66, 20, key, 0);
    }
    for (int i = 0; i < 40; i++) {
        snprintf(key, sizeof key, "!%s_S%d!", n->name, i + 1);
        Mission_LocalizeField((char *)h->nameTable2[i], 64, key, 0);
        snprintf(key, sizeof key, "!%s_Q%d!", n->name, i + 1);
        Mission_LocalizeField((char *)h->nameTable2[i] + 66, 20, key, 0);
    }
    for (int i = 0; i < 16; i++) {
        snprintf(key, sizeof key, "!%s_X%d!", n->name, i + 1);
        Mission_LocalizeField((char *)h->globalCargo[i], 64, key, 0);
    }
}

static void localize_groups(const MissionName *n, int groups)
{
    char key[300];
    for (int g = 0; g < groups; g++) {
        FlightGroup *fg = &g_missionFlightGroups[g];
        // Each field carries its own key number because the numbers skip 2: text40 of the first
        // group ends in _F1_3.
        struct {
            char *field;
            size_t size;
            int number;
        } texts[] = {{fg->name, sizeof fg->name, 1},
                     {fg->text40, sizeof fg->text40, 3},
                     {fg->text60, sizeof fg->text60, 4},
                     {fg->text80, sizeof fg->text80, 5},
                     {fg->text3581, sizeof fg->text3581, 6}};
        for (auto &t : texts) {
            snprintf(key, sizeof key, "!%s_F%d_%d!", n->name, g + 1, t.number);
            Mission_LocalizeField(t.field, t.size, key, 0);
        }
    }
}

int32_t Mission_ApplyStringLocalization(const char *file_name)
{
    // A return of 0 means that no text was touched; 1 means that the pass ran, not that an entry
    // was found.
    if (!Linez_IsLoaded()) return 0;
    MissionName n;
    Mission_ReadLocalizationName(file_name, &n);
    int groups = g_missionHeader.flightGroupCount;
    // The count bounds the walks over the per-group arrays, so a value from the header is clamped
    // at both ends first.
    if (groups < 0) groups = 0;
    if (groups > MISSION_MAX_FLIGHT_GROUPS) groups = MISSION_MAX_FLIGHT_GROUPS;
    localize_messages(&n);
    localize_teams(&n);
    localize_handles(&n, groups);
    localize_header(&n);
    localize_groups(&n, groups);
    return 1;
}
