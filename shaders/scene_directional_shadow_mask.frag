#version 450
#extension GL_GOOGLE_include_directive : require
// Alpha-tested shadow casters: texels below the material's cutoff cast nothing.
layout(location = 0) in vec2 v_uv;
layout(location = 1) flat in uint v_primitive;
layout(location = 2) flat in uvec3 v_material;

layout(set = 2, binding = 0) uniform sampler2D u_base_color;
#define MATERIAL_BINDING 1
#include "scene_pbr_material.glsl"

void main()
{
    Material m = material_of(v_material, v_primitive);
    float alpha = m.base_color.a;
    if (texture_present(m.transforms[0])) alpha *= material_texture(u_base_color, m.transforms[0], v_uv).a;
    if (alpha < m.params.z) discard;
}
