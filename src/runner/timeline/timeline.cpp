#include "runner/timeline/timeline.h"

#include <algorithm>
#include <cinttypes>
#include <cstddef>

#include "base/data_file.h"
#include "world/event/event.h"

namespace {

int32_t g_RunDepth = 0;
std::vector<CEvent*>& DroppedEvents() {
    static std::vector<CEvent*>* events = new std::vector<CEvent*>(); // lives for the process
    return *events;
}

// Deletes a CEvent handler now, or once no moment runs any more.
void ReleaseHandler(TimelineHandler handler) {
    if (handler == 0 || TimelineHandler_IsScript(handler)) return;
    CEvent* event = TimelineHandler_Event(handler);
    if (g_RunDepth > 0)
        DroppedEvents().push_back(event);
    else
        delete event;
}

} // namespace

TimelineRunScope::TimelineRunScope() {
    ++g_RunDepth;
}

TimelineRunScope::~TimelineRunScope() {
    if (--g_RunDepth > 0) return;
    std::vector<CEvent*>& dropped = DroppedEvents();
    for (CEvent* event : dropped) delete event;
    dropped.clear();
}

CTimeLine::~CTimeLine() {
    Clear();
}

void CTimeLine::Clear() {
    for (TimelineHandler handler : handlers_) ReleaseHandler(handler);
    times_.clear();
    handlers_.clear();
}

bool CTimeLine::Load(const FileView& view, uint64_t entry) {
    Clear();
    if (!view.Has(entry, 8))
        return DataFile_Error("a timeline entry at %" PRIu64 " lies outside the file", entry);
    const uint32_t count = view.U32(entry + 4);
    if (!view.Has(entry + 8, 8ull * count))
        return DataFile_Error("the timeline entry at %" PRIu64 " lists %u moments past the end of the file",
                              entry, count);
    times_.reserve(count);
    handlers_.reserve(count);
    for (uint32_t k = 0; k < count; ++k) {
        const uint64_t moment = entry + 8 + 8ull * k;
        auto* event = new CEvent();
        times_.push_back(view.I32(moment));
        handlers_.push_back(reinterpret_cast<uintptr_t>(event));
        const uint32_t actionList = view.U32(moment + 4);
        // Offset 0: a moment without an action list runs nothing.
        if (actionList != 0 && !event->Load(view, actionList)) return false;
    }
    return true;
}

int32_t CTimeLine::FindMoment(int32_t time) const {
    const auto at = std::lower_bound(times_.begin(), times_.end(), time);
    return at != times_.end() && *at == time ? static_cast<int32_t>(at - times_.begin()) : -1;
}

int32_t CTimeLine::FindAtOrAfter(double t) const {
    // Written as "not at least t" so that a position that is not a number finds no moment.
    const auto at = std::partition_point(times_.begin(), times_.end(),
                                         [t](int32_t time) { return !(static_cast<double>(time) >= t); });
    return static_cast<int32_t>(at - times_.begin());
}

int32_t CTimeLine::FindAtOrBefore(double t) const {
    const auto at = std::partition_point(times_.begin(), times_.end(),
                                         [t](int32_t time) { return static_cast<double>(time) <= t; });
    return static_cast<int32_t>(at - times_.begin()) - 1;
}

int32_t CTimeLine::MomentTime(int32_t k) const {
    return k >= 0 && k < MomentCount() ? times_[k] : 0;
}

TimelineHandler CTimeLine::MomentHandler(int32_t k) const {
    return k >= 0 && k < MomentCount() ? handlers_[k] : 0;
}

void CTimeLine::AddScript(int32_t time, int32_t script) {
    const TimelineHandler entry = TimelineHandler_FromScript(script);
    const int32_t found = FindMoment(time);
    if (found >= 0) {
        // The replaced handler is the timeline's to delete like any other it drops.
        ReleaseHandler(handlers_[found]);
        handlers_[found] = entry;
        return;
    }
    const auto at = std::lower_bound(times_.begin(), times_.end(), time);
    const ptrdiff_t k = at - times_.begin();
    times_.insert(at, time);
    handlers_.insert(handlers_.begin() + k, entry);
}

void CTimeLine::ClearMoment(int32_t time) {
    const int32_t k = FindMoment(time);
    if (k < 0) return;
    ReleaseHandler(handlers_[k]);
    times_.erase(times_.begin() + k);
    handlers_.erase(handlers_.begin() + k);
}
