// YAML settings documents: typing, positions, lookups, all-or-nothing changes, the emitter and saving.
#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>
#include <math.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "formats/file_tree.h"
#include "platform/config_file.h"
#include "platform/vfs.h"
#include "support/test_support.h"

namespace {

using velmora_test::LogCapture;
using velmora_test::TempDir;

// Gives a test its own temporary directory, a VFS over it and one document pointer, `doc`, which
// the fixture owns. A test may leave `doc` loaded, since TearDown releases it. A test that takes
// the document over must set `doc` to null, or it is freed twice.
class ConfigFileTest : public ::testing::Test {
   protected:
    void SetUp() override
    {
        // The three roots share one directory. A file written through one root can therefore be
        // checked on disk with `dir`, whichever root the document names.
        KelvoVfsDesc desc = {};
        desc.asset_root = dir.path().c_str();
        desc.resource_root = dir.path().c_str();
        desc.user_root = dir.path().c_str();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a VFS that
        // did not start.
        ASSERT_EQ(KelvoVfs_Init(&vfs, &desc), 1);
    }
    void TearDown() override
    {
        // Runs even when a test loaded nothing, so it relies on Destroy accepting a null pointer,
        // as does the first call of Load.
        KelvoConfigFile_Destroy(doc);
        KelvoVfs_DeinitInternal(&vfs);
    }
    // Writes the text to doc.yaml and loads it into `doc`.
    int Load(const std::string &text, KelvoConfigError *error = nullptr)
    {
        // Releasing the previous document first lets one test call Load many times. The pointer is
        // cleared as well, so a load that fails cannot leave it pointing at freed memory for
        // TearDown to free again.
        KelvoConfigFile_Destroy(doc);
        doc = nullptr;
        formats::WriteText(dir.path(), "doc.yaml", text);
        KelvoConfigError local;
        // The caller's error struct is optional; without one the details go to a local that is
        // dropped, and only the 0 or 1 result is left.
        return KelvoConfigFile_LoadYamlEx(&vfs, KELVO_VFS_ROOT_USER, "doc.yaml", &doc, error ? error : &local);
    }
    // Returns the emitted YAML as a string. A failure comes back as text in angle brackets, so a
    // comparison that fails shows the library's reason in the test output.
    std::string Emit(const KelvoConfigFile *document)
    {
        char *text = nullptr;
        uint64_t length = 0;
        KelvoConfigError error;
        if (!KelvoConfigFile_SerializeYaml(document, &text, &length, &error))
            return "<fail: " + std::string(error.message) + ">";
        // The text is copied by its length, not up to a terminator, and copied before the buffer
        // goes back to the library.
        std::string out(text, length);
        KelvoConfigFile_FreeSerialized(text);
        return out;
    }
    // Reads the file with the standard library instead of the VFS, in binary mode, so a test sees
    // the exact bytes on disk. A file that cannot be opened reads as an empty string.
    std::string HostFile(const char *name)
    {
        std::ifstream in(dir.Join(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    TempDir dir;
    KelvoVfs vfs = {};
    KelvoConfigFile *doc = nullptr;
};

// A node written out as "type:value", for comparing trees and table rows.
std::string describe(const KelvoConfigNode *node)
{
    char number[64];
    switch (KelvoConfigNode_Type(node)) {
        case KELVO_CONFIG_NULL:
            return "null";
        case KELVO_CONFIG_BOOL:
            return KelvoConfigNode_Bool(node, 0) ? "bool:1" : "bool:0";
        case KELVO_CONFIG_INT:
            return "int:" + std::to_string(KelvoConfigNode_Int(node, 0));
        case KELVO_CONFIG_NUMBER:
            // 17 significant digits are enough to tell two different doubles apart, so trees that
            // differ only in the last bit still compare unequal. 1500 prints as "1500", not
            // "1500.0"; the prefix is what separates it from an integer.
            snprintf(number, sizeof number, "number:%.17g", KelvoConfigNode_Float(node, 0));
            return number;
        case KELVO_CONFIG_STRING:
            return "string:" + std::string(KelvoConfigNode_String(node, ""));
        case KELVO_CONFIG_MAP: {
            std::string out = "{";
            // Entries come out in stored order and duplicate keys are kept, so comparing two
            // descriptions also checks order and repeats, not just the set of keys.
            for (uint64_t i = 0; i < KelvoConfigNode_MapCount(node); ++i)
                out += std::string(KelvoConfigNode_MapKeyAt(node, i)) + "=" +
                       describe(KelvoConfigNode_MapValueAt(node, i)) + ";";
            return out + "}";
        }
        case KELVO_CONFIG_SEQUENCE: {
            std::string out = "[";
            for (uint64_t i = 0; i < KelvoConfigNode_SequenceCount(node); ++i)
                out += describe(KelvoConfigNode_SequenceGet(node, i)) + ",";
            return out + "]";
        }
    }
    // Reached when the type matches no case above; a visible mark in the text makes the comparison
    // fail.
    return "?";
}

// A plain scalar becomes the first type it fits exactly and otherwise stays a string. "010" is
// octal, so 8, but "08" is no octal number and stays text. "1e999" is too large for a finite
// double and stays text too. Quotes rule out typing altogether, so 'null' and "off" are strings.
TEST_F(ConfigFileTest, ScalarTyping)
{
    struct Row {
        const char *yaml;
        const char *expected;
    } rows[] = {
        {"010", "int:8"},
        {"0x10", "int:16"},
        {"-0x10", "int:-16"},
        {"+7", "int:7"},
        {"'010'", "string:010"},
        {"9223372036854775808", "string:9223372036854775808"},  // overflow
        {"08", "string:08"},
        {"Yes", "bool:1"},
        {"ON", "bool:1"},
        {"true", "bool:1"},
        {"NO", "bool:0"},
        {"off", "bool:0"},
        {"False", "bool:0"},
        {"\"off\"", "string:off"},
        {"y", "string:y"},
        {"1.5e3", "number:1500"},
        {"1e3", "number:1000"},
        {".5", "number:0.5"},
        {"-2.25", "number:-2.25"},
        {"1e999", "string:1e999"},
        {"1_000", "string:1_000"},
        {"Infinity", "string:Infinity"},
        {".inf", "string:.inf"},
        {"nan(e)", "string:nan(e)"},
        {"1.2.3", "string:1.2.3"},
        {"", "null"},
        {"~", "null"},
        {"NULL", "null"},
        {"'null'", "string:null"},
        {"\"\"", "string:"},
        {"|\n  two\n  lines\n", "string:two\nlines\n"},
        {">\n  folded\n  text\n", "string:folded text\n"},
        {"plain words", "string:plain words"},
    };
    for (const Row &row : rows) {
        // The row follows "v: " on the same line. An empty row gives a key without a value, which
        // reads as null, and the block scalar rows bring their own indented lines.
        ASSERT_EQ(Load(std::string("v: ") + row.yaml + "\n"), 1) << row.yaml;
        EXPECT_EQ(describe(KelvoConfigFile_GetNode(doc, "v")), row.expected) << row.yaml;
    }
}

TEST_F(ConfigFileTest, NodesCarryTheirSourcePosition)
{
    // Lines and columns count from 1 and point at the value, not its key. In "  inner: 5" two
    // spaces, "inner:" and a space fill nine columns, so the 5 is at 10. In "    - {k: 1}" the 1
    // is at column 11.
    ASSERT_EQ(Load("top:\n  inner: 5\n  list:\n    - a\n    - {k: 1}\n"), 1);
    const KelvoConfigNode *inner = KelvoConfigFile_GetNode(doc, "top.inner");
    EXPECT_EQ(KelvoConfigNode_Line(inner), 2);
    EXPECT_EQ(KelvoConfigNode_Column(inner), 10);
    const KelvoConfigNode *k = KelvoConfigFile_GetNode(doc, "top.list[1].k");
    EXPECT_EQ(KelvoConfigNode_Line(k), 5);
    EXPECT_EQ(KelvoConfigNode_Column(k), 11);
    EXPECT_EQ(KelvoConfigNode_SourceRoot(k), KELVO_VFS_ROOT_USER);
    EXPECT_STREQ(KelvoConfigNode_SourcePath(k), "doc.yaml");
    EXPECT_EQ(KelvoConfigNode_SourceRoot(nullptr), KELVO_VFS_ROOT_RESOURCES);
    EXPECT_EQ(KelvoConfigNode_Line(nullptr), 0);
}

TEST_F(ConfigFileTest, PathLookups)
{
    // A path mixes dotted keys with zero-based indexes: "a[2].b" takes the third item of `a`, then
    // its key `b`. The repeated `d` is there for the duplicate key checks below.
    ASSERT_EQ(Load("a: [1, 2, {b: 3}]\nm: {x: {y: [[7, 8]]}}\nd: 1\nd: 2\n"), 1);
    EXPECT_EQ(describe(KelvoConfigFile_GetNode(doc, "a[2].b")), "int:3");
    EXPECT_EQ(describe(KelvoConfigFile_GetNode(doc, "m.x.y[0][1]")), "int:8");
    // A malformed path and one that leads nowhere give the same null. The huge index is 2^64 + 1:
    // if it wrapped round in 64 bits it would become 1 and wrongly find the second item. "A" fails
    // because keys are case sensitive.
    for (const char *bad :
         {"a[3]", "a.2", "a[x]", "a[2].", ".a", "a..b", "a[]", "a[2]b", "A", "a[18446744073709551617]"})
        EXPECT_EQ(KelvoConfigFile_GetNode(doc, bad), nullptr) << bad;
    // The empty path names the root itself; the same node pointer comes back, not a copy.
    EXPECT_EQ(KelvoConfigFile_GetNode(doc, ""), KelvoConfigFile_Root(doc));
    EXPECT_EQ(KelvoConfigFile_GetInt(doc, "d", 0), 1) << "duplicate keys: the first wins";
    // Both `d` entries stay in the map, so the count is a, m, d, d. Only the lookup prefers the
    // first.
    EXPECT_EQ(KelvoConfigNode_MapCount(KelvoConfigFile_Root(doc)), 4u);
    EXPECT_EQ(KelvoConfigFile_GetInt(doc, "missing", 42), 42);
    // An integer can be read as a float, but a number is not turned into text: GetString gives
    // back its default.
    EXPECT_DOUBLE_EQ(KelvoConfigFile_GetFloat(doc, "a[0]", 0.0), 1.0);
    EXPECT_STREQ(KelvoConfigFile_GetString(doc, "a[0]", "dflt"), "dflt");
    // With a sequence at the root the path starts with a bracket, without a key or a dot before
    // it.
    ASSERT_EQ(Load("- [5]\n"), 1);
    EXPECT_EQ(describe(KelvoConfigFile_GetNode(doc, "[0][0]")), "int:5");
}

TEST_F(ConfigFileTest, LoadFailuresAndTheirCodes)
{
    KelvoConfigError error;
    ASSERT_EQ(Load("", &error), 1);
    EXPECT_EQ(KelvoConfigNode_Type(KelvoConfigFile_Root(doc)), KELVO_CONFIG_NULL);
    EXPECT_EQ(KelvoConfigNode_Line(KelvoConfigFile_Root(doc)), 0);

    EXPECT_EQ(Load("a: 1\n---\nb: 2\n", &error), 0);
    EXPECT_EQ(error.code, 4);
    EXPECT_STREQ(error.message, "configuration must contain one YAML document");

    // The bracket is never closed, so this is a syntax error, code 3. The error names the file,
    // its root and a position. The test asks only that the position is set, and leaves the exact
    // spot to the parser.
    EXPECT_EQ(Load("a: [1, 2\nb: 3\n", &error), 0);
    EXPECT_EQ(error.code, 3);
    EXPECT_STREQ(error.path, "doc.yaml");
    EXPECT_EQ(error.root, KELVO_VFS_ROOT_USER);
    EXPECT_GT(error.line, 0);
    EXPECT_GT(error.column, 0);

    // Valid YAML, but the key is a sequence and the tree's keys are strings. The parser accepts it
    // and the conversion refuses it, hence code 7 and not 3.
    EXPECT_EQ(Load("{[1]: 2}\n", &error), 0);
    EXPECT_EQ(error.code, 7);
    EXPECT_STREQ(error.message, "could not convert YAML document");

    // Brackets that match but nest 200 deep. The text is well formed, so what refuses it is the
    // depth limit of the conversion.
    std::string deep(200, '[');
    EXPECT_EQ(Load(deep + std::string(200, ']') + "\n", &error), 0);
    EXPECT_EQ(error.code, 7);
    EXPECT_EQ(Load("a: &x [*x]\n", &error), 0) << "a self-referencing alias";
    // A few KB naming one long string a hundred thousand times: far under the node cap, but it
    // would build hundreds of MB. Refused before they are built.
    std::string laughs = "l0: &l0 \"" + std::string(4000, 'x') + "\"\n";
    // Each level is a list of ten aliases to the one below, so level 5 stands for 10^5 copies of
    // the 4,000 letters, about 400 MB, from a file of a few KB.
    for (int level = 1; level <= 5; level++) {
        std::string name = "l" + std::to_string(level), below = "*l" + std::to_string(level - 1);
        laughs += name + ": &" + name + " [" + below;
        for (int i = 1; i < 10; i++) laughs += ", " + below;
        laughs += "]\n";
    }
    uint64_t started = SDL_GetTicks();
    EXPECT_EQ(Load(laughs, &error), 0);
    EXPECT_EQ(error.code, 7);
    EXPECT_STREQ(error.message, "could not convert YAML document");
    EXPECT_LT(SDL_GetTicks() - started, 5000u) << "refused once the cap is reached, not after building";

    // A pointer of its own keeps these failing loads away from `doc`, which the fixture frees.
    KelvoConfigFile *none = nullptr;
    EXPECT_EQ(KelvoConfigFile_LoadYamlEx(&vfs, KELVO_VFS_ROOT_USER, "absent.yaml", &none, &error), 0);
    EXPECT_EQ(error.code, 1);
    std::filesystem::create_directories(dir.Join("folder.yaml"));
    EXPECT_EQ(KelvoConfigFile_LoadYamlEx(&vfs, KELVO_VFS_ROOT_USER, "folder.yaml", &none, &error), 0);
    EXPECT_EQ(error.code, 2);
    EXPECT_STREQ(error.message, "configuration path is a directory");
    // An empty path is a bad argument, code 5, which is kept apart from a missing file (1) and a
    // directory (2).
    EXPECT_EQ(KelvoConfigFile_LoadYamlEx(&vfs, KELVO_VFS_ROOT_USER, "", &none, &error), 0);
    EXPECT_EQ(error.code, 5);

    // Capture starts here, so messages from the loads above are not counted. LoadYaml has no error
    // argument and reports through the log instead, except that a missing file logs nothing.
    LogCapture log;
    EXPECT_EQ(KelvoConfigFile_LoadYaml(&vfs, KELVO_VFS_ROOT_USER, "absent.yaml", &none), 0);
    EXPECT_TRUE(log.lines.empty()) << "a missing file is silent";
    formats::WriteText(dir.path(), "broken.yaml", "ok: 1\nbad: [\n");
    EXPECT_EQ(KelvoConfigFile_LoadYaml(&vfs, KELVO_VFS_ROOT_USER, "broken.yaml", &none), 0);
    EXPECT_EQ(log.Count("kelvo.config: broken.yaml:3:1: ", SDL_LOG_PRIORITY_ERROR), 1);
}

TEST_F(ConfigFileTest, SetCreatesMapsAndReplacesInPlace)
{
    KelvoConfigError error;
    ASSERT_EQ(Load("first: 1\nlast: 2\n"), 1);
    // `video` does not exist yet, so it is made as a map and added after the existing keys.
    ASSERT_EQ(KelvoConfigFile_SetString(doc, "video.msaa", "4x", &error), 1);
    EXPECT_EQ(describe(KelvoConfigFile_Root(doc)), "{first=int:1;last=int:2;video={msaa=string:4x;};}");
    const KelvoConfigNode *made = KelvoConfigFile_GetNode(doc, "video.msaa");
    // A node made by an edit has no place in the text, so its line is 0, yet it still carries the
    // path of the document it belongs to.
    EXPECT_EQ(KelvoConfigNode_Line(made), 0);
    EXPECT_STREQ(KelvoConfigNode_SourcePath(made), "doc.yaml");
    // Replacing a value may change its type but keeps the key's place in the map. Any nonzero
    // value counts as true, so 7 is stored as 1.
    ASSERT_EQ(KelvoConfigFile_SetBool(doc, "first", 7, &error), 1);
    ASSERT_EQ(KelvoConfigFile_SetFloat(doc, "video.msaa", 0.5, &error), 1);
    ASSERT_EQ(KelvoConfigFile_SetNull(doc, "last", &error), 1);
    EXPECT_EQ(describe(KelvoConfigFile_Root(doc)), "{first=bool:1;last=null;video={msaa=number:0.5;};}");
}

// Every step of the path must be right, or nothing of the document changes.
TEST_F(ConfigFileTest, FailedEditsLeaveTheDocumentUnchanged)
{
    ASSERT_EQ(Load("a: 5\nm: {k: 1}\n"), 1);
    // Taken once, before the first refused edit, and compared after the last one, so a change left
    // behind by any of them shows up.
    const std::string before = describe(KelvoConfigFile_Root(doc));
    KelvoConfigError error;

    EXPECT_EQ(KelvoConfigFile_SetInt(doc, "a.b", 1, &error), 0);
    EXPECT_EQ(error.code, 6);
    EXPECT_STREQ(error.message, "configuration path crosses a non-map value");
    EXPECT_EQ(error.line, 1);
    EXPECT_EQ(error.column, 4);
    EXPECT_EQ(KelvoConfigFile_SetInt(doc, "m.k.deeper.x", 1, &error), 0);
    EXPECT_EQ(error.code, 6);
    // Infinity and NaN are refused when set. The reader types ".inf" as a string, so such a value
    // could not come back as a number.
    EXPECT_EQ(KelvoConfigFile_SetFloat(doc, "m.f", INFINITY, &error), 0);
    EXPECT_EQ(error.code, 5);
    EXPECT_STREQ(error.message, "configuration float must be finite");
    EXPECT_EQ(KelvoConfigFile_SetFloat(doc, "m.f", NAN, &error), 0);
    // The new maps on the way are dropped with the rest when the value itself is refused.
    KelvoConfigValue broken = {};
    // Claims two items while the array pointer is still null, so copying the value has to fail. By
    // then the path asks for two new maps, `new` and `deeper`.
    broken.type = KELVO_CONFIG_SEQUENCE;
    broken.count = 2;
    EXPECT_EQ(KelvoConfigFile_SetValue(doc, "new.deeper.key", &broken, &error), 0);
    EXPECT_EQ(error.code, 7);
    KelvoConfigValue odd = {};
    // Not one of the node types, so there is no way to copy the value.
    odd.type = 9;
    EXPECT_EQ(KelvoConfigFile_SetValue(doc, "new.key", &odd, &error), 0);
    // Edit paths are stricter than lookup paths. They are non-empty names joined by dots: "a[0]"
    // is refused although GetNode reads it, and so is "", which GetNode takes as the root.
    for (const char *bad : {"", ".a", "a.", "a..b", "a[0]"}) {
        EXPECT_EQ(KelvoConfigFile_SetInt(doc, bad, 1, &error), 0) << bad;
        EXPECT_EQ(error.code, 5) << bad;
    }
    EXPECT_EQ(describe(KelvoConfigFile_Root(doc)), before);

    // With a sequence at the root there is no map to put a key in. Setting reports code 6 with the
    // root's line, while removing from the same document reports code 5.
    ASSERT_EQ(Load("- 1\n"), 1);
    EXPECT_EQ(KelvoConfigFile_SetInt(doc, "a", 1, &error), 0);
    EXPECT_EQ(error.code, 6);
    EXPECT_STREQ(error.message, "configuration root is not a map");
    EXPECT_EQ(error.line, 1);
    EXPECT_EQ(KelvoConfigFile_Remove(doc, "a", &error), 0);
    EXPECT_EQ(error.code, 5);
}

TEST_F(ConfigFileTest, NestedValuesAreDeepCopied)
{
    ASSERT_EQ(Load("{}\n"), 1);
    // The value is built from the inside out in local arrays. The outer structs hold only pointers
    // to the inner ones, so all of them have to live until SetValue returns.
    KelvoConfigValue items[2] = {};
    items[0].type = KELVO_CONFIG_INT;
    items[0].value.integer = 3;
    items[1].type = KELVO_CONFIG_STRING;
    items[1].value.string = "s";
    KelvoConfigValue seq = {};
    seq.type = KELVO_CONFIG_SEQUENCE;
    seq.value.array = items;
    seq.count = 2;
    KelvoConfigValue flag = {};
    flag.type = KELVO_CONFIG_BOOL;
    // Stored as 1, by the same rule for nonzero values as SetBool.
    flag.value.boolean = 9;
    KelvoConfigValueEntry entries[2] = {{"list", &seq}, {"flag", &flag}};
    KelvoConfigValue map = {};
    map.type = KELVO_CONFIG_MAP;
    // The same `array` field points at entries for a map and at plain values for a sequence. Only
    // `type` tells which, so the two must be set together.
    map.value.array = entries;
    map.count = 2;
    KelvoConfigError error;
    ASSERT_EQ(KelvoConfigFile_SetValue(doc, "x.y", &map, &error), 1);
    EXPECT_EQ(describe(KelvoConfigFile_Root(doc)), "{x={y={list=[int:3,string:s,];flag=bool:1;};};}");
}

TEST_F(ConfigFileTest, RemoveDropsMapsThatBecomeEmpty)
{
    KelvoConfigError error;
    ASSERT_EQ(Load("a:\n  b:\n    c: 1\nkeep: 2\n"), 1);
    // Taking `c` away empties `b`, and dropping `b` empties `a`, so both go. The root is the
    // exception: when `keep` goes too, it stays as an empty map.
    ASSERT_EQ(KelvoConfigFile_Remove(doc, "a.b.c", &error), 1);
    EXPECT_EQ(describe(KelvoConfigFile_Root(doc)), "{keep=int:2;}");
    ASSERT_EQ(KelvoConfigFile_Remove(doc, "keep", &error), 1);
    EXPECT_EQ(describe(KelvoConfigFile_Root(doc)), "{}");

    ASSERT_EQ(Load("a:\n  b: {}\n  other: 1\n"), 1);
    // Removing a key that is not there succeeds. It still clears away `b`, which was empty before
    // the call, while `a` stays because it holds `other`.
    ASSERT_EQ(KelvoConfigFile_Remove(doc, "a.b.missing", &error), 1);
    EXPECT_EQ(describe(KelvoConfigFile_Root(doc)), "{a={other=int:1;};}") << "the empty map looked in goes too";
    // A path that crosses a plain value is an error, unlike a missing key, and changes nothing.
    EXPECT_EQ(KelvoConfigFile_Remove(doc, "a.other.x", &error), 0);
    EXPECT_EQ(error.code, 6);
    EXPECT_EQ(describe(KelvoConfigFile_Root(doc)), "{a={other=int:1;};}");
}

TEST_F(ConfigFileTest, OverlayMergesMapsAndReplacesTheRest)
{
    ASSERT_EQ(Load("x: 1\nl: [1, 2]\nm: {p: 1, q: 2}\n"), 1);
    // `base` takes over the first document and `doc` is cleared, because the next Load would
    // otherwise destroy it.
    KelvoConfigFile *base = doc;
    doc = nullptr;
    ASSERT_EQ(Load("l: [3]\nm: {q: 9}\ny: 2\n"), 1);
    KelvoConfigFile *result = nullptr;
    KelvoConfigError error;
    // Maps merge key by key, so `m` keeps p=1 and takes q=9. A sequence is replaced whole: [1, 2]
    // under [3] gives [3], not [3, 2]. Keys found only in the upper document go to the end.
    ASSERT_EQ(KelvoConfigFile_Overlay(base, doc, &result, &error), 1);
    EXPECT_EQ(describe(KelvoConfigFile_Root(result)), "{x=int:1;l=[int:3,];m={p=int:1;q=int:9;};y=int:2;}");
    KelvoConfigFile *copy = nullptr;
    ASSERT_EQ(KelvoConfigFile_Clone(result, &copy, &error), 1);
    EXPECT_EQ(describe(KelvoConfigFile_Root(copy)), describe(KelvoConfigFile_Root(result)));
    // The result and its clone are documents of their own and are freed apart from the inputs.
    // `doc` is left to TearDown.
    KelvoConfigFile_Destroy(copy);
    KelvoConfigFile_Destroy(result);
    KelvoConfigFile_Destroy(base);
}

TEST_F(ConfigFileTest, EmitterWritesTheFixedBlockStyle)
{
    KelvoConfigError error;
    ASSERT_EQ(KelvoConfigFile_CreateMap(KELVO_VFS_ROOT_USER, "out.yaml", &doc, &error), 1);
    // An empty map needs the flow form, as a block map without entries would be no text at all and
    // read back as null.
    EXPECT_EQ(Emit(doc), "{}\n");
    ASSERT_EQ(KelvoConfigFile_SetInt(doc, "version", 2, &error), 1);
    ASSERT_EQ(KelvoConfigFile_SetString(doc, "paths.game_data", "C:/Games/Drakmoor", &error), 1);
    KelvoConfigValue items[2] = {};
    items[0].type = items[1].type = KELVO_CONFIG_INT;
    items[0].value.integer = 1;
    items[1].value.integer = 2;
    KelvoConfigValue seq = {};
    seq.type = KELVO_CONFIG_SEQUENCE;
    seq.value.array = items;
    seq.count = 2;
    ASSERT_EQ(KelvoConfigFile_SetValue(doc, "actions", &seq, &error), 1);
    // String values are written in double quotes even where plain text would do, and simple keys
    // stay bare. Nested maps and sequences are indented by two spaces.
    EXPECT_EQ(Emit(doc), "version: 2\npaths:\n  game_data: \"C:/Games/Drakmoor\"\nactions:\n  - 1\n  - 2\n");

    ASSERT_EQ(Load("- {a: 1, b: [x]}\n- []\n- {}\n- key.with.dots: \"tab\\there\\x01\"\n  \"12\": ~\n"), 1);
    EXPECT_EQ(Emit(doc),
              "-\n  a: 1\n  b:\n    - \"x\"\n-\n  []\n-\n  {}\n-\n  \"key.with.dots\": \"tab\\there\\u0001\"\n"
              "  \"12\": null\n");
}

// A float is written with as few digits as still give the same double, and with a decimal point
// even when whole. Without the ".0", 1.0 would be read back as an integer. 0.1 + 0.2 needs 17
// digits, because 0.3 is a different double.
TEST_F(ConfigFileTest, NumbersAreWrittenShortestThatReadsBack)
{
    struct Row {
        double value;
        const char *text;
    } rows[] = {
        {1.0, "1.0"},
        {0.15, "0.15"},
        {-0.0, "-0.0"},
        {2.5, "2.5"},
        {100.0, "1.0e+02"},
        {1920.0, "1.92e+03"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e-300, "1.0e-300"},
        {123456789.0, "123456789.0"},
    };
    KelvoConfigError error;
    for (const Row &row : rows) {
        // CreateMap puts a new pointer into `doc`, so the document of the row before has to be
        // released first.
        KelvoConfigFile_Destroy(doc);
        ASSERT_EQ(KelvoConfigFile_CreateMap(KELVO_VFS_ROOT_USER, "n.yaml", &doc, &error), 1);
        ASSERT_EQ(KelvoConfigFile_SetFloat(doc, "n", row.value, &error), 1);
        EXPECT_EQ(Emit(doc), std::string("n: ") + row.text + "\n");
        // Kept in a string of its own, because Load destroys the document that produced it.
        std::string text = Emit(doc);
        ASSERT_EQ(Load(text), 1);
        // No row uses 99, so a lookup that falls back to its default cannot pass for a match.
        double back = KelvoConfigFile_GetFloat(doc, "n", 99.0);
        EXPECT_EQ(KelvoConfigNode_Type(KelvoConfigFile_GetNode(doc, "n")), KELVO_CONFIG_NUMBER) << row.text;
        // Compares the bytes, since == holds for -0.0 and 0.0 and would miss a lost sign.
        EXPECT_EQ(memcmp(&back, &row.value, sizeof back), 0) << row.text;
    }
}

TEST_F(ConfigFileTest, LoadEmitLoadGivesTheSameTree)
{
    // Values picked because a careless writer would change them: strings that look like numbers,
    // booleans, null or comments, both ends of the 64-bit integer range, control and non-ASCII
    // characters, empty collections, an empty key and a duplicate key.
    const char *text =
        "version: 1\n"
        "paths: {game_data: 'D:\\Drakmoor', empty: ''}\n"
        "looks_like: ['010', 'true', '1.5', 'null', '~', '-', '# no comment', ': colon', '  spaced  ']\n"
        "numbers: [0, -9223372036854775808, 9223372036854775807, 0.1, -1.5e-10, 3.0]\n"
        "flags: [yes, off, ~]\n"
        "text: \"line\\nbreak \\u00e9 \\u2028 \\x85 \\t\\\"q\\\" \\\\ \\x7f \\U0001F600\"\n"
        "\"odd key\": {\"1\": one, \"-x\": 2, \"\": empty}\n"
        "nested: [[], {}, [{a: [1, {b: []}]}]]\n"
        "dup: 1\n"
        "dup: 2\n";
    ASSERT_EQ(Load(text), 1);
    const std::string tree = describe(KelvoConfigFile_Root(doc));
    const std::string emitted = Emit(doc);
    ASSERT_EQ(Load(emitted), 1) << emitted;
    EXPECT_EQ(describe(KelvoConfigFile_Root(doc)), tree) << emitted;
    // Emitting again gives the same bytes, so loading and saving repeatedly does not make the file
    // drift.
    EXPECT_EQ(Emit(doc), emitted);
}

// A small file whose aliases name the same values again and again: saved back, it holds the
// values once and the copies as aliases, so it stays about the size it was, and reads back the
// same tree. A copy that was changed is written whole.
TEST_F(ConfigFileTest, AliasesAreSavedAsAliasesNotBuiltOut)
{
    // Two levels of ten: a hundred copies of the profile, far more built out than the file holds
    // (and within what the reader builds out for a file of its size).
    std::string laughs =
        "version: 1\n"
        "profile: &p0 {yaw: {source: x, invert: false, deadzone: 0.15}, pitch: {source: y, invert: true}, "
        "buttons: [fire, target, \"next weapon\", none], name: &n \"a profile\"}\n";
    // `l1` names the profile ten times and `l2` names `l1` ten times. With the original, these 110
    // copies and the two under `profiles`, the tree holds the profile 113 times.
    for (int level = 1; level <= 2; level++) {
        std::string name = "p" + std::to_string(level), below = "*p" + std::to_string(level - 1);
        laughs += "l" + std::to_string(level) + ": &" + name + " [" + below;
        for (int i = 1; i < 10; i++) laughs += ", " + below;
        laughs += "]\n";
    }
    // `again` refers to an anchor inside the profile, so an alias to a part of a shared value is
    // covered as well.
    laughs += "again: *n\nprofiles: {gamepad: *p0, joystick: *p0}\n";
    struct Case {
        const char *what;
        const char *key;  // changed before saving, or null
        const char *value;
    } cases[] = {
        {"saved unchanged", nullptr, nullptr},
        {"a new key", "paths.game_data", "/games/drakmoor"},
        {"one copy changed", "profiles.joystick.yaw.deadzone", "wide"},
        {"the first copy changed", "profile.name", "renamed"},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(Load(laughs), 1) << c.what;
        KelvoConfigError error;
        if (c.key) {
            ASSERT_EQ(KelvoConfigFile_SetString(doc, c.key, c.value, &error), 1) << c.what;
        }
        const std::string tree = describe(KelvoConfigFile_Root(doc));
        // Guards the premise of the test. If the aliases were not built out in memory, the small
        // file checked below would prove nothing.
        ASSERT_GT(tree.size(), 20 * laughs.size()) << "the aliases are built out in memory";
        // The document is saved under the path it was loaded from, so doc.yaml is overwritten and
        // HostFile reads the new text.
        ASSERT_EQ(KelvoConfigFile_SaveYaml(&vfs, doc, &error), 1) << c.what << ": " << error.message;
        const std::string written = HostFile("doc.yaml");
        EXPECT_LT(written.size(), 2 * laughs.size()) << c.what << ":\n" << written;
        ASSERT_EQ(Load(written, &error), 1) << c.what << ": " << error.message << "\n" << written;
        EXPECT_EQ(describe(KelvoConfigFile_Root(doc)), tree) << c.what << ":\n" << written;
        EXPECT_LE(Emit(doc).size(), written.size()) << c.what << ": saving again writes no more";
    }
}

TEST_F(ConfigFileTest, KeysPastTheReadersSimpleKeyLimitAreWrittenExplicitly)
{
    // The reader takes a key written plain or quoted only within 1,024 characters; the smallest
    // documents that once emitted text it refused are keys just past that, once escaped.
    const std::string tabs(600, '\t'), long_plain(1100, 'k');
    // The tabs stand raw in the source, so that key is 602 characters when read and passes the
    // limit. Written back, each tab takes two characters: 1,200 plus two quotes. The other long
    // keys use the "? " form, which the limit does not cover.
    const struct {
        const char *what;
        std::string text;
    } cases[] = {
        {"600 tabs, 1,202 characters once escaped", "\"" + std::string(600, '\t') + "\": 1\n"},
        {"a key of 1,100 letters", "? \"" + long_plain + "\"\n: [1, {b: 2}]\n"},
        {"a long key inside a sequence item", "- ? \"" + long_plain + "\"\n  : {c: []}\n"},
        {"a key of 1,000 bytes stays simple", std::string(1000, 'j') + ": x\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Load(c.text), 1);
        const std::string tree = describe(KelvoConfigFile_Root(doc));
        const std::string emitted = Emit(doc);
        KelvoConfigError error;
        ASSERT_EQ(Load(emitted, &error), 1) << error.message;
        EXPECT_EQ(describe(KelvoConfigFile_Root(doc)), tree);
        EXPECT_EQ(Emit(doc), emitted);
    }
    // The same kind of key without "? " is refused when read, which shows that the limit the
    // emitter works around is real.
    ASSERT_EQ(Load(std::string(1030, 'j') + ": x\n"), 0) << "past the reader's limit as written";
}

TEST_F(ConfigFileTest, AliasesAreBuiltOutOnlyToAMultipleOfTheFileSize)
{
    // The smallest files that once took seconds to write back: one long string named again and
    // again, expanding to megabytes. A file is built out to 1 MB and 32 bytes for each of its
    // own; past that it is refused with its reason, and what loads emits fast.
    const struct {
        int levels;
        int loads;
    } cases[] = {{8, 0}, {4, 1}};
    // Each level names the one below four times. With 8 levels the last alone stands for 4^7 =
    // 16,384 copies of 700 letters, about 11 MB, far past the allowance. With 4 levels it is 64
    // copies, about 45 KB, and loads.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.levels);
        std::string text = "l0: &l0 \"" + std::string(700, 'x') + "\"\n";
        for (int level = 1; level < c.levels; ++level) {
            const std::string before = "*l" + std::to_string(level - 1);
            text += "l" + std::to_string(level) + ": &l" + std::to_string(level) + " [" + before + ", " + before +
                    ", " + before + ", " + before + "]\n";
        }
        LogCapture log;
        const uint64_t start = SDL_GetTicks();
        ASSERT_EQ(Load(text), c.loads);
        // Expects one message when the load is refused (1 - 0) and none when it succeeds (1 - 1).
        EXPECT_EQ(log.Count("YAML config would expand beyond"), 1 - c.loads);
        if (c.loads) {
            EXPECT_GT(describe(KelvoConfigFile_Root(doc)).size(), (size_t)64 * 700) << "4^3 copies of the string";
        }
        EXPECT_LT(SDL_GetTicks() - start, (uint64_t)(velmora_test::ScaledSeconds(2) * 1000));
    }
}

TEST_F(ConfigFileTest, SavingNeverReplacesTheFileWithTextThatWouldNotLoad)
{
    KelvoConfigError error;
    ASSERT_EQ(KelvoConfigFile_CreateMap(KELVO_VFS_ROOT_USER, "saved.yaml", &doc, &error), 1);
    ASSERT_EQ(KelvoConfigFile_SetInt(doc, "a", 1, &error), 1);
    // Puts a good file on disk first, so that there is something for the failed save below to
    // leave alone.
    ASSERT_EQ(KelvoConfigFile_SaveYaml(&vfs, doc, &error), 1);
    // A key path deeper than the reader's nesting limit: the text is written beside, does not
    // load back, and the saved file stays as it was.
    std::string deep = "d";
    // 131 steps in all. Setting the value works, because the nesting limit belongs to the reader
    // and not to the tree in memory.
    for (int i = 0; i < 130; ++i) deep += ".d";
    ASSERT_EQ(KelvoConfigFile_SetInt(doc, deep.c_str(), 2, &error), 1);
    LogCapture log;
    EXPECT_EQ(KelvoConfigFile_SaveYaml(&vfs, doc, &error), 0);
    EXPECT_EQ(error.code, 7);
    EXPECT_STREQ(error.message, "could not serialize configuration document: the text would not load back as saved");
    EXPECT_EQ(HostFile("saved.yaml"), "a: 1\n");
    // Neither the trial text nor its own temporary file may stay behind after the refusal.
    EXPECT_FALSE(std::filesystem::exists(dir.Join("saved.yaml.saving")));
    EXPECT_FALSE(std::filesystem::exists(dir.Join("saved.yaml.saving.tmp")));
}

TEST_F(ConfigFileTest, SavingIsAtomicAndRefusesTheResourceRoot)
{
    KelvoConfigError error;
    ASSERT_EQ(KelvoConfigFile_CreateMap(KELVO_VFS_ROOT_USER, "saved.yaml", &doc, &error), 1);
    ASSERT_EQ(KelvoConfigFile_SetInt(doc, "a", 1, &error), 1);
    ASSERT_EQ(KelvoConfigFile_SaveYaml(&vfs, doc, &error), 1);
    EXPECT_EQ(HostFile("saved.yaml"), "a: 1\n");
    EXPECT_FALSE(std::filesystem::exists(dir.Join("saved.yaml.tmp")));

    // Text that no YAML document can hold is refused before anything is written.
    ASSERT_EQ(KelvoConfigFile_SetString(doc, "bad", "\xff\xfe", &error), 1);
    // The bytes FF FE are not valid UTF-8. Setting them was accepted, so it is the save that
    // reports the problem.
    EXPECT_EQ(KelvoConfigFile_SaveYaml(&vfs, doc, &error), 0);
    EXPECT_EQ(error.code, 7);
    EXPECT_STREQ(error.message, "could not serialize configuration document");
    EXPECT_EQ(HostFile("saved.yaml"), "a: 1\n");

    KelvoConfigFile *shipped = nullptr;
    ASSERT_EQ(KelvoConfigFile_CreateMap(KELVO_VFS_ROOT_RESOURCES, "ro.yaml", &shipped, &error), 1);
    // Refused because of the document's root. All roots share one directory in this fixture, so a
    // file written by mistake would be found by the check below.
    EXPECT_EQ(KelvoConfigFile_SaveYaml(&vfs, shipped, &error), 0);
    EXPECT_EQ(error.code, 5);
    EXPECT_STREQ(error.message, "invalid configuration save arguments");
    EXPECT_FALSE(std::filesystem::exists(dir.Join("ro.yaml")));
    KelvoConfigFile_Destroy(shipped);
}

}  // namespace
