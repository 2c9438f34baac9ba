// Cockpit art of the demo data: the HUD sprite group (targeting computer and MFD frames, the top
// radar frames and the cockpit covers) drawn by the software HUD.
#pragma once

#include "formats/dat_writer.h"

// Group 10000, written into the demo's sprite file.
formats::DatGroup HudArtDemo_SpriteGroup(void);
