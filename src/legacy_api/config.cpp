/*
 * Keeps the host's joystick, rumble and presentation callbacks in globals, with defaults where no
 * presentation callback is set, and tears the graphics layer down.
 */
#include "legacy_api/config.h"

#include <string.h>

KelvoCompatJoystickSourceFn g_joystick_source;
void *g_joystick_source_user;
KelvoCompatRumbleProvider g_rumble_provider;
int32_t g_rumble_provider_set;

void KelvoCompat_SetJoystickSource(KelvoCompatJoystickSourceFn callback, void *context)
{
    g_joystick_source = callback;
    g_joystick_source_user = context;
}

// Copies the structure, so the caller's own may go away afterwards. Null removes the provider and
// returns 0; otherwise the result is 1.
int KelvoCompat_SetRumbleProvider(const KelvoCompatRumbleProvider *provider)
{
    if (!provider) {
        g_rumble_provider_set = 0;
        memset(&g_rumble_provider, 0, sizeof g_rumble_provider);
        return 0;
    }
    g_rumble_provider = *provider;
    g_rumble_provider_set = 1;
    return 1;
}

// ---- Graphics emulation hooks ----------------------------------------------------------------

#include "legacy_api/d3d.h"
#include "legacy_api/ddraw.h"

KelvoDx5Config g_dx5Config;

void KelvoDx5_Configure(const KelvoDx5Config *config)
{
    if (config) {
        g_dx5Config = *config;
    } else {
        memset(&g_dx5Config, 0, sizeof g_dx5Config);
    }
}

KelvoRect KelvoDx5_PresentationRect(int32_t width, int32_t height)
{
    if (g_dx5Config.presentation_rect) return g_dx5Config.presentation_rect(g_dx5Config.context, width, height);
    // Without a callback the picture fills the whole area from (0, 0).
    KelvoRect rect = {0, 0, width, height};
    return rect;
}

int KelvoDx5_NotifyPresent(int32_t width, int32_t height)
{
    if (!g_dx5Config.present) return 0;
    return g_dx5Config.present(g_dx5Config.context, width, height);
}

void KelvoDx5_Shutdown(void)
{
    D3DCompat_Shutdown();
    KelvoDx5_ResetPresentationState();
    DDShim_ReleasePresentationResources();
    // Cleared last, so the host's callbacks stay registered during the three steps above.
    KelvoDx5_Configure(nullptr);
}
