// Any bytes as the one DAT file "RESDATA.TXT" lists, through the original 2D loader: the groups
// it lists are loaded one by one (at most eight). Each either fails with a reason and no frames,
// or gives frames with pixels inside the decoder's bounds.
#include <SDL3/SDL_log.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "fuzz/fuzz_files.h"
#include "gamedata/qor_dat.h"
#include "platform/vfs.h"
#include "remaster/ui/original_2d.h"

static KelvoVfs *folder_vfs(void)
{
    static KelvoVfs *vfs = [] {
        SDL_SetLogPriorities(SDL_LOG_PRIORITY_CRITICAL);
        const std::string &folder = FuzzGameFolder();
        const char list[] = "G.DAT\r\n";
        FuzzWriteFile(folder + "/RESDATA.TXT", (const uint8_t *)list, sizeof list - 1);
        KelvoVfsDesc desc = {};
        desc.asset_root = desc.resource_root = desc.user_root = desc.spare_root = folder.c_str();
        return KelvoVfs_Create(&desc);
    }();
    return vfs;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    KelvoVfs *vfs = folder_vfs();
    if (!vfs) return 0;
    FuzzWriteFile(FuzzGameFolder() + "/G.DAT", data, size);
    QorRemasterOriginal2d *loader = QorRemasterOriginal2d_Create(vfs);
    if (!loader) return 0;
    char error[256] = "";
    Qor2dFrameSet set = {};
    // The first request reads the list: a DAT whose groups cannot be listed leaves it empty (and
    // fails every group alike); otherwise group 0 may still fail to decode.
    QorRemasterOriginal2d_LoadDatGroup(loader, 0, &set, error, sizeof error);
    Qor2dFrameSet_Free(&set);
    if (loader->dat_list_loaded) {
        if (loader->dat_count != 1) abort();
        const QorRemasterOriginal2dDat &dat = loader->dats[0];
        if (dat.group_count < 0 || dat.group_count > QOR_ORIGINAL_2D_MAX_DAT_GROUPS) abort();
        for (int32_t g = 0; g < dat.group_count && g < 8; ++g) {
            int result =
                QorRemasterOriginal2d_LoadDatGroup(loader, (uint16_t)dat.group_ids[g], &set, error, sizeof error);
            if ((result == QOR_ORIGINAL_2D_OK) != (set.count > 0)) abort();
            for (int32_t i = 0; i < set.count; ++i) {
                const Qor2dFrame &f = set.frames[i];
                if (!f.pixels || f.width < 1 || f.height < 1 || f.width > QOR_DAT_MAX_WIDTH) abort();
            }
            Qor2dFrameSet_Free(&set);
        }
    } else if (loader->dat_count != 0) {
        abort();
    }
    QorRemasterOriginal2d_Destroy(loader);
    return 0;
}
