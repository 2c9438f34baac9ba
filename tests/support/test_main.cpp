// The shared main of every test executable: headless SDL, a private user folder, and a
// fatal-error sink that turns any message box nobody scripted into a printed failure.
#include <SDL3/SDL_hints.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/dialog.h"
#include "support/scratch_dir.h"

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

}  // namespace

int main(int argc, char **argv)
{
    setenv("SDL_AUDIO_DRIVER", "dummy", 0);
    if (!getenv("DISPLAY") || !getenv("DISPLAY")[0]) setenv("SDL_VIDEO_DRIVER", "offscreen", 1);
    // Never touch the real user's settings: each test process gets its own data home.
    setenv("XDG_DATA_HOME", velmora_test::ScratchFolder().c_str(), 1);
    Kelvo_SetDialogOps(&test_dialog_ops);

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
