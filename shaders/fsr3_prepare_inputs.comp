#version 450
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
// The dilation of depth and motion: each render pixel takes the depth and motion of the nearest
// surface (largest reversed depth) of its 3 x 3 neighbourhood, so thin edges keep their motion.
#include "fsr3_common.glsl"
layout(local_size_x = 8, local_size_y = 8) in;
// Read-only storage textures are bound as sampled images, read without a sampler.
layout(set = 0, binding = 0) uniform texture2D r_input_motion_vectors;
layout(set = 0, binding = 1) uniform texture2D r_input_depth;
layout(set = 1, binding = 0, rg16f) uniform writeonly image2D rw_dilated_motion_vectors;
layout(set = 1, binding = 1, r32f) uniform writeonly image2D rw_dilated_depth;
layout(set = 1, binding = 2, r16f) uniform writeonly image2D rw_farthest_depth;
layout(set = 1, binding = 3, r16f) uniform writeonly image2D rw_current_luma;

void main()
{
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (any(greaterThanEqual(p, u.render_size))) return;
    float nearest = -1.0, farthest = 2.0;
    ivec2 at = p;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            ivec2 q = clamp(p + ivec2(x, y), ivec2(0), u.render_size - 1);
            float d = texelFetch(r_input_depth, q, 0).r;
            if (d > nearest) {
                nearest = d;
                at = q;
            }
            farthest = min(farthest, d);
        }
    imageStore(rw_dilated_motion_vectors, p, vec4(texelFetch(r_input_motion_vectors, at, 0).xy, 0.0, 0.0));
    imageStore(rw_dilated_depth, p, vec4(nearest));
    imageStore(rw_farthest_depth, p, vec4(farthest));
    imageStore(rw_current_luma, p, vec4(0.0));
}
