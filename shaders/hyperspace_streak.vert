#version 450
// A hyperspace star streak: scene-space corners through the view's view-projection.
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
layout(location = 0) out vec4 v_color;

layout(set = 1, binding = 0, std140) uniform Streak {
    layout(row_major) mat4 view_proj;
} u;

void main()
{
    v_color = a_color;
    gl_Position = u.view_proj * vec4(a_position, 1.0);
}
