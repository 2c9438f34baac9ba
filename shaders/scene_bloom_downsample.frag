#version 450
// Bloom's downsample: a box of four bilinear taps over the larger level.
//
// Built with BLOOM_HALVED, for a larger level exactly twice the smaller on both axes: the four taps
// then fall on the centres of the 2x2 texels under the target texel, and one tap at their shared
// corner weighs each of them a quarter, the same box.
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 o_color;
layout(set = 2, binding = 0) uniform sampler2D u_source;
layout(set = 3, binding = 0, std140) uniform Down {
    vec4 params;  // 1 / width, 1 / height of the source level
} u;

void main()
{
#ifdef BLOOM_HALVED
    vec3 c = 4.0 * texture(u_source, v_uv).rgb;
#else
    vec2 t = u.params.xy;
    vec3 c = texture(u_source, v_uv + t * vec2(-0.5, -0.5)).rgb + texture(u_source, v_uv + t * vec2(0.5, -0.5)).rgb +
             texture(u_source, v_uv + t * vec2(-0.5, 0.5)).rgb + texture(u_source, v_uv + t * vec2(0.5, 0.5)).rgb;
#endif
    o_color = vec4(c * 0.25, 1.0);
}
