// A GPU test with the demo data's fighter in the published ship registry, its flight-effects
// sprite sheet synchronised, and RGBA16F read-back.
#pragma once

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "gamedata/model/model_type.h"
#include "host/snapshot/snapshot.h"
#include "platform/kelvo.h"
#include "platform/render_test_util.h"
#include "platform/vfs.h"
#include "remaster/flight/flight.h"
#include "remaster/flight/opt_mesh.h"
#include "remaster/flight/ship.h"
#include "remaster/ui/assets.h"
#include "support/test_support.h"

namespace demo_craft {

// Must match the "type 6" line in the type text that SetUp loads.
constexpr int32_t kFighterType = 6;

// Downloads an RGBA16F target as floats.
inline std::vector<float> ReadHalfPixels(const KelvoTexture *target)
{
    // Eight bytes per texel are four half floats, so the result holds four floats per pixel in
    // RGBA order.
    const std::vector<uint8_t> bytes = render_test::ReadTexels(target, 8);
    std::vector<float> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        const uint16_t h = (uint16_t)(bytes[2 * i] | bytes[2 * i + 1] << 8);
        const int e = (h >> 10) & 31, m = h & 1023;
        // Exponent 0 covers zero and the subnormals, m * 2^-24. Otherwise the hidden bit is added:
        // 0x3C00 has e = 15 and m = 0, giving 1024 * 2^-10 = 1. Exponent 31 becomes infinity
        // whatever the mantissa, so a NaN in the target also reads as infinity.
        const float v = e == 0 ? ldexpf((float)m, -24) : e == 31 ? INFINITY : ldexpf((float)(m | 1024), e - 25);
        out[i] = (h & 0x8000) ? -v : v;
    }
    return out;
}

// Writes an RGBA float picture as a PPM when the variable names a file (for looking at it).
inline void DumpWhenAsked(const char *variable, const std::vector<float> &px, int w, int h)
{
    const char *path = getenv(variable);
    FILE *f = path ? fopen(path, "wb") : nullptr;
    // An unset variable and a file that can't be opened both end here quietly, so a dump can't
    // fail a test.
    if (!f) return;
    fprintf(f, "P6 %d %d 255\n", w, h);
    // Alpha is skipped because a P6 picture has three bytes per pixel. Values are clamped to 0..1
    // and written without a transfer curve, so linear colours look dark.
    for (size_t i = 0; i < px.size(); i += 4)
        for (int c = 0; c < 3; ++c) fputc((int)(fminf(fmaxf(px[i + c], 0.0f), 1.0f) * 255), f);
    fclose(f);
}

// SetUp builds the state in dependency order: demo data and VFS roots, flight configuration and
// mesh loader, type table, resolver, then a snapshot that names what to synchronise. Derived
// fixtures then find the fighter's mesh by name and the first effects frame in glow. The ship,
// mesh, flight and type modules hold global state, so TearDown has to undo it for the next test.
class Gpu : public render_test::Platform {
   protected:
    void SetUp() override
    {
        render_test::Platform::SetUp();
        QorRemasterShip_Shutdown();
        QorRemasterShip_Configure(45.0f, 1.0f, 1.5f, 2.0f, 0);
        const char *root = KelvoVfs_GetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA);
        // Copied before the root is replaced, so that TearDown can put the earlier path back.
        saved_root = root ? root : "";
        ASSERT_TRUE(velmora_test::WriteDemoData(dir.path()));
        ASSERT_EQ(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, dir.path().c_str()), 1);
        const char *resources = KelvoVfs_GetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_RESOURCES);
        saved_resources = resources ? resources : "";
        ASSERT_EQ(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_RESOURCES,
                                   (velmora_test::BinaryDir() + "/resources").c_str()),
                  1);
        ASSERT_EQ(QorRemasterFlight_InitConfig(Kelvo_GetVfs()), 1);
        char error[256] = "";
        ASSERT_EQ(QorRemasterOptMesh_Init(Kelvo_GetVfs(), error, sizeof error), 1) << error;
        // Type 6 leads through def 4 to the name DEMOFIGHTER, the same name the snapshot lists
        // below. Type 237 carries list 1000, the group from which glow is fetched.
        std::string types =
            "velmora-model-types 1\n"
            "type 6 kind=1 def=4\n"
            "def 4 name=DEMOFIGHTER\n"
            "type 237 list_flags=2 kind=0x0E flags=0xA1 list=1000\n" +
            extra_types;
        ASSERT_TRUE(ModelType_LoadTypeDataText("types.txt", &types[0], error, sizeof error)) << error;
        assets = QorRemasterAssets_Create(dir.Join("remaster").c_str(), 0);
        ASSERT_NE(assets, nullptr);
        snapshot.reset(new QorSnapshot());
        snapshot->opt_generation = 1;
        // The fighter takes entry 0 and the extra models follow from entry 1. Names are cut to 39
        // characters, so a longer extra name would fail the lookup by its full name further down.
        snapshot->opt_asset_count = 1 + (uint32_t)extra_models.size();
        snprintf(snapshot->opt_assets[0].name, 40, "DEMOFIGHTER");
        for (size_t i = 0; i < extra_models.size(); ++i)
            snprintf(snapshot->opt_assets[i + 1].name, 40, "%s", extra_models[i].c_str());
        snapshot->texture_generation = 1;
        snapshot->texture_slot_count = 1;
        snapshot->texture_slots[0] = 237;  // the flight effects, sprite group 1000
        // Both syncs record into one command buffer. The commits follow only after the submit has
        // succeeded, and the mesh and frame lookups come after the commits.
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        ASSERT_EQ(QorRemasterShip_SyncAssets(cb, snapshot.get(), 0, 0), 1);
        ASSERT_EQ(QorRemasterAssets_SyncFlightTextures(assets, cb, snapshot.get()), 1);
        ASSERT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
        QorRemasterShip_CommitSyncBatch();
        QorRemasterAssets_CommitFlightTextures(assets, 1);
        ASSERT_NE(QorRemasterShip_MeshForName("DEMOFIGHTER"), nullptr);
        for (const std::string &name : extra_models) ASSERT_NE(QorRemasterShip_MeshForName(name.c_str()), nullptr);
        ASSERT_EQ(QorRemasterAssets_FlightAtlasFrame(assets, 1000, 0, &glow), 1);
    }
    void TearDown() override
    {
        // Runs even when an assertion stopped SetUp halfway, so assets may still be null, which
        // its destroy call accepts. The base class comes last because the calls above still use
        // the platform.
        QorRemasterShip_Shutdown();
        QorRemasterOptMesh_Reset();
        QorRemasterFlight_Shutdown();
        QorRemasterAssets_Destroy(assets);
        // A text with only the header line replaces the demo types, so they don't stay loaded for
        // later tests.
        std::string empty = "velmora-model-types 1\n";
        ModelType_LoadTypeDataText("types.txt", &empty[0], nullptr, 0);
        if (!saved_root.empty()) KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, saved_root.c_str());
        if (!saved_resources.empty())
            KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_RESOURCES, saved_resources.c_str());
        render_test::Platform::TearDown();
    }
    // Further demo models a fixture wants in the registry beside the fighter, and their type
    // lines; set before SetUp.
    std::vector<std::string> extra_models;
    std::string extra_types;
    velmora_test::TempDir dir;
    std::string saved_root, saved_resources;
    QorRemasterAssets *assets = nullptr;
    QorRemasterSpriteFrame glow = {};
    std::unique_ptr<QorSnapshot> snapshot;
};

}  // namespace demo_craft
