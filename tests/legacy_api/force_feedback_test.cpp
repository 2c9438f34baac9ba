// Force-feedback effects reaching the registered rumble provider.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "legacy_api/config.h"
#include "legacy_api/dinput.h"

namespace {

// One recorded call of the rumble callback. The motor strengths arrive as 16-bit values and the
// duration in milliseconds, while the effects under test give theirs in microseconds.
struct Rumble {
    uint32_t low, high, duration;
};

// State behind the three provider callbacks. The defaults describe a controller that can rumble. A
// test changes a field in place to act out a controller being swapped or losing its rumble.
struct FakeController {
    int has_rumble = 1;
    uint32_t instance = 42;
    std::vector<Rumble> commands;
};

// The provider receives this object's address as its context, so it must outlive every
// registration. SetUp resets it by assignment, which keeps the address the same.
FakeController controller;

// The callbacks read the fields on each call, so a changed field takes effect without registering
// the provider again.
int fake_has_rumble(void *context) { return ((FakeController *)context)->has_rumble; }
uint32_t fake_instance(void *context) { return ((FakeController *)context)->instance; }
int fake_rumble(uint16_t low, uint16_t high, uint32_t duration, void *context)
{
    ((FakeController *)context)->commands.push_back({low, high, duration});
    return 1;
}

class ForceFeedbackTest : public ::testing::Test {
   protected:
    // The provider has to be registered before the device is created, because the device takes its
    // instance_id from the controller at that moment. A device created without a provider gets 0
    // instead of 42.
    void SetUp() override
    {
        controller = FakeController();
        const KelvoCompatRumbleProvider provider = {fake_has_rumble, fake_instance, fake_rumble, &controller};
        ASSERT_EQ(KelvoCompat_SetRumbleProvider(&provider), 1);
        ASSERT_EQ(DirectInputCreateA(nullptr, 0x500, &dinput, nullptr), DI_OK);
        device = create_device();
    }
    void TearDown() override
    {
        // The device is null when its creation failed, since create_device only records the
        // failure and carries on. The provider is cleared last so that no callbacks stay
        // registered for the next test.
        if (device) device->vtbl->Release(device);
        dinput->vtbl->Release(dinput);
        KelvoCompat_SetRumbleProvider(nullptr);
    }

    // Returns a device that the caller must Release. It checks with EXPECT because gtest's ASSERT
    // macros return void and cannot be used in a function with a result.
    DInputFFDevice *create_device()
    {
        DInputFFDevice *created = nullptr;
        EXPECT_EQ(dinput->vtbl->CreateDevice(dinput, &GUID_KelvoForceFeedback, (void **)&created, nullptr), DI_OK);
        return created;
    }

    // Creates a constant-force effect without starting it; the caller releases it. Magnitude and
    // gain are in DirectInput's units, where 10000 is full strength, and the duration is in
    // microseconds. Both parameter structs are locals that end with this call.
    static DInputEffect *constant(DInputFFDevice *on, int32_t magnitude, uint32_t gain = 10000,
                                  uint32_t duration = INFINITE)
    {
        DICONSTANTFORCE force = {magnitude};
        DIEFFECT params = {};
        params.dwSize = sizeof params;
        params.dwGain = gain;
        params.dwDuration = duration;
        params.cbTypeSpecificParams = sizeof force;
        params.lpvTypeSpecificParams = &force;
        DInputEffect *effect = nullptr;
        EXPECT_EQ(on->vtbl->CreateEffect(on, &GUID_ConstantForce, &params, &effect, nullptr), DI_OK);
        return effect;
    }

    static void set_device_gain(DInputFFDevice *on, uint32_t gain)
    {
        // With object and how both 0, the header addresses the whole device and not one axis or
        // button. The gain set here multiplies with the gain of each effect.
        DIPROPDWORD property = {{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, 0}, gain};
        EXPECT_EQ(on->vtbl->SetProperty(on, DIPROP_FFGAIN, &property.diph), DI_OK);
    }

    DInput *dinput = nullptr;
    DInputFFDevice *device = nullptr;
};

TEST(ForceFeedbackTables, Strengths)
{
    // The strength is the magnitude scaled by both gains and mapped from 0..10000 to 0..65535,
    // rounded down. For 3000 at half device gain that is 1500, and 1500 * 65535 / 10000 = 9830.25
    // gives 9830. Magnitudes above 10000 are held at 0xFFFF and do not wrap.
    struct Case {
        uint32_t magnitude, effect_gain, device_gain;
        uint16_t strength;
    } cases[] = {{10000, 10000, 10000, 0xFFFF}, {5000, 10000, 10000, 32767},   {3000, 10000, 5000, 9830},
                 {0, 10000, 10000, 0},          {20000, 10000, 10000, 0xFFFF}, {10001, 10000, 10000, 0xFFFF}};
    for (const Case &c : cases)
        EXPECT_EQ(DInput_RumbleStrength(c.magnitude, c.effect_gain, c.device_gain), c.strength) << c.magnitude;
}

TEST_F(ForceFeedbackTest, StartRumblesForTheEffectsDuration)
{
    EXPECT_EQ(device->instance_id, 42u);
    EXPECT_EQ(device->gain, 10000u);
    // Microseconds become milliseconds: 2500000 gives 2500, and 500 would divide down to 0 but is
    // raised to 1. INFINITE must pass through undivided, or an endless effect would stop after a
    // finite time.
    struct Case {
        int32_t magnitude;
        uint32_t device_gain, duration_us;
        Rumble expected;
    } cases[] = {
        {10000, 10000, INFINITE, {0xFFFF, 0xFFFF, INFINITE}},
        {-7000, 10000, 2500000, {45874, 45874, 2500}},  // the magnitude's sign does not matter
        {3000, 5000, 500, {9830, 9830, 1}},             // at least one millisecond
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.magnitude);
        set_device_gain(device, c.device_gain);
        DInputEffect *effect = constant(device, c.magnitude, 10000, c.duration_us);
        // The sign is dropped when the effect is created, so -7000 is stored as 7000 and later
        // gives 45874 on both motors.
        EXPECT_EQ(effect->magnitude, (uint32_t)(c.magnitude < 0 ? -c.magnitude : c.magnitude));
        EXPECT_TRUE(controller.commands.empty());  // creating does not start
        EXPECT_EQ(effect->vtbl->Start(effect, 1, 0), DI_OK);
        ASSERT_EQ(controller.commands.size(), 1u);
        EXPECT_EQ(controller.commands[0].low, c.expected.low);
        EXPECT_EQ(controller.commands[0].high, c.expected.high);
        EXPECT_EQ(controller.commands[0].duration, c.expected.duration);
        EXPECT_EQ(device->playing, effect);
        // Releasing the playing effect has to clear the device's playing pointer, which would
        // otherwise refer to an effect that is gone.
        effect->vtbl->Release(effect);
        EXPECT_EQ(device->playing, nullptr);  // forgotten, the rumble not stopped
        EXPECT_EQ(controller.commands.size(), 1u);
        // The next case again expects an empty list after creating its effect.
        controller.commands.clear();
    }
}

TEST_F(ForceFeedbackTest, SineSpringAndParameters)
{
    DIPERIODIC sine = {5000, 0, 0, 100000};
    DIEFFECT params = {};
    params.dwGain = 10000;
    params.dwDuration = 1000000;
    params.cbTypeSpecificParams = sizeof sine;
    params.lpvTypeSpecificParams = &sine;
    DInputEffect *wave = nullptr;
    ASSERT_EQ(device->vtbl->CreateEffect(device, &GUID_Sine, &params, &wave, nullptr), DI_OK);
    EXPECT_EQ(wave->kind, DINPUT_EFFECT_SINE);
    EXPECT_EQ(wave->magnitude, 5000u);
    // The full block is 16 bytes. The magnitude is its first field and would fit in 8, yet a short
    // block is ignored as a whole.
    params.cbTypeSpecificParams = 8;  // too short: the magnitude stays as it was
    sine.dwMagnitude = 9000;
    wave->vtbl->SetParameters(wave, &params, DIEP_TYPESPECIFICPARAMS);
    EXPECT_EQ(wave->magnitude, 5000u);
    params.cbTypeSpecificParams = sizeof sine;
    params.dwDuration = 3000000;
    // The flags choose which fields are taken over, and DIEP_START plays the effect after they are
    // applied. The command therefore already carries magnitude 9000 and 3000 ms.
    wave->vtbl->SetParameters(wave, &params, DIEP_TYPESPECIFICPARAMS | DIEP_DURATION | DIEP_START);
    ASSERT_EQ(controller.commands.size(), 1u);
    EXPECT_EQ(controller.commands[0].low, DInput_RumbleStrength(9000, 10000, 10000));
    EXPECT_EQ(controller.commands[0].duration, 3000u);

    // A spring never rumbles and leaves the playing effect alone.
    DInputEffect *spring = nullptr;
    // The spring is given the sine's parameter block, so it has a magnitude and a duration at hand
    // and must still stay silent.
    ASSERT_EQ(device->vtbl->CreateEffect(device, &GUID_Spring, &params, &spring, nullptr), DI_OK);
    spring->vtbl->Start(spring, 1, 0);
    EXPECT_EQ(controller.commands.size(), 1u);
    EXPECT_EQ(device->playing, wave);

    // Stopping an effect that is not playing changes nothing; stopping the playing one stops.
    spring->vtbl->Stop(spring);
    EXPECT_EQ(controller.commands.size(), 1u);
    wave->vtbl->Stop(wave);
    ASSERT_EQ(controller.commands.size(), 2u);
    // A stop reaches the provider as an ordinary rumble command with zero strength and zero
    // duration.
    EXPECT_EQ(controller.commands[1].low, 0u);
    EXPECT_EQ(controller.commands[1].duration, 0u);
    EXPECT_EQ(device->playing, nullptr);

    // Unknown effect types and effects made without parameters keep the defaults.
    DInputEffect *other = nullptr;
    ASSERT_EQ(device->vtbl->CreateEffect(device, nullptr, nullptr, &other, nullptr), DI_OK);
    EXPECT_EQ(other->kind, DINPUT_EFFECT_OTHER);
    EXPECT_EQ(other->gain, 10000u);
    EXPECT_EQ(other->duration, INFINITE);
    // A null effect type is accepted, but there must be somewhere to store the created effect.
    EXPECT_EQ(device->vtbl->CreateEffect(device, nullptr, nullptr, nullptr, nullptr), DIERR_INVALIDPARAM);
    other->vtbl->Release(other);
    spring->vtbl->Release(spring);
    wave->vtbl->Release(wave);
}

TEST_F(ForceFeedbackTest, StopAllAndControllerChanges)
{
    DInputEffect *effect = constant(device, 8000);
    effect->vtbl->Start(effect, 1, 0);
    // Commands other than stop-all may succeed without sending anything; the count stays at the
    // one from Start.
    EXPECT_EQ(device->vtbl->SendForceFeedbackCommand(device, DISFFC_CONTINUE), DI_OK);
    EXPECT_EQ(controller.commands.size(), 1u);
    EXPECT_EQ(device->vtbl->SendForceFeedbackCommand(device, DISFFC_STOPALL), DI_OK);
    ASSERT_EQ(controller.commands.size(), 2u);
    EXPECT_EQ(controller.commands[1].low, 0u);
    EXPECT_EQ(device->playing, nullptr);

    // Another controller selected: this device's effects no longer reach the rumble.
    controller.instance = 7;
    // The device keeps the instance 42 it was created with and compares it with the selected
    // controller, now 7. Start, Stop and stop-all must all stay silent, or this device would drive
    // or silence somebody else's controller.
    effect->vtbl->Start(effect, 1, 0);
    effect->vtbl->Stop(effect);
    device->vtbl->SendForceFeedbackCommand(device, DISFFC_STOPALL);
    EXPECT_EQ(controller.commands.size(), 2u);
    // Nor when the selected one cannot rumble.
    controller.instance = 42;
    // The instance matches again here, so the missing rumble alone is what blocks the command.
    controller.has_rumble = 0;
    effect->vtbl->Start(effect, 1, 0);
    EXPECT_EQ(controller.commands.size(), 2u);
    effect->vtbl->Release(effect);
}

TEST_F(ForceFeedbackTest, EnumerationAndDeviceCalls)
{
    // The count runs on across all three enumerations below, so a silent one shows as an unchanged
    // number.
    struct Seen {
        int calls = 0;
        DIDEVICEINSTANCEA instance;
    } seen;
    // A lambda without captures converts to the plain function pointer the API takes, so its state
    // travels through the context. Returning 1 asks for the enumeration to continue.
    auto record = [](const DIDEVICEINSTANCEA *instance, void *context) -> BOOL {
        Seen *s = (Seen *)context;
        s->calls++;
        s->instance = *instance;
        return 1;
    };
    EXPECT_EQ(dinput->vtbl->EnumDevices(dinput, 4, record, &seen, 0), DI_OK);
    EXPECT_EQ(seen.calls, 0);  // only force-feedback enumeration reports the device
    EXPECT_EQ(dinput->vtbl->EnumDevices(dinput, 4, record, &seen, DIEDFL_FORCEFEEDBACK), DI_OK);
    ASSERT_EQ(seen.calls, 1);
    // 0x244 is 580, the size of the full ANSI structure: 4 + 16 + 16 + 4 + 260 + 260 + 16 + 2 + 2.
    EXPECT_EQ(seen.instance.dwSize, 0x244u);
    EXPECT_EQ(memcmp(&seen.instance.guidInstance, &GUID_KelvoForceFeedback, sizeof(GUID)), 0);
    EXPECT_EQ(memcmp(&seen.instance.guidProduct, &GUID_KelvoForceFeedback, sizeof(GUID)), 0);
    EXPECT_EQ(seen.instance.dwDevType, DIDEVTYPE_JOYSTICK);
    EXPECT_EQ(seen.instance.tszProductName[0], 0);
    controller.has_rumble = 0;
    dinput->vtbl->EnumDevices(dinput, 4, record, &seen, DIEDFL_FORCEFEEDBACK);
    EXPECT_EQ(seen.calls, 1);

    void *same = nullptr;
    EXPECT_EQ(device->vtbl->QueryInterface(device, &IID_IDirectInputDevice2A, &same), DI_OK);
    EXPECT_EQ(same, device);
    // A successful query hands out the same object with one more reference, which the Release
    // below gives back.
    EXPECT_EQ(device->refs, 2u);
    device->vtbl->Release(device);
    EXPECT_EQ(device->vtbl->QueryInterface(device, &GUID_SysMouse, &same), E_NOTIMPL);
    // A failed query must also clear the output, which still held the device from the query
    // before.
    EXPECT_EQ(same, nullptr);

    DIEFFECTINFOA info;
    // The fill pattern exposes fields that GetEffectInfo leaves unwritten, such as an effect type
    // that should read 0. It also overwrites dwSize, which is why that is set afterwards.
    memset(&info, 0xAB, sizeof info);
    info.dwSize = sizeof info;
    EXPECT_EQ(device->vtbl->GetEffectInfo(device, &info, &GUID_Sine), DI_OK);
    EXPECT_EQ(info.dwSize, sizeof info);
    EXPECT_EQ(memcmp(&info.guid, &GUID_Sine, sizeof(GUID)), 0);
    EXPECT_EQ(info.dwStaticParams, 0x145u);
    EXPECT_EQ(info.dwDynamicParams, 0x145u);
    EXPECT_EQ(info.dwEffType, 0u);
    EXPECT_EQ(device->vtbl->GetEffectInfo(device, nullptr, &GUID_Sine), DIERR_INVALIDPARAM);
}

TEST_F(ForceFeedbackTest, WithoutProviderNothingRumbles)
{
    KelvoCompat_SetRumbleProvider(nullptr);
    EXPECT_EQ(g_rumble_provider_set, 0);
    EXPECT_EQ(g_rumble_provider.rumble, nullptr);
    int calls = 0;
    auto count = [](const DIDEVICEINSTANCEA *, void *context) -> BOOL { return ++*(int *)context; };
    dinput->vtbl->EnumDevices(dinput, 4, count, &calls, DIEDFL_FORCEFEEDBACK);
    EXPECT_EQ(calls, 0);
    // The fixture's own device was created with a provider and remembers instance 42, so a second
    // device is needed to see the state without one.
    DInputFFDevice *orphan = create_device();
    EXPECT_EQ(orphan->instance_id, 0u);
    DInputEffect *effect = constant(orphan, 10000);
    effect->vtbl->Start(effect, 1, 0);
    EXPECT_EQ(orphan->playing, nullptr);
    effect->vtbl->Release(effect);
    orphan->vtbl->Release(orphan);
    EXPECT_TRUE(controller.commands.empty());
}

}  // namespace
