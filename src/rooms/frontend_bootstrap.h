// The front end's first screens: the three intro movies, then a one-frame entry screen whose exit
// performs the boot loading before the concourse's first frame. They run once per program run,
// on the intro path only. Game thread only.
#pragma once

#include <stdint.h>

enum { FRONTEND_INTRO_MOVIES = 3 };
// "logofinal", "wpintro", "intro_final", in the order they play.
extern const char *const introMovies[FRONTEND_INTRO_MOVIES];
extern int32_t g_frontendBootstrapIntroIndex;  // the next movie, 0-2
extern int32_t g_frontendBootstrapIntroStarted;

// Start-up set-up of the intro path: no Escape close, clear colour 0, cursor hidden, no
// offscreen restore, fonts 10, 12 and 15; the intro starts again from its first movie. 0.
int FrontendBootstrap_InitMode(void);
// Update of the first screen: starts the next intro movie (the movie task then takes the frames
// until it ends); once all are done, or one was skipped, installs the entry screen. 0.
int FrontendBootstrap_RunIntroAndEnterConcourse(int32_t frame_counter);
// Update of the entry screen: installs the concourse, so its exit below runs after this frame. 0.
int FrontendBootstrap_EnterConcourse(int32_t frame_counter);
// Exit of the entry screen: ends the glyph fade and does the front end's boot loading.
void FrontendBootstrap_LoadResources(int32_t frame_counter);
