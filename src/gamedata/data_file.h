// Reading the game-data folder (root 0 of the virtual file system) for the readers of this
// folder: whole files for the text readers, and open/read/skip for the sprite loader, which
// reads only what it needs. Paths are relative to the game-data folder; "\" separators are
// accepted. Everything goes through the game's file interface, so names are matched as that
// root's case rule says.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct KelvoVfsFile;
typedef KelvoVfsFile DataFile;

DataFile *DataFile_Open(const char *path);
// 1 only when all `size` bytes were read.
int DataFile_Read(DataFile *file, void *buffer, size_t size);
// Moves `count` bytes forward from the current position; 1/0.
int DataFile_Skip(DataFile *file, uint64_t count);
// The file's size in bytes, or -1.
int64_t DataFile_Size(DataFile *file);
void DataFile_Close(DataFile *file);
// Reads at most `limit` bytes from the start of the file into a new block (standard heap,
// zero-terminated one byte past the returned size); null when it cannot be opened or read.
uint8_t *DataFile_Load(const char *path, size_t limit, size_t *out_size);
