/*
 * Provides timers, mutexes, atomics and threads on top of SDL. A timer occupies one entry of a
 * fixed table, and the tick function and the destroy call meet at that entry's mutex, where the
 * stored timer id decides whether a tick still counts. A thread is carried by a heap record that
 * its entry function reads and that joining frees.
 */
#include "platform/sync.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_mutex.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_thread.h>
#include <SDL3/SDL_timer.h>

#include "platform/log.h"

KelvoTimerSlot g_timers[KELVO_TIMER_SLOTS];

static const char *const sync_channel = "kelvo.sync";

SDL_Mutex *Kelvo_MutexCreate(void)
{
    SDL_Mutex *mutex = SDL_CreateMutex();
    if (!mutex) Kelvo_LogError(sync_channel, "SDL_CreateMutex failed: %s", SDL_GetError());
    return mutex;
}

void Kelvo_MutexLock(SDL_Mutex *mutex) { SDL_LockMutex(mutex); }
int32_t Kelvo_MutexTryLock(SDL_Mutex *mutex) { return SDL_TryLockMutex(mutex) ? 1 : 0; }
void Kelvo_MutexUnlock(SDL_Mutex *mutex) { SDL_UnlockMutex(mutex); }
void Kelvo_MutexDestroy(SDL_Mutex *mutex) { SDL_DestroyMutex(mutex); }

// Runs on SDL's timer thread. A tick whose timer is no longer the slot's (destroyed, or the slot
// reused) cancels itself instead of calling whatever the slot holds now.
static Uint32 SDLCALL timer_tick(void *data, SDL_TimerID id, Uint32 interval)
{
    // The slot is static storage, so a late tick can still read it after its timer was destroyed.
    KelvoTimerSlot *slot = (KelvoTimerSlot *)data;
    SDL_LockMutex(slot->mutex);
    if (slot->timer_id != id) {
        SDL_UnlockMutex(slot->mutex);
        return 0;
    }
    if (slot->callback) slot->callback(slot->user);
    SDL_UnlockMutex(slot->mutex);
    // SDL repeats a timer after the interval its callback returns; the 0 returned above ends it.
    return interval;
}

// Takes the first free slot and returns its index plus 1, so slot 0 gives handle 1 and 0 can mean
// failure.
uint32_t Kelvo_TimerCreate(uint32_t interval_ms, KelvoTimerFn callback, void *user)
{
    if (interval_ms == 0 || !callback) return 0;
    int index = -1;
    for (int i = 0; i < KELVO_TIMER_SLOTS && index < 0; ++i)
        if (!g_timers[i].in_use) index = i;
    if (index < 0) {
        Kelvo_LogWarn(sync_channel, "no free timer slot (max %d)", KELVO_TIMER_SLOTS);
        return 0;
    }
    KelvoTimerSlot *slot = &g_timers[index];
    // The mutex outlives the timer, as a late tick may still lock it; a reused slot finds it
    // already made.
    if (!slot->mutex && !(slot->mutex = Kelvo_MutexCreate())) return 0;

    // Holding the lock until the id is stored makes an early first tick wait for it.
    SDL_LockMutex(slot->mutex);
    slot->callback = callback;
    slot->user = user;
    slot->timer_id = 0;
    slot->in_use = 1;
    SDL_TimerID id = SDL_AddTimer(interval_ms, timer_tick, slot);
    if (!id) {
        Kelvo_LogError(sync_channel, "SDL_AddTimer failed: %s", SDL_GetError());
        // The slot is given back while the lock is still held; its mutex stays for the next use.
        slot->callback = nullptr;
        slot->user = nullptr;
        slot->in_use = 0;
        SDL_UnlockMutex(slot->mutex);
        return 0;
    }
    slot->timer_id = id;
    SDL_UnlockMutex(slot->mutex);
    return (uint32_t)index + 1;
}

void Kelvo_TimerDestroy(uint32_t handle)
{
    if (handle < 1 || handle > KELVO_TIMER_SLOTS) return;
    KelvoTimerSlot *slot = &g_timers[handle - 1];
    if (!slot->in_use) return;
    // SDL needs the id, so the timer is removed before the id is cleared. A tick already under way
    // either finishes its callback first or later finds timer_id 0, which is not its own id, and
    // stops.
    SDL_RemoveTimer(slot->timer_id);
    // Taking the slot's lock waits for a callback that is running now.
    SDL_LockMutex(slot->mutex);
    slot->timer_id = 0;
    slot->callback = nullptr;
    slot->user = nullptr;
    slot->in_use = 0;
    SDL_UnlockMutex(slot->mutex);
}

// The acquire load pairs with Kelvo_AtomicStore: a reader that sees the new value also sees what
// the writer wrote before it.
int32_t Kelvo_AtomicLoad(const int32_t *value) { return __atomic_load_n(value, __ATOMIC_ACQUIRE); }
void Kelvo_AtomicStore(int32_t *value, int32_t new_value) { __atomic_exchange_n(value, new_value, __ATOMIC_SEQ_CST); }
int32_t Kelvo_AtomicAdd(int32_t *value, int32_t amount) { return __atomic_fetch_add(value, amount, __ATOMIC_SEQ_CST); }

// Adapts the stored function and argument to the entry point SDL calls.
static int SDLCALL thread_main(void *data)
{
    KelvoThread *thread = (KelvoThread *)data;
    return thread->function(thread->user);
}

KelvoThread *Kelvo_ThreadCreate(const char *name, KelvoThreadFn function, void *user)
{
    if (!name || !name[0] || !function) return nullptr;
    KelvoThread *thread = (KelvoThread *)SDL_calloc(1, sizeof *thread);
    if (!thread) {
        Kelvo_LogError(sync_channel, "could not allocate thread '%s'", name);
        return nullptr;
    }
    thread->function = function;
    thread->user = user;
    // The new thread may run before this call returns, so function and user must be set by now.
    thread->thread = SDL_CreateThread(thread_main, name, thread);
    if (!thread->thread) {
        Kelvo_LogError(sync_channel, "SDL_CreateThread '%s' failed: %s", name, SDL_GetError());
        SDL_free(thread);
        return nullptr;
    }
    return thread;
}

int32_t Kelvo_ThreadJoin(KelvoThread *thread)
{
    if (!thread) return 0;
    int status = 0;
    // The wait comes before the free because the thread reads its record. A handle can therefore
    // be joined once.
    SDL_WaitThread(thread->thread, &status);
    SDL_free(thread);
    return status;
}
