/*
 * Runs the front end's network screens, Escape handling and mission launch preparation frame by
 * frame on scripted input, with a loopback in place of the network. Keys go into the keyboard
 * buffer, a frame helper passes the frame to an open modal or else to the installed room, and the
 * tests then read the screen stack, the config file and the globals. Outgoing packets pass through
 * the loopback's send hook into one shared list, which has to be cleared before a step whose
 * packets are counted. The launch tests fill roster, slots and mission image first, make one
 * preparation call and check the pilot data by byte offset. Much of this state is global, so the
 * fixtures reset it on both sides of a test.
 */
#include "rooms/frontend_net.h"

#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "combat_sim/mission_setup.h"
#include "frontend/frontend_dialog.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_screen_support.h"
#include "gamedata/pilot.h"
#include "gamedata/ship_list.h"
#include "host/runtime/file_io.h"
#include "host/runtime/host_clock.h"
#include "host/runtime/memory.h"
#include "net/net_session.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "options/options_datapad.h"
#include "options/pilot_profiles_screen.h"
#include "platform/kelvo.h"
#include "rooms/concourse.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_mission_list.h"
#include "rooms/rooms.h"
#include "support/datapad_script.h"
#include "support/net_world.h"

namespace {

// One packet as the send hook saw it. The type is the packet's first four bytes, and size counts
// the whole packet including them, so a size of 4 means a packet that carries nothing but its
// type.
struct Sent {
    uint32_t destination;
    int32_t type, size;
};
// Filled by the send hooks of both fixtures. It lives at file level because those hooks are
// lambdas without captures.
std::vector<Sent> g_sent;

// Copies the bytes out because the tests use offsets such as 42 and 138, which are not multiples
// of four; reading through a cast pointer would be a misaligned access.
int32_t PilotI32(size_t offset)
{
    int32_t v;
    memcpy(&v, g_pilotData.bytes + offset, 4);
    return v;
}
void PutPilotI32(size_t offset, int32_t v) { memcpy(g_pilotData.bytes + offset, &v, 4); }
// The per-player records lie 100 bytes apart and are indexed by roster position, not by player id:
// field 28 of record 3 is 328 bytes past PILOT_OFFSET_ROSTER.
int32_t RecordI32(int record, size_t offset) { return PilotI32(PILOT_OFFSET_ROSTER + 100 * (size_t)record + offset); }

// Clears the whole entry before filling it, so a name shorter than the field ends in a zero byte
// and nothing of an earlier player stays. The copy is bounded by the field's size.
void SetRoster(int i, int32_t id, const char *name, int32_t rank = 0)
{
    memset(&g_mpRoster[i], 0, sizeof g_mpRoster[i]);
    memcpy(g_mpRoster[i].pilotName, name, strnlen(name, sizeof g_mpRoster[i].pilotName));
    g_mpRoster[i].networkPlayerId = id;
    g_mpRoster[i].pilotRank = rank;
}

class FrontendNetRooms : public velmora_test::FrontendScreenTest {
   protected:
    void SetUp() override
    {
        FrontendScreenTest::SetUp();
        // The temporary folder serves as both folders of the file system, so the config.cfg a test
        // causes to be written lands where ConfigWritten looks for it.
        ASSERT_TRUE(velmora_test::InitVfsWithUserFolder(&vfs, dir.path(), dir.path()));
        // The global is pointed at a zeroed buffer owned by the fixture, and the old pointer is
        // kept for TearDown to put back.
        kept_image = g_frontendMission;
        image.assign(FRONTEND_MISSION_BYTES, 0);
        g_frontendMission = image.data();
        memset(&g_pilotData, 0, sizeof g_pilotData);
        memset(g_mpRoster, 0, sizeof g_mpRoster);
        for (int s = 0; s < COMBAT_SIM_SLOTS; s++) {
            memset(&g_combatSimSlots[s], 0, sizeof g_combatSimSlots[s]);
            // An unused slot needs -1 here, since zeroing alone would make it refer to flight
            // group 0, which is a valid group.
            g_combatSimSlots[s].flightGroup = -1;
        }
        net_world::reset();
        g_frontendMissionSessionMode = 0;
        g_frontendEscapeConfigModalActive = 0;
        Config_ResetOptionsDatapad();
        // Called for its side effect: it uses up a pilot switch left pending, which would
        // otherwise send the first closed datapad to the concourse.
        QorModernPilotProfilesScreen_TakeActiveChanged();
        g_sent.clear();
        // The hook reads four bytes from the start of the packet without looking at the size, so
        // it relies on packets being at least that long.
        net_world::install_loopback(0)->on_send = [](uint32_t destination, const void *packet, int32_t size) {
            int32_t type;
            memcpy(&type, packet, 4);
            g_sent.push_back({destination, type, size});
        };
    }
    void TearDown() override
    {
        net_world::reset();
        g_frontendEscapeConfigModalActive = 0;
        Config_ResetOptionsDatapad();
        g_frontendMissionSessionMode = 0;
        // The buffer behind the current pointer is destroyed with the fixture, so the global must
        // stop pointing at it here.
        g_frontendMission = kept_image;
        // The file layer has to be switched back to the platform's file system before the next
        // line tears down the one it is using.
        File_SetVfs(Kelvo_GetVfs());
        KelvoVfs_DeinitInternal(&vfs);
        FrontendScreenTest::TearDown();
    }
    // The front-end task's screen step: a modal's frame while one is open, else the room's.
    int RunFrames(int frames)
    {
        for (int i = 0; i < frames; i++) {
            if (FrontendScreen_IsModalActive()) {
                // A modal that returns 1 is taken off the stack at once, but the room below does
                // not run until the next turn of the loop. Closing a modal and letting the room
                // react therefore takes two frames.
                if (FrontendScreen_TickModal() == 1) FrontendScreen_EndModal();
            } else if (FrontendScreen_RunFrame() == 1) {
                return 1;
            }
        }
        return 0;
    }
    // The player's frames in the open datapad, one a front-end frame: 1 when the front end ended,
    // 0 when the room went on, -1 when the datapad is still open after 30 frames.
    int LeaveDatapad(velmora_test::DatapadLeave leave)
    {
        const std::vector<velmora_test::InputFrame> frames = velmora_test::DatapadLeaveFrames(leave);
        for (size_t i = 0; i < 30; i++) {
            // The host clock is moved on before each frame, so time passes for the datapad
            // although the test itself runs without waiting.
            QorTime_AdvanceHostClock(150000);
            // Once the script has run out the frames carry empty input, which gives the datapad
            // time to finish closing.
            velmora_test::FeedInput(i < frames.size() ? frames[i] : velmora_test::InputFrame{});
            if (RunFrames(1)) return 1;
            // Both conditions are needed: the modal can be gone while the room has yet to clear
            // its own flag, and stopping there would leave the Escape handling half done.
            if (!FrontendScreen_IsModalActive() && !g_frontendEscapeConfigModalActive) return 0;
        }
        return -1;
    }
    // An empty file counts as not written, so merely creating config.cfg does not satisfy the
    // tests.
    bool ConfigWritten() const
    {
        struct stat st;
        return stat((dir.path() + "/config.cfg").c_str(), &st) == 0 && st.st_size > 0;
    }
    // A room of the caller kind that offers only the way out.
    static int32_t caller;
    // The screen callback is a plain function pointer without user data, so the caller kind has to
    // reach it through a static member.
    static int Room(int32_t) { return Frontend_HandleEscapeQuit(caller); }

    velmora_test::TempDir dir;
    KelvoVfs vfs = {};
    std::vector<uint8_t> image;
    uint8_t *kept_image = nullptr;
};
int32_t FrontendNetRooms::caller;

// The packet depends on caller kind and session mode together. From a debriefing, mode 3 sends
// type 71 to player 5, mode 4 sends type 92 to destination 0, and mode 2 sends nothing. The
// concourse and tech library rows expect silence even in modes 3 and 4.
TEST_F(FrontendNetRooms, EscapeThenQuitEndsTheRoomAndTellsThePlayersByCallerKind)
{
    const struct {
        int32_t caller, session_mode;
        int32_t packet;  // 0 none
        uint32_t destination;
    } cases[] = {
        {FRONTEND_CALLER_CONCOURSE, 2, 0, 0},    {FRONTEND_CALLER_DEBRIEFING, 3, 71, 5},
        {FRONTEND_CALLER_DEBRIEFING, 2, 0, 0},   {FRONTEND_CALLER_ROOM, 4, 70, 0},
        {FRONTEND_CALLER_DEBRIEFING, 4, 92, 0},  {FRONTEND_CALLER_ROOM, 3, 71, 5},
        {FRONTEND_CALLER_TECH_LIBRARY, 3, 0, 0}, {FRONTEND_CALLER_CONCOURSE, 4, 0, 0},
    };
    for (const auto &c : cases) {
        // The file of the previous case would otherwise make the later ConfigWritten checks pass
        // by itself.
        remove((dir.path() + "/config.cfg").c_str());
        g_sent.clear();
        g_frontendMissionSessionMode = c.session_mode;
        // Roster entry 0 supplies the destination in mode 3, which is why those rows of the table
        // expect 5.
        g_mpRoster[0].networkPlayerId = 5;  // the front end's host
        caller = c.caller;
        FrontendScreen_SetCallbacks(Room, nullptr);
        EXPECT_EQ(RunFrames(3), 0) << "nothing waits in the keyboard buffer";
        // The letter is queued ahead of the Escape to show that the room finds the key behind
        // other characters and does not look at the first one alone.
        Keyboard_EnqueueChar('a');
        Keyboard_EnqueueChar(27);
        EXPECT_EQ(RunFrames(1), 0);
        EXPECT_EQ(g_frontendEscapeConfigModalActive, 1);
        EXPECT_EQ(Keyboard_PeekChar(), 0) << "the buffer is emptied";
        EXPECT_FALSE(ConfigWritten());
        EXPECT_EQ(LeaveDatapad(velmora_test::DATAPAD_QUITS), 1) << c.caller << " " << c.session_mode;
        EXPECT_TRUE(ConfigWritten()) << "config.cfg is written before the front end ends";
        EXPECT_EQ(g_frontendEscapeConfigModalActive, 0);
        // A host's datapad tells the lobby its game settings as it closes.
        if (c.session_mode == 4) {
            ASSERT_FALSE(g_sent.empty());
            EXPECT_EQ(g_sent[0].type, 89);
            EXPECT_EQ(g_sent[0].size, 25);
            // Dropped so that the checks below can look at index 0 for the quit packet in every
            // mode.
            g_sent.erase(g_sent.begin());
        }
        if (!c.packet) {
            EXPECT_TRUE(g_sent.empty()) << c.caller << " " << c.session_mode;
            continue;
        }
        // Asserts instead of expecting, because the lines below index the list and would read past
        // its end if it were empty.
        ASSERT_EQ(g_sent.size(), 1u) << c.caller << " " << c.session_mode;
        EXPECT_EQ(g_sent[0].type, c.packet);
        EXPECT_EQ(g_sent[0].destination, c.destination);
        EXPECT_EQ(g_sent[0].size, 4);
    }
}

// Runs the same close twice. The first pass has no pilot switch and must leave the room installed;
// the second has one pending and must end with the concourse's update in its place.
TEST_F(FrontendNetRooms, ClosingWithoutQuitStaysOrReturnsToTheConcourseAfterAPilotSwitch)
{
    for (int switched = 0; switched < 2; switched++) {
        remove((dir.path() + "/config.cfg").c_str());
        caller = FRONTEND_CALLER_ROOM;
        FrontendScreen_SetCallbacks(Room, nullptr);
        // Set directly in the profiles screen's state, which stands for a switch made in the
        // datapad without having to play one through.
        g_pilotProfilesScreen.active_changed = switched;
        Keyboard_EnqueueChar(27);
        EXPECT_EQ(RunFrames(1), 0);
        EXPECT_EQ(LeaveDatapad(velmora_test::DATAPAD_CLOSES), 0);
        EXPECT_EQ(RunFrames(1), 0);
        EXPECT_EQ(g_frontendEscapeConfigModalActive, 0);
        EXPECT_TRUE(ConfigWritten()) << "closing the datapad keeps its settings";
        // Compares two truth values, so it fails both when a switch does not lead to the concourse
        // and when the concourse appears without one.
        EXPECT_EQ(g_screenStates[0].update == Concourse_Update, switched == 1) << switched;
        // The room must have used up the switch, or a later close would leave for the concourse
        // again.
        EXPECT_EQ(QorModernPilotProfilesScreen_TakeActiveChanged(), 0);
    }
}

TEST_F(FrontendNetRooms, EscapeInAnyRoomOpensTheDatapad)
{
    for (int32_t kind : {FRONTEND_CALLER_ROOM, FRONTEND_CALLER_TECH_LIBRARY, FRONTEND_CALLER_CONCOURSE}) {
        caller = kind;
        FrontendScreen_SetCallbacks(Room, nullptr);
        Keyboard_EnqueueChar(27);
        EXPECT_EQ(RunFrames(1), 0) << kind;
        // The datapad is stacked over the room and does not replace it: entry 0 keeps the room's
        // update while the top entry is the datapad's.
        EXPECT_EQ(g_screenStates[0].update, Room) << kind;
        ASSERT_TRUE(FrontendScreen_IsModalActive()) << kind;
        EXPECT_EQ(g_screenStates[g_screenStackTop].update, Config_OptionsDatapadUpdate) << kind;
        EXPECT_EQ(g_frontendEscapeConfigModalActive, 1) << kind;
        EXPECT_EQ(Keyboard_PeekChar(), 0) << "the Escape is used up";
        EXPECT_EQ(LeaveDatapad(velmora_test::DATAPAD_CLOSES), 0) << kind;
        EXPECT_EQ(RunFrames(1), 0) << kind;
        EXPECT_EQ(g_frontendEscapeConfigModalActive, 0) << kind;
    }
}

TEST_F(FrontendNetRooms, TheDatapadAsksBeforeQuittingAndNoKeepsTheRoom)
{
    caller = FRONTEND_CALLER_DEBRIEFING;
    FrontendScreen_SetCallbacks(Room, nullptr);
    // Up to the exit and Enter: the datapad asks.
    Keyboard_EnqueueChar(27);
    EXPECT_EQ(RunFrames(1), 0);
    const std::vector<velmora_test::InputFrame> quit = velmora_test::DatapadLeaveFrames(velmora_test::DATAPAD_QUITS);
    // Stops after two frames of the quitting script, before its answer to the question, so the
    // confirmation stays open for the checks below.
    for (int i = 0; i < 2; i++) {  // Up, then Enter
        QorTime_AdvanceHostClock(150000);
        velmora_test::FeedInput(quit[(size_t)i]);
        EXPECT_EQ(RunFrames(1), 0);
    }
    ASSERT_TRUE(FrontendScreen_IsModalActive());
    EXPECT_EQ(g_screenStates[g_screenStackTop].update, FrontendDialog_ConfirmUpdateCallback)
        << "the datapad shows the exit confirmation";
    EXPECT_EQ(RunFrames(5), 0) << "nothing ends while the question is open";
    EXPECT_FALSE(ConfigWritten());
    // Empties the buffer so that the Escape queued next is the first character the dialog reads.
    Keyboard_FlushCharBuffer();
    // No: the datapad stays on its exit row; Escape then closes it and the room goes on.
    Keyboard_EnqueueChar(27);
    EXPECT_EQ(RunFrames(2), 0);
    ASSERT_TRUE(FrontendScreen_IsModalActive());
    EXPECT_EQ(g_screenStates[g_screenStackTop].update, Config_OptionsDatapadUpdate);
    // The cursor must come back to the exit row it was on when the question was asked, not to the
    // top of the datapad.
    EXPECT_EQ(g_menuCursorRow, 10) << "the same row";
    Keyboard_EnqueueChar(27);
    EXPECT_EQ(RunFrames(3), 0) << "no: the room goes on";
    EXPECT_FALSE(FrontendScreen_IsModalActive());
    EXPECT_EQ(g_screenStates[0].update, Room);
    // Yes ends the front end, with the settings kept.
    Keyboard_EnqueueChar(27);
    EXPECT_EQ(RunFrames(1), 0);
    EXPECT_EQ(LeaveDatapad(velmora_test::DATAPAD_QUITS), 1) << "yes: the front end ends";
    EXPECT_TRUE(ConfigWritten());
}

// Used entries at 2, 5 and 7 move to 0, 1 and 2 in that order, and the places they leave become
// empty, names included.
TEST_F(FrontendNetRooms, CompactionKeepsTheOrderOfUsedEntries)
{
    SetRoster(2, 12, "Two");
    SetRoster(5, 15, "Five");
    SetRoster(7, 17, "Seven");
    EXPECT_EQ(MpRoster_CompactActiveEntries(), 1);
    const int32_t expected[8] = {12, 15, 17, 0, 0, 0, 0, 0};
    // EXPECT_EQ takes its arguments by reference; the unary plus hands it a temporary copy instead
    // of the struct's field, which matters where a field is packed or unaligned.
    for (int i = 0; i < 8; i++) EXPECT_EQ(+g_mpRoster[i].networkPlayerId, expected[i]) << i;
    EXPECT_STREQ(g_mpRoster[1].pilotName, "Five");
    EXPECT_EQ(g_mpRoster[7].pilotName[0], 0) << "the entry moved away is cleared whole";
}

// The local player is 7. Team 1 passes over ownerless slot 0 and finds player 7 in slot 1, giving
// 1. Team 2 meets player 8 in slot 2 first, so it gives 0 even though player 7 owns slot 4 of the
// same team. Team 3 has a slot but no owner, and no filled slot belongs to teams 0 and 200.
TEST_F(FrontendNetRooms, TeamBelongsToTheLocalPlayerByItsFirstOwnedSlot)
{
    const int team_of_group[4] = {1, 1, 2, 3};
    for (int g = 0; g < 4; g++) g_frontendMission[FM_GROUPS + g * FM_GROUP_BYTES + FM_GROUP_TEAM] = team_of_group[g];
    g_combatSimSlots[0].flightGroup = 0;  // team 1, no owner: passed over
    g_combatSimSlots[1].flightGroup = 1;
    g_combatSimSlots[1].playerId = 7;
    g_combatSimSlots[2].flightGroup = 2;
    g_combatSimSlots[2].playerId = 8;
    g_combatSimSlots[3].flightGroup = 3;  // team 3 without owners
    g_combatSimSlots[4].flightGroup = 2;
    g_combatSimSlots[4].playerId = 7;
    net_world::join(7, 0);
    const struct {
        int team, expected;
    } cases[] = {{1, 1}, {2, 0}, {3, 0}, {0, 0}, {200, 0}};
    for (const auto &c : cases) EXPECT_EQ(FrontendNet_IsTeamLocalPlayer(c.team), c.expected) << c.team;
}

// Calls the entry points with no mission list, no other players and no input, where each must
// return its fixed value and cope with having nothing to do.
TEST_F(FrontendNetRooms, EmptyNetworkScreensKeepTheirContracts)
{
    EXPECT_EQ(FrontendNet_JoinGameScreen(0), 0) << "no input: the screen stays";
    EXPECT_EQ(FrontendNet_HostGameScreen(3), 0);
    EXPECT_EQ(FrontendNet_ProcessNetworkPackets(), 0);
    EXPECT_EQ(FrontendNet_UpdateAndDrawPanel(9), 0);
    EXPECT_EQ(CombatSim_ClearDisconnectedSlotOwners(), 1);
    FrontendNet_HostGameExit(0);
    EXPECT_EQ(FrontendMissionList_FreeScreenResources(), 0);
    // The pointer must be null after the free, even when there was no list to release.
    EXPECT_EQ(g_missionList, nullptr);
    EXPECT_EQ(Frontend_SavePersistentState(), 1);
    EXPECT_TRUE(ConfigWritten());
}

// The join-game and host-game screens over the demo's pictures, as their installers leave them:
// a session of the mode, the mission list and the background loaded. Each runs frame by frame on
// scripted input.
class NetworkScreens : public velmora_test::DemoScreenTest {
   protected:
    void SetUp() override
    {
        DemoScreenTest::SetUp();
        net_world::reset();
        g_frontendEscapeConfigModalActive = 0;
        Config_ResetOptionsDatapad();
        memset(g_mpRoster, 0, sizeof g_mpRoster);
    }
    void TearDown() override
    {
        net_world::remove_loopback();
        net_world::reset();
        // Releases the list that Open allocated, which is still there after a host-game screen's
        // exit.
        MissionSetup_FreeMissionList();
        g_frontendEscapeConfigModalActive = 0;
        Config_ResetOptionsDatapad();
        g_frontendMissionSessionMode = 0;
        memset(g_mpRoster, 0, sizeof g_mpRoster);
        DemoScreenTest::TearDown();
    }
    // Adapts the cleanup function to the exit callback's signature: it takes no argument and its
    // return value is dropped.
    static void JoinExit(int32_t) { FrontendMissionList_FreeScreenResources(); }
    // The screen installed over a session of `mode` whose host is player 5.
    static void Open(FrontendScreenUpdateFn update, FrontendScreenExitFn exit, int32_t mode)
    {
        // In mode 4 the local player joins as player 5 and is the host; in other modes it joins as
        // player 2, so that roster entry 0 names somebody else. The session has two players either
        // way.
        net_world::join(mode == 4 ? 5 : 2, mode == 4, 2);
        g_sent.clear();
        net_world::install_loopback(0)->on_send = [](uint32_t destination, const void *packet, int32_t size) {
            int32_t type;
            memcpy(&type, packet, 4);
            g_sent.push_back({destination, type, size});
        };
        g_mpRoster[0].networkPlayerId = 5;
        g_frontendMissionSessionMode = mode;
        // A preceding host-game case leaves its list allocated, so it is released before the
        // pointer is overwritten.
        MissionSetup_FreeMissionList();
        // Allocated with the program's own allocator because the program's cleanup code frees it.
        // One zeroed entry matches the count of 1 set below.
        g_missionList = (MissionListEntry *)Mem_Alloc(sizeof *g_missionList);
        memset(g_missionList, 0, sizeof *g_missionList);
        g_missionCount = 1;
        // The screens' exits free this picture, so a later case has to load it again, while a
        // first run may find it already registered.
        if (!FrontImage_ResourceExists("background"))
            FrontImage_RegisterResourceDefault("frontres\\combat\\combat.bmp", "background");
        FrontendScreen_SetCallbacks(update, exit);
        g_screenCallbacksDirty = 0;
        g_frameCounter = 0;
    }
    // Runs one frame with the given input. An open modal takes the frame and the result is then 0,
    // so a 1 can come only from the screen itself.
    static int TaskFrame(const velmora_test::InputFrame &in)
    {
        velmora_test::FeedInput(in);
        if (!FrontendScreen_IsModalActive()) return FrontendScreen_RunFrame();
        if (FrontendScreen_TickModal() == 1) FrontendScreen_EndModal();
        return 0;
    }
};

// Each case first shows that idling and a closed datapad change nothing, then gives a single key
// or click and expects the whole way out within that one frame: concourse installed, session
// ended, background freed and no packet sent.
TEST_F(NetworkScreens, AWayBackInputLeavesForTheConcourseWithTheSessionShutDown)
{
    struct Case {
        const char *what;
        FrontendScreenUpdateFn update;
        FrontendScreenExitFn exit;
        int32_t mode;
        uint8_t key;
        uint32_t click;
        bool frees_list;
    } cases[] = {
        {"join-game, Enter", FrontendNet_JoinGameScreen, JoinExit, 3, 13, 0, true},
        {"join-game, right click", FrontendNet_JoinGameScreen, JoinExit, 3, 0, velmora_test::MOUSE_RIGHT, true},
        {"host-game, left click", FrontendNet_HostGameScreen, FrontendNet_HostGameExit, 4, 0, velmora_test::MOUSE_LEFT,
         false},
        {"host-game, Space", FrontendNet_HostGameScreen, FrontendNet_HostGameExit, 4, ' ', 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.update, c.exit, c.mode);
        ASSERT_EQ(g_netPlayerCount, 2);
        ASSERT_EQ(FrontImage_ResourceExists("background"), 1);
        for (int i = 0; i < 120; i++) ASSERT_EQ(TaskFrame(velmora_test::At(5, 470)), 0);
        EXPECT_EQ(g_screenStates[0].update, c.update) << "without input the screen stays";
        EXPECT_EQ(g_netPlayerCount, 2);
        EXPECT_NE(g_missionList, nullptr);
        Keyboard_EnqueueChar(27);
        TaskFrame(velmora_test::At(5, 470));
        ASSERT_TRUE(FrontendScreen_IsModalActive()) << "Escape opens the datapad";
        // Waits for the modal and the flag alike, and gives up after 20 frames so that a datapad
        // that never closes fails the checks below instead of hanging the test.
        for (size_t i = 0; i < 20 && (FrontendScreen_IsModalActive() || g_frontendEscapeConfigModalActive); i++) {
            QorTime_AdvanceHostClock(150000);
            const std::vector<velmora_test::InputFrame> close =
                velmora_test::DatapadLeaveFrames(velmora_test::DATAPAD_CLOSES);
            EXPECT_EQ(TaskFrame(i < close.size() ? close[i] : velmora_test::At(5, 470)), 0);
        }
        EXPECT_EQ(g_screenStates[0].update, c.update) << "closing it leaves the screen";
        EXPECT_EQ(g_netPlayerCount, 2);
        g_sent.clear();  // a host's datapad told the lobby its settings as it closed
        TaskFrame(velmora_test::At(5, 470));
        TaskFrame(velmora_test::At(5, 470));
        // A key of 0 marks a case driven by the mouse; the click is passed with the frame itself.
        if (c.key) Keyboard_EnqueueChar(c.key);
        EXPECT_EQ(TaskFrame(velmora_test::At(5, 470, 0, c.click)), 0);
        EXPECT_EQ(g_screenStates[0].update, Concourse_Update);
        EXPECT_EQ(g_netPlayerCount, 0) << "the session is shut down";
        EXPECT_EQ(FrontImage_ResourceExists("background"), 0) << "the exit freed the background";
        // Holds in both directions: the join cases must lose the list and the host cases must keep
        // it.
        EXPECT_EQ(g_missionList == nullptr, c.frees_list) << "the join screen's exit frees the mission list";
        EXPECT_TRUE(g_sent.empty()) << "nobody is told of a way back";
        FrontendScreen_SetCallbacks(nullptr, nullptr);
        g_screenCallbacksDirty = 0;
    }
}

TEST_F(NetworkScreens, AClientQuittingFromTheJoinScreenTellsTheHost)
{
    Open(FrontendNet_JoinGameScreen, JoinExit, 3);
    g_directDrawPrimary = g_directDraw;  // the quit goes back to the primary display object
    Keyboard_EnqueueChar(27);
    EXPECT_EQ(TaskFrame(velmora_test::At(5, 470)), 0);
    ASSERT_EQ(g_frontendEscapeConfigModalActive, 1);
    const std::vector<velmora_test::InputFrame> quit = velmora_test::DatapadLeaveFrames(velmora_test::DATAPAD_QUITS);
    int result = 0;
    // Stops at the first 1, since the screen must not be run again after it has ended the front
    // end.
    for (size_t i = 0; i < 20 && result != 1; i++) {
        QorTime_AdvanceHostClock(150000);
        result = TaskFrame(i < quit.size() ? quit[i] : velmora_test::At(5, 470));
    }
    EXPECT_EQ(result, 1) << "the update returns 1";
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0].type, FRONTEND_PACKET_CLIENT_QUIT);
    EXPECT_EQ(g_sent[0].destination, 5u) << "to the host";
    EXPECT_EQ(g_sent[0].size, 4);
    // The pointer was borrowed from g_directDraw and must not outlast this test.
    g_directDrawPrimary = nullptr;
    FrontendScreen_SetCallbacks(nullptr, nullptr);
    g_screenCallbacksDirty = 0;
}

// Roster entries 0, 3 and 4 are known to the transport, entry 6 is not. Slot 2 is owned by player
// 1 with player 9 as gunner, so records 0 and 3 both get its flight group 5, with seat values 0
// and 1 at offset 32.
TEST_F(FrontendNetRooms, LaunchPreparationFillsThePerPlayerRecordsOfSlotOwners)
{
    SetRoster(0, 1, "Keyan Farlander", 3);
    SetRoster(3, 9, "Gunner");
    SetRoster(4, 4, "NoSlot");
    SetRoster(6, 6, "Absent");
    net_world::join(9, 1, 3);  // the local player 9 is the transport's entry 0
    // Points at the transport's live roster, so the ids written below decide which players count
    // as present: 9, 1 and 4.
    NetRosterEntry *transport = Net_GetPlayerRoster(nullptr);
    transport[1].networkPlayerId = 1;
    transport[2].networkPlayerId = 4;
    CombatSimSlot &slot = g_combatSimSlots[2];
    slot = {};
    slot.flightGroup = 5;
    slot.craftType = 3;
    slot.playerId = 1;
    slot.gunnerPlayerId = 9;
    slot.extraWaves = 2;
    slot.craftCount = 4;
    slot.warhead = 16;
    slot.beam = 17;
    slot.countermeasure = 18;
    // Player 9 is the gunner in slot 2 and the owner of slot 6. Slot 2 comes first, so record 3
    // must show flight group 5 and not the -1 of slot 6.
    g_combatSimSlots[6].playerId = 9;  // a later slot never wins over an earlier gunner seat
    g_frontendMissionSessionMode = 4;
    memset(g_pilotData.bytes + 20234, 0x55, 100);
    // Covers offsets 44 to 67 of record 0 with a non-zero pattern, so the zeros expected at 44 and
    // 64 prove that the fields are written.
    memset(g_pilotData.bytes + PILOT_OFFSET_ROSTER + 44, 0x55, 24);
    g_frontendMission[FM_GROUP_COUNT] = 3;
    g_frontendMission[FM_GROUPS + 1 * FM_GROUP_BYTES + FM_GROUP_REGION] = 2;
    // With a count of 3 the groups 0 to 2 are looked at, and their highest region is 2, for which
    // the region count comes out as 4. Region 3 of this fourth group must not raise it.
    g_frontendMission[FM_GROUPS + 3 * FM_GROUP_BYTES + FM_GROUP_REGION] = 3;  // past the count

    EXPECT_EQ(FrontendMission_InitPlayerState(), 1);
    EXPECT_EQ(+g_mpRoster[6].networkPlayerId, 0) << "a player the transport does not know is dropped";
    EXPECT_EQ(+g_mpRoster[4].networkPlayerId, 4);
    EXPECT_EQ(g_pilotData.bytes[20234], 0);
    EXPECT_STREQ((const char *)g_pilotData.bytes + PILOT_OFFSET_ROSTER + 14, "Keyan Farlan") << "12 characters";
    EXPECT_EQ(RecordI32(0, 28), 5);
    EXPECT_EQ(RecordI32(0, 32), 0);
    EXPECT_EQ(RecordI32(0, 36), 1);
    EXPECT_EQ(RecordI32(0, 40), 3);
    EXPECT_EQ(RecordI32(0, 44), 0);
    EXPECT_EQ(RecordI32(0, 64), 0);
    EXPECT_EQ(RecordI32(0, 68), 1);
    EXPECT_EQ(RecordI32(0, 72), 3);
    EXPECT_EQ(RecordI32(0, 76), 16);
    EXPECT_EQ(RecordI32(0, 80), 17) << "the beam, where the mission start reads it";
    EXPECT_EQ(RecordI32(0, 84), 18) << "the countermeasure";
    EXPECT_EQ(RecordI32(0, 88), 4);
    EXPECT_EQ(RecordI32(0, 92), 2);
    EXPECT_EQ(RecordI32(3, 28), 5) << "the gunner's seat";
    EXPECT_EQ(RecordI32(3, 32), 1);
    EXPECT_EQ(RecordI32(4, 68), 0) << "a player without a slot gets no record";
    // This is the roster position of player 9, not its position in the transport's list, which is
    // 0.
    EXPECT_EQ(g_localPilotNetworkPlayerIndex, 3);
    EXPECT_EQ(PilotI32(PILOT_OFFSET_REGION_COUNT), 4);

    // Single player: entry 0 stays, the others go; the local id 1 is entry 0.
    SetRoster(0, 1, "Keyan");
    SetRoster(5, 5, "Other");
    // Slot 2 is left as it was, still owned by player 1, which is why record 0 shows flight group
    // 5 again after the second call.
    g_frontendMissionSessionMode = 2;
    net_world::join(1, 1, 1);
    g_frontendMission[FM_GROUP_COUNT] = 0;
    EXPECT_EQ(FrontendMission_InitPlayerState(), 1);
    EXPECT_EQ(+g_mpRoster[5].networkPlayerId, 0);
    EXPECT_EQ(+g_mpRoster[3].networkPlayerId, 0);
    EXPECT_EQ(RecordI32(0, 28), 5);
    EXPECT_EQ(g_localPilotNetworkPlayerIndex, 0);
    EXPECT_EQ(PilotI32(PILOT_OFFSET_REGION_COUNT), 2) << "no flight groups";
}

// The 99 waves need all three conditions: a non-zero goal type, mode 3 and a flyable craft. The
// other rows break one condition at a time and keep the slot's own 2 extra waves.
TEST_F(FrontendNetRooms, UnlimitedWavesForAFlyableCraftInASkirmishWithAGoal)
{
    static ShipListEntry ships[4] = {};
    ships[2].flyable = 1;
    ships[2].type = 3, ships[1].type = 4;
    int32_t index[SHIP_LIST_CAPACITY] = {};
    // The index leads from craft type to list position: type 3 is found at entry 2, which is
    // flyable, and type 4 at entry 1, which is not.
    index[3] = 2;
    index[4] = 1;
    ShipListSaved kept_list;
    // Replaces the global ship list until ShipList_Restore puts the saved one back at the end of
    // the test.
    ShipList_Lend(ships, 4, index, &kept_list);
    const uint8_t kept_goal = g_gameConfig.goaltype;
    SetRoster(0, 1, "A");
    g_frontendMissionSessionMode = 2;
    const struct {
        int goaltype, mode, craft, expected;
    } cases[] = {{1, 3, 3, 99}, {0, 3, 3, 2}, {1, 0, 3, 2}, {1, 3, 4, 2}};
    for (const auto &c : cases) {
        g_gameConfig.goaltype = (uint8_t)c.goaltype;
        PutPilotI32(42, c.mode);
        g_combatSimSlots[0] = {};
        g_combatSimSlots[0].playerId = 1;
        g_combatSimSlots[0].craftType = (uint16_t)c.craft;
        g_combatSimSlots[0].extraWaves = 2;
        FrontendMission_InitPlayerState();
        // An expectation that does not abort the test, so the goal type and ship list are still
        // restored after a failure.
        EXPECT_EQ(RecordI32(0, 92), c.expected) << c.goaltype << c.mode << c.craft;
    }
    g_gameConfig.goaltype = kept_goal;
    ShipList_Restore(&kept_list);
}

// The context index and the context that gets written are separate results. Kind 0 in mode 2
// selects index 2 but writes no context, while kind 0 in mode 4 with the tour flag selects index 0
// and writes context 2.
TEST_F(FrontendNetRooms, SessionFieldsByMissionKindTourAndSessionMode)
{
    const size_t context = PILOT_OFFSET_SESSION_CONTEXTS, stride = PILOT_SESSION_CONTEXT_BYTES;
    const struct {
        int kind, tour, session_mode, mission_id;
        int32_t context_index, early, battle_offset;
        int written_context;  // -1 none
    } cases[] = {
        {7, 1, 2, 4, 3, 1, 0, 0},  {7, 0, 2, 9, 2, 0, 0, 0},  {0, 0, 2, 60, 2, 0, -1, -1},
        {0, 1, 4, 60, 0, 0, 2, 2}, {3, 0, 3, 60, 2, 0, 0, 2},
    };
    for (const auto &c : cases) {
        memset(&g_pilotData, 0, sizeof g_pilotData);
        PutPilotI32(38, 6);  // team
        PutPilotI32(42, 1);  // mode
        for (int m = 0; m < 7; m++) PutPilotI32(46 + 4 * m, 100 + m);
        // Overwrites element 1 of the seven values because the mode set above is 1; the rest keep
        // 100 plus their position, so a value copied from the wrong element shows up.
        PutPilotI32(46 + 4, c.mission_id);
        PutPilotI32(138, 77);
        PutPilotI32(PILOT_OFFSET_TOUR_FLAG, c.tour);
        // The 5 is a marker: it must survive when no context is written and be cleared to 0
        // otherwise.
        for (int k = 0; k < 4; k++) PutPilotI32(context + stride * k + 68, 5);
        g_frontendMission[FM_HEADER + FM_HEADER_KIND] = (uint8_t)c.kind;
        g_frontendMissionSessionMode = c.session_mode;
        FrontendMission_InitPlayerState();
        const std::string at = std::to_string(c.kind) + "/" + std::to_string(c.session_mode);
        EXPECT_EQ(PilotI32(PILOT_OFFSET_SESSION_CONTEXT_INDEX), c.context_index) << at;
        EXPECT_EQ(g_pilotData.bytes[PILOT_OFFSET_FAMILY_BASE], c.early) << at;
        EXPECT_EQ(PilotI32(PILOT_OFFSET_BATTLE_OFFSET), c.battle_offset) << at;
        if (c.written_context < 0) {
            EXPECT_EQ(PilotI32(context), 0) << at;
            EXPECT_EQ(PilotI32(context + 68), 5) << at << ": nothing more is written";
            continue;
        }
        const size_t w = context + stride * (size_t)c.written_context;
        EXPECT_EQ(PilotI32(w), 6) << at;
        EXPECT_EQ(PilotI32(w + 4), 1) << at;
        EXPECT_EQ(PilotI32(w + 8 + 4), c.mission_id) << at;
        // When context 2 is written, element 0 must arrive as 100, and the 77 placed at offset 138
        // must arrive at offset 68 of the context.
        if (c.written_context == 2) {
            EXPECT_EQ(PilotI32(w + 8), 100) << at;
            EXPECT_EQ(PilotI32(w + 68), 77) << at;
        }
        // Context 2 is left out because in the multiplayer cases it holds the 77 checked above.
        for (int k : {0, 1, 3}) EXPECT_EQ(PilotI32(context + stride * k + 68), 0) << at << " context " << k;
    }
}

}  // namespace
