/*
 * Loads the host's settings from two YAML layers and writes changed ones back to the user's file.
 * Loading takes the shipped file first, where the keys it looks up are required, then lays the
 * user file over it, so a key absent there leaves the earlier value in place. The readers return 1
 * to go on and 0 to stop with the reason already written, which lets them be chained. Video
 * settings come from the user file alone and are tracked in a presence mask. Saving opens or
 * creates the user document, sets the keys of one group and writes the whole document back.
 */
#include "host/host_config.h"

#include <float.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "platform/config_file.h"
#include "platform/gamepad.h"
#include "platform/kelvo.h"
#include "platform/log.h"
#include "platform/numeric.h"
#include "platform/vfs.h"

static const char shipped_file[] = "remaster/config.yaml";
static const char user_file[] = "config.yaml";
// Indexed like the `axes` array of a profile. The words are part of the YAML keys for both reading
// and saving, so order and spelling must stay in step with existing files.
static const char *const axis_keys[QOR_AXIS_COUNT] = {"yaw", "pitch", "throttle", "roll"};
// Index 0 has to stay the gamepad: loops over the profiles pass `p == 0` as the gamepad flag.
static const char *const profile_names[2] = {"gamepad", "joystick"};

// ---- Reading --------------------------------------------------------------------------------

// One layer being read: in the shipped file every key is required, in the user file optional.
struct Reader {
    const KelvoConfigFile *document;
    // Decides how strict the layer is: fetch fails on a missing key when it is set, and
    // read_deadzone takes a decimal comma only when it is clear.
    int shipped;
    const char *file;
    // Set at the start of read_video and read_input, and empty before that. Readers called earlier
    // must therefore pass their own message through `expect` or `boolean_message`.
    const char *invalid;  // the message for a value not accepted, with the key for %s
    char *error;
    size_t error_size;
};

// Declared apart from the definition to carry the printf annotation: the format is parameter 3 and
// its arguments start at 4.
static int reader_fail(Reader *r, const KelvoConfigNode *node, const char *format, ...) KELVO_PRINTF(3, 4);
static int reader_fail(Reader *r, const KelvoConfigNode *node, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    // A longer message is cut to 767 characters by vsnprintf, not refused.
    char message[768];
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    // The message names the key and where in which file it stands; the caller logs and shows it.
    if (node)
        snprintf(r->error, r->error_size, "%s:%d:%d: %s", r->file, KelvoConfigNode_Line(node),
                 KelvoConfigNode_Column(node), message);
    else
        Kelvo_CopyString(r->error, r->error_size, message);
    // The constant 0 lets a reader hand the failure on with `return reader_fail(...)`.
    return 0;
}

static int reader_invalid(Reader *r, const KelvoConfigNode *node, const char *key)
{
    return reader_fail(r, node, r->invalid, key);
}

// The node of a key: 1 with it (null when an optional key is absent), 0 when a required key is missing.
static int fetch(Reader *r, const char *key, const KelvoConfigNode **out_node)
{
    *out_node = KelvoConfigFile_GetNode(r->document, key);
    // An absent user key counts as success with a null node, so each caller has to test the node
    // before using it and leave its field alone when it is null.
    if (*out_node || !r->shipped) return 1;
    return reader_fail(r, nullptr, "missing required remaster/config.yaml setting '%s'", key);
}

// Integers are taken as well, so `1` works where `1.0` does. A quoted number is a string and is
// refused.
static int node_number(const KelvoConfigNode *node, double *out)
{
    int type = KelvoConfigNode_Type(node);
    if (type != KELVO_CONFIG_INT && type != KELVO_CONFIG_NUMBER) return 0;
    *out = KelvoConfigNode_Float(node, 0.0);
    // NaN has to be stopped here, since the test `v < min || v > max` in read_number is false for
    // it and would let it through.
    return isfinite(*out);
}

// False for a null node, so the result of a lookup can be passed in without a test of its own.
static int node_is(const KelvoConfigNode *node, int type) { return node && KelvoConfigNode_Type(node) == type; }

static int word_is(const KelvoConfigNode *node, const char *word)
{
    return node_is(node, KELVO_CONFIG_STRING) && strcmp(KelvoConfigNode_String(node, ""), word) == 0;
}

// A number from min to max; `expect` set gives the "expected numeric value" message instead.
static int read_number(Reader *r, const char *key, double min, double max, const char *expect, float *field)
{
    const KelvoConfigNode *node;
    if (!fetch(r, key, &node)) return 0;
    if (!node) return 1;
    double v;
    // Both ends are inclusive: for 0 to 180, the values 0 and 180 pass and 180.5 fails. The field
    // is written only after this test, so a refused value never reaches it.
    if (!node_number(node, &v) || v < min || v > max) {
        if (expect) return reader_fail(r, node, "invalid '%s': expected numeric value %s", key, expect);
        return reader_invalid(r, node, key);
    }
    *field = (float)v;
    return 1;
}

// `boolean_message` picks the text for a wrong type. With 0 the reader's `invalid` format is used,
// which must have been set by then.
static int read_bool(Reader *r, const char *key, int32_t *field, int boolean_message)
{
    const KelvoConfigNode *node;
    if (!fetch(r, key, &node)) return 0;
    if (!node) return 1;
    if (!node_is(node, KELVO_CONFIG_BOOL)) {
        if (boolean_message) return reader_fail(r, node, "invalid '%s': expected %s", key, "boolean");
        return reader_invalid(r, node, key);
    }
    *field = KelvoConfigNode_Bool(node, 0);
    return 1;
}

static int read_int(Reader *r, const char *key, int64_t min, int64_t max, int32_t *field)
{
    const KelvoConfigNode *node;
    if (!fetch(r, key, &node)) return 0;
    if (!node) return 1;
    int64_t v = KelvoConfigNode_Int(node, 0);
    // The type test is needed besides the range: where the minimum is 0, the fallback 0 from the
    // line above would count as a valid setting.
    if (!node_is(node, KELVO_CONFIG_INT) || v < min || v > max) return reader_invalid(r, node, key);
    *field = (int32_t)v;
    return 1;
}

static int read_text(Reader *r, const char *key, char *field, size_t field_size)
{
    const KelvoConfigNode *node;
    if (!fetch(r, key, &node)) return 0;
    if (!node) return 1;
    // A text as long as the field is refused as well, because the closing zero needs a byte: a
    // 64-byte field takes 63 characters. Refusing avoids storing a shortened text.
    if (!node_is(node, KELVO_CONFIG_STRING) || strlen(KelvoConfigNode_String(node, "")) >= field_size)
        return reader_invalid(r, node, key);
    Kelvo_CopyString(field, field_size, KelvoConfigNode_String(node, ""));
    return 1;
}

struct WordValue {
    const char *word;
    int32_t value;
};

// A word of the table; `false_is_off` also takes boolean false as the value of "off".
static int word_value(const KelvoConfigNode *node, const WordValue *words, int count, int false_is_off, int32_t *out)
{
    // YAML 1.1 reads a bare `off` as boolean false, so that has to mean the same as the word. The
    // null node marks this case for the loop below.
    if (false_is_off && node_is(node, KELVO_CONFIG_BOOL) && !KelvoConfigNode_Bool(node, 1)) node = nullptr;
    for (int i = 0; i < count; ++i) {
        // With the null node the search is for the table's own "off" entry, so its value comes
        // from the table and is not assumed to be 0.
        if (node ? word_is(node, words[i].word) : strcmp(words[i].word, "off") == 0) {
            *out = words[i].value;
            return 1;
        }
    }
    return 0;
}

static int read_models_and_assets(Reader *r, QorRemasterInitOptions *o)
{
    static const char at_least_zero[] = "greater than or equal to 0";
    // The chain stops at the first failure, so the error text is that of the first bad setting.
    // FLT_MAX as the upper limit keeps the later cast from double to float within range.
    return read_number(r, "models.smooth_angle_degrees", 0.0, 180.0, "from 0 through 180",
                       &o->opt_smoothing_angle_degrees) &&
           read_number(r, "models.opt_emissive_strength", 0.0, FLT_MAX, at_least_zero, &o->opt_emissive_strength) &&
           read_number(r, "models.opt_projectile_emissive_strength", 0.0, FLT_MAX, at_least_zero,
                       &o->opt_projectile_emissive_strength) &&
           read_number(r, "models.engine_emissive_strength", 0.0, FLT_MAX, at_least_zero,
                       &o->engine_emissive_strength) &&
           read_bool(r, "models.force_opt", &o->force_opt_models, 1) &&
           read_bool(r, "assets.prefer_original_2d", &o->prefer_original_2d_assets, 1);
}

// ---- Video settings -------------------------------------------------------------------------

static const WordValue window_words[] = {{"windowed", 0}, {"fullscreen", 1}};
// In these word tables the value of an entry equals its position, because word_of uses the value
// as an index when saving. A word added in the middle needs all later values moved up.
static const WordValue quality_words[] = {{"off", 0}, {"low", 1}, {"high", 2}};
static const WordValue shadow_words[] = {{"standard", 0}, {"high", 1}};
static const WordValue fsr_words[] = {
    {"off", 0}, {"performance", 1}, {"balanced", 2}, {"quality", 3}, {"native_aa", 4}};
static const WordValue msaa_words[] = {{"off", 0}, {"2x", 1}, {"4x", 2}, {"8x", 3}};
static const WordValue gamma_words[] = {{"2.2", 0}, {"2.4", 1}, {"srgb", 2}};
// Runs parallel to paper_white_nits below. The setting is stored as the position in these lists,
// not as nits: 200 is stored as 3, and "auto" as 0.
static const char *const paper_white_texts[] = {"auto", "100", "150", "200", "250", "300", "400"};
static const int paper_white_nits[] = {0, 100, 150, 200, 250, 300, 400};

// Describes one word setting as data, so that loading and saving walk the same table and a new
// setting needs just one more row.
struct VideoWordSetting {
    const char *key;
    const WordValue *words;
    // Must match the length of `words`, since word_value trusts it as the end of the table.
    int count;
    int false_is_off;
    // The field at this offset is reached through a uint32_t pointer in both directions, so it has
    // to be of that type.
    size_t offset;
    uint32_t bit;
};

#define VIDEO_FIELD(f) offsetof(QorModernVideoOptions, f)
static const VideoWordSetting video_word_settings[] = {
    {"video.window_mode", window_words, 2, 0, VIDEO_FIELD(window_mode), QOR_VIDEO_PRESENT_WINDOW_MODE},
    {"video.ssao_quality", quality_words, 3, 1, VIDEO_FIELD(ssao_quality), QOR_VIDEO_PRESENT_SSAO},
    {"video.shadow_quality", shadow_words, 2, 0, VIDEO_FIELD(shadow_quality), QOR_VIDEO_PRESENT_SHADOW},
    {"video.fsr_upscaling", fsr_words, 5, 1, VIDEO_FIELD(fsr_upscaling), QOR_VIDEO_PRESENT_FSR},
    {"video.msaa", msaa_words, 4, 1, VIDEO_FIELD(msaa), QOR_VIDEO_PRESENT_MSAA},
    {"video.motion_blur_quality", quality_words, 3, 1, VIDEO_FIELD(motion_blur_quality),
     QOR_VIDEO_PRESENT_MOTION_BLUR_QUALITY},
};

static int sdr_gamma_value(const KelvoConfigNode *node, int32_t *out)
{
    // A bare 2.2 in YAML arrives as a number, while a quoted "2.2" or the word srgb arrives as a
    // string. Both ways of writing are taken.
    if (node_is(node, KELVO_CONFIG_NUMBER)) {
        double v = KelvoConfigNode_Float(node, 0.0);
        // The narrow band avoids an exact comparison of doubles: 2.2 gives 0 and 2.4 gives 1,
        // while 2.3 falls in neither band and is refused. The comma stores the value, then returns
        // 1.
        if (v > 2.19 && v < 2.21) return *out = 0, 1;
        if (v > 2.39 && v < 2.41) return *out = 1, 1;
        return 0;
    }
    return word_value(node, gamma_words, 3, 0, out);
}

static int paper_white_value(const KelvoConfigNode *node, int32_t *out)
{
    // Takes the number or its text: 250 and "250" both match at i = 4, so 4 is stored. For "auto",
    // the number 0 and the text "0" are accepted too. The fallback -1 matches no entry.
    for (int i = 0; i < 7; ++i) {
        if ((node_is(node, KELVO_CONFIG_INT) && KelvoConfigNode_Int(node, -1) == paper_white_nits[i]) ||
            word_is(node, paper_white_texts[i]) || (i == 0 && word_is(node, "0"))) {
            *out = i;
            return 1;
        }
    }
    return 0;
}

// Looks keys up directly instead of through fetch, because it must tell an absent setting from a
// present one to fill the presence mask.
static int read_video(Reader *r, QorRemasterInitOptions *o)
{
    r->invalid = "invalid video setting '%s'";
    QorModernVideoOptions *v = &o->video;
    for (const VideoWordSetting &s : video_word_settings) {
        const KelvoConfigNode *node = KelvoConfigFile_GetNode(r->document, s.key);
        if (!node) continue;
        int32_t value;
        if (!word_value(node, s.words, s.count, s.false_is_off, &value)) return reader_invalid(r, node, s.key);
        *(uint32_t *)((char *)v + s.offset) = (uint32_t)value;
        // Set only once the value is accepted, so a bit stands for a setting the user's file
        // really gives.
        o->video_presence_mask |= s.bit;
    }
    const KelvoConfigNode *node = KelvoConfigFile_GetNode(r->document, "video.motion_blur_amount");
    // Looked up first because read_number also returns 1 for an absent key, which would set the
    // bit for a setting that is not there.
    if (node) {
        if (!read_number(r, "video.motion_blur_amount", 0.0, 1.0, "from 0 through 1", &v->motion_blur_amount)) return 0;
        o->video_presence_mask |= QOR_VIDEO_PRESENT_MOTION_BLUR_AMOUNT;
    }
    if ((node = KelvoConfigFile_GetNode(r->document, "video.hdr_output")) != nullptr) {
        if (!node_is(node, KELVO_CONFIG_BOOL)) return reader_invalid(r, node, "video.hdr_output");
        v->hdr_output = (uint32_t)KelvoConfigNode_Bool(node, 0);
        o->video_presence_mask |= QOR_VIDEO_PRESENT_HDR;
    }
    int32_t value;
    if ((node = KelvoConfigFile_GetNode(r->document, "video.sdr_content_gamma")) != nullptr) {
        if (!sdr_gamma_value(node, &value)) return reader_invalid(r, node, "video.sdr_content_gamma");
        v->sdr_content_gamma = (uint32_t)value;
        o->video_presence_mask |= QOR_VIDEO_PRESENT_SDR_GAMMA;
    }
    if ((node = KelvoConfigFile_GetNode(r->document, "video.paper_white_nits")) != nullptr) {
        if (!paper_white_value(node, &value)) return reader_invalid(r, node, "video.paper_white_nits");
        v->paper_white_nits = (uint32_t)value;
        o->video_presence_mask |= QOR_VIDEO_PRESENT_PAPER_WHITE;
    }
    // Any value but "off" is non-zero, so "quality" (3) with "2x" (1) fails, while either one with
    // "off" passes. The record starts as zeros and this is the only layer with video settings, so
    // both keys are in this file when the test holds, and the message can point at the msaa line.
    if (v->fsr_upscaling && v->msaa)
        return reader_fail(r, KelvoConfigFile_GetNode(r->document, "video.msaa"),
                           "video.fsr_upscaling and video.msaa cannot both be enabled");
    return 1;
}

// ---- Input settings -------------------------------------------------------------------------

// A dead zone written with a decimal comma ("0,25"), accepted from the user's own file only.
static int comma_number(const char *text, double *out)
{
    size_t n = strlen(text);
    const char *comma = strchr(text, ',');
    // Demands exactly one comma with text on both sides and no point: ",5", "5,", "1,2,3" and
    // "1.0,5" are all refused. The limit of 63 leaves room for the closing zero in `copy`.
    if (n < 1 || n > 63 || !comma || comma == text || comma == text + n - 1 || strchr(comma + 1, ',') ||
        strchr(text, '.'))
        return 0;
    char copy[64];
    memcpy(copy, text, n + 1);
    // The comma's offset in the original is the same in the copy: in "0,25" it is 1, which gives
    // "0.25" for the parser.
    copy[comma - text] = '.';
    return Kelvo_ParseAsciiDouble(copy, n, out);
}

static int read_deadzone(Reader *r, const char *key, float *field)
{
    const KelvoConfigNode *node;
    if (!fetch(r, key, &node)) return 0;
    if (!node) return 1;
    double v;
    // The decimal comma is tried only when the node is not a usable number, and `v` has a value
    // only if one of the two succeeded. That is why `ok` is tested first below.
    int ok = node_number(node, &v) ||
             (!r->shipped && node_is(node, KELVO_CONFIG_STRING) && comma_number(KelvoConfigNode_String(node, ""), &v));
    if (!ok || !(v >= 0.0 && v <= 1.0)) return reader_invalid(r, node, key);
    *field = (float)v;
    return 1;
}

// A physical control: for the gamepad a name (its index below `names`), for the joystick an
// integer from 0 to `joystick_max`; "none" gives -1 when `none_allowed`.
static int control_index(const KelvoConfigNode *node, int gamepad, int (*from_name)(const char *), int names,
                         int joystick_max, int none_allowed, int32_t *out)
{
    // Tested ahead of the split, so "none" is written the same way for both kinds of device. The
    // stored -1 is turned back into "none" by put_control.
    if (none_allowed && word_is(node, "none")) return *out = -1, 1;
    if (gamepad) {
        if (!node_is(node, KELVO_CONFIG_STRING)) return 0;
        int index = from_name(KelvoConfigNode_String(node, ""));
        if (index >= names) return 0;
        return *out = index, 1;
    }
    int64_t v = KelvoConfigNode_Int(node, -1);
    // The type test comes with the range, so a quoted "3" is refused for a joystick even though 3
    // would be in range.
    if (!node_is(node, KELVO_CONFIG_INT) || v < 0 || v > joystick_max) return 0;
    return *out = (int32_t)v, 1;
}

// A binding has three forms: the word "none", a mapping that turns an axis into a button, or a
// plain button. It is built in `b` and copied out only when complete, so a refused one leaves the
// earlier binding as it was.
static int binding_value(const KelvoConfigNode *node, int gamepad, KelvoDigitalSource *out)
{
    // The threshold of 0.5 also stays in the record for "none" and for plain buttons, where the
    // file gives none.
    KelvoDigitalSource b = {KELVO_DIGITAL_NONE, 0, 0, 0.5f};
    int32_t index;
    if (word_is(node, "none")) {
        *out = b;
        return 1;
    }
    if (node_is(node, KELVO_CONFIG_MAP)) {
        const KelvoConfigNode *axis = KelvoConfigNode_MapGet(node, "axis");
        const KelvoConfigNode *direction = KelvoConfigNode_MapGet(node, "direction");
        const KelvoConfigNode *threshold = KelvoConfigNode_MapGet(node, "threshold");
        // The axis is the one required entry of the mapping, and "none" is not allowed for it.
        // Joystick axes run from 0 to 15.
        if (!axis || !control_index(axis, gamepad, Kelvo_GamepadAxisFromName, KELVO_GAMEPAD_AXIS_COUNT, 15, 0, &index))
            return 0;
        b.kind = KELVO_DIGITAL_AXIS_POSITIVE;
        // A missing direction means positive. Any word other than the two known ones refuses the
        // whole binding.
        if (direction && word_is(direction, "negative"))
            b.kind = KELVO_DIGITAL_AXIS_NEGATIVE;
        else if (direction && !word_is(direction, "positive"))
            return 0;
        double t = 0.5;
        // A threshold of 0 is refused while 1 is allowed. A missing one gives 0.5.
        if (threshold && (!node_number(threshold, &t) || !(t > 0.0 && t <= 1.0))) return 0;
        b.control_index = (uint8_t)index;
        b.threshold = (float)t;
        *out = b;
        return 1;
    }
    // What is left has to be a button: a name for the gamepad, or a number from 0 to 63 for the
    // joystick.
    if (!control_index(node, gamepad, Kelvo_GamepadButtonFromName, KELVO_GAMEPAD_BUTTON_COUNT, 63, 0, &index)) return 0;
    b.kind = KELVO_DIGITAL_BUTTON;
    b.control_index = (uint8_t)index;
    *out = b;
    return 1;
}

static int read_axis_source(Reader *r, const char *key, int gamepad, int32_t *field)
{
    const KelvoConfigNode *node;
    if (!fetch(r, key, &node)) return 0;
    // Here "none" is allowed, unlike in a binding's axis, and leaves the flight axis without a
    // source as -1.
    if (node && !control_index(node, gamepad, Kelvo_GamepadAxisFromName, KELVO_GAMEPAD_AXIS_COUNT, 15, 1, field))
        return reader_invalid(r, node, key);
    return 1;
}

// A user's binding replaces the shipped one as a whole. If it leaves out the threshold, the result
// is 0.5 and not the shipped threshold.
static int read_binding(Reader *r, const char *key, int gamepad, KelvoDigitalSource *field)
{
    const KelvoConfigNode *node;
    if (!fetch(r, key, &node)) return 0;
    if (node && !binding_value(node, gamepad, field)) return reader_invalid(r, node, key);
    return 1;
}

static int read_actions(Reader *r, const char *key, uint16_t *actions)
{
    const KelvoConfigNode *node;
    if (!fetch(r, key, &node)) return 0;
    if (!node) return 1;
    // The list must have exactly this many items: a shorter one is refused, not merged with the
    // shipped actions.
    if (KelvoConfigNode_SequenceCount(node) != QOR_PROFILE_ACTIONS) return reader_invalid(r, node, key);
    // Collected aside and copied after the loop, so a bad item halfway through cannot leave a mix
    // of old and new actions.
    uint16_t values[QOR_PROFILE_ACTIONS];
    for (int i = 0; i < QOR_PROFILE_ACTIONS; ++i) {
        const KelvoConfigNode *item = KelvoConfigNode_SequenceGet(node, (uint64_t)i);
        int64_t v = KelvoConfigNode_Int(item, -1);
        // The error is given the item's node, so it points at the bad entry and not at the start
        // of the list. 65535 is the most a uint16_t can hold.
        if (!node_is(item, KELVO_CONFIG_INT) || v < 0 || v > 65535) return reader_invalid(r, item, key);
        values[i] = (uint16_t)v;
    }
    memcpy(actions, values, sizeof values);
    return 1;
}

// The field is coded differently per device: for the gamepad "dpad" is 1 and "none" is 0, for the
// joystick the hat's number from 0 to 3 is stored and "none" is -1. put_profile relies on the same
// coding.
static int read_pov(Reader *r, const char *key, int gamepad, int32_t *field)
{
    const KelvoConfigNode *node;
    if (!fetch(r, key, &node)) return 0;
    if (!node) return 1;
    int ok;
    if (gamepad) {
        ok = word_is(node, "dpad") || word_is(node, "none");
        if (ok) *field = word_is(node, "dpad") ? 1 : 0;
    } else {
        // No name lookup is needed, since the joystick branch of control_index never uses it.
        ok = control_index(node, 0, nullptr, 0, 3, 1, field);
    }
    return ok ? 1 : reader_invalid(r, node, key);
}

static int read_input(Reader *r, QorModernInputOptions *in)
{
    r->invalid = "invalid input setting '%s'";
    QorControllerOptions *c = &in->controller;
    // The first failure ends the chain and leaves its message in the error buffer, so no later
    // reader can overwrite it.
    if (!read_bool(r, "input.mouse_flight", &in->mouse_flight, 0) ||
        !read_int(r, "input.mouse_sensitivity", 1, 9, &in->mouse_sensitivity) ||
        !read_bool(r, "input.mouse_invert_y", &in->mouse_invert_y, 0) ||
        !read_text(r, "input.controller.device.guid", c->device.guid, sizeof c->device.guid) ||
        !read_text(r, "input.controller.device.path", c->device.path, sizeof c->device.path) ||
        !read_int(r, "input.controller.device.ordinal", 0, 15, &c->device.ordinal) ||
        !read_bool(r, "input.controller.roll_enabled", &c->roll_enabled, 0) ||
        !read_bool(r, "input.controller.rumble_enabled", &c->rumble_enabled, 0) ||
        !read_int(r, "input.controller.rumble_strength", 0, 8, &c->rumble_strength))
        return 0;
    // Has to be in the order of profile_names, as the same `p` picks the name in the key and the
    // profile to fill.
    QorControllerProfile *profiles[2] = {&c->gamepad, &c->joystick};
    char key[128];
    for (int a = 0; a < QOR_AXIS_COUNT; ++a) {
        for (int p = 0; p < 2; ++p) {
            QorControllerAxisBinding *axis = &profiles[p]->axes[a];
            snprintf(key, sizeof key, "input.controller.%s.axes.%s.source", profile_names[p], axis_keys[a]);
            if (!read_axis_source(r, key, p == 0, &axis->source)) return 0;
            snprintf(key, sizeof key, "input.controller.%s.axes.%s.invert", profile_names[p], axis_keys[a]);
            if (!read_bool(r, key, &axis->invert, 0)) return 0;
            snprintf(key, sizeof key, "input.controller.%s.axes.%s.deadzone", profile_names[p], axis_keys[a]);
            if (!read_deadzone(r, key, &axis->deadzone)) return 0;
        }
    }
    // The keys count from 1 and the array from 0, so `buttons.1` fills buttons[0].
    for (int n = 1; n <= QOR_PROFILE_BUTTONS; ++n) {
        for (int p = 0; p < 2; ++p) {
            snprintf(key, sizeof key, "input.controller.%s.buttons.%d", profile_names[p], n);
            if (!read_binding(r, key, p == 0, &profiles[p]->buttons[n - 1])) return 0;
        }
    }
    // The last part of the key differs between the two: `pov` for the gamepad, `pov_hat` for the
    // joystick.
    if (!read_pov(r, "input.controller.gamepad.pov", 1, &c->gamepad.pov) ||
        !read_pov(r, "input.controller.joystick.pov_hat", 0, &c->joystick.pov))
        return 0;
    for (int p = 0; p < 2; ++p) {
        snprintf(key, sizeof key, "input.controller.%s.actions", profile_names[p]);
        if (!read_actions(r, key, profiles[p]->actions)) return 0;
    }
    const KelvoConfigNode *node;
    if (!fetch(r, "input.mouse_mode", &node)) return 0;
    if (node) {
        static const WordValue mouse_modes[] = {{"position", 0}, {"rate", 1}};
        if (!word_value(node, mouse_modes, 2, 0, &in->mouse_mode))
            return reader_fail(r, node, "invalid 'input.mouse_mode': expected %s", "'position' or 'rate'");
    }
    // Checks the record as a whole after each layer. For the user's file that is the shipped
    // values with the user's on top, so the two must also fit together. No single key is to blame,
    // hence no node and only the file's name.
    if (!QorModernInputOptions_Validate(in))
        return reader_fail(r, nullptr, "invalid input configuration in %s", r->file);
    return 1;
}

static const char *const user_sections[] = {"paths", "models", "assets", "video", "input"};
// Parents stand before their children, so the message names the outermost entry that is not a
// mapping. The keys below are optional in the user's file, so a lookup that found nothing there
// would otherwise pass without a word.
static const char *const input_maps[] = {
    "input.controller",
    "input.controller.device",
    "input.controller.gamepad",
    "input.controller.gamepad.axes",
    "input.controller.gamepad.axes.yaw",
    "input.controller.gamepad.axes.pitch",
    "input.controller.gamepad.axes.throttle",
    "input.controller.gamepad.axes.roll",
    "input.controller.gamepad.buttons",
    "input.controller.joystick",
    "input.controller.joystick.axes",
    "input.controller.joystick.axes.yaw",
    "input.controller.joystick.axes.pitch",
    "input.controller.joystick.axes.throttle",
    "input.controller.joystick.axes.roll",
    "input.controller.joystick.buttons",
};

// An absent section is fine: its settings keep the values they have.
static int present_and_not_map(const KelvoConfigNode *node) { return node && !node_is(node, KELVO_CONFIG_MAP); }

static int read_user_layer(Reader *r, QorHostConfig *config)
{
    const KelvoConfigNode *node = KelvoConfigFile_GetNode(r->document, "version");
    // A file without a version is accepted. One that is present must be the integer 1, so a quoted
    // "1" is refused.
    if (node && !(node_is(node, KELVO_CONFIG_INT) && KelvoConfigNode_Int(node, 0) == 1))
        return reader_fail(r, node, "unsupported configuration version in %s", r->file);
    for (const char *section : user_sections) {
        node = KelvoConfigFile_GetNode(r->document, section);
        if (present_and_not_map(node)) return reader_fail(r, node, "'%s' must be a mapping in %s", section, r->file);
    }
    // Only logged: a file that still has this key goes on loading.
    if (KelvoConfigFile_Has(r->document, "paths.resources"))
        Kelvo_LogWarn("qor.config", "deprecated setting 'paths.resources' is ignored; resources are application-owned");

    if ((node = KelvoConfigFile_GetNode(r->document, "paths.game_data")) != nullptr) {
        if (!node_is(node, KELVO_CONFIG_STRING))
            return reader_fail(r, node, "invalid path setting '%s'", "paths.game_data");
        // A path that does not fit is refused, since a shortened one would name a different
        // folder.
        if (strlen(KelvoConfigNode_String(node, "")) >= sizeof config->game_data)
            return reader_fail(r, node, "configured path is too long: '%s'", "paths.game_data");
        Kelvo_CopyString(config->game_data, sizeof config->game_data, KelvoConfigNode_String(node, ""));
    }
    if ((node = KelvoConfigFile_GetNode(r->document, "flight.simulation_step_ticks")) != nullptr) {
        int64_t ticks = KelvoConfigNode_Int(node, 0);
        // The steps are a fixed set, not a range: 2 is refused although it lies between 1 and 4.
        // When the key is absent, the 1 set by QorHostConfig_Load stays.
        if (!node_is(node, KELVO_CONFIG_INT) || (ticks != 1 && ticks != 4 && ticks != 8))
            return reader_fail(r, node, "invalid 'flight.simulation_step_ticks': expected integer %s", "1, 4, or 8");
        config->flight_simulation_step_ticks = (int32_t)ticks;
    }
    // Asks for the message of its own, because the reader's `invalid` format is still empty at
    // this point.
    if (!read_bool(r, "flight.films", &config->films_enabled, 1)) return 0;
    if (!read_models_and_assets(r, &config->remaster) || !read_video(r, &config->remaster)) return 0;
    // Must run before read_input, which looks for its keys inside these mappings.
    for (const char *path : input_maps) {
        node = KelvoConfigFile_GetNode(r->document, path);
        if (present_and_not_map(node)) return reader_fail(r, node, "'%s' must be a mapping", path);
    }
    return read_input(r, &config->input);
}

// "file:line:column: reason" (or "file: reason" without a position), the text of a file that
// could not be read, so the box names the place the way the log does.
static void describe_config_error(const KelvoConfigError *e, char *out, size_t size)
{
    if (e->line > 0)
        snprintf(out, size, "%s:%d:%d: %s", e->path, e->line, e->column, e->message);
    else
        snprintf(out, size, "%s: %s", e->path, e->message);
}

// Loads one layer; on failure the reason is `what` followed by the file's own problem.
static int load_layer(KelvoVfs *vfs, int root, const char *file, const char *what, KelvoConfigFile **out_document,
                      char *error, size_t error_size)
{
    KelvoConfigError e;
    // On success the document belongs to the caller, who has to destroy it.
    if (KelvoConfigFile_LoadYamlEx(vfs, root, file, out_document, &e)) return 1;
    char where[1100];
    // For a file that is not there the name alone is enough, as there is no position to give.
    if (e.code == KELVO_CONFIG_ERR_NOT_FOUND)
        Kelvo_CopyString(where, sizeof where, file);
    else
        describe_config_error(&e, where, sizeof where);
    snprintf(error, error_size, "%s: %s", what, where);
    return 0;
}

// Returns 1 when the shipped layer is good and the user's file is either good or absent. On 0 the
// record may be partly filled, since the settings read before the failure stay in it.
int QorHostConfig_Load(KelvoVfs *vfs, QorHostConfig *config, char *error, size_t error_size)
{
    if (!vfs || !config) {
        snprintf(error, error_size, "cannot load %s", user_file);
        return 0;
    }
    // The zeros matter to read_video, which only adds bits to the presence mask and compares
    // settings it may not have read.
    memset(config, 0, sizeof *config);
    // These two are looked up in the user's file only, so their defaults have to come from here.
    config->flight_simulation_step_ticks = 1;
    config->films_enabled = 1;

    KelvoConfigFile *document = nullptr;
    if (!load_layer(vfs, KELVO_VFS_ROOT_RESOURCES, shipped_file,
                    "required shipped configuration unavailable or invalid", &document, error, error_size))
        return 0;
    Reader r = {document, 1, shipped_file, "", error, error_size};
    int ok = node_is(KelvoConfigFile_Root(document), KELVO_CONFIG_MAP);
    if (!ok) snprintf(error, error_size, "shipped configuration root must be a mapping: %s", shipped_file);
    // The `ok &&` in front keeps the message about the root from being replaced by one about a
    // missing key.
    ok = ok && read_models_and_assets(&r, &config->remaster) && read_input(&r, &config->input);
    // Destroyed before the result is tested, so both outcomes free it. Texts were copied into the
    // record by then.
    KelvoConfigFile_Destroy(document);
    if (!ok) return 0;
    // Taken between the layers, so it holds the shipped input settings without the user's changes.
    config->shipped_input = config->input;

    // Having no user file is a normal state, and the shipped settings are then the final ones.
    if (!KelvoVfs_Exists(vfs, KELVO_VFS_ROOT_USER, user_file)) return 1;
    if (!load_layer(vfs, KELVO_VFS_ROOT_USER, user_file, "user configuration is invalid", &document, error, error_size))
        return 0;
    r = Reader{document, 0, user_file, "", error, error_size};
    ok = node_is(KelvoConfigFile_Root(document), KELVO_CONFIG_MAP);
    if (!ok) snprintf(error, error_size, "user configuration root must be a mapping: %s", user_file);
    ok = ok && read_user_layer(&r, config);
    KelvoConfigFile_Destroy(document);
    return ok;
}

// ---- Saving ---------------------------------------------------------------------------------

// The user document being changed; the first failed set is kept and ends the save.
struct Writer {
    // Owned from open_user_document on. After a successful open, close_user_document must be
    // called to free it, and after a failed one it must not.
    KelvoConfigFile *document;
    KelvoConfigError error;
    int ok;
};

static int open_user_document(KelvoVfs *vfs, Writer *w, char *error, size_t error_size)
{
    memset(w, 0, sizeof *w);
    w->ok = 1;
    // An existing file is loaded and changed in place, so settings outside the saved group stay in
    // the document. If it cannot be read the save ends here, and the user's file is not replaced
    // by a new one.
    if (KelvoVfs_Exists(vfs, KELVO_VFS_ROOT_USER, user_file)) {
        if (KelvoConfigFile_LoadYamlEx(vfs, KELVO_VFS_ROOT_USER, user_file, &w->document, &w->error)) return 1;
        char where[1100];
        describe_config_error(&w->error, where, sizeof where);
        snprintf(error, error_size, "could not update user configuration: %s", where);
        return 0;
    }
    // A new document starts with the version that read_user_layer accepts.
    if (KelvoConfigFile_CreateMap(KELVO_VFS_ROOT_USER, user_file, &w->document, &w->error) &&
        KelvoConfigFile_SetInt(w->document, "version", 1, &w->error))
        return 1;
    snprintf(error, error_size, "could not create user configuration: %s", w->error.message);
    KelvoConfigFile_Destroy(w->document);
    return 0;
}

// Writes the document back when every set succeeded; frees it either way.
static int close_user_document(KelvoVfs *vfs, Writer *w, const char *rejected, char *error, size_t error_size)
{
    int ok = w->ok;
    // A save ended by put_missing may have no message from the library, and the caller's
    // `rejected` text then takes its place. The file is not written in this case.
    if (!ok)
        snprintf(error, error_size, "could not update user configuration: %s",
                 w->error.message[0] ? w->error.message : rejected);
    if (ok && !KelvoConfigFile_SaveYaml(vfs, w->document, &w->error)) {
        snprintf(error, error_size, "could not save user configuration: %s", w->error.message);
        ok = 0;
    }
    KelvoConfigFile_Destroy(w->document);
    return ok;
}

static void put_value(Writer *w, const char *key, const KelvoConfigValue *value)
{
    // After the first failure the remaining calls do nothing, so the save functions can list their
    // settings without testing each one.
    if (w->ok) w->ok = KelvoConfigFile_SetValue(w->document, key, value, &w->error);
}

// Keeps only the pointer, so the text has to live until the value has been handed over.
static KelvoConfigValue text_value(const char *text)
{
    KelvoConfigValue v = {};
    v.type = KELVO_CONFIG_STRING;
    v.value.string = text;
    return v;
}

static KelvoConfigValue int_value(int64_t n)
{
    KelvoConfigValue v = {};
    v.type = KELVO_CONFIG_INT;
    v.value.integer = n;
    return v;
}

static KelvoConfigValue bool_value(int b)
{
    KelvoConfigValue v = {};
    v.type = KELVO_CONFIG_BOOL;
    // Any non-zero flag is stored as 1.
    v.value.boolean = b ? 1 : 0;
    return v;
}

// The double closest to the float's shortest decimal text, so 0.15f is written 0.15.
static KelvoConfigValue float_value(float f)
{
    KelvoConfigValue v = {};
    v.type = KELVO_CONFIG_NUMBER;
    // The plain widened value is the fallback if no shorter text is found below. For 0.15f it is
    // about 0.150000006.
    v.value.number = (double)f;
    char text[64];
    // Tries short texts first and stops at the first that reads back as the same float. For 0.15f
    // one digit gives 0.1 or 0.2, which fails, and two give 0.15, which fits. Nine significant
    // digits are enough to tell any two floats apart.
    for (int precision = 1; precision <= 9; ++precision) {
        double back;
        if (Kelvo_FormatAsciiDouble(text, sizeof text, (double)f, precision) &&
            Kelvo_ParseAsciiDouble(text, strlen(text), &back) && (float)back == f) {
            v.value.number = back;
            break;
        }
    }
    return v;
}

static void put(Writer *w, const char *key, KelvoConfigValue value) { put_value(w, key, &value); }

// Ends the save for a value that has no written form. It sets no message, which leaves that to the
// `rejected` text of close_user_document.
static void put_missing(Writer *w) { w->ok = 0; }

static int check_save_arguments(KelvoVfs *vfs, const void *record, const char *what, char *error, size_t error_size)
{
    if (vfs && record) return 1;
    snprintf(error, error_size, "cannot save invalid %s to %s", what, user_file);
    return 0;
}

int QorHostConfig_SaveGameDataPath(KelvoVfs *vfs, const char *folder, char *error, size_t error_size)
{
    // A null, empty or overlong folder is turned into a null `vfs`, so the check below refuses all
    // of them with the same message.
    if (!folder || !folder[0] || strlen(folder) > 1023) vfs = nullptr;
    if (!check_save_arguments(vfs, folder, "path", error, error_size)) return 0;
    Writer w;
    if (!open_user_document(vfs, &w, error, error_size)) return 0;
    put(&w, "paths.game_data", text_value(folder));
    return close_user_document(vfs, &w, "invalid path", error, error_size);
}

// A physical control as written: "none", the gamepad's name for it, or the joystick's number.
static void put_control(Writer *w, const char *key, int gamepad, const char *(*name_of)(int), int32_t index)
{
    // The reverse of control_index, where "none" became -1.
    if (index < 0) return put(w, key, text_value("none"));
    if (!gamepad) return put(w, key, int_value(index));
    // Without a name the save is given up, as there is no text that control_index could read back.
    const char *name = name_of(index);
    if (!name) return put_missing(w);
    put(w, key, text_value(name));
}

static void put_binding(Writer *w, const char *key, int gamepad, const KelvoDigitalSource *b)
{
    if (b->kind == KELVO_DIGITAL_NONE) return put(w, key, text_value("none"));
    if (b->kind == KELVO_DIGITAL_BUTTON) return put_control(w, key, gamepad, Kelvo_GamepadButtonName, b->control_index);
    // Any other kind has no form in the file, so the save fails instead of writing a guess.
    if (b->kind != KELVO_DIGITAL_AXIS_POSITIVE && b->kind != KELVO_DIGITAL_AXIS_NEGATIVE) return put_missing(w);
    const char *axis_name = Kelvo_GamepadAxisName(b->control_index);
    // The name counts for the gamepad only. A joystick axis is written as its number, whether or
    // not a name exists for it.
    if (gamepad && !axis_name) return put_missing(w);
    KelvoConfigValue axis = gamepad ? text_value(axis_name) : int_value(b->control_index);
    KelvoConfigValue direction = text_value(b->kind == KELVO_DIGITAL_AXIS_POSITIVE ? "positive" : "negative");
    KelvoConfigValue threshold = float_value(b->threshold);
    // The entries point at the three locals above and the map points at the entries, so the map
    // must be handed over before this function returns.
    KelvoConfigValueEntry entries[3] = {{"axis", &axis}, {"direction", &direction}, {"threshold", &threshold}};
    KelvoConfigValue map = {};
    map.type = KELVO_CONFIG_MAP;
    map.value.array = entries;
    map.count = 3;
    put_value(w, key, &map);
}

// Writes the same keys that read_input reads for one profile, so a change to a key has to be made
// in both. `p` is the index into profile_names and must fit the profile passed in.
static void put_profile(Writer *w, int p, const QorControllerProfile *profile)
{
    const char *name = profile_names[p];
    int gamepad = p == 0;
    char key[128];
    for (int a = 0; a < QOR_AXIS_COUNT; ++a) {
        const QorControllerAxisBinding *axis = &profile->axes[a];
        snprintf(key, sizeof key, "input.controller.%s.axes.%s.source", name, axis_keys[a]);
        put_control(w, key, gamepad, Kelvo_GamepadAxisName, axis->source);
        snprintf(key, sizeof key, "input.controller.%s.axes.%s.invert", name, axis_keys[a]);
        put(w, key, bool_value(axis->invert));
        snprintf(key, sizeof key, "input.controller.%s.axes.%s.deadzone", name, axis_keys[a]);
        put(w, key, float_value(axis->deadzone));
    }
    for (int n = 1; n <= QOR_PROFILE_BUTTONS; ++n) {
        snprintf(key, sizeof key, "input.controller.%s.buttons.%d", name, n);
        put_binding(w, key, gamepad, &profile->buttons[n - 1]);
    }
    if (gamepad) {
        snprintf(key, sizeof key, "input.controller.%s.pov", name);
        put(w, key, text_value(profile->pov == 1 ? "dpad" : "none"));
    } else {
        snprintf(key, sizeof key, "input.controller.%s.pov_hat", name);
        // Follows the joystick's coding from read_pov: hat 0 is a real hat and is written as 0,
        // and only a negative value becomes "none".
        put(w, key, profile->pov < 0 ? text_value("none") : int_value(profile->pov));
    }
    KelvoConfigValue items[QOR_PROFILE_ACTIONS];
    // The whole list is written each time, since read_actions refuses one of any other length.
    for (int i = 0; i < QOR_PROFILE_ACTIONS; ++i) items[i] = int_value(profile->actions[i]);
    KelvoConfigValue actions = {};
    actions.type = KELVO_CONFIG_SEQUENCE;
    actions.value.array = items;
    actions.count = QOR_PROFILE_ACTIONS;
    snprintf(key, sizeof key, "input.controller.%s.actions", name);
    put_value(w, key, &actions);
}

int QorHostConfig_SaveInputOptions(KelvoVfs *vfs, const QorModernInputOptions *options, char *error, size_t error_size)
{
    if (!check_save_arguments(vfs, options, "input settings", error, error_size)) return 0;
    // Checked before the document is opened, so invalid settings never get as far as the user's
    // file.
    if (!QorModernInputOptions_Validate(options)) {
        snprintf(error, error_size, "could not update user configuration: %s", "invalid input settings");
        return 0;
    }
    Writer w;
    if (!open_user_document(vfs, &w, error, error_size)) return 0;
    const QorControllerOptions *c = &options->controller;
    put(&w, "input.mouse_flight", bool_value(options->mouse_flight));
    // Any value but 0 is written as "rate". The two words must match the table in read_input.
    put(&w, "input.mouse_mode", text_value(options->mouse_mode ? "rate" : "position"));
    put(&w, "input.mouse_sensitivity", int_value(options->mouse_sensitivity));
    put(&w, "input.mouse_invert_y", bool_value(options->mouse_invert_y));
    put(&w, "input.controller.device.guid", text_value(c->device.guid));
    put(&w, "input.controller.device.path", text_value(c->device.path));
    put(&w, "input.controller.device.ordinal", int_value(c->device.ordinal));
    put(&w, "input.controller.roll_enabled", bool_value(c->roll_enabled));
    put(&w, "input.controller.rumble_enabled", bool_value(c->rumble_enabled));
    put(&w, "input.controller.rumble_strength", int_value(c->rumble_strength));
    put_profile(&w, 0, &c->gamepad);
    put_profile(&w, 1, &c->joystick);
    return close_user_document(vfs, &w, "invalid input settings", error, error_size);
}

// Uses the value as an index with no test of its own, so it must lie within the table.
static const char *word_of(const WordValue *words, uint32_t value) { return words[value].word; }

int QorHostConfig_SaveVideoOptions(KelvoVfs *vfs, const QorModernVideoOptions *options, char *error, size_t error_size)
{
    if (!check_save_arguments(vfs, options, "video settings", error, error_size)) return 0;
    // Has to come before the table lookups below, which use the option values as indexes.
    if (!QorModernVideoOptions_IsValid(options)) {
        snprintf(error, error_size, "could not update user configuration: %s", "invalid video settings");
        return 0;
    }
    Writer w;
    if (!open_user_document(vfs, &w, error, error_size)) return 0;
    // Writes each setting of the table, whether or not the user's file had it before, so after a
    // save the next load finds all of them present.
    for (const VideoWordSetting &s : video_word_settings)
        put(&w, s.key, text_value(word_of(s.words, *(const uint32_t *)((const char *)options + s.offset))));
    put(&w, "video.motion_blur_amount", float_value(options->motion_blur_amount));
    put(&w, "video.hdr_output", bool_value((int)options->hdr_output));
    put(&w, "video.sdr_content_gamma", text_value(word_of(gamma_words, options->sdr_content_gamma)));
    // The option is an index, so 3 is written as the text "200", which paper_white_value turns
    // back into 3.
    put(&w, "video.paper_white_nits", text_value(paper_white_texts[options->paper_white_nits]));
    return close_user_document(vfs, &w, "invalid video settings", error, error_size);
}
