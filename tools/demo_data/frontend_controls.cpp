#include "frontend_controls.h"

#include <ctype.h>
#include <math.h>
#include <string.h>

#include "art_canvas.h"
#include "formats/file_tree.h"

namespace {

const ArtColour k_clear = {0, 0, 0, 0}, k_white = {255, 255, 255, 255}, k_black = {0, 0, 0, 255},
                k_steel = {88, 100, 120, 255}, k_dark = {22, 28, 42, 255}, k_amber = {255, 190, 80, 255},
                k_cyan = {120, 210, 255, 255};

// The rooms' ten button rectangles (inclusive), five on each bar; the bars are drawn so that
// their sockets sit under them.
const int k_button_x[10][2] = {{70, 97},   {104, 128}, {135, 159}, {166, 190}, {198, 224},
                               {410, 437}, {443, 470}, {476, 503}, {509, 534}, {541, 567}};
const int k_button_top = 449, k_button_bottom = 473;
const int k_bar_height = 42, k_bar_top = 480 - k_bar_height;

// The full bar n (1-5) of one side, as the screen shows it open, in its own coordinates: x 0 is
// the screen's left edge for the left bar and 640 - width for the right bar.
ArtCanvas full_bar(int n, int right, int *origin)
{
    const int first = right ? 10 - n : 0, last = right ? 9 : n - 1;
    const int x0 = right ? k_button_x[first][0] - 16 : 0, x1 = right ? 640 : k_button_x[last][1] + 17;
    const int w = x1 - x0;
    *origin = x0;
    ArtCanvas c = ArtCanvas_Make(w, k_bar_height, k_clear);
    // The body, its inner end slanted so it reads as a drawer sliding out of the corner.
    const float slant = 14, top = 4;
    std::vector<float> body =
        right
            ? std::vector<float>{slant, top, (float)w, top, (float)w, (float)k_bar_height, 0, (float)k_bar_height}
            : std::vector<float>{0, top, (float)w - slant, top, (float)w, (float)k_bar_height, 0, (float)k_bar_height};
    ArtCanvas_Polygon(c, body, k_steel);
    for (int y = (int)top; y < k_bar_height; ++y) {
        const float shade = 0.22f * (float)(y - top) / (float)(k_bar_height - top);
        for (int x = 0; x < w; ++x) {
            ArtColour &p = c.pixels[(size_t)y * w + x];
            if (p.a) p = ArtCanvas_Mix(p, k_black, shade);
        }
    }
    // A lit rim along the top and a grip of ribs at the outer end.
    std::vector<float> rim =
        right ? std::vector<float>{slant, top, (float)w, top, (float)w, top + 2, slant + 1.2f, top + 2}
              : std::vector<float>{0, top, (float)w - slant, top, (float)w - slant - 1.2f, top + 2, 0, top + 2};
    ArtCanvas_Polygon(c, rim, ArtCanvas_Mix(k_steel, k_white, 0.6f));
    const int grip = right ? w - 30 : 8;
    for (int k = 0; k < 4; ++k) {
        ArtCanvas_Fill(c, grip + 6 * k, 14, 2, 20, ArtCanvas_Mix(k_steel, k_black, 0.5f));
        ArtCanvas_Fill(c, grip + 6 * k + 2, 14, 1, 20, ArtCanvas_Mix(k_steel, k_white, 0.35f));
    }
    // A socket under each button with its status light.
    for (int b = first; b <= last; ++b) {
        const int sx = k_button_x[b][0] - x0 - 2, sy = k_button_top - k_bar_top - 2;
        const int sw = k_button_x[b][1] - k_button_x[b][0] + 5, sh = k_button_bottom - k_button_top + 5;
        ArtCanvas_Panel(c, sx, sy, sw, sh, k_dark, -2);
        ArtCanvas_Fill(c, sx + sw / 2 - 3, 5, 6, 2, ArtCanvas_Mix(k_cyan, k_black, 0.2f));
    }
    return c;
}

// Frame f of a bar: its visible part while it slides, at least a stub of its inner end.
formats::DatImage bar_frame(const ArtCanvas &bar, int right, int f, int16_t group, uint16_t id)
{
    const int open = f <= 9 ? f : 19 - f, stub = 12;
    const int visible = stub + (bar.width - stub) * open / 9;
    const int from = right ? 0 : bar.width - visible;
    ArtCanvas part = ArtCanvas_Make(visible, bar.height, k_clear);
    for (int y = 0; y < bar.height; ++y)
        for (int x = 0; x < visible; ++x)
            part.pixels[(size_t)y * visible + x] = bar.pixels[(size_t)y * bar.width + from + x];
    // The left bar's picture starts at the screen's edge; the right bar's ends there.
    return ArtCanvas_Dat(part, group, id, right ? bar.width - visible : 0, 0);
}

// ---------------------------------------------------------------- sprite buttons

enum { BUTTON_W = 24, BUTTON_H = 22 };

// Pictures for tinting: grey levels, the glyph full white on a dim plate.
const ArtColour k_plate = {80, 80, 80, 255}, k_rim_lit = {150, 150, 150, 255}, k_rim_dark = {36, 36, 36, 255},
                k_glyph = {255, 255, 255, 255};

void plate(ArtCanvas &c)
{
    ArtCanvas_Fill(c, 1, 1, c.width - 2, c.height - 2, k_plate);
    ArtCanvas_Fill(c, 1, 0, c.width - 2, 1, k_rim_lit), ArtCanvas_Fill(c, 0, 1, 1, c.height - 2, k_rim_lit);
    ArtCanvas_Fill(c, 1, c.height - 1, c.width - 2, 1, k_rim_dark);
    ArtCanvas_Fill(c, c.width - 1, 1, 1, c.height - 2, k_rim_dark);
}

void poly(ArtCanvas &c, std::vector<float> xy) { ArtCanvas_Polygon(c, xy, k_glyph); }
void bar(ArtCanvas &c, float x, float y, float w, float h) { poly(c, {x, y, x + w, y, x + w, y + h, x, y + h}); }

// A thick line from (x0, y0) to (x1, y1).
void stroke(ArtCanvas &c, float x0, float y0, float x1, float y1, float width)
{
    const float dx = x1 - x0, dy = y1 - y0, l = sqrtf(dx * dx + dy * dy);
    if (l <= 0) return;
    const float nx = -dy / l * width / 2, ny = dx / l * width / 2;
    poly(c, {x0 + nx, y0 + ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny, x0 - nx, y0 - ny});
}

// What each button shows.
void glyph(ArtCanvas &c, const std::string &name)
{
    const float w = (float)c.width, h = (float)c.height, cx = w / 2, cy = h / 2;
    if (name == "forward") {
        poly(c, {cx - 4, cy - 6, cx + 6, cy, cx - 4, cy + 6});
    } else if (name == "stop") {
        bar(c, cx - 5, cy - 6, 3.5f, 12), bar(c, cx + 1.5f, cy - 6, 3.5f, 12);
    } else if (name == "reverse") {
        poly(c, {cx, cy - 6, cx - 8, cy, cx, cy + 6}), poly(c, {cx + 8, cy - 6, cx, cy, cx + 8, cy + 6});
    } else if (name == "briefing" || name == "misoverview") {
        // A chart: a grid with a marked position.
        for (int k = 0; k < 3; ++k) bar(c, 5, 5 + 5.5f * (float)k, w - 10, 1), bar(c, 5 + 6.5f * (float)k, 5, 1, h - 9);
        ArtCanvas_Disc(c, (int)cx + 2, (int)cy, 2, k_glyph);
    } else if (name == "todrecord" || name == "Vxrecord" || name == "misdebrief") {
        // A written page.
        bar(c, cx - 6, 3, 12, 1.2f), bar(c, cx - 6, h - 4.2f, 12, 1.2f);
        bar(c, cx - 6, 3, 1.2f, h - 6), bar(c, cx + 4.8f, 3, 1.2f, h - 6);
        for (int k = 0; k < 4; ++k) bar(c, cx - 3.5f, 6.5f + 3 * (float)k, k == 3 ? 4 : 7, 1.2f);
    } else if (name == "begin") {
        // A craft climbing away, its exhaust behind it.
        poly(c, {cx, 2, cx + 6, h - 7, cx, h - 10, cx - 6, h - 7});
        stroke(c, cx - 3, h - 6, cx - 3, h - 2, 1.5f), stroke(c, cx + 3, h - 6, cx + 3, h - 2, 1.5f);
    } else if (name == "back") {
        // An arrow turning back.
        poly(c, {cx - 8, cy - 2, cx - 2, cy - 8, cx - 2, cy + 4});
        stroke(c, cx - 3, cy - 2, cx + 4, cy - 2, 3), stroke(c, cx + 4, cy - 2, cx + 6, cy + 4, 3);
        stroke(c, cx + 6, cy + 4, cx + 1, cy + 7, 3);
    } else if (name == "leave") {
        // A door with an arrow going out.
        bar(c, cx - 7, 3, 7, h - 6);
        poly(c, {cx + 7, cy, cx + 2, cy - 5, cx + 2, cy + 5}), stroke(c, cx - 3, cy, cx + 3, cy, 2.5f);
    } else if (name == "playerstat" || name == "comrecord") {
        for (int k = 0; k < 4; ++k)
            bar(c, 4 + 4.2f * (float)k, h - 4 - 3.2f * (float)(k + 1), 3, 3.2f * (float)(k + 1));
    } else if (name == "hints") {
        ArtCanvas_Ring(c, cx, cy - 3, 4, 2.4f, k_glyph);
        ArtCanvas_Fill(c, (int)cx - 5, (int)cy - 3, 5, 5, k_plate);
        stroke(c, cx + 2, cy, cx, cy + 3, 2.4f);
        ArtCanvas_Disc(c, (int)cx, (int)cy + 6, 1, k_glyph);
    } else if (name == "nextgenus") {
        poly(c, {cx, 3, cx + 6, cy - 1, cx - 6, cy - 1}), poly(c, {cx, h - 3, cx + 6, cy + 1, cx - 6, cy + 1});
    } else if (name == "nextcraft") {
        poly(c, {cx - 6, cy - 6, cx + 3, cy, cx - 6, cy + 6}), bar(c, cx + 4, cy - 6, 2.5f, 12);
    } else if (name == "zoom") {
        ArtCanvas_Ring(c, cx - 2, cy - 2, 4.5f, 2.2f, k_glyph), stroke(c, cx + 1.5f, cy + 1.5f, cx + 7, cy + 7, 3);
    } else if (name == "rotation") {
        ArtCanvas_Ring(c, cx, cy, 6, 2.2f, k_glyph);
        ArtCanvas_Fill(c, (int)cx - 1, 1, 9, 7, k_plate);
        poly(c, {cx + 1, cy - 9, cx + 7, cy - 6, cx + 1, cy - 3});
    } else if (name == "lighting") {
        ArtCanvas_Disc(c, (int)cx, (int)cy, 3, k_glyph);
        for (int k = 0; k < 8; ++k) {
            const float a = (float)k * 0.785398f;
            stroke(c, cx + 5 * cosf(a), cy + 5 * sinf(a), cx + 8 * cosf(a), cy + 8 * sinf(a), 1.5f);
        }
    } else if (name == "emailnew" || name == "emailread" || name == "newemail" || name == "nonewemail") {
        // An envelope, sealed while the message is new, open once read.
        ArtCanvas_Frame(c, 1, 2, (int)w - 2, (int)h - 4, k_glyph);
        if (name == "emailnew" || name == "newemail")
            poly(c, {1, 2, cx, cy + 1, w - 1, 2});
        else
            stroke(c, 1, cy, cx, 2, 1.2f), stroke(c, cx, 2, w - 1, cy, 1.2f);
    } else if (name == "yard") {
        // Two craft crossing: the melee.
        stroke(c, 4, 4, w - 4, h - 4, 2.5f), stroke(c, w - 4, 4, 4, h - 4, 2.5f);
    } else if (name == "skirmish") {
        // Two opposed arrowheads.
        poly(c, {3, cy, cx - 2, cy - 6, cx - 2, cy + 6}), poly(c, {w - 3, cy, cx + 2, cy - 6, cx + 2, cy + 6});
    } else if (name == "load" || name == "save") {
        // A file card with an arrow in (load) or out (save).
        ArtCanvas_Frame(c, 4, 3, (int)w - 8, (int)h - 6, k_glyph);
        if (name == "load")
            poly(c, {cx, cy + 5, cx - 5, cy - 1, cx + 5, cy - 1}), bar(c, cx - 1.2f, cy - 7, 2.4f, 7);
        else
            poly(c, {cx, cy - 6, cx - 5, cy, cx + 5, cy}), bar(c, cx - 1.2f, cy, 2.4f, 7);
    } else if (name == "clear") {
        // A cross.
        stroke(c, cx - 6, cy - 6, cx + 6, cy + 6, 3), stroke(c, cx + 6, cy - 6, cx - 6, cy + 6, 3);
    } else if (name == "quickstart") {
        // Two chevrons: straight to flight.
        poly(c, {cx - 8, cy - 6, cx - 1, cy, cx - 8, cy + 6}), poly(c, {cx, cy - 6, cx + 7, cy, cx, cy + 6});
    } else if (name == "retbattle") {
        // An arrow back round to the battle.
        ArtCanvas_Ring(c, cx, cy, 6, 2.2f, k_glyph);
        ArtCanvas_Fill(c, (int)cx, (int)cy - 9, 9, 9, k_plate);
        poly(c, {cx - 1, cy - 9, cx + 5, cy - 6, cx - 1, cy - 3});
    } else if (name == "bootu") {
        // A dark plate with a boot at its left end; the room writes the word across the middle.
        ArtCanvas_Fill(c, 1, 1, c.width - 2, c.height - 2, {34, 44, 66, 255});
        poly(c, {5, 2, 9, 2, 9, h - 7, 14, h - 5, 15, h - 3, 5, h - 3});
    } else if (name == "connect") {
        // A strip of film with a play mark over it.
        bar(c, 3, 3, w - 6, 2), bar(c, 3, h - 5, w - 6, 2);
        poly(c, {cx - 4, cy - 5, cx + 6, cy, cx - 4, cy + 5});
    } else if (name == "kzvlogo1" || name == "sollogo1") {
        // The tally marks: a raider (a kill) or a fleet fighter (a loss), seen from above.
        const int loss = name == "sollogo1";
        poly(c, {cx, 1, cx + 2, cy, cx + 7, h - 3, cx, h - 4, cx - 7, h - 3, cx - 2, cy});
        if (loss) stroke(c, cx - 6, 2, cx + 6, h - 2, 1.6f);
    }
}

std::vector<uint8_t> button_picture(const std::string &name, int w, int h, int with_plate)
{
    ArtCanvas c = ArtCanvas_Make(w, h, k_clear);
    if (with_plate) plate(c);
    glyph(c, name);
    return ArtCanvas_Bmp(c);
}

std::string upper(const std::string &s)
{
    std::string out;
    for (char ch : s) out += (char)toupper((unsigned char)ch);
    return out;
}

// ---------------------------------------------------------------- the cursor

// A pointer whose tip is the hot spot five pixels in, so it points where the front end clicks.
formats::DatImage cursor_image(uint16_t id, ArtColour tone)
{
    ArtCanvas c = ArtCanvas_Make(16, 21, k_clear);
    // A dark rim under the arrow keeps it readable over light pictures.
    ArtCanvas_Polygon(c, {4, 3.5f, 16, 14.8f, 11.8f, 15, 14.4f, 20, 10, 20.5f, 7.8f, 17, 4, 20.5f}, k_black);
    ArtCanvas_Polygon(c, {5, 5, 15, 14.5f, 10.5f, 14.5f, 13, 19.5f, 10.5f, 20, 8, 15.5f, 5, 18.5f}, tone);
    ArtCanvas_Polygon(c, {5, 5, 7, 7, 7, 15}, ArtCanvas_Mix(tone, k_white, 0.6f));
    return ArtCanvas_Dat(c, CONTROLS_CURSOR_GROUP, id, 0, 0);
}

// A stepper's arrow box, 11 x 13: a triangle pointing left or right, lit while pressed.
formats::DatImage setting_arrow(uint16_t id, int right, int frame, int pressed)
{
    ArtCanvas c = ArtCanvas_Make(11, 13, k_clear);
    const ArtColour tone = pressed ? ArtColour{255, 90, 70, 255}
                                   : ArtCanvas_Mix({70, 140, 190, 255}, {170, 230, 255, 255}, (float)frame / 4.0f);
    if (right)
        ArtCanvas_Polygon(c, {1, 1, 10, 6.5f, 1, 12}, tone);
    else
        ArtCanvas_Polygon(c, {10, 1, 1, 6.5f, 10, 12}, tone);
    return ArtCanvas_Dat(c, CONTROLS_CURSOR_GROUP, id, 0, 0);
}

}  // namespace

std::vector<formats::DatImage> Controls_SidebarSprites(int16_t group)
{
    std::vector<formats::DatImage> out;
    for (int right = 0; right < 2; ++right)
        for (int n = 1; n <= 5; ++n) {
            int origin = 0;
            const ArtCanvas bar = full_bar(n, right, &origin);
            const uint16_t first = (uint16_t)((right ? 2100 : 1100) + 100 * (n - 1));
            for (int f = 0; f < CONTROLS_SIDEBAR_FRAMES; ++f)
                out.push_back(bar_frame(bar, right, f, group, (uint16_t)(first + f)));
        }
    return out;
}

formats::DatGroup Controls_CursorGroup(void)
{
    formats::DatGroup g = {CONTROLS_CURSOR_GROUP, {}};
    // "cursor", "cursor1" to "cursor3": 4002, 4000, 4001, 4004; the family room's: 5002, 5000 ...
    const struct {
        uint16_t id;
        ArtColour tone;
    } looks[] = {{4002, k_cyan},
                 {4000, {170, 230, 255, 255}},
                 {4001, k_amber},
                 {4004, {255, 120, 90, 255}},
                 {5002, {150, 230, 150, 255}},
                 {5000, {190, 240, 190, 255}},
                 {5001, k_amber},
                 {5003, {255, 120, 90, 255}}};
    for (const auto &l : looks) g.images.push_back(cursor_image(l.id, l.tone));
    // The datapad steppers' arrows: "tsettingleftu" 3950 and "tsettingrightu" 3970 in five frames
    // that brighten, and their pressed looks 3960 and 3980.
    for (int right = 0; right < 2; ++right) {
        for (int f = 0; f < 5; ++f)
            g.images.push_back(setting_arrow((uint16_t)(right ? 3970 + f : 3950 + f), right, f, 0));
        g.images.push_back(setting_arrow((uint16_t)(right ? 3980 : 3960), right, 0, 1));
    }
    return g;
}

std::string Controls_WriteButtons(const std::string &root, int *ok)
{
    static const char *const buttons[] = {
        "forward",  "stop",        "reverse",    "briefing",   "todrecord", "Vxrecord",  "begin",     "back",
        "leave",    "misoverview", "playerstat", "misdebrief", "hints",     "nextgenus", "nextcraft", "zoom",
        "rotation", "lighting",    "newemail",   "nonewemail", "comrecord", "connect"};
    std::string lines;
    for (const char *b : buttons) {
        *ok &=
            formats::WriteFile(root, "FRONTRES/ICONS/" + upper(b) + ".BMP", button_picture(b, BUTTON_W, BUTTON_H, 1));
        lines += std::string("frontres\\icons\\") + b + ".bmp " + b + " 0\r\n";
    }
    for (const char *logo : {"kzvlogo1", "sollogo1", "emailnew", "emailread"}) {
        *ok &= formats::WriteFile(root, "FRONTRES/ICONS/" + upper(logo) + ".BMP", button_picture(logo, 14, 13, 0));
        lines += std::string("frontres\\icons\\") + logo + ".bmp " + logo + " 0\r\n";
    }
    return lines;
}

std::string Controls_WriteSetupButtons(const std::string &root, int *ok)
{
    static const char *const buttons[] = {"skirmish", "yard", "load", "save", "clear", "quickstart", "retbattle"};
    std::string lines;
    for (const char *b : buttons) {
        *ok &= formats::WriteFile(root, "FRONTRES/SKIRMISH/" + upper(b) + ".BMP",
                                  button_picture(b, BUTTON_W, BUTTON_H, 1));
        // The list's first line names the skirmish button already.
        if (strcmp(b, "skirmish") != 0) lines += std::string("frontres\\skirmish\\") + b + ".bmp " + b + " 0\r\n";
    }
    // The lobby's kick button, a wide plate between the players' list and the settings strip that a
    // pilot is dropped on.
    *ok &= formats::WriteFile(root, "FRONTRES/SKIRMISH/BOOTU.BMP", button_picture("bootu", 88, 15, 1));
    lines += "frontres\\skirmish\\bootu.bmp bootu 0\r\n";
    return lines;
}

std::string Controls_WriteBriefBars(const std::string &root, int *ok)
{
    const struct {
        const char *name, *label;
        ArtColour tone;
    } bars[] = {{"briefbartour", "TOUR OF DUTY", k_amber},
                {"briefbarcom", "COMBAT SIMULATOR", {255, 120, 90, 255}},
                {"briefbarfam", "FAMILY QUARTERS", {150, 230, 150, 255}}};
    std::string lines;
    for (const auto &b : bars) {
        // Drawn at (60, 372): a frame around the caption strip (64, 375)-(574, 416) and a tab
        // under it naming the briefing's kind.
        ArtCanvas c = ArtCanvas_Make(519, 64, k_clear);
        ArtCanvas_Panel(c, 0, 0, 519, 49, ArtCanvas_Mix(k_steel, b.tone, 0.15f), 2);
        ArtCanvas_Gradient(c, 4, 3, 511, 42, {16, 24, 40, 255}, {8, 12, 22, 255});
        ArtCanvas_Frame(c, 4, 3, 511, 42, ArtCanvas_Mix(b.tone, k_black, 0.45f));
        const int tab_w = 176, tab_x = (519 - tab_w) / 2;
        ArtCanvas_Panel(c, tab_x, 47, tab_w, 17, ArtCanvas_Mix(k_steel, b.tone, 0.25f), 1);
        ArtCanvas_Text(c, b.label, 519 / 2, 49, 11, b.tone, 1, 1);
        const std::string file = std::string("FRONTRES/COMBAT/") + upper(b.name) + ".BMP";
        *ok &= formats::WriteFile(root, file, ArtCanvas_Bmp(c));
        lines += std::string("frontres\\combat\\") + b.name + ".bmp " + b.name + " 1\r\n";
    }
    return lines;
}
