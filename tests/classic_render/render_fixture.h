// A 64 x 64 hardware view: std3D opened on the recording stand-in, with a fresh span pool and
// batch heads.
#pragma once

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "classic_render/render_clip.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_faces.h"
#include "classic_render/render_scene_model.h"
#include "classic_render/renderer.h"
#include "classic_render/std3d.h"
#include "classic_render/std3d_recorder.h"
#include "flight/flight_display.h"
#include "flight/flight_trace.h"
#include "flight/flight_view.h"
#include "formats/file_tree.h"
#include "formats/opt_writer.h"
#include "gamedata/model/model_type.h"

class RenderViewTest : public ::testing::Test {
   protected:
    void SetUp() override
    {
        sw3d_InitSceneBuffers();
        RenderScene_ResetModelWalk();
        ASSERT_TRUE(Std3DRecorder_Open(&world, 64, 64, 1));
        g_useHardware3D = 1;
        g_projScale = 256.0f;
        g_projScaleInt = 256;
        SetFlightViewport(64, 64, 0, 0);
        g_projOffsetY = 0;
        g_projOffsetYf = 0.0f;
        g_screenWidth = g_screenHeight = 64;
        g_surfaceWidth = g_surfaceHeight = 64;
        g_depthProjScale = 2048.0f;
        g_std3DZCmpMode = 2;
        g_mipLodScale = 1.0f;
        g_hwMipmapFilter = 0;
        std3D_ResetRecording();
        g_std3DStartScenePending = 1;
        RenderBatch_AllocMeshPassBatches();
        RenderScene_Initialize(1);
    }
    void TearDown() override
    {
        RenderScene_FlushDeferredMeshBatches();
        RenderScene_End3D();
        Std3DRecorder_Close(&world);
        g_flightTraceHook = nullptr;
    }
    // A vertex in front of the eye at screen (x, y) with depth q.
    static ClipVertex At(float x, float y, float q = 1.0f, float u = 0, float v = 0)
    {
        ClipVertex c = {};
        c.x = x, c.y = y, c.q = q, c.alpha = 1.0f, c.u = u, c.v = v;
        return c;
    }
    static Std3DTextureSurface Tex(int32_t w, int32_t h) { return Std3DRecorder_Level((uint32_t)w, (uint32_t)h); }
    Std3DRecorderWorld world;
};

// Writes the model into `dir`, loads it as the loaded model of the type and keeps its handle in
// `loaded` for the test's tear-down; 0 when it cannot be written or loaded.
inline int32_t InstallWrittenModel(const std::string &dir, int32_t type, const formats::OptWriter &w,
                                   std::vector<int32_t> *loaded)
{
    const std::string name = "m" + std::to_string(type) + "_" + std::to_string(loaded->size()) + ".opt";
    if (!formats::WriteFile(dir, name, formats::OptWrite(w))) return 0;
    const int32_t h = OptModel_LoadHandle(name.c_str());
    if (!h) return 0;
    loaded->push_back(h);
    g_loadedModels[type] = (uint16_t)h;
    g_modelTypeTable[type].kind_flags = MODEL_KIND_OPT;
    return h;
}
