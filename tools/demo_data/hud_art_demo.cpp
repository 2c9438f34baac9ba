#include "hud_art_demo.h"

#include <stdint.h>
#include <stdlib.h>

// Dark plate, frame line, lit frame line, active highlight: four colours of the HUD's green.
static const uint8_t k_palette[4 * 3] = {8, 20, 12, 40, 150, 70, 90, 230, 120, 230, 250, 140};

// A panel of w x h: a one-pixel frame line around a plate, with `cut` rows at the top left
// transparent, so the covers leave the view free where a real cockpit would.
static formats::DatImage panel(uint16_t id, uint16_t w, uint16_t h, uint8_t line, int cut)
{
    formats::DatImage image;
    image.kind = 7;
    image.width = w, image.height = h;
    image.group_id = 10000, image.image_id = id;
    image.palette.assign(k_palette, k_palette + sizeof k_palette);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const int clear = y < cut && x + y < cut;
            image.pixels.push_back({(uint8_t)(edge ? line : 0), (uint8_t)(clear ? 0 : 255)});
        }
    }
    return image;
}

formats::DatGroup HudArtDemo_SpriteGroup(void)
{
    // The software MFD frames stand at the screen's side, 184 wide: the panes' text takes 3-180.
    return {
        10000,
        {
            panel(1100, 240, 125, 2, 0),                                  // the targeting computer's frame
            panel(2700, 60, 20, 1, 0),                                    // the top radar frames
            panel(2800, 60, 20, 1, 0), panel(10000, 184, 145, 3, 0),      // left MFD frame, active and not
            panel(10100, 184, 145, 1, 0), panel(10200, 184, 145, 3, 0),   // right MFD frame, active and not
            panel(10300, 184, 145, 1, 0), panel(20100, 109, 200, 1, 40),  // right panel cover, without and with a beam
            panel(20200, 109, 200, 1, 40),                                // left panel cover
            panel(20300, 109, 210, 2, 40), panel(20400, 452, 30, 1, 0),   // top panel cover
            panel(20500, 199, 145, 1, 0),                                 // left and right MFD covers
            panel(20600, 199, 145, 1, 0), panel(20700, 252, 121, 1, 0),   // targeting computer cover
        }};
}

// ---------------------------------------------------------------- texture sheet

enum SheetShape { SHEET_FILL, SHEET_OUTLINE, SHEET_RING, SHEET_CROSS, SHEET_ARROW };

struct SheetFrame {
    uint16_t w, h;
    uint8_t shape;
};

static int sheet_covers(const SheetFrame &f, int x, int y)
{
    const int w = f.w, h = f.h;
    switch (f.shape) {
        case SHEET_OUTLINE:
            return x == 0 || y == 0 || x == w - 1 || y == h - 1;
        case SHEET_RING: {
            // A one-pixel circle: the distance from the centre within half a pixel of the radius.
            const int cx2 = 2 * x + 1 - w, cy2 = 2 * y + 1 - h, r2 = w - 1;
            const int d = cx2 * cx2 + cy2 * cy2;
            return d >= (r2 - 2) * (r2 - 2) && d <= r2 * r2;
        }
        case SHEET_CROSS:
            return (x == w / 2 || y == h / 2) && !(abs(2 * x + 1 - w) < w / 4 && abs(2 * y + 1 - h) < h / 4);
        case SHEET_ARROW:  // pointing up: rows widen from the tip
            return abs(2 * x + 1 - w) <= (y * w) / h;
        default:
            return 1;
    }
}

static formats::DatImage sheet_image(int16_t group, uint16_t id, const SheetFrame &f)
{
    static const uint8_t white[3] = {255, 255, 255};
    formats::DatImage image;
    image.kind = 7;
    image.width = f.w, image.height = f.h;
    image.group_id = group, image.image_id = id;
    image.palette.assign(white, white + 3);
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x) image.pixels.push_back({0, (uint8_t)(sheet_covers(f, x, y) ? 255 : 0)});
    return image;
}

// What each HUD sheet frame is: MFD frames 1-2 (the outer drawn at twice the scale), scopes 4,
// 45 and 46, reticle parts 5-8, laser pips 9-10, the targeting computer's frame 11, threat
// marks 15-22, charge marks 23-26, radar frames 27-28, the beam icon and segments 29-38, shield
// bars 39-42, gauges 43-44, radar points 47, markers 48 and the radar labels 49-50.
static SheetFrame sheet_frame(int n)
{
    // The MFD frames are centred 100 pixels in from the screen's side while the pane's text
    // starts 3 pixels in and is 177 wide: the inner frame spans 1-199, the outer 0-200.
    if (n == 1) return {100, 74, SHEET_OUTLINE};
    if (n == 2) return {198, 138, SHEET_OUTLINE};
    if (n == 4 || n == 45 || n == 46) return {64, 64, SHEET_RING};
    if (n == 5 || n == 7) return {24, 24, SHEET_CROSS};
    if (n == 6) return {30, 30, SHEET_RING};
    if (n == 8) return {36, 36, SHEET_OUTLINE};
    if (n == 9) return {4, 4, SHEET_FILL};
    if (n == 10) return {6, 6, SHEET_OUTLINE};
    if (n == 11) return {240, 125, SHEET_OUTLINE};
    if (n >= 15 && n <= 22) return {8, 8, SHEET_ARROW};
    if (n >= 23 && n <= 26) return {(uint16_t)(n & 1 ? 6 : 8), (uint16_t)(n & 1 ? 6 : 8), SHEET_FILL};
    if (n == 27 || n == 28) return {60, 20, SHEET_OUTLINE};
    if (n == 29) return {14, 14, SHEET_RING};
    if (n >= 30 && n <= 38) return {10, 3, SHEET_FILL};
    if (n >= 39 && n <= 42) return {30, 4, SHEET_FILL};
    if (n == 43) return {44, 44, SHEET_RING};
    if (n == 44) return {12, 44, SHEET_OUTLINE};
    if (n == 47) return {8, 8, SHEET_FILL};  // drawn at a quarter size: two pixels of the classic frame
    if (n == 48) return {8, 8, SHEET_OUTLINE};
    if (n == 49 || n == 50) return {12, 6, SHEET_FILL};
    return {8, 8, SHEET_FILL};
}

std::vector<formats::DatGroup> HudArtDemo_TextureGroups(void)
{
    formats::DatGroup sheet = {12000, {}}, arrow = {12100, {}}, silhouettes = {12150, {}};
    for (int n = 1; n <= 50; ++n) sheet.images.push_back(sheet_image(12000, (uint16_t)n, sheet_frame(n)));
    arrow.images.push_back(sheet_image(12100, 1, {16, 16, SHEET_ARROW}));
    // Craft silhouettes of the shield gauge, one per silhouette id / 100: a fighter, a freighter
    // and a station, each its own size so that a wrong frame shows.
    const SheetFrame craft[3] = {{28, 36, SHEET_ARROW}, {20, 40, SHEET_OUTLINE}, {36, 36, SHEET_RING}};
    for (int n = 0; n < 3; ++n) silhouettes.images.push_back(sheet_image(12150, (uint16_t)(n + 1), craft[n]));
    return {sheet, arrow, silhouettes};
}
