// The std3D submission layer: begin and end scene, the batch built in the execute buffer as lock,
// vertices, instructions, triangles and execute, render-state translation, the initial render
// state and the Z-buffer clear.
#include <string.h>

#include "classic_render/render_scene_faces.h"
#include "classic_render/std3d.h"
#include "host/runtime/debug.h"
#include "legacy_api/d3d.h"
#include "legacy_api/ddraw.h"

// Builds one batch at a time in a Direct3D execute buffer and runs it. The order is fixed:
// std3D_LockExecuteBuffer, std3D_AddVertices, std3D_BeginInstructions, std3D_AddTriangles,
// std3D_ExecuteBuffer, inside a scene opened by std3D_StartScene. The steps share one write
// pointer, so vertices fill the front of the buffer and instructions follow. State words and
// texture handles are compared with what was last sent, and only differences become instructions.
// std3D_SetInitialRenderState uses a buffer of its own to give that comparison its starting point.
uint32_t g_frameVertCount, g_frameTriCount, g_frameTexSwitches, g_frameStateChanges, g_frameBytesCached,
    g_frameBytesPurged;
uint8_t g_bTexCreateFailed, g_bTexCacheOverflow;
// The state word last sent; std3D_SetRenderState compares against it, so changing device state by
// another route would make later comparisons wrong.
uint32_t g_d3dStateFlags;
uint32_t g_d3dTexFilterPoint = 1, g_d3dTexFilterLinear = 2;
int32_t g_d3dBufVertCount;
// Next free byte of the locked buffer. It is shared outside this code, and std3D_AddVertices
// accepts vertices already written at this address.
uint8_t *g_d3dWritePtr;
Std3DViewportRect g_std3DViewportRect;
uint32_t g_d3dRenderStatePreset0 = 0x9A13, g_d3dRenderStatePreset7 = 0x89613;

// Fog stays off in every preset; its values start at zero and nothing changes them.
static uint8_t fog_red, fog_green, fog_blue;
static float fog_start, fog_end;

// The batch: the buffer's base and end, the instruction start and the triangles since the lock.
static uint8_t *batch_base, *batch_end, *instruction_start;
static int32_t batch_triangles;
// Set by a successful lock; a failed lock leaves the batch's later steps doing nothing.
static int32_t batch_locked;
// The surface whose handle the device holds; unknown right after a lock.
static Std3DTextureSurface *const TEXTURE_UNKNOWN = (Std3DTextureSurface *)(uintptr_t)-1;
// The marker differs from null on purpose: null means that handle 0 was sent, while the marker
// forces the next run to send its handle, textured or not.
static Std3DTextureSurface *current_texture = TEXTURE_UNKNOWN;

static const char *err(HRESULT r) { return std3D_GetD3DErrorString(r); }

void std3D_ResetFrameStatistics(void)
{
    g_frameVertCount = g_frameTriCount = g_frameTexSwitches = g_frameStateChanges = 0;
    g_frameBytesCached = g_frameBytesPurged = 0;
    g_bTexCreateFailed = g_bTexCacheOverflow = 0;
}

int std3D_StartScene(void)
{
    if (!g_d3dDevice) return 0;
    HRESULT r = g_d3dDevice->vtbl->BeginScene(g_d3dDevice);
    if (r != D3D_OK) {
        DebugPrintf("Error %s beginning scene.\n", err(r));
        return 0;
    }
    // The counters restart only once the scene has really begun, so a failed start leaves the
    // previous frame's figures.
    std3D_ResetFrameStatistics();
    return 1;
}

int std3D_EndScene(void)
{
    if (!g_d3dDevice) return 0;
    HRESULT r = g_d3dDevice->vtbl->EndScene(g_d3dDevice);
    if (r != D3D_OK) DebugPrintf("Error %s ending scene.\n", err(r));
    return r == D3D_OK;
}

void std3D_ForgetTextureSurface(const Std3DTextureSurface *s)
{
    // Textures are compared by record address. Once this record is freed, a new one could get the
    // same address and wrongly pass for the current texture, so the handle must be sent again.
    if (current_texture == s) current_texture = TEXTURE_UNKNOWN;
    RenderScene_DropTextureTriangles(s);
}

int std3D_LockExecuteBuffer(void)
{
    g_d3dBufVertCount = 0;
    batch_triangles = 0;
    // Opens a new batch for the texture cache: levels stamped earlier become purgeable, and levels
    // cached from here on are protected until the next lock.
    ++g_texCacheUseStamp;
    current_texture = TEXTURE_UNKNOWN;
    batch_locked = 0;
    if (!g_d3dExecuteBuffer) return 0;
    D3DEXECUTEBUFFERDESC desc = {};
    desc.dwSize = 20;
    HRESULT r = g_d3dExecuteBuffer->vtbl->Lock(g_d3dExecuteBuffer, &desc);
    if (r != D3D_OK || !desc.lpData) {
        DebugPrintf("Error %s locking D3D Execute buffer.\n", err(r));
        return 0;
    }
    // A reported size of zero is taken as not given, and the size known for the buffer is used
    // instead.
    uint32_t size = desc.dwBufferSize ? desc.dwBufferSize : g_d3dExecuteBufferSize;
    batch_base = g_d3dWritePtr = (uint8_t *)desc.lpData;
    batch_end = batch_base + size;
    // Null means the batch is still in its vertex part; std3D_BeginInstructions ends that part.
    instruction_start = nullptr;
    batch_locked = 1;
    return 1;
}

// Room for n bytes and the closing EXIT.
static int room(size_t n) { return batch_locked && (size_t)(batch_end - g_d3dWritePtr) >= n + 4; }

static void put_header(uint8_t opcode, uint8_t size, uint16_t count)
{
    D3DINSTRUCTION h = {opcode, size, count};
    memcpy(g_d3dWritePtr, &h, 4);
    g_d3dWritePtr += 4;
}

// One STATERENDER instruction of n (type, value) pairs; nothing when it does not fit.
static void put_states(const uint32_t *pairs, int n)
{
    // One pair takes 12 bytes, a 4-byte header and 8 bytes of type and value, so 16 must be left
    // with the EXIT counted.
    if (!room(4 + (size_t)n * 8)) return;
    put_header(D3DOP_STATERENDER, 8, (uint16_t)n);
    memcpy(g_d3dWritePtr, pairs, (size_t)n * 8);
    g_d3dWritePtr += (size_t)n * 8;
}

int std3D_AddVertices(const FlightVertex *vertices, int32_t count)
{
    if (count <= 0) return 1;
    // Counted before the checks, so refused vertices are in the statistic too.
    g_frameVertCount += (uint32_t)count;
    if (g_d3dBufVertCount + count > g_d3dMaxVerts) return 0;
    // A vertex takes 32 bytes. For 100 of them the block is 3200 bytes, and 3224 must be free: 20
    // for PROCESSVERTICES and 4 for EXIT.
    size_t bytes = (size_t)count * 32;
    // The vertex block comes before the instructions: PROCESSVERTICES (20 bytes) must follow.
    if (!batch_locked || instruction_start || !room(bytes + 20)) return 0;
    // The caller may have built the vertices in place at the write pointer; then there is nothing
    // to copy, and only the pointer moves on.
    if (vertices != (const FlightVertex *)g_d3dWritePtr) memcpy(g_d3dWritePtr, vertices, bytes);
    g_d3dWritePtr += bytes;
    g_d3dBufVertCount += count;
    return 1;
}

int std3D_BeginInstructions(void)
{
    if (!room(20)) return 1;
    instruction_start = g_d3dWritePtr;
    put_header(D3DOP_PROCESSVERTICES, 16, 1);
    // The vertex count is fixed in the instruction here, which is why std3D_AddVertices refuses
    // more once instruction_start is set.
    uint32_t element[4] = {2, 0, (uint32_t)g_d3dBufVertCount, 0};  // copy; start 0, destination 0
    memcpy(g_d3dWritePtr, element, 16);
    g_d3dWritePtr += 16;
    return 1;
}

uint32_t std3D_MapZCmpFunc(int32_t mode, int32_t or_equal)
{
    // The mode is matched whole, not bit by bit: 0x10 gives 5, or 7 with or_equal, while a mix
    // such as 0x12 falls through to 0. The or_equal argument matters for 0x2 and 0x10 alone.
    switch (mode) {
        case 0x1:
            return 1;
        case 0x2:
            return or_equal ? 4 : 2;
        case 0x4:
            return 3;
        case 0x8:
            return 4;
        case 0x10:
            return or_equal ? 7 : 5;
        case 0x20:
            return 6;
        case 0x40:
            return 7;
        case 0x80:
            return 8;
        default:
            return 0;
    }
}

// Bit 0x40000 wins over 0x400. Blending switched on by 0x200 alone gives 2, the same value that is
// sent with blending off.
static uint32_t texture_blend(uint32_t word) { return (word & 0x40000) ? 1u : (word & 0x400) ? 4u : 2u; }

void std3D_SetRenderState(uint32_t word)
{
    uint32_t old = g_d3dStateFlags;
    if (word == old) return;
    ++g_frameStateChanges;
    // Each group below is sent when one of its bits differs. Going from 0x1800 to 0x800 leaves
    // 0x1000, so only the depth group is sent, both its states together.
    uint32_t changed = old ^ word;
    if (changed & 0x2000) {
        uint32_t p[] = {D3DRENDERSTATE_TEXTUREADDRESS, (word & 0x2000) ? 3u : 1u};
        put_states(p, 1);
    }
    if (changed & 0x8000) {
        // This bit works in reverse, as does 0x80000 below: setting it turns the state off.
        uint32_t p[] = {D3DRENDERSTATE_MONOENABLE, (word & 0x8000) ? 0u : 1u};
        put_states(p, 1);
    }
    if (changed & 0x80000) {
        uint32_t p[] = {D3DRENDERSTATE_ALPHATESTENABLE, (word & 0x80000) ? 0u : 1u, D3DRENDERSTATE_ALPHAFUNC, 6};
        put_states(p, 2);
    }
    if (changed & 0x40600) {
        // Any one of the three bits turns blending on, so moving from one to another keeps it
        // enabled and resends the factors.
        int blend = (word & 0x40600) != 0;
        uint32_t p[] = {D3DRENDERSTATE_SRCBLEND,         blend ? 5u : 2u,
                        D3DRENDERSTATE_DESTBLEND,        blend ? 6u : 1u,
                        D3DRENDERSTATE_TEXTUREMAPBLEND,  blend ? texture_blend(word) : 2u,
                        D3DRENDERSTATE_ALPHABLENDENABLE, blend ? 1u : 0u};
        put_states(p, 4);
    }
    if (changed & 0x1800) {
        uint32_t zfunc = (word & 0x800) ? std3D_MapZCmpFunc(g_std3DZCmpMode, (word & 0x10000) != 0) : 8u;
        uint32_t p[] = {D3DRENDERSTATE_ZFUNC, zfunc, D3DRENDERSTATE_ZWRITEENABLE, (word & 0x1000) ? 1u : 0u};
        put_states(p, 2);
    }
    if (changed & 0x180) {
        uint32_t p[] = {D3DRENDERSTATE_TEXTUREMAG, (word & 0x80) ? 2u : 1u, D3DRENDERSTATE_TEXTUREMIN,
                        (word & 0x100) ? g_d3dTexFilterLinear : g_d3dTexFilterPoint};
        put_states(p, 2);
    }
    if (changed & 0x40) {
        if (word & 0x40) {
            uint32_t start, end;
            // Render-state values are 32-bit words, so the floats go over as their bit patterns; a
            // numeric cast would turn 1.0 into 1 instead of 0x3F800000.
            memcpy(&start, &fog_start, 4);
            memcpy(&end, &fog_end, 4);
            uint32_t p[] = {D3DRENDERSTATE_FOGENABLE,     1,
                            D3DRENDERSTATE_FOGCOLOR,      (uint32_t)fog_red << 16 | (uint32_t)fog_green << 8 | fog_blue,
                            D3DRENDERSTATE_FOGTABLEMODE,  3,
                            D3DRENDERSTATE_FOGTABLESTART, start,
                            D3DRENDERSTATE_FOGTABLEEND,   end};
            put_states(p, 5);
        } else {
            uint32_t p[] = {D3DRENDERSTATE_FOGENABLE, 0};
            put_states(p, 1);
        }
    }
    g_d3dStateFlags = word;
}

// Splits the list into runs of neighbours with the same preset and texture and writes one TRIANGLE
// instruction per run, after the state and handle it needs. Input sorted by both gives the fewest
// switches. The result is 1 only when every triangle was written.
int std3D_AddTriangles(const FlightTriangle *triangles, int32_t count)
{
    if (count <= 0) return 1;
    g_frameTriCount += (uint32_t)count;
    if (!batch_locked || !instruction_start) return 0;
    int32_t written = 0;
    int ok = 1;
    for (int32_t i = 0; i < count && ok;) {
        int32_t j = i + 1;
        while (j < count && triangles[j].preset == triangles[i].preset && triangles[j].texture == triangles[i].texture)
            ++j;
        std3D_SetRenderState(triangles[i].preset);
        Std3DTextureSurface *texture = triangles[i].texture;
        // The handle is read from the record now, so the level must already be resident for its
        // texture to be used.
        if (texture && texture != current_texture) {
            uint32_t p[] = {D3DRENDERSTATE_TEXTUREHANDLE, texture->texture_handle};
            put_states(p, 1);
            current_texture = texture;
            ++g_frameTexSwitches;
        } else if (!texture && current_texture) {
            uint32_t p[] = {D3DRENDERSTATE_TEXTUREHANDLE, 0};
            put_states(p, 1);
            current_texture = nullptr;
        }
        // A run that does not fit whole is cut; what does not fit is refused, never written past the end.
        int32_t fits = room(4) ? (int32_t)(((size_t)(batch_end - g_d3dWritePtr) - 8) / 8) : 0;
        int32_t n = j - i;
        if (n > fits) n = fits, ok = 0;
        // The header's count has 16 bits. A run of 70000 goes out as 65535 and then 4465; the
        // second pass finds state and texture unchanged and sends neither again.
        if (n > 0xFFFF) n = 0xFFFF;
        if (n <= 0) break;
        put_header(D3DOP_TRIANGLE, 8, (uint16_t)n);
        for (int32_t k = i; k < i + n; ++k) {
            D3DTRIANGLE t = {(WORD)triangles[k].v[0], (WORD)triangles[k].v[1], (WORD)triangles[k].v[2], 0x0700};
            memcpy(g_d3dWritePtr, &t, 8);
            g_d3dWritePtr += 8;
        }
        written += n;
        i += n;
    }
    batch_triangles += written;
    return written == count;
}

int std3D_ExecuteBuffer(void)
{
    if (!batch_locked) return 0;
    // Cleared before anything can fail, so a second call for the same batch returns 0 at once.
    batch_locked = 0;
    if (batch_end - g_d3dWritePtr < 4) return 0;
    // Without instructions the range holds the EXIT alone.
    uint8_t *start = instruction_start ? instruction_start : g_d3dWritePtr;
    put_header(D3DOP_EXIT, 0, 0);
    // The device cannot execute a buffer that is still locked.
    HRESULT r = g_d3dExecuteBuffer->vtbl->Unlock(g_d3dExecuteBuffer);
    if (r != D3D_OK) {
        DebugPrintf("Error %s unlocking D3D Execute buffer.\n", err(r));
        return 0;
    }
    D3DEXECUTEDATA data = {};
    data.dwSize = 48;
    data.dwVertexCount = (DWORD)g_d3dBufVertCount;
    // Offsets count from the buffer's base. After 100 vertices the instructions start at 3200, and
    // the vertex offset stays at the zero set above.
    data.dwInstructionOffset = (DWORD)(start - batch_base);
    data.dwInstructionLength = (DWORD)(g_d3dWritePtr - start);
    g_d3dExecuteBuffer->vtbl->SetExecuteData(g_d3dExecuteBuffer, &data);
    // D3DEXECUTE_UNCLIPPED tells the device that no clipping is needed, so the triangles must
    // already lie within the viewport.
    r = g_d3dDevice->vtbl->Execute(g_d3dDevice, g_d3dExecuteBuffer, g_d3dViewport, D3DEXECUTE_UNCLIPPED);
    if (r != D3D_OK) {
        DebugPrintf("Error %s executing buffer.\n", err(r));
        return 0;
    }
    return 1;
}

// Sends a full set of states through a temporary buffer, in a scene of its own, so it must not run
// between std3D_StartScene and std3D_EndScene. The device must exist. Errors from unlocking and
// from beginning or ending the scene are only logged; the result of Execute decides the return
// value.
int std3D_SetInitialRenderState(void)
{
    D3DEXECUTEBUFFERDESC desc = {20, 1, 0, 4096, nullptr};
    D3DExecBuf *buffer = nullptr;
    HRESULT r = g_d3dDevice->vtbl->CreateExecuteBuffer(g_d3dDevice, &desc, &buffer, nullptr);
    if (r != D3D_OK || !buffer) {
        DebugPrintf("Error %s creating D3D Execute buffer.\n", err(r));
        return 0;
    }
    D3DEXECUTEBUFFERDESC lock = {};
    lock.dwSize = 20;
    r = buffer->vtbl->Lock(buffer, &lock);
    if (r != D3D_OK || !lock.lpData || (lock.dwBufferSize && lock.dwBufferSize < 208)) {
        DebugPrintf("Error %s locking D3D Execute buffer.\n", err(r));
        buffer->vtbl->Release(buffer);
        return 0;
    }
    uint8_t *base = (uint8_t *)lock.lpData;
    memset(base, 0, 4096);
    const uint32_t w = g_std3DCapFlags;
    const int blend = (w & 0x40600) != 0;
    const uint32_t z = g_std3DZBufferEnabled ? 1u : 0u;
    DebugPrintf(z ? "Enabling Z buffer render state.\n" : "Disabling Z buffer render state.\n");
    // Types of the DirectX 5 render-state enumeration, in the order the device expects them.
    const uint32_t states[25][2] = {
        {4, w & 0x1},
        {D3DRENDERSTATE_TEXTUREMAG, (w & 0x80) ? 2u : 1u},
        {D3DRENDERSTATE_TEXTUREMIN, (w & 0x100) ? g_d3dTexFilterLinear : g_d3dTexFilterPoint},
        {31, (w & 0x10) ? 1u : 0u},
        {32, (w & 0x20) ? 1u : 0u},
        {5, 0},
        {6, 0},
        {D3DRENDERSTATE_ALPHABLENDENABLE, blend ? 1u : 0u},
        {D3DRENDERSTATE_TEXTUREMAPBLEND, blend ? texture_blend(w) : 2u},
        {D3DRENDERSTATE_SRCBLEND, blend ? 5u : 2u},
        {D3DRENDERSTATE_DESTBLEND, blend ? 6u : 1u},
        {D3DRENDERSTATE_ALPHATESTENABLE, 1},
        {D3DRENDERSTATE_ALPHAFUNC, 6},
        {33, g_pStd3DCurDevice && g_pStd3DCurDevice->stippled_alpha_only ? 1u : 0u},
        {9, 2},
        {D3DRENDERSTATE_MONOENABLE, (w & 0x8000) ? 0u : 1u},
        {29, (w & 0x4) ? 1u : 0u},
        {D3DRENDERSTATE_FOGENABLE, (w & 0x40) ? 1u : 0u},
        {8, 3},
        {26, (w & 0x2) ? 1u : 0u},
        {2, (w & 0x8) ? 1u : 0u},
        {7, z},
        {D3DRENDERSTATE_ZWRITEENABLE, z},
        {D3DRENDERSTATE_ZFUNC, std3D_MapZCmpFunc(g_std3DZCmpMode, (w & 0x10000) != 0)},
        {22, 1},
    };
    D3DINSTRUCTION h = {D3DOP_STATERENDER, 8, 25};
    memcpy(base, &h, 4);
    memcpy(base + 4, states, sizeof states);
    D3DINSTRUCTION exit_op = {D3DOP_EXIT, 0, 0};
    memcpy(base + 4 + sizeof states, &exit_op, 4);
    // 4 bytes of header, 25 pairs of 8 bytes and 4 bytes of EXIT make 208, the same figure the
    // lock check above asks for.
    const uint32_t length = 4 + (uint32_t)sizeof states + 4;
    static_assert(4 + sizeof states + 4 == 208, "the initial state is 208 bytes");
    r = buffer->vtbl->Unlock(buffer);
    if (r != D3D_OK) DebugPrintf("Error %s unlocking D3D Execute buffer.\n", err(r));
    D3DEXECUTEDATA data = {};
    data.dwSize = 48;
    data.dwInstructionLength = length;
    buffer->vtbl->SetExecuteData(buffer, &data);
    r = g_d3dDevice->vtbl->BeginScene(g_d3dDevice);
    if (r != D3D_OK) DebugPrintf("Error %s beginning scene.\n", err(r));
    HRESULT sent = g_d3dDevice->vtbl->Execute(g_d3dDevice, buffer, g_d3dViewport, D3DEXECUTE_UNCLIPPED);
    if (sent != D3D_OK) DebugPrintf("Error %s executing buffer.\n", err(sent));
    r = g_d3dDevice->vtbl->EndScene(g_d3dDevice);
    if (r != D3D_OK) DebugPrintf("Error %s ending scene.\n", err(r));
    uint32_t left = buffer->vtbl->Release(buffer);
    if (left) DebugPrintf("DX object not released properly, refcount: %d\n", (int)left);
    if (sent != D3D_OK) return 0;
    // Set only after the states were executed, so that std3D_SetRenderState starts from what the
    // device holds.
    g_d3dStateFlags = w;
    DebugPrintf("Initial render state set.\n");
    return 1;
}

int std3D_ClearZBuffer(void)
{
    DDSurface *z = g_std3DZBufferSurface;
    if (!z) return 0;
    const Std3DViewportRect *v = &g_std3DViewportRect;
    // The blit takes edges, not sizes: y 40 with height 400 gives a bottom of 440.
    RECT rect = {v->x, v->y, v->x + v->width, v->y + v->height};
    DDBLTFX fx = {};
    fx.dwSize = 100;
    // The fill must be the value that any drawn depth can beat. Mode 16 maps to a greater-than
    // compare and starts from 0; the others start from the largest 16-bit value.
    fx.dwFillColor = g_std3DZCmpMode == 16 ? 0u : 0xFFFFu;
    HRESULT r;
    while ((r = z->vtbl->Blt(z, &rect, nullptr, nullptr, DDBLT_DEPTHFILL | DDBLT_WAIT, &fx)) == DDERR_SURFACELOST) {
        // A lost surface is restored and the fill repeated. If the restore fails, r still holds
        // DDERR_SURFACELOST and the error path below reports it.
        if (z->vtbl->Restore(z) != DD_OK) break;
    }
    if (r != DD_OK) {
        DebugPrintf("Error %s clearing zbuffer.\n", err(r));
        return 0;
    }
    return 1;
}

void std3D_BuildViewportQuad(const Std3DViewportRect *rect)
{
    // Just stores the rectangle that std3D_ClearZBuffer uses; a null argument keeps the previous
    // one.
    if (rect) g_std3DViewportRect = *rect;
}
