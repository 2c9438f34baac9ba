// The combat-simulator set-up room's pictures: the mission and battle pictures of sprite group
// 15210, one craft picture a demo craft type (groups 20,000 + type), and a saved skirmish.
#pragma once

#include <string>
#include <vector>

#include "formats/dat_writer.h"

std::vector<formats::DatGroup> SetupRoomDemo_SpriteGroups(void);
// A saved skirmish of the demo craft in the game data's skirmish folder. 1 when written.
int SetupRoomDemo_Write(const std::string &root);
