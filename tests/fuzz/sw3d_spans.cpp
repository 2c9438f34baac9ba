// Draws one face of arbitrary texture header, planes, level size and row spans (with spans in
// front) into a small software frame: no fault, nothing read outside the texture's texels or
// written outside the frame.
// Input: width, height, texel count, byte count (i16 each), the level size (i16), the first and
// end row (i8 each), nine plane floats, then per row a span (first x, end x as i8, shade and step
// as bytes) and a count of spans in front with their x ranges.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_model.h"
#include "classic_render/renderer.h"
#include "classic_render/sw3d.h"
#include "flight/flight_display.h"
#include "flight/flight_view.h"
#include "support/fuzz_bytes.h"

enum { W = 48, H = 12, TEXELS_MAX = 1 << 17 };

static float read_float(FuzzBytes *in)
{
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= (uint32_t)in->byte() << (8 * i);
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzBytes in = {data, size};
    OptTextureHeader desc = {};
    desc.width = in.word(), desc.height = in.word();
    desc.pixel_count = in.word(), desc.byte_count = in.word();
    // The texels the texture carries: as many as the larger of its two counts says.
    int32_t carried = desc.byte_count > desc.pixel_count ? desc.byte_count : desc.pixel_count;
    if (carried < 0) carried = 0;
    if (carried > TEXELS_MAX) carried = TEXELS_MAX;
    std::vector<uint8_t> texels((size_t)carried + 1, 0x5A);
    std::vector<uint16_t> table(4096, 0x1234);
    ModelNodeWalkState context = {};
    context.texture_desc = &desc, context.shade_tables = texels.data(), context.palette = table.data();

    VisibleFace face = {};
    face.context = &context;
    face.lod_size = in.word() * 64;
    face.first_row = (int8_t)in.byte(), face.end_row = (int8_t)in.byte();
    for (float &p : face.planes) p = read_float(&in);
    const int32_t rows = face.end_row > face.first_row ? face.end_row - face.first_row : 0;
    std::vector<SceneSpan *> row_spans((size_t)rows + 1, nullptr);
    std::vector<SceneSpan> spans((size_t)rows * 5 + 1);
    size_t used = 0;
    for (int32_t r = 0; r < rows; ++r) {
        if (!(in.byte() & 1)) continue;
        SceneSpan *own = &spans[used++];
        *own = {nullptr, (int8_t)in.byte(), (int8_t)in.byte(), in.byte() / 64.0f, (int8_t)in.byte() / 512.0f, &face};
        SceneSpan *tail = own;
        for (int k = in.byte() & 3; k > 0; --k) {
            SceneSpan *s = &spans[used++];
            *s = {nullptr, (int8_t)in.byte(), (int8_t)in.byte(), 0.0f, 0.0f, &g_sw3dCockpitMaskSentinelFace};
            tail->next = s, tail = s;
        }
        row_spans[r] = own;
    }
    face.row_spans = row_spans.data();

    std::vector<uint16_t> frame((size_t)W * H, 0);
    VisibleFace *const saved_faces = g_visFaceList;
    const int32_t saved_max = g_sceneFaceMax;
    g_visFaceList = &face, g_sceneFaceMax = 1;
    g_visFaceDrawStartIndex = 0, g_visFaceCount = 1;
    g_surfacePixels = (uint8_t *)frame.data();
    g_surfacePitch = W * 2;
    g_flight16bppBytesPerPixel = 2;
    g_surfaceLockCount = 1;
    SetFlightViewport(W, H, 0, 0);
    g_mipLodScale = 1.0f;
    sw3d_DrawVisibleFaces();
    g_visFaceList = saved_faces, g_sceneFaceMax = saved_max;
    g_visFaceCount = 0;
    g_surfacePixels = nullptr;
    g_surfaceLockCount = 0;
    return 0;
}
