// The video player's records, shared by its files.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/video/video_decoder.h"

// The sound of the open video: 16 buffers of the buffer table taking turns in a play queue.
struct VideoAudio {
    static constexpr int32_t kBuffers = 16;
    static constexpr int32_t kBufferBytes = 4096;

    VideoAudio();  // makes the buffers (kind fast, alignment 2)
    ~VideoAudio(); // stops the voice, frees the queue, then the buffers

    // One decoded sample of sound: into the next buffer and onto the queue while fewer than 16 are
    // queued (else dropped), at most 4096 bytes of it; the queue made on first use and played
    // whenever its voice has stopped.
    void Feed(const platform::VideoSample& sample, const platform::VideoWaveFormat& format);
    // The volume, also to a playing voice at once.
    void SetVolume(double v);
    bool VoicePlaying() const;

    int32_t queue = -1;
    int32_t voice = -1;
    double volume = 1.0;
    int32_t buffers[kBuffers];
    uint8_t* data[kBuffers];
    int32_t next = 0;        // the buffer the next sample goes to
    int32_t free = kBuffers; // buffers not queued, as last counted
};

struct VideoPlayer {
    std::atomic<int32_t> state{0};
    int64_t duration = 0;
    bool loop = false;
    double volume = 1.0;
    int32_t height = 720;
    int32_t width = 1280;
    int32_t stride = 0;           // bytes from row to row of a decoded frame; 0 until known
    uint32_t characteristics = 0; // platform::kVideoCanSeek
    int32_t audioStream = -1;
    int32_t videoStream = -1;
    bool started = false; // a sample has been read since the open
    int64_t frameEnd = 0; // when the current frame ends
    int64_t clock = 0;
    std::unique_ptr<platform::VideoSourceReader> reader;
    platform::VideoWaveFormat audioFormat;
    std::unique_ptr<VideoAudio> audio;

    // The open's steps -> 0, or the failure code after its messages.
    platform::VideoResult Open(const char* path);
    int32_t ReadFrame(void* destination, int32_t w, int32_t h);
    void Update();
    // The stride of the video stream's output type, as a byte count (0 when it cannot be had).
    void ReadStride();
};

// The player, null until the first open (and after a failed one).
extern VideoPlayer* g_pVideoPlayer;

// Prints a failure's message and its code on the debug console.
void Video_LogFailure(const char* message, platform::VideoResult code);
// Posts {"type": type} for Other event 70.
void Video_PostEvent(const char* type);
