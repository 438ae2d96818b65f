// The background forms: jobs queued with the job manager decode on the pool's threads, call back
// with pixels the callback owns and delete their records; refusals queue nothing; a fatal JPEG
// error in a job raises nothing.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "base/job_manager.h"
#include "datafile/qiof_encoder.h"
#include "gfx/image/gif.h"
#include "gfx/image/jpeg.h"
#include "gfx/image/png.h"
#include "gfx/image/qiof.h"
#include "gfx/texture_global_scale.h"
#include "image_fixtures.h"

using fixtures::Bytes;

namespace {

struct Completion {
    int index;
    Bytes pixels;
    bool none;
    int32_t width, height;
};

struct Results {
    std::mutex lock;
    std::vector<Completion> done;
};

struct Request {
    Results* results;
    int index;
};

void OnDecoded(void* pixels, int32_t width, int32_t height, void* user) {
    auto* request = static_cast<Request*>(user);
    Completion c{request->index, {}, pixels == nullptr, width, height};
    if (pixels) {
        const auto* bytes = static_cast<const uint8_t*>(pixels);
        c.pixels.assign(bytes, bytes + size_t(width) * height * 4);
        TextureBuffer_Free(pixels); // the callback owns them
    }
    std::lock_guard<std::mutex> guard(request->results->lock);
    request->results->done.push_back(std::move(c));
}

class DecodeAsync : public ::testing::Test {
protected:
    void SetUp() override {
        JobManager_Create();
        RunAll();
    }
    void TearDown() override {
        RunAll();
        TextureGlobalScale_Set(1);
        // The pool goes with its threads joined, those that ended idle included: no thread of a
        // test outlives it.
        delete g_pJobManager;
        g_pJobManager = nullptr;
    }
    // Until every job has run, on the pool or on this thread.
    static void RunAll() {
        while (g_pJobManager->PendingJobs() > 0) {
            g_pJobManager->RunMainThreadJobs(1000);
            std::this_thread::yield();
        }
    }
};

TEST_F(DecodeAsync, EightPngsCallBackWithTheSynchronousPixels) {
    std::vector<Bytes> pngs;
    for (int i = 0; i < 8; ++i)
        pngs.push_back(fixtures::EncodePngRgba(8 + i, 5, fixtures::RandomImage(8 + i, 5, i)));
    Results results;
    std::vector<Request> requests(8);
    for (int i = 0; i < 8; ++i) {
        requests[i] = {&results, i};
        ASSERT_TRUE(PNG_DecodeAsync(pngs[i].data(), pngs[i].size(), OnDecoded, &requests[i], -1, false));
    }
    RunAll();
    ASSERT_EQ(results.done.size(), 8u);
    for (const Completion& c : results.done) {
        SCOPED_TRACE(c.index);
        int32_t w = 0, h = 0;
        uint32_t* pixels = ReadPNG(pngs[c.index].data(), pngs[c.index].size(), false, &w, &h);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(c.width, w);
        EXPECT_EQ(c.height, h);
        EXPECT_EQ(c.pixels,
                  Bytes(reinterpret_cast<uint8_t*>(pixels), reinterpret_cast<uint8_t*>(pixels) + w * h * 4));
        ReadPNG_Release();
    }
}

TEST_F(DecodeAsync, EachFormatAndItsOption) {
    const Bytes texels = fixtures::SmoothImage(8, 4);
    const Bytes png = fixtures::EncodePngRgba(8, 4, texels);
    const Bytes qiof = datafile::EncodeQIOF(texels.data(), 8, 4, true);
    const Bytes jpeg = fixtures::EncodeJpeg(8, 4, 1, Bytes(32, 77));
    fixtures::GifLayout layout;
    layout.screenWidth = layout.width = 3;
    layout.screenHeight = layout.height = 1;
    layout.globalMap = {200, 0, 0, 0, 0, 0};
    layout.indices = {0, 1, 0};
    layout.transparent = 1;
    const Bytes gif = fixtures::EncodeGif(layout);
    TextureGlobalScale_Set(2);

    Results results;
    Request requests[5] = {{&results, 0}, {&results, 1}, {&results, 2}, {&results, 3}, {&results, 4}};
    ASSERT_TRUE(PNG_DecodeAsync(png.data(), png.size(), OnDecoded, &requests[0], -1, true));
    ASSERT_TRUE(PNG_DecodeAsync(png.data(), png.size(), OnDecoded, &requests[1], -1, false));
    ASSERT_TRUE(QIOF_DecodeAsync(qiof.data(), qiof.size(), OnDecoded, &requests[2], -1, 1));
    ASSERT_TRUE(JPEG_DecodeAsync(jpeg.data(), jpeg.size(), OnDecoded, &requests[3], -1, 1));
    ASSERT_TRUE(GIF_DecodeAsync(gif.data(), gif.size(), OnDecoded, &requests[4], -1, 0));
    RunAll();
    ASSERT_EQ(results.done.size(), 5u);
    std::vector<Completion*> by(5);
    for (Completion& c : results.done) by[c.index] = &c;
    EXPECT_EQ(by[0]->width, 4); // halved by the global scale
    EXPECT_EQ(by[1]->width, 8);
    EXPECT_EQ(by[1]->pixels, texels);
    EXPECT_EQ(by[2]->pixels, texels);
    EXPECT_EQ(by[3]->height, 4);
    // The GIF job always fills transparent texels: the middle one takes red, alpha 0.
    EXPECT_EQ(Bytes(by[4]->pixels.begin() + 4, by[4]->pixels.begin() + 8), (Bytes{200, 0, 0, 0}));
}

TEST_F(DecodeAsync, RefusalsQueueNothing) {
    const Bytes png = fixtures::EncodePngRgba(2, 2, Bytes(16, 1));
    Request request{nullptr, 0};
    using Form = bool (*)(const void*, size_t, ImageDecodedCallback, void*, int32_t);
    const Form forms[] = {
        [](const void* b, size_t s, ImageDecodedCallback c, void* u, int32_t t) {
            return PNG_DecodeAsync(b, s, c, u, t, true);
        },
        [](const void* b, size_t s, ImageDecodedCallback c, void* u, int32_t t) {
            return QIOF_DecodeAsync(b, s, c, u, t, 0);
        },
        [](const void* b, size_t s, ImageDecodedCallback c, void* u, int32_t t) {
            return JPEG_DecodeAsync(b, s, c, u, t, 0);
        },
        [](const void* b, size_t s, ImageDecodedCallback c, void* u, int32_t t) {
            return GIF_DecodeAsync(b, s, c, u, t, 0);
        },
    };
    for (const Form form : forms) {
        EXPECT_FALSE(form(nullptr, png.size(), OnDecoded, &request, -1));
        EXPECT_FALSE(form(png.data(), 0, OnDecoded, &request, -1));
        EXPECT_FALSE(form(png.data(), png.size(), nullptr, &request, -1));
        // A job manager that does not take the job.
        JobManager* manager = g_pJobManager;
        g_pJobManager = nullptr;
        EXPECT_FALSE(form(png.data(), png.size(), OnDecoded, &request, -1));
        g_pJobManager = manager;
    }
    EXPECT_EQ(g_pJobManager->QueuedMainThreadJobs(), 0);
}

TEST_F(DecodeAsync, FailuresCallBackWithNoneAndAFatalJpegErrorRaisesNothing) {
    const Bytes fatal = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x01};
    const Bytes notPng = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
    Results results;
    Request requests[2] = {{&results, 0}, {&results, 1}};
    fixtures::ConsoleCapture console; // before the jobs, which print on the pool's threads
    ASSERT_TRUE(JPEG_DecodeAsync(fatal.data(), fatal.size(), OnDecoded, &requests[0], -1, 0));
    ASSERT_TRUE(PNG_DecodeAsync(notPng.data(), notPng.size(), OnDecoded, &requests[1], -1, true));
    EXPECT_NO_THROW(RunAll());
    ASSERT_EQ(results.done.size(), 2u);
    for (const Completion& c : results.done) {
        EXPECT_TRUE(c.none);
        EXPECT_EQ(c.width, -1);
        EXPECT_EQ(c.height, -1);
    }
    EXPECT_TRUE(console.Has("Not a PNG\n"));
    EXPECT_TRUE(console.Has("Bogus marker length\n")); // libjpeg's own message
}

TEST_F(DecodeAsync, JobsHoldTheirTokenUntilTheyHaveRun) {
    const Bytes png = fixtures::EncodePngRgba(2, 2, Bytes(16, 1));
    Results results;
    Request request{&results, 0};
    const int32_t token = g_pJobManager->NewTaskToken();
    ASSERT_TRUE(PNG_DecodeAsync(png.data(), png.size(), OnDecoded, &request, token, false));
    g_pJobManager->ReleaseTaskToken(token); // the job's own reference keeps it
    RunAll();
    EXPECT_EQ(results.done.size(), 1u);
}

} // namespace
