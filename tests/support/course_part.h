// The writer-made course parts the obstacle-course tests, fuzz targets and benchmarks race through.
#pragma once

#include <vector>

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

// The moving meshes after the part's body (meshes 1 to meshes - 1): small plates at the centre of
// the mesh types in `kinds` (1 past its end); meshes guns_first to guns_last carry a laser
// hardpoint at the centre.
inline void AddCourseMovingMeshes(formats::OptWriter &w, int meshes, const std::vector<int> &kinds = {},
                                  int guns_first = 0, int guns_last = -1)
{
    for (int k = 1; k < meshes; k++) {
        const int part = OptAddGroup(w, OPT_NODE_GROUP, "");
        OptMeshDescriptor pd = {};
        pd.mesh_type = (size_t)k < kinds.size() ? kinds[(size_t)k] : 1;
        for (int a = 0; a < 3; a++) pd.bounds_min[a] = -50, pd.bounds_max[a] = 50;
        OptAddChild(w, part, OptAddMeshDescriptor(w, pd));
        OptAddChild(w, part, OptAddMeshVertices(w, {-50, -50, -50, 50, 50, 50}));
        if (k >= guns_first && k <= guns_last) OptAddChild(w, part, OptAddHardpoint(w, OptHardpoint{1, 0, 0, 0}));
        w.roots.push_back(part);
    }
}

// The machinery's meshes: the compactor's jaws (1-4) and a mesh past them; the smelting room with
// its gates (meshes 2 and 10, type 2) and six turrets (3-8) carrying a laser each; the centrifuge
// with its arms (meshes up to 12) and the mesh 13 that catches a molten block (hit code 14); the
// launcher rings with their launcher mesh 4 (type 12).
struct CourseMachineParts {
    int type, meshes;
    std::vector<int> kinds;
    int guns_first, guns_last;
};
inline const CourseMachineParts k_courseMachines[] = {
    {379, 6, {}, 0, -1},
    {382, 11, {0, 1, 2, 1, 1, 1, 1, 1, 1, 1, 2}, 3, 8},
    {388, 14, {}, 0, -1},
    {381, 5, {0, 1, 1, 1, 12}, 0, -1},
    {389, 5, {0, 1, 1, 1, 12}, 0, -1},
};
