#version 450
#extension GL_GOOGLE_include_directive : require
// The stamp of blended ranges: motion wherever the texel is not clear.
#define PBR_ALPHA_TEST 1
#define PBR_STAMP 1
#include "scene_pbr_prepass_fragment.glsl"
