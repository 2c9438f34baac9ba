/*
 * Turns the map entries of a snapshot into four draw lists and gives the scene a callback that
 * draws three of them. Prepare is the hub: it begins the lists, gathers and sorts the visible
 * entries, then walks them once, sending them to the object callback or the icon path and adding
 * their decorations. The decoration helpers share a frame record built per call, while the lists,
 * visible entries, icon cache and camera rotation live in one static state. Init must succeed
 * before Prepare does any work, and the text list waits for its own render call afterwards.
 */
#include "remaster/flight/flight_map.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host/capture/snapshot_export.h"
#include "remaster/flight/flight.h"
#include "remaster/ui/assets.h"
#include "remaster/ui/text.h"
#include "scene/scene.h"

enum {
    GENUS_LASER = 6,
    GENUS_WARHEAD = 7,
    GENUS_ICON_ALWAYS = 8,  // mines are drawn as icons when small, whatever their class
    GENUS_SPRITE = 11,
    GENUS_EXPLOSION = 13,
    GRID_HALF = 1048576,
    GRID_STEP = 65536,
    GRID_COLOUR = 49,
    DESTINATION_COLOUR = 54,
    NO_FOCUS = 0xFFFF,
    ICON_MISSING = 2,
    ICON_PRESENT = 1,
};

// Indexed by the list numbers: far side, near side, grid, text. The grid loop submits at most 33 x
// 2 = 66 lines against its 96, so a finer or wider grid has to be checked against this figure.
static const int32_t list_capacity[QOR_REMASTER_FLIGHT_MAP_LISTS] = {26624, 26624, 96, 79872};
// ARGB icon tints, indexed by team like team_code below. A team of 5 or more must be caught before
// indexing either table.
static const uint32_t team_tint[5] = {0xFF00B400u, 0xFFB82400u, 0xFF008CF8u, 0xFFC0A400u, 0xFFB82400u};
static const uint8_t team_code[5] = {63, 55, 51, 59, 55};

// The visible entries hold pointers into the snapshot given to Prepare, so they are good only
// while that snapshot lives.
struct FlMapState {
    KelvoDrawList *lists[QOR_REMASTER_FLIGHT_MAP_LISTS];
    FlMapVisible visible[QOR_SNAPSHOT_MAX_MAP_ENTRIES];
    uint16_t visible_count;
    QorRemasterSpriteFrame icons[QOR_REMASTER_FLIGHT_MAP_ICONS];
    // 0 means the frame has not been asked for yet, so zeroing this array is enough to forget the
    // cache.
    uint8_t icon_state[QOR_REMASTER_FLIGHT_MAP_ICONS];
    int32_t icon_generation;
    int32_t icons_valid;
    float rotation[9];
};

static FlMapState map_state;

int QorRemasterFlightMap_Init(void)
{
    // The first list stands for all four: a failed creation tears everything down again, so it is
    // not left set beside a missing one.
    if (map_state.lists[0]) return 1;
    for (int i = 0; i < QOR_REMASTER_FLIGHT_MAP_LISTS; ++i) {
        map_state.lists[i] = KelvoDrawList_Create(list_capacity[i]);
        if (!map_state.lists[i]) {
            QorRemasterFlightMap_Shutdown();
            return 0;
        }
    }
    return 1;
}

void QorRemasterFlightMap_Shutdown(void)
{
    for (KelvoDrawList *list : map_state.lists) KelvoDrawList_Destroy(list);
    // Clearing the pointers lets a later Init create the lists anew and makes Prepare refuse until
    // then. It also drops the cached icon frames.
    memset(&map_state, 0, sizeof map_state);
}

// ---- Visibility ----

static void camera_space(const float r[9], const float d[3], float out[3])
{
    // The matrix is row-major: each output is the dot product of one row with d, and the third is
    // the depth used for sorting and clipping.
    for (int i = 0; i < 3; ++i) out[i] = r[i * 3] * d[0] + r[i * 3 + 1] * d[1] + r[i * 3 + 2] * d[2];
}

static int visible_cmp(const void *a, const void *b)
{
    const FlMapVisible *p = (const FlMapVisible *)a, *q = (const FlMapVisible *)b;
    // qsort promises no order for equal elements, so the entry index settles ties and keeps the
    // drawing order repeatable.
    if (p->z != q->z) return p->z > q->z ? -1 : 1;
    return p->entry_index > q->entry_index ? -1 : p->entry_index < q->entry_index ? 1 : 0;
}

uint32_t fl_map_collect_visible(const QorSnapshot *snap, const QorRemasterFlightView *view, const float r[9],
                                FlMapVisible *out)
{
    if (!snap || !view || !r || !out) return 0;
    const QorSnapshotFlightMap *map = &snap->flight_map;
    const QorSnapshotCamera *c = &snap->camera;
    const KelvoWorldPos camera = {c->position[0], c->position[1], c->position[2]};
    const float classic_w = c->viewport_width ? c->viewport_width : c->screen_width > 0 ? c->screen_width : 640;
    const float classic_h = c->viewport_height ? c->viewport_height : c->screen_height > 0 ? c->screen_height : 480;
    // Ratio of the output aspect to the classic one. A 1920 x 1080 view over a 640 x 480 classic
    // viewport gives 1.778 / 1.333 = 1.333, which widens the horizontal test below by a third.
    const float aspect =
        view->viewport[3] > 0 ? ((float)view->viewport[2] / (float)view->viewport[3]) / (classic_w / classic_h) : 1.0f;
    const uint32_t objects = snap->flight_object_count < QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS
                                 ? snap->flight_object_count
                                 : (uint32_t)QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS;
    const uint32_t entries =
        map->entry_count < QOR_SNAPSHOT_MAX_MAP_ENTRIES ? map->entry_count : (uint32_t)QOR_SNAPSHOT_MAX_MAP_ENTRIES;
    uint32_t count = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        const QorSnapshotMapEntry *e = &map->entries[i];
        if (e->object_index >= objects) continue;
        const QorSnapshotFlightObject *o = &snap->flight_objects[e->object_index];
        const KelvoWorldPos position = {o->position[0], o->position[1], o->position[2]};
        float d[3], p[3];
        KelvoWorld_DeltaI32(&position, &camera, d);
        camera_space(r, d, p);
        float s = (float)(int32_t)e->size;
        if (s < 1.0f) s = 1.0f;
        // Depth of the object's far edge, so an object straddling the near plane is kept. The
        // negated comparison also drops a NaN depth.
        const float far = s + p[2];
        if (!(view->camera.near_plane <= far)) continue;
        // Marker 1 drops objects too small for their distance, marker 0 enlarges them for the side
        // tests, and other values do neither. With size 100 and depth 6300, far is 6400: marker 1
        // keeps the entry since 100 >= 25, and marker 0 raises s to 400. far itself is not
        // recomputed.
        if (e->active_range_marker == 1) {
            if (s < far / 256.0f) continue;
        } else if (e->active_range_marker == 0 && s < far / 16.0f) {
            s = far / 16.0f;
        }
        // The view's half-width grows with depth, and s lets an object reach in from outside. With
        // aspect 1.333, far 6400 and s 400, a sideways offset up to about 8933 passes.
        if (!(aspect * far >= fabsf(p[0]) - s && far >= fabsf(p[1]) - s)) continue;
        FlMapVisible *v = &out[count++];
        // The screen position and side stay zero here; Prepare fills them in later.
        memset(v, 0, sizeof *v);
        v->entry = e;
        v->object = o;
        v->object_index = e->object_index;
        v->x = p[0], v->y = p[1], v->z = p[2];
        v->entry_index = (uint16_t)i;
    }
    qsort(out, count, sizeof out[0], visible_cmp);
    return count;
}

// ---- Texts ----

const char *fl_map_label(const QorSnapshotFlightMap *map, const QorSnapshotMapEntry *e)
{
    if (!map || !e || e->label_offset == 0xFFFF) return nullptr;
    static_assert(QOR_SNAPSHOT_MAP_LABEL_BYTES > 0xFFFF, "a 16-bit count stays inside the label bytes");
    const uint32_t used = map->label_bytes_used;
    if (e->label_offset >= used || map->labels[e->label_offset] == 0) return nullptr;
    if (!memchr(map->labels + e->label_offset, 0, used - e->label_offset)) return nullptr;
    return map->labels + e->label_offset;
}

void fl_map_format_distance(uint16_t distance, char out[16])
{
    // 1234 becomes "12.34" and 507 becomes " 5.07". The largest input, 65535, gives "655.35", well
    // inside the 16 bytes.
    snprintf(out, 16, "%2u.%02u", (unsigned)(distance / 100), (unsigned)(distance % 100));
}

// ---- Decorations ----

// A flight text colour code as premultiplied linear colour.
static void code_colour(int32_t code, float out[4])
{
    const int32_t index = QorSnapshotExport_FlightColorCodePaletteIndex(code);
    QorRemasterText_ArgbToPremultipliedLinear(QorSnapshotExport_FlightPaletteColor((uint8_t)index), out);
}

static uint32_t code_argb(int32_t code)
{
    return QorSnapshotExport_FlightPaletteColor((uint8_t)QorSnapshotExport_FlightColorCodePaletteIndex(code));
}

static uint8_t team_colour_code(uint8_t team) { return team < 5 ? team_code[team] : 86; }

// What drawing an entry needs of the frame.
struct FlMapFrame {
    const QorSnapshot *snap;
    const QorRemasterFlightView *view;
    KelvoWorldPos camera;
    float k;           // output pixels per classic pixel
    float line_width;  // max(k, 1)
    int32_t scissor[4];
    const KelvoFontAtlas *font;
    float text_size, line_drop;
};

static void camera_point(const FlMapFrame *f, const int64_t p[3], float out[3])
{
    // Subtracting before the conversion to float keeps small offsets accurate when both positions
    // are large.
    const float d[3] = {(float)(p[0] - f->camera.x), (float)(p[1] - f->camera.y), (float)(p[2] - f->camera.z)};
    camera_space(map_state.rotation, d, out);
}

// Both ends clipped at the near plane (the end behind it moved onto it) and projected; 0 when
// the line lies wholly behind it or an end does not project.
static int project_line(const FlMapFrame *f, const float a[3], const float b[3], float out[2][3])
{
    const float near_plane = f->view->camera.near_plane;
    if (a[2] < near_plane && b[2] < near_plane) return 0;
    float p[2][3];
    memcpy(p[0], a, sizeof p[0]);
    memcpy(p[1], b, sizeof p[1]);
    for (int end = 0; end < 2; ++end) {
        float *q = p[end];
        const float *other = p[1 - end];
        if (q[2] >= near_plane) continue;
        // At most one end is behind the plane here, so the divisor is not zero and the other end
        // is still unclipped. With the plane at 16 and depths -16 and 112, t = 32 / 128 = 0.25.
        // The depth is then set outright, so rounding cannot leave it short of the plane.
        const float t = (near_plane - q[2]) / (other[2] - q[2]);
        for (int i = 0; i < 3; ++i) q[i] += (other[i] - q[i]) * t;
        q[2] = near_plane;
    }
    for (int end = 0; end < 2; ++end) {
        if (!QorRemasterFlight_ProjectView(f->view, p[end], &out[end][0], &out[end][1])) return 0;
        out[end][2] = p[end][2];
    }
    return 1;
}

static void flat_line(const FlMapFrame *f, KelvoDrawList *list, const int64_t a[3], const int64_t b[3], int32_t code)
{
    float pa[3], pb[3], s[2][3], colour[4];
    camera_point(f, a, pa);
    camera_point(f, b, pb);
    if (!project_line(f, pa, pb, s)) return;
    code_colour(code, colour);
    KelvoDrawList_AddLine(list, s[0][0], s[0][1], s[1][0], s[1][1], f->line_width, colour, 1, f->scissor);
}

// Looks an icon up once per asset generation and remembers failures too, so a missing icon is not
// requested every frame. A new generation empties the cache, since the stored texture pointers
// belong to the old one. n must lie in 1 to 256.
static const QorRemasterSpriteFrame *icon_frame(QorRemasterAssets *assets, int32_t n)
{
    const int32_t generation = QorRemasterAssets_Generation(assets);
    if (!map_state.icons_valid || map_state.icon_generation != generation) {
        memset(map_state.icon_state, 0, sizeof map_state.icon_state);
        map_state.icon_generation = generation;
        map_state.icons_valid = 1;
    }
    uint8_t *state = &map_state.icon_state[n - 1];
    if (*state == 0) {
        QorRemasterSpriteFrame *frame = &map_state.icons[n - 1];
        const int ok = QorRemasterAssets_FlightAtlasFrame(assets, QOR_REMASTER_FLIGHT_MAP_ICON_GROUP, n - 1, frame) &&
                       frame->texture;
        *state = ok ? ICON_PRESENT : ICON_MISSING;
    }
    return *state == ICON_PRESENT ? &map_state.icons[n - 1] : nullptr;
}

static void draw_icon(const FlMapFrame *f, QorRemasterAssets *assets, KelvoDrawList *list, const FlMapVisible *v)
{
    // The hundreds select the icon: 350 gives n = 3, which is atlas frame 2. Values below 100 mean
    // no icon.
    const int32_t n = v->entry->icon / 100;
    if (n < 1 || n > 255) return;
    const QorRemasterSpriteFrame *frame = icon_frame(assets, n);
    if (!frame) return;
    const float side = 16.0f * f->k;
    const float x = v->screen_x - side / 2, y = v->screen_y - side / 2;
    const int32_t *vp = f->view->viewport;
    // An icon that would cross the viewport edge is dropped whole rather than cut by the scissor.
    if (x < (float)vp[0] || y < (float)vp[1] || x + side > (float)(vp[0] + vp[2]) || y + side > (float)(vp[1] + vp[3]))
        return;
    KelvoDrawListSprite sprite = {};
    sprite.texture = frame->texture;
    sprite.uv[0] = frame->u0, sprite.uv[1] = frame->v0, sprite.uv[2] = frame->u1, sprite.uv[3] = frame->v1;
    sprite.dest[0] = x, sprite.dest[1] = y, sprite.dest[2] = side, sprite.dest[3] = side;
    const uint8_t team = v->entry->iff;
    QorRemasterText_ArgbToPremultipliedLinear(team < 5 ? team_tint[team] : 0xFFB844A8u, sprite.color);
    sprite.blend = 1;
    sprite.sampler = 1;
    memcpy(sprite.scissor, f->scissor, sizeof sprite.scissor);
    KelvoDrawList_AddSprite(list, &sprite);
}

static void draw_bracket(const FlMapFrame *f, KelvoDrawList *list, const FlMapVisible *v)
{
    const QorSnapshotCamera *c = &f->snap->camera;
    const float focal = c->projection_scale > 0 ? (float)c->projection_scale : 512.0f;
    const int32_t e = (int32_t)v->entry->box_extent < 1 ? 0 : (int32_t)v->entry->box_extent;
    // The size is worked out in classic pixels and scaled by k only at the end. With focal 512,
    // extent 300 and depth 2400, raw is 64; adding 8 gives w = 72 and corner arms of 72 / 8 = 9
    // pixels. At k = 2 that is drawn as 144 and 18.
    const double raw = (double)focal * e / v->z;
    // A huge quotient from a tiny depth is bounded before the cast, because converting a double
    // beyond the int64 range is undefined.
    int64_t w = raw < 1e9 ? (int64_t)raw : 1000000000;
    const int64_t cap = c->screen_height > 0 ? c->screen_height * 3 / 4 : 480;
    if (w < 8) w = 8;
    if (w > cap) w = cap;
    w += 8;
    const float k = f->k;
    const float x0 = v->screen_x - (float)(w / 2) * k, y0 = v->screen_y - (float)(w / 2) * k;
    const float S = (float)w * k, a = (float)(w / 8 > 3 ? w / 8 : 3) * k, l = f->line_width;
    float colour[4];
    code_colour(v->entry->highlight_colour, colour);
    // Four horizontal arms come first, then four vertical ones, giving each corner one of both.
    const float rects[8][4] = {
        {x0, y0, a, l}, {x0 + S - a, y0, a, l}, {x0, y0 + S, a, l},     {x0 + S - a, y0 + S, a, l},
        {x0, y0, l, a}, {x0 + S, y0, l, a},     {x0, y0 + S - a, l, a}, {x0 + S, y0 + S - a, l, a}};
    for (const auto &r : rects) KelvoDrawList_AddFill(list, r[0], r[1], r[2], r[3], colour, 1, f->scissor);
}

static int is_target(const QorSnapshot *snap, const QorSnapshotFlightObject *o)
{
    // Both must agree, so another object that has taken over the slot is not mistaken for the
    // target.
    return o->slot == snap->flight_map.target_slot && o->signature == snap->flight_map.target_signature;
}

static void draw_lines(const FlMapFrame *f, KelvoDrawList *list, const FlMapVisible *v)
{
    const QorSnapshotFlightObject *o = v->object;
    const int32_t code = team_colour_code(v->entry->iff);
    const int64_t at[3] = {o->position[0], o->position[1], o->position[2]};
    const int64_t foot[3] = {at[0], at[1], QOR_REMASTER_FLIGHT_MAP_PLANE_Z};
    flat_line(f, list, at, foot, code);
    if (v->entry->motion_state_zero) {
        int64_t tip[3] = {foot[0], foot[1], foot[2]};
        for (int i = 0; i < 2; ++i) {
            const int64_t h = v->entry->heading[i];
            // The line grows with speed up to 1024 and then stops. A heading component of 12800 at
            // speed 512 gives 100 + 6400 = 6500, and at 1024 or more 100 + 12800 = 12900. The h >>
            // 7 part leaves a short line even at rest.
            tip[i] += (h >> 7) + (o->speed < 1024 ? (h * o->speed) >> 10 : h);
        }
        flat_line(f, list, foot, tip, code);
    }
    const QorSnapshotFlightMap *map = &f->snap->flight_map;
    if (map->destination_valid && is_target(f->snap, o)) {
        const int64_t to[3] = {map->destination[0], map->destination[1], map->destination[2]};
        flat_line(f, list, at, to, DESTINATION_COLOUR);
    }
}

static void draw_label(const FlMapFrame *f, KelvoDrawList *list, const FlMapVisible *v)
{
    const QorSnapshotCamera *c = &f->snap->camera;
    const float k = f->k;
    const float screen_w = c->screen_width > 0 ? (float)c->screen_width : 640.0f;
    // Unlike the bracket's, this focal length is already in output pixels, so e / z is not scaled
    // by k again.
    const float focal = (float)f->view->viewport[3] * 0.5f / tanf(f->view->camera.half_angle_y);
    const float e = (int32_t)v->entry->box_extent > 0 ? (float)(int32_t)v->entry->box_extent : 1.0f;
    // Gap between name and distance, bounded by the screen width. With width 640 and k = 2 the
    // bounds are 16 and 640; a projected size of 100 gives D = 8 + 100 = 108, so each text starts
    // from 54 pixels off the centre.
    const float D = 4.0f * k + fminf(screen_w * k / 2.0f, fmaxf(screen_w * k / 80.0f, focal * e / v->z));
    const uint32_t argb = code_argb(team_colour_code(v->entry->iff));
    const char *text = fl_map_label(&f->snap->flight_map, v->entry);
    if (text)
        QorRemasterText_AddFlightString(list, f->font, text, v->screen_x, v->screen_y - D / 2 - f->line_drop - k,
                                        f->text_size, QOR_TEXT_ALIGN_CENTER, argb, f->scissor);
    const uint8_t genus = v->object->genus;
    // The name is already added by now; only the distance is left out, as it is when there is no
    // focus object.
    if (c->focus_slot == NO_FOCUS || genus == GENUS_LASER || genus == GENUS_WARHEAD) return;
    char distance[16];
    fl_map_format_distance(v->entry->distance, distance);
    // The integer part is padded to two places, so starting one "00" to the left puts the decimal
    // point of a value like 12.34 near the object's centre.
    const float x = v->screen_x - QorRemasterText_MeasureFlightString(f->font, "00", f->text_size);
    QorRemasterText_AddFlightString(list, f->font, distance, x, v->screen_y + D / 2 + k, f->text_size,
                                    QOR_TEXT_ALIGN_LEFT, argb, f->scissor);
}

static void draw_grid(const FlMapFrame *f)
{
    KelvoDrawList *list = map_state.lists[QOR_REMASTER_FLIGHT_MAP_GRID_LIST];
    float colour[4];
    code_colour(GRID_COLOUR, colour);
    const float near_plane = f->view->camera.near_plane;
    // Both limits are included: 2097152 / 65536 = 32 steps make 33 positions, each with one line
    // along either axis.
    for (int64_t o = -GRID_HALF; o <= GRID_HALF; o += GRID_STEP) {
        const int64_t ends[2][2][3] = {
            {{o, -GRID_HALF, QOR_REMASTER_FLIGHT_MAP_PLANE_Z}, {o, GRID_HALF, QOR_REMASTER_FLIGHT_MAP_PLANE_Z}},
            {{-GRID_HALF, o, QOR_REMASTER_FLIGHT_MAP_PLANE_Z}, {GRID_HALF, o, QOR_REMASTER_FLIGHT_MAP_PLANE_Z}}};
        for (const auto &line : ends) {
            float a[3], b[3], s[2][3];
            camera_point(f, line[0], a);
            camera_point(f, line[1], b);
            if (!project_line(f, a, b, s)) continue;
            // The depths saved by project_line go along with each end, which the flat decoration
            // lines do without.
            KelvoDrawList_AddProjectedLine(list, s[0][0], s[0][1], s[0][2], s[1][0], s[1][1], s[1][2], near_plane,
                                           f->line_width, colour, 1, f->scissor);
        }
    }
}

// The flight font tier and line drop of the HUD scale.
static void choose_font(const QorSnapshot *snap, QorRemasterAssets *assets, FlMapFrame *f)
{
    // A scale past any real HUD's is held where the conversion stays defined.
    const float scaled = 10.0f * snap->hud.scale;
    // A NaN or negative scale fails the first comparison and becomes 0, which selects the defaults
    // below.
    int32_t size = scaled >= 1.0f ? (scaled < 4096.0f ? (int32_t)scaled : 4096) : 0;
    int32_t tier, drop;
    if (size < 1) {
        tier = 2, drop = 8, size = 10;
    } else {
        // A scale of 1.0 gives size 10, tier 2 and drop 8; 1.25 gives 12, tier 1 and 9; 1.5 gives
        // 15, tier 0 and 12.
        tier = size < 12 ? 2 : size < 15 ? 1 : 0;
        drop = size - size / 4;
    }
    f->font = QorRemasterAssets_FlightFont(assets, tier, nullptr);
    f->text_size = (float)size * f->k;
    f->line_drop = (float)drop * f->k;
}

int QorRemasterFlightMap_Prepare(KelvoCommandBuffer *cb, KelvoScene *scene, const QorSnapshot *snap,
                                 QorRemasterAssets *assets, const QorRemasterFlightView *view, const float rotation[9],
                                 QorRemasterFlightMapObjectFn object_fn, void *user)
{
    // Cleared before the checks, so a refused call does not leave the last frame's entries on
    // show.
    map_state.visible_count = 0;
    if (!cb || !scene || !snap || !assets || !view || !rotation || !object_fn) return 0;
    if (!snap->camera.map_mode || !map_state.lists[0]) return 0;
    // camera_point reads the rotation from the shared state, so it must be stored before any line
    // is added.
    memcpy(map_state.rotation, rotation, sizeof map_state.rotation);
    for (KelvoDrawList *list : map_state.lists)
        KelvoDrawList_Begin(list, nullptr, view->viewport[2], view->viewport[3], 1, nullptr);

    map_state.visible_count = (uint16_t)fl_map_collect_visible(snap, view, rotation, map_state.visible);
    FlMapFrame f = {};
    f.snap = snap;
    f.view = view;
    f.camera = {snap->camera.position[0], snap->camera.position[1], snap->camera.position[2]};
    f.k = view->scale > 0.0f ? view->scale : 1.0f;
    f.line_width = f.k > 1.0f ? f.k : 1.0f;
    memcpy(f.scissor, view->viewport, sizeof f.scissor);
    choose_font(snap, assets, &f);
    const int camera_above = snap->camera.position[2] >= QOR_REMASTER_FLIGHT_MAP_PLANE_Z;

    for (uint32_t i = 0; i < map_state.visible_count; ++i) {
        FlMapVisible *v = &map_state.visible[i];
        const QorSnapshotMapEntry *e = v->entry;
        const QorSnapshotFlightObject *o = v->object;
        // A position exactly on the plane counts as above it, for the camera and the object alike.
        v->side = (o->position[2] >= QOR_REMASTER_FLIGHT_MAP_PLANE_Z) == camera_above;
        KelvoDrawList *list =
            map_state.lists[v->side ? QOR_REMASTER_FLIGHT_MAP_NEAR_LIST : QOR_REMASTER_FLIGHT_MAP_FAR_LIST];
        // An icon replaces the mesh once depth exceeds 16 times the size: a size of 100 switches
        // beyond 1600.
        const int icon = (e->category == 0 || o->genus == GENUS_ICON_ALWAYS) && v->z > 0.0f &&
                         v->z / 16.0f > (float)(int32_t)e->size;
        // Runs before the projection test, so a mesh whose centre does not project is still
        // submitted and only loses its decorations. A failure leaves the lists unprepared and the
        // callback unregistered by this call.
        if (!icon && !object_fn(e, o, v->object_index, user)) return 0;
        const float p[3] = {v->x, v->y, v->z};
        if (!QorRemasterFlight_ProjectView(view, p, &v->screen_x, &v->screen_y)) continue;
        if (icon) draw_icon(&f, assets, list, v);
        if (e->highlighted) draw_bracket(&f, list, v);
        if (o->genus != GENUS_SPRITE && o->genus != GENUS_EXPLOSION) draw_lines(&f, list, v);
        if (e->labelled && f.font) draw_label(&f, map_state.lists[QOR_REMASTER_FLIGHT_MAP_TEXT_LIST], v);
    }
    draw_grid(&f);
    // The lists are prepared only once everything is in them, and the callback is registered only
    // after all of them succeed.
    for (KelvoDrawList *list : map_state.lists)
        if (!KelvoDrawList_Prepare(list, cb)) return 0;
    KelvoScene_SetAfterMeshes(scene, fl_map_after_meshes, nullptr);
    return 1;
}

void fl_map_after_meshes(KelvoCommandBuffer *cb, KelvoRenderPass *pass, KelvoTexture *target, void *)
{
    if (!target) return;
    // Later lists are laid over earlier ones, so the grid comes between the decorations beyond the
    // plane and those on the camera's side.
    static const int order[3] = {QOR_REMASTER_FLIGHT_MAP_FAR_LIST, QOR_REMASTER_FLIGHT_MAP_GRID_LIST,
                                 QOR_REMASTER_FLIGHT_MAP_NEAR_LIST};
    for (int list : order) KelvoDrawList_RenderIntoPass(map_state.lists[list], cb, pass, target);
}

void QorRemasterFlightMap_RenderDeferredText(KelvoCommandBuffer *cb, KelvoRenderPass *pass, KelvoTexture *target)
{
    KelvoDrawList *list = map_state.lists[QOR_REMASTER_FLIGHT_MAP_TEXT_LIST];
    if (!cb || !pass || !target || !list) return;
    KelvoDrawList_RenderIntoPass(list, cb, pass, target);
}

const FlMapVisible *fl_map_visible(uint32_t *out_count)
{
    if (out_count) *out_count = map_state.visible_count;
    // The array is returned even when the count is 0, so callers must go by the count.
    return map_state.visible;
}

int32_t fl_map_list_count(int32_t list)
{
    if (list < 0 || list >= QOR_REMASTER_FLIGHT_MAP_LISTS || !map_state.lists[list]) return 0;
    return map_state.lists[list]->count;
}
