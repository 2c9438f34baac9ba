// A writer-made model and a sprite drawn through the emulated Direct3D device on lavapipe and
// read back from its draw target.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "classic_render/lens_flare.h"
#include "classic_render/render_fixture.h"
#include "classic_render/render_quad.h"
#include "classic_render/renderer.h"
#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_map.h"
#include "flight/flight_palette.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "formats/file_tree.h"
#include "formats/opt_writer.h"
#include "frontend/frontend_display.h"
#include "gamedata/model/model_texture.h"
#include "gamedata/model/model_type.h"
#include "gamedata/opt_model.h"
#include "gamedata/sprite_texture.h"
#include "hangar/hangar.h"
#include "hangar/yard.h"
#include "host/flight_task.h"
#include "host/runtime/file_io.h"
#include "host/runtime/memory.h"
#include "hud/hud.h"
#include "legacy_api/config.h"
#include "legacy_api/d3d.h"
#include "legacy_api/ddraw.h"
#include "mission/player.h"
#include "options/game_config.h"
#include "platform/events.h"
#include "platform/render_test_util.h"
#include "rooms/model_preview.h"
#include "support/flight_world.h"
#include "support/test_support.h"

namespace {

class RenderDeviceTest : public render_test::Platform {
   protected:
    void SetUp() override
    {
        render_test::Platform::SetUp();
        ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
        dd->vtbl->SetDisplayMode(dd, 640, 480, 16, 0, 0);
        DDSURFACEDESC desc = {};
        desc.dwSize = KELVO_DDSURFACEDESC_SIZE;
        desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT;
        desc.dwWidth = desc.dwHeight = 64;
        ASSERT_EQ(dd->vtbl->CreateSurface(dd, &desc, &target, nullptr), DD_OK);
        DDBLTFX fx = {};
        fx.dwSize = 100;
        ASSERT_EQ(target->vtbl->Blt(target, nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
        Renderer_InitD3DDevice(dd, target);
        ASSERT_EQ(g_useHardware3D, 1) << "std3D opens the emulated HAL device";
        // The fill above cleared only the surface's memory: the device's target was not made yet,
        // and a new GPU target starts with whatever an earlier test's frame left there.
        ASSERT_EQ(target->vtbl->Blt(target, nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
        ASSERT_TRUE(velmora_test::InitVfsAt(&vfs, dir.path()));
        D3DInfo_InitPool();
        sw3d_InitSceneBuffers();
        g_useHardware3D = 1;
        g_projScale = 64.0f;
        g_projScaleInt = 64;
        SetFlightViewport(64, 64, 0, 0);
        g_screenWidth = g_screenHeight = 64;
        g_surfaceWidth = g_surfaceHeight = 64;
        g_std3DStartScenePending = 1;
        RenderBatch_AllocMeshPassBatches();
    }
    void TearDown() override
    {
        for (int32_t h : loaded) OptModel_FreeHandle(h);
        if (g_loadOptBufHandle) OptModel_FreeHandle(g_loadOptBufHandle);
        D3DInfo_ReleaseAll();
        File_SetVfs(nullptr);
        KelvoVfs_DeinitInternal(&vfs);
        std3D_Close(1);
        std3D_Shutdown();
        if (target) target->vtbl->Release(target);
        if (dd) dd->vtbl->Release(dd);
        KelvoDx5_Shutdown();
        EXPECT_EQ(Kelvo_FatalErrorRequested(), 0);
        render_test::Platform::TearDown();
    }
    struct Probe {
        const char *name;
        int x, y;
        uint32_t rgba;
    };
    // Each probe's colour within 3 a channel in the draw target.
    template <size_t N>
    void ExpectProbes(const Probe (&probes)[N])
    {
        std::vector<uint8_t> px = render_test::ReadBytes(target->draw_target);
        for (const Probe &p : probes) {
            uint32_t got = Pixel(px, p.x, p.y);
            for (int shift = 8; shift < 32; shift += 8)
                EXPECT_NEAR((int)((got >> shift) & 255), (int)((p.rgba >> shift) & 255), 3)
                    << p.name << " got " << std::hex << got;
        }
    }
    uint32_t Pixel(const std::vector<uint8_t> &px, int x, int y)
    {
        const uint8_t *p = &px[(size_t)(y * 64 + x) * 4];
        return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
    }
    DDDevice *dd = nullptr;
    DDSurface *target = nullptr;
    velmora_test::TempDir dir;
    KelvoVfs vfs = {};
    std::vector<int32_t> loaded;
};

TEST_F(RenderDeviceTest, ModelAndSpriteReadBack)
{
    // One square mesh at view depth 100: on screen from 6.4 to 57.6 both ways.
    formats::OptWriter w;
    int root = OptAddGroup(w, OPT_NODE_GROUP, "");
    OptAddChild(w, root, OptAddMeshVertices(w, {-40, -40, 100, 40, -40, 100, 40, 40, 100, -40, 40, 100}));
    OptAddChild(w, root, OptAddTextureCoordinates(w, {0, 0, 1, 0, 1, 1, 0, 1}));
    OptAddChild(w, root, OptAddFaceDataWithNormals(w, 4, {0, 1, 2, 3}, {0, 0, -1}));  // facing the eye
    w.roots.push_back(root);
    ASSERT_TRUE(formats::WriteFile(dir.path(), "square.opt", formats::OptWrite(w)));
    int32_t h = OptModel_LoadHandle("square.opt");
    ASSERT_NE(h, 0);
    loaded.push_back(h);
    OptModel *m = (OptModel *)Memory_LockHandle((MemHandle)h);
    OptModel_AdjustOptimizedPolyObjectPointers(m);

    // The target has no depth buffer: the mesh preset without the depth bits.
    uint32_t saved_preset = g_d3dRenderStateTexturedMesh;
    g_d3dRenderStateTexturedMesh &= ~0x1800u;
    // The frame clear fills the back buffer with the transparent text colour.
    g_flightBackBufferSurface = target;
    uint16_t saved_colour = g_flightTextPalette[g_flightColorEscapeBypassChar];
    g_flightTextPalette[g_flightColorEscapeBypassChar] = 0x001F;
    RenderScene_Initialize(1);
    RenderScene_ClearFrameBuffers();
    g_flightBackBufferSurface = nullptr;
    g_flightTextPalette[g_flightColorEscapeBypassChar] = saved_colour;
    ModelNodeWalkState c = {};
    c.model_to_view[0][0] = c.model_to_view[1][1] = c.model_to_view[2][2] = 1.0f;
    uint8_t saved_lighting = g_dirLightingEnabled;
    g_dirLightingEnabled = 0;  // every vertex the flat 0.4
    for (int32_t i = 0; i < m->root_count; ++i) RenderScene_DrawModelNode(m, m->roots[i], &c);
    g_dirLightingEnabled = saved_lighting;
    Memory_UnlockHandle((MemHandle)h);

    // An 8 x 8 red frame at scale 1.0 spans 16 pixels, centred 16 up from the bottom edge.
    std::vector<uint16_t> red(64, 0xF800);
    VBuffer source;
    std3D_InitMemoryVBuffer(&source, 8, 8, 16, 16, (uint8_t *)red.data());
    VBuffer *sources[1] = {&source};
    Std3DTextureSurface *surface = nullptr;
    ASSERT_EQ(std3D_CreateMipSurface(&surface, sources, STD3D_FORMAT_565, nullptr, 1, 0), 1);
    SpriteTexLevelImage frame = {(uint8_t *)surface, 8, 8, -1, 0};
    RenderQuadPlacement place = {16, 16, 10, 0, 512};
    RenderQuad_DrawRotatedSprite(&place, &frame, 0x8612);
    RenderScene_EffectsPass();
    RenderScene_End3D();
    g_d3dRenderStateTexturedMesh = saved_preset;
    EXPECT_EQ(g_flightRenderStatTriCount, 4u);

    std::vector<uint8_t> px = render_test::ReadBytes(target->draw_target);
    struct Probe {
        int x, y;
        uint32_t rgba;
    } probes[] = {
        {32, 32, 0xB0B0B0FF},  // the mesh: unlit 0.4 is 48 + 128
        {40, 20, 0xB0B0B0FF}, {2, 2, 0x0000FFFF},
        {60, 60, 0x0000FFFF}, {16, 48, 0xFF0000FF},  // the sprite, y up from the bottom
        {16, 30, 0xB0B0B0FF},
    };
    for (const Probe &p : probes) {
        uint32_t got = Pixel(px, p.x, p.y);
        for (int shift = 8; shift < 32; shift += 8)
            EXPECT_NEAR((int)((got >> shift) & 255), (int)((p.rgba >> shift) & 255), 3)
                << p.x << "," << p.y << " got " << std::hex << got;
    }
    std3D_DeleteTextureSurface(surface);
}

// The front end's shaded preview on the device at the rooms' own camera (1,280 back along -y,
// level): a writer-made card 12,000 ahead (scaled to 750 across: 29 pixels) lights the middle of
// the viewport and nothing outside it.
TEST_F(RenderDeviceTest, ShadedPreviewAtTheRoomsCameraDrawsInsideItsViewport)
{
    formats::OptWriter w;
    int root = OptAddGroup(w, OPT_NODE_GROUP, "");
    OptAddChild(w, root, OptAddMeshVertices(w, {-1, 0, -0.6f, 1, 0, -0.6f, 1, 0, 0.6f, -1, 0, 0.6f}));
    OptAddChild(w, root, OptAddFaceDataWithNormals(w, 4, {0, 1, 2, 3, 3, 2, 1, 0}, {0, -1, 0, 0, 1, 0}));
    w.roots.push_back(root);
    ASSERT_TRUE(formats::WriteFile(dir.path(), "card.opt", formats::OptWrite(w)));
    const uint32_t saved_preset = g_d3dRenderStateTexturedMesh;
    g_d3dRenderStateTexturedMesh &= ~0x1800u;  // the target has no depth buffer
    g_frontendD3DInitialized = 1;
    g_localPlayer = 0;
    // The front end's surface is the preview's 480 rows high: no margin above the viewport.
    g_surfaceHeight = 480;
    ASSERT_EQ(ModelPreview_LoadModel("card", 0), 1);
    ModelPreview_SetObjectEulerDegrees(90, 20, 0);
    ModelPreview_SetObjectWorldPosition(0, 12000, 0);
    // A blue frame: whatever the light makes of the card, it differs.
    DDBLTFX fx = {};
    fx.dwSize = 100;
    fx.dwFillColor = 0x001F;
    ASSERT_EQ(target->vtbl->Blt(target, nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    std::vector<uint8_t> before = render_test::ReadBytes(target->draw_target);
    ASSERT_EQ(ModelPreview_RenderViewport(12, 8, 40, 36, nullptr, 0, 0), 1);
    ModelPreview_FreeResources();
    g_frontendD3DInitialized = 0;
    g_surfaceHeight = 64;
    g_d3dRenderStateTexturedMesh = saved_preset;
    std::vector<uint8_t> px = render_test::ReadBytes(target->draw_target);
    int inside = 0, outside = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            if (Pixel(px, x, y) == Pixel(before, x, y)) continue;
            (x >= 12 && x < 52 && y >= 8 && y < 44 ? inside : outside)++;
        }
    EXPECT_GT(inside, 100) << "the card shows in the viewport";
    EXPECT_EQ(outside, 0);
    EXPECT_NE(Pixel(px, 32, 26), Pixel(before, 32, 26)) << "the viewport's middle";
    EXPECT_EQ(Pixel(px, 13, 9), Pixel(before, 13, 9)) << "the viewport's corner";
}

// The HUD's MFD frame pairs and the targeting computer frame as quads of the HUD texture sheet,
// read back where they belong on a 64 x 64 screen at HUD scale 1/8.
TEST_F(RenderDeviceTest, HudFramesAppearInPlace)
{
    // The HUD's presets test depth: the device's depth buffer is cleared to the far plane.
    g_d3dViewport->vtbl->Clear2(g_d3dViewport, 0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    std::vector<uint16_t> white(64 * 64, 0xFFFF);
    VBuffer source;
    std3D_InitMemoryVBuffer(&source, 64, 64, 16, 128, (uint8_t *)white.data());
    VBuffer *sources[1] = {&source};
    Std3DTextureSurface *surface = nullptr;
    ASSERT_EQ(std3D_CreateMipSurface(&surface, sources, STD3D_FORMAT_565, nullptr, 1, 0), 1);
    std::vector<SpriteTexLevelImage> frames(11, SpriteTexLevelImage{(uint8_t *)surface, 64, 64, -1, 0});
    ModelTypeEntry *e = &g_modelTypeTable[HUD_TEXTURE_SHEET_TYPE];
    const ModelTypeEntry saved_entry = *e;
    e->kind_flags = 4;
    e->type_flags = FEDISKIO_TEX_ONE_LEVEL | FEDISKIO_TEX_ANIMATED;
    e->frames = frames.data();
    e->line = 11;
    g_players[0] = PlayerRecord{};
    g_localPlayer = 0;
    g_screenWidth = g_screenHeight = 64;
    g_flightHudScaleFactor = 0.125f;
    Hud_InitHUD();  // left MFD active; frames at (12, 9) and (52, 9) from the bottom, the panel at (32, 7)
    g_hudColors[0] = 0xFF0000FF;   // blue
    g_hudColors[1] = 0xFF00FF00;   // green: the active side's inner frame
    g_players[0].mapViewMode = 1;  // in the map view the panel needs no craft
    RenderScene_Initialize(1);
    RenderScene_ClearFrameBuffers();
    Hud_DrawMfdFrames3D();
    Hud_DrawCMD3D();
    RenderScene_EffectsPass();
    RenderScene_End3D();
    g_players[0].mapViewMode = 0;

    const Probe probes[] = {
        {"left inner frame, active", 12, 55, 0x00FF00FF},    {"left outer frame", 6, 55, 0x0000FFFF},
        {"right inner frame, inactive", 52, 55, 0x0000FFFF}, {"targeting computer frame", 32, 57, 0x0000FFFF},
        {"between the panes", 24, 40, 0x000000FF},           {"above the panel", 32, 30, 0x000000FF},
    };
    ExpectProbes(probes);
    std3D_DeleteTextureSurface(surface);
    *e = saved_entry;
    g_flightHudScaleFactor = 1.0f;
}

// The flight view's object pass on the device: a writer-made square model of 800 units facing
// the eye from depth 1,000 covers the middle of the frame (6.4 to 57.6 both ways) when its
// genus is drawn as a model, and leaves the cleared frame when it is not.
class FlightViewFrame : public RenderDeviceTest {
   protected:
    enum { TYPE = 40, SLOT = 5 };
    void SetUp() override
    {
        RenderDeviceTest::SetUp();
        flight_world::open_world();
        g_regionMainObjectSlotEnd = 48;
        saved_entries = g_renderObjectListEntries;
        g_renderObjectListEntries = entries;
        g_modelTypeTable[TYPE].value = 600;
        // Camera at the origin looking along +z.
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) g_camMat[r][k] = r == k ? 32767 : 0, g_viewMtx[r][k] = r == k ? 1.0f : 0.0f;
        g_camShadowValid = 0;
    }
    void TearDown() override
    {
        memset(g_loadedModels, 0, sizeof g_loadedModels);
        g_cockpitModel = 0;
        g_renderObjectListEntries = saved_entries;
        RenderList_Reset();
        flight_world::reset_globals();
        RenderDeviceTest::TearDown();
    }
    // The square at model depth z facing -z; its handle.
    uint16_t Square(const char *name, float z)
    {
        formats::OptWriter w;
        int root = OptAddGroup(w, OPT_NODE_GROUP, "");
        OptAddChild(w, root, OptAddMeshVertices(w, {-400, -400, z, 400, -400, z, 400, 400, z, -400, 400, z}));
        OptAddChild(w, root, OptAddTextureCoordinates(w, {0, 0, 1, 0, 1, 1, 0, 1}));
        OptAddChild(w, root, OptAddFaceDataWithNormals(w, 4, {0, 1, 2, 3}, {0, 0, -1}));
        w.roots.push_back(root);
        EXPECT_TRUE(formats::WriteFile(dir.path(), name, formats::OptWrite(w)));
        const int32_t h = OptModel_LoadHandle(name);
        EXPECT_NE(h, 0);
        loaded.push_back(h);
        return (uint16_t)h;
    }
    // An object of TYPE whose model axes are the world's.
    ObjectSlot *Object(uint8_t genus, int32_t depth, int32_t slot = SLOT)
    {
        ObjectSlot *o = flight_world::place(slot, TYPE, genus, 0, 0, depth);
        o->pitch = 0x4000;  // level: the statics' rows from their angles are the world's too
        if (slot >= g_regionMainObjectSlotEnd) return o;
        MobileObject *m = flight_world::give_mobile(slot);
        memset(m->axes, 0, sizeof m->axes);
        m->axes[OBJECT_AXIS_SIDE][0] = 32767, m->axes[OBJECT_AXIS_FORWARD][1] = -32767;
        m->axes[OBJECT_AXIS_UP][2] = 32767;
        m->orientDirty = 0;
        return o;
    }
    // The camera turned to heading 0x2000 and pitch 0x3000 at a point off the origin, and a craft
    // `depth` ahead of it along its depth row whose model axes lie along the view axes (side the
    // camera's right, forward its up, up its forward): the frame shows what the straight camera
    // shows of a craft at (0, 0, depth).
    ObjectSlot *TurnedCameraObject(uint8_t genus, int32_t depth)
    {
        PlayerRecord *p = Player_Local();
        p->camera.camX = 2000, p->camera.camY = -1500, p->camera.camZ = 700;
        FVIEW_BuildCameraOrient(0, 0x3000, 0x2000, 0, 0, 0, -1, -1);
        int32_t at[3];
        for (int k = 0; k < 3; ++k) at[k] = (int32_t)lround((double)depth * g_camMat[2][k] / 32767.0);
        ObjectSlot *o = flight_world::place(SLOT, TYPE, genus, p->camera.camX + at[0], p->camera.camY + at[1],
                                            p->camera.camZ + at[2]);
        MobileObject *m = flight_world::give_mobile(SLOT);
        for (int k = 0; k < 3; ++k) {
            m->axes[OBJECT_AXIS_SIDE][k] = (int16_t)g_camMat[0][k];
            m->axes[OBJECT_AXIS_FORWARD][k] = (int16_t)-g_camMat[1][k];
            m->axes[OBJECT_AXIS_UP][k] = (int16_t)g_camMat[2][k];
        }
        m->orientDirty = 0;
        return o;
    }
    // One view on a cleared blue frame, unlit (every vertex the flat 0.4).
    void Render()
    {
        const uint32_t saved_preset = g_d3dRenderStateTexturedMesh;
        g_d3dRenderStateTexturedMesh &= ~0x1800u;
        g_flightBackBufferSurface = target;
        const uint16_t saved_clear = g_flightTextPalette[g_flightColorEscapeBypassChar];
        g_flightTextPalette[g_flightColorEscapeBypassChar] = 0x001F;
        RenderScene_Initialize(1);
        RenderScene_ClearFrameBuffers();
        const uint8_t saved_lighting = g_dirLightingEnabled;
        g_dirLightingEnabled = 0;
        FlightView_Render();
        RenderScene_End3D();
        g_dirLightingEnabled = saved_lighting;
        g_flightBackBufferSurface = nullptr;
        g_flightTextPalette[g_flightColorEscapeBypassChar] = saved_clear;
        g_d3dRenderStateTexturedMesh = saved_preset;
    }
    void ExpectSquare(int drawn)
    {
        const uint32_t model = drawn ? 0xB0B0B0FF : 0x0000FFFF;
        const Probe probes[] = {
            {"the model's middle", 32, 32, model},
            {"inside a corner", 10, 54, model},
            {"outside the model", 2, 2, 0x0000FFFF},
            {"outside, far corner", 61, 61, 0x0000FFFF},
        };
        ExpectProbes(probes);
    }
    RenderListEntry entries[RENDER_LIST_CAPACITY];
    void *saved_entries = nullptr;
};

// PowerVR boards draw the target inset after the frame's scene, in a scene of its own.
TEST_F(FlightViewFrame, PowerVrDrawsTheTargetInsetAfterTheScene)
{
    static int insets;
    g_hudTraceHook = [](const char *name) { insets += strcmp(name, "Hud_DrawHudTargetInsetIfEnabled") == 0; };
    const uint8_t saved = g_flightConfPowerVr;
    for (uint8_t power_vr = 0; power_vr < 2; ++power_vr) {
        insets = 0;
        g_flightConfPowerVr = power_vr;
        FlightView_RenderFrame();
        EXPECT_EQ(insets, power_vr) << "PowerVR " << (int)power_vr;
    }
    g_flightConfPowerVr = saved;
    g_hudTraceHook = nullptr;
}

struct ViewedObject {
    const char *name;
    uint8_t genus;
    int32_t depth;
    int drawn;
    int32_t slot;  // 48 and above: the region's statics
    int turned;    // the camera turned and off the origin, the craft ahead of it
};
class FlightViewDrawn : public FlightViewFrame, public ::testing::WithParamInterface<ViewedObject> {};

TEST_P(FlightViewDrawn, ModelsOfTheDrawnGeneraReachTheFrame)
{
    const ViewedObject c = GetParam();
    g_loadedModels[TYPE] = Square("square.opt", 0);
    // A frame on a type without a billboard texture shows nothing.
    if (c.turned)
        TurnedCameraObject(c.genus, c.depth);
    else
        Object(c.genus, c.depth, c.slot)->visualVariant = c.slot == 51;
    Render();
    ExpectSquare(c.drawn);
}

// A sun object (types 265-270, genus 13) drawn in the frame flares in the tint of its flare
// index when it is near enough and nothing hides it (the flare left in the queue's first place).
TEST_F(FlightViewFrame, SunObjectsFlareInTheirTintWhenNearEnough)
{
    const struct {
        const char *what;
        uint16_t type;
        uint8_t frame;
        int32_t depth;
        int32_t index;  // -1: no flare
    } cases[] = {
        {"index 2 in front", 267, 4, 1000, 2},
        {"index 5", 270, 1, 1000, 5},
        {"deeper than 16,383", 267, 4, 20000, -1},
        {"not a sun type", 271, 4, 1000, -1},
    };
    const uint8_t saved_flares = g_gameConfig.lensflare[0];
    g_gameConfig.lensflare[0] = 1;
    for (const auto &c : cases) {
        ModelTypeEntry *e = &g_modelTypeTable[c.type];
        const ModelTypeEntry saved = *e;
        e->value = 600, e->line = 10;  // ten frames: index = 10 - frame - 4
        ObjectSlot *o = flight_world::place(SLOT, c.type, 13, 0, 0, c.depth);
        o->visualVariant = c.frame;
        g_lensFlareQueueCount = 0;
        g_lensFlareQueue[0].colour = 0;  // the frame's effects pass draws and empties the queue
        Render();
        EXPECT_EQ(g_lensFlareQueue[0].colour, c.index < 0 ? 0u : g_flareSpriteOrColor[c.index]) << c.what;
        *e = saved;
        memset(o, 0, sizeof *o);
    }
    g_lensFlareQueueCount = 0;
    g_gameConfig.lensflare[0] = saved_flares;
}

// From the cockpit the craft shows the cockpit model in its type's slot (here the craft has no
// model of its own), drawn around the eye; the slot is put back after the frame.
TEST_F(FlightViewFrame, CockpitModelStandsInForTheCraftsOwn)
{
    g_cockpitModel = Square("cockpit.opt", 1000);
    Object(0, 0);
    PlayerRecord *p = flight_world::fly(SLOT);
    p->camera.camObject = SLOT, p->camera.camExternal = 0, p->seat = 0, p->lookEnabled = 1, p->lookPilotAllowed = 1;
    memset(p->eyeOffsets, 0, sizeof p->eyeOffsets);
    Render();
    ExpectSquare(1);
    EXPECT_EQ(g_loadedModels[TYPE], 0) << "the craft's own slot is put back";
    EXPECT_EQ(g_cockpitViewActive, 0);
}

// In the obstacle course the view draws and lights only what the player's stage shows: a ring
// (on the side-1 rings, not before the course) and a blast of a junk type behind the eye (before
// the course, not on the rings).
TEST_F(FlightViewFrame, TheCourseDrawsAndLightsOnlyWhatTheStageShows)
{
    enum { RING = 380, JUNK = 395 };
    g_loadedModels[RING] = Square("ring.opt", 0);
    g_modelTypeTable[RING].value = 600;
    Object(21, 1000)->objectType = RING;
    flight_world::place(6, JUNK, 13, 0, 0, -5000);
    const int32_t saved_mode = g_yardChallengeMode;
    struct Case {
        uint8_t course;
        int32_t stage, drawn, lights;
    };
    const Case cases[] = {{1, 0, 0, 1}, {1, 3, 1, 0}, {0, 0, 1, 1}};
    for (const Case &c : cases) {
        g_obstacleCourseModeActive = c.course;
        g_yardChallengeMode = 4;
        g_yardContext.players[0].stage = c.stage;
        Render();
        SCOPED_TRACE(testing::Message() << "course " << +c.course << " stage " << c.stage);
        ExpectSquare(c.drawn);
        EXPECT_EQ(g_scenePointLightCount, c.lights);
    }
    g_obstacleCourseModeActive = 0;
    g_yardChallengeMode = saved_mode;
    memset(&g_yardContext, 0, sizeof g_yardContext);
    g_loadedModels[RING] = 0;
}

INSTANTIATE_TEST_SUITE_P(ByGenus, FlightViewDrawn,
                         ::testing::Values(ViewedObject{"a craft", 0, 1000, 1, 5, 0},
                                           ViewedObject{"genus 21", 21, 1000, 1, 5, 0},
                                           ViewedObject{"genus 20 with its mesh textures", 20, 1000, 1, 5, 0},
                                           ViewedObject{"genus 8: not drawn from the main slots", 8, 1000, 0, 5, 0},
                                           ViewedObject{"a craft behind the camera", 0, -1000, 0, 5, 0},
                                           ViewedObject{"a static model", 8, 1000, 1, 50, 0},
                                           ViewedObject{"a static model with a frame", 8, 1000, 0, 51, 0},
                                           ViewedObject{"a craft ahead of a turned camera", 0, 1000, 1, 5, 1},
                                           ViewedObject{"genus 21 ahead of a turned camera", 21, 1000, 1, 5, 1},
                                           ViewedObject{"a craft behind a turned camera", 0, -1000, 0, 5, 1}),
                         [](const ::testing::TestParamInfo<ViewedObject> &i) { return std::to_string(i.index); });

// A font sheet in format `code`: every cell of the font's size has its first `columns` columns
// `lit`, the rest `clear`.
struct SheetTexels {
    uint16_t code, lit, clear;
};
static SpriteTexLevelImage GlyphSheet(int32_t cell, int32_t columns, SheetTexels t)
{
    SpriteTexLevelImage s = {};
    s.width = (uint16_t)(16 * cell), s.height = (uint16_t)(14 * cell);
    s.image = (uint8_t *)calloc(1, 18 + (size_t)s.width * s.height * 2);
    memcpy(s.image, &t.code, 2);
    uint16_t *px = (uint16_t *)(s.image + 18);
    for (int32_t y = 0; y < s.height; ++y)
        for (int32_t x = 0; x < s.width; ++x) px[(size_t)y * s.width + x] = x % cell < columns ? t.lit : t.clear;
    return s;
}

// The three flight fonts of `t` sheets (every cell's first four columns lit) remapped and
// uploaded, and the flight text set to draw white hardware glyphs of the 12-pixel font inside
// (0, 0)-(w, h); Close puts the text state back and frees the fonts.
struct HardwareGlyphText {
    SpriteTexLevelImage *fonts = nullptr;
    uint16_t saved_colour = 0;
    int32_t (*saved_char)(uint8_t) = nullptr;
    int Open(SheetTexels t, int32_t w, int32_t h)
    {
        SpriteTexLevelImage *frames =
            (SpriteTexLevelImage *)Memory_CallocTagged("SPECIESTMINFO", 3, sizeof(SpriteTexLevelImage));
        frames[0] = GlyphSheet(12, 4, t);
        frames[1] = GlyphSheet(16, 4, t);
        frames[2] = GlyphSheet(10, 4, t);
        fonts = FlightText_RemapHardwareFontTextures(frames, 3, 1);
        if (!fonts) return 0;
        for (int i = 0; i < FLIGHT_FONT_TEXTURES; ++i) FeDiskIo_UploadTexLevelToStd3D(&fonts[i]);
        FlightText_BuildWidthTables();
        g_flightHudScaleFactor = 1.0f;
        FlightText_SetFontTier(1);  // the 12-pixel font
        FlightText_ClearQueue();
        saved_colour = g_flightTextPalette[200];
        g_flightTextPalette[200] = 0xFFFF;  // white: the glyph shows its texels' colour
        FlightText_SetColor(200);
        FlightText_SetShadowEnabled(0);
        FlightText_SetWordWrap(0);
        FlightText_SetRenderOffset(0, 0);
        FlightText_SetClipRect(0, 0, w, h);
        saved_char = g_flightDrawCharFn;
        g_flightDrawCharFn = FlightText_DrawHardwareGlyph;
        return 1;
    }
    void Close()
    {
        if (!fonts) return;
        g_flightDrawCharFn = saved_char;
        g_flightTextPalette[200] = saved_colour;
        for (int i = 0; i < FLIGHT_FONT_TEXTURES; ++i)
            std3D_DeleteTextureSurface((Std3DTextureSurface *)fonts[i].image);
        Memory_FreeTagged("SPECIESTMINFO", fonts);
        g_flightFontTextures = nullptr;
        fonts = nullptr;
    }
};

// Starts a classic frame on `back` cleared blue; untextured-preset bits off as the flight sets them.
static uint32_t BeginBlueFrame(DDSurface *back)
{
    const uint32_t saved_preset = g_d3dRenderStateTexturedMesh;
    g_d3dRenderStateTexturedMesh &= ~0x1800u;
    DDSurface *saved_back = g_flightBackBufferSurface;
    g_flightBackBufferSurface = back;
    const uint16_t saved_clear = g_flightTextPalette[g_flightColorEscapeBypassChar];
    g_flightTextPalette[g_flightColorEscapeBypassChar] = 0x001F;  // a blue frame
    RenderScene_Initialize(1);
    RenderScene_ClearFrameBuffers();
    g_flightBackBufferSurface = saved_back;
    g_flightTextPalette[g_flightColorEscapeBypassChar] = saved_clear;
    return saved_preset;
}

// One glyph at (x, y) queued, flushed through the classic batch and the scene ended.
static void DrawQueuedGlyph(int32_t x, int32_t y, uint32_t saved_preset)
{
    FlightText_SetCursor(x, y);
    FlightText_DrawString("H");
    EXPECT_EQ(FlightText_QueuedGlyphCount(), 1);
    FlightText_FlushQueue();
    EXPECT_EQ(FlightText_QueuedGlyphCount(), 0);
    RenderScene_EffectsPass();
    RenderScene_End3D();
    g_d3dRenderStateTexturedMesh = saved_preset;
}

// Flight text queued in the hardware path reaches the draw target through the classic batch:
// the glyph where the cursor was, in the text colour, its triangle's spill over empty cells clear,
// from keyed 565 sheets (the hardware font's format) and from 1555 ones.
class FlightTextDrawn : public RenderDeviceTest, public ::testing::WithParamInterface<SheetTexels> {};

TEST_P(FlightTextDrawn, ReachesTheDrawTarget)
{
    HardwareGlyphText text;
    ASSERT_TRUE(text.Open(GetParam(), 64, 64));
    DrawQueuedGlyph(20, 20, BeginBlueFrame(target));
    const Probe probes[] = {
        {"the glyph's first column", 20, 21, 0x00FF00FF}, {"the glyph's last lit column", 23, 30, 0x00FF00FF},
        {"past the lit columns", 26, 25, 0x0000FFFF},     {"left of the cursor", 16, 21, 0x0000FFFF},
        {"below the line", 21, 34, 0x0000FFFF},           {"far away", 50, 50, 0x0000FFFF},
    };
    ExpectProbes(probes);
    text.Close();
}

// Green glyphs: keyed 565 with key 0 in the header, and 1555 whose clear texels are green too but
// without the alpha bit.
INSTANTIATE_TEST_SUITE_P(KeyedSheets, FlightTextDrawn,
                         ::testing::Values(SheetTexels{3, 0x07E0, 0}, SheetTexels{2, 0x83E0, 0x03E0}));

// The hangar's menu column on the hardware path: its title and rows queued as glyphs, flushed
// through the classic batch into the left MFD pane (here the whole 64 x 64 target, the text five
// rows down): the focused title in colour 58, a disabled row in 45 two lines below, a normal row
// in 54 below that.
TEST_F(RenderDeviceTest, HangarMenuColumnReachesTheDrawTarget)
{
    HardwareGlyphText text;
    ASSERT_TRUE(text.Open(SheetTexels{3, 0xFFFF, 0}, 64, 64));
    const uint16_t saved[3] = {g_flightTextPalette[45], g_flightTextPalette[54], g_flightTextPalette[58]};
    g_flightTextPalette[45] = 0xF800, g_flightTextPalette[54] = 0x07E0, g_flightTextPalette[58] = 0xFFFF;
    const int16_t saved_pane[2] = {g_hudMfdPaneWidth, g_hudMfdPaneHeight};
    g_hudMfdPaneWidth = g_hudMfdPaneHeight = 64;
    g_inHangarReady = 1;
    g_hangarMenuLevel = 0;
    g_hangarMenuCursor[0] = 99;
    g_hangarMenuScroll[0] = 0;
    g_hangarMenuItemCount[0] = 2;
    snprintf(g_hangarMenuColTitle[0], HANGAR_MENU_LABEL, "HH");
    snprintf(g_hangarMenuItemLabels[0], HANGAR_MENU_LABEL, "HH");
    snprintf(g_hangarMenuItemLabels[1], HANGAR_MENU_LABEL, "HH");
    g_hangarMenuItemDisabled[0][0] = 1;
    const uint32_t preset = BeginBlueFrame(target);
    Hangar_DrawMenuColumn(0, 1);
    const int32_t h = g_flightFontScale + 1;
    EXPECT_EQ(FlightText_QueuedGlyphCount(), 12) << "two glyphs a line, each with its shadow";
    FlightText_FlushQueue();
    RenderScene_EffectsPass();
    RenderScene_End3D();
    g_d3dRenderStateTexturedMesh = preset;
    const std::vector<uint8_t> px = render_test::ReadBytes(target->draw_target);
    // The pixels of each colour in the band of one text line.
    auto count = [&](int32_t line, uint32_t rgba) {
        int n = 0;
        for (int32_t y = 5 + line * h; y < 5 + line * h + h - 1 && y < 64; y++)
            for (int32_t x = 0; x < 64; x++) {
                const uint32_t got = Pixel(px, x, y);
                int near = 1;
                for (int shift = 8; shift < 32; shift += 8)
                    near &= abs((int)((got >> shift) & 255) - (int)((rgba >> shift) & 255)) <= 3;
                n += near;
            }
        return n;
    };
    // 565 white, red and green as the target holds them.
    const uint32_t white = 0xF8FCF8FF, red = 0xF80000FF, green = 0x00FC00FF;
    EXPECT_GT(count(0, white), 0) << "the focused title in colour 58";
    EXPECT_EQ(count(0, red) + count(0, green), 0);
    EXPECT_EQ(count(1, white) + count(1, red) + count(1, green), 0) << "no scroll mark";
    EXPECT_GT(count(2, red), 0) << "the disabled row in colour 45";
    EXPECT_EQ(count(2, green) + count(2, white), 0);
    EXPECT_GT(count(3, green), 0) << "the next row in colour 54";
    g_hangarMenuItemDisabled[0][0] = 0;
    g_hangarMenuItemCount[0] = 0;
    g_inHangarReady = 0;
    g_hudMfdPaneWidth = saved_pane[0], g_hudMfdPaneHeight = saved_pane[1];
    g_flightTextPalette[45] = saved[0], g_flightTextPalette[54] = saved[1], g_flightTextPalette[58] = saved[2];
    text.Close();
}

// The program's window on a display of its own with the flight display opened on the hardware
// path: a 640 x 480 page-flipped back buffer with the emulated Direct3D device on it.
class FlightTextWindow : public ::testing::Test {
   protected:
    void SetUp() override
    {
        ASSERT_TRUE(display.ok()) << display.error();
        KelvoInitDesc desc = render_test::PlatformDesc(WINDOW_W, WINDOW_H);
        ASSERT_EQ(Kelvo_Init(&desc), 1);
        platform = 1;
        opened = flight_world::open_flight_display(1);
        ASSERT_EQ(opened, 1);
        ASSERT_EQ(g_useHardware3D, 1) << "the display opened the emulated 3D device";
        D3DInfo_InitPool();
        sw3d_InitSceneBuffers();
        g_projScale = 640.0f, g_projScaleInt = 640;
        SetFlightViewport(640, 480, 0, 0);
        g_screenWidth = 640, g_screenHeight = 480;
        g_std3DStartScenePending = 1;
        RenderBatch_AllocMeshPassBatches();
    }
    void TearDown() override
    {
        text.Close();
        if (opened) {
            D3DInfo_ReleaseAll();
            std3D_Close(1);
            std3D_Shutdown();
        }
        if (flight_world::g_testDisplayDevice) flight_world::close_flight_display();
        KelvoDx5_Shutdown();
        g_useHardware3D = 0;
        if (platform) {
            EXPECT_EQ(Kelvo_FatalErrorRequested(), 0);
            Kelvo_Shutdown();
        }
    }
    // One flight frame with the glyph at (x, y), flipped and shown in the window.
    void PresentGlyphFrame(int32_t x, int32_t y)
    {
        Kelvo_BeginFrame();
        DrawQueuedGlyph(x, y, BeginBlueFrame(g_flightBackBufferSurface));
        ASSERT_EQ(FlightDisplay_Flip(), DD_OK);
        KelvoDx5_EndFrame();
        ASSERT_EQ(Kelvo_Present(), 1) << Kelvo_RenderLastError();
    }
    // The window pixel of frame pixel (x, y): the frame's place on the canvas, the canvas's in the window.
    void FrameToWindow(int32_t x, int32_t y, int32_t *wx, int32_t *wy)
    {
        const KelvoRect frame = KelvoDx5_PresentationRect(640, 480);
        KelvoRect content = {};
        Kelvo_GetContentPixelRect(&content);
        *wx = content.x + (int32_t)((int64_t)(frame.x + (int64_t)x * frame.w / 640) * content.w / 1920);
        *wy = content.y + (int32_t)((int64_t)(frame.y + (int64_t)y * frame.h / 480) * content.h / 1080);
    }
    enum { WINDOW_W = 1920, WINDOW_H = 1080 };
    velmora_test::PrivateDisplay display;
    HardwareGlyphText text;
    int platform = 0, opened = 0;
};

// Flight text on the hardware path shows in a screenshot of the window: the glyph queued at the
// cursor, flushed through the classic batch and page-flipped is green where the text was placed
// (its four lit columns, twelve rows) and nowhere else, on the blue frame.
TEST_F(FlightTextWindow, GlyphAppearsInAWindowScreenshotWhereTheTextWasPlaced)
{
    ASSERT_TRUE(text.Open(SheetTexels{3, 0x07E0, 0}, 640, 480));
    const int32_t X = 300, Y = 200;
    int32_t left, top, right, bottom, far_x, far_y;
    FrameToWindow(X, Y, &left, &top);
    FrameToWindow(X + 4, Y + 13, &right, &bottom);
    FrameToWindow(500, 400, &far_x, &far_y);
    std::vector<uint32_t> shot;
    int w = 0, h = 0, inside = 0, outside = 0;
    uint32_t far_pixel = 0;
    auto green = [](uint32_t p) { return (p >> 8 & 255) > 160 && (p >> 16 & 255) < 96 && (p & 255) < 96; };
    // Frames until the window shows one: the X server takes the presented image on its own time.
    EXPECT_TRUE(velmora_test::WaitUntil("the glyph in a window screenshot", 10, [&] {
        PresentGlyphFrame(X, Y);
        if (::testing::Test::HasFatalFailure()) return true;
        if (!display.CaptureWindow(&shot, &w, &h) || w < right + 2 || h < bottom + 2) return false;
        inside = outside = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!green(shot[(size_t)y * w + x])) continue;
                const bool in = x >= left - 1 && x <= right + 1 && y >= top - 1 && y <= bottom + 1;
                (in ? inside : outside)++;
            }
        far_pixel = shot[(size_t)far_y * w + far_x];
        return inside > 0;
    }));
    EXPECT_GE(inside, 4 * 10) << "the glyph's lit columns, " << (right - left) << " x " << (bottom - top) << " pixels";
    EXPECT_EQ(outside, 0) << "green only where the text was placed";
    EXPECT_GT(far_pixel & 255, 160u) << "the frame's blue elsewhere: " << std::hex << far_pixel;
    EXPECT_LT(far_pixel >> 8 & 255, 96u) << std::hex << far_pixel;
}

TEST(TextureCodes, BytesAndBackEndFormatFollowTheTransparencyClass)
{
    const struct {
        uint16_t code;
        int32_t bytes, format;
    } cases[] = {{1, 4, STD3D_FORMAT_4444}, {2, 2, STD3D_FORMAT_1555},  {9, 2, STD3D_FORMAT_1555},
                 {3, 2, STD3D_FORMAT_1555}, {10, 2, STD3D_FORMAT_1555}, {0x1003, 2, STD3D_FORMAT_1555},
                 {4, 2, STD3D_FORMAT_4444}, {5, 2, STD3D_FORMAT_565},   {12, 2, STD3D_FORMAT_565},
                 {6, 2, STD3D_FORMAT_565},  {13, 2, STD3D_FORMAT_565},  {7, 0, -1}};
    for (const auto &c : cases) {
        int32_t format = -1;
        EXPECT_EQ(FeDiskIo_GetTexCodeLayout(c.code, &format), c.bytes) << c.code;
        EXPECT_EQ(format, c.format) << c.code;
    }
}

}  // namespace
