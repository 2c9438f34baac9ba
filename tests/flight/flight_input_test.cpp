// Flight input: recorded and sampled input, buttons, the throttle lever, keys and dead zones.
#include <SDL3/SDL_scancode.h>
#include <algorithm>
#include <string>

#include <vector>

#include "audio/music.h"
#include "combat/collision.h"
#include "frontend/frontend_color.h"
#include "hangar/hangar.h"
#include "host/host_config.h"
#include "hud/hud.h"
#include "options/controller_mapping.h"
#include "options/force_feedback.h"
#include "options/game_config.h"
#include "options/mouse_flight.h"
#include "platform/kelvo.h"
#include "platform/time.h"
#include "platform/vfs.h"
#include "support/flight_world.h"
#include "support/test_support.h"

using namespace flight_world;

namespace {

// Each test puts raw device state in place, takes one or more samples and checks the returned code
// together with the axis and modifier globals that the same read fills in. The joystick starts
// switched on, so a test about play without a controller has to switch it off itself.
class FlightInput : public World {
   protected:
    void SetUp() override
    {
        World::SetUp();
        g_joystickEnabled = 1;
    }
    // The button index is also the bit number in the mask given to sample(): a code bound to
    // button 2 is reported for 1 << 2.
    static void bind(int button, uint16_t code) { g_gameConfig.button_actions[button] = code; }
    // Sets only the buttons and the lever, then reads one sample. The stick's other axes keep
    // their values between calls, which the roll test relies on.
    static int32_t sample(uint32_t buttons, int32_t lever = 0)
    {
        input_devices::stick.buttons = buttons;
        input_devices::stick.throttle = lever;
        return FlightInput_Read(-1);
    }
};

TEST_F(FlightInput, IndexSelectsRecordedOrSampledInput)
{
    // Bytes 2 and 3 are the key code, low byte first: 0x41 and 0x01 give 0x141. Bytes 4 to 6 are
    // signed axes, so 0xFE is -2 and 0x80 is -128. The last byte holds the modifiers, and 0xFF is
    // cut to 3.
    const uint8_t recorded[8] = {0, 0, 0x41, 0x01, 0xFE, 0x02, 0x80, 0xFF};
    memcpy(g_replayInputs[3], recorded, 8);
    EXPECT_EQ(FlightInput_Read(3), 0x141);
    EXPECT_EQ(g_ctrlAxisX, -2);
    EXPECT_EQ(g_ctrlAxisY, 2);
    EXPECT_EQ(g_ctrlAxisR, -128);
    EXPECT_EQ(g_keyMods, 3) << "only the low two modifier bits";

    g_inHangarReady = 1;
    g_actionKey = 77;
    // Slot 0 gets the same non-zero record, so the 0 expected next shows that the record is passed
    // over and not merely empty.
    memcpy(g_replayInputs[0], recorded, 8);
    EXPECT_EQ(FlightInput_Read(0), 0) << "the local player in the ready screen";
    EXPECT_EQ(g_actionKey, 77) << "touches nothing";
    EXPECT_EQ(FlightInput_Read(-2), 0);
    input_devices::press_keys({SDL_SCANCODE_K});
    EXPECT_EQ(FlightInput_Read(-5), 'k') << "other negative indexes sample even then";
}

TEST_F(FlightInput, ButtonsReportOnceLookKeysRepeat)
{
    bind(0, 'a');
    bind(1, 0xB6);  // keypad 4: a look key
    std::vector<int32_t> codes;
    for (int i = 0; i < 3; i++) codes.push_back(sample(1));
    EXPECT_EQ(codes, (std::vector<int32_t>{'a', 0, 0})) << "a held button fires once";
    sample(0);
    codes.clear();
    // The mask 2 is bit 1, the look key's button alone; button 0 was let go in the sample before.
    for (int i = 0; i < 3; i++) codes.push_back(sample(2));
    EXPECT_EQ(codes, (std::vector<int32_t>{0xB6, 0xB6, 0xB6})) << "a look key fires while held";
}

TEST_F(FlightInput, OneNewCodePerSampleLowestButtonFirst)
{
    bind(2, 'b');
    bind(5, 'c');
    // Both buttons go down in the same sample, but one sample returns one code. Button 5's press
    // stays pending and comes out next, and the third sample gives 0 because both presses have
    // been reported.
    EXPECT_EQ(sample((1 << 2) | (1 << 5)), 'b');
    EXPECT_EQ(sample((1 << 2) | (1 << 5)), 'c') << "the other button reports in the next sample";
    EXPECT_EQ(sample((1 << 2) | (1 << 5)), 0);

    // Letting go of both buttons makes the next press of button 2 a new one; while still held it
    // would give no further code.
    sample(0);
    input_devices::press_keys({SDL_SCANCODE_K});
    // The key takes this sample's only code. The button's press is not lost, since the next sample
    // still reports it.
    EXPECT_EQ(sample(1 << 2), 'k') << "a key wins over a new button";
    EXPECT_EQ(sample(1 << 2), 'b');
}

TEST_F(FlightInput, ModifierButtonsHoldTheirBits)
{
    bind(0, 0x9C);
    bind(1, 0x9D);
    sample(3);
    EXPECT_EQ(g_keyMods, 3);
    // The same mask again: an ordinary bound button would report nothing the second time, while
    // the modifier bits must last as long as the buttons are down.
    sample(3);
    EXPECT_EQ(g_keyMods, 3) << "held modifiers stay set";
}

// With the settings as shipped, a player with a keyboard and a mouse and no controller flies:
// the captured mouse steers, the left button fires for as long as it is held, a tap of the right
// button targets what is in sight and the middle button the next target.
TEST_F(FlightInput, ShippedSettingsLetAMousePlayerSteerAimAndFire)
{
    // The user root is a temporary folder, so the settings come from the resources beside the test
    // binary and not from a player's own folder.
    velmora_test::TempDir user;
    const std::string resources = velmora_test::BinaryDir() + "/resources";
    KelvoVfs vfs = {};
    KelvoVfsDesc desc = {};
    desc.resource_root = resources.c_str();
    desc.user_root = user.path().c_str();
    ASSERT_TRUE(KelvoVfs_Init(&vfs, &desc));
    // Static, so that the addresses passed to the option setters below stay valid after the test
    // body returns.
    static QorHostConfig config;
    char error[1024] = "";
    const int loaded = QorHostConfig_Load(&vfs, &config, error, sizeof error);
    // Released before the result is checked, because a failed ASSERT leaves the test at once.
    KelvoVfs_DeinitInternal(&vfs);
    ASSERT_EQ(loaded, 1) << error;
    g_joystickEnabled = 0;  // no controller at all
    QorMouseFlight_SetOptions(&config.input);
    QorControllerMapping_SetOptions(&config.input.controller);
    Config_ApplyModernInputOptions(&config.input);
    g_kelvo.relative_mouse_mode = 1;  // the flight captures the mouse
    KelvoInputState *in = Kelvo_InputSnapshot();
    // A frame every 16 ms on a clock of the test's own.
    static uint64_t now_us;
    now_us = 1000000;
    // Lambdas used as plain function pointers cannot capture, so the first reads now_us as a
    // static. The second does nothing, and time moves only when a frame adds its 16,000
    // microseconds.
    static const KelvoClockOps clock = {[](void *) { return now_us; }, [](void *, uint64_t) {}, nullptr};
    const KelvoClockOps *kept_clock = Kelvo_SetClockOps(&clock);
    // The clock moves first, then the input frame begins, and only then are motion and buttons
    // written, so the read at the end sees this frame's values.
    auto frame = [in](float dx, float dy, uint32_t buttons) {
        now_us += 16000;
        Kelvo_BeginInputFrame(in);
        in->focused = in->mouse_in_canvas = 1;
        in->motion_x = dx, in->motion_y = dy;
        in->buttons_held = buttons;
        return FlightInput_Read(-2);
    };
    // These are the bits of buttons_held: the middle button is 2 and the right one is 4.
    enum { LEFT = 1u << 0, MIDDLE = 1u << 1, RIGHT = 1u << 2 };
    frame(0, 0, 0);
    frame(160, -80, LEFT);
    EXPECT_GT(g_ctrlAxisX, 40) << "the mouse steers to the right";
    EXPECT_LT(g_ctrlAxisY, -20) << "and up";
    EXPECT_EQ(g_keyMods & 1, 1) << "the left button fires";
    frame(0, 0, LEFT);
    EXPECT_GT(g_ctrlAxisX, 40) << "the stick stays where the mouse left it";
    EXPECT_EQ(g_keyMods & 1, 1) << "and fires again while held";
    frame(0, 0, 0);
    EXPECT_EQ(g_keyMods & 1, 0);
    frame(0, 0, RIGHT);
    // The right button's code is read from the frame in which it is let go, since a tap is
    // complete only then. The middle button's code comes in the frame of the press.
    EXPECT_EQ(frame(0, 0, 0), 0x9B) << "a tap of the right button targets what is in sight";
    EXPECT_EQ(frame(0, 0, MIDDLE), 't') << "the middle button takes the next target";

    // The options, clock, mouse mode and snapshot outlive the test, so they are put back for the
    // tests that follow. Both ASSERTs stand before the first of these changes, and a failed EXPECT
    // carries on to this point.
    QorModernInputOptions off = {};
    QorMouseFlight_SetOptions(&off);
    QorControllerMapping_SetOptions(nullptr);
    Kelvo_SetClockOps(kept_clock);
    g_kelvo.relative_mouse_mode = 0;
    memset(in, 0, sizeof *in);
}

TEST_F(FlightInput, ThrottleSweepGivesTheDetentsInOrder)
{
    std::vector<int32_t> codes;
    EXPECT_EQ(sample(0, -128), 0) << "the first lever sample gives no code";
    for (int i = 0; i < 8; i++) EXPECT_EQ(sample(0, -128), 0) << "a lever held still gives none";
    // Steps of 2 from -128 end at 126, so full forward is sampled separately below. Repeating each
    // position gives a reading that trails the lever time to catch up.
    for (int lever = -128; lever <= 127; lever += 2)
        for (int repeat = 0; repeat < 3; repeat++)
            if (int32_t c = sample(0, lever)) codes.push_back(c);
    for (int i = 0; i < 20; i++)
        if (int32_t c = sample(0, 127)) codes.push_back(c);
    // Must stop the test when no code came, because back() on an empty vector is undefined.
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), 0x08) << "full forward ends at full throttle";
    // The lever starts in bucket 0 without a code, and entry n, counted from 1, is the code for
    // reaching bucket n. The fifth is 0x5B and the eleventh 0x5D; the sixteenth and last is 0x08.
    const std::vector<int32_t> expected = {0xDB, 0xDC, 0xDD, 0xDE, 0x5B, 0xDF, 0xE0, 0xE1,
                                           0xE2, 0xE3, 0x5D, 0xE4, 0xE5, 0xE6, 0xE7, 0x08};
    EXPECT_EQ(codes, expected) << "one third at bucket 5, two thirds at bucket 11";
}

TEST_F(FlightInput, KeypadRollOverridesUnlessBothAreHeld)
{
    // Set once for all the cases: a result of 40 means that the stick's own roll came through.
    input_devices::stick.r = 40;
    const struct {
        uint8_t one, three;
        int16_t roll;
    } cases[] = {{1, 0, -127}, {0, 1, 127}, {1, 1, 40}, {0, 0, 40}};
    for (const auto &c : cases) {
        // The indexes are DirectInput key codes: 0x4F is keypad 1 and 0x51 is keypad 3.
        g_dinputKeyboardState[0x4F] = c.one;
        g_dinputKeyboardState[0x51] = c.three;
        sample(0);
        EXPECT_EQ(g_ctrlAxisR, c.roll) << int(c.one) << int(c.three);
    }
}

TEST_F(FlightInput, DeadZonesCutOnlyInsideTheThresholds)
{
    const struct {
        int16_t yaw, pitch, roll;
        int16_t out_yaw, out_pitch, out_roll;
    } cases[] = {
        {64, 24, -64, 0, 0, 0},
        {65, 25, -65, 65, 25, -65},
        {-64, -24, 64, 0, 0, 0},
        {-240, -100, 240, -240, -100, 240},
    };
    // The thresholds are 64 for yaw and roll and 24 for pitch, and the threshold itself still
    // counts as inside. A value beyond it passes unchanged: a yaw of 65 stays 65 and is not
    // reduced to 1.
    for (const auto &c : cases) {
        g_scaledInputYaw = c.yaw, g_scaledInputPitch = c.pitch, g_scaledInputRoll = c.roll;
        FlightInput_ApplyDeadzone();
        EXPECT_EQ(g_scaledInputYaw, c.out_yaw);
        EXPECT_EQ(g_scaledInputPitch, c.out_pitch);
        EXPECT_EQ(g_scaledInputRoll, c.out_roll);
    }
}

TEST_F(FlightInput, InjectedKeysComeLastInFirstOut)
{
    g_injectedKeyStack[0] = 175;
    g_injectedKeyStack[1] = 'z';
    // The count marks the top of the stack, so the entry at index 1 comes out first.
    g_injectedKeyCount = 2;
    input_devices::press_keys({SDL_SCANCODE_K});
    EXPECT_EQ(sample(0), 'z');
    EXPECT_EQ(sample(0), 175);
    EXPECT_EQ(sample(0), 'k') << "the keyboard once the injected keys are gone";
}

TEST_F(FlightInput, KeyQueueNeedsTheDirectInputKeyboard)
{
    input_devices::press_keys({SDL_SCANCODE_ESCAPE});
    // Reading with the switch off must not use up the waiting Escape key: once the switch is on
    // again, the same key press is still delivered as 27.
    g_flightConfDirectInput = 0;
    EXPECT_EQ(FlightInput_HasKeyReady(), 0);
    EXPECT_EQ(FlightInput_GetNextKey(), 0);
    g_flightConfDirectInput = 1;
    EXPECT_EQ(FlightInput_HasKeyReady(), 1);
    EXPECT_EQ(FlightInput_GetNextKey(), 27);
    EXPECT_EQ(FlightInput_HasKeyReady(), 0);
}

TEST_F(FlightInput, ResetClearsTheDeviceState)
{
    EXPECT_EQ(FlightInput_ResetRuntimeState(), 1) << "the world's stick is found";
    input_devices::detach_stick();
    // Each value differs from the one expected after the reset, so a field that was skipped would
    // show.
    g_keyMods = 3, g_controlMask = 7, g_injectedKeyCount = 4, g_throttleSmoothed = 100;
    EXPECT_EQ(FlightInput_ResetRuntimeState(), 0) << "no joystick is found";
    EXPECT_EQ(g_keyMods, 0);
    EXPECT_EQ(g_controlMask, 0u);
    EXPECT_EQ(g_injectedKeyCount, 0);
    EXPECT_EQ(g_throttleSmoothed, -1);
    EXPECT_EQ(g_joystickEnabled, 0);
}

TEST_F(FlightInput, TraceSwitchLogsOnlyChanges)
{
    velmora_test::LogCapture log;
    FlightDebug_SetJoystickTraceEnabled(1);
    FlightDebug_SetJoystickTraceEnabled(1);
    FlightDebug_SetJoystickTraceEnabled(0);
    EXPECT_EQ(log.Count("JOYTRACE state=on"), 1);
    EXPECT_EQ(log.Count("JOYTRACE state=off"), 1);
    EXPECT_EQ(FlightDebug_JoystickTraceEnabled(), 0);
}

TEST_F(FlightInput, SettingsReachTheRunningFlight)
{
    // Both copies start from the live settings, so they differ only in the fields a test changes.
    GameConfig old_config = g_gameConfig, config = g_gameConfig;
    config.backdrop[0] = 0, config.backdrop[1] = 1;
    config.stardensity[0] = 0;
    config.collisions = 0;
    config.tour_collisions = 1;
    EXPECT_EQ(Flight_ApplyConfigToRuntime(&old_config, &config), 1);
    EXPECT_EQ(g_backdropsEnabled, 0) << "the one-player value";
    EXPECT_EQ(g_starDensity, 4);
    EXPECT_EQ(g_flightCollisionsEnabled, 0);
    // The same two configs are applied again, so the new results come from these two changes
    // alone: the player count picks entry 1 of the backdrop setting, and the pilot value picks
    // tour_collisions over collisions.
    g_flightPlayerCount = 2;
    Pilot_SetInt(&g_pilotData, 151795, 1);
    Flight_ApplyConfigToRuntime(&old_config, &config);
    EXPECT_EQ(g_backdropsEnabled, 1) << "the multiplayer value";
    EXPECT_EQ(g_flightCollisionsEnabled, 1) << "the other side's copy of the switch";
}

TEST_F(FlightInput, SettingsOutOfRangeAreHeldToTheirRanges)
{
    // Music volume goes up by 13 a step and stops at 127: 9 gives 117, while 10 would give 130.
    // The throttle is a percentage of 65535 rounded down, so 10 gives 6553, and anything above 100
    // stays at 65535.
    const struct {
        uint8_t value;
        int32_t music, throttle;
        uint32_t hud_index;
    } cases[] = {
        {0, 0, 0, 0},       {4, 52, 2621, 4},     {5, 65, 3276, 4},     {9, 117, 5898, 4},    {10, 127, 6553, 4},
        {11, 127, 7208, 4}, {100, 127, 65535, 4}, {101, 127, 65535, 4}, {255, 127, 65535, 4},
    };
    for (const auto &k : cases) {
        GameConfig old_config = g_gameConfig, config = g_gameConfig;
        old_config.music = 0;  // music turned on: the volume is always set
        config.music = 1;
        config.music_volume = k.value;
        config.preset_throttle[1] = k.value;
        config.hud_color[0] = k.value;
        Flight_ApplyConfigToRuntime(&old_config, &config);
        EXPECT_EQ(g_musicVolume, k.music) << "music volume " << int(k.value);
        EXPECT_EQ(+g_players[0].presetThrottle[1], +k.throttle) << "preset throttle " << int(k.value);
        // Choices below 4 index the colour tables directly, and all from 4 up share entry 4, so
        // 255 reads the same colours as 4.
        uint32_t n = k.value < 4 ? k.value : k.hud_index;
        EXPECT_EQ(g_hudColors[0], g_indexedColors[n]) << "HUD colour " << int(k.value);
        EXPECT_EQ(g_hudColors[1], g_hudCompanionColors[n]) << "HUD colour " << int(k.value);
    }
    // The choices' colours themselves: brown and its companion, then the teal past the table.
    const struct {
        uint8_t choice;
        uint32_t colour, companion;
    } colours[] = {{3, 0xFF401408, 0xFF641400}, {0, 0xFF7020C0, 0xFF6464FF}, {200, 0xFF004040, 0xFF10BC00}};
    for (const auto &k : colours) {
        GameConfig config = g_gameConfig;
        config.hud_color[0] = k.choice;
        // Old and new settings are one object here, so the colours have to be written even when no
        // setting differs.
        Flight_ApplyConfigToRuntime(&config, &config);
        EXPECT_EQ(g_hudColors[0], k.colour) << int(k.choice);
        EXPECT_EQ(g_hudColors[1], k.companion) << int(k.choice);
    }
}

TEST_F(FlightInput, SettingsCarryPresetsCheatsMusicAndForceFeedback)
{
    FlightGroup *group = mission_group(3, 1, 0);
    g_players[0].flightGroup = 3;
    GameConfig old_config = g_gameConfig, config = g_gameConfig;
    config.preset_laser[0] = 4, config.preset_shield[1] = 1, config.preset_beam[0] = 3;
    config.invulnerable = 1, config.unlimited_ammo = 0;
    config.ff_strength = 3, config.ff_center = 200;
    old_config.music = config.music = 1;
    old_config.music_volume = config.music_volume = 5;
    // A marker outside the volume range of 0 to 127. If the volume were set again, the setting of
    // 5 would turn it into 65.
    g_musicVolume = -1;
    Flight_ApplyConfigToRuntime(&old_config, &config);
    EXPECT_EQ(g_players[0].presetLaser[0], 4);
    EXPECT_EQ(g_players[0].presetShield[1], 1);
    EXPECT_EQ(g_players[0].presetBeam[0], 3);
    EXPECT_EQ(group->status, 20) << "invulnerable";
    EXPECT_EQ(group->status2, 0) << "a cheat that is off clears nothing and sets nothing";
    EXPECT_EQ(g_musicVolume, -1) << "an unchanged volume is not set again";
    EXPECT_EQ(ForceFeedback_GetStrength(), 3750);
    EXPECT_EQ(ForceFeedback_GetCenteringStrength(), 10000) << "held at 10,000";

    // Cleared so that the next call's effect can be seen. The one-player invulnerable switch is
    // still on, so a status of 0 shows that it was not the copy read.
    group->status = 0;
    config.tour_unlimited_ammo = 1;
    Pilot_SetInt(&g_pilotData, 151795, 1);
    Flight_ApplyConfigToRuntime(&old_config, &config);
    EXPECT_EQ(group->status, 0) << "the other side reads the tournament copies";
    EXPECT_EQ(group->status2, 21);

    group->status2 = 0;
    // The tournament ammo switch stays on, so the player count alone keeps status2 at 0.
    g_flightPlayerCount = 2;
    Flight_ApplyConfigToRuntime(&old_config, &config);
    EXPECT_EQ(group->status2, 0) << "no cheats in multiplayer";

    std::vector<std::string> calls;
    // The hook is a plain function pointer and cannot capture, so it reaches the local list
    // through this static pointer. The hook has to be removed before the list goes out of scope.
    static std::vector<std::string> *seen;
    seen = &calls;
    g_flightTraceHook = [](const char *name) { seen->push_back(name); };
    config.music = 0;
    Flight_ApplyConfigToRuntime(&old_config, &config);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Music_Stop"), 1) << "music turned off stops";
    g_flightTraceHook = nullptr;
    // Both strengths were changed through the settings above and are set to 10,000 again before
    // the test ends.
    ForceFeedback_SetStrength(10000);
    ForceFeedback_SetCenteringStrength(10000);
}

}  // namespace
