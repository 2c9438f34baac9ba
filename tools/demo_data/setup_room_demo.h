// The combat-simulator set-up room's pictures: the mission and battle pictures of sprite group
// 15210, one craft picture a demo craft type (groups 20,000 + type), and a saved skirmish.
#pragma once

#include <string>
#include <vector>

#include "formats/dat_writer.h"

std::vector<formats::DatGroup> SetupRoomDemo_SpriteGroups(void);
// The bottom strip's pictures in the front end's main group: the settings tiles, the strip's
// arrows, the editor's, save dialog's and list's buttons and the strip's bar.
std::vector<formats::DatImage> SetupRoomDemo_StripSprites(int16_t group);
// The craft list's frame pieces and the mission list's rating icons as pictures of the
// skirmish list; returns the list's lines.
std::string SetupRoomDemo_WritePanelPictures(const std::string &root, int *ok);
// A saved skirmish of the demo craft in the game data's skirmish folder. 1 when written.
int SetupRoomDemo_Write(const std::string &root);
