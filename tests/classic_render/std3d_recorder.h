// A recording stand-in for the Direct3D side of the emulated DirectX: DirectDraw surfaces and
// palettes stay the emulation's own CPU objects, while the Direct3D object, device and textures
// are small records that need no GPU. Every executed buffer is decoded into submissions and runs
// (the render-state word rebuilt from the states, the texture handle), and the stand-in can offer
// devices and formats the emulation never does and refuse video memory on request.
#pragma once

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_faces.h"
#include "classic_render/renderer.h"
#include "classic_render/std3d.h"
#include "legacy_api/d3d.h"
#include "legacy_api/ddraw.h"

enum { STD3D_RECORD_SUBMISSIONS = 256, STD3D_RECORD_RUNS = 4096, STD3D_RECORD_VERTICES = 8192 };

struct Std3DRecordedRun {
    uint32_t word;    // rebuilt from the device states (bits the states carry)
    uint32_t handle;  // texture handle, 0 untextured
    int32_t first, count;
};
struct Std3DRecordedSubmission {
    int32_t vertex_count, triangle_count;
    int32_t first_run, run_count;
    int32_t first_vertex;  // into the recorded vertices; -1 when they no longer fitted
};
struct Std3DRecording {
    int32_t begin_scenes, end_scenes, z_clears, residents;
    int32_t submission_count, run_count, vertex_count;
    Std3DRecordedSubmission submissions[STD3D_RECORD_SUBMISSIONS];
    Std3DRecordedRun runs[STD3D_RECORD_RUNS];
    FlightVertex vertices[STD3D_RECORD_VERTICES];
};
// The last executed instruction stream.
inline std::vector<uint8_t> g_std3DLastInstructions;

// What the stand-in offers and refuses.
struct Std3DRecorderSetup {
    std::vector<D3DDEVICEDESC> devices;      // empty: the emulation's one HAL device
    std::vector<DDPIXELFORMAT> formats;      // empty: the emulation's four formats
    int32_t fail_video_creates = 0;          // video-memory surfaces refused with out-of-memory
    int32_t fail_source_creates_after = -1;  // system-memory texture surfaces allowed before a failure
    int32_t fail_initial_execute = 0;
    int32_t enumerated_devices = 0, enumerated_formats = 0;  // what the enumerations offered
};

inline Std3DRecording g_std3DRecording;
inline Std3DRecorderSetup g_std3DRecorderSetup;

inline void std3D_ResetRecording(void) { memset(&g_std3DRecording, 0, sizeof g_std3DRecording); }

namespace std3d_recorder {

inline uint32_t states[64];
inline uint32_t next_handle = 1;
inline DDSurfaceVtbl surface_vtbl;
inline DDDeviceVtbl dd_vtbl;
inline D3DVtbl d3d_vtbl;
inline D3DDeviceVtbl device_vtbl;
inline D3DTextureVtbl texture_vtbl;

inline uint32_t rebuild_word(const uint32_t *s)
{
    uint32_t w = 0;
    if (s[D3DRENDERSTATE_TEXTUREADDRESS] == 3) w |= 0x2000;
    if (s[D3DRENDERSTATE_MONOENABLE] == 0) w |= 0x8000;
    if (s[D3DRENDERSTATE_ALPHATESTENABLE] == 0) w |= 0x80000;
    if (s[D3DRENDERSTATE_ALPHABLENDENABLE]) {
        uint32_t tb = s[D3DRENDERSTATE_TEXTUREMAPBLEND];
        w |= tb == 1 ? 0x40000u : tb == 4 ? 0x400u : 0x200u;
    }
    uint32_t z = s[D3DRENDERSTATE_ZFUNC];
    if (z != 8) w |= 0x800u | ((z == 4 || z == 7) ? 0x10000u : 0u);
    if (s[D3DRENDERSTATE_ZWRITEENABLE]) w |= 0x1000;
    if (s[D3DRENDERSTATE_TEXTUREMAG] == 2) w |= 0x80;
    if (s[D3DRENDERSTATE_TEXTUREMIN] == g_d3dTexFilterLinear && g_d3dTexFilterLinear != g_d3dTexFilterPoint) w |= 0x100;
    if (s[D3DRENDERSTATE_FOGENABLE]) w |= 0x40;
    return w;
}

inline void decode(const uint8_t *at, const uint8_t *end, int32_t first_vertex_index)
{
    Std3DRecording &r = g_std3DRecording;
    Std3DRecordedSubmission *sub =
        r.submission_count < STD3D_RECORD_SUBMISSIONS ? &r.submissions[r.submission_count] : nullptr;
    int32_t triangles = 0;
    while (at + 4 <= end) {
        D3DINSTRUCTION h;
        memcpy(&h, at, 4);
        at += 4;
        if (h.bOpcode == D3DOP_EXIT) break;
        if (h.bOpcode == D3DOP_STATERENDER) {
            for (int i = 0; i < h.wCount; ++i) {
                uint32_t p[2];
                memcpy(p, at + 8 * i, 8);
                if (p[0] < 64) states[p[0]] = p[1];
            }
        } else if (h.bOpcode == D3DOP_TRIANGLE && sub && r.run_count < STD3D_RECORD_RUNS) {
            Std3DRecordedRun *run = &r.runs[r.run_count++];
            run->word = rebuild_word(states);
            run->handle = states[D3DRENDERSTATE_TEXTUREHANDLE];
            run->first = triangles;
            run->count = h.wCount;
            ++sub->run_count;
            triangles += h.wCount;
        }
        at += (size_t)h.bSize * h.wCount;
    }
    (void)first_vertex_index;
    if (sub) sub->triangle_count = triangles;
}

inline HRESULT device_execute(D3DDevice *, D3DExecBuf *buffer, D3DViewport *, DWORD)
{
    Std3DRecording &r = g_std3DRecording;
    if (!buffer || !buffer->data) return DDERR_INVALIDPARAMS;
    if (buffer->vertex_count == 0 && buffer->instruction_length == 208 && g_std3DRecorderSetup.fail_initial_execute)
        return D3DERR_EXECUTE_FAILED;
    const uint8_t *ins = buffer->data + buffer->instruction_offset;
    g_std3DLastInstructions.assign(ins, ins + buffer->instruction_length);
    if (r.submission_count >= STD3D_RECORD_SUBMISSIONS) return D3D_OK;
    Std3DRecordedSubmission *sub = &r.submissions[r.submission_count];
    memset(sub, 0, sizeof *sub);
    sub->vertex_count = (int32_t)buffer->vertex_count;
    sub->first_run = r.run_count;
    sub->first_vertex = -1;
    if (r.vertex_count + (int32_t)buffer->vertex_count <= STD3D_RECORD_VERTICES) {
        sub->first_vertex = r.vertex_count;
        memcpy(&r.vertices[r.vertex_count], buffer->data, (size_t)buffer->vertex_count * 32);
        r.vertex_count += (int32_t)buffer->vertex_count;
    }
    decode(ins, ins + buffer->instruction_length, sub->first_vertex);
    ++r.submission_count;
    return D3D_OK;
}

inline HRESULT begin_scene(D3DDevice *) { return ++g_std3DRecording.begin_scenes, D3D_OK; }
inline HRESULT end_scene(D3DDevice *) { return ++g_std3DRecording.end_scenes, D3D_OK; }
inline HRESULT add_viewport(D3DDevice *self, D3DViewport *vp) { return self->viewport = vp, D3D_OK; }
inline HRESULT delete_viewport(D3DDevice *self, D3DViewport *) { return self->viewport = nullptr, D3D_OK; }
inline uint32_t device_release(D3DDevice *self)
{
    uint32_t left = --self->ref_count;
    if (!left) free(self);
    return left;
}

inline HRESULT enum_formats(D3DDevice *self, LPD3DENUMTEXTUREFORMATSCALLBACK cb, void *context)
{
    Std3DRecorderSetup &s = g_std3DRecorderSetup;
    if (s.formats.empty()) return g_d3dDeviceVtbl.EnumTextureFormats(self, cb, context);
    for (const DDPIXELFORMAT &f : s.formats) {
        DDSURFACEDESC desc = {};
        desc.dwSize = KELVO_DDSURFACEDESC_SIZE;
        desc.dwFlags = DDSD_CAPS | DDSD_PIXELFORMAT;
        desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
        desc.ddpfPixelFormat = f;
        ++s.enumerated_formats;
        if (cb(&desc, context) == 0) break;
    }
    return D3D_OK;
}

inline uint32_t texture_release(D3DTexture *self)
{
    uint32_t left = --self->ref_count;
    if (!left) free(self);
    return left;
}
inline HRESULT texture_get_handle(D3DTexture *self, D3DDevice *, DWORD *out)
{
    self->handle = next_handle++;
    *out = self->handle;
    return D3D_OK;
}
inline HRESULT texture_load(D3DTexture *, D3DTexture *) { return ++g_std3DRecording.residents, D3D_OK; }

inline HRESULT surface_query(DDSurface *self, REFIID iid, void **out)
{
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (iid && !memcmp(iid, &IID_IDirect3DTexture, sizeof(GUID))) {
        D3DTexture *t = (D3DTexture *)calloc(1, sizeof(D3DTexture));
        t->vtbl = &texture_vtbl;
        t->ref_count = 1;
        t->source = self;
        *out = t;
        return DD_OK;
    }
    // Any device GUID gives a recording device drawing into this surface.
    D3DDevice *d = (D3DDevice *)calloc(1, sizeof(D3DDevice));
    d->vtbl = &device_vtbl;
    d->ref_count = 1;
    d->target = self;
    *out = d;
    return DD_OK;
}

inline HRESULT create_surface(DDDevice *self, const DDSURFACEDESC *desc, DDSurface **out, void *outer)
{
    Std3DRecorderSetup &s = g_std3DRecorderSetup;
    uint32_t caps = desc ? desc->ddsCaps.dwCaps : 0;
    if ((caps & DDSCAPS_TEXTURE) && (caps & DDSCAPS_VIDEOMEMORY) && s.fail_video_creates > 0) {
        --s.fail_video_creates;
        return DDERR_OUTOFVIDEOMEMORY;
    }
    if ((caps & DDSCAPS_TEXTURE) && (caps & DDSCAPS_SYSTEMMEMORY) && s.fail_source_creates_after >= 0 &&
        s.fail_source_creates_after-- == 0)
        return DDERR_OUTOFMEMORY;
    HRESULT r = g_ddDeviceVtbl.CreateSurface(self, desc, out, outer);
    for (DDSurface *level = r == DD_OK ? *out : nullptr; level; level = level->next) level->vtbl = &surface_vtbl;
    return r;
}

inline HRESULT enum_devices(D3D *, LPD3DENUMDEVICESCALLBACK cb, void *context);

inline HRESULT dd_query(DDDevice *self, REFIID iid, void **out)
{
    if (iid && !memcmp(iid, &IID_IDirect3D, sizeof(GUID))) {
        D3D *d3d = D3DCompat_CreateD3D(self);
        d3d->vtbl = &d3d_vtbl;
        *out = d3d;
        return DD_OK;
    }
    self->ref_count++;
    *out = self;
    return DD_OK;
}

inline HRESULT enum_devices(D3D *self, LPD3DENUMDEVICESCALLBACK cb, void *context)
{
    Std3DRecorderSetup &s = g_std3DRecorderSetup;
    if (s.devices.empty()) return g_d3dVtbl.EnumDevices(self, cb, context);
    GUID guid = IID_IDirect3DHALDevice;
    char description[] = "Recorded device", name[] = "Recorder";
    for (D3DDEVICEDESC &d : s.devices) {
        ++s.enumerated_devices;
        if (cb(&guid, description, name, &d, &d, context) == 0) break;
    }
    return D3D_OK;
}

inline void install_tables(void)
{
    surface_vtbl = g_ddSurfaceVtbl;
    surface_vtbl.QueryInterface = surface_query;
    dd_vtbl = g_ddDeviceVtbl;
    dd_vtbl.QueryInterface = dd_query;
    dd_vtbl.CreateSurface = create_surface;
    d3d_vtbl = g_d3dVtbl;
    d3d_vtbl.EnumDevices = enum_devices;
    device_vtbl = g_d3dDeviceVtbl;
    device_vtbl.Release = device_release;
    device_vtbl.Execute = device_execute;
    device_vtbl.AddViewport = add_viewport;
    device_vtbl.DeleteViewport = delete_viewport;
    device_vtbl.EnumTextureFormats = enum_formats;
    device_vtbl.BeginScene = begin_scene;
    device_vtbl.EndScene = end_scene;
    texture_vtbl = g_d3dTextureVtbl;
    texture_vtbl.Release = texture_release;
    texture_vtbl.GetHandle = texture_get_handle;
    texture_vtbl.Load = texture_load;
}

}  // namespace std3d_recorder

// The emulation's HAL device description, as its enumeration offers it: the base the tests vary.
inline HRESULT Std3DRecorder_KeepDesc(GUID *, char *, char *, D3DDEVICEDESC *hardware, D3DDEVICEDESC *, void *out)
{
    *(D3DDEVICEDESC *)out = *hardware;
    return 0;
}
inline D3DDEVICEDESC Std3DRecorder_HalDesc(void)
{
    D3DDEVICEDESC desc = {};
    g_d3dVtbl.EnumDevices(nullptr, Std3DRecorder_KeepDesc, &desc);
    return desc;
}

// A DirectDraw object and a render surface of the stand-in; std3D opened on them (Z-buffer
// included) when open is set. Std3DRecorder_Close undoes it.
struct Std3DRecorderWorld {
    DDDevice *dd = nullptr;
    DDSurface *target = nullptr;
};

inline int Std3DRecorder_Open(Std3DRecorderWorld *w, int32_t width, int32_t height, int open)
{
    Renderer_ResetSettings();
    std3D_ResetFrameStatistics();
    memset(std3d_recorder::states, 0, sizeof std3d_recorder::states);  // a new device holds no states yet
    std3d_recorder::install_tables();
    if (DirectDrawCreate(nullptr, &w->dd, nullptr) != DD_OK) return 0;
    w->dd->vtbl = &std3d_recorder::dd_vtbl;
    w->dd->vtbl->SetDisplayMode(w->dd, (DWORD)width, (DWORD)height, 16, 0, 0);
    DDSURFACEDESC desc = {};
    desc.dwSize = KELVO_DDSURFACEDESC_SIZE;
    desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = (DWORD)width;
    desc.dwHeight = (DWORD)height;
    if (w->dd->vtbl->CreateSurface(w->dd, &desc, &w->target, nullptr) != DD_OK) return 0;
    if (!open) return 1;
    Renderer_InitD3DDevice(w->dd, w->target);
    std3D_ResetRecording();
    return g_useHardware3D;
}

inline void Std3DRecorder_Close(Std3DRecorderWorld *w)
{
    if (g_std3DDeviceOpen) std3D_Close(1);
    if (g_std3DStartupDone) std3D_Shutdown();
    if (w->target) w->target->vtbl->Release(w->target);
    if (w->dd) w->dd->vtbl->Release(w->dd);
    w->target = nullptr;
    w->dd = nullptr;
    g_std3DRecorderSetup = Std3DRecorderSetup();
    // The open device set the hardware path and its quality; a later software-path case of the
    // same process (the flight map's boxes and labels) would otherwise run the hardware passes.
    Renderer_ResetSettings();
}

// A level record of w x h in 565 that the cache can make resident without a source texture.
inline Std3DTextureSurface Std3DRecorder_Level(uint32_t w, uint32_t h)
{
    Std3DTextureSurface s = {};
    s.width = w, s.height = h, s.size = w * h * 2, s.in_use = 1;
    s.surface_desc.dwSize = KELVO_DDSURFACEDESC_SIZE;
    s.surface_desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    s.surface_desc.dwWidth = w;
    s.surface_desc.dwHeight = h;
    s.surface_desc.ddsCaps.dwCaps = 0x4005000u;
    s.surface_desc.ddpfPixelFormat = {32, DDPF_RGB, 0, 16, 0xF800, 0x07E0, 0x001F, 0};
    return s;
}

// The bits of a word the device states carry, blend kinds reduced to the one the states show.
inline uint32_t Std3DRecorder_Carried(uint32_t word)
{
    uint32_t w = word & (0x2000 | 0x8000 | 0x80000 | 0x40600 | 0x1800 | 0x10000 | 0x180 | 0x40);
    if (!(w & 0x800)) w &= ~0x10000u;
    if (w & 0x40000)
        w &= ~0x600u;
    else if (w & 0x400)
        w &= ~0x200u;
    return w;
}
