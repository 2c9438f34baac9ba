/*
 * Paints shapes and text into an in-memory RGBA canvas, then cuts its colours down to one palette
 * for the BMP, FLC and sprite forms. Solid shapes end in put, which overwrites a pixel; smoothed
 * shapes and text end in blend, which mixes by coverage. Both drop points outside the canvas, so a
 * shape may overhang its edges, and what is drawn later covers what lies below. The three output
 * functions share ArtCanvas_Quantise, which gives palette index 0 to pixels of zero alpha and to
 * no others.
 */
#include "art_canvas.h"

#include <math.h>
#include <stdlib.h>

#include <algorithm>

#include "formats/bmp_writer.h"
#include "formats/flc_writer.h"
#include "typeface.h"

ArtCanvas ArtCanvas_Make(int width, int height, ArtColour fill)
{
    ArtCanvas c;
    c.width = width, c.height = height;
    c.pixels.assign((size_t)width * height, fill);
    return c;
}

// Alpha is not interpolated: the result takes the larger of the two, so a gradient from clear to
// solid is solid throughout. A t outside 0 to 1 is clamped, which keeps the rounded channels
// within a byte; 0 to 255 at t 0.25 gives 64.
ArtColour ArtCanvas_Mix(ArtColour a, ArtColour b, float t)
{
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return {(uint8_t)lroundf(a.r + (b.r - a.r) * t), (uint8_t)lroundf(a.g + (b.g - a.g) * t),
            (uint8_t)lroundf(a.b + (b.b - a.b) * t), (uint8_t)(a.a > b.a ? a.a : b.a)};
}

static void put(ArtCanvas &c, int x, int y, ArtColour colour)
{
    if (x >= 0 && y >= 0 && x < c.width && y < c.height) c.pixels[(size_t)y * c.width + x] = colour;
}

// A clear pixel has no colour worth mixing, so it takes the new colour unmixed and turns opaque
// only from half coverage up; smoothed edges over a transparent ground are therefore hard. Over a
// visible pixel the colour is mixed by t.
static void blend(ArtCanvas &c, int x, int y, ArtColour colour, float t)
{
    if (x < 0 || y < 0 || x >= c.width || y >= c.height) return;
    ArtColour &p = c.pixels[(size_t)y * c.width + x];
    p = p.a ? ArtCanvas_Mix(p, colour, t) : ArtColour{colour.r, colour.g, colour.b, (uint8_t)(t >= 0.5f ? 255 : 0)};
}

void ArtCanvas_Fill(ArtCanvas &c, int x, int y, int w, int h, ArtColour colour)
{
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) put(c, i, j, colour);
}

void ArtCanvas_Gradient(ArtCanvas &c, int x, int y, int w, int h, ArtColour top, ArtColour bottom)
{
    // Dividing by h - 1 makes the last row exactly `bottom`; a single row has no span to divide by
    // and takes `top`.
    for (int j = 0; j < h; ++j)
        ArtCanvas_Fill(c, x, y + j, w, 1, ArtCanvas_Mix(top, bottom, h > 1 ? (float)j / (h - 1) : 0));
}

void ArtCanvas_Frame(ArtCanvas &c, int x, int y, int w, int h, ArtColour colour)
{
    ArtCanvas_Fill(c, x, y, w, 1, colour), ArtCanvas_Fill(c, x, y + h - 1, w, 1, colour);
    ArtCanvas_Fill(c, x, y, 1, h, colour), ArtCanvas_Fill(c, x + w - 1, y, 1, h, colour);
}

void ArtCanvas_Panel(ArtCanvas &c, int x, int y, int w, int h, ArtColour face, int depth)
{
    const ArtColour white = {255, 255, 255, 255}, black = {0, 0, 0, 255};
    ArtCanvas_Gradient(c, x, y, w, h, ArtCanvas_Mix(face, white, 0.18f), ArtCanvas_Mix(face, black, 0.25f));
    const int d = abs(depth);
    const ArtColour light = ArtCanvas_Mix(face, white, 0.55f), shade = ArtCanvas_Mix(face, black, 0.6f);
    // Each pass draws one edge ring, a pixel further in than the last. Bottom and right come
    // second, so they own the top-right and bottom-left corners where the two tones meet.
    for (int k = 0; k < d; ++k) {
        const ArtColour tl = depth > 0 ? light : shade, br = depth > 0 ? shade : light;
        ArtCanvas_Fill(c, x + k, y + k, w - 2 * k, 1, tl), ArtCanvas_Fill(c, x + k, y + k, 1, h - 2 * k, tl);
        ArtCanvas_Fill(c, x + k, y + h - 1 - k, w - 2 * k, 1, br),
            ArtCanvas_Fill(c, x + w - 1 - k, y + k, 1, h - 2 * k, br);
    }
}

void ArtCanvas_Line(ArtCanvas &c, int x0, int y0, int x1, int y1, ArtColour colour)
{
    // One step per pixel along the longer axis leaves no gaps, and both ends are drawn. From (0,0)
    // to (4,2) there are 4 steps and the rows are 0, 1, 1, 2, 2. Equal end points give 0 steps and
    // a single pixel.
    const int steps = std::max(abs(x1 - x0), abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
        const float t = steps ? (float)i / steps : 0;
        put(c, (int)lroundf(x0 + (x1 - x0) * t), (int)lroundf(y0 + (y1 - y0) * t), colour);
    }
}

void ArtCanvas_Disc(ArtCanvas &c, int cx, int cy, int radius, ArtColour colour)
{
    for (int y = -radius - 1; y <= radius + 1; ++y)
        for (int x = -radius - 1; x <= radius + 1; ++x) {
            // Distance beyond the radius, measured between whole pixel positions. Coverage is full
            // up to the radius and fades to nothing one pixel further: at radius 2, offset (2,1)
            // lies 0.24 outside and gets 0.76.
            const float d = sqrtf((float)(x * x + y * y)) - (float)radius;
            if (d < 1) blend(c, cx + x, cy + y, colour, d <= 0 ? 1.0f : 1.0f - d);
        }
}

// The share of the pixel's 4 x 4 sample points inside the polygon (even-odd rule).
static float polygon_coverage(const std::vector<float> &xy, int px, int py)
{
    int inside = 0;
    const size_t n = xy.size() / 2;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
            const float x = (float)px + (sx + 0.5f) / 4, y = (float)py + (sy + 0.5f) / 4;
            int odd = 0;
            // j trails i and starts at the last corner, which closes the outline without repeating
            // the first point.
            for (size_t i = 0, j = n - 1; i < n; j = i++) {
                const float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
                // The first test passes only when the edge's ends lie on different sides of the
                // sample's row, so yj - yi is never zero in the division, and a corner shared by
                // two edges is not counted twice.
                if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) odd ^= 1;
            }
            inside += odd;
        }
    return (float)inside / 16;
}

void ArtCanvas_Polygon(ArtCanvas &c, const std::vector<float> &xy, ArtColour colour)
{
    if (xy.size() < 6) return;
    float x0 = xy[0], x1 = xy[0], y0 = xy[1], y1 = xy[1];
    for (size_t i = 0; i + 1 < xy.size(); i += 2)
        x0 = std::min(x0, xy[i]), x1 = std::max(x1, xy[i]), y0 = std::min(y0, xy[i + 1]), y1 = std::max(y1, xy[i + 1]);
    for (int y = (int)floorf(y0); y <= (int)ceilf(y1); ++y)
        for (int x = (int)floorf(x0); x <= (int)ceilf(x1); ++x) {
            const float t = polygon_coverage(xy, x, y);
            if (t > 0) blend(c, x, y, colour, t);
        }
}

void ArtCanvas_Ring(ArtCanvas &c, float cx, float cy, float radius, float width, ArtColour colour)
{
    const int reach = (int)ceilf(radius + width) + 1;
    for (int y = (int)cy - reach; y <= (int)cy + reach; ++y)
        for (int x = (int)cx - reach; x <= (int)cx + reach; ++x) {
            const float d = fabsf(sqrtf(((float)x + 0.5f - cx) * ((float)x + 0.5f - cx) +
                                        ((float)y + 0.5f - cy) * ((float)y + 0.5f - cy)) -
                                  radius);
            // Coverage falls across one pixel centred on the band's edge: with width 2, a pixel
            // centre 1 away from the radius line gets 0.5, and one 1.5 away gets none.
            const float t = width / 2 + 0.5f - d;
            if (t > 0) blend(c, x, y, colour, t > 1 ? 1 : t);
        }
}

void ArtCanvas_Text(ArtCanvas &c, const std::string &text, int x, int y, float pixels, ArtColour colour, int bold,
                    int centred)
{
    const int style = bold ? DEMO_TYPEFACE_SANS_BOLD : DEMO_TYPEFACE_SANS;
    if (centred) x -= DemoTypeface_TextWidth(style, pixels, text) / 2;
    DemoTypeface_Draw(style, pixels, text, x, y,
                      [&](int px, int py, uint8_t v) { blend(c, px, py, colour, v / 255.0f); });
}

// ---------------------------------------------------------------- colour reduction

namespace {

struct Box {
    std::vector<uint32_t> colours;  // 15-bit colours with their counts below
};

// k is 0 for red, 1 for green and 2 for blue, at bits 10, 5 and 0 of the 15-bit colour; the result
// is 0 to 31.
int channel(uint32_t c, int k) { return (int)(c >> (10 - 5 * k)) & 31; }

}  // namespace

void ArtCanvas_Quantise(const std::vector<const ArtCanvas *> &frames, std::vector<uint8_t> *rgb,
                        std::vector<std::vector<uint8_t>> *indices)
{
    // Pixels are counted by their top 5 bits per channel over the whole set of frames, so one
    // palette serves them all. Partly transparent pixels weigh as much as opaque ones.
    std::vector<uint32_t> count(32768, 0);
    for (const ArtCanvas *f : frames)
        for (const ArtColour &p : f->pixels)
            if (p.a) count[(uint32_t)(p.r >> 3) << 10 | (uint32_t)(p.g >> 3) << 5 | (uint32_t)(p.b >> 3)]++;
    std::vector<Box> boxes(1);
    for (uint32_t c = 0; c < 32768; ++c)
        if (count[c]) boxes[0].colours.push_back(c);
    // Split the box with the widest channel range at its median until 255 boxes stand.
    while (boxes.size() < 255) {
        int best = -1, best_range = 0, best_channel = 0;
        for (size_t b = 0; b < boxes.size(); ++b) {
            if (boxes[b].colours.size() < 2) continue;
            for (int k = 0; k < 3; ++k) {
                int lo = 31, hi = 0;
                for (uint32_t c : boxes[b].colours) lo = std::min(lo, channel(c, k)), hi = std::max(hi, channel(c, k));
                if (hi - lo > best_range) best_range = hi - lo, best = (int)b, best_channel = k;
            }
        }
        // Distinct colours differ in some channel, so this happens only when no box holds two.
        // Pictures with at most 255 distinct 15-bit colours thus get an entry for each.
        if (best < 0) break;
        std::vector<uint32_t> &cs = boxes[(size_t)best].colours;
        std::sort(cs.begin(), cs.end(),
                  [&](uint32_t a, uint32_t b) { return channel(a, best_channel) < channel(b, best_channel); });
        uint64_t total = 0, half = 0;
        for (uint32_t c : cs) total += count[c];
        size_t cut = 0;
        while (cut + 1 < cs.size() && (half += count[cs[cut]]) * 2 < total) cut++;
        // The colour that reaches half the pixel count stays in the lower box, and the clamp
        // leaves both boxes at least one colour. Counts 1, 1, 6, 2 stop at position 2 and cut at
        // 3.
        cut = std::max<size_t>(1, std::min(cut + 1, cs.size() - 1));
        Box upper;
        upper.colours.assign(cs.begin() + (long)cut, cs.end());
        cs.resize(cut);
        // May move the boxes in memory, which ends the life of `cs`; it must not be used after
        // this.
        boxes.push_back(upper);
    }
    rgb->assign(256 * 3, 0);
    std::vector<uint8_t> map(32768, 1);
    for (size_t b = 0; b < boxes.size(); ++b) {
        uint64_t sum[3] = {0, 0, 0}, n = 0;
        for (uint32_t c : boxes[b].colours) {
            for (int k = 0; k < 3; ++k) sum[k] += (uint64_t)channel(c, k) * count[c];
            n += count[c];
            // Box b becomes palette entry b + 1, leaving 0 free; 255 boxes end at index 255, the
            // most a byte holds.
            map[c] = (uint8_t)(b + 1);
        }
        // The pixel-weighted mean, scaled from 0-31 to 0-255 and rounded by the n / 2. Level 10
        // three times and level 20 once sum to 50, giving 411 and then 413 / 4 = 103. With no
        // visible pixels n is 0 and the entry stays black.
        for (int k = 0; k < 3 && n; ++k) (*rgb)[(b + 1) * 3 + (size_t)k] = (uint8_t)((sum[k] * 255 / 31 + n / 2) / n);
    }
    indices->clear();
    for (const ArtCanvas *f : frames) {
        std::vector<uint8_t> out(f->pixels.size(), 0);
        for (size_t i = 0; i < out.size(); ++i) {
            const ArtColour &p = f->pixels[i];
            if (p.a) out[i] = map[(uint32_t)(p.r >> 3) << 10 | (uint32_t)(p.g >> 3) << 5 | (uint32_t)(p.b >> 3)];
        }
        indices->push_back(out);
    }
}

// ---------------------------------------------------------------- file forms

std::vector<uint8_t> ArtCanvas_Bmp(const ArtCanvas &c)
{
    std::vector<uint8_t> rgb;
    std::vector<std::vector<uint8_t>> indices;
    ArtCanvas_Quantise({&c}, &rgb, &indices);
    return formats::BmpFile(c.width, c.height, 8, indices[0], rgb);
}

std::vector<uint8_t> ArtCanvas_Flc(const std::vector<ArtCanvas> &frames)
{
    std::vector<const ArtCanvas *> list;
    // The list points into `frames`, which stays unchanged until the palette is made.
    for (const ArtCanvas &f : frames) list.push_back(&f);
    std::vector<uint8_t> rgb;
    std::vector<std::vector<uint8_t>> indices;
    ArtCanvas_Quantise(list, &rgb, &indices);
    // Takes the animation's size from the first frame, so there must be at least one, and the
    // others should match it.
    return formats::FlcAnimation(formats::FLC_MAGIC_FLC, frames[0].width, frames[0].height, indices, rgb.data());
}

formats::DatImage ArtCanvas_Dat(const ArtCanvas &c, int16_t group, uint16_t id, int x, int y)
{
    std::vector<uint8_t> rgb;
    std::vector<std::vector<uint8_t>> indices;
    ArtCanvas_Quantise({&c}, &rgb, &indices);
    formats::DatImage image;
    image.kind = 9;
    image.width = (uint16_t)c.width, image.height = (uint16_t)c.height;
    image.group_id = group, image.image_id = id;
    image.anchor_x = x, image.anchor_y = y;
    image.palette = rgb;
    // Pairs each index with the canvas's own alpha, since the palette reduction keeps only clear
    // or not clear.
    for (size_t i = 0; i < indices[0].size(); ++i) image.pixels.push_back({indices[0][i], c.pixels[i].a});
    return image;
}
