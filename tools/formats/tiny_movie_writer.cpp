#include "formats/tiny_movie_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
}

#include <string.h>

namespace formats {

static int write_packets(AVFormatContext *out, AVCodecContext *codec, AVStream *stream, AVFrame *frame)
{
    if (avcodec_send_frame(codec, frame) < 0) return 0;
    AVPacket *packet = av_packet_alloc();
    int ok = 1;
    while (avcodec_receive_packet(codec, packet) == 0) {
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (av_interleaved_write_frame(out, packet) < 0) ok = 0;
    }
    av_packet_free(&packet);
    return ok;
}

int WriteTinyMovie(const char *path, const TinyMovieDesc &desc)
{
    AVFormatContext *out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, "mov", path) < 0) return 0;
    const AVCodec *vcodec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream *vs = avformat_new_stream(out, nullptr);
    AVCodecContext *video = avcodec_alloc_context3(vcodec);
    video->width = desc.width;
    video->height = desc.height;
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->time_base = AVRational{1, desc.fps};
    video->framerate = AVRational{desc.fps, 1};
    video->gop_size = 1;
    video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    video->qmin = video->qmax = 2;
    int ok = avcodec_open2(video, vcodec, nullptr) >= 0;
    if (ok) ok = avcodec_parameters_from_context(vs->codecpar, video) >= 0;
    vs->time_base = video->time_base;
    vs->avg_frame_rate = video->framerate;
    if (ok && desc.rotation != 0) {
        int32_t *matrix = (int32_t *)av_malloc(9 * sizeof(int32_t));
        av_display_rotation_set(matrix, desc.rotation);
        ok = av_stream_add_side_data(vs, AV_PKT_DATA_DISPLAYMATRIX, (uint8_t *)matrix, 9 * sizeof(int32_t)) >= 0;
    }
    AVCodecContext *audio = nullptr;
    AVStream *as = nullptr;
    if (ok && desc.audio_rate > 0) {
        const AVCodec *acodec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        as = avformat_new_stream(out, nullptr);
        audio = avcodec_alloc_context3(acodec);
        audio->sample_rate = desc.audio_rate;
        audio->sample_fmt = AV_SAMPLE_FMT_S16;
        av_channel_layout_default(&audio->ch_layout, desc.audio_channels);
        audio->time_base = AVRational{1, desc.audio_rate};
        ok = avcodec_open2(audio, acodec, nullptr) >= 0 && avcodec_parameters_from_context(as->codecpar, audio) >= 0;
        as->time_base = audio->time_base;
    }
    if (ok) ok = avio_open(&out->pb, path, AVIO_FLAG_WRITE) >= 0;
    if (ok) ok = avformat_write_header(out, nullptr) >= 0;

    AVFrame *frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = desc.width;
    frame->height = desc.height;
    if (ok) ok = av_frame_get_buffer(frame, 0) >= 0;
    int64_t total_samples = 0, written_samples = 0;
    if (audio) {
        double seconds = desc.audio_seconds >= 0 ? desc.audio_seconds : (double)desc.frames / desc.fps;
        total_samples = (int64_t)(seconds * desc.audio_rate);
    }
    for (int n = 0; ok && n < desc.frames; ++n) {
        av_frame_make_writable(frame);
        for (int y = 0; y < desc.height; ++y)
            for (int x = 0; x < desc.width; ++x) {
                int top_left = x < desc.width / 2 && y < desc.height / 2;
                int bottom_right = x >= desc.width / 2 && y >= desc.height / 2;
                frame->data[0][y * frame->linesize[0] + x] = (uint8_t)(top_left       ? 235
                                                                       : bottom_right ? 16 + (n * 16) % 200
                                                                                      : 16);
            }
        for (int y = 0; y < desc.height / 2; ++y) {
            memset(frame->data[1] + y * frame->linesize[1], 128, (size_t)desc.width / 2);
            memset(frame->data[2] + y * frame->linesize[2], 128, (size_t)desc.width / 2);
        }
        frame->pts = n;
        ok = write_packets(out, video, vs, frame);
        // Sound up to the end of this picture, in chunks the encoder takes.
        int64_t until = audio ? (int64_t)((double)(n + 1) / desc.fps * desc.audio_rate) : 0;
        if (n == desc.frames - 1) until = total_samples;
        while (ok && audio && written_samples < until && written_samples < total_samples) {
            int count = (int)((until < total_samples ? until : total_samples) - written_samples);
            if (count > 1024) count = 1024;
            AVFrame *sound = av_frame_alloc();
            sound->format = AV_SAMPLE_FMT_S16;
            sound->nb_samples = count;
            sound->sample_rate = desc.audio_rate;
            av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
            ok = av_frame_get_buffer(sound, 0) >= 0;
            int16_t *samples = (int16_t *)sound->data[0];
            for (int i = 0; ok && i < count; ++i)
                for (int c = 0; c < desc.audio_channels; ++c)
                    samples[i * desc.audio_channels + c] = ((written_samples + i) / 50) % 2 ? 2000 : -2000;
            sound->pts = written_samples;
            written_samples += count;
            if (ok) ok = write_packets(out, audio, as, sound);
            av_frame_free(&sound);
        }
    }
    if (ok) ok = write_packets(out, video, vs, nullptr);
    if (ok && audio) ok = write_packets(out, audio, as, nullptr);
    if (ok) ok = av_write_trailer(out) >= 0;
    av_frame_free(&frame);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (out->pb) avio_closep(&out->pb);
    avformat_free_context(out);
    return ok;
}

}  // namespace formats
