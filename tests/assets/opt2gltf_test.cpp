/*
 * Builds small OPT models in memory, converts them to glTF documents and compares the result with
 * values worked out by hand. Most tests take one path: nodes go into an OptWriter, Load turns them
 * into a reader model, Convert builds the document, and Data exposes its cgltf tree. The pointers
 * taken from that tree belong to the document, so its DocumentPtr has to outlive them. Later tests
 * write the document to disk, read it back, and pass both forms through the texture cook into a
 * flight model. The last one runs the command-line tools as separate processes and checks their
 * exit codes, messages and files.
 */
#include "assets/opt2gltf.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stb_image.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "assets/flight_model.h"
#include "assets/gltf_cook.h"
#include "assets/ktx2.h"
#include "assets/opt_models.h"
#include "formats/opt_writer.h"
#include "support/test_support.h"

namespace {

using formats::OptAddChild;
using formats::OptAddFaceData;
using formats::OptAddFaceDataWithNormals;
using formats::OptAddFaceGrouping;
using formats::OptAddGroup;
using formats::OptAddMeshVertices;
using formats::OptAddReference;
using formats::OptAddTextureCoordinates;
using formats::OptAddVertexNormals;
using formats::OptWriter;
using opt_test::AddTexture;
using opt_test::Load;
using opt_test::ModelPtr;
using opt_test::Ramp;
using opt_test::ShadedPalette;

// Lets unique_ptr release a document through OptGltf_Free, so a test that returns early from a
// failed ASSERT still frees it.
struct DocumentDeleter {
    void operator()(OptGltf *d) const { OptGltf_Free(d); }
};
using DocumentPtr = std::unique_ptr<OptGltf, DocumentDeleter>;

// Checks the output contract on each conversion: the return value and the out pointer must agree.
// A failed build comes back as an empty pointer, with its reason in message if the caller asked
// for it.
DocumentPtr Convert(const OptReaderModel *model, const OptGltfOptions *options, std::string *message = nullptr,
                    const char *name = "ship")
{
    // Filled beforehand so that a build that leaves the text alone shows up: the alpha cases
    // expect an empty message on success.
    char text[OPT_GLTF_MESSAGE_SIZE] = "untouched";
    OptGltf *out = (OptGltf *)&text;  // must be cleared on failure
    // The start value of out is not null, so a build that fails without clearing it breaks the
    // comparison below.
    bool ok = OptGltf_BuildMemory(model, name, options, &out, text);
    EXPECT_EQ(ok, out != nullptr);
    if (message) *message = text;
    return DocumentPtr(out);
}

// One mesh whose single LOD holds the given children, over 8 vertices of a 4 x 4 square and a
// copy of it one unit up, with matching texture coordinates.
int AddMesh(OptWriter &w, const std::vector<int> &lod_children, int lods_count = 1)
{
    // Returns the mesh node so that callers can hang more children on it afterwards, such as
    // vertex normals.
    int mesh = OptAddGroup(w, OPT_NODE_GROUP, "");
    OptAddChild(w, mesh,
                OptAddMeshVertices(w, {0, 0, 0, 4, 0, 0, 4, 4, 0, 0, 4, 0, 0, 0, 1, 4, 0, 1, 4, 4, 1, 0, 4, 1}));
    OptAddChild(w, mesh, OptAddTextureCoordinates(w, {0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1}));
    std::vector<float> distances;
    // Distances fall with the index: a count of 3 gives 100, 50 and 33.3.
    for (int i = 0; i < lods_count; ++i) distances.push_back(100.0f / (float)(i + 1));
    int lods = OptAddFaceGrouping(w, distances);
    int lod = OptAddGroup(w, OPT_NODE_GROUP, "");
    // Child order matters: a texture reference applies to the face data that comes after it, so
    // callers list the reference first.
    for (int child : lod_children) OptAddChild(w, lod, child);
    OptAddChild(w, lods, lod);
    OptAddChild(w, mesh, lods);
    // The order of the mesh roots sets the mesh index, which later appears in names such as
    // Mesh01.
    w.roots.push_back(mesh);
    return mesh;
}

// No alpha overrides, no emissive images and a negative smoothing angle, which lets the model's
// own vertex normals through. The one-ulp sharing test depends on that last point.
const OptGltfOptions kPlain = {-1.0f, 0, 0, nullptr, 0};

// The tree stays the property of the document and must not go to cgltf_free. After a DocumentPtr
// is assigned again, call this again, since the old tree went with the old document.
cgltf_data *Data(const DocumentPtr &d) { return OptGltf_Data(d.get()); }

// Three textures, of which only "b" has self-lit colours in use. The base images come first in
// texture order and the emissive one is appended, so texture i, image i and material i match for 0
// to 2.
TEST(OptGltf, ImagesMaterialsAndSelfLitTextures)
{
    OptWriter w;
    std::vector<uint16_t> lit = ShadedPalette();
    // RGB565 with red 31, green 40 and blue 4; the expected bytes further down are widened from
    // these three values.
    const uint16_t glow = (uint16_t)(31 << 11 | 40 << 5 | 4);
    // A colour that is the same in all 16 shade rows does not react to light, which is what marks
    // indices 200 and 201 as self-lit.
    for (int row = 0; row < 16; ++row) lit[row * 256 + 200] = lit[row * 256 + 201] = glow;
    lit[8 * 256 + 201] = (uint16_t)(glow + (1 << 5));  // one green step apart is still self-lit
    std::vector<uint8_t> pixels = Ramp(16);
    // Texels 5 and 9 are the only ones that use the lit indices, so the emissive image may have
    // colour at just these two places.
    pixels[5] = 200;
    pixels[9] = 201;
    w.roots.push_back(AddTexture(w, "a", 4, 4, Ramp(16), ShadedPalette()));
    w.roots.push_back(AddTexture(w, "b", 4, 4, pixels, lit));
    // The ramp starts at 30 here, so this texture's indices differ from those of "a".
    w.roots.push_back(AddTexture(w, "c", 4, 4, Ramp(16, 30), ShadedPalette()));
    // The faces refer to the second texture, which is why the primitive is expected to use
    // material 1.
    AddMesh(w, {OptAddReference(w, "b"), OptAddFaceData(w, 4, {0, 1, 2, 3})});
    ModelPtr model = Load(w);
    ASSERT_TRUE(model);
    const OptGltfOptions options = {-1.0f, 1, 1, nullptr, 0};
    DocumentPtr doc = Convert(model.get(), &options);
    ASSERT_TRUE(doc);
    cgltf_data *d = Data(doc);
    const char *image_names[] = {"Tex00", "Tex01", "Tex02", "Tex01_emissive"};
    const char *uris[] = {"textures/ship_Tex00.png", "textures/ship_Tex01.png", "textures/ship_Tex02.png",
                          "textures/ship_Tex01_emissive.png"};
    ASSERT_EQ(d->images_count, 4u);
    ASSERT_EQ(d->textures_count, 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_STREQ(d->images[i].name, image_names[i]);
        EXPECT_STREQ(d->images[i].uri, uris[i]);
        EXPECT_STREQ(d->images[i].mime_type, "image/png");
        EXPECT_EQ(d->textures[i].image, &d->images[i]);
        EXPECT_EQ(d->textures[i].sampler->min_filter, 9987);
    }
    // Three texture materials and one untextured material behind them, so adding the latter does
    // not shift the texture indices.
    ASSERT_EQ(d->materials_count, 4u);
    EXPECT_STREQ(d->materials[1].name, "Mat_Tex01");
    EXPECT_STREQ(d->materials[3].name, "Mat_Untextured");
    EXPECT_FLOAT_EQ(d->materials[3].pbr_metallic_roughness.base_color_factor[0], 0.6f);
    EXPECT_EQ(d->materials[1].emissive_texture.texture, &d->textures[3]);
    // The extras are compared as raw JSON text, so a change in spacing or key order fails here as
    // well.
    EXPECT_STREQ(d->materials[1].extras.data, "{\"kelvoEmissiveMode\":\"legacy_srgb_srcalpha\"}");
    EXPECT_EQ(d->materials[0].emissive_texture.texture, nullptr);
    EXPECT_EQ(d->meshes[0].primitives[0].material, &d->materials[1]);

    // Base colour from row 15, widened by bit replication; emissive only where lit.
    OptGltfImageView base, emissive;
    ASSERT_TRUE(OptGltf_ImageView(doc.get(), &d->images[1], &base));
    ASSERT_TRUE(OptGltf_ImageView(doc.get(), &d->images[3], &emissive));
    EXPECT_EQ(base.width, 4u);
    // Ramp puts index 7 at texel 7, the last one of the second row. A vertical flip would bring
    // index 11 there, so this also checks that the row order is kept.
    const uint16_t c7 = lit[15 * 256 + 7];
    // Splits the 565 value into its fields. The expected bytes repeat the top bits at the bottom,
    // so 31 becomes 255 and 0 stays 0.
    const uint8_t r5 = c7 >> 11, g6 = (c7 >> 5) & 63, b5 = c7 & 31;
    EXPECT_EQ(base.pixels[7 * 4 + 0], (uint8_t)(r5 << 3 | r5 >> 2));
    EXPECT_EQ(base.pixels[7 * 4 + 1], (uint8_t)(g6 << 2 | g6 >> 4));
    EXPECT_EQ(base.pixels[7 * 4 + 2], (uint8_t)(b5 << 3 | b5 >> 2));
    EXPECT_EQ(base.pixels[7 * 4 + 3], 255);
    // Green 40 widens to 160 | 2 = 162 and blue 4 to 32 | 1 = 33. Texel 9 uses index 201, whose
    // row 8 holds green 41, so the expected 40 also shows that the colour does not come from row
    // 8.
    const uint8_t glow_rgba[4] = {255, (uint8_t)(40 << 2 | 40 >> 4), (uint8_t)(4 << 3 | 4 >> 2), 255};
    // Unlit texels must be zero in all four channels, alpha included.
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 4; ++k) ASSERT_EQ(emissive.pixels[i * 4 + k], i == 5 || i == 9 ? glow_rgba[k] : 0) << i;
    // A null image is refused with false instead of being looked up.
    EXPECT_FALSE(OptGltf_ImageView(doc.get(), nullptr, &base));

    // Without the emissive flag there are only the base images.
    DocumentPtr plain = Convert(model.get(), &kPlain);
    // Three textures and no appended emissive image make three.
    ASSERT_TRUE(plain);
    EXPECT_EQ(Data(plain)->images_count, 3u);
}

// Covers the palette rule used for version 5, where a colour counts as self-lit although its later
// rows differ, and where the emissive and base colours come from different rows.
TEST(OptGltf, NewerPalettesFindSelfLitColoursByTheirShadeRows)
{
    // Version 5: index 50 keeps its colour over rows 0 to 6 and takes its emissive colour from
    // row 10; base colours come from row 8. A name starting with "_" has no emissive image.
    OptWriter w;
    w.version = 5;
    std::vector<uint16_t> palette = ShadedPalette();
    // The two colours share no channel value, so reading the emissive colour from a row between 0
    // and 6 could not pass by accident.
    const uint16_t steady = (uint16_t)(20 << 11 | 30 << 5 | 10), row10 = (uint16_t)(5 << 11 | 50 << 5 | 25);
    for (int row = 0; row <= 6; ++row) palette[row * 256 + 50] = steady;
    palette[10 * 256 + 50] = row10;
    std::vector<uint8_t> pixels = Ramp(16, 40);  // indices 40..55
    w.roots.push_back(AddTexture(w, "panel", 4, 4, pixels, palette));
    // Same pixels and palette as "panel", so the name alone explains the missing emissive image.
    w.roots.push_back(AddTexture(w, "_panel", 4, 4, pixels, palette));
    AddMesh(w, {OptAddReference(w, "panel"), OptAddFaceData(w, 4, {0, 1, 2, 3})});
    ModelPtr model = Load(w);
    ASSERT_TRUE(model);
    const OptGltfOptions options = {-1.0f, 1, 1, nullptr, 0};
    DocumentPtr doc = Convert(model.get(), &options);
    ASSERT_TRUE(doc);
    cgltf_data *d = Data(doc);
    // Two base images and one emissive image, which therefore has index 2.
    ASSERT_EQ(d->images_count, 3u);
    EXPECT_STREQ(d->images[2].name, "Tex00_emissive");
    EXPECT_EQ(d->materials[1].emissive_texture.texture, nullptr);
    OptGltfImageView base, emissive;
    ASSERT_TRUE(OptGltf_ImageView(doc.get(), &d->images[0], &base));
    ASSERT_TRUE(OptGltf_ImageView(doc.get(), &d->images[2], &emissive));
    // The ramp starts at 40, so texel 1 holds index 41, an ordinary shaded colour. Its red channel
    // is enough to tell which row was read.
    const uint16_t lit8 = palette[8 * 256 + 41];
    EXPECT_EQ(base.pixels[1 * 4], (uint8_t)((lit8 >> 11) << 3 | (lit8 >> 11) >> 2));
    // Row 10 holds 5, 50 and 25, which widen to 41, 203 and 206.
    const uint8_t expected[4] = {5 << 3 | 5 >> 2, 50 << 2 | 50 >> 4, 25 << 3 | 25 >> 2, 255};
    // Index 50 sits at texel 10, because 40 + 10 = 50; the other 15 texels stay zero.
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 4; ++k) ASSERT_EQ(emissive.pixels[i * 4 + k], i == 10 ? expected[k] : 0) << i;
}

// Checks the classification of a bare alpha plane first, then how caller overrides change or fail
// a conversion of the ship.
TEST(OptGltf, AlphaClassesAndOverrides)
{
    // The first two rows sit on either side of a 90% share of clear plus full texels: 990 of 1100
    // is exactly 90% and still a mask, 990 of 1101 is just below and blends. The "no full" row
    // shows that many clear texels are not enough for a mask without a full one.
    struct Plane {
        const char *what;
        size_t clear, full, others;
        int32_t mode;
    } planes[] = {
        {"900/90/110", 900, 90, 110, OPT_GLTF_ALPHA_MASK}, {"900/90/111", 900, 90, 111, OPT_GLTF_ALPHA_BLEND},
        {"all clear", 64, 0, 0, OPT_GLTF_ALPHA_BLEND},     {"all full", 0, 64, 0, OPT_GLTF_ALPHA_OPAQUE},
        {"no full", 60, 0, 1, OPT_GLTF_ALPHA_BLEND},       {"partial only", 0, 0, 5, OPT_GLTF_ALPHA_BLEND},
    };
    for (const Plane &p : planes) {
        std::vector<uint8_t> alpha(p.clear, 0);
        alpha.insert(alpha.end(), p.full, 255);
        // The value 128 stands for partial alpha, being neither 0 nor 255.
        alpha.insert(alpha.end(), p.others, 128);
        EXPECT_EQ(OptGltf_ClassifyAlpha(alpha.data(), alpha.size()), p.mode) << p.what;
    }
    // A missing plane counts as opaque even when the count is not zero.
    EXPECT_EQ(OptGltf_ClassifyAlpha(nullptr, 5), OPT_GLTF_ALPHA_OPAQUE);

    // The ship's "hull" (index 0) has 40 clear and 216 full texels: a mask; "glass" has no plane.
    ModelPtr model = Load(opt_test::Ship());
    ASSERT_TRUE(model);
    // One override set and what it should lead to. Rows that expect an error stop after the
    // message, and the defaults fill the remaining fields, which are not compared in that case.
    struct Case {
        const char *what;
        // Each record names a texture by its own name or by its slot, such as Tex00, in any letter
        // case. Then come the mode (0 opaque, 1 mask, 2 blend) and the cutoff.
        std::vector<KelvoOptAlphaOverride> overrides;
        // Passes a null array together with the real count, to check that the pair is rejected
        // before a record is read.
        bool null_records;
        std::string message;  // empty: succeeds
        cgltf_alpha_mode hull = cgltf_alpha_mode_opaque, glass = cgltf_alpha_mode_opaque;
        // A mask without an override gets 0.5, and a blended material is expected to report 0.
        float hull_cutoff = 0;
        // An override that matches no texture is not an error: the conversion succeeds and logs
        // one warning.
        int unused_warnings = 0;
    } cases[] = {
        {"none", {}, false, "", cgltf_alpha_mode_mask, cgltf_alpha_mode_opaque, 0.5f, 0},
        {"by slot, any case",
         {{"tEx00", 1, 0.25f}},
         false,
         "",
         cgltf_alpha_mode_mask,
         cgltf_alpha_mode_opaque,
         0.25f,
         0},
        {"blend by name", {{"HULL", 2, 0.0f}}, false, "", cgltf_alpha_mode_blend, cgltf_alpha_mode_opaque, 0, 0},
        {"glass forced opaque",
         {{"glass", 0, 0.0f}},
         false,
         "",
         cgltf_alpha_mode_mask,
         cgltf_alpha_mode_opaque,
         0.5f,
         0},
        {"unused", {{"cockpit", 1, 0.5f}}, false, "", cgltf_alpha_mode_mask, cgltf_alpha_mode_opaque, 0.5f, 1},
        {"name and slot",
         {{"hull", 1, 0.5f}, {"TEX00", 2, 0.5f}},
         false,
         "multiple alpha overrides resolve to texture 'hull'"},
        {"no plane", {{"glass", 1, 0.5f}}, false, "invalid alpha override for texture 'glass'"},
        {"duplicate", {{"hull", 1, 0.5f}, {"Hull", 1, 0.5f}}, false, "duplicate alpha override 'Hull'"},
        {"empty name", {{"glass", 0, 0}, {"", 1, 0.5f}}, false, "invalid alpha override 1"},
        {"mode 3", {{"hull", 3, 0.5f}}, false, "invalid alpha override 0"},
        {"cutoff above 1", {{"hull", 1, 1.5f}}, false, "invalid alpha override 0"},
        {"cutoff NaN", {{"hull", 1, NAN}}, false, "invalid alpha override 0"},
        {"count without records", {{"hull", 1, 0.5f}}, true, "alpha override count has no records"},
    };
    // The error rows separate two kinds of clash: "hull" with "Hull" repeats one key, while "hull"
    // with "TEX00" are two keys that lead to the same texture. Both must fail, each with its own
    // message.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Created anew for each case, so the count below covers one conversion only.
        velmora_test::LogCapture log;
        OptGltfOptions o = {-1.0f, 1, 0, c.null_records ? nullptr : c.overrides.data(), c.overrides.size()};
        std::string message;
        DocumentPtr doc = Convert(model.get(), &o, &message);
        EXPECT_EQ(message, c.message);
        // Tested before the early continue, so a failing case must not log the warning either.
        EXPECT_EQ(log.Count("ship: unused alpha override 'cockpit'"), c.unused_warnings);
        if (!c.message.empty()) {
            EXPECT_FALSE(doc);
            continue;
        }
        ASSERT_TRUE(doc);
        // Materials follow texture order: 0 is "hull", 1 is "glass".
        const cgltf_material *m = Data(doc)->materials;
        EXPECT_EQ(m[0].alpha_mode, c.hull);
        EXPECT_FLOAT_EQ(m[0].alpha_cutoff, c.hull_cutoff);
        EXPECT_EQ(m[1].alpha_mode, c.glass);
    }
}

// Six textures under a switch are cut to four variants, while a switch of two keeps both. Faces
// outside the switch must stay free of variant mappings.
TEST(OptGltf, SwitchedTexturesBecomeUpToFourVariants)
{
    OptWriter w;
    int sw = OptAddGroup(w, OPT_NODE_SWITCH, "");
    for (int t = 0; t < 6; ++t)
        OptAddChild(w, sw, AddTexture(w, "skin" + std::to_string(t), 2, 2, Ramp(4), ShadedPalette()));
    // The reference to skin1 between the two face groups ends the effect of the switch, so the
    // second group has one fixed texture.
    AddMesh(w,
            {sw, OptAddFaceData(w, 4, {0, 1, 2, 3}), OptAddReference(w, "skin1"), OptAddFaceData(w, 4, {4, 5, 6, 7})});
    ModelPtr model = Load(w);
    ASSERT_TRUE(model);
    DocumentPtr doc = Convert(model.get(), &kPlain);
    ASSERT_TRUE(doc);
    cgltf_data *d = Data(doc);
    ASSERT_EQ(d->variants_count, 4u);
    EXPECT_STREQ(d->variants[3].name, "Variant3");
    // The variants extension is listed here because a primitive uses it; the flight-model
    // extension is listed too.
    ASSERT_EQ(d->extensions_used_count, 2u);
    EXPECT_STREQ(d->extensions_used[0], "KELVO_flight_model");
    EXPECT_STREQ(d->extensions_used[1], "KHR_materials_variants");
    ASSERT_EQ(d->meshes_count, 1u);
    ASSERT_EQ(d->meshes[0].primitives_count, 2u);
    const cgltf_primitive &switched = d->meshes[0].primitives[0];
    // The plain material is that of variant 0, so a viewer that ignores variants shows the first
    // texture.
    EXPECT_EQ(switched.material, &d->materials[0]);
    ASSERT_EQ(switched.mappings_count, 4u);
    for (size_t v = 0; v < 4; ++v) {
        EXPECT_EQ(switched.mappings[v].variant, v);
        EXPECT_EQ(switched.mappings[v].material, &d->materials[v]);
    }
    EXPECT_EQ(d->meshes[0].primitives[1].mappings_count, 0u);
    // skin1 is the second texture, hence material 1.
    EXPECT_EQ(d->meshes[0].primitives[1].material, &d->materials[1]);

    // A switch of two gives two variants.
    OptWriter pair;
    int two = OptAddGroup(pair, OPT_NODE_SWITCH, "");
    for (int t = 0; t < 2; ++t)
        OptAddChild(pair, two, AddTexture(pair, "p" + std::to_string(t), 2, 2, Ramp(4), ShadedPalette()));
    AddMesh(pair, {two, OptAddFaceData(pair, 4, {0, 1, 2, 3})});
    ModelPtr paired = Load(pair);
    ASSERT_TRUE(paired);
    // This assignment frees the first document, so d and switched are dead from here on and the
    // tree is fetched again through Data.
    doc = Convert(paired.get(), &kPlain);
    ASSERT_TRUE(doc);
    EXPECT_EQ(Data(doc)->variants_count, 2u);
    ASSERT_EQ(Data(doc)->meshes[0].primitives[0].mappings_count, 2u);
    EXPECT_EQ(Data(doc)->meshes[0].primitives[0].mappings[1].material, &Data(doc)->materials[1]);
}

// Reads accessor element i as floats.
std::vector<float> Element(const cgltf_accessor *a, size_t i)
{
    // The size comes from the accessor type, so a position gives three floats and a texture
    // coordinate two. If the read fails, the test is marked as failed and the zero-filled vector
    // is still returned.
    std::vector<float> v(cgltf_num_components(a->type));
    EXPECT_TRUE(cgltf_accessor_read_float(a, i, v.data(), v.size()));
    return v;
}

// Returns the first attribute of the given type, or null if the primitive has none. Callers that
// dereference the result directly rely on the attribute being there.
const cgltf_accessor *Attribute(const cgltf_primitive &p, cgltf_attribute_type type)
{
    for (size_t i = 0; i < p.attributes_count; ++i)
        if (p.attributes[i].type == type) return p.attributes[i].data;
    return nullptr;
}

// Two corners may share a vertex only if position, normal and texture coordinates agree bit for
// bit in value, so even the smallest possible difference in a normal must split them.
TEST(OptGltf, VerticesAreSharedOnlyWhenAllTheirFloatsAreEqual)
{
    // A quad of distinct corners.
    {
        OptWriter w;
        AddMesh(w, {OptAddFaceData(w, 4, {0, 1, 2, 3})});
        ModelPtr model = Load(w);
        DocumentPtr doc = Convert(model.get(), &kPlain);
        ASSERT_TRUE(doc);
        const cgltf_primitive &p = Data(doc)->meshes[0].primitives[0];
        ASSERT_EQ(p.indices->count, 6u);
        // The quad is cut into a fan from its first corner: 0, 1, 2 and 0, 2, 3. The two corners
        // on the diagonal are shared, which leaves four vertices for six indices.
        const size_t expected[6] = {0, 1, 2, 0, 2, 3};
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(cgltf_accessor_read_index(p.indices, i), expected[i]);
        EXPECT_EQ(Attribute(p, cgltf_attribute_type_position)->count, 4u);
        // (4, 4, 0) in OPT space is (-4, 0, -4) x 25/1024 in glTF.
        std::vector<float> corner = Element(Attribute(p, cgltf_attribute_type_position), 2);
        EXPECT_FLOAT_EQ(corner[0], -4 * OPT_GLTF_SCALE);
        EXPECT_FLOAT_EQ(corner[1], 0);
        EXPECT_FLOAT_EQ(corner[2], -4 * OPT_GLTF_SCALE);
        // Negating x turns the OPT range 0 to 4 into -4 to 0, so the maximum is 0 and not 4 units.
        EXPECT_FLOAT_EQ(Attribute(p, cgltf_attribute_type_position)->max[0], 0);
        EXPECT_FLOAT_EQ(Attribute(p, cgltf_attribute_type_position)->min[2], -4 * OPT_GLTF_SCALE);
    }
    // Two triangles meeting at vertex 0, whose normals there are equal or one unit in the last
    // place apart.
    for (bool apart : {false, true}) {
        SCOPED_TRACE(apart ? "one ulp apart" : "equal");
        OptWriter w;
        // Normals of unit length, so that the ulp survives normalising.
        const float y = 0.6f, y2 = apart ? nextafterf(0.6f, 1.0f) : 0.6f;
        // The triangles use five different points and meet at vertex 0. Sharing it gives 5
        // vertices, splitting it gives 6.
        int mesh = AddMesh(w, {OptAddFaceData(w, 3, {0, 1, 2, -1, 0, 3, 4, -1})});
        // Face 1 takes normal 5 at vertex 0 (the writer repeats vertex indices as normal ones).
        OptAddChild(w, mesh, OptAddVertexNormals(w, {0, y, 0.8f, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, y2, 0.8f}));
        ModelPtr model = Load(w);
        ASSERT_TRUE(model);
        // Points the vertex 0 corner of the second triangle at the sixth normal. It has to be done
        // on the loaded model, because the writer offers no separate normal indices for this call.
        model->meshes[0].lods[0].face_groups[0].faces[1].normal[0] = 5;
        DocumentPtr doc = Convert(model.get(), &kPlain);
        ASSERT_TRUE(doc);
        const cgltf_primitive &p = Data(doc)->meshes[0].primitives[0];
        EXPECT_EQ(Attribute(p, cgltf_attribute_type_position)->count, apart ? 6u : 5u);
    }
}

// Checks the node tree and the extension text by exact strings, then changes one engine glow in
// the loaded model and converts again.
TEST(OptGltf, NodesCarryTheFlightModelExtension)
{
    ModelPtr model = Load(opt_test::Ship());
    ASSERT_TRUE(model);
    // A hardpoint is named by its weapon type, not its place in the list.
    model->meshes[1].hardpoints[0].type = 7;
    DocumentPtr doc = Convert(model.get(), &kPlain);
    ASSERT_TRUE(doc);
    cgltf_data *d = Data(doc);
    // One root, three components and three children under each of them, two hardpoints and one
    // glow, which makes 13.
    ASSERT_EQ(d->nodes_count, 1u + 3 + 3 * 3);
    const cgltf_node &root = d->nodes[0];
    EXPECT_STREQ(root.name, "OPT_ship");
    ASSERT_EQ(root.extensions_count, 1u);
    EXPECT_STREQ(root.extensions[0].name, "KELVO_flight_model");
    EXPECT_STREQ(root.extensions[0].data, "{\"role\":\"model\"}");
    ASSERT_EQ(root.children_count, 3u);
    EXPECT_EQ(d->scene->nodes[0], &root);
    // The root is node 0 and the components follow it, so mesh m is at node 1 + m.
    const cgltf_node &component = d->nodes[2];
    EXPECT_EQ(root.children[1], &component);
    EXPECT_STREQ(component.name, "Mesh01_Wing");
    EXPECT_EQ(component.mesh, &d->meshes[1]);
    // The lengths are OPT units times 25/1024: a span of 8 gives 0.1953125 and a centre at x = 10
    // gives -0.244140625. The "-0" entries come from negating a zero coordinate and are part of
    // the expected text, as is the shorter number format inside "rotation".
    EXPECT_STREQ(component.extensions[0].data,
                 "{\"role\":\"component\",\"meshType\":2,\"explosionFlags\":4,\"targetId\":1,"
                 "\"span\":[0.1953125,0.09765625,0.29296875],\"center\":[-0.244140625,0,-0],"
                 "\"boundsMin\":[-0.341796875,-0.048828125,-0.146484375],"
                 "\"boundsMax\":[-0.146484375,0.048828125,0.146484375],\"target\":[-0.244140625,0,-0.0244140625],"
                 "\"rotation\":{\"pivot\":[-0.244141,0,-0],\"rotationAxis\":[-0,0.999969,-0],"
                 "\"directionAxis\":[0.999969,0,-0],\"upAxis\":[-0,0,-0.999969]}}");
    ASSERT_EQ(component.children_count, 3u);
    const cgltf_node &hardpoint = *component.children[0];
    // Follows the type 7 set above; the second hardpoint keeps type 3 although it is at index 1.
    EXPECT_STREQ(hardpoint.name, "hardpoint_7");
    EXPECT_STREQ(hardpoint.extensions[0].data, "{\"role\":\"hardpoint\",\"type\":7}");
    EXPECT_EQ(hardpoint.parent, &component);
    // The OPT position (10, 5, 1.5) becomes (-10, 1.5, -5) units: x is negated, z moves to y, and
    // y is negated into z.
    EXPECT_FLOAT_EQ(hardpoint.translation[0], -10 * OPT_GLTF_SCALE);
    EXPECT_FLOAT_EQ(hardpoint.translation[1], 1.5f * OPT_GLTF_SCALE);
    EXPECT_FLOAT_EQ(hardpoint.translation[2], -5 * OPT_GLTF_SCALE);
    EXPECT_STREQ(component.children[1]->name, "hardpoint_3");
    const cgltf_node &glow = *component.children[2];
    // Unlike a hardpoint, a glow is numbered by its place in the list.
    EXPECT_STREQ(glow.name, "engine_glow_0");
    // Colour bytes are divided by 255: 128 gives 0.501961, 64 gives 0.25098 and 200 gives
    // 0.784314.
    EXPECT_STREQ(glow.extensions[0].data,
                 "{\"role\":\"engineGlow\",\"enabled\":true,\"coreColor\":[0.501961,0,1,1],"
                 "\"outerColor\":[0,0.25098,0,0.784314]}");
    EXPECT_FLOAT_EQ(glow.translation[0], -10 * OPT_GLTF_SCALE);
    EXPECT_FLOAT_EQ(glow.translation[1], 0);
    EXPECT_FLOAT_EQ(glow.translation[2], -6 * OPT_GLTF_SCALE);
    EXPECT_FLOAT_EQ(glow.scale[0], 2 * OPT_GLTF_SCALE);
    EXPECT_FLOAT_EQ(glow.scale[1], 3 * OPT_GLTF_SCALE);
    // Glow axes X = +y, Y = -x, Z = +z map to glTF columns (0,0,-1), (1,0,0), (0,1,0); the trace
    // is 0 and no diagonal entry wins, so the last branch gives (-0.5, 0.5, 0.5, -0.5).
    const float turned[4] = {-0.5f, 0.5f, 0.5f, -0.5f};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(glow.rotation[k], turned[k], 1e-6f) << k;

    // The axes of the plain frame: X = (1,0,0), Y = (0,1,0), Z = (0,0,1) give (0, 0, 1, 0).
    OptEngineGlow &g = model->meshes[0].engine_glows[0];
    memset(g.axes, 0, sizeof g.axes);
    // The axes are stored in reverse: axes[2] is X, axes[1] is Y and axes[0] is Z.
    g.axes[2][0] = g.axes[1][1] = g.axes[0][2] = 1;
    // The model stores "disabled" and the extension writes "enabled", so the flag must come out
    // inverted.
    g.disabled = 1;
    // Replaces the document, which leaves d, root, component and glow dangling; the next line
    // therefore starts from Data again.
    doc = Convert(model.get(), &kPlain);
    ASSERT_TRUE(doc);
    // Node 1 is the component of mesh 0, and its third child is the glow, after the two
    // hardpoints.
    const cgltf_node &plain = *Data(doc)->nodes[1].children[2];
    const float expected[4] = {0, 0, 1, 0};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(plain.rotation[k], expected[k], 1e-6f) << k;
    EXPECT_TRUE(strstr(plain.extensions[0].data, "\"enabled\":false"));
}

// Reads in binary mode and returns an empty string if the file cannot be opened. Callers that
// search the text then fail on the search.
std::string ReadFile(const std::string &path)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return "";
    std::string s;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) s.append(buffer, n);
    fclose(f);
    return s;
}

// A converted document becomes a flight model through the texture cook: from memory with the
// document's own pixels, from files with the PNG images beside the .gltf.
struct CookedBuild {
    // The name and the model are used by BuildCooked, the document by ProvideConverted; one record
    // serves as user data for both callbacks.
    const char *name;
    KelvoFlightModel *model;
    // Null when the images are to come from disk; no image callback is installed in that case.
    OptGltf *document;
};

// Hands the cook the pixels that the document already holds. Nothing is copied here, so the
// document must stay alive for the whole cook. An image without pixels returns false.
bool ProvideConverted(void *user, const cgltf_image *image, KelvoGltfCookImageView *out)
{
    OptGltfImageView view;
    if (!OptGltf_ImageView(((CookedBuild *)user)->document, image, &view)) return false;
    *out = {view.pixels, view.width, view.height};
    return true;
}

// Builds the flight model inside the callback and does not keep the cooked pointer. The result is
// passed back to the cook.
bool BuildCooked(void *user, cgltf_data *cooked)
{
    CookedBuild *b = (CookedBuild *)user;
    return Kelvo_FlightModelBuildData(cooked, b->name, b->model);
}

// On success the caller owns what is in out and releases it with Kelvo_FlightModelFree.
bool CookAndBuild(cgltf_data *data, OptGltf *document, const char *source, const char *name, KelvoFlightModel *out)
{
    // Lives on this stack frame, so the callbacks may use it only until kelvo_gltf_cook_data
    // returns.
    CookedBuild b = {name, out, document};
    return kelvo_gltf_cook_data(data, source, document ? ProvideConverted : nullptr, &b, BuildCooked, &b, nullptr);
}

// Takes one document along two routes, in memory and through files, and expects the same geometry,
// pixels and flight model from both.
TEST(OptGltf, FilesReadBackWithCgltfAndBuildAFlightModel)
{
    ModelPtr model = Load(opt_test::Ship());
    ASSERT_TRUE(model);
    const OptGltfOptions options = {40.0f, 1, 1, nullptr, 0};
    DocumentPtr doc = Convert(model.get(), &options);
    ASSERT_TRUE(doc);
    cgltf_data *mem = Data(doc);
    velmora_test::TempDir dir;
    // The trailing slash is kept on purpose in the comparison below: the printed path is this
    // string followed directly by the file name.
    const std::string out = dir.Join("out/");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(OptGltf_WriteFiles(doc.get(), out.c_str(), "ship"));
    std::string printed = testing::internal::GetCapturedStdout();
    // Asking rfind for position 0 is a test for a prefix, so text after the primitive count may
    // change freely.
    EXPECT_EQ(printed.rfind("ship -> " + out + "ship.gltf\n  meshes=3 primitives=6", 0), 0u) << printed;

    cgltf_options parse = {};
    cgltf_data *file = nullptr;
    const std::string gltf = out + "ship.gltf";
    ASSERT_EQ(cgltf_parse_file(&parse, gltf.c_str(), &file), cgltf_result_success);
    // Parsing alone does not bring in the .bin data; without this step the accessor reads below
    // would have nothing to read.
    ASSERT_EQ(cgltf_load_buffers(&parse, file, gltf.c_str()), cgltf_result_success);
    EXPECT_EQ(cgltf_validate(file), cgltf_result_success);
    // The counts are ASSERTs because the loops below index both trees with the same numbers.
    ASSERT_EQ(file->meshes_count, mem->meshes_count);
    for (size_t m = 0; m < file->meshes_count; ++m) {
        ASSERT_EQ(file->meshes[m].primitives_count, mem->meshes[m].primitives_count);
        for (size_t p = 0; p < file->meshes[m].primitives_count; ++p) {
            const cgltf_primitive &a = file->meshes[m].primitives[p], &b = mem->meshes[m].primitives[p];
            ASSERT_EQ(a.indices->count, b.indices->count);
            for (size_t i = 0; i < a.indices->count; ++i)
                ASSERT_EQ(cgltf_accessor_read_index(a.indices, i), cgltf_accessor_read_index(b.indices, i));
            for (cgltf_attribute_type type :
                 {cgltf_attribute_type_position, cgltf_attribute_type_normal, cgltf_attribute_type_texcoord}) {
                const cgltf_accessor *fa = Attribute(a, type), *ma = Attribute(b, type);
                ASSERT_TRUE(fa && ma);
                ASSERT_EQ(fa->count, ma->count);
                // Exact comparison is fine here because accessor values travel as binary floats
                // and not as decimal text.
                for (size_t i = 0; i < fa->count; ++i) ASSERT_EQ(Element(fa, i), Element(ma, i));
            }
            EXPECT_STREQ(a.material->name, b.material->name);
        }
    }
    for (size_t i = 0; i < file->materials_count; ++i) {
        EXPECT_STREQ(file->materials[i].name, mem->materials[i].name);
        EXPECT_EQ(file->materials[i].alpha_mode, mem->materials[i].alpha_mode);
    }
    // Each corner normal of the boxes is a unit vector along one glTF axis (hard edges at 40).
    const cgltf_accessor *normals = Attribute(file->meshes[0].primitives[0], cgltf_attribute_type_normal);
    // The absolute components of a unit vector add up to 1 only if it lies along an axis. A normal
    // smoothed over two box faces, (0.707, 0.707, 0), would give 1.414.
    for (size_t i = 0; i < normals->count; ++i) {
        std::vector<float> n = Element(normals, i);
        EXPECT_NEAR(fabsf(n[0]) + fabsf(n[1]) + fabsf(n[2]), 1.0f, 1e-5f);
    }
    // Every PNG decodes to the image the document holds.
    for (size_t i = 0; i < mem->images_count; ++i) {
        OptGltfImageView view;
        ASSERT_TRUE(OptGltf_ImageView(doc.get(), &mem->images[i], &view));
        int w = 0, h = 0, n = 0;
        // Asks for four channels whatever the PNG stores, to match the RGBA layout of the view.
        uint8_t *png = stbi_load((out + mem->images[i].uri).c_str(), &w, &h, &n, 4);
        ASSERT_TRUE(png) << mem->images[i].uri;
        EXPECT_EQ((uint32_t)w, view.width);
        EXPECT_EQ((uint32_t)h, view.height);
        EXPECT_EQ(memcmp(png, view.pixels, (size_t)w * h * 4), 0);
        stbi_image_free(png);
    }

    // The flight-model build takes the document in memory and from the files alike, back in the
    // OPT's own axes scaled by 25/1024.
    for (bool from_file : {false, true}) {
        SCOPED_TRACE(from_file ? "file" : "memory");
        KelvoFlightModel flight = {};
        // For the file route the document is null, so the cook finds the images relative to the
        // .gltf path. In the memory route that path is passed too, but the pixels come from the
        // document.
        ASSERT_TRUE(
            CookAndBuild(from_file ? file : mem, from_file ? nullptr : doc.get(), gltf.c_str(), "ship", &flight));
        ASSERT_EQ(flight.componentCount, 3u);
        EXPECT_EQ(flight.engineGlowCount, 3u);
        const KelvoFlightComponent &c = flight.components[2];
        EXPECT_EQ(c.meshType, 3u);
        ASSERT_EQ(c.hardpointCount, 2u);
        EXPECT_EQ(c.hardpoints[1].type, 4u);
        // Positive 23 shows that the build undoes the negated x of the glTF axes.
        EXPECT_NEAR(c.hardpoints[1].position[0], 23 * OPT_GLTF_SCALE, 1e-5f);
        EXPECT_NEAR(c.hardpoints[1].position[1], 4 * OPT_GLTF_SCALE, 1e-5f);
        EXPECT_NEAR(c.hardpoints[1].position[2], 1.5f * OPT_GLTF_SCALE, 1e-5f);
        EXPECT_NEAR(c.geometryMax[0], 24 * OPT_GLTF_SCALE, 1e-5f);
        EXPECT_NEAR(c.geometryMin[1], -6 * OPT_GLTF_SCALE, 1e-5f);
        EXPECT_NEAR(flight.engineGlows[2].position[1], 6 * OPT_GLTF_SCALE, 1e-5f);
        // Each pass owns its own model, so it is released before the next one starts.
        Kelvo_FlightModelFree(&flight);
    }
    // Only now, since the second pass of the loop above still reads from this tree.
    cgltf_free(file);
}

// Checks smoothing and winding on a closed curved surface, where the right normal is known at each
// point: it runs outward from the centre.
TEST(OptGltf, SmoothedCornerNormalsFollowTheSurfaceInGltfAxes)
{
    // A latitude-longitude sphere of radius 40 around (8, -4, 3), its quads wound clockwise seen
    // from outside as the game's faces are; the poles are fans of triangles.
    const int rings = 10, segments = 16;
    const float cx = 8, cy = -4, cz = 3;
    // Vertex 0 is the north pole. Nine rings of 16 points follow, and the south pole comes last at
    // index 145, which makes 146 points.
    std::vector<float> v = {cx, cy, cz + 40};
    for (int r = 1; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const float th = 3.14159265f * (float)r / rings, ph = 2 * 3.14159265f * (float)s / segments;
            v.insert(v.end(), {cx + 40 * sinf(th) * cosf(ph), cy + 40 * sinf(th) * sinf(ph), cz + 40 * cosf(th)});
        }
    v.insert(v.end(), {cx, cy, cz - 40});
    const int32_t south = (int32_t)(v.size() / 3 - 1);
    // Rings count from 1 and s wraps around, so at(2, 3) is 20 and at(1, 16) is the same as at(1,
    // 0). The wrap closes the seam without duplicate points.
    auto at = [&](int r, int s) { return (int32_t)(1 + (r - 1) * segments + s % segments); };
    std::vector<int32_t> faces;
    // A fourth index of -1 marks a triangle.
    for (int s = 0; s < segments; ++s) faces.insert(faces.end(), {0, at(1, s + 1), at(1, s), -1});
    for (int r = 1; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s)
            faces.insert(faces.end(), {at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r + 1, s)});
    for (int s = 0; s < segments; ++s) faces.insert(faces.end(), {at(rings - 1, s), at(rings - 1, s + 1), south, -1});
    // The tree is put together by hand because AddMesh has a fixed set of eight vertices.
    OptWriter w;
    int mesh = OptAddGroup(w, OPT_NODE_GROUP, "");
    OptAddChild(w, mesh, OptAddMeshVertices(w, v));
    int lods = OptAddFaceGrouping(w, {100.0f});
    int lod = OptAddGroup(w, OPT_NODE_GROUP, "");
    OptAddChild(w, lod, OptAddFaceData(w, 0, faces));
    OptAddChild(w, lods, lod);
    OptAddChild(w, mesh, lods);
    w.roots.push_back(mesh);
    ModelPtr model = Load(w);
    ASSERT_TRUE(model);
    // Neighbouring rings are 18 degrees apart and neighbouring segments 22.5, both under the 40
    // degree limit, so no edge of the sphere counts as hard.
    const OptGltfOptions options = {40.0f, 1, 0, nullptr, 0};
    DocumentPtr doc = Convert(model.get(), &options);
    ASSERT_TRUE(doc);
    const cgltf_primitive &p = Data(doc)->meshes[0].primitives[0];
    const cgltf_accessor *positions = Attribute(p, cgltf_attribute_type_position);
    const cgltf_accessor *normals = Attribute(p, cgltf_attribute_type_normal);
    // One vertex per sphere point: every corner there got the same smoothed normal.
    EXPECT_EQ(positions->count, v.size() / 3);
    // The centre goes through the same axis change as the vertices, so (8, -4, 3) becomes (-8, 3,
    // 4) units.
    const float centre[3] = {-cx * OPT_GLTF_SCALE, cz * OPT_GLTF_SCALE, -cy * OPT_GLTF_SCALE};
    for (size_t i = 0; i < positions->count; ++i) {
        std::vector<float> q = Element(positions, i), n = Element(normals, i);
        float radial[3] = {q[0] - centre[0], q[1] - centre[1], q[2] - centre[2]};
        const float length = sqrtf(radial[0] * radial[0] + radial[1] * radial[1] + radial[2] * radial[2]);
        // Cosine of the angle between the normal and the outward direction, given a unit normal.
        // The limit of 0.99 allows about 8 degrees.
        const float along = (n[0] * radial[0] + n[1] * radial[1] + n[2] * radial[2]) / length;
        ASSERT_GT(along, 0.99f) << "vertex " << i;
    }
    // Each triangle's glTF winding agrees with its corners' normals.
    for (size_t t = 0; t < p.indices->count; t += 3) {
        std::vector<float> a = Element(positions, cgltf_accessor_read_index(p.indices, t));
        std::vector<float> b = Element(positions, cgltf_accessor_read_index(p.indices, t + 1));
        std::vector<float> c = Element(positions, cgltf_accessor_read_index(p.indices, t + 2));
        std::vector<float> n = Element(normals, cgltf_accessor_read_index(p.indices, t));
        const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        // The cross product points to the side from which the corners run counterclockwise. The
        // axis change is a mirror image, so the clockwise OPT faces become counterclockwise with
        // their index order unchanged.
        const float f[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
        // Only the sign matters, so the product is not normalised.
        ASSERT_GT(f[0] * n[0] + f[1] * n[1] + f[2] * n[2], 0.0f) << "triangle " << t / 3;
    }
}

// Runs the same conversion with both ways of finding equal vertices and compares the raw buffer
// bytes, so a different vertex order would be noticed too.
TEST(OptGltf, HashedAndLinearVertexSharingGiveTheSameDocument)
{
    ModelPtr model = Load(opt_test::Ship());
    ASSERT_TRUE(model);
    const OptGltfOptions options = {40.0f, 1, 0, nullptr, 0};
    std::string text[2];
    for (int linear = 0; linear < 2; ++linear) {
        g_optGltfLinearVertexSharing = linear;
        DocumentPtr doc = Convert(model.get(), &options);
        // Reset before the ASSERT, because a return from there would leave the global switch on
        // for the tests that follow.
        g_optGltfLinearVertexSharing = 0;
        ASSERT_TRUE(doc);
        const cgltf_data *d = Data(doc);
        // The bytes are copied since the document is freed at the end of each pass.
        text[linear].assign((const char *)d->buffers[0].data, d->buffers[0].size);
    }
    EXPECT_EQ(text[0], text[1]);
}

// A mesh with too many vertices and one without LODs are dropped, and the conversion still
// succeeds with the mesh that is left.
TEST(OptGltf, MeshesThatCannotBeBuiltAreLeftOut)
{
    OptWriter w;
    // Mesh 0: 21,846 separate triangles, 65,538 vertices; mesh 1: a quad; mesh 2: no LODs.
    std::vector<float> vertices;
    std::vector<int32_t> faces;
    for (int32_t t = 0; t < 21846; ++t) {
        // No two of these points are equal, because t and k differ, so sharing cannot bring the
        // count down. 21,845 triangles would end at 65,535 vertices; this one more passes what 16
        // bits can number.
        for (int k = 0; k < 3; ++k) vertices.insert(vertices.end(), {(float)t, (float)k, (float)(t % 7)});
        faces.insert(faces.end(), {3 * t, 3 * t + 1, 3 * t + 2, -1});
    }
    int big = OptAddGroup(w, OPT_NODE_GROUP, "");
    OptAddChild(w, big, OptAddMeshVertices(w, vertices));
    int lods = OptAddFaceGrouping(w, {10.0f});
    int lod = OptAddGroup(w, OPT_NODE_GROUP, "");
    OptAddChild(w, lod, OptAddFaceData(w, 0, faces));
    OptAddChild(w, lods, lod);
    OptAddChild(w, big, lods);
    w.roots.push_back(big);
    AddMesh(w, {OptAddFaceData(w, 4, {0, 1, 2, 3})});
    // Has a vertex but no face grouping, so there is nothing to draw.
    int bare = OptAddGroup(w, OPT_NODE_GROUP, "");
    OptAddChild(w, bare, OptAddMeshVertices(w, {0, 0, 0}));
    w.roots.push_back(bare);
    ModelPtr model = Load(w);
    ASSERT_TRUE(model);
    // The loader still returns three meshes, so it is the conversion that leaves two out.
    ASSERT_EQ(model->mesh_count, 3);
    testing::internal::CaptureStderr();
    DocumentPtr doc = Convert(model.get(), &kPlain);
    std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(doc);
    EXPECT_NE(errors.find("opt2gltf: ship: mesh 0 has 65538 vertices"), std::string::npos) << errors;
    cgltf_data *d = Data(doc);
    ASSERT_EQ(d->meshes_count, 1u);
    // The name keeps the index from the OPT, although the mesh is now the first in the document.
    EXPECT_STREQ(d->meshes[0].name, "Mesh01_Default");
    // The root and one component: a dropped mesh leaves no empty node behind.
    EXPECT_EQ(d->nodes_count, 2u);
    EXPECT_EQ(cgltf_validate(d), cgltf_result_success);
}

TEST(OptGltf, RepairedNormalsAreCountedAndMissingPixelsKeepAMaterial)
{
    OptWriter w;
    // Face normal +z; vertex normals: zero, facing away, and fine.
    int mesh = AddMesh(w, {OptAddReference(w, "nowhere"), OptAddFaceDataWithNormals(w, 3, {0, 1, 2, -1}, {0, 0, 1})});
    // The normals belong to corners 0, 1 and 2 in that order, because the triangle uses its vertex
    // indices as normal indices.
    OptAddChild(w, mesh, OptAddVertexNormals(w, {0, 0, 0, 0, 0, -1, 0, 0, 1}));
    ModelPtr model = Load(w);
    ASSERT_TRUE(model);
    testing::internal::CaptureStderr();
    // Null options select the defaults.
    DocumentPtr doc = Convert(model.get(), nullptr);  // repair on by default
    std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(doc);
    // The whole of stderr is compared, so the good third normal must not be counted and no other
    // warning may appear.
    EXPECT_EQ(errors, "opt2gltf: ship: repaired 1 zero + 1 face-opposed canonical normals\n");
    cgltf_data *d = Data(doc);
    const cgltf_accessor *normals = Attribute(d->meshes[0].primitives[0], cgltf_attribute_type_normal);
    ASSERT_EQ(normals->count, 3u);
    // All three corners end up with the face normal: OPT (0, 0, 1) is glTF (0, 1, 0).
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Element(normals, i), (std::vector<float>{0, 1, 0})) << i;
    // No node supplies a texture called "nowhere", yet the reference gets an image entry without a
    // URI, so the material index of the faces stays valid.
    ASSERT_EQ(d->images_count, 1u);
    EXPECT_STREQ(d->images[0].name, "Tex00 (missing pixels)");
    EXPECT_EQ(d->images[0].uri, nullptr);
    OptGltfImageView view;
    EXPECT_FALSE(OptGltf_ImageView(doc.get(), &d->images[0], &view));
    EXPECT_EQ(d->meshes[0].primitives[0].material, &d->materials[0]);

    std::string message = "stale";
    // Points at a live document to show that a failing build only overwrites the pointer. If it
    // freed the target, doc would release it a second time.
    OptGltf *out = doc.get();
    char text[OPT_GLTF_MESSAGE_SIZE] = "stale";
    EXPECT_FALSE(OptGltf_BuildMemory(nullptr, "ship", nullptr, &out, text));
    EXPECT_EQ(out, nullptr);
    // A null model fails without a reason, and the old text must still be cleared.
    EXPECT_STREQ(text, "");
}

// Runs the whole chain on generated demo data: OPT to .gltf with opt2gltf, then to .glb with
// kelvo_gltf_cook, and a flight model from each. Both programs must be present in BinaryDir.
TEST(OptGltf, TheToolConvertsTheDemoFighter)
{
    velmora_test::TempDir dir;
    ASSERT_TRUE(velmora_test::WriteDemoData(dir.Join("data")));
    const std::string out = dir.Join("converted");
    std::string output;
    ASSERT_EQ(velmora_test::RunCommand({velmora_test::BinaryDir() + "/opt2gltf", "--emissive",
                                        dir.Join("data/FLIGHTMODELS/DEMOFIGHTER.OPT"), out},
                                       &output),
              0)
        << output;
    // The output names come from the input file name without its extension.
    EXPECT_NE(output.find("DEMOFIGHTER -> " + out + "/DEMOFIGHTER.gltf"), std::string::npos) << output;
    struct stat st;
    EXPECT_EQ(stat((out + "/DEMOFIGHTER.bin").c_str(), &st), 0);
    EXPECT_EQ(stat((out + "/textures/DEMOFIGHTER_Tex00.png").c_str(), &st), 0);
    // The closing bracket is part of the search, so no further extension may be listed behind this
    // one.
    EXPECT_NE(ReadFile(out + "/DEMOFIGHTER.gltf").find("\"extensionsUsed\":[\"KELVO_flight_model\"]"),
              std::string::npos);
    cgltf_options parse = {};
    cgltf_data *file = nullptr;
    const std::string gltf = out + "/DEMOFIGHTER.gltf";
    ASSERT_EQ(cgltf_parse_file(&parse, gltf.c_str(), &file), cgltf_result_success);
    ASSERT_EQ(cgltf_load_buffers(&parse, file, gltf.c_str()), cgltf_result_success);
    KelvoFlightModel flight = {};
    // No document exists in this process, so the images are read from the files next to the .gltf.
    ASSERT_TRUE(CookAndBuild(file, nullptr, gltf.c_str(), "DEMOFIGHTER", &flight));
    EXPECT_GE(flight.componentCount, 2u);
    uint32_t hardpoints = 0;
    for (uint32_t c = 0; c < flight.componentCount; ++c) hardpoints += flight.components[c].hardpointCount;
    EXPECT_GT(hardpoints, 0u);
    EXPECT_GT(flight.engineGlowCount, 0u);
    // The cook tool writes the binary glTF the flight-model build reads from disk.
    const std::string glb = out + "/DEMOFIGHTER.glb";
    // Cleared so that text from the first command cannot satisfy the searches below.
    output.clear();
    ASSERT_EQ(
        velmora_test::RunCommand({velmora_test::BinaryDir() + "/kelvo_gltf_cook", "--verbose", gltf, glb}, &output), 0)
        << output;
    EXPECT_NE(output.find("[kelvo_gltf_cook] channel base_color: 2 sub-rects → "), std::string::npos) << output;
    EXPECT_NE(output.find("[kelvo_gltf_cook] channel normal: stub 4×4 ("), std::string::npos) << output;
    EXPECT_NE(output.find("BC7 KTX2"), std::string::npos) << output;
    KelvoFlightModel from_glb = {};
    // Builds straight from the .glb on disk, without CookAndBuild, since the tool has already
    // cooked it. The counts must match those of the cook run in this process.
    ASSERT_TRUE(Kelvo_FlightModelBuild(glb.c_str(), &from_glb));
    EXPECT_EQ(from_glb.componentCount, flight.componentCount);
    EXPECT_EQ(from_glb.mesh.vertexCount, flight.mesh.vertexCount);
    EXPECT_EQ(from_glb.engineGlowCount, flight.engineGlowCount);
    Kelvo_FlightModelFree(&from_glb);
    Kelvo_FlightModelFree(&flight);
    // With only one path given, the tool must stop with exit code 2, which differs from the 1 that
    // opt2gltf returns below for a file it cannot open.
    EXPECT_EQ(velmora_test::RunCommand({velmora_test::BinaryDir() + "/kelvo_gltf_cook", glb}, &output), 2);
    cgltf_free(file);
    // A missing model names itself.
    EXPECT_EQ(velmora_test::RunCommand({velmora_test::BinaryDir() + "/opt2gltf", dir.Join("none.OPT"), out}, &output),
              1);
    EXPECT_NE(output.find("opt2gltf: cannot open '" + dir.Join("none.OPT") + "'"), std::string::npos) << output;
}

}  // namespace
