// The remastered flight scene: each flight frame's 3D scene from the snapshot, and its
// presentation (composed as a texture, or straight to the swap chain).
#pragma once

#include <stdint.h>

struct KelvoCommandBuffer;
struct KelvoTexture;
struct QorSnapshot;
struct QorRemasterAssets;

// Until the flight scene is built it draws nothing and returns no output, so the remaster
// layer shows the classic flight picture; a renderer that yields no output is then no failure.
#define QOR_REMASTER_FLIGHT_STAND_IN 1

// Stand-ins until the flight scene is built: no output, no direct presentation.
KelvoTexture *QorRemasterFlight_Render(KelvoCommandBuffer *command_buffer, const QorSnapshot *snapshot,
                                       QorRemasterAssets *assets, int32_t width, int32_t height, int32_t direct);
int QorRemasterFlight_DirectPresentationReady(void);
int QorRemasterFlight_CanDirectPresent(int32_t width, int32_t height);
KelvoTexture *QorRemasterFlight_ResolvePresentation(KelvoCommandBuffer *command_buffer, int32_t direct);
int QorRemasterFlight_SubmitDirectPresentation(void);
void QorRemasterFlight_InvalidateHistory(void);
void QorRemasterFlight_Shutdown(void);
