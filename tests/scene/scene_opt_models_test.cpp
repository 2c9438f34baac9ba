// The demo data's OPT models as the running program will draw them: read from the demo data,
// built in memory as flight models (with the texture cook's atlases), turned into GPU meshes and
// drawn on lavapipe under a turned camera with one light far off to the view's right. The
// read-back shows each silhouette, textured, brighter on the side that faces the light.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "assets/opt.h"
#include "assets/opt_model.h"
#include "formats/opt_writer.h"
#include "scene/scene_mesh.h"
#include "scene_fixture.h"
#include "scene_mesh_fixture.h"
#include "support/test_support.h"

namespace {

using namespace scene_mesh_test;

std::vector<uint8_t> ReadFile(const std::string &path)
{
    std::vector<uint8_t> bytes;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return bytes;
    uint8_t buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(f);
    return bytes;
}

class SceneOptModels : public scene_test::SceneRender {
   protected:
    void TearDown() override
    {
        KelvoScene_MeshDestroy(mesh);
        scene_test::SceneRender::TearDown();
    }

    // Draws the demo data's model as the flight scene does (the test fails when it cannot be
    // built); the read-back is RGBA8, w x h.
    void Draw(const velmora_test::TempDir &dir, const char *name, std::vector<uint8_t> *px, int *w, int *h)
    {
        const std::vector<uint8_t> bytes = ReadFile(dir.Join(std::string("data/FLIGHTMODELS/") + name + ".OPT"));
        ASSERT_FALSE(bytes.empty());
        DrawBytes(bytes, name, px, w, h);
    }
    void DrawBytes(const std::vector<uint8_t> &bytes, const char *name, std::vector<uint8_t> *px, int *w, int *h)
    {
        KelvoFlightModel model;
        KelvoOptBuildError error;
        const KelvoOptBuildOptions options = {40.0f, 1.0f, 1, nullptr, 0};
        ASSERT_TRUE(Kelvo_OptModelBuildMemory(bytes.data(), bytes.size(), name, &options, &model, &error))
            << error.message;
        KelvoScene_MeshDestroy(mesh);
        KelvoScene_Destroy(scene);
        Create(128, 96);
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        int status = -1;
        mesh = KelvoScene_MeshCreate(cb, &model, name, &status);
        ASSERT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
        const float extent = model.maxExtent;
        Kelvo_FlightModelFree(&model);
        ASSERT_NE(mesh, nullptr);

        // A camera turned off the z axis looks at the model from about two model sizes away.
        const float eye[3] = {0, 0, 0}, target[3] = {0.8f * extent, 0.1f * extent, 1.6f * extent};
        KelvoSceneCamera camera = LookAt(eye, target, 0.55f);
        camera.near_plane = 0.05f * extent;
        KelvoScene_SetClearColor(scene, 0, 0, 0, 1);
        ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
        KelvoSceneMeshInstance instance = {};
        instance.mesh = mesh;
        Translation(instance.model, target[0], target[1], target[2]);
        memcpy(instance.prev_model, instance.model, sizeof instance.model);
        instance.emissive_strength = 1.0f;
        instance.cull = 2;  // back faces culled, as the flight scene draws craft
        KelvoScene_AddMeshInstance(scene, &instance);
        float r[9];
        KelvoSceneInternal_QuatToMat3(camera.orientation, r);
        KelvoScenePointLight light = {};
        for (int i = 0; i < 3; ++i) light.position[i] = target[i] + 4.0f * extent * r[i] - 1.0f * extent * r[6 + i];
        light.radius = 12.0f * extent;
        light.color[0] = light.color[1] = light.color[2] = 4.0f;
        ASSERT_EQ(KelvoScene_AddLight(scene, &light), 1);
        ASSERT_EQ(RenderFrame(), 1);

        const KelvoTexture *target_rt = KelvoScene_ColorRt(scene);
        *px = render_test::ReadBytes((KelvoTexture *)target_rt);
        *w = target_rt->width, *h = target_rt->height;
    }
    KelvoSceneMesh *mesh = nullptr;
};

TEST_F(SceneOptModels, TheDemoFighterAndStationShowLitTexturedSilhouettes)
{
    velmora_test::TempDir dir;
    ASSERT_TRUE(velmora_test::WriteDemoData(dir.Join("data")));
    for (const char *name : {"DEMOFIGHTER", "DEMOSTATION"}) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        ASSERT_NO_FATAL_FAILURE(Draw(dir, name, &px, &w, &h));
        int count = 0, min_x = w, max_x = -1;
        std::set<int> colours;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t *p = &px[((size_t)y * w + x) * 4];
                if (p[0] + p[1] + p[2] == 0) continue;
                ++count;
                min_x = x < min_x ? x : min_x;
                max_x = x > max_x ? x : max_x;
                colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
            }
        EXPECT_GT(count, w * h / 20) << "the model covers a good part of the view";
        EXPECT_LT(count, w * h * 9 / 10) << "and shows its outline against the clear colour";
        EXPECT_GT(colours.size(), 16u) << "shaded and textured, not one flat colour";
        // The light stands to the view's right: the right third of the silhouette is brighter.
        double sum[2] = {0, 0};
        int n[2] = {0, 0};
        const int third = (max_x - min_x) / 3;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t *p = &px[((size_t)y * w + x) * 4];
                if (p[0] + p[1] + p[2] == 0) continue;
                const int side = x < min_x + third ? 0 : x > max_x - third ? 1 : -1;
                if (side < 0) continue;
                sum[side] += 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
                n[side]++;
            }
        ASSERT_GT(n[0], 0);
        ASSERT_GT(n[1], 0);
        EXPECT_GT(sum[1] / n[1], sum[0] / n[0] * 1.5) << "left " << sum[0] / n[0] << " right " << sum[1] / n[1];
    }
}

// The share of red, green and blue in a colour sum: the hue and saturation, whatever the light.
struct Chroma {
    double c[3];
};

Chroma ChromaOf(const double sum[3])
{
    const double total = sum[0] + sum[1] + sum[2];
    Chroma out = {{1.0 / 3, 1.0 / 3, 1.0 / 3}};
    for (int i = 0; total > 0 && i < 3; ++i) out.c[i] = sum[i] / total;
    return out;
}

// The classic view colours a face from its texture's authored shade table (table 8); the
// remastered view must show those colours, not a washed-out lighter table. Each model's first
// texture, the hull's, covers most of the craft: the drawn silhouette's mean chroma leans the way
// of the texels' mean colour in that table, at least half as far from grey (a washed-out table
// draws them all but white). It may lean further: the faces that face the camera show the parts
// of the repeating texture their coordinates cover, such as a marking band, not its mean.
TEST_F(SceneOptModels, TheDemoCraftInHdShowTheirTexturesColours)
{
    velmora_test::TempDir dir;
    ASSERT_TRUE(velmora_test::WriteDemoData(dir.Join("data")));
    for (const char *name : {"DEMOFIGHTER", "CORSAIR", "MARAUDER", "MULE"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes = ReadFile(dir.Join(std::string("data/FLIGHTMODELS/") + name + ".OPT"));
        OptReaderModel *opt = opt_load_memory(bytes.data(), bytes.size(), nullptr);
        ASSERT_NE(opt, nullptr);
        ASSERT_GE(opt->texture_count, 1);
        const OptReaderTexture &t = opt->textures[0];
        double authored[3] = {0, 0, 0};
        for (int32_t i = 0; t.pixels && i < t.width * t.height; ++i) {
            uint8_t rgb[3];
            opt_palette_rgb(t.palette, 8, t.pixels[i], &rgb[0], &rgb[1], &rgb[2]);
            for (int c = 0; c < 3; ++c) authored[c] += rgb[c];
        }
        opt_free(opt);
        const Chroma want = ChromaOf(authored);

        std::vector<uint8_t> px;
        int w = 0, h = 0;
        ASSERT_NO_FATAL_FAILURE(Draw(dir, name, &px, &w, &h));
        double drawn[3] = {0, 0, 0};
        for (size_t i = 0; i < px.size(); i += 4)
            for (int c = 0; c < 3; ++c) drawn[c] += px[i + c];
        const Chroma got = ChromaOf(drawn);
        double along = 0, tint = 0, drawn_tint = 0;
        for (int c = 0; c < 3; ++c) {
            along += (got.c[c] - 1.0 / 3) * (want.c[c] - 1.0 / 3);
            tint += (want.c[c] - 1.0 / 3) * (want.c[c] - 1.0 / 3);
            drawn_tint += (got.c[c] - 1.0 / 3) * (got.c[c] - 1.0 / 3);
        }
        ASSERT_GT(sqrt(tint), 0.03) << "the hull texture has a hue to look for";
        const std::string colours = "drawn " + std::to_string(got.c[0]) + " " + std::to_string(got.c[1]) + " " +
                                    std::to_string(got.c[2]) + ", texture " + std::to_string(want.c[0]) + " " +
                                    std::to_string(want.c[1]) + " " + std::to_string(want.c[2]);
        EXPECT_GT(along / tint, 0.5) << "as far from grey as the texture's hue: " << colours;
        EXPECT_GT(along / sqrt(tint * drawn_tint), 0.9) << "the texture's hue: " << colours;
    }
}

// One square facing the camera whose texture coordinates run 0 to 4 across it and 0 to 1 up, as a
// hangar floor tiles its texture: the texture's left half red, its right half blue.
std::vector<uint8_t> TiledSquare(void)
{
    formats::OptWriter w;
    w.version = 5;
    enum { SIDE = 32 };
    std::vector<uint8_t> pixels(SIDE * SIDE);
    for (int i = 0; i < SIDE * SIDE; ++i) pixels[i] = (uint8_t)(i % SIDE < SIDE / 2 ? 10 : 200);
    std::vector<uint16_t> palette(4096);
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = (uint16_t)(i % 256 < 128 ? 0xF800 : 0x001F);
    w.roots.push_back(formats::OptAddTextureWithPixels(w, "Tex1", 1, SIDE, SIDE, pixels, palette));
    const float half = 400;
    const int mesh = formats::OptAddGroup(w, OPT_NODE_GROUP, "");
    formats::OptAddChild(
        w, mesh, formats::OptAddMeshVertices(w, {-half, -half, 0, half, -half, 0, half, half, 0, -half, half, 0}));
    formats::OptAddChild(w, mesh, formats::OptAddVertexNormals(w, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
    formats::OptAddChild(w, mesh, formats::OptAddTextureCoordinates(w, {0, 0, 4, 0, 4, 1, 0, 1}));
    OptMeshDescriptor d = {};
    d.mesh_type = 1;
    d.span[0] = d.span[1] = 2 * half;
    d.bounds_min[0] = d.bounds_min[1] = -half;
    d.bounds_max[0] = d.bounds_max[1] = half;
    formats::OptAddChild(w, mesh, formats::OptAddMeshDescriptor(w, d));
    const int lods = formats::OptAddFaceGrouping(w, {1.0f / 30000, 0.0f});
    for (int level = 0; level < 2; ++level) {
        const int faces = formats::OptAddGroup(w, OPT_NODE_GROUP, "");
        formats::OptAddChild(w, faces, formats::OptAddReference(w, "Tex1"));
        // Both windings, so one of them faces the camera whichever way the faces are culled.
        formats::OptAddChild(w, faces,
                             formats::OptAddFaceDataWithNormals(w, 4, {0, 1, 2, 3, 3, 2, 1, 0}, {0, 0, 1, 0, 0, -1}));
        formats::OptAddChild(w, lods, faces);
    }
    formats::OptAddChild(w, mesh, lods);
    w.roots.push_back(mesh);
    return formats::OptWrite(w);
}

// A model's texture coordinates past 0..1 repeat its texture, as they do where the classic view
// draws it: across the square the red and blue halves alternate four times, where a coordinate
// held at the texture's edge would show one red band and blue beyond it.
TEST_F(SceneOptModels, TextureCoordinatesPastTheTextureRepeatIt)
{
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_NO_FATAL_FAILURE(DrawBytes(TiledSquare(), "TILED", &px, &w, &h));
    int red = 0, blue = 0, bands = 0, last = -1;
    const int y = h / 2;
    for (int x = 0; x < w; ++x) {
        const uint8_t *p = &px[((size_t)y * w + x) * 4];
        // The light falls on the square from the side, so its colours are dim but pure.
        const int kind = p[0] >= 4 && p[0] > 2 * p[2] ? 0 : p[2] >= 4 && p[2] > 2 * p[0] ? 1 : -1;
        if (kind < 0) continue;
        red += kind == 0, blue += kind == 1;
        bands += kind != last;
        last = kind;
    }
    EXPECT_GT(red + blue, w / 3) << "the square fills much of the view's width";
    EXPECT_GE(bands, 7) << "red " << red << " blue " << blue;
    EXPECT_GT(red, (red + blue) / 3) << "blue " << blue;
}

}  // namespace
