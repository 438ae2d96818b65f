// The job manager: background work as jobs on a pool of worker threads, grouped by
// reference-counted task tokens, and the queue of jobs that must run on the main thread, which the
// frame loop drains while it waits for the next frame.
//
// The pool holds W = max(hardware threads - 2, 1) workers; each has a ring of queued jobs and a
// thread that starts with its first job, sleeps while its ring is empty and ends by itself after
// ten idle seconds (the next job starts a new one). The main-thread worker (index -1) has no
// thread: its jobs run only inside RunMainThreadJobs.
//
// A job runs once none of its dependency tokens is still in the token table; a token leaves the
// table when its last reference is released. A producer groups jobs by making a token, submitting
// each job with it (each acquires it), releasing its own reference and submitting the follow-up
// with the token as its dependency.
//
// Threads: SubmitJob and RunMainThreadJobs run on the main thread (choosing a worker and reaping
// ended threads are not guarded against another submitter); tokens may be made, acquired and
// released anywhere. Lock order: a worker's thread lock, its "JobWorker" lock, then "JobManager".
// Queued counts, states and current-job ids are atomic: the main thread reads them unlocked.
#pragma once

#include <atomic>
#include <cstdint>

using JobFunction = void (*)(void* argument);

struct Job;
struct JobWorker;
struct JobTokenTable;
class Mutex;
class RunnerThread;

// Worker states.
constexpr int32_t JOB_WORKER_NO_THREAD = 0;
constexpr int32_t JOB_WORKER_RUNNING = 1;
constexpr int32_t JOB_WORKER_IDLE = 2;
constexpr int32_t JOB_WORKER_STOPPING = 3;
constexpr int32_t JOB_WORKER_ENDED = 4;

// How long a worker idles: the clock it reads, the idle time after which its thread ends (more
// than this many microseconds) and the longest single sleep of an idle thread.
struct JobIdleTiming {
    int64_t (*clock)();
    int64_t idleLimitMicros;
    int64_t idleWaitMicros;
};

class JobManager {
public:
    JobManager() = default;
    // Stops and joins the pool's threads and drops the jobs still queued (the process's manager
    // is never destroyed; tests make their own).
    ~JobManager();
    JobManager(const JobManager&) = delete;
    JobManager& operator=(const JobManager&) = delete;

    // Builds the pool (no thread starts), the main-thread worker, the token table and its lock.
    void Init();
    // Queues a job -> its id (from 0, process-wide), or -1 when the function is null. A token of 0
    // or more is acquired for the job and released when it has run; one that is not in the table
    // is reported without raising and the job is queued all the same. The dependency tokens are
    // copied.
    int64_t SubmitJob(JobFunction function, void* argument, int32_t token, const int32_t* dependencies,
                      int32_t dependencyCount, bool mainThread);
    // A new token with reference count 1.
    int32_t NewTaskToken();
    // Reference count + 1; a token not in the table is reported ("... doesn't exist").
    void AcquireTaskToken(int32_t token);
    // Reference count - 1; the token leaves the table at its last release. A missing token or a
    // count that is not positive is reported and the table left as it was.
    void ReleaseTaskToken(int32_t token);
    // Runs main-thread jobs until none is runnable or the budget is spent (one attempt even with a
    // budget of 0), then reaps the pool worker of this frame when its thread has ended -> the time
    // left, never negative.
    int64_t RunMainThreadJobs(int64_t budgetMicros);

    // Jobs waiting in the main-thread queue.
    int32_t QueuedMainThreadJobs();
    // Jobs queued or running anywhere, the main-thread queue included.
    int32_t PendingJobs();
    int32_t WorkerCount() const { return m_workerCount; }
    // A pool worker's state (JOB_WORKER_*), and how many threads it has started.
    int32_t WorkerState(int32_t index) const;
    int32_t WorkerThreadStarts(int32_t index) const;
    bool TokenExists(int32_t token);

    // Tests: the idle clock and limits (by default the runner's clock, 9,999,999 and 10,000,000).
    void SetIdleTiming(const JobIdleTiming& timing);

private:
    friend struct JobWorkerLoop;

    JobWorker* ChooseWorker(bool mainThread);
    void AddJob(JobWorker* worker, Job* job);
    void StartThread(JobWorker* worker);
    // One pass of a worker's loop; the thread record is null for the main-thread worker -> whether
    // a job ran.
    bool Tick(JobWorker* worker, RunnerThread* thread);
    bool RunOneJob(JobWorker* worker);
    bool Runnable(const Job& job);
    bool Acquire(int32_t token);
    // 0 done; else the report's kind (missing, or the bad count).
    int32_t Release(int32_t token, int32_t* badCount);
    void ReportRelease(int32_t token, int32_t kind, int32_t badCount, bool mayRaise);
    void Reap(JobWorker* worker);

    JobWorker** m_pool = nullptr;
    int32_t m_workerCount = 0;
    JobWorker* m_mainWorker = nullptr;
    std::atomic<int32_t> m_nextToken{0};
    JobTokenTable* m_tokens = nullptr;
    Mutex* m_lock = nullptr; // "JobManager": the token table
    JobIdleTiming m_timing{};
    uint32_t m_sampleSeed = 1; // the main thread's random sampling of large pools
    int64_t m_reapCounter = 0;
};

// Null until the start-up stage "Create Error Form" creates it; it lives for the process.
extern JobManager* g_pJobManager;
void JobManager_Create();
