// The demo data's 2D assets for the remastered presentation: the game-side flight-font group
// the resolver cuts its HUD font tiers from, and a remaster root ("remaster/" in the demo
// folder) with a front-end font, the concourse backdrop and the flight's planet at four times the
// classic size, so the resolver's log names both sources.
#pragma once

#include <string>

#include "formats/dat_writer.h"

// Group 16000: the flight-font sheets of the sprite group of object type 418, as the game keeps
// them for its HUD tiers (DemoTypeface_Load must have succeeded).
formats::DatGroup Remaster2dDemo_FlightFontGroup(void);

// "remaster/fonts/font12" (.fnt, .png), "remaster/resdata/atlas/group_15001" (the concourse
// backdrop) and "group_12510" (the flight's planet), each .yaml and .ktx2.
int Remaster2dDemo_Write(const std::string &root);
