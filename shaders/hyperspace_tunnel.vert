#version 450
// One triangle over the whole target; uv runs 0 to 1 across it, y down.
layout(location = 0) out vec2 v_uv;

void main()
{
    vec2 p = vec2((gl_VertexIndex << 1) & 2, gl_VertexIndex & 2);
    v_uv = p;
    gl_Position = vec4(p.x * 2.0 - 1.0, 1.0 - p.y * 2.0, 0.0, 1.0);
}
