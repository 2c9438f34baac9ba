// The front end's surfaces in the three presentation modes, locks and their retries, the
// background scheme, dirty copies, colour packing and the clip rectangle.
#include "frontend/frontend_display.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include "classic_render/std3d_recorder.h"
#include "classic_render/sw3d.h"
#include "host/qor_options.h"
#include "host/snapshot/snapshot.h"
#include "legacy_api/config.h"
#include "legacy_api/ddraw.h"
#include "options/game_config.h"

namespace {

// Start copies windowed into g_optNoFullscreen and no_page_flip into g_noPageFlip, so a row of
// kModes is all that separates one presentation mode from another.
struct Mode {
    const char *name;
    int32_t windowed, no_page_flip;
};

// The order matters: tests pick kModes[0] for the windowed mode and kModes[1] for full screen
// without flipping.
const Mode kModes[] = {{"windowed", 1, 0}, {"full_screen", 0, 1}, {"page_flipping", 0, 0}};

// The pitch counts bytes and x counts 16-bit pixels, so the row offset is added before the cast.
// With a pitch of 1280, pixel (15, 15) lies 19,200 bytes down plus 30 bytes along.
uint16_t pixel16(const uint8_t *pixels, int32_t pitch, int32_t x, int32_t y)
{
    return ((const uint16_t *)(pixels + (size_t)y * pitch))[x];
}

// The last frame the emulated DirectDraw handed on for the screen.
uint16_t shown_pixel(int32_t x, int32_t y)
{
    // 0xDEAD marks a missing frame. Returning 0 would let the checks for an untouched black pixel
    // pass with nothing presented.
    KelvoFrameView view = {};
    if (!g_ddRetainedCpuPresentation || !KelvoSurface_GetFrameView(g_ddRetainedCpuPresentation, &view)) return 0xDEAD;
    return pixel16((const uint8_t *)view.pixels, view.pitch, x, y);
}

class DisplaySurfaces : public ::testing::Test {
   protected:
    // recording: the DirectDraw object's Direct3D side is the recording stand-in, which opens
    // a device without a GPU.
    void Start(const Mode &mode, int recording = 0)
    {
        // These are globals that outlive a test, so each start sets them itself and does not lean
        // on what ran before.
        g_optNoFullscreen = mode.windowed;
        g_noPageFlip = mode.no_page_flip;
        g_displayBpp = 16;
        g_offscreenRestoreEnabled = 0;
        g_presentFrameReady = 0;
        g_dirtyRectCount = 0;
        g_dirtyRectOverflow = 0;
        g_SetCursorPos = nullptr;
        FrontendDisplay_ResetScreenClipRect();
        ASSERT_EQ(DirectDrawCreate(nullptr, &g_directDraw, nullptr), DD_OK);
        // The recording table has to replace the object's own after DirectDrawCreate has made the
        // object and before FrontendDisplay_InitSurfaces makes its calls through it.
        if (recording) {
            std3d_recorder::install_tables();
            g_directDraw->vtbl = &std3d_recorder::dd_vtbl;
        }
        ASSERT_EQ(FrontendDisplay_InitSurfaces(), 1);
        // The painters draw through g_drawSurfacePtr, so Paint works straight after Start. The
        // back buffer is also left locked, which tests that count locks must undo first.
        g_drawSurfacePtr = FrontendDisplay_LockBackBuffer();
        ASSERT_NE(g_drawSurfacePtr, nullptr);
    }
    // Tests that loop over cases call this by hand and googletest calls it once more at the end,
    // so it must bear running twice. That is why the object is released behind a null check and
    // the pointer is cleared.
    void TearDown() override
    {
        FrontendDisplay_FreeSurfaces();
        // Checked between freeing the surfaces and releasing the DirectDraw object, so a surface
        // left over is put down to the front end's own cleanup.
        EXPECT_EQ(g_ddLiveSurfaces, nullptr) << "a surface outlived the front end";
        if (g_directDraw) g_directDraw->vtbl->Release(g_directDraw);
        g_directDraw = nullptr;
        KelvoDx5_Shutdown();
        g_optNoFullscreen = 0;
        g_noPageFlip = 0;
        g_SetCursorPos = FrontendDisplay_SetCursorPos;
    }
    // Both corners are part of the fill, so (0, 0) to (1, 1) paints four pixels. The final 1 asks
    // for a filled rectangle; 0 would draw the outline.
    static void Paint(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour)
    {
        FrontendRect r = {x0, y0, x1, y1};
        FrontendDraw_Rect(&r, 0, 0, colour, 1);
    }
};

TEST_F(DisplaySurfaces, EachModeDrawsPresentsAndShowsTheFrame)
{
    for (const Mode &mode : kModes) {
        SCOPED_TRACE(mode.name);
        Start(mode);
        EXPECT_EQ(g_pixelFormat555, 0) << "the emulated display is 565";
        EXPECT_EQ(FrontendDisplay_GetPixelFormat(), 3);
        Paint(10, 10, 20, 20, 0x1234);
        FrontendDisplay_PresentFrame();
        // Windowed and non-flipping modes show the front surface, which received a copy. Page
        // flipping hands on the back buffer surface itself.
        DDSurface *expected = mode.windowed || mode.no_page_flip ? g_frontSurface : g_backBufferSurface;
        EXPECT_EQ(g_ddLastPresented, expected);
        EXPECT_EQ(shown_pixel(15, 15), 0x1234);
        // Column 9 is just left of the fill that starts at column 10, so a frame shifted by one
        // pixel would show here.
        EXPECT_EQ(shown_pixel(9, 15), 0);
        EXPECT_EQ(g_backBufferLocked, 0) << "a present unlocks the back buffer";
        // The next mode needs its own surfaces, so this mode's are freed inside the loop.
        TearDown();
    }
}

TEST_F(DisplaySurfaces, BackgroundSchemeLeavesTheBackBufferEqualToTheBackground)
{
    for (const Mode &mode : kModes) {
        SCOPED_TRACE(mode.name);
        Start(mode);
        FrontendDisplay_EnableOffscreenRestore();
        // Locking the background also makes it the drawing target, so the next Paint lands there.
        // After the unlock the back buffer is the target again and takes the red square.
        ASSERT_EQ(FrontendDisplay_LockOffscreenSurface(), 1);
        Paint(100, 100, 300, 200, 0x07E0);
        FrontendDisplay_UnlockOffscreenSurface(0);
        Paint(0, 0, 50, 50, 0xF800);
        FrontendDisplay_PresentFrame();
        // The back buffer's address is kept in a local because the background lock on the next
        // line redirects g_drawSurfacePtr.
        uint8_t *back = FrontendDisplay_LockBackBuffer();
        ASSERT_EQ(FrontendDisplay_LockOffscreenSurface(), 1);
        uint8_t *background = g_drawSurfacePtr;
        int mismatched_rows = 0;
        // Rows are compared one at a time because the two surfaces may have different pitches.
        // 1280 bytes are 640 pixels of 2 bytes, which leaves any padding out.
        for (int32_t y = 0; y < 480; y++)
            if (memcmp(back + (size_t)y * g_backBufferPitch, background + (size_t)y * g_offscreenSurfacePitch, 1280))
                mismatched_rows++;
        EXPECT_EQ(mismatched_rows, 0);
        // Two blank surfaces would also compare equal, so one pixel from the background's green
        // area and one from the frame's red square are checked by value.
        EXPECT_EQ(pixel16(back, g_backBufferPitch, 150, 150), 0x07E0);
        EXPECT_EQ(pixel16(back, g_backBufferPitch, 10, 10), 0) << "the frame's own drawing is gone";
        FrontendDisplay_UnlockOffscreenSurface(0);
        TearDown();
    }
}

// The background goes to the front surface, the front surface to the back buffer, and an
// unlock with the copy flag keeps the background in the backup buffer.
TEST_F(DisplaySurfaces, CopiesBetweenTheSurfacesAndTheBackup)
{
    Start(kModes[0]);
    // The backup shares the background's pitch, so it needs pitch times 480 bytes, and the pitch
    // is known once Start has made the surfaces.
    g_offscreenBackupBuffer = (uint8_t *)calloc((size_t)g_offscreenSurfacePitch * 480, 1);
    ASSERT_EQ(FrontendDisplay_LockOffscreenSurface(), 1);
    Paint(30, 40, 60, 70, 0x4321);
    EXPECT_EQ(FrontendDisplay_UnlockOffscreenSurface(1), 1);
    EXPECT_EQ(g_drawSurfacePtr, FrontendDisplay_LockBackBuffer()) << "the back buffer is the target again";
    EXPECT_EQ(pixel16(g_offscreenBackupBuffer, g_offscreenSurfacePitch, 45, 55), 0x4321);
    // The colour was painted on the background alone, so finding it in the back buffer afterwards
    // proves both copies: background to front, then front to back buffer.
    EXPECT_EQ(FrontendDisplay_BlitOffscreenToFront(), 1);
    EXPECT_EQ(FrontendDisplay_CopyFrontToBackBuffer(), 1);
    EXPECT_EQ(g_backBufferLocked, 1) << "relocked as it was";
    EXPECT_EQ(pixel16(g_drawSurfacePtr, g_drawSurfacePitch, 45, 55), 0x4321);
    EXPECT_EQ(pixel16(g_drawSurfacePtr, g_drawSurfacePitch, 29, 55), 0);
}

TEST_F(DisplaySurfaces, DirtyCopiesUntilTheListOverflows)
{
    // One entry keeps the copy to the listed area, so the far pixel stays 0. The 21st entry
    // exceeds the list's 20, and the present then copies the whole frame, far pixel included.
    struct Case {
        int32_t added;
        uint16_t far_pixel;
    } cases[] = {{1, 0}, {21, 0x001F}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.added);
        Start(kModes[0]);
        // The list rounds this out to (0, 0)-(2, 2) with the far edges excluded, which covers
        // pixel (1, 1) and comes nowhere near (605, 405).
        FrontendRect small = {0, 0, 1, 1};
        for (int32_t i = 0; i < c.added; i++) FrontendDraw_AddDirtyRect(&small);
        EXPECT_EQ(g_dirtyRectOverflow, c.added > 20 ? 1 : 0);
        Paint(600, 400, 610, 410, 0x001F);
        Paint(0, 0, 1, 1, 0x0001);
        FrontendDisplay_SetDirtyRectBlitEnabled(2);
        FrontendDisplay_PresentFrame();
        EXPECT_EQ(shown_pixel(605, 405), c.far_pixel);
        EXPECT_EQ(shown_pixel(1, 1), 0x0001) << "the dirty rectangle itself is copied";
        EXPECT_EQ(g_dirtyRectBlitEnabled, 0) << "the request lasts one present";
        TearDown();
    }
}

TEST_F(DisplaySurfaces, KeyedDirtyCopiesLeaveTheFrontWhereTheBackBufferHoldsTheKey)
{
    Start(kModes[0]);
    FrontendRect rect = {0, 0, 9, 9};
    FrontendDraw_AddDirtyRect(&rect);
    // The key fills the whole dirty area first and the second fill covers its lower right part.
    // One present thus meets both kinds of pixel: (2, 2) holds the key and (6, 6) a colour.
    Paint(0, 0, 9, 9, FRONTEND_BACK_BUFFER_COLOR_KEY);
    Paint(5, 5, 9, 9, 0x0F0F);
    FrontendDisplay_SetDirtyRectBlitEnabled(1);
    FrontendDisplay_PresentFrame();
    EXPECT_EQ(shown_pixel(2, 2), 0) << "the key is a hole";
    EXPECT_EQ(shown_pixel(6, 6), 0x0F0F);
}

// Counts the locks of one surface and answers with a chosen result.
int lock_calls;
// DD_OK lets the call through to the real Lock; any other value is returned at once and the
// surface stays unlocked.
HRESULT lock_answer;
// Surfaces hold a pointer to this table, so it has to outlive the test body's use of them and be
// swapped out again before they are freed.
DDSurfaceVtbl counting_vtbl;
HRESULT counting_lock(DDSurface *self, const RECT *rect, DDSURFACEDESC *desc, DWORD flags, void *event)
{
    lock_calls++;
    if (lock_answer != DD_OK) return lock_answer;
    // The call goes to g_ddSurfaceVtbl directly. Going through self->vtbl would come back here
    // without end, since that is the table this function sits in.
    return g_ddSurfaceVtbl.Lock(self, rect, desc, flags, event);
}
// Shares lock_calls with counting_lock, so the counter must be set to 0 before each use. It copies
// nothing and reports drawing in progress each time.
HRESULT busy_blt_fast(DDSurface *, DWORD, DWORD, DDSurface *, const RECT *, DWORD)
{
    lock_calls++;
    return DDERR_WASSTILLDRAWING;
}

TEST_F(DisplaySurfaces, TwoLocksMakeOneLockAndRetriesEnd)
{
    Start(kModes[0]);
    // Start left the buffer locked, and a lock on a locked buffer returns the known pointer
    // without reaching the table, so the count would stay 0.
    FrontendDisplay_UnlockBackBuffer();
    // The whole table is copied and one entry replaced, so Unlock and the other methods keep
    // working on the surface.
    counting_vtbl = g_ddSurfaceVtbl;
    counting_vtbl.Lock = counting_lock;
    g_backBufferSurface->vtbl = &counting_vtbl;
    lock_calls = 0;
    lock_answer = DD_OK;
    uint8_t *first = FrontendDisplay_LockBackBuffer();
    EXPECT_EQ(FrontendDisplay_LockBackBuffer(), first);
    EXPECT_EQ(lock_calls, 1);
    FrontendDisplay_UnlockBackBuffer();

    // Four answers are worth another try and use up the full retry limit. DDERR_GENERIC stands for
    // the rest and must end after a single call.
    struct Case {
        HRESULT answer;
        int calls;
    } cases[] = {
        {DDERR_WASSTILLDRAWING, FRONTEND_SURFACE_RETRY_LIMIT},
        {DDERR_SURFACELOST, FRONTEND_SURFACE_RETRY_LIMIT},
        {DDERR_SURFACEBUSY, FRONTEND_SURFACE_RETRY_LIMIT},
        {DDERR_SURFACEISOBSCURED, FRONTEND_SURFACE_RETRY_LIMIT},
        {DDERR_GENERIC, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        lock_calls = 0;
        lock_answer = c.answer;
        EXPECT_EQ(FrontendDisplay_LockBackBuffer(), nullptr);
        EXPECT_EQ(g_backBufferLocked, 0) << "a failed lock counts as failed";
        EXPECT_EQ(lock_calls, c.calls);
    }
    // The background surface retries only a lost surface and drawing still in progress.
    g_offscreenSurface->vtbl = &counting_vtbl;
    lock_calls = 0;
    // The back buffer retried this same answer up to the limit above; the background must give up
    // after one call.
    lock_answer = DDERR_SURFACEBUSY;
    EXPECT_EQ(FrontendDisplay_LockOffscreenSurface(), 0);
    EXPECT_EQ(lock_calls, 1);
    // Both surfaces get their real table back before counting_vtbl is refilled below, or they
    // would pick up the busy BltFast as well.
    g_backBufferSurface->vtbl = &g_ddSurfaceVtbl;
    g_offscreenSurface->vtbl = &g_ddSurfaceVtbl;

    // A copy that keeps reporting drawing in progress gives up and the present ends.
    counting_vtbl = g_ddSurfaceVtbl;
    counting_vtbl.BltFast = busy_blt_fast;
    // In windowed mode the frame is copied onto the front surface, so its table is the one that
    // must hold the failing BltFast.
    g_frontSurface->vtbl = &counting_vtbl;
    lock_calls = 0;
    FrontendDisplay_PresentFrame();
    EXPECT_EQ(lock_calls, FRONTEND_SURFACE_RETRY_LIMIT);
    g_frontSurface->vtbl = &g_ddSurfaceVtbl;
}

TEST_F(DisplaySurfaces, TheFrontEndsDeviceStartsOnTheFrontSurface)
{
    // The setting has to be in place before Start, because g_useHardware3D is already expected to
    // follow it once the surfaces are up.
    g_gameConfig.use_3d_hardware[0] = 1;
    Start(kModes[1], 1);
    EXPECT_EQ(g_frontendD3DInitialized, 1);
    EXPECT_EQ(g_std3DDeviceOpen, 1);
    EXPECT_EQ(g_pixelFormatCode, 565);
    EXPECT_EQ(g_useHardware3D, 1) << "the single-player setting";
    EXPECT_EQ(g_textColorCodes[0], 0xFFFFu);
    // This is (96, 128, 255) packed as 565: 12 << 11 is 0x6000, 32 << 5 is 0x0400 and blue gives
    // 0x1F, together 0x641F.
    EXPECT_EQ(g_textColorCodes[1], 0x641Fu);
    // Called by hand so that the closed state can be checked; the fixture's own call afterwards
    // finds nothing left to release.
    TearDown();
    EXPECT_EQ(g_frontendD3DInitialized, 0);
    EXPECT_EQ(g_useHardware3D, 0);
    EXPECT_EQ(g_std3DDeviceOpen, 0);
    EXPECT_EQ(g_std3DStartupDone, 0);
    g_gameConfig.use_3d_hardware[0] = 0;
}

TEST(DisplayState, ClearsRecordTheirEventsWithoutADirectDrawObject)
{
    // The tick starts with an empty event list, so the count of 4 below belongs to the four calls
    // that follow.
    QorSnapshot_BeginTick();
    g_surfaceClearColor = 0x1111;
    FrontendDisplay_ClearBackBuffer();
    FrontendDisplay_ClearOffscreenSurface();
    FrontendDisplay_SaveBackBuffer();
    FrontendDisplay_RestoreBackBuffer();
    const QorSnapshot *s = QorSnapshot_WriteCopy();
    ASSERT_EQ(s->surface_event_count, 4u);
    // One kind per call in call order: clear the back buffer, clear the background, save, restore.
    // Each event spans the full screen with its last column and row included, hence 639 and 479.
    const int kinds[] = {7, 8, 1, 0};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(s->surface_events[i].kind, kinds[i]);
        EXPECT_EQ(s->surface_events[i].x1, 639);
        EXPECT_EQ(s->surface_events[i].y1, 479);
    }
    EXPECT_EQ(s->surface_events[0].colour, 0x1111);
    EXPECT_EQ(FrontendDisplay_PresentFrame(), 0);
    EXPECT_EQ(FrontendDisplay_LockBackBuffer(), nullptr);
    g_surfaceClearColor = 0;
}

TEST(DisplayState, PackingClippingAndTheFrameRate)
{
    DDDevice *dd = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    DDPalette *palette = FrontendDisplay_LoadPalette(dd);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(g_displayPalette[255][0], 255);
    EXPECT_EQ(g_displayPalette[255][2], 255);
    // At 555, (96, 128, 255) packs as 12 << 10, 16 << 5 and 31, which is 0x321F; 565 gives 0x641F.
    // A red of 0x1FF must count as 0xFF, since 0x1FF >> 3 would spill past bit 15. The 8-bit rows
    // expect palette indexes, so the palette is loaded first.
    struct Case {
        int32_t bpp;
        uint8_t is555;
        uint32_t r, g, b, packed;
    } cases[] = {
        {16, 1, 255, 255, 255, 0x7FFF},
        {16, 0, 255, 255, 255, 0xFFFF},
        {16, 1, 96, 128, 255, 0x321F},
        {16, 0, 96, 128, 255, 0x641F},
        {8, 0, 0, 0, 0, 4},
        {8, 0, 255, 255, 255, 255},
        {16, 0, 0x1FF, 0, 0, 0xF800},
    };
    for (const Case &c : cases) {
        g_displayBpp = c.bpp;
        g_pixelFormat555 = c.is555;
        EXPECT_EQ(FrontendDisplay_PackRGB(c.r, c.g, c.b), c.packed) << c.bpp << " " << (int)c.is555 << " " << c.r;
    }
    g_displayBpp = 16;
    g_pixelFormat555 = 0;
    palette->vtbl->Release(palette);
    dd->vtbl->Release(dd);

    // The rows build on each other: the third lies wholly right of the screen and is refused, so
    // the clip set by the second row is still there.
    struct ClipCase {
        FrontendRect asked, result;
    } clips[] = {
        {{-20, -5, 700, 500}, {0, 0, 639, 479}},
        {{10, 20, 30, 40}, {10, 20, 30, 40}},
        {{700, 10, 800, 20}, {10, 20, 30, 40}},
    };
    for (const ClipCase &c : clips) {
        FrontendDisplay_SetScreenClipRect640x480(&c.asked);
        FrontendRect now;
        FrontendDisplay_GetScreenClipRect(&now);
        EXPECT_EQ(memcmp(&now, &c.result, sizeof now), 0) << now.x0 << "," << now.y0 << "," << now.x1 << "," << now.y1;
    }
    FrontendDisplay_ResetScreenClipRect();
    FrontendDisplay_SetFrameRate(24);
    // 1000 / 24 is 41.67, cut to 41 whole milliseconds.
    EXPECT_EQ(g_frameIntervalMs, 41);
    FrontendDisplay_SetFrameRate(0);
    EXPECT_EQ(g_frameIntervalMs, 41) << "a rate below 1 is ignored";
}

}  // namespace
