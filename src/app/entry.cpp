// The executable's entry. Where SDL has a main of its own (WinMain on Windows), SDL_main.h
// supplies it; elsewhere this hands control to SDL's application runner the same way.
#include <SDL3/SDL_main.h>

#include "host/main.h"

#if !defined(SDL_MAIN_AVAILABLE) && !defined(SDL_MAIN_NEEDED)
int main(int argc, char *argv[]) { return SDL_RunApp(argc, argv, SDL_main, nullptr); }
#endif
