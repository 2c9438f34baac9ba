// The options datapad over a private game-data and user folder: frames of scripted input, each
// 150 ms after the last, through the front end's modal levels.
#pragma once

#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include <string>

#include "combat_sim/mission_setup.h"
#include "frontend/frontend_screen_support.h"
#include "host/runtime/file_io.h"
#include "host/runtime/host_clock.h"
#include "options/game_config.h"
#include "options/options_datapad.h"

namespace velmora_test {

class DatapadFixture : public FrontendScreenTest {
   protected:
    void SetUp() override
    {
        FrontendScreenTest::SetUp();
        // The one private folder serves as both the game-data and the user folder, and the mount
        // comes before Config_Load so that the load works on this folder.
        ASSERT_TRUE(InitVfsWithUserFolder(&vfs, dir.path(), dir.path()));
        Config_Load();
        Config_ResetOptionsDatapad();
        QorTime_Reset();
        QorTime_AdvanceHostClock(1000000);
        g_frontendMissionSessionMode = 0;
    }
    void TearDown() override
    {
        Config_ResetOptionsDatapad();
        // The file layer goes back to the platform's VFS before this one is torn down, since a
        // global must not keep pointing at a member that is about to go.
        File_SetVfs(Kelvo_GetVfs());
        KelvoVfs_DeinitInternal(&vfs);
        FrontendScreenTest::TearDown();
    }
    // One front-end frame of the datapad with this input, 150 ms after the last.
    int Frame(const InputFrame &in = InputFrame{})
    {
        QorTime_AdvanceHostClock(150000);
        FeedInput(in);
        // One modal tick runs per frame. A status of 1 or 2 ends the current level, and the return
        // value then tells whether a level is still active.
        if (FrontendScreen_IsModalActive()) {
            const int status = FrontendScreen_TickModal();
            if (status == 1 || status == 2) FrontendScreen_EndModal();
        }
        FrontendMouse_ClearAllClicks();
        return FrontendScreen_IsModalActive();
    }
    // Opens the datapad and spends one empty frame on its initialisation. A failed ASSERT here
    // returns from Open only, so the calling test body still runs on.
    void Open(int restricted = 0)
    {
        g_configRestrictedOptionsModalActive = restricted;
        FrontendRect whole = {0, 0, 639, 479};
        ASSERT_EQ(FrontendScreen_BeginModal(Config_OptionsDatapadUpdate, &whole), 1);
        Frame();  // the opening frame
        ASSERT_EQ(g_configOptionsDatapadInitialized, 1);
    }
    static InputFrame Key(int scancode, int held = 0)
    {
        InputFrame f;
        (held ? f.keys_held : f.keys_pressed) = {scancode};
        return f;
    }
    // Gives -1 when config.cfg does not exist, which keeps a missing file apart from an empty one
    // of size 0.
    long ConfigSize() const
    {
        struct stat st;
        return stat((dir.path() + "/config.cfg").c_str(), &st) == 0 ? (long)st.st_size : -1;
    }
    void WriteGameFile(const std::string &name, const std::string &text) const
    {
        FILE *f = fopen((dir.path() + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    TempDir dir;
    KelvoVfs vfs = {};
};

}  // namespace velmora_test
