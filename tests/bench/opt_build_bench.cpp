// Cost of OPT models as flight models: the texture cook of four 2,048 x 2,048 atlases stored
// uncompressed, as the running program cooks them, in instructions (where the machine counts
// them); and the in-memory build of the demo fighter and of a 20,000-vertex model against reading
// the same file alone, as a ratio.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <time.h>

#include <string>
#include <vector>

#include "assets/flight_model.h"
#include "assets/gltf_cook.h"
#include "assets/opt.h"
#include "assets/opt_model.h"
#include "formats/opt_writer.h"
#include "support/instruction_counter.h"
#include "support/scratch_dir.h"

// Declared here for demo_fighter(), which takes 0 as failure and otherwise opens the demo
// fighter's OPT file below root.
int OptDemo_Write(const std::string &root);

namespace {

uint64_t cpu_ns()
{
    // Thread time rather than wall time, so a pause while other programs run does not distort the
    // ratio of building to reading.
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (uint64_t)t.tv_sec * 1000000000u + (uint64_t)t.tv_nsec;
}

// A minimal glTF document with one material that uses four textures. Its pointers refer to its own
// members, so it must stay where it was constructed: a copy would still point at the images and
// textures of the original.
struct FourChannels {
    std::vector<uint8_t> pixels;
    cgltf_image images[4] = {};
    cgltf_texture textures[4] = {};
    cgltf_material material = {};
    cgltf_buffer buffer = {};
    cgltf_data data = {};
    explicit FourChannels(int side) : pixels((size_t)side * side * 4)
    {
        // The product is shifted first and then cut to a byte: i = 5 gives 65 >> 3 = 8, and i =
        // 160 gives 260, stored as 4.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (uint8_t)(i * 13 >> 3);
        static const char *const uris[4] = {"a.png", "b.png", "c.png", "d.png"};
        // Four different names make four separate images, although provide() hands out the same
        // pixels for each.
        for (int i = 0; i < 4; ++i) {
            images[i].uri = (char *)uris[i];
            textures[i].image = &images[i];
        }
        // Base colour, normal, metallic-roughness and emission each take their own texture, so
        // that all four images are in use.
        material.has_pbr_metallic_roughness = 1;
        material.pbr_metallic_roughness.base_color_texture.texture = &textures[0];
        material.normal_texture.texture = &textures[1];
        material.pbr_metallic_roughness.metallic_roughness_texture.texture = &textures[2];
        material.emissive_texture.texture = &textures[3];
        // The buffer stays zeroed and holds no image data; the pixels reach the cook through
        // provide().
        data.buffers = &buffer;
        data.buffers_count = 1;
        data.images = images;
        data.images_count = 4;
        data.textures = textures;
        data.textures_count = 4;
        data.materials = &material;
        data.materials_count = 1;
    }
};

// Side length of the source images in pixels, shared with provide(). It must match the side the
// FourChannels was built with, or the view would not fit its pixels.
int g_side = 0;

// Ignores which image is asked for and returns a view into the pixels of the document passed as
// user. Nothing is copied here, so that document has to outlive the cook.
bool provide(void *user, const cgltf_image *, KelvoGltfCookImageView *out)
{
    *out = {((FourChannels *)user)->pixels.data(), (uint32_t)g_side, (uint32_t)g_side};
    return true;
}

bool sizes_are_full(void *, cgltf_data *cooked)
{
    // The count is tested first so that images[3] exists. The last image must exceed 16,777,216
    // bytes, the size of a full 2,048 page at 4 bytes a texel. The source pixels alone, 2,040 x
    // 2,040 x 4 = 16,646,400 bytes, would not reach that.
    return cooked->images_count == 4 && cooked->images[3].buffer_view->size > 2048u * 2048u * 4u;
}

void BM_CookFour2048AtlasesUncompressed(benchmark::State &state)
{
    g_side = 2048 - 8;  // with padding 4 each fills a 2,048 page
    FourChannels doc(g_side);
    KelvoGltfCookOptions options;
    // Fills in every default first; the two settings below must follow it, or they would be
    // overwritten.
    kelvo_gltf_cook_default_options(&options);
    options.uncompressed = 1;
    options.zstd = 0;
    velmora_test::InstructionCounter counter;
    int64_t instructions = 0;
    for (auto _ : state) {
        counter.start();
        const bool ok = kelvo_gltf_cook_data(&doc.data, nullptr, provide, &doc, sizes_are_full, nullptr, &options);
        const int64_t n = counter.stop();
        // A negative count marks the total as unusable from then on, and the label is then set in
        // place of the counter.
        instructions = n < 0 || instructions < 0 ? -1 : instructions + n;
        if (!ok) return state.SkipWithError("the cook failed");
    }
    // Divides by the texels of four full pages, padding included, and not by the slightly smaller
    // number of source pixels.
    if (instructions >= 0)
        state.counters["instructions_per_texel"] =
            (double)instructions / (double)state.iterations() / (4.0 * 2048.0 * 2048.0);
    else
        state.SetLabel("no instruction counter on this machine");
}
BENCHMARK(BM_CookFour2048AtlasesUncompressed)->Unit(benchmark::kMillisecond)->Iterations(2);

// Writes the demo model into a scratch folder and returns the bytes of its OPT file. An empty
// result stands for any failure, which build_against_reading() turns into a skipped benchmark.
std::vector<uint8_t> demo_fighter()
{
    const std::string root = velmora_test::ScratchFolder("bench-opt-build");
    if (!OptDemo_Write(root)) return {};
    std::vector<uint8_t> bytes;
    FILE *f = fopen((root + "/FLIGHTMODELS/DEMOFIGHTER.OPT").c_str(), "rb");
    if (!f) return {};
    // The file is read in pieces of up to 4,096 bytes, and each piece is appended by the number of
    // bytes actually read, so a short last piece adds no stale data.
    uint8_t buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(f);
    return bytes;
}

// A wavy 100 x 200 grid: 20,000 vertices whose quads share their corners, one mesh.
std::vector<uint8_t> grid_20000()
{
    formats::OptWriter w;
    std::vector<float> positions;
    std::vector<int32_t> quads;
    const int columns = 100, rows = 200;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            positions.insert(positions.end(), {(float)x, (float)y, (float)((x * 7 + y * 3) % 5)});
    for (int y = 0; y + 1 < rows; ++y)
        for (int x = 0; x + 1 < columns; ++x) {
            // Index of the corner with the lowest x and y. For x = 2, y = 1 it is 102, and the
            // quad is 102, 103, 203, 202.
            const int32_t a = y * columns + x;
            quads.insert(quads.end(), {a, a + 1, a + columns + 1, a + columns});
        }
    // The mesh group holds the vertices and the face grouping, which in turn holds one level of
    // detail with all the faces.
    int mesh = formats::OptAddGroup(w, OPT_NODE_GROUP, "");
    formats::OptAddChild(w, mesh, formats::OptAddMeshVertices(w, positions));
    int lods = formats::OptAddFaceGrouping(w, {100.0f});
    int lod = formats::OptAddGroup(w, OPT_NODE_GROUP, "");
    formats::OptAddChild(w, lod, formats::OptAddFaceData(w, 0, quads));
    formats::OptAddChild(w, lods, lod);
    formats::OptAddChild(w, mesh, lods);
    w.roots.push_back(mesh);
    return formats::OptWrite(w);
}

// Times two operations on the same bytes in each iteration: reading them as an OPT model, and
// building a flight model from them. The build starts from the file bytes, not from the model just
// read, so a ratio of 1 would mean that it costs no more than reading alone.
void build_against_reading(benchmark::State &state, const std::vector<uint8_t> &bytes)
{
    if (bytes.empty()) return state.SkipWithError("no model");
    // As the OPT mesh policy builds: smoothed at 40 degrees, with emissive maps.
    const KelvoOptBuildOptions options = {40.0f, 1.0f, 1, nullptr, 0};
    uint64_t build_ns = 0, read_ns = 0;
    for (auto _ : state) {
        uint64_t start = cpu_ns();
        OptReaderModel *model = opt_load_memory(bytes.data(), bytes.size(), nullptr);
        read_ns += cpu_ns() - start;
        // Freed after the clock was read, so the read time covers the load alone.
        opt_free(model);
        KelvoFlightModel flight;
        KelvoOptBuildError error;
        start = cpu_ns();
        const bool ok = Kelvo_OptModelBuildMemory(bytes.data(), bytes.size(), "bench", &options, &flight, &error);
        build_ns += cpu_ns() - start;
        if (!ok) return state.SkipWithError(error.message);
        // Reached only after a successful build, and also outside the timed span.
        Kelvo_FlightModelFree(&flight);
    }
    const double n = state.iterations() ? (double)state.iterations() : 1.0;
    state.counters["read_ms"] = (double)read_ns / n / 1e6;
    state.counters["build_ms"] = (double)build_ns / n / 1e6;
    // A read time of 0 gives a ratio of 0 in place of a division by zero.
    state.counters["ratio"] = read_ns ? (double)build_ns / (double)read_ns : 0.0;
}

// The model's bytes are made before the loop starts, so writing and loading the demo file is not
// measured.
void BM_BuildTheDemoFighterAgainstReading(benchmark::State &state) { build_against_reading(state, demo_fighter()); }
BENCHMARK(BM_BuildTheDemoFighterAgainstReading)->Unit(benchmark::kMillisecond);

void BM_Build20000VerticesAgainstReading(benchmark::State &state) { build_against_reading(state, grid_20000()); }
// Fixed at two iterations, whereas the library chooses the number for the demo fighter.
BENCHMARK(BM_Build20000VerticesAgainstReading)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
