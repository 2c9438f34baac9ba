// A small combat world: the flight world's object table with the region's ranges laid out for
// the collision pass, and writer-made cube models loaded into object-type slots.
#pragma once

#include "combat/collision.h"
#include "gamedata/model_fixture.h"
#include "support/flight_world.h"

namespace combat_world {

using namespace flight_world;

// Craft 0-31, projectiles 32-39, no salvage junk, debris from 40, statics 48-63.
inline void lay_ranges()
{
    g_activeRegionObjectSlotStart = 0;
    g_activeRegionCraftObjectSlotEnd = 32;
    g_projectileObjectSlotStart = 32;
    g_projectileObjectSlotEnd = 40;
    g_salvageJunkObjectSlotStart = 40;
    g_salvageJunkObjectSlotEnd = 40;
    g_debrisObjectSlotStart = 40;
    g_objScanStart = 48;
    g_regionStaticObjectSlotEnd = 64;
}

// The eight corners of a cube of half size h, then its minimum and maximum corners (the vertex
// list's last two entries bound the mesh), and six outward faces in the given winding; a mesh of
// the mesh type with the explosion flags (bit 0 absorbs hits, bit 1 damageable).
// A box of half sizes (hx, hy, hz) is laid the same way.
inline int BoxMesh(formats::OptWriter &w, float hx, float hy, float hz, int reversed, int32_t mesh_type = 1,
                   uint32_t flags = 0)
{
    const float h[3] = {hx, hy, hz};
    std::vector<float> v;
    for (int i = 0; i < 8; ++i) v.insert(v.end(), {i & 1 ? hx : -hx, i & 2 ? hy : -hy, i & 4 ? hz : -hz});
    v.insert(v.end(), {-hx, -hy, -hz, hx, hy, hz});
    std::vector<int32_t> quads = {0, 2, 6, 4, 1, 5, 7, 3, 0, 4, 5, 1, 2, 3, 7, 6, 0, 1, 3, 2, 4, 6, 7, 5};
    if (reversed)
        for (size_t f = 0; f < quads.size(); f += 4) std::swap(quads[f + 1], quads[f + 3]);
    const std::vector<float> normals = {-1, 0, 0, 1, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, -1, 0, 0, 1};
    OptMeshDescriptor d = {};
    d.mesh_type = mesh_type;
    d.explosion_flags = flags;
    for (int k = 0; k < 3; ++k) d.bounds_min[k] = -h[k], d.bounds_max[k] = h[k];
    int root = OptAddGroup(w, OPT_NODE_GROUP, "");
    OptAddChild(w, root, OptAddMeshDescriptor(w, d));
    int verts = OptAddMeshVertices(w, v);
    OptAddChild(w, root, verts);
    OptAddChild(w, verts, OptAddFaceDataWithNormals(w, (int32_t)quads.size(), quads, normals));
    w.roots.push_back(root);
    return root;
}
inline int CubeMesh(formats::OptWriter &w, float h, int reversed, int32_t mesh_type = 1, uint32_t flags = 0)
{
    return BoxMesh(w, h, h, h, reversed, mesh_type, flags);
}

}  // namespace combat_world
