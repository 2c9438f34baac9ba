#version 450
// The colour averaged along each pixel's motion (scaled by the amount, its reach capped), the
// taps offset by the fixed noise so that steps do not band.
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 o_color;

layout(set = 2, binding = 0) uniform sampler2D u_color;
layout(set = 2, binding = 1) uniform sampler2D u_velocity;
layout(set = 2, binding = 2) uniform sampler2D u_dominant;  // the velocity, or its neighbourhood maximum
layout(set = 2, binding = 3) uniform sampler2D u_noise;

layout(set = 3, binding = 0, std140) uniform Blur {
    vec4 params;   // amount, taps, reach in texture units of the height, 0
    ivec4 source;  // velocity width, height, direct flag, direct plain flag
} u;

void main()
{
    vec2 velocity = texture(u_velocity, v_uv).xy * u.params.x;
    vec2 dominant = texture(u_dominant, v_uv).xy * u.params.x;
    if (dot(dominant, dominant) > dot(velocity, velocity) * 4.0) velocity = mix(velocity, dominant, 0.5);
    float reach = u.params.z, length_v = length(velocity);
    if (length_v > reach) velocity *= reach / length_v;
    int taps = int(u.params.y);
    float jitter = texelFetch(u_noise, ivec2(gl_FragCoord.xy) & 3, 0).x * 0.5;
    vec4 sum = vec4(0.0);
    for (int i = 0; i < taps; ++i) {
        float t = (float(i) + 0.5 + jitter) / float(taps) - 0.5;
        sum += texture(u_color, v_uv + velocity * t);
    }
    o_color = sum / float(taps);
}
