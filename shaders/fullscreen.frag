#version 450
// Draws one presentation layer. The uniform block is the backend's 48-byte contract.
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 o_color;

layout(set = 2, binding = 0) uniform sampler2D u_texture;

layout(set = 3, binding = 0, std140) uniform Presentation {
    float transfer;      // 2: sampled through sRGB decoding, 1: linear texture, 0: raw values
    float filter_flag;   // 1: sharp bilinear (crisp texels with smooth edges when enlarged)
    float output_scale;  // multiplies red, green and blue (HDR white level)
    float sdr_gamma;     // above 0: SDR content is decoded with this gamma (HDR output)
    vec4 tint;
    vec4 params;
} u;

// Built with FULLSCREEN_FIXED, the filter (FULLSCREEN_SHARP 0 or 1) is fixed when the shader is
// compiled, and SDR content is never decoded (a present to an SDR output, whose gamma is 0). A
// software rasterizer runs both sides of every branch on a uniform, so the unfixed shader pays on
// each pixel for both filters and for the decoding's powers; the fixed ones draw the same pixels
// for their settings.
#ifdef FULLSCREEN_FIXED
#define sharp_filter (FULLSCREEN_SHARP == 1)
#define decode_sdr false
#else
#define sharp_filter (u.filter_flag >= 0.5)
#define decode_sdr (u.sdr_gamma > 0.0 && u.transfer != 1.0)
#endif

vec3 srgb_encode(vec3 c)
{
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}

vec4 sample_layer()
{
    if (!sharp_filter) return texture(u_texture, v_uv);
    vec2 size = vec2(textureSize(u_texture, 0));
    vec2 texel = v_uv * size;
    // Output pixels per texel; below one this is plain bilinear filtering.
    vec2 scale = max(floor(1.0 / max(fwidth(texel), vec2(1e-6))), vec2(1.0));
    vec2 base = floor(texel);
    vec2 from_centre = fract(texel) - 0.5;
    vec2 inner = 0.5 - 0.5 / scale;
    vec2 f = (from_centre - clamp(from_centre, -inner, inner)) * scale + 0.5;
    return texture(u_texture, (base + f) / size);
}

void main()
{
    vec4 c = sample_layer();
    if (decode_sdr) {
        vec3 encoded = u.transfer > 1.5 ? srgb_encode(c.rgb) : c.rgb;
        c.rgb = pow(max(encoded, vec3(0.0)), vec3(u.sdr_gamma));
    }
    c *= u.tint;
    c.rgb *= u.output_scale;
    o_color = c;
}
