#include "audio/mxplayer.h"

#include "audio/melvox.h"
#include "audio/mxsound.h"

int32_t MxRenderFrame(void)
{
    if (g_mxEnginePaused == 1) {
        g_mxEnginePaused = 2;
        return 0;
    }
    if (g_mxEnginePaused >= 2) g_mxEnginePaused = 3;
    // Each block is handed out by one call and committed by the next; a call that hands out
    // nothing ends the heartbeat's rendering.
    for (int32_t blocks = 0; blocks < MX_DS_BLOCKS_MAX; blocks++) {
        int16_t *out = nullptr;
        int32_t frames = 0, rate = 0;
        MxServiceDSBuffer(&out, &frames, &rate);
        if (frames <= 0) break;
        MxClearMixBuffer();
        MxDownmixOutput(out, frames);
        MxServiceDSBuffer(&out, &frames, &rate);
    }
    return 0;
}

uint32_t MxGetNextSound(uint32_t) { return 0; }
int32_t MxTrGetParam(int32_t, int32_t) { return -4; }
void MxTrApplyGroupGains(void) {}
