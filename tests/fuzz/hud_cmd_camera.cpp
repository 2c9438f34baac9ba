// The CMD display's camera and preparation steps on arbitrary display records: rotation rows of
// any values (zero, degenerate, mirrored), any display sizes, projections, distances and
// backsteps, panels of any anchor size, HUD scale (NaN included) and screen height, and
// billboards of any sizes and places into the pool through a fake frame resolver. The camera
// must come out orthonormal and finite, and nothing may crash or overrun the pool.
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <memory>

#include "host/snapshot/snapshot.h"
#include "remaster/ui/hud_cmd.h"
#include "remaster/ui/hud_cmd_math.h"
#include "scene/scene.h"
#include "support/fuzz_bytes.h"

namespace {

int frames(void *user, int32_t type, int32_t frame, int32_t *w, int32_t *h, int32_t *m, KelvoTexture **texture,
           float uv[4])
{
    const int32_t *sizes = (const int32_t *)user;
    if ((type ^ frame) & 1) return 0;
    *w = sizes[0], *h = sizes[1], *m = sizes[2];
    *texture = reinterpret_cast<KelvoTexture *>(uintptr_t{0x1000});
    uv[0] = uv[1] = 0, uv[2] = uv[3] = 1;
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::unique_ptr<QorRemasterHudCmdBillboardPool> pool(new QorRemasterHudCmdBillboardPool());
    FuzzBytes in = {data, size};
    QorSnapshotHudCrt crt;
    in.record(&crt);
    QorRemasterHudCmdView view;
    QorRemasterHudCmdMath_View(&crt, &view);
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            const float *r = view.rotation;
            const float d = r[a * 3] * r[b * 3] + r[a * 3 + 1] * r[b * 3 + 1] + r[a * 3 + 2] * r[b * 3 + 2];
            if (!(fabsf(d - (a == b ? 1.0f : 0.0f)) < 1e-3f)) abort();
        }
    struct {
        float anchor[4], scale, hud_scale;
        int32_t screen_height, width, height;
        int32_t sizes[3];
        float point[3];
    } p;
    in.record(&p);
    QorRemasterHudCmdPanel panel;
    if (QorRemasterHudCmdMath_Panel(p.anchor[0], p.anchor[1], p.anchor[2], p.anchor[3], p.scale, p.screen_height,
                                    p.hud_scale, &panel) &&
        (panel.pixel_width < 1 || panel.pixel_height < 1 || panel.pixel_width > 65535 || panel.pixel_height > 65535))
        abort();
    KelvoSceneCamera camera;
    QorRemasterHudCmdMath_Camera(&view, p.width, p.height, &camera);
    if (!isfinite(camera.half_angle_x) || !isfinite(camera.half_angle_y)) abort();
    float mx, my;
    QorRemasterHudCmdMath_Marker(&view, p.point, &mx, &my);
    pool->count = 0;
    while (in.size > 0) {
        QorRemasterHudCmdBillboardSource src;
        float c[3];
        in.record(&src);
        in.record(&c);
        QorRemasterHudCmd_AddBillboard(pool.get(), &src, c, view.projection, frames, p.sizes);
        if (pool->count > QOR_REMASTER_HUD_CMD_BILLBOARDS) abort();
    }
    QorRemasterHudCmd_SortBillboards(pool.get());
    return 0;
}
