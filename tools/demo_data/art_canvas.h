// Pictures for the demo data's front end, painted in full colour (gradients, bevelled panels,
// lines, discs and labels in the demo typeface) and then reduced to the paletted forms the game
// reads: up to 255 colours chosen by median cut, index 0 kept for transparency.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "formats/dat_writer.h"

struct ArtColour {
    uint8_t r, g, b, a;  // a 0: transparent
};

struct ArtCanvas {
    int width = 0, height = 0;
    std::vector<ArtColour> pixels;  // width * height, top row first
};

ArtCanvas ArtCanvas_Make(int width, int height, ArtColour fill);
ArtColour ArtCanvas_Mix(ArtColour a, ArtColour b, float t);  // t 0 gives a, 1 gives b
void ArtCanvas_Fill(ArtCanvas &c, int x, int y, int w, int h, ArtColour colour);
// A vertical gradient from `top` to `bottom` over the rectangle.
void ArtCanvas_Gradient(ArtCanvas &c, int x, int y, int w, int h, ArtColour top, ArtColour bottom);
// A raised (depth > 0) or sunken (depth < 0) panel: its face a gradient, its edges lit and shaded.
void ArtCanvas_Panel(ArtCanvas &c, int x, int y, int w, int h, ArtColour face, int depth);
void ArtCanvas_Frame(ArtCanvas &c, int x, int y, int w, int h, ArtColour colour);
void ArtCanvas_Line(ArtCanvas &c, int x0, int y0, int x1, int y1, ArtColour colour);
void ArtCanvas_Disc(ArtCanvas &c, int cx, int cy, int radius, ArtColour colour);
// A filled polygon of (x, y) corners in pixel units (pixel centres at +0.5), its edges smoothed.
void ArtCanvas_Polygon(ArtCanvas &c, const std::vector<float> &xy, ArtColour colour);
// A ring of the given radius and width around (cx, cy), its edges smoothed.
void ArtCanvas_Ring(ArtCanvas &c, float cx, float cy, float radius, float width, ArtColour colour);
// Text of the demo typeface at `pixels` height with its top-left corner at (x, y); `centred`
// centres it on x instead.
void ArtCanvas_Text(ArtCanvas &c, const std::string &text, int x, int y, float pixels, ArtColour colour, int bold,
                    int centred);

// The frames' shared palette (`colours` RGB triples, at most 255 chosen plus index 0, which
// stays black and stands for transparent pixels) and each frame's indices.
void ArtCanvas_Quantise(const std::vector<const ArtCanvas *> &frames, std::vector<uint8_t> *rgb,
                        std::vector<std::vector<uint8_t>> *indices);

// The picture in the game's forms, its colours reduced as above: an 8-bit BMP; an FLC of the
// frames (one palette for all); a catalogue sprite authored at (x, y) whose clear pixels stay
// transparent and whose partly transparent ones keep their alpha.
std::vector<uint8_t> ArtCanvas_Bmp(const ArtCanvas &c);
std::vector<uint8_t> ArtCanvas_Flc(const std::vector<ArtCanvas> &frames);
formats::DatImage ArtCanvas_Dat(const ArtCanvas &c, int16_t group, uint16_t id, int x, int y);
