// The program on the demo data as a new user flies the tour's escort, in a window on a private
// display and on scripted input: the intro skipped, a pilot named, the tour door, the briefing
// room and the launch clicked; in the flight the fighter is held off the convoy's corvette, the
// Vigil, looking at it, while the corvette is destroyed, and backs off out of the blast's reach
// just before the hull goes up: the corvette breaks into rubble drawn in its hull texture, which
// flies apart on screen. VELMORA_RUBBLE_SHOT=<prefix> keeps the pictures as <prefix>_<n>.ppm.
#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "flight/flight.h"
#include "frontend/frontend_screen.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/pilot.h"
#include "hangar/hangar.h"
#include "host/flight_task.h"
#include "host/main.h"
#include "mission/object.h"
#include "platform/kelvo.h"
#include "support/program_walk.h"
#include "support/rubble_watch.h"
#include "support/test_support.h"

namespace {

enum {
    MAX_FRAMES = 30000,
    CLICK_EVERY = 90,
    CORVETTE = 7,
    KILL = 10,         // the flight frame on which the corvette is destroyed
    THROES = 60 * 15,  // its death throes end within 5 to 12 seconds
    AFTER = 60,        // flight frames after the break-up until the way out
    SHOT_COUNT = 3,
    AWAY = 5000,  // the fighter's distance from the corvette, across it
};
// The pictures, in flight frames after the break-up.
const int kShots[SHOT_COUNT] = {4, 16, 40};

struct RubbleWalk {
    velmora_test::WalkSteps steps;
    int flight_frames;
    int vigil, destroyed, broke_at;             // the corvette's slot, and the flight frame of its break-up
    int32_t hold[3], look[3];                   // where the fighter waits, and what it looks at
    int pieces[SHOT_COUNT], drawn[SHOT_COUNT];  // rubble in the world and drawn, at each picture
    int hull_textured;                          // every piece drawn in the corvette's hull texture
    std::vector<uint32_t> pictures[SHOT_COUNT];
    int width, height;
};
RubbleWalk walk;
velmora_test::PrivateDisplay *display;

// The rubble at picture k: how many pieces there are, how many the view drew, and the picture.
void Look(int k)
{
    const std::vector<int32_t> pieces = velmora_test::RubbleSlots();
    walk.pieces[k] = (int)pieces.size();
    for (int32_t s : pieces) {
        walk.drawn[k] += Object_DrawnThisFrame(s);
        const int32_t t = -2 - (int16_t)g_objectTable[s].signature;
        if (t < 0 || t >= MODEL_TEXTURE_OVERRIDE_SLOTS || g_modelTextureOverrideSlots[t].object_type != CORVETTE)
            walk.hull_textured = 0;
    }
    if (!display->CaptureWindow(&walk.pictures[k], &walk.width, &walk.height)) return;
    velmora_test::KeepWalkPicture("VELMORA_RUBBLE_SHOT", k, walk.pictures[k], walk.width, walk.height);
}

// Where the fighter waits: across from the corvette and a little above it, `away` from it.
void HoldOff(const ObjectSlot *v, int32_t away)
{
    walk.look[0] = v->worldX, walk.look[1] = v->worldY, walk.look[2] = v->worldZ;
    walk.hold[0] = v->worldX + away, walk.hold[1] = v->worldY, walk.hold[2] = v->worldZ + away / 8;
}

// The fighter follows the corvette through its death throes close by; in the last steps before the
// break-up it backs off beyond the reach of the hull's blast (two thirds of its collision damage,
// as a rough distance), where it stays, looking at the break-up's point.
void FlyFrame(int frame)
{
    if (frame < KILL) return;
    if (frame == KILL) {
        walk.vigil = velmora_test::FindFlyingCraftOfType(CORVETTE);
        walk.destroyed = walk.vigil >= 0 && velmora_test::DestroyCraft(walk.vigil);
    }
    if (!walk.destroyed) return;
    const ObjectSlot *v = &g_objectTable[walk.vigil];
    if (!walk.broke_at && v->objectType == CORVETTE) {
        const MobileObject *m = v->mobileObject;
        const int32_t blast = (int32_t)(m->strength * 2 / 3 < 32768 ? m->strength * 2 / 3 : 32768);
        HoldOff(v, m->lifetime > 24 ? AWAY : blast + blast / 16);
    } else if (!walk.broke_at && !velmora_test::RubbleSlots().empty()) {
        walk.broke_at = frame;
    }
    velmora_test::HoldLocalCraftAt(walk.hold, walk.look);
    if (frame == KILL + THROES && !walk.broke_at) walk.broke_at = -1;  // it never broke up: give up
    if (walk.broke_at == -1 || (walk.broke_at > 0 && frame == walk.broke_at + AFTER)) velmora_test::LeaveWalkFlight();
}

void WalkFrame(KelvoInputState *in)
{
    const int flying = QorFlightTask_IsActive() && velmora_test::WalkFlightFlies();
    for (int k = 0; k < SHOT_COUNT; k++)  // before the last frame's submissions go
        if (flying && walk.broke_at > 0 && walk.flight_frames == walk.broke_at + kShots[k]) Look(k);
    switch (velmora_test::OneFlightWalkStage(&walk.steps, in)) {
        case velmora_test::WALK_FLIGHT:
            if (flying) FlyFrame(++walk.flight_frames);
            break;
        case velmora_test::WALK_FRONT_END:
            velmora_test::ChooseClassicView(in, &walk.steps.classic_pressed);
            velmora_test::WalkToTheTourLaunch(in, CLICK_EVERY, &walk.steps);
            break;
        case velmora_test::WALK_WAIT:
            break;
    }
}

// Pixels of the view's middle band in the corvette hull's blue-grey and in the rubble models' own
// scorched brown, however lit.
void CountTones(const std::vector<uint32_t> &pixels, int width, int height, int *hull, int *own)
{
    *hull = *own = 0;
    if (pixels.size() != (size_t)width * (size_t)height) return;
    for (size_t i = (size_t)(height * 5 / 24) * width; i < (size_t)(height * 19 / 24) * width; i++) {
        const int r = (int)(pixels[i] >> 16 & 0xFF), g = (int)(pixels[i] >> 8 & 0xFF), b = (int)(pixels[i] & 0xFF);
        *hull += r > 60 && abs(r - g) < 20 && b > r + 5;
        *own += r > 50 && r < 140 && r > g && g > b && r - b > 8;
    }
}

TEST(DemoRubbleProgram, TheDestroyedCorvetteFliesApartInRubbleOnScreen)
{
    velmora_test::ProgramWalk run;
    ASSERT_TRUE(run.ok()) << run.error();
    display = &run.display();
    walk = RubbleWalk{};
    walk.hull_textured = 1;
    const int code = run.Run(WalkFrame, &walk.steps, MAX_FRAMES);
    display = nullptr;
    const std::string errors = run.errors();
    EXPECT_EQ(code, 0) << errors;
    ASSERT_TRUE(run.EndedWithinFrames(walk.steps, std::to_string(walk.flight_frames) + " flight frames"));
    ASSERT_TRUE(walk.steps.launched) << "the launch never started the flight";
    ASSERT_TRUE(walk.destroyed) << "no corvette in the flight, or it outlived every hit";
    ASSERT_GT(walk.broke_at, 0) << "the corvette never broke up";
    ASSERT_GT(walk.flight_frames, walk.broke_at + kShots[SHOT_COUNT - 1]) << "the flight ended before the last picture";
    for (int k = 0; k < SHOT_COUNT; k++) {
        EXPECT_GT(walk.pieces[k], 0) << "picture " << k;
        EXPECT_GT(walk.drawn[k], 0) << "no rubble drawn in picture " << k;
    }
    EXPECT_EQ(walk.hull_textured, 1) << "a piece not in the corvette's hull texture";
    int hull = 0, own = 0;
    CountTones(walk.pictures[1], walk.width, walk.height, &hull, &own);
    EXPECT_GT(hull, 3 * own) << "the pieces are drawn in their own texture, not the hull's (" << hull << " hull-toned, "
                             << own << " rubble-toned pixels)";
    for (int k = 1; k < SHOT_COUNT; k++)
        EXPECT_GT(velmora_test::ChangedInViewBand(walk.pictures[k - 1], walk.pictures[k], walk.width, walk.height),
                  0.001)
            << "nothing moves between pictures " << k - 1 << " and " << k;
    EXPECT_EQ(run.log().Count("fatal"), 0) << errors;
}

}  // namespace
