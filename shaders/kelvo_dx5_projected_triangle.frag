#version 450
// Texture and diffuse colour combined by the texture-map blend, discarded by the alpha test.
layout(location = 0) in vec4 v_color;
layout(location = 1) in vec2 v_uv;
layout(location = 0) out vec4 o_color;

layout(set = 2, binding = 0) uniform sampler2D u_texture;

layout(set = 3, binding = 0, std140) uniform Blend {
    float texture_blend;  // 1 decal, 2 modulate, 3 decal alpha, 4 modulate alpha, 5 decal mask, 6 modulate mask, 7 copy, 8 add
    float alpha_test;
    float unused0;
    float unused1;
} u;

void main()
{
    vec4 t = texture(u_texture, v_uv);
    int mode = int(u.texture_blend + 0.5);
    vec4 c;
    if (mode == 1 || mode == 7) {
        c = t;
    } else if (mode == 3) {
        c = vec4(mix(v_color.rgb, t.rgb, t.a), v_color.a);
    } else if (mode == 5) {
        c = vec4(t.a < 0.5 ? v_color.rgb : t.rgb, v_color.a);
    } else if (mode == 8) {
        c = vec4(min(t.rgb + v_color.rgb, vec3(1.0)), t.a * v_color.a);
    } else if (mode == 4) {
        c = vec4(t.rgb * v_color.rgb, t.a);
    } else {
        c = t * v_color;
    }
    if (u.alpha_test > 0.5 && c.a < 0.5) discard;
    o_color = c;
}
