#version 450
#extension GL_GOOGLE_include_directive : require
// The hyperspace tunnel over the whole view, then the white-out flash; outside the tunnel (its
// half angles zero) only the flash is drawn, over what the view already holds.
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 o_color;

#include "hyperspace_tunnel_block.glsl"
layout(set = 3, binding = 0, std140) uniform Tunnel { TunnelBlock u; };

#include "hyperspace_tunnel.glsl"

void main()
{
    float flash = u.flash_flag > 0.5 ? clamp(u.flash, 0.0, 1.0) : 0.0;
    if (u.tan_half.x <= 0.0 || u.tan_half.y <= 0.0) {
        o_color = vec4(vec3(flash * 4.0), flash);
        return;
    }
    vec2 ndc = vec2(v_uv.x * 2.0 - 1.0, 1.0 - v_uv.y * 2.0);
    vec3 dir = normalize(vec3((ndc.x - u.offset.x) * u.tan_half.x, (u.offset.y - ndc.y) * u.tan_half.y, 1.0));
    vec3 color = tunnel_color(dir);
    o_color = vec4(mix(color, vec3(4.0), flash), 1.0);
}
