// The program walked as a new user would over its files in four damaged forms (cut to half, cut to
// nothing, 20 bytes flipped, a folder in its place): the tour's mission, a film of the user's, the
// pilot file and the concourse's music. Each ends named: in a notice on the screen where the
// player cannot have what was asked (the mission, a film's "Load"), in the log and a mark in the
// film list where the program goes on; the program never crashes, and every file stays as it was
// (or is kept beside as ".bad").
#include <gtest/gtest.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/frontend_dialog.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_screen.h"
#include "host/flight_task.h"
#include "rooms/concourse.h"
#include "rooms/film_room.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_sidebar.h"
#include "support/film_file.h"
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

// The mission's 20 flipped bytes fall on its first message, whatever else the demo mission holds:
// the message's index word and the start of its text. The rooms step over a message whose index
// has no record, the flight refuses it, so the damage shows only once the flight loads.
std::vector<uint8_t> FlippedInTheFirstMessage(std::vector<uint8_t> bytes)
{
    const size_t counts = 2, groups = (size_t)(bytes[counts] | bytes[counts + 1] << 8);
    const size_t first = counts + 4 + (size_t)FM_HEADER_BYTES + groups * (size_t)FM_GROUP_BYTES;
    if (bytes[counts + 2] == 0 && bytes[counts + 3] == 0) return Damaged(bytes, FLIPPED);  // no message
    for (size_t i = first; i < first + 20 && i < bytes.size(); ++i) bytes[i] ^= 0xFF;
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

// The tour's mission never flies, and a notice on the screen names it: over the concourse, whose
// tour door is gone when the rooms could not read the mission, or back from the flight task when
// only the flight could not.
TEST(DamagedFilesProgram, AMissionThatDoesNotLoadIsNamedOnTheScreen)
{
    for (Damage damage : {HALF, NOTHING, FLIPPED, FOLDER}) {
        SCOPED_TRACE(kDamageNames[damage]);
        velmora_test::ProgramWalk program;
        ASSERT_TRUE(program.ok()) << program.error();
        const std::string path = program.data().Join("MISSIONS/DEMO1.VYX");
        std::vector<uint8_t> broken = Damaged(velmora_test::ReadWholeFile(path), damage);
        if (damage == FLIPPED) broken = FlippedInTheFirstMessage(velmora_test::ReadWholeFile(path));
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

// ---- The film, the pilot and the music

// What the walk does once the program stands in the concourse with a pilot.
enum Goal {
    FILM_ROOM,   // into the film room, look at the list, press "Load"
    STAY,        // stay in the concourse a while, its music playing
    FIRST_START  // a new user's start, to make the pilot file the next walk damages
};

struct RoomsWalk {
    Goal goal;
    velmora_test::WalkSteps steps;
    int leave_unnamed;  // a start on a pilot made before: a name prompt is left unanswered
    int asked;          // and one came
    int concourse_frames, room_frames, load_clicked, after_load, flown_frames;
    std::string list;  // the film list as drawn
    int notice_frames;
    std::string notice;
};
RoomsWalk rooms;

FrontendScreenUpdateFn Room() { return g_screenStates[0].update; }

void RoomsWalkFrame(KelvoInputState *in)
{
    if (!velmora_test::NewWalkFrame(&rooms.steps, in)) return;
    if (QorFlightTask_IsActive()) {
        rooms.flown_frames += velmora_test::WalkFlightFlies();
        if (rooms.flown_frames > 60) velmora_test::LeaveWalkFlight();
        return;
    }
    if (rooms.leave_unnamed && velmora_test::PilotNamePromptOpen()) {
        rooms.asked = 1;
        Kelvo_RequestQuit();
        return;
    }
    if (velmora_test::WalkIntroAndPilotName(in, &rooms.steps.skip_pressed, &rooms.steps.name_frames)) return;
    if (!g_pilotData.bytes[0]) return;
    if (FrontendScreen_IsModalActive()) {
        if (g_screenStates[g_screenStackTop].update != FrontendDialog_ConfirmUpdateCallback) return;
        const std::string shown = velmora_test::WalkShownText();
        if (!shown.empty() && rooms.notice_frames > 1) rooms.notice = shown;
        if (++rooms.notice_frames % NOTICE_FRAMES == 0) velmora_test::PressKey(in, SDL_SCANCODE_RETURN);
        return;
    }
    velmora_test::ChooseClassicView(in, &rooms.steps.classic_pressed);
    if (Room() == Concourse_Update) {
        ++rooms.concourse_frames;
        if (rooms.goal != FILM_ROOM || rooms.load_clicked) {
            if (rooms.concourse_frames >= 300 || rooms.after_load) Kelvo_RequestQuit();
            return;
        }
        FrontendRect r = {0, 0, 72, 72};
        FrontImage_GetResourceRect("filmdoor", &r);
        velmora_test::PointAtClassic(in, 536 + (r.x0 + r.x1) / 2, 286 + (r.y0 + r.y1) / 2);
        if (rooms.concourse_frames % 60 == 40) in->buttons_released = 1u << 0;
        return;
    }
    if (Room() != FilmRoom_Update || g_frontendRightBarAnimState != SIDEBAR_OPEN) return;
    if (rooms.load_clicked) {
        if (++rooms.after_load == 200) Kelvo_RequestQuit();
        return;
    }
    // The list's words as last drawn before "Load".
    const std::string shown = velmora_test::WalkShownText();
    if (++rooms.room_frames > 1 && !shown.empty()) rooms.list = shown;
    velmora_test::PointAtClassic(in, 270, 400);  // "Load"
    if (rooms.room_frames == 60) {
        in->buttons_released = 1u << 0;
        rooms.load_clicked = 1;
    }
}

// The damaged file's place and a sound copy of it, made on the walk's user folder or game data.
struct DamagedFile {
    const char *name;  // as the program's messages name it
    Goal goal;
    bool flips_unseen;  // twenty flipped bytes can land where nothing tells them from sound ones
};

std::vector<uint8_t> DemoMission(const velmora_test::ProgramWalk &program)
{
    return velmora_test::ReadWholeFile(program.data().Join("MISSIONS/DEMO1.VYX"));
}

TEST(DamagedFilesProgram, AFilmAPilotOrAMusicFileDamagedIsNamedAndKept)
{
    const DamagedFile files[] = {
        {"escort.flm", FILM_ROOM, false},
        // The pilot record holds no check of its own: flips inside its numbers read as numbers.
        {"Nova0.plt", STAY, true},
        {"FrConcourse.MVC", STAY, false},
    };
    for (const DamagedFile &file : files) {
        for (Damage damage : {HALF, NOTHING, FLIPPED, FOLDER}) {
            SCOPED_TRACE(std::string(file.name) + " " + kDamageNames[damage]);
            velmora_test::ProgramWalk program;
            ASSERT_TRUE(program.ok()) << program.error();
            const std::string settings = velmora_test::FilmsOnSettingsFolder();
            std::string path;
            if (file.goal == FILM_ROOM) {
                path = settings + "/film/" + file.name;
                std::ofstream(path, std::ios::binary)
                    << velmora_test::FilmHeaderAndMission(5, "missions\\demo1.vyx", 0, 1, DemoMission(program));
            } else if (strcmp(file.name, "Nova0.plt") == 0) {
                rooms = RoomsWalk{};
                rooms.goal = FIRST_START;
                EXPECT_EQ(program.Run(RoomsWalkFrame, &rooms.steps, MAX_FRAMES), 0) << program.errors();
                ASSERT_TRUE(program.EndedWithinFrames(rooms.steps, "the first start"));
                path = settings + "/" + file.name;
            } else {
                path = program.data().Join(std::string("MUSIC/") + file.name);
                if (!fs::exists(path)) path = program.data().Join(std::string("music/") + file.name);
            }
            ASSERT_TRUE(fs::is_regular_file(path)) << path;
            const std::vector<uint8_t> broken = Damaged(velmora_test::ReadWholeFile(path), damage);
            fs::remove(path);
            if (damage == FOLDER)
                fs::create_directories(path);
            else
                WriteBytes(path, broken);

            rooms = RoomsWalk{};
            rooms.goal = file.goal;
            rooms.leave_unnamed = strcmp(file.name, "Nova0.plt") == 0;
            const int code = program.Run(RoomsWalkFrame, &rooms.steps, MAX_FRAMES);
            ASSERT_TRUE(program.EndedWithinFrames(
                rooms.steps, "the concourse's frames " + std::to_string(rooms.concourse_frames) + ", the film room's " +
                                 std::to_string(rooms.room_frames)));
            const bool warned = Warned(program.log(), file.name);
            const std::string notice = rooms.notice.empty() ? "" : " | notice: " + rooms.notice;
            fprintf(stderr, "damaged file | %s %s | exit %d | %s%s%s%s\n", file.name, kDamageNames[damage], code,
                    warned ? "named in the log" : "not named",
                    rooms.list.empty() ? "" : " | list: ", rooms.list.c_str(), notice.c_str());
            EXPECT_EQ(code, 0) << program.errors();
            if (!(damage == FLIPPED && file.flips_unseen)) {
                EXPECT_TRUE(warned) << program.errors();
            }
            if (file.goal == FILM_ROOM) {
                EXPECT_EQ(rooms.load_clicked, 1) << "the walk never reached the film room's list";
                if (damage == HALF || damage == NOTHING) {
                    EXPECT_TRUE(Contains(rooms.list, "escort (damaged)")) << "the film list: " << rooms.list;
                    EXPECT_TRUE(Contains(rooms.notice, "This film is damaged and cannot be played:escort"))
                        << "the notice at \"Load\": " << rooms.notice;
                    EXPECT_EQ(rooms.flown_frames, 0) << "the damaged film played";
                }
            }
            if (file.goal == STAY) {
                EXPECT_EQ(rooms.asked, 0) << "a damaged pilot file sent the player to make a new pilot";
            }
            if (damage == FOLDER) {
                EXPECT_TRUE(fs::is_directory(path)) << "the folder in the file's place stays";
            } else {
                const std::string bad = path + ".bad";
                EXPECT_TRUE(velmora_test::ReadWholeFile(path) == broken ||
                            (fs::exists(bad) && velmora_test::ReadWholeFile(bad) == broken))
                    << "the file is neither as it was nor kept beside as .bad";
            }
        }
    }
}

}  // namespace
