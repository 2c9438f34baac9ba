#version 450
// Bloom's upsample: a 3x3 tent over the smaller level, added onto the larger one.
//
// Built with BLOOM_HALVED, for a smaller level exactly half the larger on both axes: the same tent
// (its radius one larger-level texel) from four bilinear taps instead of nine. Along each axis the
// three taps then weigh the three smaller-level texels they reach 5/16, 10/16 and 1/16 (mirrored
// on odd texels), which two equal taps 3/4 of a texel either side of the centre weigh alike; a
// software rasterizer's time goes mostly on the taps.
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 o_color;
layout(set = 2, binding = 0) uniform sampler2D u_source;
layout(set = 3, binding = 0, std140) uniform Up {
    vec4 params;  // 1 / width, 1 / height of the target level, the tent's radius
} u;

void main()
{
    vec2 t = u.params.xy * u.params.z;
#ifdef BLOOM_HALVED
    t *= 0.75;
    vec3 c = 4.0 * (texture(u_source, v_uv + t).rgb + texture(u_source, v_uv - t).rgb +
                    texture(u_source, v_uv + vec2(t.x, -t.y)).rgb + texture(u_source, v_uv + vec2(-t.x, t.y)).rgb);
#else
    vec3 c = 4.0 * texture(u_source, v_uv).rgb;
    c += 2.0 * (texture(u_source, v_uv + vec2(t.x, 0.0)).rgb + texture(u_source, v_uv - vec2(t.x, 0.0)).rgb +
                texture(u_source, v_uv + vec2(0.0, t.y)).rgb + texture(u_source, v_uv - vec2(0.0, t.y)).rgb);
    c += texture(u_source, v_uv + t).rgb + texture(u_source, v_uv - t).rgb + texture(u_source, v_uv + vec2(t.x, -t.y)).rgb +
         texture(u_source, v_uv + vec2(-t.x, t.y)).rgb;
#endif
    o_color = vec4(c / 16.0, 1.0);
}
