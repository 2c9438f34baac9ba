// Remastered text: flight strings (with the game's inline colour escapes) measured and added as
// sprites of a 2D draw list, and single recorded front-end glyphs redrawn at their classic size.
// Missing fonts or glyphs add nothing. Main thread only.
#pragma once

#include <stdint.h>

#include "assets/font_atlas.h"
#include "remaster/ui/draw_list2d.h"

struct QorRemasterAssets;
struct QorSnapshotGlyph;

// A byte 254 followed by a non-zero colour code sets the colour; bytes 1 to 31 are skipped.
#define QOR_TEXT_COLOR_ESCAPE 254

enum {
    QOR_TEXT_ALIGN_LEFT = 0,
    QOR_TEXT_ALIGN_CENTER = 1,  // centred on x
    QOR_TEXT_ALIGN_RIGHT = 2,   // ending at x
};

// IEC 61966-2-1 decoding of one channel in 0..1.
float QorRemasterText_SrgbToLinear(float value);
// An ARGB (sRGB) colour as premultiplied linear RGBA.
void QorRemasterText_ArgbToPremultipliedLinear(uint32_t argb, float out[4]);

// The advance width in pixels; 0 for a null text or a size not positive. A null font advances
// every character 0.6 x size.
float QorRemasterText_MeasureFlightString(const KelvoFontAtlas *font, const char *text, float size);
// The number of sprites added. clip is x, y, width, height in target pixels, or null.
int32_t QorRemasterText_AddFlightString(KelvoDrawList *list, const KelvoFontAtlas *font, const char *text, float x,
                                        float y, float size, int32_t alignment, uint32_t argb, const int32_t *clip);
// 1 when the glyph was added at the target size (the record's coordinates are 640x480 pixels).
int32_t QorRemasterText_AddFrontendGlyph(KelvoDrawList *list, QorRemasterAssets *assets, const QorSnapshotGlyph *glyph,
                                         int32_t target_width, int32_t target_height);
// A classic clip rectangle (x0, y0, x1, y1 inclusive) scaled to target pixels; 0 (no clip) when
// it covers the whole 640x480 screen.
int QorRemasterText_ScaleClassicClip(const int16_t clip[4], float sx, float sy, int32_t out[4]);
