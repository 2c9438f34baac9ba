// The game's developer console: its entry points keep their shape and do nothing here.
#pragma once

void Console_RunAutoexec(void);
void Console_FreeMacros(void);
int Console_ApplyKeyMacro(int key_code);
void FlightConsole_DrawHistory(void);
void FlightConsole_DrawPrompt(void);
