// The reprojecting accumulate. Each output pixel resamples the jittered render with Lanczos-2
// weights from the table, clamps the reprojected history to the variance box of the render
// neighbourhood, and blends the two with a weight of 1/n, n the frames the history holds (capped).
// WRITE_OUTPUT also writes the caller's output; otherwise the history is the result.
#include "fsr3_common.glsl"
layout(local_size_x = 8, local_size_y = 8) in;
layout(set = 0, binding = 0) uniform sampler2D r_input_color_jittered;
layout(set = 0, binding = 1) uniform sampler2D r_lanczos_lut;
// Read-only storage textures are bound as sampled images, read without a sampler.
layout(set = 0, binding = 4) uniform texture2D r_dilated_motion_vectors;
layout(set = 0, binding = 5) uniform texture2D r_internal_upscaled_color;
layout(set = 1, binding = 0, rgba16f) uniform writeonly image2D rw_internal_upscaled_color;
#ifdef WRITE_OUTPUT
// The caller's output is written without a declared format, so it may be any colour format
// with storage writes (RGBA8, RG11B10F, RGB10A2, RGBA16F, RGBA32F).
layout(set = 1, binding = 1) uniform writeonly image2D rw_upscaled_output;
#endif

float lanczos(float d2) { return d2 >= 4.0 ? 0.0 : textureLod(r_lanczos_lut, vec2((d2 * 0.25) * (127.0 / 128.0) + 0.5 / 128.0, 0.5), 0.0).r; }

vec4 history_at(vec2 pixel)
{
    ivec2 size = u.display_size;
    vec2 f = pixel - 0.5;
    ivec2 b = ivec2(floor(f));
    vec2 t = f - vec2(b);
    vec4 h00 = texelFetch(r_internal_upscaled_color, clamp(b, ivec2(0), size - 1), 0);
    vec4 h10 = texelFetch(r_internal_upscaled_color, clamp(b + ivec2(1, 0), ivec2(0), size - 1), 0);
    vec4 h01 = texelFetch(r_internal_upscaled_color, clamp(b + ivec2(0, 1), ivec2(0), size - 1), 0);
    vec4 h11 = texelFetch(r_internal_upscaled_color, clamp(b + ivec2(1, 1), ivec2(0), size - 1), 0);
    vec4 h = mix(mix(h00, h10, t.x), mix(h01, h11, t.x), t.y);
    h.rgb = tonemap(max(h.rgb, vec3(0.0)));
    return h;
}

void main()
{
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (any(greaterThanEqual(p, u.display_size))) return;
    vec2 uv = (vec2(p) + 0.5) / vec2(u.display_size);
    vec2 rpos = uv * vec2(u.render_size);
    // Input texel i saw the scene at i + 0.5 - jitter.
    vec2 f = rpos - 0.5 + u.jitter;
    ivec2 base = ivec2(floor(f));
    vec3 sum = vec3(0.0), m1 = vec3(0.0), m2 = vec3(0.0);
    float weight = 0.0, n = 0.0;
    vec3 lo = vec3(1e30), hi = vec3(-1e30);
    for (int y = -1; y <= 2; ++y)
        for (int x = -1; x <= 2; ++x) {
            ivec2 q = base + ivec2(x, y);
            vec3 c = tonemap(max(texelFetch(r_input_color_jittered, clamp(q, ivec2(0), u.render_size - 1), 0).rgb * u.pre_exposure, vec3(0.0)));
            vec2 d = vec2(q) - f;
            float w = lanczos(dot(d, d));
            sum += c * w;
            weight += w;
            if (abs(d.x) <= 1.0 && abs(d.y) <= 1.0) {
                m1 += c;
                m2 += c * c;
                n += 1.0;
                lo = min(lo, c);
                hi = max(hi, c);
            }
        }
    vec3 current = clamp(weight > 1e-4 ? sum / weight : m1 / max(n, 1.0), lo, hi);
    ivec2 rp = clamp(ivec2(rpos), ivec2(0), u.render_size - 1);
    vec2 previous = uv + texelFetch(r_dilated_motion_vectors, rp, 0).xy * u.motion_scale;
    float frames = 1.0;
    vec3 result = current;
    if (u.reset < 0.5 && all(greaterThanEqual(previous, vec2(0.0))) && all(lessThanEqual(previous, vec2(1.0)))) {
        vec4 h = history_at(previous * vec2(u.display_size));
        vec3 mean = m1 / max(n, 1.0);
        vec3 sigma = sqrt(max(m2 / max(n, 1.0) - mean * mean, vec3(0.0)));
        vec3 clipped = clamp(h.rgb, max(mean - 1.25 * sigma, lo), min(mean + 1.25 * sigma, hi));
        frames = clamp(h.a, 0.0, u.history_cap - 1.0) + 1.0;
        result = mix(clipped, current, 1.0 / frames);
    }
    vec3 linear = untonemap(result) / max(u.pre_exposure, 1e-6);
    imageStore(rw_internal_upscaled_color, p, vec4(linear, frames));
#ifdef WRITE_OUTPUT
    imageStore(rw_upscaled_output, p, vec4(linear, 1.0));
#endif
}
