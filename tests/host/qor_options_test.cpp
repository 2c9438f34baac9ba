/*
 * Checks the command-line switches, the fixed answers of the CD audio and console calls, and the
 * console variables. Results are read from globals that the calls write, so the tests plant known
 * values or seeds first where an old value could hide a missing write.
 */
#include <gtest/gtest.h>

#include "host/cd_audio.h"
#include "host/console.h"
#include "host/qor_options.h"
#include "host/runtime/random.h"
#include "mission/player.h"

namespace {

// Switches are found as lower-case substrings, so "xishostx" counts as ishost. Quoted text is
// skipped, up to the end if the quote is never closed, and the pieces around it do not join into a
// word. Each parse starts afresh: the skipintro row leaves nothing set for the next one.
TEST(GameSwitches, Table)
{
    const struct {
        const char *line;
        int wkey, multiregion, generate, nofullscreen, skipintro, ishost, isclient;
    } cases[] = {
        {nullptr, 0, 0, 0, 0, 0, 0, 0},
        {"", 0, 0, 0, 0, 0, 0, 0},
        {"SKIPINTRO WKEY", 0, 0, 0, 0, 0, 0, 0},
        {"skipintro", 0, 0, 0, 0, 1, 0, 0},
        {"nofullscreen", 0, 0, 0, 1, 0, 0, 0},
        {"nopageflip", 0, 0, 0, 1, 0, 0, 0},
        {"wkey multiregion generate", 1, 1, 1, 0, 0, 0, 0},
        {"xishostx", 0, 0, 0, 0, 0, 1, 0},
        {"isclient \"a=10.0.0.1\"", 0, 0, 0, 0, 0, 0, 1},
        // A quoted pilot or session name cannot turn a switch on.
        {"\"p=ishost skipintro\" isclient", 0, 0, 0, 0, 0, 0, 1},
        {"\"unterminated skipintro", 0, 0, 0, 0, 0, 0, 0},
        {"wk\"ey\"", 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line ? c.line : "(null)");
        // Cleared so that the two checks for 1 below prove that the parse sets both, even for a
        // null line.
        g_bmpSaveEnabled = g_noPageFlip = 0;
        EXPECT_EQ(QorOptions_ParseCommandLine(c.line), c.isclient);
        EXPECT_EQ(g_optWkey, c.wkey);
        EXPECT_EQ(g_optMultiRegion, c.multiregion);
        EXPECT_EQ(g_optGenerate, c.generate);
        EXPECT_EQ(g_optNoFullscreen, c.nofullscreen);
        EXPECT_EQ(g_optSkipIntro, c.skipintro);
        EXPECT_EQ(g_optIsHost, c.ishost);
        EXPECT_EQ(g_optIsClient, c.isclient);
        EXPECT_EQ(g_bmpSaveEnabled, 1);
        EXPECT_EQ(g_noPageFlip, 1);
    }
}

TEST(GameSwitches, ConsoleAndCdAudioKeepTheirShape)
{
    EXPECT_EQ(CDAudio_CloseDevice(), 0);
    EXPECT_EQ(CDAudio_SuspendPlayback(), 0);
    EXPECT_EQ(CDAudio_RequestResumePlayback(), 1);
    EXPECT_EQ(Console_ApplyKeyMacro(0x41), 0x41);
}

TEST(GameSwitches, ConsoleVariables)
{
    // Variables 0, 1 and 3 store any of these non-zero values as 1, while variable 2 keeps the
    // number itself.
    Console_SetVar(1, 0, 5);
    Console_SetVar(1, 1, 7);
    Console_SetVar(0, 2, -40);
    Console_SetVar(0, 3, 9);
    EXPECT_EQ(g_players[1].hud.leftDisplayShown, 1);
    EXPECT_EQ(g_players[1].hud.secondDisplayFlag, 1);
    EXPECT_EQ(g_tarnholdLaserGlowExtent, -40);
    EXPECT_EQ(g_padlockMouseLookInvertPitch, 1);
    Console_SetVar(99, 0, 1);  // no such player: nothing happens
    Console_SetVar(0, 5, 1);   // no such variable

    // Variable 4 steps the secondary generator for 2, 3 and 6 only.
    const struct {
        int32_t value;
        int steps;
    } cases[] = {{2, 1}, {3, 1}, {6, 1}, {1, 0}, {4, 0}};
    for (const auto &c : cases) {
        GameRand_SetSecondarySeed(77);
        // If the variable steps the generator, the next draw is the second after the seed. From 77
        // the draws are 4522, then 3363, so value 2 expects 3363 and value 1 expects 4522.
        uint32_t expected = c.steps ? (GameRand2(), GameRand2()) : GameRand2();
        GameRand_SetSecondarySeed(77);
        Console_SetVar(0, 4, c.value);
        EXPECT_EQ(GameRand2(), expected) << c.value;
    }
}

}  // namespace
