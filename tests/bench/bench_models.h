// Writer-made models for the benchmarks.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "formats/opt_writer.h"
#include "fuzz/fuzz_files.h"
#include "gamedata/opt_model.h"

// One mesh of quads under its descriptor, written into the fuzz game folder as `name` and loaded;
// the model handle, 0 when it does not load.
inline int32_t LoadOneMeshModel(const char *name, const OptMeshDescriptor &d, const std::vector<float> &vertices,
                                const std::vector<int32_t> &quads, const std::vector<float> &normals)
{
    formats::OptWriter w;
    int root = OptAddGroup(w, OPT_NODE_GROUP, "");
    OptAddChild(w, root, OptAddMeshDescriptor(w, d));
    int verts = OptAddMeshVertices(w, vertices);
    OptAddChild(w, root, verts);
    OptAddChild(w, verts, OptAddFaceDataWithNormals(w, (int32_t)quads.size(), quads, normals));
    w.roots.push_back(root);
    std::vector<uint8_t> bytes = formats::OptWrite(w);
    FuzzWriteFile(FuzzGameFolder() + "/" + name, bytes.data(), bytes.size());
    return OptModel_LoadHandle(name);
}
