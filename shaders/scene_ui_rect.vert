#version 450
// One rounded rectangle of the draw list. Shape: x corner radius, y border width, z edge
// softness, w a scale of the radius; params[0] the fill colour, params[1] the border colour
// (premultiplied linear RGBA); the other parameters are passed through.
layout(location = 0) out vec2 v_local;  // pixels from the rectangle's centre
layout(location = 1) flat out vec2 v_half;
layout(location = 2) flat out vec4 v_shape;
layout(location = 3) flat out vec4 v_fill;
layout(location = 4) flat out vec4 v_border;

struct RRect {
    vec4 rect;
    vec4 shape;
    vec4 params[5];
};
layout(std430, set = 0, binding = 0) readonly buffer RRects { RRect r[]; } rrects;

layout(set = 1, binding = 0, std140) uniform Blit {
    vec2 inv_size2;
    float rgb_scale;
    int first_instance;
} u;

void main()
{
    RRect r = rrects.r[u.first_instance + gl_InstanceIndex];
    vec2 corner = vec2(float(gl_VertexIndex & 1), float((gl_VertexIndex >> 1) & 1));
    vec2 p = r.rect.xy + corner * r.rect.zw;
    v_half = r.rect.zw * 0.5;
    v_local = (corner - 0.5) * r.rect.zw;
    v_shape = r.shape;
    v_fill = vec4(r.params[0].rgb * u.rgb_scale, r.params[0].a);
    v_border = vec4(r.params[1].rgb * u.rgb_scale, r.params[1].a);
    gl_Position = vec4(p.x * u.inv_size2.x - 1.0, 1.0 - p.y * u.inv_size2.y, 0.0, 1.0);
}
