/*
 * Checks how craft definitions become technical figures, how the descriptive texts in specdesc.txt
 * are read, and how the figures pass through the spec.rci cache. The tests write into the global
 * model tables, build a record and compare it with values worked out by hand. The file tests put a
 * virtual file system over a temporary folder, run the loader or writer, then look at globals, log
 * messages or bytes. Tables, names, ship list and file system are shared by the whole process, so
 * the fixtures give them back on exit.
 */
#include "rooms/tech_library.h"

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "combat_sim/craft_stats_cache.h"
#include "combat_sim/mission_setup.h"
#include "flight/fe_disk_io.h"
#include "formats/file_tree.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "gamedata/object_type.h"
#include "gamedata/ship_list.h"
#include "host/runtime/file_io.h"
#include "platform/kelvo.h"
#include "support/test_support.h"

namespace {

// The model tables as the tests set them, put back afterwards.
class CraftTables : public ::testing::Test {
   protected:
    void SetUp() override
    {
        // The byte counts come from the copies, so the three array sizes must match those of the
        // global tables. The copy is shallow: a pointer in a row, such as long_name, is kept as a
        // pointer and not as text.
        memcpy(saved_types_, g_objectTypeTables, sizeof saved_types_);
        memcpy(saved_entries_, g_modelTypeTable, sizeof saved_entries_);
        memcpy(saved_defs_, g_modelDefs, sizeof saved_defs_);
    }
    void TearDown() override
    {
        memcpy(g_objectTypeTables, saved_types_, sizeof saved_types_);
        memcpy(g_modelTypeTable, saved_entries_, sizeof saved_entries_);
        memcpy(g_modelDefs, saved_defs_, sizeof saved_defs_);
    }
    // Craft type `craft` shows model type `model` of class `cls` with definition row `row`.
    static ModelDef *Craft(int32_t craft, int32_t model, int32_t cls, int32_t row)
    {
        // Links the tables in the order a lookup follows them. Craft(30, 40, 0, 100) makes craft
        // 30 lead to model type 40, and that to class 0 and row 100.
        g_objectTypeTables[craft] = (uint16_t)model;
        g_modelTypeTable[model].type_class = (uint8_t)cls;
        g_modelTypeTable[model].model_def = (uint16_t)row;
        ModelDef *d = &g_modelDefs[row];
        // With the row cleared, a test sets just the fields it is about and the rest count as
        // zero. The returned pointer goes into the global table, so a later write through it takes
        // effect at the next Build.
        memset(d, 0, sizeof *d);
        return d;
    }
    static CraftTechStats Build(int32_t craft, int *result)
    {
        CraftTechStats s;
        // Zeroed so that a build which stops early shows zeros in the fields it did not reach.
        // CraftWithoutDefinitionAndLongNames relies on this for the speed.
        memset(&s, 0, sizeof s);
        s.craftType = craft;
        *result = BuildCraftTechStats(&s);
        return s;
    }

    uint16_t saved_types_[CRAFT_TYPE_COUNT];
    ModelTypeEntry saved_entries_[MODEL_TYPE_COUNT];
    ModelDef saved_defs_[MODEL_DEF_COUNT];
};

TEST_F(CraftTables, FiguresComeFromTheDefinitionScaledAndRounded)
{
    // Craft type, model type, class and row are four different numbers, so an index used on the
    // wrong table would show up.
    ModelDef *d = Craft(30, 40, 0, 100);
    d->speed = 100;          // 44.4 -> 44
    d->acceleration = 9;     // 3.99999 -> 4
    d->turnRates[0] = 1000;  // 1,912 x 0.00523 = 10.003 -> 10
    d->turnRates[1] = 912;
    d->shield_flag = 1;
    // Shield strength is divided by 50 and hull strength by 105, and the fraction is cut off:
    // -1049 / 50 = -20.98 gives -20. Acceleration is rounded to the nearest instead.
    d->shield_strength = -1049;  // toward zero: -20
    d->hull_strength = 2204;     // 20.99 -> 20
    // The weapon type decides which sum a group joins: 280 and 282 add up to 2 + 1 = 3 primary
    // guns, 284 gives 3 secondary guns.
    d->group_weapon_type[0] = 280, d->group_count[0] = 2;
    d->group_weapon_type[1] = 282, d->group_count[1] = 1;
    d->group_weapon_type[2] = 284, d->group_count[2] = 3;
    // Warheads are racks times load, 2 x 4 = 8. The second launcher would add 5 x 9 = 45 if its
    // type of 0 were not checked.
    d->launcherType[0] = 287, d->launcherRacks[0] = 2, d->launcherLoad[0] = 4;
    d->launcherType[1] = 0, d->launcherRacks[1] = 5, d->launcherLoad[1] = 9;  // no launcher: not counted
    // The extents are stored unsigned but compared as signed. Read unsigned, -3000 would be 62536
    // and win; as it is, 100 is the largest, and shifted left by 2 it gives 400.
    d->scaledSize[0] = 100, d->scaledSize[1] = (uint16_t)-3000, d->scaledSize[2] = 50;
    d->scaleShift = 0x22;  // the low five bits: 2
    int ok;
    CraftTechStats s = Build(30, &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(s.craftType, 30);
    EXPECT_EQ(s.modelClass, 0);
    EXPECT_EQ(s.speed, 44);
    EXPECT_EQ(s.acceleration, 4);
    EXPECT_EQ(s.turnRate, 10);
    EXPECT_EQ(s.primaryGuns, 3);
    EXPECT_EQ(s.secondaryGuns, 3);
    EXPECT_EQ(s.warheads, 8);
    EXPECT_EQ(s.shield, -20);
    EXPECT_EQ(s.hull, 20);
    EXPECT_EQ(s.size, 9) << "the largest signed extent, 400 units";
    // The rating is asked for by model type 40, not by craft type 30.
    EXPECT_EQ(s.combatRating, ComputeCraftCombatRating(40));

    // The strength is still -1049 here, so the zero comes from the flag alone.
    d->shield_flag = 0;
    // 4026531840 / 105 = 38347922, which fits an int32_t. A signed read would give a negative
    // hull.
    d->hull_strength = (int32_t)0xF0000000u;  // read unsigned
    s = Build(30, &ok);
    EXPECT_EQ(s.shield, 0) << "no shield generator";
    EXPECT_EQ(s.hull, (int32_t)(0xF0000000u / 105));
}

TEST_F(CraftTables, ClassesScaleShieldAndHull)
{
    const struct {
        int32_t cls, factor;
    } cases[] = {{0, 1}, {1, 1}, {3, 4}, {4, 16}, {5, 16}, {6, 1}, {8, 1}, {17, 4}, {21, 1}};
    // Both strengths come to 10 before scaling, so the expected value is ten times the factor:
    // class 4 shows 160 for shield and hull. Craft clears the row on each pass, so nothing carries
    // over from the class before.
    for (const auto &c : cases) {
        ModelDef *d = Craft(31, 41, c.cls, 101);
        d->shield_flag = 1;
        d->shield_strength = 500;  // 10
        d->hull_strength = 1050;   // 10
        int ok;
        CraftTechStats s = Build(31, &ok);
        EXPECT_EQ(s.modelClass, c.cls);
        EXPECT_EQ(s.shield, 10 * c.factor) << "class " << c.cls;
        EXPECT_EQ(s.hull, 10 * c.factor) << "class " << c.cls;
    }
}

TEST_F(CraftTables, FourModelTypesHaveFixedWeapons)
{
    const struct {
        int32_t model, primary, secondary, warheads;
    } cases[] = {
        {8, 4, 0, 8},  {13, 2, 0, 8}, {14, 2, 0, 6},  // 14 and 15 keep the launchers' warheads
        {15, 2, 2, 6}, {16, 7, 5, 6},                 // any other type counts its slots
    };
    for (const auto &c : cases) {
        // Each case gets the same slots: 7 primary guns, 5 secondary guns and 3 x 2 = 6 warheads.
        // A different number in the table is therefore a fixed one, and model type 16, which
        // returns 7, 5 and 6, is the control.
        ModelDef *d = Craft(c.model, c.model, 0, 102);
        d->group_weapon_type[0] = 280, d->group_count[0] = 7;
        d->group_weapon_type[1] = 284, d->group_count[1] = 5;
        d->launcherType[1] = 290, d->launcherRacks[1] = 3, d->launcherLoad[1] = 2;
        int ok;
        CraftTechStats s = Build(c.model, &ok);
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(s.primaryGuns, c.primary) << "model type " << c.model;
        EXPECT_EQ(s.secondaryGuns, c.secondary) << "model type " << c.model;
        EXPECT_EQ(s.warheads, c.warheads) << "model type " << c.model;
    }
}

TEST_F(CraftTables, CraftWithoutDefinitionAndLongNames)
{
    Craft(32, 42, 7, 103);
    // The value 0xFFFF stands for no definition, so the row that Craft has just prepared can no
    // longer be reached from model type 42.
    g_modelTypeTable[42].model_def = 0xFFFF;
    int ok;
    CraftTechStats s = Build(32, &ok);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(s.modelClass, 7) << "the class is stored before the definition is looked at";
    EXPECT_EQ(s.speed, 0);
    EXPECT_EQ(GetCraftTypeModelLongName(32), nullptr);

    g_objectTypeTables[33] = 600;  // beyond the model types: the record is left alone
    CraftTechStats untouched;
    memset(&untouched, 0, sizeof untouched);
    untouched.craftType = 33;
    // A marker: it would be lost if the class were written before the model type is checked
    // against the table's size.
    untouched.modelClass = 99;
    EXPECT_EQ(BuildCraftTechStats(&untouched), 0);
    EXPECT_EQ(untouched.modelClass, 99);
    EXPECT_EQ(GetCraftTypeModelLongName(33), nullptr);
    untouched.craftType = CRAFT_TYPE_COUNT;  // beyond the craft table
    EXPECT_EQ(BuildCraftTechStats(&untouched), 0);
    EXPECT_EQ(GetCraftTypeModelLongName(-1), nullptr);

    // Craft clears long_name to null, and the answer for that is "NA". A null answer is what craft
    // 32, 33 and -1 got, which have no definition to ask.
    ModelDef *d = Craft(34, 44, 0, 104);
    EXPECT_STREQ(GetCraftTypeModelLongName(34), "NA");
    d->long_name = "Assault Gunboat";
    EXPECT_STREQ(GetCraftTypeModelLongName(34), "Assault Gunboat");
}

TEST(CraftClassText, ColonWordsAreHighlightedAndTheTextIsCut)
{
    const std::string w124(124, 'w'), w125(125, 'w'), w130(130, 'x');
    // The wrapping happens at the colon, not at the end of the word. In "a:b: c" the first colon
    // makes "\4a:\1"; no space follows, so "b:" joins the same word and the second colon wraps all
    // of it again.
    const struct {
        std::string line, text;
    } cases[] = {
        {"word: a b", "\4word:\1 a b"},
        {"Class: Heavy fighter", "\4Class:\1 Heavy fighter"},
        {"a:b: c", "\4\4a:\1b:\1 c"},             // a second colon wraps the word again
        {" lead", " lead"},                       // an empty first word
        {w124 + ":", "\4" + w124.substr(0, 62)},  // taken (the word is 124 long), then cut at 63
        {w125 + ":z", w125.substr(0, 63)},        // dropped at 125: the word goes on
        {w130, w130.substr(0, 63)},
        {"", ""},
    };
    for (const auto &c : cases) {
        char out[TECH_SPEC_SHORT_TEXT_BYTES];
        // Filled with a letter so that a missing terminator would show as trailing q's.
        memset(out, 'q', sizeof out);
        TechLibrary_BuildClassText(c.line.c_str(), out, sizeof out);
        EXPECT_EQ(std::string(out), c.text) << c.line;
    }
    // A long word fills the text to its 63 characters.
    char big[TECH_SPEC_SHORT_TEXT_BYTES];
    // Space and word come to 127 characters, of which 63 fit beside the terminator.
    TechLibrary_BuildClassText((std::string(" ") + w124 + "ab").c_str(), big, sizeof big);
    EXPECT_EQ(strlen(big), 63u);
    // A short buffer still ends terminated.
    char small[4];
    // Four bytes hold three characters and the terminator. The \4 counts as one of the three, so
    // the highlight is opened but its closing \1 is cut off.
    TechLibrary_BuildClassText("word: a", small, sizeof small);
    EXPECT_EQ(std::string(small), "\4wo");
}

// "specdesc.txt" in a game-data folder of its own, read into the table.
class CraftTextFile : public ::testing::Test {
   protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir.Join("game"));
        ASSERT_TRUE(velmora_test::InitVfsWithUserFolder(&vfs, dir.Join("game"), dir.path()));
    }
    void TearDown() override
    {
        TechLibrary_FreeSpecTextTable();
        // File access goes back to Kelvo_GetVfs() before the fixture's own vfs is taken down, so
        // the file layer is not left with a dead object.
        File_SetVfs(Kelvo_GetVfs());
        KelvoVfs_DeinitInternal(&vfs);
    }
    void Write(const std::string &text)
    {
        ASSERT_TRUE(
            formats::WriteFile(dir.Join("game"), "specdesc.txt", std::vector<uint8_t>(text.begin(), text.end())));
    }
    // The five lines are the five fields of a row in file order: title, first detail, second
    // detail, description and class text.
    static std::string Entry(int i)
    {
        const std::string n = std::to_string(i);
        return "T" + n + "\nD" + n + "a\nD" + n + "b\nDesc " + n + "\nKind: " + n + "\n";
    }
    velmora_test::TempDir dir;
    KelvoVfs vfs = {};
};

TEST_F(CraftTextFile, FieldsSkipCommentsAndLineEnds)
{
    // Each string is longer than its field, which keeps 63 characters of a title or detail and 255
    // of a description.
    const std::string desc300(300, 'd'), title80(80, 't'), huge(3000, 'h');
    // Entry 0 mixes both kinds of line end and has comment lines before and between its fields. If
    // one of them counted as a field, everything after it would shift by one.
    std::string text = "// tech library texts\r\n" + title80 + "\r\nfirst\n// between fields\nsecond\r\n" + desc300 +
                       "\nSize: large\n";
    text += "!NOKEY!Fallback title\n" + huge + "\nafter huge\nd\nc\n";  // a huge line is one line
    for (int i = 2; i < TECH_SPEC_TEXT_ENTRIES; i++) text += Entry(i);
    Write(text);
    velmora_test::LogCapture log;
    TechLibrary_LoadSpecTextTable();
    ASSERT_NE(g_techLibrarySpecTextTable, nullptr);
    EXPECT_EQ(log.Count("Short tech library", SDL_LOG_PRIORITY_ERROR), 0);
    const TechSpecTextEntry *e = &g_techLibrarySpecTextTable[0];
    EXPECT_EQ(std::string(e->title), title80.substr(0, 63));
    EXPECT_STREQ(e->firstDetail, "first");
    EXPECT_STREQ(e->secondDetail, "second");
    EXPECT_EQ(std::string(e->description), desc300.substr(0, 255));
    EXPECT_STREQ(e->classText, "\4Size:\1 large");
    e = &g_techLibrarySpecTextTable[1];
    EXPECT_STREQ(e->title, "Fallback title") << "resolved through the dictionary";
    EXPECT_EQ(std::string(e->firstDetail), huge.substr(0, 63));
    EXPECT_STREQ(e->secondDetail, "after huge");
    EXPECT_STREQ(g_techLibrarySpecTextTable[255].title, "T255");
    // Texts are asked for by a number one above the row: 256 gives row 255. Zero gives row 0 and
    // not the place before the table, and 257 is past the end.
    EXPECT_EQ(TechLibrary_GetSpecText(256), &g_techLibrarySpecTextTable[255]);
    EXPECT_EQ(TechLibrary_GetSpecText(0), &g_techLibrarySpecTextTable[0]);
    EXPECT_EQ(TechLibrary_GetSpecText(257), nullptr);
}

TEST_F(CraftTextFile, ShortFileKeepsWhatWasReadAndLogsWhere)
{
    std::string text;
    // Ten whole entries and two fields of the eleventh. Reading stops at entry 10 field 2, both
    // counted from 0.
    for (int i = 0; i < 10; i++) text += Entry(i);
    text += "T10\nD10a\n";
    Write(text);
    velmora_test::LogCapture log;
    TechLibrary_LoadSpecTextTable();
    ASSERT_NE(g_techLibrarySpecTextTable, nullptr);
    EXPECT_EQ(
        log.Count("Short tech library spec text table 'specdesc.txt' at entry 10 field 2", SDL_LOG_PRIORITY_ERROR), 1);
    EXPECT_STREQ(g_techLibrarySpecTextTable[9].classText, "\4Kind:\1 9");
    EXPECT_STREQ(g_techLibrarySpecTextTable[10].title, "T10");
    EXPECT_STREQ(g_techLibrarySpecTextTable[10].firstDetail, "D10a");
    EXPECT_STREQ(g_techLibrarySpecTextTable[10].secondDetail, "");
    EXPECT_STREQ(g_techLibrarySpecTextTable[11].title, "");

    // A second load replaces the table; a missing file leaves the one there and says so.
    Write("");
    TechLibrary_LoadSpecTextTable();
    ASSERT_NE(g_techLibrarySpecTextTable, nullptr);
    EXPECT_STREQ(g_techLibrarySpecTextTable[0].title, "");
    EXPECT_EQ(log.Count("at entry 0 field 0", SDL_LOG_PRIORITY_ERROR), 1);
    // Freed beforehand, so the null pointer after the failed load shows that no table was made.
    TechLibrary_FreeSpecTextTable();
    ASSERT_EQ(File_Remove(0, "specdesc.txt"), 0);
    TechLibrary_LoadSpecTextTable();
    EXPECT_EQ(g_techLibrarySpecTextTable, nullptr);
    EXPECT_EQ(log.Count("Failed to open tech library spec text table 'specdesc.txt'", SDL_LOG_PRIORITY_ERROR), 1);
}

// With no fixture here, the test installs its file system itself and at the end undoes it in the
// order CraftTextFile uses: texts, file access, vfs.
TEST(DemoCraftTexts, DemoDataCarriesTheTechLibraryTexts)
{
    velmora_test::TempDir dir;
    ASSERT_EQ(velmora_test::WriteDemoData(dir.Join("game")), 1);
    KelvoVfs vfs = {};
    ASSERT_TRUE(velmora_test::InitVfsWithUserFolder(&vfs, dir.Join("game"), dir.path()));
    KelvoVfs_SetRootOptions(&vfs, KELVO_VFS_ROOT_GAME_DATA, 1);
    velmora_test::LogCapture log;
    TechLibrary_LoadSpecTextTable();
    ASSERT_NE(g_techLibrarySpecTextTable, nullptr);
    // The search text is the part that the short-table and the failed-open messages share, so one
    // count rules out both.
    EXPECT_EQ(log.Count("tech library spec text table"), 0) << "all 256 entries are there";
    EXPECT_STREQ(g_techLibrarySpecTextTable[0].title, "Kestrel");
    EXPECT_STREQ(g_techLibrarySpecTextTable[0].classText, "\4Role:\1 Interceptor");
    EXPECT_EQ(strncmp(g_techLibrarySpecTextTable[0].description, "A light, quick fighter", 22), 0)
        << "the dictionary's fallback";
    EXPECT_STREQ(g_techLibrarySpecTextTable[4].title, "Bastion");
    EXPECT_STREQ(g_techLibrarySpecTextTable[6].title, "Warden");
    EXPECT_STREQ(g_techLibrarySpecTextTable[7].title, "");
    TechLibrary_FreeSpecTextTable();
    File_SetVfs(Kelvo_GetVfs());
    KelvoVfs_DeinitInternal(&vfs);
}

// The "spec.rci" writer over a ship list of the test's own and its reader in the combat simulator.
class CraftStatsFile : public CraftTables {
   protected:
    void SetUp() override
    {
        // The base saves the model tables first and gives them back last, so the changes made here
        // lie wholly between the two.
        CraftTables::SetUp();
        std::filesystem::create_directories(dir.Join("game"));
        std::filesystem::create_directories(dir.Join("user"));
        ASSERT_TRUE(velmora_test::InitVfsWithUserFolder(&vfs, dir.Join("game"), dir.Join("user")));
        saved_names_loaded_ = g_craftNamesLoaded;
        memcpy(saved_names_, g_craftModelNames, sizeof saved_names_);
        memset(ships_, 0, sizeof ships_);
        ShipList_Lend(ships_, 4, nullptr, &saved_list_);
        // Marked as loaded, with all names blank: a test then names just those model types that
        // should count as having a model file.
        g_craftNamesLoaded = 1;
        memset(g_craftModelNames, 0, sizeof g_craftModelNames);
    }
    void TearDown() override
    {
        CraftStatsCache_Free();
        ShipList_Restore(&saved_list_);
        g_craftNamesLoaded = saved_names_loaded_;
        memcpy(g_craftModelNames, saved_names_, sizeof saved_names_);
        File_SetVfs(Kelvo_GetVfs());
        KelvoVfs_DeinitInternal(&vfs);
        CraftTables::TearDown();
    }
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    std::vector<uint8_t> Read(const std::string &root, const std::string &name)
    {
        std::ifstream in(dir.Join(root) + "/" + name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static int32_t Le32(const std::vector<uint8_t> &b, size_t at)
    {
        // The bytes are widened to uint32_t before the shift, because a byte of 0x80 or more
        // shifted by 24 would not fit a signed int.
        return (int32_t)((uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 |
                         (uint32_t)b[at + 3] << 24);
    }

    velmora_test::TempDir dir;
    KelvoVfs vfs = {};
    ShipListEntry ships_[4];
    ShipListSaved saved_list_ = {};
    uint8_t saved_names_loaded_;
    char saved_names_[FEDISKIO_CRAFT_NAMES][FEDISKIO_CRAFT_NAME_BYTES];
};

TEST_F(CraftStatsFile, OneRecordPerShipListEntryLittleEndian)
{
    ModelDef *d = Craft(20, 50, 4, 110);
    d->speed = 900;  // 400
    d->shield_flag = 1, d->shield_strength = 1000;
    Craft(21, 51, 0, 111)->speed = 45;
    // Entry 0 gets no record, so four entries give three, in list order and not by type.
    ships_[1].type = 20, ships_[2].type = 22, ships_[3].type = 21;  // 22 has no model file
    strcpy(g_craftModelNames[50], "Gunboat.opt");
    strcpy(g_craftModelNames[51], "Shuttle.opt");
    // Model type 52 keeps its blank name, and that is what leaves craft 22 without a model file.
    g_objectTypeTables[22] = 52;
    ASSERT_EQ(TechLibrary_GenerateCraftSpecCache(), 1);
    const std::vector<uint8_t> b = Read("user", "spec.rci");
    ASSERT_EQ(b.size(), 3u * 48);
    // An offset is the field's number times 4: 0 craft type, 4 class, 8 speed, 32 shield. The
    // third record starts at 2 x 48 = 96.
    EXPECT_EQ(Le32(b, 0), 20);
    EXPECT_EQ(Le32(b, 4), 4);
    EXPECT_EQ(Le32(b, 8), 400);
    EXPECT_EQ(Le32(b, 32), 320) << "20 x 16 for class 4";
    EXPECT_TRUE(std::equal(b.begin(), b.begin() + 48, b.begin() + 48)) << "no model file: the record as it stood";
    EXPECT_EQ(Le32(b, 96), 21);
    EXPECT_EQ(Le32(b, 104), 20);
    EXPECT_TRUE(Read("user", "spec.rci.tmp").empty()) << "the temporary file is renamed over the cache";
}

TEST_F(CraftStatsFile, ReaderTakesWholeRecordsAndComputesTheRest)
{
    Craft(23, 53, 0, 112)->speed = 9;  // 4
    std::vector<uint8_t> file(100, 0);
    // Both records claim type 7 but have speeds 11 and 21 in field 2, so the lookup shows which
    // one it takes. Field 9 is the hull: -1 is stored as four bytes of 0xFF and must come back
    // signed.
    const int32_t first[12] = {7, 1, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    const int32_t second[12] = {7, 2, 21, 0, 0, 0, 0, 0, 0, -1, 0, 0};
    for (int k = 0; k < 12; k++)
        for (int i = 0; i < 4; i++) {
            file[4 * k + i] = (uint8_t)((uint32_t)first[k] >> (8 * i));
            file[48 + 4 * k + i] = (uint8_t)((uint32_t)second[k] >> (8 * i));
        }
    file[96] = 23;  // the last 4 bytes are no record
    ASSERT_TRUE(formats::WriteFile(dir.Join("game"), "spec.rci", file));
    ASSERT_EQ(CraftStatsCache_Load(), 1);
    EXPECT_EQ(g_cachedCraftTechStatsCount, 2);
    EXPECT_EQ(g_cachedCraftTechStats[1].hull, -1);
    CraftTechStats s = {};
    s.craftType = 7;
    ASSERT_EQ(MissionSetup_GetCachedCraftTechStats(&s), 1);
    EXPECT_EQ(s.speed, 11) << "the first record of the type";
    s = {};
    s.craftType = 23;
    ASSERT_EQ(MissionSetup_GetCachedCraftTechStats(&s), 1);
    EXPECT_EQ(s.speed, 4) << "not in the file: computed";

    // One byte short of a record. The failed load also drops the earlier records, so the count
    // goes from 2 to 0.
    ASSERT_TRUE(formats::WriteFile(dir.Join("game"), "spec.rci", std::vector<uint8_t>(47, 1)));
    EXPECT_EQ(CraftStatsCache_Load(), 0);
    EXPECT_EQ(g_cachedCraftTechStatsCount, 0);
}

}  // namespace
