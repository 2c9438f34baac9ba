// The rooms' controls in the demo data: the side bars that slide out of the bottom corners with
// their button sockets, the sprite buttons the bars carry, the briefing's caption bars, the
// front-end cursor and the debriefing's tally logos.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "formats/dat_writer.h"

enum {
    CONTROLS_SIDEBAR_FRAMES = 20,  // 0 closed, 1-9 opening, 10-19 closing again
    CONTROLS_CURSOR_GROUP = 15220,
};

// Catalogue sprites of the atlas group 15000: "leftbar1" to "leftbar5" (sprites 1100 + 100 (n - 1)
// + frame) and "rightbar1" to "rightbar5" (2100 + ...), bar n carrying n button sockets.
std::vector<formats::DatImage> Controls_SidebarSprites(int16_t group);

// The cursor group: the pointer and its three other looks, plain and in the family room's tone.
formats::DatGroup Controls_CursorGroup(void);

// Writes the sprite buttons and the tally logos into FRONTRES/ICONS/ (raw pictures whose blue
// level the buttons tint) and returns their lines of the icons list.
std::string Controls_WriteButtons(const std::string &root, int *ok);

// Writes the combat-simulator set-up room's buttons (the skirmish, melee, load, save, clear, quick
// start and battle re-entry buttons) into FRONTRES/SKIRMISH/ and returns the skirmish list's lines
// of all but the skirmish button, which the list's first line names.
std::string Controls_WriteSetupButtons(const std::string &root, int *ok);
// Writes the briefing's three caption bars (tour, combat simulator, family) into FRONTRES/COMBAT/
// and returns their list lines.
std::string Controls_WriteBriefBars(const std::string &root, int *ok);
