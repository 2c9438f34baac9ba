/*
 * Tests the text dictionary: loading it from memory or from a file, plain or scrambled, and
 * resolving "!KEY!fallback" references against it. The dictionary is one global table that each
 * load replaces, so the tests that load one hold a guard that frees it. Most inputs are built as
 * tab-separated key and text lines, and results are checked through resolved strings or a copy of
 * the whole table.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "formats/file_tree.h"
#include "formats/game_text_writer.h"
#include "gamedata//linez.h"
#include "host/runtime/file_io.h"
#include "platform/kelvo.h"
#include "support/test_support.h"

namespace {

// Frees the dictionary on scope exit, which also covers a failed ASSERT, since that returns from
// the test early.
struct DictGuard {
    ~DictGuard() { Linez_FreeDict(); }
};

int load_text(const std::string &text) { return Linez_LoadDictFromMemory(text.data(), text.size()); }

// Copies keys and texts into strings of its own, so the result stays valid after another load
// replaces the table.
std::vector<std::pair<std::string, std::string>> entries_of_dict()
{
    std::vector<std::pair<std::string, std::string>> out;
    for (int32_t i = 0; i < g_linezDictCount; ++i) out.push_back({g_linezDict[i].key, g_linezDict[i].text});
    return out;
}

TEST(Linez, ReferencesResolveWithoutRegardToCase)
{
    DictGuard guard;
    ASSERT_EQ(load_text(formats::DictText({{"Greeting", "Hello"}, {"TITLE", "Drakmoor"}})), 1);
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"!GREETING!Hi", "Hello"},    {"!greeting!Hi", "Hello"},
        {"!OTHER!Hi", "Hi"},          {"!title", "Drakmoor"},  // no second "!": the key still resolves
        {"!missing", "missing"},                               // and without a match, the text after the "!"
        {"plain text", "plain text"}, {"", ""},
    };
    // "!OTHER!Hi" finds no key OTHER and gives what follows the second "!", whereas "!GREETING!Hi"
    // finds its key and drops the "Hi".
    for (const auto &c : cases) EXPECT_STREQ(Linez_ResolveString(c.text), c.expected) << c.text;
    EXPECT_EQ(Linez_ResolveString(nullptr), nullptr);
}

TEST(Linez, WithoutDictionaryEveryReferenceFallsBack)
{
    // Freed up front so the result doesn't depend on which test ran before.
    Linez_FreeDict();
    EXPECT_EQ(Linez_IsLoaded(), 0);
    EXPECT_STREQ(Linez_ResolveString("!GREETING!Hi"), "Hi");
    EXPECT_STREQ(Linez_ResolveString("!GREETING"), "GREETING");
    const char *plain = "Untitled";
    // EXPECT_EQ compares addresses here: text without a reference must come back as the same
    // pointer, not as an equal copy.
    EXPECT_EQ(Linez_ResolveString(plain), plain);
}

TEST(Linez, ScrambledAndPlainFilesGiveTheSameDictionary)
{
    DictGuard guard;
    std::string plain = formats::DictText({{"b", "two"}, {"A", "one"}, {"c", "three\tstill three"}});
    ASSERT_EQ(load_text(plain), 1);
    // Taken before the second load, which overwrites the global table.
    auto from_plain = entries_of_dict();
    std::vector<uint8_t> scrambled = formats::DictScrambled(plain);
    ASSERT_EQ(Linez_LoadDictFromMemory(scrambled.data(), scrambled.size()), 1);
    EXPECT_EQ(entries_of_dict(), from_plain);
    ASSERT_EQ(from_plain.size(), 3u);
    EXPECT_EQ(from_plain[0].first, "A");                    // sorted, upper-cased
    EXPECT_EQ(from_plain[2].second, "three\tstill three");  // only the first tab cuts
}

TEST(Linez, LineBreakFormsAndBlankLinesGiveTheSameEntries)
{
    DictGuard guard;
    // The forms cover CRLF, LF without a final break, lone CR, and blank lines at the start,
    // middle and end.
    const char *forms[] = {"K1\tone\r\nK2\ttwo\r\n", "K1\tone\nK2\ttwo", "K1\tone\rK2\ttwo\r",
                           "\r\n\nK1\tone\r\n\r\n\nK2\ttwo\n\n"};
    for (const char *form : forms) {
        // The 1 means success, not a number of entries: every form holds two.
        ASSERT_EQ(load_text(form), 1) << form;
        std::vector<std::pair<std::string, std::string>> expected = {{"K1", "one"}, {"K2", "two"}};
        EXPECT_EQ(entries_of_dict(), expected) << form;
    }
}

TEST(Linez, LinesWithoutTextAndEmptyFiles)
{
    DictGuard guard;
    ASSERT_EQ(load_text("NOTAB\nNEXT\tvalue\n"), 1);
    // A line without a tab is still an entry, with empty text. The key is therefore found, and the
    // empty text wins over "fallback".
    EXPECT_STREQ(Linez_ResolveString("!notab!fallback"), "");
    EXPECT_STREQ(Linez_ResolveString("!next!fallback"), "value");

    EXPECT_EQ(load_text(""), 0);
    EXPECT_EQ(load_text("\r\n\r\n"), 0);
    // These four bytes are just the tag of a scrambled file with nothing after it, so there are no
    // entries to load.
    EXPECT_EQ(Linez_LoadDictFromMemory("ENCR", 4), 0);
    // NEXT resolved to "value" above; the failed loads have dropped that dictionary instead of
    // keeping it.
    EXPECT_STREQ(Linez_ResolveString("!NEXT!fallback"), "fallback");
    EXPECT_EQ(load_text("EN"), 1) << "shorter than the tag: plain text";
    // "EN" became a key without text, so the reference gives an empty string, not "x".
    EXPECT_STREQ(Linez_ResolveString("!en!x"), "");
}

TEST(Linez, LoadsTheScrambledFileFromTheGameData)
{
    DictGuard guard;
    velmora_test::TempDir dir;
    ASSERT_TRUE(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, dir.path().c_str()));
    File_SetVfs(Kelvo_GetVfs());
    ASSERT_TRUE(formats::WriteFile(dir.path(), "qor.tab", formats::DictScrambled(formats::DictText({{"K", "v"}}))));
    EXPECT_EQ(Linez_LoadDict("qor.tab"), 1);
    EXPECT_STREQ(Linez_ResolveString("!k!x"), "v");
    // A missing file fails the load and also discards the entry K loaded just before.
    EXPECT_EQ(Linez_LoadDict("missing.tab"), 0);
    EXPECT_EQ(Linez_IsLoaded(), 0);
}

// A file whose bytes were damaged loads what it can and says so: a lost tab leaves a line
// without text, a damaged key holds a byte no name has; damage inside a text cannot be told.
TEST(Linez, DamagedLinesAndKeysAreWarnedAbout)
{
    DictGuard guard;
    velmora_test::TempDir dir;
    ASSERT_TRUE(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, dir.path().c_str()));
    File_SetVfs(Kelvo_GetVfs());
    // The lost-tab text is split into two literals because a hex escape takes in every hex digit
    // after it, and the D of Drakmoor is one. That row expects two warnings: its first line has no
    // tab left, and the key made of the whole line holds the byte F6.
    const struct {
        const char *what, *text, *warning, *welcome;
        int warnings;
    } cases[] = {
        {"sound", "TITLE\tDrakmoor\nWELCOME\tWelcome aboard\n", nullptr, "Welcome aboard", 0},
        {"a text byte flipped", "TITLE\tDrak\xB0oor\nWELCOME\tWelcome aboard\n", nullptr, "Welcome aboard", 0},
        {"a lost tab",
         "TITLE\xF6"
         "Drakmoor\nWELCOME\tWelcome aboard\n",
         "1 lines have no text", "Welcome aboard", 2},  // the line's key runs on over the flipped tab
        {"a key byte flipped", "TITLE\tDrakmoor\nWEL\xB0OME\tWelcome aboard\n", "1 keys hold bytes that are not text",
         "x", 1},
        {"a control byte in a key", "TI\x01LE\tDrakmoor\nWELCOME\tWelcome aboard\n", "1 keys hold bytes",
         "Welcome aboard", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The damage is put into the text before scrambling, so the loader meets exactly these
        // bytes once it has unscrambled the file.
        ASSERT_TRUE(formats::WriteFile(dir.path(), "qor.tab", formats::DictScrambled(c.text)));
        // Created anew for each row, so the counts cover this load alone.
        velmora_test::LogCapture log;
        EXPECT_EQ(Linez_LoadDict("qor.tab"), 1);
        EXPECT_EQ(log.Count("is damaged"), c.warnings);
        if (c.warning) {
            EXPECT_EQ(log.Count(c.warning), 1);
        }
        // With the damaged key WELCOME no longer matches, so that row expects the fallback "x";
        // the other rows still find their text.
        EXPECT_STREQ(Linez_ResolveString("!welcome!x"), c.welcome);
    }
}

}  // namespace
