// The movie open path on arbitrary bytes: probing, stream set-up and the first decodes must end
// in a clean failure or a normal playback, never a crash or a hang.
#include <SDL3/SDL_timer.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>

#include "legacy_api/video.h"
#include "platform/vfs.h"
#include "support/scratch_dir.h"

static KelvoVfs fuzz_vfs;
static std::string fuzz_folder;

static void prepare(void)
{
    if (!fuzz_folder.empty()) return;
    fuzz_folder = velmora_test::ScratchRoot("fuzz-movie", true).c_str();
    KelvoVfs_SetRoot(&fuzz_vfs, KELVO_VFS_ROOT_GAME_DATA, fuzz_folder.c_str());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    prepare();
    FILE *f = fopen((fuzz_folder + "/m.snm").c_str(), "wb");
    if (!f) return 0;
    if (size) fwrite(data, 1, size, f);
    fclose(f);
    KelvoVideoOpenInfo info = {};
    info.vfs = &fuzz_vfs;
    info.path = "m.snm";
    info.autoplay = 1;
    info.max_width = 256;
    info.max_height = 256;
    info.max_frame_memory = 1 << 20;
    KelvoVideoPlayer *player = Kelvo_VideoOpen(&info);
    if (!player) return 0;
    // A few updates, bounded in time; closing stops whatever the thread still does.
    uint64_t end = SDL_GetTicks() + 20;
    while (SDL_GetTicks() < end) {
        Kelvo_VideoUpdate(player);
        int state = Kelvo_VideoGetState(player);
        if (state == KELVO_VIDEO_FAILED || state == KELVO_VIDEO_ENDED) break;
        SDL_DelayNS(500000);
    }
    Kelvo_VideoClose(player);
    return 0;
}
