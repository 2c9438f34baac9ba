// The clustered lights' uniform as the scene fills it.
layout(set = CLUSTER_SET, binding = CLUSTER_BINDING, std140) uniform Clusters {
    vec3 camera_position;
    float near_plane;
    vec3 view_direction;
    float slice_scale;  // (slices - 1) / log2(far / near)
    vec4 frustum;       // tan(half angle x), tan(half angle y), offset x, offset y
    ivec4 viewport;
    uvec4 grid;  // tiles x, tiles y, slices, cluster-light count
    vec2 params;
    uint tile_size;
    uint flags;  // bit 0 clustering, bit 1 debug, bits 8-15 screen-wide count, 16 up the light count
    ivec4 screen_wide;
} clusters;

const uint CLUSTER_SLOTS = 32u;  // light indices kept per cluster
