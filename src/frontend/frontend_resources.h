// The front end's boot loading: fonts, image lists, atlas and cursor sprites, sounds, string
// tables, ship list, medal and cutscene tables, colours, the last pilot and the music engine,
// and the buffers the rooms share for the whole run. Game thread only.
#pragma once

#include <stdint.h>

enum {
    FRONTEND_MISSION_BYTES = 1290432,
    FRONTEND_CHAT_LOG_BYTES = 1024,
    FRONTEND_STREAM_SLOT_CAPACITY = 1024000,
    FRONTEND_STREAM_SLOT_PRELOAD = 512000,
};

// The mission the front end loads and edits, zero-filled at boot.
extern uint8_t *g_frontendMission;
extern char *g_frontendChatLogBuffer;
extern int32_t g_frontendChatLogUsedBytes;

// Always 0: nothing checks for failure, and a part that cannot be read stays empty.
int Frontend_LoadResources(void);
// Loads nothing; 0.
int ErrorText_LoadLine(const char *text);
