// Swept segments against writer-made models built from the input: meshes with input vertex
// lists (some shorter than two), faces whose indices may point anywhere, face groups, rotation
// records and nesting, walked by the model sweep and by both local sweeps.
#define FLIGHT_WORLD_NO_GTEST
#include <stdint.h>
#include <string.h>

#include <vector>

#include "combat/collision.h"
#include "formats/opt_writer.h"
#include "fuzz/fuzz_files.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/opt_model.h"
#include "support/flight_world.h"

using namespace flight_world;

// Builds a small model from the input with the OPT writer, loads it back through the model loader
// and sweeps segments against it. Reader hands out the bytes and gives zeros once they run out, so
// a mesh begun near the end is still completed. Flags and the segment are read first, then meshes
// are added while bytes remain. Object 5 carries the model and object 1 stands at the segment's
// end. Globals and handles are released afterwards because the next input runs in the same
// process.
struct Reader {
    const uint8_t *data;
    size_t size, at;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    float coord() { return (float)(int8_t)byte() * 16.0f; }
    int32_t index() { return (int32_t)(int8_t)byte(); }
    int more() const { return at < size; }
};

static int mesh(formats::OptWriter &w, Reader &r)
{
    OptMeshDescriptor d = {};
    d.mesh_type = r.byte() % 32;
    // Bounds can come out inverted: bytes of -3 give a coord of -48, so the minimum is 32 and the
    // maximum -32.
    for (int k = 0; k < 3; ++k) d.bounds_min[k] = -r.coord() - 16, d.bounds_max[k] = r.coord() + 16;
    int root = OptAddGroup(w, OPT_NODE_GROUP, "");
    OptAddChild(w, root, OptAddMeshDescriptor(w, d));
    std::vector<float> v;
    const int n = r.byte() % 12;
    for (int i = 0; i < 3 * n; ++i) v.push_back(r.coord());
    int verts = OptAddMeshVertices(w, v);
    int parent = root;
    // Some meshes put their faces behind face groups or deeper groups.
    const uint8_t shape = r.byte();
    // Moving parent to the new group puts the rotation record and the vertices below it instead of
    // directly under the root.
    if (shape & 1) {
        int g = OptAddFaceGrouping(w, {1.0f, 2.0f});
        OptAddChild(w, parent, g);
        parent = g;
    }
    if (shape & 2) {
        OptRotationScale rot = {};
        rot.rotation_axis[2] = 32767;
        OptAddChild(w, parent, OptAddRotationScale(w, rot));
    }
    OptAddChild(w, parent, verts);
    std::vector<int32_t> quads;
    std::vector<float> normals;
    const int faces = r.byte() % 8;
    for (int f = 0; f < faces; ++f) {
        // Indices run from -128 to 127 and are not matched to the vertex count, which is at most
        // 11.
        for (int k = 0; k < 4; ++k) quads.push_back(r.index());
        for (int k = 0; k < 3; ++k) normals.push_back((float)(int8_t)r.byte() / 64.0f);
    }
    if (faces) OptAddChild(w, verts, OptAddFaceDataWithNormals(w, (int32_t)quads.size(), quads, normals));
    if (shape & 4) OptAddChild(w, verts, OptAddGroup(w, OPT_NODE_GROUP, ""));
    w.roots.push_back(root);
    return root;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Reader r{data, size, 0};
    const uint8_t flags = r.byte();
    int32_t seg[6];
    for (int k = 0; k < 6; ++k) seg[k] = (int32_t)(int16_t)(r.byte() | r.byte() << 8);
    formats::OptWriter w;
    while (r.more() && w.roots.size() < 6) mesh(w, r);
    // Flags and segment take 13 bytes, so an input no longer than that adds no mesh.
    if (w.roots.empty()) return 0;
    std::vector<uint8_t> bytes = formats::OptWrite(w);
    FuzzWriteFile(FuzzGameFolder() + "/fuzz_sweep.opt", bytes.data(), bytes.size());
    const int32_t h = OptModel_LoadHandle("fuzz_sweep.opt");
    if (!h) return 0;
    enum { TYPE = 200 };
    open_world();
    g_loadedModels[TYPE] = (uint16_t)h;
    g_modelTypeTable[TYPE].kind_flags = MODEL_KIND_OPT;
    g_modelTypeTable[TYPE].list_flags = flags & 0x20;
    place(5, TYPE, 3, 0, 0, 0);
    give_mobile(5);
    if (flags & 1) give_craft(5)->componentHp[0] = 0;
    place(1, 280, flags & 2 ? 6 : 7, seg[3], seg[4], seg[5]);
    give_mobile(1);
    table[1].ownerPlayer = flags & 4 ? 0 : -1;
    g_collisionSegmentStartWorldX = seg[0], g_collisionSegmentStartWorldY = seg[1],
    g_collisionSegmentStartWorldZ = seg[2];
    g_collisionProbeWorldX = seg[3], g_collisionProbeWorldY = seg[4], g_collisionProbeWorldZ = seg[5];
    g_collideUpdateCollisionObjLink = flags & 8 ? 1 : 0;
    // This sweep gets its segment through the globals set above, while the local sweeps take the
    // same points as arguments, end before start.
    collide_CheckSweptModelCollision(1, 5);
    const float a[3] = {(float)seg[0], (float)seg[1], (float)seg[2]},
                b[3] = {(float)seg[3], (float)seg[4], (float)seg[5]};
    collide_CheckLocalSweepAgainstObjectModel(1, 5, b, a, flags & 0x10 ? 0 : -1, 1);
    collide_CheckLocalSweepAgainstObjectModel(1, 5, b, a, -1, 0);
    g_collideUpdateCollisionObjLink = 0;
    // The type's table entry is cleared before the handle is freed, so it never names a freed
    // model.
    g_loadedModels[TYPE] = 0;
    reset_globals();
    OptModel_FreeHandle(h);
    if (g_loadOptBufHandle) OptModel_FreeHandle(g_loadOptBufHandle);
    return 0;
}
