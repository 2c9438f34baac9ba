/*
 * Keeps the console's entry points callable: most do nothing, while Console_SetVar writes a few
 * game variables by number.
 */
#include "host/console.h"

#include "host/runtime/random.h"
#include "mission/player.h"

int32_t g_tarnholdLaserGlowExtent;
int32_t g_padlockMouseLookInvertPitch;

void Console_RunAutoexec(void) {}
void Console_FreeMacros(void) {}
// The key comes back unchanged, so callers go on to handle it as typed.
int Console_ApplyKeyMacro(int key_code) { return key_code; }
void FlightConsole_DrawHistory(void) {}
void FlightConsole_DrawPrompt(void) {}

void Console_SetVar(int32_t player, int32_t variable, int32_t value)
{
    // Variables 0 and 1 need a valid player and are dropped without one; 2 to 4 ignore the player.
    int valid_player = player >= 0 && player < MISSION_MAX_PLAYERS;
    switch (variable) {
        case 0:
            if (valid_player) g_players[player].hud.leftDisplayShown = value != 0;
            break;
        case 1:
            if (valid_player) g_players[player].hud.secondDisplayFlag = value != 0;
            break;
        case 2:
            g_tarnholdLaserGlowExtent = value;
            break;
        case 3:
            g_padlockMouseLookInvertPitch = value != 0;
            break;
        case 4:
            if (value == 2 || value == 3 || value == 6) GameRand2();
            break;
        default:
            break;
    }
}

int32_t g_consoleEnabled;
