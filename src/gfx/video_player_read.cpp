// Reading a frame: samples of any stream until the video frame due at the playback clock, late
// frames skipped on the way, sound handed to the play queue, the frame's B, G, R, X rows turned
// into RGBA pixels.
#include <cstdlib>
#include <cstring>

#include "base/console.h"
#include "gfx/video_player.h"
#include "gfx/video_player_internal.h"

using namespace platform;

namespace {

// h rows of w pixels, `stride` bytes apart, from bytes B, G, R, X to words 0xFFBBGGRR (bytes R, G,
// B, 255), packed.
void ConvertRows(uint32_t* out, const uint8_t* in, int32_t w, int32_t h, size_t stride) {
    for (int32_t y = 0; y < h; ++y, in += stride) {
        const uint8_t* row = in;
        for (int32_t x = 0; x < w; ++x, row += 4) {
            uint32_t v;
            memcpy(&v, row, 4);
            *out++ = 0xFF000000u | (v >> 16 & 0xFFu) | (v & 0xFF00u) | (v & 0xFFu) << 16;
        }
    }
}

} // namespace

int32_t Video_ReadFrame(void* destination, int32_t width, int32_t height) {
    return g_pVideoPlayer ? g_pVideoPlayer->ReadFrame(destination, width, height) : 0;
}

void VideoPlayer::ReadStride() {
    int32_t s = 0;
    stride = VideoFailed(reader->GetDefaultStride(kVideoFirstVideoStream, &s)) ? 0 : std::abs(s);
}

int32_t VideoPlayer::ReadFrame(void* destination, int32_t w, int32_t h) {
    if (!reader) return 0;
    if (state.load() == VIDEO_STATE_PAUSED || clock < frameEnd) return 2;

    std::unique_ptr<VideoSample> kept;
    bool readSinceRewind = true; // a file that ends again before any sample is not rewound again
    for (;;) {
        int32_t stream = -1;
        uint32_t flags = 0;
        int64_t time = 0;
        std::unique_ptr<VideoSample> sample;
        if (VideoFailed(reader->ReadSample(kVideoAnyStream, &stream, &flags, &time, &sample))) break;
        if (flags & kVideoEndOfStream) {
            if (!loop) {
                state.exchange(VIDEO_STATE_ENDING);
                break;
            }
            if (!readSinceRewind) break;
            const VideoResult r = reader->SetPosition(0);
            if (VideoFailed(r)) Video_LogFailure("Failed to reset source reader position.", r);
            clock = frameEnd = 0;
            readSinceRewind = false;
            continue;
        }
        if (flags & kVideoNewStream)
            g_pDebugConsole->Output("New stream detected in VideoPlayer index:%d\n", stream);
        if (flags & kVideoNativeTypeChanged)
            g_pDebugConsole->Output("Native type changed in VideoPlayer index:%d\n", stream);
        if (flags & kVideoCurrentTypeChanged) {
            g_pDebugConsole->Output("Current type changed in VideoPlayer index:%d\n", stream);
            ReadStride();
        }
        if (!sample) break;
        started = true;
        readSinceRewind = true;
        if (stream == videoStream) {
            if (stride == 0) ReadStride();
            frameEnd = sample->time + sample->duration;
            kept = std::move(sample);
            if (clock < frameEnd) break; // the frame to show; earlier ones were late
        } else if (stream == audioStream && audio) {
            audio->Feed(*sample, audioFormat);
        }
    }

    if (!kept) return 2;
    if (!destination || w <= 0 || h <= 0) return 0;
    // Rows are read w x 4 bytes wide and stride bytes apart: both must lie inside the sample.
    const size_t rowBytes = size_t(w) * 4;
    if (size_t(stride) < rowBytes || kept->length < size_t(h) * size_t(stride)) return 0;
    ConvertRows(static_cast<uint32_t*>(destination), kept->data, w, h, size_t(stride));
    return 1;
}
