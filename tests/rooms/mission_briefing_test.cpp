// The mission briefing screen run frame by frame on scripted input over the demo data: the play
// and step button, the wrap on the last caption, the mission title, the narrator files of the text
// view, the exits once both bars have closed and the network countdown with its packets.
#include "rooms/mission_briefing.h"
#include "rooms/concourse.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "audio/frontend_file_stream.h"
#include "audio/frontend_sound.h"
#include "audio/frontend_wave_stream.h"
#include "combat_sim/mission_setup.h"
#include "flight/flight_trace.h"
#include "formats/file_tree.h"
#include "formats/wav_writer.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_screen_support.h"
#include "frontend/frontend_text.h"
#include "gamedata/pilot.h"
#include "host/runtime/memory.h"
#include "host/snapshot/snapshot.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "platform/audio.h"
#include "rooms/briefing_map.h"
#include "rooms/briefing_script.h"
#include "rooms/flight_handover.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_mission_list.h"
#include "rooms/frontend_net.h"
#include "rooms/frontend_sidebar.h"
#include "rooms/rooms.h"
#include "support/datapad_script.h"
#include "support/net_world.h"

namespace {

using velmora_test::At;
using velmora_test::FeedInput;
using velmora_test::MOUSE_LEFT;

// One packet as note_packet saw it: the first two 32-bit words and the size. The value stays 0
// when the packet is shorter than 8 bytes.
struct Packet {
    uint32_t destination;
    int32_t type;
    int32_t value;
    int32_t size;
};
// Filled by note_packet in sending order. SetUp empties it, and a test that counts packets clears
// it again just before the frames it measures, since opening the screen may send some of its own.
std::vector<Packet> g_packets;

// The offset is in bytes into the raw pilot record. memcpy writes the value, so the offset need
// not be aligned for an int32_t.
void PutPilotI32(size_t offset, int32_t v) { memcpy(g_pilotData.bytes + offset, &v, 4); }

// Every packet the briefing hands to the transport.
void note_packet(uint32_t destination, const void *packet, int32_t size)
{
    // The type is read whatever the size, so a packet must hold at least 4 bytes. The second word
    // is read only when 8 bytes are there.
    Packet p = {destination, 0, 0, size};
    memcpy(&p.type, packet, 4);
    if (size >= 8) memcpy(&p.value, (const uint8_t *)packet + 4, 4);
    g_packets.push_back(p);
}

// Runs the briefing on the demo data with a deviceless audio back end and a loopback transport
// that records packets. The screen keeps its state in globals, so TearDown has to put back what a
// test may have changed.
class MissionBriefing : public velmora_test::DemoScreenTest {
   protected:
    void SetUp() override
    {
        DemoScreenTest::SetUp();
        // The screen's exit returns to the primary display object: the fixture's own.
        g_directDrawPrimary = g_directDraw;
        // The pilot is cleared after the base SetUp, so each test starts from a zero record and
        // writes just the fields it needs.
        memset(&g_pilotData, 0, sizeof g_pilotData);
        ASSERT_EQ(Kelvo_AudioInitWithoutDevice(1024), 1);
        ASSERT_EQ(DirectSoundCreate(nullptr, &device_, nullptr), DS_OK);
        g_frontendDirectSound = device_;
        FrontendFileStream_InitSlotBuffer(1, FRONTEND_STREAM_SLOT_CAPACITY, FRONTEND_STREAM_SLOT_PRELOAD);
        // Mode 2 is the single-player session. Tests of a network client (3) or a host (4)
        // overwrite it before they call Open().
        g_frontendMissionSessionMode = 2;
        g_pendingVoiceWav[0] = 0;
        g_packets.clear();
        net_world::install_loopback(0)->on_send = note_packet;
    }
    void TearDown() override
    {
        // The callbacks go first and the exit is then called directly. Some tests have already run
        // the exit themselves, so it must bear a second call on released resources.
        FrontendScreen_SetCallbacks(nullptr, nullptr);
        MissionBriefing_Exit(0);
        net_world::reset();
        // The stream is shut down before the device it plays on is released, and the global
        // pointer is cleared so that nothing can reach the device afterwards.
        FrontendWaveStream_Shutdown();
        g_frontendDirectSound = nullptr;
        device_->vtbl->Release(device_);
        Kelvo_AudioShutdown();
        g_frontendMissionSessionMode = 0;
        g_briefingPlaybackActive = 1;
        memset(g_combatSimSlots, 0, sizeof g_combatSimSlots);
        MissionSetup_LoadMissionList(-1);
        BriefingScript_InitDefaultScript();
        g_directDrawPrimary = nullptr;
        DemoScreenTest::TearDown();
    }
    // A list of two missions, as the list loader fills it, the second selected: the screen reads
    // the selected entry itself, not its neighbour.
    void Mission(const char *file, const char *title)
    {
        // The old list is dealt with before the new block is assigned: the pointer is overwritten
        // below without a free. The block comes from Mem_Alloc, the game's own allocator, not from
        // new or malloc.
        MissionSetup_LoadMissionList(-1);
        const size_t bytes = 2 * sizeof(MissionListEntry);
        g_missionList = (MissionListEntry *)Mem_Alloc(bytes);
        memset(g_missionList, 0, bytes);
        snprintf(g_missionList[0].fileName, sizeof g_missionList[0].fileName, "9b9m9");
        snprintf(g_missionList[0].title, sizeof g_missionList[0].title, "Other mission");
        snprintf(g_missionList[1].fileName, sizeof g_missionList[1].fileName, "%s", file);
        snprintf(g_missionList[1].title, sizeof g_missionList[1].title, "%s", title);
        g_missionCount = 2;
        g_selectedMissionListIndex = 1;
    }
    void WriteWav(const std::string &path)
    {
        // A short constant signal: 2000 samples at 22050 Hz last about 0.09 seconds. The path is
        // relative to the test's game directory.
        std::vector<int16_t> samples(2000, 100);
        formats::WriteFile(dir_.Join("game"), path, formats::WavPcm16(samples.data(), samples.size(), 1, 22050));
    }
    // Opens the screen and runs it until both bars are open.
    // The screen as the room before it installs it: its first update is frame 0.
    static void Install()
    {
        FrontendScreen_SetCallbacks(MissionBriefing_Update, MissionBriefing_Exit);
        g_screenCallbacksDirty = 0;
        g_frameCounter = 0;
    }
    // Opens the screen on the selected test mission (the opening loads the list of the pilot's
    // mode) and runs it until both bars are open.
    void Open(const char *file = "0b1m2", const char *title = "Convoy Ambush (B1M2)")
    {
        Install();
        // This frame runs the opening, which loads a list of its own. Calling Mission() before it
        // would lose the test's entries.
        Frame(At(300, 300));
        Mission(file, title);
        for (int i = 0; i < 40; i++) {
            Frame(At(300, 300));
            // The first pass is not accepted, so at least two frames run on the swapped list
            // before the bars count as open. Forty frames is the limit that turns a stuck bar into
            // a failure.
            if (i > 0 && g_frontendLeftBarAnimState == SIDEBAR_OPEN && g_frontendRightBarAnimState == SIDEBAR_OPEN)
                return;
        }
        // FAIL returns from Open() only; the calling test carries on with its next statement. The
        // message therefore prints the globals that tell why the bars stayed shut.
        FAIL() << "the side bars never opened: " << g_frontendLeftBarAnimState << " " << g_frontendRightBarAnimState
               << " top " << (void *)Top() << " pending " << g_missionBriefingPendingExitAction << " quick "
               << g_frontendQuickStartLaunchFlag << " session " << g_frontendMissionSessionMode;
    }
    // The front-end task's screen step: a modal's frame while one is open, else the room's.
    void Frame(const velmora_test::InputFrame &in)
    {
        // Input is fed before the choice below, so the same frame of input reaches either the
        // modal or the room, whichever is active now.
        FeedInput(in);
        if (FrontendScreen_IsModalActive()) {
            // A tick result of 1 ends the modal within this frame, and the room runs again from
            // the next one.
            if (FrontendScreen_TickModal() == 1) FrontendScreen_EndModal();
        } else {
            FrontendScreen_RunFrame();
        }
    }
    // A left click with the hot spot on the centre of side-bar button `rect`.
    void Click(int rect)
    {
        // The press and the release are separate frames, so one click moves the screen on by two
        // frames. Checks on frame numbers after a click have to allow for that.
        const FrontendRect &r = g_frontendSidebarButtonRects[rect];
        const int32_t x = (r.x0 + r.x1) / 2, y = (r.y0 + r.y1) / 2;
        Frame(At(x, y, MOUSE_LEFT));
        Frame(At(x, y, 0, MOUSE_LEFT));
    }
    // Captions 0 and 1 shown from frames 5 and 20, cleared at 15 and 30.
    static void TwoCaptionScript()
    {
        // An event is a frame, an opcode and its parameters: {5, 5, 0} shows caption 0 at frame 5
        // and {15, 3} clears it at frame 15. The end event sits at 9999, far past the duration of
        // 40.
        const int16_t words[] = {5, 5, 0, 15, 3, 20, 5, 1, 30, 3, 9999, BRIEFING_OPCODE_END};
        memset(&g_frontendBriefingContent, 0, sizeof g_frontendBriefingContent);
        g_frontendBriefingContent.duration = 40;
        memcpy(g_frontendBriefingContent.events, words, sizeof words);
        // The length counts 16-bit words, not bytes or events: the 12 words above take 24 bytes,
        // and 24 / 2 gives 12.
        g_frontendBriefingContent.eventLength = (int32_t)(sizeof words / 2);
        BriefingScript_ResetState();
    }
    FrontendScreenUpdateFn Top() const { return g_screenStates[g_screenStackTop].update; }

    DSoundDevice *device_ = nullptr;
};

// Button 3 has two roles. Paused, it resumes; playing, it steps to the next caption, so the clicks
// go resume, caption 0, caption 1, then back to the start. Button 2 pauses.
TEST_F(MissionBriefing, PlayResumesWhilePausedStepsWhilePlayingAndWrapsOnTheLastCaption)
{
    Open();
    TwoCaptionScript();
    // Playback is stopped by hand after the script is in place, so that the first click finds a
    // paused briefing.
    g_briefingPlaybackActive = 0;
    const int16_t paused_at = g_frontendBriefingContent.currentFrame;
    Click(3);
    EXPECT_EQ(g_briefingPlaybackActive, 1) << "the play button starts the briefing";
    // The two frames of the click may each advance the briefing by one. A step would have jumped
    // to caption 0 at frame 5, well past paused_at + 2.
    EXPECT_LE(g_frontendBriefingContent.currentFrame, paused_at + 2) << "without stepping";

    Click(3);
    Frame(At(300, 300));
    EXPECT_EQ(g_briefingLastNarratedTextBlockIdx, 0);
    Click(3);
    Frame(At(300, 300));
    EXPECT_EQ(g_briefingLastNarratedTextBlockIdx, 1);
    // The page number runs one ahead of the caption index: caption 1 is page 2, and 0 means that
    // no caption has been reached yet.
    EXPECT_EQ(g_briefingTextPageNumber, 2);
    Click(3);
    EXPECT_EQ(g_briefingTextPageNumber, 0) << "a step on the last caption wraps";
    // Caption 0 appears at frame 5, so a frame below 5 shows that the briefing is back before the
    // first caption.
    EXPECT_LT(g_frontendBriefingContent.currentFrame, 5);
    EXPECT_EQ(g_briefingTextSlotActive[1], 0);

    Click(2);
    EXPECT_EQ(g_briefingPlaybackActive, 0) << "pause";
}

TEST_F(MissionBriefing, OpensOnTheDemoPicturesAndReleasesThemOnExit)
{
    // Any non-zero id will do here; the opening must reset it to 0.
    g_missionSetupDraggedPlayerId = 7;
    Open();
    EXPECT_EQ(g_missionSetupDraggedPlayerId, 0u) << "the set-up's drag ends with the opening";
    EXPECT_EQ(FrontImage_ResourceExists("background"), 1);
    for (const char *sheet : {"lmapicon0", "lmapicon4", "lgreyicon"}) EXPECT_EQ(FrontImage_ResourceExists(sheet), 1);
    EXPECT_NE(g_briefingPreviewImageBuffer, nullptr);
    for (int i = 0; i < 60 && g_briefingMapRegionTransitionState != 0; i++) Frame(At(300, 300));
    EXPECT_EQ(g_briefingMapRegionTransitionState, 0) << "the map wipes in";
    // The exit is called by hand so that its effects can be read before TearDown, which calls it
    // again.
    MissionBriefing_Exit(0);
    EXPECT_EQ(FrontImage_ResourceExists("background"), 0);
    EXPECT_EQ(FrontImage_ResourceExists("lmapicon0"), 0);
    EXPECT_EQ(g_briefingPreviewImageBuffer, nullptr);
    EXPECT_EQ(g_briefingText, nullptr);
}

// The drawn title cannot be read back as a string, so its glyphs are counted and compared with
// those of the expected text drawn directly. Only the last bracketed part goes: "Ab (x) (y)" keeps
// "(x)", and "(Ab" stays whole.
TEST_F(MissionBriefing, TitleDropsItsLastBracketedPart)
{
    struct Case {
        const char *title;
        const char *shown;
    };
    const Case cases[] = {{"Ab (x)", "Ab "}, {"Ab (x) (y)", "Ab (x) "}, {"(Ab", "(Ab"}, {"Ab", "Ab"}};
    auto title_glyphs = [](const QorSnapshot *s) {
        int n = 0;
        // Only glyphs with y from 50 to 69 count. That band holds the title strip and leaves out
        // the rest of the screen's text.
        for (uint32_t i = 0; i < s->glyph_count; i++) n += s->glyphs[i].y >= 50 && s->glyphs[i].y < 70;
        return n;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        Open("0b1m2", c.title);
        QorSnapshot_BeginTick();
        Frame(At(300, 300));
        // The count is taken before the next tick begins, so the snapshot pointer is not held
        // across it.
        const int drawn = title_glyphs(QorSnapshot_WriteCopy());
        QorSnapshot_BeginTick();
        static const FrontendRect strip = {158, 52, 491, 68};
        // The reference goes through the same font and strip as the title, on a tick of its own,
        // so nothing else from the screen is in the count.
        FrontendText_DrawCentered(12, c.shown, &strip, 0xFFFF);
        EXPECT_EQ(drawn, title_glyphs(QorSnapshot_WriteCopy()));
        // Without this check two empty drawings would compare equal and the case would pass.
        EXPECT_GT(drawn, 0);
    }
}

// The name is built from the mission file and a part number: 0b1m2 gives the folder B1M2 and
// S010201 for battle 01, mission 02, part 01. Two parts are written, so the search for the third
// ends the sequence.
TEST_F(MissionBriefing, TextViewPlaysTheNarratorFilesInTurnUntilOneIsMissing)
{
    WriteWav("wave/frontend/B1M2/S010201.wav");
    WriteWav("wave/frontend/B1M2/S010202.wav");
    Open();
    Click(0);
    // The click closes the left bar to change the view, so the test waits until it is open again
    // before it looks at the narration.
    for (int i = 0; i < 40 && g_frontendLeftBarAnimState != SIDEBAR_OPEN; i++) Frame(At(300, 300));
    ASSERT_EQ(g_missionBriefingTextViewActive, 1);
    // The game asks with backslashes for a file written with forward slashes, so this also relies
    // on the path translation of the file layer.
    EXPECT_STREQ(g_pendingVoiceWav, "wave\\frontend\\B1M2\\S010201.wav");
    EXPECT_TRUE(FrontendWaveStream_IsPlaying());
    Frame(At(300, 300));
    EXPECT_STREQ(g_pendingVoiceWav, "wave\\frontend\\B1M2\\S010201.wav") << "waits while it plays";
    FrontendWaveStream_Shutdown();  // the first file has ended
    Frame(At(300, 300));
    EXPECT_STREQ(g_pendingVoiceWav, "wave\\frontend\\B1M2\\S010202.wav");
    EXPECT_TRUE(FrontendWaveStream_IsPlaying());
    FrontendWaveStream_Shutdown();
    Frame(At(300, 300));
    EXPECT_STREQ(g_pendingVoiceWav, "") << "S010203 is missing: the sequence ends";
    EXPECT_FALSE(FrontendWaveStream_IsPlaying());
}

// Called directly, without opening the screen. Battle 100 needs three digits, mission -1 is
// negative and "mission" holds no numbers at all; each must yield 0 rather than a file name.
TEST_F(MissionBriefing, NarrationNeedsBattleAndMissionNumbersInRange)
{
    for (const char *file : {"0b100m2", "0b1m-1", "mission"}) {
        Mission(file, "T");
        EXPECT_EQ(MissionBriefing_PlayNarrationSequenceStart(), 0) << file;
    }
}

// Button 9 goes on to the flight. Button 8 goes back, to the mission set-up or, with the tour flag
// set, to the concourse.
TEST_F(MissionBriefing, ExitsRunOnceBothBarsHaveClosed)
{
    struct Case {
        int rect;
        int tour;
        FrontendScreenUpdateFn next;
    };
    const Case cases[] = {
        {9, 0, FlightLoading_GetReadyScreen},
        {8, 0, MissionSetup_Update},
        {8, 1, Concourse_Update},
    };
    for (const Case &c : cases) {
        // The trace value joins both inputs: button 8 with the tour flag set prints 81.
        SCOPED_TRACE(c.rect * 10 + c.tour);
        PutPilotI32(PILOT_OFFSET_TOUR_FLAG, c.tour);
        Open();
        Click(c.rect);
        // The click only records the action. The screen changes after the bars have closed, which
        // is why the loop below allows up to 40 more frames.
        EXPECT_NE(g_missionBriefingPendingExitAction, 0);
        for (int i = 0; i < 40 && Top() == MissionBriefing_Update; i++) Frame(At(300, 300));
        EXPECT_EQ(Top(), c.next);
    }
}

TEST_F(MissionBriefing, RightBarOpensOnTheLaunchPanelWhereThePlayerMayLaunch)
{
    // A network client whose team no local pilot flies gets panel 1.
    g_frontendMissionSessionMode = 3;
    // A flight group of -1 marks a slot that flies nothing, so no local pilot can be matched to a
    // team.
    for (int i = 0; i < COMBAT_SIM_SLOTS; i++) g_combatSimSlots[i].flightGroup = -1;
    Open();
    EXPECT_EQ(g_frontendRightBarPanelIndex, 1);
    MissionBriefing_Exit(0);
    // A single player is sent to the launch panel from any other.
    g_frontendMissionSessionMode = 2;
    Open();
    EXPECT_EQ(g_frontendRightBarPanelIndex, 2);
    // Forcing another panel makes the next frame start a switch. The bar has to go through its
    // animation before panel 2 is open again.
    g_frontendRightBarPanelIndex = 1;
    Frame(At(300, 300));
    EXPECT_EQ(g_frontendRightBarAnimState, SIDEBAR_SWITCH_A);
    for (int i = 0; i < 40 && g_frontendRightBarAnimState != SIDEBAR_OPEN; i++) Frame(At(300, 300));
    EXPECT_EQ(g_frontendRightBarPanelIndex, 2);
    EXPECT_EQ(g_frontendRightBarAnimState, SIDEBAR_OPEN);
}

// Two groups on teams 0 and 1 are set up with the host briefing team 0. The first part measures
// the countdown packets, the second lets the time run out and looks at who is told to launch.
TEST_F(MissionBriefing, HostCountsDownSendsEachSecondAndLaunchesItsTeamOnce)
{
    g_frontendMissionSessionMode = 4;
    net_world::join(3, 1);
    net_world::install_loopback(0)->on_send = note_packet;
    Open();
    const int16_t groups = 2;
    memcpy(g_frontendMission + FM_GROUP_COUNT, &groups, 2);
    g_frontendMission[FM_GROUPS + FM_GROUP_TEAM] = 0;
    // Group records lie FM_GROUP_BYTES apart, so this is the team of group 1.
    g_frontendMission[FM_GROUPS + FM_GROUP_BYTES + FM_GROUP_TEAM] = 1;
    g_briefingTeamIndex = 0;
    // The local player and player 9 fly group 0, which is team 0; player 7 flies group 1 of team
    // 1. A launch of team 0 must therefore reach the first two and leave out 7.
    g_combatSimSlots[0] = CombatSimSlot{0, 5, Net_GetLocalPlayerId(), 0, 0, 1, 0, 0, 0, 0, 0, 1};
    g_combatSimSlots[1] = CombatSimSlot{1, 5, 7, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    g_combatSimSlots[2] = CombatSimSlot{0, 5, 9, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    for (int i = 3; i < COMBAT_SIM_SLOTS; i++) g_combatSimSlots[i].flightGroup = -1;
    g_packets.clear();
    // Moving the last tick back makes 1500 ms pass at once. That leaves the countdown about half a
    // second inside second 118, so the time spent in two frames should not cross into the next
    // second and send again.
    g_missionBriefingLastTickMs -= 1500;
    Frame(At(300, 300));
    Frame(At(300, 300));
    ASSERT_EQ(g_packets.size(), 1u) << "once per whole second";
    EXPECT_EQ(g_packets[0].type, 101);
    EXPECT_EQ(g_packets[0].size, 8);
    EXPECT_EQ(g_packets[0].destination, 0u);
    EXPECT_LE(g_packets[0].value, 118500);
    EXPECT_EQ(g_missionBriefingLastCountdownSecondSent, g_packets[0].value / 1000);

    g_packets.clear();
    // With 5 ms left and at least 100 ms elapsed the countdown would go below zero; it has to stop
    // at exactly 0. The second frame shows that the launch is not repeated.
    g_missionBriefingLaunchCountdownMs = 5;
    g_missionBriefingLastTickMs -= 100;
    Frame(At(300, 300));
    Frame(At(300, 300));
    EXPECT_EQ(g_missionBriefingLaunchCountdownMs, 0);
    std::vector<uint32_t> launched;
    for (const Packet &p : g_packets) {
        // Countdown packets may be among these, so only type 112 is looked at.
        if (p.type != 112) continue;
        launched.push_back(p.destination);
        EXPECT_EQ(p.size, 4);
    }
    EXPECT_EQ(launched, (std::vector<uint32_t>{Net_GetLocalPlayerId(), 9}));
    EXPECT_EQ(g_missionBriefingLaunchSent, 1);
}

// The same datapad visit runs with no change, a new brightness and a new 3D device. Brightness
// reloads the model without freeing the preview's resources; a device change does both.
TEST_F(MissionBriefing, EscapeDatapadReloadsTheSelectedModelAfterADisplayChange)
{
    struct Case {
        int device, brightness;
        int reloaded, freed;
    };
    const Case cases[] = {{0, 0, 0, 0}, {0, 1, 1, 0}, {1, 0, 1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.device * 10 + c.brightness);
        Open();
        g_briefingPlaybackActive = 0;
        g_briefingMapCurrentRegionIcons[2].craftType = 1;
        g_briefingMapPrimaryHighlightActive = 1;
        g_briefingMapPrimaryHighlightIconIndex = 2;
        g_briefingMapPrimaryHighlightPhase = 14;
        // 99 differs from the highlighted icon's craft type 1, so a value of 1 afterwards can only
        // come from a reload.
        g_briefingSelectedCraftStats.craftType = 99;
        int freed = 0;
        // The hook lambda captures nothing, so it reaches the local count through a static
        // pointer, set afresh for each case.
        static int *counter;
        counter = &freed;
        g_flightTraceHook = [](const char *name) { *counter += strcmp(name, "ModelPreview_FreeResources") == 0; };
        Keyboard_EnqueueChar(27);
        Frame(At(300, 300));
        ASSERT_TRUE(FrontendScreen_IsModalActive()) << "Escape opens the datapad";
        // The settings change while the datapad is open, so the screen finds them different when
        // it closes. The uint8_t cast lets the value wrap from 255 to 0, and the subtraction at
        // the end undoes that too.
        g_gameConfig.threed_device[0] = (uint8_t)(g_gameConfig.threed_device[0] + c.device);
        g_gameConfig.brightness[0] = (uint8_t)(g_gameConfig.brightness[0] + c.brightness);
        // The player closes the datapad with Escape once it shows.
        velmora_test::InputFrame escape = At(300, 300);
        escape.keys_pressed = {SDL_SCANCODE_ESCAPE};
        // The loop needs both flags down, because the room may still have work to do after the
        // modal has gone. Escape is sent on the second pass alone.
        for (int i = 0; i < 10 && (FrontendScreen_IsModalActive() || g_frontendEscapeConfigModalActive); i++)
            Frame(i == 1 ? escape : At(300, 300));
        // The hook is removed before freed goes out of scope, since counter still points at it.
        g_flightTraceHook = nullptr;
        EXPECT_EQ(g_briefingSelectedCraftStats.craftType == 1, c.reloaded == 1);
        EXPECT_EQ(freed, c.freed);
        g_gameConfig.threed_device[0] = (uint8_t)(g_gameConfig.threed_device[0] - c.device);
        g_gameConfig.brightness[0] = (uint8_t)(g_gameConfig.brightness[0] - c.brightness);
        g_briefingMapPrimaryHighlightActive = 0;
    }
}

}  // namespace
