// std3D on the recording stand-in: device and format choice, the execute buffer byte for byte,
// texture surfaces and the texture cache; and the flight viewport and camera projections.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_faces.h"
#include "classic_render/renderer.h"
#include "classic_render/std3d.h"
#include "classic_render/std3d_recorder.h"
#include "classic_render/sw3d.h"
#include "classic_render/transfm2.h"
#include "flight/flight_display.h"
#include "flight/flight_view.h"

namespace {

// Each test drives std3D through a recording device built by Std3DRecorder_Open, then checks
// std3D's globals or the decoded buffers in g_std3DRecording and g_std3DLastInstructions. Devices,
// formats and refusals go into g_std3DRecorderSetup before the step that consumes them:
// descriptions before Open, refusal counts just before the creation they should hit.
// Std3DRecorder_Close puts that setup back to its defaults, so a test that closes halfway has to
// fill it again.
class Std3DTest : public ::testing::Test {
   protected:
    // Runs after a failed ASSERT too. Std3DRecorder_Close tests each flag and pointer before it
    // releases anything, so a half-opened world, or one the test has already closed, is accepted.
    void TearDown() override { Std3DRecorder_Close(&world); }
    // Starts std3D on the stand-in and opens device 0 with a Z-buffer.
    void Open(int32_t size = 64)
    {
        // The last argument 0 stops after the DirectDraw object and the target surface, so startup
        // and device creation stay separate steps here. A failed ASSERT leaves just this helper;
        // the calling test goes on.
        ASSERT_TRUE(Std3DRecorder_Open(&world, size, size, 0));
        // With open at 0 Renderer_InitD3DDevice is not run, so the target's size is supplied by
        // hand before the device is created.
        g_std3DRenderTargetDesc.width = g_std3DRenderTargetDesc.height = (uint32_t)size;
        ASSERT_TRUE(std3D_Startup(world.dd, world.target));
        ASSERT_TRUE(std3D_CreateDevice(0, 1));
        // Drops what opening the device executed, such as the initial state buffer, so that a
        // test's own submissions count from 0.
        std3D_ResetRecording();
    }
    Std3DRecorderWorld world;
};

TEST_F(Std3DTest, EmulatedDeviceIsAPerfectMatchWithExactFormats)
{
    Open();
    EXPECT_EQ(g_std3DNumDevices, 1);
    const Std3DDevice *d = g_pStd3DCurDevice;
    // EXPECT_EQ takes its arguments by reference; the unary plus hands it a copy of the value
    // instead of the field itself.
    EXPECT_EQ(+d->hardware, 1);
    EXPECT_EQ(+d->has_z, 1);
    EXPECT_EQ(+d->perspective, 1);
    EXPECT_EQ(+d->mipmap_level, 2);
    EXPECT_EQ(g_d3dMaxVerts, 512) << "8,192 vertices is above the batch limit";
    EXPECT_EQ(g_bFmtExactRGB565, 1);
    EXPECT_EQ(g_bFmtExactRGBA1555, 1);
    EXPECT_EQ(g_bFmtExactRGBA4444, 1);
    EXPECT_EQ(std3D_GetPal8Available(), 1);
    EXPECT_EQ(g_std3DZCmpMode, 16) << "the emulation compares greater";
    EXPECT_NE(std3D_GetZBufferSurface(), nullptr);
    ASSERT_EQ(std3D_ClearZBuffer(), 1);
    EXPECT_EQ(world.target->depth_clear_pending, 1u);
    EXPECT_EQ(world.target->depth_clear_value, 0.0f) << "greater clears to 0";
    EXPECT_STREQ(std3D_GetD3DErrorString(0), "D3D_OK");
    EXPECT_STREQ(std3D_GetD3DErrorString(DDERR_SURFACELOST), "DDERR_SURFACELOST");
    EXPECT_STREQ(std3D_GetD3DErrorString(0x12345), "Unknown Error");
    std3D_Close(1);
    std3D_Close(1);  // the second close is refused and changes nothing
    EXPECT_EQ(g_std3DDeviceOpen, 0);
}

TEST_F(Std3DTest, EnumerationsStopAtTheirTables)
{
    // One device more than the six the table holds, so that the refusal of the seventh can be
    // seen.
    for (int i = 0; i < 7; ++i) g_std3DRecorderSetup.devices.push_back(Std3DRecorder_HalDesc());
    DDPIXELFORMAT rgb = {32, DDPF_RGB, 0, 16, 0xF800, 0x07E0, 0x001F, 0};
    DDPIXELFORMAT pal4 = {32, DDPF_PALETTEINDEXED4 | DDPF_RGB, 0, 4, 0, 0, 0, 0};
    g_std3DRecorderSetup.formats.push_back(pal4);
    for (int i = 0; i < 13; ++i) g_std3DRecorderSetup.formats.push_back(rgb);
    Open();
    EXPECT_EQ(g_std3DNumDevices, 6);
    EXPECT_EQ(g_std3DRecorderSetup.enumerated_devices, 7) << "the seventh stopped the enumeration";
    EXPECT_EQ(g_std3DNumTexFormats, 12) << "palette-indexed-4 is not counted";
    // 14 also proves that palette-indexed-4 took no place: it is skipped, twelve RGB formats fill
    // the table and the thirteenth, offer 14, is the last. Had it been counted, the table would be
    // full after 12 offers and stopping at the next would leave 13.
    EXPECT_EQ(g_std3DRecorderSetup.enumerated_formats, 14);
    EXPECT_EQ(g_bPal8Available, 0) << "no palettized format";
}

TEST_F(Std3DTest, DeviceLimitsAndMissingZBuffer)
{
    // A stated maximum of 0 gives the batch limit of 512, 300 is taken as it is, and 600 is cut to
    // 512. The last row offers no Z-buffer depth, and the whole hardware path is then refused
    // whatever its vertex count.
    struct Case {
        uint32_t max_vertices, z_depths;
        int32_t want_verts, want_hardware;
    } cases[] = {{0, DDBD_16, 512, 1}, {300, DDBD_16, 300, 1}, {600, DDBD_16, 512, 1}, {300, 0, 0, 0}};
    for (const Case &c : cases) {
        D3DDEVICEDESC desc = Std3DRecorder_HalDesc();
        desc.dwMaxVertexCount = c.max_vertices;
        desc.dwDeviceZBufferBitDepth = c.z_depths;
        // Assigned anew in each pass, because the Close at the loop's end empties the setup.
        g_std3DRecorderSetup.devices = {desc};
        // Opening with 1 returns g_useHardware3D, so a false result is acceptable in the row that
        // wants no hardware.
        ASSERT_TRUE(Std3DRecorder_Open(&world, 64, 64, 1) || !c.want_hardware);
        EXPECT_EQ(g_useHardware3D, c.want_hardware) << c.max_vertices << " " << c.z_depths;
        if (c.want_hardware) {
            EXPECT_EQ(g_d3dMaxVerts, c.want_verts) << c.max_vertices;
        }
        // The next pass overwrites the pointers in world, so this pass's objects must be released
        // first.
        Std3DRecorder_Close(&world);
    }
}

// The pairs of one STATERENDER instruction at p, checking its header.
static std::vector<uint32_t> States(const uint8_t *&p)
{
    D3DINSTRUCTION h;
    memcpy(&h, p, 4);
    EXPECT_EQ(h.bOpcode, D3DOP_STATERENDER);
    EXPECT_EQ(h.bSize, 8);
    // Each state is two words, its number and its value. A count of 4 gives 8 words, and p moves 4
    // + 32 = 36 bytes on to the next instruction, so repeated calls walk the stream.
    std::vector<uint32_t> out(2 * h.wCount);
    memcpy(out.data(), p + 4, 8 * (size_t)h.wCount);
    p += 4 + 8 * (size_t)h.wCount;
    return out;
}

TEST_F(Std3DTest, BufferIsWrittenByteForByte)
{
    Open();
    FlightVertex v[3] = {};
    // The words differ in 0x1600: the second drops 0x1000, the Z-write bit, and adds the blend
    // bits 0x400 and 0x200. So just the blend and depth instructions are expected between the two
    // triangles.
    FlightTriangle first = {{0, 1, 2}, 0x9813, nullptr}, second = {{2, 1, 0}, 0x8E13, nullptr};
    ASSERT_EQ(std3D_LockExecuteBuffer(), 1);
    ASSERT_EQ(std3D_AddVertices(v, 3), 1);
    std3D_BeginInstructions();
    std3D_AddTriangles(&first, 1);
    ASSERT_EQ(g_d3dStateFlags, 0x9813u);
    std3D_AddTriangles(&second, 1);
    ASSERT_EQ(std3D_ExecuteBuffer(), 1);
    const std::vector<uint8_t> &b = g_std3DLastInstructions;
    // 20 bytes are the 4-byte header and the single 16-byte element of PROCESSVERTICES.
    ASSERT_GE(b.size(), 20u);
    D3DINSTRUCTION pv;
    memcpy(&pv, b.data(), 4);
    EXPECT_EQ(pv.bOpcode, D3DOP_PROCESSVERTICES);
    EXPECT_EQ(pv.bSize, 16);
    uint32_t element[4];
    memcpy(element, b.data() + 4, 16);
    EXPECT_EQ(element[0], 2u) << "copy";
    // The element's third word is the vertex count; the second packs the start and destination
    // indices.
    EXPECT_EQ(element[2], 3u);
    // Find the second triangle's instructions: they follow the first TRIANGLE instruction.
    const uint8_t *p = b.data() + 20;
    // Steps over whole instructions, 4 header bytes plus size times count, and leaves p on the
    // first byte after the first TRIANGLE.
    while (p < b.data() + b.size()) {
        D3DINSTRUCTION h;
        memcpy(&h, p, 4);
        p += 4 + (size_t)h.bSize * h.wCount;
        if (h.bOpcode == D3DOP_TRIANGLE) break;
    }
    std::vector<uint32_t> blend = States(p);
    // In Direct3D's numbering: source blend 5 (source alpha), destination blend 6 (inverse source
    // alpha), texture blend 4 (modulate alpha), and alpha blending on.
    EXPECT_EQ(blend, (std::vector<uint32_t>{19, 5, 20, 6, 21, 4, 27, 1})) << "the four-state blend instruction";
    std::vector<uint32_t> depth = States(p);
    // State 23 is the Z comparison, still 5 (greater), and 14 is Z writing, now off. The
    // comparison is sent again although it did not change, as the two travel in one instruction.
    EXPECT_EQ(depth, (std::vector<uint32_t>{23, 5, 14, 0})) << "then the two-state depth one";
    D3DINSTRUCTION tri;
    memcpy(&tri, p, 4);
    EXPECT_EQ(tri.bOpcode, D3DOP_TRIANGLE);
    EXPECT_EQ(tri.wCount, 1);
    D3DTRIANGLE t;
    memcpy(&t, p + 4, 8);
    // 0x0700 enables all three edges. The first index 2 below shows that the vertex order {2, 1,
    // 0} was kept.
    EXPECT_EQ(t.wFlags, 0x0700);
    EXPECT_EQ(t.wV1, 2);
    D3DINSTRUCTION exit_op;
    memcpy(&exit_op, b.data() + b.size() - 4, 4);
    EXPECT_EQ(exit_op.bOpcode, D3DOP_EXIT);

    std3D_SetRenderState(0x8E13);
    // The two changes are the words of the two triangles.
    EXPECT_EQ(g_frameStateChanges, 2u) << "the word the device holds counts no change";
    // One vertex over the limit of 512 is refused as a whole and takes no room: the full 512 still
    // fit in the same buffer afterwards.
    std::vector<FlightVertex> many(513);
    std3D_LockExecuteBuffer();
    EXPECT_EQ(std3D_AddVertices(many.data(), 513), 0);
    EXPECT_EQ(std3D_AddVertices(many.data(), 512), 1);
    std3D_ExecuteBuffer();
}

TEST_F(Std3DTest, InitialStateIs208BytesAndAFailedOneFailsTheOpen)
{
    Open();
    EXPECT_EQ(g_d3dStateFlags, 0x19B3u);
    std3D_Close(1);
    std3D_Shutdown();
    // std3D is already shut down, so this releases the surfaces and resets the setup. The failure
    // flag must therefore be set after it.
    Std3DRecorder_Close(&world);
    g_std3DRecorderSetup.fail_initial_execute = 1;
    ASSERT_TRUE(Std3DRecorder_Open(&world, 64, 64, 0));
    ASSERT_TRUE(std3D_Startup(world.dd, world.target));
    EXPECT_EQ(std3D_CreateDevice(0, 1), 0);
    // The failure must leave neither a device nor a Z-buffer behind.
    EXPECT_EQ(g_d3dDevice, nullptr);
    EXPECT_EQ(std3D_GetZBufferSurface(), nullptr);
}

TEST_F(Std3DTest, FailedLockAndFullBufferWriteNothingPast)
{
    D3DDEVICEDESC desc = Std3DRecorder_HalDesc();
    desc.dwMaxBufferSize = 256;
    g_std3DRecorderSetup.devices = {desc};
    Open();
    // Nothing is locked yet: every later step does nothing.
    FlightVertex v[3] = {};
    std::vector<FlightTriangle> tris(40, FlightTriangle{{0, 1, 2}, 0x9813, nullptr});
    // Taking the buffer pointer away makes the lock fail. It is put back before anything else
    // needs the buffer.
    D3DExecBuf *buffer = g_d3dExecuteBuffer;
    g_d3dExecuteBuffer = nullptr;
    EXPECT_EQ(std3D_LockExecuteBuffer(), 0);
    g_d3dExecuteBuffer = buffer;
    EXPECT_EQ(std3D_AddVertices(v, 3), 0);
    EXPECT_EQ(std3D_AddTriangles(tris.data(), 1), 0);
    EXPECT_EQ(std3D_ExecuteBuffer(), 0);
    EXPECT_EQ(g_std3DRecording.submission_count, 0);
    // 256 bytes hold 3 vertices, the header and some triangles, never all 40.
    ASSERT_EQ(std3D_LockExecuteBuffer(), 1);
    // Right after the lock the write pointer stands at the start of the buffer, which makes it the
    // base for measuring what is written.
    uint8_t *base = g_d3dWritePtr;
    std3D_AddVertices(v, 3);
    std3D_BeginInstructions();
    // The 40 triangles need 320 bytes for their records alone, more than the whole buffer.
    EXPECT_EQ(std3D_AddTriangles(tris.data(), 40), 0) << "what does not fit is refused";
    // The last 4 bytes stay free for the EXIT instruction that ends the stream.
    EXPECT_LE(g_d3dWritePtr - base, 256 - 4);
    EXPECT_EQ(std3D_ExecuteBuffer(), 1);
    // The 96 bytes are the 3 vertices of 32 bytes ahead of the instructions; together they end
    // exactly at the write pointer.
    EXPECT_EQ(g_std3DLastInstructions.size() + 96, (size_t)(g_d3dWritePtr - base));
}

TEST_F(Std3DTest, CacheEvictsLeastRecentlyUsedAndSparesTheBatch)
{
    Open();
    // Static, because the cache links the records themselves and TearDown closes std3D after the
    // test's locals are gone. The sizes are 512, 512, 2,048 and 1,000 bytes.
    static Std3DTextureSurface a = Std3DRecorder_Level(16, 16), b = Std3DRecorder_Level(16, 16),
                               c = Std3DRecorder_Level(32, 32), need = Std3DRecorder_Level(25, 20);
    ASSERT_EQ(need.size, 1000u);
    std3D_AddToTextureCache(&a);
    std3D_AddToTextureCache(&b);
    std3D_AddToTextureCache(&c);
    ASSERT_EQ(g_texCacheCount, 3);
    // The head is the least recently used level and the tail the latest, so eviction starts at a.
    ASSERT_EQ(g_pTexCacheHead, &a);
    std3D_LockExecuteBuffer();  // a new batch: none of the three is in use
    std3D_AddToTextureCache(&c);
    EXPECT_EQ(g_pTexCacheTail, &c);
    EXPECT_EQ(g_texCacheCount, 3) << "using a resident level moves it only";
    std3D_AddToTextureCache(&c);
    EXPECT_EQ(g_pTexCacheTail, &c);
    std3D_ExecuteBuffer();
    std3D_LockExecuteBuffer();
    // One refusal: the first creation of need fails, levels are evicted from the head, and the
    // retry succeeds. Level a frees 512 bytes, too few for 1,000; with b it is 1,024, and c is
    // spared.
    g_std3DRecorderSetup.fail_video_creates = 1;
    std3D_AddToTextureCache(&need);
    EXPECT_EQ(+a.resident, 0);
    EXPECT_EQ(+b.resident, 0);
    EXPECT_EQ(+c.resident, 1) << "1,024 freed bytes are enough";
    EXPECT_EQ(+need.resident, 1);
    EXPECT_EQ(g_frameBytesPurged, 1024u);
    std3D_ExecuteBuffer();

    // The head level is in the batch being built: nothing is evicted, the frame overflows.
    std3D_LockExecuteBuffer();
    std3D_UncacheTextureSurface(&need);
    // Using c in the current batch marks it as in use. With need uncached it is also the sole
    // level left, hence the head.
    std3D_AddToTextureCache(&c);
    ASSERT_EQ(g_pTexCacheHead, &c);
    // Cleared so that the 1 checked below can come from this attempt alone.
    g_bTexCacheOverflow = 0;
    g_std3DRecorderSetup.fail_video_creates = 1;
    std3D_AddToTextureCache(&need);
    EXPECT_EQ(+need.resident, 0);
    EXPECT_EQ(+c.resident, 1);
    EXPECT_EQ(g_bTexCacheOverflow, 1);
    EXPECT_EQ(need.texture_handle, 0u);
    std3D_ExecuteBuffer();
    std3D_FlushTextureCache();
    EXPECT_EQ(g_texCacheCount, 0);
    EXPECT_EQ(g_texCacheUseStamp, 1u);
}

TEST_F(Std3DTest, SpecificLevelsFromTheirCacheOrder)
{
    // Levels of 512, 512 and 2,048 bytes from the head, none in use: a 1,000-byte level evicts
    // the first two; when its creation still fails, the next pass evicts the 2,048-byte level.
    Open();
    static Std3DTextureSurface a = Std3DRecorder_Level(16, 16), b = Std3DRecorder_Level(16, 16),
                               c = Std3DRecorder_Level(32, 32), need = Std3DRecorder_Level(25, 20);
    for (Std3DTextureSurface *s : {&a, &b, &c}) std3D_AddToTextureCache(s);
    std3D_LockExecuteBuffer();
    // Two refusals mean two passes of eviction: 512 + 512 = 1,024 bytes, then 2,048 more, 3,072 in
    // all. The third creation succeeds.
    g_std3DRecorderSetup.fail_video_creates = 2;
    g_frameBytesPurged = 0;  // a frame's count, cleared by its scene's start
    std3D_AddToTextureCache(&need);
    EXPECT_EQ(+a.resident, 0);
    EXPECT_EQ(+b.resident, 0);
    EXPECT_EQ(+c.resident, 0);
    EXPECT_EQ(+need.resident, 1);
    EXPECT_EQ(g_frameBytesPurged, 3072u);
    std3D_ExecuteBuffer();
}

TEST_F(Std3DTest, MipSurfacesTileSquareAndLeaveNothingOnFailure)
{
    D3DDEVICEDESC desc = Std3DRecorder_HalDesc();
    desc.dpcTriCaps.dwTextureCaps |= 0x20;  // square only
    g_std3DRecorderSetup.devices = {desc};
    Open();
    std::vector<uint8_t> pixels(64 * 16);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (uint8_t)(i & 7);
    for (int i = 0; i < 256; ++i) g_std3DPaletteScratch16[i] = (uint16_t)(i * 0x0841);
    VBuffer level;
    std3D_InitMemoryVBuffer(&level, 64, 16, 8, 64, pixels.data());
    VBuffer *sources[1] = {&level};
    Std3DTextureSurface *out[6] = {};
    // The 64 x 16 source becomes 64 x 64 on a square-only device, 64 / 16 = 4 copies.
    ASSERT_EQ(std3D_CreateMipSurface(out, sources, STD3D_FORMAT_565, nullptr, 1, 0), 1);
    EXPECT_EQ(out[0]->width, 64u);
    EXPECT_EQ(out[0]->height, 64u) << "four tiles down";
    EXPECT_EQ(g_texSurfaceCount, 1);
    // In DirectDraw's flags this is caps, height, width and pixel format, with no mipmap count.
    EXPECT_EQ(out[0]->surface_desc.dwFlags, 0x1007u);
    EXPECT_EQ(out[0]->surface_desc.ddsCaps.dwCaps, 0x4005000u);
    std3D_DeleteTextureSurface(out[0]);
    // With "riva.txt" a one-level texture is described as a mip chain.
    g_FlightConfRivaTxt = 1;
    ASSERT_EQ(std3D_CreateMipSurface(out, sources, STD3D_FORMAT_565, nullptr, 1, 0), 1);
    g_FlightConfRivaTxt = 0;
    // 0x20000 adds the mipmap count; the caps below gain 0x400000 (mipmap) and 0x8 (complex).
    EXPECT_EQ(out[0]->surface_desc.dwFlags, 0x21007u);
    EXPECT_EQ(out[0]->surface_desc.ddsCaps.dwCaps, 0x4405008u);
    std3D_DeleteTextureSurface(out[0]);

    // A 0 x 0 source is one zero texel; nothing is read from it.
    VBuffer empty;
    std3D_InitMemoryVBuffer(&empty, 0, 0, 8, 0, nullptr);
    sources[0] = &empty;
    ASSERT_EQ(std3D_CreateMipSurface(out, sources, STD3D_FORMAT_565, nullptr, 1, 0), 1);
    EXPECT_EQ(out[0]->width, 1u);
    EXPECT_EQ(out[0]->height, 1u);
    DDSURFACEDESC lock = {};
    lock.dwSize = KELVO_DDSURFACEDESC_SIZE;
    // The texel is read from the system-memory source surface, which has to be unlocked again
    // before the delete.
    ASSERT_EQ(out[0]->source_surface->vtbl->Lock(out[0]->source_surface, nullptr, &lock, 0, nullptr), DD_OK);
    uint16_t texel;
    memcpy(&texel, lock.lpSurface, 2);
    out[0]->source_surface->vtbl->Unlock(out[0]->source_surface, nullptr);
    EXPECT_EQ(texel, 0);
    std3D_DeleteTextureSurface(out[0]);

    // A failure at level 3 of 4 frees levels 0 to 3.
    std::vector<VBuffer> chain(4);
    VBuffer *chain_ptrs[4];
    std::vector<uint8_t> chain_pixels(64 * 64);  // the largest level's texels
    for (int i = 0; i < 4; ++i) {
        // The levels are 64, 32, 16 and 8 texels wide and share one pixel block; the smaller ones
        // use its start.
        std3D_InitMemoryVBuffer(&chain[i], 64 >> i, 64 >> i, 8, 64 >> i, chain_pixels.data());
        chain_ptrs[i] = &chain[i];
    }
    // Three source surfaces are allowed and the fourth, level 3, fails. The counter then stands at
    // -1, which lets later creations through.
    g_std3DRecorderSetup.fail_source_creates_after = 3;
    // out[0] still holds the pointer deleted above, which would spoil the null checks.
    memset(out, 0, sizeof out);
    EXPECT_EQ(std3D_CreateMipSurface(out, chain_ptrs, STD3D_FORMAT_565, nullptr, 4, 0), 0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], nullptr) << i;
    EXPECT_EQ(g_texSurfaceCount, 0);
}

TEST_F(Std3DTest, DeletingATextureDropsTheTrianglesQueuedWithIt)
{
    // A model freed with triangles still queued once left them pointing at its freed textures,
    // which the next submission read. Deleting a surface drops what was queued with it, in the
    // frame buffers and in the mesh-pass chains; the rest stays in its order.
    ASSERT_TRUE(Std3DRecorder_Open(&world, 64, 64, 1));  // the frame buffers as the flight sizes them
    sw3d_InitSceneBuffers();
    SetFlightViewport(64, 64, 0, 0);
    // The mesh-pass batches must exist before the chain below can be filled; g_meshDeferredBatch
    // is checked for that.
    RenderBatch_AllocMeshPassBatches();
    RenderScene_Initialize(1);
    RenderScene_EnsureMeshBatches();
    std::vector<uint8_t> pixels(8 * 8, 3);
    VBuffer level;
    std3D_InitMemoryVBuffer(&level, 8, 8, 8, 8, pixels.data());
    VBuffer *sources[1] = {&level};
    Std3DTextureSurface *a = nullptr, *b = nullptr;
    ASSERT_EQ(std3D_CreateMipSurface(&a, sources, STD3D_FORMAT_565, nullptr, 1, 0), 1);
    ASSERT_EQ(std3D_CreateMipSurface(&b, sources, STD3D_FORMAT_565, nullptr, 1, 0), 1);
    const int32_t fan[4] = {0, 1, 2, 3};
    // The third argument becomes each triangle's preset, so 7 to 10 identify them after the
    // removal. A fan of n points gives n - 2 triangles: 2 + 1 + 1 + 1 = 5.
    RenderScene_AppendFrameFan(fan, 4, 7, a);
    RenderScene_AppendFrameFan(fan, 3, 8, b);
    RenderScene_AppendFrameFan(fan, 3, 9, a);
    RenderScene_AppendFrameFan(fan, 3, 10, nullptr);
    ASSERT_EQ(g_d3dIndexCount, 5);
    ASSERT_NE(g_meshDeferredBatch, nullptr);
    RenderBatch *chain = g_meshDeferredBatch;
    // The chain is filled by hand with a, b, a, so the removal has to close gaps on both sides of
    // b.
    chain->triangle_count = 0;
    for (Std3DTextureSurface *t : {a, b, a}) chain->triangles[chain->triangle_count++] = {{0, 1, 2}, 1, t};

    std3D_DeleteTextureSurface(a);
    // Three of the five used a. The one with b and the untextured one remain and move to the front
    // in their order.
    ASSERT_EQ(g_d3dIndexCount, 2);
    EXPECT_EQ(g_triBuffer[0].preset, 8u);
    EXPECT_EQ(g_triBuffer[0].texture, b);
    EXPECT_EQ(g_triBuffer[1].preset, 10u);
    EXPECT_EQ(g_triBuffer[1].texture, nullptr);
    ASSERT_EQ(chain->triangle_count, 1);
    EXPECT_EQ(chain->triangles[0].texture, b);
    // Submitted while b still exists, as a queued triangle refers to it. The chain is emptied by
    // hand before b is deleted.
    RenderScene_SubmitFrameBuffers();
    EXPECT_EQ(g_d3dIndexCount, 0);
    chain->triangle_count = 0;
    std3D_DeleteTextureSurface(b);
}

TEST_F(Std3DTest, LookupBuffersAndPalettes)
{
    Open();
    uint16_t colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = (uint16_t)(0xF800 | i);
    std3D_ConvertTexTo1555(colours, 0x1234, 256);
    EXPECT_EQ(g_texConvBuf1555[0] & 0x8000, 0) << "entry 0 has alpha 0 whatever its colour";
    EXPECT_EQ(g_texConvBuf1555[1] & 0x8000, 0x8000);
    Std3DPalette *p = std3D_CreatePaletteForTexture(colours);
    EXPECT_NE(p, nullptr);
    // The second call returns the same object, and the list below still has a single entry.
    EXPECT_EQ(std3D_CreatePaletteForTexture(colours), p) << "one device palette per source palette";
    EXPECT_EQ(g_pPaletteListHead, p);
    EXPECT_EQ(p->next, nullptr);
    VBuffer b;
    std3D_InitMemoryVBuffer(&b, 4, 4, 8, 4, (uint8_t *)colours);
    EXPECT_EQ(std3D_UnlockVBuffer(&b), 0) << "unlocking an unlocked buffer changes nothing";
    // The count stays at 0 rather than going negative, which would upset the next lock.
    EXPECT_EQ(b.lock_count, 0);
}

// Sets a 640 x 480 viewport and a projection scale of 512 before each test, so the centre is (320,
// 240). The surface pitch is shared with other code and one test sets it to 0, so it is saved and
// restored.
class FlightViewportTest : public ::testing::Test {
   protected:
    void SetUp() override
    {
        saved_pitch = g_surfacePitch;
        // 1,280 bytes are 640 pixels of 2 bytes; the viewport's byte offset is split into row and
        // column by this pitch.
        g_surfacePitch = 1280;
        g_projScaleInt = 512;
        g_projAspectY = 0;
        g_projOffsetY = 0;
        SetFlightViewport(640, 480, 1, 0);
    }
    void TearDown() override { g_surfacePitch = saved_pitch; }
    int32_t saved_pitch;
};

TEST_F(FlightViewportTest, ProjectionRulesAndRows)
{
    // The offset from the centre is v * 512 / z: 100 * 512 / 1024 = 50. For -101 the quotient
    // -50.5 becomes -50, not the -51 that rounding down would give. A depth of 0 adds v undivided
    // (320 + 7 = 327), and a negative depth yields the centre.
    struct Case {
        int32_t v, z, x, y;
    } cases[] = {
        {100, 1024, 320 + 50, 240 + 50}, {-101, 1024, 320 - 50, 240 - 50}, {7, 0, 327, 247}, {7, -5, 320, 240}};
    for (const Case &c : cases) {
        EXPECT_EQ(TRANSFM2_ProjectScreenX(c.v, c.z), c.x) << c.v << " " << c.z;
        EXPECT_EQ(TRANSFM2_ProjectScreenY(c.v, c.z), c.y) << c.v << " " << c.z;
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) g_camMat[i][j] = 16384;
    // 1 * 16384 shifted right by 15 is 0, three times over; shifting the sum 49,152 once would
    // give 1. With 2 each product is 32,768 and gives 1, hence 3 below.
    EXPECT_EQ(TRANSFM2_CamMatDotRow0(1, 1, 1), 0) << "each product is shifted on its own";
    EXPECT_EQ(TRANSFM2_CamMatDotRow2(2, 2, 2), 3);
    viewX = 0, viewY = 0, viewZ = -10;
    // The segment runs from depth -10 to 10 and crosses depth 0 halfway, which gives X 50 and Y
    // 25. The depth is then set to 1 rather than 0.
    TRANSFM2_clipobjecteyez(100, 50, 10);
    EXPECT_EQ(viewX, 50);
    EXPECT_EQ(viewY, 25);
    EXPECT_EQ(viewZ, 1);
    // Both ends have depth 7, so the depth difference that interpolation would divide by is 0.
    viewX = 3, viewY = 4, viewZ = 7;
    TRANSFM2_clipobjecteyez(100, 50, 7);
    EXPECT_EQ(viewX, 3) << "a segment at constant depth keeps X and Y";
    EXPECT_EQ(viewY, 4);
}

TEST_F(FlightViewportTest, PushPopOffsetsAndClamps)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) g_camMat[i][j] = i * 3 + j;
    // The offset is 12,840 bytes: 10 whole rows of 1,280 and 40 bytes left, or 20 pixels.
    PushFlightViewport(200, 150, 1, 1280 * 10 + 2 * 20);
    EXPECT_EQ(g_flightVpX, 20);
    EXPECT_EQ(g_flightVpY, 10);
    EXPECT_EQ(g_flightVpCenterX, 100);
    // Changed between push and pop to show that the pop restores the camera matrix too; the entry
    // was 2 * 3 + 1 = 7.
    g_camMat[2][1] = 99;
    PopFlightViewport();
    EXPECT_EQ(g_flightVpWidth, 640);
    EXPECT_EQ(g_flightVpHeight, 480);
    EXPECT_EQ(g_flightVpCenterX, 320);
    EXPECT_EQ(g_flightVpCenterY, 240);
    EXPECT_EQ(g_flightVpProjScaleX, 64);
    EXPECT_EQ(g_flightVpX, 0);
    EXPECT_EQ(g_camMat[2][1], 7);
    g_surfacePitch = 0;
    SetFlightViewport(320, 200, 1, 5000);
    EXPECT_EQ(g_flightVpX, 0) << "pitch 0 places the viewport at the origin";
    EXPECT_EQ(g_flightVpY, 0);
    // Sizes beyond 1600 x 1200 are cut to that maximum.
    SetFlightViewport(4000, 3000, 1, 0);
    EXPECT_EQ(g_flightVpWidth, 1600);
    EXPECT_EQ(g_flightVpHeight, 1200);
}

TEST_F(Std3DTest, MipmapFilterAndPresets)
{
    D3DDEVICEDESC desc = Std3DRecorder_HalDesc();
    desc.dpcTriCaps.dwTextureFilterCaps = 0x12;  // linear and linear-mip-nearest: level 1
    g_std3DRecorderSetup.devices = {desc};
    Open();
    // Level 2 is requested although the filter caps give level 1. The point and linear filters
    // become 3 and 4, Direct3D's mip-nearest and mip-linear.
    EXPECT_EQ(std3D_SetMipmapFilter(2), 1);
    EXPECT_EQ(g_d3dTexFilterPoint, 3u);
    EXPECT_EQ(g_d3dTexFilterLinear, 4u);
    g_bilinearEnabled = 1;
    // The presets are computed from g_bilinearEnabled when this runs, so it has to be called again
    // after each change of the flag.
    Renderer_InitD3DRenderStatePresets();
    // 0x180 are the two filter bits, magnification 0x80 and minification 0x100. 0x9813 has
    // neither, so adding equals setting them.
    EXPECT_EQ(g_d3dRenderStateTexturedMesh, 0x9813u + 0x180u);
    EXPECT_EQ(g_d3dRenderStatePreset7, 0x89613u) << "never adjusted";
    g_bilinearEnabled = 0;
    Renderer_InitD3DRenderStatePresets();
    EXPECT_EQ(g_d3dRenderStateTexturedMesh, 0x9813u);
    // The filter values are globals that outlive the test, and the recorder's rebuild_word reads
    // them as well, so the filter is set back to level 0.
    std3D_SetMipmapFilter(0);
}

}  // namespace
