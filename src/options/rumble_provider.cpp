/*
 * Connects the controller selected in the mapping to the force-feedback emulation: registration
 * passes three callbacks and a null context, and each callback ignores that context and forwards
 * its call to the mapping code.
 */
#include "options/rumble_provider.h"

#include "legacy_api/config.h"
#include "options/controller_mapping.h"

int QorRumble_HasRumble(void *) { return QorControllerMapping_SelectedHasRumble(); }

uint32_t QorRumble_ControllerInstanceId(void *) { return QorControllerMapping_SelectedInstanceId(); }

int QorRumble_Rumble(uint16_t low, uint16_t high, uint32_t duration_ms, void *)
{
    return QorControllerMapping_Rumble(low, high, duration_ms);
}

int QorRumble_RegisterProvider(void)
{
    KelvoCompatRumbleProvider provider = {QorRumble_HasRumble, QorRumble_ControllerInstanceId, QorRumble_Rumble,
                                          nullptr};
    return KelvoCompat_SetRumbleProvider(&provider);
}
