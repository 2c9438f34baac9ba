// The keys a viewer presses while a film plays: the pause cycle, fast playback, the end and the
// restart; the overlay camera opened over the recorded flight, bound to an object or free, turned,
// zoomed and aimed; and the walk over the objects that camera may follow.
#include <gtest/gtest.h>
#include <string.h>

#include "support/flight_world.h"

namespace {

using namespace flight_world;

// Object slots are OWN, TARGET and, in some tests, 8, 9 or 60; the gaps between them make the
// searches step over empty slots. NONE is the 16-bit value for no object, and CLICK is the sound
// number that clicks() counts.
enum { TYPE = 100, OTHER_TYPE = 101, OWN = 3, TARGET = 5, SIZE = 100, CLICK = 67, NONE = 0xFFFF };

// Sets up a film in playback with the viewer in craft OWN, whose target is the craft in slot
// TARGET. Tests press keys through frame(), then read the pause state, the sound log and the
// overlay's camera block, all of which are globals.
class Playback : public World {
   protected:
    PlayerRecord *p = nullptr;
    void SetUp() override
    {
        World::SetUp();
        g_modelTypeTable[TYPE].value = SIZE;
        // Bit 1 here is what lets the overlay select objects of a type. Type 102 is left without
        // it for the test of what may not be selected.
        g_modelTypeTable[TYPE].list_flags = 1;
        g_modelTypeTable[OTHER_TYPE].value = 40;
        g_modelTypeTable[OTHER_TYPE].list_flags = 1;
        group_craft(OWN, 0, TYPE);
        group_craft(TARGET, 0, OTHER_TYPE);
        p = fly(OWN);
        p->target = TARGET;
        p->camera.camObject = OWN;
        p->camera.camLookAtObject = NONE;
        p->camera.hudViewState = 19;
        g_filmPlaybackMode = 2;
        g_elapsedTicks = 236;  // one game second a call: each change is the whole rate
    }
    // One frame of the viewer's input through the playback keys.
    void frame(uint16_t key, int8_t x = 0, int8_t y = 0, uint8_t mods = 0)
    {
        g_currentInputFrame.action_key = key;
        // The axes are signed but stored in unsigned bytes, so a y of -4 goes in as 252 and the
        // code under test has to read it back as signed.
        g_currentInputFrame.axis_x = (uint8_t)x, g_currentInputFrame.axis_y = (uint8_t)y;
        g_currentInputFrame.modifiers = mods;
        EXPECT_EQ(Pause_ProcessInput(), 1);
    }
    // The sound counter can run past the end of the log, so the loop stops at whichever is
    // smaller. Tests that press many keys should reset the counter first, since clicks beyond the
    // log are not counted.
    int clicks() const
    {
        int n = 0;
        for (int i = 0; i < sounds_played_count && i < SOUNDS_LOGGED; i++) n += sounds_played[i] == CLICK;
        return n;
    }
    // The slash key is a toggle, so the flag is cleared first; with the overlay already open the
    // press would close it. The opening click is then wiped, and the clicks counted afterwards
    // belong to the test. A failed ASSERT leaves this helper only, not the test that called it.
    void open_overlay()
    {
        g_filmOverlayActive = 0;
        frame('/');
        ASSERT_EQ(g_filmOverlayActive, 1);
        sounds_played_count = 0;
    }
    // Returns the live global block, not a copy, so tests can put the camera into a state directly
    // without the keys that would lead there.
    PlayerCameraBlock &overlay() { return g_filmOverlayViewState; }
};

TEST_F(Playback, PauseStepFastEndAndRestart)
{
    // Pause states as the rows use them: 0 runs, 1 is paused, 2 plays one step, 3 and above is
    // fast. Mode 2 is a film playing, 3 asks for a restart and 4 for the end. A key that changes
    // nothing also makes no click.
    const struct {
        const char *what;
        uint16_t key;
        uint8_t before, after;
        int sound;
        int32_t mode;  // the playback mode after it
    } cases[] = {
        {"p while running plays no sound", 'p', 0, 0, 0, 2},
        {"p resumes", 'p', 1, 0, 1, 2},
        {"s pauses", 's', 0, 1, 1, 2},
        {"s while paused steps once", 's', 1, 2, 1, 2},
        {"s while fast gives one step", 's', 3, 2, 1, 2},
        {"Left while running does nothing", 0xA4, 0, 0, 0, 2},
        {"Left while fast does nothing", 0xA4, 3, 3, 0, 2},
        {"Left while paused steps once", 0xA4, 1, 2, 1, 2},
        {"f turns fast playback on", 'f', 0, 3, 1, 2},
        {"f from paused gives fast", 'f', 1, 3, 1, 2},
        {"f from a step gives fast", 'f', 2, 3, 1, 2},
        {"f turns it off", 'f', 3, 0, 1, 2},
        {"f turns off a later fast count", 'f', 7, 0, 1, 2},
        {"q ends the playback", 'q', 1, 1, 1, 4},
        {"r restarts it", 'r', 0, 0, 1, 3},
        {"another key", 'z', 1, 1, 0, 2},
    };
    for (const auto &k : cases) {
        // Everything a key may change is put back before each row, because q and r leave the mode
        // and the mission-end flag altered.
        g_pauseState = k.before;
        g_filmPlaybackMode = 2;
        g_flightMissionEndPending = 0;
        sounds_played_count = 0;
        frame(k.key);
        // The unary plus turns the byte into an int, so a failure prints a number and not a
        // character.
        EXPECT_EQ(+g_pauseState, +k.after) << k.what;
        EXPECT_EQ(clicks(), k.sound) << k.what;
        EXPECT_EQ(g_filmPlaybackMode, k.mode) << k.what;
        // The end and the restart both work by ending the mission; the mode then tells which of
        // the two was asked for.
        EXPECT_EQ(+g_flightMissionEndPending, k.mode != 2 ? 1 : 0) << k.what;
    }
}

TEST_F(Playback, AFrameKeyActsOnceThoughTheDriverCallsAgain)
{
    frame('f');
    EXPECT_EQ(+g_pauseState, 3);
    // Called directly and not through frame(), which would fill in the key again. The first call
    // must have cleared the key, or f would act twice and take the state from 0 to 3 and back to
    // 0.
    EXPECT_EQ(Pause_ProcessInput(), 1);  // the next played step of the same host frame
    EXPECT_EQ(+g_pauseState, 3) << "one press, not on and off again";
    EXPECT_EQ(g_currentInputFrame.action_key, 0);
}

TEST_F(Playback, TheOverlayOpensOnACopyOfThePlayersCameraAndCloses)
{
    // These values differ from what the overlay should start with, so each reset shows: detached
    // goes from 1 to 0, external from 0 to 1, the flyby ticks from 9 to 0. camX has to survive as
    // 11.
    p->camera.camX = 11, p->camera.camDetached = 1, p->camera.camExternal = 0, p->camera.flybyTicks = 9;
    p->camera.camLookAtObject = TARGET;
    frame('/');
    ASSERT_EQ(g_filmOverlayActive, 1);
    const PlayerCameraBlock &v = overlay();
    EXPECT_EQ(+v.camX, 11) << "a copy of the player's block";
    EXPECT_EQ(+v.camObject, OWN);
    EXPECT_EQ(+v.hudViewState, 18);
    EXPECT_EQ(+v.savedHudViewState, 19) << "the old view state kept";
    // The pitch is a signed 16-bit angle; 62746 is -2790 read as unsigned, hence the casts.
    EXPECT_EQ((uint16_t)v.camLookPitch, 62746);
    EXPECT_EQ((uint16_t)v.savedCamLookPitch, 62746);
    EXPECT_EQ(+v.camLookAtObject, NONE);
    EXPECT_EQ(+v.camDetached, 0);
    EXPECT_EQ(+v.camExternal, 1);
    EXPECT_EQ(+v.flybyTicks, 0);
    EXPECT_EQ(+v.camDistance, SIZE + 512) << "bound: the type's size and the clearance";
    EXPECT_EQ(+p->camera.camDetached, 1) << "the player's own block is left";
    EXPECT_EQ(clicks(), 1);
    frame(0xBD);
    EXPECT_EQ(g_filmOverlayActive, 0) << "keypad / closes it";
    // The counter was not reset after opening, so this is the opening click plus the closing one.
    EXPECT_EQ(clicks(), 2);

    // The overlay copies the player's block when it opens, so clearing the player's camera object
    // is enough to open it as a free camera.
    p->camera.camObject = NONE;
    frame('/');
    EXPECT_EQ(+overlay().camDistance, 1024) << "a free camera stands 1,024 off";
    // Closes the overlay again. The refusals below have to start from a closed one, or the slash
    // would close it and the check for 0 would pass for the wrong reason.
    frame('/');

    const struct {
        const char *what;
        uint8_t map, hyperspace, hangar;
    } refused[] = {{"in the map", 1, 0, 0}, {"in hyperspace", 0, 2, 0}, {"on the hangar's ready screen", 0, 0, 1}};
    for (const auto &k : refused) {
        // One obstacle is set at a time and the others are cleared, so each has to refuse the
        // overlay by itself.
        p->mapViewMode = k.map, p->hyperspaceState = k.hyperspace, g_inHangarReady = k.hangar;
        sounds_played_count = 0;
        frame('/');
        EXPECT_EQ(g_filmOverlayActive, 0) << k.what;
        EXPECT_EQ(clicks(), 0) << k.what;
    }
    p->mapViewMode = p->hyperspaceState = 0;
    g_inHangarReady = 0;
}

TEST_F(Playback, OverlayKeysNeedTheOverlay)
{
    static const uint16_t keys[] = {'*', 0xBE, 'c', 'g', 'h', 't', 'y'};
    for (uint16_t key : keys) {
        memset(&overlay(), 0, sizeof overlay());
        // After the memset camObject would be 0, which is a real slot number, so it is set to NONE
        // to make an unwanted binding visible.
        overlay().camObject = NONE;
        sounds_played_count = 0;
        // Both axes and a zoom bit go in along with the key, so the test also covers movement, not
        // just the key's own effect.
        frame(key, 100, 100, 1);
        EXPECT_EQ(clicks(), 0) << key;
        EXPECT_EQ(+overlay().camObject, NONE) << key;
        EXPECT_EQ(+overlay().camLookPitch, 0) << "nor does the camera move: " << key;
        EXPECT_EQ(+overlay().camSpeed, 0) << key;
    }
}

TEST_F(Playback, BindingByMissionKind)
{
    g_useHardware3D = 0;  // the software HUD shows the marked elements
    // Kinds 1, 2, 4 and 7 allow c to bind; 0, 3 and 5 do not. The HUD elements are marked in
    // either case, so marking must not depend on the binding.
    const struct {
        uint8_t kind;
        int binds;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, 1}, {5, 0}, {7, 1}};
    for (const auto &k : cases) {
        g_missionHeader.missionKind = k.kind;
        // The overlay opens free and therefore 1,024 off; the 612 expected after c can then come
        // only from the binding, as 100 for the type and 512 clearance.
        p->camera.camObject = NONE;
        open_overlay();
        g_hudElementEnabled[10] = g_hudElementEnabled[11] = 0;
        frame('c');
        EXPECT_EQ(g_hudElementEnabled[10], 1) << "the overlay's elements are marked in kind " << +k.kind;
        EXPECT_EQ(+overlay().camObject, k.binds ? OWN : NONE) << "kind " << +k.kind;
        if (k.binds) {
            EXPECT_EQ(+overlay().camDistance, SIZE + 512);
            EXPECT_EQ((uint16_t)overlay().camLookPitch, 62746);
            // An aim is set by hand so that the check after the second c shows it being dropped
            // together with the binding.
            overlay().camLookAtObject = TARGET;
            frame('c');
            EXPECT_EQ(+overlay().camObject, NONE) << "c again frees it";
            EXPECT_EQ(+overlay().camLookAtObject, NONE);
        }
        EXPECT_EQ(clicks(), 0) << "c plays no sound";
    }
}

TEST_F(Playback, ZoomStopsAtItsLimits)
{
    open_overlay();
    ASSERT_EQ(+overlay().camObject, OWN);
    // Zoom bit 2 moves out and bit 1 moves in. 400 calls are far more than needed, so the distance
    // sits at its limit when checked.
    for (int i = 0; i < 400; i++) frame(0, 0, 0, 2);
    EXPECT_EQ(+overlay().camDistance, 8192) << "a bound camera zooms out to 8,192";
    EXPECT_EQ(+overlay().camSpeed, 1024) << "at a bound camera's speed";
    for (int i = 0; i < 400; i++) frame(0, 0, 0, 1);
    EXPECT_EQ(+overlay().camDistance, 80) << "and in to 80";
    frame(0);
    EXPECT_EQ(+overlay().camSpeed, 32) << "no zoom bit: the speed rests";

    overlay().camObject = NONE;
    // The free camera starts at the origin with the rest speed of 32 left by the last call, which
    // the count below relies on.
    overlay().camX = overlay().camY = overlay().camZ = 0;
    memset(g_camMat, 0, sizeof g_camMat);
    g_camMat[2][2] = 32767;  // looking up
    int32_t speed = 32;
    for (int i = 0; i < 300; i++) {
        const int32_t z = overlay().camZ;
        frame(0, 0, 0, 1);
        // Speed grows by 32 before the move, so the first call moves at 64. The cap of 8192 is
        // reached after 255 calls, and the remaining 45 show that it holds.
        speed = speed + 32 > 8192 ? 8192 : speed + 32;
        ASSERT_EQ(+overlay().camSpeed, speed) << "call " << i;
        // The step is the forward row times the speed, shifted down by 15 bits. As 32767 falls
        // just short of one, a speed of 64 moves the camera by 63.
        ASSERT_EQ(+overlay().camZ - z, (int32_t)(((int64_t)32767 * speed) >> 15)) << "along the forward row";
    }
    EXPECT_EQ(+overlay().camSpeed, 8192) << "a free camera's speed stops growing at 8,192";
    // This lies 216 short of the bound of 16777216, and one step at full speed is 8191, so a
    // single call would overshoot without the clamp.
    overlay().camZ = 16777000;
    frame(0, 0, 0, 1);
    EXPECT_EQ(+overlay().camZ, 16777216) << "held inside the world";
    overlay().camZ = -16777000;
    frame(0, 0, 0, 2);
    EXPECT_EQ(+overlay().camZ, -16777216);
}

TEST_F(Playback, TheAxesOrbitABoundCameraAndTurnAFreeOne)
{
    open_overlay();
    overlay().camLookPitch = overlay().camLookYaw = 0;
    // Half a game second, which shows that the turn follows the elapsed time: 10 × 120 / 2 = 600
    // of yaw and -4 × 100 / 2 = -200 of pitch.
    g_elapsedTicks = 118;
    frame(0, 10, -4);
    EXPECT_EQ(+overlay().camLookYaw, 10 * 120 / 2) << "x × 120 a game second";
    EXPECT_EQ(+overlay().camLookPitch, -4 * 100 / 2) << "y × 100 a game second";
    overlay().camObject = NONE;
    overlay().camPitch = 0x4000, overlay().camHeading = 0;
    // The same axis now acts on camPitch. The orbit angle must stay at the -200 left by the bound
    // camera.
    frame(0, 0, 40);
    EXPECT_NE(+overlay().camPitch, 0x4000) << "the free camera turns";
    EXPECT_EQ(+overlay().camLookPitch, -200) << "not the orbit";
}

TEST_F(Playback, AimingAndBindingStepThroughTheSelectableObjects)
{
    g_missionHeader.missionKind = 1;
    // A third craft makes the selectable slots 3, 5 and 8. With the bound craft 3 left out, g
    // alternates between 5 and 8.
    group_craft(8, 0, TYPE);
    open_overlay();
    frame('g');
    EXPECT_EQ(+overlay().camLookAtObject, TARGET) << "bound to the own craft, no aim: its target";
    EXPECT_EQ(clicks(), 1);
    frame('g');
    EXPECT_EQ(+overlay().camLookAtObject, 8) << "then the next selectable object";
    frame('g');
    EXPECT_EQ(+overlay().camLookAtObject, TARGET) << "wrapping, the bound craft left out";
    frame('h');
    EXPECT_EQ(+overlay().camLookAtObject, 8) << "h goes back";
    frame('*');
    EXPECT_EQ(+overlay().camLookAtObject, NONE) << "* stops aiming";
    p->target = -1;
    frame('g');
    EXPECT_EQ(+overlay().camLookAtObject, TARGET) << "without a target: the next after the craft";
    frame('*');
    // Written directly so that neither the aim nor the target plays a part in how the camera got
    // here.
    overlay().camObject = TARGET;
    frame('g');
    EXPECT_EQ(+overlay().camLookAtObject, OWN) << "bound elsewhere, no aim: the player's craft";

    // The aim is cleared because t behaves differently with one: it then also moves the aim to the
    // object just left, as the second t below shows.
    overlay().camLookAtObject = NONE;
    frame('t');
    EXPECT_EQ(+overlay().camObject, 8) << "t binds to the next";
    EXPECT_EQ(+overlay().camDistance, SIZE + 512) << "the click sets the orbit";
    frame('y');
    EXPECT_EQ(+overlay().camObject, TARGET) << "y to the previous";
    overlay().camLookAtObject = OWN;
    frame('t');
    EXPECT_EQ(+overlay().camObject, 8);
    EXPECT_EQ(+overlay().camLookAtObject, TARGET) << "an aiming camera now aims at where it was";

    // From slot 8 a step would wrap round to 3, so staying at 8 shows that the key was refused.
    g_missionHeader.missionKind = 5;
    frame('t');
    EXPECT_EQ(+overlay().camObject, 8) << "kind 5 does not step";
    // The kind goes back to one that allows stepping, so that the course flag alone accounts for
    // the next refusals.
    g_missionHeader.missionKind = 1;
    g_obstacleCourseModeActive = 1;
    frame('t');
    frame('g');
    EXPECT_EQ(+overlay().camObject, 8) << "nor does the course";
    EXPECT_EQ(+overlay().camLookAtObject, TARGET) << "the course keeps the aim";
    g_obstacleCourseModeActive = 0;
}

TEST_F(Playback, CtrlEndTogglesTheOverlayMfds)
{
    // Starts from a known state; two presses then have to return to it, which a key that only
    // hides would fail.
    Hud_SetFilmOverlayMfdVisible(1);
    frame(0x12C);
    EXPECT_EQ(+g_filmOverlayMfdVisible, 0);
    frame(0x12C);
    EXPECT_EQ(+g_filmOverlayMfdVisible, 1);
}

// The walk over a region of 64 slots (statics end at 64), selectable objects at 3, 5 and 60.
TEST_F(Playback, TheSearchWrapsSkipsAndRefuses)
{
    place(60, TYPE, OBJECT_GENUS_BUOY, 0, 0, 0);  // a static: no mobile object
    // The result is the first selectable slot after the start in the direction of the step. From 5
    // backward with 3 excluded, the walk passes 3, wraps below the first slot and ends at 60. A
    // start outside the range enters at the near end.
    const struct {
        const char *what;
        int32_t start, step, excluded, found;
    } cases[] = {
        {"forward", 3, 1, -1, 5},
        {"forward to a static", 5, 1, -1, 60},
        {"forward wraps to the first", 60, 1, -1, 3},
        {"backward wraps to the last", 3, -1, -1, 60},
        {"backward", 60, -1, -1, 5},
        {"the excluded slot is skipped", 3, 1, 5, 60},
        {"a start below the range", -4, 1, -1, 3},
        {"a start past the end", 70, -1, -1, 60},
        {"backward past the excluded slot", 5, -1, 3, 60},
    };
    for (const auto &k : cases)
        EXPECT_EQ(FilmOverlay_FindNextSelectableObject(k.start, k.step, k.excluded), k.found) << k.what;
    // Type 0 empties a slot. With 60 and OWN gone, TARGET is the one object left to find.
    table[60].objectType = 0;
    table[OWN].objectType = 0;
    EXPECT_EQ(FilmOverlay_FindNextSelectableObject(TARGET, 1, -1), TARGET) << "the only one: a lap back to it";
    // A search that finds nothing hands back its start, even though slot 7 holds no object, so a
    // result alone does not prove that an object is there.
    EXPECT_EQ(FilmOverlay_FindNextSelectableObject(7, 1, TARGET), 7) << "none: the start";
    g_obstacleCourseModeActive = 1;
    EXPECT_EQ(FilmOverlay_FindNextSelectableObject(7, 1, -1), 7) << "the course returns the start";
    g_obstacleCourseModeActive = 0;
    // Moving the end of the statics down to the region's start leaves no slots at all. That case
    // returns 0, not the start.
    g_regionStaticObjectSlotEnd = g_activeRegionObjectSlotStart;
    EXPECT_EQ(FilmOverlay_FindNextSelectableObject(7, 1, -1), 0) << "an empty range";
}

TEST_F(Playback, WhatTheOverlayMayNotSelect)
{
    enum { SLOT = 9 };
    // Each row changes one thing in a craft that is otherwise selectable. States 3, 4 and 7 rule a
    // craft out in motion class 0 alone: the same state 4 with class 3 is allowed, and so is an
    // object that has no craft record to ask.
    const struct {
        const char *what;
        void (*make)(void);
        int selectable;
    } cases[] = {
        {"a flying craft", [] {}, 1},
        {"a type without the flag", [] { table[SLOT].objectType = 102; }, 0},
        {"an effect", [] { table[SLOT].genus = OBJECT_GENUS_EXPLOSION; }, 0},
        {"a group of status 27", [] { g_missionFlightGroups[2].status = 27; }, 0},
        {"a dying craft", [] { crafts[SLOT].state = 3; }, 0},
        {"a destroyed craft", [] { crafts[SLOT].state = 4; }, 0},
        {"a craft out of play", [] { crafts[SLOT].state = 7; }, 0},
        {"a craft in state 5", [] { crafts[SLOT].state = 5; }, 1},
        {"a dying craft not in normal flight", [] { crafts[SLOT].state = 4, mobiles[SLOT].motionClass = 3; }, 1},
        {"normal flight without a craft record", [] { mobiles[SLOT].craft = nullptr; }, 1},
    };
    for (const auto &k : cases) {
        // Undoes the row before, which may have left a state, a motion class or a null craft
        // pointer behind.
        memset(&crafts[SLOT], 0, sizeof crafts[SLOT]);
        memset(&mobiles[SLOT], 0, sizeof mobiles[SLOT]);
        mission_group(2, 1, 0);
        group_craft(SLOT, 2, TYPE);
        k.make();
        // The search starts one slot below, so SLOT is the first candidate. If it is refused, the
        // walk goes on past the excluded OWN and returns some other slot.
        EXPECT_EQ(FilmOverlay_FindNextSelectableObject(SLOT - 1, 1, OWN) == SLOT, k.selectable == 1) << k.what;
    }
}

}  // namespace
