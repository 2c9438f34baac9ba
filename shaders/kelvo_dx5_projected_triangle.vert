#version 450
// Pre-transformed vertices: x and y in pixels of the render target, z the depth, rhw 1/w.
// The block's first four floats are the viewport rectangle the pass draws into.
layout(location = 0) in vec4 a_position;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_uv;

layout(location = 0) out vec4 v_color;
layout(location = 1) out vec2 v_uv;

layout(set = 1, binding = 0, std140) uniform Viewport {
    vec4 rect;    // x, y, width, height
    vec4 params;  // 1, 0, 0, 0
} u;

void main()
{
    float w = a_position.w > 0.0 ? 1.0 / a_position.w : 1.0;
    vec2 local = (a_position.xy - u.rect.xy) / u.rect.zw;
    vec2 ndc = vec2(local.x * 2.0 - 1.0, 1.0 - local.y * 2.0);
    // Scaled by w so the rasteriser interpolates colour and texture perspective-correctly.
    gl_Position = vec4(ndc * w, clamp(a_position.z, 0.0, 1.0) * w, w);
    v_color = a_color;
    v_uv = a_uv;
}
