#version 450
#extension GL_GOOGLE_include_directive : require
// The stamp of blended ranges into the prepass velocity; its vertices carry no primitive.
#include "scene_pbr_prepass_vertex.glsl"
