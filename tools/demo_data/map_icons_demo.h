// The demo craft's map icons, one shape per craft class pointing up: the briefing map's icon
// sheets (one per IFF colour and a grey one for the highlight's tint), the in-flight map's icon
// sprites (one group per IFF colour, and the white frames of its texture type) and the flight's
// icon file.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "formats/dat_writer.h"

enum { MAP_ICON_CRAFT_TYPES = 7 };  // craft types 1 to 7, the demo's craft

// The icon's rectangle in the briefing sheets as the catalogue line's last four numbers,
// "left,top,right,bottom" (inclusive).
std::string MapIcons_SheetRect(int craft_type);

// Writes FRONTRES/MAPICONS/ (the sheets "lmapicon0" to "lmapicon4", "lgreyicon" and their list).
int MapIcons_WriteBriefingSheets(const std::string &root);

// The in-flight map's sprite groups: 14610 to 14650 (IFF colours, sprites by the map's icon
// number) and 14800 (the texture type's frames, white, in icon-number order).
std::vector<formats::DatGroup> MapIcons_FlightGroups(void);

// "RESOURCE/ICONS640.ICO": each craft type's icon as its width, height and one byte a pixel (0
// clear, 1 set), ended by 0xFF.
std::vector<uint8_t> MapIcons_FlightIconFile(void);
