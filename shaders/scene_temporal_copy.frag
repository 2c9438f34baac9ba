#version 450
// Copies the upscaler's history target into the scene's own output, which later passes draw into.
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 o_color;
layout(set = 2, binding = 0) uniform sampler2D u_source;

void main() { o_color = vec4(textureLod(u_source, v_uv, 0.0).rgb, 1.0); }
