// The emulated DirectDraw objects and the software road of the classic frame.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include <SDL3/SDL_video.h>
#include "host/presentation.h"
#include "legacy_api/config.h"
#include "legacy_api/d3d.h"
#include "legacy_api/ddraw.h"
#include "platform/events.h"
#include "platform/kelvo.h"
#include "platform/render_backend_internal.h"
#include "platform/render_test_util.h"
#include "platform/time.h"

namespace {

// Passed as the context pointer of KelvoDx5Config, so the hook can leave its results here. It sits
// on a test's stack, which means the configuration must not call the hook after that test has
// returned.
struct Hooks {
    int presents = 0;
    int32_t width = 0, height = 0;
};

KelvoRect HookRect(void *, int32_t, int32_t) { return QorPresentation_ClassicSafeFrame(); }
// Records the call and returns 7. Dx5Hooks uses that odd value to tell the hook's own result,
// passed back through KelvoDx5_NotifyPresent, from the 0 it gives when no hook is set.
int HookPresent(void *context, int32_t width, int32_t height)
{
    Hooks *hooks = (Hooks *)context;
    hooks->presents++;
    hooks->width = width;
    hooks->height = height;
    return 7;
}

// Gives each test its own device in a 640x480 16-bit mode. A test that needs 8-bit surfaces
// changes the mode itself, and each test releases the surfaces and palettes it made before
// TearDown drops the device.
class DDrawTest : public ::testing::Test {
   protected:
    void SetUp() override
    {
        ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
        ASSERT_EQ(dd->vtbl->SetDisplayMode(dd, 640, 480, 16, 0, 0), DD_OK);
    }
    void TearDown() override
    {
        // The count must reach zero here, so a test that leaves a device reference behind fails at
        // this point even if its own checks passed.
        EXPECT_EQ(dd->vtbl->Release(dd), 0u);
        KelvoDx5_Shutdown();
    }
    // Makes a surface that the caller must release. Without a format the pixel format flag stays
    // off and the surface takes its format from the current display mode, so a call made after a
    // switch to 8 bits yields an indexed surface. With mips at 0 the mip count flag is left off
    // too.
    DDSurface *Plain(int w, int h, const DDPIXELFORMAT *format = nullptr, int mips = 0)
    {
        DDSURFACEDESC desc = {};
        desc.dwSize = KELVO_DDSURFACEDESC_SIZE;
        desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | (format ? DDSD_PIXELFORMAT : 0) | (mips ? DDSD_MIPMAPCOUNT : 0);
        desc.dwWidth = (DWORD)w;
        desc.dwHeight = (DWORD)h;
        desc.dwMipMapCount = (DWORD)mips;
        if (format) desc.ddpfPixelFormat = *format;
        DDSurface *surface = nullptr;
        // EXPECT rather than ASSERT, because a fatal gtest assertion can only be used in a
        // function that returns void.
        EXPECT_EQ(dd->vtbl->CreateSurface(dd, &desc, &surface, nullptr), DD_OK);
        return surface;
    }
    // Makes the primary with its attached back buffer. It asks for two back buffers, though
    // PrimaryKeepsOneBackBufferAndReleasesIt expects the chain to hold only one. The caller
    // releases the primary alone.
    DDSurface *Primary()
    {
        DDSURFACEDESC desc = {};
        desc.dwFlags = DDSD_BACKBUFFERCOUNT;
        desc.dwBackBufferCount = 2;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        DDSurface *primary = nullptr;
        EXPECT_EQ(dd->vtbl->CreateSurface(dd, &desc, &primary, nullptr), DD_OK);
        return primary;
    }
    DDDevice *dd = nullptr;
};

TEST_F(DDrawTest, ObjectsStartCountedAndTablesFirst)
{
    // Callers reach methods through the first pointer of the object, as with COM, so the table
    // must stay the first field.
    EXPECT_EQ(*(const void **)dd, (const void *)&g_ddDeviceVtbl);
    // Index 2 of 32-bit words is byte offset 8, which is right after the table pointer when
    // pointers are eight bytes wide.
    EXPECT_EQ(((uint32_t *)dd)[2], 1u);  // the count follows the table pointer
    EXPECT_EQ(dd->vtbl->AddRef(dd), 2u);
    EXPECT_EQ(dd->vtbl->Release(dd), 1u);
    void *same = nullptr;
    // A null interface id yields the device itself with one more reference: the count goes from 1
    // to 2, and the Release below brings it back to 1.
    EXPECT_EQ(dd->vtbl->QueryInterface(dd, nullptr, &same), DD_OK);
    EXPECT_EQ(same, dd);
    EXPECT_EQ(dd->vtbl->Release(dd), 1u);
    EXPECT_EQ(dd->vtbl->QueryInterface(dd, nullptr, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(DirectDrawCreate(nullptr, nullptr, nullptr), DDERR_INVALIDPARAMS);

    // Both outputs start with values the calls should not produce, so 60 and 0 prove that they
    // were written, the second one even though its call reports an error.
    DWORD value = 99;
    BOOL blank = 1;
    EXPECT_EQ(dd->vtbl->GetMonitorFrequency(dd, &value), DD_OK);
    EXPECT_EQ(value, 60u);
    EXPECT_EQ(dd->vtbl->GetVerticalBlankStatus(dd, &blank), DDERR_GENERIC);
    EXPECT_EQ(blank, 0);
    // Any non-null address serves here, since it is not dereferenced. It shows that the failing
    // call clears the output pointer.
    DDSurface *dup = (DDSurface *)&value;
    EXPECT_EQ(dd->vtbl->DuplicateSurface(dd, nullptr, &dup), DDERR_UNSUPPORTED);
    EXPECT_EQ(dup, nullptr);

    // Direct3D through the device, counted on its own.
    D3D *d3d = nullptr;
    ASSERT_EQ(dd->vtbl->QueryInterface(dd, &IID_IDirect3D, (void **)&d3d), DD_OK);
    EXPECT_EQ(d3d->vtbl, &g_d3dVtbl);
    EXPECT_EQ(d3d->ref_count, 1u);
    // The Direct3D object reaches zero while the device lives on, so the two counts are separate.
    EXPECT_EQ(d3d->vtbl->Release(d3d), 0u);
}

TEST_F(DDrawTest, PrimaryKeepsOneBackBufferAndReleasesIt)
{
    DDSurface *primary = Primary();
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->role, (uint32_t)DD_SURFACE_PRIMARY);
    // The primary has no pixel memory of its own; drawing goes to the back buffer or arrives by a
    // blit from another surface.
    EXPECT_EQ(primary->pixels, nullptr);
    ASSERT_NE(primary->next, nullptr);
    EXPECT_EQ(primary->next->next, nullptr);  // one back buffer, whatever the count
    EXPECT_EQ(primary->next->caps, 0x1Cu);
    EXPECT_EQ(dd->primary, primary);
    DDSCAPS caps = {DDSCAPS_BACKBUFFER};
    DDSurface *back = nullptr;
    ASSERT_EQ(primary->vtbl->GetAttachedSurface(primary, &caps, &back), DD_OK);
    EXPECT_EQ(back, primary->next);
    // One reference belongs to the primary and one to the caller of GetAttachedSurface. The
    // Release below must therefore return 1, not 0.
    EXPECT_EQ(back->ref_count, 2u);
    caps.dwCaps = DDSCAPS_TEXTURE;
    // Starts non-null so that the check after the failed lookup shows the output being cleared.
    DDSurface *none = back;
    EXPECT_EQ(primary->vtbl->GetAttachedSurface(primary, &caps, &none), DDERR_GENERIC);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(back->vtbl->Release(back), 1u);
    EXPECT_EQ(primary->vtbl->Release(primary), 0u);  // takes the back buffer with it
}

TEST_F(DDrawTest, MipChainsAndStoredFormats)
{
    // Sizes expected from the top level down. Each side halves per level but stops at 1, so 2x1 is
    // followed by 1x1 and not 1x0.
    struct Case {
        int w, h, levels;
        std::vector<std::pair<int, int>> sizes;
    } cases[] = {
        {256, 64, 4, {{256, 64}, {128, 32}, {64, 16}, {32, 8}}},
        {2, 1, 2, {{2, 1}, {1, 1}}},
        {8, 8, 1, {{8, 8}}},
    };
    for (const Case &c : cases) {
        DDSurface *top = Plain(c.w, c.h, nullptr, c.levels);
        ASSERT_NE(top, nullptr);
        size_t i = 0;
        for (DDSurface *level = top; level; level = level->next, i++) {
            // Fatal, because a chain longer than expected would index past the end of sizes. The
            // count check after the loop catches a chain that is too short.
            ASSERT_LT(i, c.sizes.size());
            EXPECT_EQ(level->width, c.sizes[i].first);
            EXPECT_EQ(level->height, c.sizes[i].second);
        }
        EXPECT_EQ(i, c.sizes.size());
        // Only the top level is released; the lower levels belong to it.
        top->vtbl->Release(top);
    }

    // The fields in order are size, flags, four-character code, bit count, then the red, green,
    // blue and alpha masks.
    DDPIXELFORMAT f4444 = {32, DDPF_RGB | DDPF_ALPHAPIXELS, 0, 16, 0xF00, 0xF0, 0xF, 0xF000};
    DDSurface *texture = Plain(10, 4, &f4444);
    DDSURFACEDESC desc = {};
    ASSERT_EQ(texture->vtbl->Lock(texture, nullptr, &desc, 0, nullptr), DD_OK);
    EXPECT_NE(desc.lpSurface, nullptr);
    // Ten pixels of two bytes need 20 bytes. The pitch may be larger, so code that walks rows has
    // to step by lPitch and not by the width.
    EXPECT_GE(desc.lPitch, 20);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRBitMask, 0xF00u);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRGBAlphaBitMask, 0xF000u);
    EXPECT_EQ(desc.dwFlags, DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT);
    texture->vtbl->Unlock(texture, nullptr);
    texture->vtbl->Release(texture);

    DDSurface *plain = Plain(4, 4);
    DDSURFACEDESC built = {};
    ASSERT_EQ(plain->vtbl->GetSurfaceDesc(plain, &built), DD_OK);
    // No format was given, so this is the 5-6-5 layout that comes from the 16-bit display mode set
    // by the fixture.
    EXPECT_EQ(built.ddpfPixelFormat.dwRBitMask, 0xF800u);
    EXPECT_EQ(built.ddpfPixelFormat.dwRGBBitCount, 16u);
    plain->vtbl->Release(plain);
}

TEST_F(DDrawTest, PaletteEntriesAndRevisions)
{
    PALETTEENTRY entries[256] = {};
    // Red rises with the index and green falls, so an entry that lands in the wrong slot shows up
    // by its value.
    for (int i = 0; i < 256; i++) entries[i] = {(BYTE)i, (BYTE)(255 - i), 7, 0};
    DDPalette *palette = nullptr;
    ASSERT_EQ(dd->vtbl->CreatePalette(dd, 0, entries, &palette, nullptr), DD_OK);
    uint64_t created = palette->revision;
    EXPECT_NE(created, 0u);
    // The source flag byte was 0, yet the stored fourth byte is 255: the palette keeps an opaque
    // alpha there and not the caller's flags.
    EXPECT_EQ(palette->entries[3][3], 255);

    PALETTEENTRY change[10];
    for (int i = 0; i < 10; i++) change[i] = {1, 2, 3, 9};
    // Ten entries from index 250 would run past the table. The call still succeeds and writes the
    // six that fit, 250 to 255, which is why entry 249 keeps its red of 249 while entry 255 takes
    // the new blue of 3.
    EXPECT_EQ(palette->vtbl->SetEntries(palette, 0, 250, 10, change), DD_OK);
    EXPECT_GT(palette->revision, created);
    EXPECT_EQ(palette->entries[249][0], 249);
    EXPECT_EQ(palette->entries[255][2], 3);
    uint64_t after = palette->revision;
    EXPECT_EQ(palette->vtbl->SetEntries(palette, 0, 250, 6, change), DD_OK);
    EXPECT_EQ(palette->revision, after);  // identical values change nothing
    EXPECT_EQ(palette->vtbl->SetEntries(palette, 0, 0, 1, nullptr), DDERR_INVALIDPARAMS);

    PALETTEENTRY read[4] = {};
    EXPECT_EQ(palette->vtbl->GetEntries(palette, 0, 254, 4, read), DD_OK);
    EXPECT_EQ(read[0].peRed, 1);
    // Reads give back a zero flag byte, neither the 9 passed to SetEntries nor the 255 that is
    // stored.
    EXPECT_EQ(read[0].peFlags, 0);
    EXPECT_EQ(read[2].peRed, 0);  // only two entries were left to copy

    // The surface takes its depth from the mode at creation, so the switch must come before Plain
    // for the palette to go with an 8-bit surface.
    dd->vtbl->SetDisplayMode(dd, 640, 480, 8, 0, 0);
    DDSurface *surface = Plain(4, 4);
    surface->vtbl->SetPalette(surface, palette);
    EXPECT_EQ(palette->ref_count, 2u);
    EXPECT_EQ(surface->applied_palette, palette);
    surface->vtbl->Release(surface);
    // Zero here proves that the surface gave back the reference it took in SetPalette when it was
    // released.
    EXPECT_EQ(palette->vtbl->Release(palette), 0u);
}

TEST_F(DDrawTest, BltFillRopAndDepthFill)
{
    DDSurface *a = Plain(8, 8), *b = Plain(8, 8);
    DDBLTFX fx = {};
    fx.dwSize = 100;
    fx.dwFillColor = 0x1234;
    EXPECT_EQ(a->vtbl->Blt(a, nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    fx.dwROP = 0x00EE0086;  // SRCPAINT
    // A raster operation other than a plain copy is refused. Pixel 4 of the row read below is
    // still 0, so the refused blit did not paint it either.
    EXPECT_EQ(b->vtbl->Blt(b, nullptr, a, nullptr, DDBLT_ROP, &fx), DDERR_GENERIC);
    fx.dwROP = SRCCOPY;
    // Rectangles are left, top, right, bottom with the last two exclusive. This one covers x 2 and
    // 3 on row 3, the same 2x1 size as the source, so nothing is scaled.
    RECT dest = {2, 3, 4, 4};
    RECT src = {0, 0, 2, 1};
    EXPECT_EQ(b->vtbl->Blt(b, &dest, a, &src, DDBLT_ROP, &fx), DD_OK);
    DDSURFACEDESC desc = {};
    ASSERT_EQ(b->vtbl->Lock(b, nullptr, &desc, 0, nullptr), DD_OK);
    // lPitch counts bytes, so the row offset is added to a byte pointer before the cast to 16-bit
    // pixels.
    const uint16_t *row = (const uint16_t *)((const uint8_t *)desc.lpSurface + 3 * desc.lPitch);
    EXPECT_EQ(row[2], 0x1234);
    EXPECT_EQ(row[3], 0x1234);
    EXPECT_EQ(row[4], 0);
    b->vtbl->Unlock(b, nullptr);

    // A depth fill on a Z-buffer schedules a clear of its render target.
    b->vtbl->AddAttachedSurface(b, a);
    // The link back to the parent tells a depth fill which render target it concerns: the fill is
    // called on a, but the pending clear appears on b.
    EXPECT_EQ(a->parent, b);
    fx.dwFillColor = 0xFFFF;
    EXPECT_EQ(a->vtbl->Blt(a, nullptr, nullptr, nullptr, DDBLT_DEPTHFILL, &fx), DD_OK);
    EXPECT_EQ(b->depth_clear_pending, 1u);
    // The fill colour is a 16-bit depth, so its maximum 0xFFFF maps to exactly 1.0, the far end of
    // the range.
    EXPECT_EQ(b->depth_clear_value, 1.0f);
    // Detached first, so that the two surfaces can then be released one by one.
    EXPECT_EQ(b->vtbl->DeleteAttachedSurface(b, 0, a), DD_OK);
    EXPECT_EQ(b->attached, nullptr);
    b->vtbl->Release(b);
    a->vtbl->Release(a);
}

TEST_F(DDrawTest, EnumerationRecordsAndConversions)
{
    std::vector<DDSURFACEDESC> formats;
    // A bare device with only its table set is enough, since listing the formats needs no real
    // render target.
    D3DDevice device = {};
    device.vtbl = &g_d3dDeviceVtbl;
    // The lambda captures nothing, so it converts to a plain function pointer, and the vector
    // travels through the context. Returning 1 asks for the next record.
    auto collect = [](DDSURFACEDESC *desc, void *context) -> HRESULT {
        ((std::vector<DDSURFACEDESC> *)context)->push_back(*desc);
        return 1;
    };
    ASSERT_EQ(g_d3dDeviceVtbl.EnumTextureFormats(&device, collect, &formats), D3D_OK);
    ASSERT_EQ(formats.size(), 4u);
    // Each row holds flags, bit count, then red, green, blue and alpha masks. The order of the
    // rows is checked as well, so reordering the enumeration breaks this test.
    const DWORD expect[4][6] = {{0x40, 16, 0xF800, 0x7E0, 0x1F, 0},
                                {0x41, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
                                {0x41, 16, 0xF00, 0xF0, 0xF, 0xF000},
                                {0x60, 8, 0, 0, 0, 0}};
    for (int i = 0; i < 4; i++) {
        const DDPIXELFORMAT &f = formats[(size_t)i].ddpfPixelFormat;
        EXPECT_EQ(formats[(size_t)i].dwSize, 108u);
        EXPECT_EQ(formats[(size_t)i].dwFlags, 0x1001u);
        EXPECT_EQ(formats[(size_t)i].ddsCaps.dwCaps, 0x1000u);
        EXPECT_EQ(f.dwSize, 32u);
        const DWORD got[6] = {f.dwFlags,    f.dwRGBBitCount, f.dwRBitMask,
                              f.dwGBitMask, f.dwBBitMask,    f.dwRGBAlphaBitMask};
        for (int k = 0; k < 6; k++) EXPECT_EQ(got[k], expect[i][k]) << "format " << i << " field " << k;
    }
    int calls = 0;
    // Returning 0 ends the enumeration, so just one of the four formats is reported.
    auto stop = [](DDSURFACEDESC *, void *context) -> HRESULT {
        ++*(int *)context;
        return 0;
    };
    g_d3dDeviceVtbl.EnumTextureFormats(&device, stop, &calls);
    EXPECT_EQ(calls, 1);

    D3DDEVICEDESC seen = {};
    auto device_cb = [](GUID *guid, char *description, char *name, D3DDEVICEDESC *hw, D3DDEVICEDESC *sw,
                        void *context) -> HRESULT {
        EXPECT_EQ(memcmp(guid, &IID_IDirect3DHALDevice, sizeof(GUID)), 0);
        EXPECT_STREQ(description, "Kelvo Direct3D HAL device");
        EXPECT_STREQ(name, "Kelvo HAL");
        // The hardware and software descriptions are one and the same record, compared here by
        // address.
        EXPECT_EQ(hw, sw);
        *(D3DDEVICEDESC *)context = *hw;
        return 1;
    };
    // Called through the table with a null object: the enumeration must not depend on a Direct3D
    // instance.
    ASSERT_EQ(g_d3dVtbl.EnumDevices(nullptr, device_cb, &seen), D3D_OK);
    EXPECT_EQ(seen.dwSize, 252u);
    EXPECT_EQ(seen.dpcTriCaps.dwSize, 56u);
    EXPECT_EQ(seen.dpcTriCaps.dwTextureFilterCaps, 0x1Au);
    EXPECT_EQ(seen.dwDeviceZBufferBitDepth, 0x400u);
    EXPECT_EQ(seen.dwMaxVertexCount, 8192u);

    // Channels are widened to 8 bits by rounding, not truncation. For 0x4210 in 5-6-5 the fields
    // are 8, 16 and 16: 8*255/31 is 65.8 and gives 66, 16*255/63 gives 65, 16*255/31 gives 132. In
    // 0x8F00 the alpha nibble 8 becomes 8*255/15 = 136. A format without an alpha mask yields 255.
    struct Conversion {
        uint16_t pixel;
        DDPIXELFORMAT format;
        uint8_t rgba[4];
    } conversions[] = {
        {0xFFFF, {32, 0x40, 0, 16, 0xF800, 0x7E0, 0x1F, 0}, {255, 255, 255, 255}},
        {0x8F00, {32, 0x41, 0, 16, 0xF00, 0xF0, 0xF, 0xF000}, {255, 0, 0, 136}},
        {0x07E0, {32, 0x40, 0, 16, 0xF800, 0x7E0, 0x1F, 0}, {0, 255, 0, 255}},
        {0x4210, {32, 0x40, 0, 16, 0xF800, 0x7E0, 0x1F, 0}, {66, 65, 132, 255}},
    };
    for (const Conversion &c : conversions) {
        uint8_t out[4];
        D3DCompat_Convert16(c.pixel, &c.format, 0, 0, out);
        EXPECT_EQ(memcmp(out, c.rgba, 4), 0) << std::hex << c.pixel << ": " << (int)out[0] << " " << (int)out[1] << " "
                                             << (int)out[2] << " " << (int)out[3];
    }
    uint8_t keyed[4];
    // The same white pixel as in the first case, now with the colour key on and equal to it, so
    // its alpha drops from 255 to 0.
    D3DCompat_Convert16(0xFFFF, &conversions[0].format, 1, 0xFFFF, keyed);
    EXPECT_EQ(keyed[3], 0);
}

TEST_F(DDrawTest, SoftwarePresentsRetainTheLatestFrame)
{
    DDSurface *primary = Primary();
    DDSurface *a = Plain(640, 480), *b = Plain(640, 480);
    EXPECT_EQ(primary->vtbl->BltFast(primary, 0, 0, a, nullptr, 0), DD_OK);
    EXPECT_EQ(primary->vtbl->Blt(primary, nullptr, b, nullptr, 0, nullptr), DD_OK);
    // The serial counts presents, not frames ended, and this expects it to start from zero in the
    // test.
    EXPECT_EQ(KelvoDx5_GetClassicFlightFrameSerial(), 2u);  // two presents in one tick
    EXPECT_EQ(g_ddLastPresented, b);
    KelvoSurface *retained = g_ddRetainedCpuPresentation;
    ASSERT_NE(retained, nullptr);
    EXPECT_EQ(KelvoSurface_GetFormat(retained), KELVO_PIXEL_FORMAT_RGB565);

    // An 8-bit frame of the same size shows through the primary's palette in a new retained surface.
    primary->vtbl->Release(primary);
    // The new primary and the indexed surface must be made after the switch to become 8-bit.
    // Surfaces a and b keep their 16-bit format.
    dd->vtbl->SetDisplayMode(dd, 640, 480, 8, 0, 0);
    primary = Primary();
    PALETTEENTRY entries[256] = {};
    entries[5] = {10, 20, 30, 0};
    DDPalette *palette = nullptr;
    dd->vtbl->CreatePalette(dd, 0, entries, &palette, nullptr);
    primary->vtbl->SetPalette(primary, palette);
    DDSurface *indexed = Plain(640, 480);
    EXPECT_EQ(primary->vtbl->BltFast(primary, 0, 0, indexed, nullptr, 0), DD_OK);
    ASSERT_NE(g_ddRetainedCpuPresentation, nullptr);
    EXPECT_EQ(KelvoSurface_GetFormat(g_ddRetainedCpuPresentation), KELVO_PIXEL_FORMAT_INDEX8);
    // The retained surface carries palette colours of its own; 30 is the blue of entry 5 set
    // above.
    EXPECT_EQ(g_ddRetainedCpuPresentation->palette[5][2], 30);
    // SetPalette was called on the primary only. Presenting the frame is what ties the primary's
    // palette to it.
    EXPECT_EQ(indexed->applied_palette, palette);
    EXPECT_EQ(KelvoDx5_GetClassicFlightFrameSerial(), 3u);

    indexed->vtbl->Release(indexed);
    // The global must not keep pointing at a destroyed surface, so releasing the last presented
    // one clears it.
    EXPECT_EQ(g_ddLastPresented, nullptr);  // forgotten with the surface
    palette->vtbl->Release(palette);
    primary->vtbl->Release(primary);
    a->vtbl->Release(a);
    b->vtbl->Release(b);
}

// A present says whether it showed the very picture shown before it, so a resting front end need
// not be drawn to the window again: one changed pixel or palette entry is a new picture.
TEST_F(DDrawTest, APresentOfTheSamePictureIsToldApart)
{
    DDSurface *primary = Primary();
    DDSurface *frame = Plain(640, 480);
    DDBLTFX fx = {};
    fx.dwSize = 100;
    // Exclusive right and bottom edges make this the single pixel at x 17, y 9.
    RECT pixel = {17, 9, 18, 10};
    // The steps share one frame and run in order, each compared with the present before it. The
    // last one writes the colour that is already there and still counts as a repeat, so the
    // comparison goes by content and not by whether the surface was written to.
    struct Step {
        const char *what;
        int fill;  // -1 none, else the colour filled into one pixel before the present
        int repeated;
    } steps[] = {
        {"a new picture", 0x0F0F, 0},       {"the same frame again", -1, 1},      {"one pixel changed", 0x1234, 0},
        {"the changed frame again", -1, 1}, {"the same colour again", 0x1234, 1},
    };
    for (const Step &step : steps) {
        if (step.fill >= 0) {
            fx.dwFillColor = (DWORD)step.fill;
            ASSERT_EQ(frame->vtbl->Blt(frame, &pixel, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
        }
        EXPECT_EQ(primary->vtbl->BltFast(primary, 0, 0, frame, nullptr, 0), DD_OK);
        EXPECT_EQ(KelvoDx5_LastPresentRepeatedPicture(), step.repeated) << step.what;
    }

    // An 8-bit frame: the palette is part of the picture.
    primary->vtbl->Release(primary);
    dd->vtbl->SetDisplayMode(dd, 640, 480, 8, 0, 0);
    primary = Primary();
    PALETTEENTRY entries[256] = {};
    DDPalette *palette = nullptr;
    dd->vtbl->CreatePalette(dd, 0, entries, &palette, nullptr);
    primary->vtbl->SetPalette(primary, palette);
    DDSurface *indexed = Plain(640, 480);
    EXPECT_EQ(primary->vtbl->BltFast(primary, 0, 0, indexed, nullptr, 0), DD_OK);
    EXPECT_EQ(KelvoDx5_LastPresentRepeatedPicture(), 0) << "a new format";
    EXPECT_EQ(primary->vtbl->BltFast(primary, 0, 0, indexed, nullptr, 0), DD_OK);
    EXPECT_EQ(KelvoDx5_LastPresentRepeatedPicture(), 1) << "the same 8-bit frame";
    entries[0] = {10, 20, 30, 0};
    palette->vtbl->SetEntries(palette, 0, 0, 1, entries);
    // The pixel data is the same as in the previous present; only palette entry 0 differs, and
    // that alone makes a new picture.
    EXPECT_EQ(primary->vtbl->BltFast(primary, 0, 0, indexed, nullptr, 0), DD_OK);
    EXPECT_EQ(KelvoDx5_LastPresentRepeatedPicture(), 0) << "a palette entry changed";

    indexed->vtbl->Release(indexed);
    palette->vtbl->Release(palette);
    primary->vtbl->Release(primary);
    frame->vtbl->Release(frame);
}

// Runs without a device: the hooks are separate from the DirectDraw objects. With nothing
// configured the rectangle is the size passed in, placed at x 0, and a notification returns 0.
TEST(Dx5Hooks, ConfigureAndClear)
{
    KelvoRect rect = KelvoDx5_PresentationRect(640, 480);
    EXPECT_EQ(rect.x, 0);
    EXPECT_EQ(rect.w, 640);
    EXPECT_EQ(KelvoDx5_NotifyPresent(640, 480), 0);
    Hooks hooks;
    KelvoDx5Config config = {&hooks, HookRect, HookPresent};
    KelvoDx5_Configure(&config);
    EXPECT_EQ(KelvoDx5_NotifyPresent(320, 200), 7);
    EXPECT_EQ(hooks.width, 320);
    // A null configuration removes the hooks and the context pointer. The present count staying at
    // 1 shows that the next notification no longer reaches HookPresent.
    KelvoDx5_Configure(nullptr);
    EXPECT_EQ(KelvoDx5_NotifyPresent(320, 200), 0);
    EXPECT_EQ(hooks.presents, 1);
    EXPECT_EQ(g_dx5Config.context, nullptr);
}

// The software road: back buffer drawn, flipped, retained, submitted at frame end and shown in
// a real window inside the classic safe frame. Set VELMORA_DX5_HOLD_MS to keep it on screen.
TEST(DDrawWindow, FlippedSoftwareFrameReachesTheWindowLetterboxed)
{
    KelvoInitDesc desc = render_test::PlatformDesc(1280, 720);
    desc.has_clear_color = 1;
    desc.clear_color[3] = 1.0f;
    ASSERT_EQ(Kelvo_Init(&desc), 1);
    int ww = 0, wh = 0;
    // The window may not get the size asked for, so the safe frame is computed from its actual
    // size.
    SDL_GetWindowSize(g_kelvo.window, &ww, &wh);
    QorPresentation_SyncToWindow(ww, wh);
    Hooks hooks;
    KelvoDx5Config config = {&hooks, HookRect, HookPresent};
    KelvoDx5_Configure(&config);

    DDDevice *dd = nullptr;
    ASSERT_EQ(DirectDrawCreate_Compat(nullptr, &dd), DD_OK);
    dd->vtbl->SetDisplayMode(dd, 640, 480, 16, 0, 0);
    DDSURFACEDESC pdesc = {};
    pdesc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP;
    DDSurface *primary = nullptr;
    ASSERT_EQ(dd->vtbl->CreateSurface(dd, &pdesc, &primary, nullptr), DD_OK);
    DDSurface *back = primary->next;

    // Ending a frame before the first flip must leave the layer list empty.
    KelvoDx5_EndFrame();  // nothing presented yet: nothing submitted
    EXPECT_EQ(g_kelvo.render.layer_count, 0);

    // Left half red, right half blue, a white bar across the middle.
    DDSURFACEDESC lock = {};
    ASSERT_EQ(back->vtbl->Lock(back, nullptr, &lock, 0, nullptr), DD_OK);
    for (int y = 0; y < 480; y++) {
        uint16_t *row = (uint16_t *)((uint8_t *)lock.lpSurface + y * lock.lPitch);
        // The bar test comes first, so rows 220 to 259 are white across the full width; elsewhere
        // x below 320 is red and the rest blue.
        for (int x = 0; x < 640; x++) row[x] = y >= 220 && y < 260 ? 0xFFFF : x < 320 ? 0xF800 : 0x001F;
    }
    back->vtbl->Unlock(back, nullptr);
    // The picture is drawn once and flipped three times in all, so a flip must leave the back
    // buffer's contents usable for the next one.
    ASSERT_EQ(primary->vtbl->Flip(primary, nullptr, 0), DD_OK);
    ASSERT_EQ(primary->vtbl->Flip(primary, nullptr, 0), DD_OK);
    EXPECT_EQ(KelvoDx5_GetClassicFlightFrameSerial(), 2u);
    EXPECT_EQ(hooks.presents, 2);
    // The hook receives the size of the frame, not of the window.
    EXPECT_EQ(hooks.width, 640);
    KelvoSurface *retained = g_ddRetainedCpuPresentation;
    ASSERT_NE(retained, nullptr);
    ASSERT_EQ(primary->vtbl->Flip(primary, nullptr, 0), DD_OK);
    EXPECT_EQ(g_ddRetainedCpuPresentation, retained);  // same size and format: reused

    KelvoRect safe = QorPresentation_ClassicSafeFrame();
    // Hands the retained picture to the renderer as a single layer placed at the safe frame.
    KelvoDx5_EndFrame();
    ASSERT_EQ(g_kelvo.render.layer_count, 1);
    EXPECT_EQ(g_kelvo.render.layers[0].desc.pixel.destination.x, safe.x);
    // An off-screen target of the same 1280x720 size, so the composed result can be read back byte
    // by byte.
    KelvoTexture *target = render_test::MakeTarget(1280, 720, KELVO_TEXTURE_FORMAT_RGBA8);
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(KelvoRender_PresentInto(target), 1) << Kelvo_RenderLastError();
    std::vector<uint8_t> px = render_test::ReadBytes(target);
    auto at = [&](int x, int y) { return &px[(size_t)(y * 1280 + x) * 4]; };
    // The 4:3 frame pillarboxed in the 16:9 window: 960 wide at x 160.
    EXPECT_EQ(at(100, 360)[0], 0);
    // The frame is scaled by 720/480 = 1.5 and starts at x 160. Window x 300 is frame x
    // (300-160)/1.5 = 93, in the red half; x 1000 is frame x 560, in the blue half; y 100 is frame
    // row 66, above the bar. The point (640, 360) is (320, 240), inside the bar. The picture ends
    // at x 1120, so x 1200 lies outside it.
    EXPECT_EQ(at(300, 100)[0], 255);
    EXPECT_EQ(at(300, 100)[2], 0);
    EXPECT_EQ(at(1000, 100)[2], 255);
    EXPECT_EQ(at(1000, 100)[0], 0);
    EXPECT_GE(at(640, 360)[1], 250);  // white, through the linear filter
    EXPECT_EQ(at(1200, 360)[2], 0);
    Kelvo_DestroyRenderTarget(target);

    // Shown in the window frame after frame, as the host loop does.
    const char *hold = getenv("VELMORA_DX5_HOLD_MS");
    // The variable is in milliseconds and the clock in microseconds. Unset gives 0, and the loop
    // then ends after its minimum of three frames.
    uint64_t until = Kelvo_NowUs() + (uint64_t)(hold ? atoi(hold) : 0) * 1000u;
    int frames = 0;
    do {
        Kelvo_BeginFrame();
        // No flip happens in this loop, so each pass submits the retained picture again; this must
        // come between BeginFrame and Present.
        KelvoDx5_EndFrame();
        ASSERT_EQ(Kelvo_Present(), 1) << Kelvo_RenderLastError();
        frames++;
    } while (Kelvo_NowUs() < until || frames < 3);

    primary->vtbl->Release(primary);
    EXPECT_EQ(g_ddLastPresented, nullptr);
    dd->vtbl->Release(dd);
    KelvoDx5_Shutdown();
    // The retained copy is separate from the surfaces and is dropped by KelvoDx5_Shutdown, which
    // runs before Kelvo_Shutdown closes the platform.
    EXPECT_EQ(g_ddRetainedCpuPresentation, nullptr);
    EXPECT_EQ(Kelvo_FatalErrorRequested(), 0);
    Kelvo_Shutdown();
}

}  // namespace
