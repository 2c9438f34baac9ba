#include "frontend_art_demo.h"

#include <stdint.h>

#include <vector>

#include "formats/abp_writer.h"
#include "formats/cbm_writer.h"
#include "formats/file_tree.h"
#include "formats/flc_writer.h"

// A blue-to-amber ramp over indices 1-255; index 0 stays the transparent black.
static std::vector<uint8_t> demo_palette(void)
{
    std::vector<uint8_t> rgb(256 * 3, 0);
    for (int i = 1; i < 256; ++i) {
        rgb[i * 3 + 0] = (uint8_t)i;
        rgb[i * 3 + 1] = (uint8_t)(64 + i / 2);
        rgb[i * 3 + 2] = (uint8_t)(255 - i);
    }
    return rgb;
}

// Printable characters as boxes whose height and shading follow the character code.
static std::vector<uint8_t> demo_font(void)
{
    std::vector<formats::AbpGlyph> glyphs(256);
    for (int c = 33; c < 127; ++c) {
        formats::AbpGlyph &g = glyphs[c];
        g.width = 5 + c % 3;
        g.height = 9;
        g.levels.assign((size_t)g.width * g.height, 0);
        for (int y = 9 - (4 + c % 6); y < 9; ++y)
            for (int x = 0; x < g.width; ++x)
                g.levels[(size_t)y * g.width + x] = (uint8_t)(x == 0 || x == g.width - 1 || y == 8 ? 32 : 12);
    }
    glyphs[32].width = 4;  // the space: an advance and no pixels
    return formats::AbpFont(glyphs, 1, 1);
}

// Two doors sliding apart over a ramp, in eight frames.
static std::vector<uint8_t> demo_doors(const std::vector<uint8_t> &rgb)
{
    const int w = 64, h = 48;
    std::vector<std::vector<uint8_t>> frames;
    for (int f = 0; f < 8; ++f) {
        std::vector<uint8_t> image((size_t)w * h);
        int gap = f * 4;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image[(size_t)y * w + x] =
                    (x < w / 2 - gap || x >= w / 2 + gap) ? (uint8_t)(200 + (y % 8)) : (uint8_t)(1 + x * 2);
        frames.push_back(image);
    }
    return formats::FlcAnimation(formats::FLC_MAGIC_FLC, w, h, frames, rgb.data());
}

static std::vector<uint8_t> demo_monitor(const std::vector<uint8_t> &rgb)
{
    formats::CbmFrame frame;
    frame.width = 40;
    frame.height = 30;
    frame.run_length = true;
    frame.rgb = rgb;
    frame.indices.assign((size_t)frame.width * frame.height, 0);
    for (int y = 2; y < 28; ++y)
        for (int x = 2; x < 38; ++x)
            frame.indices[(size_t)y * frame.width + x] = (uint8_t)(y < 4 || y > 25 ? 250 : 30 + y);
    return formats::CbmFile({frame});
}

int WriteFrontendArtDemo(const std::string &root)
{
    std::vector<uint8_t> rgb = demo_palette();
    int ok = formats::WriteFile(root, "TIMES1.ABP", demo_font());
    ok &= formats::WriteFile(root, "FRONTRES/COMBAT/DOORS.FLC", demo_doors(rgb));
    ok &= formats::WriteFile(root, "FRONTRES/FAMILY/MONITOR.CBM", demo_monitor(rgb));
    return ok;
}
