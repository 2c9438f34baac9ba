// Hot paths of the software HUD: a full redraw (the frame cleared, the scene set up from the
// cockpit mask, the panels blitted) after a mask region changes and the stream is re-encoded, at
// 640 x 480 and 1,920 x 1,080; and the build of the 1 MiB blend table.
#include <benchmark/benchmark.h>

#include <vector>

#define FLIGHT_WORLD_NO_GTEST
#include "classic_render/render_scene_core.h"
#include "classic_render/renderer.h"
#include "formats/dat_writer.h"
#include "formats/file_tree.h"
#include "gamedata/sprite_resource.h"
#include "host/runtime/file_io.h"
#include "hud/hud.h"
#include "platform/kelvo.h"
#include "support/flight_world.h"
#include "support/scratch_dir.h"

namespace {

// A cover of w x h opaque from column `from`, and a frame with translucent and opaque runs.
formats::DatImage sprite(uint16_t kind, uint16_t id, uint16_t w, uint16_t h, uint16_t from)
{
    formats::DatImage image;
    image.kind = kind;
    image.width = w, image.height = h;
    image.group_id = HUD_SPRITE_GROUP, image.image_id = id;
    // Sixteen colours, three bytes each; the pixels below use x % 16, so no index runs past the
    // palette.
    for (int c = 0; c < 16; ++c) image.palette.insert(image.palette.end(), {(uint8_t)(c * 4), 32, 63});
    // Alpha goes by column: 0 left of `from`, then 255, except that kind 23 keeps 255 on every
    // third column and takes 128 on the others. With w = 110 and from = 20, kind 7 is clear in
    // columns 0 to 19 and opaque in 20 to 109.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.pixels.push_back({(uint8_t)(x % 16), (uint8_t)(x < from ? 0 : kind == 23 && x % 3 ? 128 : 255)});
    return image;
}

void load_hud_group()
{
    // The benchmark runs once per screen size and may be repeated, but the files are written and
    // the catalog loaded once per process.
    static bool loaded;
    if (loaded) return;
    const std::string &dir = velmora_test::ScratchRoot("bench");
    KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, dir.c_str());
    File_SetVfs(Kelvo_GetVfs());
    std::vector<formats::DatImage> images = {
        sprite(7, 20200, 110, 480, 20), sprite(7, 20100, 109, 480, 0), sprite(7, 20400, 452, 60, 0),
        sprite(7, 20700, 252, 121, 10), sprite(7, 20500, 199, 145, 0), sprite(7, 20600, 199, 145, 0),
        sprite(7, 10000, 199, 145, 0),  sprite(7, 10100, 199, 145, 0), sprite(7, 10200, 199, 145, 0),
        sprite(7, 10300, 199, 145, 0),  sprite(7, 1100, 252, 121, 0),  sprite(7, 2700, 120, 40, 4),
        sprite(7, 2800, 120, 40, 4),
    };
    // Both files must exist before the catalog is loaded: Resdata.txt is opened by its bare name
    // under the root set above, and it names HUD.DAT.
    formats::WriteFile(dir, "HUD.DAT", formats::DatFile({{HUD_SPRITE_GROUP, images}}, 1));
    formats::WriteText(dir, "Resdata.txt", "HUD.DAT\r\n");
    SpriteResource_LoadCatalog("Resdata.txt");
    loaded = true;
}

void BM_SoftwareRedrawWithMask(benchmark::State &state)
{
    const int16_t w = (int16_t)state.range(0), h = (int16_t)state.range(1);
    load_hud_group();
    flight_world::open_world();
    flight_world::group_craft(5, 0);
    flight_world::fly(5);
    // Stands in for the screen at 16 bits a pixel, hence a pitch of w * 2 bytes. The global
    // surface pointer refers to this local vector and is cleared before the function returns.
    std::vector<uint16_t> screen((size_t)w * h, 0);
    g_screenWidth = w, g_screenHeight = h;
    g_surfacePixels = (uint8_t *)screen.data();
    g_surfacePitch = w * 2;
    g_flightRenderToFrontend = 0;
    g_useHardware3D = 0;
    // Follows the screen size and surface globals, so that the scene buffers and the HUD are set
    // up for this resolution.
    sw3d_InitSceneBuffers();
    Hud_InitHUD();
    int32_t on = 0;
    for (auto _ : state) {
        // The value alternates 0, 1, 0, 1, so every redraw follows a real change of region 0 and
        // pays for encoding the mask again.
        Hud_UpdateHUDMask(0, on);
        on = !on;
        Hud_RedrawSoftwareHudFrame();
        benchmark::DoNotOptimize(screen.data());
    }
    state.SetItemsProcessed(state.iterations());
    Hud_FreeHUDResources();
    g_useHardware3D = 1;
    g_flightRenderToFrontend = 1;
    g_surfacePixels = nullptr;
    flight_world::reset_globals();
}
BENCHMARK(BM_SoftwareRedrawWithMask)->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

void BM_BlendTableBuild(benchmark::State &state)
{
    // Allocated outside the loop and kept between runs, so only the build is timed. At two bytes
    // an entry, 1 MiB is 524,288 entries.
    static std::vector<uint16_t> table(HUD_BLEND_TABLE_ENTRIES);
    for (auto _ : state) {
        Hud_BuildBlendTable(table.data(), 0);
        benchmark::DoNotOptimize(table.data());
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)table.size() * 2);
}
BENCHMARK(BM_BlendTableBuild)->Unit(benchmark::kMillisecond);

}  // namespace
