#include "effect_art_demo.h"

#include <math.h>
#include <stdint.h>

namespace {

enum {
    SIZE = 32,
    FIRST_GROUP = 12300,
    GLOW_GROUP = 1000,
    SUN_GROUP = 12500,
    SUN_SIZE = 64,
    PLANET_GROUP = 12510,
    PLANET_SIZE = 128,
    // The concourse's window shows the tour mission's planet from group 15009 + its number (5).
    CONCOURSE_PLANET_GROUP = 15014,
    CONCOURSE_PLANET_SIZE = 40,
    FLAME_GROUP = 12400,
    FLAME_FRAMES = 6,
    RING_GROUP = 12309,
    RING_SIZE = 64,
    // Not a divisor of 2, 4, 6 or 8: the station's five rings start on frames 2k mod this, so each
    // of rings 1 to 4 starts on a frame of its own.
    RING_FRAMES = 10,
    TUNNEL_GROUP = 3051,
    TUNNEL_SIZE = 64,
    TUNNEL_FRAMES = 8,
};

// One burst: its frames and the three colours from its core to its rim.
struct Burst {
    int frames;
    uint8_t core[3], mid[3], rim[3];
    float start;  // the first frame's radius as a share of the last
};

const Burst k_bursts[] = {
    {8, {255, 250, 210}, {255, 170, 40}, {200, 60, 20}, 0.30f},   // 264
    {8, {255, 245, 200}, {255, 150, 30}, {190, 50, 20}, 0.35f},   // 265
    {8, {255, 255, 230}, {250, 190, 60}, {210, 80, 30}, 0.30f},   // 266
    {8, {255, 240, 190}, {240, 130, 30}, {170, 40, 20}, 0.40f},   // 267
    {6, {255, 250, 220}, {255, 180, 60}, {200, 70, 30}, 0.40f},   // 268
    {6, {255, 255, 230}, {255, 200, 80}, {210, 90, 40}, 0.45f},   // 269
    {6, {230, 210, 180}, {170, 140, 110}, {110, 90, 80}, 0.50f},  // 270
    {4, {255, 255, 255}, {255, 120, 90}, {220, 40, 30}, 0.50f},   // 271
    {4, {255, 255, 255}, {140, 190, 255}, {50, 90, 230}, 0.50f},  // 272
};

// A ragged edge: a fixed pattern per pixel and frame.
float jitter(int x, int y, int f)
{
    uint32_t h = (uint32_t)(x * 73856093) ^ (uint32_t)(y * 19349663) ^ (uint32_t)(f * 83492791);
    h ^= h >> 13, h *= 0x5bd1e995u, h ^= h >> 15;
    return (float)(h & 255) / 255.0f;
}

formats::DatImage frame(const Burst &b, int16_t group, int f)
{
    formats::DatImage image;
    image.kind = 7;
    image.width = image.height = SIZE;
    image.group_id = group, image.image_id = (uint16_t)(f + 1);
    for (const uint8_t *c : {b.core, b.mid, b.rim}) image.palette.insert(image.palette.end(), c, c + 3);
    // The burst grows and burns out from the middle: late frames are a thinning ring.
    const float t = b.frames > 1 ? (float)f / (float)(b.frames - 1) : 1.0f;
    const float radius = (SIZE / 2 - 1) * (b.start + (1.0f - b.start) * t);
    const float hole = t > 0.5f ? radius * (t - 0.5f) * 1.6f : 0.0f;
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            const float dx = x + 0.5f - SIZE / 2, dy = y + 0.5f - SIZE / 2;
            const float d = sqrtf(dx * dx + dy * dy) + 2.0f * jitter(x, y, f) - 1.0f;
            const int lit = d <= radius && d >= hole;
            const float share = radius > 0 ? d / radius : 1.0f;
            // The core cools as the burst ages.
            const uint8_t colour = share < 0.4f - 0.3f * t ? 0 : share < 0.75f ? 1 : 2;
            image.pixels.push_back({colour, (uint8_t)(lit ? 255 : 0)});
        }
    return image;
}

// The glow sprite: a white disc that fades to its rim, in eight shades of alpha.
formats::DatImage glow(void)
{
    formats::DatImage image;
    image.kind = 7;
    image.width = image.height = SIZE;
    image.group_id = GLOW_GROUP, image.image_id = 0;
    image.palette = {255, 255, 255};
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            const float dx = x + 0.5f - SIZE / 2, dy = y + 0.5f - SIZE / 2;
            const float share = sqrtf(dx * dx + dy * dy) / (SIZE / 2);
            const float alpha = share >= 1.0f ? 0.0f : (1.0f - share) * (1.0f - share);
            image.pixels.push_back({0, (uint8_t)(alpha * 255.0f)});
        }
    return image;
}

// One lens element: a tinted shape of a few shades whose alpha `shape` gives by the distance from
// the middle as a share of the radius (0 to 1).
template <typename Shape>
formats::DatImage lens_element(int size, uint16_t image_id, const uint8_t tint[3], Shape shape)
{
    formats::DatImage image;
    image.kind = 7;
    image.width = image.height = (uint16_t)size;
    image.group_id = GLOW_GROUP, image.image_id = image_id;
    image.palette.assign(tint, tint + 3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x + 0.5f - size / 2.0f, dy = y + 0.5f - size / 2.0f;
            const float share = sqrtf(dx * dx + dy * dy) / (size / 2.0f);
            const float alpha = share >= 1.0f ? 0.0f : shape(share, dx, dy);
            image.pixels.push_back({0, (uint8_t)(fminf(fmaxf(alpha, 0.0f), 1.0f) * 255.0f)});
        }
    return image;
}

// The sheet's frames after the glow: frame 2 and 6 unused by the flares, 3 a wide halo, 4 a
// small disc, 5 a soft disc, 7 a thin ring and 8 a starburst.
std::vector<formats::DatImage> lens_elements(void)
{
    static const uint8_t white[3] = {255, 255, 255}, amber[3] = {255, 196, 120}, green[3] = {150, 255, 170},
                         blue[3] = {140, 170, 255}, rose[3] = {255, 150, 190};
    auto disc = [](float share, float, float) { return (1.0f - share) * 0.6f; };
    auto halo = [](float share, float, float) { return (1.0f - share) * (1.0f - share) * 0.5f; };
    auto flat = [](float share, float, float) { return share < 0.8f ? 0.45f : (1.0f - share) * 2.25f; };
    auto ring = [](float share, float, float) { return fmaxf(0.0f, 1.0f - fabsf(share - 0.85f) * 10.0f) * 0.6f; };
    auto burst = [](float share, float dx, float dy) {
        const float spoke = fmaxf(0.0f, 1.0f - fminf(fabsf(dx), fabsf(dy)) / 1.5f);
        return (1.0f - share) * (0.25f + spoke);
    };
    return {lens_element(16, 1, white, disc), lens_element(64, 2, amber, halo), lens_element(32, 3, green, disc),
            lens_element(32, 4, blue, flat),  lens_element(16, 5, white, disc), lens_element(64, 6, rose, ring),
            lens_element(64, 7, white, burst)};
}

// The sun backdrop (texture type 521): a warm white core in a yellow corona that thins to nothing.
formats::DatImage sun(void)
{
    formats::DatImage image;
    image.kind = 7;
    image.width = image.height = SUN_SIZE;
    image.group_id = SUN_GROUP, image.image_id = 0;
    image.palette = {255, 252, 236, 255, 226, 150, 250, 176, 80};
    for (int y = 0; y < SUN_SIZE; ++y)
        for (int x = 0; x < SUN_SIZE; ++x) {
            const float dx = x + 0.5f - SUN_SIZE / 2, dy = y + 0.5f - SUN_SIZE / 2;
            const float share = sqrtf(dx * dx + dy * dy) / (SUN_SIZE / 2);
            const uint8_t colour = share < 0.3f ? 0 : share < 0.55f ? 1 : 2;
            const float alpha = share < 0.3f ? 1.0f : share >= 1.0f ? 0.0f : (1.0f - share) / 0.7f;
            image.pixels.push_back({colour, (uint8_t)(alpha * alpha * 255.0f)});
        }
    return image;
}

// The planet backdrop (texture type 500): a blue-green world lit from its upper right, with a
// darker band of cloud and the night side fading into space.
formats::DatImage planet(int size, int16_t group, uint16_t id)
{
    formats::DatImage image;
    image.kind = 7;
    image.width = image.height = (uint16_t)size;
    image.group_id = group, image.image_id = id;
    image.palette = {70, 140, 210, 40, 100, 170, 60, 130, 90, 20, 40, 70, 200, 220, 235};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = (x + 0.5f) / ((float)size / 2) - 1, dy = (y + 0.5f) / ((float)size / 2) - 1;
            const float r2 = dx * dx + dy * dy;
            if (r2 >= 1.0f) {
                image.pixels.push_back({0, 0});
                continue;
            }
            const float dz = sqrtf(1.0f - r2);
            const float light = 0.6f * dx - 0.6f * dy + 0.5f * dz;  // towards the upper right
            const float land = sinf(dx * 7.0f + dy * 3.0f) * cosf(dy * 5.0f - dx * 2.0f);
            uint8_t colour = land > 0.35f ? 2 : fabsf(dy + 0.1f * dx) < 0.08f ? 4 : jitter(x, y, 0) < 0.5f ? 0 : 1;
            if (light < 0.05f) colour = 3;
            image.pixels.push_back({colour, 255});
        }
    return image;
}

// A wreck's flames (texture type 279): a tongue of fire that flickers over six frames, taller
// than wide, hot at its root.
formats::DatImage flame(int f)
{
    formats::DatImage image;
    image.kind = 7;
    image.width = 16, image.height = 32;
    image.group_id = FLAME_GROUP, image.image_id = (uint16_t)(f + 1);
    image.palette = {255, 245, 200, 255, 170, 40, 210, 70, 20};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x) {
            const float up = 1.0f - (y + 0.5f) / 32.0f;  // 0 at the root, 1 at the tip
            const float sway = 2.0f * sinf(up * 6.0f + (float)f * 1.1f) * up;
            const float half = 7.0f * (1.0f - up) * (0.8f + 0.2f * jitter(x, y, f));
            const float d = fabsf(x + 0.5f - 8.0f - sway);
            const int lit = d <= half;
            const uint8_t colour = d < half * 0.4f && up < 0.6f ? 0 : up < 0.7f ? 1 : 2;
            image.pixels.push_back({colour, (uint8_t)(lit ? 255 : 0)});
        }
    return image;
}

// A shock-wave ring of the battle station (texture type 321): a band of fire round an empty middle,
// white where it burns hottest, orange, then a red rim that thins into the dark; soft at both edges
// (one alpha per texel). Its hot spots turn round the ring from frame to frame, so the looping
// frames churn.
formats::DatImage shock_ring(int f)
{
    formats::DatImage image;
    image.width = image.height = RING_SIZE;
    image.group_id = RING_GROUP, image.image_id = (uint16_t)(f + 1);
    image.palette = {255, 255, 235, 255, 220, 140, 255, 160, 60, 230, 90, 30, 170, 40, 30};
    const float turn = 2.0f * (float)M_PI * (float)f / (float)RING_FRAMES;
    for (int y = 0; y < RING_SIZE; ++y)
        for (int x = 0; x < RING_SIZE; ++x) {
            const float dx = x + 0.5f - RING_SIZE / 2, dy = y + 0.5f - RING_SIZE / 2;
            const float share = sqrtf(dx * dx + dy * dy) / (RING_SIZE / 2);
            const float a = atan2f(dy, dx);
            // Three hot spots and five smaller flares round the ring, turning against each other.
            const float heat = 0.55f + 0.25f * sinf(3.0f * a + turn) + 0.2f * sinf(5.0f * a - 2.0f * turn);
            const float band = 1.0f - fabsf(share - 0.8f) / (0.07f + 0.06f * heat);
            if (band <= 0.0f) {
                image.pixels.push_back({0, 0});
                continue;
            }
            const float glow = band * (0.6f + 0.4f * heat);
            const uint8_t colour = glow > 0.85f ? 0 : glow > 0.65f ? 1 : glow > 0.45f ? 2 : glow > 0.25f ? 3 : 4;
            image.pixels.push_back({colour, (uint8_t)(fminf(1.0f, glow * 1.4f) * 255.0f)});
        }
    return image;
}

// The hyperspace tunnel's wall (texture type 238): blue-white streaks running along it, each
// frame a step further, so the looping frames flow past the craft.
formats::DatImage tunnel_wall(int f)
{
    formats::DatImage image;
    image.width = image.height = TUNNEL_SIZE;
    image.group_id = TUNNEL_GROUP, image.image_id = (uint16_t)(f + 1);
    image.palette = {240, 250, 255, 150, 190, 255, 60, 90, 200, 10, 20, 70};
    for (int y = 0; y < TUNNEL_SIZE; ++y)
        for (int x = 0; x < TUNNEL_SIZE; ++x) {
            const float along = (float)((y + f * TUNNEL_SIZE / TUNNEL_FRAMES) % TUNNEL_SIZE) / (float)TUNNEL_SIZE;
            const float streak =
                0.5f + 0.5f * sinf(2.0f * (float)M_PI * (x * 5.0f / (float)TUNNEL_SIZE + along * 0.5f));
            const float flicker = jitter(x, (y + f * 8) % TUNNEL_SIZE, 0);
            const float light = streak * (0.7f + 0.3f * flicker);
            const uint8_t colour = light > 0.9f ? 0 : light > 0.65f ? 1 : light > 0.35f ? 2 : 3;
            image.pixels.push_back({colour, 255});
        }
    return image;
}

}  // namespace

std::vector<formats::DatGroup> EffectArtDemo_TextureGroups(void)
{
    formats::DatGroup sheet = {GLOW_GROUP, {glow()}};
    for (const formats::DatImage &element : lens_elements()) sheet.images.push_back(element);
    formats::DatGroup flames = {FLAME_GROUP, {}};
    for (int f = 0; f < FLAME_FRAMES; ++f) flames.images.push_back(flame(f));
    std::vector<formats::DatGroup> groups = {
        sheet,
        {SUN_GROUP, {sun()}},
        {PLANET_GROUP, {planet(PLANET_SIZE, PLANET_GROUP, 0)}},
        flames,
        {CONCOURSE_PLANET_GROUP, {planet(CONCOURSE_PLANET_SIZE, CONCOURSE_PLANET_GROUP, 1)}}};
    formats::DatGroup rings = {RING_GROUP, {}};
    for (int f = 0; f < RING_FRAMES; ++f) rings.images.push_back(shock_ring(f));
    groups.push_back(rings);
    formats::DatGroup tunnel = {TUNNEL_GROUP, {}};
    for (int f = 0; f < TUNNEL_FRAMES; ++f) tunnel.images.push_back(tunnel_wall(f));
    groups.push_back(tunnel);
    for (int k = 0; k < (int)(sizeof k_bursts / sizeof k_bursts[0]); ++k) {
        formats::DatGroup g = {(int16_t)(FIRST_GROUP + k), {}};
        for (int f = 0; f < k_bursts[k].frames; ++f) g.images.push_back(frame(k_bursts[k], g.group_id, f));
        groups.push_back(g);
    }
    return groups;
}

formats::DatImage EffectArtDemo_Planet(int scale) { return planet(PLANET_SIZE * scale, PLANET_GROUP, 0); }
