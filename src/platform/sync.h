// Threads, periodic timers, mutexes and 32-bit atomics.
//
// A timer's callback runs on SDL's timer thread holding its slot's mutex for the whole call, so
// destroying a timer waits for a running callback to return.
#pragma once

#include <stdint.h>

struct SDL_Mutex;
struct SDL_Thread;

#define KELVO_TIMER_SLOTS 4

typedef void (*KelvoTimerFn)(void *user);
typedef int32_t (*KelvoThreadFn)(void *user);

struct KelvoTimerSlot {
    SDL_Mutex *mutex;   // made on first use of the slot, kept for the run
    uint32_t timer_id;  // 0 when none
    KelvoTimerFn callback;
    void *user;
    int32_t in_use;
};

struct KelvoThread {
    SDL_Thread *thread;
    KelvoThreadFn function;
    void *user;
};

extern KelvoTimerSlot g_timers[KELVO_TIMER_SLOTS];

// Handle 1 ... 4 (the slot + 1), or 0.
uint32_t Kelvo_TimerCreate(uint32_t interval_ms, KelvoTimerFn callback, void *user);
void Kelvo_TimerDestroy(uint32_t handle);

SDL_Mutex *Kelvo_MutexCreate(void);
void Kelvo_MutexLock(SDL_Mutex *mutex);
// 1 when the lock was taken without waiting, else 0.
int32_t Kelvo_MutexTryLock(SDL_Mutex *mutex);
void Kelvo_MutexUnlock(SDL_Mutex *mutex);
void Kelvo_MutexDestroy(SDL_Mutex *mutex);

int32_t Kelvo_AtomicLoad(const int32_t *value);
void Kelvo_AtomicStore(int32_t *value, int32_t new_value);
// Returns the value before the addition.
int32_t Kelvo_AtomicAdd(int32_t *value, int32_t amount);

KelvoThread *Kelvo_ThreadCreate(const char *name, KelvoThreadFn function, void *user);
// Waits for the thread, frees the record and returns the thread's status; 0 for null.
int32_t Kelvo_ThreadJoin(KelvoThread *thread);
