// Time sources: a tree of sources that pass the time they receive down to their children and call
// a script callback when their period has passed, once or repeatedly, in seconds or in steps.
//
// Classes, with their type numbers:
//   0 CTimeSource                     the global root (id 0) and the hidden root of call_later (id 2)
//   1 CStatefulTimeSource             the game root (id 1), fed the step's delta_time; has a state
//   2 CConfigurableTimeSource         time_source_create; a period, a callback, repetitions
//   3 CSelfDestructingTimeSource      call_later; active from creation, gone after its last call
// A source owns its children (deleting a source deletes its subtree). States: 0 initial, 1 active,
// 2 paused, 3 stopped. Ids are never reused.
//
// A source whose callback runs has its executing flag set. While it is set the source is never
// deleted (destroying it only sets its destroy flag; the visit deletes it once the callback has
// returned) and a reconfiguration keeps the old callback and argument copy alive until the call
// returns. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/value.h"

class TSCallback_GCProxy;

enum TimeSourceType : int32_t {
    TIME_SOURCE_PLAIN = 0,
    TIME_SOURCE_STATEFUL = 1,
    TIME_SOURCE_CONFIGURABLE = 2,
    TIME_SOURCE_SELF_DESTRUCTING = 3,
};

enum TimeSourceState : int32_t {
    TIME_SOURCE_INITIAL = 0,
    TIME_SOURCE_ACTIVE = 1,
    TIME_SOURCE_PAUSED = 2,
    TIME_SOURCE_STOPPED = 3,
};

enum TimeSourceUnits : int32_t {
    TIME_SOURCE_SECONDS = 0, // the period and elapsed time in microseconds
    TIME_SOURCE_FRAMES = 1,  // in steps
};

// The largest period in microseconds: the seconds above 9.223372036854775e18 microseconds take it.
constexpr int64_t TIME_SOURCE_PERIOD_CAP = 0x7ffffffffffffc00;

class CTimeSource {
public:
    CTimeSource(int32_t type, int32_t index) : m_type(type), m_index(index) {}
    virtual ~CTimeSource(); // deletes the children
    CTimeSource(const CTimeSource&) = delete;
    CTimeSource& operator=(const CTimeSource&) = delete;

    // A child: deleted, the gap closed; the source itself (roots): every child deleted.
    virtual void RemoveChild(CTimeSource* source);
    // Roots are their own parents.
    virtual CTimeSource* GetParent() { return this; }
    // Roots keep the time pending until the step passes it on.
    virtual void AddTime(uint64_t amount) { m_pending += amount; }
    // The source whose callback runs in this subtree, or null.
    virtual CTimeSource* FindExecuting();
    // Configurable sources set their destroy flag; recursive: the children too.
    virtual void MarkForDestroy(bool recursive);
    // Stateful sources: active, with every descendant.
    virtual void Start() {}
    virtual void Fire() {}

    // Roots: every child gets the pending time, which becomes 0.
    void PropagateTime();
    // Walks a copy of the children: a flagged child is deleted; an active child whose period has
    // passed fires; each child's own children are visited; a child flagged by then is deleted.
    void Visit();
    // This source or the first match of a depth-first search of the children, or null.
    CTimeSource* FindById(int32_t id);
    // Appends an owned child.
    void AddChild(CTimeSource* child) { m_children.push_back(child); }

    int32_t Type() const { return m_type; }
    int32_t Index() const { return m_index; }
    bool IsStateful() const { return m_type != TIME_SOURCE_PLAIN; }
    bool IsConfigurable() const { return m_type >= TIME_SOURCE_CONFIGURABLE; }
    const std::vector<CTimeSource*>& Children() const { return m_children; }

protected:
    uint64_t m_pending = 0;
    std::vector<CTimeSource*> m_children;
    uint32_t m_childRemovals = 0; // children removed so far: a visit notices changes to the list
    int32_t m_type;
    int32_t m_index;
};

class CConfigurableTimeSource;
// The source as a configurable (or self-destructing) one, or null.
CConfigurableTimeSource* TimeSource_AsConfigurable(CTimeSource* source);

class CStatefulTimeSource : public CTimeSource {
public:
    CStatefulTimeSource(int32_t type, int32_t index) : CTimeSource(type, index) {}
    void Start() override;

    int32_t m_state = TIME_SOURCE_INITIAL;
};

// A configured callback: a function number held as a value, or a method held through a proxy in the
// global object container; and the private copy of the argument array with its element table.
struct TimeSourceCallback {
    RValue value = {};                   // the function number; unset when a proxy holds a method
    TSCallback_GCProxy* proxy = nullptr; // a method callback
    RValue arguments = {};               // the argument copy (an array value), or unset
    std::vector<RValue*> table;          // pointers to the copy's elements

    TimeSourceCallback() {
        RValue_InitUnset(&value);
        RValue_InitUnset(&arguments);
    }
    const RValue& Callable() const;
    // The proxy and the copy leave the global object container; the values are released.
    void Release();
};

class CConfigurableTimeSource : public CStatefulTimeSource {
public:
    CConfigurableTimeSource(int32_t type, int32_t index, CTimeSource* parent)
        : CStatefulTimeSource(type, index), m_parent(parent) {}
    ~CConfigurableTimeSource() override; // also releases the callback and the argument copy

    void RemoveChild(CTimeSource* source) override;
    CTimeSource* GetParent() override { return m_parent; }
    // Active: elapsed grows by the amount (seconds) or by 1 (steps). In any state every child gets
    // the amount; nothing stays pending.
    void AddTime(uint64_t amount) override;
    CTimeSource* FindExecuting() override;
    void MarkForDestroy(bool recursive) override;
    // Repetitions renewed when none remain; then this source and every descendant active.
    void Start() override;
    // Counts the repetition; with repetitions left elapsed keeps only the overshoot of one period,
    // else it stays at the period and the source stops. Then the callback runs with the global
    // object as self and other.
    void Fire() override;

    // Checks every setting and raises the runtime errors before anything changes, then takes them:
    // state 0 for this source and its descendants, elapsed 0, repetitions renewed. `arguments` is
    // null when none are given. False, nothing changed, when a check failed without raising
    // (errors suppressed).
    bool Configure(double period, int32_t units, const RValue& callback, const RValue* arguments,
                   int64_t repetitions, int32_t expiryType);
    // time_source_reset: state 0 for the subtree; repetitions renewed and elapsed 0 here.
    void Reset();

    int64_t m_elapsed = 0;
    int64_t m_period = 1; // at least 1 once configured
    bool m_destroy = false;
    CTimeSource* m_parent;
    TimeSourceCallback m_callback;
    int32_t m_units = TIME_SOURCE_SECONDS;
    int64_t m_repetitions = 1; // -1: without end
    int64_t m_repetitionsRemaining = 0;
    int64_t m_repetitionsCompleted = 0;
    int32_t m_expiryType = 1; // validated and kept; firing waits for the whole period either way
    bool m_executing = false;

protected:
    // Stopping after the last repetition; the self-destructing kind flags itself instead.
    virtual void Expire() { m_state = TIME_SOURCE_STOPPED; }

private:
    // Callbacks replaced while this one runs, released when it returns.
    std::vector<TimeSourceCallback> m_retired;
};

class CSelfDestructingTimeSource : public CConfigurableTimeSource {
public:
    CSelfDestructingTimeSource(int32_t index, CTimeSource* parent)
        : CConfigurableTimeSource(TIME_SOURCE_SELF_DESTRUCTING, index, parent) {}

protected:
    void Expire() override { m_destroy = true; }
};

// The state operations over a subtree.
void TimeSource_Pause(CTimeSource* source);  // every active source becomes paused
void TimeSource_Resume(CTimeSource* source); // every paused source becomes active
// Every source neither initial nor without repetitions left becomes stopped with elapsed 0.
void TimeSource_Stop(CTimeSource* source);
// Sets the state of every stateful source of the subtree.
void TimeSource_SetSubtreeState(CTimeSource* source, int32_t state);
