#include "remaster/flight/flight_settings.h"

static struct {
    KelvoSceneSsaoSettings ssao;
    KelvoSceneShadowSettings shadows;
    QorRemasterMotionBlurSettings motion_blur;
    QorRemasterTemporalSettings temporal;
} flight_settings;

int QorRemasterFlight_InitConfig(KelvoVfs *) { return 1; }

int QorRemasterFlight_GetPresentationDefaults(int32_t *out_msaa_samples, int32_t *out_hdr)
{
    if (out_msaa_samples) *out_msaa_samples = 1;
    if (out_hdr) *out_hdr = 0;
    return 1;
}

void QorRemasterFlight_GetSsao(KelvoSceneSsaoSettings *out)
{
    if (out) *out = flight_settings.ssao;
}
void QorRemasterFlight_SetSsao(const KelvoSceneSsaoSettings *settings)
{
    if (settings) flight_settings.ssao = *settings;
}
void QorRemasterFlight_GetShadows(KelvoSceneShadowSettings *out)
{
    if (out) *out = flight_settings.shadows;
}
void QorRemasterFlight_SetShadows(const KelvoSceneShadowSettings *settings)
{
    if (settings) flight_settings.shadows = *settings;
}
void QorRemasterFlight_GetMotionBlur(QorRemasterMotionBlurSettings *out)
{
    if (out) *out = flight_settings.motion_blur;
}
void QorRemasterFlight_SetMotionBlur(const QorRemasterMotionBlurSettings *settings)
{
    if (settings) flight_settings.motion_blur = *settings;
}
void QorRemasterFlight_GetTemporal(QorRemasterTemporalSettings *out)
{
    if (out) *out = flight_settings.temporal;
}
void QorRemasterFlight_SetTemporal(const QorRemasterTemporalSettings *settings)
{
    if (!settings) return;
    flight_settings.temporal = *settings;
    if (settings->mode < 1 || settings->mode > 4) flight_settings.temporal.mode = 0;
}

int QorRemasterFlight_HyperspaceTunnelPreviewEnabled(void) { return 0; }
int QorRemasterFlight_ProcessAssetsNeedPrepare(void) { return 0; }
int QorRemasterFlight_PrepareProcessAssets(KelvoCommandBuffer *, QorRemasterAssets *) { return 1; }
void QorRemasterFlight_CommitProcessAssets(void) {}
