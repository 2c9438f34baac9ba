// The program on the demo data with its carrier hangar as a new user flies it, in a window on a
// private display and on scripted input frame by frame: the intro skipped, a pilot named, the
// concourse's obstacle-course door clicked, the ready screen and the hand-over, the hangar's course
// menu, Space, the start countdown sat out at the line (where the first launcher ring shoots), the
// craft through the first gate, and back. Four flights are asked to end with results 0 (the task
// would not start), 1, 3 and 2; each lands in the room the return names (the course's mission 66
// always returns to the concourse), and result 2 ends the program.
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_scancode.h>
#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "combat_sim/mission_setup.h"
#include "flight/flight.h"
#include "frontend/frontend_dialog.h"
#include "frontend/frontend_screen.h"
#include "gamedata/pilot.h"
#include "hangar/hangar.h"
#include "hangar/yard.h"
#include "host/flight_task.h"
#include "host/main.h"
#include "host/movie.h"
#include "host/movie_task.h"
#include "host/presentation.h"
#include "mission/object.h"
#include "mission/player.h"
#include "platform/input.h"
#include "platform/kelvo.h"
#include "rooms/concourse.h"
#include "rooms/flight_handover.h"
#include "rooms/mission_debrief.h"
#include "rooms/mission_debrief_room.h"
#include "rooms/rooms.h"
#include "support/program_walk.h"
#include "support/test_support.h"

namespace {

// The results asked of the four flights in turn, and the room each return must install.
const int32_t kResults[] = {0, 1, 3, 2};
enum { FLIGHTS = 4, ROOM_FRAMES = 20, FLIGHT_FRAMES = 60, MAX_FRAMES = 40000 };

struct FlightWalk {
    velmora_test::WalkSteps steps;  // `launched` counts the flights whose command line reached the task's start
    int flight;                     // the flight being walked to, 0-3
    int flight_frames, exit_asked;
    int flew[FLIGHTS];                  // the flight task ran for that flight
    int launched_from_hangar[FLIGHTS];  // Space launched the craft from the course menu
    int through_gate[FLIGHTS];          // the course counted the first gate passed
    int back_in_hangar[FLIGHTS];        // the hangar came back after the launch (a lost craft's shuttle)
    int loading_lent_frames;            // frames begun with the loading screen on the flight's lent surfaces
    int flight_lent_frames;             // the same once the flight itself runs: the loading gave them back
    std::vector<std::string> lines, films, pilots;
    FrontendScreenUpdateFn rooms[FLIGHTS];
};
FlightWalk walk;

int WalkStartTask(const char *command_line, const char *film_path)
{
    walk.lines.push_back(command_line);
    walk.films.push_back(film_path);
    walk.pilots.push_back(std::string((const char *)g_pilotData.bytes, strnlen((const char *)g_pilotData.bytes, 14)));
    walk.steps.launched++;
    if (kResults[walk.flight] == 0) return 0;  // the task does not start: the front end comes back
    return QorFlightTask_Init(command_line, film_path);
}

FrontendScreenUpdateFn TopRoom() { return g_screenStates[g_screenStackTop].update; }

// A flight ended (or never started) and the front end is back: note the room, let it run.
void NoteReturn()
{
    walk.rooms[walk.flight] = TopRoom();
    walk.flight++;
    walk.steps.concourse_frames = walk.steps.room_frames = walk.flight_frames = walk.exit_asked = 0;
}

void WalkFrame(KelvoInputState *in)
{
    if (walk.flight >= FLIGHTS) {  // every flight walked: done
        velmora_test::ClearWalkInput(in);
        Kelvo_RequestQuit();
        return;
    }
    if (!velmora_test::NewWalkFrame(&walk.steps, in)) return;
    if (QorFlightTask_IsActive()) {
        walk.flew[walk.flight] = 1;
        const int lent = FlightLoading_AreFrontendSurfacesAttached();
        if (g_flightTask.phase >= QOR_FLIGHT_PHASE_FLIGHT)
            walk.flight_lent_frames += lent;
        else
            walk.loading_lent_frames += lent;
        const int f = walk.flight;
        // Back in the hangar after the launch (a lost craft's shuttle): noted, and the flight ends
        // as asked.
        if (walk.launched_from_hangar[f] && g_inHangarReady) walk.back_in_hangar[f] = 1;
        if (!walk.launched_from_hangar[f] && g_inHangarReady && g_flightTask.phase >= QOR_FLIGHT_PHASE_HANGAR) {
            // The course menu: Space launches (pressed until the launch begins). The game's keyboard
            // takes a frame's keys once per new frame number.
            in->frame_number++;
            if (!g_launchTriggered && (walk.steps.frames & 31) == 0) velmora_test::PressKey(in, SDL_SCANCODE_SPACE);
            return;
        }
        if (g_flightTask.phase < QOR_FLIGHT_PHASE_FLIGHT && !walk.back_in_hangar[f]) return;
        walk.launched_from_hangar[f] = 1;
        // The countdown is sat out at the line; then the craft (whichever the player has by then)
        // is held in the first gate's middle, inside it as the collision sweep would find it
        // flying through, until the course counts the gate.
        if (!walk.through_gate[f] && !walk.back_in_hangar[f] && !walk.exit_asked) {
            if (g_yardContext.startCountdown > 0) return;
            const YardPlayerProgress *me = &g_yardContext.players[g_localPlayer & 7];
            walk.through_gate[f] = me->lastCheckpointIndex == 0 && me->lastCheckpointSide == 1;
            const int32_t gate = g_yardContext.checkpoints[0][0].objectSlot;
            int32_t centre[3], outlet[3];
            Yard_ObjectPointInWorld(gate, YARD_POINT_CENTRE, centre);
            Yard_ObjectPointInWorld(gate, YARD_POINT_OUTLET, outlet);
            ObjectSlot *craft = velmora_test::HoldLocalCraftAt(centre, outlet);
            if (craft) craft->mobileObject->containingObject = gate;
            return;
        }
        // A second of flight past the gate, then the way out that gives the result asked for.
        if (++walk.flight_frames == FLIGHT_FRAMES) {
            const int32_t result = kResults[walk.flight];
            if (result == 2) g_flightReturnToFrontendRequested = 1;
            if (result == 3) g_flightReturnToMissionSetupRequested = 1;
            g_flightExitRequest = 1;
            walk.exit_asked = 1;
        }
        return;
    }
    if (velmora_test::WalkIntroAndPilotName(in, &walk.steps.skip_pressed, &walk.steps.name_frames)) return;
    // Back from the flight (or from a start that failed): the launched flight has its room.
    if (walk.steps.launched == walk.flight + 1 && !FrontendFlight_HasPendingLaunch() &&
        !g_frontendFlightPendingLaunch) {
        NoteReturn();
        return;
    }
    if (TopRoom() != Concourse_Update && walk.steps.launched == walk.flight && walk.flight > 0 &&
        TopRoom() != FlightLoading_GetReadyScreen && TopRoom() != FrontendFlight_LaunchSession) {
        // The room the return named runs a little, then the walk leaves it for the concourse.
        if (++walk.steps.room_frames == ROOM_FRAMES) FrontendScreen_SetCallbacks(Concourse_Update, Concourse_Exit);
        return;
    }
    if (TopRoom() == Concourse_Update && !FrontendScreen_IsModalActive() && g_pilotData.bytes[0]) {
        velmora_test::ChooseClassicView(in, &walk.steps.classic_pressed);
        // Over the obstacle-course door a while (its label shows), then a click.
        walk.steps.concourse_frames++;
        velmora_test::PointAtClassic(in, 572, 210);
        if (walk.steps.concourse_frames == 40) in->buttons_released = 1u << 0;
    }
}

TEST(ObstacleFlightProgram, NewUserFliesTheObstacleCourseAndComesBackByEachResult)
{
    velmora_test::ProgramWalk run(VELMORA_WALK_SCREEN, 1);
    ASSERT_TRUE(run.ok()) << run.error();
    walk = FlightWalk{};
    g_frontendFlightStartTask = WalkStartTask;
    const int code = run.Run(WalkFrame, &walk.steps, MAX_FRAMES);
    g_frontendFlightStartTask = QorFlightTask_Init;
    // Result 2 ends the program in the same frame; its room is the last one installed.
    if (walk.flight == FLIGHTS - 1 && walk.steps.launched == FLIGHTS) NoteReturn();
    g_flightReturnToMissionSetupRequested = 0;
    const std::string errors = run.errors();
    EXPECT_EQ(code, 0) << errors;
    ASSERT_TRUE(run.EndedWithinFrames(
        walk.steps, "flight " + std::to_string(walk.flight) + ", " + std::to_string(walk.steps.launched) +
                        " launched, " + std::to_string(walk.steps.concourse_frames) + " concourse frames, " +
                        std::to_string(walk.flight_frames) + " flight frames"));
    ASSERT_EQ(walk.lines.size(), (size_t)FLIGHTS);
    for (int i = 0; i < FLIGHTS; i++) {
        // The session name is the pilot's own game: the name, then string 353.
        const std::string &pilot = walk.pilots[(size_t)i];
        EXPECT_FALSE(pilot.empty());
        EXPECT_EQ(walk.lines[(size_t)i],
                  "~melee\\course1.vyx~ ~~ ~" + pilot + "~ 1 ~" + pilot + " of Alpha flight~ 0 1 pageflip fullscreen")
            << i;
        EXPECT_EQ(walk.films[(size_t)i], "") << i;
    }
    EXPECT_GT(walk.loading_lent_frames, 0) << "the loading screens drew on the flight's lent surfaces";
    EXPECT_EQ(walk.flight_lent_frames, 0);
    EXPECT_EQ(walk.flew[0] + walk.flew[1] + walk.flew[2] + walk.flew[3], 3) << "results 1, 3 and 2 came from flights";
    for (int i = 1; i < FLIGHTS; i++) {
        EXPECT_TRUE(walk.launched_from_hangar[i]) << "flight " << i << ": Space launched from the course menu";
        EXPECT_TRUE(walk.through_gate[i]) << "flight " << i << ": the course counted the first gate";
        EXPECT_FALSE(walk.back_in_hangar[i]) << "flight " << i << ": the course fell back into the hangar";
    }
    // The course is melee mission 66: a plain end and a return to the set-up both bring the pilot
    // back to the concourse, with no debriefing.
    const FrontendScreenUpdateFn expected[FLIGHTS] = {Concourse_Update, Concourse_Update, Concourse_Update,
                                                      Concourse_Update};
    for (int i = 0; i < FLIGHTS; i++) EXPECT_EQ(walk.rooms[i], expected[i]) << "result " << kResults[i];
    EXPECT_EQ(run.log().Count("qor.assets", SDL_LOG_PRIORITY_ERROR), 0) << errors;
}

}  // namespace
