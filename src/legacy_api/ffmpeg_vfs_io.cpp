/*
 * Lets FFmpeg read and seek in a file of the virtual file system by way of two callbacks. The I/O
 * context borrows the file handle: destroying the context leaves the file open for its owner to
 * close.
 */
#include "legacy_api/ffmpeg_vfs_io.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include "platform/vfs.h"

int KelvoFfmpegVfs_Read(void *opaque, uint8_t *buffer, int size)
{
    KelvoVfsFile *file = (KelvoVfsFile *)opaque;
    if (size < 1) return 0;
    uint64_t count = 0;
    KelvoVfs_Read(file, buffer, (uint64_t)size, &count);
    // Partial reads are passed on as they are; the count fits an int because size does.
    if (count > 0) return (int)count;
    // A short read tells nothing by itself: at the end of the file it is the end, else a fault.
    int64_t at = KelvoVfs_Tell(file), total = KelvoVfs_GetSize(file);
    if (at < 0 || total < 0 || at < total) return AVERROR(EIO);
    return AVERROR_EOF;
}

int64_t KelvoFfmpegVfs_Seek(void *opaque, int64_t offset, int whence)
{
    KelvoVfsFile *file = (KelvoVfsFile *)opaque;
    // FFmpeg asks here for the total size, and the file position must not move.
    if (whence & AVSEEK_SIZE) {
        int64_t total = KelvoVfs_GetSize(file);
        return total < 0 ? AVERROR(EIO) : total;
    }
    // The force bit is only a hint, and left in place it would fail the range check below.
    whence &= ~AVSEEK_FORCE;
    if (whence < 0 || whence > 2) return AVERROR(EINVAL);
    if (!KelvoVfs_Seek(file, offset, whence)) return AVERROR(EIO);
    int64_t at = KelvoVfs_Tell(file);
    return at < 0 ? AVERROR(EIO) : at;
}

AVIOContext *KelvoFfmpegVfs_CreateIo(KelvoVfsFile *file)
{
    if (!file) return nullptr;
    uint8_t *buffer = (uint8_t *)av_malloc(KELVO_FFMPEG_IO_BUFFER);
    if (!buffer) return nullptr;
    AVIOContext *io =
        avio_alloc_context(buffer, KELVO_FFMPEG_IO_BUFFER, 0, file, KelvoFfmpegVfs_Read, nullptr, KelvoFfmpegVfs_Seek);
    if (!io) av_free(buffer);
    return io;
}

void KelvoFfmpegVfs_DestroyIo(AVIOContext *context)
{
    if (!context) return;
    // Freed through the context because FFmpeg may have replaced the first buffer; freeing the
    // context doesn't release it.
    av_freep(&context->buffer);
    avio_context_free(&context);
}
