/*
 * Paints the family room's pictures in code and turns them into sprites and files. Small painters
 * each return a fresh ArtCanvas, and the same medal, crescent and bottle painters serve both the
 * small pieces in the room and their large close-ups. FamilyRoomDemo_LockerSprites places the
 * small pieces at fixed room positions as DatImages. FamilyRoomDemo_Write encodes the backgrounds,
 * animations and close-ups under a root folder and hands back text lines that name some of them.
 * The layout constants tie the painted room to the sprites laid over it, so a position changed on
 * one side has to be changed on the other.
 */
#include "family_room_demo.h"

#include <math.h>
#include <stdio.h>

#include "art_canvas.h"
#include "formats/bmp_writer.h"
#include "formats/cbm_writer.h"
#include "formats/file_tree.h"

namespace {

// k_clear has alpha 0, and the painters start from it so that whatever they leave unpainted stays
// see-through. close_up skips such pixels by testing the alpha, not the colour.
const ArtColour k_clear = {0, 0, 0, 0}, k_black = {0, 0, 0, 255}, k_white = {255, 255, 255, 255};
const ArtColour k_steel = {92, 104, 122, 255}, k_deep = {14, 20, 34, 255}, k_amber = {255, 190, 80, 255};
const ArtColour k_cyan = {120, 210, 255, 255}, k_gold = {232, 186, 72, 255}, k_wood = {112, 74, 46, 255};
const ArtColour k_red = {190, 50, 46, 255}, k_green = {110, 220, 130, 255};

// Where the room's pieces are; the room's hot spots lie over them.
enum {
    MEDAL_X = 150,
    MEDAL_Y = 24,
    MEDAL_W = 16,
    MEDAL_H = 22,
    // The 53 medals fill rows of 18, 18 and 17. At 19 pixels a column the last one ends at 150 +
    // 17 * 19 + 16 = 489, short of the case at 516. room_picture sizes the wall panel from the
    // same 19 by 24 spacing and three rows.
    MEDALS_PER_ROW = 18,
    // The pieces in the case are placed relative to this corner, so moving it moves them along
    // with the case.
    CASE_X = 516,
    CASE_Y = 40,
    CASE_W = 108,
    CASE_H = 190,
};

// A medal on its ribbon, the ribbon's colour by the mission.
ArtCanvas medal_canvas(int w, int h, ArtColour ribbon, ArtColour metal)
{
    // The disc sits one pixel above the bottom edge, and the ribbon runs down just far enough to
    // meet it. At 16 by 22 the disc has radius 7 and centre row 14, so its top is row 7 while the
    // ribbon ends at 8. The disc is drawn second to cover that join.
    ArtCanvas c = ArtCanvas_Make(w, h, k_clear);
    const int disc = w / 2 - 1;
    ArtCanvas_Polygon(c, {w * 0.2f, 0, w * 0.8f, 0, w * 0.62f, (float)(h - 2 * disc), w * 0.38f, (float)(h - 2 * disc)},
                      ribbon);
    ArtCanvas_Disc(c, w / 2, h - disc - 1, disc, metal);
    ArtCanvas_Disc(c, w / 2, h - disc - 1, disc * 2 / 3, ArtCanvas_Mix(metal, k_white, 0.35f));
    return c;
}

ArtCanvas crescent(int w, int h, ArtColour tone)
{
    ArtCanvas c = ArtCanvas_Make(w, h, k_clear);
    // The radius comes from the shorter side, so the full disc fits the canvas whatever its shape.
    // A 14 by 16 canvas gives 6.
    const int r = (w < h ? w : h) / 2 - 1;
    ArtCanvas_Disc(c, w / 2, h / 2, r, tone);
    // The bite that makes the crescent: a smaller disc in k_clear, moved right and up, drawn after
    // the bright one.
    ArtCanvas_Disc(c, w / 2 + r / 2, h / 2 - r / 3, r * 4 / 5, k_clear);
    return c;
}

// The rating plaque: its bars by the rating's group, its frame a step brighter by the rating.
ArtCanvas rating_plaque(int group, int frame)
{
    ArtCanvas c = ArtCanvas_Make(36, 36, k_clear);
    ArtCanvas_Panel(c, 0, 0, 36, 36, ArtCanvas_Mix(k_wood, k_black, 0.2f), 2);
    ArtCanvas_Panel(c, 5, 5, 26, 26, ArtCanvas_Mix(k_deep, k_cyan, 0.1f * (float)frame), -1);
    // Group 0 shows one bar and group 6 seven, stacked upwards from row 26 to row 8. The limit of
    // seven keeps higher groups from drawing bars out through the top of the inset.
    for (int k = 0; k <= group && k < 7; ++k) ArtCanvas_Fill(c, 8, 26 - 3 * k, 20, 2, k_gold);
    return c;
}

// The hook goes first and the cloth, collar, seam and badges over it in that order; each later
// shape lies on an earlier one, so the order matters. Polygon points are x, y pairs.
ArtCanvas jacket(void)
{
    ArtCanvas c = ArtCanvas_Make(76, 118, k_clear);
    const ArtColour cloth = {62, 78, 58, 255};
    ArtCanvas_Fill(c, 36, 0, 4, 8, k_steel);  // the hook
    ArtCanvas_Polygon(c, {20, 8, 56, 8, 74, 40, 64, 46, 60, 118, 16, 118, 12, 46, 2, 40}, cloth);
    ArtCanvas_Polygon(c, {28, 8, 48, 8, 38, 40}, ArtCanvas_Mix(cloth, k_white, 0.25f));
    ArtCanvas_Fill(c, 37, 40, 2, 74, ArtCanvas_Mix(cloth, k_black, 0.4f));
    for (int k = 0; k < 3; ++k) ArtCanvas_Fill(c, 16 + 3 * k, 22 + 2 * k, 10, 2, k_gold);  // the rank bars
    ArtCanvas_Disc(c, 50, 30, 4, k_red);
    return c;
}

ArtCanvas helmet(void)
{
    ArtCanvas c = ArtCanvas_Make(48, 40, k_clear);
    ArtCanvas_Disc(c, 24, 24, 19, {210, 214, 222, 255});
    // Cuts the round shell flat from row 30 down. It has to come before the visor and the red
    // trim, since the trim covers rows 28 to 30 and its last row would be cleared too.
    ArtCanvas_Fill(c, 2, 30, 44, 10, k_clear);
    ArtCanvas_Polygon(c, {10, 18, 38, 18, 34, 30, 14, 30}, {40, 80, 130, 255});
    ArtCanvas_Fill(c, 4, 28, 40, 3, k_red);
    return c;
}

// The body's shoulders start on the neck's last row so that no gap shows. With h = 40 the neck
// covers rows 5 to 14, and the body starts at 14 and reaches full width at 20.
ArtCanvas bottle(ArtColour glass, int w, int h)
{
    ArtCanvas c = ArtCanvas_Make(w, h, k_clear);
    ArtCanvas_Fill(c, w / 2 - 3, 0, 6, 5, k_gold);
    ArtCanvas_Fill(c, w / 2 - 2, 5, 4, h / 4, glass);
    ArtCanvas_Polygon(c,
                      {w / 2.f - 2, h / 4.f + 4, w / 2.f + 2, h / 4.f + 4, (float)w - 1, h * 0.5f, (float)w - 1,
                       (float)h, 1, (float)h, 1, h * 0.5f},
                      glass);
    ArtCanvas_Fill(c, 4, h * 2 / 3, w - 8, h / 6, ArtCanvas_Mix(k_white, glass, 0.3f));
    return c;
}

ArtCanvas medal_case(void)
{
    ArtCanvas c = ArtCanvas_Make(CASE_W, CASE_H, k_clear);
    ArtCanvas_Panel(c, 0, 0, CASE_W, CASE_H, k_wood, 3);
    // The velvet spans columns 8 to 99 and rows 22 to 181 of the case. The case's medal and
    // crescents in FamilyRoomDemo_LockerSprites are offset to fall inside it.
    ArtCanvas_Panel(c, 8, 22, CASE_W - 16, CASE_H - 30, {40, 16, 30, 255}, -2);  // the velvet
    ArtCanvas_Text(c, "MEDALS", CASE_W / 2, 5, 11, k_gold, 1, 1);
    // The glass catches the light.
    ArtCanvas_Line(c, 14, CASE_H - 20, CASE_W - 30, 30, {255, 255, 255, 60});
    return c;
}

// ---- The room

void door(ArtCanvas &c)
{
    ArtCanvas_Panel(c, 0, 150, 120, 138, ArtCanvas_Mix(k_steel, k_black, 0.35f), 3);
    ArtCanvas_Gradient(c, 10, 162, 100, 118, {52, 60, 76, 255}, {30, 34, 46, 255});
    ArtCanvas_Fill(c, 59, 162, 2, 118, k_black);
    ArtCanvas_Panel(c, 20, 128, 80, 18, {30, 46, 40, 255}, 1);
    ArtCanvas_Text(c, "EXIT", 60, 130, 12, k_green, 1, 1);
}

// The head is centred on (192, 222), which is the face sprite's corner (160, 200) plus the centre
// (32, 22) that robot_face uses. The eye slot matches in the same way, so the two painters must
// move together.
void robot_body(ArtCanvas &c)
{
    // The face is the robot's own sprite at (160, 200); its neck and body stand below it.
    ArtCanvas_Disc(c, 192, 222, 34, ArtCanvas_Mix(k_steel, k_black, 0.2f));
    ArtCanvas_Panel(c, 172, 214, 40, 16, k_deep, -1);  // the eye's slot, dark while it is silent
    ArtCanvas_Disc(c, 192, 222, 3, {40, 70, 90, 255});
    ArtCanvas_Fill(c, 184, 254, 16, 12, k_steel);
    ArtCanvas_Panel(c, 160, 266, 64, 52, k_steel, 2);
    ArtCanvas_Disc(c, 192, 290, 6, k_amber);
    ArtCanvas_Fill(c, 166, 318, 14, 22, ArtCanvas_Mix(k_steel, k_black, 0.3f));
    ArtCanvas_Fill(c, 204, 318, 14, 22, ArtCanvas_Mix(k_steel, k_black, 0.3f));
    ArtCanvas_Text(c, "MEKEYE", 192, 344, 10, {150, 170, 190, 255}, 1, 1);
}

void monitor_desk(ArtCanvas &c)
{
    // The desk goes first because the monitor's case, which reaches row 307, overlaps the desk's
    // top edge at 306.
    ArtCanvas_Panel(c, 380, 306, 150, 24, k_wood, 2);  // the desk
    ArtCanvas_Panel(c, 403, 228, 97, 80, {56, 62, 74, 255}, 3);
    ArtCanvas_Panel(c, 420, 238, 62, 52, k_black, -2);
    ArtCanvas_Fill(c, 440, 296, 22, 8, k_steel);
    ArtCanvas_Text(c, "RECORDS", 451, 230, 8, {170, 190, 210, 255}, 1, 1);
}

ArtCanvas room_picture(void)
{
    ArtCanvas c = ArtCanvas_Make(640, 480, k_deep);
    ArtCanvas_Gradient(c, 0, 0, 640, 330, {58, 44, 40, 255}, {34, 26, 26, 255});
    for (int x = 0; x < 640; x += 64) ArtCanvas_Fill(c, x, 0, 2, 330, {46, 34, 32, 255});
    ArtCanvas_Gradient(c, 0, 330, 640, 150, {60, 50, 44, 255}, {20, 16, 16, 255});
    // Floor lines fan out from one vanishing point at the foot of the wall. Their far ends run
    // well past both sides of the picture, so that the outer corners of the floor get lines as
    // well.
    for (int x = -320; x <= 960; x += 80) ArtCanvas_Line(c, 320, 330, x, 479, {44, 36, 32, 255});
    // The trophy wall behind the medals, the shelf for the helmet and the rating.
    ArtCanvas_Panel(c, MEDAL_X - 8, MEDAL_Y - 8, MEDALS_PER_ROW * 19 + 14, 3 * 24 + 14, {48, 30, 28, 255}, -1);
    ArtCanvas_Panel(c, 262, 150, 140, 8, k_wood, 1);
    // A window on the base's sky above the desk.
    ArtCanvas_Panel(c, 400, 120, 104, 90, k_steel, 2);
    ArtCanvas_Gradient(c, 406, 126, 92, 78, {10, 16, 40, 255}, {30, 20, 50, 255});
    // Multiplying by 37 and 53 and taking remainders scatters the stars the same way on each run.
    // Star 3 lands at 410 + 25, 130 + 19, and every third star is a larger one. The remainders
    // keep them all inside the window's glass.
    for (int k = 0; k < 14; ++k) ArtCanvas_Disc(c, 410 + (k * 37) % 86, 130 + (k * 53) % 70, k % 3 ? 0 : 1, k_white);
    // The side table of the trophies that stand.
    ArtCanvas_Panel(c, 512, 330, 118, 14, k_wood, 2);
    ArtCanvas_Fill(c, 520, 344, 8, 60, k_wood), ArtCanvas_Fill(c, 614, 344, 8, 60, k_wood);
    // The briefing console the family missions use.
    ArtCanvas_Panel(c, 110, 372, 118, 40, {36, 44, 58, 255}, 2);
    ArtCanvas_Fill(c, 122, 380, 94, 4, {70, 120, 160, 255});
    // The door, robot and desk come after the walls and floor, which would otherwise paint over
    // them.
    door(c);
    robot_body(c);
    monitor_desk(c);
    ArtCanvas_Text(c, "FAMILY QUARTERS", 320, 452, 14, {150, 120, 100, 255}, 1, 1);
    return c;
}

// The monitor's own page background: a wide glass under a frame, its border clear.
ArtCanvas monitor_picture(void)
{
    ArtCanvas c = ArtCanvas_Make(640, 480, k_clear);
    ArtCanvas_Panel(c, 2, 2, 636, 476, {44, 50, 62, 255}, 4);
    ArtCanvas_Gradient(c, 40, 40, 560, 396, {8, 22, 30, 255}, {4, 12, 18, 255});
    // Scan lines on every third row of the glass, stopping before its bottom edge at 436.
    for (int y = 40; y < 436; y += 3) ArtCanvas_Fill(c, 40, y, 560, 1, {12, 30, 38, 255});
    ArtCanvas_Frame(c, 38, 38, 564, 400, {90, 130, 150, 255});
    ArtCanvas_Text(c, "SERVICE RECORD TERMINAL", 320, 16, 12, {150, 190, 210, 255}, 1, 1);
    return c;
}

ArtCanvas robot_face(int frame, int frames)
{
    ArtCanvas c = ArtCanvas_Make(64, 48, k_clear);
    ArtCanvas_Disc(c, 32, 22, 21, {150, 160, 175, 255});
    ArtCanvas_Panel(c, 12, 14, 40, 16, k_deep, -1);
    // The eye sweeps while the robot speaks.
    const float t = (float)frame / (float)frames;
    // A full cosine turn moves the eye from column 18 to 46 and back. With eight frames, frame 0
    // gives 18, frame 2 gives 32 and frame 4 gives 46; a frame 8 would equal frame 0, so the loop
    // closes without a jump. At radius 5 the eye stays within the slot, columns 12 to 51.
    const int eye = 18 + (int)lroundf(28 * (0.5f - 0.5f * cosf(6.2831853f * t)));
    ArtCanvas_Disc(c, eye, 22, 5, k_cyan);
    ArtCanvas_Disc(c, eye, 22, 2, k_white);
    ArtCanvas_Fill(c, 22, 36, 20, 3 + frame % 3 * 2, {40, 50, 60, 255});  // the speaker grille
    return c;
}

ArtCanvas monitor_screen(int frame, int mail)
{
    ArtCanvas c = ArtCanvas_Make(52, 40, {6, 18, 24, 255});
    if (mail) {
        // Odd frames are bright and even ones half dark, which makes the envelope and its label
        // blink together.
        const ArtColour ink = frame % 2 ? k_amber : ArtCanvas_Mix(k_amber, k_black, 0.5f);
        ArtCanvas_Frame(c, 12, 8, 28, 18, ink);
        ArtCanvas_Line(c, 12, 8, 26, 18, ink), ArtCanvas_Line(c, 39, 8, 26, 18, ink);
        ArtCanvas_Text(c, "MAIL", 26, 28, 8, ink, 1, 1);
    } else {
        // Bars of text whose lengths change by row and frame, from 20 to 39 pixels, so they never
        // reach the right edge. The row at 4 is 28 wide in frame 0 and 37 in frame 1.
        for (int y = 4; y < 36; y += 6) ArtCanvas_Fill(c, 6, y, 20 + (y * 7 + frame * 9) % 20, 2, {60, 150, 110, 255});
        // A bright line steps down seven rows a frame; the remainder keeps it on the 40-row
        // screen.
        ArtCanvas_Fill(c, 0, (frame * 7) % 40, 52, 1, {120, 220, 160, 255});
    }
    return c;
}

// A close-up: a dark glass with the piece in its middle.
ArtCanvas close_up(const ArtCanvas &piece, int scale, ArtColour tone)
{
    // Flat tones: a gradient over the whole screen would band in the picture's few colours.
    ArtCanvas c = ArtCanvas_Make(640, 480, ArtCanvas_Mix(k_deep, tone, 0.2f));
    ArtCanvas_Disc(c, 320, 220, 150, ArtCanvas_Mix(k_deep, tone, 0.35f));
    ArtCanvas_Ring(c, 320, 220, 150, 3, ArtCanvas_Mix(tone, k_white, 0.2f));
    // The scaled piece is centred on (320, 220) and its pixels are written straight into the
    // canvas without clipping. It must therefore be at most 640 wide and 440 high; the largest
    // passed here is a rank at 52 * 6 by 30 * 6, or 312 by 180.
    const int w = piece.width * scale, h = piece.height * scale, x0 = 320 - w / 2, y0 = 220 - h / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Dividing by the scale repeats each source pixel as a square block, which keeps hard
            // pixel edges. At scale 5, output columns 0 to 4 all read source column 0.
            const ArtColour p = piece.pixels[(size_t)(y / scale) * piece.width + x / scale];
            if (p.a)
                c.pixels[(size_t)(y0 + y) * 640 + x0 + x] =
                    ArtCanvas_Mix(c.pixels[(size_t)(y0 + y) * 640 + x0 + x], p, p.a / 255.f);
        }
    return c;
}

ArtCanvas medal_case_back(void)
{
    ArtCanvas c = ArtCanvas_Make(640, 480, {46, 18, 32, 255});
    ArtCanvas_Fill(c, 120, 40, 400, 400, {70, 26, 46, 255});
    ArtCanvas_Frame(c, 120, 40, 400, 400, k_gold);
    // The seven places of the battle medals and the Vantrel's.
    const int xs[] = {190, 260, 330, 158, 378, 196, 328}, ys[] = {70, 90, 70, 170, 168, 300, 296};
    // The tables hold the corner of each place, and adding 30 and 40 gives the ring's centre: the
    // first is at (220, 110).
    for (int j = 0; j < 7; ++j) ArtCanvas_Ring(c, xs[j] + 30.f, ys[j] + 40.f, 34, 1.5f, {90, 50, 70, 255});
    // This frame has the size of the 192 by 120 canvases that the crescent close-ups are written
    // on.
    ArtCanvas_Frame(c, 224, 168, 192, 120, {90, 50, 70, 255});
    return c;
}

std::vector<uint8_t> cbm_of(const ArtCanvas &c)
{
    std::vector<uint8_t> rgb;
    std::vector<std::vector<uint8_t>> indices;
    // The quantiser takes a list of pictures, and with just one given its pixels are indices[0].
    ArtCanvas_Quantise({&c}, &rgb, &indices);
    formats::CbmFrame frame;
    frame.width = c.width, frame.height = c.height, frame.run_length = true;
    frame.rgb = rgb;
    // Fills the palette up to 256 colours with black when the picture needed fewer.
    frame.rgb.resize(256 * 3, 0);
    frame.indices = indices[0];
    return formats::CbmFile({frame});
}

ArtColour ribbon_of(int id)
{
    static const ArtColour ribbons[] = {
        {170, 40, 50, 255}, {40, 90, 170, 255}, {40, 140, 80, 255}, {150, 120, 40, 255}};
    // The ribbon colours repeat every four ids, so medal 5 gets the same one as medal 1. Both the
    // wall medals and the trophy close-ups ask here, which keeps them matching. The id must not be
    // negative, as the remainder would then be too.
    return ribbons[id % 4];
}

}  // namespace

std::vector<formats::DatImage> FamilyRoomDemo_LockerSprites(int16_t group)
{
    std::vector<formats::DatImage> out;
    // Image ids run from 100 to 152. Medal 20 goes to column 2 of row 1, at x = 150 + 2 * 19 = 188
    // and y = 24 + 24 = 48.
    for (int id = 0; id < 53; ++id)
        out.push_back(ArtCanvas_Dat(medal_canvas(MEDAL_W, MEDAL_H, ribbon_of(id), k_gold), group, (uint16_t)(100 + id),
                                    MEDAL_X + id % MEDALS_PER_ROW * 19, MEDAL_Y + id / MEDALS_PER_ROW * 24));
    out.push_back(ArtCanvas_Dat(medal_canvas(28, 40, {60, 60, 160, 255}, {200, 204, 214, 255}), group, 200, CASE_X + 16,
                                CASE_Y + 32));
    // The tens of the image id carry the rating's group and the units its frame: group 2, frame 3
    // is image 323. All 28 plaques share one position, so they are alternatives for the same spot.
    for (int n = 0; n < 7; ++n)
        for (int f = 0; f < 4; ++f)
            out.push_back(ArtCanvas_Dat(rating_plaque(n, f), group, (uint16_t)(300 + 10 * n + f), 346, 112));
    out.push_back(ArtCanvas_Dat(jacket(), group, 400, 250, 170));
    // The six crescents stand side by side along the bottom of the case, the last one ending at
    // column 615, just inside the velvet.
    for (int k = 0; k < 6; ++k)
        out.push_back(ArtCanvas_Dat(crescent(14, 16, {220, 230, 255, 255}), group, (uint16_t)(600 + k),
                                    CASE_X + 10 + 15 * k, CASE_Y + CASE_H - 30));
    out.push_back(ArtCanvas_Dat(helmet(), group, 700, 280, 111));
    // Both bottles end on row 330, the top of the side table in room_picture: 290 + 40 and 278 +
    // 52. A change of height needs a new y.
    out.push_back(ArtCanvas_Dat(bottle({120, 60, 160, 255}, 20, 40), group, 800, 548, 290));
    out.push_back(ArtCanvas_Dat(bottle({230, 150, 40, 255}, 26, 52), group, 900, 590, 278));
    out.push_back(ArtCanvas_Dat(medal_case(), group, 1000, CASE_X, CASE_Y));
    return out;
}

// The caller sets *ok to 1 beforehand. Each write's result is anded into it, so a failed write is
// remembered while the later ones are still tried. *medal_lines is overwritten, not added to;
// neither pointer may be null.
std::string FamilyRoomDemo_Write(const std::string &root, int *ok, std::string *medal_lines)
{
    *ok &= formats::WriteFile(root, "FRONTRES/FAMILY/FAMILYROOM.BMP", ArtCanvas_Bmp(room_picture()));
    *ok &= formats::WriteFile(root, "FRONTRES/FAMILY/MONITOR.CBM", cbm_of(monitor_picture()));
    std::vector<ArtCanvas> face, mail, light;
    // The second argument must equal the number of frames made, or the eye's sweep would jump
    // where the animation loops.
    for (int f = 0; f < 8; ++f) face.push_back(robot_face(f, 8));
    for (int f = 0; f < 5; ++f) mail.push_back(monitor_screen(f, 1));
    for (int f = 0; f < 6; ++f) light.push_back(monitor_screen(f, 0));
    *ok &= formats::WriteFile(root, "FRONTRES/FAMILY/MQOEYE.FLC", ArtCanvas_Flc(face));
    *ok &= formats::WriteFile(root, "FRONTRES/FAMILY/EMAILMON.FLC", ArtCanvas_Flc(mail));
    *ok &= formats::WriteFile(root, "FRONTRES/FAMILY/LIGHTMON.FLC", ArtCanvas_Flc(light));
    // The close-ups: the medal case's back, its pieces, the two standing trophies and the ranks.
    *ok &= formats::WriteFile(root, "FRONTRES/MEDALS/MEDBACK.BMP", ArtCanvas_Bmp(medal_case_back()));
    *ok &= formats::WriteFile(root, "FRONTRES/MEDALS/BATTLEZOOM0.BMP",
                              ArtCanvas_Bmp(medal_canvas(60, 84, {60, 60, 160, 255}, {200, 204, 214, 255})));
    *medal_lines = "frontres\\medals\\battlezoom0.bmp battlezoom0 1\r\n";
    // Each crescent gets a canvas of its own but keeps its own slot, 31 columns apart, so that the
    // six line up when laid over the same place. The last one covers columns 159 to 186 of 192.
    for (int k = 0; k < 6; ++k) {
        ArtCanvas c = ArtCanvas_Make(192, 120, k_clear);
        const ArtCanvas moon = crescent(28, 32, {220, 230, 255, 255});
        // A plain copy, alpha included, so the crescent's bite stays clear.
        for (int y = 0; y < moon.height; ++y)
            for (int x = 0; x < moon.width; ++x)
                c.pixels[(size_t)(44 + y) * 192 + 4 + 31 * k + x] = moon.pixels[(size_t)y * moon.width + x];
        char name[64];
        snprintf(name, sizeof name, "FRONTRES/MEDALS/VANTRELZOOM%d.BMP", k);
        *ok &= formats::WriteFile(root, name, ArtCanvas_Bmp(c));
        *medal_lines +=
            "frontres\\medals\\vantrelzoom" + std::to_string(k) + ".bmp vantrelzoom" + std::to_string(k) + " 1\r\n";
    }
    *ok &= formats::WriteFile(root, "FRONTRES/MEDALS/COLOGNE.BMP",
                              ArtCanvas_Bmp(close_up(bottle({120, 60, 160, 255}, 20, 40), 5, {120, 60, 160, 255})));
    *ok &= formats::WriteFile(root, "FRONTRES/MEDALS/AMBERVANE.BMP",
                              ArtCanvas_Bmp(close_up(bottle({230, 150, 40, 255}, 26, 52), 4, k_amber)));
    // The missions with a trophy of their own: each close-up shows that mission's medal.
    for (int id : {0, 1, 2, 3, 4, 5, 6, 10, 13, 18, 23, 26, 29, 31, 37, 40, 43, 44, 48}) {
        char name[64];
        // Ids below ten are padded to two digits: medal 5 is written as TROPHY05.BMP.
        snprintf(name, sizeof name, "FRONTRES/MEDALS/TROPHY%02d.BMP", id);
        *ok &= formats::WriteFile(
            root, name, ArtCanvas_Bmp(close_up(medal_canvas(24, 32, ribbon_of(id), k_gold), 5, ribbon_of(id))));
    }
    // The jacket's rank, one for each score-ladder level 0 to 8: one to three bars, and above
    // the third level a pip for each three levels.
    for (int rank = 0; rank <= 8; ++rank) {
        // From rank 3 on the canvas is wider, to make room for the pips centred on column 45.
        ArtCanvas bars = ArtCanvas_Make(rank < 3 ? 40 : 52, 30, k_clear);
        // Rank 7 gets 7 % 3 + 1 = 2 bars and 7 / 3 = 2 pips. Bars and pips share the spacing of 9
        // rows, and a pip's centre at row 6 is the middle row of the bar beside it.
        for (int k = 0; k <= rank % 3; ++k) ArtCanvas_Fill(bars, 4, 4 + 9 * k, 32, 5, k_gold);
        for (int k = 0; k < rank / 3; ++k) ArtCanvas_Disc(bars, 45, 6 + 9 * k, 3, k_white);
        *ok &= formats::WriteFile(root, "FRONTRES/MEDALS/RANKZOOM" + std::to_string(rank) + ".BMP",
                                  ArtCanvas_Bmp(close_up(bars, 6, {62, 78, 58, 255})));
    }
    *ok &=
        formats::WriteText(root, "FRONTRES/MEDALS/FAMILYAWARDS.TXT",
                           "// The award texts of the family room's trophies: an id, then pairs of a title and\r\n"
                           "// a text line, ended by a star.\r\n"
                           "9\r\nCologne of the Fleet\r\nGiven to the pilot who brought the Mule home twice.\r\n*\r\n"
                           "23\r\nThe Ambervane\r\nThe family's oldest honour, kept for those who never "
                           "turned back.\r\n*\r\n"
                           "8\r\nEscort medal\r\nFor the first escort of the Mule.\r\n*\r\n");
    // These lines have the same shape as those in *medal_lines, a path, a name and a number, but
    // cover the room's three animations. They use lower case and backslashes where the writes
    // above use upper case and forward slashes, so a renamed file has to be changed in both
    // spellings.
    return "frontres\\family\\mqoeye.flc mqoeye 1\r\nfrontres\\family\\emailmon.flc emailmon 1\r\n"
           "frontres\\family\\lightmon.flc lightmon 1\r\n";
}
