// The demo data's craft, built from primitives into OPT models: the Kestrel fighter, the Corsair
// raider and the heavier Marauder, the Mule freighter, the Warden corvette with its turrets, the
// Bastion station and the Drum container, the hyperspace buoy, the course's shuttle and Botrix, twelve rubble pieces,
// the warheads and the obstacle course's parts, each mesh with a detailed and a coarse level of detail and a panel-line
// texture of its own colours; the fighter's cockpit is a frame to look out of. Model axes: x to the right, y backwards
// (the nose points along -y), z up; one unit is one world unit.
#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "formats/file_tree.h"
#include "formats/opt_writer.h"

namespace {

struct Vec {
    float x, y, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, float k) { return {a.x * k, a.y * k, a.z * k}; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec unit(Vec a)
{
    const float l = sqrtf(dot(a, a));
    return l > 0 ? a * (1.0f / l) : Vec{0, 0, 1};
}

// A flat face of three or four corners.
struct Face {
    Vec v[4];
    int n;
};

// The faces of a closed convex primitive, each with its corners clockwise seen from outside (the
// game's winding: the outward normal is (v2 - v0) x (v1 - v0)), whatever order they were listed in.
void add_face(std::vector<Face> &out, Vec centre, std::vector<Vec> corners)
{
    Face f = {};
    f.n = (int)corners.size();
    Vec mid = {0, 0, 0};
    for (Vec c : corners) mid = mid + c * (1.0f / (float)f.n);
    const Vec outward = cross(corners[2] - corners[0], corners[1] - corners[0]);
    if (dot(outward, mid - centre) < 0)
        for (size_t i = 0; i < corners.size() / 2; ++i) std::swap(corners[i], corners[corners.size() - 1 - i]);
    for (int i = 0; i < f.n; ++i) f.v[i] = corners[(size_t)i];
    out.push_back(f);
}

// A frustum along y: its front end (smaller y) has half sizes (wf, hf), its back (wb, hb);
// `lift` raises the front end's centre, so noses can sit high or low.
void hull(std::vector<Face> &out, Vec c, float length, float wf, float hf, float wb, float hb, float lift = 0)
{
    const float yf = c.y - length / 2, yb = c.y + length / 2;
    const Vec f[4] = {{c.x - wf, yf, c.z + lift - hf},
                      {c.x + wf, yf, c.z + lift - hf},
                      {c.x + wf, yf, c.z + lift + hf},
                      {c.x - wf, yf, c.z + lift + hf}};
    const Vec b[4] = {
        {c.x - wb, yb, c.z - hb}, {c.x + wb, yb, c.z - hb}, {c.x + wb, yb, c.z + hb}, {c.x - wb, yb, c.z + hb}};
    const Vec centre = {c.x, c.y, c.z + lift / 2};
    if (wf > 0 && hf > 0) add_face(out, centre, {f[0], f[1], f[2], f[3]});
    add_face(out, centre, {b[0], b[1], b[2], b[3]});
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        if (wf > 0 && hf > 0)
            add_face(out, centre, {f[i], f[j], b[j], b[i]});
        else
            add_face(out, centre, {f[i], b[j], b[i]});
    }
}

void box(std::vector<Face> &out, Vec c, float sx, float sy, float sz)
{
    hull(out, c, sy, sx / 2, sz / 2, sx / 2, sz / 2);
}

// A cylinder of `sides` sides between two points on one axis (0 x, 1 y, 2 z).
void cylinder(std::vector<Face> &out, Vec c, int axis, float radius, float length, int sides)
{
    auto at = [&](float a, float s) {
        const float u = radius * cosf(a), v = radius * sinf(a);
        return axis == 0   ? Vec{c.x + s, c.y + u, c.z + v}
               : axis == 1 ? Vec{c.x + u, c.y + s, c.z + v}
                           : Vec{c.x + u, c.y + v, c.z + s};
    };
    std::vector<Vec> cap0, cap1;
    for (int i = 0; i < sides; ++i) {
        const float a0 = 2 * (float)M_PI * (float)i / (float)sides,
                    a1 = 2 * (float)M_PI * (float)(i + 1) / (float)sides;
        add_face(out, c, {at(a0, -length / 2), at(a1, -length / 2), at(a1, length / 2), at(a0, length / 2)});
        cap0.push_back(at(a0, -length / 2)), cap1.push_back(at(a0, length / 2));
    }
    const Vec along = axis == 0 ? Vec{1, 0, 0} : axis == 1 ? Vec{0, 1, 0} : Vec{0, 0, 1};
    const Vec e0 = c - along * (length / 2), e1 = c + along * (length / 2);
    for (int i = 0; i < sides; ++i) {
        const int j = (i + 1) % sides;
        add_face(out, c, {e0, cap0[(size_t)i], cap0[(size_t)j]});
        add_face(out, c, {e1, cap1[(size_t)i], cap1[(size_t)j]});
    }
}

struct Mesh {
    int type;                        // the mesh type of its descriptor
    std::vector<Face> faces;         // the detailed level
    std::vector<Face> glass;         // detailed faces on the model's canopy texture
    std::vector<OptHardpoint> guns;  // hardpoints
    std::vector<OptEngineGlow> glows;
    int rotary = 0;       // a turret: it turns about its up axis
    int rotary_axis = 2;  // the model axis it turns about (2 up, 1 along y)
    int explosion = 2;    // the descriptor's explosion flags: 2 it can be damaged, 1 a component
};

struct Model {
    std::vector<Mesh> meshes;
    uint32_t texture_id;
    uint16_t base, accent;  // 5-6-5 colours of the hull and of its markings
    float texel;            // world units one texture covers
    float detail_range;     // the detailed level is drawn up to this distance
};

uint16_t rgb565(int r, int g, int b) { return (uint16_t)((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)); }

// Table 8 holds the colours as authored; tables 0-7 darken and 9-15 lighten them, the layout of
// files of version 5 and up (write_model writes that version: below it the remastered view takes
// table 15 as the fully lit colour and the craft would look washed out). Entries from `self_lit`
// on are lights (windows, engine rims) and keep their colour in every table.
std::vector<uint16_t> shade_palette(const uint16_t colours[256], int self_lit = 256)
{
    std::vector<uint16_t> palette(4096);
    for (int i = 0; i < 256; ++i) {
        const int r = colours[i] >> 11, g = (colours[i] >> 6) & 31, b = colours[i] & 31, g6 = (colours[i] >> 5) & 63;
        for (int k = 0; k < 8; ++k) {
            const int rd = r * (8 + k) / 16, gd = g6 * (8 + k) / 16, bd = b * (8 + k) / 16;
            palette[(size_t)(256 * k + i)] = (uint16_t)(rd << 11 | gd << 5 | bd);
            const int rl = r + (31 - r) * k / 8, gl = g6 + (63 - g6) * k / 8, bl = b + (31 - b) * k / 8;
            palette[(size_t)(256 * (8 + k) + i)] = (uint16_t)(rl << 11 | gl << 5 | bl);
        }
        (void)g;
        if (i >= self_lit)
            for (int k = 0; k < 16; ++k) palette[(size_t)(256 * k + i)] = colours[i];
    }
    return palette;
}

uint16_t scaled(uint16_t c, float k)
{
    const int r = (int)((c >> 11) * k), g = (int)(((c >> 5) & 63) * k), b = (int)((c & 31) * k);
    return (uint16_t)((r > 31 ? 31 : r) << 11 | (g > 63 ? 63 : g) << 5 | (b > 31 ? 31 : b));
}

// 64 x 64: plates of the hull colour in slightly different shades, dark panel lines between
// them, a band of the marking colour, rivets and a few lit windows.
enum { TEX = 64 };
void texture(const Model &m, std::vector<uint8_t> *pixels, std::vector<uint16_t> *palette)
{
    uint16_t colours[256];
    for (int i = 0; i < 128; ++i) colours[i] = scaled(m.base, 0.55f + 0.45f * (float)i / 127.0f);
    for (int i = 0; i < 64; ++i) colours[128 + i] = scaled(m.accent, 0.55f + 0.45f * (float)i / 63.0f);
    for (int i = 0; i < 32; ++i) colours[192 + i] = scaled(m.base, 0.18f + 0.01f * (float)i);
    for (int i = 0; i < 32; ++i) colours[224 + i] = rgb565(200 + i, 200 + i, 140 + 2 * i);
    *palette = shade_palette(colours, 236);
    pixels->assign(TEX * TEX, 0);
    for (int y = 0; y < TEX; ++y)
        for (int x = 0; x < TEX; ++x) {
            const int px = x / 16, py = y / 16, plate = (px * 7 + py * 13 + (int)m.texture_id) % 5;
            uint8_t v = (uint8_t)(80 + plate * 9 + ((x * 3 + y * 5) % 7));
            if (y >= 40 && y < 46) v = (uint8_t)(128 + 40 + (x % 8 < 4 ? 10 : 0));     // the marking band
            if (x % 16 == 0 || y % 16 == 0) v = 200;                                   // panel lines
            if (x % 16 == 2 && y % 16 == 2) v = 195;                                   // rivets
            if (y >= 24 && y < 27 && x % 8 >= 2 && x % 8 < 5 && px % 2 == 0) v = 240;  // windows
            (*pixels)[(size_t)y * TEX + x] = v;
        }
}

// The canopy: 32 x 32, a frame of struts around clear panes whose edges fade, as an alpha plane
// (the frame opaque, the panes clear); the shipped alpha overrides make it a cut-out.
enum { CANOPY = 32 };
void canopy_texture(const Model &m, std::vector<uint8_t> *pixels, std::vector<uint8_t> *alpha,
                    std::vector<uint16_t> *palette)
{
    uint16_t colours[256];
    for (int i = 0; i < 128; ++i) colours[i] = scaled(m.base, 0.35f + 0.3f * (float)i / 127.0f);
    for (int i = 0; i < 128; ++i) colours[128 + i] = rgb565(90 + i / 2, 130 + i / 2, 170 + i / 2);
    *palette = shade_palette(colours);
    pixels->assign(CANOPY * CANOPY, 0);
    alpha->assign(CANOPY * CANOPY, 0);
    for (int y = 0; y < CANOPY; ++y)
        for (int x = 0; x < CANOPY; ++x) {
            const int dx = x % 16 < 8 ? x % 16 : 16 - x % 16, dy = y % 16 < 8 ? y % 16 : 16 - y % 16;
            const int edge = dx < dy ? dx : dy;  // texels to the nearest strut
            const size_t i = (size_t)y * CANOPY + x;
            (*pixels)[i] = (uint8_t)(edge < 2 ? 40 + x % 5 : 160 + (x + y) % 32);
            (*alpha)[i] = (uint8_t)(edge < 2 ? 255 : edge == 2 ? 140 : 0);
        }
}

void bounds_of(const std::vector<Face> &faces, Vec *lo, Vec *hi)
{
    *lo = {1e9f, 1e9f, 1e9f}, *hi = {-1e9f, -1e9f, -1e9f};
    for (const Face &f : faces)
        for (int i = 0; i < f.n; ++i) {
            lo->x = fminf(lo->x, f.v[i].x), lo->y = fminf(lo->y, f.v[i].y), lo->z = fminf(lo->z, f.v[i].z);
            hi->x = fmaxf(hi->x, f.v[i].x), hi->y = fmaxf(hi->y, f.v[i].y), hi->z = fmaxf(hi->z, f.v[i].z);
        }
}

// The mesh's faces, each with corners of its own (so every corner has its own texture
// coordinate and normal), the vertex list ending in the mesh's box corners.
struct FaceSet {
    std::vector<float> xyz, normals, uv, face_normals;
    std::vector<int32_t> quads;
};

void append_faces(FaceSet &s, const std::vector<Face> &faces, float texel, int base_vertex)
{
    for (const Face &f : faces) {
        const Vec n = unit(cross(f.v[2] - f.v[0], f.v[1] - f.v[0]));
        const float ax = fabsf(n.x), ay = fabsf(n.y), az = fabsf(n.z);
        int32_t idx[4] = {-1, -1, -1, -1};
        for (int i = 0; i < f.n; ++i) {
            const Vec p = f.v[i];
            float u, v;
            if (az >= ax && az >= ay)
                u = p.x, v = p.y;
            else if (ax >= ay)
                u = p.y, v = p.z;
            else
                u = p.x, v = p.z;
            idx[i] = base_vertex + (int32_t)(s.xyz.size() / 3);
            s.xyz.insert(s.xyz.end(), {p.x, p.y, p.z});
            s.normals.insert(s.normals.end(), {n.x, n.y, n.z});
            s.uv.insert(s.uv.end(), {u / texel, v / texel});
        }
        s.quads.insert(s.quads.end(), idx, idx + 4);
        s.face_normals.insert(s.face_normals.end(), {n.x, n.y, n.z});
    }
}

std::vector<uint8_t> write_model(const Model &m)
{
    formats::OptWriter w;
    w.version = 5;  // the version whose fully lit palette table is table 8, as shade_palette lays out
    std::vector<uint8_t> pixels;
    std::vector<uint16_t> palette;
    texture(m, &pixels, &palette);
    const std::string tex_name = "Tex" + std::to_string(m.texture_id);
    w.roots.push_back(formats::OptAddTextureWithPixels(w, tex_name, m.texture_id, TEX, TEX, pixels, palette));
    // The canopy's texture is defined where its faces first use it, inside the detailed level, so
    // the roots stay the one texture followed by the meshes.
    int canopy = -1;
    int has_glass = 0;
    for (const Mesh &mesh : m.meshes) has_glass |= !mesh.glass.empty();
    if (has_glass) {
        std::vector<uint8_t> glass_pixels, glass_alpha;
        std::vector<uint16_t> glass_palette;
        canopy_texture(m, &glass_pixels, &glass_alpha, &glass_palette);
        canopy = formats::OptAddTextureWithPixels(w, "Canopy", m.texture_id + 1000, CANOPY, CANOPY, glass_pixels,
                                                  glass_palette);
        formats::OptAddChild(
            w, canopy, formats::OptAddNode(w, OPT_NODE_TEXTURE_ALPHA, "", (int64_t)glass_alpha.size(), glass_alpha, 1));
    }
    for (size_t i = 0; i < m.meshes.size(); ++i) {
        const Mesh &mesh = m.meshes[i];
        std::vector<Face> solid = mesh.faces;
        solid.insert(solid.end(), mesh.glass.begin(), mesh.glass.end());
        Vec lo, hi;
        bounds_of(solid, &lo, &hi);
        std::vector<Face> coarse;
        box(coarse, (lo + hi) * 0.5f, hi.x - lo.x, hi.y - lo.y, hi.z - lo.z);
        FaceSet detail_set, glass_set, coarse_set;
        append_faces(detail_set, mesh.faces, m.texel, 0);
        append_faces(glass_set, mesh.glass, m.texel / 4, (int)(detail_set.xyz.size() / 3));
        append_faces(coarse_set, coarse, m.texel, (int)((detail_set.xyz.size() + glass_set.xyz.size()) / 3));
        FaceSet all = detail_set;
        for (const FaceSet *more : {&glass_set, &coarse_set}) {
            all.xyz.insert(all.xyz.end(), more->xyz.begin(), more->xyz.end());
            all.normals.insert(all.normals.end(), more->normals.begin(), more->normals.end());
            all.uv.insert(all.uv.end(), more->uv.begin(), more->uv.end());
        }
        all.xyz.insert(all.xyz.end(), {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z});
        const int group = formats::OptAddGroup(w, OPT_NODE_GROUP, "");
        formats::OptAddChild(w, group, formats::OptAddMeshVertices(w, all.xyz));
        formats::OptAddChild(w, group, formats::OptAddVertexNormals(w, all.normals));
        formats::OptAddChild(w, group, formats::OptAddTextureCoordinates(w, all.uv));
        OptMeshDescriptor d = {};
        d.mesh_type = mesh.type;
        d.explosion_flags = mesh.explosion;
        d.span[0] = hi.x - lo.x, d.span[1] = hi.y - lo.y, d.span[2] = hi.z - lo.z;
        d.centre[0] = (lo.x + hi.x) / 2, d.centre[1] = (lo.y + hi.y) / 2, d.centre[2] = (lo.z + hi.z) / 2;
        d.bounds_min[0] = lo.x, d.bounds_min[1] = lo.y, d.bounds_min[2] = lo.z;
        d.bounds_max[0] = hi.x, d.bounds_max[1] = hi.y, d.bounds_max[2] = hi.z;
        d.target_id = (int32_t)i + 1;
        d.target_point[0] = d.centre[0], d.target_point[1] = d.centre[1], d.target_point[2] = d.centre[2];
        formats::OptAddChild(w, group, formats::OptAddMeshDescriptor(w, d));
        if (mesh.rotary && mesh.rotary_axis == 1) {  // about the model's y axis, through the mesh's centre
            const OptRotationScale r = {{d.centre[0], hi.y, d.centre[2]}, {0, 32767, 0}, {0, 0, 32767}, {0, 32767, 0}};
            formats::OptAddChild(w, group, formats::OptAddRotationScale(w, r));
        } else if (mesh.rotary) {  // about the model's up axis, aiming at the nose at rest; axes of 32,767
            // The direction and up axes span the plane it turns in, as the game's own frame does
            // (direction along y, up along x, turned about z): turret tracking measures its angle
            // between them.
            const OptRotationScale r = {
                {d.centre[0], d.centre[1], lo.z}, {0, 0, 32767}, {0, -32767, 0}, {-32767, 0, 0}};
            formats::OptAddChild(w, group, formats::OptAddRotationScale(w, r));
        }
        for (const OptHardpoint &h : mesh.guns) formats::OptAddChild(w, group, formats::OptAddHardpoint(w, h));
        for (const OptEngineGlow &g : mesh.glows) formats::OptAddChild(w, group, formats::OptAddEngineGlow(w, g));
        const int lods = formats::OptAddFaceGrouping(w, {1.0f / m.detail_range, 0.0f});
        const FaceSet *levels[2] = {&detail_set, &coarse_set};
        for (const FaceSet *level : levels) {
            const int faces = formats::OptAddGroup(w, OPT_NODE_GROUP, "");
            formats::OptAddChild(w, faces, formats::OptAddReference(w, tex_name));
            formats::OptAddChild(w, faces, formats::OptAddFaceDataWithNormals(w, 4, level->quads, level->face_normals));
            if (level == &detail_set && !glass_set.quads.empty()) {
                formats::OptAddChild(w, faces, canopy);
                formats::OptAddChild(w, faces,
                                     formats::OptAddFaceDataWithNormals(w, 4, glass_set.quads, glass_set.face_normals));
            }
            formats::OptAddChild(w, lods, faces);
        }
        formats::OptAddChild(w, group, lods);
        w.roots.push_back(group);
    }
    return formats::OptWrite(w);
}

OptEngineGlow glow(Vec at, float size, uint8_t r, uint8_t g, uint8_t b)
{
    OptEngineGlow e = {};
    e.core_colour[0] = 255, e.core_colour[1] = 255, e.core_colour[2] = 255, e.core_colour[3] = 255;
    e.outer_colour[0] = b, e.outer_colour[1] = g, e.outer_colour[2] = r, e.outer_colour[3] = 255;
    e.extents[0] = e.extents[1] = size;
    e.extents[2] = size * 0.25f;  // how far the flame reaches back
    e.position[0] = at.x, e.position[1] = at.y, e.position[2] = at.z;
    // The normal points out of the nozzle, backwards along +y; then the height and width axes.
    e.axes[0][1] = 1, e.axes[1][2] = 1, e.axes[2][0] = 1;
    return e;
}

OptHardpoint gun(int type, Vec at) { return {type, at.x, at.y, at.z}; }

// A fighter of `scale` (1 the Kestrel): fuselage, canopy, two wings with a laser at each tip,
// two engines with their glows, a warhead launcher under the nose.
Model fighter(uint32_t id, float scale, uint16_t base, uint16_t accent, int swept)
{
    Model m = {{}, id, base, accent, 120 * scale, 30000};
    const float s = scale;
    Mesh body = {3, {}, {}, {}, {}};
    hull(body.faces, {0, 0, 0}, 420 * s, 18 * s, 14 * s, 46 * s, 34 * s, -4 * s);
    hull(body.glass, {0, -60 * s, 32 * s}, 120 * s, 12 * s, 6 * s, 24 * s, 14 * s);  // the canopy
    body.guns.push_back(gun(5, {0, -200 * s, -20 * s}));
    m.meshes.push_back(body);
    for (int side = -1; side <= 1; side += 2) {
        Mesh wing = {2, {}, {}, {}, {}};
        const float sweep = swept ? 60 * s : 0;
        hull(wing.faces, {side * 110 * s, 60 * s + sweep / 2, 0}, 140 * s, 150 * s / 2 * 0.6f, 5 * s, 150 * s / 2,
             7 * s);
        box(wing.faces, {side * 190 * s, 10 * s + sweep, 0}, 14 * s, 200 * s, 14 * s);  // the wing-tip cannon
        wing.guns.push_back(gun(1, {side * 190 * s, -90 * s + sweep, 0}));
        m.meshes.push_back(wing);
        Mesh engine = {6, {}, {}, {}, {}};
        cylinder(engine.faces, {side * 34 * s, 170 * s, -4 * s}, 1, 22 * s, 110 * s, 8);
        engine.glows.push_back(glow({side * 34 * s, 226 * s, -4 * s}, 20 * s, 90, 160, 255));
        m.meshes.push_back(engine);
    }
    return m;
}

Model freighter(void)
{
    Model m = {{}, 9103, rgb565(150, 140, 120), rgb565(230, 150, 40), 400, 120000};
    Mesh body = {1, {}, {}, {}, {}};
    hull(body.faces, {0, 0, 0}, 2400, 160, 140, 260, 220, 20);
    m.meshes.push_back(body);
    Mesh bridge = {7, {}, {}, {}, {}};
    hull(bridge.faces, {0, -900, 280}, 360, 90, 50, 140, 80);
    m.meshes.push_back(bridge);
    Mesh pods = {17, {}, {}, {}, {}};
    for (int k = 0; k < 3; ++k)
        for (int side = -1; side <= 1; side += 2)
            box(pods.faces, {side * 330.0f, -300.0f + 450 * k, -40}, 200, 380, 260);
    m.meshes.push_back(pods);
    Mesh engines = {6, {}, {}, {}, {}};
    for (int side = -1; side <= 1; side += 2) {
        cylinder(engines.faces, {side * 150.0f, 1300, 0}, 1, 110, 300, 10);
        engines.glows.push_back(glow({side * 150.0f, 1455, 0}, 100, 255, 170, 80));
    }
    m.meshes.push_back(engines);
    return m;
}

Model corvette(void)
{
    Model m = {{}, 9104, rgb565(120, 130, 150), rgb565(200, 40, 40), 500, 150000};
    Mesh body = {1, {}, {}, {}, {}};
    hull(body.faces, {0, 0, 0}, 4200, 60, 80, 420, 300, -40);
    hull(body.faces, {0, 600, 320}, 1600, 150, 90, 240, 120);  // the spine
    m.meshes.push_back(body);
    Mesh bridge = {7, {}, {}, {}, {}};
    hull(bridge.faces, {0, 1100, 560}, 500, 140, 80, 200, 120);
    m.meshes.push_back(bridge);
    const Vec turrets[2] = {{0, -600, 330}, {0, 1700, 330}};
    for (const Vec &t : turrets) {
        // A rotary gun turret (mesh type 21): the flight turns it towards its battery's target.
        Mesh turret = {21, {}, {}, {}, {}};
        turret.rotary = 1;
        cylinder(turret.faces, t, 2, 120, 90, 8);
        box(turret.faces, t + Vec{-40, -170, 30}, 24, 260, 24);
        box(turret.faces, t + Vec{40, -170, 30}, 24, 260, 24);
        turret.guns.push_back(gun(1, t + Vec{-40, -300, 30}));
        turret.guns.push_back(gun(1, t + Vec{40, -300, 30}));
        m.meshes.push_back(turret);
    }
    Mesh engines = {6, {}, {}, {}, {}};
    for (int k = -1; k <= 1; ++k) {
        cylinder(engines.faces, {k * 200.0f, 2200, -20}, 1, 120, 400, 10);
        engines.glows.push_back(glow({k * 200.0f, 2405, -20}, 110, 120, 180, 255));
    }
    m.meshes.push_back(engines);
    return m;
}

Model station(void)
{
    Model m = {{}, 9105, rgb565(140, 145, 150), rgb565(60, 120, 220), 1200, 400000};
    Mesh core = {1, {}, {}, {}, {}};
    cylinder(core.faces, {0, 0, 0}, 2, 1500, 3000, 12);
    m.meshes.push_back(core);
    Mesh ring = {14, {}, {}, {}, {}};
    for (int k = 0; k < 8; ++k) {
        const float a = 2 * (float)M_PI * (float)k / 8;
        box(ring.faces, {4200 * cosf(a), 4200 * sinf(a), 0}, 1800, 1800, 700);
        box(ring.faces, {2500 * cosf(a), 2500 * sinf(a), 0}, 2000 * fabsf(cosf(a)) + 300, 2000 * fabsf(sinf(a)) + 300,
            250);
    }
    m.meshes.push_back(ring);
    Mesh mast = {19, {}, {}, {}, {}};
    cylinder(mast.faces, {0, 0, 2500}, 2, 200, 2200, 6);
    m.meshes.push_back(mast);
    Mesh dish = {23, {}, {}, {}, {}};  // a rotary comm dish turning on the mast's top
    dish.rotary = 1;
    cylinder(dish.faces, {0, 0, 3700}, 2, 700, 120, 10);
    box(dish.faces, {0, 0, 3900}, 160, 160, 300);
    m.meshes.push_back(dish);
    return m;
}

Model container(void)
{
    Model m = {{}, 9106, rgb565(170, 120, 60), rgb565(240, 220, 60), 150, 20000};
    Mesh body = {17, {}, {}, {}, {}};
    box(body.faces, {0, 0, 0}, 180, 320, 180);
    for (int k = -1; k <= 1; k += 2) box(body.faces, {0, k * 120.0f, 0}, 200, 30, 200);  // end frames
    m.meshes.push_back(body);
    return m;
}

// The course's shuttle (type 50): a blunt lifter with a cargo bay and two engines.
Model shuttle(void)
{
    Model m = {{}, 9109, rgb565(200, 200, 190), rgb565(40, 160, 90), 220, 60000};
    Mesh body = {1, {}, {}, {}, {}};
    hull(body.faces, {0, 0, 0}, 900, 120, 110, 200, 160, 10);
    box(body.faces, {0, 150, -90}, 300, 380, 120);  // the cargo bay under the hull
    m.meshes.push_back(body);
    Mesh engines = {6, {}, {}, {}, {}};
    for (int side = -1; side <= 1; side += 2) {
        cylinder(engines.faces, {side * 90.0f, 480, 0}, 1, 55, 160, 8);
        engines.glows.push_back(glow({side * 90.0f, 565, 0}, 50, 120, 200, 255));
    }
    m.meshes.push_back(engines);
    return m;
}

// Botrix (type 209), the robot the advanced course's last challenges carry: a squat body with a
// head and two arms.
Model botrix(void)
{
    Model m = {{}, 9110, rgb565(200, 170, 60), rgb565(40, 60, 200), 60, 20000};
    Mesh body = {1, {}, {}, {}, {}};
    box(body.faces, {0, 0, 0}, 60, 50, 70);
    box(body.faces, {0, -10, 50}, 36, 30, 30);  // the head
    for (int side = -1; side <= 1; side += 2) box(body.faces, {side * 40.0f, 0, 5}, 14, 14, 50);
    m.meshes.push_back(body);
    return m;
}

// The hyperspace buoy (type 210): a beacon on a mast over a ring of three fins, its lamp a glow
// the pilot sees from afar.
Model buoy(void)
{
    Model m = {{}, 9111, rgb565(150, 160, 170), rgb565(240, 200, 40), 120, 20000};
    Mesh body = {1, {}, {}, {}, {}};
    cylinder(body.faces, {0, 0, 0}, 2, 18, 260, 8);
    cylinder(body.faces, {0, 0, -110}, 2, 70, 30, 12);
    for (int k = 0; k < 3; ++k) {
        const float a = 2 * (float)M_PI * (float)k / 3;
        box(body.faces, {55 * cosf(a), 55 * sinf(a), -60}, 12, 12, 90);
    }
    body.glows.push_back(glow({0, 0, 140}, 30, 255, 210, 90));
    m.meshes.push_back(body);
    return m;
}

// Rubble piece n of twelve (object types 406-417), smallest first: a scorched, slightly tapered
// block that a break-up draws in the broken hull's own texture. Across, along and up the sizes
// keep the proportions 1 : 1.4 : 0.6, so the thin pieces fit a turret and the large ones only a
// hull.
Model rubble(int n)
{
    static const float edges[12] = {40, 55, 70, 85, 100, 120, 140, 165, 190, 220, 250, 290};
    const float e = edges[n];
    Model m = {{}, 9200 + (uint32_t)n, rgb565(105, 100, 95), rgb565(60, 50, 45), 2 * e, 20000};
    Mesh chunk = {1, {}, {}, {}, {}};
    hull(chunk.faces, {0, 0, 0}, 1.4f * e, 0.35f * e, 0.22f * e, 0.5f * e, 0.3f * e, 0.05f * e * (float)(n % 3 - 1));
    m.meshes.push_back(chunk);
    return m;
}

// A warhead in flight: a round body along y with a pointed nose, four tail fins and its motor's
// glow. The four kinds differ in size and colour: the missile (size 0), the torpedo (1), the
// heavy rocket (2) and the space bomb (3), whose glow the flight collects as the bomb's own.
Model warhead(int kind)
{
    static const float lengths[4] = {60, 80, 110, 150}, radii[4] = {5, 7, 10, 16};
    static const uint16_t bases[4] = {rgb565(200, 200, 205), rgb565(150, 160, 175), rgb565(120, 120, 110),
                                      rgb565(80, 85, 90)};
    static const uint16_t accents[4] = {rgb565(220, 60, 40), rgb565(60, 120, 230), rgb565(240, 180, 40),
                                        rgb565(230, 90, 30)};
    const float l = lengths[kind], r = radii[kind];
    Model m = {{}, 9300 + (uint32_t)kind, bases[kind], accents[kind], 4 * l, 12000};
    Mesh body = {1, {}, {}, {}, {}};
    cylinder(body.faces, {0, l * 0.1f, 0}, 1, r, l * 0.8f, 6);
    hull(body.faces, {0, -l * 0.4f, 0}, l * 0.2f, 0, 0, r, r);          // the nose, pointed ahead (-y)
    box(body.faces, {0, l * 0.42f, 0}, r * 4.5f, l * 0.15f, r * 0.4f);  // the fins, across
    box(body.faces, {0, l * 0.42f, 0}, r * 0.4f, l * 0.15f, r * 4.5f);  // and up
    body.glows.push_back(glow({0, l * 0.5f + 1, 0}, r * 1.6f, 255, 200, 120));
    m.meshes.push_back(body);
    return m;
}

// The cockpit: a canopy frame around the eye (at the origin) and a dashboard below the view, so
// the space ahead stays free.
Model cockpit(void)
{
    Model m = {{}, 9107, rgb565(60, 66, 74), rgb565(90, 150, 110), 40, 1000};
    Mesh frame = {0, {}, {}, {}, {}};
    box(frame.faces, {0, -40, -26}, 120, 30, 14);  // the dashboard's top edge
    box(frame.faces, {0, -34, -44}, 130, 30, 26);  // the dashboard
    box(frame.faces, {-52, -40, 0}, 5, 6, 60);     // the canopy's side struts
    box(frame.faces, {52, -40, 0}, 5, 6, 60);
    box(frame.faces, {0, -40, 30}, 110, 6, 5);  // its top bow
    box(frame.faces, {0, -20, 36}, 6, 40, 4);   // the spine
    m.meshes.push_back(frame);
    return m;
}

// A small bracket on the part's floor: a mesh the machinery numbers past without moving it.
Mesh bracket(float x, float wide, float z)
{
    Mesh b = {1, {}, {}, {}, {}};
    box(b.faces, {x, -wide + 100, z}, 80, 60, 80);
    return b;
}

// The smelting room's machinery (the room stands level, its model y up): mesh 2, a gate frame
// at the inlet, holds turrets 3-5 and mesh 10, a frame at the outlet, turrets 6-8 (their hit
// points: shot away, the turrets behind fall silent); meshes 3-8 are turrets hanging from the
// ceiling, three over the inlet half and three over the outlet half, each turning about the
// vertical with its laser barrel pointing down off its axis; meshes 1 and 9 are brackets.
void smelting_room_machinery(Model &m, float half, float wide)
{
    m.meshes.push_back(bracket(-wide + 200, wide, 0));
    Mesh gate_in = {2, {}, {}, {}, {}};
    box(gate_in.faces, {0, wide - 150, -half + 200}, 2 * wide - 300, 120, 120);
    m.meshes.push_back(gate_in);
    for (int k = 0; k < 6; ++k) {
        const float x = (float)(k % 3 - 1) * wide / 2, z = (k < 3 ? -1.0f : 1.0f) * half / 2;
        Mesh turret = {1, {}, {}, {}, {}};
        turret.rotary = 1, turret.rotary_axis = 1;
        cylinder(turret.faces, {x, wide - 200, z}, 1, 110, 160, 8);
        box(turret.faces, {x + 80, wide - 330, z}, 30, 200, 30);  // the barrel, off the axis
        turret.guns.push_back(gun(1, {x + 80, wide - 440, z}));
        m.meshes.push_back(turret);
    }
    m.meshes.push_back(bracket(wide - 200, wide, 0));
    Mesh gate_out = {2, {}, {}, {}, {}};
    box(gate_out.faces, {0, wide - 150, half - 200}, 2 * wide - 300, 120, 120);
    m.meshes.push_back(gate_out);
}

// The centrifuge's three arms (spin meshes 3, 4 and 12, bars across the drum turning about its
// axis; extension meshes 8, 7 and 6, flaps at the arms' ends that swing out before a spin), its
// inner lining (mesh 13), which the molten blocks dropped at marker points 0, 2 and 4 meet, and
// brackets for the meshes between.
void centrifuge_machinery(Model &m, float half, float wide)
{
    const int spin_of[13] = {0, -1, -1, 0, 1, -1, -2, -2, -2, -1, -1, -1, 2};
    const int flap_of[13] = {0, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0};
    for (int n = 1; n <= 12; ++n) {
        if (spin_of[n] >= 0) {
            const float z = (float)(spin_of[n] - 1) * half / 2;
            Mesh arm = {1, {}, {}, {}, {}};
            arm.rotary = 1;
            box(arm.faces, {0, 0, z}, 2 * wide - 400, 140, 140);
            cylinder(arm.faces, {0, 0, z}, 2, 160, 200, 8);
            m.meshes.push_back(arm);
        } else if (spin_of[n] == -2) {
            const float z = (float)(flap_of[n] - 1) * half / 2;
            Mesh flap = {1, {}, {}, {}, {}};
            flap.rotary = 1, flap.rotary_axis = 1;
            box(flap.faces, {wide - 360, 0, z + 200}, 60, 400, 300);
            m.meshes.push_back(flap);
        } else {
            m.meshes.push_back(bracket((float)(n - 8) * 120, wide, half - 300));
        }
    }
    Mesh lining = {2, {}, {}, {}, {}};  // of the kind the course gives hit points, so it is solid
    const float in = wide - 160;
    box(lining.faces, {-in, 0, 0}, 30, 2 * in, 2 * half - 400);
    box(lining.faces, {in, 0, 0}, 30, 2 * in, 2 * half - 400);
    box(lining.faces, {0, -in, 0}, 2 * in, 30, 2 * half - 400);
    box(lining.faces, {0, in, 0}, 2 * in, 30, 2 * half - 400);
    box(lining.faces, {0, 0, half - 250}, 2 * in, 2 * in, 30);  // the floor the dropped blocks fall onto
    m.meshes.push_back(lining);
}

// A launcher ring's warhead pod (mesh 4, component type 12: shot away at 0 hit points) on top of
// the ring with its launchers pointing ahead; meshes 1-3 are brackets.
void launcher_pod(Model &m, float wide, int launchers)
{
    for (int k = 1; k <= 3; ++k) m.meshes.push_back(bracket((float)(k - 2) * 200, wide, 0));
    Mesh pod = {12, {}, {}, {}, {}};
    box(pod.faces, {0, wide + 120, 0}, 360, 160, 240);
    for (int k = 0; k < launchers; ++k) pod.guns.push_back(gun(8, {(float)(k - launchers / 2) * 60, wide + 120, 130}));
    m.meshes.push_back(pod);
}

// The obstacle course's parts (object types 376-405), built along the model's z axis so that a
// part's inlet (a type-25 hardpoint) lies behind and its outlet (type 32) ahead; each also has a
// side point (type 26), a centre point (type 27) and nine marker points (type 21). Rings and
// tubes are hollow frames to fly through; rooms are wide open boxes; the rest are solid lumps.
Model course_part(int type)
{
    enum { RING = 0, TUBE, ROOM, LUMP };
    const int kind = type == 380 || type == 381 || type == 389                                 ? RING
                     : (type >= 383 && type <= 387) || type == 376 || type == 377              ? TUBE
                     : type == 378 || type == 379 || type == 382 || type == 388 || type == 390 ? ROOM
                                                                                               : LUMP;
    const float half = kind == RING ? 800.0f : kind == TUBE ? 1000.0f : kind == ROOM ? 1500.0f : 120.0f;
    const float wide = kind == RING ? 600.0f : kind == TUBE ? 700.0f : kind == ROOM ? 1400.0f : 120.0f;
    const uint16_t colour = kind == RING   ? rgb565(60, 200, 230)
                            : kind == LUMP ? rgb565(120, 110, 100)
                                           : rgb565(150, 150, 160);
    Model m = {{}, 9300 + (uint32_t)(type - 376), colour, rgb565(240, 200, 40), 2 * wide, 60000};
    Mesh body = {1, {}, {}, {}, {}};
    if (kind == LUMP) {
        box(body.faces, {0, 0, 0}, 2 * wide, 2 * wide, 2 * half);
    } else {
        const float bar = kind == RING ? 80.0f : 120.0f, depth = kind == RING ? 2 * bar : 2 * half;
        box(body.faces, {-wide, 0, 0}, bar, 2 * wide, depth);
        box(body.faces, {wide, 0, 0}, bar, 2 * wide, depth);
        box(body.faces, {0, -wide, 0}, 2 * wide, bar, depth);
        box(body.faces, {0, wide, 0}, 2 * wide, bar, depth);
    }
    body.guns.push_back({25, 0, 0, -half});
    body.guns.push_back({32, 0, 0, half});
    body.guns.push_back({26, wide, 0, 0});
    body.guns.push_back({27, 0, 0, 0});
    for (int k = 0; k < 9; ++k) body.guns.push_back({21, (float)(k - 4) * wide / 5, 0, (float)(k - 4) * half / 5});
    m.meshes.push_back(body);
    if (type == 379) {
        // The compactor's four jaws (meshes 1-4), plates across the room that turn open as the
        // compactor opens and shut as it crushes.
        for (int k = 0; k < 4; ++k) {
            Mesh jaw = {1, {}, {}, {}, {}};
            jaw.rotary = 1;
            box(jaw.faces, {0, 0, (float)(k - 2) * half / 2 + half / 4}, 2 * wide - 240, 2 * wide - 240, 60);
            m.meshes.push_back(jaw);
        }
    }
    if (type == 382) smelting_room_machinery(m, half, wide);
    if (type == 388) centrifuge_machinery(m, half, wide);
    if (type == 381 || type == 389) launcher_pod(m, wide, type == 389 ? 5 : 3);
    return m;
}

// The battle station's pieces (object types 322-375), built along -y like the craft: a piece's
// connection point 0 (hardpoint type 24) lies at its back, where it meets the piece before it,
// point 1 at its front, where the next one hangs; points 2-4 are its side openings and inner
// points (the accelerator launches and frees its containers at 2 and 3, the laser chamber holds
// its power source at 4). Mount points (type 23) stand on the inner walls, where the tunnel's
// props hang by their own mount point 0. The walls are one mesh, so its box holds the bore and a
// craft flying through it counts as inside the piece. The tunnel forks at a junction (type 356):
// the way on leaves through its open right side at point 2, and the stub ahead of it (type 357)
// is shut at its front, so a craft that misses the turn meets a wall, not open space.
enum {
    STATION_TUBE = 0,
    STATION_ACCEL,
    STATION_LASER,
    STATION_FOCUS,
    STATION_CORE_ROOM,
    STATION_JUNCTION,
    STATION_END
};
Model station_piece(int kind)
{
    static const float lengths[7] = {3000, 4000, 6000, 5000, 5000, 3000, 3000};
    static const float halves[7] = {1800, 2200, 2500, 2600, 2600, 1800, 1800};
    const float length = lengths[kind], half = halves[kind], wall = 120;
    static const uint16_t colours[7] = {rgb565(120, 125, 135), rgb565(90, 110, 150), rgb565(150, 90, 80),
                                        rgb565(110, 140, 120), rgb565(140, 120, 90), rgb565(130, 120, 135),
                                        rgb565(120, 125, 135)};
    Model m = {{}, 9400 + (uint32_t)kind, colours[kind], rgb565(240, 200, 60), half, 200000};
    Mesh walls = {1, {}, {}, {}, {}};
    box(walls.faces, {-half - wall / 2, 0, 0}, wall, length, 2 * half);
    if (kind == STATION_JUNCTION)
        for (int k = -1; k <= 1; k += 2)  // the right wall's two ends beside the opening
            box(walls.faces, {half + wall / 2, k * (length / 2 - 150), 0}, wall, 300, 2 * half);
    else
        box(walls.faces, {half + wall / 2, 0, 0}, wall, length, 2 * half);
    if (kind == STATION_END) box(walls.faces, {0, -length / 2 + wall / 2, 0}, 2 * half, wall, 2 * half);
    box(walls.faces, {0, 0, -half - wall / 2}, 2 * half + 2 * wall, length, wall);
    box(walls.faces, {0, 0, half + wall / 2}, 2 * half + 2 * wall, length, wall);
    for (int k = -1; k <= 1; k += 2) box(walls.faces, {0, k * length / 4, half - wall}, 2 * half, wall, wall);  // ribs
    walls.guns = {{24, 0, length / 2, 0},
                  {24, 0, -length / 2, 0},
                  {24, half, 0, 0},
                  {24, 0, -length / 4, half},
                  {24, -half / 2, 0, -half / 2}};
    if (kind == STATION_ACCEL)
        walls.guns[2] = {24, 0, length / 2 - 300, 0}, walls.guns[3] = {24, 0, -length / 2 + 300, 0};
    for (int k = 0; k < 6; ++k) {
        const float y = length * ((float)k / 6 - 0.42f);
        walls.guns.push_back({23, 0, y, k % 2 ? -half : half});
    }
    m.meshes.push_back(walls);
    return m;
}

// A station prop, the core, the tripod gun, a lens, a container or the laser's power source: a
// block whose mount point 0 is the middle of its underside; `beam` a long thin bolt for the laser's
// beam pieces.
Model station_prop(int beam)
{
    Model m = {{},
               beam ? 9410u : 9411u,
               beam ? rgb565(120, 220, 255) : rgb565(160, 160, 150),
               beam ? rgb565(255, 255, 255) : rgb565(220, 60, 40),
               200,
               60000};
    Mesh body = {1, {}, {}, {}, {}};
    if (beam)
        box(body.faces, {0, 0, 0}, 90, 600, 90);
    else
        box(body.faces, {0, 0, 120}, 240, 240, 240);
    body.guns = {{23, 0, 0, 0}, {23, 0, -120, 120}};
    m.meshes.push_back(body);
    return m;
}

// The carrier hangar (type 308), as its props and shots place themselves: a floor 879 below the
// model's origin (the definition's floor offset), open at both ends along y, with walls, a roof
// and the rail the roof crane runs on; landing marks on the floor at the craft's and the
// shuttle's pads.
Model carrier_hangar(void)
{
    Model m = {{}, 9500, rgb565(96, 104, 118), rgb565(230, 190, 40), 600, 400000};
    const float floor = -879, roof = 60, half_x = 3900, half_y = 2600;
    Mesh deck = {1, {}, {}, {}, {}};
    box(deck.faces, {0, 0, floor - 30}, 2 * half_x, 2 * half_y, 60);
    box(deck.faces, {0, -800, floor + 2}, 520, 520, 4);    // the craft's pad
    box(deck.faces, {1127, 959, floor + 2}, 600, 600, 4);  // the shuttle's pad
    m.meshes.push_back(deck);
    Mesh walls = {1, {}, {}, {}, {}};
    for (int side = -1; side <= 1; side += 2)
        box(walls.faces, {side * (half_x + 40), 0, (floor + roof) / 2}, 80, 2 * half_y, roof - floor);
    box(walls.faces, {0, 0, roof + 30}, 2 * half_x + 160, 2 * half_y, 60);
    for (int k = -2; k <= 2; ++k) box(walls.faces, {0, k * 1000.0f, roof - 40}, 2 * half_x, 80, 80);  // roof beams
    m.meshes.push_back(walls);
    Mesh rail = {19, {}, {}, {}, {}};
    box(rail.faces, {0, 786, roof - 110}, 2 * half_x, 60, 40);
    m.meshes.push_back(rail);
    return m;
}

// A walking robot: a body on two legs with a head; `swinging` the mesh that swings (an arm, mesh
// 3) or, for the second robot, a turning head (mesh 1) and stepping legs (mesh 2).
Model walking_robot(uint32_t id, int second)
{
    Model m = {{}, id, second ? rgb565(200, 120, 40) : rgb565(60, 150, 200), rgb565(230, 230, 230), 80, 20000};
    Mesh body = {1, {}, {}, {}, {}};
    box(body.faces, {0, 0, 10}, 60, 40, 70);
    m.meshes.push_back(body);
    Mesh head = {1, {}, {}, {}, {}};
    head.rotary = 1;
    box(head.faces, {0, -6, 62}, 34, 30, 26);
    m.meshes.push_back(head);
    Mesh legs = {1, {}, {}, {}, {}};
    legs.rotary = 1;
    for (int side = -1; side <= 1; side += 2) box(legs.faces, {side * 18.0f, 0, -50}, 14, 16, 50);
    m.meshes.push_back(legs);
    Mesh arm = {1, {}, {}, {}, {}};
    arm.rotary = 1;
    arm.rotary_axis = 1;
    box(arm.faces, {40, -10, 20}, 14, 14, 60);
    m.meshes.push_back(arm);
    return m;
}

// The robot that turns on its spot (type 309): a pedestal and a turning arm (mesh 0).
Model turning_robot(void)
{
    Model m = {{}, 9503, rgb565(180, 180, 60), rgb565(60, 60, 60), 120, 30000};
    Mesh arm = {1, {}, {}, {}, {}};
    arm.rotary = 1;
    cylinder(arm.faces, {0, 0, 40}, 2, 40, 40, 8);
    box(arm.faces, {0, -90, 50}, 24, 160, 20);
    m.meshes.push_back(arm);
    Mesh base = {1, {}, {}, {}, {}};
    cylinder(base.faces, {0, 0, -20}, 2, 60, 80, 8);
    m.meshes.push_back(base);
    return m;
}

// The roof crane (type 316): a bridge across the rail with a hoist and its hook below.
Model roof_crane(void)
{
    Model m = {{}, 9504, rgb565(220, 170, 30), rgb565(40, 40, 40), 300, 60000};
    Mesh bridge = {1, {}, {}, {}, {}};
    box(bridge.faces, {0, 0, 40}, 240, 900, 60);
    box(bridge.faces, {0, 0, -40}, 120, 120, 120);  // the hoist
    box(bridge.faces, {0, 0, -200}, 12, 12, 200);   // its cable
    box(bridge.faces, {0, 0, -310}, 70, 40, 30);    // the hook
    m.meshes.push_back(bridge);
    return m;
}

// Floor props: a block of the size and colours given, with a lighter top.
Model floor_prop(uint32_t id, float sx, float sy, float sz, uint16_t base, uint16_t accent)
{
    Model m = {{}, id, base, accent, sx > sy ? sx : sy, 20000};
    Mesh body = {1, {}, {}, {}, {}};
    box(body.faces, {0, 0, 0}, sx, sy, sz * 0.8f);
    box(body.faces, {0, 0, sz * 0.45f}, sx * 0.8f, sy * 0.8f, sz * 0.1f);
    m.meshes.push_back(body);
    return m;
}

// Models written into FlightModels under their file names.
struct ModelFile {
    const char *name;
    Model model;
};
int write_model_files(const std::string &root, const ModelFile *files, size_t count)
{
    int ok = 1;
    for (size_t i = 0; i < count; i++)
        ok &= formats::WriteFile(root, std::string("FLIGHTMODELS/") + files[i].name, write_model(files[i].model));
    return ok;
}

// The reactor core (type 323): a pedestal (mesh 0), the shell (mesh 1) whose fall lays bare the
// critical part above it (mesh 2), which a heavy warhead must destroy to bring the station down.
// Connection point 0 is where it stands on the core room's point, point 1 its heart, where the
// explosions start; mount points 0-3 stand around it for the assault group's waypoints.
Model station_core(void)
{
    Model m = {{}, 9412, rgb565(170, 150, 110), rgb565(255, 120, 40), 600, 200000};
    // The shell and the heart are components of mesh type 9, 16 hit points: a warhead each.
    Mesh pedestal = {1, {}, {}, {}, {}}, shell = {9, {}, {}, {}, {}}, heart = {9, {}, {}, {}, {}};
    shell.explosion = heart.explosion = 3;
    box(pedestal.faces, {0, 0, -700}, 500, 500, 600);
    box(shell.faces, {0, 0, 0}, 1100, 1100, 800);
    box(heart.faces, {0, 0, 650}, 500, 500, 500);
    pedestal.guns = {{24, 0, 0, 0}, {24, 0, 0, 300}};
    for (int k = 0; k < 4; ++k)
        pedestal.guns.push_back({23,
                                 k == 0   ? 2000.0f
                                 : k == 1 ? -2000.0f
                                          : 0.0f,
                                 k == 2   ? 2000.0f
                                 : k == 3 ? -2000.0f
                                          : 0.0f,
                                 0});
    m.meshes = {pedestal, shell, heart};
    return m;
}

// The course parts' model files by object type, 376 first.
const char *const k_courseModelFiles[30] = {
    "CHUTEMOUTH.OPT", "CHUTETUNNEL.OPT",  "SALVAGEROOM.OPT",   "COMPACTOR.OPT",  "ACCELRING.OPT",
    "ACCELRING2.OPT", "SMELTINGROOM.OPT", "SR_TUBENOBEND.OPT", "SR_TUBEUP.OPT",  "SR_TUBEDOWN.OPT",
    "SR_TUBELH.OPT",  "SR_TUBERH.OPT",    "CENTRIFUGE.OPT",    "ACCELRING3.OPT", "CONTAINERGRANDEPG.OPT",
    "ASTEROID01.OPT", "ASTEROID02.OPT",   "ASTEROID03.OPT",    "JUNK01.OPT",     "JUNK02.OPT",
    "JUNK03.OPT",     "JUNK04.OPT",       "JUNK05.OPT",        "JUNK06.OPT",     "JUNK07.OPT",
    "JUNK08.OPT",     "JUNK09.OPT",       "JUNK10.OPT",        "JUNKBLOCK.OPT",  "MOLTENBLOCK.OPT",
};

// The Kestrel's warhead launcher pair: two launchers (hardpoint type 8) under the fuselage either
// side of the nose gun, the craft's racks 3 and 4 after its three lasers.
Model with_launcher_pair(Model m)
{
    for (int side = -1; side <= 1; side += 2) m.meshes[0].guns.push_back(gun(8, {side * 24.0f, -150, -22}));
    return m;
}

}  // namespace

int OptDemo_Write(const std::string &root)
{
    const Model kestrel = with_launcher_pair(fighter(9101, 1.0f, rgb565(190, 195, 205), rgb565(40, 110, 220), 0));
    const Model corsair = fighter(9102, 0.95f, rgb565(110, 90, 80), rgb565(200, 50, 30), 1);
    const Model marauder = fighter(9108, 1.5f, rgb565(90, 80, 70), rgb565(220, 120, 20), 1);
    const ModelFile files[] = {
        {"DEMOFIGHTER.OPT", kestrel},
        {"DEMOFIGHTEREXTERIOR.OPT", kestrel},
        {"CORSAIR.OPT", corsair},
        {"MARAUDER.OPT", marauder},
        {"MULE.OPT", freighter()},
        {"WARDEN.OPT", corvette()},
        {"BASTION.OPT", station()},
        {"DRUM.OPT", container()},
        {"SHUTTLE.OPT", shuttle()},
        {"BOTRIX.OPT", botrix()},
        {"BUOY.OPT", buoy()},
        {"DEMOFIGHTERCOCKPIT.OPT", cockpit()},
        {"COMBATSIMCOCKPIT.OPT", cockpit()},
    };
    int ok = write_model_files(root, files, sizeof files / sizeof files[0]);
    // A small untextured prop, as some test fixtures load it.
    ok &= formats::WriteFile(root, "FLIGHTMODELS/DEMOPROP.OPT", formats::OptWrite(formats::OptSampleModel(1, 0, 0, 0)));
    ok &= formats::WriteFile(root, "FLIGHTMODELS/DEMOSTATION.OPT", write_model(station()));
    for (int n = 0; n < 12; ++n) {
        char name[40];
        snprintf(name, sizeof name, "FLIGHTMODELS/RUBBLE%02d.OPT", n + 1);
        ok &= formats::WriteFile(root, name, write_model(rubble(n)));
    }
    // The station's pieces, lines 12-20 of the Equipment0 list.
    const char *const pieces[7] = {"STATIONTUBE.OPT",     "STATIONACCEL.OPT",    "STATIONLASER.OPT", "STATIONFOCUS.OPT",
                                   "STATIONCOREROOM.OPT", "STATIONJUNCTION.OPT", "STATIONEND.OPT"};
    for (int k = 0; k < 7; ++k)
        ok &= formats::WriteFile(root, std::string("FLIGHTMODELS/") + pieces[k], write_model(station_piece(k)));
    ok &= formats::WriteFile(root, "FLIGHTMODELS/STATIONPROP.OPT", write_model(station_prop(0)));
    ok &= formats::WriteFile(root, "FLIGHTMODELS/STATIONBEAM.OPT", write_model(station_prop(1)));
    ok &= formats::WriteFile(root, "FLIGHTMODELS/STATIONCORE.OPT", write_model(station_core()));
    for (int t = 376; t <= 405; ++t)
        ok &= formats::WriteFile(root, std::string("FLIGHTMODELS/") + k_courseModelFiles[t - 376],
                                 write_model(course_part(t)));
    // The warheads, lines 22-25 of the Equipment0 list.
    const char *const warheads[4] = {"MISSILE.OPT", "TORPEDO.OPT", "ROCKET.OPT", "SPACEBOMB.OPT"};
    for (int k = 0; k < 4; ++k)
        ok &= formats::WriteFile(root, std::string("FLIGHTMODELS/") + warheads[k], write_model(warhead(k)));
    return ok;
}

int OptDemo_WriteHangarProps(const std::string &root)
{
    const ModelFile files[] = {
        {"ROBOTARM.OPT", turning_robot()},
        {"TOOLRACK.OPT", floor_prop(9505, 160, 60, 180, rgb565(120, 60, 50), rgb565(200, 200, 200))},
        {"WALKER.OPT", walking_robot(9501, 0)},
        {"WALKER2.OPT", walking_robot(9502, 1)},
        {"BEACON.OPT", floor_prop(9506, 40, 40, 90, rgb565(230, 60, 40), rgb565(250, 250, 120))},
        {"BEACON2.OPT", floor_prop(9507, 40, 40, 90, rgb565(60, 200, 80), rgb565(250, 250, 120))},
        {"CART.OPT", floor_prop(9508, 140, 240, 80, rgb565(90, 100, 90), rgb565(230, 190, 40))},
        {"CRANE.OPT", roof_crane()},
        {"FUELTANK.OPT", floor_prop(9509, 220, 220, 260, rgb565(170, 60, 50), rgb565(230, 230, 230))},
        {"LADDER.OPT", floor_prop(9510, 80, 40, 300, rgb565(150, 150, 150), rgb565(230, 190, 40))},
        {"CONSOLE.OPT", floor_prop(9511, 120, 60, 110, rgb565(50, 60, 80), rgb565(60, 200, 230))},
    };
    return write_model_files(root, files, sizeof files / sizeof files[0]);
}

int OptDemo_WriteCarrierHangar(const std::string &root)
{
    return formats::WriteFile(root, "FLIGHTMODELS/HANGAR.OPT", write_model(carrier_hangar()));
}
