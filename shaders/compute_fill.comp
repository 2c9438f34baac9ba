#version 450
// Fills one mip of a four-half-float image with a value.
layout(local_size_x = 8, local_size_y = 8) in;
layout(set = 1, binding = 0, rgba16f) uniform writeonly image2D target;
layout(set = 2, binding = 0, std140) uniform Fill {
    vec4 value;
    uvec4 size;  // xy: the mip's size
} u;

void main()
{
    uvec2 p = gl_GlobalInvocationID.xy;
    if (p.x < u.size.x && p.y < u.size.y) imageStore(target, ivec2(p), u.value);
}
