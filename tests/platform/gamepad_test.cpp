// Controllers through SDL's virtual joysticks: slots and hot-plug, selection, digital sources
// with their hysteresis, the name tables and rumble.
#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_hints.h>
#include <SDL3/SDL_joystick.h>
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/events.h"
#include "platform/gamepad.h"
#include "platform/input.h"
#include "platform/kelvo.h"
#include "platform_session.h"
#include "support/test_support.h"

namespace {

using velmora_test::LogCapture;

// What a virtual device was asked to rumble.
struct RumbleSink {
    // One entry for each request SDL passes to the device, oldest first, as low and high strength.
    // Tests read back() for the latest request and size() to tell whether a new one arrived.
    std::vector<std::pair<uint16_t, uint16_t>> calls;
    // Static because SDL takes a plain function pointer. The sink comes back as self, since Attach
    // stores it in the descriptor's userdata. Returning true tells SDL the device accepted the
    // request.
    static bool SDLCALL Rumble(void *self, Uint16 low, Uint16 high)
    {
        static_cast<RumbleSink *>(self)->calls.push_back({low, high});
        return true;
    }
};

// Gives EXPECT_EQ a finished pair to compare with a recorded call. A braced {low, high} written
// straight into the macro would be split at its comma into two arguments.
std::pair<uint16_t, uint16_t> Call(uint16_t low, uint16_t high) { return {low, high}; }

// Recipe for a virtual device. As it stands it describes a gamepad with six axes and fifteen
// buttons; a test changes what it needs and passes it to Attach, which may be called repeatedly
// with the same recipe to get identical devices.
struct Device {
    const char *name = "Test Pad";
    bool gamepad = true;
    int axes = 6, buttons = 15, hats = 0;
    uint16_t vendor = 0x1234, product = 0x5678;
    // Null leaves the rumble callback out of the descriptor, and SDL then reports a device that
    // cannot rumble.
    RumbleSink *rumble = nullptr;
};

// Clearing gamepad makes Attach ask SDL for a flight stick, so the device is read through its raw
// axes and buttons. Vendor and product stay the same as the default pad's unless the test changes
// them.
Device raw_stick(int axes, int buttons)
{
    Device d;
    d.name = "Stick";
    d.gamepad = false;
    d.axes = axes;
    d.buttons = buttons;
    return d;
}

// Joins the running platform session to virtual devices. The usual course of a test is Attach,
// then Kelvo_BeginFrame, then a look at the snapshot: plugging, unplugging and moved controls show
// there only after a frame has begun.
class ControllerTest : public platform_test::PlatformSession {
   protected:
    // SDL drops controller input while none of the program's windows has the keyboard focus,
    // and other test processes take it from ours.
    void SetUp() override
    {
        // Set ahead of the base SetUp, so the hint is already in place when the session starts.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        PlatformSession::SetUp();
    }
    void TearDown() override
    {
        // The test's own handles go first, while the session they were opened in is still up.
        for (SDL_Joystick *j : handles_) SDL_CloseJoystick(j);
        PlatformSession::TearDown();
    }

    // Attaches a virtual device and keeps a handle of the test's own to move its controls.
    SDL_JoystickID Attach(const Device &d)
    {
        SDL_VirtualJoystickDesc desc;
        // Zeroes the descriptor and records its size as the interface version, which SDL checks on
        // attach. Fields not set below therefore stay zero or null.
        SDL_INIT_INTERFACE(&desc);
        // This type decides whether the device later shows up as a gamepad or as a plain joystick.
        desc.type = d.gamepad ? SDL_JOYSTICK_TYPE_GAMEPAD : SDL_JOYSTICK_TYPE_FLIGHT_STICK;
        desc.naxes = (Uint16)d.axes;
        desc.nbuttons = (Uint16)d.buttons;
        desc.nhats = (Uint16)d.hats;
        desc.vendor_id = d.vendor;
        desc.product_id = d.product;
        desc.name = d.name;
        // SDL derives the rumble ability from the presence of the callback, so it is set only when
        // there is a sink to receive the calls.
        if (d.rumble) {
            desc.userdata = d.rumble;
            desc.Rumble = RumbleSink::Rumble;
        }
        SDL_JoystickID id = SDL_AttachVirtualJoystick(&desc);
        EXPECT_NE(id, 0u) << SDL_GetError();
        // SDL keeps one counted joystick object per id, so this handle and the one a controller
        // slot opens are the same object. That is why controls moved through it reach the slot,
        // and why they can be moved before the first frame has opened a slot.
        SDL_Joystick *j = SDL_OpenJoystick(id);
        EXPECT_NE(j, nullptr) << SDL_GetError();
        handles_.push_back(j);
        return id;
    }
    // Finds opened joysticks only. It works from Attach until Detach because handles_ holds the
    // device open for that time.
    SDL_Joystick *Handle(SDL_JoystickID id) { return SDL_GetJoystickFromID(id); }
    // Gives up the test's handle and then unplugs the device. The slot is not touched here; it
    // empties when the next Kelvo_BeginFrame handles the removal.
    void Detach(SDL_JoystickID id)
    {
        for (size_t i = 0; i < handles_.size(); ++i)
            if (SDL_GetJoystickID(handles_[i]) == id) {
                SDL_CloseJoystick(handles_[i]);
                handles_.erase(handles_.begin() + (long)i);
                // Each Attach adds one handle for its id, so there is nothing more to find, and
                // the erase has shifted the entries behind i.
                break;
            }
        EXPECT_TRUE(SDL_DetachVirtualJoystick(id)) << SDL_GetError();
    }
    // Looks the id up in the snapshot, so the answer is as of the last frame. A device that has no
    // slot, because it was ignored or has been removed, gives -1.
    int SlotOf(SDL_JoystickID id)
    {
        for (int i = 0; i < KELVO_CONTROLLER_SLOTS; ++i)
            if (in->controllers[i].connected && in->controllers[i].instance_id == id) return i;
        return -1;
    }
    // Every slot agrees with its state record: open slots are connected with their id, free
    // ones read all zero.
    void ExpectConsistent()
    {
        static const KelvoControllerState zero = {};
        for (int i = 0; i < KELVO_CONTROLLER_SLOTS; ++i) {
            SCOPED_TRACE(testing::Message() << "slot " << i);
            const KelvoControllerSlot &slot = g_kelvo.controllers[i];
            const KelvoControllerState &state = in->controllers[i];
            if (slot.joystick) {
                EXPECT_EQ(state.connected, 1);
                EXPECT_EQ(state.instance_id, slot.instance_id);
            } else {
                // Compares the whole record byte by byte, so a leftover name, button mask or hat
                // in a freed slot fails even though connected is already 0.
                EXPECT_EQ(memcmp(&state, &zero, sizeof zero), 0);
            }
        }
    }

    // Fetched once when the fixture is built. The record is updated in place, which lets tests
    // hold references to in->controllers[i] across frames and read the new values through them.
    KelvoInputState *in = Kelvo_InputSnapshot();
    // Handles opened by Attach and owned by the fixture; each is closed once, in Detach or in
    // TearDown.
    std::vector<SDL_Joystick *> handles_;
};

TEST_F(ControllerTest, GamepadAndJoystickAreDescribed)
{
    RumbleSink sink;
    LogCapture log;
    Device pad;
    pad.rumble = &sink;
    Device stick = raw_stick(3, 8);
    stick.name = "Test Stick";
    stick.hats = 1;
    SDL_JoystickID pad_id = Attach(pad), stick_id = Attach(stick);
    Kelvo_BeginFrame();

    // Slots are filled in the order the devices were attached. These are assertions because the
    // references below rely on slot 0 being the pad and slot 1 the stick.
    ASSERT_EQ(SlotOf(pad_id), 0);
    ASSERT_EQ(SlotOf(stick_id), 1);
    const KelvoControllerState &p = in->controllers[0];
    EXPECT_EQ(p.kind, KELVO_CONTROLLER_GAMEPAD);
    EXPECT_EQ(p.rumble, 1);
    EXPECT_STREQ(p.name, "Test Pad");
    // A GUID is 16 bytes, written as 32 hexadecimal digits.
    EXPECT_EQ(strlen(p.guid), 32u);
    EXPECT_EQ(p.axis_count, 6);
    EXPECT_EQ(p.button_count, 15);
    // One bit per axis: six axes set bits 0 to 5, which is 0x3F.
    EXPECT_EQ(p.gamepad_axes_present, 0x3Fu);
    EXPECT_EQ(p.gamepad_buttons_present & 1u, 1u) << "south";
    EXPECT_EQ(p.truncated, 0);
    const KelvoControllerState &s = in->controllers[1];
    EXPECT_EQ(s.kind, KELVO_CONTROLLER_JOYSTICK);
    EXPECT_EQ(s.rumble, 0);
    EXPECT_EQ(s.hat_count, 1);
    EXPECT_EQ(s.gamepad_buttons_present, 0u);
    // Both devices carry the same vendor and product, so the GUID has to reflect something else in
    // which they differ.
    EXPECT_STRNE(s.guid, p.guid);

    char line[256];
    snprintf(line, sizeof line,
             "kelvo.input: Opened controller slot 0 id=%u kind=gamepad name='Test Pad' axes=6 buttons=15 hats=0 "
             "rumble=yes",
             pad_id);
    EXPECT_EQ(log.Count(line, SDL_LOG_PRIORITY_INFO), 1);
    snprintf(line, sizeof line,
             "Opened controller slot 1 id=%u kind=joystick name='Test Stick' axes=3 buttons=8 hats=1 "
             "rumble=no",
             stick_id);
    // The expected text here lacks the category prefix and still counts, because Count matches any
    // part of a log line.
    EXPECT_EQ(log.Count(line), 1);
    ExpectConsistent();
}

// Walks the four slots through filling, a gap, refilling and overflow. A device keeps its slot for
// as long as it stays plugged in; only a new one moves into a gap.
TEST_F(ControllerTest, HotPlugFillsTheLowestFreeSlotAndAFifthIsIgnored)
{
    LogCapture log;
    Device d;
    SDL_JoystickID a = Attach(d), b = Attach(d), c = Attach(d);
    Kelvo_BeginFrame();
    EXPECT_EQ(SlotOf(a), 0);
    EXPECT_EQ(SlotOf(b), 1);
    EXPECT_EQ(SlotOf(c), 2);

    Detach(a);
    Kelvo_BeginFrame();
    EXPECT_EQ(SlotOf(a), -1);
    EXPECT_EQ(in->controllers[0].connected, 0);
    EXPECT_EQ(SlotOf(b), 1) << "the others keep their slots";
    char line[128];
    snprintf(line, sizeof line, "kelvo.input: Closed controller slot 0 id=%u", a);
    EXPECT_EQ(log.Count(line, SDL_LOG_PRIORITY_INFO), 1);

    // Three newcomers meet two free slots, 0 and 3. The first takes 0, the lowest gap, the second
    // takes 3, and the third finds nothing and is only logged.
    SDL_JoystickID e = Attach(d), f = Attach(d), g = Attach(d);
    Kelvo_BeginFrame();
    EXPECT_EQ(SlotOf(e), 0);
    EXPECT_EQ(SlotOf(f), 3);
    EXPECT_EQ(SlotOf(g), -1);
    snprintf(line, sizeof line, "kelvo.input: Ignoring controller %u: no free Kelvo controller slot", g);
    EXPECT_EQ(log.Count(line, SDL_LOG_PRIORITY_WARN), 1);
    ExpectConsistent();

    // The ignored one leaving, and a removal no slot knows, change nothing.
    Detach(g);
    SDL_Event removed = {};
    removed.type = SDL_EVENT_JOYSTICK_REMOVED;
    // An id that none of the attached devices has, so the removal must pass without clearing a
    // slot.
    removed.jdevice.which = 999999;
    platform_test::push(removed);
    Kelvo_BeginFrame();
    EXPECT_EQ(SlotOf(e), 0);
    EXPECT_EQ(SlotOf(b), 1);
    EXPECT_EQ(SlotOf(c), 2);
    EXPECT_EQ(SlotOf(f), 3);
    ExpectConsistent();

    Kelvo_ControllersShutdown();
    // Five in all: slot 0 when the first device left, then the four slots open at shutdown. The
    // ignored device never had a slot and so adds no line.
    EXPECT_EQ(log.Count("kelvo.input: Closed controller slot "), 5);
    // Reading after the shutdown must not bring the closed devices back: with each slot free, each
    // state record has to read zero.
    Kelvo_UpdateControllers(in);
    ExpectConsistent();
}

// Covers the awkward moments for a device to vanish: with a button held, before a slot was opened
// for it, and an arrival that names no device at all.
TEST_F(ControllerTest, RemovedMidFrameOrBeforeItWasOpened)
{
    LogCapture log;
    Device d;
    SDL_JoystickID a = Attach(d);
    Kelvo_BeginFrame();
    ASSERT_EQ(SlotOf(a), 0);
    SDL_SetJoystickVirtualButton(Handle(a), SDL_GAMEPAD_BUTTON_SOUTH, true);
    Kelvo_BeginFrame();
    // Makes sure the press really reached the snapshot; otherwise the clearing checked below would
    // prove nothing.
    ASSERT_EQ(in->controllers[0].gamepad_buttons_held & 1u, 1u);

    // Button still down when the device goes: the slot and its state are cleared whole.
    Detach(a);
    Kelvo_BeginFrame();
    EXPECT_EQ(SlotOf(a), -1);
    ExpectConsistent();

    // Plugged in and out before any frame saw it: the late open fails, no slot is taken.
    SDL_JoystickID b = Attach(d);
    Detach(b);
    Kelvo_BeginFrame();
    EXPECT_EQ(SlotOf(b), -1);
    ExpectConsistent();
    // ExpectConsistent would also accept a slot that was open in both records, so this checks
    // separately that all of them are free.
    for (int i = 0; i < KELVO_CONTROLLER_SLOTS; ++i) EXPECT_EQ(in->controllers[i].connected, 0);

    // An added event for an id that never existed.
    SDL_Event added = {};
    added.type = SDL_EVENT_JOYSTICK_ADDED;
    added.jdevice.which = 424242;
    platform_test::push(added);
    Kelvo_BeginFrame();
    // The arrival is acted on by trying to open the device, so an unknown id ends as a logged SDL
    // error and not as a half-filled slot.
    EXPECT_GE(log.Count("kelvo.input: SDL_OpenJoystick(424242) failed: "), 1);
    ExpectConsistent();
    // A null event has to be ignored. No expectation follows; the call only needs to return.
    Kelvo_HandleControllerEvent(nullptr);
}

TEST_F(ControllerTest, TooManyControlsAreTruncated)
{
    LogCapture log;
    // Each count is above what a state record holds: 20 axes against 16, 70 buttons against 64,
    // and 5 hats against 4.
    Device d = raw_stick(20, 70);
    d.hats = 5;
    SDL_JoystickID id = Attach(d);
    // Button 63 is the last one kept and 69 lies past the end. If 69 were not dropped, a shift
    // wrapping at 64 would show it as bit 5, and the exact comparison of the mask below would
    // fail.
    SDL_SetJoystickVirtualButton(Handle(id), 63, true);
    SDL_SetJoystickVirtualButton(Handle(id), 69, true);
    // Axis 15 is the last one kept, so its value shows that the limit does not cut one axis too
    // many.
    SDL_SetJoystickVirtualAxis(Handle(id), 15, -1234);
    Kelvo_BeginFrame();
    const KelvoControllerState &c = in->controllers[0];
    EXPECT_EQ(c.axis_count, 16);
    EXPECT_EQ(c.button_count, 64);
    EXPECT_EQ(c.hat_count, 4);
    EXPECT_EQ(c.truncated, 1);
    EXPECT_EQ(c.raw_buttons_held, 1ull << 63);
    EXPECT_EQ(c.raw_axes[15], -1234);
    char line[160];
    snprintf(line, sizeof line, "kelvo.input: Controller id=%u controls truncated to 16 axes, 64 buttons, and 4 hats",
             id);
    EXPECT_EQ(log.Count(line, SDL_LOG_PRIORITY_WARN), 1);
    snprintf(line, sizeof line, "axes=20 buttons=70 hats=5");
    // The log reports the counts of the device itself, not the truncated ones.
    EXPECT_EQ(log.Count(line), 1);
}

// A selector filters the connected slots by GUID and path, then takes the match whose position,
// counted from 0 in slot order, equals the ordinal.
TEST_F(ControllerTest, SelectionByGuidPathAndOrdinal)
{
    // The stick is attached between the twins, so counting by GUID has to step over slot 1 to
    // reach the second twin in slot 2.
    Device twin, other = raw_stick(6, 15);
    other.name = "Other Stick";
    other.vendor = 0x4321;
    SDL_JoystickID first = Attach(twin), stick = Attach(other), second = Attach(twin);
    Kelvo_BeginFrame();
    ASSERT_EQ(SlotOf(first), 0);
    ASSERT_EQ(SlotOf(stick), 1);
    ASSERT_EQ(SlotOf(second), 2);
    std::string twin_guid = in->controllers[0].guid;
    ASSERT_EQ(twin_guid, in->controllers[2].guid) << "identical devices share a GUID";

    // Virtual devices have no path, so the paths are written into a copy of the snapshot.
    static KelvoInputState paths;
    paths = *in;
    Kelvo_CopyString(paths.controllers[0].path, sizeof paths.controllers[0].path, "/dev/input/event3");
    Kelvo_CopyString(paths.controllers[1].path, sizeof paths.controllers[1].path, "/dev/input/event5");
    Kelvo_CopyString(paths.controllers[2].path, sizeof paths.controllers[2].path, "/dev/input/event7");

    // With the twins' GUID, ordinal 0 gives slot 0, ordinal 1 gives slot 2 and ordinal 2 gives
    // nothing. GUID and path must hold for the same slot: the path of slot 2 together with the
    // GUID of slot 1 finds none.
    struct Case {
        const char *name;
        const char *guid;
        const char *path;
        int ordinal;
        int expected_slot;  // -1: none
    } cases[] = {
        {"GUID, first", twin_guid.c_str(), "", 0, 0},
        {"GUID, second", twin_guid.c_str(), "", 1, 2},
        {"GUID, no third", twin_guid.c_str(), "", 2, -1},
        {"GUID in other case", "", "", 0, 0},
        {"any, third", "", "", 2, 2},
        {"any, no fifth", "", "", 4, -1},
        {"path", "", "/dev/input/event7", 0, 2},
        {"path and GUID", twin_guid.c_str(), "/dev/input/event7", 0, 2},
        {"path and other GUID", in->controllers[1].guid, "/dev/input/event7", 0, -1},
        {"path, second of one", "", "/dev/input/event5", 1, -1},
        {"unknown path", "", "/dev/input/event9", 0, -1},
        {"negative ordinal", "", "", -1, -1},
    };
    std::string upper = twin_guid;
    // The cast matters because toupper is undefined for negative values other than EOF, which a
    // plain char can hold.
    for (char &ch : upper) ch = (char)toupper((unsigned char)ch);
    // Row 3 is completed here because its text lives in upper, which must stay alive until the
    // loop is done.
    cases[3].guid = upper.c_str();
    // A GUID made of digits alone is unchanged by toupper and still matches slot 0. With a letter
    // in it the texts differ, and no slot may match.
    cases[3].expected_slot = upper == twin_guid ? 0 : -1;  // exact comparison
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KelvoControllerSelector sel = {};
        Kelvo_CopyString(sel.guid, sizeof sel.guid, c.guid);
        Kelvo_CopyString(sel.path, sizeof sel.path, c.path);
        sel.ordinal = c.ordinal;
        // The result points into the snapshot that was passed in, not into the live one, so it is
        // compared with an address inside paths.
        KelvoControllerState *got = Kelvo_SelectController(&paths, &sel);
        if (c.expected_slot < 0)
            EXPECT_EQ(got, nullptr);
        else
            EXPECT_EQ(got, &paths.controllers[c.expected_slot]);
    }
    KelvoControllerSelector any = {};
    // Either argument being null gives no controller.
    EXPECT_EQ(Kelvo_SelectController(nullptr, &any), nullptr);
    EXPECT_EQ(Kelvo_SelectController(in, nullptr), nullptr);

    // The same selector follows the second twin when the first is unplugged.
    Detach(first);
    Kelvo_BeginFrame();
    KelvoControllerSelector sel = {};
    Kelvo_CopyString(sel.guid, sizeof sel.guid, twin_guid.c_str());
    KelvoControllerState *got = Kelvo_SelectController(in, &sel);
    ASSERT_NE(got, nullptr);
    // Slot 0 is now empty and is passed over, so ordinal 0 of the same GUID lands on slot 2.
    EXPECT_EQ(got->instance_id, second);
}

// Pressed and released come from comparing the held mask with that of the read before, so each
// edge lasts exactly one frame however long the button is down.
TEST_F(ControllerTest, ButtonEdgesFollowThePreviousRead)
{
    SDL_JoystickID p = Attach(Device()), s = Attach(raw_stick(6, 4));
    Kelvo_BeginFrame();
    const KelvoControllerState &gp = in->controllers[0];
    const KelvoControllerState &js = in->controllers[1];

    SDL_SetJoystickVirtualButton(Handle(p), SDL_GAMEPAD_BUTTON_EAST, true);
    SDL_SetJoystickVirtualButton(Handle(s), 2, true);
    Kelvo_BeginFrame();
    // East is gamepad button 1, hence bit 1 and the value 2. Raw button 2 on the stick is bit 2,
    // the value 4.
    EXPECT_EQ(gp.gamepad_buttons_held, 2u);
    EXPECT_EQ(gp.gamepad_buttons_pressed, 2u);
    EXPECT_EQ(js.raw_buttons_held, 4u);
    EXPECT_EQ(js.raw_buttons_pressed, 4u);
    EXPECT_EQ(js.gamepad_buttons_held, 0u) << "a raw joystick has no gamepad buttons";

    // Nothing moved since the last frame: held stays set while the pressed edge is gone.
    Kelvo_BeginFrame();
    EXPECT_EQ(gp.gamepad_buttons_held, 2u);
    EXPECT_EQ(gp.gamepad_buttons_pressed, 0u);
    EXPECT_EQ(js.raw_buttons_pressed, 0u);

    SDL_SetJoystickVirtualButton(Handle(p), SDL_GAMEPAD_BUTTON_EAST, false);
    SDL_SetJoystickVirtualButton(Handle(s), 2, false);
    Kelvo_BeginFrame();
    EXPECT_EQ(gp.gamepad_buttons_held, 0u);
    EXPECT_EQ(gp.gamepad_buttons_released, 2u);
    EXPECT_EQ(js.raw_buttons_released, 4u);

    // The values are kind, index, hat direction and threshold; a button source needs only the
    // first two.
    KelvoDigitalSource east = {KELVO_DIGITAL_BUTTON, SDL_GAMEPAD_BUTTON_EAST, 0, 0};
    EXPECT_EQ(Kelvo_ControllerDigitalSourceDown(&gp, &east, 0), 0);
    SDL_SetJoystickVirtualButton(Handle(p), SDL_GAMEPAD_BUTTON_EAST, true);
    Kelvo_BeginFrame();
    EXPECT_EQ(Kelvo_ControllerDigitalSourceDown(&gp, &east, 0), 1);
}

// An axis bound as a button engages at its threshold and, once down, releases 0.1 lower.
TEST_F(ControllerTest, AxisSourcesEngageAtTheThresholdAndReleaseLower)
{
    SDL_JoystickID p = Attach(Device()), s = Attach(raw_stick(2, 15));
    Kelvo_BeginFrame();
    // The steps form one sequence and cannot be reordered, since each result is passed in as the
    // held state of the next. 13107 / 32767 is 0.40001, which keeps a held axis down but does not
    // engage a free one, so the same value is expected to give both 0 and 1. 13106 gives 0.39998
    // and releases.
    struct Step {
        int16_t value;
        int expected;  // down after this step
    } steps[] = {
        {0, 0},     {13107, 0},  {16383, 0}, {16384, 1},  // 16,384 / 32,767 = 0.50002
        {16383, 1}, {13107, 1},                           // held: down until below 0.4
        {13106, 0}, {13107, 0},                           // released: 0.5 again to engage
        {32767, 1}, {-32768, 0},
    };
    // The loop index serves three times: as the slot, as the axis to move and as the source's
    // index. Pass 0 moves axis 0 of the pad, pass 1 moves axis 1 of the stick.
    for (int device = 0; device < 2; ++device) {
        SCOPED_TRACE(device ? "raw joystick axis 1" : "gamepad left x");
        SDL_Joystick *j = Handle(device ? s : p);
        const KelvoControllerState &c = in->controllers[device];
        KelvoDigitalSource right = {KELVO_DIGITAL_AXIS_POSITIVE, (uint8_t)device, 0, 0.5f};
        // Starts released for each device, so the second pass does not inherit the state in which
        // the first ended.
        int down = 0;
        for (const Step &step : steps) {
            SCOPED_TRACE(testing::Message() << "axis " << step.value);
            ASSERT_TRUE(SDL_SetJoystickVirtualAxis(j, device, step.value));
            Kelvo_BeginFrame();
            down = Kelvo_ControllerDigitalSourceDown(&c, &right, down);
            EXPECT_EQ(down, step.expected);
        }
    }
}

// Works on records filled in by hand and needs no session. That allows contradictions, such as a
// held button that is not present, which show whether the presence masks and counts are really
// consulted.
TEST(DigitalSource, Table)
{
    KelvoControllerState pad = {};
    pad.connected = 1;
    pad.kind = KELVO_CONTROLLER_GAMEPAD;
    // Bits 0 to 4 are set and bit 5 is clear. Axis 5 is nevertheless given full deflection below
    // and must read as not down.
    pad.gamepad_axes_present = 0x1F;  // no right trigger
    // Buttons 0 and 1 are present while 1 and 2 are held. Only button 1 is both, so only it may
    // read as down.
    pad.gamepad_buttons_present = 0x3;
    pad.gamepad_buttons_held = 0x6;
    pad.gamepad_axes[0] = 32767;
    pad.gamepad_axes[1] = -32768;
    pad.gamepad_axes[5] = 32767;
    KelvoControllerState stick = {};
    stick.connected = 1;
    stick.kind = KELVO_CONTROLLER_JOYSTICK;
    stick.axis_count = 2;
    stick.button_count = 3;
    stick.hat_count = 1;
    // Buttons 0 to 3 are set but the count is 3, so button 3 must be ignored.
    stick.raw_buttons_held = 0xF;
    stick.raw_axes[0] = -16384;
    stick.raw_axes[2] = 32767;  // beyond the axis count
    // Hat bits are up 1, right 2, down 4 and left 8, so a diagonal has two of them set and answers
    // to both directions.
    stick.hats[0] = 1 | 2;      // up-right
    stick.hats[1] = 4;          // beyond the hat count
    struct Case {
        const char *name;
        const KelvoControllerState *state;
        // An axis threshold counts only above 0 and up to 1; 0, 1.01 and NaN never engage. A hat
        // source names a single direction: 3 is refused although the hat reads exactly 1 | 2.
        KelvoDigitalSource source;
        // The state before the call, passed as the last argument. It matters in the centred axis
        // row: a held threshold of 0.05 lowered by 0.1 falls below zero, and an axis resting at 0
        // would otherwise stay down for good.
        int held, expected;
    } cases[] = {
        {"pad button held", &pad, {KELVO_DIGITAL_BUTTON, 1, 0, 0}, 0, 1},
        {"pad button not held", &pad, {KELVO_DIGITAL_BUTTON, 0, 0, 0}, 0, 0},
        {"pad button held but absent", &pad, {KELVO_DIGITAL_BUTTON, 2, 0, 0}, 0, 0},
        {"pad button past the table", &pad, {KELVO_DIGITAL_BUTTON, 200, 0, 0}, 0, 0},
        {"positive full scale", &pad, {KELVO_DIGITAL_AXIS_POSITIVE, 0, 0, 1.0f}, 0, 1},
        {"negative full scale", &pad, {KELVO_DIGITAL_AXIS_NEGATIVE, 1, 0, 1.0f}, 0, 1},
        {"positive of a negative axis", &pad, {KELVO_DIGITAL_AXIS_POSITIVE, 1, 0, 0.1f}, 0, 0},
        {"absent axis", &pad, {KELVO_DIGITAL_AXIS_POSITIVE, 5, 0, 0.5f}, 0, 0},
        {"axis past the table", &pad, {KELVO_DIGITAL_AXIS_POSITIVE, 6, 0, 0.5f}, 0, 0},
        {"threshold 0", &pad, {KELVO_DIGITAL_AXIS_POSITIVE, 0, 0, 0.0f}, 0, 0},
        {"threshold above 1", &pad, {KELVO_DIGITAL_AXIS_POSITIVE, 0, 0, 1.01f}, 0, 0},
        {"threshold NaN", &pad, {KELVO_DIGITAL_AXIS_POSITIVE, 0, 0, NAN}, 0, 0},
        {"centred axis with a lowered threshold of 0", &pad, {KELVO_DIGITAL_AXIS_POSITIVE, 2, 0, 0.05f}, 1, 0},
        {"pad hat", &pad, {KELVO_DIGITAL_HAT, 0, 1, 0}, 0, 0},
        {"stick button", &stick, {KELVO_DIGITAL_BUTTON, 2, 0, 0}, 0, 1},
        {"stick button past the count", &stick, {KELVO_DIGITAL_BUTTON, 3, 0, 0}, 0, 0},
        {"stick negative half", &stick, {KELVO_DIGITAL_AXIS_NEGATIVE, 0, 0, 0.5f}, 0, 1},
        {"stick axis past the count", &stick, {KELVO_DIGITAL_AXIS_POSITIVE, 2, 0, 0.5f}, 0, 0},
        {"hat up of up-right", &stick, {KELVO_DIGITAL_HAT, 0, 1, 0}, 0, 1},
        {"hat right of up-right", &stick, {KELVO_DIGITAL_HAT, 0, 2, 0}, 0, 1},
        {"hat down", &stick, {KELVO_DIGITAL_HAT, 0, 4, 0}, 0, 0},
        {"hat direction 3", &stick, {KELVO_DIGITAL_HAT, 0, 3, 0}, 0, 0},
        {"hat past the count", &stick, {KELVO_DIGITAL_HAT, 1, 4, 0}, 0, 0},
        {"unknown kind", &stick, {7, 0, 1, 0.5f}, 0, 0},
        {"no kind", &stick, {KELVO_DIGITAL_NONE, 0, 1, 0.5f}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Kelvo_ControllerDigitalSourceDown(c.state, &c.source, c.held), c.expected);
    }
    // The same source reads as down in the first row, so the zeros below can only come from the
    // null arguments and from the cleared connected flag.
    KelvoDigitalSource button = {KELVO_DIGITAL_BUTTON, 1, 0, 0};
    EXPECT_EQ(Kelvo_ControllerDigitalSourceDown(nullptr, &button, 0), 0);
    EXPECT_EQ(Kelvo_ControllerDigitalSourceDown(&pad, nullptr, 0), 0);
    pad.connected = 0;
    EXPECT_EQ(Kelvo_ControllerDigitalSourceDown(&pad, &button, 0), 0);
}

TEST(GamepadNames, TablesAndLooseComparison)
{
    // Each text is tried against both tables; axis 6 and button 26 mean that no name matched.
    // Case, spaces, hyphens and underscores are skipped, so "LEFT-SHOULDER" is button 9, but the
    // rest must match in full: "leftshoulderx" finds nothing.
    struct Case {
        const char *text;
        int axis, button;
    } cases[] = {
        {"leftx", 0, 26},         {"Right Trigger", 5, 26},
        {"right_trigger", 5, 26}, {"Left Shoulder", 6, 9},
        {"left_shoulder", 6, 9},  {"LEFT-SHOULDER", 6, 9},
        {"  dpad up ", 6, 11},    {"misc6", 6, 25},
        {"south", 6, 0},          {"", 6, 26},
        {"---", 6, 26},           {"leftshoulderx", 6, 26},
        {nullptr, 6, 26},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(Kelvo_GamepadAxisFromName(c.text), c.axis);
        EXPECT_EQ(Kelvo_GamepadButtonFromName(c.text), c.button);
    }
    // Turns each index into its name and back. Two entries that compare equal could not both
    // return their own index.
    for (int i = 0; i < KELVO_GAMEPAD_AXIS_COUNT; ++i)
        EXPECT_EQ(Kelvo_GamepadAxisFromName(Kelvo_GamepadAxisName(i)), i);
    for (int i = 0; i < KELVO_GAMEPAD_BUTTON_COUNT; ++i)
        EXPECT_EQ(Kelvo_GamepadButtonFromName(Kelvo_GamepadButtonName(i)), i);
    EXPECT_STREQ(Kelvo_GamepadAxisName(4), "lefttrigger");
    EXPECT_STREQ(Kelvo_GamepadButtonName(20), "touchpad");
    EXPECT_EQ(Kelvo_GamepadAxisName(6), nullptr);
    EXPECT_EQ(Kelvo_GamepadAxisName(-1), nullptr);
    EXPECT_EQ(Kelvo_GamepadButtonName(26), nullptr);
    // Null names nothing, so it does not even equal another null.
    EXPECT_EQ(Kelvo_GamepadNamesEqual(nullptr, nullptr), 0);
    EXPECT_EQ(Kelvo_GamepadNamesEqual("", "-_ "), 1);
    // SDL's own names agree with the table where SDL has one.
    EXPECT_STREQ(SDL_GetGamepadStringForAxis(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER), "righttrigger");
    EXPECT_STREQ(SDL_GetGamepadStringForButton(SDL_GAMEPAD_BUTTON_DPAD_LEFT), "dpleft");
}

TEST_F(ControllerTest, RumbleReachesTheDevice)
{
    RumbleSink sink;
    Device with, without;
    with.rumble = &sink;
    without.name = "No Rumble";
    SDL_JoystickID r = Attach(with), n = Attach(without);
    Kelvo_BeginFrame();
    EXPECT_EQ(Kelvo_ControllerHasRumble(r), 1);
    EXPECT_EQ(Kelvo_ControllerHasRumble(n), 0);
    // An id that belongs to no open controller answers 0, just like a device without rumble.
    EXPECT_EQ(Kelvo_ControllerHasRumble(777777), 0);

    // Created after the frame that opened the slots, so the lines about opening are not captured
    // and the checks for an empty log hold.
    LogCapture log;
    EXPECT_EQ(Kelvo_RumbleController(r, 1000, 2000, 100), 1);
    // Must hold before back() is used, which is undefined on an empty vector.
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.calls.back(), Call(1000, 2000));
    EXPECT_EQ(Kelvo_RumbleController(r, 65535, 0, 50), 1);
    EXPECT_EQ(sink.calls.back(), Call(65535, 0));

    // A stop, also one that names strengths with no duration, reaches the device as zeros.
    EXPECT_EQ(Kelvo_RumbleController(r, 3000, 0, 0), 1);
    EXPECT_EQ(sink.calls.back(), Call(0, 0));
    // Starts the motors again. The last recorded call is already (0, 0), so without a new rumble
    // in between the next stop could not be told from the previous one.
    EXPECT_EQ(Kelvo_RumbleController(r, 4000, 4000, 100), 1);
    EXPECT_EQ(Kelvo_RumbleController(r, 0, 0, 100), 1);
    EXPECT_EQ(sink.calls.back(), Call(0, 0));
    EXPECT_EQ(log.lines.size(), 0u);

    char line[128];
    EXPECT_EQ(Kelvo_RumbleController(n, 0, 0, 0), 0);
    EXPECT_EQ(log.lines.size(), 0u) << "a stop for a device without rumble is silent";
    EXPECT_EQ(Kelvo_RumbleController(n, 100, 100, 100), 0);
    snprintf(line, sizeof line, "kelvo.input: Rumble requested for unsupported controller id=%u", n);
    EXPECT_EQ(log.Count(line, SDL_LOG_PRIORITY_WARN), 1);
    // A stop for an unknown id fails without a word, while a real request for the same id, two
    // lines on, is logged.
    EXPECT_EQ(Kelvo_RumbleController(777777, 0, 0, 0), 0);
    EXPECT_EQ(log.Count("disconnected"), 0);
    EXPECT_EQ(Kelvo_RumbleController(777777, 1, 1, 1), 0);
    EXPECT_EQ(log.Count("kelvo.input: Rumble requested for disconnected controller id=777777", SDL_LOG_PRIORITY_WARN),
              1);

    // Closing a slot stops its rumble.
    EXPECT_EQ(Kelvo_RumbleController(r, 500, 600, 1000), 1);
    // Counted after the rumble has started, so any further call must come from the shutdown.
    size_t before = sink.calls.size();
    Kelvo_ControllersShutdown();
    ASSERT_GT(sink.calls.size(), before);
    EXPECT_EQ(sink.calls.back(), Call(0, 0));
    // The fixture's own handle still holds the joystick open in SDL, yet the request is refused:
    // what counts is an open controller slot.
    EXPECT_EQ(Kelvo_RumbleController(r, 500, 600, 1000), 0);
}

}  // namespace
