// The classic renderer's scene lists as far as the model loader reaches them, and the flag that
// sends drawing through the emulated Direct3D device.
#pragma once

#include <stdint.h>

#include "classic_render/render_scene_core.h"

// Entries the scene vertex and edge lists hold; they only grow.
extern int32_t g_sceneVertexListCapacity;
extern int32_t g_sceneEdgeListCapacity;

// Grows the scene lists to cover g_modelVertCapacity vertices and g_modelEdgeCapacity edges.
void sw3d_AllocSceneModelLists(void);
