/*
 * Builds flight models from the game's OPT files, applying alpha rules read from a YAML database.
 * Init has to succeed before Build does any work: it fills one static policy, which Build and
 * Rules read and Reset clears. Database names and the path that Build opened go through the same
 * canonical form, so a plain string compare picks the rules handed to the converter. The fault
 * texts of the database readers travel up as string literals, null meaning success, and Init
 * copies them to the caller's buffer.
 */
#include "remaster/flight/opt_mesh.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "assets/flight_model.h"
#include "assets/opt.h"
#include "platform/config_file.h"
#include "platform/vfs.h"

static const char k_database_path[] = "remaster/opt_alpha_overrides.yaml";
// 64 MiB, the size limit passed with both attempts to read a model.
static const uint64_t k_max_opt_bytes = 67108864;

// `loaded` says that a load was tried, `valid` that it succeeded. After a failed load the pair is
// 1 and 0, and entries read before the fault may still lie in `rules`, so both flags are tested
// before the array is used.
static struct {
    QorRemasterOptAlphaRule rules[QOR_REMASTER_OPT_MAX_RULES];
    uint32_t count;
    uint8_t loaded;
    uint8_t valid;
} opt_policy;

static void put_message(char *error, size_t error_size, const char *message)
{
    if (error && error_size) snprintf(error, error_size, "%s", message);
}

// Works in place and never changes the length, so any terminated buffer will do. Only ASCII
// letters are raised, whatever the locale: "FlightModels\a1.opt" becomes "FLIGHTMODELS/A1.OPT".
static void canonical(char *text)
{
    for (char *p = text; *p; ++p) {
        if (*p == '\\') *p = '/';
        if (*p >= 'a' && *p <= 'z') *p = (char)(*p - 'a' + 'A');
    }
}

void QorRemasterOptMesh_Reset(void) { memset(&opt_policy, 0, sizeof opt_policy); }

// The result points at the static array, not at a copy; a later Reset zeroes the rules under a
// pointer the caller kept.
const QorRemasterOptAlphaRule *QorRemasterOptMesh_Rules(uint32_t *out_count)
{
    const int ready = opt_policy.loaded && opt_policy.valid;
    if (out_count) *out_count = ready ? opt_policy.count : 0;
    return ready ? opt_policy.rules : nullptr;
}

// Null on success, else the message of the entry's fault.
static const char *read_rule(const KelvoConfigNode *entry, QorRemasterOptAlphaRule *rule)
{
    // The index in this table is the stored mode number, so "mask" gives 1. Reordering the names
    // would change the meaning of `mode`.
    static const char *const modes[3] = {"opaque", "mask", "blend"};
    if (KelvoConfigNode_Type(entry) != KELVO_CONFIG_MAP) return "invalid OPT alpha override entry";
    const KelvoConfigNode *model = KelvoConfigNode_MapGet(entry, "model");
    const KelvoConfigNode *texture = KelvoConfigNode_MapGet(entry, "texture");
    const KelvoConfigNode *mode = KelvoConfigNode_MapGet(entry, "mode");
    const KelvoConfigNode *cutoff = KelvoConfigNode_MapGet(entry, "alpha_cutoff");
    if (KelvoConfigNode_Type(model) != KELVO_CONFIG_STRING || KelvoConfigNode_Type(texture) != KELVO_CONFIG_STRING ||
        KelvoConfigNode_Type(mode) != KELVO_CONFIG_STRING)
        return "invalid OPT alpha override entry";
    const char *model_text = KelvoConfigNode_String(model, ""), *texture_text = KelvoConfigNode_String(texture, "");
    if (!model_text[0] || !texture_text[0]) return "invalid OPT alpha override entry";
    int found = -1;
    for (int i = 0; i < 3; ++i)
        if (strcmp(KelvoConfigNode_String(mode, ""), modes[i]) == 0) found = i;
    if (found < 0) return "invalid OPT alpha override entry";
    // The cutoff is optional; an entry without one gets 0.5, whatever its mode.
    double value = 0.5;
    if (cutoff) {
        const int type = KelvoConfigNode_Type(cutoff);
        if (type != KELVO_CONFIG_INT && type != KELVO_CONFIG_NUMBER) return "invalid OPT alpha override entry";
        // With NAN as the fallback, a value the getter cannot supply is refused by the finite test
        // below instead of passing as a number.
        value = KelvoConfigNode_Float(cutoff, NAN);
    }
    // The limits leave room for the terminator: 511 characters for the model, 63 for the texture.
    // Longer names are refused, since a shortened one would no longer match its file or texture.
    if (!isfinite(value) || value < 0.0 || value > 1.0 || strlen(model_text) > sizeof rule->model - 1 ||
        strlen(texture_text) > sizeof rule->texture - 1)
        return "invalid OPT alpha override value";
    // Reached only after the checks have passed, so a refused entry leaves the rule untouched.
    memset(rule, 0, sizeof *rule);
    snprintf(rule->model, sizeof rule->model, "%s", model_text);
    snprintf(rule->texture, sizeof rule->texture, "%s", texture_text);
    // Done before the caller looks for duplicates, so names that differ only in ASCII case or
    // slash direction count as the same.
    canonical(rule->model);
    canonical(rule->texture);
    rule->mode = (uint32_t)found;
    rule->alpha_cutoff = (float)value;
    return nullptr;
}

static const char *load_database(KelvoVfs *vfs)
{
    KelvoConfigFile *doc = nullptr;
    KelvoConfigError config_error;
    if (!KelvoConfigFile_LoadYamlEx(vfs, KELVO_VFS_ROOT_RESOURCES, k_database_path, &doc, &config_error))
        return "OPT alpha override database is unavailable or invalid";
    const KelvoConfigNode *root = KelvoConfigFile_Root(doc);
    const KelvoConfigNode *version = KelvoConfigNode_MapGet(root, "version");
    const KelvoConfigNode *materials = KelvoConfigNode_MapGet(root, "materials");
    const char *fault = nullptr;
    // The entry count is tested before anything is stored, because the array has a fixed size: 256
    // entries pass, 257 are refused.
    if (KelvoConfigNode_Type(root) != KELVO_CONFIG_MAP || KelvoConfigNode_Type(version) != KELVO_CONFIG_INT ||
        KelvoConfigNode_Int(version, 0) != 1 || KelvoConfigNode_Type(materials) != KELVO_CONFIG_SEQUENCE ||
        KelvoConfigNode_SequenceCount(materials) > QOR_REMASTER_OPT_MAX_RULES)
        fault = "invalid OPT alpha override database schema";
    const uint64_t count = fault ? 0 : KelvoConfigNode_SequenceCount(materials);
    for (uint64_t i = 0; i < count && !fault; ++i) {
        QorRemasterOptAlphaRule &rule = opt_policy.rules[i];
        fault = read_rule(KelvoConfigNode_SequenceGet(materials, i), &rule);
        // Compares with the earlier entries only. A model may appear many times, but a model and
        // texture pair just once.
        for (uint64_t k = 0; k < i && !fault; ++k)
            if (strcmp(opt_policy.rules[k].model, rule.model) == 0 &&
                strcmp(opt_policy.rules[k].texture, rule.texture) == 0)
                fault = "duplicate OPT alpha override";
    }
    // The rules hold copies of their text and the faults are literals, so nothing kept here points
    // into the document.
    KelvoConfigFile_Destroy(doc);
    if (!fault) opt_policy.count = (uint32_t)count;
    return fault;
}

int QorRemasterOptMesh_Init(KelvoVfs *vfs, char *error, size_t error_size)
{
    if (error && error_size) error[0] = 0;
    if (opt_policy.loaded) {
        if (!opt_policy.valid) put_message(error, error_size, "invalid OPT alpha override database");
        return opt_policy.valid;
    }
    // Refused before `loaded` is set, so a call without a file system does not use up the one
    // attempt.
    if (!vfs) {
        put_message(error, error_size, "invalid OPT mesh initialization arguments");
        return 0;
    }
    // Set before loading, so that a failure is remembered too and later calls do not read the file
    // again.
    opt_policy.loaded = 1;
    const char *fault = load_database(vfs);
    if (fault) {
        opt_policy.count = 0;
        put_message(error, error_size, fault);
        return 0;
    }
    opt_policy.valid = 1;
    return 1;
}

int QorRemasterOptMesh_Build(KelvoVfs *vfs, const char *name, float smoothing_angle, float emissive_strength,
                             KelvoFlightModel *out, char *error, size_t error_size)
{
    if (error && error_size) error[0] = 0;
    // Cleared ahead of the argument test, so a refused call also leaves an empty model behind.
    if (out) memset(out, 0, sizeof *out);
    if (!vfs || !name || !name[0] || !out) {
        put_message(error, error_size, "invalid OPT build arguments");
        return 0;
    }
    if (!opt_policy.loaded || !opt_policy.valid) {
        put_message(error, error_size, "OPT mesh asset policy is not initialized");
        return 0;
    }
    char path[512];
    void *bytes = nullptr;
    uint64_t size = 0;
    snprintf(path, sizeof path, "FLIGHTMODELS/%s.OPT", name);
    int read = KelvoVfs_ReadAll(vfs, KELVO_VFS_ROOT_GAME_DATA, path, k_max_opt_bytes, &bytes, &size);
    if (!read) {
        // Second attempt, with the name in upper case, for storage that tells "a1" from "A1".
        // `path` then holds the spelling that was opened.
        char upper[256];
        snprintf(upper, sizeof upper, "%s", name);
        for (char *p = upper; *p; ++p)
            if (*p >= 'a' && *p <= 'z') *p = (char)(*p - 'a' + 'A');
        snprintf(path, sizeof path, "FLIGHTMODELS/%s.OPT", upper);
        read = KelvoVfs_ReadAll(vfs, KELVO_VFS_ROOT_GAME_DATA, path, k_max_opt_bytes, &bytes, &size);
    }
    if (!read) {
        put_message(error, error_size, "original OPT not found or unreadable");
        return 0;
    }
    char key[512];
    snprintf(key, sizeof key, "%s", path);
    // Either spelling ends in the same key: "a1" gives "FLIGHTMODELS/A1.OPT". A rule's model must
    // therefore name the folder and the extension as well.
    canonical(key);
    KelvoOptAlphaOverride overrides[QOR_REMASTER_OPT_MAX_RULES];
    uint64_t override_count = 0;
    // The array cannot overflow, as it has room for as many overrides as there can be rules.
    for (uint32_t i = 0; i < opt_policy.count; ++i)
        if (strcmp(opt_policy.rules[i].model, key) == 0)
            overrides[override_count++] = {opt_policy.rules[i].texture, opt_policy.rules[i].mode,
                                           opt_policy.rules[i].alpha_cutoff};
    const KelvoOptBuildOptions options = {smoothing_angle, emissive_strength, 1, override_count ? overrides : nullptr,
                                          override_count};
    KelvoOptBuildError build_error;
    const bool built = Kelvo_OptModelBuildMemory(bytes, (size_t)size, path, &options, out, &build_error);
    // The file image is needed only during the conversion and is released whether that succeeded
    // or not.
    free(bytes);
    if (!built) {
        put_message(error, error_size, build_error.message[0] ? build_error.message : "OPT conversion failed");
        return 0;
    }
    return 1;
}
