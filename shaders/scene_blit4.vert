#version 450
// One free quad of the draw list: four corners already in normalised device coordinates with
// per-corner w (projected lines carry the view depth there) and depth.
layout(location = 0) out vec2 v_uv;
layout(location = 1) out vec4 v_color;

layout(set = 1, binding = 0, std140) uniform Quad {
    vec4 corners[4];  // x_ndc, y_ndc, u, v
    vec4 w;
    vec4 depth;
    vec4 color;      // already scaled by the pass's output scale
    vec4 secondary;  // passed through
} u;

void main()
{
    int i = gl_VertexIndex & 3;
    vec4 c = u.corners[i];
    float w = u.w[i];
    v_uv = c.zw;
    v_color = u.color;
    gl_Position = vec4(c.xy * w, u.depth[i] * w, w);
}
