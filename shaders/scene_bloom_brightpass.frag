#version 450
// Bloom's bright pass: four bilinear taps around the level texel's footprint in the source, kept
// only above the threshold with a soft knee.
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 o_color;
layout(set = 2, binding = 0) uniform sampler2D u_source;
layout(set = 3, binding = 0, std140) uniform Bright {
    vec4 params;  // threshold, knee, 1 / source width, 1 / source height
} u;

void main()
{
    // The level is half the source: each level texel covers two source texels per axis.
    vec2 texel = u.params.zw;
    vec2 centre = gl_FragCoord.xy * 2.0 * texel;
    vec3 c = 0.25 * (texture(u_source, centre + texel * vec2(-0.5, -0.5)).rgb +
                     texture(u_source, centre + texel * vec2(0.5, -0.5)).rgb +
                     texture(u_source, centre + texel * vec2(-0.5, 0.5)).rgb +
                     texture(u_source, centre + texel * vec2(0.5, 0.5)).rgb);
    c = max(c, vec3(0.0));
    float threshold = u.params.x, knee = u.params.y;
    float brightness = max(c.r, max(c.g, c.b));
    float soft = clamp(brightness - threshold + knee, 0.0, 2.0 * knee);
    soft = soft * soft / (4.0 * knee + 1e-5);
    float keep = max(soft, brightness - threshold) / max(brightness, 1e-5);
    o_color = vec4(c * keep, 1.0);
}
