#include "video_fixtures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

namespace {

std::string Failure(const char* what, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return std::string(what) + ": " + text;
}

struct Writer {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* sws = nullptr;
    bool headerWritten = false;

    ~Writer() {
        sws_freeContext(sws);
        av_packet_free(&packet);
        av_frame_free(&picture);
        av_frame_free(&sound);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Sends a frame (null: the end) and writes every packet it gives.
    int Encode(AVCodecContext* ctx, AVStream* stream, const AVFrame* frame) {
        int r = avcodec_send_frame(ctx, frame);
        if (r < 0) return r;
        while ((r = avcodec_receive_packet(ctx, packet)) >= 0) {
            av_packet_rescale_ts(packet, ctx->time_base, stream->time_base);
            packet->stream_index = stream->index;
            r = av_interleaved_write_frame(format, packet);
            if (r < 0) return r;
        }
        return r == AVERROR(EAGAIN) || r == AVERROR_EOF ? 0 : r;
    }
};

} // namespace

int16_t TestVideo_Sound(int64_t n, int channel) {
    return static_cast<int16_t>(channel == 0 ? (n * 37) % 20000 - 10000 : -((n * 11) % 16000));
}

uint32_t TestVideo_Pattern(int k, int x, int y) {
    const uint32_t r = uint32_t(x + 3 * k) & 0xFF, g = uint32_t(y + k) & 0xFF,
                   b = uint32_t((x ^ y) + 5 * k) & 0xFF;
    return r << 16 | g << 8 | b;
}

std::string TestVideo_Write(const std::string& path, const TestVideoLayout& layout) {
    Writer w;
    int r = avformat_alloc_output_context2(&w.format, nullptr, "matroska", path.c_str());
    if (r < 0) return Failure("output", r);
    w.packet = av_packet_alloc();

    // Pictures: the encoder's own yuv420p, from RGB through swscale.
    const AVCodec* videoCodec = avcodec_find_encoder_by_name(layout.codec);
    if (!videoCodec) return std::string("no encoder ") + layout.codec;
    w.video = avcodec_alloc_context3(videoCodec);
    w.video->width = layout.width;
    w.video->height = layout.height;
    w.video->pix_fmt = AV_PIX_FMT_YUV420P;
    w.video->time_base = {1, layout.fps};
    w.video->framerate = {layout.fps, 1};
    w.video->gop_size = 4; // some pictures predicted from others
    w.video->max_b_frames = 0;
    w.video->flags |= AV_CODEC_FLAG_QSCALE;
    w.video->global_quality = FF_QP2LAMBDA * 2;
    if (w.format->oformat->flags & AVFMT_GLOBALHEADER) w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((r = avcodec_open2(w.video, videoCodec, nullptr)) < 0) return Failure("video encoder", r);
    w.videoStream = avformat_new_stream(w.format, nullptr);
    w.videoStream->time_base = w.video->time_base;
    avcodec_parameters_from_context(w.videoStream->codecpar, w.video);

    if (layout.sampleRate > 0) {
        const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        w.audio = avcodec_alloc_context3(audioCodec);
        w.audio->sample_fmt = AV_SAMPLE_FMT_S16;
        w.audio->sample_rate = layout.sampleRate;
        av_channel_layout_default(&w.audio->ch_layout, layout.channels);
        w.audio->time_base = {1, layout.sampleRate};
        if ((r = avcodec_open2(w.audio, audioCodec, nullptr)) < 0) return Failure("audio encoder", r);
        w.audioStream = avformat_new_stream(w.format, nullptr);
        w.audioStream->time_base = w.audio->time_base;
        avcodec_parameters_from_context(w.audioStream->codecpar, w.audio);
    }

    if ((r = avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) return Failure("open", r);
    if ((r = avformat_write_header(w.format, nullptr)) < 0) return Failure("header", r);

    w.picture = av_frame_alloc();
    w.picture->format = AV_PIX_FMT_YUV420P;
    w.picture->width = layout.width;
    w.picture->height = layout.height;
    if ((r = av_frame_get_buffer(w.picture, 0)) < 0) return Failure("picture", r);
    w.sws = sws_getContext(layout.width, layout.height, AV_PIX_FMT_RGB0, layout.width, layout.height,
                           AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
    std::vector<uint8_t> rgb(size_t(layout.width) * layout.height * 4);

    const int frames = layout.colours.empty() ? layout.patternFrames : int(layout.colours.size());
    const int soundPerFrame = layout.sampleRate / layout.fps;
    int64_t soundFrame = 0;
    for (int k = 0; k < frames; ++k) {
        for (int y = 0; y < layout.height; ++y) {
            for (int x = 0; x < layout.width; ++x) {
                const uint32_t c =
                    layout.colours.empty() ? TestVideo_Pattern(k, x, y) : layout.colours[size_t(k)];
                uint8_t* p = &rgb[(size_t(y) * layout.width + x) * 4];
                p[0] = uint8_t(c >> 16);
                p[1] = uint8_t(c >> 8);
                p[2] = uint8_t(c);
                p[3] = 0;
            }
        }
        if ((r = av_frame_make_writable(w.picture)) < 0) return Failure("picture", r);
        const uint8_t* in[4] = {rgb.data(), nullptr, nullptr, nullptr};
        const int inStride[4] = {layout.width * 4, 0, 0, 0};
        sws_scale(w.sws, in, inStride, 0, layout.height, w.picture->data, w.picture->linesize);
        w.picture->pts = k;
        w.picture->quality = w.video->global_quality;
        if ((r = w.Encode(w.video, w.videoStream, w.picture)) < 0) return Failure("video", r);

        if (w.audio) {
            av_frame_free(&w.sound);
            w.sound = av_frame_alloc();
            w.sound->format = AV_SAMPLE_FMT_S16;
            w.sound->sample_rate = layout.sampleRate;
            av_channel_layout_copy(&w.sound->ch_layout, &w.audio->ch_layout);
            w.sound->nb_samples = soundPerFrame;
            if ((r = av_frame_get_buffer(w.sound, 0)) < 0) return Failure("sound", r);
            auto* samples = reinterpret_cast<int16_t*>(w.sound->data[0]);
            for (int i = 0; i < soundPerFrame; ++i, ++soundFrame)
                for (int c = 0; c < layout.channels; ++c) *samples++ = TestVideo_Sound(soundFrame, c);
            w.sound->pts = soundFrame - soundPerFrame;
            if ((r = w.Encode(w.audio, w.audioStream, w.sound)) < 0) return Failure("audio", r);
        }
    }
    if ((r = w.Encode(w.video, w.videoStream, nullptr)) < 0) return Failure("video end", r);
    if (w.audio && (r = w.Encode(w.audio, w.audioStream, nullptr)) < 0) return Failure("audio end", r);
    if ((r = av_write_trailer(w.format)) < 0) return Failure("trailer", r);
    return "";
}
