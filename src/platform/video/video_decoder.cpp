#include "platform/video/video_decoder.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

std::atomic<VideoDecoder*> g_TestDecoder{nullptr};

VideoDecoder* Chosen() {
    static VideoDecoder* const chosen = [] {
        const char* forced = getenv("SKARROW_VIDEO");
        if (forced && strcmp(forced, "null") == 0) return VideoDecoder_Null();
        return VideoDecoder_FFmpeg();
    }();
    return chosen;
}

} // namespace

VideoDecoder* VideoDecoder_Get() {
    VideoDecoder* test = g_TestDecoder.load(std::memory_order_acquire);
    return test ? test : Chosen();
}

void VideoDecoder_Set(VideoDecoder* decoder) {
    g_TestDecoder.store(decoder, std::memory_order_release);
}

} // namespace platform
