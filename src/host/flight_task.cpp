/*
 * Runs one flight as a task that its caller ticks. QorFlightTask_Init starts the session, display,
 * input and sound, QorFlightTask_Tick runs the current phase once its wake time is due, and
 * QorFlightTask_Shutdown releases the flight and works out its result. The usual path is setup,
 * loading, entry, an optional hangar, sync, flight, end and clean-up; a restart or a film replay
 * goes from end back to entry. Phases hand over through g_flightTask.phase, and
 * g_flightTask.complete stops further ticks. While a film plays, the live pilot record waits in
 * g_pilotBeforeFilm.
 */
#include "host/flight_task.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ai/pai.h"
#include "ai/pai_report.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "classic_render/backdrop.h"
#include "classic_render/glow_mark.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_faces.h"
#include "classic_render/render_state.h"
#include "classic_render/renderer.h"
#include "classic_render/std3d.h"
#include "classic_render/sw3d.h"
#include "classic_render/transfm2.h"
#include "combat/collision.h"
#include "combat/debris.h"
#include "combat/effects.h"
#include "combat/render_batch_pool.h"
#include "combat/starfield.h"
#include "flight/fe_disk_io.h"
#include "flight/film.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_input.h"
#include "flight/flight_object.h"
#include "flight/flight_palette.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "flight/flight_view.h"
#include "frontend/pilot_session.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_texture.h"
#include "gamedata/opt_model.h"
#include "gamedata/pilot.h"
#include "hangar/hangar.h"
#include "hangar/yard.h"
#include "host/console.h"
#include "host/modern_flight_timing.h"
#include "host/runtime/file_io.h"
#include "host/runtime/host_clock.h"
#include "host/runtime/math3d.h"
#include "host/runtime/memory.h"
#include "host/runtime/random.h"
#include "host/runtime/time.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "net/flight_net.h"
#include "net/flight_sync.h"
#include "net/net_session.h"
#include "options/dinput.h"
#include "options/force_feedback.h"
#include "options/game_config.h"
#include "platform/kelvo.h"
#include "platform/log.h"
#include "platform/vfs.h"
#include "rooms/flight_handover.h"
#include "rooms/rooms.h"

QorFlightTaskState g_flightTask;
QorFlightCommand g_flightCommand;
QorFlightSettings g_flightSettings;
QorFlightProjection g_flightProjection;
// Holds the live pilot while g_flightTask.pilot_kept is set; at other times its contents mean
// nothing.
PilotRecord g_pilotBeforeFilm;
uint8_t g_flightPalette[256 * 3];
uint8_t g_flightConfPowerVr;
int32_t g_pingIndicator, g_lagIndicator;
PlayerRecord g_localPlayerSnapshotOnFlightExit;

static const char *const LOG = "qor.flight";

// The row index is the resolution mode, 0 to 5, and each row starts with the screen width and
// height: mode 2 is 1024 by 768.
static const QorFlightProjection k_projections[6] = {
    {640, 480, 512, 256, 512.0f, 1.0f, 1.0f, 1.0f},           {800, 600, 640, 320, 640.0f, 1.25f, 1.0f, 1.25f},
    {1024, 768, 819, 409, 819.0f, 1.599609375f, 1.28f, 1.6f}, {1152, 864, 922, 461, 922.0f, 1.80078125f, 1.44f, 2.0f},
    {1280, 1024, 960, 480, 960.0f, 1.875f, 1.8f, 2.0f},       {1600, 1200, 1280, 640, 1280.0f, 2.5f, 2.0f, 2.5f},
};

// A mode outside 0 to 5 falls back to row 0, so the result is never null and always points at
// constant data.
const QorFlightProjection *QorFlightTask_ProjectionForMode(int32_t mode)
{
    return &k_projections[mode >= 0 && mode <= 5 ? mode : 0];
}

// --- pilot record fields ---------------------------------------------------------------------

// Puts the live pilot back in place of a played film's record.
static void return_live_pilot(void)
{
    // The flag makes the copy happen once per film. Both the clean-up phase and the shutdown call
    // this, and a second copy would overwrite changes made to the live pilot since the first.
    if (!g_flightTask.pilot_kept) return;
    g_pilotData = g_pilotBeforeFilm;
    g_flightTask.pilot_kept = 0;
}

// --- command line ----------------------------------------------------------------------------

static int copy_word(char *dest, size_t size, const char *start, size_t length)
{
    // One byte is kept for the terminator: a buffer of 8 takes 7 characters and refuses 8. A word
    // that does not fit is an error rather than being cut short.
    if (length >= size) return 0;
    memcpy(dest, start, length);
    dest[length] = 0;
    return 1;
}

// Splits the line into seven positional words and then looks for switches in what follows. Words
// are parted by exactly one space, so two spaces in a row give an empty word. Returns 0 with a
// message in error when the line is null, has too few words or holds one that is too long; out may
// then be partly filled.
int QorFlightTask_ParseCommandLine(const char *command_line, QorFlightCommand *out, char *error, int error_size)
{
    memset(out, 0, sizeof *out);
    // For these two, -1 means the line said nothing, and QorFlightTask_Init then leaves the
    // current display setting alone.
    out->fullscreen = -1;
    out->page_flip = -1;
    if (!command_line) {
        snprintf(error, (size_t)error_size, "no flight command line");
        return 0;
    }
    // This order is the order of the words on the line, and the sizes below must follow it entry
    // for entry.
    char *words[7] = {out->mission_path, out->session_name, out->pilot_name,  out->local_player,
                      out->game_name,    out->unused,       out->player_count};
    const size_t sizes[7] = {sizeof out->mission_path, sizeof out->session_name, sizeof out->pilot_name,
                             sizeof out->local_player, sizeof out->game_name,    sizeof out->unused,
                             sizeof out->player_count};
    const char *p = command_line;
    for (int i = 0; i < 7; ++i) {
        if (i > 0) {
            if (*p != ' ') {
                snprintf(error, (size_t)error_size, "flight command line has fewer than seven words");
                return 0;
            }
            ++p;
        }
        const char *start = p, *end;
        // A word that starts with "~" runs to the next "~" and may hold spaces: "~Red Moon~x next"
        // gives "Red Moon", skips the x and leaves p on the space before "next". Without a closing
        // "~" the word takes the rest of the line.
        if (*p == '~') {
            start = p + 1;
            end = strchr(start, '~');
            if (!end) end = start + strlen(start);
            p = *end ? end + 1 : end;
            while (*p && *p != ' ') ++p;  // text glued to a closing "~" belongs to no word
        } else {
            end = p;
            while (*end && *end != ' ') ++end;
            p = end;
        }
        if (!copy_word(words[i], sizes[i], start, (size_t)(end - start))) {
            snprintf(error, (size_t)error_size, "flight command line word %d is too long", i + 1);
            return 0;
        }
    }
    // Switches come only after the positional words, so no name can turn one on.
    const char *rest = p;
    out->no_pilot = strstr(rest, "nopilot") != nullptr;
    out->no_dinput = strstr(rest, "nodinput") != nullptr;
    out->no_sfx = strstr(rest, "nosfx") != nullptr;
    out->no_music = strstr(rest, "nomusic") != nullptr;
    out->no_voice = strstr(rest, "novoice") != nullptr;
    out->in_progress = strstr(rest, "inprogress") != nullptr;
    out->new_net = strstr(rest, "newnet") != nullptr;
    // The "no" form has to be tested first, because "nofullscreen" contains "fullscreen" and would
    // otherwise turn it on. The page-flip pair below follows the same rule.
    if (strstr(rest, "nofullscreen"))
        out->fullscreen = 0;
    else if (strstr(rest, "fullscreen"))
        out->fullscreen = 1;
    if (strstr(rest, "nopageflip"))
        out->page_flip = 0;
    else if (strstr(rest, "pageflip"))
        out->page_flip = 1;
    return 1;
}

// --- settings --------------------------------------------------------------------------------

static int32_t level3(int32_t value) { return value == 0 ? 0 : value == 1 ? 1 : 2; }

// Turns one set of the saved options into the values the flight uses: copy 0 for one player, 1 for
// several. Some results also go straight to the globals that the drawing code reads, so those must
// be kept in step with g_flightSettings.
void QorFlightTask_ApplySettings(int32_t copy)
{
    const GameConfig *c = &g_gameConfig;
    QorFlightSettings *s = &g_flightSettings;
    s->copy = copy;
    // A setting of 0 gives 256, which is 1.0 with eight fraction bits; 7 gives 704, and higher
    // settings stay at that cap.
    int32_t brightness = (c->brightness[copy] + 4) * 64;
    s->brightness_q8 = brightness > 704 ? 704 : brightness;
    g_flightBrightnessScaleQ8 = s->brightness_q8;
    s->backdrops = c->backdrop[copy] != 0;
    g_backdropsEnabled = s->backdrops;
    s->debris = c->debris[copy] != 0;
    // A higher density gives a smaller divisor. A value outside 0 to 2 leaves the divisor as it
    // was, which is why QorFlightTask_Init carries the old one over its memset.
    switch (c->stardensity[copy]) {
        case 0:
            s->star_divisor = 4;
            break;
        case 1:
            s->star_divisor = 2;
            break;
        case 2:
            s->star_divisor = 1;
            break;
        default:
            break;
    }
    s->bilinear = c->bilinear[copy] != 0;
    s->palettized = c->palettized_textures[copy] != 0;
    s->mipmap_filter = c->hardware_mipmap[copy];
    g_hwMipmapFilter = (uint8_t)std3D_SetMipmapFilter(s->mipmap_filter);
    s->hit_effects = c->hit_effects[copy];
    s->particle_effects = c->particle_effects[copy];
    s->trails = c->trails[copy];
    // The scale falls as the setting rises: 0 gives x = 0.4 and a scale of 2.5, 7 gives about
    // 1.04, 8 gives about 0.96 and 15 gives 0.4. Higher settings hold that last value.
    if (c->lod[copy] > 15) {
        s->lod_scale = 0.4f;
    } else {
        float x = (float)(c->lod[copy] + 5) * 0.039999999f * 2.0f;
        s->lod_scale = x > 1.0f ? 2.0f - x : 1.0f / x;
    }
    // The same curve with a step of 1/19: a setting of 5 gives about 1.9 and 10 about 0.95. At 0
    // the reciprocal would divide by zero, so the scale is infinity instead.
    float y = (float)c->mipmap[copy] * 0.052631579f * 2.0f;
    s->mip_lod_scale = y > 1.0f ? 2.0f - y : y == 0.0f ? HUGE_VALF : 1.0f / y;
    // level3 keeps 0 and 1 and turns any other value into 2, so these options stay within three
    // levels.
    s->texture_res = level3(c->textureres[copy]);
    g_keepFullResTextures = s->texture_res;
    s->explosion_res = level3(c->explosion_res[copy]);
    s->local_lights = level3(c->locallights[copy]);
    s->specular = c->specular[copy] != 0;
    s->diffuse = c->diffuse[copy] != 0;
    // The mode is checked here so that later uses can index the projection table with it; a bad
    // value in the options becomes mode 0.
    int32_t mode = c->screenres[copy];
    s->resolution_mode = mode >= 0 && mode <= 5 ? mode : 0;
}

static int marker_present(const char *name)
{
    // Whether the file opens is what counts; its contents are not read.
    KelvoVfsFile *file = File_Open(0, name, "rb");
    if (!file) return 0;
    File_Close(file);
    return 1;
}

// --- start -----------------------------------------------------------------------------------

enum StartStage { STARTED_NONE, STARTED_SESSION, STARTED_DISPLAY, STARTED_DINPUT, STARTED_SOUND };

// The flight's 3D device and the interfaces it holds on the DirectDraw object.
static void stop_3d_device(void)
{
    // A start that failed after the display opened its device closes it too: the next start opens its own.
    if (!g_useHardware3D && !g_std3DStartupDone) return;
    // The interfaces are released before the device they belong to is closed, and the shutdown
    // call comes last.
    D3DInfo_ReleaseAll();
    std3D_Close(0);
    std3D_Shutdown();
}

// Undoes, newest first, what a failed start had started.
static void undo_start(int stage)
{
    // The stage is the furthest step reached, and the tests fall through from newest to oldest:
    // STARTED_SOUND undoes sound, input, display and session, while STARTED_SESSION undoes the
    // session alone.
    Film_ResetState();
    if (stage >= STARTED_SOUND) Sound_Shutdown_Sound_Engine();
    if (stage >= STARTED_DINPUT && g_flightTask.dinput_on) DInput_Shutdown();
    g_flightTask.dinput_on = 0;
    if (stage >= STARTED_DISPLAY) {
        stop_3d_device();
        FlightDisplay_FreeSurfaces();
    }
    if (stage >= STARTED_SESSION) {
        // Cleared after stop_3d_device, which reads this flag to decide whether there is a device
        // to close.
        g_useHardware3D = 0;
        NetSession_Shutdown();
    }
    g_flightRenderToFrontend = 1;
}

// Returns 0 so that a failing step in QorFlightTask_Init can log, undo and leave in one return
// statement.
static int fail_start(int stage, const char *reason)
{
    Kelvo_LogError(LOG, "flight start failed: %s", reason);
    undo_start(stage);
    g_flightTask.active = 0;
    return 0;
}

// The path of a mission that failed to load, empty when there is none. It has the size of the
// command's path, so a copy of that path fits.
static char s_missionNotLoaded[sizeof g_flightCommand.mission_path];

// Hands the name over once: a second call returns 0 until another mission fails to load. Starting
// a new flight also drops a name nobody took.
int QorFlightTask_TakeMissionNotLoaded(char *out, size_t capacity)
{
    if (!s_missionNotLoaded[0]) return 0;
    Kelvo_CopyString(out, capacity, s_missionNotLoaded);
    s_missionNotLoaded[0] = 0;
    return 1;
}

// Returns 1 with the task active and waiting in the setup phase, or 0 with the started parts
// undone. The mission itself is not loaded here; that happens in the loading phase, where a
// failure ends the task instead of failing the start.
int QorFlightTask_Init(const char *command_line, const char *film_path)
{
    // Clearing the state first matters for the failure paths too: undo_start reads dinput_on,
    // which must not be left over from an earlier flight.
    memset(&g_flightTask, 0, sizeof g_flightTask);
    s_missionNotLoaded[0] = 0;
    g_flightTask.film_given = film_path && film_path[0];
    Hangar_TakeReadyLoopRequest();
    g_flightRenderToFrontend = 0;
    if (!command_line) return fail_start(STARTED_NONE, "no flight command line");

    g_filmPlaybackMode = 0;
    g_filmRecording = 0;
    Config_Load();
    // The divisor survives the memset because QorFlightTask_ApplySettings may leave it untouched.
    // A first flight has 0 here and takes 1.
    int32_t star_divisor = g_flightSettings.star_divisor ? g_flightSettings.star_divisor : 1;
    memset(&g_flightSettings, 0, sizeof g_flightSettings);
    g_flightSettings.star_divisor = star_divisor;
    g_flightSettings.flicker = !marker_present("flicker.txt");
    g_flightSettings.riva = marker_present("riva.txt");
    g_flightSettings.powervr = marker_present("powervr.txt");
    g_flightConfPowerVr = g_flightSettings.powervr;
    g_flightSettings.async_flag = g_gameConfig.async_flag;

    char reason[128];
    if (!QorFlightTask_ParseCommandLine(command_line, &g_flightCommand, reason, sizeof reason))
        return fail_start(STARTED_NONE, reason);

    int32_t local_player = (int32_t)strtol(g_flightCommand.local_player, nullptr, 10);
    int32_t player_count = (int32_t)strtol(g_flightCommand.player_count, nullptr, 10);
    // A failure here passes STARTED_SESSION, so the session's shutdown runs even when its start
    // did not succeed.
    if (!NetSession_InitGameSession(g_flightCommand.session_name, g_flightCommand.pilot_name, local_player,
                                    g_flightCommand.game_name, nullptr, player_count))
        return fail_start(STARTED_SESSION, "the network session did not start");

    // More than one player selects the second set of options, which is used for the rest of the
    // start.
    int32_t copy = NetSession_GetPlayerCount() > 1 ? 1 : 0;
    QorFlightTask_ApplySettings(copy);
    g_useHardware3D = 1;
    const QorFlightProjection *projection = QorFlightTask_ProjectionForMode(g_flightSettings.resolution_mode);
    // This is the size asked for. QorFlightTask_InitProjectionAndPalette later sets the screen
    // size again from what the display actually took.
    g_screenWidth = projection->width;
    g_screenHeight = projection->height;
    g_surfaceWidth = projection->width;
    g_surfaceHeight = projection->height;
    g_renderTargetWidth = projection->width;
    g_flightDisplayWidth = projection->width;
    g_flightDisplayHeight = projection->height;
    g_flightResolutionMode = g_flightSettings.resolution_mode;
    // A switch on the command line overrides the current setting; -1 leaves it.
    if (g_flightCommand.fullscreen >= 0) g_flightFullscreen = g_flightCommand.fullscreen;
    if (g_flightCommand.page_flip >= 0) g_flightPageFlip = g_flightCommand.page_flip;
    g_flightConfFlicker = g_flightSettings.flicker;
    g_FlightConfRivaTxt = g_flightSettings.riva;
    g_flightSwPointSpriteScale = projection->point_sprite_scale;
    g_flightHudScaleFactor = projection->hud_scale;

    if (!FlightDisplay_Init()) return fail_start(STARTED_DISPLAY, "the flight display did not start");
    // The checked mode goes back into the options, so an out-of-range value there is replaced by
    // the mode in use.
    g_gameConfig.screenres[copy] = g_flightSettings.resolution_mode;
    g_gameConfig.use_3d_hardware[copy] = 1;
    g_gameConfig.hit_effects[copy] = g_flightSettings.hit_effects;

    FlightText_SetHardwareGlyphDepth(g_flightSettings.powervr ? 0.000001f : 1.0f);
    // Bilinear filtering stays on when the option asks for it and the renderer can do it.
    // Otherwise the lowest explosion resolution is raised from 0 to 1, and this must come before
    // g_explosionResLevel is set from it.
    if (g_flightSettings.bilinear && Renderer_CanUseBilinearFiltering()) {
        g_flightSettings.bilinear = 1;
    } else {
        g_flightSettings.bilinear = 0;
        if (g_flightSettings.explosion_res == 0) g_flightSettings.explosion_res = 1;
    }
    g_explosionResLevel = g_flightSettings.explosion_res;
    Renderer_InitD3DRenderStatePresets();

    // Input that does not start is not an error. The flag records whether there is something to
    // shut down, both for undo_start and for QorFlightTask_Shutdown.
    if (!g_flightCommand.no_dinput) g_flightTask.dinput_on = DInput_Init() != 0;

    g_flightTask.sound_start_ms = QorTime_GetElapsedTicks();
    Sound_Init_Sound_Engine(nullptr);

    if (g_flightTask.film_given) {
        char why[128];
        // The live pilot is copied before the film is opened, because the open is given
        // g_pilotData to write the film's record into. If it fails, the pilot goes back before the
        // rest of the start is undone.
        g_pilotBeforeFilm = g_pilotData;
        g_flightTask.pilot_kept = 1;
        if (!Film_OpenForPlayback(film_path, g_pilotData.bytes, why, sizeof why)) {
            return_live_pilot();
            return fail_start(STARTED_SOUND, why);
        }
        // The mission is the film's own: its path names it, its bytes come from the film.
        snprintf(g_flightCommand.mission_path, sizeof g_flightCommand.mission_path, "%s", g_currentMissionFile);
    }

    g_flightTask.active = 1;
    g_flightTask.phase = QOR_FLIGHT_PHASE_SETUP;
    g_flightTask.result = 1;
    // The wake time is now, so the first tick runs the setup phase without a delay.
    g_flightTask.next_wake_us = QorTime_GetElapsedUs();
    Kelvo_LogInfo(LOG, "flight started: mission %s, %d player(s)%s", g_flightCommand.mission_path,
                  NetSession_GetPlayerCount(), g_flightTask.film_given ? ", film playback" : "");
    return 1;
}

// --- projection and palette ------------------------------------------------------------------

void QorFlightTask_InitProjectionAndPalette(void)
{
    // The display's own size and mode: without a 3D device the display falls back to 640 x 480
    // in mode 0, and a screen of the asked mode would overrun its surface.
    g_flightProjection = *QorFlightTask_ProjectionForMode(g_flightResolutionMode);
    g_screenWidth = g_flightDisplayWidth;
    g_screenHeight = g_flightDisplayHeight;
    // Read after the display has started, since the pitch belongs to the surface it made.
    g_surfacePitch = FlightDisplay_GetPrimarySurfacePitch();
    // The flight's projection scales, integer and float, from the screen-size preset.
    g_projScaleInt = (uint32_t)g_flightProjection.scale;
    g_projScale = g_flightProjection.scale_f;
    g_projAspectY = 0;
    perspShift = 9;
    FlightSurface_Lock();
    FlightSw_InitLineBuffer();
    FlightSurface_Unlock();
    FlightDisplay_Flip();
    FlightRender_InstallCallbacks(3);
    uint8_t raw[256 * 3];
    memset(raw, 0, sizeof raw);
    FeDiskIo_ReadAllBytesOrFatal("newpal.act", raw, (int32_t)sizeof raw);
    // The file lists its colours last to first, in 8-bit components; the display takes 6 bits.
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) g_flightPalette[i * 3 + c] = (uint8_t)(raw[(255 - i) * 3 + c] >> 2);
    // The palette goes to the display after the reordering and the shift to 6 bits, where a
    // component of 255 has become 63.
    g_flightSetPaletteRangeFn(g_flightPalette, 0, 256);
    FlightPalette_Reset();
}

// --- phases ----------------------------------------------------------------------------------

static void set_phase(int32_t phase) { g_flightTask.phase = phase; }

// Ends the ticking but leaves active set, so that QorFlightTask_Shutdown still sees a flight to
// release and a result to work out.
static void finish(void)
{
    g_flightTask.phase = QOR_FLIGHT_PHASE_COMPLETE;
    g_flightTask.complete = 1;
}

static int32_t player_count(void) { return NetSession_GetPlayerCount(); }

// Local player and player counts from the session; the player records cleared for a flight.
static void setup_players(int keep_identity)
{
    // Finds which slot the session gave this machine's player; the player records are indexed by
    // that slot.
    g_localPlayer = NetSession_FindPlayerSlotByDpid(NetSession_GetLocalDplayId());
    int32_t count = player_count();
    g_activeFlightPlayerCount = count;
    g_flightPlayerCount = count;
    g_connectedPlayerCount = count;
    g_maxConnectedPlayerCountThisMission = count;
    for (int i = 0; i < MISSION_MAX_PLAYERS; ++i) {
        PlayerRecord *p = &g_players[i];
        // These two fields are read before the memset wipes the record, so that a rerun of the
        // mission can keep them. A first run passes 0 for keep_identity and leaves them zero.
        uint8_t cockpit = p->cockpitModelState[0];
        int32_t id = p->networkPlayerId;
        memset(p, 0, sizeof *p);
        memset(g_playerFlightTransientTimers[i], 0, sizeof g_playerFlightTransientTimers[i]);
        // Zero is a usable slot number, so the links to craft, camera and target need their own
        // "none" values after the memset.
        p->craftSlot = PLAYER_NO_CRAFT;
        p->camera.camObject = PLAYER_NO_CRAFT;
        p->linkedObject = PLAYER_NO_CRAFT;
        p->target = -1;
        if (keep_identity) {
            p->cockpitModelState[0] = cockpit;
            p->networkPlayerId = id;
            if (cockpit) p->cockpitModelState[1] = 1;
        }
        // Slots below the player count take part: with 2 players, slots 0 and 1 get 1 and the
        // others 0.
        p->participation = i < count ? 1 : 0;
    }
}

// Synchronisation state of a fresh run: no checksum reports, everyone connected, no input.
static void reset_sync_state(void)
{
    memset(g_flightNetWorldChecksumPeerStatus, 0, sizeof g_flightNetWorldChecksumPeerStatus);
    for (int i = 0; i < MISSION_MAX_PLAYERS; ++i) g_playerConnected[i] = 1;
    memset(g_inputFrameCount, 0, sizeof g_inputFrameCount);
}

// Puts the globals of a flight into their starting state, picks the rules from film, options and
// pilot, and shows the loading screen. It runs once per task; a restart goes through
// reload_mission and phase_entry instead, so state that must be fresh on a rerun has to be reset
// there as well.
static void phase_setup(void)
{
    Math_SetFpuSinglePrecisionMode();
    Flight_PumpWindowMessages();
    memset(g_playerAbortFlags, 0, sizeof g_playerAbortFlags);
    g_flightPacing.lag_indicator = 0;
    g_flightPacing.ping_indicator = 0;
    g_pauseState = 0;
    g_filmOverlayActive = 0;
    g_filmPlaybackTimestampOverrideApplied = 0;
    g_flightStepRanThisFrame = 0;
    g_sw3dSkipOddScanlines = 0;
    g_hostAbort = 0;
    // Stays set until phase_sync sees the mission start. A flight that ends earlier therefore
    // commits no results in phase_end and gives result 3 from QorFlightTask_Shutdown, unless a
    // film or a return to the front end takes precedence.
    g_flightReturnToMissionSetupRequested = 1;
    fsfx_ClearSfxNameTable();
    FlightSync_ResetRemotePlayerRenderSmoothing();
    Time_ResetFrameDeltaClocks();
    g_flightDisplaySurfacesActive = 1;
    g_flightSimSideEffectsSuppressed = 0;
    g_flightReturnToFrontendRequested = 0;

    setup_players(0);
    memset(g_replayInputs, 0, sizeof g_replayInputs);
    memset(&g_currentInputFrame, 0, sizeof g_currentInputFrame);
    QorFlightSettings *s = &g_flightSettings;
    s->mission_category = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE);
    // A film flies under the rules stored in its header, because the options may have changed
    // since it was recorded. Otherwise category 3 has a fixed difficulty, and a tour uses its own
    // pair of options.
    if (g_filmPlaybackMode) {
        s->difficulty = g_filmHeaderDifficulty;
        s->collisions = g_filmHeaderCollisionsEnabled;
    } else if (s->mission_category == 3) {
        s->difficulty = 1;
        s->collisions = g_gameConfig.collisions;
    } else if (Pilot_GetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG) != 0) {
        s->difficulty = g_gameConfig.tour_difficulty;
        s->collisions = g_gameConfig.tour_collisions;
    } else {
        s->difficulty = g_gameConfig.difficulty;
        s->collisions = g_gameConfig.collisions;
    }
    g_obstacleCourseModeActive = s->mission_category == 1;
    s->craft_jumping = g_gameConfig.craft_jumping;
    s->locate_players = g_gameConfig.locate_players;
    g_flightLocatePlayersEnabled = s->locate_players;
    s->random_variation = 0;
    s->wave_mode = 1;
    s->time_limit_state = 255;
    s->team_time_limit = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_GAME_MODE) > 1 ? g_gameConfig.last_team_time_limit : 1;
    s->ai_opponents = s->mission_category == 1 ? g_gameConfig.ai_opponents : 1;
    s->impact_bounce = 1;
    // The globals are bytes, so the settings are narrowed on the way.
    g_flightDifficulty = (uint8_t)s->difficulty;
    g_missionRandomVariationEnabled = (uint8_t)s->random_variation;
    g_playerFlightGroupWaveMode = (uint8_t)s->wave_mode;
    g_missionTimeLimitActive = (uint8_t)s->time_limit_state;
    g_flightConfNoPilot = g_flightCommand.no_pilot ? 1 : 0;

    Math_SeedRandom((uint16_t)g_gameConfig.random_seed);
    GameRand_SetSavedSeed(0xACED);
    // The clock is part of the secondary seed, so it differs from run to run, while
    // Math_SeedRandom above takes the configured seed. The cast keeps the low 16 bits of the sum.
    GameRand_SetSecondarySeed((uint16_t)(GameRand_GetPrimarySeed() + timeGetTime()));
    reset_sync_state();
    g_singleObjectUpdateOverrideIdx = -1;
    g_worldMessageBufferedCount = 0;

    if (!g_flightCommand.no_pilot) Mission_SyncPilotNetworkPlayersToSessionSlots();
    // The plans are loaded before the two calls that work on them.
    pai_loadplans("paiplan");
    pai_cacheBuiltinPlanIds();
    pai_ApplyPlanReports();
    QorFlightTask_InitProjectionAndPalette();
    g_messageLogWriteIndex = 0xFFFF;
    g_messageLogTotalCount = 0;
    g_flightSystemMessagesEnabled = 1;
    FeDiskIo_InitGlobalBuffers();
    FlightLoading_ShowInitialProgressScreen(1);
    // Starts the minimum time for the loading screens, which phase_loading waits out in its last
    // stage.
    g_flightTask.loading_start_ms = QorTime_GetElapsedTicks();
    set_phase(QOR_FLIGHT_PHASE_LOADING);
    g_flightTask.loading_stage = 0;
    g_flightTask.next_wake_us = QorTime_GetElapsedUs() + QOR_FLIGHT_TICK_US;
}

static int32_t mission_kind(void) { return g_missionHeader.missionKind; }

// Phases that a previous one enters in the same tick.
static void phase_entry(void);
static void phase_sync(void);
static void phase_end(void);

// Does one stage of loading per tick, so the program can go on between the slow steps. Stages 0 to
// 5 each do their work, draw progress and move the counter on; the last stage waits and then
// enters the flight.
static void phase_loading(void)
{
    // The progress step drawn after each stage, with -1 for none: stage 3 draws nothing and stage
    // 4 draws step 7. The last stage returns before the table is read.
    static const int8_t k_steps[7] = {0, 1, 2, -1, 7, 8, -1};
    int32_t stage = g_flightTask.loading_stage;
    switch (stage) {
        case 0:
            FlightInput_ResetRuntimeState();
            break;
        case 1:
            // A mission that does not load completes the task at once, without the end and
            // clean-up phases. The name is kept for QorFlightTask_TakeMissionNotLoaded.
            if (!Mission_Init(g_flightCommand.mission_path)) {
                Kelvo_LogError(LOG, "mission %s did not load", g_flightCommand.mission_path);
                Kelvo_CopyString(s_missionNotLoaded, sizeof s_missionNotLoaded, g_flightCommand.mission_path);
                // Hand the borrowed surfaces back and free the set-up buffers before ending.
                FlightLoading_DetachFrontendSurfaces();
                FeDiskIo_FreeModelResources();
                finish();
                return;
            }
            g_flightTask.mission_started = 1;
            FeDiskIo_LoadFlightSfxBanks();
            break;
        case 2:
            fsfx_LoadMissionVoiceSfx();
            break;
        case 3:
            FeDiskIo_InitResources();
            break;
        case 4:
            if (g_useHardware3D) FlightText_BuildWidthTables();
            FlightLight_InitLocalPlayerPulses();
            // The mission's runtime state is set up with the flight surface locked, here and in
            // reload_mission; the unlock must follow before anything flips the display.
            FlightSurface_Lock();
            Mission_InitFlightRuntimeState();
            FlightSurface_Unlock();
            FlightStarfield_Init();
            Backdrop_BuildCoordinateBuffers();
            Hud_InitHUD();
            Console_RunAutoexec();
            for (int i = 0; i < MISSION_MAX_PLAYERS; ++i)
                if (g_players[i].cockpitModelState[0]) g_players[i].cockpitModelState[1] = 1;
            FlightLoading_ShowInitialProgressScreen(0);
            break;
        case 5:
            Debris_InitRubbleModelTables();
            g_currentQuadTexCoords = g_defaultQuadTexCoords;
            // Both pointers look into g_collisionHitPlane, at elements 3 and 6, so a write to that
            // array changes what they show.
            g_collisionHitNormal = &g_collisionHitPlane[3];
            g_collisionHitFaceVertex = &g_collisionHitPlane[6];
            break;
        default:
            // Fast loading still shows the screens for QOR_FLIGHT_LOADING_MIN_MS. Until then the
            // stage stays as it is and the test is repeated a tick later.
            if (QorTime_GetElapsedTicks() - g_flightTask.loading_start_ms < QOR_FLIGHT_LOADING_MIN_MS) {
                g_flightTask.next_wake_us = QorTime_GetElapsedUs() + QOR_FLIGHT_TICK_US;
                return;
            }
            // The front end gives back the surfaces it borrowed for the loading screens before the
            // flight clears and flips them.
            FlightLoading_DetachFrontendSurfaces();
            FlightSurface_ClearToBlack();
            FlightDisplay_Flip();
            g_hangarInitialReadyEntryPending = 1;
            g_cockpitModel = 0;
            g_exteriorModel = 0;
            set_phase(QOR_FLIGHT_PHASE_ENTRY);
            // Entry runs in this same tick, so no cleared frame waits for the next one.
            phase_entry();
            return;
    }
    if (k_steps[stage] >= 0) FlightLoading_PulseAndDrawProgressScreen(k_steps[stage]);
    g_flightTask.loading_stage = stage + 1;
    g_flightTask.next_wake_us = QorTime_GetElapsedUs() + QOR_FLIGHT_TICK_US;
}

// The short way out when the hangar or the synchronisation fails. It goes straight to complete, so
// phase_end and phase_cleanup do not run and no results are committed.
static void early_teardown(void)
{
    FeDiskIo_FreeModelResources();
    // The mask keeps the index within 0 to 7 whatever g_localPlayer holds.
    g_localPlayerSnapshotOnFlightExit = g_players[g_localPlayer & 7];
    Backdrop_FreeCoordinateBuffers();
    Console_FreeMacros();
    FlightStarfield_Shutdown();
    finish();
}

// Runs at entry, at the end and at shutdown, so it has to accept that no records are allocated.
// The renderer is detached from the block once it has been freed.
static void free_render_state(void)
{
    if (g_objRenderState) Memory_FreeTagged("OBJECT3D", g_objRenderState);
    RenderState_UseRecords(nullptr);
}

// Decides between a start in space (1) and one in the hangar (0). The tests are in order of
// precedence: several players, kind 5 or a film always start in space, whatever the pilot record
// says. A lone tour pilot on mission 7 of kind 0 starts in the hangar; the same mission outside a
// tour and outside a course starts in space.
int32_t QorFlightTask_StartsInSpace(int32_t players, const PilotRecord *pilot, int32_t course_mode, int32_t kind,
                                    int32_t film_playback)
{
    if (players > 1 || kind == 5 || film_playback) return 1;
    const int32_t mode = Pilot_GetInt(pilot, PILOT_OFFSET_CURRENT_MODE);
    // The record holds one 4-byte mission number per mode, so mode 2 reads 8 bytes past the start.
    // A mode out of range reads nothing and counts as mission 0.
    const int32_t mission =
        mode >= 0 && mode < PILOT_MODE_COUNT ? Pilot_GetInt(pilot, PILOT_OFFSET_MODE_MISSIONS + 4 * mode) : 0;
    const int32_t briefing_room = Pilot_GetInt(pilot, PILOT_OFFSET_TOUR_FLAG) != 0;
    if (briefing_room && (mission == 50 || mission == 51)) return 1;
    // A course with a battle chosen, meaning any value but -1, skips the hangar.
    if (course_mode && Pilot_GetInt(pilot, PILOT_OFFSET_BATTLE_OFFSET) != -1) return 1;
    // Any other single-player mission starts in the hangar only in kinds 6 and 7.
    if (!briefing_room && !course_mode && kind != 6 && kind != 7) return 1;
    return 0;
}

// Prepares one run of the loaded mission and chooses where it begins. It is reached from the last
// loading stage and again after reload_mission, so what it allocates is freed first.
static void phase_entry(void)
{
    g_flightExitRequest = 0;
    g_collideSweepAllowUnownedTargets = 0;
    g_collideRicochetDamageScale = 1.0f;
    g_collideUpdateCollisionObjLink = 0;
    g_craftImpactBounceEnabled = 1;
    RenderScene_ResetDepthProjectionScale();
    fsfx_ResetFlightSfxState(0);
    // The loading flag is up just around the two model loads, and both are skipped when the
    // hangar's ready state is already on.
    if (!g_inHangarReady) {
        g_loadingModel = 1;
        FeDiskIo_LoadCockpitModel();
        FeDiskIo_LoadExteriorModel();
        g_loadingModel = 0;
    }
    int32_t kind = mission_kind();
    int32_t in_space =
        QorFlightTask_StartsInSpace(player_count(), &g_pilotData, g_obstacleCourseModeActive, kind, g_filmPlaybackMode);
    if (g_useHardware3D) {
        free_render_state();
        // One zeroed record per object slot from 0 up to and including g_regionObjectSlotEnd: an
        // end of 200 allocates 201.
        RenderState_UseRecords((ObjectRenderState *)Memory_CallocTagged("OBJECT3D", (size_t)g_regionObjectSlotEnd + 1,
                                                                        sizeof(ObjectRenderState)));
        // The glow and batch pools go through shutdown before they are set up again, because a
        // rerun arrives here with those of the previous run.
        GlowMark_ShutdownFrameScalesAndPools();
        RenderBatch_FreeDataPoolsThunk();
        Particle_InitEffectTemplates();
        GlowMark_InitFrameScalesAndPools();
        RenderBatch_AllocMeshPassBatches();
        FlightText_DetectStretchBug();
        RenderScene_End3D();
    }
    FlightLight_ClearLocalPlayerPulses();
    if (kind == 5) {
        // Kind 5 flies without debris whatever the option says. phase_end shuts down what
        // Tarnhold_Init sets up, under the same test.
        g_flightSettings.debris = 0;
        Tarnhold_Init();
    }
    // Here -1 stands for no chosen challenge. In a course, a battle offset in the pilot record is
    // both the challenge and its mode; without one, the mode comes from the record's own byte.
    g_flightSettings.yard_challenge = -1;
    if (g_obstacleCourseModeActive) {
        int32_t chosen = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_BATTLE_OFFSET);
        if (chosen == -1) {
            g_flightSettings.yard_challenge_mode = g_pilotData.bytes[PILOT_OFFSET_YARD_CHALLENGE_MODE];
        } else {
            g_flightSettings.yard_challenge = chosen;
            g_flightSettings.yard_challenge_mode = chosen;
        }
        // The course is built in the mode the pilot asked for; a record holding no mode (0-7)
        // flies the first.
        const int32_t mode = g_flightSettings.yard_challenge_mode;
        g_yardChallengeMode = mode >= 0 && mode < 8 ? mode : 0;
    }
    g_flightTask.start_in_space = in_space;
    QorModernFlightTiming_BeginSession(player_count());
    Flight_ModernResetHighRateIntegration();
    // The clocks start from zero for each run, and phase_sync relies on it: an input time of 0
    // tells it that no time has passed yet.
    g_gameTime = 0;
    g_inputTimestamp = 0;
    g_serverTickTime = 0;
    // The hangar scene uses the last region: with 3 regions the index is 2.
    g_hangarSceneRegionIdx = g_missionRegionCount - 1;
    // The result is dropped, so the time spent before this point is not added to the input clock.
    Time_GetFrameDelta();
    if (player_count() == 1 && kind != 4 && kind != 5)
        Hangar_SetupReadyScene();
    else
        Hangar_ClearSceneObjectCount();
    // An obstacle course whose hangar could not be built starts in space, so its course is built
    // now: only the launch from the hangar would build it otherwise.
    if (!in_space && g_obstacleCourseModeActive && !Object_LiveSlot(g_launchRefObjIdx))
        in_space = g_flightTask.start_in_space = 1;
    if (!in_space) {
        // A return of 0 means the hangar accepted the craft, and its phase takes over with
        // counters at zero. Anything else silences the sound and ends the flight through
        // early_teardown.
        if (Hangar_BeginEnterCraft(65535) == 0) {
            Hangar_TakeReadyLoopRequest();
            g_flightTask.hangar_continuation = 0;
            g_flightTask.pending_hangar_ticks = 0;
            set_phase(QOR_FLIGHT_PHASE_HANGAR);
        } else {
            g_flightDisplaySurfacesActive = 0;
            Sound_FlushQueuedEffects();
            Sound_StopAllInstances();
            Sound_Shutdown_Sound_Engine();
            early_teardown();
        }
        return;
    }
    // The course is built before the sync phase, which draws the first frame.
    if (g_obstacleCourseModeActive) Yard_InitChallengeScene();
    set_phase(QOR_FLIGHT_PHASE_SYNC);
    // Synchronisation starts in this same tick; if no time has passed on the input clock, it
    // returns and is tried again on the next one.
    phase_sync();
}

// Queued effects go out on every call, but listener and sources move only when the input clock has
// run at least threshold ticks since the last time. With 30, calls at 0, 16 and 32 after an update
// would move them at 32.
static void update_sound(uint32_t threshold)
{
    Sound_FlushQueuedEffects();
    if (g_inputTimestamp - g_flightPacing.last_sound_update >= threshold) {
        Sound_Update3DListenerAndSources();
        g_flightPacing.last_sound_update = g_inputTimestamp;
    }
}

// Advances the hangar by the time that has built up and then picks the next phase. The phase stays
// HANGAR while the ready screen is shown and nobody has asked to leave.
static void phase_hangar(void)
{
    g_inputTimestamp += Time_GetFrameDelta();
    uint32_t hangar_step = (uint32_t)QorModernFlightTiming_HangarStepTicks();
    // Waits until a full step has built up. The second test covers an input clock behind the game
    // clock: at 90 against 100 the unsigned difference wraps to a huge number and would pass the
    // first test.
    if (g_inputTimestamp - g_gameTime < hangar_step || g_inputTimestamp < g_gameTime) return;
    uint16_t step = (uint16_t)(g_inputTimestamp - g_gameTime);
    g_elapsedTicks = step;
    QorModernFlightTiming_BeginAdvance(step);
    for (int i = 0; i < MISSION_MAX_PLAYERS; ++i) {
        if (g_players[i].participation != 1) continue;
        for (int t = 0; t < 13; ++t) {
            uint16_t *timer = &g_playerFlightTransientTimers[i][t];
            // Timers stop at zero instead of wrapping: with a step of 16, a timer at 40 goes to 24
            // and one at 10 goes to 0.
            if (*timer) *timer = *timer > step ? (uint16_t)(*timer - step) : 0;
        }
    }
    g_flightTask.countdown -= step;
    if (g_flightTask.countdown <= 0) {
        // The period is added, not set, so the overshoot carries over: 5 left and a step of 20
        // give -15, and the next period starts at 221.
        g_flightTask.countdown += 236;
        Hud_AdvanceFlightMessagePaneTimers();
    }
    // This timer restarts at a full 15 and drops the overshoot. A cleared task has it at 0, so the
    // crew is animated on the first step.
    int was_zero = g_flightTask.crew_countdown == 0;
    g_flightTask.crew_countdown -= step;
    if (was_zero || g_flightTask.crew_countdown <= 0) {
        g_flightTask.crew_countdown = 15;
        if (player_count() == 1 && g_players[g_localPlayer & 7].crewAnimation)
            FlightObject_AnimateCrewMeshRotations(g_players[g_localPlayer & 7].craftSlot, 0);
    }
    Hud_UpdateFlightMessagePanes();
    Flight_UpdateDynamicMusicState();
    Hangar_UpdateLaunch(step);
    // While a front-end modal is up, the phase does not change and the ready screen is not drawn
    // from here.
    if (FlightDisplay_IsFrontendModalActive()) return;
    g_gameTime = g_inputTimestamp;
    update_sound(30);
    int continuation = g_flightTask.hangar_continuation;
    // With hangar_continuation set, the flight has already been synchronised, so the way on is
    // FLIGHT, or END on an exit request. With it clear, each way out leads to SYNC, which has
    // still to run.
    if (g_launchAnimDone) {
        set_phase(continuation ? (g_flightExitRequest ? QOR_FLIGHT_PHASE_END : QOR_FLIGHT_PHASE_FLIGHT)
                               : QOR_FLIGHT_PHASE_SYNC);
    } else if (g_flightExitRequest) {
        set_phase(continuation ? QOR_FLIGHT_PHASE_END : QOR_FLIGHT_PHASE_SYNC);
    } else if (g_inHangarReady) {
        Hangar_RenderReadyScreen();
        g_gameTime = g_inputTimestamp;
    } else {
        set_phase(continuation ? QOR_FLIGHT_PHASE_FLIGHT : QOR_FLIGHT_PHASE_SYNC);
    }
}

// Brings the players together, draws the startup frame and waits for the mission to start. Success
// leads to the flight phase; a failed wait goes to phase_end in the same tick.
static void phase_sync(void)
{
    // Needs a clock above zero. If the delta is still 0, the phase is left as it is and the next
    // tick tries again.
    if (g_inputTimestamp == 0) {
        g_inputTimestamp += Time_GetFrameDelta();
        if (g_inputTimestamp == 0) return;
    }
    g_flightConfNewNet = g_flightCommand.new_net;
    // Without the players' options there is no run to end, so this leaves through early_teardown
    // rather than phase_end.
    if (!FlightNet_SyncPlayerOptionsAndTaunts()) {
        g_flightDisplaySurfacesActive = 0;
        Sound_StopAllInstances();
        early_teardown();
        return;
    }
    if (g_useHardware3D) Renderer_FlushTextureCacheAndReturnTrue();
    // The lower of the two limits bounds the walk, so it stays inside the object table even when
    // the region's slot end lies beyond it.
    const int32_t last =
        g_regionObjectSlotEnd < g_objectTableSlotCount ? g_regionObjectSlotEnd : g_objectTableSlotCount;
    for (int32_t slot = 0; g_objectTable && slot < last; slot++)
        if (g_objectTable[slot].mobileObject) g_objectTable[slot].mobileObject->orientDirty = 0;
    // World-state buffers are needed with several players only; phase_end makes the same
    // distinction when it frees them.
    if (player_count() > 1) {
        Flight_AllocWorldStateBuffers();
        FlightSync_ResetWorldMessageBufferCursor();
        Flight_SaveWorldState();
    } else {
        FlightSync_ResetWorldMessageBufferCursor();
    }
    ForceFeedback_EnableEffects();
    Flight_UpdateFighterWarnings(1);
    g_renderFlags = 0x1F;
    FlightView_RenderStartupFrame();
    g_remotePlayerRenderSmoothingEnabled = g_gameConfig.async_flag;
    if (FlightNet_WaitForMissionStart()) {
        // From here on the mission counts as flown: phase_end may commit its results, and the
        // flight no longer returns to mission setup by default.
        g_flightReturnToMissionSetupRequested = 0;
        if (g_filmPlaybackMode) g_filmPlaybackTimestampOverrideApplied = 1;
        QorFlightTask_ResetPacing();
        set_phase(QOR_FLIGHT_PHASE_FLIGHT);
    } else {
        // Tells phase_end that no flight took place, so it skips the restart test and the
        // force-feedback calls.
        g_flightTask.direct_cleanup = 1;
        g_flightTask.restart = 0;
        set_phase(QOR_FLIGHT_PHASE_END);
        phase_end();
    }
}

// Both offsets are included: first 10 and last 13 clear 4 bytes.
static void clear_pilot_range(uint8_t *pilot, int32_t first, int32_t last)
{
    memset(pilot + first, 0, (size_t)(last - first + 1));
}

// Brings the mission back for another run: a restart or a film replay.
static int reload_mission(void)
{
    g_flightDisplaySurfacesActive = 1;
    // The rewind: a film stopped by a short read or its key reads again from its mission on.
    if (g_filmPlaybackMode) g_filmPlaybackMode = 1;
    memset(g_playerAbortFlags, 0, sizeof g_playerAbortFlags);
    FlightSync_ResetRemotePlayerRenderSmoothing();
    Time_ResetFrameDeltaClocks();
    // The players keep their cockpit state and network id this time, since the session goes on
    // across a restart.
    setup_players(1);
    reset_sync_state();
    g_flightSettings.time_limit_state = 255;
    g_missionTimeLimitActive = 255;
    FlightSurface_Lock();
    int loaded = Mission_Init(g_flightCommand.mission_path);
    if (loaded) Mission_InitFlightRuntimeState();
    FlightSurface_Unlock();
    // The surface is unlocked before this return, so a failed load leaves no lock behind. The
    // caller then moves on to the clean-up phase.
    if (!loaded) return 0;
    if (g_obstacleCourseModeActive && g_yardSelectedCraftType > 0) {
        // Loading the mission again brought back the group's craft type from its file, so the
        // craft chosen in the yard is written in once more. A group number out of range is left
        // alone.
        int32_t group = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_ROSTER + PILOT_ROSTER_GROUP);
        if (group >= 0 && group < MISSION_MAX_FLIGHT_GROUPS)
            g_missionFlightGroups[group].craftType = (uint8_t)g_yardSelectedCraftType;
    }
    FlightLight_ClearLocalPlayerPulses();
    FlightStarfield_Init();
    Backdrop_BuildCoordinateBuffers();
    // The old HUD resources are freed before Hud_InitHUD makes new ones; the message panes are
    // reset after it.
    Hud_FreeHUDResources();
    Hud_ResetHudRuntimeState();
    Hud_InitHUD();
    Hud_ResetFlightMessagePanes(1);
    uint8_t *pilot = g_pilotData.bytes;
    if (g_filmPlaybackMode) {
        Music_SetState(0);
        // The pilot record is read right behind the film's header and mission name, so the seek
        // has to come first. A film that cannot supply both counts as a failed reload.
        if (!Film_SeekPastHeaderAndMissionName() || !Film_ReadBytes(g_pilotData.bytes, PILOT_RECORD_BYTES)) return 0;
        g_filmPlaybackMode = 1;
        g_filmOverlayActive = 0;
        g_pauseState = 0;
        return 1;
    }
    // Wipes what the last run wrote into the record, so that its kills and statistics do not count
    // twice.
    clear_pilot_range(pilot, PILOT_OFFSET_KILLS_ON_PLAYER, 23437);
    clear_pilot_range(pilot, PILOT_OFFSET_LAST_STATS, PILOT_OFFSET_LAST_STATS + PILOT_STATS_BLOCK_BYTES - 1);
    clear_pilot_range(pilot, PILOT_OFFSET_TEAM_RECORDS, PILOT_OFFSET_SESSION_CONTEXT_INDEX - 1);
    for (int i = 0; i < 8; ++i) {
        // Within each roster entry's score block, bytes 0 to 23 and 52 to 55 are cleared; bytes 24
        // to 51 keep their values.
        clear_pilot_range(pilot, PILOT_OFFSET_ROSTER + PILOT_ROSTER_SCORE + PILOT_ROSTER_ENTRY_BYTES * i,
                          PILOT_OFFSET_ROSTER + PILOT_ROSTER_SCORE + PILOT_ROSTER_ENTRY_BYTES * i + 23);
        clear_pilot_range(pilot, PILOT_OFFSET_ROSTER + PILOT_ROSTER_SCORE + PILOT_ROSTER_ENTRY_BYTES * i + 52,
                          PILOT_OFFSET_ROSTER + PILOT_ROSTER_SCORE + PILOT_ROSTER_ENTRY_BYTES * i + 55);
    }
    // In a tour the whole record goes back to its snapshot, except for the current mission's
    // 4-byte counter. The counter must be read before the copy, which overwrites it.
    if (Pilot_GetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG) != 0) {
        int32_t counter_offset = PILOT_OFFSET_TOUR_COUNTERS +
                                 PILOT_MISSION_RECORD_BYTES * Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CAMPAIGN_MISSION);
        // The offset is built from a number in the pilot record, so it is checked against the
        // record's size; outside it, the counter is neither read nor written.
        int counter_ok = counter_offset >= 0 && counter_offset <= PILOT_RECORD_BYTES - 4;
        uint8_t counter[4] = {0, 0, 0, 0};
        if (counter_ok) memcpy(counter, pilot + counter_offset, 4);
        memcpy(pilot, &g_pilotDataSnapshot, PILOT_RECORD_BYTES);
        if (counter_ok) memcpy(pilot + counter_offset, counter, 4);
    }
    return 1;
}

// Closes one run and decides whether another follows. It frees what phase_entry and phase_sync
// allocated, but keeps the session, display and model resources, because a rerun goes on with
// them.
static void phase_end(void)
{
    QorModernFlightTiming_EndSession();
    // The flag is taken and cleared at once, so that it cannot affect the end of a later run.
    int direct = g_flightTask.direct_cleanup;
    g_flightTask.direct_cleanup = 0;
    if (!direct) {
        // Exit request 2 asks for the mission again. A course with a chosen battle does not
        // restart this way.
        if (g_flightExitRequest == 2 &&
            (!g_obstacleCourseModeActive || Pilot_GetInt(&g_pilotData, PILOT_OFFSET_BATTLE_OFFSET) == -1))
            g_flightTask.restart = 1;
        ForceFeedback_StopAllEffects();
        ForceFeedback_EnableEffects();
        if (player_count() > 1) Flight_FreeWorldStateBuffers();
    } else {
        Flight_FreeWorldStateBuffers();
    }
    FlightSync_FreeWorldMessageBuffer();
    Sound_StopAllInstances();
    if (!g_filmPlaybackMode) {
        // The offer to save comes up only if the recording was closed properly, and the music
        // pauses around it.
        if (g_filmRecording) {
            Music_PauseIfInitialized();
            if (Film_EndRecording()) FlightFilm_OfferSave();
            Music_ResumeIfInitialized();
        }
        // Results count only if phase_sync saw the mission start. A played film commits none.
        if (!g_flightReturnToMissionSetupRequested) FeDiskIo_CommitFlightResults();
    } else {
        g_flightTask.film_played = 1;
    }
    g_flightDisplaySurfacesActive = 0;
    if (mission_kind() == 5) Tarnhold_Shutdown();
    if (g_useHardware3D) {
        free_render_state();
        GlowMark_ShutdownFrameScalesAndPools();
        RenderBatch_FreeDataPoolsThunk();
    }
    Backdrop_FreeCoordinateBuffers();
    FlightStarfield_Shutdown();
    // Playback mode 2 asks for the film again; reload_mission sets the mode back to 1.
    int replay = g_filmPlaybackMode == 2;
    if (!g_flightTask.restart && !replay) {
        set_phase(QOR_FLIGHT_PHASE_CLEANUP);
        return;
    }
    // Cleared before the reload, so one request gives one rerun.
    g_flightTask.restart = 0;
    if (!reload_mission()) {
        // A mission or film that no longer reads ends the flight instead of looping.
        Kelvo_LogError(LOG, "the mission could not be flown again");
        set_phase(QOR_FLIGHT_PHASE_CLEANUP);
        return;
    }
    // Entry, not setup: the models and sounds are still loaded, and phase_entry rebuilds the rest.
    set_phase(QOR_FLIGHT_PHASE_ENTRY);
}

// Ends a flight that is not flown again. Film state is reset first, and the pilot is settled
// before finish lets the caller go on to the shutdown.
static void phase_cleanup(void)
{
    if (g_filmPlaybackMode) Film_ResetState();
    FeDiskIo_FreeModelResources();
    Hud_FreeHUDResources();
    Console_FreeMacros();
    Hud_ResetHudRuntimeState();
    // A replayed film flew its own pilot; the live one has nothing new to save.
    if (g_flightTask.film_given)
        return_live_pilot();
    else
        Pilot_Save(0);
    ForceFeedback_ShutdownDevice();
    finish();
}

// --- tick and end ----------------------------------------------------------------------------

void QorFlightTask_Tick(void)
{
    // Without an active task, or once it is complete, a tick does nothing, so the caller may go on
    // ticking until it shuts the flight down.
    if (!g_flightTask.active || g_flightTask.complete) return;
    uint64_t now = QorTime_GetElapsedUs();
    // An open options window or save prompt holds the phases still. The tests stop at the first
    // one that is busy, so the others are not continued in that tick.
    if (Flight_ContinueOptionsModal() || Hangar_ContinueOptionsModal() || FlightFilm_ContinueSave()) {
        g_flightTask.next_wake_us = now + QOR_FLIGHT_TICK_US;
        return;
    }
    if (now < g_flightTask.next_wake_us) return;
    // The next time is counted from the planned one, not from now, so a late tick does not shift
    // the rhythm. A phase may set its own time afterwards, as the loading stages do.
    g_flightTask.next_wake_us += QOR_FLIGHT_TICK_US;
    switch (g_flightTask.phase) {
        case QOR_FLIGHT_PHASE_SETUP:
            phase_setup();
            break;
        case QOR_FLIGHT_PHASE_LOADING:
            phase_loading();
            break;
        case QOR_FLIGHT_PHASE_ENTRY:
            phase_entry();
            break;
        case QOR_FLIGHT_PHASE_HANGAR:
            phase_hangar();
            break;
        case QOR_FLIGHT_PHASE_SYNC:
            phase_sync();
            break;
        case QOR_FLIGHT_PHASE_FLIGHT:
            QorFlightTask_RunFlightPhase();
            break;
        case QOR_FLIGHT_PHASE_END:
            phase_end();
            break;
        case QOR_FLIGHT_PHASE_CLEANUP:
            phase_cleanup();
            break;
        default:
            // An unknown phase completes the task instead of leaving it ticking forever.
            finish();
            break;
    }
    // A fatal file error ends the run; the task stops so the port can shut it down.
    if (File_HasFatalError() && !g_flightTask.complete) finish();
}

// Releases the flight at whatever phase it stopped and returns its result. A second call finds
// neither active nor complete set and returns the stored result without releasing anything again.
int32_t QorFlightTask_Shutdown(void)
{
    QorModernFlightTiming_EndSession();
    if (!g_flightTask.active && !g_flightTask.complete) return g_flightTask.result;
    g_sw3dSkipOddScanlines = 0;
    Sound_Shutdown_Sound_Engine();
    if (g_flightTask.dinput_on) DInput_Shutdown();
    g_flightTask.dinput_on = 0;
    NetSession_Shutdown();
    // A flight ended before its own clean-up (the program quit, a fatal error) still gives its
    // models and textures back; after the clean-up there is nothing left to free.
    FeDiskIo_FreeModelResources();
    // A session's world-state buffers are sized for this mission: kept, a later flight's film
    // would take them for its own world.
    Flight_FreeWorldStateBuffers();
    // A quit during the loading screens leaves the front end drawing into the flight's surfaces
    // and holding the ready screen's picture: both go back before the surfaces are freed.
    if (FlightLoading_AreFrontendSurfacesAttached()) FlightLoading_DetachFrontendSurfaces();
    // Must run before g_useHardware3D is cleared below, because it reads that flag, and before the
    // surfaces are freed.
    stop_3d_device();
    FlightDisplay_FreeSurfaces();
    g_useHardware3D = 0;
    g_flightRenderToFrontend = 1;
    free_render_state();
    // The first match wins: a film gives 0, a return to the front end 2, a flight that never
    // started or asked for mission setup 3. A course whose record holds 66 in the tested field
    // gives 0, and any other flight 1.
    int32_t result;
    if (g_flightTask.film_given)
        result = 0;
    else if (g_flightReturnToFrontendRequested)
        result = 2;
    else if (g_flightReturnToMissionSetupRequested)
        result = 3;
    else if (g_obstacleCourseModeActive && g_flightSettings.mission_category == 1 &&
             Pilot_GetInt(&g_pilotData, PILOT_OFFSET_MISSION_CATEGORY4) == 66)
        result = 0;
    else
        result = 1;
    Film_ResetState();
    // A quit during a film's flight skips its clean-up; the port saves the pilot after this.
    return_live_pilot();
    // Stored before the flags are cleared, so QorFlightTask_GetResult and a repeated shutdown
    // still give it.
    g_flightTask.result = result;
    g_flightTask.active = 0;
    g_flightTask.complete = 0;
    Kelvo_LogInfo(LOG, "flight ended with result %d", result);
    return result;
}

int32_t QorFlightTask_IsActive(void) { return g_flightTask.active; }
int32_t QorFlightTask_IsComplete(void) { return g_flightTask.complete; }
int32_t QorFlightTask_GetResult(void) { return g_flightTask.result; }

// Tells the caller how long it may sleep before the next tick. The comparison keeps the unsigned
// subtraction from wrapping: a wake time of 5000 gives 800 at 4200 and 0 at 5600.
uint64_t QorFlightTask_NextWakeDelayUs(void)
{
    uint64_t now = QorTime_GetElapsedUs();
    return g_flightTask.next_wake_us > now ? g_flightTask.next_wake_us - now : 0;
}
