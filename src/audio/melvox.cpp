#include "audio/melvox.h"

#include "platform/sync.h"

int32_t g_mxBusyCount = 1;
int32_t g_mxPauseCount;
int32_t g_mxEnginePaused;
SDL_Mutex *g_mxEngineLock;

int32_t MxEngineLockInit(void)
{
    if (!g_mxEngineLock) g_mxEngineLock = Kelvo_MutexCreate();
    return g_mxEngineLock ? 1 : 0;
}

void MxIncBusyCount(void)
{
    if (MxEngineLockInit()) Kelvo_MutexLock(g_mxEngineLock);
    Kelvo_AtomicAdd(&g_mxBusyCount, 1);
}

void MxDecBusyCount(void)
{
    Kelvo_AtomicAdd(&g_mxBusyCount, -1);
    if (g_mxEngineLock) Kelvo_MutexUnlock(g_mxEngineLock);
}

int32_t MxEngineTryEnter(void)
{
    if (!MxEngineLockInit()) return 0;
    return Kelvo_MutexTryLock(g_mxEngineLock);
}

void MxEngineLeave(void)
{
    if (g_mxEngineLock) Kelvo_MutexUnlock(g_mxEngineLock);
}

int32_t MxProcessFades(void) { return 0; }
int32_t MxProcessTriggers(void) { return 0; }
