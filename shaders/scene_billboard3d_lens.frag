#version 450
// A lens billboard, shown only while its visibility point is in front of the scene depth
// (reversed depth: nearer is larger) and inside the view.
layout(location = 0) in vec2 v_uv;
layout(location = 1) in vec4 v_color;
layout(location = 2) flat in vec4 v_lens_clip;
layout(location = 0) out vec4 o_color;

layout(set = 2, binding = 0) uniform sampler2D u_texture;
layout(set = 2, binding = 1) uniform sampler2D u_depth;

layout(set = 3, binding = 0, std140) uniform Lens {
    float scale;       // 2.0
    int render_width;  // the depth's size
    int render_height;
    int zero;
} u;

void main()
{
    float visible = 0.0;
    if (v_lens_clip.w > 0.0) {
        vec3 ndc = v_lens_clip.xyz / v_lens_clip.w;
        vec2 uv = vec2(ndc.x, -ndc.y) * 0.5 + 0.5;
        if (all(greaterThanEqual(uv, vec2(0.0))) && all(lessThanEqual(uv, vec2(1.0))))
            visible = ndc.z >= texture(u_depth, uv).r ? 1.0 : 0.0;
    }
    o_color = texture(u_texture, v_uv) * v_color * visible;
}
