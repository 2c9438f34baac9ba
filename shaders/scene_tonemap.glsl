// The present chain's tone mapping: the scene colour (times the caller's scale) plus the bloom
// result, through ACES fitted (with its exposure) or AgX (base or punchy look), to display-linear
// colour.
//
// Built with TONEMAP_FIXED, the operator (TONEMAP_OP: 0 ACES, 1 AgX base, 2 AgX punchy), the bloom
// kernel (TONEMAP_BLOOM_TAPS: 1 or 4) and the display encoding (TONEMAP_ENCODE: 0 or 1) are fixed
// when the shader is compiled, and the uniform's copies of them are not read. TONEMAP_SCENE_TEXEL 1
// reads the scene by one texel fetch, for a draw whose pixels are the scene's texels (a viewport
// of its size at the target's corner); the filter there reads the same texel. A software
// rasterizer runs both sides of every branch on a uniform, so the unfixed shader pays for every
// operator and kernel on each pixel; the fixed ones draw the same pixels for their settings.
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 o_color;
layout(set = 2, binding = 0) uniform sampler2D u_scene;
layout(set = 2, binding = 1) uniform sampler2D u_bloom;
layout(set = 3, binding = 0, std140) uniform Present {
    float bloom_intensity;
    float texel_x2, texel_y2;
    float scale;
    float one;
    float tonemap_op;  // 0 ACES fitted, 1 AgX
    float hdr_headroom;
    float output_rgb_scale;
    vec4 tint;
    float bloom_kernel;  // 0 one tap, 1 four taps
    float eotf_exponent;
    float aces_exposure;
    float mode;  // 1: encode for the display with the EOTF exponent
    float agx_look;  // 0 base, 1 punchy
    float agx_punchy_power;
    float agx_punchy_saturation;
    float scene_coverage;  // 1: the scene's alpha is how much of the output it covers
} u;

#ifdef TONEMAP_FIXED
const bool one_bloom_tap = TONEMAP_BLOOM_TAPS == 1;
const bool aces_operator = TONEMAP_OP == 0;
const bool punchy_look = TONEMAP_OP == 2;
const bool encode_for_display = TONEMAP_ENCODE == 1;
#else
#define one_bloom_tap (u.bloom_kernel < 0.5)
#define aces_operator (u.tonemap_op < 0.5)
#define punchy_look (u.agx_look > 0.5)
#define encode_for_display (u.mode > 0.5)
#endif

vec3 aces_fitted(vec3 c)
{
    const mat3 input_matrix = mat3(0.59719, 0.07600, 0.02840, 0.35458, 0.90834, 0.13383, 0.04823, 0.01566, 0.83777);
    const mat3 output_matrix =
        mat3(1.60475, -0.10208, -0.00327, -0.53108, 1.10813, -0.07276, -0.07367, -0.00605, 1.07602);
    vec3 v = input_matrix * c;
    v = (v * (v + 0.0245786) - 0.000090537) / (v * (0.983729 * v + 0.4329510) + 0.238081);
    return clamp(output_matrix * v, 0.0, 1.0);
}

vec3 agx_contrast(vec3 x)
{
    vec3 x2 = x * x, x4 = x2 * x2;
    return 15.5 * x4 * x2 - 40.14 * x4 * x + 31.96 * x4 - 6.868 * x2 * x + 0.4298 * x2 + 0.1191 * x - 0.00232;
}

vec3 agx(vec3 c)
{
    const mat3 inset = mat3(0.842479062253094, 0.0423282422610123, 0.0423756549057051, 0.0784335999999992,
                            0.878468636469772, 0.0784336, 0.0792237451477643, 0.0791661274605434, 0.879142973793104);
    const mat3 outset = mat3(1.19687900512017, -0.0528968517574562, -0.0529716355144438, -0.0980208811401368,
                             1.15190312990417, -0.0980434501171241, -0.0990297440797205, -0.0989611768448433,
                             1.15107367264116);
    const float min_ev = -12.47393, max_ev = 4.026069;
    vec3 v = inset * max(c, vec3(1e-10));
    v = (clamp(log2(v), min_ev, max_ev) - min_ev) / (max_ev - min_ev);
    v = clamp(agx_contrast(v), 0.0, 1.0);
    if (punchy_look) {
        float luma = dot(v, vec3(0.2126, 0.7152, 0.0722));
        v = pow(v, vec3(u.agx_punchy_power));
        v = luma + u.agx_punchy_saturation * (v - luma);
    }
    v = outset * max(v, vec3(0.0));
    return pow(clamp(v, 0.0, 1.0), vec3(u.eotf_exponent));
}

vec3 bloom_at(vec2 uv)
{
    if (u.bloom_intensity <= 0.0) return vec3(0.0);
    if (one_bloom_tap) return texture(u_bloom, uv).rgb;
    vec2 t = vec2(u.texel_x2, u.texel_y2) * 0.25;
    return 0.25 * (texture(u_bloom, uv + vec2(-t.x, -t.y)).rgb + texture(u_bloom, uv + vec2(t.x, -t.y)).rgb +
                   texture(u_bloom, uv + vec2(-t.x, t.y)).rgb + texture(u_bloom, uv + vec2(t.x, t.y)).rgb);
}

// The scene texel, read once for its colour and its coverage.
vec4 scene_texel;

vec3 hdr_input()
{
#if defined(TONEMAP_FIXED) && TONEMAP_SCENE_TEXEL == 1
    scene_texel = texelFetch(u_scene, ivec2(gl_FragCoord.xy), 0);
#else
    scene_texel = texture(u_scene, v_uv);
#endif
    vec3 c = max(scene_texel.rgb, vec3(0.0)) * u.scale;
    return c + bloom_at(v_uv) * u.bloom_intensity;
}

vec3 tonemap(vec3 c) { return aces_operator ? aces_fitted(c * u.aces_exposure) : agx(c); }

// Premultiplied output: the tint's alpha covers the colour, and with scene coverage on, so does the
// scene's own alpha (a picture over a transparent clear stays transparent around what it shows).
// After hdr_input, which read the scene texel.
vec4 tinted(vec3 c)
{
    float a = u.tint.a;
    if (u.scene_coverage > 0.5) a *= clamp(scene_texel.a, 0.0, 1.0);
    return vec4(c * u.tint.rgb * a, a);
}
