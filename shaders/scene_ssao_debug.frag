#version 450
// The occlusion of the visibility target as grey.
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 o_color;

layout(set = 2, binding = 0) uniform sampler2D u_visibility;

void main() { o_color = vec4(vec3(texture(u_visibility, v_uv).r), 1.0); }
