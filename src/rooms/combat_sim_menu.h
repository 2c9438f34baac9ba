// The room behind the concourse's combat door: the single-player combat simulator, the
// multiplayer set-up or the way back. Two looks: the simulator pods with hot spots and pod
// animations, or, while the tour is at one of its first missions, a menu of text buttons.
#pragma once

#include <stdint.h>

enum {
    COMBAT_SIM_MENU_CHOOSING = 0,
    COMBAT_SIM_MENU_MULTI_ANIMATING = 1,
    COMBAT_SIM_MENU_SINGLE_ANIMATING = 2,
    COMBAT_SIM_MENU_GO_MULTI = 3,
    COMBAT_SIM_MENU_GO_SINGLE = 4,
};
extern int32_t g_combatSimMenuPendingTransition;
// The packed box colour of the buttons and labels, and the glyphs' gradient background.
extern uint32_t g_combatSimMenuTranslucentFillColor;

// 1 when the player quits through Escape, else 0.
int CombatSimMenu_Update(int32_t frame_counter);
void CombatSimMenu_Exit(int32_t frame_counter);
// The multiplayer set-up screen, which has no network game to set up in this system: its update
// keeps the pod's picture with a line telling how to go back, opens the datapad on Escape (1 when
// the player quits there) and returns to the menu on Space, Enter, Backspace or a click; its exit
// frees the background and the transport icons, empties the keyboard buffer, resets the
// scrollable controls and copies the session name to its text field.
int MultiplayerSetup_Update(int32_t frame_counter);
void MultiplayerSetup_Exit(int32_t frame_counter);
