// The in-memory OPT build on arbitrary file bytes, under a few override lists: a failure says
// why, carries a code from 1 to 4 and leaves the model cleared; a success holds a merged mesh
// whose indices and component numbers stay inside the model.
#include <SDL3/SDL_log.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "assets/flight_model.h"
#include "assets/opt.h"

static volatile float g_sink;

static void check(const KelvoFlightModel &m)
{
    for (uint32_t i = 0; i < m.mesh.indexCount; ++i)
        if (m.mesh.indices[i] >= m.mesh.vertexCount) abort();
    for (uint32_t v = 0; v < m.mesh.vertexCount; ++v)
        if (m.mesh.vertices[v].component < 0 || m.mesh.vertices[v].component >= (float)m.componentCount) abort();
    for (uint32_t c = 0; c < m.componentCount; ++c) {
        const KelvoFlightComponent &k = m.components[c];
        for (uint32_t t = 0; t < k.triangleCount; ++t)
            for (int i = 0; i < 3; ++i)
                if (k.triangles[t].index[i] >= k.vertexCount) abort();
        if ((uint64_t)k.firstEngineGlow + k.engineGlowCount > m.engineGlowCount) abort();
        if (k.hardpointCount) g_sink = k.hardpoints[k.hardpointCount - 1].position[0];
    }
    for (const KelvoGltfMeshAtlas &a : m.mesh.atlases)
        if (!a.bytes || !a.size) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int quiet = (SDL_SetLogPriorities(SDL_LOG_PRIORITY_CRITICAL), 1);
    (void)quiet;
    static const KelvoOptAlphaOverride overrides[3] = {
        {"Tex00", KELVO_OPT_ALPHA_MASK, 0.5f}, {"tex01", KELVO_OPT_ALPHA_BLEND, 0.0f}, {"hull", 0, 1.0f}};
    const KelvoOptBuildOptions lists[3] = {
        {40.0f, 1.0f, 1, nullptr, 0},
        {0.0f, 0.0f, 0, overrides, 1},
        {180.0f, 3.0f, 1, overrides, 3},
    };
    const KelvoOptBuildOptions &options = lists[size % 3];
    KelvoFlightModel model;
    KelvoOptBuildError error;
    if (Kelvo_OptModelBuildMemory(data, size, "fuzz", &options, &model, &error)) {
        if (error.code || error.message[0]) abort();
        check(model);
        Kelvo_FlightModelFree(&model);
        return 0;
    }
    if (error.code < 1 || error.code > 4 || !error.message[0]) abort();
    const KelvoFlightModel zero = {};
    if (memcmp(&model, &zero, sizeof zero) != 0) abort();
    return 0;
}
