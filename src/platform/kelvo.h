// The platform record, start-up, shutdown, the quit flag and the fatal-error path.
// Everything in g_kelvo belongs to the main thread; only the mixer and the timers keep
// state of their own for other threads.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/gamepad.h"
#include "platform/input.h"
#include "platform/render_backend.h"
#include "platform/vfs.h"

struct SDL_Window;

// Start-up descriptor filled by the host. Texts are borrowed for the call; null means "not given".
struct KelvoInitDesc {
    const char *organisation;
    const char *application_name;        // default "kelvo"
    const char *asset_root;              // game-data folder when already known
    const char *resource_root_override;  // absolute; when empty, resource_folder is used
    const char *resource_folder;         // relative to the program's folder
    const char *shader_folder;           // relative to the program's folder; required
    const char *window_title;            // default "Kelvo"
    const void *icon_bmp;                // BMP image in memory, or null
    uint64_t icon_size;
    int32_t window_width, window_height;
    int32_t logical_width, logical_height;
    uint32_t presentation_mode;  // 1 keeps the logical aspect with bars, else stretch
    uint32_t has_clear_color;
    float clear_color[4];
};

struct KelvoPlatform {
    int32_t initialised;
    int32_t quit_requested;
    int32_t fatal_error;
    SDL_Window *window;
    KelvoRenderBackendState render;
    int32_t logical_width, logical_height;
    int32_t pending_aspect_num, pending_aspect_den;
    int32_t aspect_pending;
    int32_t presentation_width, presentation_height;
    int32_t relative_mouse_mode;
    int32_t presentation_mode;
    int32_t vsync_divisor;
    uint32_t display_id;
    double refresh_rate_hz;
    uint64_t next_two_refresh_deadline_us;
    float clear_color[4];
    KelvoInputState input;
    KelvoControllerSlot controllers[KELVO_CONTROLLER_SLOTS];
    uint64_t frame_start_us;
    KelvoVfs vfs;
    char application_name[128];
    char shader_folder[1024];
    char last_render_error[512];
    KelvoRenderDataStats render_stats;
    // Full screen that no window manager carried out (a display without one): the window is
    // borderless and covers the display instead, and goes back to this place and size after.
    int32_t borderless_fullscreen;
    int32_t windowed_x, windowed_y, windowed_width, windowed_height;
};

extern KelvoPlatform g_kelvo;

int Kelvo_Init(const KelvoInitDesc *desc);
// After a failed Kelvo_Init: why it failed, as a player can read it (1), or an empty text (0).
int Kelvo_InitFailureReason(char *out, size_t size);
void Kelvo_Shutdown(void);
void Kelvo_RequestQuit(void);
// Queues a quit event from any thread; 0 when the platform is not up or is shutting down.
int Kelvo_PushQuitFromAnyThread(void);
int Kelvo_QuitRequested(void);
int Kelvo_FatalErrorRequested(void);
KelvoVfs *Kelvo_GetVfs(void);
// Shows an error box only; neither logs nor sets a flag: callers that must stop do so.
int Kelvo_FatalError(const char *title, const char *text);
// Once per run: sets quit and fatal, logs "fatal: %s" at critical level, shows the box.
int Kelvo_RequestFatalError(const char *title, const char *text);
// Bounded copy; always terminates; a null source gives an empty text.
void Kelvo_CopyString(char *dest, size_t size, const char *src);
