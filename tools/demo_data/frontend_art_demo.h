// Front-end art of the demo data: the fonts, the boot image lists with their pictures (BMP, an
// FLC animation and a CBM image), the briefing screen's map icon sheets and backgrounds, and the
// sprite-catalogue groups of the atlas images and cursor.
#pragma once

#include <string>
#include <vector>

#include "formats/dat_writer.h"

int WriteFrontendArtDemo(const std::string &root);
// Groups 15000, 15900 and 15220, written into the demo's sprite file.
std::vector<formats::DatGroup> FrontendArtDemo_SpriteGroups(void);
