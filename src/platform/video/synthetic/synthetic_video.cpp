#include "platform/video/synthetic/synthetic_video.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

namespace {

std::mutex g_Lock;
std::map<std::string, SyntheticVideo> g_Videos;
SyntheticVideoCounts g_Counts;

class OwnedSample final : public VideoSample {
public:
    explicit OwnedSample(size_t n) : bytes(n) {
        data = bytes.data();
        length = static_cast<uint32_t>(n);
    }
    std::vector<uint8_t> bytes;
};

class SyntheticReader final : public VideoSourceReader {
public:
    explicit SyntheticReader(const SyntheticVideo& v) : v_(v) {
        if (v_.frameCount > 0) videoStream_ = streams_++;
        if (v_.audioChannels > 0) audioStream_ = streams_++;
        played_ = streams_;
        streams_ += v_.extraVideoStreams + v_.extraAudioStreams;
        const int64_t length = int64_t(v_.frameCount) * v_.frameDuration;
        audioFrames_ = length * v_.sampleRate / 10000000;
    }

    VideoResult GetFrameSize(int32_t stream, uint32_t* width, uint32_t* height) override {
        if (Resolve(stream) != videoStream_ || videoStream_ < 0) return kVideoInvalidStream;
        *width = v_.width;
        *height = v_.height;
        return kVideoOk;
    }
    VideoResult SetVideoOutputBGRX(int32_t stream) override {
        return Resolve(stream) == videoStream_ && videoStream_ >= 0 ? kVideoOk : kVideoInvalidStream;
    }
    VideoResult SetAudioOutputPCM16(int32_t stream) override {
        return Resolve(stream) == audioStream_ && audioStream_ >= 0 ? kVideoOk : kVideoInvalidStream;
    }
    VideoResult GetAudioFormat(int32_t stream, VideoWaveFormat* f) override {
        if (Resolve(stream) != audioStream_ || audioStream_ < 0) return kVideoInvalidStream;
        f->formatTag = 1;
        f->channels = static_cast<uint16_t>(v_.audioChannels);
        f->samplesPerSec = v_.sampleRate;
        f->bitsPerSample = 16;
        f->blockAlign = static_cast<uint16_t>(2 * v_.audioChannels);
        f->avgBytesPerSec = v_.sampleRate * f->blockAlign;
        f->extraSize = 0;
        return kVideoOk;
    }
    VideoResult GetDefaultStride(int32_t stream, int32_t* stride) override {
        if (Resolve(stream) != videoStream_ || videoStream_ < 0) return kVideoInvalidStream;
        *stride = Stride();
        return kVideoOk;
    }
    VideoResult GetDuration(int64_t* duration) override {
        *duration = int64_t(v_.frameCount) * v_.frameDuration;
        return kVideoOk;
    }
    VideoResult GetCharacteristics(uint32_t* c) override {
        *c = v_.canSeek ? kVideoCanSeek : 0;
        return kVideoOk;
    }
    VideoResult GetNativeMajorType(int32_t stream, int32_t typeIndex, VideoMajorType* type) override {
        if (stream < 0 || stream >= streams_) return kVideoInvalidStream;
        if (typeIndex != 0) return kVideoNoMoreTypes;
        if (stream >= played_) {
            *type = stream - played_ < v_.extraVideoStreams ? VideoMajorType::Video : VideoMajorType::Audio;
        } else {
            *type = stream == videoStream_ ? VideoMajorType::Video : VideoMajorType::Audio;
        }
        return kVideoOk;
    }

    VideoResult ReadSample(int32_t stream, int32_t* actualStream, uint32_t* flags, int64_t* timestamp,
                           std::unique_ptr<VideoSample>* sample) override {
        if (stream != kVideoAnyStream) return kVideoInvalidArg; // the player reads any stream only
        sample->reset();
        *flags = 0;
        *actualStream = -1;
        *timestamp = 0;
        const bool videoLeft = videoStream_ >= 0 && nextFrame_ < v_.frameCount;
        const bool audioLeft = audioStream_ >= 0 && nextAudio_ < audioFrames_;
        if ((!videoLeft && !audioLeft) || v_.empty) {
            *flags = kVideoEndOfStream;
            return kVideoOk;
        }
        const int64_t videoTime = int64_t(nextFrame_) * v_.frameDuration;
        const int64_t audioTime = nextAudio_ * 10000000 / v_.sampleRate;
        if (videoLeft && (!audioLeft || videoTime <= audioTime)) {
            *actualStream = videoStream_;
            *timestamp = videoTime;
            *sample = MakeFrame(nextFrame_++);
            std::lock_guard<std::mutex> guard(g_Lock);
            ++g_Counts.videoSamples;
        } else {
            *actualStream = audioStream_;
            *timestamp = audioTime;
            *sample = MakeSound(nextAudio_);
            nextAudio_ += std::min<int64_t>(v_.audioChunkFrames, audioFrames_ - nextAudio_);
            std::lock_guard<std::mutex> guard(g_Lock);
            ++g_Counts.audioSamples;
        }
        return kVideoOk;
    }

    VideoResult SetPosition(int64_t position) override {
        if (position < 0) return kVideoInvalidArg;
        // The frame showing at the position, and the sound chunk playing at it.
        nextFrame_ = static_cast<int32_t>(std::min<int64_t>(position / v_.frameDuration, v_.frameCount));
        const int64_t chunk = v_.audioChunkFrames > 0 ? v_.audioChunkFrames : 1;
        nextAudio_ = std::min(position * v_.sampleRate / 10000000 / chunk * chunk, audioFrames_);
        std::lock_guard<std::mutex> guard(g_Lock);
        ++g_Counts.seeks;
        return kVideoOk;
    }

private:
    int32_t Resolve(int32_t stream) const {
        if (stream == kVideoFirstVideoStream) return videoStream_;
        if (stream == kVideoFirstAudioStream) return audioStream_;
        return stream;
    }
    int32_t Stride() const { return v_.stride != 0 ? v_.stride : static_cast<int32_t>(v_.width * 4); }

    std::unique_ptr<VideoSample> MakeFrame(int32_t frame) const {
        const size_t stride = static_cast<size_t>(Stride() < 0 ? -Stride() : Stride());
        const size_t full = stride * v_.height;
        auto s = std::make_unique<OwnedSample>(full > v_.shortBy ? full - v_.shortBy : 0);
        for (uint32_t y = 0; y < v_.height; ++y) {
            for (uint32_t x = 0; x < v_.width && (x + 1) * 4 <= stride; ++x) {
                const size_t at = y * stride + x * 4;
                if (at + 4 > s->bytes.size()) break;
                const uint32_t p = SyntheticVideo_Pixel(frame, x, y);
                memcpy(&s->bytes[at], &p, 4);
            }
        }
        s->time = int64_t(frame) * v_.frameDuration;
        s->duration = v_.frameDuration;
        return s;
    }

    std::unique_ptr<VideoSample> MakeSound(int64_t first) const {
        const int64_t frames = std::min<int64_t>(v_.audioChunkFrames, audioFrames_ - first);
        auto s = std::make_unique<OwnedSample>(size_t(frames) * 2 * v_.audioChannels);
        int16_t* out = reinterpret_cast<int16_t*>(s->bytes.data());
        for (int64_t n = 0; n < frames; ++n)
            for (int32_t c = 0; c < v_.audioChannels; ++c) *out++ = SyntheticVideo_Sound(first + n, c);
        s->time = first * 10000000 / v_.sampleRate;
        s->duration = frames * 10000000 / v_.sampleRate;
        return s;
    }

    SyntheticVideo v_;
    int32_t streams_ = 0;
    int32_t played_ = 0; // streams that deliver samples; the extra ones follow
    int32_t videoStream_ = -1;
    int32_t audioStream_ = -1;
    int64_t audioFrames_ = 0;
    int32_t nextFrame_ = 0;
    int64_t nextAudio_ = 0;
};

class SyntheticDecoder final : public VideoDecoder {
public:
    const char* Name() const override { return "synthetic"; }
    VideoLibraryLoad Load() override { return VideoLibraryLoad::Loaded; }
    VideoResult Startup() override { return kVideoOk; }
    void Shutdown() override {}
    VideoResult CreateSourceReader(const char* path, std::unique_ptr<VideoSourceReader>* reader) override {
        reader->reset();
        std::lock_guard<std::mutex> guard(g_Lock);
        auto it = g_Videos.find(path ? path : "");
        if (it == g_Videos.end()) return kVideoNotFound;
        *reader = std::make_unique<SyntheticReader>(it->second);
        ++g_Counts.readers;
        return kVideoOk;
    }
};

} // namespace

void SyntheticVideo_Add(const char* path, const SyntheticVideo& video) {
    std::lock_guard<std::mutex> guard(g_Lock);
    g_Videos[path] = video;
}

void SyntheticVideo_Clear() {
    std::lock_guard<std::mutex> guard(g_Lock);
    g_Videos.clear();
    g_Counts = {};
}

VideoDecoder* VideoDecoder_Synthetic() {
    static SyntheticDecoder decoder;
    return &decoder;
}

uint32_t SyntheticVideo_Pixel(int32_t frame, uint32_t x, uint32_t y) {
    const uint32_t b = (uint32_t(frame) * 7 + x) & 0xFF;
    const uint32_t g = (y * 3 + uint32_t(frame)) & 0xFF;
    const uint32_t r = (255 - uint32_t(frame)) & 0xFF;
    return b | g << 8 | r << 16 | 0x5Au << 24; // the fourth byte is never shown
}

int16_t SyntheticVideo_Sound(int64_t n, int32_t channel) {
    return static_cast<int16_t>((n * 37 + channel * 1000) % 20000 - 10000);
}

SyntheticVideoCounts SyntheticVideo_Counts() {
    std::lock_guard<std::mutex> guard(g_Lock);
    return g_Counts;
}

} // namespace platform
