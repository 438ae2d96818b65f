// The video player on the synthetic decoder: which frame each read shows at the playback clock,
// the end with and without loop, seeking, the state changes of the built-ins, refused opens and
// frames, the sound in the least play queue, and a machine without the decoder's library. Then a
// file encoded here with FFmpeg, played end to end on the FFmpeg decoder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/audio_hooks.h"
#include "audio/audio_queue.h"
#include "audio/audio_sound.h"
#include "audio/null_device.h"
#include "audio/voice_table.h"
#include "base/console.h"
#include "gfx/video_player.h"
#include "gfx/video_player_hooks.h"
#include "io/async_requests.h"
#include "io/buffer_table.h"
#include "io/ds_map.h"
#include "platform/video/synthetic/synthetic_video.h"
#include "runtime/runtime_hooks.h"
#include "runtime/value.h"
#include "video_fixtures.h"

using namespace platform;

namespace {

constexpr int64_t kGameFrame60 = 16667; // microseconds
constexpr int64_t kVideoFrame = 333333; // 100 ns units, 30 a second

int64_t g_Elapsed = kGameFrame60;
int64_t g_AudioNow = 0;

// The pixel the player shows for a synthetic frame's pixel: bytes R, G, B, 255.
uint32_t Shown(int32_t frame, uint32_t x, uint32_t y) {
    const uint32_t p = SyntheticVideo_Pixel(frame, x, y);
    return 0xFF000000u | (p >> 16 & 0xFF) | (p & 0xFF00) | (p & 0xFF) << 16;
}

class VideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Runtime_RegisterHooks();
        Audio_RegisterHooks();
        saved_ = g_VideoPlayerHooks;
        g_VideoPlayerHooks.frameElapsedMicros = [] { return g_Elapsed; };
        g_Elapsed = kGameFrame60;
        g_AudioNow = 0;
        NullDevice_SetClock([] { return g_AudioNow; }); // the sound plays only when a test moves it
        SyntheticVideo_Clear();
        VideoDecoder_Set(VideoDecoder_Synthetic());
        Console().clear();
        Console_SetOutputHook([](const char* text) { Console() += text; });
        buffersBefore_ = Buffer_LiveCount();
    }

    void TearDown() override {
        Video_Shutdown();
        VideoDecoder_Set(nullptr);
        g_VideoPlayerHooks = saved_;
        NullDevice_SetClock(nullptr);
        Audio_SoundStopAllVoices();
        Audio_QueueFreeAll();
        AsyncRequests_Init();
        Ds_DestroyAll();
        Console_SetOutputHook(nullptr);
        SyntheticVideo_Clear();
    }

    static std::string& Console() {
        static std::string text;
        return text;
    }

    static SyntheticVideo Clip(int32_t frames) {
        SyntheticVideo v;
        v.frameCount = frames;
        return v;
    }

    void Open(const char* path, const SyntheticVideo& v) {
        SyntheticVideo_Add(path, v);
        width_ = int32_t(v.width);
        height_ = int32_t(v.height);
        Video_Open(path);
    }

    // video_draw's read into a block of the video's size, filled with a sentinel first.
    int32_t Read() {
        pixels_.assign(size_t(width_) * height_, 0x12345678u);
        return Video_ReadFrame(pixels_.data(), width_, height_);
    }

    // One game frame's update after the draw.
    void Update(int64_t micros = kGameFrame60) {
        g_Elapsed = micros;
        Video_Update();
    }

    // Whether the last read wrote every pixel of the frame.
    bool ShowsFrame(int32_t frame) const {
        for (int32_t y = 0; y < height_; ++y)
            for (int32_t x = 0; x < width_; ++x)
                if (pixels_[size_t(y) * width_ + x] != Shown(frame, x, y)) return false;
        return true;
    }

    // The asynchronous results posted so far, "<event>:<type>", taken off the list.
    static std::vector<std::string> Posted() {
        std::vector<std::string> out;
        {
            std::lock_guard<Mutex> guard(HttpMutex());
            for (HTTP_REQ_CONTEXT* r = AsyncRequests_Head(); r; r = r->m_pNext) {
                int32_t map = -1;
                const int32_t event = r->m_pProcess(r, r->m_pUserData, &map);
                RValue type;
                std::string text = DsMap_FindValue(map, "type", &type) ? RValue_GetCString(&type) : "?";
                RValue_Release(&type);
                out.push_back(std::to_string(event) + ":" + text);
                DestroyDsMap(map);
            }
        }
        AsyncRequests_Init();
        return out;
    }

    // The expected bytes of synthetic sound frames [first, first + n).
    static std::vector<uint8_t> Sound(int64_t first, int64_t n, int32_t channels) {
        std::vector<uint8_t> bytes;
        for (int64_t i = first; i < first + n; ++i) {
            for (int32_t c = 0; c < channels; ++c) {
                const int16_t s = SyntheticVideo_Sound(i, c);
                bytes.push_back(uint8_t(s & 0xFF));
                bytes.push_back(uint8_t(uint16_t(s) >> 8));
            }
        }
        return bytes;
    }

    VideoPlayerHooks saved_;
    int32_t buffersBefore_ = 0;
    int32_t width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
};

// [SECTION] The playback clock

TEST_F(VideoPlayerTest, ThirtyFramesASecondInASixtyFrameGameShowAFrameEverySecondRead) {
    Open("clip.vid", Clip(30));
    EXPECT_EQ(Posted(), std::vector<std::string>{"70:video_start"});
    EXPECT_EQ(Video_GetStatus(), 2);
    EXPECT_EQ(Video_IsClosed(), 0);
    EXPECT_EQ(Video_GetWidth(), 64);
    EXPECT_EQ(Video_GetHeight(), 36);
    EXPECT_DOUBLE_EQ(Video_GetDuration(), 999.999);

    for (int32_t n = 0; n < 20; ++n) {
        const int32_t result = Read();
        if (n % 2 == 0) {
            ASSERT_EQ(result, 1) << "read " << n;
            ASSERT_TRUE(ShowsFrame(n / 2)) << "read " << n;
            EXPECT_DOUBLE_EQ(Video_GetPosition(), (n / 2 + 1) * kVideoFrame / 10000.0);
        } else {
            ASSERT_EQ(result, 2) << "read " << n;
            ASSERT_EQ(pixels_[0], 0x12345678u) << "nothing written";
        }
        Update();
    }
    EXPECT_EQ(SyntheticVideo_Counts().videoSamples, 10);
    EXPECT_TRUE(Posted().empty());
}

TEST_F(VideoPlayerTest, ASlowGameSkipsTheLateFramesInOneRead) {
    Open("clip.vid", Clip(30));
    ASSERT_EQ(Read(), 1);
    Update(100000); // 0.1 s: frames 1 and 2 have ended, frame 3 is showing
    ASSERT_EQ(Read(), 1);
    EXPECT_TRUE(ShowsFrame(3));
    EXPECT_EQ(SyntheticVideo_Counts().videoSamples, 4);
    EXPECT_DOUBLE_EQ(Video_GetPosition(), 4 * kVideoFrame / 10000.0);
}

TEST_F(VideoPlayerTest, TheEndRestartsAtZeroWithLoopOrEndsInTheSameFramesUpdate) {
    for (const bool loop : {true, false}) {
        SCOPED_TRACE(loop ? "loop" : "no loop");
        Open("short.vid", Clip(3));
        Video_EnableLoop(loop ? 1 : 0);
        EXPECT_EQ(Video_IsLooping(), loop ? 1 : 0);
        Posted();
        for (int32_t frame = 0; frame < 3; ++frame) {
            ASSERT_EQ(Read(), 1);
            ASSERT_TRUE(ShowsFrame(frame));
            Update(kVideoFrame / 10 + 1);
        }
        if (loop) {
            ASSERT_EQ(Read(), 1);
            EXPECT_TRUE(ShowsFrame(0));
            EXPECT_DOUBLE_EQ(Video_GetPosition(), kVideoFrame / 10000.0);
            Update();
            EXPECT_EQ(Video_GetStatus(), 2);
            EXPECT_TRUE(Posted().empty());
            Video_Close();
            Update();
            EXPECT_EQ(Posted(), std::vector<std::string>{"70:video_end"});
        } else {
            EXPECT_EQ(Read(), 2);
            EXPECT_EQ(Video_GetStatus(), 0); // ending
            EXPECT_EQ(Video_IsClosed(), 0);
            Update();
            EXPECT_EQ(Posted(), std::vector<std::string>{"70:video_end"});
            EXPECT_EQ(Video_GetStatus(), 0);
            EXPECT_EQ(Video_IsClosed(), -1);
            EXPECT_EQ(Read(), 0); // the file is released
        }
        // The sound went with the end: voice, queue and the 16 buffers.
        EXPECT_EQ(Video_GetAudioQueue(), -1);
        EXPECT_EQ(Audio_VoiceCount(), 0);
        EXPECT_EQ(Buffer_LiveCount(), buffersBefore_);
        Video_Shutdown();
    }
}

TEST_F(VideoPlayerTest, ALoopingFileWithoutSamplesDoesNotRewindForever) {
    SyntheticVideo v = Clip(3);
    v.empty = true;
    Open("empty.vid", v);
    Video_EnableLoop(1);
    EXPECT_EQ(Read(), 2);
    EXPECT_EQ(Video_GetStatus(), 2);
    EXPECT_EQ(SyntheticVideo_Counts().seeks, 1);
}

// [SECTION] Seeking

TEST_F(VideoPlayerTest, SeekingShowsTheFrameAtThatTimeOnTheNextRead) {
    Open("long.vid", Clip(300));
    ASSERT_EQ(Read(), 1);
    Video_SeekTo(5000);
    ASSERT_EQ(Read(), 1);
    EXPECT_TRUE(ShowsFrame(150));
    EXPECT_EQ(SyntheticVideo_Counts().videoSamples, 2);
    Update(kVideoFrame / 10 + 1);
    ASSERT_EQ(Read(), 1);
    EXPECT_TRUE(ShowsFrame(151));
}

TEST_F(VideoPlayerTest, ASourceThatCannotSeekOnlyPrints) {
    SyntheticVideo v = Clip(300);
    v.canSeek = false;
    Open("live.vid", v);
    ASSERT_EQ(Read(), 1);
    Video_SeekTo(5000);
    EXPECT_NE(Console().find("Error seeking video (No capability)\n"), std::string::npos);
    EXPECT_EQ(SyntheticVideo_Counts().seeks, 0);
    EXPECT_EQ(Read(), 2);
    Update(kVideoFrame / 10 + 1);
    ASSERT_EQ(Read(), 1);
    EXPECT_TRUE(ShowsFrame(1));
}

// [SECTION] States

TEST_F(VideoPlayerTest, PauseStopsTheClockAndCloseEndsFromAnyStateButClosed) {
    Open("clip.vid", Clip(30));
    ASSERT_EQ(Read(), 1);
    Video_Resume(); // not paused: nothing
    EXPECT_EQ(Video_GetStatus(), 2);
    Video_Pause();
    EXPECT_EQ(Video_GetStatus(), 3);
    Update(1000000);
    EXPECT_EQ(Read(), 2);
    Video_Resume();
    EXPECT_EQ(Read(), 2); // the clock did not move while paused
    Update(kVideoFrame / 10 + 1);
    ASSERT_EQ(Read(), 1);
    EXPECT_TRUE(ShowsFrame(1));

    Video_Pause();
    Video_Close();
    EXPECT_EQ(Video_GetStateWord(), VIDEO_STATE_ENDING);
    Video_Pause(); // not playing: nothing
    EXPECT_EQ(Video_GetStateWord(), VIDEO_STATE_ENDING);
    Posted();
    Update();
    EXPECT_EQ(Video_GetStateWord(), VIDEO_STATE_CLOSED);
    EXPECT_EQ(Posted(), std::vector<std::string>{"70:video_end"});
    Video_Close(); // closed stays closed, nothing posted again
    Update();
    EXPECT_EQ(Video_GetStateWord(), VIDEO_STATE_CLOSED);
    EXPECT_TRUE(Posted().empty());
}

TEST_F(VideoPlayerTest, OpeningWhileAVideoPlaysPrintsAndChangesNothing) {
    Open("first.vid", Clip(30));
    ASSERT_EQ(Read(), 1);
    SyntheticVideo other = Clip(30);
    other.width = 32;
    SyntheticVideo_Add("second.vid", other);
    Console().clear();
    Video_Open("second.vid");
    EXPECT_EQ(Console(), "Please close video player before attempting to play a new one\n");
    EXPECT_EQ(Video_GetWidth(), 64);
    EXPECT_EQ(Video_GetStatus(), 2);
    EXPECT_EQ(SyntheticVideo_Counts().readers, 1);

    // Once closed, the same player opens the next one.
    Video_Close();
    Update();
    Posted();
    Video_Open("second.vid");
    EXPECT_EQ(Video_GetWidth(), 32);
    EXPECT_EQ(Video_GetStatus(), 2);
    EXPECT_EQ(Posted(), std::vector<std::string>{"70:video_start"});
}

TEST_F(VideoPlayerTest, FailedOpensPrintTheirTextsAndFreeThePlayer) {
    struct Case {
        const char* name;
        uint32_t width, height;
        int32_t frames;
        const char* text; // "" when the open succeeds
    };
    const Case cases[] = {
        {"missing", 0, 0, 0,
         "Failed to create media file source. Error: 80070002.\n"
         "Failed to get file video source. Error: 80070002.\n"},
        {"no video stream", 64, 36, 0, "Unable to retrieve frame size from video Error: 80DE0002.\n"},
        {"width 0", 0, 36, 3, "Failed to set output media type on source reader. Error: 80DE0001.\n"},
        {"height 16385", 4, 16385, 3, "Failed to set output media type on source reader. Error: 80DE0001.\n"},
        {"16384 wide", 16384, 1, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Console().clear();
        if (std::string(c.name) != "missing") {
            SyntheticVideo v = Clip(c.frames);
            v.width = c.width;
            v.height = c.height;
            SyntheticVideo_Add(c.name, v);
        }
        Video_Open(c.name);
        if (*c.text) {
            EXPECT_EQ(Console(), std::string(c.text) + "Video player being freed\n");
            EXPECT_EQ(Video_IsClosed(), -1);
            EXPECT_EQ(Video_GetWidth(), 0);
            EXPECT_EQ(Video_ReadFrame(nullptr, 1, 1), 0);
            EXPECT_TRUE(Posted().empty());
        } else {
            EXPECT_EQ(Console(), "");
            EXPECT_EQ(Video_GetWidth(), c.width);
            EXPECT_EQ(Posted(), std::vector<std::string>{"70:video_start"});
        }
        Video_Shutdown();
    }
}

// [SECTION] Frames the caller's block cannot take

TEST_F(VideoPlayerTest, RowsOutsideTheSampleAreNeverRead) {
    struct Case {
        const char* name;
        int32_t stride; // 0: width x 4
        uint32_t shortBy;
        int32_t result;
    };
    const Case cases[] = {
        {"packed rows", 0, 0, 1},
        {"padded rows", 64 * 4 + 96, 0, 1},
        {"stride below a row", 64 * 4 - 4, 0, 0},
        {"one byte short", 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticVideo v = Clip(3);
        v.stride = c.stride;
        v.shortBy = c.shortBy;
        Open(c.name, v);
        ASSERT_EQ(Read(), c.result);
        if (c.result == 1) {
            EXPECT_TRUE(ShowsFrame(0));
        } else {
            EXPECT_EQ(pixels_, std::vector<uint32_t>(pixels_.size(), 0x12345678u));
        }
        Video_Shutdown();
    }
}

// [SECTION] Sound

TEST_F(VideoPlayerTest, SoundFillsSixteenBuffersAndWaitsForTheDevice) {
    SyntheticVideo v = Clip(60); // 2 s, 1024 sample frames (4096 bytes) per sample
    Open("clip.vid", v);
    EXPECT_EQ(Video_GetVolume(), 0); // sound, but no voice yet
    ASSERT_EQ(Read(), 1);            // frame 0 comes before any sound
    Update(kVideoFrame / 10 + 1);
    ASSERT_EQ(Read(), 1);
    const int32_t queue = Video_GetAudioQueue();
    ASSERT_GE(queue, AUDIO_QUEUE_ID_BASE);
    EXPECT_EQ(Video_GetVolume(), 1);

    // A second of video read while the device plays nothing: 16 buffers wait, the rest is dropped.
    for (int32_t n = 0; n < 30; ++n) {
        Update(kVideoFrame / 10 + 1);
        ASSERT_EQ(Read(), 1);
    }
    EXPECT_GT(SyntheticVideo_Counts().audioSamples, 40);
    EXPECT_EQ(Audio_QueueGetNumBuffers(queue), 16);
    EXPECT_EQ(Audio_QueuePending(queue), Sound(0, 16 * 1024, 2));

    // The device plays them out; the voice ends with the last and the next sound starts another.
    g_AudioNow += 1000000;
    EXPECT_EQ(Audio_QueueGetNumBuffers(queue), 0);
    EXPECT_EQ(Video_GetVolume(), 0);
    Update(kVideoFrame / 10 + 1);
    ASSERT_EQ(Read(), 1);
    EXPECT_GT(Audio_QueueGetNumBuffers(queue), 0);
    EXPECT_EQ(Video_GetVolume(), 1);
}

TEST_F(VideoPlayerTest, VolumeReachesThePlayingVoiceAndAnOpenResetsIt) {
    EXPECT_EQ(Video_GetVolume(), 1); // no player
    SyntheticVideo silent = Clip(30);
    silent.audioChannels = 0;
    Open("silent.vid", silent);
    ASSERT_EQ(Read(), 1);
    EXPECT_EQ(Video_GetVolume(), 1); // no sound
    EXPECT_EQ(Video_GetAudioQueue(), -1);
    Video_Close();
    Update();

    SyntheticVideo mono = Clip(30);
    mono.audioChannels = 1;
    mono.sampleRate = 22050;
    Open("mono.vid", mono);
    ASSERT_EQ(Read(), 1);
    Update(kVideoFrame / 10 + 1);
    ASSERT_EQ(Read(), 1);
    const int32_t queue = Video_GetAudioQueue();
    EXPECT_EQ(Audio_QueuePending(queue), Sound(0, 1024, 1)); // a mono queue: one channel

    Video_SetVolume(0.25);
    EXPECT_EQ(Video_GetVolume(), 0.25);
    ASSERT_EQ(AudioVoices().size(), 1u);
    EXPECT_EQ(AudioVoices()[0].gain, 0.25f);
    Video_Close();
    Update();
    Open("mono.vid", mono);
    ASSERT_EQ(Read(), 1);
    Update(kVideoFrame / 10 + 1);
    ASSERT_EQ(Read(), 1);
    EXPECT_EQ(Video_GetVolume(), 1);
    ASSERT_EQ(AudioVoices().size(), 1u);
    EXPECT_EQ(AudioVoices()[0].gain, 1.0f);
}

TEST_F(VideoPlayerTest, FurtherStreamsOfAKindLeaveTheFirstPlaying) {
    SyntheticVideo v = Clip(30);
    v.extraVideoStreams = 1;
    v.extraAudioStreams = 1;
    Open("angles.vid", v);
    ASSERT_EQ(Read(), 1);
    EXPECT_TRUE(ShowsFrame(0));
    Update(kVideoFrame / 10 + 1);
    ASSERT_EQ(Read(), 1);
    EXPECT_TRUE(ShowsFrame(1));
    EXPECT_FALSE(Audio_QueuePending(Video_GetAudioQueue()).empty());
}

// [SECTION] No decoder library

TEST_F(VideoPlayerTest, WithoutTheLibraryTheFirstOpenPrintsOnceAndNothingPlays) {
    VideoDecoder_Set(VideoDecoder_Null());
    SyntheticVideo_Add("clip.vid", Clip(30));
    Video_Open("clip.vid");
    Video_Open("clip.vid");
    EXPECT_EQ(Console(), "Unable to load mfplat.dll, disabling video playback\n");
    uint32_t pixel = 0;
    EXPECT_EQ(Video_ReadFrame(&pixel, 1, 1), 0);
    Video_SeekTo(10);
    Video_SetVolume(0.5);
    Video_EnableLoop(1);
    Video_Pause();
    Video_Close();
    Video_Update();
    EXPECT_EQ(Console(), "Unable to load mfplat.dll, disabling video playback\n");
    EXPECT_EQ(Video_GetStatus(), 0);
    EXPECT_EQ(Video_IsClosed(), -1);
    EXPECT_EQ(Video_GetVolume(), 1);
    EXPECT_EQ(Video_IsLooping(), 0);
    EXPECT_EQ(Video_GetDuration(), 0);
    EXPECT_EQ(Video_GetPosition(), 0);
    EXPECT_EQ(Video_GetWidth(), 0);
    EXPECT_EQ(Video_GetHeight(), 0);
    EXPECT_EQ(Video_GetFormat(), 0);
    EXPECT_TRUE(Posted().empty());
}

// [SECTION] FFmpeg

class FfmpegVideoTest : public VideoPlayerTest {
protected:
    void SetUp() override {
        VideoPlayerTest::SetUp();
        VideoDecoder_Set(VideoDecoder_FFmpeg());
        char pattern[] = "/tmp/skarrow_video_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        VideoPlayerTest::TearDown();
        std::filesystem::remove_all(folder_);
    }
    // Whether every pixel of the last read is the colour (0xRRGGBB) within a codec's error.
    bool ShowsColour(uint32_t colour, int tolerance = 10) const {
        for (uint32_t p : pixels_) {
            if (p >> 24 != 0xFF) return false;
            for (int shift : {0, 8, 16}) {
                const int got = int(p >> shift & 0xFF);
                const int want = int(colour >> (16 - shift) & 0xFF); // red is the low byte shown
                if (std::abs(got - want) > tolerance) return false;
            }
        }
        return true;
    }
    std::string folder_;
};

TEST_F(FfmpegVideoTest, AnEncodedFilePlaysEndToEndWithItsSoundAndEvents) {
    TestVideoLayout layout;
    layout.colours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x202020, 0xFFFF00, 0x00FFFF, 0x8040C0};
    layout.sampleRate = 24000; // 800 sample frames a picture: every chunk fits the 16 buffers
    const std::string path = folder_ + "/clip.mkv";
    ASSERT_EQ(TestVideo_Write(path, layout), "");

    Video_Open(path.c_str());
    ASSERT_EQ(Video_GetStatus(), 2) << Console();
    EXPECT_EQ(Video_GetWidth(), 64);
    EXPECT_EQ(Video_GetHeight(), 48);
    EXPECT_NEAR(Video_GetDuration(), 8000.0 / 30, 40);
    EXPECT_EQ(Posted(), std::vector<std::string>{"70:video_start"});
    width_ = 64;
    height_ = 48;

    // Frame k is read with the clock half way through it.
    ASSERT_EQ(Read(), 1);
    EXPECT_TRUE(ShowsColour(layout.colours[0])) << std::hex << pixels_[0];
    Update(50000);
    for (size_t k = 1; k < layout.colours.size(); ++k) {
        ASSERT_EQ(Read(), 1) << k;
        EXPECT_TRUE(ShowsColour(layout.colours[k])) << k << ": " << std::hex << pixels_[0];
        EXPECT_EQ(Read(), 2); // the same frame stands until the clock moves past it
        Update(33333);
    }

    // Past the last frame the file ends: every sample of sound has reached the queue, untouched.
    EXPECT_EQ(Read(), 2);
    EXPECT_EQ(Video_GetStateWord(), VIDEO_STATE_ENDING);
    const int64_t soundFrames = int64_t(layout.sampleRate / layout.fps) * int64_t(layout.colours.size());
    std::vector<uint8_t> sound;
    for (int64_t n = 0; n < soundFrames; ++n) {
        for (int c = 0; c < 2; ++c) {
            const auto v = uint16_t(TestVideo_Sound(n, c));
            sound.push_back(uint8_t(v & 0xFF));
            sound.push_back(uint8_t(v >> 8));
        }
    }
    EXPECT_EQ(Audio_QueuePending(Video_GetAudioQueue()), sound);
    EXPECT_TRUE(Posted().empty());
    Update();
    EXPECT_EQ(Posted(), std::vector<std::string>{"70:video_end"});
    EXPECT_EQ(Video_GetStatus(), 0);
    EXPECT_EQ(Video_IsClosed(), -1);
}

TEST_F(FfmpegVideoTest, SeeksAndRefusesWhatItCannotOpen) {
    // Two seconds of colours that tell the frames apart; a key picture every fourth frame.
    TestVideoLayout layout;
    for (uint32_t k = 0; k < 60; ++k)
        layout.colours.push_back((k * 4) << 16 | (255 - k * 4) << 8 | (k % 3) * 120);
    layout.sampleRate = 0;
    const std::string path = folder_ + "/colours.mkv";
    ASSERT_EQ(TestVideo_Write(path, layout), "");
    Video_Open(path.c_str());
    width_ = 64;
    height_ = 48;
    ASSERT_EQ(Read(), 1);
    EXPECT_EQ(Video_GetAudioQueue(), -1);
    // Into frame 45, which is decoded from the key picture of frame 44.
    Video_SeekTo(1510);
    ASSERT_EQ(Read(), 1);
    EXPECT_TRUE(ShowsColour(layout.colours[45], 5)) << std::hex << pixels_[0];
    EXPECT_NEAR(Video_GetPosition(), 46000.0 / 30, 2);
    Video_Close();
    Update();
    EXPECT_EQ(Posted(), (std::vector<std::string>{"70:video_start", "70:video_end"}));

    // A missing file and a file that is no video: the open's texts, and no player.
    Console().clear();
    Video_Open((folder_ + "/missing.mkv").c_str());
    EXPECT_NE(Console().find("Failed to get file video source. Error: 80070002.\n"), std::string::npos)
        << Console();
    EXPECT_EQ(Video_GetStateWord(), -1);
    const std::string text = folder_ + "/text.mkv";
    FILE* f = fopen(text.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("not a video at all", f);
    fclose(f);
    Video_Open(text.c_str());
    EXPECT_EQ(Video_GetStateWord(), -1);
    EXPECT_TRUE(Posted().empty());
}

} // namespace
