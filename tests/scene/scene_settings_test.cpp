// The scene settings readers: required and optional mode, key types, ranges, error places and
// the all-or-nothing write-back; and the shipped defaults document.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>

#include "formats/file_tree.h"
#include "platform/config_file.h"
#include "platform/vfs.h"
#include "scene/scene_settings.h"
#include "support/test_support.h"

namespace {

using velmora_test::TempDir;

// A complete, valid document; cases replace one line of it.
const char *const defaults_text =
    "ssao:\n"
    "  quality: 1\n"
    "  intensity: 1.0\n"
    "  power: 1.5\n"
    "  radius_view: 2.0\n"
    "  bias_view: 0.05\n"
    "  direct: 0.35\n"
    "  debug_viz: false\n"
    "  min_screen_frac: 0.002\n"
    "  max_screen_frac: 0.1\n"
    "  sample_jitter: 1.0\n"
    "shadows:\n"
    "  mode: pcf\n"
    "  atlas_size: 4096\n"
    "  cascade_count: 4\n"
    "  fit_mode: stable\n"
    "  max_distance: 20000.0\n"
    "  split_lambda: 0.75\n"
    "  explicit_splits: false\n"
    "  split_1: 0.05\n"
    "  split_2: 0.15\n"
    "  split_3: 0.4\n"
    "  filter_quality: 2\n"
    "  filter_radius: 1.5\n"
    "  contact_hardening: false\n"
    "  light_angular_radius_degrees: 0.5\n"
    "  max_filter_radius: 6.0\n"
    "  pcss_min_filter_radius: 0.75\n"
    "  normal_bias_texels: 1.0\n"
    "  depth_bias_texels: 1.0\n"
    "  transition_fraction: 0.1\n"
    "  distance_fade_fraction: 0.1\n"
    "  debug_cascades: false\n"
    "tonemap:\n"
    "  operator: agx\n"
    "  agx_look: base\n"
    "  agx_eotf_exponent: 2.2\n"
    "  agx_punchy_power: 1.35\n"
    "  agx_punchy_saturation: 1.4\n"
    "  aces_pre_exposure: 1.0\n";

// Swaps only the first match of `from`. The cases therefore keep a line's leading spaces and
// newline: "  mode: pcf\n" can't match inside "  fit_mode: stable\n", and "  power: 1.5\n" can't
// match the agx_punchy_power line. If `from` is absent, the check fails and names it, and the text
// comes back unchanged, so a case gone stale against the defaults is reported.
std::string Replace(std::string text, const std::string &from, const std::string &to)
{
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Gives each test its own directory, file system and zeroed records. The fixture owns the one
// loaded document; the records and `error` persist between calls within a test, which the overlay
// tests build on.
class SceneSettingsTest : public ::testing::Test {
   protected:
    void SetUp() override
    {
        KelvoVfsDesc desc = {};
        // All three roots are the same directory, so the file Load writes there is the one found
        // through the user root.
        desc.asset_root = desc.resource_root = desc.user_root = dir.path().c_str();
        ASSERT_EQ(KelvoVfs_Init(&vfs, &desc), 1);
    }
    void TearDown() override
    {
        // The document is released before the file system it was loaded through.
        KelvoConfigFile_Destroy(doc);
        KelvoVfs_DeinitInternal(&vfs);
    }
    // Writes the text to scene.yaml, parses it and returns the root node. The node belongs to
    // `doc`, and the next Load destroys that document, so a root must not be used after another
    // Load. A parse failure is recorded without ending the test, and the caller gets null if no
    // document was produced.
    const KelvoConfigNode *Load(const std::string &text)
    {
        KelvoConfigFile_Destroy(doc);
        // Cleared so that a failed load can't leave a pointer to the destroyed document for
        // TearDown to destroy again.
        doc = nullptr;
        formats::WriteText(dir.path(), "scene.yaml", text);
        // Hides the member of the same name: parse errors stay here, and the member holds only
        // what the settings readers report.
        KelvoConfigError error;
        EXPECT_EQ(KelvoConfigFile_LoadYamlEx(&vfs, KELVO_VFS_ROOT_USER, "scene.yaml", &doc, &error), 1)
            << error.message;
        return doc ? KelvoConfigFile_Root(doc) : nullptr;
    }
    TempDir dir;
    KelvoVfs vfs = {};
    KelvoConfigFile *doc = nullptr;
    KelvoSceneSsaoSettings ssao = {};
    KelvoSceneShadowSettings shadows = {};
    KelvoSceneTonemapSettings tonemap = {};
    KelvoConfigError error = {};
};

TEST_F(SceneSettingsTest, TheDefaultsLoadIntoTheRecords)
{
    ASSERT_EQ(KelvoSceneSettings_Load(Load(defaults_text), &ssao, &shadows, &tonemap, &error), 1) << error.message;
    EXPECT_EQ(ssao.quality, 1);
    EXPECT_FLOAT_EQ(ssao.power, 1.5f);
    // Word settings are stored as integers: pcf gives mode 1, stable gives fit_mode 0, agx gives
    // op 1 and base gives agx_look 0.
    EXPECT_EQ(shadows.mode, 1);
    EXPECT_EQ(shadows.atlas_size, 4096);
    EXPECT_EQ(shadows.fit_mode, 0);
    EXPECT_FLOAT_EQ(shadows.split_3, 0.4f);
    EXPECT_EQ(tonemap.op, 1);
    EXPECT_EQ(tonemap.agx_look, 0);
    EXPECT_FLOAT_EQ(tonemap.agx_punchy_saturation, 1.4f);
}

TEST_F(SceneSettingsTest, TheShippedDefaultsDocumentLoadsInRequiredMode)
{
    std::ifstream in(std::string(VELMORA_SOURCE_DIR) + "/resources/kelvo/scene3d_defaults.yaml");
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    // The text is copied through Load into the temporary directory, so the shipped file itself is
    // only read.
    ASSERT_EQ(KelvoSceneSettings_Load(Load(text.str()), &ssao, &shadows, &tonemap, &error), 1) << error.message;
}

// One wrong line of the defaults document: the message, and the line and column it names.
TEST_F(SceneSettingsTest, EachErrorNamesItsPlace)
{
    struct Case {
        const char *from, *to, *message;
        int line, column;
    } cases[] = {
        {"  atlas_size: 4096\n", "  atlas_size: 3000\n", "invalid directional-shadow settings", 13, 3},
        {"  atlas_size: 4096\n", "  atlas_size: 16384\n", "invalid directional-shadow settings", 13, 3},
        {"  atlas_size: 4096\n", "  atlas_size: -4096\n", "invalid negative shadow integer setting", 13, 3},
        {"  split_1: 0.05\n  split_2: 0.15\n  split_3: 0.4\n", "  split_1: 0.1\n  split_2: 0.3\n  split_3: 0.3\n",
         "invalid directional-shadow settings", 13, 3},
        {"  operator: agx\n", "  operator: AGX\n", "tonemap.operator must be 'agx' or 'aces'", 35, 13},
        {"  agx_look: base\n", "  agx_look: vivid\n", "tonemap.agx_look must be 'base' or 'punchy'", 36, 13},
        {"  mode: pcf\n", "  mode: soft\n", "shadows.mode must be 'off' or 'pcf'", 13, 9},
        {"  fit_mode: stable\n", "  fit_mode: tight\n", "invalid shadows.fit_mode", 16, 13},
        {"  quality: 1\n", "  quality: 1\n  radius: 2\n", "unknown setting 'ssao.radius'", 3, 11},
        {"  quality: 1\n", "  quality: 2.0\n", "setting 'ssao.quality' must be an integer", 2, 12},
        {"  quality: 1\n", "  quality: 3\n", "invalid SSAO settings", 2, 3},
        {"  quality: 1\n", "  quality: 9999999999\n", "setting 'ssao.quality' is outside the integer range", 2, 12},
        {"  power: 1.5\n", "  power: many\n", "setting 'ssao.power' must be numeric", 4, 10},
        {"  debug_viz: false\n", "  debug_viz: 0\n", "setting 'ssao.debug_viz' must be boolean", 8, 14},
        {"  mode: pcf\n", "  mode: 1\n", "setting 'shadows.mode' must be a string", 13, 9},
        {"  sample_jitter: 1.0\n", "", "missing required setting 'ssao.sample_jitter'", 2, 3},
        {"ssao:\n", "ssao: 4\nunused:\n", "'ssao' must be a map", 1, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.to);
        const KelvoConfigNode *root = Load(Replace(defaults_text, c.from, c.to));
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(KelvoSceneSettings_Load(root, &ssao, &shadows, &tonemap, &error), 0);
        // The code is the same for every case; only the message and place tell them apart.
        EXPECT_EQ(error.code, KELVO_SCENE_SETTINGS_ERROR);
        EXPECT_STREQ(error.message, c.message);
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.column, c.column);
        // Only the file name is looked for, since the directory differs from run to run.
        EXPECT_NE(std::string(error.path).find("scene.yaml"), std::string::npos) << error.path;
    }
}

TEST_F(SceneSettingsTest, AMissingMapFailsOnlyInRequiredMode)
{
    std::string text = defaults_text;
    // tonemap is the last map in the text, so cutting there leaves the other two whole.
    text = text.substr(0, text.find("tonemap:"));
    ASSERT_EQ(KelvoSceneSettings_Load(Load(text), &ssao, &shadows, &tonemap, &error), 0);
    EXPECT_STREQ(error.message, "missing required 'tonemap' map");
    // An absent map has no node to point at, so the path is empty and the line is 0.
    EXPECT_EQ(error.path[0], 0);
    EXPECT_EQ(error.line, 0);

    ASSERT_EQ(KelvoSceneSettings_Load(Load(defaults_text), &ssao, &shadows, &tonemap, &error), 1);
    // Taken after a full load, so the overlay has non-zero values to preserve.
    KelvoSceneTonemapSettings kept = tonemap;
    ASSERT_EQ(KelvoSceneSettings_Overlay(Load(text), &ssao, &shadows, &tonemap, &error), 1) << error.message;
    // Comparing the whole record also covers fields added to it later.
    EXPECT_EQ(memcmp(&kept, &tonemap, sizeof kept), 0);
}

TEST_F(SceneSettingsTest, AnOverlayChangesWhatItNamesOrNothingAtAll)
{
    ASSERT_EQ(KelvoSceneSettings_Load(Load(defaults_text), &ssao, &shadows, &tonemap, &error), 1);
    // These copies are the reference for every failing overlay below, as none of them may change a
    // record.
    KelvoSceneSsaoSettings ssao0 = ssao;
    KelvoSceneShadowSettings shadows0 = shadows;
    KelvoSceneTonemapSettings tonemap0 = tonemap;

    // A failure late in the document keeps the records of the maps read before it.
    const char *failing[] = {
        "ssao:\n  quality: 3\n",
        "ssao:\n  quality: 2\nshadows:\n  atlas_size: 3000\n",
        "shadows:\n  cascade_count: 2\ntonemap:\n  operator: AGX\n",
        "tonemap:\n  aces_pre_exposure: 9\n",
    };
    for (const char *text : failing) {
        SCOPED_TRACE(text);
        EXPECT_EQ(KelvoSceneSettings_Overlay(Load(text), &ssao, &shadows, &tonemap, &error), 0);
        // In the second case quality 2 is valid, but atlas_size 3000 then fails, so ssao must
        // still hold quality 1. Writing each map back as soon as it was read would break this.
        EXPECT_EQ(memcmp(&ssao0, &ssao, sizeof ssao), 0);
        EXPECT_EQ(memcmp(&shadows0, &shadows, sizeof shadows), 0);
        EXPECT_EQ(memcmp(&tonemap0, &tonemap, sizeof tonemap), 0);
    }

    // A number key accepts an integer node.
    ASSERT_EQ(KelvoSceneSettings_Overlay(Load("ssao:\n  quality: 2\n  power: 2\nshadows:\n  atlas_size: 8192\n"), &ssao,
                                         &shadows, &tonemap, &error),
              1)
        << error.message;
    EXPECT_EQ(ssao.quality, 2);
    EXPECT_FLOAT_EQ(ssao.power, 2.0f);
    EXPECT_EQ(shadows.atlas_size, 8192);
    // Keys left out of a map that is present keep their values too: intensity stays at 1.0.
    EXPECT_FLOAT_EQ(ssao.intensity, ssao0.intensity);
    EXPECT_EQ(ssao.debug_viz, ssao0.debug_viz);
}

TEST_F(SceneSettingsTest, BadArgumentsAreRefused)
{
    // A valid root, so the first call can fail only because of its null output.
    const KelvoConfigNode *root = Load(defaults_text);
    EXPECT_EQ(KelvoSceneSettings_Load(root, nullptr, &shadows, &tonemap, &error), 0);
    EXPECT_STREQ(error.message, "missing scene settings output");
    EXPECT_EQ(KelvoSceneSettings_Overlay(nullptr, &ssao, &shadows, &tonemap, &error), 0);
    EXPECT_STREQ(error.message, "invalid scene settings root or output");
    // Without an error record the parse still stops.
    EXPECT_EQ(
        KelvoSceneSettings_Overlay(KelvoConfigNode_PathGet(root, "ssao.quality"), &ssao, &shadows, &tonemap, nullptr),
        0);
}

}  // namespace
