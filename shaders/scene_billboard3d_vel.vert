#version 450
// A moving billboard's motion: where it is now against where it was. Without camera motion the
// previous corners are seen through this frame's camera, leaving only the billboard's own motion.
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_param;
layout(location = 4) in vec3 a_prev_position;
layout(location = 0) out vec2 v_uv;
layout(location = 1) out vec4 v_current;
layout(location = 2) out vec4 v_previous;

layout(set = 1, binding = 0, std140) uniform Velocity {
    layout(row_major) mat4 jittered_view_proj;
    layout(row_major) mat4 view_proj;
    layout(row_major) mat4 prev_view_proj;
    vec4 flags;  // x: 1 when camera motion counts
} u;

void main()
{
    v_uv = a_uv;
    v_current = u.view_proj * vec4(a_position, 1.0);
    v_previous = (u.flags.x > 0.5 ? u.prev_view_proj : u.view_proj) * vec4(a_prev_position, 1.0);
    gl_Position = u.jittered_view_proj * vec4(a_position, 1.0);
}
