#version 450
// A rounded rectangle's coverage from its signed distance, with an optional border.
layout(location = 0) in vec2 v_local;
layout(location = 1) flat in vec2 v_half;
layout(location = 2) flat in vec4 v_shape;
layout(location = 3) flat in vec4 v_fill;
layout(location = 4) flat in vec4 v_border;
layout(location = 0) out vec4 o_color;

void main()
{
    float radius = min(v_shape.x * v_shape.w, min(v_half.x, v_half.y));
    vec2 q = abs(v_local) - v_half + radius;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    float soft = max(v_shape.z, 1.0);
    float coverage = clamp(0.5 - d / soft, 0.0, 1.0);
    float inner = v_shape.y > 0.0 ? clamp(0.5 - (d + v_shape.y) / soft, 0.0, 1.0) : 1.0;
    o_color = mix(v_border, v_fill, inner) * coverage;
}
