// The HUD's target boxes: the brackets the classic HUD puts round the targeted craft, its
// component and other marked objects, placed again in the remastered flight picture. Layer 0 is
// drawn under the fixed widgets, layer 1 over them.
#pragma once

#include <stdint.h>

struct KelvoCommandBuffer;
struct KelvoRenderPass;
struct KelvoTexture;
struct QorRemasterFlightView;
struct QorSnapshot;

enum { QOR_HUD_MAX_BOXES = 512, QOR_HUD_BOX_LIST_SPRITES = 4096 };

struct QorRemasterHudBox {
    uint32_t object, serial;
    uint16_t component;  // 0xffff the whole object
    uint8_t colour;
    uint8_t selected;
    uint8_t layer;
    uint8_t pad[3];
    float x, y, width, height;                  // output pixels
    float ref_x, ref_y, ref_width, ref_height;  // the profile's units
    float line_width, bracket_length, bracket_length2, ref_line_width;
};
static_assert(sizeof(QorRemasterHudBox) == 64, "box record");

struct QorRemasterHudBoxState {
    uint32_t layout_revision;
    int32_t generation;
    int32_t profile_index;
    uint16_t width, height;
    uint16_t box_count, overflow_count;
    uint8_t built, crosshair;
    uint8_t pad[2];
    float crosshair_x, crosshair_y, crosshair_size, crosshair_line;
    uint32_t crosshair_colour;
    float viewport[4];
    QorRemasterHudBox boxes[QOR_HUD_MAX_BOXES];
};

// Creates both lists once; 1 on success (on failure neither is kept).
int QorRemasterHudBoxes_Init(void);
void QorRemasterHudBoxes_Shutdown(void);
// Nothing in the map view; boxes whose object or projection is missing are skipped.
void QorRemasterHudBoxes_Build(const QorSnapshot *snapshot, int32_t profile_index, int32_t generation,
                               const QorRemasterFlightView *view, int32_t width, int32_t height);
// Layer 0, then layer 1.
void QorRemasterHudBoxes_PrepareDrawLists(KelvoCommandBuffer *command_buffer, int32_t width, int32_t height);
void QorRemasterHudBoxes_Render(KelvoCommandBuffer *command_buffer, KelvoRenderPass *pass, KelvoTexture *target,
                                int32_t width, int32_t height, int32_t layer);
const QorRemasterHudBoxState *QorRemasterHudBoxes_Prepared(void);
// The box's eight bracket strokes (x, y, width, height) cut to the viewport (x, y, width,
// height); returns how many are left.
int32_t QorRemasterHudBoxes_BracketFills(const QorRemasterHudBox *box, const float viewport[4], float out[8][4]);
// The first selected box, else null.
const QorRemasterHudBox *QorRemasterHudBoxes_SelectedReadout(void);
