#include "frontend/frontend_resources.h"

#include "gamedata/ship_list.h"

// Of the boot resources only the craft catalogue exists yet; a missing one is logged there.
int Frontend_LoadResources(void)
{
    ShipList_Load();
    return 0;
}
