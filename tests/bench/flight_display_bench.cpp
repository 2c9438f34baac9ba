// Hot paths of the flight display: a view frame culling and sorting 2,000 objects, flushing a
// full glyph ring of 4,095 glyphs into the batch, and the software line and 16-bit blit.
#include <benchmark/benchmark.h>
#include <string.h>

#include <vector>

#include "classic_render/renderer.h"
#include "classic_render/sw3d.h"
#include "classic_render/transfm2.h"
#include "flight/fe_disk_io.h"
#include "flight/flight_display.h"
#include "flight/flight_map.h"
#include "flight/flight_palette.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_type.h"
#include "gamedata/sprite_texture.h"
#include "mission/object.h"
#include "mission/player.h"

namespace {

enum { OBJECTS = 2000, W = 640, H = 480 };

ObjectSlot table[OBJECTS];
RenderListEntry entries[RENDER_LIST_CAPACITY];

void build_world()
{
    g_objectTable = table;
    g_objectTableSlotCount = OBJECTS;
    g_regionMainObjectSlotStart = 0;
    g_regionMainObjectSlotEnd = OBJECTS;
    // All 2,000 objects are in the main range; the static and transient ranges are empty.
    g_objScanStart = g_regionStaticObjectSlotEnd = OBJECTS;
    g_localTransientSlotStart = g_localTransientSlotEnd = 0;
    g_renderObjectListEntries = entries;
    g_localPlayer = 0;
    // 0xFFFF is beyond the last slot, so none of the objects is the camera's own.
    g_players[0].camera.camObject = 0xFFFF;
    // An identity matrix in 16-bit fixed point, where 32767 stands for one.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) g_camMat[r][c] = r == c ? 32767 : 0;
    SetFlightViewport(W, H, 1, 0);
    g_modelTypeTable[100].value = 40;
    for (int32_t i = 0; i < OBJECTS; ++i) {
        ObjectSlot *o = &table[i];
        o->objectType = 100;
        // Of every four objects one gets genus 6, one 13 and two 3, so the queue sees a mix.
        o->genus = (uint8_t)(i % 4 == 0 ? 6 : i % 4 == 1 ? 13 : 3);
        // A spread in front of and behind the camera, wide enough that some fall outside.
        o->worldX = (i * 7919) % 20000 - 10000;
        // The multiplier scatters neighbouring slots: object 2 gives 209,458 % 16,000 - 8,000 =
        // -6,542. The largest product, about 209 million, still fits 32 bits.
        o->worldY = (i * 104729) % 16000 - 8000;
        o->worldZ = (i * 31) % 30000 - 5000;
    }
}

void BM_ViewCullAndSort2000(benchmark::State &state)
{
    build_world();
    for (auto _ : state) {
        FlightView_QueueVisibleObjects();
        benchmark::DoNotOptimize(g_renderListHead);
    }
    // The number queued by the last frame, while the item rate below counts all 2,000 objects,
    // culled ones too.
    state.counters["queued"] = g_renderObjectListCount;
    state.SetItemsProcessed(state.iterations() * OBJECTS);
}
BENCHMARK(BM_ViewCullAndSort2000);

void BM_FlushFullGlyphRing(benchmark::State &state)
{
    static SpriteTexLevelImage fonts[FLIGHT_FONT_TEXTURES];
    // Textures 0 and 1 are 256 pixels square, the others 128. The array is static because a global
    // points to it until the end of the benchmark.
    for (int t = 0; t < FLIGHT_FONT_TEXTURES; ++t) fonts[t].width = fonts[t].height = (uint16_t)(t <= 1 ? 256 : 128);
    g_flightFontTextures = fonts;
    for (int cell : {10, 12, 16})
        FlightText_FillGlyphMap(cell, cell == 12 ? g_font0BitmapHw : cell == 16 ? g_font1BitmapHw : g_font2BitmapHw);
    memset(g_font0Widths, 8, 256), memset(g_font1Widths, 10, 256), memset(g_font2Widths, 7, 256);
    g_useHardware3D = 1;
    g_screenWidth = W, g_screenHeight = H;
    sw3d_InitSceneBuffers();
    for (auto _ : state) {
        state.PauseTiming();
        // The flush consumes the queue, so it is filled again, untimed, before each one.
        g_flightTextQueueTail = 0;
        for (int32_t i = 0; i < FLIGHT_TEXT_QUEUE_SLOTS - 1; ++i) {
            static const uint8_t sizes[3] = {10, 12, 16};
            // The size changes every 64 glyphs and the characters run from 32 to 127. Glyph 100 is
            // at (200, 320), size 12, character 36.
            g_flightTextQueue[i] = {
                0xFFFFFFFFu,         (uint16_t)(20 + (i * 13) % 560), (uint16_t)(20 + (i * 7) % 400),
                sizes[(i / 64) % 3], (uint8_t)(32 + i % 96),          0};
        }
        // One slot stays unused, since a head equal to the tail would mean an empty ring and not a
        // full one.
        g_flightTextQueueHead = FLIGHT_TEXT_QUEUE_SLOTS - 1;
        state.ResumeTiming();
        FlightText_FlushQueue();
    }
    state.SetItemsProcessed(state.iterations() * (FLIGHT_TEXT_QUEUE_SLOTS - 1));
    g_flightFontTextures = nullptr;
    g_useHardware3D = 0;
}
BENCHMARK(BM_FlushFullGlyphRing);

std::vector<uint16_t> surface(W *H);

void software_target()
{
    g_screenWidth = W, g_screenHeight = H;
    // The pitch is in bytes: 640 pixels of two bytes make 1,280.
    g_surfacePitch = W * 2;
    FlightSw_SetRenderTarget((uint8_t *)surface.data(), W, H, W * 2);
    FlightText_SetClipRect(0, 0, W, H);
}

void BM_SoftwareLines(benchmark::State &state)
{
    software_target();
    int64_t pixels = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            FlightSw_DrawLine(i * 3, 0, W - 1 - i * 2, H - 1, i);
            FlightSw_DrawLine(0, i * 4, W - 1, H - 1 - i * 3, i);
            // A nominal count of one screen width for each of the two lines.
            pixels += 2 * W;
        }
        benchmark::DoNotOptimize(surface.data());
    }
    state.SetItemsProcessed(pixels);
    // Detaches the renderer from this buffer, so that later code does not draw into it.
    FlightSw_SetRenderTarget(nullptr, 0, 0, -1);
}
BENCHMARK(BM_SoftwareLines);

void BM_Blit16(benchmark::State &state)
{
    software_target();
    g_flightSwFramebufferBase = (uint8_t *)surface.data();
    std::vector<uint16_t> pane(256 * 128, 0x1234);
    // Every fifth pixel is 0. With the argument 0 these match the transparent value; with 0xFFFF
    // no pixel does, which gives the two cases to compare.
    for (size_t i = 0; i < pane.size(); i += 5) pane[i] = 0;
    const uint16_t transparent = (uint16_t)state.range(0);
    for (auto _ : state) {
        // The last argument is the source pitch, 256 x 2 bytes. The pane covers x 100 to 355 and y
        // 100 to 227, inside the clip rectangle.
        Blit16ToFlightSurface((const uint8_t *)pane.data(), transparent, 0, 0, 100, 100, 256, 128, 512);
        benchmark::DoNotOptimize(surface.data());
    }
    state.SetBytesProcessed(state.iterations() * 256 * 128 * 2);
    FlightSw_SetRenderTarget(nullptr, 0, 0, -1);
}
BENCHMARK(BM_Blit16)->Arg(0xFFFF)->Arg(0);

}  // namespace
