// The procedural hyperspace tunnel: a ray in camera space is taken into the tunnel's frame (its
// third axis runs down the tunnel), meets a unit cylinder, and the wall there is coloured by
// layered noise that flows toward the viewer and turns with time; the far end glows as the cap.
// Users declare the Tunnel block as `u` before including this.

float tunnel_hash(vec2 p)
{
    p = fract(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return fract(p.x * p.y);
}

float tunnel_noise(vec2 p)
{
    vec2 i = floor(p), f = fract(p);
    vec2 w = f * f * (3.0 - 2.0 * f);
    float a = tunnel_hash(i), b = tunnel_hash(i + vec2(1, 0));
    float c = tunnel_hash(i + vec2(0, 1)), d = tunnel_hash(i + vec2(1, 1));
    return mix(mix(a, b, w.x), mix(c, d, w.x), w.y);
}

// Wraps in x every `period` cells, so the wall has no seam round the tunnel.
float tunnel_fbm(vec2 p, float period)
{
    float sum = 0.0, amp = 0.5;
    for (int k = 0; k < 4; ++k) {
        vec2 q = vec2(mod(p.x, period), p.y);
        float n0 = tunnel_noise(q), n1 = tunnel_noise(q - vec2(period, 0.0));
        sum += amp * mix(n0, n1, q.x / period);
        p *= 2.0;
        period *= 2.0;
        amp *= 0.5;
    }
    return sum;
}

// The tunnel's colour along a direction in its own frame.
vec3 tunnel_color_local(vec3 t)
{
    float radial = max(length(t.xy), 1e-4);
    float along = abs(t.z);
    float focal = max(u.shape.x, 1e-3);
    float depth = along / radial * focal;
    float angle = atan(t.y, t.x) / 6.28318530718 + u.shape.y * depth * 0.05 + u.rotation_speed * u.time * 0.1;
    float flow = depth - u.travel_speed * u.time;
    float scale = max(u.noise_scale, 1e-3);
    const float period = 12.0;
    float n = tunnel_fbm(vec2(angle * period, flow * 0.35) * scale, period * scale);
    float streak = pow(clamp(tunnel_fbm(vec2(angle * period * 2.0, flow * 0.08) * scale, period * 2.0 * scale), 0.0,
                             1.0), 4.0);
    vec3 wall = mix(u.dark.rgb, u.body.rgb, smoothstep(0.25, 0.85, n));
    wall += u.highlight.rgb * streak * u.highlight_strength;
    // Far walls fade into the dark before the cap.
    wall *= exp(-depth * 0.02);
    float cap_radius = max(u.shape.z, 1e-4);
    float cap = pow(clamp(1.0 - radial / (cap_radius * 4.0), 0.0, 1.0), max(u.shape.w, 0.1));
    return (wall + u.cap.rgb * cap * u.highlight_strength) * u.brightness;
}

// The tunnel's colour along a camera-space direction.
vec3 tunnel_color(vec3 dir)
{
    return tunnel_color_local(vec3(dot(u.axes[0].xyz, dir), dot(u.axes[1].xyz, dir), dot(u.axes[2].xyz, dir)));
}
