/*
 * Builds a short test movie by drawing pictures and a square wave in memory and passing them
 * through FFmpeg encoders into a muxer. WriteTinyMovie sets up the streams and encoders, writes
 * the header, then alternates one picture with the sound that belongs under it. Both kinds of
 * frame go through write_packets, which also drains an encoder when given no frame. Failures
 * travel as a zero result that skips the remaining steps, so control still reaches the shared
 * cleanup at the end of WriteTinyMovie once the output context exists.
 */
#include "formats/tiny_movie_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
}

#include <string.h>

#include <vector>

namespace formats {

// Sends one frame and writes whatever packets the encoder has ready, which may be none, as
// encoders can hold frames back. A null frame starts draining: the held packets come out, and the
// encoder accepts no more frames afterwards.
static int write_packets(AVFormatContext *out, AVCodecContext *codec, AVStream *stream, AVFrame *frame)
{
    if (avcodec_send_frame(codec, frame) < 0) return 0;
    AVPacket *packet = av_packet_alloc();
    int ok = 1;
    while (avcodec_receive_packet(codec, packet) == 0) {
        // The muxer may replace the stream's time base when the header is written, so encoder
        // ticks are converted here. With 1/25 in the encoder and 1/90000 in the stream, picture 3
        // goes from 3 to 10800.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // The muxer takes over the packet's data and leaves the packet blank, so the same one
        // serves the next round.
        if (av_interleaved_write_frame(out, packet) < 0) ok = 0;
    }
    av_packet_free(&packet);
    return ok;
}

// Used for the first size and again after a resize. Returns null if the encoder is absent or won't
// open; otherwise the caller frees the context.
static AVCodecContext *open_video_encoder(const AVFormatContext *out, const TinyMovieDesc &desc, int width, int height)
{
    int mjpeg = desc.video_codec == TINY_MOVIE_MJPEG;
    const AVCodec *codec = avcodec_find_encoder(mjpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_MPEG4);
    if (!codec) return nullptr;
    AVCodecContext *video = avcodec_alloc_context3(codec);
    video->width = width;
    video->height = height;
    video->pix_fmt = mjpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    video->color_range = mjpeg ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    video->time_base = AVRational{1, desc.fps};
    video->framerate = AVRational{desc.fps, 1};
    // Makes each picture a key frame, so it decodes without its neighbours.
    video->gop_size = 1;
    if (desc.sample_aspect_num > 0 && desc.sample_aspect_den > 0)
        video->sample_aspect_ratio = AVRational{desc.sample_aspect_num, desc.sample_aspect_den};
    // Must be set before the encoder is opened, because that is when the codec headers are placed
    // in extradata rather than in the packets.
    if (out->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    video->qmin = video->qmax = 2;
    // Freeing also nulls the pointer, so a failed open returns null.
    if (avcodec_open2(video, codec, nullptr) < 0) avcodec_free_context(&video);
    return video;
}

static AVCodecContext *open_audio_encoder(const AVFormatContext *out, const TinyMovieDesc &desc)
{
    int aac = desc.audio_codec == TINY_MOVIE_AAC;
    const AVCodec *codec = avcodec_find_encoder(aac ? AV_CODEC_ID_AAC : AV_CODEC_ID_PCM_S16LE);
    if (!codec) return nullptr;
    AVCodecContext *audio = avcodec_alloc_context3(codec);
    audio->sample_rate = desc.audio_rate;
    audio->sample_fmt = aac ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&audio->ch_layout, desc.audio_channels);
    // One tick is one sample, which lets write_sound use sample indices as timestamps.
    audio->time_base = AVRational{1, desc.audio_rate};
    if (aac) audio->bit_rate = 64000;
    if (out->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(audio, codec, nullptr) < 0) avcodec_free_context(&audio);
    return audio;
}

// A painted picture in the frame's 4:2:0 planes (limited range, BT.601).
static int draw_painted(AVFrame *frame, int n, const TinyMovieDesc &desc)
{
    const int w = frame->width, h = frame->height;
    // Starts black, so pixels the painter leaves alone stay black.
    std::vector<uint8_t> rgb((size_t)w * h * 3, 0);
    desc.paint(n, w, h, rgb.data(), desc.paint_user);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t *p = &rgb[((size_t)y * w + x) * 3];
            frame->data[0][y * frame->linesize[0] + x] =
                (uint8_t)(16 + (66 * p[0] + 129 * p[1] + 25 * p[2] + 128) / 256);
        }
    for (int y = 0; y < (h + 1) / 2; ++y)
        for (int x = 0; x < (w + 1) / 2; ++x) {
            // Each chroma sample takes the top-left pixel of its 2 x 2 block without averaging.
            // With an odd width or height the rounded-up loops still land on the last column or
            // row.
            const uint8_t *p = &rgb[((size_t)(2 * y) * w + 2 * x) * 3];
            frame->data[1][y * frame->linesize[1] + x] = (uint8_t)(128 + (-38 * p[0] - 74 * p[1] + 112 * p[2]) / 256);
            frame->data[2][y * frame->linesize[2] + x] = (uint8_t)(128 + (112 * p[0] - 94 * p[1] - 18 * p[2]) / 256);
        }
    return 1;
}

static int draw_picture(AVFrame *frame, int n, const TinyMovieDesc &desc)
{
    // The encoder may still hold a reference to the previous picture's buffer; this gives the
    // frame its own copy before it is overwritten.
    if (av_frame_make_writable(frame) < 0) return 0;
    if (desc.paint) return draw_painted(frame, n, desc);
    int w = frame->width, h = frame->height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int top_left = x < w / 2 && y < h / 2;
            int bottom_right = x >= w / 2 && y >= h / 2;
            // The grey level wraps to stay within 16 to 208: picture 12 gets 208 and picture 13
            // gets 24.
            frame->data[0][y * frame->linesize[0] + x] = (uint8_t)(top_left       ? 235
                                                                   : bottom_right ? 16 + (n * 16) % 200
                                                                                  : 16);
        }
    for (int y = 0; y < (h + 1) / 2; ++y) {
        memset(frame->data[1] + y * frame->linesize[1], 128, (size_t)(w + 1) / 2);
        memset(frame->data[2] + y * frame->linesize[2], 128, (size_t)(w + 1) / 2);
    }
    return 1;
}

static AVFrame *new_picture(const AVCodecContext *video)
{
    AVFrame *frame = av_frame_alloc();
    frame->format = video->pix_fmt;
    frame->width = video->width;
    frame->height = video->height;
    frame->color_range = video->color_range;
    if (av_frame_get_buffer(frame, 0) < 0) av_frame_free(&frame);
    return frame;
}

// One chunk of the square wave from sample `first` on, in the encoder's own sample format.
static int write_sound(AVFormatContext *out, AVCodecContext *audio, AVStream *stream, int64_t first, int count)
{
    AVFrame *sound = av_frame_alloc();
    sound->format = audio->sample_fmt;
    sound->nb_samples = count;
    sound->sample_rate = audio->sample_rate;
    av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
    int ok = av_frame_get_buffer(sound, 0) >= 0;
    int channels = audio->ch_layout.nb_channels;
    for (int i = 0; ok && i < count; ++i) {
        // Counting from the start of the sound keeps the wave unbroken across chunks. The level
        // flips every 50 samples, so at 8,000 Hz the tone is 80 Hz.
        int high = ((first + i) / 50) % 2;
        for (int c = 0; c < channels; ++c) {
            // Planar float has one buffer per channel, while 16-bit samples are interleaved in the
            // first buffer.
            if (audio->sample_fmt == AV_SAMPLE_FMT_FLTP)
                ((float *)sound->data[c])[i] = high ? 0.06f : -0.06f;
            else
                ((int16_t *)sound->data[0])[i * channels + c] = high ? 2000 : -2000;
        }
    }
    sound->pts = first;
    if (ok) ok = write_packets(out, audio, stream, sound);
    av_frame_free(&sound);
    return ok;
}

int WriteTinyMovie(const char *path, const TinyMovieDesc &desc)
{
    AVFormatContext *out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, desc.container, path) < 0) return 0;
    AVStream *vs = avformat_new_stream(out, nullptr);
    AVCodecContext *video = open_video_encoder(out, desc, desc.width, desc.height);
    int ok = video && avcodec_parameters_from_context(vs->codecpar, video) >= 0;
    if (ok) {
        vs->time_base = video->time_base;
        vs->avg_frame_rate = video->framerate;
        vs->sample_aspect_ratio = video->sample_aspect_ratio;
    }
    if (ok && desc.rotation != 0) {
        // The stream owns the matrix once it is added and frees it with FFmpeg's allocator, hence
        // av_malloc and no free here.
        int32_t *matrix = (int32_t *)av_malloc(9 * sizeof(int32_t));
        av_display_rotation_set(matrix, desc.rotation);
        ok = av_stream_add_side_data(vs, AV_PKT_DATA_DISPLAYMATRIX, (uint8_t *)matrix, 9 * sizeof(int32_t)) >= 0;
    }
    AVCodecContext *audio = nullptr;
    AVStream *as = nullptr;
    if (ok && desc.audio_rate > 0) {
        as = avformat_new_stream(out, nullptr);
        audio = open_audio_encoder(out, desc);
        ok = audio && avcodec_parameters_from_context(as->codecpar, audio) >= 0;
        if (ok) as->time_base = audio->time_base;
    }
    if (ok) ok = avio_open(&out->pb, path, AVIO_FLAG_WRITE) >= 0;
    // Both streams and their codec parameters must be complete by now, since the header describes
    // them.
    if (ok) ok = avformat_write_header(out, nullptr) >= 0;

    AVFrame *frame = ok ? new_picture(video) : nullptr;
    ok = ok && frame;
    int64_t total_samples = 0, written_samples = 0;
    // PCM encoders report a frame size of 0 and take any count, so 1,024 is used for them.
    int chunk = audio && audio->frame_size > 0 ? audio->frame_size : 1024;
    if (audio) {
        double seconds = desc.audio_seconds >= 0 ? desc.audio_seconds : (double)desc.frames / desc.fps;
        total_samples = (int64_t)(seconds * desc.audio_rate);
    }
    for (int n = 0; ok && n < desc.frames; ++n) {
        // The old encoder is drained before it is freed, or its held pictures would be lost. The
        // new one has the same time base, so picture numbers continue as timestamps.
        if (n == desc.resize_at) {
            // A new encoder for the new size, writing into the same stream.
            ok = write_packets(out, video, vs, nullptr);
            avcodec_free_context(&video);
            av_frame_free(&frame);
            video = ok ? open_video_encoder(out, desc, desc.width2, desc.height2) : nullptr;
            frame = video ? new_picture(video) : nullptr;
            ok = ok && frame;
            if (!ok) break;
        }
        ok = draw_picture(frame, n, desc);
        frame->pts = n;
        if (ok) ok = write_packets(out, video, vs, frame);
        // Sound up to the end of this picture, in chunks the encoder takes.
        int64_t until = audio ? (int64_t)((double)(n + 1) / desc.fps * desc.audio_rate) : 0;
        // The last picture takes all remaining sound, including any that outlasts the pictures.
        if (n == desc.frames - 1) until = total_samples;
        if (until > total_samples) until = total_samples;
        while (ok && audio && written_samples < until) {
            int64_t left = until - written_samples;
            // Fixed-size encoders take whole frames except the very last one.
            if (audio->frame_size > 0 && left < chunk && until < total_samples) break;
            int count = left > chunk ? chunk : (int)left;
            ok = write_sound(out, audio, as, written_samples, count);
            written_samples += count;
        }
    }
    // Both encoders are drained before the trailer, which has to follow the last packet.
    if (ok) ok = write_packets(out, video, vs, nullptr);
    if (ok && audio) ok = write_packets(out, audio, as, nullptr);
    if (ok) ok = av_write_trailer(out) >= 0;
    av_frame_free(&frame);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    // Freeing the format context doesn't close the file opened with avio_open, so that is done
    // first.
    if (out->pb) avio_closep(&out->pb);
    avformat_free_context(out);
    return ok;
}

}  // namespace formats
