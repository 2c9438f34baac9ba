// The game's fixed texts, filled from "strings.txt" at start-up.
#pragma once

#include <stddef.h>
#include <stdint.h>

extern const char *g_strPanelStrings[32];
