#version 450
// A lens billboard at output resolution; its visibility point goes to the fragment shader.
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_param;
layout(location = 4) in vec3 a_prev_position;
layout(location = 0) out vec2 v_uv;
layout(location = 1) out vec4 v_color;
layout(location = 2) flat out vec4 v_lens_clip;

layout(set = 1, binding = 0, std140) uniform Lens {
    layout(row_major) mat4 view_proj;  // unjittered
    vec4 lens_point;                   // xyz; w holds the integer 1
} u;

void main()
{
    v_uv = a_uv;
    v_color = a_color;
    v_lens_clip = u.view_proj * vec4(u.lens_point.xyz, 1.0);
    gl_Position = u.view_proj * vec4(a_position, 1.0);
}
