/*
 * Puts a complete demo game under the screen tests: the files are written to a temporary folder,
 * mounted in a file system the fixture owns, and loaded on top of the base fixture's surfaces.
 * Frame feeds input and runs one step between the start and commit of a snapshot, which DrawsOf
 * then reads. SoundCount listens on the global trace hook instead.
 */
#include "frontend/frontend_screen_support.h"

#include <string.h>

#include "flight/flight_trace.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_text.h"
#include "gamedata/ship_list.h"
#include "gamedata/sprite_resource.h"
#include "host/runtime/file_io.h"
#include "host/snapshot/snapshot.h"
#include "platform/kelvo.h"

namespace velmora_test {

void DemoScreenTest::SetUp()
{
    FrontendScreenTest::SetUp();
    ASSERT_EQ(WriteDemoData(dir_.Join("game")), 1);
    ASSERT_TRUE(InitVfsWithUserFolder(&vfs_, dir_.Join("game"), dir_.path()));
    KelvoVfs_SetRootOptions(&vfs_, KELVO_VFS_ROOT_GAME_DATA, 1);
    ASSERT_EQ(SpriteResource_LoadCatalog("Resdata.txt"), 0);
    // The boot loads the ship list only while none is loaded: an earlier case's would stand in.
    ShipList_Free();
    ASSERT_EQ(Frontend_LoadResources(), 0);
    ASSERT_EQ(FrontImage_ResourceExists("slidethumb"), 1) << "the demo's widget pictures";
    FrontendCursor_Hide();
    // The boot turns the background scheme on; the screens here draw without it unless they ask.
    g_offscreenRestoreEnabled = 0;
}

void DemoScreenTest::TearDown()
{
    FrontendCursor_FreeResources();
    FrontImage_FreeAtlasResources();
    FrontImage_FreeAllResources();
    FrontendText_FreeAllFonts();
    SpriteResource_FreeGroups();
    // The file layer gets the platform's file system back before vfs_ is torn down, so it is not
    // left using a dead one.
    File_SetVfs(Kelvo_GetVfs());
    KelvoVfs_DeinitInternal(&vfs_);
    FrontendScreenTest::TearDown();
}

void DemoScreenTest::Frame(const InputFrame &input, const std::string &typed)
{
    FeedInput(input);
    // The cast keeps characters above 127 from turning negative.
    for (char c : typed) Keyboard_EnqueueChar((uint8_t)c);
    QorSnapshot_BeginTick();
    if (FrontendScreen_IsModalActive()) {
        int r = FrontendScreen_TickModal();
        // Answers 1, 2 and 3 close the modal; with 0 it stays for the next frame.
        if (r == 1 || r == 2 || r == 3) FrontendScreen_EndModal();
    } else {
        FrontendScreen_RunFrame();
    }
    QorSnapshot_Commit();
}

int DemoScreenTest::DrawsOf(const char *name)
{
    const QorSnapshot *s = QorSnapshot_Current();
    int n = 0;
    for (uint32_t i = 0; i < s->draw_count; i++) n += strcmp(s->draws[i].name, name) == 0;
    return n;
}

int SoundCount::played;

SoundCount::SoundCount()
{
    played = 0;
    // The hook receives only a name, so the count is static. Use one counter at a time: a second
    // resets the count, and the first destroyed removes the hook for both.
    g_flightTraceHook = [](const char *name) { played += strcmp(name, "FrontendSound_PlayUISound") == 0; };
}

SoundCount::~SoundCount() { g_flightTraceHook = nullptr; }

}  // namespace velmora_test
