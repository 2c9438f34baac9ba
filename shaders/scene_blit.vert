#version 450
// One 2D sprite instance of the draw list: a screen rectangle with its UV rectangle and a
// premultiplied colour; four strip vertices per instance, no vertex buffer.
layout(location = 0) out vec2 v_uv;
layout(location = 1) out vec4 v_color;

struct Sprite {
    vec4 dest;  // x, y, width, height in target pixels
    vec4 uv;    // u_min, v_min, u_max, v_max
    vec4 color;
    vec4 reserved;
    vec4 reserved2;
};
layout(std430, set = 0, binding = 0) readonly buffer Sprites { Sprite s[]; } sprites;

layout(set = 1, binding = 0, std140) uniform Blit {
    vec2 inv_size2;  // 2 / width, 2 / height
    float rgb_scale;
    int first_instance;
} u;

void main()
{
    Sprite s = sprites.s[u.first_instance + gl_InstanceIndex];
    vec2 corner = vec2(float(gl_VertexIndex & 1), float((gl_VertexIndex >> 1) & 1));
    vec2 p = s.dest.xy + corner * s.dest.zw;
    v_uv = mix(s.uv.xy, s.uv.zw, corner);
    v_color = vec4(s.color.rgb * u.rgb_scale, s.color.a);
    gl_Position = vec4(p.x * u.inv_size2.x - 1.0, 1.0 - p.y * u.inv_size2.y, 0.0, 1.0);
}
