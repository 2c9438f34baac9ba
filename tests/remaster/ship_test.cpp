/*
 * Checks ship asset synchronisation, lighting data, mesh tables and engine glows through the
 * public QorRemasterShip calls. The first tests build small lights, meshes and flight objects in
 * memory and compare returned floats, pointers and counts with hand-worked values. The later ones
 * share a fixture that points the game data root at a temporary directory, writes cube models
 * there and runs each synchronisation through a command buffer. The ship module keeps state
 * between calls, such as its tuning, flicker sequence and mesh registry, so tests set, reset or
 * shut down what they depend on. A synchronisation must be submitted and committed before the next
 * one starts.
 */
#include "remaster/flight/ship.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "assets/flight_model.h"
#include "formats/flight_glb_writer.h"
#include "host/snapshot/snapshot.h"
#include "platform/render_test_util.h"
#include "platform/vfs.h"
#include "remaster/ui/assets.h"
#include "scene/scene_mesh.h"
#include "scene/scene_mesh_fixture.h"
#include "support/test_support.h"

namespace {

TEST(ShipNames, NormalisationTable)
{
    // The last row has 45 letters and expects 39 back, so an over-long name is cut rather than
    // rejected. A leading dot leaves nothing before the extension and gives the same empty name as
    // null.
    const struct {
        const char *in, *out;
    } cases[] = {
        {"Cargo.opt", "cargo"},
        {"CARGO", "cargo"},
        {"cargo.OPT", "cargo"},
        {".x", ""},
        {nullptr, ""},
        {"Mixed_Case-9.a.b", "mixed_case-9"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrs", "abcdefghijklmnopqrstuvwxyzabcdefghijklm"},
    };
    for (const auto &c : cases) {
        char out[QOR_REMASTER_SHIP_NAME_BYTES];
        // The buffer starts full of 'x', so a missing terminator or an unwritten byte makes the
        // string comparison fail.
        memset(out, 'x', sizeof out);
        QorRemasterShip_NormalizeName(c.in, out);
        EXPECT_STREQ(out, c.out) << (c.in ? c.in : "(null)");
    }
}

// The direction is left unnormalised at (dx, 0, 2). A distinct dx for each light lets a test
// recognise which one landed in a given slot, and the length of 2 along z shows whether the
// builder normalises.
QorSnapshotLight Light(float intensity, float r, float g, float b, int16_t backdrop = 0, float dx = 0.0f)
{
    QorSnapshotLight l = {};
    l.direction[0] = dx;
    l.direction[2] = 2.0f;
    l.intensity = intensity;
    l.red = r, l.green = g, l.blue = b;
    l.backdrop_type = backdrop;
    return l;
}

TEST(ShipLighting, KeyLightPrefersBackdropSunsThenTheBrightest)
{
    // Zero, negative and NaN intensities all count as dark. The NaN entry matters because a test
    // written as "skip when intensity <= 0" would let it through.
    const QorSnapshotLight dark[3] = {Light(0, 1, 1, 1), Light(-1, 1, 1, 1), Light(NAN, 1, 1, 1)};
    EXPECT_EQ(QorRemasterShip_SelectKeyDirectionalLight(dark, 3), nullptr);
    // The two lights with backdrop types 525 and 526 have intensity 0.5, yet they win over the
    // plain light of intensity 3. Passing a count of 2 hides them, and the choice falls back to
    // the brightest, mixed[1].
    const QorSnapshotLight mixed[4] = {Light(1, 0.5f, 0.5f, 0.5f), Light(3, 1, 1, 1), Light(0.5f, 1, 1, 1, 525),
                                       Light(0.5f, 1, 1, 1, 526)};
    EXPECT_EQ(QorRemasterShip_SelectKeyDirectionalLight(mixed, 4), &mixed[2]) << "first backdrop sun of a tie";
    EXPECT_EQ(QorRemasterShip_SelectKeyDirectionalLight(mixed, 2), &mixed[1]);
    QorSnapshotLight nine[9];
    for (int i = 0; i < 9; ++i) nine[i] = Light(1, 0.1f, 0.1f, 0.1f);
    // The brightest light sits at index 8, just past the limit of eight. The remaining lights are
    // equal, so the first of them is expected.
    nine[8] = Light(10, 1, 1, 1);
    EXPECT_EQ(QorRemasterShip_SelectKeyDirectionalLight(nine, 9), &nine[0]) << "only eight lights count";
}

TEST(ShipLighting, TheUniformBlockLayout)
{
    // The tuning is stored by the module and read by the later block builds, so it must be
    // configured before them. Its values differ from each other where the checks below need to
    // tell the fields apart.
    const QorRemasterPbrTuning tuning = {1.5f, 0.7f, 0.25f, 1.0f, 0.0f, 0.1f, 0.2f, 0.3f};
    QorRemasterShip_ConfigurePbrTuning(&tuning);
    float block[92];
    const QorSnapshotLight dark[2] = {Light(0, 1, 1, 1), Light(0, 1, 0, 0)};
    const float camera[3] = {5, 6, 7}, ao[5] = {1, 2, 1920, 1080, 0.5f};
    // The environment pointers and the rotation may be null. The block is filled even so, with
    // zeros in the light slots, because stale floats would otherwise reach the shader.
    QorRemasterShip_BuildPbrEnvBlock(dark, 2, nullptr, camera, ao, nullptr, nullptr, nullptr, block);
    EXPECT_FLOAT_EQ(block[0], 1.5f);
    EXPECT_FLOAT_EQ(block[3], 0.25f);
    EXPECT_FLOAT_EQ(block[7], 1920.0f);
    EXPECT_FLOAT_EQ(block[10], 1.0f);
    EXPECT_FLOAT_EQ(block[14], 7.0f);
    for (int i = 16; i < 24; ++i) EXPECT_EQ(block[i], 0.0f) << "no key light with every light dark";
    for (int i = 48; i < 72; ++i) EXPECT_EQ(block[i], 0.0f);
    // Floats 24 to 47 hold six groups of four, and with no environment each group's third float is
    // the last tuning value, 0.3.
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(block[24 + i * 4 + 2], 0.3f) << "the tuning's ambient";

    // The backdrop sun goes first even though another light is brighter; the rest by luminance.
    const QorSnapshotLight lights[3] = {Light(1, 1, 1, 1, 0, 1), Light(4, 1, 1, 1, 0, 2), Light(0.5f, 1, 0, 0, 522, 3)};
    // Row-major rotation about x that maps (x, y, z) to (x, -z, y). The key light's direction (3,
    // 0, 2) becomes (3, -2, 0), whose length is sqrt(13), the divisor used below.
    const float rotate_x[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
    QorRemasterPbrEnvironment incomplete = {};
    incomplete.intensity = 2.0f;
    // The same block is reused, so these checks also show that values from the first build are
    // overwritten.
    QorRemasterShip_BuildPbrEnvBlock(lights, 3, rotate_x, nullptr, nullptr, nullptr, nullptr, &incomplete, block);
    EXPECT_FLOAT_EQ(block[20], 0.5f) << "key colour: linear red times intensity";
    EXPECT_FLOAT_EQ(block[21], 0.0f);
    const float len = sqrtf(9.0f + 4.0f);
    EXPECT_NEAR(block[16], 3.0f / len, 1e-6f);
    EXPECT_NEAR(block[17], -2.0f / len, 1e-6f) << "directions turned by the view rotation";
    // The key light is left out of the remaining lights. Their colours follow in falling
    // luminance: the light of intensity 4 starts at float 60 and the one of intensity 1 at float
    // 64.
    EXPECT_FLOAT_EQ(block[60], 4.0f) << "then the brightest";
    EXPECT_FLOAT_EQ(block[64], 1.0f);
    EXPECT_EQ(block[76], 0.0f) << "an environment without a cube is ignored";
}

// A mesh record with components only, for the table builders.
KelvoSceneMesh TableMesh()
{
    // Each component gets +y as its axis, but none rotates until a test sets the flag, so a test
    // turns on just the parts it examines.
    KelvoSceneMesh mesh = {};
    for (auto &c : mesh.components) c.axis[1] = 1.0f;
    return mesh;
}

void Apply(const float *t, const float p[3], float out[3])
{
    // Treats t as a row-major 3x4 matrix whose fourth column is the translation, the layout the
    // tables use for each component.
    for (int r = 0; r < 3; ++r) out[r] = t[r * 4] * p[0] + t[r * 4 + 1] * p[1] + t[r * 4 + 2] * p[2] + t[r * 4 + 3];
}

TEST(ShipTables, DestroyedHiddenRotatingTurnedAboutTheirPivots)
{
    KelvoSceneMesh mesh = TableMesh();
    mesh.components[3].rotates = 1;
    mesh.components[3].pivot[0] = 2.0f;
    // The mesh-wide count is kept in step with the component's own flag, as the two describe the
    // same thing.
    mesh.rotating_components = 1;
    QorSnapshotFlightObject o = {};
    o.type = 10;
    QorRemasterMeshTable table;
    EXPECT_EQ(QorRemasterShip_BuildMeshTable(&mesh, &o, &table), 0) << "no craft data";
    o.has_craft = 1;
    EXPECT_EQ(QorRemasterShip_BuildMeshTable(&mesh, &o, &table), 0) << "nothing hidden or turned";
    // Row 0 of mesh_states carries the hidden or destroyed state and row 1 the angle. The value 4
    // in row 0 hides component 7.
    o.mesh_states[0][7] = 4;
    // A byte angle has 256 steps to the turn, so 64 is 64 / 256 x 360 = 90 degrees.
    o.mesh_states[1][3] = 64;  // a quarter turn, negative
    EXPECT_EQ(QorRemasterShip_BuildMeshTable(&mesh, &o, &table), 1);
    EXPECT_EQ(table.visible[7], 0.0f);
    EXPECT_EQ(table.visible[3], 1.0f);
    EXPECT_EQ(table.value_d[7], 1.0f);
    // The pivot must map to itself, while the other point lies one unit along +z from it. Turned
    // by -90 degrees about +y, that offset becomes (-1, 0, 0), giving (1, 0, 0).
    const float pivot[3] = {2, 0, 0}, off[3] = {2, 0, 1};
    float p[3], q[3];
    Apply(table.transform[3], pivot, p);
    Apply(table.transform[3], off, q);
    EXPECT_NEAR(p[0], 2.0f, 1e-6f);
    EXPECT_NEAR(p[2], 0.0f, 1e-6f);
    EXPECT_NEAR(q[0], 1.0f, 1e-6f) << "turned by -90 degrees about +y";
    EXPECT_NEAR(q[2], 0.0f, 1e-6f);

    // The previous frame needs its own table only when a turning mesh moved.
    QorSnapshotFlightObject prev = o;
    QorRemasterMeshTable previous;
    EXPECT_EQ(QorRemasterShip_BuildPreviousMeshTable(&mesh, &o, &prev, &previous), 0);
    prev.mesh_states[1][3] = 60;
    EXPECT_EQ(QorRemasterShip_BuildPreviousMeshTable(&mesh, &o, &prev, &previous), 1);
    // The angles still differ here, 60 against 64, but an object that changed type is not the same
    // model, so its old pose gives no usable motion.
    prev.type = 11;
    EXPECT_EQ(QorRemasterShip_BuildPreviousMeshTable(&mesh, &o, &prev, &previous), 0);
}

TEST(ShipTables, TypeFourTurnsTheWholeModelFirst)
{
    KelvoSceneMesh mesh = TableMesh();
    // Two components share mesh type 7 so that the test can tell a search that stops at the first
    // from one that takes a later match.
    mesh.components[5].mesh_type = 7;
    mesh.components[9].mesh_type = 7;
    QorSnapshotFlightObject o = {};
    o.type = 4;
    o.has_craft = 1;
    o.mesh_states[1][9] = 64;  // only the first type-7 component counts
    QorRemasterMeshTable table;
    EXPECT_EQ(QorRemasterShip_BuildMeshTable(&mesh, &o, &table), 0);
    o.mesh_states[1][5] = 128;  // half a turn about (0, -1, 0)
    EXPECT_EQ(QorRemasterShip_BuildMeshTable(&mesh, &o, &table), 1);
    const float x[3] = {1, 0, 0};
    // The samples are the first entry, the type-7 component itself and the last of the 50 entries.
    // None of them has the rotates flag, so the turn comes from the whole-model step.
    for (int i : {0, 5, 49}) {
        float p[3];
        Apply(table.transform[i], x, p);
        EXPECT_NEAR(p[0], -1.0f, 1e-6f) << i;
    }
}

TEST(ShipTables, DebrisShowsHalfItsByteAndSpinsAboutItsPivot)
{
    QorSnapshotFlightObject o = {};
    // The component index is half the subtype, rounded down. 100 / 2 = 50 falls just past the 50
    // entries and yields no table, while 13 / 2 = 6 is valid.
    o.slot_subtype = 100;
    QorRemasterMeshTable table;
    EXPECT_EQ(QorRemasterShip_BuildDebrisMeshTable(&o, &table), 0);
    o.slot_subtype = 13;
    ASSERT_EQ(QorRemasterShip_BuildDebrisMeshTable(&o, &table), 1);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(table.visible[i], i == 6 ? 1.0f : 0.0f) << i;
    // This angle is a 16-bit turn, so 0x4000 is a quarter of 0x10000. The offset (1, 0, 0) from
    // the pivot (0, 3, 0) turns to (0, -1, 0), which puts the point at (0, 2, 0).
    o.spin_angle = 0x4000;
    o.spin_axis[2] = 1.0f;
    o.spin_pivot[1] = 3.0f;
    ASSERT_EQ(QorRemasterShip_BuildDebrisMeshTable(&o, &table), 1);
    const float pivot[3] = {0, 3, 0}, p[3] = {1, 3, 0};
    float a[3], b[3];
    Apply(table.transform[6], pivot, a);
    Apply(table.transform[6], p, b);
    EXPECT_NEAR(a[1], 3.0f, 1e-6f);
    EXPECT_NEAR(b[0], 0.0f, 1e-6f);
    EXPECT_NEAR(b[1], 2.0f, 1e-6f) << "a quarter turn the negative way about +z";
}

TEST(ShipTables, CockpitPartsFollowTheirParent)
{
    KelvoSceneMesh mesh = TableMesh();
    const int parent = 2, stick = 4, half = 6;
    mesh.components[parent].mesh_type = 24;
    mesh.components[stick].mesh_type = 21;
    mesh.components[half].mesh_type = 22;
    for (int i : {parent, stick, half}) mesh.components[i].rotates = 1;
    // The stick's own axis is x, so a turn of its own would leave the probe point (1, 0, 0) where
    // it is. The movement seen below therefore comes from the parent.
    mesh.components[stick].axis[0] = 1.0f, mesh.components[stick].axis[1] = 0.0f;
    QorSnapshotFlightObject o = {};
    o.has_craft = 1;
    QorSnapshotCockpit cockpit = {};
    cockpit.seat = 1;
    QorRemasterMeshTable table;
    // With every seat value at zero no part is turned, and the builder reports that no table is
    // needed.
    EXPECT_EQ(QorRemasterShip_BuildCockpitMeshTable(&mesh, &cockpit, &o, &table), 0);
    // Turning (1, 0, 0) by 90 degrees about +y gives z = -1. The type 22 part gets 45 degrees
    // instead, so its z is -sin 45, or -sqrt(0.5).
    cockpit.seat_values[1] = 0x4000;  // B: the parent turns a quarter about +y
    EXPECT_EQ(QorRemasterShip_BuildCockpitMeshTable(&mesh, &cockpit, &o, &table), 1);
    const float x[3] = {1, 0, 0};
    float p[3], s[3], h[3];
    Apply(table.transform[parent], x, p);
    Apply(table.transform[stick], x, s);
    Apply(table.transform[half], x, h);
    EXPECT_NEAR(p[2], -1.0f, 1e-6f);
    EXPECT_NEAR(s[2], -1.0f, 1e-6f) << "the child takes the parent's whole turn";
    EXPECT_NEAR(h[2], -sqrtf(0.5f), 1e-6f) << "type 22 takes half of it";

    QorSnapshotCockpit prev = cockpit;
    QorRemasterMeshTable previous;
    EXPECT_EQ(QorRemasterShip_BuildPreviousCockpitMeshTable(&mesh, &cockpit, &o, &prev, &o, &previous), 0);
    prev.seat_values[0] = 0x100;
    EXPECT_EQ(QorRemasterShip_BuildPreviousCockpitMeshTable(&mesh, &cockpit, &o, &prev, &o, &previous), 1);
    // The seat values still differ, but they now belong to another seat, so comparing them would
    // invent motion that did not happen.
    prev.seat = 2;
    EXPECT_EQ(QorRemasterShip_BuildPreviousCockpitMeshTable(&mesh, &cockpit, &o, &prev, &o, &previous), 0);
}

KelvoFlightEngineGlow Glow(float sx, float sy, float sz, uint32_t component = 0)
{
    // The axes are the identity and the colours white, so sizes and brightness in the results come
    // from the arguments and the code under test.
    KelvoFlightEngineGlow g = {};
    g.axisX[0] = 1.0f;
    g.axisY[1] = 1.0f;
    g.axisZ[2] = 1.0f;
    g.sizeX = sx, g.sizeY = sy, g.sizeZ = sz;
    for (int i = 0; i < 4; ++i) g.coreColor[i] = g.outerColor[i] = 1.0f;
    g.component = component;
    g.enabled = 1;
    return g;
}

TEST(ShipGlows, BitsAboveThirtyOneAreNeverKnockedOut)
{
    std::vector<KelvoFlightEngineGlow> glows;
    // The knock-out mask has 32 bits for 34 glows. Glow 32 has no bit and must stay lit; glow 33
    // has none either, but is switched off through its own flag to leave a single survivor.
    for (int i = 0; i < 34; ++i) glows.push_back(Glow(60.0f, 60.0f, 1.0f));
    glows[33].enabled = 0;
    KelvoSceneMesh mesh = {};
    mesh.engine_glows = glows.data();
    mesh.engine_glow_count = (uint32_t)glows.size();
    QorSnapshotFlightObject o = {};
    o.has_craft = 1;
    o.engine_output = 65535;
    o.knocked_out_engines = 0xFFFFFFFFu;
    const float model[12] = {40.96f, 0, 0, 100, 0, 40.96f, 0, 0, 0, 0, 40.96f, 0};
    KelvoScenePointLight lights[4];
    // Starts at a wrong value so that the zero checked below must have been written by the call.
    uint32_t dropped = 9;
    ASSERT_EQ(QorRemasterShip_CollectEngineGlowPointLights(&mesh, model, nullptr, &o, lights, 4, &dropped), 1u);
    EXPECT_EQ(dropped, 0u);
    EXPECT_FLOAT_EQ(lights[0].position[0], 100.0f);
    // The glow measures 60 units, but the expected radius uses 50: 50 x 40.96 x 300 = 614,400,
    // well above the floor of 16,384.
    EXPECT_FLOAT_EQ(lights[0].radius, fmaxf(16384.0f, 50.0f * 40.96f * 300.0f));
    o.knocked_out_engines = 0;
    EXPECT_EQ(QorRemasterShip_CollectEngineGlowPointLights(&mesh, model, nullptr, &o, lights, 4, &dropped), 4u);
    // 33 glows are enabled and four lights fit, so 29 are dropped. The dropped count lets a caller
    // notice that its array was too small.
    EXPECT_EQ(dropped, 29u);
    glows[0].sizeX = glows[0].sizeY = 40.0f;  // 1,638 world units: too small to light
    // Clearing bit 0 revives glow 0, but 40 x 40.96 = 1,638.4 is below the size needed for a
    // light. Glow 32 is again the one result.
    o.knocked_out_engines = 0xFFFFFFFEu;
    EXPECT_EQ(QorRemasterShip_CollectEngineGlowPointLights(&mesh, model, nullptr, &o, lights, 4, &dropped), 1u);
}

TEST(ShipGlows, ScaleRampsInStatesFiveAndSixAndFlickersOtherwise)
{
    QorSnapshotFlightObject o = {};
    EXPECT_EQ(QorRemasterShip_EngineGlowScale(&o), 0.0f);
    o.has_craft = 1;
    o.engine_output = 65535;
    o.throttle = 65535;
    o.craft_state = 5;
    // The ramp runs from 1 to 12 as speed goes from 0 to 14,400. Here 7,200 gives 1 + 11 x 0.5 =
    // 6.5, and 20,000 is held at 12.
    o.speed = 7200;  // half of 4 x 3600
    EXPECT_FLOAT_EQ(QorRemasterShip_EngineGlowScale(&o), 1.0f + 11.0f * 0.5f);
    o.speed = 20000;
    EXPECT_FLOAT_EQ(QorRemasterShip_EngineGlowScale(&o), 12.0f);
    o.craft_state = 1;
    // The flicker sequence is module state, so it is restarted here to match the local generator
    // whatever ran earlier.
    QorRemasterShip_ResetGlowFlicker();
    uint32_t x = 0x9E3779B9u;
    for (int i = 0; i < 8; ++i) {
        // A 32-bit xorshift step kept in lockstep with the module's, which moves on once per scale
        // call. An additional call inside the loop would shift the two sequences apart. The low
        // four bits take off 0 to 0.06.
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        EXPECT_FLOAT_EQ(QorRemasterShip_EngineGlowScale(&o), 1.0f - (float)(x & 15) * 0.004f) << i;
    }
    o.throttle = 0;
    EXPECT_FLOAT_EQ(QorRemasterShip_EngineGlowScale(&o), 0.35f) << "never below 0.35";
}

// ---- On the GPU ----

class ShipGpu : public render_test::Platform {
   protected:
    void SetUp() override
    {
        render_test::Platform::SetUp();
        // Clears any registry or unfinished batch left by an earlier test in the same process.
        QorRemasterShip_Shutdown();
        QorRemasterShip_Configure(45.0f, 1.0f, 1.5f, 2.0f, 0);
        mkdir(dir.Join("remaster").c_str(), 0755);
        mkdir(dir.Join("remaster/models").c_str(), 0755);
        const char *root = KelvoVfs_GetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA);
        // The root is copied into a string before it is replaced below, so that TearDown can put
        // it back.
        saved_root = root ? root : "";
        ASSERT_EQ(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, dir.path().c_str()), 1);
        snapshot.reset(new QorSnapshot());
    }
    void TearDown() override
    {
        // The ship module releases its meshes first, while the platform they were created on is
        // still up.
        QorRemasterShip_Shutdown();
        if (!saved_root.empty()) KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, saved_root.c_str());
        render_test::Platform::TearDown();
    }
    void Model(const std::string &name)
    {
        const float centre[3] = {0, 0, 0};
        std::vector<uint8_t> glb =
            formats::GlbWrite(scene_mesh_test::Document({scene_mesh_test::Cube(1.0f, centre)}, 1));
        FILE *f = fopen(dir.Join("remaster/models/" + name + ".glb").c_str(), "wb");
        ASSERT_TRUE(f);
        fwrite(glb.data(), 1, glb.size(), f);
        fclose(f);
    }
    void List(uint64_t generation, std::vector<std::string> names)
    {
        // A changed generation marks the list as new to the ship module, so each list in a test
        // takes a different number. The caller keeps the names within the capacity of opt_assets.
        snapshot->opt_generation = generation;
        snapshot->opt_asset_count = (uint32_t)names.size();
        for (size_t i = 0; i < names.size(); ++i)
            snprintf(snapshot->opt_assets[i].name, sizeof snapshot->opt_assets[i].name, "%s", names[i].c_str());
    }
    // One frame's synchronisation, submitted and committed.
    int32_t Sync(uint32_t upload_budget = 0)
    {
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        EXPECT_NE(cb, nullptr);
        const int32_t result = QorRemasterShip_SyncAssets(cb, snapshot.get(), 0, upload_budget);
        // The failure text is copied before the buffer is cancelled. This path makes no commit, so
        // the batch stays open, which the failing-model test relies on.
        if (result < 0) {
            failure = cb->failure;
            Kelvo_CancelCommandBuffer(cb);
        } else {
            EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
            // The commit follows the submission because the batch's meshes depend on uploads
            // recorded in that command buffer. A result of 0 also comes this way: work was done,
            // but the set is not complete.
            QorRemasterShip_CommitSyncBatch();
        }
        return result;
    }
    uint32_t Count()
    {
        uint32_t n = 0;
        QorRemasterShip_Meshes(&n);
        return n;
    }
    velmora_test::TempDir dir;
    std::string saved_root, failure;
    std::unique_ptr<QorSnapshot> snapshot;
};

TEST_F(ShipGpu, OneEntryPerNameAndAnEmptyListPublishesAnEmptyRegistry)
{
    Model("cargo");
    // Three spellings normalise to "cargo", and the last two names normalise to nothing and are
    // skipped, so five assets produce one entry.
    List(5, {"Cargo.opt", "CARGO", "cargo.OPT", ".x", ""});
    EXPECT_EQ(QorRemasterShip_AssetsNeedSync(snapshot.get()), 1);
    ASSERT_EQ(Sync(), 1);
    EXPECT_EQ(Count(), 1u);
    int32_t source = 7;
    EXPECT_NE(QorRemasterShip_MeshForNameWithSource("CarGo.Opt", &source), nullptr);
    EXPECT_EQ(source, 0) << "built from the remastered file";
    EXPECT_EQ(QorRemasterShip_AssetsNeedSync(snapshot.get()), 0);
    // An empty list is still a new generation: it completes at once and replaces the old registry
    // instead of leaving "cargo" in place.
    List(6, {});
    ASSERT_EQ(Sync(), 1);
    EXPECT_EQ(Count(), 0u);
    EXPECT_EQ(QorRemasterShip_MeshForName("cargo"), nullptr);
}

TEST_F(ShipGpu, ABudgetSpreadsTheSetOverFramesAndTheLastNameStillCompletes)
{
    for (const char *n : {"a", "b", "c"}) Model(n);
    List(1, {"a", "b", "c"});
    // Each cube's uploads exceed a budget of one upload, so one mesh per frame.
    EXPECT_EQ(Sync(1), 0);
    EXPECT_EQ(Count(), 0u) << "an incomplete set is not published";
    uint32_t pending = 0;
    QorRemasterShip_PendingMeshes(&pending);
    EXPECT_EQ(pending, 1u);
    EXPECT_EQ(Sync(1), 0);
    // The third call uses up its budget on "c", but no name remains after it, so the set is
    // complete and published in that call rather than one frame later.
    EXPECT_EQ(Sync(1), 1) << "the budget hit on the last name";
    EXPECT_EQ(Count(), 3u);
}

TEST_F(ShipGpu, ANewGenerationDestroysOnlyWhatItsPendingSetMade)
{
    // Freed memory is filled, so a destroyed shared mesh shows in its fields.
    mallopt(M_PERTURB, 0x5A);
    for (const char *n : {"a", "b", "c"}) Model(n);
    List(1, {"a"});
    ASSERT_EQ(Sync(), 1);
    KelvoSceneMesh *a = QorRemasterShip_MeshForName("a");
    ASSERT_NE(a, nullptr);
    // Recorded while the mesh is known to be alive, for comparison after the pending set has been
    // dropped.
    const float a_radius = a->radius;
    const uint32_t a_components = a->rotating_components;
    List(2, {"a", "b", "c"});
    // The mesh for "a" is carried over without an upload, so the budget of one goes to "b". That
    // leaves two pending entries, with "c" still to do.
    EXPECT_EQ(Sync(1), 0);
    uint32_t pending = 0;
    const QorRemasterShipMeshEntry *p = QorRemasterShip_PendingMeshes(&pending);
    ASSERT_EQ(pending, 2u);
    EXPECT_EQ(p[0].mesh, a);
    EXPECT_EQ(p[0].created_in_batch, 0) << "carried over, shared";
    EXPECT_EQ(p[1].created_in_batch, 1);
    // Replaces generation 2 while it is half built. The pending "b" was made by that set and goes
    // with it, but "a" also belongs to the published registry and must not be freed.
    List(3, {"a"});
    ASSERT_EQ(Sync(), 1);
    EXPECT_EQ(QorRemasterShip_MeshForName("a"), a) << "the shared mesh survived";
    EXPECT_EQ(a->radius, a_radius);
    EXPECT_EQ(a->rotating_components, a_components);
    EXPECT_EQ(Count(), 1u);
    // Shut down before the fill is switched off, so the frees made here are still filled.
    QorRemasterShip_Shutdown();
    mallopt(M_PERTURB, 0);
}

TEST_F(ShipGpu, AModelWithoutEitherSourceFailsTheBatch)
{
    List(1, {"nowhere"});
    velmora_test::LogCapture log;
    EXPECT_EQ(Sync(), -1);
    EXPECT_NE(failure.find("Ship model 'nowhere': OPT load failed"), std::string::npos) << failure;
    EXPECT_EQ(log.Count("mesh: OPT load failed 'nowhere'"), 1);
    // The batch stayed open, so the next synchronisation refuses to start.
    EXPECT_EQ(Sync(), -1);
    EXPECT_EQ(failure, "Ship model synchronization started with an unfinished batch");
}

TEST_F(ShipGpu, GlowsOfEvenSizeRatioLimitsAreElongated)
{
    KelvoSceneDesc desc = {64, 64, KELVO_TEXTURE_FORMAT_RGBA8, 0, 1, 0, 0.0f, 0.0f};
    KelvoScene *scene = KelvoScene_Create(&desc);
    ASSERT_NE(scene, nullptr);
    KelvoTexture *texture = render_test::MakeTarget(4, 4, KELVO_TEXTURE_FORMAT_RGBA8);
    QorRemasterSpriteFrame sprite = {texture, 0.25f, 0.0f, 0.75f, 1.0f, 4, 4, 4, 4};
    const struct {
        float sx, sy;
        int elongated;
    } cases[] = {{0.85f, 1.0f, 1}, {1.2f, 1.0f, 1}, {1.0f, 1.0f, 0}, {1.1f, 1.0f, 0}, {0.5f, 1.0f, 1}};
    const float model[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 100};
    for (const auto &c : cases) {
        KelvoSceneCamera camera = {};
        camera.orientation[0] = 1.0f;
        camera.half_angle_x = camera.half_angle_y = 0.7f;
        ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
        KelvoFlightEngineGlow glow = Glow(c.sx * 10.0f, c.sy * 10.0f, 1.0f);
        glow.position[0] = 3.0f;  // off the view axis, so a round glow turns in its plane
        KelvoSceneMesh mesh = {};
        mesh.engine_glows = &glow;
        mesh.engine_glow_count = 1;
        QorRemasterShip_SubmitEngineGlows(scene, &mesh, model, 1.0f, nullptr, 0, 1.0f, nullptr, nullptr, &sprite);
        ASSERT_EQ(scene->billboards.count, 1u) << c.sx;
        const KelvoSceneStoredBillboard &b = scene->billboards.records[0];
        EXPECT_EQ(b.blend, 2);
        EXPECT_EQ(b.stage, 1);
        EXPECT_FLOAT_EQ(b.uvs[1][0], 0.75f);
        const float w = b.corners[1][0] - b.corners[0][0], h = b.corners[3][1] - b.corners[0][1];
        if (c.elongated) {
            // An elongated glow keeps its corners along the axes, so width and height can be read
            // from single coordinates: a ratio of 0.85 gives 6.8 by 8.
            EXPECT_NEAR(w, c.sx * 10.0f * 0.8f, 1e-4f) << c.sx;
            EXPECT_NEAR(h, c.sy * 10.0f * 0.8f, 1e-4f) << c.sx;
        } else {
            // A round glow is turned within its plane, so its side is the distance between two
            // corners. It is sized from x alone: 1.1 gives 11 x 0.8 x 1.415 = 12.452.
            const float side = sqrtf((b.corners[1][0] - b.corners[0][0]) * (b.corners[1][0] - b.corners[0][0]) +
                                     (b.corners[1][1] - b.corners[0][1]) * (b.corners[1][1] - b.corners[0][1]));
            EXPECT_NEAR(side, c.sx * 10.0f * 0.8f * 1.415f, 1e-3f) << c.sx;
        }
        EXPECT_FLOAT_EQ(b.colors[0][3], 1.0f);
        EXPECT_FLOAT_EQ(b.colors[0][0], 2.0f) << "the engine emissive strength";
    }
    Kelvo_DestroyRenderTarget(texture);
    KelvoScene_Destroy(scene);
}

}  // namespace
