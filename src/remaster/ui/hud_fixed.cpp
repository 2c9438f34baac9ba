/*
 * Turns one frame's HUD snapshot into sprite records in reference coordinates, then into draw list
 * entries in output pixels. Build clears the shared state, sets the scales and the reticle centre,
 * lets the widget emitters append records and finally sorts them; PrepareDrawList reads those
 * sorted records, and Render replays the prepared list into a pass. These steps share one static
 * structure, so the order is Init once, then Build, PrepareDrawList and Render for a frame. The
 * built flag is set at the end, which is why a Build that returns early leaves nothing to draw.
 */
#include "remaster/ui/hud_fixed.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "host/capture/snapshot_export.h"
#include "host/snapshot/snapshot.h"
#include "remaster/flight/flight.h"
#include "remaster/ui/draw_list2d.h"
#include "remaster/ui/hud.h"
#include "remaster/ui/text.h"
#include "scene/world.h"

// Dock type of each widget emitted through emit(), by widget id. The energy bars (8 and 9) stand
// in the bottom corners, where the classic HUD stacks its power pips up from the bottom edge, so
// they dock there (3 and 5).
static const uint8_t k_widget_dock[21] = {0, 1, 1, 0, 2, 4, 3, 5, 3, 5, 4, 4, 0, 2, 7, 0, 2, 0, 2, 7, 7};

// ARGB. The shield rows index 1 to 9 by segment count and 10 for the flash; the hull silhouette
// uses 12 to 15, so entries cannot be moved without changing those two users.
static const uint32_t k_colours[16] = {
    0xff000000, 0xff700000, 0xffc00d0d, 0xffff1111, 0xff888900, 0xffc9b400, 0xffffe603, 0xff007c00,
    0xff00b80a, 0xff00f40d, 0xffffffff, 0,          0xffff0000, 0xffffff00, 0xff00ff00, 0xffffffff,
};

// Rise from each beam segment to the next: eight gaps for nine segments, 35 pixels in total, so
// the last one stands at 317 + 35 = 352.
static const uint8_t k_beam_spacing[8] = {3, 4, 2, 3, 5, 5, 6, 7};

enum : uint32_t { WHITE = 0xffffffff };

static struct {
    QorRemasterHudFixedState state;
    // Set from the output height while Build runs and 1 otherwise, so a record has to carry its
    // own copy of the HUD scale.
    float hud_scale, radar_scale;
    int32_t width, height;
    uint8_t reticle_valid;
    float reticle_x, reticle_y;
    QorRemasterHudTargetArrow arrow;
    // Made by Init, destroyed by Shutdown and left alone by clear_state.
    KelvoDrawList *list;
    // What the record lookups of one build use.
    const QorRemasterHudProfile *profile;
} fx;

int QorRemasterHudFixed_Init(void)
{
    // A second call keeps the existing list; a failed creation leaves null and makes the function
    // return 0.
    if (!fx.list) fx.list = KelvoDrawList_Create(QOR_HUD_MAX_FIXED_RECORDS);
    fx.hud_scale = fx.radar_scale = 1;
    return fx.list != nullptr;
}

// Zeroing the state also drops its built flag, so nothing is rendered until a Build runs to its
// end. The list, width and height are not touched; callers deal with those.
static void clear_state(void)
{
    memset(&fx.state, 0, sizeof fx.state);
    fx.hud_scale = fx.radar_scale = 1;
    fx.reticle_valid = 0;
    fx.reticle_x = fx.reticle_y = 0;
    memset(&fx.arrow, 0, sizeof fx.arrow);
    fx.profile = nullptr;
}

void QorRemasterHudFixed_Shutdown(void)
{
    KelvoDrawList_Destroy(fx.list);
    fx.list = nullptr;
    clear_state();
    fx.width = fx.height = 0;
}

// ---- Emission ----

static void add_record(uint16_t widget, uint16_t model_type, uint16_t frame, uint16_t size, float x, float y,
                       uint32_t colour, uint8_t mirror, int16_t heading)
{
    QorRemasterHudFixedState *st = &fx.state;
    const QorRemasterHudWidget *w = QorRemasterHud_Widget(widget);
    if (!w) return;
    // A full array drops further records but counts them, so emitters need not check for room
    // themselves.
    if (st->record_count >= QOR_HUD_MAX_FIXED_RECORDS) {
        st->overflow_count++;
        return;
    }
    QorRemasterHudFixedRecord *r = &st->records[st->record_count];
    memset(r, 0, sizeof *r);
    r->widget = widget;
    r->model_type = model_type;
    r->frame = frame;
    r->size = size;
    r->phase = w->phase;
    r->mirror = mirror;
    r->order = w->order;
    // Emission is the record's place before sorting and breaks ties between records of equal draw
    // order, so later calls for one widget land on top.
    r->emission = (uint16_t)st->record_count++;
    r->heading = heading;
    r->x = x;
    r->y = y;
    r->scale = fx.hud_scale;
    r->colour = colour;
}

// A docked point of the 640x480 frame, y counted from the bottom.
static void dock_point(int32_t widget, float x, float y_up, float *out_x, float *out_y)
{
    // Only ids 1 to 20 index the table; others take dock 0. The subtraction below turns a height
    // from the bottom into one from the top: 464 becomes 16.
    const int32_t dock = widget >= 1 && widget <= 20 ? k_widget_dock[widget] : 0;
    QorRemasterHudLayout_MapPoint(dock, QOR_HUD_REFERENCE_WIDTH, QOR_HUD_REFERENCE_HEIGHT, (float)fx.width,
                                  (float)fx.height, fx.hud_scale, x, 480.0f - y_up, out_x, out_y);
}

static void emit_type(uint16_t widget, uint16_t model_type, int32_t frame, float x, float y_up, uint16_t size,
                      uint32_t colour, uint8_t mirror)
{
    if (!QorRemasterHud_Widget(widget)) return;
    float px, py;
    // These three are placed around the reticle and vanish without one. Their y is added
    // unflipped, so here a positive value goes down the screen, unlike the docked widgets. Widget
    // 14 takes the radar scale, which leaves out the HUD scale setting.
    if (widget == 14 || widget == 19 || widget == 20) {
        if (!fx.reticle_valid) return;
        const float k = widget == 14 ? fx.radar_scale : fx.hud_scale;
        px = fx.reticle_x + x * k;
        py = fx.reticle_y + y_up * k;
    } else {
        dock_point(widget, x, y_up, &px, &py);
    }
    add_record(widget, model_type, (uint16_t)frame, size, px, py, colour, mirror, 0);
}

static void emit(uint16_t widget, int32_t frame, float x, float y_up, uint16_t size, uint32_t colour,
                 uint8_t mirror = 0)
{
    emit_type(widget, QOR_HUD_MODEL_SPRITES, frame, x, y_up, size, colour, mirror);
}

// ---- Widgets ----

static void emit_radar_frames(const QorSnapshotHud *h, uint32_t hud_colour)
{
    if (!(h->elements & 0x8)) return;
    // The second sprite of each pair is left out in course mode. It shares its widget's draw
    // order, so being emitted after the first puts it on top.
    const int framed = !(h->mode & QOR_HUD_MODE_COURSE);
    emit(1, 27, 206, 464, 256, hud_colour);
    if (framed) emit(1, 49, 272, 464, 256, WHITE);
    emit(2, 28, 434, 464, 256, hud_colour);
    if (framed) emit(2, 50, 350, 464, 256, WHITE);
}

static void emit_radar_overlays(const QorSnapshotHud *h, uint32_t hud_colour)
{
    if (h->elements & 0x2) emit(3, 45, 55, 433, 256, hud_colour);
    if (h->elements & 0x4) emit(4, (h->systems & 0x100) ? 46 : 4, 585, 433, 256, hud_colour);
}

static void emit_mfd(int right, int highlighted, const QorSnapshotHud *h)
{
    const uint32_t hud_colour = h->colours[0];
    const uint16_t widget = right ? 7 : 6;
    // The two displays are mirror images, each 100 pixels from its side of the 640-wide frame, so
    // the right one reuses the left sprites flipped.
    const float x = right ? 540.0f : 100.0f;
    const uint8_t mirror = right ? 1 : 0;
    uint32_t face = hud_colour;
    if (highlighted && h->mfd == (right ? 2 : 1)) face = h->colours[1];
    emit(widget, 1, x, 74, 512, hud_colour, mirror);
    emit(widget, 2, x, 74, 256, face, mirror);
}

static void emit_mfd_frames(const QorSnapshotHud *h)
{
    const uint32_t m = h->mode;
    const int lm = h->mfd_enabled[1] != 0, rm = h->mfd_enabled[2] != 0;
    const int f = QorRemasterHud_CaptureMfdFrame(h);
    // A non-zero f makes this 1 whatever the rest says. Otherwise the HUD has to be enabled, not
    // in reticle-only capture, and not have a left display under the film overlay.
    const int rc =
        (h->enabled || f) && (f || (!(lm && (m & QOR_HUD_MODE_FILM_OVERLAY)) && !QorRemasterHud_CaptureReticleOnly(h)));
    const int shown = (m & QOR_HUD_MODE_MAP) || rc;
    int left = 0, right = 0, highlighted = 0;
    if (!(m & QOR_HUD_MODE_FILM)) {
        highlighted = 1;
        // Outside film mode this comes down to a short rule: the hangar shows both frames, and
        // elsewhere each side follows its own enabled flag.
        if (lm && (rm || (m & QOR_HUD_MODE_HANGAR)))
            left = right = 1;
        else if (lm)
            left = 1;
        else if (m & QOR_HUD_MODE_HANGAR)
            left = right = 1;
        else if (rm)
            right = 1;
    } else if (lm && rm) {
        // In film mode nothing is highlighted, and with f set every branch ends up showing both
        // frames, since f also makes shown 1.
        left = right = shown;
    } else if (lm) {
        left = shown;
        right = shown && f;
    } else if (f) {
        left = right = 1;
    } else {
        right = rm && shown;
    }
    if (left) emit_mfd(0, highlighted, h);
    if (right) emit_mfd(1, highlighted, h);
}

// Segments of one shield row (0 to 9): floor(9 v / h) through a 16-bit quotient.
static int32_t shield_segments(int32_t v, int32_t h)
{
    if (v >= h) return 9;
    // Halving both sides keeps their ratio, near enough, while bringing them down to 16 bits.
    while (v > 0xffff || h > 0xffff) {
        v >>= 1;
        h >>= 1;
    }
    if (h <= 0) return 9;
    // The quotient is v / h in 65,536ths and is cut off before the multiplication: 50 of 100 gives
    // 32,768 and so 4 segments, 1 of 3 gives 21,845 and so 2.
    const uint32_t q = (uint32_t)(((uint64_t)(uint32_t)v << 16) / (uint32_t)h);
    if (q >= 0xffff) return 9;
    return (int32_t)((q * 9) >> 16);
}

static void emit_shield_rows(const QorSnapshotHud *h)
{
    // Each shield fills its inner row with the first half of the maximum and its outer row with
    // the second. With a maximum of 200, a strength of 150 gives inner 9 and outer
    // shield_segments(50, 100) = 4.
    const int32_t half = h->shield_maximum / 2;
    int32_t index[2][2];  // [front, back][outer, inner]
    for (int s = 0; s < 2; s++) {
        const int32_t v = h->shields[s] < 0 ? 0 : h->shields[s];
        int32_t inner, outer;
        if (v < half) {
            inner = shield_segments(v, half);
            outer = 0;
        } else {
            inner = 9;
            outer = shield_segments(v - half, half);
        }
        index[s][0] = outer;
        index[s][1] = inner;
    }
    const int flashing = h->flash_a && !h->shield_side;
    // With this system bit set, a flash whitens the outer row if it has segments and the inner one
    // if not. With it clear, the rows stay hidden apart from a white inner row during the flash.
    if (h->systems2 & 0x1) {
        if (flashing)
            for (int s = 0; s < 2; s++) index[s][index[s][0] ? 0 : 1] = 10;
    } else {
        for (int s = 0; s < 2; s++) {
            index[s][0] = 0;
            index[s][1] = flashing ? 10 : 0;
        }
    }
    static const struct {
        uint8_t frame;
        int16_t y;
        uint8_t shield, row;
    } rows[4] = {{41, 355, 0, 0}, {39, 353, 0, 1}, {42, 323, 1, 0}, {40, 325, 1, 1}};
    for (const auto &r : rows) {
        const int32_t i = index[r.shield][r.row];
        if (i) emit(12, r.frame, 44, r.y, 256, k_colours[i]);
    }
}

static void emit_shield_display(const QorSnapshotHud *h, uint32_t hud_colour)
{
    if (!(h->elements & 0x2)) return;
    emit(12, 43, 38, 338, 256, hud_colour);
    if (!(h->systems & 0x1) || (h->features2 & 0x20)) {
        // The hundreds pick the silhouette's frame: 250 gives frame 2, and 0 to 99 draws none.
        const int32_t code = h->shield_silhouette / 100;
        if (code) {
            // Offset into the hull colours: 3 white for the flash, 2 green, 1 yellow, 0 red. With
            // a maximum of 90, damage of 40 is 40 / 30 = 1 third and gives yellow. A maximum below
            // 3 is settled earlier, because its third would be a zero divisor.
            int32_t n;
            if (h->flash_b)
                n = 3;
            else if (h->hull_maximum < 3)
                n = 2;
            else {
                // Unsigned, as the classic gauge divides: a damage count gone negative reads as
                // past the last third (red), never as an index beyond the hull colours.
                const uint32_t third = (uint32_t)h->hull / ((uint32_t)h->hull_maximum / 3);
                n = third < 2 ? 2 - (int32_t)third : 0;
            }
            // Inside the gauge's ring, 140 pixels below the top as the classic HUD draws it (its
            // 140 counts from the top, unlike the other positions here).
            emit_type(12, QOR_HUD_MODEL_SHIELD_GRAPHICS, code, 43, 480 - 140, 256, k_colours[12 + n], 0);
        }
    }
    if (h->systems & 0x1) emit_shield_rows(h);
}

static void emit_beam_hull(const QorSnapshotHud *h, uint32_t hud_colour)
{
    if (!(h->elements & 0x4) || !(h->features & 0x10)) return;
    emit(13, 44, 602, 338, 256, hud_colour);
    if (!(h->features2 & 0x10)) return;
    // Without the systems2 bit tested below, the count stays 0: the head is drawn dark and no
    // segment lights.
    int32_t n = 0;
    uint32_t head = 0xff730000;
    if (h->systems2 & 0x100) {
        n = h->craft_word2;
        if (h->beam_active) head = 0xffff0000;
    }
    emit(13, 29, 597, 339, 256, head);
    int32_t y = 317;
    for (int k = 0; k < 9; k++) {
        // Each segment covers 1,000 units. For n = 2500 the first two see 2500 and 1500 and are
        // full, the third sees 500, and 500 / 333 = 1 gives the darkest colour; the fourth sees
        // -500 and stays off.
        const int32_t value = n - 1000 * k;
        uint32_t colour = 0;
        if (value > 1000)
            colour = 0xff6fb1db;
        else if (value >= 333)
            colour = value / 333 == 1 ? 0xff2e13c3 : value / 333 == 2 ? 0xff557fd7 : 0xff6fb1db;
        if (colour) emit(13, 30 + k, 597, (float)y, 256, colour);
        if (k < 8) y += k_beam_spacing[k];
    }
}

// The first laser group's weapon type 280 fires red bolts, and its gauges go red with it.
static int red_lasers(const QorSnapshotHud *h) { return h->laser_colour == 280; }

// The capture's energy levels are the craft's recharge rates: shield, laser, beam. Each stack
// rises from its first pip near the bottom edge (38, 83, 42 and 41 pixels up), as the classic
// HUD's power pips do.
static void emit_energy_bars(const QorSnapshotHud *h)
{
    const int32_t shield = h->craft_bytes_a_d[0], laser = h->craft_bytes_a_d[1], beam = h->craft_bytes_a_d[2];
    if ((h->elements & 0x2) && (h->features2 & 0x200))
        for (int32_t i = 0; i < laser; i++)
            emit(8, 12, 3, (float)(38 + 10 * i), 256, red_lasers(h) ? 0xffff3a06 : 0xff00fc0f);
    if ((h->elements & 0x2) && (h->systems & 0x1) && (h->features2 & 0x800))
        for (int32_t i = 0; i < shield; i++) emit(8, 12, 3, (float)(83 + 10 * i), 256, 0xffffff00);
    if (!(h->elements & 0x4) || !(h->features2 & 0x400)) return;
    if (h->systems & 0x100) {
        const int32_t beams = (h->features2 & 0x1000) ? beam : 0;
        for (int32_t i = 0; i < beams; i++) emit(9, 12, 637, (float)(83 + 10 * i), 256, 0xffc600d7);
        // Pips left over after the three rates. With the shield system, laser 2, shield 2 and
        // beams 2 this is 8 - 2 + 0 - 2 + 2 = 6; without it the shield term drops out. A negative
        // result draws none.
        int32_t rest = 8 - laser + ((h->systems & 0x1) ? 2 - shield : 0) - beams + 2;
        // Heights are cut to whole pixels, so the 3.33 pitch gives 42, 45, 48, 51.
        for (int32_t i = 0; i < rest; i++) emit(9, 14, 637, (float)(int32_t)(42 + 3.33f * i), 256, WHITE);
    } else {
        const int32_t rest = 8 - laser - shield;
        for (int32_t i = 0; i < rest; i++) emit(9, 13, 637, (float)(41 + 5 * i), 256, WHITE);
    }
}

// ---- Laser and ion charge ----

enum { MAX_CHARGE_LASERS = 6, MAX_CHARGE_IONS = 4, CHARGE_SEGMENTS = 6 };

// Entries sorted by one coordinate of their mounts, strictly, so equal values keep mount order.
static void sort_mounts(const QorSnapshotHudChargeMount *const *mounts, int32_t *entries, int32_t n, int axis)
{
    for (int32_t i = 1; i < n; i++)
        for (int32_t j = i; j > 0; j--) {
            const QorSnapshotHudChargeMount *a = mounts[entries[j - 1]], *b = mounts[entries[j]];
            if (!((axis ? b->y : b->x) < (axis ? a->y : a->x))) break;
            const int32_t t = entries[j - 1];
            entries[j - 1] = entries[j];
            entries[j] = t;
        }
}

// Places the n mounts of one kind, in the 640x480 frame with y from the bottom, the way they sit
// on the craft: left mounts left, upper mounts above. `low` and `high` are the bank's rows.
static void lay_out_mounts(const QorSnapshotHudChargeMount *const *mounts, int32_t n, float low, float high,
                           float (*out)[2])
{
    // Sized for the larger kind; emit_charge has already refused more than six lasers or four
    // ions.
    int32_t e[MAX_CHARGE_LASERS];
    for (int32_t i = 0; i < n; i++) e[i] = i;
    // Writes by mount number, not by sorted place, so out[i] keeps belonging to mount i and to its
    // charge.
    auto put = [&](int32_t entry, float x, float y) { out[entry][0] = x, out[entry][1] = y; };
    if (n == 1) {
        put(0, 320, low);
    } else if (n == 2) {
        // The smaller x goes left; on a tie the second mount does.
        const int first_left = mounts[0]->x < mounts[1]->x;
        put(first_left ? 0 : 1, 284, low);
        put(first_left ? 1 : 0, 358, low);
    } else if (n == 3) {
        sort_mounts(mounts, e, 3, 0);
        put(e[0], 271, low), put(e[1], 321, low), put(e[2], 370, low);
    } else if (n == 4) {
        // The first sort splits the mounts into the two with smaller y, which go on the high row,
        // and the two with larger y; each pair is then ordered by x alone.
        sort_mounts(mounts, e, 4, 1);
        sort_mounts(mounts, e, 2, 0), sort_mounts(mounts, e + 2, 2, 0);
        put(e[0], 284, high), put(e[1], 358, high), put(e[2], 284, low), put(e[3], 358, low);
    } else {
        for (int32_t i = 0; i < n; i++) put(i, 320, 0);
    }
}

// One mount's bar of up to six segments for its signed charge.
static void emit_charge_bar(uint16_t widget, int32_t charge, int triple, float x, float y, uint32_t bright,
                            uint32_t dim)
{
    if (charge <= 0) return;
    // Charges below 64 fill dim segments and higher ones turn them bright: 30 gives 31 / 10 = 3
    // dim, 63 gives all 6 dim, 64 gives 1 bright and 5 dim, 100 gives 37 / 10 = 3 bright and 3
    // dim. Any positive charge shows at least one segment.
    int32_t lit, dim_count;
    if (charge < 64) {
        lit = 0;
        dim_count = (charge + 1) / 10 > 1 ? (charge + 1) / 10 : 1;
        if (dim_count > CHARGE_SEGMENTS) dim_count = CHARGE_SEGMENTS;
    } else {
        lit = (charge - 63) / 10 > 1 ? (charge - 63) / 10 : 1;
        if (lit > CHARGE_SEGMENTS) lit = CHARGE_SEGMENTS;
        dim_count = CHARGE_SEGMENTS - lit;
    }
    const float first = x - (triple ? 17.0f : 24.0f), step = triple ? 7.0f : 10.0f;
    for (int32_t s = 0; s < lit + dim_count; s++)
        emit(widget, triple ? 26 : 24, first + step * s, y, 256, s < lit ? bright : dim);
}

static void emit_charge(const QorSnapshotHud *h, uint32_t hud_colour)
{
    if (!(h->elements & 0x1)) return;
    const QorSnapshotHudChargeMount *lasers[QOR_SNAPSHOT_HUD_MAX_CHARGE_MOUNTS];
    const QorSnapshotHudChargeMount *ions[QOR_SNAPSHOT_HUD_MAX_CHARGE_MOUNTS];
    int32_t n = 0, m = 0;
    const int32_t count = h->charge_mount_count < QOR_SNAPSHOT_HUD_MAX_CHARGE_MOUNTS
                              ? h->charge_mount_count
                              : (int32_t)QOR_SNAPSHOT_HUD_MAX_CHARGE_MOUNTS;
    // The two kinds are gathered in record order, and the loops below read the charges as all
    // lasers first, then all ions.
    for (int32_t i = 0; i < count; i++) {
        const QorSnapshotHudChargeMount *mount = &h->charge_mounts[i];
        if (mount->kind == 1) lasers[n++] = mount;
        if (mount->kind == 2) ions[m++] = mount;
    }
    // Has to come before the layout, whose arrays hold just these numbers.
    if (n > MAX_CHARGE_LASERS || m > MAX_CHARGE_IONS) return;
    if ((h->features & 0x6) != 0x6) return;
    // The ion rows move down a row under four or more lasers, which would share their upper row;
    // the classic display shifts them from four lasers on.
    const float shift = n >= 4 ? 7.0f : 0.0f;
    float laser_at[MAX_CHARGE_LASERS][2], ion_at[MAX_CHARGE_IONS][2];
    lay_out_mounts(lasers, n, 126, 133, laser_at);
    lay_out_mounts(ions, m, 133 + shift, 140 + shift, ion_at);
    // The mount frames are drawn regardless; these bits only decide whether the bars fill them.
    const int bars = (h->features2 & 0x6) == 0x6 && (h->systems2 & 0x10);
    const uint32_t bright = red_lasers(h) ? 0xffff0000 : 0xff00fc0f, dim = red_lasers(h) ? 0xff9b1e00 : 0xff008c00;
    for (int32_t i = 0; i < n; i++)
        emit(10, n == 3 || n == 6 ? 25 : 23, laser_at[i][0], laser_at[i][1], 256, hud_colour);
    for (int32_t i = 0; bars && i < n; i++)
        emit_charge_bar(10, h->charges[i], n == 3, laser_at[i][0], laser_at[i][1], bright, dim);
    for (int32_t j = 0; j < m; j++) emit(11, m == 3 ? 25 : 23, ion_at[j][0], ion_at[j][1], 256, hud_colour);
    for (int32_t j = 0; bars && j < m; j++)
        emit_charge_bar(11, h->charges[n + j], m == 3, ion_at[j][0], ion_at[j][1], 0xff00b4ff, 0xff006992);
}

static void emit_radar_blips(const QorSnapshotHud *h)
{
    if (!h->radar_radius) return;
    const uint32_t count =
        h->blip_count < (uint16_t)QOR_SNAPSHOT_HUD_MAX_BLIPS ? h->blip_count : (uint16_t)QOR_SNAPSHOT_HUD_MAX_BLIPS;
    for (int scope = 0; scope < 2; scope++) {
        if (!(h->elements & (scope ? 0x4 : 0x2))) continue;
        const uint16_t blip_widget = scope ? 16 : 15, marker_widget = scope ? 18 : 17;
        // The scope's centre is 45 classic pixels below the top, where the game draws its blips
        // (centre plus the blip's downward offset), not counted from the bottom as the artwork is.
        float cx, cy;
        dock_point(blip_widget, scope ? 579.0f : 61.0f, 480.0f - 45.0f, &cx, &cy);
        int marker = 0;
        float mx = 0, my = 0;
        // A marker carried by the snapshot takes precedence. Without one, the first flagged blip
        // of this scope supplies the position.
        if (h->radar_marker_valid && h->radar_marker_scope == scope) {
            marker = 1;
            mx = h->radar_marker_x;
            my = h->radar_marker_y;
        }
        for (uint32_t i = 0; i < count; i++) {
            const QorSnapshotRadarBlip *b = &h->blips[i];
            if (b->scope != scope) continue;
            // The radar notes a blip's palette colour in the record's `kind` (its `colour` holds the
            // object's signature).
            const uint32_t colour = QorSnapshotExport_FlightPaletteColor((uint8_t)b->kind);
            // The blip's offset follows the radar scale, while its quarter-size sprite gets the
            // HUD scale inside add_record. The point is already mapped, so emit, which would dock
            // it again, is bypassed.
            add_record(blip_widget, QOR_HUD_MODEL_SPRITES, 47, 64, cx + b->x * fx.radar_scale,
                       cy + b->y * fx.radar_scale, colour, 0, 0);
            if (!marker && b->flag) {
                marker = 1;
                mx = b->x;
                my = b->y;
            }
        }
        if (marker)
            add_record(marker_widget, QOR_HUD_MODEL_SPRITES, 48, 256, cx + mx * fx.radar_scale,
                       cy + my * fx.radar_scale, WHITE, 0, 0);
    }
}

// The warhead lock's colour while it is being acquired: constant for the fast lock of object type
// 12's model, red at the full lock, else red with the green falling as the lock time grows.
static uint32_t lock_colour(const QorSnapshotHud *h)
{
    if (h->lock_type == 12) return 0xffc8ff00;
    const int32_t n = h->lock_timer, q = n / 3;
    if (n == 708) return 0xffff0000;
    // Holds for any positive n that gets here. The product wraps to a colour whose green is 255 -
    // q for q up to 255: n = 300 gives q = 100 and 0xffff9b00.
    if (q < n) return (uint32_t)(q * -256 - 256);
    return 0xffc8ff00;
}

static void emit_reticle(const QorSnapshotHud *h, uint32_t hud_colour)
{
    if (!h->reticle_visible || abs(h->look_x) > 8191 || abs(h->look_y) > 8191) return;
    if (h->reticle_mode == 0) {
        // A gunner's seat shows no mount markers.
        if (!h->seat) {
            const int32_t n = h->laser_hardpoints < 16 ? h->laser_hardpoints : 16;
            for (int32_t i = 0; i < n; i++) {
                // An index of 0xFFFF marks a slot to pass over; i still advances, which keeps the
                // aim points and ready flags matched.
                if (h->laser_hardpoint_indices[i] == 0xFFFF) continue;
                emit(14, 10, h->aim_points[i][0], h->aim_points[i][1], 256, hud_colour);
                if (h->reticle_ready[i]) emit(14, 9, h->aim_points[i][0], h->aim_points[i][1], 256, WHITE);
            }
        }
        emit(19, 5, 0, 0, 256, hud_colour);
        if (h->in_range) emit(19, 6, 0, 0, 256, WHITE);
    } else {
        emit(19, 7, 0, 0, 256, hud_colour);
        // Lock 3 is shown plain red and lock 2 in the changing colour from lock_colour; other
        // values leave the bare reticle.
        if (h->target_valid && h->lock == 3) emit(19, 8, 0, 0, 256, 0xffff0000);
        if (h->target_valid && h->lock == 2) emit(19, 8, 0, 0, 256, lock_colour(h));
    }
}

static void emit_threats(const QorSnapshotHud *h, uint32_t hud_colour)
{
    // Offsets from the reticle centre, with negative y above it: this pair of arrays serves the
    // modes other than 1, the next pair mode 1, whose sprites start at 19 instead of 15.
    static const int8_t x0[4] = {-18, -8, 9, 19}, y0[4] = {-28, -33, -33, -28};
    static const int8_t x1[4] = {-19, -6, 7, 19}, y1[4] = {-34, -32, -32, -34};
    const int mode1 = h->reticle_mode == 1;
    for (int i = 0; i < 4; i++) {
        uint32_t colour = hud_colour;
        if (i < 3 && h->threats[i]) colour = 0xff10bc00;
        // The fourth lamp has three states, where the others are only on or off: HUD colour for 0,
        // yellow for 1, red for anything else.
        if (i == 3) colour = h->threats[3] == 0 ? hud_colour : h->threats[3] == 1 ? 0xfffcd400 : 0xffff0000;
        emit(20, (mode1 ? 19 : 15) + i, mode1 ? x1[i] : x0[i], mode1 ? y1[i] : y0[i], 256, colour);
    }
}

// ---- Build ----

// The player's craft in the snapshot when it carries its cockpit offsets, else null.
static const QorSnapshotFlightObject *craft_with_cockpit_offsets(const QorSnapshot *snap)
{
    const uint32_t n = snap->flight_object_count < (uint32_t)QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS
                           ? snap->flight_object_count
                           : (uint32_t)QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS;
    for (uint32_t i = 0; i < n; i++) {
        const QorSnapshotFlightObject *o = &snap->flight_objects[i];
        // The first object in the craft's slot settles the search: without offsets the result is
        // null, and no later entry is tried. The pointer refers into the snapshot.
        if ((int32_t)o->slot == snap->camera.craft_slot) return o->cockpit_offset_valid ? o : nullptr;
    }
    return nullptr;
}

// The view's centre; while the pilot looks aside, the point far ahead of the craft's nose.
static void find_reticle_centre(const QorSnapshot *snap, const QorRemasterFlightView *view)
{
    if (!snap->camera.valid || !view) return;
    static const float forward[3] = {0, 0, 1};
    const QorSnapshotFlightObject *craft =
        snap->hud.look_x || snap->hud.look_y ? craft_with_cockpit_offsets(snap) : nullptr;
    float x, y;
    if (craft) {
        const KelvoWorldPos at = {craft->position[0], craft->position[1], craft->position[2]};
        float ahead[3], local[3];
        for (int i = 0; i < 3; i++) ahead[i] = (float)craft->cockpit_offset[i] * 30.517578f;
        KelvoWorld_LocalPointI32F32(&view->origin, &at, ahead, local);
        if (!QorRemasterFlight_ProjectLocal(view, local, &x, &y, nullptr)) return;
    } else if (!QorRemasterFlight_ProjectView(view, forward, &x, &y)) {
        return;
    }
    // The projection gives output pixels and the records need reference coordinates. The valid
    // flag is set only after this succeeds, so any earlier return leaves the reticle widgets out.
    if (!QorRemasterHudLayout_TargetToReference(fx.profile, fx.width, fx.height, x, y, &fx.reticle_x, &fx.reticle_y))
        return;
    fx.reticle_valid = 1;
}

static int record_before(const QorRemasterHudFixedRecord *a, const QorRemasterHudFixedRecord *b)
{
    return a->order < b->order || (a->order == b->order && a->emission < b->emission);
}

// By draw order, then emission: a merge sort through a scratch array of its own, since a full
// frame's widgets come in many runs and the library's sort may allocate.
static void sort_records(QorRemasterHudFixedRecord *records, uint32_t count)
{
    // Shared by every call, so two sorts must not run at once.
    static QorRemasterHudFixedRecord scratch[QOR_HUD_MAX_FIXED_RECORDS];
    QorRemasterHudFixedRecord *from = records, *to = scratch;
    // Each pass merges sorted runs of this width and doubles it; mid and hi are cut at count, so a
    // short tail is copied over. Five records take passes of width 1, 2 and 4.
    for (uint32_t width = 1; width < count; width *= 2) {
        for (uint32_t lo = 0; lo < count; lo += 2 * width) {
            const uint32_t mid = lo + width < count ? lo + width : count;
            const uint32_t hi = lo + 2 * width < count ? lo + 2 * width : count;
            uint32_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) to[k++] = record_before(&from[j], &from[i]) ? from[j++] : from[i++];
            while (i < mid) to[k++] = from[i++];
            while (j < hi) to[k++] = from[j++];
        }
        QorRemasterHudFixedRecord *t = from;
        from = to;
        to = t;
    }
    // After an odd number of passes the sorted run lies in scratch and has to come back; after an
    // even number it is already in place.
    if (from != records) memcpy(records, from, count * sizeof *records);
}

void QorRemasterHudFixed_Build(const QorSnapshot *snap, int32_t profile_index, int32_t generation,
                               const QorRemasterFlightView *view, int32_t width, int32_t height)
{
    // Done first, so that each early return below leaves an unbuilt, empty state and no data from
    // the last frame.
    clear_state();
    fx.width = width;
    fx.height = height;
    if (!snap) return;
    const QorSnapshotHud *h = &snap->hud;
    if (!h->valid && !(h->mode & (QOR_HUD_MODE_MAP | QOR_HUD_MODE_HANGAR))) return;
    fx.profile = QorRemasterHudLayout_Profile(QorRemasterHud_Layout(), profile_index);
    if (!fx.profile || width <= 0 || height <= 0) return;
    QorRemasterHudFixedState *st = &fx.state;
    st->layout_revision = QorRemasterHud_Layout()->resolve_count;
    st->generation = generation;
    st->profile_index = profile_index;
    const float classic_h = snap->camera.viewport_height ? (float)snap->camera.viewport_height : 480.0f;
    // An output 1080 high over a classic 480 gives 2.25. The radar scale is this ratio alone; a
    // positive HUD scale setting multiplies it for the rest.
    const float t = (float)height / classic_h;
    fx.radar_scale = t;
    fx.hud_scale = h->scale > 0 ? h->scale * t : t;
    // Needs the profile and the size fields set above, and runs before the emitters because the
    // reticle widgets read its result.
    find_reticle_centre(snap, view);

    QorRemasterHudVisibility vis;
    QorRemasterHud_BuildVisibility(h, &vis);
    const uint8_t *v = vis.v;
    const uint32_t hud_colour = h->colours[0];
    // The order of these calls settles what lies on top among records of equal draw order.
    if (v[QOR_HUD_V_RADAR_FRAMES]) emit_radar_frames(h, hud_colour);
    if (v[QOR_HUD_V_RADAR_OVERLAYS]) emit_radar_overlays(h, hud_colour);
    if (v[QOR_HUD_V_CMD_FRAME] && ((h->elements & 0x1) || (h->mode & QOR_HUD_MODE_HANGAR)))
        emit(5, 11, 320, 62, 256, hud_colour);
    if (v[QOR_HUD_V_MFD_FRAMES] || v[QOR_HUD_V_MFD_FRAMES_FILM]) emit_mfd_frames(h);
    if (v[QOR_HUD_V_ENERGY_BARS]) emit_energy_bars(h);
    if (v[QOR_HUD_V_CHARGE]) emit_charge(h, hud_colour);
    if (v[QOR_HUD_V_SHIELDS]) emit_shield_display(h, hud_colour);
    if (v[QOR_HUD_V_BEAM_HULL]) emit_beam_hull(h, hud_colour);
    if (v[QOR_HUD_V_RADAR_MARKERS]) emit_radar_blips(h);
    if (v[QOR_HUD_V_RETICLE]) emit_reticle(h, hud_colour);
    if (v[QOR_HUD_V_THREATS]) emit_threats(h, hud_colour);
    if (v[QOR_HUD_V_TARGET_ARROW] && h->target_valid && (h->systems2 & 0x4) &&
        QorRemasterHudFixed_ProjectTargetArrow(snap, profile_index, view, width, height, &fx.arrow))
        add_record(fx.arrow.crt ? 22 : 21, QOR_HUD_MODEL_TARGET_ARROW, 1, 256, fx.arrow.x, fx.arrow.y,
                   fx.arrow.behind ? 0xffc8c800 : 0xffe6e600, 0, fx.arrow.heading);
    // Comes after the last record is added, and built is set only once the sequence is final.
    sort_records(st->records, st->record_count);
    st->built = 1;
    fx.hud_scale = fx.radar_scale = 1;
}

// ---- Drawing ----

void QorRemasterHudFixed_PrepareDrawList(KelvoCommandBuffer *cb, int32_t width, int32_t height)
{
    KelvoDrawList *list = KelvoDrawList_Begin(fx.list, nullptr, width, height, 1, nullptr);
    if (!list) return;
    float ox, oy, scale;
    const QorRemasterHudProfile *profile = QorRemasterHudLayout_Profile(QorRemasterHud_Layout(), 0);
    if (fx.state.built && QorRemasterHudLayout_OutputTransform(profile, width, height, &ox, &oy, &scale) && scale > 0) {
        QorRemasterHud_BeginRenderPhase();
        for (uint32_t i = 0; i < fx.state.record_count; i++) {
            const QorRemasterHudFixedRecord *r = &fx.state.records[i];
            const QorRemasterSpriteFrame *f = QorRemasterHud_AssetFrame(r->model_type, r->frame);
            if (!f || f->classicWidth <= 0 || f->classicHeight <= 0) continue;
            // A record size of 256 means 1: 512 draws at double and 64 at a quarter, before the
            // record's and the output's scales.
            const float k = r->size / 256.0f * r->scale * scale;
            const float w = f->classicWidth * k, hgt = f->classicHeight * k;
            const float cx = ox + r->x * scale, cy = oy + r->y * scale;
            // Swapping the two u coordinates mirrors the picture while its rectangle stays put.
            const float u0 = r->mirror ? f->u1 : f->u0, u1 = r->mirror ? f->u0 : f->u1;
            float colour[4];
            QorRemasterText_ArgbToPremultipliedLinear(r->colour, colour);
            // The two arrow widgets are the ones that turn, which takes a quad with free corners;
            // the rest are upright rectangles.
            if (r->widget == 21 || r->widget == 22) {
                KelvoDrawListQuad q = {};
                q.texture = f->texture;
                q.blend = 1;
                q.sampler = 1;
                memcpy(q.color, colour, sizeof q.color);
                // 65,536 heading units make a full turn, so 16,384 is 90 degrees. As y runs down
                // the screen, a positive heading turns clockwise.
                const float a = r->heading * 6.28318530718f / 65536.0f, c = cosf(a), s = sinf(a);
                const float corner[4][4] = {{-w / 2, -hgt / 2, u0, f->v0},
                                            {w / 2, -hgt / 2, u1, f->v0},
                                            {-w / 2, hgt / 2, u0, f->v1},
                                            {w / 2, hgt / 2, u1, f->v1}};
                for (int j = 0; j < 4; j++) {
                    q.corners[j][0] = cx + corner[j][0] * c - corner[j][1] * s;
                    q.corners[j][1] = cy + corner[j][0] * s + corner[j][1] * c;
                    q.corners[j][2] = corner[j][2];
                    q.corners[j][3] = corner[j][3];
                }
                KelvoDrawList_AddQuad4(list, &q);
                continue;
            }
            KelvoDrawListSprite sp = {};
            sp.texture = f->texture;
            sp.uv[0] = u0;
            sp.uv[1] = f->v0;
            sp.uv[2] = u1;
            sp.uv[3] = f->v1;
            sp.dest[0] = cx - w / 2;
            sp.dest[1] = cy - hgt / 2;
            sp.dest[2] = w;
            sp.dest[3] = hgt;
            memcpy(sp.color, colour, sizeof sp.color);
            sp.blend = 1;
            sp.sampler = 1;
            KelvoDrawList_AddSprite(list, &sp);
        }
        QorRemasterHud_EndRenderPhase();
    }
    KelvoDrawList_Prepare(list, cb);
}

void QorRemasterHudFixed_Render(KelvoCommandBuffer *cb, KelvoRenderPass *pass, KelvoTexture *target, int32_t width,
                                int32_t height)
{
    // Draws what PrepareDrawList last recorded, so that call has to come first in the frame.
    if (!fx.state.built || width <= 0 || height <= 0) return;
    KelvoDrawList_RenderIntoPass(fx.list, cb, pass, target);
}

int QorRemasterHudFixed_ReticleCenter(float *out_x, float *out_y)
{
    // Answers for the latest Build, in reference coordinates. Either pointer may be null, and
    // neither is written when there is no reticle.
    if (!fx.reticle_valid) return 0;
    if (out_x) *out_x = fx.reticle_x;
    if (out_y) *out_y = fx.reticle_y;
    return 1;
}

// The pointer leads into the shared state, so the next Build or Shutdown changes what it shows.
const QorRemasterHudTargetArrow *QorRemasterHudFixed_TargetArrow(void) { return fx.arrow.valid ? &fx.arrow : nullptr; }

// The target's point in output pixels; *behind set for a target behind the camera. In CRT mode
// the point is where the pilot looks, from the look offsets.
static int project_target(const QorSnapshot *snap, const QorRemasterFlightView *view, float *x, float *y, int *behind)
{
    const QorSnapshotHud *h = &snap->hud;
    *behind = 0;
    if (h->crt_target) {
        const float f = snap->camera.projection_scale > 0 ? (float)snap->camera.projection_scale : 512.0f;
        // Look offsets are scaled, cut to whole units and divided by the projection scale to give
        // a direction at depth 1; x changes sign, y does not.
        const float look[3] = {-truncf(h->look_x * 0.054054055f) / f, truncf(h->look_y * 0.054054055f) / f, 1};
        return QorRemasterFlight_ProjectView(view, look, x, y);
    }
    const QorSnapshotFlightObject *o = QorRemasterHud_FindFlightObject(snap, h->target_slot, h->target_signature);
    if (!o) return 0;
    const KelvoWorldPos target = {o->position[0], o->position[1], o->position[2]};
    const KelvoWorldPos camera = {snap->camera.position[0], snap->camera.position[1], snap->camera.position[2]};
    float d[3], v[3];
    KelvoWorld_DeltaI32(&target, &camera, d);
    const float *r = snap->camera.rows;
    // Dots the offset with each camera row; the sign of the third result tells front from behind.
    for (int i = 0; i < 3; i++) v[i] = r[i * 3] * d[0] + r[i * 3 + 1] * d[1] + r[i * 3 + 2] * d[2];
    *behind = v[2] < 0;
    if (*behind) {
        // A point behind is reflected to the same distance in front so that it can be projected;
        // the floor of 0.0001 keeps the depth from reaching zero.
        v[2] = -v[2] > 0.0001f ? -v[2] : 0.0001f;
        return QorRemasterFlight_ProjectView(view, v, x, y);
    }
    float depth;
    return QorRemasterFlight_ProjectWorldI32(view, &target, x, y, &depth);
}

// Pins an off-screen point to the bounds' edge (inset k) and heads the arrow towards it.
static void pin_to_edge(float w, float h, float k, int32_t a, int behind, float *x, float *y, int32_t *heading)
{
    // A target behind can project inside the bounds, where no edge is crossed. It is sent to the
    // bottom edge with a heading of 32,760, just under half a turn.
    if (behind && *x >= 0 && *x <= w && *y >= 0 && *y <= h) {
        *heading = 32760;
        *y = h - k;
        return;
    }
    *heading = 0;
    // Read before y is changed, as the side headings depend on which half the point was in.
    const int upper = *y <= h / 2;
    if (*x < 0) {
        *x = k;
        *heading = upper ? a : 32760 - a;
    } else if (*x > w) {
        *x = w - k;
        *heading = upper ? -a : 32760 + a;
    }
    const int left = *x < w / 2;
    if (*y < 0) {
        *y = k;
        *heading = left ? a : -a;
    } else if (*y > h) {
        *y = h - k;
        *heading = left ? 32760 - a : 32760 + a;
    }
    // Corners are settled last and override the heading: with k = 6, a point pinned to x = 6 with
    // y at 4 moves to 6, 6 and gets the top left heading.
    if (*x <= k && *y <= k) {
        *x = k, *y = k, *heading = a;
    } else if (*x >= w - k && *y <= k) {
        *x = w - k, *y = k, *heading = -a;
    } else if (*x <= k && *y >= h - k) {
        *x = k, *y = h - k, *heading = 32760 - a;
    } else if (*x >= w - k && *y >= h - k) {
        *x = w - k, *y = h - k, *heading = 32760 + a;
    }
}

// The same in CRT mode, where the look offsets turn the vertical sense over.
static void pin_to_edge_crt(float w, float h, float k, int32_t a, float *x, float *y, int32_t *heading)
{
    // Counts y from the other end for a point within the bounds and leaves an outside one as it
    // is. With h = 480 and k = 6, y = 100 gives yf = 380, and the final branch returns 480 - 380 =
    // 100.
    const float yf = *y >= 0 && *y <= h ? h - *y : *y;
    *heading = 0;
    if (*x < 0) {
        *heading = yf < h / 2 ? -a : 32760 + a;
        *x = k;
    }
    if (*x > w) {
        *heading = yf < h / 2 ? a : 32760 - a;
        *x = w - k;
    }
    const int left = *x < w / 2;
    if (yf < 0) {
        *heading = left ? 32760 + a : 32760 - a;
        *y = k;
    } else if (yf > h - k) {
        *heading = left ? -a : a;
        *y = h - k;
    } else {
        *y = h - yf;
    }
}

int QorRemasterHudFixed_ProjectTargetArrow(const QorSnapshot *snap, int32_t profile_index,
                                           const QorRemasterFlightView *view, int32_t width, int32_t height,
                                           QorRemasterHudTargetArrow *out)
{
    // Cleared before any check, so a refused call leaves valid at 0.
    if (out) memset(out, 0, sizeof *out);
    // Looks the profile up itself and reads nothing from fx, so it does not depend on a Build
    // having run.
    const QorRemasterHudProfile *p = QorRemasterHudLayout_Profile(QorRemasterHud_Layout(), profile_index);
    if (!snap || !out || !view || !snap->hud.valid || !snap->camera.valid || !p || width <= 0 || height <= 0) return 0;
    const QorRemasterHudAnchor *bounds = &p->anchors[QOR_HUD_ANCHOR_TARGET_EDGE_BOUNDS];
    const float w = (float)bounds->width, h = (float)bounds->height, k = 6.0f * view->scale;
    const int crt = snap->hud.crt_target != 0;
    float px, py;
    int behind = 0;
    if (!project_target(snap, view, &px, &py, &behind)) return 0;
    const int32_t *vp = view->viewport;
    // A target in front and within the viewport needs no arrow; one behind always gets past this
    // test.
    if (!behind && px >= vp[0] && px < vp[0] + vp[2] && py >= vp[1] && py < vp[1] + vp[3]) return 0;
    float x = px - bounds->x, y = py - bounds->y;
    // The unsigned angle from the vertical through the centre of the bounds, 0 to 16,384: equal
    // offsets across and down give 45 degrees, or 8,192. The pin functions add the side and the
    // half turn.
    const int32_t a = (int32_t)lround(atan2(fabs(w / 2 - x), fabs(h / 2 - y)) * 10430.378);
    int32_t heading = 0;
    if (crt)
        pin_to_edge_crt(w, h, k, a, &x, &y, &heading);
    else
        pin_to_edge(w, h, k, a, behind, &x, &y, &heading);
    if (!QorRemasterHudLayout_TargetToReference(p, width, height, x + bounds->x, y + bounds->y, &out->x, &out->y))
        return 0;
    out->valid = 1;
    out->behind = (uint8_t)behind;
    out->crt = (uint8_t)crt;
    // Narrowing wraps within the 65,536-unit turn and keeps the angle: 32,760 + 8,192 = 40,952
    // becomes -24,584.
    out->heading = (int16_t)heading;
    return 1;
}

// Gives the live state, not a copy; a caller sees it emptied as soon as the next Build starts.
const QorRemasterHudFixedState *QorRemasterHud_PreparedDrawState(void) { return &fx.state; }
