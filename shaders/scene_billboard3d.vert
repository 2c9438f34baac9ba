#version 450
// A billboard vertex; sky billboards sit at infinity (depth 0 with reversed depth), behind
// everything drawn.
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_param;
layout(location = 4) in vec3 a_prev_position;
layout(location = 0) out vec2 v_uv;
layout(location = 1) out vec4 v_color;

layout(set = 1, binding = 0, std140) uniform Billboards {
    layout(row_major) mat4 view_proj;  // jittered
    vec4 stage;                        // x: 1 for the sky stage
} u;

void main()
{
    v_uv = a_uv;
    v_color = a_color;
    vec4 clip = u.view_proj * vec4(a_position, 1.0);
    if (u.stage.x > 0.5) clip.z = 0.0;
    gl_Position = clip;
}
