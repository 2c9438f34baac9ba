// Movie subtitles redrawn at output resolution: the snapshot's subtitle glyphs on a transparent
// 4:3 overlay, which the remaster layer presents over the safe frame in view mode HD. The glyphs
// are drawn into an sRGB target and its bytes copied into the plain 8-bit one returned
// ("qor.cutscene.subtitles"), so a coloured subtitle shows at the classic one's brightness, as
// the front end's picture does. Logs on "qor.remaster". Main thread only.
#pragma once

#include <stdint.h>

struct KelvoCommandBuffer;
struct KelvoTexture;
struct QorSnapshot;
struct QorRemasterAssets;

#define QOR_CUTSCENE_DRAW_LIST_CAPACITY 8192

// The overlay's texture, or null when there is no subtitle glyph (the classic subtitles then
// stay) or something is missing.
KelvoTexture *QorRemasterCutscene_Render(KelvoCommandBuffer *command_buffer, const QorSnapshot *snapshot,
                                         QorRemasterAssets *assets, int32_t width, int32_t height);
void QorRemasterCutscene_Shutdown(void);
// For checks: the overlay's size, 0 x 0 before the first overlay.
void QorRemasterCutscene_OverlaySize(int32_t *out_width, int32_t *out_height);
