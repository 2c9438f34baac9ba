/*
 * Turns the backdrop records of a mission into arcs of points and draws them around the camera.
 * Backdrop_BuildCoordinateBuffers has to run before strips can draw: it fills in the segment
 * count, segments per image, half height and point buffer that Backdrop_DrawCoordinateStrip reads.
 * Backdrop_RenderCurrentRegion then picks a path for a record from g_useHardware3D and its face: a
 * curved strip, a flat quad on world axes, or a screen-aligned sprite. Textures pass through
 * shared state, since FeDiskIo_SelectTextureFrame sets the picture that current_frame reads back,
 * so selection must come before reading or drawing.
 */
#include "classic_render/backdrop.h"

#include <math.h>
#include <string.h>

#include "classic_render/render_quad.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/renderer.h"
#include "classic_render/std3d.h"
#include "classic_render/transfm2.h"
#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_type.h"
#include "gamedata/sprite_texture.h"
#include "host/runtime/debug.h"
#include "host/runtime/math2.h"
#include "host/runtime/memory.h"
#include "host/runtime/trig2.h"
#include "mission/mission.h"
#include "mission/player.h"

// Corners run top left, top right, bottom right, bottom left, the same order as the quads of the
// strip drawer.
float g_backdropStripTexCoords[4][2];

// With BACKDROP_FIXED_FRAME a record shows the one frame in imageNumber; without it the arc runs
// through the type's frames side by side. BACKDROP_RING sizes the arc as a share of the full
// circle instead of from the picture's pixels.
enum {
    BACKDROP_FIXED_FRAME = 1,
    BACKDROP_RING = 2,
    BACKDROP_STATION = 487,
    BACKDROP_STATION_GLOW = 488,
    USED_FRAME_MARKS = 100,
};

static const double PI = 3.14159265358979323846;

static ModelTypeEntry *type_entry(int32_t type)
{
    return type >= 0 && type < MODEL_TYPE_COUNT ? &g_modelTypeTable[type] : nullptr;
}

// Gives whichever level was last selected for the type, so the pointer has to be fetched again
// after another selection. Null means a type out of range or nothing selected.
static SpriteTexLevelImage *current_frame(int32_t type)
{
    ModelTypeEntry *e = type_entry(type);
    return e ? (SpriteTexLevelImage *)e->resource : nullptr;
}

// The frames array stores the levels of a frame together: with four levels, frame 3 starts at
// entry (3 - 1) * 4 = 8.
static int32_t levels_per_frame(const ModelTypeEntry *e) { return (e->type_flags & FEDISKIO_TEX_ONE_LEVEL) ? 1 : 4; }

static int32_t region_count(void)
{
    return g_missionRegionCount < MISSION_MAX_REGIONS ? g_missionRegionCount : MISSION_MAX_REGIONS;
}

// The region indexes the count table directly, so the caller must have it in range already; the
// stored count is clamped because it bounds loops over a fixed array.
static int32_t records_in(int32_t region)
{
    int32_t n = g_backdropCountByRegion[region];
    return n < 0 ? 0 : n > MISSION_BACKDROPS_PER_REGION ? MISSION_BACKDROPS_PER_REGION : n;
}

// Walks the whole table rather than the mission's own counts, so buffers built under larger counts
// are released too. Clearing the count and pointer makes a second call do nothing.
void Backdrop_FreeCoordinateBuffers(void)
{
    for (int32_t r = 0; r < MISSION_MAX_REGIONS; ++r)
        for (int32_t i = 0; i < MISSION_BACKDROPS_PER_REGION; ++i) {
            BackdropRecord *b = &g_backdropRecordsByRegion[r][i];
            if (b->segmentCount > 0 && b->coords) Memory_FreeTagged("WORLDRECTCOORDS", b->coords);
            b->segmentCount = 0;
            b->coords = nullptr;
        }
}

// Frames of a multi-frame type that no backdrop of the mission shows give their textures back.
static void release_unused_frames(const BackdropRecord *rec)
{
    // Frames are numbered from 1, so entry 0 stays unused and the array needs one entry more than
    // the highest mark.
    uint8_t used[USED_FRAME_MARKS + 1] = {};
    for (int32_t r = 0; r < region_count(); ++r)
        for (int32_t i = 0; i < records_in(r); ++i) {
            BackdropRecord *b = &g_backdropRecordsByRegion[r][i];
            if (b->backdropType != rec->backdropType) continue;
            // Image number 0 stands for frame 1. The change is stored in the record, because the
            // frame is later selected by this number.
            if (b->imageNumber == 0) b->imageNumber = 1;
            if (b->imageNumber <= USED_FRAME_MARKS) used[b->imageNumber] = 1;
        }
    ModelTypeEntry *e = type_entry(rec->backdropType);
    if (!e || !e->frames || !e->line) return;
    SpriteTexLevelImage *frames = (SpriteTexLevelImage *)e->frames;
    int32_t per = levels_per_frame(e);
    for (int32_t k = 1; k <= e->line; ++k) {
        if (k <= USED_FRAME_MARKS && used[k]) continue;
        // Frames past the marks are kept: no backdrop can name them as used.
        if (k > USED_FRAME_MARKS) break;
        SpriteTexLevelImage *f = &frames[(size_t)(k - 1) * per];
        if (!f->image) continue;
        // The image pointer is a texture surface in hardware mode and a tagged memory block
        // otherwise, so the mode must be the one the frames were loaded under.
        if (g_useHardware3D)
            std3D_DeleteTextureSurface((Std3DTextureSurface *)f->image);
        else
            Memory_FreeTagged("RESOURCEITEM", f->image);
        // The caller runs this once for each fixed-frame record, so one type can come by several
        // times; the null makes later passes skip what is already released.
        f->image = nullptr;
    }
}

// Counts by selecting frames 1, 2, 3 and so on until a selection leaves no picture. The type ends
// on that failed selection, so a caller must read the picture sizes it needs beforehand, as
// build_record does.
static int32_t frame_count(int32_t type)
{
    int32_t n = 0;
    while (n < 0xFFFF) {
        FeDiskIo_SelectTextureFrame(type, n + 1, 256);
        if (!current_frame(type)) break;
        ++n;
    }
    return n;
}

// Rotates (a, b) by phi radians and truncates toward zero; the inputs are copies, so the outputs
// may overwrite their source.
static void turn(double a, double b, double phi, int32_t *out_a, int32_t *out_b)
{
    *out_a = (int32_t)(a * cos(phi) - b * sin(phi));
    *out_b = (int32_t)(a * sin(phi) + b * cos(phi));
}

// The arc of t + 1 points, half-length o either side of the direction.
static void lay_points(const BackdropRecord *b, int32_t (*pts)[3], int32_t t, int32_t o, double length)
{
    // Arc length over radius gives the angle. (sx, sy) is the direction turned back by theta, and
    // phi then sweeps forward over 2 * theta. Points are stored from the end: with t = 4, k = 0
    // fills pts[4] at -theta, k = 2 fills pts[2] on the direction itself and k = 4 fills pts[0] at
    // +theta.
    double theta = o / length;
    int32_t sx = (int32_t)(b->dirX * cos(theta) + b->dirY * sin(theta));
    int32_t sy = (int32_t)(-b->dirX * sin(theta) + b->dirY * cos(theta));
    for (int32_t k = 0; k <= t; ++k) {
        // Both forms compute 2 * o * k / t. The first narrows to 32 bits, which fits because 2 *
        // 0x400000 is 0x800000. The second stays in 64 bits and steps in multiples of 256: o =
        // 0x800000 at k = t gives 0x10000 << 8 = 0x1000000.
        double phi;
        if (o <= 0x400000)
            phi = (double)(int32_t)((2LL * o * k) / t) / length;
        else
            phi = (double)((((int64_t)(o >> 7) * k) / t) << 8) / length;
        int32_t *p = pts[t - k];
        if (k == 0)
            p[0] = sx, p[1] = sy;
        else
            turn(sx, sy, phi, &p[0], &p[1]);
        // The arc turns about the world Z axis, so the height is the same at both ends.
        p[2] = b->dirZ;
    }
}

// Moves the region's beam backdrop to a spot beside and above the station's centre and starts the
// laser there. Without a beam backdrop, a station picture or a direction, nothing moves.
static void place_station_glow(int32_t region, const BackdropRecord *station)
{
    TarnholdLaserRegion *laser = &g_tarnholdTunnelLaserRegions[region];
    BackdropRecord *glow = laser->beamBackdrop;
    trig2_ctop(station->dirX, station->dirY, station->dirZ);
    // trig2_ctop leaves its distance in a global, so it is copied before other calls can replace
    // it.
    double length = (double)trig2_polardistance;
    FeDiskIo_SelectTextureFrame(BACKDROP_STATION, 1, 256);
    const SpriteTexLevelImage *f = current_frame(BACKDROP_STATION);
    if (!glow || !f || length == 0.0) return;
    double s = station->scale256;
    // The negative factor and the rotation signs below combine to a forward turn of 0.8 * width *
    // scale / length radians. In the same way the -1.15 is subtracted, so z rises by 1.15 * height
    // * scale.
    double phi = (double)f->width * s * (double)-0.8f / length;
    int32_t x = (int32_t)(station->dirX * cos(phi) + station->dirY * sin(phi));
    int32_t y = (int32_t)(station->dirY * cos(phi) - station->dirX * sin(phi));
    int32_t z = station->dirZ - (int32_t)((float)f->height * (float)s * -1.15f);
    glow->dirX = x, glow->dirY = y, glow->dirZ = z;
    // Subtracting a negative half enlarges the scale by half: 256 becomes 256 + 128 = 384.
    glow->scale256 = (int16_t)(glow->scale256 - (int32_t)(glow->scale256 * -0.5));
    laser->origin[0] = x, laser->origin[1] = y, laser->origin[2] = z;
}

// Measures one record's picture, chooses the arc's size and segment count, and stores the points.
// The returns that leave the record alone rely on Backdrop_FreeCoordinateBuffers having already
// set 0 segments and no buffer.
static void build_record(int32_t region, int32_t index, BackdropRecord *b)
{
    // Faces 4 and 5 are drawn as flat quads, so they need no arc.
    if (b->face == 4 || b->face == 5) {
        b->segmentCount = 0;
        b->coords = nullptr;
        return;
    }
    ModelTypeEntry *e = type_entry(b->backdropType);
    if (!e) return;
    // A fixed frame past the type's frames shows frame 1, so the record is not lost over it.
    if (e->frames && (b->backdropFlags & BACKDROP_FIXED_FRAME) && b->imageNumber > e->line) b->imageNumber = 1;
    // Sizes are measured on the picture selected at scale 256, whatever the record's own scale;
    // that scale is applied in the arithmetic below.
    if (e->frames)
        FeDiskIo_SelectTextureFrame(b->backdropType, b->backdropFlags & BACKDROP_FIXED_FRAME ? b->imageNumber : 1, 256);
    const SpriteTexLevelImage *f = current_frame(b->backdropType);
    if (!f) return;
    double w = f->width, h0 = f->height;
    trig2_ctop(b->dirX, b->dirY, b->dirZ);
    double length = (double)trig2_polardistance;
    // A zero direction or picture size has no arc: the record draws nothing.
    if (length == 0.0 || w == 0.0) {
        b->segmentCount = 0;
        b->coords = nullptr;
        return;
    }
    // Read as unsigned, so scales from 0x8000 up stay positive. 256 stands for 1.0.
    double scale = (uint16_t)b->scale256;
    int32_t o, h;
    if (b->backdropFlags & BACKDROP_RING) {
        // A scale of 256 gives a half-length of pi times the radius, which closes the circle; 128
        // covers half of it. The height keeps the picture's proportions.
        o = (int32_t)(scale * (1.0 / 256) * length * PI);
        h = (int32_t)(h0 / w * scale * (1.0 / 256) * length * PI);
    } else {
        // The half-length is 768 units per pixel at scale 256, so a picture 256 wide gets 196608.
        // The product is formed in 64 bits because width * 768 * scale can pass 32.
        o = (int32_t)(((int64_t)f->width * 768 * (uint16_t)b->scale256) >> 8);
        h = (int32_t)(((int64_t)f->height * 768 * (uint16_t)b->scale256) >> 8);
    }
    // One segment for each 0x20000 units of half-length, held within 1 to 16: 786432 gives 6.
    int32_t t = o >> 17;
    t = t < 1 ? 1 : t > 16 ? 16 : t;
    int32_t per = t;
    // A type with a single picture stretches it over the whole arc. Clearing the flag also keeps
    // later code from selecting a frame by number.
    if (!e->frames) {
        b->backdropFlags &= (uint8_t)~BACKDROP_FIXED_FRAME;
        b->imageNumber = 0;
    } else {
        int32_t n = frame_count(b->backdropType);
        if (n == 0) {
            DebugPrintf("0 imagecount for bg [%d][%d].\n", region, index);
            b->segmentCount = 0;
            b->coords = nullptr;
            return;
        }
        if (b->backdropFlags & BACKDROP_FIXED_FRAME) {
            if (b->imageNumber > n) b->imageNumber = 1;
        } else {
            // The n frames share the arc's length, so the height is divided as well to keep their
            // proportions. Segments must split evenly between frames, so that t = n * per: 16
            // segments with 4 frames give 4 each, with 3 frames they become 24 with 8 each, and
            // with 5 frames 20 with 4 each.
            h /= n;
            if (t % n == 0) {
                per = t / n;
            } else if (24 % n == 0) {
                t = 24, per = 24 / n;
            } else {
                t = 4 * n, per = 4;
            }
        }
    }
    // t segments need t + 1 points, each three 32-bit integers or 12 bytes.
    int32_t(*pts)[3] = (int32_t(*)[3])Memory_AllocTagged("WORLDRECTCOORDS", (size_t)(t + 1) * 12);
    if (!pts) {
        b->segmentCount = 0;
        b->coords = nullptr;
        return;
    }
    lay_points(b, pts, t, o, length);
    // A count above 0 together with a pointer marks the buffer as owned by the record;
    // Backdrop_FreeCoordinateBuffers needs both to release it.
    b->segmentCount = t;
    b->segmentsPerImage = per;
    b->coords = pts;
    b->halfHeight = h;
    if (b->backdropType == BACKDROP_STATION) place_station_glow(region, b);
}

// Works in three passes: free, release unused frames, build. The middle pass also turns image
// number 0 into 1 on fixed-frame records, which build_record relies on when it selects by that
// number.
void Backdrop_BuildCoordinateBuffers(void)
{
    if (g_missionRegionCount < 1) return;
    // Building again frees what the last build made, so nothing is lost between the two.
    Backdrop_FreeCoordinateBuffers();
    for (int32_t r = 0; r < region_count(); ++r)
        for (int32_t i = 0; i < records_in(r); ++i) {
            BackdropRecord *b = &g_backdropRecordsByRegion[r][i];
            if (!(b->backdropFlags & BACKDROP_FIXED_FRAME)) continue;
            // The two station types keep their frames loaded; they get the image number correction
            // but skip the release.
            if (b->backdropType == BACKDROP_STATION || b->backdropType == BACKDROP_STATION_GLOW) {
                if (b->imageNumber == 0) b->imageNumber = 1;
                continue;
            }
            release_unused_frames(b);
        }
    for (int32_t r = 0; r < region_count(); ++r)
        for (int32_t i = 0; i < records_in(r); ++i) build_record(r, i, &g_backdropRecordsByRegion[r][i]);
}

// ---- Drawing --------------------------------------------------------------------------------

static void view_of(int32_t x, int32_t y, int32_t z, int32_t out[3])
{
    out[0] = TRANSFM2_CamMatDotRow0(x, y, z);
    out[1] = TRANSFM2_CamMatDotRow1(x, y, z);
    out[2] = TRANSFM2_CamMatDotRow2(x, y, z);
}

static void store_view(BackdropRecord *b)
{
    int32_t v[3];
    view_of(b->dirX, b->dirY, b->dirZ, v);
    b->viewX = v[0], b->viewY = v[1], b->viewZ = v[2];
}

static uint32_t strip_preset(void) { return g_bilinearEnabled ? 10130u : 9746u; }
static uint32_t quad_preset(void) { return g_bilinearEnabled ? 1938u : 1554u; }

static void set_strip_u(float left, float right)
{
    g_backdropStripTexCoords[0][0] = left, g_backdropStripTexCoords[0][1] = 0.0f;
    g_backdropStripTexCoords[1][0] = right, g_backdropStripTexCoords[1][1] = 0.0f;
    g_backdropStripTexCoords[2][0] = right, g_backdropStripTexCoords[2][1] = 1.0f;
    g_backdropStripTexCoords[3][0] = left, g_backdropStripTexCoords[3][1] = 1.0f;
}

// The point's upper and lower edge, h either side along world Z, turned into view space.
static void corners_at(const int32_t *p, int32_t h, int32_t top[3], int32_t bottom[3])
{
    view_of(p[0], p[1], p[2] + h, top);
    view_of(p[0], p[1], p[2] - h, bottom);
}

// Draws segmentCount quads between neighbouring points, moving on to the next frame after
// segmentsPerImage of them. The view centre is stored even when the record has no arc to draw.
void Backdrop_DrawCoordinateStrip(BackdropRecord *b)
{
    if (!b) return;
    store_view(b);
    int32_t t = b->segmentCount, per = b->segmentsPerImage;
    if (t <= 0 || !b->coords || per <= 0) return;
    ModelTypeEntry *e = type_entry(b->backdropType);
    if (!e) return;
    int32_t frame = b->backdropFlags & BACKDROP_FIXED_FRAME ? b->imageNumber : 1;
    if (e->frames) FeDiskIo_SelectTextureFrame(b->backdropType, frame, (uint16_t)b->scale256);
    SpriteTexLevelImage *f = current_frame(b->backdropType);
    if (!f) return;
    int32_t h = b->halfHeight;
    int32_t q[4][3];
    corners_at(b->coords[0], h, q[0], q[3]);
    corners_at(b->coords[1], h, q[1], q[2]);
    // The first quad is drawn ahead of the loop, so the loop can reuse its right edge as the next
    // left edge.
    set_strip_u(0.0f, 1.0f / (float)per);
    g_currentQuadTexCoords = g_backdropStripTexCoords;
    RenderQuad_DrawTextured3D(q, f, strip_preset());
    float left = 1.0f / (float)per;
    // d is the segment's place within the current picture. With per = 4, point 5 makes d = 5,
    // which selects the next frame and restarts at d = 1 with u from 0 to 0.25. A fixed frame has
    // per = t, so it stays on one picture.
    int32_t d = 2;
    for (int32_t i = 2; i <= t; ++i) {
        if (d > per) {
            ++frame;
            d -= per;
            left = 0.0f;
            // Read before the selection below, which can change the current level.
            uint16_t old_height = f->height;
            if (e->frames) FeDiskIo_SelectTextureFrame(b->backdropType, frame, (uint16_t)b->scale256);
            SpriteTexLevelImage *next = current_frame(b->backdropType);
            // Leaving by break still reaches the line that restores the default texture
            // coordinates.
            if (!next) break;
            f = next;
            // A frame of another height rescales the strip, 64 to 32 pixels turning h = 1000 into
            // 500. The left edge is then rebuilt at the new height instead of being copied from
            // the previous quad.
            if (f->height != old_height && old_height) {
                h = (int32_t)((int64_t)h * f->height / old_height);
                corners_at(b->coords[i - 1], h, q[0], q[3]);
            } else {
                memcpy(q[0], q[1], sizeof q[0]);
                memcpy(q[3], q[2], sizeof q[3]);
            }
        } else {
            memcpy(q[0], q[1], sizeof q[0]);
            memcpy(q[3], q[2], sizeof q[3]);
        }
        float right = (float)d / (float)per;
        corners_at(b->coords[i], h, q[1], q[2]);
        set_strip_u(left, right);
        RenderQuad_DrawTextured3D(q, f, strip_preset());
        left = right;
        ++d;
    }
    // The pointer is shared with other quad drawing, including the axis quad here, which does not
    // set its own coordinates.
    g_currentQuadTexCoords = g_defaultQuadTexCoords;
}

void Backdrop_DrawHardwareAxisQuad(int32_t type, int32_t x, int32_t y, int32_t z, const int32_t first[3],
                                   const int32_t second[3], uint16_t scale)
{
    ModelTypeEntry *e = type_entry(type);
    SpriteTexLevelImage *f = current_frame(type);
    if (!e || !(e->type_flags & 6) || !f) return;
    // The centre is divided by 512 and the size is shifted to match. With perspShift 9 the shift s
    // is 0 and half the width is 1.5 units per pixel, which equals the strips' 768 / 512; 256
    // pixels at scale 256 give 384.
    int32_t c[3] = {x >> 9, y >> 9, z >> 9};
    int32_t s = 9 - perspShift;
    // Shifting a 32-bit value by a negative amount or by 32 and more is undefined, hence the
    // clamp.
    s = s < 0 ? 0 : s > 31 ? 31 : s;
    uint32_t wa = (uint32_t)f->width << s, hb = (uint32_t)f->height << s;
    uint32_t a = (uint32_t)(((uint64_t)(wa + (wa >> 1)) * scale) >> 8);
    uint32_t bb = (uint32_t)(((uint64_t)(hb + (hb >> 1)) * scale) >> 8);
    int32_t av[3], bv[3];
    for (int k = 0; k < 3; ++k) {
        av[k] = (int32_t)(((int64_t)first[k] * a) >> 15);
        bv[k] = (int32_t)(((int64_t)second[k] * bb) >> 15);
    }
    int32_t q[4][3];
    for (int k = 0; k < 3; ++k) {
        // The corners go round the quad in order; av and bv are half-axes, so the full width is
        // twice av.
        q[0][k] = c[k] + av[k] + bv[k];
        q[1][k] = c[k] - av[k] + bv[k];
        q[2][k] = c[k] - av[k] - bv[k];
        q[3][k] = c[k] + av[k] - bv[k];
    }
    RenderQuad_DrawTextured3D(q, f, quad_preset());
}

// The screen offset of a view coordinate at depth z, saturated where it does not fit.
static int32_t screen_offset(int32_t v, int32_t z)
{
    // Works on the magnitude in 64 bits, so the most negative value can be negated, and puts the
    // sign back at the end. z must be above 0. With perspShift 9, v = 300 at z = 600 gives 300 *
    // 512 / 600 = 256, apart from the added half of g_projScaleInt.
    uint64_t mag = v < 0 ? (uint64_t)(-(int64_t)v) : (uint64_t)v;
    int32_t shift = perspShift < 0 ? 0 : perspShift > 31 ? 31 : perspShift;
    uint64_t q = ((mag << shift) + (g_projScaleInt >> 1)) / (uint64_t)z;
    if (q > 0xFFFFFFFFull) return v < 0 ? (int32_t)0x80000100u : 0x7FFFFF00;
    return v < 0 ? (int32_t)(0u - (uint32_t)q) : (int32_t)(uint32_t)q;
}

void Backdrop_ProjectAndDrawScreenQuad(int32_t x, int32_t y, int32_t z, uint16_t roll, int32_t type, uint16_t scale)
{
    x >>= 9, y >>= 9, z >>= 9;
    // Depth 0 has no projection; nothing behind or beside the eye is drawn.
    if (z <= 0 || (x < 0 ? -(int64_t)x : x) > z || (y < 0 ? -(int64_t)y : y) > z) return;
    int32_t px = screen_offset(x, z), py = screen_offset(y, z);
    g_camRelWorldZ = BACKDROP_SCREEN_DEPTH;
    viewZ = 0x7FFFFFFF;
    Backdrop_DrawModelTexQuadAtScreen(type, g_flightVpCenterX + px,
                                      g_flightVpHeight - py - g_projOffsetY - g_flightVpCenterY, roll, scale);
}

void Backdrop_DrawModelTexQuadAtScreen(int32_t type, int32_t x, int32_t y, uint16_t roll, uint16_t scale)
{
    RenderQuadPlacement place = {};
    place.x = x;
    place.y = y;
    place.z = BACKDROP_SCREEN_DEPTH;
    place.roll = roll;
    place.scale = scale;
    RenderQuad_DrawModelTexture(type, &place, 0xFFFFFFFFu);
}

// Row 2 of the camera matrix is the view's depth axis in world terms. A face counts as visible
// when that axis leans toward it: +Y, -Y, -X, +X, +Z and -Z for 0 to 5. Looking exactly along the
// edge gives 0.
static int side_visible(int32_t side)
{
    switch (side) {
        case 0:
            return g_camMat[2][1] > 0;
        case 1:
            return g_camMat[2][1] < 0;
        case 2:
            return g_camMat[2][0] < 0;
        case 3:
            return g_camMat[2][0] > 0;
        case 4:
            return g_camMat[2][2] > 0;
        case 5:
            return g_camMat[2][2] < 0;
        default:
            return 0;
    }
}

// Takes the on-screen angle of world X for faces 0, 1, 4 and 5, and of world Y for 2 and 3. Angles
// are 16-bit with 0x10000 as a full turn, so faces 1 and 3 add half a turn with 0x8000, and
// negating 0x4000 wraps to 0xC000.
static uint16_t software_roll(int32_t side)
{
    uint16_t a = trig2_arctan(g_camMat[1][0], g_camMat[0][0]);
    uint16_t b = trig2_arctan(g_camMat[1][1], g_camMat[0][1]);
    switch (side) {
        case 1:
            return (uint16_t)(0x8000 - a);
        case 2:
            return (uint16_t)-b;
        case 3:
            return (uint16_t)(0x8000 - b);
        default:
            return (uint16_t)-a;
    }
}

static void draw_record(BackdropRecord *b)
{
    int32_t side = b->face;
    // Strips skip the visibility test because they curve around the camera, and they store the
    // view centre themselves.
    if (g_useHardware3D && side >= 0 && side <= 3) {
        Backdrop_DrawCoordinateStrip(b);
        return;
    }
    if (side < 0 || side > 5 || !side_visible(side)) return;
    store_view(b);
    if (!g_useHardware3D) {
        Backdrop_ProjectAndDrawScreenQuad(b->viewX, b->viewY, b->viewZ, software_roll(side), b->backdropType,
                                          (uint16_t)b->scale256);
        return;
    }
    // Columns 1 and 0 of the camera matrix are world Y and X seen in view space. Just faces 4 and
    // 5 get here, so their quads lie flat across the world's vertical axis.
    int32_t world_y[3] = {g_camMat[0][1], g_camMat[1][1], g_camMat[2][1]};
    int32_t world_x[3] = {g_camMat[0][0], g_camMat[1][0], g_camMat[2][0]};
    Backdrop_DrawHardwareAxisQuad(b->backdropType, b->viewX, b->viewY, b->viewZ, world_y, world_x,
                                  (uint16_t)b->scale256);
}

void Backdrop_RenderCurrentRegion(void)
{
    if (g_missionHeader.missionKind == MISSION_KIND_BATTLE_STATION) return;
    const PlayerRecord *p = Player_Local();
    int32_t region = p ? p->region : 0;
    if (region < 0 || region >= MISSION_MAX_REGIONS) return;
    const TarnholdLaserRegion *laser = &g_tarnholdTunnelLaserRegions[region];
    for (int32_t i = 0; i < records_in(region); ++i) {
        BackdropRecord *b = &g_backdropRecordsByRegion[region][i];
        // Marks the record as behind the viewer; it stays so for the frame unless a drawing path
        // stores the real centre.
        b->viewZ = -1;
        if (b->scaleSet && !g_backdropsEnabled) continue;
        // The beam's own backdrop shows while the laser is firing and is skipped otherwise.
        if (laser->beamBackdrop == b && laser->firing == 0) continue;
        // The flat and screen quads draw whatever frame is current, so a fixed frame must be
        // selected first.
        if (b->backdropFlags & BACKDROP_FIXED_FRAME)
            FeDiskIo_SelectTextureFrame(b->backdropType, b->imageNumber, (uint16_t)b->scale256);
        // Rings exist as strips alone, so the software path leaves them out.
        if (b->backdropFlags & BACKDROP_RING) {
            if (g_useHardware3D) Backdrop_DrawCoordinateStrip(b);
            continue;
        }
        draw_record(b);
    }
}
