// The synthetic decoder: "files" described in memory, whose frames and sound are known functions
// of their index, so tests can follow the video player sample by sample. Samples come in
// presentation order (a video frame before sound of the same time); the end of stream comes once
// both streams are read.
#pragma once

#include <cstdint>

#include "platform/video/video_decoder.h"

namespace platform {

struct SyntheticVideo {
    uint32_t width = 64; // the frame size the file reports
    uint32_t height = 36;
    int64_t frameDuration = 333333;   // 100 ns units: 30 frames a second
    int32_t frameCount = 30;          // 0: no video stream
    int32_t audioChannels = 2;        // 0: no audio stream
    uint32_t sampleRate = 48000;      // the sound lasts as long as the video
    uint32_t audioChunkFrames = 1024; // sample frames of sound in one sample
    bool canSeek = true;
    int32_t stride = 0;   // 0: width * 4; else rows this far apart, and the stride reported
    uint32_t shortBy = 0; // frames are this many bytes shorter than height * stride
    // Further streams listed after the played ones (video, then audio), never read from.
    int32_t extraVideoStreams = 0;
    int32_t extraAudioStreams = 0;
    bool empty = false; // streams listed, but the file ends before its first sample
};

// Registers (or replaces) the description of a path; the synthetic decoder opens only these.
void SyntheticVideo_Add(const char* path, const SyntheticVideo& video);
void SyntheticVideo_Clear();
VideoDecoder* VideoDecoder_Synthetic();

// Pixel (x, y) of a frame as the decoder writes it: bytes B, G, R, X of a little-endian word.
uint32_t SyntheticVideo_Pixel(int32_t frame, uint32_t x, uint32_t y);
// Sample frame n of the sound, one channel.
int16_t SyntheticVideo_Sound(int64_t n, int32_t channel);

// What the decoder has handed out since SyntheticVideo_Clear.
struct SyntheticVideoCounts {
    int32_t readers = 0; // source readers made
    int32_t videoSamples = 0;
    int32_t audioSamples = 0;
    int32_t seeks = 0;
};
SyntheticVideoCounts SyntheticVideo_Counts();

} // namespace platform
