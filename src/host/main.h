// The program's entry, its launch options and the one outer frame loop.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct QorLaunchOptions {
    char game_data[1024];      // empty when not given
    char resource_root[1024];  // empty when not given
    char command_line[1024];   // the words passed on to the game, joined by single blanks
    int32_t show_usage;        // "--help" was given: the usage is printed and nothing starts
};

// 1 on success; 0 with the reason in `error`.
int QorLaunchOptions_Parse(int argc, char **argv, QorLaunchOptions *options, char *error, size_t error_size);

// The short usage that "--help" prints.
extern const char g_qorLaunchUsage[];

struct KelvoInputState;

// The platform's frame calls the frame loop makes; tests put their own in place.
struct QorFrameOps {
    uint64_t (*begin_frame)(void);
    KelvoInputState *(*input_snapshot)(void);
    int (*present)(void);
    void (*wait_for_next_frame)(uint64_t delay_us);
    void (*wait_for_event)(uint64_t timeout_us);  // while paused: returns early on any event
};
// Null puts the platform's own calls back.
void QorEntry_SetFrameOps(const QorFrameOps *ops);

// Exit codes: 0 normal end or the user quit, 1 start-up or fatal error, 2 bad launch options.
extern "C" int SDL_main(int argc, char *argv[]);
