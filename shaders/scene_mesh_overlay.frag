#version 450
// A mesh overlay's texel: the vertex coordinate lies in the patch's own frame (-0.5 to 0.5 across
// it), mapped into the texture rectangle by the first parameter (centre, extent) and tinted by the
// third; outside the patch nothing is drawn, and hidden components show none.
layout(location = 0) in vec2 v_uv;
layout(location = 1) in float v_visible;
layout(location = 0) out vec4 o_color;

layout(set = 2, binding = 0) uniform sampler2D u_texture;

layout(set = 3, binding = 0, std140) uniform Params {
    vec4 params[3];  // [0] texture centre xy and extent zw, [1] unused, [2] tint
} u;

void main()
{
    if (v_visible < 0.5 || any(greaterThan(abs(v_uv), vec2(0.5)))) discard;
    o_color = texture(u_texture, u.params[0].xy + v_uv * u.params[0].zw) * u.params[2];
}
