#include "frontend_pictures.h"

#include <math.h>

#include "art_canvas.h"

namespace {

const ArtColour k_black = {0, 0, 0, 255}, k_white = {255, 255, 255, 255}, k_steel = {92, 104, 122, 255},
                k_deep = {14, 20, 34, 255}, k_amber = {255, 190, 80, 255}, k_cyan = {120, 210, 255, 255};

// A dark screen with a bevelled panel of w x h in its middle and a title bar across its top.
ArtCanvas screen(const std::string &title, int w, int h, ArtColour tone)
{
    ArtCanvas c = ArtCanvas_Make(640, 480, k_deep);
    ArtCanvas_Gradient(c, 0, 0, 640, 480, ArtCanvas_Mix(k_deep, tone, 0.25f), k_deep);
    for (int y = 0; y < 480; y += 24) ArtCanvas_Fill(c, 0, y, 640, 1, ArtCanvas_Mix(k_deep, tone, 0.35f));
    const int x = (640 - w) / 2, y = (480 - h) / 2;
    ArtCanvas_Panel(c, x, y, w, h, ArtCanvas_Mix(k_steel, tone, 0.3f), 3);
    ArtCanvas_Panel(c, x + 8, y + 36, w - 16, h - 44, ArtCanvas_Mix(k_deep, tone, 0.2f), -2);
    if (!title.empty()) {
        ArtCanvas_Gradient(c, x + 6, y + 6, w - 12, 24, ArtCanvas_Mix(tone, k_white, 0.2f),
                           ArtCanvas_Mix(tone, k_black, 0.3f));
        ArtCanvas_Text(c, title, x + w / 2, y + 8, 17, k_white, 1, 1);
    }
    return c;
}

}  // namespace

std::vector<uint8_t> Pictures_Screen(const std::string &title, int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    return ArtCanvas_Bmp(screen(title, w, h, {r, g, b, 255}));
}

std::vector<uint8_t> Pictures_CombatPods(void)
{
    const ArtColour hull = {70, 64, 72, 255}, glow = {255, 150, 90, 255}, cool = {110, 170, 255, 255};
    ArtCanvas c = ArtCanvas_Make(640, 480, k_black);
    ArtCanvas_Gradient(c, 0, 0, 640, 480, {46, 30, 34, 255}, {14, 10, 14, 255});
    // The floor's grid, then the two pods where their hot spots are, each under its name.
    for (int x = -320; x <= 960; x += 80) ArtCanvas_Line(c, 320, 300, x, 479, {80, 52, 56, 255});
    for (int y = 320; y < 480; y += 26) ArtCanvas_Line(c, 0, y, 639, y, {70, 46, 50, 255});
    struct Pod {
        int x, y, w, h;
        ArtColour light;
        const char *name;
    } pods[] = {{36, 148, 282, 108, cool, "MULTIPLAYER"}, {384, 252, 246, 172, glow, "SINGLE PLAYER"}};
    for (const Pod &p : pods) {
        ArtCanvas_Panel(c, p.x, p.y, p.w, p.h, ArtCanvas_Mix(hull, p.light, 0.15f), 3);
        ArtCanvas_Gradient(c, p.x + 12, p.y + 22, p.w - 24, p.h - 34, ArtCanvas_Mix(p.light, k_black, 0.55f),
                           ArtCanvas_Mix(p.light, k_black, 0.85f));
        ArtCanvas_Text(c, p.name, p.x + p.w / 2, p.y + 4, 14, ArtCanvas_Mix(p.light, k_white, 0.5f), 1, 1);
    }
    // The way out: a sign on the back wall over the door whose opening the menu draws at (299, 90).
    ArtCanvas_Panel(c, 326, 22, 86, 62, ArtCanvas_Mix(k_steel, k_black, 0.3f), 2);
    ArtCanvas_Text(c, "EXIT", 369, 44, 14, k_white, 1, 1);
    ArtCanvas_Panel(c, 299, 90, 113, 58, k_steel, 2);
    ArtCanvas_Line(c, 355, 106, 355, 145, ArtCanvas_Mix(k_steel, k_white, 0.3f));
    ArtCanvas_Text(c, "COMBAT SIMULATOR", 150, 40, 20, {230, 190, 170, 255}, 1, 1);
    return ArtCanvas_Bmp(c);
}

std::vector<uint8_t> Pictures_Panel(const std::string &label, int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    ArtCanvas c = ArtCanvas_Make(w, h, k_black);
    ArtCanvas_Panel(c, 0, 0, w, h, {r, g, b, 255}, w > 6 && h > 6 ? 2 : 1);
    if (!label.empty()) ArtCanvas_Text(c, label, w / 2, (h - 14) / 2, 13, k_white, 1, 1);
    return ArtCanvas_Bmp(c);
}

std::vector<uint8_t> Pictures_Door(const std::string &label, int w, int h, int frames, uint8_t r, uint8_t g, uint8_t b)
{
    const ArtColour light = {r, g, b, 255};
    std::vector<ArtCanvas> out;
    for (int f = 0; f < frames; ++f) {
        ArtCanvas c = ArtCanvas_Make(w, h, k_black);
        ArtCanvas_Panel(c, 0, 0, w, h, k_steel, 2);
        const int inner_x = 5, inner_y = 16, inner_w = w - 10, inner_h = h - 20;
        // Behind the door: a lit room.
        ArtCanvas_Gradient(c, inner_x, inner_y, inner_w, inner_h, ArtCanvas_Mix(light, k_white, 0.4f),
                           ArtCanvas_Mix(light, k_black, 0.5f));
        const int gap = inner_w / 2 * f / (frames > 1 ? frames - 1 : 1);
        const int leaf = inner_w / 2 - gap;
        ArtCanvas_Panel(c, inner_x, inner_y, leaf, inner_h, ArtCanvas_Mix(k_steel, k_black, 0.2f), 1);
        ArtCanvas_Panel(c, inner_x + inner_w - leaf, inner_y, leaf, inner_h, ArtCanvas_Mix(k_steel, k_black, 0.2f), 1);
        ArtCanvas_Fill(c, 3, 3, w - 6, 11, ArtCanvas_Mix(k_deep, light, 0.25f));
        ArtCanvas_Text(c, label, w / 2, 3, 10, ArtCanvas_Mix(light, k_white, 0.5f), 1, 1);
        out.push_back(c);
    }
    return ArtCanvas_Flc(out);
}

std::vector<uint8_t> Pictures_Robot(int w, int h, int frames)
{
    std::vector<ArtCanvas> out;
    for (int f = 0; f < frames; ++f) {
        ArtCanvas c = ArtCanvas_Make(w, h, {0, 0, 0, 0});
        const int bob = (int)lroundf(2 * sinf(2 * (float)M_PI * (float)f / (float)frames));
        ArtCanvas_Panel(c, w / 2 - 16, 18 + bob, 32, 24, k_steel, 2);
        ArtCanvas_Disc(c, w / 2, 12 + bob, 10, {150, 160, 175, 255});
        ArtCanvas_Disc(c, w / 2 - 4, 11 + bob, 2, f % 8 < 6 ? k_cyan : k_deep);
        ArtCanvas_Disc(c, w / 2 + 4, 11 + bob, 2, f % 8 < 6 ? k_cyan : k_deep);
        ArtCanvas_Fill(c, w / 2 - 12, 42 + bob, 6, h - 44 - bob > 0 ? h - 44 - bob : 1, k_steel);
        ArtCanvas_Fill(c, w / 2 + 6, 42 + bob, 6, h - 44 - bob > 0 ? h - 44 - bob : 1, k_steel);
        out.push_back(c);
    }
    return ArtCanvas_Flc(out);
}

std::vector<uint8_t> Pictures_ConcourseConsole(int frames)
{
    // Drawn at (0, 240): clear down to its last 44 rows, the duty console in the corner.
    const int w = 176, h = 240, top = h - 44;
    std::vector<ArtCanvas> out;
    for (int f = 0; f < frames; ++f) {
        ArtCanvas c = ArtCanvas_Make(w, h, {0, 0, 0, 0});
        ArtCanvas_Polygon(c, {0, (float)top, (float)w - 18, (float)top, (float)w, (float)h, 0, (float)h}, k_steel);
        ArtCanvas_Fill(c, 0, top, w - 18, 2, ArtCanvas_Mix(k_steel, k_white, 0.5f));
        ArtCanvas_Panel(c, 10, top + 8, 112, 28, {12, 18, 32, 255}, -2);
        ArtCanvas_Text(c, "ON DUTY", 66, top + 10, 10, k_amber, 1, 1);
        // The squadron's readiness lights, lit one by one as the frames run.
        for (int k = 0; k < 5; ++k)
            ArtCanvas_Disc(c, 30 + 18 * k, top + 28, 2, k <= f * 5 / (frames > 1 ? frames - 1 : 1) ? k_cyan : k_deep);
        out.push_back(c);
    }
    return ArtCanvas_Flc(out);
}

formats::DatImage Pictures_ConcourseHall(int16_t group, uint16_t id)
{
    ArtCanvas c = ArtCanvas_Make(640, 480, {0, 0, 0, 0});  // the sky stays clear for the stars
    // The hall: a wall of panels below the great window, a floor running to the back.
    ArtCanvas_Gradient(c, 0, 150, 640, 150, {70, 78, 96, 255}, {40, 46, 60, 255});
    for (int x = 0; x < 640; x += 80) ArtCanvas_Panel(c, x + 2, 156, 76, 136, {64, 72, 90, 255}, 2);
    ArtCanvas_Gradient(c, 0, 300, 640, 180, {50, 56, 70, 255}, {20, 24, 32, 255});
    for (int k = 0; k < 9; ++k) ArtCanvas_Line(c, 320, 300, k * 80, 479, {70, 80, 100, 255});
    for (int y = 320; y < 480; y += (y - 290) / 3) ArtCanvas_Fill(c, 0, y, 640, 1, {66, 74, 92, 255});
    // The window's frame: a beam across and struts every 160 pixels.
    ArtCanvas_Fill(c, 0, 140, 640, 12, {110, 118, 136, 255});
    for (int x = 0; x < 640; x += 160) ArtCanvas_Fill(c, x, 0, 10, 150, {96, 104, 122, 255});
    ArtCanvas_Gradient(c, 180, 112, 280, 24, {30, 60, 110, 255}, {16, 30, 60, 255});
    ArtCanvas_Frame(c, 180, 112, 280, 24, k_cyan);
    ArtCanvas_Text(c, "ALPHA SQUADRON CONCOURSE", 320, 115, 15, k_cyan, 1, 1);
    // Name plates under the doors.
    struct Plate {
        int x, y, w;
        const char *text;
    } plates[] = {{35, 250, 96, "COMBAT"},
                  {231, 250, 96, "TOUR OF DUTY"},
                  {536, 250, 72, "TRAINING"},
                  {536, 362, 72, "FILMS"},
                  {426, 279, 64, "TECH"}};
    for (const Plate &p : plates) {
        ArtCanvas_Panel(c, p.x, p.y, p.w, 14, {40, 50, 70, 255}, 1);
        ArtCanvas_Text(c, p.text, p.x + p.w / 2, p.y + 1, 10, k_amber, 1, 1);
    }
    return ArtCanvas_Dat(c, group, id, 0, 0);
}

std::vector<uint8_t> Pictures_Briefing(int multiplayer)
{
    const ArtColour accent = multiplayer ? ArtColour{120, 230, 150, 255} : k_cyan;
    ArtCanvas c = ArtCanvas_Make(640, 480, k_deep);
    ArtCanvas_Gradient(c, 0, 0, 640, 480, {26, 36, 58, 255}, {8, 12, 22, 255});
    for (int y = 1; y < 480; y += 3) ArtCanvas_Fill(c, 0, y, 640, 1, {18, 26, 44, 255});
    // The title plate over the mission's name (drawn in 158-491 x 52-68) and the rooms' titles
    // (centred in 65-575 x 60-75), whose letters end above its lower rim, and the screen's own
    // label above it.
    ArtCanvas_Panel(c, 140, 40, 368, 38, k_steel, 2);
    ArtCanvas_Panel(c, 150, 46, 348, 30, {10, 16, 30, 255}, -2);
    ArtCanvas_Text(c, multiplayer ? "SESSION OPERATIONS" : "ALPHA SQUADRON OPERATIONS", 320, 24, 12,
                   ArtCanvas_Mix(accent, k_black, 0.2f), 1, 1);
    // The chart table: its bezel and the dark glass the map, the briefing texts and the
    // debriefing's pages are drawn on (64-574 x 81-416); a faint line marks the caption strip.
    ArtCanvas_Panel(c, 52, 77, 536, 351, k_steel, 3);
    ArtCanvas_Panel(c, 58, 79, 524, 345, ArtCanvas_Mix(k_steel, k_black, 0.4f), -2);
    // The glass is one flat colour, which the front end's 16-bit screen shows without bands, with
    // a faint dot grid.
    ArtCanvas_Fill(c, 62, 80, 516, 342, {10, 16, 30, 255});
    for (int y = 96; y < 420; y += 32)
        for (int x = 78; x < 576; x += 32) ArtCanvas_Fill(c, x, y, 1, 1, {28, 40, 64, 255});
    ArtCanvas_Frame(c, 62, 80, 516, 342, ArtCanvas_Mix(accent, k_black, 0.6f));
    ArtCanvas_Fill(c, 64, 375, 511, 1, {18, 30, 52, 255});
    for (int k = 0; k < 4; ++k) {
        const int x = k % 2 ? 566 : 66, y = k < 2 ? 82 : 412;
        ArtCanvas_Fill(c, x, y, 8, 1, accent), ArtCanvas_Fill(c, k % 2 ? x + 7 : x, k < 2 ? y : y - 7, 1, 8, accent);
    }
    // The console along the bottom that the side bars slide over.
    ArtCanvas_Gradient(c, 0, 436, 640, 44, {44, 52, 68, 255}, {20, 24, 34, 255});
    ArtCanvas_Fill(c, 0, 436, 640, 1, {96, 108, 128, 255});
    ArtCanvas_Panel(c, 262, 450, 116, 20, {16, 22, 36, 255}, -1);
    for (int k = 0; k < 5; ++k)
        ArtCanvas_Disc(c, 280 + 20 * k, 460, 2, k == 2 ? accent : ArtCanvas_Mix(accent, k_black, 0.65f));
    return ArtCanvas_Bmp(c);
}

std::vector<uint8_t> Pictures_SquadronBadge(int frames)
{
    // Wide enough that the squadron's name, centred above it, stays inside the page.
    const int w = 112, h = 124;
    std::vector<ArtCanvas> out;
    for (int f = 0; f < frames; ++f) {
        ArtCanvas c = ArtCanvas_Make(w, h, {0, 0, 0, 0});
        const float turn = fabsf(cosf((float)M_PI * (float)f / (float)frames));
        const float half = 8 + 44 * turn;
        const float cx = w / 2.0f;
        // A shield: straight sides, then a point.
        ArtCanvas_Polygon(c, {cx - half - 3, 4, cx + half + 3, 4, cx + half + 3, 70, cx, 121, cx - half - 3, 70},
                          {200, 210, 230, 255});
        ArtCanvas_Polygon(c, {cx - half, 7, cx + half, 7, cx + half, 69, cx, 116, cx - half, 69}, {30, 70, 170, 255});
        ArtCanvas_Polygon(c, {cx - half, 7, cx + half, 7, cx + half, 30, cx - half, 30}, {50, 100, 210, 255});
        if (turn > 0.45f) {
            ArtCanvas_Polygon(c, {cx, 36, cx + half * 0.55f, 88, cx, 76, cx - half * 0.55f, 88}, k_amber);
            ArtCanvas_Text(c, "A", (int)cx, 9, 18, k_white, 1, 1);
        }
        out.push_back(c);
    }
    return ArtCanvas_Flc(out);
}

std::vector<uint8_t> Pictures_Loading(void)
{
    ArtCanvas c = ArtCanvas_Make(640, 480, k_deep);
    ArtCanvas_Gradient(c, 0, 0, 640, 480, {30, 34, 50, 255}, {8, 10, 18, 255});
    for (int y = 1; y < 480; y += 3) ArtCanvas_Fill(c, 0, y, 640, 1, {20, 24, 38, 255});
    // The title (65-575 x 60-75; the largest font's letters reach row 74) above the progress
    // trough (65-573 x 75-86), then the glass the briefing's lines are listed on (54-573 from
    // y 90).
    ArtCanvas_Text(c, "LAUNCH PREPARATION", 320, 26, 12, ArtCanvas_Mix(k_amber, k_black, 0.2f), 1, 1);
    ArtCanvas_Panel(c, 40, 50, 560, 392, k_steel, 3);
    ArtCanvas_Fill(c, 46, 56, 548, 380, {12, 15, 26, 255});
    ArtCanvas_Panel(c, 62, 75, 516, 13, {6, 8, 14, 255}, -1);
    ArtCanvas_Fill(c, 50, 88, 540, 1, ArtCanvas_Mix(k_amber, k_black, 0.6f));
    ArtCanvas_Gradient(c, 0, 446, 640, 34, {44, 52, 68, 255}, {20, 24, 34, 255});
    ArtCanvas_Fill(c, 0, 446, 640, 1, {96, 108, 128, 255});
    return ArtCanvas_Bmp(c);
}

std::vector<uint8_t> Pictures_ProgressPiece(int piece)
{
    // 0 the bar's start cap (5 x 12), 1 one column of the bar (1 x 12), 2 its spark (8 x 12).
    const int w = piece == 0 ? 5 : piece == 1 ? 1 : 8, h = 12;
    ArtCanvas c = ArtCanvas_Make(w, h, k_black);
    for (int y = 1; y < h - 1; ++y) {
        const float glow = 1.0f - fabsf((float)y - 5.5f) / 5.5f;
        const ArtColour bar = ArtCanvas_Mix({120, 60, 10, 255}, {255, 220, 140, 255}, glow);
        for (int x = 0; x < w; ++x) {
            float t = 1;
            if (piece == 0) t = 0.5f + 0.1f * (float)x;
            if (piece == 2) t = 1.0f - fabsf((float)x - 2.5f) / 6.0f;
            ArtCanvas_Fill(c, x, y, 1, 1,
                           piece == 2 ? ArtCanvas_Mix(bar, k_white, 0.6f * t) : ArtCanvas_Mix(k_black, bar, t));
        }
    }
    return ArtCanvas_Bmp(c);
}

std::vector<uint8_t> Pictures_PilotRegistry(void)
{
    ArtCanvas c = ArtCanvas_Make(640, 480, k_deep);
    ArtCanvas_Gradient(c, 0, 0, 640, 480, {20, 30, 54, 255}, {6, 8, 16, 255});
    for (int y = 1; y < 480; y += 3) ArtCanvas_Fill(c, 0, y, 640, 1, {14, 22, 40, 255});
    ArtCanvas_Panel(c, 120, 40, 400, 44, k_steel, 2);
    ArtCanvas_Fill(c, 126, 46, 388, 32, {12, 18, 32, 255});
    ArtCanvas_Text(c, "ALPHA SQUADRON", 320, 46, 17, k_amber, 1, 1);
    ArtCanvas_Text(c, "PILOT REGISTRY", 320, 64, 11, k_cyan, 1, 1);
    // The crest behind the name prompt, and the console below it.
    ArtCanvas_Polygon(c, {250, 110, 390, 110, 390, 320, 320, 400, 250, 320}, {24, 40, 78, 255});
    ArtCanvas_Polygon(c, {258, 118, 382, 118, 382, 316, 320, 390, 258, 316}, {16, 26, 52, 255});
    ArtCanvas_Polygon(c, {320, 140, 356, 200, 320, 188, 284, 200}, {60, 70, 110, 255});
    ArtCanvas_Text(c, "Enter the name you fly under.", 320, 410, 12, {160, 180, 210, 255}, 0, 1);
    ArtCanvas_Text(c, "Your record and your medals are kept under it.", 320, 428, 10, {110, 130, 160, 255}, 0, 1);
    return ArtCanvas_Bmp(c);
}

std::vector<uint8_t> Pictures_NamePanel(void)
{
    // Clear but for the panel the prompt (245-445 x 225-245), the field (250-440 x 245-265) and
    // the button (250-440 x 275-295) are drawn on; the front end lays it over the registry
    // translucently.
    ArtCanvas c = ArtCanvas_Make(640, 480, {0, 0, 0, 0});
    ArtCanvas_Panel(c, 232, 214, 226, 94, {70, 96, 140, 255}, 2);
    ArtCanvas_Panel(c, 246, 243, 198, 24, {8, 12, 24, 255}, -2);
    ArtCanvas_Panel(c, 250, 273, 190, 24, {40, 60, 96, 255}, 1);
    return ArtCanvas_Bmp(c);
}

std::vector<uint8_t> Pictures_TechGlobe(void)
{
    ArtCanvas c = ArtCanvas_Make(640, 480, k_deep);
    ArtCanvas_Gradient(c, 0, 0, 640, 480, {6, 10, 24, 255}, {18, 12, 36, 255});
    uint32_t seed = 3;
    for (int s = 0; s < 260; ++s) {
        seed = seed * 1664525u + 1013904223u;
        const uint8_t v = (uint8_t)(110 + (seed >> 25));
        ArtCanvas_Fill(c, (int)((seed >> 4) % 640), (int)((seed >> 14) % 480), 1, 1,
                       {v, v, (uint8_t)(v + 30 > 255 ? 255 : v + 30), 255});
    }
    // A planet low on the left, lit from the upper right.
    for (int y = -170; y <= 170; ++y)
        for (int x = -170; x <= 170; ++x) {
            const float d = sqrtf((float)(x * x + y * y)) / 170.0f;
            if (d > 1) continue;
            const float light = fmaxf(0.08f, (x * 0.6f - y * 0.5f) / 170.0f + 0.45f);
            const float band = 0.5f + 0.5f * sinf((float)y * 0.09f + (float)x * 0.01f);
            const ArtColour base = ArtCanvas_Mix({40, 90, 140, 255}, {90, 150, 120, 255}, band);
            ArtCanvas_Fill(c, 120 + x, 420 + y, 1, 1, ArtCanvas_Mix(k_black, base, light * (1.1f - d * 0.3f)));
        }
    return ArtCanvas_Bmp(c);
}

formats::DatImage Pictures_Overlay(int16_t group, uint16_t id, int kind)
{
    const int w = kind == 0 ? 640 : 296, h = kind == 0 ? 480 : 40;
    ArtCanvas c = ArtCanvas_Make(w, h, {0, 0, 0, 0});
    if (kind == 0) {
        // The tech library's frame: a console across the bottom whose open window shows the
        // craft's description. The room draws the description (203-436 x 369-429, five lines)
        // before this frame, so nothing of the frame may cover those rows.
        const int top = 358;
        ArtCanvas_Panel(c, 0, top, 640, 480 - top, {36, 46, 66, 255}, 3);
        ArtCanvas_Panel(c, 193, top + 3, 254, 79, {16, 22, 36, 255}, -2);
        ArtCanvas_Fill(c, 197, top + 7, 246, 71, {0, 0, 0, 0});
        ArtCanvas_Fill(c, 0, 0, 640, 4, {90, 104, 130, 255});
        ArtCanvas_Fill(c, 0, 0, 4, top, {90, 104, 130, 255});
        ArtCanvas_Fill(c, 636, 0, 4, top, {90, 104, 130, 255});
    } else {
        ArtCanvas_Panel(c, 0, 0, w, h, {40, 70, 120, 255}, 2);
        ArtCanvas_Text(c, "TECH LIBRARY", w / 2, 10, 17, k_white, 1, 1);
    }
    return ArtCanvas_Dat(c, group, id, kind == 0 ? 0 : 172, 0);
}

std::vector<uint8_t> Pictures_Datapad(void)
{
    const ArtColour casing = {74, 78, 88, 255}, glass = {6, 14, 26, 255}, glow = {40, 90, 130, 255};
    ArtCanvas c = ArtCanvas_Make(640, 480, k_black);
    // The handheld's casing fills the screen; its glass is where the datapad clips its rows.
    ArtCanvas_Panel(c, 0, 0, 640, 480, casing, 4);
    ArtCanvas_Panel(c, 22, 18, 592, 426, ArtCanvas_Mix(casing, k_black, 0.4f), -3);
    ArtCanvas_Gradient(c, 29, 24, 578, 414, ArtCanvas_Mix(glass, glow, 0.25f), glass);
    for (int y = 26; y < 436; y += 3) ArtCanvas_Fill(c, 31, y, 575, 1, ArtCanvas_Mix(glass, glow, 0.12f));
    ArtCanvas_Frame(c, 30, 25, 577, 412, ArtCanvas_Mix(glow, k_black, 0.3f));
    // The casing's keys and lights along the bottom edge.
    for (int k = 0; k < 6; ++k) ArtCanvas_Panel(c, 60 + 90 * k, 452, 60, 16, ArtCanvas_Mix(casing, k_white, 0.1f), 2);
    ArtCanvas_Disc(c, 604, 459, 5, {90, 230, 120, 255});
    ArtCanvas_Disc(c, 36, 459, 5, {230, 170, 60, 255});
    ArtCanvas_Text(c, "DATAPAD", 320, 4, 11, ArtCanvas_Mix(casing, k_white, 0.55f), 1, 1);
    return ArtCanvas_Bmp(c);
}
