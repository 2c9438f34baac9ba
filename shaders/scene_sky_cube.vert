#version 450
// The sky behind everything: one triangle at the far plane (depth 0 with reversed depth), each
// corner carrying its view ray turned into the sky cube's space.
layout(location = 0) out vec3 v_direction;

layout(set = 1, binding = 0, std140) uniform Sky {
    vec4 rows[3];  // sky matrix times the transposed camera rotation, one row each
    vec4 frustum;  // tan(half angle x), tan(half angle y), offset x, offset y
} u;

void main()
{
    vec2 corner = vec2(float((gl_VertexIndex << 1) & 2), float(gl_VertexIndex & 2));
    vec2 ndc = vec2(corner.x * 2.0 - 1.0, 1.0 - corner.y * 2.0);
    // View space has y down and the projection's y row is negated.
    vec3 view = vec3((ndc.x - u.frustum.z) * u.frustum.x, -(ndc.y - u.frustum.w) * u.frustum.y, 1.0);
    v_direction = vec3(dot(u.rows[0].xyz, view), dot(u.rows[1].xyz, view), dot(u.rows[2].xyz, view));
    gl_Position = vec4(ndc, 0.0, 1.0);
}
