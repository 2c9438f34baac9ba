// The options datapad's game data: the credits, the joystick action dictionary, the cutscene
// table with the viewer's pictures, and the HUD colour preview's picture.
#pragma once

#include <string>

// Writes the text files and the pictures; the picture lines of the cutscene and config lists
// come back for the lists the front end loads at start.
int OptionsDemo_Write(const std::string &root, std::string *cutscene_pictures, std::string *config_pictures);
