// The program walked as a new user to the tour's launch with the tour's mission file damaged (cut
// to half, cut to nothing, 20 bytes flipped, a folder in its place): the mission never flies, and
// a notice on the screen names it, over the concourse (whose tour door is gone when the rooms could
// not read the mission) or back from the flight task (when only the flight could not); the log
// names it too, and the file stays as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/frontend_dialog.h"
#include "frontend/frontend_screen.h"
#include "host/flight_task.h"
#include "support/film_walk.h"
#include "support/program_walk.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

enum { MAX_FRAMES = 6000, NOTICE_FRAMES = 60 };

enum Damage { HALF, NOTHING, FLIPPED, FOLDER };
const char *const kDamageNames[] = {"cut to half", "cut to nothing", "with 20 flipped bytes", "a folder in its place"};

std::vector<uint8_t> Damaged(std::vector<uint8_t> bytes, Damage damage)
{
    if (damage == HALF) bytes.resize(bytes.size() / 2);
    if (damage == NOTHING) bytes.clear();
    if (damage == FLIPPED) {
        uint32_t state = 0x2545F491u;
        for (int i = 0; i < 20; ++i) {
            state = state * 1664525u + 1013904223u;
            bytes[(state >> 8) % bytes.size()] ^= 0xFF;
        }
    }
    return bytes;
}

struct MissionWalk {
    velmora_test::WalkSteps steps;
    int flown_frames;   // frames of the flight's own flying: none for a mission that did not load
    int notice_frames;  // frames of a notice open over the rooms
    int closed;         // Enter pressed on the notice
    int after_closed;   // frames since
    int front_frames;   // front-end frames with a pilot and no notice
    std::string shown;  // the notice's text, as drawn
};
MissionWalk walk;

// The tour's launch, until a notice shows: over the concourse, whose tour door is gone when its
// mission did not load, or after a flight whose mission did not.
void MissionWalkFrame(KelvoInputState *in)
{
    if (!velmora_test::NewWalkFrame(&walk.steps, in)) return;
    if (QorFlightTask_IsActive()) {
        walk.steps.launched = 1;
        walk.flown_frames += velmora_test::WalkFlightFlies();
        if (walk.flown_frames > 120) velmora_test::LeaveWalkFlight();
        return;
    }
    if (velmora_test::WalkIntroAndPilotName(in, &walk.steps.skip_pressed, &walk.steps.name_frames)) return;
    if (!g_pilotData.bytes[0]) return;
    if (walk.closed) {
        if (++walk.after_closed == 30) Kelvo_RequestQuit();
        return;
    }
    if (FrontendScreen_IsModalActive() &&
        g_screenStates[g_screenStackTop].update == FrontendDialog_ConfirmUpdateCallback) {
        // The notice's words as last drawn (a frame that redraws nothing draws no words).
        const std::string shown = velmora_test::WalkShownText();
        if (!shown.empty() && walk.notice_frames > 1) walk.shown = shown;
        if (++walk.notice_frames == NOTICE_FRAMES) {
            velmora_test::PressKey(in, SDL_SCANCODE_RETURN);
            walk.closed = 1;
        }
        return;
    }
    if (++walk.front_frames == 3000) Kelvo_RequestQuit();  // no notice came
    velmora_test::ChooseClassicView(in, &walk.steps.classic_pressed);
    velmora_test::WalkToTheTourLaunch(in, 90, &walk.steps);
}

void WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write((const char *)bytes.data(), (std::streamsize)bytes.size());
}

bool Contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// Whether a warning or an error of the run names `name`.
bool Warned(const velmora_test::LogCapture &log, const std::string &name)
{
    for (const auto &line : log.lines)
        if (line.priority >= SDL_LOG_PRIORITY_WARN && Contains(line.text, name)) return true;
    return false;
}

TEST(DamagedFilesProgram, AMissionThatDoesNotLoadIsNamedOnTheScreen)
{
    for (Damage damage : {HALF, NOTHING, FLIPPED, FOLDER}) {
        SCOPED_TRACE(kDamageNames[damage]);
        velmora_test::ProgramWalk program;
        ASSERT_TRUE(program.ok()) << program.error();
        const std::string path = program.data().Join("MISSIONS/DEMO1.VYX");
        const std::vector<uint8_t> broken = Damaged(velmora_test::ReadWholeFile(path), damage);
        if (damage == FOLDER) {
            fs::remove(path);
            fs::create_directories(path);
        } else {
            WriteBytes(path, broken);
        }
        walk = MissionWalk{};
        const int code = program.Run(MissionWalkFrame, &walk.steps, MAX_FRAMES);
        EXPECT_EQ(code, 0) << program.errors();
        ASSERT_TRUE(program.EndedWithinFrames(walk.steps, "launched " + std::to_string(walk.steps.launched) +
                                                              ", notice frames " + std::to_string(walk.notice_frames)));
        fprintf(stderr, "damaged file | MISSIONS/DEMO1.VYX %s | %s | %s (%d)\n", kDamageNames[damage],
                walk.steps.launched ? "after the launch" : "in the concourse", walk.shown.c_str(), walk.notice_frames);
        EXPECT_EQ(walk.flown_frames, 0) << "the damaged mission flew";
        EXPECT_EQ(walk.notice_frames, NOTICE_FRAMES) << "no notice after the flight did not start";
        EXPECT_TRUE(Contains(walk.shown, "The mission could not be loaded")) << walk.shown;
        EXPECT_TRUE(Contains(walk.shown, "demo1.vyx")) << walk.shown;
        EXPECT_TRUE(Warned(program.log(), "demo1.vyx")) << program.errors();
        if (damage == FOLDER)
            EXPECT_TRUE(fs::is_directory(path)) << "the folder stays";
        else
            EXPECT_EQ(velmora_test::ReadWholeFile(path), broken) << "the mission file stays as it was";
    }
}

}  // namespace
