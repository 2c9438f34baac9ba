/*
 * Draws or magnifies images in memory and writes them below "remaster/", each as a pair of files:
 * a page of pixels and a description of what lies on it. The font is rasterised straight at the
 * large size, while both backdrops go through one atlas writer that takes a magnification and the
 * classic size it stands for. Remaster2dDemo_Write runs the three writers in turn and stops at the
 * first that fails, so files written before the failure stay on disk. The flight-font group is
 * built apart from that path and is handed back to the caller, not written.
 */
#include "remaster_2d_demo.h"

#include <string.h>

#include <vector>

#include "assets/ktx2.h"
#include "assets/sprite_atlas.h"
#include "effect_art_demo.h"
#include "flight_font_demo.h"
#include "formats/file_tree.h"
#include "formats/fnt_writer.h"
#include "formats/png_writer.h"
#include "frontend_pictures.h"
#include "gamedata/qor_font.h"
#include "typeface.h"

enum { REMASTER_SCALE = 4, FLIGHT_FONT_GROUP = 16000, CONCOURSE_GROUP = 15001, CONCOURSE_SPRITE = 3100 };

// Takes the sheets FlightFontDemo_SpriteGroup builds and only renumbers them. The group number is
// held both in the group and in each image, so the two must change together.
formats::DatGroup Remaster2dDemo_FlightFontGroup(void)
{
    formats::DatGroup group = FlightFontDemo_SpriteGroup();
    group.group_id = FLIGHT_FONT_GROUP;
    for (formats::DatImage &image : group.images) image.group_id = FLIGHT_FONT_GROUP;
    return group;
}

// Font 12 drawn at four times its classic line: characters 32 to 255 in a grid of 16 columns,
// white with coverage as (premultiplied) alpha.
static int write_font12(const std::string &root)
{
    // Rounded up so that a part-filled last row would still get space: (224 + 15) / 16 gives 14
    // rows.
    const int first = 32, count = 224, columns = 16, rows = (count + columns - 1) / columns;
    const float pixels = 12.0f * (float)REMASTER_SCALE;
    int line = 0, baseline = 0;
    DemoTypeface_LineMetrics(DEMO_TYPEFACE_SANS, pixels, &line, &baseline);
    std::vector<DemoGlyph> cells;
    // Starts at 1 so that the page keeps a width even if no glyph has any. It ends as the widest
    // glyph's width, which every cell of the grid then takes.
    int cell_width = 1;
    for (int c = first; c < first + count; ++c) {
        cells.push_back(DemoTypeface_Glyph(DEMO_TYPEFACE_SANS, pixels, c));
        if (cells.back().width > cell_width) cell_width = cells.back().width;
    }
    const int width = columns * cell_width, height = rows * line;
    std::vector<uint8_t> page((size_t)width * height * 4, 0);
    std::vector<formats::FntGlyph> glyphs;
    for (int i = 0; i < count; ++i) {
        const DemoGlyph &g = cells[(size_t)i];
        const int x0 = (i % columns) * cell_width, y0 = (i / columns) * line;
        // Rows below the line height are cut; they would otherwise run into the cell underneath,
        // or past the page's end in the last row.
        for (int y = 0; y < g.height && y < line; ++y)
            for (int x = 0; x < g.width; ++x) {
                uint8_t v = g.coverage[(size_t)y * g.width + x];
                // One value fills all four bytes, which is what premultiplied white means:
                // coverage 128 becomes (128, 128, 128, 128).
                memset(&page[((size_t)(y0 + y) * width + x0 + x) * 4], v, 4);
            }
        formats::FntGlyph out;
        out.x = (uint16_t)x0;
        out.y = (uint16_t)y0;
        // The glyph's own width, not the cell's: the rest of the cell is blank padding. The
        // advance is the same width, so no spacing is added here.
        out.width = (uint16_t)g.width;
        out.height = (uint16_t)line;
        out.advance = (uint16_t)g.width;
        glyphs.push_back(out);
    }
    formats::FntHeader header;
    header.firstCode = (uint16_t)first;
    header.pageWidth = (uint16_t)width;
    header.pageHeight = (uint16_t)height;
    header.cellWidth = (uint16_t)cell_width;
    header.emSize = (uint16_t)line;
    header.baseline = (uint16_t)(baseline < line ? baseline : line);
    std::vector<uint8_t> png = formats::PngFile(width, height, page);
    // An empty PNG fails before either file is written. The description goes first, so a failure
    // on the page leaves the .fnt without its .png.
    return !png.empty() && formats::WriteFile(root, "remaster/fonts/font12.fnt", formats::FntFile(header, glyphs)) &&
           formats::WriteFile(root, "remaster/fonts/font12.png", png);
}

// An image through its palette, each pixel `scale` times in each direction.
static std::vector<uint8_t> upscaled_rgba(const formats::DatImage &image, int scale, int *out_w, int *out_h)
{
    const int w = image.width * scale, h = image.height * scale;
    std::vector<uint8_t> rgba((size_t)w * h * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The integer divisions pick the nearest source pixel: at scale 4, output columns 0 to
            // 3 read source column 0 and columns 4 to 7 read column 1.
            const formats::DatPixel &p = image.pixels[(size_t)(y / scale) * image.width + x / scale];
            // Skipped pixels stay fully clear from the buffer's zero fill. The palette holds three
            // bytes an entry, so index 255 needs 768 bytes (255 * 3 + 2 = 767); an index past the
            // end is treated as clear.
            if (!p.alpha || (size_t)p.index * 3 + 2 >= image.palette.size()) continue;
            uint8_t *out = &rgba[((size_t)y * w + x) * 4];
            memcpy(out, &image.palette[(size_t)p.index * 3], 3);
            // The colour is copied as it stands and not multiplied by alpha, unlike the font page.
            out[3] = p.alpha;
        }
    *out_w = w;
    *out_h = h;
    return rgba;
}

// "remaster/resdata/atlas/group_<group>" (.ktx2, .yaml): one frame, `image` magnified `scale`
// times, standing for a classic frame of `classic_w` x `classic_h`.
static int write_group_atlas(const std::string &root, int group, int32_t sprite_id, const formats::DatImage &image,
                             int scale, int classic_w, int classic_h)
{
    int w = 0, h = 0;
    std::vector<uint8_t> rgba = upscaled_rgba(image, scale, &w, &h);
    const std::string folder = root + "/remaster/resdata/atlas";
    if (!formats::MakeFolders(folder)) return 0;
    // Supercompressed: the clear sky and the flat panels pack into a few kilobytes.
    Ktx2LevelData level = {w, h, rgba.data(), rgba.size()};
    const std::string base = folder + "/group_" + std::to_string(group);
    if (!write_ktx2_levels((base + ".ktx2").c_str(), &level, 1, KTX2_VK_R8G8B8A8_SRGB, 1, 1)) return 0;

    float rect[4] = {0, 0, (float)w, (float)h};
    // Anchors are counted in the image's pixels, so they grow with it: 10 becomes 40 at scale 4
    // and stays 10 at scale 1.
    int16_t origin_x[1] = {(int16_t)(image.anchor_x * scale)};
    int16_t origin_y[1] = {(int16_t)(image.anchor_y * scale)};
    int32_t ids[1] = {sprite_id};
    int16_t cw[1] = {(int16_t)classic_w}, ch[1] = {(int16_t)classic_h};
    KelvoSpriteAtlas atlas = {};
    // The atlas only points at the local arrays above, so they must stay alive until the save has
    // returned. Each holds one element, matching frameCount.
    atlas.rects = rect;
    atlas.originX = origin_x;
    atlas.originY = origin_y;
    atlas.ids = ids;
    atlas.classicW = cw;
    atlas.classicH = ch;
    atlas.pageCount = 1;
    atlas.frameCount = 1;
    atlas.width = w;
    atlas.height = h;
    // With a single frame filling the page, the page's classic size is the same as the frame's.
    atlas.classicWidth = classic_w;
    atlas.classicHeight = classic_h;
    char message[256] = "";
    return Kelvo_SpriteAtlasSave(&atlas, (base + ".yaml").c_str(), message, sizeof message) ? 1 : 0;
}

// The concourse backdrop, its classic pixels each four times in each direction.
static int write_concourse_backdrop(const std::string &root)
{
    const formats::DatImage image = Pictures_ConcourseHall(CONCOURSE_GROUP, CONCOURSE_SPRITE);
    return write_group_atlas(root, CONCOURSE_GROUP, CONCOURSE_SPRITE, image, REMASTER_SCALE, image.width, image.height);
}

// The flight's planet drawn anew at four times its classic size: magnified from its classic
// pixels, its limb would show each edge texel as a straight step several pixels long.
static int write_planet_backdrop(const std::string &root)
{
    // Already drawn large, so it is passed on with scale 1, and its size is divided by
    // REMASTER_SCALE to give back the classic one. The group and sprite numbers come from the
    // image itself.
    const formats::DatImage image = EffectArtDemo_Planet(REMASTER_SCALE);
    return write_group_atlas(root, image.group_id, image.image_id, image, 1, image.width / REMASTER_SCALE,
                             image.height / REMASTER_SCALE);
}

int Remaster2dDemo_Write(const std::string &root)
{
    return write_font12(root) && write_concourse_backdrop(root) && write_planet_backdrop(root);
}
