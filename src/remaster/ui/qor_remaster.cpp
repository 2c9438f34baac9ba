#include "remaster/ui/qor_remaster.h"

#include <string.h>

static struct {
    int32_t initialised;
    QorRemasterInitOptions init_options;
    QorModernVideoOptions video;
} remaster_state;

int QorRemaster_Init(QorRemasterInitOptions options)
{
    memset(&remaster_state, 0, sizeof remaster_state);
    remaster_state.init_options = options;
    remaster_state.video = options.video;
    remaster_state.initialised = 1;
    return 1;
}

void QorRemaster_GetVideoOptions(QorModernVideoOptions *out_options)
{
    if (out_options) *out_options = remaster_state.video;
}

void QorRemaster_SetVideoOptions(const QorModernVideoOptions *options)
{
    if (!options) return;
    // Everything but the window mode, which the window itself carries.
    QorModernVideoOptions check = *options;
    check.window_mode = 0;
    if (!QorModernVideoOptions_IsValid(&check)) return;
    remaster_state.video = *options;
}

void QorRemaster_BeginFrame(const KelvoInputState *) {}
void QorRemaster_Frame(uint64_t) {}

void QorRemaster_Shutdown(void) { memset(&remaster_state, 0, sizeof remaster_state); }
