// The switches the game reads from its own command line.
#pragma once

#include <stdint.h>

extern int32_t g_optWkey;
extern int32_t g_optMultiRegion;
extern int32_t g_optGenerate;
extern int32_t g_optNoFullscreen;
extern int32_t g_optSkipIntro;
extern int32_t g_optIsHost;
extern int32_t g_optIsClient;
extern int32_t g_bmpSaveEnabled;
extern int32_t g_noPageFlip;

// Sets every switch flag from the text (null counts as empty); returns g_optIsClient.
// Switches are looked for outside double-quoted tokens only, so a pilot or session name
// given in quotes can never turn one on.
int32_t QorOptions_ParseCommandLine(const char *command_line);
