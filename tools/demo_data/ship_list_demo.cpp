// The demo data's craft catalogue: a few craft of different categories in "shiplist.txt" and
// their tech library texts in "specdesc.txt".
#include <string>

#include "formats/file_tree.h"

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
    return formats::WriteText(root, "SHIPLIST.TXT",
                              "Kestrel,Fighter,Flyable,Known,Skirmish,-,-,-,-,40,60,80,1\n"
                              "Corsair,Fighter,No,Known,Skirmish,-,-,-,-,35,55,70,2\n"
                              "* Transports follow\n"
                              "Mule,Freighter/Heavy Transport,No,Known,Skirmish,-,-,-,-,10,20,30,3\n"
                              "Drum,Container,No,Known,No,-,-,-,-,0,0,0,4\n"
                              "Bastion,Station,No,Unknown,No,-,-,-,-,0,0,0,5\n"
                              "Marauder,Fighter,No,Known,Skirmish,-,-,-,-,30,50,60,6\n"
                              "Warden,Starship,No,Known,No,-,-,-,-,0,0,0,7\n");
}
