// ISO 9660 images from arbitrary bytes: descriptors and directory records (cycles included)
// never crash the reader, and whatever opens can be listed and read to the end.
//
// Input: one flag byte (bit 0: wrap into raw 2,352-byte sectors), then the image from logical
// sector 16 on. The 16 sectors before it are zero; the file is extended with zeros (sparsely)
// to the volume size its primary descriptor claims, so seeds stay small.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "formats/raw_sectors.h"
#include "platform/vfs_iso9660.h"
#include "support/scratch_dir.h"

static void walk(const KelvoIso9660 *image, const std::string &folder, int depth);

struct WalkContext {
    const KelvoIso9660 *image;
    std::string folder;
    int depth;
};

static int visit(void *userdata, const KelvoVfsGlobEntry *entry)
{
    WalkContext *c = (WalkContext *)userdata;
    std::string path = c->folder.empty() ? entry->name : c->folder + "/" + entry->name;
    if (entry->is_folder) {
        if (c->depth < 40) walk(c->image, path, c->depth + 1);
        return 1;
    }
    SDL_IOStream *io = KelvoIso9660_OpenFile(c->image, path.c_str(), 0);
    if (!io) return 1;
    uint8_t buffer[4096];
    while (SDL_ReadIO(io, buffer, sizeof buffer) == sizeof buffer) {
    }
    SDL_CloseIO(io);
    return 1;
}

static void walk(const KelvoIso9660 *image, const std::string &folder, int depth)
{
    WalkContext c = {image, folder, depth};
    KelvoIso9660_Glob(image, folder.c_str(), nullptr, 0, 1, visit, &c);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) return 0;
    std::vector<uint8_t> logical(16 * 2048 + (size - 1), 0);
    if (size > 1) memcpy(logical.data() + 16 * 2048, data + 1, size - 1);
    uint64_t volume = 0;
    if (logical.size() >= 17 * 2048)
        volume = (uint64_t)logical[16 * 2048 + 80] | ((uint64_t)logical[16 * 2048 + 81] << 8) |
                 ((uint64_t)logical[16 * 2048 + 82] << 16) | ((uint64_t)logical[16 * 2048 + 83] << 24);
    if (volume > 32768) volume = 32768;  // at most 64 MiB of zeros, and those sparse
    int raw = data[0] & 1;
    std::vector<uint8_t> bytes = raw ? formats::RawMode1Sectors(logical) : logical;
    uint64_t sector = raw ? 2352 : 2048;

    char path[512];
    snprintf(path, sizeof path, "%s/image.iso", velmora_test::ScratchRoot("fuzz-iso9660").c_str());
    FILE *f = fopen(path, "wb");
    if (!f) return 0;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    if (volume * sector > bytes.size() && truncate(path, (off_t)(volume * sector)) != 0) return 0;

    KelvoIso9660 *image = KelvoIso9660_Open(path);
    if (image) {
        walk(image, "", 0);
        KelvoVfsStat st;
        KelvoIso9660_Stat(image, "a/../b", 1, &st);
        KelvoIso9660_Destroy(image);
    }
    remove(path);
    return 0;
}
