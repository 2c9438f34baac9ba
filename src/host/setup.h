// The game-data folder check and the first-launch folder choice.
#pragma once

#include <stddef.h>

struct KelvoVfs;

int QorSetup_ValidateGameData(KelvoVfs *vfs, const char *candidate, char *accepted, size_t accepted_size, char *reason,
                              size_t reason_size);
// Settles the game-data folder at start-up: the launch option, else the remembered folder,
// else the user's choice. 1 with an accepted folder; 0 with *out_quit set when the user gave up;
// 0 with a reason otherwise.
int QorSetup_SettleGameData(KelvoVfs *vfs, const char *launch_folder, const char *configured_folder, char *accepted,
                            size_t accepted_size, int *out_quit, char *reason, size_t reason_size);
