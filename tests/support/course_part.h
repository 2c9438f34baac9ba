// The writer-made course part the obstacle-course tests and benchmarks race through.
#pragma once

#include "formats/opt_writer.h"

// A part 2*half long as one root group: inlet behind, outlet ahead, side point to the right,
// centre in the middle and nine marker points.
inline void AddCoursePart(formats::OptWriter &w, float half)
{
    const float h = half;
    OptMeshDescriptor d = {};
    d.mesh_type = 1;
    for (int k = 0; k < 3; k++) d.bounds_min[k] = -h, d.bounds_max[k] = h;
    const int root = OptAddGroup(w, OPT_NODE_GROUP, "");
    OptAddChild(w, root, OptAddMeshDescriptor(w, d));
    OptAddChild(w, root, OptAddMeshVertices(w, {-h, -h, -h, h, h, h}));
    const OptHardpoint points[] = {{25, 0, 0, -h}, {32, 0, 0, h}, {26, 300, 0, 0}, {27, 0, 0, 0}};
    for (const OptHardpoint &p : points) OptAddChild(w, root, OptAddHardpoint(w, p));
    for (int k = 0; k < 9; k++)
        OptAddChild(w, root, OptAddHardpoint(w, OptHardpoint{21, (float)(-400 + 100 * k), 0, (float)(50 * k)}));
    w.roots.push_back(root);
}
