// The demo data's craft catalogue: a few craft of different categories in "shiplist.txt".
#include <string>

#include "formats/file_tree.h"

int WriteShipListDemo(const std::string &root)
{
    return formats::WriteText(root, "SHIPLIST.TXT",
                              "Kestrel,Fighter,Flyable,Known,Skirmish,-,-,-,-,40,60,80,1\n"
                              "Heron,Fighter,Flyable,Unknown,Skirmish,-,-,-,-,35,55,70,2\n"
                              "* Transports follow\n"
                              "Mule,Shuttle/Light Transport,No,Known,Skirmish,-,-,-,-,10,20,30,3\n"
                              "Drum,Container,No,Known,No,-,-,-,-,0,0,0,4\n"
                              "Bastion,Station,No,Unknown,No,-,-,-,-,0,0,0,5\n");
}
