#include "base/job_manager.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

#include "base/console.h"
#include "base/error_hook.h"
#include "base/open_hash_map.h"
#include "base/thread.h"
#include "base/timing.h"
#include "platform/sync.h"

JobManager* g_pJobManager = nullptr;

namespace {

constexpr int32_t kInitialRingCapacity = 8;
constexpr int32_t kMostSampledWorkers = 8;
constexpr int64_t kBlockedSleepMicros = 250;
constexpr int64_t kIdleLimitMicros = 9999999;
constexpr int64_t kIdleWaitMicros = 10000000;

// Release results.
constexpr int32_t kReleaseDone = 0;
constexpr int32_t kReleaseMissing = 1;
constexpr int32_t kReleaseBadCount = 2;

std::atomic<int64_t> g_NextJobId{0};

struct TokenTraits {
    static int32_t Hash(const int32_t& token) {
        return static_cast<int32_t>((static_cast<uint32_t>(token) + 1u) & 0x7FFFFFFF);
    }
    static bool Equal(const int32_t& a, const int32_t& b) { return a == b; }
};

} // namespace

struct Job {
    int64_t id;
    JobFunction function;
    void* argument;
    int32_t token;         // -1: none
    int32_t* dependencies; // owned copy; null when the count is 0
    int32_t dependencyCount;
};

struct JobWorker {
    bool hasThread = false;
    RunnerThread* thread = nullptr; // null until the first job, and again once reaped
    Job** ring = nullptr;
    int32_t head = 0;
    int32_t tail = 0;
    std::atomic<int32_t> queued{0};
    int32_t capacity = 0;
    int32_t peakQueued = 0;
    int32_t index = -1;
    std::atomic<int32_t> state{JOB_WORKER_NO_THREAD};
    std::atomic<int64_t> currentJob{-1};
    Mutex lock{"JobWorker"}; // the ring
    int64_t idleSince = -1;
    JobManager* manager = nullptr;
    std::atomic<int32_t> threadStarts{0};
};

struct JobTokenTable {
    OpenHashMap<int32_t, int32_t, TokenTraits> map{8}; // token -> reference count
};

// The thread procedure: the record is passed itself, its argument is the worker.
struct JobWorkerLoop {
    static int Run(void* record) {
        auto* thread = static_cast<RunnerThread*>(record);
        auto* worker = static_cast<JobWorker*>(thread->m_argument);
        while (!thread->StopRequested()) worker->manager->Tick(worker, thread);
        worker->state = JOB_WORKER_ENDED;
        return 0;
    }
};

namespace {

void FreeJob(Job* job) {
    delete[] job->dependencies;
    delete job;
}

void DeleteThread(RunnerThread* thread) {
    thread->Join();
    delete thread; // its terminate mutex goes with it
}

// Stores the job at the tail; the ring doubles when it holds capacity - 1 jobs, the wrapped part
// [0, tail) moving to just after the old capacity so the queue stays in order.
void PushJob(JobWorker* worker, Job* job) {
    if (worker->queued >= worker->capacity - 1) {
        const int32_t oldCapacity = worker->capacity;
        const int32_t newCapacity = oldCapacity == 0 ? 2 : oldCapacity * 2;
        Job** ring = new Job*[newCapacity]();
        if (oldCapacity > 0) std::memcpy(ring, worker->ring, sizeof(Job*) * static_cast<size_t>(oldCapacity));
        if (worker->tail < worker->head) {
            std::memcpy(ring + oldCapacity, ring, sizeof(Job*) * static_cast<size_t>(worker->tail));
            std::fill(ring, ring + worker->tail, nullptr);
            worker->tail += oldCapacity;
        }
        delete[] worker->ring;
        worker->ring = ring;
        worker->capacity = newCapacity;
    }
    worker->ring[worker->tail] = job;
    worker->tail = (worker->tail + 1) % worker->capacity;
    const int32_t queued = ++worker->queued;
    if (queued > worker->peakQueued) worker->peakQueued = queued;
}

JobWorker* MakeWorker(JobManager* manager, int32_t index, bool hasThread) {
    auto* worker = new JobWorker;
    worker->hasThread = hasThread;
    worker->index = index;
    worker->manager = manager;
    worker->capacity = kInitialRingCapacity;
    worker->ring = new Job*[kInitialRingCapacity]();
    return worker;
}

void FreeWorker(JobWorker* worker) {
    while (worker->head != worker->tail) {
        FreeJob(worker->ring[worker->head]);
        worker->head = (worker->head + 1) % worker->capacity;
    }
    delete[] worker->ring;
    delete worker;
}

} // namespace

void JobManager_Create() {
    if (g_pJobManager) return;
    g_pJobManager = new JobManager;
    g_pJobManager->Init();
}

void JobManager::Init() {
    if (m_lock) return;
    m_timing = {Timing_Time, kIdleLimitMicros, kIdleWaitMicros};
    m_workerCount = std::max(Thread_HardwareConcurrency() - 2, 1);
    m_pool = new JobWorker*[m_workerCount];
    for (int32_t i = 0; i < m_workerCount; ++i) m_pool[i] = MakeWorker(this, i, true);
    m_mainWorker = MakeWorker(this, -1, false);
    m_tokens = new JobTokenTable;
    m_lock = new Mutex("JobManager");
}

JobManager::~JobManager() {
    if (!m_lock) return;
    for (int32_t i = 0; i < m_workerCount; ++i) {
        JobWorker* worker = m_pool[i];
        if (RunnerThread* thread = worker->thread) {
            // The flag first: a thread woken before it is set would sleep again.
            {
                std::lock_guard<Mutex> guard(thread->m_termMutex);
                thread->m_stop = 1;
            }
            thread->Signal();
            DeleteThread(thread);
        }
        FreeWorker(worker);
    }
    delete[] m_pool;
    FreeWorker(m_mainWorker);
    delete m_tokens;
    delete m_lock;
}

void JobManager::SetIdleTiming(const JobIdleTiming& timing) {
    m_timing = timing;
}

JobWorker* JobManager::ChooseWorker(bool mainThread) {
    if (m_workerCount == 0 || mainThread) return m_mainWorker;
    const int32_t samples = std::min(m_workerCount, kMostSampledWorkers);
    JobWorker* best = nullptr;
    for (int32_t i = 0; i < samples; ++i) {
        int32_t index = i;
        if (m_workerCount > kMostSampledWorkers) {
            // Random picks, repeats allowed (a linear congruential step, as the C library's rand).
            m_sampleSeed = m_sampleSeed * 1103515245u + 12345u;
            index = static_cast<int32_t>((m_sampleSeed >> 16) & 0x7FFF) % m_workerCount;
        }
        JobWorker* worker = m_pool[index];
        if (worker->state == JOB_WORKER_IDLE && worker->queued == 0) return worker;
        if (!best || worker->queued < best->queued) best = worker;
    }
    return best;
}

int64_t JobManager::SubmitJob(JobFunction function, void* argument, int32_t token,
                              const int32_t* dependencies, int32_t dependencyCount, bool mainThread) {
    if (!function) return -1;
    JobWorker* worker = ChooseWorker(mainThread);
    if (!worker) return -1;

    auto* job = new Job{g_NextJobId.fetch_add(1), function, argument, -1, nullptr, 0};
    if (token >= 0) {
        job->token = token;
        // Reported without raising and outside every lock: the job is queued all the same.
        if (!Acquire(token))
            Base_ReportErrorAndContinue("JobManager::AcquireTaskToken() - token %d doesn't exist\n", token);
    }
    if (dependencies && dependencyCount > 0) {
        job->dependencies = new int32_t[dependencyCount];
        std::memcpy(job->dependencies, dependencies, sizeof(int32_t) * static_cast<size_t>(dependencyCount));
        job->dependencyCount = dependencyCount;
    }
    const int64_t id = job->id; // the job may have run and gone once it is queued
    AddJob(worker, job);
    return id;
}

void JobManager::AddJob(JobWorker* worker, Job* job) {
    RunnerThread* locked = worker->thread;
    if (locked) {
        locked->Lock();
        // A stopping thread ends without needing either lock; wait for it under them, so the job
        // is not left on a worker whose thread is about to end (it restarts below instead).
        while (worker->state == JOB_WORKER_STOPPING) std::this_thread::yield();
    }
    std::lock_guard<Mutex> guard(worker->lock);
    PushJob(worker, job);
    if (!worker->hasThread) return;

    if (worker->state == JOB_WORKER_ENDED) {
        locked->Unlock();
        locked = nullptr;
        DeleteThread(worker->thread);
        worker->thread = nullptr;
        worker->state = JOB_WORKER_NO_THREAD;
    }
    if (worker->state == JOB_WORKER_IDLE) {
        worker->thread->Signal();
    } else if (worker->state == JOB_WORKER_NO_THREAD) {
        if (worker->thread) {
            // A record whose thread never started.
            g_pDebugConsole->Output("Job worker thread %d being restarted incorrectly\n", worker->index);
            if (locked == worker->thread) {
                locked->Unlock();
                locked = nullptr;
            }
            worker->thread->RequestStop();
            DeleteThread(worker->thread);
            worker->thread = nullptr;
        }
        StartThread(worker);
    }
    if (locked) locked->Unlock();
}

void JobManager::StartThread(JobWorker* worker) {
    auto* thread = new RunnerThread;
    thread->m_passSelf = 1;
    worker->thread = thread;
    if (Thread_Start(thread, JobWorkerLoop::Run, worker, "Job Worker Thread", 1)) {
        ++worker->threadStarts;
        worker->state = JOB_WORKER_RUNNING;
    }
}

bool JobManager::Tick(JobWorker* worker, RunnerThread* thread) {
    if (worker->queued > 0) {
        worker->state = JOB_WORKER_RUNNING;
        if (RunOneJob(worker)) return true;
        if (thread) Timing_Sleep(kBlockedSleepMicros, false); // every queued job waits for a token
        return false;
    }
    if (thread) thread->Lock();
    bool empty;
    {
        std::lock_guard<Mutex> guard(worker->lock);
        empty = worker->queued == 0;
        if (empty) {
            const int64_t now = m_timing.clock();
            if (worker->state != JOB_WORKER_IDLE) {
                worker->idleSince = now;
                worker->state = JOB_WORKER_IDLE;
            } else if (thread && now - worker->idleSince > m_timing.idleLimitMicros) {
                worker->state = JOB_WORKER_STOPPING;
                thread->RequestStop();
                thread->Unlock();
                return false;
            }
        }
    }
    if (!thread) return false;
    // Only an empty ring sleeps: a job that arrived since the first test is run at once. The stop
    // flag is read under the thread lock, so a stop signalled before the sleep is not missed.
    if (empty && worker->state == JOB_WORKER_IDLE && !thread->StopRequested()) {
        thread->Wait(m_timing.idleWaitMicros); // gives up the thread lock
    } else {
        thread->Unlock();
    }
    return false;
}

bool JobManager::Runnable(const Job& job) {
    if (job.dependencyCount == 0) return true;
    std::lock_guard<Mutex> guard(*m_lock);
    for (int32_t i = 0; i < job.dependencyCount; ++i) {
        if (m_tokens->map.Contains(job.dependencies[i])) return false;
    }
    return true;
}

bool JobManager::RunOneJob(JobWorker* worker) {
    Job* job = nullptr;
    {
        std::lock_guard<Mutex> guard(worker->lock);
        for (int32_t i = worker->head; i != worker->tail; i = (i + 1) % worker->capacity) {
            if (!Runnable(*worker->ring[i])) continue;
            // The head job takes the runnable one's slot, so the others stay queued.
            job = worker->ring[i];
            worker->ring[i] = worker->ring[worker->head];
            worker->ring[worker->head] = nullptr;
            worker->head = (worker->head + 1) % worker->capacity;
            worker->currentJob = job->id; // before the count drops: the job never looks finished early
            --worker->queued;
            break;
        }
    }
    if (!job) return false;
    job->function(job->argument);
    if (job->token >= 0) {
        int32_t badCount = 0;
        const int32_t result = Release(job->token, &badCount);
        // The job has run: its token's report must not raise out of the worker's loop.
        if (result != kReleaseDone) ReportRelease(job->token, result, badCount, false);
    }
    FreeJob(job);
    worker->currentJob = -1;
    return true;
}

int32_t JobManager::NewTaskToken() {
    std::lock_guard<Mutex> guard(*m_lock);
    const int32_t token = m_nextToken;
    const int32_t next = static_cast<int32_t>(static_cast<uint32_t>(token) + 1u);
    m_nextToken = next < 0 ? 0 : next;
    m_tokens->map.Insert(token, 1);
    return token;
}

bool JobManager::Acquire(int32_t token) {
    std::lock_guard<Mutex> guard(*m_lock);
    int32_t* count = m_tokens->map.Find(token);
    if (!count) return false;
    ++*count;
    return true;
}

void JobManager::AcquireTaskToken(int32_t token) {
    if (!Acquire(token)) Base_ReportError("JobManager::AcquireTaskToken() - token %d doesn't exist\n", token);
}

int32_t JobManager::Release(int32_t token, int32_t* badCount) {
    std::lock_guard<Mutex> guard(*m_lock);
    int32_t* count = m_tokens->map.Find(token);
    if (!count) return kReleaseMissing;
    if (*count == 1) {
        m_tokens->map.Remove(token);
    } else if (*count <= 0) {
        *badCount = *count;
        return kReleaseBadCount;
    } else {
        --*count;
    }
    return kReleaseDone;
}

void JobManager::ReportRelease(int32_t token, int32_t kind, int32_t badCount, bool mayRaise) {
    auto report = mayRaise ? Base_ReportError : Base_ReportErrorAndContinue;
    if (kind == kReleaseMissing) {
        report("JobManager::ReleaseTaskToken() - token %d doesn't exist\n", token);
    } else {
        report("JobManager::ReleaseTaskToken() - token %d has invalid refcount %d - have you missed an "
               "acquire?\n",
               token, badCount - 1);
    }
}

void JobManager::ReleaseTaskToken(int32_t token) {
    int32_t badCount = 0;
    const int32_t result = Release(token, &badCount);
    // Reported outside the lock: on the main thread the report raises a script exception.
    if (result != kReleaseDone) ReportRelease(token, result, badCount, true);
}

bool JobManager::TokenExists(int32_t token) {
    std::lock_guard<Mutex> guard(*m_lock);
    return m_tokens->map.Contains(token);
}

int64_t JobManager::RunMainThreadJobs(int64_t budgetMicros) {
    const int64_t deadline = Timing_Time() + budgetMicros;
    while (m_mainWorker->queued > 0) {
        // A queue whose jobs all wait for tokens leaves the rest of the wait to the frame.
        if (!Tick(m_mainWorker, nullptr)) break;
        if (Timing_Time() >= deadline) break;
    }
    // One pool worker a frame is reaped when its thread has ended.
    if (m_workerCount > 0) Reap(m_pool[m_reapCounter++ % m_workerCount]);
    const int64_t left = deadline - Timing_Time();
    return left > 0 ? left : 0;
}

void JobManager::Reap(JobWorker* worker) {
    RunnerThread* thread = worker->thread;
    if (!thread) return;
    thread->Lock();
    bool ended;
    {
        std::lock_guard<Mutex> guard(worker->lock);
        ended = worker->state == JOB_WORKER_ENDED;
        if (ended) {
            worker->thread = nullptr;
            worker->state = JOB_WORKER_NO_THREAD;
        }
    }
    thread->Unlock();
    if (ended) DeleteThread(thread);
}

int32_t JobManager::QueuedMainThreadJobs() {
    return m_mainWorker ? m_mainWorker->queued.load() : 0;
}

int32_t JobManager::PendingJobs() {
    if (!m_mainWorker) return 0;
    int32_t pending = 0;
    for (int32_t i = -1; i < m_workerCount; ++i) {
        const JobWorker* worker = i < 0 ? m_mainWorker : m_pool[i];
        pending += worker->queued;
        if (worker->currentJob != -1) ++pending;
    }
    return pending;
}

int32_t JobManager::WorkerState(int32_t index) const {
    return index >= 0 && index < m_workerCount ? m_pool[index]->state.load() : JOB_WORKER_NO_THREAD;
}

int32_t JobManager::WorkerThreadStarts(int32_t index) const {
    return index >= 0 && index < m_workerCount ? m_pool[index]->threadStarts.load() : 0;
}
