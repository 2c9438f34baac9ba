/*
 * Packs images onto one or more RGBA8 pages. A build sorts an index list largest first, plans a
 * page for as many images as fit, allocates and fills it, and repeats with the rest. Planning runs
 * the skyline packer at growing power-of-two widths, and the positions it finds are handed to the
 * blitter, which also fills the padding. The packer and the blitter can also be called on their
 * own. A failed build releases its pages and leaves an empty result.
 */
#include "platform/atlas_pack.h"

#include <stdlib.h>
#include <string.h>

// Widened to 64 bits because two int32 paddings plus a side can pass INT32_MAX; callers compare
// the result with that limit before narrowing it.
static int64_t padded_side(int32_t side, int32_t padding) { return (int64_t)side + 2 * (int64_t)padding; }

// The lowest floor for a rectangle `span` columns wide, leftmost on ties: one pass over the
// columns with a running window maximum (`window` holds column indices, page width entries).
static int32_t lowest_floor(const int32_t *columns, int32_t page_width, int32_t span, int32_t *window,
                            int32_t *out_floor)
{
    // The window runs from head to tail with falling heights, so its head is the tallest column in
    // the span, which is where a rectangle would rest. With heights 4 4 0 0 2 and span 2 the
    // floors are 4, 4, 0 and 2, giving x = 2 and floor 0. The caller must keep span within
    // page_width, or no position is ever tested.
    int32_t head = 0, tail = 0, best_x = 0;
    int32_t best_floor = INT32_MAX;
    for (int32_t k = 0; k < page_width; ++k) {
        while (tail > head && columns[window[tail - 1]] <= columns[k]) --tail;
        // Shorter or equal columns to the left were just dropped: they leave the span before
        // column k does and cannot be its maximum again. Each column is pushed once, so page_width
        // entries are enough.
        window[tail++] = k;
        int32_t x = k - span + 1;
        if (x < 0) continue;
        while (window[head] < x) ++head;
        int32_t floor = columns[window[head]];
        // The strict comparison keeps the earlier x when two positions have the same floor.
        if (floor < best_floor) {
            best_floor = floor;
            best_x = x;
        }
    }
    *out_floor = best_floor;
    return best_x;
}

// Places the rectangles in the order given, each on the lowest floor of the skyline, and writes
// positions as it goes, so a failure may leave earlier rectangles already placed. With page width
// 8 and padding 1, two 2x2 rectangles each take a 4x4 area and land at (1,1) and (5,1), and the
// result is 4.
int32_t Kelvo_AtlasPackRects(KelvoAtlasRect *rects, int32_t count, int32_t page_width, int32_t padding)
{
    if (count < 0 || padding < 0 || !rects || page_width <= 0) return -1;
    if (count == 0) return 0;
    // One zeroed block serves both arrays: the first half holds the used height of each column,
    // the second is scratch for lowest_floor.
    int32_t *columns = (int32_t *)calloc((size_t)page_width * 2, sizeof(int32_t));
    if (!columns) return -1;
    int32_t *window = columns + page_width;
    int32_t used = 0;
    for (int32_t i = 0; i < count; ++i) {
        KelvoAtlasRect *r = &rects[i];
        int64_t pw = padded_side(r->width, padding), ph = padded_side(r->height, padding);
        if (r->width < 1 || r->height < 1 || pw > INT32_MAX || ph > INT32_MAX || pw > page_width) {
            free(columns);
            return -1;
        }
        int32_t floor = 0;
        int32_t x = lowest_floor(columns, page_width, (int32_t)pw, window, &floor);
        int64_t top = (int64_t)floor + ph;
        if (top > INT32_MAX) {
            free(columns);
            return -1;
        }
        // The floor search works on the padded area, so the padding is added here to give the
        // corner of the image itself.
        r->x = x + padding;
        r->y = floor + padding;
        // The whole padded width rises to the new top, even over columns that were lower; gaps
        // left underneath are not used again.
        for (int32_t k = x; k < x + pw; ++k) columns[k] = (int32_t)top;
        if (top > used) used = (int32_t)top;
    }
    free(columns);
    return used;
}

// Source coordinate for a page texel `offset` texels from the image's origin.
static int32_t source_coord(int32_t offset, int32_t size, int32_t mode)
{
    // C's remainder keeps the sign of the offset, hence the second step: for size 4, offset -1
    // gives -1, then 3, and offset 5 gives 1. Clamping turns the same offsets into 0 and 3.
    if (mode == KELVO_ATLAS_PAD_WRAP) return ((offset % size) + size) % size;
    return offset < 0 ? 0 : (offset >= size ? size - 1 : offset);
}

int Kelvo_AtlasBlitRgba8(uint8_t *page, int32_t page_width, int32_t page_height, const uint8_t *image,
                         int32_t image_width, int32_t image_height, int32_t x, int32_t y, int32_t padding, int32_t mode)
{
    if (!page || !image || page_width <= 0 || page_height <= 0 || image_width <= 0 || image_height <= 0 ||
        padding < 0 || (mode != KELVO_ATLAS_PAD_CLAMP && mode != KELVO_ATLAS_PAD_WRAP))
        return 0;
    // The image with its padding must lie wholly on the page, otherwise nothing is written. The
    // sums are made in 64 bits so that large coordinates cannot wrap past the test.
    if (padding > x || padding > y || (int64_t)x + image_width + padding > page_width ||
        (int64_t)y + image_height + padding > page_height)
        return 0;
    // Offsets run from -padding, and source_coord maps those outside the image back into it, so
    // one loop fills both image and border.
    for (int32_t dy = -padding; dy < image_height + padding; ++dy) {
        const uint8_t *src_row = image + (size_t)source_coord(dy, image_height, mode) * (size_t)image_width * 4;
        uint8_t *dst = page + ((size_t)(y + dy) * (size_t)page_width + (size_t)(x - padding)) * 4;
        for (int32_t dx = -padding; dx < image_width + padding; ++dx, dst += 4)
            memcpy(dst, src_row + (size_t)source_coord(dx, image_width, mode) * 4, 4);
    }
    return 1;
}

// The rects pointer borrows one of the scratch arrays of Kelvo_AtlasBuildRgba8; it is not owned
// and is overwritten when that array is planned into again.
struct AtlasPlan {
    int32_t width, height;
    KelvoAtlasRect *rects;  // one per image of the run, positions filled
};

// Plans one page for images order[first .. first+n-1]; 1 with `plan` filled when they fit.
static int plan_page(KelvoAtlasImage *images, const int32_t *order, int32_t first, int32_t n,
                     const KelvoAtlasParams *params, KelvoAtlasRect *rects, AtlasPlan *plan)
{
    int64_t widest = 64, area = 0;
    for (int32_t i = 0; i < n; ++i) {
        const KelvoAtlasImage *im = &images[order[first + i]];
        if (!im->pixels || im->width < 1 || im->height < 1) return 0;
        int64_t pw = padded_side(im->width, params->padding), ph = padded_side(im->height, params->padding);
        if (pw > INT32_MAX || ph > INT32_MAX) return 0;
        if (pw > widest) widest = pw;
        area += pw * ph;
        rects[i].width = im->width;
        rects[i].height = im->height;
        // Remembers which caller image this is, so add_page can write results back although the
        // packing order is sorted.
        rects[i].index = order[first + i];
    }
    // The width starts at the first power of two that holds the widest padded image, at least 64,
    // then grows towards one whose square covers the total area. That skips widths unlikely to
    // succeed before the packer is run.
    int64_t side = 1;
    while (side < widest) side *= 2;
    if (side > params->max_page_side) return 0;
    while (side * side < area && side * 2 <= params->max_page_side) side *= 2;
    for (; side <= params->max_page_side; side *= 2) {
        int32_t used = Kelvo_AtlasPackRects(rects, n, (int32_t)side, params->padding);
        if (used >= 1 && used <= params->max_page_side) {
            plan->width = (int32_t)side;
            // Height is rounded up to a multiple of 4, so 61 used rows become 64. As max_page_side
            // is itself a multiple of 4, the rounding cannot exceed it.
            plan->height = (int32_t)(((int64_t)used + 3) / 4 * 4);
            plan->rects = rects;
            return 1;
        }
    }
    return 0;
}

void Kelvo_AtlasBuildFree(KelvoAtlasBuild *build)
{
    // Clearing the struct at the end makes a second call on the same build harmless: it finds no
    // pages and a null array.
    if (!build) return;
    for (int32_t i = 0; i < build->page_count; ++i) free(build->pages[i].pixels);
    free(build->pages);
    memset(build, 0, sizeof *build);
}

static int64_t larger_side(const KelvoAtlasImage *im) { return im->width > im->height ? im->width : im->height; }

// Insertion sort keeps equal images in their given order (stable) without a comparator context.
static void sort_images(const KelvoAtlasImage *images, int32_t *order, int32_t count)
{
    for (int32_t i = 1; i < count; ++i) {
        int32_t key = order[i];
        const KelvoAtlasImage *k = &images[key];
        int32_t j = i - 1;
        while (j >= 0) {
            const KelvoAtlasImage *o = &images[order[j]];
            int64_t ks = larger_side(k), os = larger_side(o);
            int64_t ka = (int64_t)k->width * k->height, oa = (int64_t)o->width * o->height;
            // Larger side first, then larger area: 64x16 goes before 32x32, and 32x32 before 32x8.
            // Ties stop the shift, which keeps the order stable.
            if (ks > os || (ks == os && ka > oa)) {
                order[j + 1] = order[j];
                --j;
            } else {
                break;
            }
        }
        order[j + 1] = key;
    }
}

static int add_page(KelvoAtlasImage *images, const AtlasPlan *plan, int32_t n, const KelvoAtlasParams *params,
                    KelvoAtlasBuild *build)
{
    uint64_t bytes = (uint64_t)plan->width * (uint64_t)plan->height;
    // Despite its name the value counts texels; the limit leaves room for the four bytes of each.
    if (bytes > SIZE_MAX / 4) return 0;
    KelvoAtlasPage *grown = (KelvoAtlasPage *)realloc(build->pages, sizeof *grown * (size_t)(build->page_count + 1));
    if (!grown) return 0;
    // Stored at once because realloc may have moved the array; if the pixel allocation below
    // fails, the build still owns the right pointer.
    build->pages = grown;
    uint8_t *pixels = (uint8_t *)calloc((size_t)bytes, 4);
    if (!pixels) return 0;
    int32_t page = build->page_count;
    build->pages[page] = KelvoAtlasPage{pixels, plan->width, plan->height};
    // Counted before blitting, so that on a failed blit Kelvo_AtlasBuildFree also releases this
    // page.
    build->page_count++;
    for (int32_t i = 0; i < n; ++i) {
        const KelvoAtlasRect *r = &plan->rects[i];
        KelvoAtlasImage *im = &images[r->index];
        if (!Kelvo_AtlasBlitRgba8(pixels, plan->width, plan->height, im->pixels, im->width, im->height, r->x, r->y,
                                  params->padding, KELVO_ATLAS_PAD_CLAMP))
            return 0;
        im->page = page;
        im->x = r->x;
        im->y = r->y;
    }
    return 1;
}

static int build_pages(KelvoAtlasImage *images, int32_t count, const KelvoAtlasParams *params, int32_t *order,
                       KelvoAtlasRect *rects, KelvoAtlasRect *best_rects, KelvoAtlasBuild *build)
{
    sort_images(images, order, count);
    int32_t first = 0;
    while (first < count) {
        int32_t remaining = count - first;
        AtlasPlan plan = {};
        int32_t taken = 0;
        if (plan_page(images, order, first, remaining, params, rects, &plan)) {
            taken = remaining;
        } else {
            // On the last page allowed, everything left has to fit together, and a single image
            // that fails alone would fail on any page. Either case ends the build.
            if ((params->max_pages > 0 && build->page_count + 1 >= params->max_pages) || remaining == 1) return 0;
            // Binary search for the longest run that fits, taking it that shorter runs fit
            // whenever a longer one does. All the remaining images were just tried, so the upper
            // end is one less.
            int32_t lo = 1, hi = remaining - 1;
            AtlasPlan trial = {};
            while (lo <= hi) {
                int32_t mid = lo + (hi - lo) / 2;
                if (plan_page(images, order, first, mid, params, rects, &trial)) {
                    taken = mid;
                    plan = trial;
                    // Later trials write into rects even when they fail, so the best positions so
                    // far are copied out and the plan is pointed at the copy.
                    memcpy(best_rects, rects, sizeof *rects * (size_t)mid);
                    plan.rects = best_rects;
                    lo = mid + 1;
                } else {
                    hi = mid - 1;
                }
            }
            if (taken == 0) return 0;
        }
        if (!add_page(images, &plan, taken, params, build)) return 0;
        first += taken;
    }
    return 1;
}

int Kelvo_AtlasBuildRgba8(KelvoAtlasImage *images, int32_t count, const KelvoAtlasParams *params,
                          KelvoAtlasBuild *out_build)
{
    if (!out_build) return 0;
    // Cleared before the arguments are checked, so the caller may pass the build to
    // Kelvo_AtlasBuildFree after any failure.
    memset(out_build, 0, sizeof *out_build);
    if (count <= 0 || !images || !params || params->padding < 0 || params->max_pages < 0 ||
        params->max_page_side < 64 || params->max_page_side > 2147483644 || params->max_page_side % 4 != 0)
        return 0;
    int32_t *order = (int32_t *)malloc(sizeof(int32_t) * (size_t)count);
    KelvoAtlasRect *rects = (KelvoAtlasRect *)calloc((size_t)count, sizeof(KelvoAtlasRect));
    KelvoAtlasRect *best = (KelvoAtlasRect *)calloc((size_t)count, sizeof(KelvoAtlasRect));
    int ok = order && rects && best;
    if (ok) {
        // Sorting moves these indices, not the images, so the caller's array keeps its order. On
        // failure some images may already carry positions from pages that are then released.
        for (int32_t i = 0; i < count; ++i) order[i] = i;
        ok = build_pages(images, count, params, order, rects, best, out_build);
    }
    free(order);
    free(rects);
    free(best);
    if (!ok) Kelvo_AtlasBuildFree(out_build);
    return ok;
}
