/*
 * Connects the host's loop to the game: it starts the game's data and tasks, runs one frame per
 * QorPort_Tick and shuts everything down again. Each tick gives the frame to a movie if one is
 * running, else to an active flight, else to the front end, and the wake delay follows the same
 * order. The movie and flight tasks are reached through a replaceable table of functions. The
 * focus, mouse capture and quit flags in `port` carry over from one tick to the next, and a
 * snapshot is committed once per tick after a successful QorPort_Init.
 */
#include "host/port.h"

#include <stdio.h>
#include <string.h>

#include "classic_render/renderer.h"
#include "flight/flight_display.h"
#include "flight/flight_input.h"
#include "frontend/frontend_display.h"
#include "gamedata/linez.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_texture.h"
#include "gamedata/pilot.h"
#include "gamedata/sprite_resource.h"
#include "gamedata/string_table.h"
#include "host/capture/snapshot_flight.h"
#include "host/capture/snapshot_sources.h"
#include "host/flight_task.h"
#include "host/frontend_task.h"
#include "host/movie_task.h"
#include "host/presentation.h"
#include "host/qor_options.h"
#include "host/runtime/file_io.h"
#include "host/runtime/host_clock.h"
#include "host/runtime/memory.h"
#include "host/snapshot/snapshot.h"
#include "legacy_api/config.h"
#include "legacy_api/ddraw.h"
#include "legacy_api/dinput.h"
#include "options/controller_mapping.h"
#include "options/controller_screens.h"
#include "options/force_feedback.h"
#include "options/game_config.h"
#include "options/input_bridge.h"
#include "options/joystick.h"
#include "options/modern_input_options.h"
#include "options/modern_video_options.h"
#include "options/mouse_flight.h"
#include "options/rumble_provider.h"
#include "options/winmm_joystick_provider.h"
#include "platform/input.h"
#include "platform/kelvo.h"
#include "platform/log.h"
#include "platform/vfs.h"
#include "rooms/flight_handover.h"
#include "rooms/frontend_net.h"
#include "rooms/rooms.h"

enum {
    PORT_COMMAND_LINE_BYTES = 1024,
    STRING_DATA_BYTES = 42000,
    MOUSE_LOOK_TOGGLE_KEY = 175,
};
// The longest time a repeated picture is held back: 1000000 microseconds, or one second.
static const uint64_t REPEATED_PICTURE_REFRESH_US = 1000000;

// had_focus is the focus as the front end last saw it, while ever_had_focus stays set until the
// next init or shutdown. A host_cursor_visible of -1 matches neither state, so the first request
// always reaches the host.
static struct {
    char command_line[PORT_COMMAND_LINE_BYTES];
    int32_t initialised;
    int32_t should_quit;
    int32_t had_focus;
    int32_t ever_had_focus;
    int32_t capture_suspended;
    int32_t host_cursor_visible;
    int32_t classic_flight_enabled;
    MemHandle string_data;
    int32_t only_waited;  // the last tick ran no frame: the front end's next one was not due
    uint64_t shown_us;    // host time of the last front-end frame that went to the screen
} port = {
    .command_line = {0},
    .initialised = 0,
    .should_quit = 0,
    .had_focus = 0,
    .ever_had_focus = 0,
    .capture_suspended = 0,
    .host_cursor_visible = -1,
    .classic_flight_enabled = 1,
    .string_data = 0,
    .only_waited = 0,
    .shown_us = 0,
};

char *g_cmdLine = port.command_line;

static const QorPortTaskOps game_tasks = {
    .movie_reap_finished = QorMovieTask_ReapFinished,
    .movie_is_active = QorMovieTask_IsActive,
    .movie_tick = QorMovieTask_Tick,
    .movie_paused_frame = QorMovieTask_PausedFrame,
    .movie_next_wake_delay_us = QorMovieTask_NextWakeDelayUs,
    .movie_shutdown = QorMovieTask_Shutdown,
    .flight_is_active = QorFlightTask_IsActive,
    .flight_tick = QorFlightTask_Tick,
    .flight_is_complete = QorFlightTask_IsComplete,
    .flight_shutdown = QorFlightTask_Shutdown,
    .flight_next_wake_delay_us = QorFlightTask_NextWakeDelayUs,
    .flight_modal_active = FlightDisplay_IsFrontendModalActive,
    .flight_pump_modal = FlightDisplay_PumpFrontendModal,
    .flight_modal_wake_delay_us = FlightDisplay_GetFrontendModalWakeDelayUs,
    .flight_loading_attached = FlightLoading_AreFrontendSurfacesAttached,
    .set_classic_flight_suppressed = KelvoDx5_SetClassicFlightRenderingSuppressed,
    .end_classic_frame = KelvoDx5_EndFrame,
};
// Calls to the movie and flight tasks go through this pointer, so the tick's decisions can run
// against another table. It is not meant to be null: QorPort_SetTaskOps puts the game's table back
// for a null argument.
static const QorPortTaskOps *tasks = &game_tasks;

void QorPort_SetTaskOps(const QorPortTaskOps *ops) { tasks = ops ? ops : &game_tasks; }

// Has to be called before QorPort_Init, which parses the text. It is copied, cut at 1023
// characters, and null counts as empty.
void QorPort_SetCommandLine(const char *command_line)
{
    Kelvo_CopyString(port.command_line, sizeof port.command_line, command_line ? command_line : "");
    g_cmdLine = port.command_line;
}

// A front-end screen on the flight's larger surfaces (the loading screen, an options screen in
// flight) is a 640 x 480 picture in their middle: it is shown as large as every other front-end
// screen, and the surface's empty margins fall outside the frame.
KelvoRect QorPort_Dx5PresentationRect(void *, int32_t width, int32_t height)
{
    const KelvoRect s = QorPresentation_ClassicSafeFrame();
    const int centred = g_presentBlitX > 0 || g_presentBlitY > 0;
    // Without a blit offset, or on a surface smaller than the front end's screen, the whole
    // surface simply fills the safe frame.
    if (!centred || width < FRONTEND_SCREEN_WIDTH || height < FRONTEND_SCREEN_HEIGHT) return s;
    KelvoRect r;
    // A 1024 x 768 surface with its picture at 192, 144 and a safe frame of 1280 x 960 at 0, 0
    // gives 2048 x 1536 at -384, -288. The picture is doubled and its corner lands at -384 + 2 *
    // 192 = 0. The products are made in 64 bits so that large sizes do not overflow.
    r.w = (int32_t)((int64_t)s.w * width / FRONTEND_SCREEN_WIDTH);
    r.h = (int32_t)((int64_t)s.h * height / FRONTEND_SCREEN_HEIGHT);
    r.x = s.x - (int32_t)((int64_t)s.w * g_presentBlitX / FRONTEND_SCREEN_WIDTH);
    r.y = s.y - (int32_t)((int64_t)s.h * g_presentBlitY / FRONTEND_SCREEN_HEIGHT);
    return r;
}

int QorPort_Dx5Presented(void *, int32_t width, int32_t height)
{
    // The corners are inclusive, so a 640 x 480 surface is reported as 0, 0 to 639, 479.
    QorSnapshot_EmitSurfaceEvent(QOR_SURFACE_PRESENTED, 0, 0, width - 1, height - 1);
    return 0;
}

static void free_loaded_data(void)
{
    Linez_FreeDict();
    SpriteResource_FreeGroups();
}

void QorPort_FormatFileFailure(char *error, size_t error_size, const char *file, const char *what)
{
    if (!error || !error_size) return;
    const char *root = KelvoVfs_GetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA);
    snprintf(error, error_size, "The game file \"%s\" %s.\nGame data: %s", file, what, root ? root : "");
}

// Always returns 0, so QorPort_Init can return it directly. A null reason keeps the message that
// the failing part has already written.
static int fail_init(char *error, size_t error_size, const char *reason)
{
    if (error && error_size && reason) Kelvo_CopyString(error, error_size, reason);
    // A front end that failed has released its own part; the port's part goes here.
    if (port.string_data) Memory_FreeHandle("STRINGDATA", port.string_data);
    port.string_data = 0;
    free_loaded_data();
    return 0;
}

// Missing sprites or a missing dictionary only give a warning; the string buffer, the string table
// and the front end are required. `error` may be null.
int QorPort_Init(char *error, size_t error_size)
{
    if (error && error_size) error[0] = 0;
    KelvoDx5Config config = {
        .context = nullptr, .presentation_rect = QorPort_Dx5PresentationRect, .present = QorPort_Dx5Presented};
    KelvoDx5_Configure(&config);
    QorWinmmJoystick_RegisterSource();
    QorRumble_RegisterProvider();
    QorTime_Reset();
    QorSnapshotCapture_InstallSources();
    // Set before the first game file is loaded below, as the file layer reads through it.
    File_SetVfs(Kelvo_GetVfs());
    // Zero means success here and for StringTable_LoadGameStrings, while Linez_LoadDict and
    // QorFrontendTask_Init return zero for failure.
    if (SpriteResource_LoadCatalog("Resdata.txt") != 0)
        Kelvo_LogWarn("qor.assets", "Failed to load required sprite catalog 'Resdata.txt'");
    // Without the dictionary every text shows its own fallback words; the game still runs.
    if (!Linez_LoadDict("qor.tab"))
        Kelvo_LogWarn("qor.assets", "Failed to load the dictionary 'qor.tab'; texts show their fallback words");
    port.string_data = Memory_AllocHandle("STRINGDATA", STRING_DATA_BYTES);
    if (!port.string_data) {
        Kelvo_LogError("qor.assets", "Failed to allocate initial game string data buffer");
        return fail_init(error, error_size, "There is not enough memory for the game's texts.");
    }
    char reason[512];
    if (StringTable_LoadGameStrings(reason, sizeof reason) != 0) {
        Kelvo_LogError("qor.assets", "Failed to load game string table 'strings.txt'");
        char text[1024];
        QorPort_FormatFileFailure(text, sizeof text, "strings.txt", reason);
        return fail_init(error, error_size, text);
    }
    sw3d_InitSceneBuffers();
    D3DInfo_InitPool();
    Renderer_InitFrontendHardwareSettings();
    g_flightRenderToFrontend = 1;
    QorOptions_ParseCommandLine(g_cmdLine);
    if (!QorFrontendTask_Init(error, error_size)) return fail_init(nullptr, 0, nullptr);
    // Set only after every required part has started. Until then QorPort_Tick runs no task's frame
    // and QorPort_Shutdown does not save the persistent state.
    port.initialised = 1;
    port.should_quit = 0;
    // Starting with the focus assumed and ever_had_focus clear lets the front end run in a window
    // that has not been activated yet, instead of pausing at once.
    port.had_focus = 1;
    port.ever_had_focus = 0;
    port.classic_flight_enabled = 1;
    return 1;
}

// Classic rendering is held back only in a flight without a modal screen; a modal is drawn by the
// front end and has to stay visible whatever the setting.
static void apply_classic_flight_suppression(void)
{
    int suppress = tasks->flight_is_active() && !tasks->flight_modal_active() && !port.classic_flight_enabled;
    tasks->set_classic_flight_suppressed(suppress);
}

static void set_host_cursor(int visible)
{
    // The host is told only about changes, so this can be called on every frame.
    if (port.host_cursor_visible == visible) return;
    port.host_cursor_visible = visible;
    Kelvo_SetHostCursorVisible(visible);
}

static void release_mouse(int cursor_visible)
{
    Kelvo_SetRelativeMouseMode(0);
    set_host_cursor(cursor_visible);
}

static void advance_clock(uint64_t frame_time_us)
{
    // The clock takes a signed 32-bit step, so a longer frame is cut to 2147483647 microseconds,
    // about 36 minutes, instead of turning negative.
    QorTime_AdvanceHostClock(frame_time_us > 0x7FFFFFFF ? 0x7FFFFFFF : (int32_t)frame_time_us);
}

// Runs when another controller has been selected. The devices are set up anew before detection, so
// that a running flight asks the new selection whether a joystick is there.
static void reconfigure_controller(void)
{
    QorModernControllerOptionsScreen_ResetCapture();
    Joystick_ReinitializeDevices();
    if (tasks->flight_is_active()) {
        g_joystickDetectResultWord = Input_DetectActiveJoystick();
        g_joystickEnabled = g_joystickDetectResultWord != 0;
    }
    QorControllerMapping_CopySelectedActions(g_gameConfig.button_actions);
    ForceFeedback_Reconfigure();
}

static void decide_mouse_capture(const KelvoInputState *in)
{
    // After the mouse was released by hand, a button press inside the canvas of a focused window
    // takes it back.
    if (port.capture_suspended && in && in->focused && in->mouse_in_canvas && in->buttons_pressed) {
        port.capture_suspended = 0;
        Kelvo_LogInfo("qor", "mouse captured");
    }
    if (in && in->focused && !port.capture_suspended) {
        Kelvo_SetRelativeMouseMode(1);
        set_host_cursor(0);
    } else {
        // Without focus, or while capture is suspended, the system gets its pointer back and shows
        // it.
        release_mouse(1);
    }
}

// 1 when the frame is finished here (a modal screen kept it and committed the snapshot).
static int flight_frame(const KelvoInputState *in, uint64_t frame_time_us)
{
    QorSnapshot_SetSceneKind(QOR_SCENE_FLIGHT);
    KelvoCompat_Update(0);
    QorMouseFlight_Pump();
    if (tasks->flight_modal_active()) {
        release_mouse(0);
        QorInputBridge_UpdateFrontend(in);
        advance_clock(frame_time_us);
        QorFrontendTask_ServiceFrameSystems();
        // Zero means that the modal screen keeps the frame. The snapshot is committed here and the
        // 1 tells QorPort_Tick not to commit it again. Any other result falls through, and the
        // flight ticks in this same frame.
        if (tasks->flight_pump_modal() == 0) {
            QorSnapshot_SetSceneKind(QOR_SCENE_FLIGHT_MODAL);
            FrontendDisplay_ClearPresentFrameReady();
            QorSnapshot_Commit();
            return 1;
        }
    } else {
        decide_mouse_capture(in);
        advance_clock(frame_time_us);
    }
    tasks->flight_tick();
    if (tasks->flight_is_complete()) {
        int result = tasks->flight_shutdown();
        // Repeated after the shutdown, because the flight was still active when the tick first
        // decided and the front end's next picture must not be suppressed.
        apply_classic_flight_suppression();
        FrontendFlight_CompleteLaunchSession(result);
        // A flight result of 2 ends the whole program, not just the flight.
        if (result == 2) port.should_quit = 1;
    } else if (tasks->flight_modal_active()) {
        // The flight's own tick may have opened a modal screen, so the scene is classified again
        // here.
        QorSnapshot_SetSceneKind(QOR_SCENE_FLIGHT_MODAL);
        FrontendDisplay_ClearPresentFrameReady();
    } else if (tasks->flight_loading_attached()) {
        QorSnapshot_SetSceneKind(QOR_SCENE_FLIGHT_LOADING);
        FrontendDisplay_ClearPresentFrameReady();
    } else {
        // Only a plain flight frame is captured as a flight; modal and loading screens are marked
        // by their scene kind instead.
        QorSnapshot_CaptureFlight();
    }
    return 0;
}

static void frontend_frame(const KelvoInputState *in, uint64_t frame_time_us)
{
    release_mouse(0);
    // A release of the mouse does not last beyond the flight, so the next one starts with the
    // mouse captured.
    port.capture_suspended = 0;
    QorInputBridge_UpdateFrontend(in);
    if (in && !in->focused && port.ever_had_focus) {
        // The pause is sent once, on the change of focus. The return below also skips the clock,
        // so the front end's time stands still while it is in the background.
        if (port.had_focus) QorFrontendTask_Pause();
        port.had_focus = 0;
        return;
    }
    if (!port.had_focus) FrontendDisplay_SetReactivatedFlag(1);
    port.had_focus = 1;
    advance_clock(frame_time_us);
    QorSnapshot_SetSceneKind(QOR_SCENE_FRONTEND);
    QorFrontendTask_Tick();
    // A frame that shows the very picture already on screen is not shown again (a resting
    // screen would cost a full-size present every frame), except once in a while, so a window
    // that lost its contents gets them back.
    const uint64_t now = QorTime_GetElapsedUs();
    const int repeated = g_qorFrontendFrameRan && KelvoDx5_LastPresentRepeatedPicture() &&
                         now - port.shown_us < REPEATED_PICTURE_REFRESH_US;
    // A pending launch counts as work even when the picture repeats, so the host is not told that
    // this tick only waited.
    port.only_waited = (!g_qorFrontendFrameRan || repeated) && !FrontendFlight_HasPendingLaunch();
    // Repeats held back do not move this time. A picture shown at 5.0 s is held back at 5.4 s and
    // goes out again at 6.0 s, when the difference is no longer below the limit.
    if (g_qorFrontendFrameRan && !port.only_waited) port.shown_us = now;
    // Started after the front end's tick, so the flight gets its first frame from the next
    // QorPort_Tick.
    if (FrontendFlight_HasPendingLaunch()) FrontendFlight_BeginPendingLaunch();
}

void QorPort_Tick(uint64_t frame_time_us)
{
    tasks->movie_reap_finished();
    // Remembered for the whole tick, because a movie can end or begin inside it. One that ends
    // here may have submitted its last picture, and the test at the end keeps the classic frame
    // from being submitted as well.
    int movie_at_entry = tasks->movie_is_active();
    port.only_waited = 0;
    if (port.initialised) {
        if (QorControllerMapping_ConsumeSelectionChange()) reconfigure_controller();
        apply_classic_flight_suppression();
        const KelvoInputState *in = Kelvo_InputSnapshot();
        if (in && in->focused) port.ever_had_focus = 1;
        QorSnapshot_BeginTick();
        int committed = 0;
        if (movie_at_entry) {
            release_mouse(0);
            QorInputBridge_UpdateFrontend(in);
            advance_clock(frame_time_us);
            QorSnapshot_SetSceneKind(QOR_SCENE_MOVIE);
            tasks->movie_tick();
        } else if (tasks->flight_is_active()) {
            committed = flight_frame(in, frame_time_us);
        } else {
            frontend_frame(in, frame_time_us);
        }
        // A modal screen in flight may have committed already; the other paths rely on this call.
        if (!committed) QorSnapshot_Commit();
    }
    // The classic frame is also left out when the front end or a flight has just started a movie.
    // Before the port is initialised this is the only work done for a frame.
    if (!movie_at_entry && !tasks->movie_is_active()) tasks->end_classic_frame();
}

// Puts a picture on screen without advancing the clock or ticking a task. A running movie shows
// its own picture in place of the classic frame.
void QorPort_PausedFrame(void)
{
    apply_classic_flight_suppression();
    if (tasks->flight_is_active()) KelvoCompat_Update(1);
    tasks->movie_reap_finished();
    if (tasks->movie_is_active()) {
        tasks->movie_paused_frame();
        return;
    }
    tasks->end_classic_frame();
}

int QorPort_ShouldQuit(void)
{
    return port.should_quit || File_HasFatalError() || QorFrontendTask_ShouldQuit() ? 1 : 0;
}

// A fatal code the system would report as success (its low byte 0) still ends as a failure.
int QorPort_GetExitCode(void) { return File_HasFatalError() ? File_ExitCodeForFatal(File_GetFatalExitCode()) : 0; }

// Asks whichever task the next tick will run, in the same order as QorPort_Tick. A pending launch
// returns 0, so the flight starts without a wait.
uint64_t QorPort_NextWakeDelayUs(void)
{
    if (tasks->movie_is_active()) return tasks->movie_next_wake_delay_us();
    if (tasks->flight_is_active())
        return tasks->flight_modal_active() ? tasks->flight_modal_wake_delay_us() : tasks->flight_next_wake_delay_us();
    if (FrontendFlight_HasPendingLaunch()) return 0;
    return QorFrontendTask_NextWakeDelayUs();
}

// Returns 1 when a flight without a modal screen took the request, even if the key stack was full
// and the key was dropped; 0 means that the request did not apply.
int QorPort_QueueMouseLookToggle(void)
{
    if (!tasks->flight_is_active() || tasks->flight_modal_active()) return 0;
    if (g_injectedKeyCount >= FLIGHT_INJECTED_KEY_STACK) {
        Kelvo_LogWarn("qor", "could not queue cockpit mouse-look toggle: flight key stack is full");
        return 1;
    }
    g_injectedKeyStack[g_injectedKeyCount++] = MOUSE_LOOK_TOGGLE_KEY;
    return 1;
}

// Only flips the flag; the next flight frame without a modal screen applies it to the mouse and
// the cursor.
void QorPort_ToggleMouseCapture(void)
{
    port.capture_suspended = !port.capture_suspended;
    Kelvo_LogInfo("qor", "%s", port.capture_suspended ? "mouse released to OS" : "mouse captured");
}

// Only the front end pauses this way. A movie handles focus itself, and a flight goes on ticking.
int QorPort_IsPaused(void)
{
    if (!port.initialised || tasks->movie_is_active() || tasks->flight_is_active()) return 0;
    return !port.had_focus && port.ever_had_focus;
}

int QorPort_IsMouseCaptureSuspended(void) { return port.capture_suspended; }
int QorPort_OnlyWaited(void) { return port.only_waited; }
int QorPort_EverHadFocus(void) { return port.ever_had_focus; }
void QorPort_SetClassicFlightRenderingEnabled(int enabled) { port.classic_flight_enabled = enabled != 0; }
int QorPort_ClassicFlightRenderingEnabled(void) { return port.classic_flight_enabled; }
void QorPort_SubmitRetainedClassicFrame(void) { KelvoDx5_ForceSubmitRetainedFrame(); }
uint64_t QorPort_GetClassicFlightFrameSerial(void) { return KelvoDx5_GetClassicFlightFrameSerial(); }

void QorPort_Shutdown(void)
{
    // The mouse goes back to the system first, so it is free while the rest is being released.
    Kelvo_SetRelativeMouseMode(0);
    set_host_cursor(1);
    QorModernVideoOptions_Flush();
    QorModernInputOptions_Flush();
    // A flight still running is ended before the movie, the front end and the surfaces go. Its
    // result is not used, since no front-end frame follows.
    if (tasks->flight_is_active()) tasks->flight_shutdown();
    tasks->movie_shutdown();
    // Every way out keeps what the datapad's "Exit The Game" keeps: closing the window or a
    // SIGTERM (SDL's quit event) ends here too, so the next start knows the current pilot.
    if (port.initialised) Frontend_SavePersistentState();
    QorFrontendTask_Shutdown();
    // The surfaces are freed while the layer they were made on still exists, so KelvoDx5_Shutdown
    // has to stay behind both calls.
    FlightDisplay_FreeSurfaces();
    FrontendDisplay_FreeSurfaces();
    KelvoDx5_Shutdown();
    if (port.string_data) Memory_FreeHandle("STRINGDATA", port.string_data);
    // Cleared so that a second shutdown, or one after a failed init, does not free the handle
    // twice.
    port.string_data = 0;
    free_loaded_data();
    port.initialised = 0;
    port.should_quit = 0;
    port.had_focus = 0;
    port.ever_had_focus = 0;
    port.classic_flight_enabled = 1;
}
