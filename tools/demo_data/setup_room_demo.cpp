/*
 * Draws the set-up room's art on small canvases and builds a sample skirmish file byte by byte.
 * The helpers each start from a clear canvas, paint back to front and convert the result, to a
 * sprite image for the groups or to BMP bytes for the panel pieces. Two of the public functions
 * return sprites and leave storing them to the caller; the other two write files under the given
 * root. Nothing is random or shared between calls, so the same arguments give the same output. The
 * sprite ids and the file offsets are fixed positions that have to agree with what reads them.
 */
#include "setup_room_demo.h"

#include <ctype.h>
#include <string.h>

#include <string>

#include "art_canvas.h"
#include "formats/file_tree.h"

namespace {

const ArtColour k_clear = {0, 0, 0, 0}, k_white = {255, 255, 255, 255}, k_amber = {255, 190, 80, 255};

// A wide picture of a mission or a battle: a star field over a planet's limb, the caption
// across it. A mission's large picture (`text_side`) keeps its planet and caption to the left:
// the description is written over its right half.
formats::DatImage mission_picture(uint16_t id, const std::string &caption, ArtColour tone, int seed, int text_side = 0)
{
    // Later layers cover earlier ones, so the order of the drawing calls matters: sky, stars,
    // planet and its bright rim, text panel, border, caption.
    const int w = 509, h = 150;
    ArtCanvas c = ArtCanvas_Make(w, h, k_clear);
    ArtCanvas_Gradient(c, 0, 0, w, h, {6, 10, 24, 255}, ArtCanvas_Mix({10, 16, 36, 255}, tone, 0.25f));
    // Stars are scattered by modular steps, so a seed always gives the same sky: for seed 1, star
    // 1 lies at x = 97 + 31 = 128 and y = 53 + 17 = 70. As 97 shares no factor with the width 509,
    // no two of the 90 stars fall in the same column.
    for (int s = 0; s < 90; ++s) {
        const int x = (s * 97 + seed * 31) % w, y = (s * 53 + seed * 17) % h;
        if (text_side && x > 220) continue;
        ArtCanvas_Fill(c, x, y, 1, 1, ArtCanvas_Mix(tone, k_white, 0.7f));
    }
    // The remainder is taken before the sum. Beside text the centre stays within 40 to 99 (seed 4:
    // 92 % 60 = 32, so 72); otherwise it stays within 90 to 409 (seed 7: 259, so 349).
    const int planet_x = text_side ? 40 + seed * 23 % 60 : 90 + seed * 37 % 320;
    const int radius = text_side ? 100 : 190;
    // The centre lies below the canvas, so only a cap of the disc shows. Its top is at h - 70 = 80
    // for either radius, since the radius cancels out: 250 - 70 - 100 = 80 and 340 - 70 - 190 =
    // 80.
    ArtCanvas_Disc(c, planet_x, h + radius - 70, radius, ArtCanvas_Mix(tone, {0, 0, 0, 255}, 0.55f));
    ArtCanvas_Ring(c, (float)planet_x, (float)(h + radius - 70), (float)radius, 3, ArtCanvas_Mix(tone, k_white, 0.3f));
    // Leaves a plain ground for the description from x = 230 on. The planet does not reach it: its
    // centre is at most 99 and its radius 100. The border is drawn afterwards so that it runs
    // round this panel too.
    if (text_side) ArtCanvas_Gradient(c, 230, 0, w - 230, h, {8, 12, 28, 255}, {12, 18, 38, 255});
    ArtCanvas_Frame(c, 0, 0, w, h, ArtCanvas_Mix(tone, k_white, 0.2f));
    // Beside text the caption is placed at 115, the middle of the 230 pixels that the panel leaves
    // free.
    ArtCanvas_Text(c, caption, text_side ? 115 : w / 2, 16, text_side ? 14 : 18, ArtCanvas_Mix(tone, k_white, 0.5f), 1,
                   1);
    return ArtCanvas_Dat(c, 15210, id, 0, 0);
}

// A battle mission's tile in the strip: its number over a small planet.
formats::DatImage mission_tile(uint16_t id, int number, ArtColour tone)
{
    const int w = 100, h = 75;
    ArtCanvas c = ArtCanvas_Make(w, h, k_clear);
    ArtCanvas_Panel(c, 2, 14, w - 4, h - 16, {14, 20, 40, 255}, 2);
    // The planet shifts with the number so that neighbouring tiles differ: tile 3 puts it at 30 +
    // 39 = 69, tile 4 at 30 + 52 % 40 = 42.
    ArtCanvas_Disc(c, 30 + number * 13 % 40, 70, 26, ArtCanvas_Mix(tone, {0, 0, 0, 255}, 0.4f));
    ArtCanvas_Text(c, std::to_string(number), 72, 24, 18, ArtCanvas_Mix(tone, k_white, 0.5f), 1, 1);
    return ArtCanvas_Dat(c, 15210, id, 0, 0);
}

// A craft seen from above in a frame, its name under it.
formats::DatImage craft_picture(int craft_type)
{
    // Indexed directly by craft type without a check, so only 0 to 7 may be passed. The blank
    // first entry lets type 1 be the first name; a further craft needs a name here and a higher
    // loop limit in SetupRoomDemo_SpriteGroups.
    static const char *const names[] = {"", "KESTREL", "CORSAIR", "MULE", "DRUM", "BASTION", "MARAUDER", "WARDEN"};
    const int w = 150, h = 110;
    ArtCanvas c = ArtCanvas_Make(w, h, k_clear);
    ArtCanvas_Panel(c, 0, 0, w, h, {40, 52, 74, 255}, -2);
    // The half-width of the wings grows by 4 a type, from 30 for type 1 to 54 for type 7, which
    // still fits the 75 pixels on either side of the centre.
    const float cx = w / 2.0f, cy = 48, span = 26.0f + 4.0f * (float)craft_type;
    // Points run as x, y pairs from the nose down the right side to the tail and back up the left.
    // The two sides mirror each other about cx, so a change to one needs the same on the other.
    ArtCanvas_Polygon(c,
                      {cx, cy - 34, cx + 8, cy - 6, cx + span, cy + 14, cx + 8, cy + 18, cx, cy + 30, cx - 8, cy + 18,
                       cx - span, cy + 14, cx - 8, cy - 6},
                      {170, 190, 210, 255});
    ArtCanvas_Disc(c, (int)cx, (int)cy - 10, 4, {90, 200, 255, 255});
    ArtCanvas_Text(c, names[craft_type], w / 2, h - 22, 12, k_amber, 1, 1);
    // Each type has a group of its own, 20000 plus the type, with the picture as image 1 in it.
    return ArtCanvas_Dat(c, (int16_t)(20000 + craft_type), 1, 0, 0);
}

const ArtColour k_face = {44, 62, 96, 255}, k_ink = {190, 220, 255, 255};

// A settings tile: a bevelled plate whose middle shows the setting's sign and, for each frame,
// one lit pip more (the value it stands for).
formats::DatImage tile_picture(int16_t group, uint16_t id, const std::string &sign, int frame, ArtColour tone)
{
    ArtCanvas c = ArtCanvas_Make(100, 75, k_clear);
    ArtCanvas_Panel(c, 2, 14, 96, 46, ArtCanvas_Mix(k_face, tone, 0.2f), 2);
    ArtCanvas_Text(c, sign, 50, 20, 16, ArtCanvas_Mix(tone, k_white, 0.35f), 1, 1);
    // The row is centred on x = 50 with pips 10 apart: frame 0 lights one at 50, frame 2 lights
    // three at 40, 50 and 60. At most eight are drawn.
    for (int p = 0; p <= frame && p < 8; ++p) ArtCanvas_Disc(c, 50 - 5 * frame + 10 * p, 50, 3, k_amber);
    return ArtCanvas_Dat(c, group, id, 0, 0);
}

// A strip button: the plate with its sign drawn in lines.
formats::DatImage button_picture(int16_t group, uint16_t id, const std::string &sign, ArtColour tone)
{
    ArtCanvas c = ArtCanvas_Make(100, 75, k_clear);
    ArtCanvas_Panel(c, 6, 16, 88, 50, ArtCanvas_Mix(k_face, tone, 0.3f), 2);
    const ArtColour ink = ArtCanvas_Mix(tone, k_white, 0.45f);
    // The sign is matched by its exact text. Anything without a branch of its own, "empty"
    // included, falls through to the crossed ring, so a misspelt sign draws that instead of
    // failing.
    if (sign == "check") {
        ArtCanvas_Polygon(c, {34, 40, 40, 34, 48, 44, 64, 26, 70, 32, 48, 56}, ink);
    } else if (sign == "cross") {
        ArtCanvas_Polygon(
            c, {36, 26, 50, 38, 64, 26, 68, 30, 54, 42, 68, 54, 64, 58, 50, 46, 36, 58, 32, 54, 46, 42, 32, 30}, ink);
    } else if (sign == "copy") {
        ArtCanvas_Frame(c, 34, 24, 22, 26, ink);
        ArtCanvas_Frame(c, 44, 32, 22, 26, ink);
    } else if (sign == "paste") {
        ArtCanvas_Fill(c, 38, 26, 24, 32, ink);
        ArtCanvas_Fill(c, 44, 22, 12, 6, k_amber);
    } else if (sign == "down" || sign == "up") {
        // Mirrors the arrow about y = 41: for "down" the shaft starts at 27 and the tip is at 55,
        // for "up" the two are swapped.
        const float d = sign == "down" ? 1.0f : -1.0f;
        ArtCanvas_Polygon(c, {46, 41 - 14 * d, 54, 41 - 14 * d, 54, 41, 62, 41, 50, 41 + 14 * d, 38, 41, 46, 41}, ink);
    } else {  // an empty slot: a ring crossed out
        ArtCanvas_Ring(c, 50, 41, 13, 3, ink);
        ArtCanvas_Line(c, 41, 50, 59, 32, ink);
    }
    return ArtCanvas_Dat(c, group, id, 0, 0);
}

// A strip arrow in five brightening frames (or pressed), pointing away from the strip.
formats::DatImage strip_arrow(int16_t group, uint16_t id, int right, int frame, int pressed)
{
    ArtCanvas c = ArtCanvas_Make(12, 40, k_clear);
    // Pressed takes one fixed colour whatever the frame. Otherwise frames 0 to 4 blend evenly from
    // the dark tone to the bright one, as 4 / 4 gives the full mix.
    const ArtColour tone = pressed ? ArtColour{255, 120, 80, 255}
                                   : ArtCanvas_Mix({70, 130, 190, 255}, {180, 235, 255, 255}, (float)frame / 4.0f);
    if (right)
        ArtCanvas_Polygon(c, {1, 2, 11, 20, 1, 38}, tone);
    else
        ArtCanvas_Polygon(c, {11, 2, 1, 20, 11, 38}, tone);
    return ArtCanvas_Dat(c, group, id, 0, 0);
}

// The strip's bar behind the tiles, from one side bar to the other.
formats::DatImage strip_bar(int16_t group, uint16_t id)
{
    ArtCanvas c = ArtCanvas_Make(526, 80, k_clear);
    ArtCanvas_Panel(c, 0, 0, 526, 80, {22, 30, 50, 255}, -2);
    // The inner frame leaves 12 pixels at either end (526 - 502 = 24 in all), which is the width
    // of a strip arrow.
    ArtCanvas_Frame(c, 12, 2, 502, 76, {70, 100, 150, 255});
    return ArtCanvas_Dat(c, group, id, 0, 0);
}

std::vector<uint8_t> frame_piece(int w, int h, ArtColour tone)
{
    ArtCanvas c = ArtCanvas_Make(w, h, k_clear);
    ArtCanvas_Panel(c, 0, 0, w, h, tone, 1);
    return ArtCanvas_Bmp(c);
}

}  // namespace

// Makes every sprite of the strip under the one group number it is given: the setting tiles first,
// then the buttons, the arrows and the bar. Only the ids tell the images apart, so no two entries
// of the tables may overlap.
std::vector<formats::DatImage> SetupRoomDemo_StripSprites(int16_t group)
{
    // A run of tiles with consecutive ids, one for each value of the setting. An entry at 4070
    // with 4 frames takes 4070 to 4073 and shows one to four pips, so a longer run must not reach
    // the next entry's first id.
    struct Tile {
        uint16_t first;
        int frames;
        const char *sign;
        ArtColour tone;
    };
    // By the atlas ids the front end names them with: "setting1" 4090 ... "laps" 4510.
    const Tile tiles[] = {{4090, 2, "PASS", {200, 160, 90, 255}},    {4020, 3, "SKILL", {220, 120, 90, 255}},
                          {4040, 2, "CRASH", {150, 150, 220, 255}},  {4120, 1, "TIME", {120, 200, 160, 255}},
                          {4150, 3, "CRAFT", {90, 160, 230, 255}},   {4100, 2, "RADAR", {130, 210, 200, 255}},
                          {4030, 3, "SET", {180, 180, 180, 255}},    {4130, 1, "TEAMS", {230, 170, 90, 255}},
                          {4070, 4, "SPACE", {110, 140, 230, 255}},  {4110, 1, "POINTS", {230, 210, 110, 255}},
                          {4080, 1, "RANGE", {160, 200, 120, 255}},  {4140, 2, "SET", {180, 180, 180, 255}},
                          {4050, 2, "SHIELD", {120, 220, 230, 255}}, {4060, 2, "AMMO", {230, 140, 120, 255}},
                          {4510, 1, "LAPS", {200, 200, 120, 255}}};
    std::vector<formats::DatImage> out;
    for (const Tile &t : tiles)
        for (int f = 0; f < t.frames; ++f)
            out.push_back(tile_picture(group, (uint16_t)(t.first + f), t.sign, f, t.tone));
    const struct {
        uint16_t id;
        const char *sign;
        ArtColour tone;
    } buttons[] = {{4170, "up", {120, 200, 140, 255}},    {4180, "down", {120, 200, 140, 255}},
                   {4190, "cross", {200, 150, 120, 255}}, {4400, "cross", {230, 90, 80, 255}},
                   {4401, "cross", {255, 140, 110, 255}}, {4200, "check", {120, 220, 140, 255}},
                   {4210, "copy", {140, 180, 230, 255}},  {4220, "paste", {140, 180, 230, 255}},
                   {4230, "check", {120, 220, 140, 255}}, {4240, "cross", {200, 150, 120, 255}},
                   {4520, "empty", {200, 160, 120, 255}}};
    for (const auto &b : buttons) out.push_back(button_picture(group, b.id, b.sign, b.tone));
    // Left arrows take 3200 to 3204 and the pressed one 3300; right arrows take 3400 to 3404 and
    // 3500.
    for (int right = 0; right < 2; ++right) {
        for (int f = 0; f < 5; ++f)
            out.push_back(strip_arrow(group, (uint16_t)((right ? 3400 : 3200) + f), right, f, 0));
        out.push_back(strip_arrow(group, (uint16_t)(right ? 3500 : 3300), right, 0, 1));
    }
    out.push_back(strip_bar(group, 4003));
    return out;
}

// Writes each panel piece and returns the list lines that name them. Results are only combined
// into `ok` with &=, so the caller must set it to 1 beforehand. A failed write does not stop the
// loop, and its line is still returned.
std::string SetupRoomDemo_WritePanelPictures(const std::string &root, int *ok)
{
    const struct {
        const char *name;
        int w, h;
        ArtColour tone;
    } pieces[] = {{"leftframe", 205, 20, {24, 44, 84, 255}},   {"topframe", 295, 4, {60, 90, 140, 255}},
                  {"bottomframe", 295, 4, {60, 90, 140, 255}}, {"centerframe", 295, 15, {14, 24, 46, 255}},
                  {"rcitlvl1", 30, 13, {150, 110, 70, 255}},   {"rcitlvl2", 30, 13, {180, 180, 190, 255}},
                  {"rcitlvl3", 30, 13, {230, 200, 90, 255}},   {"rcitlvl4", 30, 13, {140, 220, 255, 255}}};
    std::string lines;
    for (const auto &p : pieces) {
        std::string file = p.name;
        // The file on disk is upper case while the list line keeps the lower-case name:
        // "leftframe" is written as LEFTFRAME.BMP and listed as leftframe.bmp. The cast keeps
        // toupper within its valid range, as a negative char is not allowed there.
        for (char &ch : file) ch = (char)toupper((unsigned char)ch);
        *ok &= formats::WriteFile(root, "FRONTRES/SKIRMISH/" + file + ".BMP", frame_piece(p.w, p.h, p.tone));
        lines += std::string("frontres\\skirmish\\") + p.name + ".bmp " + p.name + " 1\r\n";
    }
    return lines;
}

// Returns group 15210 with the mission and battle pictures, followed by one group for each craft
// type from 1 to 7.
std::vector<formats::DatGroup> SetupRoomDemo_SpriteGroups(void)
{
    // "mislarge" is sprite 1 + mission id, "missmall" 1000 + mission id; the demo tour's missions
    // are ids 7 to 10.
    formats::DatGroup pictures = {15210, {}};
    // Mission id 0 by the same numbering, 1 + 0 and 1000 + 0: the picture and tile that belong to
    // no tour mission.
    pictures.images.push_back(mission_picture(1, "COMBAT SIMULATOR", {90, 140, 220, 255}, 0, 1));
    pictures.images.push_back(mission_tile(1000, 0, {90, 140, 220, 255}));
    const char *const tour[] = {"ESCORT THE MULE", "THE MULE AGAIN", "LAST RUN OF THE MULE", "INTO THE STATION"};
    // The loop index maps to mission id 7 + m: m = 0 gives picture 8 and tile 1007 showing "1", m
    // = 3 gives picture 11 and tile 1010 showing "4".
    for (int m = 0; m < 4; ++m) {
        const ArtColour tone = m < 3 ? ArtColour{220, 150, 80, 255} : ArtColour{150, 170, 200, 255};
        pictures.images.push_back(mission_picture((uint16_t)(1 + 7 + m), tour[m], tone, m + 1, 1));
        pictures.images.push_back(mission_tile((uint16_t)(1000 + 7 + m), m + 1, tone));
    }
    // "battleback" from 2000 (by battle number), "battle00" at 2100.
    pictures.images.push_back(mission_picture(2000, "THE DEMO TOUR", {200, 120, 90, 255}, 6));
    pictures.images.push_back(mission_picture(2001, "THE FRONTIER", {120, 200, 140, 255}, 7));
    pictures.images.push_back(mission_picture(2100, "THE FIRST BATTLE", {230, 200, 110, 255}, 8));
    // This copies the group, so every picture has to be added before this point; one pushed into
    // `pictures` later would be missing from the result.
    std::vector<formats::DatGroup> groups = {pictures};
    for (int t = 1; t <= 7; ++t) groups.push_back({(int16_t)(20000 + t), {craft_picture(t)}});
    return groups;
}

// The skirmish file's version-6 layout: name, version, seed, sixteen 20-byte slots, their option
// records (left empty: the set-up's defaults), five settings, ten team goals, slot names and the
// goal type.
int SetupRoomDemo_Write(const std::string &root)
{
    // The size follows from the layout: slots from 72 to 392, option records to 4808, settings to
    // 4828, team goals to 4868, sixteen 20-byte names to 5188, and four bytes for the goal type.
    // The zero fill supplies every field not set below, team goals and goal type among them.
    std::vector<uint8_t> skm(5192, 0);
    // Copies the bytes in the machine's own order and does no bounds check: `at` may be at most
    // 5188.
    auto put32 = [&](size_t at, int32_t v) { memcpy(&skm[at], &v, 4); };
    snprintf((char *)skm.data(), 64, "%s", "Raiders");
    put32(64, 6);
    put32(68, 4242);
    struct Slot {
        int slot, craft, count, skill;
        const char *name;
    };
    // Team 0 holds slots 0 to 7, team 1 slots 8 to 15 (sixteen over two teams).
    const Slot slots[] = {{0, 1, 1, 2, "Red leader"},
                          {1, 1, 2, 2, "Red wing"},
                          {2, 3, 1, 1, "Mule"},
                          {8, 6, 2, 2, "Raiders"},
                          {9, 2, 2, 3, "Corsair pack"}};
    for (const Slot &s : slots) {
        // The slot number places both records: slot 8 has its data at 72 + 160 = 232 and its name
        // at 4868 + 160 = 5028. Slots not in the table stay all zero.
        uint8_t *slot = &skm[72 + 20 * (size_t)s.slot];
        const int16_t group = (int16_t)s.slot;
        const uint16_t craft = (uint16_t)s.craft;
        memcpy(slot, &group, 2), memcpy(slot + 2, &craft, 2);
        slot[13] = (uint8_t)s.count, slot[14] = (uint8_t)s.skill, slot[15] = 1;  // count, skill, role
        // Twenty bytes include the terminator, so a name longer than 19 characters is cut and
        // cannot run into the next slot's.
        snprintf((char *)&skm[4868 + 20 * (size_t)s.slot], 20, "%s", s.name);
    }
    const int32_t settings[5] = {2, 0, 0, 1, 21};  // two teams, shared region, no point limit
    for (int i = 0; i < 5; ++i) put32(4808 + 4 * (size_t)i, settings[i]);
    return formats::WriteFile(root, "SKIRMISH/Raiders.skm", skm);
}
