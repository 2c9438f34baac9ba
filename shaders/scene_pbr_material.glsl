// The mesh's materials and variant table, and the material of a primitive in the instance's
// variant. A primitive without one (or naming one beyond the table) gets the plain material.
struct Material {
    vec4 transforms[4];  // base colour, normal, metallic-roughness, emissive: offset u, v, scale u, v
    vec4 base_color;
    vec4 emissive;  // factor, strength
    vec4 params;    // metallic, roughness, alpha cutoff, zero
    uvec4 flags;    // x: flag bits
};

const uint MATERIAL_NORMAL_MAP = 1u;
const uint MATERIAL_MR_MAP = 2u;
const uint MATERIAL_EMISSIVE_MAP = 4u;
const uint MATERIAL_BLEND = 8u;
const uint MATERIAL_LEGACY_EMISSIVE = 16u;
const uint MATERIAL_MASK = 32u;

layout(std430, set = 2, binding = MATERIAL_BINDING) readonly buffer Materials { Material m[]; } materials;
layout(std430, set = 2, binding = MATERIAL_BINDING + 1) readonly buffer Variants { int v[]; } variants;

Material plain_material()
{
    Material m;
    for (int i = 0; i < 4; ++i) m.transforms[i] = vec4(0.0);
    m.base_color = vec4(1.0);
    m.emissive = vec4(0.0);
    m.params = vec4(0.0, 1.0, 0.5, 0.0);
    m.flags = uvec4(0u);
    return m;
}

// material: variant row, rows per variant, material count.
Material material_of(uvec3 material, uint primitive)
{
    if (primitive >= material.y * 4u) return plain_material();
    int index = variants.v[material.x * 4u + primitive];
    if (index < 0 || uint(index) >= material.z) return plain_material();
    return materials.m[index];
}

bool texture_present(vec4 transform) { return transform.z > 0.0 || transform.w > 0.0; }
// A material's texture is one rectangle of its channel's atlas, while the model's texture
// coordinates repeat past 0..1 as its own textures did (a hangar floor tiles one texture many
// times). The coordinate is wrapped into the rectangle, whose padding holds the wrapped edges for
// the filter; the gradients are those of the unwrapped coordinate, so a tile's seam keeps the
// mip level of its neighbours.
vec4 material_texture(sampler2D atlas, vec4 transform, vec2 uv)
{
    return textureGrad(atlas, transform.xy + fract(uv) * transform.zw, dFdx(uv) * transform.zw,
                       dFdy(uv) * transform.zw);
}
