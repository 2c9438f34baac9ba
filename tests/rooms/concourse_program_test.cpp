// The program on the demo data as a new user starts it, in a window on a private display and on
// scripted input frame by frame: the intro (a key in the first movie skips all three), the
// pilot-name prompt typed into, then the concourse with its backdrop, doors and stars.
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_scancode.h>
#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "frontend/frontend_dialog.h"
#include "frontend/frontend_draw.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_screen.h"
#include "gamedata/pilot.h"
#include "host/frontend_task.h"
#include "host/main.h"
#include "host/movie.h"
#include "host/movie_task.h"
#include "host/presentation.h"
#include "host/runtime/file_io.h"
#include "options/game_config.h"
#include "platform/input.h"
#include "platform/kelvo.h"
#include "platform/render_backend.h"
#include "remaster/ui/qor_remaster.h"
#include "rooms/combat_sim_menu.h"
#include "rooms/concourse.h"
#include "rooms/family_transport_room.h"
#include "rooms/film_room.h"
#include "rooms/frontend_bootstrap.h"
#include "rooms/frontend_email.h"
#include "rooms/rooms.h"
#include "rooms/tech_library.h"
#include "support/program_walk.h"
#include "support/test_support.h"
#include "support/thread_cpu.h"

namespace {

struct Walk {
    velmora_test::WalkSteps steps;
    int movie_was_active, movies_started, movie_frames;
    int concourse_with_backdrop;
    char typed_name[PILOT_NAME_BYTES + 1];
};
Walk walk;

const int kMaxFrames = 20000;

void WalkFrame(KelvoInputState *in)
{
    if (!velmora_test::NewWalkFrame(&walk.steps, in)) return;
    const int movie = QorMovieTask_IsActive();
    walk.movies_started += movie && !walk.movie_was_active;
    walk.movie_was_active = movie;
    if (movie) {
        // Past the movie's first frames, which ignore keys.
        if (g_movieFrameNumber > 6 && !walk.steps.skip_pressed) {
            velmora_test::PressKey(in, SDL_SCANCODE_SPACE);
            walk.steps.skip_pressed = 1;
        }
        walk.movie_frames++;
        return;
    }
    if (velmora_test::PilotNamePromptOpen()) {
        velmora_test::AnswerPilotNamePrompt(in, &walk.steps.name_frames, "Nova");
        return;
    }
    if (g_screenStates[0].update == Concourse_Update && !FrontendScreen_IsModalActive() && g_pilotData.bytes[0]) {
        walk.steps.concourse_frames++;
        walk.concourse_with_backdrop += FrontImage_ResourceExists("concourse") && FrontImage_ResourceExists("tourdoor");
        if (walk.steps.concourse_frames >= 60) {
            memcpy(walk.typed_name, g_pilotData.bytes, PILOT_NAME_BYTES);
            Kelvo_RequestQuit();
        }
    }
}

TEST(ConcourseProgram, NewUserWalksFromTheIntroThroughThePilotNameToTheConcourse)
{
    // A display of the test's own: the GPU device needs a real window surface.
    velmora_test::ProgramWalk run;
    ASSERT_TRUE(run.ok()) << run.error();
    memset(&walk, 0, sizeof walk);
    const int code = run.Run(WalkFrame, &walk.steps, kMaxFrames);
    EXPECT_EQ(code, 0) << run.errors();
    EXPECT_TRUE(
        run.EndedWithinFrames(walk.steps, std::to_string(walk.movies_started) + " movies, " +
                                              std::to_string(walk.steps.name_frames) + " frames of the name prompt, " +
                                              std::to_string(walk.steps.concourse_frames) + " of the concourse"));
    EXPECT_EQ(walk.movies_started, 1) << "a key in the first intro movie skips all three";
    EXPECT_EQ(walk.steps.skip_pressed, 1);
    EXPECT_GT(walk.steps.name_frames, 200) << "the new pilot was asked for a name";
    EXPECT_STREQ(walk.typed_name, "Nova");
    EXPECT_GE(walk.steps.concourse_frames, 60);
    EXPECT_EQ(walk.concourse_with_backdrop, walk.steps.concourse_frames) << "every concourse frame had its pictures";
    EXPECT_EQ(run.log().Count("Failed to load selected tour mission"), 0);
    EXPECT_EQ(run.log().Count("qor.assets", SDL_LOG_PRIORITY_ERROR), 0);
}

// The concourse's doors lead into the rooms; Escape in each opens the options datapad, which
// Escape closes, and the room's own exit (or, in a room not built yet, the datapad's close) leads
// back out. In the concourse the datapad's sound options change a volume that config.cfg keeps;
// its "Exit The Game" asks first, and only yes quits.
struct RoomWalk {
    velmora_test::WalkSteps steps;
    int door;         // the door being walked through, 0-3; 4 once all are done
    int door_frames;  // frames in the concourse on the way to it
    int room_frames;  // frames in its room
    int entered[4], datapad[4], returned[4];
    int pad_frames;    // frames of the datapad now open
    int pad_visits;    // datapads opened in the concourse
    int pad_asked;     // frames since Escape was pressed in the concourse for a datapad not open yet
    int volume_kept;   // config.cfg held the changed volume once the datapad closed
    int quit_asks;     // confirmations that opened
    int answered_no;   // frames after "no" with the concourse still on
    int answered_yes;  // "yes" was pressed
    int asking;        // a confirmation is open
};
RoomWalk room_walk;

struct Door {
    const char *sprite;  // null: the robot's fixed rectangle
    int32_t x, y;
    FrontendScreenUpdateFn room;
    int32_t exit_x, exit_y;  // the room's way out; -1 for a room not built yet
};
const Door kDoors[4] = {
    {"techdoor", 426, 219, TechLibrary_Update, 554, 461},
    {"combatdoor", 35, 174, CombatSimMenu_Update, 369, 100},
    {nullptr, 90, 328, FamilyTransportRoom_Update, 55, 215},
    {"filmdoor", 536, 286, FilmRoom_Update, 554, 461},  // no films yet: "back" alone, in button 9
};

// The middle of a door's hotspot as the concourse places it.
void PointAtDoor(KelvoInputState *in, const Door &d)
{
    FrontendRect r = {0, 0, 110, 80};
    if (d.sprite) FrontImage_GetResourceRect(d.sprite, &r);
    velmora_test::PointAtClassic(in, d.x + (r.x0 + r.x1) / 2, d.y + (r.y0 + r.y1) / 2);
}

FrontendScreenUpdateFn TopUpdate() { return g_screenStates[g_screenStackTop].update; }

// The line of config.cfg in the user folder, as the game wrote it.
bool ConfigHasLine(const char *wanted)
{
    KelvoVfsFile *f = File_Open(1, "config.cfg", "r");
    if (!f) return false;
    char line[256];
    bool found = false;
    while (!found && File_ReadLine(f, line, sizeof line)) found = strncmp(line, wanted, strlen(wanted)) == 0;
    File_Close(f);
    return found;
}

// The concourse's datapad, frame by frame: the first visit opens the sound options (row 3),
// turns the datapad music down a step and closes; later visits go to "Exit The Game" (Up from
// row 0) and ask, or close once "no" was answered.
void WalkConcourseDatapad(KelvoInputState *in)
{
    const int f = ++room_walk.pad_frames;
    // An arrow is read while held, once a front-end frame runs: four host frames (67 ms) are seen
    // once and are too short to repeat.
    auto arrow = [&](int at, SDL_Scancode key) {
        if (f < at || f >= at + 4) return;
        in->key_held[key] = 1;
        if (f == at) in->key_pressed[key] = 1;
    };
    if (room_walk.pad_visits == 1) {
        arrow(10, SDL_SCANCODE_DOWN);
        arrow(20, SDL_SCANCODE_DOWN);
        arrow(30, SDL_SCANCODE_DOWN);
        if (f == 45) velmora_test::PressKey(in, SDL_SCANCODE_RETURN);             // the sound options
        arrow(55, SDL_SCANCODE_LEFT);                                             // datapad music 5 -> 4
        if (f == 65 || f == 75) velmora_test::PressKey(in, SDL_SCANCODE_ESCAPE);  // back, then close
        return;
    }
    if (room_walk.quit_asks == 1 && room_walk.answered_no == 0) {
        if (f == 10) velmora_test::PressKey(in, SDL_SCANCODE_ESCAPE);  // declined: close the datapad
        return;
    }
    arrow(10, SDL_SCANCODE_UP);
    if (f == 20) velmora_test::PressKey(in, SDL_SCANCODE_RETURN);
}

void RoomWalkFrame(KelvoInputState *in)
{
    if (!velmora_test::NewWalkFrame(&room_walk.steps, in)) return;
    if (velmora_test::WalkIntroAndPilotName(in, &room_walk.steps.skip_pressed, &room_walk.steps.name_frames)) return;
    if (!g_pilotData.bytes[0]) return;
    const int in_concourse = g_screenStates[0].update == Concourse_Update;
    const int datapad = FrontendScreen_IsModalActive() && TopUpdate() == Config_OptionsDatapadUpdate;
    if (room_walk.door < 4) {
        const Door &d = kDoors[room_walk.door];
        if (g_screenStates[0].update == d.room) {
            room_walk.entered[room_walk.door] = 1;
            if (datapad) {
                room_walk.datapad[room_walk.door] = 1;
                if (++room_walk.pad_frames == 20) velmora_test::PressKey(in, SDL_SCANCODE_ESCAPE);
                return;
            }
            if (FrontendScreen_IsModalActive()) return;
            room_walk.pad_frames = 0;
            ++room_walk.room_frames;
            if (!room_walk.datapad[room_walk.door]) {
                if (room_walk.room_frames == 30) velmora_test::PressKey(in, SDL_SCANCODE_ESCAPE);
            } else if (d.exit_x >= 0) {
                velmora_test::PointAtClassic(in, d.exit_x, d.exit_y);
                if (room_walk.room_frames % 40 == 0) in->buttons_released = 1u << 0;
            }
        } else if (in_concourse && room_walk.entered[room_walk.door]) {
            room_walk.returned[room_walk.door] = 1;
            room_walk.door++;
            room_walk.door_frames = room_walk.room_frames = 0;
        } else if (in_concourse && !FrontendScreen_IsModalActive()) {
            PointAtDoor(in, d);
            if (++room_walk.door_frames == 40) in->buttons_released = 1u << 0;
            if (room_walk.door_frames > 200) room_walk.door++;  // no way in: the check below fails
        }
        return;
    }
    // All rooms done: the concourse's datapad, whose exit asks; no keeps it, yes ends the program.
    const int asking = FrontendScreen_IsModalActive() && TopUpdate() == FrontendDialog_ConfirmUpdateCallback;
    if (asking && !room_walk.asking) room_walk.quit_asks++;
    room_walk.asking = asking;
    if (asking) {
        room_walk.pad_frames = 0;  // the datapad's frames count again once the question closes
        if (++room_walk.door_frames == 20) {
            if (room_walk.quit_asks == 1) {
                velmora_test::PressKey(in, SDL_SCANCODE_ESCAPE);
            } else {
                velmora_test::PressKey(in, SDL_SCANCODE_RETURN);
                room_walk.answered_yes = 1;
            }
        }
        return;
    }
    room_walk.door_frames = 0;
    if (datapad) {
        if (room_walk.pad_asked) room_walk.pad_visits++;
        room_walk.pad_asked = 0;
        WalkConcourseDatapad(in);
        return;
    }
    if (!in_concourse || FrontendScreen_IsModalActive()) return;
    if (room_walk.pad_frames) {
        // A datapad just closed.
        if (room_walk.pad_visits == 1) room_walk.volume_kept = ConfigHasLine("datapad_music_volume 4");
        room_walk.pad_frames = 0;
    }
    if (room_walk.quit_asks == 1 && ++room_walk.answered_no < 40) return;
    if (room_walk.quit_asks == 1 && room_walk.answered_no > 40) return;  // asked once more below
    // A concourse just entered empties the queue: Escape again until the datapad shows.
    if (room_walk.pad_asked++ % 30 == 0) velmora_test::PressKey(in, SDL_SCANCODE_ESCAPE);
}

TEST(ConcourseProgram, EveryRoomOpensTheDatapadWhoseSettingsAreKeptAndQuittingAsksFirst)
{
    velmora_test::ProgramWalk run;
    ASSERT_TRUE(run.ok()) << run.error();
    // The film room's door is there only with films turned on in the user's settings.
    const std::string settings = std::string(getenv("XDG_DATA_HOME")) + "/Ostrevan/Velmora";
    std::filesystem::create_directories(settings);
    std::ofstream(settings + "/config.yaml") << "flight:\n  films: true\n";
    memset(&room_walk, 0, sizeof room_walk);
    const int code = run.Run(RoomWalkFrame, &room_walk.steps, kMaxFrames);
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(run.EndedWithinFrames(room_walk.steps, "at door " + std::to_string(room_walk.door) + ", " +
                                                           std::to_string(room_walk.quit_asks) + " quit questions"));
    const char *names[4] = {"tech library", "combat simulator", "family room", "film room"};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(room_walk.entered[i], 1) << "the door leads into the " << names[i];
        EXPECT_EQ(room_walk.datapad[i], 1) << "Escape opens the datapad in the " << names[i];
        EXPECT_EQ(room_walk.returned[i], 1) << "the way back out of the " << names[i];
    }
    EXPECT_EQ(room_walk.volume_kept, 1) << "the sound options' change was written to config.cfg";
    EXPECT_EQ(room_walk.quit_asks, 2) << "each exit from the concourse's datapad asked";
    EXPECT_GE(room_walk.answered_no, 40) << "no kept the concourse running";
    EXPECT_EQ(room_walk.answered_yes, 1) << "the program ended only after yes";
    // The demo data has the datapad's opening and closing films: each opening and close plays one.
    for (const char *film : {"datapad", "dpclose"}) {
        EXPECT_EQ(run.log().Count(std::string("Movie asset '") + film + "' was not found"), 0) << film;
        EXPECT_GE(run.log().Count(std::string("Playing '") + film + "' from MOVIES/"), 5) << film;
    }
}

// The family room as a new pilot finds it: the concourse's robot opens it, its monitor shows the
// inbox with the tour's message (new mail came with the first mission) and the tour record with
// the pilot's name, "back" returns to the room and its door to the concourse.
struct FamilyWalk {
    velmora_test::WalkSteps steps;
    int step, step_frames;
    int entered, room_picture, inbox_seen, mail_rows, record_with_name, back_in_room, returned;
};
FamilyWalk family_walk;

enum { FW_TO_ROBOT, FW_TO_MONITOR, FW_INBOX, FW_RECORD, FW_BACK, FW_TO_DOOR, FW_DONE };

// Clicks at (x, y) once the step has run `wait` frames, pointing there before.
void ClickAfter(KelvoInputState *in, int32_t x, int32_t y, int wait)
{
    velmora_test::PointAtClassic(in, x - 5, y - 5);
    if (family_walk.step_frames == wait) in->buttons_released = 1u << 0;
}

void NextStep()
{
    family_walk.step++;
    family_walk.step_frames = 0;
}

void FamilyWalkFrame(KelvoInputState *in)
{
    if (!velmora_test::NewWalkFrame(&family_walk.steps, in)) return;
    if (velmora_test::WalkIntroAndPilotName(in, &family_walk.steps.skip_pressed, &family_walk.steps.name_frames))
        return;
    if (!g_pilotData.bytes[0] || FrontendScreen_IsModalActive()) return;
    const FrontendScreenUpdateFn top = g_screenStates[0].update;
    const int in_room = top == FamilyTransportRoom_Update;
    family_walk.step_frames++;
    switch (family_walk.step) {
        case FW_TO_ROBOT:
            if (in_room) {
                family_walk.entered = 1;
                NextStep();
            } else if (top == Concourse_Update) {
                ClickAfter(in, 145, 368, 30);
            }
            break;
        case FW_TO_MONITOR:
            family_walk.room_picture |= FrontImage_ResourceExists("background") && FrontImage_ResourceExists("mqoeye");
            if (g_frontendFamilyDetailMode == FAMILY_MODE_MONITOR)
                NextStep();
            else
                ClickAfter(in, 450, 270, 20);
            break;
        case FW_INBOX:
            // The monitor opens on the mail, as the tour's first message is new.
            if (family_walk.step_frames == 30) {
                family_walk.inbox_seen = g_familyTransportRoomPageOrRevealCounter == FAMILY_PAGE_EMAIL;
                family_walk.mail_rows = g_frontendEmailCount;
            }
            ClickAfter(in, 83, 461, 40);  // the tour record's button
            if (family_walk.step_frames > 40) NextStep();
            break;
        case FW_RECORD:
            if (family_walk.step_frames == 20 && g_familyTransportRoomPageOrRevealCounter == FAMILY_PAGE_TOUR)
                family_walk.record_with_name = velmora_test::WalkShownText().find("Nova") != std::string::npos;
            if (family_walk.step_frames > 20) NextStep();
            break;
        case FW_BACK:
            if (g_frontendFamilyDetailMode == FAMILY_MODE_ROOM && family_walk.step_frames > 5) {
                family_walk.back_in_room = 1;
                NextStep();
            } else {
                ClickAfter(in, 554, 461, 2);  // "back" on the right bar
            }
            break;
        case FW_TO_DOOR:
            if (top == Concourse_Update) {
                family_walk.returned = 1;
                NextStep();
            } else {
                ClickAfter(in, 60, 220, 10);
            }
            break;
        default:
            if (family_walk.step_frames == 20) Kelvo_RequestQuit();
            break;
    }
}

TEST(ConcourseProgram, NewPilotLooksAtTheFamilyMonitorsInboxAndRecordAndLeavesByTheDoor)
{
    velmora_test::ProgramWalk run;
    ASSERT_TRUE(run.ok()) << run.error();
    memset(&family_walk, 0, sizeof family_walk);
    const int code = run.Run(FamilyWalkFrame, &family_walk.steps, kMaxFrames);
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(run.EndedWithinFrames(family_walk.steps, "at step " + std::to_string(family_walk.step)));
    EXPECT_EQ(family_walk.entered, 1) << "the robot leads into the family room";
    EXPECT_EQ(family_walk.room_picture, 1) << "with its picture and the robot";
    EXPECT_EQ(family_walk.inbox_seen, 1) << "the monitor opened on the new mail";
    EXPECT_GE(family_walk.mail_rows, 1) << "the demo tour's message";
    EXPECT_EQ(family_walk.record_with_name, 1) << "the tour record shows the pilot";
    EXPECT_EQ(family_walk.back_in_room, 1) << "back returned to the room";
    EXPECT_EQ(family_walk.returned, 1) << "the door led to the concourse";
    EXPECT_EQ(run.log().Count("qor.assets", SDL_LOG_PRIORITY_ERROR), 0);
    EXPECT_EQ(run.log().Count("Failed to load"), 0);
}

// The idle concourse in HD, then in the classic view, over the same span of the walk's clock. A
// front end that draws only when its picture changes presents one frame per front-end frame and,
// fully classic, composes few HD pictures, and in HD covers the classic frame with an opaque
// picture so that it is not drawn; the whole process takes at most half as much again in HD as in
// classic, and the program's own threads a small part of one core in either view. The software
// rasterizer's workers are not bounded on their own: their time per pixel grows with the
// machine's load (other processes take their caches and the cores' second threads), so on a busy
// machine their share says more about the machine than about the front end.
struct IdleWalk {
    velmora_test::WalkSteps steps;
    int phase;         // 0 to the concourse, 1 HD settling, 2 HD measured, 3 fading, 4 classic measured
    int phase_frames;  // frames in this phase
    double cpu_from, clock_from;
    velmora_test::ThreadCpuTimes threads_from;
    double cpu[2], clock[2];                   // HD, classic: processor and clock seconds of the measured span
    double program_cpu[2], rasterizer_cpu[2];  // of cpu: the program's own threads, the rasterizer's
    int view[2];
    int presents, presented[2];  // frames presented so far, and in each measured span
    // Of those, the frames whose last layer is an opaque picture over the layers under it, which
    // are then left undrawn.
    int covered, covered_from, covered_presents[2];
    int frontend_frames, frontend_ran[2];
    int present_from, frontend_from;
    int composed, composed_from, hd_composed[2];  // HD front-end pictures composed
    uint64_t pixels_from, presented_pixels[2];    // window pixels the presents drew
};
IdleWalk idle_walk;
void CountIdlePresent()
{
    ++idle_walk.presents;
    const KelvoRenderBackendState &r = g_kelvo.render;
    const KelvoLayerRecord *last = r.layer_count > 1 ? &r.layers[r.layer_count - 1] : nullptr;
    idle_walk.covered +=
        last && last->kind == KELVO_LAYER_TEXTURE && last->desc.texture.blend_mode == KELVO_BLEND_OPAQUE;
}
void CountIdleComposition(int32_t kind, const char *label, void *)
{
    idle_walk.composed += kind == KELVO_GPU_DEBUG_PUSH && label && !strcmp(label, "Velmora frontend reconstruction");
}

const int kIdleSettle = 120, kIdleSpan = 600;

double WalkClockSeconds() { return (double)velmora_test::WalkClockNowUs() / 1e6; }

void IdleWalkFrame(KelvoInputState *in)
{
    IdleWalk &w = idle_walk;
    if (!velmora_test::NewWalkFrame(&w.steps, in)) return;
    if (velmora_test::WalkIntroAndPilotName(in, &w.steps.skip_pressed, &w.steps.name_frames)) return;
    if (g_screenStates[0].update != Concourse_Update || FrontendScreen_IsModalActive() || !g_pilotData.bytes[0]) return;
    // The mouse rests over the concourse's floor, clear of every door.
    velmora_test::PointAtClassic(in, 320, 470);
    ++w.phase_frames;
    auto next = [&](int phase) { w.phase = phase, w.phase_frames = 0; };
    w.frontend_frames += g_qorFrontendFrameRan;
    auto start = [&] {
        w.cpu_from = velmora_test::ProcessCpuSeconds(), w.clock_from = WalkClockSeconds();
        w.threads_from = velmora_test::ReadThreadCpuTimes();
        w.present_from = w.presents, w.frontend_from = w.frontend_frames, w.composed_from = w.composed;
        w.covered_from = w.covered;
        w.pixels_from = g_kelvo.render.presented_pixels;
    };
    auto stop = [&](int k) {
        w.cpu[k] = velmora_test::ProcessCpuSeconds() - w.cpu_from, w.clock[k] = WalkClockSeconds() - w.clock_from;
        const velmora_test::ThreadCpuTimes now = velmora_test::ReadThreadCpuTimes();
        w.program_cpu[k] = velmora_test::CpuSecondsBetween(w.threads_from.program, now.program);
        w.rasterizer_cpu[k] = velmora_test::CpuSecondsBetween(w.threads_from.rasterizer, now.rasterizer);
        w.view[k] = QorRemaster_ViewMode();
        w.presented[k] = w.presents - w.present_from, w.frontend_ran[k] = w.frontend_frames - w.frontend_from;
        w.hd_composed[k] = w.composed - w.composed_from;
        w.covered_presents[k] = w.covered - w.covered_from;
        w.presented_pixels[k] = g_kelvo.render.presented_pixels - w.pixels_from;
    };
    switch (w.phase) {
        case 0:
            next(1);
            break;
        case 1:
            if (w.phase_frames < kIdleSettle) break;
            start();
            next(2);
            break;
        case 2:
            if (w.phase_frames < kIdleSpan) break;
            stop(0);
            velmora_test::PressKey(in, SDL_SCANCODE_F5);
            next(3);
            break;
        case 3:
            if (w.phase_frames < kIdleSettle) break;
            start();
            next(4);
            break;
        case 4:
            if (w.phase_frames < kIdleSpan) break;
            stop(1);
            Kelvo_RequestQuit();
            next(5);
            break;
    }
}

TEST(ConcourseProgram, TheIdleConcourseTakesASmallPartOfOneCoreInHdAndClassic)
{
    velmora_test::ProgramWalk run("1280x720x24");
    ASSERT_TRUE(run.ok()) << run.error();
    idle_walk = IdleWalk{};
    velmora_test::g_walkBeforePresent = CountIdlePresent;
    Kelvo_SetGpuDebugRecorder(CountIdleComposition, nullptr);
    const int code = run.Run(IdleWalkFrame, &idle_walk.steps, kMaxFrames);
    Kelvo_SetGpuDebugRecorder(nullptr, nullptr);
    EXPECT_EQ(code, 0) << run.errors();
    ASSERT_TRUE(run.EndedWithinFrames(idle_walk.steps, "at phase " + std::to_string(idle_walk.phase)));
    ASSERT_EQ(idle_walk.phase, 5);
    EXPECT_EQ(idle_walk.view[0], QOR_VIEW_HD);
    EXPECT_EQ(idle_walk.view[1], QOR_VIEW_CLASSIC);
    double core[2], program_core[2];
    for (int k = 0; k < 2; ++k) {
        ASSERT_GE(idle_walk.clock[k], kIdleSpan / 60.0 - 0.01);
        core[k] = idle_walk.cpu[k] / idle_walk.clock[k];
        program_core[k] = idle_walk.program_cpu[k] / idle_walk.clock[k];
    }
    double redrawn[2];  // of the window, per present
    for (int k = 0; k < 2; ++k)
        redrawn[k] = (double)idle_walk.presented_pixels[k] / (1280.0 * 720.0 * std::max(idle_walk.presented[k], 1));
    printf(
        "idle concourse: HD %.3f of a core, classic %.3f (%.2f s and %.2f s of processor time over %.1f s and "
        "%.1f s; the program's own threads %.3f and %.3f of a core, the rasterizer's %.2f s and %.2f s); "
        "presented %d and %d frames redrawing %.3f and %.3f of the window each, composed %d and %d HD pictures, "
        "the front end ran %d and %d\n",
        core[0], core[1], idle_walk.cpu[0], idle_walk.cpu[1], idle_walk.clock[0], idle_walk.clock[1], program_core[0],
        program_core[1], idle_walk.rasterizer_cpu[0], idle_walk.rasterizer_cpu[1], idle_walk.presented[0],
        idle_walk.presented[1], redrawn[0], redrawn[1], idle_walk.hd_composed[0], idle_walk.hd_composed[1],
        idle_walk.frontend_ran[0], idle_walk.frontend_ran[1]);
    // The stars twinkle on every front-end frame (24 a second): a frame is presented for each
    // picture the front end made, never for a walk frame that only waited.
    for (int k = 0; k < 2; ++k) {
        EXPECT_GT(idle_walk.frontend_ran[k], 0);
        EXPECT_LE(idle_walk.presented[k], idle_walk.frontend_ran[k]) << (k ? "classic" : "HD");
    }
    EXPECT_LE(idle_walk.hd_composed[0], idle_walk.frontend_ran[0]);
    // The HD picture covers the classic frame wholly: the classic frame is not drawn under it.
    EXPECT_EQ(idle_walk.covered_presents[0], idle_walk.presented[0]) << "HD frames drawn opaque over the classic one";
    EXPECT_EQ(idle_walk.covered_presents[1], 0) << "classic frames";
    // Fully classic, only the pictures that change what later ones build on are composed.
    EXPECT_LT(idle_walk.hd_composed[1] * 2, idle_walk.frontend_ran[1]) << "HD pictures composed in the classic view";
    // Only what changed is drawn again: the classic frame's changed cells are uploaded, the HD
    // front end restores and hands on only where its records drew, and the present redraws those
    // parts of the kept picture. A frame drawn whole each time redraws the whole window.
    for (int k = 0; k < 2; ++k) EXPECT_LT(redrawn[k], 0.6) << (k ? "classic" : "HD") << ": redrawn a present";
    // Side by side in one run, every thread: the HD front end's composition over the classic view's
    // frames. Both views redraw about the same small part of the picture a frame, so the machine's
    // load weighs on both alike. A floor of a twentieth of a core keeps two small figures from
    // failing the ratio.
    EXPECT_LE(core[0], 1.25 * std::max(core[1], 0.05)) << "the HD front end against the classic one";
    // The program's own threads: a front end that spins instead of sleeping takes a whole core of
    // them.
    EXPECT_GT(idle_walk.program_cpu[0] + idle_walk.program_cpu[1], 0.0) << "no per-thread processor times";
    EXPECT_LT(program_core[0], 0.25) << "HD";
    EXPECT_LT(program_core[1], 0.25) << "classic";
}

}  // namespace

// The film door on a new user's settings, and with films turned off: the door leads into the film
// room, or stays shut with a label that tells how to turn films on.
struct FilmDoorWalk {
    velmora_test::WalkSteps steps;
    int door_frames;
    int entered_film_room;
    int label_tells_setting;
};
FilmDoorWalk film_door_walk;

void FilmDoorWalkFrame(KelvoInputState *in)
{
    if (!velmora_test::NewWalkFrame(&film_door_walk.steps, in)) return;
    if (velmora_test::WalkIntroAndPilotName(in, &film_door_walk.steps.skip_pressed, &film_door_walk.steps.name_frames))
        return;
    if (!g_pilotData.bytes[0] || FrontendScreen_IsModalActive()) return;
    if (g_screenStates[0].update == FilmRoom_Update) {
        film_door_walk.entered_film_room = 1;
        Kelvo_RequestQuit();
        return;
    }
    if (g_screenStates[0].update != Concourse_Update) return;
    const int f = ++film_door_walk.door_frames;
    PointAtDoor(in, kDoors[3]);
    // A front-end frame is drawn every few host frames: the label is looked for in each.
    if (f > 10 && f < 40 && velmora_test::WalkShownText().find("flight.films") != std::string::npos)
        film_door_walk.label_tells_setting = 1;
    if (f == 40) in->buttons_released = 1u << 0;
    if (f == 120) Kelvo_RequestQuit();
}

TEST(ConcourseProgram, FilmDoorOpensOnANewUsersSettingsAndSaysHowToTurnFilmsOnWhenOff)
{
    struct Case {
        const char *config_yaml;  // null: a new user's settings, no file
        int enters, label_tells;
    };
    const Case cases[] = {
        {nullptr, 1, 0},
        {"flight:\n  films: false\n", 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.config_yaml ? c.config_yaml : "no config.yaml");
        velmora_test::ProgramWalk run;
        ASSERT_TRUE(run.ok()) << run.error();
        if (c.config_yaml) {
            const std::string settings = std::string(getenv("XDG_DATA_HOME")) + "/Ostrevan/Velmora";
            std::filesystem::create_directories(settings);
            std::ofstream(settings + "/config.yaml") << c.config_yaml;
        }
        memset(&film_door_walk, 0, sizeof film_door_walk);
        const int code = run.Run(FilmDoorWalkFrame, &film_door_walk.steps, kMaxFrames);
        EXPECT_EQ(code, 0) << run.errors();
        ASSERT_TRUE(run.EndedWithinFrames(film_door_walk.steps,
                                          std::to_string(film_door_walk.door_frames) + " frames at the film door"));
        EXPECT_EQ(film_door_walk.entered_film_room, c.enters) << "the click on the film door";
        EXPECT_EQ(film_door_walk.label_tells_setting, c.label_tells) << "the door's label";
    }
}

// Escape at a new user's name prompt asks whether to leave the game: no brings the prompt back,
// yes ends the program without a pilot.
struct LeavePromptWalk {
    velmora_test::WalkSteps steps;
    int prompt_frames, prompts_opened, prompt_was_open;
    int asked, asking, ask_frames, question_shown;
};
LeavePromptWalk leave_walk;

void LeavePromptWalkFrame(KelvoInputState *in)
{
    if (!velmora_test::NewWalkFrame(&leave_walk.steps, in)) return;
    if (QorMovieTask_IsActive()) {
        if (g_movieFrameNumber > 6 && !leave_walk.steps.skip_pressed) {
            velmora_test::PressKey(in, SDL_SCANCODE_SPACE);
            leave_walk.steps.skip_pressed = 1;
        }
        return;
    }
    const int prompt = velmora_test::PilotNamePromptOpen();
    leave_walk.prompts_opened += prompt && !leave_walk.prompt_was_open;
    leave_walk.prompt_was_open = prompt;
    if (prompt) {
        if (++leave_walk.prompt_frames % 60 == 30) velmora_test::PressKey(in, SDL_SCANCODE_ESCAPE);
        return;
    }
    const int asking = FrontendScreen_IsModalActive() && TopUpdate() == FrontendDialog_ConfirmUpdateCallback;
    if (asking && !leave_walk.asking) {
        leave_walk.asked++;
        leave_walk.ask_frames = 0;
    }
    leave_walk.asking = asking;
    if (!asking) return;
    if (++leave_walk.ask_frames == 10 && velmora_test::WalkShownText().find("Leave the game?") != std::string::npos)
        leave_walk.question_shown++;
    if (leave_walk.ask_frames == 20)
        velmora_test::PressKey(in, leave_walk.asked == 1 ? SDL_SCANCODE_ESCAPE : SDL_SCANCODE_RETURN);
}

TEST(ConcourseProgram, EscapeAtTheNamePromptAsksWhetherToLeaveAndOnlyYesEndsTheGame)
{
    velmora_test::ProgramWalk run;
    ASSERT_TRUE(run.ok()) << run.error();
    memset(&leave_walk, 0, sizeof leave_walk);
    const int code = run.Run(LeavePromptWalkFrame, &leave_walk.steps, 3000);
    EXPECT_EQ(code, 0) << run.errors();
    ASSERT_TRUE(run.EndedWithinFrames(leave_walk.steps, std::to_string(leave_walk.asked) + " questions, " +
                                                            std::to_string(leave_walk.prompts_opened) + " prompts"));
    EXPECT_EQ(leave_walk.asked, 2) << "each Escape at the prompt asked";
    EXPECT_EQ(leave_walk.question_shown, 2) << "the question's text was drawn";
    EXPECT_EQ(leave_walk.prompts_opened, 2) << "no brought the prompt back";
    EXPECT_EQ(g_pilotData.bytes[0], 0) << "no pilot was made";
}
