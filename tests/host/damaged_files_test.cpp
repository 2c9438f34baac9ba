// The program started on game data with one start-up file damaged (cut to half, cut to nothing, 20
// bytes flipped): it either starts and warns naming the file, or ends through the fatal-error
// path with a message box naming it. It never ends silently, crashes or hangs, and the user's own
// files stay as they were or are kept beside as ".bad".
#include <gtest/gtest.h>

#include <strings.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/frontend_screen.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using velmora_test::TempDir;

enum Damage { HALF, NOTHING, FLIPPED };
const char *const damage_names[] = {"cut to half", "cut to nothing", "with 20 flipped bytes"};

std::vector<uint8_t> read_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write((const char *)bytes.data(), (std::streamsize)bytes.size());
}

// The same damage every run: the flipped positions come from a fixed sequence over the file.
std::vector<uint8_t> damaged(std::vector<uint8_t> bytes, Damage damage)
{
    if (damage == HALF) {
        bytes.resize(bytes.size() / 2);
        // A text file cut just after a line end is a shorter, sound file; whether the half lands
        // there depends on the demo texts of the day, so the cut always falls inside a line.
        while (!bytes.empty() && bytes.back() == '\n') bytes.pop_back();
    }
    if (damage == NOTHING) bytes.clear();
    if (damage == FLIPPED && !bytes.empty()) {
        uint32_t state = 0x2545F491u;
        for (int i = 0; i < 20; ++i) {
            state = state * 1664525u + 1013904223u;
            bytes[(state >> 8) % bytes.size()] ^= 0xFF;
        }
    }
    return bytes;
}

bool contains_name(const std::string &text, const std::string &name)
{
    for (size_t i = 0; i + name.size() <= text.size(); ++i)
        if (strncasecmp(text.c_str() + i, name.c_str(), name.size()) == 0) return true;
    return false;
}

// The demo data, made once per process; each case runs on a copy of its own.
const std::string &demo_data()
{
    static TempDir *dir = [] {
        TempDir *d = new TempDir;
        if (!velmora_test::WriteDemoData(d->path())) ADD_FAILURE() << "the demo data could not be written";
        return d;
    }();
    return dir->path();
}

std::string user_folder() { return std::string(getenv("XDG_DATA_HOME")) + "/Ostrevan/Velmora"; }

// The file's name as the program's messages give it, and where it lies in the folder.
struct StartupFile {
    const char *name;       // in the game-data folder (or the user folder)
    bool user;              // one of the user's own files
    const char *user_text;  // the file the user had, for the user's files
    // Its flipped bytes land in pixels or words, which nothing in the format can tell from good
    // ones: the program starts on what it reads, without a word. The demo's strings.txt is such a
    // file: its twenty flips land inside texts (a flipped line feed after a carriage return still
    // ends the line), and only a cut or an emptied file can be told.
    bool flips_unseen;
};

const char kUserConfig[] =
    "lastpilot Ace\nbackdrop1 0\nstardensity1 3\ndebris1 0\nlocallights1 1\nmusic 0\nmusic_volume 3\n"
    "sfx_datapad_volume 4\ndifficulty 2\ntaunt1 Right behind you\nlaps 5\ntime_limit 20\n";

void PrintTo(const StartupFile &file, std::ostream *out) { *out << file.name; }

class DamagedFile : public ::testing::TestWithParam<StartupFile> {};

// One start of the program: the exit code, the boxes it showed and whether it warned naming the file.
struct Outcome {
    int code = -1;
    std::vector<velmora_test::ScriptedDialogs::Box> boxes;
    bool warned = false;
};

TEST_P(DamagedFile, StartsWithAWarningOrEndsWithAMessageNamingIt)
{
    const StartupFile &file = GetParam();
    ASSERT_FALSE(demo_data().empty());
    velmora_test::PrivateDisplay display("640x480x24");
    ASSERT_TRUE(display.ok()) << display.error();
    for (Damage damage : {HALF, NOTHING, FLIPPED}) {
        SCOPED_TRACE(std::string(file.name) + " " + damage_names[damage]);
        TempDir data;
        fs::copy(demo_data(), data.path(), fs::copy_options::recursive);
        fs::create_directories(user_folder());
        fs::remove(user_folder() + "/config.cfg");
        fs::remove(user_folder() + "/config.cfg.bad");
        const std::string path = (file.user ? user_folder() : data.path()) + "/" + file.name;
        std::vector<uint8_t> original;
        if (file.user)
            original.assign(file.user_text, file.user_text + strlen(file.user_text));
        else
            original = read_bytes(path);
        ASSERT_FALSE(original.empty()) << path;
        const std::vector<uint8_t> broken = damaged(original, damage);
        write_bytes(path, broken);

        int code = velmora_test::RunInChild("the program on the damaged file", 90, [&] {
            velmora_test::ScriptedDialogs dialogs;
            velmora_test::LogCapture log;
            g_frameCounter = 0;
            velmora_test::ProgramCloser closer(
                "two front-end frames", [] { return __atomic_load_n(&g_frameCounter, __ATOMIC_ACQUIRE) >= 2; }, 60, 30);
            int result = velmora_test::RunMain({"--game-data", data.path(), "skipintro"});
            closer.Finish();
            bool warned = false;
            std::string said;
            for (const auto &line : log.lines)
                if (line.priority >= SDL_LOG_PRIORITY_WARN && contains_name(line.text, file.name)) {
                    if (!warned) said = line.text;
                    warned = true;
                }
            for (const auto &box : dialogs.boxes) said = box.message;
            // One row of the table in the test's output: what the program did with the file.
            printf("damaged file | %s %s | exit %d | %s\n", file.name, damage_names[damage], result, said.c_str());
            if (result == 0) {
                EXPECT_TRUE(closer.was_ready()) << "the program ended by itself without a word";
                if (!(damage == FLIPPED && file.flips_unseen)) {
                    EXPECT_TRUE(warned) << "the program started on the damaged file without a warning naming it";
                }
                EXPECT_TRUE(dialogs.boxes.empty());
            } else {
                EXPECT_EQ(result, 1);
                EXPECT_EQ(dialogs.boxes.size(), 1u) << "the fatal-error path shows one box";
                for (const auto &box : dialogs.boxes) {
                    EXPECT_EQ(box.title, "Velmora");
                    EXPECT_TRUE(contains_name(box.message, file.name)) << box.message;
                }
            }
            return result;
        });
        EXPECT_TRUE(code == 0 || code == 1) << "exit code " << code;
        if (file.user) {
            const std::vector<uint8_t> now = read_bytes(path);
            const std::string bad = path + ".bad";
            EXPECT_TRUE(now == broken || (fs::exists(bad) && read_bytes(bad) == broken))
                << "the user's file is neither unchanged nor kept beside as .bad";
        }
    }
}

const StartupFile kStartupFiles[] = {
    {"RESDATA.TXT", false, nullptr, false},  {"SPRITES.DAT", false, nullptr, true},
    {"FONT.DAT", false, nullptr, false},     {"qor.tab", false, nullptr, false},
    {"strings.txt", false, nullptr, true},   {"TIMES20.ABP", false, nullptr, false},
    {"TIMES15.ABP", false, nullptr, false},  {"TIMES12.ABP", false, nullptr, false},
    {"TIMES10.ABP", false, nullptr, false},  {"fronttxt.txt", false, nullptr, true},
    {"SHIPLIST.TXT", false, nullptr, false}, {"config.cfg", true, kUserConfig, false},
};

std::string case_name(const ::testing::TestParamInfo<StartupFile> &info)
{
    std::string name;
    for (const char *p = info.param.name; *p; ++p) name += isalnum((unsigned char)*p) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(StartupFiles, DamagedFile, ::testing::ValuesIn(kStartupFiles), case_name);

}  // namespace
