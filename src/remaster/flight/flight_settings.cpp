/*
 * Loads the flight renderer's settings from two YAML documents, checks them and keeps them in one
 * static record that the accessors read and change. The first accessor that needs them triggers
 * the load, which happens once until shutdown clears the record. The load refuses a bad value and
 * fails as a whole, whereas the setters mostly repair one by clamping it or falling back to the
 * loaded default. Changes that invalidate temporal history gather as reason bits until they are
 * taken. Mesh sampler changes go to the live scene first and are recorded only if it accepts them.
 */
#include "remaster/flight/flight_settings.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "assets/font_atlas.h"
#include "assets/image_cache.h"
#include "host/runtime/host_clock.h"
#include "platform/config_file.h"
#include "platform/kelvo.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/render_backend.h"
#include "platform/time.h"
#include "platform/vfs.h"
#include "platform/window.h"
#include "remaster/flight/flight.h"
#include "remaster/flight/hyperspace.h"
#include "remaster/flight/ship.h"
#include "remaster/ui/assets.h"
#include "remaster/ui/qor_remaster.h"
#include "scene/scene_bloom.h"
#include "scene/scene_present.h"
#include "scene/scene_temporal.h"

static const char channel[] = "qor.remaster";
// Both paths are read from the resources root. This one fills the ambient occlusion, shadow and
// tonemap settings, and the second is then laid over them.
static const char defaults_path[] = "kelvo/scene3d_defaults.yaml";
static const char config_path[] = "remaster/config.yaml";

// Static storage starts at zero and shutdown returns it to zero, so 0 has to mean "not loaded",
// "not applied" or "nothing pending" for every flag here. Each _default copy is taken at the end
// of a successful load and is what the setters fall back on.
static struct {
    int32_t loaded;
    KelvoSceneSsaoSettings ssao, ssao_default;
    KelvoSceneShadowSettings shadows, shadows_default;
    KelvoSceneTonemapSettings tonemap;
    int32_t atlas_debug, atlas_debug_cascade;
    QorRemasterHangarLightingSettings hangar, hangar_default;
    QorRemasterPointLightSettings point_lights, point_lights_default;
    QorRemasterPointLightStats point_light_stats;
    float explosion_emissive, glow_mark_emissive;
    QorRemasterTextureFilteringSettings filtering, filtering_default;
    // Tells loaded filtering values from values that a sampler was really made for; until it is
    // set, equal values do not count as already in force.
    int32_t filtering_applied;
    // Owned here and destroyed on replacement or shutdown. Null means filtering without
    // anisotropy.
    KelvoSampler *mesh_sampler;
    QorRemasterMotionBlurSettings motion_blur;
    QorRemasterTemporalSettings temporal;
    QorRemasterSkySettings sky;
    QorRemasterHyperspaceTunnelSettings tunnel, tunnel_default;
    int32_t tunnel_preview;
    uint64_t tunnel_preview_start_us;
    QorRemasterPbrTuning pbr;
    int32_t msaa_samples, hdr_output;
    // Reason bits are ORed in until QorRemasterFlight_TakeHistoryReset hands them over and clears
    // them.
    uint32_t reset_reasons;
    int32_t reset_pending;
    // Set only by the commit call, not by the preparation itself.
    int32_t process_prepared;
    KelvoTexture *sky_cube;
} fs;

// ---- The key table of the shipped document ----

enum KeyType { KEY_INT, KEY_NUMBER, KEY_BOOL, KEY_STRING };

// A dotted path into the document and the KeyType its node must have. Every listed key is
// required.
struct FlightKey {
    const char *path;
    int32_t type;
};

// Checked in this order: integers, numbers, booleans, strings.
static const FlightKey flight_keys[] = {
    {"presentation.vsync_divisor", KEY_INT},
    {"presentation.msaa_samples", KEY_INT},
    {"motion_blur.quality", KEY_INT},
    {"point_lights.cluster_depth_slices", KEY_INT},
    {"hangar_lighting.direction_x", KEY_NUMBER},
    {"hangar_lighting.direction_y", KEY_NUMBER},
    {"hangar_lighting.direction_z", KEY_NUMBER},
    {"hangar_lighting.intensity", KEY_NUMBER},
    {"hangar_lighting.color_r", KEY_NUMBER},
    {"hangar_lighting.color_g", KEY_NUMBER},
    {"hangar_lighting.color_b", KEY_NUMBER},
    {"hangar_lighting.ambient_ceiling", KEY_NUMBER},
    {"hangar_lighting.ambient_sides", KEY_NUMBER},
    {"hangar_lighting.ambient_floor", KEY_NUMBER},
    {"hangar_lighting.shadow_filter_radius", KEY_NUMBER},
    {"point_lights.scale", KEY_NUMBER},
    {"point_lights.range_scale", KEY_NUMBER},
    {"point_lights.min_distance", KEY_NUMBER},
    {"point_lights.spec_weight", KEY_NUMBER},
    {"point_lights.diffuse_wrap", KEY_NUMBER},
    {"point_lights.contrib_cap", KEY_NUMBER},
    {"skybox.exposure", KEY_NUMBER},
    {"skybox.star_brightness", KEY_NUMBER},
    {"skybox.star_density", KEY_NUMBER},
    {"skybox.star_grid", KEY_NUMBER},
    {"skybox.star_core_px", KEY_NUMBER},
    {"skybox.star_feather", KEY_NUMBER},
    {"skybox.star_flare", KEY_NUMBER},
    {"hyperspace_tunnel.travel_speed", KEY_NUMBER},
    {"hyperspace_tunnel.rotation_speed", KEY_NUMBER},
    {"hyperspace_tunnel.noise_scale", KEY_NUMBER},
    {"hyperspace_tunnel.brightness", KEY_NUMBER},
    {"hyperspace_tunnel.highlight_strength", KEY_NUMBER},
    {"hyperspace_tunnel.focal_length", KEY_NUMBER},
    {"hyperspace_tunnel.twist", KEY_NUMBER},
    {"hyperspace_tunnel.cap_radius", KEY_NUMBER},
    {"hyperspace_tunnel.cap_falloff", KEY_NUMBER},
    {"hyperspace_tunnel.mesh_ambient_strength", KEY_NUMBER},
    {"hyperspace_tunnel.mesh_environment_roughness", KEY_NUMBER},
    {"hyperspace_tunnel.mesh_key_strength", KEY_NUMBER},
    {"hyperspace_tunnel.dark_color_r", KEY_NUMBER},
    {"hyperspace_tunnel.dark_color_g", KEY_NUMBER},
    {"hyperspace_tunnel.dark_color_b", KEY_NUMBER},
    {"hyperspace_tunnel.body_color_r", KEY_NUMBER},
    {"hyperspace_tunnel.body_color_g", KEY_NUMBER},
    {"hyperspace_tunnel.body_color_b", KEY_NUMBER},
    {"hyperspace_tunnel.highlight_color_r", KEY_NUMBER},
    {"hyperspace_tunnel.highlight_color_g", KEY_NUMBER},
    {"hyperspace_tunnel.highlight_color_b", KEY_NUMBER},
    {"hyperspace_tunnel.cap_color_r", KEY_NUMBER},
    {"hyperspace_tunnel.cap_color_g", KEY_NUMBER},
    {"hyperspace_tunnel.cap_color_b", KEY_NUMBER},
    {"lighting.intensity", KEY_NUMBER},
    {"lighting.spec_mul", KEY_NUMBER},
    {"lighting.wrap", KEY_NUMBER},
    {"lighting.ambient_r", KEY_NUMBER},
    {"lighting.ambient_g", KEY_NUMBER},
    {"lighting.ambient_b", KEY_NUMBER},
    {"bloom.intensity", KEY_NUMBER},
    {"effects.explosion_genus_emissive_strength", KEY_NUMBER},
    {"effects.glow_mark_emissive_strength", KEY_NUMBER},
    {"motion_blur.shutter", KEY_NUMBER},
    {"temporal_upscaling.sharpness", KEY_NUMBER},
    {"texture_filtering.max_anisotropy", KEY_NUMBER},
    {"presentation.hdr_output", KEY_BOOL},
    {"point_lights.enabled", KEY_BOOL},
    {"point_lights.clustered", KEY_BOOL},
    {"point_lights.cluster_debug", KEY_BOOL},
    {"skybox.enabled", KEY_BOOL},
    {"motion_blur.camera_blur", KEY_BOOL},
    {"motion_blur.pause_keep_blur", KEY_BOOL},
    {"motion_blur.velocity_viz", KEY_BOOL},
    {"motion_blur.fsr_direct_motion", KEY_BOOL},
    {"texture_filtering.anisotropic", KEY_BOOL},
    {"hangar_lighting.enabled", KEY_BOOL},
    {"lighting.spec_geom_adapt", KEY_BOOL},
    {"skybox.path", KEY_STRING},
    {"skybox.mode", KEY_STRING},
    {"temporal_upscaling.mode", KEY_STRING},
};
// Adding or removing a key means changing this count too, which guards against a key being dropped
// by accident.
static_assert(sizeof flight_keys / sizeof flight_keys[0] == 79, "every required flight key");

static int key_has_type(const KelvoConfigFile *doc, const FlightKey *key)
{
    const KelvoConfigNode *node = KelvoConfigFile_GetNode(doc, key->path);
    if (!node) return 0;
    switch (key->type) {
        case KEY_INT:
            return node->type == KELVO_CONFIG_INT;
        case KEY_NUMBER:
            // A number may be written without a decimal point, so 1 passes where 1.0 is meant. The
            // reverse does not hold: an integer key refuses 1.0.
            return node->type == KELVO_CONFIG_INT || node->type == KELVO_CONFIG_NUMBER;
        case KEY_BOOL:
            return node->type == KELVO_CONFIG_BOOL;
        default:
            return node->type == KELVO_CONFIG_STRING;
    }
}

static float number(const KelvoConfigFile *doc, const char *path)
{
    // The fallback of 0 matters little in the load, since the key table has already refused a
    // document that lacks one of these keys.
    return (float)KelvoConfigFile_GetFloat(doc, path, 0.0);
}
static int32_t boolean(const KelvoConfigFile *doc, const char *path)
{
    return KelvoConfigFile_GetBool(doc, path, 0) ? 1 : 0;
}
static int32_t integer(const KelvoConfigFile *doc, const char *path)
{
    const int64_t v = KelvoConfigFile_GetInt(doc, path, 0);
    // Saturates instead of truncating, so an oversized value still fails the later range checks.
    // Cut to 32 bits, 4294967297 would turn into 1 and pass as a valid divisor.
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : (int32_t)v;
}

// ---- Ranges (written so that a value that is not a number fails them) ----

static int within(float v, float lo, float hi) { return v >= lo && v <= hi; }
// The finite test also shuts out infinity, which a plain comparison with the lower bound would let
// through.
static int at_least(float v, float lo) { return isfinite(v) && v >= lo; }
static int above(float v, float lo) { return isfinite(v) && v > lo; }
static float clampf(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }
static int32_t clampi(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
// A finite value clamped; anything else takes the fallback.
static float finite_or(float v, float fallback, float lo, float hi)
{
    // The finite test must come first, because clampf returns a NaN unchanged: both of its
    // comparisons are false. An infinity takes the fallback too, not the nearer limit.
    return isfinite(v) ? clampf(v, lo, hi) : fallback;
}

// The tunnel's ranges, field by field in the record's order.
static const float tunnel_ranges[24][2] = {
    {0.01f, 64.0f}, {-8.0f, 8.0f},  {0.125f, 8.0f}, {0.0f, 16.0f}, {0.0f, 16.0f}, {0.25f, 4.0f},
    {-2.0f, 2.0f},  {0.001f, 1.0f}, {0.1f, 64.0f},  {0.0f, 4.0f},  {0.0f, 1.0f},  {0.0f, 4.0f},
    {0.0f, 16.0f},  {0.0f, 16.0f},  {0.0f, 16.0f},  {0.0f, 16.0f}, {0.0f, 16.0f}, {0.0f, 16.0f},
    {0.0f, 16.0f},  {0.0f, 16.0f},  {0.0f, 16.0f},  {0.0f, 16.0f}, {0.0f, 16.0f}, {0.0f, 16.0f},
};

// Treats the record as 24 consecutive floats. The field order, tunnel_ranges and tunnel_keys share
// one index, so inserting or moving a field means changing all three together.
static float *tunnel_fields(QorRemasterHyperspaceTunnelSettings *t) { return &t->travel_speed; }

// The first field is tested apart because the load is looser than the setter: a travel speed of
// 0.005 loads as it stands, while the setter would raise it to 0.01.
static int tunnel_valid(const QorRemasterHyperspaceTunnelSettings *t)
{
    const float *f = &t->travel_speed;
    if (!above(f[0], 0.0f) || f[0] > 64.0f) return 0;  // the load accepts (0, 64]
    for (int i = 1; i < 24; ++i)
        if (!within(f[i], tunnel_ranges[i][0], tunnel_ranges[i][1])) return 0;
    return 1;
}

// Leaves the direction out, since normalise_direction checks that separately. The bounds match the
// ones the setter clamps to.
static int hangar_values_valid(const QorRemasterHangarLightingSettings *h)
{
    const float values[7] = {h->intensity,       h->color[0],      h->color[1],     h->color[2],
                             h->ambient_ceiling, h->ambient_sides, h->ambient_floor};
    for (float v : values)
        if (!within(v, 0.0f, 4.0f)) return 0;
    return within(h->shadow_filter_radius, 0.5f, 3.0f);
}

// Normalises the direction in place; 0 when it is too short or not finite.
static int normalise_direction(float d[3])
{
    const float len = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // On failure the vector is left untouched, so a caller can still replace it. A length that
    // overflowed to infinity is refused here as well. For (0,3,4) the length is 5 and the result
    // (0, 0.6, 0.8).
    if (!isfinite(len) || len <= 1e-4f) return 0;
    for (int i = 0; i < 3; ++i) d[i] /= len;
    return 1;
}

// Range scale and minimum distance must be strictly positive, while the strengths may be 0, which
// turns their contribution off without failing the load.
static int point_lights_valid(const QorRemasterPointLightSettings *p)
{
    return p->cluster_depth_slices >= 4 && p->cluster_depth_slices <= 64 && at_least(p->scale, 0.0f) &&
           above(p->range_scale, 0.0f) && above(p->min_distance, 0.0f) && at_least(p->spec_weight, 0.0f) &&
           within(p->diffuse_wrap, 0.0f, 1.0f) && at_least(p->contrib_cap, 0.0f);
}

// A grid below 1 or a density above 1 is refused. No setter here changes the sky, so this check is
// the one that guards its numbers.
static int sky_values_valid(const QorRemasterSkySettings *s)
{
    return at_least(s->exposure, 0.0f) && at_least(s->star_brightness, 0.0f) && at_least(s->star_core_px, 0.0f) &&
           at_least(s->star_feather, 0.0f) && at_least(s->star_flare, 0.0f) && within(s->star_density, 0.0f, 1.0f) &&
           within(s->star_grid, 1.0f, 256.0f);
}

// ---- The load ----

static int fail(KelvoConfigFile *doc, const char *format, ...) KELVO_PRINTF(2, 3);
// Always returns 0, so a load step can log, clean up and leave in one statement. The message is
// written before the document is destroyed, because an argument may point into it. A null document
// means there is nothing to release.
static int fail(KelvoConfigFile *doc, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    Kelvo_LogMessageV(KELVO_LOG_ERROR, channel, format, args);
    va_end(args);
    if (doc) KelvoConfigFile_Destroy(doc);
    return 0;
}

static int has_window(void)
{
    int32_t w = 0, h = 0;
    return Kelvo_GetWindowSize(&w, &h);
}

static void log_config_error(const KelvoConfigError *e)
{
    Kelvo_LogError(channel, "%s:%d:%d: %s", e->path, e->line, e->column, e->message);
}

// Writes straight into the shared record without any range check; the load validates afterwards.
// After a failed load the record may hold refused values, and it is fs.loaded staying 0 that keeps
// the getters which check it from handing them out.
static void read_values(const KelvoConfigFile *doc)
{
    QorRemasterHangarLightingSettings *h = &fs.hangar;
    h->enabled = boolean(doc, "hangar_lighting.enabled");
    h->direction[0] = number(doc, "hangar_lighting.direction_x");
    h->direction[1] = number(doc, "hangar_lighting.direction_y");
    h->direction[2] = number(doc, "hangar_lighting.direction_z");
    h->intensity = number(doc, "hangar_lighting.intensity");
    h->color[0] = number(doc, "hangar_lighting.color_r");
    h->color[1] = number(doc, "hangar_lighting.color_g");
    h->color[2] = number(doc, "hangar_lighting.color_b");
    h->ambient_ceiling = number(doc, "hangar_lighting.ambient_ceiling");
    h->ambient_sides = number(doc, "hangar_lighting.ambient_sides");
    h->ambient_floor = number(doc, "hangar_lighting.ambient_floor");
    h->shadow_filter_radius = number(doc, "hangar_lighting.shadow_filter_radius");

    QorRemasterPointLightSettings *p = &fs.point_lights;
    p->enabled = boolean(doc, "point_lights.enabled");
    p->clustered = boolean(doc, "point_lights.clustered");
    p->cluster_depth_slices = integer(doc, "point_lights.cluster_depth_slices");
    p->cluster_debug = boolean(doc, "point_lights.cluster_debug");
    p->scale = number(doc, "point_lights.scale");
    p->range_scale = number(doc, "point_lights.range_scale");
    p->min_distance = number(doc, "point_lights.min_distance");
    p->spec_weight = number(doc, "point_lights.spec_weight");
    p->diffuse_wrap = number(doc, "point_lights.diffuse_wrap");
    p->contrib_cap = number(doc, "point_lights.contrib_cap");

    fs.filtering.anisotropic = boolean(doc, "texture_filtering.anisotropic");
    fs.filtering.max_anisotropy = number(doc, "texture_filtering.max_anisotropy");

    QorRemasterSkySettings *s = &fs.sky;
    s->enabled = boolean(doc, "skybox.enabled");
    s->exposure = number(doc, "skybox.exposure");
    s->star_brightness = number(doc, "skybox.star_brightness");
    s->star_density = number(doc, "skybox.star_density");
    s->star_grid = number(doc, "skybox.star_grid");
    s->star_core_px = number(doc, "skybox.star_core_px");
    s->star_feather = number(doc, "skybox.star_feather");
    s->star_flare = number(doc, "skybox.star_flare");

    // These names must stay in the order of the record's fields, because the loop below stores
    // value i into float i.
    static const char *const tunnel_keys[24] = {
        "travel_speed",
        "rotation_speed",
        "noise_scale",
        "brightness",
        "highlight_strength",
        "focal_length",
        "twist",
        "cap_radius",
        "cap_falloff",
        "mesh_ambient_strength",
        "mesh_environment_roughness",
        "mesh_key_strength",
        "dark_color_r",
        "dark_color_g",
        "dark_color_b",
        "body_color_r",
        "body_color_g",
        "body_color_b",
        "highlight_color_r",
        "highlight_color_g",
        "highlight_color_b",
        "cap_color_r",
        "cap_color_g",
        "cap_color_b",
    };
    float *t = tunnel_fields(&fs.tunnel);
    for (int i = 0; i < 24; ++i) {
        char path[64];
        // The longest path, hyperspace_tunnel.mesh_environment_roughness, takes 44 characters and
        // a terminator, which fits the 64 bytes.
        snprintf(path, sizeof path, "hyperspace_tunnel.%s", tunnel_keys[i]);
        t[i] = number(doc, path);
    }

    QorRemasterPbrTuning *l = &fs.pbr;
    // Clears the whole record first, so that a field with no key in the document is 0 and not left
    // over from an earlier attempt.
    memset(l, 0, sizeof *l);
    l->intensity = number(doc, "lighting.intensity");
    l->spec_mul = number(doc, "lighting.spec_mul");
    l->wrap = number(doc, "lighting.wrap");
    // The tuning record holds this switch as a float, so the boolean becomes exactly 1 or 0.
    l->spec_geom_adapt = boolean(doc, "lighting.spec_geom_adapt") ? 1.0f : 0.0f;
    l->ambient_r = number(doc, "lighting.ambient_r");
    l->ambient_g = number(doc, "lighting.ambient_g");
    l->ambient_b = number(doc, "lighting.ambient_b");

    fs.explosion_emissive = number(doc, "effects.explosion_genus_emissive_strength");
    fs.glow_mark_emissive = number(doc, "effects.glow_mark_emissive_strength");

    QorRemasterMotionBlurSettings *m = &fs.motion_blur;
    m->quality = integer(doc, "motion_blur.quality");
    m->shutter = number(doc, "motion_blur.shutter");
    m->camera_blur = boolean(doc, "motion_blur.camera_blur");
    m->keep_when_paused = boolean(doc, "motion_blur.pause_keep_blur");
    m->velocity_view = boolean(doc, "motion_blur.velocity_viz");
    m->fsr_direct_motion = boolean(doc, "motion_blur.fsr_direct_motion");

    fs.temporal.sharpness = number(doc, "temporal_upscaling.sharpness");
    // No key exists for this one; it starts off and is turned on only through
    // QorRemasterFlight_SetTemporal.
    fs.temporal.sharpening = 0;
}

static void log_temporal_mode(void)
{
    Kelvo_LogInfo(channel, "flight FSR 3.1.4 mode: %s%s", KelvoTemporal_ModeName(fs.temporal.mode),
                  fs.temporal.sharpness > 0.0f ? " with RCAS" : "");
}

// Runs in a fixed order: engine defaults, type check of every key, overlay, reading, range checks,
// then the default copies and the loaded flag. A failed step returns 0 with the document released
// and the flag still clear, so a later call starts again from the top.
static int load(KelvoVfs *vfs)
{
    KelvoConfigFile *doc = nullptr;
    KelvoConfigError error = {};
    if (!KelvoConfigFile_LoadYamlEx(vfs, KELVO_VFS_ROOT_RESOURCES, defaults_path, &doc, &error))
        return fail(nullptr, "required Kelvo Scene3D defaults unavailable or invalid: %s", defaults_path);
    if (!KelvoSceneSettings_Load(KelvoConfigFile_Root(doc), &fs.ssao, &fs.shadows, &fs.tonemap, &error)) {
        log_config_error(&error);
        KelvoConfigFile_Destroy(doc);
        return 0;
    }
    KelvoConfigFile_Destroy(doc);
    // The pointer is reused for the second document, so it is cleared here to leave no stale one
    // behind if that load fails.
    doc = nullptr;

    if (!KelvoConfigFile_LoadYamlEx(vfs, KELVO_VFS_ROOT_RESOURCES, config_path, &doc, &error))
        return fail(nullptr, "required shipped configuration unavailable or invalid: %s", config_path);
    // Checks all keys before any value is read, so a missing key is reported by name and does not
    // slip through as a 0.
    for (const FlightKey &key : flight_keys)
        if (!key_has_type(doc, &key))
            return fail(doc, "%s: missing or invalid required setting '%s'", config_path, key.path);
    // Must follow the defaults, since it changes the three records that the first document filled.
    if (!KelvoSceneSettings_Overlay(KelvoConfigFile_Root(doc), &fs.ssao, &fs.shadows, &fs.tonemap, &error)) {
        log_config_error(&error);
        KelvoConfigFile_Destroy(doc);
        return 0;
    }
    read_values(doc);

    // Without a window (tests, tools) the platform has no presentation to pace; only the value
    // itself can be refused then.
    const int32_t divisor = integer(doc, "presentation.vsync_divisor");
    // The tests short-circuit, so a divisor such as 3 is refused before the platform is asked. A
    // valid divisor takes effect at once.
    if ((divisor != 1 && divisor != 2) || (!Kelvo_SetPresentationVsyncDivisor(divisor) && has_window()))
        return fail(doc, "%s: presentation.vsync_divisor must be 1 or 2", config_path);
    const int32_t msaa = integer(doc, "presentation.msaa_samples");
    if (msaa != 1 && msaa != 2 && msaa != 4 && msaa != 8)
        return fail(doc, "%s: presentation.msaa_samples must be 1, 2, 4, or 8", config_path);
    fs.msaa_samples = msaa;
    fs.hdr_output = boolean(doc, "presentation.hdr_output");
    fs.atlas_debug = 0;
    fs.atlas_debug_cascade = -1;

    // The direction is stored at unit length from here on, and that is also the form in which it
    // becomes the default.
    if (!normalise_direction(fs.hangar.direction) || !hangar_values_valid(&fs.hangar))
        return fail(doc, "%s: invalid hangar_lighting settings", config_path);
    if (!point_lights_valid(&fs.point_lights)) return fail(doc, "%s: invalid point_lights settings", config_path);
    if (!within(fs.filtering.max_anisotropy, 1.0f, 16.0f))
        return fail(doc, "%s: texture_filtering.max_anisotropy must be between 1 and 16", config_path);

    const char *sky_path = KelvoConfigFile_GetString(doc, "skybox.path", "");
    // Requiring the length to be strictly below the limit leaves room for the terminator, so the
    // path is refused when too long and not silently cut.
    if (!sky_path[0] || strlen(sky_path) >= QOR_REMASTER_SKY_PATH_BYTES)
        return fail(doc, "%s: skybox.path must be non-empty and shorter than %zu bytes", config_path,
                    (size_t)QOR_REMASTER_SKY_PATH_BYTES);
    snprintf(fs.sky.path, sizeof fs.sky.path, "%s", sky_path);
    const char *sky_mode = KelvoConfigFile_GetString(doc, "skybox.mode", "");
    // 'stars' and 'procedural' are two names for mode 1, in which the asset preparation loads no
    // cube map.
    if (!strcmp(sky_mode, "cube"))
        fs.sky.mode = 0;
    else if (!strcmp(sky_mode, "stars") || !strcmp(sky_mode, "procedural"))
        fs.sky.mode = 1;
    else
        return fail(doc, "%s: skybox.mode must be 'cube', 'stars' or 'procedural'", config_path);
    if (!sky_values_valid(&fs.sky)) return fail(doc, "%s: invalid skybox settings", config_path);

    if (!tunnel_valid(&fs.tunnel)) return fail(doc, "%s: invalid hyperspace_tunnel settings", config_path);

    const QorRemasterPbrTuning *l = &fs.pbr;
    if (!at_least(l->intensity, 0.0f) || !at_least(l->spec_mul, 0.0f) || !at_least(l->ambient_r, 0.0f) ||
        !at_least(l->ambient_g, 0.0f) || !at_least(l->ambient_b, 0.0f) || !within(l->wrap, 0.0f, 1.0f))
        return fail(doc, "%s: invalid lighting settings", config_path);
    // Handed on only once its own values have passed, so the ship renderer never receives lighting
    // numbers that this load refused.
    QorRemasterShip_ConfigurePbrTuning(&fs.pbr);
    KelvoScenePresent_ApplySettings(&fs.tonemap);

    const float bloom = number(doc, "bloom.intensity");
    if (!at_least(bloom, 0.0f)) return fail(doc, "%s: bloom.intensity must be finite and non-negative", config_path);
    // Bloom intensity is not kept in the shared record; the bloom module holds the only copy set
    // from here.
    KelvoSceneBloom_SetIntensity(bloom);

    // The lower limit of 1 matches what the two emissive accessors return before the settings are
    // loaded.
    if (!at_least(fs.explosion_emissive, 1.0f))
        return fail(doc, "%s: effects.explosion_genus_emissive_strength must be finite and at least 1", config_path);
    if (!at_least(fs.glow_mark_emissive, 1.0f))
        return fail(doc, "%s: effects.glow_mark_emissive_strength must be finite and at least 1", config_path);

    if (fs.motion_blur.quality < 0 || fs.motion_blur.quality > 2)
        return fail(doc, "%s: motion_blur.quality must be between 0 and 2", config_path);
    if (!at_least(fs.motion_blur.shutter, 0.0f))
        return fail(doc, "%s: motion_blur.shutter must be finite and non-negative", config_path);

    const char *mode_name = KelvoConfigFile_GetString(doc, "temporal_upscaling.mode", "");
    int32_t mode = 0;
    if (!KelvoTemporal_ParseMode(mode_name, &mode))
        return fail(doc, "%s: invalid temporal_upscaling.mode '%s'", config_path, mode_name);
    // The two forms of antialiasing exclude each other. A document with 4 samples and any mode
    // other than 0 fails to load, whereas the setter later turns such a mode into 0.
    if (mode != 0 && fs.msaa_samples != 1)
        return fail(doc, "%s: temporal_upscaling.mode and presentation.msaa_samples cannot both be enabled",
                    config_path);
    fs.temporal.mode = mode;
    if (!within(fs.temporal.sharpness, 0.0f, 1.0f))
        return fail(doc, "%s: temporal_upscaling.sharpness %.3f must be between 0 and 1", config_path,
                    (double)fs.temporal.sharpness);

    // A fresh load counts as a break in temporal history, so the first take after it reports a
    // reset with this reason.
    fs.reset_reasons |= QOR_REMASTER_RESET_SETTINGS_LOADED;
    fs.reset_pending = 1;
    // The defaults are copied only after every check has passed, so the setters never fall back on
    // a value that the load refused.
    fs.ssao_default = fs.ssao;
    fs.shadows_default = fs.shadows;
    fs.hangar_default = fs.hangar;
    fs.point_lights_default = fs.point_lights;
    fs.filtering_default = fs.filtering;
    fs.tunnel_default = fs.tunnel;
    // Destroyed only now, because the sky path, sky mode and upscaling mode strings were still
    // being read from it above.
    KelvoConfigFile_Destroy(doc);
    // Comes after the last step that can fail. From here on the load is skipped until the settings
    // are shut down.
    fs.loaded = 1;

    const KelvoSceneSsaoSettings *a = &fs.ssao;
    Kelvo_LogInfo(channel, "flight ssao: quality %d intensity %.2f power %.2f radius %.1f bias %.2f direct %.2f%s",
                  a->quality, (double)a->intensity, (double)a->power, (double)a->radius_view, (double)a->bias_view,
                  (double)a->direct, a->debug_viz ? " (debug viz)" : "");
    if (fs.filtering.anisotropic)
        Kelvo_LogInfo(channel, "flight mesh filtering: trilinear + %.0fx anisotropic",
                      (double)fs.filtering.max_anisotropy);
    else
        Kelvo_LogInfo(channel, "flight mesh filtering: trilinear");
    log_temporal_mode();
    Kelvo_LogInfo(channel, "presentation: %.2f Hz display, VSync divisor %d, %.2f fps target",
                  Kelvo_DisplayRefreshRate(), Kelvo_PresentationVsyncDivisor(), Kelvo_PresentationRate());
    return 1;
}

// Can be called again at no cost once loaded. A failure is not remembered, so each later call with
// a file system reads the documents again.
int QorRemasterFlight_InitConfig(KelvoVfs *vfs)
{
    if (fs.loaded) return 1;
    if (!vfs) return 0;
    return load(vfs);
}

// Gives the accessors their lazy load, so they work without an earlier initialisation call as long
// as the platform has a file system to offer.
static int ensure_loaded(void) { return QorRemasterFlight_InitConfig(Kelvo_GetVfs()); }

int QorRemasterFlight_GetPresentationDefaults(int32_t *out_msaa_samples, int32_t *out_hdr)
{
    // When the load fails, neither output is written, so the caller must look at the result before
    // using them. Either output may be null.
    if (!ensure_loaded()) return 0;
    if (out_msaa_samples) *out_msaa_samples = fs.msaa_samples;
    if (out_hdr) *out_hdr = fs.hdr_output;
    return 1;
}

void QorRemasterFlight_ShutdownSettings(void)
{
    // The sampler has to be destroyed before the record is wiped, or its pointer would be lost.
    // The wipe also clears the loaded flag, so a later accessor reads the documents again, and any
    // pending history reset is dropped.
    if (fs.mesh_sampler) Kelvo_DestroySampler(fs.mesh_sampler);
    memset(&fs, 0, sizeof fs);
}

// ---- Accessors ----

void QorRemasterFlight_GetSsao(KelvoSceneSsaoSettings *out)
{
    // If the load fails, the caller's record is left as it was, not zeroed. Most getters below
    // behave the same way.
    if (out && ensure_loaded()) *out = fs.ssao;
}

// Works on a copy and stores it in one assignment at the end, so the shared record never holds a
// half-corrected state. An unusable field is replaced singly and the rest of the request still
// counts.
void QorRemasterFlight_SetSsao(const KelvoSceneSsaoSettings *settings)
{
    if (!settings || !ensure_loaded()) return;
    const KelvoSceneSsaoSettings *d = &fs.ssao_default;
    KelvoSceneSsaoSettings s = *settings;
    s.quality = clampi(s.quality, 0, 2);
    // An infinite upper bound means no upper limit; an infinite input itself still fails the
    // finite test and takes the default.
    s.intensity = finite_or(s.intensity, d->intensity, 0.0f, INFINITY);
    // Power and radius must be above 0, and there is no smallest allowed value to clamp to, so a
    // bad one takes the loaded default instead.
    s.power = above(s.power, 0.0f) ? s.power : d->power;
    s.radius_view = above(s.radius_view, 0.0f) ? s.radius_view : d->radius_view;
    s.bias_view = finite_or(s.bias_view, d->bias_view, 0.0f, INFINITY);
    s.direct = finite_or(s.direct, d->direct, 0.0f, 1.0f);
    s.debug_viz = s.debug_viz ? 1 : 0;
    s.min_screen_frac = finite_or(s.min_screen_frac, d->min_screen_frac, 0.0f, INFINITY);
    // The minimum is settled first because it is the lower bound here: a request of 0.5 and 0.2
    // ends as 0.5 and 0.5.
    s.max_screen_frac = finite_or(s.max_screen_frac, d->max_screen_frac, s.min_screen_frac, INFINITY);
    s.sample_jitter = finite_or(s.sample_jitter, d->sample_jitter, 0.0f, 1.0f);
    fs.ssao = s;
}

void QorRemasterFlight_GetSsaoDefault(KelvoSceneSsaoSettings *out)
{
    if (out && ensure_loaded()) *out = fs.ssao_default;
}

void QorRemasterFlight_GetShadows(KelvoSceneShadowSettings *out)
{
    if (out && ensure_loaded()) *out = fs.shadows;
}

void QorRemasterFlight_SetShadows(const KelvoSceneShadowSettings *settings)
{
    if (!settings || !ensure_loaded()) return;
    const KelvoSceneShadowSettings *d = &fs.shadows_default;
    KelvoSceneShadowSettings s = *settings;
    s.mode = s.mode ? 1 : 0;
    // Only these four sizes are accepted. A request of 3000 is not rounded to a neighbour but
    // takes the loaded size.
    if (s.atlas_size != 1024 && s.atlas_size != 2048 && s.atlas_size != 4096 && s.atlas_size != 8192)
        s.atlas_size = d->atlas_size;
    // The unsigned cast sends negative counts the same way as large ones: -1 becomes 4, as does 9.
    // With 0 raised to 1 on the next line, the count ends between 1 and 4.
    if ((uint32_t)s.cascade_count > 4u) s.cascade_count = 4;
    if (s.cascade_count == 0) s.cascade_count = 1;
    if ((uint32_t)s.fit_mode > 2u) s.fit_mode = d->fit_mode;
    // Written as a negated comparison so that a NaN also ends up as 2.
    if (!(s.max_distance >= 2.0f)) s.max_distance = 2.0f;
    s.split_lambda = clampf(s.split_lambda, 0.0f, 1.0f);
    s.explicit_splits = s.explicit_splits ? 1 : 0;
    // The three splits must rise strictly, so each one sets the lower bound of the next and they
    // have to be handled in this order. A request of 0.9, 0.1, 0.1 becomes 0.9, 0.901, 0.902. The
    // upper limits leave room for the steps that follow.
    s.split_1 = clampf(s.split_1, 0.001f, 0.997f);
    s.split_2 = clampf(s.split_2, s.split_1 + 0.001f, 0.998f);
    s.split_3 = clampf(s.split_3, s.split_2 + 0.001f, 0.999f);
    if (s.filter_quality > 3) s.filter_quality = 3;
    if (s.filter_quality < 0) s.filter_quality = 0;
    s.filter_radius = clampf(s.filter_radius, 0.5f, 3.0f);
    s.contact_hardening = s.contact_hardening ? 1 : 0;
    s.light_angular_radius_degrees = clampf(s.light_angular_radius_degrees, 0.0f, 5.0f);
    // Relies on filter_radius having been clamped above, as it is the lower bound here and the
    // upper bound on the next line.
    s.max_filter_radius = clampf(s.max_filter_radius, s.filter_radius, 16.0f);
    // Keeps the minimum between 0.5 and the filter radius. With a radius of 2, a request of 5
    // becomes 2 and one of 0.1 becomes 0.5.
    s.pcss_min_filter_radius = fminf(s.filter_radius, fmaxf(s.pcss_min_filter_radius, 0.5f));
    s.normal_bias_texels = clampf(s.normal_bias_texels, 0.0f, 4.0f);
    s.depth_bias_texels = clampf(s.depth_bias_texels, 0.0f, 4.0f);
    s.transition_fraction = clampf(s.transition_fraction, 0.0f, 0.5f);
    s.distance_fade_fraction = clampf(s.distance_fade_fraction, 0.0f, 0.5f);
    s.debug_cascades = s.debug_cascades ? 1 : 0;
    fs.shadows = s;
}

void QorRemasterFlight_GetShadowsDefault(KelvoSceneShadowSettings *out)
{
    if (out && ensure_loaded()) *out = fs.shadows_default;
}

void QorRemasterFlight_GetShadowAtlasDebug(int32_t *out_flag, int32_t *out_cascade)
{
    // Does not trigger a load: before one both values read 0, and after one the cascade starts at
    // -1.
    if (out_flag) *out_flag = fs.atlas_debug;
    if (out_cascade) *out_cascade = fs.atlas_debug_cascade;
}

// Limits the cascade to -1 up to the last one and returns the cascade count, so the caller learns
// the range. With 4 cascades, 9 becomes 3 and -5 becomes -1. Before a load the count is 0 and
// every request ends as -1.
int32_t QorRemasterFlight_SetShadowAtlasDebug(int32_t flag, int32_t cascade)
{
    const int32_t cascades = fs.shadows.cascade_count;
    fs.atlas_debug = flag ? 1 : 0;
    if (cascade < 0) cascade = -1;
    if (cascade > cascades - 1) cascade = cascades - 1;
    fs.atlas_debug_cascade = cascade;
    return cascades;
}

void QorRemasterFlight_GetHangarLighting(QorRemasterHangarLightingSettings *out)
{
    if (out && ensure_loaded()) *out = fs.hangar;
}

void QorRemasterFlight_SetHangarLighting(const QorRemasterHangarLightingSettings *settings)
{
    if (!settings || !ensure_loaded()) return;
    QorRemasterHangarLightingSettings h = *settings;
    h.enabled = h.enabled ? 1 : 0;
    // A direction too short to normalise takes the loaded one, which is already at unit length, so
    // the stored direction can be used without another check.
    if (!normalise_direction(h.direction)) memcpy(h.direction, fs.hangar_default.direction, sizeof h.direction);
    h.intensity = clampf(h.intensity, 0.0f, 4.0f);
    for (float &c : h.color) c = clampf(c, 0.0f, 4.0f);
    h.ambient_ceiling = clampf(h.ambient_ceiling, 0.0f, 4.0f);
    h.ambient_sides = clampf(h.ambient_sides, 0.0f, 4.0f);
    h.ambient_floor = clampf(h.ambient_floor, 0.0f, 4.0f);
    h.shadow_filter_radius = clampf(h.shadow_filter_radius, 0.5f, 3.0f);
    fs.hangar = h;
}

void QorRemasterFlight_GetHangarLightingDefault(QorRemasterHangarLightingSettings *out)
{
    if (out && ensure_loaded()) *out = fs.hangar_default;
}

void QorRemasterFlight_GetPointLights(QorRemasterPointLightSettings *out)
{
    if (out && ensure_loaded()) *out = fs.point_lights;
}

// Applies the same limits as point_lights_valid, but repairs instead of refusing: slices are
// clamped to 4 to 64, and a field that is not finite, or not positive where it must be, takes its
// loaded value.
void QorRemasterFlight_SetPointLights(const QorRemasterPointLightSettings *settings)
{
    if (!settings || !ensure_loaded()) return;
    const QorRemasterPointLightSettings *d = &fs.point_lights_default;
    QorRemasterPointLightSettings p = *settings;
    p.enabled = p.enabled ? 1 : 0;
    p.clustered = p.clustered ? 1 : 0;
    p.cluster_debug = p.cluster_debug ? 1 : 0;
    p.cluster_depth_slices = clampi(p.cluster_depth_slices, 4, 64);
    p.scale = finite_or(p.scale, d->scale, 0.0f, INFINITY);
    p.range_scale = above(p.range_scale, 0.0f) ? p.range_scale : d->range_scale;
    p.min_distance = above(p.min_distance, 0.0f) ? p.min_distance : d->min_distance;
    p.spec_weight = finite_or(p.spec_weight, d->spec_weight, 0.0f, INFINITY);
    p.diffuse_wrap = finite_or(p.diffuse_wrap, d->diffuse_wrap, 0.0f, 1.0f);
    p.contrib_cap = finite_or(p.contrib_cap, d->contrib_cap, 0.0f, INFINITY);
    fs.point_lights = p;
}

void QorRemasterFlight_GetPointLightsDefault(QorRemasterPointLightSettings *out)
{
    if (out && ensure_loaded()) *out = fs.point_lights_default;
}

void QorRemasterFlight_GetShadowStats(KelvoSceneDirectionalShadowStats *out)
{
    if (!out) return;
    // Cleared first, so that without a live scene the caller reads zeros and not its own old
    // contents.
    memset(out, 0, sizeof *out);
    KelvoScene *scene = QorRemasterFlight_Scene();
    if (scene) KelvoScene_GetDirectionalShadowStats(scene, out);
}

void QorRemasterFlight_GetPointLightStats(QorRemasterPointLightStats *out)
{
    if (out) *out = fs.point_light_stats;
}

void QorRemasterFlight_GetTextureFiltering(QorRemasterTextureFilteringSettings *out)
{
    if (out && ensure_loaded()) *out = fs.filtering;
}

void QorRemasterFlight_SetTextureFiltering(const QorRemasterTextureFilteringSettings *settings)
{
    if (!settings || !ensure_loaded()) return;
    QorRemasterTextureFilteringSettings t = *settings;
    t.anisotropic = t.anisotropic ? 1 : 0;
    // A value that is not finite becomes 1, the weakest setting, so an infinity is not taken as a
    // request for 16.
    t.max_anisotropy = isfinite(t.max_anisotropy) ? clampf(t.max_anisotropy, 1.0f, 16.0f) : 1.0f;
    // Skips rebuilding the sampler when nothing changes. The applied flag is needed because the
    // loaded values sit in the record before any sampler exists for them; without it, a first
    // request equal to the configuration would do nothing.
    if (fs.filtering_applied && t.anisotropic == fs.filtering.anisotropic &&
        t.max_anisotropy == fs.filtering.max_anisotropy)
        return;
    fl_apply_texture_filtering(&t);
}

void QorRemasterFlight_GetTextureFilteringDefault(QorRemasterTextureFilteringSettings *out)
{
    if (out && ensure_loaded()) *out = fs.filtering_default;
}

// The scene call goes through this pointer so that it can be replaced. Passing null to the hook
// function puts the real one back.
static FlSetMeshSamplerFn set_mesh_sampler = KelvoScene_SetMeshSampler;

void fl_set_mesh_sampler_hook(FlSetMeshSamplerFn hook) { set_mesh_sampler = hook ? hook : KelvoScene_SetMeshSampler; }

// Either everything changes or nothing does: the sampler, the applied flag and the recorded
// settings are updated only after both creation and the scene have succeeded. Values are used as
// given, so the range must be checked by the caller, as the setter does.
int fl_apply_texture_filtering(const QorRemasterTextureFilteringSettings *settings)
{
    if (!settings) return 0;
    // Without anisotropy the sampler stays null, and that null is what the scene is given.
    KelvoSampler *sampler = nullptr;
    if (settings->anisotropic) {
        KelvoSamplerDesc desc = {};
        desc.min_filter = desc.mag_filter = desc.mipmap_mode = 1;
        desc.max_lod = 1000.0f;
        desc.anisotropy = 1;
        desc.max_anisotropy = settings->max_anisotropy;
        sampler = Kelvo_CreateSampler(&desc);
        if (!sampler) {
            Kelvo_LogWarn(channel, "flight: anisotropic mesh sampler creation failed; keeping previous filtering");
            return 0;
        }
    }
    // A live scene takes the new sampler first; a scene made later takes it when it is created.
    KelvoScene *scene = QorRemasterFlight_Scene();
    // If the scene refuses, the new sampler is destroyed and the old one stays, since the scene
    // may still be drawing with it.
    if (scene && !set_mesh_sampler(scene, sampler)) {
        if (sampler) Kelvo_DestroySampler(sampler);
        Kelvo_LogError(channel, "flight: mesh sampler configuration failed");
        return 0;
    }
    // The old sampler may go only now, after the live scene has switched to its replacement.
    if (fs.mesh_sampler) Kelvo_DestroySampler(fs.mesh_sampler);
    fs.mesh_sampler = sampler;
    fs.filtering_applied = 1;
    fs.filtering = *settings;
    return 1;
}

int fl_texture_filtering_applied(void) { return fs.filtering_applied; }
KelvoSampler *fl_mesh_sampler(void) { return fs.mesh_sampler; }

// Copies field by field and leaves out fsr_direct_motion, so the caller's value of that field is
// not touched.
void QorRemasterFlight_GetMotionBlur(QorRemasterMotionBlurSettings *out)
{
    if (!out || !ensure_loaded()) return;
    out->quality = fs.motion_blur.quality;
    out->shutter = fs.motion_blur.shutter;
    out->camera_blur = fs.motion_blur.camera_blur;
    out->keep_when_paused = fs.motion_blur.keep_when_paused;
    out->velocity_view = fs.motion_blur.velocity_view;
}

// fsr_direct_motion is not taken from the request; it keeps the value the configuration gave it.
void QorRemasterFlight_SetMotionBlur(const QorRemasterMotionBlurSettings *settings)
{
    if (!settings || !ensure_loaded()) return;
    fs.motion_blur.quality = clampi(settings->quality, 0, 2);
    fs.motion_blur.shutter = settings->shutter;
    fs.motion_blur.camera_blur = settings->camera_blur;
    fs.motion_blur.keep_when_paused = settings->keep_when_paused;
    fs.motion_blur.velocity_view = settings->velocity_view;
}

void QorRemasterFlight_GetHyperspaceTunnel(QorRemasterHyperspaceTunnelSettings *out)
{
    if (out && ensure_loaded()) *out = fs.tunnel;
}

void QorRemasterFlight_SetHyperspaceTunnel(const QorRemasterHyperspaceTunnelSettings *settings)
{
    if (!settings || !ensure_loaded()) return;
    QorRemasterHyperspaceTunnelSettings t = *settings;
    float *f = tunnel_fields(&t);
    const float *d = &fs.tunnel_default.travel_speed;
    // Each field is corrected by its own range, so one bad number does not discard the others. A
    // twist of 5 becomes 2, while a NaN takes the loaded twist.
    for (int i = 0; i < 24; ++i) f[i] = finite_or(f[i], d[i], tunnel_ranges[i][0], tunnel_ranges[i][1]);
    fs.tunnel = t;
}

void QorRemasterFlight_GetHyperspaceTunnelDefault(QorRemasterHyperspaceTunnelSettings *out)
{
    if (out && ensure_loaded()) *out = fs.tunnel_default;
}

void QorRemasterFlight_SetHyperspaceTunnelPreview(int32_t on)
{
    // The start time is taken only on the change from off to on, so switching on again while it
    // runs does not restart the preview.
    if (on && !fs.tunnel_preview) fs.tunnel_preview_start_us = QorTime_GetElapsedUs();
    fs.tunnel_preview = on ? 1 : 0;
}

int QorRemasterFlight_HyperspaceTunnelPreviewEnabled(void) { return fs.tunnel_preview; }
uint64_t QorRemasterFlight_HyperspaceTunnelPreviewStartUs(void) { return fs.tunnel_preview_start_us; }

void QorRemasterFlight_GetTemporal(QorRemasterTemporalSettings *out)
{
    if (!out) return;
    // Unlike most getters, this one clears the output first, so a failed load reads as mode 0 with
    // no sharpening.
    memset(out, 0, sizeof *out);
    if (ensure_loaded()) *out = fs.temporal;
}

void QorRemasterFlight_SetTemporal(const QorRemasterTemporalSettings *settings)
{
    if (!settings || !ensure_loaded()) return;
    int32_t mode = settings->mode;
    // Modes outside 1 to 4 count as off, not as the nearest valid mode.
    if (mode < 1 || mode > 4) mode = 0;
    // Tests the sample count in use now, which may differ from the configured one, and falls back
    // to off so that the two are not active together.
    if (mode != 0 && QorRemaster_MsaaSampleCount() != 1) {
        Kelvo_LogWarn(channel, "FSR cannot be enabled while MSAA is active");
        mode = 0;
    }
    // Compared after the corrections above, so a refused request while the mode is already 0
    // causes no reset. A change of sharpness alone does not disturb the history either.
    const int changed = mode != fs.temporal.mode;
    if (changed) {
        fs.reset_reasons |= QOR_REMASTER_RESET_TEMPORAL_MODE;
        fs.reset_pending = 1;
    }
    fs.temporal.mode = mode;
    fs.temporal.sharpness = isfinite(settings->sharpness) ? clampf(settings->sharpness, 0.0f, 1.0f) : 0.0f;
    fs.temporal.sharpening = settings->sharpening ? 1 : 0;
    // The video options choose the mode after the load has named the configured one.
    if (changed) log_temporal_mode();
}

void QorRemasterFlight_GetSky(QorRemasterSkySettings *out)
{
    if (out && ensure_loaded()) *out = fs.sky;
}

// Does not trigger a load; until one has succeeded the strength is a neutral 1.
float QorRemasterFlight_ExplosionGenusEmissiveStrength(void) { return fs.loaded ? fs.explosion_emissive : 1.0f; }
float QorRemasterFlight_GlowMarkEmissiveStrength(void) { return fs.loaded ? fs.glow_mark_emissive : 1.0f; }

// Reading also clears, so only one consumer can see each reset: a second call returns 0 with no
// reasons until something new is recorded. The reasons are lost if the output is null.
int QorRemasterFlight_TakeHistoryReset(uint32_t *out_reasons)
{
    const int pending = fs.reset_pending;
    if (out_reasons) *out_reasons = fs.reset_reasons;
    fs.reset_reasons = 0;
    fs.reset_pending = 0;
    return pending;
}

KelvoTexture *QorRemasterFlight_SkyCube(void) { return fs.sky_cube; }

// ---- One-time flight assets ----

int QorRemasterFlight_ProcessAssetsNeedPrepare(void) { return !fs.process_prepared; }

// Returns 1 only when the fonts and the sky are ready, and 0 also when the work was already
// committed. It does not mark itself done, so it can be repeated until the commit call.
int QorRemasterFlight_PrepareProcessAssets(KelvoCommandBuffer *command_buffer, QorRemasterAssets *assets)
{
    if (fs.process_prepared || !command_buffer || !assets || !ensure_loaded()) return 0;
    if (!QorRemasterAssets_PrepareFlightFonts(assets, command_buffer)) return 0;
    int tiers = 0;
    for (int32_t tier = 0; tier < 3; ++tier)
        if (QorRemasterAssets_FlightFont(assets, tier, nullptr)) ++tiers;
    Kelvo_LogInfo(channel, "flight HUD fonts: %d/3 tiers loaded", tiers);
    // All three font tiers are required; with two loaded the preparation fails, though the count
    // is still logged.
    if (tiers < 3) return 0;
    // The procedural sky needs no image, so success here leaves the cube texture null and callers
    // of the sky accessor must expect that.
    if (fs.sky.mode == 1) {
        Kelvo_LogInfo(channel, "flight sky: procedural starfield (cube map not loaded)");
        return 1;
    }
    char path[600];
    snprintf(path, sizeof path, "%s/%s", Kelvo_AssetRoot(), fs.sky.path);
    // A cube map from an earlier attempt is kept, so repeating the preparation does not load it
    // twice.
    if (!fs.sky_cube) fs.sky_cube = Kelvo_ImageLoadCubemapKtx2(command_buffer, path);
    Kelvo_LogWarn(channel, "flight skybox %s: %s", fs.sky_cube ? "loaded" : "load failed", path);
    return fs.sky_cube ? 1 : 0;
}

// Ends the preparation phase. Until this is called, the need-prepare query keeps answering 1;
// shutting the settings down opens the phase again.
void QorRemasterFlight_CommitProcessAssets(void) { fs.process_prepared = 1; }
