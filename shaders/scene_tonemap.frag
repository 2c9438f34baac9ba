#version 450
#extension GL_GOOGLE_include_directive : require
// The SDR present: tone-mapped, then encoded for the display when the mode asks for it.
#include "scene_tonemap.glsl"

void main()
{
    vec3 c = tonemap(hdr_input());
    if (encode_for_display) c = pow(c, vec3(1.0 / u.eotf_exponent));
    o_color = tinted(c * u.output_rgb_scale);
}
