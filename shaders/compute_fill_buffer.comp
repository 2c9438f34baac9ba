#version 450
// Fills a buffer of 32-bit words with one word.
layout(local_size_x = 64) in;
layout(set = 1, binding = 0, std430) writeonly buffer Target { uint words[]; } target;
layout(set = 2, binding = 0, std140) uniform Fill {
    uvec4 value;  // x: the word, y: the number of words
} u;

void main()
{
    uint i = gl_GlobalInvocationID.x;
    if (i < u.value.y) target.words[i] = u.value.x;
}
