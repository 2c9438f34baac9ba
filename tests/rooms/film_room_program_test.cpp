// The program on the demo data with films turned on, as a new user with one film in the settings
// folder walks it, in a window on a private display and on scripted input frame by frame: the
// concourse's film door, the "pod" movie, the film list, a double click that hands the film to the
// ready screen, the film's flight, the hand-over's return to the room without the movie, and
// "back" to the concourse. The film is either one cut after its mission, or one that the
// program's own recorder made in the tour's escort on an earlier run (Shift+F, the name prompt).
#include <SDL3/SDL_scancode.h>
#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "flight/film.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_screen.h"
#include "gamedata/pilot.h"
#include "hangar/hangar.h"
#include "host/flight_task.h"
#include "host/main.h"
#include "host/movie_task.h"
#include "host/port.h"
#include "platform/input.h"
#include "platform/kelvo.h"
#include "rooms/concourse.h"
#include "rooms/film_room.h"
#include "rooms/flight_handover.h"
#include "rooms/frontend_sidebar.h"
#include "support/film_file.h"
#include "support/film_walk.h"
#include "support/program_walk.h"
#include "support/test_support.h"

namespace {

enum { MAX_FRAMES = 20000 };

struct FilmWalk {
    const char *film_path;  // the film the list's first row plays
    int end_after_playing;  // 'q' after this many frames of the film playing; 0 never
    velmora_test::WalkSteps steps;
    int playing_frames, played_pictures, end_pressed;  // frames with the film playing; pictures then
    int played_after_end;                              // frames the film went on playing after 'q'
    uint64_t serial_at_play;
    int32_t tour_flag_before, tour_flag_after;  // the live pilot's, before playing and after
    int movie_was_active;
    int concourse_frames, room_frames, visits;  // visits: entries into the film room
    int pod_movies[2];                          // movies that began in the film room, by visit
    int films_listed[2], panel[2];
    int played, handed_over, flight_frames, film_flight_frames, back_clicked, back_in_concourse;
    int last_phase, in_room_at_end, modal_at_end;  // where a walk that timed out stood
};
FilmWalk walk;

FrontendScreenUpdateFn Room() { return g_screenStates[0].update; }

void FilmWalkFrame(KelvoInputState *in)
{
    if (!velmora_test::NewWalkFrame(&walk.steps, in)) {
        walk.in_room_at_end = Room() == FilmRoom_Update;
        walk.modal_at_end = FrontendScreen_IsModalActive();
        return;
    }
    in->frame_number++;  // a new platform frame: the emulated devices sample it
    const int movie = QorMovieTask_IsActive();
    if (movie && !walk.movie_was_active && Room() == FilmRoom_Update && walk.visits >= 1 && walk.visits <= 2)
        walk.pod_movies[walk.visits - 1]++;
    walk.movie_was_active = movie;
    // A film's flight flies the film's pilot, whose name this one leaves blank.
    if (QorFlightTask_IsActive()) {
        walk.flight_frames++;
        walk.film_flight_frames += g_flightTask.film_given != 0;
        walk.last_phase = g_flightTask.phase;
        if (g_filmPlaybackMode == 2 && g_flightTask.phase == QOR_FLIGHT_PHASE_FLIGHT) {
            walk.played_after_end += walk.end_pressed;
            if (walk.playing_frames++ == 0) walk.serial_at_play = QorPort_GetClassicFlightFrameSerial();
            walk.played_pictures = (int)(QorPort_GetClassicFlightFrameSerial() - walk.serial_at_play);
            if (walk.end_after_playing && walk.playing_frames == walk.end_after_playing) {
                velmora_test::PressKey(in, SDL_SCANCODE_Q);  // the playback's end key
                walk.end_pressed++;
            }
        }
        return;
    }
    if (velmora_test::WalkIntroAndPilotName(in, &walk.steps.skip_pressed, &walk.steps.name_frames)) return;
    if (!g_pilotData.bytes[0]) return;
    velmora_test::ChooseClassicView(in, &walk.steps.classic_pressed);
    if (Room() != FilmRoom_Update) walk.room_frames = 0;
    if (Room() == FlightLoading_GetReadyScreen && strcmp(g_filmFilePath, walk.film_path) == 0) walk.handed_over++;
    if (FrontendScreen_IsModalActive()) return;
    if (Room() == Concourse_Update) {
        if (walk.back_clicked) {
            if (++walk.back_in_concourse == 30) Kelvo_RequestQuit();
            return;
        }
        FrontendRect r = {0, 0, 72, 72};
        FrontImage_GetResourceRect("filmdoor", &r);
        velmora_test::PointAtClassic(in, 536 + (r.x0 + r.x1) / 2, 286 + (r.y0 + r.y1) / 2);
        if (++walk.concourse_frames % 60 == 40) in->buttons_released = 1u << 0;
        return;
    }
    if (Room() != FilmRoom_Update) return;
    if (walk.room_frames++ == 0) walk.visits++;
    const int v = walk.visits - 1;
    if (v > 1 || g_frontendRightBarAnimState != SIDEBAR_OPEN) return;
    walk.films_listed[v] = g_filmRoomFilmList ? g_filmRoomFilmList->count : -1;
    walk.panel[v] = g_frontendRightBarPanelIndex;
    velmora_test::PointAtClassic(in, 120, 97);  // the first row
    if (v == 0 && walk.room_frames == 40) {
        in->buttons_double_clicked = in->buttons_released = 1u << 0;
        walk.played = 1;
        walk.tour_flag_before = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG);
    } else if (v == 1 && walk.room_frames >= 40) {
        walk.tour_flag_after = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG);
        // "back", in button 8 beside "connect"
        const FrontendRect &b = g_frontendSidebarButtonRects[8];
        velmora_test::PointAtClassic(in, (b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);
        if (walk.room_frames % 20 == 0) {
            in->buttons_released = 1u << 0;
            walk.back_clicked = 1;
        }
    }
}

// The walk through the film room as the new user of `program`, playing `film_path` (the folder's
// only film); the checks every film shares.
void WalkTheFilmRoom(velmora_test::ProgramWalk *program, const char *film_path, int end_after_playing)
{
    memset(&walk, 0, sizeof walk);
    walk.film_path = film_path;
    walk.end_after_playing = end_after_playing;
    const int code = program->Run(FilmWalkFrame, &walk.steps, MAX_FRAMES);
    EXPECT_EQ(code, 0) << program->errors();
    ASSERT_TRUE(program->EndedWithinFrames(
        walk.steps, std::to_string(walk.visits) + " visits of the film room, played " + std::to_string(walk.played) +
                        ", " + std::to_string(walk.film_flight_frames) + " frames of the film's flight (phase " +
                        std::to_string(walk.last_phase) + ", " + std::to_string(walk.playing_frames) +
                        " playing), in the film room " + std::to_string(walk.in_room_at_end) + ", modal " +
                        std::to_string(walk.modal_at_end)));
    EXPECT_EQ(walk.visits, 2) << "the film room, then the film room again after the film";
    EXPECT_EQ(walk.pod_movies[0], 1) << "the \"pod\" movie on the way in";
    EXPECT_EQ(walk.pod_movies[1], 0) << "not again after the film";
    for (int v = 0; v < 2; v++) {
        EXPECT_EQ(walk.films_listed[v], 1) << "visit " << v + 1;
        EXPECT_EQ(walk.panel[v], 2) << "visit " << v + 1;
    }
    EXPECT_EQ(walk.played, 1);
    EXPECT_GT(walk.handed_over, 0) << "the ready screen took the film's path";
    // The film names its own mission, so a new pilot's launch starts the flight task.
    EXPECT_GT(walk.film_flight_frames, 0);
    EXPECT_EQ(walk.tour_flag_after, walk.tour_flag_before) << "the live pilot is back after the film's own";
    EXPECT_GE(walk.back_in_concourse, 30) << "\"back\" led to the concourse";
}

TEST(FilmRoomProgram, AFilmInTheSettingsFolderGoesToTheHandOverAndTheRoomComesBack)
{
    velmora_test::ProgramWalk program;
    ASSERT_TRUE(program.ok()) << program.error();
    const std::string settings = velmora_test::FilmsOnSettingsFolder();
    // A film of the demo's first escort, recorded no further than its header and mission.
    const std::vector<uint8_t> mission = velmora_test::ReadWholeFile(program.data().Join("MISSIONS/DEMO1.VYX"));
    ASSERT_FALSE(mission.empty());
    std::ofstream(settings + "/film/escort.flm", std::ios::binary)
        << velmora_test::FilmHeaderAndMission(5, "missions\\demo1.vyx", 0, 1, mission);
    WalkTheFilmRoom(&program, "film\\escort.flm", 0);
    // Cut after its mission, it ends as damaged and comes back to the film room as after a film.
    EXPECT_EQ(walk.playing_frames, 0);
    EXPECT_EQ(program.log().Count("start block cut short"), 1) << program.errors();
    EXPECT_TRUE(std::filesystem::exists(settings + "/film/escort.flm")) << "playing keeps the film";
}

// ---- A film recorded by the program

enum {
    ARM_AT = 60,        // flight frames: Shift+F arms the recorder
    STOP_AT = 420,      // and stops it, which offers the film for saving
    PROMPT_ENTER = 40,  // the name prompt's frame on which Enter keeps the offered name
};

struct RecordWalk {
    velmora_test::WalkSteps steps;  // the clock and the way through the concourse to the tour's launch
    int flight_frames, recording_frames, prompt_frames, left;
};
RecordWalk rec;

// The escort flown straight on (the escort's course is clear), recorded from its 60th frame to
// its 420th.
void FlyAndRecord(KelvoInputState *in)
{
    if (FlightDisplay_IsFrontendModalActive()) {
        if (++rec.prompt_frames == PROMPT_ENTER) velmora_test::PressKey(in, SDL_SCANCODE_RETURN);
        return;
    }
    const int f = rec.flight_frames++;
    rec.recording_frames += g_filmRecording == 2;
    velmora_test::ShiftF(in, f, ARM_AT);
    velmora_test::ShiftF(in, f, STOP_AT);
    if (f > STOP_AT && rec.prompt_frames && !rec.left) {
        // Saved: back to the front end, which ends the program after a tour's flight.
        velmora_test::LeaveWalkFlight();
        rec.left = 1;
    }
}

void RecordWalkFrame(KelvoInputState *in) { velmora_test::FlyTheEscortOnce(in, &rec.steps, FlyAndRecord); }

// One run records the escort through Shift+F and the name prompt; a second, as another new user
// with that film in the settings folder, plays it in the film room until 'q' ends it.
TEST(FilmRoomProgram, AFilmTheProgramRecordedPlaysForANewPilotAndTheRoomComesBack)
{
    std::vector<uint8_t> film;
    {
        velmora_test::ProgramWalk program;
        ASSERT_TRUE(program.ok()) << program.error();
        const std::string settings = velmora_test::FilmsOnSettingsFolder();
        rec = RecordWalk{};
        program.Run(RecordWalkFrame, &rec.steps, 30000);
        ASSERT_TRUE(program.EndedWithinFrames(rec.steps, std::to_string(rec.steps.frames) + " frames, " +
                                                             std::to_string(rec.flight_frames) + " of flight"));
        EXPECT_GT(rec.recording_frames, 300) << "Shift+F recorded the flight";
        EXPECT_GE(rec.prompt_frames, PROMPT_ENTER) << "stopping offered the film for saving";
        film = velmora_test::ReadWholeFile(settings + "/film/myfilm.flm");  // the prompt's offered name
        ASSERT_GT(film.size(), 160000u) << "the header, the mission, the world state and the steps";
        EXPECT_FALSE(std::filesystem::exists(settings + "/film/tempfilm.tmp")) << "the recording took the name";
    }
    velmora_test::ProgramWalk program;
    ASSERT_TRUE(program.ok()) << program.error();
    const std::string settings = velmora_test::FilmsOnSettingsFolder();
    std::ofstream(settings + "/film/myfilm.flm", std::ios::binary)
        .write(reinterpret_cast<const char *>(film.data()), (std::streamsize)film.size());
    WalkTheFilmRoom(&program, "film\\myfilm.flm", 240);
    EXPECT_GE(walk.playing_frames, 240) << "the film played";
    EXPECT_GT(walk.played_pictures, 100) << "its flight was drawn";
    EXPECT_EQ(walk.end_pressed, 1);
    // The film runs a good hundred frames past the key: 'q' ended it, not its own end.
    EXPECT_LT(walk.played_after_end, 10) << "'q' ended the playback";
    EXPECT_EQ(program.log().Count("damaged"), 0) << program.errors();
}

}  // namespace
