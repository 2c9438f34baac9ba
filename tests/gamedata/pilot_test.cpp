// Pilot files: lookup ignoring case, the creation numbering, safe saves and the command line.
#include <gtest/gtest.h>

#include <string.h>

#include <filesystem>
#include <string>

#include "combat_sim/mission_setup.h"
#include "frontend/pilot_session.h"
#include "gamedata/gamedata_files.h"
#include "gamedata/pilot.h"
#include "gamedata/ship_list.h"
#include "host/qor_options.h"
#include "options/game_config.h"

namespace {

// Builds the bytes of a pilot file: the name at the start, zeros behind it and a marker at byte
// 1000, by which a test can tell whose record was loaded. A size smaller than the name cuts the
// name off.
std::string PilotFile(const std::string &name, uint8_t marker = 0, size_t size = PILOT_RECORD_BYTES)
{
    std::string bytes(size, '\0');
    memcpy(&bytes[0], name.data(), name.size() < size ? name.size() : size);
    if (size > 1000) bytes[1000] = (char)marker;
    return bytes;
}

// The name ends at the first zero byte, so going through c_str drops the rest of the record.
std::string StoredName(const std::string &file) { return std::string(file.c_str()); }

// The loaded record and the configuration are globals, so both are cleared before each test. The
// ship list is freed afterwards because some tests load one.
class Pilot : public ::testing::Test {
   protected:
    void SetUp() override
    {
        memset(&g_pilotData, 0, sizeof g_pilotData);
        g_gameConfig = GameConfig{};
    }
    void TearDown() override { ShipList_Free(); }
    velmora_test::GameDataFolder data;
};

TEST_F(Pilot, FindIgnoresCaseAndSetsTheTitle)
{
    data.Write("user/Alice0.plt", PilotFile("Alice", 11));
    data.Write("user/Bob0.plt", PilotFile("Bob", 22));
    ASSERT_EQ(Pilot_FindAndLoadByName("ALICE"), 1);
    EXPECT_EQ(g_pilotData.bytes[1000], 11);
    // The title is the pilot's name followed directly by the default text, and it is stored in two
    // places.
    EXPECT_STREQ((const char *)g_pilotData.bytes + PILOT_OFFSET_TITLE, "AliceNo text.");
    EXPECT_STREQ((const char *)g_pilotData.bytes + PILOT_OFFSET_TITLE_COPY, "AliceNo text.");
    EXPECT_EQ(Pilot_FindAndLoadByName("Carol"), 0);
    EXPECT_EQ(Pilot_FindAndLoadByName(""), 0);
    EXPECT_EQ(g_pilotData.bytes[1000], 11) << "a failed lookup keeps the record";
}

// The files Bob0 and Bob1 exist, so the new pilot gets number 2. The later save looks at the names
// stored inside the files: Bob0 belongs to Carol and is passed over, while Bob1 holds "bob", which
// matches ignoring case, and receives the record. Bob2 keeps its first contents, which is why its
// known craft flag is still 0.
TEST_F(Pilot, CreateTakesTheNextNumberAndSavesToTheFirstFileWithTheName)
{
    data.Write("shiplist.txt",
               "Kite,Fighter,Flyable,Known,Skirmish,a,b,c,d,1,2,3,4\n"
               "Barge,Freighter/Heavy Transport,No,Unknown,No,a,b,c,d,1,2,3,5\n");
    ASSERT_EQ(ShipList_Load(), 1);
    data.Write("user/Bob0.plt", PilotFile("Carol"));
    data.Write("user/Bob1.plt", PilotFile("bob", 5));
    ASSERT_EQ(Pilot_CreateNew("Bob"), 1);
    ASSERT_TRUE(data.Exists("user/Bob2.plt"));
    EXPECT_EQ(data.Read("user/Bob2.plt").size(), (size_t)PILOT_RECORD_BYTES);
    std::string saved = data.Read("user/Bob1.plt");
    ASSERT_EQ(saved.size(), (size_t)PILOT_RECORD_BYTES);
    EXPECT_EQ(StoredName(saved), "Bob");
    EXPECT_EQ(saved[PILOT_OFFSET_KNOWN_CRAFT + 1], 1) << "known craft reach the saved file";
    EXPECT_EQ(saved[PILOT_OFFSET_KNOWN_CRAFT + 2], 0);
    EXPECT_EQ(data.Read("user/Bob2.plt")[PILOT_OFFSET_KNOWN_CRAFT + 1], 0);
    EXPECT_EQ(StoredName(data.Read("user/Bob0.plt")), "Carol") << "another pilot's file is untouched";
    EXPECT_EQ(Pilot_GetInt(&g_pilotData, PILOT_OFFSET_RANK), 2);
    EXPECT_EQ(Pilot_GetInt(&g_pilotData, PILOT_OFFSET_SKIPS_LEFT), 3);
    // The temporary file used while saving must be gone after a successful save.
    EXPECT_FALSE(data.Exists("user/Bob1.plt.tmp"));
}

// A folder occupies the name just as a file would, so creation has to move on to number 1 and not
// remove the folder or fail.
TEST_F(Pilot, AFolderWithThePilotFilesNameIsTheUsersAndIsLeftAsItIs)
{
    std::filesystem::create_directories(data.Path("user/Nova0.plt"));
    velmora_test::LogCapture log;
    ASSERT_EQ(Pilot_CreateNew("Nova"), 1);
    EXPECT_TRUE(std::filesystem::is_directory(data.Path("user/Nova0.plt"))) << "the user's folder stays";
    EXPECT_EQ(StoredName(data.Read("user/Nova1.plt")), "Nova") << "the pilot takes the next name";
    EXPECT_GE(log.Count("Nova0.plt", SDL_LOG_PRIORITY_WARN), 1) << "the log names what holds the name";
}

TEST_F(Pilot, SaveNeverOverwritesAnotherPilot)
{
    data.Write("user/Dana0.plt", PilotFile("Someone"));
    // Five bytes, so that the terminating zero is copied too.
    memcpy(g_pilotData.bytes, "Dana", 5);
    ASSERT_EQ(Pilot_Save(0), 1);
    EXPECT_EQ(StoredName(data.Read("user/Dana0.plt")), "Someone");
    EXPECT_EQ(StoredName(data.Read("user/Dana1.plt")), "Dana");
    memset(&g_pilotData, 0, sizeof g_pilotData);
    EXPECT_EQ(Pilot_Save(0), 0) << "a record without a name is not saved";
}

TEST_F(Pilot, SaveUnderAFreshNameWritesNameZero)
{
    memcpy(g_pilotData.bytes, "Eve", 4);
    ASSERT_EQ(Pilot_Save(0), 1);
    EXPECT_EQ(StoredName(data.Read("user/Eve0.plt")), "Eve");
    // With argument 1 the record goes to a fixed temporary name instead of the pilot's own file.
    ASSERT_EQ(Pilot_Save(1), 1);
    EXPECT_TRUE(data.Exists("user/__temp__.tmp"));
}

// Characters that could form a path become underscores in the file name, one for one: the two dots
// and the slash of "../evil" give three. The name inside the record keeps them, so display and
// lookup still see what was typed.
TEST_F(Pilot, NamesNeverLeaveTheUserFolder)
{
    const char *names[] = {"../evil", "a/b", "c\\d", "e:f"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Pilot_CreateNew(name), 1);
        EXPECT_STREQ((const char *)g_pilotData.bytes, name) << "the stored name stays as typed";
    }
    EXPECT_TRUE(data.Exists("user/___evil0.plt"));
    EXPECT_TRUE(data.Exists("user/a_b0.plt"));
    EXPECT_TRUE(data.Exists("user/c_d0.plt"));
    EXPECT_TRUE(data.Exists("user/e_f0.plt"));
    EXPECT_FALSE(data.Exists("evil0.plt"));
}

// The missing end of the record reads as zeros. Saving is refused because the file that matches by
// name is shorter than a record, and writing over it would destroy the bytes the user still has.
TEST_F(Pilot, ShortFileLoadsButIsNotSavedOverItself)
{
    velmora_test::LogCapture log;
    data.Write("user/Finn0.plt", PilotFile("Finn", 9, 2000));
    ASSERT_EQ(Pilot_FindAndLoadByName("finn"), 1);
    EXPECT_EQ(g_pilotData.bytes[1000], 9);
    EXPECT_EQ(g_pilotData.bytes[5000], 0);
    EXPECT_EQ(Pilot_Save(0), 0);
    EXPECT_EQ(data.Read("user/Finn0.plt").size(), 2000u);
    EXPECT_GE(log.Count("Finn0.plt"), 1);
}

// A damaged pilot file gets a warning naming it, and the user's bytes stay whole: in place when
// the pilot still loads (and is then never saved over), beside as ".bad" when the name can no
// longer be read and a new pilot of that name is created, as the front end does.
TEST_F(Pilot, DamagedFilesAreNamedAndKept)
{
    struct Case {
        const char *what;
        const char *name;
        size_t size;  // of the whole file, kept
        int flip;     // a name byte turned into a control byte, or -1
        bool loads;   // still found by its name
    } cases[] = {
        {"zero-length", "Gwen", 0, -1, false},
        {"cut in half", "Hal", PILOT_RECORD_BYTES / 2, -1, true},
        {"cut inside the name", "Ivo", 2, -1, false},
        {"a name byte flipped", "Jun", PILOT_RECORD_BYTES, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = PilotFile(c.name, 7).substr(0, c.size);
        // Turns the letter u (0x75) into 0x15, a control byte that makes the stored name
        // unreadable.
        if (c.flip >= 0) bytes[(size_t)c.flip] ^= 0x60;
        const std::string file = std::string(c.name) + "0.plt";
        data.Write("user/" + file, bytes);
        velmora_test::LogCapture log;
        const int loaded = Pilot_FindAndLoadByName(c.name);
        EXPECT_EQ(loaded, c.loads ? 1 : 0);
        // A file that still loads must stay in place unchanged. The others are set aside whole,
        // which frees number 0 for the new pilot.
        if (loaded) {
            EXPECT_EQ(Pilot_Save(0), 0);
            EXPECT_EQ(data.Read("user/" + file), bytes) << "loaded but never written over";
        } else {
            ASSERT_EQ(Pilot_CreateNew(c.name), 1);
            EXPECT_EQ(data.Read("user/" + file + ".bad"), bytes) << "set aside whole";
            EXPECT_EQ(StoredName(data.Read("user/" + file)), c.name) << "the new pilot takes the freed number";
            EXPECT_EQ(log.Count("kept as '" + file + ".bad'", SDL_LOG_PRIORITY_WARN), 1);
        }
        EXPECT_GE(log.Count("pilot file '" + file + "'", SDL_LOG_PRIORITY_WARN), 1);
    }
    // A second damaged file of the name never replaces the first one set aside.
    data.Write("user/Gwen1.plt", "");
    data.Write("user/Gwen0.plt", "");
    // The lookup itself sets damaged files aside, without a new pilot being created. Gwen0.plt.bad
    // is taken since the loop above, so this one becomes .2.bad, while Gwen1 still finds its plain
    // .bad name free.
    EXPECT_EQ(Pilot_FindAndLoadByName("Gwen"), 0);
    EXPECT_EQ(data.Read("user/Gwen0.plt.bad"), "");
    EXPECT_TRUE(data.Exists("user/Gwen0.plt.2.bad"));
    EXPECT_TRUE(data.Exists("user/Gwen1.plt.bad"));
    EXPECT_FALSE(data.Exists("user/Gwen0.plt"));
}

// Two names unlock missions and craft, and one letter in another case gives an ordinary pilot. The
// ship list marks the craft as not known, so a known flag of 1 can come only from the unlocking.
TEST_F(Pilot, UnlockingNamesMatchExactCase)
{
    data.Write("missions/mission.lst", "0\nm0.vyx\nM0\n1\nm1.vyx\nM1\n");
    data.Write("shiplist.txt", "Kite,Fighter,Flyable,No,No,a,b,c,d,1,2,3,4\n");
    ASSERT_EQ(ShipList_Load(), 1);
    struct Case {
        const char *name;
        int unlocked, ranks;
    } cases[] = {{"wubmir", 1, 0}, {"GlimTrev", 1, 25}, {"glimtrev", 0, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Pilot_CreateNew(c.name), 1);
        // The record of mission 1, one record length behind that of mission 0.
        int32_t record = PILOT_OFFSET_MISSION_RECORDS + PILOT_MISSION_RECORD_BYTES;
        EXPECT_EQ(Pilot_GetInt(&g_pilotData, record), c.unlocked);
        EXPECT_EQ(Pilot_GetInt(&g_pilotData, record + 24), c.unlocked ? 50000 : 0);
        EXPECT_EQ(g_pilotData.bytes[PILOT_OFFSET_KNOWN_CRAFT + 1], c.unlocked);
        EXPECT_EQ(Pilot_GetInt(&g_pilotData, PILOT_OFFSET_RANK), c.ranks);
        EXPECT_EQ(Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CAMPAIGN_LIST_KIND), 4);
    }
}

TEST_F(Pilot, CommandLineTokens)
{
    // Both flags are set first, so the zero sum shows that parsing cleared them.
    g_optIsHost = g_optIsClient = 1;
    EXPECT_EQ(Pilot_ParseCommandLine("skipintro ishost"), 1);
    EXPECT_EQ(g_optIsHost + g_optIsClient, 0);
    EXPECT_FALSE(data.Exists("user/joiner0.plt"));

    EXPECT_EQ(Pilot_ParseCommandLine("\"p=joiner\" \"a=10.0.0.2\""), 1);
    // No file exists for this pilot, so the name asked for is not taken over. Another pilot is
    // made current instead, and the configuration and the loaded record must agree on who that is.
    EXPECT_STRNE(g_gameConfig.lastpilot, "joiner");
    EXPECT_NE(g_gameConfig.lastpilot[0], 0);
    EXPECT_STREQ(g_gameConfig.ipaddress, "10.0.0.2");
    EXPECT_EQ(g_gameConfig.networktype, 1);
    EXPECT_STREQ((const char *)g_pilotData.bytes, g_gameConfig.lastpilot);

    g_gameConfig = GameConfig{};
    EXPECT_EQ(Pilot_ParseCommandLine("\"n=AVeryLongPilotName\""), 1);
    // A pilot name is cut to 12 characters, and the file name is built from the cut form.
    EXPECT_STREQ(g_gameConfig.lastpilot, "AVeryLongPil");
    EXPECT_TRUE(data.Exists("user/AVeryLongPil0.plt"));
}

}  // namespace

// The record's one accessor reads and writes only whole fields inside the record: a field that
// would reach past either end reads 0 and is never written, so no byte around it changes.
TEST(PilotRecordField, OnlyWholeFieldsInsideTheRecord)
{
    static PilotRecord record;
    struct Case {
        int32_t offset;
        int inside;
    } cases[] = {
        {0, 1},
        {PILOT_OFFSET_TOUR_FLAG, 1},
        {PILOT_RECORD_BYTES - 4, 1},
        {PILOT_RECORD_BYTES - 3, 0},
        {PILOT_RECORD_BYTES, 0},
        {-1, 0},
        {-4, 0},
    };
    // None of the four value bytes equals the fill byte 0xA5, so counting the changed bytes gives
    // exactly the number written. A field at the record size minus 4 is the last that fits; one
    // byte later it would cross the end, and at -4 it would end just before the record begins.
    for (const Case &c : cases) {
        memset(record.bytes, 0xA5, sizeof record.bytes);
        Pilot_SetInt(&record, c.offset, 0x01020304);
        int changed = 0;
        for (int32_t i = 0; i < PILOT_RECORD_BYTES; i++) changed += record.bytes[i] != 0xA5;
        EXPECT_EQ(changed, c.inside ? 4 : 0) << "offset " << c.offset;
        EXPECT_EQ(Pilot_GetInt(&record, c.offset), c.inside ? 0x01020304 : 0) << "offset " << c.offset;
    }
}
