// The game's allocators: plain heap blocks under a tag name (the tag is ignored) and movable
// blocks behind 16-bit handles. Handle blocks never move; the table exists for the records
// that store 16-bit handles. Lock, unlock and size read only the low 14 bits of a handle, so
// callers may keep flags above them (OPT model handles set 0x8000); free takes the whole value.
#pragma once

#include <stddef.h>
#include <stdint.h>

typedef uint16_t MemHandle;

#define MEMORY_HANDLE_COUNT 5000

struct MemoryHandleEntry {
    void *block;  // null: free entry
    int32_t size;
    int32_t lock_count;
};

struct MemoryHandleStats {
    int32_t live;
    int32_t peak;
    int32_t bytes;
};

extern MemoryHandleEntry g_memHandleTable[MEMORY_HANDLE_COUNT];
extern MemoryHandleStats g_memHandleStats;

// A refusal a test installs to see a caller survive running out of memory: a tagged allocation or
// reallocation the function answers 1 for fails as the heap's would. Null (none) in the program.
typedef int (*MemoryRefuseFn)(const char *tag, size_t size);
extern MemoryRefuseFn g_memoryRefuseTagged;

void *Memory_AllocTagged(const char *tag, size_t size);
void *Memory_CallocTagged(const char *tag, size_t count, size_t size);
void *Memory_ReallocTagged(const char *tag, void *pointer, size_t size);
int Memory_FreeTagged(const char *tag, void *pointer);
void *Mem_Alloc(size_t size);
void *Mem_Realloc(void *pointer, size_t size);
int Mem_Free(void *pointer);

MemHandle Memory_AllocHandle(const char *tag, int32_t size);
MemHandle Memory_AllocHandleZeroed(const char *tag, int32_t size);
void *Memory_LockHandle(MemHandle handle);
int32_t Memory_UnlockHandle(MemHandle handle);
int32_t Memory_GetHandleSize(MemHandle handle);
void Memory_FreeHandle(const char *tag, MemHandle handle);
