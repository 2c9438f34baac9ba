#version 450
// Bloom's upsample: a 3x3 tent over the smaller level, added onto the larger one.
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 o_color;
layout(set = 2, binding = 0) uniform sampler2D u_source;
layout(set = 3, binding = 0, std140) uniform Up {
    vec4 params;  // 1 / width, 1 / height of the target level, the tent's radius
} u;

void main()
{
    vec2 t = u.params.xy * u.params.z;
    vec3 c = 4.0 * texture(u_source, v_uv).rgb;
    c += 2.0 * (texture(u_source, v_uv + vec2(t.x, 0.0)).rgb + texture(u_source, v_uv - vec2(t.x, 0.0)).rgb +
                texture(u_source, v_uv + vec2(0.0, t.y)).rgb + texture(u_source, v_uv - vec2(0.0, t.y)).rgb);
    c += texture(u_source, v_uv + t).rgb + texture(u_source, v_uv - t).rgb + texture(u_source, v_uv + vec2(t.x, -t.y)).rgb +
         texture(u_source, v_uv + vec2(-t.x, t.y)).rgb;
    o_color = vec4(c / 16.0, 1.0);
}
