#include "frontend/frontend_resources.h"

#include <stdlib.h>
#include <string.h>

#include "audio/frontend_file_stream.h"
#include "audio/frontend_sound.h"
#include "audio/music.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_dialog.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_text.h"
#include "frontend/pilot_session.h"
#include "gamedata/cutscene.h"
#include "gamedata/pilot.h"
#include "gamedata/ship_list.h"
#include "gamedata/string_table.h"
#include "host/port.h"
#include "options/game_config.h"
#include "rooms/frontend_email.h"
#include "rooms/rooms.h"

uint8_t *g_frontendMission;
char *g_frontendChatLogBuffer;
int32_t g_frontendChatLogUsedBytes;

// The standing image lists of the front end, loaded at boot in this order.
static const char *const boot_lists[] = {
    "frontres\\combat\\combat.lst",     "frontres\\datapad\\top.lst",       "frontres\\datapad\\awards.lst",
    "frontres\\icons\\icons.lst",       "frontres\\skirmish\\skirmish.lst", "frontres\\family\\family.lst",
    "frontres\\cutscene\\cutscene.lst", "frontres\\config\\config.lst",
};

// A buffer of the run, zeroed again when the boot runs once more.
static void *fresh_zeroed(void *old, size_t bytes)
{
    free(old);
    return calloc(1, bytes);
}

static void load_last_pilot(void)
{
    // The settings field need not end in a zero.
    char name[sizeof g_gameConfig.lastpilot + 1];
    memcpy(name, g_gameConfig.lastpilot, sizeof g_gameConfig.lastpilot);
    name[sizeof g_gameConfig.lastpilot] = 0;
    if (!name[0] || Pilot_FindAndLoadByName(name)) return;
    // A name that cannot name a pilot file (from a hand-edited settings file) creates none.
    if (FrontendDialog_IsValidPilotName(name)) Pilot_CreateNew(name);
}

int Frontend_LoadResources(void)
{
    g_frontendMission = (uint8_t *)fresh_zeroed(g_frontendMission, FRONTEND_MISSION_BYTES);
    FrontendDisplay_DisableEscapeClose();
    FrontendDisplay_SetSurfaceClearColor(0);
    FrontendCursor_Show();
    FrontendDisplay_ClearPresentFrameReady();
    FrontendDisplay_EnableOffscreenRestore();
    FrontendText_LoadFont(15);
    FrontendText_LoadFont(12);
    FrontendText_LoadFont(10);
    for (const char *list : boot_lists) FrontImage_LoadResourceList(list);
    FrontImage_InitAtlasSprites();
    FrontendCursor_LoadResources();
    FrontendSound_LoadList("sfx\\sfx.lst");
    // The cursor grows its own save buffer to the picture it is given.
    FrontendCursor_SetImageResourceForCurrentTheme("cursor");
    memset(&g_pilotData, 0, sizeof g_pilotData);
    FrontendString_LoadTable("fronttxt.txt");
    ShipList_Load();
    FrontendMedals_LoadTable();
    Cutscene_LoadTable("frontres\\cutscene\\cutscene.txt");
    g_frontendChatLogBuffer = (char *)fresh_zeroed(g_frontendChatLogBuffer, FRONTEND_CHAT_LOG_BYTES);
    g_frontendChatLogUsedBytes = 0;
    FrontendColor_Init();
    load_last_pilot();
    Music_Init(FrontendSound_GetDirectSound());
    FrontendFileStream_InitSlotBuffer(1, FRONTEND_STREAM_SLOT_CAPACITY, FRONTEND_STREAM_SLOT_PRELOAD);
    Pilot_ParseCommandLine(g_cmdLine);
    return 0;
}

int ErrorText_LoadLine(const char *text)
{
    (void)text;
    return 0;
}
