// Video files for the FFmpeg decoder's tests and benchmark, written with FFmpeg's own encoders
// into a Matroska file: one picture per frame (a solid colour, or a moving pattern that gives a
// lossy codec work), and a track of 16-bit PCM sound whose samples are known.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TestVideoLayout {
    int width = 64;
    int height = 48;
    int fps = 30;
    std::vector<uint32_t> colours; // 0xRRGGBB, one frame each
    int patternFrames = 0;         // used when colours is empty: frames of TestVideo_Pattern
    int sampleRate = 48000;        // 0: no sound
    int channels = 2;
    const char* codec = "mpeg4"; // an FFmpeg encoder name
};

// Sample frame n of the sound, one channel.
int16_t TestVideo_Sound(int64_t n, int channel);
// The patterned frames' pixel (x, y) of frame k as 0xRRGGBB.
uint32_t TestVideo_Pattern(int k, int x, int y);

// Writes the file -> "" or what failed.
std::string TestVideo_Write(const std::string& path, const TestVideoLayout& layout);
