// The HUD's text: the glyphs the classic HUD wrote into its numbered panes, placed at the panes'
// anchors and redrawn with the flight font tiers at output resolution, and the labels of the
// target arrow and the selected target box.
#pragma once

#include <stdint.h>

struct KelvoCommandBuffer;
struct KelvoRenderPass;
struct KelvoTexture;
struct QorSnapshot;
struct QorSnapshotHudGlyph;
struct QorSnapshotHudPane;

enum {
    QOR_HUD_TEXT_LIST_SPRITES = 4224,
    QOR_HUD_MAX_LABEL_CHARS = 512,
    QOR_HUD_TEXT_PANES = 21,
};

// A placed glyph: top-left and the side of its square box, output pixels.
struct QorRemasterHudGlyphBox {
    float x, y, size;
};

int QorRemasterHudText_Init(void);
void QorRemasterHudText_Shutdown(void);
// The number of glyphs and label characters gathered. The fonts must be prepared first (the
// labels are measured with them).
int32_t QorRemasterHudText_Build(const QorSnapshot *snapshot, int32_t profile_index, int32_t generation);
void QorRemasterHudText_PrepareDrawList(KelvoCommandBuffer *command_buffer, int32_t width, int32_t height);
void QorRemasterHudText_Render(KelvoCommandBuffer *command_buffer, KelvoRenderPass *pass, KelvoTexture *target,
                               int32_t width, int32_t height);
// The label characters of the last build: their count, and the tier they use.
int32_t QorRemasterHudText_LabelCount(int32_t *out_tier);
// The pane as the last build placed it (pane 11 follows the reticle), else null.
const QorSnapshotHudPane *QorRemasterHudText_BuiltPane(int32_t pane_id);
// 1 with the glyph placed for the resolved profile.
int QorRemasterHudText_MapGlyph(const QorSnapshotHudPane *pane, const QorSnapshotHudGlyph *glyph, int32_t profile_index,
                                int32_t classic_width, int32_t classic_height, QorRemasterHudGlyphBox *out);
// 1 when the placed glyph lies wholly inside the output.
int QorRemasterHudText_GlyphVisible(const QorSnapshotHudPane *pane, const QorSnapshotHudGlyph *glyph,
                                    int32_t profile_index, int32_t classic_width, int32_t classic_height);
