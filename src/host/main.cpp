/*
 * Turns the command line into launch options, brings the platform, settings, game data, renderer
 * and game up in that order, then runs the frame loop until something asks to quit. SDL_main
 * parses and hands over to run_program, where a failed step reports its reason and shuts down what
 * was already started. The loaded settings sit in the static host_config, which the start-up
 * helpers read, so loading has to come before them. The loop reaches the platform through a
 * replaceable table of frame calls and keeps its pause and drawing state in one LoopState.
 */
#include "host/main.h"

#include <SDL3/SDL_scancode.h>
#include <stdio.h>
#include <string.h>

#include "ai/pai_report.h"
#include "flight/flight.h"
#include "flight/flight_actions.h"
#include "gamedata/model/model_type.h"
#include "host/flight_task.h"
#include "host/host_config.h"
#include "host/modern_flight_timing.h"
#include "host/port.h"
#include "host/presentation.h"
#include "host/setup.h"
#include "host/window_icon.h"
#include "options/controller_mapping.h"
#include "options/game_config.h"
#include "options/modern_input_options.h"
#include "options/modern_video_options.h"
#include "options/mouse_flight.h"
#include "platform/audio.h"
#include "platform/events.h"
#include "platform/input.h"
#include "platform/kelvo.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/render_backend.h"
#include "platform/time.h"
#include "platform/window.h"
#include "remaster/ui/qor_remaster.h"

// ---- Launch options -------------------------------------------------------------------------

const char g_qorLaunchUsage[] =
    "usage: velmora [--game-data <folder>] [--resource-root <folder>] [game words...] [-- words...]\n"
    "  --game-data <folder>      the game's installed data folder (remembered for later starts)\n"
    "  --resource-root <folder>  the program's resources from this folder\n"
    "  --help                    print this usage and exit\n"
    "Every other word, and every word after \"--\", goes to the game (for example skipintro,\n"
    "nofullscreen).\n";

// The size check counts the blank and the closing zero: with 1019 characters stored, a
// three-letter word needs 1019 + 1 + 3 + 1 = 1024 bytes and just fits, while with 1020 it is
// refused. A refused word leaves the line as it was.
static int append_game_word(QorLaunchOptions *options, const char *word, char *error, size_t error_size)
{
    size_t used = strlen(options->command_line);
    size_t separator = used ? 1 : 0;
    if (used + separator + strlen(word) + 1 > sizeof options->command_line) {
        Kelvo_CopyString(error, error_size, "Velmora command line is too long");
        return 0;
    }
    if (separator) options->command_line[used++] = ' ';
    // The copied length includes the closing zero, which the strlen of the next call depends on.
    memcpy(options->command_line + used, word, strlen(word) + 1);
    return 1;
}

// Rejects a missing, empty or overlong path instead of cutting it short; a 1024-byte field takes
// at most 1023 characters.
static int store_folder(const char *option, const char *value, char *field, size_t field_size, char *error,
                        size_t error_size)
{
    if (!value || !value[0]) {
        snprintf(error, error_size, "%s requires a non-empty path", option);
        return 0;
    }
    if (strlen(value) >= field_size) {
        snprintf(error, error_size, "%s path is too long", option);
        return 0;
    }
    Kelvo_CopyString(field, field_size, value);
    return 1;
}

// Matches "--name" alone (1, value is the next argument) or "--name=value" (2).
static int match_folder_option(const char *arg, const char *name, const char **joined_value)
{
    // The character after the name decides. For "--game-data" n is 11, so "--game-data=x" has '='
    // at index 11 and yields "x", while "--game-database" has 'b' there, returns 0 and ends up as
    // a word for the game.
    size_t n = strlen(name);
    if (strncmp(arg, name, n) != 0) return 0;
    if (arg[n] == 0) return 1;
    if (arg[n] == '=') {
        *joined_value = arg + n + 1;
        return 2;
    }
    return 0;
}

int QorLaunchOptions_Parse(int argc, char **argv, QorLaunchOptions *options, char *error, size_t error_size)
{
    if (!options) {
        Kelvo_CopyString(error, error_size, "invalid launch options");
        return 0;
    }
    // Zeroing makes both folders and the command line empty strings, which is how later code sees
    // that an option was not given.
    memset(options, 0, sizeof *options);
    int pass_through = 0;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i] ? argv[i] : "";
        // Tested before anything else, so after the first "--" even "--help" or a second "--" goes
        // to the game.
        if (pass_through) {
            if (!append_game_word(options, arg, error, error_size)) return 0;
            continue;
        }
        if (strcmp(arg, "--") == 0) {
            pass_through = 1;
            continue;
        }
        if (strcmp(arg, "--help") == 0) {
            // Parsing goes on after this, so a bad option later in the line still fails the call
            // and the usage is not printed.
            options->show_usage = 1;
            continue;
        }
        // Each entry pairs an option with the offset of its field, so one loop fills either. Both
        // fields must stay 1024 bytes long, because that size is passed to store_folder as a plain
        // number.
        static const struct {
            const char *name;
            size_t offset;
        } folder_options[] = {
            {"--game-data", offsetof(QorLaunchOptions, game_data)},
            {"--resource-root", offsetof(QorLaunchOptions, resource_root)},
        };
        int handled = 0;
        for (const auto &opt : folder_options) {
            const char *value = nullptr;
            int form = match_folder_option(arg, opt.name, &value);
            if (!form) continue;
            if (form == 1) {
                if (i + 1 >= argc) {
                    snprintf(error, error_size, "%s requires a path", opt.name);
                    return 0;
                }
                // The next argument is consumed whatever it looks like: "--game-data --help"
                // stores "--help" as the folder. If an option is repeated, the last value wins.
                value = argv[++i];
            }
            if (!store_folder(opt.name, value, (char *)options + opt.offset, 1024, error, error_size)) return 0;
            handled = 1;
            break;
        }
        // Unknown options are not errors here; they are passed on as game words, and only a full
        // command line makes this fail.
        if (!handled && !append_game_word(options, arg, error, error_size)) return 0;
    }
    return 1;
}

// ---- Modern option callbacks ----------------------------------------------------------------

static void apply_modern_video_options(const QorModernVideoOptions *options)
{
    if (!options) return;
    // Window mode 1 is fullscreen; any other value is treated as windowed.
    Kelvo_SetFullscreen(options->window_mode == 1);
    QorRemaster_SetVideoOptions(options);
}

static int persist_modern_video_options(const QorModernVideoOptions *options, char *error, size_t error_size)
{
    return QorHostConfig_SaveVideoOptions(Kelvo_GetVfs(), options, error, error_size);
}

static void apply_modern_input_options(const QorModernInputOptions *options)
{
    // Mouse flight is handed the pointer even when it is null; the two calls below come after the
    // check because the controller part is reached through it.
    QorMouseFlight_SetOptions(options);
    if (!options) return;
    QorControllerMapping_SetOptions(&options->controller);
    Config_ApplyModernInputOptions(options);
}

static int persist_modern_input_options(const QorModernInputOptions *options, char *error, size_t error_size)
{
    return QorHostConfig_SaveInputOptions(Kelvo_GetVfs(), options, error, error_size);
}

// ---- Start-up -------------------------------------------------------------------------------

static QorHostConfig host_config;

static void fill_init_desc(const QorLaunchOptions *options, KelvoInitDesc *desc)
{
    memset(desc, 0, sizeof *desc);
    desc->organisation = "Ostrevan";
    desc->application_name = "Velmora";
    // An empty folder becomes null, meaning no override. Otherwise the pointer leads into the
    // launch options themselves, which SDL_main keeps in static storage for the whole run.
    desc->resource_root_override = options->resource_root[0] ? options->resource_root : nullptr;
    desc->resource_folder = "resources";
    desc->shader_folder = "shaders";
    desc->window_title = "Velmora";
    desc->icon_bmp = qor_window_icon_bmp.data();
    desc->icon_size = qor_window_icon_bmp.size();
    desc->logical_width = 1920;
    desc->logical_height = 1080;
    desc->presentation_mode = 1;
    desc->has_clear_color = 1;
    desc->clear_color[0] = 0.0f;
    desc->clear_color[1] = 0.0f;
    desc->clear_color[2] = 0.0f;
    desc->clear_color[3] = 1.0f;
}

// Logs a start-up failure and shows it; the caller ends with exit code 1.
static void report_startup_failure(const char *reason)
{
    Kelvo_LogError("qor.config", "%s", reason);
    Kelvo_FatalError("Velmora", reason);
}

// The presence bit separates "set to 0" from "not set": with the bit and a stored 0 the result is
// windowed, without the bit it is 1, fullscreen, whatever the field holds.
static int configured_window_mode(void)
{
    if (host_config.remaster.video_presence_mask & QOR_VIDEO_PRESENT_WINDOW_MODE)
        return (int)host_config.remaster.video.window_mode;
    return 1;
}

static const char *yes_no(int value) { return value ? "yes" : "no"; }

static void log_configuration(const char *game_data)
{
    const QorRemasterInitOptions *r = &host_config.remaster;
    Kelvo_LogInfo("qor.config", "game data: %s", game_data);
    Kelvo_LogInfo("qor.config", "resources: %s", Kelvo_ResourceRoot());
    Kelvo_LogInfo("qor.config", "flight simulation step: %d ticks", host_config.flight_simulation_step_ticks);
    Kelvo_LogInfo("qor.config", "films: %s", yes_no(host_config.films_enabled));
    Kelvo_LogInfo("qor.config", "OPT smoothing angle: %.3g degrees", r->opt_smoothing_angle_degrees);
    Kelvo_LogInfo("qor.config", "OPT emissive strength: %.3g", r->opt_emissive_strength);
    Kelvo_LogInfo("qor.config", "OPT projectile emissive strength: %.3g", r->opt_projectile_emissive_strength);
    Kelvo_LogInfo("qor.config", "engine emissive strength: %.3g", r->engine_emissive_strength);
    Kelvo_LogInfo("qor.config", "force OPT models: %s", yes_no(r->force_opt_models));
    Kelvo_LogInfo("qor.config", "prefer original 2D assets: %s", yes_no(r->prefer_original_2d_assets));
}

// Needs QorRemaster_Init to have run, since the video record starts from the renderer's current
// options and only its window mode is replaced by the configured one.
static void configure_modern_options(void)
{
    QorModernVideoOptions video;
    QorRemaster_GetVideoOptions(&video);
    video.window_mode = (uint32_t)configured_window_mode();
    QorModernVideoOptions_Configure(&video, apply_modern_video_options, persist_modern_video_options);

    // An invalid user record is replaced by the defaults inside, so the run applies what the
    // options module holds rather than what was read.
    QorModernInputOptions current = host_config.input;
    if (QorModernInputOptions_Configure(&host_config.shipped_input, &host_config.input, apply_modern_input_options,
                                        persist_modern_input_options))
        QorModernInputOptions_Get(&current);
    const QorModernInputOptions *input = &current;
    // The same three steps as apply_modern_input_options, done directly so that the chosen record
    // takes effect at start-up.
    QorMouseFlight_SetOptions(input);
    QorControllerMapping_SetOptions(&input->controller);
    Config_ApplyModernInputOptions(input);
    Kelvo_LogInfo("qor.config", "mouse flight control: %s (%s mode, sensitivity %d, invert Y: %s)",
                  input->mouse_flight ? "on" : "off", input->mouse_mode ? "rate" : "position", input->mouse_sensitivity,
                  yes_no(input->mouse_invert_y));
}

// ---- Frame loop -----------------------------------------------------------------------------

struct LoopState {
    int paused;
    int previous_fullscreen;
    // The still picture of a front end without the focus is on screen at this window size.
    int still_shown;
    int32_t still_width, still_height;
    uint64_t drawn_us;  // when the last frame was drawn and presented
};

// A front end without the focus runs no frames: its picture is presented once, and again only
// when the window changes size, instead of being composed anew every interval.
static int still_picture_is_shown(const KelvoInputState *in, LoopState *loop)
{
    // Compares with the previous call before storing the new state. The first still frame at 1920
    // by 1080 returns 0 and is drawn, the next returns 1, and a resize to 1280 by 720 returns 0
    // once more. A frame that is not still clears still_shown, so the next pause draws afresh. A
    // missing snapshot counts as size 0 by 0.
    int32_t width = in ? in->window_width : 0, height = in ? in->window_height : 0;
    int still = QorPort_IsPaused();
    int shown = still && loop->still_shown && width == loop->still_width && height == loop->still_height;
    loop->still_shown = still;
    loop->still_width = width;
    loop->still_height = height;
    return shown;
}

// A paused flight still ticks every few milliseconds, but nothing it shows changes faster than the
// display shows it: its frames are drawn at most once a presentation interval.
static int paused_flight_frame_waits(const LoopState *loop)
{
    // A drawn_us of 0 means nothing has been presented yet, so the first frame does not wait. With
    // an interval of 16000 microseconds, a frame 5000 after the last drawing waits and one 16000
    // after it is drawn.
    if (!QorFlightTask_IsActive() || g_pauseState != 1 || !loop->drawn_us) return 0;
    return Kelvo_NowUs() - loop->drawn_us < Kelvo_PresentationIntervalUs();
}

static int key_held(const KelvoInputState *in, int scancode) { return in->key_held[scancode]; }
static int key_pressed(const KelvoInputState *in, int scancode) { return in->key_pressed[scancode]; }

// Carries a change of the window's actual state back into the options. Writing only on a
// difference keeps a change that came from the options from being set a second time.
static void keep_video_options_in_step(int fullscreen)
{
    QorModernVideoOptions video;
    QorModernVideoOptions_Get(&video);
    uint32_t window_state = fullscreen ? 1u : 0u;
    if (video.window_mode != window_state) {
        video.window_mode = window_state;
        QorModernVideoOptions_Set(&video);
    }
}

// Returns 1 when a toggle fired this frame, so the keys that caused it never reach the game.
static int apply_window_toggles(const KelvoInputState *in, LoopState *loop)
{
    int fired = 0;
    int alt = key_held(in, SDL_SCANCODE_LALT) || key_held(in, SDL_SCANCODE_RALT);
    int ctrl = key_held(in, SDL_SCANCODE_LCTRL) || key_held(in, SDL_SCANCODE_RCTRL);
    int gui = key_held(in, SDL_SCANCODE_LGUI) || key_held(in, SDL_SCANCODE_RGUI);

    // Either Alt key must be held while Enter goes down in this frame; testing the press rather
    // than the hold keeps a held Enter from switching back and forth.
    if (alt && (key_pressed(in, SDL_SCANCODE_RETURN) || key_pressed(in, SDL_SCANCODE_KP_ENTER))) {
        QorModernVideoOptions video;
        QorModernVideoOptions_Get(&video);
        uint32_t wanted = Kelvo_Fullscreen() ? 0u : 1u;
        if (video.window_mode != wanted) {
            video.window_mode = wanted;
            QorModernVideoOptions_Set(&video);
        }
        fired = 1;
    }
    if (gui && key_pressed(in, SDL_SCANCODE_P)) {
        // This flag belongs to the loop and is separate from QorPort_IsPaused; it stays set until
        // the same keys are pressed again.
        loop->paused = !loop->paused;
        Kelvo_AudioSetPaused(loop->paused);
        Kelvo_LogInfo("qor", "%s", loop->paused ? "paused" : "resumed");
        fired = 1;
    }
    if (ctrl && alt) {
        // Counts as fired only if the port accepts the request; otherwise the frame runs as usual
        // and the game gets its tick. The M toggle below counts in every case.
        if (key_pressed(in, SDL_SCANCODE_L) && QorPort_QueueMouseLookToggle()) fired = 1;
        if (key_pressed(in, SDL_SCANCODE_M)) {
            QorPort_ToggleMouseCapture();
            fired = 1;
        }
    }
    return fired;
}

// The loop asks this after each stage that could request an end, so that a quit during the tick,
// for instance, skips drawing and presenting.
static int loop_should_end(void) { return Kelvo_QuitRequested() || QorPort_ShouldQuit(); }

static const QorFrameOps platform_frame_ops = {Kelvo_BeginFrame, Kelvo_InputSnapshot, Kelvo_Present,
                                               Kelvo_WaitForNextFrame, Kelvo_WaitForEvent};
static const QorFrameOps *frame_ops = &platform_frame_ops;

// Only the pointer is kept, so a caller's table must stay alive for as long as the loop may use
// it.
void QorEntry_SetFrameOps(const QorFrameOps *ops) { frame_ops = ops ? ops : &platform_frame_ops; }

static void run_frame_loop(void)
{
    // Starting from the window's present state keeps the first pass from taking it for a change.
    LoopState loop = {0, Kelvo_Fullscreen(), 0, 0, 0, 0};
    for (;;) {
        if (loop_should_end()) break;
        uint64_t frame_time = frame_ops->begin_frame();
        KelvoInputState *in = frame_ops->input_snapshot();
        int toggled = 0;
        // Read before the toggles run, and stored as the previous state at the end of the pass. A
        // switch made by Alt+Enter in this pass is therefore noticed in the next one, where the
        // option normally matches already and nothing is written.
        int fullscreen = Kelvo_Fullscreen();
        // The snapshot may be null, so both the size sync and the toggles are skipped without one.
        if (in) QorPresentation_SyncToWindow(in->window_width, in->window_height);
        if (fullscreen != loop.previous_fullscreen) keep_video_options_in_step(fullscreen);
        if (in) toggled = apply_window_toggles(in, &loop);

        QorRemaster_BeginFrame(in);
        if (loop_should_end()) break;
        // A frame in which a toggle fired gets the paused frame instead of a tick, even if the
        // loop is not paused; this is what keeps the toggle's keys from the game.
        if (toggled || loop.paused)
            QorPort_PausedFrame();
        else
            QorPort_Tick(frame_time);
        if (loop_should_end()) break;
        // A front end that waited for its next frame has nothing new: nothing is drawn again.
        const int fresh = (toggled || loop.paused || !QorPort_OnlyWaited()) && !paused_flight_frame_waits(&loop);
        // A still picture already on screen needs no HD frame either: the last one stays.
        const int still = fresh && still_picture_is_shown(in, &loop);
        // Drawing, presenting and the time stamp below share one condition, so a skipped frame
        // leaves the last picture up and does not restart the paused flight's interval.
        if (fresh && !still) QorRemaster_Frame(frame_time);
        if (loop_should_end()) break;
        // A failed presentation is fatal: the request made here is what run_program looks at when
        // it picks exit code 1.
        if (fresh && !still && !frame_ops->present()) {
            Kelvo_RequestFatalRendererError("frame presentation");
            break;
        }
        if (fresh && !still) loop.drawn_us = Kelvo_NowUs();
        // A paused game has nothing due: sleep until an event (focus, input, quit) or one
        // presentation interval, instead of spinning through empty frames.
        if (loop.paused || QorPort_IsPaused())
            frame_ops->wait_for_event(Kelvo_PresentationIntervalUs());
        else
            frame_ops->wait_for_next_frame(QorPort_NextWakeDelayUs());
        // Takes the value read at the top of the pass, not a new reading, which would hide a
        // switch made during this pass.
        loop.previous_fullscreen = fullscreen;
    }
}

// Failures before QorRemaster_Init shut down the platform alone; from that call on, the renderer
// goes down first and the platform last.
static int run_program(const QorLaunchOptions &options)
{
    char error[1024] = "";
    KelvoInitDesc desc;
    fill_init_desc(&options, &desc);
    if (!Kelvo_Init(&desc)) {
        char reason[1024];
        // The reason buffer is filled here only when the platform has none to give, so the message
        // below has text either way.
        if (!Kelvo_InitFailureReason(reason, sizeof reason)) Kelvo_CopyString(reason, sizeof reason, "no reason given");
        char text[1200];
        snprintf(text, sizeof text, "Velmora could not start: %s.", reason);
        report_startup_failure(text);
        return 1;
    }

    KelvoVfs *vfs = Kelvo_GetVfs();
    if (!QorHostConfig_Load(vfs, &host_config, error, sizeof error)) {
        // Larger than error, to leave room for the path behind a full message; snprintf cuts off
        // anything beyond that.
        char text[2048];
        const char *user = Kelvo_UserPath();
        size_t n = strlen(user);
        // Adds a slash only where the user path lacks one: "data/" gives "data/config.yaml", and
        // so does "data".
        snprintf(text, sizeof text, "%s\nConfiguration path: %s%sconfig.yaml", error, user,
                 n && user[n - 1] == '/' ? "" : "/");
        report_startup_failure(text);
        Kelvo_Shutdown();
        return 1;
    }

    static char accepted[1024];
    int quit = 0;
    // On failure, quit tells a user who left the setup from a real error: the first ends with code
    // 0 and no message, the second is reported and returns 1.
    if (!QorSetup_SettleGameData(vfs, options.game_data, host_config.game_data, accepted, sizeof accepted, &quit, error,
                                 sizeof error)) {
        if (!quit) report_startup_failure(error);
        Kelvo_Shutdown();
        return quit ? 0 : 1;
    }
    // The folder is written back only if it differs from the configured one, so an ordinary start
    // leaves the file alone. A failed write ends the start-up.
    if (strcmp(accepted, host_config.game_data) != 0 &&
        !QorHostConfig_SaveGameDataPath(vfs, accepted, error, sizeof error)) {
        report_startup_failure(error);
        Kelvo_Shutdown();
        return 1;
    }

    Kelvo_SetFullscreen(configured_window_mode() == 1);
    Kelvo_RaiseWindow();
    log_configuration(accepted);

    // The renderer gets a copy, so host_config.remaster keeps the loaded values that
    // configured_window_mode reads again afterwards.
    QorRemasterInitOptions remaster_options = host_config.remaster;
    if (!QorRemaster_Init(&remaster_options)) {
        report_startup_failure("Required remaster resources could not be loaded. See the log for details.");
        QorRemaster_Shutdown();
        Kelvo_Shutdown();
        return 1;
    }
    configure_modern_options();
    // The object-type tables ship with the program; a broken file names its line.
    if (!ModelType_LoadTypeData("gamedata/model_types.txt", error, sizeof error) ||
        !pai_LoadPlanReports("gamedata/plan_reports.txt", error, sizeof error)) {
        report_startup_failure(error);
        QorRemaster_Shutdown();
        Kelvo_Shutdown();
        return 1;
    }
    // The command line, step length and film switch are all set before QorPort_Init, so they are
    // in place when the game starts.
    QorPort_SetCommandLine(options.command_line);
    QorModernFlightTiming_Configure(host_config.flight_simulation_step_ticks);
    g_filmFeatureEnabled = host_config.films_enabled;
    if (!QorPort_Init(error, sizeof error)) {
        report_startup_failure(error[0] ? error : "The game could not be started. See the log for details.");
        QorRemaster_Shutdown();
        Kelvo_Shutdown();
        return 1;
    }

    run_frame_loop();

    // The exit code is fetched before the shutdowns, while the port and the platform are still up.
    // A fatal error overrides the game's own code.
    int exit_code = Kelvo_FatalErrorRequested() ? 1 : QorPort_GetExitCode();
    QorRemaster_Shutdown();
    QorPort_Shutdown();
    Kelvo_Shutdown();
    return exit_code;
}

extern "C" int SDL_main(int argc, char *argv[])
{
    static QorLaunchOptions options;
    char error[1024] = "";
    if (!QorLaunchOptions_Parse(argc, argv, &options, error, sizeof error)) {
        // Only logged, since no window has been opened at this point.
        Kelvo_LogError("qor.config", "%s", error);
        return 2;
    }
    if (options.show_usage) {
        fputs(g_qorLaunchUsage, stdout);
        return 0;
    }
#if defined(_WIN32)
    // Windows' program has no console: its log goes to the user folder, the last run's kept.
    if (!Kelvo_StartUserLogFile("Ostrevan", "Velmora", "velmora.log", error, sizeof error))
        Kelvo_LogWarn("qor.config", "no log file: %s", error);
#endif
    int exit_code = run_program(options);
    // Comes after run_program has returned, so messages logged during its shutdown can still reach
    // the file.
    Kelvo_StopLogFile();
    return exit_code;
}
