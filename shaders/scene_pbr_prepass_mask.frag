#version 450
#extension GL_GOOGLE_include_directive : require
// The prepass of alpha-tested ranges.
#define PBR_ALPHA_TEST 1
#include "scene_pbr_prepass_fragment.glsl"
