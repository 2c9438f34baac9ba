// What the simulation asks of the cockpit besides messages (hud_message.h): the player's view
// state, the HUD on or off, the map view, the cockpit put back after a hull hit or a view change,
// the shield-side flash and the wingman command menu's refresh. Each call is a request the HUD
// carries out; none hands back what the cockpit shows.
#pragma once

#include <stdint.h>

// Stores the view state; for the local player also the projection's vertical offset.
void Hud_SetHudViewState(int32_t state, int32_t player);
void Hud_EnableHudDrawElements(void);
void Hud_SetHudEnabled(int32_t player, int32_t on);
void Hud_SyncLocalSoftwareHudMasks(int32_t on);
void Hud_RestorePlayerHudState(int32_t player);
void Hud_EnterPlayerMapView(int32_t player);
// A shield hit on side 0 (front) or 1 (rear) flashes that side's gauge.
void Hud_FlashShieldSide(int32_t side);

void Mfd_UpdateCommandMenuTargets(void);
// Resets the wingman command menu's labels, colour and reinforcement flags; 1.
int32_t Mfd_InitCommandMenuRuntimeState(void);
