#version 450
// The upscaler's dilated motion (previous minus current) as output-size velocity.
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec2 o_velocity;

layout(set = 2, binding = 0) uniform sampler2D u_depth;
layout(set = 2, binding = 1) uniform sampler2D u_motion;

layout(set = 3, binding = 0, std140) uniform Velocity {
    vec4 params;  // 1 / render width, 1 / render height, same-size flag, 0
} u;

void main() { o_velocity = -texture(u_motion, v_uv).xy; }
