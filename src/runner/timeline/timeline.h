// CTimeLine: a timeline's moments, two parallel arrays kept in ascending time (the searches rely
// on it; a data file's moments stay in the file's order).
//
// A moment's handler word is one of:
//   - a CEvent the timeline owns (bit 0 clear): moments of the data file;
//   - a script id stored as id x 2 + 1 (bit 0 set): moments added at run time;
//   - 0: nothing to run.
// Deleting the timeline, clearing it, removing or replacing a moment deletes the CEvents
// concerned, never the script entries. A CEvent dropped while a moment runs (a moment may clear or
// delete its own timeline) is kept until the outermost running moment returns.
#pragma once

#include <cstdint>
#include <vector>

class CEvent;
class FileView;

using TimelineHandler = uint64_t;

inline bool TimelineHandler_IsScript(TimelineHandler handler) {
    return (handler & 1) != 0;
}
inline TimelineHandler TimelineHandler_FromScript(int32_t script) {
    return static_cast<TimelineHandler>(static_cast<int64_t>(script) * 2 + 1);
}
inline int32_t TimelineHandler_Script(TimelineHandler handler) {
    return static_cast<int32_t>(static_cast<int64_t>(handler) >> 1);
}
inline CEvent* TimelineHandler_Event(TimelineHandler handler) {
    return reinterpret_cast<CEvent*>(static_cast<uintptr_t>(handler));
}

class CTimeLine {
public:
    CTimeLine() = default;
    virtual ~CTimeLine();
    CTimeLine(const CTimeLine&) = delete;
    CTimeLine& operator=(const CTimeLine&) = delete;

    // Clears the timeline and loads the entry of a TMLN chunk: {name, u32 moment count n, n x
    // {i32 time, u32 action-list offset}}, each moment a new CEvent (no code for offset 0). False
    // (reported) when the entry or an action list lies outside the file.
    bool Load(const FileView& view, uint64_t entry);
    // Drops every moment.
    void Clear();

    // The index of the moment with exactly that time, or -1.
    int32_t FindMoment(int32_t time) const;
    // The first index whose time is at least t: the moment count when t is beyond the last time
    // (or not a number), 0 for an empty timeline.
    int32_t FindAtOrAfter(double t) const;
    // The last index whose time is at most t; -1 when t is before the first time (or not a
    // number) or the timeline is empty.
    int32_t FindAtOrBefore(double t) const;

    int32_t MomentCount() const { return static_cast<int32_t>(handlers_.size()); }
    int32_t MomentTime(int32_t k) const;            // 0 out of range
    TimelineHandler MomentHandler(int32_t k) const; // 0 out of range

    // timeline_moment_add_script: the moment at that time takes the script as its handler; else a
    // new moment is inserted after the last moment whose time is below it (at the front when none).
    void AddScript(int32_t time, int32_t script);
    // timeline_moment_clear: removes the moment with exactly that time, if any.
    void ClearMoment(int32_t time);

private:
    std::vector<int32_t> times_;
    std::vector<TimelineHandler> handlers_;
};

// While a moment's handler runs: CEvents the timelines drop wait until the outermost scope ends.
class TimelineRunScope {
public:
    TimelineRunScope();
    ~TimelineRunScope();
    TimelineRunScope(const TimelineRunScope&) = delete;
    TimelineRunScope& operator=(const TimelineRunScope&) = delete;
};
