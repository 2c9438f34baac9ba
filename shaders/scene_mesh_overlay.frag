#version 450
// A mesh overlay's texel tinted by the first fragment parameter; hidden components show none.
layout(location = 0) in vec2 v_uv;
layout(location = 1) in float v_visible;
layout(location = 0) out vec4 o_color;

layout(set = 2, binding = 0) uniform sampler2D u_texture;

layout(set = 3, binding = 0, std140) uniform Params {
    vec4 params[3];  // params[0]: the tint; the others are the caller's
} u;

void main()
{
    if (v_visible < 0.5) discard;
    o_color = texture(u_texture, v_uv) * u.params[0];
}
