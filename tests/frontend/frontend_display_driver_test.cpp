// The display-driver table, moving the surfaces between DirectDraw objects and borrowing the
// flight display's surfaces.
#include <vector>

#include "classic_render/sw3d.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_screen_support.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/opt_model.h"
#include "options/game_config.h"

namespace {

using velmora_test::DemoScreenTest;
using velmora_test::FrontendScreenTest;

// Makes the screen fixture's DirectDraw object the primary one and sets both configured 3D devices
// to 0, so each test starts on the one driver there is. Tests that change the surfaces or the lock
// begin from that known state.
class DisplayDrivers : public FrontendScreenTest {
   protected:
    void SetUp() override
    {
        FrontendScreenTest::SetUp();
        g_directDrawPrimary = g_directDraw;
        g_selectedDisplayDriver = 0;
        g_gameConfig.threed_device[0] = g_gameConfig.threed_device[1] = 0;
    }
    void TearDown() override
    {
        // The primary pointer only borrows the object held in g_directDraw. It is cleared and not
        // released, and the base fixture then takes the display down.
        g_directDrawPrimary = nullptr;
        g_gameConfig.threed_device[0] = g_gameConfig.threed_device[1] = 0;
        FrontendScreenTest::TearDown();
    }
    // Makes an off-screen surface in system memory that the caller must release. Creation is
    // checked with EXPECT_EQ because ASSERT_EQ needs a function returning void; if it fails, the
    // result is null.
    static DDSurface *Plain(int32_t w, int32_t h)
    {
        DDSURFACEDESC desc = {};
        desc.dwSize = KELVO_DDSURFACEDESC_SIZE;
        // The flags name the fields filled in below. No pixel format is among them, so the surface
        // gets the display's own.
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.dwWidth = (DWORD)w;
        desc.dwHeight = (DWORD)h;
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        DDSurface *s = nullptr;
        EXPECT_EQ(g_directDraw->vtbl->CreateSurface(g_directDraw, &desc, &s, nullptr), DD_OK);
        return s;
    }
};

TEST_F(DisplayDrivers, TheOneDriverTable)
{
    int32_t count = 0;
    const DisplayDriverInfo *table = FrontendDisplay_GetDriverTable(&count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(table[0].name, "Kelvo D3D Renderer");
    EXPECT_EQ(table[0].deviceId, nullptr);
    // Driver 0 accepts resolutions up to index 5 and depths of 8 and 16 bits; index 6 and 32 bits
    // are refused. Index 1 is the first past a table of one, and -1 checks the other end.
    struct Case {
        int32_t driver, resolution, depth, supported;
    } cases[] = {{0, 3, 16, 1}, {0, 0, 8, 1},  {0, 5, 16, 1}, {0, 3, 32, 0},
                 {0, 6, 16, 0}, {1, 3, 16, 0}, {-1, 3, 16, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(FrontendDisplay_DriverSupportsResolutionBpp(c.driver, c.resolution, c.depth), c.supported)
            << c.driver << " " << c.resolution << " " << c.depth;
    // A driver outside the table, or a negative index, changes nothing.
    DDDevice *active = g_directDraw;
    // Each index returns 1, even the two that name no driver, so the result alone does not show
    // that a driver was selected. The selected index and the devices are what to look at.
    for (int32_t index : {1, -1, 0}) {
        EXPECT_EQ(FrontendDisplay_SelectDriver(index), 1);
        EXPECT_EQ(g_selectedDisplayDriver, 0);
        EXPECT_EQ(g_directDraw, active);
        EXPECT_EQ(g_directDrawSecondary, nullptr);
        EXPECT_EQ(g_secondaryDirectDrawActive, 0);
    }
    EXPECT_EQ(FrontendDisplay_SelectActiveDirectDrawDevice(), 0);
    EXPECT_EQ(FrontendDisplay_IsSecondaryDirectDrawActive(), 0);
    EXPECT_EQ(FrontendDisplay_GetDirectDraw(), active);
    EXPECT_EQ(FrontendDisplay_SetWndProcMode(7), 7);
}

TEST_F(DisplayDrivers, SwitchingWithSettingZeroOnThePrimaryChangesNothing)
{
    DDSurface *back = g_backBufferSurface, *front = g_frontSurface;
    // Run once with the back buffer locked and once without, because a switch that did rebuild the
    // surfaces would have to unlock and lock again. The same pointers and the same lock state show
    // that it did not.
    for (int locked : {1, 0}) {
        if (locked) g_drawSurfacePtr = FrontendDisplay_LockBackBuffer();
        EXPECT_EQ(FrontendDisplay_SwitchDriver(0), 1);
        EXPECT_EQ(FrontendDisplay_RestorePrimaryDriver(), 1);
        EXPECT_EQ(g_backBufferSurface, back);
        EXPECT_EQ(g_frontSurface, front);
        EXPECT_EQ(g_backBufferLocked, locked) << "the lock state is kept";
        // Ends the lock of the first pass, so the second starts unlocked.
        FrontendDisplay_UnlockBackBuffer();
    }
}

TEST_F(DisplayDrivers, ReleaseAndReinitAroundAFlight)
{
    // Locked on purpose: the release has to end the lock itself before the surface goes away.
    g_drawSurfacePtr = FrontendDisplay_LockBackBuffer();
    free(g_offscreenBackupBuffer);
    // Cleared after the free so that the pointer does not dangle. With no backup buffer present,
    // the later reinit has to allocate a new one, which the last checks look at.
    g_offscreenBackupBuffer = nullptr;
    EXPECT_EQ(FrontendDisplay_ReleaseSurfacesForFlight(), 1);
    EXPECT_EQ(g_backBufferLocked, 0);
    EXPECT_EQ(g_primarySurface, nullptr);
    EXPECT_EQ(g_frontSurface, nullptr);
    EXPECT_EQ(g_backBufferSurface, nullptr);
    EXPECT_EQ(g_offscreenSurface, nullptr);
    EXPECT_EQ(g_ddPalette, nullptr);
    EXPECT_EQ(FrontendDisplay_SelectPrimaryDirectDrawDevice(), 1);
    EXPECT_EQ(FrontendDisplay_ReinitSurfaces(), 1);
    EXPECT_NE(g_backBufferSurface, nullptr);
    ASSERT_NE(g_offscreenBackupBuffer, nullptr);
    // Reads the last byte of 480 rows at the surface's pitch. That shows the new buffer reaches to
    // the end of the picture and starts out cleared.
    EXPECT_EQ(g_offscreenBackupBuffer[(size_t)g_offscreenSurfacePitch * 480 - 1], 0);
}

TEST_F(DisplayDrivers, BorrowedSurfacesCentreThePictureAndGiveItBack)
{
    // Attaching replaces these pointers and detaching sets the front surface to null, without
    // bringing the front end's own back. The test keeps them here and puts them back at the end.
    DDSurface *own[4] = {g_primarySurface, g_frontSurface, g_backBufferSurface, g_offscreenSurface};
    DDSurface *front = Plain(800, 600), *back = Plain(640, 480), *background = Plain(640, 480);
    DDSurface *small = Plain(320, 200);
    // Too small for the picture: refused, nothing changed.
    EXPECT_EQ(FrontendDisplay_AttachExternalSurfaces(own[0], front, back, background, 320, 200), 0);
    EXPECT_EQ(FrontendDisplay_AttachExternalSurfaces(own[0], small, back, background, 800, 600), 0);
    EXPECT_EQ(FrontendDisplay_AttachExternalSurfaces(own[0], front, small, background, 800, 600), 0);
    EXPECT_EQ(FrontendDisplay_AttachExternalSurfaces(own[0], front, back, nullptr, 800, 600), 0);
    EXPECT_EQ(g_frontSurface, own[1]);
    EXPECT_EQ(g_presentBlitX, 0);

    g_pixelFormat555 = 1;  // the front end's own, which the lender's 565 replaces
    FrontImage_BuildAtlasBlendLut();
    // The table holds eight entries for each 16-bit colour. 0x7C00 is full red in 555, but in 565
    // the same bits mean red 15 of 31 and green 32 of 63, so this entry has to differ between the
    // two formats.
    uint16_t lut555 = g_atlasBlendLut[0x7C00 * 8 + 4];
    ASSERT_EQ(FrontendDisplay_AttachExternalSurfaces(own[0], front, back, background, 800, 600), 1);
    // The 640 x 480 picture is centred on the 800 x 600 display: (800 - 640) / 2 = 80 and (600 -
    // 480) / 2 = 60.
    EXPECT_EQ(g_presentBlitX, 80);
    EXPECT_EQ(g_presentBlitY, 60);
    EXPECT_EQ(g_frontSurface, front);
    EXPECT_EQ(g_drawSurfacePitch, g_backBufferPitch);
    EXPECT_EQ(g_pixelFormat555, 0);
    // The front end's own format is kept aside while the lender's is in use.
    EXPECT_EQ(g_frontendDisplaySavedPixelFormat555, 1);
    EXPECT_NE(g_atlasBlendLut[0x7C00 * 8 + 4], lut555) << "the blend table follows the new format";
    // Borrowing again frees the first backup buffer (the sanitizer build would report a leak).
    ASSERT_EQ(FrontendDisplay_AttachExternalSurfaces(own[0], front, back, background, 800, 600), 1);
    EXPECT_EQ(g_presentBlitX, 80);
    ASSERT_NE(g_offscreenBackupBuffer, nullptr);
    // Detaching clears the offset and frees the backup buffer made for the loan. The lent surfaces
    // are not released, so the releases below are the lender's own.
    EXPECT_EQ(FrontendDisplay_DetachExternalSurfaces(), 1);
    EXPECT_EQ(g_presentBlitX, 0);
    EXPECT_EQ(g_presentBlitY, 0);
    EXPECT_EQ(g_frontSurface, nullptr);
    EXPECT_EQ(g_offscreenBackupBuffer, nullptr);
    // The lender still owns its surfaces; the front end's own come back with its pointers.
    for (DDSurface *s : {front, back, background, small}) s->vtbl->Release(s);
    g_primarySurface = own[0];
    g_frontSurface = own[1];
    g_backBufferSurface = own[2];
    g_offscreenSurface = own[3];
}

TEST_F(DisplayDrivers, PixelFormatQueryFollowsWhoDrawsWhere)
{
    // When the flight draws into the front end's surfaces, the answer comes from the front end's
    // flag, whatever the code says. Otherwise it comes from the code alone: 565 with the flag set
    // still gives 0. The pairs disagree on purpose, to show which of the two was read.
    struct Case {
        int32_t render_to_frontend, loading, hardware;
        uint8_t frontend555;
        int32_t code;
        int expected;
    } cases[] = {
        {1, 0, 0, 1, 565, 1}, {1, 0, 0, 0, 555, 0},  // the flight draws into the front end's surfaces
        {0, 0, 0, 1, 565, 0}, {0, 0, 0, 0, 555, 1},  // else the classic renderer's code
        {1, 1, 0, 1, 565, 1},                        // loading without hardware 3D changes nothing
    };
    // These globals belong to the flight code and not to the fixture, so the test has to put them
    // back itself.
    int32_t kept_render = g_flightRenderToFrontend, kept_loading = g_loadingModel, kept_hw = g_useHardware3D;
    int32_t kept_code = g_pixelFormatCode;
    for (const Case &c : cases) {
        g_flightRenderToFrontend = c.render_to_frontend;
        g_loadingModel = c.loading;
        g_useHardware3D = c.hardware;
        g_pixelFormat555 = c.frontend555;
        g_pixelFormatCode = c.code;
        EXPECT_EQ(Display_IsPixelFormat555(), c.expected) << c.render_to_frontend << " " << c.code;
    }
    g_flightRenderToFrontend = kept_render;
    g_loadingModel = kept_loading;
    g_useHardware3D = kept_hw;
    g_pixelFormatCode = kept_code;
    g_pixelFormat555 = 0;
}

// Uses the demo data because the cursor's named pictures have to load again after the format
// change.
class DriverFormatChange : public DemoScreenTest {};

TEST_F(DriverFormatChange, AFormatChangeRebuildsTheBlendTableCursorAndPalette)
{
    g_directDrawPrimary = g_directDraw;
    g_selectedDisplayDriver = 0;
    // Driver 1 is outside the table: the surfaces are made again on the primary, whose format
    // (565) is not the one the front end had.
    g_gameConfig.threed_device[0] = 1;
    g_pixelFormat555 = 1;
    FrontImage_BuildAtlasBlendLut();
    uint16_t lut555 = g_atlasBlendLut[0x7C00 * 8 + 4];
    // With the cursor's pictures gone beforehand, finding "cursor" after the switch proves that
    // the switch loaded it.
    FrontendCursor_FreeResources();
    // Taken before the switch, so the check below shows that the new back buffer is locked again
    // as the old one was.
    g_drawSurfacePtr = FrontendDisplay_LockBackBuffer();
    EXPECT_EQ(FrontendDisplay_SwitchDriver(0), 1);
    EXPECT_EQ(g_pixelFormat555, 0);
    EXPECT_EQ(g_backBufferLocked, 1);
    ASSERT_NE(g_atlasBlendLut, nullptr);
    EXPECT_NE(g_atlasBlendLut[0x7C00 * 8 + 4], lut555);
    EXPECT_EQ(FrontImage_ResourceExists("cursor"), 1) << "the cursor's pictures loaded again";
    // The same format again rebuilds nothing.
    uint16_t *table = g_atlasBlendLut;
    EXPECT_EQ(FrontendDisplay_SwitchDriver(0), 1);
    EXPECT_EQ(g_atlasBlendLut, table);
    // This fixture does not share the clean-up of DisplayDrivers, so the device setting and the
    // borrowed primary pointer are reset here.
    g_gameConfig.threed_device[0] = 0;
    g_directDrawPrimary = nullptr;
}

}  // namespace
