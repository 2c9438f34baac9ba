// The plan file: texts compiled into the table and its cache, caches read back and checked, and
// every failure leaving an empty table without a cache.
#include <gtest/gtest.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ai/pai_plan.h"
#include "formats/plan_writer.h"
#include "host/runtime/file_io.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"

namespace {

using formats::PlanDefinition;
using formats::PlanText;

std::string folder() { return velmora_test::ScratchGameData("ai", false); }

void write(const std::string &name, const std::string &bytes)
{
    std::ofstream(folder() + "/" + name, std::ios::binary) << bytes;
}

std::vector<uint8_t> read(const std::string &name)
{
    std::ifstream in(folder() + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool exists(const std::string &name) { return std::filesystem::exists(folder() + "/" + name); }

// A fresh base name per use, so no case sees another's cache.
std::string base_name()
{
    static int n = 0;
    return "plans" + std::to_string(n++);
}

const uint8_t *code_of(const char *name) { return pai_getplandataptrbyname(name); }

bool table_is_empty()
{
    static const AiPlan empty[PAI_MAX_PLANS] = {};
    for (const uint8_t *p : g_planDataPtrs)
        if (p) return false;
    return g_planCount == 0 && memcmp(g_planTable, empty, sizeof empty) == 0;
}

const std::vector<PlanDefinition> kPlans = {
    {"waitpln", "NULLTARGET", "WAITMANR", {{"ALWAYSORDR", "attackpln"}, {"UNDERATTACKORDR", "nullpln"}}},
    {"nullpln", "NOTARGET", "NULLMANR", {}},
    {"attackpln", "HOMETARGET", "ATTACKMANR", {{"UPDATECOURSEORDR", "waitpln"}}},
};

TEST(PlanText, SeparatorsAndCommentsCompileAsBlanks)
{
    const std::string plain = base_name(), odd = base_name();
    write(plain + ".pln", PlanText(kPlans));
    ASSERT_EQ(pai_loadplans(plain.c_str()), 1);
    std::vector<uint8_t> table((uint8_t *)g_planTable, (uint8_t *)g_planTable + sizeof g_planTable);
    std::vector<uint8_t> code(g_planOrderData, g_planOrderData + sizeof g_planOrderData);
    // Commas, tabs and runs of blanks separate; a ";" where a token begins comments to the line end.
    write(odd + ".pln",
          "; plans of the test\n"
          "waitpln,NULLTARGET,,WAITMANR ; waits\n"
          "\tALWAYSORDR  attackpln,UNDERATTACKORDR\tnullpln NULLORDR\n"
          "nullpln NOTARGET NULLMANR NULLORDR ;\n"
          "attackpln,HOMETARGET,ATTACKMANR,UPDATECOURSEORDR,waitpln,NULLORDR\n"
          "*");
    ASSERT_EQ(pai_loadplans(odd.c_str()), 1);
    EXPECT_EQ(memcmp(table.data(), g_planTable, table.size()), 0);
    EXPECT_EQ(memcmp(code.data(), g_planOrderData, code.size()), 0);
    EXPECT_EQ(g_planCount, 3);
}

TEST(PlanText, ByteCodeOfThePlans)
{
    const std::string base = base_name();
    write(base + ".pln", PlanText(kPlans));
    ASSERT_EQ(pai_loadplans(base.c_str()), 1);
    // A next plan named before its definition gets the row the definition then fills.
    EXPECT_EQ(pai_findplanbyname("waitpln"), 0);
    EXPECT_EQ(pai_findplanbyname("attackpln"), 1);
    EXPECT_EQ(pai_findplanbyname("nullpln"), 2);
    const uint8_t wait[] = {255, 29, 17, 1, 2, 2, 0};
    EXPECT_EQ(memcmp(code_of("waitpln"), wait, sizeof wait), 0);
    const uint8_t null_plan[] = {255, 0, 0};  // "NOTARGET" is written as 255
    EXPECT_EQ(memcmp(code_of("nullpln"), null_plan, sizeof null_plan), 0);
    const uint8_t attack[] = {254, 12, 1, 0, 0};
    EXPECT_EQ(memcmp(code_of("attackpln"), attack, sizeof attack), 0);
    // Code follows the text's order of definitions, not the rows'.
    EXPECT_EQ(+(g_planTable[2].codeOffset), 7u) << "nullpln, defined second";
    EXPECT_EQ(+(g_planTable[1].codeOffset), 10u) << "attackpln, defined third";
    EXPECT_EQ(g_planDataPtrs[2], g_planOrderData + 7);
    for (int i = 0; i < 3; i++) EXPECT_EQ(g_planTable[i].defined, 1);
    // "NULLTARGET" and "NOTARGET" are the same byte; "0x80" is 128.
    const std::string kinds = base_name();
    write(kinds + ".pln", "a NULLTARGET NULLMANR NULLORDR b 0x80 CRUISEMANR NULLORDR *");
    ASSERT_EQ(pai_loadplans(kinds.c_str()), 1);
    EXPECT_EQ(code_of("a")[0], 255);
    EXPECT_EQ(code_of("b")[0], 128);
}

TEST(PlanText, LookupsAndBuiltinIds)
{
    const std::string base = base_name();
    write(base + ".pln",
          "x NULLTARGET NULLMANR NULLORDR hyperspacepln HOMETARGET NULLMANR NULLORDR "
          "nullpln NULLTARGET NULLMANR NULLORDR *");
    ASSERT_EQ(pai_loadplans(base.c_str()), 1);
    EXPECT_EQ(pai_findplanbyname("absent"), 0);
    EXPECT_EQ(pai_getplandataptrbyname("absent"), nullptr);
    EXPECT_EQ(pai_findplanbyname("x"), 0);
    pai_cacheBuiltinPlanIds();
    EXPECT_EQ(g_builtinPlanIdByNameIndex[0], 2) << "nullpln";
    EXPECT_EQ(g_builtinPlanIdByNameIndex[73], 1) << "hyperspacepln";
    EXPECT_EQ(g_builtinPlanIdByNameIndex[1], 0) << "a built-in name the file lacks caches 0";
    EXPECT_STREQ(g_builtinPlanNameTable[PAI_BUILTIN_PLANS - 1], "followtarget3pln");
    EXPECT_STREQ(g_builtinPlanNameTable[PAI_BUILTIN_PLANS], "");
    // A row without code (here an empty one) reads as keep the target, keep the manoeuvre, no transitions.
    const uint8_t none[] = {255, 255, 0};
    EXPECT_EQ(memcmp(pai_PlanCode(200), none, sizeof none), 0);
}

TEST(PlanText, FailuresLeaveAnEmptyTableAndNoCache)
{
    std::string names;
    for (int i = 0; i < 257; i++) names += "p" + std::to_string(i) + " NULLTARGET NULLMANR NULLORDR ";
    std::string huge = "big NULLTARGET NULLMANR";
    for (int i = 0; i < 32768; i++) huge += " ALWAYSORDR big";
    struct Case {
        const char *what;
        std::string text;
    } cases[] = {
        {"no end token", "a NULLTARGET NULLMANR NULLORDR"},
        {"ends inside a plan", "a NULLTARGET NULLMANR ALWAYSORDR"},
        {"unknown target kind", "a FARTARGET NULLMANR NULLORDR *"},
        {"names match with case", "a nulltarget NULLMANR NULLORDR *"},
        {"unknown manoeuvre", "a NULLTARGET LOOPMANR NULLORDR *"},
        {"unknown order", "a NULLTARGET NULLMANR SITORDR b NULLORDR b NULLTARGET NULLMANR NULLORDR *"},
        {"a carriage return belongs to the token", "a NULLTARGET NULLMANR NULLORDR\r\n*"},
        {"defined twice", "a NULLTARGET NULLMANR NULLORDR a NULLTARGET NULLMANR NULLORDR *"},
        {"named, never defined", "a NULLTARGET NULLMANR ALWAYSORDR b NULLORDR *"},
        {"more than 256 names", names + "*"},
        {"token over 255 characters", std::string(256, 'a') + " NULLTARGET NULLMANR NULLORDR *"},
        {"code past the area", huge + " NULLORDR *"},
    };
    for (const Case &c : cases) {
        const std::string base = base_name();
        write(base + ".pln", c.text);
        EXPECT_EQ(pai_loadplans(base.c_str()), 0) << c.what;
        EXPECT_TRUE(table_is_empty()) << c.what;
        EXPECT_FALSE(exists(base + ".plo")) << c.what;
    }
    EXPECT_EQ(pai_loadplans("no_such_plans"), 0);
    EXPECT_TRUE(table_is_empty());
    // 255 characters still fit, and a name keeps 79 of them.
    const std::string base = base_name(), name(255, 'n');
    write(base + ".pln", name + " NULLTARGET NULLMANR NULLORDR *");
    ASSERT_EQ(pai_loadplans(base.c_str()), 1);
    EXPECT_EQ(strlen(g_planTable[0].name), 79u);
}

TEST(PlanCache, TheNextLoadReadsTheCacheAlone)
{
    const std::string base = base_name();
    write(base + ".pln", PlanText(kPlans));
    ASSERT_EQ(pai_loadplans(base.c_str()), 1);
    std::vector<uint8_t> table((uint8_t *)g_planTable, (uint8_t *)g_planTable + sizeof g_planTable);
    std::vector<uint8_t> code(g_planOrderData, g_planOrderData + sizeof g_planOrderData);
    const std::vector<uint8_t> cache = read(base + ".plo");
    ASSERT_EQ(cache.size(), (size_t)PAI_PLAN_CACHE_FILE_BYTES);
    EXPECT_EQ(cache[0] | cache[1] << 8, 21760);
    EXPECT_EQ(cache[21764] | cache[21765] << 8, 65535);
    EXPECT_FALSE(exists(base + ".plo.tmp"));
    std::filesystem::remove(folder() + "/" + base + ".pln");  // the text is not needed
    ASSERT_EQ(pai_loadplans(base.c_str()), 1);
    EXPECT_EQ(memcmp(table.data(), g_planTable, table.size()), 0);
    EXPECT_EQ(memcmp(code.data(), g_planOrderData, code.size()), 0);
    EXPECT_EQ(g_planCount, 3);
    EXPECT_EQ(g_planDataPtrs[2], g_planOrderData + g_planTable[2].codeOffset) << "pointers rebuilt from offsets";
}

void put_u32(std::vector<uint8_t> &bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++) bytes[at + i] = (uint8_t)(v >> (8 * i));
}

TEST(PlanCache, AWrongOrUnsoundCacheFallsBackToTheText)
{
    const std::string source = base_name();
    write(source + ".pln", PlanText(kPlans));
    ASSERT_EQ(pai_loadplans(source.c_str()), 1);
    const std::vector<uint8_t> good = read(source + ".plo");
    // Row 0 ("waitpln", code at 0) and row 1 ("attackpln", code at 7).
    const size_t row0 = 4, row1 = 4 + 85, area = 4 + PAI_PLAN_TABLE_BYTES + 4;
    struct Case {
        const char *what;
        void (*spoil)(std::vector<uint8_t> &);
        bool used;
    } cases[] = {
        {"sound", [](std::vector<uint8_t> &) {}, true},
        {"table word", [](std::vector<uint8_t> &b) { put_u32(b, 0, 21761); }, false},
        {"area word", [](std::vector<uint8_t> &b) { put_u32(b, 4 + PAI_PLAN_TABLE_BYTES, 65534); }, false},
        {"cut short in the area", [](std::vector<uint8_t> &b) { b.resize(PAI_PLAN_CACHE_BYTES - 1); }, false},
        {"cut short in the table", [](std::vector<uint8_t> &b) { b.resize(4000); }, false},
        {"name byte 79", [](std::vector<uint8_t> &b) { memset(&b[row0], 'n', 80); }, false},
        {"offset outside the area", [](std::vector<uint8_t> &b) { put_u32(b, row1 + 81, 65535); }, false},
        {"code without its null order", [](std::vector<uint8_t> &b) { put_u32(b, row1 + 81, 65533); }, false},
        {"order 66", [](std::vector<uint8_t> &b) { b[area + 7 + 2] = 66; }, false},
        {"manoeuvre 41", [](std::vector<uint8_t> &b) { b[area + 7 + 1] = 41; }, false},
        {"manoeuvre 255 is sound", [](std::vector<uint8_t> &b) { b[area + 7 + 1] = 255; }, true},
    };
    (void)row0;
    for (const Case &c : cases) {
        const std::string base = base_name();
        std::vector<uint8_t> cache = good;
        // The text defines other plans, so the table tells which form was read; the cache claims
        // to be made from it, so only its own soundness decides.
        write(base + ".pln", "otherpln NULLTARGET NULLMANR NULLORDR *");
        put_u32(cache, PAI_PLAN_CACHE_BYTES, File_Fingerprint(0, (base + ".pln").c_str()));
        c.spoil(cache);
        write(base + ".plo", std::string(cache.begin(), cache.end()));
        ASSERT_EQ(pai_loadplans(base.c_str()), 1) << c.what;
        EXPECT_EQ(pai_findplanbyname("otherpln") == 0 && g_planTable[0].name[0] == 'o', !c.used) << c.what;
        EXPECT_EQ(g_planCount, c.used ? 3 : 1) << c.what << ": nothing of a bad cache stays";
        if (!c.used) {
            EXPECT_EQ(read(base + ".plo").size(), (size_t)PAI_PLAN_CACHE_FILE_BYTES) << c.what;
        }
    }
    // A bad cache and a bad text: nothing at all.
    const std::string base = base_name();
    std::vector<uint8_t> cut(good.begin(), good.begin() + 10000);
    write(base + ".plo", std::string(cut.begin(), cut.end()));
    write(base + ".pln", "otherpln NULLTARGET NULLMANR NULLORDR");
    EXPECT_EQ(pai_loadplans(base.c_str()), 0);
    EXPECT_TRUE(table_is_empty());
}

// The cache stands for the text only while the text is the one it was compiled from.
TEST(PlanCache, AChangedTextIsCompiledAgainAndSaysSo)
{
    std::vector<PlanDefinition> more = kPlans;
    more.push_back({"morepln", "NOTARGET", "NULLMANR", {}});
    const std::string plans = PlanText(kPlans), other = "otherpln NULLTARGET NULLMANR NULLORDR *";
    std::string swapped = other;
    swapped[0] = 'u';  // "utherpln": one byte differs, the size is the same
    struct Case {
        const char *what;
        std::string first;       // the text of the first load, which writes the cache
        std::string then;        // written after it; empty: the text is removed
        bool strip_fingerprint;  // the cache as the game itself writes it
        const char *shows;       // a plan the second load must hold
        bool rebuilt;
    } cases[] = {
        {"text unchanged", plans, plans, false, "attackpln", false},
        {"a plan added", plans, PlanText(more), false, "morepln", true},
        {"another text", plans, other, false, "otherpln", true},
        {"one byte changed, same size", other, swapped, false, "utherpln", true},
        {"the text removed", plans, "", false, "attackpln", false},
        {"the game's cache without a fingerprint", plans, plans, true, "attackpln", true},
    };
    for (const Case &c : cases) {
        const std::string base = base_name();
        write(base + ".pln", c.first);
        ASSERT_EQ(pai_loadplans(base.c_str()), 1) << c.what;
        if (c.strip_fingerprint) {
            std::vector<uint8_t> cache = read(base + ".plo");
            cache.resize(PAI_PLAN_CACHE_BYTES);
            write(base + ".plo", std::string(cache.begin(), cache.end()));
        }
        if (c.then.empty())
            std::filesystem::remove(folder() + "/" + base + ".pln");
        else
            write(base + ".pln", c.then);
        velmora_test::LogCapture log;
        ASSERT_EQ(pai_loadplans(base.c_str()), 1) << c.what;
        EXPECT_NE(pai_getplandataptrbyname(c.shows), nullptr) << c.what;
        EXPECT_EQ(log.Count("plan cache " + base + ".plo does not match " + base + ".pln"), c.rebuilt ? 1 : 0)
            << c.what;
        if (!c.rebuilt) continue;
        // The cache written again is taken on the next load, with no further line.
        velmora_test::LogCapture again;
        ASSERT_EQ(pai_loadplans(base.c_str()), 1) << c.what;
        EXPECT_EQ(again.Count("does not match"), 0) << c.what;
        EXPECT_NE(pai_getplandataptrbyname(c.shows), nullptr) << c.what;
    }
}

}  // namespace

namespace {

TEST(PlanDemo, TheDemoPlanFileDefinesEveryBuiltinPlan)
{
    const std::string demo = velmora_test::ScratchGameData("ai", false) + "/demo";
    ASSERT_EQ(velmora_test::WriteDemoData(demo), 1);
    ASSERT_EQ(pai_loadplans("demo/paiplan"), 1);
    pai_cacheBuiltinPlanIds();
    EXPECT_EQ(g_planCount, PAI_BUILTIN_PLANS);
    for (int i = 0; i < PAI_BUILTIN_PLANS; i++) {
        const uint8_t id = g_builtinPlanIdByNameIndex[i];
        EXPECT_STREQ(g_planTable[id].name, g_builtinPlanNameTable[i]);
        EXPECT_NE(g_planDataPtrs[id], nullptr) << g_builtinPlanNameTable[i];
    }
    // The attack plan runs the target scan and the fire order, a starship its turret orders.
    const uint8_t *attack = pai_PlanCode(pai_findplanbyname("capfreeldr1pln"));
    EXPECT_EQ(attack[2], 9);
    EXPECT_EQ(attack[4], 5);
    const uint8_t *starship = pai_PlanCode(pai_findplanbyname("starshipattackpln"));
    EXPECT_EQ(starship[2], 6);
    EXPECT_EQ(starship[4], 7);
    EXPECT_EQ(starship[6], 8);
    // A manoeuvre is flown only while its plan runs the update-course order (code 1), which also
    // lets the plan go on once the manoeuvre or an evasion is over.
    const auto next_plan = [](const uint8_t *code, uint8_t order) -> int {
        for (const uint8_t *t = code + 2; *t; t += 2)
            if (*t == order) return t[1];
        return -1;
    };
    for (int i = 0; i < PAI_BUILTIN_PLANS; i++) {
        const uint8_t *code = pai_PlanCode(g_builtinPlanIdByNameIndex[i]);
        // Nothing to fly, the wait (its step is empty) and the stop before a craft disappears.
        if (code[1] == 0 || code[1] == PAI_NO_MANEUVER || code[1] == 29 || code[1] == 25) continue;
        EXPECT_GE(next_plan(code, 1), 0) << g_builtinPlanNameTable[i] << " never steps its manoeuvre";
    }
    // Attackers run in again after a break-away and look for a new target when theirs is gone;
    // an evasion on the course ends back on the course.
    const struct {
        const char *plan, *after_run, *after_break_off;
    } flows[] = {{"capfreeldr1pln", "capfreeldr1pln", "capfreeldr1pln"},
                 {"capflw1pln", "capflw1pln", "capflw1pln"},
                 {"formldr1pln", "formldr1pln", nullptr}};
    for (const auto &f : flows) {
        const uint8_t *code = pai_PlanCode(pai_findplanbyname(f.plan));
        EXPECT_EQ(next_plan(code, 1), pai_findplanbyname(f.after_run)) << f.plan;
        if (f.after_break_off) {
            EXPECT_EQ(next_plan(code, 11), pai_findplanbyname(f.after_break_off)) << f.plan;
        }
    }
}

}  // namespace
