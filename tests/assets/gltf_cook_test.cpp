/*
 * Exercises the glTF cooking entry point and the channel atlas packer beneath it on documents
 * built in memory. A Document supplies the glTF structures and pixels, Provide hands those pixels
 * to the cooker, and Consume inspects the temporary cooked document and copies its findings into a
 * Seen, which the tests check after the call returns. That copying matters because the cooked
 * arrays are gone by then and the source document must be back in its first state. The atlas tests
 * call the packer directly, in the order init, add, pack, materialize, transform, free.
 */
#include "assets/gltf_cook.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "assets/channel_atlas.h"
#include "assets/flight_model.h"
#include "assets/ktx2.h"
#include "support/test_support.h"

namespace {

// A hand-made document: one empty buffer, one image per size (URI "img<i>.png"), and materials
// that each name an image for their base colour (-1 none), optionally their emissive too.
struct Document {
    // The cgltf structures below point into this object's own vectors, strings and byte array, so
    // a copied Document would still refer to the original's storage. Tests build one in place and
    // pass its address.
    cgltf_data data = {};
    cgltf_buffer buffer = {};
    std::vector<cgltf_image> images;
    std::vector<cgltf_texture> textures;
    std::vector<cgltf_material> materials;
    std::vector<std::string> uris;
    std::vector<std::vector<uint8_t>> pixels;
    std::vector<std::pair<int, int>> sizes;
    uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};

    // An entry of base or emissive is an image index, and texture i wraps image i. The emissive
    // list may be shorter than base, in which case the remaining materials get no emissive
    // texture.
    Document(const std::vector<std::pair<int, int>> &image_sizes, const std::vector<int> &base,
             const std::vector<int> &emissive = {}, bool pbr = true)
        : sizes(image_sizes)
    {
        buffer.size = sizeof bytes;
        buffer.data = bytes;
        // Sizing these vectors before the loop keeps element addresses fixed. The loop stores
        // pointers to images and to the characters of uris, and a later reallocation would leave
        // them dangling.
        images.resize(sizes.size());
        textures.resize(sizes.size());
        uris.resize(sizes.size());
        for (size_t i = 0; i < sizes.size(); ++i) {
            uris[i] = "img" + std::to_string(i) + ".png";
            images[i] = {};
            images[i].uri = (char *)uris[i].c_str();
            textures[i] = {};
            textures[i].image = &images[i];
            std::vector<uint8_t> p((size_t)sizes[i].first * sizes[i].second * 4);
            // The pattern depends on both byte and image, wrapping at 256: image 0 starts 0, 7, 14
            // and image 1 starts 50, 57, 64.
            for (size_t k = 0; k < p.size(); ++k) p[k] = (uint8_t)(k * 7 + i * 50);
            pixels.push_back(p);
        }
        materials.resize(base.size());
        for (size_t m = 0; m < base.size(); ++m) {
            materials[m] = {};
            materials[m].has_pbr_metallic_roughness = pbr;
            if (base[m] >= 0) materials[m].pbr_metallic_roughness.base_color_texture.texture = &textures[base[m]];
            if (m < emissive.size() && emissive[m] >= 0) materials[m].emissive_texture.texture = &textures[emissive[m]];
        }
        data.buffers = &buffer;
        data.buffers_count = 1;
        data.images = images.data();
        data.images_count = images.size();
        data.textures = textures.data();
        data.textures_count = textures.size();
        data.materials = materials.data();
        data.materials_count = materials.size();
    }
};

// Finds the image's index by pointer subtraction, which is valid only if the cooker passes an
// element of the document's own images array and not a copy. The view borrows pixels that the
// Document keeps until the test ends.
bool Provide(void *user, const cgltf_image *image, KelvoGltfCookImageView *out)
{
    Document *d = (Document *)user;
    size_t i = (size_t)(image - d->images.data());
    *out = {d->pixels[i].data(), (uint32_t)d->sizes[i].first, (uint32_t)d->sizes[i].second};
    return true;
}

// Header facts read back through the KTX2 reader. An entry stays zeroed if its atlas did not open,
// so later size checks fail too.
struct AtlasSeen {
    int width, height;
    KelvoTextureFormat format;
    uint32_t levels;
};

// What the consumer saw: each atlas decoded from the cooked buffer, and every material's views.
struct Seen {
    // Counts consumer runs, letting a test tell one successful cook from a failure that never
    // reached the consumer.
    int calls = 0;
    AtlasSeen atlases[4] = {};
    std::vector<cgltf_material> materials;        // their texture pointers live only while the consumer runs
    std::vector<std::string> base_texture_names;  // "" for a material without a base colour texture
    std::vector<std::string> image_names, texture_names;
    // Byte offset of the first atlas in the cooked buffer, which shows how far the document's
    // existing bytes were padded.
    size_t first_block = 0;
    bool result = true;
};

// Runs inside the cook call, while the cooked document exists. It uses EXPECT checks because
// gtest's ASSERT macros return without a value and cannot be used in a function returning bool.
// Its own return value comes from Seen, so a test can make the consumer report failure.
bool Consume(void *user, cgltf_data *cooked)
{
    Seen *s = (Seen *)user;
    s->calls++;
    EXPECT_EQ(cooked->images_count, 4u);
    EXPECT_EQ(cooked->textures_count, 4u);
    EXPECT_EQ(cooked->samplers_count, 1u);
    EXPECT_EQ(cooked->bin, cooked->buffers[0].data);
    EXPECT_EQ(cooked->buffers[0].uri, nullptr);
    // The extra bound of 4 protects the fixed atlases array if the image count check above has
    // failed.
    for (size_t i = 0; i < cooked->images_count && i < 4; ++i) {
        const cgltf_image &im = cooked->images[i];
        s->image_names.push_back(im.name);
        s->texture_names.push_back(cooked->textures[i].name);
        EXPECT_STREQ(im.mime_type, "image/ktx2");
        EXPECT_EQ(cooked->textures[i].basisu_image, &im);
        // The atlases share one buffer, so the start of each has to be a multiple of 16 whatever
        // the size of the data before it.
        EXPECT_EQ(im.buffer_view->offset % 16, 0u);
        if (i == 0) s->first_block = im.buffer_view->offset;
        const uint8_t *bytes = (const uint8_t *)im.buffer_view->buffer->data + im.buffer_view->offset;
        Ktx2Reader *r = ktx2_open_mem(bytes, im.buffer_view->size, im.name);
        EXPECT_TRUE(r) << im.name;
        if (!r) continue;
        s->atlases[i] = {ktx2_width(r), ktx2_height(r), ktx2_format(r), ktx2_level_count(r)};
        ktx2_close(r);
    }
    EXPECT_EQ(cooked->samplers[0].wrap_s, 33071);
    EXPECT_EQ(cooked->samplers[0].min_filter, 9987);
    // This is a shallow copy: transforms and flags stay usable afterwards, but texture pointers
    // may later be compared with null and not followed. The names are therefore copied as strings
    // in the loop below.
    s->materials.assign(cooked->materials, cooked->materials + cooked->materials_count);
    for (size_t m = 0; m < cooked->materials_count; ++m) {
        const cgltf_texture *t = cooked->materials[m].pbr_metallic_roughness.base_color_texture.texture;
        s->base_texture_names.push_back(t && t->name ? t->name : "");
    }
    return s->result;
}

// Starts from the defaults so that fields not set here, such as the padding of 4 behind the
// expected positions and level counts, keep their usual values.
KelvoGltfCookOptions Uncompressed()
{
    KelvoGltfCookOptions o;
    kelvo_gltf_cook_default_options(&o);
    o.uncompressed = 1;
    o.zstd = 0;
    return o;
}

TEST(GltfCook, DefaultOptionsAndChannels)
{
    KelvoGltfCookOptions o = {};
    kelvo_gltf_cook_default_options(&o);
    EXPECT_EQ(o.maxAtlasSide, 2048);
    EXPECT_EQ(o.padding, 4);
    EXPECT_EQ(o.uncompressed, 0);
    EXPECT_EQ(o.bc7Quality, 1);
    EXPECT_EQ(o.zstd, 1);
    EXPECT_EQ(o.verbose, 0);
    // A null pointer must be accepted and do nothing; a crash here would fail the test.
    kelvo_gltf_cook_default_options(nullptr);
    const char *names[4] = {"base_color", "normal", "metallic_roughness", "emissive"};
    for (int c = 0; c < 4; ++c) EXPECT_STREQ(kChannels[c].name, names[c]);
}

TEST(GltfCook, AtlasesPackedAndReferencedByTheMaterials)
{
    struct Case {
        const char *name;
        std::vector<std::pair<int, int>> images;
        std::vector<int> base, emissive;
        bool pbr;
        int base_w, base_h, emissive_w, emissive_h;
        // Positions name the image's own corner, inside its padding. With padding 4, a 256 image
        // takes 264 texels, so two do not fit side by side in 512: the second sits below at 264 +
        // 4 = 268, and the height becomes 1024. In the sorting case the padded widths 72, 136 and
        // 40 share one row, giving x = 4, 72 + 4 = 76 and 72 + 136 + 4 = 212.
        std::vector<std::pair<int, int>> base_at;  // per material, in texels; (-1, -1) no view
    } cases[] = {
        {"no textured material gives four stubs", {}, {-1, -1}, {}, true, 4, 4, 4, 4, {{-1, -1}, {-1, -1}}},
        {"two materials on one 256 image", {{256, 256}}, {0, 0}, {}, true, 512, 1024, 4, 4, {{4, 4}, {4, 268}}},
        {"an emissive rectangle without the metallic-roughness model",
         {{16, 16}, {8, 8}},
         {0},
         {1},
         false,
         4,
         4,
         16,
         16,
         {{-1, -1}}},
        {"sizes sort by larger side then area",
         {{32, 32}, {64, 128}, {128, 64}},
         {0, 1, 2},
         {},
         true,
         256,
         256,
         4,
         4,
         {{212, 4}, {4, 4}, {76, 4}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Document d(c.images, c.base, c.emissive, c.pbr);
        // Taken before cooking, as the reference for a material whose base colour view must pass
        // through untouched.
        const cgltf_material before = d.materials.empty() ? cgltf_material{} : d.materials[0];
        Seen seen;
        KelvoGltfCookOptions o = Uncompressed();
        ASSERT_TRUE(kelvo_gltf_cook_data(&d.data, nullptr, Provide, &d, Consume, &seen, &o));
        ASSERT_EQ(seen.calls, 1);
        EXPECT_EQ(seen.image_names, (std::vector<std::string>{"atlas_base_color", "atlas_normal",
                                                              "atlas_metallic_roughness", "atlas_emissive"}));
        EXPECT_EQ(seen.texture_names[3], "tex_emissive");
        EXPECT_EQ(seen.first_block, 16u) << "the document's 8 bytes, rounded up to 16";
        EXPECT_EQ(seen.atlases[0].width, c.base_w);
        EXPECT_EQ(seen.atlases[0].height, c.base_h);
        EXPECT_EQ(seen.atlases[3].width, c.emissive_w);
        EXPECT_EQ(seen.atlases[3].height, c.emissive_h);
        EXPECT_EQ(seen.atlases[1].width, 4);
        // Halving the padding gives 4, 2, 1, so three levels still have at least one texel of
        // border. A 4×4 stub also has exactly three levels, so the check holds for stubs and
        // packed pages alike.
        EXPECT_EQ(seen.atlases[0].levels, 3u) << "padding 4 keeps three levels";
        for (size_t m = 0; m < c.base_at.size(); ++m) {
            const cgltf_texture_view &v = seen.materials[m].pbr_metallic_roughness.base_color_texture;
            if (!c.pbr) {
                EXPECT_EQ(memcmp(&v, &before.pbr_metallic_roughness.base_color_texture, sizeof v), 0)
                    << "a material without the model keeps its base view";
                continue;
            }
            if (c.base_at[m].first < 0) {
                EXPECT_EQ(v.texture, nullptr);
                EXPECT_FALSE(v.has_transform);
                continue;
            }
            ASSERT_TRUE(v.texture);
            EXPECT_EQ(seen.base_texture_names[m], "tex_base_color");
            EXPECT_TRUE(v.has_transform);
            // Offsets and scales are fractions of the page, so multiplying by its side gives
            // texels again. The scale covers the image without its padding: 256 / 512 = 0.5 for
            // the 256 image.
            EXPECT_FLOAT_EQ(v.transform.offset[0] * c.base_w, (float)c.base_at[m].first) << m;
            EXPECT_FLOAT_EQ(v.transform.offset[1] * c.base_h, (float)c.base_at[m].second) << m;
            EXPECT_FLOAT_EQ(v.transform.scale[0] * c.base_w, (float)c.images[(size_t)c.base[m]].first) << m;
        }
        if (!c.emissive.empty()) {
            const cgltf_texture_view &e = seen.materials[0].emissive_texture;
            ASSERT_TRUE(e.texture);
            // The 8-texel image with 4 texels of padding on both sides fills the 16-texel page
            // exactly.
            EXPECT_FLOAT_EQ(e.transform.scale[0], 0.5f) << "8 texels of a 16-texel page";
        }
    }
}

TEST(GltfCook, FormatsFollowTheChannelsAndTheDocumentComesBack)
{
    // One document serves all four cooks below, so a change left behind by one run would also
    // reach the next.
    Document d({{16, 16}, {8, 8}}, {0, 1}, {1, -1});
    // A copy of what the consumer must not leave changed.
    const std::vector<cgltf_material> materials = d.materials;
    // These are shallow copies. Equal bytes afterwards mean the document points at its original
    // arrays again, with the original counts; the materials are compared by content as well, since
    // cooking redirects their texture views.
    const cgltf_data data = d.data;
    const cgltf_buffer buffer = d.buffer;
    struct Case {
        const char *name;
        int uncompressed;
        // In channel order: base colour and emissive hold colour and use sRGB formats, while
        // normal and metallic-roughness stay linear. When compressed, the normal channel takes the
        // two-component BC5.
        KelvoTextureFormat formats[4];
    } cases[] = {
        {"RGBA8",
         1,
         {KELVO_TEXTURE_FORMAT_RGBA8_SRGB, KELVO_TEXTURE_FORMAT_RGBA8, KELVO_TEXTURE_FORMAT_RGBA8,
          KELVO_TEXTURE_FORMAT_RGBA8_SRGB}},
        {"block-compressed",
         0,
         {KELVO_TEXTURE_FORMAT_BC7_SRGB, KELVO_TEXTURE_FORMAT_BC5, KELVO_TEXTURE_FORMAT_BC7,
          KELVO_TEXTURE_FORMAT_BC7_SRGB}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The consumer's answer becomes the result of the cook, and the document has to be
        // restored whether it is true or false.
        for (bool consumer_result : {true, false}) {
            Seen seen;
            seen.result = consumer_result;
            KelvoGltfCookOptions o;
            kelvo_gltf_cook_default_options(&o);
            o.uncompressed = c.uncompressed;
            EXPECT_EQ(kelvo_gltf_cook_data(&d.data, "<test>", Provide, &d, Consume, &seen, &o), consumer_result);
            for (int a = 0; a < 4; ++a) EXPECT_EQ(seen.atlases[a].format, c.formats[a]) << a;
            EXPECT_EQ(memcmp(&d.data, &data, sizeof data), 0) << "the document's own arrays, counts and chunk";
            EXPECT_EQ(memcmp(&d.buffer, &buffer, sizeof buffer), 0);
            EXPECT_EQ(memcmp(d.materials.data(), materials.data(), materials.size() * sizeof materials[0]), 0);
        }
    }
}

TEST(GltfCook, FailuresLeaveTheConsumerUncalled)
{
    struct Case {
        const char *name;
        std::vector<std::pair<int, int>> images;
        int buffers;
        KelvoGltfCookImageProvider provider;
        // Text expected somewhere in stderr, or null where the case checks just the failure
        // itself.
        const char *message;
    } cases[] = {
        {"one 2048 image",
         {{2048, 2048}},
         1,
         Provide,
         "[kelvo_gltf_cook] channel 0: source rect 2048x2048 larger than max atlas 2048 (+4 pad)"},
        {"two buffers",
         {{8, 8}},
         2,
         Provide,
         "[kelvo_gltf_cook] expected 1 source buffer, got 2 — opt2gltf should produce single-buffer .gltf files"},
        {"a provider that fails",
         {{8, 8}},
         1,
         [](void *, const cgltf_image *, KelvoGltfCookImageView *) { return false; },
         nullptr},
        {"an image without pixels",
         {{8, 8}},
         1,
         [](void *, const cgltf_image *, KelvoGltfCookImageView *out) {
             *out = {nullptr, 8, 8};
             return true;
         },
         nullptr},
        {"a missing PNG", {{8, 8}}, 1, nullptr, "[kelvo_gltf_cook] PNG load failed: /nowhere/img0.png ("},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Document d(c.images, {0});
        // Both entries share the same bytes, and the array lives in this scope so it outlasts the
        // cook call.
        cgltf_buffer two[2] = {d.buffer, d.buffer};
        if (c.buffers == 2) d.data.buffers = two, d.data.buffers_count = 2;
        // Copied after the buffers are swapped, so the comparison below expects the two-buffer
        // array to be still in place.
        const cgltf_data before = d.data;
        Seen seen;
        testing::internal::CaptureStderr();
        // Null options select the defaults, which is why the first case reports a maximum of 2048
        // and a padding of 4.
        EXPECT_FALSE(kelvo_gltf_cook_data(&d.data, "/nowhere/model.gltf", c.provider, &d, Consume, &seen, nullptr));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(seen.calls, 0);
        EXPECT_EQ(memcmp(&d.data, &before, sizeof before), 0);
        if (c.message) {
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
        }
    }
    EXPECT_FALSE(kelvo_gltf_cook_data(nullptr, nullptr, nullptr, nullptr, Consume, nullptr, nullptr));
    Document d({}, {});
    // The document is valid here, so the missing consumer alone has to cause the refusal.
    EXPECT_FALSE(kelvo_gltf_cook_data(&d.data, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

TEST(GltfCook, VerboseLinesOnePerChannel)
{
    Document d({{16, 16}}, {0});
    Seen seen;
    KelvoGltfCookOptions o = Uncompressed();
    o.verbose = 1;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(kelvo_gltf_cook_data(&d.data, nullptr, Provide, &d, Consume, &seen, &o));
    const std::string err = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match just at the start, making this a prefix test.
    // The side is 16 + 2 × 4 = 24, rounded up to 32.
    EXPECT_EQ(err.rfind("[kelvo_gltf_cook] channel base_color: 1 sub-rects → 32×32 atlas, RGBA8 KTX2 ", 0), 0u) << err;
    size_t normal = err.find("[kelvo_gltf_cook] channel normal: stub 4×4 ("),
           mr = err.find("[kelvo_gltf_cook] channel metallic_roughness: stub 4×4 ("),
           emissive = err.find("[kelvo_gltf_cook] channel emissive: stub 4×4 (");
    // A missing text yields npos, the largest value, so it breaks the chain of comparisons or the
    // last check. The test thus proves both presence and order.
    EXPECT_TRUE(normal < mr && mr < emissive && emissive != std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 4);
}

TEST(ChannelAtlas, PackOrderPaddingAndTransforms)
{
    std::vector<uint8_t> px(128 * 128 * 4, 9);
    channel_atlas a;
    channel_atlas_init(&a, 2);
    // A zero side and null pixels are refused, and the later order check shows that neither left a
    // rectangle behind.
    EXPECT_FALSE(channel_atlas_add_rect(&a, 0, 0, 4, px.data()));
    EXPECT_FALSE(channel_atlas_add_rect(&a, 0, 4, 4, nullptr));
    const int sizes[3][2] = {{32, 32}, {64, 128}, {128, 64}};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(channel_atlas_add_rect(&a, i, sizes[i][0], sizes[i][1], px.data()));
    // An invalid maximum side or a negative padding fails without spoiling the atlas: the next
    // call packs the same rectangles.
    EXPECT_FALSE(channel_atlas_pack(&a, 0, 4));
    EXPECT_FALSE(channel_atlas_pack(&a, 256, -1));
    ASSERT_TRUE(channel_atlas_pack(&a, 2048, 4));
    const int order[3] = {1, 2, 0};  // 64 x 128 and 128 x 64 tie; the first collected goes first
    // Packing reorders the rects array, so an index no longer matches the order of adding. The
    // material number identifies a rectangle, and channel_atlas_find looks it up by that.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.rects[i].material, order[i]) << i;
    EXPECT_EQ(a.levelLimit, 3);
    // Of two with the same larger side, the larger area goes first.
    channel_atlas by_area;
    channel_atlas_init(&by_area, 0);
    ASSERT_TRUE(channel_atlas_add_rect(&by_area, 0, 128, 32, px.data()));
    ASSERT_TRUE(channel_atlas_add_rect(&by_area, 1, 128, 128, px.data()));
    ASSERT_TRUE(channel_atlas_pack(&by_area, 2048, 4));
    EXPECT_EQ(by_area.rects[0].material, 1);
    channel_atlas_free(&by_area);
    ASSERT_TRUE(channel_atlas_materialize(&a));
    float offset[2], scale[2];
    const channel_atlas_rect *r = channel_atlas_find(&a, 0);
    ASSERT_TRUE(r);
    channel_atlas_rect_uv_transform(&a, r, offset, scale);
    EXPECT_FLOAT_EQ(offset[0], (float)r->x / (float)a.width);
    EXPECT_FLOAT_EQ(scale[1], 32.0f / (float)a.height);
    // Padding wraps: the texel left of a rectangle repeats its right edge.
    std::vector<uint8_t> ramp(4 * 4 * 4);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = (uint8_t)i;
    channel_atlas b;
    channel_atlas_init(&b, 0);
    ASSERT_TRUE(channel_atlas_add_rect(&b, 5, 4, 4, ramp.data()));
    // The page is 4 + 2 × 2 = 8 texels wide, and padding 2 allows the levels 2 and 1.
    ASSERT_TRUE(channel_atlas_pack(&b, 64, 2));
    EXPECT_EQ(b.levelLimit, 2);
    ASSERT_TRUE(channel_atlas_materialize(&b));
    EXPECT_EQ(b.width, 8);
    EXPECT_EQ(b.height, 8);
    // Steps one texel left of the image's top-left corner, into the padding. The top row's right
    // edge is texel 3 of the source, bytes 12 to 15 of the ramp.
    const uint8_t *left = b.pixels + ((size_t)b.rects[0].y * b.width + b.rects[0].x - 1) * 4;
    EXPECT_EQ(memcmp(left, ramp.data() + 3 * 4, 4), 0);
    channel_atlas_free(&a);
    channel_atlas_free(&b);
    EXPECT_EQ(b.channel, 0);
    EXPECT_EQ(b.rects, nullptr);
    channel_atlas c;
    channel_atlas_init(&c, 1);
    // An atlas without rectangles still packs, into a 4×4 stub, and zero padding leaves just the
    // base level.
    ASSERT_TRUE(channel_atlas_pack(&c, 2048, 0));
    EXPECT_EQ(c.width, 4);
    EXPECT_EQ(c.levelLimit, 1);
    // The floats still hold the first atlas's values, whose scales are positive, so a zero sum
    // shows that null arguments overwrote them.
    channel_atlas_rect_uv_transform(nullptr, nullptr, offset, scale);
    EXPECT_EQ(offset[0] + offset[1] + scale[0] + scale[1], 0.0f);
}

// Rectangles that fit no page up to the largest side name their count.
TEST(ChannelAtlas, TooManyRectanglesForThePage)
{
    std::vector<uint8_t> px(60 * 60 * 4, 1);
    channel_atlas a;
    channel_atlas_init(&a, 3);
    // A padded rectangle takes 60 + 2 × 2 = 64 texels, so a 128 page holds two by two. Each one
    // fits alone; the fifth is what makes packing fail.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(channel_atlas_add_rect(&a, i, 60, 60, px.data()));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(channel_atlas_pack(&a, 128, 2));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "[kelvo_gltf_cook] channel 3: cannot fit 5 sub-rects into 128×128 atlas"),
              std::string::npos);
    channel_atlas_free(&a);
}

}  // namespace
