// The wireframe projection of the front end's model previews: the preview model walked like a
// flight model but without culling, every face's outline recorded as screen points in the face
// trace (sw3d.h). Game thread only.
#pragma once

#include <stdint.h>

#include "gamedata/opt_model.h"

struct ObjectSlot;
struct ModelNodeWalkState;

// Rebuilds the face trace from the object's model.
void RenderScene_ProjectPreviewWireframeModel(ObjectSlot *object);
void RenderScene_WalkPreviewOptNodeForProjection(OptModel *model, OptNode *node, ModelNodeWalkState *state);
// Projects the copy's faces and appends their outlines to the face trace.
void sw3d_ProjectPreviewVisibleFaceVertices(ModelNodeWalkState *copy);
