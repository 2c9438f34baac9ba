#version 450
// The shadow atlas as grey (nearer the light is brighter), a square at the left of the output;
// a chosen cascade fills the square on its own.
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 o_color;

layout(set = 2, binding = 0) uniform sampler2D u_atlas;

layout(set = 3, binding = 0, std140) uniform Debug {
    vec4 sizes;  // output width, height, cascade count, cascade (-1 all)
} u;

void main()
{
    vec2 pixel = v_uv * u.sizes.xy;
    float side = u.sizes.y;
    if (pixel.x >= side) {
        o_color = vec4(0.02, 0.02, 0.02, 1.0);
        return;
    }
    vec2 uv = pixel / side;
    int cascade = int(u.sizes.w);
    if (cascade >= 0 && u.sizes.z > 1.5) uv = (vec2(cascade % 2, cascade / 2) + uv) * 0.5;
    float depth = texture(u_atlas, uv).r;
    vec3 color = vec3(sqrt(clamp(depth, 0.0, 1.0)));
    // The tile borders of a multi-cascade atlas.
    if (cascade < 0 && u.sizes.z > 1.5 && any(lessThan(abs(uv - 0.5), vec2(0.5 / side)))) color = vec3(0.6, 0.2, 0.2);
    o_color = vec4(color, 1.0);
}
