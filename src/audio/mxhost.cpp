/*
 * Fills the services table through which the music engine reaches the game's runtime: each slot is
 * a thin wrapper that adds a log line, a memory tag or a choice of root and passes the call on.
 * Messages are formatted into one shared scratch buffer and then sent to the debug channel. A
 * failed assertion takes the same buffer to the fatal shutdown. The wrappers keep no other state,
 * and file positions belong to the opened files.
 */
#include "audio/mxhost.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host/runtime/debug.h"
#include "host/runtime/file_io.h"
#include "host/runtime/host_clock.h"
#include "host/runtime/memory.h"
#include "platform/kelvo.h"
#include "platform/log.h"

// The initialisers are positional, so their order must follow the struct's fields. Neighbours of
// one signature, such as the five printers, could be swapped without a compile error.
MxHostServices g_mxHostServices = {
    0,
    236.0f,
    MxHost_PrintStatus,
    MxHost_PrintMessage,
    MxHost_PrintWarning,
    MxHost_PrintError,
    MxHost_PrintDebug,
    MxHost_AssertFail,
    MxHost_RegisterAtExit,
    MxHost_AllocMem,
    MxHost_FreeMem,
    MxHost_ReallocMem,
    MxHost_GetTime,
    MxHost_OpenFile,
    MxHost_CloseFile,
    MxHost_ReadFile,
    MxHost_ReadLine,
    MxHost_WriteFile,
    MxHost_AtEof,
    MxHost_TellFile,
    MxHost_SeekFile,
    MxHost_GetFileSize,
    MxHost_FilePrintf,
    MxHost_AllocHandle,
    MxHost_FreeHandle,
    MxHost_ReallocHandle,
    MxHost_LockHandle,
    MxHost_UnlockHandle,
};
// The printers and the assertion share this buffer, so its text lasts only until the next message.
char g_mxHostLogScratch[MX_HOST_LOG_SCRATCH_BYTES];

static const char k_mem_tag[] = "MELVOXALLOCMEM";
static const char k_handle_tag[] = "MELVOXALLOCHANDLE";

// The debug channel takes pointers as numbers; only their low bits matter to a reader of it.
static int pointer_number(const void *pointer) { return (int)(intptr_t)pointer; }

// The message is cut to 255 characters, but the answer is the full length vsnprintf wanted, so it
// can exceed what was logged. The scratch text goes in as the argument of the wrapper's %s, so a
// percent sign in a message is not formatted a second time.
static int print_to_channel(uint32_t level, const char *wrapper, const char *format, va_list args)
{
    int length = vsnprintf(g_mxHostLogScratch, sizeof g_mxHostLogScratch, format, args);
    DebugPrintfChannel(level, wrapper, g_mxHostLogScratch);
    return length;
}

// A variadic function cannot hand its "..." on, so each printer opens its own va_list and passes
// that to the common function.
#define MX_HOST_PRINT(name, level, wrapper)                          \
    int name(const char *format, ...)                                \
    {                                                                \
        va_list args;                                                \
        va_start(args, format);                                      \
        int length = print_to_channel(level, wrapper, format, args); \
        va_end(args);                                                \
        return length;                                               \
    }

MX_HOST_PRINT(MxHost_PrintStatus, 16, "Melvox status: %s\n")
MX_HOST_PRINT(MxHost_PrintMessage, 16, "Melvox message: %s\n")
MX_HOST_PRINT(MxHost_PrintWarning, 16, "Melvox warning: %s\n")
MX_HOST_PRINT(MxHost_PrintError, 4, "Melvox error: %s\n")
MX_HOST_PRINT(MxHost_PrintDebug, 16, "Melvox debug: %s\n")

void MxHost_AssertFail(const char *expression, const char *path, int32_t line)
{
    // A null path or expression becomes an empty text, since printing null through %s is
    // undefined.
    snprintf(g_mxHostLogScratch, sizeof g_mxHostLogScratch, "ASSERT! (%s:%d) %s", path ? path : "", (int)line,
             expression ? expression : "");
    DebugPrintfChannel(4, "Melvox assert: %s\n", g_mxHostLogScratch);
    // Exiting here could end the process from the timer thread in the middle of a frame; the
    // port's fatal shutdown ends the run in order instead.
    Kelvo_RequestFatalError("Velmora", g_mxHostLogScratch);
}

int MxHost_RegisterAtExit(void (*handler)(void)) { return atexit(handler); }

void *MxHost_AllocMem(size_t size)
{
    void *pointer = Memory_AllocTagged(k_mem_tag, size);
    DebugPrintfChannel(8, "Melvox malloc: Size %d to Ptr %d.\n", (int)size, pointer_number(pointer));
    return pointer;
}

void MxHost_FreeMem(void *pointer)
{
    // The log line comes first, because the pointer's value may no longer be used once its block
    // is freed.
    DebugPrintfChannel(8, "Melvox free: Ptr %d.\n", pointer_number(pointer));
    Memory_FreeTagged(k_mem_tag, pointer);
}

void *MxHost_ReallocMem(void *pointer, size_t size)
{
    void *moved = Memory_ReallocTagged(k_mem_tag, pointer, size);
    DebugPrintfChannel(8, "Melvox realloc: Size %d, Ptr %d to Ptr %d.\n", (int)size, pointer_number(pointer),
                       pointer_number(moved));
    return moved;
}

uint32_t MxHost_GetTime(void) { return g_gameTime; }

KelvoVfsFile *MxHost_OpenFile(const char *path, const char *mode)
{
    // The first letter alone decides: "ab" opens in root 1, "rb" and "r+" in root 0, and so does a
    // null mode.
    int writes = mode && (mode[0] == 'w' || mode[0] == 'a');
    KelvoVfsFile *file = File_Open(writes ? 1 : 0, path, mode);
    Kelvo_LogVerbose("qor.music", "Melvox open '%s' (%s) -> %s", path ? path : "", mode ? mode : "",
                     file ? "ok" : "FAIL");
    return file;
}

int32_t MxHost_CloseFile(KelvoVfsFile *file) { return File_Close(file); }
uint32_t MxHost_ReadFile(KelvoVfsFile *file, void *buffer, uint32_t count)
{
    return File_ReadPartial(file, buffer, count);
}

char *MxHost_ReadLine(KelvoVfsFile *file, char *buffer, int32_t size)
{
    if (size <= 0) return nullptr;
    return File_ReadLine(file, buffer, size) ? buffer : nullptr;
}

uint32_t MxHost_WriteFile(KelvoVfsFile *file, const void *buffer, uint32_t count)
{
    return File_WritePartial(file, buffer, count);
}
int32_t MxHost_AtEof(KelvoVfsFile *) { return 0; }
int32_t MxHost_TellFile(KelvoVfsFile *file) { return File_Tell(file); }
int32_t MxHost_SeekFile(KelvoVfsFile *file, int32_t offset, int32_t whence) { return File_Seek(file, offset, whence); }

int32_t MxHost_GetFileSize(const char *path)
{
    // The size is taken through a handle of its own, so an already open file keeps its position. A
    // file that does not open gives 0, just as an empty one does.
    KelvoVfsFile *file = File_Open(0, path, "r");
    if (!file) return 0;
    File_Seek(file, 0, 2);
    int32_t size = File_Tell(file);
    File_Close(file);
    return size;
}

int MxHost_FilePrintf(KelvoVfsFile *file, const char *format, ...)
{
    char local[512];
    va_list args;
    va_start(args, format);
    int length = vsnprintf(local, sizeof local, format, args);
    va_end(args);
    if (length < 0) return -1;
    // A text of 511 characters still fits the local buffer with its NUL; one of 600 goes on to a
    // block of 601 bytes.
    if (length <= 511) return (File_WriteCount(file, local, (uint32_t)length) & 0xFFFF) ? length : -1;
    char *text = (char *)Memory_AllocTagged("MELVOXFILEPRINTF", (size_t)length + 1);
    if (!text) return -1;
    // The first pass used up the arguments, so the list must be started again before the second.
    va_start(args, format);
    int again = vsnprintf(text, (size_t)length + 1, format, args);
    va_end(args);
    // If the second pass gives another length, nothing is written and the answer is -1.
    int result = again == length && (File_WriteCount(file, text, (uint32_t)length) & 0xFFFF) ? length : -1;
    Memory_FreeTagged("MELVOXFILEPRINTF", text);
    return result;
}

void *MxHost_AllocHandle(size_t size) { return Memory_AllocTagged(k_handle_tag, size); }
void MxHost_FreeHandle(void *handle) { Memory_FreeTagged(k_handle_tag, handle); }
void *MxHost_ReallocHandle(void *handle, size_t size) { return Memory_ReallocTagged(k_handle_tag, handle, size); }
// A handle is the block's address itself, so locking hands it back and unlocking has nothing to
// undo.
void *MxHost_LockHandle(void *handle) { return handle; }
void MxHost_UnlockHandle(void *) {}
