#version 450
// Motion in texture units (current minus previous) where the billboard's texel is not clear.
layout(location = 0) in vec2 v_uv;
layout(location = 1) in vec4 v_current;
layout(location = 2) in vec4 v_previous;
layout(location = 0) out vec4 o_normal;  // not written: the pipeline's mask is empty
layout(location = 1) out vec2 o_velocity;

layout(set = 2, binding = 0) uniform sampler2D u_texture;

void main()
{
    if (texture(u_texture, v_uv).a < 0.01) discard;
    vec2 current = v_current.xy / v_current.w, previous = v_previous.xy / v_previous.w;
    o_normal = vec4(0.0);
    o_velocity = (current - previous) * vec2(0.5, -0.5);
}
