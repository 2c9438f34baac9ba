/*
 * Reads scene settings from a parsed configuration tree into three plain records, driven by tables
 * that tie a key name to a value kind and a field offset. Each map found goes through the same
 * steps: refuse unknown keys, convert and store the values, then check the whole record against
 * its ranges. A full load demands every map and key, while an overlay takes what is there and
 * keeps the caller's values for the rest. The work is done on copies that are written back
 * together at the end; the first error stops it.
 */
#include "scene/scene_settings.h"

#include <math.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "platform/config_file.h"

// KEY_STRING has no case of its own in read_key: the default branch serves it, walking words and
// reporting bad_word, so a row of this kind must carry both.
enum { KEY_INT, KEY_NUMBER, KEY_BOOL, KEY_STRING };

// A string key's accepted words, each giving its index as the field's value.
struct SettingKey {
    const char *name;
    int32_t kind;
    // Where the value lands in the record. read_key writes four bytes there, so the field has to
    // be a float for KEY_NUMBER and a 32-bit integer for the other kinds.
    size_t offset;
    const char *const *words;
    const char *bad_word;  // the message for a word not in the list
};

// The offsets in keys hold for one record type only, so read_map must be given the record that
// belongs to the map.
struct SettingMap {
    const char *name;
    const SettingKey *keys;
    int32_t key_count;
};

// A word's position is the value stored, so "agx" stores 1 and "scene_dependent" stores 2.
// Reordering a list changes what existing documents mean, and the closing null ends the search.
static const char *const shadow_modes[] = {"off", "pcf", nullptr};
static const char *const fit_modes[] = {"stable", "frustum", "scene_dependent", nullptr};
static const char *const tonemap_ops[] = {"aces", "agx", nullptr};
static const char *const agx_looks[] = {"base", "punchy", nullptr};

// The key in the document and the struct field are one token here, so renaming a field also
// renames the key that documents must use.
#define SSAO_KEY(key, kind)                                                 \
    {                                                                       \
#key, kind, offsetof(KelvoSceneSsaoSettings, key), nullptr, nullptr \
    }
static const SettingKey ssao_keys[] = {
    SSAO_KEY(quality, KEY_INT),          SSAO_KEY(intensity, KEY_NUMBER),       SSAO_KEY(power, KEY_NUMBER),
    SSAO_KEY(radius_view, KEY_NUMBER),   SSAO_KEY(bias_view, KEY_NUMBER),       SSAO_KEY(direct, KEY_NUMBER),
    SSAO_KEY(debug_viz, KEY_BOOL),       SSAO_KEY(min_screen_frac, KEY_NUMBER), SSAO_KEY(max_screen_frac, KEY_NUMBER),
    SSAO_KEY(sample_jitter, KEY_NUMBER),
};

#define SHADOW_KEY(key, kind)                                                 \
    {                                                                         \
#key, kind, offsetof(KelvoSceneShadowSettings, key), nullptr, nullptr \
    }
static const SettingKey shadow_keys[] = {
    {"mode", KEY_STRING, offsetof(KelvoSceneShadowSettings, mode), shadow_modes, "shadows.mode must be 'off' or 'pcf'"},
    SHADOW_KEY(atlas_size, KEY_INT),
    SHADOW_KEY(cascade_count, KEY_INT),
    {"fit_mode", KEY_STRING, offsetof(KelvoSceneShadowSettings, fit_mode), fit_modes, "invalid shadows.fit_mode"},
    SHADOW_KEY(max_distance, KEY_NUMBER),
    SHADOW_KEY(split_lambda, KEY_NUMBER),
    SHADOW_KEY(explicit_splits, KEY_BOOL),
    SHADOW_KEY(split_1, KEY_NUMBER),
    SHADOW_KEY(split_2, KEY_NUMBER),
    SHADOW_KEY(split_3, KEY_NUMBER),
    SHADOW_KEY(filter_quality, KEY_INT),
    SHADOW_KEY(filter_radius, KEY_NUMBER),
    SHADOW_KEY(contact_hardening, KEY_BOOL),
    SHADOW_KEY(light_angular_radius_degrees, KEY_NUMBER),
    SHADOW_KEY(max_filter_radius, KEY_NUMBER),
    SHADOW_KEY(pcss_min_filter_radius, KEY_NUMBER),
    SHADOW_KEY(normal_bias_texels, KEY_NUMBER),
    SHADOW_KEY(depth_bias_texels, KEY_NUMBER),
    SHADOW_KEY(transition_fraction, KEY_NUMBER),
    SHADOW_KEY(distance_fade_fraction, KEY_NUMBER),
    SHADOW_KEY(debug_cascades, KEY_BOOL),
};

#define TONEMAP_KEY(key)                                                             \
    {                                                                                \
#key, KEY_NUMBER, offsetof(KelvoSceneTonemapSettings, key), nullptr, nullptr \
    }
// The first two rows must keep their places: parse_settings takes its messages for a bad operator
// and a bad look from rows 0 and 1.
static const SettingKey tonemap_keys[] = {
    {"operator", KEY_STRING, offsetof(KelvoSceneTonemapSettings, op), tonemap_ops,
     "tonemap.operator must be 'agx' or 'aces'"},
    {"agx_look", KEY_STRING, offsetof(KelvoSceneTonemapSettings, agx_look), agx_looks,
     "tonemap.agx_look must be 'base' or 'punchy'"},
    TONEMAP_KEY(agx_eotf_exponent),
    TONEMAP_KEY(agx_punchy_power),
    TONEMAP_KEY(agx_punchy_saturation),
    TONEMAP_KEY(aces_pre_exposure),
};

// parse_settings picks the maps by index, so this order is fixed.
static const SettingMap setting_maps[3] = {
    {"ssao", ssao_keys, (int32_t)(sizeof ssao_keys / sizeof ssao_keys[0])},
    {"shadows", shadow_keys, (int32_t)(sizeof shadow_keys / sizeof shadow_keys[0])},
    {"tonemap", tonemap_keys, (int32_t)(sizeof tonemap_keys / sizeof tonemap_keys[0])},
};

// State handed down through one parse. required turns an absent map or key into an error; error
// may be null, and then a failure is told by the return value alone.
struct SettingsParse {
    const KelvoConfigNode *root;
    int32_t required;
    KelvoConfigError *error;
};

// Fills the error record from the node that caused it; without a node the place stays empty.
static int fail(SettingsParse *parse, const KelvoConfigNode *node, const char *format, ...)
    __attribute__((format(__printf__, 3, 4)));
// The result is 0 on every path, so a caller can report and leave in one statement.
static int fail(SettingsParse *parse, const KelvoConfigNode *node, const char *format, ...)
{
    KelvoConfigError *error = parse->error;
    if (!error) return 0;
    // Wipes what an earlier failure may have left, so without a node the path is empty and line
    // and column are 0.
    memset(error, 0, sizeof *error);
    error->code = KELVO_SCENE_SETTINGS_ERROR;
    error->root = KelvoConfigNode_SourceRoot(node ? node : parse->root);
    if (node) {
        const char *path = KelvoConfigNode_SourcePath(node);
        snprintf(error->path, sizeof error->path, "%s", path && path[0] ? path : "<configuration>");
        error->line = KelvoConfigNode_Line(node);
        error->column = KelvoConfigNode_Column(node);
    }
    va_list args;
    va_start(args, format);
    vsnprintf(error->message, sizeof error->message, format, args);
    va_end(args);
    return 0;
}

// Returns 1 when the value was stored or an optional key is absent, which leaves the field as it
// was, and 0 after an error.
static int read_key(SettingsParse *parse, const SettingMap *map, const KelvoConfigNode *map_node, const SettingKey *key,
                    uint8_t *record)
{
    const KelvoConfigNode *node = KelvoConfigNode_MapGet(map_node, key->name);
    if (!node) {
        // A missing key has no node of its own, so the error points at the map that lacks it.
        if (parse->required) return fail(parse, map_node, "missing required setting '%s.%s'", map->name, key->name);
        return 1;
    }
    int type = KelvoConfigNode_Type(node);
    int32_t value32 = 0;
    float valuef = 0.0f;
    switch (key->kind) {
        case KEY_INT: {
            // A node of the number type is refused even when its value is whole.
            if (type != KELVO_CONFIG_INT)
                return fail(parse, node, "setting '%s.%s' must be an integer", map->name, key->name);
            int64_t v = KelvoConfigNode_Int(node, 0);
            // Tested at 64 bits, since the cast below could wrap: 4294967298 would become 2 and
            // might then pass the range checks.
            if (v < INT32_MIN || v > INT32_MAX)
                return fail(parse, node, "setting '%s.%s' is outside the integer range", map->name, key->name);
            value32 = (int32_t)v;
            memcpy(record + key->offset, &value32, 4);
            return 1;
        }
        case KEY_NUMBER: {
            // Integers are welcome here, so a document may write 1 for 1.0.
            if (type != KELVO_CONFIG_INT && type != KELVO_CONFIG_NUMBER)
                return fail(parse, node, "setting '%s.%s' must be numeric", map->name, key->name);
            double v =
                type == KELVO_CONFIG_INT ? (double)KelvoConfigNode_Int(node, 0) : KelvoConfigNode_Float(node, 0.0);
            // This tests the double. A finite one such as 1e300 passes and becomes infinite as an
            // IEEE float, which the range checks refuse later.
            if (!isfinite(v)) return fail(parse, node, "setting '%s.%s' must be finite", map->name, key->name);
            valuef = (float)v;
            memcpy(record + key->offset, &valuef, 4);
            return 1;
        }
        case KEY_BOOL:
            if (type != KELVO_CONFIG_BOOL)
                return fail(parse, node, "setting '%s.%s' must be boolean", map->name, key->name);
            value32 = KelvoConfigNode_Bool(node, 0) ? 1 : 0;
            memcpy(record + key->offset, &value32, 4);
            return 1;
        default: {
            if (type != KELVO_CONFIG_STRING)
                return fail(parse, node, "setting '%s.%s' must be a string", map->name, key->name);
            const char *text = KelvoConfigNode_String(node, "");
            // The match is exact and case-sensitive: "PCF" does not select "pcf".
            for (int32_t i = 0; key->words[i]; ++i) {
                if (strcmp(text, key->words[i]) == 0) {
                    value32 = i;
                    memcpy(record + key->offset, &value32, 4);
                    return 1;
                }
            }
            return fail(parse, node, "%s", key->bad_word);
        }
    }
}

// Looks the map up, refuses unknown keys, then reads the string keys and the rest in table order.
// Returns 1 to go on, 0 on an error; *out_map is null when an optional map is absent.
static int read_map(SettingsParse *parse, const SettingMap *map, void *record, const KelvoConfigNode **out_map)
{
    *out_map = nullptr;
    const KelvoConfigNode *node = KelvoConfigNode_MapGet(parse->root, map->name);
    if (!node) return parse->required ? fail(parse, nullptr, "missing required '%s' map", map->name) : 1;
    if (KelvoConfigNode_Type(node) != KELVO_CONFIG_MAP) return fail(parse, node, "'%s' must be a map", map->name);
    // Walking the document's own keys catches a misspelt one, which an overlay would otherwise
    // take for an absent key and ignore.
    uint64_t count = KelvoConfigNode_MapCount(node);
    for (uint64_t i = 0; i < count; ++i) {
        const char *key = KelvoConfigNode_MapKeyAt(node, i);
        int known = 0;
        for (int32_t k = 0; k < map->key_count && !known; ++k) known = strcmp(key, map->keys[k].name) == 0;
        if (!known) return fail(parse, KelvoConfigNode_MapValueAt(node, i), "unknown setting '%s.%s'", map->name, key);
    }
    // The order decides which of several errors is reported: with a bad fit_mode word and an
    // atlas_size that is not an integer, the message names fit_mode, although atlas_size stands
    // earlier in the table.
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t k = 0; k < map->key_count; ++k) {
            if ((map->keys[k].kind == KEY_STRING) != (pass == 0)) continue;
            // Values stored before the failure stay in the record, so the caller must pass a copy
            // it can drop.
            if (!read_key(parse, map, node, &map->keys[k], (uint8_t *)record)) return 0;
        }
    }
    *out_map = node;
    return 1;
}

// Ranges are written so that a value that is not a number fails them.
static int within(float value, float low, float high) { return value >= low && value <= high; }
// The finite test keeps out infinity, which would satisfy a lower bound on its own. The function
// within needs no such test, as its upper bound does the work.
static int at_least(float value, float low) { return isfinite(value) && value >= low; }
static int above(float value, float low) { return isfinite(value) && value > low; }

// Sees the merged record, so an overlay that sets only min_screen_frac is held against the
// max_screen_frac already there.
static int ssao_valid(const KelvoSceneSsaoSettings *s)
{
    return s->quality >= 0 && s->quality <= 2 && at_least(s->intensity, 0.0f) && above(s->power, 0.0f) &&
           above(s->radius_view, 0.0f) && at_least(s->bias_view, 0.0f) && within(s->direct, 0.0f, 1.0f) &&
           at_least(s->min_screen_frac, 0.0f) && at_least(s->max_screen_frac, 0.0f) &&
           s->max_screen_frac >= s->min_screen_frac && within(s->sample_jitter, 0.0f, 1.0f);
}

// Three radii are tied together: pcss_min_filter_radius <= filter_radius <= max_filter_radius <=
// 16, so a filter_radius of 2 refuses a pcss minimum of 2.5. The splits must rise strictly between
// 0 and 1 even with explicit_splits off or fewer cascades in use.
static int shadows_valid(const KelvoSceneShadowSettings *s)
{
    int32_t atlas = s->atlas_size;
    // The mask test leaves 0 only for a power of two: 2048 & 2047 is 0, but 3000 & 2999 is 2992.
    // Within the bounds that admits 1024, 2048, 4096 and 8192.
    return s->mode >= 0 && s->mode <= 1 && atlas >= 1024 && atlas <= 8192 && (atlas & (atlas - 1)) == 0 &&
           s->cascade_count >= 1 && s->cascade_count <= 4 && s->fit_mode >= 0 && s->fit_mode <= 2 &&
           above(s->max_distance, 1.0f) && within(s->split_lambda, 0.0f, 1.0f) && s->split_1 > 0.0f &&
           s->split_1 < s->split_2 && s->split_2 < s->split_3 && s->split_3 < 1.0f && s->filter_quality <= 3 &&
           within(s->filter_radius, 0.5f, 3.0f) && within(s->light_angular_radius_degrees, 0.0f, 5.0f) &&
           s->max_filter_radius >= s->filter_radius && s->max_filter_radius <= 16.0f &&
           s->pcss_min_filter_radius >= 0.5f && s->pcss_min_filter_radius <= s->filter_radius &&
           within(s->normal_bias_texels, 0.0f, 4.0f) && within(s->depth_bias_texels, 0.0f, 4.0f) &&
           within(s->transition_fraction, 0.0f, 0.5f) && within(s->distance_fade_fraction, 0.0f, 0.5f);
}

// These are the ranges the present setters clamp to, so numbers accepted here pass through
// KelvoScenePresent_ApplySettings unaltered. Change both places together.
static int tonemap_numbers_valid(const KelvoSceneTonemapSettings *t)
{
    return within(t->agx_eotf_exponent, 1.8f, 2.6f) && within(t->agx_punchy_power, 0.5f, 2.0f) &&
           within(t->agx_punchy_saturation, 0.0f, 2.0f) && within(t->aces_pre_exposure, 1.0f, 3.0f);
}

static int parse_settings(const KelvoConfigNode *root, KelvoSceneSsaoSettings *ssao, KelvoSceneShadowSettings *shadows,
                          KelvoSceneTonemapSettings *tonemap, KelvoConfigError *error, int32_t required)
{
    SettingsParse parse = {root, required, error};
    if (!root || KelvoConfigNode_Type(root) != KELVO_CONFIG_MAP || !ssao || !shadows || !tonemap)
        return fail(&parse, nullptr, "invalid scene settings root or output");
    // Copies, so that a document that fails anywhere changes none of the three records.
    KelvoSceneSsaoSettings s = *ssao;
    KelvoSceneShadowSettings d = *shadows;
    KelvoSceneTonemapSettings t = *tonemap;
    const KelvoConfigNode *node;

    if (!read_map(&parse, &setting_maps[0], &s, &node)) return 0;
    // A null node means an optional map was absent; its checks are skipped and the caller's values
    // pass through untested. The two maps below follow the same rule.
    if (node && !ssao_valid(&s)) return fail(&parse, node, "invalid SSAO settings");

    if (!read_map(&parse, &setting_maps[1], &d, &node)) return 0;
    // Has to run before shadows_valid: it gives negative integers their own message and supplies
    // the lower bound of filter_quality, for which shadows_valid tests only the upper one.
    if (node && (d.atlas_size < 0 || d.cascade_count < 0 || d.filter_quality < 0))
        return fail(&parse, node, "invalid negative shadow integer setting");
    if (node && !shadows_valid(&d)) return fail(&parse, node, "invalid directional-shadow settings");

    if (!read_map(&parse, &setting_maps[2], &t, &node)) return 0;
    if (node) {
        // The word lists yield only 0 and 1, so this and the next test can fail only in an overlay
        // that omits the key while the caller's record already holds another value.
        if (t.op != 0 && t.op != 1) return fail(&parse, node, "%s", tonemap_keys[0].bad_word);
        if (t.agx_look != 0 && t.agx_look != 1) return fail(&parse, node, "%s", tonemap_keys[1].bad_word);
        if (!tonemap_numbers_valid(&t)) return fail(&parse, node, "invalid tone-map settings");
    }

    *ssao = s;
    *shadows = d;
    *tonemap = t;
    return 1;
}

int KelvoSceneSettings_Load(const KelvoConfigNode *root, KelvoSceneSsaoSettings *ssao,
                            KelvoSceneShadowSettings *shadows, KelvoSceneTonemapSettings *tonemap,
                            KelvoConfigError *error)
{
    // parse_settings tests the outputs too, but the clearing below would write through a null
    // pointer before it is reached.
    if (!ssao || !shadows || !tonemap) {
        SettingsParse parse = {root, 1, error};
        return fail(&parse, nullptr, "missing scene settings output");
    }
    // Cleared before parsing, so after a failed load the caller finds zeros and not its former
    // settings. On success each field named in the tables has been read from the document.
    memset(ssao, 0, sizeof *ssao);
    memset(shadows, 0, sizeof *shadows);
    memset(tonemap, 0, sizeof *tonemap);
    return parse_settings(root, ssao, shadows, tonemap, error, 1);
}

int KelvoSceneSettings_Overlay(const KelvoConfigNode *root, KelvoSceneSsaoSettings *ssao,
                               KelvoSceneShadowSettings *shadows, KelvoSceneTonemapSettings *tonemap,
                               KelvoConfigError *error)
{
    // A failure leaves all three records as they were. A map that is present is checked as a
    // whole, so an unsuitable value already in the caller's record can make it fail even when the
    // document does not mention that key.
    return parse_settings(root, ssao, shadows, tonemap, error, 0);
}
