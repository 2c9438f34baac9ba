#version 450
#extension GL_GOOGLE_include_directive : require
// TileMax of the scene's velocity.
layout(local_size_x = 8, local_size_y = 8) in;
layout(set = 0, binding = 0) uniform sampler2D u_velocity;
layout(set = 1, binding = 0, rg16f) uniform writeonly image2D u_tiles;
layout(set = 2, binding = 0, std140) uniform Tile {
    ivec4 size;  // output width, height
} u;

void tilemax_store(ivec2 tile, vec2 v) { imageStore(u_tiles, tile, vec4(v, 0.0, 0.0)); }
#include "scene_mb_tilemax.glsl"

void main()
{
    ivec2 limit = textureSize(u_velocity, 0) - 1;
    ivec2 origin = tilemax_block_origin();
    vec2 best = vec2(0.0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            vec2 v = texelFetch(u_velocity, min(origin + ivec2(x, y), limit), 0).xy;
            if (dot(v, v) > dot(best, best)) best = v;
        }
    tilemax_reduce(best, ivec2(gl_WorkGroupID.xy));
}
