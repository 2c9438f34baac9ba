#version 450
#extension GL_GOOGLE_include_directive : require
// TileMax straight from the upscaler's motion vectors (render size, in texture units, previous
// minus current), scaled to the output. The vectors are fetched through a sampler binding: the
// software Vulkan driver fails to build a pipeline that reads a read-only RG16F storage image.
layout(local_size_x = 8, local_size_y = 8) in;
layout(set = 0, binding = 0) uniform sampler2D u_motion;
layout(set = 1, binding = 0, rg16f) uniform writeonly image2D u_tiles;
layout(set = 2, binding = 0, std140) uniform Tile {
    ivec4 size;  // render width, height, output width, height
} u;

void tilemax_store(ivec2 tile, vec2 v) { imageStore(u_tiles, tile, vec4(v, 0.0, 0.0)); }
#include "scene_mb_tilemax.glsl"

void main()
{
    vec2 scale = vec2(u.size.xy) / vec2(u.size.zw);
    ivec2 origin = tilemax_block_origin();
    vec2 best = vec2(0.0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            ivec2 at = min(ivec2(vec2(origin + ivec2(x, y)) * scale), u.size.xy - 1);
            vec2 v = -texelFetch(u_motion, at, 0).xy;
            if (dot(v, v) > dot(best, best)) best = v;
        }
    tilemax_reduce(best, ivec2(gl_WorkGroupID.xy));
}
