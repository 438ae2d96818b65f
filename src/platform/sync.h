// Locks that stand in for the Windows primitives the runner was written against.
//  - Mutex: the runner's named, re-entrant lock (a critical section with a spin count); the
//    label only names it. Runner mutexes are created once and kept for the life of the process.
//  - SlimLock: a slim reader-writer lock used exclusively; zero-initialised, so it works from
//    static initialisers that run before main().
#pragma once

#include <mutex>

namespace platform {

class SlimLock {
public:
    constexpr SlimLock() = default;
    void Lock() { m_.lock(); }
    void Unlock() { m_.unlock(); }
    bool TryLock() { return m_.try_lock(); }
    // BasicLockable, for std::lock_guard.
    void lock() { m_.lock(); }
    void unlock() { m_.unlock(); }

private:
    std::mutex m_;
};

} // namespace platform

class Mutex {
public:
    explicit Mutex(const char* label) : label_(label) {}
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock() { m_.lock(); }
    void Unlock() { m_.unlock(); }
    bool TryLock() { return m_.try_lock(); }
    void lock() { m_.lock(); }
    void unlock() { m_.unlock(); }
    const char* Label() const { return label_; }

private:
    std::recursive_mutex m_;
    const char* label_;
};
