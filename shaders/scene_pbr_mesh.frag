#version 450
#extension GL_GOOGLE_include_directive : require
// The PBR colour pass of opaque and blended ranges.
#include "scene_pbr_shading.glsl"
