// The hyperspace tunnel's uniform block as the program writes it (192 bytes).
struct TunnelBlock {
    vec2 size;
    vec2 centre;    // 0.5 and the vertical screen centre
    vec2 tan_half;  // the camera's half angles; zero outside the tunnel
    vec2 offset;    // the projection offsets
    float time;
    float travel_speed;
    float rotation_speed;
    float noise_scale;
    float brightness;
    float highlight_strength;
    float flash;
    float flash_flag;
    vec4 shape;    // focal_length, twist, cap_radius, cap_falloff
    vec4 axes[3];  // the tunnel's axes in camera space
    vec4 dark;
    vec4 body;
    vec4 highlight;
    vec4 cap;
};
