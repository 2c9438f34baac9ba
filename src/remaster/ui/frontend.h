// The HD front end: the front end's, the flight-loading screen's and the in-flight modal screens'
// 2D records of the snapshot replayed in their recorded order at output resolution, through one
// 2D draw list onto persistent targets that stand for the game's surfaces ("qor.frontend.screen"
// the back buffer, "qor.frontend.external" the external surface) and the frame's picture
// ("qor.frontend.output"). The picture returned is the output's bytes copied into a plain 8-bit
// target ("qor.frontend.presented"): the classic frame is presented from such a texture with its
// game pixels read as they stand, so the two views agree in brightness (the frame's colours
// stay those of the game and its sprites; only the reading at presentation follows the classic
// frame's). The release pool holds one more target than the three surfaces and eight saved
// regions, for that picture. Logs on "qor.remaster". Main thread only.
#pragma once

#include <stdint.h>

struct KelvoCommandBuffer;
struct KelvoTexture;
struct QorSnapshot;
struct QorRemasterAssets;

#define QOR_FRONTEND_DRAW_LIST_CAPACITY 32768
#define QOR_FRONTEND_MAX_SAVED_REGIONS 8
#define QOR_FRONTEND_RELEASE_POOL 12

// The output target's texture, or null on failure (a null command buffer or snapshot, a size not
// positive, a draw list or target that cannot be made).
KelvoTexture *QorRemasterFrontend_Render(KelvoCommandBuffer *command_buffer, const QorSnapshot *snapshot,
                                         QorRemasterAssets *assets, int32_t width, int32_t height);
void QorRemasterFrontend_Shutdown(void);
// 1 when drawing the snapshot would change what later frames build on (the screen and external
// targets, the saved regions, a scene change's clear), not only the picture it hands back.
int QorRemasterFrontend_ChangesKeptTargets(const QorSnapshot *snapshot);
// Copies a drawn sRGB target's bytes into a plain 8-bit target of its size, the form in which a
// picture is presented at the classic frame's brightness; 0 (with `failure` set on the command
// buffer) when the copy cannot be recorded.
int QorRemasterFrontend_CopyForPresentation(KelvoCommandBuffer *command_buffer, KelvoTexture *drawn,
                                            KelvoTexture *presented, const char *failure);
// 1 when `picture` is the last one QorRemasterFrontend_Render returned and every pixel of it is
// opaque, so that nothing drawn under it shows.
int QorRemasterFrontend_PictureIsOpaque(const KelvoTexture *picture);

// For checks: the persistent targets (null before the first frame), the saved-region depth and the
// number of targets waiting in the release pool.
KelvoTexture *QorRemasterFrontend_ScreenTarget(void);
KelvoTexture *QorRemasterFrontend_ExternalTarget(void);
int32_t QorRemasterFrontend_SavedRegionDepth(void);
int32_t QorRemasterFrontend_ReleasedCount(void);
