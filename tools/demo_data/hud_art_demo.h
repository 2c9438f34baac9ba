// Cockpit art of the demo data: the HUD sprite group (targeting computer and MFD frames, the top
// radar frames and the cockpit covers) drawn by the software HUD, and the sprite groups of the
// hardware HUD's texture types (the HUD sheet and the target arrow).
#pragma once

#include <vector>

#include "formats/dat_writer.h"

// Group 10000, written into the demo's sprite file.
formats::DatGroup HudArtDemo_SpriteGroup(void);

// The sprite groups of the HUD's texture types: 12000 (object type 239, the HUD sheet: frames
// 1-50 in order), 12100 (object type 420, the target arrow) and 12150 (object type 549, the
// shield gauge's craft silhouettes: frames 1-3), in white for the HUD's tints.
std::vector<formats::DatGroup> HudArtDemo_TextureGroups(void);
