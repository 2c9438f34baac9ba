// The prepass fragment: the normal (octahedral, world space), the motion in texture units
// (current minus previous) and the depth for the upscaler. PBR_ALPHA_TEST discards where the
// base colour's alpha is below the material's cutoff (or, for stamps, clear).
layout(location = 0) in vec3 v_normal;
layout(location = 1) in vec4 v_current;
layout(location = 2) in vec4 v_previous;
layout(location = 3) in vec2 v_uv;
layout(location = 4) flat in uint v_primitive;
layout(location = 5) flat in uvec3 v_material;
layout(location = 6) in float v_visible;
layout(location = 0) out vec4 o_normal;
layout(location = 1) out vec4 o_velocity;
layout(location = 2) out vec4 o_depth;

#ifdef PBR_ALPHA_TEST
layout(set = 2, binding = 0) uniform sampler2D u_base_color;
#define MATERIAL_BINDING 1
#include "scene_pbr_material.glsl"
#endif

vec2 octahedral(vec3 n)
{
    n /= abs(n.x) + abs(n.y) + abs(n.z);
    vec2 e = n.xy;
    if (n.z < 0.0) e = (1.0 - abs(n.yx)) * vec2(n.x >= 0.0 ? 1.0 : -1.0, n.y >= 0.0 ? 1.0 : -1.0);
    return e;
}

void main()
{
    if (v_visible < 0.5) discard;
#ifdef PBR_ALPHA_TEST
    Material m = material_of(v_material, v_primitive);
    float alpha = m.base_color.a;
    if (texture_present(m.transforms[0])) alpha *= material_texture(u_base_color, m.transforms[0], v_uv).a;
#ifdef PBR_STAMP
    if (alpha < 0.01) discard;
#else
    if (alpha < m.params.z) discard;
#endif
#endif
    vec3 n = normalize(v_normal);
    o_normal = vec4(octahedral(n), 0.0, 0.0);
    vec2 current = v_current.xy / v_current.w, previous = v_previous.xy / v_previous.w;
    o_velocity = vec4((current - previous) * vec2(0.5, -0.5), 0.0, 0.0);
    o_depth = vec4(gl_FragCoord.z, 0.0, 0.0, 0.0);
}
