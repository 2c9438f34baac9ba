#version 450
// The velocity shown as colour: red and green are the horizontal and vertical speed, scaled.
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 o_color;

layout(set = 2, binding = 0) uniform sampler2D u_velocity;

layout(set = 3, binding = 0, std140) uniform Viz {
    float scale;
    int direct;
    int width;
    int height;
} u;

void main()
{
    vec2 v = u.direct != 0 ? texelFetch(u_velocity, ivec2(v_uv * vec2(u.width, u.height)), 0).xy
                           : texture(u_velocity, v_uv).xy;
    o_color = vec4(abs(v) * u.scale, 0.0, 1.0);
}
