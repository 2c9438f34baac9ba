/*
 * Drives the datapad's video screens one key at a time and checks what each key does to the global
 * game configuration, the runtime 3D flag and the menu position. A test writes the starting
 * fields, jumps straight to a screen and row, feeds a frame and reads the same globals back.
 * Paired fields hold the single-player value at index 0 and the multiplayer value at index 1. A
 * fake driver table can replace the default one, so that the resolution search and the restore
 * rows have known answers.
 */
#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>
#include <string.h>

#include "frontend/frontend_display.h"
#include "gamedata/opt_model.h"
#include "options/datapad_fixture.h"

namespace {

using velmora_test::InputFrame;

// Two drivers: "Kelvo" offers resolutions 1 and 3 only, "Voodoo2" none.
const DisplayDriverInfo k_two_drivers[2] = {
    {"Kelvo", nullptr, {0, 1, 0, 1, 0, 0}, {0, 1, 0, 1, 0, 0}},
    {"Voodoo2 3Dfx", nullptr, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
};
// Reports the table's length through count and returns static storage, so the caller has nothing
// to free.
const DisplayDriverInfo *two_drivers(int32_t *count)
{
    *count = 2;
    return k_two_drivers;
}
int32_t two_drivers_support(int32_t driver, int32_t resolution, int32_t depth)
{
    // The range checks come before the table lookup, so a stored index such as 40 never reads
    // outside the six entries. Depths other than 16 are refused: driver 0 with resolution 3 gives
    // 1 at depth 16 and 0 at any other.
    if (driver < 0 || driver > 1 || resolution < 0 || resolution > 5 || depth != 16) return 0;
    return k_two_drivers[driver].supports16Bpp[resolution];
}
const ConfigVideoDrivers k_fake_drivers = {two_drivers, two_drivers_support};

// Starts every test with the datapad already open and unrestricted, so a test body only has to set
// fields and send keys.
class DatapadVideo : public velmora_test::DatapadFixture {
   protected:
    void SetUp() override
    {
        DatapadFixture::SetUp();
        Open();
    }
    void TearDown() override
    {
        // These two flags live outside the configuration, so they are put back to 0 by hand and a
        // test that turned them on does not affect the next.
        g_frontendD3DInitialized = 0;
        g_useHardware3D = 0;
        DatapadFixture::TearDown();
    }
    // The screen and row, then one frame with the key held (arrows) or pressed (the rest).
    void On(int screen, int row, int scancode)
    {
        // Writing the screen and row globals directly skips the menu path, so a test does not
        // depend on how the screen is normally reached.
        g_pendingMenuScreen = screen;
        g_menuCursorRow = row;
        // Arrows go in as held keys, while Return and Escape go in as presses.
        // SDL_SCANCODE_UNKNOWN sends an empty frame, which only lets the screen update and draw.
        const int arrow = scancode == SDL_SCANCODE_LEFT || scancode == SDL_SCANCODE_RIGHT ||
                          scancode == SDL_SCANCODE_UP || scancode == SDL_SCANCODE_DOWN;
        Frame(scancode == SDL_SCANCODE_UNKNOWN ? InputFrame{} : Key(scancode, arrow));
    }
    // Enter on a copy or restore row, then the confirmation answered.
    void Confirm(int screen, int row, int yes)
    {
        On(screen, row, SDL_SCANCODE_RETURN);
        // The empty frame keeps the Return that asks the question apart from the key that answers
        // it. The one after the answer gives the datapad a turn once the question is closed.
        Frame();
        Frame(Key(yes ? SDL_SCANCODE_RETURN : SDL_SCANCODE_ESCAPE));
        Frame();
    }
    // A reference, not a copy: tests write and read the live global configuration.
    GameConfig &c = g_gameConfig;
};

TEST_F(DatapadVideo, HardwareThreeDOnClearsTheBrightnessOffClearsTheResolutionAndSetsTheRuntimeFlag)
{
    // Runs the same steps with the 3D device up and down. The configuration field switches either
    // way, but g_useHardware3D follows it only when the device is up.
    for (int device_up : {1, 0}) {
        g_frontendD3DInitialized = device_up;
        c.use_3d_hardware[0] = 0;
        c.brightness[0] = 5;
        On(DATAPAD_SCREEN_SP_VIDEO, 1, SDL_SCANCODE_RIGHT);
        EXPECT_EQ(c.use_3d_hardware[0], 1);
        EXPECT_EQ(c.brightness[0], 0) << "switched on: the brightness goes to 0";
        EXPECT_EQ(g_useHardware3D, device_up) << "only a running 3D device turns the flag on";
        // Both fields start non-zero so that the difference shows: switching off clears the
        // resolution from 3 to 0 and leaves the brightness at 4.
        c.screenres[0] = 3;
        c.brightness[0] = 4;
        On(DATAPAD_SCREEN_SP_VIDEO, 1, SDL_SCANCODE_LEFT);
        EXPECT_EQ(c.use_3d_hardware[0], 0);
        EXPECT_EQ(c.screenres[0], 0) << "switched off: the resolution goes to 0";
        EXPECT_EQ(c.brightness[0], 4);
        EXPECT_EQ(g_useHardware3D, 0);
        // With hardware off the resolution row is inert.
        On(DATAPAD_SCREEN_SP_VIDEO, 2, SDL_SCANCODE_RIGHT);
        EXPECT_EQ(c.screenres[0], 0);
    }
    // The multiplayer screen never touches the runtime flag.
    g_frontendD3DInitialized = 1;
    // The device is up here, so a flag that stays 0 can only be due to the multiplayer screen.
    g_useHardware3D = 0;
    c.use_3d_hardware[1] = 0;
    c.brightness[1] = 6;
    On(DATAPAD_SCREEN_MP_VIDEO, 1, SDL_SCANCODE_RIGHT);
    EXPECT_EQ(c.brightness[1], 0);
    EXPECT_EQ(g_useHardware3D, 0);
}

// Covers two ways of handling a bad stored index. The driver index is corrected in the
// configuration by an empty frame alone, while the HUD colour is limited only for drawing and the
// stored 9 stays.
TEST_F(DatapadVideo, StoredIndicesPastTheirTablesAreReadInRange)
{
    c.threed_device[0] = 7;
    c.use_3d_hardware[0] = 1;
    c.screenres[0] = 40;
    c.hud_color[0] = 9;
    On(DATAPAD_SCREEN_SP_VIDEO, 0, SDL_SCANCODE_UNKNOWN);
    EXPECT_EQ(c.threed_device[0], 0) << "a driver index past the table reads 0";
    // 40 counts as 0, so one step to the right lands on 1 and not on 41 or back at 0.
    On(DATAPAD_SCREEN_SP_VIDEO, 2, SDL_SCANCODE_RIGHT);
    EXPECT_EQ(c.screenres[0], 1) << "a resolution past the six steps from 0";
    On(DATAPAD_SCREEN_SP_HARDWARE_VIDEO, 0, SDL_SCANCODE_UNKNOWN);  // the preview clamps its colour
    EXPECT_EQ(c.hud_color[0], 9) << "drawing keeps the stored byte";
}

// The search walks the six resolutions in a circle in the direction of the key until the driver
// supports one. If none fits it settles on 0, even though the driver does not offer 0 either.
TEST_F(DatapadVideo, TheResolutionSearchSkipsWhatTheDriverLacksWrapsAndFallsBackToZero)
{
    Config_SetVideoDrivers(&k_fake_drivers);
    const struct {
        int device, start, scancode, expected;
        const char *what;
    } cases[] = {
        {0, 3, SDL_SCANCODE_RIGHT, 1, "up from 3 wraps past 4, 5 and 0 to 1"},
        {0, 1, SDL_SCANCODE_LEFT, 3, "down from 1 wraps past 0, 5 and 4 to 3"},
        {0, 1, SDL_SCANCODE_RIGHT, 3, "up from 1 skips 2"},
        {1, 2, SDL_SCANCODE_RIGHT, 0, "a driver offering none gives 0"},
    };
    for (const auto &k : cases) {
        c.threed_device[1] = (uint8_t)k.device;
        // Hardware has to be on for every case, because the resolution row does nothing while it
        // is off.
        c.use_3d_hardware[1] = 1;
        c.screenres[1] = (uint8_t)k.start;
        On(DATAPAD_SCREEN_MP_VIDEO, 2, k.scancode);
        EXPECT_EQ(c.screenres[1], k.expected) << k.what;
    }
    // A device step tests the resolution against the new driver and a new non-zero driver turns
    // hardware on.
    c.threed_device[0] = 1;
    c.use_3d_hardware[0] = 1;
    c.screenres[0] = 4;
    On(DATAPAD_SCREEN_SP_VIDEO, 0, SDL_SCANCODE_RIGHT);
    EXPECT_EQ(c.threed_device[0], 0) << "the next driver wraps to 0";
    EXPECT_EQ(c.screenres[0], 1) << "4 is not offered: up to 5, 0 and then 1";
    // Hardware is switched off first, so that the step to driver 1 can be seen turning it on.
    c.use_3d_hardware[0] = 0;
    On(DATAPAD_SCREEN_SP_VIDEO, 0, SDL_SCANCODE_LEFT);
    EXPECT_EQ(c.threed_device[0], 1) << "the previous driver wraps to the last";
    EXPECT_EQ(c.use_3d_hardware[0], 1);
    EXPECT_EQ(c.screenres[0], 0) << "the new driver offers nothing";
}

// Each expected value differs from the one set before, or is paired with a field that must stay,
// so a restore or copy that writes too much or too little shows up.
TEST_F(DatapadVideo, RestoreAndCopyWriteTheirGroupsOnlyWhenConfirmed)
{
    c.performance = 2;
    c.threed_device[0] = 0;
    c.use_3d_hardware[0] = 1;
    c.brightness[0] = 7;
    c.lod[0] = 3;
    c.lod[1] = 4;
    // The same row is answered no and then yes, so the later changes come from the answer and not
    // from entering the row.
    Confirm(DATAPAD_SCREEN_SP_VIDEO, 16, 0);
    EXPECT_EQ(c.brightness[0], 7) << "answered no, nothing changes";
    Confirm(DATAPAD_SCREEN_SP_VIDEO, 16, 1);
    EXPECT_EQ(c.threed_device[0], 0);
    EXPECT_EQ(c.use_3d_hardware[0], 0) << "no 3dfx driver in the table: hardware off";
    EXPECT_EQ(c.brightness[0], 2);
    EXPECT_EQ(c.lod[0], 15) << "then the high preset of the scene group";
    EXPECT_EQ(c.debris_density[0], 6);
    EXPECT_EQ(c.lod[1], 4) << "the multiplayer pair is untouched";
    EXPECT_EQ(c.performance, 2);
    // With a 3dfx driver in the table the restore picks it with hardware on.
    Config_SetVideoDrivers(&k_fake_drivers);
    // In the fake table the 3dfx driver sits at index 1, so the restore has to store 1 and turn
    // hardware on, where the default table gave hardware off.
    Confirm(DATAPAD_SCREEN_MP_VIDEO, 15, 1);
    EXPECT_EQ(c.threed_device[1], 1);
    EXPECT_EQ(c.use_3d_hardware[1], 1);
    Config_SetVideoDrivers(nullptr);

    // Copying into multiplayer carries the debris density; the other way leaves it.
    const struct {
        // The field into is the index that receives the copy, and 1 - into is the source.
        int screen, row, into;
    } copies[] = {{DATAPAD_SCREEN_MP_VIDEO, 14, 1}, {DATAPAD_SCREEN_SP_VIDEO, 15, 0}};
    for (const auto &k : copies) {
        // Starting from 1 and 5, the copy into multiplayer turns the pair into 1 and 1. The copy
        // into single-player leaves 1 and 5, although the star density is copied both ways.
        c.debris_density[0] = 1, c.debris_density[1] = 5;
        c.stardensity[1 - k.into] = 2, c.stardensity[k.into] = 0;
        Confirm(k.screen, k.row, 1);
        EXPECT_EQ(c.stardensity[k.into], 2) << k.screen;
        EXPECT_EQ(c.debris_density[0], 1) << k.screen;
        EXPECT_EQ(c.debris_density[1], k.into ? 1 : 5) << k.screen;
    }
    // The hardware and software screens copy and restore their own fields.
    c.hud_color[0] = 3, c.hud_color[1] = 1, c.mipmap[0] = 2, c.mipmap[1] = 7;
    // Takes hud_color from multiplayer, 3 becoming 1, and leaves mipmap at 2, because mipmap
    // belongs to the software screen and is copied only by the last step below.
    Confirm(DATAPAD_SCREEN_SP_HARDWARE_VIDEO, 9, 1);
    EXPECT_EQ(c.hud_color[0], 1);
    EXPECT_EQ(c.mipmap[0], 2);
    Confirm(DATAPAD_SCREEN_MP_HARDWARE_VIDEO, 10, 1);
    EXPECT_EQ(c.hud_color[1], 0);
    Confirm(DATAPAD_SCREEN_SP_SOFTWARE_VIDEO, 2, 1);
    EXPECT_EQ(c.mipmap[0], 7);
}

TEST_F(DatapadVideo, InFlightTheDeviceHardwareAndResolutionRowsAreInertAndOthersStillChange)
{
    Config_SetVideoDrivers(&k_fake_drivers);
    // Set after the datapad has opened, so the rows have to obey the flag as it stands when the
    // key arrives.
    g_configRestrictedOptionsModalActive = 1;
    c.threed_device[0] = 0;
    c.use_3d_hardware[0] = 1;
    c.screenres[0] = 1;
    c.brightness[0] = 3;
    c.textureres[0] = 1;
    c.debris[0] = 0;
    // Every kept value is one that a step to the right could change. With the fake drivers, for
    // example, device 0 would move to 1 and resolution 1 to 3.
    const struct {
        int row;
        uint8_t *field;
        uint8_t kept;
    } inert[] = {{0, &c.threed_device[0], 0},
                 {1, &c.use_3d_hardware[0], 1},
                 {2, &c.screenres[0], 1},
                 {3, &c.brightness[0], 3},
                 {10, &c.textureres[0], 1}};
    for (const auto &k : inert) {
        On(DATAPAD_SCREEN_SP_VIDEO, k.row, SDL_SCANCODE_RIGHT);
        EXPECT_EQ(*k.field, k.kept) << "row " << k.row;
    }
    On(DATAPAD_SCREEN_SP_VIDEO, 4, SDL_SCANCODE_RIGHT);
    EXPECT_EQ(c.debris[0], 1) << "the debris row still reacts";
    // 7 is not what a restore writes (2 in the restore test), so a restore that went through would
    // be noticed. With no question open, the second Return of Confirm lands on the same inert row.
    c.brightness[0] = 7;
    Confirm(DATAPAD_SCREEN_SP_VIDEO, 16, 1);
    EXPECT_EQ(c.brightness[0], 7) << "the restore row is inert";
    c.hardware_mipmap[0] = 0, c.hit_effects[0] = 0;
    On(DATAPAD_SCREEN_SP_HARDWARE_VIDEO, 0, SDL_SCANCODE_RIGHT);
    On(DATAPAD_SCREEN_SP_HARDWARE_VIDEO, 3, SDL_SCANCODE_RIGHT);
    EXPECT_EQ(c.hardware_mipmap[0], 0);
    EXPECT_EQ(c.hit_effects[0], 1);
}

// Checks the target screen together with the cursor row, since leaving a screen also has to put
// the cursor on a fixed row of the one before.
TEST_F(DatapadVideo, EachScreenLeavesToWhereItCameFrom)
{
    // Hardware is on for single-player and off for multiplayer, so the same kind of row leads to
    // the hardware screen from one and to the software screen from the other.
    c.use_3d_hardware[0] = 1;
    c.use_3d_hardware[1] = 0;
    const struct {
        int screen, row, scancode, to_screen, to_row;
    } cases[] = {
        {DATAPAD_SCREEN_VIDEO_MENU, 0, SDL_SCANCODE_RETURN, DATAPAD_SCREEN_MODERN_VIDEO, 0},
        {DATAPAD_SCREEN_MODERN_VIDEO, 3, SDL_SCANCODE_ESCAPE, DATAPAD_SCREEN_VIDEO_MENU, 0},
        {DATAPAD_SCREEN_MODERN_VIDEO, 10, SDL_SCANCODE_RETURN, DATAPAD_SCREEN_VIDEO_MENU, 0},
        {DATAPAD_SCREEN_VIDEO_MENU, 1, SDL_SCANCODE_RETURN, DATAPAD_SCREEN_SP_VIDEO, 0},
        {DATAPAD_SCREEN_VIDEO_MENU, 2, SDL_SCANCODE_RETURN, DATAPAD_SCREEN_MP_VIDEO, 0},
        {DATAPAD_SCREEN_VIDEO_MENU, 1, SDL_SCANCODE_ESCAPE, DATAPAD_SCREEN_MAIN, 2},
        {DATAPAD_SCREEN_SP_VIDEO, 14, SDL_SCANCODE_RETURN, DATAPAD_SCREEN_SP_HARDWARE_VIDEO, 0},
        {DATAPAD_SCREEN_MP_VIDEO, 13, SDL_SCANCODE_RETURN, DATAPAD_SCREEN_MP_SOFTWARE_VIDEO, 0},
        {DATAPAD_SCREEN_SP_VIDEO, 3, SDL_SCANCODE_ESCAPE, DATAPAD_SCREEN_VIDEO_MENU, 1},
        {DATAPAD_SCREEN_MP_VIDEO, 16, SDL_SCANCODE_RETURN, DATAPAD_SCREEN_VIDEO_MENU, 1},
        {DATAPAD_SCREEN_SP_HARDWARE_VIDEO, 11, SDL_SCANCODE_RETURN, DATAPAD_SCREEN_SP_VIDEO, 14},
        {DATAPAD_SCREEN_SP_SOFTWARE_VIDEO, 0, SDL_SCANCODE_ESCAPE, DATAPAD_SCREEN_SP_VIDEO, 14},
        {DATAPAD_SCREEN_MP_HARDWARE_VIDEO, 0, SDL_SCANCODE_ESCAPE, DATAPAD_SCREEN_MP_VIDEO, 13},
        {DATAPAD_SCREEN_MP_SOFTWARE_VIDEO, 0, SDL_SCANCODE_ESCAPE, DATAPAD_SCREEN_MP_VIDEO, 13},
        {DATAPAD_SCREEN_MP_SOFTWARE_VIDEO, 2, SDL_SCANCODE_RETURN, DATAPAD_SCREEN_MP_VIDEO, 13},
    };
    for (const auto &k : cases) {
        // Every case sets its own screen and row, so the order of the table does not matter and no
        // case relies on the one before.
        On(k.screen, k.row, k.scancode);
        EXPECT_EQ(g_pendingMenuScreen, k.to_screen) << k.screen << " row " << k.row;
        EXPECT_EQ(g_menuCursorRow, k.to_row) << k.screen << " row " << k.row;
    }
    // The cursor wraps over each screen's rows: 18 on the single-player screen, 17 on the other.
    On(DATAPAD_SCREEN_SP_VIDEO, 0, SDL_SCANCODE_UP);
    EXPECT_EQ(g_menuCursorRow, 17);
    On(DATAPAD_SCREEN_MP_VIDEO, 0, SDL_SCANCODE_UP);
    EXPECT_EQ(g_menuCursorRow, 16);
}

// The two directions differ for values above 1. Right works as a switch, so 5 goes to 0, while
// left takes one off, so 5 goes to 4. From 0 both give 1.
TEST_F(DatapadVideo, TheSoftwareSpecularRowTurnsZeroIntoOneAndStepsOthersDown)
{
    const struct {
        uint8_t start;
        int scancode;
        uint8_t expected;
    } cases[] = {{0, SDL_SCANCODE_RIGHT, 1},
                 {1, SDL_SCANCODE_RIGHT, 0},
                 {5, SDL_SCANCODE_RIGHT, 0},
                 {0, SDL_SCANCODE_LEFT, 1},
                 {5, SDL_SCANCODE_LEFT, 4}};
    for (const auto &k : cases) {
        c.specular[1] = k.start;
        On(DATAPAD_SCREEN_MP_SOFTWARE_VIDEO, 1, k.scancode);
        EXPECT_EQ(c.specular[1], k.expected) << (int)k.start;
    }
}

}  // namespace
