/*
 * Passes the game's file calls on to the virtual file system and translates their results. Calls
 * that take a path go through the file system held in g_fileState and fail until File_SetVfs has
 * supplied one; calls on an open file use its handle alone. Word reads and writes share read_le
 * and write_le, and a replacement save is built from the ordinary open, close, replace and remove
 * calls. The same state also holds the fatal error record.
 */
#include "host/runtime/file_io.h"

#include <stdio.h>
#include <string.h>

#include "platform/kelvo.h"
#include "platform/log.h"

QorFileState g_fileState;

void File_SetVfs(KelvoVfs *vfs) { g_fileState.vfs = vfs; }

int File_ModeFromText(const char *mode)
{
    // The plus may stand anywhere, so "r+b" and "rb+" both mean update; append modes ignore it.
    int update = strchr(mode, '+') != nullptr;
    if (mode[0] == 'w') return update ? KELVO_VFS_WRITE_UPDATE : KELVO_VFS_WRITE;
    if (mode[0] == 'a') return KELVO_VFS_APPEND;
    return update ? KELVO_VFS_READ_UPDATE : KELVO_VFS_READ;
}

KelvoVfsFile *File_Open(int32_t root, const char *path, const char *mode)
{
    if (!g_fileState.vfs || !path || !mode) return nullptr;
    // Recorded before the attempt, so after a failed open these name the file that did not open.
    g_fileState.last_root = root;
    Kelvo_CopyString(g_fileState.last_path, sizeof g_fileState.last_path, path);
    KelvoVfsFile *file = nullptr;
    if (!KelvoVfs_Open(g_fileState.vfs, root, path, File_ModeFromText(mode), &file)) return nullptr;
    ++g_fileState.open_count;
    return file;
}

int32_t File_Close(KelvoVfsFile *file)
{
    // Closing null counts as success and leaves open_count alone, so a caller may close without
    // checking its open.
    if (!file) return 0;
    // Counted down even when the close then reports failure.
    --g_fileState.open_count;
    return KelvoVfs_Close(file) ? 0 : -1;
}

int32_t File_Seek(KelvoVfsFile *file, int32_t offset, int32_t whence)
{
    // Seek, flush, close, remove, rename and replace answer 0 for success and -1 for failure,
    // while the exact reads and writes answer nonzero for success.
    return KelvoVfs_Seek(file, offset, whence) ? 0 : -1;
}

int32_t File_Tell(KelvoVfsFile *file) { return (int32_t)KelvoVfs_Tell(file); }
int32_t File_GetSize(KelvoVfsFile *file) { return (int32_t)KelvoVfs_GetSize(file); }
int32_t File_Flush(KelvoVfsFile *file) { return KelvoVfs_Flush(file) ? 0 : -1; }

int File_ReadLine(KelvoVfsFile *file, char *buffer, int32_t capacity)
{
    // The capacity is tested before the cast, since a negative one would turn into a huge unsigned
    // size.
    return capacity > 0 && KelvoVfs_ReadLine(file, buffer, (uint64_t)capacity);
}

int File_ReadCount(KelvoVfsFile *file, void *buffer, uint32_t size)
{
    return KelvoVfs_Read(file, buffer, size, nullptr);
}

uint32_t File_ReadPartial(KelvoVfsFile *file, void *buffer, uint32_t size)
{
    uint64_t count = 0;
    // The call's own result is dropped and only the count is reported, so 0 does not tell the end
    // of the file from a failure.
    KelvoVfs_Read(file, buffer, size, &count);
    return (uint32_t)count;
}

// Little-endian words, whatever the host's byte order.
static int read_le(KelvoVfsFile *file, uint32_t *out_value, int bytes)
{
    // Bytes not asked for stay zero, so shorter values are zero-extended: the two bytes 34 12
    // (hex) give 0x1234. On failure the caller's value is left untouched.
    uint8_t b[4] = {0, 0, 0, 0};
    if (!File_ReadCount(file, b, (uint32_t)bytes)) return 0;
    *out_value = (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
    return 1;
}

static int write_le(KelvoVfsFile *file, uint32_t value, int bytes)
{
    // The low bytes come first, and only the first `bytes` of them are written: File_WriteWord
    // with 0x12345678 writes 78 56 and drops the upper half.
    uint8_t b[4] = {(uint8_t)value, (uint8_t)(value >> 8), (uint8_t)(value >> 16), (uint8_t)(value >> 24)};
    return File_WriteCount(file, b, (uint32_t)bytes);
}

int File_ReadByte(KelvoVfsFile *file, uint8_t *out_value)
{
    uint32_t v;
    if (!read_le(file, &v, 1)) return 0;
    *out_value = (uint8_t)v;
    return 1;
}

int File_ReadWord(KelvoVfsFile *file, uint16_t *out_value)
{
    uint32_t v;
    if (!read_le(file, &v, 2)) return 0;
    *out_value = (uint16_t)v;
    return 1;
}

int File_ReadDword(KelvoVfsFile *file, uint32_t *out_value) { return read_le(file, out_value, 4); }

int File_WriteCount(KelvoVfsFile *file, const void *data, uint32_t size)
{
    return KelvoVfs_Write(file, data, size, nullptr);
}

uint32_t File_WritePartial(KelvoVfsFile *file, const void *data, uint32_t size)
{
    uint64_t count = 0;
    KelvoVfs_Write(file, data, size, &count);
    return (uint32_t)count;
}

int File_WriteByte(KelvoVfsFile *file, uint32_t value) { return write_le(file, value, 1); }
int File_WriteWord(KelvoVfsFile *file, uint32_t value) { return write_le(file, value, 2); }
int File_WriteDword(KelvoVfsFile *file, uint32_t value) { return write_le(file, value, 4); }

int File_Glob(int32_t root, const char *pattern, uint32_t flags, KelvoVfsGlobFn callback, void *user_data)
{
    if (!g_fileState.vfs || !pattern || !callback) return 0;
    const char *slash = strrchr(pattern, '/'), *backslash = strrchr(pattern, '\\');
    // The later separator of either kind splits the pattern: "maps/a\b*.x" lists folder "maps/a"
    // for "b*.x". Without a separator the folder is ".".
    const char *sep = slash > backslash ? slash : backslash;
    char folder[512];
    const char *name = pattern;
    if (sep) {
        // A separator at the very start names that one-character folder.
        size_t length = sep == pattern ? 1 : (size_t)(sep - pattern);
        // A folder that does not fit with its terminator fails, as a shortened one would name
        // another folder.
        if (length >= sizeof folder) return 0;
        memcpy(folder, pattern, length);
        folder[length] = 0;
        name = sep + 1;
    } else {
        Kelvo_CopyString(folder, sizeof folder, ".");
    }
    // A pattern ending in a separator has nothing to match.
    if (!name[0]) return 0;
    return KelvoVfs_Glob(g_fileState.vfs, root, folder, name, flags, callback, user_data);
}

uint32_t File_Fingerprint(int32_t root, const char *path)
{
    // Opening through File_Open also changes last_root and last_path.
    KelvoVfsFile *file = File_Open(root, path, "rb");
    if (!file) return 0;
    uint32_t hash = 2166136261u, size = 0;
    uint8_t block[4096];
    int ok = 1;
    for (uint32_t count; (count = File_ReadPartial(file, block, sizeof block)) > 0;) {
        for (uint32_t i = 0; i < count; i++) hash = (hash ^ block[i]) * 16777619u;
        size += count;
    }
    if (File_Close(file) != 0) ok = 0;
    // The size goes in after the content, low byte first, so even an empty file hashes four bytes.
    for (int i = 0; i < 4; i++) hash = (hash ^ (uint8_t)(size >> (8 * i))) * 16777619u;
    // A hash that comes out as 0 becomes 1, because 0 is the failure answer.
    return ok ? (hash ? hash : 1) : 0;
}

int32_t File_Remove(int32_t root, const char *path)
{
    if (!g_fileState.vfs || !path) return -1;
    return KelvoVfs_Remove(g_fileState.vfs, root, path) ? 0 : -1;
}

int File_Exists(int32_t root, const char *path)
{
    return g_fileState.vfs && path && KelvoVfs_Exists(g_fileState.vfs, root, path);
}

int32_t File_Rename(int32_t root, const char *old_path, const char *new_path)
{
    if (!g_fileState.vfs || !old_path || !new_path) return -1;
    return KelvoVfs_Rename(g_fileState.vfs, root, old_path, new_path) ? 0 : -1;
}

int32_t File_Replace(int32_t root, const char *new_file, const char *path)
{
    if (!g_fileState.vfs || !new_file || !path) return -1;
    return KelvoVfs_Replace(g_fileState.vfs, root, new_file, path) ? 0 : -1;
}

static int replacement_path(const char *path, char *out, size_t capacity)
{
    // snprintf returns the length it wanted, so a cut-off name is refused; a negative error also
    // fails, as the cast makes it huge. With 512 bytes the longest accepted path has 507
    // characters.
    return path && (size_t)snprintf(out, capacity, "%s.tmp", path) < capacity;
}

// Give File_CloseReplacement the same root and path, since it builds the temporary name again from
// them.
KelvoVfsFile *File_OpenReplacement(int32_t root, const char *path)
{
    char temporary[512];
    if (!replacement_path(path, temporary, sizeof temporary)) return nullptr;
    return File_Open(root, temporary, "wb");
}

int File_CloseReplacement(KelvoVfsFile *file, int32_t root, const char *path, int written)
{
    char temporary[512];
    if (!file) return 0;
    // The close stands first so that it runs even when `written` is 0: the handle is released
    // either way, and the file is closed before it is moved or removed.
    int ok = File_Close(file) == 0 && written;
    if (!replacement_path(path, temporary, sizeof temporary)) return 0;
    if (ok) ok = File_Replace(root, temporary, path) == 0;
    // Covers a failed write, close or replace alike; the result of the removal does not change the
    // answer.
    if (!ok) File_Remove(root, temporary);
    return ok;
}

int32_t File_HasFatalError(void) { return g_fileState.fatal; }
int32_t File_GetFatalExitCode(void) { return g_fileState.fatal_exit_code; }

void File_ClearFatalError(void)
{
    g_fileState.fatal = 0;
    g_fileState.fatal_exit_code = 0;
}

void File_PrintFatalMessageAndExit(const char *message, int32_t exit_code)
{
    Kelvo_LogInfo("qor.file", "%s", message ? message : "");
    Kelvo_FatalError("Velmora", message ? message : "");
    // A later fatal error overwrites the code of an earlier one.
    g_fileState.fatal_exit_code = exit_code;
    g_fileState.fatal = 1;
}

// For example, 512 gives 1, while 259 and -1 come back unchanged.
int32_t File_ExitCodeForFatal(int32_t code)
{
    // The system keeps only the low byte of an exit status; -256 or 512 would read as success.
    return (code & 0xFF) != 0 ? code : 1;
}
