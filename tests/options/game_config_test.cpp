// The game settings record: its defaults, config.cfg read and written back, the keyword table,
// the safe replacement of the file, and the controller values of the modern input options.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "gamedata/gamedata_files.h"
#include "gamedata/pilot.h"
#include "input_options_fixture.h"
#include "options/controller_mapping.h"
#include "options/force_feedback.h"
#include "options/game_config.h"
#include "options/modern_input_options.h"

namespace {

// Fixture that lends each test the global settings record and a data folder of its own, and puts
// the global state back afterwards. SetUp saves g_gameConfig but does not reset it, so a test must
// call Config_Load before it relies on any field.
class GameSettings : public ::testing::Test {
   protected:
    void SetUp() override
    {
        kept_ = g_gameConfig;
        Pilot_ResetRecord();
        QorControllerMapping_SetOptions(nullptr);
    }
    // The settings and the pilot name written here would reach a later front-end boot, which
    // loads (or makes) the last pilot they name.
    void TearDown() override
    {
        QorControllerMapping_SetOptions(nullptr);
        g_gameConfig = kept_;
        Pilot_ResetRecord();
    }
    GameConfig kept_;
    // Gives the defaults only while the data folder holds no user/config.cfg; with a file there it
    // returns that file's values. The global record is left loaded as well, and the caller gets a
    // copy that later loads cannot change.
    GameConfig Defaults()
    {
        Config_Load();
        return g_gameConfig;
    }
    // Splits only at '\n', so a stray carriage return stays visible at the end of its line and
    // breaks an exact comparison. The line end that closes the file adds no empty entry, which
    // lets the tests count lines directly.
    std::vector<std::string> WrittenLines()
    {
        std::vector<std::string> lines;
        std::istringstream in(data.Read("user/config.cfg"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // As a member it is built before SetUp runs and goes away after TearDown, so the folder exists
    // for the whole test.
    velmora_test::GameDataFolder data;
};

TEST_F(GameSettings, NoFileGivesTheDefaults)
{
    EXPECT_EQ(Config_Load(), 0);
    const GameConfig &c = g_gameConfig;
    // Rows carry a name because the check runs in a loop: without it a failure would show two
    // numbers and not the field. Where a setting has two slots they can differ, as lod does with
    // 15 and 10.
    struct {
        const char *what;
        int got, expected;
    } rows[] = {
        {"number_of_sfx", c.number_of_sfx, 16},
        {"lod single", c.lod[0], 15},
        {"lod multi", c.lod[1], 10},
        {"yard_lod multi", c.yard_lod[1], 10},
        {"performance", c.performance, 2},
        {"stardensity multi", c.stardensity[1], 1},
        {"locallights multi", c.locallights[1], 1},
        {"textureres", c.textureres[0], 2},
        {"hardware_mipmap", c.hardware_mipmap[1], 0},
        {"debris_density single", c.debris_density[0], 6},
        {"debris_density multi", c.debris_density[1], 0},
        {"explosion_res multi", c.explosion_res[1], 1},
        {"dither", c.dither[1], 1},
        {"use_3d_hardware", c.use_3d_hardware[1], 1},
        {"voice_pilot", c.voice_pilot, 2},
        {"sfx_datapad_volume", c.sfx_datapad_volume, 9},
        {"sfx_engine_volume", c.sfx_engine_volume, 5},
        {"music_volume", c.music_volume, 5},
        {"datapad_music", c.datapad_music, 1},
        {"server_update_rate", c.server_update_rate, 8},
        {"baud_rate", c.baud_rate, 12},
        {"laps", c.laps, 3},
        {"max_points", c.max_points, 10},
        {"collisions", c.collisions, 0},
        {"preset_throttle 2", c.preset_throttle[1], 33},
        {"preset_laser 1", c.preset_laser[0], 3},
        {"random_seed", c.random_seed, 0},
    };
    for (const auto &r : rows) EXPECT_EQ(r.got, r.expected) << r.what;
    EXPECT_STREQ(c.taunt[0], "No text.") << "front-end string 656 (no table loaded)";
    EXPECT_EQ(GameConfig_GetSfxDatapadVolume(), 9);

    data.Write("user/config.cfg", "");
    GameConfig no_file = g_gameConfig;
    // The filler byte exposes any field that Config_Load leaves alone. Since memcmp looks at the
    // whole record, the load has to set every byte of it, not just the fields that have a keyword.
    memset(&g_gameConfig, 0x5A, sizeof g_gameConfig);
    EXPECT_EQ(Config_Load(), 0) << "closed";
    EXPECT_EQ(memcmp(&g_gameConfig, &no_file, sizeof no_file), 0) << "an empty file gives exactly the defaults";
}

// One reader case: the text of a config file, a function that picks the value to look at, and the
// value it should give. A case that needs two fields packs them into one number as first * 10 +
// second, so 4 and 4 become 44.
struct ReadCase {
    const char *what;
    std::string file;
    std::function<int(const GameConfig &)> field;
    int expected;
};

TEST_F(GameSettings, ReaderTable)
{
    // Narrowing comes before clamping. 300 is 0x12C, whose low byte is 44, and 44 is under the
    // limit of 100, so it stands; 101 fits a byte and is cut to 100. Likewise 257 leaves 1, -1
    // leaves 255 and 70000 leaves 4464 in 16 bits. Cases that expect 15 are lines the reader
    // passes over, since 15 is the default of lod[0].
    const ReadCase cases[] = {
        {"a preset throttle keeps its low byte, then the clamp", "preset_throttle1 300\n",
         [](const GameConfig &c) { return c.preset_throttle[0]; }, 44},
        {"a preset throttle above 100 is clamped", "preset_throttle2 101\n",
         [](const GameConfig &c) { return c.preset_throttle[1]; }, 100},
        {"a preset laser above 4 is clamped", "preset_laser1 9\n",
         [](const GameConfig &c) { return c.preset_laser[0]; }, 4},
        {"shield and beam are clamped too", "preset_shield2 7\npreset_beam1 5\n",
         [](const GameConfig &c) { return c.preset_shield[1] * 10 + c.preset_beam[0]; }, 44},
        {"a HUD colour past the five choices is held at the last", "hud_color1 9\nhud_color2 255\n",
         [](const GameConfig &c) { return c.hud_color[0] * 10 + c.hud_color[1]; }, 44},
        {"a HUD colour in range stands", "hud_color2 3\n", [](const GameConfig &c) { return c.hud_color[1]; }, 3},
        {"hardware 3D is forced on", "use_3d_hardware1 0\nuse_3d_hardware2 0\n",
         [](const GameConfig &c) { return c.use_3d_hardware[0] + c.use_3d_hardware[1]; }, 2},
        {"port number keeps 16 bits", "port_number 70000\n", [](const GameConfig &c) { return c.port_number; },
         70000 & 0xFFFF},
        {"random seed keeps its sign", "random_seed -5\n", [](const GameConfig &c) { return c.random_seed; }, -5},
        {"a byte keeps its low 8 bits", "lod1 257\n", [](const GameConfig &c) { return c.lod[0]; }, 1},
        {"a negative byte wraps", "lod2 -1\n", [](const GameConfig &c) { return c.lod[1]; }, 255},
        {"not a number stores 0", "lod1 abc\n", [](const GameConfig &c) { return c.lod[0]; }, 0},
        {"leading blanks and a sign", "lod1   +12x\n", [](const GameConfig &c) { return c.lod[0]; }, 12},
        {"keys are case-sensitive", "LOD1 3\n", [](const GameConfig &c) { return c.lod[0]; }, 15},
        {"a line without a space", "lod1\n", [](const GameConfig &c) { return c.lod[0]; }, 15},
        {"an empty key", " 4\n", [](const GameConfig &c) { return c.lod[0]; }, 15},
        {"Windows line ends", "lod1 7\r\nlod2 8\r\n", [](const GameConfig &c) { return c.lod[0] * 10 + c.lod[1]; }, 78},
        {"no line end at the end", "lod1 6", [](const GameConfig &c) { return c.lod[0]; }, 6},
        {"a later line wins", "lod1 3\nlod1 4\n", [](const GameConfig &c) { return c.lod[0]; }, 4},
        {"the eighth team goal", "team_goal8 5\n", [](const GameConfig &c) { return c.team_goal[7]; }, 5},
        {"there is no ninth", "team_goal9 5\n", [](const GameConfig &c) { return c.team_goal[8]; }, 0},
        {"3d_sound_enabled", "3d_sound_enabled 2\n", [](const GameConfig &c) { return c.threed_sound_enabled; }, 2},
        {"an ignored key", "ff_center 3\n", [](const GameConfig &c) { return c.ff_center; }, 0},
    };
    // The cases run on one record without a reset between them, so they also show that a load
    // starts again from the defaults: the "+12x" case leaves 12 in lod[0], and the next one, whose
    // key is not recognised, expects 15.
    for (const ReadCase &c : cases) {
        data.Write("user/config.cfg", c.file);
        EXPECT_EQ(Config_Load(), 0) << c.what;
        EXPECT_EQ(c.field(g_gameConfig), c.expected) << c.what;
    }
}

TEST_F(GameSettings, TextValuesAreCutToTheirFields)
{
    // Far longer than a taunt field, which keeps 69 characters. The lod1 line that follows shows
    // that the surplus is not taken for a new line.
    std::string long_taunt(300, 'x');
    data.Write("user/config.cfg",
               "lastpilot Mary Ann Smithson\n"
               "phonenumber \n"
               "password secret words\n"
               "taunt2 " +
                   long_taunt + "\nlod1 4\ntaunt4 last line\r");
    Config_Load();
    EXPECT_STREQ(g_gameConfig.lastpilot, "Mary Ann Smit") << "everything after the first space, 13 characters";
    EXPECT_STREQ(g_gameConfig.phonenumber, "");
    EXPECT_STREQ(g_gameConfig.password, "secret words");
    EXPECT_EQ(std::string(g_gameConfig.taunt[1]), std::string(69, 'x'));
    EXPECT_EQ(g_gameConfig.lod[0], 4) << "the rest of the long line is skipped, the next line read";
    EXPECT_STREQ(g_gameConfig.taunt[3], "last line") << "a carriage return ends the last line too";
}

TEST_F(GameSettings, TextsEndAtTheirFirstControlByteSoTheyReadBackAsWritten)
{
    // The smallest files whose texts once changed on a write and a read: a line cannot carry a
    // control byte back (a carriage return before the line end is dropped, a zero ends the
    // text), so the reader keeps a text up to its first one and the writer writes no more.
    const struct {
        const char *what;
        // Held as std::string because one case contains a zero byte. Its length of 13 is given by
        // hand (7 for the key and space, 2 for "ab", 1 for the zero, 2 for "cd", 1 for the line
        // end); built from the bare literal it would stop at the zero.
        std::string file;
        std::function<std::string(const GameConfig &)> field;
        const char *expected;
    } cases[] = {
        {"carriage returns after a taunt", "taunt3 xx\r\r\r\n",
         [](const GameConfig &c) { return std::string(c.taunt[2]); }, "xx"},
        {"an address of a blank and returns, no line end", "ipaddress  \r\r",
         [](const GameConfig &c) { return std::string(c.ipaddress); }, " "},
        {"a tab inside a phone number", "phonenumber 12\t34\n",
         [](const GameConfig &c) { return std::string(c.phonenumber); }, "12"},
        {"a zero byte inside a taunt", std::string("taunt1 ab\0cd\n", 13),
         [](const GameConfig &c) { return std::string(c.taunt[0]); }, "ab"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        data.Write("user/config.cfg", c.file);
        Config_Load();
        EXPECT_EQ(c.field(g_gameConfig), c.expected);
        // A copy is needed because the second Config_Load overwrites the global record that the
        // first result lives in.
        GameConfig first = g_gameConfig;
        ASSERT_EQ(Config_Write(), 1);
        Config_Load();
        EXPECT_EQ(c.field(g_gameConfig), c.field(first)) << "the same after a write and a read";
    }
    // A text set in the record with a control byte is written only up to it.
    Config_Load();
    // Puts the control byte straight into the record, past the reader, so that only the writer can
    // stop it.
    strcpy(g_gameConfig.taunt[1], "go\rnow");
    ASSERT_EQ(Config_Write(), 1);
    std::vector<std::string> lines = WrittenLines();
    // The search wants the exact line, so a carriage return or the "now" behind it would make it
    // fail.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "taunt2 go"), lines.end());
}

TEST_F(GameSettings, IgnoredKeysLeaveTheRecordUnchanged)
{
    // Taken before the file is written, while there is nothing to read.
    GameConfig defaults = Defaults();
    std::string file;
    // These 32 keys and the six on the next line make up the 38 ignored entries that KeywordTable
    // counts. Their values are non-zero, so that one stored by mistake would differ from a default
    // of 0.
    for (int i = 1; i <= 32; ++i) file += "joybutton" + std::to_string(i) + " 9\n";
    file += "rudder_enabled 1\nflip_rudder 1\nff_strength 2\nff_center 3\nff_enabled 1\nflip_y 1\n";
    data.Write("user/config.cfg", file);
    Config_Load();
    // Comparing whole records also catches a value that lands in some other field, which a check
    // of the named fields would miss.
    EXPECT_EQ(memcmp(&g_gameConfig, &defaults, sizeof defaults), 0);
}

TEST_F(GameSettings, KeywordTable)
{
    int keys = 0, ignored = 0;
    // The last entry is the end mark with an empty key, so the loop stops one short of
    // GAME_CONFIG_KEYWORDS. The same bound is used wherever these tests walk the table.
    for (int i = 0; i < GAME_CONFIG_KEYWORDS - 1; ++i) {
        const GameConfigKeyword &k = g_configKeywords[i];
        ASSERT_NE(k.key[0], 0) << "entry " << i;
        keys++;
        if (k.kind == CONFIG_VALUE_IGNORED) ignored++;
        for (int j = 0; j < i; ++j) EXPECT_STRNE(k.key, g_configKeywords[j].key) << "a key stands once";
        if (k.kind == CONFIG_VALUE_TEXT) {
            // The reader and writer reach a text through its offset and capacity, so an entry that
            // runs past the record would touch memory behind it.
            EXPECT_LE(k.offset + k.capacity, sizeof(GameConfig)) << k.key;
        }
        if (k.kind != CONFIG_VALUE_IGNORED) {
            EXPECT_LT(k.offset, sizeof(GameConfig)) << k.key;
        }
    }
    // The counts tie the table to the file: 173 keys less 38 ignored ones and the password, which
    // is not written, leave the 134 lines that WrittenFileOrder expects. Adding a keyword means
    // changing these numbers together.
    EXPECT_EQ(keys, 173);
    EXPECT_EQ(ignored, 38);
    EXPECT_STREQ(g_configKeywords[GAME_CONFIG_KEYWORDS - 1].key, "");
    EXPECT_STREQ(g_configKeywords[0].key, "lastpilot");
    EXPECT_STREQ(g_configKeywords[GAME_CONFIG_KEYWORDS - 2].key, "time_limit");
}

// Every field the file carries, set to a value of its own.
void FillEveryField(GameConfig *c)
{
    // Shared by the byte and text fields, so neighbouring fields get different values and a
    // swapped offset shows up. With 173 keys in the table it cannot wrap round to 0.
    uint8_t n = 1;
    for (int i = 0; i < GAME_CONFIG_KEYWORDS - 1; ++i) {
        const GameConfigKeyword &k = g_configKeywords[i];
        // Fields are reached through the table's own offsets, so a new keyword of an existing kind
        // is filled without a change here.
        uint8_t *field = (uint8_t *)c + k.offset;
        switch (k.kind) {
            case CONFIG_VALUE_U8:
                *field = n++;
                break;
            case CONFIG_VALUE_U16:
                *field = 0x34;
                // Both bytes differ and the upper one has its top bit set: on a little-endian
                // machine the field reads 0xA234, or 41524, which would come back wrong if it were
                // cut to a byte or treated as signed.
                field[1] = 0xA2;
                break;
            case CONFIG_VALUE_I32: {
                int32_t v = -123456789;
                // Copied as bytes because the offset gives only a byte pointer, and a direct store
                // through it would depend on alignment.
                memcpy(field, &v, sizeof v);
                break;
            }
            case CONFIG_VALUE_TEXT:
                memset(field, 0, k.capacity);
                // Fills up to the last byte, which stays zero from the line before, so the longest
                // text the field can hold is tested.
                memset(field, 'a' + (n++ % 26), k.capacity - 1);
                field[1] = ' ';  // texts keep their inner spaces
                break;
            default:
                break;
        }
    }
    // The counter's values would often lie above the reader's limits and come back clamped, which
    // would look like a loss. These lie within the limits: 100 for a throttle, 4 for the other
    // presets and the HUD colours.
    for (int i = 0; i < 2; ++i) {
        c->preset_throttle[i] = (uint8_t)(90 + i);
        c->preset_laser[i] = (uint8_t)(1 + i);
        c->preset_shield[i] = (uint8_t)(3 + i);
        c->preset_beam[i] = (uint8_t)i;
        c->hud_color[i] = (uint8_t)(3 + i);  // values the reader keeps
    }
    // The last two goals have no keyword, so the loop above does not reach them. They are set to
    // non-zero values so that a load can be seen to return them to 0.
    c->team_goal[8] = 9;
    c->team_goal[9] = 10;
}

TEST_F(GameSettings, WriteThenLoadKeepsEveryWrittenField)
{
    Config_Load();
    FillEveryField(&g_gameConfig);
    // Six bytes: the five letters and the terminator. The name stands at the start of the pilot
    // record, where Config_Write picks it up.
    memcpy(g_pilotData.bytes, "Wedge", 6);
    // Must be taken before the write, because Config_Write replaces lastpilot in the global record
    // with the pilot's name.
    GameConfig written = g_gameConfig;
    ASSERT_EQ(Config_Write(), 1);
    EXPECT_STREQ(g_gameConfig.lastpilot, "Wedge") << "taken from the pilot record";
    // Wipes the record so that a matching value below can only have come from the file.
    memset(&g_gameConfig, 0, sizeof g_gameConfig);
    ASSERT_EQ(Config_Load(), 0);

    for (int i = 0; i < GAME_CONFIG_KEYWORDS - 1; ++i) {
        const GameConfigKeyword &k = g_configKeywords[i];
        if (k.kind == CONFIG_VALUE_IGNORED) continue;
        std::string key = k.key;
        // Number of bytes to compare for the kind of field. A text is compared over its full
        // capacity, which works because FillEveryField uses the whole field.
        size_t width = k.kind == CONFIG_VALUE_TEXT  ? k.capacity
                       : k.kind == CONFIG_VALUE_U16 ? 2
                       : k.kind == CONFIG_VALUE_I32 ? 4
                                                    : 1;
        const uint8_t *got = (const uint8_t *)&g_gameConfig + k.offset;
        const uint8_t *was = (const uint8_t *)&written + k.offset;
        // The reader forces this switch to 1 whatever the file says, so the value written cannot
        // be expected back.
        if (key == "use_3d_hardware1" || key == "use_3d_hardware2")
            EXPECT_EQ(*got, 1) << key;
        else if (key == "password")
            EXPECT_STREQ((const char *)got, "") << "never written";
        else if (key == "lastpilot")
            EXPECT_STREQ((const char *)got, "Wedge");
        else
            EXPECT_EQ(memcmp(got, was, width), 0) << key;
    }
    EXPECT_EQ(g_gameConfig.team_goal[8], 0);
    EXPECT_EQ(g_gameConfig.team_goal[9], 0);
}

TEST_F(GameSettings, WrittenFileOrder)
{
    Config_Load();
    memcpy(g_pilotData.bytes, "Biggs", 6);
    strcpy(g_gameConfig.password, "hidden");
    ASSERT_EQ(Config_Write(), 1);
    std::vector<std::string> lines = WrittenLines();
    // The sum follows the blocks of the file in order: the pilot, two blocks of 27 for the paired
    // settings, five blocks of single settings, two blocks of 4 presets, and the last 8. The
    // indices below rest on it: lod1 is at 10 and lod2 at 10 + 27 = 37, and the single settings
    // start at 1 + 54 = 55.
    ASSERT_EQ(lines.size(), 134u) << "1 + 2 x 27 + 12 + 17 + 11 + 8 + 15 + 2 x 4 + 8";
    EXPECT_EQ(lines[0], "lastpilot Biggs");
    EXPECT_EQ(lines[1], "backdrop1 1");
    EXPECT_EQ(lines[10], "lod1 15");
    EXPECT_EQ(lines[28], "backdrop2 1");
    EXPECT_EQ(lines[37], "lod2 10");
    EXPECT_EQ(lines[55], "cur_modem 0");
    EXPECT_EQ(lines[64], "phonenumber ") << "an empty text is the key and one space";
    EXPECT_EQ(lines[107], "3d_sound_enabled 0");
    EXPECT_EQ(lines[117], "team_goal8 0");
    EXPECT_EQ(lines[118], "preset_throttle1 100");
    // Four lines after the first throttle: the presets are written set by set, not throttle by
    // throttle.
    EXPECT_EQ(lines[122], "preset_throttle2 33");
    EXPECT_EQ(lines[133], "time_limit 10");
    for (const std::string &line : lines) {
        // rfind with position 0 can only match at the start of the line, so a result of 0 means
        // that the line begins with this word.
        EXPECT_NE(line.rfind("password", 0), 0u) << "the password is never written";
        EXPECT_NE(line.rfind("joybutton", 0), 0u);
        EXPECT_NE(line.rfind("ff_", 0), 0u);
    }
    EXPECT_FALSE(data.Exists("user/config.cfg.tmp"));
}

TEST_F(GameSettings, TextsAreWrittenFromTheirBoundedFields)
{
    Config_Load();
    memset(g_pilotData.bytes, 'Q', 64);                                  // a name with no terminator in reach
    memset(g_gameConfig.ipaddress, 'x', sizeof g_gameConfig.ipaddress);  // a text field left unterminated
    // Neither source text ends within reach, so the writer has to stop at a fixed length; taken as
    // plain C strings they would run on into the bytes behind them.
    ASSERT_EQ(Config_Write(), 1);
    std::vector<std::string> lines = WrittenLines();
    EXPECT_EQ(lines[0], "lastpilot QQQQQQQQQQQQ");
    EXPECT_STREQ(g_gameConfig.lastpilot, "QQQQQQQQQQQQ");
    EXPECT_EQ(lines[65], "ipaddress " + std::string(63, 'x')) << "no more than the field can hold";
}

TEST_F(GameSettings, AFailedWriteKeepsTheOldFile)
{
    data.Write("user/config.cfg", "lod1 3\n");
    Config_Load();
    // A value that differs from the file's 3, so a write that got through would be noticed.
    g_gameConfig.lod[0] = 9;

    // The temporary file cannot be created.
    data.Write("user/config.cfg.tmp/blocker", "x");
    // The file placed inside config.cfg.tmp makes that name a folder, so the writer cannot open
    // its temporary file. The old settings survive because the new text goes to the temporary name
    // first and replaces config.cfg only afterwards.
    EXPECT_EQ(Config_Write(), 0);
    EXPECT_EQ(data.Read("user/config.cfg"), "lod1 3\n");
}

TEST_F(GameSettings, AFailedReplaceKeepsTheOldFileAndLeavesNoTemporary)
{
    // Here the temporary file can be written and it is the last step, the replacement, that fails.
    // The writer then has to remove the temporary itself.
    data.Write("user/config.cfg/keep", "a folder in the file's place cannot be replaced");
    Config_Load();
    EXPECT_EQ(Config_Write(), 0);
    EXPECT_TRUE(data.Exists("user/config.cfg/keep"));
    EXPECT_FALSE(data.Exists("user/config.cfg.tmp"));
}

// A damaged config.cfg keeps every line that still reads, and before the file is written anew
// the damaged one is kept beside as config.cfg.bad.
TEST_F(GameSettings, ADamagedFileKeepsItsReadableLinesAndIsKeptBesideBeforeItIsReplaced)
{
    Config_Load();
    memcpy(g_pilotData.bytes, "Wedge", 6);
    // lod, music volume and laps get values other than their defaults of 15, 5 and 3. Left at the
    // defaults, a line the reader dropped would still be written back the same and the loss would
    // not show.
    g_gameConfig.lod[0] = 7, g_gameConfig.music_volume = 3, g_gameConfig.laps = 9, g_gameConfig.difficulty = 2;
    strcpy(g_gameConfig.taunt[0], "Right behind you");
    ASSERT_EQ(Config_Write(), 1);
    const std::string user_file = data.Read("user/config.cfg");
    std::vector<std::string> user_lines = WrittenLines();
    ASSERT_EQ(user_lines.size(), 134u);

    // Takes its text by value, so user_file stays whole for the other cases. The text must not be
    // empty, since its size is the divisor below.
    auto flipped = [](std::string text) {
        // A fixed seed damages the same bytes on every run, so a failure can be repeated.
        uint32_t state = 0x2545F491u;
        for (int i = 0; i < 20; ++i) {
            state = state * 1664525u + 1013904223u;
            // Inverting a byte turns plain ASCII into a value above 127, and a struck line end
            // joins two lines into one. The low 8 bits of the state are skipped because they
            // repeat quickly in this kind of generator.
            text[(state >> 8) % text.size()] ^= (char)0xFF;
        }
        return text;
    };
    // Different ways to be damaged. Taking two bytes off the end is the subtle one: the file then
    // stops within its time_limit line, while everything before it is whole.
    const struct {
        const char *what;
        std::string text;
    } cases[] = {
        {"cut to half", user_file.substr(0, user_file.size() / 2)},
        {"cut to nothing", ""},
        {"with 20 flipped bytes", flipped(user_file)},
        {"cut inside its last line", user_file.substr(0, user_file.size() - 2)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        data.Write("user/config.cfg", c.text);
        // Clears the copy the case before may have left, so that the checks below speak of this
        // case alone.
        std::filesystem::remove(data.Path("user/config.cfg.bad"));
        // Must stand before the load, which is where the first warning is given.
        velmora_test::LogCapture log;
        Config_Load();
        EXPECT_EQ(log.Count("config.cfg is", SDL_LOG_PRIORITY_WARN), 1) << "the damage is logged";
        EXPECT_EQ(data.Read("user/config.cfg"), c.text) << "reading changes nothing";
        // The damage is found by the load but acted on here: the write first keeps the old bytes
        // as config.cfg.bad and then replaces the file.
        ASSERT_EQ(Config_Write(), 1);
        EXPECT_EQ(log.Count("config.cfg did not read cleanly; it is kept as config.cfg.bad", SDL_LOG_PRIORITY_WARN), 1);
        ASSERT_TRUE(data.Exists("user/config.cfg.bad"));
        EXPECT_EQ(data.Read("user/config.cfg.bad"), c.text);

        // Every whole line that came through undamaged is in the new file as it was.
        std::vector<std::string> intact, written = WrittenLines();
        std::istringstream in(c.text);
        // A line counts as intact if it equals one of the original lines and had its line end.
        // When getline reaches the end of the text without one, eof is set and the line is left
        // out, since it may have been cut.
        for (std::string line; std::getline(in, line);)
            if (!in.eof() && std::find(user_lines.begin(), user_lines.end(), line) != user_lines.end())
                intact.push_back(line);
        for (const std::string &line : intact)
            EXPECT_NE(std::find(written.begin(), written.end(), line), written.end()) << "lost: " << line;
        // Only the half file has this size. The minimum of 60 lines keeps the loop above from
        // passing on an empty list.
        if (c.text.size() == user_file.size() / 2) {
            EXPECT_GE(intact.size(), 60u);
        }

        // The new file reads cleanly: the next write keeps no copy.
        std::filesystem::remove(data.Path("user/config.cfg.bad"));
        Config_Load();
        ASSERT_EQ(Config_Write(), 1);
        EXPECT_FALSE(data.Exists("user/config.cfg.bad"));
    }
}

// A damaged file removed after it was read leaves nothing to keep: the write makes a new one, and
// the next write too.
TEST_F(GameSettings, ADamagedFileRemovedSinceItWasReadDoesNotStopTheWrite)
{
    // A single line out of the 134 stands for the damaged file.
    data.Write("user/config.cfg", "laps 3\n");
    Config_Load();
    // Removed between load and write, when the damage has been noted but there is no longer a file
    // to copy.
    std::filesystem::remove(data.Path("user/config.cfg"));
    velmora_test::LogCapture log;
    ASSERT_EQ(Config_Write(), 1);
    // Having nothing to copy is not treated as a failed copy, so no warning of that kind is given.
    EXPECT_EQ(log.Count("could not", SDL_LOG_PRIORITY_WARN), 0);
    EXPECT_FALSE(data.Exists("user/config.cfg.bad"));
    EXPECT_EQ(WrittenLines().size(), 134u);
    g_gameConfig.laps = 4;
    // Nothing was loaded since the first write, so a remembered damage would make this one copy
    // the good file to config.cfg.bad.
    ASSERT_EQ(Config_Write(), 1);
    EXPECT_FALSE(data.Exists("user/config.cfg.bad")) << "the damage was forgotten with the file";
}

// A file the writer wrote reads cleanly: it is replaced without a copy and without a warning.
TEST_F(GameSettings, ACleanFileIsReplacedWithoutACopy)
{
    Config_Load();
    ASSERT_EQ(Config_Write(), 1);
    // Begins after the first load and write, so it hears only the round on the clean file.
    velmora_test::LogCapture log;
    Config_Load();
    g_gameConfig.laps = 4;
    ASSERT_EQ(Config_Write(), 1);
    EXPECT_FALSE(data.Exists("user/config.cfg.bad"));
    EXPECT_EQ(log.Count("qor.config", SDL_LOG_PRIORITY_WARN), 0);
}

TEST_F(GameSettings, PrintfCutsAtTheBuffer)
{
    // The file opened here is the one read back below as user/line.txt.
    KelvoVfsFile *file = File_Open(1, "line.txt", "w");
    ASSERT_NE(file, nullptr);
    std::string long_text(600, 'z');
    // A cut line still counts as written and returns 1; only the 511 characters in the file show
    // the cut, which fits a buffer of 512 with its terminator.
    EXPECT_EQ(Config_Printf(file, "%s", long_text.c_str()), 1);
    EXPECT_EQ(Config_Printf(nullptr, "x"), 0);
    // Closed before the read so that the text still held in buffers reaches the file.
    File_Close(file);
    EXPECT_EQ(data.Read("user/line.txt"), std::string(511, 'z'));
}

TEST_F(GameSettings, SmallAccessors)
{
    Config_Load();
    g_gameConfig.threed_device[1] = 3;
    EXPECT_EQ(Config_GetDisplayDriverIndex(1), 3);
    // 0x100 has only bit 8 set, so a byte field keeps 0 although the call returns 1.
    EXPECT_EQ(Config_SetSinglePlayerHardware3D(0x100), 1);
    EXPECT_EQ(Config_GetSinglePlayerHardware3D(), 0) << "the low 8 bits";
}

TEST_F(GameSettings, ModernInputOptionsFeedTheControllerFields)
{
    QorModernInputOptions o = options_test::ValidOptions();
    o.controller.roll_enabled = 1;
    o.controller.rumble_strength = 3;
    o.controller.gamepad.actions[4] = 777;
    QorControllerMapping_SetOptions(&o.controller);
    Config_ApplyModernInputOptions(&o);
    EXPECT_EQ(g_gameConfig.rudder_enabled, 1);
    EXPECT_EQ(g_gameConfig.ff_strength, 3);
    EXPECT_EQ(g_gameConfig.ff_enabled, 1);
    EXPECT_EQ(g_gameConfig.button_actions[4], 777) << "the gamepad profile without a controller";
    // Null options leave the record alone: the strength of 3 set above is still there.
    Config_ApplyModernInputOptions(nullptr);
    EXPECT_EQ(g_gameConfig.ff_strength, 3);

    // A strength-only change sets the strength; a controller change reconfigures instead.
    ForceFeedback_SetStrength(123);
    // The 123 set just before is a marker no strength step gives, as each step is worth 1250.
    // Going from 3 to 8 changes only the strength, so the marker is replaced by 8 * 1250 = 10000.
    o.controller.rumble_strength = 8;
    Config_ApplyModernInputOptions(&o);
    EXPECT_EQ(ForceFeedback_GetStrength(), 10000);
    ForceFeedback_SetStrength(123);
    Config_ApplyModernInputOptions(&o);
    EXPECT_EQ(ForceFeedback_GetStrength(), 123) << "the same strength again";
    // The device and the strength change together, and the device change decides: the marker stays
    // although the strength went from 8 to 2.
    strcpy(o.controller.device.guid, "00000000000000000000000000000001");
    o.controller.rumble_strength = 2;
    Config_ApplyModernInputOptions(&o);
    EXPECT_EQ(ForceFeedback_GetStrength(), 123) << "a new controller: reconfigured, no strength set";
    o.controller.rumble_enabled = 0;
    o.controller.rumble_strength = 6;
    Config_ApplyModernInputOptions(&o);
    EXPECT_EQ(ForceFeedback_GetStrength(), 123) << "the rumble switch counts as a controller change";
    // Only the strength differs from the call before, so it is set again, to 1 * 1250, even though
    // rumble is now switched off.
    o.controller.rumble_strength = 1;
    Config_ApplyModernInputOptions(&o);
    EXPECT_EQ(ForceFeedback_GetStrength(), 1250);
    EXPECT_EQ(g_gameConfig.ff_enabled, 0);
}

}  // namespace
