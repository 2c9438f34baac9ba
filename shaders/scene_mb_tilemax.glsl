// The fastest velocity of a 32 x 32 tile: each of the 8 x 8 threads takes a 4 x 4 block, and
// the first thread keeps the fastest of the blocks.
shared vec2 block_max[64];

void tilemax_reduce(vec2 own, ivec2 tile)
{
    uint index = gl_LocalInvocationID.y * 8u + gl_LocalInvocationID.x;
    block_max[index] = own;
    barrier();
    if (index != 0u) return;
    vec2 best = vec2(0.0);
    for (uint i = 0u; i < 64u; ++i)
        if (dot(block_max[i], block_max[i]) > dot(best, best)) best = block_max[i];
    tilemax_store(tile, best);
}

ivec2 tilemax_block_origin() { return ivec2(gl_WorkGroupID.xy) * 32 + ivec2(gl_LocalInvocationID.xy) * 4; }
