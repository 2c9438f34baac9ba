// Sprite groups of arbitrary geometry and counts as texture types, on both render paths and as
// the font type, and font sheets of any size and pixel layout through the font remap: loading,
// frame selection and freeing stay inside their tables and leave no texture surface behind.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "classic_render/std3d.h"
#include "classic_render/std3d_recorder.h"
#include "classic_render/sw3d.h"
#include "flight/fe_disk_io.h"
#include "flight/flight_text.h"
#include "formats/dat_writer.h"
#include "fuzz/fuzz_files.h"
#include "gamedata/model/model_type.h"
#include "gamedata/sprite_resource.h"
#include "gamedata/sprite_texture.h"
#include "host/runtime/memory.h"

namespace {

// A cursor over the input that gives 0 once the bytes run out, so a short input still builds a
// complete case. It is passed by reference, so each stage goes on where the one before stopped.
struct Reader {
    const uint8_t *data;
    size_t size, at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
};

// The bytes' sprite group: up to 8 images of up to 255 x 255 pixels, any kind.
std::vector<uint8_t> group_file(Reader &r, int16_t group)
{
    formats::DatGroup g{group, {}};
    const int count = r.byte() % 9;
    for (int i = 0; i < count; ++i) {
        formats::DatImage image;
        static const uint16_t kinds[] = {24, 25, 7, 9};
        image.kind = kinds[r.byte() % 4];
        image.width = r.byte(), image.height = r.byte();
        image.group_id = group, image.image_id = (uint16_t)(i + 1);
        const int colours = 1 + r.byte() % 4;
        // A braced list evaluates its calls from left to right, so the three bytes of a colour are
        // taken in input order.
        for (int c = 0; c < colours; ++c) image.palette.insert(image.palette.end(), {r.byte(), r.byte(), r.byte()});
        const uint8_t fill = r.byte();
        // The modulo keeps every index inside the palette just built: with fill 5 and 3 colours,
        // pixel 6 gets (6 ^ 5) % 3 = 0, and 6 & 5 = 4 makes its second value 255. A zero width or
        // height leaves the image without pixels.
        for (int p = 0; p < image.width * image.height; ++p)
            image.pixels.push_back({(uint8_t)((p ^ fill) % colours), (uint8_t)((p & fill) ? 255 : 0)});
        g.images.push_back(image);
    }
    return formats::DatFile({g}, r.byte() & 1);
}

void load_select_free(Reader &r, int32_t type, int32_t hardware)
{
    // Hardware textures are made on std3D opened over the recording stand-in.
    Std3DRecorderWorld device;
    if (hardware && !Std3DRecorder_Open(&device, 64, 64, 1)) abort();
    g_useHardware3D = hardware;
    ModelTypeEntry *e = &g_modelTypeTable[type];
    memset(e, 0, sizeof *e);
    e->type_flags = r.byte();
    // 50 is the group number the entry point writes into FT.DAT.
    e->list = (uint16_t)(r.byte() & 1 ? 50 : 51);  // 51 is not in the catalogue
    e->line = r.byte();
    // Taken before the load, so the comparison after freeing shows surfaces left behind as well as
    // surfaces counted down twice.
    const int32_t live = g_texSurfaceCount;
    FeDiskIo_LoadTexturesForType(type);
    for (int i = 0; i < 4; ++i) {
        // Frames run from -128 to 127, so negative ones are asked for too; sizes are even, 0 to
        // 510.
        const int32_t frame = (int8_t)r.byte(), size = r.byte() << 1;
        const int32_t out = FeDiskIo_SelectTextureFrame(type, frame, size);
        if (out < size) abort();
        if (e->resource && e->frames) {
            const auto *t = (const SpriteTexLevelImage *)e->frames;
            // The table holds `levels` records for each of the e->line frames: 3 frames of 4
            // levels make 12 records, and the selected one must be among them.
            const int32_t levels = (e->type_flags & FEDISKIO_TEX_ONE_LEVEL) || type == 418 ? 1 : 4;
            const auto *cur = (const SpriteTexLevelImage *)e->resource;
            if (cur < t || cur >= t + (size_t)e->line * levels) abort();
        }
    }
    FeDiskIo_FreeTexturesForType(type);
    // The second call meets an entry that was just freed and must leave the surface count as it
    // is.
    FeDiskIo_FreeTexturesForType(type);
    if (e->frames || e->resource || g_texSurfaceCount != live || g_flightFontTextures) abort();
    Std3DRecorder_Close(&device);
}

void remap_sheets(Reader &r)
{
    const int32_t count = r.byte() % 4, levels = 1 + r.byte() % 2;
    // With a count of 0 the table still has room for one sheet, so the remap gets a real pointer.
    auto *frames = (SpriteTexLevelImage *)Memory_CallocTagged("SPECIESTMINFO", (size_t)(count ? count : 1) * levels,
                                                              sizeof(SpriteTexLevelImage));
    if (!frames) return;
    for (int32_t i = 0; i < count * levels; ++i) {
        SpriteTexLevelImage *s = &frames[i];
        s->width = (uint16_t)(r.byte() << 1), s->height = (uint16_t)(r.byte() << 1);
        if (r.byte() & 1) continue;
        const uint16_t code = (uint16_t)(r.byte() % 14);
        // A 4 x 2 sheet takes 18 + 8 * 4 = 50 bytes with code 1 and 18 + 8 * 2 = 34 with any other
        // code.
        const size_t bytes = 18 + (size_t)s->width * s->height * (code == 1 ? 4 : 2);
        s->image = (uint8_t *)calloc(1, bytes);
        if (s->image) memcpy(s->image, &code, 2);
    }
    // The sheets and their table are handed over here; afterwards only the returned table and its
    // images are released.
    SpriteTexLevelImage *fonts = FlightText_RemapHardwareFontTextures(frames, count, levels);
    if (!fonts) return;
    for (int t = 0; t < FLIGHT_FONT_TEXTURES; ++t) free(fonts[t].image);
    Memory_FreeTagged("SPECIESTMINFO", fonts);
    // The table is gone, and load_select_free aborts on a pointer still set here when the next
    // input runs.
    g_flightFontTextures = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string &root = FuzzGameFolder();
    Reader r{data, size};
    std::vector<uint8_t> file = group_file(r, 50);
    FuzzWriteFile(root + "/FT.DAT", file.data(), file.size());
    static const char catalogue[] = "FT.DAT\n";
    FuzzWriteFile(root + "/Resdata.txt", (const uint8_t *)catalogue, sizeof catalogue - 1);
    if (SpriteResource_LoadCatalog("Resdata.txt") != 0) return 0;
    // load_select_free clears the whole entry, so the one for 418 is kept aside and put back.
    const ModelTypeEntry saved = g_modelTypeTable[418];
    load_select_free(r, 300, r.byte() & 1);
    load_select_free(r, 418, 1);
    g_modelTypeTable[418] = saved;
    remap_sheets(r);
    // Comes after both types have released their textures, which were loaded from these groups.
    SpriteResource_FreeGroups();
    g_useHardware3D = 0;
    return 0;
}
