#include "gamedata/string_table.h"

const char *g_strPanelStrings[32];
