#include "platform/skeleton/animation_state.h"

#include <algorithm>
#include <cmath>

#include "platform/skeleton/animation.h"
#include "platform/skeleton/skeleton.h"
#include "platform/skeleton/skeleton_data.h"

namespace skel {

namespace {

// Property slots of a skeleton: three per bone, then two per slot.
enum PropertyKind : int { kRotate, kTranslate, kScale, kColor, kAttachment };

struct PropertyTarget {
    float value[4] = {};
    Attachment* attachment = nullptr;
};

int PropertyIndex(const Timeline& timeline, const Skeleton& skeleton) {
    const int bones = static_cast<int>(skeleton.bones.size()),
              slots = static_cast<int>(skeleton.slots.size());
    switch (timeline.type) {
    case TimelineType::Rotate:
    case TimelineType::Translate:
    case TimelineType::Scale:
        if (timeline.target < 0 || timeline.target >= bones) return -1;
        return timeline.target * 3 + static_cast<int>(timeline.type) - static_cast<int>(TimelineType::Rotate);
    case TimelineType::Color:
    case TimelineType::Attachment:
        if (timeline.target < 0 || timeline.target >= slots) return -1;
        return bones * 3 + timeline.target * 2 + (timeline.type == TimelineType::Color ? 0 : 1);
    default:
        return -1;
    }
}

PropertyKind KindOf(int property, const Skeleton& skeleton, int* owner) {
    const int boneProperties = static_cast<int>(skeleton.bones.size()) * 3;
    if (property < boneProperties) {
        *owner = property / 3;
        return static_cast<PropertyKind>(property % 3);
    }
    *owner = (property - boneProperties) / 2;
    return (property - boneProperties) % 2 == 0 ? kColor : kAttachment;
}

Attachment* SetupAttachment(const Skeleton& skeleton, int slot) {
    const SlotData& data = *skeleton.slots[slot].data;
    return data.attachmentName.empty() ? nullptr : skeleton.GetAttachment(slot, data.attachmentName);
}

// The base of a property: its setup value, or its value in the skeleton now.
void ReadBase(const Skeleton& skeleton, int property, bool fromSetup, PropertyTarget* out) {
    int owner = 0;
    switch (KindOf(property, skeleton, &owner)) {
    case kRotate: {
        const Bone& bone = skeleton.bones[owner];
        out->value[0] = fromSetup ? bone.data->rotation : bone.rotation;
        break;
    }
    case kTranslate: {
        const Bone& bone = skeleton.bones[owner];
        out->value[0] = fromSetup ? bone.data->x : bone.x;
        out->value[1] = fromSetup ? bone.data->y : bone.y;
        break;
    }
    case kScale: {
        const Bone& bone = skeleton.bones[owner];
        out->value[0] = fromSetup ? bone.data->scaleX : bone.scaleX;
        out->value[1] = fromSetup ? bone.data->scaleY : bone.scaleY;
        break;
    }
    case kColor: {
        const Color& c = fromSetup ? skeleton.slots[owner].data->color : skeleton.slots[owner].color;
        out->value[0] = c.r, out->value[1] = c.g, out->value[2] = c.b, out->value[3] = c.a;
        break;
    }
    case kAttachment:
        out->attachment = fromSetup ? SetupAttachment(skeleton, owner) : skeleton.slots[owner].attachment;
        break;
    }
}

void ReadTarget(const Skeleton& skeleton, const Timeline& timeline, float time, PropertyTarget* out) {
    float keyed[4];
    if (timeline.type == TimelineType::Attachment) {
        int key = std::max(timeline.KeyAt(time), 0);
        const std::string& name = timeline.names[key];
        out->attachment = name.empty() ? nullptr : skeleton.GetAttachment(timeline.target, name);
        return;
    }
    timeline.Evaluate(time, keyed);
    const BoneData* setup =
        timeline.type == TimelineType::Color ? nullptr : skeleton.bones[timeline.target].data;
    switch (timeline.type) {
    case TimelineType::Rotate:
        out->value[0] = setup->rotation + keyed[0];
        break;
    case TimelineType::Translate:
        out->value[0] = setup->x + keyed[0];
        out->value[1] = setup->y + keyed[1];
        break;
    case TimelineType::Scale:
        out->value[0] = setup->scaleX * keyed[0];
        out->value[1] = setup->scaleY * keyed[1];
        break;
    default:
        std::copy(keyed, keyed + 4, out->value);
        break;
    }
}

// Moves a property's value towards a target by a weight.
template <typename P>
void Blend(PropertyKind kind, P& p, const PropertyTarget& target, float weight) {
    int count = kind == kRotate ? 1 : kind == kColor ? 4 : 2;
    if (kind == kAttachment) {
        if (weight >= 0.5f) p.attachment = target.attachment;
        return;
    }
    if (weight >= 1) {
        std::copy(target.value, target.value + count, p.value);
        return;
    }
    if (kind == kRotate) {
        float turn = target.value[0] - p.value[0];
        turn -= 360.0f * std::floor((turn + 180.0f) / 360.0f);
        p.value[0] += turn * weight;
        return;
    }
    for (int i = 0; i < count; ++i) p.value[i] += (target.value[i] - p.value[i]) * weight;
}

template <typename P>
void Write(Skeleton& skeleton, int property, const P& p) {
    int owner = 0;
    switch (KindOf(property, skeleton, &owner)) {
    case kRotate:
        skeleton.bones[owner].rotation = p.value[0];
        break;
    case kTranslate:
        skeleton.bones[owner].x = p.value[0];
        skeleton.bones[owner].y = p.value[1];
        break;
    case kScale:
        skeleton.bones[owner].scaleX = p.value[0];
        skeleton.bones[owner].scaleY = p.value[1];
        break;
    case kColor:
        skeleton.slots[owner].color = Color{p.value[0], p.value[1], p.value[2], p.value[3]};
        break;
    case kAttachment:
        skeleton.slots[owner].attachment = p.attachment;
        break;
    }
}

} // namespace

// -- TrackEntry --------------------------------------------------------------------------------

float TrackEntry::AnimationTime() const {
    const float duration = animation->duration;
    if (loop && duration > 0) {
        float time = std::fmod(trackTime, duration);
        return time < 0 ? time + duration : time;
    }
    return std::clamp(trackTime, 0.0f, duration);
}

float TrackEntry::MixWeight() const {
    if (!mixingFrom || mixDuration <= 0) return 1;
    return std::min(1.0f, std::max(0.0f, mixTime / mixDuration));
}

// -- AnimationStateData ------------------------------------------------------------------------

void AnimationStateData::SetMix(const Animation* from, const Animation* to, float duration) {
    for (Mix& mix : mixes_) {
        if (mix.from == from && mix.to == to) {
            mix.duration = duration;
            return;
        }
    }
    mixes_.push_back(Mix{from, to, duration});
}

bool AnimationStateData::SetMix(std::string_view from, std::string_view to, float duration) {
    const Animation* a = data_->FindAnimation(from);
    const Animation* b = data_->FindAnimation(to);
    if (!a || !b) return false;
    SetMix(a, b, duration);
    return true;
}

float AnimationStateData::GetMix(const Animation* from, const Animation* to) const {
    for (const Mix& mix : mixes_) {
        if (mix.from == from && mix.to == to) return mix.duration;
    }
    return defaultMix;
}

// -- AnimationState ----------------------------------------------------------------------------

Animation* AnimationState::EmptyAnimation() {
    static Animation empty = [] {
        Animation a;
        a.name = "<empty>";
        return a;
    }();
    return &empty;
}

AnimationState::AnimationState(AnimationStateData* data) : data_(data) {}

AnimationState::~AnimationState() {
    for (TrackEntry* entry : tracks_) {
        while (entry) {
            TrackEntry* from = entry->mixingFrom;
            delete entry;
            entry = from;
        }
    }
    for (TrackEntry* entry : disposed_) delete entry;
}

TrackEntry* AnimationState::GetCurrent(int track) const {
    return track >= 0 && track < TrackCount() ? tracks_[track] : nullptr;
}

TrackEntry* AnimationState::StartEntry(int track, Animation* animation, bool loop) {
    if (track < 0 || track >= kMaxTracks || !animation) return nullptr;
    if (track >= TrackCount()) tracks_.resize(track + 1, nullptr);
    TrackEntry* current = tracks_[track];
    auto* entry = new TrackEntry;
    entry->animation = animation;
    entry->trackIndex = track;
    entry->loop = loop;
    if (current) {
        entry->mixingFrom = current;
        current->mixingTo = entry;
        entry->mixDuration = data_->GetMix(current->animation, animation);
        Queue(EventType::Interrupt, current);
    }
    tracks_[track] = entry;
    Queue(EventType::Start, entry);
    return entry;
}

TrackEntry* AnimationState::SetAnimation(int track, Animation* animation, bool loop) {
    TrackEntry* entry = StartEntry(track, animation, loop);
    Drain();
    return entry;
}

TrackEntry* AnimationState::SetAnimation(int track, std::string_view name, bool loop) {
    Animation* animation = data_->Data()->FindAnimation(name);
    return animation ? SetAnimation(track, animation, loop) : nullptr;
}

TrackEntry* AnimationState::SetEmptyAnimation(int track, float mixDuration) {
    TrackEntry* entry = StartEntry(track, EmptyAnimation(), false);
    if (entry) entry->mixDuration = mixDuration;
    Drain();
    return entry;
}

void AnimationState::ClearTrack(int track) {
    TrackEntry* current = GetCurrent(track);
    if (!current) return;
    tracks_[track] = nullptr;
    EndChain(current);
    Drain();
}

void AnimationState::ClearTracks() {
    for (TrackEntry*& entry : tracks_) {
        if (!entry) continue;
        TrackEntry* current = entry;
        entry = nullptr;
        EndChain(current);
    }
    Drain();
}

void AnimationState::EndChain(TrackEntry* entry) {
    if (entry->mixingTo) entry->mixingTo->mixingFrom = nullptr;
    for (; entry; entry = entry->mixingFrom) {
        Queue(EventType::End, entry);
        Queue(EventType::Dispose, entry);
        disposed_.push_back(entry);
    }
}

void AnimationState::UpdateMixingFrom(TrackEntry* to, float delta) {
    // Iterative: a chain grows by one entry per interruption.
    while (TrackEntry* from = to->mixingFrom) {
        if (to->mixDone_) {
            EndChain(from);
            return;
        }
        from->trackTime += delta * from->timeScale;
        to->mixTime += delta;
        to = from;
    }
}

void AnimationState::Update(float delta) {
    delta *= timeScale;
    for (TrackEntry* entry : tracks_) {
        if (!entry) continue;
        UpdateMixingFrom(entry, delta);
        entry->trackTime += delta * entry->timeScale;
    }
    Drain();
}

bool AnimationState::Apply(Skeleton& skeleton) {
    const size_t propertyCount = skeleton.bones.size() * 3 + skeleton.slots.size() * 2;
    if (properties_.size() != propertyCount) {
        properties_.assign(propertyCount, Property{});
        stamp_ = 0;
    }
    bool any = false;
    for (TrackEntry* entry : tracks_) {
        if (!entry) continue;
        ApplyTrack(skeleton, entry, !any);
        any = true;
    }
    Drain();
    return any;
}

void AnimationState::ApplyTrack(Skeleton& skeleton, TrackEntry* current, bool fromSetup) {
    if (++stamp_ == 0) {
        for (Property& p : properties_) p.stamp = 0;
        stamp_ = 1;
    }
    chain_.clear();
    for (TrackEntry* e = current; e; e = e->mixingFrom) chain_.push_back(e);
    std::reverse(chain_.begin(), chain_.end());
    weights_.resize(chain_.size());
    for (size_t j = 0; j < chain_.size(); ++j) weights_[j] = j == 0 ? 1.0f : chain_[j]->MixWeight();

    touched_.clear();
    PropertyTarget target, base;
    auto catchUp = [&](int property, Property& p, size_t upTo) {
        // Entries after the last that keyed the property, up to (not including) upTo, move it
        // towards the base.
        if (p.lastKeyed < 0) return;
        int owner = 0;
        PropertyKind kind = KindOf(property, skeleton, &owner);
        bool read = false;
        for (size_t i = p.lastKeyed + 1; i < upTo; ++i) {
            if (!read) ReadBase(skeleton, property, fromSetup, &base), read = true;
            Blend(kind, p, base, weights_[i]);
        }
    };
    for (size_t j = 0; j < chain_.size(); ++j) {
        const TrackEntry* entry = chain_[j];
        const float time = entry->AnimationTime();
        for (const Timeline& timeline : entry->animation->timelines) {
            if (timeline.KeyCount() == 0) continue;
            int property = PropertyIndex(timeline, skeleton);
            if (property < 0) continue;
            Property& p = properties_[property];
            if (p.stamp != stamp_) {
                p.stamp = stamp_;
                p.lastKeyed = -1;
                ReadBase(skeleton, property, fromSetup, &base);
                std::copy(base.value, base.value + 4, p.value);
                p.attachment = base.attachment;
                touched_.push_back(property);
            }
            catchUp(property, p, j);
            int owner = 0;
            ReadTarget(skeleton, timeline, time, &target);
            Blend(KindOf(property, skeleton, &owner), p, target, weights_[j]);
            p.lastKeyed = static_cast<int>(j);
        }
    }
    for (int property : touched_) {
        Property& p = properties_[property];
        catchUp(property, p, chain_.size());
        Write(skeleton, property, p);
    }
    for (size_t j = 1; j < chain_.size(); ++j) {
        if (weights_[j] >= 1) chain_[j]->mixDone_ = true;
    }
    QueueEvents(current);
}

void AnimationState::QueueEvents(TrackEntry* entry) {
    const float duration = entry->animation->duration, now = entry->trackTime;
    const bool first = !entry->applied_;
    const float last = entry->lastApplied_;
    entry->applied_ = true;
    entry->lastApplied_ = now;
    if (!first && now <= last) return;
    const Timeline* events = entry->animation->EventTimeline();
    bool complete;
    if (entry->loop && duration > 0) {
        // Track times (lo, now], one loop at most, cut into passes of the animation.
        double lo = first ? -1.0 : last;
        if (now - lo > duration) lo = static_cast<double>(now) - duration;
        double firstPass = lo < 0 ? 0.0 : std::floor(lo / duration), lastPass = std::floor(now / duration);
        if (lastPass - firstPass > 2) firstPass = lastPass - 1;
        if (events) {
            for (double pass = firstPass; pass <= lastPass; pass += 1) {
                double start = pass * duration;
                for (const Event& event : events->events) {
                    if (event.time > lo - start && event.time <= now - start)
                        Queue(EventType::Event, entry, &event);
                }
            }
        }
        complete = first ? now >= duration : std::floor(now / duration) > std::floor(last / duration);
    } else {
        const float lo = first ? -1.0f : std::min(last, duration), hi = std::min(now, duration);
        if (events) {
            for (const Event& event : events->events) {
                if (event.time > lo && event.time <= hi) Queue(EventType::Event, entry, &event);
            }
        }
        complete = (first || last < duration) && now >= duration;
    }
    if (complete) Queue(EventType::Complete, entry);
}

void AnimationState::Queue(EventType type, TrackEntry* entry, const Event* event) {
    queue_.push_back(Queued{type, entry, event});
}

void AnimationState::Drain() {
    if (draining_) return; // the outer drain hears what the listener queues
    draining_ = true;
    for (size_t i = 0; i < queue_.size(); ++i) {
        Queued q = queue_[i]; // the listener may queue more
        if (listener) listener(*this, q.type, *q.entry, q.event);
    }
    queue_.clear();
    draining_ = false;
    for (TrackEntry* entry : disposed_) delete entry;
    disposed_.clear();
}

} // namespace skel
