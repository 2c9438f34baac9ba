/*
 * Checks how the flight's render settings are read from two YAML documents, validated, and later
 * changed through setters that repair bad values. The fixture keeps the text of both documents in
 * memory; a case edits a copy of one line with WithValue, and Load writes the documents into a
 * private directory that backs the VFS and runs the loader. The loaded settings live in module
 * state outside the fixture, so a second document is read only after a failed load or a shutdown.
 * A bad document fails the load with a logged message, while a bad value given to a setter is
 * clamped, reordered or replaced by the configured default.
 */
#include "remaster/flight/flight_settings.h"

#include <gtest/gtest.h>
#include <math.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/vfs.h"
#include "remaster/flight/ship.h"
#include "remaster/ui/qor_remaster.h"
#include "support/test_support.h"

namespace {

using velmora_test::LogCapture;

// A file that cannot be opened gives an empty string, not an error, so callers have to test the
// result.
std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The stream closes as the function returns, so the text is on disk before the loader opens the
// file.
void WriteFile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Replaces the first "key: value" line of a key inside the map that starts at "map:".
std::string WithValue(std::string text, const std::string &map, const std::string &key, const std::string &value)
{
    // The newline before the name and the colon and newline after it keep a longer map name that
    // contains this one from matching. A map on the document's very first line would not be found.
    size_t at = text.find("\n" + map + ":\n");
    EXPECT_NE(at, std::string::npos) << map;
    // The search runs on past the end of the map, so the caller has to name a key that this map
    // really holds; otherwise a later map's key of the same name would be edited.
    at = text.find("  " + key + ":", at);
    EXPECT_NE(at, std::string::npos) << key;
    const size_t end = text.find('\n', at);
    // Everything up to the line's end goes, a trailing comment included: for msaa_samples and "4"
    // the line becomes "  msaa_samples: 4".
    return text.replace(at, end - at, "  " + key + ": " + value);
}

// The shipped documents copied into a private resource root, which each case may edit.
class FlightSettings : public ::testing::Test {
   protected:
    void SetUp() override
    {
        // An earlier test in the same process may have left settings loaded, and InitConfig would
        // then return 1 without reading this fixture's files.
        QorRemasterFlight_ShutdownSettings();
        const std::string shipped = velmora_test::BinaryDir() + "/resources/";
        defaults = ReadFile(shipped + "kelvo/scene3d_defaults.yaml");
        config = ReadFile(shipped + "remaster/config.yaml");
        // Since ReadFile reports a missing file as empty text, these two checks are what catches
        // it.
        ASSERT_FALSE(defaults.empty());
        ASSERT_FALSE(config.empty());
        // WriteFile creates files but no directories, so both have to exist before the first Load.
        mkdir(dir.Join("kelvo").c_str(), 0755);
        mkdir(dir.Join("remaster").c_str(), 0755);
        // The descriptor holds bare pointers, so the string they point into has to stay alive
        // through KelvoVfs_Init.
        const std::string res = dir.path();
        KelvoVfsDesc desc = {};
        desc.asset_root = desc.resource_root = desc.user_root = desc.spare_root = res.c_str();
        ASSERT_EQ(KelvoVfs_Init(&vfs, &desc), 1);
    }
    void TearDown() override
    {
        QorRemasterFlight_ShutdownSettings();
        KelvoVfs_DeinitInternal(&vfs);
    }
    // Returns the loader's own result, 1 or 0. After a successful load a further call would get 1
    // for the settings already held, whatever cfg says, so a case that loads again must shut the
    // settings down first.
    int Load(const std::string &cfg)
    {
        WriteFile(dir.Join("kelvo/scene3d_defaults.yaml"), defaults);
        WriteFile(dir.Join("remaster/config.yaml"), cfg);
        return QorRemasterFlight_InitConfig(&vfs);
    }
    velmora_test::TempDir dir;
    // TearDown runs even when an ASSERT ends SetUp early, so this starts zeroed and not
    // indeterminate.
    KelvoVfs vfs = {};
    // These stay as shipped: WithValue takes its text by value, and cases hand the edited copy to
    // Load.
    std::string defaults, config;
};

TEST_F(FlightSettings, TheShippedFilesLoadAndLogTheirSummary)
{
    LogCapture log;
    ASSERT_EQ(Load(config), 1);
    EXPECT_EQ(log.Count("flight ssao: quality "), 1);
    EXPECT_EQ(log.Count("flight mesh filtering: trilinear"), 1);
    EXPECT_EQ(log.Count("flight FSR 3.1.4 mode: off"), 1);
    EXPECT_EQ(log.Count(" Hz display, VSync divisor 1, "), 1);
    // hdr starts at 7 so that the expected 0 has to come from the getter.
    int32_t msaa = 0, hdr = 7;
    EXPECT_EQ(QorRemasterFlight_GetPresentationDefaults(&msaa, &hdr), 1);
    EXPECT_EQ(msaa, 1);
    EXPECT_EQ(hdr, 0);
    QorRemasterSkySettings sky;
    QorRemasterFlight_GetSky(&sky);
    EXPECT_EQ(sky.mode, 1) << "no cube art ships, so the star field is configured";
    uint32_t reasons = 0;
    EXPECT_EQ(QorRemasterFlight_TakeHistoryReset(&reasons), 1);
    EXPECT_EQ(reasons, (uint32_t)QOR_REMASTER_RESET_SETTINGS_LOADED);
    // The tuning reached the ship registry and the hangar direction is a unit vector.
    QorRemasterPbrTuning tuning;
    QorRemasterShip_GetPbrTuning(&tuning);
    EXPECT_FLOAT_EQ(tuning.spec_geom_adapt, 1.0f);
    QorRemasterHangarLightingSettings hangar;
    QorRemasterFlight_GetHangarLighting(&hangar);
    // The squared length is enough here, since it is 1 exactly when the length is 1.
    EXPECT_NEAR(hangar.direction[0] * hangar.direction[0] + hangar.direction[1] * hangar.direction[1] +
                    hangar.direction[2] * hangar.direction[2],
                1.0f, 1e-5f);
    // Loaded once: a second call does not read the files again.
    WriteFile(dir.Join("remaster/config.yaml"), "broken: [");
    // The document on disk can no longer be parsed, so a result of 1 shows that the settings
    // already held were kept.
    EXPECT_EQ(QorRemasterFlight_InitConfig(&vfs), 1);
}

// The first three fields are WithValue's arguments. The value is raw YAML text, so an empty string
// has to be written with its quotes.
struct BadConfig {
    const char *map, *key, *value, *message;
};

TEST_F(FlightSettings, BadValuesFailTheLoadWithTheirMessage)
{
    // Two stages of checking are covered. "2.0" for msaa_samples and "1" for hdr_output are
    // refused as missing or invalid, while "3" parses as a sample count and then fails the range
    // check. Several maps report one shared message for whichever field is bad.
    const BadConfig cases[] = {
        {"presentation", "msaa_samples", "2.0", "missing or invalid required setting 'presentation.msaa_samples'"},
        {"presentation", "msaa_samples", "3", "presentation.msaa_samples must be 1, 2, 4, or 8"},
        {"presentation", "vsync_divisor", "3", "presentation.vsync_divisor must be 1 or 2"},
        {"presentation", "hdr_output", "1", "missing or invalid required setting 'presentation.hdr_output'"},
        {"hangar_lighting", "shadow_filter_radius", "0.25", "invalid hangar_lighting settings"},
        {"point_lights", "cluster_depth_slices", "65", "invalid point_lights settings"},
        {"point_lights", "range_scale", "0", "invalid point_lights settings"},
        {"texture_filtering", "max_anisotropy", "17", "texture_filtering.max_anisotropy must be between 1 and 16"},
        {"skybox", "path", "\"\"", "skybox.path must be non-empty and shorter than 256 bytes"},
        {"skybox", "mode", "Stars", "skybox.mode must be 'cube', 'stars' or 'procedural'"},
        {"skybox", "star_grid", "0.5", "invalid skybox settings"},
        {"hyperspace_tunnel", "travel_speed", "0", "invalid hyperspace_tunnel settings"},
        {"hyperspace_tunnel", "twist", "-2.5", "invalid hyperspace_tunnel settings"},
        {"lighting", "wrap", "1.5", "invalid lighting settings"},
        {"bloom", "intensity", "-1", "bloom.intensity must be finite and non-negative"},
        {"effects", "glow_mark_emissive_strength", "0.5",
         "effects.glow_mark_emissive_strength must be finite and at least 1"},
        {"motion_blur", "quality", "3", "motion_blur.quality must be between 0 and 2"},
        {"motion_blur", "shutter", "-0.5", "motion_blur.shutter must be finite and non-negative"},
        {"temporal_upscaling", "mode", "Quality", "invalid temporal_upscaling.mode 'Quality'"},
        {"temporal_upscaling", "sharpness", "2", "temporal_upscaling.sharpness 2.000 must be between 0 and 1"},
    };
    for (const BadConfig &c : cases) {
        // If a row's document loaded against expectation, its settings would stay and make the
        // following rows return 1 as well.
        QorRemasterFlight_ShutdownSettings();
        // A fresh capture for each row is needed because some rows expect the same message, such
        // as the two for point_lights.
        LogCapture log;
        EXPECT_EQ(Load(WithValue(config, c.map, c.key, c.value)), 0) << c.key << " " << c.value;
        EXPECT_EQ(log.Count(c.message), 1) << c.key << " " << c.value;
    }
}

TEST_F(FlightSettings, TemporalUpscalingAndMsaaCannotBothBeConfigured)
{
    LogCapture log;
    std::string cfg = WithValue(config, "presentation", "msaa_samples", "4");
    // Each value is accepted alone; only the pair is refused. cfg itself keeps just the four
    // samples, which is why it loads below.
    EXPECT_EQ(Load(WithValue(cfg, "temporal_upscaling", "mode", "quality")), 0);
    EXPECT_EQ(log.Count("temporal_upscaling.mode and presentation.msaa_samples cannot both be enabled"), 1);
    EXPECT_EQ(Load(cfg), 1) << "a failed load is tried again";
}

TEST_F(FlightSettings, BothStarFieldNamesSelectTheStarFieldAndCubeTheCube)
{
    const struct {
        const char *mode;
        int32_t expected;
    } cases[] = {{"stars", 1}, {"procedural", 1}, {"cube", 0}};
    for (const auto &c : cases) {
        // Each round loads successfully, so without this the second mode would not be read.
        QorRemasterFlight_ShutdownSettings();
        ASSERT_EQ(Load(WithValue(config, "skybox", "mode", c.mode)), 1) << c.mode;
        QorRemasterSkySettings sky;
        QorRemasterFlight_GetSky(&sky);
        EXPECT_EQ(sky.mode, c.expected) << c.mode;
        // Loading the settings makes no cube texture, even when the cube mode is chosen.
        EXPECT_EQ(QorRemasterFlight_SkyCube(), nullptr);
    }
}

TEST_F(FlightSettings, AZeroHangarDirectionFailsTheLoadButTheSetterKeepsTheDefault)
{
    // All three components must be 0 before the vector has no direction left to normalise.
    std::string cfg = WithValue(config, "hangar_lighting", "direction_x", "0");
    cfg = WithValue(cfg, "hangar_lighting", "direction_y", "0");
    LogCapture log;
    EXPECT_EQ(Load(WithValue(cfg, "hangar_lighting", "direction_z", "0")), 0);
    EXPECT_EQ(log.Count("invalid hangar_lighting settings"), 1);

    ASSERT_EQ(Load(config), 1);
    QorRemasterHangarLightingSettings def, set, got;
    QorRemasterFlight_GetHangarLightingDefault(&def);
    // Starting from the defaults means that only the fields changed below can differ.
    set = def;
    set.direction[0] = set.direction[1] = set.direction[2] = 0.0f;
    set.intensity = 9.0f;
    set.enabled = 5;
    QorRemasterFlight_SetHangarLighting(&set);
    QorRemasterFlight_GetHangarLighting(&got);
    // The zero direction falls back to the default one, while the same call still clamps the
    // intensity from 9 to 4 and turns enabled from 5 into 1.
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(got.direction[i], def.direction[i]);
    EXPECT_FLOAT_EQ(got.intensity, 4.0f);
    EXPECT_EQ(got.enabled, 1);
    // A vector of length 2 is accepted and normalised, so -2 comes back as -1.
    set.direction[0] = 0.0f, set.direction[1] = 0.0f, set.direction[2] = -2.0f;
    QorRemasterFlight_SetHangarLighting(&set);
    QorRemasterFlight_GetHangarLighting(&got);
    EXPECT_FLOAT_EQ(got.direction[2], -1.0f);
}

TEST_F(FlightSettings, SetShadowsNormalises)
{
    ASSERT_EQ(Load(config), 1);
    KelvoSceneShadowSettings def, s, got;
    QorRemasterFlight_GetShadowsDefault(&def);
    s = def;
    // An atlas size of 3000 is replaced by the default and not rounded to a near size; 2048, set
    // further down, is kept.
    s.atlas_size = 3000;
    s.cascade_count = -1;
    // Splits have to ascend, so each later one is lifted to 0.001 above its neighbour: 0.5 stays,
    // 0.2 becomes 0.501 and 0.1 becomes 0.502.
    s.split_1 = 0.5f, s.split_2 = 0.2f, s.split_3 = 0.1f;
    // The maximum comes out as 2, no smaller than filter_radius, and the PCSS minimum of 7 comes
    // down to the same 2.
    s.max_filter_radius = 0.0f;
    s.filter_radius = 2.0f;
    s.pcss_min_filter_radius = 7.0f;
    s.mode = 3;
    QorRemasterFlight_SetShadows(&s);
    QorRemasterFlight_GetShadows(&got);
    EXPECT_EQ(got.atlas_size, def.atlas_size);
    EXPECT_EQ(got.cascade_count, 4) << "negative counts compare as large unsigned";
    EXPECT_FLOAT_EQ(got.split_1, 0.5f);
    EXPECT_FLOAT_EQ(got.split_2, 0.501f);
    EXPECT_FLOAT_EQ(got.split_3, 0.502f);
    EXPECT_FLOAT_EQ(got.max_filter_radius, 2.0f);
    EXPECT_FLOAT_EQ(got.pcss_min_filter_radius, 2.0f);
    EXPECT_EQ(got.mode, 1);
    s.cascade_count = 0;
    s.atlas_size = 2048;
    QorRemasterFlight_SetShadows(&s);
    QorRemasterFlight_GetShadows(&got);
    EXPECT_EQ(got.cascade_count, 1);
    EXPECT_EQ(got.atlas_size, 2048);
}

TEST_F(FlightSettings, ShadowAtlasDebugCapsTheCascade)
{
    ASSERT_EQ(Load(config), 1);
    KelvoSceneShadowSettings s;
    QorRemasterFlight_GetShadows(&s);
    s.cascade_count = 4;
    QorRemasterFlight_SetShadows(&s);
    // With four cascades the highest index is 3, so a request for 9 is stored as 3.
    EXPECT_EQ(QorRemasterFlight_SetShadowAtlasDebug(1, 9), 4);
    int32_t flag = 0, cascade = 0;
    QorRemasterFlight_GetShadowAtlasDebug(&flag, &cascade);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(cascade, 3);
    // Any negative cascade, here -5, is expected to be stored as -1, and the flag 7 as 1.
    QorRemasterFlight_SetShadowAtlasDebug(7, -5);
    QorRemasterFlight_GetShadowAtlasDebug(&flag, &cascade);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(cascade, -1);
}

TEST_F(FlightSettings, TemporalUnderMsaaStaysOffAndAsksForNoReset)
{
    ASSERT_EQ(Load(config), 1);
    // Takes the reason that the load left behind, so that later checks see only what the setters
    // add.
    QorRemasterFlight_TakeHistoryReset(nullptr);
    QorModernVideoOptions video = {};
    video.msaa = 2;  // four samples
    QorRemaster_SetVideoOptions(&video);
    ASSERT_EQ(QorRemaster_MsaaSampleCount(), 4);
    LogCapture log;
    // Only the mode is refused under MSAA; the rest of the struct still applies, and sharpening 3
    // arrives as 1.
    QorRemasterTemporalSettings t = {2, 0.5f, 3};
    QorRemasterFlight_SetTemporal(&t);
    QorRemasterTemporalSettings got;
    QorRemasterFlight_GetTemporal(&got);
    EXPECT_EQ(got.mode, 0);
    EXPECT_EQ(got.sharpening, 1);
    EXPECT_EQ(log.Count("FSR cannot be enabled while MSAA is active"), 1);
    EXPECT_EQ(QorRemasterFlight_TakeHistoryReset(nullptr), 0) << "the mode was already off";

    video.msaa = 0;
    QorRemaster_SetVideoOptions(&video);
    t.mode = 3;
    QorRemasterFlight_SetTemporal(&t);
    uint32_t reasons = 0;
    EXPECT_EQ(QorRemasterFlight_TakeHistoryReset(&reasons), 1);
    EXPECT_EQ(reasons, (uint32_t)QOR_REMASTER_RESET_TEMPORAL_MODE);
    // An unknown mode turns the feature off and is not clamped to the nearest valid one.
    t.mode = 9;
    QorRemasterFlight_SetTemporal(&t);
    QorRemasterFlight_GetTemporal(&got);
    EXPECT_EQ(got.mode, 0);
}

TEST_F(FlightSettings, PointLightsAndSsaoAreClampedIntoTheLoadersRanges)
{
    ASSERT_EQ(Load(config), 1);
    QorRemasterPointLightSettings def, p, got;
    QorRemasterFlight_GetPointLightsDefault(&def);
    p = def;
    // Two remedies show here: 200, -1 and 3 are clamped to the limits 64, 0 and 1, whereas a range
    // scale of 0 and a NaN distance have no usable limit and take the default.
    p.cluster_depth_slices = 200;
    p.scale = -1.0f;
    p.range_scale = 0.0f;
    p.min_distance = NAN;
    p.diffuse_wrap = 3.0f;
    QorRemasterFlight_SetPointLights(&p);
    QorRemasterFlight_GetPointLights(&got);
    EXPECT_EQ(got.cluster_depth_slices, 64);
    EXPECT_FLOAT_EQ(got.scale, 0.0f);
    EXPECT_FLOAT_EQ(got.range_scale, def.range_scale);
    EXPECT_FLOAT_EQ(got.min_distance, def.min_distance);
    EXPECT_FLOAT_EQ(got.diffuse_wrap, 1.0f);

    KelvoSceneSsaoSettings sdef, s, sgot;
    QorRemasterFlight_GetSsaoDefault(&sdef);
    s = sdef;
    s.quality = 7;
    s.power = -2.0f;
    s.direct = 4.0f;
    // The smallest fraction is set above the largest, and only their order after the call is
    // checked, not the values.
    s.min_screen_frac = 0.5f;
    s.max_screen_frac = 0.1f;
    QorRemasterFlight_SetSsao(&s);
    QorRemasterFlight_GetSsao(&sgot);
    EXPECT_EQ(sgot.quality, 2);
    EXPECT_FLOAT_EQ(sgot.power, sdef.power);
    EXPECT_FLOAT_EQ(sgot.direct, 1.0f);
    EXPECT_GE(sgot.max_screen_frac, sgot.min_screen_frac);
}

TEST_F(FlightSettings, TunnelMotionBlurAndFilteringSetters)
{
    ASSERT_EQ(Load(config), 1);
    QorRemasterHyperspaceTunnelSettings def, t, got;
    QorRemasterFlight_GetHyperspaceTunnelDefault(&def);
    t = def;
    t.travel_speed = NAN;
    t.twist = 9.0f;
    t.cap_color[2] = -1.0f;
    QorRemasterFlight_SetHyperspaceTunnel(&t);
    QorRemasterFlight_GetHyperspaceTunnel(&got);
    EXPECT_FLOAT_EQ(got.travel_speed, def.travel_speed);
    EXPECT_FLOAT_EQ(got.twist, 2.0f);
    EXPECT_FLOAT_EQ(got.cap_color[2], 0.0f);

    // mgot is zeroed because the test reads a field that the getter leaves alone.
    QorRemasterMotionBlurSettings m = {5, 0.25f, 0, 1, 1, 1}, mgot = {};
    QorRemasterFlight_SetMotionBlur(&m);
    QorRemasterFlight_GetMotionBlur(&mgot);
    EXPECT_EQ(mgot.quality, 2);
    EXPECT_FLOAT_EQ(mgot.shutter, 0.25f);
    EXPECT_EQ(mgot.fsr_direct_motion, 0) << "Get copies only the first five fields";

    QorRemasterTextureFilteringSettings f = {0, 40.0f}, fgot;
    // The limit of 16 applies even though anisotropic filtering is switched off in the same
    // struct.
    QorRemasterFlight_SetTextureFiltering(&f);
    QorRemasterFlight_GetTextureFiltering(&fgot);
    EXPECT_FLOAT_EQ(fgot.max_anisotropy, 16.0f);

    QorRemasterFlight_SetHyperspaceTunnelPreview(3);
    EXPECT_EQ(QorRemasterFlight_HyperspaceTunnelPreviewEnabled(), 1);
    QorRemasterFlight_SetHyperspaceTunnelPreview(0);
    EXPECT_EQ(QorRemasterFlight_HyperspaceTunnelPreviewEnabled(), 0);
}

TEST_F(FlightSettings, MissingDocumentsFailTheLoad)
{
    LogCapture log;
    // Calls the loader directly, since Load would write both documents and SetUp leaves the
    // private root without them.
    EXPECT_EQ(QorRemasterFlight_InitConfig(&vfs), 0);
    EXPECT_EQ(log.Count("required Kelvo Scene3D defaults unavailable or invalid: kelvo/scene3d_defaults.yaml"), 1);
    WriteFile(dir.Join("kelvo/scene3d_defaults.yaml"), defaults);
    // With the defaults in place the loader gets as far as the second document, so the order of
    // reading is part of what is checked.
    EXPECT_EQ(QorRemasterFlight_InitConfig(&vfs), 0);
    EXPECT_EQ(log.Count("required shipped configuration unavailable or invalid: remaster/config.yaml"), 1);
}

}  // namespace
