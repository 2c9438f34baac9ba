#version 450
// A 4-vertex strip over the whole viewport; no vertex buffer. The texture coordinate is (0, 0) at
// the top-left corner.
layout(location = 0) out vec2 v_uv;

void main()
{
    vec2 corner = vec2(float(gl_VertexIndex & 1), float((gl_VertexIndex >> 1) & 1));
    v_uv = corner;
    gl_Position = vec4(corner.x * 2.0 - 1.0, 1.0 - corner.y * 2.0, 0.0, 1.0);
}
