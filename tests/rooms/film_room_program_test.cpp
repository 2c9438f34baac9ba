// The program on the demo data with films turned on, as a new user with one film in the settings
// folder walks it, in a window on a private display and on scripted input frame by frame: the
// concourse's film door, the "pod" movie, the film list, a double click that hands the film to the
// ready screen, the film's flight, the hand-over's return to the room without the movie, and
// "back" to the concourse.
#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "frontend/frontend_image.h"
#include "frontend/frontend_screen.h"
#include "gamedata/pilot.h"
#include "host/flight_task.h"
#include "host/main.h"
#include "host/movie_task.h"
#include "platform/input.h"
#include "platform/kelvo.h"
#include "rooms/concourse.h"
#include "rooms/film_room.h"
#include "rooms/flight_handover.h"
#include "rooms/frontend_sidebar.h"
#include "support/film_file.h"
#include "support/program_walk.h"
#include "support/test_support.h"

namespace {

enum { MAX_FRAMES = 20000 };

struct FilmWalk {
    uint64_t deadline_ns;
    int frames, skip_pressed, name_frames, ended_by_deadline;
    int movie_was_active;
    int concourse_frames, room_frames, visits;  // visits: entries into the film room
    int pod_movies[2];                          // movies that began in the film room, by visit
    int films_listed[2], panel[2];
    int played, handed_over, flight_frames, film_flight_frames, back_clicked, back_in_concourse;
    int last_phase, in_room_at_end, modal_at_end;  // where a walk that timed out stood
};
FilmWalk walk;

FrontendScreenUpdateFn Room() { return g_screenStates[0].update; }

uint64_t FilmWalkBeginFrame()
{
    KelvoInputState *in = &g_kelvo.input;
    velmora_test::ClearWalkInput(in);
    ++walk.frames;
    if (walk.frames > MAX_FRAMES || SDL_GetTicksNS() > walk.deadline_ns) {
        walk.ended_by_deadline = 1;
        walk.in_room_at_end = Room() == FilmRoom_Update;
        walk.modal_at_end = FrontendScreen_IsModalActive();
        Kelvo_RequestQuit();
        return 16667;
    }
    const int movie = QorMovieTask_IsActive();
    if (movie && !walk.movie_was_active && Room() == FilmRoom_Update && walk.visits >= 1 && walk.visits <= 2)
        walk.pod_movies[walk.visits - 1]++;
    walk.movie_was_active = movie;
    // A film's flight flies the film's pilot, whose name this one leaves blank.
    if (QorFlightTask_IsActive()) {
        walk.flight_frames++;
        walk.film_flight_frames += g_flightTask.film_given != 0;
        walk.last_phase = g_flightTask.phase;
        return 16667;
    }
    if (velmora_test::WalkIntroAndPilotName(in, &walk.skip_pressed, &walk.name_frames)) return 16667;
    if (!g_pilotData.bytes[0]) return 16667;
    if (Room() != FilmRoom_Update) walk.room_frames = 0;
    if (Room() == FlightLoading_GetReadyScreen && strcmp(g_filmFilePath, "film\\escort.flm") == 0) walk.handed_over++;
    if (FrontendScreen_IsModalActive()) return 16667;
    if (Room() == Concourse_Update) {
        if (walk.back_clicked) {
            if (++walk.back_in_concourse == 30) Kelvo_RequestQuit();
            return 16667;
        }
        FrontendRect r = {0, 0, 72, 72};
        FrontImage_GetResourceRect("filmdoor", &r);
        velmora_test::PointAtClassic(in, 536 + (r.x0 + r.x1) / 2, 286 + (r.y0 + r.y1) / 2);
        if (++walk.concourse_frames % 60 == 40) in->buttons_released = 1u << 0;
        return 16667;
    }
    if (Room() != FilmRoom_Update) return 16667;
    if (walk.room_frames++ == 0) walk.visits++;
    const int v = walk.visits - 1;
    if (v > 1 || g_frontendRightBarAnimState != SIDEBAR_OPEN) return 16667;
    walk.films_listed[v] = g_filmRoomFilmList ? g_filmRoomFilmList->count : -1;
    walk.panel[v] = g_frontendRightBarPanelIndex;
    velmora_test::PointAtClassic(in, 120, 97);  // the first row
    if (v == 0 && walk.room_frames == 40) {
        in->buttons_double_clicked = in->buttons_released = 1u << 0;
        walk.played = 1;
    } else if (v == 1 && walk.room_frames >= 40) {
        // "back", in button 8 beside "connect"
        const FrontendRect &b = g_frontendSidebarButtonRects[8];
        velmora_test::PointAtClassic(in, (b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);
        if (walk.room_frames % 20 == 0) {
            in->buttons_released = 1u << 0;
            walk.back_clicked = 1;
        }
    }
    return 16667;
}
const QorFrameOps film_walk_frame_ops = {FilmWalkBeginFrame, velmora_test::WalkInput, velmora_test::WalkPresent,
                                         velmora_test::WalkWait, velmora_test::WalkWait};

std::vector<uint8_t> ReadFile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

TEST(FilmRoomProgram, AFilmInTheSettingsFolderGoesToTheHandOverAndTheRoomComesBack)
{
    velmora_test::TempDir data;
    ASSERT_TRUE(velmora_test::WriteDemoData(data.path()));
    velmora_test::FreshUserData user;
    const std::string settings = std::string(getenv("XDG_DATA_HOME")) + "/Ostrevan/Velmora";
    std::filesystem::create_directories(settings + "/film");
    std::ofstream(settings + "/config.yaml") << "flight:\n  films: true\n";
    // A film of the demo's first escort, recorded no further than its header and mission.
    const std::vector<uint8_t> mission = ReadFile(data.Join("MISSIONS/DEMO1.VYX"));
    ASSERT_FALSE(mission.empty());
    std::ofstream(settings + "/film/escort.flm", std::ios::binary)
        << velmora_test::FilmHeaderAndMission(5, "missions\\demo1.vyx", 0, 1, mission);
    velmora_test::PrivateDisplay display(VELMORA_WALK_SCREEN);
    ASSERT_TRUE(display.ok()) << display.error();
    memset(&walk, 0, sizeof walk);
    walk.deadline_ns = SDL_GetTicksNS() + (uint64_t)(velmora_test::ScaledSeconds(150) * 1e9);
    QorEntry_SetFrameOps(&film_walk_frame_ops);
    velmora_test::LogCapture log;
    const int code = velmora_test::RunMain({"--game-data", data.path()});
    QorEntry_SetFrameOps(nullptr);
    EXPECT_EQ(code, 0) << log.Errors();
    ASSERT_EQ(walk.ended_by_deadline, 0) << "timed out after " << walk.frames << " frames, " << walk.visits
                                         << " visits of the film room, played " << walk.played << ", "
                                         << walk.film_flight_frames << " frames of the film's flight (phase "
                                         << walk.last_phase << "), in the film room " << walk.in_room_at_end
                                         << ", modal " << walk.modal_at_end;
    EXPECT_EQ(walk.visits, 2) << "the film room, then the film room again after the film";
    EXPECT_EQ(walk.pod_movies[0], 1) << "the \"pod\" movie on the way in";
    EXPECT_EQ(walk.pod_movies[1], 0) << "not again after the film";
    for (int v = 0; v < 2; v++) {
        EXPECT_EQ(walk.films_listed[v], 1) << "visit " << v + 1;
        EXPECT_EQ(walk.panel[v], 2) << "visit " << v + 1;
    }
    EXPECT_EQ(walk.played, 1);
    EXPECT_GT(walk.handed_over, 0) << "the ready screen took the film's path";
    // The film names its own mission, so a new pilot's launch starts the flight task; a film cut
    // after its mission ends as damaged and comes back to the film room as after a film.
    EXPECT_GT(walk.film_flight_frames, 0);
    EXPECT_EQ(log.Count("start block cut short"), 1) << log.Errors();
    EXPECT_GE(walk.back_in_concourse, 30) << "\"back\" led to the concourse";
    EXPECT_TRUE(std::filesystem::exists(settings + "/film/escort.flm")) << "playing keeps the film";
}

}  // namespace
