// The job manager: background work as jobs, grouped by reference-counted task tokens, and the
// queue of jobs that must run on the main thread, which the frame loop drains while it waits for
// the next frame.
//
// The pool of worker threads joins later; until then every job goes to the main-thread worker and
// runs in the frame's wait. A job runs once none of its dependency tokens is still in the token
// table; a token leaves the table when its last reference is released.
//
// Locks: "JobWorker" (the main-thread worker's queue), then "JobManager" (the token table).
#pragma once

#include <cstdint>

using JobFunction = void (*)(void* argument);

class JobManager {
public:
    // Builds the main-thread worker, the token table and the locks; starts no thread.
    void Init();
    // Queues a job -> its id (from 0, process-wide), or -1 when the function is null. A token of 0
    // or more is acquired for the job and released when it has run; the dependency tokens are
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
    // budget of 0) -> the time left, never negative.
    int64_t RunMainThreadJobs(int64_t budgetMicros);
    // Jobs waiting in the main-thread queue.
    int32_t QueuedMainThreadJobs();
};

// Null until the start-up stage "Create Error Form" creates it; it lives for the process.
extern JobManager* g_pJobManager;
void JobManager_Create();
