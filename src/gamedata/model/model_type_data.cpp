// The type data file: the static columns of the type table, the model definitions' fixed figures,
// the craft-type map and the hangar's model file names, in a line-based text form.
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "gamedata/object_type.h"
#include "hud/hud.h"
#include "platform/kelvo.h"
#include "platform/vfs.h"

// Ties a key of the text to a place in a record, so one parser serves both row kinds. With count
// 3, "extent" is written as extent1, extent2 and extent3. A null key ends a table.
struct TypeDataField {
    const char *key;
    uint32_t offset;
    uint8_t width;  // 1, 2 or 4 bytes; 0 a name
    uint8_t count;  // consecutive elements set by key1, key2, ...
};

#define TYPE_FIELD(name, record, member, width)            \
    {                                                      \
        name, (uint32_t)offsetof(record, member), width, 1 \
    }
#define TYPE_FIELDS(name, record, member, width)           \
    {                                                      \
        name, (uint32_t)offsetof(record, member), width, 3 \
    }
// The elements must be consecutive in the record, because set_field steps from the first by width.
// A count above 9 would not work, as the key's suffix is a single digit.
#define TYPE_FIELDN(name, record, member, width, count)        \
    {                                                          \
        name, (uint32_t)offsetof(record, member), width, count \
    }

// The pointer columns `resource` and `frames` have no key, so the text cannot set them.
static const TypeDataField g_typeRowFields[] = {
    TYPE_FIELD("list_flags", ModelTypeEntry, list_flags, 1),
    TYPE_FIELD("kind", ModelTypeEntry, kind_flags, 1),
    TYPE_FIELD("reserved", ModelTypeEntry, reserved, 1),
    TYPE_FIELD("class", ModelTypeEntry, type_class, 1),
    TYPE_FIELD("value", ModelTypeEntry, value, 4),
    TYPE_FIELD("flags", ModelTypeEntry, type_flags, 2),
    TYPE_FIELD("def", ModelTypeEntry, model_def, 2),
    TYPE_FIELD("list", ModelTypeEntry, list, 2),
    TYPE_FIELD("line", ModelTypeEntry, line, 2),
    {nullptr, 0, 0, 0},
};

static const TypeDataField g_defRowFields[] = {
    TYPE_FIELD("name", ModelDef, model_name, 0),
    TYPE_FIELD("shield_flag", ModelDef, shield_flag, 1),
    TYPE_FIELD("shield", ModelDef, shield_strength, 4),
    TYPE_FIELD("hull", ModelDef, hull_strength, 4),
    TYPE_FIELD("speed", ModelDef, speed, 2),
    TYPE_FIELD("acceleration", ModelDef, acceleration, 2),
    TYPE_FIELD("deceleration", ModelDef, deceleration, 2),
    TYPE_FIELD("agility1", ModelDef, agility_a, 1),
    TYPE_FIELD("agility2", ModelDef, agility_b, 1),
    TYPE_FIELD("agility3", ModelDef, agility_c, 1),
    TYPE_FIELDS("warhead_type", ModelDef, warhead_types, 2),
    TYPE_FIELDS("warhead_count", ModelDef, warhead_counts, 1),
    TYPE_FIELDS("warhead_mode", ModelDef, warhead_modes, 1),
    TYPE_FIELDS("warhead_load", ModelDef, warhead_loads, 4),
    TYPE_FIELDS("extent", ModelDef, scaledSize, 2),
    TYPE_FIELD("scale_shift", ModelDef, scaleShift, 2),
    TYPE_FIELD("hyperdrive", ModelDef, hyperdrive, 1),
    TYPE_FIELD("link_kind", ModelDef, link_kind, 1),
    TYPE_FIELD("hull_b", ModelDef, hull_value_b, 4),
    TYPE_FIELDS("perf", ModelDef, perf_words, 2),
    TYPE_FIELDS("group_type", ModelDef, group_weapon_type, 2),
    TYPE_FIELDS("group_kind", ModelDef, group_kind, 1),
    TYPE_FIELDS("group_first", ModelDef, group_first, 1),
    TYPE_FIELDS("group_last", ModelDef, group_last, 1),
    TYPE_FIELDS("group_count", ModelDef, group_count, 1),
    TYPE_FIELD("fixed_launcher", ModelDef, fixed_first_launcher, 2),
    TYPE_FIELDN("launcher_first", ModelDef, launcher_first, 1, 2),
    TYPE_FIELDN("launcher_last", ModelDef, launcher_last, 1, 2),
    TYPE_FIELDN("launcher_capacity", ModelDef, launcher_capacity, 1, 2),
    TYPE_FIELD("countermeasures", ModelDef, countermeasure_capacity, 1),
    TYPE_FIELD("gunner_count", ModelDef, gunner_count, 1),
    TYPE_FIELD("gunner_value", ModelDef, gunner_value, 1),
    TYPE_FIELD("points", ModelDef, point_value, 2),
    TYPE_FIELD("rating_weight", ModelDef, rating_weight, 2),
    TYPE_FIELD("displacement_limit", ModelDef, displacement_limit, 2),
    TYPE_FIELDN("turn_rate", ModelDef, turnRates, 2, 2),
    TYPE_FIELDN("launcher_type", ModelDef, launcherType, 2, 2),
    TYPE_FIELDN("launcher_racks", ModelDef, launcherRacks, 1, 2),
    TYPE_FIELDN("launcher_load", ModelDef, launcherLoad, 1, 2),
    TYPE_FIELD("hit_tolerance", ModelDef, hitTolerance, 1),
    TYPE_FIELD("emitter_strength", ModelDef, engineEmitterStrength, 1),
    TYPE_FIELD("floor_offset", ModelDef, floorOffset, 4),
    {nullptr, 0, 0, 0},
};

// Returns 0 so that a caller can report and fail in one statement. A null `what` drops the
// trailing space too.
static int fail(char *error, size_t cap, const char *path, int32_t line, const char *why, const char *what)
{
    if (error && cap) snprintf(error, cap, "%s:%d: %s%s%s", path, line, why, what ? " " : "", what ? what : "");
    return 0;
}

// Accepts the text only when all of it is one number within low to high.
static int parse_number(const char *text, int64_t low, int64_t high, int64_t *out)
{
    char *end = nullptr;
    // Base 0 takes decimal, 0x for hexadecimal and a leading 0 for octal, so "010" is 8. A value
    // too large for strtoll is clamped to its limit, which the range check then refuses.
    long long v = strtoll(text, &end, 0);
    if (!*text || *end || v < low || v > high) return 0;
    *out = v;
    return 1;
}

// One "key=value" into a record; 0 with the reason in `why`.
static int set_field(const TypeDataField *fields, uint8_t *record, char *pair, const char **why)
{
    // The pair is split in place by ending the key at the '='.
    char *eq = strchr(pair, '=');
    if (!eq) return *why = "expected key=value, got", 0;
    *eq = 0;
    const char *value = eq + 1;
    for (const TypeDataField *f = fields; f->key; f++) {
        size_t n = strlen(f->key);
        // A prefix match is not enough: "hull_b" also begins with "hull", but the character after
        // it is '_', so the search goes on to the longer key.
        if (strncmp(pair, f->key, n) != 0) continue;
        int32_t index = 0;
        if (f->count > 1) {
            // A repeated key needs exactly one digit from 1 to count. With count 3, "perf3" gives
            // index 2, while "perf", "perf4" and "perf12" match nothing.
            if (pair[n] < '1' || pair[n] > '0' + f->count || pair[n + 1]) continue;
            index = pair[n] - '1';
        } else if (pair[n]) {
            continue;
        }
        uint8_t *at = record + f->offset;
        if (!f->width) {
            // The field must have room for MODEL_FILE_NAME_SIZE bytes, terminator included; this
            // is the one length checked.
            if (strlen(value) >= MODEL_FILE_NAME_SIZE) return *why = "name too long:", 0;
            strcpy((char *)at, value);
            return 1;
        }
        // One and two byte fields are unsigned and four byte fields signed. A two byte column thus
        // takes 65535 for 0xFFFF and refuses -1.
        const int64_t high = f->width == 1 ? 255 : f->width == 2 ? 65535 : 2147483647;
        const int64_t low = f->width == 4 ? -2147483647 - 1 : 0;
        int64_t v;
        // The '=' is put back so the message shows the whole pair.
        if (!parse_number(value, low, high, &v)) return *why = "bad number for", *eq = '=', 0;
        // For "extent3", width 2 and index 2 give 4 bytes past the first element.
        at += index * f->width;
        if (f->width == 1)
            *at = (uint8_t)v;
        else if (f->width == 2) {
            uint16_t w = (uint16_t)v;
            memcpy(at, &w, 2);
        } else {
            int32_t w = (int32_t)v;
            memcpy(at, &w, 4);
        }
        return 1;
    }
    *eq = '=';
    return *why = "unknown key in", 0;
}

// Clears without freeing. Handles in g_loadedModels stay, so ModelType_FreeLoadedModel can still
// free those models afterwards.
void ModelType_ResetTables(void)
{
    for (int32_t t = 0; t < MODEL_TYPE_COUNT; t++) {
        memset(&g_modelTypeTable[t], 0, sizeof g_modelTypeTable[t]);
        g_modelTypeTable[t].model_def = t ? 0xFFFF : 0;
    }
    memset(g_modelDefs, 0, sizeof g_modelDefs);
    memset(g_objectTypeTables, 0, sizeof g_objectTypeTables);
    memset(g_hangarModelFiles, 0, sizeof g_hangarModelFiles);
    memset(g_objectTypeLoadPairs, 0, sizeof g_objectTypeLoadPairs);
    memset(g_backdropTypeTable, 0, sizeof g_backdropTypeTable);
    memset(g_shieldSilhouetteSpriteIdByObjectType, 0, sizeof g_shieldSilhouetteSpriteIdByObjectType);
}

// "backdrop <index 1-255> <model type> <flags 0-7>": one entry of the backdrop table.
static int parse_backdrop(char *first, char *save, const char **why)
{
    // `save` is a copy of the caller's position in the line. The caller returns right after this
    // call and does not need it moved on.
    char *second = strtok_r(nullptr, " \t", &save);
    char *third = second ? strtok_r(nullptr, " \t", &save) : nullptr;
    int64_t index, type, flags;
    // A fourth value is an error too, not ignored.
    if (!third || strtok_r(nullptr, " \t", &save)) return *why = "expected three values after", 0;
    if (!parse_number(first, 1, BACKDROP_TYPE_COUNT - 1, &index) ||
        !parse_number(second, 1, MODEL_TYPE_COUNT - 1, &type) || !parse_number(third, 0, 7, &flags))
        return *why = "bad index, model type or flags after", 0;
    g_backdropTypeTable[index] = {(uint16_t)type, (uint8_t)flags};
    return 1;
}

// "pair <object type> <extra type>": the extra type is loaded with the object type.
static int parse_pair(int64_t a, int64_t b, const char **why)
{
    // Finds the row of the same object type, or the first free one. "pair 5 9" followed by "pair 5
    // 12" therefore leaves a single row with 12.
    int32_t i = 0;
    while (i < OBJECT_TYPE_LOAD_PAIRS && g_objectTypeLoadPairs[i].objectType &&
           g_objectTypeLoadPairs[i].objectType != a)
        i++;
    if (i >= OBJECT_TYPE_LOAD_PAIRS - 1) return *why = "too many records", 0;  // the list ends with a 0 type
    g_objectTypeLoadPairs[i] = {(uint16_t)a, (uint16_t)b};
    return 1;
}

// Handles one line, cutting it up in place. It returns 0 with the reason in `why` and the
// offending word in `what`; a blank line is accepted.
static int parse_line(char *text, const char **why, const char **what)
{
    char *save = nullptr;
    char *kind = strtok_r(text, " \t", &save);
    char *first = kind ? strtok_r(nullptr, " \t", &save) : nullptr;
    if (!kind) return 1;
    *what = kind;
    int64_t a;
    if (!strcmp(kind, "type") || !strcmp(kind, "def")) {
        // The kind is already known to be "type" or "def", so its first letter tells them apart.
        const int is_type = kind[0] == 't';
        if (!first || !parse_number(first, 0, (is_type ? MODEL_TYPE_COUNT : MODEL_DEF_COUNT) - 1, &a))
            return *why = "bad row number after", 0;
        // Only the named fields change, so a row may be spread over several lines, and a later
        // value replaces an earlier one.
        uint8_t *record = is_type ? (uint8_t *)&g_modelTypeTable[a] : (uint8_t *)&g_modelDefs[a];
        // On failure `what` is narrowed from the record kind to the pair that was refused.
        for (char *pair; (pair = strtok_r(nullptr, " \t", &save));)
            if (!set_field(is_type ? g_typeRowFields : g_defRowFields, record, pair, why)) return *what = pair, 0;
        return 1;
    }
    // Comes before the check for exactly two values, because this record takes three.
    if (!strcmp(kind, "backdrop"))
        return first ? parse_backdrop(first, save, why) : (*why = "expected three values after", 0);
    char *second = first ? strtok_r(nullptr, " \t", &save) : nullptr;
    if (!first || !second || strtok_r(nullptr, " \t", &save)) return *why = "expected two values after", 0;
    int64_t b;
    if (!strcmp(kind, "craft")) {
        if (!parse_number(first, 0, CRAFT_TYPE_COUNT - 1, &a) || !parse_number(second, 0, MODEL_TYPE_COUNT - 1, &b))
            return *why = "bad craft or object type after", 0;
        g_objectTypeTables[a] = (uint16_t)b;
        return 1;
    }
    if (!strcmp(kind, "pair")) {
        if (!parse_number(first, 1, MODEL_TYPE_COUNT - 1, &a) || !parse_number(second, 1, MODEL_TYPE_COUNT - 1, &b))
            return *why = "bad object types after", 0;
        return parse_pair(a, b, why);
    }
    if (!strcmp(kind, "silhouette")) {
        // The shield gauge's frame of the silhouette sheet is the id / 100.
        if (!parse_number(first, 1, 71, &a) || !parse_number(second, 100, 4600, &b) || b % 100)
            return *why = "bad object type or silhouette id after", 0;
        // An id of 300 stands for frame 3. One such as 350 is refused above, as it is no whole
        // frame.
        g_shieldSilhouetteSpriteIdByObjectType[a] = (uint16_t)b;
        return 1;
    }
    if (!strcmp(kind, "hangar")) {
        if (!parse_number(first, 0, MODEL_TYPE_COUNT - 1, &a) || !ModelType_IsHangarType((int32_t)a))
            return *why = "not a hangar or course type after", 0;
        // Hangar_LoadCraftModelByType joins the name to the model folder, so it must be a bare
        // file name: no separators, no drive colon and no leading dot.
        if (strlen(second) >= MODEL_FILE_NAME_SIZE || strpbrk(second, "/\\:") || second[0] == '.')
            return *why = "bad model file name after", 0;
        strcpy(g_hangarModelFiles[a], second);
        return 1;
    }
    return *why = "unknown record", 0;
}

// Loads all or nothing: an error on a late line also empties what earlier lines had set. `text`
// must be writable, because the parser cuts it up.
int ModelType_LoadTypeDataText(const char *path, char *text, char *error, size_t cap)
{
    ModelType_ResetTables();
    int32_t line = 0;
    int header = 0;
    char *next = text;
    for (char *cur; (cur = KelvoVfs_NextTextLine(&next));) {
        line++;
        if (!header) {
            // Blank lines may come before the header but still count in the line numbers of
            // messages.
            if (!cur[strspn(cur, " \t")]) continue;
            if (strcmp(cur, "velmora-model-types 1") != 0) {
                ModelType_ResetTables();
                return fail(error, cap, path, line, "expected the header", "\"velmora-model-types 1\"");
            }
            header = 1;
            continue;
        }
        const char *why = nullptr, *what = nullptr;
        if (!parse_line(cur, &why, &what)) {
            fail(error, cap, path, line, why, what);
            ModelType_ResetTables();
            return 0;
        }
    }
    // Reached when the text has no line that is not blank. The tables are still empty from the
    // reset at the start.
    if (!header) return fail(error, cap, path, line, "expected the header", "\"velmora-model-types 1\"");
    return 1;
}

int ModelType_LoadTypeData(const char *path, char *error, size_t cap)
{
    char *text = KelvoVfs_ReadAllText(Kelvo_GetVfs(), KELVO_VFS_ROOT_RESOURCES, path, 1u << 22);
    if (!text) {
        // A file that cannot be read also clears the tables, so no data from an earlier load
        // remains.
        ModelType_ResetTables();
        return fail(error, cap, path, 0, "cannot read the type data", nullptr);
    }
    int ok = ModelType_LoadTypeDataText(path, text, error, cap);
    // Names were copied into the tables and the message into the caller's buffer, so nothing kept
    // points into the text.
    free(text);
    return ok;
}
