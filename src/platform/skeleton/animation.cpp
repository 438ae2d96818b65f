#include "platform/skeleton/animation.h"

#include <algorithm>

namespace skel {

int Timeline::ValuesPerKey(TimelineType type) {
    switch (type) {
    case TimelineType::Rotate:
        return 1;
    case TimelineType::Translate:
    case TimelineType::Scale:
        return 2;
    case TimelineType::Color:
        return 4;
    default:
        return 0;
    }
}

int Timeline::KeyAt(float time) const {
    // The last key whose time is not after `time`.
    auto it = std::upper_bound(times.begin(), times.end(), time);
    return static_cast<int>(it - times.begin()) - 1;
}

void Timeline::Evaluate(float time, float* out) const {
    const int n = ValuesPerKey(type);
    int key = KeyAt(time);
    if (key < 0) key = 0;
    const float* from = &values[static_cast<size_t>(key) * n];
    if (key + 1 >= KeyCount() || stepped[key]) {
        std::copy(from, from + n, out);
        return;
    }
    const float* to = from + n;
    float span = times[key + 1] - times[key];
    float t = span > 0 ? (time - times[key]) / span : 1.0f;
    for (int i = 0; i < n; ++i) out[i] = from[i] + (to[i] - from[i]) * t;
}

const Timeline* Animation::EventTimeline() const {
    for (const Timeline& timeline : timelines) {
        if (timeline.type == TimelineType::Event) return &timeline;
    }
    return nullptr;
}

} // namespace skel
