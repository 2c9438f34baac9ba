#version 450
#extension GL_GOOGLE_include_directive : require
// The prepass of opaque ranges.
#include "scene_pbr_prepass_fragment.glsl"
