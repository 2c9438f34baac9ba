// Files named by a host path in UTF-8, opened the same way on every system. Windows' C runtime
// reads a narrow path in the local code page, so letters outside it would miss the file there;
// these take the wide-letter forms on Windows. Nothing outside the platform layer calls fopen or
// the C++ file streams on a path (tools/check_layering.py).
#pragma once

#include <stddef.h>
#include <stdio.h>

// The longest host path, in bytes with its terminator, that the program accepts: Linux's own
// limit (a Windows without its long paths takes fewer letters; the open's reason then says so).
#define KELVO_HOST_PATH_MAX 4096

// Opens `path` with the C runtime's mode text ("rb", "wb", "w", "ab", ...). Null when the path is
// null, empty, not valid UTF-8, too long for the system or a folder, or when the system refuses
// it; the reason (which names the path) goes to `reason` and errno is set (EILSEQ, ENAMETOOLONG,
// EISDIR or the system's own). `reason` may be null.
FILE *Kelvo_OpenHostFile(const char *path, const char *mode, char *reason, size_t reason_size);

// 1 when the text is valid UTF-8 (no overlong forms, surrogates or code points above U+10FFFF).
int Kelvo_IsValidUtf8(const char *text);

// Removes a file; 1/0 with SDL's error set.
int Kelvo_RemoveHostFile(const char *path);
// Renames `from` to `to`, replacing a file there on every system; 1/0 with SDL's error set.
int Kelvo_ReplaceHostFile(const char *from, const char *to);
