#include "frontend_art_demo.h"

#include <ctype.h>
#include <stdint.h>

#include <algorithm>
#include <vector>

#include "family_room_demo.h"
#include "formats/abp_writer.h"
#include "formats/bmp_writer.h"
#include "formats/file_tree.h"
#include "formats/flc_writer.h"
#include "frontend_controls.h"
#include "frontend_pictures.h"
#include "map_icons_demo.h"
#include "options_demo.h"
#include "setup_room_demo.h"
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

// Coverage below this is left out of the demo fonts.
static const int k_faintest_kept = 24;

// The strongest coverage of a glyph row.
static int row_peak(const DemoGlyph &cell, int y)
{
    int peak = 0;
    for (int x = 0; x < cell.width; ++x) peak = std::max(peak, (int)cell.coverage[(size_t)y * cell.width + x]);
    return peak;
}

// Round letters overshoot the baseline and the x-height by a fraction of a pixel, which leaves a
// row of faint ink above or below the letter. The classic text draws a faint level as a blend of
// the text colour and the room's fixed glyph background, not of what lies under it, so such a
// row shows as a line over the letter ("o" drawn as an o with a bar). The first and the last ink
// rows are cleared when they are that faint beside a solid row.
static void drop_overshoot_rows(DemoGlyph &cell)
{
    int first = -1, last = -1;
    for (int y = 0; y < cell.height; ++y)
        if (row_peak(cell, y) >= k_faintest_kept) {
            if (first < 0) first = y;
            last = y;
        }
    if (first < 0 || last - first < 2) return;
    auto faint_beside_solid = [&](int edge, int inner) {
        const int peak = row_peak(cell, edge), next = row_peak(cell, inner);
        return peak < 128 && next >= 128;
    };
    const int clear_first = faint_beside_solid(first, first + 1), clear_last = faint_beside_solid(last, last - 1);
    for (int x = 0; x < cell.width; ++x) {
        if (clear_first) cell.coverage[(size_t)first * cell.width + x] = 0;
        if (clear_last) cell.coverage[(size_t)last * cell.width + x] = 0;
    }
}

// The front end's font of point size `size` (font number `size`): the demo typeface with a line
// height of `size` pixels, every character a cell of its advance by the line height with the
// glyph on a common baseline; character 0 carries the line height. Coverage goes into the 32
// intensity levels; faint edge pixels and faint overshoot rows are left out, so solid 8-bit text
// keeps its shapes and 16-bit text draws no stray bars.
static std::vector<uint8_t> demo_font(uint32_t size, int style)
{
    const int line = size < 9 ? 9 : (int)size;
    float pixels = (float)line;
    int height = 0, baseline = 0;
    for (DemoTypeface_LineMetrics(style, pixels, &height, &baseline); height > line && pixels > 4;
         DemoTypeface_LineMetrics(style, pixels, &height, &baseline))
        pixels -= 0.25f;
    std::vector<formats::AbpGlyph> glyphs(256);
    glyphs[0].height = line;
    for (int c = 32; c < 256; ++c) {
        if (c >= 127 && c < 160) continue;  // control codes have no glyph
        DemoGlyph cell = DemoTypeface_Glyph(style, pixels, c);
        drop_overshoot_rows(cell);
        formats::AbpGlyph &g = glyphs[c];
        g.width = cell.width, g.height = line;
        g.levels.assign((size_t)g.width * line, 0);
        for (int y = 0; y < cell.height && y < line; ++y)
            for (int x = 0; x < cell.width; ++x) {
                const int v = cell.coverage[(size_t)y * cell.width + x];
                g.levels[(size_t)y * g.width + x] = (uint8_t)(v < k_faintest_kept ? 0 : 1 + (v * 31 + 127) / 255);
            }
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

// The concourse's backdrop (group 15001, sprite 3100): the hall below a sky left transparent, so
// the cleared screen shows the stars there.
static formats::DatGroup demo_concourse_backdrop(void) { return {15001, {Pictures_ConcourseHall(15001, 3100)}}; }

std::vector<formats::DatGroup> FrontendArtDemo_SpriteGroups(void)
{
    formats::DatGroup main = {15000, Controls_SidebarSprites(15000)}, locker = {15900, {}};
    main.images.push_back(Pictures_Overlay(15000, 3000, 0));  // techroom
    main.images.push_back(Pictures_Overlay(15000, 3001, 1));  // techtop
    for (const formats::DatImage &image : SetupRoomDemo_StripSprites(15000)) main.images.push_back(image);
    // The family room's trophies, each at its place in the room.
    locker.images = FamilyRoomDemo_LockerSprites(15900);
    std::vector<formats::DatGroup> groups = {main, locker, Controls_CursorGroup(), demo_concourse_backdrop()};
    for (const formats::DatGroup &g : SetupRoomDemo_SpriteGroups()) groups.push_back(g);
    return groups;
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

// The dialogs' pictures: the confirmation box, the name prompt's overlay and background, the tour
// outcome's arrows and backgrounds; returns the list lines of those the lists name.
static std::string demo_dialogs(const std::string &root, const std::vector<uint8_t> &rgb, int *ok)
{
    *ok &= formats::WriteFile(root, "FRONTRES/CONFIG/DIALOGBOX.BMP", Pictures_Screen("", 480, 140, 60, 90, 140));
    *ok &= formats::WriteFile(root, "FRONTRES/CONFIG/CREATEOVERLAY.BMP", Pictures_NamePanel());
    *ok &= formats::WriteFile(root, "FRONTRES/CONCOURSE/CREATE.BMP", Pictures_PilotRegistry());
    *ok &= formats::WriteFile(root, "FRONTRES/CONFIG/DPMED.BMP", Pictures_Loading());
    *ok &= formats::WriteFile(root, "FRONTRES/CONFIG/CONFIGB.BMP", Pictures_Datapad());
    for (int n = 0; n < 3; ++n)
        *ok &= formats::WriteFile(root, "FRONTRES/TOUR/TARNHOLD" + std::to_string(n) + ".BMP",
                                  Pictures_Screen("TOUR OF DUTY", 560 - 40 * n, 400, 60, 120, 90));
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

// The toolkit's widget pictures (the dialog frame, the scroll bar and two buttons), listed with
// the options screens' images; returns the list lines.
static std::string demo_widgets(const std::string &root, int *ok)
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
        const uint8_t tone = (uint8_t)(70 + frame++ % 8 * 6);
        const std::string name = w.name;
        const int bar_piece = name == "sbarstart" ? 0 : name == "sbarcenter" ? 1 : name == "sbarspark" ? 2 : -1;
        // The dialogs' two buttons carry their meaning on the picture; the cursor label says
        // what the choice does.
        const char *label = name == "yesbutton" ? "YES" : name == "nobutton" ? "NO" : "";
        *ok &= formats::WriteFile(root, path + ".BMP",
                                  bar_piece >= 0 ? Pictures_ProgressPiece(bar_piece)
                                                 : Pictures_Panel(label, w.w, w.h, tone, (uint8_t)(tone + 20), 130));
        lines += file + " " + w.name + " 1\r\n";
    }
    return lines;
}

// The briefing screen's pictures: the map icon sheets and the two backgrounds of single-player
// and network briefings.
static int demo_briefing(const std::string &root)
{
    int ok = MapIcons_WriteBriefingSheets(root);
    ok &= formats::WriteFile(root, "FRONTRES/COMBAT/SOLO.BMP", Pictures_Briefing(0));
    ok &= formats::WriteFile(root, "FRONTRES/COMBAT/MULTIPLAYER.BMP", Pictures_Briefing(1));
    return ok;
}

// The concourse's list: its five doors, the robot and the left bar, as FLC animations.
static void demo_concourse(const std::string &root, int *ok)
{
    struct Piece {
        const char *name;
        int w, h, frames;
        const char *label;
        uint8_t r, g, b;  // the light of the room behind
    };
    const Piece pieces[] = {
        {"tourdoor", 64, 48, 8, "TOUR", 255, 200, 110},
        {"traindoor", 72, 72, 8, "TRAINING", 120, 255, 140},
        {"combatdoor", 64, 48, 8, "COMBAT", 255, 110, 90},
        {"filmdoor", 72, 72, 8, "FILMS", 200, 140, 255},
        {"techdoor", 64, 56, 6, "TECH", 110, 200, 255},
        {"mqoanim", 80, 50, 24, "", 0, 0, 0},
        {"leftb", 176, 240, 10, "", 0, 0, 0},
    };
    std::string list = "picture name compression\r\n";
    for (const Piece &p : pieces) {
        std::string path = "FRONTRES/CONCOURSE/";
        for (const char *c = p.name; *c; ++c) path += (char)toupper((unsigned char)*c);
        const std::string name = p.name;
        std::vector<uint8_t> flc = name == "mqoanim" ? Pictures_Robot(p.w, p.h, p.frames)
                                   : name == "leftb" ? Pictures_ConcourseConsole(p.frames)
                                                     : Pictures_Door(p.label, p.w, p.h, p.frames, p.r, p.g, p.b);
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
    std::string cutscene_pictures, config_pictures;
    ok &= OptionsDemo_Write(root, &cutscene_pictures, &config_pictures);
    const std::string widgets = demo_widgets(root, &ok) + demo_dialogs(root, rgb, &ok) + config_pictures;
    const std::string buttons = Controls_WriteButtons(root, &ok), brief_bars = Controls_WriteBriefBars(root, &ok);
    const std::string setup_buttons =
        Controls_WriteSetupButtons(root, &ok) + SetupRoomDemo_WritePanelPictures(root, &ok);
    const std::string pods = "frontres\\combat\\multi.flc multi 1\r\nfrontres\\combat\\single.flc single 1\r\n";
    std::string medal_pieces;
    const std::string family = FamilyRoomDemo_Write(root, &ok, &medal_pieces);
    for (const BootList &l : lists) {
        const std::string name = l.name;
        const std::string extra = name == "config"     ? widgets
                                  : name == "icons"    ? buttons
                                  : name == "doors"    ? brief_bars + pods
                                  : name == "monitor"  ? family
                                  : name == "medals"   ? medal_pieces
                                  : name == "cutscene" ? cutscene_pictures
                                  : name == "skirmish" ? setup_buttons
                                                       : "";
        ok &= formats::WriteText(
            root, l.list, std::string("picture name compression\r\n") + l.picture + " " + l.name + " 1\r\n" + extra);
        std::string path = l.picture;
        for (char &c : path) c = c == '\\' ? '/' : (char)toupper((unsigned char)c);
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".BMP") == 0 && l.name != std::string("monitor") &&
            l.name != std::string("skirmish"))
            ok &= formats::WriteFile(root, path, formats::BmpFile(64, 40, 8, demo_panel(64, 40, frame--), rgb));
    }
    ok &= formats::WriteFile(root, "FRONTRES/COMBAT/DOORS.FLC", Pictures_Door("EXIT", 113, 58, 8, 255, 200, 110));
    // The combat simulator's pods: the room's picture, the open pod of the first tour missions'
    // menu, and the two pods' hatches (the multiplayer one runs back from its last frame).
    ok &= formats::WriteFile(root, "FRONTRES/COMBAT/COMBAT.BMP", Pictures_CombatPods());
    ok &= formats::WriteFile(root, "FRONTRES/COMBAT/PODOPEN.BMP",
                             Pictures_Screen("SIMULATOR POD", 600, 440, 120, 50, 50));
    ok &= formats::WriteFile(root, "FRONTRES/COMBAT/MULTI.FLC",
                             Pictures_Door("MULTIPLAYER", 282, 108, 35, 110, 170, 255));
    ok &= formats::WriteFile(root, "FRONTRES/COMBAT/SINGLE.FLC",
                             Pictures_Door("SINGLE PLAYER", 246, 110, 36, 255, 150, 90));
    // The briefing room: its opening picture, the page's background and the squadron logo.
    ok &= formats::WriteFile(root, "FRONTRES/COMBAT/BRIEFOFF.BMP",
                             Pictures_Screen("BRIEFING ROOM", 600, 440, 40, 90, 150));
    ok &= formats::WriteFile(root, "FRONTRES/TOUR/SQUAD1.FLC", Pictures_SquadronBadge(6));
    ok &= formats::WriteFile(root, "FRONTRES/TECHROOM/TECHGLOBE.BMP", Pictures_TechGlobe());
    ok &= demo_briefing(root);
    demo_concourse(root, &ok);
    return ok;
}
