// FFmpeg custom input over a file of the virtual file system.
#pragma once

#include <stdint.h>

struct AVIOContext;
struct KelvoVfsFile;

#define KELVO_FFMPEG_IO_BUFFER 32768

AVIOContext *KelvoFfmpegVfs_CreateIo(KelvoVfsFile *file);
void KelvoFfmpegVfs_DestroyIo(AVIOContext *context);
int KelvoFfmpegVfs_Read(void *file, uint8_t *buffer, int size);
int64_t KelvoFfmpegVfs_Seek(void *file, int64_t offset, int whence);
