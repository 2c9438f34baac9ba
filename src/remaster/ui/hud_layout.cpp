/*
 * Turns the table of 640x480 anchors into rectangles in output pixels and docks single points for
 * the other layers. Resolve sends each anchor's corner through MapPoint, rounds the result into
 * the layout's profile and raises resolve_count. Profile then hands that profile out, and the two
 * transform functions accept it only for the exact size it was resolved for. Init has to come
 * first and a successful Resolve second, because Profile returns null until then.
 */
#include "remaster/ui/hud_layout.h"

#include <math.h>
#include <string.h>

#include "remaster/ui/hud.h"

// The row number is the QOR_HUD_ANCHOR_ index, so a row must not move without its constant. The
// columns are name, x, y, width, height, dock, radar flag and radius, with x and y the upper left
// corner even for right and bottom docks. The aft radar ends at 538 + 94 = 632, 8 short of the
// right edge, just as the fore radar starts 8 from the left.
static const QorRemasterHudAnchorDef k_anchors[QOR_HUD_ANCHOR_COUNT] = {
    {"reticle", 0, 0, 640, 480, 6, 0, 0},
    {"threats", 0, 0, 640, 480, 6, 0, 0},
    {"fore_radar", 8, 386, 94, 94, 3, 1, 42},
    {"aft_radar", 538, 386, 94, 94, 5, 1, 42},
    {"left_power", 0, 340, 32, 140, 3, 0, 0},
    {"right_power", 608, 340, 32, 140, 5, 0, 0},
    {"left_shield", 0, 90, 100, 120, 0, 0, 0},
    {"right_beam", 540, 90, 100, 120, 2, 0, 0},
    {"laser_charge", 220, 320, 100, 120, 4, 0, 0},
    {"ion_charge", 320, 320, 100, 120, 4, 0, 0},
    {"cmd_frame", 200, 350, 240, 130, 4, 0, 0},
    {"cmd_text", 200, 355, 240, 125, 4, 0, 0},
    {"cmd_crt", 250, 366, 140, 114, 4, 0, 0},
    {"mfd_left_frame", 0, 280, 200, 200, 3, 0, 0},
    {"mfd_left_title", 0, 338, 200, 12, 3, 0, 0},
    {"mfd_left_body", 0, 349, 200, 120, 3, 0, 0},
    {"mfd_right_frame", 440, 280, 200, 200, 5, 0, 0},
    {"mfd_right_title", 440, 338, 200, 12, 5, 0, 0},
    {"mfd_right_body", 440, 349, 200, 120, 5, 0, 0},
    {"top_speed", 160, 2, 75, 11, 1, 0, 0},
    {"top_throttle", 160, 11, 75, 11, 1, 0, 0},
    {"top_craft_name", 420, 2, 100, 10, 1, 0, 0},
    {"top_clock", 420, 11, 80, 11, 1, 0, 0},
    {"top_weapons", 285, 11, 75, 11, 1, 0, 0},
    {"top_countermeasure", 365, 11, 25, 11, 1, 0, 0},
    {"top_course_status", 285, 11, 130, 11, 1, 0, 0},
    {"left_subsystem", 0, 0, 40, 200, 0, 0, 0},
    {"right_subsystem", 600, 0, 40, 200, 2, 0, 0},
    {"message_system", 85, 64, 470, 11, 1, 0, 0},
    {"message_flight_group", 130, 320, 380, 11, 4, 0, 0},
    {"message_ready", 110, 35, 420, 47, 1, 0, 0},
    {"network", 0, 0, 640, 480, 0, 0, 0},
    {"film_recording", 120, 11, 50, 11, 1, 0, 0},
    {"fps", 0, 0, 100, 20, 4, 0, 0},
    {"target_edge_bounds", 0, 0, 640, 480, 7, 0, 0},
};

void QorRemasterHudLayout_Init(QorRemasterHudLayout *layout)
{
    if (!layout) return;
    memset(layout, 0, sizeof *layout);
    // The memset also clears resolved and resolve_count, so a second Init discards the anchors and
    // restarts the revision count.
    layout->flags = 1;
    memcpy(layout->profile.name, "logical", 8);
}

// Each axis is docked by its own switch. At 1920x1080 and s = 2.25 the fore radar's corner (8,
// 386) gives x = 8 * 2.25 = 18 and y = 1080 - (480 - 386) * 2.25 = 868.5. A dock value outside the
// enum falls to both defaults and acts as top left.
void QorRemasterHudLayout_MapPoint(int32_t dock, float a, float b, float c, float d, float s, float x, float y,
                                   float *out_x, float *out_y)
{
    float ox, oy;
    switch (dock) {
        case QOR_HUD_DOCK_TOP_CENTRE:
        case QOR_HUD_DOCK_BOTTOM_CENTRE:
        case QOR_HUD_DOCK_CENTRE:
            ox = c / 2 + (x - a / 2) * s;
            break;
        case QOR_HUD_DOCK_TOP_RIGHT:
        case QOR_HUD_DOCK_BOTTOM_RIGHT:
            ox = c - (a - x) * s;
            break;
        case QOR_HUD_DOCK_STRETCHED:
            // A stretched point ignores s and follows each axis separately; a reference size of 0
            // gives 0 instead of a division by zero.
            ox = a > 0 ? c * x / a : 0;
            break;
        default:
            ox = x * s;
            break;
    }
    switch (dock) {
        case QOR_HUD_DOCK_CENTRE:
            oy = (y - b / 2) * s + d / 2;
            break;
        case QOR_HUD_DOCK_STRETCHED:
            oy = b > 0 ? d * y / b : 0;
            break;
        case QOR_HUD_DOCK_BOTTOM_LEFT:
        case QOR_HUD_DOCK_BOTTOM_CENTRE:
        case QOR_HUD_DOCK_BOTTOM_RIGHT:
            oy = d - (b - y) * s;
            break;
        default:
            oy = y * s;
            break;
    }
    if (out_x) *out_x = ox;
    if (out_y) *out_y = oy;
}

// Halves round away from zero.
static int32_t round_i32(double v) { return (int32_t)lround(v); }

int QorRemasterHudLayout_Resolve(QorRemasterHudLayout *layout, int32_t width, int32_t height)
{
    if (!layout || width <= 0 || height <= 0) return 0;
    QorRemasterHudProfile *p = &layout->profile;
    // Asking again for the same size leaves resolve_count alone, so whatever was built against
    // that revision stays current.
    if (p->resolved && p->output_width == width && p->output_height == height) return 1;
    const double s = (double)height / 480.0;
    for (int i = 0; i < QOR_HUD_ANCHOR_COUNT; i++) {
        const QorRemasterHudAnchorDef *a = &k_anchors[i];
        QorRemasterHudAnchor *out = &p->anchors[i];
        float x, y;
        QorRemasterHudLayout_MapPoint(a->dock, 640, 480, (float)width, (float)height, (float)s, a->x, a->y, &x, &y);
        // Position and size are rounded separately. At 1920x1080 the aft radar's x of 1690.5
        // becomes 1691 and its width of 211.5 becomes 212, so its right edge is 1903 where the
        // exact value is 1902.
        out->x = round_i32(x);
        out->y = round_i32(y);
        // Stretched anchors take the whole output, whatever width and height their row holds.
        out->width = a->dock == QOR_HUD_DOCK_STRETCHED ? width : round_i32(a->width * s);
        out->height = a->dock == QOR_HUD_DOCK_STRETCHED ? height : round_i32(a->height * s);
        out->radius = round_i32(a->radius * s);
        out->radar = a->radar;
    }
    p->output_width = width;
    p->output_height = height;
    layout->resolve_count++;
    p->resolved = 1;
    return 1;
}

const QorRemasterHudProfile *QorRemasterHudLayout_Profile(const QorRemasterHudLayout *layout, int32_t index)
{
    if (!layout || index != 0 || !layout->profile.resolved) return nullptr;
    return &layout->profile;
}

// Accepts a null profile, so callers can pass on the result of QorRemasterHudLayout_Profile
// untested.
static int resolved_for(const QorRemasterHudProfile *p, int32_t width, int32_t height)
{
    return p && p->resolved && p->output_width == width && p->output_height == height;
}

int QorRemasterHudLayout_OutputTransform(const QorRemasterHudProfile *profile, int32_t width, int32_t height,
                                         float *out_x, float *out_y, float *out_scale)
{
    const int ok = resolved_for(profile, width, height);
    // The outputs are written on failure too, and the scale of 0 lets a caller test the scale
    // alone.
    if (out_x) *out_x = 0;
    if (out_y) *out_y = 0;
    if (out_scale) *out_scale = ok ? 1.0f : 0.0f;
    return ok;
}

int QorRemasterHudLayout_TargetToReference(const QorRemasterHudProfile *profile, int32_t width, int32_t height, float x,
                                           float y, float *out_x, float *out_y)
{
    // Unlike OutputTransform, a failure here leaves the caller's outputs untouched.
    if (!resolved_for(profile, width, height)) return 0;
    if (out_x) *out_x = x;
    if (out_y) *out_y = y;
    return 1;
}

const QorRemasterHudAnchorDef *QorRemasterHudLayout_CanonicalAnchor(int32_t index)
{
    // Negative indexes also give null. The pointer leads into the static table, so it stays valid
    // and is not the caller's to free.
    return index >= 0 && index < QOR_HUD_ANCHOR_COUNT ? &k_anchors[index] : nullptr;
}

const char *QorRemasterHud_AnchorName(int32_t index)
{
    return index >= 0 && index < QOR_HUD_ANCHOR_COUNT ? k_anchors[index].name : nullptr;
}
