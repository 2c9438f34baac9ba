// The remastered 2D screens: the HD front end, movie subtitles and the HUD layers.
#pragma once

#include <stdint.h>

struct KelvoVfs;
struct KelvoCommandBuffer;
struct KelvoTexture;
struct QorSnapshot;
struct QorRemasterAssets;

// Until the HD front end is built it draws nothing and returns no output, so the remaster
// layer shows the classic frame; a renderer that yields no output is then no failure.
#define QOR_REMASTER_FRONTEND_STAND_IN 1

// Stand-ins until the HD front end, the subtitles and the HUD are built: no output, success.
KelvoTexture *QorRemasterFrontend_Render(KelvoCommandBuffer *command_buffer, const QorSnapshot *snapshot,
                                         QorRemasterAssets *assets, int32_t width, int32_t height);
void QorRemasterFrontend_Shutdown(void);
KelvoTexture *QorRemasterCutscene_Render(KelvoCommandBuffer *command_buffer, const QorSnapshot *snapshot,
                                         QorRemasterAssets *assets, int32_t width, int32_t height);
void QorRemasterCutscene_Shutdown(void);
int QorRemasterHud_Init(KelvoVfs *vfs);
void QorRemasterHud_Shutdown(void);
