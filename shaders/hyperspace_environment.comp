#version 450
#extension GL_GOOGLE_include_directive : require
// The tunnel as a diffuse environment: six 32 x 32 tiles side by side, tile i the cube face i
// (+x, -x, +y, -y, +z, -z) in the tunnel's world frame, each texel the tunnel averaged over a
// cone widened by the roughness.
layout(local_size_x = 8, local_size_y = 8) in;
layout(set = 1, binding = 0, rgba16f) uniform writeonly image2D u_strip;

#include "hyperspace_tunnel_block.glsl"
layout(set = 2, binding = 0, std140) uniform Tunnel { TunnelBlock u; };
layout(set = 2, binding = 1, std140) uniform Rough { vec4 roughness; } r;

#include "hyperspace_tunnel.glsl"

vec3 face_direction(int face, vec2 st)
{
    if (face == 0) return vec3(1.0, -st.y, -st.x);
    if (face == 1) return vec3(-1.0, -st.y, st.x);
    if (face == 2) return vec3(st.x, 1.0, st.y);
    if (face == 3) return vec3(st.x, -1.0, -st.y);
    if (face == 4) return vec3(st.x, -st.y, 1.0);
    return vec3(-st.x, -st.y, -1.0);
}

void main()
{
    ivec2 texel = ivec2(gl_GlobalInvocationID.xy);
    int face = texel.x / 32;
    vec2 st = (vec2(texel.x % 32, texel.y) + 0.5) / 16.0 - 1.0;
    // The cube is looked up in the tunnel's frame, so its directions are the tunnel's own axes.
    vec3 dir = normalize(face_direction(face, st));
    vec3 a = normalize(abs(dir.z) < 0.9 ? cross(dir, vec3(0, 0, 1)) : cross(dir, vec3(1, 0, 0)));
    vec3 b = cross(dir, a);
    float spread = clamp(r.roughness.x, 0.0, 1.0) * 0.8;
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 9; ++i) {
        vec2 o = vec2(float(i % 3) - 1.0, float(i / 3) - 1.0) * spread;
        vec3 d = normalize(dir + a * o.x + b * o.y);
        // The tunnel function reads its axes from the block; here the direction is already in
        // the tunnel's frame.
        sum += tunnel_color_local(d);
    }
    imageStore(u_strip, texel, vec4(sum / 9.0, 1.0));
}
