// The program on the demo data as a new user finds its network screens, in a window on a private
// display and on scripted input frame by frame. Through the concourse's combat door and the
// multiplayer pod: the set-up screen shows the pod's picture with its line telling how to go
// back; Escape opens the datapad, and closing it leaves the screen as it was; a click returns to
// the pod room, whose door leads to the concourse. Started as a network client (the "isclient"
// switch with a pilot and an address): the join-game screen shows its line, and Enter leads to
// the concourse.
// VELMORA_NETWORK_SHOT=<prefix> keeps the set-up screen before the datapad (0) and after it (1),
// and the join-game screen (2), as <prefix>_<k>.ppm.
#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "frontend/frontend_image.h"
#include "frontend/frontend_screen.h"
#include "gamedata/pilot.h"
#include "gamedata/string_table.h"
#include "host/snapshot/snapshot.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "platform/input.h"
#include "platform/kelvo.h"
#include "rooms/combat_sim_menu.h"
#include "rooms/concourse.h"
#include "rooms/frontend_net.h"
#include "support/program_walk.h"
#include "support/test_support.h"

namespace {

enum { MAX_FRAMES = 6000, LOOK_AT = 30, CLICK_EVERY = 40 };

velmora_test::PrivateDisplay *display;

// The text of the last front-end frame that drew some, its glyphs in the order drawn, spaces left
// out, into `kept` (the front end's frames do not come with every host frame).
void KeepShownText(std::string *kept)
{
    const QorSnapshot *shot = QorSnapshot_Current();
    if (!shot->glyph_count) shot = QorSnapshot_Previous();
    std::string text;
    for (uint32_t i = 0; i < shot->glyph_count; i++)
        if (shot->glyphs[i].character != ' ') text += (char)shot->glyphs[i].character;
    if (!text.empty()) *kept = text;
}

std::string WayBackLine()
{
    std::string text;
    for (const char *c = FrontendString_Get(FRONTEND_STRING_WAY_BACK); *c; c++)
        if (*c != ' ') text += *c;
    return text;
}

// The window's picture now, kept as picture k when asked for.
std::vector<uint32_t> Picture(int k)
{
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!display->CaptureWindow(&pixels, &width, &height)) return {};
    velmora_test::KeepWalkPicture("VELMORA_NETWORK_SHOT", k, pixels, width, height);
    return pixels;
}

// The share of a picture's pixels that are not black: the pod's picture shows, not an empty screen.
double Lit(const std::vector<uint32_t> &pixels)
{
    size_t n = 0;
    for (uint32_t c : pixels) n += (c & 0xFFFFFF) != 0;
    return pixels.empty() ? 0 : (double)n / (double)pixels.size();
}

FrontendScreenUpdateFn Top() { return g_screenStates[g_screenStackTop].update; }

// ---- Through the multiplayer pod

enum PodStage { TO_DOOR, TO_POD, SET_UP, DATAPAD, SET_UP_AGAIN, TO_CONCOURSE, BACK, DONE };

struct PodWalk {
    velmora_test::WalkSteps steps;
    int stage, stage_frames;
    int in_menu, in_set_up, datapad_opened, same_after_datapad, back_in_menu, returned;
    std::string shown, shown_after;
    double lit;
    std::vector<uint32_t> before, after;
};
PodWalk pod;

void Next(int stage)
{
    pod.stage = stage;
    pod.stage_frames = 0;
}

void ClickEvery(KelvoInputState *in, int32_t x, int32_t y)
{
    velmora_test::PointAtClassic(in, x, y);
    if (pod.stage_frames % CLICK_EVERY == 0) in->buttons_released = 1u << 0;
}

void PodFrame(KelvoInputState *in)
{
    if (!velmora_test::NewWalkFrame(&pod.steps, in)) return;
    if (velmora_test::WalkIntroAndPilotName(in, &pod.steps.skip_pressed, &pod.steps.name_frames)) return;
    if (!g_pilotData.bytes[0]) return;
    const FrontendScreenUpdateFn room = g_screenStates[0].update;
    const int modal = FrontendScreen_IsModalActive();
    pod.stage_frames++;
    switch (pod.stage) {
        case TO_DOOR:
            if (room == CombatSimMenu_Update) {
                pod.in_menu = 1;
                Next(TO_POD);
            } else if (room == Concourse_Update && !modal) {
                FrontendRect r = {0, 0, 110, 80};
                FrontImage_GetResourceRect("combatdoor", &r);
                ClickEvery(in, 35 + (r.x0 + r.x1) / 2, 174 + (r.y0 + r.y1) / 2);
            }
            break;
        case TO_POD:
            if (room == MultiplayerSetup_Update) {
                pod.in_set_up = 1;
                Next(SET_UP);
            } else if (room == CombatSimMenu_Update && pod.stage_frames > 20) {
                ClickEvery(in, 150, 200);  // the multiplayer pod
            }
            break;
        case SET_UP:
            velmora_test::PointAtClassic(in, 320, 300);
            if (pod.stage_frames > 2 && pod.stage_frames <= LOOK_AT) KeepShownText(&pod.shown);
            if (pod.stage_frames == LOOK_AT) {
                pod.before = Picture(0);
                pod.lit = Lit(pod.before);
            }
            if (pod.stage_frames == LOOK_AT + 1) velmora_test::PressKey(in, SDL_SCANCODE_ESCAPE);
            if (modal && Top() == Config_OptionsDatapadUpdate) {
                pod.datapad_opened = 1;
                Next(DATAPAD);
            }
            if (pod.stage_frames > LOOK_AT + 200) Next(DONE);  // no datapad: the checks fail
            break;
        case DATAPAD:
            velmora_test::PointAtClassic(in, 320, 300);
            if (pod.stage_frames == 20) velmora_test::PressKey(in, SDL_SCANCODE_ESCAPE);
            if (!modal && !g_frontendEscapeConfigModalActive && room == MultiplayerSetup_Update) Next(SET_UP_AGAIN);
            break;
        case SET_UP_AGAIN:
            velmora_test::PointAtClassic(in, 320, 300);
            if (pod.stage_frames > 2 && pod.stage_frames <= LOOK_AT) KeepShownText(&pod.shown_after);
            if (pod.stage_frames == LOOK_AT) {
                pod.after = Picture(1);
                pod.same_after_datapad = !pod.after.empty() && pod.after == pod.before;
            }
            if (pod.stage_frames == LOOK_AT + 10) in->buttons_released = 1u << 0;
            if (room == CombatSimMenu_Update) {
                pod.back_in_menu = 1;
                Next(TO_CONCOURSE);
            }
            break;
        case TO_CONCOURSE:
            if (room == Concourse_Update) {
                pod.returned = 1;
                Next(BACK);
            } else if (pod.stage_frames > 20) {
                ClickEvery(in, 369, 100);  // the pod room's door
            }
            break;
        case BACK:
            if (pod.stage_frames == 20) Next(DONE);
            break;
        default:
            Kelvo_RequestQuit();
            break;
    }
}

TEST(NetworkScreensProgram, TheMultiplayerPodShowsItsWayBackAndTheDatapadLeavesItAsItWas)
{
    velmora_test::ProgramWalk run;
    ASSERT_TRUE(run.ok()) << run.error();
    display = &run.display();
    pod = PodWalk{};
    const int code = run.Run(PodFrame, &pod.steps, MAX_FRAMES);
    EXPECT_EQ(code, 0) << run.errors();
    ASSERT_TRUE(run.EndedWithinFrames(pod.steps, "at stage " + std::to_string(pod.stage)));
    EXPECT_EQ(pod.in_menu, 1) << "the combat door leads to the pods";
    ASSERT_EQ(pod.in_set_up, 1) << "the multiplayer pod leads to its set-up screen";
    EXPECT_EQ(pod.shown, WayBackLine()) << "the screen's one line";
    EXPECT_GT(pod.lit, 0.3) << "over the pod's picture";
    EXPECT_EQ(pod.datapad_opened, 1) << "Escape opens the datapad";
    EXPECT_EQ(pod.shown_after, WayBackLine());
    EXPECT_EQ(pod.same_after_datapad, 1) << "closing the datapad leaves the screen as it was";
    EXPECT_EQ(pod.back_in_menu, 1) << "a click returns to the pod room";
    EXPECT_EQ(pod.returned, 1) << "whose door leads to the concourse";
}

// ---- Started as a network client

struct ClientWalk {
    velmora_test::WalkSteps steps;
    int join_frames, concourse_frames;
    int joined, left, concourse_with_backdrop;
    std::string shown;
    double lit;
};
ClientWalk client;

void ClientFrame(KelvoInputState *in)
{
    if (!velmora_test::NewWalkFrame(&client.steps, in)) return;
    if (velmora_test::WalkIntroAndPilotName(in, &client.steps.skip_pressed, &client.steps.name_frames)) return;
    if (!g_pilotData.bytes[0] || FrontendScreen_IsModalActive()) return;
    const FrontendScreenUpdateFn room = g_screenStates[0].update;
    if (room == FrontendNet_JoinGameScreen) {
        client.joined = 1;
        if (++client.join_frames > 2 && client.join_frames <= LOOK_AT) KeepShownText(&client.shown);
        if (client.join_frames == LOOK_AT) client.lit = Lit(Picture(2));
        if (client.join_frames == LOOK_AT + 10) velmora_test::PressKey(in, SDL_SCANCODE_RETURN);
        if (client.join_frames > LOOK_AT + 200) Kelvo_RequestQuit();  // Enter did nothing: the checks fail
        return;
    }
    if (room != Concourse_Update || !client.joined) return;
    client.left = 1;
    client.concourse_with_backdrop = FrontImage_ResourceExists("concourse") && FrontImage_ResourceExists("tourdoor");
    if (++client.concourse_frames == 30) Kelvo_RequestQuit();
}

TEST(NetworkScreensProgram, AClientStartShowsTheJoinScreensWayBackAndEnterLeadsToTheConcourse)
{
    velmora_test::ProgramWalk run;
    ASSERT_TRUE(run.ok()) << run.error();
    display = &run.display();
    client = ClientWalk{};
    // The game's own form of a client's start: the switch, the pilot and the host's address.
    const int code = run.Run(ClientFrame, &client.steps, MAX_FRAMES, {"isclient", "\"p=Nova\"", "\"a=127.0.0.1\""});
    EXPECT_EQ(code, 0) << run.errors();
    ASSERT_TRUE(run.EndedWithinFrames(client.steps, std::to_string(client.join_frames) + " frames of the join screen"));
    ASSERT_EQ(client.joined, 1) << "the isclient switch opens the join-game screen";
    EXPECT_EQ(client.shown, WayBackLine()) << "its one line";
    EXPECT_GT(client.lit, 0.0) << "the line shows in the window";
    EXPECT_EQ(client.left, 1) << "Enter leads to the concourse";
    EXPECT_EQ(client.concourse_with_backdrop, 1) << "which shows its pictures";
    EXPECT_EQ(g_netPlayerCount, 0) << "the session is shut down";
}

}  // namespace
