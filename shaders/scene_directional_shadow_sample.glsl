// The key light's shadow at a scene-space point, from the cascade (or receiver-local) block and
// its depth map. The includer defines SHADOW_UNIFORM_BINDING and SHADOW_SAMPLER_BINDING (the
// comparison sampler there, the point sampler of the same map one slot further).
//
// Block rows (vec4): 0-15 light matrices, 16 atlas transforms, 20 clamp rectangles, 24 split
// rows (near, far, blend start, world texel / depth range), 28 texel rows; 32 (enabled, count,
// filter quality, debug cascades); 33 camera position; 34 (camera forward, filter radius);
// 35 (normal bias, depth bias, 0, distance); 36 (fade start, distance, 1 / atlas, 0);
// 37 (contact hardening, tan angular radius, max filter radius, minimum radius); 39 light direction.
layout(set = 3, binding = SHADOW_UNIFORM_BINDING, std140) uniform ShadowBlock { vec4 v[40]; } shadow;
layout(set = 2, binding = SHADOW_SAMPLER_BINDING) uniform sampler2DShadow u_shadow_compare;
layout(set = 2, binding = SHADOW_SAMPLER_BINDING + 1) uniform sampler2D u_shadow_depth;

bool shadow_enabled() { return shadow.v[32].x > 0.5; }

// The map position (u, v) and the point's depth in cascade c; false outside its tile or range.
bool shadow_project(int c, vec3 p, out vec3 coord)
{
    vec4 q = vec4(p, 1.0);
    vec3 l = vec3(dot(shadow.v[c * 4], q), dot(shadow.v[c * 4 + 1], q), dot(shadow.v[c * 4 + 2], q));
    coord = vec3(0.0);
    if (abs(l.x) > 1.0 || abs(l.y) > 1.0 || l.z < 0.0 || l.z > 1.0) return false;
    vec4 t = shadow.v[16 + c];
    coord = vec3(t.zw + vec2(l.x * 0.5 + 0.5, 0.5 - l.y * 0.5) * t.xy, l.z);
    return true;
}

// One bilinear comparison tap, kept inside the cascade's tile.
float shadow_tap(int c, vec2 uv, float depth)
{
    vec4 r = shadow.v[20 + c];
    return texture(u_shadow_compare, vec3(clamp(uv, r.xy, r.zw), depth));
}

const vec2 SHADOW_DISC[16] = vec2[](vec2(-0.94201, -0.39906), vec2(0.94558, -0.76890), vec2(-0.09418, -0.92938),
                                   vec2(0.34495, 0.29387), vec2(-0.91588, 0.45771), vec2(-0.81544, -0.87912),
                                   vec2(-0.38277, 0.27676), vec2(0.97484, 0.75648), vec2(0.44323, -0.97511),
                                   vec2(0.53742, -0.47373), vec2(-0.26496, -0.41893), vec2(0.79197, 0.19090),
                                   vec2(-0.24188, 0.99706), vec2(-0.81409, 0.91437), vec2(0.19984, 0.78641),
                                   vec2(0.14383, -0.14100));

// Percentage-closer filtering over `radius` texels: 1, 4, 9 or 16 bilinear taps by quality.
float shadow_filter(int c, vec3 coord, float radius)
{
    int quality = int(shadow.v[32].z + 0.5);
    float step = radius * shadow.v[36].z;
    if (quality <= 0) return shadow_tap(c, coord.xy, coord.z);
    float sum = 0.0;
    if (quality == 1) {
        for (int i = 0; i < 4; ++i) {
            vec2 o = vec2((i & 1) == 0 ? -0.5 : 0.5, (i & 2) == 0 ? -0.5 : 0.5);
            sum += shadow_tap(c, coord.xy + o * step, coord.z);
        }
        return sum / 4.0;
    }
    if (quality == 2) {
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x) sum += shadow_tap(c, coord.xy + vec2(x, y) * step, coord.z);
        return sum / 9.0;
    }
    for (int i = 0; i < 16; ++i) sum += shadow_tap(c, coord.xy + SHADOW_DISC[i] * step, coord.z);
    return sum / 16.0;
}

// Contact hardening: the penumbra from the blockers' mean distance above the point; -1 when
// nothing blocks it.
float shadow_penumbra(int c, vec3 coord)
{
    vec4 r = shadow.v[20 + c];
    float search = shadow.v[37].z * shadow.v[36].z;
    float blockers = 0.0, depth_sum = 0.0;
    for (int i = 0; i < 16; i += 2) {
        float stored = texture(u_shadow_depth, clamp(coord.xy + SHADOW_DISC[i] * search, r.xy, r.zw)).r;
        if (stored > coord.z) {
            blockers += 1.0;
            depth_sum += stored;
        }
    }
    if (blockers == 0.0) return -1.0;
    vec4 t = shadow.v[28 + c];
    float range = t.x / max(t.z, 1e-20);
    float world = (depth_sum / blockers - coord.z) * range * shadow.v[37].y;
    return clamp(world / max(t.x, 1e-20), shadow.v[37].w, shadow.v[37].z);
}

// The configured biases grow with the surface's slope to the light: a grazing surface's depth
// changes fastest across a texel and across the filter's reach.
float shadow_cascade(int c, vec3 p, vec3 n)
{
    vec4 texel = shadow.v[28 + c];
    float n_dot_l = clamp(dot(n, shadow.v[39].xyz), 0.0, 1.0);
    float slope = min(sqrt(1.0 - n_dot_l * n_dot_l) / max(n_dot_l, 0.1), 4.0);
    vec3 coord;
    vec3 offset = n * (shadow.v[35].x * max(texel.x, texel.y) * (2.0 - n_dot_l));
    if (!shadow_project(c, p + offset, coord)) return 1.0;
    float radius = shadow.v[34].w;
    if (shadow.v[37].x > 0.5) {
        radius = shadow_penumbra(c, coord);
        if (radius < 0.0) return 1.0;
    }
    coord.z += shadow.v[24 + c].w * (shadow.v[35].y + slope * (0.5 + 0.5 * radius));
    return shadow_filter(c, coord, radius);
}

// The cascade that holds a point at this view depth.
int shadow_cascade_at(float depth)
{
    int count = int(shadow.v[32].y + 0.5), c = 0;
    while (c < count - 1 && depth > shadow.v[24 + c].y) ++c;
    return c;
}

// 1 lit, 0 in shadow; blended across cascade borders and faded out towards the shadow distance.
float shadow_visibility(vec3 p, vec3 n)
{
    if (!shadow_enabled()) return 1.0;
    float depth = dot(p - shadow.v[33].xyz, shadow.v[34].xyz), distance = shadow.v[35].w;
    if (depth >= distance) return 1.0;
    int c = shadow_cascade_at(depth);
    float visibility = shadow_cascade(c, p, n);
    vec4 split = shadow.v[24 + c];
    if (c + 1 < int(shadow.v[32].y + 0.5) && depth > split.z)
        visibility = mix(visibility, shadow_cascade(c + 1, p, n), clamp((depth - split.z) / max(split.y - split.z, 1e-6), 0.0, 1.0));
    float fade = shadow.v[36].x;
    if (depth > fade) visibility = mix(visibility, 1.0, clamp((depth - fade) / max(distance - fade, 1e-6), 0.0, 1.0));
    return visibility;
}

// The debug tint of the cascade a point falls in (white when the debug flag is off).
vec3 shadow_cascade_tint(vec3 p)
{
    if (!shadow_enabled() || shadow.v[32].w < 0.5) return vec3(1.0);
    const vec3 tints[4] = vec3[](vec3(1.0, 0.35, 0.35), vec3(0.35, 1.0, 0.35), vec3(0.35, 0.35, 1.0), vec3(1.0, 1.0, 0.35));
    return tints[shadow_cascade_at(dot(p - shadow.v[33].xyz, shadow.v[34].xyz))];
}
