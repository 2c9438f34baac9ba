// The subtitle reader and the per-frame drawing on arbitrary file contents: no read outside the
// table or a record, whatever the numbers and line lengths.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>

#include "host/movie.h"
#include "host/runtime/file_io.h"
#include "platform/vfs.h"
#include "support/scratch_dir.h"

static KelvoVfs fuzz_vfs;
static std::string fuzz_folder;

static void prepare(void)
{
    if (!fuzz_folder.empty()) return;
    fuzz_folder = velmora_test::ScratchRoot("fuzz-sub", true).c_str();
    KelvoVfs_SetRoot(&fuzz_vfs, KELVO_VFS_ROOT_GAME_DATA, fuzz_folder.c_str());
    File_SetVfs(&fuzz_vfs);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    prepare();
    FILE *f = fopen((fuzz_folder + "/m.sub").c_str(), "wb");
    if (!f) return 0;
    if (size) fwrite(data, 1, size, f);
    fclose(f);
    if (Movie_LoadSubtitles("m.snm")) {
        static const uint32_t frames[] = {0, 1, 9, 10, 100, 0x7FFFFFFFu, 0xFFFFFFF0u, 0xFFFFFFFFu};
        for (uint32_t frame : frames) {
            g_movieFrameNumber = frame;
            Movie_DrawSubtitlesForCurrentFrame();
        }
    }
    Movie_FreeSubtitles();
    return 0;
}
