#include "gamedata/data_file.h"

#include <SDL3/SDL_iostream.h>
#include <stdio.h>
#include <stdlib.h>

#include "platform/kelvo.h"

static int join_game_data_path(const char *path, char *out, size_t size)
{
    const char *root = KelvoVfs_GetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA);
    if (!path || !path[0] || !root) return 0;
    int n = snprintf(out, size, "%s/%s", root[0] ? root : ".", path);
    if (n < 0 || (size_t)n >= size) return 0;
    for (char *p = out; *p; ++p)
        if (*p == '\\') *p = '/';
    return 1;
}

DataFile *DataFile_Open(const char *path)
{
    char full[2048];
    if (!join_game_data_path(path, full, sizeof full)) return nullptr;
    return SDL_IOFromFile(full, "rb");
}

int DataFile_Read(DataFile *file, void *buffer, size_t size)
{
    if (!file) return 0;
    if (size == 0) return 1;
    return SDL_ReadIO(file, buffer, size) == size;
}

int DataFile_Skip(DataFile *file, uint64_t count)
{
    if (!file || count > (uint64_t)INT64_MAX) return 0;
    return SDL_SeekIO(file, (Sint64)count, SDL_IO_SEEK_CUR) >= 0;
}

int64_t DataFile_Size(DataFile *file)
{
    return file ? SDL_GetIOSize(file) : -1;
}

void DataFile_Close(DataFile *file)
{
    if (file) SDL_CloseIO(file);
}

uint8_t *DataFile_Load(const char *path, size_t limit, size_t *out_size)
{
    DataFile *file = DataFile_Open(path);
    if (!file) return nullptr;
    int64_t size = DataFile_Size(file);
    uint8_t *data = nullptr;
    if (size >= 0) {
        size_t take = (uint64_t)size < (uint64_t)limit ? (size_t)size : limit;
        data = (uint8_t *)malloc(take + 1);
        if (data && DataFile_Read(file, data, take)) {
            data[take] = 0;
            *out_size = take;
        } else {
            free(data);
            data = nullptr;
        }
    }
    DataFile_Close(file);
    return data;
}
