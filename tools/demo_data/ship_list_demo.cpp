// The demo data's craft catalogue: a few craft of different categories in "shiplist.txt" and
// their tech library texts in "specdesc.txt".
#include <string>

#include "formats/file_tree.h"

// The tech library's texts: five lines for each of the 256 craft types, the first five described.
static std::string spec_texts(void)
{
    static const char *const described[5][5] = {
        {"Kestrel", "Single-seat interceptor", "Twin engines",
         "!KESTREL_DESC!A light, quick fighter that "
         "trades armour for speed. Pilots prize its turn rate in a dogfight; its hull forgives little.",
         "Role: Interceptor"},
        {"Heron", "Patrol fighter", "Long range", "A steady patrol craft with shields fore and aft.", "Role: Escort"},
        {"Mule", "Light transport", "Six crew", "Carries cargo and troops between the fleet's ships.",
         "Role: Transport"},
        {"Drum", "Cargo container", "Unpowered", "A sealed container towed by tugs.", "Role: Cargo"},
        {"Bastion", "Orbital station", "Docking bays", "A fortress that guards the system's lanes.", "Role: Station"},
    };
    std::string text = "// Tech library texts: title, two details, description, class text\n";
    for (int i = 0; i < 256; i++)
        for (int f = 0; f < 5; f++) text += std::string(i < 5 ? described[i][f] : "") + "\n";
    return text;
}

int WriteShipListDemo(const std::string &root)
{
    if (!formats::WriteText(root, "SPECDESC.TXT", spec_texts())) return 0;
    return formats::WriteText(root, "SHIPLIST.TXT",
                              "Kestrel,Fighter,Flyable,Known,Skirmish,-,-,-,-,40,60,80,1\n"
                              "Heron,Fighter,Flyable,Unknown,Skirmish,-,-,-,-,35,55,70,2\n"
                              "* Transports follow\n"
                              "Mule,Shuttle/Light Transport,No,Known,Skirmish,-,-,-,-,10,20,30,3\n"
                              "Drum,Container,No,Known,No,-,-,-,-,0,0,0,4\n"
                              "Bastion,Station,No,Unknown,No,-,-,-,-,0,0,0,5\n");
}
