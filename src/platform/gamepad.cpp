#include "platform/gamepad.h"

// Controllers are opened and mapped by the controller module; until then no slot is used.
void Kelvo_ControllersInit(void) {}
void Kelvo_ControllersShutdown(void) {}
void Kelvo_HandleControllerEvent(const SDL_Event *) {}
void Kelvo_UpdateControllers(KelvoInputState *) {}
