// Force-feedback effects through the emulated device: to a recording rumble provider, then
// through the real provider and the platform to an SDL virtual gamepad's rumble.
#include <SDL3/SDL_hints.h>
#include <SDL3/SDL_joystick.h>
#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <vector>

#include "flight/flight.h"
#include "host/modern_flight_timing.h"
#include "input_options_fixture.h"
#include "legacy_api/config.h"
#include "legacy_api/dinput.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "options/controller_mapping.h"
#include "options/force_feedback.h"
#include "options/game_config.h"
#include "options/rumble_provider.h"
#include "platform/gamepad.h"
#include "platform/input.h"
#include "platform/platform_session.h"

namespace {

// One rumble request as the provider received it, with the duration in milliseconds.
struct Command {
    uint32_t low, high, duration_ms;
};
std::vector<Command> commands;

int has_rumble(void *) { return 1; }
uint32_t instance(void *) { return 7; }
// Returns 1 each time and keeps the calls in order, so a test can look at the last one or count
// them.
int rumble(uint16_t low, uint16_t high, uint32_t duration_ms, void *)
{
    commands.push_back({low, high, duration_ms});
    return 1;
}

// Full strength and centering, effects off until a device opens, a classic-rate flight.
void ConfigureFlight()
{
    // The configured steps and the running strengths are set to match, as step 8 stands for
    // 10,000. Both are written because tests change one or the other.
    g_gameConfig.ff_enabled = 1;
    g_gameConfig.ff_strength = 8;
    g_gameConfig.ff_center = 8;
    g_forceFeedbackStrength = g_forceFeedbackCenterStrength = 10000;
    g_forceFeedbackEffectsEnabled = 0;
    g_forceFeedbackSuppressEffect7RestartOnce = 0;
    g_flightSideEffectsEnabled = 1;
    g_flightSimSideEffectsSuppressed = 0;
    QorModernFlightTiming_Configure(8);
    QorModernFlightTiming_BeginSession(1);
}

// One mobile object in slot 0 and the local player at the origin; the old table comes back after.
struct OneObjectWorld {
    ObjectSlot slots[1] = {};
    MobileObject mobile = {};
    // Member initialisers run before the constructor's body, so these two save the old table
    // before it is replaced.
    ObjectSlot *saved_table = g_objectTable;
    int32_t saved_count = g_objectTableSlotCount;
    OneObjectWorld()
    {
        g_localPlayer = 0;
        memset(&g_players[0], 0, sizeof g_players[0]);
        slots[0].mobileObject = &mobile;
        // The global table now points into this object, so it must stay in scope, and in place,
        // for as long as effects look objects up.
        g_objectTable = slots, g_objectTableSlotCount = 1;
    }
    // Restores the table even when a failed ASSERT leaves the test early.
    ~OneObjectWorld() { g_objectTable = saved_table, g_objectTableSlotCount = saved_count; }
};

// Records what the emulated device sends to the rumble provider. The provider is registered before
// any ForceFeedback_Init, and the device is shut down before the provider is taken away.
class ForceFeedbackEffects : public ::testing::Test {
   protected:
    void SetUp() override
    {
        commands.clear();
        const KelvoCompatRumbleProvider provider = {has_rumble, instance, rumble, nullptr};
        KelvoCompat_SetRumbleProvider(&provider);
        ConfigureFlight();
    }
    void TearDown() override
    {
        ForceFeedback_ShutdownDevice();
        KelvoCompat_SetRumbleProvider(nullptr);
    }
    // DirectInput counts in microseconds while the provider gets milliseconds, so the two kinds of
    // duration in these tests differ by a factor of 1,000.
    static uint32_t duration_of(int32_t slot) { return g_forceFeedbackEffects[slot].effect->duration; }
};

// Slot 8 is the one that hands over: it has a countdown of 47 ticks and is not standalone, while
// slot 9, which follows it, is.
TEST_F(ForceFeedbackEffects, InitCreatesTenSlotsAndChainsTheNearOne)
{
    ASSERT_EQ(ForceFeedback_Init(), 1);
    // The unary plus gives gtest a plain value instead of a reference to the struct's field.
    for (int i = 0; i < FORCE_FEEDBACK_SLOTS; i++) EXPECT_NE(+(g_forceFeedbackEffects[i].effect), nullptr) << i;
    EXPECT_EQ(+(g_forceFeedbackEffects[8].countdown_ticks), 47);
    EXPECT_EQ(+(g_forceFeedbackEffects[8].standalone), 0);
    EXPECT_EQ(+(g_forceFeedbackEffects[9].standalone), 1);
    EXPECT_EQ(+(g_forceFeedbackEffects[0].playing), 1) << "the spring runs";
    EXPECT_EQ(ForceFeedback_Init(), 1) << "already open";

    // Drops whatever the opening sent, such as the spring, so that the count below is the laser's
    // alone.
    commands.clear();
    ForceFeedback_PlayLaserFireEffect();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(+(commands[0].duration_ms), 40u) << "slot 5";
    EXPECT_EQ(+(g_forceFeedbackEffects[5].playing), 1);
}

// A step is worth 1,250, so step 1 gives 1,250 and step 8 gives 10,000. Step 12 is cut to 8 and
// written back to the configuration. Step 0 still sets a gain of 1 and silences the effects
// through the enabled flag.
TEST_F(ForceFeedbackEffects, StrengthSteps)
{
    const struct {
        uint8_t step;
        int32_t strength;
        uint32_t gain;
        uint8_t written_back;
        uint8_t enabled;
    } cases[] = {{0, 0, 1, 0, 0}, {1, 1250, 1250, 1, 1}, {8, 10000, 10000, 8, 1}, {12, 10000, 10000, 8, 1}};
    for (const auto &c : cases) {
        // The device is closed first so that ForceFeedback_Init opens it afresh with the new step,
        // since it returns 1 at once for a device that is already open.
        ForceFeedback_ShutdownDevice();
        g_gameConfig.ff_strength = c.step;
        ASSERT_EQ(ForceFeedback_Init(), 1) << int(c.step);
        EXPECT_EQ(g_forceFeedbackStrength, c.strength) << int(c.step);
        EXPECT_EQ(+(g_forceFeedbackDevice->gain), c.gain) << int(c.step);
        EXPECT_EQ(+(g_gameConfig.ff_strength), c.written_back) << int(c.step);
        EXPECT_EQ(g_forceFeedbackEffectsEnabled, c.enabled) << int(c.step);
        commands.clear();
        ForceFeedback_PlayLaserFireEffect();
        ForceFeedback_PlayWarheadFireEffect();
        EXPECT_EQ(commands.size(), c.enabled ? 2u : 0u) << "step 0 silences all";
    }
}

// With force feedback switched off, neither the first opening nor a later reconfiguration may
// create a device.
TEST_F(ForceFeedbackEffects, DisabledOpensNothing)
{
    g_gameConfig.ff_enabled = 0;
    EXPECT_EQ(ForceFeedback_Init(), 0);
    EXPECT_EQ(g_forceFeedbackDevice, nullptr);
    ForceFeedback_Reconfigure();
    EXPECT_EQ(g_forceFeedbackDevice, nullptr);
}

// The duration is 244 microseconds per unit of magnitude, whatever its sign, with one second as
// the least. 5,000 gives 1,220,000, while 3,000 would give 732,000 and is raised to 1,000,000. The
// -32768 case needs its absolute value taken in more than 16 bits, and 32,768 times 244 is
// 7,995,392.
TEST_F(ForceFeedbackEffects, ImpactDurations)
{
    ASSERT_EQ(ForceFeedback_Init(), 1);
    const struct {
        int16_t magnitude;
        uint32_t us;
    } cases[] = {{3000, 1000000}, {5000, 1220000}, {-5000, 1220000}, {0, 1000000}, {-32768, 7995392}};
    for (const auto &c : cases) {
        ForceFeedback_PlayImpactEffect(90, c.magnitude);
        EXPECT_EQ(duration_of(4), c.us) << c.magnitude;
        EXPECT_EQ(+(commands.back().duration_ms), c.us / 1000) << c.magnitude;
    }
    ForceFeedback_PlayHyperspaceOutboundEffect();
    // Shares slot 4 with the impacts and lasts as long as one of magnitude 20,480 would: 20,480
    // times 244 is 4,997,120.
    EXPECT_EQ(duration_of(4), 4997120u);
}

TEST_F(ForceFeedbackEffects, NearExplosionHandsOverAfter47Ticks)
{
    ASSERT_EQ(ForceFeedback_Init(), 1);
    OneObjectWorld world;
    ObjectSlot *slots = world.slots;
    // 0x3000 lies inside the near range, which in mode 0 starts below 0x4000.
    slots[0].worldX = 0x3000;
    ForceFeedback_PlayProximityEffectForObject(0, 0);
    EXPECT_EQ(+(g_forceFeedbackEffects[8].playing), 1);
    int32_t ticks = 0;
    // The limit of 100 ends the loop if the hand-over never comes, and the check for 47 then fails
    // instead of the test hanging.
    while (g_forceFeedbackEffects[8].playing && ticks < 100) {
        ForceFeedback_UpdateActiveEffects(1);
        ticks++;
    }
    EXPECT_EQ(ticks, 47);
    EXPECT_EQ(+(g_forceFeedbackEffects[9].playing), 1);
    EXPECT_EQ(+(commands.back().duration_ms), 300u) << "slot 9 reached the controller";

    // The limits are exclusive. Mode 1 plays the far effect below 0x4000 and not the near one.
    // Mode 0 plays the near effect at 0x3FFF, the far one at 0x5FFF and nothing at 0x6000.
    const struct {
        int32_t mode, distance, far, near;
    } cases[] = {{1, 0x4000, 0, 0}, {1, 0x3FFF, 1, 0}, {0, 0x6000, 0, 0}, {0, 0x5FFF, 1, 0}, {0, 0x3FFF, 0, 1}};
    for (const auto &c : cases) {
        ForceFeedback_StopAllEffects();
        // Stopping all effects also disables them, so they have to be enabled again before the
        // next case can play.
        ForceFeedback_EnableEffects();
        // The object sits on the negative side, so the distance has to be taken without its sign.
        slots[0].worldX = -c.distance;
        ForceFeedback_PlayProximityEffectForObject(c.mode, 0);
        EXPECT_EQ(+(g_forceFeedbackEffects[3].playing), c.far) << c.mode << " " << c.distance;
        EXPECT_EQ(+(g_forceFeedbackEffects[8].playing), c.near) << c.mode << " " << c.distance;
    }
    // The object is still at the near distance of the last case, so only the cleared flag can
    // explain the silence.
    g_flightSideEffectsEnabled = 0;
    ForceFeedback_StopAllEffects();
    ForceFeedback_EnableEffects();
    ForceFeedback_PlayProximityEffectForObject(0, 0);
    EXPECT_EQ(+(g_forceFeedbackEffects[8].playing), 0) << "side effects off";
}

TEST_F(ForceFeedbackEffects, CriticalDamageHandsOverOnTheSecondClassicStep)
{
    ASSERT_EQ(ForceFeedback_Init(), 1);
    ForceFeedback_PlayCriticalDamageEffect(nullptr);
    EXPECT_EQ(+(g_forceFeedbackEffects[6].playing), 1);
    // Eight ticks make up one classic step here. The effect outlasts the first step and gives way
    // to slot 7 on the second.
    ForceFeedback_UpdateActiveEffects(8);
    EXPECT_EQ(+(g_forceFeedbackEffects[6].playing), 1) << "the first step keeps it";
    ForceFeedback_UpdateActiveEffects(8);
    EXPECT_EQ(+(g_forceFeedbackEffects[6].playing), 0);
    EXPECT_EQ(+(g_forceFeedbackEffects[7].playing), 1);
}

// The spring's condition as the effect last received it.
DInputEffectVtbl spring_vtbl;
LONG spring_coefficient = -1;
HRESULT record_spring(DInputEffect *self, const DIEFFECT *params, DWORD flags)
{
    // Looks at the condition only when the flags say that type-specific parameters are being set
    // and the pointers are there. The call is passed on either way, so the effect goes on working.
    if (params && (flags & DIEP_TYPESPECIFICPARAMS) && params->lpvTypeSpecificParams)
        spring_coefficient = ((const DICONDITION *)params->lpvTypeSpecificParams)->lPositiveCoefficient;
    return g_dinputEffectVtbl.SetParameters(self, params, flags);
}

TEST_F(ForceFeedbackEffects, SpringRestartsAtTheCenteringStrengthAtLeastOne)
{
    ASSERT_EQ(ForceFeedback_Init(), 1);
    spring_vtbl = g_dinputEffectVtbl;
    // Only this entry differs from the standard table, and only the spring's effect is given the
    // copy, so other effects are not recorded.
    spring_vtbl.SetParameters = record_spring;
    g_forceFeedbackEffects[FF_SLOT_SPRING].effect->vtbl = &spring_vtbl;
    const struct {
        int32_t strength;
        LONG coefficient;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {5000, 5000}, {10000, 10000}};
    for (const auto &c : cases) {
        // -1 is no expected coefficient, so a call that fails to update the spring cannot pass on
        // the value of the case before.
        spring_coefficient = -1;
        EXPECT_EQ(ForceFeedback_SetCenteringStrength(c.strength), 1);
        EXPECT_EQ(spring_coefficient, c.coefficient) << c.strength;
        // The stored strength stays as it was given. For 0 the spring gets a coefficient of 1, but
        // the getter still returns 0.
        EXPECT_EQ(ForceFeedback_GetCenteringStrength(), c.strength);
    }
    // Gives the effect its own table back before TearDown closes the device.
    g_forceFeedbackEffects[FF_SLOT_SPRING].effect->vtbl = &g_dinputEffectVtbl;
}

// Tells two kinds of zero apart: a centering strength of 0 keeps the spring running at the least
// force, while stopping everything ends it and makes later changes fail until effects are enabled
// again.
TEST_F(ForceFeedbackEffects, CenteringAndStopAll)
{
    ASSERT_EQ(ForceFeedback_Init(), 1);
    EXPECT_EQ(ForceFeedback_SetCenteringStrength(0), 1);
    EXPECT_EQ(ForceFeedback_GetCenteringStrength(), 0);
    EXPECT_EQ(+(g_forceFeedbackEffects[0].playing), 1) << "a spring of max(0, 1) runs";
    ForceFeedback_StopAllEffects();
    EXPECT_EQ(+(g_forceFeedbackEffects[0].playing), 0);
    EXPECT_EQ(ForceFeedback_SetCenteringStrength(5000), 0) << "effects disabled: nothing stored";
    EXPECT_EQ(ForceFeedback_GetCenteringStrength(), 0);
    commands.clear();
    ForceFeedback_PlayLaserFireEffect();
    EXPECT_TRUE(commands.empty());
    ForceFeedback_EnableEffects();
    ForceFeedback_PlayLaserFireEffect();
    EXPECT_EQ(commands.size(), 1u);
    // Setting the strength to 0 succeeds and returns 1. It leaves a gain of 1 and turns the
    // effects off, just like step 0 at opening.
    EXPECT_EQ(ForceFeedback_SetStrength(0), 1);
    EXPECT_EQ(+(g_forceFeedbackDevice->gain), 1u);
    EXPECT_EQ(g_forceFeedbackEffectsEnabled, 0);
}

// ---- Through the real provider to an SDL virtual gamepad -------------------------------------

struct RumbleCall {
    uint16_t low, high;
    uint64_t at_ms;
};

// Stands in for the pad's motor: SDL calls Rumble with this object as self, and each call is kept
// with its time.
struct GamepadRumble {
    std::vector<RumbleCall> calls;
    static bool SDLCALL Rumble(void *self, Uint16 low, Uint16 high)
    {
        static_cast<GamepadRumble *>(self)->calls.push_back({low, high, SDL_GetTicks()});
        return true;
    }
    // Gives 0 both for a stopped rumble and for no call at all, so it serves for messages. The
    // checks use last_is, which requires a call and looks at both motors.
    uint16_t last() const { return calls.empty() ? 0 : calls.back().low; }
    bool last_is(uint16_t strength) const
    {
        return !calls.empty() && calls.back().low == strength && calls.back().high == strength;
    }
};

// SDL's rumble strengths of the slots' gains at full device gain: slot 5 (6,000), slots 4 and 8
// (10,000), slot 6 and 7 (4,000), slot 9 (5,000).
enum : uint16_t { LASER = 39321, FULL_STRENGTH = 65535, CRITICAL = 26214, NEAR_FOLLOW_UP = 32767 };

// Uses the real provider, so an effect travels from its slot through the emulated device, the
// provider and the platform to SDL, which calls back into pad_. The pad must be selected before
// the provider and the device are set up, because the device opens on a gamepad that can rumble.
class ForceFeedbackGamepad : public platform_test::PlatformSession {
   protected:
    void SetUp() override
    {
        // Set before the session starts, so SDL goes on delivering joystick events while the test
        // has no focus.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        PlatformSession::SetUp();
        g_controllerMapping = QorControllerMapping{};
        ConfigureFlight();

        SDL_VirtualJoystickDesc desc =
            options_test::VirtualPad("Virtual Rumble Pad", 0x5678, &pad_, GamepadRumble::Rumble);
        id_ = SDL_AttachVirtualJoystick(&desc);
        ASSERT_NE(id_, 0u) << SDL_GetError();
        // Opened here rather than through its arrival event, which another process may delay.
        Kelvo_OpenController(id_);
        QorControllerOptions o = options_test::ValidOptions().controller;
        o.rumble_enabled = 1;
        QorControllerMapping_SetOptions(&o);
        // The selection follows over the coming frames and not at once, hence the wait of up to
        // five seconds.
        ASSERT_TRUE(FrameUntil([&] { return QorControllerMapping_SelectedInstanceId() == id_; }, 5000))
            << "the virtual gamepad never became the selected controller";
        ASSERT_EQ(QorRumble_RegisterProvider(), 1);
        ASSERT_EQ(ForceFeedback_Init(), 1) << "the rumbling gamepad is a force-feedback device";
    }
    void TearDown() override
    {
        ForceFeedback_ShutdownDevice();
        QorControllerMapping_SetOptions(nullptr);
        g_controllerMapping = QorControllerMapping{};
        KelvoCompat_SetRumbleProvider(nullptr);
        PlatformSession::TearDown();
        if (id_) SDL_DetachVirtualJoystick(id_);
    }
    // Runs frames (which let SDL end expired rumble) until the condition holds or the deadline
    // passes.
    bool FrameUntil(const std::function<bool()> &done, uint64_t deadline_ms)
    {
        uint64_t end = SDL_GetTicks() + deadline_ms;
        for (;;) {
            Kelvo_BeginFrame();
            Kelvo_InputSnapshot()->focused = 1;
            // Checked after a frame and before the deadline, so at least one frame runs, and a
            // condition that comes true on the last frame still counts.
            if (done()) return true;
            if (SDL_GetTicks() > end) return false;
            SDL_Delay(2);
        }
    }
    // Milliseconds from `since` until SDL stops the rumble, or 0 when it still runs at the deadline.
    uint64_t MsUntilStopped(uint64_t since, uint64_t deadline_ms)
    {
        // Call it while the rumble is running. If the last call were a stop from before since, the
        // wait would end at once and the unsigned difference would wrap to a huge number.
        if (!FrameUntil([&] { return pad_.last_is(0); }, deadline_ms)) return 0;
        // Uses the time SDL made the stopping call, not the time the loop noticed it.
        return pad_.calls.back().at_ms - since;
    }
    GamepadRumble pad_;
    SDL_JoystickID id_ = 0;
};

TEST_F(ForceFeedbackGamepad, EffectsReachTheGamepadsRumble)
{
    ForceFeedback_PlayLaserFireEffect();
    EXPECT_TRUE(pad_.last_is(LASER)) << "laser fire plays slot 5: " << pad_.last();

    // A near explosion plays slot 8 and, 47 ticks later, slot 9.
    OneObjectWorld world;
    world.slots[0].worldX = 0x3000;
    ForceFeedback_PlayProximityEffectForObject(0, 0);
    EXPECT_TRUE(pad_.last_is(FULL_STRENGTH)) << "slot 8: " << pad_.last();
    // Runs 46 ticks, one short of the countdown, so the next single tick has to make the
    // hand-over.
    for (int tick = 1; tick < 47; tick++) ForceFeedback_UpdateActiveEffects(1);
    EXPECT_TRUE(pad_.last_is(FULL_STRENGTH)) << "still slot 8 after 46 ticks: " << pad_.last();
    ForceFeedback_UpdateActiveEffects(1);
    // Strengths are the slot's share of 65,535, rounded down: slot 9 has 5,000 of 10,000, which is
    // 32,767.5 and becomes 32,767. Slot 5 with 6,000 gives 39,321.
    EXPECT_TRUE(pad_.last_is(NEAR_FOLLOW_UP)) << "slot 9 after 47: " << pad_.last();

    // An impact of 5,000 rumbles for 1,220 ms, not the slot's own six seconds nor the least one.
    uint64_t start = SDL_GetTicks();
    // The clock is read before the effect starts, so the measured time cannot come out shorter
    // than the real one.
    ForceFeedback_PlayImpactEffect(90, 5000);
    EXPECT_TRUE(pad_.last_is(FULL_STRENGTH)) << "slot 4: " << pad_.last();
    uint64_t lasted = MsUntilStopped(start, 4000);
    ASSERT_NE(lasted, 0u) << "the impact still rumbled after 4 s";
    EXPECT_GE(lasted, 1220u);
    // The bounds leave room for a slow machine but still rule out the one-second minimum below and
    // the slot's own six seconds above.
    EXPECT_LT(lasted, 2700u);
}

TEST_F(ForceFeedbackGamepad, CriticalDamageHandsOverToItsOneSecondFollowUp)
{
    // Slot 6 runs without end; the hand-over to slot 7 on the second classic step ends it a
    // second later.
    ForceFeedback_PlayCriticalDamageEffect(nullptr);
    EXPECT_TRUE(pad_.last_is(CRITICAL)) << pad_.last();
    ForceFeedback_UpdateActiveEffects(8);
    // Here 0 is the wanted result: it means the rumble was still running after the full 1.5
    // seconds.
    EXPECT_EQ(MsUntilStopped(SDL_GetTicks(), 1500), 0u) << "the first step keeps the endless rumble";
    uint64_t start = SDL_GetTicks();
    // The second step replaces the endless slot 6 with slot 7, so the time measured from here is
    // that of the follow-up alone.
    ForceFeedback_UpdateActiveEffects(8);
    uint64_t lasted = MsUntilStopped(start, 4000);
    ASSERT_NE(lasted, 0u) << "the follow-up never ended the rumble";
    EXPECT_GE(lasted, 1000u);
    EXPECT_LT(lasted, 2500u);
}

TEST_F(ForceFeedbackGamepad, StrengthStepZeroSilencesAll)
{
    ForceFeedback_PlayLaserFireEffect();
    ASSERT_TRUE(pad_.last_is(LASER));
    ASSERT_EQ(ForceFeedback_SetStrength(0), 1);
    EXPECT_TRUE(pad_.last_is(0)) << "the running effect stops";
    // The count is taken after the stop has arrived. Any later call, even one with zero strength,
    // would change it.
    size_t calls = pad_.calls.size();
    OneObjectWorld world;
    // Puts the object in near range, so the proximity effect has no other reason to stay silent.
    world.slots[0].worldX = 0x3000;
    ForceFeedback_PlayLaserFireEffect();
    ForceFeedback_PlayWarheadFireEffect();
    ForceFeedback_PlayImpactEffect(90, 5000);
    ForceFeedback_PlayCriticalDamageEffect(nullptr);
    ForceFeedback_PlayProximityEffectForObject(0, 0);
    ForceFeedback_PlayHyperspaceOutboundEffect();
    EXPECT_EQ(pad_.calls.size(), calls) << "step 0 plays nothing";

    // Step 0 from the configuration file: the device opens but plays nothing either.
    ForceFeedback_ShutdownDevice();
    g_gameConfig.ff_strength = 0;
    ASSERT_EQ(ForceFeedback_Init(), 1);
    ForceFeedback_PlayLaserFireEffect();
    ForceFeedback_PlayImpactEffect(90, 5000);
    // The count is still the old one, so neither closing the device nor opening it again at step 0
    // has sent the pad anything.
    EXPECT_EQ(pad_.calls.size(), calls);
}

}  // namespace
