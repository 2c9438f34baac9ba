// How big each object type's model is: the union of its meshes' boxes, cached per type on first use.
#pragma once

#include <stdint.h>

#define MODEL_BOUNDS_SENTINEL 1073741824.0f

extern int32_t g_modelBoundsCached[557];
extern float g_modelBoundsMin[557][3];
extern float g_modelBoundsMax[557][3];

void ModelBounds_EnsureCached(int32_t object_type);
int32_t ModelBounds_GetMinY(int32_t object_type);
int32_t ModelBounds_GetMinZ(int32_t object_type);
int32_t ModelBounds_GetMaxY(int32_t object_type);
int32_t ModelBounds_GetMaxZ(int32_t object_type);
const float *ModelBounds_GetMinVector(int32_t object_type);
const float *ModelBounds_GetMaxVector(int32_t object_type);
int32_t ModelBounds_GetSizeX(int32_t object_type);
int32_t ModelBounds_GetSizeY(int32_t object_type);
int32_t ModelBounds_GetSizeZ(int32_t object_type);
// The largest size; equal sizes prefer y, then z.
int32_t ModelBounds_GetMaxExtent(int32_t object_type);
// Recomputes the box and returns its largest size over its smallest.
double ModelBounds_ComputeMaxMinExtentRatio(int32_t object_type);
int32_t ModelBounds_ClearCache(void);
