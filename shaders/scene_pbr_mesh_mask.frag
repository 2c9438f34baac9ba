#version 450
#extension GL_GOOGLE_include_directive : require
// The PBR colour pass of alpha-tested ranges.
#define PBR_MASK 1
#include "scene_pbr_shading.glsl"
