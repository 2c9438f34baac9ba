// Any bytes as a binary glTF flight model: the build yields a whole model whose indices and
// ranges stay inside its arrays, or nothing at all.
#include <SDL3/SDL_log.h>
#include <stdint.h>
#include <stdlib.h>

#include "assets/flight_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SDL_SetLogPriority(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_CRITICAL);
    KelvoFlightModel model = {};
    if (!Kelvo_FlightModelBuildMemory(data, size, "fuzz", &model)) {
        const uint8_t *bytes = (const uint8_t *)&model;
        for (size_t i = 0; i < sizeof model; ++i)
            if (bytes[i]) abort();  // a failed build leaves the record zeroed or untouched
        return 0;
    }
    const KelvoGltfMesh &m = model.mesh;
    if (m.opaqueCount + m.maskCount + m.blendCount != m.indexCount || m.maskStart != m.opaqueCount ||
        m.blendStart != m.maskStart + m.maskCount)
        abort();
    for (uint32_t i = 0; i < m.indexCount; ++i)
        if (m.indices[i] >= m.vertexCount) abort();
    for (uint32_t c = 0; c < model.componentCount; ++c) {
        const KelvoFlightComponent &comp = model.components[c];
        for (uint32_t t = 0; t < comp.triangleCount; ++t)
            for (int k = 0; k < 3; ++k)
                if (comp.triangles[t].index[k] >= comp.vertexCount) abort();
        if (comp.firstEngineGlow + comp.engineGlowCount > model.engineGlowCount) abort();
    }
    Kelvo_FlightModelFree(&model);
    return 0;
}
