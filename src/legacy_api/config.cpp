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
