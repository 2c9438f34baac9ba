// One direction of the occlusion blur over SSAO_TAPS texels each side, weighted down across
// depth edges; the shadow channel passes through unblurred. The includer defines SSAO_TAPS.
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 o_visibility;

layout(set = 2, binding = 0) uniform sampler2D u_source;
layout(set = 2, binding = 1) uniform sampler2D u_depth;

// a[0]: the step in texture units, near; a[1]: the view-space size of a texel at depth 1.
layout(set = 3, binding = 0, std140) uniform Blur { vec4 a[2]; } u;

float view_depth(vec2 uv)
{
    float d = texture(u_depth, uv).r;
    return d > 0.0 ? u.a[0].z / d : 1e30;
}

void main()
{
    vec4 centre = texture(u_source, v_uv);
    float z = view_depth(v_uv);
    if (z >= 1e29) {
        o_visibility = centre;
        return;
    }
    // Depths within a few texels' width of the centre count fully.
    float tolerance = z * max(u.a[1].x, u.a[1].y) * 4.0 + 1e-4;
    float sum = centre.r, weights = 1.0;
    for (int i = 1; i <= SSAO_TAPS; ++i) {
        float spatial = exp(-float(i * i) / float(SSAO_TAPS * SSAO_TAPS));
        for (int side = -1; side <= 1; side += 2) {
            vec2 uv = v_uv + u.a[0].xy * float(i * side);
            float w = spatial * clamp(1.0 - abs(view_depth(uv) - z) / tolerance, 0.0, 1.0);
            sum += texture(u_source, uv).r * w;
            weights += w;
        }
    }
    o_visibility = vec4(sum / weights, centre.g, 0.0, 1.0);
}
