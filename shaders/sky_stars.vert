#version 450
// The procedural star field: every face of a cube around the camera is cut into grid x grid
// cells, and each cell may hold one star, drawn as a small screen-aligned quad (six vertices,
// no vertex buffer). Stars lie at infinity: their directions go through the view-projection with
// w = 0, so their depth is 0, the cleared far depth.
layout(location = 0) out vec2 v_offset;  // pixels from the star's centre
layout(location = 1) out vec3 v_color;
layout(location = 2) out float v_core;  // core radius in pixels

layout(set = 1, binding = 0, std140) uniform Stars {
    mat4 view_proj;  // row-major rows, so read as its transpose
    vec4 size;       // render width, render height, grid, density
    vec4 shape;      // core px, pixel scale, tick, flare
    vec4 light;      // brightness, 1, 0, 0
} u;

// A small integer hash (well spread in all four outputs) for a cell of a face.
vec4 hash4(uvec3 p)
{
    uvec4 v = uvec4(p.x * 1664525u + 1013904223u, p.y * 22695477u + 1u, p.z * 134775813u + 7u, 0x9E3779B9u);
    for (int i = 0; i < 3; ++i) {
        v = v * 1664525u + 1013904223u;
        v.x += v.y * v.w;
        v.y += v.z * v.x;
        v.z += v.x * v.y;
        v.w += v.y * v.z;
        v ^= v >> 16u;
    }
    return vec4(v & 0xFFFFFFu) / 16777216.0;
}

vec3 face_direction(uint face, vec2 p)
{
    if (face == 0u) return vec3(1.0, p.y, -p.x);
    if (face == 1u) return vec3(-1.0, p.y, p.x);
    if (face == 2u) return vec3(p.x, 1.0, -p.y);
    if (face == 3u) return vec3(p.x, -1.0, p.y);
    if (face == 4u) return vec3(p.x, p.y, 1.0);
    return vec3(-p.x, p.y, -1.0);
}

void main()
{
    const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
    uint grid = uint(u.size.z);
    uint cell = uint(gl_VertexIndex) / 6u;
    uint face = cell / (grid * grid);
    uint in_face = cell % (grid * grid);
    uvec2 xy = uvec2(in_face % grid, in_face / grid);
    vec4 h = hash4(uvec3(xy, face));
    vec4 h2 = hash4(uvec3(xy.yx + 17u, face + 11u));
    v_offset = vec2(0.0);
    v_color = vec3(0.0);
    v_core = 1.0;
    // Cells without a star, and stars behind the camera, fold into a point outside the view.
    gl_Position = vec4(2.0, 2.0, 0.0, 1.0);
    if (h.w >= u.size.w) return;
    vec2 p = (vec2(xy) + 0.1 + 0.8 * h.xy) / float(grid) * 2.0 - 1.0;
    vec3 direction = normalize(face_direction(face, p));
    vec4 clip = transpose(u.view_proj) * vec4(direction, 0.0);
    if (clip.w <= 0.0) return;

    // Few bright stars, many faint ones.
    float magnitude = h.z * h.z * h.z;
    float core = u.shape.x * (0.6 + 1.4 * magnitude);
    float reach = core + 3.0 * u.shape.y + u.shape.w * 8.0 * u.shape.y * magnitude;
    vec2 corner = corners[uint(gl_VertexIndex) % 6u] * reach;
    float twinkle = 1.0 + 0.18 * sin(u.shape.z * (0.02 + 0.05 * h2.x) + 6.2831853 * h2.y);
    vec3 tint = mix(vec3(0.72, 0.82, 1.0), vec3(1.0, 0.86, 0.7), h2.z);
    v_color = tint * u.light.x * (0.15 + 0.85 * magnitude) * twinkle;
    v_offset = corner;
    v_core = core;
    gl_Position = vec4(clip.xy + corner * 2.0 / u.size.xy * clip.w, 0.0, clip.w);
}
