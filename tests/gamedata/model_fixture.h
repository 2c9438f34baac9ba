// A game folder of writer-made OPT models loaded into object-type slots.
#pragma once

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "classic_render/sw3d.h"
#include "formats/file_tree.h"
#include "formats/opt_writer.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_texture.h"
#include "gamedata/model/model_type.h"
#include "gamedata/opt_model.h"
#include "host/runtime/file_io.h"
#include "host/runtime/memory.h"
#include "support/test_support.h"

// Gives each test a temporary game folder and empty type, model and bounds tables. Handles loaded
// through Place belong to the fixture, which frees them in TearDown, so a test must not free them
// itself.
class ModelSlotsTest : public ::testing::Test {
   protected:
    void SetUp() override
    {
        ASSERT_TRUE(velmora_test::InitVfsAt(&vfs, dir.path()));
        D3DInfo_InitPool();
        g_useHardware3D = 0;
        g_flightRenderToFrontend = 0;
        memset(g_modelTypeTable, 0, sizeof g_modelTypeTable);
        memset(g_loadedModels, 0, sizeof g_loadedModels);
        ModelBounds_ClearCache();
        // A type that is not a model answers from the cache as it stands: start it empty.
        memset(g_modelBoundsMin, 0, sizeof g_modelBoundsMin);
        memset(g_modelBoundsMax, 0, sizeof g_modelBoundsMax);
    }
    void TearDown() override
    {
        // Models are freed while the tables, the texture pool and the file system are still in
        // place.
        for (int32_t h : loaded) OptModel_FreeHandle(h);
        if (g_loadOptBufHandle) OptModel_FreeHandle(g_loadOptBufHandle);
        D3DInfo_ReleaseAll();
        // Detached first, so that the file layer holds no pointer to vfs once it is torn down.
        File_SetVfs(nullptr);
        KelvoVfs_DeinitInternal(&vfs);
        memset(g_modelTypeTable, 0, sizeof g_modelTypeTable);
        memset(g_loadedModels, 0, sizeof g_loadedModels);
        memset(g_objectTypeMeshCache, 0, sizeof g_objectTypeMeshCache);
        ModelBounds_ClearCache();
        g_flightRenderToFrontend = 0;
    }
    // Loads the model into `type`'s slot as an OPT model type.
    int32_t Place(int32_t type, const formats::OptWriter &w)
    {
        // The type number keeps the files of one test apart: type 4 writes m4.opt and type 5
        // writes m5.opt.
        std::string name = "m" + std::to_string(type) + ".opt";
        EXPECT_TRUE(formats::WriteFile(dir.path(), name, formats::OptWrite(w)));
        int32_t h = OptModel_LoadHandle(name.c_str());
        EXPECT_NE(h, 0);
        // A failed load is recorded but does not stop the test; the slot keeps what it held
        // before.
        if (!h) return 0;
        loaded.push_back(h);
        g_loadedModels[type] = (uint16_t)h;
        g_modelTypeTable[type].kind_flags = MODEL_KIND_OPT;
        return h;
    }
    static OptMeshDescriptor Box(int32_t mesh_type, float x0, float y0, float z0, float x1, float y1, float z1)
    {
        // Span, target and explosion fields stay zero unless the test sets them on the returned
        // descriptor.
        OptMeshDescriptor d = {};
        d.mesh_type = mesh_type;
        d.bounds_min[0] = x0, d.bounds_min[1] = y0, d.bounds_min[2] = z0;
        d.bounds_max[0] = x1, d.bounds_max[1] = y1, d.bounds_max[2] = z1;
        for (int k = 0; k < 3; k++) d.centre[k] = (d.bounds_min[k] + d.bounds_max[k]) / 2;
        return d;
    }
    // A group root holding a descriptor and a vertex list.
    static int Mesh(formats::OptWriter &w, const OptMeshDescriptor &d, const std::vector<float> &verts)
    {
        int root = OptAddGroup(w, OPT_NODE_GROUP, "");
        OptAddChild(w, root, OptAddMeshDescriptor(w, d));
        // Passing {} leaves the vertex node out altogether, for tests that need just the
        // descriptor's box.
        if (!verts.empty()) OptAddChild(w, root, OptAddMeshVertices(w, verts));
        w.roots.push_back(root);
        // The root's index lets a test hang further nodes, such as hardpoints or textures, on the
        // same mesh.
        return root;
    }
    velmora_test::TempDir dir;
    KelvoVfs vfs = {};
    std::vector<int32_t> loaded;
};
