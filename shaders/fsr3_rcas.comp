#version 450
#extension GL_EXT_samplerless_texture_functions : require
// Contrast-adaptive sharpening of the accumulated history into the output: a cross of five taps
// whose negative lobe shrinks where the neighbourhood already has contrast, so edges do not ring.
layout(local_size_x = 64, local_size_y = 1) in;
// Read-only storage textures are bound as sampled images, read without a sampler.
layout(set = 0, binding = 1) uniform texture2D r_rcas_input;
// The caller's output is written without a declared format, so it may be any colour format
// with storage writes (RGBA8, RG11B10F, RGB10A2, RGBA16F, RGBA32F).
layout(set = 1, binding = 0) uniform writeonly image2D rw_upscaled_output;
layout(set = 2, binding = 0, std140) uniform Rcas {
    vec4 sharpness;  // x: 0 none to 1 strongest
    ivec4 size;      // xy: the output size
} u;

vec3 tonemap(vec3 c) { return c / (1.0 + max(max(c.r, c.g), c.b)); }
vec3 untonemap(vec3 t) { return t / max(1.0 - max(max(t.r, t.g), t.b), 1e-4); }
vec3 at(ivec2 p) { return tonemap(max(texelFetch(r_rcas_input, clamp(p, ivec2(0), u.size.xy - 1), 0).rgb, vec3(0.0))); }

void main()
{
    ivec2 p = ivec2(gl_GlobalInvocationID.x, gl_WorkGroupID.y);
    if (any(greaterThanEqual(p, u.size.xy))) return;
    vec3 c = at(p), n = at(p + ivec2(0, -1)), s = at(p + ivec2(0, 1)), e = at(p + ivec2(1, 0)), w = at(p + ivec2(-1, 0));
    vec3 lo = min(c, min(min(n, s), min(e, w))), hi = max(c, max(max(n, s), max(e, w)));
    vec3 room = clamp(min(lo, 1.0 - hi) / max(hi, vec3(1e-4)), 0.0, 1.0);
    vec3 lobe = sqrt(room) * (-1.0 / mix(8.0, 4.0, clamp(u.sharpness.x, 0.0, 1.0)));
    vec3 result = clamp((c + (n + s + e + w) * lobe) / (1.0 + 4.0 * lobe), 0.0, 0.999);
    imageStore(rw_upscaled_output, p, vec4(untonemap(result), 1.0));
}
