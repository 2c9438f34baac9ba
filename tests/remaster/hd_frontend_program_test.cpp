// The program on demo data in the HD view: the front end is redrawn over the 4:3 safe frame, and
// its picture has the classic frame's shapes where the classic frame has them.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/kelvo.h"
#include "platform/render_backend.h"
#include "platform/render_test_util.h"
#include "support/program_walk.h"

namespace {

const size_t frames_to_run = 90;
size_t frame;

struct Seen {
    int texture_layers = 0;
    KelvoRect destination = {};
    // Luminance of a grid over the safe frame: the HD picture and the classic frame below it.
    std::vector<double> hd, classic;
} seen;

double Luma(double r, double g, double b) { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }

// Before each frame is presented: finds the HD texture layer and samples both pictures.
void Inspect()
{
    const KelvoRenderBackendState &r = g_kelvo.render;
    // The classic frame is a 640 x 480 texture layer of the graphics emulation.
    KelvoTexture *classic = nullptr;
    const KelvoTextureLayerDesc *hd = nullptr;
    for (int32_t i = 0; i < r.layer_count; i++) {
        if (r.layers[i].kind != KELVO_LAYER_TEXTURE) continue;
        if (r.layers[i].desc.texture.texture->width == 640)
            classic = r.layers[i].desc.texture.texture;
        else
            hd = &r.layers[i].desc.texture;
    }
    if (!hd) return;
    seen.texture_layers++;
    seen.destination = hd->destination;
    // The last presented frame of the script's second half is the one compared.
    if (!classic || frame < frames_to_run / 2) return;
    seen.hd.clear();
    seen.classic.clear();
    KelvoTexture *texture = hd->texture;
    std::vector<uint8_t> bytes = render_test::ReadBytes(texture);
    std::vector<uint8_t> classic_bytes = render_test::ReadBytes(classic);
    for (int gy = 0; gy < 48; gy++)
        for (int gx = 0; gx < 64; gx++) {
            int cx = gx * 10 + 5, cy = gy * 10 + 5;
            int hx = (int)((cx + 0.5) * texture->width / 640.0), hy = (int)((cy + 0.5) * texture->height / 480.0);
            const uint8_t *p = &bytes[((size_t)hy * (size_t)texture->width + (size_t)hx) * 4];
            seen.hd.push_back(Luma(p[0], p[1], p[2]));
            const uint8_t *q = &classic_bytes[((size_t)cy * 640 + (size_t)cx) * 4];
            seen.classic.push_back(classic->format == KELVO_TEXTURE_FORMAT_BGRA8 ||
                                           classic->format == KELVO_TEXTURE_FORMAT_BGRA8_SRGB
                                       ? Luma(q[2], q[1], q[0])
                                       : Luma(q[0], q[1], q[2]));
        }
}

velmora_test::WalkSteps steps;

void HdFrontendFrame(KelvoInputState *in)
{
    if (!velmora_test::NewWalkFrame(&steps, in)) return;
    in->window_width = 1920;
    in->window_height = 1080;
    if (frame >= frames_to_run) Kelvo_RequestQuit();
    ++frame;
}

double Correlation(const std::vector<double> &a, const std::vector<double> &b)
{
    double ma = 0, mb = 0;
    for (size_t i = 0; i < a.size(); i++) ma += a[i], mb += b[i];
    ma /= (double)a.size(), mb /= (double)b.size();
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < a.size(); i++) {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    return saa > 0 && sbb > 0 ? sab / sqrt(saa * sbb) : 0.0;
}

TEST(HdFrontendProgram, ThePilotRegistryIsRedrawnOverTheSafeFrameWhereTheClassicFrameHasIt)
{
    velmora_test::ProgramWalk program("1920x1080x24");
    ASSERT_TRUE(program.ok()) << program.error();
    frame = 0;
    seen = Seen();
    steps = {};
    velmora_test::g_walkBeforePresent = Inspect;
    const int code = program.Run(HdFrontendFrame, &steps, 1000, {"skipintro"});
    ASSERT_TRUE(program.EndedWithinFrames(steps, "frame " + std::to_string(frame) + " of the script"));
    EXPECT_EQ(code, 0);
    EXPECT_GE(frame, frames_to_run) << "the script ran to its end";
    EXPECT_EQ(program.log().Count("fatal"), 0);
    EXPECT_EQ(program.log().Count("frontend render size: 1440x1080"), 1);
    ASSERT_GT(seen.texture_layers, 0) << "an HD layer was presented";
    EXPECT_EQ(seen.destination.x, 240);
    EXPECT_EQ(seen.destination.y, 0);
    EXPECT_EQ(seen.destination.w, 1440);
    EXPECT_EQ(seen.destination.h, 1080);
    ASSERT_EQ(seen.hd.size(), 64u * 48u) << "both pictures were sampled";
    double c = Correlation(seen.hd, seen.classic);
    EXPECT_GT(c, 0.8) << c << ": the HD picture's light and dark places follow the classic frame's";
}

}  // namespace
