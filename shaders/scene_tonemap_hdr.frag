#version 450
#extension GL_GOOGLE_include_directive : require
// The HDR present in extended linear light: the curve spans the display's headroom above SDR
// white, and the pass's RGB scale places SDR white.
#include "scene_tonemap.glsl"

void main()
{
    float headroom = max(u.hdr_headroom, 1.0);
    vec3 c = tonemap(hdr_input() / headroom) * headroom;
    o_color = tinted(c * u.output_rgb_scale);
}
