#version 450
// The motion of the camera alone: each pixel's view ray at infinity, seen through the previous
// view-projection, in texture units (current minus previous).
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 o_normal;  // not written: the pipeline's mask is empty
layout(location = 1) out vec2 o_velocity;

layout(set = 3, binding = 0, std140) uniform Fill {
    vec4 frustum;     // tan(half angle x), tan(half angle y), offset y, offset x
    vec4 columns[3];  // the camera rotation's columns
    layout(row_major) mat4 prev_view_proj;
} u;

void main()
{
    vec2 ndc = vec2(v_uv.x * 2.0 - 1.0, 1.0 - v_uv.y * 2.0);
    vec3 view = vec3((ndc.x - u.frustum.w) * u.frustum.x, -(ndc.y - u.frustum.z) * u.frustum.y, 1.0);
    vec3 world = vec3(dot(u.columns[0].xyz, view), dot(u.columns[1].xyz, view), dot(u.columns[2].xyz, view));
    vec4 previous = u.prev_view_proj * vec4(world, 0.0);
    vec2 prev_ndc = previous.w > 1e-6 ? previous.xy / previous.w : ndc;
    o_normal = vec4(0.0);
    o_velocity = (ndc - prev_ndc) * vec2(0.5, -0.5);
}
