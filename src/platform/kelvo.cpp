/*
 * Starts and stops the platform around the single record g_kelvo. Start-up runs SDL, the folders,
 * the window, the render backend, audio, controllers and the file system in that order; a failure
 * that ends it undoes the earlier steps and leaves a reason to be read afterwards. Shutdown takes
 * the parts down and zeroes the record, so a new start is possible. A quit is either a flag in the
 * record or an SDL event, and only the event route takes the lock.
 */
#include "platform/kelvo.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_timer.h>
#include <stdio.h>
#include <string.h>

#include <mutex>

#include "platform/audio.h"
#include "platform/dialog.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/time.h"
#include "platform/window.h"

// Another thread may ask for a quit while this one shuts SDL down; the lock keeps the two apart.
static std::mutex quit_push_lock;
// Kept apart from g_kelvo.initialised, which is read and written without the lock.
static int platform_up;  // under quit_push_lock

KelvoPlatform g_kelvo;

static const float default_clear_color[4] = {0.035f, 0.047f, 0.071f, 1.0f};

// Text that does not fit is cut at size - 1 bytes and still terminated; a null source gives an
// empty string.
void Kelvo_CopyString(char *dest, size_t size, const char *src)
{
    if (!dest || size == 0) return;
    snprintf(dest, size, "%s", src ? src : "");
}

// Why the last start failed, for the program's message box.
static char init_failure[1024];

// Returns 0 so that a failing start can return this call directly.
static int init_failed(const char *what, const char *detail)
{
    snprintf(init_failure, sizeof init_failure, "%s (%s)", what, detail && detail[0] ? detail : "no detail");
    return 0;
}

// The text is written either way, empty when no failure is recorded. The next start that gets past
// the initialised check clears it.
int Kelvo_InitFailureReason(char *out, size_t size)
{
    Kelvo_CopyString(out, size, init_failure);
    return init_failure[0] ? 1 : 0;
}

static int resolve_application_folder(const char *what, const char *relative, char *out, size_t size)
{
    if (Kelvo_ApplicationPath(relative, out, size)) return 1;
    Kelvo_LogError("kelvo", "could not resolve application-relative %s path: %s", what, SDL_GetError());
    return 0;
}

// While the platform is up, a further call returns 1 and ignores its description. A null
// description gets through the first steps but is refused at the shader folder.
int Kelvo_Init(const KelvoInitDesc *desc)
{
    if (g_kelvo.initialised) return 1;
    init_failure[0] = 0;

    // This also drops quit and fatal flags set before the start.
    memset(&g_kelvo, 0, sizeof g_kelvo);
    memcpy(g_kelvo.clear_color, default_clear_color, sizeof g_kelvo.clear_color);
    if (desc && desc->has_clear_color) memcpy(g_kelvo.clear_color, desc->clear_color, sizeof g_kelvo.clear_color);

    Kelvo_CopyString(g_kelvo.application_name, sizeof g_kelvo.application_name,
                     desc && desc->application_name ? desc->application_name : "kelvo");
    SDL_SetAppMetadata(g_kelvo.application_name, nullptr, nullptr);

    // Audio is started on its own later, so a machine without sound still starts. A busy display
    // server may refuse a connection for a moment ("x11 not available"): two more tries.
    const SDL_InitFlags flags = SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMEPAD;
    int started = SDL_Init(flags);
    for (int attempt = 1; !started && attempt < 3; ++attempt) {
        Kelvo_LogWarn("kelvo", "SDL_Init failed (%s); trying again", SDL_GetError());
        // Only the subsystems: a whole SDL_Quit would also drop the hints and SDL's copy of the
        // environment the next try must read.
        SDL_QuitSubSystem(flags);
        // The wait grows with the attempt: 100 ms before the second try, 200 ms before the third.
        SDL_Delay(100 * attempt);
        started = SDL_Init(flags);
    }
    if (!started) {
        Kelvo_LogError("kelvo", "SDL_Init failed: %s", SDL_GetError());
        return init_failed("no window can be opened: the video system did not start", SDL_GetError());
    }
    if (!desc || !desc->shader_folder || !desc->shader_folder[0]) {
        Kelvo_LogError("kelvo", "application-relative %s path is not configured", "shader");
        SDL_Quit();
        return init_failed("the program's shader folder is not configured", nullptr);
    }
    if (!resolve_application_folder("shader", desc->shader_folder, g_kelvo.shader_folder,
                                    sizeof g_kelvo.shader_folder)) {
        // The reason is recorded before SDL_Quit, while SDL's error text is still there to read.
        // The failures below keep the same order.
        init_failed("the program's shader folder could not be found", SDL_GetError());
        SDL_Quit();
        return 0;
    }

    KelvoInitDesc copy = *desc;
    char resource_folder[1024];
    // A given root override wins; the resource folder is resolved only without one.
    if ((!copy.resource_root_override || !copy.resource_root_override[0]) && copy.resource_folder &&
        copy.resource_folder[0]) {
        if (!resolve_application_folder("resource", copy.resource_folder, resource_folder, sizeof resource_folder)) {
            init_failed("the program's resource folder could not be found", SDL_GetError());
            SDL_Quit();
            return 0;
        }
        // This points into a local buffer, so the copy's path is valid only until this function
        // returns.
        copy.resource_root_override = resource_folder;
    }

    if (!Kelvo_WindowInit(&copy)) {
        init_failed("no window could be opened", SDL_GetError());
        SDL_Quit();
        return 0;
    }
    // Events are pumped between the slow steps because a system may treat a window as hung while
    // its messages go unread.
    SDL_PumpEvents();
    if (!Kelvo_RenderBackendInit()) {
        init_failed("no GPU driver could be started (the program draws through Vulkan)", g_kelvo.last_render_error);
        // The window already exists here, so it is closed before SDL goes down.
        Kelvo_WindowShutdown();
        SDL_Quit();
        return 0;
    }
    SDL_PumpEvents();
    if (!Kelvo_AudioInit()) Kelvo_LogWarn("kelvo", "audio subsystem unavailable; continuing without sound");
    SDL_PumpEvents();
    Kelvo_ControllersInit();
    SDL_PumpEvents();
    SDL_StartTextInput(g_kelvo.window);
    Kelvo_InitVfs(&copy);
    g_kelvo.input.focused = 1;
    // Stamped near the end, so the time spent starting up does not count towards the first frame.
    g_kelvo.frame_start_us = Kelvo_NowUs();
    g_kelvo.initialised = 1;
    {
        std::lock_guard<std::mutex> hold(quit_push_lock);
        platform_up = 1;
    }
    Kelvo_SetPresentationVsyncDivisor(1);
    return 1;
}

// The lock is held across the push, so a shutdown cannot reach SDL_Quit in the middle of it. Gives
// 0 when the platform is down or SDL did not queue the event.
int Kelvo_PushQuitFromAnyThread(void)
{
    std::lock_guard<std::mutex> hold(quit_push_lock);
    if (!platform_up) return 0;
    SDL_Event quit = {};
    quit.type = SDL_EVENT_QUIT;
    return SDL_PushEvent(&quit) ? 1 : 0;
}

// Does nothing unless a start was completed; a failed start has already cleaned up after itself.
void Kelvo_Shutdown(void)
{
    if (!g_kelvo.initialised) return;
    {
        std::lock_guard<std::mutex> hold(quit_push_lock);
        // This comes before any teardown: it waits for a push in progress and turns later ones
        // away.
        platform_up = 0;
    }
    Kelvo_AudioShutdown();
    // Needs the window, so it must stay ahead of the window's shutdown.
    SDL_StopTextInput(g_kelvo.window);
    Kelvo_ControllersShutdown();
    Kelvo_RenderBackendShutdown();
    Kelvo_WindowShutdown();
    KelvoVfs_DeinitInternal(&g_kelvo.vfs);
    SDL_Quit();
    // Clears initialised too, which lets Kelvo_Init run again; the quit and fatal flags read 0
    // from here on.
    memset(&g_kelvo, 0, sizeof g_kelvo);
}

void Kelvo_RequestQuit(void) { g_kelvo.quit_requested = 1; }
int Kelvo_QuitRequested(void) { return g_kelvo.quit_requested; }
int Kelvo_FatalErrorRequested(void) { return g_kelvo.fatal_error; }
KelvoVfs *Kelvo_GetVfs(void) { return &g_kelvo.vfs; }

int Kelvo_FatalError(const char *title, const char *text)
{
    static const KelvoMessageBoxButton ok_button = {0, "OK", 1, 1};
    // Where a log file is written (Windows' program has no console), the box says where to look.
    char with_log[4096];
    const char *log = Kelvo_LogFilePath();
    if (log[0]) {
        snprintf(with_log, sizeof with_log, "%s\n\nThe log of this run is %s", text ? text : "Fatal error", log);
        // The box reads this local buffer, so it has to stay alive until the call below returns.
        text = with_log;
    }
    KelvoMessageBoxDesc box = {KELVO_MESSAGEBOX_ERROR, title ? title : "Kelvo", text ? text : "Fatal error", &ok_button,
                               1};
    return Kelvo_ShowMessageBox(&box, nullptr);
}

// Only the first request shows a box; later ones return 1 at once. Both flags are set before the
// box opens, so a request made while it is showing does not open another.
int Kelvo_RequestFatalError(const char *title, const char *text)
{
    if (g_kelvo.fatal_error) return 1;
    g_kelvo.quit_requested = 1;
    g_kelvo.fatal_error = 1;
    Kelvo_LogCritical("kelvo", "fatal: %s", text ? text : "Fatal error");
    return Kelvo_FatalError(title, text);
}
