#include "gfx/image/decode_job.h"

#include <memory>

#include "base/job_manager.h"

namespace {

struct ImageDecodeJob {
    const uint8_t* bytes; // not owned
    size_t size;
    uint8_t option;
    ImageDecodedCallback callback;
    void* user;
    ImageJobDecoder decode;
};

void RunImageDecodeJob(void* argument) {
    std::unique_ptr<ImageDecodeJob> job(static_cast<ImageDecodeJob*>(argument));
    int32_t width = -1, height = -1;
    uint32_t* pixels = job->decode(job->bytes, job->size, job->option, &width, &height);
    if (!pixels) width = height = -1;
    job->callback(pixels, width, height, job->user);
}

} // namespace

bool ImageJob_Submit(ImageJobDecoder decode, const void* bytes, size_t size, ImageDecodedCallback callback,
                     void* user, int32_t token, uint8_t option) {
    if (!bytes || size == 0 || !callback || !g_pJobManager) return false;
    // Held until queued: a record the manager refuses is deleted here (once queued, the job owns it).
    auto job = std::make_unique<ImageDecodeJob>(
        ImageDecodeJob{static_cast<const uint8_t*>(bytes), size, option, callback, user, decode});
    if (g_pJobManager->SubmitJob(RunImageDecodeJob, job.get(), token, nullptr, 0, false) < 0) return false;
    job.release();
    return true;
}
