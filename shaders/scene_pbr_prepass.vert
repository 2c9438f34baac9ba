#version 450
#extension GL_GOOGLE_include_directive : require
// The depth, normal and velocity prepass of opaque ranges.
#define PBR_PRIMITIVE 1
#include "scene_pbr_prepass_vertex.glsl"
