// The program on the demo data as a new user takes the combat simulator's set-up room, in a window
// on a private display and on scripted input frame by frame: the intro skipped, a pilot named,
// the concourse's combat door and the single-player pod; in the room the demo's saved skirmish
// is loaded from the list and begun; the briefing's back button brings the room back with the
// set-up as it was, its summaries naming the raiders' Marauder; begun again and launched, the
// generated mission flies with both teams' craft in the world, and they fight (the pilot joins
// them when a side is still unhit after ten seconds); the flight's return to the set-up opens the
// room once more, with the set-up kept. A pilot who has flown the tour's first missions finds the
// room open on their battle instead, picks a mission from the strip, reads its description and
// opens its briefing.
#include <SDL3/SDL_log.h>
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "combat/laser.h"
#include "combat_sim/mission_setup.h"
#include "flight/flight.h"
#include "flight/flight_input.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_screen.h"
#include "gamedata/pilot.h"
#include "host/flight_task.h"
#include "host/movie_task.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "options/game_config.h"
#include "platform/kelvo.h"
#include "remaster/ui/qor_remaster.h"
#include "rooms/combat_sim_menu.h"
#include "rooms/concourse.h"
#include "rooms/flight_handover.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_mission_list.h"
#include "rooms/frontend_sidebar.h"
#include "rooms/mission_briefing.h"
#include "support/program_walk.h"
#include "support/test_support.h"

namespace {

enum {
    MAX_FRAMES = 40000,
    DOOR_FRAMES = 40,        // over a door or a pod this long (its label shows), then a click
    FIGHT_FRAMES = 60 * 30,  // the flight's frames the walk waits at most for the fight
    AFTER_FIRST_HIT = 60,    // flight frames after the first hit until the way out
    // The launch's seed is new on every run, and some of its skirmishes leave a side unhit for
    // long: after this many flight frames the pilot joins the fight.
    JOIN_AFTER = 60 * 10,
    TEAMS = 2,
    CLOSE_BY = 1500,        // world units from the raider the pilot looks at
    WATCHED_SECONDS = 60,   // of the mission clock, the only-watched flight's length
    BESIDE = 900,           // from the raider the pilot fights, clear of a collision
    OUT_OF_REACH = 100000,  // from the nearest raider: beyond a battery's 81,920 in any direction
};

// Where the walk stands: each step waits for its room, acts, and hands on.
enum Stage {
    TO_SIMULATOR,    // the concourse's combat door
    TO_POD,          // the simulator's single-player pod
    TO_LIST,         // the room open: the left bar's load button
    TO_RAIDERS,      // the list open: a double click on the saved skirmish
    TO_BEGIN,        // the loaded skirmish: the right bar's begin
    TO_BACK,         // the briefing: its back button
    TO_BEGIN_AGAIN,  // the room once more: begin
    TO_LAUNCH,       // the briefing: its launch button, then the flight until both teams hit each other
    BACK_IN_ROOM,    // the room after the flight
    // The battle's way: a pilot who has flown the tour's first two missions.
    TO_TILE,      // the room open on the battle: the strip's second mission
    TO_BRIEFING,  // the mission's description: the right bar's briefing button
    DONE,
};
enum { FIRST_TOUR_MISSION = 7, SECOND_TOUR_MISSION = 8 };

struct Seen {
    int room;            // the set-up room was on top
    int slots_kept;      // the saved skirmish's craft and names stood as loaded
    int file_name_kept;  // the title's skirmish name
    int marauder_named;  // the raiders' slot summary names their Marauder by the game's texts
};

struct SetupWalk {
    velmora_test::WalkSteps steps;
    int battle;  // the battle's way, else the skirmish's
    Stage stage;
    int waited;  // frames of the current stage
    Seen after_briefing, after_flight;
    // The flight: craft of each team seen alive at once, and hits of each team on the other.
    int flight_frames, craft[TEAMS], hits_on[TEAMS], first_hit_frame;
    int alive[TEAMS];         // craft of each team alive in the last flight frame
    int joined;               // the flight frame the pilot joined the fight, 0 when the others fought alone
    int invulnerable;         // the pilot made invulnerable
    int generated;            // the flight flew the generated mission
    int pod_movie_frames[2];  // frames of the entry movie on the room's first entry and on the later ones
    // The battle's way: the room opened on the battle, the mission picked, its title and
    // description as shown, and the briefing reached.
    int opened_on_battle, picked_id, briefing_reached;
    std::string title, description;
    // The first flight straight from the first briefing, only watched: the flight groups the
    // briefing read from the generated mission, the mission clock's seconds the flight flew, and
    // whether it ended before the walk asked it to.
    int only_watched, briefing_groups, clock_seconds, ended_by_itself, craft_lost;
};
SetupWalk walk;
velmora_test::PrivateDisplay *display;

FrontendScreenUpdateFn TopRoom() { return g_screenStates[g_screenStackTop].update; }

int BarsOpen() { return g_frontendLeftBarAnimState == SIDEBAR_OPEN && g_frontendRightBarAnimState == SIDEBAR_OPEN; }

void ClickAt(KelvoInputState *in, int32_t x, int32_t y, int after)
{
    velmora_test::PointAtClassic(in, x, y);
    if (++walk.waited == after) in->buttons_released = 1u << 0;
}

void Next(Stage stage)
{
    walk.stage = stage;
    walk.waited = 0;
}

// The saved skirmish ("Raiders") as the list loaded it: its first slot the Kestrel of "Red
// leader", its ninth the raiders' own craft.
Seen LookAtRoom()
{
    Seen s = {};
    s.room = TopRoom() == MissionSetup_Update;
    s.slots_kept = g_combatSimSlots[0].craftType == 1 && strcmp(g_combatSimSlotNames[0], "Red leader") == 0 &&
                   g_combatSimSlots[8].craftType == 6 && g_combatSimSlots[8].craftCount == 2 &&
                   strcmp(g_combatSimSlotNames[9], "Corsair pack") == 0;
    s.file_name_kept = strcmp(g_combatSimSkirmishFileName, "Raiders") == 0;
    return s;
}

// The raiders' slot summary as the team panel drew it in the last frame: two of their Marauder.
int MarauderNamed() { return velmora_test::WalkShownText().find("2 Marauder") != std::string::npos; }

// VELMORA_SETUP_SHOT=<prefix> keeps the walk's pictures as <prefix>_<k>.ppm: the fight (0), the
// battle mission's description (1) and the battle (2).
void KeepPicture(int k)
{
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (display->CaptureWindow(&pixels, &width, &height))
        velmora_test::KeepWalkPicture("VELMORA_SETUP_SHOT", k, pixels, width, height);
}

ObjectSlot *PilotsCraft() { return Object_LiveSlot(g_players[g_localPlayer].craftSlot); }

// The raider nearest the pilot's craft, null when none is left.
const ObjectSlot *NearestRaider(const ObjectSlot *me)
{
    const ObjectSlot *nearest = nullptr;
    double best = 0;
    for (int32_t s = 0; s < g_regionObjectSlotEnd; s++) {
        const ObjectSlot *o = Object_LiveSlot(s);
        if (!o || !Object_LiveCraft(s) || o->flightGroup >= MISSION_MAX_FLIGHT_GROUPS ||
            g_missionFlightGroups[o->flightGroup].team != 1)
            continue;
        const double dx = o->worldX - me->worldX, dy = o->worldY - me->worldY, dz = o->worldZ - me->worldZ;
        const double d = dx * dx + dy * dy + dz * dz;
        if (!nearest || d < best) nearest = o, best = d;
    }
    return nearest;
}

// The unit vector from one world point to another; false when they coincide.
bool Toward(const int32_t from[3], const int32_t to[3], double out[3])
{
    double n = 0;
    for (int k = 0; k < 3; k++) out[k] = (double)to[k] - from[k], n += out[k] * out[k];
    if (n == 0) return false;
    n = sqrt(n);
    for (int k = 0; k < 3; k++) out[k] /= n;
    return true;
}

void PositionOf(const ObjectSlot *o, int32_t out[3]) { out[0] = o->worldX, out[1] = o->worldY, out[2] = o->worldZ; }

// The pilot's craft held `distance` from the raider along `direction`, looking at the raider.
void HoldBesideTheRaider(const ObjectSlot *raider, const double direction[3], int32_t distance)
{
    int32_t look[3], at[3];
    PositionOf(raider, look);
    for (int k = 0; k < 3; k++) at[k] = look[k] + (int32_t)(direction[k] * distance);
    velmora_test::HoldLocalCraftAt(at, look);
}

// The raider nearest the pilot's craft, with the way from it to the craft and their distance;
// null when there is none or they stand on one point.
const ObjectSlot *NearestRaiderAndTheWayFromIt(double way[3], double *distance)
{
    const ObjectSlot *me = PilotsCraft();
    const ObjectSlot *raider = me ? NearestRaider(me) : nullptr;
    int32_t from[3], to[3];
    if (!raider) return nullptr;
    PositionOf(raider, from), PositionOf(me, to);
    *distance = 0;
    for (int k = 0; k < 3; k++) *distance += ((double)to[k] - from[k]) * ((double)to[k] - from[k]);
    *distance = sqrt(*distance);
    return Toward(from, to, way) ? raider : nullptr;
}

// The pilot's craft held beyond the raiders' reach from the nearest raider.
void KeepOutOfTheRaidersReach()
{
    double away[3], distance;
    const ObjectSlot *raider = NearestRaiderAndTheWayFromIt(away, &distance);
    if (raider && distance < (double)OUT_OF_REACH) HoldBesideTheRaider(raider, away, OUT_OF_REACH);
}

// The pilot is put close behind the nearest raider, looking at it, for the picture of the fight.
void LookAtTheNearestRaider()
{
    double back[3], distance;
    if (const ObjectSlot *raider = NearestRaiderAndTheWayFromIt(back, &distance))
        HoldBesideTheRaider(raider, back, CLOSE_BY);
}

// The pilot in the fight, against the nearest raider, firing the lasers: while no raider is hit
// from behind it, along its flight; then head-on, in front of it, where the raider fires back.
void JoinTheFight()
{
    const ObjectSlot *me = PilotsCraft();
    const ObjectSlot *raider = me ? NearestRaider(me) : nullptr;
    if (!raider || !raider->mobileObject) return;
    if (!walk.joined) walk.joined = walk.flight_frames;
    int32_t at[3];
    double heading[3];
    PositionOf(raider, at);
    if (Toward(raider->mobileObject->prevWorldPos, at, heading)) {
        if (!walk.hits_on[1])
            for (double &d : heading) d = -d;
        HoldBesideTheRaider(raider, heading, BESIDE);
    }
    laser_fireplayerweapon(g_localPlayer);
}

// One flight frame: the craft of each team alive, and what each team's craft took from the other.
void WatchTheFight()
{
    int craft[TEAMS] = {};
    for (int32_t s = 0; s < g_regionObjectSlotEnd; s++) {
        const ObjectSlot *o = Object_LiveSlot(s);
        CraftRecord *c = o ? Object_LiveCraft(s) : nullptr;
        if (!c || o->flightGroup >= MISSION_MAX_FLIGHT_GROUPS) continue;
        const int team = g_missionFlightGroups[o->flightGroup].team;
        if (team < 0 || team >= TEAMS) continue;
        craft[team]++;
        for (int i = 0; i < 8; i++) {
            const uint8_t by = c->attackerFlightGroup[i];
            if (by == 255 || by >= MISSION_MAX_FLIGHT_GROUPS || c->attackerDamage[i] <= 0) continue;
            if (g_missionFlightGroups[by].team != team) walk.hits_on[team] = 1;
        }
    }
    for (int t = 0; t < TEAMS; t++) {
        if (craft[t] > walk.craft[t]) walk.craft[t] = craft[t];
        walk.alive[t] = craft[t];
    }
}

// Both teams hit each other; or the fleet hit the raiders and left none of them, before any
// raider's shot landed (some launch seeds give that fight).
int Fought()
{
    const int raiders_fell = walk.craft[1] > 0 && walk.alive[1] == 0;
    return walk.hits_on[1] && (walk.hits_on[0] || raiders_fell);
}

// The mission clock in whole seconds.
int ClockSeconds()
{
    const MissionClock &c = g_missionElapsedClock;
    return (c.hours * 60 + c.minutes) * 60 + c.seconds;
}

void FlightFrame()
{
    if (!velmora_test::WalkFlightFlies()) return;
    if (!walk.flight_frames) walk.generated = strstr(g_flightCommandLine, SKIRMISH_GENERATED_MISSION) != nullptr;
    ++walk.flight_frames;
    if (walk.only_watched) {
        // Nobody presses a key; past a minute of the mission clock the walk leaves. An idle pilot
        // among the raiders is soon shot down (the set-up gives the pilot's slot no further waves
        // and a skirmish takes no cheats, so that loss would end the flight): the Marauders'
        // batteries reach 81,920 and three of their bolts bring a Kestrel down. So the craft is kept
        // out of their reach, away from the nearest raider.
        walk.craft_lost |= g_players[g_localPlayer].craftLost != 0;
        walk.clock_seconds = ClockSeconds();
        KeepOutOfTheRaidersReach();
        if (walk.clock_seconds >= WATCHED_SECONDS && walk.stage == TO_LAUNCH) {
            velmora_test::LeaveWalkFlight();
            Next(DONE);
        }
        return;
    }
    WatchTheFight();
    const int fought = Fought();
    if (!fought && walk.flight_frames >= JOIN_AFTER) JoinTheFight();
    if (walk.joined && walk.hits_on[0] && !walk.invulnerable) {
        // Once the fleet is hit, the pilot's invulnerability keeps the pilot in the flight to its
        // end (an invulnerable craft draws no more fire, but its own bolts still count).
        GameConfig cheat = g_gameConfig;
        cheat.invulnerable = cheat.tour_invulnerable = 1;
        Flight_ApplyConfigToRuntime(&g_gameConfig, &cheat);
        walk.invulnerable = 1;
    }
    if (fought && !walk.first_hit_frame) walk.first_hit_frame = walk.flight_frames;
    if (fought && walk.flight_frames - walk.first_hit_frame == AFTER_FIRST_HIT / 3) LookAtTheNearestRaider();
    if (fought && walk.flight_frames - walk.first_hit_frame == AFTER_FIRST_HIT / 3 + 3) KeepPicture(0);
    if ((fought && walk.flight_frames == walk.first_hit_frame + AFTER_FIRST_HIT) ||
        walk.flight_frames == FIGHT_FRAMES) {
        // The flight's way back to the set-up, as its options offer it.
        g_flightReturnToMissionSetupRequested = 1;
        g_flightExitRequest = 1;
        Next(BACK_IN_ROOM);
    }
}

void WalkFrame(KelvoInputState *in)
{
    if (!velmora_test::NewWalkFrame(&walk.steps, in)) return;
    if (QorFlightTask_IsActive()) {
        FlightFrame();
        return;
    }
    if (walk.only_watched && walk.stage == TO_LAUNCH && walk.flight_frames) {
        walk.ended_by_itself = 1;  // the flight is over and the walk did not ask for it
        Next(DONE);
    }
    if (QorMovieTask_IsActive() && walk.stage >= TO_LIST) walk.pod_movie_frames[walk.stage > TO_BEGIN]++;
    if (velmora_test::WalkIntroAndPilotName(in, &walk.steps.skip_pressed, &walk.steps.name_frames)) return;
    if (!g_pilotData.bytes[0] || FrontendScreen_IsModalActive()) return;
    const FrontendScreenUpdateFn top = TopRoom();
    switch (walk.stage) {
        case TO_SIMULATOR:
            if (top != Concourse_Update) return;
            // F5 until the classic view is chosen: the press is not taken while the remastered
            // view is still setting itself up, as it may be on a loaded machine.
            if (QorRemaster_ViewMode() != QOR_VIEW_CLASSIC) {
                if (!QorRemaster_SwitchDeferred() && ++walk.steps.classic_pressed % 30 == 1)
                    velmora_test::PressKey(in, SDL_SCANCODE_F5);
                return;
            }
            if (walk.battle && !walk.waited) {
                // The pilot's record of the tour's first two missions flown.
                for (int32_t id : {FIRST_TOUR_MISSION, SECOND_TOUR_MISSION})
                    Pilot_SetInt(&g_pilotData, MISSION_LIST_COMPLETED_OFFSET + 48 * id, 1);
            }
            ClickAt(in, 66, 200, DOOR_FRAMES);
            if (walk.waited > DOOR_FRAMES) Next(TO_POD);
            return;
        case TO_POD:
            if (top != CombatSimMenu_Update) return;
            ClickAt(in, 500, 330, DOOR_FRAMES);
            if (walk.waited > DOOR_FRAMES) Next(walk.battle ? TO_TILE : TO_LIST);
            return;
        case TO_TILE:
            if (top != MissionSetup_Update || !BarsOpen()) return;
            if (!walk.waited) {
                walk.opened_on_battle = MissionSetup_CurrentType() == COMBAT_SIM_TYPE_BATTLE &&
                                        g_missionSetupActivePanel == MISSION_SETUP_PANEL_BATTLE;
                KeepPicture(2);
            }
            // Two tiles stand in the middle of the strip: the second from x 320.
            ClickAt(in, 370, 388, 30);
            if (g_missionSetupActivePanel == MISSION_SETUP_PANEL_DESCRIPTION) Next(TO_BRIEFING);
            return;
        case TO_BRIEFING:
            if (top == MissionBriefing_Update) {
                walk.briefing_reached = 1;
                Next(DONE);
                return;
            }
            if (top != MissionSetup_Update || !BarsOpen() || g_frontendRightBarPanelIndex != 4) return;
            if (!walk.waited) {
                walk.picked_id = MissionSetup_SelectedIdOfType(COMBAT_SIM_TYPE_BATTLE);
                char title[512];
                MissionSetup_ComposeTitle(title, sizeof title);
                walk.title = title;
                walk.description = g_briefingText ? g_briefingText : "";
                KeepPicture(1);
            }
            ClickAt(in, 554, 461, 30);  // "briefing"
            return;
        case TO_LIST:
            if (top == MissionSetup_Update && g_missionSetupActivePanel == MISSION_SETUP_PANEL_LIST) {
                Next(TO_RAIDERS);
                return;
            }
            if (top != MissionSetup_Update || !BarsOpen()) return;
            ClickAt(in, 147, 461, 20);  // "load"
            return;
        case TO_RAIDERS:
            // The saved skirmish: the fourth row, under its heading.
            velmora_test::PointAtClassic(in, 140, 142);
            if (++walk.waited == 20) in->buttons_double_clicked = in->buttons_released = 1u << 0;
            if (walk.waited > 20 && g_missionSetupActivePanel == MISSION_SETUP_PANEL_TEAMS) Next(TO_BEGIN);
            return;
        case TO_BEGIN:
        case TO_BEGIN_AGAIN:
            if (top == MissionBriefing_Update) {
                Next(walk.stage == TO_BEGIN && !walk.only_watched ? TO_BACK : TO_LAUNCH);
                return;
            }
            if (top != MissionSetup_Update || !BarsOpen() || g_frontendRightBarPanelIndex != 2) return;
            if (walk.stage == TO_BEGIN_AGAIN) walk.after_briefing.marauder_named |= MarauderNamed();
            ClickAt(in, 554, 461, 30);  // "begin"
            return;
        case TO_BACK:
            if (top == MissionSetup_Update) {
                walk.after_briefing = LookAtRoom();
                Next(TO_BEGIN_AGAIN);
                return;
            }
            if (top != MissionBriefing_Update || !BarsOpen()) return;
            ClickAt(in, 521, 461, 30);  // "back"
            return;
        case TO_LAUNCH:
            if (top != MissionBriefing_Update || !BarsOpen()) return;
            if (!walk.waited && g_frontendMission)
                walk.briefing_groups = g_frontendMission[FM_GROUP_COUNT] | g_frontendMission[FM_GROUP_COUNT + 1] << 8;
            ClickAt(in, 554, 461, 30);  // "launch"
            return;
        case BACK_IN_ROOM:
            if (top != MissionSetup_Update || !BarsOpen()) return;
            if (!walk.waited) walk.after_flight = LookAtRoom();
            walk.after_flight.marauder_named |= MarauderNamed();
            if (++walk.waited >= 30 || walk.after_flight.marauder_named) Next(DONE);
            return;
        case DONE:
            Kelvo_RequestQuit();
            return;
    }
}

TEST(SetupRoomProgram, ASkirmishIsSetUpLeftFromTheBriefingAndFlownToAFightAndTheRoomKeepsItsSetUp)
{
    velmora_test::ProgramWalk run;
    ASSERT_TRUE(run.ok()) << run.error();
    walk = SetupWalk{};
    display = &run.display();
    const int code = run.Run(WalkFrame, &walk.steps, MAX_FRAMES);
    g_flightReturnToMissionSetupRequested = 0;
    EXPECT_EQ(code, 0) << run.errors();
    ASSERT_TRUE(run.EndedWithinFrames(
        walk.steps, "stage " + std::to_string(walk.stage) + ", " + std::to_string(walk.flight_frames) +
                        " flight frames, hits " + std::to_string(walk.hits_on[0]) + "/" +
                        std::to_string(walk.hits_on[1]) + " first at " + std::to_string(walk.first_hit_frame)));
    EXPECT_GT(walk.pod_movie_frames[0], 0) << "the first entry plays the pod movie";
    EXPECT_EQ(walk.pod_movie_frames[1], 0) << "the entries from the briefing and the flight play none";
    EXPECT_TRUE(walk.after_briefing.room) << "the briefing's back opens the set-up room";
    EXPECT_TRUE(walk.after_briefing.slots_kept) << "the set-up as it was loaded";
    EXPECT_TRUE(walk.after_briefing.file_name_kept);
    EXPECT_TRUE(walk.after_briefing.marauder_named) << "the summaries name the Marauder";
    EXPECT_TRUE(walk.generated) << "the flight flew " << g_flightCommandLine;
    EXPECT_GE(walk.craft[0], 3) << "the fleet's Kestrels and Mule";
    EXPECT_GE(walk.craft[1], 2) << "the raiders";
    EXPECT_TRUE(Fought()) << "each team hit the other (or the fleet downed every raider) within " << walk.flight_frames
                          << " flight frames"
                          << (walk.joined ? ", the pilot fighting from frame " + std::to_string(walk.joined)
                                          : std::string());
    EXPECT_TRUE(walk.after_flight.room) << "the flight's return opens the set-up room";
    EXPECT_TRUE(walk.after_flight.slots_kept) << "the set-up as it was flown";
    EXPECT_TRUE(walk.after_flight.file_name_kept);
    EXPECT_TRUE(walk.after_flight.marauder_named);
}

}  // namespace

namespace {

// A new user's first skirmish: the saved one loaded, begun, and launched from its first briefing,
// which shows the generated mission; nobody touches a key in the flight, which flies on for a
// minute of its mission clock with the pilot's craft kept out of the raiders' reach.
TEST(SetupRoomProgram, TheFirstSkirmishLaunchedFromItsFirstBriefingFliesOnUntouched)
{
    velmora_test::ProgramWalk run;
    ASSERT_TRUE(run.ok()) << run.error();
    walk = SetupWalk{};
    walk.only_watched = 1;
    display = &run.display();
    const int code = run.Run(WalkFrame, &walk.steps, MAX_FRAMES);
    EXPECT_EQ(code, 0) << run.errors();
    ASSERT_TRUE(run.EndedWithinFrames(walk.steps, "stage " + std::to_string(walk.stage) + ", " +
                                                      std::to_string(walk.flight_frames) + " flight frames"));
    EXPECT_TRUE(walk.generated) << "the flight flew " << g_flightCommandLine;
    EXPECT_GE(walk.briefing_groups, 3) << "the briefing read the generated mission";
    EXPECT_FALSE(walk.ended_by_itself) << "the flight ended by itself at " << walk.clock_seconds << " s"
                                       << (walk.craft_lost ? ", the pilot's craft lost" : "");
    EXPECT_FALSE(walk.craft_lost) << "out of the raiders' reach the craft was lost at " << walk.clock_seconds << " s";
    EXPECT_GE(walk.clock_seconds, (int)WATCHED_SECONDS) << "the flight still flies after a minute";
    EXPECT_EQ(run.log().Count("qor.frontend", SDL_LOG_PRIORITY_ERROR), 0) << run.errors();
}

}  // namespace

namespace {

TEST(SetupRoomProgram, APilotWithTourMissionsFlownPicksABattleMissionReadsItAndOpensItsBriefing)
{
    velmora_test::ProgramWalk run;
    ASSERT_TRUE(run.ok()) << run.error();
    walk = SetupWalk{};
    walk.battle = 1;
    display = &run.display();
    const int code = run.Run(WalkFrame, &walk.steps, MAX_FRAMES);
    EXPECT_EQ(code, 0) << run.errors();
    ASSERT_TRUE(run.EndedWithinFrames(walk.steps, "stage " + std::to_string(walk.stage)));
    EXPECT_TRUE(walk.opened_on_battle) << "a pilot with the tour's missions flown opens on the battle";
    EXPECT_EQ(walk.picked_id, SECOND_TOUR_MISSION) << "the strip's second tile";
    EXPECT_EQ(walk.title.find("Demo tour, "), 0u) << walk.title;
    EXPECT_NE(walk.title.find(": The Mule again"), std::string::npos) << walk.title;
    EXPECT_EQ(walk.description.rfind("Operation 2: the Mule runs for Vessa Station.", 0), 0u) << walk.description;
    EXPECT_TRUE(walk.briefing_reached);
}

}  // namespace
