// The two settings layers: shipped values, user overrides, every refusal with its message and
// position, and the saves of the game-data folder, the video and the input options.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "formats/file_tree.h"
#include "host/host_config.h"
#include "platform/kelvo.h"
#include "platform/vfs.h"
#include "support/test_support.h"

namespace {

using velmora_test::LogCapture;
using velmora_test::TempDir;

// Reads the file byte for byte: binary mode keeps line endings as they are, so the exact-text
// checks see what is on disk. A file that cannot be opened gives an empty string, not an error.
std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads from the build folder even after UseResources has moved the fixture to its own folder.
// Edits made through ShipEdited therefore start from the full shipped text and do not pile up.
std::string shipped_text() { return read_file(velmora_test::BinaryDir() + "/resources/remaster/config.yaml"); }

// Gives each test a file system with two roots: shipped resources, at first the real ones from the
// build, and a user folder of its own. Load and the saves share the one error buffer, so a message
// must be checked before the next call.
class HostConfigTest : public ::testing::Test {
   protected:
    void SetUp() override { UseResources(velmora_test::BinaryDir() + "/resources"); }
    void TearDown() override { KelvoVfs_DeinitInternal(&vfs); }
    // Sets up the same vfs again with another resource root. The user root stays the same, so a
    // user file written earlier remains in force.
    void UseResources(const std::string &folder)
    {
        KelvoVfsDesc desc = {};
        desc.resource_root = folder.c_str();
        desc.user_root = user.path().c_str();
        KelvoVfs_Init(&vfs, &desc);
    }
    // A shipped file made from the real one with one text replaced.
    void ShipEdited(const std::string &from, const std::string &to)
    {
        // Only the first match is replaced, which matters for text that can occur more than once,
        // such as a deadzone line. The ASSERT macros return without a value, so this helper has to
        // be void.
        std::string text = shipped_text();
        size_t at = text.find(from);
        // Stops here when the shipped file no longer holds the text; otherwise a test could go on
        // with an unedited file.
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        ASSERT_TRUE(formats::WriteText(resources.path(), "remaster/config.yaml", text));
        UseResources(resources.path());
    }
    void WriteUser(const std::string &text) { ASSERT_TRUE(formats::WriteText(user.path(), "config.yaml", text)); }
    std::string UserText() { return read_file(user.Join("config.yaml")); }
    // Empties the error text first, so that a failed assertion does not print the message of an
    // earlier call.
    int Load()
    {
        error[0] = 0;
        return QorHostConfig_Load(&vfs, &config, error, sizeof error);
    }

    // Declared before vfs and so destroyed after it; the folders still exist when TearDown closes
    // the file system.
    TempDir user, resources;
    KelvoVfs vfs = {};
    // Not filled in here: its values mean something only after a Load that returned 1.
    QorHostConfig config;
    char error[1024];
};

TEST_F(HostConfigTest, ShippedValuesWithoutAUserFile)
{
    ASSERT_EQ(Load(), 1) << error;
    EXPECT_STREQ(config.game_data, "");
    EXPECT_EQ(config.flight_simulation_step_ticks, 1);
    EXPECT_EQ(config.films_enabled, 1) << "films are on unless the user turns them off";
    EXPECT_FLOAT_EQ(config.remaster.opt_smoothing_angle_degrees, 45.0f);
    EXPECT_FLOAT_EQ(config.remaster.opt_projectile_emissive_strength, 1.5f);
    EXPECT_EQ(config.remaster.force_opt_models, 0);
    // The mask tells which video settings the user file names. With no user file it stays 0,
    // although the shipped file supplies values.
    EXPECT_EQ(config.remaster.video_presence_mask, 0u);
    const QorModernInputOptions &in = config.input;
    EXPECT_EQ(in.mouse_sensitivity, 5);
    EXPECT_EQ(in.controller.rumble_strength, 6);
    EXPECT_EQ(in.controller.gamepad.axes[QOR_AXIS_PITCH].source, 1);
    EXPECT_FLOAT_EQ(in.controller.gamepad.axes[QOR_AXIS_YAW].deadzone, 0.15f);
    // The array counts from 0 and the file's keys from 1, so buttons[0] is the key "1" and
    // buttons[15] the key "16".
    EXPECT_EQ(in.controller.gamepad.buttons[0].kind, KELVO_DIGITAL_BUTTON);
    EXPECT_EQ(in.controller.gamepad.buttons[9].control_index, 8);  // rightstick
    EXPECT_EQ(in.controller.gamepad.buttons[10].kind, KELVO_DIGITAL_AXIS_POSITIVE);
    EXPECT_EQ(in.controller.gamepad.buttons[10].control_index, 4);  // lefttrigger
    EXPECT_EQ(in.controller.gamepad.buttons[15].kind, KELVO_DIGITAL_NONE);
    EXPECT_EQ(in.controller.gamepad.pov, 1);
    EXPECT_EQ(in.controller.joystick.axes[QOR_AXIS_ROLL].source, 3);
    EXPECT_EQ(in.controller.joystick.buttons[15].control_index, 15);
    EXPECT_EQ(in.controller.joystick.pov, 0);
    // shipped_input holds the shipped layer alone and input the result of both layers. Without a
    // user file they must agree in every byte, padding included.
    EXPECT_EQ(memcmp(&config.shipped_input, &config.input, sizeof config.input), 0);
    EXPECT_FALSE(std::filesystem::exists(user.Join("config.yaml"))) << "loading creates nothing";
}

// Mixes plain values with the looser spellings a user may write: yes for a boolean, a quoted
// number, a decimal comma, and an axis name with a blank and capitals.
TEST_F(HostConfigTest, UserValuesOverrideTheShippedOnes)
{
    WriteUser(
        "version: 1\n"
        "paths:\n  game_data: /games/drakmoor\n  resources: /old\n"
        "flight:\n  simulation_step_ticks: 4\n  films: false\n"
        "models:\n  force_opt: yes\n  smooth_angle_degrees: 30\n"
        "video:\n  window_mode: windowed\n  msaa: false\n  sdr_content_gamma: 2.4\n"
        "  paper_white_nits: '250'\n  hdr_output: true\n  motion_blur_amount: 0.25\n"
        "input:\n  mouse_sensitivity: 7\n  mouse_mode: rate\n  controller:\n"
        "    gamepad:\n      axes:\n        yaw:\n          deadzone: '0,3'\n          source: none\n"
        "      buttons:\n        \"2\": {axis: Right Trigger, direction: negative}\n"
        "    joystick:\n      pov_hat: none\n      buttons:\n        \"1\": none\n");
    // Has to exist before Load, since it counts what is logged during the call. The old resources
    // key costs a warning, not the load.
    LogCapture log;
    ASSERT_EQ(Load(), 1) << error;
    EXPECT_EQ(log.Count("qor.config: deprecated setting 'paths.resources' is ignored; resources are application-owned",
                        SDL_LOG_PRIORITY_WARN),
              1);
    EXPECT_STREQ(config.game_data, "/games/drakmoor");
    EXPECT_EQ(config.flight_simulation_step_ticks, 4);
    EXPECT_EQ(config.films_enabled, 0);
    EXPECT_EQ(config.remaster.force_opt_models, 1);
    EXPECT_FLOAT_EQ(config.remaster.opt_smoothing_angle_degrees, 30.0f);
    EXPECT_FLOAT_EQ(config.remaster.opt_emissive_strength, 1.0f) << "not in the user file: shipped";
    const QorModernVideoOptions &v = config.remaster.video;
    EXPECT_EQ(v.window_mode, 0u);
    EXPECT_EQ(v.msaa, 0u);
    // Choices are stored as their place in a list, not as the written value: 2.2 gives 0, 2.4
    // gives 1 and srgb gives 2. In the same way 250 nits gives 4.
    EXPECT_EQ(v.sdr_content_gamma, 1u);
    EXPECT_EQ(v.paper_white_nits, 4u);
    EXPECT_EQ(v.hdr_output, 1u);
    EXPECT_FLOAT_EQ(v.motion_blur_amount, 0.25f);
    // One bit for each of the six video keys written above. The msaa bit is set although its value
    // is 0, so the mask can tell a setting turned off from one left out.
    EXPECT_EQ(config.remaster.video_presence_mask,
              (uint32_t)(QOR_VIDEO_PRESENT_WINDOW_MODE | QOR_VIDEO_PRESENT_MSAA | QOR_VIDEO_PRESENT_SDR_GAMMA |
                         QOR_VIDEO_PRESENT_PAPER_WHITE | QOR_VIDEO_PRESENT_HDR | QOR_VIDEO_PRESENT_MOTION_BLUR_AMOUNT));
    const QorModernInputOptions &in = config.input;
    EXPECT_EQ(in.mouse_sensitivity, 7);
    EXPECT_EQ(in.mouse_mode, 1);
    // The quoted '0,3' is read as 0.3. Only the user file may use the decimal comma.
    EXPECT_FLOAT_EQ(in.controller.gamepad.axes[QOR_AXIS_YAW].deadzone, 0.3f);
    EXPECT_EQ(in.controller.gamepad.axes[QOR_AXIS_YAW].source, -1);
    // The key "2" lands in buttons[1]. "Right Trigger" becomes axis 5, the direction selects the
    // negative kind, and the threshold, which the file leaves out, becomes 0.5.
    EXPECT_EQ(in.controller.gamepad.buttons[1].kind, KELVO_DIGITAL_AXIS_NEGATIVE);
    EXPECT_EQ(in.controller.gamepad.buttons[1].control_index, 5);
    EXPECT_FLOAT_EQ(in.controller.gamepad.buttons[1].threshold, 0.5f);
    EXPECT_EQ(in.controller.joystick.pov, -1);
    EXPECT_EQ(in.controller.joystick.buttons[0].kind, KELVO_DIGITAL_NONE);
    // input has 7 by now, so this fails if the overrides are written into the shipped copy as
    // well.
    EXPECT_EQ(config.shipped_input.mouse_sensitivity, 5) << "the shipped defaults stay as shipped";
}

TEST_F(HostConfigTest, AcceptedVideoSpellings)
{
    // The member pointer names the option a row is about, so one loop can check different fields.
    // The same word can have a different number for each setting: high is 2 for ssao_quality but 1
    // for shadow_quality.
    struct Row {
        const char *yaml;
        uint32_t QorModernVideoOptions::*field;
        uint32_t expected;
    } rows[] = {
        {"msaa: false", &QorModernVideoOptions::msaa, 0},
        {"msaa: 8x", &QorModernVideoOptions::msaa, 3},
        {"ssao_quality: off", &QorModernVideoOptions::ssao_quality, 0},
        {"ssao_quality: \"off\"", &QorModernVideoOptions::ssao_quality, 0},
        {"ssao_quality: high", &QorModernVideoOptions::ssao_quality, 2},
        {"fsr_upscaling: native_aa", &QorModernVideoOptions::fsr_upscaling, 4},
        {"shadow_quality: high", &QorModernVideoOptions::shadow_quality, 1},
        {"sdr_content_gamma: 2.2", &QorModernVideoOptions::sdr_content_gamma, 0},
        {"sdr_content_gamma: \"2.2\"", &QorModernVideoOptions::sdr_content_gamma, 0},
        {"sdr_content_gamma: srgb", &QorModernVideoOptions::sdr_content_gamma, 2},
        {"paper_white_nits: 0", &QorModernVideoOptions::paper_white_nits, 0},
        {"paper_white_nits: auto", &QorModernVideoOptions::paper_white_nits, 0},
        {"paper_white_nits: 400", &QorModernVideoOptions::paper_white_nits, 6},
        {"window_mode: fullscreen", &QorModernVideoOptions::window_mode, 1},
    };
    // Each row replaces the whole user file, so just one video key is set at a time. Pairs such as
    // off and "off", or 2.2 and "2.2", reach the loader as different YAML scalars and must end as
    // the same value.
    for (const Row &row : rows) {
        WriteUser(std::string("video:\n  ") + row.yaml + "\n");
        ASSERT_EQ(Load(), 1) << row.yaml << ": " << error;
        EXPECT_EQ(config.remaster.video.*row.field, row.expected) << row.yaml;
    }
}

// Each refusal: its message, placed in the file by line and column.
TEST_F(HostConfigTest, UserFileRefusalsNameTheSettingAndItsPosition)
{
    // As it stands, the list is refused as a whole, at its bracket in column 16. The joystick row
    // drops the bracket and puts 70000 in front, which makes twenty entries; the refusal then
    // moves to column 17, the entry itself, because 70000 does not fit in 16 bits.
    const std::string nineteen = "[1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1]";
    // Lines and columns count from 1 and point at the value, not the key: in "version: 2" the
    // value starts at column 10. A bad threshold is placed at the opening brace of its button, and
    // the clash of fsr_upscaling with msaa at the msaa value.
    struct Row {
        std::string yaml;
        std::string message;
        std::string position;  // "line:column", empty when the message stands alone
    } rows[] = {
        {"version: 2\n", "unsupported configuration version in config.yaml", "1:10"},
        {"version: '1'\n", "unsupported configuration version in config.yaml", "1:10"},
        {"video: fast\n", "'video' must be a mapping in config.yaml", "1:8"},
        {"paths: [a]\n", "'paths' must be a mapping in config.yaml", "1:8"},
        {"input: 1\n", "'input' must be a mapping in config.yaml", "1:8"},
        {"paths:\n  game_data: 5\n", "invalid path setting 'paths.game_data'", "2:14"},
        {"paths:\n  game_data: " + std::string(1024, 'g') + "\n", "configured path is too long: 'paths.game_data'",
         "2:14"},
        {"flight:\n  simulation_step_ticks: 3\n", "invalid 'flight.simulation_step_ticks': expected integer 1, 4, or 8",
         "2:26"},
        {"models:\n  smooth_angle_degrees: 181\n",
         "invalid 'models.smooth_angle_degrees': expected numeric value from 0 through 180", "2:25"},
        {"models:\n  engine_emissive_strength: -1\n",
         "invalid 'models.engine_emissive_strength': expected numeric value greater than or equal to 0", "2:29"},
        {"models:\n  force_opt: 1\n", "invalid 'models.force_opt': expected boolean", "2:14"},
        {"assets:\n  prefer_original_2d: maybe\n", "invalid 'assets.prefer_original_2d': expected boolean", "2:23"},
        {"video:\n  msaa: true\n", "invalid video setting 'video.msaa'", "2:9"},
        {"video:\n  window_mode: false\n", "invalid video setting 'video.window_mode'", "2:16"},
        {"video:\n  fsr_upscaling: quality\n  msaa: 4x\n", "video.fsr_upscaling and video.msaa cannot both be enabled",
         "3:9"},
        {"video:\n  sdr_content_gamma: 2\n", "invalid video setting 'video.sdr_content_gamma'", "2:22"},
        {"video:\n  paper_white_nits: 120\n", "invalid video setting 'video.paper_white_nits'", "2:21"},
        {"video:\n  motion_blur_amount: 1.5\n",
         "invalid 'video.motion_blur_amount': expected numeric value from 0 through 1", "2:23"},
        {"input:\n  mouse_mode: fast\n", "invalid 'input.mouse_mode': expected 'position' or 'rate'", "2:15"},
        {"input:\n  mouse_sensitivity: 10\n", "invalid input setting 'input.mouse_sensitivity'", "2:22"},
        {"input:\n  controller: 3\n", "'input.controller' must be a mapping", "2:15"},
        {"input:\n  controller:\n    gamepad:\n      buttons: []\n",
         "'input.controller.gamepad.buttons' must be a mapping", "4:16"},
        {"input:\n  controller:\n    device:\n      guid: " + std::string(33, 'a') + "\n",
         "invalid input setting 'input.controller.device.guid'", "4:13"},
        {"input:\n  controller:\n    gamepad:\n      actions: " + nineteen + "\n",
         "invalid input setting 'input.controller.gamepad.actions'", "4:16"},
        {"input:\n  controller:\n    joystick:\n      actions: [70000, " + nineteen.substr(1) + "\n",
         "invalid input setting 'input.controller.joystick.actions'", "4:17"},
        {"input:\n  controller:\n    gamepad:\n      buttons:\n        \"3\": {axis: leftx, threshold: 0}\n",
         "invalid input setting 'input.controller.gamepad.buttons.3'", "5:14"},
        {"input:\n  controller:\n    gamepad:\n      buttons:\n        \"4\": 2\n",
         "invalid input setting 'input.controller.gamepad.buttons.4'", "5:14"},
        {"input:\n  controller:\n    joystick:\n      buttons:\n        \"4\": 64\n",
         "invalid input setting 'input.controller.joystick.buttons.4'", "5:14"},
        {"input:\n  controller:\n    gamepad:\n      axes:\n        yaw:\n          source: sideways\n",
         "invalid input setting 'input.controller.gamepad.axes.yaw.source'", "6:19"},
        {"input:\n  controller:\n    gamepad:\n      axes:\n        roll:\n          deadzone: '0,3,'\n",
         "invalid input setting 'input.controller.gamepad.axes.roll.deadzone'", "6:21"},
        {"input:\n  controller:\n    gamepad:\n      pov: true\n",
         "invalid input setting 'input.controller.gamepad.pov'", "4:12"},
        {"- 1\n", "user configuration root must be a mapping: config.yaml", ""},
    };
    for (const Row &row : rows) {
        WriteUser(row.yaml);
        LogCapture log;
        EXPECT_EQ(Load(), 0) << row.yaml;
        // A root of the wrong kind is reported without the "config.yaml:line:column: " prefix, and
        // its message names the file itself.
        if (row.position.empty())
            EXPECT_EQ(std::string(error), row.message) << row.yaml;
        else
            EXPECT_EQ(std::string(error), "config.yaml:" + row.position + ": " + row.message) << row.yaml;
        EXPECT_EQ(UserText(), row.yaml) << "a refused file is never rewritten";
    }
}

TEST_F(HostConfigTest, CorruptOrTruncatedUserFileIsReportedWithItsPosition)
{
    // Each text stops the parser in its own way: an open list, nested mappings cut off, an open
    // quote, a second document, and a byte pair that is not UTF-8, as 0x28 cannot follow 0xC3.
    const char *corrupt[] = {
        "video:\n  msaa: [4x\n",
        "input:\n  controller:\n    gamepad: {axes: {yaw",
        "paths:\n  game_data: \"/unterminated\n",
        "a: 1\n---\nb: 2\n",
        "key: \xc3\x28 not text\n",
    };
    for (const char *text : corrupt) {
        WriteUser(text);
        LogCapture log;
        EXPECT_EQ(Load(), 0) << text;
        // The reason carries the file's own problem, placed by line and column where it has one.
        const std::string reason = error;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The parser's wording after the prefix is left open.
        EXPECT_EQ(reason.rfind("user configuration is invalid: config.yaml", 0), 0u) << reason;
        // The measured prefix includes the colon and blank, so at least one character of an actual
        // reason has to follow.
        EXPECT_GT(reason.size(), strlen("user configuration is invalid: config.yaml: ")) << reason;
        EXPECT_EQ(UserText(), text);
        // A save refuses to replace what it cannot read.
        EXPECT_EQ(QorHostConfig_SaveGameDataPath(&vfs, "/games", error, sizeof error), 0);
        // A save merges one setting into the existing document. If it started afresh when that
        // document cannot be parsed, the user's other settings would be lost.
        EXPECT_EQ(std::string(error).rfind("could not update user configuration: ", 0), 0u) << error;
        EXPECT_EQ(UserText(), text);
    }
}

TEST_F(HostConfigTest, ShippedFileMustBeCompleteAndStrict)
{
    // Nothing has been written to this folder yet, so the first Load meets a missing shipped file.
    UseResources(resources.path());
    ASSERT_EQ(Load(), 0);
    EXPECT_STREQ(error, "required shipped configuration unavailable or invalid: remaster/config.yaml");

    // The vfs already points at this folder, so the new file is picked up without another
    // UseResources.
    ASSERT_TRUE(formats::WriteText(resources.path(), "remaster/config.yaml", "- 1\n"));
    ASSERT_EQ(Load(), 0);
    EXPECT_STREQ(error, "shipped configuration root must be a mapping: remaster/config.yaml");

    // Takes one line out of the full shipped text. A key may be missing from the user file, where
    // the shipped value fills in, but nothing stands behind the shipped file.
    ShipEdited("  mouse_invert_y: false\n", "");
    ASSERT_EQ(Load(), 0);
    EXPECT_STREQ(error, "missing required remaster/config.yaml setting 'input.mouse_invert_y'");

    // Begins again from the complete text, so mouse_invert_y is back and force_opt is the only key
    // missing.
    ShipEdited("  force_opt: false\n", "");
    ASSERT_EQ(Load(), 0);
    EXPECT_STREQ(error, "missing required remaster/config.yaml setting 'models.force_opt'");

    // The decimal comma is a courtesy to users, not accepted from the shipped file.
    ShipEdited("deadzone: 0.15", "deadzone: '0,15'");
    ASSERT_EQ(Load(), 0);
    // Checks the file name at the start and the setting further on but no line number, so moving
    // lines in the shipped file does not break the test. The setting is yaw because its deadzone
    // is the first match in the text.
    EXPECT_EQ(std::string(error).find("remaster/config.yaml:"), 0u) << error;
    EXPECT_NE(std::string(error).find(": invalid input setting 'input.controller.gamepad.axes.yaw.deadzone'"),
              std::string::npos)
        << error;

    ASSERT_TRUE(formats::WriteText(resources.path(), "remaster/config.yaml", "models: [\n"));
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(
        std::string(error).rfind("required shipped configuration unavailable or invalid: remaster/config.yaml:2:", 0),
        0u)
        << error;

    // Without a file system neither layer can be read, and the call has to fail with a message
    // instead of using the pointer.
    EXPECT_EQ(QorHostConfig_Load(nullptr, &config, error, sizeof error), 0);
    EXPECT_STREQ(error, "cannot load config.yaml");
}

TEST_F(HostConfigTest, SavingTheGameDataPath)
{
    // There is no user file yet: the save creates one and puts the version line in front, which
    // the loader checks.
    ASSERT_EQ(QorHostConfig_SaveGameDataPath(&vfs, "/games/drakmoor", error, sizeof error), 1) << error;
    EXPECT_EQ(UserText(), "version: 1\npaths:\n  game_data: \"/games/drakmoor\"\n");
    // Saving again must replace the value in place, not add a second game_data key.
    ASSERT_EQ(QorHostConfig_SaveGameDataPath(&vfs, "/games/other", error, sizeof error), 1) << error;
    EXPECT_EQ(UserText(), "version: 1\npaths:\n  game_data: \"/games/other\"\n");
    ASSERT_EQ(Load(), 1) << error;
    EXPECT_STREQ(config.game_data, "/games/other");

    EXPECT_EQ(QorHostConfig_SaveGameDataPath(&vfs, "", error, sizeof error), 0);
    EXPECT_STREQ(error, "cannot save invalid path to config.yaml");
    // The loader refuses a path of 1024 characters as too long, so the save must not write one.
    EXPECT_EQ(QorHostConfig_SaveGameDataPath(&vfs, std::string(1024, 'p').c_str(), error, sizeof error), 0);
    EXPECT_STREQ(error, "cannot save invalid path to config.yaml");
    EXPECT_FALSE(std::filesystem::exists(user.Join("config.yaml.tmp")));

    // A settings folder that cannot take the file: the text names the file and the system's reason.
    std::filesystem::create_directory(user.Join("config.yaml.saving"));
    // The directory created above has the name the save writes to before it replaces config.yaml,
    // so that write fails with the system's "Is a directory". Unlike a read-only folder, this also
    // stops a process running as root.
    EXPECT_EQ(QorHostConfig_SaveGameDataPath(&vfs, "/games/third", error, sizeof error), 0);
    EXPECT_NE(std::string(error).find("could not atomically save configuration document " + user.Join("config.yaml")),
              std::string::npos)
        << error;
    EXPECT_NE(std::string(error).find("Is a directory"), std::string::npos) << error;
    EXPECT_EQ(UserText(), "version: 1\npaths:\n  game_data: \"/games/other\"\n");
}

// A user file of a few hundred bytes whose aliases build out to some hundred kilobytes: saving the game-data
// folder writes it back about as small as it was, and it reads back the same.
TEST_F(HostConfigTest, SavingAUserFileWithAliasesKeepsItSmall)
{
    // The bottom of the chain: a small list of four kinds of scalar that the levels above refer to
    // by alias.
    std::string text = "custom:\n  a0: &a0 [\"" + std::string(40, 'x') + "\", 1, 2.5, true]\n";
    for (int level = 1; level <= 3; level++) {
        const std::string below = "*a" + std::to_string(level - 1);
        text += "  a" + std::to_string(level) + ": &a" + std::to_string(level) + " [" + below;
        // Starts at 1 because the first alias is already in the text, giving eight for each level.
        // Fully expanded, a3 alone would hold 8 * 8 * 8 = 512 copies of a0.
        for (int i = 1; i < 8; i++) text += ", " + below;
        text += "]\n";
    }
    text += "video:\n  msaa: 2x\n";
    WriteUser(text);
    ASSERT_EQ(QorHostConfig_SaveGameDataPath(&vfs, "/games/drakmoor", error, sizeof error), 1) << error;
    const std::string saved = UserText();
    // Twice the input leaves room for the new path and a different layout, but not for writing the
    // aliases out as copies.
    EXPECT_LT(saved.size(), 2 * text.size()) << saved;
    ASSERT_EQ(Load(), 1) << error;
    EXPECT_STREQ(config.game_data, "/games/drakmoor");
    ASSERT_EQ(QorHostConfig_SaveGameDataPath(&vfs, "/games/drakmoor", error, sizeof error), 1) << error;
    // The path is the same as before, so any growth would come from the rewriting itself and would
    // add up with each save.
    EXPECT_LE(UserText().size(), saved.size()) << "a second save writes no more";
}

TEST_F(HostConfigTest, SavingVideoOptionsKeepsOtherKeys)
{
    // custom is a section the loader has no setting for. It must survive the save, together with
    // its place ahead of video.
    WriteUser("custom:\n  keep: [1, 2]\nvideo:\n  msaa: 2x\n");
    QorModernVideoOptions v = {};
    v.window_mode = 1;
    v.ssao_quality = 2;
    v.shadow_quality = 1;
    v.fsr_upscaling = 3;
    v.msaa = 0;
    v.motion_blur_quality = 1;
    v.motion_blur_amount = 0.35f;
    v.hdr_output = 1;
    v.sdr_content_gamma = 2;
    v.paper_white_nits = 5;
    ASSERT_EQ(QorHostConfig_SaveVideoOptions(&vfs, &v, error, sizeof error), 1) << error;
    // msaa keeps its old place and the new keys follow it. The list under custom comes back in
    // block form, so values are kept but not layout. Words are quoted, so "off" stays a string,
    // and the amount is written as 0.35, not with the stray digits of the nearest float.
    EXPECT_EQ(UserText(),
              "custom:\n  keep:\n    - 1\n    - 2\nvideo:\n  msaa: \"off\"\n  window_mode: \"fullscreen\"\n"
              "  ssao_quality: \"high\"\n  shadow_quality: \"high\"\n  fsr_upscaling: \"quality\"\n"
              "  motion_blur_quality: \"low\"\n  motion_blur_amount: 0.35\n  hdr_output: true\n"
              "  sdr_content_gamma: \"srgb\"\n  paper_white_nits: \"300\"\n");
    ASSERT_EQ(Load(), 1) << error;
    // Compares bytes, so 0.35 in the file has to read back as exactly the float that was saved.
    EXPECT_EQ(memcmp(&config.remaster.video, &v, sizeof v), 0);
    // Ten low bits, one for each of the ten video settings: a save writes them all, so all of them
    // count as set by the user afterwards.
    EXPECT_EQ(config.remaster.video_presence_mask, 0x3FFu);

    v.msaa = 1;  // with FSR on: refused, file untouched
    const std::string before = UserText();
    // The loader refuses the same pair, so a save that let it through would leave a file that no
    // longer loads.
    EXPECT_EQ(QorHostConfig_SaveVideoOptions(&vfs, &v, error, sizeof error), 0);
    EXPECT_STREQ(error, "could not update user configuration: invalid video settings");
    EXPECT_EQ(UserText(), before);
    EXPECT_EQ(QorHostConfig_SaveVideoOptions(&vfs, nullptr, error, sizeof error), 0);
    EXPECT_STREQ(error, "cannot save invalid video settings to config.yaml");
}

// Compares field by field, not as one block of memory, because bytes after the end of a string,
// and thresholds that are never written, may differ without any setting being different.
void expect_same_input(const QorModernInputOptions &a, const QorModernInputOptions &b)
{
    EXPECT_EQ(a.mouse_flight, b.mouse_flight);
    EXPECT_EQ(a.mouse_mode, b.mouse_mode);
    EXPECT_EQ(a.mouse_sensitivity, b.mouse_sensitivity);
    EXPECT_EQ(a.mouse_invert_y, b.mouse_invert_y);
    EXPECT_STREQ(a.controller.device.guid, b.controller.device.guid);
    EXPECT_STREQ(a.controller.device.path, b.controller.device.path);
    EXPECT_EQ(a.controller.device.ordinal, b.controller.device.ordinal);
    EXPECT_EQ(a.controller.roll_enabled, b.controller.roll_enabled);
    EXPECT_EQ(a.controller.rumble_enabled, b.controller.rumble_enabled);
    EXPECT_EQ(a.controller.rumble_strength, b.controller.rumble_strength);
    // Index 0 is the gamepad and 1 the joystick; the failure messages print this number first.
    const QorControllerProfile *pa[2] = {&a.controller.gamepad, &a.controller.joystick};
    const QorControllerProfile *pb[2] = {&b.controller.gamepad, &b.controller.joystick};
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < QOR_AXIS_COUNT; ++i) {
            EXPECT_EQ(pa[p]->axes[i].source, pb[p]->axes[i].source) << p << " axis " << i;
            EXPECT_EQ(pa[p]->axes[i].invert, pb[p]->axes[i].invert) << p << " axis " << i;
            // Exact equality is intended: the number in the file must have enough digits to give
            // back the same float.
            EXPECT_EQ(pa[p]->axes[i].deadzone, pb[p]->axes[i].deadzone) << p << " axis " << i;
        }
        for (int i = 0; i < QOR_PROFILE_BUTTONS; ++i) {
            EXPECT_EQ(pa[p]->buttons[i].kind, pb[p]->buttons[i].kind) << p << " button " << i;
            EXPECT_EQ(pa[p]->buttons[i].control_index, pb[p]->buttons[i].control_index) << p << " button " << i;
            // A threshold has meaning only for an axis used as a button. The test relies on the
            // enum placing the axis kinds from KELVO_DIGITAL_AXIS_POSITIVE onwards.
            if (pa[p]->buttons[i].kind >= KELVO_DIGITAL_AXIS_POSITIVE) {
                EXPECT_EQ(pa[p]->buttons[i].threshold, pb[p]->buttons[i].threshold) << p << " button " << i;
            }
        }
        EXPECT_EQ(pa[p]->pov, pb[p]->pov);
        EXPECT_EQ(memcmp(pa[p]->actions, pb[p]->actions, sizeof pa[p]->actions), 0);
    }
}

TEST_F(HostConfigTest, SavedInputOptionsLoadBackTheSame)
{
    ASSERT_EQ(Load(), 1) << error;
    // Starts from loaded values, so the fields not changed below are already valid and the save is
    // judged on the changed ones.
    QorModernInputOptions in = config.input;
    in.mouse_flight = 1;
    in.mouse_mode = 1;
    in.mouse_sensitivity = 9;
    // 32 characters, the longest guid that loads; the refusal table shows 33 being turned down.
    Kelvo_CopyString(in.controller.device.guid, sizeof in.controller.device.guid, "0300c0ff5e0400008e02000014010000");
    // The quotes inside the path make the save escape them, or the file would not parse again.
    Kelvo_CopyString(in.controller.device.path, sizeof in.controller.device.path, "/dev/input/event7 \"quoted\"");
    in.controller.device.ordinal = 2;
    in.controller.gamepad.axes[QOR_AXIS_THROTTLE].source = -1;
    in.controller.gamepad.axes[QOR_AXIS_ROLL].deadzone = 0.3f;
    in.controller.gamepad.buttons[3] = {KELVO_DIGITAL_AXIS_NEGATIVE, 1, 0, 0.75f};
    in.controller.gamepad.buttons[4] = {KELVO_DIGITAL_BUTTON, 25, 0, 0.5f};
    in.controller.gamepad.pov = 0;
    in.controller.joystick.buttons[0] = {KELVO_DIGITAL_AXIS_POSITIVE, 15, 0, 0.1f};
    // 63 is the highest joystick button number, as the loader refuses 64.
    in.controller.joystick.buttons[1] = {KELVO_DIGITAL_BUTTON, 63, 0, 0.5f};
    in.controller.joystick.pov = -1;
    // A different value in each slot, so entries that are shifted or swapped show up. Twenty
    // entries end at 19 * 3000 = 57000, which needs the full unsigned 16-bit range.
    for (int i = 0; i < QOR_PROFILE_ACTIONS; ++i) in.controller.joystick.actions[i] = (uint16_t)(i * 3000);
    ASSERT_EQ(QorHostConfig_SaveInputOptions(&vfs, &in, error, sizeof error), 1) << error;
    // buttons[3] is written under the key "4", and its axis 1 under the name lefty. The
    // indentation is part of the match, to tie the lines to a button entry.
    EXPECT_NE(UserText().find("    \"4\":\n          axis: \"lefty\"\n          direction: \"negative\"\n"
                              "          threshold: 0.75\n"),
              std::string::npos)
        << UserText();
    // 0.3f is written in its short form, and the axis by name, not by number.
    EXPECT_NE(
        UserText().find("roll:\n          source: \"rightx\"\n          invert: false\n          deadzone: 0.3\n"),
        std::string::npos)
        << UserText();
    ASSERT_EQ(Load(), 1) << error;
    expect_same_input(config.input, in);

    QorModernInputOptions bad = in;
    // A hat is not accepted as the source of a gamepad button, so the save must refuse the whole
    // record.
    bad.controller.gamepad.buttons[0].kind = KELVO_DIGITAL_HAT;
    const std::string before = UserText();
    EXPECT_EQ(QorHostConfig_SaveInputOptions(&vfs, &bad, error, sizeof error), 0);
    EXPECT_STREQ(error, "could not update user configuration: invalid input settings");
    // Goes back to the good record, so that the sensitivity of 0 is the only thing wrong in the
    // next call.
    bad = in;
    bad.mouse_sensitivity = 0;
    EXPECT_EQ(QorHostConfig_SaveInputOptions(&vfs, &bad, error, sizeof error), 0);
    EXPECT_STREQ(error, "could not update user configuration: invalid input settings");
    // Compared after both refusals: neither may have written a part of its settings.
    EXPECT_EQ(UserText(), before);
    EXPECT_EQ(QorHostConfig_SaveInputOptions(nullptr, &in, error, sizeof error), 0);
    EXPECT_STREQ(error, "cannot save invalid input settings to config.yaml");
}

TEST_F(HostConfigTest, CrashDuringSaveLeavesThePreviousFile)
{
    ASSERT_EQ(QorHostConfig_SaveGameDataPath(&vfs, "/games/drakmoor", error, sizeof error), 1) << error;
    const std::string before = UserText();
    // The child gets its own copy of the fixture, and both processes work on the same user folder
    // on disk.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The process is killed by the file-size limit in the middle of writing.
        struct rlimit limit = {16, 16};
        // With the default action the signal kills the process. If it were ignored, the write
        // would fail with an error instead and the save could clean up, which is not the crash
        // wanted here.
        signal(SIGXFSZ, SIG_DFL);
        // The new text is far longer than 16 bytes, so the save is cut off after its first few
        // characters.
        setrlimit(RLIMIT_FSIZE, &limit);
        char e[1024];
        QorHostConfig_SaveGameDataPath(&vfs, "/games/a-much-longer-folder-name-than-before", e, sizeof e);
        // Reached only if the limit did not kill the child. _exit skips destructors and the test
        // runner's own ending, which would otherwise run a second time in the child and could
        // remove the folder the parent still needs.
        _exit(0);
    }
    int status = 0;
    velmora_test::WaitForChild(child, "the writing child", 20, &status);
    // Makes sure the child really died from a signal; a normal exit would mean the crash never
    // took place.
    ASSERT_TRUE(WIFSIGNALED(status));
    // Holds because the new text goes to a separate file first and takes the place of config.yaml
    // only once it is complete.
    EXPECT_EQ(UserText(), before);
    // Whatever the killed save left in the folder must not get in the way of the next load.
    ASSERT_EQ(Load(), 1) << error;
    EXPECT_STREQ(config.game_data, "/games/drakmoor");
}

}  // namespace
