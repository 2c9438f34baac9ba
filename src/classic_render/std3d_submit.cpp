// The std3D submission layer: scenes, the batch built as lock, vertices, instructions, triangles
// and execute, and the two back ends behind it.
#include <stdlib.h>
#include <string.h>

#include "classic_render/render_scene_faces.h"
#include "classic_render/std3d.h"
#include "host/runtime/debug.h"
#include "legacy_api/d3d.h"
#include "legacy_api/ddraw.h"

static Std3DDevice default_device = {1, 0, 512, 65536, 0, 0};
Std3DDevice *g_pStd3DCurDevice = &default_device;
uint32_t g_frameVertCount, g_frameTriCount, g_frameTexSwitches, g_frameStateChanges, g_frameBytesCached,
    g_frameBytesPurged;
uint8_t g_bTexCreateFailed, g_bTexCacheOverflow;
int32_t g_std3DZCmpMode = 2;
uint32_t g_d3dStateFlags;

static const Std3DBackend *backend;

// The batch being built: its vertex block, triangles and runs.
enum { BATCH_VERTS = 512, BATCH_TRIS = 1024 };
static FlightVertex batch_vertices[BATCH_VERTS];
static FlightTriangle batch_triangles[BATCH_TRIS];
static Std3DRun batch_runs[BATCH_TRIS];
static int32_t batch_vertex_count, batch_triangle_count, batch_run_count, batch_open;

void std3D_SetBackend(const Std3DBackend *b) { backend = b; }

static int32_t max_batch_vertices(void)
{
    int32_t m = g_pStd3DCurDevice ? g_pStd3DCurDevice->max_vertex_count : 0;
    return (m >= 1 && m <= BATCH_VERTS) ? m : BATCH_VERTS;
}

int std3D_StartScene(void)
{
    int ok = backend && backend->begin_scene ? backend->begin_scene() : 1;
    if (!ok) {
        DebugPrintf("Error %s beginning scene.\n", "D3DERR_SCENE_IN_SCENE");
        return 0;
    }
    g_frameVertCount = g_frameTriCount = g_frameTexSwitches = g_frameStateChanges = 0;
    g_frameBytesCached = g_frameBytesPurged = 0;
    g_bTexCreateFailed = g_bTexCacheOverflow = 0;
    return 1;
}

int std3D_EndScene(void)
{
    int ok = backend && backend->end_scene ? backend->end_scene() : 1;
    if (!ok) DebugPrintf("Error %s ending scene.\n", "D3DERR_SCENE_NOT_IN_SCENE");
    return ok;
}

int std3D_LockExecuteBuffer(void)
{
    batch_vertex_count = batch_triangle_count = batch_run_count = 0;
    batch_open = 1;
    return 1;
}

int std3D_AddVertices(const FlightVertex *vertices, int32_t count)
{
    if (count <= 0) return 1;
    g_frameVertCount += (uint32_t)count;
    if (batch_vertex_count + count > max_batch_vertices()) return 0;
    memcpy(&batch_vertices[batch_vertex_count], vertices, (size_t)count * sizeof *vertices);
    batch_vertex_count += count;
    return 1;
}

int std3D_BeginInstructions(void) { return 1; }

int std3D_AddTriangles(const FlightTriangle *triangles, int32_t count)
{
    if (count <= 0) return 1;
    g_frameTriCount += (uint32_t)count;
    // A batch holds at most BATCH_TRIS triangles; the rest are refused.
    if (count > BATCH_TRIS - batch_triangle_count) count = BATCH_TRIS - batch_triangle_count;
    int32_t i = 0;
    while (i < count) {
        int32_t j = i + 1;
        while (j < count && triangles[j].preset == triangles[i].preset && triangles[j].texture == triangles[i].texture)
            ++j;
        Std3DRun *run = &batch_runs[batch_run_count++];
        run->preset = triangles[i].preset;
        run->texture = triangles[i].texture;
        run->first = batch_triangle_count + i;
        run->count = j - i;
        i = j;
    }
    memcpy(&batch_triangles[batch_triangle_count], triangles, (size_t)count * sizeof *triangles);
    batch_triangle_count += count;
    return 1;
}

int std3D_ExecuteBuffer(void)
{
    if (!batch_open) return 0;
    batch_open = 0;
    if (!backend || !backend->execute) return 1;
    int ok = backend->execute(batch_vertices, batch_vertex_count, batch_triangles, batch_runs, batch_run_count);
    if (!ok) DebugPrintf("Error %s executing buffer.\n", "D3DERR_EXECUTE_FAILED");
    return ok;
}

int std3D_ClearZBuffer(void)
{
    int ok = backend && backend->clear_z ? backend->clear_z() : 1;
    if (!ok) DebugPrintf("Error %s clearing zbuffer.\n", "DDERR_GENERIC");
    return ok;
}

// A level that cannot be made resident is noted in the statistics.
void std3D_AddToTextureCache(Std3DTextureSurface *surface)
{
    if (!surface) return;
    if (!surface->in_texture_cache) g_frameBytesCached += (uint32_t)(surface->width * surface->height * 2);
    surface->in_texture_cache = 1;
    if (backend && backend->make_resident && !backend->make_resident(surface)) g_bTexCreateFailed = 1;
}

// ---- The recording back end -----------------------------------------------------------------

static FlightVertex recorded_vertices[STD3D_RECORD_VERTICES];
Std3DRecording g_std3DRecording = {0, 0, 0, 0, 0, 0, 0, {}, {}, recorded_vertices};

void std3D_ResetRecording(void)
{
    memset(&g_std3DRecording, 0, sizeof g_std3DRecording);
    g_std3DRecording.vertices = recorded_vertices;
}

static int record_begin(void) { return ++g_std3DRecording.begin_scenes, 1; }
static int record_end(void) { return ++g_std3DRecording.end_scenes, 1; }
static int record_clear(void) { return ++g_std3DRecording.z_clears, 1; }
static int record_resident(Std3DTextureSurface *) { return ++g_std3DRecording.residents, 1; }

static int record_execute(const FlightVertex *vertices, int32_t vertex_count, const FlightTriangle *triangles,
                          const Std3DRun *runs, int32_t run_count)
{
    Std3DRecording *r = &g_std3DRecording;
    if (r->submission_count == STD3D_RECORD_SUBMISSIONS) return 1;
    Std3DRecordedSubmission *s = &r->submissions[r->submission_count++];
    s->vertex_count = vertex_count;
    s->triangle_count = 0;
    for (int32_t i = 0; i < run_count; ++i) s->triangle_count += runs[i].count;
    s->first_run = r->run_count;
    s->run_count = 0;
    for (int32_t i = 0; i < run_count && r->run_count < STD3D_RECORD_RUNS; ++i, ++s->run_count)
        r->runs[r->run_count++] = runs[i];
    s->first_vertex = -1;
    if (r->vertex_count + vertex_count <= STD3D_RECORD_VERTICES) {
        s->first_vertex = r->vertex_count;
        memcpy(&r->vertices[r->vertex_count], vertices, (size_t)vertex_count * sizeof *vertices);
        r->vertex_count += vertex_count;
    }
    (void)triangles;
    return 1;
}

const Std3DBackend g_std3DRecordingBackend = {record_begin, record_end, record_clear, record_resident, record_execute};

// ---- The emulated Direct3D device -----------------------------------------------------------

static DDDevice *dev_ddraw;
static D3DDevice *dev_device;
static D3DViewport *dev_viewport;
static D3DExecBuf *dev_exec;
static uint32_t dev_exec_size;
// The state word and texture the device holds.
static uint32_t dev_state;
static uint32_t dev_texture;
static int dev_state_known;

// Writes one STATERENDER instruction of `count` (type, value) pairs.
static uint8_t *put_states(uint8_t *at, const uint32_t *pairs, int count)
{
    D3DINSTRUCTION h = {D3DOP_STATERENDER, sizeof(D3DSTATE), (WORD)count};
    memcpy(at, &h, sizeof h);
    memcpy(at + sizeof h, pairs, (size_t)count * 8);
    return at + sizeof h + (size_t)count * 8;
}

static uint32_t zfunc(uint32_t word)
{
    if (!(word & 0x800)) return 8;
    int or_equal = (word & 0x10000) != 0;
    return g_std3DZCmpMode == 2 ? (or_equal ? 4 : 2) : (or_equal ? 7 : 5);
}

// The render-state groups whose bits changed, in the device's fixed order.
static uint8_t *put_state_word(uint8_t *at, uint32_t word, int all)
{
    uint32_t changed = all ? 0xFFFFFFFFu : dev_state ^ word;
    if (!changed) return at;
    ++g_frameStateChanges;
    if (changed & 0x2000) {
        uint32_t p[] = {D3DRENDERSTATE_TEXTUREADDRESS, (word & 0x2000) ? 3u : 1u};
        at = put_states(at, p, 1);
    }
    if (changed & 0x8000) {
        uint32_t p[] = {D3DRENDERSTATE_MONOENABLE, (word & 0x8000) ? 0u : 1u};
        at = put_states(at, p, 1);
    }
    if (changed & 0x80000) {
        uint32_t p[] = {D3DRENDERSTATE_ALPHATESTENABLE, (word & 0x80000) ? 0u : 1u, D3DRENDERSTATE_ALPHAFUNC, 6};
        at = put_states(at, p, 2);
    }
    if (changed & 0x40600) {
        int blend = (word & 0x40600) != 0;
        uint32_t tb = (word & 0x40000) ? 1u : (word & 0x400) ? 4u : 2u;
        uint32_t p[] = {
            D3DRENDERSTATE_SRCBLEND,        blend ? 5u : 2u, D3DRENDERSTATE_DESTBLEND,        blend ? 6u : 1u,
            D3DRENDERSTATE_TEXTUREMAPBLEND, blend ? tb : 2u, D3DRENDERSTATE_ALPHABLENDENABLE, blend ? 1u : 0u};
        at = put_states(at, p, 4);
    }
    if (changed & 0x1800) {
        uint32_t p[] = {D3DRENDERSTATE_ZFUNC, zfunc(word), D3DRENDERSTATE_ZWRITEENABLE, (word & 0x1000) ? 1u : 0u};
        at = put_states(at, p, 2);
    }
    if (changed & 0x180) {
        uint32_t p[] = {D3DRENDERSTATE_TEXTUREMAG, (word & 0x80) ? 2u : 1u, D3DRENDERSTATE_TEXTUREMIN,
                        (word & 0x100) ? 2u : 1u};
        at = put_states(at, p, 2);
    }
    if (changed & 0x40) {
        uint32_t p[] = {D3DRENDERSTATE_FOGENABLE, (word & 0x40) ? 1u : 0u};
        at = put_states(at, p, 1);
    }
    dev_state = g_d3dStateFlags = word;
    return at;
}

static int device_begin(void) { return dev_device->vtbl->BeginScene(dev_device) == D3D_OK; }
static int device_end(void) { return dev_device->vtbl->EndScene(dev_device) == D3D_OK; }

static int device_clear(void)
{
    D3DRECT r = {(LONG)dev_viewport->x, (LONG)dev_viewport->y, (LONG)(dev_viewport->x + dev_viewport->width),
                 (LONG)(dev_viewport->y + dev_viewport->height)};
    float z = g_std3DZCmpMode == 2 ? 1.0f : 0.0f;
    return dev_viewport->vtbl->Clear2(dev_viewport, 1, &r, D3DCLEAR_ZBUFFER, 0, z, 0) == D3D_OK;
}

static void release_device_copy(Std3DTextureSurface *s)
{
    if (s->device_texture) ((D3DTexture *)s->device_texture)->vtbl->Release((D3DTexture *)s->device_texture);
    if (s->device_surface) ((DDSurface *)s->device_surface)->vtbl->Release((DDSurface *)s->device_surface);
    s->device_texture = s->device_surface = nullptr;
    s->device_handle = 0;
}

// The device's copy of a level: a DirectDraw surface of the level's format with its texels.
static int device_resident(Std3DTextureSurface *s)
{
    if (s->device_handle) return 1;
    if (s->width <= 0 || s->height <= 0 || !s->pixels16) return 0;
    static const DDPIXELFORMAT formats[] = {
        {32, DDPF_RGB, 0, 16, 0xF800, 0x07E0, 0x001F, 0},
        {32, DDPF_RGB | DDPF_ALPHAPIXELS, 0, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
        {32, DDPF_RGB | DDPF_ALPHAPIXELS, 0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
    };
    DDSURFACEDESC desc = {};
    desc.dwSize = KELVO_DDSURFACEDESC_SIZE;
    desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = (DWORD)s->width;
    desc.dwHeight = (DWORD)s->height;
    desc.ddpfPixelFormat = formats[(s->format >= 0 && s->format <= 2) ? s->format : 0];
    DDSurface *surface = nullptr;
    if (dev_ddraw->vtbl->CreateSurface(dev_ddraw, &desc, &surface, nullptr) != DD_OK || !surface) return 0;
    s->device_surface = surface;
    DDSURFACEDESC lock = {};
    if (surface->vtbl->Lock(surface, nullptr, &lock, 0, nullptr) != DD_OK) return release_device_copy(s), 0;
    for (int32_t y = 0; y < s->height; ++y)
        memcpy((uint8_t *)lock.lpSurface + (size_t)y * lock.lPitch, &s->pixels16[(size_t)y * s->width],
               (size_t)s->width * 2);
    surface->vtbl->Unlock(surface, nullptr);
    D3DTexture *texture = nullptr;
    if (surface->vtbl->QueryInterface(surface, &IID_IDirect3DTexture, (void **)&texture) != DD_OK || !texture)
        return release_device_copy(s), 0;
    s->device_texture = texture;
    DWORD handle = 0;
    if (texture->vtbl->Load(texture, texture) != D3D_OK ||
        texture->vtbl->GetHandle(texture, dev_device, &handle) != D3D_OK || !handle)
        return release_device_copy(s), 0;
    s->device_handle = handle;
    return 1;
}

static int device_execute(const FlightVertex *vertices, int32_t vertex_count, const FlightTriangle *triangles,
                          const Std3DRun *runs, int32_t run_count)
{
    D3DEXECUTEBUFFERDESC lock = {};
    lock.dwSize = sizeof lock;
    if (dev_exec->vtbl->Lock(dev_exec, &lock) != D3D_OK) return 0;
    uint8_t *base = (uint8_t *)lock.lpData, *at = base;
    // Worst case per run: all seven state groups (13 states, 7 headers), a texture change and the
    // triangle header.
    size_t need = (size_t)vertex_count * 32 + 20 + 4;
    for (int32_t i = 0; i < run_count; ++i) need += 160 + (size_t)runs[i].count * 8;
    if (need > dev_exec_size) {
        dev_exec->vtbl->Unlock(dev_exec);
        return 0;
    }
    memcpy(at, vertices, (size_t)vertex_count * 32);
    at += (size_t)vertex_count * 32;
    uint8_t *instructions = at;
    D3DINSTRUCTION pv = {D3DOP_PROCESSVERTICES, 16, 1};
    uint32_t element[4] = {2, 0, (uint32_t)vertex_count, 0};
    memcpy(at, &pv, 4);
    memcpy(at + 4, element, 16);
    at += 20;
    // The current texture is unknown after each lock.
    dev_texture = 0xFFFFFFFFu;
    for (int32_t i = 0; i < run_count; ++i) {
        const Std3DRun *run = &runs[i];
        at = put_state_word(at, run->preset, !dev_state_known);
        dev_state_known = 1;
        uint32_t handle = run->texture ? run->texture->device_handle : 0;
        if (run->texture && !handle && device_resident(run->texture)) handle = run->texture->device_handle;
        if (handle != dev_texture) {
            uint32_t p[] = {D3DRENDERSTATE_TEXTUREHANDLE, handle};
            at = put_states(at, p, 1);
            if (handle) ++g_frameTexSwitches;
            dev_texture = handle;
        }
        D3DINSTRUCTION tri = {D3DOP_TRIANGLE, sizeof(D3DTRIANGLE), (WORD)run->count};
        memcpy(at, &tri, 4);
        at += 4;
        for (int32_t k = 0; k < run->count; ++k) {
            const FlightTriangle *t = &triangles[run->first + k];
            D3DTRIANGLE e = {(WORD)t->v[0], (WORD)t->v[1], (WORD)t->v[2], 0x0700};
            memcpy(at, &e, 8);
            at += 8;
        }
    }
    D3DINSTRUCTION exit_op = {D3DOP_EXIT, 0, 0};
    memcpy(at, &exit_op, 4);
    at += 4;
    if (dev_exec->vtbl->Unlock(dev_exec) != D3D_OK) return 0;
    D3DEXECUTEDATA data = {};
    data.dwSize = sizeof data;
    data.dwVertexCount = (DWORD)vertex_count;
    data.dwInstructionOffset = (DWORD)(instructions - base);
    data.dwInstructionLength = (DWORD)(at - instructions);
    dev_exec->vtbl->SetExecuteData(dev_exec, &data);
    return dev_device->vtbl->Execute(dev_device, dev_exec, dev_viewport, 2) == D3D_OK;
}

static const Std3DBackend device_backend = {device_begin, device_end, device_clear, device_resident, device_execute};

int std3D_OpenDevice(DDDevice *direct_draw, D3DDevice *device, D3DViewport *viewport)
{
    if (!direct_draw || !device || !viewport) return 0;
    D3DDEVICEDESC hw = {}, sw = {};
    hw.dwSize = sw.dwSize = sizeof hw;
    device->vtbl->GetCaps(device, &hw, &sw);
    uint32_t size = hw.dwMaxBufferSize ? hw.dwMaxBufferSize : 65536;
    D3DEXECUTEBUFFERDESC desc = {sizeof desc, 1, 0, size, nullptr};
    D3DExecBuf *exec = nullptr;
    if (device->vtbl->CreateExecuteBuffer(device, &desc, &exec, nullptr) != D3D_OK || !exec) return 0;
    dev_ddraw = direct_draw;
    dev_device = device;
    dev_viewport = viewport;
    dev_exec = exec;
    dev_exec_size = size;
    default_device.max_vertex_count =
        (hw.dwMaxVertexCount >= 1 && hw.dwMaxVertexCount <= 512) ? (int32_t)hw.dwMaxVertexCount : 512;
    default_device.max_exec_buffer_size = (int32_t)size;
    g_pStd3DCurDevice = &default_device;
    // What the device holds is unknown until the first run sends every group.
    dev_state_known = 0;
    std3D_SetBackend(&device_backend);
    return 1;
}

void std3D_ReleaseDeviceCopy(Std3DTextureSurface *surface)
{
    if (surface) release_device_copy(surface);
}

void std3D_CloseDevice(void)
{
    if (dev_exec) dev_exec->vtbl->Release(dev_exec);
    dev_exec = nullptr;
    dev_device = nullptr;
    dev_viewport = nullptr;
    dev_ddraw = nullptr;
    if (backend == &device_backend) backend = nullptr;
}
