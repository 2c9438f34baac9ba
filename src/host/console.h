// The game's developer console: its entry points keep their shape and do nothing here.
#pragma once

#include <stdint.h>

void Console_RunAutoexec(void);
void Console_FreeMacros(void);
int Console_ApplyKeyMacro(int key_code);
void FlightConsole_DrawHistory(void);
void FlightConsole_DrawPrompt(void);

// Battle-station laser glow extent and padlock mouse-look pitch inversion, settable from the console.
extern int32_t g_tarnholdLaserGlowExtent;
extern int32_t g_padlockMouseLookInvertPitch;
// Sets one game variable of a player (0 left display shown, 1 second display flag, 2 laser glow
// extent, 3 padlock pitch inversion, 4 steps the secondary random generator for 2, 3 or 6).
void Console_SetVar(int32_t player, int32_t variable, int32_t value);

// The console switch: while set, the console MFD page takes the flight's keys unchanged.
extern int32_t g_consoleEnabled;
