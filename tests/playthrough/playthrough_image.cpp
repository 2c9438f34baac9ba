/*
 * Shrinks a captured screen to a half-size RGB picture, stores it as PNG and measures how far it
 * is from another picture. Compare writes its verdict on each pixel into the difference picture as
 * pure red, and ChangedIn counts that exact colour, so Compare must run first and the two must
 * agree on the mark.
 */
#include "playthrough/playthrough_image.h"

#include <stdlib.h>

// The codecs as private copies of this file: the program's libraries carry their own.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace playthrough {

// Past this in any channel a pixel counts as changed: scaling and dithering stay under it.
static const int kChannelSlack = 40;

// An odd last column or row is dropped, so 5x5 gives 2x2. `pixels` must hold width * height
// entries, as the reads are unchecked.
Image Halve(const std::vector<uint32_t> &pixels, int width, int height)
{
    Image out;
    out.width = width / 2;
    out.height = height / 2;
    out.rgb.resize((size_t)out.width * (size_t)out.height * 3);
    for (int y = 0; y < out.height; y++)
        for (int x = 0; x < out.width; x++)
            for (int c = 0; c < 3; c++) {
                const int shift = 16 - 8 * c;
                int sum = 0;
                for (int dy = 0; dy < 2; dy++)
                    for (int dx = 0; dx < 2; dx++)
                        sum +=
                            (int)(pixels[(size_t)(2 * y + dy) * (size_t)width + (size_t)(2 * x + dx)] >> shift) & 255;
                // Adding 2 rounds to the nearest: 10, 10, 10 and 12 sum to 42 and give 11.
                out.rgb[((size_t)y * (size_t)out.width + (size_t)x) * 3 + (size_t)c] = (uint8_t)((sum + 2) / 4);
            }
    return out;
}

int WritePng(const std::string &path, const Image &image)
{
    return stbi_write_png(path.c_str(), image.width, image.height, 3, image.rgb.data(), image.width * 3) != 0;
}

int ReadPng(const std::string &path, Image *image)
{
    int w = 0, h = 0, n = 0;
    // The final 3 forces three channels whatever the file holds, which the copy's size below
    // relies on.
    uint8_t *data = stbi_load(path.c_str(), &w, &h, &n, 3);
    if (!data) return 0;
    image->width = w;
    image->height = h;
    image->rgb.assign(data, data + (size_t)w * (size_t)h * 3);
    stbi_image_free(data);
    return 1;
}

double Compare(const Image &actual, const Image &expected, Image *difference)
{
    *difference = actual;
    // Empty pictures leave here too, which keeps `count` above zero for the division.
    if (actual.width != expected.width || actual.height != expected.height || actual.rgb.empty()) return 1.0;
    size_t off = 0;
    const size_t count = (size_t)actual.width * (size_t)actual.height;
    for (size_t i = 0; i < count; i++) {
        const uint8_t *a = &actual.rgb[i * 3], *e = &expected.rgb[i * 3];
        const bool changed =
            abs(a[0] - e[0]) > kChannelSlack || abs(a[1] - e[1]) > kChannelSlack || abs(a[2] - e[2]) > kChannelSlack;
        uint8_t *d = &difference->rgb[i * 3];
        if (changed) {
            off++;
            d[0] = 255, d[1] = 0, d[2] = 0;
        } else {
            // Dimmed channels reach at most 85, so an unchanged red pixel cannot pass for a mark.
            d[0] = (uint8_t)(a[0] / 3), d[1] = (uint8_t)(a[1] / 3), d[2] = (uint8_t)(a[2] / 3);
        }
    }
    return (double)off / (double)count;
}

// The region is clipped at the right and bottom only, so its x and y must not be negative.
double ChangedIn(const Image &difference, const Region &r)
{
    size_t changed = 0, count = 0;
    for (int y = r.y; y < r.y + r.height && y < difference.height; y++)
        for (int x = r.x; x < r.x + r.width && x < difference.width; x++, count++) {
            const uint8_t *d = &difference.rgb[((size_t)y * (size_t)difference.width + (size_t)x) * 3];
            changed += d[0] == 255 && d[1] == 0 && d[2] == 0;
        }
    // A region with no pixels inside the picture counts as wholly changed, so a misplaced one
    // cannot pass as a match.
    return count ? (double)changed / (double)count : 1.0;
}

}  // namespace playthrough
