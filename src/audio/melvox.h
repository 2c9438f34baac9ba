// The music engine's spine: the busy bracket the game thread holds while it touches state the
// heartbeat uses, the engine lock behind it, and the pause counters the heartbeat reads.
#pragma once

#include <stdint.h>

struct SDL_Mutex;

// 1 until the engine is up; while above 0 a heartbeat renders nothing.
extern int32_t g_mxBusyCount;
// Pause nesting; fades, triggers and ducking stop while it is above 0.
extern int32_t g_mxPauseCount;
// Render pause state: 0 playing, 1 pause asked, 2 and 3 paused (silence written).
extern int32_t g_mxEnginePaused;
// Recursive: the game thread takes it nestably through the busy bracket, the heartbeat only
// tries it, so a check of the busy count and the work after it cannot interleave.
extern SDL_Mutex *g_mxEngineLock;

// 1 when the lock exists (made on first use), 0 when it cannot be made.
int32_t MxEngineLockInit(void);
void MxIncBusyCount(void);
void MxDecBusyCount(void);
// 1 when the heartbeat may run its step now (the lock taken), 0 when the game thread holds it.
int32_t MxEngineTryEnter(void);
void MxEngineLeave(void);

// Until the fade and trigger machinery is built: one step of each does nothing.
int32_t MxProcessFades(void);
int32_t MxProcessTriggers(void);
