#include <SDL3/SDL_stdinc.h>
#include <stdlib.h>

#include "frontend/frontend_dialog.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_text.h"
#include "gamedata/pilot.h"
#include "gamedata/ship_list.h"
#include "host/main.h"
#include "host/presentation.h"
#include "host/runtime/file_io.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"

namespace velmora_test {

int RunMain(std::vector<std::string> args)
{
    args.insert(args.begin(), BinaryDir() + "/velmora");
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // A process starts with no front-end pictures; the program frees none at its end, so an
    // earlier run's would keep every name of the boot lists taken.
    FrontImage_FreeAllResources();
    // Nor fonts or a ship list: the program loads each only while none is loaded, so an earlier
    // test's would stand in for the files this run is given.
    FrontendText_FreeAllFonts();
    ShipList_Free();
    File_ClearFatalError();
    // A process starts with no pilot; an earlier test's record would stand in for the new user's.
    Pilot_ResetRecord();
    // Nor a dialog an earlier test ended from outside, which would hand back its old answer.
    FrontendDialog_ResetState();
    // And the presentation frame a process starts with: an earlier run's would keep its width
    // while the new window's canvas starts at the frame's first size, and a window of that same
    // shape would then never set the canvas to it.
    QorPresentation_SyncToWindow(1920, 1080);
    return SDL_main((int)args.size(), argv.data());
}

// SDL reads the environment through its own copy: the unsafe setter changes both.
FreshUserData::FreshUserData()
{
    const char *home = getenv("XDG_DATA_HOME");
    previous_ = home ? home : "";
    SDL_setenv_unsafe("XDG_DATA_HOME", ScratchFolder().c_str(), 1);
}

FreshUserData::~FreshUserData() { SDL_setenv_unsafe("XDG_DATA_HOME", previous_.c_str(), 1); }

}  // namespace velmora_test
