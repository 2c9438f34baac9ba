#version 450
#extension GL_GOOGLE_include_directive : require
// The occlusion blur, four texels each side.
#define SSAO_TAPS 4
#include "scene_ssao_blur.glsl"
