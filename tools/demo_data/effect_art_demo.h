// Flight effect art of the demo data: the glow sprite, the sun and planet backdrops, wreck flames and the animated
// frames of the explosion, cloud and spark types, so that a destroyed craft bursts and its burst ends, and the
// battle station's shock-wave rings.
#pragma once

#include <vector>

#include "formats/dat_writer.h"

// The glow sprite of texture type 237 (sprite group 1000, image 0) and the lens flares' elements
// (images 1 to 7, the sheet's frames 2 to 8), the sun of backdrop texture
// type 521 (sprite group 12500, image 0), the planet of backdrop texture type 500 (sprite group
// 12510, image 0), the six frames of a burning wreck's flames (texture type 279, sprite group
// 12400, images 1 to 6), the same planet small for the concourse's window (sprite group 15014,
// image 1), then the sprite groups
// 12300-12308 of object types 264-272 (264-267 craft bursts, 268 and 269 small bursts, 270 the
// cloud of a large hull, 271 a laser's spark, 272 an ion bolt's), in frame order, and the ten looping
// frames of the battle station's shock-wave ring (texture type 321, sprite group 12309, images 1 to 10).
std::vector<formats::DatGroup> EffectArtDemo_TextureGroups(void);
// The planet of backdrop texture type 500 drawn at `scale` times its classic size (group 12510,
// image 0), for the remastered view's own copy of it.
formats::DatImage EffectArtDemo_Planet(int scale);
