#include "base/job_manager.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "base/error_hook.h"
#include "base/timing.h"
#include "platform/sync.h"

JobManager* g_pJobManager = nullptr;

namespace {

struct Job {
    int64_t id;
    JobFunction function;
    void* argument;
    int32_t token; // -1: none
    std::vector<int32_t> dependencies;
};

// The main-thread worker (index -1, no thread).
struct MainWorker {
    Mutex lock{"JobWorker"};
    std::deque<Job*> ring;
    std::atomic<int32_t> queued{0};
    int32_t peakQueued = 0;
    std::atomic<int64_t> currentJob{-1};
};

struct Tables {
    Mutex lock{"JobManager"};
    std::unordered_map<int32_t, int32_t> tokens; // token id -> reference count
    int32_t nextToken = 0;
    MainWorker mainWorker;
};

std::atomic<int64_t> g_NextJobId{0};

Tables& TheTables() {
    static Tables* tables = new Tables; // kept for the process, like the manager
    return *tables;
}

bool Runnable(Tables& t, const Job& job) {
    if (job.dependencies.empty()) return true;
    std::lock_guard<Mutex> guard(t.lock);
    for (int32_t token : job.dependencies) {
        if (t.tokens.count(token)) return false;
    }
    return true;
}

// Runs the first runnable job of the queue -> false when none is runnable.
bool RunOneJob(Tables& t, JobManager& manager) {
    MainWorker& w = t.mainWorker;
    Job* job = nullptr;
    {
        std::lock_guard<Mutex> guard(w.lock);
        for (size_t i = 0; i < w.ring.size(); ++i) {
            if (!Runnable(t, *w.ring[i])) continue;
            // The head job takes the runnable one's place, so the queue keeps its other jobs.
            job = w.ring[i];
            w.ring[i] = w.ring.front();
            w.ring.pop_front();
            --w.queued;
            break;
        }
    }
    if (!job) return false;
    w.currentJob = job->id;
    job->function(job->argument);
    if (job->token >= 0) manager.ReleaseTaskToken(job->token);
    w.currentJob = -1;
    delete job;
    return true;
}

} // namespace

void JobManager_Create() {
    if (g_pJobManager) return;
    g_pJobManager = new JobManager;
    g_pJobManager->Init();
}

void JobManager::Init() {
    TheTables();
}

int64_t JobManager::SubmitJob(JobFunction function, void* argument, int32_t token,
                              const int32_t* dependencies, int32_t dependencyCount, bool mainThread) {
    if (!function) return -1;
    // Acquired first: a report that raises on the main thread leaves nothing half queued.
    if (token >= 0) AcquireTaskToken(token);
    Job* job = new Job{g_NextJobId.fetch_add(1), function, argument, token >= 0 ? token : -1, {}};
    if (dependencies && dependencyCount > 0)
        job->dependencies.assign(dependencies, dependencies + dependencyCount);

    MainWorker& w = TheTables().mainWorker;
    std::lock_guard<Mutex> guard(w.lock);
    w.ring.push_back(job);
    ++w.queued;
    if (w.queued > w.peakQueued) w.peakQueued = w.queued;
    return job->id;
}

int32_t JobManager::NewTaskToken() {
    Tables& t = TheTables();
    std::lock_guard<Mutex> guard(t.lock);
    const int32_t token = t.nextToken;
    t.nextToken = token == INT32_MAX ? 0 : token + 1;
    t.tokens[token] = 1;
    return token;
}

void JobManager::AcquireTaskToken(int32_t token) {
    Tables& t = TheTables();
    {
        std::lock_guard<Mutex> guard(t.lock);
        auto found = t.tokens.find(token);
        if (found != t.tokens.end()) {
            ++found->second;
            return;
        }
    }
    Base_ReportError("JobManager::AcquireTaskToken() - token %d doesn't exist\n", token);
}

void JobManager::ReleaseTaskToken(int32_t token) {
    Tables& t = TheTables();
    int32_t badCount = 0;
    {
        std::lock_guard<Mutex> guard(t.lock);
        auto found = t.tokens.find(token);
        if (found == t.tokens.end()) {
            badCount = INT32_MIN;
        } else if (found->second == 1) {
            t.tokens.erase(found);
            return;
        } else if (found->second > 1) {
            --found->second;
            return;
        } else {
            badCount = found->second;
        }
    }
    // Reported outside the lock: on the main thread the report raises a script exception.
    if (badCount == INT32_MIN) {
        Base_ReportError("JobManager::ReleaseTaskToken() - token %d doesn't exist\n", token);
    } else {
        Base_ReportError("JobManager::ReleaseTaskToken() - token %d has invalid refcount %d - have you "
                         "missed an acquire?\n",
                         token, badCount - 1);
    }
}

int64_t JobManager::RunMainThreadJobs(int64_t budgetMicros) {
    Tables& t = TheTables();
    const int64_t deadline = Timing_Time() + budgetMicros;
    while (t.mainWorker.queued > 0) {
        if (!RunOneJob(t, *this)) break; // every queued job waits for a token
        if (Timing_Time() >= deadline) break;
    }
    // Reaping ended pool workers joins here with the pool.
    const int64_t left = deadline - Timing_Time();
    return left > 0 ? left : 0;
}

int32_t JobManager::QueuedMainThreadJobs() {
    return TheTables().mainWorker.queued;
}
