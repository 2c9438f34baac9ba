// Screenshots as small RGB pictures: halved, written and read as PNG, and compared pixel by pixel.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace playthrough {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel, row by row
};

// The screen (0xRRGGBB row by row) at half its width and height, each pixel the mean of four.
Image Halve(const std::vector<uint32_t> &pixels, int width, int height);
int WritePng(const std::string &path, const Image &image);
int ReadPng(const std::string &path, Image *image);
// The fraction of pixels whose colour differs by more than a little in any channel (1 when the
// sizes differ); `difference` shows the actual picture dimmed with those pixels in red.
double Compare(const Image &actual, const Image &expected, Image *difference);

// A part of the picture that must match more closely than the whole.
struct Region {
    int x, y, width, height;
};
// The fraction of the region's pixels that the difference picture marks as changed.
double ChangedIn(const Image &difference, const Region &region);

}  // namespace playthrough
