/*
 * Loads bundled TrueType fonts through stb_truetype and turns single characters into cells of
 * 8-bit coverage, one advance wide and one line high. DemoTypeface_Load must succeed for a style
 * first, because the metrics, glyph and width functions read that style's entry in g_faces
 * directly. Cells of one style and pixel height share their height and baseline, so they line up
 * when placed side by side.
 */
#include "typeface.h"

#include <SDL3/SDL_error.h>
#include <math.h>
#include <stdio.h>

#include "platform/host_file.h"
#include "platform/paths.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

// The typefaces ship in the program's resources (resources/fonts, with their licence), so the tool
// needs nothing of the system it runs on.
static const char *const k_font_files[DEMO_TYPEFACE_STYLES] = {
    "resources/fonts/DejaVuSans.ttf",
    "resources/fonts/DejaVuSans-Bold.ttf",
};

struct LoadedFace {
    // `info` keeps a pointer into these bytes, so they must not change or move while the face is
    // in use.
    std::vector<uint8_t> file;
    stbtt_fontinfo info;
    int loaded;
};
// Static storage starts zeroed, so each `loaded` is 0 until its style loads.
static LoadedFace g_faces[DEMO_TYPEFACE_STYLES];

// Returns 1 on success, also at once for a style already loaded; on failure returns 0 with the
// reason in *error.
int DemoTypeface_Load(int style, std::string *error)
{
    if (style < 0 || style >= DEMO_TYPEFACE_STYLES) {
        *error = "no such typeface style";
        return 0;
    }
    LoadedFace &face = g_faces[style];
    if (face.loaded) return 1;
    char path[KELVO_HOST_PATH_MAX];
    if (!Kelvo_ApplicationPath(k_font_files[style], path, sizeof path)) {
        *error = std::string("cannot find the tool's own folder: ") + SDL_GetError();
        return 0;
    }
    char reason[KELVO_HOST_PATH_MAX + 128];
    FILE *f = Kelvo_OpenHostFile(path, "rb", reason, sizeof reason);
    if (!f) {
        *error = std::string("cannot open the typeface (the build copies resources/ beside the tool): ") + reason;
        return 0;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    fclose(f);
    // Stored before stbtt_InitFont runs: a font set up on the local vector would point at freed
    // memory after the return.
    face.file = bytes;
    if (face.file.empty() ||
        !stbtt_InitFont(&face.info, face.file.data(), stbtt_GetFontOffsetForIndex(face.file.data(), 0))) {
        *error = std::string("cannot read the font ") + path;
        face.file.clear();
        return 0;
    }
    face.loaded = 1;
    return 1;
}

// Font descent is negative, hence the minus sign. Both parts round up separately: 18.3 above and
// 4.6 below give baseline 19 and height 24.
void DemoTypeface_LineMetrics(int style, float pixel_height, int *line_height, int *baseline)
{
    const stbtt_fontinfo &info = g_faces[style].info;
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&info, pixel_height);
    *baseline = (int)ceilf(ascent * scale);
    *line_height = *baseline + (int)ceilf(-descent * scale);
}

DemoGlyph DemoTypeface_Glyph(int style, float pixel_height, int code)
{
    const stbtt_fontinfo &info = g_faces[style].info;
    const float scale = stbtt_ScaleForPixelHeight(&info, pixel_height);
    DemoGlyph g;
    DemoTypeface_LineMetrics(style, pixel_height, &g.height, &g.baseline);
    int index = stbtt_FindGlyphIndex(&info, code);
    // Index 0 means the font lacks the character, which then becomes a blank cell of the space's
    // width.
    if (index == 0) index = stbtt_FindGlyphIndex(&info, ' ');
    int advance, bearing;
    stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
    g.width = (int)lroundf(advance * scale);
    if (g.width < 1) g.width = 1;
    g.coverage.assign((size_t)g.width * g.height, 0);
    int x0, y0, x1, y1;
    stbtt_GetGlyphBitmapBox(&info, index, scale, scale, &x0, &y0, &x1, &y1);
    const int bw = x1 - x0, bh = y1 - y0;
    if (bw <= 0 || bh <= 0) return g;
    std::vector<uint8_t> bitmap((size_t)bw * bh);
    stbtt_MakeGlyphBitmap(&info, bitmap.data(), bw, bh, bw, scale, scale, index);
    // Ink left of the pen or right of the advance is moved inside the cell, so nothing is cut.
    int left = x0 < 0 ? 0 : x0;
    // With width 10, an 8-wide bitmap at 4 would end at 12, so it starts at 2.
    if (left + bw > g.width) left = g.width - bw > 0 ? g.width - bw : 0;
    for (int y = 0; y < bh; ++y) {
        // y0 counts down from the baseline and is negative above it: baseline 19 and y0 -14 start
        // at row 5.
        const int row = g.baseline + y0 + y;
        if (row < 0 || row >= g.height) continue;
        for (int x = 0; x < bw && left + x < g.width; ++x)
            g.coverage[(size_t)row * g.width + left + x] = bitmap[(size_t)y * bw + x];
    }
    return g;
}

// Sums the rounded cell widths without kerning, so it matches glyph cells set edge to edge.
int DemoTypeface_TextWidth(int style, float pixel_height, const std::string &text)
{
    int width = 0;
    for (unsigned char c : text) width += DemoTypeface_Glyph(style, pixel_height, c).width;
    return width;
}
