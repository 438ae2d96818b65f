// Animations: timelines of keys over time, in seconds.
//
// Each timeline keys one property: a bone's rotation (degrees added to the setup rotation), its
// translation (added to the setup position) or scale (multiplying the setup scale), a slot's
// colour or its attachment (a name, or none), or the animation's events. Keys are sorted by time;
// between two keys a value moves linearly, or holds until the next key when the first is stepped;
// before the first key it is the first key's, after the last the last's. An animation lasts until
// its last key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skel {

struct EventData;

enum class TimelineType : uint8_t { Rotate, Translate, Scale, Color, Attachment, Event };

// One event key: its time and values (each event data's unless the key gives its own).
struct Event {
    const EventData* data = nullptr;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    bool hasString = false; // the key gave a string
};

class Timeline {
public:
    // Floats per key: rotate 1, translate and scale 2, colour 4, attachment and event 0.
    static int ValuesPerKey(TimelineType type);

    int KeyCount() const { return static_cast<int>(times.size()); }
    // The numeric value at a time into out (ValuesPerKey floats). Needs at least one key.
    void Evaluate(float time, float* out) const;
    // The key in force at a time (-1 before the first key: callers take key 0 then).
    int KeyAt(float time) const;

    TimelineType type = TimelineType::Rotate;
    int target = -1;                // bone or slot index; -1 for events
    std::vector<float> times;       // one per key
    std::vector<float> values;      // ValuesPerKey per key
    std::vector<uint8_t> stepped;   // 1: hold this key's value until the next key
    std::vector<std::string> names; // attachment keys: the name, empty for none
    std::vector<Event> events;      // event keys
};

class Animation {
public:
    const Timeline* EventTimeline() const;

    std::string name;
    std::vector<Timeline> timelines;
    float duration = 0;
};

} // namespace skel
