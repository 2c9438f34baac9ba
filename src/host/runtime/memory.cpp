/*
 * Wraps the C heap in two ways: tagged and plain calls that pass almost straight through, and a
 * table that lends out blocks under 16-bit handles. A null block marks a free entry, so allocation
 * scans for one and freeing restores it. Lock and unlock find their entry through entry_of and
 * change a count that freeing does not consult.
 */
#include "host/runtime/memory.h"

#include <stdlib.h>

#include "host/runtime/debug.h"

MemoryHandleEntry g_memHandleTable[MEMORY_HANDLE_COUNT];
MemoryHandleStats g_memHandleStats;

MemoryRefuseFn g_memoryRefuseTagged;

static int refused(const char *tag, size_t size) { return g_memoryRefuseTagged && g_memoryRefuseTagged(tag, size); }

void *Memory_AllocTagged(const char *tag, size_t size) { return refused(tag, size) ? nullptr : malloc(size); }
void *Memory_CallocTagged(const char *tag, size_t count, size_t size)
{
    return refused(tag, count * size) ? nullptr : calloc(count, size);
}
void *Memory_ReallocTagged(const char *tag, void *pointer, size_t size)
{
    // A refusal leaves the old block allocated and unchanged, as a failing realloc does, so the
    // caller still owns it.
    return refused(tag, size) ? nullptr : realloc(pointer, size);
}

int Memory_FreeTagged(const char *, void *pointer)
{
    // Null is reported but not refused; free does nothing with it.
    if (!pointer) DebugPrintf("WpFree() was passed a NULL pointer to free block:");
    free(pointer);
    return 0;
}

void *Mem_Alloc(size_t size) { return malloc(size); }
void *Mem_Realloc(void *pointer, size_t size) { return realloc(pointer, size); }

int Mem_Free(void *pointer)
{
    free(pointer);
    return 1;
}

// Takes the lowest free entry and returns its index plus one, which keeps 0 for failure. A size of
// 0 is reported but still tried.
MemHandle Memory_AllocHandle(const char *, int32_t size)
{
    if (size < 1) DebugPrintf("zero or negative size in Alloc_Handle()");
    if (size < 0) return 0;  // more than any heap holds; refused before the allocator sees it
    int32_t index = 0;
    while (index < MEMORY_HANDLE_COUNT && g_memHandleTable[index].block) ++index;
    if (index == MEMORY_HANDLE_COUNT) {
        DebugPrintf("out of handles in Alloc_Handle");
        return 0;
    }
    // The zero fill here is what lets Memory_AllocHandleZeroed simply forward.
    void *block = calloc(1, (size_t)size);
    if (!block) return 0;
    MemoryHandleEntry *e = &g_memHandleTable[index];
    e->block = block;
    e->size = size;
    e->lock_count = 0;
    if (++g_memHandleStats.live > g_memHandleStats.peak) g_memHandleStats.peak = g_memHandleStats.live;
    g_memHandleStats.bytes += size;
    return (MemHandle)(index + 1);
}

MemHandle Memory_AllocHandleZeroed(const char *tag, int32_t size) { return Memory_AllocHandle(tag, size); }

// The entry named by the low 14 bits, or null (reported) when they name none.
static MemoryHandleEntry *entry_of(MemHandle handle, const char *bad, const char *unused)
{
    // 0x8003 loses its flag and names entry 2; handle 0 becomes -1 and is reported as bad.
    int32_t index = (handle & 0x3FFF) - 1;
    if (index < 0 || index >= MEMORY_HANDLE_COUNT) {
        DebugPrintf("%s", bad);
        return nullptr;
    }
    MemoryHandleEntry *e = &g_memHandleTable[index];
    // A free entry is reported yet still returned, so a lock on it yields its null block.
    if (!e->block) DebugPrintf("%s", unused);
    return e;
}

void *Memory_LockHandle(MemHandle handle)
{
    MemoryHandleEntry *e = entry_of(handle, "bad handle in Lock_Handle()", "unused handle in Lock_Handle()");
    if (!e) return nullptr;
    ++e->lock_count;
    return e->block;
}

int32_t Memory_UnlockHandle(MemHandle handle)
{
    if (handle == 0) return 0;
    MemoryHandleEntry *e = entry_of(handle, "bad handle in Unlock_Handle()", "unused handle in Unlock_Handle()");
    if (!e) return 0;
    return --e->lock_count;
}

int32_t Memory_GetHandleSize(MemHandle handle)
{
    MemoryHandleEntry *e =
        entry_of(handle, "bad handle in GetSizeFromHandle()", "unused handle in GetSizeFromHandle()");
    return e ? e->size : 0;
}

void Memory_FreeHandle(const char *, MemHandle handle)
{
    // Flags are not stripped here: 0x8003 is rejected where a lock accepts it.
    if (handle < 1 || handle > MEMORY_HANDLE_COUNT) {
        DebugPrintf("bad handle in Free_Handle()");
        return;
    }
    MemoryHandleEntry *e = &g_memHandleTable[handle - 1];
    if (!e->block) DebugPrintf("unused handle in Free_Handle()");
    --g_memHandleStats.live;
    free(e->block);
    // Must come before the size is cleared below.
    g_memHandleStats.bytes -= e->size;
    e->block = nullptr;
    e->size = 0;
    e->lock_count = 0;
}
