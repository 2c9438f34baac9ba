// The shared main of every test executable: headless SDL, a private user folder, and a
// fatal-error sink that turns any message box nobody scripted into a printed failure.
#include <SDL3/SDL_hints.h>
#include <SDL3/SDL_stdinc.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/dialog.h"
#include "support/scratch_dir.h"

// Only the sanitizer build keeps libraries loaded, and only Linux builds it.
#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#endif

namespace {

int unexpected_message_box(void *, const KelvoMessageBoxDesc *desc, int *out_id)
{
    ADD_FAILURE() << "unexpected message box \"" << desc->title << "\": " << desc->message;
    *out_id = -1;
    return 1;
}

int unexpected_folder_dialog(void *, const KelvoFolderDialogDesc *, KelvoFolderDialogCallbackFn callback,
                             void *userdata)
{
    ADD_FAILURE() << "unexpected folder picker";
    const char *none[] = {nullptr};
    callback(userdata, none, -1);
    return 1;
}

const KelvoDialogOps test_dialog_ops = {unexpected_message_box, unexpected_folder_dialog, nullptr};

// The leak check runs at exit, after SDL and the Vulkan loader have unloaded the system libraries
// they opened: their own leaks then have no module name and no suppression can name them. Keeping
// those libraries loaded until the end lets the suppressions see whose leaks they are.
void keep_system_libraries_loaded()
{
#if defined(__SANITIZE_ADDRESS__)
    static const char *const libraries[] = {
        "libvulkan.so.1", "libvulkan_lvp.so",  "libX11.so.6",    "libX11-xcb.so.1", "libxcb.so.1",
        "libXext.so.6",   "libXcursor.so.1",   "libXi.so.6",     "libXrandr.so.2",  "libXfixes.so.3",
        "libXss.so.1",    "libxkbcommon.so.0", "libdbus-1.so.3", "libasound.so.2",  "libdecor-0.so.0",
    };
    for (const char *name : libraries) dlopen(name, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
#endif
}

}  // namespace

int main(int argc, char **argv)
{
    // SDL's environment calls, so the Windows build sets the same variables.
    SDL_setenv_unsafe("SDL_AUDIO_DRIVER", "dummy", 0);
    if (!getenv("DISPLAY") || !getenv("DISPLAY")[0]) SDL_setenv_unsafe("SDL_VIDEO_DRIVER", "offscreen", 1);
    // Never touch the real user's settings: each test process gets its own data home.
    SDL_setenv_unsafe("XDG_DATA_HOME", velmora_test::ScratchFolder().c_str(), 1);
    Kelvo_SetDialogOps(&test_dialog_ops);
    keep_system_libraries_loaded();

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
