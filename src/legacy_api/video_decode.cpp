/*
 * Runs a movie's worker thread: it opens the media through FFmpeg, then turns packets into RGBA
 * pictures and 48,000 Hz stereo sound until told to quit. KelvoVideo_WorkerMain opens the streams
 * and enters run_loop, which reads packets and passes them through decode_packet to handle_picture
 * or handle_sound. Pictures end in the player's ring queue and sound in its mixer stream; a full
 * queue or stream holds the thread back. The player's fields are shared with other threads under
 * its mutex, and one condition announces changes to them. A seek, stop or quit is a flag that the
 * waits and loops test, and cleanup runs once on the way out.
 */
#include "legacy_api/video_decode.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <SDL3/SDL.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "legacy_api/ffmpeg_vfs_io.h"
#include "legacy_api/video.h"
#include "platform/kelvo.h"
#include "platform/log.h"

// Lives on the stack of KelvoVideo_WorkerMain and is touched by that thread alone, so its fields
// need no lock. What other threads must see is copied into the player. It starts zeroed, which
// lets cleanup run after an open that got only part of the way.
struct KelvoVideoDecoder {
    KelvoVideoPlayer *player;
    AVFormatContext *format;
    AVCodecContext *video, *audio;
    AVStream *video_stream, *audio_stream;
    AVPacket *packet;
    AVFrame *frame;
    SwsContext *sws;
    // What the scaler was built for: rebuilt only when one of these changes.
    int32_t sws_width, sws_height, sws_format, sws_full_range, sws_space;
    SwrContext *swr;
    AVIOContext *io;
    // Unturned RGBA picture of the coded size, allocated when the movie has a rotation;
    // rotate_into reads it and writes the queue slot.
    uint8_t *scratch;
    uint8_t *resample_buffer;
    uint64_t resample_capacity;  // frames
    // The container's own start time. It is subtracted from timestamps so that positions begin at
    // 0, and added back when seeking.
    int64_t start_us;
    // Sound before this time is cut off. handle_sound sets it to -1 once the first block reaching
    // this point has been trimmed, and do_seek arms it again.
    int64_t audio_skip_us;
    // Time given to a picture that carries no timestamp: the end of the picture queued before it,
    // or the target after a seek.
    int64_t next_pts_us;
    int64_t default_duration_us;
    // Number of the last picture queued; it is raised before use, so the first picture of the
    // movie gets 1.
    uint64_t picture_index;
    // Size as decoded; width and height below are the size after turning, so they are swapped for
    // 90 and 270 degrees.
    int32_t coded_width, coded_height;
    int32_t width, height, rotation;
    int32_t display_width, display_height;
    AVRational sample_aspect;
    uint64_t picture_bytes;
    int64_t sound_end_us;  // end of the last sound packet read, -1 for none since the start or a seek
    // Value of the player's trimmed count at the last finish_stream, so that a later pass over the
    // end weighs just what was added since.
    uint64_t trimmed_reported;
    char refusal[160];  // why a picture size was refused, for the error text
};

// Sound read this far behind the pictures already queued means the file has none near them.
#define SOUND_GAP_US 200000

static void lock(KelvoVideoPlayer *p) { SDL_LockMutex(p->mutex); }
static void unlock(KelvoVideoPlayer *p) { SDL_UnlockMutex(p->mutex); }
static void wake(KelvoVideoPlayer *p) { SDL_BroadcastCondition(p->cond); }

static const char *av_text(int code, char *buffer, size_t size)
{
    av_strerror(code, buffer, size);
    return buffer;
}

// Quit, a pending seek or a stop: whatever the thread is doing for the old request is moot.
static int interrupted_locked(const KelvoVideoPlayer *p) { return p->quit || p->seek_pending || p->stopped; }

// FFmpeg calls this during blocking I/O, and a nonzero result aborts the operation. Only quit
// counts here: a seek or stop lets the current read finish and is picked up by run_loop.
static int interrupt_cb(void *opaque)
{
    KelvoVideoPlayer *p = (KelvoVideoPlayer *)opaque;
    lock(p);
    int quit = p->quit;
    unlock(p);
    return quit;
}

// Converts a timestamp to microseconds; 180,000 ticks of 1/90,000 s become 2,000,000. The caller
// must sort out AV_NOPTS_VALUE first, since it would be scaled like a number.
static int64_t to_us(int64_t ts, AVRational base) { return av_rescale_q(ts, base, AVRational{1, 1000000}); }

// Snaps a display matrix to the nearest quarter turn clockwise. FFmpeg reports the angle
// counterclockwise, hence the minus sign. An angle of -90 wraps to 270, and 100 falls in 45 to 134
// and gives 90. Missing or short data gives 0.
int KelvoVideo_RotationFromMatrix(const uint8_t *data, size_t size)
{
    // The matrix is nine 32-bit integers, 36 bytes.
    if (!data || size < 36) return 0;
    double angle = -av_display_rotation_get((const int32_t *)data);
    // A matrix that cannot be inverted yields NaN, which lround must not be given.
    if (!isfinite(angle)) return 0;
    long turned = lround(angle) % 360;
    if (turned < 0) turned += 360;
    if (turned < 45 || turned > 314) return 0;
    if (turned < 135) return 90;
    if (turned < 225) return 180;
    return 270;
}

// On success the caller owns the opened context. On failure it is freed here and *out keeps its
// old value, so cleanup has nothing extra to release.
static int open_decoder(AVStream *stream, AVCodecContext **out)
{
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return AVERROR(EINVAL);
    AVCodecContext *context = avcodec_alloc_context3(codec);
    if (!context) return AVERROR(ENOMEM);
    int rc = avcodec_parameters_to_context(context, stream->codecpar);
    if (rc >= 0) {
        // Lets the decoder interpret packet times, which it needs for instance when it adjusts
        // timestamps for skipped samples.
        context->pkt_timebase = stream->time_base;
        rc = avcodec_open2(context, codec, nullptr);
    }
    if (rc < 0) {
        avcodec_free_context(&context);
        return rc;
    }
    *out = context;
    return 0;
}

// Builds a fresh converter to interleaved 16-bit stereo at 48,000 Hz, which makes a frame 4 bytes
// wherever sound is counted later. Any old converter goes first, and with it the samples it still
// held; do_seek relies on that.
static int setup_resampler(KelvoVideoDecoder *d)
{
    swr_free(&d->swr);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    AVChannelLayout in_layout = {};
    // Some files give a channel count without saying which speaker is which; the default layout
    // for that count stands in, because the resampler needs a definite one to mix down to stereo.
    if (d->audio->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || d->audio->ch_layout.nb_channels <= 0) {
        av_channel_layout_default(&in_layout,
                                  d->audio->ch_layout.nb_channels > 0 ? d->audio->ch_layout.nb_channels : 2);
    } else if (av_channel_layout_copy(&in_layout, &d->audio->ch_layout) < 0) {
        return AVERROR(ENOMEM);
    }
    int rc = swr_alloc_set_opts2(&d->swr, &stereo, AV_SAMPLE_FMT_S16, KELVO_VIDEO_AUDIO_RATE, &in_layout,
                                 d->audio->sample_fmt, d->audio->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in_layout);
    if (rc < 0) return rc;
    rc = swr_init(d->swr);
    if (rc < 0) swr_free(&d->swr);
    return rc;
}

// Sets the output and display size for coded pictures of w x h and checks them against the
// player's limits. On refusal the reason names the limit; the result is AVERROR(EINVAL).
static int set_geometry(KelvoVideoDecoder *d, int32_t w, int32_t h)
{
    KelvoVideoPlayer *p = d->player;
    if (w <= 0 || h <= 0) {
        snprintf(d->refusal, sizeof d->refusal, "picture size %dx%d is not valid", w, h);
        return AVERROR(EINVAL);
    }
    if (w > p->max_width || h > p->max_height) {
        snprintf(d->refusal, sizeof d->refusal, "picture size %dx%d exceeds the limit of %dx%d", w, h, p->max_width,
                 p->max_height);
        return AVERROR(EINVAL);
    }
    // A quarter turn exchanges width and height; a half turn does not.
    int swap = d->rotation == 90 || d->rotation == 270;
    uint64_t bytes = (uint64_t)w * (uint64_t)h * 4;
    // One picture may use the whole limit, and the queue plus the current picture may use twice
    // the limit. With 8 slots and 256 MiB, 3840x2160 takes 33,177,600 bytes a picture and
    // 298,598,400 for nine, which is below 536,870,912 and passes. The sizes are 64-bit so the
    // products do not wrap at 32 bits.
    if (bytes > p->max_frame_memory || bytes * (uint64_t)(p->queue_depth + 1) > 2 * p->max_frame_memory) {
        snprintf(d->refusal, sizeof d->refusal,
                 "picture size %dx%d needs %llu bytes for %d pictures, above the frame memory limit of %llu bytes", w,
                 h, (unsigned long long)(bytes * (uint64_t)(p->queue_depth + 1)), p->queue_depth + 1,
                 (unsigned long long)p->max_frame_memory);
        return AVERROR(EINVAL);
    }
    // Nothing is stored until the checks have passed, so a refused size leaves the former geometry
    // intact.
    d->coded_width = w;
    d->coded_height = h;
    d->width = swap ? h : w;
    d->height = swap ? w : h;
    d->picture_bytes = bytes;
    // The sample aspect belongs to the coded picture, so it widens the coded width before turning.
    AVRational sar = d->sample_aspect;
    // 720x576 with a 64:45 sample aspect is shown at 1024x576, or at 576x1024 after a quarter
    // turn.
    int32_t shown_w = (int32_t)((int64_t)w * sar.num / sar.den), shown_h = h;
    d->display_width = swap ? shown_h : shown_w;
    d->display_height = swap ? shown_w : shown_h;
    return 0;
}

// Makes sure a picture buffer holds the current picture size; the old one is freed on growth.
static int ensure_buffer(uint8_t **pixels, uint64_t *capacity, uint64_t bytes)
{
    // A larger buffer is kept when pictures shrink, so switching back and forth between sizes does
    // not allocate again.
    if (*pixels && *capacity >= bytes) return 1;
    // The new block is obtained before the old one is freed: on failure the caller still has a
    // valid buffer. The old contents are not carried over.
    uint8_t *grown = (uint8_t *)SDL_calloc(1, (size_t)bytes);
    if (!grown) return 0;
    SDL_free(*pixels);
    *pixels = grown;
    *capacity = bytes;
    return 1;
}

static void publish_geometry_locked(KelvoVideoDecoder *d)
{
    KelvoVideoPlayer *p = d->player;
    p->info.width = d->width;
    p->info.height = d->height;
    p->info.display_width = d->display_width;
    p->info.display_height = d->display_height;
}

// Rotation and sample aspect must be known before set_geometry, which uses both, and the geometry
// before the buffers, whose size it gives.
static int open_video(KelvoVideoDecoder *d)
{
    KelvoVideoPlayer *p = d->player;
    int rc = open_decoder(d->video_stream, &d->video);
    if (rc < 0) return rc;
    size_t side_size = 0;
    const uint8_t *matrix = av_stream_get_side_data(d->video_stream, AV_PKT_DATA_DISPLAYMATRIX, &side_size);
    d->rotation = KelvoVideo_RotationFromMatrix(matrix, side_size);
    AVRational sar = av_guess_sample_aspect_ratio(d->format, d->video_stream, nullptr);
    d->sample_aspect = sar.num > 0 && sar.den > 0 ? sar : AVRational{1, 1};
    rc = set_geometry(d, d->video->width, d->video->height);
    if (rc < 0) return rc;
    uint64_t bytes = d->picture_bytes;
    KelvoVideoFrame *queue = (KelvoVideoFrame *)SDL_calloc((size_t)p->queue_depth, sizeof(KelvoVideoFrame));
    if (!queue) return AVERROR(ENOMEM);
    // The queue is handed to the player before its pictures are allocated, so a failure further
    // down leaves the partial array with the player rather than with this function.
    lock(p);
    p->queue = queue;
    unlock(p);
    for (int32_t i = 0; i < p->queue_depth; ++i)
        if (!ensure_buffer(&queue[i].pixels, &queue[i].capacity, bytes)) return AVERROR(ENOMEM);
    if (!ensure_buffer(&p->current_pixels, &p->current_capacity, bytes)) return AVERROR(ENOMEM);
    if (d->rotation) {
        d->scratch = (uint8_t *)av_malloc((size_t)bytes);
        if (!d->scratch) return AVERROR(ENOMEM);
    }
    AVRational rate = d->video_stream->avg_frame_rate;
    // Used for pictures without a duration of their own. A rate of 30000/1001 gives 33,367
    // microseconds; an unknown rate falls back to about 30 pictures a second.
    d->default_duration_us = rate.num > 0 && rate.den > 0 ? av_rescale(1000000, rate.den, rate.num) : 33333;
    lock(p);
    publish_geometry_locked(d);
    p->info.rotation = d->rotation;
    p->info.has_video = 1;
    p->info.frame_rate.num = rate.num;
    p->info.frame_rate.den = rate.den;
    Kelvo_CopyString(p->info.video_codec, sizeof p->info.video_codec, d->video->codec->name);
    unlock(p);
    return 0;
}

// A picture whose coded size differs from the last one: new output size and scratch picture.
static int follow_size_change(KelvoVideoDecoder *d, int32_t w, int32_t h)
{
    if (w == d->coded_width && h == d->coded_height) return 0;
    int rc = set_geometry(d, w, h);
    if (rc < 0) return rc;
    if (d->rotation) {
        av_freep(&d->scratch);
        d->scratch = (uint8_t *)av_malloc((size_t)d->picture_bytes);
        if (!d->scratch) return AVERROR(ENOMEM);
    }
    KelvoVideoPlayer *p = d->player;
    lock(p);
    publish_geometry_locked(d);
    unlock(p);
    return 0;
}

// 48 frames a millisecond with a floor of 4,096: 85 ms would give 4,080 and gets 4,096, while 86
// ms gives 4,128.
static uint64_t audio_capacity_frames(int32_t ms) { return ms < 86 ? 4096 : (uint64_t)ms * 48; }

// Fills in the sound's info before trying the mixer, so a movie that plays silent still reports
// its audio track. Without a stream the resampler stays unset and handle_sound discards what is
// decoded.
static int open_audio(KelvoVideoDecoder *d)
{
    KelvoVideoPlayer *p = d->player;
    int rc = open_decoder(d->audio_stream, &d->audio);
    if (rc < 0) return rc;
    if (d->audio->sample_rate <= 0 || d->audio->ch_layout.nb_channels <= 0) return AVERROR(EINVAL);
    lock(p);
    p->info.audio_rate = d->audio->sample_rate;
    p->info.audio_channels = d->audio->ch_layout.nb_channels;
    p->info.has_audio = 1;
    Kelvo_CopyString(p->info.audio_codec, sizeof p->info.audio_codec, d->audio->codec->name);
    float gain = p->gain;
    unlock(p);
    KelvoAudioHandle stream = Kelvo_AudioStreamOpen(KELVO_VIDEO_AUDIO_RATE, 2, KELVO_AUDIO_FORMAT_S16,
                                                    audio_capacity_frames(p->audio_buffer_ms), gain);
    if (!stream) return 0;  // no mixer: the movie plays silent
    rc = setup_resampler(d);
    if (rc < 0) {
        Kelvo_AudioStreamClose(stream);
        return rc;
    }
    // The stream becomes visible to other threads once the resampler is ready; before that, a
    // failure closes it here.
    lock(p);
    p->audio = stream;
    unlock(p);
    return 0;
}

static int open_media(KelvoVideoDecoder *d)
{
    KelvoVideoPlayer *p = d->player;
    // Reading goes through the player's virtual file instead of a path, so the format context must
    // be given this I/O and the custom flag before it is opened. The flag also keeps FFmpeg from
    // closing the I/O, which cleanup does.
    d->io = KelvoFfmpegVfs_CreateIo(p->file);
    d->format = avformat_alloc_context();
    if (!d->io || !d->format) return AVERROR(ENOMEM);
    d->format->pb = d->io;
    d->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    d->format->interrupt_callback.callback = interrupt_cb;
    d->format->interrupt_callback.opaque = p;
    int rc = avformat_open_input(&d->format, nullptr, nullptr, nullptr);
    if (rc < 0) return rc;  // the context is freed by the failed open
    rc = avformat_find_stream_info(d->format, nullptr);
    if (rc < 0) return rc;
    // FFmpeg gives this in microseconds, so it needs no conversion.
    d->start_us = d->format->start_time != AV_NOPTS_VALUE ? d->format->start_time : 0;
    d->packet = av_packet_alloc();
    d->frame = av_frame_alloc();
    if (!d->packet || !d->frame) return AVERROR(ENOMEM);
    return 0;
}

// Needs at least one picture or sound stream. A stream that is found but cannot be set up fails
// the whole open. The specific code becomes EINVAL, but a refused picture size keeps its text in
// refusal.
static int open_streams(KelvoVideoDecoder *d)
{
    int vi = av_find_best_stream(d->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // Passing the picture stream asks for sound from the same program when a file carries several.
    int ai = av_find_best_stream(d->format, AVMEDIA_TYPE_AUDIO, -1, vi >= 0 ? vi : -1, nullptr, 0);
    if (vi < 0 && ai < 0) return AVERROR(EINVAL);
    if (vi >= 0) {
        d->video_stream = d->format->streams[vi];
        if (open_video(d) < 0) return AVERROR(EINVAL);
    }
    if (ai >= 0) {
        d->audio_stream = d->format->streams[ai];
        if (open_audio(d) < 0) return AVERROR(EINVAL);
    }
    return 0;
}

// Goes from user to used: the format context is closed before the I/O it reads through, and the
// I/O before the file beneath it.
static void cleanup(KelvoVideoDecoder *d)
{
    KelvoVideoPlayer *p = d->player;
    av_packet_free(&d->packet);
    av_frame_free(&d->frame);
    sws_freeContext(d->sws);
    d->sws = nullptr;
    swr_free(&d->swr);
    avcodec_free_context(&d->video);
    avcodec_free_context(&d->audio);
    if (d->format) avformat_close_input(&d->format);
    KelvoFfmpegVfs_DestroyIo(d->io);
    d->io = nullptr;
    av_freep(&d->scratch);
    av_freep(&d->resample_buffer);
    lock(p);
    // The file is taken out of the player under the lock but closed outside it, so others do not
    // wait on the close and no stale pointer is left behind.
    KelvoVfsFile *file = p->file;
    p->file = nullptr;
    unlock(p);
    if (file) KelvoVfs_Close(file);
}

// The deprecated full-range formats are their limited-range twins with the range said aloud;
// handing them to the scaler as they are makes it warn and defeats its caching.
static AVPixelFormat plain_format(AVPixelFormat format, int *full_range)
{
    switch (format) {
        case AV_PIX_FMT_YUVJ420P:
            *full_range = 1;
            return AV_PIX_FMT_YUV420P;
        case AV_PIX_FMT_YUVJ422P:
            *full_range = 1;
            return AV_PIX_FMT_YUV422P;
        case AV_PIX_FMT_YUVJ444P:
            *full_range = 1;
            return AV_PIX_FMT_YUV444P;
        case AV_PIX_FMT_YUVJ440P:
            *full_range = 1;
            return AV_PIX_FMT_YUV440P;
        case AV_PIX_FMT_YUVJ411P:
            *full_range = 1;
            return AV_PIX_FMT_YUV411P;
        default:
            return format;
    }
}

// Builds the scaler for this picture's size, format, range and colour matrix unless the one
// there already fits.
static int prepare_scaler(KelvoVideoDecoder *d, const AVFrame *f)
{
    // Full range can be stated by the frame or implied by its format; plain_format sets the flag
    // in the second case.
    int full_in = f->color_range == AVCOL_RANGE_JPEG;
    AVPixelFormat format = plain_format((AVPixelFormat)f->format, &full_in);
    int space = f->colorspace;
    // Without a usable matrix the height decides: 576 lines or fewer use BT.601, taller pictures
    // BT.709.
    if (space == AVCOL_SPC_UNSPECIFIED || space == AVCOL_SPC_RGB)
        space = d->coded_height <= 576 ? SWS_CS_ITU601 : SWS_CS_ITU709;
    if (d->sws && d->sws_width == d->coded_width && d->sws_height == d->coded_height && d->sws_format == format &&
        d->sws_full_range == full_in && d->sws_space == space)
        return 0;
    sws_freeContext(d->sws);
    d->sws = sws_getContext(d->coded_width, d->coded_height, format, d->coded_width, d->coded_height, AV_PIX_FMT_RGBA,
                            SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!d->sws) return AVERROR(EINVAL);
    const int *coefficients = sws_getCoefficients(space);
    // The output is full range with neutral brightness, contrast and saturation (1 << 16 is 1.0 in
    // fixed point). The scaler may refuse these settings for RGB input, where there is no YUV
    // matrix to apply, so that refusal is accepted for the three listed formats.
    if (sws_setColorspaceDetails(d->sws, coefficients, full_in, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16,
                                 1 << 16) < 0 &&
        !(format == AV_PIX_FMT_RGBA || format == AV_PIX_FMT_RGB24 || format == AV_PIX_FMT_BGRA)) {
        sws_freeContext(d->sws);
        d->sws = nullptr;
        return AVERROR(EINVAL);
    }
    // The key is stored after the scaler is complete. A failure above leaves no scaler, so the
    // next picture builds one afresh.
    d->sws_width = d->coded_width;
    d->sws_height = d->coded_height;
    d->sws_format = format;
    d->sws_full_range = full_in;
    d->sws_space = space;
    Kelvo_LogVerbose("kelvo.video", "%s: picture conversion built for %dx%d %s", d->player->path, d->coded_width,
                     d->coded_height, av_get_pix_fmt_name(format) ? av_get_pix_fmt_name(format) : "unknown");
    return 0;
}

// Changes the pixel format at the coded size without scaling, writing tightly packed rows of 4
// bytes a pixel. The output needs room for picture_bytes.
static int convert_picture(KelvoVideoDecoder *d, AVFrame *f, uint8_t *out)
{
    // PQ and HLG pictures would need tone mapping to look right here; they are refused with a code
    // that report words as an HDR error.
    if (f->color_trc == AVCOL_TRC_SMPTE2084 || f->color_trc == AVCOL_TRC_ARIB_STD_B67) return AVERROR_PATCHWELCOME;
    int rc = prepare_scaler(d, f);
    if (rc < 0) return rc;
    uint8_t *planes[4] = {out, nullptr, nullptr, nullptr};
    int strides[4] = {d->coded_width * 4, 0, 0, 0};
    int lines = sws_scale(d->sws, f->data, f->linesize, 0, d->coded_height, planes, strides);
    return lines == d->coded_height ? 0 : AVERROR(EIO);
}

// Copies whole pixels as 32-bit values, clockwise. For a 4x2 picture turned by 90, the top left
// pixel lands at column 1, row 0, the top right of the 2x4 result; by 270 it lands at column 0,
// row 3, the bottom left.
static void rotate_into(const KelvoVideoDecoder *d, uint8_t *out)
{
    const uint32_t *src = (const uint32_t *)d->scratch;
    uint32_t *dst = (uint32_t *)out;
    int32_t sw = d->coded_width, sh = d->coded_height, ow = d->width;
    for (int32_t y = 0; y < sh; ++y) {
        for (int32_t x = 0; x < sw; ++x) {
            int32_t dx, dy;
            if (d->rotation == 90) {
                dx = sh - 1 - y;
                dy = x;
            } else if (d->rotation == 270) {
                dx = y;
                dy = sw - 1 - x;
            } else {
                dx = sw - 1 - x;
                dy = sh - 1 - y;
            }
            dst[(size_t)dy * ow + dx] = src[(size_t)y * sw + x];
        }
    }
}

// Time from the start of the movie, preferring FFmpeg's best guess over the raw timestamp. The
// result is negative for a frame before the start, and AV_NOPTS_VALUE is passed through for the
// caller to handle.
static int64_t frame_time_us(const KelvoVideoDecoder *d, const AVFrame *f, AVRational base)
{
    int64_t ts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
    if (ts == AV_NOPTS_VALUE) return AV_NOPTS_VALUE;
    return to_us(ts, base) - d->start_us;
}

// Whether the sound read so far ends well before the pictures: then waiting for more sound
// (or dropping pictures to reach it) is in vain. The lock is held.
static int sound_left_behind_locked(const KelvoVideoDecoder *d, int64_t picture_us)
{
    // Compares with the later of this picture and the last one queued. If sound ends at 1,000,000,
    // a picture at 1,250,000 is past the 1,200,000 mark and the answer is yes.
    const KelvoVideoPlayer *p = d->player;
    int64_t latest = picture_us;
    if (p->queue_count > 0) {
        int64_t queued = p->queue[(p->queue_read + p->queue_count - 1) % p->queue_depth].pts_us;
        if (queued > latest) latest = queued;
    }
    return latest > d->sound_end_us + SOUND_GAP_US;
}

// Queues one decoded picture, waiting for a free slot. AVERROR_EXIT means the picture belongs to
// an abandoned request, which report does not treat as a failure.
static int handle_picture(KelvoVideoDecoder *d, AVFrame *f)
{
    KelvoVideoPlayer *p = d->player;
    int rc = follow_size_change(d, f->width, f->height);
    if (rc < 0) return rc;
    int64_t t = frame_time_us(d, f, d->video_stream->time_base);
    if (t == AV_NOPTS_VALUE) t = d->next_pts_us;
    if (t < 0) t = 0;
    lock(p);
    // Remembered so that a seek made during the unlocked conversion can be recognised afterwards.
    uint32_t serial = p->seek_serial;
    while (p->queue_count >= p->queue_depth) {
        if (interrupted_locked(p)) {
            unlock(p);
            return AVERROR_EXIT;
        }
        // This thread also reads the sound. If playback is waiting for sound to fill up while the
        // picture queue is full, sleeping here would leave both sides waiting for good.
        if (p->state == KELVO_VIDEO_STARTING && p->play_requested && p->audio && !p->primed && !p->sound_ended) {
            if (sound_left_behind_locked(d, t)) {
                // No sound near these pictures: the clock goes on without it.
                p->sound_ended = 1;
                wake(p);
            } else {
                // Dropping lets the demuxer reach the sound the clock waits for.
                p->frames_decoded++;
                p->frames_dropped++;
                unlock(p);
                return 0;
            }
        }
        // The wait gives up the lock, so the loop tests everything again on waking.
        SDL_WaitCondition(p->cond, p->mutex);
    }
    if (interrupted_locked(p)) {
        unlock(p);
        return AVERROR_EXIT;
    }
    // The first free slot after the queued ones: reading at 6 with 3 queued of 8 gives slot 1.
    int32_t slot = (p->queue_read + p->queue_count) % p->queue_depth;
    KelvoVideoFrame *entry = &p->queue[slot];
    // A free slot belongs to this thread until it is counted, so it may grow here.
    int grown = ensure_buffer(&entry->pixels, &entry->capacity, d->picture_bytes);
    uint8_t *pixels = entry->pixels;
    unlock(p);
    if (!grown) return AVERROR(ENOMEM);

    // Conversion is the slow part and runs without the lock. The slot is not counted yet, so its
    // half-written pixels are not part of the queue.
    rc = convert_picture(d, f, d->rotation ? d->scratch : pixels);
    if (rc < 0) return rc;
    if (d->rotation) rotate_into(d, pixels);
    int64_t duration =
        f->pkt_duration > 0 ? to_us(f->pkt_duration, d->video_stream->time_base) : d->default_duration_us;
    if (duration <= 0) duration = 33333;
    d->next_pts_us = t + duration;

    lock(p);
    // A seek or stop came in during the conversion: the slot stays uncounted and its contents are
    // simply overwritten later.
    if (interrupted_locked(p) || p->seek_serial != serial) {
        unlock(p);
        return AVERROR_EXIT;
    }
    entry->width = d->width;
    entry->height = d->height;
    entry->display_width = d->display_width;
    entry->display_height = d->display_height;
    entry->pts_us = t;
    entry->duration_us = duration;
    entry->index = ++d->picture_index;
    entry->serial = serial;
    p->queue_count++;
    p->frames_decoded++;
    wake(p);
    unlock(p);
    return 0;
}

// Trims a block to the media's duration, then writes it to the mixer stream, blocking while that
// is full. Here n counts frames of 4 bytes, and t may be AV_NOPTS_VALUE for the resampler's tail.
static int queue_sound(KelvoVideoDecoder *d, const uint8_t *frames, uint64_t n, int64_t t)
{
    KelvoVideoPlayer *p = d->player;
    lock(p);
    // The first block fixes where the sound starts. After a seek run_loop has already set this to
    // the target, so it is left alone.
    if (p->audio_frames_queued == 0 && p->audio_first_pts_us < 0) p->audio_first_pts_us = t < 0 ? 0 : t;
    int64_t duration = p->info.duration_us;
    if (duration >= 0) {
        // Room is what fits between the first sound and the end, less what was queued. With 10 s
        // of media from 0 and 479,500 frames queued, 500 remain, so a block of 1,024 loses 524. An
        // unknown duration (-1) skips the trimming.
        int64_t room_us = duration - p->audio_first_pts_us;
        int64_t room = room_us <= 0 ? 0 : av_rescale(room_us, KELVO_VIDEO_AUDIO_RATE, 1000000);
        room -= (int64_t)p->audio_frames_queued;
        if (t != AV_NOPTS_VALUE) {
            // The block's own time sets a second bound, which matters when gaps in the sound make
            // the running count lag behind the clock.
            int64_t own = duration - t <= 0 ? 0 : av_rescale(duration - t, KELVO_VIDEO_AUDIO_RATE, 1000000);
            if (own < room) room = own;
        }
        if (room < 0) room = 0;
        if ((uint64_t)room < n) {
            p->audio_frames_trimmed += n - (uint64_t)room;
            n = (uint64_t)room;
        }
    }
    if (n == 0) {
        unlock(p);
        return 0;
    }
    KelvoAudioHandle stream = p->audio;
    int starting = p->state == KELVO_VIDEO_STARTING && p->play_requested;
    int need_room = p->info.has_video && p->queue_count == 0;
    unlock(p);

    uint64_t capacity = Kelvo_AudioStreamCapacityFrames(stream);
    uint64_t needed = Kelvo_AudioStreamQueuedFrames(stream) + n;
    // Before the start, a full stream would hold this thread here although it has yet to reach the
    // first picture, so the stream is enlarged instead. Doubling takes 48,000 through 96,000 to
    // 192,000 when 100,000 are needed, up to a ceiling of 2,880,000 frames, one minute.
    if (starting && capacity < needed && (n > capacity || need_room)) {
        uint64_t grown = capacity ? capacity : 4096;
        while (grown < needed && grown < KELVO_VIDEO_MAX_AUDIO_CAPACITY) grown *= 2;
        if (grown > KELVO_VIDEO_MAX_AUDIO_CAPACITY) grown = KELVO_VIDEO_MAX_AUDIO_CAPACITY;
        if (grown < needed || !Kelvo_AudioStreamEnsureCapacity(stream, grown)) {
            lock(p);
            int still = p->state == KELVO_VIDEO_STARTING;
            unlock(p);
            // Fatal only while still starting. Once the state has moved on, the loop below can
            // feed the block in pieces.
            if (still) return AVERROR(ENOMEM);
        }
    }
    uint64_t written = 0;
    while (written < n) {
        uint64_t count = Kelvo_AudioStreamWrite(stream, frames + written * 4, n - written);
        written += count;
        lock(p);
        p->audio_frames_queued += count;
        if (count) p->sound_ended = 0;  // sound again after a gap: it follows the pictures once more
        // Primed at a quarter of the buffer time: 1,000 ms gives 12,000 frames, which is 250 ms of
        // sound.
        if (Kelvo_AudioStreamQueuedFrames(stream) >= (uint64_t)p->audio_buffer_ms * 12 && !p->primed) {
            p->primed = 1;
        }
        wake(p);
        if (written < n) {
            if (interrupted_locked(p)) {
                unlock(p);
                return AVERROR_EXIT;
            }
            // The timeout retries the write after a millisecond even if no one signals the
            // condition.
            SDL_WaitConditionTimeout(p->cond, p->mutex, 1);
        }
        unlock(p);
    }
    return 0;
}

// Resamples one frame and queues it; a null frame draws out the tail the resampler still holds.
static int handle_sound(KelvoVideoDecoder *d, AVFrame *f)
{
    if (!d->player->audio || !d->swr) return 0;
    // Samples held back from earlier calls come out with this frame, so they count toward the
    // buffer size. Rounding up keeps the estimate sufficient: 1,024 samples at 44,100 Hz with no
    // delay need 1,115 frames.
    int64_t delay = swr_get_delay(d->swr, d->audio->sample_rate);
    int64_t out =
        av_rescale_rnd(delay + (f ? f->nb_samples : 0), KELVO_VIDEO_AUDIO_RATE, d->audio->sample_rate, AV_ROUND_UP);
    if (out > 0x3FFFFFFF) return AVERROR(EOVERFLOW);
    if (out <= 0) return 0;
    if ((uint64_t)out > d->resample_capacity) {
        uint8_t *grown = (uint8_t *)av_realloc(d->resample_buffer, (size_t)out * 4);
        if (!grown) return AVERROR(ENOMEM);
        d->resample_buffer = grown;
        d->resample_capacity = (uint64_t)out;
    }
    uint8_t *planes[1] = {d->resample_buffer};
    int n =
        swr_convert(d->swr, planes, (int)out, f ? (const uint8_t **)f->extended_data : nullptr, f ? f->nb_samples : 0);
    if (n < 0) return n;
    int64_t t = f ? frame_time_us(d, f, d->audio_stream->time_base) : AV_NOPTS_VALUE;
    const uint8_t *data = d->resample_buffer;
    // Drops sound before the skip point and cuts the block that straddles it. With the point at
    // 2,000,000, a block of 1,024 frames starting at 1,990,000 loses 480 and keeps 544, now timed
    // at 2,000,000. A block without a time is taken to start at the point.
    if (f && d->audio_skip_us >= 0) {
        if (t == AV_NOPTS_VALUE) t = d->audio_skip_us;
        int64_t end = t + av_rescale(n, 1000000, KELVO_VIDEO_AUDIO_RATE);
        if (end < d->audio_skip_us) return 0;
        if (t < d->audio_skip_us) {
            int64_t cut = av_rescale_rnd(d->audio_skip_us - t, KELVO_VIDEO_AUDIO_RATE, 1000000, AV_ROUND_UP);
            if (cut > n) cut = n;
            data += cut * 4;
            n -= (int)cut;
            t = d->audio_skip_us;
        }
        d->audio_skip_us = -1;
    }
    return queue_sound(d, data, (uint64_t)n, t);
}

// Sends one packet (null flushes) and drains whatever the decoder gives back.
static int decode_packet(KelvoVideoDecoder *d, AVCodecContext *codec, const AVPacket *packet)
{
    for (;;) {
        int sent = avcodec_send_packet(codec, packet);
        // EAGAIN means the decoder's output is full: the packet was not taken, so the frames are
        // drained and the same packet is sent again. EOF means it was flushed earlier, which is
        // not an error.
        if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_EOF) return sent;
        for (;;) {
            int rc = avcodec_receive_frame(codec, d->frame);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
            if (rc < 0) return rc;
            rc = codec == d->video ? handle_picture(d, d->frame) : handle_sound(d, d->frame);
            // Released before the result is looked at, so an interrupted or failed handler does
            // not leave the frame referenced.
            av_frame_unref(d->frame);
            if (rc < 0) return rc;
        }
        if (sent != AVERROR(EAGAIN)) return 0;
    }
}

// Lands at or before the target, since the target is also the upper bound given to FFmpeg. The
// decoders and the resampler must then forget their old data, or remains from the former position
// would mix with the new.
static int do_seek(KelvoVideoDecoder *d, int64_t target)
{
    int rc = avformat_seek_file(d->format, -1, INT64_MIN, target + d->start_us, target + d->start_us, 0);
    if (rc < 0) return rc;
    if (d->video) avcodec_flush_buffers(d->video);
    if (d->audio) avcodec_flush_buffers(d->audio);
    if (d->swr) {
        rc = setup_resampler(d);
        if (rc < 0) return rc;
    }
    d->next_pts_us = target;
    d->audio_skip_us = target;
    d->sound_end_us = -1;
    // An estimate from the usual picture length: 2,000,000 at 40,000 a picture gives 50, so the
    // next picture gets 51, as it would in straight playback.
    d->picture_index = d->default_duration_us > 0 ? (uint64_t)(target / d->default_duration_us) : 0;
    return 0;
}

// Everything is decoded: wait for a reason to go on. 1 to continue, 0 to end the thread.
static int wait_after_end(KelvoVideoPlayer *p)
{
    lock(p);
    p->end_of_stream = 1;
    wake(p);
    while (!p->quit && !p->seek_pending && !p->stopped) SDL_WaitCondition(p->cond, p->mutex);
    int quit = p->quit;
    unlock(p);
    return !quit;
}

// Empties the decoders first and the resampler last, because the final decoded sound still passes
// through it. An interruption or error skips the remaining steps.
static int finish_stream(KelvoVideoDecoder *d)
{
    KelvoVideoPlayer *p = d->player;
    int rc = 0;
    if (d->video) rc = decode_packet(d, d->video, nullptr);
    if (rc >= 0 && d->audio) rc = decode_packet(d, d->audio, nullptr);
    if (rc >= 0 && d->audio && p->audio) rc = handle_sound(d, nullptr);
    lock(p);
    uint64_t trimmed = p->audio_frames_trimmed;
    unlock(p);
    // An encoder pads its last frame: up to a frame of sound past the end is ordinary.
    uint64_t ordinary = 0;
    if (d->audio && d->audio->sample_rate > 0) {
        // For a codec with 1,024-sample frames at 44,100 Hz and no initial padding the allowance
        // is 1,115 output frames; trimming more than that logs a warning.
        int64_t padding = (int64_t)(d->audio->frame_size > 0 ? d->audio->frame_size : 1024) + d->audio->initial_padding;
        ordinary = (uint64_t)av_rescale_rnd(padding, KELVO_VIDEO_AUDIO_RATE, d->audio->sample_rate, AV_ROUND_UP);
    }
    if (trimmed > d->trimmed_reported + ordinary) {
        Kelvo_LogWarn("kelvo.video", "%s: trimmed %llu audio frames beyond the media duration", p->path,
                      (unsigned long long)(trimmed - d->trimmed_reported));
    }
    d->trimmed_reported = trimmed;
    return rc;
}

static int ignorable_locked(KelvoVideoPlayer *p, int rc) { return rc == AVERROR_EXIT || interrupted_locked(p); }

// 1 to go on, 0 when the thread must end (a failure was reported, or quit).
static int report(KelvoVideoDecoder *d, int rc, const char *what)
{
    KelvoVideoPlayer *p = d->player;
    lock(p);
    int ignore = ignorable_locked(p, rc);
    unlock(p);
    if (ignore) return 1;
    char text[AV_ERROR_MAX_STRING_SIZE];
    if (rc == AVERROR_PATCHWELCOME)
        KelvoVideo_SetError(p, "unsupported HDR transfer function");
    else if (d->refusal[0])
        KelvoVideo_SetError(p, "%s: %s", what, d->refusal);
    else
        KelvoVideo_SetError(p, "%s: %s", what, av_text(rc, text, sizeof text));
    return 0;
}

// Requests are looked at between packets, with quit first, then seek, then stop. A pending seek is
// carried out even while stopped.
static void run_loop(KelvoVideoDecoder *d)
{
    KelvoVideoPlayer *p = d->player;
    for (;;) {
        lock(p);
        while (p->stopped && !p->quit && !p->seek_pending) SDL_WaitCondition(p->cond, p->mutex);
        if (p->quit) {
            unlock(p);
            return;
        }
        if (p->seek_pending) {
            int64_t target = p->seek_target_us;
            // Cleared under the lock together with reading the target: a seek requested from here
            // on sets it again and is served on the next pass. The sound counters restart here
            // because they are measured from the new target.
            p->seek_pending = 0;
            p->end_of_stream = 0;
            p->audio_frames_queued = 0;
            p->primed = 0;
            p->audio_finished = 0;
            p->audio_first_pts_us = target;
            wake(p);
            unlock(p);
            if (do_seek(d, target) < 0) return;
            continue;
        }
        unlock(p);

        int rc = av_read_frame(d->format, d->packet);
        // A read error with the input used up counts as the end, so a file cut short plays as far
        // as it goes.
        if (rc == AVERROR_EOF || (rc < 0 && avio_feof(d->format->pb))) {
            rc = finish_stream(d);
            if (rc < 0 && !report(d, rc, "decoder flush failed")) return;
            if (!wait_after_end(p)) return;
            continue;
        }
        if (rc < 0) {
            if (!report(d, rc, "demux failed")) return;
            continue;
        }
        // Packets of streams that were not chosen leave this null and are thrown away.
        AVCodecContext *codec = nullptr;
        if (d->video_stream && d->packet->stream_index == d->video_stream->index)
            codec = d->video;
        else if (d->audio_stream && d->packet->stream_index == d->audio_stream->index)
            codec = d->audio;
        // Measured from packets as they are read, before decoding, so handle_picture can tell how
        // far the file's sound has come. The maximum is kept because the value must not move back
        // on an out-of-order packet.
        if (codec == d->audio && codec && d->packet->pts != AV_NOPTS_VALUE) {
            int64_t end = to_us(d->packet->pts + d->packet->duration, d->audio_stream->time_base) - d->start_us;
            if (end > d->sound_end_us) d->sound_end_us = end;
        }
        if (codec) rc = decode_packet(d, codec, d->packet);
        av_packet_unref(d->packet);
        // Any decoding error that is not part of an interruption fails the player and ends the
        // thread; damaged packets are not skipped.
        if (codec && rc < 0 && !report(d, rc, "decode failed")) return;
    }
}

int32_t KelvoVideo_WorkerMain(void *user)
{
    KelvoVideoPlayer *p = (KelvoVideoPlayer *)user;
    KelvoVideoDecoder d;
    memset(&d, 0, sizeof d);
    d.player = p;
    // Sound before the start is an encoder's priming, not part of the movie.
    d.audio_skip_us = 0;
    d.sound_end_us = -1;
    d.default_duration_us = 33333;
    int rc = open_media(&d);
    if (rc >= 0) rc = open_streams(&d);
    if (rc < 0) {
        lock(p);
        // Quitting makes the open fail through interrupt_cb, and that is not reported as an error.
        int closing = p->quit;
        unlock(p);
        char text[AV_ERROR_MAX_STRING_SIZE];
        if (!closing)
            KelvoVideo_SetError(p, "could not initialize decoder: %s",
                                d.refusal[0] ? d.refusal : av_text(rc, text, sizeof text));
        cleanup(&d);
        return 0;
    }
    lock(p);
    p->info.duration_us = d.format->duration != AV_NOPTS_VALUE ? d.format->duration : -1;
    Kelvo_CopyString(p->info.format_name, sizeof p->info.format_name,
                     d.format->iformat && d.format->iformat->name ? d.format->iformat->name : "unknown");
    p->info_ready = 1;
    // Only a player still opening is moved on, so a state set meanwhile by another thread stands.
    if (p->state == KELVO_VIDEO_OPENING) p->state = p->play_requested ? KELVO_VIDEO_STARTING : KELVO_VIDEO_PAUSED;
    // A copy taken under the lock, so the log line below can be written without holding it.
    KelvoVideoInfo info = p->info;
    wake(p);
    unlock(p);
    Kelvo_LogInfo("kelvo.video", "%s: %s, video=%s %dx%d, audio=%s %d Hz/%d ch", p->path, info.format_name,
                  info.has_video ? info.video_codec : "none", info.width, info.height,
                  info.has_audio ? info.audio_codec : "none", info.audio_rate, info.audio_channels);
    run_loop(&d);
    cleanup(&d);
    return 0;
}
