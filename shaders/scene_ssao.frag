#version 450
#extension GL_GOOGLE_include_directive : require
// Ambient occlusion and the key light's shadow at half the render size: red is the share of the
// hemisphere left open around the pixel's surface, green its directional-shadow visibility.
// Each texel evaluates the top-left render pixel of its 2 x 2 block.
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 o_visibility;

layout(set = 2, binding = 0) uniform sampler2D u_depth;
layout(set = 2, binding = 1) uniform sampler2D u_normal;
#define SHADOW_SAMPLER_BINDING 2
#define SHADOW_UNIFORM_BINDING 1
#include "scene_directional_shadow_sample.glsl"

// a[0]: tan of the half-angles, near, vertical offset; a[1]: radius, bias, 1, low quality;
// a[2]: horizontal offset, screen-fraction limits of the radius, sample jitter; a[3-5]: the
// camera rotation rows.
layout(set = 3, binding = 0, std140) uniform Ssao { vec4 a[6]; } u;

vec3 view_position(ivec2 pixel, ivec2 size, out bool sky)
{
    float d = texelFetch(u_depth, clamp(pixel, ivec2(0), size - 1), 0).r;
    sky = d <= 0.0;
    vec2 ndc = vec2((float(pixel.x) + 0.5) / float(size.x) * 2.0 - 1.0, 1.0 - (float(pixel.y) + 0.5) / float(size.y) * 2.0);
    float z = u.a[0].z / max(d, 1e-20);
    return vec3((ndc.x - u.a[2].x) * u.a[0].x * z, -(ndc.y - u.a[0].w) * u.a[0].y * z, z);
}

vec3 decode_normal(vec2 e)
{
    vec3 n = vec3(e, 1.0 - abs(e.x) - abs(e.y));
    if (n.z < 0.0) n.xy = (1.0 - abs(n.yx)) * vec2(n.x >= 0.0 ? 1.0 : -1.0, n.y >= 0.0 ? 1.0 : -1.0);
    return normalize(n);
}

float interleaved_noise(vec2 pixel) { return fract(52.9829189 * fract(dot(pixel, vec2(0.06711056, 0.00583715)))); }

void main()
{
    ivec2 size = textureSize(u_depth, 0);
    ivec2 pixel = ivec2(gl_FragCoord.xy) * 2;
    bool sky;
    vec3 p = view_position(pixel, size, sky);
    if (sky) {
        o_visibility = vec4(1.0, 1.0, 0.0, 1.0);
        return;
    }
    mat3 rows = mat3(u.a[3].xyz, u.a[4].xyz, u.a[5].xyz);  // columns are the rows here
    vec3 world_normal = decode_normal(texelFetch(u_normal, clamp(pixel, ivec2(0), size - 1), 0).xy);
    vec3 n = normalize(transpose(rows) * world_normal);

    // The reach on screen, as a fraction of its height, kept within the configured limits.
    float fraction = clamp(u.a[1].x / (2.0 * p.z * u.a[0].y), u.a[2].y, u.a[2].z);
    float reach = fraction * 2.0 * p.z * u.a[0].y;
    float reach_pixels = fraction * float(size.y);
    int samples = u.a[1].w > 0.5 ? 8 : 16;
    float turn = interleaved_noise(gl_FragCoord.xy) * u.a[2].w * 6.2831853;
    float occlusion = 0.0;
    for (int i = 0; i < samples; ++i) {
        float t = (float(i) + 0.5) / float(samples);
        float angle = float(i) * 2.3999632 + turn;
        vec2 offset = vec2(cos(angle), sin(angle)) * sqrt(t) * reach_pixels;
        bool open;
        vec3 q = view_position(pixel + ivec2(offset), size, open);
        if (open) continue;
        vec3 v = q - p;
        float vv = dot(v, v);
        float falloff = clamp(1.0 - vv / (reach * reach), 0.0, 1.0);
        occlusion += max(dot(v, n) - u.a[1].y, 0.0) / max(sqrt(vv), 1e-4) * falloff;
    }
    float ao = clamp(1.0 - 3.0 * occlusion / float(samples), 0.0, 1.0);

    vec3 world = shadow.v[33].xyz + rows * p;
    float lit = shadow_visibility(world, world_normal);
    o_visibility = vec4(ao, lit, 0.0, 1.0);
}
