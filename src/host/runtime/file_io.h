// The game's stream-style file calls over the virtual file system, and the recorded fatal error
// whose flag the port checks to end the run. Roots are the file system's (0 game data, 1 user
// folder, 2 spare, 3 resources); words are little-endian. Reads and writes take a non-null file.
#pragma once

#include <stdint.h>

#include "platform/vfs.h"

struct QorFileState {
    KelvoVfs *vfs;
    int32_t open_count;
    int32_t last_root;
    char last_path[256];
    int32_t fatal;
    int32_t fatal_exit_code;
};

extern QorFileState g_fileState;

void File_SetVfs(KelvoVfs *vfs);
// The mode text's file-system mode: w… 1 (3 with "+"), a… 4, other texts with "+" 2, else 0.
int File_ModeFromText(const char *mode);
KelvoVfsFile *File_Open(int32_t root, const char *path, const char *mode);
int32_t File_Close(KelvoVfsFile *file);
int32_t File_Seek(KelvoVfsFile *file, int32_t offset, int32_t whence);
int32_t File_Tell(KelvoVfsFile *file);
int32_t File_GetSize(KelvoVfsFile *file);
int32_t File_Flush(KelvoVfsFile *file);
int File_ReadLine(KelvoVfsFile *file, char *buffer, int32_t capacity);
int File_ReadByte(KelvoVfsFile *file, uint8_t *out_value);
int File_ReadWord(KelvoVfsFile *file, uint16_t *out_value);
int File_ReadDword(KelvoVfsFile *file, uint32_t *out_value);
int File_ReadCount(KelvoVfsFile *file, void *buffer, uint32_t size);
uint32_t File_ReadPartial(KelvoVfsFile *file, void *buffer, uint32_t size);
int File_WriteByte(KelvoVfsFile *file, uint32_t value);
int File_WriteWord(KelvoVfsFile *file, uint32_t value);
int File_WriteDword(KelvoVfsFile *file, uint32_t value);
int File_WriteCount(KelvoVfsFile *file, const void *data, uint32_t size);
uint32_t File_WritePartial(KelvoVfsFile *file, const void *data, uint32_t size);
// Flags: bit 0 files, bit 1 folders, bit 2 ignore case. The pattern's folder part is listed.
int File_Glob(int32_t root, const char *pattern, uint32_t flags, KelvoVfsGlobFn callback, void *user_data);
int32_t File_Remove(int32_t root, const char *path);
// 1 when the path names a file or folder under the root.
int File_Exists(int32_t root, const char *path);
// A 32-bit fingerprint of a file's bytes and size (FNV-1a, never 0), so that a cache can tell
// whether it was made from the file as it is now; 0 when the file cannot be read.
uint32_t File_Fingerprint(int32_t root, const char *path);
int32_t File_Rename(int32_t root, const char *old_path, const char *new_path);
// Puts the finished, closed file `new_file` in place of `path`, synced so that a power cut leaves
// one or the other whole (KelvoVfs_Replace). 0 replaced, -1 not (the old file stays).
int32_t File_Replace(int32_t root, const char *new_file, const char *path);
// Saving that never truncates the file it replaces: the writes go to "<path>.tmp", which takes
// the file's place only when `written` says every write succeeded and the close succeeds too;
// otherwise it is removed and the old file stays as it was. 1 replaced, 0 not.
KelvoVfsFile *File_OpenReplacement(int32_t root, const char *path);
int File_CloseReplacement(KelvoVfsFile *file, int32_t root, const char *path, int written);
int32_t File_HasFatalError(void);
int32_t File_GetFatalExitCode(void);
// Forgets a recorded fatal error and its code, as at program start.
void File_ClearFatalError(void);
// Logs and shows the message, then records the code; ending the run is the port's part.
void File_PrintFatalMessageAndExit(const char *message, int32_t exit_code);
// The process exit code for a fatal file error's code: the code itself unless its low byte,
// all the system keeps, is 0 (then 1).
int32_t File_ExitCodeForFatal(int32_t code);
