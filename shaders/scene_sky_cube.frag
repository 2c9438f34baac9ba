#version 450
// The sky cube, scaled by its intensity.
layout(location = 0) in vec3 v_direction;
layout(location = 0) out vec4 o_color;

layout(set = 2, binding = 0) uniform samplerCube u_sky;

layout(set = 3, binding = 0, std140) uniform Sky {
    vec4 intensity;  // x: the intensity; the rest zero
} u;

void main()
{
    o_color = vec4(texture(u_sky, normalize(v_direction)).rgb * u.intensity.x, 1.0);
}
