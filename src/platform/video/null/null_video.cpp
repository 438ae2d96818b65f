// The null decoder: a machine without the media library. Loading reports the platform library
// missing; nothing else is reached, and answers as absent if it is.
#include "platform/video/video_decoder.h"

namespace platform {

namespace {

class NullVideoDecoder final : public VideoDecoder {
public:
    const char* Name() const override { return "null"; }
    VideoLibraryLoad Load() override { return VideoLibraryLoad::PlatformMissing; }
    VideoResult Startup() override { return kVideoNotAvailable; }
    void Shutdown() override {}
    VideoResult CreateSourceReader(const char*, std::unique_ptr<VideoSourceReader>* reader) override {
        reader->reset();
        return kVideoNotAvailable;
    }
};

} // namespace

VideoDecoder* VideoDecoder_Null() {
    static NullVideoDecoder decoder;
    return &decoder;
}

} // namespace platform
