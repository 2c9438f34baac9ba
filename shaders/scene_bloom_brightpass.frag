#version 450
// Bloom's bright pass: the box of the 2x2 source texels under each level texel, kept only above the
// threshold with a soft knee.
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 o_color;
layout(set = 2, binding = 0) uniform sampler2D u_source;
layout(set = 3, binding = 0, std140) uniform Bright {
    vec4 params;  // threshold, knee, 1 / source width, 1 / source height
} u;

void main()
{
    // The level is half the source: each level texel covers two source texels per axis, and one
    // bilinear tap at the corner they share weighs each of the four a quarter (the box of four taps
    // on their centres, at a quarter of a software rasterizer's cost).
    vec3 c = texture(u_source, gl_FragCoord.xy * 2.0 * u.params.zw).rgb;
    c = max(c, vec3(0.0));
    float threshold = u.params.x, knee = u.params.y;
    float brightness = max(c.r, max(c.g, c.b));
    float soft = clamp(brightness - threshold + knee, 0.0, 2.0 * knee);
    soft = soft * soft / (4.0 * knee + 1e-5);
    float keep = max(soft, brightness - threshold) / max(brightness, 1e-5);
    o_color = vec4(c * keep, 1.0);
}
