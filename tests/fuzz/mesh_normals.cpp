// Corner normals over arbitrary positions, index lists and angles: a run either fails with a
// code and a message or gives finite normals for every corner.
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "assets/mesh_normals.h"
#include "support/fuzz_bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzBytes in = {data, size};
    const uint32_t positions = 1 + in.byte() % 48;
    const uint8_t angle_code = in.byte();
    // Mostly angles within 0..180; a few codes give the values the builder must refuse.
    float angle = (float)angle_code * (180.0f / 240.0f);
    if (angle_code == 251) angle = NAN;
    if (angle_code == 252) angle = -1.0f;
    if (angle_code == 253) angle = 181.0f;
    std::vector<float> xyz(positions * 3);
    for (float &v : xyz) v = (float)in.word() / 64.0f;
    std::vector<uint32_t> indices;
    // Indices reach a little past the count, so bad ones occur too.
    while (in.size && indices.size() < 3 * 512) indices.push_back(in.byte() % (positions + 2));
    indices.resize(indices.size() / 3 * 3);
    const uint32_t triangles = (uint32_t)(indices.size() / 3);
    KelvoMeshNormalsInput input = {xyz.data(), 12, positions, indices.data(), triangles, angle};
    std::vector<float> normals((size_t)triangles * 9 + 1);
    KelvoMeshNormalsError error;
    if (!Kelvo_MeshNormalsBuildCorners(&input, (float(*)[3])normals.data(), &error)) {
        if (error.code < 1 || error.code > 3 || !error.message[0]) abort();
        return 0;
    }
    if (error.code != 0) abort();
    for (size_t i = 0; i < (size_t)triangles * 9; ++i)
        if (!isfinite(normals[i])) abort();
    return 0;
}
