// The program's entry, its launch options and the one outer frame loop.
#pragma once

#include <stddef.h>

struct QorLaunchOptions {
    char game_data[1024];      // empty when not given
    char resource_root[1024];  // empty when not given
    char command_line[1024];   // the words passed on to the game, joined by single blanks
};

// 1 on success; 0 with the reason in `error`.
int QorLaunchOptions_Parse(int argc, char **argv, QorLaunchOptions *options, char *error, size_t error_size);

// Exit codes: 0 normal end or the user quit, 1 start-up or fatal error, 2 bad launch options.
extern "C" int SDL_main(int argc, char *argv[]);
