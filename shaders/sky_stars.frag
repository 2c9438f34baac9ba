#version 450
// One star: a soft round core with a feathered edge and a faint cross-shaped flare.
layout(location = 0) in vec2 v_offset;
layout(location = 1) in vec3 v_color;
layout(location = 2) in float v_core;
layout(location = 0) out vec4 o_color;

layout(set = 3, binding = 0, std140) uniform Stars {
    vec4 shape;  // core px, pixel scale, feather, 0
} u;

void main()
{
    float d = length(v_offset);
    float feather = max(u.shape.z, 0.25);
    float core = 1.0 - smoothstep(v_core, v_core + feather, d);
    float scale = max(u.shape.y, 0.25);
    vec2 a = abs(v_offset) / scale;
    float flare = exp(-a.y * 1.5) * exp(-a.x * 0.35) + exp(-a.x * 1.5) * exp(-a.y * 0.35);
    float glow = core + 0.25 * flare * step(0.001, length(v_color));
    o_color = vec4(v_color * glow, 0.0);
}
