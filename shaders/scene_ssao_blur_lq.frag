#version 450
#extension GL_GOOGLE_include_directive : require
// The low-quality occlusion blur, two texels each side.
#define SSAO_TAPS 2
#include "scene_ssao_blur.glsl"
