// The HUD's fixed widgets: the classic HUD's artwork (radar frames and blips, energy bars, laser
// and ion charge, shield and hull displays, MFD and CMD frames, reticle, threat lamps) redrawn
// from the HUD capture with the HUD sprite sheets, docked to the output's edges and scaled to the
// output height. It also publishes the reticle centre and the target arrow for the other layers.
#pragma once

#include <stdint.h>

struct KelvoCommandBuffer;
struct KelvoRenderPass;
struct KelvoTexture;
struct QorRemasterFlightView;
struct QorSnapshot;

enum { QOR_HUD_MAX_FIXED_RECORDS = 512 };

struct QorRemasterHudFixedRecord {
    uint16_t widget;
    uint16_t reserved;
    uint16_t model_type;  // 239 sprites, 549 shield graphics, 420 target arrow
    uint16_t frame;
    uint16_t size;  // 256 = the frame's classic size
    uint8_t phase;
    uint8_t mirror;  // 1 flips the picture horizontally
    uint16_t order;
    uint16_t emission;
    int16_t heading;  // 65,536 to the turn; the target arrow only
    uint16_t pad;
    float x, y;  // the picture's centre, output pixels
    float scale;
    uint32_t colour;  // ARGB, sRGB
};
static_assert(sizeof(QorRemasterHudFixedRecord) == 36, "fixed draw record");

struct QorRemasterHudTargetArrow {
    uint8_t valid, behind, crt;
    uint8_t pad;
    int16_t heading;
    uint16_t pad2;
    float x, y;
};

struct QorRemasterHudFixedState {
    uint32_t layout_revision;
    int32_t generation;
    int32_t profile_index;
    uint8_t built;
    uint8_t pad[3];
    uint32_t record_count, overflow_count;
    QorRemasterHudFixedRecord records[QOR_HUD_MAX_FIXED_RECORDS];
};

int QorRemasterHudFixed_Init(void);
void QorRemasterHudFixed_Shutdown(void);
void QorRemasterHudFixed_Build(const QorSnapshot *snapshot, int32_t profile_index, int32_t generation,
                               const QorRemasterFlightView *view, int32_t width, int32_t height);
void QorRemasterHudFixed_PrepareDrawList(KelvoCommandBuffer *command_buffer, int32_t width, int32_t height);
void QorRemasterHudFixed_Render(KelvoCommandBuffer *command_buffer, KelvoRenderPass *pass, KelvoTexture *target,
                                int32_t width, int32_t height);
// 1 with the reticle centre in output pixels when it was found this frame.
int QorRemasterHudFixed_ReticleCenter(float *out_x, float *out_y);
// The arrow when valid, else null.
const QorRemasterHudTargetArrow *QorRemasterHudFixed_TargetArrow(void);
// 1 with an arrow for a target outside the flight viewport or behind the camera; in CRT mode (the
// capture's CRT-target flag) for a look direction outside it.
int QorRemasterHudFixed_ProjectTargetArrow(const QorSnapshot *snapshot, int32_t profile_index,
                                           const QorRemasterFlightView *view, int32_t width, int32_t height,
                                           QorRemasterHudTargetArrow *out);
// The prepared draw state of the last build.
const QorRemasterHudFixedState *QorRemasterHud_PreparedDrawState(void);
