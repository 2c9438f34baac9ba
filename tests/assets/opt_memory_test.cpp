// The OPT reader, the corner normals and the OPT to glTF conversion when memory runs out: SDL's
// memory functions (through which these modules allocate) refuse the n-th allocation, for every
// n up to the count a whole run makes. Each refusal ends in a clean failure with the module's
// own message, never a crash or a half-built result.
#include <SDL3/SDL_stdinc.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/mesh_normals.h"
#include "assets/opt2gltf.h"
#include "assets/opt_model.h"
#include "assets/opt_models.h"

namespace {

SDL_malloc_func g_real_malloc;
SDL_calloc_func g_real_calloc;
SDL_realloc_func g_real_realloc;
SDL_free_func g_real_free;
long g_count = 0, g_refuse_at = -1;

bool refuse() { return ++g_count == g_refuse_at; }
void *SDLCALL refusing_malloc(size_t size) { return refuse() ? nullptr : g_real_malloc(size); }
void *SDLCALL refusing_calloc(size_t n, size_t size) { return refuse() ? nullptr : g_real_calloc(n, size); }
void *SDLCALL refusing_realloc(void *p, size_t size) { return refuse() ? nullptr : g_real_realloc(p, size); }

// Counts allocations while it lives and refuses the one numbered `at` (1 the first; 0 none).
// Blocks from before and after are freed by the same heap, so installing it midway is safe.
struct Refusal {
    explicit Refusal(long at)
    {
        SDL_GetOriginalMemoryFunctions(&g_real_malloc, &g_real_calloc, &g_real_realloc, &g_real_free);
        g_count = 0;
        g_refuse_at = at;
        EXPECT_TRUE(SDL_SetMemoryFunctions(refusing_malloc, refusing_calloc, refusing_realloc, g_real_free));
    }
    ~Refusal()
    {
        g_refuse_at = -1;
        SDL_SetMemoryFunctions(g_real_malloc, g_real_calloc, g_real_realloc, g_real_free);
    }
    long count() const { return g_count; }
};

TEST(OptMemory, EveryRefusedAllocationFailsCleanlyWithItsMessage)
{
    const std::vector<uint8_t> bytes = formats::OptWrite(opt_test::Ship());
    long reads = 0;
    {
        Refusal none(0);
        OptReaderModel *m = opt_load_memory(bytes.data(), bytes.size(), nullptr);
        ASSERT_TRUE(m);
        reads = none.count();
        opt_free(m);
    }
    ASSERT_GT(reads, 5);
    for (long n = 1; n <= reads; ++n) {
        SCOPED_TRACE(testing::Message() << "reader allocation " << n);
        char message[OPT_READER_MESSAGE_SIZE] = "";
        Refusal refusal(n);
        OptReaderModel *m = opt_load_memory(bytes.data(), bytes.size(), message);
        EXPECT_EQ(m, nullptr);
        EXPECT_EQ(std::string(message).rfind("out of memory", 0), 0u) << message;
        opt_free(m);
    }

    opt_test::ModelPtr model = opt_test::Load(bytes);
    ASSERT_TRUE(model);
    const OptGltfOptions options = {40.0f, 1, 1, nullptr, 0};
    long converts = 0;
    {
        Refusal none(0);
        OptGltf *doc = nullptr;
        ASSERT_TRUE(OptGltf_BuildMemory(model.get(), "ship", &options, &doc, nullptr));
        converts = none.count();
        OptGltf_Free(doc);
    }
    for (long n = 1; n <= converts; ++n) {
        SCOPED_TRACE(testing::Message() << "converter allocation " << n);
        char message[OPT_GLTF_MESSAGE_SIZE] = "";
        OptGltf *doc = nullptr;
        Refusal refusal(n);
        EXPECT_FALSE(OptGltf_BuildMemory(model.get(), "ship", &options, &doc, message));
        EXPECT_EQ(doc, nullptr);
        EXPECT_STREQ(message, "out of memory while converting ship");
    }
}

TEST(OptMemory, TheNormalBuilderReportsARefusedAllocation)
{
    const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    const uint32_t triangles[] = {0, 1, 2, 1, 3, 2};
    const KelvoMeshNormalsInput in = {positions, 12, 4, triangles, 2, 40.0f};
    float normals[6][3];
    long allocations = 0;
    {
        Refusal none(0);
        ASSERT_TRUE(Kelvo_MeshNormalsBuildCorners(&in, normals, nullptr));
        allocations = none.count();
    }
    ASSERT_GT(allocations, 0);
    for (long n = 1; n <= allocations; ++n) {
        SCOPED_TRACE(n);
        KelvoMeshNormalsError error;
        Refusal refusal(n);
        EXPECT_FALSE(Kelvo_MeshNormalsBuildCorners(&in, normals, &error));
        EXPECT_EQ(error.code, 3);
        EXPECT_STREQ(error.message, "normal-builder allocation failed");
    }
}

}  // namespace
