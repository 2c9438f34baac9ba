// The game-data folder check and the first-launch folder choice.
#pragma once

#include <stddef.h>

struct KelvoVfs;

// 1 when the folder holds the six required files (copied into `accepted`); 0 with a reason.
// Root 0 of the file system points at the candidate, case-insensitive, once the folder was usable.
int QorSetup_ValidateGameData(KelvoVfs *vfs, const char *candidate, char *accepted, size_t accepted_size, char *reason,
                              size_t reason_size);
// The folder picker until a valid folder is chosen: 1 with it; 0 with *out_quit set when the
// user gave up; 0 with a reason otherwise.
int select_game_data(KelvoVfs *vfs, char *accepted, size_t accepted_size, int *out_quit, char *reason,
                     size_t reason_size);
// Settles the game-data folder at start-up: the launch option, else the remembered folder,
// else the user's choice. Results as for select_game_data.
int QorSetup_SettleGameData(KelvoVfs *vfs, const char *launch_folder, const char *remembered_folder, char *accepted,
                            size_t accepted_size, int *out_quit, char *reason, size_t reason_size);
