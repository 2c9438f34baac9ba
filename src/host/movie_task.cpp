/*
 * Plays one movie at a time as a task that the port ticks once per frame. QorMovieTask_Begin picks
 * the classic file or its replacement from the manifest, loads subtitles, gives up the front end's
 * drawing surface and opens the player. QorMovieTask_Tick then handles focus, skipping and the
 * player's state, and submits the picture with the subtitles as a layer of their own. At the end
 * the surface goes back to the front end, but the player may stay open for one last picture until
 * QorMovieTask_ReapFinished closes it.
 */
#include "host/movie_task.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "audio/frontend_file_stream.h"
#include "audio/frontend_sound.h"
#include "frontend/frontend_dialog.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_text.h"
#include "gamedata/linez.h"
#include "host/frontend_task.h"
#include "host/movie.h"
#include "host/port.h"
#include "host/presentation.h"
#include "host/runtime/file_io.h"
#include "host/runtime/memory.h"
#include "legacy_api/video.h"
#include "options/game_config.h"
#include "platform/config_file.h"
#include "platform/input.h"
#include "platform/kelvo.h"
#include "platform/log.h"
#include "platform/render_backend.h"

// The player can outlive `active`: after a movie that keeps its background it holds the last
// picture, so a non-null player alone does not mean that a movie is running.
QorMovieTask g_qorMovieTask;

// The replacement manifest "remaster/videos.yaml": movie names (lower case) under "videos".
static KelvoConfigFile *manifest;
int32_t g_qorMovieManifestLoaded;

void QorMovieTask_LoadManifest(void)
{
    if (g_qorMovieManifestLoaded) return;
    // Set before the load, so a missing or broken manifest is tried and reported once, not for
    // each movie; QorMovieTask_Shutdown allows a new try.
    g_qorMovieManifestLoaded = 1;
    KelvoConfigError error = {};
    if (!KelvoConfigFile_LoadYamlEx(Kelvo_GetVfs(), KELVO_VFS_ROOT_RESOURCES, "remaster/videos.yaml", &manifest,
                                    &error)) {
        manifest = nullptr;
        // The manifest is optional, so its absence is silent and only a file that cannot be read
        // or parsed is reported.
        if (error.code != KELVO_CONFIG_ERR_NOT_FOUND)
            Kelvo_LogWarn("qor.movie", "remaster/videos.yaml:%d:%d: %s", error.line, error.column, error.message);
    }
}

// The entry mapping of a movie name, or null.
static const KelvoConfigNode *manifest_entry(const char *name)
{
    if (!manifest) return nullptr;
    char key[128];
    size_t n = 0;
    // Lower-cased to match the manifest's keys and cut at 127 characters: "Intro.A" is looked up
    // as "intro.a".
    for (; name[n] && n < 127; ++n) key[n] = (char)tolower((unsigned char)name[n]);
    key[n] = 0;
    // Movie names may hold dots, so the key is looked up as it stands, not as a dotted path.
    const KelvoConfigNode *videos = KelvoConfigNode_MapGet(KelvoConfigFile_Root(manifest), "videos");
    const KelvoConfigNode *entry = KelvoConfigNode_MapGet(videos, key);
    return KelvoConfigNode_Type(entry) == KELVO_CONFIG_MAP ? entry : nullptr;
}

const char *QorMovieTask_ManifestValue(const char *name, const char *key)
{
    const KelvoConfigNode *value = KelvoConfigNode_MapGet(manifest_entry(name), key);
    if (!value) return nullptr;
    return KelvoConfigNode_String(value, "");
}

static int file_exists(const char *path)
{
    KelvoVfsFile *file = File_Open(0, path, "rb");
    if (!file) return 0;
    File_Close(file);
    return 1;
}

// Resolves one manifest key into `out` (emptied when the entry gives nothing usable).
static void resolve_manifest_key(const char *name, const char *key, char *out)
{
    out[0] = 0;
    const char *value = QorMovieTask_ManifestValue(name, key);
    if (!value) return;
    // The callers' buffers take 512 bytes with the terminator, so 511 characters is the longest
    // path; a longer one is refused rather than cut to some other name.
    if (!value[0] || strlen(value) >= 512) {
        Kelvo_LogWarn("qor.movie", "Ignoring invalid %s for '%s'", key, name);
        return;
    }
    // An unavailable file leaves `out` empty, which sends QorMovieTask_Begin on to the classic
    // movie or the automatic subtitle lookup.
    if (!file_exists(value)) {
        Kelvo_LogWarn("qor.movie", "Configured %s '%s' for '%s' is unavailable", key, value, name);
        return;
    }
    Kelvo_CopyString(out, 512, value);
}

// Undoes the release of the back buffer in QorMovieTask_Begin. The lock's result has to be stored
// again, since the front end draws through g_drawSurfacePtr.
static void give_surface_back(void)
{
    g_drawSurfacePtr = FrontendDisplay_LockBackBuffer();
    FrontendDisplay_EnableOffscreenRestore();
    Movie_FreeSubtitles();
}

static void blank_front_end(void)
{
    FrontendDisplay_ClearBackBuffer();
    FrontendDisplay_ClearOffscreenSurface();
    FrontendDisplay_PresentFrame();
    FrontendDisplay_ClearBackBuffer();
}

// Returns 1 only once the player is open. A movie already running is left alone and the call
// returns 0.
int QorMovieTask_Begin(const char *name, int keep_background)
{
    QorMovieTask *t = &g_qorMovieTask;
    if (!name || !name[0] || t->active) return 0;
    // The last movie may have left its player open for its final picture; it is closed here if no
    // tick has reaped it yet.
    if (t->player) {
        Kelvo_VideoClose(t->player);
        t->player = nullptr;
    }
    t->complete = t->result = t->paused = 0;
    g_movieSkipRequested = 0;
    g_movieFrameNumber = 0;
    t->subtitle_path[0] = 0;
    // snprintf returns the length it needed, so a result of at least the buffer's size means that
    // the path was cut.
    if (snprintf(t->classic_path, sizeof t->classic_path, "MOVIES/%s.SNM", name) >= (int)sizeof t->classic_path) {
        t->classic_path[0] = 0;
        Kelvo_LogError("qor.movie", "Movie asset '%s' was not found", name);
        return 0;
    }
    // Only noted here: a movie without its classic file still plays when the manifest names a
    // usable replacement.
    int classic_exists = file_exists(t->classic_path);
    QorMovieTask_LoadManifest();
    char replacement[512];
    resolve_manifest_key(name, "subtitle_path", t->subtitle_path);
    resolve_manifest_key(name, "path", replacement);
    if (replacement[0]) {
        Kelvo_CopyString(t->path, sizeof t->path, replacement);
    } else if (!classic_exists) {
        Kelvo_LogError("qor.movie", "Movie asset '%s' was not found", name);
        return 0;
    } else {
        Kelvo_CopyString(t->path, sizeof t->path, t->classic_path);
    }
    // One buffer of 614400 bytes serves every movie until QorMovieTask_Shutdown. It is obtained
    // before the display is touched, so this failure can return without restoring anything.
    if (!t->subtitle_pixels) {
        t->subtitle_pixels = (uint8_t *)Mem_Alloc(640 * 480 * 2);
        if (!t->subtitle_pixels) return 0;
    }
    if (t->subtitle_path[0] && !Movie_LoadSubtitles(t->subtitle_path)) {
        Kelvo_LogWarn("qor.movie", "Could not load configured subtitles '%s'; trying automatic lookup",
                      t->subtitle_path);
        // The emptied path is what lets the automatic lookup below run.
        t->subtitle_path[0] = 0;
    }
    // Looks for a .sub file beside the chosen movie, then beside the classic one, so a replacement
    // without its own subtitles shows the classic ones. The comparison avoids trying the same path
    // twice.
    if (!t->subtitle_path[0] && !Movie_LoadSubtitles(t->path) && t->classic_path[0] &&
        strcmp(t->path, t->classic_path) != 0)
        Movie_LoadSubtitles(t->classic_path);
    t->keep_background = keep_background ? 1 : 0;
    if (!keep_background) {
        FrontendDisplay_ClearBackBuffer();
        FrontendDisplay_PresentFrame();
        FrontendDisplay_ClearBackBuffer();
    }
    // From here on the front end has no locked surface, so each way out, a failed open included,
    // has to pass through give_surface_back.
    FrontendDisplay_DisableOffscreenRestore();
    FrontendDisplay_UnlockBackBuffer();
    FrontendText_ResetGlyphScratch();

    KelvoVideoOpenInfo info = {};
    info.vfs = Kelvo_GetVfs();
    info.root = KELVO_VFS_ROOT_GAME_DATA;
    info.path = t->path;
    info.autoplay = 1;
    // A volume setting of 7 becomes a gain of 0.7.
    info.gain = (float)GameConfig_GetSfxDatapadVolume() / 10.0f;
    t->player = Kelvo_VideoOpen(&info);
    if (t->player) {
        t->active = 1;
        Kelvo_LogInfo("qor.movie", "Playing '%s' from %s", name, t->path);
        return 1;
    }
    if (!keep_background) blank_front_end();
    give_surface_back();
    return 0;
}

// Returns 0 only when the player's picture could not be submitted. A failed subtitle layer is
// raised as a fatal renderer error instead, and the result is still 1.
int QorMovieTask_SubmitCurrent(void)
{
    QorMovieTask *t = &g_qorMovieTask;
    KelvoVideoPlacement placement = {};
    placement.rect = QorPresentation_Frame();
    if (!Kelvo_VideoSubmit(t->player, &placement)) return 0;
    // Cleared before the early return, so that QorMovieTask_SuppressClassicSubtitles does not
    // cancel an earlier frame's layer when this frame has none.
    t->subtitle_layer = 0;
    if (!g_movieSubtitles || g_movieSubtitleCurrentIndex >= g_movieSubtitleCount) return 1;
    memset(t->subtitle_pixels, 0, 640 * 480 * 2);
    // Text drawing follows these globals, so they point at the subtitle buffer for one call. The
    // clip rectangle is saved with them, because the front end's current one could cut the text.
    uint8_t *saved_ptr = g_drawSurfacePtr;
    int32_t saved_pitch = g_drawSurfacePitch;
    FrontendRect saved_clip;
    FrontendDisplay_GetScreenClipRect(&saved_clip);
    FrontendDisplay_ResetScreenClipRect();
    g_drawSurfacePtr = t->subtitle_pixels;
    g_drawSurfacePitch = 1280;
    Movie_DrawSubtitlesForCurrentFrame();
    g_drawSurfacePtr = saved_ptr;
    g_drawSurfacePitch = saved_pitch;
    FrontendDisplay_SetScreenClipRect640x480(&saved_clip);

    KelvoPixelLayerDesc desc = {};
    desc.pixels = t->subtitle_pixels;
    desc.width = 640;
    desc.height = 480;
    desc.pitch = 1280;
    desc.format = g_pixelFormat555 ? KELVO_PIXEL_FORMAT_XRGB1555 : KELVO_PIXEL_FORMAT_RGB565;
    desc.generation = (uint32_t)++t->layer_serial;
    desc.destination = QorPresentation_ClassicSafeFrame();
    desc.blend_mode = 1;
    desc.filter = 2;
    desc.raw = 1;
    // The buffer was filled with zeros above, so every pixel the text did not touch matches the
    // key and lets the movie show through.
    desc.color_key_enabled = 1;
    desc.color_key = 0;
    t->subtitle_layer = Kelvo_SubmitPixelLayer(&desc);
    if (!t->subtitle_layer) Kelvo_RequestFatalRendererError("movie subtitle presentation");
    return 1;
}

// Records the outcome and returns the display. It does not close the player: the caller has done
// so already, or leaves it open for the last picture.
static void finish(int result)
{
    QorMovieTask *t = &g_qorMovieTask;
    if (!t->keep_background) blank_front_end();
    give_surface_back();
    t->result = result;
    t->active = 0;
    t->complete = 1;
}

static void close_player(void)
{
    Kelvo_VideoClose(g_qorMovieTask.player);
    g_qorMovieTask.player = nullptr;
}

// Return, Escape, Backspace and Space skip; Tab does not.
static int skip_wanted(const KelvoInputState *input)
{
    int wanted = 0;
    if (input) {
        static const int keys[] = {40, 41, 42, 44};
        for (int key : keys) wanted |= input->key_pressed[key] != 0;
        wanted |= (input->buttons_released & 0x5u) != 0;  // left (bit 0) or right (bit 2)
    }
    wanted |= FrontendMouse_GetLeftClick() || FrontendMouse_GetRightClick();
    // The same four keys as characters: Escape 27, Space 32, Return 13 and Backspace 8. A press
    // seen by either source is enough.
    wanted |= Keyboard_BufferContains(27) || Keyboard_BufferContains(32) || Keyboard_BufferContains(13) ||
              Keyboard_BufferContains(8);
    return wanted;
}

void QorMovieTask_Tick(void)
{
    QorMovieTask *t = &g_qorMovieTask;
    if (!t->active || !t->player) return;
    FrontendFileStream_ServiceSlots();
    QorFrontendTask_ServiceFrameSystems();
    const KelvoInputState *input = Kelvo_InputSnapshot();
    // A window that has not had the focus yet plays on, so a movie started in the background is
    // not held from its first frame.
    if (input && !input->focused && QorPort_EverHadFocus()) {
        if (!t->paused) Kelvo_VideoPause(t->player);
        t->paused = 1;
    } else if (t->paused) {
        // Also resumes after QorMovieTask_PausedFrame, which sets the same flag.
        Kelvo_VideoPlay(t->player);
        t->paused = 0;
    }
    Kelvo_VideoUpdate(t->player);
    // Read after the update, so the subtitles are chosen for the picture that is about to be
    // submitted.
    g_movieFrameNumber = (uint32_t)Kelvo_VideoGetPresentedFrameIndex(t->player);
    int skip = 0;
    if (FrontendDialog_HasNetworkDismissPacket()) {
        skip = 1;
    } else if (g_movieFrameNumber <= 5) {
        // Input up to frame 5 is thrown away, so the key press or click that started the movie
        // does not skip it as well.
        Keyboard_FlushCharBuffer();
        FrontendMouse_ClearClicks();
    } else {
        skip = skip_wanted(input);
        // Emptied after the check, so that the presses made during a movie do not reach the screen
        // that follows it.
        Keyboard_FlushCharBuffer();
        FrontendMouse_ClearClicks();
    }
    if (skip) {
        g_movieSkipRequested = 1;
        Kelvo_VideoStop(t->player);
    }
    int state = Kelvo_VideoGetState(t->player);
    if (state == KELVO_VIDEO_FAILED) {
        // The message comes from the player, so it is logged before the player is closed.
        Kelvo_LogError("qor.movie", "%s", Kelvo_VideoGetError(t->player));
        close_player();
        finish(0);
    } else if (state == KELVO_VIDEO_ENDED) {
        // With a kept background the last picture is submitted once more and its player stays
        // open. This has to come before finish, which frees the subtitles that the picture may
        // still show.
        if (!t->keep_background || !QorMovieTask_SubmitCurrent()) close_player();
        finish(1);
    } else {
        QorMovieTask_SubmitCurrent();
    }
}

// Shows the current picture again without updating the player, so neither the frame number nor the
// subtitles move on.
void QorMovieTask_PausedFrame(void)
{
    QorMovieTask *t = &g_qorMovieTask;
    if (!t->active || !t->player) return;
    if (!t->paused) Kelvo_VideoPause(t->player);
    t->paused = 1;
    QorMovieTask_SubmitCurrent();
}

void QorMovieTask_ReapFinished(void)
{
    if (!g_qorMovieTask.active && g_qorMovieTask.player) close_player();
}

int QorMovieTask_IsActive(void) { return g_qorMovieTask.active; }
int QorMovieTask_IsComplete(void) { return g_qorMovieTask.complete; }
int QorMovieTask_GetResult(void) { return g_qorMovieTask.result; }

uint64_t QorMovieTask_NextWakeDelayUs(void)
{
    if (!g_qorMovieTask.active) return 0;
    uint64_t delay = 0;
    // When the player names no delay the task asks to be woken after 10000 microseconds, which is
    // 10 ms.
    return Kelvo_VideoGetNextWakeDelayUs(g_qorMovieTask.player, &delay) ? delay : 10000;
}

// Only asks the player to stop. The next QorMovieTask_Tick sees the player's state, sets the
// result and gives the surface back, so the task can still be active after this call.
void QorMovieTask_Stop(int skip)
{
    if (!g_qorMovieTask.active) return;
    if (skip) g_movieSkipRequested = 1;
    Kelvo_VideoStop(g_qorMovieTask.player);
}

void QorMovieTask_SuppressClassicSubtitles(void)
{
    Kelvo_CancelRenderSubmission(g_qorMovieTask.subtitle_layer);
    g_qorMovieTask.subtitle_layer = 0;
}

void QorMovieTask_Shutdown(void)
{
    QorMovieTask *t = &g_qorMovieTask;
    if (t->player) Kelvo_VideoClose(t->player);
    Movie_FreeSubtitles();
    if (t->subtitle_pixels) Mem_Free(t->subtitle_pixels);
    KelvoConfigFile_Destroy(manifest);
    manifest = nullptr;
    g_qorMovieManifestLoaded = 0;
    // Comes last, because it wipes the pointers released above; it also drops `active` and
    // `complete` without going through finish.
    memset(t, 0, sizeof *t);
}
