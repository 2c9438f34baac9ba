// Vertex transform, projection and lighting of a drawn mesh: each vertex of a visible face once
// into view space and onto the screen, lit by the scene's directional lights and the object's
// point lights, with its texture and glow-layer coordinates; per face the depth range and, for
// the software path, the perspective texture planes. Game thread only.
#pragma once

#include <stdint.h>

#include "gamedata/opt_model.h"

struct ClipVertex;
struct ModelNodeWalkState;
struct VisibleFace;

// The flight projection; the backdrop one at a fixed far depth; the hangar floor one that lays
// the model flat on the floor plane.
void RenderScene_ProjectMeshVertices(ModelNodeWalkState *copy);
void RenderScene_ProjectDistantMeshVertices(ModelNodeWalkState *copy);
void RenderScene_TransformProjectVertices(ModelNodeWalkState *copy);
// The vertex colour from normal n and position p (both model space; a null normal is zero).
void RenderScene_ComputeVertexLighting(const ModelNodeWalkState *state, ClipVertex *out, const OptFloat *normal,
                                       const OptFloat *position);
// The face's two texture gradients turned into view space, into the first six plane floats.
void RenderScene_TransformFaceTextureGradients(VisibleFace *face, const OptFloat *gradients,
                                               const ModelNodeWalkState *state);
// The software path's texture planes and texel density of a face (first vertex at view p0).
void RenderScene_ComputeTexturePlanes(VisibleFace *face, const float p0[3], float u0, float v0, int32_t corners,
                                      float depth_sum, const ModelNodeWalkState *state);
