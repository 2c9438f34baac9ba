// The per-player update: axes into turns, the second button, power rates, chat and lost craft.
#include <SDL3/SDL_scancode.h>
#include <string>
#include <vector>

#include "support/flight_world.h"

using namespace flight_world;

namespace {

std::vector<std::string> calls;
void record(const char *name) { calls.push_back(name); }

class FlightUpdate : public World {
   protected:
    PlayerRecord *p = nullptr;
    CraftRecord *c = nullptr;
    void SetUp() override
    {
        World::SetUp();
        calls.clear();
        g_flightTraceHook = record;
        c = craft_with_def(1, 10);
        c->turnRateYaw = c->turnRatePitch = 0x4000;
        c->equipmentFlags = 1;
        p = fly(1);
        table[1].ownerPlayer = 0;
    }
    // One update of the local player with these input bytes and this step length.
    void update(int8_t x, int8_t y, int8_t r, uint8_t mods = 0, uint16_t key = 0, uint16_t ticks = 8)
    {
        uint8_t *in = g_replayInputs[0];
        in[2] = (uint8_t)key, in[3] = (uint8_t)(key >> 8);
        in[4] = (uint8_t)x, in[5] = (uint8_t)y, in[6] = (uint8_t)r, in[7] = mods;
        g_elapsedTicks = ticks;
        g_simStepScale = (uint16_t)(236 / ticks ? 236 / ticks : 1);
        Flight_UpdateEntity(0);
    }
    int count(const std::string &name)
    {
        int n = 0;
        for (const std::string &s : calls) n += s == name;
        return n;
    }
};

TEST_F(FlightUpdate, SmallestAxisValuesPassTheDeadZones)
{
    update(1, 1, 0, 0, 0, 236);
    EXPECT_EQ(g_scaledInputYaw, 120) << "a yaw of 1 scales above the dead zone of 64";
    EXPECT_EQ(g_scaledInputPitch, 100) << "a pitch of 1 scales to 50 and doubles above 24";
    EXPECT_NE(table[1].yaw, 0) << "and turns the craft";
}

TEST_F(FlightUpdate, PowerBalanceScalesTheTurnRate)
{
    const struct {
        uint8_t laser, shield;
        double factor;
    } cases[] = {{2, 2, 1.0}, {0, 0, 1.1875}, {4, 4, 0.8125}};
    int32_t base = 0;
    for (const auto &k : cases) {
        c->laserRate = k.laser, c->shieldRate = k.shield;
        p->smoothYaw = 0;
        p->steerMode = 0;
        update(100, 0, 0, 0, 0, 236);  // scale 1: the smoothed rate jumps to the target
        if (k.laser == 2) base = p->smoothYaw;
        EXPECT_NEAR(p->smoothYaw, base * k.factor, 2) << int(k.laser) << "," << int(k.shield);
    }
    EXPECT_GT(base, 0);
}

TEST_F(FlightUpdate, LongStepsJumpShortStepsSmooth)
{
    update(100, 0, 0, 0, 0, 59);
    int32_t target = p->smoothYaw;
    EXPECT_GT(target, 0) << "scale 4: the smoothed rate takes the target at once";
    p->smoothYaw = 0;
    update(100, 0, 0, 0, 0, 8);
    EXPECT_GT(p->smoothYaw, 0);
    EXPECT_LT(p->smoothYaw, target) << "scale 29 moves only part of the way";
}

TEST_F(FlightUpdate, SecondButtonTapPicksHoldSwaps)
{
    p->smoothRoll = 500;
    update(0, 0, 0, 2, 0, 8);
    EXPECT_EQ(p->steerMode, 0) << "during the first 59 ticks the second button is not yet held";
    EXPECT_NE(p->smoothRoll, 0) << "so the smoothed roll is not reset";
    update(0, 0, 0, 0, 0, 8);  // released after 8 ticks
    EXPECT_EQ(count("Player_PickTargetInSight"), 1) << "a short press picks a target";
    EXPECT_EQ(p->steerMode, 0) << "and never swaps yaw and roll";

    p->smoothRoll = 500;
    for (int i = 0; i < 8; i++) update(0, 0, 0, 2, 0, 8);  // held 64 ticks
    EXPECT_EQ(p->steerMode, 1) << "a long hold selects steering mode 1";
    EXPECT_EQ(p->smoothRoll, 0) << "resetting the smoothed roll once";
    calls.clear();
    update(0, 0, 0, 0, 0, 8);
    EXPECT_EQ(count("Player_PickTargetInSight"), 0) << "releasing a long hold picks nothing";
}

TEST_F(FlightUpdate, ChatLineEditing)
{
    p->chatMode = 1;
    update(0, 0, 0, 0, 8);
    EXPECT_EQ(p->chatLength, 0) << "Backspace on an empty line does nothing";
    for (int i = 0; i < 60; i++) update(0, 0, 0, 0, (uint16_t)('a' + i % 26));
    EXPECT_EQ(p->chatLength, 48) << "the line stops at 48 characters";
    EXPECT_EQ(std::string(p->chatText).back(), '_') << "and ends in the cursor";
    const uint16_t unprintable[] = {0x1F, 0x7F, 0x80, 200};
    p->chatLength = 3;
    for (uint16_t key : unprintable) update(0, 0, 0, 0, key);
    EXPECT_EQ(p->chatLength, 3) << "only printable codes join the line";
    update(0, 0, 0, 0, 9);
    EXPECT_EQ(p->chatMode, 2);
    update(0, 0, 0, 0, 13);
    EXPECT_EQ(p->chatMode, 0) << "Enter sends and closes";
    EXPECT_EQ(count("Flight_ProcessPlayerActions"), 0) << "keys went to the chat line, not the action keys";
}

TEST_F(FlightUpdate, AltIToggleSkipsOddScanlines)
{
    update(0, 0, 0, 0, 136);
    EXPECT_EQ(g_sw3dSkipOddScanlines, 1);
    update(0, 0, 0, 0, 136);
    EXPECT_EQ(g_sw3dSkipOddScanlines, 0);
}

TEST_F(FlightUpdate, BlockingPauseHoldsTheWorldUntilAKey)
{
    update(0, 0, 0, 0, 143);
    EXPECT_EQ(g_flightBlockingPauseActive, 1);
    dtMs = 8;
    Flight_StepSimToTime(8);
    EXPECT_EQ(g_gameTime, 0u) << "no step while the pause holds";
    EXPECT_EQ(g_flightStepRanThisFrame, 0);
    input_devices::press_keys({SDL_SCANCODE_Q});
    Flight_StepSimToTime(8);
    EXPECT_EQ(g_flightBlockingPauseActive, 0) << "a key ends the pause";
    EXPECT_EQ(DInput_HasKeyReady(), 0) << "and is taken";
    Flight_StepSimToTime(8);
    EXPECT_EQ(g_gameTime, 8u);
}

TEST_F(FlightUpdate, LostCraftIsReplacedOnlyInMissionKindFour)
{
    for (int kind : {4, 0}) {
        calls.clear();
        p->craftLost = 1;
        p->participation = 1;
        p->craftSlot = 5;  // a free slot: the craft is gone
        g_missionHeader.missionKind = (uint8_t)kind;
        update(0, 0, 0);
        EXPECT_EQ(count("Mission_ProcessFlightGroupWaveCompletion"), 1);
        EXPECT_EQ(count("Player_BindToAvailableCraft"), kind == 4 ? 1 : 0);
        EXPECT_EQ(count("Player_EndFlightParticipation"), 1) << "the stand-in finds no craft, so the flight ends";
    }
}

TEST_F(FlightUpdate, AutopilotByModeAndCarriedObjectFollows)
{
    const struct {
        uint8_t mode;
        const char *autopilot;
    } cases[] = {{4, "paiman_UpdatePlayerDeliveryAutopilot"},
                 {5, "paiman_UpdatePlayerTargetTrackingAutopilot"},
                 {7, "paiman_UpdateBoardOrPickupAutopilot"}};
    for (const auto &k : cases) {
        calls.clear();
        p->autopilotMode = k.mode;
        update(0, 0, 0);
        EXPECT_EQ(count(k.autopilot), 1) << int(k.mode);
        EXPECT_EQ(p->autopilotMode, 0) << "a finished autopilot clears the mode";
    }
    place(7, 20, 5, 0, 0, 0);
    give_mobile(7);
    c->carriedObject = 7;
    table[1].yaw = 0x1234, table[1].roll = 0x0100;
    update(0, 0, 0);
    EXPECT_EQ(table[7].yaw, 0x1234);
    EXPECT_EQ(table[7].roll, 0x0100);
    EXPECT_EQ(mobiles[7].orientDirty, 1);
}

TEST_F(FlightUpdate, MissionEndPendingSkipsTheUpdate)
{
    g_flightMissionEndPending = 1;
    update(100, 0, 0, 0, 'a');
    EXPECT_EQ(count("Flight_ProcessPlayerActions"), 0);
    EXPECT_EQ(table[1].yaw, 0);
}

}  // namespace
