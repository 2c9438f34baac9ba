#include "hud_art_demo.h"

#include <stdint.h>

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
    return {
        10000,
        {
            panel(1100, 240, 125, 2, 0),                                  // the targeting computer's frame
            panel(2700, 60, 20, 1, 0),                                    // the top radar frames
            panel(2800, 60, 20, 1, 0), panel(10000, 177, 145, 3, 0),      // left MFD frame, active and not
            panel(10100, 177, 145, 1, 0), panel(10200, 177, 145, 3, 0),   // right MFD frame, active and not
            panel(10300, 177, 145, 1, 0), panel(20100, 109, 200, 1, 40),  // right panel cover, without and with a beam
            panel(20200, 109, 200, 1, 40),                                // left panel cover
            panel(20300, 109, 210, 2, 40), panel(20400, 452, 30, 1, 0),   // top panel cover
            panel(20500, 199, 145, 1, 0),                                 // left and right MFD covers
            panel(20600, 199, 145, 1, 0), panel(20700, 252, 121, 1, 0),   // targeting computer cover
        }};
}
