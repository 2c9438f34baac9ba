#include "classic_render/sw3d.h"

#include "gamedata/opt_model.h"

int32_t g_sceneVertexListCapacity;
int32_t g_sceneEdgeListCapacity;

// The lists themselves come with the renderer's scene buffers; their sizes are kept here.
void sw3d_AllocSceneModelLists(void)
{
    if (g_modelVertCapacity > g_sceneVertexListCapacity) g_sceneVertexListCapacity = g_modelVertCapacity;
    if (g_modelEdgeCapacity > g_sceneEdgeListCapacity) g_sceneEdgeListCapacity = g_modelEdgeCapacity;
}
