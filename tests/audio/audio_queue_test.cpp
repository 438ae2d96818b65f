// The least play queues and voices: the refusals of a queue's creation and of a queued buffer, and
// the null device playing queued sound out in real time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/audio_queue.h"
#include "audio/audio_sound.h"
#include "audio/null_device.h"
#include "base/console.h"
#include "io/buffer.h"
#include "io/buffer_table.h"

namespace {

int64_t g_Now = 0;

class AudioQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Now = 0;
        NullDevice_SetClock([] { return g_Now; });
        Console().clear();
        Console_SetOutputHook([](const char* text) { Console() += text; });
    }
    void TearDown() override {
        Audio_SoundStopAllVoices();
        Audio_QueueFreeAll();
        for (int32_t b : buffers_) FreeBuffer(b);
        NullDevice_SetClock(nullptr);
        Console_SetOutputHook(nullptr);
    }
    static std::string& Console() {
        static std::string text;
        return text;
    }
    // A buffer of `used` bytes counting up from `first`.
    int32_t Buffer(int32_t size, int32_t kind, int32_t used, uint8_t first = 0) {
        const int32_t index = BufferManager_CreateBuffer(size, kind, 1);
        IBuffer* b = GetIBuffer(index);
        for (int32_t i = 0; i < used; ++i) b->data[i] = uint8_t(first + i);
        b->usedSize = uint32_t(used);
        buffers_.push_back(index);
        return index;
    }
    std::vector<int32_t> buffers_;
};

TEST_F(AudioQueueTest, CreationRefusesChannelsThenRatesThenFormats) {
    struct Case {
        int32_t format, rate, channels;
        const char* text; // "" when made
    };
    const Case cases[] = {
        {4, 44100, 1, ""},
        {1, 8000, 0, ""},
        {4, 48000, 2, ""},
        {2, 7999, 3, "audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d"},
        {2, 7999, 1, "audio_create_play_queue: unsupported sample rate (use a value between 8kHz and 48kHz)"},
        {4, 48001, 1,
         "audio_create_play_queue: unsupported sample rate (use a value between 8kHz and 48kHz)"},
        {2, 44100, 1, "audio_create_play_queue: unsupported format (use buffer_u8 or buffer_s16)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " " + std::to_string(c.rate) + " " +
                     std::to_string(c.channels));
        Console().clear();
        const int32_t queue = Audio_QueueCreate(c.format, c.rate, c.channels);
        if (*c.text) {
            EXPECT_EQ(queue, -1);
            EXPECT_NE(Console().find(c.text), std::string::npos) << Console();
        } else {
            EXPECT_GE(queue, AUDIO_QUEUE_ID_BASE);
            EXPECT_EQ(Console(), "");
        }
    }
}

TEST_F(AudioQueueTest, AQueuedBufferIsCheckedAndCopied) {
    const int32_t queue = Audio_QueueCreate(4, 44100, 1);
    const int32_t grow = Buffer(64, 1, 64);
    const int32_t empty = Buffer(64, 0, 0);
    const int32_t short29 = Buffer(64, 0, 29);
    const int32_t full30 = Buffer(64, 3, 30, 100);
    struct Case {
        int32_t buffer, offset, length;
        std::string text;
    };
    const Case cases[] = {
        {-1, 0, 4, "audio_queue_sound: invalid buffer id: -1"},
        {grow, 0, 4, "audio_queue_sound: unsupported buffer type (buffer_grow)"},
        {empty, 0, 4, "audio_queue_sound: buffer with index " + std::to_string(empty) + " is empty"},
        {short29, -1, 4, "audio_queue_sound: offset cannot be a negative value"},
        {short29, 10, 20,
         "audio_queue_sound: not enough data in buffer to queue sound with offset 10 and length 20"},
        {short29, 0, 0, "audio_queue_sound: length must be greater than zero"},
        {full30, 10, 20, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Console().clear();
        const int32_t result = Audio_QueueBuffer(queue, c.buffer, c.offset, c.length);
        if (c.text.empty()) {
            EXPECT_EQ(result, 0);
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_NE(Console().find(c.text), std::string::npos) << Console();
        }
    }
    EXPECT_EQ(Audio_QueueGetNumBuffers(queue), 1);
    GetIBuffer(full30)->data[10] = 0; // the queue holds its own copy
    std::vector<uint8_t> expected;
    for (int i = 0; i < 20; ++i) expected.push_back(uint8_t(110 + i));
    EXPECT_EQ(Audio_QueuePending(queue), expected);
    EXPECT_EQ(Audio_QueueBuffer(AUDIO_QUEUE_ID_BASE + 99, full30, 0, 4), -1); // no such queue
}

TEST_F(AudioQueueTest, TheNullDevicePlaysInRealTimeAndTheVoiceEndsWhenTheQueueRunsDry) {
    // 8000 stereo 16-bit frames a second: 3200 bytes are 0.1 s.
    const int32_t queue = Audio_QueueCreate(4, 8000, 1);
    const int32_t block = Buffer(3200, 3, 3200);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(Audio_QueueBuffer(queue, block, 0, 3200), 0);
    SoundPlayParams params;
    params.sound = queue;
    params.gain = 0.5;
    const int32_t voice = Audio_SoundPlay(params);
    ASSERT_GT(voice, AUDIO_VOICE_ID_BASE);
    EXPECT_EQ(Audio_SoundGetGain(voice), 0.5f);

    g_Now += 150000;
    EXPECT_EQ(Audio_QueueGetNumBuffers(queue), 3); // the second buffer is half played
    EXPECT_EQ(Audio_QueuePending(queue).size(), 2u * 3200 + 1600);
    EXPECT_TRUE(Audio_SoundIsPlaying(voice));
    g_Now += 250000;
    EXPECT_EQ(Audio_QueueGetNumBuffers(queue), 0);
    EXPECT_FALSE(Audio_SoundIsPlaying(voice));

    // Another voice; freeing the queue stops it, and a freed queue is no queue.
    ASSERT_EQ(Audio_QueueBuffer(queue, block, 0, 3200), 0);
    const int32_t again = Audio_SoundPlay(params);
    EXPECT_GT(again, voice);
    EXPECT_TRUE(Audio_QueueFree(queue));
    EXPECT_FALSE(Audio_SoundIsPlaying(again));
    EXPECT_FALSE(Audio_QueueFree(queue));
    EXPECT_EQ(Audio_SoundPlay(params), -1);
}

} // namespace
