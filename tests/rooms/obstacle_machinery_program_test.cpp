// The program on the demo data as a pilot who chose the course's mode 4 flies it, in a window on a
// private display and on scripted input: the intro skipped, a pilot named, the concourse's
// obstacle-course door clicked, and in the flight the racer is put far along the course, first
// under the smelting room's turrets, then at the centrifuge's mouth, where the machinery moves and
// shoots. VELMORA_COURSE_MACHINERY_SHOT=<prefix> keeps the pictures as <prefix>_<n>.ppm.
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "flight/flight.h"
#include "frontend/frontend_screen.h"
#include "gamedata/pilot.h"
#include "hangar/yard.h"
#include "host/flight_task.h"
#include "host/main.h"
#include "host/runtime/trig2.h"
#include "mission/object.h"
#include "mission/player.h"
#include "platform/kelvo.h"
#include "rooms/concourse.h"
#include "support/program_walk.h"
#include "support/test_support.h"

namespace {

// Flight frames: under the turrets from PLACE on, the pictures at SHOTS, the centrifuge from
// DRUM on, the way out at LEAVE.
enum { MAX_FRAMES = 30000, PLACE = 20, DRUM = 100, LEAVE = 180, SHOT_COUNT = 4 };
// The last picture comes well before the turrets can wear the held racer down (about frame 170).
const int kShots[SHOT_COUNT] = {60, 90, 125, 150};

struct MachineryWalk {
    velmora_test::WalkSteps steps;
    int flight_frames, mode;
    int bolts;                                    // the smelting room's bolts seen in flight
    uint8_t turret[SHOT_COUNT], arm[SHOT_COUNT];  // a turret's and an arm's turn at each picture
    int stage[SHOT_COUNT];
    std::vector<uint32_t> pictures[SHOT_COUNT];
    int width, height;
};
MachineryWalk walk;
velmora_test::PrivateDisplay *display;

// The racer held still at a point, looking at another, inside a course part and at the stage
// before it, as if it had just flown in.
void HoldRacerAt(int32_t part, const int32_t at[3], const int32_t look[3])
{
    ObjectSlot *craft = Object_LiveSlot(g_players[g_localPlayer].craftSlot);
    if (!craft || !craft->mobileObject) return;
    craft->worldX = at[0], craft->worldY = at[1], craft->worldZ = at[2];
    memcpy(craft->mobileObject->prevWorldPos, at, sizeof craft->mobileObject->prevWorldPos);
    craft->pitch = trig2_ctop(look[0] - at[0], look[1] - at[1], look[2] - at[2]);
    craft->yaw = (uint16_t)(trig2_xyangle + 0x8000), craft->roll = 0;
    craft->mobileObject->moveDirDirty = craft->mobileObject->orientDirty = 1;
    craft->mobileObject->speed = 0;
    craft->mobileObject->containingObject = part;
}

void Look(int k)
{
    const CraftRecord *room = Object_LiveSlot(g_yardContext.smeltingRoomSlot)->mobileObject->craft;
    const CraftRecord *drum = Object_LiveSlot(g_yardCentrifugeObjIdx)->mobileObject->craft;
    walk.turret[k] = room->meshRotation[5], walk.arm[k] = drum->meshRotation[4];
    walk.stage[k] = g_yardContext.players[g_localPlayer].stage;
    if (!display->CaptureWindow(&walk.pictures[k], &walk.width, &walk.height)) return;
    velmora_test::KeepWalkPicture("VELMORA_COURSE_MACHINERY_SHOT", k, walk.pictures[k], walk.width, walk.height);
}

// The racer's place at this flight frame: at the smelting room's inlet below its turrets,
// looking up at them (stage 3 before the room), then before the centrifuge's mouth, looking in
// along its arms (stage 5 before it), clear of their sweep.
void PlaceRacer(int frame)
{
    YardPlayerProgress *me = &g_yardContext.players[g_localPlayer];
    g_yardContext.startCountdown = 0;
    const int32_t part = frame < DRUM ? g_yardContext.smeltingRoomSlot : g_yardCentrifugeObjIdx;
    int32_t inlet[3], centre[3], at[3], look[3];
    Yard_ObjectPointInWorld(part, YARD_POINT_INLET, inlet);
    Yard_ObjectPointInWorld(part, YARD_POINT_CENTRE, centre);
    if (frame == PLACE) me->stage = 3, me->lastCheckpointIndex = 29, me->lastCheckpointSide = 1;
    if (frame == DRUM) me->stage = 5;
    for (int k = 0; k < 3; k++) {
        const int32_t along = centre[k] - inlet[k];
        at[k] = frame < DRUM ? inlet[k] + along / 10 : inlet[k] - along * 3 / 2;
        look[k] = frame < DRUM ? centre[k] - along / 5 : centre[k];
    }
    if (frame < DRUM) at[2] -= 600, look[2] -= 300;  // the room stands level: its turrets hang above
    HoldRacerAt(part, at, look);
}

// A flight frame: the racer placed from PLACE on, the bolts counted, the way out at LEAVE.
void Fly()
{
    walk.mode = g_yardChallengeMode;
    const int frame = ++walk.flight_frames;
    if (frame >= PLACE && frame < LEAVE) PlaceRacer(frame);
    for (int32_t s = 0; s < g_objectTableSlotCount && frame < DRUM; s++) {
        const ObjectSlot *o = &g_objectTable[s];
        walk.bolts +=
            o->objectType == 301 && o->mobileObject && o->mobileObject->ownerSlot == g_yardContext.smeltingRoomSlot;
    }
    if (frame == LEAVE) velmora_test::LeaveWalkFlight();
}

// A pilot whose course is mode 4 (the hangar's menu would have chosen it): asked for, and last.
void WalkToTheCourse(KelvoInputState *in)
{
    const int32_t mode = 4;
    memcpy(g_pilotData.bytes + PILOT_OFFSET_BATTLE_OFFSET, &mode, sizeof mode);
    g_pilotData.bytes[PILOT_OFFSET_YARD_CHALLENGE_MODE] = (uint8_t)mode;
    velmora_test::ChooseClassicView(in, &walk.steps.classic_pressed);
    velmora_test::PointAtClassic(in, 572, 210);  // the obstacle-course door
    if (++walk.steps.concourse_frames == 40) in->buttons_released = 1u << 0;
}

void WalkFrame(KelvoInputState *in)
{
    const int flying = QorFlightTask_IsActive() && g_flightTask.phase >= QOR_FLIGHT_PHASE_FLIGHT;
    for (int k = 0; k < SHOT_COUNT; k++)
        if (flying && walk.flight_frames == kShots[k]) Look(k);  // before the last frame's submissions go
    switch (velmora_test::OneFlightWalkStage(&walk.steps, in)) {
        case velmora_test::WALK_FLIGHT:
            if (flying) Fly();
            break;
        case velmora_test::WALK_FRONT_END:
            if (g_screenStates[g_screenStackTop].update == Concourse_Update) WalkToTheCourse(in);
            break;
        case velmora_test::WALK_WAIT:
            break;
    }
}

TEST(ObstacleMachineryProgram, TheTurretsFireAndTheCentrifugeSpinsFarAlongTheCourse)
{
    velmora_test::ProgramWalk run;
    ASSERT_TRUE(run.ok()) << run.error();
    display = &run.display();
    walk = MachineryWalk{};
    const int code = run.Run(WalkFrame, &walk.steps, MAX_FRAMES);
    display = nullptr;
    const std::string errors = run.errors();
    EXPECT_EQ(code, 0) << errors;
    ASSERT_TRUE(run.EndedWithinFrames(walk.steps, std::to_string(walk.flight_frames) + " flight frames"));
    ASSERT_EQ(walk.mode, 4) << "the pilot's mode 4";
    ASSERT_GT(walk.flight_frames, kShots[SHOT_COUNT - 1]) << "the flight ended before the last picture";
    EXPECT_EQ(walk.stage[0], 4) << "in the smelting room";
    EXPECT_EQ(walk.stage[2], 6) << "in the centrifuge";
    EXPECT_GT(walk.bolts, 0) << "the turrets fire";
    EXPECT_NE(walk.turret[0], walk.turret[1]) << "the turrets turn";
    EXPECT_NE(walk.arm[2], walk.arm[3]) << "the centrifuge's arm spins";
    EXPECT_GT(velmora_test::ChangedInViewBand(walk.pictures[0], walk.pictures[1], walk.width, walk.height), 0.0002)
        << "the smelting room moves on screen";
    EXPECT_GT(velmora_test::ChangedInViewBand(walk.pictures[2], walk.pictures[3], walk.width, walk.height), 0.001)
        << "the centrifuge moves on screen";
    EXPECT_EQ(run.log().Count("fatal"), 0) << errors;
}

}  // namespace
