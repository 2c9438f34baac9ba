/*
 * Answers the flight renderer's entry points with no texture or 0, so callers get neither a
 * picture nor a direct presentation from here; only shutdown has an effect, through the settings
 * module.
 */
#include "remaster/flight/flight_scene.h"

#include "remaster/flight/flight_settings.h"

KelvoTexture *QorRemasterFlight_Render(KelvoCommandBuffer *, const QorSnapshot *, QorRemasterAssets *, int32_t, int32_t,
                                       int32_t)
{
    return nullptr;
}
int QorRemasterFlight_DirectPresentationReady(void) { return 0; }
int QorRemasterFlight_CanDirectPresent(int32_t, int32_t) { return 0; }
KelvoTexture *QorRemasterFlight_ResolvePresentation(KelvoCommandBuffer *, int32_t) { return nullptr; }
int QorRemasterFlight_SubmitDirectPresentation(void) { return 0; }
void QorRemasterFlight_InvalidateHistory(void) {}
void QorRemasterFlight_Shutdown(void) { QorRemasterFlight_ShutdownSettings(); }
