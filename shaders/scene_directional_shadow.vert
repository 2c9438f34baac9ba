#version 450
#extension GL_GOOGLE_include_directive : require
// Opaque shadow casters.
layout(location = 0) in vec3 a_position;
layout(location = 1) in float a_component;

#include "scene_directional_shadow_draw.glsl"

void main() { gl_Position = shadow_place(a_position, a_component); }
