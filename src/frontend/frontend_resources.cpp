#include "frontend/frontend_resources.h"

#include "frontend/frontend_color.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_text.h"
#include "gamedata/ship_list.h"

// The standing image lists of the front end, loaded at boot in this order.
static const char *const boot_lists[] = {
    "frontres\\combat\\combat.lst",     "frontres\\datapad\\top.lst",       "frontres\\datapad\\awards.lst",
    "frontres\\icons\\icons.lst",       "frontres\\skirmish\\skirmish.lst", "frontres\\family\\family.lst",
    "frontres\\cutscene\\cutscene.lst", "frontres\\config\\config.lst",
};

// Of the boot resources the fonts, the image lists, the atlas and cursor sprites, the colours and
// the craft catalogue exist yet; nothing here fails the start, a missing part stays empty.
int Frontend_LoadResources(void)
{
    FrontendCursor_Show();
    FrontendText_LoadFont(15);
    FrontendText_LoadFont(12);
    FrontendText_LoadFont(10);
    for (const char *list : boot_lists) FrontImage_LoadResourceList(list);
    FrontImage_InitAtlasSprites();
    FrontendCursor_LoadResources();
    // The cursor grows its own save buffer to the picture it is given.
    FrontendCursor_SetImageResourceForCurrentTheme("cursor");
    FrontendColor_Init();
    ShipList_Load();
    return 0;
}
