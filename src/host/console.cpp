#include "host/console.h"

void Console_RunAutoexec(void) {}
void Console_FreeMacros(void) {}
int Console_ApplyKeyMacro(int key_code) { return key_code; }
void FlightConsole_DrawHistory(void) {}
void FlightConsole_DrawPrompt(void) {}
