// The mesh tables of the frame as the scene uploads them: per table 50 transforms of three rows
// of four floats, then the visible, value_b, value_c and value_d arrays of 52 floats each.
const uint MESH_TABLE_FLOATS = 808u;
const uint MESH_TABLE_VISIBLE = 600u;

vec3 mesh_table_apply(uint base, uint component, vec4 p)
{
    uint t = base + component * 12u;
    return vec3(dot(vec4(mesh_tables.f[t], mesh_tables.f[t + 1u], mesh_tables.f[t + 2u], mesh_tables.f[t + 3u]), p),
                dot(vec4(mesh_tables.f[t + 4u], mesh_tables.f[t + 5u], mesh_tables.f[t + 6u], mesh_tables.f[t + 7u]), p),
                dot(vec4(mesh_tables.f[t + 8u], mesh_tables.f[t + 9u], mesh_tables.f[t + 10u], mesh_tables.f[t + 11u]), p));
}
