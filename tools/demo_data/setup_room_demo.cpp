#include "setup_room_demo.h"

#include <string.h>

#include <string>

#include "art_canvas.h"
#include "formats/file_tree.h"

namespace {

const ArtColour k_clear = {0, 0, 0, 0}, k_white = {255, 255, 255, 255}, k_amber = {255, 190, 80, 255};

// A wide picture of a mission or a battle: a star field over a planet's limb, the caption
// across it.
formats::DatImage mission_picture(uint16_t id, const std::string &caption, ArtColour tone, int seed)
{
    const int w = 509, h = 150;
    ArtCanvas c = ArtCanvas_Make(w, h, k_clear);
    ArtCanvas_Gradient(c, 0, 0, w, h, {6, 10, 24, 255}, ArtCanvas_Mix({10, 16, 36, 255}, tone, 0.25f));
    for (int s = 0; s < 90; ++s) {
        const int x = (s * 97 + seed * 31) % w, y = (s * 53 + seed * 17) % h;
        ArtCanvas_Fill(c, x, y, 1, 1, ArtCanvas_Mix(tone, k_white, 0.7f));
    }
    ArtCanvas_Disc(c, 90 + seed * 37 % 320, h + 120, 190, ArtCanvas_Mix(tone, {0, 0, 0, 255}, 0.55f));
    ArtCanvas_Ring(c, 90.0f + (float)(seed * 37 % 320), (float)(h + 120), 190, 3, ArtCanvas_Mix(tone, k_white, 0.3f));
    ArtCanvas_Frame(c, 0, 0, w, h, ArtCanvas_Mix(tone, k_white, 0.2f));
    ArtCanvas_Text(c, caption, w / 2, 16, 18, ArtCanvas_Mix(tone, k_white, 0.5f), 1, 1);
    return ArtCanvas_Dat(c, 15210, id, 0, 0);
}

// A craft seen from above in a frame, its name under it.
formats::DatImage craft_picture(int craft_type)
{
    static const char *const names[] = {"", "KESTREL", "CORSAIR", "MULE", "DRUM", "BASTION", "MARAUDER", "WARDEN"};
    const int w = 150, h = 110;
    ArtCanvas c = ArtCanvas_Make(w, h, k_clear);
    ArtCanvas_Panel(c, 0, 0, w, h, {40, 52, 74, 255}, -2);
    const float cx = w / 2.0f, cy = 48, span = 26.0f + 4.0f * (float)craft_type;
    ArtCanvas_Polygon(c,
                      {cx, cy - 34, cx + 8, cy - 6, cx + span, cy + 14, cx + 8, cy + 18, cx, cy + 30, cx - 8, cy + 18,
                       cx - span, cy + 14, cx - 8, cy - 6},
                      {170, 190, 210, 255});
    ArtCanvas_Disc(c, (int)cx, (int)cy - 10, 4, {90, 200, 255, 255});
    ArtCanvas_Text(c, names[craft_type], w / 2, h - 22, 12, k_amber, 1, 1);
    return ArtCanvas_Dat(c, (int16_t)(20000 + craft_type), 1, 0, 0);
}

}  // namespace

std::vector<formats::DatGroup> SetupRoomDemo_SpriteGroups(void)
{
    // "mislarge" is sprite 1 + mission id; the demo tour's missions are ids 7 to 9.
    formats::DatGroup pictures = {15210, {}};
    pictures.images.push_back(mission_picture(1, "COMBAT SIMULATOR", {90, 140, 220, 255}, 0));
    const char *const tour[] = {"ESCORT THE MULE", "THE MULE AGAIN", "LAST RUN OF THE MULE"};
    for (int m = 0; m < 3; ++m)
        pictures.images.push_back(mission_picture((uint16_t)(1 + 7 + m), tour[m], {220, 150, 80, 255}, m + 1));
    // "missmall" from 1000, "battleback" from 2000 (by battle number), "battle00" at 2100.
    pictures.images.push_back(mission_picture(1000, "SIMULATOR", {90, 140, 220, 255}, 5));
    pictures.images.push_back(mission_picture(2000, "THE DEMO TOUR", {200, 120, 90, 255}, 6));
    pictures.images.push_back(mission_picture(2001, "THE FRONTIER", {120, 200, 140, 255}, 7));
    pictures.images.push_back(mission_picture(2100, "THE FIRST BATTLE", {230, 200, 110, 255}, 8));
    std::vector<formats::DatGroup> groups = {pictures};
    for (int t = 1; t <= 7; ++t) groups.push_back({(int16_t)(20000 + t), {craft_picture(t)}});
    return groups;
}

// The skirmish file's version-6 layout: name, version, seed, sixteen 20-byte slots, their option
// records (left empty: the set-up's defaults), five settings, ten team goals, slot names and the
// goal type.
int SetupRoomDemo_Write(const std::string &root)
{
    std::vector<uint8_t> skm(5192, 0);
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
        uint8_t *slot = &skm[72 + 20 * (size_t)s.slot];
        const int16_t group = (int16_t)s.slot;
        const uint16_t craft = (uint16_t)s.craft;
        memcpy(slot, &group, 2), memcpy(slot + 2, &craft, 2);
        slot[13] = (uint8_t)s.count, slot[14] = (uint8_t)s.skill, slot[15] = 1;  // count, skill, role
        snprintf((char *)&skm[4868 + 20 * (size_t)s.slot], 20, "%s", s.name);
    }
    const int32_t settings[5] = {2, 0, 0, 1, 21};  // two teams, shared region, no point limit
    for (int i = 0; i < 5; ++i) put32(4808 + 4 * (size_t)i, settings[i]);
    return formats::WriteFile(root, "SKIRMISH/Raiders.skm", skm);
}
