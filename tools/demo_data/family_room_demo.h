// The family room in the demo data: the room's picture, the trophies as catalogue sprites of the
// locker group, the robot's face and the monitor's screens, the close-up pictures, the medal
// case's close-up pieces and the award texts, in the forms the room reads.
#pragma once

#include <string>
#include <vector>

#include "formats/dat_writer.h"

// The locker group's trophies (15900), each authored at its place in the room: "medal" + id for
// the missions 0-52 (sprites 100 + id), "battle0" (200), "rating0"-"rating6" (300 + 10 n, four
// frames), "jacket" (400), "vantrel0"-"vantrel5" (600 + k), "helmet" (700), "cologne" (800),
// "ambervane" (900) and "medalcase" (1000).
std::vector<formats::DatImage> FamilyRoomDemo_LockerSprites(int16_t group);

// The room's files: "frontres\family\familyroom.bmp", the monitor picture (its cache
// "MONITOR.CBM"), the robot's face "mqoeye" and the monitor's "emailmon" and "lightmon" (their
// lines of the family list, returned), "medback.bmp", the close-ups of the cologne, the
// Ambervane and the ranks, the medal case's close-up pieces (their lines of the medal list into
// *medal_lines), and "familyawards.txt".
std::string FamilyRoomDemo_Write(const std::string &root, int *ok, std::string *medal_lines);
