#include "frontend_art_demo.h"

#include <ctype.h>
#include <stdint.h>

#include <vector>

#include "formats/abp_writer.h"
#include "formats/bmp_writer.h"
#include "formats/cbm_writer.h"
#include "formats/file_tree.h"
#include "formats/flc_writer.h"
#include "typeface.h"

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

// The front end's font of point size `size` (font number `size`): the demo typeface at 1.25
// pixels a point, every character a cell of its advance by the line height with the glyph on a
// common baseline; character 0 carries the line height. Coverage goes into the 32 intensity
// levels; faint edge pixels are left out, so solid 8-bit text keeps its shapes.
static std::vector<uint8_t> demo_font(uint32_t size, int style)
{
    const float pixels = (float)(size < 8 ? 8 : size) * 1.25f;
    std::vector<formats::AbpGlyph> glyphs(256);
    for (int c = 32; c < 256; ++c) {
        if (c >= 127 && c < 160) continue;  // control codes have no glyph
        const DemoGlyph cell = DemoTypeface_Glyph(style, pixels, c);
        formats::AbpGlyph &g = glyphs[c];
        g.width = cell.width, g.height = cell.height;
        g.levels.resize(cell.coverage.size());
        for (size_t i = 0; i < cell.coverage.size(); ++i) {
            const int v = cell.coverage[i];
            g.levels[i] = (uint8_t)(v < 24 ? 0 : 1 + (v * 31 + 127) / 255);
        }
        if (c == 32) glyphs[0].height = cell.height;
    }
    return formats::AbpFont(glyphs, 0, size);
}

// A framed panel of w x h in one colour, its inside shaded by row.
static std::vector<uint8_t> demo_panel(int w, int h, uint8_t frame)
{
    std::vector<uint8_t> indices((size_t)w * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            indices[(size_t)y * w + x] = (uint8_t)(x == 0 || y == 0 || x == w - 1 || y == h - 1 ? frame : 40 + y % 64);
    return indices;
}

// A sprite of the catalogue for the atlas images: a soft-edged bar authored at (x, y).
static formats::DatImage demo_atlas_sprite(int16_t group, uint16_t id, int x, int y, int w, int h)
{
    formats::DatImage image;
    image.kind = 9;
    image.width = (uint16_t)w;
    image.height = (uint16_t)h;
    image.group_id = group;
    image.image_id = id;
    image.anchor_x = x;
    image.anchor_y = y;
    for (int i = 0; i < 16; ++i)
        image.palette.insert(image.palette.end(), {(uint8_t)(60 + i * 12), 90, (uint8_t)(200 - i * 8)});
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            int edge = c == 0 || c == w - 1 || r == 0 || r == h - 1;
            image.pixels.push_back({(uint8_t)((c + r) % 16), (uint8_t)(edge ? 128 : 255)});
        }
    return image;
}

// The concourse's backdrop (group 15001, sprite 3100): a hall of panels below a sky left
// transparent, so the cleared screen shows black where the stars go.
static formats::DatGroup demo_concourse_backdrop(void)
{
    formats::DatImage image;
    image.kind = 9;
    image.width = 640;
    image.height = 480;
    image.group_id = 15001;
    image.image_id = 3100;
    for (int i = 0; i < 16; ++i)
        image.palette.insert(image.palette.end(),
                             {(uint8_t)(40 + i * 8), (uint8_t)(44 + i * 7), (uint8_t)(60 + i * 9)});
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const int sky = y < 150 && !(y > 130 && x % 160 < 12);
            image.pixels.push_back({(uint8_t)((y / 30 + x / 80) % 16), (uint8_t)(sky ? 0 : 255)});
        }
    return {15001, {image}};
}

std::vector<formats::DatGroup> FrontendArtDemo_SpriteGroups(void)
{
    formats::DatGroup main = {15000, {}}, locker = {15900, {}}, cursor = {15220, {}};
    for (int f = 0; f < 3; ++f)
        main.images.push_back(demo_atlas_sprite(15000, (uint16_t)(1100 + f), 0, 120 + f * 4, 24, 200));
    main.images.push_back(demo_atlas_sprite(15000, 3000, 200, 400, 240, 40));  // techroom
    main.images.push_back(demo_atlas_sprite(15000, 4003, 100, 20, 440, 12));   // settingbar
    locker.images.push_back(demo_atlas_sprite(15900, 100, 300, 200, 32, 32));  // medal0
    locker.images.push_back(demo_atlas_sprite(15900, 400, 360, 180, 64, 96));  // jacket
    for (uint16_t id : {4000, 4001, 4002, 4004, 5000, 5001, 5002, 5003})
        cursor.images.push_back(demo_atlas_sprite(15220, id, 0, 0, id < 5000 ? 12 : 14, 16));
    return {main, locker, cursor, demo_concourse_backdrop()};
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

// The squadron logo of the briefing room: a badge that turns through six frames.
static std::vector<uint8_t> demo_squadron_logo(const std::vector<uint8_t> &rgb)
{
    const int w = 48, h = 48;
    std::vector<std::vector<uint8_t>> frames;
    for (int f = 0; f < 6; ++f) {
        std::vector<uint8_t> image((size_t)w * h, 0);
        for (int y = 4; y < h - 4; ++y) {
            const int half = (w / 2 - 4) * (6 - (f < 3 ? f : 6 - f)) / 6;
            for (int x = w / 2 - half; x < w / 2 + half; ++x) image[(size_t)y * w + x] = (uint8_t)(120 + y % 32);
        }
        frames.push_back(image);
    }
    return formats::FlcAnimation(formats::FLC_MAGIC_FLC, w, h, frames, rgb.data());
}

// An arrow of the tour outcome pointing left or right, in five frames that grow brighter.
static std::vector<uint8_t> demo_arrow(const std::vector<uint8_t> &rgb, int right, int pressed)
{
    const int w = 24, h = 32;
    std::vector<std::vector<uint8_t>> frames;
    for (int f = 0; f < 5; ++f) {
        std::vector<uint8_t> image((size_t)w * h, 0);
        for (int y = 0; y < h; ++y) {
            int reach = w - 2 * (y < h / 2 ? h / 2 - y : y - h / 2 + 1) * w / h;
            for (int x = 0; x < reach && x < w; ++x)
                image[(size_t)y * w + (right ? x : w - 1 - x)] = (uint8_t)(pressed ? 250 : 100 + 30 * f);
        }
        frames.push_back(image);
    }
    return formats::FlcAnimation(formats::FLC_MAGIC_FLC, w, h, frames, rgb.data());
}

// A full-screen picture: a panel of w x h centred on a dark ground.
static std::vector<uint8_t> demo_backdrop(const std::vector<uint8_t> &rgb, int w, int h, uint8_t frame)
{
    std::vector<uint8_t> panel = demo_panel(w, h, frame), indices((size_t)640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            int px = x - (640 - w) / 2, py = y - (480 - h) / 2;
            int inside = px >= 0 && px < w && py >= 0 && py < h;
            indices[(size_t)y * 640 + x] = inside ? panel[(size_t)py * w + px] : (uint8_t)(1 + (x + y) % 8);
        }
    return formats::BmpFile(640, 480, 8, indices, rgb);
}

// The dialogs' pictures: the confirmation box, the name prompt's overlay and background, the tour
// outcome's arrows and backgrounds; returns the list lines of those the lists name.
static std::string demo_dialogs(const std::string &root, const std::vector<uint8_t> &rgb, int *ok)
{
    *ok &= formats::WriteFile(root, "FRONTRES/CONFIG/DIALOGBOX.BMP", demo_backdrop(rgb, 480, 140, 130));
    *ok &= formats::WriteFile(root, "FRONTRES/CONFIG/CREATEOVERLAY.BMP", demo_backdrop(rgb, 220, 90, 140));
    *ok &= formats::WriteFile(root, "FRONTRES/CONCOURSE/CREATE.BMP", demo_backdrop(rgb, 600, 440, 150));
    *ok &= formats::WriteFile(root, "FRONTRES/CONFIG/DPMED.BMP", demo_backdrop(rgb, 560, 200, 170));  // flight loading
    *ok &= formats::WriteFile(root, "FRONTRES/CONFIG/CONFIGB.BMP", demo_backdrop(rgb, 600, 420, 175));  // get ready
    for (int n = 0; n < 3; ++n)
        *ok &= formats::WriteFile(root, "FRONTRES/TOUR/TARNHOLD" + std::to_string(n) + ".BMP",
                                  demo_backdrop(rgb, 560 - 40 * n, 400, (uint8_t)(160 + n)));
    std::string lines =
        "frontres\\config\\dialogbox.bmp dialogbox 1\r\n"
        "frontres\\config\\createoverlay.bmp createoverlay 1\r\n";
    const char *arrows[] = {"lsettingleftu", "lsettingleftd", "lsettingrightu", "lsettingrightd"};
    for (int i = 0; i < 4; ++i) {
        std::string path = "FRONTRES/CONFIG/";
        for (const char *c = arrows[i]; *c; ++c) path += (char)toupper((unsigned char)*c);
        *ok &= formats::WriteFile(root, path + ".FLC", demo_arrow(rgb, i >= 2, i % 2));
        lines += std::string("frontres\\config\\") + arrows[i] + ".flc " + arrows[i] + " 1\r\n";
    }
    return lines;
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

// The toolkit's widget pictures (the dialog frame, the scroll bar and two buttons), listed with
// the options screens' images; returns the list lines.
static std::string demo_widgets(const std::string &root, const std::vector<uint8_t> &rgb, int *ok)
{
    struct Widget {
        const char *name;
        int w, h;
    };
    const Widget widgets[] = {
        {"frametlc", 12, 12},      {"frametrc", 12, 12},    {"frameblc", 12, 12},    {"framebrc", 12, 12},
        {"frametop", 10, 12},      {"framebottom", 10, 12}, {"frameleft", 12, 15},   {"frameright", 12, 15},
        {"scrollbar", 20, 2},      {"scrolltop", 20, 4},    {"scrollbottom", 20, 4}, {"slideuu", 20, 20},
        {"slideud", 20, 20},       {"slidedu", 20, 20},     {"slidedd", 20, 20},     {"sslideuu", 16, 16},
        {"sslideud", 16, 16},      {"sslidedu", 16, 16},    {"sslidedd", 16, 16},    {"slidethumb", 20, 20},
        {"slidethumboff", 20, 20}, {"yesbutton", 64, 24},   {"nobutton", 64, 24},    {"sbarstart", 5, 12},
        {"sbarcenter", 1, 12},     {"sbarspark", 8, 12},  // the loading bar
    };
    std::string lines;
    uint8_t frame = 120;
    for (const Widget &w : widgets) {
        std::string file = std::string("frontres\\config\\") + w.name + ".bmp", path = "FRONTRES/CONFIG/";
        for (const char *c = w.name; *c; ++c) path += (char)toupper((unsigned char)*c);
        *ok &=
            formats::WriteFile(root, path + ".BMP", formats::BmpFile(w.w, w.h, 8, demo_panel(w.w, w.h, frame++), rgb));
        lines += file + " " + w.name + " 1\r\n";
    }
    return lines;
}

// The briefing screen's pictures: the map icon sheets (raw, so that icons can be cut out of
// them) in "mapicons.lst", and the two backgrounds of single-player and network briefings.
static int demo_briefing(const std::string &root, const std::vector<uint8_t> &rgb)
{
    std::string lines = "picture name compression\r\n";
    int ok = 1;
    for (int sheet = 0; sheet <= 5; ++sheet) {
        const std::string name = sheet < 5 ? "lmapicon" + std::to_string(sheet) : "lgreyicon";
        ok &= formats::WriteFile(root,
                                 "FRONTRES/MAPICONS/" + std::string(sheet < 5 ? "LMAPICON" : "LGREYICON") +
                                     (sheet < 5 ? std::to_string(sheet) : "") + ".BMP",
                                 formats::BmpFile(64, 16, 8, demo_panel(64, 16, (uint8_t)(200 + 10 * sheet)), rgb));
        lines += "frontres\\mapicons\\" + name + ".bmp " + name + " 0\r\n";
    }
    ok &= formats::WriteText(root, "FRONTRES/MAPICONS/MAPICONS.LST", lines);
    ok &= formats::WriteFile(root, "FRONTRES/COMBAT/SOLO.BMP", demo_backdrop(rgb, 520, 360, 170));
    ok &= formats::WriteFile(root, "FRONTRES/COMBAT/MULTIPLAYER.BMP", demo_backdrop(rgb, 520, 360, 180));
    return ok;
}

// An animation of `count` frames of w x h: a panel whose inner bar grows with the frame.
static std::vector<uint8_t> demo_strip(const std::vector<uint8_t> &rgb, int w, int h, int count, uint8_t base)
{
    std::vector<std::vector<uint8_t>> frames;
    for (int f = 0; f < count; ++f) {
        std::vector<uint8_t> image = demo_panel(w, h, base);
        for (int y = 2; y < h - 2; ++y)
            for (int x = 2; x < 2 + (w - 4) * (f + 1) / count; ++x) image[(size_t)y * w + x] = (uint8_t)(base - 60);
        frames.push_back(image);
    }
    return formats::FlcAnimation(formats::FLC_MAGIC_FLC, w, h, frames, rgb.data());
}

// The concourse's list: its five doors, the robot and the left bar, as FLC animations.
static void demo_concourse(const std::string &root, const std::vector<uint8_t> &rgb, int *ok)
{
    struct Piece {
        const char *name;
        int w, h, frames;
    };
    const Piece pieces[] = {
        {"tourdoor", 96, 72, 8}, {"traindoor", 72, 72, 8}, {"combatdoor", 96, 72, 8}, {"filmdoor", 72, 72, 8},
        {"techdoor", 64, 56, 6}, {"mqoanim", 80, 50, 24},  {"leftb", 24, 200, 10},
    };
    std::string list = "picture name compression\r\n";
    for (const Piece &p : pieces) {
        std::string path = "FRONTRES/CONCOURSE/";
        for (const char *c = p.name; *c; ++c) path += (char)toupper((unsigned char)*c);
        std::vector<uint8_t> flc = std::string(p.name) == "tourdoor" || std::string(p.name) == "combatdoor"
                                       ? demo_doors(rgb)
                                       : demo_strip(rgb, p.w, p.h, p.frames, (uint8_t)(180 + p.frames));
        *ok &= formats::WriteFile(root, path + ".FLC", flc);
        list += std::string("frontres\\concourse\\") + p.name + ".flc " + p.name + " 1\r\n";
    }
    *ok &= formats::WriteText(root, "FRONTRES/CONCOURSE/CONCOURSE.LST", list);
}

int WriteFrontendArtDemo(const std::string &root)
{
    std::vector<uint8_t> rgb = demo_palette();
    int ok = formats::WriteFile(root, "TIMES1.ABP", demo_font(1, DEMO_TYPEFACE_SANS));
    for (uint32_t size : {10u, 12u, 15u})
        ok &= formats::WriteFile(root, "TIMES" + std::to_string(size) + ".ABP", demo_font(size, DEMO_TYPEFACE_SANS));
    // The largest size serves the rooms' titles.
    ok &= formats::WriteFile(root, "TIMES20.ABP", demo_font(20, DEMO_TYPEFACE_SANS_BOLD));
    // The standing lists of the boot, each naming its room's pictures, and the debriefing's medals.
    struct BootList {
        const char *list, *picture, *name;
    };
    const BootList lists[] = {
        {"FRONTRES/COMBAT/COMBAT.LST", "frontres\\combat\\doors.flc", "doors"},
        {"FRONTRES/DATAPAD/TOP.LST", "frontres\\datapad\\top.bmp", "datapadtop"},
        {"FRONTRES/DATAPAD/AWARDS.LST", "frontres\\datapad\\awards.bmp", "awards"},
        {"FRONTRES/ICONS/ICONS.LST", "frontres\\icons\\icons.bmp", "icons"},
        {"FRONTRES/SKIRMISH/SKIRMISH.LST", "frontres\\skirmish\\skirmish.bmp", "skirmish"},
        {"FRONTRES/FAMILY/FAMILY.LST", "frontres\\family\\monitor.bmp", "monitor"},
        {"FRONTRES/CUTSCENE/CUTSCENE.LST", "frontres\\cutscene\\cutscene.bmp", "cutscene"},
        {"FRONTRES/CONFIG/CONFIG.LST", "frontres\\config\\config.bmp", "config"},
        {"FRONTRES/MEDALS/MEDALS.LST", "frontres\\medals\\medals.bmp", "medals"},
    };
    uint8_t frame = 250;
    std::string widgets = demo_widgets(root, rgb, &ok) + demo_dialogs(root, rgb, &ok);
    for (const BootList &l : lists) {
        std::string extra = l.name == std::string("config") ? widgets : "";
        ok &= formats::WriteText(
            root, l.list, std::string("picture name compression\r\n") + l.picture + " " + l.name + " 1\r\n" + extra);
        std::string path = l.picture;
        for (char &c : path) c = c == '\\' ? '/' : (char)toupper((unsigned char)c);
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".BMP") == 0 && l.name != std::string("monitor"))
            ok &= formats::WriteFile(root, path, formats::BmpFile(64, 40, 8, demo_panel(64, 40, frame--), rgb));
    }
    ok &= formats::WriteFile(root, "FRONTRES/COMBAT/DOORS.FLC", demo_doors(rgb));
    // The briefing room: its opening picture, the page's background and the squadron logo.
    ok &= formats::WriteFile(root, "FRONTRES/COMBAT/BRIEFOFF.BMP",
                             formats::BmpFile(64, 40, 8, demo_panel(64, 40, 230), rgb));
    ok &=
        formats::WriteFile(root, "FRONTRES/COMBAT/SOLO.BMP", formats::BmpFile(64, 40, 8, demo_panel(64, 40, 231), rgb));
    ok &= formats::WriteFile(root, "FRONTRES/TOUR/SQUAD1.FLC", demo_squadron_logo(rgb));
    ok &= formats::WriteFile(root, "FRONTRES/FAMILY/MONITOR.CBM", demo_monitor(rgb));
    ok &= demo_briefing(root, rgb);
    demo_concourse(root, rgb, &ok);
    return ok;
}
