#version 450
#extension GL_GOOGLE_include_directive : require
// The upscaler's dilated motion turned into output-size velocity, with its TileMax.
layout(local_size_x = 8, local_size_y = 8) in;
layout(set = 0, binding = 0) uniform sampler2D u_depth;
layout(set = 0, binding = 1) uniform sampler2D u_motion;
layout(set = 1, binding = 0, rg16f) uniform writeonly image2D u_velocity;
layout(set = 1, binding = 1, rg16f) uniform writeonly image2D u_tiles;
layout(set = 2, binding = 0, std140) uniform Tile {
    vec4 inv_render;  // 1 / render width, 1 / render height
    ivec4 output_size;  // output width, height
    vec4 flags;         // x: render and output sizes are equal
} u;

void tilemax_store(ivec2 tile, vec2 v) { imageStore(u_tiles, tile, vec4(v, 0.0, 0.0)); }
#include "scene_mb_tilemax.glsl"

void main()
{
    ivec2 origin = tilemax_block_origin();
    vec2 best = vec2(0.0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            ivec2 at = origin + ivec2(x, y);
            if (any(greaterThanEqual(at, u.output_size.xy))) continue;
            vec2 uv = (vec2(at) + 0.5) / vec2(u.output_size.xy);
            vec2 v = -textureLod(u_motion, uv, 0.0).xy;
            imageStore(u_velocity, at, vec4(v, 0.0, 0.0));
            if (dot(v, v) > dot(best, best)) best = v;
        }
    tilemax_reduce(best, ivec2(gl_WorkGroupID.xy));
}
