// The demo data's craft catalogue: a few craft of different categories in "shiplist.txt" and
// their tech library texts in "specdesc.txt".
#include <string>

#include "formats/file_tree.h"
#include "map_icons_demo.h"

// The tech library's texts: five lines for each of the 256 craft types, the first seven described.
static std::string spec_texts(void)
{
    static const char *const described[7][5] = {
        {"Kestrel", "Single-seat interceptor", "Twin engines",
         "!KESTREL_DESC!A light, quick fighter that "
         "trades armour for speed. Pilots prize its turn rate in a dogfight; its hull forgives little.",
         "Role: Interceptor"},
        {"Corsair", "Raider fighter", "Swept wings",
         "A fighter stripped for speed and refitted with stolen cannons. Raider packs fly it in pairs.",
         "Role: Raider"},
        {"Mule", "Freighter", "Six crew", "Carries fuel cells and stores between the fleet's stations.",
         "Role: Transport"},
        {"Drum", "Cargo container", "Unpowered", "A sealed container towed by tugs.", "Role: Cargo"},
        {"Bastion", "Orbital station", "Docking bays", "A fortress that guards the system's lanes.", "Role: Station"},
        {"Marauder", "Heavy raider", "Reinforced hull", "A slower, tougher raider that leads the packs.",
         "Role: Heavy raider"},
        {"Warden", "Corvette", "Two turrets", "A small warship whose turrets cover a convoy.", "Role: Escort ship"},
    };
    std::string text = "// Tech library texts: title, two details, description, class text\n";
    for (int i = 0; i < 256; i++)
        for (int f = 0; f < 5; f++) text += std::string(i < 7 ? described[i][f] : "") + "\n";
    return text;
}

int WriteShipListDemo(const std::string &root)
{
    if (!formats::WriteText(root, "SPECDESC.TXT", spec_texts())) return 0;
    // Line n defines craft type n, so the list holds no comment line before the last craft. A
    // line's last four numbers are the craft's rectangle in the briefing map's icon sheets.
    static const char *const lines[MAP_ICON_CRAFT_TYPES] = {
        "Kestrel,Fighter,Flyable,Known,Skirmish,-,-,-,-,",
        "Corsair,Fighter,No,Known,Skirmish,-,-,-,-,",
        "Mule,Freighter/Heavy Transport,No,Known,Skirmish,-,-,-,-,",
        "Drum,Container,No,Known,No,-,-,-,-,",
        "Bastion,Station,No,Unknown,No,-,-,-,-,",
        "Marauder,Fighter,No,Known,Skirmish,-,-,-,-,",
        "Warden,Starship,No,Known,No,-,-,-,-,",
    };
    std::string list;
    for (int t = 1; t <= MAP_ICON_CRAFT_TYPES; ++t) list += std::string(lines[t - 1]) + MapIcons_SheetRect(t) + "\n";
    return formats::WriteText(root, "SHIPLIST.TXT", list);
}
