// The HUD's anchor rectangles: 35 named rectangles of the 640x480 game, each docked to an edge,
// the centre or the whole output, and resolved to the output size once per size. The scale is
// the output height over 480, so a wider output adds room at the sides while every anchor keeps
// its distance to the edge it docks to.
#pragma once

#include <stdint.h>

enum {
    QOR_HUD_ANCHOR_COUNT = 35,
    QOR_HUD_REFERENCE_WIDTH = 640,
    QOR_HUD_REFERENCE_HEIGHT = 480,
};

// Dock types.
enum {
    QOR_HUD_DOCK_TOP_LEFT = 0,
    QOR_HUD_DOCK_TOP_CENTRE = 1,
    QOR_HUD_DOCK_TOP_RIGHT = 2,
    QOR_HUD_DOCK_BOTTOM_LEFT = 3,
    QOR_HUD_DOCK_BOTTOM_CENTRE = 4,
    QOR_HUD_DOCK_BOTTOM_RIGHT = 5,
    QOR_HUD_DOCK_CENTRE = 6,
    QOR_HUD_DOCK_STRETCHED = 7,
};

// The anchors by index.
enum {
    QOR_HUD_ANCHOR_RETICLE = 0,
    QOR_HUD_ANCHOR_THREATS = 1,
    QOR_HUD_ANCHOR_FORE_RADAR = 2,
    QOR_HUD_ANCHOR_AFT_RADAR = 3,
    QOR_HUD_ANCHOR_LEFT_POWER = 4,
    QOR_HUD_ANCHOR_RIGHT_POWER = 5,
    QOR_HUD_ANCHOR_LEFT_SHIELD = 6,
    QOR_HUD_ANCHOR_RIGHT_BEAM = 7,
    QOR_HUD_ANCHOR_LASER_CHARGE = 8,
    QOR_HUD_ANCHOR_ION_CHARGE = 9,
    QOR_HUD_ANCHOR_CMD_FRAME = 10,
    QOR_HUD_ANCHOR_CMD_TEXT = 11,
    QOR_HUD_ANCHOR_CMD_CRT = 12,
    QOR_HUD_ANCHOR_MFD_LEFT_FRAME = 13,
    QOR_HUD_ANCHOR_MFD_RIGHT_FRAME = 16,
    QOR_HUD_ANCHOR_TARGET_EDGE_BOUNDS = 34,
};

// An anchor of the 640x480 reference frame.
struct QorRemasterHudAnchorDef {
    const char *name;
    int16_t x, y, width, height;
    uint8_t dock;
    uint8_t radar;
    int16_t radius;
};

// An anchor in output pixels.
struct QorRemasterHudAnchor {
    int32_t x, y, width, height, radius;
    uint8_t radar;
    uint8_t pad[3];
};
static_assert(sizeof(QorRemasterHudAnchor) == 24, "five i32 and the radar flag");

struct QorRemasterHudProfile {
    uint8_t resolved;
    char name[15];  // "logical"
    int32_t output_width, output_height;
    QorRemasterHudAnchor anchors[QOR_HUD_ANCHOR_COUNT];
};
static_assert(sizeof(QorRemasterHudProfile) == 24 + QOR_HUD_ANCHOR_COUNT * 24, "profile layout");

struct QorRemasterHudLayout {
    uint32_t resolve_count;  // raised at every resolution; the layers' "layout revision"
    uint8_t flags;           // 1
    uint8_t profile_index;   // 0
    uint8_t pad[2];
    QorRemasterHudProfile profile;
};
static_assert(sizeof(QorRemasterHudLayout) == 8 + sizeof(QorRemasterHudProfile), "layout layout");

// Everything zero, the flag byte 1 and the profile named "logical".
void QorRemasterHudLayout_Init(QorRemasterHudLayout *layout);
// Resolves the anchors for the size unless it is not positive (0) or already resolved for it.
int QorRemasterHudLayout_Resolve(QorRemasterHudLayout *layout, int32_t output_width, int32_t output_height);
// Only profile 0 of a resolved layout; else null.
const QorRemasterHudProfile *QorRemasterHudLayout_Profile(const QorRemasterHudLayout *layout, int32_t profile_index);
// Offset 0, 0 and scale 1 when the profile is resolved for exactly this size, else all 0 (and 0).
int QorRemasterHudLayout_OutputTransform(const QorRemasterHudProfile *profile, int32_t width, int32_t height,
                                         float *out_x, float *out_y, float *out_scale);
// Output pixels to the profile's own units (the same while the profile is in output pixels).
int QorRemasterHudLayout_TargetToReference(const QorRemasterHudProfile *profile, int32_t width, int32_t height, float x,
                                           float y, float *out_x, float *out_y);
// Docks a point of a reference frame (a x b) into an output (c x d) at scale s.
void QorRemasterHudLayout_MapPoint(int32_t dock, float reference_width, float reference_height, float output_width,
                                   float output_height, float scale, float x, float y, float *out_x, float *out_y);
// The reference rectangle of an anchor; null above 34.
const QorRemasterHudAnchorDef *QorRemasterHudLayout_CanonicalAnchor(int32_t index);
// The anchor's name; null above 34.
const char *QorRemasterHud_AnchorName(int32_t index);
