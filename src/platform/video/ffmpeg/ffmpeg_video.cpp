// The FFmpeg decoder: libavformat demuxes, libavcodec decodes the first video and the first audio
// stream, libswscale turns pictures into B, G, R, X rows and libswresample sound into 16-bit PCM.
//
// Only local files are opened: the path is read as a file name whatever it looks like (FFmpeg's
// network and pipe protocols stay off), and a playlist inside a file can name only files. Sound is
// handed out in samples of at most 1024 sample frames, so that a player's 4096-byte buffers take
// whole samples of stereo sound.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/video/video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace platform {

namespace {

constexpr AVRational kTicks = {1, 10000000}; // 100 ns
constexpr int kSoundChunkFrames = 1024;
constexpr int kRowAlignment = 32; // rows of the converted pictures start on this many bytes

// A converted picture in a buffer of the reader's pool (which outlives the reader while any of
// its buffers is held).
class PictureSample final : public VideoSample {
public:
    explicit PictureSample(AVBufferRef* buffer) : buffer_(buffer) {
        data = buffer->data;
        length = static_cast<uint32_t>(buffer->size);
    }
    ~PictureSample() override { av_buffer_unref(&buffer_); }

private:
    AVBufferRef* buffer_;
};

class SoundSample final : public VideoSample {
public:
    SoundSample(const uint8_t* bytes, size_t n) : bytes_(bytes, bytes + n) {
        data = bytes_.data();
        length = static_cast<uint32_t>(n);
    }

private:
    std::vector<uint8_t> bytes_;
};

struct Decoded {
    int32_t stream;
    uint32_t flags;
    std::unique_ptr<VideoSample> sample;
};

class FfmpegReader final : public VideoSourceReader {
public:
    ~FfmpegReader() override {
        avcodec_free_context(&video_);
        avcodec_free_context(&audio_);
        sws_freeContext(sws_);
        swr_free(&swr_);
        av_buffer_pool_uninit(&pool_);
        av_channel_layout_uninit(&swrLayout_);
        av_packet_free(&packet_);
        av_frame_free(&frame_);
        avformat_close_input(&format_);
    }

    VideoResult Open(const char* path) {
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        if (!packet_ || !frame_) return kVideoOutOfMemory;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        const std::string url = std::string("file:") + path;
        const int r = avformat_open_input(&format_, url.c_str(), nullptr, &options);
        av_dict_free(&options);
        if (r < 0) return r == AVERROR(ENOENT) ? kVideoNotFound : kVideoUnsupported;
        if (avformat_find_stream_info(format_, nullptr) < 0) return kVideoUnsupported;
        for (unsigned i = 0; i < format_->nb_streams; ++i) {
            const VideoMajorType type = TypeOf(format_->streams[i]);
            if (type == VideoMajorType::Video && videoIndex_ < 0) videoIndex_ = int32_t(i);
            if (type == VideoMajorType::Audio && audioIndex_ < 0) audioIndex_ = int32_t(i);
        }
        if (videoIndex_ < 0 && audioIndex_ < 0) return kVideoUnsupported;
        if (format_->start_time != AV_NOPTS_VALUE) origin_ = format_->start_time * 10;
        return kVideoOk;
    }

    VideoResult GetFrameSize(int32_t stream, uint32_t* width, uint32_t* height) override {
        const int32_t s = Resolve(stream);
        if (s < 0 || s != videoIndex_) return kVideoInvalidStream;
        const AVCodecParameters* p = format_->streams[s]->codecpar;
        *width = static_cast<uint32_t>(std::max(p->width, 0));
        *height = static_cast<uint32_t>(std::max(p->height, 0));
        return kVideoOk;
    }

    VideoResult SetVideoOutputBGRX(int32_t stream) override {
        const int32_t s = Resolve(stream);
        if (s < 0 || s != videoIndex_) return kVideoInvalidStream;
        return video_ ? kVideoOk : OpenDecoder(s, &video_);
    }

    VideoResult SetAudioOutputPCM16(int32_t stream) override {
        const int32_t s = Resolve(stream);
        if (s < 0 || s != audioIndex_) return kVideoInvalidStream;
        const AVCodecParameters* p = format_->streams[s]->codecpar;
        if (p->sample_rate <= 0) return kVideoUnsupported;
        if (!audio_) {
            const VideoResult r = OpenDecoder(s, &audio_);
            if (VideoFailed(r)) return r;
        }
        outChannels_ = p->ch_layout.nb_channels == 1 ? 1 : 2;
        sampleRate_ = p->sample_rate;
        return kVideoOk;
    }

    VideoResult GetAudioFormat(int32_t stream, VideoWaveFormat* f) override {
        const int32_t s = Resolve(stream);
        if (s < 0 || s != audioIndex_) return kVideoInvalidStream;
        if (!audio_) return kVideoNoValue; // no output type set yet
        f->formatTag = 1;
        f->channels = static_cast<uint16_t>(outChannels_);
        f->samplesPerSec = static_cast<uint32_t>(sampleRate_);
        f->bitsPerSample = 16;
        f->blockAlign = static_cast<uint16_t>(2 * outChannels_);
        f->avgBytesPerSec = f->samplesPerSec * f->blockAlign;
        f->extraSize = 0;
        return kVideoOk;
    }

    VideoResult GetDefaultStride(int32_t stream, int32_t* stride) override {
        const int32_t s = Resolve(stream);
        if (s < 0 || s != videoIndex_) return kVideoInvalidStream;
        const int width = pictureWidth_ > 0 ? pictureWidth_ : format_->streams[s]->codecpar->width;
        *stride = RowBytes(width);
        return kVideoOk;
    }

    VideoResult GetDuration(int64_t* duration) override {
        if (format_->duration == AV_NOPTS_VALUE || format_->duration < 0) return kVideoNoValue;
        *duration = format_->duration * 10;
        return kVideoOk;
    }

    VideoResult GetCharacteristics(uint32_t* c) override {
        *c = format_->pb && (format_->pb->seekable & AVIO_SEEKABLE_NORMAL) ? kVideoCanSeek : 0;
        return kVideoOk;
    }

    VideoResult GetNativeMajorType(int32_t stream, int32_t typeIndex, VideoMajorType* type) override {
        if (stream < 0 || unsigned(stream) >= format_->nb_streams) return kVideoInvalidStream;
        if (typeIndex != 0) return kVideoNoMoreTypes;
        *type = TypeOf(format_->streams[stream]);
        return kVideoOk;
    }

    VideoResult ReadSample(int32_t stream, int32_t* actualStream, uint32_t* flags, int64_t* timestamp,
                           std::unique_ptr<VideoSample>* sample) override {
        sample->reset();
        *actualStream = -1;
        *flags = 0;
        *timestamp = 0;
        if (stream != kVideoAnyStream) return kVideoInvalidArg; // the player reads any stream only
        while (pending_.empty()) {
            if (drained_) {
                *flags = kVideoEndOfStream;
                return kVideoOk;
            }
            const VideoResult r = DecodeMore();
            if (VideoFailed(r)) return r;
        }
        Decoded& next = pending_.front();
        *actualStream = next.stream;
        *flags = next.flags;
        if (next.sample) *timestamp = next.sample->time;
        *sample = std::move(next.sample);
        pending_.pop_front();
        return kVideoOk;
    }

    VideoResult SetPosition(int64_t position) override {
        if (position < 0) return kVideoInvalidArg;
        int64_t target = position / 10; // AV_TIME_BASE units
        if (format_->start_time != AV_NOPTS_VALUE) target += format_->start_time;
        if (avformat_seek_file(format_, -1, INT64_MIN, target, target, 0) < 0 &&
            av_seek_frame(format_, -1, target, AVSEEK_FLAG_BACKWARD) < 0) {
            return kVideoCannotSeek;
        }
        if (video_) avcodec_flush_buffers(video_);
        if (audio_) avcodec_flush_buffers(audio_);
        pending_.clear();
        demuxEnded_ = drained_ = false;
        seekTarget_ = position; // pictures and sound over before it are not handed out
        return kVideoOk;
    }

private:
    static VideoMajorType TypeOf(const AVStream* st) {
        switch (st->codecpar->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            // A cover picture is no video to play.
            return (st->disposition & AV_DISPOSITION_ATTACHED_PIC) ? VideoMajorType::Other
                                                                   : VideoMajorType::Video;
        case AVMEDIA_TYPE_AUDIO:
            return VideoMajorType::Audio;
        default:
            return VideoMajorType::Other;
        }
    }

    static int32_t RowBytes(int width) {
        return (width * 4 + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    }

    int32_t Resolve(int32_t stream) const {
        if (stream == kVideoFirstVideoStream) return videoIndex_;
        if (stream == kVideoFirstAudioStream) return audioIndex_;
        if (stream < 0 || unsigned(stream) >= format_->nb_streams) return -1;
        return stream;
    }

    VideoResult OpenDecoder(int32_t s, AVCodecContext** out) {
        const AVStream* st = format_->streams[s];
        const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
        if (!codec) return kVideoUnsupported;
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        if (!ctx) return kVideoOutOfMemory;
        if (avcodec_parameters_to_context(ctx, st->codecpar) < 0) {
            avcodec_free_context(&ctx);
            return kVideoUnsupported;
        }
        ctx->pkt_timebase = st->time_base;
        // Slices only: frame threads would hold pictures back, and each read should decode what it needs.
        ctx->thread_count = 0;
        ctx->thread_type = FF_THREAD_SLICE;
        if (avcodec_open2(ctx, codec, nullptr) < 0) {
            avcodec_free_context(&ctx);
            return kVideoUnsupported;
        }
        *out = ctx;
        return kVideoOk;
    }

    // One more packet through its decoder; at the end of the file the decoders are drained.
    VideoResult DecodeMore() {
        if (demuxEnded_) {
            drained_ = true;
            return kVideoOk;
        }
        const int r = av_read_frame(format_, packet_);
        if (r < 0) {
            // The end of the file, or a file that stops short: what was read is played out.
            demuxEnded_ = true;
            if (video_) Drain(video_, videoIndex_, nullptr);
            if (audio_) Drain(audio_, audioIndex_, nullptr);
            return kVideoOk;
        }
        if (packet_->stream_index == videoIndex_ && video_) {
            Drain(video_, videoIndex_, packet_);
        } else if (packet_->stream_index == audioIndex_ && audio_) {
            Drain(audio_, audioIndex_, packet_);
        }
        av_packet_unref(packet_);
        return kVideoOk;
    }

    // Sends a packet (null: the end) and takes every picture or sound it gives. Damaged packets
    // are skipped, as the decoders do.
    void Drain(AVCodecContext* ctx, int32_t s, const AVPacket* packet) {
        if (avcodec_send_packet(ctx, packet) < 0 && packet) return;
        while (avcodec_receive_frame(ctx, frame_) >= 0) {
            if (ctx == video_) {
                TakePicture(s);
            } else {
                TakeSound(s);
            }
            av_frame_unref(frame_);
        }
    }

    int64_t TimeOf(const AVStream* st, int64_t pts) const {
        if (pts == AV_NOPTS_VALUE) return -1;
        return av_rescale_q(pts, st->time_base, kTicks) - origin_;
    }

    int64_t PictureDuration(const AVStream* st) const {
#if LIBAVUTIL_VERSION_MAJOR >= 58
        const int64_t stated = frame_->duration;
#else
        const int64_t stated = frame_->pkt_duration;
#endif
        const int64_t d = stated > 0 ? av_rescale_q(stated, st->time_base, kTicks) : 0;
        if (d > 0) return d;
        for (AVRational rate : {st->avg_frame_rate, st->r_frame_rate})
            if (rate.num > 0 && rate.den > 0) return av_rescale_q(1, av_inv_q(rate), kTicks);
        return 400000; // 25 a second when nothing says
    }

    void TakePicture(int32_t s) {
        const AVStream* st = format_->streams[s];
        int64_t time = TimeOf(st, frame_->best_effort_timestamp);
        if (time < 0) time = nextPictureTime_;
        const int64_t duration = PictureDuration(st);
        nextPictureTime_ = time + duration;
        if (seekTarget_ >= 0 && time + duration <= seekTarget_) return;
        const int w = frame_->width, h = frame_->height;
        if (w <= 0 || h <= 0) return;
        uint32_t flags = 0;
        if (w != pictureWidth_ || h != pictureHeight_) {
            if (pictureWidth_ > 0) flags |= kVideoCurrentTypeChanged;
            pictureWidth_ = w;
            pictureHeight_ = h;
            av_buffer_pool_uninit(&pool_);
            pool_ = av_buffer_pool_init(size_t(RowBytes(w)) * h, nullptr);
        }
        sws_ = sws_getCachedContext(sws_, w, h, static_cast<AVPixelFormat>(frame_->format), w, h,
                                    AV_PIX_FMT_BGR0, SWS_POINT, nullptr, nullptr, nullptr);
        AVBufferRef* buffer = pool_ ? av_buffer_pool_get(pool_) : nullptr;
        if (!sws_ || !buffer) {
            av_buffer_unref(&buffer);
            return;
        }
        uint8_t* rows[4] = {buffer->data, nullptr, nullptr, nullptr};
        const int strides[4] = {RowBytes(w), 0, 0, 0};
        sws_scale(sws_, frame_->data, frame_->linesize, 0, h, rows, strides);
        auto sample = std::make_unique<PictureSample>(buffer);
        sample->time = time;
        sample->duration = duration;
        pending_.push_back({s, flags, std::move(sample)});
    }

    void TakeSound(int32_t s) {
        const AVStream* st = format_->streams[s];
        if (frame_->nb_samples <= 0 || frame_->sample_rate <= 0) return;
        if (!swr_ || frame_->format != swrFormat_ || frame_->sample_rate != swrRate_ ||
            av_channel_layout_compare(&frame_->ch_layout, &swrLayout_) != 0) {
            AVChannelLayout out;
            av_channel_layout_default(&out, outChannels_);
            swr_free(&swr_);
            if (swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_S16, sampleRate_, &frame_->ch_layout,
                                    static_cast<AVSampleFormat>(frame_->format), frame_->sample_rate, 0,
                                    nullptr) < 0 ||
                swr_init(swr_) < 0) {
                swr_free(&swr_);
                return;
            }
            swrFormat_ = frame_->format;
            swrRate_ = frame_->sample_rate;
            av_channel_layout_uninit(&swrLayout_);
            av_channel_layout_copy(&swrLayout_, &frame_->ch_layout);
        }
        const int room = swr_get_out_samples(swr_, frame_->nb_samples);
        if (room <= 0) return;
        const size_t frameBytes = size_t(2) * outChannels_;
        sound_.resize(size_t(room) * frameBytes);
        uint8_t* out[1] = {sound_.data()};
        const int got = swr_convert(swr_, out, room, const_cast<const uint8_t**>(frame_->extended_data),
                                    frame_->nb_samples);
        if (got <= 0) return;
        int64_t time = TimeOf(st, frame_->best_effort_timestamp);
        if (time < 0) time = nextSoundTime_;
        for (int first = 0; first < got; first += kSoundChunkFrames) {
            const int n = std::min(kSoundChunkFrames, got - first);
            const int64_t at = time + av_rescale(first, 10000000, sampleRate_);
            const int64_t length = av_rescale(n, 10000000, sampleRate_);
            nextSoundTime_ = at + length;
            if (seekTarget_ >= 0 && at + length <= seekTarget_) continue;
            auto sample =
                std::make_unique<SoundSample>(sound_.data() + size_t(first) * frameBytes, n * frameBytes);
            sample->time = at;
            sample->duration = length;
            pending_.push_back({s, 0, std::move(sample)});
        }
    }

    AVFormatContext* format_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int32_t videoIndex_ = -1;
    int32_t audioIndex_ = -1;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    int64_t origin_ = 0; // the presentation's start in 100 ns units

    SwsContext* sws_ = nullptr;
    AVBufferPool* pool_ = nullptr;
    int pictureWidth_ = 0;
    int pictureHeight_ = 0;
    int64_t nextPictureTime_ = 0;

    SwrContext* swr_ = nullptr;
    int swrFormat_ = -1;
    int swrRate_ = 0;
    AVChannelLayout swrLayout_ = {};
    int outChannels_ = 2;
    int sampleRate_ = 0;
    std::vector<uint8_t> sound_;
    int64_t nextSoundTime_ = 0;

    std::deque<Decoded> pending_;
    bool demuxEnded_ = false;
    bool drained_ = false;
    int64_t seekTarget_ = -1;
};

class FfmpegDecoder final : public VideoDecoder {
public:
    const char* Name() const override { return "ffmpeg"; }
    VideoLibraryLoad Load() override {
        // The player reports failures with its own texts on its consoles; FFmpeg's would reach
        // standard error past them.
        av_log_set_level(AV_LOG_QUIET);
        return VideoLibraryLoad::Loaded;
    }
    VideoResult Startup() override { return kVideoOk; }
    void Shutdown() override {}
    VideoResult CreateSourceReader(const char* path, std::unique_ptr<VideoSourceReader>* reader) override {
        reader->reset();
        if (!path || !*path) return kVideoInvalidArg;
        auto r = std::make_unique<FfmpegReader>();
        const VideoResult result = r->Open(path);
        if (VideoFailed(result)) return result;
        *reader = std::move(r);
        return kVideoOk;
    }
};

} // namespace

VideoDecoder* VideoDecoder_FFmpeg() {
    static FfmpegDecoder decoder;
    return &decoder;
}

} // namespace platform
