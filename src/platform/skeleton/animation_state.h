// Animation states: tracks of animations played on a skeleton, mixing from one to the next.
//
// A track holds one current entry. Setting an animation on a track that plays one makes the old
// entry "mixing from" the new one: for the new entry's mix duration (from the state data's mix
// table, else its default) both play, the new one's weight rising from 0 to 1; an entry interrupted
// while mixing keeps its own mix, so chains form. Once a mix has been applied at full weight its
// older entries end.
//
// Applying poses only the properties some entry of a track keys. For each such property the track
// folds its chain, oldest entry first at full weight, each newer entry moving the value towards its
// own key by its mix weight, or towards the base value when it does not key the property. The base
// is the setup pose on the lowest track applied and the value left by the tracks below on the
// others, so a property keyed only by an animation that mixes out returns to the base. Rotations
// mix the short way round; attachments switch at half weight.
//
// Events. The listener hears Start (an entry was set), Interrupt (it started mixing out), End (it
// left its track), Dispose (it is about to be freed), Complete (its track time reached the end of
// the animation, of each loop when looping) and Event (an event key of the track's current entry
// was passed: keys in (last applied time, now], the first application taking time 0 too, at most
// one pass of a loop per application, nothing when time went back). Events are queued and heard at
// the end of the call that made them; the listener may set animations meanwhile, and entries are
// freed only after every queued event has been heard.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace skel {

class Animation;
class Attachment;
class Skeleton;
class SkeletonData;
struct Event;

enum class EventType : uint8_t { Start, Interrupt, End, Complete, Dispose, Event };

class TrackEntry {
public:
    // The time into the animation: wrapped when looping, else held at the end.
    float AnimationTime() const;
    // The weight of this entry against the one it mixes from (1 without one).
    float MixWeight() const;

    Animation* animation = nullptr;
    int trackIndex = 0;
    bool loop = false;
    float trackTime = 0; // seconds since the entry started, times its time scale
    float timeScale = 1;
    float mixTime = 0, mixDuration = 0;
    TrackEntry* mixingFrom = nullptr; // the entry this one mixes from
    TrackEntry* mixingTo = nullptr;   // the entry that mixes from this one

private:
    friend class AnimationState;
    float lastApplied_ = 0; // track time of the last application
    bool applied_ = false;
    bool mixDone_ = false; // applied at full weight: the entries it mixes from can go
};

class AnimationStateData {
public:
    struct Mix {
        const Animation* from;
        const Animation* to;
        float duration;
    };

    explicit AnimationStateData(SkeletonData* data) : data_(data) {}
    SkeletonData* Data() const { return data_; }

    void SetMix(const Animation* from, const Animation* to, float duration);
    // By animation names; false when either is not in the data.
    bool SetMix(std::string_view from, std::string_view to, float duration);
    // The table's duration, else defaultMix.
    float GetMix(const Animation* from, const Animation* to) const;
    const std::vector<Mix>& Mixes() const { return mixes_; }

    float defaultMix = 0;

private:
    SkeletonData* data_;
    std::vector<Mix> mixes_;
};

class AnimationState {
public:
    using Listener = void (*)(AnimationState& state, EventType type, TrackEntry& entry, const Event* event);
    static constexpr int kMaxTracks = 1024; // track indices run 0..kMaxTracks-1

    explicit AnimationState(AnimationStateData* data);
    // Frees every entry without telling the listener.
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    // Null for a track outside 0..kMaxTracks-1 or no animation.
    TrackEntry* SetAnimation(int track, Animation* animation, bool loop);
    TrackEntry* SetAnimation(int track, std::string_view name, bool loop);
    // An animation that keys nothing and lasts 0 s, mixed in over mixDuration: the track's
    // properties return to the base.
    TrackEntry* SetEmptyAnimation(int track, float mixDuration);
    // The track's entries end at once; the pose stays as last applied.
    void ClearTrack(int track);
    void ClearTracks();

    TrackEntry* GetCurrent(int track) const;
    int TrackCount() const { return static_cast<int>(tracks_.size()); }

    // Advances every entry by delta seconds (times the state's and the entry's time scales).
    void Update(float delta);
    // Poses the skeleton's keyed properties; false when no track has an entry.
    bool Apply(Skeleton& skeleton);

    AnimationStateData* Data() const { return data_; }
    static Animation* EmptyAnimation();

    Listener listener = nullptr;
    void* userData = nullptr;
    float timeScale = 1;

private:
    struct Queued {
        EventType type;
        TrackEntry* entry;
        const Event* event;
    };
    struct Property {
        uint32_t stamp = 0;
        int lastKeyed = -1; // the chain position that last moved it
        float value[4] = {};
        Attachment* attachment = nullptr;
    };

    TrackEntry* StartEntry(int track, Animation* animation, bool loop);
    void UpdateMixingFrom(TrackEntry* to, float delta);
    void EndChain(TrackEntry* entry);
    void ApplyTrack(Skeleton& skeleton, TrackEntry* current, bool fromSetup);
    void QueueEvents(TrackEntry* entry);
    void Queue(EventType type, TrackEntry* entry, const Event* event = nullptr);
    void Drain();

    AnimationStateData* data_;
    std::vector<TrackEntry*> tracks_;
    std::vector<Queued> queue_;
    std::vector<TrackEntry*> disposed_;
    bool draining_ = false;
    // Scratch of Apply: the properties of every bone and slot, and the entries of one track.
    std::vector<Property> properties_;
    std::vector<int> touched_;
    std::vector<TrackEntry*> chain_;
    std::vector<float> weights_;
    uint32_t stamp_ = 0;
};

} // namespace skel
