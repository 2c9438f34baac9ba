/*
 * Checks how the OPT alpha override database is read and how a mesh build applies it to a flight
 * model. The path under test starts at a YAML text in the resource root; the init call turns it
 * into a table of rules, or into one message, and the build then uses the table on a craft read
 * from the game data root. The loaded table and the outcome of the first init are state outside
 * the fixture, so a reset must come before another database can be read. Init has to come before a
 * build, and the fixture resets on both sides of a test so that no rules leak between tests.
 */
#include "remaster/flight/opt_mesh.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include <string>

#include "assets/flight_model.h"
#include "platform/vfs.h"
#include "support/test_support.h"

namespace {

// A file system over a private folder: game data in "data" (exact case), resources in "res".
class OptMeshTest : public ::testing::Test {
   protected:
    // The reset comes first because an earlier init in the same process would otherwise answer for
    // this test without reading its database.
    void SetUp() override
    {
        QorRemasterOptMesh_Reset();
        mkdir(dir.Join("data").c_str(), 0755);
        mkdir(dir.Join("res").c_str(), 0755);
        mkdir(dir.Join("res/remaster").c_str(), 0755);
        const std::string data = dir.Join("data"), res = dir.Join("res");
        // The description holds bare pointers into data and res, so both are named strings that
        // live past KelvoVfs_Init; the c_str() of a temporary would dangle by then.
        KelvoVfsDesc desc = {};
        desc.asset_root = data.c_str();
        desc.resource_root = res.c_str();
        desc.user_root = desc.spare_root = res.c_str();
        ASSERT_EQ(KelvoVfs_Init(&vfs, &desc), 1);
        // With no options on this root a name must match in case, so the lower-case "demofighter"
        // of the build test can only succeed through the retry with the upper-case name.
        KelvoVfs_SetRootOptions(&vfs, KELVO_VFS_ROOT_GAME_DATA, 0);
    }
    void TearDown() override
    {
        QorRemasterOptMesh_Reset();
        KelvoVfs_DeinitInternal(&vfs);
    }
    // Replaces the whole database. It takes effect at the next first init after a reset, not in
    // rules already loaded.
    void Database(const std::string &text)
    {
        FILE *f = fopen(dir.Join("res/remaster/opt_alpha_overrides.yaml").c_str(), "wb");
        ASSERT_TRUE(f);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    // Returns the message, empty on success, so that a test can compare it in one line. It also
    // checks that the return value and the message agree: 1 with an empty text, 0 with a filled
    // one.
    std::string Init()
    {
        // The buffer starts filled, so a success has to clear it; a success that left "untouched"
        // behind would break the agreement checked below.
        char error[256] = "untouched";
        const int ok = QorRemasterOptMesh_Init(&vfs, error, sizeof error);
        EXPECT_EQ(ok, error[0] == 0) << error;
        return error;
    }
    velmora_test::TempDir dir;
    KelvoVfs vfs = {};
};

// Gives one list item of the YAML text. The extra text is appended as it is, so it must bring its
// own four spaces of indent and its line end; a model of '' makes an empty YAML string.
std::string Entry(const std::string &model, const std::string &texture, const std::string &mode,
                  const std::string &more = "")
{
    return "  - model: " + model + "\n    texture: " + texture + "\n    mode: " + mode + "\n" + more;
}

TEST_F(OptMeshTest, TheDatabaseAndEveryMessage)
{
    std::string many = "version: 1\nmaterials:\n";
    // The textures run from T0 to T256, all different, so the 257 entries can only be refused for
    // their number and not as duplicates.
    for (int i = 0; i < 257; ++i) many += Entry("M.OPT", "T" + std::to_string(i), "blend");
    const std::string head = "version: 1\nmaterials:\n";
    struct Case {
        const char *name;
        std::string text;  // empty: no file
        const char *message;
        uint32_t rules;
    } cases[] = {
        {"no file", "", "OPT alpha override database is unavailable or invalid", 0},
        {"not YAML", "version: [1\n", "OPT alpha override database is unavailable or invalid", 0},
        {"version 2", "version: 2\nmaterials: []\n", "invalid OPT alpha override database schema", 0},
        {"version as text", "version: one\nmaterials: []\n", "invalid OPT alpha override database schema", 0},
        {"materials a map", "version: 1\nmaterials: {}\n", "invalid OPT alpha override database schema", 0},
        {"257 entries", many, "invalid OPT alpha override database schema", 0},
        {"no entries", "version: 1\nmaterials: []\n", "", 0},
        {"an unknown mode", head + Entry("M.OPT", "T", "cutout"), "invalid OPT alpha override entry", 0},
        {"no texture", head + "  - model: M.OPT\n    mode: mask\n", "invalid OPT alpha override entry", 0},
        {"an empty model", head + Entry("''", "T", "mask"), "invalid OPT alpha override entry", 0},
        {"a cut-off as text", head + Entry("M.OPT", "T", "mask", "    alpha_cutoff: high\n"),
         "invalid OPT alpha override entry", 0},
        {"a cut-off of 1.5", head + Entry("M.OPT", "T", "mask", "    alpha_cutoff: 1.5\n"),
         "invalid OPT alpha override value", 0},
        {"a texture of 64 characters", head + Entry("M.OPT", std::string(64, 'x'), "mask"),
         "invalid OPT alpha override value", 0},
        {"a duplicate in another case",
         head + Entry("flightmodels\\m.opt", "glass", "mask") + Entry("FLIGHTMODELS/M.OPT", "GLASS", "blend"),
         "duplicate OPT alpha override", 0},
        {"three good rules",
         head + Entry("flightmodels\\ship.opt", "Glass", "mask") +
             Entry("FLIGHTMODELS/SHIP.OPT", "Tex01", "blend", "    alpha_cutoff: 1\n") +
             Entry("FLIGHTMODELS/OTHER.OPT", "Glass", "opaque", "    colour: red\n"),
         "", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset the answer of the case before would stand and the new text would not
        // be read.
        QorRemasterOptMesh_Reset();
        remove(dir.Join("res/remaster/opt_alpha_overrides.yaml").c_str());
        if (!c.text.empty()) Database(c.text);
        EXPECT_EQ(Init(), c.message);
        // Starts at a value no case expects, so a failed load must really write 0 here.
        uint32_t count = 99;
        QorRemasterOptMesh_Rules(&count);
        EXPECT_EQ(count, c.rules);
        // Only the first call loads; a failed load stays failed.
        EXPECT_EQ(Init(), c.message[0] ? "invalid OPT alpha override database" : "");
    }
    // The table still holds the rules of the last case, so "three good rules" has to stay at the
    // end of the list.
    uint32_t count = 0;
    const QorRemasterOptAlphaRule *rules = QorRemasterOptMesh_Rules(&count);
    ASSERT_EQ(count, 3u);
    // Names are kept in one form, upper case with forward slashes: "flightmodels\ship.opt" was
    // written, this is stored. That is also why the duplicate case above is found across case and
    // slash.
    EXPECT_STREQ(rules[0].model, "FLIGHTMODELS/SHIP.OPT");
    EXPECT_STREQ(rules[0].texture, "GLASS");
    // In the table mask is 1, blend is 2 and opaque is 0, as the three rules show in turn. The
    // unknown key "colour" of the third rule did not stop it.
    EXPECT_EQ(rules[0].mode, 1u);
    EXPECT_FLOAT_EQ(rules[0].alpha_cutoff, 0.5f) << "absent means 0.5";
    EXPECT_EQ(rules[1].mode, 2u);
    EXPECT_FLOAT_EQ(rules[1].alpha_cutoff, 1.0f);
    EXPECT_EQ(rules[2].mode, 0u);
    EXPECT_FLOAT_EQ(rules[2].alpha_cutoff, 0.5f);

    QorRemasterOptMesh_Reset();
    char error[256];
    EXPECT_EQ(QorRemasterOptMesh_Init(nullptr, error, sizeof error), 0);
    EXPECT_STREQ(error, "invalid OPT mesh initialization arguments");
    EXPECT_EQ(QorRemasterOptMesh_Init(nullptr, nullptr, 0), 0) << "no buffer, no message";
}

TEST_F(OptMeshTest, BuildsFindTheFileAndTheirRules)
{
    ASSERT_TRUE(velmora_test::WriteDemoData(dir.Join("data")));
    KelvoFlightModel model = {};
    char error[256];
    // The craft's file exists at this point, so the refusal comes from the absent init alone.
    EXPECT_EQ(QorRemasterOptMesh_Build(&vfs, "DEMOFIGHTER", 40.0f, 1.0f, &model, error, sizeof error), 0);
    EXPECT_STREQ(error, "OPT mesh asset policy is not initialized");
    // The rule, written with a backslash in lower case, matches the file read in upper case;
    // the registry's lower-case name finds the upper-case file through the retry.
    Database("version: 1\nmaterials:\n" + Entry("flightmodels\\demofighter.opt", "canopy", "mask") +
             Entry("FLIGHTMODELS/DEMOSTATION.OPT", "nothing", "blend"));
    ASSERT_EQ(Init(), "");
    ASSERT_EQ(QorRemasterOptMesh_Build(&vfs, "demofighter", 40.0f, 1.0f, &model, error, sizeof error), 1) << error;
    EXPECT_EQ(model.componentCount, 5u);
    // The mask rule must reach the canopy, while the blend rule names another model and must add
    // no blended part to this one.
    EXPECT_GT(model.mesh.maskCount, 0u) << "the canopy is a cut-out";
    EXPECT_EQ(model.mesh.blendCount, 0u);
    // Freed before the failure cases below pass the same struct to the build again.
    Kelvo_FlightModelFree(&model);
    // A null message means that the wording is left open and only a text is asked for.
    struct Case {
        const char *name;
        const char *model;
        const char *message;
    } failures[] = {
        {"no such file", "nowhere", "original OPT not found or unreadable"},
        {"an empty name", "", "invalid OPT build arguments"},
        {"a file that is no OPT", "../../res/remaster/opt_alpha_overrides.yaml", nullptr},
    };
    for (const Case &c : failures) {
        SCOPED_TRACE(c.name);
        // Keeps the message of the case before from passing as the one named for this case.
        strcpy(error, "untouched");
        EXPECT_EQ(QorRemasterOptMesh_Build(&vfs, c.model, 40.0f, 1.0f, &model, error, sizeof error), 0);
        if (c.message) {
            EXPECT_STREQ(error, c.message);
        } else {
            EXPECT_NE(error[0], 0);
        }
    }
    EXPECT_EQ(QorRemasterOptMesh_Build(nullptr, "DEMOFIGHTER", 40.0f, 1.0f, &model, error, sizeof error), 0);
    EXPECT_STREQ(error, "invalid OPT build arguments");
    // The name is good here; only the first number differs from the call that succeeded, 400
    // instead of 40, so the refusal concerns that argument.
    EXPECT_EQ(QorRemasterOptMesh_Build(&vfs, "DEMOFIGHTER", 400.0f, 1.0f, &model, error, sizeof error), 0);
    EXPECT_STREQ(error, "invalid OPT build arguments") << "the build's own message";
}

TEST_F(OptMeshTest, TheShippedDatabaseHoldsTheDemoCanopy)
{
    // Points the resource root away from the private folder before the first init, since the
    // database is loaded from whichever root is set at that moment.
    KelvoVfs_SetRoot(&vfs, KELVO_VFS_ROOT_RESOURCES, (velmora_test::BinaryDir() + "/resources").c_str());
    ASSERT_EQ(Init(), "");
    uint32_t count = 0;
    const QorRemasterOptAlphaRule *rules = QorRemasterOptMesh_Rules(&count);
    // Stops the test on any other count, so rules[0] is not read from an empty table.
    ASSERT_EQ(count, 1u);
    EXPECT_STREQ(rules[0].model, "FLIGHTMODELS/DEMOFIGHTER.OPT");
    EXPECT_STREQ(rules[0].texture, "CANOPY");
    EXPECT_EQ(rules[0].mode, 1u);
}

}  // namespace
