// The program on the demo data as a new user flies the tour's escort, in a window on a private
// display and on scripted input: the intro skipped, a pilot named, the tour door, the briefing
// room and the launch clicked; in the flight the fighter is held off the convoy's corvette, the
// Vigil, looking at it, while the corvette is destroyed, and backs off out of the blast's reach
// just before the hull goes up: the corvette breaks into rubble drawn in its hull texture, which
// flies apart on screen. VELMORA_RUBBLE_SHOT=<prefix> keeps the pictures as <prefix>_<n>.ppm.
// In a second flight the fighter, held still and looking into empty space, selects its warheads
// and fires one: the warhead's model is drawn as it flies away.
#include <SDL3/SDL_scancode.h>
#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "flight/flight.h"
#include "frontend/frontend_screen.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "gamedata/pilot.h"
#include "hangar/hangar.h"
#include "host/flight_task.h"
#include "host/main.h"
#include "mission/object.h"
#include "platform/input.h"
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

// The warhead launch: the fighter held far above where it flew at the start, out of everyone's way,
// looking up and a little ahead into empty space; 'w' until the warheads are selected, two pictures of the still view,
// then the fire button until a warhead of the player's is in flight, and a picture a few frames later.
enum { HOLD_AT = 10, ABOVE = 60000, WARHEAD_BY = 600, STILL = 20, AFTER_LAUNCH = 3, WARHEAD_PICTURES = 3 };
struct WarheadWalk {
    velmora_test::WalkSteps steps;
    int flight_frames;
    int32_t at[3], look[3];
    int selected_at;                                   // the flight frame the warheads were selected, 0 not yet
    int32_t warhead;                                   // its slot, -1 none yet
    int launched_at;                                   // the flight frame it was first seen
    uint16_t type;                                     // its object type
    int model_loaded;                                  // the type had a model loaded
    std::vector<uint32_t> pictures[WARHEAD_PICTURES];  // still, still, after the launch
    int width, height;
};
WarheadWalk warhead_walk;

// The player's own warhead in flight, or -1.
int32_t PlayersWarhead()
{
    const int32_t craft = g_players[g_localPlayer & 7].craftSlot & 0xFFFF;
    for (int32_t s = g_projectileObjectSlotStart; s < g_projectileObjectSlotEnd && s < g_objectTableSlotCount; s++) {
        const ObjectSlot *o = &g_objectTable[s];
        if (o->objectType < 286 || o->objectType > 296 || !o->mobileObject) continue;
        if (o->mobileObject->ownerSlot == craft) return s;
    }
    return -1;
}

void LookAtWarhead(int k)
{
    WarheadWalk &w = warhead_walk;
    if (display->CaptureWindow(&w.pictures[k], &w.width, &w.height))
        velmora_test::KeepWalkPicture("VELMORA_WARHEAD_SHOT", k, w.pictures[k], w.width, w.height);
}

void WarheadFlyFrame(KelvoInputState *in, int f)
{
    WarheadWalk &w = warhead_walk;
    ObjectSlot *o = Object_LiveSlot(g_players[g_localPlayer & 7].craftSlot);
    if (!o || f < HOLD_AT) return;
    if (f == HOLD_AT) {
        w.at[0] = o->worldX, w.at[1] = o->worldY, w.at[2] = o->worldZ + ABOVE;
        const int16_t *forward = o->mobileObject->axes[OBJECT_AXIS_FORWARD];
        for (int i = 0; i < 3; ++i) w.look[i] = w.at[i] + (int32_t)(forward[i] * 1000 / 32768);
        w.look[2] += 4000;
    }
    velmora_test::HoldLocalCraftAt(w.at, w.look);
    const PlayerRecord *p = &g_players[g_localPlayer & 7];
    if (f >= WARHEAD_BY) return velmora_test::LeaveWalkFlight();
    if (!w.selected_at) {
        if (p->warheadMode)
            w.selected_at = f;
        else if (f % 4 == 0)
            velmora_test::PressKey(in, SDL_SCANCODE_W);
        return;
    }
    if (f < w.selected_at + STILL) return;
    if (w.warhead < 0) {
        w.warhead = PlayersWarhead();
        if (w.warhead < 0) {
            in->buttons_held = 1u << 0;
            return;
        }
        w.launched_at = f;
        w.type = g_objectTable[w.warhead].objectType;
        w.model_loaded = g_loadedModels[w.type] != 0;
    }
    if (f > w.launched_at + AFTER_LAUNCH + 2) velmora_test::LeaveWalkFlight();
}

void WarheadWalkFrame(KelvoInputState *in)
{
    WarheadWalk &w = warhead_walk;
    const int flying = QorFlightTask_IsActive() && velmora_test::WalkFlightFlies();
    if (flying && w.selected_at && w.flight_frames == w.selected_at + STILL - 6) LookAtWarhead(0);
    if (flying && w.selected_at && w.flight_frames == w.selected_at + STILL - 2) LookAtWarhead(1);
    if (flying && w.launched_at && w.flight_frames == w.launched_at + AFTER_LAUNCH) LookAtWarhead(2);
    const velmora_test::WalkStage stage = velmora_test::OneFlightWalkStage(&w.steps, in);
    in->frame_number++;
    if (stage == velmora_test::WALK_FLIGHT && flying) WarheadFlyFrame(in, ++w.flight_frames);
    if (stage != velmora_test::WALK_FRONT_END) return;
    velmora_test::ChooseClassicView(in, &w.steps.classic_pressed);
    velmora_test::WalkToTheTourLaunch(in, CLICK_EVERY, &w.steps);
}

// Pixels that differ between two pictures in the view's middle, around the cross-hair, where a
// warhead fired ahead flies.
int ChangedInMiddle(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b, int width, int height)
{
    if (a.empty() || a.size() != b.size() || a.size() != (size_t)width * (size_t)height) return -1;
    int n = 0;
    for (int y = height / 4; y < height * 3 / 4; y++)
        for (int x = width / 4; x < width * 3 / 4; x++) n += a[(size_t)y * width + x] != b[(size_t)y * width + x];
    return n;
}

TEST(DemoRubbleProgram, AWarheadFiredInFlightIsDrawnAsItFliesAway)
{
    velmora_test::ProgramWalk run;
    ASSERT_TRUE(run.ok()) << run.error();
    display = &run.display();
    warhead_walk = WarheadWalk{};
    warhead_walk.warhead = -1;
    const int code = run.Run(WarheadWalkFrame, &warhead_walk.steps, MAX_FRAMES);
    display = nullptr;
    const WarheadWalk &w = warhead_walk;
    EXPECT_EQ(code, 0) << run.errors();
    ASSERT_TRUE(run.EndedWithinFrames(w.steps, std::to_string(w.flight_frames) + " flight frames"));
    ASSERT_TRUE(w.steps.launched) << "the launch never started the flight";
    ASSERT_GT(w.selected_at, 0) << "'w' never selected the warheads";
    ASSERT_GE(w.warhead, 0) << "the fire button launched no warhead by flight frame " << WARHEAD_BY;
    EXPECT_TRUE(w.model_loaded) << "no model loaded for warhead type " << w.type;
    const int still = ChangedInMiddle(w.pictures[0], w.pictures[1], w.width, w.height);
    const int launched = ChangedInMiddle(w.pictures[1], w.pictures[2], w.width, w.height);
    ASSERT_GE(still, 0) << "a picture was not taken";
    EXPECT_GT(launched, still + 1000) << "the view's middle changed in " << launched << " pixels after the launch of a "
                                      << w.type << ", " << still << " while it stood still";
}

}  // namespace
