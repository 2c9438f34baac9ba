/*
 * Brings up, ticks and takes down the menus as one task that the host calls into. Init builds the
 * sound, the display, the font and the first screen in a fixed order, and undoes the display and
 * sound work when a later step fails. After that the host calls Tick as often as it likes: a frame
 * runs only once its deadline has passed, and NextWakeDelayUs gives the time left until then.
 * Modal screens take the frame ahead of the screen stack. Either one can raise the quit flag,
 * which stops further ticks until the next successful Init.
 */
#include "host/frontend_task.h"

#include <string.h>

#include "audio/frontend_file_stream.h"
#include "audio/frontend_sound.h"
#include "audio/music.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_screen.h"
#include "frontend/frontend_text.h"
#include "gamedata/string_table.h"
#include "host/port.h"
#include "host/qor_options.h"
#include "host/runtime/host_clock.h"
#include "host/runtime/memory.h"
#include "legacy_api/ddraw.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "options/joystick.h"
#include "platform/kelvo.h"
#include "rooms/concourse.h"
#include "rooms/frontend_bootstrap.h"
#include "rooms/rooms.h"

int32_t g_qorFrontendShouldQuit;
uint64_t g_qorFrontendNextFrameElapsedUs;

// The DirectDraw object is the task's own: made at each start, given back at each end.
static void release_direct_draw(void)
{
    if (g_directDrawPrimary) g_directDrawPrimary->vtbl->Release(g_directDrawPrimary);
    // g_directDraw is a second name for the same object, not a reference of its own, so one
    // Release covers both pointers and both are cleared together.
    g_directDrawPrimary = g_directDraw = nullptr;
}

// Returns 0 so that each failing step of Init can end with `return fail_init(...)`.
// `free_surfaces` is 1 only for steps that come after the surfaces were made.
static int fail_init(int free_surfaces, char *error, size_t error_size, const char *reason)
{
    if (error && error_size) Kelvo_CopyString(error, error_size, reason);
    if (free_surfaces) FrontendDisplay_FreeSurfaces();
    release_direct_draw();
    FrontendSound_ShutdownDirectSound();
    return 0;
}

int QorFrontendTask_Init(char *error, size_t error_size)
{
    // The blocks are kept across start-ups; without them the front end is only silent.
    if (!g_frontendSoundBuffers) g_frontendSoundBuffers = (FrontendSoundBuffer *)Mem_Alloc(FRONTEND_SOUND_BUFFER_BYTES);
    if (!g_frontendSoundVoices) g_frontendSoundVoices = (FrontendSoundVoice *)Mem_Alloc(FRONTEND_SOUND_VOICE_BYTES);
    if (g_frontendSoundBuffers && g_frontendSoundVoices) FrontendSound_InitDirectSound(nullptr);

    // The settings' defaults take the taunts from the game's texts, so the texts come first: a
    // new user's taunts would otherwise be the missing text's stand-in, written out for good at
    // the datapad's close. The boot's resources load them again.
    FrontendString_LoadTable("fronttxt.txt");
    Config_Load();
    // Any of these options skips the intro: the concourse is then the first screen, and its
    // resources are loaded directly below.
    int direct = g_optSkipIntro || g_optIsHost || g_optIsClient;
    g_displayBpp = 16;
    FrontendDisplay_SetFrameRate(24);

    // Drops an object left by an earlier start, so that calling Init again does not lose the
    // reference.
    release_direct_draw();
    if (DirectDrawCreate_Compat(nullptr, &g_directDrawPrimary) != 0)
        return fail_init(0, error, error_size, "The display of the menus could not be set up.");
    g_directDraw = g_directDrawPrimary;
    Joystick_InitDevices();
    if (!FrontendDisplay_InitSurfaces())
        return fail_init(0, error, error_size, "The display surfaces of the menus could not be made.");
    if (FrontendText_LoadFont(20) != 1) {
        char reason[1024];
        QorPort_FormatFileFailure(reason, sizeof reason, "times20.abp", "is missing or damaged");
        return fail_init(1, error, error_size, reason);
    }
    FrontendCursor_Init();
    FrontendCursor_HideOsCursor();

    memset(g_screenStates, 0, sizeof g_screenStates);
    // Slot 0 becomes the bottom and only entry of the screen stack. The exit handler is set only
    // for the direct start.
    g_screenStates[0].update = direct ? Concourse_Update : FrontendBootstrap_RunIntroAndEnterConcourse;
    g_screenStates[0].exit = direct ? Concourse_Exit : nullptr;
    g_screenStackTop = 0;
    g_screenCallbacksDirty = 0;
    g_pendingScreenUpdateFn = nullptr;
    FrontendScreen_ResetModals();
    g_frameCounter = 0;

    // Here 0 means success, unlike the surface and font calls above.
    int loaded = direct ? Frontend_LoadResources() : FrontendBootstrap_InitMode();
    if (loaded != 0) return fail_init(1, error, error_size, "The resources of the menus could not be loaded.");

    g_qorFrontendShouldQuit = 0;
    // The deadline is set to the present, so the first tick runs a frame at once.
    g_qorFrontendNextFrameElapsedUs = QorTime_GetElapsedUs();
    return 1;
}

void QorFrontendTask_ServiceFrameSystems(void)
{
    Joystick_UpdateState(0);
    Joystick_UpdateState(1);
    Net_PumpIncomingPackets();
    Music_Update();
}

int32_t g_qorFrontendFrameRan;

void QorFrontendTask_Tick(void)
{
    g_qorFrontendFrameRan = 0;
    if (g_qorFrontendShouldQuit) return;
    // Served before the deadline test, so streams are also fed on ticks that run no frame.
    FrontendFileStream_ServiceSlots();
    uint64_t now = QorTime_GetElapsedUs();
    if (now < g_qorFrontendNextFrameElapsedUs) return;
    g_qorFrontendFrameRan = 1;
    // From now, not from the old deadline: a late frame is never made up.
    g_qorFrontendNextFrameElapsedUs = now + QorTime_GetLegacyTimerIntervalUs((uint32_t)g_frameIntervalMs);
    QorFrontendTask_ServiceFrameSystems();
    if (FrontendScreen_IsModalActive()) {
        int result = FrontendScreen_TickModal();
        if (result == 1)
            FrontendScreen_EndModal();
        else if (result == 2 || result == 3)
            g_qorFrontendShouldQuit = 1;
    } else {
        int result = FrontendScreen_RunFrame();
        if (result == 1 || result == 2) g_qorFrontendShouldQuit = 1;
    }
    FrontendFileStream_ServiceSlots();
    FrontendDisplay_PresentFrame();
    FrontendDisplay_ClearPresentFrameReady();
}

// Makes the next frame due at once, whatever was left of the interval.
void QorFrontendTask_Pause(void) { g_qorFrontendNextFrameElapsedUs = QorTime_GetElapsedUs(); }
int QorFrontendTask_ShouldQuit(void) { return g_qorFrontendShouldQuit; }

uint64_t QorFrontendTask_NextWakeDelayUs(void)
{
    uint64_t now = QorTime_GetElapsedUs();
    // The comparison comes first because the difference is unsigned and would wrap once the
    // deadline has passed.
    return now < g_qorFrontendNextFrameElapsedUs ? g_qorFrontendNextFrameElapsedUs - now : 0;
}

void QorFrontendTask_Shutdown(void)
{
    FrontendSound_ShutdownDirectSound();
    release_direct_draw();
}
