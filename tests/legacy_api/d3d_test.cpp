// The emulated Direct3D 5 on lavapipe: execute buffers recorded into draw runs and drawn into the
// surface's draw target, textures loaded from DirectDraw surfaces, the scene bracket.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "legacy_api/config.h"
#include "legacy_api/d3d.h"
#include "legacy_api/ddraw.h"
#include "platform/render_test_util.h"
#include "support/test_support.h"

namespace {

// Builds an execute buffer's data block: vertices first, then the instruction stream.
struct Stream {
    std::vector<D3DTLVERTEX> vertices;
    std::vector<uint8_t> code;
    // An instruction is a four-byte header followed by size * count bytes of records, with no
    // padding. Exit passes a null pointer, which is fine because its size and count are both 0.
    void Op(uint8_t opcode, uint8_t size, uint16_t count, const void *records)
    {
        D3DINSTRUCTION header = {opcode, size, count};
        const uint8_t *h = (const uint8_t *)&header;
        code.insert(code.end(), h, h + sizeof header);
        const uint8_t *r = (const uint8_t *)records;
        code.insert(code.end(), r, r + (size_t)size * count);
    }
    void Triangles(std::vector<D3DTRIANGLE> triangles)
    {
        // The count field is 16 bits wide, so one call can carry at most 65,535 triangles.
        Op(D3DOP_TRIANGLE, sizeof(D3DTRIANGLE), (uint16_t)triangles.size(), triangles.data());
    }
    void States(std::vector<D3DSTATE> states)
    {
        Op(D3DOP_STATERENDER, sizeof(D3DSTATE), (uint16_t)states.size(), states.data());
    }
    void Exit() { Op(D3DOP_EXIT, 0, 0, nullptr); }
    void Quad(float x0, float y0, float x1, float y1, D3DCOLOR color)
    {
        // Indices are taken relative to the vertices already present, so several quads can share
        // one stream. They are 16-bit, which limits a usable stream to 65,536 vertices.
        uint16_t base = (uint16_t)vertices.size();
        vertices.push_back({x0, y0, 0.5f, 1.0f, color, 0, 0.0f, 0.0f});
        vertices.push_back({x1, y0, 0.5f, 1.0f, color, 0, 1.0f, 0.0f});
        vertices.push_back({x1, y1, 0.5f, 1.0f, color, 0, 1.0f, 1.0f});
        vertices.push_back({x0, y1, 0.5f, 1.0f, color, 0, 0.0f, 1.0f});
        // The corners run from the top left through the top right, and both triangles share the
        // diagonal from the first corner to the third. Texture coordinates go from 0 to 1, so a
        // quad shows the whole texture once.
        Triangles({{base, (uint16_t)(base + 1), (uint16_t)(base + 2), 0},
                   {base, (uint16_t)(base + 2), (uint16_t)(base + 3), 0}});
    }
};

class D3DTest : public render_test::Platform {
   protected:
    void SetUp() override
    {
        render_test::Platform::SetUp();
        ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
        // The display mode comes before the first surface because the target is created without a
        // pixel format of its own. Its lock later reads back as 16-bit 565.
        dd->vtbl->SetDisplayMode(dd, 640, 480, 16, 0, 0);
        target = Surface(64, 64, nullptr);
        // Asking the surface for the HAL device is what creates the device and turns the surface
        // into its render target; the role and the bound device are checked right after.
        ASSERT_EQ(target->vtbl->QueryInterface(target, &IID_IDirect3DHALDevice, (void **)&device), DD_OK);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(target->role, (uint32_t)DD_SURFACE_RENDER_TARGET);
        EXPECT_EQ(target->bound_device, device);
        D3D *d3d = nullptr;
        ASSERT_EQ(dd->vtbl->QueryInterface(dd, &IID_IDirect3D, (void **)&d3d), DD_OK);
        ASSERT_EQ(d3d->vtbl->CreateViewport(d3d, &viewport, nullptr), D3D_OK);
        // The interface is needed only to create the viewport, which stays in use after this
        // release.
        d3d->vtbl->Release(d3d);
        D3DVIEWPORT vp = {sizeof(D3DVIEWPORT), 0, 0, 64, 64, 1, 1, 1, 1, 0, 1};
        viewport->vtbl->SetViewport(viewport, &vp);
        device->vtbl->AddViewport(device, viewport);
        // The fill colour stays zero, so the target starts black and the probes outside the drawn
        // quads have a known value.
        DDBLTFX fx = {};
        fx.dwSize = 100;
        ASSERT_EQ(target->vtbl->Blt(target, nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    }
    void TearDown() override
    {
        // Buffers go first, while the device that made them still exists. The null checks below
        // matter because a failed assertion in SetUp still leads here.
        for (D3DExecBuf *buffer : buffers) buffer->vtbl->Release(buffer);
        if (device) {
            // The count must reach zero, so a test that leaves a reference on the device fails
            // here.
            EXPECT_EQ(device->vtbl->Release(device), 0u);
        }
        if (viewport) viewport->vtbl->Release(viewport);
        if (target) target->vtbl->Release(target);
        if (dd) dd->vtbl->Release(dd);
        KelvoDx5_Shutdown();
        // No test may end with the fatal flag set. One that provokes a fatal error on purpose has
        // to clear the flag itself.
        EXPECT_EQ(Kelvo_FatalErrorRequested(), 0);
        render_test::Platform::TearDown();
    }
    // A null format or a mip count of 0 leaves the matching flag out, so the surface is created as
    // if that field had not been given. The caller owns the returned reference.
    DDSurface *Surface(int w, int h, const DDPIXELFORMAT *format, int mips = 0)
    {
        DDSURFACEDESC desc = {};
        desc.dwSize = KELVO_DDSURFACEDESC_SIZE;
        desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | (format ? DDSD_PIXELFORMAT : 0) | (mips ? DDSD_MIPMAPCOUNT : 0);
        desc.dwWidth = (DWORD)w;
        desc.dwHeight = (DWORD)h;
        desc.dwMipMapCount = (DWORD)mips;
        if (format) desc.ddpfPixelFormat = *format;
        DDSurface *surface = nullptr;
        EXPECT_EQ(dd->vtbl->CreateSurface(dd, &desc, &surface, nullptr), DD_OK);
        return surface;
    }
    // Lays out the block with the vertices at offset 0 and the instructions straight after them.
    // The buffer stays owned by the fixture, so tests must not release it.
    D3DExecBuf *Buffer(const Stream &stream, uint32_t vertex_count_override = 0)
    {
        uint32_t vbytes = (uint32_t)(stream.vertices.size() * sizeof(D3DTLVERTEX));
        D3DEXECUTEBUFFERDESC desc = {sizeof desc, 0, 0, vbytes + (uint32_t)stream.code.size(), nullptr};
        D3DExecBuf *buffer = nullptr;
        EXPECT_EQ(device->vtbl->CreateExecuteBuffer(device, &desc, &buffer, nullptr), D3D_OK);
        buffers.push_back(buffer);
        D3DEXECUTEBUFFERDESC lock = {};
        EXPECT_EQ(buffer->vtbl->Lock(buffer, &lock), D3D_OK);
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (vbytes) memcpy(lock.lpData, stream.vertices.data(), vbytes);
        memcpy((uint8_t *)lock.lpData + vbytes, stream.code.data(), stream.code.size());
        buffer->vtbl->Unlock(buffer);
        D3DEXECUTEDATA data = {};
        data.dwSize = sizeof data;
        // An override of 0 means the true number of vertices, so this helper cannot be used to
        // claim a count of zero for a stream that has some.
        data.dwVertexCount = vertex_count_override ? vertex_count_override : (DWORD)stream.vertices.size();
        data.dwInstructionOffset = vbytes;
        data.dwInstructionLength = (DWORD)stream.code.size();
        buffer->vtbl->SetExecuteData(buffer, &data);
        return buffer;
    }
    DDDevice *dd = nullptr;
    DDSurface *target = nullptr;
    D3DDevice *device = nullptr;
    D3DViewport *viewport = nullptr;
    std::vector<D3DExecBuf *> buffers;
};

TEST_F(D3DTest, TexturedAndFlatTrianglesReadBackExactly)
{
    // A 2x2 4444 texture: red, green / blue, white, all opaque.
    DDPIXELFORMAT f4444 = {32, DDPF_RGB | DDPF_ALPHAPIXELS, 0, 16, 0xF00, 0xF0, 0xF, 0xF000};
    DDSurface *texels = Surface(2, 2, &f4444);
    DDSURFACEDESC lock = {};
    ASSERT_EQ(texels->vtbl->Lock(texels, nullptr, &lock, 0, nullptr), DD_OK);
    // The second row is found through the pitch, in bytes, because a row may be wider than its two
    // texels.
    uint16_t *row0 = (uint16_t *)lock.lpSurface, *row1 = (uint16_t *)((uint8_t *)lock.lpSurface + lock.lPitch);
    // The top four bits are alpha, then red, green and blue, so 0xFF00 is opaque red and 0xF00F
    // opaque blue.
    row0[0] = 0xFF00;
    row0[1] = 0xF0F0;
    row1[0] = 0xF00F;
    row1[1] = 0xFFFF;
    texels->vtbl->Unlock(texels, nullptr);
    D3DTexture *texture = nullptr;
    ASSERT_EQ(texels->vtbl->QueryInterface(texels, &IID_IDirect3DTexture, (void **)&texture), DD_OK);
    // The texture is its own source here: Load takes the texels of the surface it was obtained
    // from.
    ASSERT_EQ(texture->vtbl->Load(texture, texture), D3D_OK);
    DWORD first = 0, second = 0;
    ASSERT_EQ(texture->vtbl->GetHandle(texture, device, &first), D3D_OK);
    ASSERT_EQ(texture->vtbl->GetHandle(texture, device, &second), D3D_OK);
    // Each GetHandle call gives out a new table entry, even for the same texture. Numbering starts
    // at 1, which leaves 0 to mean no texture.
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    EXPECT_EQ(device->handles[1], texture->texture);
    EXPECT_EQ(device->handles[2], texture->texture);

    // The first quad comes before any texture state and so uses the white texture. The state
    // change between the quads is what makes two draw records out of one stream.
    Stream s;
    s.Quad(0, 0, 32, 32, 0xFF00FF00u);  // flat green through the white texture
    s.States({{D3DRENDERSTATE_TEXTUREHANDLE, {first}}});
    s.Quad(32, 32, 64, 64, 0xFFFFFFFFu);  // the texture, modulated by white
    s.Exit();
    D3DExecBuf *buffer = Buffer(s);
    ASSERT_EQ(device->vtbl->BeginScene(device), D3D_OK);
    ASSERT_EQ(device->vtbl->Execute(device, buffer, viewport, 0), D3D_OK);
    // The records can only be inspected before EndScene, which draws them and empties the list.
    ASSERT_EQ(device->scene->draw_count, 2u);
    EXPECT_EQ(device->scene->draws[0].texture, g_d3dWhiteTexture);
    EXPECT_EQ(device->scene->draws[1].texture, texture->texture);
    ASSERT_EQ(device->vtbl->EndScene(device), D3D_OK);
    EXPECT_EQ(device->scene->draw_count, 0u);
    EXPECT_EQ(target->gpu_newer, 1u);

    std::vector<uint8_t> px = render_test::ReadBytes(target->draw_target);
    // Pixels are four bytes each in rows of 64 with no padding, packed here with red in the top
    // byte and alpha in the lowest.
    auto at = [&](int x, int y) {
        const uint8_t *p = &px[(size_t)(y * 64 + x) * 4];
        return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
    };
    // The second quad stretches two texels over 32 pixels, so the edge falls between columns 47
    // and 48. Pure colours on both sides of it show that the texels are not blended. The two
    // probes at (40, 10) and (10, 40) lie outside both quads and keep the black fill.
    struct Probe {
        int x, y;
        uint32_t rgba;
    } probes[] = {
        {1, 1, 0x00FF00FF},   {30, 1, 0x00FF00FF},  {1, 30, 0x00FF00FF},  {40, 10, 0x000000FF},
        {10, 40, 0x000000FF}, {33, 33, 0xFF0000FF}, {62, 33, 0x00FF00FF}, {33, 62, 0x0000FFFF},
        {62, 62, 0xFFFFFFFF}, {47, 47, 0xFF0000FF}, {48, 48, 0xFFFFFFFF},
    };
    for (const Probe &p : probes) EXPECT_EQ(at(p.x, p.y), p.rgba) << p.x << "," << p.y;

    // A lock reads the GPU frame back once, as 565.
    DDSURFACEDESC view = {};
    ASSERT_EQ(target->vtbl->Lock(target, nullptr, &view, 0, nullptr), DD_OK);
    // Index 1 is pixel (1, 0), inside the green quad; full green in 565 is 0x07E0.
    EXPECT_EQ(((uint16_t *)view.lpSurface)[1], 0x07E0);
    EXPECT_EQ(target->gpu_newer, 0u);
    target->vtbl->Unlock(target, nullptr);
    // Unlocking marks the CPU copy as changed although nothing was written to it here.
    EXPECT_EQ(target->cpu_dirty, 1u);

    texture->vtbl->Release(texture);
    texels->vtbl->Release(texels);
}

TEST_F(D3DTest, DrawRecordsSplitOnStateChanges)
{
    // With the state change the counts are 2 * 3 = 6 indices, then 3 * 3 = 9, because one of the
    // four later triangles is dropped. Without it, all five valid triangles join into a single
    // record of 15, across three instructions.
    struct Case {
        bool change;
        std::vector<uint32_t> counts;
    } cases[] = {{true, {6, 9}}, {false, {15}}};
    for (const Case &c : cases) {
        Stream s;
        for (int i = 0; i < 4; i++) s.vertices.push_back({(float)i, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0});
        s.Triangles({{0, 1, 2, 0}, {1, 2, 3, 0}});
        if (c.change) s.States({{D3DRENDERSTATE_TEXTUREHANDLE, {5}}});
        s.Triangles({{0, 1, 2, 0}, {2, 1, 0, 0}, {0, 1, 4, 0}});  // the last names a vertex past the count
        s.Triangles({{3, 2, 1, 0}});
        // No EXIT: the stream ends at its length.
        D3DExecBuf *buffer = Buffer(s);
        ASSERT_EQ(device->vtbl->BeginScene(device), D3D_OK);
        ASSERT_EQ(device->vtbl->Execute(device, buffer, viewport, 0), D3D_OK);
        // Render state outlives an Execute. Without this reset the second run would begin with
        // handle 5 already in force, and the state instruction would no longer change anything.
        device->state.texture_handle = 0;  // the second Execute starts where the first did
        ASSERT_EQ(device->vtbl->Execute(device, buffer, viewport, 0), D3D_OK);
        D3DSceneBuffers *scene = device->scene;
        // Each Execute makes records of its own; the second one's triangles do not join the first
        // one's last record even when the state is the same.
        ASSERT_EQ(scene->draw_count, c.counts.size() * 2);
        uint32_t first = 0;
        for (size_t i = 0; i < scene->draw_count; i++) {
            const D3DDrawRecord &draw = scene->draws[i];
            EXPECT_EQ(draw.index_count, c.counts[i % c.counts.size()]);
            // Index ranges follow one another without gaps across both runs, so a record starts at
            // the sum of the counts before it.
            EXPECT_EQ(draw.first_index, first);
            EXPECT_EQ(draw.vertex_offset, i < c.counts.size() ? 0 : 4);  // the second Execute follows the first
            EXPECT_EQ(draw.texture, g_d3dWhiteTexture);                  // handle 5 is beyond the table
            first += draw.index_count;
        }
        EXPECT_EQ(scene->vertex_count, 8u);
        ASSERT_EQ(device->vtbl->EndScene(device), D3D_OK);
        // Clears the handle left by this case, so that the next one also starts without a texture.
        device->state.texture_handle = 0;
    }
}

TEST_F(D3DTest, RenderStatesAndSuppression)
{
    Stream s;
    // The Direct3D values are translated into small words when applied: the filter value 9 is
    // stored as 1, an always-passing depth test as compare 0, and clamp addressing as wrap 0.
    s.States({{D3DRENDERSTATE_TEXTUREMIN, {9}},
              {D3DRENDERSTATE_ZFUNC, {D3DCMP_ALWAYS}},
              {D3DRENDERSTATE_ZWRITEENABLE, {0}},
              {D3DRENDERSTATE_TEXTUREADDRESS, {D3DTADDRESS_CLAMP}},
              {D3DRENDERSTATE_ALPHABLENDENABLE, {1}}});
    s.Exit();
    s.States({{D3DRENDERSTATE_TEXTUREMAG, {2}}});  // after EXIT: never applied
    // While suppressed, BeginScene succeeds but opens no segment. The states in the buffer must
    // still be applied, so that they are right once rendering resumes.
    KelvoDx5_SetClassicFlightRenderingSuppressed(1);
    D3DExecBuf *buffer = Buffer(s);
    ASSERT_EQ(device->vtbl->BeginScene(device), D3D_OK);
    EXPECT_EQ(device->segment_open, 0u);
    ASSERT_EQ(device->vtbl->Execute(device, buffer, viewport, 0), D3D_OK);
    ASSERT_EQ(device->vtbl->EndScene(device), D3D_OK);
    const uint32_t *w = device->state.words;
    EXPECT_EQ(w[D3D_STATE_MIN_FILTER], 1u);
    EXPECT_EQ(w[D3D_STATE_DEPTH_COMPARE], 0u);
    EXPECT_EQ(w[D3D_STATE_DEPTH_WRITE], 0u);
    EXPECT_EQ(w[D3D_STATE_WRAP], 0u);
    EXPECT_EQ(w[D3D_STATE_ALPHA_BLEND], 1u);
    // Still 1, since the instruction behind EXIT was not reached.
    EXPECT_EQ(w[D3D_STATE_MAG_FILTER], 1u);
    // The suppression is not tied to the device, so it is lifted before the viewport checks.
    KelvoDx5_SetClassicFlightRenderingSuppressed(0);

    // Clear2 acts only for the Z-buffer.
    viewport->vtbl->Clear2(viewport, 0, nullptr, D3DCLEAR_TARGET, 0, 0.25f, 0);
    EXPECT_EQ(target->depth_clear_pending, 0u);
    // The clear is only recorded on the target, as a pending flag with its depth value.
    viewport->vtbl->Clear2(viewport, 0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.25f, 0);
    EXPECT_EQ(target->depth_clear_pending, 1u);
    EXPECT_EQ(target->depth_clear_value, 0.25f);
}

TEST_F(D3DTest, VertexCountBeyondTheDataBlockIsRefused)
{
    Stream s;
    s.Quad(0, 0, 8, 8, 0xFFFFFFFFu);
    s.Exit();
    // The block holds 4 vertices and the stream; a count whose 32-byte vertices pass its end is refused.
    uint32_t too_many = (uint32_t)(4 * sizeof(D3DTLVERTEX) + s.code.size()) / 32 + 1;
    D3DExecBuf *buffer = Buffer(s, too_many);
    ASSERT_EQ(device->vtbl->BeginScene(device), D3D_OK);
    EXPECT_EQ(device->vtbl->Execute(device, buffer, viewport, 0), DDERR_INVALIDPARAMS);
    // The refusal has to come before any vertex is copied into the scene.
    EXPECT_EQ(device->scene->vertex_count, 0u);
    EXPECT_EQ(device->vtbl->Execute(device, nullptr, viewport, 0), DDERR_INVALIDPARAMS);
    ASSERT_EQ(device->vtbl->EndScene(device), D3D_OK);
}

TEST_F(D3DTest, MipLevelsUploadAndPaletteConversion)
{
    DDPIXELFORMAT f565 = {32, DDPF_RGB, 0, 16, 0xF800, 0x7E0, 0x1F, 0};
    // Seven levels are the full chain for 64 x 64: 64, 32, 16, 8, 4, 2 and 1.
    DDSurface *chain = Surface(64, 64, &f565, 7);
    D3DTexture *texture = nullptr;
    ASSERT_EQ(chain->vtbl->QueryInterface(chain, &IID_IDirect3DTexture, (void **)&texture), DD_OK);
    ASSERT_EQ(texture->vtbl->Load(texture, texture), D3D_OK);
    EXPECT_EQ(Kelvo_TextureGetMipCount(texture->texture), 7);
    EXPECT_EQ(Kelvo_TextureGetWidth(texture->texture), 64);
    texture->vtbl->Release(texture);
    chain->vtbl->Release(chain);

    DDSurface *plain = Surface(4, 4, nullptr);
    D3DTexture *unformatted = D3DCompat_CreateTexture(plain);
    // This surface was created without a pixel format, and Load refuses such a source instead of
    // assuming one.
    EXPECT_EQ(unformatted->vtbl->Load(unformatted, unformatted), DDERR_INVALIDPARAMS);
    unformatted->vtbl->Release(unformatted);
    plain->vtbl->Release(plain);
}

// Each failure is the once-per-run fatal renderer error naming its step; the flag is reset after
// each so that the next one shows its own box.
TEST_F(D3DTest, SceneBracketMisuseIsFatal)
{
    // Takes the place of the real message boxes and keeps their text, so that the failing step can
    // be read back.
    velmora_test::ScriptedDialogs dialogs;
    auto expect_fatal = [&](const char *step) {
        ASSERT_FALSE(dialogs.boxes.empty()) << step;
        EXPECT_NE(dialogs.boxes.back().message.find(step), std::string::npos) << dialogs.boxes.back().message;
        dialogs.boxes.clear();
        // The fatal error shows its box once and stays set, so both flags are cleared for the next
        // misuse to be reported. After the last one this also satisfies the check in TearDown.
        g_kelvo.fatal_error = 0;
        g_kelvo.quit_requested = 0;
    };
    EXPECT_EQ(device->vtbl->EndScene(device), DDERR_GENERIC);
    expect_fatal("Direct3D scene end");
    ASSERT_EQ(device->vtbl->BeginScene(device), D3D_OK);
    // The refused second begin leaves the first scene open. The oversized Execute below still runs
    // inside it and the later EndScene succeeds.
    EXPECT_EQ(device->vtbl->BeginScene(device), DDERR_GENERIC);
    expect_fatal("Direct3D scene begin");

    Stream s;
    // One vertex more than 16-bit indices can address. The block really is that large, so the size
    // check passes and the failure comes from recording.
    s.vertices.resize(65537);
    s.Exit();
    D3DExecBuf *big = Buffer(s);
    EXPECT_EQ(device->vtbl->Execute(device, big, viewport, 0), DDERR_GENERIC);
    expect_fatal("Direct3D execute-buffer recording");
    ASSERT_EQ(device->vtbl->EndScene(device), D3D_OK);
    Stream small;
    small.Quad(0, 0, 4, 4, 0xFFFFFFFFu);
    EXPECT_EQ(device->vtbl->Execute(device, Buffer(small), viewport, 0), DDERR_GENERIC);  // outside the bracket
    expect_fatal("Direct3D execute-buffer recording");
}

int g_hook_calls;
// The present hook is a plain function, so its count has to live outside the test, which resets it
// before use.
int CountPresent(void *, int32_t, int32_t) { return ++g_hook_calls; }

TEST_F(D3DTest, SuppressedFlipCompletesAtTheFirstFrameEndAfter)
{
    g_hook_calls = 0;
    KelvoDx5Config config = {nullptr, nullptr, CountPresent};
    KelvoDx5_Configure(&config);
    // Kept for comparison, because finishing a flip moves the drawn texture from draw_target to
    // front_target.
    KelvoTexture *drawn = target->draw_target;
    KelvoDx5_SetClassicFlightRenderingSuppressed(1);
    DDShim_Present(target, DD_PRESENT_FLIP);
    // The hook is told as soon as the flip is noted, even though nothing is shown yet. The serial
    // stays at 0 until the flip completes.
    EXPECT_EQ(g_hook_calls, 1);
    EXPECT_EQ(KelvoDx5_GetClassicFlightFrameSerial(), 0u);
    KelvoDx5_EndFrame();
    // Ending a frame while suppressed submits no layer and leaves the textures unswapped, so the
    // pending flip survives to a later frame end.
    EXPECT_EQ(g_kelvo.render.layer_count, 0);
    EXPECT_EQ(target->draw_target, drawn);

    KelvoDx5_SetClassicFlightRenderingSuppressed(0);
    KelvoDx5_EndFrame();
    EXPECT_EQ(KelvoDx5_GetClassicFlightFrameSerial(), 1u);
    EXPECT_EQ(g_hook_calls, 1);              // already told when it was noted
    EXPECT_EQ(target->front_target, drawn);  // the frame drawn is now shown
    ASSERT_EQ(g_kelvo.render.layer_count, 1);
    EXPECT_EQ(g_kelvo.render.layers[0].kind, KELVO_LAYER_TEXTURE);
    EXPECT_EQ(g_kelvo.render.layers[0].desc.texture.texture, drawn);
    // The submitted layer refers to the target's texture, so it is dropped before TearDown
    // releases that surface.
    Kelvo_ClearRenderSubmissions();
}

TEST_F(D3DTest, GpuClearExpandsByPixelKind)
{
    // The same word, 0x7C00, means full red in 1555 (31, 0, 0) but half red and half green in 565
    // (15, 32, 0). A tolerance of 1 lets either rounding of the expansion pass.
    struct Case {
        KelvoPixelFormat format;
        uint8_t rgba[4];
    } cases[] = {
        {KELVO_PIXEL_FORMAT_XRGB1555, {255, 0, 0, 255}},
        {KELVO_PIXEL_FORMAT_RGB565, {(uint8_t)(15 * 255 / 31 + 1), (uint8_t)(32 * 255 / 63 + 1), 0, 255}},
    };
    for (const Case &c : cases) {
        // Only the recorded format changes; the draw target stays the same texture. The line after
        // the loop puts the real format back.
        target->pixel_format = c.format;
        ASSERT_EQ(DDShim_ClearGpuTargetColor(target, target->draw_target, 0x7C00), 1);
        std::vector<uint8_t> px = render_test::ReadBytes(target->draw_target);
        for (int k = 0; k < 4; k++) EXPECT_NEAR(px[(size_t)k], c.rgba[k], 1) << c.format << " channel " << k;
    }
    target->pixel_format = KELVO_PIXEL_FORMAT_RGB565;
}

// Every pair of objects that point at each other, released in both orders: the survivor keeps no
// link to the freed one and can still be used (scene, load, fill, present). Under the sanitizer
// build a stale link is also a reported use after free.
enum Obj { DDRAW, PRIMARY, CANVAS, TARGET, ZBUFFER, DEVICE, VIEWPORT, TEXTURE, TEXSOURCE, OBJ_COUNT };
// Indexed by the enum, so the names must keep its order. They also become part of the generated
// test names.
const char *const kObjNames[OBJ_COUNT] = {"ddraw",  "primary",  "canvas",  "target",   "zbuffer",
                                          "device", "viewport", "texture", "texsource"};
// Bounded, so a name is never read past the table whatever the value.
const char *obj_name(Obj o) { return (unsigned)o < OBJ_COUNT ? kObjNames[o] : "?"; }

class LifetimeTest : public render_test::Platform {
   protected:
    void SetUp() override
    {
        render_test::Platform::SetUp();
        ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
        // An 8-bit mode makes the primary, its back buffer and the canvas palette surfaces, which
        // brings the palette links into play. The 3D surfaces ask for 565 themselves.
        dd->vtbl->SetDisplayMode(dd, 640, 480, 8, 0, 0);
        DDSURFACEDESC desc = {};
        desc.dwFlags = DDSD_BACKBUFFERCOUNT;
        desc.dwBackBufferCount = 1;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        ASSERT_EQ(dd->vtbl->CreateSurface(dd, &desc, &primary, nullptr), DD_OK);
        PALETTEENTRY entries[256] = {};
        entries[1] = {200, 100, 50, 0};
        DDPalette *palette = nullptr;
        ASSERT_EQ(dd->vtbl->CreatePalette(dd, 0, entries, &palette, nullptr), DD_OK);
        primary->vtbl->SetPalette(primary, palette);
        palette->vtbl->Release(palette);  // the primary holds it
        canvas = Surface(16, 16, nullptr, 0);
        // Shown once, as every frame is: each 8-bit surface keeps the palette it was shown through.
        ASSERT_EQ(primary->vtbl->BltFast(primary, 0, 0, canvas, nullptr, 0), DD_OK);
        ASSERT_EQ(primary->vtbl->Flip(primary, nullptr, 0), DD_OK);
        DDPIXELFORMAT f565 = {32, DDPF_RGB, 0, 16, 0xF800, 0x7E0, 0x1F, 0};
        target = Surface(32, 32, &f565, 0);
        zbuffer = Surface(32, 32, &f565, DDSCAPS_ZBUFFER);
        // Attaching makes the target the Z-buffer's parent, one of the links that the tests expect
        // to be cut.
        ASSERT_EQ(target->vtbl->AddAttachedSurface(target, zbuffer), DD_OK);
        ASSERT_EQ(target->vtbl->QueryInterface(target, &IID_IDirect3DHALDevice, (void **)&device), DD_OK);
        D3D *d3d = nullptr;
        ASSERT_EQ(dd->vtbl->QueryInterface(dd, &IID_IDirect3D, (void **)&d3d), DD_OK);
        ASSERT_EQ(d3d->vtbl->CreateViewport(d3d, &viewport, nullptr), D3D_OK);
        d3d->vtbl->Release(d3d);
        D3DVIEWPORT vp = {sizeof(D3DVIEWPORT), 0, 0, 32, 32, 1, 1, 1, 1, 0, 1};
        viewport->vtbl->SetViewport(viewport, &vp);
        device->vtbl->AddViewport(device, viewport);
        texsource = Surface(4, 4, &f565, 0);
        ASSERT_EQ(texsource->vtbl->QueryInterface(texsource, &IID_IDirect3DTexture, (void **)&texture), DD_OK);
        ASSERT_EQ(texture->vtbl->Load(texture, texture), D3D_OK);
        // The handle puts the texture into the device's table. That entry must be emptied when the
        // texture is freed first.
        ASSERT_EQ(texture->vtbl->GetHandle(texture, device, &handle), D3D_OK);
    }
    void TearDown() override
    {
        // Set only when a test used the device; it is released before the device that created it.
        if (buffer) buffer->vtbl->Release(buffer);
        // A fixed order that is itself one of the tested ones for each pair.
        const Obj order[] = {TEXTURE, TEXSOURCE, VIEWPORT, DEVICE, ZBUFFER, TARGET, CANVAS, PRIMARY, DDRAW};
        // Objects a test already released are null by now, and Release() skips those.
        for (Obj o : order) Release(o);
        KelvoDx5_Shutdown();
        EXPECT_EQ(Kelvo_FatalErrorRequested(), 0);
        render_test::Platform::TearDown();
    }
    DDSurface *Surface(int w, int h, const DDPIXELFORMAT *format, DWORD caps)
    {
        DDSURFACEDESC desc = {};
        desc.dwSize = KELVO_DDSURFACEDESC_SIZE;
        desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_CAPS | (format ? DDSD_PIXELFORMAT : 0);
        desc.dwWidth = (DWORD)w;
        desc.dwHeight = (DWORD)h;
        desc.ddsCaps.dwCaps = caps;
        if (format) desc.ddpfPixelFormat = *format;
        DDSurface *surface = nullptr;
        EXPECT_EQ(dd->vtbl->CreateSurface(dd, &desc, &surface, nullptr), DD_OK);
        return surface;
    }
    // The list must follow the enum's order. A test has to take the address before Release(),
    // which nulls the member.
    void *Pointer(Obj o)
    {
        void *all[OBJ_COUNT] = {dd, primary, canvas, target, zbuffer, device, viewport, texture, texsource};
        return all[o];
    }
    // Gives up the test's own reference; returns whether the object is gone.
    bool Release(Obj o)
    {
        // A member that is already null counts as still present, so the result is false. The comma
        // after each conditional ends the assignment to left, so the member is nulled whether or
        // not the object was destroyed.
        uint32_t left = 1;
        switch (o) {
            case DDRAW:
                left = dd ? dd->vtbl->Release(dd) : 1, dd = nullptr;
                break;
            case PRIMARY:
                left = primary ? primary->vtbl->Release(primary) : 1, primary = nullptr;
                break;
            case CANVAS:
                left = canvas ? canvas->vtbl->Release(canvas) : 1, canvas = nullptr;
                break;
            case TARGET:
                left = target ? target->vtbl->Release(target) : 1, target = nullptr;
                break;
            case ZBUFFER:
                left = zbuffer ? zbuffer->vtbl->Release(zbuffer) : 1, zbuffer = nullptr;
                break;
            case DEVICE:
                left = device ? device->vtbl->Release(device) : 1, device = nullptr;
                break;
            case VIEWPORT:
                left = viewport ? viewport->vtbl->Release(viewport) : 1, viewport = nullptr;
                break;
            case TEXTURE:
                left = texture ? texture->vtbl->Release(texture) : 1, texture = nullptr;
                break;
            case TEXSOURCE:
                left = texsource ? texsource->vtbl->Release(texsource) : 1, texsource = nullptr;
                break;
            default:
                break;
        }
        return left == 0;
    }
    // Every link a surviving object holds without a reference.
    std::vector<const void *> Links()
    {
        std::vector<const void *> links;
        // The back buffer has no member of its own and is reached through the primary's next
        // pointer, so its link to the DirectDraw object is added separately below.
        for (DDSurface *s : {primary, canvas, target, zbuffer, texsource})
            if (s) links.insert(links.end(), {s->device, s->parent, s->bound_device});
        if (primary && primary->next) links.push_back(primary->next->device);
        if (dd) links.push_back(dd->primary);
        if (device) links.insert(links.end(), {device->target, device->viewport});
        if (viewport) links.push_back(viewport->device);
        if (texture) links.insert(links.end(), {texture->device, texture->source});
        return links;
    }
    // Exercises an object after its partner is gone. Each branch takes the path that would follow
    // the link in question, and where the partner is required the expected result depends on
    // whether it still exists.
    void Use(Obj o)
    {
        DDBLTFX fx = {};
        fx.dwSize = 100;
        fx.dwFillColor = 1;
        switch (o) {
            case DDRAW: {
                // A new surface has to be created and filled although the primary may no longer
                // exist.
                DDSurface *fresh = Surface(8, 8, nullptr, 0);
                ASSERT_NE(fresh, nullptr);
                EXPECT_EQ(fresh->vtbl->Blt(fresh, nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
                fresh->vtbl->Release(fresh);
                break;
            }
            case PRIMARY:
                EXPECT_EQ(primary->vtbl->Blt(primary, nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
                EXPECT_EQ(primary->vtbl->Flip(primary, nullptr, 0), DD_OK);
                // Flip only queues the present; the frame end completes it. The submitted layers
                // are then dropped, so none refers to a texture that teardown frees.
                KelvoDx5_EndFrame();
                Kelvo_ClearRenderSubmissions();
                break;
            case CANVAS:
                EXPECT_EQ(canvas->vtbl->Blt(canvas, nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
                DDShim_Present(canvas, DD_PRESENT_BLIT);
                KelvoDx5_EndFrame();
                Kelvo_ClearRenderSubmissions();
                break;
            case TARGET:
                EXPECT_EQ(target->vtbl->Blt(target, nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
                DDShim_Present(target, DD_PRESENT_FLIP);
                KelvoDx5_EndFrame();
                Kelvo_ClearRenderSubmissions();
                break;
            case ZBUFFER: {
                fx.dwFillColor = 0xFFFF;
                EXPECT_EQ(zbuffer->vtbl->Blt(zbuffer, nullptr, nullptr, nullptr, DDBLT_DEPTHFILL, &fx), DD_OK);
                KelvoRect rect = {0, 0, 4, 4};
                // Committing depth needs the surface it is attached to. Once the target has gone
                // the parent is null, and only the fill above is checked.
                if (zbuffer->parent) {
                    EXPECT_EQ(KelvoDx5_CommitDepthSurfaceRect(zbuffer, &rect), 1);
                }
                break;
            }
            case DEVICE: {
                HRESULT begun = device->vtbl->BeginScene(device);
                // A device whose target was freed must refuse the scene. Any other outcome of
                // BeginScene has to agree with the target pointer.
                EXPECT_EQ(begun == D3D_OK, device->target != nullptr);
                if (begun != D3D_OK) break;
                Stream s;
                // If the texture was released first, this handle names an emptied entry. The quad
                // is still drawn through it, and Execute must succeed all the same.
                s.States({{D3DRENDERSTATE_TEXTUREHANDLE, {handle}}});
                s.Quad(0, 0, 8, 8, 0xFFFFFFFFu);
                s.Exit();
                uint32_t vbytes = (uint32_t)(s.vertices.size() * sizeof(D3DTLVERTEX));
                D3DEXECUTEBUFFERDESC desc = {sizeof desc, 0, 0, vbytes + (uint32_t)s.code.size(), nullptr};
                ASSERT_EQ(device->vtbl->CreateExecuteBuffer(device, &desc, &buffer, nullptr), D3D_OK);
                // Writes straight into the buffer's storage instead of going through Lock, with
                // the same layout: vertices first, then the instructions.
                memcpy(buffer->data, s.vertices.data(), vbytes);
                memcpy(buffer->data + vbytes, s.code.data(), s.code.size());
                D3DEXECUTEDATA data = {sizeof data, 0, (DWORD)s.vertices.size(), vbytes, (DWORD)s.code.size(), 0, {}};
                buffer->vtbl->SetExecuteData(buffer, &data);
                // The viewport is null here when it was the object released first, and Execute is
                // expected to work without one.
                EXPECT_EQ(device->vtbl->Execute(device, buffer, viewport, 0), D3D_OK);
                EXPECT_EQ(device->vtbl->EndScene(device), D3D_OK);
                break;
            }
            case VIEWPORT:
                EXPECT_EQ(viewport->vtbl->Clear2(viewport, 0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
                break;
            case TEXTURE:
                // With its source surface freed, the texture has nothing to load from and must say
                // so rather than read the old surface.
                EXPECT_EQ(texture->vtbl->Load(texture, texture), texture->source ? D3D_OK : DDERR_INVALIDPARAMS);
                break;
            case TEXSOURCE:
                EXPECT_EQ(texsource->vtbl->Blt(texsource, nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
                break;
            default:
                break;
        }
    }
    DDDevice *dd = nullptr;
    DDSurface *primary = nullptr, *canvas = nullptr, *target = nullptr, *zbuffer = nullptr, *texsource = nullptr;
    D3DDevice *device = nullptr;
    D3DViewport *viewport = nullptr;
    D3DTexture *texture = nullptr;
    D3DExecBuf *buffer = nullptr;
    DWORD handle = 0;
};

struct LinkedPair {
    Obj a, b;
};
// Each pair is listed once; the Bool parameter below supplies the other order.
const LinkedPair kLinkedPairs[] = {
    {VIEWPORT, DEVICE},   {TEXTURE, DEVICE}, {ZBUFFER, TARGET}, {PRIMARY, DDRAW},  {TARGET, DEVICE},
    {TEXSOURCE, TEXTURE}, {CANVAS, DDRAW},   {TARGET, DDRAW},   {CANVAS, PRIMARY}, {ZBUFFER, DEVICE},
};

class LinkedPairTest : public LifetimeTest, public ::testing::WithParamInterface<std::tuple<LinkedPair, bool>> {};

TEST_P(LinkedPairTest, SurvivorHoldsNoLinkAndStillWorks)
{
    LinkedPair pair = std::get<0>(GetParam());
    // False releases a first and keeps b, true the reverse.
    Obj first = std::get<1>(GetParam()) ? pair.b : pair.a, survivor = std::get<1>(GetParam()) ? pair.a : pair.b;
    // Kept purely as an address to compare with; it is not dereferenced after the release.
    void *freed = Pointer(first);
    // If something else still holds a reference, the object is alive and links to it are valid, so
    // they are checked only when the count reached zero.
    if (Release(first)) {
        for (const void *link : Links()) EXPECT_NE(link, freed) << obj_name(first) << " left linked";
        // The handle table lies outside Links(), so a freed texture is looked for here. The
        // fixture gave out a handle for this one texture alone, hence all entries must be null.
        if (device && first == TEXTURE) {
            for (uint32_t i = 0; i < device->handle_count; i++) EXPECT_EQ(device->handles[i], nullptr) << i;
        }
    }
    Use(survivor);
}

INSTANTIATE_TEST_SUITE_P(BothOrders, LinkedPairTest,
                         ::testing::Combine(::testing::ValuesIn(kLinkedPairs), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<LinkedPairTest::ParamType> &info) {
                             // Names put the object released first in front, so the first pair
                             // yields viewport_before_device and device_before_viewport. The names
                             // must be unique, which holds as long as no pair is listed twice.
                             LinkedPair pair = std::get<0>(info.param);
                             bool reversed = std::get<1>(info.param);
                             return std::string(obj_name(reversed ? pair.b : pair.a)) + "_before_" +
                                    obj_name(reversed ? pair.a : pair.b);
                         });

// An 8-bit surface read as a 16-bit format (or the reverse) is refused, not read past its rows.
TEST_F(LifetimeTest, LoadRefusesAPaletteFlagThatDisagreesWithThePixelSize)
{
    // The palette flag and the bit count must agree: 8 bits without the flag and 16 bits with it
    // are both refused, and only 8 bits with the flag loads.
    struct Case {
        DDPIXELFORMAT format;
        HRESULT expected;
    } cases[] = {
        {{32, DDPF_RGB, 0, 8, 0, 0, 0, 0}, DDERR_INVALIDPARAMS},
        {{32, DDPF_RGB | DDPF_PALETTEINDEXED8, 0, 16, 0xF800, 0x7E0, 0x1F, 0}, DDERR_INVALIDPARAMS},
        {{32, DDPF_RGB | DDPF_PALETTEINDEXED8, 0, 8, 0, 0, 0, 0}, D3D_OK},
    };
    for (const Case &c : cases) {
        DDSurface *pixels = Surface(64, 64, &c.format, 0);
        D3DTexture *loaded = D3DCompat_CreateTexture(pixels);
        EXPECT_EQ(loaded->vtbl->Load(loaded, loaded), c.expected) << c.format.dwRGBBitCount;
        loaded->vtbl->Release(loaded);
        pixels->vtbl->Release(pixels);
    }
}

}  // namespace
