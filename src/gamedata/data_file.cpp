/*
 * Thin wrappers that open, read, skip and load files from root 0, turning null handles and
 * oversized counts into failure results.
 */
#include "gamedata/data_file.h"

#include <stdlib.h>

#include "host/runtime/file_io.h"

DataFile *DataFile_Open(const char *path)
{
    if (!path || !path[0]) return nullptr;
    return File_Open(0, path, "rb");
}

int DataFile_Read(DataFile *file, void *buffer, size_t size)
{
    // File_ReadCount is given a 32-bit count, so a larger size is refused rather than truncated by
    // the cast.
    if (!file || size > UINT32_MAX) return 0;
    if (size == 0) return 1;
    return File_ReadCount(file, buffer, (uint32_t)size);
}

int DataFile_Skip(DataFile *file, uint64_t count)
{
    // The seek offset is a signed 32-bit value, which caps one skip at INT32_MAX bytes.
    if (!file || count > (uint64_t)INT32_MAX) return 0;
    return File_Seek(file, (int32_t)count, 1) == 0;
}

int64_t DataFile_Size(DataFile *file) { return file ? File_GetSize(file) : -1; }

void DataFile_Close(DataFile *file)
{
    if (file) File_Close(file);
}

// The caller releases the block with free. out_size is written only on success, and limit must be
// below SIZE_MAX or take + 1 could wrap.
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
