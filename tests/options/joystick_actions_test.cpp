/*
 * Drives the joystick action dictionary, the rows that show a binding and the picker that changes
 * one, all through scripted frames of keyboard and mouse input. A test writes joystick.txt, loads
 * it into the global entry table, feeds its frames and checks the code that comes back. The picker
 * is called again after each frame with the same code variable until its return value reports the
 * close. What rows and picker can find depends on the dictionary loaded last, so the order of
 * loads within a test matters.
 */
#include "options/joystick_actions.h"

#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "frontend/frontend_input.h"
#include "frontend/frontend_screen.h"
#include "options/datapad_fixture.h"

namespace {

using velmora_test::At;
using velmora_test::FeedInput;
using velmora_test::InputFrame;

class JoystickActions : public velmora_test::DatapadFixture {
   protected:
    // A dictionary of `count` entries: entry i has code 100 + i (entry 0 code 0), name "Ai".
    void WriteDictionary(int count)
    {
        std::string text;
        // For i = 2 the line is "102 A2 action number 2": the code, the name up to the next space,
        // then the description.
        for (int i = 0; i < count; i++)
            text += std::to_string(i ? 100 + i : 0) + " A" + std::to_string(i) + " action number " + std::to_string(i) +
                    "\n";
        WriteGameFile("joystick.txt", text);
        // ASSERT returns from this helper alone; after a failed load the calling test still goes
        // on.
        ASSERT_EQ(Config_LoadJoystickActionDictionary(), 1);
    }
    static InputFrame Held(std::initializer_list<int> keys)
    {
        InputFrame f;
        f.keys_held = keys;
        return f;
    }
    // Runs the picker until it reports its close, one frame each; false after 20 frames.
    bool PickWith(int16_t *code, const std::vector<InputFrame> &frames)
    {
        // The first call only opens the picker: it returns 0 and raises the active flag. The calls
        // in the loop then step that same run.
        EXPECT_EQ(Config_RunJoystickActionPicker("Button 1", code), 0);
        EXPECT_EQ(g_configJoystickActionPickerRunActive, 1);
        for (size_t i = 0; i < 20; i++) {
            // Once the script is used up the picker gets empty frames, so a close that needs a
            // further frame can still arrive.
            Frame(i < frames.size() ? frames[i] : InputFrame{});
            if (Config_RunJoystickActionPicker("Button 1", code)) return true;
        }
        return false;
    }
};

TEST_F(JoystickActions, TheKeysOfThePickerGiveTheirCodesInOrderOfPrecedence)
{
    // The codes run in blocks: Alt with A to Z is 128 to 153, Alt with 0 follows at 154, Ctrl with
    // 0 to 9 is 261 to 270, F1 to F12 is 195 to 206, and Shift adds 12 to F1. In the row with both
    // the grave key and A held, grave wins.
    const struct {
        std::initializer_list<int> keys;
        int32_t code;
    } cases[] = {
        {{SDL_SCANCODE_LALT, SDL_SCANCODE_A}, 128},
        {{SDL_SCANCODE_RALT, SDL_SCANCODE_Z}, 153},
        {{SDL_SCANCODE_LALT, SDL_SCANCODE_0}, 154},
        {{SDL_SCANCODE_LALT, SDL_SCANCODE_GRAVE, SDL_SCANCODE_A}, 234},
        {{SDL_SCANCODE_LCTRL, SDL_SCANCODE_0}, 261},
        {{SDL_SCANCODE_RCTRL, SDL_SCANCODE_9}, 270},
        {{SDL_SCANCODE_F1}, 195},
        {{SDL_SCANCODE_F12}, 206},
        {{SDL_SCANCODE_LSHIFT, SDL_SCANCODE_F1}, 207},
        {{SDL_SCANCODE_LALT, SDL_SCANCODE_F1}, 0},  // Alt without its keys: the empty queue
        {{SDL_SCANCODE_UP, SDL_SCANCODE_INSERT}, 0},
        {{SDL_SCANCODE_LEFT}, 164},
        {{SDL_SCANCODE_RIGHT}, 165},
        {{SDL_SCANCODE_PAGEDOWN}, 173},
        {{SDL_SCANCODE_CAPSLOCK}, 177},
    };
    for (const auto &k : cases) {
        // The rows that expect 0 fall through to the character queue, so a character left there
        // would be read as their code.
        Keyboard_FlushCharBuffer();
        FeedInput(Held(k.keys));
        EXPECT_EQ(Config_ReadJoystickActionPickerKey(), k.code) << *k.keys.begin();
    }
    // With nothing held, the queued character.
    FeedInput(InputFrame{});
    Keyboard_FlushCharBuffer();
    Keyboard_EnqueueChar('x');
    EXPECT_EQ(Config_ReadJoystickActionPickerKey(), 'x');
}

TEST_F(JoystickActions, TheDictionaryKeepsItsFieldsInsideAndStopsAtOneHundredAndTwentyEight)
{
    // The long line has 7 characters before its 200 letters, 207 in all, well past the 127 that
    // are read.
    const std::string long_name(40, 'n'), long_line = "7 Long " + std::string(200, 'd');
    WriteGameFile("joystick.txt",
                  "0 None No action\n"
                  "5 Fire\n"
                  "9\n"
                  "12 " +
                      long_name + " a long name\n" + long_line +
                      "\n"
                      "33 Next after the long line\r\n");
    ASSERT_EQ(Config_LoadJoystickActionDictionary(), 1);
    // The unread tail of the long line has to be skipped; taken as a line of its own it would make
    // a seventh entry.
    ASSERT_EQ(g_joystickEntryCount, 6) << "a long line stays one entry";
    const JoystickActionEntry *e = g_joystickEntries;
    EXPECT_STREQ(e[0].name, "None");
    EXPECT_STREQ(e[0].description, "No action");
    EXPECT_EQ(e[1].code, 5);
    EXPECT_STREQ(e[1].name, "Fire");
    EXPECT_STREQ(e[1].description, "") << "a code and a name only";
    EXPECT_EQ(e[2].code, 9);
    EXPECT_STREQ(e[2].name, "") << "a line without a space";
    EXPECT_EQ(strlen(e[3].name), (size_t)JOYSTICK_ACTION_NAME_BYTES - 1) << "a long name is cut";
    EXPECT_STREQ(e[3].description, "a long name");
    EXPECT_EQ(e[4].code, 7);
    // The prefix "7 Long " takes 7 of the 127 characters, which leaves 120 for the description.
    EXPECT_EQ(strlen(e[4].description), (size_t)JOYSTICK_ACTION_LINE_CHARS - 7) << "the line is read to 127 characters";
    EXPECT_EQ(e[5].code, 33);
    EXPECT_STREQ(e[5].description, "after the long line") << "the line end goes";

    // The file has twelve lines more than the table holds. Loading still succeeds and stops at
    // index 127, whose code is 100 + 127.
    WriteDictionary(140);
    EXPECT_EQ(g_joystickEntryCount, JOYSTICK_ACTION_ENTRIES);
    EXPECT_EQ(g_joystickEntries[127].code, 227);
    // A missing file keeps the dictionary.
    remove((dir.path() + "/joystick.txt").c_str());
    // This load must fail before it clears anything, since the 128 entries of the load above are
    // still expected.
    EXPECT_EQ(Config_LoadJoystickActionDictionary(), 0);
    EXPECT_EQ(g_joystickEntryCount, JOYSTICK_ACTION_ENTRIES);
}

TEST_F(JoystickActions, ABindingRowShowsUnboundForEntryZeroAndForUnknownCodesAndKeepsThem)
{
    // The codes are 0, 101, 102 and 103, so 999 matches no entry and is shown like entry 0.
    WriteDictionary(4);
    const struct {
        int16_t code;
        const char *shown;
    } cases[] = {{0, "No text."}, {101, "A1: action number 1"}, {999, "No text."}};
    for (const auto &k : cases) {
        char text[200];
        Config_JoystickBindingText(k.code, text, sizeof text);
        // The unbound text is front-end string 303, "No text." without a string table.
        EXPECT_STREQ(text, k.shown) << k.code;
        int16_t code = k.code;
        int32_t y = 100, row = 0;
        uint8_t key = NAV_KEY_ENTER;
        // The cursor and the row counter are both 0, which makes this the row that Enter acts on.
        // The row then sets the key to 0, so it is used up.
        g_menuCursorRow = 0;
        FeedInput(InputFrame{});
        EXPECT_EQ(Config_DrawJoystickBindingRow(&code, "Button 1", &y, &row, &key, 40), 1) << "Enter activates";
        EXPECT_EQ(key, 0);
        EXPECT_EQ(code, k.code) << "the row never rewrites the code";
        // A drawn row moves y down by 20.
        EXPECT_EQ(y, 120);
    }
}

TEST_F(JoystickActions, ThePickerWritesWhatIsPickedAndEscapeWritesNothing)
{
    // The codes end at 159, so neither F1 (195) nor Left (164) can be found in this dictionary.
    WriteDictionary(60);
    Open();
    // Opening on entry 40's code shows entries 40 on with it highlighted.
    int16_t code = 140;
    ASSERT_TRUE(PickWith(&code, {InputFrame{}, Key(SDL_SCANCODE_ESCAPE)}));
    EXPECT_EQ(code, 140) << "Escape closes without a change";
    EXPECT_EQ(g_configJoystickActionPickerSelectedIndex, 40);
    EXPECT_EQ(g_configJoystickActionPickerRunActive, 0);
    // Keys whose codes are not in the dictionary (195, 164) are ignored and Up never picks.
    code = 101;
    ASSERT_TRUE(PickWith(&code, {InputFrame{}, Held({SDL_SCANCODE_F1}), Held({SDL_SCANCODE_LEFT}),
                                 Held({SDL_SCANCODE_UP}), Key(SDL_SCANCODE_ESCAPE)}));
    EXPECT_EQ(code, 101);
    // Now both keys have an entry, and the same F1 that was ignored above closes the picker with
    // its code.
    WriteGameFile("joystick.txt", "0 None No action\n195 Map The map\n164 Left Roll left\n");
    ASSERT_EQ(Config_LoadJoystickActionDictionary(), 1);
    code = 0;
    ASSERT_TRUE(PickWith(&code, {Held({SDL_SCANCODE_F1})}));
    EXPECT_EQ(code, 195) << "F1 picks its code";
    // A click on the third row picks its entry.
    code = 0;
    // The rows start at y 110 and are 15 apart, so y 140 is the third. With code 0 the list opens
    // at entry 0, which puts index 2, code 164, there.
    ASSERT_TRUE(PickWith(&code, {InputFrame{}, At(122, 110 + 15 * 2, 0, velmora_test::MOUSE_LEFT)}));
    EXPECT_EQ(code, 164);
}

}  // namespace
