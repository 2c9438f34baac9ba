// Any bytes as "RESDATA.TXT" for the original 2D loader, over a folder that holds two small DAT
// files (A.DAT with groups 1 and 2, B.DAT with group 2). The list either fails with a reason, or
// every group it finds comes back with frames; nothing the list names beyond 64 DATs is kept.
#include <SDL3/SDL_log.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "formats/dat_writer.h"
#include "formats/file_tree.h"
#include "fuzz/fuzz_files.h"
#include "platform/vfs.h"
#include "remaster/ui/original_2d.h"

namespace {

formats::DatGroup Group(int16_t id, uint16_t image_id)
{
    formats::DatGroup group;
    group.group_id = id;
    formats::DatImage image;
    image.width = 3;
    image.height = 2;
    image.group_id = id;
    image.image_id = image_id;
    image.palette = {0, 0, 0, 255, 255, 255};
    image.pixels.assign(6, formats::DatPixel{1, 255});
    group.images.push_back(image);
    return group;
}

KelvoVfs *Folder(void)
{
    static KelvoVfs *vfs = [] {
        SDL_SetLogPriorities(SDL_LOG_PRIORITY_CRITICAL);
        const std::string &folder = FuzzGameFolder();
        formats::WriteFile(folder, "A.DAT", formats::DatFile({Group(1, 1), Group(2, 1)}, 0));
        formats::WriteFile(folder, "B.DAT", formats::DatFile({Group(2, 2)}, 1));
        KelvoVfsDesc desc = {};
        desc.asset_root = desc.resource_root = desc.user_root = desc.spare_root = folder.c_str();
        return KelvoVfs_Create(&desc);
    }();
    return vfs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    KelvoVfs *vfs = Folder();
    if (!vfs) return 0;
    FuzzWriteFile(FuzzGameFolder() + "/RESDATA.TXT", data, size);
    QorRemasterOriginal2d *loader = QorRemasterOriginal2d_Create(vfs);
    if (!loader) return 0;
    for (int32_t group : {1, 2, 3}) {
        Qor2dFrameSet set = {};
        char error[256];
        memset(error, 'x', sizeof error);
        int result = QorRemasterOriginal2d_LoadDatGroup(loader, group, &set, error, sizeof error);
        if (result < QOR_ORIGINAL_2D_OK || result > QOR_ORIGINAL_2D_FAILED) abort();
        if (!memchr(error, 0, sizeof error)) abort();
        if ((result == QOR_ORIGINAL_2D_OK) != (set.count > 0)) abort();
        if (loader->dat_count < 0 || loader->dat_count > QOR_ORIGINAL_2D_MAX_DATS) abort();
        for (int32_t i = 0; i < set.count; ++i)
            if (!set.frames[i].pixels || set.frames[i].width != 3) abort();
        Qor2dFrameSet_Free(&set);
    }
    QorRemasterOriginal2d_Destroy(loader);
    return 0;
}
