#version 450
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
// The upscaler's debug view: the upscaled image darkened, with the dilated motion in red and
// green (|motion| x 20) and the dilated depth in blue.
#include "fsr3_common.glsl"
layout(local_size_x = 8, local_size_y = 8) in;
layout(set = 0, binding = 0) uniform sampler2D r_internal_upscaled_color;
layout(set = 0, binding = 2) uniform texture2D r_dilated_motion_vectors;
layout(set = 0, binding = 3) uniform texture2D r_dilated_depth;
// The caller's output is written without a declared format, so it may be any colour format
// with storage writes (RGBA8, RG11B10F, RGB10A2, RGBA16F, RGBA32F).
layout(set = 1, binding = 0) uniform writeonly image2D rw_upscaled_output;

void main()
{
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (any(greaterThanEqual(p, u.display_size))) return;
    vec2 uv = (vec2(p) + 0.5) / vec2(u.display_size);
    ivec2 rp = clamp(ivec2(uv * vec2(u.render_size)), ivec2(0), u.render_size - 1);
    vec2 motion = texelFetch(r_dilated_motion_vectors, rp, 0).xy;
    float depth = texelFetch(r_dilated_depth, rp, 0).r;
    vec3 color = textureLod(r_internal_upscaled_color, uv, 0.0).rgb * 0.25;
    imageStore(rw_upscaled_output, p, vec4(color + vec3(abs(motion) * 20.0, sqrt(depth)), 1.0));
}
