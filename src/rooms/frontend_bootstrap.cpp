#include "rooms/frontend_bootstrap.h"

#include "frontend/frontend_cursor.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_screen.h"
#include "frontend/frontend_text.h"
#include "host/movie.h"
#include "rooms/concourse.h"

const char *const introMovies[FRONTEND_INTRO_MOVIES] = {"logofinal", "wpintro", "intro_final"};
int32_t g_frontendBootstrapIntroIndex;
int32_t g_frontendBootstrapIntroStarted;

int FrontendBootstrap_InitMode(void)
{
    FrontendDisplay_DisableEscapeClose();
    FrontendDisplay_SetSurfaceClearColor(0);
    FrontendCursor_Hide();
    FrontendDisplay_ClearPresentFrameReady();
    FrontendDisplay_DisableOffscreenRestore();
    FrontendText_LoadFont(10);
    FrontendText_LoadFont(12);
    FrontendText_LoadFont(15);
    g_frontendBootstrapIntroIndex = 0;
    g_frontendBootstrapIntroStarted = 0;
    return 0;
}

int FrontendBootstrap_RunIntroAndEnterConcourse(int32_t)
{
    if (!g_frontendBootstrapIntroStarted) {
        g_frontendBootstrapIntroStarted = 1;
        // The intro is a sequence of its own: a skip left over from an earlier movie must not end it.
        g_movieSkipRequested = 0;
        FrontendDisplay_UnlockBackBuffer();
        g_frontendBootstrapIntroIndex = 0;
    }
    // A skip of any movie ends the whole intro; a movie that does not start is passed over.
    while (!g_movieSkipRequested && g_frontendBootstrapIntroIndex >= 0 &&
           g_frontendBootstrapIntroIndex < FRONTEND_INTRO_MOVIES)
        if (Movie_Play(introMovies[g_frontendBootstrapIntroIndex++], 0)) return 0;
    g_frontendBootstrapIntroIndex = 0;
    FrontendDisplay_ClearBackBuffer();
    FrontendScreen_SetCallbacks(FrontendBootstrap_EnterConcourse, FrontendBootstrap_LoadResources);
    g_drawSurfacePtr = FrontendDisplay_LockBackBuffer();
    return 0;
}

int FrontendBootstrap_EnterConcourse(int32_t)
{
    // The toolkit's near black; its colour table is made only by the boot loading that follows.
    FrontendText_SetGlyphGradientBg(FrontendDisplay_PackRGB(30, 30, 30));
    FrontendScreen_SetCallbacks(Concourse_Update, Concourse_Exit);
    return 0;
}

void FrontendBootstrap_LoadResources(int32_t)
{
    FrontendText_ResetGlyphScratch();
    Frontend_LoadResources();
}
