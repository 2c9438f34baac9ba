// Force-feedback effects through the emulated device to a recording rumble provider.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "flight/flight.h"
#include "host/modern_flight_timing.h"
#include "legacy_api/config.h"
#include "legacy_api/dinput.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "options/force_feedback.h"
#include "options/game_config.h"

namespace {

struct Command {
    uint32_t low, high, duration_ms;
};
std::vector<Command> commands;

int has_rumble(void *) { return 1; }
uint32_t instance(void *) { return 7; }
int rumble(uint16_t low, uint16_t high, uint32_t duration_ms, void *)
{
    commands.push_back({low, high, duration_ms});
    return 1;
}

class ForceFeedbackEffects : public ::testing::Test {
   protected:
    void SetUp() override
    {
        commands.clear();
        const KelvoCompatRumbleProvider provider = {has_rumble, instance, rumble, nullptr};
        KelvoCompat_SetRumbleProvider(&provider);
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
    void TearDown() override
    {
        ForceFeedback_ShutdownDevice();
        KelvoCompat_SetRumbleProvider(nullptr);
    }
    static uint32_t duration_of(int32_t slot) { return g_forceFeedbackEffects[slot].effect->duration; }
};

TEST_F(ForceFeedbackEffects, InitCreatesTenSlotsAndChainsTheNearOne)
{
    ASSERT_EQ(ForceFeedback_Init(), 1);
    for (int i = 0; i < FORCE_FEEDBACK_SLOTS; i++) EXPECT_NE(+(g_forceFeedbackEffects[i].effect), nullptr) << i;
    EXPECT_EQ(+(g_forceFeedbackEffects[8].countdown_ticks), 47);
    EXPECT_EQ(+(g_forceFeedbackEffects[8].standalone), 0);
    EXPECT_EQ(+(g_forceFeedbackEffects[9].standalone), 1);
    EXPECT_EQ(+(g_forceFeedbackEffects[0].playing), 1) << "the spring runs";
    EXPECT_EQ(ForceFeedback_Init(), 1) << "already open";

    commands.clear();
    ForceFeedback_PlayLaserFireEffect();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(+(commands[0].duration_ms), 40u) << "slot 5";
    EXPECT_EQ(+(g_forceFeedbackEffects[5].playing), 1);
}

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

TEST_F(ForceFeedbackEffects, DisabledOpensNothing)
{
    g_gameConfig.ff_enabled = 0;
    EXPECT_EQ(ForceFeedback_Init(), 0);
    EXPECT_EQ(g_forceFeedbackDevice, nullptr);
    ForceFeedback_Reconfigure();
    EXPECT_EQ(g_forceFeedbackDevice, nullptr);
}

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
    EXPECT_EQ(duration_of(4), 4997120u);
}

TEST_F(ForceFeedbackEffects, NearExplosionHandsOverAfter47Ticks)
{
    ASSERT_EQ(ForceFeedback_Init(), 1);
    g_localPlayer = 0;
    memset(&g_players[0], 0, sizeof g_players[0]);
    // One mobile object, the distance along x from the player at the origin.
    static ObjectSlot slots[1];
    static MobileObject mobile;
    memset(slots, 0, sizeof slots);
    slots[0].mobileObject = &mobile;
    ObjectSlot *saved_table = g_objectTable;
    int32_t saved_count = g_objectTableSlotCount;
    g_objectTable = slots, g_objectTableSlotCount = 1;
    slots[0].worldX = 0x3000;
    ForceFeedback_PlayProximityEffectForObject(0, 0);
    EXPECT_EQ(+(g_forceFeedbackEffects[8].playing), 1);
    int32_t ticks = 0;
    while (g_forceFeedbackEffects[8].playing && ticks < 100) {
        ForceFeedback_UpdateActiveEffects(1);
        ticks++;
    }
    EXPECT_EQ(ticks, 47);
    EXPECT_EQ(+(g_forceFeedbackEffects[9].playing), 1);
    EXPECT_EQ(+(commands.back().duration_ms), 300u) << "slot 9 reached the controller";

    const struct {
        int32_t mode, distance, far, near;
    } cases[] = {{1, 0x4000, 0, 0}, {1, 0x3FFF, 1, 0}, {0, 0x6000, 0, 0}, {0, 0x5FFF, 1, 0}, {0, 0x3FFF, 0, 1}};
    for (const auto &c : cases) {
        ForceFeedback_StopAllEffects();
        ForceFeedback_EnableEffects();
        slots[0].worldX = -c.distance;
        ForceFeedback_PlayProximityEffectForObject(c.mode, 0);
        EXPECT_EQ(+(g_forceFeedbackEffects[3].playing), c.far) << c.mode << " " << c.distance;
        EXPECT_EQ(+(g_forceFeedbackEffects[8].playing), c.near) << c.mode << " " << c.distance;
    }
    g_flightSideEffectsEnabled = 0;
    ForceFeedback_StopAllEffects();
    ForceFeedback_EnableEffects();
    ForceFeedback_PlayProximityEffectForObject(0, 0);
    EXPECT_EQ(+(g_forceFeedbackEffects[8].playing), 0) << "side effects off";
    g_objectTable = saved_table, g_objectTableSlotCount = saved_count;
}

TEST_F(ForceFeedbackEffects, CriticalDamageHandsOverOnTheSecondClassicStep)
{
    ASSERT_EQ(ForceFeedback_Init(), 1);
    ForceFeedback_PlayCriticalDamageEffect(nullptr);
    EXPECT_EQ(+(g_forceFeedbackEffects[6].playing), 1);
    ForceFeedback_UpdateActiveEffects(8);
    EXPECT_EQ(+(g_forceFeedbackEffects[6].playing), 1) << "the first step keeps it";
    ForceFeedback_UpdateActiveEffects(8);
    EXPECT_EQ(+(g_forceFeedbackEffects[6].playing), 0);
    EXPECT_EQ(+(g_forceFeedbackEffects[7].playing), 1);
}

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
    EXPECT_EQ(ForceFeedback_SetStrength(0), 1);
    EXPECT_EQ(+(g_forceFeedbackDevice->gain), 1u);
    EXPECT_EQ(g_forceFeedbackEffectsEnabled, 0);
}

}  // namespace
