#include "map_icons_demo.h"

#include "art_canvas.h"
#include "formats/file_tree.h"
#include "formats/flight_resource_writer.h"

namespace {

// Each craft type's icon: its cell in the briefing sheets and its outline, corners in the cell's
// pixels with the nose up.
struct IconShape {
    int x, y, w, h;
    std::vector<std::vector<float>> parts;  // polygons
};

const IconShape &shape(int craft_type)
{
    static const IconShape shapes[MAP_ICON_CRAFT_TYPES] = {
        // 1 Kestrel: an interceptor, narrow wings far back.
        {0, 0, 13, 13, {{6.5f, 0, 8.5f, 7, 13, 11, 13, 13, 0, 13, 0, 11, 4.5f, 7}}},
        // 2 Corsair: a raider with wings swept forward.
        {16, 0, 13, 13, {{6.5f, 0, 8, 9, 13, 4, 12, 10, 7.5f, 13, 5.5f, 13, 1, 10, 0, 4, 5, 9}}},
        // 3 Mule: a long freighter with its cab ahead.
        {32, 0, 15, 19, {{5, 0, 10, 0, 11, 4, 4, 4}, {1, 5, 14, 5, 14, 17, 11, 19, 4, 19, 1, 17}}},
        // 4 Drum: a cargo drum seen end on.
        {48, 0, 9, 9, {{2.5f, 0, 6.5f, 0, 9, 2.5f, 9, 6.5f, 6.5f, 9, 2.5f, 9, 0, 6.5f, 0, 2.5f}}},
        // 5 Bastion: a station, a ring around its core.
        {64, 0, 23, 23, {{11.5f, 0, 23, 11.5f, 11.5f, 23, 0, 11.5f}}},
        // 6 Marauder: a heavy raider with broad wings.
        {88, 0, 15, 15, {{7.5f, 0, 10, 6, 15, 8, 15, 15, 9.5f, 12, 5.5f, 12, 0, 15, 0, 8, 5, 6}}},
        // 7 Warden: a corvette, a long hull with turret bulges.
        {104,
         0,
         15,
         23,
         {{7.5f, 0, 10, 5, 11, 20, 7.5f, 23, 4, 20, 5, 5},
          {1, 8, 5, 8, 5, 12, 1, 12},
          {10, 8, 14, 8, 14, 12, 10, 12},
          {2, 15, 5, 15, 5, 18, 2, 18},
          {10, 15, 13, 15, 13, 18, 10, 18}}},
    };
    return shapes[craft_type >= 1 && craft_type <= MAP_ICON_CRAFT_TYPES ? craft_type - 1 : 0];
}

const int k_sheet_w = 128, k_sheet_h = 24;

// One icon drawn into a canvas with its cell's corner at (ox, oy); a dark rim first when asked,
// so the icon stands out on the map's glass.
void draw_icon(ArtCanvas &c, int craft_type, int ox, int oy, ArtColour fill, ArtColour rim, int with_rim)
{
    const IconShape &s = shape(craft_type);
    for (const std::vector<float> &part : s.parts) {
        std::vector<float> at = part;
        for (size_t i = 0; i < at.size(); i += 2) at[i] += (float)ox, at[i + 1] += (float)oy;
        if (with_rim) ArtCanvas_Polygon(c, at, rim);
        // The fill a little inside the outline.
        std::vector<float> inner = at;
        float mx = 0, my = 0;
        for (size_t i = 0; i < at.size(); i += 2) mx += at[i], my += at[i + 1];
        mx /= (float)(at.size() / 2), my /= (float)(at.size() / 2);
        if (with_rim)
            for (size_t i = 0; i < at.size(); i += 2)
                inner[i] = mx + (at[i] - mx) * 0.8f, inner[i + 1] = my + (at[i + 1] - my) * 0.8f;
        ArtCanvas_Polygon(c, inner, fill);
    }
    if (craft_type == 5) ArtCanvas_Disc(c, ox + 11, oy + 11, 3, rim);  // the station's core
}

ArtCanvas sheet(ArtColour fill, ArtColour rim, int with_rim)
{
    ArtCanvas c = ArtCanvas_Make(k_sheet_w, k_sheet_h, {0, 0, 0, 0});
    for (int t = 1; t <= MAP_ICON_CRAFT_TYPES; ++t) draw_icon(c, t, shape(t).x, shape(t).y, fill, rim, with_rim);
    return c;
}

// The in-flight map's icon number of craft types 1 to 7 (hundreds of the map's table).
const int k_flight_icon[MAP_ICON_CRAFT_TYPES] = {1, 2, 3, 4, 12, 13, 9};

formats::DatImage flight_icon(int16_t group, uint16_t id, int craft_type, ArtColour colour)
{
    const IconShape &s = shape(craft_type);
    ArtCanvas c = ArtCanvas_Make(s.w, s.h, {0, 0, 0, 0});
    draw_icon(c, craft_type, 0, 0, colour, colour, 0);
    formats::DatImage image;
    image.kind = 7;
    image.width = (uint16_t)s.w, image.height = (uint16_t)s.h;
    image.group_id = group, image.image_id = id;
    image.palette = {colour.r, colour.g, colour.b};
    for (const ArtColour &p : c.pixels) image.pixels.push_back({0, (uint8_t)(p.a ? 255 : 0)});
    return image;
}

}  // namespace

std::string MapIcons_SheetRect(int craft_type)
{
    const IconShape &s = shape(craft_type);
    return std::to_string(s.x) + "," + std::to_string(s.y) + "," + std::to_string(s.x + s.w - 1) + "," +
           std::to_string(s.y + s.h - 1);
}

int MapIcons_WriteBriefingSheets(const std::string &root)
{
    // The sheets by IFF row: green, red, blue, yellow, purple, as the map's highlight ramps.
    const ArtColour colours[5] = {
        {90, 230, 110, 255}, {255, 90, 70, 255}, {90, 160, 255, 255}, {255, 220, 80, 255}, {220, 110, 240, 255}};
    std::string lines = "picture name compression\r\n";
    int ok = 1;
    for (int row = 0; row <= 5; ++row) {
        // The grey sheet carries the level the highlight's tint scales: full in the body.
        const ArtCanvas c =
            row < 5 ? sheet(colours[row], {10, 14, 24, 255}, 1) : sheet({255, 255, 255, 255}, {255, 255, 255, 255}, 0);
        const std::string name = row < 5 ? "lmapicon" + std::to_string(row) : "lgreyicon";
        const std::string file = row < 5 ? "LMAPICON" + std::to_string(row) : "LGREYICON";
        ok &= formats::WriteFile(root, "FRONTRES/MAPICONS/" + file + ".BMP", ArtCanvas_Bmp(c));
        lines += "frontres\\mapicons\\" + name + ".bmp " + name + " 0\r\n";
    }
    return ok && formats::WriteText(root, "FRONTRES/MAPICONS/MAPICONS.LST", lines);
}

std::vector<formats::DatGroup> MapIcons_FlightGroups(void)
{
    // The map's groups by IFF: 14610 green, 14620 red, 14630 blue, 14640 yellow, 14650 purple.
    const ArtColour colours[5] = {
        {0, 180, 0, 255}, {184, 36, 0, 255}, {0, 140, 248, 255}, {192, 164, 0, 255}, {184, 68, 168, 255}};
    std::vector<formats::DatGroup> groups;
    for (int g = 0; g < 5; ++g) {
        formats::DatGroup group = {(int16_t)(14610 + 10 * g), {}};
        for (int t = 1; t <= MAP_ICON_CRAFT_TYPES; ++t)
            group.images.push_back(flight_icon(group.group_id, (uint16_t)(100 * k_flight_icon[t - 1]), t, colours[g]));
        groups.push_back(group);
    }
    // The texture frames in icon-number order, white for the map's tint; numbers no demo craft
    // uses take the fighter's shape.
    formats::DatGroup frames = {14800, {}};
    for (int n = 1; n <= 13; ++n) {
        int type = 1;
        for (int t = 1; t <= MAP_ICON_CRAFT_TYPES; ++t)
            if (k_flight_icon[t - 1] == n) type = t;
        frames.images.push_back(flight_icon(14800, (uint16_t)n, type, {255, 255, 255, 255}));
    }
    groups.push_back(frames);
    return groups;
}

std::vector<uint8_t> MapIcons_FlightIconFile(void)
{
    std::vector<std::vector<uint8_t>> icons;
    for (int t = 1; t <= MAP_ICON_CRAFT_TYPES; ++t) {
        const IconShape &s = shape(t);
        ArtCanvas c = ArtCanvas_Make(s.w, s.h, {0, 0, 0, 0});
        draw_icon(c, t, 0, 0, {255, 255, 255, 255}, {255, 255, 255, 255}, 0);
        std::vector<uint8_t> icon = {(uint8_t)s.w, (uint8_t)s.h};
        for (const ArtColour &p : c.pixels) icon.push_back(p.a ? 1 : 0);
        icons.push_back(icon);
    }
    return formats::MapIconsWrite(icons);
}
